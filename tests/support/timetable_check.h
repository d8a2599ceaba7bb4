/*
 * timetable_check.h - checks of the timetable and time group monitors
 * against a recount from the solution's meets, times and resources, shared
 * by the timetable tests and the randomised undo tests.
 *
 * A resource's cell at time t holds, once per task, the meet of every task
 * that holds the resource and whose meet covers t; an event's cell holds
 * every meet of the event covering t. Cells are compared as multisets
 * (their order is the order of arrival, which undo need not repeat), and
 * so are the clashing times.
 */
#ifndef ZOR_TIMETABLE_CHECK_H
#define ZOR_TIMETABLE_CHECK_H

#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

namespace zor_test {

typedef std::vector<std::vector<ZOR_MEET>> Cells; /* by time index */

/* A meet's times, when it has them, added to cells. */
inline void AddMeetToCells(Cells &cells, ZOR_MEET meet)
{
  int ti = ZorMeetAssignedTimeIndex(meet);
  if( ti == -1 )
    return;
  for( int i = 0; i < ZorMeetDuration(meet); i++ )
    cells.at(ti + i).push_back(meet);
}

inline void SortCells(Cells &cells)
{
  for( auto &c : cells )
    std::sort(c.begin(), c.end());
}

/* The recounted cells of every resource (by resource index) and of every
   event (by event index). */
inline void RecountCells(ZOR_SOLN soln, std::vector<Cells> &by_resource,
  std::vector<Cells> &by_event)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  int times = ZorInstanceTimeCount(ins), i, j;
  by_resource.assign(ZorInstanceResourceCount(ins), Cells(times));
  by_event.assign(ZorInstanceEventCount(ins), Cells(times));
  for( i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK task = ZorSolnTask(soln, i);
    ZOR_RESOURCE r = ZorTaskAsstResource(task);
    if( !ZorTaskIsCycleTask(task) && r != NULL && ZorTaskMeet(task) != NULL )
      AddMeetToCells(by_resource[ZorResourceInstanceIndex(r)],
        ZorTaskMeet(task));
  }
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(ins, i);
    for( j = 0; j < ZorEventMeetCount(soln, e); j++ )
      AddMeetToCells(by_event[i], ZorEventMeet(soln, e, j));
  }
  for( auto &c : by_resource )
    SortCells(c);
  for( auto &c : by_event )
    SortCells(c);
}

/* What the timetable's cells hold, each sorted, read through the public
   accessors. */
inline Cells TimetableCells(ZOR_TIMETABLE_MONITOR tt)
{
  ZOR_INSTANCE ins = ZorSolnInstance(ZorMonitorSoln((ZOR_MONITOR) tt));
  Cells res(ZorInstanceTimeCount(ins));
  for( int t = 0; t < ZorInstanceTimeCount(ins); t++ )
  {
    ZOR_TIME time = ZorInstanceTime(ins, t);
    for( int i = 0; i < ZorTimetableMonitorTimeMeetCount(tt, time); i++ )
      res[t].push_back(ZorTimetableMonitorTimeMeet(tt, time, i));
  }
  SortCells(res);
  return res;
}

/* The times of the cells holding two meets or more, in index order. */
inline std::vector<ZOR_TIME> ClashingTimes(ZOR_INSTANCE ins, const Cells &cells)
{
  std::vector<ZOR_TIME> res;
  for( size_t t = 0; t < cells.size(); t++ )
    if( cells[t].size() >= 2 )
      res.push_back(ZorInstanceTime(ins, (int) t));
  return res;
}

inline std::vector<ZOR_TIME> TimetableClashingTimes(ZOR_TIMETABLE_MONITOR tt)
{
  std::vector<ZOR_TIME> res;
  for( int i = 0; i < ZorTimetableMonitorClashingTimeCount(tt); i++ )
    res.push_back(ZorTimetableMonitorClashingTime(tt, i));
  std::sort(res.begin(), res.end(),
    [](ZOR_TIME a, ZOR_TIME b) { return ZorTimeIndex(a) < ZorTimeIndex(b); });
  return res;
}

/* The number of times of tg whose cell holds a meet. */
inline int BusyCount(ZOR_TIME_GROUP tg, const Cells &cells)
{
  int res = 0;
  for( int i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
    if( !cells[ZorTimeIndex(ZorTimeGroupTime(tg, i))].empty() )
      res++;
  return res;
}

/* Attaches the timetable of every resource and every event; with
   time_groups, also makes and attaches a time group monitor of each Day
   and each Week of the instance in every resource's timetable. */
inline void AttachTimetables(ZOR_SOLN soln, bool time_groups)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  int i, j;
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    ZOR_TIMETABLE_MONITOR tt =
      ZorResourceTimetableMonitor(soln, ZorInstanceResource(ins, i));
    if( !ZorMonitorAttachedToSoln((ZOR_MONITOR) tt) )
      ZorMonitorAttachToSoln((ZOR_MONITOR) tt);
    if( time_groups )
      for( j = 0; j < ZorInstanceTimeGroupCount(ins); j++ )
      {
        ZOR_TIME_GROUP tg = ZorInstanceTimeGroup(ins, j);
        if( ZorTimeGroupKind(tg) != ZOR_TIME_GROUP_KIND_ORDINARY )
          ZorMonitorAttachToSoln((ZOR_MONITOR) ZorTimeGroupMonitorMake(tt, tg));
      }
  }
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    ZOR_TIMETABLE_MONITOR tt =
      ZorEventTimetableMonitor(soln, ZorInstanceEvent(ins, i));
    if( !ZorMonitorAttachedToSoln((ZOR_MONITOR) tt) )
      ZorMonitorAttachToSoln((ZOR_MONITOR) tt);
  }
}

/* One timetable against its recount: the cells when attached (empty ones
   when detached) and the clashing times, listed once each. */
inline void CheckTimetable(ZOR_TIMETABLE_MONITOR tt, const Cells &expected,
  const std::string &what)
{
  ZOR_INSTANCE ins = ZorSolnInstance(ZorMonitorSoln((ZOR_MONITOR) tt));
  Cells none(expected.size());
  const Cells &want =
    ZorMonitorAttachedToSoln((ZOR_MONITOR) tt) ? expected : none;
  Cells have = TimetableCells(tt);
  for( size_t t = 0; t < want.size(); t++ )
    ASSERT_EQ(have[t], want[t]) << what << ", time " << t;
  std::vector<ZOR_TIME> clashing = TimetableClashingTimes(tt);
  ASSERT_TRUE(
    std::adjacent_find(clashing.begin(), clashing.end()) == clashing.end())
    << what << ": a clashing time is listed twice";
  ASSERT_EQ(clashing, ClashingTimes(ins, want)) << what;
}

/* Every timetable and every attached time group monitor of soln against a
   recount. */
inline void CheckTimetables(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  std::vector<Cells> by_resource, by_event;
  int i;
  RecountCells(soln, by_resource, by_event);
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    ZOR_RESOURCE r = ZorInstanceResource(ins, i);
    CheckTimetable(ZorResourceTimetableMonitor(soln, r), by_resource[i],
      std::string("resource ") + (ZorResourceId(r) ? ZorResourceId(r) : "-"));
    if( ::testing::Test::HasFatalFailure() )
      return;
  }
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(ins, i);
    CheckTimetable(ZorEventTimetableMonitor(soln, e), by_event[i],
      std::string("event ") + (ZorEventId(e) ? ZorEventId(e) : "-"));
    if( ::testing::Test::HasFatalFailure() )
      return;
  }
  for( i = 0; i < ZorSolnMonitorCount(soln); i++ )
  {
    ZOR_MONITOR m = ZorSolnMonitor(soln, i);
    if( ZorMonitorTag(m) != ZOR_TIME_GROUP_MONITOR_TAG ||
      !ZorMonitorAttachedToSoln(m) )
      continue;
    ZOR_TIME_GROUP_MONITOR tgm = (ZOR_TIME_GROUP_MONITOR) m;
    ZOR_TIMETABLE_MONITOR tt = ZorTimeGroupMonitorTimetableMonitor(tgm);
    ZOR_RESOURCE_IN_SOLN rs = ZorTimetableMonitorResourceInSoln(tt);
    const Cells &cells = rs != NULL ?
      by_resource[ZorResourceInstanceIndex(ZorResourceInSolnResource(rs))] :
      by_event[ZorEventIndex(
        ZorEventInSolnEvent(ZorTimetableMonitorEventInSoln(tt)))];
    ASSERT_EQ(ZorTimeGroupMonitorBusyCount(tgm),
      BusyCount(ZorTimeGroupMonitorTimeGroup(tgm), cells))
      << "time group monitor " << i;
  }
}

/* Every timetable's cells, with each meet given as its index in its
   solution, so that a solution and its copy can be compared. */
inline std::vector<std::vector<std::vector<int>>> IndexedCells(ZOR_SOLN soln)
{
  std::vector<std::vector<std::vector<int>>> res;
  for( int i = 0; i < ZorSolnMonitorCount(soln); i++ )
  {
    ZOR_MONITOR m = ZorSolnMonitor(soln, i);
    if( ZorMonitorTag(m) != ZOR_TIMETABLE_MONITOR_TAG )
      continue;
    Cells cells = TimetableCells((ZOR_TIMETABLE_MONITOR) m);
    std::vector<std::vector<int>> ic;
    for( auto &c : cells )
    {
      std::vector<int> v;
      for( ZOR_MEET meet : c )
        v.push_back(ZorMeetSolnIndex(meet));
      std::sort(v.begin(), v.end());
      ic.push_back(v);
    }
    res.push_back(ic);
  }
  return res;
}

/* A copy of soln has the same cells as soln and changes apart from it:
   every meet of the copy that can be unassigned is, which empties the
   copy's timetables of those meets and leaves soln's as they were. */
inline void CheckCopy(ZOR_SOLN soln)
{
  ZOR_SOLN copy = ZorSolnCopy(soln);
  auto before = IndexedCells(soln);
  ASSERT_TRUE(IndexedCells(copy) == before) << "copy differs";
  CheckTimetables(copy);
  for( int i = 0; i < ZorSolnMeetCount(copy); i++ )
  {
    ZOR_MEET meet = ZorSolnMeet(copy, i);
    if( ZorMeetEvent(meet) != NULL && ZorMeetUnAssignCheck(meet) )
      ZorMeetUnAssign(meet);
  }
  CheckTimetables(copy);
  ASSERT_TRUE(IndexedCells(soln) == before) << "copy's change reached soln";
  CheckTimetables(soln);
  ZorSolnDelete(copy);
}

/* The check a randomised run makes after every step, undo and redo: the
   attached timetables and time group monitors equal a recount, and now and
   then a copy of the solution is checked too (apart from the run's random
   choices, so that these checks leave the run's course as it was). */
class TimetableStepCheck {
public:
  void operator()(ZOR_SOLN soln)
  {
    CheckTimetables(soln);
    if( ++checks_ % 300 == 0 && !::testing::Test::HasFatalFailure() )
      CheckCopy(soln);
  }

private:
  int checks_ = 0;
};

} // namespace zor_test

#endif
