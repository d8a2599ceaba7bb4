/*
 * test_ip_relaxation.cpp - the linear relaxation: its variables against
 * the integer program's, the builders its table differs in, its bounds
 * against known costs, its time limit, and the program running it.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "ip/mipModel.h"
#include "tests/ip/ip_column_generation_support.h"
#include "tests/ip/ip_event_rows_support.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_run_support.h"
#include "tests/ip/ip_test_support.h"

namespace {

using namespace ip_test;

/* A variable as the comparison sees it: name, bounds, objective. */
struct VarShape {
  std::string name;
  double lb, ub, obj;
  bool operator==(const VarShape &o) const
  {
    return name == o.name && lb == o.lb && ub == o.ub && obj == o.obj;
  }
};

std::ostream &operator<<(std::ostream &os, const VarShape &v)
{
  return os << v.name << " [" << v.lb << "," << v.ub << "] " << v.obj;
}

std::vector<VarShape> Shapes(const mip::Model &model)
{
  std::vector<VarShape> res;
  for( const mip::Var &v : model.getVars() )
    res.push_back({v.get(mip::StringAttr::VarName), v.get(mip::DoubleAttr::LB),
      v.get(mip::DoubleAttr::UB), v.get(mip::DoubleAttr::Obj)});
  return res;
}

/* Every kind of constraint, with the three cost functions and both
   required flags spread over them.  Days D1 (t1, t2, t3) and D2 (t4, t5);
   teachers T1, T2 (group RG) and T3; the event group G of E1 and E2.
     E1  duration 2, teacher slots of roles Teacher and Assistant;
     E2  duration 1, a teacher slot preassigned T1;
     E3  duration 1, no slots. */
ZOR_INSTANCE EveryKind()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  std::string times = "<TimeGroups><Day Id=\"D1\"><Name>D1</Name></Day>"
                      "<Day Id=\"D2\"><Name>D2</Name></Day></TimeGroups>\n";
  for( int i = 1; i <= 5; i++ )
    times += "<Time Id=\"t" + std::to_string(i) + "\"><Name>t" +
      std::to_string(i) + "</Name><Day Reference=\"" + (i <= 3 ? "D1" : "D2") +
      "\"/></Time>\n";
  std::string inRG = "<ResourceGroups><ResourceGroup Reference=\"RG\"/>"
                     "</ResourceGroups>";
  std::string resources =
    "<ResourceTypes><ResourceType Id=\"Teacher\">"
    "<Name>Teacher</Name></ResourceType></ResourceTypes>"
    "<ResourceGroups><ResourceGroup Id=\"RG\"><Name>RG</Name>"
    "<ResourceType Reference=\"Teacher\"/></ResourceGroup></ResourceGroups>\n";
  for( const char *r : {"T1", "T2", "T3"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/>" +
      (r[1] != '3' ? inRG : "") + "</Resource>\n";
  std::string inG = "<EventGroups><EventGroup Reference=\"G\"/></EventGroups>";
  std::string events =
    "<EventGroups><EventGroup Id=\"G\"><Name>G</Name></EventGroup>"
    "</EventGroups>\n" +
    EventXml("E1", 2,
      "<Resources>" + TeacherSlot("Teacher") + TeacherSlot("Assistant") +
        "</Resources>" + inG) +
    EventXml("E2", 1,
      "<Resources><Resource Reference=\"T1\"><Role>Teacher"
      "</Role><ResourceType Reference=\"Teacher\"/></Resource></Resources>" +
        inG) +
    EventXml("E3", 1, "");
  std::string e1 = "<Events><Event Reference=\"E1\"/></Events>";
  std::string all = "<Events><Event Reference=\"E1\"/><Event Reference="
                    "\"E2\"/><Event Reference=\"E3\"/></Events>";
  std::string g = "<EventGroups><EventGroup Reference=\"G\"/></EventGroups>";
  std::string rg =
    "<ResourceGroups><ResourceGroup Reference=\"RG\"/>"
    "</ResourceGroups><Resources><Resource Reference=\"T3\"/></Resources>";
  std::string t1 = "<Resources><Resource Reference=\"T1\"/></Resources>";
  std::string days = "<TimeGroups><TimeGroup Reference=\"D1\"/>"
                     "<TimeGroup Reference=\"D2\"/></TimeGroups>";
  std::string constraints = Constraint("AssignResource", "AR", true, 1, "Step",
                              e1, "<Role>Teacher</Role>") +
    Constraint("AssignTime", "AT", false, 1, "Quadratic", all, "") +
    Constraint("SplitEvents", "SE", true, 1, "Linear", e1,
      "<MinimumDuration>1</MinimumDuration><MaximumDuration>2"
      "</MaximumDuration><MinimumAmount>1</MinimumAmount><MaximumAmount>2"
      "</MaximumAmount>") +
    Constraint("DistributeSplitEvents", "DS", false, 1, "Step", e1,
      "<Duration>1</Duration><Minimum>0</Minimum><Maximum>1</Maximum>") +
    Constraint("PreferResources", "PR", false, 1, "Linear", e1,
      "<Resources><Resource Reference=\"T2\"/></Resources>"
      "<Role>Assistant</Role>") +
    Constraint("PreferTimes", "PT", true, 1, "Quadratic",
      "<Events><Event Reference=\"E2\"/></Events>",
      "<Times><Time Reference=\"t1\"/></Times>") +
    Constraint("AvoidSplitAssignments", "AS", false, 1, "Linear", g,
      "<Role>Teacher</Role>") +
    Constraint("SpreadEvents", "SP", false, 1, "Quadratic", g,
      "<TimeGroups><TimeGroup Reference=\"D1\"><Minimum>0</Minimum>"
      "<Maximum>1</Maximum></TimeGroup></TimeGroups>") +
    Constraint("LinkEvents", "LE", false, 1, "Step", g, "") +
    Constraint("OrderEvents", "OE", true, 1, "Linear",
      "<EventPairs>"
      "<EventPair><FirstEvent Reference=\"E2\"/><SecondEvent Reference="
      "\"E3\"/><MinSeparation>0</MinSeparation><MaxSeparation>1"
      "</MaxSeparation></EventPair></EventPairs>",
      "") +
    Constraint("AvoidClashes", "AC", true, 1, "Linear", rg, "") +
    Constraint("AvoidUnavailableTimes", "AU", false, 1, "Step", t1,
      "<Times><Time Reference=\"t1\"/></Times>") +
    Constraint("LimitIdleTimes", "LI", false, 1, "Quadratic", rg,
      days + "<Minimum>0</Minimum><Maximum>0</Maximum>") +
    Constraint("ClusterBusyTimes", "CB", false, 1, "Linear", rg,
      days + "<Minimum>0</Minimum><Maximum>1</Maximum>") +
    Constraint("LimitBusyTimes", "LB", true, 1, "Step", t1,
      days + "<Minimum>0</Minimum><Maximum>2</Maximum>") +
    Constraint("LimitWorkload", "LW", false, 1, "Quadratic", t1,
      "<Minimum>0</Minimum><Maximum>2</Maximum>");
  ins = zor_test::MustRead(
    zor_test::InstanceXml(times, resources, events, constraints));
  return ins;
}

class IpRelaxationTwins : public ::testing::Test {
protected:
  void Enter(ZOR_INSTANCE ins, const Config &cfg)
  {
    ResetIp();
    ip::clearStructures();
    ip::enterStrategy(ins, NULL, cfg);
    ip::alternativeAC = ip::alternativeACApplies();
  }

  /* The integer program and the relaxation of ins, built over both
     phases and both formulations of idle times and of link events: the
     same variables in the same order with the same names, bounds and
     objective; every one continuous in the relaxation, some integer in
     the integer program. */
  void ExpectTwinsOf(const std::string &name, ZOR_INSTANCE ins)
  {
    for( int feasible : {0, 1} )
      for( int lit : {0, 1} )
        for( int le : {0, 1} )
        {
          SCOPED_TRACE(name + " feasible " + std::to_string(feasible) +
            " alternativeLIT " + std::to_string(lit) + " alternativeLE " +
            std::to_string(le));
          Config cfg;
          cfg.isFeasible = feasible;
          cfg.formAlternativeLIT = lit;
          cfg.formAlternativeLE = le;
          cfg.formNetworkflow = 1;
          cfg.setPresenceFlags(ins);
          Enter(ins, cfg);
          mip::Model integer(QuietEnv());
          StdoutOf([&] { ip::buildModel(&integer); });
          std::vector<VarShape> want = Shapes(integer);
          size_t notContinuous = 0;
          for( const mip::Var &v : integer.getVars() )
            notContinuous += v.get(mip::CharAttr::VType) != mip::CONTINUOUS;

          Enter(ins, cfg);
          mip::Model relaxed(QuietEnv());
          StdoutOf([&] { ip::buildRelaxation(&relaxed); });
          EXPECT_EQ(want, Shapes(relaxed));
          EXPECT_GT(notContinuous, 0u);
          for( const mip::Var &v : relaxed.getVars() )
            ASSERT_EQ(v.get(mip::CharAttr::VType), mip::CONTINUOUS)
              << v.get(mip::StringAttr::VarName);
        }
  }

  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
  }
};

/* The relaxation makes every variable of the integer program (network
   built) in the same order, with the same names, bounds and objective,
   and every one continuous; the integer program has integer ones.  Over
   both phases and the formulations of idle times and link events, so that
   every twin, the piece choices of order events, the overflows of
   quadratic costs and the network's lookups meet their gates. */
TEST_F(IpRelaxationTwins, SameVariablesAllContinuous)
{
  ExpectTwinsOf("every kind", EveryKind());
  if( zor_test::XhsttFileAbsentReason("BrazilInstance1.xml").empty() )
    ExpectTwinsOf("BrazilInstance1",
      zor_test::XhsttInstance("BrazilInstance1.xml"));
}

/* The same on the small instances alone: every kind, the three days and
   the Sudoku. */
TEST_F(IpRelaxationTwins, SameVariablesAllContinuousOnSmallArchives)
{
  ExpectTwinsOf("every kind", EveryKind());
  ZOR_ARCHIVE archive = ReadKept(ThreeDaysPath());
  ASSERT_NE(archive, nullptr);
  ExpectTwinsOf("three days", ZorArchiveInstance(archive, 0));
  const char *file = "ArtificialSudoku4x4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  ExpectTwinsOf("ArtificialSudoku4x4", zor_test::XhsttInstance(file));
}

/* The fixture's families are there at all: a comparison of two empty
   lists would prove nothing. */
TEST_F(IpRelaxationTwins, FixtureReachesEveryFamily)
{
  Config cfg;
  cfg.isFeasible = 0;
  cfg.formAlternativeLIT = 0;
  cfg.formAlternativeLE = 0;
  Enter(EveryKind(), cfg);
  mip::Model relaxed(QuietEnv());
  StdoutOf([&] { ip::buildRelaxation(&relaxed); });
  std::set<std::string> prefixes;
  for( const mip::Var &v : relaxed.getVars() )
  {
    std::string name = v.get(mip::StringAttr::VarName);
    prefixes.insert(name.substr(0, name.find('(')));
  }
  for( const char *p :
    {"x", "y", "v", "w", "u", "q", "p", "s2", "u2", "s7", "s7i", "s7o", "s11",
      "k", "o", "l", "hlastE", "hfirstE2", "lastE", "firstE2", "hlastRTG",
      "hfirstRTG", "hRTG", "hRTGT", "a", "s12", "s16", "u16", "f", "z"} )
    EXPECT_TRUE(prefixes.count(p)) << p;
}

/* The time group of a row name "prefix(r,g,...)": its second field. */
ZOR_TIME_GROUP SecondFieldGroup(ZOR_INSTANCE ins, const std::string &name)
{
  std::vector<std::string> fields = ip::split(
    name.substr(name.find('(') + 1, name.size() - name.find('(') - 2), ',');
  ZOR_TIME_GROUP tg = NULL;
  if( fields.size() < 2 ||
    !ZorInstanceRetrieveTimeGroup(ins, fields[1].c_str(), &tg) )
    return NULL;
  return tg;
}

/* The table's differences from the integer program: with the network
   switched off the relaxation still has its arcs and flow rows and no
   busy link of a Day; under the idle indicators no triple of a Day; a
   subevent choice of 2 takes the valid subevents alone. */
TEST_F(IpRelaxationTwins, TableOfTheRelaxation)
{
  const char *file = "BrazilInstance1.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  ZOR_INSTANCE ins = zor_test::XhsttInstance(file);
  for( int lit : {0, 1} )
  {
    SCOPED_TRACE("alternativeLIT " + std::to_string(lit));
    Config cfg;
    cfg.formNetworkflow = 0;
    cfg.formAlternativeLIT = lit;
    cfg.setPresenceFlags(ins);
    Enter(ins, cfg);
    mip::Model model(QuietEnv());
    StdoutOf([&] { ip::buildRelaxation(&model); });
    size_t arcs = 0, flows = 0, dayLinks = 0, otherLinks = 0, dayTriples = 0;
    for( const mip::Var &v : model.getVars() )
      arcs += v.get(mip::StringAttr::VarName).rfind("a(", 0) == 0;
    for( const mip::Constr &c : model.getConstrs() )
    {
      std::string name = c.get(mip::StringAttr::ConstrName);
      flows += name.rfind("flowConservation(", 0) == 0;
      bool link =
        name.rfind("linkQP(", 0) == 0 || name.rfind("linkQP2(", 0) == 0;
      bool triple = name.rfind("linkQHRTGT(", 0) == 0;
      if( link || triple )
      {
        ZOR_TIME_GROUP tg = SecondFieldGroup(ins, name);
        ASSERT_NE(tg, nullptr) << name;
        bool day = ZorTimeGroupKind(tg) == ZOR_TIME_GROUP_KIND_DAY;
        dayLinks += link && day;
        otherLinks += link && !day;
        dayTriples += triple && day;
      }
    }
    EXPECT_GT(arcs, 0u);
    EXPECT_GT(flows, 0u);
    EXPECT_EQ(dayLinks, 0u);
    EXPECT_EQ(dayTriples, 0u);
    /* BrazilInstance1's constraints read Days alone */
    EXPECT_EQ(otherLinks, 0u);
  }

  Config cfg;
  cfg.formCutinfeasiblesubevents = 2;
  Enter(ins, cfg);
  StdoutOf([] {
    ip::subevents.clear();
    ip::generateOnlyValidSubevents();
  });
  auto valid = ip::subevents;
  StdoutOf([] {
    ip::subevents.clear();
    ip::generateSubevents();
  });
  ASSERT_NE(valid, ip::subevents);
  mip::Model model(QuietEnv());
  StdoutOf([&] { ip::buildRelaxation(&model); });
  EXPECT_EQ(valid, ip::subevents);
}

/*****************************************************************************/
/*                                                                           */
/*  Bounds and time limits                                                   */
/*                                                                           */
/*****************************************************************************/

class IpRelaxationBounds : public IpRunFixture {
protected:
  /* The relaxation of file's instance in the feasible phase, its model
     file in the temporary folder. */
  ip::RelaxationSolve Bound(ZOR_INSTANCE ins, Config cfg)
  {
    cfg.isFeasible = 1;
    cfg.threads = 1;
    cfg.timeLimit = 3600;
    cfg.xml = (dir / "data" / "model.xml").string();
    ip::RelaxationSolve res = {0, 0.0, 0.0};
    StdoutOf([&] { res = ip::relaxationBound(ins, cfg); });
    return res;
  }

  void TearDown() override
  {
    ip::relaxationLimitCap = mip::INFINITY_BOUND;
    IpRunFixture::TearDown();
  }
};

struct KnownCost {
  const char *file;
  double known;
};

class IpRelaxationKnownCosts : public IpRelaxationBounds,
                               public ::testing::WithParamInterface<KnownCost> {
};

/* The bound is at most the best known cost, with the cut and without it,
   the cut never lowering it, under both formulations of idle times.  A
   value above a known cost means a row that cuts off a timetable. */
TEST_P(IpRelaxationKnownCosts, BoundAtMostKnownCost)
{
  const KnownCost &c = GetParam();
  ZOR_SKIP_WITHOUT_XHSTT_FILE(c.file);
  const double eps = 1e-6;
  ZOR_INSTANCE ins = zor_test::XhsttInstance(c.file);
  Config cfg;
  cfg.formCuts = 1;
  cfg.formAlternativeLIT = 1;
  ip::RelaxationSolve cut = Bound(ins, cfg);
  ASSERT_EQ(cut.status, mip::STATUS_OPTIMAL);
  EXPECT_LE(cut.objective, c.known + eps);

  cfg.formCuts = 0;
  ip::RelaxationSolve plain = Bound(ins, cfg);
  ASSERT_EQ(plain.status, mip::STATUS_OPTIMAL);
  EXPECT_GE(cut.objective, plain.objective - eps);

  cfg.formCuts = 1;
  cfg.formAlternativeLIT = 0;
  ip::RelaxationSolve byPositions = Bound(ins, cfg);
  ASSERT_EQ(byPositions.status, mip::STATUS_OPTIMAL);
  EXPECT_LE(byPositions.objective, c.known + eps);
}

INSTANTIATE_TEST_SUITE_P(Archives, IpRelaxationKnownCosts,
  ::testing::Values(KnownCost{"ArtificialSudoku4x4.xml", 0},
    KnownCost{"ArtificialORLibrary-hdtt4.xml", 0},
    KnownCost{"BrazilInstance1.xml", 41}, KnownCost{"BrazilInstance2.xml", 5},
    KnownCost{"BrazilInstance3.xml", 24}, KnownCost{"BrazilInstance4.xml", 51},
    /* a known optimum, below the best published 26 */
    KnownCost{"BrazilInstance5.xml", 19}),
  [](const ::testing::TestParamInfo<KnownCost> &info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    for( char &ch : name )
      if( !isalnum((unsigned char) ch) )
        ch = '_';
    return name;
  });

/* The three days' best known timetable costs 1 (soft): the bound lies
   between 0 and that, with the cut and without it, under both
   formulations of idle times. */
TEST_F(IpRelaxationBounds, BoundBetweenZeroAndAKnownSoftCost)
{
  ZOR_ARCHIVE archive = ReadKept(ThreeDaysPath());
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(ZorArchiveSolnGroupCount(archive), 2);
  ZOR_SOLN best = ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 1), 0);
  ASSERT_EQ(ZorHardCost(ZorSolnCost(best)), 0);
  int known = ZorSoftCost(ZorSolnCost(best));
  ASSERT_GT(known, 0);
  const double eps = 1e-6;
  for( int cuts : {0, 1} )
    for( int lit : {0, 1} )
    {
      SCOPED_TRACE("cuts " + std::to_string(cuts) + " alternativeLIT " +
        std::to_string(lit));
      Config cfg;
      cfg.formCuts = cuts;
      cfg.formAlternativeLIT = lit;
      ip::RelaxationSolve r = Bound(ZorSolnInstance(best), cfg);
      ASSERT_EQ(r.status, mip::STATUS_OPTIMAL);
      EXPECT_GE(r.objective, -eps);
      EXPECT_LE(r.objective, known + eps);
    }
}

/* A solve limited to one second returns, optimal or stopped, and raises
   nothing; with no second at all the driver stops without values, tears
   down and hands back its input untouched. */
TEST_F(IpRelaxationBounds, TimeLimit)
{
  const char *file = "BrazilInstance7.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  ZOR_INSTANCE ins = zor_test::XhsttInstance(file);
  ip::relaxationLimitCap = 1.0;
  ip::RelaxationSolve r = {0, 0.0, 0.0};
  EXPECT_NO_THROW(r = Bound(ins, Config()));
  EXPECT_TRUE(
    r.status == mip::STATUS_OPTIMAL || r.status == mip::STATUS_TIME_LIMIT)
    << r.status;
  printf("BrazilInstance7, one-second limit: status %d after %.2f s\n",
    r.status, r.seconds);
  /* ten times the limit plus a minute: the solve was stopped */
  EXPECT_LT(r.seconds, 70.0);

  const char *small = "BrazilInstance1.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(small);
  ZOR_INSTANCE ins1 = zor_test::XhsttInstance(small);
  ZOR_SOLN soln = ZorSolnMake(ins1);
  ip::relaxationLimitCap = 0.0;
  Config cfg;
  cfg.isFeasible = 1;
  cfg.threads = 1;
  cfg.xml = (dir / "data" / "model.xml").string();
  cfg.setPresenceFlags(ins1);
  ZOR_SOLN res = NULL;
  std::string out =
    StdoutOf([&] { EXPECT_NO_THROW(res = linearRelaxation(ins1, soln, cfg)); });
  EXPECT_EQ(res, soln);
  EXPECT_EQ(ip::lastRelaxation.status, mip::STATUS_TIME_LIMIT);
  EXPECT_NE(out.find("Decoding soln... \n"), std::string::npos);
  EXPECT_TRUE(ip::x.empty());
  EXPECT_TRUE(ip::clusterBusyTimesCut.empty());
  EXPECT_TRUE(ip::flowConservation.empty());
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*                                                                           */
/*  The program                                                              */
/*                                                                           */
/*****************************************************************************/

class IpRelaxationRun : public IpRunFixture,
                        public ::testing::WithParamInterface<const char *> {};

/* The program on a copy of an archive with one solution group: one
   build, the start handed back as it was, the model file beside the
   copy and nothing in the working directory. */
TEST_P(IpRelaxationRun, HandsBackTheStart)
{
  const char *file = GetParam();
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  std::string text = ReadFile(zor_test::XhsttPath(file));
  /* only the first solution group */
  size_t first = text.find("<SolutionGroup ");
  ASSERT_NE(first, std::string::npos);
  size_t firstEnd = text.find("</SolutionGroup>", first);
  size_t groupsEnd = text.find("</SolutionGroups>", firstEnd);
  ASSERT_NE(groupsEnd, std::string::npos);
  firstEnd += strlen("</SolutionGroup>");
  text.erase(firstEnd, groupsEnd - firstEnd);
  Put("copy.xml", text);
  ZorRun r = Zor("copy.xml",
    {"-initial_soln=LOAD", "-formulation=LR", "-time_limit=120"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ProgressLines(r.out), OneBuild());
  EXPECT_EQ(Count(r.out, "Decoding soln... \n"), 1u);
  EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos);
  size_t initial = r.out.find("INITIAL SOLN: ");
  size_t formulation = r.out.find("FORMULATION* SOLN: ");
  ASSERT_NE(initial, std::string::npos);
  ASSERT_NE(formulation, std::string::npos);
  std::string a =
    r.out.substr(initial + 14, r.out.find(')', initial) - initial - 13);
  std::string b = r.out.substr(formulation + 19,
    r.out.find(')', formulation) - formulation - 18);
  EXPECT_EQ(a, b);
  EXPECT_EQ(Files(),
    (std::set<std::string>{"data/copy.xml", "data/copy.lp", "data/out.xml"}));
}

INSTANTIATE_TEST_SUITE_P(Archives, IpRelaxationRun,
  ::testing::Values("ArtificialSudoku4x4.xml", "ArtificialORLibrary-hdtt4.xml",
    "BrazilInstance1.xml"),
  [](const ::testing::TestParamInfo<const char *> &info) {
    std::string name = info.param;
    name = name.substr(0, name.find('.'));
    for( char &ch : name )
      if( !isalnum((unsigned char) ch) )
        ch = '_';
    return name;
  });

} // namespace
