/*
 * zor_merge_meets.cpp - joining meets of one event that ended up next to
 * each other in time, keeping a join only where it strictly lowers the
 * solution's cost.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* meets by increasing index of their assigned time, ties by soln index */
int ZorMeetIncreasingTimeAsstCmp(const void *t1, const void *t2)
{
  ZOR_MEET meet1 = *(ZOR_MEET *) t1;
  ZOR_MEET meet2 = *(ZOR_MEET *) t2;
  int i1 = ZorTimeIndex(ZorMeetAsstTime(meet1));
  int i2 = ZorTimeIndex(ZorMeetAsstTime(meet2));
  if( i1 != i2 )
    return i1 - i2;
  return ZorMeetSolnIndex(meet1) - ZorMeetSolnIndex(meet2);
}

void ZorMergeMeets(ZOR_SOLN soln)
{
  MArray(ZOR_MEET) meets;
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_EVENT e;
  ZOR_MEET meet, prev, curr, merged, piece1, piece2;
  int i, j, pos, durn;
  zor_cost c0;
  MArrayInit(meets);
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    e = ZorInstanceEvent(ins, i);
    MArrayClear(meets);
    for( j = 0; j < ZorEventMeetCount(soln, e); j++ )
    {
      meet = ZorEventMeet(soln, e, j);
      if( ZorMeetAsstTime(meet) != NULL )
        MArrayAddLast(meets, meet);
    }
    MArraySort(meets, &ZorMeetIncreasingTimeAsstCmp);
    pos = 1;
    while( pos < MArraySize(meets) )
    {
      prev = MArrayGet(meets, pos - 1);
      curr = MArrayGet(meets, pos);
      durn = ZorMeetDuration(prev);
      c0 = ZorSolnCost(soln);
      if( !ZorMeetMerge(prev, curr, true, &merged) )
      {
        pos++;
        continue;
      }
      if( ZorSolnCost(soln) < c0 )
      {
        MArrayPut(meets, pos - 1, merged);
        MArrayDeleteAndShift(meets, pos);
      }
      else
      {
        MAssert(ZorMeetSplit(merged, durn, true, &piece1, &piece2),
          "ZorMeetsMerged internal error");
        MArrayPut(meets, pos - 1, piece1);
        MArrayPut(meets, pos, piece2);
        pos++;
      }
    }
  }
  MArrayFree(meets);
}
