/*
 * test_ip_linking_start.cpp - loading an engine solution as the model's
 * start: the completion of missing times and resources (cheapest accepted
 * candidate, earliest of equals, nothing when none is accepted), the names
 * of the pieces, the start values of every x, and the lines printed for
 * values the model refuses.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"
#include "tests/support/xhstt_data.h"

namespace {

using namespace ip_test;

std::string Unavailable(const char *id, const char *resource, int weight,
  std::initializer_list<const char *> times)
{
  std::string res = std::string("<AvoidUnavailableTimesConstraint Id=\"") + id +
    "\"><Name>" + id + "</Name><Required>true</Required><Weight>" +
    std::to_string(weight) +
    "</Weight><CostFunction>Linear</CostFunction>"
    "<AppliesTo><Resources><Resource Reference=\"" +
    resource + "\"/></Resources></AppliesTo><Times>";
  for( const char *t : times )
    res += std::string("<Time Reference=\"") + t + "\"/>";
  return res + "</Times></AvoidUnavailableTimesConstraint>";
}

std::string Slot(const char *type, const char *role)
{
  return std::string("<Resource><Role>") + role +
    "</Role><ResourceType "
    "Reference=\"" +
    type + "\"/></Resource>";
}

/* Times a .. f; teachers T1, T2, T3, class C1, and a type Room without
   resources.  T1 is unavailable at a and b (weight 1); T3 is unavailable
   at every time under 1000 constraints of weight 1000 and at a under one
   more, so every time costs it more than 999999, a the most.  Events:
     A  duration 1, T1 (role T);
     B  duration 1 at a, an open teacher slot T;
     C  duration 1 at d, an open teacher slot T;
     R  duration 1 at e, an open room slot R;
     S  duration 5, C1 preassigned (no role);
     U  duration 1, an open teacher slot T;
     H  duration 1, T3 (role T);
     W  duration 7, longer than the cycle, T2 (role T). */
std::string InstanceText()
{
  std::string times, resources, events, constraints;
  for( const char *t : {"a", "b", "c", "d", "e", "f"} )
    times +=
      std::string("<Time Id=\"") + t + "\"><Name>" + t + "</Name></Time>";
  resources = "<ResourceTypes>"
              "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
              "<ResourceType Id=\"Class\"><Name>Class</Name></ResourceType>"
              "<ResourceType Id=\"Room\"><Name>Room</Name></ResourceType>"
              "</ResourceTypes>";
  for( const char *r : {"T1", "T2", "T3"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/></Resource>";
  resources += "<Resource Id=\"C1\"><Name>C1</Name><ResourceType "
               "Reference=\"Class\"/></Resource>";
  events = EventXml("A", 1,
             "<Resources><Resource Reference=\"T1\"><Role>T</Role>"
             "</Resource></Resources>") +
    EventXml("B", 1,
      "<Time Reference=\"a\"/><Resources>" + Slot("Teacher", "T") +
        "</Resources>") +
    EventXml("C", 1,
      "<Time Reference=\"d\"/><Resources>" + Slot("Teacher", "T") +
        "</Resources>") +
    EventXml("R", 1,
      "<Time Reference=\"e\"/><Resources>" + Slot("Room", "R") +
        "</Resources>") +
    EventXml("S", 5, "<Resources><Resource Reference=\"C1\"/></Resources>") +
    EventXml("U", 1, "<Resources>" + Slot("Teacher", "T") + "</Resources>") +
    EventXml("H", 1,
      "<Resources><Resource Reference=\"T3\"><Role>T</Role>"
      "</Resource></Resources>") +
    EventXml("W", 7,
      "<Resources><Resource Reference=\"T2\"><Role>T</Role>"
      "</Resource></Resources>");
  constraints = Unavailable("NoT1", "T1", 1, {"a", "b"}) +
    Unavailable("NoT3a", "T3", 1000, {"a"});
  for( int i = 0; i < 1000; i++ )
    constraints += Unavailable(("NoT3_" + std::to_string(i)).c_str(), "T3",
      1000, {"a", "b", "c", "d", "e", "f"});
  return zor_test::InstanceXml(times, resources, events, constraints);
}

std::string SolnEvent(const char *id, int duration, const char *time,
  const std::string &resources = "")
{
  return std::string("<Event Reference=\"") + id + "\"><Duration>" +
    std::to_string(duration) + "</Duration>" +
    (time != NULL ? std::string("<Time Reference=\"") + time + "\"/>" : "") +
    resources + "</Event>";
}

/* A solution in which A, U, H and W have no time and B, C, R and U no
   resource; S is split 2, 1, 2 at a, c and d. */
std::string ArchiveText()
{
  std::string instance = InstanceText();
  return "<HighSchoolTimetableArchive Id=\"Arch\"><Instances>" + instance +
    "</Instances><SolutionGroups><SolutionGroup Id=\"G\"><MetaData>"
    "<Contributor>C</Contributor><Date>D</Date><Description>E"
    "</Description></MetaData><Solution Reference=\"I\"><Events>" +
    SolnEvent("A", 1, NULL,
      "<Resources><Resource Reference=\"T1\"><Role>T"
      "</Role></Resource></Resources>") +
    SolnEvent("B", 1, "a") + SolnEvent("C", 1, "d") + SolnEvent("R", 1, "e") +
    SolnEvent("S", 2, "a") + SolnEvent("S", 1, "c") + SolnEvent("S", 2, "d") +
    SolnEvent("U", 1, NULL) +
    SolnEvent("H", 1, NULL,
      "<Resources><Resource Reference=\"T3\"><Role>T"
      "</Role></Resource></Resources>") +
    SolnEvent("W", 7, NULL) +
    "</Events></Solution></SolutionGroup></SolutionGroups>"
    "</HighSchoolTimetableArchive>";
}

class IpLinkingStart : public ::testing::Test {
protected:
  void SetUp() override
  {
    static ZOR_ARCHIVE archive = NULL;
    if( archive == NULL )
    {
      YatErrorRecord ke = NULL;
      std::string text = ArchiveText();
      if( !ZorArchiveReadFromString(text.c_str(), &archive, &ke, true, true) )
      {
        archive = NULL;
        FAIL() << YatErrorString(ke) << " at line " << YatErrorLineNum(ke);
      }
    }
    ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(archive, 0);
    ASSERT_EQ(ZorSolnGroupSolnCount(sg), 1);
    soln = ZorSolnCopy(ZorSolnGroupSoln(sg, 0));
    EnterAndGenerate(ZorSolnInstance(soln), false);
  }
  void TearDown() override
  {
    if( soln != NULL )
      ZorSolnDelete(soln);
    ResetIp();
  }

  /* The positions in x of the events the start marked. */
  std::vector<bool> UnnamedPositions()
  {
    std::vector<bool> res(ip::x.size(), false);
    for( size_t e = 0;
         e < ip::startlessEvents.size() && e < ip::xIndexByEvent.size(); e++ )
      if( ip::startlessEvents[e] )
        for( int pos : ip::xIndexByEvent[e] )
          res[pos] = true;
    return res;
  }

  /* The Ids of the events the start marked, in instance order. */
  std::vector<std::string> MarkedEvents()
  {
    std::vector<std::string> res;
    for( size_t e = 0; e < ip::startlessEvents.size(); e++ )
      if( ip::startlessEvents[e] )
        res.push_back(ZorEventId(ZorInstanceEvent(ip::instance, (int) e)));
    return res;
  }

  /* The x variables with start value 1, by name, sorted. */
  std::vector<std::string> StartedX()
  {
    std::vector<std::string> res;
    std::vector<bool> unnamed = UnnamedPositions();
    for( size_t i = 0; i < ip::x.size(); i++ )
    {
      const mip::Var &v = ip::x[i];
      double st = v.get(mip::DoubleAttr::Start);
      if( i < unnamed.size() && unnamed[i] && st == mip::UNDEFINED )
        continue; /* left for the solver to complete */
      EXPECT_TRUE(st == 0.0 || st == 1.0) << v.get(mip::StringAttr::VarName);
      if( st == 1.0 )
        res.push_back(v.get(mip::StringAttr::VarName));
    }
    std::sort(res.begin(), res.end());
    return res;
  }

  /* Event by event, its meets as "duration@time resource ...". */
  std::string Timetable()
  {
    std::string res;
    for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
    {
      ZOR_MEET m = ZorSolnMeet(soln, i);
      if( ZorMeetEvent(m) == NULL )
        continue;
      ZOR_TIME t = ZorMeetAsstTime(m);
      res += std::string(ZorEventId(ZorMeetEvent(m))) + " " +
        std::to_string(ZorMeetDuration(m)) + "@" +
        (t != NULL ? ZorTimeId(t) : "-");
      for( int j = 0; j < ZorMeetTaskCount(m); j++ )
      {
        ZOR_RESOURCE r = ZorTaskAsstResource(ZorMeetTask(m, j));
        res += std::string(" ") + (r != NULL ? ZorResourceId(r) : "-");
      }
      res += "\n";
    }
    return res;
  }

  ZOR_SOLN soln = NULL;
  mip::Model model{QuietEnv()};
};

TEST_F(IpLinkingStart, CompletesAndNamesTheSolution)
{
  ip::xVar(&model);
  model.update();
  std::string out = StdoutOf([&] { ip::loadSolution(soln, &model); });
  /* In A's turn every meet without a time: A avoids T1's unavailable
     times, U (no resource yet) takes the earliest, H the cheapest though
     every time costs more than 999999, W none (no time is accepted, no
     line).  Then the missing resources in their events' turns: B at a
     avoids T1, C takes the earliest of equals, U at a avoids T1, R has no
     candidate (no line). */
  EXPECT_EQ(out,
    "Asst time: c\nAsst time: a\nAsst time: b\n"
    "Asst resource: T2\nAsst resource: T1\nAsst resource: T2\n");
  EXPECT_EQ(Timetable(),
    "A 1@c T1\nB 1@a T2\nC 1@d T1\nR 1@e -\nS 2@a C1\nS 1@c C1\n"
    "S 2@d C1\nU 1@a T2\nH 1@b T3\nW 7@- T2\n");
  /* the pieces of S are numbered per duration in solution order; R and W
     name nothing */
  EXPECT_EQ(StartedX(),
    std::vector<std::string>({"x(A|1|1,c,Teacher|T,T1)",
      "x(B|1|1,a,Teacher|T,T2)", "x(C|1|1,d,Teacher|T,T1)",
      "x(H|1|1,b,Teacher|T,T3)", "x(S|1|1,c,Class|,C1)", "x(S|2|1,a,Class|,C1)",
      "x(S|2|2,d,Class|,C1)", "x(U|1|1,a,Teacher|T,T2)"}));
  /* R and W name nothing: they are marked and their x keep no start;
     every other x has one */
  EXPECT_EQ(MarkedEvents(), std::vector<std::string>({"R", "W"}));
  std::vector<bool> unnamed = UnnamedPositions();
  for( size_t i = 0; i < ip::x.size(); i++ )
    EXPECT_EQ(ip::x[i].get(mip::DoubleAttr::Start) == mip::UNDEFINED,
      (bool) unnamed[i])
      << ip::x[i].get(mip::StringAttr::VarName);

  /* a second load finds nothing to complete and sets the same values */
  out = StdoutOf([&] { ip::loadSolution(soln, &model); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(StartedX().size(), 8u);
}

/* Names the model lacks print " 1 " lines (first pass) and " 2 " lines
   (second pass); the call goes on and sets every other value. */
TEST_F(IpLinkingStart, RefusedStartValuesArePrinted)
{
  /* no x for S */
  ip::subevents[4].clear();
  ip::xVar(&model);
  /* a handle of another model: its name is not in this one */
  mip::Model other(QuietEnv());
  ip::x.push_back(other.addVar(0, 1, 0, mip::BINARY, "x(Z|1|1,a,K|,r)"));
  model.update();
  std::string out = StdoutOf([&] { ip::loadSolution(soln, &model); });
  for( const char *line : {"x(S|2|1,a,Class|,C1) 1 No such variable\n",
         "x(S|1|1,c,Class|,C1) 1 No such variable\n",
         "x(S|2|2,d,Class|,C1) 1 No such variable\n",
         "x(Z|1|1,a,K|,r) 2 No such variable\n"} )
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  ip::x.pop_back();
  EXPECT_EQ(StartedX().size(), 5u);
  /* S's lookups failed: S is marked besides R and W */
  EXPECT_EQ(MarkedEvents(), std::vector<std::string>({"R", "S", "W"}));
}

/* A published solution with meets without a time. */
TEST(IpLinkingStartArchive, AbramsonSolutionOneGetsItsTimes)
{
  const char *file = "ArtificialAbramson15.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  FILE *fp = fopen(zor_test::XhsttPath(file).c_str(), "r");
  ASSERT_NE(fp, (FILE *) NULL);
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  ASSERT_TRUE(ok);
  std::vector<ZOR_SOLN> solns;
  for( int i = 0; i < ZorArchiveSolnGroupCount(archive); i++ )
    for( int j = 0; j < ZorSolnGroupSolnCount(ZorArchiveSolnGroup(archive, i));
         j++ )
      solns.push_back(ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, i), j));
  ASSERT_GE(solns.size(), 2u);
  ZOR_SOLN s = solns[1];
  /* each meet without a time costs 1 in the table */
  int missing = KindHardCost(file, 1, "AssignTime");
  EXPECT_GT(missing, 0);
  int before = 0;
  for( int i = 0; i < ZorSolnMeetCount(s); i++ )
    before += ZorMeetAsstTime(ZorSolnMeet(s, i)) == NULL;
  EXPECT_EQ(before, missing);
  EnterAndGenerate(ZorSolnInstance(s), false);
  mip::Model model(QuietEnv());
  ip::xVar(&model);
  model.update();
  std::string out = StdoutOf([&] { ip::loadSolution(s, &model); });
  int lines = 0;
  for( size_t pos = out.find("Asst time: "); pos != std::string::npos;
       pos = out.find("Asst time: ", pos + 1) )
    lines++;
  EXPECT_EQ(lines, missing) << out;
  for( int i = 0; i < ZorSolnMeetCount(s); i++ )
    EXPECT_NE(ZorMeetAsstTime(ZorSolnMeet(s, i)), nullptr) << i;
  ResetIp();
}

} // namespace
