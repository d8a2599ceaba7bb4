/*
 * test_ip_fixopt_runs.cpp - fix-and-optimize as the program runs it, on
 * copies of archives made infeasible by one change: the lines it prints,
 * the run's time limit kept, the same lines from the same seed, and the
 * options at their edges; and runs from the published solutions of
 * archives with constraints of every event kind that has rows, among
 * them a soft link events constraint broken on purpose.  Each run
 * is its own test, so that they can run side by side.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <chrono>
#include <thread>

#include "tests/ip/ip_run_support.h"

namespace {

using namespace ip_test;
namespace fs = std::filesystem;

/* The text with the first occurrence of what after anchor (both after
   the start of the solutions) replaced by by. */
std::string ReplaceInSolution(std::string text, const std::string &anchor,
  const std::string &what, const std::string &by)
{
  size_t sols = text.find("<SolutionGroups>");
  size_t a = sols == std::string::npos ? sols : text.find(anchor, sols);
  size_t w = a == std::string::npos ? a : text.find(what, a);
  if( w == std::string::npos )
  {
    ADD_FAILURE() << "no " << what << " after " << anchor;
    return text;
  }
  text.replace(w, what.size(), by);
  return text;
}

/* The hard and soft cost on the line that starts with label. */
std::pair<int, int> CostOn(const std::string &out, const std::string &label)
{
  std::string key = label + ": (";
  size_t at = out.rfind(key, 0) == 0 ? 0 : out.find("\n" + key);
  int hard, soft;
  if( at == std::string::npos ||
    sscanf(out.c_str() + out.find(key, at) + key.size(), "%d, %d", &hard,
      &soft) != 2 )
  {
    ADD_FAILURE() << "no line " << label << "\n" << out;
    return {-1, -1};
  }
  return {hard, soft};
}

/* The cost the integer-programming stage starts from: the metaheuristic's
   result, or with -algorithm=NONE, which prints none, the initial one. */
std::pair<int, int> StageStartCost(const std::string &out)
{
  return CostOn(out,
    out.find("\nALGORITHM SOLN: ") != std::string::npos ? "ALGORITHM SOLN" :
                                                          "INITIAL SOLN");
}

/* The stage's own lines: those fix-and-optimize and the program print,
   with the resource Ids listed between a "Chosen resource: " line and
   the next "#Resources: " line; the solver's log is left out.  The
   remaining seconds and the seconds of the cost lines depend on the
   clock and are blanked. */
std::string StageLines(const std::string &out)
{
  std::istringstream in(out);
  std::string res;
  bool inChoice = false;
  for( std::string line; std::getline(in, line); )
  {
    if( line.rfind("Chosen resource: ", 0) == 0 )
      inChoice = true;
    else if( line.rfind("#Resources: ", 0) == 0 )
      inChoice = false;
    bool keep = inChoice || line.rfind("#", 0) == 0 || line == "updateProbs" ||
      line.rfind("Decoding soln", 0) == 0 ||
      line.find(" SOLN: ") != std::string::npos;
    if( !keep )
      continue;
    if( line.rfind("#Remaining time: ", 0) == 0 )
      line = "#Remaining time: N" + line.substr(line.find('/'));
    else if( line.find(" SOLN: ") != std::string::npos )
      line = line.substr(0, line.find(')') + 1);
    res += line + "\n";
  }
  return res;
}

class IpFixoptRuns : public IpRunFixture {
protected:
  /* ArtificialORLibrary-hdtt4 with the first meet of C0T0R0 moved from
     time 18 to time 3, where C0T1R0 of the same class meets. */
  bool PutHdtt4()
  {
    const char *file = "ArtificialORLibrary-hdtt4.xml";
    if( !fs::exists(zor_test::XhsttPath(file)) )
      return false;
    Put("hdtt4.xml",
      ReplaceInSolution(ReadFile(zor_test::XhsttPath(file)),
        "<Event Reference=\"C0T0R0\">", "<Time Reference=\"18\"/>",
        "<Time Reference=\"3\"/>"));
    return true;
  }

  /* ArtificialSudoku4x4 with Event1's room R1 changed to R2, which its
     prefer resources constraint does not allow. */
  bool PutSudoku()
  {
    const char *file = "ArtificialSudoku4x4.xml";
    if( !fs::exists(zor_test::XhsttPath(file)) )
      return false;
    Put("sudoku.xml",
      ReplaceInSolution(ReadFile(zor_test::XhsttPath(file)),
        "<Event Reference=\"Event1\">", "<Resource Reference=\"R1\">",
        "<Resource Reference=\"R2\">"));
    return true;
  }

  ZorRun Timed(const std::string &xml, const std::vector<std::string> &extra,
    double *seconds)
  {
    auto t0 = std::chrono::steady_clock::now();
    ZorRun r = Zor(xml, extra);
    *seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
        .count();
    return r;
  }

  /* The checks every run shares: a normal end, no failure of the solver,
     a hard cost above 0 at the start. */
  void Ended(const ZorRun &r)
  {
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos) << r.out;
    EXPECT_GT(CostOn(r.out, "INITIAL SOLN").first, 0) << r.out;
  }
};

/* One resource a neighbourhood (the quota grows as neighbourhoods end
   optimal) and no limit that a solve could reach: every solve ends
   optimal, so that the neighbourhoods drawn, and the run's lines, do not
   depend on the machine's speed.  The run ends as soon as the clash is
   gone. */
const std::vector<std::string> kHdtt4Run = {"-initial_soln=LOAD",
  "-formulation=FIXOPT", "-form_timelimit=100000", "-time_limit=100000",
  "-seed=1", "-formfixopt_nresources=1"};

TEST_F(IpFixoptRuns, Hdtt4ClashRepaired)
{
  if( !PutHdtt4() )
    GTEST_SKIP() << "no hdtt4";
  double secs;
  ZorRun r = Timed("hdtt4.xml", kHdtt4Run, &secs);
  Ended(r);
  for( const char *line :
    {"\nChosen resource: ", "\n#Resources: 1/12\n", "\n#Events: ",
      "\n#Vars(x): ", "\n#Remaining time: ", "\nDecoding soln... \n"} )
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  /* the first neighbourhood of the infeasible phase repairs the clash and
     ends it, and the first of the feasible phase finds cost 0 and ends it:
     no probabilities are updated (the loop tests of
     test_ip_fix_and_optimize.cpp show that update) */
  EXPECT_EQ(r.out.find("\nupdateProbs\n"), std::string::npos) << r.out;
  EXPECT_EQ(CostOn(r.out, "FORMULATION SOLN"), std::make_pair(0, 0));
  /* the stage is never worse than its start in its phase's cost */
  EXPECT_LE(CostOn(r.out, "FORMULATION* SOLN").first,
    StageStartCost(r.out).first);
  size_t last = r.out.rfind("FORMULATION SOLN: (0, 0) ");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(r.out.find('\n', last), r.out.size() - 1) << "ends with it";
  RecordProperty("seconds", std::to_string(secs));
}

/* However long a neighbourhood may take, the run ends near its limit. */
TEST_F(IpFixoptRuns, TimeLimitKept)
{
  if( !PutHdtt4() )
    GTEST_SKIP() << "no hdtt4";
  double secs;
  ZorRun r = Timed("hdtt4.xml",
    {"-initial_soln=LOAD", "-formulation=FIXOPT", "-form_timelimit=100",
      "-time_limit=40", "-seed=1"},
    &secs);
  Ended(r);
  /* the limits each solve gets are checked exactly in
     test_ip_fix_and_optimize.cpp; here the whole run ends, on however busy
     a machine: ten times its limit plus a minute */
  EXPECT_LE(secs, 10 * 40.0 + 60.0);
}

TEST_F(IpFixoptRuns, TimeLimitKeptWithEveryResource)
{
  if( !PutHdtt4() )
    GTEST_SKIP() << "no hdtt4";
  double secs;
  ZorRun r = Timed("hdtt4.xml",
    {"-initial_soln=LOAD", "-formulation=FIXOPT", "-form_timelimit=100",
      "-time_limit=40", "-seed=1", "-formfixopt_nresources=50"},
    &secs);
  Ended(r);
  EXPECT_NE(r.out.find("\n#Resources: 12/12\n"), std::string::npos) << r.out;
  EXPECT_LE(secs, 10 * 40.0 + 60.0);
}

/* The same seed draws the same neighbourhoods: two runs print the same
   lines but for the seconds. */
TEST_F(IpFixoptRuns, SameSeedSameLines)
{
  if( !PutHdtt4() )
    GTEST_SKIP() << "no hdtt4";
  std::vector<std::string> args = kHdtt4Run;
  Put("hdtt4b.xml", ReadFile(dir / "data" / "hdtt4.xml"));
  /* side by side, each on its own copy */
  ZorRun a, b;
  std::thread other([&] { b = Zor("hdtt4b.xml", args, "b"); });
  a = Zor("hdtt4.xml", args);
  other.join();
  Ended(a);
  Ended(b);
  EXPECT_NE(StageLines(a.out).find("#Vars(x): "), std::string::npos);
  EXPECT_EQ(StageLines(a.out), StageLines(b.out));
}

TEST_F(IpFixoptRuns, SudokuRoomRepairedInFull)
{
  if( !PutSudoku() )
    GTEST_SKIP() << "no Sudoku";
  /* no limit a solve could reach: the model is solved to its optimum,
     whatever the machine's speed */
  ZorRun r = Zor("sudoku.xml",
    {"-initial_soln=LOAD", "-formulation=FULL", "-time_limit=100000"});
  Ended(r);
  EXPECT_EQ(CostOn(r.out, "FORMULATION SOLN"), std::make_pair(0, 0));
}

TEST_F(IpFixoptRuns, SudokuRoomRepairedByNeighbourhoods)
{
  if( !PutSudoku() )
    GTEST_SKIP() << "no Sudoku";
  /* every neighbourhood solved to its optimum: the loop ends when the
     room is repaired, or at the latest with a neighbourhood of every
     event */
  ZorRun r = Zor("sudoku.xml",
    {"-initial_soln=LOAD", "-formulation=FIXOPT", "-form_timelimit=100000",
      "-time_limit=100000", "-seed=1"});
  Ended(r);
  EXPECT_EQ(CostOn(r.out, "FORMULATION SOLN"), std::make_pair(0, 0));
  EXPECT_LE(CostOn(r.out, "FORMULATION* SOLN").first,
    StageStartCost(r.out).first);
}

/* Options at their edges: a quota of 0 is taken as 1; with no minimum
   violation only violated resources are drawn.  The outcome does not
   depend on the limit, so a short one is used. */
TEST_F(IpFixoptRuns, OptionsAtTheirEdges)
{
  if( !PutHdtt4() )
    GTEST_SKIP() << "no hdtt4";
  const struct {
    const char *option, *resources;
  } cases[] = {
    {"-formfixopt_nresources=0", "\n#Resources: 1/12\n"},
    {"-formfixopt_minviolation=0", "\n#Resources: "},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.option);
    ZorRun r = Zor("hdtt4.xml",
      {"-initial_soln=LOAD", "-formulation=FIXOPT", "-form_timelimit=10",
        "-time_limit=20", "-seed=1", c.option});
    Ended(r);
    EXPECT_NE(r.out.find(c.resources), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nFORMULATION SOLN: "), std::string::npos);
  }
}

/* BrazilInstance1 with the two meets of T1-S2 merged into one of
   duration 3, which its required split events constraint forbids: the
   start cannot name that meet, and the first neighbourhood frees the
   event anyway. */
TEST_F(IpFixoptRuns, BrazilMergedMeetIsFreed)
{
  const char *file = "BrazilInstance1.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  std::string text = MergeBrazilMeets(ReadFile(zor_test::XhsttPath(file)));
  ASSERT_FALSE(text.empty());
  Put("brazil.xml", text);
  /* 30 seconds per neighbourhood: the first, which frees every event,
     then ends optimal even on a loaded machine */
  ZorRun r = Zor("brazil.xml",
    {"-initial_soln=LOAD", "-formulation=FIXOPT", "-form_timelimit=30",
      "-time_limit=60", "-seed=1"});
  Ended(r);
  EXPECT_NE(r.out.find("x(T1-S2|3|1,"), std::string::npos)
    << "the start names no x of the merged meet\n"
    << r.out;
  EXPECT_NE(r.out.find("\n#Vars(x): "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nFORMULATION SOLN: "), std::string::npos);
}

/* Archives whose split events, distribute split events, prefer times,
   avoid split assignments and spread events constraints all have rows:
   fix-and-optimize from the published solution ends normally within the
   run's limit and the solver raises nothing. */
class IpEventKindRuns : public IpRunFixture,
                        public ::testing::WithParamInterface<std::string> {};

TEST_P(IpEventKindRuns, FixoptFromThePublishedSolution)
{
  const std::string &file = GetParam();
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  CopyArchive(file, "copy.xml");
  auto t0 = std::chrono::steady_clock::now();
  ZorRun r = Zor("copy.xml",
    {"-initial_soln=LOAD", "-formulation=FIXOPT", "-form_timelimit=10",
      "-time_limit=60"});
  double secs =
    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
      .count();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nFORMULATION SOLN: "), std::string::npos) << r.out;
  EXPECT_LE(secs, 10 * 60.0 + 60.0);
  RecordProperty("seconds", std::to_string(secs));
}

INSTANTIATE_TEST_SUITE_P(Xhstt, IpEventKindRuns,
  ::testing::Values("BrazilInstance2.xml", "CzechVillageSchool.xml"),
  zor_test::XhsttParamName);

/* SouthAfricaLewitt2009, whose 18 link events constraints are all soft,
   with its last solution group removed, so that the run loads the first
   solution (soft cost 58), and the meet of Event26a moved from
   Wed_G4567_10, where its linked Event26 runs, to the free Mon_G4567_4:
   fix-and-optimize in the feasible phase, under either link events
   formulation (the parameter), prices those constraints and ends without
   making the soft cost worse.  The run's limit is kept short. */
class IpLinkEventsRuns : public IpRunFixture,
                         public ::testing::WithParamInterface<int> {};

TEST_P(IpLinkEventsRuns, SoftLinkMovedInSouthAfrica)
{
  const char *file = "SouthAfricaLewitt2009.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  std::string text = ReadFile(zor_test::XhsttPath(file));
  size_t second = text.find("<SolutionGroup Id=\"VAGO2012\"");
  size_t end = text.find("</SolutionGroups>");
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  text.erase(second, end - second);
  text = ReplaceInSolution(text, "<Event Reference=\"Event26a\">",
    "<Time Reference=\"Wed_G4567_10\"/>", "<Time Reference=\"Mon_G4567_4\"/>");
  std::string tag = std::to_string(GetParam());
  Put("southafrica" + tag + ".xml", text);
  auto t0 = std::chrono::steady_clock::now();
  ZorRun r = Zor("southafrica" + tag + ".xml",
    {"-initial_soln=LOAD", "-formulation=FIXOPT", "-form_timelimit=10",
      "-time_limit=40", "-form_alternativeLE=" + tag},
    tag);
  double secs =
    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
      .count();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos) << r.out;
  std::pair<int, int> start = StageStartCost(r.out);
  EXPECT_EQ(start.first, 0) << r.out;
  EXPECT_GT(start.second, 58) << "the moved meet costs link events";
  std::pair<int, int> found = CostOn(r.out, "FORMULATION* SOLN");
  EXPECT_EQ(found.first, 0) << r.out;
  EXPECT_LE(found.second, start.second) << r.out;
  /* the last solve and the decoding may run past the limit: ten times the
     limit plus a minute */
  EXPECT_LE(secs, 10 * 40.0 + 60.0);
  RecordProperty("seconds", std::to_string(secs));
}

INSTANTIATE_TEST_SUITE_P(AlternativeLE, IpLinkEventsRuns,
  ::testing::Values(1, 0));

} // namespace
