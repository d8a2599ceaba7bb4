/*
 * zor_soln_write.cpp - writing a solution as an XHSTT Solution element,
 * optionally followed by a Report of its costs.
 *
 * Only what a reader cannot rebuild is written: a meet appears when its
 * duration differs from its event's, when it has a time other than the
 * event's preassigned time, or when one of its tasks holds a resource
 * other than the preassigned one. A reader completes the rest and assigns
 * the preassigned times and resources again.
 *
 * A meet of an event with a preassigned time may be unassigned (a solver
 * may have unassigned it); it is written, when it must be, without Time,
 * and the reader gives it the preassigned time back. Writing never stops
 * the program over the state of a solution.
 *
 * The Report's lists come from the constraint monitors registered with
 * resources, events and event resources; order events monitors are not
 * reported.
 */
#include "zor/zor.h"
#include "zor/soln/zor_meet_i.h"

/*****************************************************************************/
/*                                                                           */
/*  Meets                                                                    */
/*                                                                           */
/*****************************************************************************/

/* The event's preassigned time, or NULL. */
static ZOR_TIME ZorMeetPreassignedTime(ZOR_MEET meet)
{
  return ZorEventPreassignedTime(ZorMeetEvent(meet));
}

/* Whether the meet has a time that must be written: an assigned time
   other than its event's preassigned one. */
static bool ZorMeetMustWriteTime(ZOR_MEET meet)
{
  ZOR_TIME t = ZorMeetAsstTime(meet);
  return t != NULL && t != ZorMeetPreassignedTime(meet);
}

void ZorMeetCheckForWriting(ZOR_MEET meet)
{
  ZOR_EVENT e;
  ZOR_TIME t, pt;
  const char *eid;
  e = ZorMeetEvent(meet);
  MAssert(e != NULL, "ZorMeetWrite: internal error");
  eid = ZorEventId(e);
  MAssert(eid != NULL, "ZorArchiveWrite: event without Id");
  t = ZorMeetAsstTime(meet);
  MAssert(t == NULL || ZorTimeId(t) != NULL,
    "ZorArchiveWrite: time without Id assigned to event %s", eid);
  pt = ZorEventPreassignedTime(e);
  if( pt != NULL )
  {
    MAssert(ZorTimeId(pt) != NULL,
      "ZorArchiveWrite: time without Id preassigned to event %s", eid);
    /* an unassigned meet is fine: it is written without Time */
    MAssert(t == NULL || t == pt,
      "ZorArchiveWrite: event %s with "
      "preassigned time %s has meet with inconsistent time assignment %s",
      eid, ZorTimeId(pt), t != NULL ? ZorTimeId(t) : "-");
  }
}

bool ZorMeetMustWrite(ZOR_MEET meet)
{
  ZOR_TASK task;
  int i;
  if( ZorMeetDuration(meet) != ZorEventDuration(ZorMeetEvent(meet)) )
    return true;
  if( ZorMeetMustWriteTime(meet) )
    return true;
  MArrayForEach(meet->tasks, task, i)
    if( ZorTaskMustWrite(task) )
      return true;
  return false;
}

void ZorMeetWrite(ZOR_MEET meet, YatFile kf)
{
  ZOR_EVENT e = ZorMeetEvent(meet);
  ZOR_TASK task;
  bool begun;
  int i;
  YatBegin(kf, "Event");
  YatAttribute(kf, "Reference", ZorEventId(e));
  if( ZorMeetDuration(meet) != ZorEventDuration(e) )
    YatEltFmtText(kf, "Duration", "%d", ZorMeetDuration(meet));
  if( ZorMeetMustWriteTime(meet) )
    YatEltAttribute(kf, "Time", "Reference", ZorTimeId(ZorMeetAsstTime(meet)));
  begun = false;
  MArrayForEach(meet->tasks, task, i)
  {
    ZorTaskCheckForWriting(task);
    if( ZorTaskMustWrite(task) )
    {
      if( !begun )
      {
        YatBegin(kf, "Resources");
        begun = true;
      }
      ZorTaskWrite(task, kf);
    }
  }
  if( begun )
    YatEnd(kf, "Resources");
  YatEnd(kf, "Event");
}

/*****************************************************************************/
/*                                                                           */
/*  The Report                                                               */
/*                                                                           */
/*****************************************************************************/

/* One Constraint element: for a required constraint the hard part of the
   monitor's cost, else its soft part. */
static void ZorReportConstraintWrite(ZOR_MONITOR m, ZOR_CONSTRAINT c,
  YatFile kf)
{
  zor_cost cost = ZorMonitorCost(m);
  YatBegin(kf, "Constraint");
  YatAttribute(kf, "Reference", ZorConstraintId(c));
  YatEltFmtText(kf, "Cost", "%d",
    ZorConstraintRequired(c) ? ZorHardCost(cost) : ZorSoftCost(cost));
  YatEnd(kf, "Constraint");
}

/* Writes m under the element label/id when it is a constraint monitor of
   positive cost whose tag passes tag_ok, opening the list element and the
   entity's element first when they are not open yet. */
static void ZorReportMonitorWrite(ZOR_MONITOR m, bool (*tag_ok)(int tag),
  const char *list_label, bool *list_begun, const char *label, const char *id,
  bool *entity_begun, YatFile kf)
{
  ZOR_CONSTRAINT c = ZorMonitorConstraint(m);
  if( c == NULL || ZorMonitorCost(m) <= 0 || !tag_ok(ZorMonitorTag(m)) )
    return;
  if( !*list_begun )
  {
    YatBegin(kf, list_label);
    *list_begun = true;
  }
  if( !*entity_begun )
  {
    YatBegin(kf, label);
    YatAttribute(kf, "Reference", id);
    *entity_begun = true;
  }
  ZorReportConstraintWrite(m, c, kf);
}

static bool ZorAnyConstraintTag(int tag)
{
  return true;
}

static bool ZorEventReportTag(int tag)
{
  return tag >= ZOR_ASSIGN_RESOURCE_MONITOR_TAG &&
    tag <= ZOR_PREFER_TIMES_MONITOR_TAG;
}

static void ZorReportResourcesWrite(ZOR_SOLN soln, YatFile kf)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_RESOURCE r;
  bool list_begun = false, entity_begun;
  int i, j;
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    r = ZorInstanceResource(ins, i);
    entity_begun = false;
    for( j = 0; j < ZorSolnResourceMonitorCount(soln, r); j++ )
      ZorReportMonitorWrite(ZorSolnResourceMonitor(soln, r, j),
        &ZorAnyConstraintTag, "Resources", &list_begun, "Resource",
        ZorResourceId(r), &entity_begun, kf);
    if( entity_begun )
      YatEnd(kf, "Resource");
  }
  if( list_begun )
    YatEnd(kf, "Resources");
}

static void ZorReportEventsWrite(ZOR_SOLN soln, YatFile kf)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_EVENT e;
  ZOR_EVENT_RESOURCE er;
  bool list_begun = false, entity_begun;
  int i, j, k;
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    e = ZorInstanceEvent(ins, i);
    entity_begun = false;
    for( j = 0; j < ZorSolnEventMonitorCount(soln, e); j++ )
      ZorReportMonitorWrite(ZorSolnEventMonitor(soln, e, j), &ZorEventReportTag,
        "Events", &list_begun, "Event", ZorEventId(e), &entity_begun, kf);
    for( k = 0; k < ZorEventResourceCount(e); k++ )
    {
      er = ZorEventResource(e, k);
      for( j = 0; j < ZorSolnEventResourceMonitorCount(soln, er); j++ )
        ZorReportMonitorWrite(ZorSolnEventResourceMonitor(soln, er, j),
          &ZorEventReportTag, "Events", &list_begun, "Event", ZorEventId(e),
          &entity_begun, kf);
    }
    if( entity_begun )
      YatEnd(kf, "Event");
  }
  if( list_begun )
    YatEnd(kf, "Events");
}

/* The event group a monitor of an event-group kind concerns: for avoid
   split assignments the constraint's group at the monitor's point; NULL
   for the other kinds. */
static ZOR_EVENT_GROUP ZorReportMonitorEventGroup(ZOR_MONITOR m)
{
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR asam;
  switch( ZorMonitorTag(m) )
  {
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      asam = (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m;
      return ZorAvoidSplitAssignmentsConstraintEventGroup(
        ZorAvoidSplitAssignmentsMonitorConstraint(asam),
        ZorAvoidSplitAssignmentsMonitorEventGroupIndex(asam));
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      return ZorSpreadEventsMonitorEventGroup((ZOR_SPREAD_EVENTS_MONITOR) m);
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      return ZorLinkEventsMonitorEventGroup((ZOR_LINK_EVENTS_MONITOR) m);
    default:
      return NULL;
  }
}

/* Adds m to found when it concerns eg, costs something and is not there
   yet. */
static void ZorReportCollect(ZOR_MONITOR m, ZOR_EVENT_GROUP eg,
  MArray(ZOR_MONITOR) * found)
{
  int pos;
  if( ZorReportMonitorEventGroup(m) == eg && ZorMonitorCost(m) > 0 &&
    !MArrayContains(*found, m, &pos) )
    MArrayAddLast(*found, m);
}

/* Each event group's costed monitors, found through its events (their
   event monitors, then their event resources' monitors) in the order
   first met. A spread events monitor of a group without events costs the
   sum of its minimums but no event leads to it: such monitors are found
   through the solution's monitor list, in list order, after the pass over
   the events, so that the report's costs still add up. */
static void ZorReportEventGroupsWrite(ZOR_SOLN soln, YatFile kf)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_EVENT_GROUP eg;
  ZOR_EVENT e;
  ZOR_EVENT_RESOURCE er;
  ZOR_MONITOR m;
  MArray(ZOR_MONITOR) found, unreached;
  bool list_begun = false;
  int i, j, k, l;
  MArrayInit(found);
  MArrayInit(unreached);
  for( i = 0; i < ZorSolnMonitorCount(soln); i++ )
  {
    m = ZorSolnMonitor(soln, i);
    if( ZorMonitorTag(m) == ZOR_SPREAD_EVENTS_MONITOR_TAG &&
      ZorMonitorCost(m) > 0 &&
      ZorEventGroupEventCount(
        ZorSpreadEventsMonitorEventGroup((ZOR_SPREAD_EVENTS_MONITOR) m)) == 0 )
      MArrayAddLast(unreached, m);
  }
  for( i = 0; i < ZorInstanceEventGroupCount(ins); i++ )
  {
    eg = ZorInstanceEventGroup(ins, i);
    MArrayClear(found);
    for( j = 0; j < ZorEventGroupEventCount(eg); j++ )
    {
      e = ZorEventGroupEvent(eg, j);
      for( k = 0; k < ZorSolnEventMonitorCount(soln, e); k++ )
        ZorReportCollect(ZorSolnEventMonitor(soln, e, k), eg, &found);
      for( k = 0; k < ZorEventResourceCount(e); k++ )
      {
        er = ZorEventResource(e, k);
        for( l = 0; l < ZorSolnEventResourceMonitorCount(soln, er); l++ )
          ZorReportCollect(ZorSolnEventResourceMonitor(soln, er, l), eg,
            &found);
      }
    }
    MArrayForEach(unreached, m, j)
      ZorReportCollect(m, eg, &found);
    if( MArraySize(found) == 0 )
      continue;
    if( !list_begun )
    {
      YatBegin(kf, "EventGroups");
      list_begun = true;
    }
    YatBegin(kf, "EventGroup");
    YatAttribute(kf, "Reference", ZorEventGroupId(eg));
    MArrayForEach(found, m, j)
      ZorReportConstraintWrite(m, ZorMonitorConstraint(m), kf);
    YatEnd(kf, "EventGroup");
  }
  if( list_begun )
    YatEnd(kf, "EventGroups");
  MArrayFree(found);
  MArrayFree(unreached);
}

static void ZorReportWrite(ZOR_SOLN soln, YatFile kf)
{
  zor_cost cost = ZorSolnCost(soln);
  YatBegin(kf, "Report");
  YatEltFmtText(kf, "InfeasibilityValue", "%d", ZorHardCost(cost));
  YatEltFmtText(kf, "ObjectiveValue", "%d", ZorSoftCost(cost));
  if( !ZorSolnIsPlaceholder(soln) )
  {
    ZorReportResourcesWrite(soln, kf);
    ZorReportEventsWrite(soln, kf);
    ZorReportEventGroupsWrite(soln, kf);
  }
  YatEnd(kf, "Report");
}

/*****************************************************************************/
/*                                                                           */
/*  The solution                                                             */
/*                                                                           */
/*****************************************************************************/

void ZorSolnWrite(ZOR_SOLN soln, bool with_report, YatFile kf)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  bool begun;
  int i;
  YatBegin(kf, "Solution");
  MAssert(ZorInstanceId(ins) != NULL,
    "ZorArchiveWrite: solution's instance has no Id");
  YatAttribute(kf, "Reference", ZorInstanceId(ins));
  if( ZorSolnDescription(soln) != NULL )
    YatEltPlainText(kf, "Description", ZorSolnDescription(soln));
  if( ZorSolnRunningTime(soln) >= 0.0 )
    YatEltFmtText(kf, "RunningTime", "%.1f", ZorSolnRunningTime(soln));
  if( !ZorSolnIsPlaceholder(soln) )
  {
    begun = false;
    for( i = 0; i < ZorInstanceEventCount(ins); i++ )
      ZorEventInSolnWrite(ZorSolnEventInSoln(soln, i), kf, &begun);
    if( begun )
      YatEnd(kf, "Events");
  }
  if( with_report )
    ZorReportWrite(soln, kf);
  YatEnd(kf, "Solution");
}
