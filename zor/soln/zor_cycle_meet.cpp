/*
 * zor_cycle_meet.cpp - the solution's per-time tables of cycle meets, and
 * the division of the initial cycle meet into blocks of consecutive times
 * that no meet can ever cross.
 *
 * A break after time t is kept unless some set of linked events (events
 * that a required link events constraint ties together), at a duration
 * and a starting time its constraints allow, could run on from t into
 * t + 1. The table upkeep on each split is done by the split step itself
 * (ZorSolnCycleMeetSplit).
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include <vector>

ZOR_MEET ZorSolnTimeCycleMeet(ZOR_SOLN soln, ZOR_TIME t)
{
  return MArrayGet(soln->time_to_cycle_meet, ZorTimeIndex(t));
}

int ZorSolnTimeCycleMeetOffset(ZOR_SOLN soln, ZOR_TIME t)
{
  return MArrayGet(soln->time_to_cycle_offset, ZorTimeIndex(t));
}

/*****************************************************************************/
/*                                                                           */
/*  Event classes: sets of events that must be timetabled together           */
/*                                                                           */
/*****************************************************************************/

typedef struct zor_event_class_rec *ZOR_EVENT_CLASS;

struct zor_event_class_rec {
  ZOR_EVENT_CLASS parent;        /* NULL for a root           */
  std::vector<ZOR_EVENT> events; /* own event first           */
  std::vector<ZOR_PREFER_TIMES_CONSTRAINT> prefer_times;
};

/* A root class holding just e. */
static ZOR_EVENT_CLASS ZorEventClassMake(ZOR_EVENT e)
{
  ZOR_EVENT_CLASS res = new zor_event_class_rec;
  res->parent = NULL;
  res->events.push_back(e);
  return res;
}

static ZOR_EVENT_CLASS ZorEventClassRoot(ZOR_EVENT_CLASS ec)
{
  while( ec->parent != NULL )
    ec = ec->parent;
  return ec;
}

/* Absorbs the root class ec2 into the root class ec1. */
static void ZorEventClassMerge(ZOR_EVENT_CLASS ec1, ZOR_EVENT_CLASS ec2)
{
  MAssert(ec2->prefer_times.empty(), "ZorEventClassMerge internal error");
  ec2->parent = ec1;
  ec1->events.insert(ec1->events.end(), ec2->events.begin(), ec2->events.end());
}

static bool ZorConstraintIsLive(ZOR_CONSTRAINT c)
{
  return ZorConstraintWeight(c) > 0;
}

/* Merge the classes of the events of every required link events
   constraint's event groups. */
static void ZorEventClassesMergeLinked(ZOR_INSTANCE ins,
  std::vector<ZOR_EVENT_CLASS> &classes)
{
  ZOR_CONSTRAINT c;
  ZOR_LINK_EVENTS_CONSTRAINT lc;
  ZOR_EVENT_GROUP eg;
  ZOR_EVENT_CLASS root1, root2;
  int i, j, k;
  for( i = 0; i < ZorInstanceConstraintCount(ins); i++ )
  {
    c = ZorInstanceConstraint(ins, i);
    if( ZorConstraintTag(c) != ZOR_LINK_EVENTS_CONSTRAINT_TAG ||
      !ZorConstraintRequired(c) || !ZorConstraintIsLive(c) )
      continue;
    lc = ZorToLinkEventsConstraint(c);
    for( j = 0; j < ZorLinkEventsConstraintEventGroupCount(lc); j++ )
    {
      eg = ZorLinkEventsConstraintEventGroup(lc, j);
      if( ZorEventGroupEventCount(eg) <= 1 )
        continue;
      root1 =
        ZorEventClassRoot(classes[ZorEventIndex(ZorEventGroupEvent(eg, 0))]);
      for( k = 1; k < ZorEventGroupEventCount(eg); k++ )
      {
        root2 =
          ZorEventClassRoot(classes[ZorEventIndex(ZorEventGroupEvent(eg, k))]);
        if( root1 != root2 )
          ZorEventClassMerge(root1, root2);
      }
    }
  }
}

/* The class's live prefer times constraints, each once. */
static void ZorEventClassCollectPreferTimes(ZOR_EVENT_CLASS ec)
{
  ZOR_CONSTRAINT c;
  ZOR_PREFER_TIMES_CONSTRAINT pc;
  int i;
  for( ZOR_EVENT e : ec->events )
    for( i = 0; i < ZorEventConstraintCount(e); i++ )
    {
      c = ZorEventConstraint(e, i);
      if( ZorConstraintTag(c) != ZOR_PREFER_TIMES_CONSTRAINT_TAG ||
        !ZorConstraintIsLive(c) )
        continue;
      pc = ZorToPreferTimesConstraint(c);
      bool seen = false;
      for( ZOR_PREFER_TIMES_CONSTRAINT x : ec->prefer_times )
        if( x == pc )
          seen = true;
      if( !seen )
        ec->prefer_times.push_back(pc);
    }
}

/* Whether prefer times constraint pc lets a meet start at time index ti. */
static bool ZorPreferTimesAllows(ZOR_PREFER_TIMES_CONSTRAINT pc, int ti)
{
  int i;
  for( i = 0; i < ZorPreferTimesConstraintTimeGroupCount(pc); i++ )
    if( ZorTimeGroupContainsIndex(ZorPreferTimesConstraintTimeGroup(pc, i),
          ti) )
      return true;
  for( i = 0; i < ZorPreferTimesConstraintTimeCount(pc); i++ )
    if( ZorTimeIndex(ZorPreferTimesConstraintTime(pc, i)) == ti )
      return true;
  return false;
}

/* Clears the break flags after times t .. t + d - 2 (those that exist). */
static void ZorBreaksClear(std::vector<bool> &breaks, int t, int d)
{
  int i;
  for( i = t; i <= t + d - 2 && i < (int) breaks.size(); i++ )
    breaks[i] = false;
}

/* The flags that the root class ec clears. */
static void ZorEventClassClearBreaks(ZOR_EVENT_CLASS ec,
  std::vector<bool> &breaks)
{
  ZOR_CONSTRAINT c;
  ZOR_SPLIT_EVENTS_CONSTRAINT sc;
  ZOR_TIME t;
  int min_durn, max_durn, i, ti, d, n = (int) breaks.size();
  bool allowed;

  /* Prefer times constraints and the duration range */
  ZorEventClassCollectPreferTimes(ec);
  min_durn = 1;
  max_durn = 0;
  for( ZOR_EVENT e : ec->events )
    if( ZorEventDuration(e) > max_durn )
      max_durn = ZorEventDuration(e);
  for( ZOR_EVENT e : ec->events )
    for( i = 0; i < ZorEventConstraintCount(e); i++ )
    {
      c = ZorEventConstraint(e, i);
      if( ZorConstraintTag(c) != ZOR_SPLIT_EVENTS_CONSTRAINT_TAG ||
        !ZorConstraintRequired(c) || !ZorConstraintIsLive(c) )
        continue;
      sc = ZorToSplitEventsConstraint(c);
      if( ZorSplitEventsConstraintMinDuration(sc) > min_durn )
        min_durn = ZorSplitEventsConstraintMinDuration(sc);
      if( ZorSplitEventsConstraintMaxDuration(sc) < max_durn )
        max_durn = ZorSplitEventsConstraintMaxDuration(sc);
    }

  /* a preassigned event decides the class alone */
  for( ZOR_EVENT e : ec->events )
    if( (t = ZorEventPreassignedTime(e)) != NULL )
    {
      if( max_durn >= 2 )
        ZorBreaksClear(breaks, ZorTimeIndex(t), max_durn);
      return;
    }

  /* every allowed start of every allowed duration */
  if( min_durn > max_durn || max_durn < 2 )
    return;
  for( ti = 0; ti < n; ti++ )
    for( d = min_durn; d <= max_durn; d++ )
    {
      allowed = true;
      for( ZOR_PREFER_TIMES_CONSTRAINT pc : ec->prefer_times )
      {
        int pd = ZorPreferTimesConstraintDuration(pc);
        if( (pd == 0 || pd == d) && !ZorPreferTimesAllows(pc, ti) )
        {
          allowed = false;
          break;
        }
      }
      if( allowed )
        ZorBreaksClear(breaks, ti, d);
    }
}

/*****************************************************************************/
/*                                                                           */
/*  Splitting the initial cycle meet                                         */
/*                                                                           */
/*****************************************************************************/

void ZorSolnSplitCycleMeet(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = soln->instance;
  ZOR_MEET meet, cycle_meet, m1, m2;
  int i, n, count;

  /* the single initial cycle meet */
  cycle_meet = NULL;
  MArrayForEach(soln->meets, meet, i)
    if( ZorMeetIsCycleMeet(meet) )
    {
      cycle_meet = meet;
      break;
    }
  if( cycle_meet == NULL )
    return;
  n = ZorInstanceTimeCount(ins);
  MAssert(ZorMeetDuration(cycle_meet) == n,
    "ZorSolnSplitCycleMeet: no single initial cycle meet");

  /* break flags and event classes */
  std::vector<bool> breaks(n, true);
  std::vector<ZOR_EVENT_CLASS> classes;
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
    classes.push_back(ZorEventClassMake(ZorInstanceEvent(ins, i)));
  ZorEventClassesMergeLinked(ins, classes);
  for( ZOR_EVENT_CLASS ec : classes )
    if( ec->parent == NULL )
      ZorEventClassClearBreaks(ec, breaks);
  for( ZOR_EVENT_CLASS ec : classes )
    delete ec;

  /* split after every time whose flag is still set */
  breaks[n - 1] = false;
  count = 0;
  for( i = 0; i < n; i++ )
  {
    count++;
    if( breaks[i] )
    {
      MAssert(ZorMeetSplit(cycle_meet, count, false, &m1, &m2),
        "ZorSolnSplitCycleMeet internal error");
      cycle_meet = m2;
      count = 0;
    }
  }
}
