/*
 * ip_avoid_split_assignments_rows.cpp - avoid split assignments
 * constraints: the slots of one role across the events of a group should
 * all hold one resource.
 *
 * An indicator k(c,g,r) is forced to 1 whenever r fills such a slot in
 * some piece of some event of g; the group's deviation is the number of
 * indicators at 1 less one.  The engine's monitor counts the resources of
 * every slot of the role, preassigned ones included, so a slot
 * preassigned r forces k(c,g,r) up whenever one of its pieces is used.
 */
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

bool IsAvoidSplitAssignments(ZOR_CONSTRAINT c)
{
  return strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
           "AvoidSplitAssignmentsConstraint") == 0;
}

/* True when er's slot may hold r as far as c's rows are concerned: r is
   its preassigned resource, or it has none and is of r's type. */
bool SlotMayHold(ZOR_EVENT_RESOURCE er, ZOR_RESOURCE r)
{
  ZOR_RESOURCE pre = ZorEventResourcePreassignedResource(er);
  if( pre != NULL )
    return pre == r;
  return strcmp(ZorResourceTypeId(ZorEventResourceResourceType(er)),
           ZorResourceTypeId(ZorResourceResourceType(r))) == 0;
}

} // namespace

void linkWKConstr(mip::Model *model)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( !IsAvoidSplitAssignments(c) )
      continue;
    const char *role = OrEmpty(ZorAvoidSplitAssignmentsConstraintRole(
      ZorToAvoidSplitAssignmentsConstraint(c)));
    for( ZOR_EVENT_GROUP g : constraintEventGroups(c) )
      for( int ei = 0; ei < ZorEventGroupEventCount(g); ei++ )
      {
        ZOR_EVENT e = ZorEventGroupEvent(g, ei);
        for( const std::vector<std::string> &rec : subevents[ZorEventIndex(e)] )
          for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
          {
            ZOR_RESOURCE r = ZorInstanceResource(instance, ri);
            const char *rid = ZorResourceId(r);
            mip::LinExpr held;
            for( int j = 0; j < ZorEventResourceCount(e); j++ )
            {
              ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
              if( strcmp(OrEmpty(ZorEventResourceRole(er)), role) == 0 &&
                SlotMayHold(er, r) )
                held.addTerm(1.0,
                  model->getVarByName(
                    varName("w", {rec[0], eventResourceKey(er), rid})));
            }
            mip::Var kv = model->getVarByName(
              varName("k", {ZorConstraintId(c), ZorEventGroupId(g), rid}));
            linkWK.push_back(model->addConstr(held <= mip::LinExpr(kv),
              varName("linkWK",
                {ZorConstraintId(c), ZorEventGroupId(g), ZorEventId(e), rec[0],
                  rid})));
          }
      }
  }
}

void avoidSplitAssignmentsConstr(mip::Model *model)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( !IsAvoidSplitAssignments(c) )
      continue;
    PenaltyConstraint pc(model, "8", c);
    if( !pc.skipped() )
      for( ZOR_EVENT_GROUP g : constraintEventGroups(c) )
      {
        mip::LinExpr distinct(-1.0);
        for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
          distinct.addTerm(1.0,
            model->getVarByName(varName("k",
              {ZorConstraintId(c), ZorEventGroupId(g),
                ZorResourceId(ZorInstanceResource(instance, ri))})));
        pc.Point({ZorEventGroupId(g)},
          {{varName("avoidSplitAssignments",
              {ZorConstraintId(c), ZorEventGroupId(g)}),
            distinct, mip::LESS_EQUAL, &avoidSplitAssignments}});
      }
    pc.Finish();
  }
}

} // namespace ip
