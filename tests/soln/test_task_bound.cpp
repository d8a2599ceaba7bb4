/*
 * test_task_bound.cpp - task bounds: domains as intersections of bounds,
 * the add and delete rules of bounds on tasks, deleting a bound from all
 * its tasks at once, recycling, undo, and misuse.
 */
#include <gtest/gtest.h>
#include <string>
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "tests/support/soln_fixture.h"

namespace {

/* Teachers A, B, C with groups AB and BC, room R; event E (duration 1)
   with a teacher role "T". */
struct Fixture : zor_test::TeachersAndRoom {
  // The instance shared by every test of the suite, built once by Build; e and et are its only
  // event and that event's teacher role.
  ZOR_INSTANCE ins;
  ZOR_EVENT e;
  ZOR_EVENT_RESOURCE et;
};

// The single time T0, the teachers and room, E and its role are all made before ZorInstanceMakeEnd
// closes the instance; each make is checked with EXPECT_TRUE, so a failure is reported but
// building goes on.
void Build(Fixture &f)
{
  ZOR_TIME t;
  f.ins = ZorInstanceMakeBegin("Bounds", NULL);
  EXPECT_TRUE(ZorTimeMake(f.ins, "T0", NULL, false, &t));
  zor_test::AddTeachersAndRoom(f.ins, f);
  EXPECT_TRUE(ZorEventMake(f.ins, "E", NULL, NULL, 1, 1, NULL, &f.e));
  EXPECT_TRUE(ZorEventResourceMake(f.e, f.teacher, NULL, "T", 1, &f.et));
  ZorInstanceMakeEnd(f.ins, false);
}

// BuiltOnce runs Build at most once, so every test reads the same instance and fixture fields.
const Fixture &Small()
{
  return zor_test::BuiltOnce(&Build);
}

// Tests here use the soln and f that the SolnTest base supplies.
class TaskBoundTest : public zor_test::SolnTest<Fixture, Small> {
protected:
  // Each call makes a new duration-1 meet of E, so the returned teacher tasks never share a meet.
  ZOR_TASK NewTask()
  {
    return ZorTaskMake(soln, f.teacher, ZorMeetMake(soln, 1, f.e), f.et);
  }
  ZOR_RESOURCE_GROUP Single(ZOR_RESOURCE r)
  {
    return ZorResourceSingletonResourceGroup(r);
  }
  // Compares by content, not by group identity: the count must match and each listed resource must
  // be present, so a repeated entry such as {f.b, f.b} against {B} fails on the count.
  bool Equal(ZOR_RESOURCE_GROUP g, std::initializer_list<ZOR_RESOURCE> rs)
  {
    if( ZorResourceGroupResourceCount(g) != (int) rs.size() )
      return false;
    for( ZOR_RESOURCE r : rs )
      if( !ZorResourceGroupContains(g, r) )
        return false;
    return true;
  }
};

// With two bounds the domain is AB ∩ BC = {B}, a group checked by content; with one bound it is
// that bound's own group.
TEST_F(TaskBoundTest, DomainIsTheIntersectionOfTheBounds)
{
  ZOR_TASK t = NewTask();
  ZOR_TASK_BOUND b1 = ZorTaskBoundMake(soln, f.ab);
  ZOR_TASK_BOUND b2 = ZorTaskBoundMake(soln, f.bc);
  ASSERT_TRUE(ZorTaskAddTaskBound(t, b1));
  EXPECT_EQ(ZorTaskDomain(t), f.ab);
  ASSERT_TRUE(ZorTaskAddTaskBound(t, b2));
  EXPECT_TRUE(Equal(ZorTaskDomain(t), {f.b}));
  EXPECT_EQ(ZorTaskBoundTaskCount(b1), 1);
  EXPECT_EQ(ZorTaskBoundTask(b2, 0), t);

  // Removing b1 widens the domain back to b2's group, and b1 then lists no task.
  ASSERT_TRUE(ZorTaskDeleteTaskBound(t, b1));
  EXPECT_EQ(ZorTaskDomain(t), f.bc);
  EXPECT_EQ(ZorTaskBoundTaskCount(b1), 0);
  ASSERT_TRUE(ZorTaskDeleteTaskBound(t, b2));
  EXPECT_EQ(ZorTaskDomain(t), ZorResourceTypeFullResourceGroup(f.teacher));
}

/* Adding a bound: t holds (directly) the resource in the case's column. */
struct AddCase {
  const char *name;
  int holder; /* 0 none, 1 t assigned A directly, 2 cycle task A */
  int group;  /* 0 AB, 1 BC, 2 {A} */
  bool expected;
};

// For example, case 2 assigns A and offers BC, which lacks A, so both the check and the add must
// return false.
const AddCase kAddCases[] = {
  {"UnassignedTakesAnyGroupOfItsType", 0, 1, true},
  {"AssignedTakesAGroupHoldingItsResource", 1, 0, true},
  {"AssignedRefusesAGroupLackingItsResource", 1, 1, false},
  {"AssignedTakesTheSingletonOfItsResource", 1, 2, true},
  {"CycleTaskRefusesEveryBound", 2, 2, false},
};

class AddRules : public TaskBoundTest,
                 public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddRules, CheckAndAddAgree)
{
  const AddCase &c = GetParam();
  // Case 2 takes the solution's cycle task of A instead of a fresh task and assigns nothing to it.
  ZOR_TASK t = c.holder == 2 ? ZorSolnResourceCycleTask(soln, f.a) : NewTask();
  if( c.holder == 1 )
  {
    ASSERT_TRUE(ZorTaskAssignResource(t, f.a));
  }
  ZOR_RESOURCE_GROUP groups[3] = {f.ab, f.bc, Single(f.a)};
  ZOR_RESOURCE_GROUP before = ZorTaskDomain(t);
  ZOR_TASK_BOUND tb = ZorTaskBoundMake(soln, groups[c.group]);
  // The check runs first and must leave no trace, or the add that follows could answer
  // differently.
  EXPECT_EQ(ZorTaskAddTaskBoundCheck(t, tb), c.expected);
  EXPECT_EQ(ZorTaskAddTaskBound(t, tb), c.expected);
  // A refused add changes nothing: the domain is the same group, and neither side records the
  // link.
  if( !c.expected )
  {
    EXPECT_EQ(ZorTaskDomain(t), before);
    EXPECT_EQ(ZorTaskTaskBoundCount(t), 0);
    EXPECT_EQ(ZorTaskBoundTaskCount(tb), 0);
  }
}

// Each instance is named after its case, so a failure names the rule that broke.
INSTANTIATE_TEST_SUITE_P(Bounds, AddRules, ::testing::ValuesIn(kAddCases),
  [](const ::testing::TestParamInfo<AddCase> &info) {
    return std::string(info.param.name);
  });

// A child bounded to AB is assigned to a parent bounded to {A}; removing the parent's bound would
// widen it to the whole teacher group, which the child's AB no longer covers.
TEST_F(TaskBoundTest, DeletingAWideningBoundIsRefusedWhileAChildNeedsIt)
{
  ZOR_TASK parent = NewTask(), child = NewTask();
  ZOR_TASK_BOUND wide = ZorTaskBoundMake(soln, f.ab);
  ZOR_TASK_BOUND narrow = ZorTaskBoundMake(soln, Single(f.a));
  ASSERT_TRUE(ZorTaskAddTaskBound(child, wide));
  ASSERT_TRUE(ZorTaskAddTaskBound(parent, narrow));
  ASSERT_TRUE(ZorTaskAssign(child, parent));

  /* parent's domain would widen to everything, beyond child's AB */
  EXPECT_FALSE(ZorTaskDeleteTaskBoundCheck(parent, narrow));
  // The per-task and whole-bound deletes, and their checks, all refuse, and the state is
  // unchanged.
  EXPECT_FALSE(ZorTaskDeleteTaskBound(parent, narrow));
  EXPECT_FALSE(ZorTaskBoundDeleteCheck(narrow));
  EXPECT_FALSE(ZorTaskBoundDelete(narrow));
  EXPECT_EQ(ZorTaskDomain(parent), Single(f.a));
  EXPECT_EQ(ZorTaskBoundTaskCount(narrow), 1);

  /* the child's own bound may go: its domain only widens */
  EXPECT_TRUE(ZorTaskDeleteTaskBound(child, wide));
}

TEST_F(TaskBoundTest, BoundDeleteRemovesItFromEveryTaskOrFromNone)
{
  ZOR_TASK t1 = NewTask(), t2 = NewTask(), child = NewTask();
  ZOR_TASK_BOUND shared = ZorTaskBoundMake(soln, f.ab);
  ZOR_TASK_BOUND c_only = ZorTaskBoundMake(soln, f.ab);
  ASSERT_TRUE(ZorTaskAddTaskBound(t1, shared));
  ASSERT_TRUE(ZorTaskAddTaskBound(t2, shared));
  ASSERT_TRUE(ZorTaskAddTaskBound(child, c_only));
  // Because of this assignment, t2 may not widen past AB, and that blocks deleting shared.
  ASSERT_TRUE(ZorTaskAssign(child, t2));

  /* t2's child needs AB, so nothing happens, not even to t1 */
  EXPECT_FALSE(ZorTaskBoundDelete(shared));
  EXPECT_EQ(ZorTaskBoundTaskCount(shared), 2);
  EXPECT_EQ(ZorTaskDomain(t1), f.ab);

  // With the child unassigned, nothing blocks the delete, so shared leaves both tasks together.
  ASSERT_TRUE(ZorTaskUnAssign(child));
  // The size of the solution's bound list is taken here to show that the delete shrinks it by one.
  int bounds = MArraySize(soln->task_bounds);
  EXPECT_TRUE(ZorTaskBoundDelete(shared));
  EXPECT_EQ(ZorTaskTaskBoundCount(t1), 0);
  EXPECT_EQ(ZorTaskTaskBoundCount(t2), 0);
  EXPECT_EQ(ZorTaskDomain(t2), ZorResourceTypeFullResourceGroup(f.teacher));
  EXPECT_EQ(MArraySize(soln->task_bounds), bounds - 1);

  /* with no mark open, the record is free at once and made again next */
  EXPECT_EQ(ZorTaskBoundMake(soln, f.bc), shared);
  // The recycled record takes the new group and starts with no tasks.
  EXPECT_EQ(ZorTaskBoundResourceGroup(shared), f.bc);
  EXPECT_EQ(ZorTaskBoundTaskCount(shared), 0);
}

TEST_F(TaskBoundTest, UndoRestoresBoundsDomainsAndDeletedBounds)
{
  ZOR_TASK t = NewTask();
  ZOR_TASK_BOUND b1 = ZorTaskBoundMake(soln, f.ab);
  ASSERT_TRUE(ZorTaskAddTaskBound(t, b1));
  // The mark opens after b1 is added, so undoing returns to a task holding b1 alone.
  ZOR_MARK mark = ZorMarkBegin(soln);
  ZOR_TASK_BOUND b2 = ZorTaskBoundMake(soln, f.bc);
  ASSERT_TRUE(ZorTaskAddTaskBound(t, b2));
  ASSERT_TRUE(ZorTaskBoundDelete(b1));
  EXPECT_EQ(ZorTaskDomain(t), f.bc);
  EXPECT_EQ(ZorTaskBoundReferenceCount(b1), 1); /* held by the log */
  // Passing true undoes everything done since the mark: b2's add and making, and b1's deletion.
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorTaskDomain(t), f.ab);
  ASSERT_EQ(ZorTaskTaskBoundCount(t), 1);
  EXPECT_EQ(ZorTaskTaskBound(t, 0), b1);
  EXPECT_EQ(ZorTaskBoundTask(b1, 0), t);
  EXPECT_EQ(ZorTaskBoundSoln(b1), soln);
  // The restored b1 sits again at its recorded index in the solution's list.
  EXPECT_EQ(MArrayGet(soln->task_bounds, ZorTaskBoundSolnIndex(b1)), b1);
  /* b2's making was undone: its record is free and made again next */
  EXPECT_EQ(ZorTaskBoundMake(soln, f.ab), b2);
}

TEST_F(TaskBoundTest, DeletingATaskLeavesItsSharedBoundsToTheOthers)
{
  ZOR_TASK gone = NewTask(), kept = NewTask(), child = NewTask();
  ZOR_TASK_BOUND shared = ZorTaskBoundMake(soln, f.ab);
  ZOR_TASK_BOUND narrow = ZorTaskBoundMake(soln, f.bc);
  ASSERT_TRUE(ZorTaskAddTaskBound(gone, shared));
  ASSERT_TRUE(ZorTaskAddTaskBound(gone, narrow));
  ASSERT_TRUE(ZorTaskAddTaskBound(kept, shared));
  ASSERT_TRUE(ZorTaskAddTaskBound(kept, narrow));
  ASSERT_TRUE(ZorTaskAssign(child, kept));
  // Deleting a task drops it from each of its bounds, while kept keeps both bounds, its {B} domain
  // and its child.
  ZorTaskDelete(gone);
  EXPECT_EQ(ZorTaskBoundTaskCount(shared), 1);
  EXPECT_EQ(ZorTaskBoundTask(narrow, 0), kept);
  EXPECT_EQ(ZorTaskTaskBoundCount(kept), 2);
  EXPECT_TRUE(Equal(ZorTaskDomain(kept), {f.b}));
  EXPECT_EQ(ZorTaskAsst(child), kept);
}

// Each EXPECT_DEATH matches the fatal message the misuse prints.
TEST_F(TaskBoundTest, MisuseIsFatal)
{
  ZOR_TASK t = NewTask();
  ZOR_TASK_BOUND other = ZorTaskBoundMake(soln, f.ab);
  EXPECT_DEATH(ZorTaskBoundMake(soln, NULL),
    "ZOR error: ZorTaskBoundMake: rg == NULL");
  // A bound on the room's singleton has the wrong resource type for a teacher task.
  EXPECT_DEATH(
    ZorTaskAddTaskBound(t,
      ZorTaskBoundMake(soln, ZorResourceSingletonResourceGroup(f.r))),
    "ZOR error: ZorTaskAddTaskBoundCheck: rg has wrong type");
  // other was made but never added to t.
  EXPECT_DEATH(ZorTaskDeleteTaskBound(t, other),
    "ZOR error: ZorTaskDeleteTaskBoundCheck:  task does not contain tb");
}

} // namespace
