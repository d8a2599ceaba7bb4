/*
 * zor_limit_idle_times_monitor.cpp - limit idle times monitors: for one
 * resource, how far the total of the idle times in the constraint's time
 * groups lies outside the constraint's limits.
 *
 * Each time group has a time group monitor in the resource's timetable
 * that keeps its idle count and passes on changes; the monitor sums them
 * and settles its cost after each, when the total's deviation changed.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

struct zor_limit_idle_times_monitor_rec {
  struct zor_monitor_rec head;
  ZOR_RESOURCE_IN_SOLN resource_in_soln;
  MArray(ZOR_TIME_GROUP_MONITOR) tgms; /* in attach order           */
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT constraint;
  int32_t minimum;
  int32_t maximum;
  // Each busy-and-idle notice flushes at once, so outside Flush this equals current_total.
  int32_t flushed_total;             /* idle total last flushed   */
  int32_t current_total;             /* idle total so far         */
  // Phase 1 sets this and phase 2 clears it, so while it is set any further phase 1 request
  // returns the same copy.
  ZOR_LIMIT_IDLE_TIMES_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_LIMIT_IDLE_TIMES_MONITOR m)
{
  return &m->head;
}

static ZOR_CONSTRAINT ZorConstraintOf(ZOR_LIMIT_IDLE_TIMES_MONITOR m)
{
  return ZorFromLimitIdleTimesConstraint(m->constraint);
}

// Gives the distance of total outside minimum..maximum. For example, with minimum 2 and maximum 5,
// a total of 0 gives 2, a total of 3 gives 0 and a total of 7 gives 2.
static int ZorLimitIdleTimesDev(ZOR_LIMIT_IDLE_TIMES_MONITOR m, int total)
{
  if( total < m->minimum )
    return m->minimum - total;
  else if( total > m->maximum )
    return total - m->maximum;
  else
    return 0;
}

// The monitor starts unattached with both totals zero and registers with the resource record; it
// has no cost until ZorLimitIdleTimesMonitorAttachToSoln runs. Running out of memory fails the
// assertion.
ZOR_LIMIT_IDLE_TIMES_MONITOR ZorLimitIdleTimesMonitorMake(
  ZOR_RESOURCE_IN_SOLN rs, ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c)
{
  ZOR_LIMIT_IDLE_TIMES_MONITOR m;
  m = (ZOR_LIMIT_IDLE_TIMES_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorLimitIdleTimesMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorAsMonitor(m), ZorResourceInSolnSoln(rs),
    ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG);
  m->resource_in_soln = rs;
  MArrayInit(m->tgms);
  m->constraint = c;
  // The limits are read from the constraint once, here, and are never reread.
  m->minimum = ZorLimitIdleTimesConstraintMinimum(c);
  m->maximum = ZorLimitIdleTimesConstraintMaximum(c);
  m->flushed_total = 0;
  m->current_total = 0;
  m->copy = NULL;
  ZorResourceInSolnAddMonitor(rs, ZorAsMonitor(m));
  return m;
}

ZOR_LIMIT_IDLE_TIMES_CONSTRAINT ZorLimitIdleTimesMonitorConstraint(
  ZOR_LIMIT_IDLE_TIMES_MONITOR m)
{
  return m->constraint;
}

ZOR_RESOURCE ZorLimitIdleTimesMonitorResource(ZOR_LIMIT_IDLE_TIMES_MONITOR m)
{
  return ZorResourceInSolnResource(m->resource_in_soln);
}

ZOR_RESOURCE_IN_SOLN ZorLimitIdleTimesMonitorResourceInSoln(
  ZOR_LIMIT_IDLE_TIMES_MONITOR m)
{
  return m->resource_in_soln;
}

int ZorLimitIdleTimesMonitorTimeGroupMonitorCount(
  ZOR_LIMIT_IDLE_TIMES_MONITOR m)
{
  return MArraySize(m->tgms);
}

ZOR_TIME_GROUP_MONITOR ZorLimitIdleTimesMonitorTimeGroupMonitor(
  ZOR_LIMIT_IDLE_TIMES_MONITOR m, int i)
{
  return MArrayGet(m->tgms, i);
}

// Reads the flushed total, which is the total the current cost reflects.
int ZorLimitIdleTimesMonitorDeviation(ZOR_LIMIT_IDLE_TIMES_MONITOR m)
{
  return ZorLimitIdleTimesDev(m, m->flushed_total);
}

void ZorLimitIdleTimesMonitorAddTimeGroupMonitor(ZOR_LIMIT_IDLE_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm)
{
  MArrayAddLast(m->tgms, tgm);
}

// Fails the assertion unless tgm is in the list.
void ZorLimitIdleTimesMonitorDeleteTimeGroupMonitor(
  ZOR_LIMIT_IDLE_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm)
{
  MAssert(MArrayRemove(m->tgms, tgm),
    "ZorLimitIdleTimesMonitorDeleteTimeGroupMonitor internal error");
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

/* With no idle time yet, a positive minimum is missed in full. */
void ZorLimitIdleTimesMonitorAttachToSoln(ZOR_LIMIT_IDLE_TIMES_MONITOR m)
{
  int dev;
  // The totals restart at zero, and idle time enters only through the busy-and-idle notices that
  // arrive after the attach.
  m->head.attached = true;
  m->flushed_total = m->current_total = 0;
  // For example, with minimum 3 the deviation is 3, so the cost becomes the constraint cost of 3.
  // With minimum 0 no cost change is made.
  dev = ZorLimitIdleTimesDev(m, 0);
  if( dev > 0 )
    ZorMonitorChangeCost(ZorAsMonitor(m),
      ZorConstraintCost(ZorConstraintOf(m), dev));
  ZorResourceInSolnAttachMonitor(m->resource_in_soln, ZorAsMonitor(m));
}

void ZorLimitIdleTimesMonitorDetachFromSoln(ZOR_LIMIT_IDLE_TIMES_MONITOR m)
{
  // The resource record is left before the cost is cleared, and only then are the totals reset.
  ZorResourceInSolnDetachMonitor(m->resource_in_soln, ZorAsMonitor(m));
  ZorMonitorChangeCost(ZorAsMonitor(m), 0);
  m->flushed_total = m->current_total = 0;
  m->head.attached = false;
}

void ZorLimitIdleTimesMonitorDelete(ZOR_LIMIT_IDLE_TIMES_MONITOR m)
{
  // Detaching first withdraws the cost before the monitor is unlinked from its parents, its
  // resource record and the solution. The time group monitors in tgms are not freed here; only the
  // array that holds them is freed.
  if( m->head.attached )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
  ZorMonitorDeleteAllParentMonitors(ZorAsMonitor(m));
  ZorResourceInSolnDeleteMonitor(m->resource_in_soln, ZorAsMonitor(m));
  ZorSolnDeleteMonitor(m->head.soln, ZorAsMonitor(m));
  MArrayFree(m->tgms);
  MArrayFree(m->head.parent_links);
  free(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Idle counts                                                              */
/*                                                                           */
/*****************************************************************************/

static void ZorLimitIdleTimesMonitorFlush(ZOR_LIMIT_IDLE_TIMES_MONITOR m)
{
  int dev;
  // If the total did not move there is nothing to settle.
  if( m->current_total == m->flushed_total )
    return;
  dev = ZorLimitIdleTimesDev(m, m->current_total);
  // The cost changes only when the deviation changes. For example, with limits 2..5, going from 3
  // to 4 keeps deviation 0 and no cost call is made. Going from 5 to 7 moves the deviation from 0
  // to 2, so the cost becomes the constraint cost of 2.
  if( dev != ZorLimitIdleTimesDev(m, m->flushed_total) )
    ZorMonitorChangeCost(ZorAsMonitor(m),
      ZorConstraintCost(ZorConstraintOf(m), dev));
  // This is updated even when the cost was untouched, so the next comparison starts from the new
  // total.
  m->flushed_total = m->current_total;
}

void ZorLimitIdleTimesMonitorAddBusyAndIdle(ZOR_LIMIT_IDLE_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm, int busy_count, int idle_count)
{
  // Only the idle count matters to this monitor; tgm and busy_count go unused, and a zero idle
  // count skips the flush.
  if( idle_count != 0 )
  {
    m->current_total += idle_count;
    ZorLimitIdleTimesMonitorFlush(m);
  }
}

void ZorLimitIdleTimesMonitorDeleteBusyAndIdle(ZOR_LIMIT_IDLE_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm, int busy_count, int idle_count)
{
  if( idle_count != 0 )
  {
    m->current_total -= idle_count;
    ZorLimitIdleTimesMonitorFlush(m);
  }
}

void ZorLimitIdleTimesMonitorChangeBusyAndIdle(ZOR_LIMIT_IDLE_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm, int old_busy_count, int new_busy_count,
  int old_idle_count, int new_idle_count)
{
  if( old_idle_count != new_idle_count )
  {
    // Applies only the net change. For example, a time group going from 2 idle times to 5 adds 3.
    m->current_total += new_idle_count - old_idle_count;
    ZorLimitIdleTimesMonitorFlush(m);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

char *ZorLimitIdleTimesMonitorDeviationDescription(
  ZOR_LIMIT_IDLE_TIMES_MONITOR m)
{
  ZOR_TIME_GROUP_MONITOR tgm;
  MString ms;
  int i, count, total;
  const char *name;
  MStringInit(ms);
  total = m->flushed_total;
  // The description follows the flushed total, so it matches the cost that was last set.
  if( ZorLimitIdleTimesDev(m, total) == 0 )
  {
    MStringAddString(ms, "0");
    return MStringVal(ms);
  }
  // For example, minimum 2 and total 0 give "2 too few in ". With maximum 0 the words are left
  // out, as in "3 in ".
  if( total < m->minimum )
    MStringPrintf(ms, 40, "%d%s in ", m->minimum - total, " too few");
  else
    MStringPrintf(ms, 40, "%d%s in ", total - m->maximum,
      m->maximum == 0 ? "" : " too many");
  count = 0;
  // Lists, separated by commas, each time group whose own idle count is positive now, writing "?"
  // for an unnamed group.
  MArrayForEach(m->tgms, tgm, i)
    if( ZorTimeGroupMonitorIdleCount(tgm) > 0 )
    {
      if( count++ > 0 )
        MStringAddString(ms, ", ");
      name = ZorTimeGroupName(ZorTimeGroupMonitorTimeGroup(tgm));
      MStringAddString(ms, name != NULL ? name : "?");
    }
  return MStringVal(ms);
}

void ZorLimitIdleTimesMonitorDebug(ZOR_LIMIT_IDLE_TIMES_MONITOR m,
  int verbosity, int indent, FILE *fp)
{
  const char *id;
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorAsMonitor(m), indent, fp);
  id = ZorResourceId(ZorResourceInSolnResource(m->resource_in_soln));
  // When the minimum is not positive it is left out of the line.
  if( m->minimum <= 0 )
    fprintf(fp, " %s (max %d, idle %d)", id != NULL ? id : "-", m->maximum,
      m->flushed_total);
  else
    fprintf(fp, " %s (min %d, max %d, idle %d)", id != NULL ? id : "-",
      m->minimum, m->maximum, m->flushed_total);
  ZorMonitorDebugEnd(ZorAsMonitor(m), true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_LIMIT_IDLE_TIMES_MONITOR ZorLimitIdleTimesMonitorCopyPhase1(
  ZOR_LIMIT_IDLE_TIMES_MONITOR m)
{
  ZOR_LIMIT_IDLE_TIMES_MONITOR copy;
  ZOR_TIME_GROUP_MONITOR tgm;
  int i;
  // Returning the copy already made means a monitor reached through several paths is copied only
  // once.
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_LIMIT_IDLE_TIMES_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorLimitIdleTimesMonitorCopyPhase1: out of memory");
  // The link is set before the resource record and time group monitors are copied, so any path
  // that leads back to this monitor during those copies finds this copy instead of making another.
  m->copy = copy;
  copy->copy = NULL;
  MArrayInit(copy->tgms);
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->resource_in_soln = ZorResourceInSolnCopyPhase1(m->resource_in_soln);
  MArrayForEach(m->tgms, tgm, i)
    MArrayAddLast(copy->tgms, ZorTimeGroupMonitorCopyPhase1(tgm));
  // The constraint is shared with the original, not copied.
  copy->constraint = m->constraint;
  copy->minimum = m->minimum;
  copy->maximum = m->maximum;
  copy->flushed_total = m->flushed_total;
  copy->current_total = m->current_total;
  return copy;
}

void ZorLimitIdleTimesMonitorCopyPhase2(ZOR_LIMIT_IDLE_TIMES_MONITOR m)
{
  ZOR_TIME_GROUP_MONITOR tgm;
  int i;
  // A null link shows this monitor was already handled in phase 2, which ends repeat visits.
  // Clearing it before the calls below keeps a path that leads back here from recursing.
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
  ZorResourceInSolnCopyPhase2(m->resource_in_soln);
  MArrayForEach(m->tgms, tgm, i)
    ZorTimeGroupMonitorCopyPhase2(tgm);
}
