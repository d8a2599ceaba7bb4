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

class IpDriverRuns : public IpRunFixture {
protected:
  void RunsAndDecodes(const char *file, const char *encoded);
};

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

/* An archive of one small instance: times T1 and T2, teachers R1 and R2,
   a room type without rooms, event E of duration 1 with the given slots,
   the given constraints (of kinds that come before avoid clashes) and an
   avoid clashes constraint on R1; with a solution that leaves E without a
   time when withSoln. */
std::string SmallArchive(const std::string &eventId, const std::string &timeId,
  const std::string &resourceId, const std::string &constraintId,
  const std::string &slots, bool withSoln, const std::string &constraints = "")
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
    "<Constraints>" +
    constraints + "<AvoidClashesConstraint Id=\"" + constraintId +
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

/* Required assign resource (of role) and assign time constraints on
   event eventId, so that a solution leaving E without a time or a
   resource costs. */
std::string AssignConstraints(const std::string &eventId,
  const std::string &role)
{
  const std::string head = "<Required>true</Required><Weight>1</Weight>"
                           "<CostFunction>Linear</CostFunction><AppliesTo>"
                           "<Events><Event Reference=\"" +
    eventId + "\"/></Events></AppliesTo>";
  return "<AssignResourceConstraint Id=\"AR 1\"><Name>ar</Name>" + head +
    "<Role>" + role +
    "</Role></AssignResourceConstraint>"
    "<AssignTimeConstraint Id=\"AT:1\"><Name>at</Name>" +
    head + "</AssignTimeConstraint>";
}

/* Ids holding the bytes the names join by, the model files cannot hold
   or that are not ASCII: the stage runs on them, and the timetable it
   decodes (E with a time and its teacher, the loaded solution having
   neither) is the one written, under the instance's own Ids. */
TEST_F(IpDriverRuns, SpecialIdsAreSolvedAndDecoded)
{
  const struct {
    const char *what;
    std::string event, time, resource, constraint, role;
  } cases[] = {
    {"event", "E,1", "T1", "R1", "AC", "T"},
    {"time", "E", "T|1", "R1", "AC", "T"},
    {"resource", "E", "T1", "R,1", "AC", "T"},
    {"constraint", "E", "T1", "R1", "A|C", "T"},
    {"role", "E", "T1", "R1", "AC", "a,b"},
    {"everything", "E|1,%41 x", "T:1|2", "R,1 \xc3\xbc", "A|C%", "a, |b"},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.what);
    Put("small.xml",
      SmallArchive(c.event, c.time, c.resource, c.constraint,
        "<Resource><Role>" + c.role +
          "</Role><ResourceType Reference=\"Teacher\"/></Resource>",
        true, AssignConstraints(c.event, c.role)));
    ZorRun r = Zor("small.xml",
      {"-initial_soln=LOAD", "-formulation=FULL", "-time_limit=60"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("skipped"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_GE(Count(r.out, "Decoding soln... \n"), 1u);
    EXPECT_NE(r.out.find("\nFORMULATION SOLN: (0, 0) "), std::string::npos)
      << r.out;
    EXPECT_EQ(Files(),
      (std::set<std::string>{"data/small.xml", "data/small.lp",
        "data/out.xml"}));
    std::string out = ReadFile(dir / "data" / "out.xml");
    size_t sol = out.find("<Solution ");
    ASSERT_NE(sol, std::string::npos);
    size_t event = out.find("<Event Reference=\"" + c.event + "\">", sol);
    ASSERT_NE(event, std::string::npos) << out.substr(sol);
    size_t time = out.find("<Time Reference=\"", event);
    ASSERT_NE(time, std::string::npos);
    std::string timeRef =
      out.substr(time + 17, out.find('"', time + 17) - time - 17);
    EXPECT_TRUE(timeRef == c.time || timeRef == "T2") << timeRef;
    bool r1 = out.find("<Resource Reference=\"" + c.resource + "\"><Role>" +
                  c.role + "</Role>",
                event) != std::string::npos;
    bool r2 = out.find("<Resource Reference=\"R2\"><Role>" + c.role + "</Role>",
                event) != std::string::npos;
    EXPECT_TRUE(r1 || r2) << out.substr(event);
  }
}

/* Two role-less slots of E preassigned R1 make two keys: the stage builds
   and writes the model of the instance rather than leaving it alone. */
TEST_F(IpDriverRuns, SlotsOfOneKeyAreModelled)
{
  Put("small.xml",
    SmallArchive("E", "T1", "R1", "AC",
      "<Resource Reference=\"R1\"/><Resource Reference=\"R1\"/>", true));
  ZorRun r = Zor("small.xml",
    {"-initial_soln=LOAD", "-formulation=FULL", "-time_limit=60"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("skipped"), std::string::npos) << r.out;
  EXPECT_EQ(ProgressLines(r.out), OneBuild());
  std::string lp = ReadFile(dir / "data" / "small.lp");
  EXPECT_NE(lp.find("x(E|1|1,T1,Teacher|,R1)"), std::string::npos);
  EXPECT_NE(lp.find("x(E|1|1,T1,Teacher||2,R1)"), std::string::npos);
  EXPECT_NE(r.out.find("\nFORMULATION SOLN: "), std::string::npos);
}

/* The "(hard, soft)" of the line of out that starts with label; "" when
   there is none. */
std::string CostAfter(const std::string &out, const std::string &label)
{
  size_t at = out.find("\n" + label);
  if( at == std::string::npos )
    return "";
  at += label.size() + 1;
  return out.substr(at, out.find(')', at) + 1 - at);
}

/* An archive of the data folder with the times of the first three meets
   of its solutions taken out, so that the start costs and the stage has
   something to decode. */
std::string WithoutThreeTimes(const std::string &file)
{
  std::string text = ReadFile(zor_test::XhsttPath(file));
  size_t at = text.find("<SolutionGroups>");
  for( int i = 0; i < 3 && at != std::string::npos; i++ )
  {
    at = text.find("<Time Reference=\"", at);
    if( at != std::string::npos )
      text.erase(at, text.find("/>", at) + 2 - at);
  }
  return at == std::string::npos ? "" : text;
}

/* Ids holding ',' (Greece's events) and blanks (Denmark's times): both
   solving formulations run from a start with three meets without a time,
   decode, and write the timetable whose cost they print; the model file
   holds the encoded byte. */
void IpDriverRuns::RunsAndDecodes(const char *file, const char *encoded)
{
  std::string text = WithoutThreeTimes(file);
  ASSERT_NE(text, "");
  Put("copy.xml", text);
  for( const char *form : {"FIXOPT", "FULL"} )
  {
    SCOPED_TRACE(form);
    ZorRun r = Zor("copy.xml",
      {"-initial_soln=LOAD", std::string("-formulation=") + form,
        "-time_limit=120", "-form_timelimit=10"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("skipped"), std::string::npos);
    EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("INITIAL SOLN: (0,"), std::string::npos);
    EXPECT_GE(Count(r.out, "Decoding soln... \n"), 1u);
    std::string printed = CostAfter(r.out, "FORMULATION SOLN: ");
    ASSERT_NE(printed, "") << r.out;
    std::string lp = ReadFile(dir / "data" / "copy.lp");
    EXPECT_NE(lp.find(encoded), std::string::npos) << encoded;

    /* the file written costs what was printed */
    ZorRun back =
      Zor("out.xml", {"-initial_soln=LOAD", "-formulation=NONE"}, "-back");
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(CostAfter("\n" + back.out, "INITIAL SOLN: "), printed);
  }
}

TEST_F(IpDriverRuns, BlankIdsOfDenmarkRunAndDecode)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("DenmarkSmallSchool.xml");
  RunsAndDecodes("DenmarkSmallSchool.xml", "%20");
}

TEST_F(IpDriverRuns, CommaIdsOfGreeceRunAndDecode)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("GreeceHighSchool1.xml");
  RunsAndDecodes("GreeceHighSchool1.xml", "AGG-A1_AGG1%2CA2_AGG1");
}

/* The model file's path is a folder (which stops root as well as anyone):
   the program warns, naming the file and the reason, and fix-and-optimize
   runs all the same: it repairs the start, decodes it and writes it. */
TEST_F(IpDriverRuns, UnwritableModelFileIsAWarning)
{
  const char *file = "DenmarkSmallSchool.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  std::string text = WithoutThreeTimes(file);
  ASSERT_NE(text, "");
  Put("copy.xml", text);
  fs::create_directory(dir / "data" / "copy.lp");
  ZorRun r = Zor("copy.xml",
    {"-initial_soln=LOAD", "-formulation=FIXOPT", "-time_limit=120",
      "-form_timelimit=10"});
  ASSERT_EQ(r.status, 0) << r.err;
  /* one warning per phase, nothing else */
  const std::string warning = "zor: warning: cannot write model file "
                              "\"data/copy.lp\": Is a directory; the solve "
                              "goes on\n";
  EXPECT_GE(Count(r.err, warning), 1u);
  EXPECT_EQ(Count(r.err, warning), Count(r.err, "\n")) << r.err;
  EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos);
  std::string initial = CostAfter(r.out, "INITIAL SOLN: ");
  std::string found = CostAfter(r.out, "FORMULATION* SOLN: ");
  ASSERT_NE(initial, "");
  ASSERT_NE(found, "");
  /* the start lacks three times; the solves put some back */
  EXPECT_LT(std::stoi(found.substr(1)), std::stoi(initial.substr(1))) << r.out;
  EXPECT_GE(Count(r.out, "Decoding soln... \n"), 1u);
  EXPECT_LT(r.out.find("Decoding soln"), r.out.find("FORMULATION SOLN"));
  EXPECT_TRUE(fs::is_directory(dir / "data" / "copy.lp"));
  EXPECT_TRUE(fs::is_regular_file(dir / "data" / "out.xml"));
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
