/*
 * test_resource_pair.cpp - resource pair repair: every task two resources
 * hold, redistributed between them by a tree search over components that
 * go straight or crossed.
 */
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/resource_fixture.h"

namespace {

using zor_test::RfEvent;
using zor_test::RfTeamFixture;

RfEvent Ev(const std::string &id, const std::string &time,
  const std::string &workload = "")
{
  return RfEvent{id, 1, time, {}, {""}, workload, ""};
}

struct PairCase {
  const char *name;
  int times;
  std::vector<RfEvent> events;
  std::vector<std::pair<std::string, std::vector<std::string>>> bounds;
  std::vector<std::pair<std::string, std::string>> assign; /* before */
  std::vector<std::string> fixed; /* assignments fixed before */
  std::string extra;
  bool invariant;
  bool disconnect; /* demand monitors out of the cost */
  const char *holds;
  bool success;
};

std::string Prefer(const std::string &id, const std::string &event,
  const std::string &teacher)
{
  return zor_test::RfPreferResources(id, false, 1, {event}, {teacher});
}

TEST(ResourcePair, DoReassign)
{
  const PairCase cases[] = {
    /* no shared time, no shared monitor: each task is tried on either
       resource apart, and each ends where it prefers */
    {"OneComponentPerTask", 3, {Ev("E1", "T0"), Ev("E2", "T1"), Ev("E3", "T2")},
      {}, {{"E1", "A"}, {"E2", "A"}, {"E3", "B"}}, {},
      Prefer("P1", "E1", "B") + Prefer("P2", "E2", "A") +
        Prefer("P3", "E3", "B"),
      true, false, "E1:B E2:A E3:B", true},
    /* E2 prefers A but clashes with E1, fixed on A: both stay */
    {"FixedTaskStays", 1, {Ev("E1", "T0"), Ev("E2", "T0")}, {},
      {{"E1", "A"}, {"E2", "B"}}, {"E1"}, Prefer("P", "E2", "A"), true, false,
      "E1:A E2:B", false},
    /* the same without the fixing: the two cross */
    {"UnfixedTasksCross", 1, {Ev("E1", "T0"), Ev("E2", "T0")}, {},
      {{"E1", "A"}, {"E2", "B"}}, {}, Prefer("P", "E2", "A"), true, false,
      "E1:B E2:A", true},
    /* three tasks at one time cannot be divided in two: all stay, though
       E3 prefers A */
    {"ThreeClashingTasksStay", 1,
      {Ev("E1", "T0"), Ev("E2", "T0"), Ev("E3", "T0")}, {},
      {{"E1", "A"}, {"E2", "A"}, {"E3", "B"}}, {}, Prefer("P", "E3", "A"), true,
      false, "E1:A E2:A E3:B", false},
    /* E1 prefers B, but E2 at T0 can only be matched to B: with the
       invariant (demand out of the cost) E1 stays, without it moves */
    {"InvariantKeepsTheMatching", 1, {Ev("E1", "T0"), Ev("E2", "T0")},
      {{"E2", {"B"}}}, {{"E1", "A"}}, {}, Prefer("P", "E1", "B"), true, true,
      "E1:A E2:-", false},
    {"NoInvariant", 1, {Ev("E1", "T0"), Ev("E2", "T0")}, {{"E2", {"B"}}},
      {{"E1", "A"}}, {}, Prefer("P", "E1", "B"), false, true, "E1:B E2:-",
      true},
    /* E3's meet has no time: it clashes with nothing and moves to B, which
       it prefers */
    {"UntimedTask", 1, {Ev("E1", "T0"), Ev("E2", "T0"), Ev("E3", "")}, {},
      {{"E1", "A"}, {"E2", "B"}, {"E3", "A"}}, {}, Prefer("P", "E3", "B"), true,
      false, "E1:A E2:B E3:B", true},
  };
  for( const PairCase &pc : cases )
  {
    SCOPED_TRACE(pc.name);
    std::vector<std::string> ids;
    for( const RfEvent &ev : pc.events )
      ids.push_back(ev.id);
    RfTeamFixture f(pc.times, {"A", "B"}, pc.events, pc.bounds, ids, pc.extra);
    ASSERT_NE(f.soln, nullptr);
    for( const auto &a : pc.assign )
      ASSERT_TRUE(ZorTaskAssignResource(f.Task(a.first), f.Resource(a.second)))
        << a.first;
    for( const std::string &id : pc.fixed )
      ZorTaskAssignFix(f.Task(id));
    if( pc.disconnect )
      ZorDisconnectAllDemandMonitors(f.soln, NULL);
    zor_cost cost = ZorSolnCost(f.soln);
    int defects = ZorSolnMatchingDefectCount(f.soln);
    bool truncated = true;
    EXPECT_EQ(ZorResourcePairDoReassign(f.soln, f.Resource("A"),
                f.Resource("B"), pc.invariant, false, &truncated),
      pc.success);
    EXPECT_FALSE(truncated);
    EXPECT_EQ(f.Holds(ids), pc.holds);
    EXPECT_LE(ZorCostCmp(ZorSolnCost(f.soln), cost), 0);
    if( pc.invariant )
    {
      EXPECT_LE(ZorSolnMatchingDefectCount(f.soln), defects);
    }
  }
}

/* Ten components, one per time: alike, each is symmetric and tried
   straight only, so the search stays small; with unequal workloads every
   component has two ways, and the search is cut at 512 visits. */
TEST(ResourcePair, SymmetryAndTruncation)
{
  for( bool alike : {true, false} )
  {
    SCOPED_TRACE(alike ? "symmetric" : "asymmetric");
    std::vector<RfEvent> events;
    std::vector<std::string> ids;
    for( int i = 0; i < 10; i++ )
    {
      std::string t = "T" + std::to_string(i);
      events.push_back(Ev("E" + std::to_string(i), t));
      events.push_back(Ev("F" + std::to_string(i), t, alike ? "" : "3"));
      ids.push_back("E" + std::to_string(i));
      ids.push_back("F" + std::to_string(i));
    }
    RfTeamFixture f(10, {"A", "B"}, events, {}, ids);
    ASSERT_NE(f.soln, nullptr);
    for( int i = 0; i < 10; i++ )
    {
      ASSERT_TRUE(ZorTaskAssignResource(f.Task("E" + std::to_string(i)),
        f.Resource("A")));
      ASSERT_TRUE(ZorTaskAssignResource(f.Task("F" + std::to_string(i)),
        f.Resource("B")));
    }
    std::string before = f.Holds(ids);
    ZOR_OPTIONS options = ZorOptionsMake();
    ZorOptionsSetResourcePair(options, 3);
    EXPECT_FALSE(ZorResourcePairRepair(f.tasking, options));
    EXPECT_EQ(ZorOptionsResourcePairCalls(options), 1);
    EXPECT_EQ(ZorOptionsResourcePairSuccesses(options), 0);
    EXPECT_EQ(ZorOptionsResourcePairTruncs(options), alike ? 0 : 1);
    EXPECT_EQ(f.Holds(ids), before);
    ZorOptionsDelete(options);
  }
}

/* The resource_pair modes: 0 tries nothing, 2 on a type without
   partitions acts as 3 (every pair of the type), 1 the pairs of the
   defective avoid split assignments monitors, joining their tasks. */
TEST(ResourcePair, Modes)
{
  std::vector<RfEvent> events = {RfEvent{"E1", 1, "T0", {"G"}, {""}, "", ""},
    RfEvent{"E2", 1, "T1", {"G"}, {""}, "", ""}};
  struct ModeCase {
    int mode;
    int calls;
    bool success;
  };
  const ModeCase cases[] = {
    {0, 0, false},
    {1, 1, true},
    {2, 3, true},
    {3, 3, true},
  };
  for( const ModeCase &mc : cases )
  {
    SCOPED_TRACE(mc.mode);
    RfTeamFixture f(2, {"A", "B", "C"}, events, {}, {"E1", "E2"},
      zor_test::RfAvoidSplit("S", false, 1, "G"));
    ASSERT_NE(f.soln, nullptr);
    ASSERT_FALSE(ZorResourceTypeHasPartitions(f.rt));
    ASSERT_TRUE(ZorTaskAssignResource(f.Task("E1"), f.Resource("A")));
    ASSERT_TRUE(ZorTaskAssignResource(f.Task("E2"), f.Resource("B")));
    ZOR_OPTIONS options = ZorOptionsMake();
    ZorOptionsSetResourcePair(options, mc.mode);
    EXPECT_EQ(ZorResourcePairRepair(f.tasking, options), mc.success);
    EXPECT_EQ(ZorOptionsResourcePairCalls(options), mc.calls);
    EXPECT_EQ(ZorOptionsResourcePairSuccesses(options), mc.success ? 1 : 0);
    /* E1 and E2 end on one resource exactly when a call succeeded */
    EXPECT_EQ(ZorTaskAsstResource(f.Task("E1")) ==
        ZorTaskAsstResource(f.Task("E2")),
      mc.success);
    ZorOptionsDelete(options);
  }
}

TEST(ResourcePairDeathTest, IllegalMode)
{
  RfTeamFixture f(1, {"A", "B"}, {Ev("E1", "T0")}, {}, {"E1"});
  ASSERT_NE(f.soln, nullptr);
  ZOR_OPTIONS options = ZorOptionsMake();
  ZorOptionsSetResourcePair(options, 4);
  EXPECT_DEATH(ZorResourcePairRepair(f.tasking, options),
    "ZOR error: ZorResourceTypeResourcePairRepair: illegal resource_pair");
  EXPECT_DEATH(ZorResourcePairReassign(f.soln, f.Resource("A"), f.Resource("A"),
                 true, false),
    "ZOR error: ZorRprGraphMake: r1 == r2");
  ZorOptionsDelete(options);
}

} // namespace
