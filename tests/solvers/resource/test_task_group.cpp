/*
 * test_task_group.cpp - task groups: which tasks are interchangeable, the
 * order of the groups, the one-time sort of a group's tasks by the cost of
 * its first assignment, and the debug prints.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/resource_fixture.h"
#include "tests/support/test_support.h"

namespace {

using zor_test::RfEvent;
using zor_test::RfEventOf;
using zor_test::RfHolds;
using zor_test::RfResource;
using zor_test::RfTask;

/* A solution of events, each with one teacher slot; teachers A, B, C and
   groups AB, AC, BC */
struct GroupFixture {
  std::vector<RfEvent> events;
  ZOR_SOLN soln = NULL;

  GroupFixture(const std::vector<RfEvent> &evs, const std::string &cons = "")
    : events(evs)
  {
    ZOR_INSTANCE ins = zor_test::MustRead(zor_test::RfInstanceXml(3,
      {"A", "B", "C"},
      {{"AB", {"A", "B"}}, {"AC", {"A", "C"}}, {"BC", {"B", "C"}}}, evs, cons));
    if( ins != NULL )
      soln = zor_test::RfSoln(ins, evs, false);
  }
  ~GroupFixture()
  {
    if( soln != NULL )
      ZorSolnDelete(soln);
  }

  /* a tasking of the first tasks of the events named, in that order */
  ZOR_TASKING Tasking(const std::vector<std::string> &ids)
  {
    ZOR_TASKING tasking = ZorTaskingMake(soln, NULL);
    for( const std::string &id : ids )
      ZorTaskingAddTask(tasking, RfTask(soln, id));
    return tasking;
  }

  void Bound(const std::string &id, const std::string &group)
  {
    ASSERT_TRUE(ZorTaskAddTaskBound(RfTask(soln, id),
      ZorTaskBoundMake(soln, zor_test::RfGroupOf(soln, group))));
  }
};

/* the groups as the events of their tasks in order: "E1 E2|E3" */
std::string Groups(ZOR_TASK_GROUPS tgs)
{
  std::string res;
  for( int i = 0; i < ZorTaskGroupsTaskGroupCount(tgs); i++ )
  {
    ZOR_TASK_GROUP tg = ZorTaskGroupsTaskGroup(tgs, i);
    res += i > 0 ? "|" : "";
    for( int j = 0; j < ZorTaskGroupTaskCount(tg); j++ )
      res += (j > 0 ? " " : "") + RfEventOf(ZorTaskGroupTask(tg, j));
  }
  return res;
}

std::string Order(ZOR_TASK_GROUP tg)
{
  std::string res;
  for( int j = 0; j < ZorTaskGroupTaskCount(tg); j++ )
    res += (j > 0 ? " " : "") + RfEventOf(ZorTaskGroupTask(tg, j));
  return res;
}

RfEvent Ev(const std::string &id, int duration, const std::string &time,
  const std::string &course = "C1", const std::string &workload = "")
{
  return RfEvent{id, duration, time, {}, {""}, workload, course};
}

struct GroupingCase {
  const char *name;
  std::vector<RfEvent> events;
  std::vector<std::string> tasking; /* events, in tasking order */
  const char *groups;
};

/* Which tasks share a group, and the order of the groups: untimed tasks
   first, each alone, by solution index; then larger total duration,
   larger workload. */
TEST(TaskGroups, InterchangeableTasksShareAGroup)
{
  const GroupingCase cases[] = {
    {"EqualInEverything", {Ev("E1", 1, "T0"), Ev("E2", 1, "T0")}, {"E1", "E2"},
      "E1 E2"},
    {"OtherCourseStillEqual", {Ev("E1", 1, "T0"), Ev("E2", 1, "T0", "C2")},
      {"E2", "E1"}, "E1 E2"},
    {"OneUntimed", {Ev("E1", 1, "T0"), Ev("E2", 1, "")}, {"E1", "E2"}, "E2|E1"},
    {"BothUntimed", {Ev("E1", 1, ""), Ev("E2", 1, "")}, {"E1", "E2"}, "E1|E2"},
    {"BothUntimedOtherOrder", {Ev("E1", 1, ""), Ev("E2", 1, "")}, {"E2", "E1"},
      "E1|E2"},
    {"OtherTimes", {Ev("E1", 1, "T1"), Ev("E2", 1, "T0")}, {"E1", "E2"},
      "E2|E1"},
    {"LongerFirst", {Ev("E1", 1, "T0"), Ev("E2", 2, "T0")}, {"E1", "E2"},
      "E2|E1"},
    {"LargerWorkloadFirst", {Ev("E1", 2, "T0", "C1", "1"), Ev("E2", 2, "T0")},
      {"E1", "E2"}, "E2|E1"},
  };
  for( const GroupingCase &gc : cases )
  {
    SCOPED_TRACE(gc.name);
    GroupFixture f(gc.events);
    ASSERT_NE(f.soln, nullptr);
    ZOR_TASKING tasking = f.Tasking(gc.tasking);
    ZOR_TASK_GROUPS tgs = ZorTaskGroupsMakeFromTasking(tasking);
    EXPECT_EQ(Groups(tgs), gc.groups);
    ZorTaskGroupsDelete(tgs);
  }
}

/* Domains of one size holding different resources make two groups,
   ordered by the first differing resource; a smaller domain comes first. */
TEST(TaskGroups, DomainsSplitGroups)
{
  GroupFixture f({Ev("E1", 1, "T0"), Ev("E2", 1, "T0"), Ev("E3", 1, "T0"),
    Ev("E4", 1, "T0")});
  ASSERT_NE(f.soln, nullptr);
  f.Bound("E1", "BC");
  f.Bound("E2", "AC");
  f.Bound("E3", "AB");
  f.Bound("E4", "AC");
  f.Bound("E4", "BC"); /* E4's domain is C alone */
  ZOR_TASK_GROUPS tgs =
    ZorTaskGroupsMakeFromTasking(f.Tasking({"E1", "E2", "E3", "E4"}));
  EXPECT_EQ(Groups(tgs), "E4|E3|E2|E1");
  EXPECT_EQ(zor_test::RfIds(ZorTaskGroupDomain(ZorTaskGroupsTaskGroup(tgs, 1))),
    "A B");
  ZorTaskGroupsDelete(tgs);
}

/* A task with a follower counts the follower's duration, so it is no
   longer interchangeable with a task alone; two such pairs at equal times
   are. */
TEST(TaskGroups, FollowersCountInTheirLeaders)
{
  GroupFixture f({Ev("E1", 1, "T0"), Ev("E2", 1, "T1"), Ev("E3", 1, "T0"),
    Ev("E4", 1, "T1"), Ev("E5", 1, "T0")});
  ASSERT_NE(f.soln, nullptr);
  ASSERT_TRUE(ZorTaskAssign(RfTask(f.soln, "E2"), RfTask(f.soln, "E1")));
  ASSERT_TRUE(ZorTaskAssign(RfTask(f.soln, "E4"), RfTask(f.soln, "E3")));
  ZOR_TASK_GROUPS tgs =
    ZorTaskGroupsMakeFromTasking(f.Tasking({"E5", "E3", "E1"}));
  EXPECT_EQ(Groups(tgs), "E1 E3|E5");
  EXPECT_EQ(ZorTaskGroupTotalDuration(ZorTaskGroupsTaskGroup(tgs, 0)), 2);
  EXPECT_EQ(ZorTaskGroupTotalDuration(ZorTaskGroupsTaskGroup(tgs, 1)), 1);

  /* with E4 untimed, E3's pair is alone */
  ZorTaskGroupsDelete(tgs);
  ZorMeetUnAssignTime(ZorTaskMeet(RfTask(f.soln, "E4")));
  ZorTaskingDelete(ZorSolnTasking(f.soln, 0));
  tgs = ZorTaskGroupsMakeFromTasking(f.Tasking({"E5", "E3", "E1"}));
  EXPECT_EQ(Groups(tgs), "E3|E1|E5");
  ZorTaskGroupsDelete(tgs);
}

/* A group whose tasks are all assigned takes nothing more; unassigning
   takes the first task holding the resource. */
TEST(TaskGroups, FullyAssignedGroupRefuses)
{
  GroupFixture f({Ev("E1", 1, "T0"), Ev("E2", 1, "T0")});
  ASSERT_NE(f.soln, nullptr);
  ZOR_TASK_GROUPS tgs = ZorTaskGroupsMakeFromTasking(f.Tasking({"E1", "E2"}));
  ASSERT_EQ(ZorTaskGroupsTaskGroupCount(tgs), 1);
  ZOR_TASK_GROUP tg = ZorTaskGroupsTaskGroup(tgs, 0);
  EXPECT_EQ(ZorTaskGroupUnassignedTaskCount(tg), 2);
  EXPECT_TRUE(ZorTaskGroupAssign(tg, RfResource(f.soln, "A")));
  EXPECT_TRUE(ZorTaskGroupAssign(tg, RfResource(f.soln, "A")));
  EXPECT_EQ(ZorTaskGroupUnassignedTaskCount(tg), 0);
  EXPECT_FALSE(ZorTaskGroupAssignCheck(tg, RfResource(f.soln, "B")));
  EXPECT_FALSE(ZorTaskGroupAssign(tg, RfResource(f.soln, "B")));
  ZorTaskGroupUnAssign(tg, RfResource(f.soln, "A"));
  EXPECT_EQ(RfHolds(ZorTaskGroupTask(tg, 0)), "-");
  EXPECT_EQ(RfHolds(ZorTaskGroupTask(tg, 1)), "A");
  EXPECT_EQ(ZorTaskGroupUnassignedTaskCount(tg), 1);
  ZorTaskGroupsDelete(tgs);
}

/* P prefers B (soft), so A costs more on P than on Q or S.  The group's
   order is fixed by its first assignment whose check passes, cheapest
   first and the assigned tasks in front; later assignments follow it
   whatever their resource. */
TEST(TaskGroups, FirstSuccessfulAssignmentSortsTheGroup)
{
  std::vector<RfEvent> evs = {Ev("P", 1, "T0"), Ev("Q", 1, "T0"),
    Ev("S", 1, "T0")};
  std::string prefer =
    zor_test::RfPreferResources("PB", false, 1, {"P"}, {"B"});

  /* two tasks: a refused check leaves the order; A sorts it */
  {
    GroupFixture f(evs, prefer);
    ASSERT_NE(f.soln, nullptr);
    f.Bound("P", "AB");
    f.Bound("Q", "AB");
    ZOR_TASK_GROUPS tgs = ZorTaskGroupsMakeFromTasking(f.Tasking({"P", "Q"}));
    ASSERT_EQ(ZorTaskGroupsTaskGroupCount(tgs), 1);
    ZOR_TASK_GROUP tg = ZorTaskGroupsTaskGroup(tgs, 0);
    EXPECT_EQ(Order(tg), "P Q");
    EXPECT_FALSE(ZorTaskGroupAssign(tg, RfResource(f.soln, "C")));
    EXPECT_EQ(Order(tg), "P Q");
    EXPECT_TRUE(ZorTaskGroupAssign(tg, RfResource(f.soln, "A")));
    EXPECT_EQ(Order(tg), "Q P");
    EXPECT_EQ(RfHolds(RfTask(f.soln, "Q")), "A");
    EXPECT_EQ(RfHolds(RfTask(f.soln, "P")), "-");

    /* B would cost less on P, but the order stands: the first unassigned
       task, Q, gets it */
    ZorTaskGroupUnAssign(tg, RfResource(f.soln, "A"));
    EXPECT_TRUE(ZorTaskGroupAssign(tg, RfResource(f.soln, "B")));
    EXPECT_EQ(RfHolds(RfTask(f.soln, "Q")), "B");
    ZorTaskGroupsDelete(tgs);
  }

  /* three tasks, S already assigned when the sort runs: S moves first */
  {
    GroupFixture f(evs, prefer);
    ASSERT_NE(f.soln, nullptr);
    ZOR_TASK_GROUPS tgs =
      ZorTaskGroupsMakeFromTasking(f.Tasking({"P", "Q", "S"}));
    ASSERT_EQ(ZorTaskGroupsTaskGroupCount(tgs), 1);
    ZOR_TASK_GROUP tg = ZorTaskGroupsTaskGroup(tgs, 0);
    ASSERT_TRUE(
      ZorTaskAssignResource(RfTask(f.soln, "S"), RfResource(f.soln, "C")));
    EXPECT_TRUE(ZorTaskGroupAssign(tg, RfResource(f.soln, "A")));
    EXPECT_EQ(Order(tg), "S Q P");
    ZorTaskGroupsDelete(tgs);
  }

  /* a group of one is assigned directly */
  {
    GroupFixture f(evs, prefer);
    ASSERT_NE(f.soln, nullptr);
    ZOR_TASK_GROUPS tgs = ZorTaskGroupsMakeFromTasking(f.Tasking({"P"}));
    ZOR_TASK_GROUP tg = ZorTaskGroupsTaskGroup(tgs, 0);
    EXPECT_TRUE(ZorTaskGroupAssign(tg, RfResource(f.soln, "A")));
    EXPECT_EQ(RfHolds(RfTask(f.soln, "P")), "A");
    EXPECT_FALSE(ZorTaskGroupAssign(tg, RfResource(f.soln, "B")));
    ZorTaskGroupsDelete(tgs);
  }
}

TEST(TaskGroups, DecreasingDurationOrder)
{
  GroupFixture f({Ev("E1", 1, "T0"), Ev("E2", 2, "T0"), Ev("E3", 1, "T1"),
    Ev("E4", 1, "T1"), Ev("E5", 1, "T2")});
  ASSERT_NE(f.soln, nullptr);
  ZOR_TASK_GROUPS tgs =
    ZorTaskGroupsMakeFromTasking(f.Tasking({"E5", "E1", "E2", "E3", "E4"}));
  std::vector<ZOR_TASK_GROUP> v;
  for( int i = 0; i < ZorTaskGroupsTaskGroupCount(tgs); i++ )
    v.push_back(ZorTaskGroupsTaskGroup(tgs, i));
  qsort(v.data(), v.size(), sizeof(ZOR_TASK_GROUP),
    &ZorTaskGroupDecreasingDurationCmp);
  std::string res;
  for( ZOR_TASK_GROUP tg : v )
    res += "|" + Order(tg);
  EXPECT_EQ(res, "|E2|E3 E4|E1|E5");
  ZorTaskGroupsDelete(tgs);
}

std::string TaskText(ZOR_TASK task, int verbosity, int indent)
{
  return zor_test::Capture(
    [&](FILE *fp) { ZorTaskDebug(task, verbosity, indent, fp); });
}

TEST(TaskGroups, DebugPrints)
{
  GroupFixture f({Ev("E1", 1, "T0"), Ev("E2", 1, "T0"), Ev("E3", 1, "")});
  ASSERT_NE(f.soln, nullptr);
  ZOR_TASK_GROUPS tgs =
    ZorTaskGroupsMakeFromTasking(f.Tasking({"E1", "E2", "E3"}));
  ASSERT_EQ(Groups(tgs), "E3|E1 E2");
  ZOR_TASK_GROUP two = ZorTaskGroupsTaskGroup(tgs, 1);
  ZOR_TASK_GROUP one = ZorTaskGroupsTaskGroup(tgs, 0);
  ZOR_TASK e1 = RfTask(f.soln, "E1"), e2 = RfTask(f.soln, "E2");
  ZOR_TASK e3 = RfTask(f.soln, "E3");
  auto group = [](ZOR_TASK_GROUP tg, int v, int ind) {
    return zor_test::Capture(
      [&](FILE *fp) { ZorTaskGroupDebug(tg, v, ind, fp); });
  };
  EXPECT_EQ(group(two, 0, 2), "");
  EXPECT_EQ(group(two, 1, 2),
    "  [ Task Group (2 tasks) " + TaskText(e1, 1, -1) + " etc. ]\n");
  EXPECT_EQ(group(one, 1, -1),
    "[ Task Group (1 tasks) " + TaskText(e3, 1, -1) + " ]");
  EXPECT_EQ(group(two, 2, -1),
    "[ Task Group (2 tasks) " + TaskText(e1, 1, -1) + " etc. ]");
  EXPECT_EQ(group(two, 2, 1),
    " [ Task Group (2 tasks)\n" + TaskText(e1, 2, 3) + TaskText(e2, 2, 3) +
      " ]\n");

  auto groups = [&](int v, int ind) {
    return zor_test::Capture(
      [&](FILE *fp) { ZorTaskGroupsDebug(tgs, v, ind, fp); });
  };
  EXPECT_EQ(groups(2, -1), "[ Task Groups (2 task groups) ]");
  EXPECT_EQ(groups(1, 0), "[ Task Groups (2 task groups)\n]\n");
  EXPECT_EQ(groups(2, 0),
    "[ Task Groups (2 task groups)\n" + group(one, 2, 2) + group(two, 2, 2) +
      "]\n");
  ZorTaskGroupsDelete(tgs);
}

} // namespace
