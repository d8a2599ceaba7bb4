/*
 * test_most_constrained_first.cpp - most-constrained-first assignment:
 * which groups get resources, which resources they get, and which
 * assignments it never makes.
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
using zor_test::RfResource;
using zor_test::RfSolverFixture;
using zor_test::RfTask;

RfEvent Ev(const std::string &id, const std::string &time,
  const std::string &teacher = "", int duration = 1)
{
  return RfEvent{id, duration, time, {}, {teacher}, "", ""};
}

struct McfCase {
  const char *name;
  int times;
  std::vector<RfEvent> events;
  std::vector<std::pair<std::string, std::vector<std::string>>> bounds;
  std::vector<std::string> solving;
  bool assign;       /* with the assign resource constraint */
  const char *holds; /* of the events solved, afterwards */
};

/* X0 holds A at T0.  Assignments are made only where the cost falls and
   no matching defect is added: without the assign resource constraint
   nothing changes the cost; E1 at T0 can only clash with X0; of three
   interchangeable tasks at T0 that may take A or B, two get one each. */
TEST(MostConstrainedFirst, AssignsOnlyWhereTheCostFalls)
{
  const McfCase cases[] = {
    {"AllAssigned", 2, {Ev("X0", "T0", "A"), Ev("X1", "T1", "B")}, {},
      {"X0", "X1"}, false, "X0:A X1:B"},
    {"CostUnchanged", 2, {Ev("E1", "T0"), Ev("E2", "T1")}, {}, {"E1", "E2"},
      false, "E1:- E2:-"},
    {"EveryResourceFails", 2,
      {Ev("X0", "T0", "A"), Ev("E1", "T0"), Ev("E2", "T1")}, {{"E1", {"A"}}},
      {"E1", "E2"}, true, "E1:- E2:A"},
    {"ThreeTasksTwoResources", 2,
      {Ev("E1", "T0"), Ev("E2", "T0"), Ev("E3", "T0")},
      {{"E1", {"A", "B"}}, {"E2", {"A", "B"}}, {"E3", {"A", "B"}}},
      {"E1", "E2", "E3"}, true, "E1:A E2:B E3:-"},
    {"MostConstrainedFirst", 1, {Ev("E1", "T0"), Ev("E2", "T0")},
      {{"E2", {"A"}}}, {"E1", "E2"}, true, "E1:B E2:A"},
  };
  for( const McfCase &mc : cases )
  {
    SCOPED_TRACE(mc.name);
    RfSolverFixture f(mc.times, mc.events, mc.bounds, mc.solving, mc.assign);
    ASSERT_NE(f.soln, nullptr);
    zor_cost cost = ZorSolnCost(f.soln);
    int defects = ZorSolnMatchingDefectCount(f.soln);
    EXPECT_TRUE(ZorMostConstrainedFirstAssignResources(f.tasking));
    EXPECT_EQ(f.Holds(mc.solving), mc.holds);
    EXPECT_LE(ZorSolnMatchingDefectCount(f.soln), defects);
    EXPECT_LE(ZorCostCmp(ZorSolnCost(f.soln), cost), 0);
  }
}

/* E1 (duration 2) is split into two meets at T0 and T1; the first holds
   C.  The second's resources all lower the cost alike, and it takes C,
   the resource of the other piece, though A comes first in its domain;
   a piece that wants none of them takes the first. */
TEST(MostConstrainedFirst, FollowsTheOtherPiecesResource)
{
  for( bool piece_assigned : {true, false} )
  {
    SCOPED_TRACE(piece_assigned);
    RfSolverFixture f(2, {Ev("E1", "", "", 2)}, {}, {});
    ASSERT_NE(f.soln, nullptr);
    ZOR_MEET m1, m2;
    ASSERT_TRUE(
      ZorMeetSplit(ZorTaskMeet(RfTask(f.soln, "E1")), 1, true, &m1, &m2));
    ASSERT_TRUE(
      ZorMeetAssignTime(m1, ZorInstanceTime(ZorSolnInstance(f.soln), 0)));
    ASSERT_TRUE(
      ZorMeetAssignTime(m2, ZorInstanceTime(ZorSolnInstance(f.soln), 1)));
    ZOR_TASK t1 = ZorMeetTask(m1, 0), t2 = ZorMeetTask(m2, 0);
    if( piece_assigned )
    {
      ASSERT_TRUE(ZorTaskAssignResource(t1, RfResource(f.soln, "C")));
    }
    EXPECT_EQ(ZorTaskWantsResource(t2, RfResource(f.soln, "C")),
      piece_assigned);
    ZorTaskingAddTask(f.tasking, t2);
    ZorMostConstrainedFirstAssignResources(f.tasking);
    EXPECT_EQ(zor_test::RfHolds(t2), piece_assigned ? "C" : "A");
  }
}

/* A task wants the resources that the tasks assigned to it want: E1
   wants B once the unassigned piece of E4, whose other piece holds B, is
   assigned to it. */
TEST(MostConstrainedFirst, WantsThroughFollowers)
{
  RfSolverFixture f(2, {Ev("E1", "T0"), Ev("E4", "", "", 2)}, {}, {});
  ASSERT_NE(f.soln, nullptr);
  ZOR_RESOURCE b = RfResource(f.soln, "B");
  ZOR_MEET m1, m2;
  ASSERT_TRUE(
    ZorMeetSplit(ZorTaskMeet(RfTask(f.soln, "E4")), 1, true, &m1, &m2));
  ASSERT_TRUE(ZorTaskAssignResource(ZorMeetTask(m1, 0), b));
  ZOR_TASK e1 = RfTask(f.soln, "E1");
  EXPECT_FALSE(ZorTaskWantsResource(e1, b));
  ASSERT_TRUE(ZorTaskAssign(ZorMeetTask(m2, 0), e1));
  EXPECT_TRUE(ZorTaskWantsResource(e1, b));
  EXPECT_FALSE(ZorTaskWantsResource(e1, RfResource(f.soln, "A")));
}

} // namespace
