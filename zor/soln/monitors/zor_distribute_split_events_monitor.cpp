/*
 * zor_distribute_split_events_monitor.cpp - distribute split events
 * monitors: for one event, how far the number k of its meets of the
 * constraint's duration lies outside [minimum, maximum].
 *
 * The monitor hears of the event's meets (not of their times) through the
 * event's record. With no meet counted the deviation is the minimum, so
 * attaching starts there; detaching replays the meets away, which must
 * bring it back there. Only meets of the monitored duration move k, and a
 * handler changes the cost only when the sum of its steps is not 0.
 *
 * As for split events, each step adds the change of both terms, which
 * matters only when the minimum is above the maximum.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

// Per-event record. head holds the fields shared with the other monitors; the rest is this
// monitor's meet count, limits and cached deviation.
struct zor_distribute_split_events_monitor_rec {
  struct zor_monitor_rec head;
  // Stays 0 while detached. It is set to the minimum at attach, then moved only by the steps from
  // Increment and Decrement, never recomputed.
  int32_t deviation;
  // Counted only while attached; detach asserts it is back at 0.
  int32_t meet_count; /* meets of the duration     */
  ZOR_EVENT_IN_SOLN event_in_soln;
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT constraint;
  int32_t duration, minimum, maximum;       /* from the constraint       */
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m)
{
  return &m->head;
}

ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR ZorDistributeSplitEventsMonitorMake(
  ZOR_EVENT_IN_SOLN es, ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c)
{
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m;
  m = (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorDistributeSplitEventsMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorAsMonitor(m), ZorEventInSolnSoln(es),
    ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG);
  // Detached monitors hold deviation 0; attaching raises it to the minimum.
  m->deviation = 0;
  m->meet_count = 0;
  m->event_in_soln = es;
  m->constraint = c;
  m->duration = ZorDistributeSplitEventsConstraintDuration(c);
  m->minimum = ZorDistributeSplitEventsConstraintMinimum(c);
  m->maximum = ZorDistributeSplitEventsConstraintMaximum(c);
  m->copy = NULL;
  ZorEventInSolnAddMonitor(es, ZorAsMonitor(m));
  return m;
}

ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT
ZorDistributeSplitEventsMonitorConstraint(ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m)
{
  return m->constraint;
}

ZOR_EVENT ZorDistributeSplitEventsMonitorEvent(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m)
{
  return ZorEventInSolnEvent(m->event_in_soln);
}

int ZorDistributeSplitEventsMonitorDeviation(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m)
{
  return m->deviation;
}

// Returns the four values through pointers, none of which may be NULL.
void ZorDistributeEventsMonitorLimits(ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m,
  int *duration, int *minimum, int *maximum, int *meet_count)
{
  *duration = m->duration;
  *minimum = m->minimum;
  *maximum = m->maximum;
  *meet_count = m->meet_count;
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

static void ZorDistributeSplitEventsMonitorSetCost(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m)
{
  // Charges the cost of the current deviation without comparing it to the old one, so callers use
  // it only at attach or after a nonzero change.
  ZorMonitorChangeCost(ZorAsMonitor(m),
    ZorConstraintCost(ZorFromDistributeSplitEventsConstraint(m->constraint),
      m->deviation));
}

void ZorDistributeSplitEventsMonitorAttachToSoln(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m)
{
  m->head.attached = true;
  // The deviation and cost are set before the event attaches the monitor, so each meet the event
  // then reports steps down from here; e.g. with minimum 2 and maximum 3, the first two meets of
  // the duration each subtract 1.
  m->deviation = m->minimum;
  ZorDistributeSplitEventsMonitorSetCost(m);
  ZorEventInSolnAttachMonitor(m->event_in_soln, ZorAsMonitor(m));
}

void ZorDistributeSplitEventsMonitorDetachFromSoln(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m)
{
  ZorEventInSolnDetachMonitor(m->event_in_soln, ZorAsMonitor(m));
  // Any step left unmatched by the replay ends here in a fatal error, rather than in a cost that
  // drifts.
  MAssert(m->meet_count == 0 && m->deviation == m->minimum,
    "ZorDistributeSplitEventsMonitorDetach internal error");
  // Zeroed only after the check, returning to the state that Make set.
  m->deviation = 0;
  ZorMonitorChangeCost(ZorAsMonitor(m), 0);
  m->head.attached = false;
}

void ZorDistributeSplitEventsMonitorDelete(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m)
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

/* The change of the deviation as k rises by one, and as it falls by one. */
static int ZorDistributeSplitEventsMonitorIncrement(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m)
{
  // The count is changed here, and only the change is returned. With minimum 2 and maximum 3: k
  // going 0→1 and 1→2 gives -1 each, 2→3 gives 0, and 3→4 gives +1.
  int change = 0;
  m->meet_count++;
  if( m->meet_count <= m->minimum )
    change--;
  if( m->meet_count > m->maximum )
    change++;
  return change;
}

static int ZorDistributeSplitEventsMonitorDecrement(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m)
{
  // The tests run after the decrement, on the new count. With minimum 2 and maximum 3: 4→3 gives
  // -1, 3→2 gives 0, and 2→1 gives +1.
  int change = 0;
  m->meet_count--;
  if( m->meet_count < m->minimum )
    change++;
  if( m->meet_count >= m->maximum )
    change--;
  return change;
}

static void ZorDistributeSplitEventsMonitorApply(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m, int change)
{
  // A zero total makes no cost call, for example after a split whose decrement and increment
  // cancel.
  if( change != 0 )
  {
    m->deviation += change;
    ZorDistributeSplitEventsMonitorSetCost(m);
  }
}

void ZorDistributeSplitEventsMonitorAddMeet(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet)
{
  // Meets of other durations are ignored; the duration is read at the moment of the call.
  if( ZorMeetDuration(meet) == m->duration )
    ZorDistributeSplitEventsMonitorApply(m,
      ZorDistributeSplitEventsMonitorIncrement(m));
}

void ZorDistributeSplitEventsMonitorDeleteMeet(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet)
{
  if( ZorMeetDuration(meet) == m->duration )
    ZorDistributeSplitEventsMonitorApply(m,
      ZorDistributeSplitEventsMonitorDecrement(m));
}

/* Told after the split, with the two new durations. */
void ZorDistributeSplitEventsMonitorSplitMeet(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet, ZOR_MEET new_meet)
{
  // The original meet had duration d1 + d2. With a duration of 2, a meet of 4 split into 2 and 2
  // gives two increments and no decrement, while a meet of 2 split into 1 and 1 gives one
  // decrement. Each step is the exact change of the deviation at its count, so the order of the
  // steps does not change their sum.
  int d1 = ZorMeetDuration(meet), d2 = ZorMeetDuration(new_meet);
  int change = 0;
  if( d1 + d2 == m->duration )
    change += ZorDistributeSplitEventsMonitorDecrement(m);
  if( d1 == m->duration )
    change += ZorDistributeSplitEventsMonitorIncrement(m);
  if( d2 == m->duration )
    change += ZorDistributeSplitEventsMonitorIncrement(m);
  ZorDistributeSplitEventsMonitorApply(m, change);
}

/* Told before the merge, with the two old durations. */
void ZorDistributeSplitEventsMonitorMergeMeet(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet, ZOR_MEET other)
{
  // With a duration of 2, meets of 1 and 1 merging give one increment, while meets of 2 and 2 give
  // two decrements and no increment.
  int d1 = ZorMeetDuration(meet), d2 = ZorMeetDuration(other);
  int change = 0;
  if( d1 == m->duration )
    change += ZorDistributeSplitEventsMonitorDecrement(m);
  if( d2 == m->duration )
    change += ZorDistributeSplitEventsMonitorDecrement(m);
  if( d1 + d2 == m->duration )
    change += ZorDistributeSplitEventsMonitorIncrement(m);
  ZorDistributeSplitEventsMonitorApply(m, change);
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

char *ZorDistributeSplitEventsMonitorDeviationDescription(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m)
{
  MString ms;
  ZOR_EVENT e = ZorEventInSolnEvent(m->event_in_soln);
  const char *name = ZorEventName(e) != NULL ? ZorEventName(e) : "?";
  MStringInit(ms);
  // A nonzero deviation needs the count outside the limits; otherwise the assert below fires. A
  // count below the minimum is checked first.
  if( m->deviation == 0 )
    MStringAddString(ms, "0");
  else if( m->meet_count < m->minimum )
    MStringPrintf(ms, 40 + strlen(name), "%d too few in %s",
      m->minimum - m->meet_count, name);
  else if( m->meet_count > m->maximum )
    MStringPrintf(ms, 40 + strlen(name), "%d too many in %s",
      m->meet_count - m->maximum, name);
  else
    MAssert(false,
      "ZorDistributeSplitEventsMonitorDeviationDescription internal error");
  return MStringVal(ms);
}

void ZorDistributeSplitEventsMonitorDebug(ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m,
  int verbosity, int indent, FILE *fp)
{
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorAsMonitor(m), indent, fp);
  fprintf(fp, " ");
  // The event's own debug text, at verbosity 1, gives the monitor's details.
  ZorEventInSolnDebug(m->event_in_soln, 1, -1, fp);
  ZorMonitorDebugEnd(ZorAsMonitor(m), true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR ZorDistributeSplitEventsMonitorCopyPhase1(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m)
{
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR copy;
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL,
    "ZorDistributeSplitEventsMonitorCopyPhase1: out of memory");
  // m->copy is set before the event is copied, so any return to m during that call gets this
  // partial copy.
  m->copy = copy;
  copy->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->event_in_soln = ZorEventInSolnCopyPhase1(m->event_in_soln);
  copy->constraint = m->constraint;
  copy->deviation = m->deviation;
  copy->meet_count = m->meet_count;
  copy->duration = m->duration;
  copy->minimum = m->minimum;
  copy->maximum = m->maximum;
  return copy;
}

void ZorDistributeSplitEventsMonitorCopyPhase2(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m)
{
  if( m->copy == NULL )
    return;
  // Clearing copy ends the pass for this monitor, so a second call returns at once.
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
}
