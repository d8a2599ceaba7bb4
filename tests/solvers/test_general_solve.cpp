/*
 * test_general_solve.cpp - the general solver: its phase sequence as the
 * stage trace shows it, the options it reads and writes, what a
 * time-assignment-only run leaves, the trace's format, runs of the
 * program that builds its initial solution with it, and repeatability: a
 * diversifier solves to the same timetable every time, different
 * diversifiers to different ones.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/zor_general_solve_i.h"
#include "tests/support/test_support.h"
#include "tests/support/resource_fixture.h"
#include "tests/support/xhstt_data.h"
#include "bench/soln_digest.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

const char *const kTimes = "<Time Id=\"T0\"><Name>T0</Name></Time>\n"
                           "<Time Id=\"T1\"><Name>T1</Name></Time>\n"
                           "<Time Id=\"T2\"><Name>T2</Name></Time>\n"
                           "<Time Id=\"T3\"><Name>T3</Name></Time>\n";

/* Teachers A and B, of a type named teacher_name; room R, preassigned in
   every event, so that type Room (the second) is wholly preassigned */
std::string Resources(const std::string &teacher_name)
{
  return "<ResourceTypes><ResourceType Id=\"Teacher\"><Name>" + teacher_name +
    "</Name></ResourceType><ResourceType Id=\"Room\"><Name>Room</Name>"
    "</ResourceType></ResourceTypes>\n"
    "<Resource Id=\"A\"><Name>A</Name><ResourceType Reference=\"Teacher\"/>"
    "</Resource>\n"
    "<Resource Id=\"B\"><Name>B</Name><ResourceType Reference=\"Teacher\"/>"
    "</Resource>\n"
    "<Resource Id=\"R\"><Name>R</Name><ResourceType Reference=\"Room\"/>"
    "</Resource>\n";
}

/* E1 (duration 2, any teacher) and E2 (duration 1, teacher A), both in
   room R */
const char *const kEvents =
  "<Event Id=\"E1\"><Name>E1</Name><Duration>2</Duration><Resources>"
  "<Resource><Role>t</Role><ResourceType Reference=\"Teacher\"/></Resource>"
  "<Resource Reference=\"R\"><Role>r</Role></Resource></Resources></Event>\n"
  "<Event Id=\"E2\"><Name>E2</Name><Duration>1</Duration><Resources>"
  "<Resource Reference=\"A\"><Role>t</Role></Resource>"
  "<Resource Reference=\"R\"><Role>r</Role></Resource></Resources></Event>\n";

ZOR_INSTANCE Instance(const std::string &constraints,
  const std::string &teacher_name = "Teacher")
{
  return zor_test::MustRead(zor_test::InstanceXml(kTimes,
                              Resources(teacher_name), kEvents, constraints),
    true);
}

/* Solves a new solution of ins with diversifier div; *err is what the
   solver wrote to standard error */
ZOR_SOLN Solve(ZOR_INSTANCE ins, ZOR_OPTIONS options, int div, std::string *err)
{
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZorSolnSetDiversifier(soln, div);
  testing::internal::CaptureStderr();
  ZOR_SOLN res = ZorGeneralSolve2014(soln, options);
  *err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(res, soln);
  return soln;
}

std::vector<std::string> Lines(const std::string &text)
{
  std::vector<std::string> res;
  std::istringstream in(text);
  std::string line;
  while( std::getline(in, line) )
    res.push_back(line);
  return res;
}

const char *const kStagePrefix = "  ZorGeneralSolve2014 ";

/* true when text is "N.NN secs elapsed):" or "N.NN mins elapsed):" */
bool IsElapsed(const std::string &text)
{
  size_t i = 0;
  while( i < text.size() && isdigit((unsigned char) text[i]) )
    i++;
  if( i == 0 || text.size() < i + 3 || text[i] != '.' ||
    !isdigit((unsigned char) text[i + 1]) ||
    !isdigit((unsigned char) text[i + 2]) )
    return false;
  std::string rest = text.substr(i + 3);
  return rest == " secs elapsed):" || rest == " mins elapsed):";
}

/* The stage texts of the trace, in order */
std::vector<std::string> Stages(const std::string &err)
{
  std::vector<std::string> res;
  for( const std::string &line : Lines(err) )
  {
    size_t pos = line.rfind(" (");
    if( line.rfind(kStagePrefix, 0) == 0 && pos != std::string::npos &&
      pos >= strlen(kStagePrefix) && IsElapsed(line.substr(pos + 2)) )
      res.push_back(
        line.substr(strlen(kStagePrefix), pos - strlen(kStagePrefix)));
  }
  return res;
}

/* true when line is "[ ZorGeneralSolve2014(0x<hex> <id>) div <div>" */
bool IsOpeningLine(const std::string &line, const std::string &id, int div)
{
  const std::string head = "[ ZorGeneralSolve2014(0x";
  size_t i = head.size();
  if( line.rfind(head, 0) != 0 )
    return false;
  while( i < line.size() && isxdigit((unsigned char) line[i]) )
    i++;
  return i > head.size() &&
    line.substr(i) == " " + id + ") div " + std::to_string(div);
}

/* The stages of a full run of a solution with resource type names types,
   in the order the taskings stand */
std::vector<std::string> FullRunStages(const std::vector<std::string> &types)
{
  std::vector<std::string> res = {"at start", "after installing the matching",
    "before time assignment", "after time assignment"};
  /* a stage text is cut to 199 characters */
  for( const std::string &t : types )
    res.push_back(
      ("after " + t + " assignment (parts 1 and 2)").substr(0, 199));
  for( const std::string &t : types )
    res.push_back(("after " + t + " assignment (part 3)").substr(0, 199));
  res.insert(res.end(),
    {"before ZorMergeMeets", "after ZorMergeMeets", "at end"});
  return res;
}

bool DemandMonitorsConnected(ZOR_SOLN soln, bool *attached)
{
  bool connected = false;
  *attached = true;
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK task = ZorSolnTask(soln, i);
    for( int j = 0; j < ZorTaskDemandMonitorCount(task); j++ )
    {
      ZOR_MONITOR m = ZorTaskDemandMonitor(task, j);
      if( ZorMonitorParentMonitorCount(m) > 0 )
        connected = true;
      if( !ZorMonitorAttachedToSoln(m) )
        *attached = false;
    }
  }
  return connected;
}

int UnassignedMeets(ZOR_SOLN soln)
{
  int res = 0;
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
    if( !ZorMeetIsCycleMeet(ZorSolnMeet(soln, i)) &&
      ZorMeetAsstTime(ZorSolnMeet(soln, i)) == NULL )
      res++;
  return res;
}

int UnassignedTasks(ZOR_SOLN soln)
{
  int res = 0;
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
    if( !ZorTaskIsCycleTask(ZorSolnTask(soln, i)) &&
      ZorTaskAsstResource(ZorSolnTask(soln, i)) == NULL )
      res++;
  return res;
}

/* Every unassigned task (cycle tasks aside) lies in a meet of E1. */
void ExpectOnlyE1Unassigned(ZOR_SOLN soln)
{
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK task = ZorSolnTask(soln, i);
    if( !ZorTaskIsCycleTask(task) && ZorTaskAsstResource(task) == NULL )
    {
      EXPECT_STREQ(ZorEventId(ZorMeetEvent(ZorTaskMeet(task))), "E1");
    }
  }
}

/* A full run: the opening and closing lines, every stage in order (the
   wholly preassigned type Room first), each with the solution's summary;
   the options written; the demand monitors out of the cost; a complete
   timetable. */
TEST(GeneralSolve2014, FullRun)
{
  ZOR_INSTANCE ins = Instance("");
  ASSERT_NE(ins, nullptr);
  ZOR_OPTIONS options = ZorOptionsMake();
  std::string err;
  ZOR_SOLN soln = Solve(ins, options, 3, &err);
  std::vector<std::string> lines = Lines(err);
  ASSERT_GE(lines.size(), 2u) << err;
  EXPECT_TRUE(IsOpeningLine(lines.front(), "I", 3)) << lines.front();
  EXPECT_EQ(lines.back(), "] ZorGeneralSolve2014 returning");
  EXPECT_EQ(Stages(err), FullRunStages({"Room", "Teacher"}));
  for( size_t i = 0; i + 1 < lines.size(); i++ )
  {
    if( lines[i].rfind(kStagePrefix, 0) == 0 )
    {
      EXPECT_EQ(lines[i + 1].rfind("  [ Soln (instance \"I\", diversifier 3, "
                                   "cost ",
                  0),
        0u)
        << lines[i + 1];
    }
  }
  EXPECT_EQ(err.find("ZOR error:"), std::string::npos);

  /* the taskings in the same order, the options as a full run leaves them */
  ASSERT_EQ(ZorSolnTaskingCount(soln), 2);
  EXPECT_STREQ(
    ZorResourceTypeId(ZorTaskingResourceType(ZorSolnTasking(soln, 0))), "Room");
  EXPECT_FALSE(ZorOptionsResourceInvariant(options));
  EXPECT_FALSE(ZorOptionsEjectorUseSplitMoves(options));
  EXPECT_FLOAT_EQ(ZorSolnTimeLimit(soln), 300.0f);
  EXPECT_GT(ZorSolnRunningTime(soln), 0.0f);

  /* the matching stays; the resource repairs' regrouping links its demand
     monitors to the solution again, and the official cost detaches them */
  EXPECT_TRUE(ZorSolnHasMatching(soln));
  bool attached;
  EXPECT_TRUE(DemandMonitorsConnected(soln, &attached));
  EXPECT_FALSE(attached);
  int count;
  EXPECT_EQ(ZorSolnCostByType(soln, ZOR_ORDINARY_DEMAND_MONITOR_TAG, &count),
    0);
  EXPECT_EQ(UnassignedMeets(soln), 0);
  /* no constraint asks for E1's teacher, so no assignment of one lowers
     the cost and the resource solvers leave the teacher tasks of E1's two
     meets; nothing else is open */
  EXPECT_EQ(UnassignedTasks(soln), 2);
  ExpectOnlyE1Unassigned(soln);
  EXPECT_EQ(zor_test::RfCheaperAssignmentCount(soln), 0);
  ZorSolnDelete(soln);
  ZorOptionsDelete(options);
}

/* With time_assignment_only the solver stops after time assignment: the
   matching and its connected demand monitors stay, no official cost is
   taken, and only the preassigned resources are assigned. */
TEST(GeneralSolve2014, TimeAssignmentOnly)
{
  ZOR_INSTANCE ins = Instance("");
  ASSERT_NE(ins, nullptr);
  ZOR_OPTIONS options = ZorOptionsMake();
  ZorOptionsSetTimeAssignmentOnly(options, true);
  std::string err;
  ZOR_SOLN soln = Solve(ins, options, 0, &err);
  std::vector<std::string> lines = Lines(err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "] ZorGeneralSolve2014 returning after time asst");
  std::vector<std::string> expected = {"at start",
    "after installing the matching", "before time assignment",
    "after time assignment"};
  EXPECT_EQ(Stages(err), expected);
  EXPECT_TRUE(ZorOptionsResourceInvariant(options));
  EXPECT_TRUE(ZorSolnHasMatching(soln));
  bool attached;
  EXPECT_TRUE(DemandMonitorsConnected(soln, &attached));
  EXPECT_TRUE(attached);
  EXPECT_EQ(UnassignedMeets(soln), 0);
  /* E1's teacher only, once per meet (the layer tree splits E1 into two
     meets of 1): E2's teacher and the rooms are preassigned */
  EXPECT_EQ(UnassignedTasks(soln), 2);
  ExpectOnlyE1Unassigned(soln);
  EXPECT_GT(ZorSolnRunningTime(soln), 0.0f);
  ZorSolnDelete(soln);
  ZorOptionsDelete(options);
}

std::string SplitEvents(bool required, int weight)
{
  return std::string("<SplitEventsConstraint Id=\"S\"><Name>S</Name>"
                     "<Required>") +
    (required ? "true" : "false") + "</Required><Weight>" +
    std::to_string(weight) +
    "</Weight><CostFunction>Linear</CostFunction>"
    "<AppliesTo><Events><Event Reference=\"E1\"/></Events></AppliesTo>"
    "<MinimumDuration>1</MinimumDuration><MaximumDuration>2</MaximumDuration>"
    "<MinimumAmount>1</MinimumAmount><MaximumAmount>2</MaximumAmount>"
    "</SplitEventsConstraint>\n";
}

std::string DistributeSplitEvents(bool required, int weight)
{
  return std::string("<DistributeSplitEventsConstraint Id=\"D\"><Name>D"
                     "</Name><Required>") +
    (required ? "true" : "false") +
    "</Required>"
    "<Weight>" +
    std::to_string(weight) +
    "</Weight><CostFunction>Linear"
    "</CostFunction><AppliesTo><Events><Event Reference=\"E1\"/></Events>"
    "</AppliesTo><Duration>1</Duration><Minimum>0</Minimum><Maximum>2"
    "</Maximum></DistributeSplitEventsConstraint>\n";
}

struct SplitMovesCase {
  const char *name;
  std::string constraints;
  bool caller_set;
  bool expected;
};

/* Split moves are on exactly when some split-events or distribute split
   events constraint is soft and of positive weight, whatever the caller
   set. */
TEST(GeneralSolve2014, SplitMovesFollowTheInstance)
{
  const SplitMovesCase cases[] = {
    {"NoSplitConstraint", "", true, false},
    {"OnlyRequired", SplitEvents(true, 1) + DistributeSplitEvents(true, 1),
      true, false},
    {"OnlyWeightZero", SplitEvents(false, 0) + DistributeSplitEvents(false, 0),
      true, false},
    {"SoftSplitEventsOfWeightOne", SplitEvents(false, 1), false, true},
    {"SoftDistributeOfWeightOne",
      SplitEvents(true, 1) + DistributeSplitEvents(false, 1), false, true},
  };
  for( const SplitMovesCase &sc : cases )
  {
    SCOPED_TRACE(sc.name);
    ZOR_INSTANCE ins = Instance(sc.constraints);
    ASSERT_NE(ins, nullptr);
    ZOR_OPTIONS options = ZorOptionsMake();
    ZorOptionsSetEjectorUseSplitMoves(options, sc.caller_set);
    std::string err;
    ZorSolnDelete(Solve(ins, options, 0, &err));
    EXPECT_EQ(ZorOptionsEjectorUseSplitMoves(options), sc.expected);
    ZorOptionsDelete(options);
  }
}

/* Evenness monitors only when the options ask for them. */
TEST(GeneralSolve2014, EvennessOnlyWhenAsked)
{
  ZOR_INSTANCE ins = Instance("");
  ASSERT_NE(ins, nullptr);
  for( bool evenness : {false, true} )
  {
    ZOR_OPTIONS options = ZorOptionsMake();
    ZorOptionsSetMonitorEvenness(options, evenness);
    std::string err;
    ZOR_SOLN soln = Solve(ins, options, 0, &err);
    EXPECT_EQ(ZorSolnHasEvenness(soln), evenness);
    int evenness_monitors = 0;
    for( int i = 0; i < ZorSolnMonitorCount(soln); i++ )
      if( ZorMonitorTag(ZorSolnMonitor(soln, i)) == ZOR_EVENNESS_MONITOR_TAG )
        evenness_monitors++;
    if( !evenness )
    {
      EXPECT_EQ(evenness_monitors, 0);
    }
    ZorSolnDelete(soln);
    ZorOptionsDelete(options);
  }
}

/* An instance without an Id is shown as "-". */
TEST(GeneralSolve2014, InstanceWithoutId)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin(NULL, NULL);
  ZOR_TIME t;
  ZOR_EVENT e;
  ASSERT_TRUE(ZorTimeMake(ins, "T0", "T0", false, &t));
  ASSERT_TRUE(ZorEventMake(ins, "E", "E", NULL, 1, 1, NULL, &e));
  ZorInstanceMakeEnd(ins, false);
  ZOR_OPTIONS options = ZorOptionsMake();
  std::string err;
  ZOR_SOLN soln = Solve(ins, options, 0, &err);
  EXPECT_TRUE(IsOpeningLine(Lines(err).at(0), "-", 0)) << err;
  EXPECT_EQ(Stages(err), FullRunStages({}));
  EXPECT_EQ(UnassignedMeets(soln), 0);
  ZorSolnDelete(soln);
  ZorOptionsDelete(options);
}

/* A resource type name longer than the trace buffer is cut to 199
   characters of stage text in its two stage lines, and nowhere else. */
TEST(GeneralSolve2014, LongResourceTypeNameIsCutInTheTrace)
{
  const std::string name(300, 'n');
  ZOR_INSTANCE ins = Instance("", name);
  ASSERT_NE(ins, nullptr);
  ZOR_OPTIONS options = ZorOptionsMake();
  std::string err;
  ZOR_SOLN soln = Solve(ins, options, 0, &err);
  const std::string cut = ("after " + name).substr(0, 199);
  std::vector<std::string> expected = FullRunStages({"Room", "Teacher"});
  expected[5] = expected[7] = cut;
  EXPECT_EQ(Stages(err), expected);
  EXPECT_EQ(
    ZorResourceTypeName(ZorTaskingResourceType(ZorSolnTasking(soln, 1))), name);
  ZorSolnDelete(soln);
  ZorOptionsDelete(options);
}

struct StageTimeCase {
  float secs;
  const char *line;
};

/* Beyond 300 seconds the trace counts minutes. */
TEST(GeneralSolve2014, StageLineInSecondsAndMinutes)
{
  ZOR_INSTANCE ins = Instance("");
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = ZorSolnMake(ins);
  static const StageTimeCase cases[] = {
    {0.0f, "  ZorGeneralSolve2014 at start (0.00 secs elapsed):"},
    {300.0f, "  ZorGeneralSolve2014 at start (300.00 secs elapsed):"},
    {300.5f, "  ZorGeneralSolve2014 at start (5.01 mins elapsed):"},
    {330.0f, "  ZorGeneralSolve2014 at start (5.50 mins elapsed):"},
  };
  for( const StageTimeCase &tc : cases )
  {
    std::string text = zor_test::Capture(
      [&](FILE *fp) { ZorDebugStageAt(soln, "at start", tc.secs, fp); });
    std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], tc.line);
    EXPECT_EQ(
      lines[1].rfind("  [ Soln (instance \"I\", diversifier 0, cost ", 0), 0u)
      << lines[1];
    EXPECT_EQ(lines.back(), "  ]");
  }
  ZorSolnDelete(soln);
}

TEST(GeneralSolve2014DeathTest, AbsentArguments)
{
  EXPECT_DEATH(ZorDebugStageAt(NULL, "at start", 0.0f, stderr),
    "ZOR error: ZorDebugStage internal error");
  ZOR_INSTANCE ins = Instance("");
  ASSERT_NE(ins, nullptr);
  EXPECT_DEATH(ZorGeneralSolve2014(ZorSolnMake(ins), NULL),
    "ZOR error: ZorGeneralSolve2014: options is NULL");
}

/* An event whose meets already cover more than its duration cannot be
   completed. */
TEST(GeneralSolve2014DeathTest, IncompleteRepresentation)
{
  ZOR_INSTANCE ins = Instance("");
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_EVENT e;
  ASSERT_TRUE(ZorInstanceRetrieveEvent(ins, "E2", &e));
  ZorMeetMake(soln, 1, e);
  ZorMeetMake(soln, 1, e);
  ZOR_OPTIONS options = ZorOptionsMake();
  EXPECT_DEATH(ZorGeneralSolve2014(soln, options),
    "ZOR error: ZorGeneralSolve2014:  !ZorSolnMakeCompleteRepresentation");
  ZorOptionsDelete(options);
  ZorSolnDelete(soln);
}

/* On a small instance the phases give every meet a time and every task a
   resource; the final unassignment trials then take back only the times
   of meets that are not preassigned. */
TEST(GeneralSolve2014, PhasesCompleteTheTimetable)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  ZOR_INSTANCE ins = zor_test::XhsttInstance("BrazilInstance1.xml");
  ASSERT_NE(ins, nullptr);
  for( int div = 0; div < 2; div++ )
  {
    ZOR_OPTIONS options = ZorOptionsMake();
    ZorOptionsSetTimeAssignmentOnly(options, true);
    std::string err;
    ZOR_SOLN soln = Solve(ins, options, div, &err);
    EXPECT_EQ(UnassignedMeets(soln), 0) << div;
    ZorSolnDelete(soln);
    ZorOptionsDelete(options);

    options = ZorOptionsMake();
    soln = Solve(ins, options, div, &err);
    EXPECT_EQ(UnassignedTasks(soln), 0) << div;
    for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
    {
      ZOR_MEET meet = ZorSolnMeet(soln, i);
      ZOR_TIME t;
      if( ZorMeetIsPreassigned(meet, &t) )
      {
        EXPECT_NE(ZorMeetAsstTime(meet), nullptr) << div;
      }
    }
    ZorSolnDelete(soln);
    ZorOptionsDelete(options);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Runs of the program                                                      */
/*                                                                           */
/*****************************************************************************/

const char *const kZor = ZOR_BINARY_DIR "/zor";

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

std::string ReadWholeFile(const fs::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/* A directory of its own for each test, removed afterwards */
class ProgramRun {
public:
  fs::path dir;

  ProgramRun()
  {
    std::string templ =
      (fs::temp_directory_path() / "zor_general_XXXXXX").string();
    EXPECT_NE(mkdtemp(templ.data()), nullptr);
    dir = templ;
  }

  ~ProgramRun()
  {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  RunResult Run(const std::vector<std::string> &args)
  {
    RunResult r{-1, "", ""};
    fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(kZor));
    for( const std::string &a : args )
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid;
    int rc = posix_spawn(&pid, kZor, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << strerror(rc);
    if( rc != 0 )
      return r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadWholeFile(out);
    r.err = ReadWholeFile(err);
    return r;
  }
};

/* The costs of the "INITIAL SOLN: (h, s) N secs" line, or false */
bool InitialCosts(const std::string &out, int *hard, int *soft)
{
  size_t pos = out.find("INITIAL SOLN: (");
  int secs;
  char rest[8];
  return pos != std::string::npos &&
    sscanf(out.c_str() + pos, "INITIAL SOLN: (%d, %d) %d %7s", hard, soft,
      &secs, rest) == 4 &&
    strcmp(rest, "secs") == 0;
}

/* The number of resource types the archive's text declares */
int ResourceTypeCount(const std::string &path)
{
  std::string text = ReadWholeFile(path);
  int res = 0;
  for( size_t pos = text.find("<ResourceType Id="); pos != std::string::npos;
       pos = text.find("<ResourceType Id=", pos + 1) )
    res++;
  return res;
}

/* The stage types of the taskings of the archive's instance, in tasking
   order, as a run traces them */
std::vector<std::string> TaskingTypeNames(ZOR_INSTANCE ins)
{
  std::vector<ZOR_RESOURCE_TYPE> types;
  for( int i = 0; i < ZorInstanceResourceTypeCount(ins); i++ )
    types.push_back(ZorInstanceResourceType(ins, i));
  qsort(types.data(), types.size(), sizeof(ZOR_RESOURCE_TYPE),
    &ZorResourceTypeCmp);
  std::vector<std::string> res;
  for( ZOR_RESOURCE_TYPE rt : types )
    res.push_back(ZorResourceTypeName(rt));
  return res;
}

/* Every archive (those on which the solver runs long only with
   ZOR_EVERY_ARCHIVE=1): the program builds its initial solution with the
   general solver on one thread and traces it completely; the solution it
   writes reads back, a second later, at the same cost. */
class GeneralSolveArchiveTest : public zor_test::XhsttArchiveTest {};

TEST_P(GeneralSolveArchiveTest, ProgramTracesAndWritesTheInitialSolution)
{
  ZOR_SKIP_WITHOUT_XHSTT_ARCHIVE(GetParam());
  ZOR_INSTANCE ins = zor_test::XhsttInstance(GetParam());
  ASSERT_NE(ins, nullptr);
  ProgramRun run;
  RunResult r = run.Run({"-xml=" + Path(), "-threads=1", "-algorithm=NONE",
    "-formulation=NONE", "-sol=out.xml"});
  ASSERT_EQ(r.status, 0) << r.err;
  int hard, soft;
  ASSERT_TRUE(InitialCosts(r.out, &hard, &soft)) << r.out;
  EXPECT_EQ(r.err.find("ZOR error:"), std::string::npos);

  std::vector<std::string> lines = Lines(r.err);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(IsOpeningLine(lines.front(), ZorInstanceId(ins), 0))
    << lines.front();
  EXPECT_EQ(lines.back(), "] ZorGeneralSolve2014 returning");
  std::vector<std::string> stages = Stages(r.err);
  EXPECT_EQ(stages.size(), 7u + 2u * ResourceTypeCount(Path()));
  EXPECT_EQ(stages, FullRunStages(TaskingTypeNames(ins)));
  const std::string summary = std::string("  [ Soln (instance \"") +
    ZorInstanceId(ins) + "\", diversifier 0, cost ";
  for( size_t i = 0; i + 1 < lines.size(); i++ )
  {
    if( lines[i].rfind(kStagePrefix, 0) == 0 )
    {
      ASSERT_EQ(lines[i + 1].rfind(summary, 0), 0u) << lines[i + 1];
    }
  }

  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  RunResult again = run.Run({"-xml=out.xml", "-initial_soln=LOAD",
    "-algorithm=NONE", "-formulation=NONE"});
  ASSERT_EQ(again.status, 0) << again.err;
  int hard2, soft2;
  ASSERT_TRUE(InitialCosts(again.out, &hard2, &soft2)) << again.out;
  EXPECT_EQ(hard2, hard);
  EXPECT_EQ(soft2, soft);
}

INSTANTIATE_TEST_SUITE_P(Archives, GeneralSolveArchiveTest,
  ::testing::ValuesIn(
    zor_test::XhsttArchiveParams(&zor_test::XhsttQuickSolveOrEvery)),
  zor_test::XhsttParamName);

/* The trace with the solution's address and the elapsed times masked */
std::string Masked(const std::string &err)
{
  std::string res;
  for( const std::string &line : Lines(err) )
  {
    std::string masked = line;
    size_t pos = masked.find("(0x");
    if( pos != std::string::npos )
    {
      size_t end = pos + 3;
      while( end < masked.size() && isxdigit((unsigned char) masked[end]) )
        end++;
      masked.replace(pos + 1, end - pos - 1, "@");
    }
    pos = masked.rfind(" (");
    if( masked.rfind(kStagePrefix, 0) == 0 && pos != std::string::npos &&
      IsElapsed(masked.substr(pos + 2)) )
      masked = masked.substr(0, pos) + " (@)";
    res += masked + "\n";
  }
  return res;
}

/* Three threads solve with diversifiers 0, 1 and 2, once each. */
TEST(GeneralSolveProgram, ThreeThreadsThreeDiversifiers)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  ProgramRun run;
  RunResult r = run.Run({"-xml=" + zor_test::XhsttPath("BrazilInstance1.xml"),
    "-threads=3", "-algorithm=NONE", "-formulation=NONE", "-sol=out.xml"});
  ASSERT_EQ(r.status, 0) << r.err;
  for( const char *div : {") div 0\n", ") div 1\n", ") div 2\n"} )
  {
    size_t pos = r.err.find(div);
    EXPECT_NE(pos, std::string::npos) << div;
    EXPECT_EQ(r.err.find(div, pos + 1), std::string::npos) << div;
  }
  EXPECT_EQ(r.err.find(") div 3\n"), std::string::npos);
  int returning = 0;
  for( const std::string &line : Lines(r.err) )
    if( line == "] ZorGeneralSolve2014 returning" )
      returning++;
  EXPECT_EQ(returning, 3);
}

/* The archives on which every run checks that solves repeat: small
   enough for many whole solves in the sanitizer build. */
const std::vector<std::string> kRepeatArchives = {"ArtificialSudoku4x4.xml",
  "BrazilInstance1.xml", "DenmarkSmallSchool.xml"};

/* The Solution elements of a written archive (meets, times, resources and
   the report) with their RunningTime masked; the solution group's Id and
   metadata, which hold the date, lie outside them.  "" when there is none. */
std::string WrittenSolutions(const std::string &text)
{
  size_t pos = text.find("<Solution "), end = text.rfind("</Solution>");
  if( pos == std::string::npos || end == std::string::npos || end < pos )
    return "";
  std::string res = text.substr(pos, end - pos);
  const std::string open = "<RunningTime>", close = "</RunningTime>";
  for( size_t at = res.find(open); at != std::string::npos;
       at = res.find(open, at + 1) )
  {
    size_t stop = res.find(close, at);
    if( stop == std::string::npos )
      break;
    res.replace(at + open.size(), stop - at - open.size(), "@");
  }
  return res;
}

/* The "INITIAL SOLN: (h, s)" part of a run's standard output, without the
   seconds that follow it; "" when there is none. */
std::string InitialSolnPair(const std::string &out)
{
  size_t pos = out.find("INITIAL SOLN: ("), end;
  if( pos == std::string::npos ||
    (end = out.find(')', pos)) == std::string::npos )
    return "";
  return out.substr(pos, end + 1 - pos);
}

class GeneralSolveRepeatTest : public ::testing::TestWithParam<std::string> {};

/* Two runs on one thread trace the same, once the address and the times
   are masked, and write the same solution; a run with another seed prints
   the same initial solution, since the general solver draws no random
   numbers. */
TEST_P(GeneralSolveRepeatTest, ProgramRepeatsItsTraceAndSolution)
{
  const std::string name = GetParam();
  ZOR_SKIP_WITHOUT_XHSTT_FILE(name);
  ProgramRun run;
  auto args = [&](const char *seed, const char *sol) {
    return std::vector<std::string>{"-xml=" + zor_test::XhsttPath(name),
      "-threads=1", "-algorithm=NONE", "-formulation=NONE", seed, sol};
  };
  RunResult r1 = run.Run(args("-seed=1", "-sol=out1.xml"));
  ASSERT_EQ(r1.status, 0) << r1.err;
  RunResult r2 = run.Run(args("-seed=1", "-sol=out2.xml"));
  ASSERT_EQ(r2.status, 0) << r2.err;
  EXPECT_EQ(Masked(r1.err), Masked(r2.err));
  EXPECT_NE(Masked(r1.err).find("(@)"), std::string::npos);
  std::string soln1 = WrittenSolutions(ReadWholeFile(run.dir / "out1.xml"));
  EXPECT_NE(soln1.find("<Time Reference="), std::string::npos) << soln1;
  EXPECT_EQ(soln1, WrittenSolutions(ReadWholeFile(run.dir / "out2.xml")));

  RunResult r3 = run.Run(args("-seed=2", "-sol=out3.xml"));
  ASSERT_EQ(r3.status, 0) << r3.err;
  EXPECT_NE(InitialSolnPair(r1.out), "") << r1.out;
  EXPECT_EQ(InitialSolnPair(r1.out), InitialSolnPair(r3.out));
}

/* What a solve gave: its cost and the digest of its timetable */
struct SolveOutcome {
  zor_cost cost;
  uint64_t digest;
};

std::string PairText(zor_cost cost)
{
  return "(" + std::to_string(ZorHardCost(cost)) + ", " +
    std::to_string(ZorSoftCost(cost)) + ")";
}

/* One solve of ins with diversifier div, its trace dropped */
SolveOutcome SolveOnce(ZOR_INSTANCE ins, int div)
{
  ZOR_OPTIONS options = ZorOptionsMake();
  std::string err;
  ZOR_SOLN soln = Solve(ins, options, div, &err);
  SolveOutcome res = {ZorSolnCost(soln), bench::SolnDigest(soln)};
  ZorSolnDelete(soln);
  ZorOptionsDelete(options);
  return res;
}

/* Each diversifier from 0 to 7 solves to the same timetable twice; eight
   threads solving diversifiers 0 to 7, as the program builds its initial
   solution, keep one of the cheapest of those timetables (which one, when
   several tie, depends on which thread finishes first). */
TEST_P(GeneralSolveRepeatTest, DiversifiersRepeatAndEightThreadsKeepTheLeast)
{
  const std::string name = GetParam();
  ZOR_SKIP_WITHOUT_XHSTT_FILE(name);
  ZOR_INSTANCE ins = zor_test::XhsttInstance(name);
  ASSERT_NE(ins, nullptr);
  std::vector<SolveOutcome> by_div;
  for( int div = 0; div < 8; div++ )
  {
    SolveOutcome a = SolveOnce(ins, div), b = SolveOnce(ins, div);
    EXPECT_EQ(PairText(a.cost), PairText(b.cost)) << "div " << div;
    EXPECT_EQ(a.digest, b.digest) << "div " << div;
    by_div.push_back(a);
  }
  zor_cost least = by_div[0].cost;
  for( const SolveOutcome &o : by_div )
    if( o.cost < least )
      least = o.cost;

  ZOR_OPTIONS options = ZorOptionsMake();
  testing::internal::CaptureStderr();
  ZOR_SOLN soln =
    ZorInstanceParallelSolve(ins, 8, 8, &ZorGeneralSolve2014, options);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(soln, nullptr);
  EXPECT_EQ(PairText(ZorSolnCost(soln)), PairText(least));
  uint64_t digest = bench::SolnDigest(soln);
  bool among_least = false;
  for( const SolveOutcome &o : by_div )
    if( o.cost == least && o.digest == digest )
      among_least = true;
  EXPECT_TRUE(among_least) << "the eight-thread timetable is none of the "
                              "cheapest single-thread ones";
  ZorSolnDelete(soln);
  ZorOptionsDelete(options);
}

INSTANTIATE_TEST_SUITE_P(Archives, GeneralSolveRepeatTest,
  ::testing::ValuesIn(kRepeatArchives), zor_test::XhsttParamName);

/* The diversifier steers the search: on these archives diversifiers 0 to
   7 do not all give one timetable.  The solves stop at the first that
   differs from diversifier 0's. */
class GeneralSolveDiversityTest : public ::testing::TestWithParam<std::string> {
};

TEST_P(GeneralSolveDiversityTest, DiversifiersGiveDifferentTimetables)
{
  const std::string name = GetParam();
  ZOR_SKIP_WITHOUT_XHSTT_FILE(name);
  ZOR_INSTANCE ins = zor_test::XhsttInstance(name);
  ASSERT_NE(ins, nullptr);
  uint64_t first = SolveOnce(ins, 0).digest;
  int differing = -1;
  for( int div = 1; div < 8 && differing < 0; div++ )
    if( SolveOnce(ins, div).digest != first )
      differing = div;
  EXPECT_GT(differing, 0) << "diversifiers 0 to 7 all give one timetable";
}

INSTANTIATE_TEST_SUITE_P(Archives, GeneralSolveDiversityTest,
  ::testing::Values(std::string("BrazilInstance4.xml"),
    std::string("FinlandHighSchool.xml")),
  zor_test::XhsttParamName);

/* The Duration children of the Event elements of a written solution's
   first solution (its report left out), 0 for an element without one */
std::vector<int> SolutionEventDurations(const std::string &text)
{
  std::vector<int> res;
  size_t pos = text.find("<Solution ");
  size_t stop = text.find("<Report", pos);
  if( stop == std::string::npos )
    stop = text.find("</Solution>", pos);
  while( pos != std::string::npos &&
    (pos = text.find("<Event Reference=", pos)) != std::string::npos &&
    pos < stop )
  {
    size_t end = text.find("</Event>", pos);
    size_t self = text.find("/>", pos), close = text.find(">", pos);
    if( self != std::string::npos && self + 1 == close )
      end = self;
    std::string elt = text.substr(pos, end - pos);
    size_t d = elt.find("<Duration>");
    res.push_back(d == std::string::npos ? 0 : atoi(elt.c_str() + d + 10));
    pos = end;
  }
  return res;
}

/* The written solution shows the layer tree's splits: hdtt4 splits every
   event of duration d > 1 into d meets of 1, while FinlandHighSchool's
   required split events constraint keeps every event whole */
TEST(GeneralSolveProgram, WrittenSolutionShowsTheSplits)
{
  struct Case {
    const char *name;
    bool all_units;
  } cases[] = {
    {"ArtificialORLibrary-hdtt4.xml", true},
    {"FinlandHighSchool.xml", false},
  };
  for( const Case &c : cases )
  {
    ZOR_SKIP_WITHOUT_XHSTT_FILE(c.name);
    ZOR_INSTANCE ins = zor_test::XhsttInstance(c.name);
    ASSERT_NE(ins, nullptr);
    ProgramRun run;
    RunResult r = run.Run({"-xml=" + zor_test::XhsttPath(c.name), "-threads=1",
      "-algorithm=NONE", "-formulation=NONE", "-sol=out.xml"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("ZOR error:"), std::string::npos);
    std::vector<int> durns =
      SolutionEventDurations(ReadWholeFile(run.dir / "out.xml"));
    /* an element without a Duration child is a meet of the event's whole
       duration (one without a time may be left out altogether) */
    int units = 0, others = 0, expected_units = 0;
    for( int d : durns )
      if( d == 1 )
        units++;
      else if( d > 1 )
        others++;
    for( int i = 0; i < ZorInstanceEventCount(ins); i++ )
    {
      int d = ZorEventDuration(ZorInstanceEvent(ins, i));
      if( d > 1 )
        expected_units += d;
    }
    EXPECT_EQ(others, 0) << c.name;
    EXPECT_EQ(units, c.all_units ? expected_units : 0) << c.name;
  }
}

} // namespace
