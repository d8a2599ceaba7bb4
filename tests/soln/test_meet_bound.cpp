/*
 * test_meet_bound.cpp - meet bounds: the time group per duration (default,
 * occupancy, explicit), starting time groups, bounds of a meet with their
 * checks, revised domains, and undo of every bound operation.
 */
#include <gtest/gtest.h>
#include <string>
#include "zor/zor.h"
#include "zor/soln/zor_kernel_i.h"
#include "tests/support/soln_fixture.h"

namespace {

using zor_test::kTimeIds;

/* Eight times T0 .. T7 and the time group Mid = {T2, T3, T4, T5}. */
struct Fixture {
  ZOR_INSTANCE ins;
  ZOR_TIME t[8];
  ZOR_TIME_GROUP mid;
};

// Makes the eight times in order and then fills Mid from t[2] to t[5]. The expected strings in the
// tests read t[i] as the time with index i, so the order of the ZorTimeMake calls matters.
void Build(Fixture &f)
{
  int i;
  f.ins = ZorInstanceMakeBegin("Bounds", NULL);
  for( i = 0; i < 8; i++ )
  {
    EXPECT_TRUE(ZorTimeMake(f.ins, kTimeIds[i], NULL, false, &f.t[i]));
  }
  EXPECT_TRUE(
    ZorTimeGroupMake(f.ins, ZOR_TIME_GROUP_KIND_ORDINARY, "Mid", NULL, &f.mid));
  for( i = 2; i <= 5; i++ )
    ZorTimeGroupAddTime(f.mid, f.t[i]);
  ZorInstanceMakeEnd(f.ins, false);
}

const Fixture &Small()
{
  return zor_test::BuiltOnce(&Build);
}

class MeetBoundTest : public zor_test::SolnTest<Fixture, Small> {
protected:
  // Tests compare this result by pointer with groups that a bound returns, so repeated calls for
  // one time must give the same record.
  ZOR_TIME_GROUP Single(int i) { return ZorTimeSingletonTimeGroup(f.t[i]); }

  /* the indexes of tg's times, as text: "2 3 4" */
  std::string Times(ZOR_TIME_GROUP tg)
  {
    std::string s;
    int i;
    // Joins the time indexes in group order with single spaces. An empty group gives the empty
    // string, which the duration-5 occupancy case expects.
    for( i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
      s += (i > 0 ? " " : "") +
        std::to_string(ZorTimeIndex(ZorTimeGroupTime(tg, i)));
    return s;
  }
};

/* The group of a bound for each duration, by occupancy. */
struct GroupCase {
  bool occupancy;
  int duration;
  const char *times;
};

class BoundGroups : public MeetBoundTest,
                    public ::testing::WithParamInterface<GroupCase> {};

// A plain bound answers every duration with its default group. An occupancy bound keeps only the
// starts whose whole run of duration times lies in Mid. For duration 2 over {2,3,4,5} that is 2,
// 3, 4, since 5 would need time 6. Duration 4 leaves only 2, and duration 5 leaves none.
TEST_P(BoundGroups, GroupForDuration)
{
  const GroupCase &gc = GetParam();
  ZOR_MEET_BOUND mb = ZorMeetBoundMake(soln, gc.occupancy, f.mid);
  EXPECT_EQ(Times(ZorMeetBoundTimeGroup(mb, gc.duration)), gc.times);
  // On a fresh bound, asking for duration d makes the slot count d, even 1000 in the plain case.
  EXPECT_EQ(ZorMeetBoundTimeGroupSlotCount(mb), gc.duration);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundGroups,
  ::testing::Values(GroupCase{false, 1, "2 3 4 5"},
    GroupCase{false, 3, "2 3 4 5"}, GroupCase{false, 1000, "2 3 4 5"},
    GroupCase{true, 1, "2 3 4 5"}, GroupCase{true, 2, "2 3 4"},
    GroupCase{true, 4, "2"}, GroupCase{true, 5, ""}),
  [](const ::testing::TestParamInfo<GroupCase> &info) {
    return std::string(info.param.occupancy ? "Occupancy" : "Plain") +
      "Duration" + std::to_string(info.param.duration);
  });

// Two requests with the same duration and group return one shared record. For duration 1 the group
// itself comes back, since every time of it starts a run of one.
TEST_F(MeetBoundTest, StartingGroupsOfEqualSetsAreOneRecord)
{
  ZOR_TIME_GROUP a = ZorSolnStartingTimeGroup(soln, 2, f.mid);
  ZOR_TIME_GROUP b = ZorSolnStartingTimeGroup(soln, 2, f.mid);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ZorSolnStartingTimeGroup(soln, 1, f.mid), f.mid);
}

// The explicit group for duration 2 fills only that slot. Duration 3 is still derived from Mid by
// occupancy, where only 2 and 3 start three times inside {2,3,4,5}, and duration 1 gives the
// default group.
TEST_F(MeetBoundTest, ExplicitGroupServesItsDurationOnly)
{
  ZOR_MEET_BOUND mb = ZorMeetBoundMake(soln, true, f.mid);
  ZorMeetBoundAddTimeGroup(mb, 2, Single(7));
  EXPECT_EQ(ZorMeetBoundTimeGroup(mb, 2), Single(7));
  EXPECT_EQ(Times(ZorMeetBoundTimeGroup(mb, 3)), "2 3");
  EXPECT_EQ(ZorMeetBoundTimeGroup(mb, 1), f.mid);
}

// Adding a group for a duration that already has one replaces it, and undoing the mark brings back
// the earlier Single(1).
TEST_F(MeetBoundTest, ReplacedGroupComesBackOnUndo)
{
  ZOR_MEET_BOUND mb = ZorMeetBoundMake(soln, false, f.mid);
  ZorMeetBoundAddTimeGroup(mb, 2, Single(1));
  ZOR_MARK mark = ZorMarkBegin(soln);
  ZorMeetBoundAddTimeGroup(mb, 2, Single(6));
  EXPECT_EQ(ZorMeetBoundTimeGroup(mb, 2), Single(6));
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorMeetBoundTimeGroup(mb, 2), Single(1));
}

TEST_F(MeetBoundTest, DeletingLogsOneOperationPerSlotAndUndoRestoresThem)
{
  ZOR_MEET_BOUND mb = ZorMeetBoundMake(soln, false, f.mid);
  // Only duration 3 is asked for, yet the slot count becomes 3, with slots 1 and 2 present but
  // empty.
  ZorMeetBoundTimeGroup(mb, 3);
  EXPECT_EQ(ZorMeetBoundTimeGroupSlotCount(mb), 3);
  ZOR_MARK mark = ZorMarkBegin(soln);
  int before = ZorPathCount(ZorSolnMainPath(soln));
  ASSERT_TRUE(ZorMeetBoundDelete(mb));
  /* three slot deletions, the first two of empty slots, then the bound */
  EXPECT_EQ(ZorPathCount(ZorSolnMainPath(soln)) - before, 4);
  EXPECT_EQ(ZorMeetBoundReferenceCount(mb), 1);
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorMeetBoundTimeGroupSlotCount(mb), 3);
  EXPECT_EQ(ZorMeetBoundTimeGroup(mb, 3), f.mid);
  EXPECT_EQ(ZorMeetBoundReferenceCount(mb), 1);
  EXPECT_EQ(ZorMeetBoundDefaultTimeGroup(mb), f.mid);
}

/* A slot that was empty when the bound's deletion was saved may be filled
   on request before the path is redone; the redo must still go through. */
TEST_F(MeetBoundTest, RedoOfDeletionAfterASlotWasFilledOnRequest)
{
  ZOR_MEET_BOUND mb = ZorMeetBoundMake(soln, true, f.mid);
  // Only slot 2 is filled before the deletion is saved, so slot 1 is empty in the saved path.
  ZorMeetBoundTimeGroup(mb, 2);
  ZOR_MARK mark = ZorMarkBegin(soln);
  ASSERT_TRUE(ZorMeetBoundDelete(mb));
  ZOR_PATH path = ZorMarkAddPath(mark);
  ZorMarkUndo(mark);
  // After the undo, asking for duration 1 fills slot 1, which was empty when the path was saved.
  // The redo that follows must still delete the bound, giving soln index -1.
  EXPECT_EQ(ZorMeetBoundTimeGroup(mb, 1), f.mid);
  ZorPathRedo(path);
  EXPECT_EQ(ZorMeetBoundSolnIndex(mb), -1);
  // Undoing the redone path puts the bound back at soln index 0, with slot 1 filled and slot 2
  // holding Mid's occupancy group 2 3 4.
  ZorMarkUndo(mark);
  EXPECT_EQ(ZorMeetBoundSolnIndex(mb), 0);
  EXPECT_EQ(ZorMeetBoundTimeGroup(mb, 1), f.mid);
  EXPECT_EQ(Times(ZorMeetBoundTimeGroup(mb, 2)), "2 3 4");
  ZorMarkEnd(mark, false);
}

TEST_F(MeetBoundTest, DisjointBoundsLeaveAnEmptyDomain)
{
  // The domain is the common part of the bounds' groups. {T1} alone gives Single(1), adding {T2}
  // leaves an empty group, and then no time passes the assign check.
  ZOR_MEET m = ZorMeetMake(soln, 1, NULL);
  ASSERT_TRUE(ZorMeetAddMeetBound(m, ZorMeetBoundMake(soln, false, Single(1))));
  EXPECT_EQ(ZorMeetDomain(m), Single(1));
  ASSERT_TRUE(ZorMeetAddMeetBound(m, ZorMeetBoundMake(soln, false, Single(2))));
  EXPECT_EQ(ZorTimeGroupTimeCount(ZorMeetDomain(m)), 0);
  for( int i = 0; i < 8; i++ )
    EXPECT_FALSE(ZorMeetAssignTimeCheck(m, f.t[i])) << i;
}

// For duration 2, occ gives the starts 2, 3, 4 of Mid, and low gives its explicit group, Mid
// shifted by -2, that is 0 1 2 3. The domain is their common part, 2 3. A revised domain leaves
// the named bound out, so it equals the other bound's group. With NULL nothing is left out, and
// two calls return one record.
TEST_F(MeetBoundTest, RevisedDomainIntersectsTheOtherBounds)
{
  ZOR_MEET m = ZorMeetMake(soln, 2, NULL);
  ZOR_MEET_BOUND occ = ZorMeetBoundMake(soln, true, f.mid);
  ZOR_MEET_BOUND low =
    ZorMeetBoundMake(soln, false, ZorInstanceFullTimeGroup(f.ins));
  ZorMeetBoundAddTimeGroup(low, 2, ZorTimeGroupNeighbour(f.mid, -2));
  ASSERT_TRUE(ZorMeetAddMeetBound(m, occ));
  ASSERT_TRUE(ZorMeetAddMeetBound(m, low));
  EXPECT_EQ(Times(ZorMeetDomain(m)), "2 3");
  EXPECT_EQ(Times(ZorMeetRevisedDomain(m, 2, low)), "2 3 4");
  EXPECT_EQ(Times(ZorMeetRevisedDomain(m, 2, occ)), "0 1 2 3");
  EXPECT_EQ(ZorMeetRevisedDomain(m, 1, NULL), ZorMeetRevisedDomain(m, 1, NULL));
  ASSERT_TRUE(ZorMeetDeleteMeetBound(m, occ));
  EXPECT_EQ(Times(ZorMeetDomain(m)), "0 1 2 3");
  ASSERT_TRUE(ZorMeetDeleteMeetBound(m, low));
  EXPECT_EQ(ZorMeetDomain(m), ZorInstanceFullTimeGroup(f.ins));
}

// m sits at T0, outside Mid, so the bound is refused for m but accepted for the unassigned n.
// After m moves to T3, inside Mid, the bound is accepted and counts both meets. The cycle meet
// refuses any bound.
TEST_F(MeetBoundTest, AddRefusedWhenItExcludesTheCurrentStart)
{
  ZOR_MEET m = ZorMeetMake(soln, 1, NULL), n = ZorMeetMake(soln, 1, NULL);
  ZOR_MEET_BOUND mb = ZorMeetBoundMake(soln, false, f.mid);
  ASSERT_TRUE(ZorMeetAssignTime(m, f.t[0]));
  EXPECT_FALSE(ZorMeetAddMeetBoundCheck(m, mb));
  EXPECT_FALSE(ZorMeetAddMeetBound(m, mb));
  EXPECT_EQ(ZorMeetMeetBoundCount(m), 0);
  EXPECT_TRUE(ZorMeetAddMeetBound(n, mb));
  ASSERT_TRUE(ZorMeetMoveTime(m, f.t[3]));
  EXPECT_TRUE(ZorMeetAddMeetBound(m, mb));
  EXPECT_EQ(ZorMeetBoundMeetCount(mb), 2);
  EXPECT_FALSE(
    ZorMeetAddMeetBoundCheck(cycle, ZorMeetBoundMake(soln, false, f.mid)));
}

// The child, bound to {T2}, sits at offset 1 of the parent, which is bound to {T1}. While that
// assignment stands, removing the parent's bound is refused, both from the meet and as a whole,
// and the parent's domain and the bound's meet count stay as they were. Once the child is
// unassigned, ZorMeetBoundDelete detaches the bound and the parent's domain returns to the full
// time group.
TEST_F(MeetBoundTest, DeleteRefusedWhenAssignedMeetsWouldNotFit)
{
  ZOR_MEET parent = ZorMeetMake(soln, 2, NULL),
           child = ZorMeetMake(soln, 1, NULL);
  ZOR_MEET_BOUND p = ZorMeetBoundMake(soln, false, Single(1));
  ZOR_MEET_BOUND c = ZorMeetBoundMake(soln, false, Single(2));
  ASSERT_TRUE(ZorMeetAddMeetBound(parent, p));
  ASSERT_TRUE(ZorMeetAddMeetBound(child, c));
  ASSERT_TRUE(ZorMeetAssign(child, parent, 1));
  EXPECT_FALSE(ZorMeetDeleteMeetBoundCheck(parent, p));
  EXPECT_FALSE(ZorMeetDeleteMeetBound(parent, p));
  EXPECT_FALSE(ZorMeetBoundDeleteCheck(p));
  EXPECT_FALSE(ZorMeetBoundDelete(p));
  EXPECT_EQ(ZorMeetDomain(parent), Single(1));
  EXPECT_EQ(ZorMeetBoundMeetCount(p), 1);
  ASSERT_TRUE(ZorMeetUnAssign(child));
  EXPECT_TRUE(ZorMeetBoundDelete(p));
  EXPECT_EQ(ZorMeetMeetBoundCount(parent), 0);
  EXPECT_EQ(ZorMeetDomain(parent), ZorInstanceFullTimeGroup(f.ins));
}

// The next make hands out the deleted bound's record again, with its old soln index but the new
// occupancy and no slots.
TEST_F(MeetBoundTest, DeletedBoundIsRecycled)
{
  ZOR_MEET_BOUND mb = ZorMeetBoundMake(soln, false, f.mid);
  int index = ZorMeetBoundSolnIndex(mb);
  ASSERT_TRUE(ZorMeetBoundDelete(mb));
  ZOR_MEET_BOUND again = ZorMeetBoundMake(soln, true, Single(0));
  EXPECT_EQ(again, mb);
  EXPECT_EQ(ZorMeetBoundSolnIndex(again), index);
  EXPECT_TRUE(ZorMeetBoundOccupancy(again));
  EXPECT_EQ(ZorMeetBoundTimeGroupSlotCount(again), 0);
}

// Durations from 1 to 1000 are accepted, while 0 and 1001 are fatal for both the query and the
// add. Also fatal are a NULL default group, deleting a bound the meet lacks, adding a bound twice,
// and adding a group once the bound has meets.
TEST_F(MeetBoundTest, MisuseIsFatal)
{
  ZOR_MEET_BOUND mb = ZorMeetBoundMake(soln, false, f.mid);
  ZOR_MEET m = ZorMeetMake(soln, 1, NULL);
  EXPECT_DEATH(ZorMeetBoundTimeGroup(mb, 1001),
    "ZorMeetBoundTimeGroup: unreasonably large duration \\(1001\\)");
  EXPECT_DEATH(ZorMeetBoundTimeGroup(mb, 0),
    "ZorMeetBoundTimeGroup: invalid duration \\(0\\)");
  EXPECT_DEATH(ZorMeetBoundAddTimeGroup(mb, 0, f.mid),
    "ZorMeetBoundAddTimeGroup: invalid duration \\(0\\)");
  EXPECT_DEATH(ZorMeetBoundAddTimeGroup(mb, 1001, f.mid),
    "ZorMeetBoundAddTimeGroup: unreasonably large duration \\(1001\\)");
  EXPECT_DEATH(ZorMeetBoundMake(soln, false, NULL),
    "ZorMeetBoundMake: dft_tg == NULL");
  EXPECT_DEATH(ZorMeetDeleteMeetBoundCheck(m, mb),
    "ZorMeetDeleteMeetBoundCheck:  meet does not contain mb");
  ASSERT_TRUE(ZorMeetAddMeetBound(m, mb));
  EXPECT_DEATH(ZorMeetAddMeetBoundCheck(m, mb),
    "ZorMeetAddMeetBoundCheck: mb already present in meet");
  EXPECT_DEATH(ZorMeetBoundAddTimeGroup(mb, 1, f.mid),
    "ZorMeetBoundAddTimeGroup: mb has meets");
}

} // namespace
