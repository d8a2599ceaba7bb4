/*
 * zor_link_events_constraint.cpp - link events constraints: at every time
 * of the cycle, either every event of each of their event groups is running
 * or none is. One point of application per event group.
 */
#include "zor/model/zor_constraint_i.h"

// Record for one link events constraint: only the event groups, with no limits and no direct
// events. head comes first, so &c->head has the same address as the record.
struct zor_link_events_constraint_rec {
  struct zor_constraint_rec head;
  MArray(ZOR_EVENT_GROUP) event_groups;
};

bool ZorLinkEventsConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  ZOR_LINK_EVENTS_CONSTRAINT *c)
{
  ZOR_LINK_EVENTS_CONSTRAINT res;
  // On rejection, *c is NULL and nothing is allocated.
  if( !ZorConstraintMakeCheck(ins, id, "ZorLinkEventsConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  res = (ZOR_LINK_EVENTS_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins, ZOR_LINK_EVENTS_CONSTRAINT_TAG,
    id, name, required, weight, cost_function);
  MArrayInit(res->event_groups);
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

void ZorLinkEventsConstraintAddEventGroup(ZOR_LINK_EVENTS_CONSTRAINT c,
  ZOR_EVENT_GROUP eg)
{
  // The group is registered before it is appended, once per call, so adding a group twice
  // registers it twice.
  ZorEventGroupAddConstraint(eg, &c->head);
  MArrayAddLast(c->event_groups, eg);
}

int ZorLinkEventsConstraintEventGroupCount(ZOR_LINK_EVENTS_CONSTRAINT c)
{
  return MArraySize(c->event_groups);
}

ZOR_EVENT_GROUP ZorLinkEventsConstraintEventGroup(ZOR_LINK_EVENTS_CONSTRAINT c,
  int i)
{
  return MArrayGet(c->event_groups, i);
}

int ZorLinkEventsConstraintAppliesToCount(ZOR_LINK_EVENTS_CONSTRAINT c)
{
  // Counts event groups, not events: groups of 2 and 3 events give 2 here but 5 in DensityCount.
  return MArraySize(c->event_groups);
}

int ZorLinkEventsConstraintDensityCount(ZOR_LINK_EVENTS_CONSTRAINT c)
{
  // Sums the current event count of every group, read at call time, so events shared by two groups
  // are counted in each.
  int i, res = 0;
  for( i = 0; i < MArraySize(c->event_groups); i++ )
    res += ZorEventGroupEventCount(MArrayGet(c->event_groups, i));
  return res;
}

void ZorLinkEventsConstraintFinalize(ZOR_LINK_EVENTS_CONSTRAINT c)
{
  /* nothing is derived */
}

bool ZorLinkEventsConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name;
  bool required;
  int weight;
  zor_cost_function cf;
  ZOR_LINK_EVENTS_CONSTRAINT c;
  YatElt applies_to;
  // There are no Duration or limit children, so ZorConstraintCheckYat is used rather than the
  // limits variant.
  if( !YatCheck(elt, "Id : $Name $Required #Weight $CostFunction AppliesTo",
        ke) ||
    !ZorConstraintCheckYat(elt, &id, &name, &required, &weight, &cf, ke) )
    return false;
  if( !ZorLinkEventsConstraintMake(ins, id, name, required, weight, cf, &c) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<LinkEventsConstraint> Id \"%s\" used previously", id);
    free(id), free(name);
    return false;
  }
  // AppliesTo is child 4, after Name, Required, Weight and CostFunction.
  applies_to = YatChild(elt, 4);
  // Only EventGroups is accepted under AppliesTo; this kind has no direct events.
  if( !YatCheck(applies_to, ": EventGroups", ke) ||
    !ZorConstraintAddEventGroupsFromYat(&c->head, applies_to, ke) )
    return false;
  // An AppliesTo naming no groups passes the pattern check but is rejected here.
  if( ZorLinkEventsConstraintAppliesToCount(c) == 0 )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<LinkEventsConstraint> applies to 0 event groups");
  return true;
}

void ZorLinkEventsConstraintWrite(ZOR_LINK_EVENTS_CONSTRAINT c, YatFile kf)
{
  ZorConstraintWriteBegin(&c->head, kf);
  // AppliesTo wraps only the event groups, matching the ": EventGroups" pattern used when reading.
  YatBegin(kf, "AppliesTo");
  ZorConstraintWriteEventGroups(&c->head, c->event_groups, kf);
  YatEnd(kf, "AppliesTo");
  ZorConstraintWriteEnd(&c->head, kf);
}
