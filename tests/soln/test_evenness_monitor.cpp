/*
 * test_evenness_monitor.cpp - evenness monitoring: the count and cost of a
 * partition's monitors as tasks are placed, moved, narrowed and widened,
 * weights and limits, attaching and detaching, switching it off, copying
 * and deleting solutions that have it, and the misuse messages.
 */
#include <gtest/gtest.h>
#include <string>
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"
#include "tests/support/soln_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/undo_driver.h"
#include <vector>

namespace {

using zor_test::kTimeIds;

/* Eight times; teachers of partition P6 (six of them) and Q (two); group
   SPAN holding one teacher of each; events X0 .. X5 of duration 1 and D of
   duration 3. */
struct EvenFixture {
  ZOR_INSTANCE ins;
  ZOR_TIME t[8];
  ZOR_RESOURCE_TYPE teacher;
  ZOR_RESOURCE_GROUP p6, q, span;
  ZOR_EVENT x[6], d;
};

const char *const kP6Ids[] = {"P0", "P1", "P2", "P3", "P4", "P5"};
const char *const kXIds[] = {"X0", "X1", "X2", "X3", "X4", "X5"};

void BuildEven(EvenFixture &f)
{
  ZOR_RESOURCE r, q0, q1;
  int i;
  // Everything the tests use (times, the teacher type, its groups and resources, and the events)
  // is made between ZorInstanceMakeBegin and ZorInstanceMakeEnd, so the instance is complete
  // before any solution of it exists.
  f.ins = ZorInstanceMakeBegin("Even", NULL);
  for( i = 0; i < 8; i++ )
    EXPECT_TRUE(ZorTimeMake(f.ins, kTimeIds[i], NULL, false, &f.t[i]));
  EXPECT_TRUE(ZorResourceTypeMake(f.ins, "Teacher", NULL, true, &f.teacher));
  // P6 and Q are made with the flag true and SPAN with false; the handler later reports two
  // partition handlers, one for each group made with true.
  EXPECT_TRUE(ZorResourceGroupMake(f.teacher, "P6", NULL, true, &f.p6));
  EXPECT_TRUE(ZorResourceGroupMake(f.teacher, "Q", NULL, true, &f.q));
  for( i = 0; i < 6; i++ )
    EXPECT_TRUE(ZorResourceMake(f.teacher, kP6Ids[i], NULL, f.p6, &r));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "Q0", NULL, f.q, &q0));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "Q1", NULL, f.q, &q1));
  EXPECT_TRUE(ZorResourceGroupMake(f.teacher, "SPAN", NULL, false, &f.span));
  // After the loop r still holds P5, so SPAN gets the last P6 teacher plus Q0 and so spans both
  // partitions.
  ZorResourceGroupAddResource(f.span, r);
  ZorResourceGroupAddResource(f.span, q0);
  for( i = 0; i < 6; i++ )
    EXPECT_TRUE(ZorEventMake(f.ins, kXIds[i], NULL, NULL, 1, 1, NULL, &f.x[i]));
  EXPECT_TRUE(ZorEventMake(f.ins, "D", NULL, NULL, 3, 3, NULL, &f.d));
  ZorInstanceMakeEnd(f.ins, false);
}

// Passed to SolnTest as the source of the instance that every EvennessTest solution is made from.
const EvenFixture &Even()
{
  return zor_test::BuiltOnce(&BuildEven);
}

// Each test works on soln, a solution of the Even instance, and f, its fixture; Place, Monitor and
// On are shorthands over them.
class EvennessTest : public zor_test::SolnTest<EvenFixture, Even> {
protected:
  /* A meet of e with one task whose domain is rg, placed at t (or not
     placed when t is NULL). */
  ZOR_TASK Place(ZOR_EVENT e, ZOR_RESOURCE_GROUP rg, ZOR_TIME t)
  {
    // The meet takes the event's whole duration, so a task of D counts at three times once placed.
    ZOR_MEET m = ZorMeetMake(soln, ZorEventDuration(e), e);
    ZOR_TASK task = ZorTaskMake(soln, f.teacher, m, NULL);
    // The bound gives the task the domain rg; only a domain lying inside one partition makes the
    // task count, as the narrowing test shows with SPAN.
    EXPECT_TRUE(ZorTaskAddTaskBound(task, ZorTaskBoundMake(soln, rg)));
    if( t != NULL )
    {
      EXPECT_TRUE(ZorMeetAssignTime(m, t));
    }
    return task;
  }

  // Monitors are looked up by partition index and time index; for example Monitor(f.p6, 2) is the
  // P6 monitor at T2.
  ZOR_EVENNESS_MONITOR Monitor(ZOR_RESOURCE_GROUP partition, int time)
  {
    return ZorEvennessHandlerMonitor(ZorSolnEvennessHandler(soln),
      ZorResourceGroupPartitionIndex(partition), time);
  }

  void On()
  {
    // Begin must come before attaching; attaching while monitoring is off is fatal, as
    // MisuseIsFatal checks.
    ZorSolnEvennessBegin(soln);
    ZorSolnAttachAllEvennessMonitors(soln);
  }
};

TEST_F(EvennessTest, SixTasksAtOneTimeOverstepALimitOfFive)
{
  int i;
  On();
  EXPECT_EQ(
    ZorEvennessHandlerPartitionHandlerCount(ZorSolnEvennessHandler(soln)), 2);
  EXPECT_EQ(ZorEvennessMonitorLimit(Monitor(f.p6, 2)), 5);
  EXPECT_EQ(ZorEvennessMonitorLimit(Monitor(f.q, 2)), 2);
  for( i = 0; i < 5; i++ )
    Place(f.x[i], f.p6, f.t[2]);
  // Five tasks at T2 reach the limit of 5 without passing it, so nothing is charged yet.
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.p6, 2)), 5);
  EXPECT_EQ(ZorSolnCost(soln), 0);
  ZOR_TASK sixth = Place(f.x[5], f.p6, f.t[2]);
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.p6, 2)), 6);
  // Count 6 against limit 5 is an excess of one, charged as ZorCost(0, 1) under the default
  // weight.
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, 1));
  ZOR_MONITOR m = ZorMonitorOfEvennessMonitor(Monitor(f.p6, 2));
  EXPECT_EQ(ZorMonitorDeviation(m), 1);
  // The description is a heap string that the caller frees.
  char *desc = ZorMonitorDeviationDescription(m);
  EXPECT_STREQ(desc, "1");
  free(desc);
  /* moving one away ends the excess */
  ASSERT_TRUE(ZorMeetMoveTime(ZorTaskMeet(sixth), f.t[3]));
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.p6, 2)), 5);
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.p6, 3)), 1);
  EXPECT_EQ(ZorSolnCost(soln), 0);
  EXPECT_EQ(ZorMonitorDeviation(m), 0);
}

TEST_F(EvennessTest, ATaskCountsAtEachTimeOfItsDuration)
{
  int i;
  On();
  ZOR_TASK task = Place(f.d, f.p6, f.t[4]);
  // D placed at T4 with duration 3 is counted at T4, T5 and T6 and nowhere else.
  for( i = 0; i < 8; i++ )
    EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.p6, i)),
      i >= 4 && i <= 6 ? 1 : 0)
      << i;
  /* a split and a merge keep the count */
  ZOR_MEET m1, m2, res;
  // A split at 1 gives meets of durations 1 and 2; merging them back leaves one meet covering the
  // same three times.
  ASSERT_TRUE(ZorMeetSplit(ZorTaskMeet(task), 1, false, &m1, &m2));
  ASSERT_TRUE(ZorMeetMerge(m1, m2, false, &res));
  // Unassigning the merged meet clears all three counts, so the task still counted after the split
  // and merge.
  ZorMeetUnAssign(res);
  for( i = 0; i < 8; i++ )
    EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.p6, i)), 0) << i;
}

TEST_F(EvennessTest, NarrowingAndWideningADomainStartsAndStopsTheCount)
{
  On();
  // SPAN holds teachers of both partitions, so a task whose domain is SPAN belongs to neither and
  // counts at no monitor.
  ZOR_TASK task = Place(f.x[0], f.span, f.t[1]);
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.p6, 1)), 0);
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.q, 1)), 0);
  ZOR_TASK_BOUND tb = ZorTaskBoundMake(soln, f.p6);
  // The added P6 bound narrows the domain into P6, so the task starts counting there.
  ASSERT_TRUE(ZorTaskAddTaskBound(task, tb));
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.p6, 1)), 1);
  // Deleting the bound widens the domain back to SPAN and the count stops.
  ASSERT_TRUE(ZorTaskDeleteTaskBound(task, tb));
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.p6, 1)), 0);
  /* undo of the narrowing inside a mark */
  ZOR_MARK mark = ZorMarkBegin(soln);
  ASSERT_TRUE(ZorTaskAddTaskBound(task, tb));
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.p6, 1)), 1);
  // Undo to the mark removes the bound added after it, taking the count back to 0.
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.p6, 1)), 0);
}

/* Tasks made in and deleted from a meet that is already placed count
   and stop counting, also through undo. */
TEST_F(EvennessTest, TasksMadeAndDeletedInPlacedMeetsCount)
{
  On();
  ZOR_MEET m = ZorMeetMake(soln, 3, f.d);
  // A duration-3 meet at T1 covers T1, T2 and T3, so the Q monitor at index 3 sees a Q task in it.
  ASSERT_TRUE(ZorMeetAssignTime(m, f.t[1]));
  ZOR_MARK mark = ZorMarkBegin(soln);
  ZOR_TASK task = ZorTaskMake(soln, f.teacher, m, NULL);
  ASSERT_TRUE(ZorTaskAddTaskBound(task, ZorTaskBoundMake(soln, f.q)));
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.q, 3)), 1);
  ZorTaskDelete(task);
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.q, 3)), 0);
  // Undo returns to the state at the mark, before the task existed, so the count stays 0.
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.q, 3)), 0);
  task = ZorTaskMake(soln, f.teacher, m, NULL);
  ASSERT_TRUE(ZorTaskAddTaskBound(task, ZorTaskBoundMake(soln, f.q)));
  mark = ZorMarkBegin(soln);
  // Deleting the placed meet stops its task counting; undo brings back the meet, its placement and
  // its task, so the count returns to 1.
  ZorMeetDelete(m);
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.q, 1)), 0);
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.q, 1)), 1);
  ZorMeetUnAssign(m);
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.q, 1)), 0);
}

TEST_F(EvennessTest, WeightsLimitsAndReattaching)
{
  int i;
  // Monitoring is begun but no monitor is attached, so the monitors hold fields only.
  ZorSolnEvennessBegin(soln);
  for( i = 0; i < 6; i++ )
    Place(f.x[i], f.p6, f.t[0]);
  ZOR_EVENNESS_MONITOR m = Monitor(f.p6, 0);
  /* detached: fields only */
  ZorEvennessMonitorSetWeight(m, ZorCost(0, 3));
  EXPECT_EQ(ZorEvennessMonitorCount(m), 0);
  EXPECT_EQ(ZorSolnCost(soln), 0);
  /* attaching charges the excess already there */
  ZorSolnAttachAllEvennessMonitors(soln);
  // Attaching counts the six tasks already at T0 and charges weight 3 times excess 1.
  EXPECT_EQ(ZorEvennessMonitorCount(m), 6);
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, 3));
  // Limit 4 makes the excess 2, so the cost becomes 3 times 2, that is ZorCost(0, 6).
  ZorEvennessMonitorSetLimit(m, 4);
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, 6));
  // Every monitor gets weight 5, including Q at T7 checked next; with excess 2 the cost is 5 times
  // 2, that is ZorCost(0, 10).
  ZorSolnSetAllEvennessMonitorWeights(soln, ZorCost(0, 5));
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, 10));
  EXPECT_EQ(ZorEvennessMonitorWeight(Monitor(f.q, 7)), ZorCost(0, 5));
  // Detaching removes all charges and zeroes the counts, but the weight and limit stay, so
  // reattaching restores the cost of 10.
  ZorSolnDetachAllEvennessMonitors(soln);
  EXPECT_EQ(ZorSolnCost(soln), 0);
  EXPECT_EQ(ZorEvennessMonitorCount(m), 0);
  ZorSolnAttachAllEvennessMonitors(soln);
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, 10));
  std::string s =
    zor_test::Capture([&](FILE *fp) { ZorEvennessMonitorDebug(m, 1, 0, fp); });
  EXPECT_NE(s.find(" at T0 (lim 4, count 6)"), std::string::npos) << s;
  s = zor_test::Capture([&](FILE *fp) {
    ZorEvennessHandlerDebug(ZorSolnEvennessHandler(soln), 1, 0, fp);
  });
  // 16 attached monitors are 2 partitions times 8 times; rfind with position 0 checks only that
  // the output starts with this text.
  EXPECT_EQ(s.rfind("[ Evenness Handler (2 partitions, 16 attached "
                    "monitors)\n  [ Partition Handler for ",
              0),
    0u)
    << s;
}

TEST_F(EvennessTest, EndRestoresTheCostAndCopiesAndDeletesRunClean)
{
  int i;
  // These three tasks are placed before monitoring starts, so before holds no evenness cost.
  for( i = 0; i < 3; i++ )
    Place(f.x[i], f.p6, f.t[0]);
  zor_cost before = ZorSolnCost(soln);
  int monitors = ZorSolnMonitorCount(soln);
  // Attaching counts the three tasks at T0; three more make six against limit 5, an excess of one.
  On();
  for( i = 3; i < 6; i++ )
    Place(f.x[i], f.p6, f.t[0]);
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, 1));
  /* a copy has its own monitors and handler */
  ZOR_SOLN copy = ZorSolnCopy(soln);
  EXPECT_EQ(ZorSolnCost(copy), ZorCost(0, 1));
  // The copy's last task is the one placed for x[5]; unassigning its meet leaves five at T0 in the
  // copy, while the original keeps its cost.
  ZorMeetUnAssign(ZorTaskMeet(ZorSolnTask(copy, ZorSolnTaskCount(copy) - 1)));
  EXPECT_EQ(ZorSolnCost(copy), 0);
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, 1));
  ZorSolnEnsureOfficialCost(copy);
  ZorSolnDelete(copy);
  /* switching off leaves no monitor behind */
  ZorSolnEvennessEnd(soln);
  EXPECT_FALSE(ZorSolnHasEvenness(soln));
  EXPECT_EQ(ZorSolnMonitorCount(soln), monitors);
  EXPECT_EQ(ZorSolnCost(soln), before);
  // One of the six meets at T0 is unassigned, leaving five placed for the next On to count.
  ZorMeetUnAssign(ZorTaskMeet(ZorSolnTask(soln, ZorSolnTaskCount(soln) - 1)));
  ZorSolnEnsureOfficialCost(soln);
  copy = ZorSolnCopy(soln);
  ZorSolnDelete(copy);
  /* and it can be switched on again */
  On();
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.p6, 0)), 5);
  ZorSolnEnsureOfficialCost(soln);
  EXPECT_EQ(ZorEvennessMonitorCount(Monitor(f.p6, 0)), 0);
}

TEST_F(EvennessTest, MisuseIsFatal)
{
  // Each solution-level evenness call except Begin dies while monitoring is off, and Begin dies
  // while it is on.
  EXPECT_DEATH(ZorSolnEvennessEnd(soln),
    "ZOR error: ZorSolnEvennessEnd: evenness monitoring not on");
  EXPECT_DEATH(ZorSolnAttachAllEvennessMonitors(soln),
    "ZOR error: ZorSolnAttachAllEvennessMonitors: evenness monitoring not "
    "on");
  EXPECT_DEATH(ZorSolnDetachAllEvennessMonitors(soln),
    "ZOR error: ZorSolnDetachAllEvennessMonitors: evenness monitoring not "
    "on");
  EXPECT_DEATH(ZorSolnSetAllEvennessMonitorWeights(soln, 1),
    "ZOR error: ZorSolnSetAllEvennessMonitorWeights: evenness monitoring "
    "not on");
  ZorSolnEvennessBegin(soln);
  EXPECT_DEATH(ZorSolnEvennessBegin(soln),
    "ZOR error: ZorSolnEvennessBegin: evenness monitoring already on");
  // Called directly on the handler this detach is fatal even with monitoring on.
  EXPECT_DEATH(ZorEvennessHandlerMonitorDetach(ZorSolnEvennessHandler(soln)),
    "ZOR error: ZorEvennessHandlerMonitorDetach internal error");
}

/* The counts and costs of the evenness monitors: what undo must bring
   back. */
struct EvenSnapshot {
  // One count per monitor, partition-major: the entry for partition p and time t sits at p times
  // the time count plus t.
  std::vector<int> counts;
  zor_cost cost;
  bool operator==(const EvenSnapshot &o) const
  {
    return counts == o.counts && cost == o.cost;
  }
  // Reads every monitor of every partition at every time and sums their costs, so the snapshot
  // changes whenever any count or charge does.
  static EvenSnapshot Capture(ZOR_SOLN soln)
  {
    EvenSnapshot st;
    ZOR_EVENNESS_HANDLER h = ZorSolnEvennessHandler(soln);
    ZOR_INSTANCE ins = ZorSolnInstance(soln);
    int p, t;
    ZOR_EVENNESS_MONITOR m;
    st.cost = 0;
    for( p = 0; p < ZorEvennessHandlerPartitionHandlerCount(h); p++ )
      for( t = 0; t < ZorInstanceTimeCount(ins); t++ )
      {
        m = ZorEvennessHandlerMonitor(h, p, t);
        st.counts.push_back(ZorEvennessMonitorCount(m));
        st.cost += ZorMonitorCost(ZorMonitorOfEvennessMonitor(m));
      }
    return st;
  }
  // Reports the first differing count by its index, or else the two costs.
  static std::string Diff(const EvenSnapshot &a, const EvenSnapshot &b)
  {
    size_t i;
    // Both snapshots come from solutions of the same instance, so their count vectors have the
    // same length.
    for( i = 0; i < a.counts.size() && a.counts[i] == b.counts[i]; i++ )
      ;
    if( i < a.counts.size() )
      return "count " + std::to_string(i) + ": " + std::to_string(a.counts[i]) +
        " vs " + std::to_string(b.counts[i]);
    return "cost " + std::to_string(a.cost) + " vs " + std::to_string(b.cost);
  }
};

/* Random placements, task makes and deletes, bounds, splits and merges
   with evenness on; after every step each monitor's count equals a recount
   from the cycle meets. */
class EvenRun : public zor_test::UndoDriver<EvenSnapshot> {
public:
  EvenRun(ZOR_SOLN soln, unsigned seed, const EvenFixture &f)
    : UndoDriver(soln, seed),
      f_(f)
  {}

private:
  const EvenFixture &f_;

  // For each partition and time, the expected count is recounted from the cycle meet covering that
  // time at that time's offset and compared with the monitor's count.
  void CheckStep() override
  {
    ZOR_EVENNESS_HANDLER h = ZorSolnEvennessHandler(soln_);
    int p, t, n;
    for( p = 0; p < ZorInstancePartitionCount(ins_); p++ )
      for( t = 0; t < ZorInstanceTimeCount(ins_); t++ )
      {
        ZOR_TIME time = ZorInstanceTime(ins_, t);
        n = 0;
        ZorMeetPartitionTaskCount(ZorSolnTimeCycleMeet(soln_, time),
          ZorSolnTimeCycleMeetOffset(soln_, time),
          ZorInstancePartition(ins_, p), &n);
        ASSERT_EQ(ZorEvennessMonitorCount(ZorEvennessHandlerMonitor(h, p, t)),
          n)
          << "partition " << p << " time " << t;
      }
  }

  // SPAN is included so that some bounds give domains lying in no partition.
  ZOR_RESOURCE_GROUP AnyGroup()
  {
    switch( Pick(3) )
    {
      case 0:
        return f_.p6;
      case 1:
        return f_.q;
      default:
        return f_.span;
    }
  }

  ZOR_MEET AnyEventMeet()
  {
    ZOR_MEET m = AnyMeet();
    // Cycle meets are never operated on; returning NULL sends Step to make a new meet instead.
    return ZorMeetIsCycleMeet(m) ? NULL : m;
  }

  void Step() override
  {
    ZOR_MEET m = AnyEventMeet(), m1, m2;
    ZOR_TASK task;
    ZOR_EVENT e;
    ZOR_TASK_BOUND tb;
    int i;
    ops++;
    // Until the solution has six meets, counting cycle meets, or when the pick is a cycle meet,
    // the step just makes an unplaced meet of D or of one X event.
    if( m == NULL || ZorSolnMeetCount(soln_) < 6 )
    {
      e = Pick(2) == 0 ? f_.d : f_.x[Pick(6)];
      ZorMeetMake(soln_, ZorEventDuration(e), e);
      return;
    }
    switch( Pick(8) )
    {
      case 0:
      case 1:
        ZorMeetMoveTime(m, AnyTime());
        break;
      case 2:
        ZorMeetUnAssign(m);
        break;
      case 3:
        // A task is made only in a meet that has a domain and fewer than three tasks; otherwise
        // one of its tasks, if any, is deleted.
        if( ZorMeetDomain(m) != NULL && ZorMeetTaskCount(m) < 3 )
          ZorTaskMake(soln_, f_.teacher, m, NULL);
        else if( ZorMeetTaskCount(m) > 0 )
          ZorTaskDelete(ZorMeetTask(m, Pick(ZorMeetTaskCount(m))));
        break;
      case 4:
        if( ZorMeetTaskCount(m) > 0 )
        {
          task = ZorMeetTask(m, Pick(ZorMeetTaskCount(m)));
          if( ZorTaskTaskBoundCount(task) > 0 && Pick(2) == 0 )
            ZorTaskDeleteTaskBound(task,
              ZorTaskTaskBound(task, Pick(ZorTaskTaskBoundCount(task))));
          else
          {
            // The bound is made fresh from P6, Q or SPAN, so the task's domain can move into a
            // partition, out of it, or across both.
            tb = ZorTaskBoundMake(soln_, AnyGroup());
            ZorTaskAddTaskBound(task, tb);
          }
        }
        break;
      case 5:
        if( ZorMeetDuration(m) >= 2 )
          ZorMeetSplit(m, 1 + Pick(ZorMeetDuration(m) - 1), true, &m1, &m2);
        break;
      case 6:
        e = ZorMeetEvent(m);
        // Tries each meet of the same event in turn and stops at the first merge that succeeds.
        for( i = 0; e != NULL && i < ZorEventMeetCount(soln_, e); i++ )
          if( ZorMeetMerge(m, ZorEventMeet(soln_, e, i), true, &m1) )
            break;
        break;
      default:
        // The default branch covers only pick 7 and deletes one time in four, so a meet is deleted
        // on about 1 step in 32.
        if( Pick(4) == 0 )
          ZorMeetDelete(m);
        break;
    }
  }
};

TEST_F(EvennessTest, RandomRunsKeepTheCountsAndUndoRestoresThem)
{
  // Four consecutive seeds, each on a fresh solution with monitoring on and all monitors attached.
  for( unsigned seed = 20261230; seed < 20261230 + 4; seed++ )
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ZOR_SOLN s = ZorSolnMake(f.ins);
    ZorSolnEvennessBegin(s);
    // Weights are set before attaching, so every charge from the first step on uses weight 2.
    ZorSolnSetAllEvennessMonitorWeights(s, ZorCost(0, 2));
    ZorSolnAttachAllEvennessMonitors(s);
    EvenRun run(s, seed, f);
    run.Run(40);
    EXPECT_GT(run.redos, 0);
    ZorSolnDelete(s);
    // Stops after a fatal failure so later seeds do not pile up failures of the same kind.
    if( ::testing::Test::HasFatalFailure() )
      break;
  }
}

} // namespace
