// Tests of the statistics files: golden output of tables in plain text,
// Typox and LaTeX and of graphs, the average and total rows, highlighted
// minima, files that appear under their names only when written whole,
// and the refusals.
//
// Each test works in a fresh temporary directory holding "stats", made
// the working directory for the test's length.
#include <gtest/gtest.h>
#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

namespace fs = std::filesystem;

namespace {

/* a regular expression matching text literally */
std::string Literal(const std::string &text)
{
  std::string res;
  for( char c : text )
  {
    if( strchr("\\^$.|?*+()[]{}", c) != NULL )
      res += '\\';
    res += c;
  }
  return res;
}

class StatsTest : public ::testing::Test {
protected:
  fs::path dir, old_dir;

  void SetUp() override
  {
    std::string templ =
      (fs::temp_directory_path() / "zor_stats_XXXXXX").string();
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
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  /* the names in "stats" */
  static std::vector<std::string> StatsFiles()
  {
    std::vector<std::string> res;
    for( const auto &e : fs::directory_iterator("stats") )
      res.push_back(e.path().filename().string());
    std::sort(res.begin(), res.end());
    return res;
  }
};

/* A table with a rule after a column, two equal minimum costs in a row,
   a row filled only in its label, and an average row. */
void SmallTable(const char *file, int type)
{
  ZorStatsFileBegin(file);
  ZorStatsTableBegin(file, type, 10, "Inst", true, false, true, false, false);
  ZorStatsCaptionAdd(file, "Two %s.", "runs");
  ZorStatsColAdd(file, "C:a", false);
  ZorStatsColAdd(file, "C:b", true);
  ZorStatsColAdd(file, "T:a", false);
  ZorStatsRowAdd(file, "i1", false);
  ZorStatsRowAdd(file, "i2", false);
  ZorStatsEntryAddCost(file, "i1", "C:b", ZorCost(1, 2));
  ZorStatsEntryAddCost(file, "i1", "C:a", ZorCost(1, 2));
  ZorStatsEntryAddTime(file, "i1", "T:a", 2.5);
  ZorStatsTableEnd(file);
  ZorStatsFileEnd(file);
}

TEST_F(StatsTest, TableInEachForm)
{
  struct Case {
    int type;
    std::string expected;
  };
  const std::vector<Case> cases = {
    {0,
      "Two runs.\n"
      "Inst             C:a       C:b       T:a\n"
      "----------------------------------------\n"
      "i1          1.00002*  1.00002*       2.5\n"
      "i2        \n"
      "----------------------------------------\n"
      "Average     1.00002*  1.00002*       2.5\n"},
    {1,
      "(table (tag \"t\") (keep page) (size -2) (rowgap 0.5)\n"
      "  (caption \"Two runs.\")\n"
      "  (format data (A left nomargin) (B right) (C right rule)"
      " (D right nomarginright))\n"
      "  (format header (A left nomargin) (B centre) (C centre rule)"
      " (D centre nomarginright))\n"
      "  (row header (A \"Inst\") (B \"C:a\") (C \"C:b\") (D \"T:a\") rule)\n"
      "  (row data (A \"i1\") (B (bold \"1.00002\")) (C (bold \"1.00002\"))"
      " (D \"2.5\"))\n"
      "  (row data (A \"i2\") rule)\n"
      "  (row data (A \"Average\") (B (bold \"1.00002\"))"
      " (C (bold \"1.00002\")) (D \"2.5\"))\n"
      ")\n"},
    {2,
      "\\begin{table}\n"
      "\\caption{Two runs.}\n"
      "\\label{t}\n"
      "\\center\\begin{tabular}{lrr|r}\n"
      "Inst & C:a & C:b & T:a \\\\\n"
      "\\noalign{}\\hline\\noalign{}\n"
      "i1 & {\\bf 1.00002} & {\\bf 1.00002} & 2.5 \\\\\n"
      "i2 \\\\\n"
      "\\noalign{}\\hline\\noalign{}\n"
      "Average & {\\bf 1.00002} & {\\bf 1.00002} & 2.5\n"
      "\\end{tabular}\n"
      "\\end{table}\n"},
  };
  for( const Case &c : cases )
  {
    SCOPED_TRACE(c.type);
    SmallTable("t", c.type);
    EXPECT_EQ(Read("t"), c.expected);
  }
}

/* The second table of a file is numbered by the count of tables and
   graphs begun in it; a LaTeX table whose last row has its rule ends
   that row with " \\". */
TEST_F(StatsTest, SecondTableOfAFile)
{
  struct Case {
    int type;
    std::string first, second;
  };
  const std::string typox_body =
    " (keep page) (size -2) (rowgap 0.5)\n"
    "  (format data (A left nomargin) (B right nomarginright))\n"
    "  (format header (A left nomargin) (B centre nomarginright))\n"
    "  (row header (A \"X\") (B \"c\") rule)\n"
    "  (row data (A \"r\") (B \"1\") rule)\n"
    ")\n";
  const std::string latex_head = "\\begin{table}\n\\caption{}\n";
  const std::string latex_body = "\\center\\begin{tabular}{lr}\n"
                                 "X & c \\\\\n"
                                 "\\noalign{}\\hline\\noalign{}\n"
                                 "r & 1 \\\\\n"
                                 "\\noalign{}\\hline\\noalign{}\n"
                                 "\\end{tabular}\n"
                                 "\\end{table}\n";
  const std::vector<Case> cases = {
    {1, "(table (tag \"two\")" + typox_body,
      "(table (tag \"two_2\")" + typox_body},
    {2, latex_head + "\\label{two}\n" + latex_body,
      latex_head + "\\label{two:2}\n" + latex_body},
  };
  for( const Case &c : cases )
  {
    SCOPED_TRACE(c.type);
    ZorStatsFileBegin("two");
    for( int k = 0; k < 2; k++ )
    {
      ZorStatsTableBegin("two", c.type, 1, "X", false, false, false, false,
        false);
      ZorStatsColAdd("two", "c", false);
      ZorStatsRowAdd("two", "r", false);
      ZorStatsEntryAddInt("two", "r", "c", 1);
      ZorStatsTableEnd("two");
    }
    ZorStatsFileEnd("two");
    EXPECT_EQ(Read("two"), c.first + c.second);
  }
}

/* The average of a column that mixes costs and ints stays empty; a cost
   average divides the hard and the soft sums separately, with integer
   division; the total adds the average row in. */
TEST_F(StatsTest, AverageAndTotalRows)
{
  ZorStatsFileBegin("avg");
  ZorStatsTableBegin("avg", 0, 8, "R", true, true, false, false, false);
  for( const char *col : {"C", "M", "I", "T"} )
    ZorStatsColAdd("avg", col, false);
  for( const char *row : {"r1", "r2", "r3"} )
    ZorStatsRowAdd("avg", row, false);
  ZorStatsEntryAddCost("avg", "r1", "C", ZorCost(1, 3));
  ZorStatsEntryAddCost("avg", "r2", "C", ZorCost(2, 4));
  ZorStatsEntryAddCost("avg", "r3", "C", ZorCost(2, 0));
  ZorStatsEntryAddCost("avg", "r1", "M", ZorCost(0, 1));
  ZorStatsEntryAddInt("avg", "r2", "M", 5);
  ZorStatsEntryAddInt("avg", "r1", "I", 1);
  ZorStatsEntryAddInt("avg", "r2", "I", 2);
  ZorStatsEntryAddTime("avg", "r1", "T", 1.0);
  ZorStatsEntryAddTime("avg", "r2", "T", 2.0);
  ZorStatsTableEnd("avg");
  ZorStatsFileEnd("avg");
  EXPECT_EQ(Read("avg"),
    "R              C       M       I       T\n"
    "----------------------------------------\n"
    "r1       1.00003 0.00001       1     1.0\n"
    "r2       2.00004       5       2     2.0\n"
    "r3       2.00000\n"
    "----------------------------------------\n"
    "Average  1.00002               1     1.5\n"
    "Total    6.00009               4     4.5\n");
}

/* Highlighting marks every entry equal to its row's minimum of each kind
   asked for, and nothing of the kinds not asked for. */
TEST_F(StatsTest, HighlightedMinima)
{
  ZorStatsFileBegin("hl");
  ZorStatsTableBegin("hl", 0, 6, "R", false, false, false, true, true);
  for( const char *col : {"C1", "C2", "T1", "T2", "I1", "I2", "I3"} )
    ZorStatsColAdd("hl", col, false);
  ZorStatsRowAdd("hl", "r", false);
  ZorStatsEntryAddCost("hl", "r", "C1", ZorCost(0, 1));
  ZorStatsEntryAddCost("hl", "r", "C2", ZorCost(0, 1));
  ZorStatsEntryAddTime("hl", "r", "T1", 0.5);
  ZorStatsEntryAddTime("hl", "r", "T2", 0.3);
  ZorStatsEntryAddInt("hl", "r", "I1", 3);
  ZorStatsEntryAddInt("hl", "r", "I2", -2);
  ZorStatsEntryAddInt("hl", "r", "I3", -2);
  ZorStatsTableEnd("hl");
  ZorStatsFileEnd("hl");
  EXPECT_EQ(Read("hl"),
    "R         C1    C2    T1    T2    I1    I2    I3\n"
    "------------------------------------------------\n"
    "r     0.000010.00001   0.5  0.3*     3   -2*   -2*\n"
    "------------------------------------------------\n");
}

/* Graphs: every optional item when set, texts escaped, and a histogram's
   bars centred on their x with a closing pair at the last x + 0.5; a
   second graph in the file with nothing set. */
TEST_F(StatsTest, Graphs)
{
  ZorStatsFileBegin("g");
  ZorStatsGraphBegin("g");
  ZorStatsCaptionAdd("g", "Bars of \"%s\".", "a\\b");
  ZorStatsGraphSetWidth("g", 8.0);
  ZorStatsGraphSetHeight("g", 5.0);
  ZorStatsGraphSetXMax("g", 3.0);
  ZorStatsGraphSetYMax("g", 4.0);
  ZorStatsGraphSetAboveCaption("g", "Up");
  ZorStatsGraphSetBelowCaption("g", "Down");
  ZorStatsGraphSetLeftCaption("g", "L");
  ZorStatsGraphSetRightCaption("g", "R");
  ZorStatsDataSetAdd("g", "all", 0);
  ZorStatsDataSetAdd("g", "none", 0);
  ZorStatsPointAdd("g", "all", 1.0, 3.0);
  ZorStatsPointAdd("g", "all", 2.0, 0.5);
  ZorStatsGraphEnd("g");
  ZorStatsGraphBegin("g");
  ZorStatsGraphEnd("g");
  ZorStatsFileEnd("g");
  EXPECT_EQ(Read("g"),
    "(figure (tag \"g\") (keep page) (size -2)\n"
    "  (caption \"Bars of \\\"a\\\\b\\\".\")\n"
    "  (graph (nospace) (width 8.00) (height 5.00) (xmax 3.00) (ymax 4.00)"
    " (above \"Up\") (below (gap 0.20) \"Down\") (left \"L\") (right \"R\")\n"
    "    (histogram \"all\" (0.50 3.00) (1.50 0.50) (2.50 0.00))\n"
    "    (histogram \"none\")\n"
    "  )\n"
    ")\n"
    "(figure (tag \"g_2\") (keep page) (size -2)\n"
    "  (graph (nospace)\n"
    "  )\n"
    ")\n");
}

/* A file appears under its name only when it ends; a graph still in
   progress then is dropped (and freed, as the leak checker sees). */
TEST_F(StatsTest, FileAppearsWhenItEnds)
{
  ZorStatsFileBegin("f");
  ZorStatsTableBegin("f", 0, 2, "X", false, false, false, false, false);
  ZorStatsTableEnd("f");
  ZorStatsGraphBegin("f");
  ZorStatsDataSetAdd("f", "d", 0);
  ZorStatsPointAdd("f", "d", 1.0, 1.0);
  EXPECT_FALSE(fs::exists("stats/f"));
  ZorStatsFileEnd("f");
  EXPECT_EQ(Read("f"), "X \n--\n");
  EXPECT_EQ(StatsFiles(), std::vector<std::string>{"f"});

  /* with the permissions of a file made the usual way */
  mode_t mask = umask(0);
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat("stats/f", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

/* Names too long for a fixed path buffer still name files of their own,
   and a name ended may be begun again. */
TEST_F(StatsTest, LongNamesStayApart)
{
  const std::string base(240, 'n');
  const std::vector<std::string> names = {base + "1", base + "2"};
  for( const std::string &name : names )
  {
    ZorStatsFileBegin(name.c_str());
    ZorStatsTableBegin(name.c_str(), 0, 3, name.substr(240).c_str(), false,
      false, false, false, false);
    ZorStatsTableEnd(name.c_str());
    ZorStatsFileEnd(name.c_str());
  }
  EXPECT_EQ(Read(names[0]), "1  \n---\n");
  EXPECT_EQ(Read(names[1]), "2  \n---\n");
  ZorStatsFileBegin(names[0].c_str());
  ZorStatsFileEnd(names[0].c_str());
  EXPECT_EQ(Read(names[0]), "");
}

/* A write, close or rename that fails is fatal, and leaves nothing under
   the file's name or beside it. */
TEST_F(StatsTest, FailedWritesAreFatal)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string msg = "ZOR error: ZorStatsFileEnd: cannot write file ";

  /* a file larger than the process may write, as on a full disk; the
     limit leaves room for the message, which the death test keeps in a
     file too */
  auto write_big = [] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim;
    lim.rlim_cur = lim.rlim_max = 200;
    setrlimit(RLIMIT_FSIZE, &lim);
    ZorStatsFileBegin("big");
    ZorStatsTableBegin("big", 0, 4, "X", false, false, false, false, false);
    ZorStatsCaptionAdd("big", "%s", std::string(1000, 'c').c_str());
    ZorStatsTableEnd("big");
    ZorStatsFileEnd("big");
  };
  EXPECT_DEATH(write_big(), Literal(msg + "\"stats/big\""));
  EXPECT_FALSE(fs::exists("stats/big"));

  /* a directory in the way of the rename */
  fs::create_directory("stats/dir");
  EXPECT_DEATH(SmallTable("dir", 0), Literal(msg + "\"stats/dir\""));
  EXPECT_TRUE(fs::is_directory("stats/dir"));
  EXPECT_EQ(StatsFiles(), std::vector<std::string>{"dir"});
}

TEST_F(StatsTest, DateToday)
{
  time_t now = time(NULL);
  struct tm tm;
  localtime_r(&now, &tm);
  static const char *const months[] = {"January", "February", "March", "April",
    "May", "June", "July", "August", "September", "October", "November",
    "December"};
  std::string expected = std::to_string(tm.tm_mday) + " " + months[tm.tm_mon] +
    " " + std::to_string(tm.tm_year + 1900);
  /* a day may end between the two readings */
  std::string got = ZorStatsDateToday();
  if( got != expected )
  {
    now = time(NULL);
    localtime_r(&now, &tm);
    expected = std::to_string(tm.tm_mday) + " " + months[tm.tm_mon] + " " +
      std::to_string(tm.tm_year + 1900);
  }
  EXPECT_EQ(got, expected);
}

/* The refusals, each fatal with its message. */
TEST_F(StatsTest, Refusals)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char *what;
    std::function<void()> run;
    std::string message;
  };
  auto table = [](const char *f, int type = 0) {
    ZorStatsFileBegin(f);
    ZorStatsTableBegin(f, type, 4, "X", false, false, false, false, false);
  };
  const std::vector<Case> cases = {
    {"unknown file name",
      [] {
        ZorStatsTableBegin("nope", 0, 4, "X", false, false, false, false,
          false);
      },
      "ZorStatsTableBegin: unknown file name \"nope\""},
    {"unknown file name, row", [] { ZorStatsRowAdd("nope", "r", false); },
      "ZorStatsMakeRow: unknown file name \"nope\""},
    {"unknown file name, entry",
      [] { ZorStatsEntryAddInt("nope", "r", "c", 1); },
      "ZorStatsFindEntry: unknown file name \"nope\""},
    {"unknown file ended", [] { ZorStatsFileEnd("nope"); },
      "ZorStatsFileEnd: unknown file \"nope\""},
    {"name in use",
      [] {
        ZorStatsFileBegin("u");
        ZorStatsFileBegin("u");
      },
      "ZorStatsFileBegin: file_name \"u\" already in use"},
    {"name with '/'", [] { ZorStatsFileBegin("a/b"); },
      "ZorStatsFileBegin: file_name \"a/b\" is not a plain file name"},
    {"name \"..\"", [] { ZorStatsFileBegin(".."); },
      "ZorStatsFileBegin: file_name \"..\" is not a plain file name"},
    {"second table begun",
      [&] {
        table("t");
        ZorStatsTableBegin("t", 0, 4, "X", false, false, false, false, false);
      },
      "ZorStatsTableBegin: table already begun"},
    {"table during a graph",
      [] {
        ZorStatsFileBegin("g");
        ZorStatsGraphBegin("g");
        ZorStatsTableBegin("g", 0, 4, "X", false, false, false, false, false);
      },
      "ZorStatsTableBegin: graph already begun"},
    {"graph during a table",
      [&] {
        table("t");
        ZorStatsGraphBegin("t");
      },
      "ZorStatsGraphBegin: table already begun"},
    {"unknown table type",
      [] {
        ZorStatsFileBegin("t");
        ZorStatsTableBegin("t", 3, 4, "X", false, false, false, false, false);
      },
      "ZorStatsTableMake: unknown table type 3"},
    {"plain text column width",
      [] {
        ZorStatsFileBegin("t");
        ZorStatsTableBegin("t", 0, 0, "X", false, false, false, false, false);
      },
      "ZorStatsTableMake: col_width out of range (0)"},
    {"duplicate column",
      [&] {
        table("t");
        ZorStatsColAdd("t", "c", false);
        ZorStatsColAdd("t", "c", true);
      },
      "ZorStatsMakeCol: col \"c\" of table \"t\" exists"},
    {"duplicate row",
      [&] {
        table("t");
        ZorStatsRowAdd("t", "r", false);
        ZorStatsRowAdd("t", "r", true);
      },
      "ZorStatsMakeRow: row \"r\" of table \"t\" exists"},
    {"row without a table",
      [] {
        ZorStatsFileBegin("t");
        ZorStatsRowAdd("t", "r", false);
      },
      "ZorStatsMakeRow: no table in file \"t\""},
    {"unknown row",
      [&] {
        table("t");
        ZorStatsColAdd("t", "c", false);
        ZorStatsEntryAddInt("t", "r", "c", 1);
      },
      "ZorStats: no row \"r\" in table \"t\""},
    {"unknown column",
      [&] {
        table("t");
        ZorStatsRowAdd("t", "r", false);
        ZorStatsEntryAddInt("t", "r", "c", 1);
      },
      "ZorStats: no col \"c\" in table \"t\""},
    {"entry filled twice",
      [&] {
        table("t");
        ZorStatsColAdd("t", "c", false);
        ZorStatsRowAdd("t", "r", false);
        ZorStatsEntryAddInt("t", "r", "c", 1);
        ZorStatsEntryAddString("t", "r", "c", "x");
      },
      "ZorStatsFindEntry(\"t\", \"r\", \"c\") already has a value"},
    {"file ended with an open table",
      [&] {
        table("t");
        ZorStatsFileEnd("t");
      },
      "ZorStatsFileDelete: cannot delete file \"t\" (it has an open table)"},
    {"caption without a table or graph",
      [] {
        ZorStatsFileBegin("t");
        ZorStatsCaptionAdd("t", "c");
      },
      "ZorStatsCaptionAdd: no table or graph in file \"t\""},
    {"too many Typox columns",
      [&] {
        table("t", 1);
        for( char c = 'a'; c < 'a' + 12; c++ )
          ZorStatsColAdd("t", std::string(1, c).c_str(), false);
        ZorStatsTableEnd("t");
      },
      "ZorStatsTableWriteBegin: too many cols for table in file \"t\""},
    {"graph setting out of range",
      [] {
        ZorStatsFileBegin("g");
        ZorStatsGraphBegin("g");
        ZorStatsGraphSetXMax("g", 0.0);
      },
      "ZorStatsGraphSetXMax: xmax out of range"},
    {"graph caption set twice",
      [] {
        ZorStatsFileBegin("g");
        ZorStatsGraphBegin("g");
        ZorStatsGraphSetBelowCaption("g", "a");
        ZorStatsGraphSetBelowCaption("g", "b");
      },
      "ZorStatsGraphSetBelowCaption: below_caption already set"},
    {"point of an unknown data set",
      [] {
        ZorStatsFileBegin("g");
        ZorStatsGraphBegin("g");
        ZorStatsPointAdd("g", "d", 1.0, 1.0);
      },
      "ZorStatsPointAdd: dataset \"d\" of graph \"g\" does not exist"},
    {"duplicate data set",
      [] {
        ZorStatsFileBegin("g");
        ZorStatsGraphBegin("g");
        ZorStatsDataSetAdd("g", "d", 0);
        ZorStatsDataSetAdd("g", "d", 0);
      },
      "ZorStatsDataSetAdd: dataset \"d\" of graph \"g\" exists"},
    {"data set type",
      [] {
        ZorStatsFileBegin("g");
        ZorStatsGraphBegin("g");
        ZorStatsDataSetAdd("g", "d", 1);
      },
      "ZorStatsDataSetMake: illegal dataset_type 1"},
    {"graph ended without one",
      [] {
        ZorStatsFileBegin("g");
        ZorStatsGraphEnd("g");
      },
      "ZorStatsGraphEnd: no graph in file \"g\""},
  };
  for( const Case &c : cases )
  {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(c.run(), "ZOR error: " + Literal(c.message));
  }
}

} // namespace
