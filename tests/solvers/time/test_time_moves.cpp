/*
 * test_time_moves.cpp - sub-tags and monitor grouping, meet merging, the
 * basic, ejecting and Kempe meet moves with their statistics, node meet
 * swaps and regular assignment, meet set repair, layer-node matching
 * repair and tree search repair, on small fixtures.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/test_support.h"

namespace {

// One event of a MovesInstance: its duration and the letters of its preassigned teachers.
struct Ev {
  int durn;
  // Each character is taken as a resource Id, so only the letters A and B name resources of the
  // instance; an empty string gives an event with no Resources element.
  const char *teacher; /* preassigned teachers ("AB": A and B) */
};

/* Times T0 .. T11, teachers A and B under a required avoid clashes
   constraint, the events given (E1, E2, ...), and the extra constraints */
ZOR_INSTANCE MovesInstance(const std::vector<Ev> &evs,
  const std::string &extra = "")
{
  // ts and es collect the XML text of the times and of the events before the pieces are joined
  // into one instance document.
  std::string ts, es;
  // Twelve times, so start indexes 0 .. 11 are the only ones the tests may pass to Make or
  // AssignAll.
  for( int i = 0; i < 12; i++ )
    ts += "<Time Id=\"T" + std::to_string(i) + "\"><Name>T" +
      std::to_string(i) + "</Name></Time>\n";
  std::string rs =
    "<ResourceTypes><ResourceType Id=\"Teacher\"><Name>"
    "Teacher</Name></ResourceType></ResourceTypes>\n"
    "<Resource Id=\"A\"><Name>A</Name><ResourceType Reference=\"Teacher\"/>"
    "</Resource>\n"
    "<Resource Id=\"B\"><Name>B</Name><ResourceType Reference=\"Teacher\"/>"
    "</Resource>\n";
  // Events are numbered from 1, so evs[0] becomes E1 and is the event kOneMeetE1 and kE1PrefersT1
  // refer to.
  for( size_t i = 0; i < evs.size(); i++ )
  {
    std::string id = "E" + std::to_string(i + 1);
    es += "<Event Id=\"" + id + "\"><Name>" + id + "</Name><Duration>" +
      std::to_string(evs[i].durn) + "</Duration>";
    // An event with an empty teacher string gets no Resources element, so its meet carries no
    // preassigned resource.
    if( evs[i].teacher[0] != '\0' )
    {
      es += "<Resources>";
      // One Resource reference per letter, each with role "t" plus that letter: "AB" gives
      // references A and B with roles tA and tB.
      for( const char *t = evs[i].teacher; *t != '\0'; t++ )
        es += std::string("<Resource Reference=\"") + *t + "\"><Role>t" + *t +
          "</Role></Resource>";
      es += "</Resources>";
    }
    es += "</Event>\n";
  }
  /* event constraints go before the resource constraints */
  bool event_side =
    extra.rfind("<Split", 0) == 0 || extra.rfind("<Prefer", 0) == 0;
  // The extra text goes before the avoid clashes constraint only when it begins with "<Split" or
  // "<Prefer" (rfind at position 0 is a prefix test); kOneMeetE1 goes first, kUnavailableAT5 goes
  // after, and an empty extra adds nothing on either side.
  std::string cs = (event_side ? extra : "") +
    "<AvoidClashesConstraint Id=\"AC\"><Name>AC</Name>"
    "<Required>true</Required><Weight>1</Weight><CostFunction>Linear"
    "</CostFunction><AppliesTo><Resources><Resource Reference=\"A\"/>"
    "<Resource Reference=\"B\"/></Resources></AppliesTo>"
    "</AvoidClashesConstraint>\n" +
    (event_side ? "" : extra);
  return zor_test::MustRead(zor_test::InstanceXml(ts, rs, es, cs), true);
}

// A required constraint making teacher A unavailable at T5, used by the workload and tree search
// tests.
const std::string kUnavailableAT5 =
  "<AvoidUnavailableTimesConstraint Id=\"U\"><Name>U</Name><Required>true"
  "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><Resources><Resource Reference=\"A\"/></Resources>"
  "</AppliesTo><Times><Time Reference=\"T5\"/></Times>"
  "</AvoidUnavailableTimesConstraint>\n";

/* A solution of a MovesInstance: meet[i] is the meet of event E(i+1) */
class MovesFixture : public ::testing::Test {
protected:
  ZOR_INSTANCE ins = NULL;
  ZOR_SOLN soln = NULL;
  ZOR_MEET cycle = NULL;
  // meet[i] is the first meet of the i-th event in instance order, that is of E(i+1).
  std::vector<ZOR_MEET> meet;

  /* times[i] is the start time of E(i+1), or -1 for none */
  void Make(const std::vector<Ev> &evs, const std::vector<int> &times,
    const std::string &extra = "", bool matching = false)
  {
    // Make is called once per solution; the tests that loop over cases delete the previous
    // solution and clear meet first.
    ins = MovesInstance(evs, extra);
    ASSERT_NE(ins, nullptr);
    soln = ZorSolnMake(ins);
    ZOR_EVENT problem;
    ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
    // Solution meet 0 is the cycle meet, and every time assignment in these tests is made by
    // placing a meet inside it at an offset equal to the time index.
    cycle = ZorSolnMeet(soln, 0);
    for( int i = 0; i < ZorInstanceEventCount(ins); i++ )
    {
      ZOR_MEET m = ZorEventMeet(soln, ZorInstanceEvent(ins, i), 0);
      // Preassigned resources are assigned before any time, so tasks already hold A or B when the
      // matching starts.
      ZorMeetAssignPreassignedResources(m, NULL);
      meet.push_back(m);
      // A times vector shorter than the event list, or empty, leaves the remaining meets
      // unassigned; the node tests rely on this and assign later through AssignAll.
      if( i < (int) times.size() && times[i] >= 0 )
      {
        ASSERT_TRUE(ZorMeetAssign(m, cycle, times[i]));
      }
    }
    // The matching is built only on request; the move, meet set and tree search tests ask for it.
    if( matching )
    {
      ZorSolnMatchingBegin(soln);
      ZorSolnMatchingSetWeight(soln, ZorCost(1, 0));
      // Workload requirements are added besides the demand monitors, so A's unavailability at T5
      // turns into workload demand that a move to T5 must compete with.
      ZorSolnMatchingAddAllWorkloadRequirements(soln);
      ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
    }
  }
  void TearDown() override
  {
    // soln stays NULL when an assertion fails before ZorSolnMake; in looping tests only the last
    // case's solution is left for TearDown.
    if( soln != NULL )
      ZorSolnDelete(soln);
  }
  /* the i-th monitor of the solution that is not a group monitor */
  ZOR_MONITOR Monitor(int i)
  {
    // i is decremented only for monitors whose tag is not the group tag, because the && test
    // evaluates i-- only then; with monitors [group, X, group, Y], Monitor(1) returns Y.
    for( int j = 0; j < ZorSolnMonitorCount(soln); j++ )
    {
      ZOR_MONITOR m = ZorSolnMonitor(soln, j);
      if( ZorMonitorTag(m) != ZOR_GROUP_MONITOR_TAG && i-- == 0 )
        return m;
    }
    // NULL when the solution has fewer than i + 1 non-group monitors.
    return NULL;
  }
  /* each meet i with times[i] >= 0 assigned to the cycle meet there */
  void AssignAll(const std::vector<int> &times)
  {
    // times must be no longer than meet; a negative entry leaves that meet as it is.
    for( size_t i = 0; i < times.size(); i++ )
      if( times[i] >= 0 )
      {
        ASSERT_TRUE(ZorMeetAssign(meet[i], cycle, times[i]));
      }
  }
  int Start(int i)
  {
    // -1 marks an unassigned meet; otherwise the meet's assigned time index.
    return ZorMeetAsst(meet[i]) == NULL ? -1 :
                                          ZorMeetAssignedTimeIndex(meet[i]);
  }
};

/*****************************************************************************/
/*                                                                           */
/*  Sub-tags and monitor grouping                                            */
/*                                                                           */
/*****************************************************************************/

TEST(SubTags, LabelsAndTags)
{
  // Labels in sub-tag order: entry i must equal ZorSubTagLabel(i), so the table's 23 entries track
  // the enum, and 23 is the first out-of-range value below.
  static const char *const labels[] = {"SplitEventsGroupMonitor",
    "DistributeSplitEventsGroupMonitor", "AssignTimeGroupMonitor",
    "PreferTimesGroupMonitor", "SpreadEventsGroupMonitor",
    "LinkEventsGroupMonitor", "OrderEventsGroupMonitor",
    "AssignResourceGroupMonitor", "PreferResourcesGroupMonitor",
    "AvoidSplitAssignmentsGroupMonitor", "AvoidClashesGroupMonitor",
    "AvoidUnavailableTimesGroupMonitor", "LimitIdleTimesGroupMonitor",
    "ClusterBusyTimesGroupMonitor", "LimitBusyTimesGroupMonitor",
    "LimitWorkloadGroupMonitor", "OrdinaryDemandGroupMonitor",
    "WorkloadDemandGroupMonitor", "KempeDemandGroupMonitor",
    "NodeTimeRepairGroupMonitor", "LayerTimeRepairGroupMonitor",
    "TaskingGroupMonitor", "AllDemandGroupMonitor"};
  for( int i = 0; i <= ZOR_SUBTAG_ALL_DEMAND; i++ )
    EXPECT_STREQ(ZorSubTagLabel(i), labels[i]) << i;
  // Pairs of (monitor tag, expected sub-tag): tag 0 gives 7 (AssignResourceGroupMonitor), tags 18
  // and 19 both give 16, and tags 16, 17 and 20 are not listed.
  static const int from_tag[][2] = {{0, 7}, {1, 2}, {2, 0}, {3, 1}, {4, 8},
    {5, 3}, {6, 9}, {7, 4}, {8, 5}, {9, 6}, {10, 10}, {11, 11}, {12, 12},
    {13, 13}, {14, 14}, {15, 15}, {18, 16}, {19, 16}};
  for( auto &p : from_tag )
    EXPECT_EQ(ZorSubTagFromTag((zor_monitor_tag) p[0]), p[1]) << p[0];
}

// The messages quote the value refused: -1 and 23 lie just outside the label range, and the
// timetable and evenness tags have no sub-tag.
TEST(SubTagsDeathTest, UnknownValues)
{
  EXPECT_DEATH(ZorSubTagLabel(23), "ZorSubTagLabel: sub_tag out of range");
  EXPECT_DEATH(ZorSubTagLabel(-1), "ZorSubTagLabel: sub_tag out of range");
  EXPECT_DEATH(ZorSubTagFromTag(ZOR_TIMETABLE_MONITOR_TAG),
    "ZorSubTagFromTag: unknown tag 16");
  EXPECT_DEATH(ZorSubTagFromTag(ZOR_EVENNESS_MONITOR_TAG),
    "ZorSubTagFromTag: unknown tag 20");
}

TEST_F(MovesFixture, AddSelfOrParentLinksOnceAndThroughGroup)
{
  Make({{1, "A"}, {1, "B"}}, {0, 0});
  ZOR_MONITOR m = Monitor(0);
  // g has the node time repair sub-tag, while m is added under the avoid clashes sub-tag, so which
  // parent is looked for depends on the argument and not on g.
  ZOR_GROUP_MONITOR g = ZorGroupMonitorMake(soln, ZOR_SUBTAG_NODE_TIME_REPAIR,
    ZorSubTagLabel(ZOR_SUBTAG_NODE_TIME_REPAIR));
  ZorMonitorAddSelfOrParent(m, ZOR_SUBTAG_AVOID_CLASHES, g);
  // Adding m a second time leaves one child, so repeated calls cannot duplicate a monitor in g.
  ZorMonitorAddSelfOrParent(m, ZOR_SUBTAG_AVOID_CLASHES, g);
  EXPECT_EQ(ZorGroupMonitorChildMonitorCount(g), 1);
  EXPECT_TRUE(ZorGroupMonitorHasChildMonitor(g, m));

  /* a monitor with a parent of the sub-tag joins through that parent */
  ZOR_MONITOR m2 = Monitor(1);
  // p has the avoid clashes sub-tag and holds m2, so adding m2 under that sub-tag puts p into g in
  // place of m2.
  ZOR_GROUP_MONITOR p =
    ZorGroupMonitorMake(soln, ZOR_SUBTAG_AVOID_CLASHES, "p");
  ZorGroupMonitorAddChildMonitor(p, m2);
  ZOR_GROUP_MONITOR found;
  EXPECT_TRUE(ZorMonitorHasParent(m2, ZOR_SUBTAG_AVOID_CLASHES, &found));
  EXPECT_EQ(found, p);
  // A parent is found only when its sub-tag matches; p does not count under the tasking sub-tag.
  EXPECT_FALSE(ZorMonitorHasParent(m2, ZOR_SUBTAG_TASKING, &found));
  ZorMonitorAddSelfOrParent(m2, ZOR_SUBTAG_AVOID_CLASHES, g);
  // The second call again finds p already in g, so g ends with exactly m and p.
  ZorMonitorAddSelfOrParent(m2, ZOR_SUBTAG_AVOID_CLASHES, g);
  EXPECT_EQ(ZorGroupMonitorChildMonitorCount(g), 2);
  EXPECT_TRUE(ZorGroupMonitorHasChildMonitor(g, (ZOR_MONITOR) p));
  EXPECT_FALSE(ZorGroupMonitorHasChildMonitor(g, m2));
}

TEST_F(MovesFixture, DeleteAllParentsRemovesEmptiedGroupsNotSoln)
{
  Make({{1, "A"}, {1, "B"}}, {0, 0});
  ZOR_MONITOR m = Monitor(0);
  /* m below g1 below g2 below the solution; m also below the solution */
  ZOR_GROUP_MONITOR g1 = ZorGroupMonitorMake(soln, 0, "g1");
  ZOR_GROUP_MONITOR g2 = ZorGroupMonitorMake(soln, 0, "g2");
  ZOR_GROUP_MONITOR keep = ZorGroupMonitorMake(soln, 0, "keep");
  ZOR_MONITOR other = Monitor(1);
  ZorGroupMonitorAddChildMonitor(g1, m);
  ZorGroupMonitorAddChildMonitor(g2, (ZOR_MONITOR) g1);
  // The solution is used as a group monitor here, so g2 becomes one of its children.
  ZorGroupMonitorAddChildMonitor((ZOR_GROUP_MONITOR) soln, (ZOR_MONITOR) g2);
  ZorGroupMonitorAddChildMonitor(keep, m);
  ZorGroupMonitorAddChildMonitor(keep, other);
  // Both counts are taken first so that the final check holds whether or not m was already a
  // direct child of the solution.
  int soln_children =
    ZorGroupMonitorChildMonitorCount((ZOR_GROUP_MONITOR) soln);
  int m_in_soln =
    ZorGroupMonitorHasChildMonitor((ZOR_GROUP_MONITOR) soln, m) ? 1 : 0;
  // Deleting m's parents empties g1, which removes g1 from g2 and so empties g2 too; the solution
  // is left in place even when one of its children goes.
  ZorMonitorDeleteAllParentsRecursive(m);
  EXPECT_EQ(ZorMonitorParentMonitorCount(m), 0);
  /* g1 and g2 were emptied and deleted; g2 left the solution, which
     stays; keep still holds other */
  EXPECT_EQ(ZorGroupMonitorChildMonitorCount((ZOR_GROUP_MONITOR) soln),
    soln_children - 1 - m_in_soln);
  // keep still holds other, so only groups left empty are deleted.
  EXPECT_EQ(ZorGroupMonitorChildMonitorCount(keep), 1);
  EXPECT_TRUE(ZorGroupMonitorHasChildMonitor(keep, other));
}

} // namespace

namespace {

/*****************************************************************************/
/*                                                                           */
/*  Meet merging                                                             */
/*                                                                           */
/*****************************************************************************/

const std::string kOneMeetE1 =
  "<SplitEventsConstraint Id=\"S\"><Name>S</Name><Required>true</Required>"
  "<Weight>1</Weight><CostFunction>Linear</CostFunction><AppliesTo><Events>"
  "<Event Reference=\"E1\"/></Events></AppliesTo><MinimumDuration>1"
  "</MinimumDuration><MaximumDuration>3</MaximumDuration><MinimumAmount>1"
  "</MinimumAmount><MaximumAmount>1</MaximumAmount></SplitEventsConstraint>\n";

struct MergeCase {
  const char *name;
  bool one_meet_wanted;   /* E1 wants a single meet */
  std::vector<int> times; /* start of each of E1's three meets, -1 none */
  // (start, duration) of each of E1's meets after merging, sorted; -1 is the start of an
  // unassigned meet.
  std::vector<std::pair<int, int>> after; /* (start, duration), by start */
};

TEST_F(MovesFixture, MergeMeetsCases)
{
  // Meets at T3 and T4 touch and join into (3, 2), while T9 stays apart; without the one-meet
  // constraint the join is not cheaper and is undone; unassigned meets are never joined; starts 4,
  // 2 and 3 form the run T2..T4 and become one meet of 3 at T2.
  static const MergeCase cases[] = {
    {"JoinLowersCost", true, {3, 4, 9}, {{3, 2}, {9, 1}}},
    {"EqualCostUndone", false, {3, 4, 9}, {{3, 1}, {4, 1}, {9, 1}}},
    {"UntimedLeftAlone", true, {-1, -1, 9}, {{-1, 1}, {-1, 1}, {9, 1}}},
    {"RunOfThreeJoined", true, {4, 2, 3}, {{2, 3}}},
  };
  for( const MergeCase &c : cases )
  {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh solution, because the splits below need E1 as one meet of
    // duration 3.
    if( soln != NULL )
      ZorSolnDelete(soln);
    meet.clear();
    Make({{3, "A"}}, {-1}, c.one_meet_wanted ? kOneMeetE1 : "");
    ZOR_MEET m1, m2, m3, rest;
    // The first split gives durations 1 and 2, the second splits the 2 into 1 and 1: three meets
    // of duration 1.
    ASSERT_TRUE(ZorMeetSplit(meet[0], 1, true, &m1, &rest));
    ASSERT_TRUE(ZorMeetSplit(rest, 1, true, &m2, &m3));
    ZOR_MEET ms[3] = {m1, m2, m3};
    for( int i = 0; i < 3; i++ )
      if( c.times[i] >= 0 )
      {
        ASSERT_TRUE(ZorMeetAssign(ms[i], cycle, c.times[i]));
      }
    zor_cost before = ZorSolnCost(soln);
    ZorMergeMeets(soln);
    // Merging may leave the cost unchanged but never raises it.
    EXPECT_LE(ZorSolnCost(soln), before);
    ZOR_EVENT e = ZorInstanceEvent(ins, 0);
    std::vector<std::pair<int, int>> got;
    for( int i = 0; i < ZorEventMeetCount(soln, e); i++ )
    {
      ZOR_MEET m = ZorEventMeet(soln, e, i);
      got.push_back({ZorMeetAsst(m) == NULL ? -1 : ZorMeetAssignedTimeIndex(m),
        ZorMeetDuration(m)});
    }
    // The order of an event's meets is not fixed, so both sides are compared sorted.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.after);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Meet moves                                                               */
/*                                                                           */
/*****************************************************************************/

/* the three moves of one meet, by kind */
enum MoveKind {
  kBasic,
  kEjecting,
  kKempe
};

// basic is preset to true because ZorBasicMeetMove has no such out-parameter; a basic move
// therefore always reports itself as basic.
bool DoMove(MoveKind kind, ZOR_MEET m, ZOR_MEET target, int offset, int *demand,
  bool *basic, ZOR_KEMPE_STATS ks = NULL)
{
  *basic = true;
  switch( kind )
  {
    case kBasic:
      return ZorBasicMeetMove(m, target, offset, false, demand);
    case kEjecting:
      return ZorEjectingMeetMove(m, target, offset, false, demand, basic);
    default:
      // Any kind other than basic and ejecting is a Kempe move; ks may be NULL.
      return ZorKempeMeetMove(m, target, offset, false, demand, basic, ks);
  }
}

TEST_F(MovesFixture, MoveToOwnPlaceIsFalseForAllThree)
{
  // E1 (teacher A) at T2 and E2 (no teacher) at T3; each is moved to the place it already has.
  Make({{1, "A"}, {1, ""}}, {2, 3}, "", true);
  ZorKempeDemandGroupMonitorMake(soln);
  for( MoveKind k : {kBasic, kEjecting, kKempe} )
    for( int i : {0, 1} )
    {
      // demand starts at -1 so that the check below shows it is set to 0 even when the move
      // returns false.
      int demand = -1;
      bool basic;
      EXPECT_FALSE(DoMove(k, meet[i], cycle, 2 + i, &demand, &basic)) << k;
      EXPECT_EQ(demand, 0);
      EXPECT_EQ(Start(i), 2 + i);
    }
}

TEST_F(MovesFixture, WithoutPreassignedTaskMovesActAsBasic)
{
  Make({{2, ""}, {1, ""}}, {0, 5}, "", true);
  ZOR_KEMPE_STATS ks = ZorKempeStatsMake();
  for( MoveKind k : {kBasic, kEjecting, kKempe} )
  {
    int demand;
    bool basic;
    // The target alternates with the current start, 0 to 3, then 3 to 0, then 0 to 3, so each of
    // the three moves is a real change.
    int to = Start(0) == 0 ? 3 : 0;
    EXPECT_TRUE(DoMove(k, meet[0], cycle, to, &demand, &basic, ks)) << k;
    EXPECT_EQ(Start(0), to);
    EXPECT_EQ(demand, ZorMeetDemand(meet[0]));
    EXPECT_TRUE(basic);
  }
  /* the Kempe move recorded one step and one phase */
  EXPECT_EQ(ZorKempeStatsStepHistoMax(ks), 1);
  EXPECT_EQ(ZorKempeStatsStepHistoFrequency(ks, 1), 1);
  EXPECT_EQ(ZorKempeStatsPhaseHistoFrequency(ks, 1), 1);
  ZorKempeStatsDelete(ks);
}

/* E1 (teacher A) at T0 moves to T1, where E2 (teacher A) is */
TEST_F(MovesFixture, BusyPreassignedResourceEjectsOrSwaps)
{
  for( MoveKind k : {kEjecting, kKempe} )
  {
    SCOPED_TRACE(k);
    if( soln != NULL )
      ZorSolnDelete(soln);
    meet.clear();
    // E1 and E2 both use teacher A, at T0 and T1, so moving E1 to T1 meets E2.
    Make({{1, "A"}, {1, "A"}}, {0, 1}, "", true);
    ZorKempeDemandGroupMonitorMake(soln);
    ZOR_KEMPE_STATS ks = ZorKempeStatsMake();
    int demand;
    bool basic;
    // The mark lets ZorMarkEnd undo every change, so the starts can be checked back at 0 and 1 for
    // either kind.
    ZOR_MARK mark = ZorMarkBegin(soln);
    EXPECT_TRUE(DoMove(k, meet[0], cycle, 1, &demand, &basic, ks));
    EXPECT_FALSE(basic);
    EXPECT_EQ(Start(0), 1);
    // Ejecting unassigns E2 and counts only E1's demand, 1; Kempe sends E2 to T0 instead, counting
    // 2, and records one chain of two steps in two phases.
    if( k == kEjecting )
    {
      EXPECT_EQ(Start(1), -1);
      EXPECT_EQ(demand, 1);
    }
    else
    {
      EXPECT_EQ(Start(1), 0);
      EXPECT_EQ(demand, 2);
      EXPECT_EQ(ZorKempeStatsStepHistoFrequency(ks, 2), 1);
      EXPECT_EQ(ZorKempeStatsPhaseHistoFrequency(ks, 2), 1);
    }
    // Either way, teacher A ends without a clash in the matching.
    EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 0);
    ZorMarkEnd(mark, true);
    EXPECT_EQ(Start(0), 0);
    EXPECT_EQ(Start(1), 1);
    ZorKempeStatsDelete(ks);
  }
}

/* E1 (teacher A) at T0 moves into E3 (a meet of 2 at T0) at offset 1,
   where E2 (teacher A) lies at T1 directly in the cycle meet */
TEST_F(MovesFixture, CompetitorOnAnotherTargetFailsBoth)
{
  for( MoveKind k : {kEjecting, kKempe} )
  {
    SCOPED_TRACE(k);
    if( soln != NULL )
      ZorSolnDelete(soln);
    meet.clear();
    // E3 (duration 2) covers T0..T1, so offset 1 inside it is T1, where E2 holds A directly in the
    // cycle meet rather than inside E3.
    Make({{1, "A"}, {1, "A"}, {2, ""}}, {3, 1, 0}, "", true);
    ZorKempeDemandGroupMonitorMake(soln);
    int demand;
    bool basic;
    ZOR_MARK mark = ZorMarkBegin(soln);
    // The move fails for both kinds, and after the undo E1 and E2 keep T3 and T1.
    EXPECT_FALSE(DoMove(k, meet[0], meet[2], 1, &demand, &basic));
    ZorMarkEnd(mark, true);
    EXPECT_EQ(Start(0), 3);
    EXPECT_EQ(Start(1), 1);
  }
}

/* A is unavailable at T5: moving E1 (teacher A) there raises workload
   demand competitors */
TEST_F(MovesFixture, WorkloadCompetitorsFail)
{
  for( MoveKind k : {kEjecting, kKempe} )
  {
    SCOPED_TRACE(k);
    if( soln != NULL )
      ZorSolnDelete(soln);
    meet.clear();
    Make({{1, "A"}}, {0}, kUnavailableAT5, true);
    ZorKempeDemandGroupMonitorMake(soln);
    int demand;
    bool basic;
    ZOR_MARK mark = ZorMarkBegin(soln);
    // T5 is unavailable to A, so moving E1 there fails for both kinds and E1 keeps T0.
    EXPECT_FALSE(DoMove(k, meet[0], cycle, 5, &demand, &basic));
    ZorMarkEnd(mark, true);
    EXPECT_EQ(Start(0), 0);
  }
}

/* E1 (A) moves from T0 to T3, into E2 (A, B) at T2..T3; no mirror frame
   fits in the cycle meet, so the segment T0..T3 rotates: E2 goes to
   T0..T1, where E3 is at T1; E3 goes to T3.  With teacher A, E3 meets E1
   there, moved in the first phase: the chain fails.  With B alone the
   chain ends. */
TEST_F(MovesFixture, KempeChainPhases)
{
  static const struct {
    const char *e3;
    bool res;
  } cases[] = {{"AB", false}, {"B", true}};
  for( auto &c : cases )
  {
    SCOPED_TRACE(c.e3);
    if( soln != NULL )
      ZorSolnDelete(soln);
    meet.clear();
    // E1 (A, 1) at T0, E2 (A and B, 2) at T2..T3, and E3 at T1 with teacher A and B, or B alone.
    Make({{1, "A"}, {2, "AB"}, {1, c.e3}}, {0, 2, 1}, "", true);
    ZorKempeDemandGroupMonitorMake(soln);
    ZOR_KEMPE_STATS ks = ZorKempeStatsMake();
    int demand;
    bool basic;
    ZOR_MARK mark = ZorMarkBegin(soln);
    EXPECT_EQ(ZorKempeMeetMove(meet[0], cycle, 3, false, &demand, &basic, ks),
      c.res);
    EXPECT_FALSE(basic);
    if( c.res )
    {
      // On success E1 ends at T3, E2 at T0..T1 and E3 at T3: one chain of three steps in three
      // phases.
      EXPECT_EQ(Start(0), 3);
      EXPECT_EQ(Start(1), 0);
      EXPECT_EQ(Start(2), 3);
      EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 0);
      EXPECT_EQ(ZorKempeStatsStepHistoFrequency(ks, 3), 1);
      EXPECT_EQ(ZorKempeStatsPhaseHistoFrequency(ks, 3), 1);
    }
    else
      EXPECT_EQ(ZorKempeStatsStepHistoTotal(ks), 0);
    // Undone in both cases, so the original starts T0, T2 and T1 come back.
    ZorMarkEnd(mark, true);
    EXPECT_EQ(Start(0), 0);
    EXPECT_EQ(Start(1), 2);
    EXPECT_EQ(Start(2), 1);
    ZorKempeStatsDelete(ks);
  }
}

TEST(KempeStats, Histograms)
{
  ZOR_KEMPE_STATS ks = ZorKempeStatsMake();
  EXPECT_EQ(ZorKempeStatsStepHistoMax(ks), 0);
  EXPECT_EQ(ZorKempeStatsStepHistoTotal(ks), 0);
  // A NULL stats object is accepted and records nothing, as the totals below show.
  ZorKempeStatsOneEntry(NULL, 3, 2);
  ZorKempeStatsOneEntry(ks, 1, 1);
  ZorKempeStatsOneEntry(ks, 3, 2);
  ZorKempeStatsOneEntry(ks, 3, 2);
  // Entries (steps, phases) of (1, 1), (3, 2) and (3, 2): step maximum 3, frequencies 1, 0 and 2,
  // step average (1 + 3 + 3) / 3 = 7/3; phase maximum 2, phase average (1 + 2 + 2) / 3 = 5/3.
  EXPECT_EQ(ZorKempeStatsStepHistoMax(ks), 3);
  EXPECT_EQ(ZorKempeStatsStepHistoFrequency(ks, 1), 1);
  EXPECT_EQ(ZorKempeStatsStepHistoFrequency(ks, 2), 0);
  EXPECT_EQ(ZorKempeStatsStepHistoFrequency(ks, 3), 2);
  EXPECT_EQ(ZorKempeStatsStepHistoTotal(ks), 3);
  EXPECT_FLOAT_EQ(ZorKempeStatsStepHistoAverage(ks), 7.0f / 3.0f);
  EXPECT_EQ(ZorKempeStatsPhaseHistoMax(ks), 2);
  EXPECT_EQ(ZorKempeStatsPhaseHistoTotal(ks), 3);
  EXPECT_FLOAT_EQ(ZorKempeStatsPhaseHistoAverage(ks), 5.0f / 3.0f);
  ZorKempeStatsDelete(ks);
}

TEST(KempeStatsDeathTest, EmptyAndOutOfRange)
{
  ZOR_KEMPE_STATS ks = ZorKempeStatsMake();
  EXPECT_DEATH(ZorKempeStatsStepHistoAverage(ks),
    "ZorKempeStatsStepHistoAverage: no steps");
  EXPECT_DEATH(ZorKempeStatsPhaseHistoAverage(ks),
    "ZorKempeStatsPhaseHistoAverage: no phases");
  // After the single entry (2, 1), step counts 1 and 2 are valid and phase count 1 is the only
  // valid one, so step 3 and phase 2 are out of range.
  ZorKempeStatsOneEntry(ks, 2, 1);
  EXPECT_DEATH(ZorKempeStatsStepHistoFrequency(ks, 0),
    "ZorKempeStatsStepHistoFrequency: step_count < 1");
  EXPECT_DEATH(ZorKempeStatsStepHistoFrequency(ks, 3),
    "step_count > ZorKempeStatsStepHistoMax");
  EXPECT_DEATH(ZorKempeStatsPhaseHistoFrequency(ks, 2),
    "phase_count > ZorKempeStatsPhaseHistoMax");
  ZorKempeStatsDelete(ks);
}

TEST(KempeFrames, Overlap)
{
  // a and b are two distinct meet values for frames; frames of different meets are expected never
  // to overlap.
  ZOR_MEET a = (ZOR_MEET) 0x10, b = (ZOR_MEET) 0x20;
  static const struct {
    int lo1, hi1, lo2, hi2;
    bool res;
  } cases[] = {{0, 2, 2, 4, false}, {0, 3, 2, 4, true}, {2, 4, 0, 2, false},
    {1, 2, 0, 5, true}, {0, 5, 5, 6, false}};
  for( auto &c : cases )
  {
    EXPECT_EQ(IntervalsOverlap(c.lo1, c.hi1, c.lo2, c.hi2), c.res);
    EXPECT_EQ(ZorKempeFramesOverlap({a, c.lo1, c.hi1}, {a, c.lo2, c.hi2}),
      c.res);
    EXPECT_FALSE(ZorKempeFramesOverlap({a, c.lo1, c.hi1}, {b, c.lo2, c.hi2}));
  }
}

} // namespace

namespace {

/*****************************************************************************/
/*                                                                           */
/*  Node meet swaps and regular assignment                                   */
/*                                                                           */
/*****************************************************************************/

/* a node holding the given meets, below parent when it is not NULL */
ZOR_NODE NodeOf(ZOR_SOLN soln, std::vector<ZOR_MEET> ms, ZOR_NODE parent = NULL)
{
  ZOR_NODE n = ZorNodeMake(soln);
  for( ZOR_MEET m : ms )
    EXPECT_TRUE(ZorNodeAddMeet(n, m));
  if( parent != NULL )
  {
    // The parent link is checked, so the node test fails if a node cannot be placed under root.
    EXPECT_TRUE(ZorNodeAddParent(n, parent));
  }
  return n;
}

TEST_F(MovesFixture, NodeMeetSwap)
{
  /* N1 = {E1 (2), E2 (1)}, N2 = {E3 (1), E4 (2)}, N3 = {E5 (2), E6 (1)} */
  Make({{2, ""}, {1, ""}, {1, ""}, {2, ""}, {2, ""}, {1, ""}}, {});
  ZOR_NODE root = NodeOf(soln, {cycle});
  ZOR_NODE n1 = NodeOf(soln, {meet[0], meet[1]}, root);
  ZOR_NODE n2 = NodeOf(soln, {meet[2], meet[3]}, root);
  ZOR_NODE n3 = NodeOf(soln, {meet[4], meet[5]}, root);
  // Starts E1 0, E2 2, E3 3, E4 4, E5 6, E6 8.
  AssignAll({0, 2, 3, 4, 6, 8});
  // A node cannot swap its meets with itself.
  EXPECT_FALSE(ZorNodeMeetSwap(n1, n1));
  // N1's durations run 2, 1 and N2's run 1, 2, so the check refuses and the failed swap leaves E1
  // at 0 and E3 at 3.
  EXPECT_FALSE(ZorNodeMeetSwapCheck(n1, n2)); /* 2-1 against 1-2 */
  EXPECT_FALSE(ZorNodeMeetSwap(n1, n2));
  EXPECT_EQ(Start(0), 0);
  EXPECT_EQ(Start(2), 3);
  ZOR_MARK mark = ZorMarkBegin(soln);
  // N1 and N3 have the same durations in the same order, so the meets trade starts: E1 takes 6, E2
  // takes 8, E5 takes 0 and E6 takes 2.
  EXPECT_TRUE(ZorNodeMeetSwap(n1, n3));
  EXPECT_EQ(Start(0), 6);
  EXPECT_EQ(Start(1), 8);
  EXPECT_EQ(Start(4), 0);
  EXPECT_EQ(Start(5), 2);
  ZorMarkEnd(mark, true);
  EXPECT_EQ(Start(0), 0);
  EXPECT_EQ(Start(4), 6);
}

TEST_F(MovesFixture, NodeMeetRegularAssign)
{
  /* N1 = {E1 (1), E2 (2)} unassigned; sibling N2 = {E3 (2), E4 (1)} */
  static const struct {
    int e4_time;
    bool res;
  } cases[] = {{7, true}, {-1, false}};
  for( auto &c : cases )
  {
    if( soln != NULL )
      ZorSolnDelete(soln);
    meet.clear();
    Make({{1, ""}, {2, ""}, {2, ""}, {1, ""}}, {});
    ZOR_NODE root = NodeOf(soln, {cycle});
    ZOR_NODE n1 = NodeOf(soln, {meet[0], meet[1]}, root);
    ZOR_NODE n2 = NodeOf(soln, {meet[2], meet[3]}, root);
    // E3 (duration 2) at T4, and E4 (duration 1) at T7 or unassigned.
    AssignAll({-1, -1, 4, c.e4_time});
    // Each N1 meet takes the start of the N2 meet with its duration: E1 takes T7 from E4 and E2
    // takes T4 from E3; with E4 unassigned the call fails and N1 stays unassigned.
    EXPECT_EQ(ZorNodeMeetRegularAssign(n1, n2), c.res);
    EXPECT_EQ(Start(0), c.res ? 7 : -1);
    EXPECT_EQ(Start(1), c.res ? 4 : -1);
    if( c.res )
    {
      // Unassigning the node clears the starts of both of its meets.
      ZorNodeMeetUnAssign(n1);
      EXPECT_EQ(Start(0), -1);
      EXPECT_EQ(Start(1), -1);
    }
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Meet set repair and fuzzy meet moves                                     */
/*                                                                           */
/*****************************************************************************/

TEST_F(MovesFixture, MeetSetOnlyOldPlacesIsFalseWithoutChange)
{
  // E1 and E2 both use A but at T0 and T1, so they do not clash; E3 uses B at T5.
  Make({{1, "A"}, {1, "A"}, {1, "B"}}, {0, 1, 5}, "", true);
  // The second argument is the limit of 2 meets that the set will take.
  ZOR_MEET_SET_SOLVE ms = ZorMeetSetSolveBegin(soln, 2);
  ZorMeetSetSolveAddMeet(ms, meet[0]);
  ZorMeetSetSolveAddMeet(ms, meet[0]);
  ZorMeetSetSolveAddMeet(ms, meet[1]);
  ZorMeetSetSolveAddMeet(ms, meet[2]); /* beyond the limit */
  zor_cost before = ZorSolnCost(soln);
  // No better placement is found, so the result is false and no meet moves.
  EXPECT_FALSE(ZorMeetSetSolveEnd(ms));
  EXPECT_EQ(ZorSolnCost(soln), before);
  EXPECT_EQ(Start(0), 0);
  EXPECT_EQ(Start(1), 1);
  EXPECT_EQ(Start(2), 5);
}

/* E1 (A, 2) at T0 clashes with E3 (A) at T1; E2 (2, no teacher) at T2 or
   E2 (1) at T3.  Touching runs [0, 2) and [2, 4) merge, so E1 can move to
   T2; [0, 2) and [3, 4) stay apart, and E1 has nowhere else to go. */
TEST_F(MovesFixture, MeetSetRangesMergeWhenTouching)
{
  static const struct {
    int e2_durn, e2_time;
    bool res;
  } cases[] = {{2, 2, true}, {1, 3, false}};
  for( auto &c : cases )
  {
    if( soln != NULL )
      ZorSolnDelete(soln);
    meet.clear();
    // E1 (A, duration 2) covers T0..T1 and clashes with E3 (A) at T1; the second event sits at T2
    // or T3 depending on the case.
    Make({{2, "A"}, {c.e2_durn, ""}, {1, "A"}}, {0, c.e2_time, 1}, "", true);
    zor_cost before = ZorSolnCost(soln);
    // The set of E1 and E2 is limited to 4 meets.
    ZOR_MEET_SET_SOLVE ms = ZorMeetSetSolveBegin(soln, 4);
    ZorMeetSetSolveAddMeet(ms, meet[0]);
    ZorMeetSetSolveAddMeet(ms, meet[1]);
    EXPECT_EQ(ZorMeetSetSolveEnd(ms), c.res) << c.e2_durn;
    if( c.res )
    {
      EXPECT_LT(ZorSolnCost(soln), before);
      // On success E1 and E2 trade runs: E1 moves to T2 and E2 moves to T0.
      EXPECT_EQ(Start(0), 2);
      EXPECT_EQ(Start(1), 0);
    }
    else
    {
      EXPECT_EQ(ZorSolnCost(soln), before);
      EXPECT_EQ(Start(0), 0);
      EXPECT_EQ(Start(1), c.e2_time);
    }
  }
}

TEST_F(MovesFixture, FuzzyMeetMove)
{
  /* E1 (A) at T0 clashes with E2 (A); E3 (B) at T3.  Depth 0 re-solves E1
     alone within its own run, which cannot be cheaper */
  Make({{1, "A"}, {1, "A"}, {1, "B"}}, {0, 0, 3}, "", true);
  // E1 and E2 both hold A at T0, so the solution starts with a clash that this fuzzy move does not
  // remove.
  zor_cost before = ZorSolnCost(soln);
  EXPECT_FALSE(ZorFuzzyMeetMove(meet[0], cycle, 3, 4, 0, 12));
  EXPECT_EQ(ZorSolnCost(soln), before);
  EXPECT_EQ(Start(0), 0);
  // E3 starts at T3: within the cycle meet it passes the check with offset 0 and width 3 but fails
  // it with width 2, and E1 is not a meet it lies in.
  EXPECT_TRUE(ZorMeetWithinWidth(meet[2], cycle, 0, 3));
  EXPECT_FALSE(ZorMeetWithinWidth(meet[2], cycle, 0, 2));
  EXPECT_FALSE(ZorMeetWithinWidth(meet[2], meet[0], 3, 2));
  MArray(ZOR_RESOURCE) rs;
  MArrayInit(rs);
  // E1 and E2 both hold A, so rs gets one entry: a resource already present is not added again.
  ZorMeetAddResources(meet[0], &rs);
  ZorMeetAddResources(meet[1], &rs);
  EXPECT_EQ(MArraySize(rs), 1);
  MArrayFree(rs);
}

/*****************************************************************************/
/*                                                                           */
/*  Layer-node matching repair                                               */
/*                                                                           */
/*****************************************************************************/

const std::string kE1PrefersT1 =
  "<PreferTimesConstraint Id=\"P\"><Name>P</Name><Required>false</Required>"
  "<Weight>1</Weight><CostFunction>Linear</CostFunction><AppliesTo><Events>"
  "<Event Reference=\"E1\"/></Events></AppliesTo><Times><Time Reference="
  "\"T1\"/></Times></PreferTimesConstraint>\n";

/* child nodes of a root holding the cycle meet, one per event */
TEST_F(MovesFixture, LayerNodeMatchingRepair)
{
  static const struct {
    const char *name;
    std::vector<Ev> evs;
    bool res;
    std::vector<int> after;
  } cases[] = {
    /* E1 and E2 of one shape (teacher A, 1): their places swap */
    {"SameShapeSwaps", {{1, "A"}, {1, "A"}}, true, {1, 0}},
    /* all shapes different: nothing to match, no part layer at all */
    {"AllShapesDifferent", {{1, "A"}, {2, "A"}}, false, {0, 1}},
    /* a lone node of its shape makes no part layer */
    {"SingleNodeShapes", {{1, "A"}, {1, "B"}}, false, {0, 1}},
  };
  for( auto &c : cases )
  {
    SCOPED_TRACE(c.name);
    if( soln != NULL )
      ZorSolnDelete(soln);
    meet.clear();
    // E1 softly prefers T1, so while it is at T0 the solution has a soft cost for the repair to
    // lower.
    Make(c.evs, {}, kE1PrefersT1);
    ZOR_NODE root = NodeOf(soln, {cycle});
    // Each meet gets its own child node under root.
    for( ZOR_MEET m : meet )
      NodeOf(soln, {m}, root);
    // E1 at T0 and E2 at T1.
    AssignAll({0, 1});
    zor_cost before = ZorSolnCost(soln);
    // Only nodes of one shape are matched, so only the first case, where E1 and E2 can swap
    // places, lowers the cost.
    EXPECT_EQ(ZorLayerNodeMatchingNodeRepairTimes(root), c.res);
    // Whatever the outcome, the repair leaves no child layers behind.
    EXPECT_EQ(ZorNodeChildLayerCount(root), 0);
    std::vector<int> got = {Start(0), Start(1)};
    EXPECT_EQ(got, c.after);
    if( c.res )
      EXPECT_LT(ZorSolnCost(soln), before);
    else
      EXPECT_EQ(ZorSolnCost(soln), before);
  }
}

TEST_F(MovesFixture, LayerNodeMatchingLayerRepairWithoutPartLayers)
{
  Make({{1, "A"}, {2, "A"}}, {}, kE1PrefersT1);
  ZOR_NODE root = NodeOf(soln, {cycle});
  ZOR_LAYER layer = ZorLayerMake(root);
  // The layer holds only E1's node, and no other node of its shape is there to form a part layer,
  // so E1 stays at T0.
  ZorLayerAddChildNode(layer, NodeOf(soln, {meet[0]}, root));
  AssignAll({0, 1});
  EXPECT_FALSE(ZorLayerNodeMatchingLayerRepairTimes(layer));
  EXPECT_EQ(Start(0), 0);
}

/*****************************************************************************/
/*                                                                           */
/*  Tree search repair                                                       */
/*                                                                           */
/*****************************************************************************/

TEST_F(MovesFixture, TreeSearchRepair)
{
  static const struct {
    const char *name;
    std::vector<Ev> evs;
    std::vector<int> times;
    std::string extra;
    bool res;
  } cases[] = {
    {"ClashParted", {{1, "A"}, {2, "A"}, {1, "B"}}, {0, 0, 0}, "", true},
    {"AlreadyBest", {{1, "A"}, {2, "A"}}, {0, 1}, "", false},
    {"UnavailableTimeLeft", {{1, "A"}, {1, "B"}}, {5, 0}, kUnavailableAT5,
      true},
  };
  for( auto &c : cases )
  {
    SCOPED_TRACE(c.name);
    if( soln != NULL )
      ZorSolnDelete(soln);
    meet.clear();
    // ClashParted puts A's E1 and E2 together at T0; AlreadyBest has them apart at T0 and T1;
    // UnavailableTimeLeft has E1 at T5, which A cannot attend.
    Make(c.evs, c.times, c.extra, true);
    zor_cost before = ZorSolnCost(soln);
    // True only when the repair lowers the cost; the cost never rises.
    EXPECT_EQ(ZorTreeSearchRepairTimes(soln, NULL, false), c.res);
    EXPECT_LE(ZorSolnCost(soln), before);
    if( c.res )
    {
      // Each case that improves ends with no hard cost left.
      EXPECT_EQ(ZorHardCost(ZorSolnCost(soln)), 0);
    }
    // Every meet stays assigned: repair moves meets but never leaves one without a time.
    for( size_t i = 0; i < c.evs.size(); i++ )
      EXPECT_GE(Start((int) i), 0) << i;
    /* only defective resources: nothing left to do */
    EXPECT_FALSE(ZorTreeSearchRepairTimes(soln, NULL, true));
  }
}

} // namespace
