/*
 * test_ip_start_cost.cpp - the model prices a solution as the engine
 * does.  For every solution of a few archives the whole model is built
 * in the solution's phase, the solution is loaded as the start, every x
 * is fixed to its start value and the model is solved with one-hot values
 * for every deviation a time count allows.  For each constraint kind the
 * f(c) of its constraints then add up to the engine's cost of that kind
 * for the completed start (hard in the infeasible phase, soft in the
 * feasible one), and the objective is their sum.  Archives
 * with link events constraints are priced under both of its
 * formulations.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"
#include "tests/support/xhstt_data.h"

namespace {

using namespace ip_test;

/* Archives live until the program ends, by design. */
ZOR_ARCHIVE StartCostArchive(const std::string &name)
{
  FILE *fp = fopen(zor_test::XhsttPath(name).c_str(), "r");
  EXPECT_NE(fp, (FILE *) NULL) << name;
  if( fp == NULL )
    return NULL;
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  EXPECT_TRUE(ok) << name;
  if( !ok )
    return NULL;
  static std::vector<ZOR_ARCHIVE> *kept = new std::vector<ZOR_ARCHIVE>();
  kept->push_back(archive);
  return archive;
}

/* Every constraint kind. */
const zor_constraint_tag kPricedKinds[] = {ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG,
  ZOR_ASSIGN_TIME_CONSTRAINT_TAG, ZOR_SPLIT_EVENTS_CONSTRAINT_TAG,
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG,
  ZOR_PREFER_RESOURCES_CONSTRAINT_TAG, ZOR_PREFER_TIMES_CONSTRAINT_TAG,
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG, ZOR_SPREAD_EVENTS_CONSTRAINT_TAG,
  ZOR_LINK_EVENTS_CONSTRAINT_TAG, ZOR_ORDER_EVENTS_CONSTRAINT_TAG,
  ZOR_AVOID_CLASHES_CONSTRAINT_TAG, ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG,
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG, ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG,
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG, ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG};

/* The table's name of a kind: the element name less "Constraint". */
std::string TableKind(zor_constraint_tag tag)
{
  std::string res = ZorConstraintTagShow(tag);
  return res.substr(0, res.size() - std::string("Constraint").size());
}

/* The sum of the values of f(c) over the constraints of kind tag that the
   phase prices. */
double PricedCost(const mip::Model &model, zor_constraint_tag tag)
{
  double res = 0.0;
  for( int ci = 0; ci < ZorInstanceConstraintCount(ip::instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(ip::instance, ci);
    if( ZorConstraintTag(c) == tag && ip::phaseCounts(c) )
      res += model.getVarByName(ip::varName("f", {ZorConstraintId(c)}))
               .get(mip::DoubleAttr::X);
  }
  return res;
}

/* True when, in the feasible phase, some event group of a required link
   events constraint has events whose meets in s differ in their
   durations taken in order of start time.  The alternative link events
   rows tie the pieces of linked events by position, so such a start,
   though it meets the constraint, has no place in that model. */
bool LinkedEventsSplitApart(ZOR_SOLN s)
{
  ZOR_INSTANCE ins = ZorSolnInstance(s);
  if( ZorHardCost(ZorSolnCost(s)) != 0 )
    return false;
  auto pieces = [s](ZOR_EVENT e) {
    std::vector<ZOR_MEET> meets;
    for( int mi = 0; mi < ZorSolnMeetCount(s); mi++ )
      if( ZorMeetEvent(ZorSolnMeet(s, mi)) == e )
        meets.push_back(ZorSolnMeet(s, mi));
    ip::sortMeetsByStart(&meets);
    std::vector<int> res;
    for( ZOR_MEET m : meets )
      res.push_back(ZorMeetDuration(m));
    return res;
  };
  for( int ci = 0; ci < ZorInstanceConstraintCount(ins); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(ins, ci);
    if( ZorConstraintTag(c) != ZOR_LINK_EVENTS_CONSTRAINT_TAG ||
      !ZorConstraintRequired(c) )
      continue;
    ZOR_LINK_EVENTS_CONSTRAINT lc = ZorToLinkEventsConstraint(c);
    for( int gi = 0; gi < ZorLinkEventsConstraintEventGroupCount(lc); gi++ )
    {
      ZOR_EVENT_GROUP g = ZorLinkEventsConstraintEventGroup(lc, gi);
      for( int ei = 1; ei < ZorEventGroupEventCount(g); ei++ )
        if( pieces(ZorEventGroupEvent(g, ei)) !=
          pieces(ZorEventGroupEvent(g, 0)) )
          return true;
    }
  }
  return false;
}

/* Enters the model driver's state for s in its phase, with one-hot values
   0 .. the number of times and the link events formulation given, and
   builds the whole model with s as its start, every x fixed; returns what
   the start printed. */
std::string BuildFixed(mip::Model *model, ZOR_SOLN s, bool forceAlternativeAC,
  int alternativeLE = 1)
{
  ResetIp();
  ip::clearStructures();
  Config cfg;
  cfg.formAlternativeLE = alternativeLE;
  ZOR_INSTANCE ins = ZorSolnInstance(s);
  cfg.isFeasible = ZorHardCost(ZorSolnCost(s)) == 0 ? 1 : 0;
  cfg.formIsize = ZorInstanceTimeCount(ins);
  cfg.setPresenceFlags(ins);
  ip::enterStrategy(ins, s, cfg);
  ip::alternativeAC = forceAlternativeAC || ip::alternativeACApplies();
  StdoutOf([&] { ip::buildModel(model); });
  std::string out = StdoutOf([&] { ip::loadSolution(s, model); });
  for( const mip::Var &v : ip::x )
  {
    mip::Var fixed = v;
    double start = v.get(mip::DoubleAttr::Start);
    if( start == mip::UNDEFINED )
      start = 0.0; /* an event the start could not name */
    fixed.set(mip::DoubleAttr::LB, start);
    fixed.set(mip::DoubleAttr::UB, start);
  }
  return out;
}

class IpStartCost : public ::testing::TestWithParam<std::string> {
protected:
  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
  }
};

TEST_P(IpStartCost, KindCostsOfEverySolution)
{
  const std::string &file = GetParam();
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  ZOR_SKIP_WITHOUT_XHSTT_FILE("expected-costs-by-kind.tsv");
  ZOR_ARCHIVE archive = StartCostArchive(file);
  ASSERT_NE(archive, nullptr);
  ZOR_INSTANCE ins = ZorArchiveInstance(archive, 0);
  Config probe;
  probe.setPresenceFlags(ins);
  bool linked = probe.hasLinkEvents != 0;
  int index = 0;
  for( int gi = 0; gi < ZorArchiveSolnGroupCount(archive); gi++ )
  {
    ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(archive, gi);
    for( int si = 0; si < ZorSolnGroupSolnCount(sg); si++, index++ )
    {
      /* both link events formulations where the instance has the kind */
      for( int alternativeLE : {1, 0} )
      {
        if( alternativeLE == 0 && !linked )
          continue;
        SCOPED_TRACE(file + " solution " + std::to_string(index) +
          " alternativeLE " + std::to_string(alternativeLE));
        ZOR_SOLN s = ZorSolnCopy(ZorSolnGroupSoln(sg, si));
        if( alternativeLE != 0 && LinkedEventsSplitApart(s) )
        {
          /* see LinkedEventsSplitApart; the other formulation prices it */
          ZorSolnDelete(s);
          continue;
        }
        mip::Model model(QuietEnv());
        std::string out = BuildFixed(&model, s, false, alternativeLE);
        bool changed = out.find("Asst ") != std::string::npos;
        bool feasible = ip::feasible;
        model.optimize();
        ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
        double total = 0.0;
        for( zor_constraint_tag tag : kPricedKinds )
        {
          int count;
          zor_cost engine = ZorSolnCostByType(s, (zor_monitor_tag) tag, &count);
          int expected = feasible ? ZorSoftCost(engine) : ZorHardCost(engine);
          double priced = PricedCost(model, tag);
          EXPECT_EQ(priced, expected) << TableKind(tag);
          if( !changed )
          {
            EXPECT_EQ(expected, KindCost(file, index, TableKind(tag), feasible))
              << TableKind(tag);
          }
          total += priced;
        }
        EXPECT_EQ(model.get(mip::DoubleAttr::ObjVal), total);
        ip::clearStructures();
        ZorSolnDelete(s);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Xhstt, IpStartCost,
  ::testing::Values("ArtificialSudoku4x4.xml", "ArtificialORLibrary-hdtt4.xml",
    "ArtificialAbramson15.xml", "BrazilInstance1.xml", "BrazilInstance2.xml",
    "CzechVillageSchool.xml", "DenmarkSmallSchool.xml", "FinlandHighSchool.xml",
    "GreeceHighSchool1.xml", "GreeceWesternGreeceUniversityInstance4.xml",
    "ItalyInstance1.xml", "SpainSchool.xml"),
  zor_test::XhsttParamName);

/* The Greek solution whose clashes the table prices: the model holds it
   at that cost, and with the starts tied to the 0-1 busy variables it
   has no place in the model at all. */
TEST(IpStartCostClashes, ClashingStartNeedsOccupancy)
{
  const char *file = "GreeceWesternGreeceUniversityInstance4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  ZOR_SKIP_WITHOUT_XHSTT_FILE("expected-costs-by-kind.tsv");
  int clashes = KindHardCost(file, 2, "AvoidClashes");
  ASSERT_GT(clashes, 0);
  ZOR_ARCHIVE archive = StartCostArchive(file);
  ASSERT_NE(archive, nullptr);
  ZOR_SOLN s = NULL;
  int index = 0;
  for( int gi = 0; gi < ZorArchiveSolnGroupCount(archive) && s == NULL; gi++ )
  {
    ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(archive, gi);
    for( int si = 0; si < ZorSolnGroupSolnCount(sg); si++, index++ )
      if( index == 2 )
        s = ZorSolnCopy(ZorSolnGroupSoln(sg, si));
  }
  ASSERT_NE(s, nullptr);
  for( bool force : {false, true} )
  {
    SCOPED_TRACE(force ? "alternativeAC forced" : "as chosen");
    mip::Model model(QuietEnv());
    BuildFixed(&model, s, force);
    EXPECT_FALSE(ip::feasible);
    EXPECT_EQ(ip::alternativeAC, force);
    model.optimize();
    if( force )
      EXPECT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_INFEASIBLE);
    else
    {
      ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
      EXPECT_EQ(PricedCost(model, ZOR_AVOID_CLASHES_CONSTRAINT_TAG), clashes);
    }
    ip::clearStructures();
  }
  ZorSolnDelete(s);
}

/* The Sudoku with Event1's room R1 changed to R2, which its prefer
   resources constraint does not allow: in the infeasible phase the model
   prices prefer resources at the engine's hard cost of that kind. */
TEST(IpStartCostPreferResources, UnpreferredRoomPricedAsTheEngineDoes)
{
  const char *file = "ArtificialSudoku4x4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  std::ifstream in(zor_test::XhsttPath(file), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  size_t sols = text.find("<SolutionGroups>");
  size_t e1 = text.find("<Event Reference=\"Event1\">", sols);
  const std::string r1 = "<Resource Reference=\"R1\">";
  size_t at = text.find(r1, e1);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, r1.size(), "<Resource Reference=\"R2\">");
  std::string dir =
    (std::filesystem::temp_directory_path() / "zor_sc_XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::string path = dir + "/room.xml";
  std::ofstream(path) << text;
  FILE *fp = fopen(path.c_str(), "r");
  ASSERT_NE(fp, (FILE *) NULL);
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(ok);
  ZOR_SOLN s =
    ZorSolnCopy(ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0));
  int count;
  zor_cost engine = ZorSolnCostByType(s,
    (zor_monitor_tag) ZOR_PREFER_RESOURCES_CONSTRAINT_TAG, &count);
  ASSERT_GT(ZorHardCost(engine), 0);
  mip::Model model(QuietEnv());
  BuildFixed(&model, s, false);
  EXPECT_FALSE(ip::feasible);
  model.optimize();
  ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
  EXPECT_EQ(PricedCost(model, ZOR_PREFER_RESOURCES_CONSTRAINT_TAG),
    ZorHardCost(engine));
  ip::clearStructures();
  ResetIp();
  ZorSolnDelete(s);
}

} // namespace
