/*
 * zor_task_bound.cpp - task bounds: a resource group restricting the
 * tasks it bounds. A task's domain is the intersection of its bounds'
 * groups, or the full group of its resource type when it has none. Bound
 * changes are kernel operations that marks undo.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_task_i.h"

/*****************************************************************************/
/*                                                                           */
/*  The solution's list of task bounds                                       */
/*                                                                           */
/*****************************************************************************/

void ZorSolnAddTaskBound(ZOR_SOLN soln, ZOR_TASK_BOUND tb)
{
  tb->soln = soln;
  tb->soln_index = MArraySize(soln->task_bounds);
  MArrayAddLast(soln->task_bounds, tb);
}

void ZorSolnDeleteTaskBound(ZOR_SOLN soln, ZOR_TASK_BOUND tb)
{
  // ZorSolnAddTaskBound sets soln_index to the bound's slot in soln->task_bounds, so removal needs
  // no search. After the fast removal, whatever bound now sits in slot pos has had its slot
  // changed, so its index is reset to match. The -1 left in the removed bound makes
  // ZorTaskBoundIsLive fail for it.
  int pos = tb->soln_index;
  MAssert(pos >= 0 && pos < MArraySize(soln->task_bounds) &&
      MArrayGet(soln->task_bounds, pos) == tb,
    "ZorSolnDeleteTaskBound internal error");
  MArrayRemoveFast(soln->task_bounds, pos);
  if( pos < MArraySize(soln->task_bounds) )
    MArrayGet(soln->task_bounds, pos)->soln_index = pos;
  tb->soln_index = -1;
}

/*****************************************************************************/
/*                                                                           */
/*  Record operations and accessors                                          */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN ZorTaskBoundSoln(ZOR_TASK_BOUND tb)
{
  return tb->soln;
}

int ZorTaskBoundSolnIndex(ZOR_TASK_BOUND tb)
{
  return tb->soln_index;
}

ZOR_RESOURCE_GROUP ZorTaskBoundResourceGroup(ZOR_TASK_BOUND tb)
{
  return tb->resource_group;
}

int ZorTaskBoundTaskCount(ZOR_TASK_BOUND tb)
{
  return MArraySize(tb->tasks);
}

ZOR_TASK ZorTaskBoundTask(ZOR_TASK_BOUND tb, int i)
{
  return MArrayGet(tb->tasks, i);
}

int ZorTaskBoundReferenceCount(ZOR_TASK_BOUND tb)
{
  return tb->reference_count;
}

void ZorTaskBoundSetSoln(ZOR_TASK_BOUND tb, ZOR_SOLN soln)
{
  tb->soln = soln;
}

void ZorTaskBoundSetSolnIndex(ZOR_TASK_BOUND tb, int soln_index)
{
  tb->soln_index = soln_index;
}

void ZorTaskBoundReferenceCountIncrement(ZOR_TASK_BOUND tb)
{
  tb->reference_count++;
}

void ZorTaskBoundReferenceCountDecrement(ZOR_TASK_BOUND tb)
{
  // When the count drops to zero the bound is put on the solution's free list rather than freed,
  // and ZorTaskBoundMake can hand it out again. The assertion catches a decrement of a bound whose
  // count is already zero.
  MAssert(tb->reference_count > 0,
    "ZorTaskBoundReferenceCountDecrement internal error");
  if( --tb->reference_count == 0 )
    ZorSolnAddTaskBoundToFreeList(tb->soln, tb);
}

// Frees the bound's storage without touching the solution's list, so it is only for a bound that
// is no longer in that list.
void ZorTaskBoundUnMake(ZOR_TASK_BOUND tb)
{
  MArrayFree(tb->tasks);
  free(tb);
}

/* A bound is live while it lies in its solution's list. */
static bool ZorTaskBoundIsLive(ZOR_TASK_BOUND tb)
{
  // All three tests are needed: soln_index is -1 after deletion, and the last test rejects an
  // index that now names another bound.
  return tb->soln_index >= 0 &&
    tb->soln_index < MArraySize(tb->soln->task_bounds) &&
    MArrayGet(tb->soln->task_bounds, tb->soln_index) == tb;
}

void ZorTaskBoundAddTask(ZOR_TASK_BOUND tb, ZOR_TASK task)
{
  MAssert(ZorTaskBoundIsLive(tb), "ZorTaskBoundAddTask internal error");
  MArrayAddLast(tb->tasks, task);
}

void ZorTaskBoundDeleteTask(ZOR_TASK_BOUND tb, ZOR_TASK task)
{
  int pos;
  MAssert(ZorTaskBoundIsLive(tb), "ZorTaskBoundDeleteTask internal error 1");
  MAssert(MArrayContains(tb->tasks, task, &pos),
    "ZorTaskBoundDeleteTask internal error 2");
  MArrayRemoveFast(tb->tasks, pos);
}

/*****************************************************************************/
/*                                                                           */
/*  Kernel add and delete of bounds                                          */
/*                                                                           */
/*****************************************************************************/

static void ZorTaskBoundDoAdd(ZOR_TASK_BOUND tb, ZOR_SOLN soln,
  ZOR_RESOURCE_GROUP rg)
{
  // Shared by KernelAdd and KernelDeleteUndo. The solution's list holds one reference, taken here
  // and given back by KernelAddUndo or KernelDelete. A bound taken from the free list may carry an
  // old copy pointer, so copy is reset, and tasks is cleared so the bound starts with no tasks.
  ZorSolnAddTaskBound(soln, tb);
  tb->reference_count++;
  tb->resource_group = rg;
  MArrayClear(tb->tasks);
  tb->copy = NULL;
}

void ZorTaskBoundKernelAdd(ZOR_TASK_BOUND tb, ZOR_SOLN soln,
  ZOR_RESOURCE_GROUP rg)
{
  ZorTaskBoundDoAdd(tb, soln, rg);
  // The op is recorded after the add so that undoing it through ZorTaskBoundKernelAddUndo finds
  // the bound already in the list.
  ZorSolnOpTaskBoundAdd(soln, tb, rg);
}

void ZorTaskBoundKernelAddUndo(ZOR_TASK_BOUND tb)
{
  // Reverses ZorTaskBoundDoAdd without recording an op; if the count falls to zero the bound goes
  // back to the free list.
  ZorSolnDeleteTaskBound(tb->soln, tb);
  ZorTaskBoundReferenceCountDecrement(tb);
}

void ZorTaskBoundKernelDelete(ZOR_TASK_BOUND tb)
{
  // The op records the solution and resource group before the bound leaves the list, so
  // ZorTaskBoundKernelDeleteUndo can re-add it with the same values.
  ZorSolnOpTaskBoundDelete(tb->soln, tb, tb->resource_group);
  ZorSolnDeleteTaskBound(tb->soln, tb);
  ZorTaskBoundReferenceCountDecrement(tb);
}

void ZorTaskBoundKernelDeleteUndo(ZOR_TASK_BOUND tb, ZOR_SOLN soln,
  ZOR_RESOURCE_GROUP rg)
{
  // Re-adds the bound but records no op, since the undo itself must not be recorded.
  ZorTaskBoundDoAdd(tb, soln, rg);
}

/*****************************************************************************/
/*                                                                           */
/*  Making and deleting bounds                                               */
/*                                                                           */
/*****************************************************************************/

ZOR_TASK_BOUND ZorTaskBoundMake(ZOR_SOLN soln, ZOR_RESOURCE_GROUP rg)
{
  ZOR_TASK_BOUND tb;
  MAssert(rg != NULL, "ZorTaskBoundMake: rg == NULL");
  // A bound from the free list keeps its tasks array, so MArrayInit runs only for a fresh calloc.
  // The count is reset to 0 here and then rises to 1 in ZorTaskBoundDoAdd.
  tb = ZorSolnGetTaskBoundFromFreeList(soln);
  if( tb == NULL )
  {
    tb = (ZOR_TASK_BOUND) calloc(1, sizeof(*tb));
    MAssert(tb != NULL, "ZorTaskBoundMake: out of memory");
    MArrayInit(tb->tasks);
  }
  tb->reference_count = 0;
  ZorTaskBoundKernelAdd(tb, soln, rg);
  return tb;
}

bool ZorTaskBoundDeleteCheck(ZOR_TASK_BOUND tb)
{
  ZOR_TASK task;
  int i;
  // The bound can be deleted only if every task it bounds could drop it. If one task refuses,
  // nothing is changed.
  MArrayForEach(tb->tasks, task, i)
    if( !ZorTaskDeleteTaskBoundCheck(task, tb) )
      return false;
  return true;
}

bool ZorTaskBoundDelete(ZOR_TASK_BOUND tb)
{
  if( !ZorTaskBoundDeleteCheck(tb) )
    return false;
  // Each ZorTaskDeleteTaskBound call removes the task from tb->tasks through
  // ZorTaskBoundDeleteTask, so the list shrinks until it is empty. Failure here is asserted
  // because the check above already passed.
  while( MArraySize(tb->tasks) > 0 )
    MAssert(ZorTaskDeleteTaskBound(MArrayFirst(tb->tasks), tb),
      "ZorTaskBoundDelete internal error");
  // The bound leaves the solution only once no task refers to it.
  ZorTaskBoundKernelDelete(tb);
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Bounds of a task                                                         */
/*                                                                           */
/*****************************************************************************/

ZOR_RESOURCE_GROUP ZorTaskDeleteBoundDomain(ZOR_TASK task, ZOR_TASK_BOUND tb)
{
  // Computes the domain the task would have without tb. For example, with bounds A, B and tb,
  // count is 2 and the result is A intersected with B. With no other bounds it is the full group
  // of the task's type, and with one it is that bound's group, so no new group is built.
  ZOR_TASK_BOUND x, only = NULL;
  ZOR_SOLN soln = task->soln;
  int i, count = 0;
  bool first;
  MArrayForEach(task->task_bounds, x, i)
    if( x != tb )
    {
      only = x;
      count++;
    }
  if( count == 0 )
    return ZorResourceTypeFullResourceGroup(ZorTaskResourceType(task));
  if( count == 1 )
    return only->resource_group;
  ZorSolnResourceGroupBegin(soln, ZorTaskResourceType(task));
  first = true;
  MArrayForEach(task->task_bounds, x, i)
    if( x != tb )
    {
      // The first remaining bound is unioned in to seed the group; each later bound narrows it by
      // intersection.
      if( first )
        ZorSolnResourceGroupUnion(soln, x->resource_group);
      else
        ZorSolnResourceGroupIntersect(soln, x->resource_group);
      first = false;
    }
  return ZorSolnResourceGroupEnd(soln);
}

void ZorTaskDoAddTaskBound(ZOR_TASK task, ZOR_TASK_BOUND tb)
{
  ZOR_RESOURCE_GROUP rg;
  ZOR_SOLN soln = task->soln;
  // The bound is added to the list first, so a size of 1 means tb is the task's only bound and its
  // group is the domain.
  MArrayAddLast(task->task_bounds, tb);
  ZorTaskBoundAddTask(tb, task);
  if( MArraySize(task->task_bounds) == 1 )
    rg = tb->resource_group;
  else
  {
    // This relies on task->domain already being the intersection of the earlier bounds;
    // intersecting it with tb's group gives the new domain.
    ZorSolnResourceGroupBegin(soln, ZorTaskResourceType(task));
    ZorSolnResourceGroupUnion(soln, task->domain);
    ZorSolnResourceGroupIntersect(soln, tb->resource_group);
    rg = ZorSolnResourceGroupEnd(soln);
  }
  ZorTaskDoSetDomain(task, rg);
}

void ZorTaskDoDeleteTaskBound(ZOR_TASK task, ZOR_TASK_BOUND tb, int pos,
  ZOR_RESOURCE_GROUP new_domain)
{
  // new_domain is passed in by the caller, already computed without tb, so the order of the steps
  // here does not affect it.
  MArrayRemoveFast(task->task_bounds, pos);
  ZorTaskBoundDeleteTask(tb, task);
  ZorTaskDoSetDomain(task, new_domain);
}

void ZorTaskKernelAddTaskBound(ZOR_TASK task, ZOR_TASK_BOUND tb)
{
  // The op is recorded before the change here, but after it in ZorTaskKernelDeleteTaskBound.
  ZorSolnOpTaskAddTaskBound(task->soln, task, tb);
  ZorTaskDoAddTaskBound(task, tb);
}

void ZorTaskKernelAddTaskBoundUndo(ZOR_TASK task, ZOR_TASK_BOUND tb)
{
  int pos;
  MAssert(MArrayContains(task->task_bounds, tb, &pos),
    "ZorTaskKernelAddTaskBoundUndo internal error");
  // The domain without tb is recomputed because the undo path has no saved value.
  ZorTaskDoDeleteTaskBound(task, tb, pos, ZorTaskDeleteBoundDomain(task, tb));
}

void ZorTaskKernelDeleteTaskBound(ZOR_TASK task, ZOR_TASK_BOUND tb)
{
  int pos;
  MAssert(MArrayContains(task->task_bounds, tb, &pos),
    "ZorTaskKernelDeleteTaskBound internal error");
  ZorTaskDoDeleteTaskBound(task, tb, pos, ZorTaskDeleteBoundDomain(task, tb));
  ZorSolnOpTaskDeleteTaskBound(task->soln, task, tb);
}

void ZorTaskKernelDeleteTaskBoundUndo(ZOR_TASK task, ZOR_TASK_BOUND tb)
{
  // Redoes the add, intersecting the current domain with tb's group again, and records no op.
  ZorTaskDoAddTaskBound(task, tb);
}

bool ZorTaskAddTaskBoundCheck(ZOR_TASK task, ZOR_TASK_BOUND tb)
{
  // A bound of the wrong resource type is treated as a caller error, not as a refused check.
  MAssert(ZorResourceGroupResourceType(tb->resource_group) ==
      ZorTaskResourceType(task),
    "ZorTaskAddTaskBoundCheck: rg has wrong type");
  // A task with a target task needs that target's domain to lie within the new bound's group,
  // since the new domain is the old one intersected with it. Without a target, only cycle tasks
  // are refused.
  if( task->target_task != NULL )
    return ZorResourceGroupSubset(task->target_task->domain,
      tb->resource_group);
  return !ZorTaskIsCycleTask(task);
}

bool ZorTaskAddTaskBound(ZOR_TASK task, ZOR_TASK_BOUND tb)
{
  if( !ZorTaskAddTaskBoundCheck(task, tb) )
    return false;
  ZorTaskKernelAddTaskBound(task, tb);
  return true;
}

/* The check, also yielding the bound's position and the domain without
   it. */
static bool ZorTaskDoDeleteTaskBoundCheck(ZOR_TASK task, ZOR_TASK_BOUND tb,
  int *pos, ZOR_RESOURCE_GROUP *new_domain)
{
  ZOR_TASK child;
  int i;
  // Cycle tasks may not drop a bound. Dropping one can enlarge the domain, so each task assigned
  // here must still have a domain containing the new domain, the same rule the add check applies
  // toward a target.
  MAssert(MArrayContains(task->task_bounds, tb, pos),
    "ZorTaskDeleteTaskBoundCheck:  task does not contain tb");
  if( ZorTaskIsCycleTask(task) )
    return false;
  *new_domain = ZorTaskDeleteBoundDomain(task, tb);
  MArrayForEach(task->assigned_tasks, child, i)
    if( !ZorResourceGroupSubset(*new_domain, child->domain) )
      return false;
  return true;
}

bool ZorTaskDeleteTaskBoundCheck(ZOR_TASK task, ZOR_TASK_BOUND tb)
{
  int pos;
  ZOR_RESOURCE_GROUP new_domain;
  // pos and new_domain are computed but discarded; only the verdict is returned.
  return ZorTaskDoDeleteTaskBoundCheck(task, tb, &pos, &new_domain);
}

bool ZorTaskDeleteTaskBound(ZOR_TASK task, ZOR_TASK_BOUND tb)
{
  int pos;
  ZOR_RESOURCE_GROUP new_domain;
  if( !ZorTaskDoDeleteTaskBoundCheck(task, tb, &pos, &new_domain) )
    return false;
  // Reuses the domain the check computed instead of computing it twice, then records the op after
  // the change.
  ZorTaskDoDeleteTaskBound(task, tb, pos, new_domain);
  ZorSolnOpTaskDeleteTaskBound(task->soln, task, tb);
  return true;
}

int ZorTaskTaskBoundCount(ZOR_TASK task)
{
  return MArraySize(task->task_bounds);
}

ZOR_TASK_BOUND ZorTaskTaskBound(ZOR_TASK task, int i)
{
  return MArrayGet(task->task_bounds, i);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_TASK_BOUND ZorTaskBoundCopyPhase1(ZOR_TASK_BOUND tb)
{
  ZOR_TASK_BOUND copy;
  ZOR_TASK task;
  int i;
  // tb->copy is set before the tasks are copied, so a bound reached again while copying its tasks
  // returns the same copy. This also stops the recursion between tasks and bounds.
  if( tb->copy != NULL )
    return tb->copy;
  copy = (ZOR_TASK_BOUND) calloc(1, sizeof(*copy));
  MAssert(copy != NULL, "ZorTaskBoundCopyPhase1: out of memory");
  tb->copy = copy;
  MArrayInit(copy->tasks);
  copy->soln = ZorSolnCopyPhase1(tb->soln);
  copy->soln_index = tb->soln_index;
  // The copy starts with the single reference held by the copied solution's list.
  copy->reference_count = 1;
  copy->resource_group =
    ZorSolnResourceGroupCopyPhase1(tb->soln, tb->resource_group);
  MArrayForEach(tb->tasks, task, i)
    MArrayAddLast(copy->tasks, ZorTaskCopyPhase1(task));
  copy->copy = NULL;
  return copy;
}

void ZorTaskBoundCopyPhase2(ZOR_TASK_BOUND tb)
{
  // Clears the pointer left by phase 1 so a later copy starts afresh.
  tb->copy = NULL;
}
