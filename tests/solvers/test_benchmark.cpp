// Tests of the benchmark: the files, rows and counts its tests write, on
// a two-instance archive built from ArtificialSudoku4x4 and
// BrazilInstance1 and solved by the general solver, and the table shapes
// of the other tests with a solver that leaves the solution as it is.
// Nothing here depends on how good the solutions are.
//
// Each test works in a fresh temporary directory holding "stats", made
// the working directory for the test's length.
#include <gtest/gtest.h>
#include <errno.h>
#include <string.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/xhstt_data.h"

namespace fs = std::filesystem;

namespace {

/* Archives live until the program ends; kept reachable. */
std::vector<ZOR_ARCHIVE> &kept_archives = *new std::vector<ZOR_ARCHIVE>();

/* a new archive holding the instances of the named data files */
ZOR_ARCHIVE MakeArchive(const char *id, const std::vector<std::string> &files)
{
  ZOR_ARCHIVE archive = ZorArchiveMake(id,
    ZorArchiveMetaDataMake("Benchmark tests", "zor tests", "2026",
      "Instances of the data folder", NULL));
  kept_archives.push_back(archive);
  for( const std::string &file : files )
  {
    ZOR_INSTANCE ins = zor_test::XhsttInstance(file);
    EXPECT_NE(ins, nullptr) << file;
    if( ins != NULL )
    {
      EXPECT_TRUE(ZorArchiveAddInstance(archive, ins)) << file;
    }
  }
  return archive;
}

const std::vector<std::string> kTwoFiles = {"ArtificialSudoku4x4.xml",
  "BrazilInstance1.xml"};

/* the two instances' Ids, in archive order */
std::vector<std::string> InstanceIds(ZOR_ARCHIVE archive)
{
  std::vector<std::string> res;
  for( int i = 0; i < ZorArchiveInstanceCount(archive); i++ )
    res.push_back(ZorInstanceId(ZorArchiveInstance(archive, i)));
  return res;
}

/* a solver that leaves the solution as made */
ZOR_SOLN UnsolvedSolver(ZOR_SOLN soln, ZOR_OPTIONS options)
{
  return soln;
}

std::vector<std::string> Lines(const std::string &text)
{
  std::vector<std::string> res;
  std::stringstream ss(text);
  std::string line;
  while( std::getline(ss, line) )
    res.push_back(line);
  return res;
}

std::vector<std::string> Words(const std::string &line)
{
  std::vector<std::string> res;
  std::stringstream ss(line);
  std::string w;
  while( ss >> w )
    res.push_back(w);
  return res;
}

/* the cells of a LaTeX table row, without its " \\" */
std::vector<std::string> LatexCells(std::string line)
{
  std::vector<std::string> res;
  if( line.size() >= 3 && line.compare(line.size() - 3, 3, " \\\\") == 0 )
    line.resize(line.size() - 3);
  size_t pos;
  while( (pos = line.find(" & ")) != std::string::npos )
  {
    res.push_back(line.substr(0, pos));
    line = line.substr(pos + 3);
  }
  res.push_back(line);
  return res;
}

/* the data rows of a LaTeX table: the lines between the header's rule
   and the closing rule */
std::vector<std::vector<std::string>> LatexDataRows(const std::string &text)
{
  std::vector<std::vector<std::string>> res;
  std::vector<std::string> lines = Lines(text);
  int rules = 0;
  for( const std::string &line : lines )
  {
    if( line.rfind("\\end{", 0) == 0 )
      break;
    if( line == "\\noalign{}\\hline\\noalign{}" )
      rules++;
    else if( rules == 1 )
      res.push_back(LatexCells(line));
  }
  return res;
}

/* the bars of a histogram line "(histogram "all" (x y) ...)" */
std::vector<std::pair<double, double>> Bars(const std::string &text)
{
  std::vector<std::pair<double, double>> res;
  size_t pos = text.find("(histogram \"all\"");
  if( pos == std::string::npos )
    return res;
  std::string line = text.substr(pos, text.find('\n', pos) - pos);
  pos = line.find(" (");
  while( pos != std::string::npos )
  {
    double x, y;
    if( sscanf(line.c_str() + pos, " (%lf %lf)", &x, &y) == 2 )
      res.push_back({x, y});
    pos = line.find(" (", pos + 1);
  }
  return res;
}

class BenchmarkTest : public ::testing::Test {
protected:
  fs::path dir, old_dir;

  void SetUp() override
  {
    std::string templ =
      (fs::temp_directory_path() / "zor_bench_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr) << strerror(errno);
    dir = templ;
    fs::create_directory(dir / "stats");
    old_dir = fs::current_path();
    fs::current_path(dir);
  }

  void TearDown() override
  {
    std::error_code ec;
    fs::current_path(old_dir, ec);
    fs::remove_all(dir, ec);
  }

  static std::string Read(const std::string &name)
  {
    std::ifstream in("stats/" + name);
    EXPECT_TRUE(in.good()) << "no file stats/" << name;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  /* runs the test of letter; its progress lines (and the solver's
     trace) are returned */
  static std::string Run(ZOR_ARCHIVE archive, zor_general_solver solver,
    char letter, int table_type, const char *name = "zor")
  {
    testing::internal::CaptureStderr();
    ZorBenchmark(archive, solver, name, "tester", letter, table_type);
    return testing::internal::GetCapturedStderr();
  }
};

/* ---- the small functions ----------------------------------------------- */

TEST(Benchmark, InsIdNamesInstancesWithoutAnId)
{
  ZOR_ARCHIVE archive = ZorArchiveMake("ids", NULL);
  kept_archives.push_back(archive);
  const char *ids[] = {"first", "second", NULL};
  for( const char *id : ids )
  {
    ZOR_INSTANCE ins = ZorInstanceMakeBegin(id, NULL);
    ZorInstanceMakeEnd(ins, false);
    ASSERT_TRUE(ZorArchiveAddInstance(archive, ins));
  }
  const char *expected[] = {"first", "second", "Instance 3"};
  for( int i = 0; i < 3; i++ )
  {
    char *id = ZorInsId(ZorArchiveInstance(archive, i), i);
    EXPECT_STREQ(id, expected[i]);
    free(id);
  }

  /* the option-variant tests label rows by Ids only */
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ZorBenchmarkTestOptions(archive, &UnsolvedSolver, 'B', "tab:x",
                 "x", &ZorTestBOptionsFn, 0),
    "ZOR error: ZorBenchmarkTestOptions: NULL instance id");
}

TEST(Benchmark, ResourcePairCharAndUnknownTests)
{
  const char expected[] = {'-', '+', '!', '*'};
  for( int rp = 0; rp < 4; rp++ )
    EXPECT_EQ(ZorResourcePairChar(rp), expected[rp]) << rp;
  EXPECT_TRUE(ZorBenchmarkTryInstance(NULL));

  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ZorResourcePairChar(4),
    "ZOR error: ZorResourcePairChar; unknown rp 4");
  ZOR_ARCHIVE archive = ZorArchiveMake("none", NULL);
  kept_archives.push_back(archive);
  EXPECT_DEATH(ZorBenchmark(archive, &UnsolvedSolver, "zor", "zor", 'K', 0),
    "ZOR error: ZorBenchmark: unknown test_label 'K'");
}

/* Each variant function sets its options and names its variants, then
   reports that there are no more. */
TEST(Benchmark, VariantFunctions)
{
  struct Variant {
    const char *name;
    bool regularity;
    const char *schedules;
    int kempe;
    bool ejecting;
  };
  struct Case {
    char letter;
    zor_test_options_fn fn;
    std::vector<Variant> variants;
  };
  /* the defaults where a test leaves an option alone */
  const std::vector<Case> cases = {
    {'B', &ZorTestBOptionsFn,
      {{"-RF", false, "1+,u-", 1, true}, {"+RF", true, "1+,u-", 1, true}}},
    {'G', &ZorTestGOptionsFn,
      {{"u-", true, "u-", 1, true}, {"1+,u-", true, "1+,u-", 1, true},
        {"1+,2+,u-", true, "1+,2+,u-", 1, true}}},
    {'I', &ZorTestIOptionsFn,
      {{"KE", true, "1+,u-", 2, true}, {"KB", true, "1+,u-", 2, false},
        {"XE", true, "1+,u-", 0, true}, {"XB", true, "1+,u-", 0, false}}},
  };
  for( const Case &c : cases )
  {
    int i = 0;
    for( const Variant &v : c.variants )
    {
      SCOPED_TRACE(std::string(1, c.letter) + " " + v.name);
      ZOR_OPTIONS options = ZorOptionsMake();
      const char *name = NULL;
      ASSERT_TRUE(c.fn(options, i++, &name));
      EXPECT_STREQ(name, v.name);
      EXPECT_EQ(ZorOptionsTimeNodeRegularity(options), v.regularity);
      EXPECT_STREQ(ZorOptionsEjectorSchedulesString(options), v.schedules);
      EXPECT_EQ(ZorOptionsEjectorUseKempeMoves(options), v.kempe);
      EXPECT_EQ(ZorOptionsEjectorEjectingNotBasic(options), v.ejecting);
      ZorOptionsDelete(options);
    }
    ZOR_OPTIONS options = ZorOptionsMake();
    const char *name = NULL;
    EXPECT_FALSE(c.fn(options, i, &name)) << c.letter;
    ZorOptionsDelete(options);
  }
}

bool LongNameFn(ZOR_OPTIONS options, int index, const char **name)
{
  *name = "twenty-one characters";
  return index == 0;
}

TEST(Benchmark, VariantNameTooLong)
{
  ZOR_ARCHIVE archive = ZorArchiveMake("long", NULL);
  kept_archives.push_back(archive);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ZorBenchmarkTestOptions(archive, &UnsolvedSolver, 'B', "tab:x",
                 "x", &LongNameFn, 0),
    "ZOR error: ZorBenchmarkTestOptions: id \"twenty-one characters\" too "
    "long");
}

/* ---- table shapes, with solutions left unsolved ------------------------ */

/* The files of the tests that vary options on the calling thread, their
   columns and the rules after them, and the progress lines. */
TEST_F(BenchmarkTest, TableShapes)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("ArtificialSudoku4x4.xml");
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  struct Case {
    char letter;
    const char *file;
    const char *tabular; /* the LaTeX column formats */
    const char *header;  /* the LaTeX header row */
  };
  const std::vector<Case> cases = {
    {'C', "tab:frvz:cost", "{lrrrr}",
      "Instance & C:-FR-VZ & C:-FR+VZ & C:+FR-VZ & C:+FR+VZ \\\\"},
    {'C', "tab:frvz:runtime", "{lrrrr}",
      "Instance & T:-FR-VZ & T:-FR+VZ & T:+FR-VZ & T:+FR+VZ \\\\"},
    {'E', "tab:rm", "{lrr|rr}",
      "Instance & C:-RM & C:+RM & T:-RM & T:+RM \\\\"},
    {'F', "tab:pr", "{lrrr|rrr|rr}",
      "Instance & C:-PR & C:+PR & C:*PR & T:-PR & T:+PR & T:*PR & X:+PR & "
      "X:*PR \\\\"},
    {'J', "tab:nodesfirst", "{lrr|rr}",
      "Instance & C:MN & C:NM & T:MN & T:NM \\\\"},
    {'B', "tab:nodereg", "{lrr|rr}",
      "Instance & C:-RF & C:+RF & T:-RF & T:+RF \\\\"},
    {'I', "tab:moves", "{lrrrr|rrrr}",
      "Instance & C:KE & C:KB & C:XE & C:XB & T:KE & T:KB & T:XE & T:XB \\\\"},
  };
  ZOR_ARCHIVE archive = MakeArchive("TwoInstances", kTwoFiles);
  std::vector<std::string> ids = InstanceIds(archive);
  std::set<char> run;
  for( const Case &c : cases )
  {
    SCOPED_TRACE(c.file);
    if( run.insert(c.letter).second )
    {
      std::string err = Run(archive, &UnsolvedSolver, c.letter, 2, "shape");
      std::string first = std::string("[ ZorBenchmarkTest") + c.letter +
        "(archive, solver, \"shape\")\n";
      std::string last =
        std::string("] ZorBenchmarkTest") + c.letter + " returning\n";
      EXPECT_EQ(err.substr(0, first.size()), first);
      ASSERT_GE(err.size(), last.size());
      EXPECT_EQ(err.substr(err.size() - last.size()), last);
    }
    std::vector<std::string> lines = Lines(Read(c.file));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[3], std::string("\\center\\begin{tabular}") + c.tabular);
    EXPECT_EQ(lines[4], c.header);
    std::vector<std::vector<std::string>> rows = LatexDataRows(Read(c.file));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], ids[0]);
    EXPECT_EQ(rows[1][0], ids[1]);
    EXPECT_NE(lines[1].find("zor"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("TwoInstances"), std::string::npos) << lines[1];
  }

  /* the groups of the option-variant tests, emptied after use */
  for( const char *id : {"B:-RF", "B:+RF", "I:KE", "I:KB", "I:XE", "I:XB"} )
  {
    ZOR_SOLN_GROUP sg;
    ASSERT_TRUE(ZorArchiveRetrieveSolnGroup(archive, id, &sg)) << id;
    EXPECT_EQ(ZorSolnGroupSolnCount(sg), 0) << id;
  }
}

/* Test A's solution files are written whole or not at all. */
TEST_F(BenchmarkTest, TestASolutionFileCannotBeWritten)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("ArtificialSudoku4x4.xml");
  ZOR_ARCHIVE archive = MakeArchive("One", {"ArtificialSudoku4x4.xml"});
  fs::create_directory("stats/zor_solns.xml");
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ZorBenchmark(archive, &UnsolvedSolver, "zor", "zor", 'A', 0),
    "ZOR error: ZorBenchmarkTestA: cannot write file "
    "\"stats/zor_solns\\.xml\"");
  for( const auto &e : fs::directory_iterator("stats") )
    EXPECT_EQ(e.path().filename().string().rfind(".zor", 0), std::string::npos)
      << e.path();
}

/* ---- whole solves on the two-instance archive -------------------------- */

TEST_F(BenchmarkTest, TestERematch)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("ArtificialSudoku4x4.xml");
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  ZOR_ARCHIVE archive = MakeArchive("TwoInstances", kTwoFiles);
  std::vector<std::string> ids = InstanceIds(archive);
  std::string err = Run(archive, &ZorGeneralSolve2014, 'E', 0, "rm run");
  EXPECT_EQ(err.rfind("[ ZorBenchmarkTestE(archive, solver, \"rm run\")\n", 0),
    0u);
  const std::string last = "] ZorBenchmarkTestE returning\n";
  ASSERT_GE(err.size(), last.size());
  EXPECT_EQ(err.substr(err.size() - last.size()), last);

  /* caption, header, rule, a row per instance, rule, average */
  std::vector<std::string> lines = Lines(Read("tab:rm"));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(Words(lines[1]),
    (std::vector<std::string>{"Instance", "C:-RM", "C:+RM", "T:-RM", "T:+RM"}));
  for( int i = 0; i < 2; i++ )
  {
    std::vector<std::string> w = Words(lines[3 + i]);
    ASSERT_EQ(w.size(), 5u) << lines[3 + i];
    EXPECT_EQ(w[0], ids[i]);
  }
  EXPECT_EQ(Words(lines[6]).size(), 5u);
  EXPECT_EQ(Words(lines[6])[0], "Average");
  EXPECT_EQ(lines[2], std::string(60, '-'));
  EXPECT_EQ(lines[5], std::string(60, '-'));
}

/* Test F enters the share of truncated pair repairs only for the modes
   that repair pairs, and only when pair repair was called; neither
   instance here has avoid split assignments constraints, so the general
   solver never calls it. */
TEST_F(BenchmarkTest, TestFPairRepairNotCalled)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("ArtificialSudoku4x4.xml");
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  ZOR_ARCHIVE archive = MakeArchive("TwoInstances", kTwoFiles);
  Run(archive, &ZorGeneralSolve2014, 'F', 2);
  std::vector<std::vector<std::string>> rows = LatexDataRows(Read("tab:pr"));
  ASSERT_EQ(rows.size(), 2u);
  for( const auto &row : rows )
    EXPECT_EQ(row.size(), 7u) << row[0]; /* label, 3 costs, 3 times */
}

/* On AustraliaTES99, which has avoid split assignments constraints, mode
   3 repairs every pair of the type's resources, so "X:*PR" is entered. */
TEST_F(BenchmarkTest, TestFPairRepairCalled)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("AustraliaTES99.xml");
  ZOR_ARCHIVE archive = MakeArchive("TES99", {"AustraliaTES99.xml"});
  Run(archive, &ZorGeneralSolve2014, 'F', 2);
  std::vector<std::vector<std::string>> rows = LatexDataRows(Read("tab:pr"));
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 9u);
  EXPECT_FALSE(rows[0][8].empty());
  double pct = atof(rows[0][8].c_str());
  EXPECT_GE(pct, 0.0);
  EXPECT_LE(pct, 100.0);
}

TEST_F(BenchmarkTest, TestABestOfEight)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("ArtificialSudoku4x4.xml");
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  ZOR_ARCHIVE archive = MakeArchive("TwoInstances", kTwoFiles);
  std::vector<std::string> ids = InstanceIds(archive);
  std::string err = Run(archive, &ZorGeneralSolve2014, 'A', 2, "run");
  for( const std::string &id : ids )
    for( const char *how : {"single", "multi"} )
      EXPECT_NE(
        err.find("solving instance \"" + id + "\" " + how + "-threaded:\n"),
        std::string::npos)
        << id << " " << how;

  /* costs and times */
  std::string tab = Read("tab:run");
  EXPECT_NE(tab.find("Instance & C:run & C:runx8 & T:run & T:runx8 \\\\\n"),
    std::string::npos)
    << tab;
  EXPECT_NE(tab.find("{lrr|rr}"), std::string::npos) << tab;
  auto rows = LatexDataRows(tab);
  ASSERT_EQ(rows.size(), 2u);
  for( int i = 0; i < 2; i++ )
  {
    EXPECT_EQ(rows[i][0], ids[i]);
    EXPECT_EQ(rows[i].size(), 5u);
  }

  /* defects: a count, or "-" for a type without constraints, and the
     totals */
  struct Defects {
    const char *file;
    std::vector<std::string> cols;
  };
  const std::vector<Defects> defects = {
    {"tab:runx8:defects:a", {"SS", "DS", "AT", "PT", "SE", "LE", "OE"}},
    {"tab:runx8:defects:b",
      {"AR", "PR", "AS", "AC", "AU", "LI", "CB", "LB", "LW"}},
  };
  for( const Defects &d : defects )
  {
    SCOPED_TRACE(d.file);
    std::string text = Read(d.file);
    std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 5u);
    std::vector<std::string> header = LatexCells(lines[4]);
    header.erase(header.begin());
    EXPECT_EQ(header, d.cols);
    rows = LatexDataRows(text);
    ASSERT_EQ(rows.size(), 2u);
    /* a column of "-" alone has no total */
    std::vector<std::string> totals(d.cols.size(), "");
    for( const auto &row : rows )
    {
      ASSERT_EQ(row.size(), d.cols.size() + 1);
      for( size_t j = 1; j < row.size(); j++ )
        if( row[j] != "-" )
        {
          EXPECT_GE(atoi(row[j].c_str()), 0) << row[j];
          totals[j - 1] =
            std::to_string(atoi(totals[j - 1].c_str()) + atoi(row[j].c_str()));
        }
    }
    std::string total_line = lines[lines.size() - 3];
    std::vector<std::string> cells = LatexCells(total_line);
    ASSERT_EQ(cells.size(), d.cols.size() + 1) << total_line;
    EXPECT_EQ(cells[0], "Total");
    for( size_t j = 0; j < d.cols.size(); j++ )
      EXPECT_EQ(cells[j + 1], totals[j]) << d.cols[j];
  }

  /* the solution files read back, one solution per instance */
  for( const char *group_id : {"run", "runx8"} )
  {
    SCOPED_TRACE(group_id);
    std::string path = std::string("stats/") + group_id + "_solns.xml";
    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << path;
    ZOR_ARCHIVE back;
    YatErrorRecord ke;
    bool ok = ZorArchiveRead(fp, &back, &ke, false, false, NULL, NULL, NULL);
    fclose(fp);
    ASSERT_TRUE(ok) << YatErrorString(ke);
    kept_archives.push_back(back);
    EXPECT_EQ(ZorArchiveInstanceCount(back), 2);
    ASSERT_EQ(ZorArchiveSolnGroupCount(back), 1);
    ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(back, 0);
    EXPECT_STREQ(ZorSolnGroupId(sg), group_id);
    EXPECT_STREQ(ZorSolnGroupMetaDataContributor(ZorSolnGroupMetaData(sg)),
      "tester");
    EXPECT_EQ(
      std::string(ZorSolnGroupMetaDataDescription(ZorSolnGroupMetaData(sg))),
      std::string("Produced by ") + group_id);
    ASSERT_EQ(ZorSolnGroupSolnCount(sg), 2);
    std::set<std::string> solved;
    for( int i = 0; i < 2; i++ )
      solved.insert(ZorInstanceId(ZorSolnInstance(ZorSolnGroupSoln(sg, i))));
    EXPECT_EQ(solved, std::set<std::string>(ids.begin(), ids.end()));
  }
}

/* Test H: the repair tables agree with themselves, and each ejector's
   chain-length and augment graphs count the same successful chains. */
TEST_F(BenchmarkTest, TestHEjectorStatistics)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("ArtificialSudoku4x4.xml");
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  ZOR_ARCHIVE archive = MakeArchive("TwoInstances", kTwoFiles);
  std::string err = Run(archive, &ZorGeneralSolve2014, 'H', 2);
  for( const std::string &id : InstanceIds(archive) )
    EXPECT_NE(err.find("solving instance \"" + id + "\":\n"), std::string::npos)
      << id;

  for( const char *table :
    {"tab:chainaugment:time", "tab:chainaugment:resource",
      "tab:chainrepair:time", "tab:chainrepair:resource"} )
  {
    SCOPED_TRACE(table);
    std::string text = Read(table);
    EXPECT_NE(text.find("Total & Successful & Percent \\\\\n"),
      std::string::npos)
      << text;
    std::set<std::string> labels;
    for( const auto &row : LatexDataRows(text) )
    {
      ASSERT_EQ(row.size(), 4u) << row[0];
      EXPECT_TRUE(labels.insert(row[0]).second) << row[0];
      int total = atoi(row[1].c_str()), successful = atoi(row[2].c_str());
      EXPECT_GE(total, 1) << row[0];
      EXPECT_GE(successful, 0) << row[0];
      EXPECT_LE(successful, total) << row[0];
      char pct[32];
      snprintf(pct, sizeof(pct), "%.1f", 100.0f * successful / total);
      EXPECT_EQ(row[3], pct) << row[0];
      if( strstr(table, "chainrepair") != NULL )
      {
        EXPECT_NE(row[0].find(" : "), std::string::npos) << row[0];
      }
    }
  }

  /* the time ejector made some successful chains on these instances */
  int time_chains = -1;
  for( const char *ejector : {"time", "resource"} )
  {
    SCOPED_TRACE(ejector);
    double sums[2] = {0, 0};
    const char *graphs[2] = {"figure:chainlength:", "figure:augment:"};
    for( int g = 0; g < 2; g++ )
    {
      std::string text = Read(std::string(graphs[g]) + ejector);
      EXPECT_NE(text.find("(width 8.00) (xmax 40.00)"), std::string::npos);
      auto bars = Bars(text);
      ASSERT_EQ(bars.size(), 40u); /* 1 .. 39 and the closing pair */
      for( size_t k = 0; k + 1 < bars.size(); k++ )
      {
        EXPECT_DOUBLE_EQ(bars[k].first, k + 0.5);
        sums[g] += bars[k].second;
      }
      EXPECT_EQ(bars.back(), std::make_pair(39.5, 0.0));
    }
    EXPECT_EQ(sums[0], sums[1]);
    if( strcmp(ejector, "time") == 0 )
      time_chains = (int) sums[0];
  }
  EXPECT_GT(time_chains, 0);

  /* both Kempe graphs count each Kempe meet move once */
  double kempe_sums[2] = {0, 0};
  const char *kempe[2] = {"figure:kempe:steps", "figure:kempe:phases"};
  for( int g = 0; g < 2; g++ )
  {
    std::string text = Read(kempe[g]);
    EXPECT_NE(text.find("(width 8.00) (xmax 21.00)"), std::string::npos)
      << kempe[g];
    auto bars = Bars(text);
    ASSERT_EQ(bars.size(), 21u) << kempe[g]; /* 1 .. 20 and the closing */
    for( const auto &bar : bars )
      kempe_sums[g] += bar.second;
  }
  EXPECT_EQ(kempe_sums[0], kempe_sums[1]);
}

} // namespace
