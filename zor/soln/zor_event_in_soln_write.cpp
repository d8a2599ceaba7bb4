/*
 * zor_event_in_soln_write.cpp - completing an event's meets and tasks in a
 * solution, and writing the event's meets into a solution file.
 *
 * A solution file lists only the meets that differ from what completion
 * and preassignment rebuild; reading completes the rest, so these two
 * operations are the two halves of one round trip.
 */
#include "zor/zor.h"
#include "zor/soln/zor_event_in_soln_i.h"

bool ZorEventInSolnMakeCompleteRepresentation(ZOR_EVENT_IN_SOLN es,
  ZOR_EVENT *e)
{
  ZOR_EVENT event = es->event;
  ZOR_EVENT_RESOURCE er;
  ZOR_MEET meet;
  ZOR_TASK task;
  int i, j;
  int64_t total;

  /* the meets must not already cover more than the event (a file may
     give very many meets: the sum is taken in 64 bits) */
  total = 0;
  MArrayForEach(es->meets, meet, i)
    total += ZorMeetDuration(meet);
  if( total > ZorEventDuration(event) )
  {
    *e = event;
    return false;
  }

  /* one further meet for what the meets do not cover */
  if( total < ZorEventDuration(event) )
    ZorMeetMake(es->soln, ZorEventDuration(event) - (int) total, event);

  /* a task for each event resource that a meet lacks */
  MArrayForEach(es->meets, meet, i)
  {
    MAssert(ZorMeetSoln(meet) == es->soln,
      "ZorEventInSolnMakeCompleteRepresentation internal error (%p != %p)",
      (void *) ZorMeetSoln(meet), (void *) es->soln);
    for( j = 0; j < ZorEventResourceCount(event); j++ )
    {
      er = ZorEventResource(event, j);
      if( !ZorMeetFindTask(meet, er, &task) )
        ZorTaskMake(es->soln, ZorEventResourceResourceType(er), meet, er);
    }
  }
  return true;
}

void ZorEventInSolnWrite(ZOR_EVENT_IN_SOLN es, YatFile kf, bool *begun)
{
  ZOR_MEET meet;
  int i;
  MArraySort(es->meets, &ZorMeetAssignedTimeCmp);
  MArrayForEach(es->meets, meet, i)
  {
    ZorMeetCheckForWriting(meet);
    if( ZorMeetMustWrite(meet) )
    {
      if( !*begun )
      {
        YatBegin(kf, "Events");
        *begun = true;
      }
      ZorMeetWrite(meet, kf);
    }
  }
}
