/*
 * test_resource_solvers_data.cpp - task trees, task groups and the first
 * resource solvers on archives: after a time-assignment-only general solve
 * the taskings hold exactly the unfixed tasks, the task groups partition
 * them into interchangeable sets, and most-constrained-first assignment or
 * packing, after the first stage's task trees, never adds a matching
 * defect and behaves repeatably.
 *
 * The suite runs on three small archives; with ZOR_EVERY_ARCHIVE=1 in the
 * environment it runs on every archive of the data folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <algorithm>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/xhstt_data.h"

namespace {

bool EveryArchive()
{
  const char *v = getenv("ZOR_EVERY_ARCHIVE");
  return v != NULL && std::string(v) == "1";
}

bool Chosen(const std::string &path)
{
  if( EveryArchive() )
    return true;
  for( const char *name :
    {"ArtificialSudoku4x4.xml", "BrazilInstance1.xml", "AustraliaTES99.xml"} )
    if( path.size() >= strlen(name) &&
      path.compare(path.size() - strlen(name), strlen(name), name) == 0 )
      return true;
  return false;
}

/* the times of the tasks in meets at or below task; false when one of
   them has no time */
bool Times(ZOR_TASK task, std::vector<int> *times)
{
  bool res = true;
  ZOR_MEET meet = ZorTaskMeet(task);
  if( meet != NULL )
  {
    if( ZorMeetAsstTime(meet) == NULL )
      res = false;
    else
      times->push_back(ZorTimeIndex(ZorMeetAsstTime(meet)));
  }
  for( int i = 0; i < ZorTaskAssignedToCount(task); i++ )
    res = Times(ZorTaskAssignedTo(task, i), times) && res;
  return res;
}

ZOR_TASKING TaskingOfType(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt)
{
  for( int i = 0; i < ZorSolnTaskingCount(soln); i++ )
    if( ZorTaskingResourceType(ZorSolnTasking(soln, i)) == rt )
      return ZorSolnTasking(soln, i);
  return NULL;
}

/* every task's resource, in solution order */
std::string Assignments(ZOR_SOLN soln)
{
  std::string res;
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_RESOURCE r = ZorTaskAsstResource(ZorSolnTask(soln, i));
    res += r == NULL ? "-" : ZorResourceId(r);
    res += ",";
  }
  return res;
}

int AssignedTasks(ZOR_TASKING tasking)
{
  int res = 0;
  for( int i = 0; i < ZorTaskingTaskCount(tasking); i++ )
    if( ZorTaskAsst(ZorTaskingTask(tasking, i)) != NULL )
      res++;
  return res;
}

void CheckTaskings(ZOR_SOLN soln)
{
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK task = ZorSolnTask(soln, i);
    if( ZorTaskIsCycleTask(task) )
      continue;
    ZOR_TASKING tasking = TaskingOfType(soln, ZorTaskResourceType(task));
    ASSERT_NE(tasking, nullptr);
    EXPECT_EQ(ZorTaskTasking(task) == tasking, !ZorTaskAssignIsFixed(task))
      << "task " << i;
  }
}

void CheckTaskGroups(ZOR_TASKING tasking)
{
  ZOR_TASK_GROUPS tgs = ZorTaskGroupsMakeFromTasking(tasking);
  std::vector<int> seen(ZorTaskingTaskCount(tasking), 0);
  for( int i = 0; i < ZorTaskGroupsTaskGroupCount(tgs); i++ )
  {
    ZOR_TASK_GROUP tg = ZorTaskGroupsTaskGroup(tgs, i);
    ASSERT_GT(ZorTaskGroupTaskCount(tg), 0);
    ZOR_TASK first = ZorTaskGroupTask(tg, 0);
    std::vector<int> first_times;
    bool first_timed = Times(first, &first_times);
    std::sort(first_times.begin(), first_times.end());
    for( int j = 0; j < ZorTaskGroupTaskCount(tg); j++ )
    {
      ZOR_TASK task = ZorTaskGroupTask(tg, j);
      ASSERT_EQ(ZorTaskTasking(task), tasking);
      seen[ZorTaskTaskingIndex(task)]++;
      EXPECT_EQ(ZorTaskTotalDuration(task), ZorTaskTotalDuration(first));
      EXPECT_EQ(ZorTaskTotalWorkload(task), ZorTaskTotalWorkload(first));
      EXPECT_TRUE(
        ZorResourceGroupEqual(ZorTaskDomain(task), ZorTaskDomain(first)));
      std::vector<int> times;
      bool timed = Times(task, &times);
      std::sort(times.begin(), times.end());
      if( timed && first_timed )
      {
        EXPECT_EQ(times, first_times);
      }
    }
  }
  for( int n : seen )
    EXPECT_EQ(n, 1);
  ZorTaskGroupsDelete(tgs);
}

/* a time-assignment-only solve, the checks, then the first stage's task
   trees and solvers on each tasking; the assignments made */
std::string SolveAndCheck(ZOR_INSTANCE ins)
{
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_OPTIONS options = ZorOptionsMake();
  ZorOptionsSetTimeAssignmentOnly(options, true);
  testing::internal::CaptureStderr();
  ZorGeneralSolve2014(soln, options);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("ZOR error:"), std::string::npos);
  CheckTaskings(soln);
  for( int i = 0; i < ZorSolnTaskingCount(soln); i++ )
    CheckTaskGroups(ZorSolnTasking(soln, i));

  for( int i = 0; i < ZorSolnTaskingCount(soln); i++ )
  {
    ZOR_TASKING tasking = ZorSolnTasking(soln, i);
    ZOR_RESOURCE_TYPE rt = ZorTaskingResourceType(tasking);
    SCOPED_TRACE(ZorResourceTypeId(rt));
    ZorTaskingMakeTaskTree(tasking, 15, NULL, options);
    int defects = ZorSolnMatchingDefectCount(soln);
    zor_cost cost = ZorSolnCost(soln);
    int assigned = AssignedTasks(tasking);
    if( ZorResourceTypeAvoidSplitAssignmentsCount(rt) == 0 )
    {
      EXPECT_TRUE(ZorMostConstrainedFirstAssignResources(tasking));
      if( AssignedTasks(tasking) > assigned )
      {
        EXPECT_LT(ZorCostCmp(ZorSolnCost(soln), cost), 0);
      }
      else
      {
        EXPECT_EQ(ZorSolnCost(soln), cost);
      }
    }
    else
    {
      EXPECT_TRUE(ZorResourcePackAssignResources(tasking));
      EXPECT_LE(ZorCostCmp(ZorSolnCost(soln), cost), 0);
    }
    EXPECT_LE(ZorSolnMatchingDefectCount(soln), defects);
    EXPECT_GE(AssignedTasks(tasking), assigned);
  }
  std::string res = Assignments(soln);
  ZorSolnDelete(soln);
  ZorOptionsDelete(options);
  return res;
}

class ResourceSolversArchiveTest : public zor_test::XhsttArchiveTest {};

TEST_P(ResourceSolversArchiveTest, TaskTreesGroupsAndFirstSolvers)
{
  ZOR_SKIP_WITHOUT_XHSTT_ARCHIVE(GetParam());
  ZOR_INSTANCE ins = zor_test::XhsttInstance(GetParam());
  ASSERT_NE(ins, nullptr);
  std::string first = SolveAndCheck(ins);
  if( HasFailure() )
    return;
  EXPECT_EQ(SolveAndCheck(ins), first);
}

INSTANTIATE_TEST_SUITE_P(Archives, ResourceSolversArchiveTest,
  ::testing::ValuesIn(zor_test::XhsttArchiveParams(&Chosen)),
  zor_test::XhsttParamName);

} // namespace
