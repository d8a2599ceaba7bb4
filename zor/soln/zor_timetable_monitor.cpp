/*
 * zor_timetable_monitor.cpp - timetable monitors: for one resource or one
 * event of a solution, the meets occupying each time of the cycle, with the
 * times at which two or more meets clash.
 *
 * A timetable has no cost of its own. It is made detached with its owner's
 * record, attaches itself when its first dependent monitor attaches (the
 * owner then replays its current meets or tasks into it) and detaches
 * itself, emptying every cell, when its last dependent leaves. Dependents
 * hear of each change once per timetable operation: a time that gains its
 * first meet or loses its last one is passed to the monitors watching that
 * time as it happens, and every dependent is flushed at the end.
 *
 * Time group monitors and link events monitors are the dependents built
 * so far. Avoid clashes and the resource monitors that count busy times
 * through time group monitors join with their kinds; until then they are
 * refused as illegal dependents, and the list that would hold avoid
 * clashes monitors stays empty.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

/*****************************************************************************/
/*                                                                           */
/*  Making and accessors                                                     */
/*                                                                           */
/*****************************************************************************/

ZOR_TIMETABLE_MONITOR ZorTimetableMonitorMake(ZOR_SOLN soln,
  ZOR_RESOURCE_IN_SOLN rs, ZOR_EVENT_IN_SOLN es)
{
  ZOR_TIMETABLE_MONITOR tt;
  ZOR_INSTANCE ins;
  struct zor_time_cell_rec cell;
  int i, n;
  tt = (ZOR_TIMETABLE_MONITOR) malloc(sizeof(*tt));
  MAssert(tt != NULL, "ZorTimetableMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorMonitorOfTimetable(tt), soln,
    ZOR_TIMETABLE_MONITOR_TAG);
  tt->resource_in_soln = rs;
  tt->event_in_soln = es;
  ins = ZorSolnInstance(soln);
  n = ZorInstanceTimeCount(ins);
  MArrayInit(tt->cells);
  for( i = 0; i < n; i++ )
  {
    cell.time = ZorInstanceTime(ins, i);
    MArrayInit(cell.meets);
    MArrayInit(cell.monitors);
    cell.copy = NULL;
    MArrayAddLast(tt->cells, cell);
  }
  MArrayInit(tt->avoid_clashes_monitors);
  MArrayInit(tt->other_dependents);
  tt->time_group_monitor_count = 0;
  tt->time_group_attach_count = 0;
  MArrayInit(tt->touched);
  MArrayInit(tt->clashing_times);
  tt->dependent_count = 0;
  tt->copy = NULL;
  return tt;
}

ZOR_RESOURCE_IN_SOLN ZorTimetableMonitorResourceInSoln(ZOR_TIMETABLE_MONITOR tt)
{
  return tt->resource_in_soln;
}

ZOR_EVENT_IN_SOLN ZorTimetableMonitorEventInSoln(ZOR_TIMETABLE_MONITOR tt)
{
  return tt->event_in_soln;
}

static ZOR_TIME_CELL ZorTimetableCell(ZOR_TIMETABLE_MONITOR tt, int index)
{
  return &MArrayGet(tt->cells, index);
}

int ZorTimetableMonitorTimeMeetCount(ZOR_TIMETABLE_MONITOR tt, ZOR_TIME t)
{
  return MArraySize(ZorTimetableCell(tt, ZorTimeIndex(t))->meets);
}

/* The cell's array has no bounds check of its own, so i is checked here:
   an index outside the cell would read another cell's memory or beyond. */
ZOR_MEET ZorTimetableMonitorTimeMeet(ZOR_TIMETABLE_MONITOR tt, ZOR_TIME t,
  int i)
{
  ZOR_TIME_CELL cell = ZorTimetableCell(tt, ZorTimeIndex(t));
  MAssert(i >= 0 && i < MArraySize(cell->meets),
    "ZorTimetableMonitorTimeMeet: i (%d) out of range (0 .. %d)", i,
    MArraySize(cell->meets) - 1);
  return MArrayGet(cell->meets, i);
}

bool ZorTimetableMonitorTimeAvailable(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet,
  ZOR_TIME t)
{
  ZOR_TIME_CELL cell;
  ZOR_MEET m;
  int index, i, j;
  index = ZorTimeIndex(t);
  if( index + ZorMeetDuration(meet) > MArraySize(tt->cells) )
    return false;
  for( i = 0; i < ZorMeetDuration(meet); i++ )
  {
    cell = ZorTimetableCell(tt, index + i);
    MArrayForEach(cell->meets, m, j)
      if( m != meet )
        return false;
  }
  return true;
}

int ZorTimetableMonitorClashingTimeCount(ZOR_TIMETABLE_MONITOR tt)
{
  return MArraySize(tt->clashing_times);
}

ZOR_TIME ZorTimetableMonitorClashingTime(ZOR_TIMETABLE_MONITOR tt, int i)
{
  return MArrayGet(tt->clashing_times, i);
}

/* Time group monitors are found by their set of times, not by the identity
   of their time groups, so constraints naming equal groups share one. */
bool ZorTimetableMonitorContainsTimeGroupMonitor(ZOR_TIMETABLE_MONITOR tt,
  ZOR_TIME_GROUP tg, ZOR_TIME_GROUP_MONITOR *tgm)
{
  ZOR_MONITOR m;
  int i;
  MArrayForEach(tt->other_dependents, m, i)
    if( m->tag == ZOR_TIME_GROUP_MONITOR_TAG &&
      ZorTimeGroupEqual(ZorTimeGroupMonitorOfMonitor(m)->time_group, tg) )
    {
      *tgm = ZorTimeGroupMonitorOfMonitor(m);
      return true;
    }
  *tgm = NULL;
  return false;
}

/*****************************************************************************/
/*                                                                           */
/*  Attachment                                                               */
/*                                                                           */
/*****************************************************************************/

void ZorTimetableMonitorAttachToSoln(ZOR_TIMETABLE_MONITOR tt)
{
  tt->head.attached = true;
  if( tt->resource_in_soln != NULL )
    ZorResourceInSolnAttachMonitor(tt->resource_in_soln,
      ZorMonitorOfTimetable(tt));
  else
    ZorEventInSolnAttachMonitor(tt->event_in_soln, ZorMonitorOfTimetable(tt));
}

void ZorTimetableMonitorDetachFromSoln(ZOR_TIMETABLE_MONITOR tt)
{
  MAssert(tt->dependent_count == 0,
    "ZorTimetableMonitorDetachFromSoln: dependent monitors attached");
  if( tt->resource_in_soln != NULL )
    ZorResourceInSolnDetachMonitor(tt->resource_in_soln,
      ZorMonitorOfTimetable(tt));
  else
    ZorEventInSolnDetachMonitor(tt->event_in_soln, ZorMonitorOfTimetable(tt));
  tt->head.attached = false;
}

/* The timetable attaches itself first, so that its cells are full before
   the dependent reads them. */
/* The time groups of a limit idle, cluster busy or limit busy times
   constraint. */
static int ZorResourceConstraintTimeGroupCount(ZOR_CONSTRAINT c)
{
  switch( ZorConstraintTag(c) )
  {
    case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
      return ZorLimitIdleTimesConstraintTimeGroupCount(
        ZorToLimitIdleTimesConstraint(c));
    case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
      return ZorClusterBusyTimesConstraintTimeGroupCount(
        ZorToClusterBusyTimesConstraint(c));
    case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
      return ZorLimitBusyTimesConstraintTimeGroupCount(
        ZorToLimitBusyTimesConstraint(c));
    default:
      MAssert(false, "ZorResourceConstraintTimeGroupCount internal error");
      return 0;
  }
}

static ZOR_TIME_GROUP ZorResourceConstraintTimeGroup(ZOR_CONSTRAINT c, int i)
{
  switch( ZorConstraintTag(c) )
  {
    case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
      return ZorLimitIdleTimesConstraintTimeGroup(
        ZorToLimitIdleTimesConstraint(c), i);
    case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
      return ZorClusterBusyTimesConstraintTimeGroup(
        ZorToClusterBusyTimesConstraint(c), i);
    case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
      return ZorLimitBusyTimesConstraintTimeGroup(
        ZorToLimitBusyTimesConstraint(c), i);
    default:
      MAssert(false, "ZorResourceConstraintTimeGroup internal error");
      return NULL;
  }
}

/* The time group monitor of tg's times, made and attached when the
   timetable has none yet. */
static ZOR_TIME_GROUP_MONITOR ZorTimetableMonitorFindOrMakeTimeGroupMonitor(
  ZOR_TIMETABLE_MONITOR tt, ZOR_TIME_GROUP tg)
{
  ZOR_TIME_GROUP_MONITOR tgm;
  if( !ZorTimetableMonitorContainsTimeGroupMonitor(tt, tg, &tgm) )
  {
    tgm = ZorTimeGroupMonitorMake(tt, tg);
    ZorTimeGroupMonitorAttachToSoln(tgm);
  }
  return tgm;
}

/* The time group monitor of tg's times on which m depends. A timetable
   may hold two monitors of the same times (one made directly beside the
   one shared), so the one found must have m among its dependents. One
   already deleted (the solution's deletion frees time group monitors
   before their dependents) is not found, and nothing of it is read. */
static bool ZorTimetableMonitorFindDependentTimeGroupMonitor(
  ZOR_TIMETABLE_MONITOR tt, ZOR_TIME_GROUP tg, ZOR_MONITOR m,
  ZOR_TIME_GROUP_MONITOR *tgm)
{
  ZOR_MONITOR d;
  int i, pos;
  MArrayForEach(tt->other_dependents, d, i)
    if( d->tag == ZOR_TIME_GROUP_MONITOR_TAG &&
      ZorTimeGroupEqual(ZorTimeGroupMonitorOfMonitor(d)->time_group, tg) &&
      MArrayContains(ZorTimeGroupMonitorOfMonitor(d)->dependents, m, &pos) )
    {
      *tgm = ZorTimeGroupMonitorOfMonitor(d);
      return true;
    }
  *tgm = NULL;
  return false;
}

void ZorTimetableMonitorAttachMonitor(ZOR_TIMETABLE_MONITOR tt, ZOR_MONITOR m)
{
  ZOR_TIME_GROUP_MONITOR tgm;
  ZOR_TIME_CELL cell;
  ZOR_CONSTRAINT c;
  int i, index;
  MAssert(tt->head.tag == ZOR_TIMETABLE_MONITOR_TAG,
    "ZorTimetableMonitorAttachMonitor internal error");
  if( !tt->head.attached )
    ZorTimetableMonitorAttachToSoln(tt);
  switch( m->tag )
  {
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      MArrayAddLast(tt->other_dependents, m);
      for( index = 0; index < MArraySize(tt->cells); index++ )
      {
        cell = ZorTimetableCell(tt, index);
        MArrayAddLast(cell->monitors, m);
        if( MArraySize(cell->meets) > 0 )
          ZorLinkEventsMonitorAssignNonClash((ZOR_LINK_EVENTS_MONITOR) m,
            index);
      }
      ZorLinkEventsMonitorFlush((ZOR_LINK_EVENTS_MONITOR) m);
      break;
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      MArrayAddLast(tt->avoid_clashes_monitors, m);
      for( index = 0; index < MArraySize(tt->cells); index++ )
      {
        cell = ZorTimetableCell(tt, index);
        if( MArraySize(cell->meets) > 1 )
          ZorAvoidClashesMonitorChangeClashCount((ZOR_AVOID_CLASHES_MONITOR) m,
            0, MArraySize(cell->meets) - 1);
      }
      ZorAvoidClashesMonitorFlush((ZOR_AVOID_CLASHES_MONITOR) m);
      break;
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      tgm = ZorTimetableMonitorFindOrMakeTimeGroupMonitor(tt,
        ZorAvoidUnavailableTimesConstraintUnavailableTimes(
          ZorToAvoidUnavailableTimesConstraint(ZorMonitorConstraint(m))));
      ZorTimeGroupMonitorAttachMonitor(tgm, m);
      break;
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      c = ZorMonitorConstraint(m);
      for( i = 0; i < ZorResourceConstraintTimeGroupCount(c); i++ )
      {
        tgm = ZorTimetableMonitorFindOrMakeTimeGroupMonitor(tt,
          ZorResourceConstraintTimeGroup(c, i));
        ZorTimeGroupMonitorAttachMonitor(tgm, m);
        if( m->tag == ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG )
          ZorLimitIdleTimesMonitorAddTimeGroupMonitor(
            (ZOR_LIMIT_IDLE_TIMES_MONITOR) m, tgm);
        else if( m->tag == ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG )
          ZorClusterBusyTimesMonitorAddTimeGroupMonitor(
            (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m, tgm);
      }
      break;
    case ZOR_TIME_GROUP_MONITOR_TAG:
      tgm = ZorTimeGroupMonitorOfMonitor(m);
      MArrayInsert(tt->other_dependents, 0, m);
      tt->time_group_monitor_count++;
      tgm->attach_number = ++tt->time_group_attach_count;
      for( i = 0; i < ZorTimeGroupTimeCount(tgm->time_group); i++ )
      {
        index = ZorTimeIndex(ZorTimeGroupTime(tgm->time_group, i));
        cell = ZorTimetableCell(tt, index);
        MArrayAddLast(cell->monitors, m);
        if( MArraySize(cell->meets) > 0 )
          ZorTimeGroupMonitorAssignNonClash(tgm, index);
      }
      ZorTimeGroupMonitorFlush(tgm);
      break;
    default:
      MAssert(false,
        "ZorTimetableMonitorAttachMonitor given illegal monitor type");
  }
  tt->dependent_count++;
}

/* When the last dependent leaves, the timetable detaches itself and its
   cells empty. */
void ZorTimetableMonitorDetachMonitor(ZOR_TIMETABLE_MONITOR tt, ZOR_MONITOR m)
{
  ZOR_TIME_GROUP_MONITOR tgm;
  ZOR_TIME_CELL cell;
  ZOR_CONSTRAINT c;
  int i, index;
  switch( m->tag )
  {
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      for( index = 0; index < MArraySize(tt->cells); index++ )
      {
        cell = ZorTimetableCell(tt, index);
        if( MArraySize(cell->meets) > 1 )
          ZorAvoidClashesMonitorChangeClashCount((ZOR_AVOID_CLASHES_MONITOR) m,
            MArraySize(cell->meets) - 1, 0);
      }
      ZorAvoidClashesMonitorFlush((ZOR_AVOID_CLASHES_MONITOR) m);
      MAssert(MArrayRemove(tt->avoid_clashes_monitors, m),
        "ZorTimetableMonitorDetachAvoidClashesMonitor internal error");
      break;
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      if( ZorTimetableMonitorFindDependentTimeGroupMonitor(tt,
            ZorAvoidUnavailableTimesConstraintUnavailableTimes(
              ZorToAvoidUnavailableTimesConstraint(ZorMonitorConstraint(m))),
            m, &tgm) )
        ZorTimeGroupMonitorDetachMonitor(tgm, m);
      break;
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      c = ZorMonitorConstraint(m);
      for( i = 0; i < ZorResourceConstraintTimeGroupCount(c); i++ )
        if( ZorTimetableMonitorFindDependentTimeGroupMonitor(tt,
              ZorResourceConstraintTimeGroup(c, i), m, &tgm) )
        {
          ZorTimeGroupMonitorDetachMonitor(tgm, m);
          if( m->tag == ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG )
            ZorLimitIdleTimesMonitorDeleteTimeGroupMonitor(
              (ZOR_LIMIT_IDLE_TIMES_MONITOR) m, tgm);
          else if( m->tag == ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG )
            ZorClusterBusyTimesMonitorDeleteTimeGroupMonitor(
              (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m, tgm);
        }
      break;
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      MAssert(MArrayRemove(tt->other_dependents, m),
        "ZorTimetableMonitorDetachLinkEventsMonitor internal error 1");
      for( index = 0; index < MArraySize(tt->cells); index++ )
      {
        cell = ZorTimetableCell(tt, index);
        MAssert(MArrayRemove(cell->monitors, m),
          "ZorTimetableMonitorDetachLinkEventsMonitor internal error 2");
        if( MArraySize(cell->meets) > 0 )
          ZorLinkEventsMonitorUnAssignNonClash((ZOR_LINK_EVENTS_MONITOR) m,
            index);
      }
      ZorLinkEventsMonitorFlush((ZOR_LINK_EVENTS_MONITOR) m);
      break;
    case ZOR_TIME_GROUP_MONITOR_TAG:
      tgm = ZorTimeGroupMonitorOfMonitor(m);
      MAssert(MArrayRemove(tt->other_dependents, m),
        "ZorTimetableMonitorDetachTimeGroupMonitor internal err 1");
      tt->time_group_monitor_count--;
      for( i = 0; i < ZorTimeGroupTimeCount(tgm->time_group); i++ )
      {
        index = ZorTimeIndex(ZorTimeGroupTime(tgm->time_group, i));
        cell = ZorTimetableCell(tt, index);
        MAssert(MArrayRemove(cell->monitors, m),
          "ZorTimetableMonitorDetachTimeGroupMonitor internal err 2");
        if( MArraySize(cell->meets) > 0 )
          ZorTimeGroupMonitorUnAssignNonClash(tgm, index);
      }
      ZorTimeGroupMonitorFlush(tgm);
      if( tgm->touched )
      {
        MAssert(MArrayRemove(tt->touched, tgm),
          "ZorTimetableMonitorDetachTimeGroupMonitor internal err 3");
        tgm->touched = false;
      }
      break;
    default:
      MAssert(false, "ZorTimetableMonitorDetachMonitor: illegal monitor type");
  }
  tt->dependent_count--;
  if( tt->dependent_count == 0 && tt->head.attached )
    ZorTimetableMonitorDetachFromSoln(tt);
}

/*****************************************************************************/
/*                                                                           */
/*  Assigning and unassigning times                                          */
/*                                                                           */
/*****************************************************************************/

/* Every dependent is told once, at the end of the operation. A time
   group monitor that was not touched has nothing to pass on, so only the
   touched ones are flushed, in their order among the dependents: the
   latest attached first. */
static void ZorTimetableMonitorFlush(ZOR_TIMETABLE_MONITOR tt)
{
  ZOR_MONITOR m;
  ZOR_TIME_GROUP_MONITOR tgm, x;
  int i, j;
  MArrayForEach(tt->avoid_clashes_monitors, m, i)
    ZorMonitorFlush(m);
  for( i = 1; i < MArraySize(tt->touched); i++ )
  {
    tgm = MArrayGet(tt->touched, i);
    for( j = i; j > 0; j-- )
    {
      x = MArrayGet(tt->touched, j - 1);
      if( x->attach_number > tgm->attach_number )
        break;
      MArrayPut(tt->touched, j, x);
    }
    MArrayPut(tt->touched, j, tgm);
  }
  MArrayForEach(tt->touched, tgm, i)
  {
    tgm->touched = false;
    ZorTimeGroupMonitorFlush(tgm);
  }
  MArrayClear(tt->touched);
  for( i = tt->time_group_monitor_count; i < MArraySize(tt->other_dependents);
       i++ )
    ZorMonitorFlush(MArrayGet(tt->other_dependents, i));
}

void ZorTimetableMonitorAssignTime(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet,
  int assigned_time_index)
{
  ZOR_TIME_CELL cell;
  ZOR_MONITOR m;
  int i, j, index, n;
  for( i = 0; i < ZorMeetDuration(meet); i++ )
  {
    index = assigned_time_index + i;
    MAssert(index >= 0, "ZorTimetableMonitorAssignTime internal error 1");
    MAssert(index < MArraySize(tt->cells),
      "ZorTimetableMonitorAssignTime internal error 2");
    cell = ZorTimetableCell(tt, index);
    n = MArraySize(cell->meets);
    if( n == 0 )
    {
      MArrayForEach(cell->monitors, m, j)
        ZorMonitorAssignNonClash(m, index);
    }
    else
    {
      MArrayForEach(tt->avoid_clashes_monitors, m, j)
        ZorAvoidClashesMonitorChangeClashCount((ZOR_AVOID_CLASHES_MONITOR) m,
          n - 1, n);
      if( n == 1 )
        MArrayAddLast(tt->clashing_times, cell->time);
    }
    MArrayAddLast(cell->meets, meet);
  }
  ZorTimetableMonitorFlush(tt);
}

void ZorTimetableMonitorUnAssignTime(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet,
  int assigned_time_index)
{
  ZOR_TIME_CELL cell;
  ZOR_MONITOR m;
  int i, j, index, n;
  for( i = 0; i < ZorMeetDuration(meet); i++ )
  {
    index = assigned_time_index + i;
    MAssert(index >= 0 && index < MArraySize(tt->cells),
      "ZorTimetableMonitorUnAssignTime internal error 1");
    cell = ZorTimetableCell(tt, index);
    MAssert(MArrayRemove(cell->meets, meet),
      "ZorTimetableMonitorUnAssignTime internal error 1");
    n = MArraySize(cell->meets);
    if( n == 0 )
    {
      MArrayForEach(cell->monitors, m, j)
        ZorMonitorUnAssignNonClash(m, index);
    }
    else
    {
      MArrayForEach(tt->avoid_clashes_monitors, m, j)
        ZorAvoidClashesMonitorChangeClashCount((ZOR_AVOID_CLASHES_MONITOR) m, n,
          n - 1);
      if( n == 1 )
        MAssert(MArrayRemove(tt->clashing_times, cell->time),
          "ZorTimetableMonitorUnAssignTime internal error 2)");
    }
  }
  ZorTimetableMonitorFlush(tt);
}

/*****************************************************************************/
/*                                                                           */
/*  The other solution events                                                */
/*                                                                           */
/*****************************************************************************/

void ZorTimetableMonitorAddMeet(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet)
{
  int index = ZorMeetAssignedTimeIndex(meet);
  if( index != -1 )
    ZorTimetableMonitorAssignTime(tt, meet, index);
}

void ZorTimetableMonitorDeleteMeet(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet)
{
  int index = ZorMeetAssignedTimeIndex(meet);
  if( index != -1 )
    ZorTimetableMonitorUnAssignTime(tt, meet, index);
}

void ZorTimetableMonitorAssignResource(ZOR_TIMETABLE_MONITOR tt, ZOR_TASK task)
{
  ZOR_MEET meet = ZorTaskMeet(task);
  if( meet != NULL && ZorMeetAssignedTimeIndex(meet) != -1 )
    ZorTimetableMonitorAssignTime(tt, meet, ZorMeetAssignedTimeIndex(meet));
}

void ZorTimetableMonitorUnAssignResource(ZOR_TIMETABLE_MONITOR tt,
  ZOR_TASK task)
{
  ZOR_MEET meet = ZorTaskMeet(task);
  if( meet != NULL && ZorMeetAssignedTimeIndex(meet) != -1 )
    ZorTimetableMonitorUnAssignTime(tt, meet, ZorMeetAssignedTimeIndex(meet));
}

void ZorTimetableMonitorTaskAssignTime(ZOR_TIMETABLE_MONITOR tt, ZOR_TASK task,
  int assigned_time_index)
{
  ZOR_MEET meet = ZorTaskMeet(task);
  MAssert(meet != NULL, "ZorTimetableMonitorTaskAssignTime internal error");
  ZorTimetableMonitorAssignTime(tt, meet, assigned_time_index);
}

void ZorTimetableMonitorTaskUnAssignTime(ZOR_TIMETABLE_MONITOR tt,
  ZOR_TASK task, int assigned_time_index)
{
  ZOR_MEET meet = ZorTaskMeet(task);
  MAssert(meet != NULL, "ZorTimetableMonitorTaskUnAssignTime internal error");
  ZorTimetableMonitorUnAssignTime(tt, meet, assigned_time_index);
}

/* In each cell from index over durn times, the first entry of from becomes
   to; nothing is counted or told, since the cells stay as full as before. */
static bool ZorTimetableMonitorReplace(ZOR_TIMETABLE_MONITOR tt, int index,
  int durn, ZOR_MEET from, ZOR_MEET to)
{
  ZOR_TIME_CELL cell;
  int i, pos;
  for( i = 0; i < durn; i++ )
  {
    if( index + i < 0 || index + i >= MArraySize(tt->cells) )
      return false;
    cell = ZorTimetableCell(tt, index + i);
    if( !MArrayContains(cell->meets, from, &pos) )
      return false;
    MArrayPut(cell->meets, pos, to);
  }
  return true;
}

/* Called after the split: the new meet has the old one's later times. */
void ZorTimetableMonitorSplitMeet(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet,
  ZOR_MEET new_meet)
{
  int index = ZorMeetAssignedTimeIndex(new_meet);
  if( index != -1 )
    MAssert(ZorTimetableMonitorReplace(tt, index, ZorMeetDuration(new_meet),
              meet, new_meet),
      "ZorTimetableMonitorSplitMeet internal error");
}

/* Called before the merge, while the other meet still has its times. */
void ZorTimetableMonitorMergeMeet(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet,
  ZOR_MEET other_meet)
{
  int index = ZorMeetAssignedTimeIndex(other_meet);
  if( index != -1 )
    MAssert(ZorTimetableMonitorReplace(tt, index, ZorMeetDuration(other_meet),
              other_meet, meet),
      "ZorTimetableMonitorMergeMeet internal error");
}

void ZorTimetableMonitorSplitTask(ZOR_TIMETABLE_MONITOR tt, ZOR_TASK task,
  ZOR_TASK new_task)
{
  ZOR_MEET meet = ZorTaskMeet(task), new_meet = ZorTaskMeet(new_task);
  MAssert((meet == NULL) == (new_meet == NULL),
    "ZorTimetableMonitorSplitTask internal error");
  if( meet != NULL )
    ZorTimetableMonitorSplitMeet(tt, meet, new_meet);
}

void ZorTimetableMonitorMergeTask(ZOR_TIMETABLE_MONITOR tt, ZOR_TASK task,
  ZOR_TASK other_task)
{
  ZOR_MEET meet = ZorTaskMeet(task), other_meet = ZorTaskMeet(other_task);
  MAssert((meet == NULL) == (other_meet == NULL),
    "ZorTimetableMonitorMergeTask internal error");
  if( meet != NULL )
    ZorTimetableMonitorMergeMeet(tt, meet, other_meet);
}

/*****************************************************************************/
/*                                                                           */
/*  Deviations                                                               */
/*                                                                           */
/*****************************************************************************/

int ZorTimetableMonitorDeviationCount(ZOR_TIMETABLE_MONITOR tt)
{
  return 0;
}

int ZorTimetableMonitorDeviation(ZOR_TIMETABLE_MONITOR tt, int i)
{
  MAssert(false, "ZorTimetableMonitorDeviation: i out of range");
  return 0;
}

char *ZorTimetableMonitorDeviationDescription(ZOR_TIMETABLE_MONITOR tt, int i)
{
  MAssert(false, "ZorTimetableMonitorDeviationDescription: i out of range");
  return NULL;
}

/*****************************************************************************/
/*                                                                           */
/*  Copying and deleting                                                     */
/*                                                                           */
/*****************************************************************************/

static void ZorTimeCellCopyPhase1(ZOR_TIME_CELL copy, ZOR_TIME_CELL cell)
{
  ZOR_MEET meet;
  ZOR_MONITOR m;
  int i;
  cell->copy = copy;
  copy->time = cell->time;
  MArrayInit(copy->meets);
  MArrayForEach(cell->meets, meet, i)
    MArrayAddLast(copy->meets, ZorMeetCopyPhase1(meet));
  MArrayInit(copy->monitors);
  MArrayForEach(cell->monitors, m, i)
    MArrayAddLast(copy->monitors, ZorMonitorCopyPhase1(m));
  copy->copy = NULL;
}

static void ZorTimeCellCopyPhase2(ZOR_TIME_CELL cell)
{
  ZOR_MEET meet;
  ZOR_MONITOR m;
  int i;
  if( cell->copy == NULL )
    return;
  cell->copy = NULL;
  MArrayForEach(cell->meets, meet, i)
    ZorMeetCopyPhase2(meet);
  MArrayForEach(cell->monitors, m, i)
    ZorMonitorCopyPhase2(m);
}

/* The copy's cells are all in place before any is filled, so the copy
   links into them stay valid while the copies of the meets and monitors
   they refer to are made. */
ZOR_TIMETABLE_MONITOR ZorTimetableMonitorCopyPhase1(ZOR_TIMETABLE_MONITOR tt)
{
  ZOR_TIMETABLE_MONITOR copy;
  struct zor_time_cell_rec blank;
  ZOR_MONITOR m;
  int i;
  if( tt->copy != NULL )
    return tt->copy;
  copy = (ZOR_TIMETABLE_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorTimetableMonitorCopyPhase1: out of memory");
  tt->copy = copy;
  MArrayInit(copy->cells);
  MArrayInit(copy->avoid_clashes_monitors);
  MArrayInit(copy->other_dependents);
  copy->time_group_monitor_count = tt->time_group_monitor_count;
  copy->time_group_attach_count = tt->time_group_attach_count;
  MArrayInit(copy->touched);
  MArrayInit(copy->clashing_times);
  copy->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase1(ZorMonitorOfTimetable(copy),
    ZorMonitorOfTimetable(tt));
  copy->resource_in_soln = tt->resource_in_soln == NULL ?
    NULL :
    ZorResourceInSolnCopyPhase1(tt->resource_in_soln);
  copy->event_in_soln = tt->event_in_soln == NULL ?
    NULL :
    ZorEventInSolnCopyPhase1(tt->event_in_soln);
  memset(&blank, 0, sizeof(blank));
  MArrayFill(copy->cells, MArraySize(tt->cells), blank);
  for( i = 0; i < MArraySize(tt->cells); i++ )
    ZorTimeCellCopyPhase1(ZorTimetableCell(copy, i), ZorTimetableCell(tt, i));
  MArrayForEach(tt->avoid_clashes_monitors, m, i)
    MArrayAddLast(copy->avoid_clashes_monitors, ZorMonitorCopyPhase1(m));
  MArrayForEach(tt->other_dependents, m, i)
    MArrayAddLast(copy->other_dependents, ZorMonitorCopyPhase1(m));
  MArrayAppend(copy->clashing_times, tt->clashing_times);
  copy->dependent_count = tt->dependent_count;
  return copy;
}

void ZorTimetableMonitorCopyPhase2(ZOR_TIMETABLE_MONITOR tt)
{
  ZOR_MONITOR m;
  int i;
  if( tt->copy == NULL )
    return;
  tt->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorMonitorOfTimetable(tt));
  for( i = 0; i < MArraySize(tt->cells); i++ )
    ZorTimeCellCopyPhase2(ZorTimetableCell(tt, i));
  MArrayForEach(tt->avoid_clashes_monitors, m, i)
    ZorMonitorCopyPhase2(m);
  MArrayForEach(tt->other_dependents, m, i)
    ZorMonitorCopyPhase2(m);
}

void ZorTimetableMonitorDelete(ZOR_TIMETABLE_MONITOR tt)
{
  ZOR_TIME_CELL cell;
  int i;
  if( tt->head.attached )
    ZorTimetableMonitorDetachFromSoln(tt);
  ZorMonitorDeleteAllParentMonitors(ZorMonitorOfTimetable(tt));
  ZorSolnDeleteMonitor(tt->head.soln, ZorMonitorOfTimetable(tt));
  for( i = 0; i < MArraySize(tt->cells); i++ )
  {
    cell = ZorTimetableCell(tt, i);
    MArrayFree(cell->meets);
    MArrayFree(cell->monitors);
  }
  MArrayFree(tt->cells);
  MArrayFree(tt->avoid_clashes_monitors);
  MArrayFree(tt->other_dependents);
  MArrayFree(tt->touched);
  MArrayFree(tt->clashing_times);
  MArrayFree(tt->head.parent_links);
  free(tt);
}

/*****************************************************************************/
/*                                                                           */
/*  Debug and printing                                                       */
/*                                                                           */
/*****************************************************************************/

static const char *ZorTimetableMonitorOwnerId(ZOR_TIMETABLE_MONITOR tt)
{
  return tt->resource_in_soln != NULL ?
    ZorResourceInSolnId(tt->resource_in_soln) :
    ZorEventInSolnId(tt->event_in_soln);
}

void ZorTimetableMonitorDebug(ZOR_TIMETABLE_MONITOR tt, int verbosity,
  int indent, FILE *fp)
{
  ZOR_TIME_CELL cell;
  ZOR_MONITOR m;
  ZOR_MEET meet;
  int i, j;
  if( indent < 0 || verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorMonitorOfTimetable(tt), indent, fp);
  fprintf(fp, " %s\n", ZorTimetableMonitorOwnerId(tt));
  MArrayForEach(tt->other_dependents, m, i)
    ZorMonitorDebug(m, 1, indent + 2, fp);
  for( i = 0; i < MArraySize(tt->cells); i++ )
  {
    cell = ZorTimetableCell(tt, i);
    if( MArraySize(cell->meets) == 0 && verbosity <= 2 )
      continue;
    fprintf(fp, "%*s[ %s", indent + 2, "",
      ZorTimeId(cell->time) != NULL ? ZorTimeId(cell->time) : "-");
    MArrayForEach(cell->meets, meet, j)
    {
      fprintf(fp, j == 0 ? ": " : " ");
      ZorMeetDebug(meet, 1, -1, fp);
    }
    if( MArraySize(cell->monitors) == 0 )
      fprintf(fp, " ]");
    else
    {
      fprintf(fp, "\n");
      if( verbosity > 1 )
        MArrayForEach(cell->monitors, m, j)
          ZorMonitorDebug(m, 1, indent + 4, fp);
      fprintf(fp, "%*s]", indent + 2, "");
    }
    fprintf(fp, "\n");
  }
  ZorMonitorDebugEnd(ZorMonitorOfTimetable(tt), false, indent, fp);
}

void ZorPrintRuleLine(int cols, int cell_width, int indent, FILE *fp)
{
  int i, j;
  fprintf(fp, "%*s", indent, "");
  for( i = 0; i < cols; i++ )
  {
    fprintf(fp, "+");
    for( j = 1; j < cell_width; j++ )
      fprintf(fp, "-");
  }
  fprintf(fp, "+\n");
}

/* The text for the k-th meet at the r-th time of day: empty when there is
   none. */
static const char *ZorTimetableMonitorEntryText(ZOR_TIMETABLE_MONITOR tt,
  ZOR_TIME_GROUP day, int r, int k)
{
  ZOR_TIME_CELL cell;
  ZOR_MEET meet;
  ZOR_EVENT e;
  if( r >= ZorTimeGroupTimeCount(day) )
    return "";
  cell = ZorTimetableCell(tt, ZorTimeIndex(ZorTimeGroupTime(day, r)));
  if( k >= MArraySize(cell->meets) )
    return "";
  meet = MArrayGet(cell->meets, k);
  e = ZorMeetEvent(meet);
  if( e == NULL )
    return "?";
  return ZorEventId(e) != NULL ? ZorEventId(e) : "-";
}

/* One week of days, side by side, a rule line above each row of times and
   one line per meet at the row's busiest time. */
static void ZorTimetableMonitorPrintWeek(ZOR_TIMETABLE_MONITOR tt,
  MArray(ZOR_TIME_GROUP) * days, int cell_width, int indent, FILE *fp)
{
  ZOR_TIME_GROUP day;
  ZOR_TIME_CELL cell;
  const char *id;
  int i, r, k, rows, lines, n;
  fprintf(fp, "%*s", indent, "");
  rows = 0;
  MArrayForEach(*days, day, i)
  {
    id = ZorTimeGroupId(day) != NULL ? ZorTimeGroupId(day) : "-";
    fprintf(fp, "%c %-*.*s ", ' ', cell_width - 3, cell_width - 4, id);
    if( ZorTimeGroupTimeCount(day) > rows )
      rows = ZorTimeGroupTimeCount(day);
  }
  fprintf(fp, "\n");
  for( r = 0; r < rows; r++ )
  {
    ZorPrintRuleLine(MArraySize(*days), cell_width, indent, fp);
    lines = 0;
    MArrayForEach(*days, day, i)
      if( r < ZorTimeGroupTimeCount(day) )
      {
        cell = ZorTimetableCell(tt, ZorTimeIndex(ZorTimeGroupTime(day, r)));
        n = MArraySize(cell->meets);
        if( n > lines )
          lines = n;
      }
    for( k = 0; k < lines; k++ )
    {
      fprintf(fp, "%*s", indent, "");
      MArrayForEach(*days, day, i)
        fprintf(fp, "%c %-*s ", '|', cell_width - 3,
          ZorTimetableMonitorEntryText(tt, day, r, k));
      fprintf(fp, "|\n");
    }
  }
  ZorPrintRuleLine(MArraySize(*days), cell_width, indent, fp);
}

void ZorTimetableMonitorPrintTimetable(ZOR_TIMETABLE_MONITOR tt, int cell_width,
  int indent, FILE *fp)
{
  ZOR_INSTANCE ins = ZorSolnInstance(tt->head.soln);
  ZOR_TIME_GROUP tg, week;
  MArray(ZOR_TIME_GROUP) days, weeks, week_days;
  int i, j, count;
  MArrayInit(days);
  MArrayInit(weeks);
  MArrayInit(week_days);
  for( i = 0; i < ZorInstanceTimeGroupCount(ins); i++ )
  {
    tg = ZorInstanceTimeGroup(ins, i);
    if( ZorTimeGroupKind(tg) == ZOR_TIME_GROUP_KIND_DAY )
      MArrayAddLast(days, tg);
    else if( ZorTimeGroupKind(tg) == ZOR_TIME_GROUP_KIND_WEEK )
      MArrayAddLast(weeks, tg);
  }
  if( MArraySize(weeks) == 0 )
    ZorTimetableMonitorPrintWeek(tt, &days, cell_width, indent, fp);
  else
  {
    MArrayForEach(days, tg, i)
    {
      count = 0;
      MArrayForEach(weeks, week, j)
        if( ZorTimeGroupSubset(tg, week) )
          count++;
      if( count != 1 )
      {
        fprintf(fp, "%*sZorTimetableMonitorPrintTimetable: day ", indent, "");
        ZorTimeGroupDebug(tg, 1, -1, fp);
        fprintf(fp, " lies in %d weeks\n", count);
      }
    }
    MArrayForEach(weeks, week, j)
    {
      if( j > 0 )
        fprintf(fp, "\n");
      MArrayClear(week_days);
      MArrayForEach(days, tg, i)
        if( ZorTimeGroupSubset(tg, week) )
          MArrayAddLast(week_days, tg);
      ZorTimetableMonitorPrintWeek(tt, &week_days, cell_width, indent, fp);
    }
  }
  MArrayFree(days);
  MArrayFree(weeks);
  MArrayFree(week_days);
}
