/*
 * zor_resource_in_soln.cpp - the solution's record of one resource: every
 * task currently assigned to the resource, directly to its cycle task or
 * through a chain of tasks, kept up to date by the task kernel.
 *
 * The record is also the hub through which task changes reach the
 * resource's monitors. Resource monitors attach to it through the monitor
 * dispatch, which comes with the resource monitors; until then no monitor
 * is attached and the notifications below have nobody to tell.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"

struct zor_resource_in_soln_rec {
  ZOR_SOLN soln;
  ZOR_RESOURCE resource;
  MArray(ZOR_TASK) assigned_tasks;            /* see the removal rules     */
  ZOR_RESOURCE_IN_SOLN copy;
};

ZOR_RESOURCE_IN_SOLN ZorResourceInSolnMake(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  ZOR_RESOURCE_IN_SOLN rs = (ZOR_RESOURCE_IN_SOLN) malloc(sizeof(*rs));
  MAssert(rs != NULL, "ZorResourceInSolnMake: out of memory");
  rs->soln = soln;
  rs->resource = r;
  MArrayInit(rs->assigned_tasks);
  rs->copy = NULL;
  return rs;
}

void ZorResourceInSolnDelete(ZOR_RESOURCE_IN_SOLN rs)
{
  MAssert(MArraySize(rs->assigned_tasks) == 0,
    "ZorResourceInSolnDelete internal error");
  MArrayFree(rs->assigned_tasks);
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
  return ZorResourceId(rs->resource) != NULL ? ZorResourceId(rs->resource) :
    "-";
}

int ZorResourceInSolnAssignedTaskCount(ZOR_RESOURCE_IN_SOLN rs)
{
  return MArraySize(rs->assigned_tasks);
}

ZOR_TASK ZorResourceInSolnAssignedTask(ZOR_RESOURCE_IN_SOLN rs, int i)
{
  return MArrayGet(rs->assigned_tasks, i);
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

void ZorResourceInSolnDebug(ZOR_RESOURCE_IN_SOLN rs, int verbosity,
  int indent, FILE *fp)
{
  if (verbosity <= 0)
    return;
  if (indent < 0)
    fprintf(fp, "%s", ZorResourceInSolnId(rs));
  else {
    fprintf(fp, "%*s[ Resource %s\n", indent, "", ZorResourceInSolnId(rs));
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
  MArrayAddLast(rs->assigned_tasks, task);
}

/* The search runs from the back: a task just assigned is usually the
   first to go again. */
void ZorResourceInSolnUnAssignResource(ZOR_RESOURCE_IN_SOLN rs,
  ZOR_TASK task)
{
  int i;
  for (i = MArraySize(rs->assigned_tasks) - 1; i >= 0; i--)
    if (MArrayGet(rs->assigned_tasks, i) == task) {
      MArrayRemoveFast(rs->assigned_tasks, i);
      return;
    }
  MAssert(false, "ZorResourceInSolnUnAssignResource internal error");
}

void ZorResourceInSolnSplitTask(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  ZOR_TASK new_task)
{
  MArrayAddLast(rs->assigned_tasks, new_task);
}

void ZorResourceInSolnMergeTask(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  ZOR_TASK absorbed_task)
{
  MAssert(MArrayRemove(rs->assigned_tasks, absorbed_task),
    "ZorResourceInSolnMergeTask internal error");
}

void ZorResourceInSolnAssignTime(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  int assigned_time_index)
{
  /* only the attached monitors care (see the head of this file) */
}

void ZorResourceInSolnUnAssignTime(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  int assigned_time_index)
{
  /* only the attached monitors care (see the head of this file) */
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_RESOURCE_IN_SOLN ZorResourceInSolnCopyPhase1(ZOR_RESOURCE_IN_SOLN rs)
{
  ZOR_RESOURCE_IN_SOLN copy;  ZOR_TASK task;  int i;
  if (rs->copy != NULL)
    return rs->copy;
  copy = (ZOR_RESOURCE_IN_SOLN) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorResourceInSolnCopyPhase1: out of memory");
  rs->copy = copy;
  MArrayInit(copy->assigned_tasks);
  copy->soln = ZorSolnCopyPhase1(rs->soln);
  copy->resource = rs->resource;
  MArrayForEach(rs->assigned_tasks, task, i)
    MArrayAddLast(copy->assigned_tasks, ZorTaskCopyPhase1(task));
  copy->copy = NULL;
  return copy;
}

void ZorResourceInSolnCopyPhase2(ZOR_RESOURCE_IN_SOLN rs)
{
  ZOR_TASK task;  int i;
  if (rs->copy == NULL)
    return;
  rs->copy = NULL;
  MArrayForEach(rs->assigned_tasks, task, i)
    ZorTaskCopyPhase2(task);
}
