/*
 * test_resource_monitors.cpp - the monitors of the resource constraint
 * kinds on small instances whose costs are worked out by hand: deviations
 * and their descriptions, ceilings, a time group listed twice by a limit
 * busy times constraint, a resource named twice, lower bounds, and the
 * limit workload rule with its running workload.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"
#include "tests/support/test_support.h"

namespace {

/* The instance keeps the Ids and names it is given, so they must live as
   long as it does: the instances here live until the program ends. */
const char *Keep(const char *s)
{
  static std::vector<std::string *> kept;
  kept.push_back(new std::string(s));
  return kept.back()->c_str();
}

/*****************************************************************************/
/*  Busy times: five days of six times                                       */
/*****************************************************************************/

/* Times T00 .. T29 in days D0 .. D4 of six times each; teacher A; forty
   events E00 .. E39 of duration 1, each needing A. Every constraint
   applies to A and is soft, linear, of weight 1, except avoid clashes,
   which is required. */
struct BusyFixture {
  ZOR_INSTANCE ins;
  ZOR_TIME t[30];
  ZOR_TIME_GROUP day[5];
  ZOR_RESOURCE a;
};

const BusyFixture &Busy()
{
  static BusyFixture fx;
  static bool made = false;
  if( made )
    return fx;
  made = true;
  char id[16];
  int i, j;
  ZOR_RESOURCE_TYPE rt;
  ZOR_EVENT e;
  ZOR_EVENT_RESOURCE er;
  ZOR_TIME_GROUP unavailable;
  fx.ins = ZorInstanceMakeBegin("Busy", NULL);
  for( i = 0; i < 30; i++ )
  {
    snprintf(id, sizeof(id), "T%02d", i);
    EXPECT_TRUE(ZorTimeMake(fx.ins, Keep(id), Keep(id), false, &fx.t[i]));
  }
  for( i = 0; i < 5; i++ )
  {
    snprintf(id, sizeof(id), "D%d", i);
    EXPECT_TRUE(ZorTimeGroupMake(fx.ins, ZOR_TIME_GROUP_KIND_DAY, Keep(id),
      Keep(id), &fx.day[i]));
    for( j = 0; j < 6; j++ )
      ZorTimeGroupAddTime(fx.day[i], fx.t[6 * i + j]);
  }
  EXPECT_TRUE(ZorTimeGroupMake(fx.ins, ZOR_TIME_GROUP_KIND_ORDINARY, "U", "U",
    &unavailable));
  for( i = 1; i <= 3; i++ )
    ZorTimeGroupAddTime(unavailable, fx.t[i]);
  EXPECT_TRUE(ZorResourceTypeMake(fx.ins, "Teacher", "Teacher", false, &rt));
  EXPECT_TRUE(ZorResourceMake(rt, "A", "A", NULL, &fx.a));
  for( i = 0; i < 40; i++ )
  {
    snprintf(id, sizeof(id), "E%02d", i);
    EXPECT_TRUE(ZorEventMake(fx.ins, Keep(id), Keep(id), NULL, 1, 1, NULL, &e));
    EXPECT_TRUE(ZorEventResourceMake(e, rt, fx.a, "T", 1, &er));
  }

  ZOR_AVOID_CLASHES_CONSTRAINT ac;
  EXPECT_TRUE(ZorAvoidClashesConstraintMake(fx.ins, "AC", "AC", true, 1,
    ZOR_LINEAR_COST_FUNCTION, &ac));
  ZorAvoidClashesConstraintAddResource(ac, fx.a);
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT aut;
  EXPECT_TRUE(ZorAvoidUnavailableTimesConstraintMake(fx.ins, "AUT", "AUT",
    false, 1, ZOR_LINEAR_COST_FUNCTION, &aut));
  ZorAvoidUnavailableTimesConstraintAddResource(aut, fx.a);
  ZorAvoidUnavailableTimesConstraintAddTimeGroup(aut, unavailable);
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT lit;
  EXPECT_TRUE(ZorLimitIdleTimesConstraintMake(fx.ins, "LIT", "LIT", false, 1,
    ZOR_LINEAR_COST_FUNCTION, 0, 1, &lit));
  ZorLimitIdleTimesConstraintAddResource(lit, fx.a);
  ZorLimitIdleTimesConstraintAddTimeGroup(lit, fx.day[0]);
  ZorLimitIdleTimesConstraintAddTimeGroup(lit, fx.day[1]);
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT cbt;
  EXPECT_TRUE(ZorClusterBusyTimesConstraintMake(fx.ins, "CBT", "CBT", false, 1,
    ZOR_LINEAR_COST_FUNCTION, 2, 3, &cbt));
  ZorClusterBusyTimesConstraintAddResource(cbt, fx.a);
  ZorClusterBusyTimesConstraintAddResource(cbt, fx.a);
  for( i = 0; i < 5; i++ )
    ZorClusterBusyTimesConstraintAddTimeGroup(cbt, fx.day[i]);
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT lbt, twice;
  EXPECT_TRUE(ZorLimitBusyTimesConstraintMake(fx.ins, "LBT", "LBT", false, 1,
    ZOR_LINEAR_COST_FUNCTION, 2, 4, &lbt));
  ZorLimitBusyTimesConstraintAddResource(lbt, fx.a);
  for( i = 0; i < 5; i++ )
    ZorLimitBusyTimesConstraintAddTimeGroup(lbt, fx.day[i]);
  EXPECT_TRUE(ZorLimitBusyTimesConstraintMake(fx.ins, "LBT2", "LBT2", false, 1,
    ZOR_LINEAR_COST_FUNCTION, 2, 4, &twice));
  ZorLimitBusyTimesConstraintAddResource(twice, fx.a);
  ZorLimitBusyTimesConstraintAddTimeGroup(twice, fx.day[1]);
  ZorLimitBusyTimesConstraintAddTimeGroup(twice, fx.day[1]);
  ZorInstanceMakeEnd(fx.ins, false);
  return fx;
}

/* A solution of Busy with every meet and task, A assigned throughout and
   no meet timetabled. */
ZOR_SOLN BusySoln()
{
  ZOR_EVENT problem;
  ZOR_SOLN soln = ZorSolnMake(Busy().ins);
  EXPECT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
  ZorSolnAssignPreassignedResources(soln, NULL);
  return soln;
}

/* Puts the meet of event E<k> at time T<times[k]>, for each k. */
void Place(ZOR_SOLN soln, const std::vector<int> &times)
{
  const BusyFixture &fx = Busy();
  for( size_t k = 0; k < times.size(); k++ )
  {
    ZOR_MEET meet = ZorEventMeet(soln, ZorInstanceEvent(fx.ins, (int) k), 0);
    ASSERT_TRUE(ZorMeetAssignTime(meet, fx.t[times[k]])) << k;
  }
}

/* The i-th monitor of A whose constraint has the given Id. */
ZOR_MONITOR MonitorOf(ZOR_SOLN soln, const char *id, int i = 0)
{
  const BusyFixture &fx = Busy();
  for( int j = 0; j < ZorSolnResourceMonitorCount(soln, fx.a); j++ )
  {
    ZOR_MONITOR m = ZorSolnResourceMonitor(soln, fx.a, j);
    ZOR_CONSTRAINT c = ZorMonitorConstraint(m);
    if( c != NULL && std::string(ZorConstraintId(c)) == id && i-- == 0 )
      return m;
  }
  ADD_FAILURE() << "no monitor of " << id;
  return NULL;
}

std::string Description(ZOR_MONITOR m)
{
  char *s = ZorMonitorDeviationDescription(m);
  std::string res = s;
  free(s);
  return res;
}

/* Cases worked out by hand, each a placement of meets (by event, at a time index)
   and what one monitor then shows. */
struct BusyCase {
  const char *name;
  std::vector<int> times;
  const char *constraint;
  int deviation;
  const char *description;
};

const BusyCase kBusyCases[] = {
  /* three meets at T03 and two at T05 */
  {"ClashesCountMeetsBeyondTheFirst", {3, 3, 3, 5, 5}, "AC", 3,
    "3: 2 T03; T05"},
  /* busy at T02 and T03 (twice) of the unavailable T01 .. T03 */
  {"UnavailableTimesCountBusyTimes", {2, 3, 3, 9}, "AUT", 2, "2: T02; T03"},
  /* positions {0, 3} of D0 and {1, 2} of D1: idle 2 and 0 */
  {"IdleTimesSumOverTheDays", {0, 3, 7, 8}, "LIT", 1, "1 too many in D0"},
  {"NoBusyDayMissesTheMinimum", {}, "CBT", 2, "2 too few of "},
  {"FourBusyDaysAreOneTooMany", {0, 6, 12, 18}, "CBT", 1,
    "1 too many of D0, D1, D2, D3"},
  /* busy counts 0, 1, 3, 6, 4 */
  {"BusyCountsOutsideTheLimits",
    {6, 12, 13, 14, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}, "LBT", 3,
    "3: 1 too few in D1; 2 too many in D3"},
  /* D1 listed twice, busy once: each listing one too few */
  {"ATimeGroupListedTwiceCountsTwice", {6}, "LBT2", 2,
    "2: 1 too few in D1; 1 too few in D1"},
};

class BusyCases : public ::testing::TestWithParam<BusyCase> {};

TEST_P(BusyCases, DeviationCostAndDescription)
{
  const BusyCase &bc = GetParam();
  ZOR_SOLN soln = BusySoln();
  Place(soln, bc.times);
  ZOR_MONITOR m = MonitorOf(soln, bc.constraint);
  ASSERT_NE(m, (ZOR_MONITOR) NULL);
  EXPECT_EQ(ZorMonitorDeviation(m), bc.deviation);
  ZOR_CONSTRAINT c = ZorMonitorConstraint(m);
  EXPECT_EQ(ZorMonitorCost(m),
    ZorConstraintRequired(c) ? ZorCost(bc.deviation, 0) :
                               ZorCost(0, bc.deviation));
  EXPECT_EQ(Description(m), bc.description);

  /* detaching and attaching again changes nothing */
  ZorMonitorDetachFromSoln(m);
  EXPECT_EQ(ZorMonitorCost(m), 0);
  ZorMonitorAttachToSoln(m);
  EXPECT_EQ(ZorMonitorDeviation(m), bc.deviation);
  EXPECT_EQ(Description(m), bc.description);

  /* unassigning every time leaves what an empty timetable costs */
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_MEET meet = ZorSolnMeet(soln, i);
    if( ZorMeetEvent(meet) != NULL && ZorMeetAsstTime(meet) != NULL )
      ZorMeetUnAssignTime(meet);
  }
  EXPECT_EQ(ZorMonitorDeviation(m),
    std::string(bc.constraint) == "CBT" ? 2 : 0);
  ZorSolnDelete(soln);
}

INSTANTIATE_TEST_SUITE_P(ByHand, BusyCases, ::testing::ValuesIn(kBusyCases),
  [](const ::testing::TestParamInfo<BusyCase> &info) {
    return std::string(info.param.name);
  });

/* Limit busy times under a ceiling: the day with 6 busy times stops
   counting and leaves the defective groups; the official cost takes the
   ceiling away again. */
TEST(LimitBusyTimes, CeilingAndDefectiveGroups)
{
  const BusyFixture &fx = Busy();
  ZOR_SOLN soln = BusySoln();
  Place(soln, {6, 12, 13, 14, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27});
  ZOR_LIMIT_BUSY_TIMES_MONITOR m =
    (ZOR_LIMIT_BUSY_TIMES_MONITOR) MonitorOf(soln, "LBT");
  ZOR_TIME_GROUP tg;
  int busy, mn, mx;
  ASSERT_EQ(ZorLimitBusyTimesMonitorDefectiveTimeGroupCount(m), 2);
  ZorLimitBusyTimesMonitorDefectiveTimeGroup(m, 0, &tg, &busy, &mn, &mx);
  EXPECT_TRUE(ZorTimeGroupEqual(tg, fx.day[1]));
  EXPECT_EQ(busy, 1);
  EXPECT_EQ(mn, 2);
  EXPECT_EQ(mx, 4);
  ZorLimitBusyTimesMonitorDefectiveTimeGroup(m, 1, &tg, &busy, &mn, &mx);
  EXPECT_TRUE(ZorTimeGroupEqual(tg, fx.day[3]));
  EXPECT_EQ(busy, 6);

  ZorLimitBusyTimesMonitorSetCeiling(m, 5);
  EXPECT_EQ(ZorLimitBusyTimesMonitorCeiling(m), 5);
  EXPECT_EQ(ZorLimitBusyTimesMonitorDeviation(m), 1);
  EXPECT_EQ(ZorMonitorCost((ZOR_MONITOR) m), ZorCost(0, 1));
  ASSERT_EQ(ZorLimitBusyTimesMonitorDefectiveTimeGroupCount(m), 1);
  EXPECT_EQ(Description((ZOR_MONITOR) m), "1 too few in D1");

  /* the official cost takes the ceiling away again */
  ZorSolnEnsureOfficialCost(soln);
  EXPECT_EQ(ZorLimitBusyTimesMonitorCeiling(m), INT_MAX);
  EXPECT_EQ(ZorLimitBusyTimesMonitorDeviation(m), 3);
  ZorSolnDelete(soln);
}

/* A time group listed twice: each listing has its entry, changes go to
   the first entry of the old count, and no entry stays behind. */
TEST(LimitBusyTimes, ATimeGroupListedTwiceKeepsAnEntryPerListing)
{
  ZOR_SOLN soln = BusySoln();
  ZOR_LIMIT_BUSY_TIMES_MONITOR m =
    (ZOR_LIMIT_BUSY_TIMES_MONITOR) MonitorOf(soln, "LBT2");
  ZOR_TIME_GROUP tg;
  int busy, mn, mx, i;
  Place(soln, {6});
  EXPECT_EQ(ZorLimitBusyTimesMonitorDeviation(m), 2);
  ASSERT_EQ(ZorLimitBusyTimesMonitorDefectiveTimeGroupCount(m), 2);
  for( i = 1; i < 6; i++ )
    ASSERT_TRUE(ZorMeetAssignTime(
      ZorEventMeet(soln, ZorInstanceEvent(Busy().ins, i), 0), Busy().t[6 + i]));
  EXPECT_EQ(ZorLimitBusyTimesMonitorDeviation(m), 4);
  ASSERT_EQ(ZorLimitBusyTimesMonitorDefectiveTimeGroupCount(m), 2);
  for( i = 0; i < 2; i++ )
  {
    ZorLimitBusyTimesMonitorDefectiveTimeGroup(m, i, &tg, &busy, &mn, &mx);
    EXPECT_EQ(busy, 6) << i;
  }
  ZorMonitorDetachFromSoln((ZOR_MONITOR) m);
  EXPECT_EQ(ZorLimitBusyTimesMonitorDefectiveTimeGroupCount(m), 0);
  ZorMonitorAttachToSoln((ZOR_MONITOR) m);
  EXPECT_EQ(ZorLimitBusyTimesMonitorDeviation(m), 4);
  for( i = 3; i < 6; i++ )
    ZorMeetUnAssignTime(ZorEventMeet(soln, ZorInstanceEvent(Busy().ins, i), 0));
  EXPECT_EQ(ZorLimitBusyTimesMonitorDeviation(m), 0);
  EXPECT_EQ(ZorLimitBusyTimesMonitorDefectiveTimeGroupCount(m), 0);
  ZOR_SOLN copy = ZorSolnCopy(soln);
  ZorSolnDelete(copy);
  ZorSolnDelete(soln);
}

/* A resource named twice by a cluster busy times constraint has two
   monitors, each charging the full deviation from the moment it is
   attached. */
TEST(ClusterBusyTimes, AResourceNamedTwiceHasTwoMonitors)
{
  ZOR_SOLN soln = BusySoln();
  ZOR_MONITOR m1 = MonitorOf(soln, "CBT", 0), m2 = MonitorOf(soln, "CBT", 1);
  ASSERT_NE(m1, m2);
  EXPECT_EQ(ZorMonitorCost(m1), ZorCost(0, 2));
  EXPECT_EQ(ZorMonitorCost(m2), ZorCost(0, 2));
  int count;
  EXPECT_EQ(ZorSolnCostByType(soln, ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG, &count),
    ZorCost(0, 4));
  EXPECT_EQ(count, 2);
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*  Lower bounds                                                             */
/*****************************************************************************/

/* Three times T0 .. T2 in one day; teacher P with five events of duration
   1 preassigned P at T0, with workload 3 each; avoid clashes (required)
   and soft constraints over P: unavailable T1, limit busy times at most 1
   of the day, limit workload at most 10. */
TEST(ResourceMonitors, LowerBoundsFromThePreassignments)
{
  static ZOR_INSTANCE ins = NULL;
  ZOR_TIME t[3];
  ZOR_TIME_GROUP day, un;
  ZOR_RESOURCE_TYPE rt;
  ZOR_RESOURCE p;
  ZOR_EVENT e;
  ZOR_EVENT_RESOURCE er;
  char id[16];
  int i;
  if( ins == NULL )
  {
    ins = ZorInstanceMakeBegin("Bounds", NULL);
    for( i = 0; i < 3; i++ )
    {
      snprintf(id, sizeof(id), "T%d", i);
      EXPECT_TRUE(ZorTimeMake(ins, Keep(id), Keep(id), false, &t[i]));
    }
    EXPECT_TRUE(ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_DAY, "D", "D", &day));
    EXPECT_TRUE(
      ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_ORDINARY, "U", "U", &un));
    for( i = 0; i < 3; i++ )
      ZorTimeGroupAddTime(day, t[i]);
    ZorTimeGroupAddTime(un, t[1]);
    EXPECT_TRUE(ZorResourceTypeMake(ins, "Teacher", "Teacher", false, &rt));
    EXPECT_TRUE(ZorResourceMake(rt, "P", "P", NULL, &p));
    for( i = 0; i < 5; i++ )
    {
      snprintf(id, sizeof(id), "E%d", i);
      EXPECT_TRUE(ZorEventMake(ins, Keep(id), Keep(id), NULL, 1, 1, t[0], &e));
      EXPECT_TRUE(ZorEventResourceMake(e, rt, p, "T", 3, &er));
    }
    ZOR_AVOID_CLASHES_CONSTRAINT ac;
    EXPECT_TRUE(ZorAvoidClashesConstraintMake(ins, "AC", "AC", true, 1,
      ZOR_LINEAR_COST_FUNCTION, &ac));
    ZorAvoidClashesConstraintAddResource(ac, p);
    ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT aut;
    EXPECT_TRUE(ZorAvoidUnavailableTimesConstraintMake(ins, "AUT", "AUT", false,
      1, ZOR_LINEAR_COST_FUNCTION, &aut));
    ZorAvoidUnavailableTimesConstraintAddResource(aut, p);
    ZorAvoidUnavailableTimesConstraintAddTimeGroup(aut, un);
    ZOR_LIMIT_BUSY_TIMES_CONSTRAINT lbt;
    EXPECT_TRUE(ZorLimitBusyTimesConstraintMake(ins, "LBT", "LBT", false, 1,
      ZOR_LINEAR_COST_FUNCTION, 0, 1, &lbt));
    ZorLimitBusyTimesConstraintAddResource(lbt, p);
    ZorLimitBusyTimesConstraintAddTimeGroup(lbt, day);
    ZOR_LIMIT_WORKLOAD_CONSTRAINT lw;
    EXPECT_TRUE(ZorLimitWorkloadConstraintMake(ins, "LW", "LW", false, 1,
      ZOR_LINEAR_COST_FUNCTION, 0, 10, &lw));
    ZorLimitWorkloadConstraintAddResource(lw, p);
    ZorInstanceMakeEnd(ins, false);
  }
  p = ZorInstanceResource(ins, 0);
  ZOR_SOLN soln = ZorSolnMake(ins);
  /* D = 5 preassigned times against T = 3 */
  const struct {
    zor_monitor_tag tag;
    zor_cost bound;
  } cases[] = {
    {ZOR_AVOID_CLASHES_MONITOR_TAG, ZorCost(2, 0)},           /* 5 - 3 */
    {ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG, ZorCost(0, 3)}, /* 5+1-3 */
    {ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG, ZorCost(0, 4)},        /* 5+3-3-1 */
    {ZOR_LIMIT_WORKLOAD_MONITOR_TAG, ZorCost(0, 5)},          /* 15 - 10 */
  };
  for( auto &c : cases )
    for( i = 0; i < ZorSolnResourceMonitorCount(soln, p); i++ )
    {
      ZOR_MONITOR m = ZorSolnResourceMonitor(soln, p, i);
      if( ZorMonitorTag(m) == c.tag )
      {
        EXPECT_EQ(ZorMonitorLowerBound(m), c.bound) << ZorMonitorLabel(m);
      }
    }
  /* a partial solution may cost less than the bounds: nothing checks */
  EXPECT_EQ(ZorSolnCost(soln), 0);
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*  Limit workload                                                           */
/*****************************************************************************/

/* Teacher W with a limit workload constraint of minimum 10 and maximum
   20; events whose single tasks carry the workloads the cases need:
   E19 (duration 2, workload 19: 9.5 per time), E1 (1, workload 1), EH
   (2000, 999: 0.4995 per time), ET (2000, 1: 0.0005 per time), E5 (2, 5:
   2.5 per time), E0 (1, workload 0), ETH (3, 1: a third per time), E7
   (7, 1: a seventh) and E10 (10, 1: a tenth). */
struct WorkloadFixture {
  ZOR_INSTANCE ins;
  ZOR_TIME t;
  ZOR_RESOURCE w;
  ZOR_EVENT e19, e1, eh, et, e5, e0, eth, e7, e10;
};

const WorkloadFixture &Workload()
{
  static WorkloadFixture fx;
  static bool made = false;
  if( made )
    return fx;
  made = true;
  ZOR_RESOURCE_TYPE rt;
  ZOR_EVENT_RESOURCE er;
  fx.ins = ZorInstanceMakeBegin("Workload", NULL);
  EXPECT_TRUE(ZorTimeMake(fx.ins, "T0", "T0", false, &fx.t));
  EXPECT_TRUE(ZorResourceTypeMake(fx.ins, "Teacher", "Teacher", false, &rt));
  EXPECT_TRUE(ZorResourceMake(rt, "W", "W", NULL, &fx.w));
  struct {
    ZOR_EVENT *e;
    const char *id;
    int durn, workload;
  } events[] = {
    {&fx.e19, "E19", 2, 19},
    {&fx.e1, "E1", 1, 1},
    {&fx.eh, "EH", 2000, 999},
    {&fx.et, "ET", 2000, 1},
    {&fx.e5, "E5", 2, 5},
    {&fx.e0, "E0", 1, 0},
    {&fx.eth, "ETH", 3, 1},
    {&fx.e7, "E7", 7, 1},
    {&fx.e10, "E10", 10, 1},
  };
  for( auto &ev : events )
  {
    EXPECT_TRUE(ZorEventMake(fx.ins, ev.id, ev.id, NULL, ev.durn, ev.workload,
      NULL, ev.e));
    EXPECT_TRUE(ZorEventResourceMake(*ev.e, rt, NULL, "T", ev.workload, &er));
  }
  ZOR_LIMIT_WORKLOAD_CONSTRAINT lw;
  EXPECT_TRUE(ZorLimitWorkloadConstraintMake(fx.ins, "LW", "LW", false, 1,
    ZOR_LINEAR_COST_FUNCTION, 10, 20, &lw));
  ZorLimitWorkloadConstraintAddResource(lw, fx.w);
  ZorInstanceMakeEnd(fx.ins, false);
  return fx;
}

/* A task of a new meet of duration durn of event e, assigned W. */
ZOR_TASK WorkloadTask(ZOR_SOLN soln, ZOR_EVENT e, int durn)
{
  ZOR_MEET meet = ZorMeetMake(soln, durn, e);
  ZOR_TASK task = ZorTaskMake(soln, ZorResourceResourceType(Workload().w), meet,
    ZorEventResource(e, 0));
  EXPECT_TRUE(ZorTaskAssignResource(task, Workload().w));
  return task;
}

ZOR_LIMIT_WORKLOAD_MONITOR WorkloadMonitor(ZOR_SOLN soln)
{
  return (
    ZOR_LIMIT_WORKLOAD_MONITOR) ZorSolnResourceMonitor(soln, Workload().w, 0);
}

struct WorkloadCase {
  const char *name;
  std::vector<std::pair<int, int>> tasks; /* (event number, duration) */
  float workload;
  int deviation;
  const char *description;
};

/* event numbers: 0 E19, 1 E1, 2 EH, 3 ET, 4 E5, 5 E0 */
const WorkloadCase kWorkloadCases[] = {
  {"NoTaskMissesTheMinimum", {}, 0.0f, 10, "10 too little"},
  {"WithinAThousandthBelowTheMinimum", {{0, 1}, {2, 1}}, 9.9995f, 0, "0"},
  {"HalfATimeBelowTheMinimum", {{0, 1}}, 9.5f, 1, "1 too little"},
  {"WithinAThousandthAboveTheMaximum", {{0, 2}, {1, 1}, {3, 1}}, 20.0005f, 0,
    "0"},
  {"OneAndAHalfAboveTheMaximum", {{0, 2}, {4, 1}}, 21.5f, 2, "2 too much"},
  {"ATaskOfWorkloadZeroChangesNothing", {{0, 1}, {5, 1}}, 9.5f, 1,
    "1 too little"},
};

class WorkloadCases : public ::testing::TestWithParam<WorkloadCase> {};

TEST_P(WorkloadCases, DeviationAndDescription)
{
  const WorkloadFixture &fx = Workload();
  const WorkloadCase &wc = GetParam();
  ZOR_EVENT events[] = {fx.e19, fx.e1, fx.eh, fx.et, fx.e5, fx.e0};
  ZOR_SOLN soln = ZorSolnMake(fx.ins);
  for( auto &t : wc.tasks )
    WorkloadTask(soln, events[t.first], t.second);
  ZOR_LIMIT_WORKLOAD_MONITOR m = WorkloadMonitor(soln);
  float w;
  int mn, mx;
  ZorLimitWorkloadMonitorWorkloadAndLimits(m, &w, &mn, &mx);
  EXPECT_NEAR(w, wc.workload, 1e-5);
  EXPECT_EQ(mn, 10);
  EXPECT_EQ(mx, 20);
  EXPECT_EQ(ZorLimitWorkloadMonitorDeviation(m), wc.deviation);
  EXPECT_EQ(ZorMonitorCost((ZOR_MONITOR) m), ZorCost(0, wc.deviation));
  EXPECT_EQ(Description((ZOR_MONITOR) m), wc.description);

  /* under a ceiling of 20, only a workload above 20.001 changes: to 0 */
  ZorLimitWorkloadMonitorSetCeiling(m, 20);
  EXPECT_EQ(ZorLimitWorkloadMonitorCeiling(m), 20);
  EXPECT_EQ(ZorLimitWorkloadMonitorDeviation(m),
    wc.workload > 20.001f ? 0 : wc.deviation);
  ZorSolnEnsureOfficialCost(soln);
  EXPECT_EQ(ZorLimitWorkloadMonitorCeiling(m), INT_MAX);
  EXPECT_EQ(ZorLimitWorkloadMonitorDeviation(m), wc.deviation);
  ZorSolnDelete(soln);
}

INSTANTIATE_TEST_SUITE_P(ByHand, WorkloadCases,
  ::testing::ValuesIn(kWorkloadCases),
  [](const ::testing::TestParamInfo<WorkloadCase> &info) {
    return std::string(info.param.name);
  });

/* A million assignments and unassignments of tasks of a third, a seventh
   and a tenth of a time, taken away and given back in changing orders,
   leave the running workload exactly where detaching and attaching again
   put it, so the cost does not depend on the order of the operations. As
   a single-precision sum the workload drifted by some thousandths, enough
   to cross the margin of a limit. */
TEST(LimitWorkload, AMillionPairsLeaveNoRoundingBehind)
{
  const WorkloadFixture &fx = Workload();
  ZOR_SOLN soln = ZorSolnMake(fx.ins);
  ZOR_TASK tasks[3] = {WorkloadTask(soln, fx.eth, 1),
    WorkloadTask(soln, fx.e7, 1), WorkloadTask(soln, fx.e10, 1)};
  ZOR_LIMIT_WORKLOAD_MONITOR m = WorkloadMonitor(soln);
  unsigned seed = 20261214;
  for( int i = 0; i < 250000; i++ )
  {
    seed = seed * 1103515245u + 12345u;
    int x = (seed >> 16) % 3, y = (x + 1 + (seed >> 8) % 2) % 3;
    ZorLimitWorkloadMonitorUnAssignResource(m, tasks[x]);
    ZorLimitWorkloadMonitorUnAssignResource(m, tasks[y]);
    ZorLimitWorkloadMonitorAssignResource(m, tasks[x]);
    ZorLimitWorkloadMonitorAssignResource(m, tasks[y]);
  }
  float before = ZorLimitWorkloadMonitorWorkload(m);
  int dev = ZorLimitWorkloadMonitorDeviation(m);
  ZorMonitorDetachFromSoln((ZOR_MONITOR) m);
  ZorMonitorAttachToSoln((ZOR_MONITOR) m);
  EXPECT_EQ(ZorLimitWorkloadMonitorWorkload(m), before);
  EXPECT_EQ(ZorLimitWorkloadMonitorDeviation(m), dev);
  EXPECT_EQ(dev, 10);
  ZorSolnDelete(soln);
}

} // namespace

namespace {

std::string DebugText(ZOR_MONITOR m)
{
  return zor_test::Capture([&](FILE *fp) { ZorMonitorDebug(m, 1, -1, fp); });
}

/* The debug line of each kind after the common head: the resource, the
   limits, the counts and, for the ceilinged kinds, the ceiling when one is
   set. */
TEST(ResourceMonitors, DebugLines)
{
  ZOR_SOLN soln = BusySoln();
  Place(soln, {0, 3, 3, 7, 8, 12, 13, 14, 18, 19, 20, 21, 22, 23});
  const struct {
    const char *constraint;
    const char *tail;
  } cases[] = {
    {"AC", " A1 ]"},
    {"AUT", " A ]"},
    {"LIT", " A (max 1, idle 2) ]"},
    {"CBT", " A (min 2, max 3, count 4) ]"},
    {"LBT", " A (min 2, max 4) 2 ]"},
  };
  for( auto &c : cases )
  {
    std::string text = DebugText(MonitorOf(soln, c.constraint));
    EXPECT_EQ(text.substr(text.size() - strlen(c.tail)), c.tail) << text;
  }
  ZOR_LIMIT_BUSY_TIMES_MONITOR lbt =
    (ZOR_LIMIT_BUSY_TIMES_MONITOR) MonitorOf(soln, "LBT");
  ZorLimitBusyTimesMonitorSetCeiling(lbt, 5);
  std::string text = DebugText((ZOR_MONITOR) lbt);
  EXPECT_NE(text.find(" A (min 2, max 4, ceil 5) 0 ]"), std::string::npos)
    << text;
  ZorSolnDelete(soln);

  const WorkloadFixture &fx = Workload();
  soln = ZorSolnMake(fx.ins);
  WorkloadTask(soln, fx.e19, 1);
  ZOR_LIMIT_WORKLOAD_MONITOR lw = WorkloadMonitor(soln);
  ZorLimitWorkloadMonitorSetCeiling(lw, 30);
  text = DebugText((ZOR_MONITOR) lw);
  EXPECT_NE(text.find(" (wk 9.500000, lim 10..20, ceil 30, dev 1) ]"),
    std::string::npos)
    << text;
  ZorSolnDelete(soln);
}

} // namespace
