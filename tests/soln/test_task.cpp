/*
 * test_task.cpp - tasks: cycle tasks, the move rules and their Check
 * twins, chains of tasks and the resource they hold, the resource and
 * event-resource records' task lists, workloads, fixing, deletion and
 * recycling, taskings, undo of task operations, writing and debug output.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "tests/support/soln_fixture.h"

namespace {

using zor_test::kTimeIds;

/* Six times; teachers A, B, C (groups AB and BC) and room R; events
   E (duration 2: roles "T" teacher and "R" room), W (duration 3: "w3"
   teacher of workload 3 and "w1" of workload 1) and P (duration 1: "P"
   preassigned teacher A). */
struct Fixture : zor_test::TeachersAndRoom {
  // Handles to the instance that Build makes, its three events and their five event resources;
  // tests reach them through f, and e, w and p are the events whose meets the tests make.
  ZOR_INSTANCE ins;
  ZOR_EVENT e, w, p;
  ZOR_EVENT_RESOURCE et, er, w3, w1, pa;
};

// Each Make call is wrapped in EXPECT_TRUE, so a failed make is reported but Build goes on.
// ZorInstanceMakeEnd runs only after all six times, the resources, the three events and their
// event resources are made. P's event resource is the only one given a resource (teacher A); the
// rest are left open.
void Build(Fixture &f)
{
  ZOR_TIME t;
  int i;
  f.ins = ZorInstanceMakeBegin("Tasks", NULL);
  for( i = 0; i < 6; i++ )
    EXPECT_TRUE(ZorTimeMake(f.ins, kTimeIds[i], NULL, false, &t));
  zor_test::AddTeachersAndRoom(f.ins, f);
  EXPECT_TRUE(ZorEventMake(f.ins, "E", NULL, NULL, 2, 2, NULL, &f.e));
  EXPECT_TRUE(ZorEventResourceMake(f.e, f.teacher, NULL, "T", 2, &f.et));
  EXPECT_TRUE(ZorEventResourceMake(f.e, f.room, NULL, "R", 2, &f.er));
  EXPECT_TRUE(ZorEventMake(f.ins, "W", NULL, NULL, 3, 3, NULL, &f.w));
  EXPECT_TRUE(ZorEventResourceMake(f.w, f.teacher, NULL, "w3", 3, &f.w3));
  EXPECT_TRUE(ZorEventResourceMake(f.w, f.teacher, NULL, "w1", 1, &f.w1));
  EXPECT_TRUE(ZorEventMake(f.ins, "P", NULL, NULL, 1, 1, NULL, &f.p));
  EXPECT_TRUE(ZorEventResourceMake(f.p, f.teacher, f.a, "P", 1, &f.pa));
  ZorInstanceMakeEnd(f.ins, false);
}

// Gives back the Fixture that zor_test::BuiltOnce returns for Build, by const reference, so tests
// can read the instance but not change it.
const Fixture &Small()
{
  return zor_test::BuiltOnce(&Build);
}

// Every test here gets soln and f from SolnTest, built over Small; the helpers below only wrap
// library calls on soln.
class TaskTest : public zor_test::SolnTest<Fixture, Small> {
protected:
  /* A task of the teacher role of a new meet of E. */
  ZOR_TASK TeacherTask()
  {
    // Each call makes a new meet of duration 2 of event E and one teacher task in it for role T.
    // Repeated calls therefore give tasks in separate meets that don't share a meet index or
    // demand.
    return ZorTaskMake(soln, f.teacher, ZorMeetMake(soln, 2, f.e), f.et);
  }

  // The cycle task standing for r; a task whose chain of targets ends here holds resource r, as
  // the tests below check.
  ZOR_TASK Cycle(ZOR_RESOURCE r) { return ZorSolnResourceCycleTask(soln, r); }

  // Collects r's assigned-task record in index order, so a test can compare a whole ordering with
  // one vector equality, e.g. {t0, t3, t2} after a removal.
  std::vector<ZOR_TASK> Assigned(ZOR_RESOURCE r)
  {
    std::vector<ZOR_TASK> res;
    for( int i = 0; i < ZorResourceAssignedTaskCount(soln, r); i++ )
      res.push_back(ZorResourceAssignedTask(soln, r, i));
    return res;
  }

  // Captures ZorTaskDebug output as a string through a POSIX memory stream; the -1 is passed to
  // ZorTaskDebug as given.
  std::string Debug(ZOR_TASK task, int verbosity)
  {
    char *buf = NULL;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    ZorTaskDebug(task, verbosity, -1, fp);
    // buf and len are only final after fclose, so the string is built after it; the buffer then
    // belongs to the caller and is freed with free.
    fclose(fp);
    std::string res(buf);
    free(buf);
    return res;
  }
};

// A fresh solution has only cycle tasks, one per resource in the order A, B, C, R. Each has no
// meet and duration 0, is fixed, and is its own root. Its domain is its resource's singleton
// group.
TEST_F(TaskTest, CycleTasksComeFirstFixedAndHoldingTheirResources)
{
  ZOR_RESOURCE rs[4] = {f.a, f.b, f.c, f.r};
  ASSERT_EQ(ZorSolnTaskCount(soln), 4);
  for( int i = 0; i < 4; i++ )
  {
    ZOR_TASK t = ZorSolnTask(soln, i);
    SCOPED_TRACE(i);
    EXPECT_EQ(Cycle(rs[i]), t);
    EXPECT_TRUE(ZorTaskIsCycleTask(t));
    EXPECT_TRUE(ZorTaskAssignIsFixed(t));
    EXPECT_EQ(ZorTaskAsstResource(t), rs[i]);
    EXPECT_EQ(ZorTaskDomain(t), ZorResourceSingletonResourceGroup(rs[i]));
    EXPECT_EQ(ZorTaskMeet(t), (ZOR_MEET) NULL);
    EXPECT_EQ(ZorTaskDuration(t), 0);
    EXPECT_EQ(ZorTaskRoot(t), t);
  }
  EXPECT_EQ(ZorTaskResourceType(Cycle(f.r)), f.room);
}

// A new task of E's role T is unassigned. Its domain is the whole teacher type because role T has
// no preassigned resource.
TEST_F(TaskTest, NewTaskIsUnassignedWithItsTypesFullDomain)
{
  ZOR_MEET m = ZorMeetMake(soln, 2, f.e);
  ZOR_TASK t = ZorTaskMake(soln, f.teacher, m, f.et);
  EXPECT_EQ(ZorTaskMeet(t), m);
  EXPECT_EQ(ZorMeetTask(m, 0), t);
  EXPECT_EQ(ZorTaskMeetIndex(t), 0);
  // Demand 2 is the meet's duration times its single task.
  EXPECT_EQ(ZorMeetDemand(m), 2);
  EXPECT_EQ(ZorTaskDuration(t), 2);
  EXPECT_EQ(ZorTaskEventResource(t), f.et);
  EXPECT_EQ(ZorTaskDomain(t), ZorResourceTypeFullResourceGroup(f.teacher));
  EXPECT_FALSE(ZorTaskIsCycleTask(t));
  EXPECT_EQ(ZorTaskAsst(t), (ZOR_TASK) NULL);
  EXPECT_EQ(ZorTaskAsstResource(t), (ZOR_RESOURCE) NULL);
  EXPECT_FALSE(ZorTaskIsPreassigned(t, NULL));
  EXPECT_EQ(ZorTaskTaskBoundCount(t), 0);
  EXPECT_EQ(ZorEventResourceTaskCount(soln, f.et), 1);
  EXPECT_EQ(ZorEventResourceTask(soln, f.et, 0), t);
  ZOR_TASK found = NULL;
  // Lookup by event resource finds the task, but er (the room role) finds nothing because no room
  // task was made in this meet. Lookup by role name "T" finds the same task.
  EXPECT_TRUE(ZorMeetFindTask(m, f.et, &found));
  EXPECT_EQ(found, t);
  EXPECT_FALSE(ZorMeetFindTask(m, f.er, &found));
  EXPECT_TRUE(ZorMeetRetrieveTask(m, "T", &found));
  EXPECT_EQ(found, t);
}

// P's event resource names teacher A, so the new task starts with one task bound on A's singleton
// group. That bound makes its domain {A}: assigning B is refused and assigning A succeeds.
TEST_F(TaskTest, PreassignedTaskStartsBoundToItsResource)
{
  ZOR_TASK t = ZorTaskMake(soln, f.teacher, ZorMeetMake(soln, 1, f.p), f.pa);
  ZOR_RESOURCE r = NULL;
  EXPECT_TRUE(ZorTaskIsPreassigned(t, &r));
  EXPECT_EQ(r, f.a);
  EXPECT_EQ(ZorTaskDomain(t), ZorResourceSingletonResourceGroup(f.a));
  ASSERT_EQ(ZorTaskTaskBoundCount(t), 1);
  EXPECT_EQ(ZorTaskBoundResourceGroup(ZorTaskTaskBound(t, 0)),
    ZorResourceSingletonResourceGroup(f.a));
  EXPECT_FALSE(ZorTaskAssignResource(t, f.b));
  EXPECT_TRUE(ZorTaskAssignResource(t, f.a));
  EXPECT_EQ(ZorTaskAsstResource(t), f.a);
}

/* The move rules: each case arranges two fresh teacher tasks t1 and t2
   (and a third, t3), then runs one operation through its Check twin and
   itself; a refusal must change nothing. */
struct Tasks {
  // Bundle handed to every setup, check and run function, so the cases can be a table of plain
  // function pointers; f points at the shared fixture.
  ZOR_SOLN soln;
  const Fixture *f;
  ZOR_TASK t1, t2, t3;
};

// name becomes the test name suffix, so it must stay a valid identifier. setup arranges t1, t2 and
// t3. check is the Check twin and run the operation itself. expected is what both must return.
struct MoveCase {
  const char *name;
  void (*setup)(Tasks &x);
  bool (*check)(Tasks &x);
  bool (*run)(Tasks &x);
  bool expected;
};

// Same as TaskTest::Cycle, for free functions and lambdas that have no test object.
ZOR_TASK CycleOf(Tasks &x, ZOR_RESOURCE r)
{
  return ZorSolnResourceCycleTask(x.soln, r);
}

// The setups use ASSERT_TRUE, which inside a void helper only returns from the helper. The test
// therefore checks HasFatalFailure afterwards.
void NoSetup(Tasks &) {}
void T1HasA(Tasks &x)
{
  ASSERT_TRUE(ZorTaskAssignResource(x.t1, x.f->a));
}
// The AB bound narrows t1's domain to teachers A and B. C then lies outside it, and t1 can't be
// placed under the still-unbounded, wider t2.
void T1BoundToAB(Tasks &x)
{
  ASSERT_TRUE(ZorTaskAddTaskBound(x.t1, ZorTaskBoundMake(x.soln, x.f->ab)));
}
void T2UnderT1(Tasks &x)
{
  ASSERT_TRUE(ZorTaskAssign(x.t2, x.t1));
}
// Both tasks end up targeting A's cycle task, so swapping them would exchange identical targets;
// that case expects a refusal.
void T1AndT2HaveA(Tasks &x)
{
  T1HasA(x);
  ASSERT_TRUE(ZorTaskAssignResource(x.t2, x.f->a));
}
void T1HasAFixed(Tasks &x)
{
  T1HasA(x);
  ZorTaskAssignFix(x.t1);
}
// Builds the chain t3 -> t2 -> t1 -> cycle task of A. It is used both to move t2 straight to A
// while it already holds A through t1 (allowed) and to put t2 under its own grandchild t3
// (refused).
void T3UnderT2UnderT1AndT1HasA(Tasks &x)
{
  T1HasA(x);
  T2UnderT1(x);
  ASSERT_TRUE(ZorTaskAssign(x.t3, x.t2));
}

// Assign needs an unassigned task, while Move accepts an assigned one, so the two "WhenAssigned"
// cases differ. A task can't move to the target it already has, to itself, or under its own
// descendants. Cycle tasks can neither move nor be unassigned. Swapping with a fixed task is
// refused.
const MoveCase kMoveCases[] = {
  {"AssignResourceInDomain", NoSetup,
    [](Tasks &x) { return ZorTaskAssignResourceCheck(x.t1, x.f->a); },
    [](Tasks &x) { return ZorTaskAssignResource(x.t1, x.f->a); }, true},
  {"AssignResourceOutsideBoundDomain", T1BoundToAB,
    [](Tasks &x) { return ZorTaskAssignResourceCheck(x.t1, x.f->c); },
    [](Tasks &x) { return ZorTaskAssignResource(x.t1, x.f->c); }, false},
  {"AssignResourceOfAnotherType", NoSetup,
    [](Tasks &x) { return ZorTaskAssignResourceCheck(x.t1, x.f->r); },
    [](Tasks &x) { return ZorTaskAssignResource(x.t1, x.f->r); }, false},
  {"AssignResourceWhenAssigned", T1HasA,
    [](Tasks &x) { return ZorTaskAssignResourceCheck(x.t1, x.f->b); },
    [](Tasks &x) { return ZorTaskAssignResource(x.t1, x.f->b); }, false},
  {"MoveResourceWhenAssigned", T1HasA,
    [](Tasks &x) { return ZorTaskMoveResourceCheck(x.t1, x.f->b); },
    [](Tasks &x) { return ZorTaskMoveResource(x.t1, x.f->b); }, true},
  {"MoveResourceToTheSameCycleTask", T1HasA,
    [](Tasks &x) { return ZorTaskMoveResourceCheck(x.t1, x.f->a); },
    [](Tasks &x) { return ZorTaskMoveResource(x.t1, x.f->a); }, false},
  {"MoveResourceHeldThroughAnotherTask", T3UnderT2UnderT1AndT1HasA,
    [](Tasks &x) { return ZorTaskMoveResourceCheck(x.t2, x.f->a); },
    [](Tasks &x) { return ZorTaskMoveResource(x.t2, x.f->a); }, true},
  {"UnAssignUnassigned", NoSetup,
    [](Tasks &x) { return ZorTaskUnAssignCheck(x.t1); },
    [](Tasks &x) { return ZorTaskUnAssign(x.t1); }, false},
  {"UnAssignResourceAssigned", T1HasA,
    [](Tasks &x) { return ZorTaskUnAssignResourceCheck(x.t1); },
    [](Tasks &x) { return ZorTaskUnAssignResource(x.t1); }, true},
  {"UnAssignFixed", T1HasAFixed,
    [](Tasks &x) { return ZorTaskUnAssignCheck(x.t1); },
    [](Tasks &x) { return ZorTaskUnAssign(x.t1); }, false},
  {"MoveCycleTask", NoSetup,
    [](Tasks &x) { return ZorTaskMoveCheck(CycleOf(x, x.f->a), x.t1); },
    [](Tasks &x) { return ZorTaskMove(CycleOf(x, x.f->a), x.t1); }, false},
  {"UnAssignCycleTask", NoSetup,
    [](Tasks &x) { return ZorTaskUnAssignCheck(CycleOf(x, x.f->b)); },
    [](Tasks &x) { return ZorTaskUnAssign(CycleOf(x, x.f->b)); }, false},
  {"AssignToAnUnassignedTask", NoSetup,
    [](Tasks &x) { return ZorTaskAssignCheck(x.t2, x.t1); },
    [](Tasks &x) { return ZorTaskAssign(x.t2, x.t1); }, true},
  {"AssignToANarrowerTask", T1BoundToAB,
    [](Tasks &x) { return ZorTaskAssignCheck(x.t2, x.t1); },
    [](Tasks &x) { return ZorTaskAssign(x.t2, x.t1); }, true},
  {"AssignToAWiderTask", T1BoundToAB,
    [](Tasks &x) { return ZorTaskAssignCheck(x.t1, x.t2); },
    [](Tasks &x) { return ZorTaskAssign(x.t1, x.t2); }, false},
  {"MoveToItself", NoSetup,
    [](Tasks &x) { return ZorTaskMoveCheck(x.t1, x.t1); },
    [](Tasks &x) { return ZorTaskMove(x.t1, x.t1); }, false},
  {"MoveBelowItsOwnChild", T2UnderT1,
    [](Tasks &x) { return ZorTaskMoveCheck(x.t1, x.t2); },
    [](Tasks &x) { return ZorTaskMove(x.t1, x.t2); }, false},
  {"MoveBelowItsGrandchild", T3UnderT2UnderT1AndT1HasA,
    [](Tasks &x) { return ZorTaskMoveCheck(x.t2, x.t3); },
    [](Tasks &x) { return ZorTaskMove(x.t2, x.t3); }, false},
  {"SwapDifferentTargets", T1HasA,
    [](Tasks &x) { return ZorTaskSwapCheck(x.t1, x.t2); },
    [](Tasks &x) { return ZorTaskSwap(x.t1, x.t2); }, true},
  {"SwapTheSameTarget", T1AndT2HaveA,
    [](Tasks &x) { return ZorTaskSwapCheck(x.t1, x.t2); },
    [](Tasks &x) { return ZorTaskSwap(x.t1, x.t2); }, false},
  {"SwapWithAFixedTask", T1HasAFixed,
    [](Tasks &x) { return ZorTaskSwapCheck(x.t1, x.t2); },
    [](Tasks &x) { return ZorTaskSwap(x.t1, x.t2); }, false},
};

/* What a refused operation must leave alone. */
struct TaskView {
  // The four things a refused operation must leave as they were: target task, resource, domain and
  // fixed flag.
  ZOR_TASK target;
  ZOR_RESOURCE resource;
  ZOR_RESOURCE_GROUP domain;
  bool fixed;
  // Compares all four fields by identity; the test uses it through EXPECT_TRUE.
  bool operator==(const TaskView &o) const
  {
    return target == o.target && resource == o.resource && domain == o.domain &&
      fixed == o.fixed;
  }
};

// Takes the snapshot from the library's current answers, so a later View shows any change.
TaskView View(ZOR_TASK t)
{
  return {ZorTaskAsst(t), ZorTaskAsstResource(t), ZorTaskDomain(t),
    ZorTaskAssignIsFixed(t)};
}

class TaskMoveRules : public TaskTest,
                      public ::testing::WithParamInterface<MoveCase> {};

// Check runs before the operation on the same state. For refusals, all three tasks are compared
// with their snapshots, including t3, which only some setups touch.
TEST_P(TaskMoveRules, CheckAndOperationAgreeAndRefusalChangesNothing)
{
  const MoveCase &c = GetParam();
  // Three fresh teacher tasks, each in its own meet of E, so no case's setup leaks into another.
  Tasks x = {soln, &f, TeacherTask(), TeacherTask(), TeacherTask()};
  c.setup(x);
  // Stops here when a setup's ASSERT failed, since that failure only returned from the helper.
  ASSERT_FALSE(HasFatalFailure());
  TaskView before[3] = {View(x.t1), View(x.t2), View(x.t3)};
  EXPECT_EQ(c.check(x), c.expected);
  EXPECT_EQ(c.run(x), c.expected);
  if( !c.expected )
  {
    EXPECT_TRUE(View(x.t1) == before[0]);
    EXPECT_TRUE(View(x.t2) == before[1]);
    EXPECT_TRUE(View(x.t3) == before[2]);
  }
}

// The lambda names each instance after its case, e.g. .../AssignResourceInDomain.
INSTANTIATE_TEST_SUITE_P(Tasks, TaskMoveRules, ::testing::ValuesIn(kMoveCases),
  [](const ::testing::TestParamInfo<MoveCase> &info) {
    return std::string(info.param.name);
  });

// Three tasks chained under one another hold no resource until the top one gets one; unassigning
// the resource in the middle drops it for everything below.
TEST_F(TaskTest, TaskTreeGetsItsResourceTargetFirstAndLosesItTogether)
{
  ZOR_TASK t1 = TeacherTask(), t2 = TeacherTask(), t3 = TeacherTask();
  ASSERT_TRUE(ZorTaskAssign(t2, t1));
  ASSERT_TRUE(ZorTaskAssign(t3, t2));
  EXPECT_EQ(ZorTaskAsstResource(t2), (ZOR_RESOURCE) NULL);
  EXPECT_EQ(ZorTaskRoot(t3), t1);
  // 6 is three tasks of duration 2 each, summed down the tree from t1.
  EXPECT_EQ(ZorTaskTotalDuration(t1), 6);

  // Giving t1 resource B passes B to t2 and t3 as well. The root of t3 becomes B's cycle task, and
  // B's record lists all three in chain order.
  ASSERT_TRUE(ZorTaskAssignResource(t1, f.b));
  EXPECT_EQ(ZorTaskAsstResource(t3), f.b);
  EXPECT_EQ(ZorTaskRoot(t3), Cycle(f.b));
  EXPECT_EQ(Assigned(f.b), (std::vector<ZOR_TASK>{t1, t2, t3}));
  ZOR_TASK held = NULL;
  EXPECT_TRUE(ZorMeetContainsResourceAssignment(ZorTaskMeet(t3), f.b, &held));
  EXPECT_EQ(held, t3);

  /* t2 moves straight to B's cycle task: it keeps B, and so does t3 */
  ASSERT_TRUE(ZorTaskMoveResource(t2, f.b));
  // After the move, t2 targets B's cycle task directly; t1 also still holds B, so B's record keeps
  // three tasks.
  EXPECT_EQ(ZorTaskAsst(t2), Cycle(f.b));
  EXPECT_EQ(ZorTaskAsstResource(t3), f.b);
  EXPECT_EQ(ZorResourceAssignedTaskCount(soln, f.b), 3);

  // Only t2's link is cut: t2 and t3 lose B, while t1 keeps it.
  ASSERT_TRUE(ZorTaskUnAssignResource(t2));
  EXPECT_EQ(ZorTaskAsstResource(t2), (ZOR_RESOURCE) NULL);
  EXPECT_EQ(ZorTaskAsstResource(t3), (ZOR_RESOURCE) NULL);
  EXPECT_EQ(Assigned(f.b), (std::vector<ZOR_TASK>{t1}));
}

// C's record starts as [t0, t1, t2, t3]; removing t1 moves the last entry t3 into index 1, giving
// [t0, t3, t2]. The record's order is therefore not assignment order once removals happen.
TEST_F(TaskTest, ResourceRecordRemovalMovesTheLastTaskIntoTheGap)
{
  ZOR_TASK t[4];
  for( int i = 0; i < 4; i++ )
  {
    t[i] = TeacherTask();
    ASSERT_TRUE(ZorTaskAssignResource(t[i], f.c));
  }
  ASSERT_TRUE(ZorTaskUnAssign(t[1]));
  EXPECT_EQ(Assigned(f.c), (std::vector<ZOR_TASK>{t[0], t[3], t[2]}));
}

// Swap exchanges the two targets: t1 goes to B, t2 to A, and A's record then holds only t2.
TEST_F(TaskTest, SwapExchangesTargets)
{
  ZOR_TASK t1 = TeacherTask(), t2 = TeacherTask();
  ASSERT_TRUE(ZorTaskAssignResource(t1, f.a));
  ASSERT_TRUE(ZorTaskAssignResource(t2, f.b));
  ASSERT_TRUE(ZorTaskSwap(t1, t2));
  EXPECT_EQ(ZorTaskAsstResource(t1), f.b);
  EXPECT_EQ(ZorTaskAsstResource(t2), f.a);
  EXPECT_EQ(Assigned(f.a), (std::vector<ZOR_TASK>{t2}));
}

/* Workload = meet duration x event resource workload / event duration, in
   single precision. */
TEST_F(TaskTest, WorkloadIsComputedInSinglePrecision)
{
  // A meet of duration 2 of event W (duration 3). Role w3 (workload 3) gets 2 x 3 / 3 = 2, and
  // role w1 (workload 1) gets 2 x 1 / 3 ≈ 0.667.
  ZOR_MEET m = ZorMeetMake(soln, 2, f.w);
  ZOR_TASK t3 = ZorTaskMake(soln, f.teacher, m, f.w3);
  ZOR_TASK t1 = ZorTaskMake(soln, f.teacher, m, f.w1);
  float two = 2.0f, one = 1.0f, three = 3.0f;
  EXPECT_EQ(ZorTaskWorkload(t3), 2.0f);
  // The expected value is written as the same float expression, so EXPECT_EQ can compare exactly
  // rather than within a tolerance.
  EXPECT_EQ(ZorTaskWorkload(t1), two * one / three);
  EXPECT_EQ(ZorTaskWorkload(Cycle(f.a)), 0.0f);
  ASSERT_TRUE(ZorTaskAssign(t1, t3));
  // The total workload of t3 adds the workload of t1 hanging under it: 2 + 2/3.
  EXPECT_EQ(ZorTaskTotalWorkload(t3), 2.0f + two * one / three);
  // A task made with no event resource has workload 0 and reports no event resource.
  ZOR_TASK bare = ZorTaskMake(soln, f.teacher, m, NULL);
  EXPECT_EQ(ZorTaskWorkload(bare), 0.0f);
  EXPECT_EQ(ZorTaskEventResource(bare), (ZOR_EVENT_RESOURCE) NULL);
}

// The search starts at the task itself and moves up past fixed tasks. It returns NULL when every
// task up to the cycle task is fixed, and cycle tasks themselves are never returned.
TEST_F(TaskTest, FirstUnFixedWalksUpTheChain)
{
  ZOR_TASK t1 = TeacherTask(), t2 = TeacherTask();
  ASSERT_TRUE(ZorTaskAssign(t2, t1));
  EXPECT_EQ(ZorTaskFirstUnFixed(t2), t2);
  ZorTaskAssignFix(t2);
  EXPECT_EQ(ZorTaskFirstUnFixed(t2), t1);
  ASSERT_TRUE(ZorTaskAssignResource(t1, f.a));
  ZorTaskAssignFix(t1);
  EXPECT_EQ(ZorTaskFirstUnFixed(t2), (ZOR_TASK) NULL);
  ZorTaskAssignUnFix(t1);
  EXPECT_EQ(ZorTaskFirstUnFixed(t2), t1);
}

// Deleting t1 unassigns and unfixes t2 below it. It also empties A's record and leaves t1's meet
// with no tasks and demand 0. The event resource still lists t2, and the next make hands back t1's
// handle again.
TEST_F(TaskTest, DeleteUnassignsEverythingAndTheRecordIsRecycled)
{
  ZOR_TASK t1 = TeacherTask(), t2 = TeacherTask();
  ZOR_MEET m = ZorTaskMeet(t1);
  ASSERT_TRUE(ZorTaskAssignResource(t1, f.a));
  ZorTaskAssignFix(t1);
  ASSERT_TRUE(ZorTaskAssign(t2, t1));
  ZorTaskAssignFix(t2);
  ZorTaskDelete(t1);
  EXPECT_EQ(ZorTaskAsst(t2), (ZOR_TASK) NULL);
  EXPECT_FALSE(ZorTaskAssignIsFixed(t2));
  EXPECT_EQ(ZorResourceAssignedTaskCount(soln, f.a), 0);
  EXPECT_EQ(ZorMeetTaskCount(m), 0);
  EXPECT_EQ(ZorMeetDemand(m), 0);
  EXPECT_EQ(ZorEventResourceTaskCount(soln, f.et), 1);
  EXPECT_EQ(TeacherTask(), t1);
}

// Deleting the meet deletes its task too: the task count falls back to the four cycle tasks, and
// neither the event resource nor A lists it.
TEST_F(TaskTest, DeletingAMeetDeletesItsTasks)
{
  ZOR_TASK t = TeacherTask();
  ASSERT_TRUE(ZorTaskAssignResource(t, f.a));
  ZorMeetDelete(ZorTaskMeet(t));
  EXPECT_EQ(ZorSolnTaskCount(soln), 4);
  EXPECT_EQ(ZorEventResourceTaskCount(soln, f.et), 0);
  EXPECT_EQ(ZorResourceAssignedTaskCount(soln, f.a), 0);
}

// A's preassignment is found in the meet. Assigning preassigned resources limited to the room type
// leaves this teacher task alone. With NULL, every type is done, so t gets A.
TEST_F(TaskTest, PreassignedResourcesOfAMeetAreAssigned)
{
  ZOR_MEET m = ZorMeetMake(soln, 1, f.p);
  ZOR_TASK t = ZorTaskMake(soln, f.teacher, m, f.pa), found = NULL;
  EXPECT_TRUE(ZorMeetContainsResourcePreassignment(m, f.a, &found));
  EXPECT_EQ(found, t);
  ZorMeetAssignPreassignedResources(m, f.room);
  EXPECT_EQ(ZorTaskAsstResource(t), (ZOR_RESOURCE) NULL);
  ZorMeetAssignPreassignedResources(m, NULL);
  EXPECT_EQ(ZorTaskAsstResource(t), f.a);
}

// A tasking made with NULL takes tasks of any type, such as the room task. Removing a task moves
// the last one into its slot, and the removed task reports no tasking and index -1.
TEST_F(TaskTest, TaskingsKeepTheirTasksNumbered)
{
  ZOR_TASKING typed = ZorTaskingMake(soln, f.teacher);
  ZOR_TASKING any = ZorTaskingMake(soln, NULL);
  ZOR_TASK t1 = TeacherTask(), t2 = TeacherTask(), t3 = TeacherTask();
  ZOR_TASK room = ZorTaskMake(soln, f.room, ZorTaskMeet(t1), f.er);
  ZorTaskingAddTask(typed, t1);
  ZorTaskingAddTask(typed, t2);
  ZorTaskingAddTask(typed, t3);
  ZorTaskingAddTask(any, room);
  EXPECT_EQ(ZorTaskTasking(room), any);
  EXPECT_EQ(ZorSolnTaskingCount(soln), 2);
  // typed [t1, t2, t3] becomes [t3, t2]: t3 fills index 0.
  ZorTaskingDeleteTask(typed, t1);
  ASSERT_EQ(ZorTaskingTaskCount(typed), 2);
  EXPECT_EQ(ZorTaskingTask(typed, 0), t3);
  EXPECT_EQ(ZorTaskTaskingIndex(t3), 0);
  EXPECT_EQ(ZorTaskTasking(t1), (ZOR_TASKING) NULL);
  EXPECT_EQ(ZorTaskTaskingIndex(t1), -1);

  /* a deleted task leaves its tasking */
  ZorTaskDelete(t3);
  ASSERT_EQ(ZorTaskingTaskCount(typed), 1);
  EXPECT_EQ(ZorTaskingTask(typed, 0), t2);
  EXPECT_EQ(ZorTaskTaskingIndex(t2), 0);

  // Deleting the tasking clears t2's tasking link and index. The next ZorTaskingMake reuses the
  // deleted tasking's handle.
  ZorTaskingDelete(typed);
  EXPECT_EQ(ZorTaskTasking(t2), (ZOR_TASKING) NULL);
  EXPECT_EQ(ZorTaskTaskingIndex(t2), -1);
  EXPECT_EQ(ZorSolnTaskingCount(soln), 1);
  EXPECT_EQ(ZorTaskingMake(soln, NULL), typed);
}

// Misuse ends the process with a "ZOR error: <function>: <condition>" message; EXPECT_DEATH
// matches it as a regular expression.
TEST_F(TaskTest, TaskingMisuseIsFatal)
{
  ZOR_TASKING rooms = ZorTaskingMake(soln, f.room);
  ZOR_TASK t = TeacherTask();
  EXPECT_DEATH(ZorTaskingAddTask(rooms, t),
    "ZOR error: ZorTaskingAddTask: task has wrong resource type");
  // A cycle task is refused even by a tasking made with NULL as its type.
  EXPECT_DEATH(ZorTaskingAddTask(ZorTaskingMake(soln, NULL), Cycle(f.a)),
    "ZOR error: ZorTaskingAddTask: task is cycle task");
}

// A task with an event resource needs a meet, and that meet must belong to the event resource's
// event: w3 is W's, but m is E's.
TEST_F(TaskTest, MakeAndWorkloadMisuseIsFatal)
{
  ZOR_MEET m = ZorMeetMake(soln, 2, f.e);
  EXPECT_DEATH(ZorTaskMake(soln, f.teacher, NULL, f.et),
    "ZOR error: ZorTaskMake: meet == NULL && er != NULL");
  // The parentheses are escaped because the expected message is a regular expression.
  EXPECT_DEATH(ZorTaskMake(soln, f.teacher, m, f.w3),
    "ZOR error: ZorTaskMake: ZorMeetEvent\\(meet\\) != "
    "ZorEventResourceEvent\\(er\\)");
}

// The copy must carry over assignments, bounds and taskings with every link rebuilt to point into
// the copy. It must then work on its own after the original is deleted.
TEST_F(TaskTest, CopyKeepsTasksAssignmentsBoundsAndTaskings)
{
  ZOR_TASK t1 = TeacherTask(), t2 = TeacherTask();
  ZOR_TASK_BOUND tb = ZorTaskBoundMake(soln, f.ab);
  ZOR_TASKING tasking = ZorTaskingMake(soln, f.teacher);
  ASSERT_TRUE(ZorTaskAddTaskBound(t1, tb));
  ASSERT_TRUE(ZorTaskAddTaskBound(t1, ZorTaskBoundMake(soln, f.bc)));
  ASSERT_TRUE(ZorTaskAssignResource(t1, f.b));
  ASSERT_TRUE(ZorTaskAssign(t2, t1));
  ZorTaskingAddTask(tasking, t2);
  // soln is switched to the copy, so the Cycle and Assigned helpers read the copy from here on.
  ZOR_SOLN copy = ZorSolnCopy(soln);
  ZorSolnDelete(soln);
  soln = copy;

  ASSERT_EQ(ZorSolnTaskCount(copy), 6);
  // Indices 4 and 5 are the copies of t1 and t2, after the four cycle tasks.
  ZOR_TASK c1 = ZorSolnTask(copy, 4), c2 = ZorSolnTask(copy, 5);
  EXPECT_EQ(ZorTaskSoln(c1), copy);
  EXPECT_EQ(ZorTaskAsst(c1), Cycle(f.b));
  EXPECT_EQ(ZorTaskAsst(c2), c1);
  EXPECT_EQ(ZorTaskAsstResource(c2), f.b);
  EXPECT_EQ(Assigned(f.b), (std::vector<ZOR_TASK>{c1, c2}));
  EXPECT_EQ(ZorMeetTask(ZorTaskMeet(c1), ZorTaskMeetIndex(c1)), c1);
  EXPECT_EQ(ZorMeetSoln(ZorTaskMeet(c1)), copy);
  ASSERT_EQ(ZorTaskTaskBoundCount(c1), 2);
  EXPECT_EQ(ZorTaskBoundSoln(ZorTaskTaskBound(c1, 0)), copy);
  EXPECT_EQ(ZorTaskBoundTask(ZorTaskTaskBound(c1, 0), 0), c1);
  // Bounds AB and BC leave only B in c1's domain.
  EXPECT_EQ(ZorResourceGroupResourceCount(ZorTaskDomain(c1)), 1);
  EXPECT_TRUE(ZorResourceGroupContains(ZorTaskDomain(c1), f.b));
  ASSERT_EQ(ZorSolnTaskingCount(copy), 1);
  EXPECT_EQ(ZorTaskTasking(c2), ZorSolnTasking(copy, 0));
  EXPECT_EQ(ZorTaskingTask(ZorSolnTasking(copy, 0), 0), c2);
  EXPECT_EQ(ZorEventResourceTaskCount(copy, f.et), 2);

  /* the copy works on its own: bounds, moves and undo */
  ZOR_MARK mark = ZorMarkBegin(copy);
  // Dropping bound BC widens c1's domain to A and B, which lets the move to A succeed. ZorMarkEnd
  // with true then rolls both steps back, so c2 is on B again.
  ASSERT_TRUE(ZorTaskDeleteTaskBound(c1, ZorTaskTaskBound(c1, 1)));
  EXPECT_TRUE(ZorTaskMoveResource(c1, f.a));
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorTaskAsstResource(c2), f.b);
}

/*****************************************************************************/
/*                                                                           */
/*  Undo                                                                     */
/*                                                                           */
/*****************************************************************************/

TEST_F(TaskTest, UndoRestoresMovesFixesBackPointersAndTheResourceRecord)
{
  // Moves, fixing and back pointers set after ZorMarkBegin are all rolled back by ZorMarkEnd(mark,
  // true), including both resources' records.
  ZOR_TASK t1 = TeacherTask(), t2 = TeacherTask();
  ASSERT_TRUE(ZorTaskAssignResource(t1, f.a));
  ZOR_MARK mark = ZorMarkBegin(soln);
  ASSERT_TRUE(ZorTaskMoveResource(t1, f.b));
  ASSERT_TRUE(ZorTaskAssign(t2, t1));
  ZorTaskAssignFix(t1);
  // A back pointer set inside the mark is also undone, back to NULL.
  ZorTaskSetBack(t2, (void *) this);
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorTaskAsstResource(t1), f.a);
  EXPECT_EQ(ZorTaskAsst(t2), (ZOR_TASK) NULL);
  EXPECT_FALSE(ZorTaskAssignIsFixed(t1));
  EXPECT_EQ(ZorTaskBack(t2), (void *) NULL);
  EXPECT_EQ(Assigned(f.a), (std::vector<ZOR_TASK>{t1}));
  EXPECT_EQ(ZorResourceAssignedTaskCount(soln, f.b), 0);
}

// A task made and added to a tasking inside the mark leaves both the tasking and the event
// resource's list when undone. keep, added before the mark, stays at index 0.
TEST_F(TaskTest, UndoOfAMakeTakesTheTaskOutOfItsTasking)
{
  ZOR_TASKING tasking = ZorTaskingMake(soln, NULL);
  ZOR_TASK keep = TeacherTask();
  ZorTaskingAddTask(tasking, keep);
  ZOR_MARK mark = ZorMarkBegin(soln);
  ZOR_TASK t = TeacherTask();
  ZorTaskingAddTask(tasking, t);
  ZorMarkEnd(mark, true);
  ASSERT_EQ(ZorTaskingTaskCount(tasking), 1);
  EXPECT_EQ(ZorTaskingTask(tasking, 0), keep);
  EXPECT_EQ(ZorEventResourceTaskCount(soln, f.et), 1);
}

// Undoing a deletion brings back the same handle with its resource, domain and original task
// bound. The bound held no tasks while the task was deleted.
TEST_F(TaskTest, UndoOfADeleteBringsBackTheSameRecordWithItsBounds)
{
  ZOR_TASK t = ZorTaskMake(soln, f.teacher, ZorMeetMake(soln, 1, f.p), f.pa);
  // This bound is the one made from P's preassignment of A.
  ZOR_TASK_BOUND tb = ZorTaskTaskBound(t, 0);
  ASSERT_TRUE(ZorTaskAssignResource(t, f.a));
  int count = ZorSolnTaskCount(soln);
  ZOR_MARK mark = ZorMarkBegin(soln);
  ZorTaskDelete(t);
  EXPECT_EQ(ZorSolnTaskCount(soln), count - 1);
  EXPECT_EQ(ZorTaskBoundTaskCount(tb), 0);
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorSolnTaskCount(soln), count);
  EXPECT_EQ(ZorTaskAsstResource(t), f.a);
  EXPECT_EQ(ZorTaskDomain(t), ZorResourceSingletonResourceGroup(f.a));
  ASSERT_EQ(ZorTaskTaskBoundCount(t), 1);
  EXPECT_EQ(ZorTaskTaskBound(t, 0), tb);
  EXPECT_EQ(ZorEventResourceTask(soln, f.pa, 0), t);
}

/* A meet may switch to an automatic domain while it has tasks; undoing the
   deletion of one of them must put it back without tripping over the
   explicit-domain rule that applies only to making tasks. */
TEST_F(TaskTest, UndoOfADeleteFromAMeetWithAnAutomaticDomain)
{
  // The automatic domain is set before the mark, so only the deletion is undone. The restored task
  // must return to the same meet with the same demand.
  ZOR_TASK t = TeacherTask();
  ZOR_MEET meet = ZorTaskMeet(t);
  ASSERT_TRUE(ZorMeetSetAutoDomain(meet, true));
  int demand = ZorMeetDemand(meet);
  ZOR_MARK mark = ZorMarkBegin(soln);
  ZorTaskDelete(t);
  EXPECT_EQ(ZorMeetTaskCount(meet), 0);
  ZorMarkEnd(mark, true);
  ASSERT_EQ(ZorMeetTaskCount(meet), 1);
  EXPECT_EQ(ZorMeetTask(meet, 0), t);
  EXPECT_EQ(ZorTaskMeet(t), meet);
  EXPECT_EQ(ZorMeetDemand(meet), demand);
}

/*****************************************************************************/
/*                                                                           */
/*  Writing and debug                                                        */
/*                                                                           */
/*****************************************************************************/

TEST_F(TaskTest, OnlyAssignmentsOtherThanThePreassignedOneAreWritten)
{
  // Only assignments other than the preassigned one are written: an unassigned task, a preassigned
  // task on its own resource, and a cycle task are all skipped.
  ZOR_TASK t = TeacherTask();
  ZOR_TASK p = ZorTaskMake(soln, f.teacher, ZorMeetMake(soln, 1, f.p), f.pa);
  EXPECT_FALSE(ZorTaskMustWrite(t));
  ASSERT_TRUE(ZorTaskAssignResource(t, f.b));
  ASSERT_TRUE(ZorTaskAssignResource(p, f.a));
  EXPECT_TRUE(ZorTaskMustWrite(t));
  EXPECT_FALSE(ZorTaskMustWrite(p));
  EXPECT_FALSE(ZorTaskMustWrite(Cycle(f.a)));
  ZorTaskCheckForWriting(t);
  ZorTaskCheckForWriting(p);

  char *buf = NULL;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  // The file writer wraps fp and is freed before fp is closed, so the memory buffer is read only
  // after both.
  YatFile kf = YatMakeFile(fp, 0, 2);
  ZorTaskWrite(t, kf);
  YatFileFree(kf);
  fclose(fp);
  std::string out(buf);
  free(buf);
  // The written element names resource B and role T.
  EXPECT_NE(out.find("<Resource Reference=\"B\">"), std::string::npos) << out;
  EXPECT_NE(out.find("<Role>T</Role>"), std::string::npos) << out;
}

// At verbosity 1, a cycle task prints as its resource's name between slashes; at verbosity 0 it
// prints nothing.
TEST_F(TaskTest, DebugShowsCycleTasksMeetsAndAssignedTasks)
{
  ZOR_TASK t1 = TeacherTask(), t2 = TeacherTask();
  EXPECT_EQ(Debug(Cycle(f.a), 1), "/A/");
  EXPECT_EQ(Debug(Cycle(f.a), 0), "");
  // Gives t2's meet the fourth time, which its debug line then shows; t1's line shows t2's meet in
  // braces.
  ASSERT_TRUE(ZorMeetAssignTime(ZorTaskMeet(t2), ZorInstanceTime(f.ins, 3)));
  ASSERT_TRUE(ZorTaskAssign(t2, t1));
  EXPECT_EQ(Debug(t2, 1), "\"E\":1d2.0$T3-T4");
  EXPECT_EQ(Debug(t1, 1), "\"E\":0d2.0{E+T3}");
  ASSERT_TRUE(ZorTaskAssignResource(t1, f.c));
  // At verbosity 2 the output is bracketed by "[ " and " ]" and contains " := ".
  std::string v2 = Debug(t1, 2);
  EXPECT_EQ(v2.substr(0, 2), "[ ");
  EXPECT_NE(v2.find(" := "), std::string::npos) << v2;
  EXPECT_EQ(v2.substr(v2.size() - 2), " ]");
}

} // namespace
