/*
 * zor_tasking.cpp - taskings: ordered sets of non-cycle tasks, optionally
 * of one resource type, on which the resource solvers work. Taskings are
 * plain bookkeeping: nothing here is logged or undone by marks.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_task_i.h"

/*****************************************************************************/
/*                                                                           */
/*  The solution's list of taskings                                          */
/*                                                                           */
/*****************************************************************************/

void ZorSolnAddTasking(ZOR_SOLN soln, ZOR_TASKING tasking)
{
  tasking->soln_index = MArraySize(soln->taskings);
  MArrayAddLast(soln->taskings, tasking);
}

void ZorSolnDeleteTasking(ZOR_SOLN soln, ZOR_TASKING tasking)
{
  // The soln_index field must always equal the tasking's slot in soln->taskings, and the assert
  // checks this. After the removal, whichever tasking now fills pos has its index reset. For
  // example, deleting pos 1 of 4 leaves 3 entries, and the one at slot 1 gets index 1. When pos
  // was the last slot, nothing fills it and no reset is needed.
  int pos = tasking->soln_index;
  MAssert(pos >= 0 && pos < MArraySize(soln->taskings) &&
      MArrayGet(soln->taskings, pos) == tasking,
    "ZorSolnDeleteTasking internal error");
  MArrayRemoveFast(soln->taskings, pos);
  if( pos < MArraySize(soln->taskings) )
    MArrayGet(soln->taskings, pos)->soln_index = pos;
  tasking->soln_index = -1;
}

/*****************************************************************************/
/*                                                                           */
/*  Making, deleting and the tasks                                           */
/*                                                                           */
/*****************************************************************************/

ZOR_TASKING ZorTaskingMake(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt)
{
  // A record from the free list keeps its tasks array, which is cleared, and avoids an allocation.
  // A new record is zeroed by calloc before its array is initialised.
  ZOR_TASKING tasking = ZorSolnGetTaskingFromFreeList(soln);
  if( tasking != NULL )
    MArrayClear(tasking->tasks);
  else
  {
    tasking = (ZOR_TASKING) calloc(1, sizeof(*tasking));
    MAssert(tasking != NULL, "ZorTaskingMake: out of memory");
    MArrayInit(tasking->tasks);
  }
  tasking->soln = soln;
  tasking->resource_type = rt;
  // Adding the tasking to soln's list also sets soln_index, to the new last slot.
  ZorSolnAddTasking(soln, tasking);
  // Clearing copy makes a later ZorTaskingCopyPhase1 build a fresh copy instead of returning an
  // earlier one.
  tasking->copy = NULL;
  return tasking;
}

void ZorTaskingAddTask(ZOR_TASKING tasking, ZOR_TASK task)
{
  // These asserts are the preconditions. The task must not be a cycle task. Its resource type must
  // match, unless the tasking's type is NULL. It must not already be in a tasking, since
  // task->tasking holds only one.
  MAssert(!ZorTaskIsCycleTask(task), "ZorTaskingAddTask: task is cycle task");
  MAssert(tasking->resource_type == NULL ||
      ZorTaskResourceType(task) == tasking->resource_type,
    "ZorTaskingAddTask: task has wrong resource type");
  MAssert(task->tasking == NULL,
    "ZorTaskingAddTask: task already lies in a tasking");
  // The task keeps a back pointer and its position, so ZorTaskingDeleteTask can find it without a
  // search.
  task->tasking = tasking;
  task->tasking_index = MArraySize(tasking->tasks);
  MArrayAddLast(tasking->tasks, task);
}

void ZorTaskingDeleteTask(ZOR_TASKING tasking, ZOR_TASK task)
{
  int pos = task->tasking_index;
  MAssert(task->tasking == tasking && pos >= 0 &&
      pos < MArraySize(tasking->tasks) &&
      MArrayGet(tasking->tasks, pos) == task,
    "ZorTaskingDeleteTask internal error");
  // Removal here works like ZorSolnDeleteTasking: the task now at pos gets its tasking_index
  // reset.
  MArrayRemoveFast(tasking->tasks, pos);
  if( pos < MArraySize(tasking->tasks) )
    MArrayGet(tasking->tasks, pos)->tasking_index = pos;
  task->tasking = NULL;
  task->tasking_index = -1;
}

void ZorTaskingDelete(ZOR_TASKING tasking)
{
  // Each task is removed from the last slot, so no other task needs reindexing. Every task ends
  // with tasking NULL and tasking_index -1.
  while( MArraySize(tasking->tasks) > 0 )
    ZorTaskingDeleteTask(tasking, MArrayLast(tasking->tasks));
  ZorSolnDeleteTasking(tasking->soln, tasking);
  // The record is parked on soln's free list rather than freed, so ZorTaskingMake can reuse it.
  ZorSolnAddTaskingToFreeList(tasking->soln, tasking);
}

void ZorTaskingFree(ZOR_TASKING tasking)
{
  // Freeing releases only the array and the record. It neither removes the tasking from soln's
  // list nor clears its tasks' tasking fields.
  MArrayFree(tasking->tasks);
  free(tasking);
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors and debug                                                      */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN ZorTaskingSoln(ZOR_TASKING tasking)
{
  return tasking->soln;
}

ZOR_RESOURCE_TYPE ZorTaskingResourceType(ZOR_TASKING tasking)
{
  return tasking->resource_type;
}

int ZorTaskingTaskCount(ZOR_TASKING tasking)
{
  return MArraySize(tasking->tasks);
}

ZOR_TASK ZorTaskingTask(ZOR_TASKING tasking, int i)
{
  return MArrayGet(tasking->tasks, i);
}

int ZorTaskingSolnIndex(ZOR_TASKING tasking)
{
  return tasking->soln_index;
}

void ZorTaskingSetSolnIndex(ZOR_TASKING tasking, int soln_index)
{
  // No check against soln->taskings is made here. ZorSolnDeleteTasking asserts that the two agree.
  tasking->soln_index = soln_index;
}

void ZorTaskingDebug(ZOR_TASKING tasking, int verbosity, int indent, FILE *fp)
{
  ZOR_TASK task;
  const char *id;
  int i;
  // A verbosity of 0 or less prints nothing. A negative indent prints a one-line header only.
  // Verbosity 1 prints the header and the closing bracket. Higher verbosity also prints each task,
  // indented by 2.
  if( verbosity <= 0 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  fprintf(fp, "[ Soln Tasking ");
  if( tasking->resource_type != NULL )
  {
    id = ZorResourceTypeId(tasking->resource_type);
    fprintf(fp, "%s", id != NULL ? id : "-");
  }
  fprintf(fp, "(%d tasks)", MArraySize(tasking->tasks));
  if( indent < 0 )
  {
    fprintf(fp, " ]");
    return;
  }
  fprintf(fp, "\n");
  if( verbosity != 1 )
    MArrayForEach(tasking->tasks, task, i)
      ZorTaskDebug(task, verbosity, indent + 2, fp);
  fprintf(fp, "%*s]\n", indent, "");
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_TASKING ZorTaskingCopyPhase1(ZOR_TASKING tasking)
{
  ZOR_TASKING copy;
  ZOR_TASK task;
  int i;
  // The copy pointer makes Phase1 idempotent, so a tasking reached along several paths is copied
  // only once.
  if( tasking->copy != NULL )
    return tasking->copy;
  copy = (ZOR_TASKING) calloc(1, sizeof(*copy));
  MAssert(copy != NULL, "ZorTaskingCopyPhase1: out of memory");
  tasking->copy = copy;
  MArrayInit(copy->tasks);
  copy->soln = ZorSolnCopyPhase1(tasking->soln);
  // The resource type pointer is shared, while the soln and each task are copied through their own
  // Phase1 calls. The copy keeps the same soln_index and task order.
  copy->resource_type = tasking->resource_type;
  copy->soln_index = tasking->soln_index;
  MArrayForEach(tasking->tasks, task, i)
    MArrayAddLast(copy->tasks, ZorTaskCopyPhase1(task));
  copy->copy = NULL;
  return copy;
}

void ZorTaskingCopyPhase2(ZOR_TASKING tasking)
{
  // Phase2 only clears the copy pointer so that a later copy starts anew; unlike Phase1, it does
  // not visit the tasks.
  tasking->copy = NULL;
}
