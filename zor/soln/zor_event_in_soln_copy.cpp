/*
 * zor_event_in_soln_copy.cpp - the two-phase copy of a solution's event
 * records. Kept apart from the record's module so that only programs that
 * copy solutions need the copy functions of the other records.
 */
#include "zor/zor.h"
#include "zor/soln/zor_event_in_soln_i.h"

/* Each monitor of from, copied into to in the same order. */
static void ZorEventInSolnMonitorsCopyPhase1(MArray(ZOR_MONITOR) * to,
  MArray(ZOR_MONITOR) * from)
{
  int i;
  MArrayInit(*to);
  for( i = 0; i < MArraySize(*from); i++ )
    MArrayAddLast(*to, ZorMonitorCopyPhase1(MArrayGet(*from, i)));
}

static void ZorEventInSolnMonitorsCopyPhase2(MArray(ZOR_MONITOR) * ms)
{
  int i;
  for( i = 0; i < MArraySize(*ms); i++ )
    ZorMonitorCopyPhase2(MArrayGet(*ms, i));
}

ZOR_EVENT_IN_SOLN ZorEventInSolnCopyPhase1(ZOR_EVENT_IN_SOLN es)
{
  ZOR_EVENT_IN_SOLN copy;
  int i;
  if( es->copy != NULL )
    return es->copy;
  copy = (ZOR_EVENT_IN_SOLN) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorEventInSolnCopyPhase1: out of memory");
  es->copy = copy;
  copy->soln = ZorSolnCopyPhase1(es->soln);
  copy->event = es->event;
  MArrayInit(copy->meets);
  for( i = 0; i < MArraySize(es->meets); i++ )
    MArrayAddLast(copy->meets, ZorMeetCopyPhase1(MArrayGet(es->meets, i)));
  MArrayInit(copy->event_resources);
  for( i = 0; i < MArraySize(es->event_resources); i++ )
    MArrayAddLast(copy->event_resources,
      ZorEventResourceInSolnCopyPhase1(MArrayGet(es->event_resources, i)));
  copy->timetable = ZorTimetableMonitorCopyPhase1(es->timetable);
  ZorEventInSolnMonitorsCopyPhase1(&copy->monitors, &es->monitors);
  ZorEventInSolnMonitorsCopyPhase1(&copy->meet_monitors, &es->meet_monitors);
  ZorEventInSolnMonitorsCopyPhase1(&copy->time_monitors, &es->time_monitors);
  copy->copy = NULL;
  return copy;
}

void ZorEventInSolnCopyPhase2(ZOR_EVENT_IN_SOLN es)
{
  int i;
  if( es->copy == NULL )
    return;
  es->copy = NULL;
  for( i = 0; i < MArraySize(es->event_resources); i++ )
    ZorEventResourceInSolnCopyPhase2(MArrayGet(es->event_resources, i));
  ZorTimetableMonitorCopyPhase2(es->timetable);
  ZorEventInSolnMonitorsCopyPhase2(&es->monitors);
  ZorEventInSolnMonitorsCopyPhase2(&es->meet_monitors);
  ZorEventInSolnMonitorsCopyPhase2(&es->time_monitors);
}
