/*
 * test_event_monitor_data.cpp - the monitors of all sixteen constraint
 * kinds on the benchmark archives: every published solution costs in all
 * what expected-costs.tsv says and, kind by kind, what
 * expected-costs-by-kind.tsv says, and its report lists exactly the costed
 * constraint monitors but those of order events, whose costs add up per
 * kind.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>
#include "zor/zor.h"
#include "tests/support/test_support.h"
#include "tests/support/xhstt_data.h"

namespace {

/* The rows of expected-costs-by-kind.tsv: (file, solution index, kind) to
   (hard, soft). */
typedef std::map<std::tuple<std::string, int, std::string>, std::pair<int, int>>
  KindCosts;

const KindCosts &ExpectedKindCosts(bool *found)
{
  static KindCosts *costs = nullptr;
  static bool present = false;
  if( costs == nullptr )
  {
    costs = new KindCosts();
    std::ifstream in(zor_test::XhsttPath("expected-costs-by-kind.tsv"));
    present = in.good();
    std::string line;
    std::getline(in, line); /* the header */
    while( std::getline(in, line) )
    {
      std::vector<std::string> f;
      std::stringstream ss(line);
      std::string field;
      while( std::getline(ss, field, '\t') )
        f.push_back(field);
      if( f.size() != 6 )
        continue;
      (*costs)[std::make_tuple(f[0], std::stoi(f[2]), f[3])] =
        std::make_pair(std::stoi(f[4]), std::stoi(f[5]));
    }
  }
  *found = present;
  return *costs;
}

/* The rows of expected-costs.tsv: (file, solution index) to (hard,
   soft). */
typedef std::map<std::pair<std::string, int>, std::pair<int, int>> SolnCosts;

const SolnCosts &ExpectedSolnCosts(bool *found)
{
  static SolnCosts *costs = nullptr;
  static bool present = false;
  if( costs == nullptr )
  {
    costs = new SolnCosts();
    std::ifstream in(zor_test::XhsttPath("expected-costs.tsv"));
    present = in.good();
    std::string line;
    std::getline(in, line); /* the header */
    while( std::getline(in, line) )
    {
      std::vector<std::string> f;
      std::stringstream ss(line);
      std::string field;
      while( std::getline(ss, field, '\t') )
        f.push_back(field);
      if( f.size() != 5 )
        continue;
      (*costs)[std::make_pair(f[0], std::stoi(f[2]))] =
        std::make_pair(std::stoi(f[3]), std::stoi(f[4]));
    }
  }
  *found = present;
  return *costs;
}

/* The kind's name as the table writes it: the constraint element's name
   without "Constraint". */
std::string KindName(int tag)
{
  std::string res = ZorConstraintTagShow((zor_constraint_tag) tag);
  return res.substr(0, res.size() - strlen("Constraint"));
}

/* Archives live until the program ends, by design; kept reachable here. */
std::vector<ZOR_ARCHIVE> &kept_archives = *new std::vector<ZOR_ARCHIVE>();

ZOR_ARCHIVE ReadArchive(const std::string &path)
{
  FILE *fp = fopen(path.c_str(), "r");
  EXPECT_NE(fp, (FILE *) NULL) << path;
  if( fp == NULL )
    return NULL;
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  EXPECT_TRUE(ok) << path;
  if( !ok )
    return NULL;
  kept_archives.push_back(archive);
  return archive;
}

std::vector<ZOR_SOLN> Solns(ZOR_ARCHIVE archive)
{
  std::vector<ZOR_SOLN> res;
  for( int i = 0; i < ZorArchiveSolnGroupCount(archive); i++ )
  {
    ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(archive, i);
    for( int j = 0; j < ZorSolnGroupSolnCount(sg); j++ )
      res.push_back(ZorSolnGroupSoln(sg, j));
  }
  return res;
}

/* One Constraint of a report: the entity it is listed under, the
   constraint's Id and the cost written. */
typedef std::tuple<std::string, std::string, int> ReportEntry;

/* The Constraint entries under Report/<list>/<entity>. */
std::vector<ReportEntry> ReportEntries(YatElt report, const char *list)
{
  std::vector<ReportEntry> res;
  YatElt l, entity, c, cost;
  if( !YatContainsChild(report, list, &l) )
    return res;
  for( int i = 0; i < YatChildCount(l); i++ )
  {
    entity = YatChild(l, i);
    std::string ref = YatAttributeValue(entity, 0);
    for( int j = 0; j < YatChildCount(entity); j++ )
    {
      c = YatChild(entity, j);
      EXPECT_TRUE(YatContainsChild(c, "Cost", &cost));
      res.push_back(
        std::make_tuple(ref, YatAttributeValue(c, 0), atoi(YatText(cost))));
    }
  }
  return res;
}

/* Order events monitors are left out of reports. */
bool Reported(ZOR_MONITOR m)
{
  return ZorMonitorTag(m) <= ZOR_LIMIT_WORKLOAD_MONITOR_TAG &&
    ZorMonitorTag(m) != ZOR_ORDER_EVENTS_MONITOR_TAG;
}

/* The Id of what a reported monitor m is reported under. */
std::string ReportedUnder(ZOR_MONITOR m)
{
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR asam;
  switch( ZorMonitorTag(m) )
  {
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      /* the name a resource monitor applies to is its resource's; the
         report gives the Id */
      for( int i = 0;
           i < ZorInstanceResourceCount(ZorSolnInstance(ZorMonitorSoln(m)));
           i++ )
      {
        ZOR_RESOURCE r =
          ZorInstanceResource(ZorSolnInstance(ZorMonitorSoln(m)), i);
        for( int j = 0; j < ZorSolnResourceMonitorCount(ZorMonitorSoln(m), r);
             j++ )
          if( ZorSolnResourceMonitor(ZorMonitorSoln(m), r, j) == m )
            return ZorResourceId(r);
      }
      return "?";
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      return ZorEventId(
        ZorEventResourceEvent(ZorAssignResourceMonitorEventResource(
          (ZOR_ASSIGN_RESOURCE_MONITOR) m)));
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      return ZorEventId(
        ZorEventResourceEvent(ZorPreferResourcesMonitorEventResource(
          (ZOR_PREFER_RESOURCES_MONITOR) m)));
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      return ZorEventId(ZorAssignTimeMonitorEvent((ZOR_ASSIGN_TIME_MONITOR) m));
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      return ZorEventId(
        ZorSplitEventsMonitorEvent((ZOR_SPLIT_EVENTS_MONITOR) m));
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      return ZorEventId(ZorDistributeSplitEventsMonitorEvent(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m));
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      return ZorEventId(
        ZorPreferTimesMonitorEvent((ZOR_PREFER_TIMES_MONITOR) m));
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      asam = (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m;
      return ZorEventGroupId(ZorAvoidSplitAssignmentsConstraintEventGroup(
        ZorAvoidSplitAssignmentsMonitorConstraint(asam),
        ZorAvoidSplitAssignmentsMonitorEventGroupIndex(asam)));
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      return ZorEventGroupId(
        ZorSpreadEventsMonitorEventGroup((ZOR_SPREAD_EVENTS_MONITOR) m));
    default:
      return ZorEventGroupId(
        ZorLinkEventsMonitorEventGroup((ZOR_LINK_EVENTS_MONITOR) m));
  }
}

/* The report of soln against its monitors: Resources, Events and
   EventGroups list exactly the reported monitors of positive cost, each
   under its resource, event or event group, the costs written add up,
   kind by kind, to the solution's cost of the kind, and the report's two
   values are the solution's cost. */
void CheckReport(ZOR_SOLN soln, const std::string &what)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  std::string text = zor_test::Capture([&](FILE *fp) {
    YatFile kf = YatMakeFile(fp, 0, 2);
    ZorSolnWrite(soln, true, kf);
    YatFileFree(kf);
  });
  YatElt elt, report;
  YatErrorRecord ke = NULL;
  ASSERT_TRUE(YatReadString(text.c_str(), &elt, &ke)) << what;
  ASSERT_TRUE(YatContainsChild(elt, "Report", &report)) << what;
  YatElt value;
  ASSERT_TRUE(YatContainsChild(report, "InfeasibilityValue", &value));
  EXPECT_EQ(atoi(YatText(value)), ZorHardCost(ZorSolnCost(soln))) << what;
  ASSERT_TRUE(YatContainsChild(report, "ObjectiveValue", &value));
  EXPECT_EQ(atoi(YatText(value)), ZorSoftCost(ZorSolnCost(soln))) << what;
  std::vector<ReportEntry> got = ReportEntries(report, "Events"),
                           groups = ReportEntries(report, "EventGroups"),
                           resources = ReportEntries(report, "Resources"), want;
  got.insert(got.end(), groups.begin(), groups.end());
  got.insert(got.end(), resources.begin(), resources.end());
  for( int i = 0; i < ZorSolnMonitorCount(soln); i++ )
  {
    ZOR_MONITOR m = ZorSolnMonitor(soln, i);
    if( !Reported(m) || ZorMonitorCost(m) <= 0 )
      continue;
    ZOR_CONSTRAINT c = ZorMonitorConstraint(m);
    zor_cost cost = ZorMonitorCost(m);
    want.push_back(std::make_tuple(ReportedUnder(m), ZorConstraintId(c),
      ZorConstraintRequired(c) ? ZorHardCost(cost) : ZorSoftCost(cost)));
  }
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want) << what;

  /* per kind, hard and soft sums against the solution's cost by type */
  std::map<int, std::pair<int64_t, int64_t>> sums;
  for( auto &entry : got )
  {
    ZOR_CONSTRAINT c;
    ASSERT_TRUE(
      ZorInstanceRetrieveConstraint(ins, std::get<1>(entry).c_str(), &c))
      << what;
    auto &s = sums[ZorConstraintTag(c)];
    (ZorConstraintRequired(c) ? s.first : s.second) += std::get<2>(entry);
  }
  for( int tag = 0; tag <= ZOR_LIMIT_WORKLOAD_MONITOR_TAG; tag++ )
  {
    int count;
    if( tag == ZOR_ORDER_EVENTS_MONITOR_TAG )
      continue;
    zor_cost cost = ZorSolnCostByType(soln, (zor_monitor_tag) tag, &count);
    EXPECT_EQ(ZorCost((int) sums[tag].first, (int) sums[tag].second), cost)
      << what << ", kind " << KindName(tag);
  }
  YatFree(elt, true, true);
}

class EventMonitorArchiveTest : public zor_test::XhsttArchiveTest {};

/* Every solution of every archive costs what its row of expected-costs.tsv
   says and, kind by kind for all sixteen kinds, what the table of expected
   costs by kind says (an absent row: 0), and its report agrees with its
   monitors; then every solution is deleted. */
TEST_P(EventMonitorArchiveTest, KindCostsEqualTheTableAndTheReportAgrees)
{
  ZOR_SKIP_WITHOUT_XHSTT_ARCHIVE(GetParam());
  bool found;
  const KindCosts &table = ExpectedKindCosts(&found);
  ASSERT_TRUE(found) << "expected-costs-by-kind.tsv is missing";
  const SolnCosts &totals = ExpectedSolnCosts(&found);
  ASSERT_TRUE(found) << "expected-costs.tsv is missing";
  ZOR_ARCHIVE archive = ReadArchive(Path());
  ASSERT_NE(archive, (ZOR_ARCHIVE) NULL);
  std::vector<ZOR_SOLN> solns = Solns(archive);
  for( auto &row : totals )
    if( row.first.first == GetParam() )
    {
      EXPECT_LT(row.first.second, (int) solns.size())
        << "a row of " << GetParam() << " names no solution";
    }
  for( size_t i = 0; i < solns.size(); i++ )
  {
    ZOR_SOLN soln = solns[i];
    if( ZorSolnIsInvalid(soln) )
      continue;
    std::string what = GetParam() + " solution " + std::to_string(i);
    auto total = totals.find(std::make_pair(GetParam(), (int) i));
    EXPECT_TRUE(total != totals.end()) << what << " has no row";
    if( total != totals.end() )
    {
      EXPECT_EQ(ZorSolnCost(soln),
        ZorCost(total->second.first, total->second.second))
        << what;
    }
    for( int tag = 0; tag <= ZOR_LIMIT_WORKLOAD_MONITOR_TAG; tag++ )
    {
      auto it = table.find(std::make_tuple(GetParam(), (int) i, KindName(tag)));
      zor_cost expected =
        it == table.end() ? 0 : ZorCost(it->second.first, it->second.second);
      int count;
      EXPECT_EQ(ZorSolnCostByType(soln, (zor_monitor_tag) tag, &count),
        expected)
        << what << ", kind " << KindName(tag);
    }
    CheckReport(soln, what);
  }

  /* every solution is deleted, last first (the sanitizer build checks
     that nothing freed is read and nothing is left behind) */
  for( size_t i = solns.size(); i-- > 0; )
    ZorSolnDelete(solns[i]);
  for( int i = 0; i < ZorArchiveSolnGroupCount(archive); i++ )
    EXPECT_EQ(ZorSolnGroupSolnCount(ZorArchiveSolnGroup(archive, i)), 0);
}

INSTANTIATE_TEST_SUITE_P(Xhstt, EventMonitorArchiveTest,
  ::testing::ValuesIn(zor_test::XhsttArchiveParams()),
  zor_test::XhsttParamName);

/* The table has nonzero rows for these kinds, so the test above does
   check costs that are not 0. */
TEST(EventMonitorTable, HasNonzeroRowsOfTheCostedKinds)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("expected-costs-by-kind.tsv");
  bool found;
  const KindCosts &table = ExpectedKindCosts(&found);
  std::map<std::string, int> rows;
  for( auto &row : table )
    rows[std::get<2>(row.first)]++;
  for( const char *kind : {"AssignTime", "SplitEvents", "DistributeSplitEvents",
         "PreferTimes", "SpreadEvents", "AvoidClashes", "AvoidUnavailableTimes",
         "LimitIdleTimes", "ClusterBusyTimes", "LimitBusyTimes"} )
    EXPECT_GT(rows[kind], 0) << kind;
}

} // namespace
