/*
 * zor_resource_pack.cpp - resource packing: assigning the task groups of a
 * tasking one resource at a time.
 *
 * A resource's candidates are the groups it could take without adding a
 * matching defect or raising the cost.  The resources are served least in
 * demand first (candidate duration minus free duration, smallest first);
 * each is filled with the set of its candidates that carries the most
 * demand, found by a take-or-skip search over its first candidates,
 * completed greedily.  A group whose tasks are all placed leaves the other
 * resources' candidate lists, lowering their keys.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* the search branches over this many candidates, then goes greedily */
#define ZOR_RESOURCE_PACK_DEPTH 8

typedef struct zor_pack_solver_rec *ZOR_PACK_SOLVER;
typedef struct zor_pack_group_node_rec *ZOR_PACK_GROUP_NODE;
typedef struct zor_pack_resource_node_rec *ZOR_PACK_RESOURCE_NODE;

struct zor_pack_solver_rec {
  ZOR_TASKING tasking;
  MArray(ZOR_PACK_GROUP_NODE) group_nodes;
  MArray(ZOR_PACK_RESOURCE_NODE) resource_nodes;
  ZOR_PRIQUEUE queue;
};

/* a task group with an unassigned task; order is its place when made,
   which breaks ties of goodness */
struct zor_pack_group_node_rec {
  ZOR_PACK_SOLVER solver;
  ZOR_TASK_GROUP task_group;
  int goodness;
  int order;
  MArray(ZOR_PACK_RESOURCE_NODE) candidates;
};

struct zor_pack_resource_node_rec {
  ZOR_PACK_SOLVER solver;
  ZOR_RESOURCE resource;
  MArray(ZOR_PACK_GROUP_NODE) candidates;
  int candidate_duration;
  int free_duration;
  int index;
  MArray(ZOR_PACK_GROUP_NODE) assigned;
  int assigned_demand;
  MArray(ZOR_PACK_GROUP_NODE) best;
  int best_demand;
};

/*****************************************************************************/
/*                                                                           */
/*  Resource nodes and the queue's callbacks                                 */
/*                                                                           */
/*****************************************************************************/

static int64_t ZorResourceNodeKey(void *entry)
{
  ZOR_PACK_RESOURCE_NODE n = (ZOR_PACK_RESOURCE_NODE) entry;
  return (int64_t) n->candidate_duration - (int64_t) n->free_duration;
}

static int ZorResourceNodeIndex(void *entry)
{
  return ((ZOR_PACK_RESOURCE_NODE) entry)->index;
}

static void ZorResourceNodeSetIndex(void *entry, int index)
{
  ((ZOR_PACK_RESOURCE_NODE) entry)->index = index;
}

static void ZorResourceNodeNotifyKeyChange(ZOR_PACK_RESOURCE_NODE n)
{
  if( n->index != 0 )
    ZorPriQueueNotifyKeyChange(n->solver->queue, n);
}

/* the times of the instance less those the resource's workload demand
   monitors take, less the durations of the tasks it already holds (each
   task holding it directly counts with everything below it) */
static int ZorResourceFreeDuration(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  ZOR_TASK cycle_task = ZorSolnResourceCycleTask(soln, r);
  ZOR_TASK task;
  int i, res;
  res = ZorInstanceTimeCount(ZorSolnInstance(soln));
  for( i = 0; i < ZorSolnResourceMonitorCount(soln, r); i++ )
    if( ZorMonitorTag(ZorSolnResourceMonitor(soln, r, i)) ==
      ZOR_WORKLOAD_DEMAND_MONITOR_TAG )
      res--;
  for( i = 0; i < ZorResourceAssignedTaskCount(soln, r); i++ )
  {
    task = ZorResourceAssignedTask(soln, r, i);
    if( ZorTaskAsst(task) == cycle_task )
      res -= ZorTaskTotalDuration(task);
  }
  return res;
}

static ZOR_PACK_RESOURCE_NODE ZorResourceNodeMake(ZOR_PACK_SOLVER ps,
  ZOR_RESOURCE r)
{
  ZOR_PACK_RESOURCE_NODE res =
    (ZOR_PACK_RESOURCE_NODE) malloc(sizeof(struct zor_pack_resource_node_rec));
  MAssert(res != NULL, "ZorResourceNodeMake: out of memory");
  res->solver = ps;
  res->resource = r;
  MArrayInit(res->candidates);
  res->candidate_duration = 0;
  res->free_duration = ZorResourceFreeDuration(ZorTaskingSoln(ps->tasking), r);
  res->index = 0;
  MArrayInit(res->assigned);
  res->assigned_demand = 0;
  MArrayInit(res->best);
  res->best_demand = 0;
  MArrayAddLast(ps->resource_nodes, res);
  return res;
}

static void ZorResourceNodeDelete(ZOR_PACK_RESOURCE_NODE n)
{
  ZOR_PACK_GROUP_NODE g;
  int pos;
  MAssert(MArrayContains(n->solver->resource_nodes, n, &pos),
    "ZorPackSolverDeleteResourceNode internal error");
  MArrayDeleteAndShift(n->solver->resource_nodes, pos);
  while( MArraySize(n->candidates) > 0 )
  {
    g = MArrayRemoveLast(n->candidates);
    MAssert(MArrayContains(g->candidates, n, &pos),
      "ZorTaskGroupNodeDeleteResourceNode internal error");
    MArrayDeleteAndShift(g->candidates, pos);
  }
  MArrayFree(n->candidates);
  MArrayFree(n->assigned);
  MArrayFree(n->best);
  free(n);
}

/*****************************************************************************/
/*                                                                           */
/*  Group nodes                                                              */
/*                                                                           */
/*****************************************************************************/

/* the largest demand of the first movable meets of the group's tasks */
static int ZorTaskGroupGoodness(ZOR_TASK_GROUP tg)
{
  ZOR_MEET meet;
  int i, offset, res = 0;
  for( i = 0; i < ZorTaskGroupTaskCount(tg); i++ )
  {
    meet = ZorTaskMeet(ZorTaskGroupTask(tg, i));
    if( meet == NULL )
      continue;
    meet = ZorMeetFirstMovable(meet, &offset);
    if( meet != NULL && ZorMeetDemand(meet) > res )
      res = ZorMeetDemand(meet);
  }
  return res;
}

static ZOR_PACK_GROUP_NODE ZorTaskGroupNodeMake(ZOR_PACK_SOLVER ps,
  ZOR_TASK_GROUP tg)
{
  ZOR_PACK_GROUP_NODE res =
    (ZOR_PACK_GROUP_NODE) malloc(sizeof(struct zor_pack_group_node_rec));
  MAssert(res != NULL, "ZorTaskGroupNodeMake: out of memory");
  res->solver = ps;
  res->task_group = tg;
  res->goodness = ZorTaskGroupGoodness(tg);
  res->order = MArraySize(ps->group_nodes);
  MArrayInit(res->candidates);
  MArrayAddLast(ps->group_nodes, res);
  return res;
}

/* larger goodness first; equal goodness keeps the earlier order */
static int ZorTaskGroupNodeDecreasingGoodnessCmp(const void *t1, const void *t2)
{
  ZOR_PACK_GROUP_NODE g1 = *(ZOR_PACK_GROUP_NODE *) t1;
  ZOR_PACK_GROUP_NODE g2 = *(ZOR_PACK_GROUP_NODE *) t2;
  if( g1->goodness != g2->goodness )
    return g2->goodness - g1->goodness;
  return g1->order - g2->order;
}

static void ZorTaskGroupNodeAddCandidate(ZOR_PACK_GROUP_NODE g,
  ZOR_PACK_RESOURCE_NODE n)
{
  MArrayAddLast(g->candidates, n);
  MArrayAddLast(n->candidates, g);
  n->candidate_duration += ZorTaskGroupTotalDuration(g->task_group);
}

/* g leaves the solver and its candidates' lists, lowering their keys */
static void ZorTaskGroupNodeDelete(ZOR_PACK_GROUP_NODE g)
{
  ZOR_PACK_RESOURCE_NODE n;
  int pos;
  MAssert(MArrayContains(g->solver->group_nodes, g, &pos),
    "ZorPackSolverDeleteTaskGroupNode internal error");
  MArrayDeleteAndShift(g->solver->group_nodes, pos);
  while( MArraySize(g->candidates) > 0 )
  {
    n = MArrayRemoveLast(g->candidates);
    MAssert(MArrayContains(n->candidates, g, &pos),
      "ZorResourceNodeDeleteTaskGroupNode internal error");
    MArrayDeleteAndShift(n->candidates, pos);
    n->candidate_duration -= ZorTaskGroupTotalDuration(g->task_group);
    ZorResourceNodeNotifyKeyChange(n);
  }
  MArrayFree(g->candidates);
  free(g);
}

static int ZorPackDefects(ZOR_SOLN soln)
{
  return ZorSolnHasMatching(soln) ? ZorSolnMatchingDefectCount(soln) : 0;
}

/* assigns n's resource to g's group when it fits in n's free time, adds
   no matching defect and does not raise the cost */
static bool ZorTaskGroupNodeAssign(ZOR_PACK_GROUP_NODE g,
  ZOR_PACK_RESOURCE_NODE n)
{
  ZOR_SOLN soln = ZorTaskingSoln(g->solver->tasking);
  int duration = ZorTaskGroupTotalDuration(g->task_group);
  int init_defects;
  zor_cost init_cost;
  if( n->free_duration < duration ||
    !ZorResourceGroupContains(ZorTaskGroupDomain(g->task_group), n->resource) )
    return false;
  init_defects = ZorPackDefects(soln);
  init_cost = ZorSolnCost(soln);
  if( !ZorTaskGroupAssign(g->task_group, n->resource) )
    return false;
  if( ZorPackDefects(soln) > init_defects ||
    ZorCostCmp(ZorSolnCost(soln), init_cost) > 0 )
  {
    ZorTaskGroupUnAssign(g->task_group, n->resource);
    return false;
  }
  MArrayAddLast(n->assigned, g);
  n->assigned_demand += g->goodness;
  n->free_duration -= duration;
  ZorResourceNodeNotifyKeyChange(n);
  return true;
}

static void ZorTaskGroupNodeUnAssign(ZOR_PACK_GROUP_NODE g,
  ZOR_PACK_RESOURCE_NODE n)
{
  int pos;
  for( pos = MArraySize(n->assigned) - 1; pos >= 0; pos-- )
    if( MArrayGet(n->assigned, pos) == g )
      break;
  MAssert(pos >= 0, "ZorResourceNodeUnAssignTaskGroupNode internal error");
  MArrayDeleteAndShift(n->assigned, pos);
  n->assigned_demand -= g->goodness;
  n->free_duration += ZorTaskGroupTotalDuration(g->task_group);
  ZorResourceNodeNotifyKeyChange(n);
  ZorTaskGroupUnAssign(g->task_group, n->resource);
}

/*****************************************************************************/
/*                                                                           */
/*  The search                                                               */
/*                                                                           */
/*****************************************************************************/

/* the set of n's candidates from position i on that carries the most
   demand, recorded in n's best list when it beats what is there; each
   candidate is taken or skipped while depth lasts, and from depth 0 on
   every candidate that fits is taken.  The solution is left as found. */
static void ZorDoResourcePack(ZOR_PACK_RESOURCE_NODE n, int i, int depth)
{
  ZOR_PACK_GROUP_NODE g;
  for( ;; )
  {
    if( n->assigned_demand > n->best_demand )
    {
      MArrayClear(n->best);
      MArrayAppend(n->best, n->assigned);
      n->best_demand = n->assigned_demand;
    }
    if( i >= MArraySize(n->candidates) || n->free_duration <= 0 )
      return;
    g = MArrayGet(n->candidates, i);
    i++;
    if( depth > 0 )
    {
      if( ZorTaskGroupNodeAssign(g, n) )
      {
        ZorDoResourcePack(n, i, depth - 1);
        ZorTaskGroupNodeUnAssign(g, n);
      }
    }
    else if( ZorTaskGroupNodeAssign(g, n) )
    {
      ZorDoResourcePack(n, i, depth);
      ZorTaskGroupNodeUnAssign(g, n);
      return;
    }
  }
}

/* fills n with its best set of candidates; the groups left with no
   unassigned task leave every candidate list */
static void ZorResourceNodeServe(ZOR_PACK_RESOURCE_NODE n)
{
  ZOR_PACK_GROUP_NODE g;
  MArray(ZOR_PACK_GROUP_NODE) done;
  int i;
  MArraySort(n->candidates, &ZorTaskGroupNodeDecreasingGoodnessCmp);
  MArrayClear(n->assigned);
  MArrayClear(n->best);
  n->assigned_demand = n->best_demand = 0;
  ZorDoResourcePack(n, 0, ZOR_RESOURCE_PACK_DEPTH);
  MArrayInit(done);
  MArrayForEach(n->best, g, i)
  {
    MAssert(ZorTaskGroupNodeAssign(g, n), "ZorResourcePack internal error");
    if( ZorTaskGroupUnassignedTaskCount(g->task_group) == 0 )
      MArrayAddLast(done, g);
  }
  MArrayClear(n->assigned);
  MArrayClear(n->best);
  MArrayForEach(done, g, i)
    ZorTaskGroupNodeDelete(g);
  MArrayFree(done);
}

/*****************************************************************************/
/*                                                                           */
/*  The solver                                                               */
/*                                                                           */
/*****************************************************************************/

bool ZorResourcePackAssignResources(ZOR_TASKING tasking)
{
  struct zor_pack_solver_rec ps;
  ZOR_TASK_GROUPS task_groups;
  ZOR_TASK_GROUP tg;
  ZOR_RESOURCE_TYPE rt;
  ZOR_PACK_GROUP_NODE g;
  ZOR_PACK_RESOURCE_NODE n;
  MArray(ZOR_RESOURCE_TYPE) types;
  int i, j, pos;

  /* the group nodes, by decreasing goodness */
  ps.tasking = tasking;
  MArrayInit(ps.group_nodes);
  MArrayInit(ps.resource_nodes);
  ps.queue = ZorPriQueueMake(&ZorResourceNodeKey, &ZorResourceNodeIndex,
    &ZorResourceNodeSetIndex);
  task_groups = ZorTaskGroupsMakeFromTasking(tasking);
  for( i = 0; i < ZorTaskGroupsTaskGroupCount(task_groups); i++ )
  {
    tg = ZorTaskGroupsTaskGroup(task_groups, i);
    if( ZorTaskGroupUnassignedTaskCount(tg) > 0 )
      ZorTaskGroupNodeMake(&ps, tg);
  }
  MArraySort(ps.group_nodes, &ZorTaskGroupNodeDecreasingGoodnessCmp);

  /* a resource node for every resource of the groups' types, with its
     candidates found by trial, queued */
  MArrayInit(types);
  MArrayForEach(ps.group_nodes, g, i)
  {
    rt = ZorResourceGroupResourceType(ZorTaskGroupDomain(g->task_group));
    if( !MArrayContains(types, rt, &pos) )
      MArrayAddLast(types, rt);
  }
  MArrayForEach(types, rt, i)
    for( j = 0; j < ZorResourceTypeResourceCount(rt); j++ )
    {
      n = ZorResourceNodeMake(&ps, ZorResourceTypeResource(rt, j));
      int k;
      MArrayForEach(ps.group_nodes, g, k)
        if( ZorTaskGroupNodeAssign(g, n) )
        {
          ZorTaskGroupNodeUnAssign(g, n);
          ZorTaskGroupNodeAddCandidate(g, n);
        }
      ZorPriQueueInsert(ps.queue, n);
    }
  MArrayFree(types);

  /* serve each resource once, least in demand first */
  while( !ZorPriQueueEmpty(ps.queue) )
    ZorResourceNodeServe(
      (ZOR_PACK_RESOURCE_NODE) ZorPriQueueDeleteMin(ps.queue));

  /* free everything */
  ZorPriQueueDelete(ps.queue);
  ps.queue = NULL;
  while( MArraySize(ps.group_nodes) > 0 )
    ZorTaskGroupNodeDelete(MArrayLast(ps.group_nodes));
  while( MArraySize(ps.resource_nodes) > 0 )
    ZorResourceNodeDelete(MArrayLast(ps.resource_nodes));
  MArrayFree(ps.group_nodes);
  MArrayFree(ps.resource_nodes);
  ZorTaskGroupsDelete(task_groups);
  return true;
}
