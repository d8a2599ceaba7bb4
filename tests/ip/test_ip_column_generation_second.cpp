/*
 * test_ip_column_generation_second.cpp - the second column-generation
 * scheme: the program running it, its stop by time and at a solution
 * without meets, passes that find columns, the costs and names of its
 * initial columns, the fixX rows, the pricing objective's duals, the
 * listings, and the module vectors and index maps around its models.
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
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_run_support.h"
#include "tests/ip/ip_test_support.h"

namespace {

using namespace ip_test;

/* "-1", "0" .. "16", "17", "17b", "17c", "18" .. "23", "31", "33",
   "40". */
std::vector<std::string> MasterMarkers()
{
  std::vector<std::string> res;
  for( int i = -1; i <= 23; i++ )
  {
    res.push_back(std::to_string(i));
    if( i == 17 )
    {
      res.push_back("17b");
      res.push_back("17c");
    }
  }
  for( const char *m : {"31", "33", "40"} )
    res.push_back(m);
  return res;
}

/* The lines of out that are markers: a whole integer, or "17b", "17c". */
std::vector<std::string> Markers(const std::string &out)
{
  std::vector<std::string> res;
  std::istringstream in(out);
  for( std::string line; std::getline(in, line); )
    if( line == "17b" || line == "17c" || !ProgressLines(line).empty() )
      res.push_back(line);
  return res;
}

/* Per "ITER = " line of out, the Ids on the "Resource: " lines that
   follow it. */
std::vector<std::vector<std::string>> PassResources(const std::string &out)
{
  std::vector<std::vector<std::string>> res;
  std::istringstream in(out);
  for( std::string line; std::getline(in, line); )
    if( line.rfind("ITER = ", 0) == 0 )
      res.push_back({});
    else if( line.rfind("Resource: ", 0) == 0 && !res.empty() )
      res.back().push_back(line.substr(strlen("Resource: ")));
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  The program                                                              */
/*                                                                           */
/*****************************************************************************/

class IpColumnGenerationSecondRun : public IpRunFixture {};

/* The Sudoku: the markers once, after "ITER = 0"; a "Resource: " line per
   resource in every pass; the master and pricing files of each iteration
   beside the copy and nothing in the working directory; the start handed
   back at cost 0 and no failure. */
TEST_F(IpColumnGenerationSecondRun, SudokuListsAndWritesBesideTheCopy)
{
  const char *file = "ArtificialSudoku4x4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  Put("copy.xml", FirstGroupOnly(ReadFile(zor_test::XhsttPath(file))));
  auto start = std::chrono::steady_clock::now();
  ZorRun r = Zor("copy.xml",
    {"-initial_soln=LOAD", "-formulation=CG2", "-time_limit=120"});
  double seconds =
    std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
  printf("%s: %.1f s, %zu iterations\n", file, seconds,
    Count(r.out, "ITER = "));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos);
  EXPECT_EQ(CostOf(r.out, "FORMULATION* SOLN: "), "(0, 0)");
  ASSERT_NE(r.out.find("ITER = 0\n-1\n"), std::string::npos);
  EXPECT_EQ(Markers(r.out), MasterMarkers());

  ZOR_INSTANCE ins = zor_test::XhsttInstance(file);
  int resources = ZorInstanceResourceCount(ins);
  std::vector<std::string> ids;
  for( int ri = 0; ri < resources; ri++ )
    ids.push_back(ZorResourceId(ZorInstanceResource(ins, ri)));
  std::vector<std::vector<std::string>> passes = PassResources(r.out);
  ASSERT_GE(passes.size(), 1u);
  EXPECT_EQ(passes[0], ids);
  std::set<std::string> allowed = {"data/copy.xml", "data/out.xml"};
  for( size_t i = 0; i < passes.size(); i++ )
  {
    /* only a run that used up its time may end inside a pass */
    if( passes[i] != ids )
    {
      EXPECT_EQ(i + 1, passes.size());
      EXPECT_GE(seconds, 110.0) << "pass " << i << " cut short";
    }
    allowed.insert("data/copy-master" + std::to_string(i) + ".lp");
    for( const std::string &id : ids )
      allowed.insert("data/" + ip::pricingFileName("copy", id, (int) i));
  }
  std::set<std::string> files = Files();
  for( const std::string &f : files )
    EXPECT_TRUE(allowed.count(f)) << f;
  EXPECT_TRUE(files.count("data/copy-master0.lp"));
  for( const std::string &id : ids )
    EXPECT_TRUE(files.count("data/" + ip::pricingFileName("copy", id, 0)))
      << id;
}

/* An archive of two times, one teacher and no events, whose solution
   holds only its cycle meet. */
std::string NoEventsArchive()
{
  return "<HighSchoolTimetableArchive Id=\"A\"><Instances>"
         "<Instance Id=\"I\"><MetaData><Name>Empty</Name><Contributor>c"
         "</Contributor><Date>d</Date><Country>x</Country><Description>y"
         "</Description></MetaData>"
         "<Times><Time Id=\"T1\"><Name>a</Name></Time>"
         "<Time Id=\"T2\"><Name>b</Name></Time></Times>"
         "<Resources><ResourceTypes>"
         "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
         "</ResourceTypes><Resource Id=\"R1\"><Name>r</Name>"
         "<ResourceType Reference=\"Teacher\"/></Resource></Resources>"
         "<Events></Events><Constraints></Constraints></Instance></Instances>"
         "<SolutionGroups><SolutionGroup Id=\"G\"><MetaData>"
         "<Contributor>c</Contributor><Date>d</Date><Description>y"
         "</Description></MetaData><Solution Reference=\"I\"></Solution>"
         "</SolutionGroup></SolutionGroups></HighSchoolTimetableArchive>\n";
}

/* A solution of its cycle meet alone gets no column: the master's
   convexity row reads 0 == 1, the master is infeasible, its subset is
   written and the listing's first value raises the layer's error, which
   the driver reports once; the program goes on and exits 0. */
TEST_F(IpColumnGenerationSecondRun, CycleMeetOnlyEndsThroughTheError)
{
  Put("copy.xml", NoEventsArchive());
  ZorRun r = Zor("copy.xml",
    {"-initial_soln=LOAD", "-formulation=CG2", "-time_limit=120"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count(r.out, "Exception on IP solver: "), 1u) << r.out;
  EXPECT_EQ(Count(r.out, "ITER = "), 1u);
  EXPECT_EQ(Count(r.out, "Resource: "), 0u);
  EXPECT_EQ(CostOf(r.out, "INITIAL SOLN: "),
    CostOf(r.out, "FORMULATION* SOLN: "));
  EXPECT_EQ(Files(),
    std::set<std::string>({"data/copy.xml", "data/out.xml",
      "data/copy-master0.lp", "data/copy.ilp"}));
}

class IpColumnGenerationSecondTime
  : public IpRunFixture,
    public ::testing::WithParamInterface<const char *> {};

/* A run whose time runs out stops by its limit: no failure reported, the
   start handed back. */
TEST_P(IpColumnGenerationSecondTime, StopsByTheLimit)
{
  const char *file = GetParam();
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  Put("copy.xml", FirstGroupOnly(ReadFile(zor_test::XhsttPath(file))));
  auto start = std::chrono::steady_clock::now();
  ZorRun r = Zor("copy.xml",
    {"-initial_soln=LOAD", "-formulation=CG2", "-time_limit=30"});
  double seconds =
    std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
  printf("%s: %.1f s, %zu iterations\n", file, seconds,
    Count(r.out, "ITER = "));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos)
    << r.out.substr(r.out.find("Exception"));
  EXPECT_NE(CostOf(r.out, "INITIAL SOLN: "), "");
  EXPECT_EQ(CostOf(r.out, "INITIAL SOLN: "),
    CostOf(r.out, "FORMULATION* SOLN: "));
  /* ten times the limit plus a minute */
  EXPECT_LT(seconds, 360.0);
}

INSTANTIATE_TEST_SUITE_P(Archives, IpColumnGenerationSecondTime,
  ::testing::Values("ArtificialORLibrary-hdtt4.xml", "BrazilInstance1.xml"),
  [](const ::testing::TestParamInfo<const char *> &info) {
    return ArchiveTestName(info.param);
  });

/*****************************************************************************/
/*                                                                           */
/*  Through the entry point                                                  */
/*                                                                           */
/*****************************************************************************/

class IpColumnGenerationSecond : public IpRunFixture {
protected:
  /* The scheme on the first solution of file's archive in the feasible
     phase; its model files in the temporary folder. */
  std::string Run(const char *file)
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
    cfg.timeLimit = 120;
    cfg.setPresenceFlags(ZorSolnInstance(soln));
    ZOR_SOLN res = NULL;
    std::string out = StdoutOf([&] {
      EXPECT_NO_THROW(
        res = columnGeneration2(ZorSolnInstance(soln), soln, cfg));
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

/* A whole run: the record of its passes, and afterwards every module
   vector empty. */
TEST_F(IpColumnGenerationSecond, SudokuRunLeavesNoHandle)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("ArtificialSudoku4x4.xml");
  Run("ArtificialSudoku4x4.xml");
  const ip::ColumnGenerationRun &cg = ip::lastColumnGeneration;
  printf("Sudoku: %d passes, status %d, value %g, %s\n", cg.passes, cg.status,
    cg.objective, cg.converged ? "converged" : "not converged");
  EXPECT_GE(cg.passes, 1);
  for( size_t n : ip::moduleVectorSizes() )
    EXPECT_EQ(n, 0u);
  EXPECT_TRUE(ip::xIndexByEvent.empty());
  EXPECT_TRUE(ip::xIndexByResource.empty());
}

/* With no second left before a solve the scheme stops there, raising
   nothing and not converged: on the Sudoku before its first master, on
   BrazilInstance1, whose first pass finds columns, before the second
   pass. */
TEST_F(IpColumnGenerationSecond, StopsWhenNoSecondIsLeft)
{
  const struct {
    const char *file;
    int (*remaining)(int passesDone);
    int passes;
    size_t resourceLines;
  } cases[] = {
    {"ArtificialSudoku4x4.xml", [](int) { return 0; }, 0, 0},
    {"BrazilInstance1.xml",
      [](int passesDone) { return passesDone >= 1 ? 0 : 1000; }, 1, 11},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.file);
    if( !zor_test::XhsttFileAbsentReason(c.file).empty() )
      continue;
    ip::columnGenerationRemaining = c.remaining;
    std::string out = Run(c.file);
    EXPECT_EQ(ip::lastColumnGeneration.passes, c.passes);
    EXPECT_FALSE(ip::lastColumnGeneration.converged);
    EXPECT_EQ(Count(out, "Resource: "), c.resourceLines);
    EXPECT_EQ(Count(out, "ITER = "), (size_t) c.passes + 1);
    /* a second master lists each new column after the resource's first */
    if( c.passes > 0 )
    {
      EXPECT_NE(out.find("\n (k = 1) "), std::string::npos);
    }
    for( size_t n : ip::moduleVectorSizes() )
      EXPECT_EQ(n, 0u);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Passes that find columns                                                 */
/*                                                                           */
/*****************************************************************************/

/* The scheme on the three days' first timetable. */
class IpColumnGenerationSecondPasses : public ThreeDaysFixture {};

/* The master's rows that tie the columns to the starts:
   "linkLambdaX(s,t,K,R)", the columns of R that start s at t ==
   x(s,t,K,R); their names into *names. */
void ExpectLinkLambdaX(const mip::Model &master,
  const std::vector<std::vector<std::vector<std::string>>> &columns,
  std::set<std::string> *names)
{
  ZOR_INSTANCE ins = ip::instance;
  std::map<std::string, int> resourceAt, timeAt;
  for( int ri = 0; ri < ZorInstanceResourceCount(ins); ri++ )
    resourceAt[ZorResourceId(ZorInstanceResource(ins, ri))] = ri;
  for( int ti = 0; ti < ZorInstanceTimeCount(ins); ti++ )
    timeAt[ZorTimeId(ZorInstanceTime(ins, ti))] = ti;
  const std::string head = "linkLambdaX(";
  names->clear();
  for( const mip::Constr &c : master.getConstrs() )
  {
    std::string name = c.get(mip::StringAttr::ConstrName);
    if( name.rfind(head, 0) != 0 )
      continue;
    names->insert(name);
    std::vector<std::string> fields =
      ip::split(name.substr(head.size(), name.size() - head.size() - 1), ',');
    ASSERT_EQ(fields.size(), 4u) << name;
    ASSERT_TRUE(resourceAt.count(fields[3]) && timeAt.count(fields[1])) << name;
    int ri = resourceAt[fields[3]], ti = timeAt[fields[1]];
    std::map<std::string, double> want = {{ip::varName("x", fields), -1.0}};
    for( size_t k = 0; k < columns[ri].size(); k++ )
      if( columns[ri][k][ti] == fields[0] )
        want[ip::varName("lambda", {fields[3], std::to_string(k)})] = 1.0;
    EXPECT_EQ(RowTerms(master, c), want) << name;
  }
}

/* A whole run converges after passes that found columns and hands back
   its start untouched.  Run pass by pass, the scheme adds each pass's
   columns to the master, rebuilds the column rows around them (the same
   linkLambdaX rows each time), and its value never rises from one
   master to the next; it ends where the whole run ended. */
TEST_F(IpColumnGenerationSecondPasses, ColumnsJoinTheMasterAndTheValueFalls)
{
  ZOR_INSTANCE ins = ZorSolnInstance(start);
  Config cfg = Settings();
  std::string out = WholeRunHandsBackItsStart(start, cfg, &columnGeneration2);
  const ip::ColumnGenerationRun whole = ip::lastColumnGeneration;
  ASSERT_TRUE(whole.converged) << out;
  EXPECT_EQ(Count(out, "ITER = "), (size_t) whole.passes);

  /* pass by pass, on a master of this test's own, from an empty store
     as the loop starts; the whole run converged, so the scheme was left
     unstopped and its passes price every resource */
  ResetIp();
  ip::xPARAM.clear();
  ip::cPARAM2.clear();
  ip::xNEW.clear();
  ip::cNEW2.clear();
  ip::piAlpha.clear();
  ip::piBeta.clear();
  ip::piBetaAux.clear();
  ip::enterStrategy(ins, start, cfg);
  ip::alternativeAC = ip::alternativeACApplies();
  mip::Model master(QuietEnv());
  /* both resources start the three lessons at t1, t3 and t5; only the
     teacher's day limit costs: 2 */
  std::vector<std::string> first = {"E1|1|1", "", "E2|1|1", "", "E3|1|1", ""};
  std::vector<std::vector<std::vector<std::string>>> columns = {{first},
    {first}};
  std::vector<std::vector<int>> costs = {{2}, {0}};
  std::set<std::string> links0, links;
  double last = 0.0;
  bool found = true;
  int iteration = 0, added = 0;
  for( ; found && iteration < 20; iteration++ )
  {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    bool solved = false;
    StdoutOf([&] {
      EXPECT_NO_THROW(solved = ip::masterProblem2(&master, iteration));
    });
    ASSERT_TRUE(solved);
    ASSERT_EQ(master.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
    EXPECT_TRUE(fs::exists(
      dir / "data" / ("three-master" + std::to_string(iteration) + ".lp")));
    double value = master.get(mip::DoubleAttr::ObjVal);
    if( iteration > 0 )
    {
      EXPECT_LE(value, last + 1e-9);
    }
    last = value;
    ExpectColumnRows(master, costs);
    ExpectLinkLambdaX(master, columns, &links);
    if( iteration == 0 )
      links0 = links;
    EXPECT_FALSE(links.empty());
    EXPECT_EQ(links, links0);

    found = false;
    StdoutOf([&] { EXPECT_NO_THROW(found = ip::pricing2(iteration)); });
    ASSERT_EQ(ip::xNEW.size(), columns.size());
    for( size_t ri = 0; ri < ip::xNEW.size(); ri++ )
      for( const std::vector<std::string> &column : ip::xNEW[ri] )
      {
        ASSERT_EQ(column.size(), first.size());
        columns[ri].push_back(column);
        costs[ri].push_back(ip::cNEW2[ri][0]);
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
/*  Initial columns                                                          */
/*                                                                           */
/*****************************************************************************/

class IpColumnGenerationSecondColumns : public IpRunFixture {
protected:
  /* The initial columns and costs of the first solution of the archive
     text, in the phase given; resource Id to (column, cost). */
  std::map<std::string, std::pair<std::vector<std::string>, int>> Columns(
    const std::string &text, bool isFeasible, int *engineCost = NULL)
  {
    Put("c.xml", text);
    std::map<std::string, std::pair<std::vector<std::string>, int>> res;
    ZOR_ARCHIVE archive = ReadKept((dir / "data" / "c.xml").string());
    if( archive == NULL )
      return res;
    ZOR_SOLN soln = ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0);
    ResetIp();
    ip::clearStructures();
    ip::xPARAM.clear();
    ip::cPARAM2.clear();
    Config cfg;
    cfg.isFeasible = isFeasible ? 1 : 0;
    ip::enterStrategy(ZorSolnInstance(soln), soln, cfg);
    mip::Model model(QuietEnv());
    ip::loadLambdaAndPARAM2(soln, &model);
    for( size_t ri = 0; ri < ip::xPARAM.size(); ri++ )
      res[ZorResourceId(ZorInstanceResource(ip::instance, (int) ri))] = {
        ip::xPARAM[ri][0], ip::cPARAM2[ri][0]};
    EXPECT_EQ(ip::lambda.size(), ip::xPARAM.size());
    if( engineCost != NULL )
    {
      /* the kinds a column is charged: the event kinds that a pricing
         model's zAUX counts and the resource kinds */
      *engineCost = 0;
      for( int tag = 0; tag <= 15; tag++ )
        if( tag <= 5 || tag >= 10 )
        {
          int count;
          zor_cost c = ZorSolnCostByType(soln, (zor_monitor_tag) tag, &count);
          *engineCost += isFeasible ? ZorSoftCost(c) : ZorHardCost(c);
        }
    }
    ip::clearStructures();
    ip::xPARAM.clear();
    ip::cPARAM2.clear();
    return res;
  }

  static std::map<std::string, int> Costs(
    const std::map<std::string, std::pair<std::vector<std::string>, int>>
      &columns)
  {
    std::map<std::string, int> res;
    for( const auto &e : columns )
      res[e.first] = e.second.second;
    return res;
  }
};

/* Replaces the text of the first <Name> after anchor by name. */
std::string Renamed(std::string text, const std::string &anchor,
  const std::string &name)
{
  size_t at = text.find(anchor);
  EXPECT_NE(at, std::string::npos) << anchor;
  if( at == std::string::npos )
    return text;
  size_t from = text.find("<Name>", at) + 6;
  text.replace(from, text.find("</Name>", from) - from, name);
  return text;
}

/* The Sudoku with Event1's room R1 changed to R2 (an unpreferred room
   and a clash): in the infeasible phase the initial columns cost in all
   the solution's hard cost of the event kinds assign resource to prefer
   times and of the resource kinds, every event being attended.  Names
   play no part: swapping two resources' names, or naming Event1 after a
   resource's Id, changes no cost. */
TEST_F(IpColumnGenerationSecondColumns, CostsAreTheSolutionsByEntity)
{
  const char *file = "ArtificialSudoku4x4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  std::string text = FirstGroupOnly(ReadFile(zor_test::XhsttPath(file)));
  size_t sols = text.find("<SolutionGroups>");
  size_t e1 = text.find("<Event Reference=\"Event1\">", sols);
  const std::string r1 = "<Resource Reference=\"R1\">";
  size_t at = text.find(r1, e1);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, r1.size(), "<Resource Reference=\"R2\">");

  int engine = 0;
  std::map<std::string, int> plain = Costs(Columns(text, false, &engine));
  int sum = 0;
  for( const auto &e : plain )
    sum += e.second;
  EXPECT_GT(engine, 0);
  EXPECT_EQ(sum, engine);

  /* swap the names of two resources of different costs */
  std::string a, b;
  for( const auto &e : plain )
    if( a.empty() )
      a = e.first;
    else if( b.empty() && e.second != plain[a] )
      b = e.first;
  ASSERT_FALSE(b.empty());
  std::string nameA, nameB;
  for( std::string *n : {&nameA, &nameB} )
  {
    const std::string &id = n == &nameA ? a : b;
    size_t r = text.find("<Resource Id=\"" + id + "\"");
    ASSERT_NE(r, std::string::npos) << id;
    size_t from = text.find("<Name>", r) + 6;
    *n = text.substr(from, text.find("</Name>", from) - from);
  }
  std::string swapped =
    Renamed(Renamed(text, "<Resource Id=\"" + a + "\"", nameB),
      "<Resource Id=\"" + b + "\"", nameA);
  EXPECT_EQ(plain, Costs(Columns(swapped, false)));

  /* an event named after a resource's Id charges that resource nothing */
  EXPECT_EQ(plain,
    Costs(Columns(Renamed(text, "<Event Id=\"Event1\"", a), false)));
}

/* Times t1 .. t6; teachers R1, R2, R3; event E of duration 2 with one
   teacher slot, event F of duration 1 with one; a required avoid
   unavailable times constraint on R3 at t1; the solution's meets as
   given. */
std::string SplitArchive(const std::string &meets)
{
  std::string times;
  for( int i = 1; i <= 6; i++ )
    times += "<Time Id=\"t" + std::to_string(i) + "\"><Name>t" +
      std::to_string(i) + "</Name></Time>";
  std::string resources = "<ResourceTypes><ResourceType Id=\"Teacher\">"
                          "<Name>Teacher</Name></ResourceType></ResourceTypes>";
  for( const char *r : {"R1", "R2", "R3"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/></Resource>";
  std::string slot =
    "<Resources><Resource><Role>Teacher</Role>"
    "<ResourceType Reference=\"Teacher\"/></Resource></Resources>";
  return "<HighSchoolTimetableArchive Id=\"A\"><Instances>" +
    zor_test::InstanceXml(times, resources,
      EventXml("E", 2, slot) + EventXml("F", 1, slot),
      "<AvoidUnavailableTimesConstraint Id=\"AU\"><Name>AU</Name>"
      "<Required>true</Required><Weight>1</Weight><CostFunction>Linear"
      "</CostFunction><AppliesTo><Resources><Resource Reference=\"R3\"/>"
      "</Resources></AppliesTo><Times><Time Reference=\"t1\"/></Times>"
      "</AvoidUnavailableTimesConstraint>") +
    "</Instances><SolutionGroups><SolutionGroup Id=\"G\"><MetaData>"
    "<Contributor>c</Contributor><Date>d</Date><Description>y"
    "</Description></MetaData><Solution Reference=\"I\"><Events>" +
    meets +
    "</Events></Solution></SolutionGroup></SolutionGroups>"
    "</HighSchoolTimetableArchive>\n";
}

std::string Meet(const char *event, int duration, const char *time,
  const char *resource)
{
  return std::string("<Event Reference=\"") + event + "\"><Duration>" +
    std::to_string(duration) + "</Duration><Time Reference=\"" + time +
    "\"/><Resources><Resource Reference=\"" + resource +
    "\"><Role>Teacher"
    "</Role></Resource></Resources></Event>";
}

/* The pieces of a resource are numbered per event and duration in the
   solution's meet order, for that resource alone; a resource attending
   nothing gets empty slots and its own defects. */
TEST_F(IpColumnGenerationSecondColumns, PiecesNumberedPerResource)
{
  typedef std::vector<std::string> Column;
  const struct {
    const char *what;
    std::string meets;
    std::map<std::string, Column> want;
  } cases[] = {
    {"one resource, both pieces",
      Meet("E", 1, "t4", "R1") + Meet("E", 1, "t2", "R1") +
        Meet("F", 1, "t1", "R3"),
      {{"R1", {"", "E|1|2", "", "E|1|1", "", ""}},
        {"R2", {"", "", "", "", "", ""}},
        {"R3", {"F|1|1", "", "", "", "", ""}}}},
    {"two resources, a piece each",
      Meet("E", 1, "t4", "R1") + Meet("E", 1, "t2", "R2"),
      {{"R1", {"", "", "", "E|1|1", "", ""}},
        {"R2", {"", "E|1|1", "", "", "", ""}},
        {"R3", {"", "", "", "", "", ""}}}},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.what);
    auto columns = Columns(SplitArchive(c.meets), false);
    std::map<std::string, Column> got;
    for( const auto &e : columns )
      got[e.first] = e.second.first;
    EXPECT_EQ(got, c.want);
  }
  /* R3 busy at its unavailable t1 costs 1 in the infeasible phase and
     nothing in the feasible one; R2 attends nothing and costs nothing */
  auto hard = Columns(SplitArchive(cases[0].meets), false);
  EXPECT_EQ(hard["R3"].second, 1);
  EXPECT_EQ(hard["R2"].second, 0);
  EXPECT_EQ(Columns(SplitArchive(cases[0].meets), true)["R3"].second, 0);
}

/*****************************************************************************/
/*                                                                           */
/*  Rows                                                                     */
/*                                                                           */
/*****************************************************************************/

/* The rows of model as text, in order. */
std::vector<std::string> AllRows(const mip::Model &model)
{
  std::vector<std::string> res;
  for( int i = 0; i < model.get(mip::IntAttr::NumConstrs); i++ )
    res.push_back(RowText(model, model.getConstr(i)));
  return res;
}

/* Times a, b; teachers T1, T2, classes C1, C2.  O: an open teacher slot,
   then one preassigned C1.  P: at the preassigned time b, slots
   preassigned C1, T2 and C2.  Q: a slot preassigned T1, then an open
   class slot.  D: duration 2, one slot preassigned T1. */
ZOR_INSTANCE FixXInstance()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  std::string times = "<Time Id=\"a\"><Name>a</Name></Time>"
                      "<Time Id=\"b\"><Name>b</Name></Time>";
  std::string resources =
    "<ResourceTypes>"
    "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
    "<ResourceType Id=\"Class\"><Name>Class</Name></ResourceType>"
    "</ResourceTypes>";
  for( const char *r : {"T1", "T2"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/></Resource>";
  for( const char *r : {"C1", "C2"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Class\"/></Resource>";
  auto pre = [](const char *r, const char *role) {
    return std::string("<Resource Reference=\"") + r + "\"><Role>" + role +
      "</Role></Resource>";
  };
  std::string events = EventXml("O", 1,
                         "<Resources><Resource><Role>T</Role><ResourceType "
                         "Reference=\"Teacher\"/></Resource>" +
                           pre("C1", "C") + "</Resources>") +
    EventXml("P", 1,
      "<Time Reference=\"b\"/><Resources>" + pre("C1", "A") + pre("T2", "B") +
        pre("C2", "C") + "</Resources>") +
    EventXml("Q", 1,
      "<Resources>" + pre("T1", "T") +
        "<Resource><Role>C"
        "</Role><ResourceType Reference=\"Class\"/></Resource></Resources>") +
    EventXml("D", 2, "<Resources>" + pre("T1", "T") + "</Resources>");
  ins = zor_test::MustRead(zor_test::InstanceXml(times, resources, events, ""));
  return ins;
}

/* An open first slot follows the preassigned later one, candidate by
   candidate; preassigned pairs are equal, all the rows of one first slot
   under one name; a preassigned time gives rows at that time alone; an
   open later slot gives none. */
TEST(IpColumnGenerationSecondRows, FixX)
{
  ResetIp();
  ip::clearStructures();
  ip::enterStrategy(FixXInstance(), NULL, Config());
  ip::generateSubevents();
  ip::generateSubeventsTimeStarts();
  mip::Model model(QuietEnv());
  ip::xVarR(&model);
  ip::fixXConstr(&model);
  EXPECT_EQ(AllRows(model),
    std::vector<std::string>({
      "fixX(O|1|1,a,Teacher|T,T1): +1 x(O|1|1,a,Teacher|T,T1) "
      "-1 x(O|1|1,a,Class|C,C1) <= 0",
      "fixX(O|1|1,a,Teacher|T,T2): +1 x(O|1|1,a,Teacher|T,T2) "
      "-1 x(O|1|1,a,Class|C,C1) <= 0",
      "fixX(O|1|1,b,Teacher|T,T1): +1 x(O|1|1,b,Teacher|T,T1) "
      "-1 x(O|1|1,b,Class|C,C1) <= 0",
      "fixX(O|1|1,b,Teacher|T,T2): +1 x(O|1|1,b,Teacher|T,T2) "
      "-1 x(O|1|1,b,Class|C,C1) <= 0",
      "fixX(P|1|1,b,Class|A,C1): +1 x(P|1|1,b,Class|A,C1) "
      "-1 x(P|1|1,b,Teacher|B,T2) = 0",
      "fixX(P|1|1,b,Class|A,C1): +1 x(P|1|1,b,Class|A,C1) "
      "-1 x(P|1|1,b,Class|C,C2) = 0",
      "fixX(P|1|1,b,Teacher|B,T2): +1 x(P|1|1,b,Teacher|B,T2) "
      "-1 x(P|1|1,b,Class|C,C2) = 0",
    }));
  ip::clearStructures();
  ResetIp();
}

/* A pricing solution's column names, at each time, the subevent that R
   starts there (a subevent of duration 2 fills its start alone), "-"
   elsewhere; another resource's starts and zero values name nothing. */
TEST(IpColumnGenerationSecondRows, PricedColumn)
{
  ResetIp();
  ip::clearStructures();
  ip::enterStrategy(FixXInstance(), NULL, Config());
  ip::generateSubevents();
  ip::generateSubeventsTimeStarts();
  mip::Model model(QuietEnv());
  ip::xVar(&model);
  for( mip::Var &v : ip::x )
  {
    std::string name = v.get(mip::StringAttr::VarName);
    double value =
      name == "x(D|2|1,a,Teacher|T,T1)" || name == "x(O|1|1,b,Teacher|T,T2)" ?
      1.0 :
      0.0;
    v.set(mip::DoubleAttr::LB, value);
    v.set(mip::DoubleAttr::UB, value);
  }
  model.optimize();
  ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
  EXPECT_EQ(ip::pricedColumn(0, 0), std::vector<std::string>({"D|2|1", "-"}));
  EXPECT_EQ(ip::pricedColumn(1, 0), std::vector<std::string>({"-", "O|1|1"}));
  EXPECT_EQ(ip::pricedColumn(2, 0), std::vector<std::string>({"-", "-"}));
  ip::clearStructures();
  ResetIp();
}

/* Resource Ids in the second scheme's pricing files: encoded as in the
   first scheme's, the iteration after a '-'. */
TEST(IpColumnGenerationSecondFiles, PricingFileNames)
{
  const struct {
    const char *id;
    int iteration;
    const char *want;
  } cases[] = {
    {"T1", 0, "d/s-pricingT1-0.lp"},
    {"a/b", 3, "d/s-pricinga%2Fb-3.lp"},
    {"..", 12, "d/s-pricing%2E%2E-12.lp"},
  };
  for( const auto &c : cases )
    EXPECT_EQ(ip::pricingFileName("d/s", c.id, c.iteration), c.want) << c.id;
}

/*****************************************************************************/
/*                                                                           */
/*  Pricing and listings                                                     */
/*                                                                           */
/*****************************************************************************/

/* Teachers R1 and R10, one time, no events and no constraints. */
ZOR_INSTANCE PrefixInstance()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins == NULL )
    ins = zor_test::MustRead(
      zor_test::InstanceXml("<Time Id=\"t\"><Name>t</Name></Time>",
        "<ResourceTypes><ResourceType Id=\"Teacher\"><Name>T</Name>"
        "</ResourceType></ResourceTypes>"
        "<Resource Id=\"R1\"><Name>R1</Name><ResourceType Reference="
        "\"Teacher\"/></Resource><Resource Id=\"R10\"><Name>R10</Name>"
        "<ResourceType Reference=\"Teacher\"/></Resource>",
        "", ""));
  return ins;
}

class IpColumnGenerationSecondPricing : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetIp();
    ip::clearStructures();
    Config cfg;
    cfg.isFeasible = 1;
    ip::enterStrategy(PrefixInstance(), NULL, cfg);
  }

  void TearDown() override
  {
    ip::piAlpha.clear();
    ip::piBeta.clear();
    ip::piBetaAux.clear();
    ip::xPARAM.clear();
    ip::cPARAM2.clear();
    ip::clearStructures();
    ResetIp();
  }
};

/* The reduced cost takes R's convexity dual and the duals of R's own
   linking rows, whose names it prints; the resource field is compared
   whole, so R1 takes nothing of R10. */
TEST_F(IpColumnGenerationSecondPricing, DualsOfTheResourceAlone)
{
  mip::Model master(QuietEnv());
  const char *rows[] = {"linkLambdaX(E|1|1,t,Teacher|,R1)",
    "linkLambdaX(E|1|1,t,Teacher|,R10)"};
  for( const char *name : rows )
    ip::piBetaAux.push_back(
      master.addConstr(mip::LinExpr(0.0) == mip::LinExpr(0.0), name));
  ip::piBeta = {2.0, 3.0};
  ip::piAlpha = {5.0, 7.0};

  for( const char *R : {"R1", "R10"} )
  {
    SCOPED_TRACE(R);
    mip::Model pricing(QuietEnv());
    ip::zVarUnbounded(&pricing);
    for( const char *r : {"R1", "R10"} )
      pricing.addVar(0, 1, 0, mip::BINARY,
        ip::varName("x", {"E|1|1", "t", "Teacher|", r}));
    std::string out = StdoutOf([&] { ip::zConstrCGPricing2(&pricing, R); });
    bool one = std::string(R) == "R1";
    EXPECT_EQ(out, std::string(one ? rows[0] : rows[1]) + "\n");
    std::string x = "x(E|1|1,t,Teacher|," + std::string(R) + ")";
    EXPECT_EQ(AllRows(pricing),
      std::vector<std::string>({"zAUX: -1 zAUX = 0",
        std::string("z: +1 zAUX ") + (one ? "-2 " : "-3 ") + x +
          " -1 z = " + (one ? "5" : "7")}));
  }
}

/* Column listings: the first column on the resource's line, " -" for an
   empty slot whether from the solution or from pricing, an empty line
   after each resource with columns. */
TEST_F(IpColumnGenerationSecondPricing, PatternListing)
{
  ip::xPARAM = {{{"E|1|1", ""}, {"-", "F|2|1"}}, {}};
  ip::cPARAM2 = {{3, 0}, {}};
  EXPECT_EQ(StdoutOf([] { ip::printPatterns2(); }),
    "R1: (k = 0)  E|1|1 - = 3\n (k = 1)  - F|2|1 = 0\n\nR10:\n");
  ip::xPARAM.clear();
  EXPECT_EQ(StdoutOf([] { ip::printPatterns2(); }), "");
}

/* The solution listing shows y, lambda and f above 1e-4 and raises on a
   model without values; the linking duals and their rows are kept only
   when the master has duals. */
TEST_F(IpColumnGenerationSecondPricing, SolutionListingAndDuals)
{
  mip::Model model(QuietEnv());
  const struct {
    const char *name;
    double value;
  } vars[] = {{"y(a)", 0.5}, {"lambda(R1,0)", 1.0}, {"f(c)", 2.0},
    {"x(b)", 1.0}, {"y(small)", 1e-4}, {"lambda(R1,1)", 0.0}};
  mip::LinExpr sum;
  for( const auto &v : vars )
  {
    mip::Var var = model.addVar(v.value, v.value, 0.0, mip::CONTINUOUS, v.name);
    sum.addTerm(1.0, var);
  }
  model.addConstr(sum >= mip::LinExpr(1.0), "linkLambdaX(s,t,K,R1)");
  model.addConstr(sum <= mip::LinExpr(10.0), "convexity(R1)");
  EXPECT_THROW(ip::printSolution2(&model), mip::SolverError);
  ip::updatePiBeta2(&model);
  EXPECT_TRUE(ip::piBeta.empty());
  EXPECT_TRUE(ip::piBetaAux.empty());

  model.optimize();
  ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
  EXPECT_EQ(StdoutOf([&] { ip::printSolution2(&model); }),
    "y(a) = 0.5\nlambda(R1,0) = 1\nf(c) = 2\n");
  ip::updatePiBeta2(&model);
  ASSERT_EQ(ip::piBeta.size(), 1u);
  ASSERT_EQ(ip::piBetaAux.size(), 1u);
  EXPECT_EQ(ip::piBetaAux[0].get(mip::StringAttr::ConstrName),
    "linkLambdaX(s,t,K,R1)");
}

/* A pricing model leaves the module vectors, the index maps and the
   objective rows' handles as it found them. */
TEST(IpColumnGenerationSecondScope, PricingModelLeavesTheModuleAsFound)
{
  const char *file = "ArtificialSudoku4x4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  ResetIp();
  ip::clearStructures();
  Config cfg;
  cfg.isFeasible = 1;
  ZOR_INSTANCE ins = zor_test::XhsttInstance(file);
  cfg.setPresenceFlags(ins);
  ip::enterStrategy(ins, NULL, cfg);
  ip::alternativeAC = ip::alternativeACApplies();
  ip::generateSubevents();
  ip::generateSubeventsTimeStarts();
  mip::Model master(QuietEnv());
  ip::xVarR(&master);
  ip::yVarR(&master);
  ip::wVarR(&master);
  std::vector<size_t> sizes = ip::moduleVectorSizes();
  auto xByEvent = ip::xIndexByEvent;
  auto xByResource = ip::xIndexByResource;
  auto yByEvent = ip::yIndexByEvent;
  auto wByResource = ip::wIndexByResource;
  {
    ip::PricingModelScope scope;
    mip::Model pricing(QuietEnv());
    ip::buildPricingModel2(&pricing, 0);
    EXPECT_GT(ip::x.size(), sizes[0]);
  }
  EXPECT_EQ(ip::moduleVectorSizes(), sizes);
  EXPECT_EQ(ip::xIndexByEvent, xByEvent);
  EXPECT_EQ(ip::xIndexByResource, xByResource);
  EXPECT_EQ(ip::yIndexByEvent, yByEvent);
  EXPECT_EQ(ip::wIndexByResource, wByResource);
  ip::clearStructures();
  ResetIp();
}

} // namespace
