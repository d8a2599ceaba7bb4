/*
 * zor_task_tree.cpp - one tasking per resource type, and its task tree.
 *
 * The general solver makes a tasking for each resource type, in an order
 * that puts wholly preassigned types first, and shapes its tasks into a
 * task tree.  For now the tree holds the preassignments only: every
 * preassigned task without an assignment gets its resource.  The
 * constraint jobs (prefer-resources bounds, avoid-split-assignments
 * leaders) and the tightening to resource partitions come with the
 * task-tree module proper; the flags that ask for them are accepted and
 * passed over until then.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

/* wholly preassigned types first, then more avoid-split-assignments
   constraints first, then smaller index */
int ZorResourceTypeCmp(const void *t1, const void *t2)
{
  ZOR_RESOURCE_TYPE rt1 = *(ZOR_RESOURCE_TYPE *) t1;
  ZOR_RESOURCE_TYPE rt2 = *(ZOR_RESOURCE_TYPE *) t2;
  bool p1 = ZorResourceTypeDemandIsAllPreassigned(rt1);
  bool p2 = ZorResourceTypeDemandIsAllPreassigned(rt2);
  if( p1 != p2 )
    return p1 ? -1 : 1;
  if( ZorResourceTypeAvoidSplitAssignmentsCount(rt1) !=
      ZorResourceTypeAvoidSplitAssignmentsCount(rt2) )
    return ZorResourceTypeAvoidSplitAssignmentsCount(rt2) -
      ZorResourceTypeAvoidSplitAssignmentsCount(rt1);
  return ZorResourceTypeIndex(rt1) - ZorResourceTypeIndex(rt2);
}

ZOR_TASKING ZorTaskingMakeFromResourceType(ZOR_SOLN soln,
  ZOR_RESOURCE_TYPE rt)
{
  ZOR_TASKING tasking = ZorTaskingMake(soln, rt);
  ZOR_TASK task;  int i;
  for( i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    task = ZorSolnTask(soln, i);
    if( !ZorTaskAssignIsFixed(task) &&
        (rt == NULL || ZorTaskResourceType(task) == rt) )
      ZorTaskingAddTask(tasking, task);
  }
  return tasking;
}

/* every preassigned task of the tasking without an assignment gets its
   resource; a refusal leaves the task as it was */
static void ZorTaskingAssignPreassignedResources(ZOR_TASKING tasking)
{
  ZOR_TASK task;  ZOR_RESOURCE r;  int i;
  for( i = 0; i < ZorTaskingTaskCount(tasking); i++ )
  {
    task = ZorTaskingTask(tasking, i);
    if( ZorTaskAsst(task) == NULL && ZorTaskIsPreassigned(task, &r) )
      ZorTaskAssignResource(task, r);
  }
}

bool ZorTaskingMakeTaskTree(ZOR_TASKING tasking, unsigned int flags,
  ZOR_TASK_BOUND_GROUP tbg, ZOR_OPTIONS options)
{
  ZorTaskingAssignPreassignedResources(tasking);
  return true;
}

void ZorTaskTreeMake(ZOR_SOLN soln, unsigned int flags, ZOR_OPTIONS options)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  MArray(ZOR_RESOURCE_TYPE) types;  ZOR_RESOURCE_TYPE rt;  int i;
  MArrayInit(types);
  for( i = 0; i < ZorInstanceResourceTypeCount(ins); i++ )
    MArrayAddLast(types, ZorInstanceResourceType(ins, i));
  MArraySort(types, &ZorResourceTypeCmp);
  MAssert(ZorSolnTaskingCount(soln) == 0, "ZorTaskTreeMake: soln has tasking");
  MArrayForEach(types, rt, i)
    ZorTaskingMakeTaskTree(ZorTaskingMakeFromResourceType(soln, rt), flags,
      NULL, options);
  MArrayFree(types);
}
