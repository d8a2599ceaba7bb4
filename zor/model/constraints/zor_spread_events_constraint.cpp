/*
 * zor_spread_events_constraint.cpp - spread events constraints: for each
 * limited time group of the constraint's time spread, the number of meets
 * of each event group's events that start at times of that time group lies
 * between the group's minimum and maximum.
 *
 * One point of application per event group. This file also holds the time
 * spreads and their limited time groups.
 */
#include "zor/model/zor_constraint_i.h"

// One limit of a time spread: the constraint bounds, between minimum and maximum, the count of
// meets that start in time_group. The Yat reader ensures 0 <= minimum <= maximum.
struct zor_limited_time_group_rec {
  ZOR_TIME_GROUP time_group;
  int32_t minimum;
  int32_t maximum;
};

// May be shared by several spread events constraints. The two flags are meaningful only once
// ZorTimeSpreadFinalize has run, and finalized makes that run happen once.
struct zor_time_spread_rec {
  ZOR_INSTANCE instance;
  bool finalized;
  bool time_groups_disjoint;
  bool covers_whole_cycle;
  // Kept in insertion order; the writer and the debug output follow this order.
  MArray(ZOR_LIMITED_TIME_GROUP) limited_time_groups;
};

struct zor_spread_events_constraint_rec {
  struct zor_constraint_rec head;
  // Each event group is one point of application. Its events count toward the density.
  MArray(ZOR_EVENT_GROUP) event_groups;
  ZOR_TIME_SPREAD time_spread;
};

/*****************************************************************************/
/*                                                                           */
/*  Time spreads and limited time groups                                     */
/*                                                                           */
/*****************************************************************************/

ZOR_TIME_SPREAD ZorTimeSpreadMake(ZOR_INSTANCE ins)
{
  // Both flags start false and are computed only when a constraint holding this spread is
  // finalised.
  ZOR_TIME_SPREAD res = (ZOR_TIME_SPREAD) ZorConstraintAlloc(sizeof(*res));
  res->instance = ins;
  res->finalized = false;
  res->time_groups_disjoint = false;
  res->covers_whole_cycle = false;
  MArrayInit(res->limited_time_groups);
  return res;
}

void ZorTimeSpreadAddLimitedTimeGroup(ZOR_TIME_SPREAD ts,
  ZOR_LIMITED_TIME_GROUP ltg)
{
  MArrayAddLast(ts->limited_time_groups, ltg);
}

int ZorTimeSpreadLimitedTimeGroupCount(ZOR_TIME_SPREAD ts)
{
  return MArraySize(ts->limited_time_groups);
}

ZOR_LIMITED_TIME_GROUP ZorTimeSpreadLimitedTimeGroup(ZOR_TIME_SPREAD ts, int i)
{
  return MArrayGet(ts->limited_time_groups, i);
}

bool ZorTimeSpreadTimeGroupsDisjoint(ZOR_TIME_SPREAD ts)
{
  // Only instance completion is asserted here; the flag itself is set by ZorTimeSpreadFinalize,
  // through ZorSpreadEventsConstraintFinalize.
  MAssert(ZorInstanceComplete(ts->instance),
    "ZorTimeSpreadTimeGroupsDisjoint called before ZorInstanceMakeEnd");
  return ts->time_groups_disjoint;
}

bool ZorTimeSpreadCoversWholeCycle(ZOR_TIME_SPREAD ts)
{
  MAssert(ZorInstanceComplete(ts->instance),
    "ZorTimeSpreadCoversWholeCycle called before ZorInstanceMakeEnd");
  return ts->covers_whole_cycle;
}

/* Computes the two flags, once, however many constraints share ts. */
static void ZorTimeSpreadFinalize(ZOR_TIME_SPREAD ts)
{
  ZOR_TIME_GROUP tgi, tgj;
  ZOR_TIME t;
  int i, j, k, count = MArraySize(ts->limited_time_groups);
  if( ts->finalized )
    return;
  // The covers-whole-cycle test walks every time of the instance, so it needs the full time list.
  MAssert(ZorInstanceComplete(ts->instance),
    "ZorTimeSpreadFinalize internal error: incomplete instance");
  ts->finalized = true;

  /* disjoint: no two limited time groups share a time */
  ts->time_groups_disjoint = true;
  // Each unordered pair is compared once: with 3 groups the checks are (0,1), (0,2) and (1,2). The
  // outer condition and the break both stop at the first overlap. With 0 or 1 groups no pair
  // exists, and the flag stays true.
  for( i = 1; i < count && ts->time_groups_disjoint; i++ )
  {
    tgi = MArrayGet(ts->limited_time_groups, i)->time_group;
    for( j = 0; j < i; j++ )
    {
      tgj = MArrayGet(ts->limited_time_groups, j)->time_group;
      if( !ZorTimeGroupDisjoint(tgj, tgi) )
      {
        ts->time_groups_disjoint = false;
        break;
      }
    }
  }

  /* covers whole cycle: every time lies in some limited time group */
  ts->covers_whole_cycle = true;
  // For each time, i reaches count only when no group contains it. With no limited time groups,
  // any instance with at least one time is not covered. An instance with no times is covered
  // vacuously.
  for( k = 0; k < ZorInstanceTimeCount(ts->instance); k++ )
  {
    t = ZorInstanceTime(ts->instance, k);
    for( i = 0; i < count; i++ )
      if( ZorTimeGroupContains(
            MArrayGet(ts->limited_time_groups, i)->time_group, t) )
        break;
    if( i == count )
    {
      ts->covers_whole_cycle = false;
      break;
    }
  }
}

ZOR_LIMITED_TIME_GROUP ZorLimitedTimeGroupMake(ZOR_TIME_GROUP tg, int minimum,
  int maximum)
{
  ZOR_LIMITED_TIME_GROUP res =
    (ZOR_LIMITED_TIME_GROUP) ZorConstraintAlloc(sizeof(*res));
  res->time_group = tg;
  res->minimum = minimum;
  res->maximum = maximum;
  return res;
}

ZOR_TIME_GROUP ZorLimitedTimeGroupTimeGroup(ZOR_LIMITED_TIME_GROUP ltg)
{
  return ltg->time_group;
}

int ZorLimitedTimeGroupMinimum(ZOR_LIMITED_TIME_GROUP ltg)
{
  return ltg->minimum;
}

int ZorLimitedTimeGroupMaximum(ZOR_LIMITED_TIME_GROUP ltg)
{
  return ltg->maximum;
}

/*****************************************************************************/
/*                                                                           */
/*  Spread events constraints                                                */
/*                                                                           */
/*****************************************************************************/

bool ZorSpreadEventsConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  ZOR_TIME_SPREAD ts, ZOR_SPREAD_EVENTS_CONSTRAINT *c)
{
  ZOR_SPREAD_EVENTS_CONSTRAINT res;
  if( !ZorConstraintMakeCheck(ins, id, "ZorSpreadEventsConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  res = (ZOR_SPREAD_EVENTS_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins,
    ZOR_SPREAD_EVENTS_CONSTRAINT_TAG, id, name, required, weight,
    cost_function);
  MArrayInit(res->event_groups);
  res->time_spread = ts;
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

void ZorSpreadEventsConstraintAddEventGroup(ZOR_SPREAD_EVENTS_CONSTRAINT c,
  ZOR_EVENT_GROUP eg)
{
  // The group is told about the constraint as well as stored here, so the link is kept from both
  // sides.
  ZorEventGroupAddConstraint(eg, &c->head);
  MArrayAddLast(c->event_groups, eg);
}

ZOR_TIME_SPREAD ZorSpreadEventsConstraintTimeSpread(
  ZOR_SPREAD_EVENTS_CONSTRAINT c)
{
  return c->time_spread;
}

int ZorSpreadEventsConstraintEventGroupCount(ZOR_SPREAD_EVENTS_CONSTRAINT c)
{
  return MArraySize(c->event_groups);
}

ZOR_EVENT_GROUP ZorSpreadEventsConstraintEventGroup(
  ZOR_SPREAD_EVENTS_CONSTRAINT c, int i)
{
  return MArrayGet(c->event_groups, i);
}

int ZorSpreadEventsConstraintAppliesToCount(ZOR_SPREAD_EVENTS_CONSTRAINT c)
{
  // Counts groups, not events. For example, groups of 4 and 6 events give an applies-to count of 2
  // and a density count of 10.
  return MArraySize(c->event_groups);
}

int ZorSpreadEventsConstraintDensityCount(ZOR_SPREAD_EVENTS_CONSTRAINT c)
{
  int i, res = 0;
  for( i = 0; i < MArraySize(c->event_groups); i++ )
    res += ZorEventGroupEventCount(MArrayGet(c->event_groups, i));
  return res;
}

void ZorSpreadEventsConstraintFinalize(ZOR_SPREAD_EVENTS_CONSTRAINT c)
{
  // Safe to reach from every constraint sharing the spread, because ZorTimeSpreadFinalize returns
  // at once after its first run.
  ZorTimeSpreadFinalize(c->time_spread);
}

/* Frees a time spread that no constraint took, with its limited groups. */
static void ZorTimeSpreadFree(ZOR_TIME_SPREAD ts)
{
  int i;
  for( i = 0; i < MArraySize(ts->limited_time_groups); i++ )
    free(MArrayGet(ts->limited_time_groups, i));
  MArrayFree(ts->limited_time_groups);
  free(ts);
}

/* Reads the TimeGroups child of a spread events element into a new time
   spread. */
static bool ZorTimeSpreadMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  ZOR_TIME_SPREAD *ts, YatErrorRecord *ke)
{
  YatElt tgs_elt, tg_elt;
  ZOR_TIME_GROUP tg;
  const char *ref;
  int i, minimum, maximum;
  // Index -1 selects the last child, which the caller's pattern makes TimeGroups.
  tgs_elt = YatChild(elt, -1);
  if( !YatCheck(tgs_elt, ": *TimeGroup", ke) )
    return false;
  *ts = ZorTimeSpreadMake(ins);
  // Each failure below reports and breaks out of the loop. The check after the loop tells a
  // failure from completion by i falling short of the child count.
  for( i = 0; i < YatChildCount(tgs_elt); i++ )
  {
    tg_elt = YatChild(tgs_elt, i);
    if( !YatCheck(tg_elt, "Reference : #Minimum #Maximum", ke) )
      break;
    ref = YatAttributeValue(tg_elt, 0);
    if( !ZorInstanceRetrieveTimeGroup(ins, ref, &tg) )
    {
      YatError(ke, YatLineNum(tg_elt), YatColNum(tg_elt),
        "<TimeGroup> Reference %s unknown", ref);
      break;
    }
    if( !ZorConstraintReadInt(tg_elt, YatChild(tg_elt, 0), &minimum, ke) ||
      !ZorConstraintReadInt(tg_elt, YatChild(tg_elt, 1), &maximum, ke) )
      break;
    // Minimum must be at least 0 and Maximum at least Minimum. For example, Minimum 2 with Maximum
    // 1 is reported and stops the read.
    if( minimum < 0 )
    {
      YatError(ke, YatLineNum(tg_elt), YatColNum(tg_elt),
        "<TimeGroup> Minimum is negative");
      break;
    }
    if( maximum < minimum )
    {
      YatError(ke, YatLineNum(tg_elt), YatColNum(tg_elt),
        "<TimeGroup> Minimum exceeds Maximum");
      break;
    }
    ZorTimeSpreadAddLimitedTimeGroup(*ts,
      ZorLimitedTimeGroupMake(tg, minimum, maximum));
  }
  // On failure, the partly built spread and the limited groups already added are released, so *ts
  // must not be used.
  if( i < YatChildCount(tgs_elt) )
  {
    ZorTimeSpreadFree(*ts);
    return false;
  }
  return true;
}

bool ZorSpreadEventsConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name;
  bool required;
  int weight;
  zor_cost_function cf;
  ZOR_SPREAD_EVENTS_CONSTRAINT c;
  ZOR_TIME_SPREAD ts;
  YatElt applies_to;
  /* the common children are checked first, so that their errors come
     before any error of the time spread */
  if( !YatCheck(elt,
        "Id : $Name $Required #Weight $CostFunction AppliesTo "
        "TimeGroups",
        ke) ||
    !ZorConstraintCheckYat(elt, &id, &name, &required, &weight, &cf, ke) )
    return false;
  // The spread is fully built and validated before the constraint exists, so Make gets a complete
  // spread.
  if( !ZorTimeSpreadMakeFromYat(elt, ins, &ts, ke) )
  {
    free(id), free(name);
    return false;
  }
  if( !ZorSpreadEventsConstraintMake(ins, id, name, required, weight, cf, ts,
        &c) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<SpreadEventsConstraint> Id \"%s\" used previously", id);
    free(id), free(name);
    // The new constraint never took ts, so it is released here with its limited groups.
    ZorTimeSpreadFree(ts);
    return false;
  }
  applies_to = YatChild(elt, 4);
  // Unlike the event-based constraints, EventGroups is required here and direct events have no
  // place.
  if( !YatCheck(applies_to, ": EventGroups", ke) ||
    !ZorConstraintAddEventGroupsFromYat(&c->head, applies_to, ke) )
    return false;
  if( ZorSpreadEventsConstraintAppliesToCount(c) == 0 )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<SpreadEventsConstraint> applies to 0 event groups");
  return true;
}

void ZorSpreadEventsConstraintWrite(ZOR_SPREAD_EVENTS_CONSTRAINT c, YatFile kf)
{
  ZOR_LIMITED_TIME_GROUP ltg;
  const char *tg_id;
  int i;
  ZorConstraintWriteBegin(&c->head, kf);
  YatBegin(kf, "AppliesTo");
  ZorConstraintWriteEventGroups(&c->head, c->event_groups, kf);
  YatEnd(kf, "AppliesTo");
  YatBegin(kf, "TimeGroups");
  // Every limited group is written with Reference, Minimum and Maximum, in stored order. Neither
  // bound has a default that could be omitted.
  for( i = 0; i < MArraySize(c->time_spread->limited_time_groups); i++ )
  {
    ltg = MArrayGet(c->time_spread->limited_time_groups, i);
    tg_id = ZorTimeGroupId(ltg->time_group);
    MAssert(tg_id != NULL,
      "ZorArchiveWrite:  Id missing in TimeGroup "
      "referenced from SpreadEventsConstraint %s",
      c->head.id);
    YatBegin(kf, "TimeGroup");
    YatAttribute(kf, "Reference", tg_id);
    YatEltFmtText(kf, "Minimum", "%d", ltg->minimum);
    YatEltFmtText(kf, "Maximum", "%d", ltg->maximum);
    YatEnd(kf, "TimeGroup");
  }
  YatEnd(kf, "TimeGroups");
  ZorConstraintWriteEnd(&c->head, kf);
}

void ZorSpreadEventsConstraintDebug(ZOR_SPREAD_EVENTS_CONSTRAINT c,
  int verbosity, int indent, FILE *fp)
{
  ZOR_LIMITED_TIME_GROUP ltg;
  int i;
  if( verbosity <= 0 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  fprintf(fp, "[ %s %s%d:", c->head.id != NULL ? c->head.id : "-",
    c->head.required ? "r" : "", c->head.weight);
  for( i = 0; i < MArraySize(c->time_spread->limited_time_groups); i++ )
  {
    ltg = MArrayGet(c->time_spread->limited_time_groups, i);
    // For example, limits 0-2 and 1-1 on a required constraint s1 with weight 3 print "[ s1 r3:
    // 0-2, 1-1 ]".
    fprintf(fp, "%s %d-%d", i == 0 ? "" : ",", ltg->minimum, ltg->maximum);
  }
  fprintf(fp, " ]");
  if( indent >= 0 )
    fprintf(fp, "\n");
}
