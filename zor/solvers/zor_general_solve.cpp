/*
 * zor_general_solve.cpp - the general solver the run driver uses.
 *
 * This is the plain first-fit form of the solver: it completes the
 * solution's representation (a meet for every event's duration, a task
 * for every event resource), assigns the preassigned times and resources,
 * and then gives every unassigned meet the first time its assignment check
 * accepts and every unassigned task the first resource of its domain its
 * check accepts.  Meets, times, tasks and resources are each visited in a
 * rotation that starts at the solution's diversifier, so that different
 * diversifiers give different timetables.  The layered time assignment,
 * resource matching and ejection-chain repair replace this body when they
 * are built; the options are passed on to them and not read here.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

/* the rotation start for n items: the diversifier modulo n */
static int RotationStart(ZOR_SOLN soln, int n)
{
  return n <= 0 ? 0 : ((ZorSolnDiversifier(soln) % n) + n) % n;
}

/* the first time (rotated) the meet's check accepts, assigned */
static void AssignFirstTime(ZOR_SOLN soln, ZOR_MEET meet)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  int n = ZorInstanceTimeCount(ins), start = RotationStart(soln, n), k;
  for( k = 0; k < n; k++ )
  {
    ZOR_TIME t = ZorInstanceTime(ins, (start + k) % n);
    if( ZorMeetAssignTimeCheck(meet, t) )
    {
      MAssert(ZorMeetAssignTime(meet, t),
        "ZorGeneralSolve2014 internal error 1");
      return;
    }
  }
}

/* the first resource (rotated) of the task's domain its check accepts */
static void AssignFirstResource(ZOR_SOLN soln, ZOR_TASK task)
{
  ZOR_RESOURCE_GROUP domain = ZorTaskDomain(task);
  int n = ZorResourceGroupResourceCount(domain), start = RotationStart(soln, n);
  int k;
  for( k = 0; k < n; k++ )
  {
    ZOR_RESOURCE r = ZorResourceGroupResource(domain, (start + k) % n);
    if( ZorTaskAssignResourceCheck(task, r) )
    {
      MAssert(ZorTaskAssignResource(task, r),
        "ZorGeneralSolve2014 internal error 2");
      return;
    }
  }
}

ZOR_SOLN ZorGeneralSolve2014(ZOR_SOLN soln, ZOR_OPTIONS options)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_EVENT problem_event;  int i, n, start;
  /* the structure: every event's meets and tasks, preassignments */
  MAssert(ZorSolnMakeCompleteRepresentation(soln, &problem_event),
    "ZorGeneralSolve2014: cannot complete the representation of event "
    "\"%s\"", ZorEventId(problem_event));
  ZorSolnAssignPreassignedTimes(soln);
  for( i = 0; i < ZorInstanceResourceTypeCount(ins); i++ )
    ZorSolnAssignPreassignedResources(soln, ZorInstanceResourceType(ins, i));

  /* times; the list of meets does not change while times are assigned */
  n = ZorSolnMeetCount(soln);
  start = RotationStart(soln, n);
  for( i = 0; i < n; i++ )
  {
    ZOR_MEET meet = ZorSolnMeet(soln, (start + i) % n);
    if( !ZorMeetIsCycleMeet(meet) && ZorMeetAsst(meet) == NULL )
      AssignFirstTime(soln, meet);
  }

  /* resources */
  n = ZorSolnTaskCount(soln);
  start = RotationStart(soln, n);
  for( i = 0; i < n; i++ )
  {
    ZOR_TASK task = ZorSolnTask(soln, (start + i) % n);
    if( !ZorTaskIsCycleTask(task) && ZorTaskAsst(task) == NULL )
      AssignFirstResource(soln, task);
  }
  return soln;
}
