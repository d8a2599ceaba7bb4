/*
 * zor_limit_workload_monitor.cpp - limit workload monitors: for one
 * resource, how far the total workload of the tasks assigned to it lies
 * outside the constraint's limits. A workload above the ceiling counts
 * nothing.
 *
 * The resource record tells the monitor of each task that gains or loses
 * the resource. The running workload is kept in double precision: every
 * task workload is a single-precision value, so adding and later taking
 * away the same task leaves the sum exactly where it was, and the cost of
 * a solution does not depend on the order of the operations that made it.
 * The deviation reads the sum rounded to single precision.
 */
#include <climits>
#include <cmath>
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

struct zor_limit_workload_monitor_rec {
  struct zor_monitor_rec head;
  ZOR_RESOURCE_IN_SOLN resource_in_soln;
  ZOR_LIMIT_WORKLOAD_CONSTRAINT constraint;
  int32_t minimum;
  int32_t maximum;
  int32_t ceiling;
  double workload; /* sum of the task workloads */
  int32_t deviation;
  ZOR_LIMIT_WORKLOAD_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_LIMIT_WORKLOAD_MONITOR m)
{
  return &m->head;
}

static ZOR_CONSTRAINT ZorConstraintOf(ZOR_LIMIT_WORKLOAD_MONITOR m)
{
  return ZorFromLimitWorkloadConstraint(m->constraint);
}

/* A workload within 0.001 of a limit meets it; the excess over the
   maximum is taken in single precision. */
static int ZorLimitWorkloadDev(ZOR_LIMIT_WORKLOAD_MONITOR m, double sum)
{
  float wf = (float) sum, d;
  double w = (double) wf;
  if( w > (double) m->ceiling + 0.001 )
    return 0;
  else if( w < (double) m->minimum - 0.001 )
    return (int) ceil(((double) m->minimum - 0.001) - w);
  else if( w > (double) m->maximum + 0.001 )
  {
    d = wf - (float) m->maximum;
    return (int) ceil((double) d - 0.001);
  }
  else
    return 0;
}

/* The lower bound: the workload of the preassigned event resources alone
   exceeds the maximum. */
ZOR_LIMIT_WORKLOAD_MONITOR ZorLimitWorkloadMonitorMake(ZOR_RESOURCE_IN_SOLN rs,
  ZOR_LIMIT_WORKLOAD_CONSTRAINT c)
{
  ZOR_LIMIT_WORKLOAD_MONITOR m;
  ZOR_RESOURCE r;
  int i, total;
  MAssert(rs != NULL, "ZorLimitWorkloadMonitorMake internal error");
  m = (ZOR_LIMIT_WORKLOAD_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorLimitWorkloadMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorAsMonitor(m), ZorResourceInSolnSoln(rs),
    ZOR_LIMIT_WORKLOAD_MONITOR_TAG);
  m->resource_in_soln = rs;
  m->constraint = c;
  m->minimum = ZorLimitWorkloadConstraintMinimum(c);
  m->maximum = ZorLimitWorkloadConstraintMaximum(c);
  m->ceiling = INT_MAX;
  m->workload = 0.0;
  m->deviation = 0;
  m->copy = NULL;
  ZorResourceInSolnAddMonitor(rs, ZorAsMonitor(m));
  r = ZorResourceInSolnResource(rs);
  total = 0;
  for( i = 0; i < ZorResourcePreassignedEventResourceCount(r); i++ )
    total +=
      ZorEventResourceWorkload(ZorResourcePreassignedEventResource(r, i));
  if( total > m->maximum )
    m->head.lower_bound =
      ZorConstraintCost(ZorConstraintOf(m), total - m->maximum);
  return m;
}

ZOR_LIMIT_WORKLOAD_CONSTRAINT ZorLimitWorkloadMonitorConstraint(
  ZOR_LIMIT_WORKLOAD_MONITOR m)
{
  return m->constraint;
}

ZOR_RESOURCE ZorLimitWorkloadMonitorResource(ZOR_LIMIT_WORKLOAD_MONITOR m)
{
  return ZorResourceInSolnResource(m->resource_in_soln);
}

float ZorLimitWorkloadMonitorWorkload(ZOR_LIMIT_WORKLOAD_MONITOR m)
{
  return (float) m->workload;
}

void ZorLimitWorkloadMonitorWorkloadAndLimits(ZOR_LIMIT_WORKLOAD_MONITOR m,
  float *workload, int *minimum, int *maximum)
{
  *workload = (float) m->workload;
  *minimum = ZorLimitWorkloadConstraintMinimum(m->constraint);
  *maximum = ZorLimitWorkloadConstraintMaximum(m->constraint);
}

int ZorLimitWorkloadMonitorDeviation(ZOR_LIMIT_WORKLOAD_MONITOR m)
{
  return m->deviation;
}

int ZorLimitWorkloadMonitorCeiling(ZOR_LIMIT_WORKLOAD_MONITOR m)
{
  return m->ceiling;
}

/* Every task is withdrawn under the old ceiling and replayed under the
   new one. */
void ZorLimitWorkloadMonitorSetCeiling(ZOR_LIMIT_WORKLOAD_MONITOR m,
  int ceiling)
{
  MAssert(ceiling >= 0, "ZorLimitWorkloadMonitorSetCeiling: negative ceiling");
  if( m->head.attached )
  {
    ZorResourceInSolnDetachMonitor(m->resource_in_soln, ZorAsMonitor(m));
    m->ceiling = ceiling;
    ZorResourceInSolnAttachMonitor(m->resource_in_soln, ZorAsMonitor(m));
  }
  else
    m->ceiling = ceiling;
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

static void ZorLimitWorkloadMonitorSetDeviation(ZOR_LIMIT_WORKLOAD_MONITOR m,
  int dev)
{
  if( dev != m->deviation )
  {
    ZorMonitorChangeCost(ZorAsMonitor(m),
      ZorConstraintCost(ZorConstraintOf(m), dev));
    m->deviation = dev;
  }
}

/* With no task yet, a positive minimum is missed in full. */
void ZorLimitWorkloadMonitorAttachToSoln(ZOR_LIMIT_WORKLOAD_MONITOR m)
{
  m->head.attached = true;
  m->workload = 0.0;
  m->deviation = 0;
  ZorLimitWorkloadMonitorSetDeviation(m, ZorLimitWorkloadDev(m, 0.0));
  ZorResourceInSolnAttachMonitor(m->resource_in_soln, ZorAsMonitor(m));
}

void ZorLimitWorkloadMonitorDetachFromSoln(ZOR_LIMIT_WORKLOAD_MONITOR m)
{
  ZorResourceInSolnDetachMonitor(m->resource_in_soln, ZorAsMonitor(m));
  m->workload = 0.0;
  m->deviation = 0;
  ZorMonitorChangeCost(ZorAsMonitor(m), 0);
  m->head.attached = false;
}

void ZorLimitWorkloadMonitorDelete(ZOR_LIMIT_WORKLOAD_MONITOR m)
{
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
/*  Task assignments                                                         */
/*                                                                           */
/*****************************************************************************/

void ZorLimitWorkloadMonitorAssignResource(ZOR_LIMIT_WORKLOAD_MONITOR m,
  ZOR_TASK task)
{
  float t = ZorTaskWorkload(task);
  double w;
  if( t == 0.0f )
    return;
  w = m->workload + (double) t;
  ZorLimitWorkloadMonitorSetDeviation(m, ZorLimitWorkloadDev(m, w));
  m->workload = w;
}

void ZorLimitWorkloadMonitorUnAssignResource(ZOR_LIMIT_WORKLOAD_MONITOR m,
  ZOR_TASK task)
{
  float t = ZorTaskWorkload(task);
  double w;
  if( t == 0.0f )
    return;
  w = m->workload - (double) t;
  ZorLimitWorkloadMonitorSetDeviation(m, ZorLimitWorkloadDev(m, w));
  m->workload = w;
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

char *ZorLimitWorkloadMonitorDeviationDescription(ZOR_LIMIT_WORKLOAD_MONITOR m)
{
  MString ms;
  MStringInit(ms);
  if( m->deviation == 0 )
    MStringAddString(ms, "0");
  else if( (float) m->workload < (float) m->minimum )
    MStringPrintf(ms, 30, "%d too little", m->deviation);
  else
    MStringPrintf(ms, 30, "%d too much", m->deviation);
  return MStringVal(ms);
}

void ZorLimitWorkloadMonitorDebug(ZOR_LIMIT_WORKLOAD_MONITOR m, int verbosity,
  int indent, FILE *fp)
{
  char ceil_text[40];
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorAsMonitor(m), indent, fp);
  if( m->ceiling != INT_MAX )
    snprintf(ceil_text, sizeof(ceil_text), ", ceil %d", m->ceiling);
  else
    ceil_text[0] = '\0';
  fprintf(fp, " (wk %.6f, lim %d..%d%s, dev %d)", (double) (float) m->workload,
    m->minimum, m->maximum, ceil_text, m->deviation);
  ZorMonitorDebugEnd(ZorAsMonitor(m), true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_LIMIT_WORKLOAD_MONITOR ZorLimitWorkloadMonitorCopyPhase1(
  ZOR_LIMIT_WORKLOAD_MONITOR m)
{
  ZOR_LIMIT_WORKLOAD_MONITOR copy;
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_LIMIT_WORKLOAD_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorLimitWorkloadMonitorCopyPhase1: out of memory");
  m->copy = copy;
  copy->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->resource_in_soln = ZorResourceInSolnCopyPhase1(m->resource_in_soln);
  copy->constraint = m->constraint;
  copy->minimum = m->minimum;
  copy->maximum = m->maximum;
  copy->ceiling = m->ceiling;
  copy->workload = m->workload;
  copy->deviation = m->deviation;
  return copy;
}

void ZorLimitWorkloadMonitorCopyPhase2(ZOR_LIMIT_WORKLOAD_MONITOR m)
{
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
  ZorResourceInSolnCopyPhase2(m->resource_in_soln);
}
