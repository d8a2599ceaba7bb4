/*
 * zor_prefer_times_constraint.cpp - prefer times constraints: the meets of
 * each event they apply to (all of them, or only those of one given
 * duration) start at times of the constraint's domain, the union of its
 * time groups and times.
 *
 * The points of application are the events named directly, then the events
 * of each event group in turn (repeats and preassigned events included);
 * the constraint registers only with the events whose time is still open.
 */
#include "zor/model/zor_constraint_i.h"

struct zor_prefer_times_constraint_rec {
  struct zor_constraint_rec head;
  MArray(ZOR_TIME_GROUP) time_groups;
  MArray(ZOR_TIME) times;
  // Set by ZorPreferTimesConstraintFinalize. ZorPreferTimesConstraintDomain asserts it is
  // non-NULL, so the domain is unreadable before finalisation.
  ZOR_TIME_GROUP domain; /* NULL until finalised */
  // The reader uses 0 when Duration is absent, and the writer omits Duration when it is 0.
  int32_t duration;      /* meets of any duration when 0 */
  // Every directly named event is kept here, including those with a preassigned time. Only the
  // registration with the event depends on the time still being open.
  MArray(ZOR_EVENT) events;
  MArray(ZOR_EVENT_GROUP) event_groups;
};

bool ZorPreferTimesConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  int duration, ZOR_PREFER_TIMES_CONSTRAINT *c)
{
  ZOR_PREFER_TIMES_CONSTRAINT res;
  if( !ZorConstraintMakeCheck(ins, id, "ZorPreferTimesConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  res = (ZOR_PREFER_TIMES_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins,
    ZOR_PREFER_TIMES_CONSTRAINT_TAG, id, name, required, weight, cost_function);
  MArrayInit(res->time_groups);
  MArrayInit(res->times);
  res->domain = NULL;
  res->duration = duration;
  MArrayInit(res->events);
  MArrayInit(res->event_groups);
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

// Adding the same event twice stores it twice, and both copies count in
// ZorPreferTimesConstraintAppliesToCount.
void ZorPreferTimesConstraintAddEvent(ZOR_PREFER_TIMES_CONSTRAINT c,
  ZOR_EVENT e)
{
  MArrayAddLast(c->events, e);
  if( ZorEventPreassignedTime(e) == NULL )
    ZorEventAddConstraint(e, &c->head);
}

void ZorPreferTimesConstraintAddEventGroup(ZOR_PREFER_TIMES_CONSTRAINT c,
  ZOR_EVENT_GROUP eg)
{
  ZOR_EVENT e;
  int i;
  // The group is always recorded, so the writer reproduces it. Events whose time is preassigned
  // are skipped only when registering the constraint.
  MArrayAddLast(c->event_groups, eg);
  for( i = 0; i < ZorEventGroupEventCount(eg); i++ )
  {
    e = ZorEventGroupEvent(eg, i);
    if( ZorEventPreassignedTime(e) == NULL )
      ZorEventAddConstraint(e, &c->head);
  }
}

void ZorPreferTimesConstraintAddTimeGroup(ZOR_PREFER_TIMES_CONSTRAINT c,
  ZOR_TIME_GROUP tg)
{
  MArrayAddLast(c->time_groups, tg);
}

void ZorPreferTimesConstraintAddTime(ZOR_PREFER_TIMES_CONSTRAINT c, ZOR_TIME t)
{
  MArrayAddLast(c->times, t);
}

int ZorPreferTimesConstraintEventCount(ZOR_PREFER_TIMES_CONSTRAINT c)
{
  return MArraySize(c->events);
}

ZOR_EVENT ZorPreferTimesConstraintEvent(ZOR_PREFER_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->events, i);
}

int ZorPreferTimesConstraintEventGroupCount(ZOR_PREFER_TIMES_CONSTRAINT c)
{
  return MArraySize(c->event_groups);
}

ZOR_EVENT_GROUP ZorPreferTimesConstraintEventGroup(
  ZOR_PREFER_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->event_groups, i);
}

int ZorPreferTimesConstraintTimeGroupCount(ZOR_PREFER_TIMES_CONSTRAINT c)
{
  return MArraySize(c->time_groups);
}

ZOR_TIME_GROUP ZorPreferTimesConstraintTimeGroup(ZOR_PREFER_TIMES_CONSTRAINT c,
  int i)
{
  return MArrayGet(c->time_groups, i);
}

int ZorPreferTimesConstraintTimeCount(ZOR_PREFER_TIMES_CONSTRAINT c)
{
  return MArraySize(c->times);
}

ZOR_TIME ZorPreferTimesConstraintTime(ZOR_PREFER_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->times, i);
}

ZOR_TIME_GROUP ZorPreferTimesConstraintDomain(ZOR_PREFER_TIMES_CONSTRAINT c)
{
  MAssert(c->domain != NULL,
    "ZorPreferTimesConstraintDomain called before ZorInstanceMakeEnd");
  return c->domain;
}

int ZorPreferTimesConstraintDuration(ZOR_PREFER_TIMES_CONSTRAINT c)
{
  return c->duration;
}

int ZorPreferTimesConstraintAppliesToCount(ZOR_PREFER_TIMES_CONSTRAINT c)
{
  // Adds group sizes to the number of direct events, with no de-duplication. For example, 2 direct
  // events plus a group of 3 that repeats one of them give 5.
  int i, res = MArraySize(c->events);
  for( i = 0; i < MArraySize(c->event_groups); i++ )
    res += ZorEventGroupEventCount(MArrayGet(c->event_groups, i));
  return res;
}

// Equal to the applies-to count for this constraint kind.
int ZorPreferTimesConstraintDensityCount(ZOR_PREFER_TIMES_CONSTRAINT c)
{
  return ZorPreferTimesConstraintAppliesToCount(c);
}

/* The domain: the empty group, a single time's singleton group, a single
   time group itself, else a new derived group holding their union. */
void ZorPreferTimesConstraintFinalize(ZOR_PREFER_TIMES_CONSTRAINT c)
{
  // For example, with 1 time group and 1 time, neither special case applies, so the domain is a
  // derived union of the two.
  int tg_count = MArraySize(c->time_groups), t_count = MArraySize(c->times);
  if( tg_count == 0 && t_count == 0 )
    c->domain = ZorInstanceEmptyTimeGroup(c->head.instance);
  else if( tg_count == 0 && t_count == 1 )
    c->domain = ZorTimeSingletonTimeGroup(MArrayGet(c->times, 0));
  else if( tg_count == 1 && t_count == 0 )
    c->domain = MArrayGet(c->time_groups, 0);
  else
    c->domain =
      ZorConstraintDerivedTimeGroup(c->head.instance, c->time_groups, c->times);
}

bool ZorPreferTimesConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name;
  bool required;
  int weight, duration;
  zor_cost_function cf;
  ZOR_PREFER_TIMES_CONSTRAINT c;
  YatElt applies_to, duration_elt;
  // TimeGroups and Times are marked optional here. A constraint with neither gets the instance's
  // empty time group as its domain.
  if( !YatCheck(elt,
        "Id : $Name $Required #Weight $CostFunction AppliesTo "
        "+TimeGroups +Times +#Duration",
        ke) )
    return false;
  // Duration is read before ZorConstraintCheckYat, so a bad Duration fails before id and name
  // exist, and there is nothing to free.
  duration = 0;
  if( YatContainsChild(elt, "Duration", &duration_elt) &&
    !ZorConstraintReadInt(elt, duration_elt, &duration, ke) )
    return false;
  if( !ZorConstraintCheckYat(elt, &id, &name, &required, &weight, &cf, ke) )
    return false;
  if( !ZorPreferTimesConstraintMake(ins, id, name, required, weight, cf,
        duration, &c) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<PreferTimesConstraint> Id \"%s\" used previously", id);
    free(id), free(name);
    return false;
  }
  applies_to = YatChild(elt, 4);
  if( !YatCheck(applies_to, ": +EventGroups +Events", ke) ||
    !ZorConstraintAddEventGroupsFromYat(&c->head, applies_to, ke) ||
    !ZorConstraintAddEventsFromYat(&c->head, applies_to, ke) )
    return false;
  // Counts events through groups too, so an AppliesTo holding only empty event groups is rejected
  // here.
  if( ZorPreferTimesConstraintAppliesToCount(c) == 0 )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<PreferTimesConstraint> applies to 0 events");
  // The domain lists are filled only after the points of application. Finalize builds the domain
  // from them later.
  return ZorConstraintAddTimeGroupsFromYat(&c->head, elt, ke) &&
    ZorConstraintAddTimesFromYat(&c->head, elt, ke);
}

void ZorPreferTimesConstraintWrite(ZOR_PREFER_TIMES_CONSTRAINT c, YatFile kf)
{
  ZorConstraintWriteBegin(&c->head, kf);
  YatBegin(kf, "AppliesTo");
  ZorConstraintWriteEventGroups(&c->head, c->event_groups, kf);
  ZorConstraintWriteEvents(&c->head, c->events, kf);
  YatEnd(kf, "AppliesTo");
  ZorConstraintWriteTimeGroups(&c->head, c->time_groups, false, kf);
  ZorConstraintWriteTimes(&c->head, c->times, kf);
  // Zero is the reader's default meaning any duration, so it is not written.
  if( c->duration != 0 )
    YatEltFmtText(kf, "Duration", "%d", c->duration);
  ZorConstraintWriteEnd(&c->head, kf);
}
