/*
 * test_meet_split.cpp - splitting and merging meets with their tasks,
 * swaps and block swaps, the cycle meet tables, undo of splits and
 * merges, and a randomised run of meet, task, bound, split, merge and
 * swap operations in nested marks on a real instance, checking that undo
 * and redo restore everything exactly.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "tests/support/undo_driver.h"
#include "tests/support/xhstt_data.h"
#include "tests/support/timetable_check.h"
#include "tests/support/soln_fixture.h"

namespace {

using zor_test::kTimeIds;

/* Six times; teachers A and B; events E (duration 4, teacher roles "T1"
   and "T2"), G (duration 2, teacher role "T1") and H (duration 1, no
   event resources). */
struct Fixture {
  ZOR_INSTANCE ins;
  ZOR_TIME t[6];
  ZOR_RESOURCE_TYPE teacher;
  ZOR_RESOURCE a, b;
  ZOR_EVENT e, g, h;
  ZOR_EVENT_RESOURCE e1, e2, g1;
};

// E has two teacher event resources, with roles T1 and T2 and workload 4, G has one with workload
// 2, and H has none.
void Build(Fixture &f)
{
  int i;
  f.ins = ZorInstanceMakeBegin("Split", NULL);
  for( i = 0; i < 6; i++ )
    EXPECT_TRUE(ZorTimeMake(f.ins, kTimeIds[i], NULL, false, &f.t[i]));
  EXPECT_TRUE(ZorResourceTypeMake(f.ins, "Teacher", NULL, false, &f.teacher));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "A", NULL, NULL, &f.a));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "B", NULL, NULL, &f.b));
  EXPECT_TRUE(ZorEventMake(f.ins, "E", NULL, NULL, 4, 4, NULL, &f.e));
  EXPECT_TRUE(ZorEventResourceMake(f.e, f.teacher, NULL, "T1", 4, &f.e1));
  EXPECT_TRUE(ZorEventResourceMake(f.e, f.teacher, NULL, "T2", 4, &f.e2));
  EXPECT_TRUE(ZorEventMake(f.ins, "G", NULL, NULL, 2, 2, NULL, &f.g));
  EXPECT_TRUE(ZorEventResourceMake(f.g, f.teacher, NULL, "T1", 2, &f.g1));
  EXPECT_TRUE(ZorEventMake(f.ins, "H", NULL, NULL, 1, 1, NULL, &f.h));
  ZorInstanceMakeEnd(f.ins, false);
}

const Fixture &Small()
{
  return zor_test::BuiltOnce(&Build);
}

class SplitTest : public zor_test::SolnTest<Fixture, Small> {
protected:
  /* A meet of E with its two tasks. */
  ZOR_MEET MeetOfE(int duration)
  {
    // Tasks are made for e1 and then e2, so task 0 of the meet serves e1 and task 1 serves e2, as
    // the tests below expect.
    ZOR_MEET m = ZorMeetMake(soln, duration, f.e);
    ZorTaskMake(soln, f.teacher, m, f.e1);
    ZorTaskMake(soln, f.teacher, m, f.e2);
    return m;
  }
};

// Worked case: m has duration 4 at T1 and is cut after 1. m keeps duration 1 at T1, and the second
// part has duration 3 from T2. Demand is tasks times duration, so 2 × 1 = 2 and 2 × 3 = 6. The
// cycle meet's 8 is the 2 + 6 of the two meets it holds.
TEST_F(SplitTest, SplitDividesDurationTasksAndDemand)
{
  ZOR_MEET m = MeetOfE(4), m1 = NULL, m2 = NULL;
  ZOR_TASK t1 = ZorMeetTask(m, 0), t2 = ZorMeetTask(m, 1);
  ZOR_TASK_BOUND tb =
    ZorTaskBoundMake(soln, ZorResourceSingletonResourceGroup(f.a));
  ASSERT_TRUE(ZorTaskAddTaskBound(t1, tb));
  ASSERT_TRUE(ZorTaskAssignResource(t1, f.a));
  ASSERT_TRUE(ZorMeetAssignTime(m, f.t[1]));
  ASSERT_TRUE(ZorMeetSplit(m, 1, false, &m1, &m2));
  EXPECT_EQ(m1, m);
  EXPECT_EQ(ZorMeetDuration(m1), 1);
  EXPECT_EQ(ZorMeetDuration(m2), 3);
  EXPECT_EQ(ZorMeetAsstTime(m2), f.t[2]);
  EXPECT_EQ(ZorMeetEvent(m2), f.e);
  EXPECT_EQ(ZorEventMeetCount(soln, f.e), 2);
  EXPECT_EQ(ZorMeetDemand(m1), 2);
  EXPECT_EQ(ZorMeetDemand(m2), 6);
  EXPECT_EQ(ZorMeetDemand(cycle), 8);
  ASSERT_EQ(ZorMeetTaskCount(m2), 2);
  ZOR_TASK n1 = ZorMeetTask(m2, 0), n2 = ZorMeetTask(m2, 1);
  EXPECT_EQ(ZorTaskEventResource(n1), f.e1);
  EXPECT_EQ(ZorTaskEventResource(n2), f.e2);
  EXPECT_EQ(ZorTaskAsstResource(n1), f.a);
  // n1 inherits t1's assignment to A's cycle task, its bound and the very same domain record, so A
  // and e1 each count two tasks. n2 is a new task, unassigned like t2.
  EXPECT_EQ(ZorTaskAsst(n1), ZorSolnResourceCycleTask(soln, f.a));
  EXPECT_EQ(ZorTaskAsstResource(n2), (ZOR_RESOURCE) NULL);
  ASSERT_EQ(ZorTaskTaskBoundCount(n1), 1);
  EXPECT_EQ(ZorTaskTaskBound(n1, 0), tb);
  EXPECT_EQ(ZorTaskDomain(n1), ZorTaskDomain(t1));
  EXPECT_EQ(ZorResourceAssignedTaskCount(soln, f.a), 2);
  EXPECT_EQ(ZorEventResourceTaskCount(soln, f.e1), 2);
  EXPECT_NE(n2, t2);
}

// Merging the parts again keeps the first meet and its original tasks t1 and t2. The bound,
// domain, demand 2 × 4 = 8 and the per-event and per-resource counts return to their values before
// the split.
TEST_F(SplitTest, SplitAndMergeAgainGiveTheFormerMeetAndTasks)
{
  ZOR_MEET m = MeetOfE(4), m1, m2, res;
  ZOR_TASK t1 = ZorMeetTask(m, 0), t2 = ZorMeetTask(m, 1);
  ZOR_MEET_BOUND mb =
    ZorMeetBoundMake(soln, false, ZorInstanceFullTimeGroup(f.ins));
  ASSERT_TRUE(ZorMeetAddMeetBound(m, mb));
  ZOR_TIME_GROUP domain = ZorMeetDomain(m);
  ASSERT_TRUE(ZorTaskAssignResource(t2, f.b));
  ASSERT_TRUE(ZorMeetSplit(m, 2, false, &m1, &m2));
  EXPECT_EQ(ZorMeetMeetBoundCount(m2), 1);
  ASSERT_TRUE(ZorMeetMerge(m1, m2, false, &res));
  EXPECT_EQ(res, m);
  EXPECT_EQ(ZorMeetDuration(m), 4);
  EXPECT_EQ(ZorMeetDomain(m), domain);
  ASSERT_EQ(ZorMeetTaskCount(m), 2);
  EXPECT_EQ(ZorMeetTask(m, 0), t1);
  EXPECT_EQ(ZorMeetTask(m, 1), t2);
  EXPECT_EQ(ZorMeetDemand(m), 8);
  EXPECT_EQ(ZorEventMeetCount(soln, f.e), 1);
  EXPECT_EQ(ZorEventResourceTaskCount(soln, f.e1), 1);
  EXPECT_EQ(ZorResourceAssignedTaskCount(soln, f.b), 1);
  // The total is m's two tasks plus two others, the same total the undo test below expects.
  EXPECT_EQ(ZorSolnTaskCount(soln), 2 + 2);
}

// durn1 must lie strictly between 0 and the meet's duration, so a meet of duration 1 has no legal
// cut. An illegal value is fatal even in the check.
TEST_F(SplitTest, SplitDurationOutOfRangeIsFatal)
{
  ZOR_MEET one = ZorMeetMake(soln, 1, f.h), four = MeetOfE(4), m1, m2;
  EXPECT_DEATH(ZorMeetSplit(one, 1, false, &m1, &m2),
    "ZOR error: ZorMeetSplitCheck: invalid durn1 value 1 "
    "\\(meet duration is 1\\)");
  EXPECT_DEATH(ZorMeetSplitCheck(four, 4, true),
    "ZOR error: ZorMeetSplitCheck: invalid durn1 value 4");
  EXPECT_DEATH(ZorMeetSplitCheck(four, 0, true),
    "ZOR error: ZorMeetSplitCheck: invalid durn1 value 0");
}

// inner has duration 2 at offset 1 of outer, which starts at T0, so it covers T1 and T2. A cut
// after two times of outer passes through it, so without recursion the split is refused and outer
// stays whole.
TEST_F(SplitTest, MeetAcrossTheCutNeedsARecursiveSplit)
{
  ZOR_MEET outer = ZorMeetMake(soln, 4, f.e);
  ZOR_MEET inner = ZorMeetMake(soln, 2, f.g), m1, m2;
  ASSERT_TRUE(ZorMeetAssignTime(outer, f.t[0]));
  ASSERT_TRUE(ZorMeetMove(inner, outer, 1));
  EXPECT_FALSE(ZorMeetSplitCheck(outer, 2, false));
  EXPECT_FALSE(ZorMeetSplit(outer, 2, false, &m1, &m2));
  EXPECT_EQ(ZorMeetDuration(outer), 4);
  // Recursion lets the split divide inner too. Afterwards inner is shortened to duration 1 in m1,
  // and G's second meet sits at offset 0 of m2.
  ASSERT_TRUE(ZorMeetSplit(outer, 2, true, &m1, &m2));
  /* inner was cut at the same absolute time: T1 | T2 */
  EXPECT_EQ(ZorMeetDuration(inner), 1);
  EXPECT_EQ(ZorMeetAsst(inner), m1);
  EXPECT_EQ(ZorEventMeetCount(soln, f.g), 2);
  ZOR_MEET rest = ZorEventMeet(soln, f.g, 1);
  EXPECT_EQ(ZorMeetAsst(rest), m2);
  EXPECT_EQ(ZorMeetAsstOffset(rest), 0);
  EXPECT_EQ(ZorMeetAsstTime(rest), f.t[2]);
}

/* Merging the two halves of a meet of G, each left unassigned (-1) or
   placed at an offset of a host meet of duration 3. */
struct MergeCase {
  const char *name;
  int place1, place2; /* offsets in the host, or -1 */
  bool expected;
  int first; /* 1 or 2: the half that survives */
};

// Merging needs both halves unassigned, or both back to back in the same host. The survivor is the
// half that comes first, so the reversed case keeps m2. Offsets 0 and 2 leave a gap, and one
// placed half with one unplaced half is refused.
const MergeCase kMergeCases[] = {
  {"BothUnassigned", -1, -1, true, 1},
  {"OneAssignedOneNot", 0, -1, false, 0},
  {"BackToBack", 0, 1, true, 1},
  {"BackToBackReversed", 1, 0, true, 2},
  {"NotBackToBack", 0, 2, false, 0},
};

class MergeRules : public SplitTest,
                   public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeRules, CheckAndMergeAgree)
{
  const MergeCase &c = GetParam();
  // host has duration 3, so halves of duration 1 fit at offsets 0 to 2.
  ZOR_MEET host = ZorMeetMake(soln, 3, NULL);
  ZOR_MEET g = ZorMeetMake(soln, 2, f.g), m1, m2, res = NULL;
  ASSERT_TRUE(ZorMeetSplit(g, 1, false, &m1, &m2));
  if( c.place1 >= 0 )
  {
    ASSERT_TRUE(ZorMeetMove(m1, host, c.place1));
  }
  if( c.place2 >= 0 )
  {
    ASSERT_TRUE(ZorMeetMove(m2, host, c.place2));
  }
  // Check and merge must agree in every case. A refused merge leaves G with both of its meets.
  EXPECT_EQ(ZorMeetMergeCheck(m1, m2), c.expected);
  EXPECT_EQ(ZorMeetMerge(m1, m2, false, &res), c.expected);
  if( c.expected )
  {
    EXPECT_EQ(res, c.first == 1 ? m1 : m2);
    EXPECT_EQ(ZorMeetDuration(res), 2);
    EXPECT_EQ(ZorEventMeetCount(soln, f.g), 1);
  }
  else
    EXPECT_EQ(ZorEventMeetCount(soln, f.g), 2);
}

INSTANTIATE_TEST_SUITE_P(Split, MergeRules, ::testing::ValuesIn(kMergeCases),
  [](const ::testing::TestParamInfo<MergeCase> &info) {
    return std::string(info.param.name);
  });

// Meets merge only when their tasks pair up by event resource with equal domains. The bound on
// m2's first task narrows its domain to {A} and blocks the merge. m3 lists e2 before e1 and still
// merges with m1, and m1 keeps two tasks.
TEST_F(SplitTest, MergeNeedsPairableTasks)
{
  ZOR_MEET m1 = MeetOfE(2), m2 = MeetOfE(2), res;
  EXPECT_TRUE(ZorMeetMergeCheck(m1, m2));
  /* different domains */
  ASSERT_TRUE(ZorTaskAddTaskBound(ZorMeetTask(m2, 0),
    ZorTaskBoundMake(soln, ZorResourceSingletonResourceGroup(f.a))));
  EXPECT_FALSE(ZorTaskMergeCheck(ZorMeetTask(m1, 0), ZorMeetTask(m2, 0)));
  EXPECT_FALSE(ZorMeetMergeCheck(m1, m2));
  /* tasks of different event resources never pair, but tasks listed in
     another order are paired by their event resources */
  EXPECT_FALSE(ZorTaskMergeCheck(ZorMeetTask(m1, 0), ZorMeetTask(m1, 1)));
  ZOR_MEET m3 = ZorMeetMake(soln, 2, f.e);
  ZorTaskMake(soln, f.teacher, m3, f.e2);
  ZorTaskMake(soln, f.teacher, m3, f.e1);
  EXPECT_TRUE(ZorMeetMerge(m1, m3, false, &res));
  EXPECT_EQ(ZorMeetTaskCount(m1), 2);
}

// x (duration 1) at 0 and y (duration 2) at 1 sit back to back in host. The block swap puts y at 0
// and x right after it, at 0 + 2 = 2. A swap needs at least one placed meet and two different
// positions. Swapping placed z with unplaced w gives w the place and leaves z unassigned.
TEST_F(SplitTest, SwapsExchangePositions)
{
  ZOR_MEET host = ZorMeetMake(soln, 3, NULL);
  ZOR_MEET x = ZorMeetMake(soln, 1, f.h), y = ZorMeetMake(soln, 2, f.g);
  ZOR_MEET z = ZorMeetMake(soln, 1, f.h), w = ZorMeetMake(soln, 1, f.h);
  ASSERT_TRUE(ZorMeetMove(x, host, 0));
  ASSERT_TRUE(ZorMeetMove(y, host, 1));
  EXPECT_FALSE(ZorMeetSwapCheck(z, w)); /* both unassigned */
  EXPECT_FALSE(ZorMeetSwap(z, w));
  ASSERT_TRUE(ZorMeetMove(z, host, 2));
  EXPECT_FALSE(ZorMeetSwap(x, x)); /* same position */

  /* block swap of back-to-back meets of durations 1 and 2 at 0 and 1 */
  ASSERT_TRUE(ZorMeetBlockSwapCheck(x, y));
  ASSERT_TRUE(ZorMeetBlockSwap(x, y));
  EXPECT_EQ(ZorMeetAsstOffset(y), 0);
  EXPECT_EQ(ZorMeetAsstOffset(x), 2);

  /* a plain swap of a placed and an unplaced meet */
  ASSERT_TRUE(ZorMeetSwap(z, w));
  EXPECT_EQ(ZorMeetAsst(z), (ZOR_MEET) NULL);
  EXPECT_EQ(ZorMeetAsst(w), host);
  EXPECT_EQ(ZorMeetAsstOffset(w), 2);
}

// Splitting the cycle meet after three times leaves cycle covering T0 to T2 and a new fixed cycle
// meet from T3, so a meet of duration 2 can no longer start at T2. Placed at T4, e lands in m2 at
// offset 4 - 3 = 1. After the merge the cycle meet has duration 6 again, e sits at offset 4, and
// T2 is open once more.
TEST_F(SplitTest, CycleMeetSplitAndMergeKeepTheTimeTables)
{
  ZOR_MEET m1, m2, res, e = ZorMeetMake(soln, 2, f.g);
  ASSERT_TRUE(ZorMeetSplit(cycle, 3, false, &m1, &m2));
  EXPECT_EQ(m1, cycle);
  EXPECT_TRUE(ZorMeetIsCycleMeet(m2));
  EXPECT_EQ(ZorMeetDomain(m2), ZorTimeSingletonTimeGroup(f.t[3]));
  EXPECT_EQ(ZorMeetDomain(cycle), ZorTimeSingletonTimeGroup(f.t[0]));
  EXPECT_TRUE(ZorMeetAssignIsFixed(m2));
  /* a meet may no longer straddle times 2 and 3 */
  EXPECT_FALSE(ZorMeetAssignTimeCheck(e, f.t[2]));
  ASSERT_TRUE(ZorMeetAssignTime(e, f.t[4]));
  EXPECT_EQ(ZorMeetAsst(e), m2);
  EXPECT_EQ(ZorMeetAsstOffset(e), 1);
  ASSERT_TRUE(ZorMeetMerge(m2, cycle, false, &res));
  EXPECT_EQ(res, cycle);
  EXPECT_EQ(ZorMeetDuration(cycle), 6);
  EXPECT_EQ(ZorMeetAsst(e), cycle);
  EXPECT_EQ(ZorMeetAsstOffset(e), 4);
  EXPECT_EQ(ZorMeetAsstTime(e), f.t[4]);
  ASSERT_TRUE(ZorMeetMoveTime(e, f.t[2]));
  EXPECT_EQ(ZorMeetAsstOffset(e), 2);
}

// Undo of a split removes the second part and its tasks, so duration, meet count and task count
// return to 4, 1 and 2, and the solution total returns to 4. Undo of a merge brings back m2 with
// duration 1 and its own tasks, while t1 stays in m.
TEST_F(SplitTest, UndoOfASplitAndOfAMergeBringsBackTheRecords)
{
  ZOR_MEET m = MeetOfE(4), m1, m2, res;
  ZOR_TASK t1 = ZorMeetTask(m, 0);
  ZOR_MARK mark = ZorMarkBegin(soln);
  ASSERT_TRUE(ZorMeetSplit(m, 3, false, &m1, &m2));
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorMeetDuration(m), 4);
  EXPECT_EQ(ZorEventMeetCount(soln, f.e), 1);
  EXPECT_EQ(ZorMeetTaskCount(m), 2);
  EXPECT_EQ(ZorEventResourceTaskCount(soln, f.e1), 1);
  EXPECT_EQ(ZorSolnTaskCount(soln), 4);

  ASSERT_TRUE(ZorMeetSplit(m, 3, false, &m1, &m2));
  ZOR_TASK n1 = ZorMeetTask(m2, 0);
  mark = ZorMarkBegin(soln);
  ASSERT_TRUE(ZorMeetMerge(m1, m2, false, &res));
  ZorMarkEnd(mark, true);
  ASSERT_EQ(ZorEventMeetCount(soln, f.e), 2);
  EXPECT_EQ(ZorMeetDuration(m2), 1);
  EXPECT_EQ(ZorMeetTaskCount(m2), 2);
  EXPECT_EQ(ZorTaskMeet(n1), m2);
  EXPECT_EQ(ZorTaskMeet(t1), m);
}

/* Tasks assigned to the absorbed task come back to it on undo, and the
   absorbed task gets its own bounds back. */
TEST_F(SplitTest, UndoOfAMergeRestoresTheAbsorbedTasksChildrenAndBounds)
{
  // s, the first task of n, holds child's assignment and shares tb with m's first task. The merge
  // must therefore move child onto m's first task and leave tb with one task.
  ZOR_MEET m = MeetOfE(2), n = MeetOfE(2), res;
  ZOR_MEET g = ZorMeetMake(soln, 1, f.g);
  ZOR_TASK child = ZorTaskMake(soln, f.teacher, g, f.g1);
  ZOR_TASK s = ZorMeetTask(n, 0);
  ZOR_TASK_BOUND tb =
    ZorTaskBoundMake(soln, ZorResourceTypeFullResourceGroup(f.teacher));
  ASSERT_TRUE(ZorTaskAddTaskBound(s, tb));
  ASSERT_TRUE(ZorTaskAddTaskBound(ZorMeetTask(m, 0), tb));
  ASSERT_TRUE(ZorTaskAssign(child, s));
  ZOR_RESOURCE_GROUP domain = ZorTaskDomain(ZorMeetTask(m, 0));
  ZOR_MARK mark = ZorMarkBegin(soln);
  ASSERT_TRUE(ZorMeetMerge(m, n, false, &res));
  EXPECT_EQ(ZorTaskAsst(child), ZorMeetTask(m, 0));
  /* the surviving task keeps the bound and its domain */
  EXPECT_EQ(ZorTaskBoundTaskCount(tb), 1);
  EXPECT_EQ(ZorTaskBoundTask(tb, 0), ZorMeetTask(m, 0));
  EXPECT_EQ(ZorTaskDomain(ZorMeetTask(m, 0)), domain);
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorTaskAsst(child), s);
  ASSERT_EQ(ZorTaskAssignedToCount(s), 1);
  EXPECT_EQ(ZorTaskAssignedToCount(ZorMeetTask(m, 0)), 0);
  ASSERT_EQ(ZorTaskTaskBoundCount(s), 1);
  EXPECT_EQ(ZorTaskTaskBound(s, 0), tb);
  EXPECT_EQ(ZorTaskBoundTaskCount(tb), 2);
}

/*****************************************************************************/
/*                                                                           */
/*  Randomised run on a real instance                                        */
/*                                                                           */
/*****************************************************************************/

template <typename T> std::vector<T> Sorted(std::vector<T> v)
{
  // Returns a sorted copy so list order does not affect the snapshot comparisons. Positions within
  // a meet's task list are checked separately in CheckInvariants.
  std::sort(v.begin(), v.end());
  return v;
}

// Holds one meet's observable state. Its domain is compared as a record pointer, unlike a task's
// domain, which is compared by its members.
struct MeetState {
  int duration, demand;
  ZOR_EVENT event;
  ZOR_MEET target;
  int offset, time_index;
  bool fixed;
  ZOR_TIME_GROUP domain;
  void *back;
  std::vector<ZOR_MEET_BOUND> bounds; /* sorted */
  std::vector<ZOR_TASK> tasks;        /* sorted */
  bool operator==(const MeetState &o) const
  {
    return duration == o.duration && demand == o.demand && event == o.event &&
      target == o.target && offset == o.offset && time_index == o.time_index &&
      fixed == o.fixed && domain == o.domain && back == o.back &&
      bounds == o.bounds && tasks == o.tasks;
  }
};

/* A task's domain is compared by its members: undoing a merge may give
   the absorbed task an equal domain held by another group record. */
std::vector<ZOR_RESOURCE> Members(ZOR_RESOURCE_GROUP rg)
{
  std::vector<ZOR_RESOURCE> res;
  for( int i = 0; i < ZorResourceGroupResourceCount(rg); i++ )
    res.push_back(ZorResourceGroupResource(rg, i));
  return res;
}

struct TaskState {
  ZOR_MEET meet;
  ZOR_EVENT_RESOURCE er;
  ZOR_TASK target;
  ZOR_RESOURCE resource;
  std::vector<ZOR_RESOURCE> domain;
  bool fixed;
  void *back;
  std::vector<ZOR_TASK_BOUND> bounds; /* sorted */
  std::vector<ZOR_TASK> assigned;     /* sorted */
  bool operator==(const TaskState &o) const
  {
    return meet == o.meet && er == o.er && target == o.target &&
      resource == o.resource && domain == o.domain && fixed == o.fixed &&
      back == o.back && bounds == o.bounds && assigned == o.assigned;
  }
};

/* Meets, tasks, task bounds, the tasks of each resource and event
   resource, and the cycle meet table, for the undo driver. */
struct SplitSnapshot {
  // Each map is keyed by record pointer, so undo and redo must restore the same records, not just
  // equal contents.
  std::map<ZOR_MEET, MeetState> meets;
  std::map<ZOR_TASK, TaskState> tasks;
  std::map<ZOR_TASK_BOUND, std::pair<ZOR_RESOURCE_GROUP, std::vector<ZOR_TASK>>>
    task_bounds;
  std::map<ZOR_RESOURCE, std::vector<ZOR_TASK>> by_resource; /* sorted */
  std::map<ZOR_EVENT_RESOURCE, std::vector<ZOR_TASK>> by_er; /* sorted */
  std::vector<ZOR_MEET> cycle_meets;                         /* by time */
  bool operator==(const SplitSnapshot &o) const
  {
    return meets == o.meets && tasks == o.tasks &&
      task_bounds == o.task_bounds && by_resource == o.by_resource &&
      by_er == o.by_er && cycle_meets == o.cycle_meets;
  }
  static SplitSnapshot Capture(ZOR_SOLN soln);
  static std::string Diff(const SplitSnapshot &a, const SplitSnapshot &b);
};

// Walks meets and tasks by soln index, every task bound in the solution's array, the assigned
// tasks of each resource, the tasks of each event resource, and the cycle meet of every time. Each
// list is sorted so only membership is compared.
SplitSnapshot SplitSnapshot::Capture(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  SplitSnapshot st;
  int i, j, k;
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_MEET m = ZorSolnMeet(soln, i);
    MeetState &ms = st.meets[m];
    ms.duration = ZorMeetDuration(m);
    ms.demand = ZorMeetDemand(m);
    ms.event = ZorMeetEvent(m);
    ms.target = ZorMeetAsst(m);
    ms.offset = ZorMeetAsstOffset(m);
    ms.time_index = ZorMeetAssignedTimeIndex(m);
    ms.fixed = ZorMeetAssignIsFixed(m);
    ms.domain = ZorMeetDomain(m);
    ms.back = ZorMeetBack(m);
    for( j = 0; j < ZorMeetMeetBoundCount(m); j++ )
      ms.bounds.push_back(ZorMeetMeetBound(m, j));
    ms.bounds = Sorted(ms.bounds);
    for( j = 0; j < ZorMeetTaskCount(m); j++ )
      ms.tasks.push_back(ZorMeetTask(m, j));
    ms.tasks = Sorted(ms.tasks);
  }
  for( i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK t = ZorSolnTask(soln, i);
    TaskState &ts = st.tasks[t];
    ts.meet = ZorTaskMeet(t);
    ts.er = ZorTaskEventResource(t);
    ts.target = ZorTaskAsst(t);
    ts.resource = ZorTaskAsstResource(t);
    ts.domain = Members(ZorTaskDomain(t));
    ts.fixed = ZorTaskAssignIsFixed(t);
    ts.back = ZorTaskBack(t);
    for( j = 0; j < ZorTaskTaskBoundCount(t); j++ )
      ts.bounds.push_back(ZorTaskTaskBound(t, j));
    ts.bounds = Sorted(ts.bounds);
    for( j = 0; j < ZorTaskAssignedToCount(t); j++ )
      ts.assigned.push_back(ZorTaskAssignedTo(t, j));
    ts.assigned = Sorted(ts.assigned);
  }
  // The bound array is read through the internal header, so bounds with no tasks are captured too.
  for( i = 0; i < MArraySize(soln->task_bounds); i++ )
  {
    ZOR_TASK_BOUND tb = MArrayGet(soln->task_bounds, i);
    auto &bs = st.task_bounds[tb];
    bs.first = ZorTaskBoundResourceGroup(tb);
    for( j = 0; j < ZorTaskBoundTaskCount(tb); j++ )
      bs.second.push_back(ZorTaskBoundTask(tb, j));
    bs.second = Sorted(bs.second);
  }
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    ZOR_RESOURCE r = ZorInstanceResource(ins, i);
    std::vector<ZOR_TASK> &v = st.by_resource[r];
    for( j = 0; j < ZorResourceAssignedTaskCount(soln, r); j++ )
      v.push_back(ZorResourceAssignedTask(soln, r, j));
    v = Sorted(v);
  }
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(ins, i);
    for( k = 0; k < ZorEventResourceCount(e); k++ )
    {
      ZOR_EVENT_RESOURCE er = ZorEventResource(e, k);
      std::vector<ZOR_TASK> &v = st.by_er[er];
      for( j = 0; j < ZorEventResourceTaskCount(soln, er); j++ )
        v.push_back(ZorEventResourceTask(soln, er, j));
      v = Sorted(v);
    }
  }
  // Holds one entry per time index, so any change to the cycle meet recorded for a time is caught.
  for( i = 0; i < ZorInstanceTimeCount(ins); i++ )
    st.cycle_meets.push_back(MArrayGet(soln->time_to_cycle_meet, i));
  return st;
}

/* The first difference between two states, for failure messages. */
std::string SplitSnapshot::Diff(const SplitSnapshot &a, const SplitSnapshot &b)
{
  // Reports the first difference found: meet records first, then task records, then the
  // whole-table comparisons. snprintf cuts longer messages to fit buf.
  char buf[200];
  // Sizes are compared first, so that when every key of a is also found in b, the two key sets
  // match.
  if( a.meets.size() != b.meets.size() )
    return "meet count " + std::to_string(a.meets.size()) + " vs " +
      std::to_string(b.meets.size());
  for( auto &x : a.meets )
  {
    auto y = b.meets.find(x.first);
    if( y == b.meets.end() )
      return "meet missing";
    const MeetState &p = x.second, &q = y->second;
    if( !(p == q) )
    {
      snprintf(buf, sizeof(buf),
        "meet %p: durn %d/%d demand %d/%d target "
        "%p/%p offset %d/%d time %d/%d fixed %d/%d domain %p/%p bounds "
        "%zu/%zu tasks %zu/%zu",
        (void *) x.first, p.duration, q.duration, p.demand, q.demand,
        (void *) p.target, (void *) q.target, p.offset, q.offset, p.time_index,
        q.time_index, p.fixed, q.fixed, (void *) p.domain, (void *) q.domain,
        p.bounds.size(), q.bounds.size(), p.tasks.size(), q.tasks.size());
      return buf;
    }
  }
  if( a.tasks.size() != b.tasks.size() )
    return "task count " + std::to_string(a.tasks.size()) + " vs " +
      std::to_string(b.tasks.size());
  for( auto &x : a.tasks )
  {
    auto y = b.tasks.find(x.first);
    if( y == b.tasks.end() )
      return "task missing";
    const TaskState &p = x.second, &q = y->second;
    if( !(p == q) )
    {
      snprintf(buf, sizeof(buf),
        "task %p: meet %p/%p target %p/%p resource "
        "%p/%p domain %zu/%zu fixed %d/%d bounds %zu/%zu assigned %zu/%zu back "
        "%p/%p"
        " er %p/%p",
        (void *) x.first, (void *) p.meet, (void *) q.meet, (void *) p.target,
        (void *) q.target, (void *) p.resource, (void *) q.resource,
        p.domain.size(), q.domain.size(), p.fixed, q.fixed, p.bounds.size(),
        q.bounds.size(), p.assigned.size(), q.assigned.size(), p.back, q.back,
        (void *) p.er, (void *) q.er);
      return buf;
    }
  }
  if( a.task_bounds != b.task_bounds )
    return "task bounds";
  if( a.by_resource != b.by_resource )
    return "resource records";
  if( a.by_er != b.by_er )
    return "event resource records";
  if( a.cycle_meets != b.cycle_meets )
    return "cycle meet table";
  return "no difference";
}

/* Invariants that every operation keeps: demands, list positions, task
   domains within bounds and assigned tasks within their targets. */
void CheckInvariants(ZOR_SOLN soln)
{
  int i, j, demand;
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_MEET m = ZorSolnMeet(soln, i);
    // Worked case: a meet with 2 tasks and duration 3 that holds one assigned meet of demand 2
    // must report 2 × 3 + 2 = 8.
    demand = ZorMeetTaskCount(m) * ZorMeetDuration(m);
    for( j = 0; j < ZorMeetAssignedToCount(m); j++ )
      demand += ZorMeetDemand(ZorMeetAssignedTo(m, j));
    ASSERT_EQ(ZorMeetDemand(m), demand) << "meet " << i;
    for( j = 0; j < ZorMeetTaskCount(m); j++ )
    {
      ASSERT_EQ(ZorTaskMeet(ZorMeetTask(m, j)), m);
      ASSERT_EQ(ZorTaskMeetIndex(ZorMeetTask(m, j)), j);
    }
  }
  for( i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK t = ZorSolnTask(soln, i), root = ZorTaskRoot(t);
    ASSERT_EQ(ZorTaskSolnIndex(t), i);
    if( ZorTaskAsst(t) != NULL )
    {
      ASSERT_TRUE(ZorResourceGroupSubset(ZorTaskDomain(ZorTaskAsst(t)),
        ZorTaskDomain(t)));
    }
    // A task's resource is its root's resource when the root is a cycle task, and NULL otherwise.
    ASSERT_EQ(ZorTaskAsstResource(t),
      ZorTaskIsCycleTask(root) ? ZorTaskAsstResource(root) :
                                 (ZOR_RESOURCE) NULL);
    // A task's domain lies within each bound's group. With no bound and no cycle task it equals
    // the full group of its type, and with exactly one bound it equals that bound's group.
    for( j = 0; j < ZorTaskTaskBoundCount(t); j++ )
      ASSERT_TRUE(ZorResourceGroupSubset(ZorTaskDomain(t),
        ZorTaskBoundResourceGroup(ZorTaskTaskBound(t, j))));
    if( ZorTaskTaskBoundCount(t) == 0 && !ZorTaskIsCycleTask(t) )
    {
      ASSERT_TRUE(ZorResourceGroupEqual(ZorTaskDomain(t),
        ZorResourceTypeFullResourceGroup(ZorTaskResourceType(t))));
    }
    if( ZorTaskTaskBoundCount(t) == 1 )
    {
      ASSERT_TRUE(ZorResourceGroupEqual(ZorTaskDomain(t),
        ZorTaskBoundResourceGroup(ZorTaskTaskBound(t, 0))));
    }
    if( ZorTaskTasking(t) != NULL )
    {
      ASSERT_EQ(ZorTaskingTask(ZorTaskTasking(t), ZorTaskTaskingIndex(t)), t);
    }
  }
  // Every task a tasking lists must still be live at its soln index and must point back to this
  // tasking and position. The message marks a deleted task left in the list.
  for( i = 0; i < ZorSolnTaskingCount(soln); i++ )
  {
    ZOR_TASKING tk = ZorSolnTasking(soln, i);
    for( j = 0; j < ZorTaskingTaskCount(tk); j++ )
    {
      ZOR_TASK t = ZorTaskingTask(tk, j);
      ASSERT_TRUE(ZorTaskSolnIndex(t) >= 0 &&
        ZorTaskSolnIndex(t) < ZorSolnTaskCount(soln) &&
        ZorSolnTask(soln, ZorTaskSolnIndex(t)) == t)
        << "freed task kept";
      ASSERT_EQ(ZorTaskTasking(t), tk);
      ASSERT_EQ(ZorTaskTaskingIndex(t), j);
    }
  }
}

/* Meet, task, bound, split, merge and swap operations, each through its
   Check twin when it has one; after every step the invariants hold. */
class SplitRun : public zor_test::UndoDriver<SplitSnapshot> {
public:
  // Passes the solution and seed to UndoDriver and makes the run's single tasking, which task
  // steps 9 and 10 add tasks to.
  SplitRun(ZOR_SOLN soln, unsigned seed)
    : UndoDriver(soln, seed)
  {
    tasking_ = ZorTaskingMake(soln, NULL);
  }

  // Counts accepted splits and merges, which the test reads to show both kinds happened.
  int splits = 0, merges = 0;

private:
  ZOR_TASKING tasking_;

  void CheckStep() override
  {
    CheckInvariants(soln_);
    // An ASSERT in CheckInvariants returns only from that function, so the fatal failure is tested
    // here before the timetables are checked.
    if( !::testing::Test::HasFatalFailure() )
      MonitorCheck();
  }

  zor_test::TimetableStepCheck timetable_check_;
  void MonitorCheck() { timetable_check_(soln_); }

  // Each operation is paired with its Check twin, and the ASSERT_EQ requires the operation to
  // succeed exactly when the check says so.
  void MeetStep(ZOR_MEET m)
  {
    ZOR_MEET other, m1, m2;
    ZOR_EVENT e;
    ZOR_TIME t;
    bool check;
    int i, d;
    switch( Pick(8) )
    {
      case 0:
      case 1:
        t = AnyTime();
        check = ZorMeetMoveTimeCheck(m, t);
        ASSERT_EQ(ZorMeetMoveTime(m, t), check);
        break;
      case 2:
        check = ZorMeetUnAssignCheck(m);
        ASSERT_EQ(ZorMeetUnAssign(m), check);
        break;
      case 3:
        if( Pick(2) == 0 )
          ZorMeetAssignFix(m);
        else
          ZorMeetAssignUnFix(m);
        break;
      case 4:
        if( ZorMeetDuration(m) >= 2 )
        {
          // 1 + Pick(duration - 1) aims at a cut inside the meet, the only durn1 values
          // SplitDurationOutOfRangeIsFatal shows as legal. Meets of duration 1 are skipped.
          d = 1 + Pick(ZorMeetDuration(m) - 1);
          bool rec = Pick(2) == 0;
          check = ZorMeetSplitCheck(m, d, rec);
          ASSERT_EQ(ZorMeetSplit(m, d, rec, &m1, &m2), check);
          splits += check;
        }
        break;
      case 5:
        e = ZorMeetEvent(m);
        // Merges m with the first meet of its event that the check accepts, then stops, since the
        // merge changes the event's meet list.
        if( e != NULL )
          for( i = 0; i < ZorEventMeetCount(soln_, e); i++ )
          {
            other = ZorEventMeet(soln_, e, i);
            if( ZorMeetMergeCheck(m, other) )
            {
              ASSERT_TRUE(ZorMeetMerge(m, other, Pick(2) == 0, &m1));
              merges++;
              break;
            }
          }
        break;
      case 6:
        other = AnyMeet();
        check = ZorMeetSwapCheck(m, other);
        ASSERT_EQ(ZorMeetSwap(m, other), check);
        break;
      default:
        other = AnyMeet();
        check = ZorMeetBlockSwapCheck(m, other);
        ASSERT_EQ(ZorMeetBlockSwap(m, other), check);
        break;
    }
  }

  void TaskStep(ZOR_TASK t)
  {
    ZOR_RESOURCE_TYPE rt = ZorTaskResourceType(t);
    ZOR_TASK other;
    ZOR_TASK_BOUND tb;
    ZOR_RESOURCE r;
    ZOR_MEET m;
    bool check;
    switch( Pick(12) )
    {
      case 0:
      case 1:
      case 2:
        r = AnyResourceOf(rt);
        check = ZorTaskMoveResourceCheck(t, r);
        ASSERT_EQ(ZorTaskMoveResource(t, r), check);
        break;
      case 3:
        other = AnyTask();
        check = ZorTaskMoveCheck(t, other);
        ASSERT_EQ(ZorTaskMove(t, other), check);
        break;
      case 4:
        check = ZorTaskUnAssignCheck(t);
        ASSERT_EQ(ZorTaskUnAssign(t), check);
        break;
      case 5:
        other = AnyTask();
        check = ZorTaskSwapCheck(t, other);
        ASSERT_EQ(ZorTaskSwap(t, other), check);
        break;
      case 6:
        if( Pick(2) == 0 )
          ZorTaskAssignFix(t);
        else
          ZorTaskAssignUnFix(t);
        break;
      case 7:
        tb = ZorTaskBoundMake(soln_, AnyGroupOf(rt));
        check = ZorTaskAddTaskBoundCheck(t, tb);
        ASSERT_EQ(ZorTaskAddTaskBound(t, tb), check);
        break;
      case 8:
        if( ZorTaskTaskBoundCount(t) > 0 )
        {
          tb = ZorTaskTaskBound(t, Pick(ZorTaskTaskBoundCount(t)));
          if( Pick(2) == 0 )
          {
            check = ZorTaskDeleteTaskBoundCheck(t, tb);
            ASSERT_EQ(ZorTaskDeleteTaskBound(t, tb), check);
          }
          else
          {
            check = ZorTaskBoundDeleteCheck(tb);
            ASSERT_EQ(ZorTaskBoundDelete(tb), check);
          }
        }
        break;
      case 9:
        // For a cycle task, or while there are fewer than 40 tasks, a task is added to a random
        // non-cycle meet with a domain. It serves a random event resource of the meet's event when
        // there is one, is typed by that resource or else by t, and half of these tasks join the
        // tasking. Otherwise t is deleted, which holds the task count near 40.
        if( ZorTaskIsCycleTask(t) || ZorSolnTaskCount(soln_) < 40 )
        {
          m = AnyMeet();
          if( !ZorMeetIsCycleMeet(m) && ZorMeetDomain(m) != NULL )
          {
            ZOR_EVENT e = ZorMeetEvent(m);
            ZOR_EVENT_RESOURCE er = e != NULL && ZorEventResourceCount(e) > 0 ?
              ZorEventResource(e, Pick(ZorEventResourceCount(e))) :
              NULL;
            other = ZorTaskMake(soln_,
              er != NULL ? ZorEventResourceResourceType(er) : rt, m, er);
            if( Pick(2) == 0 )
              ZorTaskingAddTask(tasking_, other);
          }
        }
        else
          ZorTaskDelete(t);
        break;
      case 10:
        // Cycle tasks never join the tasking, and a task joins at most once.
        if( !ZorTaskIsCycleTask(t) && ZorTaskTasking(t) == NULL )
          ZorTaskingAddTask(tasking_, t);
        break;
      default:
        // The back pointer is part of TaskState, so its changes are compared after undo and redo
        // too.
        ZorTaskSetBack(t, Pick(2) == 0 ? NULL : (void *) this);
        break;
    }
  }

  void Step() override
  {
    // Counts the step, then acts on a random meet half the time and on a random task otherwise.
    ops++;
    if( Pick(2) == 0 )
      MeetStep(AnyMeet());
    else
      TaskStep(AnyTask());
  }
};

// For each of four seeds, a fresh solution gets one meet per event, with the event's full
// duration, and one task per event resource before the run. Each seed must produce splits, merges
// and redos, and a fatal failure stops the remaining seeds.
TEST(SplitRandom, NestedMarksUndoAndRedoTasksSplitsAndMergesExactly)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  ZOR_INSTANCE ins = zor_test::XhsttInstance("BrazilInstance1.xml");
  ASSERT_NE(ins, (ZOR_INSTANCE) NULL);
  for( unsigned seed = 20261214; seed < 20261214 + 4; seed++ )
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ZOR_SOLN soln = ZorSolnMake(ins);
    int i, j;
    for( i = 0; i < ZorInstanceEventCount(ins); i++ )
    {
      ZOR_EVENT e = ZorInstanceEvent(ins, i);
      ZOR_MEET m = ZorMeetMake(soln, ZorEventDuration(e), e);
      for( j = 0; j < ZorEventResourceCount(e); j++ )
        ZorTaskMake(soln, ZorEventResourceResourceType(ZorEventResource(e, j)),
          m, ZorEventResource(e, j));
    }
    /* every timetable, with a time group monitor of each day and week in
       every resource's, follows the run */
    zor_test::AttachTimetables(soln, true);
    SplitRun run(soln, seed);
    run.Run(30);
    EXPECT_GT(run.splits, 0);
    EXPECT_GT(run.merges, 0);
    EXPECT_GT(run.redos, 0);
    ZorSolnDelete(soln);
    if( ::testing::Test::HasFatalFailure() )
      break;
  }
}

} // namespace

/* Whenever the split check accepts, the split itself must succeed: the
   second part takes over every meet bound of the meet it comes from, so the
   check must already know that each bound suits the second part's duration
   and place. A meet of G with an automatic domain sits in an unassigned meet
   of E whose explicit domain is narrowed by a bound of its own, and carries
   one bound itself; random sets of times, occupancy or not, offsets and
   cuts are tried, splitting the meet of G directly or the meet of E
   recursively. */
TEST_F(SplitTest, AcceptedSplitsNeverFailOnTheBoundsTheyCarry)
{
  // A fixed seed makes every round reproducible, and the seed is printed with any failure.
  const unsigned seed = 20261214;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  int accepted = 0, refused = 0, round, i;
  for( round = 0; round < 4000; round++ )
  {
    // Bitmasks from 1 to 63 pick a nonempty subset of the six times, with bit i meaning t[i]. For
    // example, 5 = 0b101 gives {T0, T2}.
    int host_set = (int) (rng() % 63) + 1, inner_set = (int) (rng() % 63) + 1;
    bool host_occ = rng() % 2, inner_occ = rng() % 2;
    bool recursive = rng() % 2;
    // Offsets 0 to 2 keep inner, of duration 2, inside host, of duration 4.
    int offset = (int) (rng() % 3);
    ZOR_SOLN s = ZorSolnMake(f.ins);
    ZOR_MEET host = ZorMeetMake(s, 4, f.e);
    ZOR_MEET inner = ZorMeetMake(s, 2, f.g), m1, m2;
    ZOR_MEET_BOUND hb, ib;
    ZorSolnTimeGroupBegin(s);
    for( i = 0; i < 6; i++ )
      if( host_set & (1 << i) )
        ZorSolnTimeGroupAddTime(s, f.t[i]);
    hb = ZorMeetBoundMake(s, host_occ, ZorSolnTimeGroupEnd(s));
    ZorSolnTimeGroupBegin(s);
    for( i = 0; i < 6; i++ )
      if( inner_set & (1 << i) )
        ZorSolnTimeGroupAddTime(s, f.t[i]);
    ib = ZorMeetBoundMake(s, inner_occ, ZorSolnTimeGroupEnd(s));
    // The four setup steps are chained with &&, so a refused step skips the split and the round
    // counts as neither accepted nor refused.
    if( ZorMeetAddMeetBound(host, hb) && ZorMeetMove(inner, host, offset) &&
      ZorMeetSetAutoDomain(inner, true) && ZorMeetAddMeetBound(inner, ib) )
    {
      ZOR_MEET target = recursive ? host : inner;
      // A recursive cut of host at offset + 1 falls right after inner's first time. For example,
      // offset 1 puts inner at 1 and 2 and the cut at 2, dividing inner 1 | 1. A direct cut
      // divides inner itself at 1.
      int durn1 = recursive ? offset + 1 : 1;
      if( ZorMeetSplitCheck(target, durn1, recursive) )
      {
        EXPECT_TRUE(ZorMeetSplit(target, durn1, recursive, &m1, &m2))
          << "round " << round;
        accepted++;
      }
      else
        refused++;
    }
    ZorSolnDelete(s);
  }
  // Both counts must be positive, showing that each branch ran within the 4000 rounds.
  EXPECT_GT(accepted, 0);
  EXPECT_GT(refused, 0);
}
