/*
 * zor_resource_invariant.cpp - atomic operations under the resource
 * invariant, disconnecting the demand monitors, and the task ejecting
 * move.
 *
 * The resource invariant says that the number of unmatched demand nodes
 * of the solution's matching must not grow.  An atomic operation brackets
 * a change with a mark; it is undone when it fails or, when the caller
 * checks the invariant, when the matching's defect count grew.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/*****************************************************************************/
/*                                                                           */
/*  Atomic operations                                                        */
/*                                                                           */
/*****************************************************************************/

/* a solution without a matching has no demand nodes to leave unmatched */
static int ZorSolnInvariantDefectCount(ZOR_SOLN soln)
{
  return ZorSolnHasMatching(soln) ? ZorSolnMatchingDefectCount(soln) : 0;
}

void ZorAtomicOperationBegin(ZOR_SOLN soln, ZOR_MARK *mark,
  int *init_defect_count, bool check_invariant)
{
  *mark = ZorMarkBegin(soln);
  *init_defect_count = ZorSolnInvariantDefectCount(soln);
}

bool ZorAtomicOperationEnd(ZOR_SOLN soln, ZOR_MARK *mark,
  int *init_defect_count, bool check_invariant, bool success)
{
  if( check_invariant &&
    ZorSolnInvariantDefectCount(soln) > *init_defect_count )
  {
    ZorMarkEnd(*mark, true);
    return false;
  }
  ZorMarkEnd(*mark, !success);
  return success;
}

/*****************************************************************************/
/*                                                                           */
/*  Disconnecting the demand monitors                                        */
/*                                                                           */
/*****************************************************************************/

/* m leaves every group monitor it lies in, first parent first */
static void ZorMonitorDeleteFromAllParents(ZOR_MONITOR m)
{
  while( ZorMonitorParentMonitorCount(m) > 0 )
    ZorGroupMonitorDeleteChildMonitor(ZorMonitorParentMonitor(m, 0), m);
}

void ZorDisconnectAllDemandMonitors(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_MEET meet;
  ZOR_TASK task;
  ZOR_RESOURCE r;
  ZOR_MONITOR m;
  int i, j, k;

  /* the ordinary demand monitors, task by task */
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    meet = ZorSolnMeet(soln, i);
    for( j = 0; j < ZorMeetTaskCount(meet); j++ )
    {
      task = ZorMeetTask(meet, j);
      if( rt != NULL && ZorTaskResourceType(task) != rt )
        continue;
      for( k = 0; k < ZorTaskDemandMonitorCount(task); k++ )
        ZorMonitorDeleteFromAllParents(ZorTaskDemandMonitor(task, k));
    }
  }

  /* the workload demand monitors, resource by resource */
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    r = ZorInstanceResource(ins, i);
    if( rt != NULL && ZorResourceResourceType(r) != rt )
      continue;
    for( j = 0; j < ZorSolnResourceMonitorCount(soln, r); j++ )
    {
      m = ZorSolnResourceMonitor(soln, r, j);
      if( ZorMonitorTag(m) == ZOR_WORKLOAD_DEMAND_MONITOR_TAG )
        ZorMonitorDeleteFromAllParents(m);
    }
  }
}

/*****************************************************************************/
/*                                                                           */
/*  The task ejecting move                                                   */
/*                                                                           */
/*****************************************************************************/

bool ZorTaskAssignedTimesIntersect(ZOR_TASK task, ZOR_TIME_GROUP tg)
{
  ZOR_MEET meet = ZorTaskMeet(task);
  ZOR_TIME t;
  int i;
  if( meet != NULL && (t = ZorMeetAsstTime(meet)) != NULL )
  {
    for( i = 0; i < ZorMeetDuration(meet); i++ )
      if( ZorTimeGroupContains(tg, i == 0 ? t : ZorTimeNeighbour(t, i)) )
        return true;
  }
  for( i = 0; i < ZorTaskAssignedToCount(task); i++ )
    if( ZorTaskAssignedTimesIntersect(ZorTaskAssignedTo(task, i), tg) )
      return true;
  return false;
}

/* Frees the times of task's own meet of r: at each time the meet occupies,
   unassigns the leader of every task that holds r there. */
static bool ZorTaskUnAssignClashingAtOwnTimes(ZOR_TASK task, ZOR_RESOURCE r,
  ZOR_TIMETABLE_MONITOR tt)
{
  ZOR_MEET meet = ZorTaskMeet(task), clash_meet;
  ZOR_TASK clash_task, leader;
  ZOR_TIME t, t2;
  ZOR_RESOURCE r2;
  int i;
  if( meet == NULL || (t = ZorMeetAsstTime(meet)) == NULL )
    return true;
  for( i = 0; i < ZorMeetDuration(meet); i++ )
  {
    t2 = (i == 0 ? t : ZorTimeNeighbour(t, i));
    while( ZorTimetableMonitorTimeMeetCount(tt, t2) > 0 )
    {
      clash_meet = ZorTimetableMonitorTimeMeet(tt, t2, 0);
      MAssert(ZorMeetContainsResourceAssignment(clash_meet, r, &clash_task),
        "ZorTaskKempeStepAssignResource internal error");
      leader = ZorTaskFirstUnFixed(clash_task);
      if( leader == NULL || ZorTaskIsPreassigned(leader, &r2) ||
        !ZorTaskUnAssign(leader) )
        return false;
    }
  }
  return true;
}

static bool ZorTaskDoUnAssignClashing(ZOR_TASK task, ZOR_RESOURCE r,
  ZOR_TIMETABLE_MONITOR tt)
{
  int i;
  if( !ZorTaskUnAssignClashingAtOwnTimes(task, r, tt) )
    return false;
  for( i = 0; i < ZorTaskAssignedToCount(task); i++ )
    if( !ZorTaskDoUnAssignClashing(ZorTaskAssignedTo(task, i), r, tt) )
      return false;
  return true;
}

bool ZorTaskUnAssignClashing(ZOR_TASK task, ZOR_RESOURCE r)
{
  ZOR_TIMETABLE_MONITOR tt = ZorResourceTimetableMonitor(ZorTaskSoln(task), r);
  if( !ZorMonitorAttachedToSoln((ZOR_MONITOR) tt) )
    ZorMonitorAttachToSoln((ZOR_MONITOR) tt);
  return ZorTaskDoUnAssignClashing(task, r, tt);
}

bool ZorTaskEjectingMoveResource(ZOR_TASK task, ZOR_RESOURCE r)
{
  if( ZorTaskAsstResource(task) == r )
    return false;
  if( ZorTaskAssignedTimesIntersect(task,
        ZorResourceHardUnavailableTimeGroup(r)) )
    return false;
  if( !ZorTaskUnAssignClashing(task, r) )
    return false;
  return ZorTaskMoveResource(task, r);
}
