/*
 * zor_resource_rematch.cpp - reassigning the tasks of a tasking around
 * its defective tasks by a minimum-cost bipartite matching.
 *
 * For each distinct set of times occupied by a defective task, the tasks
 * of the tasking that overlap it are grouped by the resource they hold
 * (each unassigned task alone), unassigned, and handed out again by a
 * weighted matching between the groups and the resources whose cost is
 * the solution's cost after a trial assignment.  The new arrangement
 * stands only when the cost fell.  A resource holding a fixed or
 * preassigned task there keeps its tasks and is offered to nobody.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

// After ZorRematchTimeSetMake the times are sorted by index, with no repeats.
typedef MArray(ZOR_TIME) ZOR_REMATCH_TIME_SET;

// Tasks taken out together. A resource node collects all overlapping tasks holding that resource;
// an unassigned node holds one task. fixed_count counts fixed or preassigned tasks, and any such
// task keeps the node out of the matching.
typedef struct zor_rematch_demand_node_rec {
  bool unassigned_node;
  MArray(ZOR_TASK) tasks;
  int fixed_count;
  ZOR_WMATCH_NODE wmatch_node;
} * ZOR_REMATCH_DEMAND_NODE;

// Pairs a resource with its own demand node, so the resource is offered only when that node holds
// no fixed task.
typedef struct zor_rematch_supply_rec {
  ZOR_RESOURCE resource;
  ZOR_REMATCH_DEMAND_NODE demand_node;
  ZOR_WMATCH_NODE wmatch_node;
} * ZOR_REMATCH_SUPPLY;

// supplies and demand_nodes are indexed by resource instance index, with NULL for resources of
// another type. Entries of demand_nodes past those are extra nodes for unassigned tasks, reused
// for each time set; next_extra is the next one to hand out.
typedef struct zor_rematch_solver_rec {
  ZOR_TASKING tasking;
  MArray(ZOR_REMATCH_TIME_SET *) time_sets;
  MArray(ZOR_REMATCH_SUPPLY) supplies;
  MArray(ZOR_REMATCH_DEMAND_NODE) demand_nodes;
  int next_extra;
} * ZOR_REMATCH_SOLVER;

/*****************************************************************************/
/*                                                                           */
/*  Defective tasks and time sets                                            */
/*                                                                           */
/*****************************************************************************/

bool TaskAssignmentIsDefective(ZOR_TASK task)
{
  ZOR_SOLN soln = ZorTaskSoln(task);
  ZOR_EVENT_RESOURCE er;
  int i;
  for( i = 0; i < ZorTaskDemandMonitorCount(task); i++ )
    if( ZorMonitorCost(ZorTaskDemandMonitor(task, i)) > 0 )
      return true;
  er = ZorTaskEventResource(task);
  if( er != NULL )
    for( i = 0; i < ZorSolnEventResourceMonitorCount(soln, er); i++ )
      if( ZorMonitorCost(ZorSolnEventResourceMonitor(soln, er, i)) > 0 )
        return true;
  for( i = 0; i < ZorTaskAssignedToCount(task); i++ )
    if( TaskAssignmentIsDefective(ZorTaskAssignedTo(task, i)) )
      return true;
  return false;
}

static int ZorRematchTimeIncreasingIndexCmp(const void *t1, const void *t2)
{
  return ZorTimeIndex(*(ZOR_TIME *) t1) - ZorTimeIndex(*(ZOR_TIME *) t2);
}

static void ZorRematchTimeSetAddTimesRecursive(ZOR_REMATCH_TIME_SET *ts,
  ZOR_TASK task)
{
  ZOR_MEET meet = ZorTaskMeet(task);
  ZOR_TIME t;
  int i;
  // The i-th time is i steps past the start. For example, start 7 with duration 2 gives 7 and 8; a
  // child task at 8 adds 8 again, and MArraySortUnique drops the repeat.
  if( meet != NULL && ZorMeetAsstTime(meet) != NULL )
    for( i = 0; i < ZorMeetDuration(meet); i++ )
    {
      t = ZorTimeNeighbour(ZorMeetAsstTime(meet), i);
      MAssert(t != NULL, "ZorRematchTimeSetAddTimesRecursive: time off end");
      MArrayAddLast(*ts, t);
    }
  for( i = 0; i < ZorTaskAssignedToCount(task); i++ )
    ZorRematchTimeSetAddTimesRecursive(ts, ZorTaskAssignedTo(task, i));
}

static ZOR_REMATCH_TIME_SET *ZorRematchTimeSetMake(ZOR_TASK task)
{
  ZOR_REMATCH_TIME_SET *res =
    (ZOR_REMATCH_TIME_SET *) malloc(sizeof(ZOR_REMATCH_TIME_SET));
  MAssert(res != NULL, "ZorResourceRematch: out of memory");
  MArrayInit(*res);
  ZorRematchTimeSetAddTimesRecursive(res, task);
  MArraySortUnique(*res, &ZorRematchTimeIncreasingIndexCmp);
  return res;
}

static void ZorRematchTimeSetDelete(ZOR_REMATCH_TIME_SET *ts)
{
  MArrayFree(*ts);
  free(ts);
}

/* a task of no meet, or of a meet without a time, occupies no time; the
   tasks assigned to it are examined all the same */
static bool ZorTimeSetOverlapsTask(ZOR_REMATCH_TIME_SET *ts, ZOR_TASK task)
{
  ZOR_MEET meet = ZorTaskMeet(task);
  ZOR_TIME t, t2;
  int i, j;
  if( meet != NULL && ZorMeetAsstTime(meet) != NULL )
    for( i = 0; i < ZorMeetDuration(meet); i++ )
    {
      t = ZorTimeNeighbour(ZorMeetAsstTime(meet), i);
      MAssert(t != NULL, "ZorRematchTimeSetAddTimesRecursive: time off end");
      // Scans the set linearly for each time the meet occupies.
      MArrayForEach(*ts, t2, j)
        if( t2 == t )
          return true;
    }
  for( i = 0; i < ZorTaskAssignedToCount(task); i++ )
    if( ZorTimeSetOverlapsTask(ts, ZorTaskAssignedTo(task, i)) )
      return true;
  return false;
}

// Orders by size, then by time indices in turn; it returns 0 only for identical sets, which lets
// it find duplicates after sorting.
static int ZorRematchTimeSetCmp(const void *t1, const void *t2)
{
  ZOR_REMATCH_TIME_SET *ts1 = *(ZOR_REMATCH_TIME_SET **) t1;
  ZOR_REMATCH_TIME_SET *ts2 = *(ZOR_REMATCH_TIME_SET **) t2;
  int i, d;
  if( MArraySize(*ts1) != MArraySize(*ts2) )
    return MArraySize(*ts1) - MArraySize(*ts2);
  for( i = 0; i < MArraySize(*ts1); i++ )
  {
    d = ZorTimeIndex(MArrayGet(*ts1, i)) - ZorTimeIndex(MArrayGet(*ts2, i));
    if( d != 0 )
      return d;
  }
  return 0;
}

/*****************************************************************************/
/*                                                                           */
/*  Demand nodes                                                             */
/*                                                                           */
/*****************************************************************************/

static ZOR_REMATCH_DEMAND_NODE ZorRematchDemandNodeMake(bool unassigned_node)
{
  ZOR_REMATCH_DEMAND_NODE res = (ZOR_REMATCH_DEMAND_NODE) malloc(
    sizeof(struct zor_rematch_demand_node_rec));
  MAssert(res != NULL, "ZorResourceRematch: out of memory");
  res->unassigned_node = unassigned_node;
  MArrayInit(res->tasks);
  res->fixed_count = 0;
  res->wmatch_node = NULL;
  return res;
}

static void ZorRematchDemandNodeDelete(ZOR_REMATCH_DEMAND_NODE d)
{
  MArrayFree(d->tasks);
  free(d);
}

static void ZorRematchDemandNodeAddTask(ZOR_REMATCH_DEMAND_NODE d,
  ZOR_TASK task)
{
  ZOR_RESOURCE r;
  MArrayAddLast(d->tasks, task);
  // The assertion requires that fixed or preassigned tasks occur only in resource nodes.
  if( ZorTaskAssignIsFixed(task) || ZorTaskIsPreassigned(task, &r) )
  {
    MAssert(!d->unassigned_node, "ZorRematchDemandNodeAddTask internal error");
    d->fixed_count++;
  }
}

// All or nothing: if any task refuses r, the earlier ones are unassigned in reverse order and
// false is returned with none assigned.
static bool ZorRematchDemandNodeAssignTasks(ZOR_REMATCH_DEMAND_NODE d,
  ZOR_RESOURCE r)
{
  ZOR_TASK task;
  int i, j;
  MArrayForEach(d->tasks, task, i)
    if( !ZorTaskAssignResource(task, r) )
    {
      for( j = i - 1; j >= 0; j-- )
        MAssert(ZorTaskUnAssignResource(MArrayGet(d->tasks, j)),
          "ZorRematchDemandNodeAssignTasks internal error");
      return false;
    }
  return true;
}

static void ZorRematchDemandNodeUnAssignTasks(ZOR_REMATCH_DEMAND_NODE d)
{
  ZOR_TASK task;
  int i;
  // Nodes with fixed tasks must never be emptied.
  MAssert(d->fixed_count == 0,
    "ZorRematchDemandNodeUnAssignTasks internal error 1");
  MArrayForEachReverse(d->tasks, task, i)
    MAssert(ZorTaskUnAssignResource(task),
      "ZorRematchDemandNodeUnAssignTasks internal error 2");
}

/*****************************************************************************/
/*                                                                           */
/*  The matching's edge and cost functions                                   */
/*                                                                           */
/*****************************************************************************/

bool ZorResourceRematchEdgeFn(void *demand_back, void *supply_back,
  int64_t *cost)
{
  ZOR_REMATCH_DEMAND_NODE d = (ZOR_REMATCH_DEMAND_NODE) demand_back;
  ZOR_REMATCH_SUPPLY s = (ZOR_REMATCH_SUPPLY) supply_back;
  ZOR_SOLN soln;
  zor_cost init_cost;
  MAssert(cost != NULL, "ZorResourceRematchEdgeFn internal error 1");
  MAssert(MArraySize(d->tasks) > 0,
    "ZorResourceRematchEdgeFn internal error 2");
  soln = ZorTaskSoln(MArrayFirst(d->tasks));
  init_cost = ZorSolnCost(soln);
  if( ZorRematchDemandNodeAssignTasks(d, s->resource) )
  {
    *cost = ZorSolnCost(soln);
    ZorRematchDemandNodeUnAssignTasks(d);
    MAssert(ZorSolnCost(soln) == init_cost,
      "ZorResourceRematchEdgeFn internal error 6");
    return true;
  }
  MAssert(ZorSolnCost(soln) == init_cost,
    "ZorResourceRematchEdgeFn internal error 4");
  return false;
}

void ZorRematchCostDebug(int64_t cost, FILE *fp)
{
  fprintf(fp, "%.5f", ZorCostShow(cost));
}

/*****************************************************************************/
/*                                                                           */
/*  One time set                                                             */
/*                                                                           */
/*****************************************************************************/

static bool ZorRematchNodeTakesPart(ZOR_REMATCH_DEMAND_NODE d)
{
  // A node takes part only if it exists, is nonempty and holds no fixed task.
  return d != NULL && MArraySize(d->tasks) > 0 && d->fixed_count == 0;
}

static void ZorResourceRematchTimeSet(ZOR_REMATCH_SOLVER rs,
  ZOR_REMATCH_TIME_SET *ts)
{
  ZOR_SOLN soln = ZorTaskingSoln(rs->tasking);
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  int resource_count = ZorInstanceResourceCount(ins);
  ZOR_REMATCH_SUPPLY s;
  ZOR_REMATCH_DEMAND_NODE d;
  ZOR_TASK task;
  ZOR_RESOURCE r;
  ZOR_WMATCH wm;
  ZOR_MARK mark;
  zor_cost init_cost;
  int64_t c;
  int i;
  bool some;

  /* a clean slate */
  init_cost = ZorSolnCost(soln);
  // Clears the state left by the previous time set; resource nodes are emptied but kept.
  MArrayForEach(rs->supplies, s, i)
    if( s != NULL )
      s->wmatch_node = NULL;
  MArrayForEach(rs->demand_nodes, d, i)
    if( d != NULL )
    {
      MArrayClear(d->tasks);
      d->fixed_count = 0;
      d->wmatch_node = NULL;
    }
  // Extras are handed out again from the first one after the resource entries.
  rs->next_extra = resource_count;

  /* the tasks overlapping ts, by the resource they hold */
  for( i = 0; i < ZorTaskingTaskCount(rs->tasking); i++ )
  {
    task = ZorTaskingTask(rs->tasking, i);
    if( !ZorTimeSetOverlapsTask(ts, task) )
      continue;
    r = ZorTaskAsstResource(task);
    if( r != NULL )
    {
      d = MArrayGet(rs->demand_nodes, ZorResourceInstanceIndex(r));
      // A held resource must be of the tasking's type, so its node exists.
      MAssert(d != NULL, "ZorRematchSolverSolveTimeSet: internal error 1");
    }
    else
    {
      MAssert(rs->next_extra <= MArraySize(rs->demand_nodes),
        "ZorRematchSolverSolveTimeSet: internal error 2");
      // When every extra made so far is in use, one more is added.
      if( rs->next_extra == MArraySize(rs->demand_nodes) )
        MArrayAddLast(rs->demand_nodes, ZorRematchDemandNodeMake(true));
      d = MArrayGet(rs->demand_nodes, rs->next_extra);
      rs->next_extra++;
    }
    ZorRematchDemandNodeAddTask(d, task);
  }

  /* out with the tasks of the resources that take part */
  mark = ZorMarkBegin(soln);
  some = false;
  for( i = 0; i < rs->next_extra; i++ )
  {
    d = MArrayGet(rs->demand_nodes, i);
    if( ZorRematchNodeTakesPart(d) )
    {
      some = true;
      if( !d->unassigned_node )
        ZorRematchDemandNodeUnAssignTasks(d);
    }
  }

  if( some )
  {
    wm = ZorWMatchMake((void *) rs, NULL, NULL, NULL, &ZorResourceRematchEdgeFn,
      &ZorRematchCostDebug, 0);
    // Resources whose node holds a fixed task are not offered. Resources with no tasks here have
    // empty, unfixed nodes and are offered.
    MArrayForEach(rs->supplies, s, i)
      if( s != NULL && s->demand_node->fixed_count == 0 )
        s->wmatch_node = ZorWMatchSupplyNodeMake(wm, (void *) s, NULL);
    for( i = 0; i < rs->next_extra; i++ )
    {
      d = MArrayGet(rs->demand_nodes, i);
      if( ZorRematchNodeTakesPart(d) )
        d->wmatch_node = ZorWMatchDemandNodeMake(wm, (void *) d, NULL, 0);
    }
    // Matched nodes get their resource; unmatched ones stay unassigned.
    for( i = 0; i < rs->next_extra; i++ )
    {
      d = MArrayGet(rs->demand_nodes, i);
      if( ZorRematchNodeTakesPart(d) )
      {
        s = (ZOR_REMATCH_SUPPLY) ZorWMatchDemandNodeAssignedTo(d->wmatch_node,
          &c);
        if( s != NULL )
        {
          MAssert(ZorRematchDemandNodeAssignTasks(d, s->resource),
            "ZorResourceRematchTimeSet internal error");
        }
      }
    }
    // The attempt is kept only on a strict drop: from 30 to 28 it stands, while 30 to 30 is
    // undone.
    ZorMarkEnd(mark, ZorCostCmp(ZorSolnCost(soln), init_cost) >= 0);
    ZorWMatchDelete(wm);
  }
  else
    ZorMarkEnd(mark, false);
  MAssert(ZorCostCmp(ZorSolnCost(soln), init_cost) <= 0,
    "ZorResourceRematchTimeSet internal error 2");
}

/*****************************************************************************/
/*                                                                           */
/*  The solver                                                               */
/*                                                                           */
/*****************************************************************************/

bool ZorResourceRematch(ZOR_TASKING tasking, ZOR_OPTIONS options)
{
  ZOR_SOLN soln = ZorTaskingSoln(tasking);
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_RESOURCE_TYPE rt = ZorTaskingResourceType(tasking);
  struct zor_rematch_solver_rec rs_rec;
  ZOR_REMATCH_SOLVER rs = &rs_rec;
  ZOR_REMATCH_TIME_SET *ts;
  ZOR_REMATCH_SUPPLY s;
  ZOR_REMATCH_DEMAND_NODE d;
  ZOR_RESOURCE r;
  ZOR_TASK task;
  int i;

  /* the time sets of the defective tasks, each once */
  rs->tasking = tasking;
  MArrayInit(rs->time_sets);
  for( i = 0; i < ZorTaskingTaskCount(tasking); i++ )
  {
    task = ZorTaskingTask(tasking, i);
    if( TaskAssignmentIsDefective(task) )
      MArrayAddLast(rs->time_sets, ZorRematchTimeSetMake(task));
  }
  if( MArraySize(rs->time_sets) == 0 )
  {
    MArrayFree(rs->time_sets);
    return true;
  }
  // Sorting puts equal sets next to each other. Deletion runs backwards, so entries not yet
  // compared keep their places.
  MArraySort(rs->time_sets, &ZorRematchTimeSetCmp);
  for( i = MArraySize(rs->time_sets) - 1; i > 0; i-- )
    if( ZorRematchTimeSetCmp(&MArrayGet(rs->time_sets, i - 1),
          &MArrayGet(rs->time_sets, i)) == 0 )
    {
      ZorRematchTimeSetDelete(MArrayGet(rs->time_sets, i));
      MArrayDeleteAndShift(rs->time_sets, i);
    }

  /* supply records and resource demand nodes */
  MArrayInit(rs->supplies);
  MArrayInit(rs->demand_nodes);
  // rt NULL admits every resource of the instance.
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    r = ZorInstanceResource(ins, i);
    if( rt != NULL && ZorResourceResourceType(r) != rt )
    {
      MArrayAddLast(rs->supplies, (ZOR_REMATCH_SUPPLY) NULL);
      MArrayAddLast(rs->demand_nodes, (ZOR_REMATCH_DEMAND_NODE) NULL);
      continue;
    }
    s = (ZOR_REMATCH_SUPPLY) malloc(sizeof(struct zor_rematch_supply_rec));
    MAssert(s != NULL, "ZorResourceRematch: out of memory");
    d = ZorRematchDemandNodeMake(false);
    s->resource = r;
    s->demand_node = d;
    s->wmatch_node = NULL;
    MArrayAddLast(rs->supplies, s);
    MArrayAddLast(rs->demand_nodes, d);
  }
  rs->next_extra = MArraySize(rs->demand_nodes);

  // Each distinct time set is handled once, smaller sets first, each against the state the earlier
  // ones left.
  MArrayForEach(rs->time_sets, ts, i)
    ZorResourceRematchTimeSet(rs, ts);

  /* everything made goes */
  MArrayForEach(rs->time_sets, ts, i)
    ZorRematchTimeSetDelete(ts);
  MArrayFree(rs->time_sets);
  MArrayForEach(rs->supplies, s, i)
    if( s != NULL )
      free(s);
  MArrayFree(rs->supplies);
  MArrayForEach(rs->demand_nodes, d, i)
    if( d != NULL )
      ZorRematchDemandNodeDelete(d);
  MArrayFree(rs->demand_nodes);
  return true;
}
