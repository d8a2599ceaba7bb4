/*
 * zor_avoid_unavailable_times_monitor.cpp - avoid unavailable times
 * monitors: for one resource, the number of the constraint's unavailable
 * times at which the resource is busy.
 *
 * That number is the busy count of the time group monitor of the
 * unavailable times in the resource's timetable, which passes it on as it
 * changes.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

struct zor_avoid_unavailable_times_monitor_rec {
  struct zor_monitor_rec head;
  // The busy count last passed on by the time group monitor of the unavailable times. Zero when no
  // such monitor is linked.
  int32_t deviation; /* busy unavailable times    */
  ZOR_RESOURCE_IN_SOLN resource_in_soln;
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT constraint;
  // Non-NULL from copy phase 1 until phase 2, so every phase-1 call during one copy returns the
  // same copy.
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m)
{
  return &m->head;
}

static ZOR_CONSTRAINT ZorConstraintOf(ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m)
{
  return ZorFromAvoidUnavailableTimesConstraint(m->constraint);
}

/* The lower bound holds only when the resource cannot clash: then the
   preassigned events that must be timetabled spill into unavailable times
   once they need more than the available ones. */
ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR ZorAvoidUnavailableTimesMonitorMake(
  ZOR_RESOURCE_IN_SOLN rs, ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c)
{
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m;
  ZOR_SOLN soln;
  ZOR_RESOURCE r;
  zor_cost cw;
  int b;
  m = (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorAvoidUnavailableTimesMonitorMake: out of memory");
  soln = ZorResourceInSolnSoln(rs);
  ZorMonitorInitCommonFields(ZorAsMonitor(m), soln,
    ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG);
  m->deviation = 0;
  m->resource_in_soln = rs;
  m->constraint = c;
  m->copy = NULL;
  // Registers with the resource's record; ZorAvoidUnavailableTimesMonitorDelete removes it.
  ZorResourceInSolnAddMonitor(rs, ZorAsMonitor(m));
  r = ZorResourceInSolnResource(rs);
  cw = ZorConstraintCombinedWeight(ZorConstraintOf(m));
  // The check and the preassigned duration both use the constraint's combined weight, cw. Example:
  // 28 units of preassigned duration, 5 unavailable times and a 30-time cycle give b = 28 + 5 - 30
  // = 3, so the lower bound is the cost of 3. When b <= 0, the bound stays as
  // ZorMonitorInitCommonFields left it.
  if( ZorResourceHasAvoidClashesConstraint(r, cw) )
  {
    b = ZorResourcePreassignedEventsDuration(r, cw) +
      ZorTimeGroupTimeCount(
        ZorAvoidUnavailableTimesConstraintUnavailableTimes(c)) -
      ZorInstanceTimeCount(ZorSolnInstance(soln));
    if( b > 0 )
      m->head.lower_bound = ZorConstraintCost(ZorConstraintOf(m), b);
  }
  return m;
}

ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT
ZorAvoidUnavailableTimesMonitorConstraint(ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m)
{
  return m->constraint;
}

ZOR_RESOURCE ZorAvoidUnavailableTimesMonitorResource(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m)
{
  return ZorResourceInSolnResource(m->resource_in_soln);
}

int ZorAvoidUnavailableTimesMonitorDeviation(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m)
{
  return m->deviation;
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

void ZorAvoidUnavailableTimesMonitorAttachToSoln(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m)
{
  // The attached flag is set before the record is told and cleared after it lets go, so it reads
  // true during both calls.
  m->head.attached = true;
  ZorResourceInSolnAttachMonitor(m->resource_in_soln, ZorAsMonitor(m));
}

void ZorAvoidUnavailableTimesMonitorDetachFromSoln(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m)
{
  ZorResourceInSolnDetachMonitor(m->resource_in_soln, ZorAsMonitor(m));
  m->head.attached = false;
}

void ZorAvoidUnavailableTimesMonitorDelete(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m)
{
  // Teardown order: detach if attached, drop parent links, leave the resource's record and the
  // solution, then free. m must not be used afterwards.
  if( m->head.attached )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
  ZorMonitorDeleteAllParentMonitors(ZorAsMonitor(m));
  ZorResourceInSolnDeleteMonitor(m->resource_in_soln, ZorAsMonitor(m));
  ZorSolnDeleteMonitor(m->head.soln, ZorAsMonitor(m));
  MArrayFree(m->head.parent_links);
  free(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Busy counts                                                              */
/*                                                                           */
/*****************************************************************************/

void ZorAvoidUnavailableTimesMonitorAddBusyAndIdle(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm,
  int busy_count, int idle_count)
{
  // A link may be added only while the deviation is zero, that is, while no busy count is held.
  // The cost is then set straight from the new busy count; the idle count plays no part.
  MAssert(m->deviation == 0,
    "ZorAvoidUnavailableTimesMonitorAddBusyAndIdle internal error");
  m->deviation = busy_count;
  ZorMonitorChangeCost(ZorAsMonitor(m),
    ZorConstraintCost(ZorConstraintOf(m), busy_count));
}

void ZorAvoidUnavailableTimesMonitorDeleteBusyAndIdle(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm,
  int busy_count, int idle_count)
{
  // The cost must still match the busy count being removed. Example: removing a link with busy
  // count 2 requires the current cost to equal the cost of 2. Both deviation and cost then return
  // to zero.
  MAssert(m->head.cost == ZorConstraintCost(ZorConstraintOf(m), busy_count),
    "ZorAvoidUnavailableTimesMonitorDeleteBusyAndIdle internal error");
  m->deviation = 0;
  ZorMonitorChangeCost(ZorAsMonitor(m), 0);
}

void ZorAvoidUnavailableTimesMonitorChangeBusyAndIdle(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm,
  int old_busy_count, int new_busy_count, int old_idle_count,
  int new_idle_count)
{
  // The old busy count must equal the stored deviation, so reports must arrive in order. A change
  // in the idle count alone leaves the cost untouched.
  MAssert(old_busy_count == m->deviation,
    "ZorAvoidUnavailableTimesMonitorChangeBusyAndIdle internal error");
  if( new_busy_count != old_busy_count )
  {
    m->deviation = new_busy_count;
    ZorMonitorChangeCost(ZorAsMonitor(m),
      ZorConstraintCost(ZorConstraintOf(m), new_busy_count));
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

/* The timetable is read, so it is attached first when it is not. */
char *ZorAvoidUnavailableTimesMonitorDeviationDescription(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m)
{
  ZOR_TIMETABLE_MONITOR tt;
  ZOR_TIME_GROUP tg;
  ZOR_TIME t;
  MString ms;
  int i, count;
  const char *name;
  MStringInit(ms);
  // A zero deviation gives "0" without reading or attaching the timetable.
  if( m->deviation == 0 )
  {
    MStringAddString(ms, "0");
    return MStringVal(ms);
  }
  tt = ZorResourceInSolnTimetableMonitor(m->resource_in_soln);
  // The timetable stays attached after the description is built.
  if( !ZorMonitorAttachedToSoln(ZorMonitorOfTimetable(tt)) )
    ZorMonitorAttachToSoln(ZorMonitorOfTimetable(tt));
  MStringPrintf(ms, 30, "%d: ", m->deviation);
  tg = ZorAvoidUnavailableTimesConstraintUnavailableTimes(m->constraint);
  count = 0;
  // Each unavailable time at which the timetable holds at least one meet is listed by name,
  // separated by "; ", with no counts. Example: "2: Mon1; Tue3". An unnamed time shows as "?".
  for( i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
  {
    t = ZorTimeGroupTime(tg, i);
    if( ZorTimetableMonitorTimeMeetCount(tt, t) > 0 )
    {
      if( count++ > 0 )
        MStringAddString(ms, "; ");
      name = ZorTimeName(t);
      MStringAddString(ms, name != NULL ? name : "?");
    }
  }
  return MStringVal(ms);
}

void ZorAvoidUnavailableTimesMonitorDebug(ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m,
  int verbosity, int indent, FILE *fp)
{
  const char *id;
  if( verbosity <= 0 )
    return;
  // Only the resource id is printed here, or "-" when it has none.
  ZorMonitorDebugBegin(ZorAsMonitor(m), indent, fp);
  id = ZorResourceId(ZorResourceInSolnResource(m->resource_in_soln));
  fprintf(fp, " %s", id != NULL ? id : "-");
  ZorMonitorDebugEnd(ZorAsMonitor(m), true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR ZorAvoidUnavailableTimesMonitorCopyPhase1(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m)
{
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR copy;
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL,
    "ZorAvoidUnavailableTimesMonitorCopyPhase1: out of memory");
  m->copy = copy;
  copy->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->deviation = m->deviation;
  // The resource record is copied through its own phase 1; the constraint is shared by the
  // original and the copy.
  copy->resource_in_soln = ZorResourceInSolnCopyPhase1(m->resource_in_soln);
  copy->constraint = m->constraint;
  return copy;
}

void ZorAvoidUnavailableTimesMonitorCopyPhase2(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m)
{
  // Phase 2 runs once per copy. Clearing copy lets a later copy start afresh, and phase 2 is
  // passed on to the common fields and the resource record.
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
  ZorResourceInSolnCopyPhase2(m->resource_in_soln);
}
