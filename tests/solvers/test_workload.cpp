/*
 * test_workload.cpp - the workload requirements of every resource, read
 * off the workload demand monitors each resource ends up with.
 *
 * The instance: times T0 .. T3, the group Early = {T0, T1}, teachers A
 * and B; each case adds its own events and constraints.  A requirement of
 * n busy times over a group of g times shows as g - n workload demand
 * monitors over that group.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/test_support.h"

namespace {

const char *const kTimes =
  "<TimeGroups><TimeGroup Id=\"Early\"><Name>Early</Name></TimeGroup>"
  "</TimeGroups>\n"
  "<Time Id=\"T0\"><Name>T0</Name><TimeGroups><TimeGroup Reference=\"Early\"/>"
  "</TimeGroups></Time>\n"
  "<Time Id=\"T1\"><Name>T1</Name><TimeGroups><TimeGroup Reference=\"Early\"/>"
  "</TimeGroups></Time>\n"
  "<Time Id=\"T2\"><Name>T2</Name></Time>\n"
  "<Time Id=\"T3\"><Name>T3</Name></Time>\n";

const char *const kResources =
  "<ResourceTypes><ResourceType Id=\"Teacher\"><Name>Teacher</Name>"
  "</ResourceType></ResourceTypes>\n"
  "<Resource Id=\"A\"><Name>A</Name><ResourceType Reference=\"Teacher\"/>"
  "</Resource>\n"
  "<Resource Id=\"B\"><Name>B</Name><ResourceType Reference=\"Teacher\"/>"
  "</Resource>\n";

/* An event of duration durn, preassigned to time (when not empty), with
   one teacher event resource, preassigned to teacher (when not empty),
   of the given workload (when not negative) */
std::string Event(const char *id, int durn, const char *time,
  const char *teacher, int workload)
{
  std::string res = std::string("<Event Id=\"") + id + "\"><Name>" + id +
    "</Name><Duration>" + std::to_string(durn) + "</Duration>";
  if( *time != '\0' )
    res += std::string("<Time Reference=\"") + time + "\"/>";
  res += "<Resources><Resource";
  if( *teacher != '\0' )
    res += std::string(" Reference=\"") + teacher + "\"";
  res += "><Role>t</Role><ResourceType Reference=\"Teacher\"/>";
  if( workload >= 0 )
    res += "<Workload>" + std::to_string(workload) + "</Workload>";
  return res + "</Resource></Resources></Event>\n";
}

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

std::string LimitWorkload(const char *id, bool required, int weight, int max)
{
  return Head("LimitWorkloadConstraint", id, required, weight) +
    "<AppliesTo><Resources><Resource Reference=\"A\"/></Resources>"
    "</AppliesTo><Minimum>0</Minimum><Maximum>" +
    std::to_string(max) + "</Maximum></LimitWorkloadConstraint>\n";
}

std::string LimitBusy(const char *id, int weight, int max)
{
  return Head("LimitBusyTimesConstraint", id, true, weight) +
    "<AppliesTo><Resources><Resource Reference=\"A\"/></Resources>"
    "</AppliesTo><TimeGroups><TimeGroup Reference=\"Early\"/></TimeGroups>"
    "<Minimum>0</Minimum><Maximum>" +
    std::to_string(max) + "</Maximum></LimitBusyTimesConstraint>\n";
}

std::string Unavailable(const char *id, int weight, const char *time)
{
  return Head("AvoidUnavailableTimesConstraint", id, true, weight) +
    "<AppliesTo><Resources><Resource Reference=\"A\"/></Resources>"
    "</AppliesTo><Times><Time Reference=\"" +
    time +
    "\"/></Times>"
    "</AvoidUnavailableTimesConstraint>\n";
}

std::string Link(bool required, int weight)
{
  return Head("LinkEventsConstraint", "L", required, weight) +
    "<AppliesTo><EventGroups><EventGroup Reference=\"Both\"/></EventGroups>"
    "</AppliesTo></LinkEventsConstraint>\n";
}

/* the events E1 and E2 in an event group Both, for the link cases */
const char *const kBothGroup =
  "<EventGroups><EventGroup Id=\"Both\"><Name>Both</Name></EventGroup>"
  "</EventGroups>\n";

std::string WithBoth(const std::string &event)
{
  /* the event's groups come last among its children */
  std::string res = event;
  res.insert(res.rfind("</Event>"),
    "<EventGroups><EventGroup "
    "Reference=\"Both\"/></EventGroups>");
  return res;
}

std::string TimesOf(ZOR_TIME_GROUP tg)
{
  std::string res = "{";
  for( int i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
    res += std::string(i > 0 ? "," : "") + ZorTimeId(ZorTimeGroupTime(tg, i));
  return res + "}";
}

/* r's workload demand monitors, counted by time group in order of first
   appearance: "{T0}x1 {T0,T1,T2,T3}x2"; "" for none */
std::string DemandOf(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  std::vector<std::string> order;
  std::map<std::string, int> count;
  for( int i = 0; i < ZorSolnResourceMonitorCount(soln, r); i++ )
  {
    ZOR_MONITOR m = ZorSolnResourceMonitor(soln, r, i);
    if( ZorMonitorTag(m) != ZOR_WORKLOAD_DEMAND_MONITOR_TAG )
      continue;
    std::string key = TimesOf(
      ZorWorkloadDemandMonitorTimeGroup((ZOR_WORKLOAD_DEMAND_MONITOR) m));
    if( count[key]++ == 0 )
      order.push_back(key);
  }
  std::string res;
  for( const std::string &k : order )
    res += (res.empty() ? "" : " ") + k + "x" + std::to_string(count[k]);
  return res;
}

/* r's requirements in order: "3/{T0,T1,T2,T3}:LW" with the originating
   monitor's constraint Id */
std::string RequirementsOf(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  std::string res;
  for( int i = 0; i < ZorSolnMatchingWorkloadRequirementCount(soln, r); i++ )
  {
    int num;
    ZOR_TIME_GROUP tg;
    ZOR_MONITOR m;
    ZorSolnMatchingWorkloadRequirement(soln, r, i, &num, &tg, &m);
    res += (res.empty() ? "" : " ") + std::to_string(num) + "/" + TimesOf(tg) +
      ":" + ZorConstraintId(ZorMonitorConstraint(m));
  }
  return res;
}

ZOR_RESOURCE ResourceOf(ZOR_INSTANCE ins, const char *id)
{
  ZOR_RESOURCE r = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveResource(ins, id, &r)) << id;
  return r;
}

struct WorkloadCase {
  const char *name;
  std::string events;
  std::string constraints;
  const char *demand_a;       /* A's workload demand monitors */
  const char *requirements_a; /* A's requirements, in order */
};

/* the cases all instances share: E0 of duration 1 for teacher A */
TEST(WorkloadRequirements, ReadOffTheDemandMonitors)
{
  const std::string plain = Event("E0", 1, "", "A", -1);
  /* E1 and E2: one teacher, unpreassigned (domain {A, B}), workload 0 */
  const std::string odd1 = Event("E1", 1, "", "", 0);
  const std::string odd2 = Event("E2", 1, "", "", 0);
  const WorkloadCase cases[] = {
    {"WorkloadsEqualDurationsKeepNoCluster", plain + Event("E1", 2, "", "A", 2),
      LimitWorkload("LW", true, 1, 3), "{T0,T1,T2,T3}x1", "3/{T0,T1,T2,T3}:LW"},
    {"MaximumAtTimeCountGivesNothing", plain, LimitWorkload("LW", true, 1, 4),
      "", ""},
    {"RequiredWeightZeroGivesNothing", plain,
      Unavailable("U", 0, "T2") + LimitBusy("LB", 0, 0) +
        LimitWorkload("LW", true, 0, 1),
      "", ""},
    {"SoftGivesNothing", plain, LimitWorkload("LW", false, 5, 1), "", ""},
    {"BusyMaxZeroGivesOneZeroPerTime", plain, LimitBusy("LB", 1, 0),
      "{T0}x1 {T1}x1", "0/{T0}:LB 0/{T1}:LB"},
    {"BusyMaxBelowGroupSize", plain, LimitBusy("LB", 1, 1), "{T0,T1}x1",
      "1/{T0,T1}:LB"},
    {"BusyMaxAtGroupSizeGivesNothing", plain, LimitBusy("LB", 1, 2), "", ""},
    {"UnavailableTimes", plain, Unavailable("U", 1, "T2"), "{T2}x1",
      "0/{T2}:U"},
    {"HeavierFirstThenConstraintOrder", plain,
      Unavailable("U", 1, "T2") + Unavailable("V", 5, "T3") +
        LimitBusy("LB", 1, 1),
      "{T3}x1 {T2}x1 {T0,T1}x1", "0/{T3}:V 0/{T2}:U 1/{T0,T1}:LB"},
    /* two clusters of slack 1 each: 1 + 1 + 1 = 3 busy times */
    {"UnlinkedClustersAddTheirSlack", odd1 + odd2,
      LimitWorkload("LW", true, 1, 1), "{T0,T1,T2,T3}x1", "3/{T0,T1,T2,T3}:LW"},
    /* one merged cluster: its slack is the larger difference, 1 */
    {"RequiredLinkMerges", kBothGroup + WithBoth(odd1) + WithBoth(odd2),
      Link(true, 1) + LimitWorkload("LW", true, 1, 1), "{T0,T1,T2,T3}x2",
      "2/{T0,T1,T2,T3}:LW"},
    {"SoftLinkMergesNothing", kBothGroup + WithBoth(odd1) + WithBoth(odd2),
      Link(false, 1) + LimitWorkload("LW", true, 1, 1), "{T0,T1,T2,T3}x1",
      "3/{T0,T1,T2,T3}:LW"},
    {"RequiredLinkOfWeightZeroMergesNothing",
      kBothGroup + WithBoth(odd1) + WithBoth(odd2),
      Link(true, 0) + LimitWorkload("LW", true, 1, 1), "{T0,T1,T2,T3}x1",
      "3/{T0,T1,T2,T3}:LW"},
    {"OneTimeSharesACluster",
      Event("E1", 1, "T0", "", 0) + Event("E2", 1, "T0", "", 0),
      LimitWorkload("LW", true, 1, 1), "{T0,T1,T2,T3}x2", "2/{T0,T1,T2,T3}:LW"},
    {"TwoTimesTwoClusters",
      Event("E1", 1, "T0", "", 0) + Event("E2", 1, "T1", "", 0),
      LimitWorkload("LW", true, 1, 1), "{T0,T1,T2,T3}x1", "3/{T0,T1,T2,T3}:LW"},
    /* A alone: the single-resource sum, 1 + 1, beats the larger domain */
    {"SingleDomainsSum",
      Event("E1", 2, "T0", "A", 1) + Event("E2", 2, "T0", "A", 1) +
        Event("E3", 3, "T0", "", 0),
      LimitWorkload("LW", true, 1, 0), "{T0,T1,T2,T3}x2", "2/{T0,T1,T2,T3}:LW"},
    {"NegativeSlackGivesZero", Event("E1", 1, "", "A", 3),
      LimitWorkload("LW", true, 1, 1), "{T0,T1,T2,T3}x4", "0/{T0,T1,T2,T3}:LW"},
  };
  for( const WorkloadCase &wc : cases )
  {
    SCOPED_TRACE(wc.name);
    ZOR_INSTANCE ins = zor_test::MustRead(
      zor_test::InstanceXml(kTimes, kResources, wc.events, wc.constraints));
    ASSERT_NE(ins, nullptr);
    ZOR_SOLN soln = ZorSolnMake(ins);
    ZorSolnMatchingBegin(soln);
    ZorSolnMatchingSetWeight(soln, ZorCost(1, 0));
    ZorSolnMatchingAddAllWorkloadRequirements(soln);
    ZOR_RESOURCE a = ResourceOf(ins, "A"), b = ResourceOf(ins, "B");
    EXPECT_EQ(DemandOf(soln, a), wc.demand_a);
    EXPECT_EQ(RequirementsOf(soln, a), wc.requirements_a);
    EXPECT_EQ(DemandOf(soln, b), "");
    ZorSolnDelete(soln);
  }
}

/* A resource without qualifying monitors still has its list begun and
   ended, which removes the requirements it had. */
TEST(WorkloadRequirements, ResourceWithoutMonitorsLosesOldRequirements)
{
  ZOR_INSTANCE ins = zor_test::MustRead(
    zor_test::InstanceXml(kTimes, kResources, Event("E0", 1, "", "A", -1), ""));
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZorSolnMatchingBegin(soln);
  ZorSolnMatchingSetWeight(soln, ZorCost(1, 0));
  ZOR_RESOURCE b = ResourceOf(ins, "B");
  ZorSolnMatchingBeginWorkloadRequirements(soln, b);
  ZorSolnMatchingAddWorkloadRequirement(soln, b, 1,
    ZorInstanceFullTimeGroup(ins), NULL);
  ZorSolnMatchingEndWorkloadRequirements(soln, b);
  ASSERT_EQ(DemandOf(soln, b), "{T0,T1,T2,T3}x3");
  ZorSolnMatchingAddAllWorkloadRequirements(soln);
  EXPECT_EQ(ZorSolnMatchingWorkloadRequirementCount(soln, b), 0);
  EXPECT_EQ(DemandOf(soln, b), "");
  ZorSolnDelete(soln);
}

TEST(WorkloadRequirementsDeathTest, NeedsAMatching)
{
  ZOR_INSTANCE ins = zor_test::MustRead(
    zor_test::InstanceXml(kTimes, kResources, Event("E0", 1, "", "A", -1), ""));
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = ZorSolnMake(ins);
  EXPECT_DEATH(ZorSolnMatchingAddAllWorkloadRequirements(soln),
    "ZOR error: ZorSolnMatchingAddAllWorkloadRequirements: soln has no "
    "matching");
  ZorSolnDelete(soln);
}

} // namespace
