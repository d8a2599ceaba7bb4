/*
 * test_mark.cpp - marks and paths: undo to a mark, nesting and its misuse,
 * saved paths and best paths, redo, reference counts of records deleted
 * under marks, the main path's upkeep, debug output, and a randomised run
 * of mixed meet and bound operations in nested marks on a real instance.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "tests/support/undo_driver.h"
#include "tests/support/xhstt_data.h"
#include "tests/support/timetable_check.h"
#include "tests/support/soln_fixture.h"
#include "zor/soln/zor_monitor_i.h"

namespace {

using zor_test::kTimeIds;

/* Four times T0 .. T3 and two events: E (duration 2), F (duration 1). */
struct Fixture {
  // The fixture's instance has four times T0 to T3, E of duration 2 and F of duration 1.
  ZOR_INSTANCE ins;
  ZOR_TIME t[4];
  ZOR_EVENT e, f;
};

void Build(Fixture &f)
{
  int i;
  f.ins = ZorInstanceMakeBegin("Marks", NULL);
  for( i = 0; i < 4; i++ )
  {
    EXPECT_TRUE(ZorTimeMake(f.ins, kTimeIds[i], NULL, false, &f.t[i]));
  }
  EXPECT_TRUE(ZorEventMake(f.ins, "E", NULL, NULL, 2, 2, NULL, &f.e));
  EXPECT_TRUE(ZorEventMake(f.ins, "F", NULL, NULL, 1, 1, NULL, &f.f));
  ZorInstanceMakeEnd(f.ins, false);
}

const Fixture &Small()
{
  return zor_test::BuiltOnce(&Build);
}

/* A child monitor of the solution whose cost the test sets, so that saved
   paths can carry different costs. */
ZOR_MONITOR CostStandIn(ZOR_SOLN soln)
{
  // A group monitor made with cost 0 and added as a child of the solution; changing its cost
  // changes ZorSolnCost, which the best-path tests rely on.
  ZOR_GROUP_MONITOR gm = ZorGroupMonitorMake(soln, 0, "stand-in");
  ZorGroupMonitorAddChildMonitor(ZorSolnAsGroupMonitor(soln),
    ZorMonitorOfGroup(gm));
  return ZorMonitorOfGroup(gm);
}

std::string Printed(void (*print)(void *, int, int, FILE *), void *x,
  int verbosity, int indent)
{
  char *buf = NULL;
  size_t len = 0;
  // open_memstream gathers the output into a heap buffer; buf and len are valid only after fclose,
  // and the buffer is freed once copied.
  FILE *fp = open_memstream(&buf, &len);
  print(x, verbosity, indent, fp);
  fclose(fp);
  std::string res(buf);
  free(buf);
  return res;
}

class MarkTest : public zor_test::SolnTest<Fixture, Small> {
protected:
  // The number of operations logged on the solution's main path.
  int MainLength() { return ZorPathCount(ZorSolnMainPath(soln)); }
};

TEST_F(MarkTest, UndoRestoresAMovedMeetAndTheCost)
{
  ZOR_MEET m = ZorMeetMake(soln, 2, f.e);
  ASSERT_TRUE(ZorMeetAssignTime(m, f.t[1]));
  ZOR_MARK mark = ZorMarkBegin(soln);
  EXPECT_TRUE(ZorMarkIsCurrent(mark));
  ASSERT_TRUE(ZorMeetMoveTime(m, f.t[2]));
  // The mark stops being current as soon as an operation is logged after it.
  EXPECT_FALSE(ZorMarkIsCurrent(mark));
  EXPECT_EQ(ZorMarkSoln(mark), soln);
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorMeetAssignedTimeIndex(m), 1);
  // The time assignment is held as an assignment to the first cycle meet at offset 1, the index of
  // T1.
  EXPECT_EQ(ZorMeetAsst(m), ZorSolnMeet(soln, 0));
  EXPECT_EQ(ZorMeetAsstOffset(m), 1);
  EXPECT_EQ(ZorSolnCost(soln), ZorMarkSolnCost(mark));
}

TEST_F(MarkTest, NothingIsLoggedWithoutAMark)
{
  ZOR_MEET m = ZorMeetMake(soln, 1, f.f);
  ASSERT_TRUE(ZorMeetAssignTime(m, f.t[0]));
  ZorMeetSetBack(m, &m);
  ZorMeetAssignFix(m);
  // With no mark open nothing is logged, so the main path stays empty.
  EXPECT_EQ(MainLength(), 0);
  ZorMeetDelete(m);
  EXPECT_EQ(MainLength(), 0);
  // Deleted with nothing holding it, the meet is freed at once, and the next make reuses its
  // record.
  EXPECT_EQ(ZorMeetReferenceCount(m), 0);
  EXPECT_EQ(ZorMeetMake(soln, 1, NULL), m);
}

TEST_F(MarkTest, InnerMarkUndoKeepsTheOuterMarksChanges)
{
  ZOR_MEET m = ZorMeetMake(soln, 1, f.f);
  ZOR_MARK outer = ZorMarkBegin(soln);
  ASSERT_TRUE(ZorMeetAssignTime(m, f.t[0]));
  ZOR_MARK inner = ZorMarkBegin(soln);
  ASSERT_TRUE(ZorMeetMoveTime(m, f.t[3]));
  ZorMeetAssignFix(m);
  // Undoing the inner mark reverts the move and the fix but not the assignment to T0 made under
  // the outer mark; the inner mark stays open and current.
  ZorMarkUndo(inner);
  EXPECT_TRUE(ZorMarkIsCurrent(inner));
  EXPECT_EQ(ZorMeetAssignedTimeIndex(m), 0);
  EXPECT_FALSE(ZorMeetAssignIsFixed(m));
  ASSERT_TRUE(ZorMeetMoveTime(m, f.t[2]));
  // Ending the inner mark without undo keeps the move to T2; undoing the outer mark then unassigns
  // the meet and empties the main path.
  ZorMarkEnd(inner, false);
  EXPECT_EQ(ZorMeetAssignedTimeIndex(m), 2);
  ZorMarkEnd(outer, true);
  EXPECT_EQ(ZorMeetAsst(m), (ZOR_MEET) NULL);
  EXPECT_EQ(MainLength(), 0);
}

TEST_F(MarkTest, MarkMisuseIsFatal)
{
  ZOR_MARK outer = ZorMarkBegin(soln);
  ZOR_MARK inner = ZorMarkBegin(soln);
  // Marks must end innermost first; ending with undo goes through ZorMarkUndo, hence its message
  // in the second case.
  EXPECT_DEATH(ZorMarkEnd(outer, false), "ZorMarkEnd: wrong mark has ended");
  EXPECT_DEATH(ZorMarkUndo(outer), "ZorMarkUndo: wrong mark");
  EXPECT_DEATH(ZorMarkEnd(outer, true), "ZorMarkUndo: wrong mark");
  ZorMarkEnd(inner, false);
  // Ending an already ended mark is fatal, for inner and outer marks alike.
  EXPECT_DEATH(ZorMarkEnd(inner, false), "ZorMarkEnd: mark already ended");
  ZorMarkEnd(outer, false);
  EXPECT_DEATH(ZorMarkEnd(outer, false), "ZorMarkEnd: mark already ended");
}

TEST_F(MarkTest, DeletedMeetComesBackAndIsFreedOnlyWhenNothingHoldsIt)
{
  ZOR_MEET m = ZorMeetMake(soln, 2, f.e), other;
  ASSERT_TRUE(ZorMeetSetAutoDomain(m, true));
  ZOR_MARK mark = ZorMarkBegin(soln);
  ZorMeetDelete(m);
  // The cycle meet remains, so one meet is left after m is deleted.
  EXPECT_EQ(ZorSolnMeetCount(soln), 1);
  // The saved path records the deletion, so it keeps the meet referenced after undo.
  ZOR_PATH path = ZorMarkAddPath(mark);
  EXPECT_EQ(ZorPathMark(path), mark);
  EXPECT_EQ(ZorMarkPathCount(mark), 1);
  ZorMarkUndo(mark);
  ASSERT_EQ(ZorSolnMeetCount(soln), 2);
  EXPECT_EQ(ZorMeetDuration(m), 2);
  EXPECT_EQ(ZorMeetEvent(m), f.e);
  EXPECT_EQ(ZorMeetDomain(m), (ZOR_TIME_GROUP) NULL);
  /* the saved path's delete operation holds the meet */
  EXPECT_EQ(ZorMeetReferenceCount(m), 2);
  ZorPathRedo(path);
  EXPECT_EQ(ZorSolnMeetCount(soln), 1);
  // After the redo m is deleted but still held by the path, so a new meet gets a different record.
  other = ZorMeetMake(soln, 1, NULL);
  EXPECT_NE(other, m);
  ZorMarkEnd(mark, false);
  // Ending the mark without undo drops its paths, freeing m, whose record the next make then
  // reuses.
  EXPECT_EQ(ZorMeetReferenceCount(m), 0);
  EXPECT_EQ(ZorMeetMake(soln, 1, NULL), m);
}

TEST_F(MarkTest, UndoOfAMeetsDeletionRestoresItsExplicitDomain)
{
  ZOR_MEET m = ZorMeetMake(soln, 1, f.f);
  ZOR_MEET_BOUND mb =
    ZorMeetBoundMake(soln, false, ZorTimeSingletonTimeGroup(f.t[2]));
  ASSERT_TRUE(ZorMeetAddMeetBound(m, mb));
  ZOR_MARK mark = ZorMarkBegin(soln);
  ZorMeetDelete(m);
  ZorMarkEnd(mark, true);
  // Undoing the deletion restores the meet's bound and with it the domain that bound gave.
  EXPECT_EQ(ZorMeetDomain(m), ZorTimeSingletonTimeGroup(f.t[2]));
  ASSERT_EQ(ZorMeetMeetBoundCount(m), 1);
  EXPECT_EQ(ZorMeetMeetBound(m, 0), mb);
}

TEST_F(MarkTest, BestPathKeepsTheCheapest)
{
  ZOR_MONITOR cost = CostStandIn(soln);
  ZOR_MEET m = ZorMeetMake(soln, 1, f.f);
  ZOR_MARK mark = ZorMarkBegin(soln);
  const int costs[3] = {5, 3, 4};
  ZOR_PATH got[3];
  for( int i = 0; i < 3; i++ )
  {
    ASSERT_TRUE(ZorMeetAssignTime(m, f.t[i]));
    ZorMonitorChangeCost(cost, costs[i]);
    // With k = 1, cost 5 is kept first, 3 then replaces it, and 4 is worse than the 3 kept, so
    // NULL is returned.
    got[i] = ZorMarkAddBestPath(mark, 1);
    // Undo after each try returns the solution to the mark's state, so each iteration starts
    // unassigned.
    ZorMarkUndo(mark);
  }
  EXPECT_NE(got[0], (ZOR_PATH) NULL);
  EXPECT_NE(got[1], (ZOR_PATH) NULL);
  EXPECT_EQ(got[2], (ZOR_PATH) NULL);
  ASSERT_EQ(ZorMarkPathCount(mark), 1);
  ZOR_PATH best = ZorMarkPath(mark, 0);
  EXPECT_EQ(ZorPathSolnCost(best), 3);
  // Redo of the best path reassigns the meet to T1, the time tried with cost 3.
  ZorPathRedo(best);
  EXPECT_EQ(ZorMeetAssignedTimeIndex(m), 1);
  ZorMarkEnd(mark, false);
  // Ending without undo keeps the redone state.
  EXPECT_EQ(ZorMeetAssignedTimeIndex(m), 1);
}

TEST_F(MarkTest, BestPathsAreSortedAndTiesKeepTheOlder)
{
  ZOR_MONITOR cost = CostStandIn(soln);
  ZOR_MEET m = ZorMeetMake(soln, 1, f.f);
  ZOR_MARK mark = ZorMarkBegin(soln);
  // With k = 2: 7 and 2 are kept; the second 7 ties with the worse kept path and is refused; 9 is
  // refused; the second 2 pushes out the first 7.
  const int costs[5] = {7, 2, 7, 9, 2};
  ZOR_PATH got[5];
  for( int i = 0; i < 5; i++ )
  {
    // Only four times exist, so the fifth try reuses T0.
    ASSERT_TRUE(ZorMeetAssignTime(m, f.t[i % 4]));
    ZorMonitorChangeCost(cost, costs[i]);
    got[i] = ZorMarkAddBestPath(mark, 2);
    ZorMarkUndo(mark);
  }
  /* a tie with the k-th path keeps the older one */
  EXPECT_EQ(got[2], (ZOR_PATH) NULL);
  EXPECT_EQ(got[3], (ZOR_PATH) NULL);
  ASSERT_NE(got[4], (ZOR_PATH) NULL);
  ASSERT_EQ(ZorMarkPathCount(mark), 2);
  std::vector<ZOR_PATH> kept = {ZorMarkPath(mark, 0), ZorMarkPath(mark, 1)};
  std::sort(kept.begin(), kept.end());
  std::vector<ZOR_PATH> expected = {got[1], got[4]};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(ZorPathSolnCost(ZorMarkPath(mark, 0)), 2);
  EXPECT_EQ(ZorPathSolnCost(ZorMarkPath(mark, 1)), 2);
  ZorMarkEnd(mark, true);
}

TEST_F(MarkTest, RedoFromAnotherStateIsFatal)
{
  ZOR_MEET m = ZorMeetMake(soln, 1, f.f);
  ZOR_MARK mark = ZorMarkBegin(soln);
  ASSERT_TRUE(ZorMeetAssignTime(m, f.t[0]));
  ZOR_PATH path = ZorMarkAddPath(mark);
  // Redo needs the solution in the state of the path's mark; here the assignment made after the
  // mark is still in place.
  EXPECT_DEATH(ZorPathRedo(path),
    "ZorPathRedo: solution is not in path's mark's state");
  ZorMarkEnd(mark, true);
}

TEST_F(MarkTest, PathWithSetBackDeletesLikeAnyOther)
{
  ZOR_MEET m = ZorMeetMake(soln, 1, f.f);
  ZOR_MARK mark = ZorMarkBegin(soln);
  ZorMeetSetBack(m, &m);
  ZorMeetSetBack(m, &m);
  ZOR_PATH path = ZorMarkAddPath(mark);
  // Two SetBack calls are logged as two operations.
  EXPECT_EQ(ZorPathCount(path), 2);
  ZorPathDelete(path);
  EXPECT_EQ(ZorMarkPathCount(mark), 0);
  ZorMarkEnd(mark, true);
  // Undo to the mark restores the back pointer to NULL even though the path was deleted, since the
  // main path still held the operations.
  EXPECT_EQ(ZorMeetBack(m), (void *) NULL);
  EXPECT_EQ(ZorMeetReferenceCount(m), 1);
}

TEST_F(MarkTest, OutermostEndWithoutUndoEmptiesTheMainPath)
{
  ZOR_MEET m = ZorMeetMake(soln, 1, f.f);
  ZOR_MARK mark = ZorMarkBegin(soln);
  ZorMeetDelete(m);
  // The deletion is logged on the main path, which keeps the meet referenced.
  EXPECT_GT(MainLength(), 0);
  // Ending the outermost mark without undo clears the main path, releasing the deleted meet, so
  // its record is reused by the next make.
  ZorMarkEnd(mark, false);
  EXPECT_EQ(MainLength(), 0);
  EXPECT_EQ(ZorMeetReferenceCount(m), 0);
  mark = ZorMarkBegin(soln);
  EXPECT_EQ(ZorMeetMake(soln, 1, NULL), m);
  ZorMarkEnd(mark, true);
  // Undoing that make leaves only the cycle meet.
  EXPECT_EQ(ZorSolnMeetCount(soln), 1);
}

TEST_F(MarkTest, DeletingASolutionWithOpenMarksReleasesEverything)
{
  ZOR_SOLN s = ZorSolnMake(f.ins);
  ZOR_MEET m = ZorMeetMake(s, 1, f.f);
  ZOR_MARK outer = ZorMarkBegin(s);
  ZOR_MEET_BOUND mb =
    ZorMeetBoundMake(s, false, ZorTimeSingletonTimeGroup(f.t[1]));
  // A meet bound made and deleted under the outer mark, and m deleted under the inner one, are
  // both held by the logged operations and saved paths.
  ZorMeetBoundDelete(mb);
  ZOR_MARK inner = ZorMarkBegin(s);
  ZorMeetDelete(m);
  ZorMarkAddPath(inner);
  ZorMarkAddPath(outer);
  ASSERT_EQ(MArraySize(s->marks), 2);
  EXPECT_GT(ZorMeetReferenceCount(m), 0);
  EXPECT_EQ(MArraySize(s->free_meets), 0);
  EXPECT_EQ(MArraySize(s->free_meet_bounds), 0);

  /* the first step of the deletion lets go of the open marks, their paths
     and the main path: the deleted meet and bound reach the free lists */
  ZorSolnUndoLogFree(s);
  EXPECT_EQ(MArraySize(s->marks), 0);
  EXPECT_EQ(MArraySize(s->free_marks), 0);
  EXPECT_EQ(MArraySize(s->free_paths), 0);
  EXPECT_EQ(s->main_path, (ZOR_PATH) NULL);
  EXPECT_EQ(ZorMeetReferenceCount(m), 0);
  ASSERT_EQ(MArraySize(s->free_meets), 1);
  EXPECT_EQ(MArrayGet(s->free_meets, 0), m);
  EXPECT_EQ(MArraySize(s->meet_bounds), 0);
  ASSERT_EQ(MArraySize(s->free_meet_bounds), 1);
  EXPECT_EQ(MArrayGet(s->free_meet_bounds, 0), mb);

  /* the rest; LeakSanitizer reports anything the deletion misses */
  ZorSolnDelete(s);
}

TEST_F(MarkTest, DebugOutput)
{
  ZOR_MEET m = ZorMeetMake(soln, 1, f.f);
  ZOR_MARK mark = ZorMarkBegin(soln);
  ASSERT_TRUE(ZorMeetAssignTime(m, f.t[1]));
  ZorMeetAssignFix(m);
  ZOR_PATH path = ZorMarkAddPath(mark);
  // Each debug function is cast to a common print signature so that Printed can call it; indent -1
  // prints on one line and indent 0 on several indented lines.
  EXPECT_EQ(
    Printed((void (*)(void *, int, int, FILE *)) & ZorMarkDebug, mark, 1, -1),
    "[ Mark 0 (start_pos 0, cost 0.00000, 1 paths) ]");
  EXPECT_EQ(
    Printed((void (*)(void *, int, int, FILE *)) & ZorPathDebug, path, 1, -1),
    "[ Path MeetMove, MeetAssignFix ]");
  EXPECT_EQ(
    Printed((void (*)(void *, int, int, FILE *)) & ZorPathDebug, path, 1, 0),
    "[ Path\n  MeetMove\n  MeetAssignFix\n]\n");
  // Verbosity 2 adds each operation's arguments; verbosity 0 prints nothing.
  EXPECT_EQ(
    Printed((void (*)(void *, int, int, FILE *)) & ZorPathDebug, path, 2, -1),
    "[ Path MeetMove(\"F\"d1, tm, to), MeetAssignFix(\"F\"d1) ]");
  EXPECT_EQ(
    Printed((void (*)(void *, int, int, FILE *)) & ZorPathDebug, path, 0, -1),
    "");
  ZorMarkEnd(mark, true);
}

/*****************************************************************************/
/*                                                                           */
/*  Randomised run on a real instance                                        */
/*                                                                           */
/*****************************************************************************/

struct MeetState {
  int duration;
  ZOR_EVENT event;
  ZOR_MEET target;
  int offset, time_index;
  bool fixed;
  ZOR_TIME_GROUP domain;
  void *back;
  // Kept sorted so that equality ignores the order in which bounds were added.
  std::vector<ZOR_MEET_BOUND> bounds; /* sorted */
  bool operator==(const MeetState &o) const
  {
    return duration == o.duration && event == o.event && target == o.target &&
      offset == o.offset && time_index == o.time_index && fixed == o.fixed &&
      domain == o.domain && back == o.back && bounds == o.bounds;
  }
};

struct BoundState {
  bool occupancy;
  ZOR_TIME_GROUP dft;
  // Kept sorted so that equality ignores the order of the bound's meets.
  std::vector<ZOR_MEET> meets; /* sorted */
  bool operator==(const BoundState &o) const
  {
    return occupancy == o.occupancy && dft == o.dft && meets == o.meets;
  }
};

/* The meets, meet bounds and each event's meets, for the undo driver. */
struct MarkSnapshot {
  std::map<ZOR_MEET, MeetState> meets;
  std::map<ZOR_MEET_BOUND, BoundState> bounds;
  // Maps keyed by handle, so equality compares the same records on both sides.
  std::map<ZOR_EVENT, std::vector<ZOR_MEET>> event_meets; /* sorted */
  bool operator==(const MarkSnapshot &o) const
  {
    return meets == o.meets && bounds == o.bounds &&
      event_meets == o.event_meets;
  }
  static MarkSnapshot Capture(ZOR_SOLN soln);
  static std::string Diff(const MarkSnapshot &a, const MarkSnapshot &b);
};

// Names only the first kind of difference found, checked in order meet count, meets, bounds, then
// events' meets.
std::string MarkSnapshot::Diff(const MarkSnapshot &a, const MarkSnapshot &b)
{
  if( a.meets.size() != b.meets.size() )
    return "meet count " + std::to_string(a.meets.size()) + " vs " +
      std::to_string(b.meets.size());
  if( a.meets != b.meets )
    return "meets";
  if( a.bounds != b.bounds )
    return "meet bounds";
  if( a.event_meets != b.event_meets )
    return "events' meets";
  return "no difference";
}

MarkSnapshot MarkSnapshot::Capture(ZOR_SOLN soln)
{
  MarkSnapshot st;
  int i, j;
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_MEET m = ZorSolnMeet(soln, i);
    MeetState &ms = st.meets[m];
    ms.duration = ZorMeetDuration(m);
    ms.event = ZorMeetEvent(m);
    ms.target = ZorMeetAsst(m);
    ms.offset = ZorMeetAsstOffset(m);
    ms.time_index = ZorMeetAssignedTimeIndex(m);
    ms.fixed = ZorMeetAssignIsFixed(m);
    ms.domain = ZorMeetDomain(m);
    ms.back = ZorMeetBack(m);
    for( j = 0; j < ZorMeetMeetBoundCount(m); j++ )
      ms.bounds.push_back(ZorMeetMeetBound(m, j));
    std::sort(ms.bounds.begin(), ms.bounds.end());
  }
  // Reads the solution's meet_bounds array directly, so bounds not attached to any meet are
  // compared too.
  for( i = 0; i < MArraySize(soln->meet_bounds); i++ )
  {
    ZOR_MEET_BOUND mb = MArrayGet(soln->meet_bounds, i);
    BoundState &bs = st.bounds[mb];
    bs.occupancy = ZorMeetBoundOccupancy(mb);
    bs.dft = ZorMeetBoundDefaultTimeGroup(mb);
    for( j = 0; j < ZorMeetBoundMeetCount(mb); j++ )
      bs.meets.push_back(ZorMeetBoundMeet(mb, j));
    std::sort(bs.meets.begin(), bs.meets.end());
  }
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    ZOR_EVENT_IN_SOLN es = ZorSolnEventInSoln(soln, i);
    std::vector<ZOR_MEET> &ms = st.event_meets[ZorInstanceEvent(ins, i)];
    for( j = 0; j < ZorEventInSolnMeetCount(es); j++ )
    {
      ZOR_MEET m = ZorEventInSolnMeet(es, j);
      // Also checks that each event's meet points back to that event's record and is one of the
      // solution's meets.
      EXPECT_EQ(ZorMeetEventInSoln(m), es);
      EXPECT_EQ(st.meets.count(m), 1u);
      ms.push_back(m);
    }
    std::sort(ms.begin(), ms.end());
  }
  return st;
}

/* Mixed meet and meet bound operations, each through its Check twin when
   it has one. */
class MarkRun : public zor_test::UndoDriver<MarkSnapshot> {
public:
  MarkRun(ZOR_SOLN soln, unsigned seed)
    : UndoDriver(soln, seed)
  {}

private:
  // After every step the timetables attached to the solution are checked against the current
  // assignments.
  void CheckStep() override { MonitorCheck(); }

  zor_test::TimetableStepCheck timetable_check_;
  void MonitorCheck() { timetable_check_(soln_); }

  /* a split at a random place, or a merge with a meet of the same event,
     or a swap of two meets */
  void SplitOrMerge(ZOR_MEET m)
  {
    ZOR_MEET m1, m2, other = AnyMeet();
    // Whether split and merge also apply to the meets assigned to m is chosen at random.
    bool check, rec = Pick(2) == 0;
    int durn1;
    switch( Pick(3) )
    {
      case 0:
        if( ZorMeetDuration(m) < 2 )
          break;
        durn1 = 1 + Pick(ZorMeetDuration(m) - 1);
        check = ZorMeetSplitCheck(m, durn1, rec);
        // Each operation must succeed exactly when its Check twin predicts.
        ASSERT_EQ(ZorMeetSplit(m, durn1, rec, &m1, &m2), check);
        break;
      case 1:
        check = ZorMeetMergeCheck(m, other);
        ASSERT_EQ(ZorMeetMerge(m, other, rec, &m1), check);
        break;
      default:
        check = ZorMeetSwapCheck(m, other);
        ASSERT_EQ(ZorMeetSwap(m, other), check);
        break;
    }
  }

  void Step() override
  {
    ZOR_MEET m = AnyMeet(), target;
    ZOR_MEET_BOUND mb;
    ZOR_TIME t;
    int offset;
    bool check, done;
    ops++;
    switch( Pick(13) )
    {
      case 0:
      case 1:
      case 2:
        t = AnyTime();
        check = ZorMeetMoveTimeCheck(m, t);
        ASSERT_EQ(ZorMeetMoveTime(m, t), check);
        break;
      case 3:
      case 4:
        target = AnyMeet();
        // The offset ranges over 0 to the target's duration; one time in eight it is shifted down
        // by one, so -1 can occur too.
        offset = Pick(ZorMeetDuration(target) + 1) - (Pick(8) == 0 ? 1 : 0);
        check = ZorMeetMoveCheck(m, target, offset);
        ASSERT_EQ(ZorMeetMove(m, target, offset), check);
        break;
      case 5:
        check = ZorMeetUnAssignCheck(m);
        ASSERT_EQ(ZorMeetUnAssign(m), check);
        break;
      case 6:
        if( Pick(2) == 0 )
          ZorMeetAssignFix(m);
        else
          ZorMeetAssignUnFix(m);
        break;
      case 7:
        done = Pick(2) == 0;
        check = ZorMeetSetAutoDomainCheck(m, done);
        ASSERT_EQ(ZorMeetSetAutoDomain(m, done), check);
        break;
      case 8:
        mb = ZorMeetBoundMake(soln_, Pick(2) == 0, AnyTimeGroup());
        // One bound in three gets a second time group added under a random index from 1 to 3.
        if( Pick(3) == 0 )
          ZorMeetBoundAddTimeGroup(mb, 1 + Pick(3), AnyTimeGroup());
        check = ZorMeetAddMeetBoundCheck(m, mb);
        ASSERT_EQ(ZorMeetAddMeetBound(m, mb), check);
        break;
      case 9:
        if( ZorMeetMeetBoundCount(m) > 0 )
        {
          mb = ZorMeetMeetBound(m, Pick(ZorMeetMeetBoundCount(m)));
          if( Pick(2) == 0 )
          {
            check = ZorMeetDeleteMeetBoundCheck(m, mb);
            ASSERT_EQ(ZorMeetDeleteMeetBound(m, mb), check);
          }
          else
          {
            check = ZorMeetBoundDeleteCheck(mb);
            ASSERT_EQ(ZorMeetBoundDelete(mb), check);
          }
        }
        break;
      case 10:
        // A cycle meet is never deleted; instead a meet of 1 to 3 times for a random event is
        // made, which also happens while fewer than 20 meets exist.
        if( ZorMeetIsCycleMeet(m) || ZorSolnMeetCount(soln_) < 20 )
          ZorMeetMake(soln_, 1 + Pick(3),
            ZorInstanceEvent(ins_, Pick(ZorInstanceEventCount(ins_))));
        else
          ZorMeetDelete(m);
        break;
      case 11:
        SplitOrMerge(m);
        break;
      default:
        // The back pointer alternates between NULL and this run, so undo of SetBack has distinct
        // values to restore.
        ZorMeetSetBack(m, Pick(2) == 0 ? NULL : (void *) this);
        break;
    }
  }
};

TEST(MarkRandom, NestedMarksUndoAndRedoExactlyOnARealInstance)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  ZOR_INSTANCE ins = zor_test::XhsttInstance("BrazilInstance1.xml");
  ASSERT_NE(ins, (ZOR_INSTANCE) NULL);
  const unsigned seed = 20261214;
  SCOPED_TRACE("seed " + std::to_string(seed));
  ZOR_SOLN soln = ZorSolnMake(ins);
  int i;
  // One meet per event with its full duration, all unassigned, before the run begins.
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(ins, i);
    ZorMeetMake(soln, ZorEventDuration(e), e);
  }
  /* every timetable, with a time group monitor of each day and week in
     every resource's, follows the run */
  zor_test::AttachTimetables(soln, true);
  MarkRun run(soln, seed);
  run.Run(150);
  // The run must reach over 10000 operations and over 20 redos, and leave the main path empty once
  // all marks have ended.
  EXPECT_GT(run.ops, 10000);
  EXPECT_GT(run.redos, 20);
  EXPECT_EQ(ZorPathCount(ZorSolnMainPath(soln)), 0);
  ZorSolnDelete(soln);
}

} // namespace
