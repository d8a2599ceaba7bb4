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
/*  Cells                                                                    */
/*                                                                           */
/*****************************************************************************/

/* A short list kept in the cell itself while it has at most N elements;
   one that outgrows that room moves to the heap and stays there. */
template <typename T, int N> struct ZorCellList {
  int32_t count; /* elements in use */
  int32_t room;  /* N while they are here, else away's */
  union {
    T here[N];
    T *away;
  };
};

/* One time of a timetable, in one cache line: the meets, one per arrival
   in arrival order, and the dependents watching the time. Most times
   hold at most one meet and are watched by a few time group monitors, so
   a timetable operation finds everything it needs in the cell. */
struct alignas(64) zor_time_cell_rec {
  ZorCellList<ZOR_MEET, 2> meets;
  ZorCellList<ZOR_MONITOR, 4> monitors;
};

static_assert(sizeof(struct zor_time_cell_rec) == 64,
  "a time cell fills one cache line");

template <typename T, int N>
static inline void ZorCellListInit(ZorCellList<T, N> &l)
{
  l.count = 0;
  l.room = N;
}

template <typename T, int N>
static inline T *ZorCellListItems(ZorCellList<T, N> &l)
{
  return l.room > N ? l.away : l.here;
}

template <typename T, int N>
static inline void ZorCellListFree(ZorCellList<T, N> &l)
{
  if( l.room > N )
    free(l.away);
  l.count = 0;
  l.room = N;
}

template <typename T, int N> static void ZorCellListGrow(ZorCellList<T, N> &l)
{
  T *items;
  int32_t room = 2 * l.room;
  if( l.room > N )
    items = (T *) realloc((void *) l.away, (size_t) room * sizeof(T));
  else
  {
    items = (T *) malloc((size_t) room * sizeof(T));
    if( items != NULL )
      memcpy((void *) items, (void *) l.here, (size_t) l.count * sizeof(T));
  }
  MAssert(items != NULL, "ZorTimetableMonitor: out of memory");
  l.away = items;
  l.room = room;
}

template <typename T, int N>
static inline void ZorCellListAddLast(ZorCellList<T, N> &l, T x)
{
  if( l.count == l.room )
    ZorCellListGrow(l);
  ZorCellListItems(l)[l.count++] = x;
}

/* The position of the first x, or -1. */
template <typename T, int N>
static inline int ZorCellListFind(ZorCellList<T, N> &l, T x)
{
  T *items = ZorCellListItems(l);
  int i;
  for( i = 0; i < l.count; i++ )
    if( items[i] == x )
      return i;
  return -1;
}

/* Removes the first x, keeping the order of the others; false when x is
   absent. */
template <typename T, int N>
static inline bool ZorCellListRemove(ZorCellList<T, N> &l, T x)
{
  T *items = ZorCellListItems(l);
  int i = ZorCellListFind(l, x);
  if( i < 0 )
    return false;
  for( l.count--; i < l.count; i++ )
    items[i] = items[i + 1];
  return true;
}

/* The cells of a timetable, each alone in its cache line; none when the
   instance has no times. */
static ZOR_TIME_CELL ZorTimeCellsMake(int n)
{
  ZOR_TIME_CELL cells;
  int i;
  if( n == 0 )
    return NULL;
  cells = (ZOR_TIME_CELL) aligned_alloc(alignof(struct zor_time_cell_rec),
    (size_t) n * sizeof(struct zor_time_cell_rec));
  MAssert(cells != NULL, "ZorTimetableMonitorMake: out of memory");
  for( i = 0; i < n; i++ )
  {
    ZorCellListInit(cells[i].meets);
    ZorCellListInit(cells[i].monitors);
  }
  return cells;
}

static void ZorTimeCellsFree(ZOR_TIME_CELL cells, int n)
{
  int i;
  for( i = 0; i < n; i++ )
  {
    ZorCellListFree(cells[i].meets);
    ZorCellListFree(cells[i].monitors);
  }
  free(cells);
}

/*****************************************************************************/
/*                                                                           */
/*  Making and accessors                                                     */
/*                                                                           */
/*****************************************************************************/

ZOR_TIMETABLE_MONITOR ZorTimetableMonitorMake(ZOR_SOLN soln,
  ZOR_RESOURCE_IN_SOLN rs, ZOR_EVENT_IN_SOLN es)
{
  ZOR_TIMETABLE_MONITOR tt;
  tt = (ZOR_TIMETABLE_MONITOR) malloc(sizeof(*tt));
  MAssert(tt != NULL, "ZorTimetableMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorMonitorOfTimetable(tt), soln,
    ZOR_TIMETABLE_MONITOR_TAG);
  tt->resource_in_soln = rs;
  tt->event_in_soln = es;
  tt->cell_count = ZorInstanceTimeCount(ZorSolnInstance(soln));
  tt->cells = ZorTimeCellsMake(tt->cell_count);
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

static inline ZOR_TIME_CELL ZorTimetableCell(ZOR_TIMETABLE_MONITOR tt,
  int index)
{
  return &tt->cells[index];
}

/* The time of the cell at index; cells do not keep it, since it is
   needed only when a time starts or stops clashing and when printing. */
static ZOR_TIME ZorTimetableCellTime(ZOR_TIMETABLE_MONITOR tt, int index)
{
  return ZorInstanceTime(ZorSolnInstance(tt->head.soln), index);
}

int ZorTimetableMonitorTimeMeetCount(ZOR_TIMETABLE_MONITOR tt, ZOR_TIME t)
{
  return ZorTimetableCell(tt, ZorTimeIndex(t))->meets.count;
}

/* The cell's list has no bounds check of its own, so i is checked here:
   an index outside the cell would read another cell's memory or beyond. */
ZOR_MEET ZorTimetableMonitorTimeMeet(ZOR_TIMETABLE_MONITOR tt, ZOR_TIME t,
  int i)
{
  ZOR_TIME_CELL cell = ZorTimetableCell(tt, ZorTimeIndex(t));
  MAssert(i >= 0 && i < cell->meets.count,
    "ZorTimetableMonitorTimeMeet: i (%d) out of range (0 .. %d)", i,
    cell->meets.count - 1);
  return ZorCellListItems(cell->meets)[i];
}

bool ZorTimetableMonitorTimeAvailable(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet,
  ZOR_TIME t)
{
  ZOR_TIME_CELL cell;
  ZOR_MEET *meets;
  int index, i, j, durn;
  index = ZorTimeIndex(t);
  durn = ZorMeetDuration(meet);
  if( index + durn > tt->cell_count )
    return false;
  for( i = 0; i < durn; i++ )
  {
    cell = ZorTimetableCell(tt, index + i);
    meets = ZorCellListItems(cell->meets);
    for( j = 0; j < cell->meets.count; j++ )
      if( meets[j] != meet )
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
      for( index = 0; index < tt->cell_count; index++ )
      {
        cell = ZorTimetableCell(tt, index);
        ZorCellListAddLast(cell->monitors, m);
        if( cell->meets.count > 0 )
          ZorLinkEventsMonitorAssignNonClash((ZOR_LINK_EVENTS_MONITOR) m,
            index);
      }
      ZorLinkEventsMonitorFlush((ZOR_LINK_EVENTS_MONITOR) m);
      break;
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      MArrayAddLast(tt->avoid_clashes_monitors, m);
      for( index = 0; index < tt->cell_count; index++ )
      {
        cell = ZorTimetableCell(tt, index);
        if( cell->meets.count > 1 )
          ZorAvoidClashesMonitorChangeClashCount((ZOR_AVOID_CLASHES_MONITOR) m,
            0, cell->meets.count - 1);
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
        ZorCellListAddLast(cell->monitors, m);
        if( cell->meets.count > 0 )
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
      for( index = 0; index < tt->cell_count; index++ )
      {
        cell = ZorTimetableCell(tt, index);
        if( cell->meets.count > 1 )
          ZorAvoidClashesMonitorChangeClashCount((ZOR_AVOID_CLASHES_MONITOR) m,
            cell->meets.count - 1, 0);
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
      for( index = 0; index < tt->cell_count; index++ )
      {
        cell = ZorTimetableCell(tt, index);
        MAssert(ZorCellListRemove(cell->monitors, m),
          "ZorTimetableMonitorDetachLinkEventsMonitor internal error 2");
        if( cell->meets.count > 0 )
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
        MAssert(ZorCellListRemove(cell->monitors, m),
          "ZorTimetableMonitorDetachTimeGroupMonitor internal err 2");
        if( cell->meets.count > 0 )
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

/* Asks for the records of the monitors watching cell before any is
   read: each is seldom in the cache, and they are then fetched together
   rather than one after another. */
static inline void ZorTimeCellPrefetchMonitors(ZOR_TIME_CELL cell)
{
  ZOR_MONITOR *items = ZorCellListItems(cell->monitors);
  int j;
  for( j = 0; j < cell->monitors.count; j++ )
  {
    __builtin_prefetch(&items[j]->tag, 1);
    __builtin_prefetch((char *) items[j] + sizeof(struct zor_monitor_rec), 1);
  }
}

/* The monitors watching a time hear that it has become busy or free;
   time group monitors, which nearly all of them are, are called directly. */
static inline void ZorTimeCellAssignNonClash(ZOR_TIME_CELL cell, int index)
{
  ZOR_MONITOR m;
  int j;
  ZorTimeCellPrefetchMonitors(cell);
  for( j = 0; j < cell->monitors.count; j++ )
  {
    m = ZorCellListItems(cell->monitors)[j];
    if( m->tag == ZOR_TIME_GROUP_MONITOR_TAG )
      ZorTimeGroupMonitorAssignNonClash(ZorTimeGroupMonitorOfMonitor(m), index);
    else
      ZorMonitorAssignNonClash(m, index);
  }
}

static inline void ZorTimeCellUnAssignNonClash(ZOR_TIME_CELL cell, int index)
{
  ZOR_MONITOR m;
  int j;
  ZorTimeCellPrefetchMonitors(cell);
  for( j = 0; j < cell->monitors.count; j++ )
  {
    m = ZorCellListItems(cell->monitors)[j];
    if( m->tag == ZOR_TIME_GROUP_MONITOR_TAG )
      ZorTimeGroupMonitorUnAssignNonClash(ZorTimeGroupMonitorOfMonitor(m),
        index);
    else
      ZorMonitorUnAssignNonClash(m, index);
  }
}

void ZorTimetableMonitorAssignTime(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet,
  int assigned_time_index)
{
  ZOR_TIME_CELL cell;
  ZOR_MONITOR m;
  int i, j, index, n, durn;
  durn = ZorMeetDuration(meet);
  for( i = 0; i < durn; i++ )
  {
    index = assigned_time_index + i;
    MAssert(index >= 0, "ZorTimetableMonitorAssignTime internal error 1");
    MAssert(index < tt->cell_count,
      "ZorTimetableMonitorAssignTime internal error 2");
    cell = ZorTimetableCell(tt, index);
    n = cell->meets.count;
    if( n == 0 )
      ZorTimeCellAssignNonClash(cell, index);
    else
    {
      MArrayForEach(tt->avoid_clashes_monitors, m, j)
        ZorAvoidClashesMonitorChangeClashCount((ZOR_AVOID_CLASHES_MONITOR) m,
          n - 1, n);
      if( n == 1 )
        MArrayAddLast(tt->clashing_times, ZorTimetableCellTime(tt, index));
    }
    ZorCellListAddLast(cell->meets, meet);
  }
  ZorTimetableMonitorFlush(tt);
}

void ZorTimetableMonitorUnAssignTime(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet,
  int assigned_time_index)
{
  ZOR_TIME_CELL cell;
  ZOR_MONITOR m;
  int i, j, index, n, durn;
  durn = ZorMeetDuration(meet);
  for( i = 0; i < durn; i++ )
  {
    index = assigned_time_index + i;
    MAssert(index >= 0 && index < tt->cell_count,
      "ZorTimetableMonitorUnAssignTime internal error 1");
    cell = ZorTimetableCell(tt, index);
    MAssert(ZorCellListRemove(cell->meets, meet),
      "ZorTimetableMonitorUnAssignTime internal error 1");
    n = cell->meets.count;
    if( n == 0 )
      ZorTimeCellUnAssignNonClash(cell, index);
    else
    {
      MArrayForEach(tt->avoid_clashes_monitors, m, j)
        ZorAvoidClashesMonitorChangeClashCount((ZOR_AVOID_CLASHES_MONITOR) m, n,
          n - 1);
      if( n == 1 )
        MAssert(
          MArrayRemove(tt->clashing_times, ZorTimetableCellTime(tt, index)),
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
    if( index + i < 0 || index + i >= tt->cell_count )
      return false;
    cell = ZorTimetableCell(tt, index + i);
    pos = ZorCellListFind(cell->meets, from);
    if( pos < 0 )
      return false;
    ZorCellListItems(cell->meets)[pos] = to;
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
  ZOR_MEET *meets = ZorCellListItems(cell->meets);
  ZOR_MONITOR *monitors = ZorCellListItems(cell->monitors);
  int i;
  for( i = 0; i < cell->meets.count; i++ )
    ZorCellListAddLast(copy->meets, ZorMeetCopyPhase1(meets[i]));
  for( i = 0; i < cell->monitors.count; i++ )
    ZorCellListAddLast(copy->monitors, ZorMonitorCopyPhase1(monitors[i]));
}

/* Called once per cell, by its timetable's phase 2, which runs once. */
static void ZorTimeCellCopyPhase2(ZOR_TIME_CELL cell)
{
  ZOR_MEET *meets = ZorCellListItems(cell->meets);
  ZOR_MONITOR *monitors = ZorCellListItems(cell->monitors);
  int i;
  for( i = 0; i < cell->meets.count; i++ )
    ZorMeetCopyPhase2(meets[i]);
  for( i = 0; i < cell->monitors.count; i++ )
    ZorMonitorCopyPhase2(monitors[i]);
}

/* The copy's cells are all in place, empty, before any is filled. */
ZOR_TIMETABLE_MONITOR ZorTimetableMonitorCopyPhase1(ZOR_TIMETABLE_MONITOR tt)
{
  ZOR_TIMETABLE_MONITOR copy;
  ZOR_MONITOR m;
  int i;
  if( tt->copy != NULL )
    return tt->copy;
  copy = (ZOR_TIMETABLE_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorTimetableMonitorCopyPhase1: out of memory");
  tt->copy = copy;
  copy->cell_count = tt->cell_count;
  copy->cells = ZorTimeCellsMake(copy->cell_count);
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
  for( i = 0; i < tt->cell_count; i++ )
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
  for( i = 0; i < tt->cell_count; i++ )
    ZorTimeCellCopyPhase2(ZorTimetableCell(tt, i));
  MArrayForEach(tt->avoid_clashes_monitors, m, i)
    ZorMonitorCopyPhase2(m);
  MArrayForEach(tt->other_dependents, m, i)
    ZorMonitorCopyPhase2(m);
}

void ZorTimetableMonitorDelete(ZOR_TIMETABLE_MONITOR tt)
{
  if( tt->head.attached )
    ZorTimetableMonitorDetachFromSoln(tt);
  ZorMonitorDeleteAllParentMonitors(ZorMonitorOfTimetable(tt));
  ZorSolnDeleteMonitor(tt->head.soln, ZorMonitorOfTimetable(tt));
  ZorTimeCellsFree(tt->cells, tt->cell_count);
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
  ZOR_TIME t;
  int i, j;
  if( indent < 0 || verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorMonitorOfTimetable(tt), indent, fp);
  fprintf(fp, " %s\n", ZorTimetableMonitorOwnerId(tt));
  MArrayForEach(tt->other_dependents, m, i)
    ZorMonitorDebug(m, 1, indent + 2, fp);
  for( i = 0; i < tt->cell_count; i++ )
  {
    cell = ZorTimetableCell(tt, i);
    if( cell->meets.count == 0 && verbosity <= 2 )
      continue;
    t = ZorTimetableCellTime(tt, i);
    fprintf(fp, "%*s[ %s", indent + 2, "",
      ZorTimeId(t) != NULL ? ZorTimeId(t) : "-");
    for( j = 0; j < cell->meets.count; j++ )
    {
      fprintf(fp, j == 0 ? ": " : " ");
      ZorMeetDebug(ZorCellListItems(cell->meets)[j], 1, -1, fp);
    }
    if( cell->monitors.count == 0 )
      fprintf(fp, " ]");
    else
    {
      fprintf(fp, "\n");
      if( verbosity > 1 )
        for( j = 0; j < cell->monitors.count; j++ )
          ZorMonitorDebug(ZorCellListItems(cell->monitors)[j], 1, indent + 4,
            fp);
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
  if( k >= cell->meets.count )
    return "";
  meet = ZorCellListItems(cell->meets)[k];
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
        n = cell->meets.count;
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
