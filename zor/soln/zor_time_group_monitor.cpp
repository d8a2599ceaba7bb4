/*
 * zor_time_group_monitor.cpp - time group monitors: within one timetable,
 * how many times of one time group are busy (hold at least one meet) and,
 * while some limit idle times monitor needs it, how many are idle (lie
 * between the first and the last busy time without being busy).
 *
 * A time group monitor is made and attached on demand by its timetable and
 * shared by every dependent that needs the same set of times. It has no
 * cost of its own. The timetable tells it of each time that becomes busy
 * or free as it happens, then flushes it once per operation; the flush
 * passes the old and new counts to the dependents when they changed.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

/*****************************************************************************/
/*                                                                           */
/*  Making and accessors                                                     */
/*                                                                           */
/*****************************************************************************/

ZOR_TIME_GROUP_MONITOR ZorTimeGroupMonitorMake(ZOR_TIMETABLE_MONITOR tt,
  ZOR_TIME_GROUP tg)
{
  ZOR_TIME_GROUP_MONITOR tgm;
  tgm = (ZOR_TIME_GROUP_MONITOR) malloc(sizeof(*tgm));
  MAssert(tgm != NULL, "ZorTimeGroupMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorMonitorOfTimeGroupMonitor(tgm),
    ZorMonitorSoln(ZorMonitorOfTimetable(tt)), ZOR_TIME_GROUP_MONITOR_TAG);
  tgm->timetable = tt;
  tgm->time_group = tg;
  MArrayInit(tgm->dependents);
  tgm->reported_busy_count = 0;
  tgm->current_busy_count = 0;
  tgm->reported_idle_count = 0;
  tgm->busy_positions = NULL;
  tgm->changed = true;
  tgm->touched = false;
  tgm->attach_number = 0;
  tgm->copy = NULL;
  return tgm;
}

ZOR_TIMETABLE_MONITOR ZorTimeGroupMonitorTimetableMonitor(
  ZOR_TIME_GROUP_MONITOR tgm)
{
  return tgm->timetable;
}

ZOR_TIME_GROUP ZorTimeGroupMonitorTimeGroup(ZOR_TIME_GROUP_MONITOR tgm)
{
  return tgm->time_group;
}

int ZorTimeGroupMonitorBusyCount(ZOR_TIME_GROUP_MONITOR tgm)
{
  return tgm->reported_busy_count;
}

int ZorTimeGroupMonitorIdleCount(ZOR_TIME_GROUP_MONITOR tgm)
{
  MAssert(tgm->busy_positions != NULL,
    "ZorTimeGroupMonitorIdleCount: tgm not monitoring idle");
  return tgm->reported_idle_count;
}

void ZorTimeGroupMonitorFirstAndLastBusyTimes(ZOR_TIME_GROUP_MONITOR tgm,
  ZOR_TIME times[2], int *count)
{
  int first, last;
  MAssert(tgm->busy_positions != NULL,
    "ZorTimeGroupMonitorFirstAndLastBusyTimes: tgm not monitoring idle");
  *count = 0;
  if( tgm->reported_busy_count > 0 )
  {
    first = LSetMin(tgm->busy_positions);
    last = LSetMax(tgm->busy_positions);
    times[(*count)++] = ZorTimeGroupTime(tgm->time_group, first);
    if( last != first )
      times[(*count)++] = ZorTimeGroupTime(tgm->time_group, last);
  }
}

/* The times between the first and the last busy one that are not busy;
   0 with fewer than two busy times or while idle times are not kept. */
static int ZorIdleTimes(ZOR_TIME_GROUP_MONITOR tgm)
{
  if( tgm->busy_positions == NULL || tgm->current_busy_count < 2 )
    return 0;
  return LSetMax(tgm->busy_positions) - LSetMin(tgm->busy_positions) + 1 -
    tgm->current_busy_count;
}

/*****************************************************************************/
/*                                                                           */
/*  Attachment and dependents                                                */
/*                                                                           */
/*****************************************************************************/

void ZorTimeGroupMonitorAttachToSoln(ZOR_TIME_GROUP_MONITOR tgm)
{
  tgm->head.attached = true;
  ZorTimetableMonitorAttachMonitor(tgm->timetable,
    ZorMonitorOfTimeGroupMonitor(tgm));
}

void ZorTimeGroupMonitorDetachFromSoln(ZOR_TIME_GROUP_MONITOR tgm)
{
  ZorTimetableMonitorDetachMonitor(tgm->timetable,
    ZorMonitorOfTimeGroupMonitor(tgm));
  tgm->head.attached = false;
}

void ZorTimeGroupMonitorBeginIdleTimes(ZOR_TIME_GROUP_MONITOR tgm)
{
  ZOR_TIME_GROUP tg = tgm->time_group;
  int i;
  MAssert(tgm->reported_idle_count == 0,
    "ZorTimeGroupMonitorBeginIdleTimes internal error 1");
  MAssert(tgm->busy_positions == NULL,
    "ZorTimeGroupMonitorBeginIdleTimes internal error 2");
  tgm->busy_positions = LSetNew();
  tgm->changed = true;
  for( i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
    if( ZorTimetableMonitorTimeMeetCount(tgm->timetable,
          ZorTimeGroupTime(tg, i)) >= 1 )
      LSetInsert(&tgm->busy_positions, i);
}

void ZorTimeGroupMonitorEndIdleTimes(ZOR_TIME_GROUP_MONITOR tgm)
{
  MAssert(tgm->busy_positions != NULL,
    "ZorTimeGroupMonitorEndIdleTimes internal error");
  LSetFree(tgm->busy_positions);
  tgm->busy_positions = NULL;
  tgm->reported_idle_count = 0;
  tgm->changed = true;
}

void ZorTimeGroupMonitorAttachMonitor(ZOR_TIME_GROUP_MONITOR tgm, ZOR_MONITOR m)
{
  MArrayAddLast(tgm->dependents, m);
  if( m->tag == ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG &&
    tgm->busy_positions == NULL )
    ZorTimeGroupMonitorBeginIdleTimes(tgm);
  tgm->reported_idle_count = ZorIdleTimes(tgm);
  ZorMonitorAddBusyAndIdle(m, tgm, tgm->reported_busy_count,
    tgm->reported_idle_count);
}

void ZorTimeGroupMonitorDetachMonitor(ZOR_TIME_GROUP_MONITOR tgm, ZOR_MONITOR m)
{
  ZOR_MONITOR d;
  int i;
  MAssert(MArrayRemove(tgm->dependents, m),
    "ZorTimeGroupMonitorDetachMonitor internal error");
  ZorMonitorDeleteBusyAndIdle(m, tgm, tgm->reported_busy_count,
    tgm->reported_idle_count);
  if( tgm->busy_positions != NULL )
  {
    MArrayForEach(tgm->dependents, d, i)
      if( d->tag == ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG )
        return;
    ZorTimeGroupMonitorEndIdleTimes(tgm);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Notifications from the timetable                                         */
/*                                                                           */
/*****************************************************************************/

/* The timetable flushes only the time group monitors it has told of a
   busy time since its last flush; a monitor not told has nothing new to
   pass on. */
static void ZorTimeGroupMonitorTouch(ZOR_TIME_GROUP_MONITOR tgm)
{
  tgm->changed = true;
  if( !tgm->touched )
  {
    tgm->touched = true;
    MArrayAddLast(tgm->timetable->touched, tgm);
  }
}

void ZorTimeGroupMonitorAssignNonClash(ZOR_TIME_GROUP_MONITOR tgm,
  int assigned_time_index)
{
  tgm->current_busy_count++;
  ZorTimeGroupMonitorTouch(tgm);
  if( tgm->busy_positions != NULL )
    LSetInsert(&tgm->busy_positions,
      ZorTimeGroupTimePos(tgm->time_group, assigned_time_index));
}

void ZorTimeGroupMonitorUnAssignNonClash(ZOR_TIME_GROUP_MONITOR tgm,
  int assigned_time_index)
{
  MAssert(tgm->current_busy_count > 0,
    "ZorTimeGroupMonitorUnAssignNonClash internal error");
  tgm->current_busy_count--;
  ZorTimeGroupMonitorTouch(tgm);
  if( tgm->busy_positions != NULL )
    LSetDelete(tgm->busy_positions,
      ZorTimeGroupTimePos(tgm->time_group, assigned_time_index));
}

/* The timetable flushes every dependent after each operation, though most
   of its time groups lie outside the times the operation touched: those
   have nothing new to pass on, and are left before their idle times are
   counted again. */
void ZorTimeGroupMonitorFlush(ZOR_TIME_GROUP_MONITOR tgm)
{
  ZOR_MONITOR m;
  int i, idle;
  if( !tgm->changed )
    return;
  tgm->changed = false;
  idle = ZorIdleTimes(tgm);
  if( tgm->current_busy_count == tgm->reported_busy_count &&
    idle == tgm->reported_idle_count )
    return;
  MArrayForEach(tgm->dependents, m, i)
    ZorMonitorChangeBusyAndIdle(m, tgm, tgm->reported_busy_count,
      tgm->current_busy_count, tgm->reported_idle_count, idle);
  tgm->reported_busy_count = tgm->current_busy_count;
  tgm->reported_idle_count = idle;
}

/*****************************************************************************/
/*                                                                           */
/*  Deviations                                                               */
/*                                                                           */
/*****************************************************************************/

int ZorTimeGroupMonitorDeviationCount(ZOR_TIME_GROUP_MONITOR tgm)
{
  return 0;
}

int ZorTimeGroupMonitorDeviation(ZOR_TIME_GROUP_MONITOR tgm, int i)
{
  MAssert(false, "ZorTimeGroupMonitorDeviation: i out of range");
  return 0;
}

char *ZorTimeGroupMonitorDeviationDescription(ZOR_TIME_GROUP_MONITOR tgm, int i)
{
  MAssert(false, "ZorTimeGroupMonitorDeviationDescription: i out of range");
  return NULL;
}

/*****************************************************************************/
/*                                                                           */
/*  Copying and deleting                                                     */
/*                                                                           */
/*****************************************************************************/

/* A time group the solution made for itself is replaced by the copy's own
   group, so that the copy outlives its source. */
ZOR_TIME_GROUP_MONITOR ZorTimeGroupMonitorCopyPhase1(ZOR_TIME_GROUP_MONITOR tgm)
{
  ZOR_TIME_GROUP_MONITOR copy;
  ZOR_MONITOR m;
  int i;
  if( tgm->copy != NULL )
    return tgm->copy;
  copy = (ZOR_TIME_GROUP_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorTimeGroupMonitorCopyPhase1: out of memory");
  tgm->copy = copy;
  MArrayInit(copy->dependents);
  copy->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase1(ZorMonitorOfTimeGroupMonitor(copy),
    ZorMonitorOfTimeGroupMonitor(tgm));
  copy->timetable = ZorTimetableMonitorCopyPhase1(tgm->timetable);
  copy->time_group =
    ZorSolnTimeGroupCopyPhase1(tgm->head.soln, tgm->time_group);
  MArrayForEach(tgm->dependents, m, i)
    MArrayAddLast(copy->dependents, ZorMonitorCopyPhase1(m));
  copy->reported_busy_count = tgm->reported_busy_count;
  copy->current_busy_count = tgm->current_busy_count;
  copy->reported_idle_count = tgm->reported_idle_count;
  copy->busy_positions =
    tgm->busy_positions == NULL ? NULL : LSetCopy(tgm->busy_positions);
  copy->changed = true;
  copy->touched = false;
  copy->attach_number = tgm->attach_number;
  return copy;
}

void ZorTimeGroupMonitorCopyPhase2(ZOR_TIME_GROUP_MONITOR tgm)
{
  ZOR_MONITOR m;
  int i;
  if( tgm->copy == NULL )
    return;
  tgm->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorMonitorOfTimeGroupMonitor(tgm));
  ZorTimetableMonitorCopyPhase2(tgm->timetable);
  MArrayForEach(tgm->dependents, m, i)
    ZorMonitorCopyPhase2(m);
}

void ZorTimeGroupMonitorDelete(ZOR_TIME_GROUP_MONITOR tgm)
{
  if( tgm->head.attached )
    ZorTimeGroupMonitorDetachFromSoln(tgm);
  ZorMonitorDeleteAllParentMonitors(ZorMonitorOfTimeGroupMonitor(tgm));
  ZorSolnDeleteMonitor(tgm->head.soln, ZorMonitorOfTimeGroupMonitor(tgm));
  MArrayFree(tgm->dependents);
  if( tgm->busy_positions != NULL )
    LSetFree(tgm->busy_positions);
  MArrayFree(tgm->head.parent_links);
  free(tgm);
}

/*****************************************************************************/
/*                                                                           */
/*  Debug                                                                    */
/*                                                                           */
/*****************************************************************************/

void ZorTimeGroupMonitorDebug(ZOR_TIME_GROUP_MONITOR tgm, int verbosity,
  int indent, FILE *fp)
{
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorMonitorOfTimeGroupMonitor(tgm), indent, fp);
  fprintf(fp, " ");
  ZorTimeGroupDebug(tgm->time_group, 1, -1, fp);
  fprintf(fp, " (%d busy", tgm->reported_busy_count);
  if( tgm->busy_positions != NULL )
    fprintf(fp, ", %d idle", tgm->reported_idle_count);
  fprintf(fp, ")");
  ZorMonitorDebugEnd(ZorMonitorOfTimeGroupMonitor(tgm), true, indent, fp);
}
