/*
 * zor_split_events_monitor.cpp - split events monitors: for one event, how
 * far the number of its meets lies outside the constraint's amounts, plus
 * the number of its meets whose duration lies outside its durations.
 *
 * The monitor hears of the event's meets (not of their times) through the
 * event's record. With no meet counted the deviation is the minimum
 * amount, so attaching starts there and the replay of the meets brings it
 * down; detaching replays the meets away, which must bring it back there.
 *
 * Each step of the meet count adds the change of both amount terms:
 * when the minimum amount is above the maximum amount a count can lie
 * below the one and above the other, and both terms then move.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

struct zor_split_events_monitor_rec {
  struct zor_monitor_rec head;
  ZOR_EVENT_IN_SOLN event_in_soln;
  ZOR_SPLIT_EVENTS_CONSTRAINT constraint;
  int32_t min_duration, max_duration; /* from the constraint       */
  int32_t min_amount, max_amount;
  int32_t meet_count; /* meets told of             */
  int32_t deviation;
  ZOR_SPLIT_EVENTS_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_SPLIT_EVENTS_MONITOR m)
{
  return &m->head;
}

ZOR_SPLIT_EVENTS_MONITOR ZorSplitEventsMonitorMake(ZOR_EVENT_IN_SOLN es,
  ZOR_SPLIT_EVENTS_CONSTRAINT c)
{
  ZOR_SPLIT_EVENTS_MONITOR m;
  m = (ZOR_SPLIT_EVENTS_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorSplitEventsMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorAsMonitor(m), ZorEventInSolnSoln(es),
    ZOR_SPLIT_EVENTS_MONITOR_TAG);
  m->event_in_soln = es;
  m->constraint = c;
  m->min_duration = ZorSplitEventsConstraintMinDuration(c);
  m->max_duration = ZorSplitEventsConstraintMaxDuration(c);
  m->min_amount = ZorSplitEventsConstraintMinAmount(c);
  m->max_amount = ZorSplitEventsConstraintMaxAmount(c);
  m->meet_count = 0;
  m->deviation = 0;
  m->copy = NULL;
  ZorEventInSolnAddMonitor(es, ZorAsMonitor(m));
  return m;
}

ZOR_SPLIT_EVENTS_CONSTRAINT ZorSplitEventsMonitorConstraint(
  ZOR_SPLIT_EVENTS_MONITOR m)
{
  return m->constraint;
}

ZOR_EVENT ZorSplitEventsMonitorEvent(ZOR_SPLIT_EVENTS_MONITOR m)
{
  return ZorEventInSolnEvent(m->event_in_soln);
}

int ZorSplitEventsMonitorDeviation(ZOR_SPLIT_EVENTS_MONITOR m)
{
  return m->deviation;
}

void ZorSplitEventsMonitorLimits(ZOR_SPLIT_EVENTS_MONITOR m, int *min_duration,
  int *max_duration, int *min_amount, int *max_amount)
{
  *min_duration = m->min_duration;
  *max_duration = m->max_duration;
  *min_amount = m->min_amount;
  *max_amount = m->max_amount;
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

static void ZorSplitEventsMonitorSetCost(ZOR_SPLIT_EVENTS_MONITOR m)
{
  ZorMonitorChangeCost(ZorAsMonitor(m),
    ZorConstraintCost(ZorFromSplitEventsConstraint(m->constraint),
      m->deviation));
}

void ZorSplitEventsMonitorAttachToSoln(ZOR_SPLIT_EVENTS_MONITOR m)
{
  m->head.attached = true;
  m->deviation = m->min_amount;
  ZorSplitEventsMonitorSetCost(m);
  ZorEventInSolnAttachMonitor(m->event_in_soln, ZorAsMonitor(m));
}

void ZorSplitEventsMonitorDetachFromSoln(ZOR_SPLIT_EVENTS_MONITOR m)
{
  ZorEventInSolnDetachMonitor(m->event_in_soln, ZorAsMonitor(m));
  MAssert(m->meet_count == 0 && m->deviation == m->min_amount,
    "ZorSplitEventsMonitorDetach internal error");
  m->deviation = 0;
  ZorMonitorChangeCost(ZorAsMonitor(m), 0);
  m->head.attached = false;
}

void ZorSplitEventsMonitorDelete(ZOR_SPLIT_EVENTS_MONITOR m)
{
  if( m->head.attached )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
  ZorMonitorDeleteAllParentMonitors(ZorAsMonitor(m));
  ZorEventInSolnDeleteMonitor(m->event_in_soln, ZorAsMonitor(m));
  ZorSolnDeleteMonitor(m->head.soln, ZorAsMonitor(m));
  MArrayFree(m->head.parent_links);
  free(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Meet events                                                              */
/*                                                                           */
/*****************************************************************************/

static int ZorSplitEventsMonitorUnwanted(ZOR_SPLIT_EVENTS_MONITOR m, int durn)
{
  return durn < m->min_duration || durn > m->max_duration ? 1 : 0;
}

/* The change of max(0, min amount - count) + max(0, count - max amount)
   as the count rises by one, and as it falls by one. */
static void ZorSplitEventsMonitorIncrement(ZOR_SPLIT_EVENTS_MONITOR m)
{
  m->meet_count++;
  if( m->meet_count <= m->min_amount )
    m->deviation--;
  if( m->meet_count > m->max_amount )
    m->deviation++;
}

static void ZorSplitEventsMonitorDecrement(ZOR_SPLIT_EVENTS_MONITOR m)
{
  m->meet_count--;
  if( m->meet_count < m->min_amount )
    m->deviation++;
  if( m->meet_count >= m->max_amount )
    m->deviation--;
}

void ZorSplitEventsMonitorAddMeet(ZOR_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet)
{
  ZorSplitEventsMonitorIncrement(m);
  m->deviation += ZorSplitEventsMonitorUnwanted(m, ZorMeetDuration(meet));
  ZorSplitEventsMonitorSetCost(m);
}

void ZorSplitEventsMonitorDeleteMeet(ZOR_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet)
{
  ZorSplitEventsMonitorDecrement(m);
  m->deviation -= ZorSplitEventsMonitorUnwanted(m, ZorMeetDuration(meet));
  ZorSplitEventsMonitorSetCost(m);
}

/* Told after the split, with the two new durations. */
void ZorSplitEventsMonitorSplitMeet(ZOR_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet,
  ZOR_MEET new_meet)
{
  int d1 = ZorMeetDuration(meet), d2 = ZorMeetDuration(new_meet);
  ZorSplitEventsMonitorIncrement(m);
  m->deviation += ZorSplitEventsMonitorUnwanted(m, d1) +
    ZorSplitEventsMonitorUnwanted(m, d2) -
    ZorSplitEventsMonitorUnwanted(m, d1 + d2);
  ZorSplitEventsMonitorSetCost(m);
}

/* Told before the merge, with the two old durations. */
void ZorSplitEventsMonitorMergeMeet(ZOR_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet,
  ZOR_MEET other)
{
  int d1 = ZorMeetDuration(meet), d2 = ZorMeetDuration(other);
  ZorSplitEventsMonitorDecrement(m);
  m->deviation += ZorSplitEventsMonitorUnwanted(m, d1 + d2) -
    ZorSplitEventsMonitorUnwanted(m, d1) - ZorSplitEventsMonitorUnwanted(m, d2);
  ZorSplitEventsMonitorSetCost(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

char *ZorSplitEventsMonitorDeviationDescription(ZOR_SPLIT_EVENTS_MONITOR m)
{
  MString ms;
  int amount;
  const char *what;
  MStringInit(ms);
  if( m->deviation == 0 )
  {
    MStringAddString(ms, "0");
    return MStringVal(ms);
  }
  amount = 0;
  what = NULL;
  if( m->meet_count < m->min_amount )
    amount = m->min_amount - m->meet_count, what = "too few";
  else if( m->meet_count > m->max_amount )
    amount = m->meet_count - m->max_amount, what = "too many";
  if( what == NULL )
    MStringPrintf(ms, 60, "%d sub-events of unwanted duration", m->deviation);
  else if( amount == m->deviation )
    MStringPrintf(ms, 60, "%d %s sub-events", amount, what);
  else
    MStringPrintf(ms, 120,
      "%d: %d %s sub-events; %d sub-events of unwanted "
      "duration",
      m->deviation, amount, what, m->deviation - amount);
  return MStringVal(ms);
}

void ZorSplitEventsMonitorDebug(ZOR_SPLIT_EVENTS_MONITOR m, int verbosity,
  int indent, FILE *fp)
{
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorAsMonitor(m), indent, fp);
  fprintf(fp, " ");
  ZorEventInSolnDebug(m->event_in_soln, 1, -1, fp);
  ZorMonitorDebugEnd(ZorAsMonitor(m), true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_SPLIT_EVENTS_MONITOR ZorSplitEventsMonitorCopyPhase1(
  ZOR_SPLIT_EVENTS_MONITOR m)
{
  ZOR_SPLIT_EVENTS_MONITOR copy;
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_SPLIT_EVENTS_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorSplitEventsMonitorCopyPhase1: out of memory");
  m->copy = copy;
  copy->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->event_in_soln = ZorEventInSolnCopyPhase1(m->event_in_soln);
  copy->constraint = m->constraint;
  copy->min_duration = m->min_duration;
  copy->max_duration = m->max_duration;
  copy->min_amount = m->min_amount;
  copy->max_amount = m->max_amount;
  copy->meet_count = m->meet_count;
  copy->deviation = m->deviation;
  return copy;
}

void ZorSplitEventsMonitorCopyPhase2(ZOR_SPLIT_EVENTS_MONITOR m)
{
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
}
