/*
 * zor_split_events_constraint.cpp - split events constraints: each event
 * they apply to is split into between a minimum and a maximum number of
 * meets, each of a duration between a minimum and a maximum.
 *
 * The points of application are the events named directly, then the events
 * of each event group in turn (repeats included); the constraint registers
 * with every one of them.
 */
#include "zor/model/zor_constraint_i.h"

struct zor_split_events_constraint_rec {
  struct zor_constraint_rec head;
  // The four bounds are stored exactly as passed; neither construction path compares a minimum
  // with its maximum.
  int32_t min_duration;
  int32_t max_duration;
  int32_t min_amount;
  int32_t max_amount;
  MArray(ZOR_EVENT) events;
  MArray(ZOR_EVENT_GROUP) event_groups;
};

bool ZorSplitEventsConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  int min_duration, int max_duration, int min_amount, int max_amount,
  ZOR_SPLIT_EVENTS_CONSTRAINT *c)
{
  ZOR_SPLIT_EVENTS_CONSTRAINT res;
  if( !ZorConstraintMakeCheck(ins, id, "ZorSplitEventsConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  res = (ZOR_SPLIT_EVENTS_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins,
    ZOR_SPLIT_EVENTS_CONSTRAINT_TAG, id, name, required, weight, cost_function);
  res->min_duration = min_duration;
  res->max_duration = max_duration;
  res->min_amount = min_amount;
  res->max_amount = max_amount;
  MArrayInit(res->events);
  MArrayInit(res->event_groups);
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

// The event is registered whether or not its time is preassigned. This differs from prefer times
// constraints.
void ZorSplitEventsConstraintAddEvent(ZOR_SPLIT_EVENTS_CONSTRAINT c,
  ZOR_EVENT e)
{
  MArrayAddLast(c->events, e);
  ZorEventAddConstraint(e, &c->head);
}

// Every event of the group is registered in group order. An event also named directly, or present
// in two groups, gets one registration call per occurrence.
void ZorSplitEventsConstraintAddEventGroup(ZOR_SPLIT_EVENTS_CONSTRAINT c,
  ZOR_EVENT_GROUP eg)
{
  int i;
  MArrayAddLast(c->event_groups, eg);
  for( i = 0; i < ZorEventGroupEventCount(eg); i++ )
    ZorEventAddConstraint(ZorEventGroupEvent(eg, i), &c->head);
}

int ZorSplitEventsConstraintMinDuration(ZOR_SPLIT_EVENTS_CONSTRAINT c)
{
  return c->min_duration;
}

int ZorSplitEventsConstraintMaxDuration(ZOR_SPLIT_EVENTS_CONSTRAINT c)
{
  return c->max_duration;
}

int ZorSplitEventsConstraintMinAmount(ZOR_SPLIT_EVENTS_CONSTRAINT c)
{
  return c->min_amount;
}

int ZorSplitEventsConstraintMaxAmount(ZOR_SPLIT_EVENTS_CONSTRAINT c)
{
  return c->max_amount;
}

int ZorSplitEventsConstraintEventCount(ZOR_SPLIT_EVENTS_CONSTRAINT c)
{
  return MArraySize(c->events);
}

ZOR_EVENT ZorSplitEventsConstraintEvent(ZOR_SPLIT_EVENTS_CONSTRAINT c, int i)
{
  return MArrayGet(c->events, i);
}

int ZorSplitEventsConstraintEventGroupCount(ZOR_SPLIT_EVENTS_CONSTRAINT c)
{
  return MArraySize(c->event_groups);
}

ZOR_EVENT_GROUP ZorSplitEventsConstraintEventGroup(
  ZOR_SPLIT_EVENTS_CONSTRAINT c, int i)
{
  return MArrayGet(c->event_groups, i);
}

// Direct events plus the sizes of all groups, with repeats counted each time. For example, 1
// direct event and groups of 2 and 4 give 7.
int ZorSplitEventsConstraintAppliesToCount(ZOR_SPLIT_EVENTS_CONSTRAINT c)
{
  int i, res = MArraySize(c->events);
  for( i = 0; i < MArraySize(c->event_groups); i++ )
    res += ZorEventGroupEventCount(MArrayGet(c->event_groups, i));
  return res;
}

int ZorSplitEventsConstraintDensityCount(ZOR_SPLIT_EVENTS_CONSTRAINT c)
{
  return ZorSplitEventsConstraintAppliesToCount(c);
}

void ZorSplitEventsConstraintFinalize(ZOR_SPLIT_EVENTS_CONSTRAINT c)
{
  /* nothing is derived */
}

bool ZorSplitEventsConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name;
  bool required;
  int weight, min_duration, max_duration, min_amount, max_amount;
  zor_cost_function cf;
  ZOR_SPLIT_EVENTS_CONSTRAINT c;
  YatElt applies_to;
  // The four bounds are required children at indices 5 to 8, after AppliesTo at 4. They are read
  // before ZorConstraintCheckYat, so a failure there leaves no id or name to free.
  if( !YatCheck(elt,
        "Id : $Name $Required #Weight $CostFunction AppliesTo "
        "#MinimumDuration #MaximumDuration #MinimumAmount #MaximumAmount",
        ke) ||
    !ZorConstraintReadInt(elt, YatChild(elt, 5), &min_duration, ke) ||
    !ZorConstraintReadInt(elt, YatChild(elt, 6), &max_duration, ke) ||
    !ZorConstraintReadInt(elt, YatChild(elt, 7), &min_amount, ke) ||
    !ZorConstraintReadInt(elt, YatChild(elt, 8), &max_amount, ke) ||
    !ZorConstraintCheckYat(elt, &id, &name, &required, &weight, &cf, ke) )
    return false;
  if( !ZorSplitEventsConstraintMake(ins, id, name, required, weight, cf,
        min_duration, max_duration, min_amount, max_amount, &c) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<SplitEventsConstraint> Id \"%s\" used previously", id);
    free(id), free(name);
    return false;
  }
  applies_to = YatChild(elt, 4);
  if( !YatCheck(applies_to, ": +EventGroups +Events", ke) ||
    !ZorConstraintAddEventGroupsFromYat(&c->head, applies_to, ke) ||
    !ZorConstraintAddEventsFromYat(&c->head, applies_to, ke) )
    return false;
  // Groups are counted by their events, so only empty groups and no direct events give 0 and are
  // rejected.
  if( ZorSplitEventsConstraintAppliesToCount(c) == 0 )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<SplitEventsConstraint> applies to 0 events");
  return true;
}

void ZorSplitEventsConstraintWrite(ZOR_SPLIT_EVENTS_CONSTRAINT c, YatFile kf)
{
  ZorConstraintWriteBegin(&c->head, kf);
  YatBegin(kf, "AppliesTo");
  ZorConstraintWriteEventGroups(&c->head, c->event_groups, kf);
  ZorConstraintWriteEvents(&c->head, c->events, kf);
  YatEnd(kf, "AppliesTo");
  // All four bounds are mandatory in the input, so they are always written, with no defaults to
  // omit.
  YatEltFmtText(kf, "MinimumDuration", "%d", c->min_duration);
  YatEltFmtText(kf, "MaximumDuration", "%d", c->max_duration);
  YatEltFmtText(kf, "MinimumAmount", "%d", c->min_amount);
  YatEltFmtText(kf, "MaximumAmount", "%d", c->max_amount);
  ZorConstraintWriteEnd(&c->head, kf);
}

void ZorSplitEventsConstraintDebug(ZOR_SPLIT_EVENTS_CONSTRAINT c, int verbosity,
  int indent, FILE *fp)
{
  // With verbosity 0 or below nothing is printed at all.
  if( verbosity <= 0 )
    return;
  // A negative indent prints the record inline, with neither leading spaces nor a trailing
  // newline.
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  // For example, id c1, required, weight 5, durations 1-2 and amounts 3-4 print "[ c1 r5: duration
  // 1-2, amount 3-4 ]". A missing id prints "-", and a non-required constraint drops the "r".
  fprintf(fp, "[ %s %s%d: duration %d-%d, amount %d-%d ]",
    c->head.id != NULL ? c->head.id : "-", c->head.required ? "r" : "",
    c->head.weight, c->min_duration, c->max_duration, c->min_amount,
    c->max_amount);
  if( indent >= 0 )
    fprintf(fp, "\n");
}
