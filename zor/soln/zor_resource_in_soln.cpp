/*
 * zor_resource_in_soln.cpp - the solution's record of one resource: every
 * task currently assigned to the resource, directly to its cycle task or
 * through a chain of tasks, kept up to date by the task kernel.
 *
 * The record is also the hub through which task changes reach the
 * resource's monitors: it owns the resource's timetable, and passes each
 * change, in list order, to the monitors attached to it directly (the
 * timetable while it is attached, and limit workload monitors). The
 * resource monitors register, attach and detach here as their kinds join
 * the engine; today the timetable is the one monitor that attaches, and
 * any other tag is refused.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/monitor/zor_monitor_i.h"

struct zor_resource_in_soln_rec {
  ZOR_SOLN soln;
  ZOR_RESOURCE resource;
  MArray(ZOR_TASK) assigned_tasks;            /* see the removal rules     */
  ZOR_TIMETABLE_MONITOR timetable;            /* the resource's timetable  */
  MArray(ZOR_MONITOR) monitors;               /* registered, in that order */
  MArray(ZOR_MONITOR) attached;               /* told of tasks, attach order */
  ZOR_RESOURCE_IN_SOLN copy;
};

ZOR_RESOURCE_IN_SOLN ZorResourceInSolnMake(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  ZOR_RESOURCE_IN_SOLN rs = (ZOR_RESOURCE_IN_SOLN) malloc(sizeof(*rs));
  MAssert(rs != NULL, "ZorResourceInSolnMake: out of memory");
  rs->soln = soln;
  rs->resource = r;
  MArrayInit(rs->assigned_tasks);
  MArrayInit(rs->monitors);
  MArrayInit(rs->attached);
  rs->timetable = ZorTimetableMonitorMake(soln, rs, NULL);
  rs->copy = NULL;
  return rs;
}

void ZorResourceInSolnDelete(ZOR_RESOURCE_IN_SOLN rs)
{
  MAssert(MArraySize(rs->assigned_tasks) == 0,
    "ZorResourceInSolnDelete internal error");
  MArrayFree(rs->assigned_tasks);
  MArrayFree(rs->monitors);
  MArrayFree(rs->attached);
  free(rs);
}

/*****************************************************************************/
/*                                                                           */
/*  Queries                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN ZorResourceInSolnSoln(ZOR_RESOURCE_IN_SOLN rs)
{
  return rs->soln;
}

ZOR_RESOURCE ZorResourceInSolnResource(ZOR_RESOURCE_IN_SOLN rs)
{
  return rs->resource;
}

const char *ZorResourceInSolnId(ZOR_RESOURCE_IN_SOLN rs)
{
  return ZorResourceId(rs->resource) != NULL ? ZorResourceId(rs->resource) :
    "-";
}

int ZorResourceInSolnAssignedTaskCount(ZOR_RESOURCE_IN_SOLN rs)
{
  return MArraySize(rs->assigned_tasks);
}

ZOR_TASK ZorResourceInSolnAssignedTask(ZOR_RESOURCE_IN_SOLN rs, int i)
{
  return MArrayGet(rs->assigned_tasks, i);
}

ZOR_TIMETABLE_MONITOR ZorResourceInSolnTimetableMonitor(
  ZOR_RESOURCE_IN_SOLN rs)
{
  return rs->timetable;
}

int ZorResourceInSolnMonitorCount(ZOR_RESOURCE_IN_SOLN rs)
{
  return MArraySize(rs->monitors);
}

ZOR_MONITOR ZorResourceInSolnMonitor(ZOR_RESOURCE_IN_SOLN rs, int i)
{
  return MArrayGet(rs->monitors, i);
}

zor_cost ZorResourceInSolnCost(ZOR_RESOURCE_IN_SOLN rs)
{
  ZOR_MONITOR m;  int i;  zor_cost res = 0;
  MArrayForEach(rs->monitors, m, i)
    res += ZorMonitorCost(m);
  return res;
}

zor_cost ZorResourceInSolnMonitorCost(ZOR_RESOURCE_IN_SOLN rs,
  zor_monitor_tag tag)
{
  ZOR_MONITOR m;  int i;  zor_cost res = 0;
  MArrayForEach(rs->monitors, m, i)
    if (ZorMonitorTag(m) == tag)
      res += ZorMonitorCost(m);
  return res;
}

static ZOR_RESOURCE_IN_SOLN ZorSolnResourceInSolnOf(ZOR_SOLN soln,
  ZOR_RESOURCE r)
{
  return ZorSolnResourceInSoln(soln, ZorResourceInstanceIndex(r));
}

ZOR_TIMETABLE_MONITOR ZorResourceTimetableMonitor(ZOR_SOLN soln,
  ZOR_RESOURCE r)
{
  return ZorSolnResourceInSolnOf(soln, r)->timetable;
}

int ZorSolnResourceMonitorCount(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  return MArraySize(ZorSolnResourceInSolnOf(soln, r)->monitors);
}

ZOR_MONITOR ZorSolnResourceMonitor(ZOR_SOLN soln, ZOR_RESOURCE r, int i)
{
  return MArrayGet(ZorSolnResourceInSolnOf(soln, r)->monitors, i);
}

zor_cost ZorSolnResourceCost(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  return ZorResourceInSolnCost(ZorSolnResourceInSolnOf(soln, r));
}

zor_cost ZorSolnResourceMonitorCost(ZOR_SOLN soln, ZOR_RESOURCE r,
  zor_monitor_tag tag)
{
  return ZorResourceInSolnMonitorCost(ZorSolnResourceInSolnOf(soln, r), tag);
}

int ZorResourceAssignedTaskCount(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  return ZorResourceInSolnAssignedTaskCount(
    ZorSolnResourceInSoln(soln, ZorResourceInstanceIndex(r)));
}

ZOR_TASK ZorResourceAssignedTask(ZOR_SOLN soln, ZOR_RESOURCE r, int i)
{
  return ZorResourceInSolnAssignedTask(
    ZorSolnResourceInSoln(soln, ZorResourceInstanceIndex(r)), i);
}

void ZorResourceInSolnDebug(ZOR_RESOURCE_IN_SOLN rs, int verbosity,
  int indent, FILE *fp)
{
  int i;
  if (verbosity <= 0)
    return;
  if (indent < 0)
    fprintf(fp, "%s", ZorResourceInSolnId(rs));
  else {
    fprintf(fp, "%*s[ Resource %s\n", indent, "", ZorResourceInSolnId(rs));
    for (i = 0; i < MArraySize(rs->attached); i++)
      ZorMonitorDebug(MArrayGet(rs->attached, i), verbosity, indent + 2, fp);
    fprintf(fp, "%*s]\n", indent, "");
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Task events                                                              */
/*                                                                           */
/*****************************************************************************/

void ZorResourceInSolnAssignResource(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task)
{
  int i;
  MArrayAddLast(rs->assigned_tasks, task);
  for (i = 0; i < MArraySize(rs->attached); i++)
    ZorMonitorAssignResource(MArrayGet(rs->attached, i), task, rs->resource);
}

/* The monitors hear of the loss while the task is listed. The search runs
   from the back: a task just assigned is usually the first to go again. */
void ZorResourceInSolnUnAssignResource(ZOR_RESOURCE_IN_SOLN rs,
  ZOR_TASK task)
{
  int i;
  for (i = 0; i < MArraySize(rs->attached); i++)
    ZorMonitorUnAssignResource(MArrayGet(rs->attached, i), task,
      rs->resource);
  for (i = MArraySize(rs->assigned_tasks) - 1; i >= 0; i--)
    if (MArrayGet(rs->assigned_tasks, i) == task) {
      MArrayRemoveFast(rs->assigned_tasks, i);
      return;
    }
  MAssert(false, "ZorResourceInSolnUnAssignResource internal error");
}

void ZorResourceInSolnSplitTask(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  ZOR_TASK new_task)
{
  int i;
  MArrayAddLast(rs->assigned_tasks, new_task);
  for (i = 0; i < MArraySize(rs->attached); i++)
    ZorMonitorSplitTask(MArrayGet(rs->attached, i), task, new_task);
}

void ZorResourceInSolnMergeTask(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  ZOR_TASK absorbed_task)
{
  int i;
  MAssert(MArrayRemove(rs->assigned_tasks, absorbed_task),
    "ZorResourceInSolnMergeTask internal error");
  for (i = 0; i < MArraySize(rs->attached); i++)
    ZorMonitorMergeTask(MArrayGet(rs->attached, i), task, absorbed_task);
}

void ZorResourceInSolnAssignTime(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  int assigned_time_index)
{
  int i;
  for (i = 0; i < MArraySize(rs->attached); i++)
    ZorMonitorTaskAssignTime(MArrayGet(rs->attached, i), task,
      assigned_time_index);
}

void ZorResourceInSolnUnAssignTime(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  int assigned_time_index)
{
  int i;
  for (i = 0; i < MArraySize(rs->attached); i++)
    ZorMonitorTaskUnAssignTime(MArrayGet(rs->attached, i), task,
      assigned_time_index);
}

/*****************************************************************************/
/*                                                                           */
/*  Monitors                                                                 */
/*                                                                           */
/*****************************************************************************/

void ZorResourceInSolnAddMonitor(ZOR_RESOURCE_IN_SOLN rs, ZOR_MONITOR m)
{
  MArrayAddLast(rs->monitors, m);
}

void ZorResourceInSolnDeleteMonitor(ZOR_RESOURCE_IN_SOLN rs, ZOR_MONITOR m)
{
  MAssert(MArrayRemove(rs->monitors, m),
    "ZorResourceInSolnDeleteMonitor internal error");
}

/* A monitor that attaches directly first hears of every task the resource
   holds, as if each were assigned now. */
void ZorResourceInSolnAttachMonitor(ZOR_RESOURCE_IN_SOLN rs, ZOR_MONITOR m)
{
  int i;
  switch (ZorMonitorTag(m)) {
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      if (!ZorMonitorAttachedToSoln(ZorMonitorOfTimetable(rs->timetable)))
        ZorMonitorAttachToSoln(ZorMonitorOfTimetable(rs->timetable));
      ZorTimetableMonitorAttachMonitor(rs->timetable, m);
      break;
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
    case ZOR_TIMETABLE_MONITOR_TAG:
      MArrayAddLast(rs->attached, m);
      for (i = 0; i < MArraySize(rs->assigned_tasks); i++)
        ZorMonitorAssignResource(m, MArrayGet(rs->assigned_tasks, i),
          rs->resource);
      break;
    default:
      MAssert(false, "ZorResourceInSolnAttachMonitor unexpected monitor tag");
  }
}

void ZorResourceInSolnDetachMonitor(ZOR_RESOURCE_IN_SOLN rs, ZOR_MONITOR m)
{
  int i;
  switch (ZorMonitorTag(m)) {
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      ZorTimetableMonitorDetachMonitor(rs->timetable, m);
      break;
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
    case ZOR_TIMETABLE_MONITOR_TAG:
      MAssert(MArrayRemove(rs->attached, m),
        "ZorResourceInSolnDetachMonitor internal error");
      for (i = 0; i < MArraySize(rs->assigned_tasks); i++)
        ZorMonitorUnAssignResource(m, MArrayGet(rs->assigned_tasks, i),
          rs->resource);
      break;
    default:
      MAssert(false, "ZorResourceInSolnDetachMonitor unexpected monitor tag");
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_RESOURCE_IN_SOLN ZorResourceInSolnCopyPhase1(ZOR_RESOURCE_IN_SOLN rs)
{
  ZOR_RESOURCE_IN_SOLN copy;  ZOR_TASK task;  ZOR_MONITOR m;  int i;
  if (rs->copy != NULL)
    return rs->copy;
  copy = (ZOR_RESOURCE_IN_SOLN) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorResourceInSolnCopyPhase1: out of memory");
  rs->copy = copy;
  MArrayInit(copy->assigned_tasks);
  copy->soln = ZorSolnCopyPhase1(rs->soln);
  copy->resource = rs->resource;
  MArrayForEach(rs->assigned_tasks, task, i)
    MArrayAddLast(copy->assigned_tasks, ZorTaskCopyPhase1(task));
  copy->timetable = ZorTimetableMonitorCopyPhase1(rs->timetable);
  MArrayInit(copy->monitors);
  MArrayForEach(rs->monitors, m, i)
    MArrayAddLast(copy->monitors, ZorMonitorCopyPhase1(m));
  MArrayInit(copy->attached);
  MArrayForEach(rs->attached, m, i)
    MArrayAddLast(copy->attached, ZorMonitorCopyPhase1(m));
  copy->copy = NULL;
  return copy;
}

void ZorResourceInSolnCopyPhase2(ZOR_RESOURCE_IN_SOLN rs)
{
  ZOR_TASK task;  ZOR_MONITOR m;  int i;
  if (rs->copy == NULL)
    return;
  rs->copy = NULL;
  MArrayForEach(rs->assigned_tasks, task, i)
    ZorTaskCopyPhase2(task);
  ZorTimetableMonitorCopyPhase2(rs->timetable);
  MArrayForEach(rs->monitors, m, i)
    ZorMonitorCopyPhase2(m);
  MArrayForEach(rs->attached, m, i)
    ZorMonitorCopyPhase2(m);
}
