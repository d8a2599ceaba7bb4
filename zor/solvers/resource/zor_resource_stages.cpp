/*
 * zor_resource_stages.cpp - assigning resources to a tasking in three
 * stages, and the final task unassignment trials.
 *
 * For now stage 1 is a first-fit assignment: each unassigned task of the
 * tasking, in a rotation that starts at the solution's diversifier, gets
 * the first resource of its domain that its assignment check accepts.
 * Stages 2 and 3 only keep the resource invariant option's value as the
 * stages proper leave it (on through stages 1 and 2, off from stage 3);
 * the unassignment trials try nothing yet.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

/* the first resource of the task's domain its check accepts, assigned */
static void ZorTaskAssignFirstResource(ZOR_TASK task)
{
  ZOR_RESOURCE_GROUP domain = ZorTaskDomain(task);
  ZOR_RESOURCE r;  int i;
  for( i = 0; i < ZorResourceGroupResourceCount(domain); i++ )
  {
    r = ZorResourceGroupResource(domain, i);
    if( ZorTaskAssignResourceCheck(task, r) )
    {
      MAssert(ZorTaskAssignResource(task, r),
        "ZorTaskingAssignResourcesStage1 internal error");
      return;
    }
  }
}

bool ZorTaskingAssignResourcesStage1(ZOR_TASKING tasking,
  ZOR_OPTIONS options)
{
  ZOR_SOLN soln = ZorTaskingSoln(tasking);
  ZOR_TASK task;  int i, n, start;
  ZorOptionsSetResourceInvariant(options, true);
  n = ZorTaskingTaskCount(tasking);
  start = n == 0 ? 0 : ((ZorSolnDiversifier(soln) % n) + n) % n;
  for( i = 0; i < n; i++ )
  {
    task = ZorTaskingTask(tasking, (start + i) % n);
    if( ZorTaskAsst(task) == NULL )
      ZorTaskAssignFirstResource(task);
  }
  return true;
}

bool ZorTaskingAssignResourcesStage2(ZOR_TASKING tasking,
  ZOR_OPTIONS options)
{
  return true;
}

bool ZorTaskingAssignResourcesStage3(ZOR_TASKING tasking,
  ZOR_OPTIONS options)
{
  ZorOptionsSetResourceInvariant(options, false);
  return true;
}

bool ZorSolnTryTaskUnAssignments(ZOR_SOLN soln)
{
  return false;
}
