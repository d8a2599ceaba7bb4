/*
 * zor_distribute_split_events_constraint.cpp - distribute split events
 * constraints: the number of meets of one given duration of each event they
 * apply to lies between a minimum and a maximum.
 *
 * The points of application are the events named directly, then the events
 * of each event group in turn (repeats included); the constraint registers
 * with every one of them.
 */
#include "zor/model/zor_constraint_i.h"

// Record for one distribute split events constraint; head comes first, so &c->head has the same
// address as the record.
struct zor_distribute_split_events_constraint_rec {
  struct zor_constraint_rec head;
  // The meet duration being counted. Make stores this, minimum and maximum unchecked.
  int32_t duration;
  int32_t minimum;
  int32_t maximum;
  MArray(ZOR_EVENT) events;
  MArray(ZOR_EVENT_GROUP) event_groups;
};

bool ZorDistributeSplitEventsConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  int duration, int minimum, int maximum,
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT *c)
{
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT res;
  if( !ZorConstraintMakeCheck(ins, id,
        "ZorDistributeSplitEventsConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  res =
    (ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins,
    ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG, id, name, required, weight,
    cost_function);
  res->duration = duration;
  res->minimum = minimum;
  res->maximum = maximum;
  MArrayInit(res->events);
  MArrayInit(res->event_groups);
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

// The event is appended and then registered, once per call, so adding the same event twice
// registers it twice.
void ZorDistributeSplitEventsConstraintAddEvent(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c, ZOR_EVENT e)
{
  MArrayAddLast(c->events, e);
  ZorEventAddConstraint(e, &c->head);
}

// The group's events are registered as they stand at this call. Events joining the group later are
// not registered here, but AppliesToCount still counts them, because it reads the group size each
// time.
void ZorDistributeSplitEventsConstraintAddEventGroup(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c, ZOR_EVENT_GROUP eg)
{
  int i;
  MArrayAddLast(c->event_groups, eg);
  for( i = 0; i < ZorEventGroupEventCount(eg); i++ )
    ZorEventAddConstraint(ZorEventGroupEvent(eg, i), &c->head);
}

int ZorDistributeSplitEventsConstraintDuration(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c)
{
  return c->duration;
}

int ZorDistributeSplitEventsConstraintMinimum(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c)
{
  return c->minimum;
}

int ZorDistributeSplitEventsConstraintMaximum(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c)
{
  return c->maximum;
}

int ZorDistributeSplitEventsConstraintEventCount(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c)
{
  return MArraySize(c->events);
}

ZOR_EVENT ZorDistributeSplitEventsConstraintEvent(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c, int i)
{
  return MArrayGet(c->events, i);
}

int ZorDistributeSplitEventsConstraintEventGroupCount(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c)
{
  return MArraySize(c->event_groups);
}

ZOR_EVENT_GROUP ZorDistributeSplitEventsConstraintEventGroup(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c, int i)
{
  return MArrayGet(c->event_groups, i);
}

int ZorDistributeSplitEventsConstraintAppliesToCount(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c)
{
  // Direct events plus the current size of each event group: 1 direct event and groups of 2 and 3
  // give 6.
  int i, res = MArraySize(c->events);
  for( i = 0; i < MArraySize(c->event_groups); i++ )
    res += ZorEventGroupEventCount(MArrayGet(c->event_groups, i));
  return res;
}

int ZorDistributeSplitEventsConstraintDensityCount(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c)
{
  return ZorDistributeSplitEventsConstraintAppliesToCount(c);
}

// Called with the other Finalize functions; nothing is derived for this kind.
void ZorDistributeSplitEventsConstraintFinalize(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c)
{
  /* nothing is derived */
}

bool ZorDistributeSplitEventsConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name;
  bool required;
  int weight, duration, minimum, maximum;
  zor_cost_function cf;
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c;
  YatElt applies_to;
  // Children 5, 6 and 7 are read by position, which relies on the layout YatCheck has just
  // verified. The integers are read before ZorConstraintCheckYat, so a bad integer returns before
  // id and name are obtained.
  if( !YatCheck(elt,
        "Id : $Name $Required #Weight $CostFunction AppliesTo "
        "#Duration #Minimum #Maximum",
        ke) ||
    !ZorConstraintReadInt(elt, YatChild(elt, 5), &duration, ke) ||
    !ZorConstraintReadInt(elt, YatChild(elt, 6), &minimum, ke) ||
    !ZorConstraintReadInt(elt, YatChild(elt, 7), &maximum, ke) ||
    !ZorConstraintCheckYat(elt, &id, &name, &required, &weight, &cf, ke) )
    return false;
  if( !ZorDistributeSplitEventsConstraintMake(ins, id, name, required, weight,
        cf, duration, minimum, maximum, &c) )
  {
    // id and name are freed only on this failure path.
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<DistributeSplitEventsConstraint> Id \"%s\" used previously", id);
    free(id), free(name);
    return false;
  }
  // AppliesTo is child 4, after Name, Required, Weight and CostFunction.
  applies_to = YatChild(elt, 4);
  // Event groups are read before direct events, the same order Write uses. A failure here returns
  // with the constraint already in the instance.
  if( !YatCheck(applies_to, ": +EventGroups +Events", ke) ||
    !ZorConstraintAddEventGroupsFromYat(&c->head, applies_to, ke) ||
    !ZorConstraintAddEventsFromYat(&c->head, applies_to, ke) )
    return false;
  // This check runs after both lists are read, because only their combined total matters. An
  // AppliesTo with no events and no groups reaches this point and is rejected here.
  if( ZorDistributeSplitEventsConstraintAppliesToCount(c) == 0 )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<DistributeSplitEventsConstraint> applies to 0 events");
  return true;
}

void ZorDistributeSplitEventsConstraintWrite(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c, YatFile kf)
{
  ZorConstraintWriteBegin(&c->head, kf);
  // AppliesTo is written as one element holding event groups and then events, so the reader sees
  // them in the order it expects.
  YatBegin(kf, "AppliesTo");
  ZorConstraintWriteEventGroups(&c->head, c->event_groups, kf);
  ZorConstraintWriteEvents(&c->head, c->events, kf);
  YatEnd(kf, "AppliesTo");
  YatEltFmtText(kf, "Duration", "%d", c->duration);
  YatEltFmtText(kf, "Minimum", "%d", c->minimum);
  YatEltFmtText(kf, "Maximum", "%d", c->maximum);
  ZorConstraintWriteEnd(&c->head, kf);
}

void ZorDistributeSplitEventsConstraintDebug(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c, int verbosity, int indent, FILE *fp)
{
  // Verbosity 0 or below prints nothing. A negative indent gives one-line output with no padding
  // and no newline, for embedding in other output.
  if( verbosity <= 0 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  // A NULL id prints as "-", and "r" is printed before the weight when the constraint is required.
  // For example, id c1, required, weight 5, duration 2 and amount 1 to 3 print "[ c1 r5: duration
  // 2, amount 1-3 ]".
  fprintf(fp, "[ %s %s%d: duration %d, amount %d-%d ]",
    c->head.id != NULL ? c->head.id : "-", c->head.required ? "r" : "",
    c->head.weight, c->duration, c->minimum, c->maximum);
  if( indent >= 0 )
    fprintf(fp, "\n");
}
