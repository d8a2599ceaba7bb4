/*
 * zor_time_driver.cpp - assigning times to every meet below the cycle
 * node.
 *
 * For now: the meets with a single possible time, then layered time
 * assignment on the cycle node, then a first-fit
 * pass over what it left: the preassigned times first, then each meet
 * still without a time, in a rotation that starts at the solution's
 * diversifier, gets the first time of the instance that its assignment
 * check accepts.  Domain bounds and node repair complete it into the
 * time-assignment driver proper.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

/* the first time the meet's check accepts, assigned */
static void ZorMeetAssignFirstTime(ZOR_INSTANCE ins, ZOR_MEET meet)
{
  ZOR_TIME t;  int i;
  for( i = 0; i < ZorInstanceTimeCount(ins); i++ )
  {
    t = ZorInstanceTime(ins, i);
    if( ZorMeetAssignTimeCheck(meet, t) )
    {
      MAssert(ZorMeetAssignTime(meet, t),
        "ZorCycleNodeAssignTimes internal error");
      return;
    }
  }
}

bool ZorCycleNodeAssignTimes(ZOR_NODE cycle_node, ZOR_OPTIONS options)
{
  ZOR_SOLN soln = ZorNodeSoln(cycle_node);
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_MEET meet;  int i, n, start;  bool all = true;
  /* meets with a single possible time take it first, so that layer
     matching sees them as assigned and builds around them */
  ZorNodePreassignedAssignTimes(cycle_node);
  ZorNodeLayeredAssignTimes(cycle_node, options);
  ZorSolnAssignPreassignedTimes(soln);

  /* the list of meets does not change while times are assigned */
  n = ZorSolnMeetCount(soln);
  start = n == 0 ? 0 : ((ZorSolnDiversifier(soln) % n) + n) % n;
  for( i = 0; i < n; i++ )
  {
    meet = ZorSolnMeet(soln, (start + i) % n);
    if( !ZorMeetIsCycleMeet(meet) && ZorMeetAsst(meet) == NULL )
      ZorMeetAssignFirstTime(ins, meet);
  }
  for( i = 0; i < n; i++ )
  {
    meet = ZorSolnMeet(soln, i);
    if( !ZorMeetIsCycleMeet(meet) && ZorMeetAsst(meet) == NULL )
      all = false;
  }
  return all;
}
