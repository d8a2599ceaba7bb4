/*
 * test_ejection_augment.cpp - the ejection chains on hand-built layer
 * trees: the resource adjustments and demand monitors around prepare and
 * unprepare, the start groups, the time repair ZorTimeAugment (levels,
 * limit node, Kempe rule, suppressed moves, split moves), the augment
 * functions that repair nothing, and the node repair's entry points.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <set>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/test_support.h"

namespace {

/*****************************************************************************/
/*                                                                           */
/*  Instances                                                                */
/*                                                                           */
/*****************************************************************************/

struct EcEvent {
  int durn;
  const char *teacher; /* preassigned teacher, "" for no event resource */
  const char *time;    /* preassigned time, "" for none */
  bool in_both;        /* a member of event group Both */
};

std::string Head(const char *tag, const char *id, bool required, int weight)
{
  return std::string("<") + tag + " Id=\"" + id + "\"><Name>" + id +
    "</Name><Required>" + (required ? "true" : "false") +
    "</Required>"
    "<Weight>" +
    std::to_string(weight) +
    "</Weight>"
    "<CostFunction>Linear</CostFunction>";
}

std::string EventRefs(const std::vector<int> &events)
{
  std::string res = "<AppliesTo><Events>";
  for( int e : events )
    res += "<Event Reference=\"E" + std::to_string(e) + "\"/>";
  return res + "</Events></AppliesTo>";
}

std::string TimeRefs(const std::vector<int> &times)
{
  std::string res = "<Times>";
  for( int t : times )
    res += "<Time Reference=\"T" + std::to_string(t) + "\"/>";
  return res + "</Times>";
}

std::string AssignTime(const char *id, const std::vector<int> &events,
  int weight = 1)
{
  return Head("AssignTimeConstraint", id, false, weight) + EventRefs(events) +
    "</AssignTimeConstraint>\n";
}

std::string PreferTimes(const char *id, int event,
  const std::vector<int> &times, int weight = 1)
{
  return Head("PreferTimesConstraint", id, false, weight) + EventRefs({event}) +
    TimeRefs(times) + "</PreferTimesConstraint>\n";
}

std::string SplitEvents(const char *id, int event, int min_durn, int max_durn,
  int amount, int weight)
{
  return Head("SplitEventsConstraint", id, false, weight) + EventRefs({event}) +
    "<MinimumDuration>" + std::to_string(min_durn) +
    "</MinimumDuration><MaximumDuration>" + std::to_string(max_durn) +
    "</MaximumDuration><MinimumAmount>" + std::to_string(amount) +
    "</MinimumAmount><MaximumAmount>" + std::to_string(amount) +
    "</MaximumAmount></SplitEventsConstraint>\n";
}

/* E(second) must start at least 3 times after E(first) ends */
std::string OrderEvents(const char *id, int first, int second)
{
  return Head("OrderEventsConstraint", id, false, 1) +
    "<AppliesTo><EventPairs><EventPair><FirstEvent Reference=\"E" +
    std::to_string(first) + "\"/><SecondEvent Reference=\"E" +
    std::to_string(second) +
    "\"/><MinSeparation>3</MinSeparation>"
    "</EventPair></EventPairs></AppliesTo></OrderEventsConstraint>\n";
}

std::string LinkBoth(const char *id)
{
  return Head("LinkEventsConstraint", id, false, 1) +
    "<AppliesTo><EventGroups><EventGroup Reference=\"Both\"/></EventGroups>"
    "</AppliesTo></LinkEventsConstraint>\n";
}

std::string Unavailable(const char *id, const char *resources,
  const std::vector<int> &times, bool required = true)
{
  std::string res = Head("AvoidUnavailableTimesConstraint", id, required, 1) +
    "<AppliesTo><Resources>";
  for( const char *r = resources; *r != '\0'; r++ )
    res += std::string("<Resource Reference=\"") + *r + "\"/>";
  return res + "</Resources></AppliesTo>" + TimeRefs(times) +
    "</AvoidUnavailableTimesConstraint>\n";
}

/* A busy at most max of the times T0 and T1 */
std::string LimitBusyEarly(const char *id, int min, int max)
{
  return Head("LimitBusyTimesConstraint", id, true, 1) +
    "<AppliesTo><Resources><Resource Reference=\"A\"/></Resources>"
    "</AppliesTo><TimeGroups><TimeGroup Reference=\"Early\"/></TimeGroups>"
    "<Minimum>" +
    std::to_string(min) + "</Minimum><Maximum>" + std::to_string(max) +
    "</Maximum></LimitBusyTimesConstraint>\n";
}

std::string AvoidClashes()
{
  return Head("AvoidClashesConstraint", "AC", true, 1) +
    "<AppliesTo><Resources><Resource Reference=\"A\"/><Resource "
    "Reference=\"B\"/></Resources></AppliesTo></AvoidClashesConstraint>\n";
}

/* Times T0 .. T(times-1), with T0 and T1 in time group Early; teachers A
   and B; events E1, E2, ... as given; the constraints given (event
   constraints first) */
ZOR_INSTANCE EcInstance(int times, const std::vector<EcEvent> &evs,
  const std::string &constraints)
{
  std::string ts = "<TimeGroups><TimeGroup Id=\"Early\"><Name>Early</Name>"
                   "</TimeGroup></TimeGroups>\n";
  for( int i = 0; i < times; i++ )
    ts += "<Time Id=\"T" + std::to_string(i) + "\"><Name>T" +
      std::to_string(i) + "</Name>" +
      (i < 2 ? "<TimeGroups><TimeGroup "
               "Reference=\"Early\"/></TimeGroups>" :
               "") +
      "</Time>\n";
  std::string rs =
    "<ResourceTypes><ResourceType Id=\"Teacher\"><Name>"
    "Teacher</Name></ResourceType></ResourceTypes>\n"
    "<Resource Id=\"A\"><Name>A</Name><ResourceType Reference=\"Teacher\"/>"
    "</Resource>\n"
    "<Resource Id=\"B\"><Name>B</Name><ResourceType Reference=\"Teacher\"/>"
    "</Resource>\n";
  std::string es = "<EventGroups><EventGroup Id=\"Both\"><Name>Both</Name>"
                   "</EventGroup></EventGroups>\n";
  for( size_t i = 0; i < evs.size(); i++ )
  {
    std::string id = "E" + std::to_string(i + 1);
    es += "<Event Id=\"" + id + "\"><Name>" + id + "</Name><Duration>" +
      std::to_string(evs[i].durn) + "</Duration>";
    if( evs[i].time[0] != '\0' )
      es += std::string("<Time Reference=\"") + evs[i].time + "\"/>";
    if( evs[i].teacher[0] != '\0' )
      es += std::string("<Resources><Resource Reference=\"") + evs[i].teacher +
        "\"><Role>t</Role></Resource></Resources>";
    if( evs[i].in_both )
      es += "<EventGroups><EventGroup Reference=\"Both\"/></EventGroups>";
    es += "</Event>\n";
  }
  return zor_test::MustRead(zor_test::InstanceXml(ts, rs, es, constraints),
    true);
}

EcEvent Ev(int durn, const char *teacher = "", const char *time = "",
  bool in_both = false)
{
  return EcEvent{durn, teacher, time, in_both};
}

/*****************************************************************************/
/*                                                                           */
/*  Solutions with a hand-built layer tree                                   */
/*                                                                           */
/*****************************************************************************/

class EcFixture : public ::testing::Test {
protected:
  ZOR_INSTANCE ins = NULL;
  ZOR_SOLN soln = NULL;
  ZOR_OPTIONS options = NULL;
  ZOR_NODE root = NULL;
  ZOR_MEET cycle = NULL;

  /* the solution, complete, with the cycle meet in the root node and the
     matching begun, its demand monitors attached */
  void Make(int times, const std::vector<EcEvent> &evs,
    const std::string &constraints)
  {
    ins = EcInstance(times, evs, constraints);
    ASSERT_NE(ins, nullptr);
    soln = ZorSolnMake(ins);
    options = ZorOptionsMake();
    ZOR_EVENT problem;
    ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
    cycle = ZorSolnMeet(soln, 0);
    ASSERT_TRUE(ZorMeetIsCycleMeet(cycle));
    root = ZorNodeMake(soln);
    ASSERT_TRUE(ZorNodeAddMeet(root, cycle));
    for( int i = 0; i < ZorInstanceEventCount(ins); i++ )
      ZorMeetAssignPreassignedResources(M(i + 1), NULL);
    Matching();
  }
  void Matching()
  {
    ZorSolnMatchingBegin(soln);
    ZorSolnMatchingSetWeight(soln, ZorCost(1, 0));
    ZorSolnMatchingAddAllWorkloadRequirements(soln);
    ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  }
  void TearDown() override
  {
    if( options != NULL )
      ZorOptionsDelete(options);
    if( soln != NULL )
      ZorSolnDelete(soln);
  }
  ZOR_EVENT E(int i) { return ZorInstanceEvent(ins, i - 1); }
  /* the first meet of event Ei */
  ZOR_MEET M(int i) { return ZorEventMeet(soln, E(i), 0); }
  /* a new node below parent holding the meets of the events given */
  ZOR_NODE Node(ZOR_NODE parent, const std::vector<int> &events)
  {
    ZOR_NODE n = ZorNodeMake(soln);
    EXPECT_TRUE(ZorNodeAddParent(n, parent));
    for( int e : events )
      EXPECT_TRUE(ZorNodeAddMeet(n, M(e)));
    return n;
  }
  int Start(ZOR_MEET m)
  {
    ZOR_TIME t = ZorMeetAsstTime(m);
    return t == NULL ? -1 : ZorTimeIndex(t);
  }
  ZOR_MONITOR EventMonitor(int e, zor_monitor_tag tag)
  {
    for( int i = 0; i < ZorSolnEventMonitorCount(soln, E(e)); i++ )
      if( ZorMonitorTag(ZorSolnEventMonitor(soln, E(e), i)) == tag )
        return ZorSolnEventMonitor(soln, E(e), i);
    return NULL;
  }
  ZOR_MONITOR ResourceMonitor(const char *id, zor_monitor_tag tag)
  {
    ZOR_RESOURCE r;
    EXPECT_TRUE(ZorInstanceRetrieveResource(ins, id, &r));
    for( int i = 0; i < ZorSolnResourceMonitorCount(soln, r); i++ )
      if( ZorMonitorTag(ZorSolnResourceMonitor(soln, r, i)) == tag )
        return ZorSolnResourceMonitor(soln, r, i);
    return NULL;
  }
  /* a solve of ej whose start group holds the monitors given, with the
     Kempe demand group that the Kempe meet moves consult */
  bool Solve(ZOR_EJECTOR ej, const std::vector<ZOR_MONITOR> &defects)
  {
    ZOR_GROUP_MONITOR kempe = ZorKempeDemandGroupMonitorMake(soln);
    ZOR_GROUP_MONITOR g =
      ZorGroupMonitorMake(soln, ZOR_SUBTAG_NODE_TIME_REPAIR, "start");
    for( ZOR_MONITOR m : defects )
      ZorGroupMonitorAddChildMonitor(g, m);
    bool res = ZorEjectorSolve(ej, g, (ZOR_GROUP_MONITOR) soln, options);
    ZorGroupMonitorDelete(g);
    ZorGroupMonitorDelete(kempe);
    return res;
  }
};

/* the ordinary demand monitors of the solution's tasks */
std::vector<ZOR_MONITOR> OrdinaryDemandMonitors(ZOR_SOLN soln)
{
  std::vector<ZOR_MONITOR> res;
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK task = ZorSolnTask(soln, i);
    for( int j = 0; j < ZorTaskDemandMonitorCount(task); j++ )
      res.push_back(ZorTaskDemandMonitor(task, j));
  }
  return res;
}

bool OnlyChildOfSoln(ZOR_SOLN soln, ZOR_MONITOR m)
{
  return ZorMonitorParentMonitorCount(m) == 1 &&
    ZorMonitorParentMonitor(m, 0) == (ZOR_GROUP_MONITOR) soln;
}

/*****************************************************************************/
/*                                                                           */
/*  Prepare and unprepare: resource adjustments and demand monitors          */
/*                                                                           */
/*****************************************************************************/

struct BusyCase {
  const char *name;
  int minimum;
  bool attached_during; /* the limit busy times monitor during a repair */
  int ceiling_during;
};

/* A limit busy times monitor that originates workload demand: detached
   during the repair when its minimum is 0, else held at its maximum by a
   ceiling; afterwards attached, with no ceiling, either way */
TEST_F(EcFixture, LimitBusyTimesOriginatingWorkloadDemand)
{
  const BusyCase cases[] = {
    {"minimum 0", 0, false, 0},
    {"minimum 1", 1, true, 1},
  };
  for( const BusyCase &bc : cases )
  {
    SCOPED_TRACE(bc.name);
    if( soln != NULL )
      ZorSolnDelete(soln), ZorOptionsDelete(options);
    soln = NULL, options = NULL;
    Make(4, {Ev(1, "A")}, LimitBusyEarly("LB", bc.minimum, 1));
    ZOR_MONITOR lb = ResourceMonitor("A", ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG);
    ZOR_MONITOR wd = ResourceMonitor("A", ZOR_WORKLOAD_DEMAND_MONITOR_TAG);
    ASSERT_NE(lb, nullptr);
    ASSERT_NE(wd, nullptr);
    ASSERT_EQ(ZorWorkloadDemandMonitorOriginatingMonitor(
                (ZOR_WORKLOAD_DEMAND_MONITOR) wd),
      lb);
    ASSERT_TRUE(ZorMonitorAttachedToSoln(lb));
    ZorEjectionChainPrepareMonitors(soln);
    EXPECT_EQ(ZorMonitorAttachedToSoln(lb), bc.attached_during);
    if( bc.attached_during )
    {
      EXPECT_EQ(
        ZorLimitBusyTimesMonitorCeiling((ZOR_LIMIT_BUSY_TIMES_MONITOR) lb),
        bc.ceiling_during);
    }
    ZorEjectionChainUnPrepareMonitors(soln);
    EXPECT_TRUE(ZorMonitorAttachedToSoln(lb));
    EXPECT_EQ(
      ZorLimitBusyTimesMonitorCeiling((ZOR_LIMIT_BUSY_TIMES_MONITOR) lb),
      INT_MAX);
  }
}

/* Demand monitors taken out of the cost by disconnection are linked to
   the solution again by a prepare and unprepare, each with the solution
   as its one parent, until the official cost detaches them */
TEST_F(EcFixture, DisconnectedDemandMonitorsComeBackUnderTheSolution)
{
  /* E1 and E2 clash for A at T0; E3 is fixed into E1 */
  Make(4, {Ev(1, "A"), Ev(1, "A"), Ev(1, "B")}, AvoidClashes());
  ASSERT_TRUE(ZorMeetAssign(M(1), cycle, 0));
  ASSERT_TRUE(ZorMeetAssign(M(2), cycle, 0));
  ASSERT_TRUE(ZorMeetAssign(M(3), M(1), 0));
  ZorMeetAssignFix(M(3));
  std::vector<ZOR_MONITOR> demand = OrdinaryDemandMonitors(soln);
  ASSERT_EQ(demand.size(), 3u);
  zor_cost with_demand = ZorSolnCost(soln);
  ZorDisconnectAllDemandMonitors(soln, NULL);
  for( ZOR_MONITOR m : demand )
    EXPECT_EQ(ZorMonitorParentMonitorCount(m), 0);
  EXPECT_LT(ZorSolnCost(soln), with_demand);

  ZorEjectionChainPrepareMonitors(soln);
  ZorEjectionChainUnPrepareMonitors(soln);
  for( ZOR_MONITOR m : demand )
  {
    EXPECT_TRUE(OnlyChildOfSoln(soln, m));
    EXPECT_TRUE(ZorMonitorAttachedToSoln(m));
  }
  EXPECT_EQ(ZorSolnCost(soln), with_demand);

  ZorSolnEnsureOfficialCost(soln);
  for( ZOR_MONITOR m : demand )
    EXPECT_FALSE(ZorMonitorAttachedToSoln(m));
  int count;
  EXPECT_EQ(ZorSolnCostByType(soln, ZOR_ORDINARY_DEMAND_MONITOR_TAG, &count),
    0);
}

/*****************************************************************************/
/*                                                                           */
/*  Start groups                                                             */
/*                                                                           */
/*****************************************************************************/

/* The node start group: E2, fixed into E1 and in no node, counts in the
   start group of E1's node (its assign time and prefer times monitors and
   its demand); E1's split events monitor does not; the unavailable times
   monitors of A and B, whose timetables are interchangeable (E2 for A and
   E4 for B run in parallel), join through their one primary group */
TEST_F(EcFixture, NodeStartGroupMembers)
{
  Make(6, {Ev(2), Ev(1, "A"), Ev(1), Ev(1, "B")},
    AssignTime("AT", {1, 2, 3}) + SplitEvents("SE", 1, 1, 1, 2, 1) +
      PreferTimes("PT", 2, {4}) + Unavailable("U", "AB", {5}, false));
  ZOR_NODE n = Node(root, {1});
  Node(root, {3});
  ASSERT_TRUE(ZorMeetAssign(M(1), cycle, 0));
  ASSERT_TRUE(ZorMeetAssign(M(2), M(1), 1));
  ZorMeetAssignFix(M(2));
  ASSERT_TRUE(ZorMeetAssign(M(4), M(1), 1));
  ZorMeetAssignFix(M(4));
  ZOR_RESOURCE_TYPE rt = ZorInstanceResourceType(ins, 0);
  ASSERT_TRUE(ZorResourceTypeDemandIsAllPreassigned(rt));

  ZorEjectionChainPrepareMonitors(soln);
  ZOR_GROUP_MONITOR g = ZorNodeTimeRepairStartGroupMonitorMake(n);
  ZOR_MONITOR at2 = EventMonitor(2, ZOR_ASSIGN_TIME_MONITOR_TAG);
  ZOR_MONITOR pt2 = EventMonitor(2, ZOR_PREFER_TIMES_MONITOR_TAG);
  ZOR_MONITOR at3 = EventMonitor(3, ZOR_ASSIGN_TIME_MONITOR_TAG);
  ZOR_MONITOR se1 = EventMonitor(1, ZOR_SPLIT_EVENTS_MONITOR_TAG);
  ZOR_MONITOR ua =
    ResourceMonitor("A", ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG);
  ZOR_MONITOR ub =
    ResourceMonitor("B", ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG);
  ASSERT_TRUE(at2 && pt2 && at3 && se1 && ua && ub);
  EXPECT_TRUE(ZorMonitorDescendant(at2, g));
  EXPECT_TRUE(ZorMonitorDescendant(pt2, g));
  for( int i = 0; i < ZorTaskDemandMonitorCount(ZorMeetTask(M(2), 0)); i++ )
    EXPECT_TRUE(
      ZorMonitorDescendant(ZorTaskDemandMonitor(ZorMeetTask(M(2), 0), i), g));
  EXPECT_FALSE(ZorMonitorDescendant(at3, g)); /* E3 is in another node */
  EXPECT_FALSE(ZorMonitorDescendant(se1, g));

  /* one primary group holds both unavailable times monitors, and it is
     the start group's child, once */
  ASSERT_EQ(ZorMonitorParentMonitorCount(ua), 1);
  ZOR_GROUP_MONITOR ug = ZorMonitorParentMonitor(ua, 0);
  EXPECT_NE(ug, (ZOR_GROUP_MONITOR) soln);
  EXPECT_EQ(ZorGroupMonitorSubTag(ug), ZOR_SUBTAG_AVOID_UNAVAILABLE_TIMES);
  ASSERT_EQ(ZorMonitorParentMonitorCount(ub), 1);
  EXPECT_EQ(ZorMonitorParentMonitor(ub, 0), ug);
  EXPECT_TRUE(ZorGroupMonitorHasChildMonitor(g, (ZOR_MONITOR) ug));
  EXPECT_FALSE(ZorGroupMonitorHasChildMonitor(g, ua));
  EXPECT_FALSE(ZorGroupMonitorHasChildMonitor(g, ub));
  int ug_count = 0;
  for( int i = 0; i < ZorGroupMonitorChildMonitorCount(g); i++ )
    if( ZorGroupMonitorChildMonitor(g, i) == (ZOR_MONITOR) ug )
      ug_count++;
  EXPECT_EQ(ug_count, 1);

  /* no start group of a layer or tasking holds split events monitors
     either */
  ZOR_LAYER layer = ZorLayerMake(root);
  ZorLayerAddChildNode(layer, n);
  ZOR_GROUP_MONITOR lg = ZorLayerTimeRepairStartGroupMonitorMake(layer);
  ZOR_GROUP_MONITOR llg = ZorLayerTimeRepairLongStartGroupMonitorMake(layer);
  EXPECT_TRUE(ZorMonitorDescendant(at2, lg));
  EXPECT_FALSE(ZorMonitorDescendant(se1, lg));
  EXPECT_FALSE(ZorMonitorDescendant(se1, llg));
  for( int i = 0; i < ZorSolnTaskingCount(soln); i++ )
  {
    ZOR_GROUP_MONITOR tg =
      ZorTaskingStartGroupMonitorMake(ZorSolnTasking(soln, i));
    EXPECT_FALSE(ZorMonitorDescendant(se1, tg));
    ZorGroupMonitorDelete(tg);
  }
  ZorGroupMonitorDelete(llg);
  ZorGroupMonitorDelete(lg);
  ZorLayerDelete(layer);
  ZorGroupMonitorDelete(g);
  ZorEjectionChainUnPrepareMonitors(soln);
}

/* The all-demand group holds every demand monitor once, directly, though
   E1's demand and that of E2 fixed into it also sit in a demand group */
TEST_F(EcFixture, AllDemandGroupCountsEachDemandMonitorOnce)
{
  Make(4, {Ev(1, "A"), Ev(1, "B"), Ev(1, "A")},
    AvoidClashes() + LimitBusyEarly("LB", 0, 1));
  ASSERT_TRUE(ZorMeetAssign(M(1), cycle, 0));
  ASSERT_TRUE(ZorMeetAssign(M(2), M(1), 0));
  ZorMeetAssignFix(M(2));
  ASSERT_TRUE(ZorMeetAssign(M(3), cycle, 0));
  std::vector<ZOR_MONITOR> demand = OrdinaryDemandMonitors(soln);
  ZOR_MONITOR wd = ResourceMonitor("A", ZOR_WORKLOAD_DEMAND_MONITOR_TAG);
  ASSERT_NE(wd, nullptr);
  demand.push_back(wd);

  ZorEjectionChainPrepareMonitors(soln);
  ZOR_MONITOR d1 = ZorTaskDemandMonitor(ZorMeetTask(M(1), 0), 0);
  ASSERT_EQ(ZorMonitorParentMonitorCount(d1), 1);
  EXPECT_EQ(ZorGroupMonitorSubTag(ZorMonitorParentMonitor(d1, 0)),
    ZOR_SUBTAG_ORDINARY_DEMAND);
  ZOR_GROUP_MONITOR g = ZorAllDemandGroupMonitorMake(soln);
  EXPECT_EQ(ZorGroupMonitorChildMonitorCount(g), (int) demand.size());
  std::set<ZOR_MONITOR> children;
  zor_cost sum = 0;
  for( int i = 0; i < ZorGroupMonitorChildMonitorCount(g); i++ )
    children.insert(ZorGroupMonitorChildMonitor(g, i));
  for( ZOR_MONITOR m : demand )
  {
    EXPECT_EQ(children.count(m), 1u);
    sum += ZorMonitorCost(m);
  }
  EXPECT_EQ(ZorMonitorCost((ZOR_MONITOR) g), sum);
  EXPECT_GT(sum, 0);
  ZorGroupMonitorDelete(g);
  ZorEjectionChainUnPrepareMonitors(soln);
}

/*****************************************************************************/
/*                                                                           */
/*  The time repair, through an ejector of the tests' own                    */
/*                                                                           */
/*****************************************************************************/

/* What the test augment function does: on the trigger monitor it records
   the ejector's augment count and tries ZorTimeAugment on meet; on any
   other monitor it tries nothing */
struct TimeAugmentCall {
  ZOR_MONITOR trigger = NULL;
  ZOR_MEET meet = NULL;
  zor_meet_move_fn fn = NULL;
  void *arg = NULL;
  int kempe_mode = 0;
  bool try_ejecting = false, try_basic = false;
  std::vector<int> augment_counts;
};

TimeAugmentCall *g_call = NULL;

bool TestAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  TimeAugmentCall &c = *g_call;
  if( m != c.trigger )
    return false;
  c.augment_counts.push_back(ZorEjectorCurrAugmentCount(ej));
  return ZorTimeAugment(ej, c.meet, true, c.fn, c.arg, c.kempe_mode,
    c.try_ejecting, c.try_basic, false);
}

const int kSplitEventsType = 2, kAssignTimeType = 3;
enum {
  KEMPE = 0,
  EJECTING = 1,
  BASIC = 2,
  SPLIT_MOVE = 10
};

/* an ejector of depth 1 whose split events and assign time augments are
   TestAugment */
ZOR_EJECTOR TestEjector()
{
  ZOR_EJECTOR ej = ZorEjectorMakeBegin();
  ZorEjectorSetSchedulesFromString(ej, "1+");
  ZorEjectorAddAugmentType(ej, kSplitEventsType, "Split events");
  ZorEjectorAddAugmentType(ej, kAssignTimeType, "Assign time");
  for( int i = 0; i <= 18; i++ )
    ZorEjectorAddRepairType(ej, i, "repair");
  ZorEjectorAddAugment(ej, ZOR_SPLIT_EVENTS_MONITOR_TAG, &TestAugment,
    kSplitEventsType);
  ZorEjectorAddAugment(ej, ZOR_ASSIGN_TIME_MONITOR_TAG, &TestAugment,
    kAssignTimeType);
  ZorEjectorMakeEnd(ej);
  return ej;
}

struct KempeCase {
  const char *name;
  int durn; /* E1's duration, and its layer's */
  int kempe_mode;
  bool try_ejecting, try_basic;
  bool kempe, ejecting, basic; /* repairs of these kinds tried */
};

/* Which meet moves are tried: with Kempe mode 1 no Kempe move when the
   node's largest parent layer covers under 80 per cent of the 10 times,
   but ejecting or basic moves still; a Kempe move that reports itself
   basic (nothing is in the way: E1 is alone in its layer) suppresses the
   ejecting and basic moves at that offset, but not the split moves.  The
   chain repairs nothing (the defect is another event's assign time), so
   every move is made and undone; the counts are of moves made (a fuzzy
   move finds nothing better here, so it makes none and is not counted). */
TEST_F(EcFixture, TimeAugmentMeetMovesTried)
{
  const KempeCase cases[] = {
    {"mode 1, layer 7 of 10, basic", 7, 1, false, true, false, false, true},
    {"mode 1, layer 7 of 10, ejecting", 7, 1, true, false, false, true, false},
    {"mode 1, layer 8 of 10", 8, 1, false, true, true, false, false},
    {"mode 2, layer 7 of 10", 7, 2, true, true, true, false, false},
    {"mode 0, layer 8 of 10", 8, 0, false, true, false, false, true},
  };
  for( const KempeCase &kc : cases )
  {
    SCOPED_TRACE(kc.name);
    if( soln != NULL )
      ZorSolnDelete(soln), ZorOptionsDelete(options);
    soln = NULL, options = NULL;
    Make(10, {Ev(kc.durn), Ev(1)}, AssignTime("AT", {2}));
    ZOR_NODE n1 = Node(root, {1});
    ZOR_LAYER layer = ZorLayerMake(root);
    ZorLayerAddChildNode(layer, n1);
    ASSERT_EQ(ZorLayerDuration(layer), kc.durn);
    ASSERT_TRUE(ZorMeetAssign(M(1), cycle, 0));
    ZorOptionsSetEjectorUseFuzzyMoves(options, true);
    ZorOptionsSetEjectorUseSplitMoves(options, true);
    TimeAugmentCall call;
    call.trigger = EventMonitor(2, ZOR_ASSIGN_TIME_MONITOR_TAG);
    call.meet = M(1);
    call.kempe_mode = kc.kempe_mode;
    call.try_ejecting = kc.try_ejecting;
    call.try_basic = kc.try_basic;
    g_call = &call;
    ZOR_EJECTOR ej = TestEjector();
    zor_cost cost = ZorSolnCost(soln);
    EXPECT_FALSE(Solve(ej, {call.trigger}));
    EXPECT_EQ(ZorSolnCost(soln), cost);
    EXPECT_EQ(Start(M(1)), 0);
    EXPECT_EQ(ZorMeetDuration(M(1)), kc.durn);
    EXPECT_EQ(call.augment_counts.size(), 1u);
    auto tried = [&](int repair_type) {
      return ZorEjectorTotalRepairsByType(ej, kAssignTimeType, repair_type) > 0;
    };
    EXPECT_EQ(tried(KEMPE), kc.kempe);
    EXPECT_EQ(tried(EJECTING), kc.ejecting);
    EXPECT_EQ(tried(BASIC), kc.basic);
    EXPECT_TRUE(tried(SPLIT_MOVE));
    ZorEjectorDelete(ej);
    g_call = NULL;
  }
}

struct SplitCase {
  int durn;   /* of E1, split into two by the split move */
  int before; /* defects augmented before the split events one */
};

/* A split move splits the given meet at (augment count mod (d - 1)) + 1:
   always 1 + 1 for duration 2, and for duration 5 a first part that
   cycles through 1 to 4 as the augment count grows */
TEST_F(EcFixture, SplitMoveFirstPartCyclesWithTheAugmentCount)
{
  const SplitCase cases[] = {
    {2, 0},
    {2, 1},
    {5, 0},
    {5, 1},
    {5, 2},
    {5, 3},
  };
  std::set<int> firsts5;
  for( const SplitCase &sc : cases )
  {
    SCOPED_TRACE("duration " + std::to_string(sc.durn) + ", " +
      std::to_string(sc.before) + " before");
    if( soln != NULL )
      ZorSolnDelete(soln), ZorOptionsDelete(options);
    soln = NULL, options = NULL;
    /* E1 costs 10 until it is in two meets; E2 .. E4 cost 1 each while
       unassigned, so the ejector takes the ones in the start group first */
    Make(10, {Ev(sc.durn), Ev(1), Ev(1), Ev(1)},
      AssignTime("AT", {2, 3, 4}) +
        SplitEvents("SE", 1, 1, sc.durn - 1, 2, 10));
    Node(root, {1});
    ASSERT_TRUE(ZorMeetAssign(M(1), cycle, 0));
    ASSERT_EQ(ZorEventMeetCount(soln, E(1)), 1);
    ZorOptionsSetEjectorUseSplitMoves(options, true);
    TimeAugmentCall call;
    call.trigger = EventMonitor(1, ZOR_SPLIT_EVENTS_MONITOR_TAG);
    ASSERT_NE(call.trigger, nullptr);
    ASSERT_GT(ZorMonitorCost(call.trigger), 0);
    call.meet = M(1);
    call.kempe_mode = 2;
    g_call = &call;
    std::vector<ZOR_MONITOR> defects;
    for( int i = 0; i < sc.before; i++ )
      defects.push_back(EventMonitor(2 + i, ZOR_ASSIGN_TIME_MONITOR_TAG));
    defects.push_back(call.trigger);
    ZOR_EJECTOR ej = TestEjector();
    EXPECT_TRUE(Solve(ej, defects));
    ASSERT_EQ(call.augment_counts.size(), 1u);
    int count = call.augment_counts[0];
    EXPECT_EQ(count, sc.before + 1);
    int j = count % (sc.durn - 1) + 1;
    ASSERT_EQ(ZorEventMeetCount(soln, E(1)), 2);
    EXPECT_EQ(ZorMeetDuration(ZorEventMeet(soln, E(1), 0)), j);
    EXPECT_EQ(ZorMeetDuration(ZorEventMeet(soln, E(1), 1)), sc.durn - j);
    EXPECT_GT(
      ZorEjectorSuccessfulRepairsByType(ej, kSplitEventsType, SPLIT_MOVE), 0);
    if( sc.durn == 5 )
      firsts5.insert(j);
    ZorEjectorDelete(ej);
    g_call = NULL;
  }
  EXPECT_EQ(firsts5, std::set<int>({1, 2, 3, 4}));
}

/*****************************************************************************/
/*                                                                           */
/*  The time repair, through the ejection chains' own ejector                */
/*                                                                           */
/*****************************************************************************/

/* E2 is fixed into E1 at offset 1 and lies in no node; its prefer times
   monitor wants T4.  The repair moves E1, the first meet above E2 that
   lies in a node, to T3, judging E2's own new start */
TEST_F(EcFixture, FixedMeetMovesThroughItsHost)
{
  Make(6, {Ev(2), Ev(1)}, PreferTimes("PT", 2, {4}));
  Node(root, {1});
  ASSERT_TRUE(ZorMeetAssign(M(1), cycle, 0));
  ASSERT_TRUE(ZorMeetAssign(M(2), M(1), 1));
  ZorMeetAssignFix(M(2));
  ZOR_EJECTOR ej = ZorEjectionChainEjectorMake(options);
  EXPECT_TRUE(Solve(ej, {EventMonitor(2, ZOR_PREFER_TIMES_MONITOR_TAG)}));
  EXPECT_EQ(Start(M(1)), 3);
  EXPECT_EQ(Start(M(2)), 4);
  EXPECT_EQ(ZorMeetAsst(M(2)), M(1));
  EXPECT_EQ(ZorSolnCost(soln), 0);
  ZorEjectorDelete(ej);
}

struct LimitCase {
  const char *name;
  int limit;              /* 0 none, 1 node P, 2 node L, 3 node C */
  int p_offset, l_offset; /* E1's in the cycle meet, E2's in E1; -1 any
                              but 0 */
};

/* The tree root > P (E1, duration 3) > L (E2, duration 2) > C (E3,
   duration 2), everything at offset 0; E3 prefers T1 or T3.  Without a
   limit node the first level that can serve, L's (E2 to offset 1 in E1),
   does; with L as the limit node its level is skipped and P's level above
   it moves E1 instead; with C as the limit node E3's node is not a proper
   descendant of it, so nothing moves */
TEST_F(EcFixture, LimitNodeLevelSkippedAndHigherLevelsTried)
{
  const LimitCase cases[] = {
    {"no limit", 0, 0, 1},
    {"limit P", 1, 0, 1},
    {"limit L", 2, -1, 0},
    {"limit C", 3, 0, 0},
  };
  for( const LimitCase &lc : cases )
  {
    SCOPED_TRACE(lc.name);
    if( soln != NULL )
      ZorSolnDelete(soln), ZorOptionsDelete(options);
    soln = NULL, options = NULL;
    Make(6, {Ev(3), Ev(2), Ev(2)}, PreferTimes("PT", 3, {1, 3}));
    ZOR_NODE p = Node(root, {1});
    ZOR_NODE l = Node(p, {2});
    ZOR_NODE c = Node(l, {3});
    ASSERT_TRUE(ZorMeetAssign(M(1), cycle, 0));
    ASSERT_TRUE(ZorMeetAssign(M(2), M(1), 0));
    ASSERT_TRUE(ZorMeetAssign(M(3), M(2), 0));
    ZOR_NODE limits[] = {NULL, p, l, c};
    ZorOptionsSetEjectorLimitNode(options, limits[lc.limit]);
    ZOR_EJECTOR ej = ZorEjectionChainEjectorMake(options);
    bool moved = Solve(ej, {EventMonitor(3, ZOR_PREFER_TIMES_MONITOR_TAG)});
    EXPECT_EQ(moved, lc.limit != 3);
    if( lc.p_offset >= 0 )
    {
      EXPECT_EQ(ZorMeetAsstOffset(M(1)), lc.p_offset);
    }
    else
    {
      EXPECT_NE(ZorMeetAsstOffset(M(1)), 0);
    }
    EXPECT_EQ(ZorMeetAsstOffset(M(2)), lc.l_offset);
    EXPECT_EQ(ZorMeetAsstOffset(M(3)), 0);
    if( moved )
    {
      EXPECT_TRUE(Start(M(3)) == 1 || Start(M(3)) == 3) << Start(M(3));
    }
    ZorEjectorDelete(ej);
  }
}

/* Defects the time repairs never repair: an order events defect (its
   augment function tries nothing) and a link events defect (no augment
   function).  A demand defect that competes with a workload demand
   monitor, or is one, is handed whole to the resource overload repair,
   which moves E1 off A's unavailable time (the time moves of the
   competitors' meets would stop at the workload demand monitor, which
   has no meet); a plain clash is repaired by moving a meet */
TEST_F(EcFixture, DefectsTheTimeRepairsLeave)
{
  struct Case {
    const char *name;
    std::vector<EcEvent> evs;
    std::string constraints;
    int t1, t2;       /* E1's and E2's start times */
    bool move_later;  /* E1 is moved to t1 once the matching is
                                   settled, rather than assigned there */
    int defect_event; /* the event whose monitor is the defect;
                                   zero for the first unmatched ordinary
                                   demand monitor, minus one for A's
                                   workload demand */
    zor_monitor_tag tag;
    bool repaired;
    bool overload; /* a workload demand monitor competes */
  };
  const Case cases[] = {
    /* E2 should start 3 times after E1 ends */
    {"order events", {Ev(1), Ev(1)}, OrderEvents("O", 1, 2), 2, 0, false, 1,
      ZOR_ORDER_EVENTS_MONITOR_TAG, false, false},
    {"link events", {Ev(1, "", "", true), Ev(1, "", "", true)}, LinkBoth("L"),
      2, 0, false, 1, ZOR_LINK_EVENTS_MONITOR_TAG, false, false},
    /* the workload demand of A's unavailable T0 holds A at T0, so E1's
       demand for A, moved there, is unmatched, competing with it */
    {"demand against workload demand", {Ev(1, "A"), Ev(1, "B")},
      Unavailable("U", "A", {0}), 0, 0, true, 0,
      ZOR_ORDINARY_DEMAND_MONITOR_TAG, true, true},
    /* assigned there at once, E1 keeps A at T0 and the workload demand
       is unmatched */
    {"workload demand", {Ev(1, "A"), Ev(1, "B")}, Unavailable("U", "A", {0}), 0,
      0, false, -1, ZOR_WORKLOAD_DEMAND_MONITOR_TAG, true, true},
    {"demand against demand", {Ev(1, "A"), Ev(1, "A")}, AvoidClashes(), 0, 0,
      false, 0, ZOR_ORDINARY_DEMAND_MONITOR_TAG, true, false},
  };
  for( const Case &c : cases )
  {
    SCOPED_TRACE(c.name);
    if( soln != NULL )
      ZorSolnDelete(soln), ZorOptionsDelete(options);
    soln = NULL, options = NULL;
    Make(6, c.evs, c.constraints);
    Node(root, {1});
    Node(root, {2});
    ASSERT_TRUE(ZorMeetAssign(M(1), cycle, c.move_later ? 5 : c.t1));
    ASSERT_TRUE(ZorMeetAssign(M(2), cycle, c.t2));
    if( c.move_later )
    {
      ZorSolnCost(soln);
      ASSERT_TRUE(ZorMeetMove(M(1), cycle, c.t1));
    }
    ZOR_MONITOR defect = NULL;
    if( c.defect_event > 0 )
      defect = EventMonitor(c.defect_event, c.tag);
    else if( c.defect_event < 0 )
      defect = ResourceMonitor("A", ZOR_WORKLOAD_DEMAND_MONITOR_TAG);
    else
      for( ZOR_MONITOR m : OrdinaryDemandMonitors(soln) )
        if( defect == NULL && ZorMonitorCost(m) > 0 )
          defect = m;
    ASSERT_NE(defect, nullptr);
    ASSERT_GT(ZorMonitorCost(defect), 0);
    if( c.defect_event <= 0 )
    {
      /* whether a workload demand monitor is among the competitors */
      bool workload = false;
      ZorSolnMatchingSetCompetitors(soln, defect);
      for( int i = 0; i < ZorSolnMatchingCompetitorCount(soln); i++ )
        if( ZorMonitorTag(ZorSolnMatchingCompetitor(soln, i)) ==
          ZOR_WORKLOAD_DEMAND_MONITOR_TAG )
          workload = true;
      ASSERT_EQ(workload, c.overload);
    }
    zor_cost cost = ZorSolnCost(soln);
    ZOR_EJECTOR ej = ZorEjectionChainEjectorMake(options);
    EXPECT_EQ(Solve(ej, {defect}), c.repaired);
    int repairs = 0;
    for( int i = 0; i < ZorEjectorAugmentTypeCount(ej); i++ )
      repairs += ZorEjectorTotalRepairs(ej, ZorEjectorAugmentType(ej, i));
    if( c.repaired )
    {
      EXPECT_LT(ZorSolnCost(soln), cost);
      EXPECT_GT(repairs, 0);
      if( c.overload )
      {
        EXPECT_NE(Start(M(1)), 0);
        EXPECT_EQ(Start(M(2)), c.t2);
      }
    }
    else
    {
      EXPECT_EQ(ZorSolnCost(soln), cost);
      EXPECT_EQ(repairs, 0);
      EXPECT_EQ(Start(M(1)), c.t1);
      EXPECT_EQ(Start(M(2)), c.t2);
    }
    ZorEjectorDelete(ej);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  The repairs' entry points                                                */
/*                                                                           */
/*****************************************************************************/

int TotalRepairs(ZOR_EJECTOR ej)
{
  int res = 0;
  for( int i = 0; i < ZorEjectorAugmentTypeCount(ej); i++ )
    res += ZorEjectorTotalRepairs(ej, ZorEjectorAugmentType(ej, i));
  return res;
}

/* E1 prefers T3, but its teacher A is unavailable then, at equal weight:
   every node repair tries the same moves and fails.  An ejector in slot 0
   keeps its statistics across calls; with the slot empty each call makes
   its own and the slot stays empty.  The node repair of the cycle node
   has no limit node, that of another node has that node */
TEST_F(EcFixture, NodeRepairSlotsAndLimitNode)
{
  Make(6, {Ev(1, "A"), Ev(1)},
    PreferTimes("PT", 1, {3}) + Unavailable("U", "A", {3}, false));
  ZOR_NODE n1 = Node(root, {1});
  ZOR_NODE p = Node(root, {});
  Node(p, {2});
  ASSERT_TRUE(ZorMeetAssign(M(1), cycle, 0));
  zor_cost cost = ZorSolnCost(soln);
  ASSERT_GT(cost, 0);
  (void) n1;

  EXPECT_FALSE(ZorEjectionChainNodeRepairTimes(root, options));
  EXPECT_EQ(ZorOptionsEjector(options, 0), nullptr);
  EXPECT_EQ(ZorOptionsEjectorLimitNode(options), nullptr);

  ZOR_EJECTOR ej = ZorEjectionChainEjectorMake(options);
  ZorOptionsSetEjector(options, 0, ej);
  EXPECT_FALSE(ZorEjectionChainNodeRepairTimes(root, options));
  int once = TotalRepairs(ej);
  EXPECT_GT(once, 0);
  EXPECT_FALSE(ZorEjectionChainNodeRepairTimes(root, options));
  EXPECT_EQ(TotalRepairs(ej), 2 * once);
  EXPECT_EQ(ZorOptionsEjector(options, 0), ej);
  EXPECT_EQ(ZorSolnCost(soln), cost);
  EXPECT_EQ(Start(M(1)), 0);

  ZorEjectionChainNodeRepairTimes(p, options);
  EXPECT_EQ(ZorOptionsEjectorLimitNode(options), p);
  EXPECT_TRUE(ZorOptionsEjectorRepairTimes(options));
  EXPECT_FALSE(ZorOptionsEjectorRepairResources(options));
  ZorOptionsSetEjector(options, 0, NULL);
  ZorEjectorDelete(ej);
}

/* With node repair on and cluster domains off, the time assignment driver
   repairs twice, before and after flattening the tree: the unrepairable
   defect above is tried twice as often as by one node repair */
TEST_F(EcFixture, DriverNodeRepairRunsTwice)
{
  for( bool node_repair : {true, false} )
  {
    SCOPED_TRACE(node_repair ? "node repair on" : "node repair off");
    if( soln != NULL )
      ZorSolnDelete(soln), ZorOptionsDelete(options);
    soln = NULL, options = NULL;
    Make(6, {Ev(1, "A")},
      PreferTimes("PT", 1, {3}) + Unavailable("U", "A", {3}, false));
    Node(root, {1});
    ASSERT_TRUE(ZorMeetAssign(M(1), cycle, 0));
    ZOR_EJECTOR ej = ZorEjectionChainEjectorMake(options);
    ZorOptionsSetEjector(options, 0, ej);
    EXPECT_FALSE(ZorEjectionChainNodeRepairTimes(root, options));
    int once = TotalRepairs(ej);
    ASSERT_GT(once, 0);
    ZorEjectorDelete(ej);

    ej = ZorEjectionChainEjectorMake(options);
    ZorOptionsSetEjector(options, 0, ej);
    ZorOptionsSetTimeClusterMeetDomains(options, false);
    ZorOptionsSetTimeNodeRepair(options, node_repair);
    EXPECT_TRUE(ZorCycleNodeAssignTimes(root, options));
    EXPECT_EQ(TotalRepairs(ej), node_repair ? 2 * once : 0);
    EXPECT_NE(Start(M(1)), 3);
    ZorOptionsSetEjector(options, 0, NULL);
    ZorEjectorDelete(ej);
  }
}

} // namespace
