/*
 * zor_meet_bound_group.cpp - meet bound groups (the bounds of one run of
 * domain narrowing, deleted together) and the unavailable-time bounds that
 * keep a meet away from the times its preassigned resources cannot attend.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

struct zor_meet_bound_group_rec {
  MArray(ZOR_MEET_BOUND) meet_bounds;
};

ZOR_MEET_BOUND_GROUP ZorMeetBoundGroupMake(void)
{
  ZOR_MEET_BOUND_GROUP res =
    (ZOR_MEET_BOUND_GROUP) malloc(sizeof(struct zor_meet_bound_group_rec));
  MAssert(res != NULL, "ZorMeetBoundGroupMake: out of memory");
  MArrayInit(res->meet_bounds);
  return res;
}

void ZorMeetBoundGroupAddMeetBound(ZOR_MEET_BOUND_GROUP mbg, ZOR_MEET_BOUND mb)
{
  MArrayAddLast(mbg->meet_bounds, mb);
}

int ZorMeetBoundGroupMeetBoundCount(ZOR_MEET_BOUND_GROUP mbg)
{
  return MArraySize(mbg->meet_bounds);
}

ZOR_MEET_BOUND ZorMeetBoundGroupMeetBound(ZOR_MEET_BOUND_GROUP mbg, int i)
{
  return MArrayGet(mbg->meet_bounds, i);
}

/* after the first refused deletion the remaining bounds stay in place */
bool ZorMeetBoundGroupDelete(ZOR_MEET_BOUND_GROUP mbg)
{
  ZOR_MEET_BOUND mb;
  int i;
  bool res = true;
  MArrayForEach(mbg->meet_bounds, mb, i)
    if( res && !ZorMeetBoundDelete(mb) )
      res = false;
  MArrayFree(mbg->meet_bounds);
  free(mbg);
  return res;
}

/* Takes out of the time group under construction the times at which meet,
   lying at offset o of the meet whose group it is, would put one of its
   preassigned resources (or one of the meets fixed inside it) on an
   unavailable time of weight at least min_weight. */
static void ZorMeetSubtractUnavailableTimes(ZOR_SOLN soln, ZOR_MEET meet, int o,
  zor_cost min_weight)
{
  ZOR_TASK task;
  ZOR_RESOURCE r;
  ZOR_MONITOR m;
  ZOR_CONSTRAINT c;
  ZOR_MEET child;
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT auc;
  int i, j;
  for( i = 0; i < ZorMeetTaskCount(meet); i++ )
  {
    task = ZorMeetTask(meet, i);
    if( !ZorTaskIsPreassigned(task, &r) )
      continue;
    for( j = 0; j < ZorSolnResourceMonitorCount(soln, r); j++ )
    {
      m = ZorSolnResourceMonitor(soln, r, j);
      if( ZorMonitorTag(m) != ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG )
        continue;
      c = ZorMonitorConstraint(m);
      if( ZorConstraintCombinedWeight(c) < min_weight )
        continue;
      auc = (ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT) c;
      ZorSolnTimeGroupDifference(soln,
        ZorTimeGroupNeighbour(
          ZorAvoidUnavailableTimesConstraintUnavailableTimes(auc), -o));
    }
  }
  for( i = 0; i < ZorMeetAssignedToCount(meet); i++ )
  {
    child = ZorMeetAssignedTo(meet, i);
    if( ZorMeetAssignIsFixed(child) )
      ZorMeetSubtractUnavailableTimes(soln, child, o + ZorMeetAsstOffset(child),
        min_weight);
  }
}

void ZorMeetAddUnavailableBound(ZOR_MEET meet, zor_cost min_weight,
  ZOR_MEET_BOUND_GROUP mbg)
{
  ZOR_SOLN soln;
  ZOR_TIME_GROUP full, tg;
  ZOR_MEET_BOUND mb;
  MAssert(!ZorMeetIsCycleMeet(meet),
    "ZorMeetAddUnavailableBound: meet is a cycle meet");
  soln = ZorMeetSoln(meet);
  full = ZorInstanceFullTimeGroup(ZorSolnInstance(soln));
  ZorSolnTimeGroupBegin(soln);
  ZorSolnTimeGroupUnion(soln, full);
  ZorMeetSubtractUnavailableTimes(soln, meet, 0, min_weight);
  tg = ZorSolnTimeGroupEnd(soln);
  if( ZorTimeGroupEqual(tg, full) )
    return;
  mb = ZorMeetBoundMake(soln, true, tg);
  ZorMeetAddMeetBound(meet, mb);
  if( mbg != NULL )
    ZorMeetBoundGroupAddMeetBound(mbg, mb);
}

/* meet's own bound unless it is a cycle meet or fixed, then those of the
   meets assigned to it */
static void ZorMeetAddUnavailableBoundsBelow(ZOR_MEET meet, zor_cost min_weight,
  ZOR_MEET_BOUND_GROUP mbg)
{
  int i;
  if( !ZorMeetIsCycleMeet(meet) && !ZorMeetAssignIsFixed(meet) )
    ZorMeetAddUnavailableBound(meet, min_weight, mbg);
  for( i = 0; i < ZorMeetAssignedToCount(meet); i++ )
    ZorMeetAddUnavailableBoundsBelow(ZorMeetAssignedTo(meet, i), min_weight,
      mbg);
}

void ZorSolnAddUnavailableBounds(ZOR_SOLN soln, zor_cost min_weight,
  ZOR_MEET_BOUND_GROUP mbg)
{
  ZOR_MEET meet;
  int i;
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    meet = ZorSolnMeet(soln, i);
    if( ZorMeetAsst(meet) == NULL )
      ZorMeetAddUnavailableBoundsBelow(meet, min_weight, mbg);
  }
}
