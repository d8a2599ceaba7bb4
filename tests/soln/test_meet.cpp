/*
 * test_meet.cpp - meets: the cycle meet, the move rules and their Check
 * twins, time propagation along chains, fixing, automatic domains, chain
 * queries, deletion and recycling, and the event records' meet lists.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_kernel_i.h"
#include "tests/support/soln_fixture.h"

namespace {

using zor_test::kTimeIds;

/* Six times T0 .. T5; events E2 (duration 2), E1 (duration 1), P
   (duration 1, preassigned T3), L (duration 6) and Q (duration 2,
   preassigned T1). */
struct Fixture {
  // Filled by Build and read by every test as f; the solutions the tests work on are made on this
  // instance.
  ZOR_INSTANCE ins;
  // Made in order from kTimeIds, so t[i] is the time whose index is i: a meet assigned t[4]
  // reports time index 4, as the tests below rely on.
  ZOR_TIME t[6];
  ZOR_EVENT e2, e1, p, l, q;
};

// Times are made before events because P and Q name t[3] and t[1] as their preassigned times; each
// event gets equal minimum and maximum durations.
void Build(Fixture &f)
{
  int i;
  f.ins = ZorInstanceMakeBegin("Small", NULL);
  for( i = 0; i < 6; i++ )
  {
    EXPECT_TRUE(ZorTimeMake(f.ins, kTimeIds[i], NULL, false, &f.t[i]));
  }
  EXPECT_TRUE(ZorEventMake(f.ins, "E2", NULL, NULL, 2, 2, NULL, &f.e2));
  EXPECT_TRUE(ZorEventMake(f.ins, "E1", NULL, NULL, 1, 1, NULL, &f.e1));
  // Giving P the time t[3] is what makes its meets arrive with a singleton meet bound, checked in
  // the preassignment test.
  EXPECT_TRUE(ZorEventMake(f.ins, "P", NULL, NULL, 1, 1, f.t[3], &f.p));
  EXPECT_TRUE(ZorEventMake(f.ins, "L", NULL, NULL, 6, 6, NULL, &f.l));
  EXPECT_TRUE(ZorEventMake(f.ins, "Q", NULL, NULL, 2, 2, f.t[1], &f.q));
  ZorInstanceMakeEnd(f.ins, false);
}

// Passed as the second template argument of SolnTest, so each MeetTest reaches this fixture as f,
// together with the soln and cycle members it uses.
const Fixture &Small()
{
  return zor_test::BuiltOnce(&Build);
}

class MeetTest : public zor_test::SolnTest<Fixture, Small> {
protected:
  // Captures ZorMeetDebug output as a string; fclose comes before reading buf because
  // open_memstream updates buf and len only on flush or close.
  std::string Debug(ZOR_MEET meet, int verbosity)
  {
    char *buf = NULL;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    ZorMeetDebug(meet, verbosity, -1, fp);
    fclose(fp);
    std::string res(buf);
    free(buf);
    return res;
  }
};

// The cycle meet spans all six times (duration 6), starts at index 0, and is fixed, so nothing may
// move it.
TEST_F(MeetTest, NewSolutionHasOneFixedCycleMeetCoveringEveryTime)
{
  ASSERT_EQ(ZorSolnMeetCount(soln), 1);
  EXPECT_TRUE(ZorMeetIsCycleMeet(cycle));
  EXPECT_EQ(ZorMeetDuration(cycle), 6);
  EXPECT_EQ(ZorMeetAssignedTimeIndex(cycle), 0);
  EXPECT_TRUE(ZorMeetAssignIsFixed(cycle));
  EXPECT_EQ(ZorMeetEvent(cycle), (ZOR_EVENT) NULL);
  // Its domain is the singleton of T0, agreeing with its fixed start at index 0.
  EXPECT_EQ(ZorMeetDomain(cycle), ZorTimeSingletonTimeGroup(f.t[0]));
  EXPECT_FALSE(ZorMeetIsMovable(cycle));
}

TEST_F(MeetTest, NewMeetIsUnassignedWithFullDomain)
{
  ZOR_MEET m = ZorMeetMake(soln, 2, f.e2);
  EXPECT_EQ(ZorMeetAsst(m), (ZOR_MEET) NULL);
  EXPECT_EQ(ZorMeetAsstOffset(m), -1);
  EXPECT_EQ(ZorMeetAssignedTimeIndex(m), -1);
  EXPECT_EQ(ZorMeetAsstTime(m), (ZOR_TIME) NULL);
  EXPECT_FALSE(ZorMeetAssignIsFixed(m));
  EXPECT_EQ(ZorMeetDomain(m), ZorInstanceFullTimeGroup(f.ins));
  EXPECT_EQ(ZorMeetEvent(m), f.e2);
  // Zero because the meet is not assigned.
  EXPECT_EQ(ZorMeetAssignedDuration(m), 0);
  // Index 1 because the cycle meet already holds index 0 of the solution's meets.
  EXPECT_EQ(ZorMeetSolnIndex(m), 1);
  EXPECT_EQ(ZorMeetMeetBoundCount(m), 0);
}

/* The move rules, each case on fresh meets: a, b and d (duration 2) and c
   (duration 1); setup arranges them, then the move is checked. */
struct MoveCase {
  const char *name;
  // Arranges the fresh meets before the move; the ASSERTs inside a helper return only from that
  // helper.
  void (*setup)(ZOR_SOLN soln, ZOR_MEET cycle, ZOR_MEET a, ZOR_MEET b,
    ZOR_MEET c, ZOR_MEET d);
  int mover;  /* 0 a, 1 b, 2 c, 3 the cycle meet, 4 d */
  // With -1 the move is an unassignment (a NULL target); those cases also pass offset -1.
  int target; /* the same, or -1 for none */
  int offset;
  // The verdict both ZorMeetMoveCheck and ZorMeetMove must return.
  bool expected;
};

// Leaves every meet unassigned.
void NoSetup(ZOR_SOLN, ZOR_MEET, ZOR_MEET, ZOR_MEET, ZOR_MEET, ZOR_MEET) {}
// Puts a at offset 1 of the cycle, so it runs at T1 and T2.
void AAtCycle1(ZOR_SOLN, ZOR_MEET cycle, ZOR_MEET a, ZOR_MEET, ZOR_MEET,
  ZOR_MEET)
{
  ASSERT_TRUE(ZorMeetMove(a, cycle, 1));
}
// Same as AAtCycle1, then fixes a so both move and unassign must be refused.
void AFixedAtCycle1(ZOR_SOLN s, ZOR_MEET cycle, ZOR_MEET a, ZOR_MEET b,
  ZOR_MEET c, ZOR_MEET d)
{
  AAtCycle1(s, cycle, a, b, c, d);
  ZorMeetAssignFix(a);
}
// Unfixing the cycle meet does not make it movable: the case using this still expects refusal.
void CycleUnfixed(ZOR_SOLN, ZOR_MEET cycle, ZOR_MEET, ZOR_MEET, ZOR_MEET,
  ZOR_MEET)
{
  ZorMeetAssignUnFix(cycle);
}
// b (duration 2) fills a (duration 2) exactly at offset 0.
void BInA(ZOR_SOLN, ZOR_MEET, ZOR_MEET a, ZOR_MEET b, ZOR_MEET, ZOR_MEET)
{
  ASSERT_TRUE(ZorMeetMove(b, a, 0));
}
// Builds the chain d in b in a, so a moving below d would make a cycle of assignments.
void DInBInA(ZOR_SOLN s, ZOR_MEET cycle, ZOR_MEET a, ZOR_MEET b, ZOR_MEET c,
  ZOR_MEET d)
{
  BInA(s, cycle, a, b, c, d);
  ASSERT_TRUE(ZorMeetMove(d, b, 0));
}
// Bounds c to the singleton of T5, so c may start only at time index 5.
void CExplicitT5(ZOR_SOLN s, ZOR_MEET, ZOR_MEET, ZOR_MEET, ZOR_MEET c, ZOR_MEET)
{
  ZOR_INSTANCE ins = ZorSolnInstance(s);
  ZOR_MEET_BOUND mb = ZorMeetBoundMake(s, false,
    ZorTimeSingletonTimeGroup(ZorInstanceTime(ins, 5)));
  ASSERT_TRUE(ZorMeetAddMeetBound(c, mb));
}
// With b on an automatic domain and c (limited to T5) at offset 1 inside it, b may start only at
// T4: moving b to cycle offset 4 puts c at 5 and is accepted, offset 3 puts c at 4 and is refused.
void CT5InAutoB(ZOR_SOLN s, ZOR_MEET cycle, ZOR_MEET a, ZOR_MEET b, ZOR_MEET c,
  ZOR_MEET d)
{
  CExplicitT5(s, cycle, a, b, c, d);
  ASSERT_TRUE(ZorMeetSetAutoDomain(b, true));
  ASSERT_TRUE(ZorMeetMove(c, b, 1));
}

// Offsets are checked against durations: a (2) at cycle offset 4 covers T4 and T5 and fits, at
// offset 5 it would run past the six-time cycle; a at offset 1 of b (also 2) overruns b; a cannot
// go into c (1).
const MoveCase kMoveCases[] = {
  {"UnassignOfUnassignedIsRefused", NoSetup, 0, -1, -1, false},
  {"UnassignOfAssignedIsAccepted", AAtCycle1, 0, -1, -1, true},
  {"MoveToCurrentTargetAndOffsetIsRefused", AAtCycle1, 0, 3, 1, false},
  {"MoveToNewOffsetIsAccepted", AAtCycle1, 0, 3, 2, true},
  {"EqualDurationFitsAtOffsetZero", NoSetup, 0, 1, 0, true},
  {"EqualDurationRefusesOffsetOne", NoSetup, 0, 1, 1, false},
  {"LastOffsetOfCycleFits", NoSetup, 0, 3, 4, true},
  {"OffsetPastEndIsRefused", NoSetup, 0, 3, 5, false},
  {"NegativeOffsetIsRefused", NoSetup, 2, 3, -1, false},
  {"LongerMeetDoesNotFitShorterTarget", NoSetup, 0, 2, 0, false},
  {"FixedMeetRefusesMove", AFixedAtCycle1, 0, 3, 2, false},
  {"FixedMeetRefusesUnassign", AFixedAtCycle1, 0, -1, -1, false},
  {"UnfixedCycleMeetStillRefuses", CycleUnfixed, 3, 0, 0, false},
  {"MoveIntoItselfIsRefused", NoSetup, 0, 0, 0, false},
  {"MoveBelowItsOwnChildIsRefused", BInA, 0, 1, 0, false},
  {"MoveBelowGrandchildIsRefused", DInBInA, 0, 4, 0, false},
  {"GrandchildMayMoveUpTheChain", DInBInA, 4, 0, 0, true},
  {"ExplicitDomainRefusesOtherTime", CExplicitT5, 2, 3, 4, false},
  {"ExplicitDomainAcceptsItsTime", CExplicitT5, 2, 3, 5, true},
  {"AutoDomainAcceptsWhenChildFits", CT5InAutoB, 1, 3, 4, true},
  {"AutoDomainRefusesWhenChildDoesNot", CT5InAutoB, 1, 3, 3, false},
  {"NoExplicitDomainUpTheChainPasses", CT5InAutoB, 0, 1, 0, true},
};

// Joins the meet fixture with a MoveCase parameter.
class MoveRules : public MeetTest,
                  public ::testing::WithParamInterface<MoveCase> {};

// Each case checks Check and Move give one verdict and that a refused move leaves the assignment
// and offset as setup left them.
TEST_P(MoveRules, CheckAndMoveAgreeAndRefusalChangesNothing)
{
  const MoveCase &mc = GetParam();
  // Made with no event, so no preassigned bounds restrict them.
  ZOR_MEET a = ZorMeetMake(soln, 2, NULL), b = ZorMeetMake(soln, 2, NULL);
  ZOR_MEET c = ZorMeetMake(soln, 1, NULL), d = ZorMeetMake(soln, 2, NULL);
  // This order gives the mover and target indices their meaning.
  ZOR_MEET ms[5] = {a, b, c, cycle, d};
  mc.setup(soln, cycle, a, b, c, d);
  ZOR_MEET mover = ms[mc.mover];
  ZOR_MEET target = mc.target < 0 ? NULL : ms[mc.target];
  // Recorded after setup, so a refusal is compared with the arranged state.
  ZOR_MEET old_target = ZorMeetAsst(mover);
  int old_offset = ZorMeetAsstOffset(mover);
  // Check runs first on the same state, so a state change by Check would show up as a different
  // Move verdict.
  EXPECT_EQ(ZorMeetMoveCheck(mover, target, mc.offset), mc.expected);
  EXPECT_EQ(ZorMeetMove(mover, target, mc.offset), mc.expected);
  if( !mc.expected )
  {
    EXPECT_EQ(ZorMeetAsst(mover), old_target);
    EXPECT_EQ(ZorMeetAsstOffset(mover), old_offset);
  }
  else if( target != NULL )
  {
    EXPECT_EQ(ZorMeetAsst(mover), target);
    EXPECT_EQ(ZorMeetAsstOffset(mover), mc.offset);
  }
  else
    EXPECT_EQ(ZorMeetAsst(mover), (ZOR_MEET) NULL);
}

// Names each instance after its case so failures read by rule.
INSTANTIATE_TEST_SUITE_P(Cases, MoveRules, ::testing::ValuesIn(kMoveCases),
  [](const ::testing::TestParamInfo<MoveCase> &info) {
    return std::string(info.param.name);
  });

TEST_F(MeetTest, TimesFollowTheChainAndLeaveWithIt)
{
  ZOR_MEET big = ZorMeetMake(soln, 3, NULL), small = ZorMeetMake(soln, 1, f.e1);
  // big has no time yet, so small stays at index -1 until the chain reaches the cycle meet.
  ASSERT_TRUE(ZorMeetAssign(small, big, 2));
  EXPECT_EQ(ZorMeetAssignedTimeIndex(small), -1);
  ASSERT_TRUE(ZorMeetAssign(big, cycle, 1));
  EXPECT_EQ(ZorMeetAssignedTimeIndex(big), 1);
  // Index 3 is big's start 1 plus small's offset 2.
  EXPECT_EQ(ZorMeetAssignedTimeIndex(small), 3);
  EXPECT_EQ(ZorMeetAsstTime(small), f.t[3]);
  int offset;
  // The root is the cycle meet, with the offsets summed along the chain: 2 + 1 = 3.
  EXPECT_EQ(ZorMeetRoot(small, &offset), cycle);
  EXPECT_EQ(offset, 3);
  ASSERT_TRUE(ZorMeetMove(big, cycle, 0));
  EXPECT_EQ(ZorMeetAssignedTimeIndex(small), 2);
  ASSERT_TRUE(ZorMeetUnAssign(big));
  EXPECT_EQ(ZorMeetAssignedTimeIndex(big), -1);
  EXPECT_EQ(ZorMeetAssignedTimeIndex(small), -1);
  // Unassigning big drops both times but keeps small inside big.
  EXPECT_EQ(ZorMeetAsst(small), big);
}

TEST_F(MeetTest, AssignFamiliesRefuseAssignedMeets)
{
  ZOR_MEET m = ZorMeetMake(soln, 1, f.e1);
  EXPECT_TRUE(ZorMeetAssignTimeCheck(m, f.t[2]));
  ASSERT_TRUE(ZorMeetAssignTime(m, f.t[2]));
  // The Assign family is only for unassigned meets; the Move family handles reassignment.
  EXPECT_FALSE(ZorMeetAssignTimeCheck(m, f.t[2]));
  EXPECT_FALSE(ZorMeetAssignTime(m, f.t[2]));
  EXPECT_FALSE(ZorMeetAssign(m, cycle, 4));
  EXPECT_TRUE(ZorMeetMoveTime(m, f.t[4]));
  EXPECT_EQ(ZorMeetAssignedTimeIndex(m), 4);
  EXPECT_TRUE(ZorMeetUnAssignTimeCheck(m));
  ZorMeetUnAssignTime(m);
  EXPECT_EQ(ZorMeetAsst(m), (ZOR_MEET) NULL);
  // UnAssignTimeCheck is false once the meet has no assignment.
  EXPECT_FALSE(ZorMeetUnAssignTimeCheck(m));
}

TEST_F(MeetTest, PreassignedEventGetsSingletonDomainThroughABound)
{
  ZOR_MEET m = ZorMeetMake(soln, 1, f.p);
  ZOR_TIME t;
  EXPECT_TRUE(ZorMeetIsPreassigned(m, &t));
  EXPECT_EQ(t, f.t[3]);
  // The preassignment arrives as one meet bound whose domain is the singleton T3, so T2 is refused
  // below.
  EXPECT_EQ(ZorMeetMeetBoundCount(m), 1);
  EXPECT_TRUE(
    ZorTimeGroupEqual(ZorMeetDomain(m), ZorTimeSingletonTimeGroup(f.t[3])));
  EXPECT_FALSE(ZorMeetAssignTime(m, f.t[2]));
  EXPECT_TRUE(ZorMeetAssignTime(m, f.t[3]));
  ZOR_MEET n = ZorMeetMake(soln, 1, f.e1);
  EXPECT_FALSE(ZorMeetIsPreassigned(n, NULL));
}

/* A meet knows from its own record whether its event's time is
   preassigned: both halves of a split know it, copies know it, and a
   recycled record is told afresh. */
TEST_F(MeetTest, PreassignedTimeFollowsSplitsCopiesAndRecycledRecords)
{
  ZOR_MEET q = ZorMeetMake(soln, 2, f.q), l = ZorMeetMake(soln, 6, f.l);
  ZOR_MEET a, b, c, d;
  ZOR_TIME t;
  // Splitting Q (duration 2) at 1 gives two meets of duration 1, each still reporting T1.
  ASSERT_TRUE(ZorMeetSplit(q, 1, false, &a, &b));
  // Splitting L (duration 6) at 2 gives meets of durations 2 and 4, neither preassigned.
  ASSERT_TRUE(ZorMeetSplit(l, 2, false, &c, &d));
  const struct {
    ZOR_MEET meet;
    ZOR_TIME time;
  } cases[] = {{a, f.t[1]}, {b, f.t[1]}, {c, NULL}, {d, NULL}};
  for( auto &k : cases )
  {
    EXPECT_EQ(ZorMeetIsPreassigned(k.meet, &t), k.time != NULL);
    // t is compared in the false cases too, so the call must leave t NULL there.
    EXPECT_EQ(t, k.time);
  }

  ZOR_SOLN copy = ZorSolnCopy(soln);
  ASSERT_EQ(ZorSolnMeetCount(copy), ZorSolnMeetCount(soln));
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_TIME t2;
    EXPECT_EQ(ZorMeetIsPreassigned(ZorSolnMeet(copy, i), &t2),
      ZorMeetIsPreassigned(ZorSolnMeet(soln, i), &t));
    EXPECT_EQ(t2 == NULL, t == NULL);
  }
  ZorSolnDelete(copy);

  // b's record is freed, and the next make reuses it for an E1 meet, which must not keep b's
  // preassigned time.
  ZorMeetDelete(b);
  ZOR_MEET e = ZorMeetMake(soln, 1, f.e1);
  EXPECT_FALSE(ZorMeetIsPreassigned(e, &t));
  EXPECT_EQ(t, (ZOR_TIME) NULL);
}

TEST_F(MeetTest, FixingStopsMovesAndDeleteUnfixesFirst)
{
  ZOR_MEET m = ZorMeetMake(soln, 2, f.e2);
  ASSERT_TRUE(ZorMeetAssignTime(m, f.t[0]));
  ZorMeetAssignFix(m);
  // Fixing twice is allowed and changes nothing.
  ZorMeetAssignFix(m);
  EXPECT_TRUE(ZorMeetAssignIsFixed(m));
  EXPECT_FALSE(ZorMeetMoveTimeCheck(m, f.t[1]));
  int offset;
  // No movable meet lies on the chain: m is fixed to the cycle meet, which is itself fixed.
  EXPECT_EQ(ZorMeetFirstMovable(m, &offset), (ZOR_MEET) NULL);
  // The walk ends at the cycle meet with offset 0, since m starts at T0.
  EXPECT_EQ(ZorMeetLastFixed(m, &offset), cycle);
  EXPECT_EQ(offset, 0);
  ZorMeetDelete(m);
  // Deletion unfixes m and removes it from E2's record, leaving only the cycle meet.
  EXPECT_EQ(ZorSolnMeetCount(soln), 1);
  EXPECT_EQ(
    ZorEventInSolnMeetCount(ZorSolnEventInSoln(soln, ZorEventIndex(f.e2))), 0);
}

TEST_F(MeetTest, FirstMovableAndLastFixedWalkFixedChains)
{
  ZOR_MEET outer = ZorMeetMake(soln, 3, NULL),
           inner = ZorMeetMake(soln, 1, NULL);
  ASSERT_TRUE(ZorMeetAssign(inner, outer, 2));
  ZorMeetAssignFix(inner);
  // Starts at -7 so the checks prove the calls write the offset.
  int offset = -7;
  // inner is fixed, so the walk passes to outer, the first movable meet, at offset 2; outer itself
  // is unassigned, so LastFixed stops there too.
  EXPECT_EQ(ZorMeetFirstMovable(inner, &offset), outer);
  EXPECT_EQ(offset, 2);
  EXPECT_EQ(ZorMeetLastFixed(inner, &offset), outer);
  EXPECT_EQ(offset, 2);
  EXPECT_EQ(ZorMeetFirstMovable(outer, &offset), outer);
  EXPECT_EQ(offset, 0);
  ZorMeetAssignUnFix(inner);
  EXPECT_EQ(ZorMeetLastFixed(inner, &offset), inner);
}

TEST_F(MeetTest, OverlapAndAdjacencyInOneRoot)
{
  ZOR_MEET a = ZorMeetMake(soln, 2, NULL), b = ZorMeetMake(soln, 2, NULL);
  bool swap;
  EXPECT_FALSE(ZorMeetOverlap(a, b));
  ASSERT_TRUE(ZorMeetAssign(a, cycle, 1));
  ASSERT_TRUE(ZorMeetAssign(b, cycle, 3));
  // a covers T1 and T2, b covers T3 and T4: no overlap, and they are adjacent with a first (swap
  // false).
  EXPECT_FALSE(ZorMeetOverlap(a, b));
  EXPECT_TRUE(ZorMeetAdjacent(a, b, &swap));
  EXPECT_FALSE(swap);
  EXPECT_TRUE(ZorMeetAdjacent(b, a, &swap));
  EXPECT_TRUE(swap);
  // At offset 2 b shares T2 with a, so they overlap and are no longer adjacent.
  ASSERT_TRUE(ZorMeetMove(b, cycle, 2));
  EXPECT_TRUE(ZorMeetOverlap(a, b));
  EXPECT_FALSE(ZorMeetAdjacent(a, b, &swap));
}

TEST_F(MeetTest, AutomaticDomainSwitchChecksBothDirections)
{
  ZOR_MEET parent = ZorMeetMake(soln, 2, NULL),
           child = ZorMeetMake(soln, 1, NULL);
  ZOR_MEET_BOUND t1 =
    ZorMeetBoundMake(soln, false, ZorTimeSingletonTimeGroup(f.t[1]));
  ASSERT_TRUE(ZorMeetAddMeetBound(child, t1));
  EXPECT_TRUE(ZorMeetSetAutoDomain(parent, true));
  // A meet on an automatic domain reports no domain of its own.
  EXPECT_EQ(ZorMeetDomain(parent), (ZOR_TIME_GROUP) NULL);
  // Setting the same mode again still succeeds.
  EXPECT_TRUE(ZorMeetSetAutoDomain(parent, true));
  EXPECT_TRUE(ZorTimeGroupEqual(ZorMeetDescendantsDomain(parent),
    ZorInstanceFullTimeGroup(f.ins)));
  ASSERT_TRUE(ZorMeetAssign(child, parent, 1));
  // The child must be at T1 and sits at offset 1, so the parent may start only at T0 (index 1 -
  // 1).
  EXPECT_TRUE(ZorTimeGroupEqual(ZorMeetDescendantsDomain(parent),
    ZorTimeSingletonTimeGroup(f.t[0])));
  /* an explicit full domain would let the child start anywhere */
  EXPECT_FALSE(ZorMeetSetAutoDomainCheck(parent, false));
  EXPECT_FALSE(ZorMeetSetAutoDomain(parent, false));
  EXPECT_EQ(ZorMeetDomain(parent), (ZOR_TIME_GROUP) NULL);
  /* the parent may start only at T0, so its child runs at T1 */
  EXPECT_FALSE(ZorMeetAssignTime(parent, f.t[1]));
  EXPECT_TRUE(ZorMeetAssignTime(parent, f.t[0]));
  EXPECT_EQ(ZorMeetAssignedTimeIndex(child), 1);
  // The cycle meet cannot switch to an automatic domain.
  EXPECT_FALSE(ZorMeetSetAutoDomain(cycle, true));
}

TEST_F(MeetTest, DeletedMeetIsRecycledByTheNextMake)
{
  ZOR_MEET m = ZorMeetMake(soln, 2, f.e2);
  ZOR_MEET child = ZorMeetMake(soln, 1, f.e1);
  ASSERT_TRUE(ZorMeetAssign(child, m, 1));
  ZorMeetAssignFix(child);
  ASSERT_TRUE(ZorMeetAssignTime(m, f.t[2]));
  // A back pointer is set so the recycled record can be seen to clear it.
  ZorMeetSetBack(m, &m);
  EXPECT_EQ(ZorMeetBack(m), (void *) &m);
  ZorMeetDelete(m);
  EXPECT_EQ(ZorMeetAsst(child), (ZOR_MEET) NULL);
  EXPECT_FALSE(ZorMeetAssignIsFixed(child));
  EXPECT_EQ(ZorMeetAssignedTimeIndex(child), -1);
  // Two meets remain: the cycle meet and the child, which deletion unassigned and unfixed.
  EXPECT_EQ(ZorSolnMeetCount(soln), 2);
  ZOR_MEET again = ZorMeetMake(soln, 3, NULL);
  EXPECT_EQ(again, m);
  EXPECT_EQ(ZorMeetDuration(again), 3);
  EXPECT_EQ(ZorMeetBack(again), (void *) NULL);
  EXPECT_EQ(ZorMeetEvent(again), (ZOR_EVENT) NULL);
}

TEST_F(MeetTest, EventRecordListsTheEventsMeets)
{
  ZOR_EVENT_IN_SOLN es = ZorSolnEventInSoln(soln, ZorEventIndex(f.e2));
  // With no meets the minimum starts at the largest int and the maximum at 0.
  EXPECT_EQ(ZorEventInSolnMinTimeIndex(es), 2147483647);
  EXPECT_EQ(ZorEventInSolnMaxTimeIndexPlusDuration(es), 0);
  ZOR_MEET a = ZorMeetMake(soln, 1, f.e2), b = ZorMeetMake(soln, 1, f.e2);
  EXPECT_EQ(ZorEventInSolnMeetCount(es), 2);
  EXPECT_EQ(ZorEventInSolnMeet(es, 0), a);
  EXPECT_EQ(ZorMeetEventInSoln(a), es);
  // An unassigned meet of the event pulls the minimum to -1.
  EXPECT_EQ(ZorEventInSolnMinTimeIndex(es), -1);
  EXPECT_EQ(ZorEventInSolnMaxTimeIndexPlusDuration(es), 0);
  ASSERT_TRUE(ZorMeetAssignTime(a, f.t[4]));
  ASSERT_TRUE(ZorMeetAssignTime(b, f.t[1]));
  EXPECT_EQ(ZorEventInSolnMinTimeIndex(es), 1);
  // Meets at T1 and T4, both of duration 1: the minimum is 1 and the maximum plus duration is 4 +
  // 1 = 5.
  EXPECT_EQ(ZorEventInSolnMaxTimeIndexPlusDuration(es), 5);
  ZorMeetDelete(a);
  EXPECT_EQ(ZorEventInSolnMeetCount(es), 1);
  EXPECT_EQ(ZorEventInSolnMeet(es, 0), b);
  EXPECT_STREQ(ZorEventInSolnId(es), "E2");
}

TEST_F(MeetTest, DebugNamesFollowTheChain)
{
  ZOR_MEET a = ZorMeetMake(soln, 2, f.e2), b = ZorMeetMake(soln, 1, f.e2);
  ZOR_MEET n = ZorMeetMake(soln, 1, NULL);
  // A meet with an event is named by its event, its position among that event's meets and its
  // duration; one with no event by its solution index (cycle 0, a 1, b 2, n 3); the cycle meet by
  // its time.
  EXPECT_EQ(Debug(a, 1), "\"E2\":0d2");
  EXPECT_EQ(Debug(n, 1), "#3#d1");
  EXPECT_EQ(Debug(cycle, 1), "/T0/d6");
  ASSERT_TRUE(ZorMeetAssign(b, a, 1));
  ASSERT_TRUE(ZorMeetAssignTime(a, f.t[2]));
  std::string s = Debug(b, 2);
  EXPECT_NE(s.find("[ Meet \"E2\":1 durn 1 "), std::string::npos) << s;
  // The chain shows b at offset 1 of a, and a at T2.
  EXPECT_NE(s.find(" -1-> \"E2\":0 --> /T2/ ]"), std::string::npos) << s;
}

TEST_F(MeetTest, MisuseIsFatal)
{
  // Messages are matched as regular expressions, hence the escaped parentheses, dots and question
  // mark.
  EXPECT_DEATH(ZorMeetMake(soln, 0, NULL),
    "ZorMeetMake: invalid duration \\(0\\)");
  EXPECT_DEATH(ZorMeetMake(NULL, 1, NULL),
    "ZorMeetMake: soln parameter is NULL");
  int offset;
  EXPECT_DEATH(ZorMeetFirstMovable(NULL, &offset),
    "ZorMeetFirstUnFixed:  meet == NULL");
  EXPECT_DEATH(ZorMeetLastFixed(NULL, &offset),
    "ZorMeetLastFixed:  meet == NULL");
  ZOR_MEET m = ZorMeetMake(soln, 1, f.e1);
  ZOR_EVENT_IN_SOLN es = ZorSolnEventInSoln(soln, ZorEventIndex(f.e2));
  // m belongs to E1, so deleting it from E2's record is fatal.
  EXPECT_DEATH(ZorEventInSolnDeleteMeet(es, m),
    "ZorEventInSolnDeleteMeet:  meet absent \\(already deleted\\?\\)");
}

TEST_F(MeetTest, ZoneSlotsPerOffset)
{
  ZOR_MEET m = ZorMeetMake(soln, 2, NULL);
  ZOR_ZONE z = (ZOR_ZONE) &m; /* a stand-in: slots only store it */
  // Each offset from 0 to duration - 1 has its own zone slot, empty at first.
  EXPECT_EQ(ZorMeetOffsetZone(m, 1), (ZOR_ZONE) NULL);
  ZorMeetOffsetAddZone(m, 1, z);
  EXPECT_EQ(ZorMeetOffsetZone(m, 1), z);
  EXPECT_EQ(ZorMeetOffsetZone(m, 0), (ZOR_ZONE) NULL);
  ZorMeetOffsetDeleteZone(m, 1);
  EXPECT_EQ(ZorMeetOffsetZone(m, 1), (ZOR_ZONE) NULL);
  // Offset 2 is past the last slot of a meet of duration 2.
  EXPECT_DEATH(ZorMeetOffsetZone(m, 2),
    "ZorMeetOffsetZone: offset \\(2\\) out of range \\(0 \\.\\. 1\\)");
}

} // namespace
