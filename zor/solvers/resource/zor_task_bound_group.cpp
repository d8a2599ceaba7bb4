/*
 * zor_task_bound_group.cpp - task bound groups: the bounds that one
 * tightening of task domains made, so that they can be deleted together
 * when the tightening is no longer wanted.  A group does not own its
 * bounds; the solution does, and deleting the group deletes them from it.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

struct zor_task_bound_group_rec {
  MArray(ZOR_TASK_BOUND) task_bounds;
};

ZOR_TASK_BOUND_GROUP ZorTaskBoundGroupMake(void)
{
  ZOR_TASK_BOUND_GROUP res =
    (ZOR_TASK_BOUND_GROUP) malloc(sizeof(struct zor_task_bound_group_rec));
  MAssert(res != NULL, "ZorTaskBoundGroupMake: out of memory");
  MArrayInit(res->task_bounds);
  return res;
}

void ZorTaskBoundGroupAddTaskBound(ZOR_TASK_BOUND_GROUP tbg, ZOR_TASK_BOUND tb)
{
  MArrayAddLast(tbg->task_bounds, tb);
}

int ZorTaskBoundGroupTaskBoundCount(ZOR_TASK_BOUND_GROUP tbg)
{
  return MArraySize(tbg->task_bounds);
}

ZOR_TASK_BOUND ZorTaskBoundGroupTaskBound(ZOR_TASK_BOUND_GROUP tbg, int i)
{
  return MArrayGet(tbg->task_bounds, i);
}

/* after the first refused deletion the remaining bounds stay in place */
bool ZorTaskBoundGroupDelete(ZOR_TASK_BOUND_GROUP tbg)
{
  ZOR_TASK_BOUND tb;
  int i;
  bool res = true;
  MArrayForEach(tbg->task_bounds, tb, i)
    if( res && !ZorTaskBoundDelete(tb) )
      res = false;
  MArrayFree(tbg->task_bounds);
  free(tbg);
  return res;
}
