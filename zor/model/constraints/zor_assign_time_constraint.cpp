/*
 * zor_assign_time_constraint.cpp - assign time constraints: every meet of
 * each event they apply to must be assigned a time.
 *
 * The points of application are the events named directly, then the events
 * of each event group in turn; an event named twice is a point twice.
 * Events with a preassigned time are points too, but the constraint
 * registers only with the events whose time is still open.
 */
#include "zor/model/zor_constraint_i.h"

// Only directly named events are stored here. Group members are reached through event_groups and
// are never copied into events.
struct zor_assign_time_constraint_rec {
  struct zor_constraint_rec head;
  MArray(ZOR_EVENT) events;
  MArray(ZOR_EVENT_GROUP) event_groups;
};

bool ZorAssignTimeConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  ZOR_ASSIGN_TIME_CONSTRAINT *c)
{
  ZOR_ASSIGN_TIME_CONSTRAINT res;
  // On failure *c is NULL and nothing is allocated. The Yat reader reports this as a duplicate Id.
  if( !ZorConstraintMakeCheck(ins, id, "ZorAssignTimeConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  res = (ZOR_ASSIGN_TIME_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins, ZOR_ASSIGN_TIME_CONSTRAINT_TAG,
    id, name, required, weight, cost_function);
  MArrayInit(res->events);
  MArrayInit(res->event_groups);
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

void ZorAssignTimeConstraintAddEvent(ZOR_ASSIGN_TIME_CONSTRAINT c, ZOR_EVENT e)
{
  // There is no duplicate check: naming the same open event twice stores it twice and calls
  // ZorEventAddConstraint twice.
  MArrayAddLast(c->events, e);
  if( ZorEventPreassignedTime(e) == NULL )
    ZorEventAddConstraint(e, &c->head);
}

void ZorAssignTimeConstraintAddEventGroup(ZOR_ASSIGN_TIME_CONSTRAINT c,
  ZOR_EVENT_GROUP eg)
{
  ZOR_EVENT e;
  int i;
  // Only the group is stored. Event and EventCount therefore list direct events only, while
  // AppliesToCount also counts each group's members.
  MArrayAddLast(c->event_groups, eg);
  for( i = 0; i < ZorEventGroupEventCount(eg); i++ )
  {
    e = ZorEventGroupEvent(eg, i);
    if( ZorEventPreassignedTime(e) == NULL )
      ZorEventAddConstraint(e, &c->head);
  }
}

int ZorAssignTimeConstraintEventCount(ZOR_ASSIGN_TIME_CONSTRAINT c)
{
  return MArraySize(c->events);
}

ZOR_EVENT ZorAssignTimeConstraintEvent(ZOR_ASSIGN_TIME_CONSTRAINT c, int i)
{
  return MArrayGet(c->events, i);
}

int ZorAssignTimeConstraintEventGroupCount(ZOR_ASSIGN_TIME_CONSTRAINT c)
{
  return MArraySize(c->event_groups);
}

ZOR_EVENT_GROUP ZorAssignTimeConstraintEventGroup(ZOR_ASSIGN_TIME_CONSTRAINT c,
  int i)
{
  return MArrayGet(c->event_groups, i);
}

int ZorAssignTimeConstraintAppliesToCount(ZOR_ASSIGN_TIME_CONSTRAINT c)
{
  // Example: 2 direct events plus groups of 3 and 5 events give 10. An event that appears in both
  // places is counted each time, and preassigned events are included.
  int i, res = MArraySize(c->events);
  for( i = 0; i < MArraySize(c->event_groups); i++ )
    res += ZorEventGroupEventCount(MArrayGet(c->event_groups, i));
  return res;
}

int ZorAssignTimeConstraintDensityCount(ZOR_ASSIGN_TIME_CONSTRAINT c)
{
  // Density is the same figure as the applies-to count.
  return ZorAssignTimeConstraintAppliesToCount(c);
}

void ZorAssignTimeConstraintFinalize(ZOR_ASSIGN_TIME_CONSTRAINT c)
{
  /* nothing is derived */
}

bool ZorAssignTimeConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name;
  bool required;
  int weight;
  zor_cost_function cf;
  ZOR_ASSIGN_TIME_CONSTRAINT c;
  YatElt applies_to;
  // AppliesTo is child 4, counting from Name at 0.
  if( !YatCheck(elt, "Id : $Name $Required #Weight $CostFunction AppliesTo",
        ke) ||
    !ZorConstraintCheckYat(elt, &id, &name, &required, &weight, &cf, ke) )
    return false;
  if( !ZorAssignTimeConstraintMake(ins, id, name, required, weight, cf, &c) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<AssignTimeConstraint> Id \"%s\" used previously", id);
    free(id), free(name);
    return false;
  }
  applies_to = YatChild(elt, 4);
  // Groups are added before events. Both element kinds are optional, so an empty AppliesTo passes
  // this check and is caught by the zero test below.
  if( !YatCheck(applies_to, ": +EventGroups +Events", ke) ||
    !ZorConstraintAddEventGroupsFromYat(&c->head, applies_to, ke) ||
    !ZorConstraintAddEventsFromYat(&c->head, applies_to, ke) )
    return false;
  // This fails, for example, when AppliesTo holds only empty event groups.
  if( ZorAssignTimeConstraintAppliesToCount(c) == 0 )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<AssignTimeConstraint> applies to 0 events");
  return true;
}

void ZorAssignTimeConstraintWrite(ZOR_ASSIGN_TIME_CONSTRAINT c, YatFile kf)
{
  ZorConstraintWriteBegin(&c->head, kf);
  YatBegin(kf, "AppliesTo");
  ZorConstraintWriteEventGroups(&c->head, c->event_groups, kf);
  ZorConstraintWriteEvents(&c->head, c->events, kf);
  YatEnd(kf, "AppliesTo");
  ZorConstraintWriteEnd(&c->head, kf);
}
