/*
 * test_ip_driver_runs.cpp - the model driver as the program runs it: zor
 * on copies of archives in a temporary folder, the copies and the
 * solution file in a subfolder "data", the working directory the
 * temporary folder itself, so that every file the stage writes is seen.
 */
#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/xhstt_data.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

const char *const kZor = ZOR_BINARY_DIR "/zor";

struct ZorRun {
  int status = -1;
  std::string out, err;
};

std::string ReadFile(const fs::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/* The lines of text that are whole integers: the build's progress. */
std::vector<std::string> ProgressLines(const std::string &text)
{
  std::vector<std::string> res;
  std::istringstream in(text);
  for( std::string line; std::getline(in, line); )
  {
    size_t digits = line.rfind('-', 0) == 0 ? 1 : 0;
    if( line.size() > digits &&
	line.find_first_not_of("0123456789", digits) == std::string::npos )
      res.push_back(line);
  }
  return res;
}

/* "-1", "0", ..., "16", "17", "17", "18", ..., "31", "33", ..., "40". */
std::vector<std::string> OneBuild()
{
  std::vector<std::string> res;
  for( int i = -1;  i <= 40;  i++ )
  {
    if( i == 32 )
      continue;
    res.push_back(std::to_string(i));
    if( i == 17 )
      res.push_back("17");
  }
  return res;
}

size_t Count(const std::string &text, const std::string &what)
{
  size_t n = 0;
  for( size_t pos = text.find(what);  pos != std::string::npos;
       pos = text.find(what, pos + 1) )
    n++;
  return n;
}

class IpDriverRuns : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override
  {
    std::string templ = (fs::temp_directory_path() / "zor_ip_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr) << strerror(errno);
    dir = templ;
    fs::create_directory(dir / "data");
  }

  void TearDown() override
  {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  /* The files of the working directory and of data, as "name" and
     "data/name"; the captured streams are left out. */
  std::set<std::string> Files()
  {
    std::set<std::string> res;
    for( const auto &e : fs::recursive_directory_iterator(dir) )
      if( e.is_regular_file() )
      {
	std::string name = fs::relative(e.path(), dir).string();
	if( name != "stdout.txt" && name != "stderr.txt" )
	  res.insert(name);
      }
    return res;
  }

  void Put(const std::string &name, const std::string &text)
  {
    std::ofstream out(dir / "data" / name, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good());
  }

  void CopyArchive(const std::string &file, const std::string &as)
  {
    Put(as, ReadFile(zor_test::XhsttPath(file)));
  }

  /* zor -xml=data/<xml> -sol=data/out.xml -algorithm=NONE -threads=1 and
     the extra arguments, in dir. */
  ZorRun Zor(const std::string &xml, const std::vector<std::string> &extra)
  {
    ZorRun r;
    std::vector<std::string> args = {kZor, "-xml=data/" + xml,
      "-sol=data/out.xml", "-algorithm=NONE", "-threads=1"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char *> argv;
    for( std::string &a : args )
      argv.push_back(a.data());
    argv.push_back(nullptr);
    fs::path outPath = dir / "stdout.txt", errPath = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    /* the child's leaks are the business of the program's own tests */
    std::vector<std::string> env;
    for( char **e = environ;  *e != nullptr;  e++ )
      if( strncmp(*e, "ASAN_OPTIONS=", 13) != 0 )
	env.push_back(*e);
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char *> envp;
    for( std::string &e : env )
      envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, kZor, &actions, nullptr, argv.data(),
      envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << strerror(rc);
    if( rc != 0 )
      return r;
    int ws;
    EXPECT_EQ(waitpid(pid, &ws, 0), pid);
    if( WIFEXITED(ws) )
      r.status = WEXITSTATUS(ws);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
  }
};

/* A published optimal solution, solved in full: one build, decoded, the
   cost kept; the model file beside the input, nothing in the working
   directory. */
TEST_F(IpDriverRuns, FullModelOfPublishedSolutions)
{
  for( const char *file : {"ArtificialSudoku4x4.xml",
      "ArtificialORLibrary-hdtt4.xml"} )
  {
    SCOPED_TRACE(file);
    ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
    CopyArchive(file, "copy.xml");
    ZorRun r = Zor("copy.xml", {"-initial_soln=LOAD", "-formulation=FULL",
      "-time_limit=120"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ProgressLines(r.out), OneBuild());
    EXPECT_EQ(Count(r.out, "Decoding soln... \n"), 1u);
    EXPECT_NE(r.out.find("\nFORMULATION* SOLN: (0, 0) "), std::string::npos)
      << r.out;
    EXPECT_NE(r.out.find("\nFORMULATION SOLN: (0, 0) "), std::string::npos);
    EXPECT_LT(r.out.find("Decoding soln"), r.out.find("FORMULATION* SOLN"));
    EXPECT_EQ(Files(), (std::set<std::string>{"data/copy.xml",
      "data/copy.lp", "data/out.xml"}));
    fs::remove(dir / "data" / "copy.lp");
  }
}

/* A DenmarkSmallSchool copy with Event1 moved to the time of Event2, with
   which it shares a teacher.  In full, the infeasible phase repairs the
   clash and the feasible phase runs too: two builds.  The formulations
   that solve nothing build once, hand the start back and report no
   failure. */
TEST_F(IpDriverRuns, ClashRepairedThenFeasiblePhase)
{
  const char *file = "DenmarkSmallSchool.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  std::string text = ReadFile(zor_test::XhsttPath(file));
  size_t sols = text.find("<SolutionGroups>");
  ASSERT_NE(sols, std::string::npos);
  size_t e1 = text.find("<Event Reference=\"Event1\">", sols);
  size_t e2 = text.find("<Event Reference=\"Event2\">", sols);
  ASSERT_NE(e1, std::string::npos);
  ASSERT_NE(e2, std::string::npos);
  const std::string timeRef = "<Time Reference=\"";
  size_t t1 = text.find(timeRef, e1) + timeRef.size();
  size_t t2 = text.find(timeRef, e2) + timeRef.size();
  std::string time2 = text.substr(t2, text.find('"', t2) - t2);
  text.replace(t1, text.find('"', t1) - t1, time2);
  Put("moved.xml", text);

  ZorRun r = Zor("moved.xml", {"-initial_soln=LOAD", "-formulation=FULL",
    "-time_limit=120"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("INITIAL SOLN: (0,"), std::string::npos) << r.out;
  std::vector<std::string> two = OneBuild(), one = OneBuild();
  two.insert(two.end(), one.begin(), one.end());
  EXPECT_EQ(ProgressLines(r.out), two);
  EXPECT_EQ(Count(r.out, "Decoding soln... \n"), 2u);
  EXPECT_NE(r.out.find("\nFORMULATION SOLN: (0, "), std::string::npos)
    << r.out;

  for( const char *form : {"LR", "CG", "CG2"} )
  {
    SCOPED_TRACE(form);
    r = Zor("moved.xml", {"-initial_soln=LOAD",
      std::string("-formulation=") + form, "-time_limit=120"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ProgressLines(r.out), OneBuild());
    EXPECT_EQ(r.out.find("Decoding soln"), std::string::npos);
    EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos);
  }
}

/* An archive of one small instance: times T1 and T2, a teacher R1, a
   room type without rooms, event E of duration 1 with the given slots,
   and an avoid clashes constraint on R1; with a solution that leaves E
   without a time when withSoln. */
std::string SmallArchive(const std::string &eventId, const std::string &timeId,
  const std::string &resourceId, const std::string &constraintId,
  const std::string &slots, bool withSoln)
{
  std::string inst =
    "<Instance Id=\"I\"><MetaData><Name>Small</Name><Contributor>c"
    "</Contributor><Date>d</Date><Country>x</Country><Description>y"
    "</Description></MetaData>"
    "<Times><Time Id=\"" + timeId + "\"><Name>a</Name></Time>"
    "<Time Id=\"T2\"><Name>b</Name></Time></Times>"
    "<Resources><ResourceTypes>"
    "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
    "<ResourceType Id=\"Room\"><Name>Room</Name></ResourceType>"
    "</ResourceTypes><Resource Id=\"" + resourceId + "\"><Name>r</Name>"
    "<ResourceType Reference=\"Teacher\"/></Resource>"
    "<Resource Id=\"R2\"><Name>r2</Name>"
    "<ResourceType Reference=\"Teacher\"/></Resource></Resources>"
    "<Events><Event Id=\"" + eventId + "\"><Name>e</Name><Duration>1"
    "</Duration><Resources>" + slots + "</Resources></Event></Events>"
    "<Constraints><AvoidClashesConstraint Id=\"" + constraintId + "\">"
    "<Name>ac</Name><Required>true</Required><Weight>1</Weight>"
    "<CostFunction>Linear</CostFunction><AppliesTo><Resources>"
    "<Resource Reference=\"" + resourceId + "\"/></Resources></AppliesTo>"
    "</AvoidClashesConstraint></Constraints></Instance>";
  std::string groups;
  if( withSoln )
    groups = "<SolutionGroups><SolutionGroup Id=\"G\"><MetaData>"
      "<Contributor>c</Contributor><Date>d</Date><Description>y"
      "</Description></MetaData><Solution Reference=\"I\"><Events>"
      "<Event Reference=\"" + eventId + "\"><Duration>1</Duration></Event>"
      "</Events></Solution></SolutionGroup></SolutionGroups>";
  return "<HighSchoolTimetableArchive Id=\"A\"><Instances>" + inst +
    "</Instances>" + groups + "</HighSchoolTimetableArchive>\n";
}

/* Names the model cannot carry leave the stage at its entry: the reason
   is printed, no model file is written and the solution is not touched
   (its meet keeps having no time). */
TEST_F(IpDriverRuns, UnsupportedInstancesAreSkipped)
{
  const std::string teacher = "<Resource><Role>T</Role><ResourceType "
    "Reference=\"Teacher\"/></Resource>";
  const std::string twoAlike = "<Resource Reference=\"R1\"/>"
    "<Resource Reference=\"R1\"/>";
  const struct {
    const char *what;
    std::string archive, reason;
  } cases[] = {
    {"event", SmallArchive("E,1", "T1", "R1", "AC", teacher, true),
      "Id \"E,1\" contains ',' or '|'"},
    {"time", SmallArchive("E", "T|1", "R1", "AC", teacher, true),
      "Id \"T|1\" contains ',' or '|'"},
    {"resource", SmallArchive("E", "T1", "R,1", "AC", teacher, true),
      "Id \"R,1\" contains ',' or '|'"},
    {"constraint", SmallArchive("E", "T1", "R1", "A|C", teacher, true),
      "Id \"A|C\" contains ',' or '|'"},
    {"role", SmallArchive("E", "T1", "R1", "AC", "<Resource><Role>a,b"
      "</Role><ResourceType Reference=\"Teacher\"/></Resource>", true),
      "Id \"a,b\" contains ',' or '|'"},
    {"slots of one key", SmallArchive("E", "T1", "R1", "AC", twoAlike, true),
      "event \"E\" has two resource slots with key \"Teacher|\" that can "
      "take the same resource"},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.what);
    Put("small.xml", c.archive);
    ZorRun r = Zor("small.xml", {"-initial_soln=LOAD", "-formulation=FULL",
      "-time_limit=60"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Count(r.out, "IP stage skipped: " + c.reason + "\n"), 1u)
      << r.out;
    EXPECT_TRUE(ProgressLines(r.out).empty());
    EXPECT_EQ(r.out.find("Asst "), std::string::npos);
    EXPECT_EQ(Files(), (std::set<std::string>{"data/small.xml",
      "data/out.xml"}));
    /* the solution written is the one loaded: E still has no time */
    std::string out = ReadFile(dir / "data" / "out.xml");
    size_t sol = out.find("<Solution ");
    ASSERT_NE(sol, std::string::npos);
    EXPECT_EQ(out.find("<Time ", sol), std::string::npos);
  }
}

/* The only event needs a room and there is none: the model has no
   solution, its irreducible infeasible subset lands beside the copy, and
   decoding fails as the solver's failure, which the program reports and
   survives. */
TEST_F(IpDriverRuns, ModelWithoutSolutionWritesItsSubset)
{
  Put("noroom.xml", SmallArchive("E", "T1", "R1", "AC", "<Resource><Role>"
    "Room</Role><ResourceType Reference=\"Room\"/></Resource>", false));
  ZorRun r = Zor("noroom.xml", {"-initial_soln=NONE", "-formulation=FULL",
    "-time_limit=60"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count(r.out, "Exception on IP solver: "), 1u) << r.out;
  EXPECT_EQ(Files(), (std::set<std::string>{"data/noroom.xml",
    "data/noroom.lp", "data/noroom.ilp", "data/out.xml"}));
  EXPECT_NE(r.out.find("\nFORMULATION SOLN: "), std::string::npos);
}

}  // namespace
