/*
 * zor_most_constrained_first.cpp - most-constrained-first assignment of
 * resources to the task groups of a tasking.
 *
 * The task groups and the resources of their domains form a bipartite
 * graph whose edges are the assignments that would add no matching defect
 * and would strictly lower the solution's cost.  A priority queue keyed by
 * a group's edges minus the tasks it still has to place serves the most
 * constrained group first; it takes one of its cheapest resources,
 * preferring one that another piece of the same event resource already
 * holds.  After an assignment only the edges of the resource just used are
 * tested again at once; every other edge is tested again when its group
 * reaches the front of the queue.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

typedef struct zor_mcf_resource_node_rec *ZOR_MCF_RESOURCE_NODE;

/* a task group with at least one unassigned task, and its edges */
typedef struct zor_mcf_group_node_rec {
  int index;
  ZOR_TASK_GROUP task_group;
  int unassigned_count;
  MArray(ZOR_MCF_RESOURCE_NODE) edges;
} * ZOR_MCF_GROUP_NODE;

/* a resource of some group's domain, and its edges */
struct zor_mcf_resource_node_rec {
  ZOR_RESOURCE resource;
  MArray(ZOR_MCF_GROUP_NODE) edges;
};

/*****************************************************************************/
/*                                                                           */
/*  Nodes, edges and the queue's callbacks                                   */
/*                                                                           */
/*****************************************************************************/

static int64_t ZorTaskGroupNodeKey(void *entry)
{
  ZOR_MCF_GROUP_NODE g = (ZOR_MCF_GROUP_NODE) entry;
  return (int64_t) MArraySize(g->edges) - (int64_t) g->unassigned_count;
}

static int ZorTaskGroupNodeIndex(void *entry)
{
  return ((ZOR_MCF_GROUP_NODE) entry)->index;
}

static void ZorTaskGroupNodeSetIndex(void *entry, int index)
{
  ((ZOR_MCF_GROUP_NODE) entry)->index = index;
}

static ZOR_MCF_GROUP_NODE ZorMcfGroupNodeMake(ZOR_TASK_GROUP tg)
{
  ZOR_MCF_GROUP_NODE res =
    (ZOR_MCF_GROUP_NODE) malloc(sizeof(struct zor_mcf_group_node_rec));
  MAssert(res != NULL, "ZorMostConstrainedFirstAssignResources: out of memory");
  res->index = 0;
  res->task_group = tg;
  res->unassigned_count = ZorTaskGroupUnassignedTaskCount(tg);
  MArrayInit(res->edges);
  return res;
}

static ZOR_MCF_RESOURCE_NODE ZorMcfResourceNodeMake(ZOR_RESOURCE r)
{
  ZOR_MCF_RESOURCE_NODE res =
    (ZOR_MCF_RESOURCE_NODE) malloc(sizeof(struct zor_mcf_resource_node_rec));
  MAssert(res != NULL, "ZorMostConstrainedFirstAssignResources: out of memory");
  res->resource = r;
  MArrayInit(res->edges);
  return res;
}

static void ZorAddEdge(ZOR_MCF_GROUP_NODE g, ZOR_MCF_RESOURCE_NODE rn)
{
  MArrayAddLast(g->edges, rn);
  MArrayAddLast(rn->edges, g);
}

/* removes the edge from both lists, keeping the order of the others */
static void ZorDeleteEdge(ZOR_MCF_GROUP_NODE g, ZOR_MCF_RESOURCE_NODE rn)
{
  int pos;
  MAssert(MArrayContains(g->edges, rn, &pos), "ZorDeleteEdge internal error 1");
  MArrayDeleteAndShift(g->edges, pos);
  MAssert(MArrayContains(rn->edges, g, &pos), "ZorDeleteEdge internal error 2");
  MArrayDeleteAndShift(rn->edges, pos);
}

static int ZorSolnDefects(ZOR_SOLN soln)
{
  return ZorSolnHasMatching(soln) ? ZorSolnMatchingDefectCount(soln) : 0;
}

/* true when assigning rn's resource to g adds no matching defect and
   strictly lowers the cost, which *cost then holds; tried within a
   matching mark and taken back */
static bool ZorEdgeAssignable(ZOR_MCF_GROUP_NODE g, ZOR_MCF_RESOURCE_NODE rn,
  ZOR_SOLN soln, zor_cost *cost)
{
  zor_cost init_cost;
  int init_defects, defects;
  bool res = false;
  ZorSolnMatchingMarkBegin(soln);
  init_cost = ZorSolnCost(soln);
  init_defects = ZorSolnDefects(soln);
  if( ZorTaskGroupAssign(g->task_group, rn->resource) )
  {
    *cost = ZorSolnCost(soln);
    defects = ZorSolnDefects(soln);
    ZorTaskGroupUnAssign(g->task_group, rn->resource);
    res = defects <= init_defects && ZorCostCmp(*cost, init_cost) < 0;
  }
  ZorSolnMatchingMarkEnd(soln, true);
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Following the resources of other pieces of an event resource            */
/*                                                                           */
/*****************************************************************************/

bool ZorTaskWantsResource(ZOR_TASK task, ZOR_RESOURCE r)
{
  ZOR_SOLN soln = ZorTaskSoln(task);
  ZOR_EVENT_RESOURCE er = ZorTaskEventResource(task);
  int i;
  if( er != NULL )
    for( i = 0; i < ZorEventResourceTaskCount(soln, er); i++ )
      if( ZorTaskAsstResource(ZorEventResourceTask(soln, er, i)) == r )
        return true;
  for( i = 0; i < ZorTaskAssignedToCount(task); i++ )
    if( ZorTaskWantsResource(ZorTaskAssignedTo(task, i), r) )
      return true;
  return false;
}

/*****************************************************************************/
/*                                                                           */
/*  The solver                                                               */
/*                                                                           */
/*****************************************************************************/

/* the first unassigned task of s's group gets one of the cheapest
   resources of s's edges that still pass; false when none passes */
static bool ZorMcfServe(ZOR_MCF_GROUP_NODE s, ZOR_SOLN soln,
  MArray(ZOR_MCF_RESOURCE_NODE) * least, ZOR_MCF_RESOURCE_NODE *chosen)
{
  ZOR_MCF_RESOURCE_NODE rn;
  ZOR_TASK task;
  zor_cost cost, best_cost = 0;
  int i;

  /* the edges that still pass, keeping those of least trial cost */
  MArrayClear(*least);
  i = 0;
  while( i < MArraySize(s->edges) )
  {
    rn = MArrayGet(s->edges, i);
    if( !ZorEdgeAssignable(s, rn, soln, &cost) )
    {
      ZorDeleteEdge(s, rn);
      continue;
    }
    if( MArraySize(*least) == 0 || ZorCostCmp(cost, best_cost) < 0 )
    {
      MArrayClear(*least);
      best_cost = cost;
    }
    if( ZorCostCmp(cost, best_cost) == 0 )
      MArrayAddLast(*least, rn);
    i++;
  }
  if( MArraySize(*least) == 0 )
    return false;

  /* the task, and a resource it wants if there is one */
  task = NULL;
  for( i = 0; i < ZorTaskGroupTaskCount(s->task_group) && task == NULL; i++ )
    if( ZorTaskAsst(ZorTaskGroupTask(s->task_group, i)) == NULL )
      task = ZorTaskGroupTask(s->task_group, i);
  MAssert(task != NULL,
    "ZorMostConstrainedFirstAssignResources internal error 1");
  *chosen = MArrayFirst(*least);
  MArrayForEach(*least, rn, i)
    if( ZorTaskWantsResource(task, rn->resource) )
    {
      *chosen = rn;
      break;
    }
  MAssert(ZorTaskAssignResource(task, (*chosen)->resource),
    "ZorMostConstrainedFirstAssignResources internal err 2");
  return true;
}

bool ZorMostConstrainedFirstAssignResources(ZOR_TASKING tasking)
{
  ZOR_SOLN soln = ZorTaskingSoln(tasking);
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_TASK_GROUPS task_groups;
  ZOR_TASK_GROUP tg;
  ZOR_RESOURCE_GROUP domain;
  ZOR_RESOURCE r;
  ZOR_PRIQUEUE queue;
  ZOR_MCF_GROUP_NODE g, s;
  ZOR_MCF_RESOURCE_NODE rn, chosen;
  zor_cost cost;
  int i, j;
  MArray(ZOR_MCF_GROUP_NODE) group_nodes;
  MArray(ZOR_MCF_RESOURCE_NODE) resource_nodes, least;

  /* a group node for every group with an unassigned task */
  task_groups = ZorTaskGroupsMakeFromTasking(tasking);
  MArrayInit(group_nodes);
  for( i = 0; i < ZorTaskGroupsTaskGroupCount(task_groups); i++ )
  {
    tg = ZorTaskGroupsTaskGroup(task_groups, i);
    if( ZorTaskGroupUnassignedTaskCount(tg) > 0 )
      MArrayAddLast(group_nodes, ZorMcfGroupNodeMake(tg));
  }

  /* the edges, with resource nodes made on first use */
  MArrayInit(resource_nodes);
  MArrayFill(resource_nodes, ZorInstanceResourceCount(ins),
    (ZOR_MCF_RESOURCE_NODE) NULL);
  MArrayForEach(group_nodes, g, i)
  {
    domain = ZorTaskGroupDomain(g->task_group);
    for( j = 0; j < ZorResourceGroupResourceCount(domain); j++ )
    {
      r = ZorResourceGroupResource(domain, j);
      rn = MArrayGet(resource_nodes, ZorResourceInstanceIndex(r));
      if( rn == NULL )
      {
        rn = ZorMcfResourceNodeMake(r);
        MArrayPut(resource_nodes, ZorResourceInstanceIndex(r), rn);
      }
      if( ZorEdgeAssignable(g, rn, soln, &cost) )
        ZorAddEdge(g, rn);
    }
  }

  /* serve the most constrained group until none is left */
  queue = ZorPriQueueMake(&ZorTaskGroupNodeKey, &ZorTaskGroupNodeIndex,
    &ZorTaskGroupNodeSetIndex);
  MArrayForEach(group_nodes, g, i)
    ZorPriQueueInsert(queue, g);
  MArrayInit(least);
  while( !ZorPriQueueEmpty(queue) )
  {
    s = (ZOR_MCF_GROUP_NODE) ZorPriQueueDeleteMin(queue);
    if( MArraySize(s->edges) == 0 || !ZorMcfServe(s, soln, &least, &chosen) )
      continue;
    ZorDeleteEdge(s, chosen);
    s->unassigned_count--;
    if( s->unassigned_count <= 0 )
    {
      while( MArraySize(s->edges) > 0 )
        ZorDeleteEdge(s, MArrayLast(s->edges));
    }
    else
      ZorPriQueueInsert(queue, s);

    /* the other groups' edges to the resource just used */
    i = 0;
    while( i < MArraySize(chosen->edges) )
    {
      g = MArrayGet(chosen->edges, i);
      MAssert(g != s,
        "ZorMostConstrainedFirstAssignResources internal error 3");
      if( !ZorEdgeAssignable(g, chosen, soln, &cost) )
      {
        ZorDeleteEdge(g, chosen);
        ZorPriQueueNotifyKeyChange(queue, g);
      }
      else
        i++;
    }
  }

  /* free everything */
  ZorPriQueueDelete(queue);
  MArrayForEach(group_nodes, g, i)
  {
    MArrayFree(g->edges);
    free(g);
  }
  MArrayForEach(resource_nodes, rn, i)
    if( rn != NULL )
    {
      MArrayFree(rn->edges);
      free(rn);
    }
  MArrayFree(group_nodes);
  MArrayFree(resource_nodes);
  MArrayFree(least);
  ZorTaskGroupsDelete(task_groups);
  return true;
}
