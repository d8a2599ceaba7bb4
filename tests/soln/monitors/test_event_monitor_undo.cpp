/*
 * test_event_monitor_undo.cpp - the monitors of all sixteen constraint
 * kinds (tags 0 to 15) keep their costs incrementally as a loaded solution
 * changes at random in nested marks: after every step each attached
 * monitor costs what it costs when detached and attached again (its cost
 * from scratch), undo and redo bring back every monitor's cost and the
 * solution's exactly, and now and then a copy has the same costs monitor
 * by monitor and changes apart from the solution.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"
#include "tests/support/test_support.h"
#include "tests/support/undo_driver.h"
#include "tests/support/xhstt_data.h"

namespace {

bool IsConstraintKind(ZOR_MONITOR m)
{
  return ZorMonitorTag(m) <= ZOR_LIMIT_WORKLOAD_MONITOR_TAG;
}

/* The cost of every monitor of tags 0 to 15, by soln index (-1 for the
   other monitors), and their sum. */
struct CostSnapshot {
  std::vector<zor_cost> costs;
  zor_cost total = 0;
  bool operator==(const CostSnapshot &o) const
  {
    return costs == o.costs && total == o.total;
  }
  static CostSnapshot Capture(ZOR_SOLN soln)
  {
    CostSnapshot res;
    for( int i = 0; i < ZorSolnMonitorCount(soln); i++ )
    {
      ZOR_MONITOR m = ZorSolnMonitor(soln, i);
      res.costs.push_back(IsConstraintKind(m) ? ZorMonitorCost(m) : -1);
      if( IsConstraintKind(m) )
        res.total += ZorMonitorCost(m);
    }
    return res;
  }
  static std::string Diff(const CostSnapshot &a, const CostSnapshot &b)
  {
    if( a.costs.size() != b.costs.size() )
      return "monitor count " + std::to_string(a.costs.size()) + " vs " +
        std::to_string(b.costs.size());
    for( size_t i = 0; i < a.costs.size(); i++ )
      if( a.costs[i] != b.costs[i] )
        return "monitor " + std::to_string(i) + ": " +
          std::to_string(a.costs[i]) + " vs " + std::to_string(b.costs[i]);
    return "total " + std::to_string(a.total) + " vs " +
      std::to_string(b.total);
  }
};

/* Every monitor of tags 0 to 15 of soln costs what it costs from scratch:
   an attached one keeps its cost when detached and attached again; a
   detached one (a fixed-zero-cost handler detached it) costs 0 when
   attached, and is detached again. */
void CheckFromScratch(ZOR_SOLN soln, const std::string &what)
{
  for( int i = 0; i < ZorSolnMonitorCount(soln); i++ )
  {
    ZOR_MONITOR m = ZorSolnMonitor(soln, i);
    if( !IsConstraintKind(m) )
      continue;
    if( ZorMonitorAttachedToSoln(m) )
    {
      zor_cost before = ZorMonitorCost(m);
      ZorMonitorDetachFromSoln(m);
      ZorMonitorAttachToSoln(m);
      ASSERT_EQ(ZorMonitorCost(m), before)
        << what << ": monitor " << i << " (" << ZorMonitorLabel(m) << ")";
    }
    else
    {
      ZorMonitorAttachToSoln(m);
      ASSERT_EQ(ZorMonitorCost(m), 0) << what << ": monitor " << i;
      ZorMonitorDetachFromSoln(m);
    }
  }
}

/* Random meet and task operations on a loaded solution, fixes and unfixes
   among them, so that monitors come to rest and wake again. */
class EventMonitorRun : public zor_test::UndoDriver<CostSnapshot> {
public:
  EventMonitorRun(ZOR_SOLN soln, unsigned seed, ZOR_ARCHIVE archive)
    : UndoDriver(soln, seed),
      archive_(archive)
  {}

  int copies = 0, rested = 0, round_trips = 0;

private:
  ZOR_ARCHIVE archive_;
  int checks_ = 0;

  /* The solution written and read back costs the same, kind by kind: the
     steps leave preassigned times and resources in place, which is what
     reading puts there. */
  void CheckRoundTrip()
  {
    /* reading completes a solution's meets and tasks, so only a complete
     solution reads back as it is: each event's meets last as long as the
     event and hold a task for each of its event resources */
    for( int i = 0; i < ZorInstanceEventCount(ins_); i++ )
    {
      ZOR_EVENT e = ZorInstanceEvent(ins_, i);
      int total = 0;
      for( int j = 0; j < ZorEventMeetCount(soln_, e); j++ )
      {
        ZOR_MEET meet = ZorEventMeet(soln_, e, j);
        total += ZorMeetDuration(meet);
        if( ZorMeetTaskCount(meet) != ZorEventResourceCount(e) )
          return;
      }
      if( total != ZorEventDuration(e) )
        return;
    }
    std::string text = zor_test::Capture([&](FILE *fp) {
      YatFile kf = YatMakeFile(fp, 0, 2);
      ZorSolnWrite(soln_, false, kf);
      YatFileFree(kf);
    });
    YatElt elt;
    YatErrorRecord ke = NULL;
    ZOR_SOLN back = NULL;
    ASSERT_TRUE(YatReadString(text.c_str(), &elt, &ke));
    ASSERT_TRUE(ZorSolnMakeFromYat(elt, archive_, false, &back, &ke))
      << YatErrorString(ke);
    for( int tag = 0; tag <= ZOR_LIMIT_WORKLOAD_MONITOR_TAG; tag++ )
    {
      int c1, c2;
      EXPECT_EQ(ZorSolnCostByType(back, (zor_monitor_tag) tag, &c1),
        ZorSolnCostByType(soln_, (zor_monitor_tag) tag, &c2))
        << "step " << ops << ", " << ZorMonitorTagShow((zor_monitor_tag) tag);
    }
    ZorSolnDelete(back);
    YatFree(elt, true, true);
    round_trips++;
  }

  void CheckStep() override
  {
    /* the solution's cost is the sum of its children's: the constraint
       monitors and the driver's stand-in */
    ASSERT_EQ(ZorSolnCost(soln_),
      CostSnapshot::Capture(soln_).total + ZorMonitorCost(cost_));
    CheckFromScratch(soln_, "step " + std::to_string(ops));
    for( int i = 0; i < ZorSolnMonitorCount(soln_); i++ )
      if( IsConstraintKind(ZorSolnMonitor(soln_, i)) &&
        !ZorMonitorAttachedToSoln(ZorSolnMonitor(soln_, i)) )
        rested++;
    if( ++checks_ % 100 == 0 && !::testing::Test::HasFatalFailure() )
      CheckCopy();
    if( archive_ != NULL && checks_ % 40 == 0 &&
      !::testing::Test::HasFatalFailure() )
      CheckRoundTrip();
  }

  static bool Preassigned(ZOR_MEET m)
  {
    return ZorMeetEvent(m) != NULL &&
      ZorEventPreassignedTime(ZorMeetEvent(m)) != NULL;
  }

  /* A copy costs the same monitor by monitor; unassigning its meets and
     tasks changes it alone, and it still costs what it costs from
     scratch. */
  void CheckCopy()
  {
    ZOR_SOLN copy = ZorSolnCopy(soln_);
    CostSnapshot before = CostSnapshot::Capture(soln_);
    ASSERT_TRUE(CostSnapshot::Capture(copy) == before)
      << CostSnapshot::Diff(before, CostSnapshot::Capture(copy));
    for( int i = 0; i < ZorSolnMeetCount(copy); i++ )
    {
      ZOR_MEET meet = ZorSolnMeet(copy, i);
      if( ZorMeetEvent(meet) != NULL && ZorMeetUnAssignCheck(meet) )
        ZorMeetUnAssign(meet);
    }
    for( int i = 0; i < ZorSolnTaskCount(copy); i++ )
    {
      ZOR_TASK task = ZorSolnTask(copy, i);
      if( !ZorTaskIsCycleTask(task) && ZorTaskUnAssignCheck(task) )
        ZorTaskUnAssign(task);
    }
    CheckFromScratch(copy, "copy");
    ASSERT_TRUE(CostSnapshot::Capture(soln_) == before)
      << "a change of the copy reached the solution";
    ZorSolnDelete(copy);
    copies++;
  }

  void MeetStep(ZOR_MEET m)
  {
    ZOR_MEET other, m1, m2;
    ZOR_EVENT e;
    ZOR_TIME t;
    bool check, rec;
    int i, d, offset;
    if( Preassigned(m) )
      return;
    switch( Pick(10) )
    {
      case 9:
        if( Pick(2) == 0 )
          ZorMeetAssignFix(m);
        else
          ZorMeetAssignUnFix(m);
        break;
      case 0:
      case 1:
      case 2:
        t = AnyTime();
        check = ZorMeetMoveTimeCheck(m, t);
        ASSERT_EQ(ZorMeetMoveTime(m, t), check);
        break;
      case 3:
        other = AnyMeet();
        offset = Pick(ZorMeetDuration(other) + 1);
        check = ZorMeetMoveCheck(m, other, offset);
        ASSERT_EQ(ZorMeetMove(m, other, offset), check);
        break;
      case 4:
        check = ZorMeetUnAssignCheck(m);
        ASSERT_EQ(ZorMeetUnAssign(m), check);
        break;
      case 5:
        if( ZorMeetDuration(m) >= 2 )
        {
          d = 1 + Pick(ZorMeetDuration(m) - 1);
          rec = Pick(2) == 0;
          check = ZorMeetSplitCheck(m, d, rec);
          ASSERT_EQ(ZorMeetSplit(m, d, rec, &m1, &m2), check);
        }
        break;
      case 6:
        e = ZorMeetEvent(m);
        if( e != NULL )
          for( i = 0; i < ZorEventMeetCount(soln_, e); i++ )
          {
            other = ZorEventMeet(soln_, e, i);
            if( ZorMeetMergeCheck(m, other) )
            {
              ASSERT_TRUE(ZorMeetMerge(m, other, Pick(2) == 0, &m1));
              break;
            }
          }
        break;
      case 7:
        other = AnyMeet();
        if( Preassigned(other) )
          break;
        check = ZorMeetSwapCheck(m, other);
        ASSERT_EQ(ZorMeetSwap(m, other), check);
        break;
      default:
        /* a new meet of a random event, or the deletion of a meet; not
           while solutions are read back, which need complete events */
        if( archive_ != NULL )
          break;
        if( ZorMeetIsCycleMeet(m) || Pick(2) == 0 )
          ZorMeetMake(soln_, 1 + Pick(2),
            ZorInstanceEvent(ins_, Pick(ZorInstanceEventCount(ins_))));
        else
          ZorMeetDelete(m);
        break;
    }
  }

  void TaskStep(ZOR_TASK t)
  {
    ZOR_RESOURCE_TYPE rt = ZorTaskResourceType(t);
    ZOR_TASK other;
    ZOR_RESOURCE r;
    bool check;
    if( ZorTaskIsCycleTask(t) ||
      (ZorTaskEventResource(t) != NULL &&
        ZorEventResourcePreassignedResource(ZorTaskEventResource(t)) != NULL) )
      return;
    switch( Pick(5) )
    {
      case 4:
        if( Pick(2) == 0 )
          ZorTaskAssignFix(t);
        else
          ZorTaskAssignUnFix(t);
        break;
      case 0:
      case 1:
        r = AnyResourceOf(rt);
        check = ZorTaskMoveResourceCheck(t, r);
        ASSERT_EQ(ZorTaskMoveResource(t, r), check);
        break;
      case 2:
        other = AnyTask();
        check = ZorTaskMoveCheck(t, other);
        ASSERT_EQ(ZorTaskMove(t, other), check);
        break;
      default:
        check = ZorTaskUnAssignCheck(t);
        ASSERT_EQ(ZorTaskUnAssign(t), check);
        break;
    }
  }

  void Step() override
  {
    ops++;
    if( Pick(3) != 0 )
      MeetStep(AnyMeet());
    else
      TaskStep(AnyTask());
  }
};

/* Archives live until the program ends, by design; kept reachable here. */
std::vector<ZOR_ARCHIVE> &kept_archives = *new std::vector<ZOR_ARCHIVE>();

class EventMonitorUndo : public ::testing::TestWithParam<const char *> {};

/* The first solution of the archive's last group, as a run loads it, is
   copied and changed at random; an archive without solutions gives a new
   solution with every meet and task its events need, at their
   preassigned times and resources. */
TEST_P(EventMonitorUndo, IncrementalCostsEqualCostsFromScratch)
{
  std::string name = std::string(GetParam()) + ".xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(name);
  FILE *fp = fopen(zor_test::XhsttPath(name).c_str(), "r");
  ASSERT_NE(fp, (FILE *) NULL);
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  ASSERT_TRUE(ok) << name;
  kept_archives.push_back(archive);
  const unsigned seed = 20261214;
  SCOPED_TRACE("seed " + std::to_string(seed));
  ZOR_SOLN soln;
  if( ZorArchiveSolnGroupCount(archive) > 0 )
  {
    ZOR_SOLN_GROUP sg =
      ZorArchiveSolnGroup(archive, ZorArchiveSolnGroupCount(archive) - 1);
    ASSERT_GT(ZorSolnGroupSolnCount(sg), 0);
    ZOR_SOLN loaded = ZorSolnGroupSoln(sg, 0);
    soln = ZorSolnCopy(loaded);
    ASSERT_EQ(ZorSolnCost(soln), ZorSolnCost(loaded));
  }
  else
  {
    ZOR_EVENT problem;
    soln = ZorSolnMake(ZorArchiveInstance(archive, 0));
    ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
    ZorSolnAssignPreassignedTimes(soln);
    ZorSolnAssignPreassignedResources(soln, NULL);
  }
  CheckFromScratch(soln, "start");
  EventMonitorRun run(soln, seed, archive);
  run.Run(12);
  EXPECT_GT(run.ops, 300);
  EXPECT_GT(run.copies, 0);
  EXPECT_GT(run.round_trips, 0);
  ZorSolnDelete(soln);
}

INSTANTIATE_TEST_SUITE_P(Xhstt, EventMonitorUndo,
  ::testing::Values("BrazilInstance1", "CzechVillageSchool", "AustraliaTES99",
    "NetherlandsKottenpark2008", "DenmarkVejenGymnasium2009"));

/* The official cost of a loaded solution whose monitors a solver has
   rearranged: some constraint monitors detached, some made children of two
   group monitors below the solution (and left under the solution too), the
   ceilings of the limit busy times and limit workload monitors lowered.
   Afterwards the solution costs what it cost when loaded, and every
   constraint monitor lies on exactly one path to it. */
TEST(OfficialCost, RestoresTheLoadedCost)
{
  const std::string name = "DenmarkVejenGymnasium2009.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(name);
  FILE *fp = fopen(zor_test::XhsttPath(name).c_str(), "r");
  ASSERT_NE(fp, (FILE *) NULL);
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  ASSERT_TRUE(ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL));
  fclose(fp);
  kept_archives.push_back(archive);
  ZOR_SOLN_GROUP sg =
    ZorArchiveSolnGroup(archive, ZorArchiveSolnGroupCount(archive) - 1);
  ZOR_SOLN soln = ZorSolnCopy(ZorSolnGroupSoln(sg, 0));
  zor_cost loaded = ZorSolnCost(soln);
  ZOR_GROUP_MONITOR g1 = ZorGroupMonitorMake(soln, 1, "G1");
  ZOR_GROUP_MONITOR g2 = ZorGroupMonitorMake(soln, 2, "G2");
  ZorGroupMonitorAddChildMonitor(ZorSolnAsGroupMonitor(soln),
    ZorMonitorOfGroup(g1));
  ZorGroupMonitorAddChildMonitor(ZorSolnAsGroupMonitor(soln),
    ZorMonitorOfGroup(g2));
  int n = ZorSolnMonitorCount(soln), busy = 0, work = 0;
  for( int i = 0; i < n; i++ )
  {
    ZOR_MONITOR m = ZorSolnMonitor(soln, i);
    if( !IsConstraintKind(m) )
      continue;
    if( ZorMonitorTag(m) == ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG )
    {
      ZorLimitBusyTimesMonitorSetCeiling((ZOR_LIMIT_BUSY_TIMES_MONITOR) m,
        busy++ % 3);
      continue;
    }
    if( ZorMonitorTag(m) == ZOR_LIMIT_WORKLOAD_MONITOR_TAG )
    {
      ZorLimitWorkloadMonitorSetCeiling((ZOR_LIMIT_WORKLOAD_MONITOR) m, 0);
      work++;
      continue;
    }
    switch( i % 4 )
    {
      case 0:
        ZorMonitorDetachFromSoln(m);
        break;
      case 1:
        ZorGroupMonitorAddChildMonitor(g1, m);
        ZorGroupMonitorAddChildMonitor(g2, m);
        break;
      case 2:
        ZorGroupMonitorDeleteChildMonitor(ZorSolnAsGroupMonitor(soln), m);
        ZorGroupMonitorAddChildMonitor(g1, m);
        break;
      default:
        break;
    }
  }
  EXPECT_GT(busy, 0);
  EXPECT_NE(ZorSolnCost(soln), loaded);
  ZorSolnEnsureOfficialCost(soln);
  EXPECT_EQ(ZorSolnCost(soln), loaded);
  for( int i = 0; i < ZorSolnMonitorCount(soln); i++ )
  {
    ZOR_MONITOR m = ZorSolnMonitor(soln, i);
    if( IsConstraintKind(m) )
    {
      EXPECT_TRUE(ZorMonitorAttachedToSoln(m)) << i;
      EXPECT_EQ(ZorMonitorPathCount(m, ZorSolnAsMonitor(soln)), 1) << i;
    }
  }
  ZorSolnDelete(soln);
}

/* Linked events, ordered events and split-avoiding event resources of a
   small instance, with meets to host them: random moves into other meets
   and fixes bring monitors to rest, and unfixes and newcomers wake them. */
ZOR_INSTANCE RestingInstance()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  ZOR_TIME t;
  ZOR_RESOURCE_TYPE rt;
  ZOR_RESOURCE r;
  ZOR_EVENT e[6];
  ZOR_EVENT_RESOURCE er;
  ZOR_EVENT_GROUP gl, gr;
  ZOR_EVENT bad;
  static const char *const times[] = {"T0", "T1", "T2", "T3", "T4", "T5"};
  static const char *const events[] = {"L1", "L2", "O1", "O2", "R1", "R2"};
  static const char *const teachers[] = {"A", "B"};
  int i;
  ins = ZorInstanceMakeBegin("Resting", NULL);
  for( i = 0; i < 6; i++ )
    EXPECT_TRUE(ZorTimeMake(ins, times[i], times[i], false, &t));
  EXPECT_TRUE(ZorResourceTypeMake(ins, "Teacher", "Teacher", false, &rt));
  for( i = 0; i < 2; i++ )
    EXPECT_TRUE(ZorResourceMake(rt, teachers[i], teachers[i], NULL, &r));
  for( i = 0; i < 6; i++ )
    EXPECT_TRUE(
      ZorEventMake(ins, events[i], events[i], NULL, 2, 2, NULL, &e[i]));
  for( i = 4; i < 6; i++ )
    EXPECT_TRUE(ZorEventResourceMake(e[i], rt, NULL, "T", 2, &er));
  EXPECT_TRUE(
    ZorEventGroupMake(ins, ZOR_EVENT_GROUP_KIND_ORDINARY, "GL", "GL", &gl));
  ZorEventGroupAddEvent(gl, e[0]);
  ZorEventGroupAddEvent(gl, e[1]);
  EXPECT_TRUE(
    ZorEventGroupMake(ins, ZOR_EVENT_GROUP_KIND_ORDINARY, "GR", "GR", &gr));
  ZorEventGroupAddEvent(gr, e[4]);
  ZorEventGroupAddEvent(gr, e[5]);
  ZOR_LINK_EVENTS_CONSTRAINT lec;
  ZOR_ORDER_EVENTS_CONSTRAINT oec;
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT asac;
  EXPECT_TRUE(ZorLinkEventsConstraintMake(ins, "LE", "LE", false, 1,
    ZOR_LINEAR_COST_FUNCTION, &lec));
  ZorLinkEventsConstraintAddEventGroup(lec, gl);
  EXPECT_TRUE(ZorOrderEventsConstraintMake(ins, "OE", "OE", false, 1,
    ZOR_LINEAR_COST_FUNCTION, &oec));
  ZorOrderEventsConstraintAddEventPair(oec, e[2], e[3], 0, 1);
  EXPECT_TRUE(ZorAvoidSplitAssignmentsConstraintMake(ins, "ASA", "ASA", false,
    1, ZOR_LINEAR_COST_FUNCTION, "T", &asac));
  EXPECT_TRUE(ZorAvoidSplitAssignmentsConstraintAddEventGroup(asac, gr, &bad));
  ZorInstanceMakeEnd(ins, false);
  return ins;
}

TEST(EventMonitorRest, RestingMonitorsCostNothingAndWakeWhenTheyMust)
{
  ZOR_INSTANCE ins = RestingInstance();
  const unsigned seed = 20261215;
  SCOPED_TRACE("seed " + std::to_string(seed));
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_EVENT problem;
  ZorMeetMake(soln, 4, NULL);
  ZorMeetMake(soln, 4, NULL);
  ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
  EventMonitorRun run(soln, seed, NULL);
  run.Run(60);
  EXPECT_GT(run.rested, 20);
  ZorSolnDelete(soln);
}

} // namespace
