/*
 * test_ip_column_generation.cpp - the first column-generation scheme:
 * the program running it, its bound, its stop by time, the costs of its
 * initial columns, the pricing files' names, the module vectors around
 * its models, passes that find columns, and the small rules of pricing
 * and listing.
 */
#include <gtest/gtest.h>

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

/* "-1", "0" .. "16", "18" .. "31", "33", "34", "40". */
std::vector<std::string> MasterMarkers()
{
  std::vector<std::string> res;
  for( int i = -1; i <= 34; i++ )
    if( i != 17 && i != 32 )
      res.push_back(std::to_string(i));
  res.push_back("40");
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  The program                                                              */
/*                                                                           */
/*****************************************************************************/

class IpColumnGenerationFirstRun
  : public IpRunFixture,
    public ::testing::WithParamInterface<const char *> {};

/* The markers once, a "Resource: " line per resource per pass, the model
   files beside the copy and nothing in the working directory, the start
   handed back as it was. */
TEST_P(IpColumnGenerationFirstRun, HandsBackTheStart)
{
  const char *file = GetParam();
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  Put("copy.xml", FirstGroupOnly(ReadFile(zor_test::XhsttPath(file))));
  auto start = std::chrono::steady_clock::now();
  ZorRun r = Zor("copy.xml",
    {"-initial_soln=LOAD", "-formulation=CG", "-time_limit=120"});
  double seconds =
    std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ProgressLines(r.out), MasterMarkers());
  EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos);
  EXPECT_EQ(CostOf(r.out, "INITIAL SOLN: "),
    CostOf(r.out, "FORMULATION* SOLN: "));
  ZOR_INSTANCE ins = zor_test::XhsttInstance(file);
  int resources = ZorInstanceResourceCount(ins);
  /* the passes list the resources in instance order; only a run that
     used up its time may end inside a pass */
  std::vector<std::string> listed;
  for( size_t at = r.out.find("\nResource: "); at != std::string::npos;
       at = r.out.find("\nResource: ", at + 1) )
  {
    size_t from = at + strlen("\nResource: ");
    listed.push_back(r.out.substr(from, r.out.find('\n', from) - from));
  }
  ASSERT_GT(listed.size(), 0u);
  for( size_t i = 0; i < listed.size(); i++ )
    ASSERT_EQ(listed[i],
      ZorResourceId(ZorInstanceResource(ins, (int) (i % resources))))
      << i;
  if( listed.size() % resources != 0 )
  {
    EXPECT_GE(seconds, 110.0) << "a pass cut short before the time was up";
  }
  std::set<std::string> want = {"data/copy.xml", "data/copy-master.lp",
    "data/out.xml"};
  for( int ri = 0; ri < resources; ri++ )
    want.insert("data/" +
      ip::pricingFileName("copy", ZorResourceId(ZorInstanceResource(ins, ri))));
  EXPECT_EQ(Files(), want);
}

INSTANTIATE_TEST_SUITE_P(Archives, IpColumnGenerationFirstRun,
  ::testing::Values("ArtificialSudoku4x4.xml", "ArtificialORLibrary-hdtt4.xml",
    "BrazilInstance1.xml"),
  [](const ::testing::TestParamInfo<const char *> &info) {
    return ArchiveTestName(info.param);
  });

class IpColumnGenerationFirstNames : public IpRunFixture {};

/* A resource Id holding "/" names its pricing file with "%2F", inside the
   stem's directory. */
TEST_F(IpColumnGenerationFirstNames, SlashInAResourceId)
{
  const char *file = "ArtificialSudoku4x4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  std::string text = FirstGroupOnly(ReadFile(zor_test::XhsttPath(file)));
  size_t n = 0;
  for( size_t at = text.find("\"T1\""); at != std::string::npos;
       at = text.find("\"T1\"", at) )
  {
    text.replace(at, 4, "\"T/1\"");
    n++;
  }
  ASSERT_GT(n, 1u);
  Put("copy.xml", text);
  ZorRun r = Zor("copy.xml",
    {"-initial_soln=LOAD", "-formulation=CG", "-time_limit=120"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nResource: T/1\n"), std::string::npos);
  std::set<std::string> files = Files();
  EXPECT_TRUE(files.count("data/copy-pricingT%2F1.lp"));
  for( const std::string &f : files )
    EXPECT_EQ(f.rfind("data/", 0), 0u) << f;
}

class IpColumnGenerationFirstTime
  : public IpRunFixture,
    public ::testing::WithParamInterface<const char *> {};

/* A run whose time runs out stops by its limit: no failure reported, the
   start handed back. */
TEST_P(IpColumnGenerationFirstTime, StopsByTheLimit)
{
  const char *file = GetParam();
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  Put("copy.xml", FirstGroupOnly(ReadFile(zor_test::XhsttPath(file))));
  auto start = std::chrono::steady_clock::now();
  ZorRun r = Zor("copy.xml",
    {"-initial_soln=LOAD", "-formulation=CG", "-time_limit=60"});
  double seconds =
    std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
  printf("%s: %.1f s\n", file, seconds);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos)
    << r.out.substr(r.out.find("Exception"));
  EXPECT_EQ(CostOf(r.out, "INITIAL SOLN: "),
    CostOf(r.out, "FORMULATION* SOLN: "));
  /* ten times the limit plus a minute */
  EXPECT_LT(seconds, 660.0);
}

INSTANTIATE_TEST_SUITE_P(Archives, IpColumnGenerationFirstTime,
  ::testing::Values("BrazilInstance7.xml", "FinlandHighSchool.xml"),
  [](const ::testing::TestParamInfo<const char *> &info) {
    return ArchiveTestName(info.param);
  });

/*****************************************************************************/
/*                                                                           */
/*  Through the entry point                                                  */
/*                                                                           */
/*****************************************************************************/

class IpColumnGenerationFirst : public IpRunFixture {
protected:
  /* The scheme on the first solution of file's archive in the feasible
     phase; its model files in the temporary folder. */
  std::string Run(const char *file, int timeLimit = 120)
  {
    Put("copy.xml", FirstGroupOnly(ReadFile(zor_test::XhsttPath(file))));
    ZOR_ARCHIVE archive = ReadKept((dir / "data" / "copy.xml").string());
    if( archive == NULL )
      return "";
    ZOR_SOLN soln =
      ZorSolnCopy(ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0));
    Config cfg;
    cfg.xml = (dir / "data" / "copy.xml").string();
    cfg.isFeasible = 1;
    cfg.threads = 1;
    cfg.timeLimit = timeLimit;
    cfg.setPresenceFlags(ZorSolnInstance(soln));
    ZOR_SOLN res = NULL;
    std::string out = StdoutOf([&] {
      EXPECT_NO_THROW(res = columnGeneration(ZorSolnInstance(soln), soln, cfg));
    });
    EXPECT_EQ(res, soln);
    ZorSolnDelete(soln);
    return out;
  }

  void TearDown() override
  {
    ip::columnGenerationRemaining = NULL;
    IpRunFixture::TearDown();
  }
};

/* Sudoku converges to a value of at most its optimum 0; the others are
   recorded when they converge within the run's time.  Afterwards every
   module vector is empty. */
TEST_F(IpColumnGenerationFirst, BoundAtMostKnownCost)
{
  const struct {
    const char *file;
    double known;
    bool mustConverge;
  } cases[] = {
    {"ArtificialSudoku4x4.xml", 0, true},
    {"ArtificialORLibrary-hdtt4.xml", 0, false},
    {"BrazilInstance1.xml", 41, false},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.file);
    if( !zor_test::XhsttFileAbsentReason(c.file).empty() )
      continue;
    Run(c.file);
    const ip::ColumnGenerationRun &cg = ip::lastColumnGeneration;
    printf("%s: %d passes, status %d, value %g, %s\n", c.file, cg.passes,
      cg.status, cg.objective, cg.converged ? "converged" : "not converged");
    if( c.mustConverge )
    {
      EXPECT_TRUE(cg.converged);
    }
    if( cg.converged )
    {
      EXPECT_LE(cg.objective, c.known + 1e-6);
    }
    for( size_t n : ip::moduleVectorSizes() )
      EXPECT_EQ(n, 0u);
  }
}

/* With no second left before the second pass the scheme stops there,
   raising nothing and not converged. */
TEST_F(IpColumnGenerationFirst, StopsBeforeTheSecondPass)
{
  const char *file = "BrazilInstance1.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  ip::columnGenerationRemaining = [](int passesDone) {
    return passesDone >= 1 ? 0 : 1000;
  };
  std::string out = Run(file);
  EXPECT_EQ(ip::lastColumnGeneration.passes, 1);
  EXPECT_FALSE(ip::lastColumnGeneration.converged);
  /* the master solved once, then nothing more */
  EXPECT_EQ(Count(out, "Resource: "),
    (size_t) ZorInstanceResourceCount(zor_test::XhsttInstance(file)));
}

/* The initial columns of BrazilInstance1 cost the soft cost of its
   resource kinds (cluster busy times 27 and limit idle times 12), each
   its own resource's, whatever the resources are called. */
TEST_F(IpColumnGenerationFirst, InitialColumnCosts)
{
  const char *file = "BrazilInstance1.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  std::string text = FirstGroupOnly(ReadFile(zor_test::XhsttPath(file)));
  auto costs = [&](const std::string &archiveText) {
    Put("c.xml", archiveText);
    std::map<std::string, int> res;
    ZOR_ARCHIVE archive = ReadKept((dir / "data" / "c.xml").string());
    if( archive == NULL )
      return res;
    ZOR_SOLN soln = ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0);
    ResetIp();
    ip::clearStructures();
    ip::qPARAM.clear();
    ip::cPARAM.clear();
    Config cfg;
    cfg.isFeasible = 1;
    ip::enterStrategy(ZorSolnInstance(soln), soln, cfg);
    mip::Model model(QuietEnv());
    ip::loadLambdaAndPARAM(soln, &model);
    for( size_t ri = 0; ri < ip::cPARAM.size(); ri++ )
      res[ZorResourceId(ZorInstanceResource(ip::instance, (int) ri))] =
        ip::cPARAM[ri][0];
    ip::clearStructures();
    return res;
  };
  std::map<std::string, int> plain = costs(text);
  int sum = 0;
  for( const auto &e : plain )
    sum += e.second;
  EXPECT_EQ(sum, 39);

  /* swap the names of the first two resources with different costs */
  std::string a, b;
  for( const auto &e : plain )
    if( a.empty() )
      a = e.first;
    else if( b.empty() && e.second != plain[a] )
      b = e.first;
  ASSERT_FALSE(b.empty());
  auto nameSpan = [&](const std::string &id, size_t *from, size_t *len) {
    size_t at = text.find("<Resource Id=\"" + id + "\"");
    ASSERT_NE(at, std::string::npos) << id;
    *from = text.find("<Name>", at) + 6;
    *len = text.find("</Name>", *from) - *from;
  };
  size_t fa, la, fb, lb;
  nameSpan(a, &fa, &la);
  nameSpan(b, &fb, &lb);
  std::string na = text.substr(fa, la), nb = text.substr(fb, lb);
  std::string swapped = text;
  if( fa < fb )
  {
    swapped.replace(fb, lb, na);
    swapped.replace(fa, la, nb);
  }
  else
  {
    swapped.replace(fa, la, nb);
    swapped.replace(fb, lb, na);
  }
  EXPECT_EQ(plain, costs(swapped));
}

/*****************************************************************************/
/*                                                                           */
/*  Passes that find columns                                                 */
/*                                                                           */
/*****************************************************************************/

/* The scheme on the three days' first timetable. */
class IpColumnGenerationFirstPasses : public ThreeDaysFixture {};

/* The master's rows that tie the columns to the busy times:
   "linkLambdaQ(R,t)", the columns of R busy at t == q(R,t). */
void ExpectLinkLambdaQ(const mip::Model &master,
  const std::vector<std::vector<std::vector<int>>> &columns)
{
  ZOR_INSTANCE ins = ip::instance;
  std::vector<std::string> repeated;
  std::map<std::string, mip::Constr> rows = RowsByName(master, &repeated);
  size_t links = 0;
  for( const auto &e : rows )
    links += e.first.rfind("linkLambdaQ(", 0) == 0;
  EXPECT_EQ(links,
    (size_t) (ZorInstanceResourceCount(ins) * ZorInstanceTimeCount(ins)));
  for( int ri = 0; ri < ZorInstanceResourceCount(ins); ri++ )
  {
    std::string R = ZorResourceId(ZorInstanceResource(ins, ri));
    for( int ti = 0; ti < ZorInstanceTimeCount(ins); ti++ )
    {
      std::string T = ZorTimeId(ZorInstanceTime(ins, ti));
      std::map<std::string, double> want = {{ip::varName("q", {R, T}), -1.0}};
      for( size_t k = 0; k < columns[ri].size(); k++ )
        if( columns[ri][k][ti] != 0 )
          want[ip::varName("lambda", {R, std::to_string(k)})] = 1.0;
      std::string name = ip::varName("linkLambdaQ", {R, T});
      ASSERT_TRUE(rows.count(name)) << name;
      EXPECT_EQ(RowTerms(master, rows.at(name)), want) << name;
    }
  }
}

/* A whole run converges after passes that found columns, to a value
   between 0 and the cost of the best known timetable, and hands back its
   start untouched.  Run pass by pass, the scheme adds each pass's columns
   to the master, rebuilds the column rows around them, and its value
   never rises from one master to the next; it ends where the whole run
   ended. */
TEST_F(IpColumnGenerationFirstPasses, ColumnsJoinTheMasterAndTheValueFalls)
{
  ZOR_INSTANCE ins = ZorSolnInstance(start);
  int known = ZorSoftCost(ZorSolnCost(best));
  ASSERT_EQ(ZorHardCost(ZorSolnCost(best)), 0);
  ASSERT_GT(known, 0);
  ASSERT_GT(ZorSoftCost(ZorSolnCost(start)), known);

  Config cfg = Settings();
  std::string out = WholeRunHandsBackItsStart(start, cfg, &columnGeneration);
  const ip::ColumnGenerationRun whole = ip::lastColumnGeneration;
  ASSERT_TRUE(whole.converged) << out;
  EXPECT_GE(whole.objective, -1e-6);
  EXPECT_LE(whole.objective, known + 1e-6);

  /* pass by pass, on a master of this test's own, from an empty store
     as the loop starts; the whole run converged, so the scheme was left
     unstopped and its passes price every resource */
  ResetIp();
  ip::qPARAM.clear();
  ip::cPARAM.clear();
  ip::qNEW.clear();
  ip::cNEW.clear();
  ip::piAlpha.clear();
  ip::piBeta.clear();
  ip::enterStrategy(ins, start, cfg);
  ip::alternativeAC = ip::alternativeACApplies();
  mip::Model master(QuietEnv());
  /* both resources attend the three lessons at t1, t3 and t5; only the
     teacher's day limit costs: 2 */
  std::vector<std::vector<std::vector<int>>> columns = {{{1, 0, 1, 0, 1, 0}},
    {{1, 0, 1, 0, 1, 0}}};
  std::vector<std::vector<int>> costs = {{2}, {0}};
  double last = 0.0;
  bool found = true;
  int iteration = 0, added = 0;
  for( ; found && iteration < 20; iteration++ )
  {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    bool solved = false;
    StdoutOf(
      [&] { EXPECT_NO_THROW(solved = ip::masterProblem(&master, iteration)); });
    ASSERT_TRUE(solved);
    ASSERT_EQ(master.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
    double value = master.get(mip::DoubleAttr::ObjVal);
    if( iteration > 0 )
    {
      EXPECT_LE(value, last + 1e-9);
    }
    last = value;
    ExpectColumnRows(master, costs);
    ExpectLinkLambdaQ(master, columns);

    found = false;
    StdoutOf([&] { EXPECT_NO_THROW(found = ip::pricing()); });
    ASSERT_EQ(ip::qNEW.size(), columns.size());
    for( size_t ri = 0; ri < ip::qNEW.size(); ri++ )
      for( const std::vector<int> &pattern : ip::qNEW[ri] )
      {
        ASSERT_EQ(pattern.size(), columns[ri][0].size());
        columns[ri].push_back(pattern);
        costs[ri].push_back(ip::cNEW[ri][0]);
        added++;
      }
  }
  EXPECT_FALSE(found);
  EXPECT_GT(added, 0);
  EXPECT_EQ(iteration, whole.passes);
  EXPECT_NEAR(last, whole.objective, 1e-9);
  ip::clearStructures();
}

/*****************************************************************************/
/*                                                                           */
/*  Pricing models and small rules                                           */
/*                                                                           */
/*****************************************************************************/

/* Resource Ids in file names: letters, digits, '-' and '_' as they are,
   every other byte as '%' and two upper-case hex digits, so that a '/'
   stays inside the stem's directory and distinct Ids stay distinct. */
TEST(IpColumnGenerationFirstFiles, PricingFileNames)
{
  const struct {
    const char *id, *want;
  } cases[] = {
    {"T1", "d/s-pricingT1.lp"},
    {"a-b_C9", "d/s-pricinga-b_C9.lp"},
    {"a/b", "d/s-pricinga%2Fb.lp"},
    {"..", "d/s-pricing%2E%2E.lp"},
    {"a%2Fb", "d/s-pricinga%252Fb.lp"},
    {"x y\xc3\xa9", "d/s-pricingx%20y%C3%A9.lp"},
  };
  for( const auto &c : cases )
    EXPECT_EQ(ip::pricingFileName("d/s", c.id), c.want) << c.id;
}

/* The thresholds of a pricing solve. */
TEST(IpColumnGenerationFirstRules, ColumnCostAndPattern)
{
  EXPECT_FALSE(ip::offersColumn(-1e-5));
  EXPECT_FALSE(ip::offersColumn(0.0));
  EXPECT_TRUE(ip::offersColumn(-1.1e-5));
  EXPECT_EQ(ip::patternEntry(0.0), 0);
  EXPECT_EQ(ip::patternEntry(1e-12), 1);
  EXPECT_EQ(ip::columnCost(2.9999), 2);
  EXPECT_EQ(ip::columnCost(3.0), 3);
}

/* Days D1 (t1, t2) and D2 (t3, t4), the ordinary group G (t1, t3);
   teachers R1 and R2; event E of duration 2 preassigned R1 (workload as
   given, when not empty).  constraints is the whole list. */
ZOR_INSTANCE PricingInstance(const std::string &workload,
  const std::string &constraints)
{
  static std::map<std::string, ZOR_INSTANCE> *made =
    new std::map<std::string, ZOR_INSTANCE>();
  std::string key = workload + "|" + constraints;
  auto it = made->find(key);
  if( it != made->end() )
    return it->second;
  std::string times =
    "<TimeGroups><Day Id=\"D1\"><Name>D1</Name></Day>"
    "<Day Id=\"D2\"><Name>D2</Name></Day>"
    "<TimeGroup Id=\"G\"><Name>G</Name></TimeGroup></TimeGroups>\n";
  for( int i = 1; i <= 4; i++ )
    times += "<Time Id=\"t" + std::to_string(i) + "\"><Name>t" +
      std::to_string(i) + "</Name><Day Reference=\"" + (i <= 2 ? "D1" : "D2") +
      "\"/>" +
      (i % 2 == 1 ? "<TimeGroups><TimeGroup Reference=\"G\"/>"
                    "</TimeGroups>" :
                    "") +
      "</Time>\n";
  std::string events = EventXml("E", 2,
    "<Resources><Resource Reference="
    "\"R1\">" +
      (workload.empty() ? std::string() :
                          "<Workload>" + workload + "</Workload>") +
      "</Resource></Resources>");
  ZOR_INSTANCE ins = zor_test::MustRead(
    zor_test::InstanceXml(times, Teachers(), events, constraints));
  (*made)[key] = ins;
  return ins;
}

class IpColumnGenerationFirstPricing : public ::testing::Test {
protected:
  void Enter(ZOR_INSTANCE ins)
  {
    ResetIp();
    ip::clearStructures();
    Config cfg;
    cfg.isFeasible = 1;
    ip::enterStrategy(ins, NULL, cfg);
    ip::alternativeAC = ip::alternativeACApplies();
    ip::piAlpha.clear();
    ip::piBeta.clear();
  }

  /* zAUX of R1's pricing model with R1 busy at the given times alone. */
  double ZAux(const std::set<std::string> &busy)
  {
    mip::Model model(QuietEnv());
    std::vector<size_t> before = ip::moduleVectorSizes();
    ip::buildPricingModel(&model, 0);
    for( const char *t : {"t1", "t2", "t3", "t4"} )
    {
      mip::Var q = model.getVarByName(ip::varName("q", {"R1", t}));
      double v = busy.count(t) ? 1.0 : 0.0;
      q.set(mip::DoubleAttr::LB, v);
      q.set(mip::DoubleAttr::UB, v);
    }
    model.optimize();
    double res = model.get(mip::IntAttr::Status) == mip::STATUS_OPTIMAL ?
      model.getVarByName("zAUX").get(mip::DoubleAttr::X) :
      -1.0;
    ip::cutModuleVectors(before);
    EXPECT_EQ(before, ip::moduleVectorSizes());
    return res;
  }

  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
  }
};

/* A cluster busy times constraint over a group not of kind Day prices
   R1's busy times in it: at most 0 busy groups of G, R1 busy at t1 costs
   1, busy at t2 (outside G) nothing. */
TEST_F(IpColumnGenerationFirstPricing, NonDayClusterGroupPriced)
{
  Enter(PricingInstance("",
    Constraint("ClusterBusyTimes", "CB", false, 1, "Linear",
      "<Resources><Resource Reference=\"R1\"/></Resources>",
      "<TimeGroups><TimeGroup Reference=\"G\"/></TimeGroups><Minimum>0"
      "</Minimum><Maximum>0</Maximum>")));
  EXPECT_DOUBLE_EQ(ZAux({"t1"}), 1.0);
  EXPECT_DOUBLE_EQ(ZAux({"t2"}), 0.0);
}

/* Workload from busy times: with E's default workload R1's workload is
   its busy times (two over a maximum of 1 costs 1); with a workload other
   than E's duration R1 gets no limit workload rows and costs nothing. */
TEST_F(IpColumnGenerationFirstPricing, WorkloadFromBusyTimes)
{
  std::string lw = Constraint("LimitWorkload", "LW", false, 1, "Linear",
    "<Resources><Resource Reference=\"R1\"/></Resources>",
    "<Minimum>0</Minimum><Maximum>1</Maximum>");
  Enter(PricingInstance("", lw));
  EXPECT_DOUBLE_EQ(ZAux({"t1", "t2"}), 1.0);

  Enter(PricingInstance("5", lw));
  mip::Model model(QuietEnv());
  ip::buildPricingModel(&model, 0);
  EXPECT_TRUE(ip::limitWorkloadLB.empty());
  EXPECT_TRUE(ip::limitWorkloadUB.empty());
  EXPECT_DOUBLE_EQ(ZAux({"t1", "t2"}), 0.0);
}

/* The listings: columns per resource with an empty line after each, and
   the non-zero duals. */
TEST_F(IpColumnGenerationFirstPricing, Listings)
{
  Enter(PricingInstance("", ""));
  ip::qPARAM = {{{1, 0, 0, 1}, {0, 1, 1, 0}}, {}};
  ip::cPARAM = {{3, 0}, {}};
  EXPECT_EQ(StdoutOf([] { ip::printPatterns(); }),
    "R1:\n (k = 0)  1 0 0 1 = 3\n (k = 1)  0 1 1 0 = 0\n\nR2:\n\n");
  ip::qPARAM.clear();
  ip::cPARAM.clear();
  EXPECT_EQ(StdoutOf([] { ip::printPatterns(); }), "");

  /* a small linear program: min x + 2y, x + y >= 1 ("a"), y <= 5 ("b") */
  mip::Model model(QuietEnv());
  mip::Var x = model.addVar(0, 10, 1, mip::CONTINUOUS, "x");
  mip::Var y = model.addVar(0, 10, 2, mip::CONTINUOUS, "y");
  model.addConstr(x + y >= mip::LinExpr(1.0), "a convexity");
  model.addConstr(mip::LinExpr(y) <= mip::LinExpr(5.0), "b linkLambdaQ");
  /* no duals before a solve: nothing listed, nothing stored */
  EXPECT_EQ(StdoutOf([&] { ip::printDualValues(&model); }), "");
  ip::updatePiAlpha(&model);
  EXPECT_TRUE(ip::piAlpha.empty());
  model.optimize();
  ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
  EXPECT_EQ(StdoutOf([&] { ip::printDualValues(&model); }),
    "a convexity = 1\n");
  ip::updatePiAlpha(&model);
  ip::updatePiBeta(&model);
  EXPECT_EQ(ip::piAlpha, std::vector<double>({1.0}));
  EXPECT_EQ(ip::piBeta, std::vector<double>({0.0}));
}

} // namespace
