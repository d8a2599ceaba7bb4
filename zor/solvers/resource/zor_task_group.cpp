/*
 * zor_task_group.cpp - task groups: sets of interchangeable tasks of one
 * tasking.
 *
 * Two tasks are interchangeable when giving a resource to one of them has
 * the same effect on the timetable as giving it to the other: equal total
 * durations and workloads, equal domains, and the same assigned times over
 * everything that hangs below them.  The resource solvers that work on
 * groups build them once and read them; only the order of the tasks within
 * a group changes, once, when the group's first assignment sorts them by
 * the cost each would give.
 */
#include <stdio.h>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

struct zor_task_groups_rec {
  ZOR_TASKING tasking;
  MArray(ZOR_TASK_GROUP) task_groups;
};

struct zor_task_group_rec {
  ZOR_TASK_GROUPS task_groups;
  MArray(ZOR_TASK) tasks;
  bool sorted;
};

/* A task while the groups are built: the tasks in meets at or below it,
   depth first, with their total duration and workload, and whether all of
   them have assigned times (they are then sorted by time) */
typedef struct zor_task_obj_rec {
  ZOR_TASK task;
  MArray(ZOR_TASK) full_task_set;
  int total_duration;
  float total_workload;
  bool all_timed;
} * ZOR_TASK_OBJ;

/*****************************************************************************/
/*                                                                           */
/*  Task objects                                                             */
/*                                                                           */
/*****************************************************************************/

int ZorTaskAssignedTimeCmp(const void *t1, const void *t2)
{
  ZOR_TASK task1 = *(ZOR_TASK *) t1;
  ZOR_TASK task2 = *(ZOR_TASK *) t2;
  ZOR_TIME time1 = ZorMeetAsstTime(ZorTaskMeet(task1));
  ZOR_TIME time2 = ZorMeetAsstTime(ZorTaskMeet(task2));
  float w1, w2;
  if( ZorTimeIndex(time1) != ZorTimeIndex(time2) )
    return ZorTimeIndex(time1) - ZorTimeIndex(time2);
  if( ZorTaskDuration(task1) != ZorTaskDuration(task2) )
    return ZorTaskDuration(task2) - ZorTaskDuration(task1);
  w1 = ZorTaskWorkload(task1);
  w2 = ZorTaskWorkload(task2);
  if( w1 != w2 )
    return w1 < w2 ? 1 : -1;
  return 0;
}

/* the same order, ending on the solution index so that a sort repeats */
static int ZorTaskAssignedTimeTotalCmp(const void *t1, const void *t2)
{
  int cmp = ZorTaskAssignedTimeCmp(t1, t2);
  if( cmp != 0 )
    return cmp;
  return ZorTaskSolnIndex(*(ZOR_TASK *) t1) -
    ZorTaskSolnIndex(*(ZOR_TASK *) t2);
}

static void ZorTaskObjBuildFullTaskSet(ZOR_TASK_OBJ to, ZOR_TASK task)
{
  ZOR_MEET meet = ZorTaskMeet(task);
  int i;
  if( meet != NULL )
  {
    MArrayAddLast(to->full_task_set, task);
    to->total_duration += ZorTaskDuration(task);
    to->total_workload += ZorTaskWorkload(task);
    if( ZorMeetAsstTime(meet) == NULL )
      to->all_timed = false;
  }
  for( i = 0; i < ZorTaskAssignedToCount(task); i++ )
    ZorTaskObjBuildFullTaskSet(to, ZorTaskAssignedTo(task, i));
}

static ZOR_TASK_OBJ ZorTaskObjMake(ZOR_TASK task)
{
  ZOR_TASK_OBJ res = (ZOR_TASK_OBJ) malloc(sizeof(struct zor_task_obj_rec));
  MAssert(res != NULL, "ZorTaskObjMake: out of memory");
  res->task = task;
  MArrayInit(res->full_task_set);
  res->total_duration = 0;
  res->total_workload = 0.0;
  res->all_timed = true;
  ZorTaskObjBuildFullTaskSet(res, task);
  if( res->all_timed )
    MArraySort(res->full_task_set, &ZorTaskAssignedTimeTotalCmp);
  return res;
}

static void ZorTaskObjDelete(ZOR_TASK_OBJ to)
{
  MArrayFree(to->full_task_set);
  free(to);
}

/* two groups of equal size: the first position holding different
   resources decides, by increasing instance index */
static int ZorResourceGroupCmp(ZOR_RESOURCE_GROUP rg1, ZOR_RESOURCE_GROUP rg2)
{
  ZOR_RESOURCE r1, r2;
  int i;
  for( i = 0; i < ZorResourceGroupResourceCount(rg1); i++ )
  {
    r1 = ZorResourceGroupResource(rg1, i);
    r2 = ZorResourceGroupResource(rg2, i);
    if( r1 != r2 )
      return ZorResourceInstanceIndex(r1) - ZorResourceInstanceIndex(r2);
  }
  MAssert(false, "ZorResourceGroupCmp internal error");
  return 0;
}

/* 0 when the two objects' tasks are interchangeable, else their order; an
   object with an untimed meet is never interchangeable with anything */
static int ZorTaskObjInterchangeable(ZOR_TASK_OBJ a, ZOR_TASK_OBJ b)
{
  ZOR_RESOURCE_GROUP d1, d2;
  int i, t1, t2;
  if( !a->all_timed )
    return -1;
  if( !b->all_timed )
    return 1;
  if( a->total_duration != b->total_duration )
    return b->total_duration - a->total_duration;
  if( a->total_workload != b->total_workload )
    return a->total_workload < b->total_workload ? 1 : -1;
  if( MArraySize(a->full_task_set) != MArraySize(b->full_task_set) )
    return MArraySize(a->full_task_set) - MArraySize(b->full_task_set);
  d1 = ZorTaskDomain(a->task);
  d2 = ZorTaskDomain(b->task);
  if( !ZorResourceGroupEqual(d1, d2) )
  {
    if( ZorResourceGroupResourceCount(d1) != ZorResourceGroupResourceCount(d2) )
      return ZorResourceGroupResourceCount(d1) -
        ZorResourceGroupResourceCount(d2);
    return ZorResourceGroupCmp(d1, d2);
  }
  for( i = 0; i < MArraySize(a->full_task_set); i++ )
  {
    t1 = ZorTimeIndex(
      ZorMeetAsstTime(ZorTaskMeet(MArrayGet(a->full_task_set, i))));
    t2 = ZorTimeIndex(
      ZorMeetAsstTime(ZorTaskMeet(MArrayGet(b->full_task_set, i))));
    if( t1 != t2 )
      return t1 - t2;
  }
  return 0;
}

/* a total order: objects that are both not all-timed, or interchangeable,
   by their tasks' solution indexes */
static int ZorTaskObjInterchangeableCmp(const void *t1, const void *t2)
{
  ZOR_TASK_OBJ a = *(ZOR_TASK_OBJ *) t1;
  ZOR_TASK_OBJ b = *(ZOR_TASK_OBJ *) t2;
  int cmp;
  if( a->all_timed || b->all_timed )
  {
    cmp = ZorTaskObjInterchangeable(a, b);
    if( cmp != 0 )
      return cmp;
  }
  return ZorTaskSolnIndex(a->task) - ZorTaskSolnIndex(b->task);
}

/*****************************************************************************/
/*                                                                           */
/*  Task groups                                                              */
/*                                                                           */
/*****************************************************************************/

static ZOR_TASK_GROUP ZorTaskGroupMake(ZOR_TASK_GROUPS task_groups)
{
  ZOR_TASK_GROUP res =
    (ZOR_TASK_GROUP) malloc(sizeof(struct zor_task_group_rec));
  MAssert(res != NULL, "ZorTaskGroupMake: out of memory");
  res->task_groups = task_groups;
  MArrayInit(res->tasks);
  res->sorted = false;
  MArrayAddLast(task_groups->task_groups, res);
  return res;
}

ZOR_TASK_GROUPS ZorTaskGroupsMakeFromTasking(ZOR_TASKING tasking)
{
  ZOR_TASK_GROUPS res;
  ZOR_TASK_GROUP tg;
  ZOR_TASK_OBJ to, prev;
  MArray(ZOR_TASK_OBJ) objs;
  int i;
  res = (ZOR_TASK_GROUPS) malloc(sizeof(struct zor_task_groups_rec));
  MAssert(res != NULL, "ZorTaskGroupsMakeFromTasking: out of memory");
  res->tasking = tasking;
  MArrayInit(res->task_groups);

  /* one object per task, sorted so that interchangeable tasks are adjacent */
  MArrayInit(objs);
  for( i = 0; i < ZorTaskingTaskCount(tasking); i++ )
    MArrayAddLast(objs, ZorTaskObjMake(ZorTaskingTask(tasking, i)));
  MArraySort(objs, &ZorTaskObjInterchangeableCmp);

  /* each run of interchangeable objects makes one group */
  tg = NULL;
  prev = NULL;
  MArrayForEach(objs, to, i)
  {
    if( prev == NULL || ZorTaskObjInterchangeable(prev, to) != 0 )
      tg = ZorTaskGroupMake(res);
    MArrayAddLast(tg->tasks, to->task);
    prev = to;
  }
  MArrayForEach(objs, to, i)
    ZorTaskObjDelete(to);
  MArrayFree(objs);
  return res;
}

void ZorTaskGroupsDelete(ZOR_TASK_GROUPS task_groups)
{
  ZOR_TASK_GROUP tg;
  while( MArraySize(task_groups->task_groups) > 0 )
  {
    tg = MArrayRemoveLast(task_groups->task_groups);
    MArrayFree(tg->tasks);
    free(tg);
  }
  MArrayFree(task_groups->task_groups);
  free(task_groups);
}

int ZorTaskGroupsTaskGroupCount(ZOR_TASK_GROUPS task_groups)
{
  return MArraySize(task_groups->task_groups);
}

ZOR_TASK_GROUP ZorTaskGroupsTaskGroup(ZOR_TASK_GROUPS task_groups, int i)
{
  return MArrayGet(task_groups->task_groups, i);
}

int ZorTaskGroupTaskCount(ZOR_TASK_GROUP task_group)
{
  return MArraySize(task_group->tasks);
}

ZOR_TASK ZorTaskGroupTask(ZOR_TASK_GROUP task_group, int i)
{
  return MArrayGet(task_group->tasks, i);
}

int ZorTaskGroupTotalDuration(ZOR_TASK_GROUP task_group)
{
  MAssert(MArraySize(task_group->tasks) > 0,
    "ZorTaskGroupTotalDuration internal error");
  return ZorTaskTotalDuration(MArrayFirst(task_group->tasks));
}

float ZorTaskGroupTotalWorkload(ZOR_TASK_GROUP task_group)
{
  MAssert(MArraySize(task_group->tasks) > 0,
    "ZorTaskGroupTotalWorkload internal error");
  return ZorTaskTotalWorkload(MArrayFirst(task_group->tasks));
}

ZOR_RESOURCE_GROUP ZorTaskGroupDomain(ZOR_TASK_GROUP task_group)
{
  MAssert(MArraySize(task_group->tasks) > 0,
    "ZorTaskGroupDomain internal error");
  return ZorTaskDomain(MArrayFirst(task_group->tasks));
}

int ZorTaskGroupUnassignedTaskCount(ZOR_TASK_GROUP task_group)
{
  ZOR_TASK task;
  int i, res = 0;
  MArrayForEach(task_group->tasks, task, i)
    if( ZorTaskAsst(task) == NULL )
      res++;
  return res;
}

/* the first task of the group, in its current order, with no assignment */
static ZOR_TASK ZorTaskGroupFirstUnassignedTask(ZOR_TASK_GROUP task_group)
{
  ZOR_TASK task;
  int i;
  MArrayForEach(task_group->tasks, task, i)
    if( ZorTaskAsst(task) == NULL )
      return task;
  return NULL;
}

bool ZorTaskGroupAssignCheck(ZOR_TASK_GROUP task_group, ZOR_RESOURCE r)
{
  ZOR_TASK task = ZorTaskGroupFirstUnassignedTask(task_group);
  return task != NULL && ZorTaskAssignResourceCheck(task, r);
}

/* orders the tasks by the cost each gives when assigned r, stably, the
   tasks that already have an assignment first */
static void ZorTaskGroupSortTasks(ZOR_TASK_GROUP task_group, ZOR_RESOURCE r)
{
  MArray(zor_cost) keys;
  ZOR_TASK task;
  zor_cost key;
  int i, j;
  MArrayInit(keys);
  MArrayForEach(task_group->tasks, task, i)
  {
    if( ZorTaskAsst(task) != NULL )
      key = -1;
    else
    {
      MAssert(ZorTaskAssignResource(task, r),
        "ZorTaskGroupSortTasks internal error");
      key = ZorSolnCost(ZorTaskSoln(task));
      ZorTaskUnAssign(task);
    }
    MArrayAddLast(keys, key);
  }
  for( i = 1; i < MArraySize(task_group->tasks); i++ )
  {
    task = MArrayGet(task_group->tasks, i);
    key = MArrayGet(keys, i);
    for( j = i; j > 0 && MArrayGet(keys, j - 1) > key; j-- )
    {
      MArrayPut(task_group->tasks, j, MArrayGet(task_group->tasks, j - 1));
      MArrayPut(keys, j, MArrayGet(keys, j - 1));
    }
    MArrayPut(task_group->tasks, j, task);
    MArrayPut(keys, j, key);
  }
  MArrayFree(keys);
}

bool ZorTaskGroupAssign(ZOR_TASK_GROUP task_group, ZOR_RESOURCE r)
{
  ZOR_TASK task = ZorTaskGroupFirstUnassignedTask(task_group);
  if( task == NULL )
    return false;
  if( task_group->sorted || MArraySize(task_group->tasks) < 2 )
    return ZorTaskAssignResource(task, r);

  /* the first assignment that can succeed fixes the group's order */
  if( !ZorTaskAssignResourceCheck(task, r) )
    return false;
  ZorTaskGroupSortTasks(task_group, r);
  task_group->sorted = true;
  return ZorTaskAssignResource(ZorTaskGroupFirstUnassignedTask(task_group), r);
}

void ZorTaskGroupUnAssign(ZOR_TASK_GROUP task_group, ZOR_RESOURCE r)
{
  ZOR_TASK task;
  int i;
  MArrayForEach(task_group->tasks, task, i)
    if( ZorTaskAsstResource(task) == r )
    {
      MAssert(ZorTaskUnAssign(task), "ZorTaskGroupUnAssign: cannot unassign");
      return;
    }
  MAssert(false,
    "ZorTaskGroupUnAssign: r not assigned to any task of "
    "task_group");
}

int ZorTaskGroupDecreasingDurationCmp(const void *t1, const void *t2)
{
  ZOR_TASK_GROUP tg1 = *(ZOR_TASK_GROUP *) t1;
  ZOR_TASK_GROUP tg2 = *(ZOR_TASK_GROUP *) t2;
  int d1 = ZorTaskGroupTotalDuration(tg1);
  int d2 = ZorTaskGroupTotalDuration(tg2);
  if( d1 != d2 )
    return d2 - d1;
  if( ZorTaskGroupTaskCount(tg1) != ZorTaskGroupTaskCount(tg2) )
    return ZorTaskGroupTaskCount(tg2) - ZorTaskGroupTaskCount(tg1);
  return ZorTaskSolnIndex(ZorTaskGroupTask(tg1, 0)) -
    ZorTaskSolnIndex(ZorTaskGroupTask(tg2, 0));
}

void ZorTaskGroupDebug(ZOR_TASK_GROUP task_group, int verbosity, int indent,
  FILE *fp)
{
  ZOR_TASK task;
  int i;
  if( verbosity <= 0 )
    return;
  if( indent >= 0 && verbosity > 1 )
  {
    fprintf(fp, "%*s[ Task Group (%d tasks)\n", indent, "",
      MArraySize(task_group->tasks));
    MArrayForEach(task_group->tasks, task, i)
      ZorTaskDebug(task, verbosity, indent + 2, fp);
    fprintf(fp, "%*s]\n", indent, "");
  }
  else
  {
    if( indent >= 0 )
      fprintf(fp, "%*s", indent, "");
    fprintf(fp, "[ Task Group (%d tasks)", MArraySize(task_group->tasks));
    if( MArraySize(task_group->tasks) > 0 )
    {
      fprintf(fp, " ");
      ZorTaskDebug(MArrayFirst(task_group->tasks), 1, -1, fp);
      if( MArraySize(task_group->tasks) > 1 )
        fprintf(fp, " etc.");
    }
    fprintf(fp, " ]");
    if( indent >= 0 )
      fprintf(fp, "\n");
  }
}

void ZorTaskGroupsDebug(ZOR_TASK_GROUPS task_groups, int verbosity, int indent,
  FILE *fp)
{
  ZOR_TASK_GROUP tg;
  int i;
  if( indent < 0 )
    fprintf(fp, "[ Task Groups (%d task groups) ]",
      MArraySize(task_groups->task_groups));
  else
  {
    fprintf(fp, "%*s[ Task Groups (%d task groups)\n", indent, "",
      MArraySize(task_groups->task_groups));
    if( verbosity != 1 )
      MArrayForEach(task_groups->task_groups, tg, i)
        ZorTaskGroupDebug(tg, verbosity, indent + 2, fp);
    fprintf(fp, "%*s]\n", indent, "");
  }
}
