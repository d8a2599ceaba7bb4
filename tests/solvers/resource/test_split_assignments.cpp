/*
 * test_split_assignments.cpp - split resource assignments: task sets made
 * of unassigned tasks and their released followers, forced choices first,
 * then one resource, or a pair, per class of related task nodes.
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

RfEvent Ev(const std::string &id, const std::string &time, int duration = 1)
{
  return RfEvent{id, duration, time, {}, {""}, "", ""};
}

/* events, then for each time Ti one event preassigned to each teacher of
   busy[i], named X<time><teacher> */
std::vector<RfEvent> Busy(std::vector<RfEvent> events,
  const std::vector<std::string> &busy)
{
  for( size_t i = 0; i < busy.size(); i++ )
    for( char r : busy[i] )
      events.push_back(RfEvent{"X" + std::to_string(i) + r, 1,
        "T" + std::to_string(i), {}, {std::string(1, r)}, "", ""});
  return events;
}

/* follower's task assigned to leader's and fixed there, as a task tree
   leaves the tasks of one avoid split assignments group */
void Follow(RfTeamFixture &f, const std::string &follower,
  const std::string &leader)
{
  ASSERT_TRUE(ZorTaskAssign(f.Task(follower), f.Task(leader))) << follower;
  ZorTaskAssignFix(f.Task(follower));
}

struct SplitCase {
  const char *name;
  int times;
  std::vector<std::string> teachers;
  std::vector<RfEvent> events;
  std::vector<std::pair<std::string, std::vector<std::string>>> bounds;
  std::vector<std::pair<std::string, std::string>> follows; /* f, leader */
  std::vector<std::string> solving;
  std::string extra;
  const char *holds; /* of every event, afterwards */
};

TEST(SplitAssignments, TaskSetsGetFewResources)
{
  const std::vector<std::string> abc = {"A", "B", "C"};
  const std::vector<std::string> six = {"A", "B", "C", "D", "E", "F"};
  const SplitCase cases[] = {
    /* a leader and two followers that any teacher serves: one resource,
       the earliest of equal cost and use, for all three */
    {"LeaderAndFollowersOnOne", 3, abc,
      {Ev("L", "T0"), Ev("F1", "T1"), Ev("F2", "T2")}, {},
      {{"F1", "L"}, {"F2", "L"}}, {"L"}, "", "L:A F1:A F2:A"},
    /* E1 and E2 can only take A and overlap: the longer E1 gets it first;
       E3, first in the tasking and free to take any teacher, clashes with
       E1 and so is served after the forced choices, with B */
    {"ForcedLongestFirst", 2, abc,
      {Ev("E3", "T0"), Ev("E2", "T1"), Ev("E1", "T0", 2)},
      {{"E1", {"A"}}, {"E2", {"A"}}}, {}, {"E3", "E2", "E1"}, "",
      "E3:B E2:- E1:A"},
    /* three classes of task nodes sharing no candidate (the other
       teachers are busy with preassigned events at their times): no one
       resource and no pair serves the whole set, each class gets its own */
    {"ClassesServedApart", 6, six,
      Busy({Ev("L", "T0"), Ev("F1", "T1"), Ev("F2", "T2"), Ev("F3", "T3"),
             Ev("F4", "T4"), Ev("F5", "T5")},
        {"CDEF", "CDEF", "ABEF", "ABEF", "ABCD", "ABCD"}),
      {}, {{"F1", "L"}, {"F2", "L"}, {"F3", "L"}, {"F4", "L"}, {"F5", "L"}},
      {"L"}, "", "L:A F1:A F2:C F3:C F4:E F5:E"},
    /* three tasks at one time in one set: one resource clashes, a pair
       leaves the third without a resource */
    {"NoResourceAndNoPair", 1, abc,
      {Ev("L", "T0"), Ev("F1", "T0"), Ev("F2", "T0")}, {},
      {{"F1", "L"}, {"F2", "L"}}, {"L"}, "", "L:- F1:- F2:-"},
    /* A and B both serve the set; a soft preference makes B cheaper */
    {"CheaperOfTwoCandidates", 2, {"A", "B"}, {Ev("L", "T0"), Ev("F1", "T1")},
      {}, {{"F1", "L"}}, {"L"},
      zor_test::RfPreferResources("P", false, 1, {"L", "F1"}, {"B"}),
      "L:B F1:B"},
    /* with a pair only: the followers come first in the set, so F1 takes
       A and L, at F1's time, B */
    {"PairWhenOneWillNotDo", 1, abc, {Ev("L", "T0"), Ev("F1", "T0")},
      {{"L", {"A", "B"}}, {"F1", {"A", "B"}}}, {{"F1", "L"}}, {"L"}, "",
      "L:B F1:A"},
  };
  for( const SplitCase &sc : cases )
  {
    SCOPED_TRACE(sc.name);
    RfTeamFixture f(sc.times, sc.teachers, sc.events, sc.bounds, sc.solving,
      sc.extra);
    ASSERT_NE(f.soln, nullptr);
    for( const auto &fl : sc.follows )
      Follow(f, fl.first, fl.second);
    zor_cost cost = ZorSolnCost(f.soln);
    int defects = ZorSolnMatchingDefectCount(f.soln);
    EXPECT_TRUE(ZorFindSplitResourceAssignments(f.tasking));
    std::vector<std::string> ids;
    for( const RfEvent &ev : sc.events )
      if( ev.id[0] != 'X' )
        ids.push_back(ev.id);
    EXPECT_EQ(f.Holds(ids), sc.holds);

    /* every task is free of its leader and lies in the tasking */
    for( const std::string &id : ids )
    {
      ZOR_TASK task = f.Task(id);
      EXPECT_FALSE(ZorTaskAssignIsFixed(task)) << id;
      EXPECT_TRUE(
        ZorTaskAsst(task) == NULL || ZorTaskIsCycleTask(ZorTaskAsst(task)))
        << id;
      EXPECT_EQ(ZorTaskTasking(task), f.tasking) << id;
    }
    EXPECT_LE(ZorSolnMatchingDefectCount(f.soln), defects);
    EXPECT_LE(ZorCostCmp(ZorSolnCost(f.soln), cost), 0);
  }
}

/* The candidate test takes its trial back and accepts only a strict fall
   in cost without new matching defects. */
TEST(SplitAssignments, CandidateTest)
{
  RfTeamFixture f(1, {"A", "B"},
    {Ev("E1", "T0"), RfEvent{"X", 1, "T0", {}, {"A"}, "", ""}}, {}, {"E1"});
  ASSERT_NE(f.soln, nullptr);
  zor_cost cost = ZorSolnCost(f.soln);
  /* A is busy with X at T0: the clash eats the gain */
  EXPECT_FALSE(ZorTaskNodeAssignable(f.Task("E1"), f.Resource("A")));
  EXPECT_TRUE(ZorTaskNodeAssignable(f.Task("E1"), f.Resource("B")));
  EXPECT_EQ(f.Holds({"E1"}), "E1:-");
  EXPECT_EQ(ZorSolnCost(f.soln), cost);
}

/* A follower whose meet has no time is still released and served. */
TEST(SplitAssignments, UntimedFollower)
{
  RfTeamFixture f(2, {"A", "B"}, {Ev("L", "T0"), Ev("F1", "")}, {}, {"L"});
  ASSERT_NE(f.soln, nullptr);
  Follow(f, "F1", "L");
  EXPECT_TRUE(ZorFindSplitResourceAssignments(f.tasking));
  EXPECT_EQ(f.Holds({"L", "F1"}), "L:A F1:A");
  EXPECT_FALSE(ZorTaskAssignIsFixed(f.Task("F1")));
}

} // namespace
