/*
 * test_event_monitors.cpp - the monitors of the event constraint kinds on
 * a small instance whose costs are worked out by hand: event-resource
 * monitors (assign resource, prefer resources, avoid split assignments),
 * event monitors (assign time, split events, distribute split events,
 * prefer times) and event-group monitors (spread events, link events,
 * order events), with their descriptions, their fixed-zero-cost handlers,
 * the report's event groups and debug output.
 *
 * Every constraint is soft, linear, of weight 1, so a monitor's cost is
 * its deviation as soft cost.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"
#include "tests/support/soln_fixture.h"
#include "tests/support/test_support.h"

namespace {

using zor_test::kTimeIds;

/* Times T0 .. T7 in days Monday (T0 .. T3) and Tuesday (T4 .. T7); teachers
   A, B, C with group AB; the events and groups named after the monitors
   they serve. */
struct Fixture {
  ZOR_INSTANCE ins;
  ZOR_TIME t[8];
  ZOR_TIME_GROUP monday, tuesday;
  ZOR_RESOURCE_TYPE teacher;
  ZOR_RESOURCE a, b, c;
  /* event resources R1 (2 times), R2 (1), R3 (2), each with role "T" */
  ZOR_EVENT r1, r2, r3;
  ZOR_EVENT_RESOURCE er1, er2, er3;
  /* assign time and split events (X, 4 times), distribute split events
     (Y, 2), prefer times with duration 2 and domain {T0, T1} (P, 4),
     prefer times with the empty domain (Q, 2) */
  ZOR_EVENT x, y, p, q;
  /* split events with a minimum amount (3) above the maximum (1): Z, 4 */
  ZOR_EVENT z;
  /* spread events over GS = {S1 (1), S2 (3), S3 (1)} and over the group
     GE without events */
  ZOR_EVENT s1, s2, s3;
  ZOR_EVENT_GROUP gs, ge;
  /* spread events over GO = {SO1 (1), SO2 (1)} with overlapping limited
     time groups: Early = {T1, T4} and Monday, each at most 1; T1 lies in
     both, T4 in Early alone, T2 in Monday alone, T6 in neither */
  ZOR_EVENT so1, so2;
  ZOR_EVENT_GROUP go;
  /* link events over GL = {L1, L2} and over GL1 = {L1}, each of 2 times */
  ZOR_EVENT l1, l2;
  ZOR_EVENT_GROUP gl, gl1;
  /* order events: O1 (2) before O2 (1), separation 0 .. 2147483647;
     O3 (2) before O4 (1), separation 2147483647 exactly */
  ZOR_EVENT o1, o2, o3, o4;
};

ZOR_EVENT MakeEvent(ZOR_INSTANCE ins, const char *id, int durn)
{
  ZOR_EVENT e;
  EXPECT_TRUE(ZorEventMake(ins, id, id, NULL, durn, durn, NULL, &e));
  return e;
}

ZOR_EVENT_GROUP MakeGroup(ZOR_INSTANCE ins, const char *id,
  std::vector<ZOR_EVENT> events)
{
  ZOR_EVENT_GROUP eg;
  EXPECT_TRUE(
    ZorEventGroupMake(ins, ZOR_EVENT_GROUP_KIND_ORDINARY, id, id, &eg));
  for( ZOR_EVENT e : events )
    ZorEventGroupAddEvent(eg, e);
  return eg;
}

const zor_cost_function kLinear = ZOR_LINEAR_COST_FUNCTION;

void Build(Fixture &f)
{
  int i;
  ZOR_INSTANCE ins = f.ins = ZorInstanceMakeBegin("EventMonitors", NULL);
  for( i = 0; i < 8; i++ )
    EXPECT_TRUE(ZorTimeMake(ins, kTimeIds[i], kTimeIds[i], false, &f.t[i]));
  EXPECT_TRUE(ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_DAY, "Monday", "Monday",
    &f.monday));
  EXPECT_TRUE(ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_DAY, "Tuesday",
    "Tuesday", &f.tuesday));
  for( i = 0; i < 8; i++ )
    ZorTimeGroupAddTime(i < 4 ? f.monday : f.tuesday, f.t[i]);
  EXPECT_TRUE(
    ZorResourceTypeMake(ins, "Teacher", "Teacher", false, &f.teacher));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "A", "A", NULL, &f.a));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "B", "B", NULL, &f.b));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "C", "C", NULL, &f.c));
  ZOR_RESOURCE_GROUP ab;
  EXPECT_TRUE(ZorResourceGroupMake(f.teacher, "AB", "AB", false, &ab));
  ZorResourceGroupAddResource(ab, f.a);
  ZorResourceGroupAddResource(ab, f.b);

  f.r1 = MakeEvent(ins, "R1", 2);
  f.r2 = MakeEvent(ins, "R2", 1);
  f.r3 = MakeEvent(ins, "R3", 2);
  EXPECT_TRUE(ZorEventResourceMake(f.r1, f.teacher, NULL, "T", 2, &f.er1));
  EXPECT_TRUE(ZorEventResourceMake(f.r2, f.teacher, NULL, "T", 1, &f.er2));
  EXPECT_TRUE(ZorEventResourceMake(f.r3, f.teacher, NULL, "T", 2, &f.er3));
  ZOR_EVENT_GROUP gr = MakeGroup(ins, "GR", {f.r1, f.r2, f.r3});
  f.x = MakeEvent(ins, "X", 4);
  f.y = MakeEvent(ins, "Y", 2);
  f.p = MakeEvent(ins, "P", 4);
  f.q = MakeEvent(ins, "Q", 2);
  f.z = MakeEvent(ins, "Z", 4);
  f.s1 = MakeEvent(ins, "S1", 1);
  f.s2 = MakeEvent(ins, "S2", 3);
  f.s3 = MakeEvent(ins, "S3", 1);
  f.gs = MakeGroup(ins, "GS", {f.s1, f.s2, f.s3});
  f.ge = MakeGroup(ins, "GE", {});
  f.l1 = MakeEvent(ins, "L1", 2);
  f.l2 = MakeEvent(ins, "L2", 2);
  f.gl = MakeGroup(ins, "GL", {f.l1, f.l2});
  f.gl1 = MakeGroup(ins, "GL1", {f.l1});
  f.o1 = MakeEvent(ins, "O1", 2);
  f.o2 = MakeEvent(ins, "O2", 1);
  f.so1 = MakeEvent(ins, "SO1", 1);
  f.so2 = MakeEvent(ins, "SO2", 1);
  f.go = MakeGroup(ins, "GO", {f.so1, f.so2});
  f.o3 = MakeEvent(ins, "O3", 2);
  f.o4 = MakeEvent(ins, "O4", 1);

  ZOR_ASSIGN_RESOURCE_CONSTRAINT arc;
  EXPECT_TRUE(ZorAssignResourceConstraintMake(ins, "AR", "AR", false, 1,
    kLinear, "T", &arc));
  ZorAssignResourceConstraintAddEventGroup(arc, gr);
  ZOR_ASSIGN_TIME_CONSTRAINT atc;
  EXPECT_TRUE(
    ZorAssignTimeConstraintMake(ins, "AT", "AT", false, 1, kLinear, &atc));
  ZorAssignTimeConstraintAddEvent(atc, f.x);
  ZOR_SPLIT_EVENTS_CONSTRAINT sec;
  EXPECT_TRUE(ZorSplitEventsConstraintMake(ins, "SE", "SE", false, 1, kLinear,
    1, 2, 2, 3, &sec));
  ZorSplitEventsConstraintAddEvent(sec, f.x);
  ZOR_SPLIT_EVENTS_CONSTRAINT sec2;
  EXPECT_TRUE(ZorSplitEventsConstraintMake(ins, "SE2", "SE2", false, 1, kLinear,
    1, 4, 3, 1, &sec2));
  ZorSplitEventsConstraintAddEvent(sec2, f.z);
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT dsc;
  EXPECT_TRUE(ZorDistributeSplitEventsConstraintMake(ins, "DS", "DS", false, 1,
    kLinear, 1, 2, 2, &dsc));
  ZorDistributeSplitEventsConstraintAddEvent(dsc, f.y);
  ZOR_PREFER_RESOURCES_CONSTRAINT prc;
  EXPECT_TRUE(ZorPreferResourcesConstraintMake(ins, "PR", "PR", false, 1,
    kLinear, "T", &prc));
  EXPECT_TRUE(ZorPreferResourcesConstraintAddResourceGroup(prc, ab));
  EXPECT_TRUE(ZorPreferResourcesConstraintAddEvent(prc, f.r1));
  ZOR_PREFER_TIMES_CONSTRAINT ptc, ptc2;
  EXPECT_TRUE(
    ZorPreferTimesConstraintMake(ins, "PT", "PT", false, 1, kLinear, 2, &ptc));
  ZorPreferTimesConstraintAddEvent(ptc, f.p);
  ZorPreferTimesConstraintAddTime(ptc, f.t[0]);
  ZorPreferTimesConstraintAddTime(ptc, f.t[1]);
  EXPECT_TRUE(ZorPreferTimesConstraintMake(ins, "PT0", "PT0", false, 1, kLinear,
    0, &ptc2));
  ZorPreferTimesConstraintAddEvent(ptc2, f.q);
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT asac;
  ZOR_EVENT bad;
  EXPECT_TRUE(ZorAvoidSplitAssignmentsConstraintMake(ins, "ASA", "ASA", false,
    1, kLinear, "T", &asac));
  EXPECT_TRUE(ZorAvoidSplitAssignmentsConstraintAddEventGroup(asac, gr, &bad));
  ZOR_TIME_SPREAD ts = ZorTimeSpreadMake(ins);
  ZorTimeSpreadAddLimitedTimeGroup(ts, ZorLimitedTimeGroupMake(f.monday, 1, 2));
  ZorTimeSpreadAddLimitedTimeGroup(ts,
    ZorLimitedTimeGroupMake(f.tuesday, 1, 2));
  ZOR_SPREAD_EVENTS_CONSTRAINT spc;
  EXPECT_TRUE(ZorSpreadEventsConstraintMake(ins, "SP", "SP", false, 1, kLinear,
    ts, &spc));
  ZorSpreadEventsConstraintAddEventGroup(spc, f.gs);
  ZorSpreadEventsConstraintAddEventGroup(spc, f.ge);
  ZOR_TIME_GROUP early;
  EXPECT_TRUE(ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_ORDINARY, "Early",
    "Early", &early));
  ZorTimeGroupAddTime(early, f.t[1]);
  ZorTimeGroupAddTime(early, f.t[4]);
  ZOR_TIME_SPREAD ts2 = ZorTimeSpreadMake(ins);
  ZorTimeSpreadAddLimitedTimeGroup(ts2, ZorLimitedTimeGroupMake(early, 0, 1));
  ZorTimeSpreadAddLimitedTimeGroup(ts2,
    ZorLimitedTimeGroupMake(f.monday, 0, 1));
  ZOR_SPREAD_EVENTS_CONSTRAINT spc2;
  EXPECT_TRUE(ZorSpreadEventsConstraintMake(ins, "SP2", "SP2", false, 1,
    kLinear, ts2, &spc2));
  ZorSpreadEventsConstraintAddEventGroup(spc2, f.go);
  ZOR_LINK_EVENTS_CONSTRAINT lec;
  EXPECT_TRUE(
    ZorLinkEventsConstraintMake(ins, "LE", "LE", false, 1, kLinear, &lec));
  ZorLinkEventsConstraintAddEventGroup(lec, f.gl);
  ZorLinkEventsConstraintAddEventGroup(lec, f.gl1);
  ZOR_ORDER_EVENTS_CONSTRAINT oec;
  EXPECT_TRUE(
    ZorOrderEventsConstraintMake(ins, "OE", "OE", false, 1, kLinear, &oec));
  ZorOrderEventsConstraintAddEventPair(oec, f.o1, f.o2, 0, INT_MAX);
  ZorOrderEventsConstraintAddEventPair(oec, f.o3, f.o4, INT_MAX, INT_MAX);
  ZorInstanceMakeEnd(ins, false);
}

const Fixture &Small()
{
  return zor_test::BuiltOnce(&Build);
}

std::string Text(char *s)
{
  std::string res(s);
  free(s);
  return res;
}

class EventMonitorTest : public zor_test::SolnTest<Fixture, Small> {
protected:
  /* The one monitor of tag registered with event e. */
  ZOR_MONITOR EventMonitor(ZOR_EVENT e, zor_monitor_tag tag)
  {
    for( int i = 0; i < ZorSolnEventMonitorCount(soln, e); i++ )
      if( ZorMonitorTag(ZorSolnEventMonitor(soln, e, i)) == tag )
        return ZorSolnEventMonitor(soln, e, i);
    ADD_FAILURE() << "no monitor " << ZorMonitorTagShow(tag);
    return NULL;
  }

  ZOR_MONITOR ResourceMonitor(ZOR_EVENT_RESOURCE er, zor_monitor_tag tag)
  {
    for( int i = 0; i < ZorSolnEventResourceMonitorCount(soln, er); i++ )
      if( ZorMonitorTag(ZorSolnEventResourceMonitor(soln, er, i)) == tag )
        return ZorSolnEventResourceMonitor(soln, er, i);
    ADD_FAILURE() << "no monitor " << ZorMonitorTagShow(tag);
    return NULL;
  }

  /* The monitor of an event-group kind for event group eg. */
  ZOR_MONITOR GroupMonitor(ZOR_EVENT_GROUP eg, zor_monitor_tag tag)
  {
    for( int i = 0; i < ZorSolnMonitorCount(soln); i++ )
    {
      ZOR_MONITOR m = ZorSolnMonitor(soln, i);
      if( ZorMonitorTag(m) == tag && tag == ZOR_SPREAD_EVENTS_MONITOR_TAG &&
        ZorSpreadEventsMonitorEventGroup((ZOR_SPREAD_EVENTS_MONITOR) m) == eg )
        return m;
      if( ZorMonitorTag(m) == tag && tag == ZOR_LINK_EVENTS_MONITOR_TAG &&
        ZorLinkEventsMonitorEventGroup((ZOR_LINK_EVENTS_MONITOR) m) == eg )
        return m;
    }
    ADD_FAILURE() << "no monitor " << ZorMonitorTagShow(tag);
    return NULL;
  }

  ZOR_MONITOR OrderMonitor(ZOR_EVENT first)
  {
    for( int i = 0; i < ZorSolnEventMonitorCount(soln, first); i++ )
    {
      ZOR_MONITOR m = ZorSolnEventMonitor(soln, first, i);
      if( ZorMonitorTag(m) == ZOR_ORDER_EVENTS_MONITOR_TAG &&
        ZorOrderEventsMonitorFirstEvent((ZOR_ORDER_EVENTS_MONITOR) m) == first )
        return m;
    }
    ADD_FAILURE() << "no order events monitor";
    return NULL;
  }

  ZOR_MEET Meet(ZOR_EVENT e, int durn, int time = -1)
  {
    ZOR_MEET meet = ZorMeetMake(soln, durn, e);
    if( time >= 0 )
    {
      EXPECT_TRUE(ZorMeetAssignTime(meet, f.t[time]));
    }
    return meet;
  }

  ZOR_TASK Task(ZOR_MEET meet, ZOR_EVENT_RESOURCE er)
  {
    return ZorTaskMake(soln, f.teacher, meet, er);
  }

  static int Dev(ZOR_MONITOR m) { return ZorMonitorDeviation(m); }
  static std::string Desc(ZOR_MONITOR m)
  {
    return Text(ZorMonitorDeviationDescription(m));
  }
  static std::string Debug(ZOR_MONITOR m, int verbosity)
  {
    return zor_test::Capture(
      [&](FILE *fp) { ZorMonitorDebug(m, verbosity, -1, fp); });
  }
};

/*****************************************************************************/
/*                                                                           */
/*  Making                                                                   */
/*                                                                           */
/*****************************************************************************/

/* One monitor per point, attached and a child of the solution; a new
   solution costs what the minimums ask for: 2 + 3 (split events of X and
   Z) + 2 (distribute split events of Y) + 2 + 2 (spread events of GS and
   GE). */
TEST_F(EventMonitorTest, NewSolutionHasEveryMonitorAttached)
{
  int counts[10] = {0}, i, n;
  for( i = 0; i < ZorSolnMonitorCount(soln); i++ )
  {
    ZOR_MONITOR m = ZorSolnMonitor(soln, i);
    if( ZorMonitorTag(m) > ZOR_ORDER_EVENTS_MONITOR_TAG )
      continue;
    counts[ZorMonitorTag(m)]++;
    EXPECT_TRUE(ZorMonitorAttachedToSoln(m));
    EXPECT_TRUE(ZorGroupMonitorHasChildMonitor(ZorSolnAsGroupMonitor(soln), m));
  }
  const int expected[10] = {3, 1, 2, 1, 1, 2, 1, 3, 2, 2};
  for( i = 0; i < 10; i++ )
    EXPECT_EQ(counts[i], expected[i]) << ZorMonitorTagShow((zor_monitor_tag) i);
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, 11));
  EXPECT_EQ(ZorSolnCostByType(soln, ZOR_SPREAD_EVENTS_MONITOR_TAG, &n),
    ZorCost(0, 4));
  EXPECT_EQ(n, 2);
}

/*****************************************************************************/
/*                                                                           */
/*  Event-resource monitors                                                  */
/*                                                                           */
/*****************************************************************************/

TEST_F(EventMonitorTest, AssignResourceCountsDurationsOfTasksWithoutResource)
{
  ZOR_MONITOR ar1 = ResourceMonitor(f.er1, ZOR_ASSIGN_RESOURCE_MONITOR_TAG);
  ZOR_MONITOR ar2 = ResourceMonitor(f.er2, ZOR_ASSIGN_RESOURCE_MONITOR_TAG);
  ZOR_TASK t1 = Task(Meet(f.r1, 2), f.er1), t1b = Task(Meet(f.r1, 1), f.er1);
  ZOR_TASK t2 = Task(Meet(f.r2, 1), f.er2);
  EXPECT_EQ(Dev(ar1), 3);
  EXPECT_EQ(ZorMonitorCost(ar1), ZorCost(0, 3));
  EXPECT_EQ(Desc(ar1), "3: 2; 1");
  ASSERT_TRUE(ZorTaskMoveResource(t1b, f.a));
  EXPECT_EQ(Dev(ar1), 2);
  EXPECT_EQ(Desc(ar1), "2");

  /* a task assigned to a task without resource holds none */
  ASSERT_TRUE(ZorTaskMove(t2, t1));
  EXPECT_EQ(Dev(ar2), 1);
  ASSERT_TRUE(ZorTaskMoveResource(t1, f.b));
  EXPECT_EQ(Dev(ar1), 0);
  EXPECT_EQ(Dev(ar2), 0);
  EXPECT_EQ(Desc(ar1), "0");
  ASSERT_TRUE(ZorTaskUnAssign(t1));
  EXPECT_EQ(Dev(ar1), 2);
  EXPECT_EQ(Dev(ar2), 1);

  /* attached again over the same tasks, the same deviation */
  ZorMonitorDetachFromSoln(ar1);
  EXPECT_EQ(ZorMonitorCost(ar1), 0);
  ZorMonitorAttachToSoln(ar1);
  EXPECT_EQ(Dev(ar1), 2);
  EXPECT_EQ(
    ZorAssignResourceMonitorEventResource((ZOR_ASSIGN_RESOURCE_MONITOR) ar1),
    f.er1);
  EXPECT_STREQ(ZorMonitorAppliesToName(ar1), "R1");
}

TEST_F(EventMonitorTest, PreferResourcesCountsOnlyWrongResources)
{
  ZOR_MONITOR pr = ResourceMonitor(f.er1, ZOR_PREFER_RESOURCES_MONITOR_TAG);
  ZOR_TASK t1 = Task(Meet(f.r1, 2), f.er1), t1b = Task(Meet(f.r1, 1), f.er1);
  EXPECT_EQ(Dev(pr), 0); /* unassigned tasks never count */
  ASSERT_TRUE(ZorTaskMoveResource(t1, f.c));
  EXPECT_EQ(Dev(pr), 2);
  EXPECT_EQ(Desc(pr), "2");
  ASSERT_TRUE(ZorTaskMoveResource(t1b, f.a));
  EXPECT_EQ(Dev(pr), 2);
  ASSERT_TRUE(ZorTaskMoveResource(t1b, f.c));
  EXPECT_EQ(Dev(pr), 3);
  EXPECT_EQ(Desc(pr), "3: 2; 1");
  ASSERT_TRUE(ZorTaskUnAssign(t1));
  EXPECT_EQ(Dev(pr), 1);
  EXPECT_EQ(ZorMonitorCost(pr), ZorCost(0, 1));
}

TEST_F(EventMonitorTest, AvoidSplitAssignmentsCountsDistinctResources)
{
  ZOR_MONITOR asa =
    ResourceMonitor(f.er1, ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG);
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m =
    (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) asa;
  ZOR_MEET m1 = Meet(f.r1, 2, 0);
  ZOR_TASK t1 = Task(m1, f.er1), t2 = Task(Meet(f.r2, 1), f.er2);
  ZOR_TASK t3 = Task(Meet(f.r3, 2), f.er3);
  ZOR_MEET p1, p2, merged;
  ASSERT_TRUE(ZorTaskMoveResource(t1, f.a));
  ASSERT_TRUE(ZorTaskMoveResource(t2, f.a));
  ASSERT_TRUE(ZorTaskMoveResource(t3, f.b));
  EXPECT_EQ(Dev(asa), 1);
  EXPECT_EQ(ZorMonitorCost(asa), ZorCost(0, 1));
  ASSERT_EQ(ZorAvoidSplitAssignmentsMonitorResourceCount(m), 2);
  EXPECT_EQ(ZorAvoidSplitAssignmentsMonitorResource(m, 0), f.a);
  EXPECT_EQ(ZorAvoidSplitAssignmentsMonitorResourceMultiplicity(m, 0), 2);
  EXPECT_EQ(ZorAvoidSplitAssignmentsMonitorResource(m, 1), f.b);
  EXPECT_EQ(ZorAvoidSplitAssignmentsMonitorResourceMultiplicity(m, 1), 1);
  EXPECT_EQ(Desc(asa), "1 too many of A, B");
  EXPECT_EQ(Debug(asa, 3).substr(Debug(asa, 3).find(" ASA.0 ")),
    " ASA.0 R1.0 := (2 A, 1 B) ]");
  EXPECT_STREQ(ZorMonitorAppliesToName(asa), "GR");

  /* a split task counts once more, and a merge takes it back */
  ASSERT_TRUE(ZorMeetSplit(m1, 1, true, &p1, &p2));
  EXPECT_EQ(ZorAvoidSplitAssignmentsMonitorResourceMultiplicity(m, 0), 3);
  EXPECT_EQ(Dev(asa), 1);
  ASSERT_TRUE(ZorMeetMerge(p1, p2, true, &merged));
  EXPECT_EQ(ZorAvoidSplitAssignmentsMonitorResourceMultiplicity(m, 0), 2);

  ASSERT_TRUE(ZorTaskUnAssign(t1));
  EXPECT_EQ(ZorMonitorCost(asa), ZorCost(0, 1));
  ASSERT_TRUE(ZorTaskUnAssign(t3));
  EXPECT_EQ(ZorMonitorCost(asa), 0);
  EXPECT_EQ(Desc(asa), "0");
}

/* Tasks fixed, directly or through a chain, to one unfixed task always
   hold the same resource: the fix event that completes this detaches the
   monitor, and an unfix that breaks it attaches the monitor again. */
TEST_F(EventMonitorTest, AvoidSplitAssignmentsRestsWhileTasksAreFixedTogether)
{
  ZOR_MONITOR asa =
    ResourceMonitor(f.er1, ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG);
  ZOR_TASK t1 = Task(Meet(f.r1, 2), f.er1), t2 = Task(Meet(f.r2, 1), f.er2);
  ZOR_TASK t3 = Task(Meet(f.r3, 2), f.er3);
  ASSERT_TRUE(ZorTaskMove(t2, t1));
  ASSERT_TRUE(ZorTaskMove(t3, t2));
  ZorTaskAssignFix(t2);
  EXPECT_TRUE(ZorMonitorAttachedToSoln(asa)); /* t3 is not fixed */
  ZorTaskAssignFix(t3);
  EXPECT_FALSE(ZorMonitorAttachedToSoln(asa));
  EXPECT_EQ(ZorMonitorCost(asa), 0);
  ASSERT_TRUE(ZorTaskMoveResource(t1, f.a)); /* all of them hold A */
  ZorTaskAssignUnFix(t3);
  EXPECT_TRUE(ZorMonitorAttachedToSoln(asa));
  EXPECT_EQ(ZorMonitorCost(asa), 0);
  ASSERT_TRUE(ZorTaskMoveResource(t3, f.b));
  EXPECT_EQ(ZorMonitorCost(asa), ZorCost(0, 1));
}

/*****************************************************************************/
/*                                                                           */
/*  Event monitors                                                           */
/*                                                                           */
/*****************************************************************************/

TEST_F(EventMonitorTest, AssignTimeCountsDurationsOfMeetsWithoutTime)
{
  ZOR_MONITOR at = EventMonitor(f.x, ZOR_ASSIGN_TIME_MONITOR_TAG);
  ZOR_MEET m = Meet(f.x, 4), m1, m2;
  EXPECT_EQ(Dev(at), 4);
  EXPECT_EQ(Desc(at), "4");
  ASSERT_TRUE(ZorMeetSplit(m, 2, true, &m1, &m2));
  EXPECT_EQ(Dev(at), 4);
  EXPECT_EQ(Desc(at), "4: 2; 2");
  ASSERT_TRUE(ZorMeetAssignTime(m1, f.t[0]));
  EXPECT_EQ(Dev(at), 2);
  ASSERT_TRUE(ZorMeetAssignTime(m2, f.t[4]));
  EXPECT_EQ(Dev(at), 0);
  EXPECT_EQ(Desc(at), "0");
  ZorMeetUnAssignTime(m1);
  EXPECT_EQ(ZorMonitorCost(at), ZorCost(0, 2));
  EXPECT_EQ(Debug(at, 1).substr(Debug(at, 1).size() - 6), " \"X\" ]");
}

/* The split events monitor of X: durations 1 .. 2, amounts 2 .. 3. */
TEST_F(EventMonitorTest, SplitEventsCountsAmountsAndUnwantedDurations)
{
  ZOR_MONITOR se = EventMonitor(f.x, ZOR_SPLIT_EVENTS_MONITOR_TAG);
  int d1, d2, a1, a2;
  ZorSplitEventsMonitorLimits((ZOR_SPLIT_EVENTS_MONITOR) se, &d1, &d2, &a1,
    &a2);
  EXPECT_EQ(std::vector<int>({d1, d2, a1, a2}), std::vector<int>({1, 2, 2, 3}));
  EXPECT_EQ(Dev(se), 2); /* no meet yet: the minimum */
  EXPECT_EQ(ZorMonitorCost(se), ZorCost(0, 2));
  EXPECT_EQ(Desc(se), "2 too few sub-events");
  ZOR_MEET m = Meet(f.x, 4), m1, m2, m3, m4;
  EXPECT_EQ(Dev(se), 2);
  EXPECT_EQ(Desc(se),
    "2: 1 too few sub-events; 1 sub-events of unwanted "
    "duration");
  ASSERT_TRUE(ZorMeetSplit(m, 3, true, &m1, &m2));
  EXPECT_EQ(Desc(se), "1 sub-events of unwanted duration");
  ASSERT_TRUE(ZorMeetSplit(m1, 1, true, &m3, &m4));
  EXPECT_EQ(Dev(se), 0); /* 1 + 2 + 1 */
  ASSERT_TRUE(ZorMeetSplit(m4, 1, true, &m3, &m1));
  EXPECT_EQ(Dev(se), 1); /* 1 + 1 + 1 + 1 */
  EXPECT_EQ(Desc(se), "1 too many sub-events");
  ZorMonitorDetachFromSoln(se);
  EXPECT_EQ(Dev(se), 0);
  ZorMonitorAttachToSoln(se);
  EXPECT_EQ(Dev(se), 1);
}

/* With the minimum amount above the maximum, a count between them lies
   below the one and above the other: both terms count, whichever way the
   count moves. */
TEST_F(EventMonitorTest, SplitEventsWithAmountsTheWrongWayRound)
{
  ZOR_MONITOR se = EventMonitor(f.z, ZOR_SPLIT_EVENTS_MONITOR_TAG);
  ZOR_MEET m = Meet(f.z, 4), m1, m2, m3, m4, merged;
  const int expected[4] = {3, 2, 2, 2}; /* by number of meets */
  EXPECT_EQ(Dev(se), expected[1]);
  ASSERT_TRUE(ZorMeetSplit(m, 2, true, &m1, &m2));
  EXPECT_EQ(Dev(se), expected[2]);
  ASSERT_TRUE(ZorMeetSplit(m1, 1, true, &m3, &m4));
  EXPECT_EQ(Dev(se), expected[3]);
  ASSERT_TRUE(ZorMeetMerge(m3, m4, true, &merged));
  EXPECT_EQ(Dev(se), expected[2]);
  ZorMonitorDetachFromSoln(se);
  ZorMonitorAttachToSoln(se);
  EXPECT_EQ(Dev(se), expected[2]);
  ZorMeetDelete(m2);
  ZorMeetDelete(merged);
  EXPECT_EQ(Dev(se), expected[0]);
}

/* The distribute split events monitor of Y: duration 1, 2 .. 2 meets. */
TEST_F(EventMonitorTest, DistributeSplitEventsCountsMeetsOfItsDuration)
{
  ZOR_MONITOR ds = EventMonitor(f.y, ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG);
  int d, lo, hi, k;
  ZOR_MEET m = Meet(f.y, 2), m1, m2, merged;
  EXPECT_EQ(Dev(ds), 2);
  EXPECT_EQ(Desc(ds), "2 too few in Y");
  ASSERT_TRUE(ZorMeetSplit(m, 1, true, &m1, &m2));
  EXPECT_EQ(Dev(ds), 0);
  ZorDistributeEventsMonitorLimits((ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) ds, &d,
    &lo, &hi, &k);
  EXPECT_EQ(std::vector<int>({d, lo, hi, k}), std::vector<int>({1, 2, 2, 2}));
  Meet(f.y, 1);
  EXPECT_EQ(Dev(ds), 1);
  EXPECT_EQ(Desc(ds), "1 too many in Y");
  Meet(f.y, 2); /* not of the duration */
  EXPECT_EQ(Dev(ds), 1);
  ASSERT_TRUE(ZorMeetMerge(m1, m2, true, &merged));
  EXPECT_EQ(Dev(ds), 1); /* k from 3 to 1 */
  EXPECT_EQ(Desc(ds), "1 too few in Y");
}

/* PT: duration 2, domain {T0, T1}; PT0: every duration, empty domain. */
TEST_F(EventMonitorTest, PreferTimesCountsMeetsOfItsDurationAtWrongTimes)
{
  ZOR_MONITOR pt = EventMonitor(f.p, ZOR_PREFER_TIMES_MONITOR_TAG);
  ZOR_MONITOR pt0 = EventMonitor(f.q, ZOR_PREFER_TIMES_MONITOR_TAG);
  ZOR_MEET m = Meet(f.p, 4, 0), m1, m2, merged;
  EXPECT_EQ(Dev(pt), 0); /* duration 4 counts nothing */
  ASSERT_TRUE(ZorMeetSplit(m, 2, true, &m1, &m2));
  EXPECT_EQ(Dev(pt), 2); /* T0 is right, T2 wrong */
  EXPECT_EQ(Desc(pt), "2");
  ASSERT_TRUE(ZorMeetMerge(m1, m2, true, &merged));
  EXPECT_EQ(Dev(pt), 0);
  ASSERT_TRUE(ZorMeetSplit(merged, 1, true, &m1, &m2));
  EXPECT_EQ(Dev(pt), 0); /* durations 1 and 3 */

  ZOR_MEET q = Meet(f.q, 2);
  EXPECT_EQ(Dev(pt0), 0); /* no time, no count */
  ASSERT_TRUE(ZorMeetAssignTime(q, f.t[6]));
  EXPECT_EQ(Dev(pt0), 2);
  ASSERT_TRUE(ZorMeetSplit(q, 1, true, &m1, &m2));
  EXPECT_EQ(Dev(pt0), 2);
  EXPECT_EQ(Desc(pt0), "2: 1; 1");
}

/*****************************************************************************/
/*                                                                           */
/*  Event-group monitors                                                     */
/*                                                                           */
/*****************************************************************************/

/* Monday and Tuesday each want 1 .. 2 of the group's meets. */
TEST_F(EventMonitorTest, SpreadEventsCountsMeetsStartingInEachDay)
{
  ZOR_MONITOR sp = GroupMonitor(f.gs, ZOR_SPREAD_EVENTS_MONITOR_TAG);
  ZOR_TIME_GROUP tg;
  int lo, hi, inc;
  EXPECT_EQ(Dev(sp), 2); /* no meets: the minimums */
  ZOR_MEET s1 = Meet(f.s1, 1, 0);
  Meet(f.s2, 3, 1); /* counts once, by its start */
  ZOR_MEET s3 = Meet(f.s3, 1, 3);
  EXPECT_EQ(Dev(sp), 2);
  EXPECT_EQ(ZorMonitorCost(sp), ZorCost(0, 2));
  EXPECT_EQ(Desc(sp), "2: 1 too many in Monday; 1 too few in Tuesday");
  ZorSpreadEventsMonitorTimeGroup((ZOR_SPREAD_EVENTS_MONITOR) sp, 0, &tg, &lo,
    &hi, &inc);
  EXPECT_EQ(tg, f.monday);
  EXPECT_EQ(std::vector<int>({lo, hi, inc}), std::vector<int>({1, 2, 3}));
  ASSERT_TRUE(ZorMeetMoveTime(s3, f.t[5]));
  EXPECT_EQ(Dev(sp), 0);
  ZorMeetUnAssignTime(s1);
  EXPECT_EQ(Dev(sp), 0);
  EXPECT_EQ(Desc(sp), "0");
  EXPECT_EQ(Debug(sp, 1).substr(Debug(sp, 1).size() - 5), " GS ]");

  /* the group without events costs its minimums for good */
  ZOR_MONITOR spe = GroupMonitor(f.ge, ZOR_SPREAD_EVENTS_MONITOR_TAG);
  EXPECT_EQ(ZorMonitorCost(spe), ZorCost(0, 2));
  EXPECT_EQ(Desc(spe), "2: 1 too few in Monday; 1 too few in Tuesday");
}

/* A start in two limited time groups counts in both, one in neither in
   none; a copy counts the same and apart. */
TEST_F(EventMonitorTest, SpreadEventsCountsAStartInEveryGroupHoldingIt)
{
  ZOR_MONITOR sp = GroupMonitor(f.go, ZOR_SPREAD_EVENTS_MONITOR_TAG);
  EXPECT_EQ(Dev(sp), 0);
  ZOR_MEET m1 = Meet(f.so1, 1, 1), m2 = Meet(f.so2, 1, 1);
  EXPECT_EQ(Dev(sp), 2); /* T1 twice: Early and Monday each one over */
  EXPECT_EQ(Desc(sp), "2: 1 too many in Early; 1 too many in Monday");
  struct {
    int time, deviation;
  } cases[] = {{4, 1}, {6, 0}, {2, 1}, {1, 2}, {5, 0}};
  for( const auto &c : cases )
  {
    ASSERT_TRUE(ZorMeetMoveTime(m2, f.t[c.time])) << "T" << c.time;
    EXPECT_EQ(Dev(sp), c.deviation) << "T" << c.time;
  }
  ASSERT_TRUE(ZorMeetMoveTime(m2, f.t[4]));
  EXPECT_EQ(Dev(sp), 1); /* Early holds T1 and T4 */

  ZOR_SOLN copy = ZorSolnCopy(soln);
  ZOR_MONITOR cp = NULL;
  for( int i = 0; i < ZorSolnMonitorCount(copy); i++ )
    if( ZorMonitorTag(ZorSolnMonitor(copy, i)) ==
        ZOR_SPREAD_EVENTS_MONITOR_TAG &&
      ZorSpreadEventsMonitorEventGroup(
        (ZOR_SPREAD_EVENTS_MONITOR) ZorSolnMonitor(copy, i)) == f.go )
      cp = ZorSolnMonitor(copy, i);
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(Dev(cp), 1);
  ZorMeetUnAssignTime(m1);
  EXPECT_EQ(Dev(sp), 0);
  EXPECT_EQ(Dev(cp), 1);
  ZorSolnDelete(copy);
}

TEST_F(EventMonitorTest, LinkEventsCountsTimesWhereOnlySomeAreBusy)
{
  ZOR_MONITOR le = GroupMonitor(f.gl, ZOR_LINK_EVENTS_MONITOR_TAG);
  ZOR_MONITOR le1 = GroupMonitor(f.gl1, ZOR_LINK_EVENTS_MONITOR_TAG);
  ZOR_MEET m1 = Meet(f.l1, 2, 1), m2 = Meet(f.l2, 2, 2);
  EXPECT_EQ(Dev(le), 2); /* counts 1, 2, 1 at T1 .. T3 */
  EXPECT_EQ(Desc(le), "2: T1; T3");
  EXPECT_EQ(Dev(le1), 0); /* one event: never a cost */
  EXPECT_TRUE(ZorMonitorAttachedToSoln(
    (ZOR_MONITOR) ZorEventTimetableMonitor(soln, f.l1)));

  /* between a busy notice and the flush the cost's deviation stands */
  ZorLinkEventsMonitorAssignNonClash((ZOR_LINK_EVENTS_MONITOR) le, 6);
  EXPECT_EQ(Dev(le), 2);
  ZorLinkEventsMonitorUnAssignNonClash((ZOR_LINK_EVENTS_MONITOR) le, 6);
  ZorLinkEventsMonitorFlush((ZOR_LINK_EVENTS_MONITOR) le);
  EXPECT_EQ(Dev(le), 2);

  ASSERT_TRUE(ZorMeetMoveTime(m2, f.t[1]));
  EXPECT_EQ(Dev(le), 0);
  ZorMeetUnAssignTime(m1);
  EXPECT_EQ(Dev(le), 2);
  EXPECT_EQ(ZorMonitorCost(le), ZorCost(0, 2));
  EXPECT_EQ(Debug(le, 1).substr(Debug(le, 1).size() - 5), " LE ]");
}

/* Meets of both events fixed into one meet at offsets that line them up:
   the monitor rests until an unfix breaks that. */
TEST_F(EventMonitorTest, LinkEventsRestsWhileItsMeetsAreFixedTogether)
{
  ZOR_MONITOR le = GroupMonitor(f.gl, ZOR_LINK_EVENTS_MONITOR_TAG);
  ZOR_MEET host = ZorMeetMake(soln, 4, NULL);
  ZOR_MEET m1 = Meet(f.l1, 2), m2 = Meet(f.l2, 2);
  ASSERT_TRUE(ZorMeetMove(m1, host, 1));
  ASSERT_TRUE(ZorMeetMove(m2, host, 1));
  ZorMeetAssignFix(m1);
  EXPECT_TRUE(ZorMonitorAttachedToSoln(le));
  ZorMeetAssignFix(m2);
  EXPECT_FALSE(ZorMonitorAttachedToSoln(le));
  ASSERT_TRUE(ZorMeetAssignTime(host, f.t[0]));
  EXPECT_EQ(ZorMonitorCost(le), 0);
  ZorMeetAssignUnFix(m2);
  EXPECT_TRUE(ZorMonitorAttachedToSoln(le));
  EXPECT_EQ(ZorMonitorCost(le), 0);
  ASSERT_TRUE(ZorMeetMove(m2, host, 2));
  EXPECT_EQ(Dev(le), 2);
}

/* A resting monitor stops being sure of cost 0 when a meet or a task
   joins one of its events or event resources, unfixed: it checks again and
   attaches itself when its test fails, so its cost is right again. */
TEST_F(EventMonitorTest, RestingMonitorsWakeWhenAMeetOrTaskJoins)
{
  ZOR_MONITOR le = GroupMonitor(f.gl, ZOR_LINK_EVENTS_MONITOR_TAG);
  ZOR_MONITOR asa =
    ResourceMonitor(f.er1, ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG);
  ZOR_MEET host = ZorMeetMake(soln, 4, NULL);
  ZOR_MEET m1 = Meet(f.l1, 2), m2 = Meet(f.l2, 2);
  ASSERT_TRUE(ZorMeetMove(m1, host, 1));
  ASSERT_TRUE(ZorMeetMove(m2, host, 1));
  ZorMeetAssignFix(m1);
  ZorMeetAssignFix(m2);
  ASSERT_FALSE(ZorMonitorAttachedToSoln(le));
  Meet(f.l1, 1, 6);
  EXPECT_TRUE(ZorMonitorAttachedToSoln(le));
  EXPECT_EQ(Dev(le), 1);

  ZOR_MEET r1 = Meet(f.r1, 2), p1, p2;
  ZOR_TASK t1 = Task(r1, f.er1), t2 = Task(Meet(f.r2, 1), f.er2);
  ZOR_TASK t3 = Task(Meet(f.r3, 2), f.er3);
  ASSERT_TRUE(ZorTaskMove(t2, t1));
  ASSERT_TRUE(ZorTaskMove(t3, t1));
  ZorTaskAssignFix(t2);
  ZorTaskAssignFix(t3);
  ASSERT_FALSE(ZorMonitorAttachedToSoln(asa));
  ZOR_TASK t4 = Task(Meet(f.r1, 1), f.er1);
  EXPECT_TRUE(ZorMonitorAttachedToSoln(asa));
  ASSERT_TRUE(ZorTaskMoveResource(t4, f.a));
  ASSERT_TRUE(ZorTaskMoveResource(t1, f.b));
  EXPECT_EQ(Dev(asa), 1);

  /* a task split off the common task is loose too */
  ZorTaskDelete(t4);
  ASSERT_TRUE(ZorTaskUnAssign(t1));
  ZorTaskAssignUnFix(t3);
  ZorTaskAssignFix(t3);
  ASSERT_FALSE(ZorMonitorAttachedToSoln(asa));
  ASSERT_TRUE(ZorMeetSplit(r1, 1, true, &p1, &p2));
  EXPECT_TRUE(ZorMonitorAttachedToSoln(asa));
  EXPECT_EQ(Dev(asa), 0);
}

/* An event without meets passes the record's test of a fix: its attached
   link events monitors of cost 0 hear of it, and with no meets anywhere in
   their groups they rest; its order events monitor, whose test wants one
   meet per event, stays. */
TEST_F(EventMonitorTest, FixOfAnEventWithoutMeetsReachesItsMonitors)
{
  ZOR_MONITOR le = GroupMonitor(f.gl, ZOR_LINK_EVENTS_MONITOR_TAG);
  ZOR_MONITOR le1 = GroupMonitor(f.gl1, ZOR_LINK_EVENTS_MONITOR_TAG);
  ZOR_MONITOR oe = OrderMonitor(f.o1);
  ZorEventInSolnMeetAssignFix(ZorSolnEventInSoln(soln, ZorEventIndex(f.l1)));
  EXPECT_FALSE(ZorMonitorAttachedToSoln(le));
  EXPECT_FALSE(ZorMonitorAttachedToSoln(le1));
  ZorEventInSolnMeetAssignFix(ZorSolnEventInSoln(soln, ZorEventIndex(f.o1)));
  EXPECT_TRUE(ZorMonitorAttachedToSoln(oe));
  ZorEventInSolnMeetAssignUnFix(ZorSolnEventInSoln(soln, ZorEventIndex(f.l1)));
  EXPECT_FALSE(ZorMonitorAttachedToSoln(le));
}

/* O1 (duration 2) before O2 (duration 1), separation 0 .. 2147483647. */
TEST_F(EventMonitorTest, OrderEventsMeasuresTheSeparation)
{
  ZOR_MONITOR oe = OrderMonitor(f.o1);
  ZOR_MEET m1 = Meet(f.o1, 2, 2), m2 = Meet(f.o2, 1);
  EXPECT_EQ(Dev(oe), 0); /* O2's meet has no time */
  ASSERT_TRUE(ZorMeetAssignTime(m2, f.t[3]));
  EXPECT_EQ(Dev(oe), 1); /* starts 1 before O1 ends */
  EXPECT_EQ(Desc(oe), "1 too small");
  ASSERT_TRUE(ZorMeetMoveTime(m2, f.t[0]));
  EXPECT_EQ(Dev(oe), 4);
  ZOR_MEET extra = Meet(f.o1, 1);
  EXPECT_EQ(Dev(oe), 0);
  EXPECT_EQ(Desc(oe), "0");
  ASSERT_TRUE(ZorMeetAssignTime(extra, f.t[6]));
  EXPECT_EQ(Dev(oe), 7); /* O1 now ends at 7 */
  ASSERT_TRUE(ZorMeetMoveTime(m2, f.t[7]));
  EXPECT_EQ(Dev(oe), 0);
  ZorMeetUnAssignTime(m1);
  EXPECT_EQ(Dev(oe), 0);
  char *name = (char *) ZorMonitorAppliesToName(oe);
  EXPECT_EQ(Text(name), "O1,O2");
}

/* Deleting the meet whose lack of time held the deviation at 0 leaves it
   out of the recomputation: the deviation is that of the meets that
   remain, and 0 when an event has none left. */
TEST_F(EventMonitorTest, OrderEventsLeavesADeletedMeetOut)
{
  ZOR_MONITOR oe = OrderMonitor(f.o1);
  Meet(f.o1, 2, 2);
  ZOR_MEET m2 = Meet(f.o2, 1, 3), extra = Meet(f.o1, 1);
  EXPECT_EQ(Dev(oe), 0);
  ZorMeetDelete(extra);
  EXPECT_EQ(Dev(oe), 1);
  EXPECT_EQ(ZorMonitorCost(oe), ZorCost(0, 1));
  ZorMeetUnAssignTime(m2);
  EXPECT_EQ(Dev(oe), 0);
  ZorMeetDelete(m2);
  EXPECT_EQ(Dev(oe), 0); /* O2 has no meet left */
  ZorMonitorDetachFromSoln(oe);
  ZorMonitorAttachToSoln(oe);
  EXPECT_EQ(Dev(oe), 0);
}

/* O3 before O4 with a minimum separation of 2147483647: when O4 starts
   before O3 ends, the minimum less the separation passes 2147483647; the
   deviation is computed in 64 bits and capped, and never stops the
   program.  Its cost stops at the cap of one soft monitor, which keeps
   the solution's soft total in range. */
struct BigSeparationCase {
  int first_time, second_time;
  int deviation;
  const char *description;
};

class OrderEventsBigSeparation
  : public EventMonitorTest,
    public ::testing::WithParamInterface<BigSeparationCase> {};

TEST_P(OrderEventsBigSeparation, DeviationIsCappedNotOverflowed)
{
  const BigSeparationCase &k = GetParam();
  ZOR_MONITOR oe = OrderMonitor(f.o3);
  Meet(f.o3, 2, k.first_time);
  Meet(f.o4, 1, k.second_time);
  EXPECT_EQ(Dev(oe), k.deviation);
  zor_cost cap = ZorConstraintCost(ZorMonitorConstraint(oe), INT_MAX);
  EXPECT_GT(cap, ZorCost(0, 1000));
  EXPECT_LE(cap, ZorCost(0, 1 << 30));
  EXPECT_EQ(ZorMonitorCost(oe), cap);
  EXPECT_EQ(Desc(oe), k.description);
  int count;
  EXPECT_EQ(ZorSolnCostByType(soln, ZOR_ORDER_EVENTS_MONITOR_TAG, &count),
    ZorMonitorCost(oe));
}

INSTANTIATE_TEST_SUITE_P(Cases, OrderEventsBigSeparation,
  ::testing::Values(BigSeparationCase{6, 0, INT_MAX, "2147483647 too small"},
    BigSeparationCase{2, 3, INT_MAX, "2147483647 too small"},
    BigSeparationCase{0, 7, 2147483642, "2147483642 too small"}));

/* A fixed pair of single meets whose offsets keep the separation in range:
   the monitor rests until an unfix breaks that. */
TEST_F(EventMonitorTest, OrderEventsRestsWhileItsMeetsAreFixedInOrder)
{
  ZOR_MONITOR oe = OrderMonitor(f.o1);
  ZOR_MEET host = ZorMeetMake(soln, 5, NULL);
  ZOR_MEET m1 = Meet(f.o1, 2), m2 = Meet(f.o2, 1);
  ASSERT_TRUE(ZorMeetMove(m1, host, 0));
  ASSERT_TRUE(ZorMeetMove(m2, host, 3));
  ZorMeetAssignFix(m1);
  EXPECT_TRUE(ZorMonitorAttachedToSoln(oe));
  ZorMeetAssignFix(m2);
  EXPECT_FALSE(ZorMonitorAttachedToSoln(oe));
  ZorMeetAssignUnFix(m2);
  EXPECT_TRUE(ZorMonitorAttachedToSoln(oe));
  ASSERT_TRUE(ZorMeetMove(m2, host, 1));
  ASSERT_TRUE(ZorMeetAssignTime(host, f.t[0]));
  EXPECT_EQ(Dev(oe), 1);
  ZorMeetAssignFix(m2); /* out of range: stays */
  EXPECT_TRUE(ZorMonitorAttachedToSoln(oe));
}

/*****************************************************************************/
/*                                                                           */
/*  Internal errors and debug output                                         */
/*                                                                           */
/*****************************************************************************/

TEST_F(EventMonitorTest, InconsistentNoticesStopTheProgram)
{
  ZOR_MONITOR asa =
    ResourceMonitor(f.er1, ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG);
  ZOR_MONITOR at = EventMonitor(f.x, ZOR_ASSIGN_TIME_MONITOR_TAG);
  ZOR_MONITOR le = GroupMonitor(f.gl, ZOR_LINK_EVENTS_MONITOR_TAG);
  ZOR_MONITOR le1 = GroupMonitor(f.gl1, ZOR_LINK_EVENTS_MONITOR_TAG);
  ZOR_TASK t = Task(Meet(f.r1, 2), f.er1);
  ZOR_MEET m = Meet(f.x, 4, 0);
  EXPECT_DEATH(ZorAvoidSplitAssignmentsMonitorUnAssignResource(
                 (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) asa, t, f.c),
    "ZOR error: ZorAvoidSplitAssignmentsMonitorUnAssignResource internal "
    "error");
  EXPECT_DEATH(
    ZorAssignTimeMonitorAssignTime((ZOR_ASSIGN_TIME_MONITOR) at, m, 0),
    "ZOR error: ZorAssignTimeMonitorAssignTime internal error");
  EXPECT_DEATH(
    ZorLinkEventsMonitorUnAssignNonClash((ZOR_LINK_EVENTS_MONITOR) le, 0),
    "ZOR error: ZorLinkEventsMonitorUnAssignNonClash internal error");
  EXPECT_DEATH(
    {
      ZorLinkEventsMonitorAssignNonClash((ZOR_LINK_EVENTS_MONITOR) le1, 0);
      ZorLinkEventsMonitorAssignNonClash((ZOR_LINK_EVENTS_MONITOR) le1, 0);
    },
    "ZOR error: ZorLinkEventsMonitorAssignNonClash internal error");
  EXPECT_DEATH(ZorMonitorAttachToSoln(at),
    "ZOR error: ZorMonitorAttachToSoln: monitor is already attached");
}

/* Each kind prints its head and what it watches on one line. */
TEST_F(EventMonitorTest, DebugNamesWhatEachMonitorWatches)
{
  struct Case {
    ZOR_MONITOR m;
    const char *tail;
  };
  Meet(f.o1, 2, 0);
  std::vector<Case> cases = {
    {ResourceMonitor(f.er1, ZOR_ASSIGN_RESOURCE_MONITOR_TAG),
      " Teacher:R1:T ]"},
    {ResourceMonitor(f.er1, ZOR_PREFER_RESOURCES_MONITOR_TAG),
      " Teacher:R1:T ]"},
    {EventMonitor(f.x, ZOR_SPLIT_EVENTS_MONITOR_TAG), " \"X\" ]"},
    {EventMonitor(f.y, ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG), " \"Y\" ]"},
    {EventMonitor(f.p, ZOR_PREFER_TIMES_MONITOR_TAG), " \"P\" ]"},
    {OrderMonitor(f.o1), " OE ]"},
  };
  for( const Case &k : cases )
  {
    std::string text = Debug(k.m, 1);
    ASSERT_GE(text.size(), strlen(k.tail));
    EXPECT_EQ(text.substr(text.size() - strlen(k.tail)), k.tail);
    EXPECT_EQ(text.find("[ A1 "), 0u) << text;
    EXPECT_NE(text.find(ZorMonitorTagShow(ZorMonitorTag(k.m))),
      std::string::npos)
      << text;
    EXPECT_EQ(Debug(k.m, 0), "");
  }

  /* the whole solution, every record and monitor, with its cost table */
  std::string all =
    zor_test::Capture([&](FILE *fp) { ZorSolnDebug(soln, 4, 0, fp); });
  EXPECT_NE(all.find("SpreadEventsMonitor"), std::string::npos);
  EXPECT_NE(all.find("[ Event Monitor \"O1\""), std::string::npos);
}

/*****************************************************************************/
/*                                                                           */
/*  The report and copies                                                    */
/*                                                                           */
/*****************************************************************************/

/* A spread events monitor of a group without events is reported under
   that group, so the report's costs add up to the solution's. */
TEST_F(EventMonitorTest, ReportListsEventGroupsIncludingOnesWithoutEvents)
{
  ZOR_TASK t1 = Task(Meet(f.r1, 2), f.er1), t2 = Task(Meet(f.r2, 1), f.er2);
  ASSERT_TRUE(ZorTaskMoveResource(t1, f.a));
  ASSERT_TRUE(ZorTaskMoveResource(t2, f.b));
  Meet(f.l1, 2, 0);
  std::string text = zor_test::Capture([&](FILE *fp) {
    YatFile kf = YatMakeFile(fp, 0, 2);
    ZorSolnWrite(soln, true, kf);
    YatFileFree(kf);
  });
  size_t groups = text.find("<EventGroups>");
  ASSERT_NE(groups, std::string::npos) << text;
  std::string tail = text.substr(groups);
  const char *expected = "<EventGroups>\n"
                         "      <EventGroup Reference=\"GR\">\n"
                         "        <Constraint Reference=\"ASA\">\n"
                         "          <Cost>1</Cost>\n"
                         "        </Constraint>\n"
                         "      </EventGroup>\n"
                         "      <EventGroup Reference=\"GS\">\n"
                         "        <Constraint Reference=\"SP\">\n"
                         "          <Cost>2</Cost>\n"
                         "        </Constraint>\n"
                         "      </EventGroup>\n"
                         "      <EventGroup Reference=\"GE\">\n"
                         "        <Constraint Reference=\"SP\">\n"
                         "          <Cost>2</Cost>\n"
                         "        </Constraint>\n"
                         "      </EventGroup>\n"
                         "      <EventGroup Reference=\"GL\">\n"
                         "        <Constraint Reference=\"LE\">\n"
                         "          <Cost>2</Cost>\n"
                         "        </Constraint>\n"
                         "      </EventGroup>\n"
                         "    </EventGroups>\n";
  EXPECT_EQ(tail.substr(0, strlen(expected)), expected) << text;
}

/* A copy costs the same, monitor by monitor, and changes apart. */
TEST_F(EventMonitorTest, CopyHasTheSameCostsAndChangesApart)
{
  ZOR_MEET m = Meet(f.o1, 2, 2);
  Meet(f.o2, 1, 3);
  Meet(f.l1, 2, 1);
  ZOR_TASK t = Task(Meet(f.r1, 2), f.er1);
  ASSERT_TRUE(ZorTaskMoveResource(t, f.c));
  ZOR_SOLN copy = ZorSolnCopy(soln);
  ASSERT_EQ(ZorSolnMonitorCount(copy), ZorSolnMonitorCount(soln));
  for( int i = 0; i < ZorSolnMonitorCount(soln); i++ )
    EXPECT_EQ(ZorMonitorCost(ZorSolnMonitor(copy, i)),
      ZorMonitorCost(ZorSolnMonitor(soln, i)))
      << i;
  zor_cost before = ZorSolnCost(soln);
  ZorMeetUnAssignTime(ZorSolnMeet(copy, ZorMeetSolnIndex(m)));
  EXPECT_EQ(ZorSolnCost(soln), before);
  EXPECT_EQ(ZorSolnCost(copy), before - ZorCost(0, 1));
  ZorSolnDelete(copy);
}

} // namespace
