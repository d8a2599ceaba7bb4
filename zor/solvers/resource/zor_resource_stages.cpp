/*
 * zor_resource_stages.cpp - assigning resources to a tasking in three
 * stages, and the final task unassignment trials.
 *
 * Stage 1 builds the tasking's task tree, makes a first assignment (most
 * constrained first, or packing for types with avoid split assignments
 * constraints) and repairs it with demand protected by the resource
 * invariant.  Stage 2 serves the types with avoid split assignments
 * constraints: split assignments, release of the avoid split grouping, a
 * repair, an optional rematch and resource pair repair.  Stage 3 lifts
 * the invariant and the bounds of the unassigned tasks and repairs again.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

bool ZorTaskingAssignResourcesStage1(ZOR_TASKING tasking, ZOR_OPTIONS options)
{
  ZOR_RESOURCE_TYPE rt = ZorTaskingResourceType(tasking);
  ZorOptionsSetResourceInvariant(options, true);
  ZorTaskingMakeTaskTree(tasking, 15, NULL, options);
  if( rt != NULL && ZorResourceTypeAvoidSplitAssignmentsCount(rt) <= 0 )
    ZorMostConstrainedFirstAssignResources(tasking);
  else
    ZorResourcePackAssignResources(tasking);
  ZorEjectionChainRepairResources(tasking, options);
  return true;
}

bool ZorTaskingAssignResourcesStage2(ZOR_TASKING tasking, ZOR_OPTIONS options)
{
  ZOR_RESOURCE_TYPE rt = ZorTaskingResourceType(tasking);
  MAssert(rt != NULL,
    "ZorTaskingAssignResourcesStage2: tasking has no resource type");
  if( ZorResourceTypeAvoidSplitAssignmentsCount(rt) <= 0 )
    return true;
  ZorFindSplitResourceAssignments(tasking);
  ZorTaskingAllowSplitAssignments(tasking, false);
  ZorEjectionChainRepairResources(tasking, options);
  if( ZorOptionsResourceRematch(options) )
    ZorResourceRematch(tasking, options);
  ZorResourcePairRepair(tasking, options);
  return true;
}

bool ZorTaskingAssignResourcesStage3(ZOR_TASKING tasking, ZOR_OPTIONS options)
{
  ZorOptionsSetResourceInvariant(options, false);
  ZorTaskingEnlargeDomains(tasking, true);
  ZorEjectionChainRepairResources(tasking, options);
  return true;
}

bool ZorTaskingAssignResources(ZOR_TASKING tasking, ZOR_OPTIONS options)
{
  ZorTaskingAssignResourcesStage1(tasking, options);
  ZorTaskingAssignResourcesStage2(tasking, options);
  ZorTaskingAssignResourcesStage3(tasking, options);
  return true;
}

bool ZorSolnTryTaskUnAssignments(ZOR_SOLN soln)
{
  ZOR_TASK task, target;
  ZOR_RESOURCE r;
  zor_cost cost;
  int i;
  bool res = false;
  for( i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    task = ZorSolnTask(soln, i);
    target = ZorTaskAsst(task);
    cost = ZorSolnCost(soln);
    if( target == NULL || ZorTaskIsPreassigned(task, &r) ||
      !ZorTaskUnAssign(task) )
      continue;
    if( ZorCostCmp(ZorSolnCost(soln), cost) < 0 )
      res = true;
    else
      MAssert(ZorTaskAssign(task, target),
        "ZorSolnTryTaskUnAssignments internal error");
  }
  return res;
}
