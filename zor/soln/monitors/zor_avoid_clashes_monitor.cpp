/*
 * zor_avoid_clashes_monitor.cpp - avoid clashes monitors: for one
 * resource, the sum over the times of the cycle of the number of meets at
 * that time beyond the first.
 *
 * The monitor receives clash-count changes from the resource's timetable
 * while one timetable operation runs and settles its cost once, when the
 * timetable flushes it at the end of the operation.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

struct zor_avoid_clashes_monitor_rec {
  struct zor_monitor_rec head;
  // The clash count the monitor's cost was last set from, and the value
  // ZorAvoidClashesMonitorDeviation reports. It changes only in ZorAvoidClashesMonitorFlush.
  int32_t deviation; /* clash count last flushed  */
  // A running total that each ZorAvoidClashesMonitorChangeClashCount call moves by its delta. It
  // differs from deviation only between a change and the next flush.
  int32_t pending;   /* clash count so far        */
  ZOR_RESOURCE_IN_SOLN resource_in_soln;
  ZOR_AVOID_CLASHES_CONSTRAINT constraint;
  // Non-NULL from copy phase 1 until phase 2, so repeated phase-1 calls during one copy all return
  // the same copy.
  ZOR_AVOID_CLASHES_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_AVOID_CLASHES_MONITOR m)
{
  return &m->head;
}

/* The lower bound: the preassigned events that must be timetabled need
   more times than the cycle has. */
ZOR_AVOID_CLASHES_MONITOR ZorAvoidClashesMonitorMake(ZOR_RESOURCE_IN_SOLN rs,
  ZOR_AVOID_CLASHES_CONSTRAINT c)
{
  ZOR_AVOID_CLASHES_MONITOR m;
  ZOR_CONSTRAINT cc;
  ZOR_SOLN soln;
  int durn, times;
  m = (ZOR_AVOID_CLASHES_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorAvoidClashesMonitorMake: out of memory");
  soln = ZorResourceInSolnSoln(rs);
  ZorMonitorInitCommonFields(ZorAsMonitor(m), soln,
    ZOR_AVOID_CLASHES_MONITOR_TAG);
  m->deviation = 0;
  m->pending = 0;
  m->resource_in_soln = rs;
  m->constraint = c;
  m->copy = NULL;
  // The resource's record holds the monitor from here on; ZorAvoidClashesMonitorDelete removes it
  // again.
  ZorResourceInSolnAddMonitor(rs, ZorAsMonitor(m));
  cc = ZorFromAvoidClashesConstraint(c);
  // The preassigned duration is taken with the constraint's combined weight passed in. Example: 32
  // units of preassigned duration in a 30-time cycle give a lower bound of the cost of 2. With 30
  // or fewer, the bound is left as ZorMonitorInitCommonFields set it.
  durn = ZorResourcePreassignedEventsDuration(ZorResourceInSolnResource(rs),
    ZorConstraintCombinedWeight(cc));
  times = ZorInstanceTimeCount(ZorSolnInstance(soln));
  if( durn > times )
    m->head.lower_bound = ZorConstraintCost(cc, durn - times);
  return m;
}

ZOR_AVOID_CLASHES_CONSTRAINT ZorAvoidClashesMonitorConstraint(
  ZOR_AVOID_CLASHES_MONITOR m)
{
  return m->constraint;
}

ZOR_RESOURCE ZorAvoidClashesMonitorResource(ZOR_AVOID_CLASHES_MONITOR m)
{
  return ZorResourceInSolnResource(m->resource_in_soln);
}

int ZorAvoidClashesMonitorDeviation(ZOR_AVOID_CLASHES_MONITOR m)
{
  return m->deviation;
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

void ZorAvoidClashesMonitorAttachToSoln(ZOR_AVOID_CLASHES_MONITOR m)
{
  // The flag is set before the record is told and cleared only after the record lets go, so it
  // reads true during both calls.
  m->head.attached = true;
  ZorResourceInSolnAttachMonitor(m->resource_in_soln, ZorAsMonitor(m));
}

void ZorAvoidClashesMonitorDetachFromSoln(ZOR_AVOID_CLASHES_MONITOR m)
{
  ZorResourceInSolnDetachMonitor(m->resource_in_soln, ZorAsMonitor(m));
  m->head.attached = false;
}

void ZorAvoidClashesMonitorDelete(ZOR_AVOID_CLASHES_MONITOR m)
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
/*  Clash counts                                                             */
/*                                                                           */
/*****************************************************************************/

void ZorAvoidClashesMonitorChangeClashCount(ZOR_AVOID_CLASHES_MONITOR m,
  int old_count, int new_count)
{
  // Only the difference is kept; a time whose count goes from 1 to 3 adds 2. The cost is not
  // touched here; it waits for ZorAvoidClashesMonitorFlush.
  m->pending += new_count - old_count;
}

void ZorAvoidClashesMonitorFlush(ZOR_AVOID_CLASHES_MONITOR m)
{
  // The new cost is computed from the whole pending count, not from a delta. Example: deviation 3
  // and pending 5 give the cost of 5, and deviation becomes 5. If the changes of one operation
  // cancel out, no cost change is made.
  if( m->pending != m->deviation )
  {
    ZorMonitorChangeCost(ZorAsMonitor(m),
      ZorConstraintCost(ZorFromAvoidClashesConstraint(m->constraint),
        m->pending));
    m->deviation = m->pending;
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

/* The timetable is read, so it is attached first when it is not. */
char *ZorAvoidClashesMonitorDeviationDescription(ZOR_AVOID_CLASHES_MONITOR m)
{
  ZOR_TIMETABLE_MONITOR tt;
  ZOR_INSTANCE ins;
  ZOR_TIME t;
  MString ms;
  int i, n, count;
  const char *name;
  MStringInit(ms);
  // A zero deviation gives "0" without reading or attaching the timetable.
  if( m->deviation == 0 )
  {
    MStringAddString(ms, "0");
    return MStringVal(ms);
  }
  tt = ZorResourceInSolnTimetableMonitor(m->resource_in_soln);
  // The timetable is left attached after the description is built.
  if( !ZorMonitorAttachedToSoln(ZorMonitorOfTimetable(tt)) )
    ZorMonitorAttachToSoln(ZorMonitorOfTimetable(tt));
  MStringPrintf(ms, 30, "%d: ", m->deviation);
  ins = ZorSolnInstance(m->head.soln);
  count = 0;
  for( i = 0; i < ZorInstanceTimeCount(ins); i++ )
  {
    t = ZorInstanceTime(ins, i);
    n = ZorTimetableMonitorTimeMeetCount(tt, t);
    // Each time with two or more meets is listed, separated by "; ". The excess is printed only
    // when it exceeds 1. Example: 2 meets at Mon1 and 4 at Tue2 give "4: Mon1; 3 Tue2".
    if( n >= 2 )
    {
      if( count++ > 0 )
        MStringAddString(ms, "; ");
      if( n != 2 )
        MStringPrintf(ms, 30, "%d ", n - 1);
      name = ZorTimeName(t);
      MStringAddString(ms, name != NULL ? name : "?");
    }
  }
  return MStringVal(ms);
}

void ZorAvoidClashesMonitorDebug(ZOR_AVOID_CLASHES_MONITOR m, int verbosity,
  int indent, FILE *fp)
{
  const char *id;
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorAsMonitor(m), indent, fp);
  id = ZorResourceId(ZorResourceInSolnResource(m->resource_in_soln));
  fprintf(fp, " %s", id != NULL ? id : "-");
  // A "*" marks changes not yet flushed; the number shown is the flushed deviation, not pending.
  fprintf(fp, "%s%d", m->pending != m->deviation ? "*" : "", m->deviation);
  ZorMonitorDebugEnd(ZorAsMonitor(m), true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_AVOID_CLASHES_MONITOR ZorAvoidClashesMonitorCopyPhase1(
  ZOR_AVOID_CLASHES_MONITOR m)
{
  ZOR_AVOID_CLASHES_MONITOR copy;
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_AVOID_CLASHES_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorAvoidClashesMonitorCopyPhase1: out of memory");
  m->copy = copy;
  copy->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->deviation = m->deviation;
  copy->pending = m->pending;
  // The resource record is copied through its own phase 1; the constraint is shared by the
  // original and the copy.
  copy->resource_in_soln = ZorResourceInSolnCopyPhase1(m->resource_in_soln);
  copy->constraint = m->constraint;
  return copy;
}

void ZorAvoidClashesMonitorCopyPhase2(ZOR_AVOID_CLASHES_MONITOR m)
{
  // Phase 2 runs once per copy. Clearing copy lets a later copy start afresh, and the call passes
  // phase 2 on to the common fields and the resource record.
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
  ZorResourceInSolnCopyPhase2(m->resource_in_soln);
}
