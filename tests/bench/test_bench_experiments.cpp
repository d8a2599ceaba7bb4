// Tests of the bench_experiments program: it runs an experiment on an
// archive file and writes its files into "stats", and it refuses every
// bad argument, a missing "stats" directory and an unreadable archive
// before any solve, with a message and exit status 1.
//
// Each test runs the program in a fresh temporary directory.
#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "tests/support/xhstt_data.h"

namespace fs = std::filesystem;

extern char **environ;

namespace {

// Path of the program under test; SetUp skips every test when no executable file is at this path.
const char *const kProgram = ZOR_BINARY_DIR "/bench_experiments";

struct RunResult {
  // Stays -1 when posix_spawn fails or the child is ended by a signal, so no exit code can be
  // mistaken for success.
  int status;      /* the exit status, or -1 when it did not exit */
  std::string err; /* standard error */
};

// Returns the whole file as one string; a file that cannot be opened yields an empty string rather
// than an error.
std::string ReadFile(const fs::path &path)
{
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class BenchExperimentsTest : public ::testing::Test {
protected:
  fs::path dir;

  // mkdtemp replaces the trailing XXXXXX in place and creates the directory, so each test gets a
  // fresh, empty working directory.
  void SetUp() override
  {
    if( access(kProgram, X_OK) != 0 )
      GTEST_SKIP() << kProgram << " is not built (ZOR_BENCH off)";
    std::string templ =
      (fs::temp_directory_path() / "zor_bench_exp_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr) << strerror(errno);
    // dir is set only after mkdtemp succeeds, so a skipped or failed SetUp leaves it empty and
    // TearDown removes nothing.
    dir = templ;
  }

  void TearDown() override
  {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    if( !dir.empty() )
      fs::remove_all(dir, ec);
  }

  /* runs the program with args in dir */
  RunResult Run(const std::vector<std::string> &args)
  {
    RunResult r{-1, ""};
    fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    // argv points into the strings of args, so args must outlive the spawn; const_cast only fits
    // the char* type that posix_spawn takes.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(kProgram));
    for( const std::string &a : args )
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout and stderr go to files in dir, truncated on each run, so r.err holds only
    // this run's output.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child starts in dir, so the "stats" directory it looks for in its working directory is
    // the test's own; the actions run in order, opens first, then the chdir.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid;
    int rc =
      posix_spawn(&pid, kProgram, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself rather than setting errno, hence strerror(rc).
    EXPECT_EQ(rc, 0) << strerror(rc);
    if( rc != 0 )
      return r;
    int wstatus;
    waitpid(pid, &wstatus, 0);
    if( WIFEXITED(wstatus) )
      r.status = WEXITSTATUS(wstatus);
    // Only stderr is kept; both capture files are removed so later runs and directory checks start
    // clean.
    r.err = ReadFile(err);
    fs::remove(out);
    fs::remove(err);
    return r;
  }

  /* the two-instance archive, written to dir/two.xml */
  std::string WriteTwoInstanceArchive()
  {
    // Builds the archive in memory from the two test data instances and then writes it as XML for
    // the program to read.
    ZOR_ARCHIVE archive = ZorArchiveMake("TwoInstances",
      ZorArchiveMetaDataMake("Benchmark tests", "zor tests", "2026",
        "Two instances of the data folder", NULL));
    for( const char *file : {"ArtificialSudoku4x4.xml", "BrazilInstance1.xml"} )
    {
      ZOR_INSTANCE ins = zor_test::XhsttInstance(file);
      EXPECT_NE(ins, nullptr) << file;
      // A missing instance is recorded as a failure, but the archive is still written with
      // whatever instances were added.
      if( ins != NULL )
      {
        EXPECT_TRUE(ZorArchiveAddInstance(archive, ins));
      }
    }
    std::string path = (dir / "two.xml").string();
    FILE *fp = fopen(path.c_str(), "w");
    EXPECT_NE(fp, nullptr);
    if( fp != NULL )
    {
      ZorArchiveWrite(archive, false, fp);
      fclose(fp);
    }
    return path;
  }

  // Names are sorted so they compare equal to the sorted expected lists; directory_iterator throws
  // if "stats" is absent, so callers create it first.
  std::vector<std::string> StatsFiles()
  {
    std::vector<std::string> res;
    for( const auto &e : fs::directory_iterator(dir / "stats") )
      res.push_back(e.path().filename().string());
    std::sort(res.begin(), res.end());
    return res;
  }
};

/* Tests B and H in Typox and in LaTeX: each writes its files, and the
   forms show in them. */
TEST_F(BenchExperimentsTest, RunsTestsBAndH)
{
  // Both data files must be present, otherwise the archive cannot be built.
  ZOR_SKIP_WITHOUT_XHSTT_FILE("ArtificialSudoku4x4.xml");
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  std::string archive = WriteTwoInstanceArchive();
  // Kept in sorted order to match StatsFiles: every "figure:" name sorts before every "tab:" name.
  const std::vector<std::string> h_files = {"figure:augment:resource",
    "figure:augment:time", "figure:chainlength:resource",
    "figure:chainlength:time", "figure:kempe:phases", "figure:kempe:steps",
    "tab:chainaugment:resource", "tab:chainaugment:time",
    "tab:chainrepair:resource", "tab:chainrepair:time"};
  struct Case {
    const char *letter, *type;
    std::vector<std::string> files;
    const char *table, *start; /* a table written, and how it starts */
  };
  // Type "1" must write a table starting as an s-expression, and type "2" one starting with a
  // LaTeX table environment.
  const std::vector<Case> cases = {
    {"B", "1", {"tab:nodereg"}, "tab:nodereg", "(table (tag \"tab:nodereg\")"},
    {"B", "2", {"tab:nodereg"}, "tab:nodereg", "\\begin{table}\n"},
    {"H", "1", h_files, "tab:chainaugment:time",
      "(table (tag \"tab:chainaugment:time\")"},
    {"H", "2", h_files, "tab:chainaugment:time", "\\begin{table}\n"},
  };
  for( const Case &c : cases )
  {
    SCOPED_TRACE(std::string(c.letter) + c.type);
    // "stats" is recreated for each case so files left by the previous case are not counted.
    fs::remove_all(dir / "stats");
    fs::create_directory(dir / "stats");
    /* the option-variant test makes its groups in the archive read */
    RunResult r = Run({archive, c.letter, c.type, "exp"});
    // Only the first 2000 characters of stderr are shown, to keep a failure readable.
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    std::string first = std::string("[ ZorBenchmarkTest") + c.letter +
      "(archive, solver, \"exp\")\n";
    // rfind at position 0 is a prefix test: stderr must begin with the opening trace line of the
    // test call.
    EXPECT_EQ(r.err.rfind(first, 0), 0u);
    EXPECT_NE(
      r.err.find(std::string("] ZorBenchmarkTest") + c.letter + " returning\n"),
      std::string::npos);
    EXPECT_EQ(StatsFiles(), c.files);
    std::string text = ReadFile(dir / "stats" / c.table);
    EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
    // Only test H writes figure files, so the figure check applies to H alone.
    if( strcmp(c.letter, "H") == 0 )
    {
      std::string graph = ReadFile(dir / "stats" / "figure:kempe:steps");
      EXPECT_EQ(graph.rfind("(figure (tag \"figure:kempe:steps\")", 0), 0u)
        << graph;
    }
  }
}

/* Every refusal: its message, exit status 1, and nothing written. */
TEST_F(BenchExperimentsTest, RefusesBadArguments)
{
  // A well-formed archive with only an Id, so every refusal in the list comes from the arguments
  // or the directory, not from parsing.
  fs::path archive = dir / "one.xml";
  {
    std::ofstream out(archive);
    out << "<HighSchoolTimetableArchive Id=\"A\"/>\n";
  }
  // The closing tag does not match the opening one, so reading this file fails with a parse error.
  fs::path bad = dir / "bad.xml";
  {
    std::ofstream out(bad);
    out << "<HighSchoolTimetableArchive>\n<Instances>\n</Wrong>\n";
  }
  struct Case {
    std::vector<std::string> args;
    bool with_stats;
    std::string prefix; /* how the message starts */
  };
  const std::string a = archive.string(), b = bad.string();
  const std::string none = (dir / "none.xml").string();
  // Six arguments, lowercase or two-letter test letters, table types other than the accepted ones,
  // a '/' in the name, and a 201-character name (one over the limit of 200) must each be refused.
  const std::vector<Case> cases = {
    {{}, true, "usage: bench_experiments ARCHIVE LETTER"},
    {{a, "A", "0", "n", "c", "x"}, true, "usage: bench_experiments"},
    {{a, "K"}, true, "bench_experiments: unknown test letter \"K\""},
    {{a, "a"}, true, "bench_experiments: unknown test letter \"a\""},
    {{a, "AB"}, true, "bench_experiments: unknown test letter \"AB\""},
    {{a, "B", "3"}, true, "bench_experiments: unknown table type \"3\""},
    {{a, "B", "-1"}, true, "bench_experiments: unknown table type \"-1\""},
    {{a, "B", "1x"}, true, "bench_experiments: unknown table type \"1x\""},
    {{a, "A", "0", "a/b"}, true,
      "bench_experiments: name \"a/b\" contains '/'"},
    {{a, "A", "0", std::string(201, 'n')}, true,
      "bench_experiments: name is longer than 200 characters"},
    {{a, "B"}, false,
      "bench_experiments: no directory \"stats\" in the working directory"},
    {{none, "B"}, true, "bench_experiments: cannot read file \"" + none + "\""},
    {{b, "B"}, true, b + ":"},
  };
  for( const Case &c : cases )
  {
    std::string trace;
    for( const std::string &s : c.args )
      trace += (s.size() > 20 ? s.substr(0, 20) + "..." : s) + " ";
    SCOPED_TRACE(trace);
    // "stats" is removed before each case, and the case without stats relies on that to see it
    // missing.
    fs::remove_all(dir / "stats");
    if( c.with_stats )
      fs::create_directory(dir / "stats");
    RunResult r = Run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(c.prefix, 0), 0u) << r.err;
    // For the parse error, the text after the path must be ":line:column: ", and the whole message
    // must be a single line.
    if( c.args.size() > 0 && c.args[0] == b )
    {
      /* file:line:column: message, on one line */
      int line = 0, col = 0;
      // Skips the path prefix, which the prefix check has already matched; sscanf returns 2 only
      // when both numbers are read.
      EXPECT_EQ(sscanf(r.err.c_str() + b.size(), ":%d:%d: ", &line, &col), 2)
        << r.err;
      EXPECT_GT(line, 0);
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    if( c.with_stats )
    {
      // A refusal must leave "stats" empty.
      EXPECT_TRUE(StatsFiles().empty());
    }
  }
}

/* An archive that already holds a group the experiment would make. */
TEST_F(BenchExperimentsTest, RefusesAGroupAlreadyThere)
{
  // The archive already holds the group "B:+RF", which running test B would make.
  fs::path archive = dir / "groups.xml";
  {
    std::ofstream out(archive);
    out
      << "<HighSchoolTimetableArchive Id=\"A\">\n<SolutionGroups>\n"
         "<SolutionGroup Id=\"B:+RF\"><MetaData><Contributor>c</Contributor>"
         "<Date>d</Date><Description>x</Description></MetaData>"
         "</SolutionGroup>\n</SolutionGroups>\n</HighSchoolTimetableArchive>\n";
  }
  // "stats" exists, so the only reason left for the refusal is the group already in the archive.
  fs::create_directory(dir / "stats");
  RunResult r = Run({archive.string(), "B"});
  EXPECT_EQ(r.status, 1);
  // Matched anywhere in stderr rather than as a prefix, unlike the messages checked in
  // RefusesBadArguments.
  EXPECT_NE(r.err.find("bench_experiments: the archive already holds a "
                       "solution group \"B:+RF\""),
    std::string::npos)
    << r.err;
  EXPECT_TRUE(StatsFiles().empty());
}

} // namespace
