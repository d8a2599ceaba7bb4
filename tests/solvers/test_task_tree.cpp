/*
 * test_task_tree.cpp - one tasking per resource type, in the order that
 * puts wholly preassigned types first and types with more avoid split
 * assignments constraints next, each with its preassignments made.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"
#include "tests/support/test_support.h"

namespace {

std::string Type(const char *id)
{
  return std::string("<ResourceType Id=\"") + id + "\"><Name>" + id +
    "</Name></ResourceType>";
}

std::string Resource(const char *id, const char *type)
{
  return std::string("<Resource Id=\"") + id + "\"><Name>" + id + "</Name>"
    "<ResourceType Reference=\"" + type + "\"/></Resource>\n";
}

std::string Split(const char *id, const char *role)
{
  return std::string("<AvoidSplitAssignmentsConstraint Id=\"") + id +
    "\"><Name>" + id + "</Name><Required>true</Required><Weight>1</Weight>"
    "<CostFunction>Linear</CostFunction><AppliesTo><EventGroups>"
    "<EventGroup Reference=\"G\"/></EventGroups></AppliesTo><Role>" + role +
    "</Role></AvoidSplitAssignmentsConstraint>\n";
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
    event_resources + "</Event>\n"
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
  static const char *const tasks[] = {"E1:X E2:X", "E1:- E2:-", "E1:- E2:-",
    "E1:- E2:-"};
  ASSERT_EQ(ZorSolnTaskingCount(soln), 4);
  for( int i = 0; i < 4; i++ )
  {
    ZOR_TASKING tasking = ZorSolnTasking(soln, i);
    EXPECT_STREQ(ZorResourceTypeId(ZorTaskingResourceType(tasking)),
      order[i]);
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
  ZorTaskingDelete(all);  /* a task lies in one tasking at most */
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

}  // namespace
