/*
 * zor_link_events_monitor.cpp - link events monitors: for one event group,
 * the number of times at which some but not all of the group's events are
 * busy.
 *
 * The monitor does not hear of meets: it depends on the timetable of each
 * event of the group, which tells it when a time becomes busy or free for
 * that event, and flushes it once at the end of each assignment or
 * unassignment. The busy counts and the new deviation follow every notice;
 * the cost follows the new deviation at the flush. An event named twice in
 * the group counts twice, in the busy counts and in the event count.
 *
 * Fixed zero cost: when the meets of the group's events are fixed to
 * common roots at matching offsets, the events are always busy together
 * and the monitor can rest. The fix handler then detaches it. The unfix
 * handler attaches a detached monitor whenever that test fails, whoever
 * detached it: a monitor that a solver detached on purpose is attached
 * again too. The event records run the same check when a new meet joins
 * one of the events, since that meet is not fixed with the others.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

struct zor_link_events_monitor_rec {
  struct zor_monitor_rec head;
  ZOR_LINK_EVENTS_CONSTRAINT constraint;
  ZOR_EVENT_GROUP event_group;
  int32_t event_count;         /* of the group, when made   */
  MArray(int32_t) busy_counts; /* by time index             */
  int32_t deviation;           /* what the cost reflects    */
  int32_t new_deviation;       /* after every notice        */
  MArray(ZOR_MEET) roots;      /* scratch of the fix test   */
  MArray(int32_t) offsets, durations, marks;
  ZOR_LINK_EVENTS_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_LINK_EVENTS_MONITOR m)
{
  return &m->head;
}

static ZOR_EVENT_IN_SOLN ZorLinkEventsMonitorRecord(ZOR_LINK_EVENTS_MONITOR m,
  int i)
{
  return ZorSolnEventInSoln(m->head.soln,
    ZorEventIndex(ZorEventGroupEvent(m->event_group, i)));
}

static void ZorLinkEventsMonitorInitScratch(ZOR_LINK_EVENTS_MONITOR m)
{
  MArrayInit(m->roots);
  MArrayInit(m->offsets);
  MArrayInit(m->durations);
  MArrayInit(m->marks);
}

ZOR_LINK_EVENTS_MONITOR ZorLinkEventsMonitorMake(ZOR_SOLN soln,
  ZOR_LINK_EVENTS_CONSTRAINT c, ZOR_EVENT_GROUP eg)
{
  ZOR_LINK_EVENTS_MONITOR m;
  int i;
  m = (ZOR_LINK_EVENTS_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorLinkEventsMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorAsMonitor(m), soln,
    ZOR_LINK_EVENTS_MONITOR_TAG);
  m->constraint = c;
  m->event_group = eg;
  m->event_count = ZorEventGroupEventCount(eg);
  MArrayInit(m->busy_counts);
  MArrayFill(m->busy_counts, ZorInstanceTimeCount(ZorSolnInstance(soln)), 0);
  m->deviation = 0;
  m->new_deviation = 0;
  ZorLinkEventsMonitorInitScratch(m);
  m->copy = NULL;
  for( i = 0; i < ZorEventGroupEventCount(eg); i++ )
    ZorEventInSolnAddMonitor(ZorLinkEventsMonitorRecord(m, i), ZorAsMonitor(m));
  return m;
}

ZOR_LINK_EVENTS_CONSTRAINT ZorLinkEventsMonitorConstraint(
  ZOR_LINK_EVENTS_MONITOR m)
{
  return m->constraint;
}

ZOR_EVENT_GROUP ZorLinkEventsMonitorEventGroup(ZOR_LINK_EVENTS_MONITOR m)
{
  return m->event_group;
}

int ZorLinkEventsMonitorDeviation(ZOR_LINK_EVENTS_MONITOR m)
{
  return m->deviation;
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

/* Each event's record attaches the event's timetable when needed and
   makes the monitor its dependent, which reports the busy times so far. */
void ZorLinkEventsMonitorAttachToSoln(ZOR_LINK_EVENTS_MONITOR m)
{
  int i;
  m->head.attached = true;
  for( i = 0; i < ZorEventGroupEventCount(m->event_group); i++ )
    ZorEventInSolnAttachMonitor(ZorLinkEventsMonitorRecord(m, i),
      ZorAsMonitor(m));
}

void ZorLinkEventsMonitorDetachFromSoln(ZOR_LINK_EVENTS_MONITOR m)
{
  int i;
  for( i = 0; i < ZorEventGroupEventCount(m->event_group); i++ )
    ZorEventInSolnDetachMonitor(ZorLinkEventsMonitorRecord(m, i),
      ZorAsMonitor(m));
  m->head.attached = false;
}

void ZorLinkEventsMonitorDelete(ZOR_LINK_EVENTS_MONITOR m)
{
  int i;
  if( m->head.attached )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
  ZorMonitorDeleteAllParentMonitors(ZorAsMonitor(m));
  for( i = 0; i < ZorEventGroupEventCount(m->event_group); i++ )
    ZorEventInSolnDeleteMonitor(ZorLinkEventsMonitorRecord(m, i),
      ZorAsMonitor(m));
  ZorSolnDeleteMonitor(m->head.soln, ZorAsMonitor(m));
  MArrayFree(m->head.parent_links);
  MArrayFree(m->busy_counts);
  MArrayFree(m->roots);
  MArrayFree(m->offsets);
  MArrayFree(m->durations);
  MArrayFree(m->marks);
  free(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Timetable events                                                         */
/*                                                                           */
/*****************************************************************************/

/* A busy count is bad when some but not all of the events are busy. */
static int ZorLinkEventsMonitorBad(ZOR_LINK_EVENTS_MONITOR m, int count)
{
  return count != 0 && count != m->event_count ? 1 : 0;
}

void ZorLinkEventsMonitorAssignNonClash(ZOR_LINK_EVENTS_MONITOR m,
  int time_index)
{
  int c = MArrayGet(m->busy_counts, time_index);
  MAssert(c + 1 <= m->event_count,
    "ZorLinkEventsMonitorAssignNonClash internal error");
  MArrayPut(m->busy_counts, time_index, c + 1);
  m->new_deviation +=
    ZorLinkEventsMonitorBad(m, c + 1) - ZorLinkEventsMonitorBad(m, c);
}

void ZorLinkEventsMonitorUnAssignNonClash(ZOR_LINK_EVENTS_MONITOR m,
  int time_index)
{
  int c = MArrayGet(m->busy_counts, time_index);
  MAssert(c - 1 >= 0, "ZorLinkEventsMonitorUnAssignNonClash internal error");
  MArrayPut(m->busy_counts, time_index, c - 1);
  m->new_deviation +=
    ZorLinkEventsMonitorBad(m, c - 1) - ZorLinkEventsMonitorBad(m, c);
}

void ZorLinkEventsMonitorFlush(ZOR_LINK_EVENTS_MONITOR m)
{
  if( m->new_deviation != m->deviation )
  {
    ZorMonitorChangeCost(ZorAsMonitor(m),
      ZorConstraintCost(ZorFromLinkEventsConstraint(m->constraint),
        m->new_deviation));
    m->deviation = m->new_deviation;
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Fixed zero cost                                                          */
/*                                                                           */
/*****************************************************************************/

/* True when the meets of every event pair off, one to one, with the meets
   of the first event: same duration, same root of fixed assignments, same
   offset in it. Each entry of the first event's meets is marked with the
   number of events matched to it so far. */
static bool ZorLinkEventsMonitorTied(ZOR_LINK_EVENTS_MONITOR m)
{
  ZOR_EVENT_IN_SOLN es, first;
  ZOR_MEET meet, root;
  int i, j, k, offset;
  bool found;
  MArrayClear(m->roots);
  MArrayClear(m->offsets);
  MArrayClear(m->durations);
  MArrayClear(m->marks);
  first = ZorLinkEventsMonitorRecord(m, 0);
  for( j = 0; j < ZorEventInSolnMeetCount(first); j++ )
  {
    meet = ZorEventInSolnMeet(first, j);
    root = ZorMeetLastFixed(meet, &offset);
    MArrayAddLast(m->durations, ZorMeetDuration(meet));
    MArrayAddLast(m->roots, root);
    MArrayAddLast(m->offsets, offset);
    MArrayAddLast(m->marks, 1);
  }
  for( i = 1; i < ZorEventGroupEventCount(m->event_group); i++ )
  {
    es = ZorLinkEventsMonitorRecord(m, i);
    if( ZorEventInSolnMeetCount(es) != ZorEventInSolnMeetCount(first) )
      return false;
    for( j = 0; j < ZorEventInSolnMeetCount(es); j++ )
    {
      meet = ZorEventInSolnMeet(es, j);
      root = ZorMeetLastFixed(meet, &offset);
      found = false;
      for( k = 0; k < MArraySize(m->roots) && !found; k++ )
        if( MArrayGet(m->durations, k) == ZorMeetDuration(meet) &&
          MArrayGet(m->roots, k) == root &&
          MArrayGet(m->offsets, k) == offset && MArrayGet(m->marks, k) == i )
        {
          MArrayPut(m->marks, k, i + 1);
          found = true;
        }
      if( !found )
        return false;
    }
  }
  return true;
}

void ZorLinkEventsMonitorMeetAssignFix(ZOR_LINK_EVENTS_MONITOR m)
{
  if( ZorEventGroupEventCount(m->event_group) == 0 ||
    ZorLinkEventsMonitorTied(m) )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
}

void ZorLinkEventsMonitorMeetAssignUnFix(ZOR_LINK_EVENTS_MONITOR m)
{
  if( ZorEventGroupEventCount(m->event_group) > 0 &&
    !ZorLinkEventsMonitorTied(m) )
    ZorMonitorAttachToSoln(ZorAsMonitor(m));
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

char *ZorLinkEventsMonitorDeviationDescription(ZOR_LINK_EVENTS_MONITOR m)
{
  ZOR_INSTANCE ins = ZorSolnInstance(m->head.soln);
  MString ms;
  const char *name;
  int i, count;
  MStringInit(ms);
  if( m->deviation == 0 )
  {
    MStringAddString(ms, "0");
    return MStringVal(ms);
  }
  MStringPrintf(ms, 30, "%d: ", m->deviation);
  count = 0;
  for( i = 0; i < MArraySize(m->busy_counts); i++ )
    if( ZorLinkEventsMonitorBad(m, MArrayGet(m->busy_counts, i)) )
    {
      if( count++ > 0 )
        MStringAddString(ms, "; ");
      name = ZorTimeName(ZorInstanceTime(ins, i));
      MStringAddString(ms, name != NULL ? name : "?");
    }
  return MStringVal(ms);
}

void ZorLinkEventsMonitorDebug(ZOR_LINK_EVENTS_MONITOR m, int verbosity,
  int indent, FILE *fp)
{
  const char *id;
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorAsMonitor(m), indent, fp);
  id = ZorConstraintId(ZorFromLinkEventsConstraint(m->constraint));
  fprintf(fp, " %s", id != NULL ? id : "-");
  ZorMonitorDebugEnd(ZorAsMonitor(m), true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_LINK_EVENTS_MONITOR ZorLinkEventsMonitorCopyPhase1(
  ZOR_LINK_EVENTS_MONITOR m)
{
  ZOR_LINK_EVENTS_MONITOR copy;
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_LINK_EVENTS_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorLinkEventsMonitorCopyPhase1: out of memory");
  m->copy = copy;
  copy->copy = NULL;
  MArrayInit(copy->busy_counts);
  ZorLinkEventsMonitorInitScratch(copy);
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->constraint = m->constraint;
  copy->event_group = m->event_group;
  copy->event_count = m->event_count;
  MArrayAppend(copy->busy_counts, m->busy_counts);
  copy->deviation = m->deviation;
  copy->new_deviation = m->new_deviation;
  return copy;
}

void ZorLinkEventsMonitorCopyPhase2(ZOR_LINK_EVENTS_MONITOR m)
{
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
}
