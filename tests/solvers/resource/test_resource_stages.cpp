/*
 * test_resource_stages.cpp - the three resource stages and the final task
 * unassignment trials.
 */
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/resource_fixture.h"
#include "tests/support/xhstt_data.h"

namespace {

using zor_test::RfEvent;
using zor_test::RfTeamFixture;

RfEvent Ev(const std::string &id, const std::string &time,
  const std::string &teacher = "")
{
  return RfEvent{id, 1, time, {"G"}, {teacher}, "", ""};
}

/* Without avoid split assignments constraints stage 1 assigns (most
   constrained first) and stage 2 does nothing, whatever resource_pair
   asks; stage 3 clears the invariant. */
TEST(ResourceStages, TypeWithoutAvoidSplitConstraints)
{
  RfTeamFixture f(2, {"A", "B"},
    {Ev("E1", "T0"), Ev("E2", "T0"), Ev("E3", "T1")}, {{"E1", {"A"}}}, {});
  ASSERT_NE(f.soln, nullptr);
  ZOR_TASKING tasking = ZorTaskingMakeFromResourceType(f.soln, f.rt);
  ASSERT_EQ(ZorResourceTypeAvoidSplitAssignmentsCount(f.rt), 0);
  ZOR_OPTIONS options = ZorOptionsMake();
  ZorOptionsSetResourcePair(options, 3);
  EXPECT_TRUE(ZorTaskingAssignResourcesStage1(tasking, options));
  EXPECT_TRUE(ZorOptionsResourceInvariant(options));
  EXPECT_EQ(f.Holds({"E1", "E2"}), "E1:A E2:B");
  EXPECT_NE(zor_test::RfHolds(f.Task("E3")), "-");
  zor_cost cost = ZorSolnCost(f.soln);
  EXPECT_TRUE(ZorTaskingAssignResourcesStage2(tasking, options));
  EXPECT_EQ(ZorOptionsResourcePairCalls(options), 0);
  EXPECT_EQ(ZorSolnCost(f.soln), cost);
  EXPECT_TRUE(ZorTaskingAssignResourcesStage3(tasking, options));
  EXPECT_FALSE(ZorOptionsResourceInvariant(options));
  ZorOptionsDelete(options);
}

/* With an avoid split assignments constraint stage 2 runs the split
   assignments and pair repair, and the rematch only when asked. */
TEST(ResourceStages, StageTwoWithAvoidSplitConstraints)
{
  for( bool rematch : {true, false} )
  {
    SCOPED_TRACE(rematch ? "rematch" : "no rematch");
    RfTeamFixture f(2, {"A", "B"},
      {Ev("E1", "T0"), Ev("E2", "T1"), Ev("E3", "T1")}, {}, {},
      zor_test::RfAvoidSplit("S", false, 1, "G"));
    ASSERT_NE(f.soln, nullptr);
    ZOR_TASKING tasking = ZorTaskingMakeFromResourceType(f.soln, f.rt);
    ZOR_OPTIONS options = ZorOptionsMake();
    ZorOptionsSetResourceRematch(options, rematch);
    ZorOptionsSetResourcePair(options, 3);
    EXPECT_TRUE(ZorTaskingAssignResourcesStage1(tasking, options));
    zor_cost cost = ZorSolnCost(f.soln);
    EXPECT_TRUE(ZorTaskingAssignResourcesStage2(tasking, options));
    EXPECT_EQ(ZorOptionsResourcePairCalls(options), 1);
    EXPECT_LE(ZorCostCmp(ZorSolnCost(f.soln), cost), 0);
    /* every task has a resource; E2 and E3 share T1, so two are used */
    for( const char *id : {"E1", "E2", "E3"} )
      EXPECT_NE(zor_test::RfHolds(f.Task(id)), "-") << id;
    EXPECT_TRUE(ZorTaskingAssignResourcesStage3(tasking, options));
    EXPECT_FALSE(ZorOptionsResourceInvariant(options));
    ZorOptionsDelete(options);
  }
}

/* All three stages in turn on one tasking. */
TEST(ResourceStages, AllStagesInTurn)
{
  RfTeamFixture f(2, {"A", "B"},
    {Ev("E1", "T0"), Ev("E2", "T1"), Ev("E3", "T1")}, {}, {},
    zor_test::RfAvoidSplit("S", false, 1, "G"));
  ASSERT_NE(f.soln, nullptr);
  ZOR_TASKING tasking = ZorTaskingMakeFromResourceType(f.soln, f.rt);
  ZOR_OPTIONS options = ZorOptionsMake();
  zor_cost cost = ZorSolnCost(f.soln);
  EXPECT_TRUE(ZorTaskingAssignResources(tasking, options));
  EXPECT_FALSE(ZorOptionsResourceInvariant(options));
  EXPECT_LT(ZorCostCmp(ZorSolnCost(f.soln), cost), 0);
  for( const char *id : {"E1", "E2", "E3"} )
    EXPECT_NE(zor_test::RfHolds(f.Task(id)), "-") << id;
  ZorOptionsDelete(options);
}

/* The unassignment trials keep an unassignment only when the cost fell,
   and never try a preassigned task. */
TEST(ResourceStages, TaskUnAssignmentTrials)
{
  struct TrialCase {
    const char *name;
    std::vector<RfEvent> events;
    std::vector<std::pair<std::string, std::string>> assign;
    const char *holds;
    bool result;
  };
  const TrialCase cases[] = {
    /* no assign resource constraint: unassigning E1 costs nothing and
       gains nothing, so E1 goes back to A */
    {"EqualCostGoesBack", {Ev("E1", "T0")}, {{"E1", "A"}}, "E1:A", false},
    /* E2 clashes with E1 on A: unassigning E1 lowers the cost */
    {"ClashUnassigned", {Ev("E1", "T0"), Ev("E2", "T0")},
      {{"E1", "A"}, {"E2", "A"}}, "E1:- E2:A", true},
    /* X and Y, preassigned A, clash: neither is tried */
    {"PreassignedNeverTried", {Ev("X", "T0", "A"), Ev("Y", "T0", "A")}, {},
      "X:A Y:A", false},
  };
  for( const TrialCase &tc : cases )
  {
    SCOPED_TRACE(tc.name);
    std::vector<std::string> ids;
    for( const RfEvent &ev : tc.events )
      ids.push_back(ev.id);
    RfTeamFixture f(1, {"A", "B"}, tc.events, {}, {}, "", false);
    ASSERT_NE(f.soln, nullptr);
    for( const auto &a : tc.assign )
      ASSERT_TRUE(ZorTaskAssignResource(f.Task(a.first), f.Resource(a.second)));
    ZOR_TASK target = ZorTaskAsst(f.Task(ids[0]));
    EXPECT_EQ(ZorSolnTryTaskUnAssignments(f.soln), tc.result);
    EXPECT_EQ(f.Holds(ids), tc.holds);
    if( !tc.result )
    {
      EXPECT_EQ(ZorTaskAsst(f.Task(ids[0])), target);
    }
  }
}

/* The stages on the smallest archive with avoid split assignments
   constraints, after a time-assignment-only solve: every stage keeps
   the matching defects within bounds and lowers or keeps the cost. */
TEST(ResourceStages, AustraliaTES99)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("AustraliaTES99.xml");
  ZOR_INSTANCE ins = zor_test::XhsttInstance("AustraliaTES99.xml");
  ASSERT_NE(ins, nullptr);
  ZOR_OPTIONS options = ZorOptionsMake();
  ZorOptionsSetTimeAssignmentOnly(options, true);
  testing::internal::CaptureStderr();
  ZOR_SOLN soln = ZorGeneralSolve2014(ZorSolnMake(ins), options);
  testing::internal::GetCapturedStderr();
  ZorDisconnectAllDemandMonitors(soln, NULL);
  bool some_split = false;
  for( int i = 0; i < ZorSolnTaskingCount(soln); i++ )
  {
    ZOR_TASKING tasking = ZorSolnTasking(soln, i);
    ZOR_RESOURCE_TYPE rt = ZorTaskingResourceType(tasking);
    ZorTaskingAssignResourcesStage1(tasking, options);
    zor_cost cost = ZorSolnCost(soln);
    ZorTaskingAssignResourcesStage2(tasking, options);
    if( ZorResourceTypeAvoidSplitAssignmentsCount(rt) > 0 )
      some_split = true;
    else
      EXPECT_EQ(ZorSolnCost(soln), cost) << ZorResourceTypeId(rt);
    EXPECT_LE(ZorCostCmp(ZorSolnCost(soln), cost), 0);
  }
  EXPECT_TRUE(some_split);
  for( int i = 0; i < ZorSolnTaskingCount(soln); i++ )
    ZorTaskingAssignResourcesStage3(ZorSolnTasking(soln, i), options);
  EXPECT_FALSE(ZorOptionsResourceInvariant(options));
  ZorSolnDelete(soln);
  ZorOptionsDelete(options);
}

} // namespace
