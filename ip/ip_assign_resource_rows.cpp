/*
 * ip_assign_resource_rows.cpp - assign resource constraints: per open
 * resource slot of the constraint's role, the part of its event's
 * duration during which no resource fills the slot.
 */
#include <stdlib.h>
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* duration(e) less d(s) w(s,K,r) over e's subevents s and the resources r
   of the slot's type. */
mip::LinExpr UnfilledDuration(mip::Model *model, ZOR_EVENT e,
  ZOR_EVENT_RESOURCE er, const std::string &key)
{
  mip::LinExpr d((double) ZorEventDuration(e));
  const char *typeId = ZorResourceTypeId(ZorEventResourceResourceType(er));
  for( const std::vector<std::string> &rec : subevents[ZorEventIndex(e)] )
  {
    double dur = (double) RecordDuration(rec);
    for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
    {
      ZOR_RESOURCE r = ZorInstanceResource(instance, ri);
      if( strcmp(ZorResourceTypeId(ZorResourceResourceType(r)), typeId) != 0 )
        continue;
      d.addTerm(-dur,
        model->getVarByName(varName("w", {rec[0], key, ZorResourceId(r)})));
    }
  }
  return d;
}

} // namespace

void assignResourceConstr(mip::Model *model)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
          "AssignResourceConstraint") != 0 )
      continue;
    ZOR_ASSIGN_RESOURCE_CONSTRAINT ac = ZorToAssignResourceConstraint(c);
    const char *role = OrEmpty(ZorAssignResourceConstraintRole(ac));
    PenaltyConstraint pc(model, "2", c);
    if( !pc.skipped() )
      for( ZOR_EVENT e : constraintEvents(c) )
        for( int j = 0; j < ZorEventResourceCount(e); j++ )
        {
          ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
          if( strcmp(OrEmpty(ZorEventResourceRole(er)), role) != 0 ||
            ZorEventResourcePreassignedResource(er) != NULL )
            continue;
          std::string key = eventResourceKey(er);
          pc.Point({ZorEventId(e), key},
            {{varName("assignResources",
                {ZorConstraintId(c), ZorEventId(e), key}),
              UnfilledDuration(model, e, er, key), mip::EQUAL,
              &assignResource}});
        }
    pc.Finish();
  }
}

} // namespace ip
