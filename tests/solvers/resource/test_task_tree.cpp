/*
 * test_task_tree.cpp - one tasking per resource type, in the order that
 * puts wholly preassigned types first and types with more avoid split
 * assignments constraints next, each with its preassignments made; the
 * prefer-resources and avoid-split-assignments jobs, releasing followers,
 * enlarging domains, task bound groups, and tightening to partitions.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/resource_fixture.h"
#include "tests/support/test_support.h"

namespace {

std::string Type(const char *id)
{
  return std::string("<ResourceType Id=\"") + id + "\"><Name>" + id +
    "</Name></ResourceType>";
}

std::string Resource(const char *id, const char *type)
{
  return std::string("<Resource Id=\"") + id + "\"><Name>" + id +
    "</Name>"
    "<ResourceType Reference=\"" +
    type + "\"/></Resource>\n";
}

std::string Split(const char *id, const char *role)
{
  return std::string("<AvoidSplitAssignmentsConstraint Id=\"") + id +
    "\"><Name>" + id +
    "</Name><Required>true</Required><Weight>1</Weight>"
    "<CostFunction>Linear</CostFunction><AppliesTo><EventGroups>"
    "<EventGroup Reference=\"G\"/></EventGroups></AppliesTo><Role>" +
    role + "</Role></AvoidSplitAssignmentsConstraint>\n";
}

/* Types by index: Plain, Split1 (one avoid split assignments constraint),
   Split2 (two), Pre (every task preassigned).  Events E1 and E2 in group
   G, each with one task of each type. */
ZOR_INSTANCE Instance()
{
  std::string event_resources =
    "<Resources><Resource><Role>p</Role><ResourceType Reference=\"Plain\"/>"
    "</Resource><Resource><Role>s1</Role><ResourceType Reference=\"Split1\"/>"
    "</Resource><Resource><Role>s2</Role><ResourceType Reference=\"Split2\"/>"
    "</Resource><Resource Reference=\"X\"><Role>x</Role></Resource>"
    "</Resources><EventGroups><EventGroup Reference=\"G\"/></EventGroups>";
  return zor_test::MustRead(zor_test::InstanceXml(
    "<Time Id=\"T0\"><Name>T0</Name></Time>\n",
    "<ResourceTypes>" + Type("Plain") + Type("Split1") + Type("Split2") +
      Type("Pre") + "</ResourceTypes>\n" + Resource("P", "Plain") +
      Resource("S", "Split1") + Resource("Q", "Split2") + Resource("X", "Pre"),
    "<EventGroups><EventGroup Id=\"G\"><Name>G</Name></EventGroup>"
    "</EventGroups>\n"
    "<Event Id=\"E1\"><Name>E1</Name><Duration>1</Duration>" +
      event_resources +
      "</Event>\n"
      "<Event Id=\"E2\"><Name>E2</Name><Duration>1</Duration>" +
      event_resources + "</Event>\n",
    Split("A1", "s1") + Split("A2", "s2") + Split("A3", "s2")));
}

ZOR_SOLN CompleteSoln(ZOR_INSTANCE ins)
{
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_EVENT e;
  EXPECT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &e));
  return soln;
}

/* the tasks of a tasking by their event Ids and resources: "E1:-" */
std::string TasksOf(ZOR_TASKING tasking)
{
  std::string res;
  for( int i = 0; i < ZorTaskingTaskCount(tasking); i++ )
  {
    ZOR_TASK task = ZorTaskingTask(tasking, i);
    ZOR_RESOURCE r = ZorTaskAsstResource(task);
    res += std::string(res.empty() ? "" : " ") +
      ZorEventId(ZorMeetEvent(ZorTaskMeet(task))) + ":" +
      (r == NULL ? "-" : ZorResourceId(r));
  }
  return res;
}

TEST(TaskTreeMake, OneTaskingPerTypeInOrderWithItsPreassignments)
{
  ZOR_INSTANCE ins = Instance();
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = CompleteSoln(ins);
  ZOR_OPTIONS options = ZorOptionsMake();
  ZorTaskTreeMake(soln, 13, options);
  static const char *const order[] = {"Pre", "Split2", "Split1", "Plain"};
  /* in the types with avoid split assignments constraints E2 follows E1,
     fixed, out of the tasking */
  static const char *const tasks[] = {"E1:X E2:X", "E1:-", "E1:-", "E1:- E2:-"};
  ASSERT_EQ(ZorSolnTaskingCount(soln), 4);
  for( int i = 0; i < 4; i++ )
  {
    ZOR_TASKING tasking = ZorSolnTasking(soln, i);
    EXPECT_STREQ(ZorResourceTypeId(ZorTaskingResourceType(tasking)), order[i]);
    EXPECT_EQ(TasksOf(tasking), tasks[i]) << order[i];
  }
  ZorOptionsDelete(options);
  ZorSolnDelete(soln);
}

/* A tasking made without a type holds every task that is not fixed, in
   solution order; with a type, only that type's. */
TEST(TaskTreeMake, TaskingFromResourceTypeLeavesOutFixedTasks)
{
  ZOR_INSTANCE ins = Instance();
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = CompleteSoln(ins);
  int tasks = 0;
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
    if( !ZorTaskIsCycleTask(ZorSolnTask(soln, i)) )
      tasks++;
  ASSERT_EQ(tasks, 8);

  /* E2's Plain task follows E1's, fixed */
  ZOR_RESOURCE_TYPE plain;
  ASSERT_TRUE(ZorInstanceRetrieveResourceType(ins, "Plain", &plain));
  ZOR_TASK follower = NULL, leader = NULL;
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK task = ZorSolnTask(soln, i);
    if( !ZorTaskIsCycleTask(task) && ZorTaskResourceType(task) == plain )
      (leader == NULL ? leader : follower) = task;
  }
  ASSERT_TRUE(ZorTaskAssign(follower, leader));
  ZorTaskAssignFix(follower);

  ZOR_TASKING all = ZorTaskingMakeFromResourceType(soln, NULL);
  EXPECT_EQ(ZorTaskingResourceType(all), nullptr);
  EXPECT_EQ(ZorTaskingTaskCount(all), 7);
  for( int i = 0; i + 1 < ZorTaskingTaskCount(all); i++ )
    EXPECT_LT(ZorTaskSolnIndex(ZorTaskingTask(all, i)),
      ZorTaskSolnIndex(ZorTaskingTask(all, i + 1)));
  for( int i = 0; i < ZorTaskingTaskCount(all); i++ )
    EXPECT_NE(ZorTaskingTask(all, i), follower);
  ZorTaskingDelete(all); /* a task lies in one tasking at most */
  ZOR_TASKING plain_tasks = ZorTaskingMakeFromResourceType(soln, plain);
  EXPECT_EQ(TasksOf(plain_tasks), "E1:-");
  ZorSolnDelete(soln);
}

TEST(TaskTreeMakeDeathTest, SolutionWithATasking)
{
  ZOR_INSTANCE ins = Instance();
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = CompleteSoln(ins);
  ZOR_OPTIONS options = ZorOptionsMake();
  ZorTaskingMake(soln, NULL);
  EXPECT_DEATH(ZorTaskTreeMake(soln, 13, options),
    "ZOR error: ZorTaskTreeMake: soln has tasking");
  ZorOptionsDelete(options);
  ZorSolnDelete(soln);
}

} // namespace

/*****************************************************************************/
/*                                                                           */
/*  Constraint jobs, releasing followers, enlarging domains                  */
/*                                                                           */
/*****************************************************************************/

namespace {

using zor_test::RfEvent;
using zor_test::RfHolds;
using zor_test::RfResource;
using zor_test::RfTask;

/* Events of one teacher slot each, in event group G unless said; teachers
   A, B and C */
struct TreeFixture {
  std::vector<RfEvent> events;
  ZOR_SOLN soln = NULL;
  ZOR_OPTIONS options = ZorOptionsMake();
  ZOR_TASKING tasking = NULL;

  TreeFixture(const std::vector<RfEvent> &evs, const std::string &cons,
    bool matching = false, bool invariant = false)
    : events(evs)
  {
    ZOR_INSTANCE ins = zor_test::MustRead(
      zor_test::RfInstanceXml(3, {"A", "B", "C"}, {}, evs, cons));
    if( ins != NULL )
    {
      soln = zor_test::RfSoln(ins, evs, matching);
      ZOR_RESOURCE_TYPE rt = NULL;
      EXPECT_TRUE(ZorInstanceRetrieveResourceType(ins, "Teacher", &rt));
      tasking = ZorTaskingMakeFromResourceType(soln, rt);
    }
    ZorOptionsSetResourceInvariant(options, invariant);
  }
  ~TreeFixture()
  {
    if( soln != NULL )
      ZorSolnDelete(soln);
    ZorOptionsDelete(options);
  }
  ZOR_TASK Task(const char *id) { return RfTask(soln, id); }
  bool InTasking(const char *id) { return ZorTaskTasking(Task(id)) == tasking; }
  std::string Domain(const char *id)
  {
    return zor_test::RfIds(ZorTaskDomain(Task(id)));
  }
};

RfEvent GEv(const std::string &id, const std::string &time,
  const std::string &teacher = "")
{
  return RfEvent{id, 1, time, {"G"}, {teacher}, "", ""};
}

struct PreferCase {
  const char *name;
  bool required;
  int weight;
  std::vector<std::string> teachers;
  unsigned int flags;
  const char *domain; /* E1's domain afterwards */
  int bounds;         /* bounds recorded in the group */
};

/* A prefer-resources constraint bounds its tasks when its flag asks for
   it and its weight is above 0; a domain disjoint from the task's adds
   nothing (E1 is first bounded to C by a required one of more weight). */
TEST(TaskTreeJobs, PreferResourcesBounds)
{
  const PreferCase cases[] = {
    {"RequiredWithFlag1", true, 1, {"A", "B"}, 1, "A B", 1},
    {"RequiredWithFlag2", true, 1, {"A", "B"}, 2, "A B C", 0},
    {"SoftWithFlag2", false, 1, {"A", "B"}, 2, "A B", 1},
    {"SoftWithFlag1", false, 1, {"A", "B"}, 1, "A B C", 0},
    {"WeightZero", true, 0, {"A", "B"}, 3, "A B C", 0},
  };
  for( const PreferCase &pc : cases )
  {
    SCOPED_TRACE(pc.name);
    TreeFixture f({GEv("E1", "T0")},
      zor_test::RfPreferResources("P", pc.required, pc.weight, {"E1"},
        pc.teachers));
    ASSERT_NE(f.soln, nullptr);
    ZOR_TASK_BOUND_GROUP tbg = ZorTaskBoundGroupMake();
    EXPECT_TRUE(ZorTaskingMakeTaskTree(f.tasking, pc.flags, tbg, f.options));
    EXPECT_EQ(f.Domain("E1"), pc.domain);
    EXPECT_EQ(ZorTaskBoundGroupTaskBoundCount(tbg), pc.bounds);
    EXPECT_TRUE(ZorTaskBoundGroupDelete(tbg));
    EXPECT_EQ(f.Domain("E1"), "A B C");
  }

  /* disjoint: the heavier constraint runs first and leaves C alone */
  TreeFixture f({GEv("E1", "T0")},
    zor_test::RfPreferResources("P1", true, 1, {"E1"}, {"A", "B"}) +
      zor_test::RfPreferResources("P2", true, 5, {"E1"}, {"C"}));
  ASSERT_NE(f.soln, nullptr);
  ZOR_TASK_BOUND_GROUP tbg = ZorTaskBoundGroupMake();
  ZorTaskingMakeTaskTree(f.tasking, 1, tbg, f.options);
  EXPECT_EQ(f.Domain("E1"), "C");
  EXPECT_EQ(ZorTaskBoundGroupTaskBoundCount(tbg), 1);
  EXPECT_TRUE(ZorTaskBoundGroupDelete(tbg));
}

std::string Nested()
{
  return zor_test::RfPreferResources("PA", true, 10, {"E3"}, {"A"}) +
    zor_test::RfPreferResources("PAB", true, 10, {"E2"}, {"A", "B"}) +
    zor_test::RfAvoidSplit("S", false, 1, "G");
}

/* Three unassigned tasks with nested domains: the smallest-domain task
   leads, the others follow it, fixed, out of the tasking. */
TEST(TaskTreeJobs, AvoidSplitNestedDomains)
{
  TreeFixture f({GEv("E1", "T0"), GEv("E2", "T1"), GEv("E3", "T2")}, Nested());
  ASSERT_NE(f.soln, nullptr);
  ZorTaskingMakeTaskTree(f.tasking, 1 | 8, NULL, f.options);
  EXPECT_TRUE(f.InTasking("E3"));
  EXPECT_EQ(ZorTaskAsst(f.Task("E3")), nullptr);
  for( const char *id : {"E1", "E2"} )
  {
    SCOPED_TRACE(id);
    EXPECT_EQ(ZorTaskAsst(f.Task(id)), f.Task("E3"));
    EXPECT_TRUE(ZorTaskAssignIsFixed(f.Task(id)));
    EXPECT_FALSE(f.InTasking(id));
  }
  EXPECT_EQ(ZorTaskingTaskCount(f.tasking), 1);

  /* flag 4 asks only for required avoid split constraints: nothing joins */
  TreeFixture g({GEv("E1", "T0"), GEv("E2", "T1"), GEv("E3", "T2")}, Nested());
  ASSERT_NE(g.soln, nullptr);
  ZorTaskingMakeTaskTree(g.tasking, 1 | 4, NULL, g.options);
  EXPECT_EQ(ZorTaskingTaskCount(g.tasking), 3);
  EXPECT_EQ(g.Domain("E3"), "A");
}

/* A preassigned task (given its resource first) and an unassigned one:
   the unassigned task stays a leader of its own. */
TEST(TaskTreeJobs, AvoidSplitPassesOverAssignedTasks)
{
  TreeFixture f({GEv("E1", "T0", "A"), GEv("E2", "T1")},
    zor_test::RfAvoidSplit("S", true, 1, "G"));
  ASSERT_NE(f.soln, nullptr);
  ZorTaskingMakeTaskTree(f.tasking, 13, NULL, f.options);
  EXPECT_EQ(RfHolds(f.Task("E1")), "A");
  EXPECT_EQ(ZorTaskAsst(f.Task("E2")), nullptr);
  EXPECT_TRUE(f.InTasking("E2"));
  EXPECT_FALSE(ZorTaskAssignIsFixed(f.Task("E2")));
}

/* E1 takes A alone at T0, E2 (A or B) is at T0 too and E3 (any teacher)
   at T1.  E2 joining E1 would leave a demand node unmatched, so under
   the resource invariant that operation is undone: E2 stays unassigned and
   in the tasking, and E3 then takes it as its leader. */
TEST(TaskTreeJobs, AvoidSplitUndoneJoinKeepsTheTaskInTheTasking)
{
  std::string cons =
    zor_test::RfPreferResources("PA", true, 10, {"E1"}, {"A"}) +
    zor_test::RfPreferResources("PAB", true, 10, {"E2"}, {"A", "B"}) +
    zor_test::RfAvoidSplit("S", true, 1, "G");
  std::vector<RfEvent> evs = {GEv("E1", "T0"), GEv("E2", "T0"),
    GEv("E3", "T1")};
  TreeFixture f(evs, cons, true, true);
  ASSERT_NE(f.soln, nullptr);
  ZorTaskingMakeTaskTree(f.tasking, 5, NULL, f.options);
  EXPECT_EQ(ZorSolnMatchingDefectCount(f.soln), 0);
  EXPECT_EQ(ZorTaskAsst(f.Task("E2")), nullptr);
  EXPECT_FALSE(ZorTaskAssignIsFixed(f.Task("E2")));
  EXPECT_TRUE(f.InTasking("E2"));
  EXPECT_TRUE(f.InTasking("E1"));
  EXPECT_EQ(ZorTaskAsst(f.Task("E3")), f.Task("E2"));
  EXPECT_TRUE(ZorTaskAssignIsFixed(f.Task("E3")));
  EXPECT_FALSE(f.InTasking("E3"));
  EXPECT_EQ(ZorTaskingTaskCount(f.tasking), 2);

  /* without the invariant E2 joins E1, and E3 joins E1 too */
  TreeFixture g(evs, cons, true, false);
  ASSERT_NE(g.soln, nullptr);
  ZorTaskingMakeTaskTree(g.tasking, 5, NULL, g.options);
  EXPECT_EQ(ZorTaskAsst(g.Task("E2")), g.Task("E1"));
  EXPECT_EQ(ZorTaskAsst(g.Task("E3")), g.Task("E1"));
  EXPECT_EQ(ZorTaskingTaskCount(g.tasking), 1);
}

/* Released followers take their leader's resource, unfixed, back in the
   tasking; with unassigned_only an assigned leader keeps them. */
TEST(TaskTreeJobs, AllowSplitAssignmentsReleasesFollowers)
{
  for( bool unassigned_only : {true, false} )
  {
    SCOPED_TRACE(unassigned_only);
    TreeFixture f({GEv("E1", "T0"), GEv("E2", "T1"), GEv("E3", "T2")},
      Nested());
    ASSERT_NE(f.soln, nullptr);
    ZorTaskingMakeTaskTree(f.tasking, 9, NULL, f.options);
    ASSERT_EQ(ZorTaskingTaskCount(f.tasking), 1);
    ASSERT_TRUE(ZorTaskAssignResource(f.Task("E3"), RfResource(f.soln, "A")));
    ZorTaskingAllowSplitAssignments(f.tasking, unassigned_only);
    for( const char *id : {"E1", "E2"} )
    {
      EXPECT_EQ(RfHolds(f.Task(id)), "A") << id;
      EXPECT_EQ(ZorTaskAssignIsFixed(f.Task(id)), unassigned_only) << id;
      EXPECT_EQ(f.InTasking(id), !unassigned_only) << id;
      if( !unassigned_only )
      {
        EXPECT_EQ(ZorTaskAsst(f.Task(id)),
          ZorSolnResourceCycleTask(f.soln, RfResource(f.soln, "A")))
          << id;
      }
    }
    EXPECT_EQ(ZorTaskAssignedToCount(f.Task("E3")), unassigned_only ? 2 : 0);
  }

  /* an unassigned leader's followers come back unassigned */
  TreeFixture f({GEv("E1", "T0"), GEv("E2", "T1"), GEv("E3", "T2")}, Nested());
  ASSERT_NE(f.soln, nullptr);
  ZorTaskingMakeTaskTree(f.tasking, 9, NULL, f.options);
  ZorTaskingAllowSplitAssignments(f.tasking, true);
  EXPECT_EQ(ZorTaskingTaskCount(f.tasking), 3);
  EXPECT_EQ(ZorTaskAsst(f.Task("E1")), nullptr);
  EXPECT_FALSE(ZorTaskAssignIsFixed(f.Task("E2")));
}

/* Enlarging removes the bounds of the tasks chosen and of their
   followers. */
TEST(TaskTreeJobs, EnlargeDomains)
{
  for( bool assigned : {false, true} )
  {
    SCOPED_TRACE(assigned);
    TreeFixture f({GEv("E1", "T0"), GEv("E2", "T1"), GEv("E3", "T2")},
      Nested());
    ASSERT_NE(f.soln, nullptr);
    ZorTaskingMakeTaskTree(f.tasking, 9, NULL, f.options);
    if( assigned )
    {
      ASSERT_TRUE(ZorTaskAssignResource(f.Task("E3"), RfResource(f.soln, "A")));
    }
    ZorTaskingEnlargeDomains(f.tasking, true);
    EXPECT_EQ(f.Domain("E3"), assigned ? "A" : "A B C");
    EXPECT_EQ(f.Domain("E2"), assigned ? "A B" : "A B C");
    ZorTaskingEnlargeDomains(f.tasking, false);
    EXPECT_EQ(f.Domain("E3"), "A B C");
    EXPECT_EQ(f.Domain("E2"), "A B C");
  }
}

/* Deleting a group stops at the first refused deletion: E3 follows E1,
   and E1's bound may not go while E3's domain is narrower than the
   type. */
TEST(TaskTreeJobs, TaskBoundGroupDeleteStopsAtARefusal)
{
  TreeFixture f({GEv("E1", "T0"), GEv("E2", "T1"), GEv("E3", "T2")}, "");
  ASSERT_NE(f.soln, nullptr);
  ZOR_RESOURCE_TYPE rt = ZorTaskingResourceType(f.tasking);
  auto group = [&](std::vector<const char *> ids) {
    ZorSolnResourceGroupBegin(f.soln, rt);
    for( const char *id : ids )
      ZorSolnResourceGroupAddResource(f.soln, RfResource(f.soln, id));
    return ZorSolnResourceGroupEnd(f.soln);
  };
  ZOR_TASK_BOUND b2 = ZorTaskBoundMake(f.soln, group({"A"}));
  ZOR_TASK_BOUND b1 = ZorTaskBoundMake(f.soln, group({"A"}));
  ZOR_TASK_BOUND b3 = ZorTaskBoundMake(f.soln, group({"A", "B"}));
  ASSERT_TRUE(ZorTaskAddTaskBound(f.Task("E2"), b2));
  ASSERT_TRUE(ZorTaskAddTaskBound(f.Task("E1"), b1));
  ASSERT_TRUE(ZorTaskAddTaskBound(f.Task("E3"), b3));
  ASSERT_TRUE(ZorTaskAssign(f.Task("E3"), f.Task("E1")));
  ZOR_TASK_BOUND_GROUP tbg = ZorTaskBoundGroupMake();
  for( ZOR_TASK_BOUND tb : {b2, b1, b3} )
    ZorTaskBoundGroupAddTaskBound(tbg, tb);
  EXPECT_EQ(ZorTaskBoundGroupTaskBound(tbg, 1), b1);
  EXPECT_FALSE(ZorTaskBoundGroupDelete(tbg));
  EXPECT_EQ(f.Domain("E2"), "A B C");
  EXPECT_EQ(f.Domain("E1"), "A");
  EXPECT_EQ(f.Domain("E3"), "A B");
}

/*****************************************************************************/
/*                                                                           */
/*  Tightening to partitions                                                 */
/*                                                                           */
/*****************************************************************************/

const char *const kPartIds[] = {"P0", "P1", "P2", "P3"};
const char *const kResIds[] = {"R00", "R01", "R02", "R10", "R11", "R12", "R20",
  "R21", "R22", "R30", "R31", "R32"};

/* Type Teacher with the partitions asked for, 3 resources in each; M at
   T0 may take R00 R01 R02 R10 (three quarters in P0), N at T2 R00 or R10
   (half in each); L0, L1 and L2 take P0's three resources at time
   busy_time */
struct PartFixture {
  ZOR_INSTANCE ins = NULL;
  ZOR_RESOURCE_TYPE rt = NULL;
  ZOR_RESOURCE_GROUP dm = NULL, dn = NULL;
  ZOR_SOLN soln = NULL;
  ZOR_OPTIONS options = ZorOptionsMake();

  PartFixture(int partitions, int busy_time)
  {
    static const char *const times[] = {"T0", "T1", "T2"};
    static const char *const loads[] = {"L0", "L1", "L2"};
    ZOR_TIME t[3];
    ZOR_RESOURCE r[12];
    ZOR_RESOURCE_GROUP p;
    ZOR_EVENT e;
    ZOR_EVENT_RESOURCE er;
    ins = ZorInstanceMakeBegin("Parts", NULL);
    for( int i = 0; i < 3; i++ )
      EXPECT_TRUE(ZorTimeMake(ins, times[i], times[i], false, &t[i]));
    EXPECT_TRUE(ZorResourceTypeMake(ins, "Teacher", "Teacher", true, &rt));
    for( int i = 0; i < partitions; i++ )
    {
      EXPECT_TRUE(ZorResourceGroupMake(rt, kPartIds[i], kPartIds[i], true, &p));
      for( int j = 0; j < 3; j++ )
        EXPECT_TRUE(ZorResourceMake(rt, kResIds[3 * i + j], kResIds[3 * i + j],
          p, &r[3 * i + j]));
    }
    EXPECT_TRUE(ZorResourceGroupMake(rt, "DM", "DM", false, &dm));
    for( int i : {0, 1, 2, 3} )
      ZorResourceGroupAddResource(dm, r[i]);
    EXPECT_TRUE(ZorResourceGroupMake(rt, "DN", "DN", false, &dn));
    for( int i : {0, 3} )
      ZorResourceGroupAddResource(dn, r[i]);
    EXPECT_TRUE(ZorEventMake(ins, "M", "M", NULL, 1, 1, NULL, &e));
    EXPECT_TRUE(ZorEventResourceMake(e, rt, NULL, "t", 1, &er));
    EXPECT_TRUE(ZorEventMake(ins, "N", "N", NULL, 1, 1, NULL, &e));
    EXPECT_TRUE(ZorEventResourceMake(e, rt, NULL, "t", 1, &er));
    for( int i = 0; i < 3; i++ )
    {
      EXPECT_TRUE(ZorEventMake(ins, loads[i], loads[i], NULL, 1, 1, NULL, &e));
      EXPECT_TRUE(ZorEventResourceMake(e, rt, r[i], "t", 1, &er));
    }
    ZorInstanceMakeEnd(ins, false);
    std::vector<RfEvent> evs = {{"M", 1, "T0", {}, {""}, "", ""},
      {"N", 1, "T2", {}, {""}, "", ""}};
    for( int i = 0; i < 3; i++ )
      evs.push_back({loads[i], 1, times[busy_time], {}, {""}, "", ""});
    soln = zor_test::RfSoln(ins, evs, true);
    ZorOptionsSetResourceInvariant(options, true);
    EXPECT_TRUE(
      ZorTaskAddTaskBound(RfTask(soln, "M"), ZorTaskBoundMake(soln, dm)));
    EXPECT_TRUE(
      ZorTaskAddTaskBound(RfTask(soln, "N"), ZorTaskBoundMake(soln, dn)));
  }
  ~PartFixture()
  {
    ZorSolnDelete(soln);
    ZorOptionsDelete(options);
  }
  std::string Domain(const char *id)
  {
    return zor_test::RfIds(ZorTaskDomain(RfTask(soln, id)));
  }
};

struct PartCase {
  const char *name;
  int partitions;
  int busy_time;
  bool typed;
  const char *m_domain;
  const char *n_domain;
  int bounds;
};

/* M lies three quarters in P0 and is tried only there: it keeps its full
   domain when P0's resources are all busy at its time.  N, half in P0 and
   half in P1, goes where the average free time is larger: P1, since P0's
   resources carry L0 to L2.  Three partitions, or a tasking without a
   type, add no bound; the preassigned tasks get their resources anyway. */
TEST(TaskTreePartitions, TightenToPartition)
{
  const PartCase cases[] = {
    {"FourPartitions", 4, 1, true, "R00 R01 R02", "R10", 2},
    {"PreferredPartitionBusy", 4, 0, true, "R00 R01 R02 R10", "R10", 1},
    {"ThreePartitions", 3, 1, true, "R00 R01 R02 R10", "R00 R10", 0},
    {"NoType", 4, 1, false, "R00 R01 R02 R10", "R00 R10", 0},
  };
  for( const PartCase &pc : cases )
  {
    SCOPED_TRACE(pc.name);
    PartFixture f(pc.partitions, pc.busy_time);
    ZOR_TASKING tasking =
      ZorTaskingMakeFromResourceType(f.soln, pc.typed ? f.rt : NULL);
    ZOR_TASK_BOUND_GROUP tbg = ZorTaskBoundGroupMake();
    EXPECT_TRUE(ZorTaskingTightenToPartition(tasking, tbg, f.options));
    EXPECT_EQ(f.Domain("M"), pc.m_domain);
    EXPECT_EQ(f.Domain("N"), pc.n_domain);
    EXPECT_EQ(ZorTaskBoundGroupTaskBoundCount(tbg), pc.bounds);
    EXPECT_EQ(RfHolds(RfTask(f.soln, "L2")), "R02");
    EXPECT_EQ(ZorSolnMatchingDefectCount(f.soln), 0);
    EXPECT_TRUE(ZorTaskBoundGroupDelete(tbg));
    EXPECT_EQ(f.Domain("M"), "R00 R01 R02 R10");
  }
}

TEST(TaskTreePartitions, DurationSupply)
{
  PartFixture f(4, 1);
  ZOR_RESOURCE_GROUP p0;
  ASSERT_TRUE(ZorResourceTypeRetrieveResourceGroup(f.rt, "P0", &p0));
  EXPECT_EQ(ZorResourceGroupDurationSupply(p0, f.soln), 9);
  EXPECT_EQ(ZorResourceGroupDurationSupply(f.dn, f.soln), 6);
}

} // namespace
