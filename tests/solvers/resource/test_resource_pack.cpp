/*
 * test_resource_pack.cpp - resource packing: resources served least in
 * demand first, each filled with its best set of candidate groups within
 * its free time.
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
using zor_test::RfSolverFixture;

RfEvent Ev(const std::string &id, const std::string &time,
  const std::string &teacher = "", int duration = 1)
{
  return RfEvent{id, duration, time, {}, {teacher}, "", ""};
}

struct PackCase {
  const char *name;
  int times;
  std::vector<RfEvent> events;
  std::vector<std::pair<std::string, std::vector<std::string>>> bounds;
  std::vector<std::string> solving;
  const char *holds; /* of the events solved, afterwards */
};

/* The X and Y events hold their teachers before packing, taking up their
   free time (the instance's times less what they hold). */
TEST(ResourcePack, FreeTimeAndServiceOrder)
{
  const PackCase cases[] = {
    /* A is full: E1, which only A may take, gets nothing */
    {"FreeDurationZero", 2,
      {Ev("X0", "T0", "A"), Ev("X1", "T1", "A"), Ev("E1", "T1")},
      {{"E1", {"A"}}}, {"E1"}, "E1:-"},
    /* A and B have one time free each, E1 needs two */
    {"LongerThanEveryFreeDuration", 3,
      {Ev("X0", "T0", "A"), Ev("X1", "T1", "A"), Ev("Y0", "T0", "B"),
        Ev("Y1", "T1", "B"), Ev("E1", "T1", "", 2)},
      {{"E1", {"A", "B"}}}, {"E1"}, "E1:-"},
    /* room on A for one of two groups of equal goodness: the first, E2
       (the earlier time), is taken */
    {"EqualGoodnessRoomForOne", 3,
      {Ev("X0", "T0", "A"), Ev("X1", "T1", "A"), Ev("E1", "T2"),
        Ev("E2", "T1")},
      {{"E1", {"A"}}, {"E2", {"A"}}}, {"E1", "E2"}, "E1:- E2:A"},
    /* A (one candidate) is served before B (two): E1 goes to A, E2 to B;
       C, without candidates, is served first and takes nothing */
    {"LeastDemandFirst", 3, {Ev("E1", "T0"), Ev("E2", "T1")},
      {{"E1", {"A", "B"}}, {"E2", {"B"}}}, {"E1", "E2"}, "E1:A E2:B"},
  };
  for( const PackCase &pc : cases )
  {
    SCOPED_TRACE(pc.name);
    RfSolverFixture f(pc.times, pc.events, pc.bounds, pc.solving);
    ASSERT_NE(f.soln, nullptr);
    zor_cost cost = ZorSolnCost(f.soln);
    int defects = ZorSolnMatchingDefectCount(f.soln);
    EXPECT_TRUE(ZorResourcePackAssignResources(f.tasking));
    EXPECT_EQ(f.Holds(pc.solving), pc.holds);
    EXPECT_EQ(
      ZorResourceAssignedTaskCount(f.soln, zor_test::RfResource(f.soln, "C")),
      0);
    EXPECT_LE(ZorSolnMatchingDefectCount(f.soln), defects);
    EXPECT_LE(ZorCostCmp(ZorSolnCost(f.soln), cost), 0);
  }
}

/* E1 and E2 are interchangeable, both at T0: the first resource served
   takes one of them, and the group stays a candidate of the other
   resource, which takes the other. */
TEST(ResourcePack, GroupAssignedInPartStaysACandidate)
{
  RfSolverFixture f(1, {Ev("E1", "T0"), Ev("E2", "T0")},
    {{"E1", {"A", "B"}}, {"E2", {"A", "B"}}}, {"E1", "E2"});
  ASSERT_NE(f.soln, nullptr);
  ZorResourcePackAssignResources(f.tasking);
  std::string h1 = zor_test::RfHolds(zor_test::RfTask(f.soln, "E1"));
  std::string h2 = zor_test::RfHolds(zor_test::RfTask(f.soln, "E2"));
  EXPECT_NE(h1, "-");
  EXPECT_NE(h2, "-");
  EXPECT_NE(h1, h2);
}

/* An assignment that leaves the cost unchanged is accepted by packing
   (unlike most-constrained-first), but one that raises it is not. */
TEST(ResourcePack, UnchangedCostAcceptedRaisedCostRefused)
{
  {
    RfSolverFixture f(1, {Ev("E1", "T0")}, {}, {"E1"}, false);
    ASSERT_NE(f.soln, nullptr);
    ZorResourcePackAssignResources(f.tasking);
    EXPECT_NE(zor_test::RfHolds(zor_test::RfTask(f.soln, "E1")), "-");
  }
  {
    /* X0 holds A at T0; E1 at T0 may only take A, a clash */
    RfSolverFixture f(2, {Ev("X0", "T0", "A"), Ev("E1", "T0")}, {{"E1", {"A"}}},
      {"E1"}, false, false);
    ASSERT_NE(f.soln, nullptr);
    ZorResourcePackAssignResources(f.tasking);
    EXPECT_EQ(zor_test::RfHolds(zor_test::RfTask(f.soln, "E1")), "-");
  }
}

/* A resource's free time counts each task it holds once: X1 follows X0,
   which holds A, so A has one of its three times free, and E1 fits. */
TEST(ResourcePack, FollowersCountOnceInFreeTime)
{
  RfSolverFixture f(3, {Ev("X0", "T0", "A"), Ev("X1", "T1"), Ev("E1", "T2")},
    {{"E1", {"A"}}}, {"E1"});
  ASSERT_NE(f.soln, nullptr);
  ASSERT_TRUE(ZorTaskAssign(zor_test::RfTask(f.soln, "X1"),
    zor_test::RfTask(f.soln, "X0")));
  ASSERT_EQ(
    ZorResourceAssignedTaskCount(f.soln, zor_test::RfResource(f.soln, "A")), 2);
  ZorResourcePackAssignResources(f.tasking);
  EXPECT_EQ(f.Holds({"E1"}), "E1:A");
}

} // namespace
