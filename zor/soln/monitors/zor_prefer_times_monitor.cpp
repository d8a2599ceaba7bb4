/*
 * zor_prefer_times_monitor.cpp - prefer times monitors: for one event, the
 * total duration of its meets that count (the constraint's duration is 0,
 * or equals the meet's) and start at a time outside the constraint's
 * domain. Meets without a time count nothing.
 *
 * The monitor hears of the event's meets and their times through the
 * event's record; attaching and detaching replay the record's meets.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

// Keeps, for one event, the total duration of its meets that count and start outside the
// constraint's domain, and reports the constraint's cost of that total. Whether a meet counts
// depends on its duration, so a split or merge can switch counting on or off for the parts, and
// those handlers work out the change piece by piece. Every handler computes a signed change and
// passes it to one helper that updates the total and the cost together. The time handlers, splits
// and merges judge meets by time index; adding, deleting and the description judge them by the
// meet's time object.
struct zor_prefer_times_monitor_rec {
  struct zor_monitor_rec head;
  int32_t deviation; /* never negative            */
  ZOR_EVENT_IN_SOLN event_in_soln;
  ZOR_PREFER_TIMES_CONSTRAINT constraint;
  ZOR_PREFER_TIMES_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_PREFER_TIMES_MONITOR m)
{
  return &m->head;
}

// The soln is taken from the event's record; the monitor starts with deviation 0 and no copy, and
// is added to the record's monitors.
ZOR_PREFER_TIMES_MONITOR ZorPreferTimesMonitorMake(ZOR_EVENT_IN_SOLN es,
  ZOR_PREFER_TIMES_CONSTRAINT c)
{
  ZOR_PREFER_TIMES_MONITOR m;
  m = (ZOR_PREFER_TIMES_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorPreferTimesMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorAsMonitor(m), ZorEventInSolnSoln(es),
    ZOR_PREFER_TIMES_MONITOR_TAG);
  m->deviation = 0;
  m->event_in_soln = es;
  m->constraint = c;
  m->copy = NULL;
  ZorEventInSolnAddMonitor(es, ZorAsMonitor(m));
  return m;
}

ZOR_PREFER_TIMES_CONSTRAINT ZorPreferTimesMonitorConstraint(
  ZOR_PREFER_TIMES_MONITOR m)
{
  return m->constraint;
}

ZOR_EVENT ZorPreferTimesMonitorEvent(ZOR_PREFER_TIMES_MONITOR m)
{
  return ZorEventInSolnEvent(m->event_in_soln);
}

int ZorPreferTimesMonitorDeviation(ZOR_PREFER_TIMES_MONITOR m)
{
  return m->deviation;
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

void ZorPreferTimesMonitorAttachToSoln(ZOR_PREFER_TIMES_MONITOR m)
{
  m->head.attached = true;
  ZorEventInSolnAttachMonitor(m->event_in_soln, ZorAsMonitor(m));
}

void ZorPreferTimesMonitorDetachFromSoln(ZOR_PREFER_TIMES_MONITOR m)
{
  ZorEventInSolnDetachMonitor(m->event_in_soln, ZorAsMonitor(m));
  m->head.attached = false;
}

void ZorPreferTimesMonitorDelete(ZOR_PREFER_TIMES_MONITOR m)
{
  // An attached monitor is first detached while the record still lists it; its parents, the record
  // and the soln then drop it before the parent link array and the struct are freed.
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

/* A meet of duration durn counts when the constraint names no duration or
   names durn. */
static bool ZorPreferTimesMonitorCounts(ZOR_PREFER_TIMES_MONITOR m, int durn)
{
  // Example: constraint duration 2 counts a meet of duration 2 but not one of 1 or 3; constraint
  // duration 0 counts every meet.
  int cd = ZorPreferTimesConstraintDuration(m->constraint);
  return cd == 0 || cd == durn;
}

/* A starting time is wrong when there is one and the domain lacks it. */
static bool ZorPreferTimesMonitorWrongIndex(ZOR_PREFER_TIMES_MONITOR m,
  int time_index)
{
  // Index -1 gives false, so a meet without a time never adds to the deviation.
  return time_index != -1 &&
    !ZorTimeGroupContainsIndex(ZorPreferTimesConstraintDomain(m->constraint),
      time_index);
}

static bool ZorPreferTimesMonitorWrongMeet(ZOR_PREFER_TIMES_MONITOR m,
  ZOR_MEET meet)
{
  // Reads the time object rather than an index; NULL gives false, matching WrongIndex on -1.
  ZOR_TIME t = ZorMeetAsstTime(meet);
  return t != NULL &&
    !ZorTimeGroupContains(ZorPreferTimesConstraintDomain(m->constraint), t);
}

static void ZorPreferTimesMonitorChange(ZOR_PREFER_TIMES_MONITOR m, int delta,
  const char *what)
{
  // Adds the signed delta, asserts the total stays at or above 0 naming the caller, and reports
  // the cost of the new total.
  m->deviation += delta;
  MAssert(m->deviation >= 0, "%s internal error", what);
  ZorMonitorChangeCost(ZorAsMonitor(m),
    ZorConstraintCost(ZorFromPreferTimesConstraint(m->constraint),
      m->deviation));
}

void ZorPreferTimesMonitorAddMeet(ZOR_PREFER_TIMES_MONITOR m, ZOR_MEET meet)
{
  // Uses the meet's current time, so a meet that arrives already placed outside the domain adds
  // its whole duration at once.
  int d = ZorMeetDuration(meet);
  if( ZorPreferTimesMonitorCounts(m, d) &&
    ZorPreferTimesMonitorWrongMeet(m, meet) )
    ZorPreferTimesMonitorChange(m, d, "ZorPreferTimesMonitorAddMeet");
}

void ZorPreferTimesMonitorDeleteMeet(ZOR_PREFER_TIMES_MONITOR m, ZOR_MEET meet)
{
  // Negates AddMeet's change; the two cancel only while the meet keeps the duration and time it
  // was counted with.
  int d = ZorMeetDuration(meet);
  if( ZorPreferTimesMonitorCounts(m, d) &&
    ZorPreferTimesMonitorWrongMeet(m, meet) )
    ZorPreferTimesMonitorChange(m, -d, "ZorPreferTimesMonitorDeleteMeet");
}

void ZorPreferTimesMonitorAssignTime(ZOR_PREFER_TIMES_MONITOR m, ZOR_MEET meet,
  int time_index)
{
  // Judged on the index passed in and the meet's duration. Example: constraint duration 0, a
  // domain lacking index 7, a meet of duration 2 assigned at 7 adds 2, and UnAssignTime at 7 takes
  // the same 2 back.
  int d = ZorMeetDuration(meet);
  if( ZorPreferTimesMonitorCounts(m, d) &&
    ZorPreferTimesMonitorWrongIndex(m, time_index) )
    ZorPreferTimesMonitorChange(m, d, "ZorPreferTimesMonitorAssignTime");
}

void ZorPreferTimesMonitorUnAssignTime(ZOR_PREFER_TIMES_MONITOR m,
  ZOR_MEET meet, int time_index)
{
  int d = ZorMeetDuration(meet);
  if( ZorPreferTimesMonitorCounts(m, d) &&
    ZorPreferTimesMonitorWrongIndex(m, time_index) )
    ZorPreferTimesMonitorChange(m, -d, "ZorPreferTimesMonitorUnAssignTime");
}

/* Told after the split: the meet before it goes, each part comes with its
   own duration and starting time (the new meet starts where the meet now
   ends). */
void ZorPreferTimesMonitorSplitMeet(ZOR_PREFER_TIMES_MONITOR m, ZOR_MEET meet,
  ZOR_MEET new_meet)
{
  // Only a meet with a time can have counted; with none, the handler changes nothing.
  int t = ZorMeetAssignedTimeIndex(meet), d1, d2, delta;
  if( t == -1 )
    return;
  d1 = ZorMeetDuration(meet);
  d2 = ZorMeetDuration(new_meet);
  delta = 0;
  // Takes out the whole meet as it was, duration d1+d2 at t, then adds back each part judged
  // alone, the meet at t and the new meet at t+d1. Example: constraint duration 0, t 5, d1 2, d2
  // 1, domain holding 5 but not 7: 0, then 0, then +1, so delta 1. With constraint duration 3 the
  // whole counted and neither part does, so a whole meet at a wrong time gives -3.
  if( ZorPreferTimesMonitorCounts(m, d1 + d2) &&
    ZorPreferTimesMonitorWrongIndex(m, t) )
    delta -= d1 + d2;
  if( ZorPreferTimesMonitorCounts(m, d1) &&
    ZorPreferTimesMonitorWrongIndex(m, t) )
    delta += d1;
  if( ZorPreferTimesMonitorCounts(m, d2) &&
    ZorPreferTimesMonitorWrongIndex(m, t + d1) )
    delta += d2;
  ZorPreferTimesMonitorChange(m, delta, "ZorPreferTimesMonitorSplitMeet");
}

/* Told before the merge, while both meets have their own durations. */
void ZorPreferTimesMonitorMergeMeet(ZOR_PREFER_TIMES_MONITOR m, ZOR_MEET meet,
  ZOR_MEET other)
{
  // The reverse of a split: each meet is taken out at its own time, then the merged meet of d1+d2
  // is put back at meet's time t; other's index comes from other itself. Example: constraint
  // duration 0, meet at 4 with d1 1, other at 5 with d2 2, domain lacking only 5: 0, -2, +0, so
  // delta -2.
  int t = ZorMeetAssignedTimeIndex(meet), d1, d2, delta;
  if( t == -1 )
    return;
  d1 = ZorMeetDuration(meet);
  d2 = ZorMeetDuration(other);
  delta = 0;
  if( ZorPreferTimesMonitorCounts(m, d1) &&
    ZorPreferTimesMonitorWrongIndex(m, t) )
    delta -= d1;
  if( ZorPreferTimesMonitorCounts(m, d2) &&
    ZorPreferTimesMonitorWrongIndex(m, ZorMeetAssignedTimeIndex(other)) )
    delta -= d2;
  if( ZorPreferTimesMonitorCounts(m, d1 + d2) &&
    ZorPreferTimesMonitorWrongIndex(m, t) )
    delta += d1 + d2;
  ZorPreferTimesMonitorChange(m, delta, "ZorPreferTimesMonitorMergeMeet");
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

char *ZorPreferTimesMonitorDeviationDescription(ZOR_PREFER_TIMES_MONITOR m)
{
  ZOR_MEET meet;
  MString ms;
  int i, count;
  ZOR_EVENT_IN_SOLN es = m->event_in_soln;
  MStringInit(ms);
  // A zero deviation prints just 0, with no pass over the meets.
  if( m->deviation == 0 )
  {
    MStringAddString(ms, "0");
    return MStringVal(ms);
  }
  count = 0;
  // Both passes apply AddMeet's test; one wrong meet gives the plain total, any other count the
  // total and each duration. Example: wrong meets of durations 1 and 2 give 3: 1; 2.
  for( i = 0; i < ZorEventInSolnMeetCount(es); i++ )
  {
    meet = ZorEventInSolnMeet(es, i);
    if( ZorPreferTimesMonitorCounts(m, ZorMeetDuration(meet)) &&
      ZorPreferTimesMonitorWrongMeet(m, meet) )
      count++;
  }
  if( count == 1 )
    MStringAddInt(ms, m->deviation);
  else
  {
    MStringPrintf(ms, 30, "%d: ", m->deviation);
    count = 0;
    for( i = 0; i < ZorEventInSolnMeetCount(es); i++ )
    {
      meet = ZorEventInSolnMeet(es, i);
      if( ZorPreferTimesMonitorCounts(m, ZorMeetDuration(meet)) &&
        ZorPreferTimesMonitorWrongMeet(m, meet) )
      {
        if( count++ > 0 )
          MStringAddString(ms, "; ");
        MStringAddInt(ms, ZorMeetDuration(meet));
      }
    }
  }
  return MStringVal(ms);
}

void ZorPreferTimesMonitorDebug(ZOR_PREFER_TIMES_MONITOR m, int verbosity,
  int indent, FILE *fp)
{
  // Prints nothing at verbosity 0 or below; otherwise the event's record is printed at verbosity 1
  // and indent -1 between the common begin and end.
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

ZOR_PREFER_TIMES_MONITOR ZorPreferTimesMonitorCopyPhase1(
  ZOR_PREFER_TIMES_MONITOR m)
{
  ZOR_PREFER_TIMES_MONITOR copy;
  // A repeated request during the same copy returns the copy already made, so each monitor is
  // copied once.
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_PREFER_TIMES_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorPreferTimesMonitorCopyPhase1: out of memory");
  m->copy = copy;
  copy->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->deviation = m->deviation;
  copy->constraint = m->constraint;
  // The event record goes through its own phase 1 and the copy keeps what that returns; the
  // constraint pointer is shared.
  copy->event_in_soln = ZorEventInSolnCopyPhase1(m->event_in_soln);
  return copy;
}

void ZorPreferTimesMonitorCopyPhase2(ZOR_PREFER_TIMES_MONITOR m)
{
  // Only a monitor with a pending copy does anything; clearing the link makes later calls return
  // at once.
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
}
