/*
 * test_ip_driver_runs.cpp - the model driver as the program runs it: zor
 * on copies of archives in a temporary folder, the copies and the
 * solution file in a subfolder "data", the working directory the
 * temporary folder itself, so that every file the stage writes is seen.
 */
#include <gtest/gtest.h>

#include "tests/ip/ip_run_support.h"

namespace {

using namespace ip_test;
namespace fs = std::filesystem;

class IpDriverRuns : public IpRunFixture {};

/* A published optimal solution, solved in full: one build, decoded, the
   cost kept; the model file beside the input, nothing in the working
   directory. */
TEST_F(IpDriverRuns, FullModelOfPublishedSolutions)
{
  for( const char *file :
    {"ArtificialSudoku4x4.xml", "ArtificialORLibrary-hdtt4.xml"} )
  {
    SCOPED_TRACE(file);
    ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
    CopyArchive(file, "copy.xml");
    ZorRun r = Zor("copy.xml",
      {"-initial_soln=LOAD", "-formulation=FULL", "-time_limit=120"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ProgressLines(r.out), OneBuild());
    EXPECT_EQ(Count(r.out, "Decoding soln... \n"), 1u);
    EXPECT_NE(r.out.find("\nFORMULATION* SOLN: (0, 0) "), std::string::npos)
      << r.out;
    EXPECT_NE(r.out.find("\nFORMULATION SOLN: (0, 0) "), std::string::npos);
    EXPECT_LT(r.out.find("Decoding soln"), r.out.find("FORMULATION* SOLN"));
    EXPECT_EQ(Files(),
      (std::set<std::string>{"data/copy.xml", "data/copy.lp", "data/out.xml"}));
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

  /* the infeasible phase ends as soon as a timetable without the clash is
     found, which a busy machine may take long to reach: the run's limit is
     far above that */
  ZorRun r = Zor("moved.xml",
    {"-initial_soln=LOAD", "-formulation=FULL", "-time_limit=600"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("INITIAL SOLN: (0,"), std::string::npos) << r.out;
  std::vector<std::string> two = OneBuild(), one = OneBuild();
  two.insert(two.end(), one.begin(), one.end());
  EXPECT_EQ(ProgressLines(r.out), two);
  EXPECT_EQ(Count(r.out, "Decoding soln... \n"), 2u);
  EXPECT_NE(r.out.find("\nFORMULATION SOLN: (0, "), std::string::npos) << r.out;

  for( const char *form : {"LR", "CG", "CG2"} )
  {
    SCOPED_TRACE(form);
    r = Zor("moved.xml",
      {"-initial_soln=LOAD", std::string("-formulation=") + form,
        "-time_limit=120"});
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
    "<Times><Time Id=\"" +
    timeId +
    "\"><Name>a</Name></Time>"
    "<Time Id=\"T2\"><Name>b</Name></Time></Times>"
    "<Resources><ResourceTypes>"
    "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
    "<ResourceType Id=\"Room\"><Name>Room</Name></ResourceType>"
    "</ResourceTypes><Resource Id=\"" +
    resourceId +
    "\"><Name>r</Name>"
    "<ResourceType Reference=\"Teacher\"/></Resource>"
    "<Resource Id=\"R2\"><Name>r2</Name>"
    "<ResourceType Reference=\"Teacher\"/></Resource></Resources>"
    "<Events><Event Id=\"" +
    eventId +
    "\"><Name>e</Name><Duration>1"
    "</Duration><Resources>" +
    slots +
    "</Resources></Event></Events>"
    "<Constraints><AvoidClashesConstraint Id=\"" +
    constraintId +
    "\">"
    "<Name>ac</Name><Required>true</Required><Weight>1</Weight>"
    "<CostFunction>Linear</CostFunction><AppliesTo><Resources>"
    "<Resource Reference=\"" +
    resourceId +
    "\"/></Resources></AppliesTo>"
    "</AvoidClashesConstraint></Constraints></Instance>";
  std::string groups;
  if( withSoln )
    groups = "<SolutionGroups><SolutionGroup Id=\"G\"><MetaData>"
             "<Contributor>c</Contributor><Date>d</Date><Description>y"
             "</Description></MetaData><Solution Reference=\"I\"><Events>"
             "<Event Reference=\"" +
      eventId +
      "\"><Duration>1</Duration></Event>"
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
    {"role",
      SmallArchive("E", "T1", "R1", "AC",
        "<Resource><Role>a,b"
        "</Role><ResourceType Reference=\"Teacher\"/></Resource>",
        true),
      "Id \"a,b\" contains ',' or '|'"},
    {"slots of one key", SmallArchive("E", "T1", "R1", "AC", twoAlike, true),
      "event \"E\" has two resource slots with key \"Teacher|\" that can "
      "take the same resource"},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.what);
    Put("small.xml", c.archive);
    ZorRun r = Zor("small.xml",
      {"-initial_soln=LOAD", "-formulation=FULL", "-time_limit=60"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Count(r.out, "IP stage skipped: " + c.reason + "\n"), 1u)
      << r.out;
    EXPECT_TRUE(ProgressLines(r.out).empty());
    EXPECT_EQ(r.out.find("Asst "), std::string::npos);
    EXPECT_EQ(Files(),
      (std::set<std::string>{"data/small.xml", "data/out.xml"}));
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
  Put("noroom.xml",
    SmallArchive("E", "T1", "R1", "AC",
      "<Resource><Role>"
      "Room</Role><ResourceType Reference=\"Room\"/></Resource>",
      false));
  ZorRun r = Zor("noroom.xml",
    {"-initial_soln=NONE", "-formulation=FULL", "-time_limit=60"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count(r.out, "Exception on IP solver: "), 1u) << r.out;
  EXPECT_EQ(Files(),
    (std::set<std::string>{"data/noroom.xml", "data/noroom.lp",
      "data/noroom.ilp", "data/out.xml"}));
  EXPECT_NE(r.out.find("\nFORMULATION SOLN: "), std::string::npos);
}

} // namespace
