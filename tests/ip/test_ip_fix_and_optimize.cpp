/*
 * test_ip_fix_and_optimize.cpp - fix-and-optimize in the process: the
 * resource choice it draws by (the graph of resources sharing events, the
 * violations gathered from slack values, the probabilities made of them),
 * the loop on a small archive whose neighbourhoods stop having solutions,
 * and whole runs of the model driver on archive copies whose objectives
 * must never rise from one solve to the next.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "ip/mipModel.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_run_support.h"
#include "tests/ip/ip_test_support.h"
#include "tests/support/xhstt_data.h"

namespace {

using namespace ip_test;
namespace fs = std::filesystem;

std::string Resource(const std::string &id)
{
  return "<Resource Id=\"" + id + "\"><Name>" + id +
    "</Name>"
    "<ResourceType Reference=\"Teacher\"/></Resource>\n";
}

std::string Preassigned(const std::string &id)
{
  return "<Resource Reference=\"" + id + "\"><Role>" + id +
    "</Role>"
    "</Resource>";
}

/* Teachers A, B, C, D and a room type without rooms.  E1 (duration 3)
   and E2 (duration 2) have A and B preassigned, E3 (duration 1) A and C
   and an open room slot; D is preassigned nowhere.  W30 is an assign
   time constraint of weight 30 on E1. */
ZOR_INSTANCE ChoiceInstance()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  std::string resources =
    "<ResourceTypes>"
    "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
    "<ResourceType Id=\"Room\"><Name>Room</Name></ResourceType>"
    "</ResourceTypes>\n" +
    Resource("A") + Resource("B") + Resource("C") + Resource("D");
  std::string events =
    EventXml("E1", 3,
      "<Resources>" + Preassigned("A") + Preassigned("B") + "</Resources>") +
    EventXml("E2", 2,
      "<Resources>" + Preassigned("A") + Preassigned("B") + "</Resources>") +
    EventXml("E3", 1,
      "<Resources>" + Preassigned("A") + Preassigned("C") +
        "<Resource><Role>Room</Role><ResourceType Reference=\"Room\"/>"
        "</Resource></Resources>");
  std::string constraints =
    "<AssignTimeConstraint Id=\"W30\"><Name>w"
    "</Name><Required>true</Required><Weight>30</Weight><CostFunction>"
    "Linear</CostFunction><AppliesTo><Events><Event Reference=\"E1\"/>"
    "</Events></AppliesTo></AssignTimeConstraint>\n";
  ins = zor_test::MustRead(zor_test::InstanceXml(
    "<Time Id=\"a\"><Name>a</Name></Time>\n", resources, events, constraints));
  return ins;
}

class IpResourceChoice : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetIp();
    ip::clearStructures();
    ASSERT_NE(ChoiceInstance(), nullptr);
    ip::enterStrategy(ChoiceInstance(), NULL, Config());
  }
  void TearDown() override
  {
    ip::clearStructures();
    ip::resourcesGraph.clear();
    ResetIp();
  }
};

TEST_F(IpResourceChoice, GraphWeighsSharedDurations)
{
  ip::generateResourcesGraph();
  typedef std::vector<std::pair<std::string, int>> List;
  ASSERT_EQ(ip::resourcesGraph.size(), 4u);
  EXPECT_EQ(ip::resourcesGraph[0], (List{{"B", 5}, {"C", 1}}));
  EXPECT_EQ(ip::resourcesGraph[1], (List{{"A", 5}}));
  EXPECT_EQ(ip::resourcesGraph[2], (List{{"A", 1}}));
  EXPECT_EQ(ip::resourcesGraph[3], List{});
}

TEST_F(IpResourceChoice, ResourceIndexByIdOrMinusOne)
{
  const struct {
    const char *id;
    int index;
  } cases[] = {{"A", 0}, {"D", 3}, {"Nobody", -1}, {"", -1}};
  for( const auto &c : cases )
    EXPECT_EQ(ip::getResourceIndex(c.id), c.index) << c.id;
}

/* Slack variables fixed at their values in a model without rows, solved
   so that the values can be read back. */
TEST_F(IpResourceChoice, ViolationsFromSlackValues)
{
  mip::Model model(QuietEnv());
  auto slack = [&](std::vector<mip::Var> *list, const std::string &name,
                 double value) {
    list->push_back(model.addVar(value, value, 0.0, mip::CONTINUOUS, name));
  };
  slack(&ip::s3, "s3(W30,E1)", 2.0);           /* 2 x 30 to A and B     */
  slack(&ip::s3, "s3(W30,E2)", 0.00005);       /* below 1e-4: ignored   */
  slack(&ip::s2, "s2(W30,E3,Room|Room)", 1.0); /* 30 to A and C      */
  slack(&ip::s12, "s12(Unknown,C,a)", 3.0);    /* weight 1, to C        */
  slack(&ip::s13, "s13(W30,Nobody)", 5.0);     /* credits nobody        */
  slack(&ip::s11, "s11(W30,E1,E2)", 7.0);      /* not gathered          */
  model.optimize();
  ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
  ip::resourcesViolations.assign(4, 99.0);
  ip::gatherViolations();
  EXPECT_EQ(ip::resourcesViolations, (std::vector<double>{90, 60, 33, 0}));
}

TEST_F(IpResourceChoice, ProbabilitiesFollowViolations)
{
  const struct {
    const char *what;
    double minViolation;
    std::vector<double> violations, probabilities;
  } cases[] = {
    {"no violation: uniform", 1.0, {0, 0, 0, 0}, {0.25, 0.5, 0.75, 1.0}},
    {"D of 0: uniform", 0.0, {0, 0, 0, 0}, {0.25, 0.5, 0.75, 1.0}},
    {"m 0: only violations", 0.0, {0, 3, 0, 1}, {0, 0.75, 0.75, 1.0}},
    {"m 1", 1.0, {4, 0, 0, 0}, {0.625, 0.75, 0.875, 1.0}},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.what);
    ip::config.formfixoptMinviolation = c.minViolation;
    ip::resourcesViolations = c.violations;
    ip::resourcesProbabilities.assign(4, -1.0);
    ip::generateProbabilities();
    ASSERT_EQ(ip::resourcesProbabilities.size(), 4u);
    for( int j = 0; j < 4; j++ )
      EXPECT_DOUBLE_EQ(ip::resourcesProbabilities[j], c.probabilities[j]) << j;
  }
}

/* Not called by any strategy: cumulative over the non-zero values. */
TEST_F(IpResourceChoice, SecondProbabilitiesSkipZeros)
{
  ip::generateProbabilities2({1, 0, 3, 0});
  EXPECT_EQ(ip::resourcesProbabilities, (std::vector<double>{0.25, 0, 1.0, 0}));
}

/* A small archive: times a .. d; teachers T1 and T2 and a room Rm.  E1
   and E3 (T1) both start at a, a clash; E2 (T2) at b; E3 also needs a
   room, and its required prefer resources constraint prefers only the
   empty group NoRoom, a cost of 1 that no solution avoids.  E4 (T2,
   duration 2) must be split into pieces of 1 but meets once at c: the
   start cannot name that meet. */
std::string LoopArchive()
{
  std::string resources =
    "<ResourceTypes>"
    "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
    "<ResourceType Id=\"Room\"><Name>Room</Name></ResourceType>"
    "</ResourceTypes><ResourceGroups><ResourceGroup Id=\"NoRoom\"><Name>n"
    "</Name><ResourceType Reference=\"Room\"/></ResourceGroup>"
    "</ResourceGroups>\n" +
    Resource("T1") + Resource("T2") +
    "<Resource Id=\"Rm\"><Name>Rm</Name><ResourceType Reference=\"Room\"/>"
    "</Resource>\n";
  std::string events =
    EventXml("E1", 1, "<Resources>" + Preassigned("T1") + "</Resources>") +
    EventXml("E2", 1, "<Resources>" + Preassigned("T2") + "</Resources>") +
    EventXml("E3", 1,
      "<Resources>" + Preassigned("T1") +
        "<Resource><Role>"
        "Room</Role><ResourceType "
        "Reference=\"Room\"/></Resource></Resources>") +
    EventXml("E4", 2, "<Resources>" + Preassigned("T2") + "</Resources>");
  std::string constraints = SplitConstraint("SP", true,
                              "<Events><Event Reference=\"E4\"/>"
                              "</Events>",
                              1, 1, 2) +
    "<PreferResourcesConstraint Id=\"PR\"><Name>pr</Name><Required>true"
    "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
    "<AppliesTo><Events><Event Reference=\"E3\"/></Events></AppliesTo>"
    "<ResourceGroups><ResourceGroup Reference=\"NoRoom\"/></ResourceGroups>"
    "<Role>Room</Role></PreferResourcesConstraint>\n"
    "<AvoidClashesConstraint Id=\"AC\"><Name>ac</Name><Required>true"
    "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
    "<AppliesTo><Resources><Resource Reference=\"T1\"/><Resource "
    "Reference=\"T2\"/></Resources></AppliesTo></AvoidClashesConstraint>\n";
  std::string times;
  for( const char *t : {"a", "b", "c", "d"} )
    times +=
      std::string("<Time Id=\"") + t + "\"><Name>" + t + "</Name></Time>";
  std::string inst =
    zor_test::InstanceXml(times + "\n", resources, events, constraints);
  auto meet = [](const char *e, int d, const char *t) {
    return std::string("<Event Reference=\"") + e + "\"><Duration>" +
      std::to_string(d) + "</Duration><Time Reference=\"" + t + "\"/></Event>";
  };
  return "<HighSchoolTimetableArchive Id=\"X\"><Instances>" + inst +
    "</Instances><SolutionGroups><SolutionGroup Id=\"G\"><MetaData>"
    "<Contributor>c</Contributor><Date>d</Date><Description>y"
    "</Description></MetaData><Solution Reference=\"I\"><Events>" +
    meet("E1", 1, "a") + meet("E2", 1, "b") + meet("E3", 1, "a") +
    meet("E4", 2, "c") +
    "</Events></Solution></SolutionGroup></SolutionGroups>"
    "</HighSchoolTimetableArchive>\n";
}

ZOR_ARCHIVE ReadArchiveFile(const fs::path &path)
{
  FILE *fp = fopen(path.c_str(), "r");
  EXPECT_NE(fp, (FILE *) NULL) << path;
  if( fp == NULL )
    return NULL;
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  EXPECT_TRUE(ok) << path << ": " << (ke != NULL ? YatErrorString(ke) : "")
                  << " at line " << (ke != NULL ? YatErrorLineNum(ke) : 0);
  if( !ok )
    return NULL;
  /* archives live until the program ends, by design */
  static std::vector<ZOR_ARCHIVE> *kept = new std::vector<ZOR_ARCHIVE>();
  kept->push_back(archive);
  return archive;
}

/* The loop's stop hook: solves are counted; from the first solution on,
   every neighbourhood is made infeasible by a row that no 0-1 x can
   meet; the loop ends after `last` solves. */
mip::Model *g_model = NULL;
int g_solves = 0, g_last = 0;
bool g_blockAfterSolution = false;
/* When above 0, the run's time is used up after this many solves: the
   stage reads the clock through its own copy of the configuration, whose
   start time moves back. */
int g_timeUpAfter = 0;

bool CountAndBlock(const ip::FixoptSolve &s)
{
  g_solves++;
  if( g_solves == g_timeUpAfter )
    ip::config.startTime -= ip::config.timeLimit + 100;
  if( s.hasSolution && g_blockAfterSolution )
  {
    g_model->addConstr(mip::LinExpr(ip::x[0]) >= mip::LinExpr(2.0), "blocked");
    g_blockAfterSolution = false;
  }
  return g_solves < g_last;
}

class IpFixoptLoop : public ::testing::Test {
protected:
  fs::path dir;
  ZOR_SOLN start = NULL;

  void SetUp() override
  {
    std::string templ = (fs::temp_directory_path() / "zor_fo_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir = templ;
    std::ofstream(dir / "loop.xml") << LoopArchive();
    ZOR_ARCHIVE archive = ReadArchiveFile(dir / "loop.xml");
    ASSERT_NE(archive, nullptr);
    start = ZorSolnCopy(ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0));
    ASSERT_GT(ZorHardCost(ZorSolnCost(start)), 1);
    ResetIp();
    ip::clearStructures();
    srand(1);
  }
  void TearDown() override
  {
    ip::fixoptAfterSolve = NULL;
    g_timeUpAfter = 0;
    ip::fixoptSolves.clear();
    ip::clearStructures();
    ResetIp();
    if( start != NULL )
      ZorSolnDelete(start);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  /* The driver's state for start in the infeasible phase, the model
     built and started, the loop run with the hook. */
  bool RunLoop(mip::Model *model, int last, bool blockFirst, std::string *out,
    int formTimelimit = 10, int secondsLeft = 60, int timeUpAfter = 0)
  {
    Config cfg;
    cfg.xml = (dir / "loop.xml").string();
    cfg.isFeasible = 0;
    cfg.formTimelimit = formTimelimit;
    cfg.timeLimit = 100000;
    cfg.startTime = (int) time(NULL) - (cfg.timeLimit - secondsLeft);
    g_timeUpAfter = timeUpAfter;
    cfg.formfixoptNresources = 1;
    cfg.setPresenceFlags(ZorSolnInstance(start));
    ip::enterStrategy(ZorSolnInstance(start), start, cfg);
    ip::alternativeAC = ip::alternativeACApplies();
    g_model = model;
    g_solves = 0;
    g_last = last;
    g_blockAfterSolution = !blockFirst;
    ip::fixoptAfterSolve = CountAndBlock;
    bool res = false;
    *out = StdoutOf([&] {
      ip::buildModel(model);
      ip::loadSolution(start, model);
      if( blockFirst )
        model->addConstr(mip::LinExpr(ip::x[0]) >= mip::LinExpr(2.0),
          "blocked");
      res = ip::resourceNeighborhoodIlimitedSmart(model);
    });
    return res;
  }
};

/* The run's clock as the loop reads it, moved by moving the start time so
   that the outcome does not depend on the machine's speed: each solve's
   limit is the lesser of the neighbourhood limit and the whole seconds
   left; with no time left nothing is solved; time used up during the loop
   ends it at its next look at the clock. */
TEST_F(IpFixoptLoop, EachSolveGetsItsLimitOrTheTimeLeft)
{
  mip::Model model(QuietEnv());
  std::string out;
  RunLoop(&model, 3, false, &out, 2, 100000);
  ASSERT_EQ(ip::fixoptSolves.size(), 3u) << out;
  for( const ip::FixoptSolve &solve : ip::fixoptSolves )
    EXPECT_EQ(solve.timeLimit, 2.0);
}

TEST_F(IpFixoptLoop, FewSecondsLeftBoundTheSolve)
{
  mip::Model model(QuietEnv());
  std::string out;
  RunLoop(&model, 1, false, &out, 100, 5);
  /* the build may have taken some of the five seconds, or all */
  ASSERT_LE(ip::fixoptSolves.size(), 1u) << out;
  if( !ip::fixoptSolves.empty() )
  {
    EXPECT_LE(ip::fixoptSolves[0].timeLimit, 5.0);
    EXPECT_GE(ip::fixoptSolves[0].timeLimit, 1.0);
  }
}

TEST_F(IpFixoptLoop, NoTimeLeftNoSolve)
{
  mip::Model model(QuietEnv());
  std::string out;
  EXPECT_FALSE(RunLoop(&model, 100, false, &out, 10, 0)) << out;
  EXPECT_TRUE(ip::fixoptSolves.empty()) << out;
}

TEST_F(IpFixoptLoop, TimeUsedUpEndsTheLoopAtItsNextLook)
{
  for( int after : {1, 3} )
  {
    SCOPED_TRACE(after);
    mip::Model model(QuietEnv());
    std::string out;
    RunLoop(&model, 100, false, &out, 10, 100000, after);
    EXPECT_EQ(ip::fixoptSolves.size(), (size_t) after) << out;
    ip::fixoptSolves.clear();
    ip::clearStructures();
    ResetIp();
  }
}

/* After the first solution every neighbourhood is infeasible: the loop
   goes on (more solves follow, each writing the subset), and the kept
   solution, not the model's, is decoded. */
TEST_F(IpFixoptLoop, InfeasibleNeighbourhoodsKeepTheLastSolution)
{
  mip::Model model(QuietEnv());
  std::string out;
  ASSERT_TRUE(RunLoop(&model, 4, false, &out)) << out;
  ASSERT_EQ(ip::fixoptSolves.size(), 4u) << out;
  /* the first solve has a solution (it is started from the completed
     start, which fits it); no later one has */
  ASSERT_TRUE(ip::fixoptSolves[0].hasSolution) << out;
  EXPECT_GE(ip::fixoptSolves[0].objective, 1.0);
  for( size_t i = 1; i < ip::fixoptSolves.size(); i++ )
  {
    EXPECT_FALSE(ip::fixoptSolves[i].hasSolution) << i;
    EXPECT_EQ(ip::fixoptSolves[i].status, mip::STATUS_INFEASIBLE) << i;
  }
  EXPECT_TRUE(ip::decodeFromKept);
  EXPECT_TRUE(fs::exists(dir / "loop.ilp"));
  /* solves without a solution update no probabilities */
  size_t second = out.find("#Vars(x): ", out.find("#Vars(x): ") + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(out.find("updateProbs"), second) << out;
  EXPECT_EQ(out.find("updateProbs", second), std::string::npos) << out;
  /* the decoded timetable is the kept one: its hard cost, less E4's
     split that the model does not price yet, is the first objective */
  ZOR_SOLN kept = NULL;
  StdoutOf([&] {
    ip::decodeXVar();
    kept = ip::soln;
  });
  ASSERT_NE(kept, start);
  int count;
  zor_cost split = ZorSolnCostByType(kept,
    (zor_monitor_tag) ZOR_SPLIT_EVENTS_CONSTRAINT_TAG, &count);
  EXPECT_EQ(ZorHardCost(ZorSolnCost(kept)) - ZorHardCost(split),
    ip::fixoptSolves[0].objective);
  ZorSolnDelete(kept);
}

/* No neighbourhood ever has a solution: the loop says so and leaves the
   decoding to nobody; every solve counted for nothing. */
TEST_F(IpFixoptLoop, NoSolutionAtAll)
{
  mip::Model model(QuietEnv());
  std::string out;
  EXPECT_FALSE(RunLoop(&model, 3, true, &out)) << out;
  ASSERT_EQ(ip::fixoptSolves.size(), 3u);
  for( const ip::FixoptSolve &s : ip::fixoptSolves )
    EXPECT_EQ(s.status, mip::STATUS_INFEASIBLE);
  EXPECT_EQ(out.find("updateProbs"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "#Vars(x): "), 3u);
}

/* The event the start could not name (E4: its meet is longer than its
   split allows) is freed by the first neighbourhood beside the chosen
   events, and counted once. */
TEST_F(IpFixoptLoop, UnnamedEventsAreFreedFirst)
{
  mip::Model model(QuietEnv());
  std::string out;
  RunLoop(&model, 1, false, &out);
  ASSERT_EQ(ip::startlessEvents,
    (std::vector<bool>{false, false, false, true}));
  size_t chosen = out.find("Chosen resource: ");
  ASSERT_NE(chosen, std::string::npos) << out;
  std::string id = out.substr(chosen + 17, 2);
  /* T1 frees E1 and E3, T2 frees E2 and E4; E4 is free anyway */
  std::vector<int> events =
    id == "T1" ? std::vector<int>{0, 2, 3} : std::vector<int>{1, 3};
  size_t freed = 0;
  for( int e : events )
    freed += ip::xIndexByEvent[e].size();
  EXPECT_NE(out.find("#Vars(x): " + std::to_string(freed) + "/" +
              std::to_string(ip::x.size()) + "\n"),
    std::string::npos)
    << out;
}

/* BrazilInstance1 with a meet longer than its split events constraint
   allows: the start cannot name it, marks T1-S2 alone, and the first
   neighbourhood frees T1-S2's x even when no event is chosen. */
TEST_F(IpFixoptLoop, MergedMeetCountedInTheFirstNeighbourhood)
{
  const char *file = "BrazilInstance1.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  std::string text = MergeBrazilMeets(ReadFile(zor_test::XhsttPath(file)));
  ASSERT_FALSE(text.empty());
  std::ofstream(dir / "brazil.xml") << text;
  ZOR_ARCHIVE archive = ReadArchiveFile(dir / "brazil.xml");
  ASSERT_NE(archive, nullptr);
  ZOR_SOLN s = ZorSolnCopy(ZorSolnGroupSoln(
    ZorArchiveSolnGroup(archive, ZorArchiveSolnGroupCount(archive) - 1), 0));
  Config cfg;
  cfg.isFeasible = 0;
  cfg.setPresenceFlags(ZorSolnInstance(s));
  ip::enterStrategy(ZorSolnInstance(s), s, cfg);
  mip::Model model(QuietEnv());
  std::string out = StdoutOf([&] {
    ip::buildModel(&model);
    ip::loadSolution(s, &model);
  });
  EXPECT_NE(out.find(" 1 No such variable"), std::string::npos) << out;
  ZOR_EVENT merged = Event(ZorSolnInstance(s), "T1-S2");
  std::vector<bool> expected(ZorInstanceEventCount(ZorSolnInstance(s)), false);
  expected[ZorEventIndex(merged)] = true;
  EXPECT_EQ(ip::startlessEvents, expected);
  size_t own = ip::xIndexByEvent[ZorEventIndex(merged)].size();
  ASSERT_GT(own, 0u);
  for( int pos : ip::xIndexByEvent[ZorEventIndex(merged)] )
    EXPECT_EQ(ip::x[pos].get(mip::DoubleAttr::Start), mip::UNDEFINED);
  out = StdoutOf(
    [&] { ip::n1EventsOPT(std::vector<int>{}, std::vector<int>{}, &model); });
  EXPECT_EQ(out,
    "#Vars(x): " + std::to_string(own) + "/" + std::to_string(ip::x.size()) +
      "\n");
  for( int pos : ip::xIndexByEvent[ZorEventIndex(merged)] )
    EXPECT_EQ(model.getVar(pos).get(mip::DoubleAttr::UB), 1.0);
  ZorSolnDelete(s);
}

/* The model driver as the program's integer-programming stage runs it,
   in the process: the infeasible phase when the copy has hard cost, then
   the feasible phase; every solve's objective is at most the one before
   within its phase, and the phase's cost of the result is at most the
   start's. */
class IpFixoptNeverWorse : public IpRunFixture {
protected:
  void TearDown() override
  {
    ip::fixoptSolves.clear();
    IpRunFixture::TearDown();
  }

  void Run(const std::string &name, int formTimelimit, int timeLimit,
    int nresources = 5)
  {
    ZOR_ARCHIVE archive = ReadArchiveFile(dir / "data" / name);
    ASSERT_NE(archive, nullptr);
    ZOR_SOLN soln =
      ZorSolnCopy(ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0));
    ZOR_INSTANCE ins = ZorSolnInstance(soln);
    Config cfg;
    cfg.xml = (dir / "data" / name).string();
    cfg.formulation = "FIXOPT";
    cfg.formTimelimit = formTimelimit;
    cfg.timeLimit = timeLimit;
    cfg.threads = 1;
    cfg.formfixoptNresources = nresources;
    cfg.setPresenceFlags(ins);
    srand(1);
    ip::fixoptSolves.clear();
    for( int feasible = 0; feasible <= 1; feasible++ )
    {
      cfg.isFeasible = ZorHardCost(ZorSolnCost(soln)) == 0 ? 1 : 0;
      if( cfg.isFeasible != feasible || cfg.getRemainingTime() <= 0 )
        continue;
      SCOPED_TRACE(feasible ? "feasible phase" : "infeasible phase");
      zor_cost before = ZorSolnCost(soln);
      ZOR_SOLN res = NULL;
      std::string out = StdoutOf([&] { res = mipModel(ins, soln, cfg); });
      /* the start may have completed soln: its cost now is the start's */
      before = ZorSolnCost(soln);
      zor_cost after = ZorSolnCost(res);
      if( feasible )
        EXPECT_LE(ZorSoftCost(after), ZorSoftCost(before)) << out;
      else
        EXPECT_LE(ZorHardCost(after), ZorHardCost(before)) << out;
      if( res != soln )
      {
        ZorSolnDelete(soln);
        soln = res;
      }
    }
    ASSERT_FALSE(ip::fixoptSolves.empty());
    for( size_t i = 1; i < ip::fixoptSolves.size(); i++ )
    {
      const ip::FixoptSolve &a = ip::fixoptSolves[i - 1],
                            &b = ip::fixoptSolves[i];
      if( a.feasible == b.feasible && a.hasSolution && b.hasSolution )
      {
        EXPECT_LE(b.objective, a.objective) << "solve " << i;
      }
    }
    EXPECT_EQ(ZorHardCost(ZorSolnCost(soln)), 0);
    ZorSolnDelete(soln);
  }
};

/* The file's text with the first time reference of meet `from` of
   event... replaced: see the callers. */
std::string ReplaceAfter(std::string text, const std::string &anchor,
  const std::string &what, const std::string &by)
{
  size_t sols = text.find("<SolutionGroups>");
  size_t a = text.find(anchor, sols);
  size_t w = text.find(what, a);
  if( sols == std::string::npos || a == std::string::npos ||
    w == std::string::npos )
  {
    ADD_FAILURE() << anchor << " / " << what;
    return text;
  }
  text.replace(w, what.size(), by);
  return text;
}

TEST_F(IpFixoptNeverWorse, Hdtt4WithAClash)
{
  const char *file = "ArtificialORLibrary-hdtt4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  Put("moved.xml",
    ReplaceAfter(ReadFile(zor_test::XhsttPath(file)),
      "<Event Reference=\"C0T0R0\">", "<Time Reference=\"18\"/>",
      "<Time Reference=\"3\"/>"));
  /* one resource a neighbourhood and no limit a solve could reach: every
     solve ends optimal, whatever the machine's speed */
  Run("moved.xml", 100000, 100000, 1);
}

TEST_F(IpFixoptNeverWorse, SudokuWithAnUnpreferredRoom)
{
  const char *file = "ArtificialSudoku4x4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  Put("room.xml",
    ReplaceAfter(ReadFile(zor_test::XhsttPath(file)),
      "<Event Reference=\"Event1\">", "<Resource Reference=\"R1\">",
      "<Resource Reference=\"R2\">"));
  Run("room.xml", 100000, 100000, 1);
}

} // namespace
