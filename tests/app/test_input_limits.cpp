/*
 * test_input_limits.cpp - inputs that must not take the program down: a
 * device or a pipe that never ends, a file past the reader's limit, and
 * instances without times, each run through the built zor binary in a
 * shell of its own (a generous safety timeout kills a child that hangs,
 * and the test then fails on its status).
 */
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "zor/zor.h"

namespace fs = std::filesystem;

namespace {

const char *const kZor = ZOR_BINARY_DIR "/zor";

struct Outcome {
  int status = -1; /* exit status, or -1 when the child did not exit */
  std::string out, err;
};

std::string FileText(const fs::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class InputLimitsTest : public ::testing::Test {
protected:
  fs::path dir;

  void SetUp() override
  {
    std::string templ =
      (fs::temp_directory_path() / "zor_limits_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr) << strerror(errno);
    dir = templ;
  }

  void TearDown() override
  {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  /* Runs "<input> zor <args>" in dir through the shell, where input may
     be a command whose output is piped into zor; zor is killed after five
     minutes, a safety net only. Leak detection is off in the child: the
     program keeps what it reads until it exits, by design. */
  Outcome Run(const std::string &args, const std::string &input = "")
  {
    std::string cmd = "cd '" + dir.string() +
      "' && export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
      "detect_leaks=0\" && " +
      input + " timeout -s KILL 300 " + kZor + " " + args +
      " >out.txt 2>err.txt";
    int ws = system(cmd.c_str());
    Outcome o;
    if( ws != -1 && WIFEXITED(ws) )
      o.status = WEXITSTATUS(ws);
    o.out = FileText(dir / "out.txt");
    o.err = FileText(dir / "err.txt");
    return o;
  }
};

} /* namespace */

/* Endless or oversized input ends in a message and status 1: a device of
   zero bytes (the parser refuses it at once), a pipe of blanks after a
   start tag that never ends (refused once past 1 GiB), and a sparse file
   of 1.1 GB (refused by its size, before it is read). */
TEST_F(InputLimitsTest, EndlessOrOversizedInputIsRefused)
{
  const std::string limit =
    "input is larger than 1073741824 bytes (1 GiB), the most that is read";

  Outcome o = Run("-xml=/dev/zero");
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_EQ(o.err, "/dev/zero:1:0: not well-formed (invalid token)\n");

  o = Run("-xml=/dev/stdin",
    "{ printf '<HighSchoolTimetableArchive>'; yes '                '; } |");
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.err.find("/dev/stdin:"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find(limit), std::string::npos) << o.err;

  fs::path big = dir / "big.xml";
  {
    std::ofstream f(big);
    f << "<HighSchoolTimetableArchive/>";
  }
  ASSERT_EQ(truncate(big.c_str(), 1100LL * 1000 * 1000), 0) << strerror(errno);
  o = Run("-xml=big.xml");
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_EQ(o.err, "big.xml:1:0: " + limit + "\n");
  EXPECT_EQ(o.out, "");
}

namespace {

/* An archive of one instance "I" with the given Times content (no Time
   among it), a teacher A, events E1 (duration 2, A preassigned, one more
   teacher wanted) and E2 (duration 3, A), and the given constraints;
   preassign names a time E1 asks for. */
std::string NoTimesArchive(const std::string &times,
  const std::string &constraints, const std::string &preassign = "")
{
  return "<HighSchoolTimetableArchive Id=\"A\"><Instances>"
         "<Instance Id=\"I\"><MetaData><Name>n</Name><Contributor>c"
         "</Contributor><Date>d</Date><Country>x</Country><Description>d"
         "</Description></MetaData>\n<Times>" +
    times +
    "</Times>\n<Resources><ResourceTypes><ResourceType Id=\"Teacher\">"
    "<Name>Teacher</Name></ResourceType></ResourceTypes><Resource Id=\"A\">"
    "<Name>A</Name><ResourceType Reference=\"Teacher\"/></Resource>"
    "</Resources>\n<Events>\n<Event Id=\"E1\"><Name>E1</Name>"
    "<Duration>2</Duration>" +
    preassign +
    "<Resources><Resource Reference=\"A\"><Role>T</Role></Resource>"
    "<Resource><Role>U</Role><ResourceType Reference=\"Teacher\"/>"
    "</Resource></Resources></Event>\n<Event Id=\"E2\"><Name>E2</Name>"
    "<Duration>3</Duration><Resources><Resource Reference=\"A\"/>"
    "</Resources></Event></Events>\n<Constraints>" +
    constraints + "</Constraints></Instance></Instances>" +
    "</HighSchoolTimetableArchive>\n";
}

std::string Constraint(const std::string &kind, bool required,
  const std::string &body, bool on_events = true)
{
  return "<" + kind + " Id=\"" + kind + "\"><Name>x</Name><Required>" +
    (required ? "true" : "false") +
    "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
    "<AppliesTo>" +
    (on_events ? "<Events><Event Reference=\"E1\"/><Event Reference=\"E2\"/>"
                 "</Events>" :
                 "<Resources><Resource Reference=\"A\"/></Resources>") +
    "</AppliesTo>" + body + "</" + kind + ">";
}

} /* namespace */

/* An instance without times is solved with every event left without a
   time: its costs are reported and the solution is written, with status
   0, whatever it holds besides (time groups, constraints of every sort,
   events split by a constraint), through every stage. An event that asks
   for a time is refused at that request. */
TEST_F(InputLimitsTest, InstanceWithoutTimes)
{
  const std::string split = Constraint("SplitEventsConstraint", true,
    "<MinimumDuration>1</MinimumDuration><MaximumDuration>1"
    "</MaximumDuration><MinimumAmount>2</MinimumAmount><MaximumAmount>3"
    "</MaximumAmount>");
  const std::string many =
    Constraint("AssignResourceConstraint", false, "<Role>U</Role>") +
    Constraint("AssignTimeConstraint", true, "") +
    Constraint("SplitEventsConstraint", true,
      "<MinimumDuration>1</MinimumDuration><MaximumDuration>2"
      "</MaximumDuration><MinimumAmount>1</MinimumAmount><MaximumAmount>3"
      "</MaximumAmount>") +
    Constraint("DistributeSplitEventsConstraint", true,
      "<Duration>1</Duration><Minimum>1</Minimum><Maximum>2</Maximum>") +
    Constraint("PreferTimesConstraint", false, "<Times/>") +
    Constraint("AvoidClashesConstraint", true, "", false) +
    Constraint("LimitIdleTimesConstraint", true,
      "<TimeGroups/><Minimum>0</Minimum><Maximum>0</Maximum>", false) +
    Constraint("LimitWorkloadConstraint", true,
      "<Minimum>0</Minimum><Maximum>1</Maximum>", false);
  const struct {
    const char *name;
    std::string xml;
    const char *args;
    const char *result; /* the last cost line, or the message */
  } cases[] = {
    {"bare", NoTimesArchive("", ""), "-time_limit=2",
      "FORMULATION SOLN: (0, 0)"},
    {"days",
      NoTimesArchive("<TimeGroups><Week Id=\"W\"><Name>w</Name></Week>"
                     "<Day Id=\"D\"><Name>d</Name></Day></TimeGroups>",
        ""),
      "-time_limit=1 -algorithm=NONE", "FORMULATION SOLN: (0, 0)"},
    {"split", NoTimesArchive("", split), "-time_limit=1 -algorithm=NONE",
      "FORMULATION SOLN: (0, 0)"},
    // hard: assign time 5, avoid clashes 0, workload 4, split 1;
    // soft: assign resource 2
    {"constraints", NoTimesArchive("", many),
      "-time_limit=1 -algorithm=SA -formulation=FULL",
      "FORMULATION SOLN: (10, 2)"},
    {"preassigned time", NoTimesArchive("", "", "<Time Reference=\"T1\"/>"), "",
      "in.xml:5:53: in <Time>, Reference \"T1\" unknown"},
  };
  for( const auto &c : cases )
  {
    {
      std::ofstream f(dir / "in.xml");
      f << c.xml;
    }
    fs::remove(dir / "inSoln.xml");
    Outcome o = Run(std::string("-xml=in.xml ") + c.args);
    std::string result = c.result;
    if( result.rfind("FORMULATION", 0) != 0 )
    {
      EXPECT_EQ(o.status, 1) << c.name << ": " << o.err;
      EXPECT_EQ(o.err, result + "\n") << c.name;
      continue;
    }
    EXPECT_EQ(o.status, 0) << c.name << ": " << o.err.substr(0, 2000);
    EXPECT_NE(o.out.find(result), std::string::npos)
      << c.name << ": " << o.out.substr(0, 2000);

    // the written solution reads back, every event without a time
    ZOR_ARCHIVE archive;
    YatErrorRecord ke = NULL;
    FILE *fp = fopen((dir / "inSoln.xml").c_str(), "r");
    ASSERT_NE(fp, nullptr) << c.name;
    bool ok = ZorArchiveRead(fp, &archive, &ke, true, false, NULL, NULL, NULL);
    fclose(fp);
    ASSERT_TRUE(ok) << c.name << ": " << YatErrorString(ke);
    ASSERT_EQ(ZorArchiveSolnGroupCount(archive), 1) << c.name;
    ZOR_SOLN soln = ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0);
    EXPECT_GE(ZorSolnMeetCount(soln), 2) << c.name;
    for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
      EXPECT_EQ(ZorMeetAsstTime(ZorSolnMeet(soln, i)), nullptr) << c.name;
  }
}
