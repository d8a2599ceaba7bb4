/*
 * test_resource_rematch.cpp - resource rematch: the tasks overlapping the
 * times of a defective task, grouped by resource, handed out again by a
 * minimum-cost matching and kept only when the cost fell.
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
  const std::string &teacher = "")
{
  return RfEvent{id, 1, time, {}, {teacher}, "", ""};
}

struct RematchCase {
  const char *name;
  int times;
  std::vector<RfEvent> events;
  std::vector<std::pair<std::string, std::vector<std::string>>> bounds;
  std::vector<std::pair<std::string, std::string>> assign; /* before */
  std::string extra;
  const char *holds; /* afterwards, of every event */
  bool cheaper;      /* the cost fell */
};

TEST(ResourceRematch, Cases)
{
  const std::vector<std::string> ab = {"A", "B"};
  const RematchCase cases[] = {
    /* nothing defective: nothing changes */
    {"NoDefectiveTask", 2, {Ev("E1", "T0"), Ev("E2", "T1")}, {},
      {{"E1", "A"}, {"E2", "A"}}, "", "E1:A E2:A", false},
    /* E1 and E2 clash on A; moving E2 to B is no cheaper than the clash
       when B is unavailable to both */
    {"NoCheaperArrangement", 1, {Ev("E1", "T0"), Ev("E2", "T0")},
      {{"E1", {"A"}}, {"E2", {"A"}}}, {{"E1", "A"}, {"E2", "A"}}, "",
      "E1:A E2:A", false},
    /* E2 can only take A, which E1 holds; E1 can move to B */
    {"UnassignedTaskTakesAFreedResource", 1, {Ev("E1", "T0"), Ev("E2", "T0")},
      {{"E2", {"A"}}}, {{"E1", "A"}}, "", "E1:B E2:A", true},
    /* E1 and E2 clash on A at T0: one group, which moves as a whole, so
       the clash stays */
    {"TasksOfOneResourceMoveTogether", 1, {Ev("E1", "T0"), Ev("E2", "T0")}, {},
      {{"E1", "A"}, {"E2", "A"}}, "", "E1:A E2:A", false},
    /* X, preassigned A, clashes with E1 on A at T0: A keeps its tasks and
       is offered to nobody, so nothing changes */
    {"PreassignedHolderStays", 1, {Ev("X", "T0", "A"), Ev("E1", "T0")},
      {{"E1", {"A"}}}, {{"E1", "A"}}, "", "X:A E1:A", false},
    /* untimed meets: E3 holds B, E4 (defective) holds nothing; both keep
       what they had, while E2 gets A as above */
    {"UntimedMeets", 1,
      {Ev("E1", "T0"), Ev("E2", "T0"), Ev("E3", ""), Ev("E4", "")},
      {{"E2", {"A"}}, {"E3", {"B"}}, {"E4", {"B"}}}, {{"E1", "A"}, {"E3", "B"}},
      "", "E1:B E2:A E3:B E4:-", true},
  };
  for( const RematchCase &rc : cases )
  {
    SCOPED_TRACE(rc.name);
    std::vector<std::string> ids;
    for( const RfEvent &ev : rc.events )
      ids.push_back(ev.id);
    RfTeamFixture f(rc.times, ab, rc.events, rc.bounds, ids, rc.extra);
    ASSERT_NE(f.soln, nullptr);
    for( const auto &a : rc.assign )
      ASSERT_TRUE(ZorTaskAssignResource(f.Task(a.first), f.Resource(a.second)))
        << a.first;
    ZOR_OPTIONS options = ZorOptionsMake();
    zor_cost cost = ZorSolnCost(f.soln);
    ZOR_MARK mark = ZorMarkBegin(f.soln);
    EXPECT_TRUE(ZorResourceRematch(f.tasking, options));
    if( !rc.cheaper )
    {
      /* nothing stays changed, and no mark of the rematch is left open:
         undoing to ours finds it on top */
      EXPECT_TRUE(ZorMarkIsCurrent(mark));
      ZorMarkUndo(mark);
    }
    ZorMarkEnd(mark, false);
    EXPECT_EQ(f.Holds(ids), rc.holds);
    if( rc.cheaper )
    {
      EXPECT_LT(ZorCostCmp(ZorSolnCost(f.soln), cost), 0);
    }
    else
    {
      EXPECT_EQ(ZorSolnCost(f.soln), cost);
    }
    ZorOptionsDelete(options);
  }
}

/* Defective: a demand or event resource monitor of the task, or of a task
   assigned to it, has a cost. */
TEST(ResourceRematch, DefectiveTasks)
{
  RfTeamFixture f(2, {"A", "B"},
    {Ev("E1", "T0"), Ev("E2", "T1"), Ev("E3", "T1")}, {}, {"E1", "E2", "E3"},
    zor_test::RfPreferResources("P", false, 1, {"E3"}, {"B"}));
  ASSERT_NE(f.soln, nullptr);
  ASSERT_TRUE(ZorTaskAssignResource(f.Task("E1"), f.Resource("A")));
  ASSERT_TRUE(ZorTaskAssignResource(f.Task("E2"), f.Resource("B")));
  EXPECT_FALSE(TaskAssignmentIsDefective(f.Task("E1")));
  EXPECT_FALSE(TaskAssignmentIsDefective(f.Task("E2")));
  /* unassigned: its assign resource monitor costs */
  EXPECT_TRUE(TaskAssignmentIsDefective(f.Task("E3")));
  /* E3 follows E1 onto A, which it does not prefer: E1 is defective
     through it */
  ASSERT_TRUE(ZorTaskAssign(f.Task("E3"), f.Task("E1")));
  EXPECT_TRUE(TaskAssignmentIsDefective(f.Task("E3")));
  EXPECT_TRUE(TaskAssignmentIsDefective(f.Task("E1")));
  EXPECT_FALSE(TaskAssignmentIsDefective(f.Task("E2")));
}

/* The edge function: the cost after the trial, taken back; no edge when
   an assignment is refused. */
TEST(ResourceRematch, EdgeFunctionCostsATrial)
{
  RfTeamFixture f(1, {"A", "B"}, {Ev("E1", "T0"), Ev("X", "T0", "A")},
    {{"E1", {"B"}}}, {"E1"});
  ASSERT_NE(f.soln, nullptr);
  ZOR_OPTIONS options = ZorOptionsMake();
  zor_cost cost = ZorSolnCost(f.soln);
  /* a rematch here gives E1 the only resource of its domain, B */
  EXPECT_TRUE(ZorResourceRematch(f.tasking, options));
  EXPECT_EQ(f.Holds({"E1", "X"}), "E1:B X:A");
  EXPECT_LT(ZorCostCmp(ZorSolnCost(f.soln), cost), 0);
  ZorOptionsDelete(options);
}

} // namespace
