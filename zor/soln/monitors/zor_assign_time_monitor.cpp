/*
 * zor_assign_time_monitor.cpp - assign time monitors: for one event, the
 * total duration of its meets that have no time.
 *
 * The monitor is registered with the event's record and, while attached,
 * hears of its meets and of their times. Attaching replays the record's
 * meets as added meets, detaching replays them as deleted ones.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

// Keeps, for one event in a solution, the summed duration of its meets that have no time, and
// turns that deviation into a cost through the constraint's cost function. Make registers the
// monitor with the event record, which then calls the meet and time handlers. Each handler that
// changes the deviation goes through ZorAssignTimeMonitorChange. That helper applies the delta,
// checks the deviation stays non-negative and reports the recomputed cost. Copying runs in two
// passes: Phase1 memoises the copy in the copy field and Phase2 clears it.
struct zor_assign_time_monitor_rec {
  struct zor_monitor_rec head;
  int32_t deviation; /* never negative            */
  ZOR_EVENT_IN_SOLN event_in_soln;
  ZOR_ASSIGN_TIME_CONSTRAINT constraint;
  // Set only between CopyPhase1 and CopyPhase2, so a monitor reached twice during copying is
  // copied once.
  ZOR_ASSIGN_TIME_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_ASSIGN_TIME_MONITOR m)
{
  return &m->head;
}

ZOR_ASSIGN_TIME_MONITOR ZorAssignTimeMonitorMake(ZOR_EVENT_IN_SOLN es,
  ZOR_ASSIGN_TIME_CONSTRAINT c)
{
  ZOR_ASSIGN_TIME_MONITOR m;
  m = (ZOR_ASSIGN_TIME_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorAssignTimeMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorAsMonitor(m), ZorEventInSolnSoln(es),
    ZOR_ASSIGN_TIME_MONITOR_TAG);
  m->deviation = 0;
  m->event_in_soln = es;
  m->constraint = c;
  m->copy = NULL;
  // Registration without attaching: no meet is counted until AttachToSoln replays the meets.
  ZorEventInSolnAddMonitor(es, ZorAsMonitor(m));
  return m;
}

ZOR_ASSIGN_TIME_CONSTRAINT ZorAssignTimeMonitorConstraint(
  ZOR_ASSIGN_TIME_MONITOR m)
{
  return m->constraint;
}

ZOR_EVENT ZorAssignTimeMonitorEvent(ZOR_ASSIGN_TIME_MONITOR m)
{
  return ZorEventInSolnEvent(m->event_in_soln);
}

int ZorAssignTimeMonitorDeviation(ZOR_ASSIGN_TIME_MONITOR m)
{
  return m->deviation;
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

void ZorAssignTimeMonitorAttachToSoln(ZOR_ASSIGN_TIME_MONITOR m)
{
  // attached reads true throughout both replays, being set before attaching and cleared only after
  // detaching.
  m->head.attached = true;
  ZorEventInSolnAttachMonitor(m->event_in_soln, ZorAsMonitor(m));
}

void ZorAssignTimeMonitorDetachFromSoln(ZOR_ASSIGN_TIME_MONITOR m)
{
  ZorEventInSolnDetachMonitor(m->event_in_soln, ZorAsMonitor(m));
  m->head.attached = false;
}

void ZorAssignTimeMonitorDelete(ZOR_ASSIGN_TIME_MONITOR m)
{
  // Detaching first replays the meets as deleted while the parent links exist, so parents see the
  // cost fall before DeleteAllParentMonitors removes the links.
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
/*  Meet and time events                                                     */
/*                                                                           */
/*****************************************************************************/

static void ZorAssignTimeMonitorChange(ZOR_ASSIGN_TIME_MONITOR m, int delta,
  const char *what)
{
  // what names the caller in the assertion message; the cost is rebuilt from the whole deviation,
  // not from delta.
  m->deviation += delta;
  MAssert(m->deviation >= 0, "%s internal error", what);
  ZorMonitorChangeCost(ZorAsMonitor(m),
    ZorConstraintCost(ZorFromAssignTimeConstraint(m->constraint),
      m->deviation));
}

void ZorAssignTimeMonitorAddMeet(ZOR_ASSIGN_TIME_MONITOR m, ZOR_MEET meet)
{
  // An assigned time index of -1 marks a meet with no time: adding such meets of durations 2 and 4
  // raises the deviation from 0 to 6, and a timed meet adds nothing.
  if( ZorMeetAssignedTimeIndex(meet) == -1 )
    ZorAssignTimeMonitorChange(m, ZorMeetDuration(meet),
      "ZorAssignTimeMonitorAddMeet");
}

void ZorAssignTimeMonitorDeleteMeet(ZOR_ASSIGN_TIME_MONITOR m, ZOR_MEET meet)
{
  // Deleting an untimed meet of duration 4 from deviation 6 leaves 2.
  if( ZorMeetAssignedTimeIndex(meet) == -1 )
    ZorAssignTimeMonitorChange(m, -ZorMeetDuration(meet),
      "ZorAssignTimeMonitorDeleteMeet");
}

/* Both meets have a time or neither has, and their durations add up, so
   neither a split nor a merge changes anything. */
void ZorAssignTimeMonitorSplitMeet(ZOR_ASSIGN_TIME_MONITOR m, ZOR_MEET meet,
  ZOR_MEET new_meet)
{}

void ZorAssignTimeMonitorMergeMeet(ZOR_ASSIGN_TIME_MONITOR m, ZOR_MEET meet,
  ZOR_MEET other)
{}

void ZorAssignTimeMonitorAssignTime(ZOR_ASSIGN_TIME_MONITOR m, ZOR_MEET meet,
  int time_index)
{
  // The whole duration leaves the deviation whatever time_index is, so 6 minus 4 gives 2.
  ZorAssignTimeMonitorChange(m, -ZorMeetDuration(meet),
    "ZorAssignTimeMonitorAssignTime");
}

void ZorAssignTimeMonitorUnAssignTime(ZOR_ASSIGN_TIME_MONITOR m, ZOR_MEET meet,
  int time_index)
{
  // The inverse of AssignTime: 2 plus a duration of 4 gives 6 again.
  ZorAssignTimeMonitorChange(m, ZorMeetDuration(meet),
    "ZorAssignTimeMonitorUnAssignTime");
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

char *ZorAssignTimeMonitorDeviationDescription(ZOR_ASSIGN_TIME_MONITOR m)
{
  ZOR_MEET meet;
  MString ms;
  int i, count;
  ZOR_EVENT_IN_SOLN es = m->event_in_soln;
  MStringInit(ms);
  // A zero deviation yields "0" without scanning the meets.
  if( m->deviation == 0 )
  {
    MStringAddString(ms, "0");
    return MStringVal(ms);
  }
  count = 0;
  for( i = 0; i < ZorEventInSolnMeetCount(es); i++ )
    if( ZorMeetAssignedTimeIndex(ZorEventInSolnMeet(es, i)) == -1 )
      count++;
  // One untimed meet prints the total alone, e.g. "4"; several print the total and then each such
  // meet's duration in meet order, e.g. "6: 2; 4".
  if( count == 1 )
    MStringAddInt(ms, m->deviation);
  else
  {
    MStringPrintf(ms, 30, "%d: ", m->deviation);
    count = 0;
    for( i = 0; i < ZorEventInSolnMeetCount(es); i++ )
    {
      meet = ZorEventInSolnMeet(es, i);
      if( ZorMeetAssignedTimeIndex(meet) == -1 )
      {
        // The separator goes before each duration except the first.
        if( count++ > 0 )
          MStringAddString(ms, "; ");
        MStringAddInt(ms, ZorMeetDuration(meet));
      }
    }
  }
  return MStringVal(ms);
}

void ZorAssignTimeMonitorDebug(ZOR_ASSIGN_TIME_MONITOR m, int verbosity,
  int indent, FILE *fp)
{
  // Verbosity 0 or below prints nothing; any positive value prints one line showing the event
  // record at verbosity 1.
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

ZOR_ASSIGN_TIME_MONITOR ZorAssignTimeMonitorCopyPhase1(
  ZOR_ASSIGN_TIME_MONITOR m)
{
  ZOR_ASSIGN_TIME_MONITOR copy;
  // A monitor already copied in this pass returns its existing copy, so all references to it share
  // one.
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_ASSIGN_TIME_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorAssignTimeMonitorCopyPhase1: out of memory");
  // The memo is set before the common fields and the event record are copied, so any path back to
  // this monitor meanwhile finds the copy.
  m->copy = copy;
  copy->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->deviation = m->deviation;
  copy->constraint = m->constraint;
  // constraint is shared with the original; the event record is swapped for its own Phase1 copy.
  copy->event_in_soln = ZorEventInSolnCopyPhase1(m->event_in_soln);
  return copy;
}

void ZorAssignTimeMonitorCopyPhase2(ZOR_ASSIGN_TIME_MONITOR m)
{
  // The early return lets a monitor reached twice run its common-field Phase2 only once.
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
}
