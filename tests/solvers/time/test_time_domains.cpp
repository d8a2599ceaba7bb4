/*
 * test_time_domains.cpp - narrowed meet domains and the time-assignment
 * driver: unavailable-time bounds, meet bound groups, cluster-and-limit
 * meet domains (room, qualification, overlap and movability rules), and
 * the driver on small fixtures and on archives with cluster busy times
 * and limit idle times constraints.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/instance_builder.h"
#include "tests/support/xhstt_data.h"
#include "tests/support/time_prep.h"

namespace {

using zor_test::InstanceBuilder;

/* the indexes of tg's times, as text: "0 1 2" */
std::string Times(ZOR_TIME_GROUP tg)
{
  std::string s;
  for( int i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
    s += (i > 0 ? " " : "") +
      std::to_string(ZorTimeIndex(ZorTimeGroupTime(tg, i)));
  return s;
}

/* "0 1 .. n-1" without the times listed */
std::string AllBut(int n, const std::vector<int> &but)
{
  std::string s;
  for( int i = 0; i < n; i++ )
    if( std::find(but.begin(), but.end(), i) == but.end() )
      s += (s.empty() ? "" : " ") + std::to_string(i);
  return s;
}

/* the resource matching, as the general solver installs it */
void BeginMatching(ZOR_SOLN soln)
{
  ZorSolnMatchingBegin(soln);
  ZorSolnMatchingSetWeight(soln, ZorCost(1, 0));
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
}

/* A new solution of ins with its meets and tasks, the preassigned
   resources assigned, the matching, and fresh options */
struct SolnAndOptions {
  ZOR_SOLN soln;
  ZOR_OPTIONS options;
  explicit SolnAndOptions(ZOR_INSTANCE ins)
  {
    ZOR_EVENT problem;
    soln = ZorSolnMake(ins);
    EXPECT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
    ZorSolnAssignPreassignedResources(soln, NULL);
    BeginMatching(soln);
    options = ZorOptionsMake();
  }
  ~SolnAndOptions()
  {
    ZorOptionsDelete(options);
    ZorSolnDelete(soln);
  }
  ZOR_MEET Meet(ZOR_EVENT e) { return ZorEventMeet(soln, e, 0); }
  void SolveTimeEquiv()
  {
    ZorTimeEquivSolve(ZorOptionsStructuralTimeEquiv(options), soln);
  }
};

/*****************************************************************************/
/*                                                                           */
/*  Unavailable-time bounds and meet bound groups                            */
/*                                                                           */
/*****************************************************************************/

/* Eight times; teachers A (unavailable at 5), B (at every time), C (at 6,
   soft) and D (at 1); E0 without resources, E1 .. E3 with A, B and C;
   hosts E4 and E6 of duration 4 with E5 (A) and E7 (D) fixed inside them
   at offset 2 by the tests. */
struct BoundFixture {
  ZOR_INSTANCE ins;
  ZOR_EVENT e[8];
};

const BoundFixture &Bounds()
{
  static BoundFixture *f = nullptr;
  if( f != nullptr )
    return *f;
  f = new BoundFixture();
  InstanceBuilder b("Bounds");
  b.Times(8);
  ZOR_RESOURCE_TYPE tt = b.Type("Teacher");
  ZOR_RESOURCE a = b.Resource(tt, "A"), bb = b.Resource(tt, "B"),
               c = b.Resource(tt, "C"), d = b.Resource(tt, "D");
  f->e[0] = b.Event(1, NULL);
  f->e[1] = b.Event(1, NULL, {{tt, a}});
  f->e[2] = b.Event(1, NULL, {{tt, bb}});
  f->e[3] = b.Event(1, NULL, {{tt, c}});
  f->e[4] = b.Event(4, NULL);
  f->e[5] = b.Event(1, NULL, {{tt, a}});
  f->e[6] = b.Event(4, NULL);
  f->e[7] = b.Event(1, NULL, {{tt, d}});
  b.Unavailable(a, {5});
  b.Unavailable(bb, {0, 1, 2, 3, 4, 5, 6, 7});
  b.Unavailable(c, {6}, false, 1);
  b.Unavailable(d, {1});
  f->ins = b.End();
  return *f;
}

class UnavailableBoundTest : public ::testing::Test {
protected:
  const BoundFixture &f = Bounds();
  SolnAndOptions s{f.ins};

  /* E5 and E7 fixed at offset 2 inside E4 and E6 */
  void FixInsideHosts()
  {
    for( int i : {5, 7} )
    {
      ASSERT_TRUE(ZorMeetAssign(s.Meet(f.e[i]), s.Meet(f.e[i - 1]), 2));
      ZorMeetAssignFix(s.Meet(f.e[i]));
    }
  }
};

TEST_F(UnavailableBoundTest, OneMeetsBound)
{
  struct Case {
    int event;
    zor_cost min_weight;
    const char *times; /* NULL: none */
  };
  const std::string all_but_5 = AllBut(8, {5}), all_but_6 = AllBut(8, {6}),
                    all_but_3 = AllBut(8, {3});
  const Case cases[] = {
    {0, ZorCost(0, 0), NULL}, /* no preassigned resource */
    {1, ZorCost(0, 0), all_but_5.c_str()},
    {2, ZorCost(0, 0), ""},   /* unavailable throughout */
    {3, ZorCost(1, 0), NULL}, /* below the minimum weight */
    {3, ZorCost(0, 0), all_but_6.c_str()},
    {4, ZorCost(0, 0), all_but_3.c_str()}, /* A at offset 2, 5 - 2 */
    {6, ZorCost(0, 0), NULL},              /* D at offset 2: 1 - 2 */
  };
  FixInsideHosts();
  for( const Case &c : cases )
  {
    ZOR_MEET meet = s.Meet(f.e[c.event]);
    ZOR_MEET_BOUND_GROUP mbg = ZorMeetBoundGroupMake();
    ZorMeetAddUnavailableBound(meet, c.min_weight, mbg);
    if( c.times == NULL )
    {
      EXPECT_EQ(ZorMeetMeetBoundCount(meet), 0) << "E" << c.event;
      EXPECT_EQ(ZorMeetBoundGroupMeetBoundCount(mbg), 0);
    }
    else
    {
      ASSERT_EQ(ZorMeetBoundGroupMeetBoundCount(mbg), 1) << "E" << c.event;
      ZOR_MEET_BOUND mb = ZorMeetBoundGroupMeetBound(mbg, 0);
      EXPECT_TRUE(ZorMeetBoundOccupancy(mb));
      EXPECT_EQ(Times(ZorMeetBoundDefaultTimeGroup(mb)), c.times)
        << "E" << c.event;
      EXPECT_EQ(ZorMeetMeetBoundCount(meet), 1);
    }
    EXPECT_TRUE(ZorMeetBoundGroupDelete(mbg));
    EXPECT_EQ(ZorMeetMeetBoundCount(meet), 0);
  }
}

TEST_F(UnavailableBoundTest, SolnWalkCoversFixedMeetsByTheirHosts)
{
  FixInsideHosts();
  ZOR_MEET_BOUND_GROUP mbg = ZorMeetBoundGroupMake();
  ZorSolnAddUnavailableBounds(s.soln, ZorCost(0, 0), mbg);
  /* E1, E2, E3 and the host E4; E5 and E7 are fixed, E0 and E6 free */
  EXPECT_EQ(ZorMeetBoundGroupMeetBoundCount(mbg), 4);
  const int counts[8] = {0, 1, 1, 1, 1, 0, 0, 0};
  for( int i = 0; i < 8; i++ )
    EXPECT_EQ(ZorMeetMeetBoundCount(s.Meet(f.e[i])), counts[i]) << "E" << i;
  EXPECT_TRUE(ZorMeetBoundGroupDelete(mbg));
  for( int i = 0; i < 8; i++ )
    EXPECT_EQ(ZorMeetMeetBoundCount(s.Meet(f.e[i])), 0);
}

TEST_F(UnavailableBoundTest, CycleMeetIsRefused)
{
  EXPECT_DEATH(
    ZorMeetAddUnavailableBound(ZorSolnMeet(s.soln, 0), ZorCost(0, 0), NULL),
    "ZorMeetAddUnavailableBound: meet is a cycle meet");
}

TEST_F(UnavailableBoundTest, GroupDeletionStopsAtTheFirstRefusal)
{
  /* the second bound holds a parent meet whose child would not fit
     without it, so its deletion is refused */
  ZOR_TIME_GROUP full = ZorInstanceFullTimeGroup(f.ins);
  ZOR_MEET m0 = ZorMeetMake(s.soln, 1, NULL),
           parent = ZorMeetMake(s.soln, 2, NULL),
           child = ZorMeetMake(s.soln, 1, NULL),
           m3 = ZorMeetMake(s.soln, 1, NULL);
  ZOR_TIME t1 = ZorInstanceTime(f.ins, 1), t2 = ZorInstanceTime(f.ins, 2);
  ZOR_MEET_BOUND b0 = ZorMeetBoundMake(s.soln, false, full);
  ZOR_MEET_BOUND p =
    ZorMeetBoundMake(s.soln, false, ZorTimeSingletonTimeGroup(t1));
  ZOR_MEET_BOUND c =
    ZorMeetBoundMake(s.soln, false, ZorTimeSingletonTimeGroup(t2));
  ZOR_MEET_BOUND b3 = ZorMeetBoundMake(s.soln, false, full);
  ASSERT_TRUE(ZorMeetAddMeetBound(m0, b0));
  ASSERT_TRUE(ZorMeetAddMeetBound(parent, p));
  ASSERT_TRUE(ZorMeetAddMeetBound(child, c));
  ASSERT_TRUE(ZorMeetAddMeetBound(m3, b3));
  ASSERT_TRUE(ZorMeetAssign(child, parent, 1));
  ZOR_MEET_BOUND_GROUP mbg = ZorMeetBoundGroupMake();
  ZorMeetBoundGroupAddMeetBound(mbg, b0);
  ZorMeetBoundGroupAddMeetBound(mbg, p);
  ZorMeetBoundGroupAddMeetBound(mbg, b3);
  EXPECT_FALSE(ZorMeetBoundGroupDelete(mbg));
  EXPECT_EQ(ZorMeetMeetBoundCount(m0), 0);
  EXPECT_EQ(ZorMeetMeetBoundCount(parent), 1);
  EXPECT_EQ(ZorMeetMeetBoundCount(m3), 1);

  EXPECT_TRUE(ZorMeetBoundGroupDelete(ZorMeetBoundGroupMake()));
}

/*****************************************************************************/
/*                                                                           */
/*  Cluster-and-limit meet domains                                           */
/*                                                                           */
/*****************************************************************************/

/* A teacher X with `tasks` events of duration 1, over n times cut into
   days of day_len; the case adds its constraints (and any further
   teachers and events) through add; every teacher avoids clashes */
struct CalCase {
  const char *name;
  int n, day_len, tasks;
  std::function<void(InstanceBuilder &, ZOR_RESOURCE_TYPE, ZOR_RESOURCE)> add;
  zor_cost cluster_min, idle_min;
  bool fix_first; /* the first event's meet fixed at time 0 */
  int bounds;     /* bounds kept, or -1 for "at least one" */
};

/* the number of bounds ZorSolnClusterAndLimitMeetDomains keeps */
int CalBounds(const CalCase &c)
{
  InstanceBuilder b(c.name);
  b.Times(c.n, c.day_len);
  ZOR_RESOURCE_TYPE tt = b.Type("Teacher");
  ZOR_RESOURCE x = b.Resource(tt, "X");
  std::vector<ZOR_EVENT> es;
  for( int i = 0; i < c.tasks; i++ )
    es.push_back(b.Event(1, NULL, {{tt, x}}));
  c.add(b, tt, x);
  std::vector<ZOR_RESOURCE> all;
  for( int i = 0; i < ZorResourceTypeResourceCount(tt); i++ )
    all.push_back(ZorResourceTypeResource(tt, i));
  b.AvoidClashes(all);
  SolnAndOptions s(b.End());
  if( c.fix_first )
  {
    EXPECT_TRUE(ZorMeetAssignTime(s.Meet(es[0]),
      ZorInstanceTime(ZorSolnInstance(s.soln), 0)));
    ZorMeetAssignFix(s.Meet(es[0]));
  }
  s.SolveTimeEquiv();
  int defects = ZorSolnMatchingDefectCount(s.soln);
  ZOR_MEET_BOUND_GROUP mbg = ZorMeetBoundGroupMake();
  ZorSolnClusterAndLimitMeetDomains(s.soln, c.cluster_min, c.idle_min, mbg,
    s.options, 1.8f);
  EXPECT_EQ(ZorSolnMatchingDefectCount(s.soln), defects) << c.name;
  int res = ZorMeetBoundGroupMeetBoundCount(mbg);
  EXPECT_TRUE(ZorMeetBoundGroupDelete(mbg)) << c.name;
  return res;
}

void CheckCalCases(const std::vector<CalCase> &cases)
{
  for( const CalCase &c : cases )
  {
    int bounds = CalBounds(c);
    if( c.bounds < 0 )
      EXPECT_GT(bounds, 0) << c.name;
    else
      EXPECT_EQ(bounds, c.bounds) << c.name;
  }
}

const zor_cost kHard = ZorCost(1, 0);

TEST(ClusterAndLimit, SlackBelowOneAborts)
{
  InstanceBuilder b("Slack");
  b.Times(4);
  SolnAndOptions s(b.End());
  EXPECT_DEATH(
    ZorSolnClusterAndLimitMeetDomains(s.soln, 0, kHard, NULL, s.options, 0.99f),
    "ZorSolnClusterAndLimitMeetDomains: slack out of range");
  ZorSolnClusterAndLimitMeetDomains(s.soln, 0, kHard, NULL, s.options, 1.0f);
}

TEST(ClusterAndLimit, TimeEquivalenceMustBeSolved)
{
  InstanceBuilder b("Unsolved");
  b.Times(4);
  b.Resource(b.Type("Teacher"), "X");
  SolnAndOptions s(b.End());
  EXPECT_DEATH(
    ZorSolnClusterAndLimitMeetDomains(s.soln, 0, kHard, NULL, s.options, 1.8f),
    "ZorSolnClusterAndLimitMeetDomains: "
    "ZorTimeEquivSolve not called previously");
}

/* busy 20 at slack 1.8: a single time needs 37 open times (36 >= 36 after
   it), a time group of 5 needs 41 */
TEST(ClusterAndLimit, RoomForTheWorkload)
{
  auto days = [](InstanceBuilder &b, ZOR_RESOURCE_TYPE, ZOR_RESOURCE x) {
    b.Cluster(x, b.day, 0);
  };
  auto whole = [](InstanceBuilder &b, ZOR_RESOURCE_TYPE, ZOR_RESOURCE x) {
    b.Idle(x, {b.Group("All", 0, (int) b.t.size())}, 0);
  };
  CheckCalCases({
    {"Cluster41", 41, 5, 20, days, 0, kHard, false, 1},
    {"Cluster40", 40, 5, 20, days, 0, kHard, false, 0},
    {"Idle37", 37, 0, 20, whole, 0, kHard, false, 1},
    {"Idle36", 36, 0, 20, whole, 0, kHard, false, 0},
  });
}

/* which cluster busy times and limit idle times monitors are taken up */
TEST(ClusterAndLimit, QualifyingMonitors)
{
  auto cluster = [](int max, bool required, int weight) {
    return [=](InstanceBuilder &b, ZOR_RESOURCE_TYPE, ZOR_RESOURCE x) {
      b.Cluster(x, b.day, max, required, weight);
    };
  };
  auto idle = [](bool required, int weight) {
    return [=](InstanceBuilder &b, ZOR_RESOURCE_TYPE, ZOR_RESOURCE x) {
      b.Idle(x, b.day, 0, required, weight);
    };
  };
  auto unpreassigned = [](InstanceBuilder &b, ZOR_RESOURCE_TYPE tt,
                         ZOR_RESOURCE x) {
    b.Idle(x, b.day, 0);
    b.Event(1, NULL, {{tt, NULL}});
  };
  auto overlapping = [](InstanceBuilder &b, ZOR_RESOURCE_TYPE, ZOR_RESOURCE x) {
    b.Idle(x, {b.day[0], b.Group("Mid", 3, 8)}, 0);
  };
  CheckCalCases({
    {"ClusterTakenUp", 25, 5, 3, cluster(1, true, 1), 0, kHard, false, -1},
    {"ClusterMaxAllGroups", 25, 5, 3, cluster(5, true, 1), 0, kHard, false, 0},
    {"ClusterMaxAllTasks", 25, 5, 3, cluster(3, true, 1), 0, kHard, false, 0},
    {"ClusterWeight0", 25, 5, 3, cluster(1, false, 0), 0, kHard, false, 0},
    {"ClusterBelowMin", 25, 5, 3, cluster(1, false, 1), kHard, kHard, false, 0},
    {"IdleTakenUp", 25, 5, 3, idle(true, 1), 0, kHard, false, -1},
    {"IdleSoftBelowMin", 25, 5, 3, idle(false, 1), 0, kHard, false, 0},
    {"IdleOneTask", 25, 5, 1, idle(true, 1), 0, kHard, false, 0},
    {"IdleUnpreassigned", 25, 5, 3, unpreassigned, 0, kHard, false, 0},
    {"IdleOverlapping", 25, 5, 3, overlapping, 0, kHard, false, 0},
  });
}

/* a later monitor whose groups overlap recorded ones without being equal
   is skipped; one with disjoint groups is taken up */
TEST(ClusterAndLimit, OverlappingMonitorIsSkipped)
{
  auto with = [](bool overlap) {
    return [=](InstanceBuilder &b, ZOR_RESOURCE_TYPE, ZOR_RESOURCE x) {
      b.Cluster(x, {b.day[0], b.day[1], b.day[2], b.day[3], b.day[4]}, 4);
      b.Cluster(x, {overlap ? b.Group("Mid", 2, 7) : b.day[5]}, 0);
    };
  };
  CheckCalCases({
    {"Overlap", 30, 5, 5, with(true), 0, kHard, false, 1},
    {"Disjoint", 30, 5, 5, with(false), 0, kHard, false, 2},
  });
}

/* an idle exclusion of X's last time spreads to Y, which shares a meet
   with X, when that time is the last open one of Y's record too */
TEST(ClusterAndLimit, IdleExclusionsSpreadToNeighbours)
{
  auto with = [](bool y_has_record) {
    return [=](InstanceBuilder &b, ZOR_RESOURCE_TYPE tt, ZOR_RESOURCE x) {
      ZOR_RESOURCE y = b.Resource(tt, "Y");
      ZOR_TIME_GROUP all = b.Group("All", 0, (int) b.t.size());
      b.Event(1, NULL, {{tt, x}, {tt, y}});
      b.Event(1, NULL, {{tt, y}});
      b.Idle(x, {all}, 0);
      if( y_has_record )
        b.Cluster(y, {all}, 0);
    };
  };
  /* X (busy 3) loses 9, 8, 7 and 6 before its room runs out; Y (busy 2)
     follows it time for time */
  CheckCalCases({
    {"Alone", 10, 0, 2, with(false), 0, kHard, false, 4},
    {"Spread", 10, 0, 2, with(true), 0, kHard, false, 8},
  });
}

/* a task whose meet cannot move makes every exclusion of its group fail */
TEST(ClusterAndLimit, UnmovableTaskBlocksEveryExclusion)
{
  auto days = [](InstanceBuilder &b, ZOR_RESOURCE_TYPE, ZOR_RESOURCE x) {
    b.Cluster(x, b.day, 1);
  };
  CheckCalCases({
    {"Movable", 25, 5, 3, days, 0, kHard, false, -1},
    {"Unmovable", 25, 5, 3, days, 0, kHard, true, 0},
  });
}

/*****************************************************************************/
/*                                                                           */
/*  The driver                                                               */
/*                                                                           */
/*****************************************************************************/

/* Twelve times, teachers A (unavailable at 3) and B; E0 .. E3 of A and B */
struct DriverFixture {
  ZOR_INSTANCE ins;
  ZOR_EVENT e[4];
};

const DriverFixture &Driver()
{
  static DriverFixture *f = nullptr;
  if( f != nullptr )
    return *f;
  f = new DriverFixture();
  InstanceBuilder b("Driver");
  b.Times(12, 4);
  ZOR_RESOURCE_TYPE tt = b.Type("Teacher");
  ZOR_RESOURCE a = b.Resource(tt, "A"), bb = b.Resource(tt, "B");
  f->e[0] = b.Event(1, NULL, {{tt, a}});
  f->e[1] = b.Event(2, NULL, {{tt, a}});
  f->e[2] = b.Event(1, NULL, {{tt, bb}});
  f->e[3] = b.Event(2, NULL, {{tt, a}, {tt, bb}});
  b.Unavailable(a, {3});
  b.Cluster(a, b.day, 2);
  f->ins = b.End();
  return *f;
}

class DriverTest : public ::testing::Test {
protected:
  const DriverFixture &f = Driver();
  ZOR_SOLN soln = NULL;
  ZOR_OPTIONS options = NULL;
  ZOR_NODE root = NULL;

  void SetUp() override
  {
    ZOR_EVENT problem;
    soln = ZorSolnMake(f.ins);
    options = ZorOptionsMake();
    ZorSolnSplitCycleMeet(soln);
    ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
    root = ZorLayerTreeMake(soln);
    ZorSolnAssignPreassignedResources(soln, NULL);
    BeginMatching(soln);
  }
  void TearDown() override
  {
    ZorOptionsDelete(options);
    ZorSolnDelete(soln);
  }
  void SetOptions(bool on)
  {
    ZorOptionsSetTimeClusterMeetDomains(options, on);
    ZorOptionsSetTimeTightenDomains(options, on);
    ZorOptionsSetTimeNodeRepair(options, on);
  }
  ZOR_MEET Meet(int i) { return ZorEventMeet(soln, f.e[i], 0); }
  void ExpectFlatWithoutZones()
  {
    for( int i = 0; i < ZorNodeChildCount(root); i++ )
      EXPECT_EQ(ZorNodeChildCount(ZorNodeChild(root, i)), 0);
    EXPECT_EQ(ZorNodeZoneCount(root), 0);
  }
};

/* with every option off no bound is made: not even the cluster-and-limit
   analysis, which would abort on the unsolved time equivalence, runs */
TEST_F(DriverTest, AllOptionsOff)
{
  SetOptions(false);
  EXPECT_TRUE(ZorCycleNodeAssignTimes(root, options));
  ExpectFlatWithoutZones();
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
    EXPECT_EQ(ZorMeetMeetBoundCount(ZorSolnMeet(soln, i)), 0);
}

/* a meet whose domain is one time gets it before any bound is added, even
   at a time its teacher cannot attend; the driver's bounds are gone after */
TEST_F(DriverTest, SingleTimeDomainFirst)
{
  SetOptions(true);
  ZorTimeEquivSolve(ZorOptionsStructuralTimeEquiv(options), soln);
  ZOR_TIME t3 = ZorInstanceTime(f.ins, 3);
  ZOR_MEET_BOUND mb =
    ZorMeetBoundMake(soln, false, ZorTimeSingletonTimeGroup(t3));
  ASSERT_EQ(ZorMeetAsst(Meet(0)), nullptr);
  ASSERT_TRUE(ZorMeetAddMeetBound(Meet(0), mb));
  EXPECT_TRUE(ZorCycleNodeAssignTimes(root, options));
  EXPECT_EQ(ZorMeetAsstTime(Meet(0)), t3);
  EXPECT_EQ(ZorMeetMeetBoundCount(Meet(0)), 1);
  for( int i = 1; i < 4; i++ )
    EXPECT_EQ(ZorMeetMeetBoundCount(Meet(i)), 0);
  ExpectFlatWithoutZones();
}

/* one child meet that no time suits makes the result false */
TEST_F(DriverTest, UnassignedMeetGivesFalse)
{
  SetOptions(false);
  ZOR_MEET_BOUND mb =
    ZorMeetBoundMake(soln, true, ZorInstanceEmptyTimeGroup(f.ins));
  ASSERT_EQ(ZorMeetAsst(Meet(2)), nullptr);
  ASSERT_TRUE(ZorMeetAddMeetBound(Meet(2), mb));
  EXPECT_FALSE(ZorCycleNodeAssignTimes(root, options));
  EXPECT_EQ(ZorMeetAsst(Meet(2)), nullptr);
  EXPECT_NE(ZorMeetAsst(Meet(0)), nullptr);
  ExpectFlatWithoutZones();
}

/*****************************************************************************/
/*                                                                           */
/*  Archives                                                                 */
/*                                                                           */
/*****************************************************************************/

/* every bound each meet and each task holds */
std::map<void *, std::vector<void *>> AllBounds(ZOR_SOLN soln)
{
  std::map<void *, std::vector<void *>> res;
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_MEET m = ZorSolnMeet(soln, i);
    for( int j = 0; j < ZorMeetMeetBoundCount(m); j++ )
      res[m].push_back(ZorMeetMeetBound(m, j));
  }
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK t = ZorSolnTask(soln, i);
    for( int j = 0; j < ZorTaskTaskBoundCount(t); j++ )
      res[t].push_back(ZorTaskTaskBound(t, j));
  }
  return res;
}

class DriverArchive : public ::testing::TestWithParam<const char *> {};

/* the solution prepared as the general solver does before time assignment,
   then the analysis alone (no new defects) and the driver */
TEST_P(DriverArchive, PreparedAsTheGeneralSolver)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE(std::string(GetParam()) + ".xml");
  ZOR_INSTANCE ins = zor_test::XhsttInstance(std::string(GetParam()) + ".xml");
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_OPTIONS options = ZorOptionsMake();
  ZorSolnSetTimeLimit(soln, 300);
  ZOR_NODE root = zor_test::PrepareForTimeAssignment(soln, options);
  ASSERT_NE(root, nullptr);

  /* the analysis adds no defect, and its bounds go with their group */
  int defects = ZorSolnMatchingDefectCount(soln);
  ZOR_MEET_BOUND_GROUP mbg = ZorMeetBoundGroupMake();
  ZorSolnClusterAndLimitMeetDomains(soln, 0, ZorCost(1, 0), mbg, options, 1.8f);
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), defects);
  RecordProperty("cluster_and_limit_bounds",
    ZorMeetBoundGroupMeetBoundCount(mbg));
  EXPECT_TRUE(ZorMeetBoundGroupDelete(mbg));

  /* the driver leaves a flat tree without zones and the bounds as found */
  std::map<void *, std::vector<void *>> before = AllBounds(soln);
  ZorCycleNodeAssignTimes(root, options);
  for( int i = 0; i < ZorNodeChildCount(root); i++ )
    EXPECT_EQ(ZorNodeChildCount(ZorNodeChild(root, i)), 0);
  EXPECT_EQ(ZorNodeZoneCount(root), 0);
  EXPECT_TRUE(AllBounds(soln) == before)
    << "a bound deletion was refused, or a bound was left or lost";
  ZorOptionsDelete(options);
  ZorSolnDelete(soln);
}

INSTANTIATE_TEST_SUITE_P(ClusterAndIdle, DriverArchive,
  ::testing::Values("BrazilInstance1", "CzechVillageSchool",
    "GreeceWesternGreeceUniversityInstance3", "SpainSchool"));

} // namespace
