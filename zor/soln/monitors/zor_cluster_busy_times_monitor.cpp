/*
 * zor_cluster_busy_times_monitor.cpp - cluster busy times monitors: for
 * one resource, how far the number of the constraint's time groups in
 * which the resource is busy lies outside the constraint's limits.
 *
 * Each time group has a time group monitor in the resource's timetable
 * that passes on its busy count; the monitor counts the groups whose busy
 * count is positive. A time group listed twice counts twice.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

// Per-resource record. head holds the fields shared with the other monitors and is reached through
// ZorAsMonitor; the rest is this monitor's own count and limits.
struct zor_cluster_busy_times_monitor_rec {
  struct zor_monitor_rec head;
  // Flush compares a newly computed deviation with this stored value and changes the cost only
  // when they differ.
  int32_t deviation;        /* the minimum while unbusy  */
  int32_t busy_group_count; /* groups with a busy time   */
  ZOR_RESOURCE_IN_SOLN resource_in_soln;
  // Duplicates are not rejected, so a time group monitor added twice has two entries here and is
  // then named twice by the deviation description.
  MArray(ZOR_TIME_GROUP_MONITOR) tgms; /* in attach order           */
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT constraint;
  int32_t minimum;
  int32_t maximum;
  // Non-NULL only between CopyPhase1 and CopyPhase2, so a monitor reached more than once during
  // one copy yields a single copy.
  ZOR_CLUSTER_BUSY_TIMES_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_CLUSTER_BUSY_TIMES_MONITOR m)
{
  return &m->head;
}

static ZOR_CONSTRAINT ZorConstraintOf(ZOR_CLUSTER_BUSY_TIMES_MONITOR m)
{
  return ZorFromClusterBusyTimesConstraint(m->constraint);
}

// Distance of count outside [minimum, maximum]; e.g. with minimum 2 and maximum 4, a count of 1
// gives 1, 3 gives 0 and 6 gives 2. If the minimum is above the maximum, the first test wins for
// counts below the minimum.
static int ZorClusterBusyTimesDev(ZOR_CLUSTER_BUSY_TIMES_MONITOR m, int count)
{
  if( count < m->minimum )
    return m->minimum - count;
  else if( count > m->maximum )
    return count - m->maximum;
  else
    return 0;
}

// Builds the monitor in the unbusy state, with no group counted, and registers it with the
// resource but does not attach it.
ZOR_CLUSTER_BUSY_TIMES_MONITOR ZorClusterBusyTimesMonitorMake(
  ZOR_RESOURCE_IN_SOLN rs, ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c)
{
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m;
  m = (ZOR_CLUSTER_BUSY_TIMES_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorClusterBusyTimesMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorAsMonitor(m), ZorResourceInSolnSoln(rs),
    ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG);
  m->minimum = ZorClusterBusyTimesConstraintMinimum(c);
  m->maximum = ZorClusterBusyTimesConstraintMaximum(c);
  // For any positive minimum this is what ZorClusterBusyTimesDev gives for a count of 0, which
  // attach and detach assert.
  m->deviation = m->minimum;
  m->busy_group_count = 0;
  m->resource_in_soln = rs;
  MArrayInit(m->tgms);
  m->constraint = c;
  m->copy = NULL;
  ZorResourceInSolnAddMonitor(rs, ZorAsMonitor(m));
  return m;
}

ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT ZorClusterBusyTimesMonitorConstraint(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m)
{
  return m->constraint;
}

ZOR_RESOURCE ZorClusterBusyTimesMonitorResource(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m)
{
  return ZorResourceInSolnResource(m->resource_in_soln);
}

ZOR_RESOURCE_IN_SOLN ZorClusterBusyTimesMonitorResourceInSoln(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m)
{
  return m->resource_in_soln;
}

void ZorClusterBusyTimesMonitorBusyGroupCount(ZOR_CLUSTER_BUSY_TIMES_MONITOR m,
  int *busy_count, int *minimum, int *maximum)
{
  *busy_count = m->busy_group_count;
  *minimum = m->minimum;
  *maximum = m->maximum;
}

int ZorClusterBusyTimesMonitorTimeGroupMonitorCount(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m)
{
  return MArraySize(m->tgms);
}

ZOR_TIME_GROUP_MONITOR ZorClusterBusyTimesMonitorTimeGroupMonitor(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m, int i)
{
  // i goes straight to MArrayGet, so callers keep it below
  // ZorClusterBusyTimesMonitorTimeGroupMonitorCount.
  return MArrayGet(m->tgms, i);
}

int ZorClusterBusyTimesMonitorDeviation(ZOR_CLUSTER_BUSY_TIMES_MONITOR m)
{
  return m->deviation;
}

void ZorClusterBusyTimesMonitorAddTimeGroupMonitor(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm)
{
  MArrayAddLast(m->tgms, tgm);
}

void ZorClusterBusyTimesMonitorDeleteTimeGroupMonitor(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm)
{
  // Deleting a time group monitor that was never added is fatal, since the result of MArrayRemove
  // is asserted.
  MAssert(MArrayRemove(m->tgms, tgm),
    "ZorClusterBusyTimesMonitorDeleteTimeGroupMonitor internal error");
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

void ZorClusterBusyTimesMonitorAttachToSoln(ZOR_CLUSTER_BUSY_TIMES_MONITOR m)
{
  m->head.attached = true;
  // Attaching must begin from the unbusy state; busy groups arrive later, through the handlers
  // below.
  MAssert(m->deviation == m->minimum,
    "ZorClusterBusyTimesMonitorAttachToSoln internal error 1");
  MAssert(m->busy_group_count == 0,
    "ZorClusterBusyTimesMonitorAttachToSoln internal error 2");
  // While no group is busy, only a positive minimum costs anything; e.g. a minimum of 2 charges
  // the cost of deviation 2 at once.
  if( m->deviation > 0 )
    ZorMonitorChangeCost(ZorAsMonitor(m),
      ZorConstraintCost(ZorConstraintOf(m), m->deviation));
  ZorResourceInSolnAttachMonitor(m->resource_in_soln, ZorAsMonitor(m));
}

void ZorClusterBusyTimesMonitorDetachFromSoln(ZOR_CLUSTER_BUSY_TIMES_MONITOR m)
{
  ZorResourceInSolnDetachMonitor(m->resource_in_soln, ZorAsMonitor(m));
  // The resource has detached the monitor first, which must have withdrawn every busy group, and
  // these asserts check that.
  MAssert(m->deviation == m->minimum,
    "ZorClusterBusyTimesMonitorDetach internal error 1");
  MAssert(m->busy_group_count == 0,
    "ZorClusterBusyTimesMonitorDetach internal error 2");
  // The cost is set to 0 directly, while deviation stays at the minimum, so a detached monitor
  // with a positive minimum costs nothing.
  ZorMonitorChangeCost(ZorAsMonitor(m), 0);
  m->head.attached = false;
}

void ZorClusterBusyTimesMonitorDelete(ZOR_CLUSTER_BUSY_TIMES_MONITOR m)
{
  // A monitor that is still attached is detached first, before it is unlinked from its parents,
  // its resource and its solution.
  if( m->head.attached )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
  ZorMonitorDeleteAllParentMonitors(ZorAsMonitor(m));
  ZorResourceInSolnDeleteMonitor(m->resource_in_soln, ZorAsMonitor(m));
  ZorSolnDeleteMonitor(m->head.soln, ZorAsMonitor(m));
  // Only the arrays and the record are freed; the time group monitors listed in tgms are not freed
  // here.
  MArrayFree(m->tgms);
  MArrayFree(m->head.parent_links);
  free(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Busy counts                                                              */
/*                                                                           */
/*****************************************************************************/

static void ZorClusterBusyTimesMonitorFlush(ZOR_CLUSTER_BUSY_TIMES_MONITOR m)
{
  // Recomputes the deviation from the count and calls for a cost change only if it moved; e.g.
  // with minimum 1 and maximum 3, a count going from 2 to 3 stays at 0 and changes nothing.
  int dev = ZorClusterBusyTimesDev(m, m->busy_group_count);
  if( dev != m->deviation )
  {
    ZorMonitorChangeCost(ZorAsMonitor(m),
      ZorConstraintCost(ZorConstraintOf(m), dev));
    m->deviation = dev;
  }
}

void ZorClusterBusyTimesMonitorAddBusyAndIdle(ZOR_CLUSTER_BUSY_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm, int busy_count, int idle_count)
{
  // Only whether busy_count is positive matters, so a group arriving with 5 busy times adds one
  // group, just as one with 1 busy time does.
  if( busy_count > 0 )
  {
    m->busy_group_count++;
    ZorClusterBusyTimesMonitorFlush(m);
  }
}

void ZorClusterBusyTimesMonitorDeleteBusyAndIdle(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm, int busy_count,
  int idle_count)
{
  if( busy_count > 0 )
  {
    m->busy_group_count--;
    ZorClusterBusyTimesMonitorFlush(m);
  }
}

void ZorClusterBusyTimesMonitorChangeBusyAndIdle(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm,
  int old_busy_count, int new_busy_count, int old_idle_count,
  int new_idle_count)
{
  // Both tests run, so a change from 2 to 3 busy times leaves the count as it was, while 0 to 1
  // adds one and 1 to 0 removes one.
  if( old_busy_count > 0 )
    m->busy_group_count--;
  if( new_busy_count > 0 )
    m->busy_group_count++;
  ZorClusterBusyTimesMonitorFlush(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

char *ZorClusterBusyTimesMonitorDeviationDescription(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m)
{
  ZOR_TIME_GROUP_MONITOR tgm;
  MString ms;
  int i, count, dev;
  const char *name;
  MStringInit(ms);
  // The stored deviation is used, so the text agrees with the cost last charged.
  dev = ZorClusterBusyTimesMonitorDeviation(m);
  if( dev == 0 )
  {
    MStringAddString(ms, "0");
    return MStringVal(ms);
  }
  // The direction comes from the minimum alone: a count below it reads "few", any other nonzero
  // deviation reads "many". E.g. a minimum of 2 with no busy group gives "2 too few of " followed
  // by an empty list.
  MStringPrintf(ms, 40, "%d too %s of ", dev,
    m->busy_group_count < m->minimum ? "few" : "many");
  count = 0;
  // The groups that are busy now are read from each time group monitor, in the order they were
  // added, joined by ", "; a nameless group shows as "?".
  MArrayForEach(m->tgms, tgm, i)
    if( ZorTimeGroupMonitorBusyCount(tgm) > 0 )
    {
      if( count++ > 0 )
        MStringAddString(ms, ", ");
      name = ZorTimeGroupName(ZorTimeGroupMonitorTimeGroup(tgm));
      MStringAddString(ms, name != NULL ? name : "?");
    }
  return MStringVal(ms);
}

void ZorClusterBusyTimesMonitorDebug(ZOR_CLUSTER_BUSY_TIMES_MONITOR m,
  int verbosity, int indent, FILE *fp)
{
  const char *id;
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorAsMonitor(m), indent, fp);
  id = ZorResourceId(ZorResourceInSolnResource(m->resource_in_soln));
  if( id != NULL )
    fprintf(fp, " %s", id);
  // A minimum of 0 is left out of the text, since a count cannot fall below it.
  if( m->minimum == 0 )
    fprintf(fp, " (max %d, count %d)", m->maximum, m->busy_group_count);
  else
    fprintf(fp, " (min %d, max %d, count %d)", m->minimum, m->maximum,
      m->busy_group_count);
  ZorMonitorDebugEnd(ZorAsMonitor(m), true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_CLUSTER_BUSY_TIMES_MONITOR ZorClusterBusyTimesMonitorCopyPhase1(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m)
{
  ZOR_CLUSTER_BUSY_TIMES_MONITOR copy;
  ZOR_TIME_GROUP_MONITOR tgm;
  int i;
  // Returns the copy already made in this pass, so every path to m leads to the same copy.
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_CLUSTER_BUSY_TIMES_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorClusterBusyTimesMonitorCopyPhase1: out of memory");
  // m->copy is set before the resource and the time group monitors are copied, so any return to m
  // during those calls gets this partial copy instead of starting another.
  m->copy = copy;
  copy->copy = NULL;
  MArrayInit(copy->tgms);
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->deviation = m->deviation;
  copy->busy_group_count = m->busy_group_count;
  copy->resource_in_soln = ZorResourceInSolnCopyPhase1(m->resource_in_soln);
  MArrayForEach(m->tgms, tgm, i)
    MArrayAddLast(copy->tgms, ZorTimeGroupMonitorCopyPhase1(tgm));
  // The constraint is shared between the two monitors, not copied.
  copy->constraint = m->constraint;
  copy->minimum = m->minimum;
  copy->maximum = m->maximum;
  return copy;
}

void ZorClusterBusyTimesMonitorCopyPhase2(ZOR_CLUSTER_BUSY_TIMES_MONITOR m)
{
  ZOR_TIME_GROUP_MONITOR tgm;
  int i;
  if( m->copy == NULL )
    return;
  // Clearing copy ends the pass for this monitor, so a second call returns at once.
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
  // Phase 2 follows the same objects that phase 1 copied: the resource and each time group
  // monitor.
  ZorResourceInSolnCopyPhase2(m->resource_in_soln);
  MArrayForEach(m->tgms, tgm, i)
    ZorTimeGroupMonitorCopyPhase2(tgm);
}
