/*
 * zor_event_in_soln.cpp - the solution's record of one event: the event's
 * meets in the solution, kept up to date by the meet kernel, the records of
 * its event resources, and the hub through which meet changes reach the
 * event's monitors: each change is passed, in list order, to the attached
 * monitors that receive it (the event's timetable among them, while it is
 * attached).
 *
 * The monitors of the event kinds register, attach and detach here:
 * assign time, prefer times, spread events and order events hear of meets
 * and times, split events and distribute split events of meets only, and
 * link events depend on the event's timetable instead.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_meet_i.h"
#include "zor/soln/zor_event_in_soln_i.h"
#include "zor/soln/zor_monitor_i.h"
#include <limits.h>

ZOR_EVENT_IN_SOLN ZorEventInSolnMake(ZOR_SOLN soln, ZOR_EVENT e)
{
  ZOR_EVENT_IN_SOLN es;
  int i;
  MAssert(e != NULL, "ZorEventInSolnMake: internal error (e is NULL)");
  es = (ZOR_EVENT_IN_SOLN) malloc(sizeof(*es));
  MAssert(es != NULL, "ZorEventInSolnMake: out of memory");
  es->soln = soln;
  es->event = e;
  MArrayInit(es->meets);
  MArrayInit(es->event_resources);
  for( i = 0; i < ZorEventResourceCount(e); i++ )
    MArrayAddLast(es->event_resources,
      ZorEventResourceInSolnMake(es, ZorEventResource(e, i)));
  MArrayInit(es->monitors);
  MArrayInit(es->meet_monitors);
  MArrayInit(es->time_monitors);
  es->timetable = ZorTimetableMonitorMake(soln, NULL, es);
  es->copy = NULL;
  return es;
}

void ZorEventInSolnDelete(ZOR_EVENT_IN_SOLN es)
{
  int i;
  MAssert(MArraySize(es->meets) == 0, "ZorEventInSolnDelete internal error");
  for( i = 0; i < MArraySize(es->event_resources); i++ )
    ZorEventResourceInSolnDelete(MArrayGet(es->event_resources, i));
  MArrayFree(es->event_resources);
  MArrayFree(es->meets);
  MArrayFree(es->monitors);
  MArrayFree(es->meet_monitors);
  MArrayFree(es->time_monitors);
  free(es);
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors                                                                */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN ZorEventInSolnSoln(ZOR_EVENT_IN_SOLN es)
{
  return es->soln;
}

ZOR_EVENT ZorEventInSolnEvent(ZOR_EVENT_IN_SOLN es)
{
  return es->event;
}

const char *ZorEventInSolnId(ZOR_EVENT_IN_SOLN es)
{
  return ZorEventId(es->event) != NULL ? ZorEventId(es->event) : "-";
}

int ZorEventInSolnMeetCount(ZOR_EVENT_IN_SOLN es)
{
  return MArraySize(es->meets);
}

ZOR_MEET ZorEventInSolnMeet(ZOR_EVENT_IN_SOLN es, int i)
{
  return MArrayGet(es->meets, i);
}

int ZorEventInSolnEventResourceInSolnCount(ZOR_EVENT_IN_SOLN es)
{
  return MArraySize(es->event_resources);
}

ZOR_EVENT_RESOURCE_IN_SOLN ZorEventInSolnEventResourceInSoln(
  ZOR_EVENT_IN_SOLN es, int i)
{
  return MArrayGet(es->event_resources, i);
}

ZOR_TIMETABLE_MONITOR ZorEventInSolnTimetableMonitor(ZOR_EVENT_IN_SOLN es)
{
  return es->timetable;
}

ZOR_TIMETABLE_MONITOR ZorEventTimetableMonitor(ZOR_SOLN soln, ZOR_EVENT e)
{
  return ZorSolnEventInSoln(soln, ZorEventIndex(e))->timetable;
}

int ZorEventInSolnMonitorCount(ZOR_EVENT_IN_SOLN es)
{
  return MArraySize(es->monitors);
}

ZOR_MONITOR ZorEventInSolnMonitor(ZOR_EVENT_IN_SOLN es, int i)
{
  return MArrayGet(es->monitors, i);
}

int ZorSolnEventMonitorCount(ZOR_SOLN soln, ZOR_EVENT e)
{
  return ZorEventInSolnMonitorCount(ZorSolnEventInSoln(soln, ZorEventIndex(e)));
}

ZOR_MONITOR ZorSolnEventMonitor(ZOR_SOLN soln, ZOR_EVENT e, int i)
{
  return ZorEventInSolnMonitor(ZorSolnEventInSoln(soln, ZorEventIndex(e)), i);
}

zor_cost ZorEventInSolnCost(ZOR_EVENT_IN_SOLN es)
{
  ZOR_MONITOR m;
  int i;
  zor_cost res = 0;
  MArrayForEach(es->monitors, m, i)
    res += ZorMonitorCost(m);
  return res;
}

zor_cost ZorEventInSolnMonitorCost(ZOR_EVENT_IN_SOLN es, zor_monitor_tag tag)
{
  ZOR_MONITOR m;
  int i;
  zor_cost res = 0;
  MArrayForEach(es->monitors, m, i)
    if( ZorMonitorTag(m) == tag )
      res += ZorMonitorCost(m);
  return res;
}

zor_cost ZorSolnEventCost(ZOR_SOLN soln, ZOR_EVENT e)
{
  return ZorEventInSolnCost(ZorSolnEventInSoln(soln, ZorEventIndex(e)));
}

zor_cost ZorSolnEventMonitorCost(ZOR_SOLN soln, ZOR_EVENT e,
  zor_monitor_tag tag)
{
  return ZorEventInSolnMonitorCost(ZorSolnEventInSoln(soln, ZorEventIndex(e)),
    tag);
}

int ZorEventInSolnMinTimeIndex(ZOR_EVENT_IN_SOLN es)
{
  int i, res = INT_MAX, index;
  for( i = 0; i < MArraySize(es->meets); i++ )
  {
    index = ZorMeetAssignedTimeIndex(MArrayGet(es->meets, i));
    if( index < res )
      res = index;
  }
  return res;
}

int ZorEventInSolnMaxTimeIndexPlusDuration(ZOR_EVENT_IN_SOLN es)
{
  int i, res = 0, val;
  ZOR_MEET meet;
  for( i = 0; i < MArraySize(es->meets); i++ )
  {
    meet = MArrayGet(es->meets, i);
    val = ZorMeetAssignedTimeIndex(meet) + ZorMeetDuration(meet);
    if( val > res )
      res = val;
  }
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Meet events                                                              */
/*                                                                           */
/*****************************************************************************/

/* A link events or order events monitor that rests because its events'
   meets are fixed together stops being sure of cost 0 when a new meet
   joins one of its events (made, or split off): the meet need not be
   fixed with the others. So a new meet makes each resting monitor of the
   event check again, as after an unfix, and attach itself when its test
   now fails. */
static void ZorEventInSolnRecheckRestingMonitors(ZOR_EVENT_IN_SOLN es)
{
  ZOR_MONITOR m;
  int i;
  for( i = 0; i < MArraySize(es->monitors); i++ )
  {
    m = MArrayGet(es->monitors, i);
    if( ZorMonitorAttachedToSoln(m) )
      continue;
    switch( ZorMonitorTag(m) )
    {
      case ZOR_LINK_EVENTS_MONITOR_TAG:
        ZorLinkEventsMonitorMeetAssignUnFix((ZOR_LINK_EVENTS_MONITOR) m);
        break;
      case ZOR_ORDER_EVENTS_MONITOR_TAG:
        ZorOrderEventsMonitorMeetAssignUnFix((ZOR_ORDER_EVENTS_MONITOR) m);
        break;
      default:
        break;
    }
  }
}

void ZorEventInSolnAddMeet(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet)
{
  int i;
  MAssert(ZorMeetDuration(meet) > 0, "ZorEventInSolnAddMeet internal error");
  MArrayAddLast(es->meets, meet);
  for( i = 0; i < MArraySize(es->meet_monitors); i++ )
    ZorMonitorAddMeet(MArrayGet(es->meet_monitors, i), meet);
  ZorEventInSolnRecheckRestingMonitors(es);
}

/* The monitors hear of the deletion while the meet is still listed. */
void ZorEventInSolnDeleteMeet(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet)
{
  int pos, i;
  MAssert(MArrayContains(es->meets, meet, &pos),
    "ZorEventInSolnDeleteMeet:  meet absent (already deleted?)");
  for( i = 0; i < MArraySize(es->meet_monitors); i++ )
    ZorMonitorDeleteMeet(MArrayGet(es->meet_monitors, i), meet);
  MArrayRemoveFast(es->meets, pos);
}

void ZorEventInSolnSplitMeet(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet,
  ZOR_MEET new_meet)
{
  int i;
  MAssert(ZorMeetDuration(meet) > 0,
    "ZorEventInSolnSplitMeet internal error 1");
  MAssert(ZorMeetDuration(new_meet) > 0,
    "ZorEventInSolnSplitMeet internal error 2");
  MArrayAddLast(es->meets, new_meet);
  for( i = 0; i < MArraySize(es->meet_monitors); i++ )
    ZorMonitorSplitMeet(MArrayGet(es->meet_monitors, i), meet, new_meet);
  ZorEventInSolnRecheckRestingMonitors(es);
}

/* The monitors hear of the merge while both meets have their own
   durations and other is still listed. */
void ZorEventInSolnMergeMeet(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet,
  ZOR_MEET other)
{
  int pos, i;
  for( i = 0; i < MArraySize(es->meet_monitors); i++ )
    ZorMonitorMergeMeet(MArrayGet(es->meet_monitors, i), meet, other);
  MAssert(MArrayContains(es->meets, other, &pos),
    "ZorEventInSolnMergeMeet internal error");
  MArrayRemoveFast(es->meets, pos);
}

void ZorEventInSolnAssignTime(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet,
  int time_index)
{
  int i;
  for( i = 0; i < MArraySize(es->time_monitors); i++ )
    ZorMonitorAssignTime(MArrayGet(es->time_monitors, i), meet, time_index);
}

void ZorEventInSolnUnAssignTime(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet,
  int time_index)
{
  int i;
  for( i = 0; i < MArraySize(es->time_monitors); i++ )
    ZorMonitorUnAssignTime(MArrayGet(es->time_monitors, i), meet, time_index);
}

/* Fix events go to the event's link events and order events monitors:
   once every meet of the event is fixed, those attached at cost 0 may find
   that they must stay at 0 and rest; after an unfix, the detached ones
   check whether they must watch again. An event without meets passes the
   test of the fix. */
void ZorEventInSolnMeetAssignFix(ZOR_EVENT_IN_SOLN es)
{
  ZOR_MONITOR m;
  int i;
  for( i = 0; i < MArraySize(es->meets); i++ )
    if( !ZorMeetAssignIsFixed(MArrayGet(es->meets, i)) )
      return;
  for( i = 0; i < MArraySize(es->monitors); i++ )
  {
    m = MArrayGet(es->monitors, i);
    if( !ZorMonitorAttachedToSoln(m) || ZorMonitorCost(m) != 0 )
      continue;
    switch( ZorMonitorTag(m) )
    {
      case ZOR_LINK_EVENTS_MONITOR_TAG:
        ZorLinkEventsMonitorMeetAssignFix((ZOR_LINK_EVENTS_MONITOR) m);
        break;
      case ZOR_ORDER_EVENTS_MONITOR_TAG:
        ZorOrderEventsMonitorMeetAssignFix((ZOR_ORDER_EVENTS_MONITOR) m);
        break;
      default:
        break;
    }
  }
}

void ZorEventInSolnMeetAssignUnFix(ZOR_EVENT_IN_SOLN es)
{
  ZOR_MONITOR m;
  int i;
  for( i = 0; i < MArraySize(es->monitors); i++ )
  {
    m = MArrayGet(es->monitors, i);
    if( ZorMonitorAttachedToSoln(m) )
      continue;
    switch( ZorMonitorTag(m) )
    {
      case ZOR_LINK_EVENTS_MONITOR_TAG:
        ZorLinkEventsMonitorMeetAssignUnFix((ZOR_LINK_EVENTS_MONITOR) m);
        break;
      case ZOR_ORDER_EVENTS_MONITOR_TAG:
        ZorOrderEventsMonitorMeetAssignUnFix((ZOR_ORDER_EVENTS_MONITOR) m);
        break;
      default:
        break;
    }
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Monitors                                                                 */
/*                                                                           */
/*****************************************************************************/

void ZorEventInSolnAddMonitor(ZOR_EVENT_IN_SOLN es, ZOR_MONITOR m)
{
  MArrayAddLast(es->monitors, m);
}

void ZorEventInSolnDeleteMonitor(ZOR_EVENT_IN_SOLN es, ZOR_MONITOR m)
{
  MAssert(MArrayRemove(es->monitors, m),
    "ZorEventInSolnDeleteMonitor internal error");
}

/* A monitor that attaches hears of every meet the event has so far. */
void ZorEventInSolnAttachMonitor(ZOR_EVENT_IN_SOLN es, ZOR_MONITOR m)
{
  int i;
  switch( ZorMonitorTag(m) )
  {
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
    case ZOR_PREFER_TIMES_MONITOR_TAG:
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
    case ZOR_TIMETABLE_MONITOR_TAG:
      MArrayAddLast(es->time_monitors, m);
      MArrayAddLast(es->meet_monitors, m);
      for( i = 0; i < MArraySize(es->meets); i++ )
        ZorMonitorAddMeet(m, MArrayGet(es->meets, i));
      break;
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      MArrayAddLast(es->meet_monitors, m);
      for( i = 0; i < MArraySize(es->meets); i++ )
        ZorMonitorAddMeet(m, MArrayGet(es->meets, i));
      break;
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      if( !ZorMonitorAttachedToSoln((ZOR_MONITOR) es->timetable) )
        ZorMonitorAttachToSoln((ZOR_MONITOR) es->timetable);
      ZorTimetableMonitorAttachMonitor(es->timetable, m);
      break;
    default:
      MAssert(false, "ZorEventInSolnAttachMonitor internal error");
  }
}

/* A monitor that detaches hears of every meet leaving it. */
void ZorEventInSolnDetachMonitor(ZOR_EVENT_IN_SOLN es, ZOR_MONITOR m)
{
  int i;
  switch( ZorMonitorTag(m) )
  {
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
    case ZOR_PREFER_TIMES_MONITOR_TAG:
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
    case ZOR_TIMETABLE_MONITOR_TAG:
      MAssert(MArrayRemove(es->time_monitors, m),
        "ZorEventInSolnDetachMonitor internal error 1");
      for( i = 0; i < MArraySize(es->meets); i++ )
        ZorMonitorDeleteMeet(m, MArrayGet(es->meets, i));
      MAssert(MArrayRemove(es->meet_monitors, m),
        "ZorEventInSolnDetachMonitor internal error 2");
      break;
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      for( i = 0; i < MArraySize(es->meets); i++ )
        ZorMonitorDeleteMeet(m, MArrayGet(es->meets, i));
      MAssert(MArrayRemove(es->meet_monitors, m),
        "ZorEventInSolnDetachMonitor internal error 2");
      break;
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      ZorTimetableMonitorDetachMonitor(es->timetable, m);
      break;
    default:
      MAssert(false, "ZorEventInSolnDetachMonitor internal error");
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Debug                                                                    */
/*                                                                           */
/*****************************************************************************/

void ZorEventInSolnDebug(ZOR_EVENT_IN_SOLN es, int verbosity, int indent,
  FILE *fp)
{
  int i;
  ZOR_MEET meet;
  if( verbosity <= 0 )
    return;
  if( indent < 0 )
  {
    fprintf(fp, "\"%s\"", ZorEventInSolnId(es));
    return;
  }
  fprintf(fp, "%*s[ Event Monitor \"%s\"\n", indent, "", ZorEventInSolnId(es));
  for( i = 0; i < MArraySize(es->meets); i++ )
  {
    meet = MArrayGet(es->meets, i);
    fprintf(fp, "%*s  meet dur %d %p\n", indent, "", ZorMeetDuration(meet),
      (void *) meet);
  }
  for( i = 0; i < MArraySize(es->event_resources); i++ )
    ZorEventResourceInSolnDebug(MArrayGet(es->event_resources, i), verbosity,
      indent + 2, fp);
  for( i = 0; i < MArraySize(es->meet_monitors); i++ )
    ZorMonitorDebug(MArrayGet(es->meet_monitors, i), verbosity, indent + 2, fp);
  fprintf(fp, "%*s]\n", indent, "");
}
