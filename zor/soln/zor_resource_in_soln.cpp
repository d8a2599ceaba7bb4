/*
 * zor_resource_in_soln.cpp - the solution's record of one resource: every
 * task currently assigned to the resource, directly to its cycle task or
 * through a chain of tasks, kept up to date by the task kernel.
 *
 * The record is also the hub through which task changes reach the
 * resource's monitors: it owns the resource's timetable, and passes each
 * change, in list order, to the monitors attached to it directly (the
 * timetable while it is attached, and limit workload monitors). The
 * resource monitors register, attach and detach here.
 *
 * Finally the record holds the resource's workload requirements (at most
 * num busy times in a time group) and turns them into workload demand
 * monitors of the resource matching, nested requirements counted once.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_monitor_i.h"
#include "zor/soln/zor_matching_i.h"

// The solution's record of one resource: assigned_tasks follows the kernel's task events, monitors
// is the registered list that costs are summed over, and attached is the list told of every task
// event. The copy field is used only while the solution is being copied. It is set by phase 1 and
// cleared by phase 2.
struct zor_resource_in_soln_rec {
  ZOR_SOLN soln;
  ZOR_RESOURCE resource;
  // Tasks are added at the back on assign and split, and taken out on unassign and merge. The list
  // must be empty when the record is deleted.
  MArray(ZOR_TASK) assigned_tasks; /* see the removal rules */
  // Made with the record, but attached to the solution only when the first monitor that works
  // through it attaches. Detaching leaves it attached.
  ZOR_TIMETABLE_MONITOR timetable; /* the resource's timetable */
  MArray(ZOR_MONITOR) monitors;    /* registered, in that order */
  // Holds only limit workload and timetable monitors. Each one hears of every assign, unassign,
  // split, merge and time change, in this list's order.
  MArray(ZOR_MONITOR) attached;    /* told of tasks, attach order */
  MArray(ZOR_WORKLOAD_REQUIREMENT) workload_requirements; /* order added */
  MArray(ZOR_MATCHING_DEMAND_CHUNK) demand_chunks; /* of workload demand */
  // While true, only Add and End may follow. Copying the solution is refused.
  bool adding;                                     /* between Begin and End */
  // End accepts either this flag or adding, so a kept list can rebuild its demand without a new
  // Begin.
  bool demand_dropped;                             /* requirements kept, their
                                                 demand dropped with the
                                                 matching                  */
  ZOR_RESOURCE_IN_SOLN copy;
};

// A requirement is owned by its record's workload_requirements list. children only points at other
// entries of that same list, and End rebuilds it each time.
struct zor_workload_requirement_rec {
  int32_t num; /* at most num busy times    */
  ZOR_TIME_GROUP time_group;
  ZOR_MONITOR originating_monitor;           /* or NULL                   */
  MArray(ZOR_WORKLOAD_REQUIREMENT) children; /* nested directly inside    */
};

// The timetable is made after the arrays are set up. copy starts NULL, meaning no copy is in
// progress.
ZOR_RESOURCE_IN_SOLN ZorResourceInSolnMake(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  ZOR_RESOURCE_IN_SOLN rs = (ZOR_RESOURCE_IN_SOLN) malloc(sizeof(*rs));
  MAssert(rs != NULL, "ZorResourceInSolnMake: out of memory");
  rs->soln = soln;
  rs->resource = r;
  MArrayInit(rs->assigned_tasks);
  MArrayInit(rs->monitors);
  MArrayInit(rs->attached);
  MArrayInit(rs->workload_requirements);
  MArrayInit(rs->demand_chunks);
  rs->adding = false;
  rs->demand_dropped = false;
  rs->timetable = ZorTimetableMonitorMake(soln, rs, NULL);
  rs->copy = NULL;
  return rs;
}

// Each requirement is freed once through the owning list. Only the children array is freed,
// because the children are entries of the same list. The time group and originating monitor are
// not freed here. The list is cleared but its storage is kept for the next Begin.
static void ZorWorkloadRequirementsFree(ZOR_RESOURCE_IN_SOLN rs)
{
  ZOR_WORKLOAD_REQUIREMENT wr;
  int i;
  MArrayForEach(rs->workload_requirements, wr, i)
  {
    MArrayFree(wr->children);
    free(wr);
  }
  MArrayClear(rs->workload_requirements);
}

// Precondition: no task is assigned. The monitor arrays are freed but not the monitors in them.
// Demand chunks are deleted last first, as in the drop.
void ZorResourceInSolnDelete(ZOR_RESOURCE_IN_SOLN rs)
{
  MAssert(MArraySize(rs->assigned_tasks) == 0,
    "ZorResourceInSolnDelete internal error");
  MArrayFree(rs->assigned_tasks);
  MArrayFree(rs->monitors);
  MArrayFree(rs->attached);
  ZorWorkloadRequirementsFree(rs);
  MArrayFree(rs->workload_requirements);
  while( MArraySize(rs->demand_chunks) > 0 )
    ZorMatchingDemandChunkDelete(MArrayRemoveLast(rs->demand_chunks));
  MArrayFree(rs->demand_chunks);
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
  // Gives "-" when the resource has no id, so debug output always has something to print.
  return ZorResourceId(rs->resource) != NULL ? ZorResourceId(rs->resource) :
                                               "-";
}

int ZorResourceInSolnAssignedTaskCount(ZOR_RESOURCE_IN_SOLN rs)
{
  return MArraySize(rs->assigned_tasks);
}

// i must be in range 0 to the assigned task count minus 1.
ZOR_TASK ZorResourceInSolnAssignedTask(ZOR_RESOURCE_IN_SOLN rs, int i)
{
  return MArrayGet(rs->assigned_tasks, i);
}

ZOR_TIMETABLE_MONITOR ZorResourceInSolnTimetableMonitor(ZOR_RESOURCE_IN_SOLN rs)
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

// Sums over the registered monitors, not the attached ones. With no monitors the cost is 0.
zor_cost ZorResourceInSolnCost(ZOR_RESOURCE_IN_SOLN rs)
{
  ZOR_MONITOR m;
  int i;
  zor_cost res = 0;
  MArrayForEach(rs->monitors, m, i)
    res += ZorMonitorCost(m);
  return res;
}

// Same sum as above, counting only the monitors whose tag equals tag.
zor_cost ZorResourceInSolnMonitorCost(ZOR_RESOURCE_IN_SOLN rs,
  zor_monitor_tag tag)
{
  ZOR_MONITOR m;
  int i;
  zor_cost res = 0;
  MArrayForEach(rs->monitors, m, i)
    if( ZorMonitorTag(m) == tag )
      res += ZorMonitorCost(m);
  return res;
}

// Finds the record through the resource's instance index. The public queries below all go through
// this lookup.
static ZOR_RESOURCE_IN_SOLN ZorSolnResourceInSolnOf(ZOR_SOLN soln,
  ZOR_RESOURCE r)
{
  return ZorSolnResourceInSoln(soln, ZorResourceInstanceIndex(r));
}

ZOR_TIMETABLE_MONITOR ZorResourceTimetableMonitor(ZOR_SOLN soln, ZOR_RESOURCE r)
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

// A verbosity of 0 or less prints nothing. A negative indent prints only the id. Otherwise a
// bracketed block lists the attached monitors, not the registered ones.
void ZorResourceInSolnDebug(ZOR_RESOURCE_IN_SOLN rs, int verbosity, int indent,
  FILE *fp)
{
  int i;
  if( verbosity <= 0 )
    return;
  if( indent < 0 )
    fprintf(fp, "%s", ZorResourceInSolnId(rs));
  else
  {
    fprintf(fp, "%*s[ Resource %s\n", indent, "", ZorResourceInSolnId(rs));
    for( i = 0; i < MArraySize(rs->attached); i++ )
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
  // The task is listed before the monitors hear of it, so a monitor that looks at the list already
  // sees it.
  MArrayAddLast(rs->assigned_tasks, task);
  for( i = 0; i < MArraySize(rs->attached); i++ )
    ZorMonitorAssignResource(MArrayGet(rs->attached, i), task, rs->resource);
}

/* The monitors hear of the loss while the task is listed. The search runs
   from the back: a task just assigned is usually the first to go again. */
void ZorResourceInSolnUnAssignResource(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task)
{
  int i;
  for( i = 0; i < MArraySize(rs->attached); i++ )
    ZorMonitorUnAssignResource(MArrayGet(rs->attached, i), task, rs->resource);
  // Fails the assertion below if the task was never listed. The loop returns at the first match,
  // so a task listed twice loses one entry.
  for( i = MArraySize(rs->assigned_tasks) - 1; i >= 0; i-- )
    if( MArrayGet(rs->assigned_tasks, i) == task )
    {
      MArrayRemoveFast(rs->assigned_tasks, i);
      return;
    }
  MAssert(false, "ZorResourceInSolnUnAssignResource internal error");
}

// The original task stays listed. The new task is added, so both pieces are counted from now on.
void ZorResourceInSolnSplitTask(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  ZOR_TASK new_task)
{
  int i;
  MArrayAddLast(rs->assigned_tasks, new_task);
  for( i = 0; i < MArraySize(rs->attached); i++ )
    ZorMonitorSplitTask(MArrayGet(rs->attached, i), task, new_task);
}

// absorbed_task must be listed, or the assertion fails. It leaves the list before the monitors are
// told, while task stays listed.
void ZorResourceInSolnMergeTask(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  ZOR_TASK absorbed_task)
{
  int i;
  MAssert(MArrayRemove(rs->assigned_tasks, absorbed_task),
    "ZorResourceInSolnMergeTask internal error");
  for( i = 0; i < MArraySize(rs->attached); i++ )
    ZorMonitorMergeTask(MArrayGet(rs->attached, i), task, absorbed_task);
}

// A time change alters nothing here. It is only passed on, in attach order.
void ZorResourceInSolnAssignTime(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  int assigned_time_index)
{
  int i;
  for( i = 0; i < MArraySize(rs->attached); i++ )
    ZorMonitorTaskAssignTime(MArrayGet(rs->attached, i), task,
      assigned_time_index);
}

void ZorResourceInSolnUnAssignTime(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  int assigned_time_index)
{
  int i;
  for( i = 0; i < MArraySize(rs->attached); i++ )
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
  // Registering only counts m in the cost sums. Hearing of tasks needs a separate attach.
  MArrayAddLast(rs->monitors, m);
}

// m must be registered, or the assertion fails.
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
  // The five tags below are served by the timetable. Limit workload and timetable monitors join
  // attached and replay the current tasks. Any other tag fails the assertion.
  switch( ZorMonitorTag(m) )
  {
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      // The timetable is attached to the solution only if it is not attached already, so later
      // attaches of such monitors skip that step.
      if( !ZorMonitorAttachedToSoln(ZorMonitorOfTimetable(rs->timetable)) )
        ZorMonitorAttachToSoln(ZorMonitorOfTimetable(rs->timetable));
      ZorTimetableMonitorAttachMonitor(rs->timetable, m);
      break;
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
    case ZOR_TIMETABLE_MONITOR_TAG:
      // m is added first and then told of each task already listed, in list order, so it catches
      // up to the present state.
      MArrayAddLast(rs->attached, m);
      for( i = 0; i < MArraySize(rs->assigned_tasks); i++ )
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
  // Mirrors the attach: the timetable's monitors detach through the timetable. Direct monitors
  // leave attached and then hear an unassign for each listed task.
  switch( ZorMonitorTag(m) )
  {
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      ZorTimetableMonitorDetachMonitor(rs->timetable, m);
      break;
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
    case ZOR_TIMETABLE_MONITOR_TAG:
      // m must be attached, or the assertion fails. It leaves the list first, so the replayed
      // unassigns reach only m.
      MAssert(MArrayRemove(rs->attached, m),
        "ZorResourceInSolnDetachMonitor internal error");
      for( i = 0; i < MArraySize(rs->assigned_tasks); i++ )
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

/* A requirement's copy: the same num, the copy's time group and
   originating monitor, no children (they are rebuilt when a list ends). */
static ZOR_WORKLOAD_REQUIREMENT ZorWorkloadRequirementCopy(ZOR_SOLN soln,
  ZOR_WORKLOAD_REQUIREMENT wr)
{
  ZOR_WORKLOAD_REQUIREMENT copy;
  copy = (ZOR_WORKLOAD_REQUIREMENT) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorWorkloadRequirementCopy: out of memory");
  copy->num = wr->num;
  copy->time_group = ZorSolnTimeGroupCopyPhase1(soln, wr->time_group);
  copy->originating_monitor = wr->originating_monitor == NULL ?
    NULL :
    ZorMonitorCopyPhase1(wr->originating_monitor);
  MArrayInit(copy->children);
  return copy;
}

// Phase 1 is memoised through rs->copy, so any number of calls return one copy. It must not run
// while requirements are being added. The copy keeps demand_dropped but never adding.
ZOR_RESOURCE_IN_SOLN ZorResourceInSolnCopyPhase1(ZOR_RESOURCE_IN_SOLN rs)
{
  ZOR_RESOURCE_IN_SOLN copy;
  ZOR_TASK task;
  ZOR_MONITOR m;
  ZOR_WORKLOAD_REQUIREMENT wr;
  ZOR_MATCHING_DEMAND_CHUNK dc;
  int i;
  if( rs->copy != NULL )
    return rs->copy;
  MAssert(!rs->adding,
    "ZorSolnCopy called when currently adding workload requirements");
  copy = (ZOR_RESOURCE_IN_SOLN) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorResourceInSolnCopyPhase1: out of memory");
  // rs->copy is set before the parts are copied. A task or monitor whose copy leads back to this
  // record then gets the copy being built instead of recursing without end.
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
  MArrayInit(copy->workload_requirements);
  MArrayForEach(rs->workload_requirements, wr, i)
    MArrayAddLast(copy->workload_requirements,
      ZorWorkloadRequirementCopy(rs->soln, wr));
  MArrayInit(copy->demand_chunks);
  MArrayForEach(rs->demand_chunks, dc, i)
    MArrayAddLast(copy->demand_chunks, ZorMatchingDemandChunkCopyPhase1(dc));
  copy->adding = false;
  copy->demand_dropped = rs->demand_dropped;
  copy->copy = NULL;
  return copy;
}

// Does nothing unless phase 1 left a copy, so a record reached by several paths is finished only
// once. It visits the same objects phase 1 copied, except the requirements, which phase 1 copied
// fully.
void ZorResourceInSolnCopyPhase2(ZOR_RESOURCE_IN_SOLN rs)
{
  ZOR_TASK task;
  ZOR_MONITOR m;
  ZOR_MATCHING_DEMAND_CHUNK dc;
  int i;
  if( rs->copy == NULL )
    return;
  rs->copy = NULL;
  MArrayForEach(rs->assigned_tasks, task, i)
    ZorTaskCopyPhase2(task);
  ZorTimetableMonitorCopyPhase2(rs->timetable);
  MArrayForEach(rs->monitors, m, i)
    ZorMonitorCopyPhase2(m);
  MArrayForEach(rs->attached, m, i)
    ZorMonitorCopyPhase2(m);
  MArrayForEach(rs->demand_chunks, dc, i)
    ZorMatchingDemandChunkCopyPhase2(dc);
}

/*****************************************************************************/
/*                                                                           */
/*  Workload requirements                                                    */
/*                                                                           */
/*****************************************************************************/

int ZorResourceInSolnWorkloadRequirementCount(ZOR_RESOURCE_IN_SOLN rs)
{
  return MArraySize(rs->workload_requirements);
}

// Returns the i-th requirement's fields through the three pointers. i must be in range.
void ZorResourceInSolnWorkloadRequirement(ZOR_RESOURCE_IN_SOLN rs, int i,
  int *num, ZOR_TIME_GROUP *tg, ZOR_MONITOR *originating_monitor)
{
  ZOR_WORKLOAD_REQUIREMENT wr = MArrayGet(rs->workload_requirements, i);
  *num = wr->num;
  *tg = wr->time_group;
  *originating_monitor = wr->originating_monitor;
}

/* The demand monitors of the old list stay until the new list ends. */
void ZorResourceInSolnBeginWorkloadRequirements(ZOR_RESOURCE_IN_SOLN rs)
{
  MAssert(!rs->adding,
    "ZorSolnMatchingBeginWorkloadRequirements called out of order");
  ZorWorkloadRequirementsFree(rs);
  rs->demand_dropped = false;
  rs->adding = true;
}

// num must lie from 0 to the number of times in tg. With a 5-time group, num 5 is accepted and num
// 6 fails the assertion. The requirement is appended, so the list keeps the order of adding.
void ZorResourceInSolnAddWorkloadRequirement(ZOR_RESOURCE_IN_SOLN rs, int num,
  ZOR_TIME_GROUP tg, ZOR_MONITOR originating_monitor)
{
  ZOR_WORKLOAD_REQUIREMENT wr;
  MAssert(rs->adding,
    "ZorSolnMatchingAddWorkloadRequirement called out of order");
  MAssert(num >= 0 && num <= ZorTimeGroupTimeCount(tg),
    "ZorSolnMatchingAddWorkloadRequirement invalid num");
  wr = (ZOR_WORKLOAD_REQUIREMENT) malloc(sizeof(*wr));
  MAssert(wr != NULL, "ZorSolnMatchingAddWorkloadRequirement: out of memory");
  wr->num = num;
  wr->time_group = tg;
  wr->originating_monitor = originating_monitor;
  MArrayInit(wr->children);
  MArrayAddLast(rs->workload_requirements, wr);
}

/* Deletes the workload demand monitors (other registered monitors keep
   their order) and then the demand chunks, last first. */
void ZorResourceInSolnMatchingDropWorkloadDemand(ZOR_RESOURCE_IN_SOLN rs)
{
  ZOR_MONITOR m;
  int i = 0;
  while( i < MArraySize(rs->monitors) )
  {
    m = MArrayGet(rs->monitors, i);
    if( ZorMonitorTag(m) == ZOR_WORKLOAD_DEMAND_MONITOR_TAG )
      ZorWorkloadDemandMonitorDelete((ZOR_WORKLOAD_DEMAND_MONITOR) m);
    else
      i++;
  }
  while( MArraySize(rs->demand_chunks) > 0 )
    ZorMatchingDemandChunkDelete(MArrayRemoveLast(rs->demand_chunks));
  // Marked only when requirements remain. An empty list therefore needs a new Begin before End.
  if( MArraySize(rs->workload_requirements) > 0 )
    rs->demand_dropped = true;
}

// Makes demand nodes for wr's subtree, children first, and returns how many the subtree made. s
// counts the nodes made for nested groups. k = times in the group minus num minus s. For 10 times,
// num 6 and a child that made 2 nodes, k = 10 - 6 - 2 = 2 and the function returns 4. When k is 0
// or less, no chunk is made.
int ZorWorkloadRequirementToDemandNodes(ZOR_WORKLOAD_REQUIREMENT wr,
  ZOR_RESOURCE_IN_SOLN rs)
{
  ZOR_SOLN soln = rs->soln;
  ZOR_WORKLOAD_REQUIREMENT child;
  ZOR_MATCHING_DEMAND_CHUNK dc;
  ZOR_WORKLOAD_DEMAND_MONITOR m;
  int s = 0, k, i;
  MArrayForEach(wr->children, child, i)
    s += ZorWorkloadRequirementToDemandNodes(child, rs);
  k = (ZorTimeGroupTimeCount(wr->time_group) - wr->num) - s;
  if( k <= 0 )
    return s;
  // A matching is needed only when some demand is actually made. A tree whose k values are all 0
  // or less never reaches this assertion.
  MAssert(soln->matching != NULL,
    "ZorWorkloadRequirementToDemandNodes: no matching");
  dc = ZorMatchingDemandChunkMake(soln->matching, NULL, 0,
    ZorInstanceResourceCount(ZorSolnInstance(soln)),
    ZorTimeGroupTimeIndexes(wr->time_group));
  MArrayAddLast(rs->demand_chunks, dc);
  // k monitors share the one chunk. Each becomes a child of the solution's group monitor and is
  // attached at once.
  for( i = 0; i < k; i++ )
  {
    m = ZorWorkloadDemandMonitorMake(soln, dc, rs, wr->time_group,
      wr->originating_monitor);
    ZorGroupMonitorAddChildMonitor(ZorSolnAsGroupMonitor(soln),
      (ZOR_MONITOR) m);
    ZorMonitorAttachToSoln((ZOR_MONITOR) m);
  }
  return s + k;
}

/* Places wr in the forest whose roots are *roots: it takes as children
   the entries of a level that its group contains, or goes down into the
   one entry whose group contains it; false when its group crosses an
   entry's group without nesting (it is then left out). */
static bool ZorWorkloadRequirementPlace(ZOR_WORKLOAD_REQUIREMENT wr,
  MArray(ZOR_WORKLOAD_REQUIREMENT) * roots)
{
  MArray(ZOR_WORKLOAD_REQUIREMENT) *level = roots;
  ZOR_WORKLOAD_REQUIREMENT x, e;
  int m, g, i, kept;
  for( ;; )
  {
    // m counts the entries of this level whose groups meet wr's group, and g counts those lying
    // inside it. e is the last entry that meets it.
    m = g = 0;
    e = NULL;
    MArrayForEach(*level, x, i)
      if( !ZorTimeGroupDisjoint(x->time_group, wr->time_group) )
      {
        m++;
        e = x;
        if( ZorTimeGroupSubset(x->time_group, wr->time_group) )
          g++;
      }
    // This also covers an empty level, where m and g are both 0. If level is {A={1,2}, B={5}} and
    // wr is {1,2,3}, then m = g = 1, A becomes wr's child, and the level becomes {B, wr}. With
    // equal groups, the later requirement becomes the parent.
    if( m == g )
    {
      // The kept entries are compacted in place, in their old order, before wr is appended at the
      // end.
      kept = 0;
      MArrayForEach(*level, x, i)
        if( ZorTimeGroupSubset(x->time_group, wr->time_group) )
          MArrayAddLast(wr->children, x);
        else
          MArrayPut(*level, kept++, x);
      MArrayDropFromEnd(*level, MArraySize(*level) - kept);
      MArrayAddLast(*level, wr);
      return true;
    }
    // wr can descend only into a single overlapping entry that contains it. With A={1,2} and
    // wr={1}, it descends. With wr={2,5}, it is refused.
    if( m == 1 && ZorTimeGroupSubset(wr->time_group, e->time_group) )
      level = &e->children;
    else
      return false;
  }
}

/* The old demand goes, the requirements are arranged by nesting, and each
   root makes the demand nodes of its tree. After the matching was ended
   and begun again, the kept list may be ended again without a Begin to
   rebuild its demand. */
void ZorResourceInSolnEndWorkloadRequirements(ZOR_RESOURCE_IN_SOLN rs)
{
  MArray(ZOR_WORKLOAD_REQUIREMENT) roots;
  ZOR_WORKLOAD_REQUIREMENT wr;
  int i;
  MAssert(rs->soln->matching != NULL,
    "ZorResourceInSolnEndWorkloadRequirements called when no matching");
  MAssert(rs->adding || rs->demand_dropped,
    "ZorSolnMatchingEndWorkloadRequirements called out of order");
  rs->adding = false;
  rs->demand_dropped = false;
  ZorResourceInSolnMatchingDropWorkloadDemand(rs);
  // The drop just above sets demand_dropped again whenever requirements exist, so it is cleared a
  // second time.
  rs->demand_dropped = false;
  MArrayInit(roots);
  MArrayForEach(rs->workload_requirements, wr, i)
  {
    // Children are cleared first, because nesting is rebuilt from scratch on every End. The result
    // of the placement is ignored, so a requirement that crosses another requirement produces no
    // demand.
    MArrayClear(wr->children);
    ZorWorkloadRequirementPlace(wr, &roots);
  }
  MArrayForEach(roots, wr, i)
    ZorWorkloadRequirementToDemandNodes(wr, rs);
  MArrayFree(roots);
}

// Treats each node of every demand chunk as a workload demand monitor and gives it weight. With no
// chunks, nothing changes.
void ZorResourceInSolnMatchingSetWeight(ZOR_RESOURCE_IN_SOLN rs,
  zor_cost weight)
{
  ZOR_MATCHING_DEMAND_CHUNK dc;
  int i, j;
  MArrayForEach(rs->demand_chunks, dc, i)
    for( j = 0; j < ZorMatchingDemandChunkNodeCount(dc); j++ )
      ZorWorkloadDemandMonitorSetWeight(
        (ZOR_WORKLOAD_DEMAND_MONITOR) ZorMatchingDemandChunkNode(dc, j),
        weight);
}
