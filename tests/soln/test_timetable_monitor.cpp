/*
 * test_timetable_monitor.cpp - timetable and time group monitors, monitor
 * attachment and dispatch, the records' monitor lists and costs, and the
 * solution's official cost: the timetables every new solution makes, the
 * cells of loaded solutions against a recount, the edge cases of a small
 * instance, the fatal misuses, debug output and the printed timetable.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "tests/support/timetable_check.h"
#include "tests/support/test_support.h"
#include "zor/soln/zor_monitor_i.h"

namespace {

using zor_test::Capture;
using zor_test::Cells;

ZOR_ARCHIVE ReadArchive(const std::string &file)
{
  FILE *fp = fopen(file.c_str(), "r");
  EXPECT_NE(fp, (FILE *) NULL) << file;
  if( fp == NULL )
    return NULL;
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  EXPECT_TRUE(ok) << file;
  return ok ? archive : NULL;
}

std::vector<std::string> BenchmarkFiles()
{
  std::vector<std::string> res;
  DIR *dir = opendir(ZOR_SHARED_DATA_DIR);
  if( dir == NULL )
    return res;
  while( struct dirent *d = readdir(dir) )
  {
    std::string name = d->d_name;
    if( name.size() > 4 && name.substr(name.size() - 4) == ".xml" )
      res.push_back(std::string(ZOR_SHARED_DATA_DIR) + "/" + name);
  }
  closedir(dir);
  std::sort(res.begin(), res.end());
  return res;
}

/*****************************************************************************/
/*  Every new solution has its timetables                                    */
/*****************************************************************************/

/* A new solution lists itself, then the timetable of each resource and
   then of each event, in index order, each owned by the entity's record,
   then its constraint monitors and the time group monitors they need; a
   timetable is attached only when a link events monitor of its event or a
   time-based monitor of its resource depends on it. Deleting the solution, or
   reducing it to a placeholder with its timetables attached, leaves
   nothing behind (the sanitizer build checks that). */
TEST(TimetableArchives, NewSolutionListsOneTimetablePerResourceThenEvent)
{
  std::vector<std::string> files = BenchmarkFiles();
  if( files.empty() )
    GTEST_SKIP() << "no benchmark archives in " << ZOR_SHARED_DATA_DIR;
  for( const std::string &file : files )
  {
    SCOPED_TRACE(file);
    ZOR_ARCHIVE archive = ReadArchive(file);
    ASSERT_NE(archive, (ZOR_ARCHIVE) NULL);
    ZOR_INSTANCE ins = ZorArchiveInstance(archive, 0);
    int R = ZorInstanceResourceCount(ins), E = ZorInstanceEventCount(ins);
    ZOR_SOLN soln = ZorSolnMake(ins);
    ASSERT_GE(ZorSolnMonitorCount(soln), 1 + R + E);
    EXPECT_EQ(ZorSolnMonitor(soln, 0), ZorSolnAsMonitor(soln));
    for( int i = 1 + R + E; i < ZorSolnMonitorCount(soln); i++ )
    {
      zor_monitor_tag tag = ZorMonitorTag(ZorSolnMonitor(soln, i));
      EXPECT_TRUE(tag <= ZOR_LIMIT_WORKLOAD_MONITOR_TAG ||
        tag == ZOR_TIME_GROUP_MONITOR_TAG)
        << i;
    }
    for( int i = 1; i < 1 + R + E; i++ )
    {
      ZOR_MONITOR m = ZorSolnMonitor(soln, i);
      ZOR_TIMETABLE_MONITOR tt = (ZOR_TIMETABLE_MONITOR) m;
      ASSERT_EQ(ZorMonitorTag(m), ZOR_TIMETABLE_MONITOR_TAG) << i;
      bool linked = false;
      if( i <= R )
      {
        ZOR_RESOURCE_IN_SOLN rs = ZorSolnResourceInSoln(soln, i - 1);
        for( int j = 0; j < ZorResourceInSolnMonitorCount(rs); j++ )
          if( ZorMonitorTag(ZorResourceInSolnMonitor(rs, j)) <=
            ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG )
            linked = true;
      }
      else
      {
        ZOR_EVENT e = ZorInstanceEvent(ins, i - 1 - R);
        for( int j = 0; j < ZorSolnEventMonitorCount(soln, e); j++ )
          if( ZorMonitorTag(ZorSolnEventMonitor(soln, e, j)) ==
            ZOR_LINK_EVENTS_MONITOR_TAG )
            linked = true;
      }
      EXPECT_EQ(ZorMonitorAttachedToSoln(m), linked) << i;
      EXPECT_EQ(ZorMonitorCost(m), 0);
      EXPECT_EQ(ZorMonitorParentMonitorCount(m), 0);
      if( i <= R )
      {
        ZOR_RESOURCE r = ZorInstanceResource(ins, i - 1);
        EXPECT_EQ(ZorTimetableMonitorResourceInSoln(tt),
          ZorSolnResourceInSoln(soln, i - 1));
        EXPECT_EQ(ZorTimetableMonitorEventInSoln(tt), (ZOR_EVENT_IN_SOLN) NULL);
        EXPECT_EQ(ZorResourceTimetableMonitor(soln, r), tt);
      }
      else
      {
        ZOR_EVENT e = ZorInstanceEvent(ins, i - 1 - R);
        EXPECT_EQ(ZorTimetableMonitorEventInSoln(tt),
          ZorSolnEventInSoln(soln, i - 1 - R));
        EXPECT_EQ(ZorTimetableMonitorResourceInSoln(tt),
          (ZOR_RESOURCE_IN_SOLN) NULL);
        EXPECT_EQ(ZorEventTimetableMonitor(soln, e), tt);
      }
    }
    ZorSolnDelete(soln);

    soln = ZorSolnMake(ins);
    zor_test::AttachTimetables(soln, true);
    ZorSolnReduceToPlaceholder(soln);
    EXPECT_EQ(ZorSolnMonitorCount(soln), 1);
    ZorSolnDelete(soln);
  }
}

/*****************************************************************************/
/*  Loaded solutions against a recount                                       */
/*****************************************************************************/

class TimetableLoaded : public ::testing::TestWithParam<const char *> {};

/* Every cell holds what the solution's meets, times and resources put
   there; clashing times and the busy counts of each Day and Week follow.
   Detaching empties the cells and attaching again fills them. */
TEST_P(TimetableLoaded, CellsClashesAndBusyCountsEqualARecount)
{
  std::string file =
    std::string(ZOR_SHARED_DATA_DIR) + "/" + GetParam() + ".xml";
  ZOR_ARCHIVE archive = ReadArchive(file);
  ASSERT_NE(archive, (ZOR_ARCHIVE) NULL);
  ZOR_SOLN_GROUP sg =
    ZorArchiveSolnGroup(archive, ZorArchiveSolnGroupCount(archive) - 1);
  ZOR_SOLN soln = ZorSolnGroupSoln(sg, 0);
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  int R = ZorInstanceResourceCount(ins), E = ZorInstanceEventCount(ins), i;

  zor_test::AttachTimetables(soln, false);
  zor_test::CheckTimetables(soln);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  int clashes = 0;
  for( i = 0; i < R; i++ )
    clashes += ZorTimetableMonitorClashingTimeCount(
      ZorResourceTimetableMonitor(soln, ZorInstanceResource(ins, i)));
  if( std::string(GetParam()) != "BrazilInstance1" )
  {
    EXPECT_GT(clashes, 0) << "the test meant to see clashes";
  }

  /* a time group monitor on each day and week of every resource */
  zor_test::AttachTimetables(soln, true);
  zor_test::CheckTimetables(soln);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  zor_test::CheckCopy(soln);

  /* the timetable of the resources: once their own monitors are detached,
     detaching the last time group monitor detaches it too, and it empties;
     attaching fills it again */
  std::vector<ZOR_MONITOR> own, tgms;
  for( i = 0; i < ZorSolnMonitorCount(soln); i++ )
  {
    ZOR_MONITOR m = ZorSolnMonitor(soln, i);
    if( ZorMonitorTag(m) >= ZOR_AVOID_CLASHES_MONITOR_TAG &&
      ZorMonitorTag(m) <= ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG &&
      ZorMonitorAttachedToSoln(m) )
      own.push_back(m);
  }
  for( ZOR_MONITOR m : own )
    ZorMonitorDetachFromSoln(m);
  for( i = 0; i < ZorSolnMonitorCount(soln); i++ )
    if( ZorMonitorTag(ZorSolnMonitor(soln, i)) == ZOR_TIME_GROUP_MONITOR_TAG )
      tgms.push_back(ZorSolnMonitor(soln, i));
  for( ZOR_MONITOR m : tgms )
    ZorMonitorDetachFromSoln(m);
  for( i = 0; i < R; i++ )
    EXPECT_FALSE(
      ZorMonitorAttachedToSoln((ZOR_MONITOR) ZorResourceTimetableMonitor(soln,
        ZorInstanceResource(ins, i))));
  zor_test::CheckTimetables(soln);

  /* every timetable detached, then attached again */
  for( i = 0; i < E; i++ )
    ZorMonitorDetachFromSoln(
      (ZOR_MONITOR) ZorEventTimetableMonitor(soln, ZorInstanceEvent(ins, i)));
  for( i = 0; i < 1 + R + E; i++ )
  {
    ZOR_MONITOR m = ZorSolnMonitor(soln, i);
    if( ZorMonitorTag(m) == ZOR_TIMETABLE_MONITOR_TAG )
    {
      EXPECT_FALSE(ZorMonitorAttachedToSoln(m));
      for( auto &c : zor_test::TimetableCells((ZOR_TIMETABLE_MONITOR) m) )
        ASSERT_TRUE(c.empty());
      EXPECT_EQ(ZorTimetableMonitorClashingTimeCount((ZOR_TIMETABLE_MONITOR) m),
        0);
    }
  }
  for( ZOR_MONITOR m : tgms )
    ZorMonitorAttachToSoln(m);
  zor_test::AttachTimetables(soln, false);
  zor_test::CheckTimetables(soln);
  for( ZOR_MONITOR m : own )
    ZorMonitorAttachToSoln(m);
  zor_test::CheckTimetables(soln);
}

INSTANTIATE_TEST_SUITE_P(Xhstt, TimetableLoaded,
  ::testing::Values("ArtificialAll11", "ArtificialAll15", "BrazilInstance1"));

/*****************************************************************************/
/*  A small instance                                                         */
/*****************************************************************************/

/* Eight times T0 .. T7 in days D1 (T0 .. T3) and D2 (T4 .. T7) of week W,
   a group G of T1 .. T6 and a group H with D1's times; teachers A and B;
   events E (duration 3, two teacher roles) and F (duration 1, one teacher
   role). */
struct Fixture {
  ZOR_INSTANCE ins;
  ZOR_TIME t[8];
  ZOR_TIME_GROUP d1, d2, week, g, h;
  ZOR_RESOURCE_TYPE teacher;
  ZOR_RESOURCE a, b;
  ZOR_EVENT e, f;
  ZOR_EVENT_RESOURCE e1, e2, f1;
};

const char *const kTimeIds[] = {"T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7"};

const Fixture &Small()
{
  static Fixture fx;
  static bool made = false;
  if( !made )
  {
    int i;
    fx.ins = ZorInstanceMakeBegin("Timetables", NULL);
    for( i = 0; i < 8; i++ )
      EXPECT_TRUE(ZorTimeMake(fx.ins, kTimeIds[i], NULL, false, &fx.t[i]));
    EXPECT_TRUE(
      ZorTimeGroupMake(fx.ins, ZOR_TIME_GROUP_KIND_WEEK, "W", NULL, &fx.week));
    EXPECT_TRUE(
      ZorTimeGroupMake(fx.ins, ZOR_TIME_GROUP_KIND_DAY, "D1", NULL, &fx.d1));
    EXPECT_TRUE(
      ZorTimeGroupMake(fx.ins, ZOR_TIME_GROUP_KIND_DAY, "D2", NULL, &fx.d2));
    EXPECT_TRUE(
      ZorTimeGroupMake(fx.ins, ZOR_TIME_GROUP_KIND_ORDINARY, "G", NULL, &fx.g));
    EXPECT_TRUE(
      ZorTimeGroupMake(fx.ins, ZOR_TIME_GROUP_KIND_ORDINARY, "H", NULL, &fx.h));
    for( i = 0; i < 8; i++ )
    {
      ZorTimeGroupAddTime(fx.week, fx.t[i]);
      ZorTimeGroupAddTime(i < 4 ? fx.d1 : fx.d2, fx.t[i]);
      if( i >= 1 && i <= 6 )
        ZorTimeGroupAddTime(fx.g, fx.t[i]);
      if( i < 4 )
        ZorTimeGroupAddTime(fx.h, fx.t[i]);
    }
    EXPECT_TRUE(
      ZorResourceTypeMake(fx.ins, "Teacher", NULL, false, &fx.teacher));
    EXPECT_TRUE(ZorResourceMake(fx.teacher, "A", NULL, NULL, &fx.a));
    EXPECT_TRUE(ZorResourceMake(fx.teacher, "B", NULL, NULL, &fx.b));
    EXPECT_TRUE(ZorEventMake(fx.ins, "E", NULL, NULL, 3, 3, NULL, &fx.e));
    EXPECT_TRUE(ZorEventResourceMake(fx.e, fx.teacher, NULL, "T1", 3, &fx.e1));
    EXPECT_TRUE(ZorEventResourceMake(fx.e, fx.teacher, NULL, "T2", 3, &fx.e2));
    EXPECT_TRUE(ZorEventMake(fx.ins, "F", NULL, NULL, 1, 1, NULL, &fx.f));
    EXPECT_TRUE(ZorEventResourceMake(fx.f, fx.teacher, NULL, "T", 1, &fx.f1));
    ZorInstanceMakeEnd(fx.ins, false);
    made = true;
  }
  return fx;
}

class TimetableTest : public ::testing::Test {
public:
  const Fixture &fx = Small();
  ZOR_SOLN soln = NULL;
  ZOR_TIMETABLE_MONITOR ta = NULL, tb = NULL, te = NULL;

  void SetUp() override
  {
    soln = ZorSolnMake(fx.ins);
    ta = ZorResourceTimetableMonitor(soln, fx.a);
    tb = ZorResourceTimetableMonitor(soln, fx.b);
    te = ZorEventTimetableMonitor(soln, fx.e);
  }
  void TearDown() override { ZorSolnDelete(soln); }

  /* A meet of E or F with a task per role, assigned to time index ti
     (-1: unassigned) and each task to the given teacher (NULL: none). */
  ZOR_MEET MeetE(int ti, ZOR_RESOURCE r1, ZOR_RESOURCE r2)
  {
    ZOR_MEET m = ZorMeetMake(soln, 3, fx.e);
    ZOR_TASK k1 = ZorTaskMake(soln, fx.teacher, m, fx.e1);
    ZOR_TASK k2 = ZorTaskMake(soln, fx.teacher, m, fx.e2);
    if( ti >= 0 )
    {
      EXPECT_TRUE(ZorMeetAssignTime(m, fx.t[ti]));
    }
    if( r1 != NULL )
    {
      EXPECT_TRUE(ZorTaskAssignResource(k1, r1));
    }
    if( r2 != NULL )
    {
      EXPECT_TRUE(ZorTaskAssignResource(k2, r2));
    }
    return m;
  }

  ZOR_MEET MeetF(int ti, ZOR_RESOURCE r)
  {
    ZOR_MEET m = ZorMeetMake(soln, 1, fx.f);
    ZOR_TASK k = ZorTaskMake(soln, fx.teacher, m, fx.f1);
    if( ti >= 0 )
    {
      EXPECT_TRUE(ZorMeetAssignTime(m, fx.t[ti]));
    }
    if( r != NULL )
    {
      EXPECT_TRUE(ZorTaskAssignResource(k, r));
    }
    return m;
  }

  ZOR_MONITOR M(void *x) { return (ZOR_MONITOR) x; }

  ZOR_TIME_GROUP_MONITOR TimeGroupMonitor(ZOR_TIMETABLE_MONITOR tt,
    ZOR_TIME_GROUP tg)
  {
    ZOR_TIME_GROUP_MONITOR tgm = ZorTimeGroupMonitorMake(tt, tg);
    ZorMonitorAttachToSoln(M(tgm));
    return tgm;
  }

  std::vector<int> Count(ZOR_TIMETABLE_MONITOR tt)
  {
    std::vector<int> res;
    for( int i = 0; i < 8; i++ )
      res.push_back(ZorTimetableMonitorTimeMeetCount(tt, fx.t[i]));
    return res;
  }

  void Recount() { zor_test::CheckTimetables(soln); }
};

typedef std::vector<int> V;

/* A meet of duration 3 at time index 4 fills exactly T4 .. T6 of its
   event's and its teacher's timetables; unassigning it empties them. */
TEST_F(TimetableTest, MeetFillsTheCellsOfItsDurationAndEmptiesThemAgain)
{
  ZOR_MEET m = MeetE(4, fx.a, NULL);
  ZorMonitorAttachToSoln(M(ta));
  ZorMonitorAttachToSoln(M(te));
  EXPECT_EQ(Count(ta), V({0, 0, 0, 0, 1, 1, 1, 0}));
  EXPECT_EQ(Count(te), V({0, 0, 0, 0, 1, 1, 1, 0}));
  EXPECT_EQ(ZorTimetableMonitorTimeMeet(ta, fx.t[5], 0), m);
  EXPECT_EQ(Count(tb), V(8, 0)); // detached: nothing
  ASSERT_TRUE(ZorMeetUnAssign(m));
  EXPECT_EQ(Count(ta), V(8, 0));
  EXPECT_EQ(Count(te), V(8, 0));
  ASSERT_TRUE(ZorMeetAssignTime(m, fx.t[1]));
  EXPECT_EQ(Count(ta), V({0, 1, 1, 1, 0, 0, 0, 0}));
  Recount();
}

/* Two meets at a time make it busy once and clashing once; a third adds
   a meet but lists the time no second time. Two tasks of one meet holding
   the same teacher put the meet twice into each of its cells. */
TEST_F(TimetableTest, ClashesCountTimesOnceAndMeetsPerArrival)
{
  ZorMonitorAttachToSoln(M(ta));
  ZOR_TIME_GROUP_MONITOR d1 = TimeGroupMonitor(ta, fx.d1);
  MeetF(2, fx.a);
  EXPECT_EQ(ZorTimetableMonitorClashingTimeCount(ta), 0);
  EXPECT_EQ(ZorTimeGroupMonitorBusyCount(d1), 1);
  MeetF(2, fx.a);
  ASSERT_EQ(ZorTimetableMonitorClashingTimeCount(ta), 1);
  EXPECT_EQ(ZorTimetableMonitorClashingTime(ta, 0), fx.t[2]);
  EXPECT_EQ(ZorTimeGroupMonitorBusyCount(d1), 1);
  MeetF(2, fx.a);
  EXPECT_EQ(ZorTimetableMonitorClashingTimeCount(ta), 1);
  EXPECT_EQ(ZorTimetableMonitorTimeMeetCount(ta, fx.t[2]), 3);

  ZOR_MEET m = MeetE(0, fx.a, fx.a);
  EXPECT_EQ(Count(ta), V({2, 2, 5, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ZorTimetableMonitorTimeMeet(ta, fx.t[0], 1), m);
  EXPECT_EQ(ZorTimetableMonitorClashingTimeCount(ta), 3);
  EXPECT_EQ(ZorTimeGroupMonitorBusyCount(d1), 3);
  Recount();
}

/* Splitting a meet changes no count; the cells of its second part then
   hold the new meet, in the event's and in the teacher's timetable. A
   merge puts the first meet back, and undo of both restores the cells. */
TEST_F(TimetableTest, SplitAndMergeRenameTheCellsAndChangeNoCount)
{
  ZOR_MEET m = MeetE(3, fx.a, fx.b), m1, m2, merged;
  zor_test::AttachTimetables(soln, true);
  V before = Count(ta);
  ZOR_MARK mark = ZorMarkBegin(soln);
  ASSERT_TRUE(ZorMeetSplit(m, 1, false, &m1, &m2));
  EXPECT_EQ(Count(ta), before);
  EXPECT_EQ(ZorTimetableMonitorTimeMeet(ta, fx.t[3], 0), m1);
  EXPECT_EQ(ZorTimetableMonitorTimeMeet(ta, fx.t[4], 0), m2);
  EXPECT_EQ(ZorTimetableMonitorTimeMeet(tb, fx.t[5], 0), m2);
  EXPECT_EQ(ZorTimetableMonitorTimeMeet(te, fx.t[5], 0), m2);
  Recount();
  ASSERT_TRUE(ZorMeetMerge(m1, m2, false, &merged));
  EXPECT_EQ(ZorTimetableMonitorTimeMeet(tb, fx.t[5], 0), merged);
  Recount();
  ZorMarkEnd(mark, true);
  EXPECT_EQ(Count(ta), before);
  Recount();
}

/* Time group monitors are shared by equal sets of times: H has D1's times
   and is found as D1's monitor. A busy count counts times, not meets. */
TEST_F(TimetableTest, TimeGroupMonitorsAreFoundByTheirTimes)
{
  ZOR_TIME_GROUP_MONITOR found;
  ZorMonitorAttachToSoln(M(ta));
  EXPECT_FALSE(ZorTimetableMonitorContainsTimeGroupMonitor(ta, fx.d1, &found));
  EXPECT_EQ(found, (ZOR_TIME_GROUP_MONITOR) NULL);
  ZOR_TIME_GROUP_MONITOR d1 = TimeGroupMonitor(ta, fx.d1);
  ZOR_TIME_GROUP_MONITOR g = TimeGroupMonitor(ta, fx.g);
  ASSERT_TRUE(ZorTimetableMonitorContainsTimeGroupMonitor(ta, fx.h, &found));
  EXPECT_EQ(found, d1);
  EXPECT_FALSE(ZorTimetableMonitorContainsTimeGroupMonitor(tb, fx.h, &found));
  EXPECT_EQ(ZorTimeGroupMonitorTimetableMonitor(g), ta);
  EXPECT_EQ(ZorTimeGroupMonitorTimeGroup(g), fx.g);

  MeetE(2, fx.a, NULL); // T2 .. T4
  MeetF(3, fx.a);
  EXPECT_EQ(ZorTimeGroupMonitorBusyCount(d1), 2);
  EXPECT_EQ(ZorTimeGroupMonitorBusyCount(g), 3);
  Recount();
}

/* A timetable with a time group monitor cannot be detached; when the
   monitor goes, the timetable goes with it and its cells empty. A time
   group monitor attached first attaches its detached timetable. */
TEST_F(TimetableTest, TimetableFollowsItsDependents)
{
  MeetF(0, fx.a);
  ZOR_TIME_GROUP_MONITOR d1 = TimeGroupMonitor(ta, fx.d1);
  EXPECT_TRUE(ZorMonitorAttachedToSoln(M(ta)));
  EXPECT_EQ(ZorTimeGroupMonitorBusyCount(d1), 1);
  EXPECT_DEATH(ZorMonitorDetachFromSoln(M(ta)),
    "ZOR error: ZorTimetableMonitorDetachFromSoln: dependent monitors "
    "attached");
  ZorMonitorDetachFromSoln(M(d1));
  EXPECT_FALSE(ZorMonitorAttachedToSoln(M(ta)));
  EXPECT_EQ(Count(ta), V(8, 0));
  EXPECT_EQ(ZorTimeGroupMonitorBusyCount(d1), 0);
  ZorMonitorAttachToSoln(M(d1));
  EXPECT_EQ(ZorTimeGroupMonitorBusyCount(d1), 1);
  Recount();
}

/* A cell is available to a meet when it is empty or holds only that meet;
   a meet running past the last time has no place. */
TEST_F(TimetableTest, TimeAvailable)
{
  ZOR_MEET m = MeetE(0, fx.a, NULL), f = MeetF(4, fx.a);
  ZorMonitorAttachToSoln(M(ta));
  struct {
    int t;
    ZOR_MEET meet;
    bool res;
  } cases[] = {
    {0, m, true},  // its own cells
    {1, m, true},  // T1, T2 its own, T3 empty
    {2, m, false}, // T4 holds F
    {5, m, true},  // T5 .. T7 empty
    {6, m, false}, // would run past T7
    {4, f, true},
    {2, f, false},
  };
  for( auto &c : cases )
    EXPECT_EQ(ZorTimetableMonitorTimeAvailable(ta, c.meet, fx.t[c.t]), c.res)
      << "time " << c.t;
}

/* Idle times, counted while a limit idle times monitor depends on the time
   group monitor (begun here through the monitor's own step): G holds T1 ..
   T6, so busy T2 and T5 (positions 1 and 4) leave two idle times. */
TEST_F(TimetableTest, IdleTimesAndFirstAndLastBusyTimes)
{
  ZOR_TIME_GROUP_MONITOR g = TimeGroupMonitor(ta, fx.g);
  ZOR_TIME times[2];
  int count;
  EXPECT_DEATH(ZorTimeGroupMonitorIdleCount(g),
    "ZOR error: ZorTimeGroupMonitorIdleCount: tgm not monitoring idle");
  EXPECT_DEATH(ZorTimeGroupMonitorFirstAndLastBusyTimes(g, times, &count),
    "ZOR error: ZorTimeGroupMonitorFirstAndLastBusyTimes: tgm not monitoring "
    "idle");
  ZOR_MEET m2 = MeetF(2, fx.a);
  ZorTimeGroupMonitorBeginIdleTimes(g);
  ZorTimeGroupMonitorFlush(g);
  EXPECT_EQ(ZorTimeGroupMonitorIdleCount(g), 0);
  ZorTimeGroupMonitorFirstAndLastBusyTimes(g, times, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(times[0], fx.t[2]);

  ZOR_MEET m5 = MeetF(5, fx.a);
  EXPECT_EQ(ZorTimeGroupMonitorBusyCount(g), 2);
  EXPECT_EQ(ZorTimeGroupMonitorIdleCount(g), 2);
  ZorTimeGroupMonitorFirstAndLastBusyTimes(g, times, &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(times[0], fx.t[2]);
  EXPECT_EQ(times[1], fx.t[5]);
  MeetF(0, fx.a); // outside G
  EXPECT_EQ(ZorTimeGroupMonitorIdleCount(g), 2);

  ASSERT_TRUE(ZorMeetUnAssign(m2));
  ASSERT_TRUE(ZorMeetUnAssign(m5));
  EXPECT_EQ(ZorTimeGroupMonitorBusyCount(g), 0);
  EXPECT_EQ(ZorTimeGroupMonitorIdleCount(g), 0);
  ZorTimeGroupMonitorFirstAndLastBusyTimes(g, times, &count);
  EXPECT_EQ(count, 0);
  ZorTimeGroupMonitorEndIdleTimes(g);
  EXPECT_DEATH(ZorTimeGroupMonitorIdleCount(g), "not monitoring idle");
}

/* Timetables, time group monitors and the solution have no deviation and
   no constraint; the fatal misuses of attachment, dispatch and the hubs
   stop with their messages. */
TEST_F(TimetableTest, AnswersOfTheKindsWithoutCost)
{
  ZOR_TIME_GROUP_MONITOR d1 = TimeGroupMonitor(ta, fx.d1);
  for( ZOR_MONITOR m : {M(ta), M(d1), ZorSolnAsMonitor(soln)} )
  {
    EXPECT_EQ(ZorMonitorDeviation(m), 0);
    EXPECT_EQ(ZorMonitorConstraint(m), (ZOR_CONSTRAINT) NULL);
    EXPECT_EQ(ZorMonitorAppliesToName(m), (const char *) NULL);
  }
  EXPECT_EQ(ZorTimetableMonitorDeviationCount(ta), 0);
  EXPECT_EQ(ZorTimeGroupMonitorDeviationCount(d1), 0);
  EXPECT_EQ(ZorGroupMonitorDeviationCount(ZorSolnAsGroupMonitor(soln)), 0);
}

struct DeathCase {
  const char *name;
  std::function<void(TimetableTest *)> act;
  const char *message;
};

class TimetableDeath : public TimetableTest,
                       public ::testing::WithParamInterface<int> {};

std::vector<DeathCase> DeathCases()
{
  return {
    {"AttachTwice",
      [](TimetableTest *t) {
        ZorMonitorAttachToSoln(t->M(t->ta));
        ZorMonitorAttachToSoln(t->M(t->ta));
      },
      "ZorMonitorAttachToSoln: monitor is already attached"},
    {"DetachTwice",
      [](TimetableTest *t) { ZorMonitorDetachFromSoln(t->M(t->ta)); },
      "ZorMonitorDetachFromSoln: monitor is already detached"},
    {"AttachedToSolnOfAGroup",
      [](TimetableTest *t) {
        ZorMonitorAttachedToSoln(ZorSolnAsMonitor(t->soln));
      },
      "ZorMonitorAttachedToSoln: m is a group monitor"},
    {"AttachAGroup",
      [](TimetableTest *t) {
        ZorMonitorAttachToSoln(ZorSolnAsMonitor(t->soln));
      },
      "ZorMonitorAttachToSoln: m is a group monitor"},
    {"DetachAGroup",
      [](TimetableTest *t) {
        ZorMonitorDetachFromSoln(ZorSolnAsMonitor(t->soln));
      },
      "ZorMonitorDetachFromSoln: m is a group monitor"},
    {"AddTaskToATimetable",
      [](TimetableTest *t) {
        ZorMonitorAddTask(t->M(t->ta), ZorSolnTask(t->soln, 0));
      },
      "ZorMonitorAddTask: invalid monitor type tag"},
    {"FlushATimetable", [](TimetableTest *t) { ZorMonitorFlush(t->M(t->ta)); },
      "ZorMonitorFlush: invalid monitor type tag"},
    {"AssignTimeToATimeGroupMonitor",
      [](TimetableTest *t) {
        ZorMonitorAddMeet(t->M(ZorTimeGroupMonitorMake(t->ta, t->fx.d1)),
          ZorSolnMeet(t->soln, 0));
      },
      "ZorMonitorAddMeet: invalid monitor type tag"},
    {"BusyAndIdleToATimetable",
      [](TimetableTest *t) {
        ZorMonitorChangeBusyAndIdle(t->M(t->ta), NULL, 0, 1, 0, 0);
      },
      "ZorMonitorChangeBusyAndIdle: invalid monitor type tag"},
    {"DeviationDescriptionOfATimetable",
      [](TimetableTest *t) { ZorMonitorDeviationDescription(t->M(t->ta)); },
      "ZorMonitorDeviationDescription: not legal for this monitor"},
    {"DeviationOfATimetable",
      [](TimetableTest *t) { ZorTimetableMonitorDeviation(t->ta, 0); },
      "ZorTimetableMonitorDeviation: i out of range"},
    {"DeviationOfAGroup",
      [](TimetableTest *t) {
        ZorGroupMonitorDeviationDescription(ZorSolnAsGroupMonitor(t->soln), 0);
      },
      "ZorGroupMonitorDeviationDescription: i out of range"},
    {"TimeMeetBeyondTheCell",
      [](TimetableTest *t) {
        t->MeetF(1, t->fx.a);
        ZorMonitorAttachToSoln(t->M(t->ta));
        ZorTimetableMonitorTimeMeet(t->ta, t->fx.t[1], 1);
      },
      "ZorTimetableMonitorTimeMeet: i \\(1\\) out of range"},
    {"TimeMeetNegative",
      [](TimetableTest *t) {
        ZorTimetableMonitorTimeMeet(t->ta, t->fx.t[1], -1);
      },
      "ZorTimetableMonitorTimeMeet: i \\(-1\\) out of range"},
    {"AssignTimeBeforeTheCycle",
      [](TimetableTest *t) {
        ZorTimetableMonitorAssignTime(t->ta, t->MeetE(-1, NULL, NULL), -1);
      },
      "ZorTimetableMonitorAssignTime internal error 1"},
    {"AssignTimePastTheCycle",
      [](TimetableTest *t) {
        ZorTimetableMonitorAssignTime(t->ta, t->MeetE(-1, NULL, NULL), 6);
      },
      "ZorTimetableMonitorAssignTime internal error 2"},
    {"UnAssignTimeOfAnAbsentMeet",
      [](TimetableTest *t) {
        ZorTimetableMonitorUnAssignTime(t->ta, t->MeetF(-1, NULL), 2);
      },
      "ZorTimetableMonitorUnAssignTime internal error 1"},
    {"UnAssignTimePastTheCycle",
      [](TimetableTest *t) {
        ZorTimetableMonitorUnAssignTime(t->ta, t->MeetE(-1, NULL, NULL), 6);
      },
      "ZorTimetableMonitorUnAssignTime internal error 1"},
    {"GroupAsDependent",
      [](TimetableTest *t) {
        ZorTimetableMonitorAttachMonitor(t->ta, ZorSolnAsMonitor(t->soln));
      },
      "ZorTimetableMonitorAttachMonitor given illegal monitor type"},
    {"TimetableAsDependent",
      [](TimetableTest *t) {
        ZorTimetableMonitorAttachMonitor(t->ta, t->M(t->tb));
      },
      "ZorTimetableMonitorAttachMonitor given illegal monitor type"},
    {"GroupDetachedAsDependent",
      [](TimetableTest *t) {
        ZorTimetableMonitorDetachMonitor(t->ta, ZorSolnAsMonitor(t->soln));
      },
      "ZorTimetableMonitorDetachMonitor: illegal monitor type"},
    {"EventRecordAttachesAGroup",
      [](TimetableTest *t) {
        ZorEventInSolnAttachMonitor(ZorSolnEventInSoln(t->soln, 0),
          ZorSolnAsMonitor(t->soln));
      },
      "ZorEventInSolnAttachMonitor internal error"},
    {"ResourceRecordAttachesAGroup",
      [](TimetableTest *t) {
        ZorResourceInSolnAttachMonitor(ZorSolnResourceInSoln(t->soln, 0),
          ZorSolnAsMonitor(t->soln));
      },
      "ZorResourceInSolnAttachMonitor unexpected monitor tag"},
    {"EventRecordDeletesAnAbsentMonitor",
      [](TimetableTest *t) {
        ZorEventInSolnDeleteMonitor(ZorSolnEventInSoln(t->soln, 0),
          t->M(t->ta));
      },
      "ZorEventInSolnDeleteMonitor internal error"},
    {"ResourceRecordDeletesAnAbsentMonitor",
      [](TimetableTest *t) {
        ZorResourceInSolnDeleteMonitor(ZorSolnResourceInSoln(t->soln, 0),
          t->M(t->ta));
      },
      "ZorResourceInSolnDeleteMonitor internal error"},
    {"UnAssignNonClashOfAnIdleTime",
      [](TimetableTest *t) {
        ZorTimeGroupMonitorUnAssignNonClash(
          ZorTimeGroupMonitorMake(t->ta, t->fx.d1), 0);
      },
      "ZorTimeGroupMonitorUnAssignNonClash internal error"},
  };
}

TEST_P(TimetableDeath, StopsWithItsMessage)
{
  const DeathCase c = DeathCases()[GetParam()];
  SCOPED_TRACE(c.name);
  EXPECT_DEATH(c.act(this), std::string("ZOR error: ") + c.message);
}

INSTANTIATE_TEST_SUITE_P(Misuse, TimetableDeath,
  ::testing::Range(0, (int) DeathCases().size()),
  [](const ::testing::TestParamInfo<int> &info) {
    return std::string(DeathCases()[info.param].name);
  });

/*****************************************************************************/
/*  Records' monitor lists and costs, official cost                          */
/*****************************************************************************/

/* A stand-in constraint monitor whose cost the test sets. */
ZOR_MONITOR LeafMake(ZOR_SOLN soln, zor_monitor_tag tag)
{
  ZOR_MONITOR m = (ZOR_MONITOR) malloc(sizeof(struct zor_monitor_rec));
  ZorMonitorInitCommonFields(m, soln, tag);
  return m;
}

void LeafDelete(ZOR_MONITOR m)
{
  ZorMonitorDeleteAllParentMonitors(m);
  ZorSolnDeleteMonitor(ZorMonitorSoln(m), m);
  MArrayFree(m->parent_links);
  free(m);
}

/* The records sum the costs of the monitors registered with them, in all
   and by kind, and the solution forwards to them. */
TEST_F(TimetableTest, RecordsSumTheirMonitorsCosts)
{
  ZOR_MONITOR at = LeafMake(soln, ZOR_ASSIGN_TIME_MONITOR_TAG);
  ZOR_MONITOR se = LeafMake(soln, ZOR_SPLIT_EVENTS_MONITOR_TAG);
  ZOR_MONITOR ar = LeafMake(soln, ZOR_ASSIGN_RESOURCE_MONITOR_TAG);
  ZOR_MONITOR ac = LeafMake(soln, ZOR_AVOID_CLASHES_MONITOR_TAG);
  ZOR_EVENT_IN_SOLN es = ZorSolnEventInSoln(soln, ZorEventIndex(fx.e));
  ZOR_EVENT_RESOURCE_IN_SOLN ers = ZorEventInSolnEventResourceInSoln(es, 1);
  ZOR_RESOURCE_IN_SOLN rs =
    ZorSolnResourceInSoln(soln, ZorResourceInstanceIndex(fx.b));
  ZorEventInSolnAddMonitor(es, at);
  ZorEventInSolnAddMonitor(es, se);
  ZorEventResourceInSolnAddMonitor(ers, ar);
  ZorResourceInSolnAddMonitor(rs, ac);
  ZorMonitorChangeCost(at, ZorCost(1, 0));
  ZorMonitorChangeCost(se, ZorCost(0, 7));
  ZorMonitorChangeCost(ar, ZorCost(0, 3));
  ZorMonitorChangeCost(ac, ZorCost(2, 0));

  EXPECT_EQ(ZorSolnEventMonitorCount(soln, fx.e), 2);
  EXPECT_EQ(ZorSolnEventMonitor(soln, fx.e, 1), se);
  EXPECT_EQ(ZorSolnEventMonitorCount(soln, fx.f), 0);
  EXPECT_EQ(ZorSolnEventCost(soln, fx.e), ZorCost(1, 7));
  EXPECT_EQ(ZorSolnEventMonitorCost(soln, fx.e, ZOR_SPLIT_EVENTS_MONITOR_TAG),
    ZorCost(0, 7));
  EXPECT_EQ(ZorSolnEventMonitorCost(soln, fx.e, ZOR_PREFER_TIMES_MONITOR_TAG),
    0);
  EXPECT_EQ(ZorSolnEventResourceMonitorCount(soln, fx.e2), 1);
  EXPECT_EQ(ZorSolnEventResourceMonitor(soln, fx.e2, 0), ar);
  EXPECT_EQ(ZorSolnEventResourceMonitorCount(soln, fx.e1), 0);
  EXPECT_EQ(ZorSolnEventResourceCost(soln, fx.e2), ZorCost(0, 3));
  EXPECT_EQ(ZorSolnEventResourceMonitorCost(soln, fx.e2,
              ZOR_ASSIGN_RESOURCE_MONITOR_TAG),
    ZorCost(0, 3));
  EXPECT_EQ(ZorSolnResourceMonitorCount(soln, fx.b), 1);
  EXPECT_EQ(ZorSolnResourceMonitor(soln, fx.b, 0), ac);
  EXPECT_EQ(ZorSolnResourceCost(soln, fx.b), ZorCost(2, 0));
  EXPECT_EQ(
    ZorSolnResourceMonitorCost(soln, fx.b, ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG),
    0);
  EXPECT_EQ(ZorSolnResourceCost(soln, fx.a), 0);

  /* removal keeps the order of the rest */
  ZorEventInSolnDeleteMonitor(es, at);
  EXPECT_EQ(ZorSolnEventMonitor(soln, fx.e, 0), se);
  EXPECT_EQ(ZorSolnEventCost(soln, fx.e), ZorCost(0, 7));
  ZorEventInSolnDeleteMonitor(es, se);
  ZorEventResourceInSolnDeleteMonitor(ers, ar);
  ZorResourceInSolnDeleteMonitor(rs, ac);
  EXPECT_EQ(ZorSolnResourceMonitorCount(soln, fx.b), 0);
  for( ZOR_MONITOR m : {at, se, ar, ac} )
    LeafDelete(m);
}

/* The dispatch returns at once for the kinds that ignore an event, and
   stops for a kind that neither receives nor ignores it. */
TEST_F(TimetableTest, DispatchIgnoresWhatTheKindIgnores)
{
  ZOR_MEET m = MeetF(0, fx.a);
  ZOR_TASK task = ZorMeetTask(m, 0);
  ZOR_MONITOR lw = LeafMake(soln, ZOR_LIMIT_WORKLOAD_MONITOR_TAG);
  ZOR_MONITOR wd = LeafMake(soln, ZOR_WORKLOAD_DEMAND_MONITOR_TAG);
  ZOR_MONITOR ar = LeafMake(soln, ZOR_ASSIGN_RESOURCE_MONITOR_TAG);
  ZorMonitorSplitTask(lw, task, task);
  ZorMonitorMergeTask(lw, task, task);
  for( ZOR_MONITOR x : {lw, wd} )
  {
    ZorMonitorTaskAssignTime(x, task, 0);
    ZorMonitorTaskUnAssignTime(x, task, 0);
    EXPECT_EQ(ZorMonitorCost(x), 0);
  }
  EXPECT_DEATH(ZorMonitorTaskAssignTime(ar, task, 0),
    "ZOR error: ZorMonitorTaskAssignTime: invalid monitor type tag");
  EXPECT_DEATH(ZorMonitorSplitTask(wd, task, task),
    "ZOR error: ZorMonitorSplitTask: invalid monitor type tag");
  for( ZOR_MONITOR x : {lw, wd, ar} )
    LeafDelete(x);
}

/* A timetable attaching to an event record hears of its meets in the
   record's order, and of their leaving when it detaches. */
TEST_F(TimetableTest, EventRecordReplaysItsMeetsInOrder)
{
  ZOR_MEET m1 = MeetF(3, NULL), m2 = MeetF(3, NULL), m3 = MeetF(3, NULL);
  ZOR_TIMETABLE_MONITOR tf = ZorEventTimetableMonitor(soln, fx.f);
  ZorMonitorAttachToSoln(M(tf));
  ASSERT_EQ(ZorTimetableMonitorTimeMeetCount(tf, fx.t[3]), 3);
  for( int i = 0; i < 3; i++ )
    EXPECT_EQ(ZorTimetableMonitorTimeMeet(tf, fx.t[3], i),
      ZorEventMeet(soln, fx.f, i));
  EXPECT_EQ(ZorEventMeet(soln, fx.f, 0), m1);
  ZorMonitorDetachFromSoln(M(tf));
  EXPECT_EQ(ZorTimetableMonitorTimeMeetCount(tf, fx.t[3]), 0);
  ASSERT_TRUE(ZorMeetUnAssign(m2));
  ZorMonitorAttachToSoln(M(tf));
  EXPECT_EQ(ZorTimetableMonitorTimeMeet(tf, fx.t[3], 1), m3);
  Recount();
}

/* A solution reduced to a placeholder, or deleted, with its timetables
   attached and full, leaves nothing behind (the sanitizer build checks
   that). */
TEST_F(TimetableTest, FullTimetablesGoWithTheSolution)
{
  MeetE(0, fx.a, fx.b);
  MeetF(1, fx.a);
  zor_test::AttachTimetables(soln, true);
  ZOR_SOLN copy = ZorSolnCopy(soln);
  zor_test::CheckTimetables(copy);
  ZorSolnReduceToPlaceholder(copy);
  EXPECT_EQ(ZorSolnMonitorCount(copy), 1);
  ZorSolnDelete(copy);
}

/* With only timetables, time group monitors and group monitors, making
   the cost official changes no cost, no attachment and no grouping. */
TEST_F(TimetableTest, OfficialCostLeavesTimetablesAndGroupsAlone)
{
  MeetE(1, fx.a, fx.a);
  MeetF(2, fx.a);
  zor_test::AttachTimetables(soln, true);
  ZorMonitorDetachFromSoln(M(te));
  ZOR_GROUP_MONITOR g1 = ZorGroupMonitorMake(soln, 1, "g1");
  ZOR_GROUP_MONITOR g2 = ZorGroupMonitorMake(soln, 2, "g2");
  ZorGroupMonitorAddChildMonitor(ZorSolnAsGroupMonitor(soln), M(g1));
  ZorGroupMonitorAddChildMonitor(g1, M(g2));
  ZorGroupMonitorAddChildMonitor(ZorSolnAsGroupMonitor(soln), M(g2));
  ZorGroupMonitorAddChildMonitor(g2, M(ta));
  ZorMonitorChangeCost(M(g2), ZorCost(0, 4));

  struct Seen {
    bool attached;
    std::vector<ZOR_GROUP_MONITOR> parents;
    zor_cost cost;
    bool operator==(const Seen &o) const
    {
      return attached == o.attached && parents == o.parents && cost == o.cost;
    }
  };
  auto look = [&]() {
    std::vector<Seen> res;
    for( int i = 0; i < ZorSolnMonitorCount(soln); i++ )
    {
      ZOR_MONITOR m = ZorSolnMonitor(soln, i);
      Seen s;
      s.attached = ZorMonitorTag(m) != ZOR_GROUP_MONITOR_TAG &&
        ZorMonitorAttachedToSoln(m);
      for( int j = 0; j < ZorMonitorParentMonitorCount(m); j++ )
        s.parents.push_back(ZorMonitorParentMonitor(m, j));
      s.cost = ZorMonitorCost(m);
      res.push_back(s);
    }
    return res;
  };
  std::vector<Seen> before = look();
  zor_cost cost = ZorSolnCost(soln);
  Cells cells = zor_test::TimetableCells(ta);
  ZorSolnEnsureOfficialCost(soln);
  EXPECT_TRUE(look() == before);
  EXPECT_EQ(ZorSolnCost(soln), cost);
  EXPECT_EQ(zor_test::TimetableCells(ta), cells);
  EXPECT_FALSE(ZorMonitorAttachedToSoln(M(te)));
  Recount();
}

/* A constraint monitor (a stand-in, attached by hand) reached by two paths
   ends as a direct child of the solution only, counted once; one reached by
   no path becomes a child; one whose single path runs through a group
   monitor keeps it. */
TEST_F(TimetableTest, OfficialCostCountsEachConstraintMonitorOnce)
{
  ZOR_GROUP_MONITOR root = ZorSolnAsGroupMonitor(soln);
  ZOR_GROUP_MONITOR g1 = ZorGroupMonitorMake(soln, 1, "g1");
  ZOR_GROUP_MONITOR g2 = ZorGroupMonitorMake(soln, 2, "g2");
  ZOR_MONITOR twice = LeafMake(soln, ZOR_AVOID_CLASHES_MONITOR_TAG);
  ZOR_MONITOR orphan = LeafMake(soln, ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG);
  ZOR_MONITOR once = LeafMake(soln, ZOR_PREFER_TIMES_MONITOR_TAG);
  for( ZOR_MONITOR m : {twice, orphan, once} )
    m->attached = true;
  ZorGroupMonitorAddChildMonitor(root, M(g1));
  ZorGroupMonitorAddChildMonitor(root, M(g2));
  ZorGroupMonitorAddChildMonitor(g1, twice);
  ZorGroupMonitorAddChildMonitor(g2, twice);
  ZorGroupMonitorAddChildMonitor(g2, once);
  ZorMonitorChangeCost(twice, ZorCost(1, 0));
  ZorMonitorChangeCost(orphan, ZorCost(0, 2));
  ZorMonitorChangeCost(once, ZorCost(0, 5));
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(2, 5));

  ZorSolnEnsureOfficialCost(soln);
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(1, 7));
  ASSERT_EQ(ZorMonitorParentMonitorCount(twice), 1);
  EXPECT_EQ(ZorMonitorParentMonitor(twice, 0), root);
  ASSERT_EQ(ZorMonitorParentMonitorCount(orphan), 1);
  EXPECT_EQ(ZorMonitorParentMonitor(orphan, 0), root);
  ASSERT_EQ(ZorMonitorParentMonitorCount(once), 1);
  EXPECT_EQ(ZorMonitorParentMonitor(once, 0), g2);
  EXPECT_EQ(ZorMonitorCost(M(g1)), 0);
  for( ZOR_MONITOR m : {twice, orphan, once} )
    LeafDelete(m);
}

/*****************************************************************************/
/*  Debug output and the printed timetable                                   */
/*****************************************************************************/

TEST_F(TimetableTest, DebugOutput)
{
  MeetF(0, fx.a);
  MeetF(0, fx.a);
  ZOR_TIME_GROUP_MONITOR d1 = TimeGroupMonitor(ta, fx.d1);
  std::string tgm =
    Capture([&](FILE *fp) { ZorTimeGroupMonitorDebug(d1, 1, 0, fp); });
  EXPECT_NE(tgm.find("[ A0 "), std::string::npos) << tgm;
  EXPECT_NE(tgm.find("TimeGroupMonitor"), std::string::npos) << tgm;
  EXPECT_NE(tgm.find(" (1 busy) ]\n"), std::string::npos) << tgm;

  std::string tt =
    Capture([&](FILE *fp) { ZorTimetableMonitorDebug(ta, 2, 0, fp); });
  EXPECT_EQ(tt.find("[ A0 "), 0u) << tt;
  EXPECT_NE(tt.find("TimetableMonitor"), std::string::npos) << tt;
  EXPECT_NE(tt.find(" A\n"), std::string::npos) << tt;
  EXPECT_NE(tt.find("  [ T0: "), std::string::npos) << tt;
  EXPECT_EQ(tt.find("[ T1"), std::string::npos) << "empty cells shown: " << tt;
  EXPECT_EQ(tt.substr(tt.size() - 2), "]\n") << tt;
  std::string all =
    Capture([&](FILE *fp) { ZorTimetableMonitorDebug(ta, 3, 0, fp); });
  EXPECT_NE(all.find("[ T7"), std::string::npos) << all;
  EXPECT_EQ(Capture([&](FILE *fp) { ZorTimetableMonitorDebug(ta, 2, -1, fp); }),
    "");
  EXPECT_EQ(Capture([&](FILE *fp) { ZorMonitorDebug(M(ta), 0, 0, fp); }), "");
}

TEST(TimetablePrint, RuleLine)
{
  EXPECT_EQ(Capture([](FILE *fp) { ZorPrintRuleLine(2, 4, 1, fp); }),
    " +---+---+\n");
  EXPECT_EQ(Capture([](FILE *fp) { ZorPrintRuleLine(0, 4, 0, fp); }), "+\n");
}

/* Days side by side under the week, one row per time of a day, one line
   per meet at the row's busiest time. */
TEST_F(TimetableTest, PrintTimetable)
{
  MeetF(1, fx.a);
  MeetF(1, fx.a);
  MeetF(6, fx.a);
  ZorMonitorAttachToSoln(M(ta));
  std::string text =
    Capture([&](FILE *fp) { ZorTimetableMonitorPrintTimetable(ta, 6, 0, fp); });
  std::string rule = "+-----+-----+\n";
  std::string want = "  D1    D2  \n" + rule + rule +
    "| F   |     |\n"
    "| F   |     |\n" +
    rule + "|     | F   |\n" + rule + rule;
  EXPECT_EQ(text, want);
}

} // namespace
