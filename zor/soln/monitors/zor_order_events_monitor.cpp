/*
 * zor_order_events_monitor.cpp - order events monitors: for one pair of
 * events, how far the separation s, the earliest start of the second
 * event's meets less the latest end of the first event's, lies outside
 * [minimum separation, maximum separation]. The deviation is 0 while any
 * meet of the two has no time or either event has no meet.
 *
 * The monitor counts the two events' meets without a time and recomputes
 * the separation, a pass over both events' meets, only when that count is
 * 0. It is registered with both events' records and hears of their meets
 * and times.
 *
 * s and the deviation are computed in 64 bits and the deviation is capped
 * at 2147483647: a legal minimum separation near that value, with the
 * second event starting before the first ends, would otherwise overflow.
 *
 * When a meet is deleted, the records tell the monitors while they still
 * list it; a recomputation then leaves the departing meet out, so that the
 * deviation is that of the meets that remain (and 0 when either event has
 * none left).
 *
 * Fixed zero cost: when each event has a single meet, the two are fixed to
 * a common root and their offsets in it give a separation within the
 * limits, the monitor can rest. The fix handler then detaches it. The
 * unfix handler attaches a detached monitor whenever that test fails,
 * whoever detached it: a monitor that a solver detached on purpose is
 * attached again too. The event records run the same check when a new
 * meet joins either event.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"
#include <limits.h>

struct zor_order_events_monitor_rec {
  struct zor_monitor_rec head;
  ZOR_ORDER_EVENTS_CONSTRAINT constraint;
  ZOR_EVENT first_event, second_event;
  int32_t min_separation, max_separation;
  int32_t unassigned_count; /* meets of both, no time    */
  int32_t deviation;
  ZOR_ORDER_EVENTS_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_ORDER_EVENTS_MONITOR m)
{
  return &m->head;
}

static ZOR_EVENT_IN_SOLN ZorOrderEventsMonitorRecord(ZOR_ORDER_EVENTS_MONITOR m,
  ZOR_EVENT e)
{
  return ZorSolnEventInSoln(m->head.soln, ZorEventIndex(e));
}

ZOR_ORDER_EVENTS_MONITOR ZorOrderEventsMonitorMake(ZOR_SOLN soln,
  ZOR_ORDER_EVENTS_CONSTRAINT c, ZOR_EVENT first, ZOR_EVENT second,
  int min_separation, int max_separation)
{
  ZOR_ORDER_EVENTS_MONITOR m;
  m = (ZOR_ORDER_EVENTS_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorOrderEventsMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorAsMonitor(m), soln,
    ZOR_ORDER_EVENTS_MONITOR_TAG);
  m->constraint = c;
  m->first_event = first;
  m->second_event = second;
  m->min_separation = min_separation;
  m->max_separation = max_separation;
  m->unassigned_count = 0;
  m->deviation = 0;
  m->copy = NULL;
  ZorEventInSolnAddMonitor(ZorOrderEventsMonitorRecord(m, first),
    ZorAsMonitor(m));
  ZorEventInSolnAddMonitor(ZorOrderEventsMonitorRecord(m, second),
    ZorAsMonitor(m));
  return m;
}

ZOR_ORDER_EVENTS_CONSTRAINT ZorOrderEventsMonitorConstraint(
  ZOR_ORDER_EVENTS_MONITOR m)
{
  return m->constraint;
}

ZOR_EVENT ZorOrderEventsMonitorFirstEvent(ZOR_ORDER_EVENTS_MONITOR m)
{
  return m->first_event;
}

ZOR_EVENT ZorOrderEventsMonitorSecondEvent(ZOR_ORDER_EVENTS_MONITOR m)
{
  return m->second_event;
}

int ZorOrderEventsMonitorMinSeparation(ZOR_ORDER_EVENTS_MONITOR m)
{
  return m->min_separation;
}

int ZorOrderEventsMonitorMaxSeparation(ZOR_ORDER_EVENTS_MONITOR m)
{
  return m->max_separation;
}

int ZorOrderEventsMonitorDeviation(ZOR_ORDER_EVENTS_MONITOR m)
{
  return m->deviation;
}

/*****************************************************************************/
/*                                                                           */
/*  The separation                                                           */
/*                                                                           */
/*****************************************************************************/

/* The separation of the two events' meets other than leaving (NULL for
   none), as the records' least start and greatest end give it; false when
   either event has no such meet. */
static bool ZorOrderEventsMonitorSeparation(ZOR_ORDER_EVENTS_MONITOR m,
  ZOR_MEET leaving, int64_t *s)
{
  ZOR_EVENT_IN_SOLN es1, es2;
  ZOR_MEET meet;
  int i, n1, n2;
  int64_t end1, start2, val;
  es1 = ZorOrderEventsMonitorRecord(m, m->first_event);
  es2 = ZorOrderEventsMonitorRecord(m, m->second_event);
  if( leaving == NULL )
  {
    if( ZorEventInSolnMeetCount(es1) == 0 || ZorEventInSolnMeetCount(es2) == 0 )
      return false;
    *s = (int64_t) ZorEventInSolnMinTimeIndex(es2) -
      (int64_t) ZorEventInSolnMaxTimeIndexPlusDuration(es1);
    return true;
  }
  n1 = 0, end1 = 0;
  for( i = 0; i < ZorEventInSolnMeetCount(es1); i++ )
  {
    meet = ZorEventInSolnMeet(es1, i);
    if( meet == leaving )
      continue;
    n1++;
    val = (int64_t) ZorMeetAssignedTimeIndex(meet) + ZorMeetDuration(meet);
    if( val > end1 )
      end1 = val;
  }
  n2 = 0, start2 = INT_MAX;
  for( i = 0; i < ZorEventInSolnMeetCount(es2); i++ )
  {
    meet = ZorEventInSolnMeet(es2, i);
    if( meet == leaving )
      continue;
    n2++;
    val = ZorMeetAssignedTimeIndex(meet);
    if( val < start2 )
      start2 = val;
  }
  if( n1 == 0 || n2 == 0 )
    return false;
  *s = start2 - end1;
  return true;
}

/* How far s lies outside the limits, capped at 2147483647. */
static int ZorOrderEventsMonitorOutside(ZOR_ORDER_EVENTS_MONITOR m, int64_t s)
{
  int64_t res = 0;
  if( s < m->min_separation )
    res = (int64_t) m->min_separation - s;
  else if( s > m->max_separation )
    res = s - (int64_t) m->max_separation;
  return res > INT_MAX ? INT_MAX : (int) res;
}

static int ZorOrderEventsMonitorCompute(ZOR_ORDER_EVENTS_MONITOR m,
  ZOR_MEET leaving)
{
  int64_t s;
  if( m->unassigned_count > 0 ||
    !ZorOrderEventsMonitorSeparation(m, leaving, &s) )
    return 0;
  return ZorOrderEventsMonitorOutside(m, s);
}

static void ZorOrderEventsMonitorSetDeviation(ZOR_ORDER_EVENTS_MONITOR m,
  int dev)
{
  if( dev != m->deviation )
  {
    ZorMonitorChangeCost(ZorAsMonitor(m),
      ZorConstraintCost(ZorFromOrderEventsConstraint(m->constraint), dev));
    m->deviation = dev;
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

void ZorOrderEventsMonitorAttachToSoln(ZOR_ORDER_EVENTS_MONITOR m)
{
  m->head.attached = true;
  ZorEventInSolnAttachMonitor(ZorOrderEventsMonitorRecord(m, m->first_event),
    ZorAsMonitor(m));
  ZorEventInSolnAttachMonitor(ZorOrderEventsMonitorRecord(m, m->second_event),
    ZorAsMonitor(m));
  m->deviation = ZorOrderEventsMonitorCompute(m, NULL);
  ZorMonitorChangeCost(ZorAsMonitor(m),
    ZorConstraintCost(ZorFromOrderEventsConstraint(m->constraint),
      m->deviation));
}

void ZorOrderEventsMonitorDetachFromSoln(ZOR_ORDER_EVENTS_MONITOR m)
{
  ZorEventInSolnDetachMonitor(ZorOrderEventsMonitorRecord(m, m->first_event),
    ZorAsMonitor(m));
  ZorEventInSolnDetachMonitor(ZorOrderEventsMonitorRecord(m, m->second_event),
    ZorAsMonitor(m));
  ZorMonitorChangeCost(ZorAsMonitor(m), 0);
  m->head.attached = false;
}

void ZorOrderEventsMonitorDelete(ZOR_ORDER_EVENTS_MONITOR m)
{
  if( m->head.attached )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
  ZorMonitorDeleteAllParentMonitors(ZorAsMonitor(m));
  ZorEventInSolnDeleteMonitor(ZorOrderEventsMonitorRecord(m, m->first_event),
    ZorAsMonitor(m));
  ZorEventInSolnDeleteMonitor(ZorOrderEventsMonitorRecord(m, m->second_event),
    ZorAsMonitor(m));
  ZorSolnDeleteMonitor(m->head.soln, ZorAsMonitor(m));
  MArrayFree(m->head.parent_links);
  free(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Meet and time events                                                     */
/*                                                                           */
/*****************************************************************************/

void ZorOrderEventsMonitorAddMeet(ZOR_ORDER_EVENTS_MONITOR m, ZOR_MEET meet)
{
  if( ZorMeetAssignedTimeIndex(meet) == -1 )
  {
    m->unassigned_count++;
    ZorOrderEventsMonitorSetDeviation(m, ZorOrderEventsMonitorCompute(m, NULL));
  }
}

/* The records still list the departing meet, which is left out. */
void ZorOrderEventsMonitorDeleteMeet(ZOR_ORDER_EVENTS_MONITOR m, ZOR_MEET meet)
{
  if( ZorMeetAssignedTimeIndex(meet) == -1 )
  {
    m->unassigned_count--;
    ZorOrderEventsMonitorSetDeviation(m, ZorOrderEventsMonitorCompute(m, meet));
  }
}

/* A split keeps the earliest start and the latest end, and so does a
   merge; only the count of meets without a time changes. */
void ZorOrderEventsMonitorSplitMeet(ZOR_ORDER_EVENTS_MONITOR m, ZOR_MEET meet,
  ZOR_MEET new_meet)
{
  if( ZorMeetAssignedTimeIndex(meet) == -1 )
    m->unassigned_count++;
}

void ZorOrderEventsMonitorMergeMeet(ZOR_ORDER_EVENTS_MONITOR m, ZOR_MEET meet,
  ZOR_MEET other)
{
  if( ZorMeetAssignedTimeIndex(meet) == -1 )
    m->unassigned_count--;
}

void ZorOrderEventsMonitorAssignTime(ZOR_ORDER_EVENTS_MONITOR m, ZOR_MEET meet,
  int time_index)
{
  m->unassigned_count--;
  ZorOrderEventsMonitorSetDeviation(m, ZorOrderEventsMonitorCompute(m, NULL));
}

void ZorOrderEventsMonitorUnAssignTime(ZOR_ORDER_EVENTS_MONITOR m,
  ZOR_MEET meet, int time_index)
{
  m->unassigned_count++;
  ZorOrderEventsMonitorSetDeviation(m, 0);
}

/*****************************************************************************/
/*                                                                           */
/*  Fixed zero cost                                                          */
/*                                                                           */
/*****************************************************************************/

static bool ZorOrderEventsMonitorTied(ZOR_ORDER_EVENTS_MONITOR m)
{
  ZOR_EVENT_IN_SOLN es1, es2;
  ZOR_MEET meet1, meet2;
  int o1, o2;
  int64_t s;
  es1 = ZorOrderEventsMonitorRecord(m, m->first_event);
  es2 = ZorOrderEventsMonitorRecord(m, m->second_event);
  if( ZorEventInSolnMeetCount(es1) != 1 || ZorEventInSolnMeetCount(es2) != 1 )
    return false;
  meet1 = ZorEventInSolnMeet(es1, 0);
  meet2 = ZorEventInSolnMeet(es2, 0);
  if( ZorMeetLastFixed(meet1, &o1) != ZorMeetLastFixed(meet2, &o2) )
    return false;
  s = (int64_t) o2 - ((int64_t) o1 + ZorMeetDuration(meet1));
  return s >= m->min_separation && s <= m->max_separation;
}

void ZorOrderEventsMonitorMeetAssignFix(ZOR_ORDER_EVENTS_MONITOR m)
{
  if( ZorOrderEventsMonitorTied(m) )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
}

void ZorOrderEventsMonitorMeetAssignUnFix(ZOR_ORDER_EVENTS_MONITOR m)
{
  if( !ZorOrderEventsMonitorTied(m) )
    ZorMonitorAttachToSoln(ZorAsMonitor(m));
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

char *ZorOrderEventsMonitorDeviationDescription(ZOR_ORDER_EVENTS_MONITOR m)
{
  MString ms;
  int64_t s;
  MStringInit(ms);
  if( m->deviation != 0 && m->unassigned_count <= 0 &&
    ZorOrderEventsMonitorSeparation(m, NULL, &s) )
  {
    if( s < m->min_separation )
    {
      MStringPrintf(ms, 40, "%d too small", ZorOrderEventsMonitorOutside(m, s));
      return MStringVal(ms);
    }
    if( s > m->max_separation )
    {
      MStringPrintf(ms, 40, "%d too large", ZorOrderEventsMonitorOutside(m, s));
      return MStringVal(ms);
    }
  }
  MStringAddString(ms, "0");
  return MStringVal(ms);
}

void ZorOrderEventsMonitorDebug(ZOR_ORDER_EVENTS_MONITOR m, int verbosity,
  int indent, FILE *fp)
{
  const char *id;
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorAsMonitor(m), indent, fp);
  id = ZorConstraintId(ZorFromOrderEventsConstraint(m->constraint));
  fprintf(fp, " %s", id != NULL ? id : "-");
  ZorMonitorDebugEnd(ZorAsMonitor(m), true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_ORDER_EVENTS_MONITOR ZorOrderEventsMonitorCopyPhase1(
  ZOR_ORDER_EVENTS_MONITOR m)
{
  ZOR_ORDER_EVENTS_MONITOR copy;
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_ORDER_EVENTS_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorOrderEventsMonitorCopyPhase1: out of memory");
  m->copy = copy;
  copy->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->constraint = m->constraint;
  copy->first_event = m->first_event;
  copy->second_event = m->second_event;
  copy->min_separation = m->min_separation;
  copy->max_separation = m->max_separation;
  copy->unassigned_count = m->unassigned_count;
  copy->deviation = m->deviation;
  return copy;
}

void ZorOrderEventsMonitorCopyPhase2(ZOR_ORDER_EVENTS_MONITOR m)
{
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
}
