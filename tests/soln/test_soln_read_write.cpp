/*
 * test_soln_read_write.cpp - reading Solution elements (every read error
 * at its element, invalid solutions kept when allowed), completing a
 * solution's representation, writing solutions with and without a report,
 * and, per benchmark archive, a new solution of each instance and the
 * round trip of its solutions.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "tests/support/test_support.h"
#include "tests/support/xhstt_data.h"

namespace {

using zor_test::Capture;

std::string ErrorText(YatErrorRecord ke)
{
  return std::to_string(YatErrorLineNum(ke)) + ":" +
    std::to_string(YatErrorColNum(ke)) + ": " + YatErrorString(ke);
}

/* Instance "I": times T0 .. T5; teachers A, B and rooms R1, R2; events
   E1 (duration 2, teacher role "T", room role "R" preassigned R1),
   E2 (duration 1 at preassigned time T3, teacher role "T") and E3
   (duration 3, no resources). Instance "J": times T0 .. T2 and event P of
   duration 2 preassigned at T2, where it cannot fit. All on one line, so
   that a Solution starting on the next line is on line 2. */
const char *kHead =
  "<HighSchoolTimetableArchive Id=\"A\"><Instances>"
  "<Instance Id=\"I\"><MetaData><Name>N</Name><Contributor>C</Contributor>"
  "<Date>D</Date><Country>X</Country><Description>E</Description>"
  "</MetaData><Times>"
  "<Time Id=\"T0\"><Name>T0</Name></Time><Time Id=\"T1\"><Name>T1</Name>"
  "</Time><Time Id=\"T2\"><Name>T2</Name></Time><Time Id=\"T3\"><Name>T3"
  "</Name></Time><Time Id=\"T4\"><Name>T4</Name></Time><Time Id=\"T5\">"
  "<Name>T5</Name></Time></Times>"
  "<Resources><ResourceTypes><ResourceType Id=\"Teacher\"><Name>Teacher"
  "</Name></ResourceType><ResourceType Id=\"Room\"><Name>Room</Name>"
  "</ResourceType></ResourceTypes>"
  "<Resource Id=\"A\"><Name>A</Name><ResourceType Reference=\"Teacher\"/>"
  "</Resource><Resource Id=\"B\"><Name>B</Name><ResourceType "
  "Reference=\"Teacher\"/></Resource><Resource Id=\"R1\"><Name>R1</Name>"
  "<ResourceType Reference=\"Room\"/></Resource><Resource Id=\"R2\"><Name>"
  "R2</Name><ResourceType Reference=\"Room\"/></Resource></Resources>"
  "<Events><Event Id=\"E1\"><Name>E1</Name><Duration>2</Duration>"
  "<Resources><Resource><Role>T</Role><ResourceType Reference=\"Teacher\"/>"
  "</Resource><Resource Reference=\"R1\"><Role>R</Role></Resource>"
  "</Resources></Event>"
  "<Event Id=\"E2\"><Name>E2</Name><Duration>1</Duration><Time "
  "Reference=\"T3\"/><Resources><Resource><Role>T</Role><ResourceType "
  "Reference=\"Teacher\"/></Resource></Resources></Event>"
  "<Event Id=\"E3\"><Name>E3</Name><Duration>3</Duration></Event>"
  "</Events><Constraints/></Instance>"
  "<Instance Id=\"J\"><MetaData><Name>N</Name><Contributor>C</Contributor>"
  "<Date>D</Date><Country>X</Country><Description>E</Description>"
  "</MetaData><Times><Time Id=\"T0\"><Name>T0</Name></Time><Time Id=\"T1\">"
  "<Name>T1</Name></Time><Time Id=\"T2\"><Name>T2</Name></Time></Times>"
  "<Resources><ResourceTypes/></Resources><Events><Event Id=\"P\"><Name>P"
  "</Name><Duration>2</Duration><Time Reference=\"T2\"/></Event></Events>"
  "<Constraints/></Instance></Instances>"
  "<SolutionGroups><SolutionGroup Id=\"G\"><MetaData><Contributor>C"
  "</Contributor><Date>D</Date><Description>E</Description></MetaData>";

const char *kTail = "</SolutionGroup></SolutionGroups>"
                    "</HighSchoolTimetableArchive>";

/* An archive holding the Solution element soln (starting on line 2). */
std::string Archive(const std::string &soln)
{
  return std::string(kHead) + "\n" + soln + kTail;
}

/* A Solution of instance I whose Events element holds events, each event
   on a line of its own, so that the i-th event starts on line 3 + i. */
std::string Soln(const std::vector<std::string> &events,
  const char *instance = "I")
{
  std::string res =
    std::string("<Solution Reference=\"") + instance + "\"><Events>";
  for( const std::string &e : events )
    res += "\n" + e;
  return res + "</Events></Solution>";
}

/* Reads xml; "" or the error as "line:col: message". */
std::string Read(const std::string &xml, ZOR_ARCHIVE *archive,
  bool allow_invalid)
{
  YatErrorRecord ke = NULL;
  if( !ZorArchiveReadFromString(xml.c_str(), archive, &ke, false,
        allow_invalid) )
  {
    std::string res = ErrorText(ke);
    YatErrorFree(ke);
    return res;
  }
  return "";
}

ZOR_SOLN OnlySoln(ZOR_ARCHIVE archive)
{
  ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(archive, 0);
  EXPECT_EQ(ZorSolnGroupSolnCount(sg), 1);
  return ZorSolnGroupSoln(sg, 0);
}

/* The solution's content as text: for each event in order, its meets in
   order of time (then duration), each as "duration@time" with its tasks'
   resources by role; unassigned parts show "-". */
std::string Content(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  std::string res;
  for( int i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(ins, i);
    std::vector<std::string> meets;
    for( int j = 0; j < ZorEventMeetCount(soln, e); j++ )
    {
      ZOR_MEET meet = ZorEventMeet(soln, e, j);
      ZOR_TIME t = ZorMeetAsstTime(meet);
      std::string m = (t != NULL ? ZorTimeId(t) : std::string("-")) + "/" +
        std::to_string(ZorMeetDuration(meet));
      std::vector<std::string> tasks;
      for( int k = 0; k < ZorMeetTaskCount(meet); k++ )
      {
        ZOR_TASK task = ZorMeetTask(meet, k);
        ZOR_RESOURCE r = ZorTaskAsstResource(task);
        const char *role = ZorEventResourceRole(ZorTaskEventResource(task));
        tasks.push_back(std::string(role != NULL ? role : "~") + "=" +
          (r != NULL ? ZorResourceId(r) : "-"));
      }
      std::sort(tasks.begin(), tasks.end());
      for( const std::string &s : tasks )
        m += " " + s;
      meets.push_back(m);
    }
    std::sort(meets.begin(), meets.end());
    res += std::string(ZorEventId(e)) + ":";
    for( const std::string &s : meets )
      res += " [" + s + "]";
    res += "\n";
  }
  return res;
}

std::string WriteSoln(ZOR_SOLN soln, bool with_report)
{
  return Capture([&](FILE *fp) {
    YatFile kf = YatMakeFile(fp, 0, 2);
    ZorSolnWrite(soln, with_report, kf);
    YatFileFree(kf);
  });
}

ZOR_EVENT EventOf(ZOR_SOLN soln, const char *id)
{
  ZOR_EVENT e = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveEvent(ZorSolnInstance(soln), id, &e));
  return e;
}

} // namespace

/*****************************************************************************/
/*                                                                           */
/*  Reading                                                                  */
/*                                                                           */
/*****************************************************************************/

/* Every solution is completed: missing meets are added for the rest of
   each event's duration, every meet has a task per event resource, and
   preassigned times and resources are assigned. */
struct ReadCase {
  const char *name;
  std::string soln;
  std::string content;
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
  *os << c.name;
}

class SolnReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SolnReadTest, GivesTheCompletedSolution)
{
  ZOR_ARCHIVE archive;
  ASSERT_EQ(Read(Archive(GetParam().soln), &archive, false), "");
  ZOR_SOLN soln = OnlySoln(archive);
  EXPECT_FALSE(ZorSolnIsInvalid(soln));
  EXPECT_EQ(Content(soln), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(Cases, SolnReadTest,
  ::testing::Values(ReadCase{"NoEvents", "<Solution Reference=\"I\"/>",
                      "E1: [-/2 R=R1 T=-]\nE2: [T3/1 T=-]\nE3: [-/3]\n"},
    ReadCase{"EmptyEvents", Soln({}),
      "E1: [-/2 R=R1 T=-]\nE2: [T3/1 T=-]\nE3: [-/3]\n"},
    ReadCase{"ShortMeetGetsTheRestAsAnotherMeet",
      Soln({"<Event Reference=\"E3\"><Duration>1</Duration><Time "
            "Reference=\"T4\"/></Event>"}),
      "E1: [-/2 R=R1 T=-]\nE2: [T3/1 T=-]\nE3: [-/2] [T4/1]\n"},
    ReadCase{"TimesAndResources",
      Soln({"<Event Reference=\"E1\"><Time Reference=\"T0\"/><Resources>"
            "<Resource Reference=\"A\"><Role>T</Role></Resource></Resources>"
            "</Event>",
        "<Event Reference=\"E2\"><Time Reference=\"T3\"/><Resources>"
        "<Resource Reference=\"B\"><Role>T</Role></Resource></Resources>"
        "</Event>"}),
      "E1: [T0/2 R=R1 T=A]\nE2: [T3/1 T=B]\nE3: [-/3]\n"},
    /* R names the resource as Reference does; the preassigned resource may
     be given again */
    ReadCase{"ResourceAttributeR",
      Soln({"<Event Reference=\"E1\"><Resources><Resource R=\"B\"><Role>T"
            "</Role></Resource><Resource Reference=\"R1\"><Role>R</Role>"
            "</Resource></Resources></Event>"}),
      "E1: [-/2 R=R1 T=B]\nE2: [T3/1 T=-]\nE3: [-/3]\n"},
    ReadCase{"ThreeMeetsOfOneEvent",
      Soln({"<Event Reference=\"E3\"><Duration>1</Duration></Event>",
        "<Event Reference=\"E3\"><Duration>1</Duration><Time "
        "Reference=\"T5\"/></Event>",
        "<Event Reference=\"E3\"><Duration>1</Duration><Time "
        "Reference=\"T0\"/></Event>"}),
      "E1: [-/2 R=R1 T=-]\nE2: [T3/1 T=-]\nE3: [-/1] [T0/1] [T5/1]\n"}),
  [](const ::testing::TestParamInfo<ReadCase> &info) {
    return std::string(info.param.name);
  });

/* Each fault, with the error as line:col: message. Solutions start on
   line 2; their i-th event on line 3 + i. */
struct ErrorCase {
  const char *name;
  std::string soln;
  std::string error;
};

void PrintTo(const ErrorCase &c, std::ostream *os)
{
  *os << c.name;
}

class SolnReadErrorTest : public ::testing::TestWithParam<ErrorCase> {};

/* With invalid solutions not allowed the whole read fails with the error;
   allowed, the solution is kept as an invalid solution owning it. */
TEST_P(SolnReadErrorTest, FailsAtTheFaultyElement)
{
  ZOR_ARCHIVE archive;
  EXPECT_EQ(Read(Archive(GetParam().soln), &archive, false), GetParam().error);
  ASSERT_EQ(Read(Archive(GetParam().soln), &archive, true), "");
  ZOR_SOLN soln = OnlySoln(archive);
  ASSERT_TRUE(ZorSolnIsInvalid(soln));
  EXPECT_EQ(ErrorText(ZorSolnInvalidError(soln)), GetParam().error);
  EXPECT_EQ(ZorSolnMeetCount(soln), 0);
}

#define EV(body) "<Event Reference=\"" body "</Event>"

INSTANTIATE_TEST_SUITE_P(Cases, SolnReadErrorTest,
  ::testing::Values(ErrorCase{"UnknownEvent", Soln({EV("X\">")}),
                      "3:1: <Event> Reference \"X\" unknown"},
    ErrorCase{"DurationZero", Soln({EV("E1\">\n<Duration>0</Duration>")}),
      "4:1: <Duration> 0 in <Event> \"E1\""},
    ErrorCase{"TwoMeetsTooLong",
      Soln({EV("E1\"><Duration>1</Duration>"), EV("E1\">")}),
      "2:1: <Solution> invalid total duration of meets of event \"E1\""},
    ErrorCase{"OneMeetTooLong", Soln({EV("E3\"><Duration>4</Duration>")}),
      "2:1: <Solution> invalid total duration of meets of event \"E3\""},
    ErrorCase{"UnknownTime", Soln({EV("E3\">\n<Time Reference=\"T9\"/>")}),
      "4:1: <Time> Reference \"T9\" unknown"},
    /* the conflict is reported even though T1 exists and is free */
    ErrorCase{"TimeConflictsWithPreassigned",
      Soln({EV("E2\">\n<Time Reference=\"T1\"/>")}),
      "4:1: <Time> \"T1\" conflicts with preassigned time \"T3\""},
    ErrorCase{"TimeRunsPastTheCycle",
      Soln({EV("E3\">\n<Time Reference=\"T4\"/>")}),
      "4:1: <Time> \"T4\" not assignable to <Event> \"E3\""},
    ErrorCase{"UnknownRole",
      Soln({EV("E1\"><Resources>\n<Resource "
               "Reference=\"A\"><Role>X</Role></Resource></Resources>")}),
      "4:1: <Role> \"X\" unknown in <Event> \"E1\""},
    ErrorCase{"RoleTwice",
      Soln(
        {EV("E1\"><Resources><Resource Reference="
            "\"A\"><Role>T</Role></Resource>\n<Resource Reference=\"B\"><Role>T"
            "</Role></Resource></Resources>")}),
      "4:1: <Role> \"T\" already assigned in <Event> \"E1\""},
    ErrorCase{"UnknownResource",
      Soln({EV("E1\"><Resources>\n<Resource "
               "Reference=\"Z\"><Role>T</Role></Resource></Resources>")}),
      "4:1: <Resource> Reference \"Z\" unknown"},
    ErrorCase{"ResourceConflictsWithPreassigned",
      Soln({EV(
        "E1\"><Resources>"
        "\n<Resource Reference=\"R2\"><Role>R</Role></Resource></Resources>")}),
      "4:1: <Resource> \"R2\" conflicts with preassigned resource \"R1\""},
    ErrorCase{"ResourceOfWrongType",
      Soln({EV("E1\"><Resources>\n<Resource "
               "Reference=\"R2\"><Role>T</Role></Resource></Resources>")}),
      "4:1: <Resource> of type \"Room\" where type \"Teacher\" expected"},
    ErrorCase{"ResourceWithoutReference",
      Soln({EV("E1\"><Resources>\n"
               "<Resource><Role>T</Role></Resource></Resources>")}),
      "4:1: in <Resource>, attribute Reference missing or out of order"},
    ErrorCase{"PreassignedTimeThatCannotFit", "<Solution Reference=\"J\"/>",
      "2:1: <Solution> preassigned time \"T2\" not assignable to event \"P\""}),
  [](const ::testing::TestParamInfo<ErrorCase> &info) {
    return std::string(info.param.name);
  });

/* A Solution naming no instance fails the read even when invalid
   solutions are allowed: it has no instance to be a solution of. */
TEST(SolnRead, UnknownInstanceFailsEvenWhenInvalidAllowed)
{
  ZOR_ARCHIVE archive;
  for( bool allow : {false, true} )
    EXPECT_EQ(Read(Archive("<Solution Reference=\"K\"/>"), &archive, allow),
      "2:1: <Solution> Reference \"K\" unknown")
      << "allow " << allow;
}

/* A pattern mismatch is the checker's error, at the element it names. */
TEST(SolnRead, PatternMismatchesStopTheRead)
{
  ZOR_ARCHIVE archive;
  std::string err = Read(Archive(Soln({EV("E1\">\n<Foo/>")})), &archive, false);
  EXPECT_EQ(err.substr(0, 4), "4:1:") << err;
  err = Read(Archive("<Solution Reference=\"I\"><Events>\n<Foo/></Events>"
                     "</Solution>"),
    &archive, false);
  EXPECT_EQ(err.substr(0, 4), "3:1:") << err;
}

TEST(SolnRead, DescriptionAndRunningTime)
{
  ZOR_ARCHIVE archive;
  ASSERT_EQ(
    Read(Archive("<Solution Reference=\"I\"><Description>fast a&amp;b"
                 "</Description><RunningTime>12.34</RunningTime></Solution>"),
      &archive, false),
    "");
  ZOR_SOLN soln = OnlySoln(archive);
  EXPECT_STREQ(ZorSolnDescription(soln), "fast a&b");
  EXPECT_FLOAT_EQ(ZorSolnRunningTime(soln), 12.34f);
  std::string text = WriteSoln(soln, false);
  EXPECT_NE(text.find("<RunningTime>12.3</RunningTime>"), std::string::npos)
    << text;
  EXPECT_NE(text.find("<Description>fast a&amp;b</Description>"),
    std::string::npos)
    << text;
}

/*****************************************************************************/
/*                                                                           */
/*  Completing the representation                                            */
/*                                                                           */
/*****************************************************************************/

class CompleteTest : public ::testing::Test {
protected:
  ZOR_ARCHIVE archive = NULL;
  ZOR_SOLN soln = NULL;

  void SetUp() override
  {
    ASSERT_EQ(Read(Archive("<Solution Reference=\"I\"/>"), &archive, false),
      "");
    soln = ZorSolnMake(ZorArchiveInstance(archive, 0));
  }
  void TearDown() override { ZorSolnDelete(soln); }

  ZOR_EVENT_IN_SOLN Record(const char *id)
  {
    return ZorSolnEventInSoln(soln, ZorEventIndex(EventOf(soln, id)));
  }
};

TEST_F(CompleteTest, EventWithoutMeetsGetsOneWholeMeetWithItsTasks)
{
  ZOR_EVENT e = NULL;
  EXPECT_TRUE(ZorEventInSolnMakeCompleteRepresentation(Record("E1"), &e));
  ASSERT_EQ(ZorEventInSolnMeetCount(Record("E1")), 1);
  ZOR_MEET meet = ZorEventInSolnMeet(Record("E1"), 0);
  EXPECT_EQ(ZorMeetDuration(meet), 2);
  EXPECT_EQ(ZorMeetTaskCount(meet), 2);
  /* a second completion changes nothing */
  int tasks = ZorSolnTaskCount(soln);
  EXPECT_TRUE(ZorEventInSolnMakeCompleteRepresentation(Record("E1"), &e));
  EXPECT_EQ(ZorEventInSolnMeetCount(Record("E1")), 1);
  EXPECT_EQ(ZorSolnTaskCount(soln), tasks);
}

TEST_F(CompleteTest, OverLongEventIsReportedAndLeftAlone)
{
  ZOR_EVENT e3 = EventOf(soln, "E3"), e = NULL;
  ZorMeetMake(soln, 2, e3);
  ZorMeetMake(soln, 2, e3);
  EXPECT_FALSE(ZorEventInSolnMakeCompleteRepresentation(Record("E3"), &e));
  EXPECT_EQ(e, e3);
  EXPECT_EQ(ZorEventInSolnMeetCount(Record("E3")), 2);
  EXPECT_FALSE(ZorSolnMakeCompleteRepresentation(soln, &e));
  EXPECT_EQ(e, e3);
}

/* Meets made before completion keep their tasks; only missing tasks and
   the missing duration are added. */
TEST_F(CompleteTest, PartialMeetsGetTheRest)
{
  ZOR_EVENT e1 = EventOf(soln, "E1"), e = NULL;
  ZOR_MEET meet = ZorMeetMake(soln, 1, e1);
  ZOR_TASK task =
    ZorTaskMake(soln, ZorEventResourceResourceType(ZorEventResource(e1, 0)),
      meet, ZorEventResource(e1, 0));
  ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &e));
  ASSERT_EQ(ZorEventInSolnMeetCount(Record("E1")), 2);
  EXPECT_EQ(ZorMeetTaskCount(meet), 2);
  EXPECT_EQ(ZorMeetTask(meet, 0), task);
  EXPECT_EQ(ZorMeetDuration(ZorEventInSolnMeet(Record("E1"), 1)), 1);
}

TEST_F(CompleteTest, AssigningPreassignedTimesAndResources)
{
  ZOR_EVENT e = NULL;
  ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &e));
  ZorSolnAssignPreassignedTimes(soln);
  ZorSolnAssignPreassignedResources(soln, NULL);
  EXPECT_EQ(Content(soln), "E1: [-/2 R=R1 T=-]\nE2: [T3/1 T=-]\nE3: [-/3]\n");
}

/* By type: only the rooms' preassignments are made. */
TEST_F(CompleteTest, AssigningPreassignedResourcesOfOneType)
{
  ZOR_EVENT e = NULL;
  ZOR_RESOURCE_TYPE teacher;
  ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &e));
  ASSERT_TRUE(ZorInstanceRetrieveResourceType(ZorSolnInstance(soln), "Teacher",
    &teacher));
  ZorSolnAssignPreassignedResources(soln, teacher);
  EXPECT_EQ(Content(soln), "E1: [-/2 R=- T=-]\nE2: [-/1 T=-]\nE3: [-/3]\n");
}

/*****************************************************************************/
/*                                                                           */
/*  Writing                                                                  */
/*                                                                           */
/*****************************************************************************/

class SolnWriteTest : public ::testing::Test {
protected:
  ZOR_ARCHIVE archive = NULL;
  ZOR_SOLN soln = NULL;

  void ReadSoln(const std::string &xml)
  {
    ASSERT_EQ(Read(Archive(xml), &archive, false), "");
    soln = OnlySoln(archive);
  }

  /* Writes soln, reads what was written, and checks that the two
     solutions have the same content and write the same bytes. */
  void RoundTrip()
  {
    std::string text = WriteSoln(soln, false);
    ZOR_ARCHIVE again;
    ASSERT_EQ(Read(Archive(text), &again, false), "") << text;
    ZOR_SOLN soln2 = OnlySoln(again);
    EXPECT_EQ(Content(soln2), Content(soln)) << text;
    EXPECT_EQ(WriteSoln(soln2, false), text);
  }
};

/* Meets that completion and preassignment rebuild are not written. */
TEST_F(SolnWriteTest, CompletedEmptySolutionWritesNoEvents)
{
  ReadSoln("<Solution Reference=\"I\"/>");
  EXPECT_EQ(WriteSoln(soln, false), "<Solution Reference=\"I\"/>\n");
}

TEST_F(SolnWriteTest, WritesWhatDiffersFromPreassignments)
{
  ReadSoln(Soln({"<Event Reference=\"E3\"><Duration>1</Duration><Time "
                 "Reference=\"T4\"/></Event>",
    "<Event Reference=\"E1\"><Time Reference="
    "\"T0\"/><Resources><Resource Reference=\"A\"><Role>T</Role></Resource>"
    "</Resources></Event>"}));
  EXPECT_EQ(WriteSoln(soln, false),
    "<Solution Reference=\"I\">\n"
    "  <Events>\n"
    "    <Event Reference=\"E1\">\n"
    "      <Time Reference=\"T0\"/>\n"
    "      <Resources>\n"
    "        <Resource Reference=\"A\"><Role>T</Role></Resource>\n"
    "      </Resources>\n"
    "    </Event>\n"
    "    <Event Reference=\"E3\">\n"
    "      <Duration>1</Duration>\n"
    "      <Time Reference=\"T4\"/>\n"
    "    </Event>\n"
    "    <Event Reference=\"E3\">\n"
    "      <Duration>2</Duration>\n"
    "    </Event>\n"
    "  </Events>\n"
    "</Solution>\n");
  RoundTrip();
}

/* Writing sorts each event's meets by time, unassigned ones last. */
TEST_F(SolnWriteTest, SortsEachEventsMeetsByTime)
{
  ReadSoln(Soln({"<Event Reference=\"E3\"><Duration>1</Duration></Event>",
    "<Event Reference=\"E3\"><Duration>1</Duration><Time Reference=\"T5\"/>"
    "</Event>",
    "<Event Reference=\"E3\"><Duration>1</Duration><Time "
    "Reference=\"T0\"/></Event>"}));
  WriteSoln(soln, false);
  ZOR_EVENT e3 = EventOf(soln, "E3");
  ASSERT_EQ(ZorEventMeetCount(soln, e3), 3);
  EXPECT_STREQ(ZorTimeId(ZorMeetAsstTime(ZorEventMeet(soln, e3, 0))), "T0");
  EXPECT_STREQ(ZorTimeId(ZorMeetAsstTime(ZorEventMeet(soln, e3, 1))), "T5");
  EXPECT_EQ(ZorMeetAsstTime(ZorEventMeet(soln, e3, 2)), (ZOR_TIME) NULL);
  RoundTrip();
}

/* A meet of an event with a preassigned time may lose its time; it is
   then written, when it must be, without Time, and a reader gives it the
   preassigned time back. Writing does not stop the program. */
TEST_F(SolnWriteTest, UnassignedMeetOfPreassignedEvent)
{
  ReadSoln("<Solution Reference=\"I\"/>");
  ZOR_MEET meet = ZorEventMeet(soln, EventOf(soln, "E2"), 0);
  ZOR_RESOURCE a;
  ZorMeetUnAssignTime(meet);
  ASSERT_EQ(ZorMeetAsstTime(meet), (ZOR_TIME) NULL);
  EXPECT_EQ(WriteSoln(soln, false), "<Solution Reference=\"I\"/>\n");

  ASSERT_TRUE(ZorInstanceRetrieveResource(ZorSolnInstance(soln), "A", &a));
  ASSERT_TRUE(ZorTaskAssignResource(ZorMeetTask(meet, 0), a));
  std::string text = WriteSoln(soln, false);
  EXPECT_NE(text.find("<Event Reference=\"E2\">"), std::string::npos);
  EXPECT_EQ(text.find("<Time"), std::string::npos) << text;

  ZOR_ARCHIVE again;
  ASSERT_EQ(Read(Archive(text), &again, false), "") << text;
  EXPECT_EQ(Content(OnlySoln(again)),
    "E1: [-/2 R=R1 T=-]\nE2: [T3/1 T=A]\nE3: [-/3]\n");
}

TEST_F(SolnWriteTest, RunningTimeOnlyWhenSet)
{
  ReadSoln("<Solution Reference=\"I\"/>");
  ZorSolnSetRunningTime(soln, 12.34f);
  EXPECT_NE(WriteSoln(soln, false).find("<RunningTime>12.3</RunningTime>"),
    std::string::npos);
  ZorSolnSetRunningTime(soln, -1.0f);
  EXPECT_EQ(WriteSoln(soln, false).find("RunningTime"), std::string::npos);
}

/* The report holds the solution's cost as hard and soft parts. */
TEST_F(SolnWriteTest, ReportOfTheCost)
{
  ReadSoln("<Solution Reference=\"I\"/>");
  EXPECT_EQ(WriteSoln(soln, true),
    "<Solution Reference=\"I\">\n"
    "  <Report>\n"
    "    <InfeasibilityValue>0</InfeasibilityValue>\n"
    "    <ObjectiveValue>0</ObjectiveValue>\n"
    "  </Report>\n"
    "</Solution>\n");
}

/* An invalid solution is written with its Reference, Description and
   RunningTime, and a report of its kept cost. */
TEST_F(SolnWriteTest, InvalidSolution)
{
  ASSERT_EQ(Read(Archive("<Solution Reference=\"I\"><Description>d"
                         "</Description><RunningTime>2</RunningTime><Events>\n"
                         "<Event Reference=\"X\"/></Events></Solution>"),
              &archive, true),
    "");
  soln = OnlySoln(archive);
  ASSERT_TRUE(ZorSolnIsInvalid(soln));
  EXPECT_EQ(WriteSoln(soln, true),
    "<Solution Reference=\"I\">\n"
    "  <Description>d</Description>\n"
    "  <RunningTime>2.0</RunningTime>\n"
    "  <Report>\n"
    "    <InfeasibilityValue>0</InfeasibilityValue>\n"
    "    <ObjectiveValue>0</ObjectiveValue>\n"
    "  </Report>\n"
    "</Solution>\n");
}

/*****************************************************************************/
/*                                                                           */
/*  The benchmark archives                                                   */
/*                                                                           */
/*****************************************************************************/

namespace {

std::vector<ZOR_SOLN> Solns(ZOR_ARCHIVE archive)
{
  std::vector<ZOR_SOLN> res;
  for( int i = 0; i < ZorArchiveSolnGroupCount(archive); i++ )
  {
    ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(archive, i);
    for( int j = 0; j < ZorSolnGroupSolnCount(sg); j++ )
      res.push_back(ZorSolnGroupSoln(sg, j));
  }
  return res;
}

/* Archives live until the program ends, by design; kept reachable here. */
std::vector<ZOR_ARCHIVE> &kept_archives = *new std::vector<ZOR_ARCHIVE>();

} // namespace

class SolnArchiveTest : public zor_test::XhsttArchiveTest {};

/* Every benchmark archive reads with every solution valid; a new solution
   of each instance, which has no meets, costs only what the minimums of
   split events, distribute split events, spread events, limit idle times,
   cluster busy times and limit workload constraints ask for, and has a
   record for every event, resource and time,
     and is deleted again; every solution, written and
   read again, gives the same meets, times and resources, and the second
   write repeats the first byte for byte. */
TEST_P(SolnArchiveTest, SolutionsMakeDeleteAndRoundTrip)
{
  ZOR_SKIP_WITHOUT_XHSTT_ARCHIVE(GetParam());
  std::string file = Path();
  FILE *fp = fopen(file.c_str(), "r");
  ASSERT_NE(fp, (FILE *) NULL) << file;
  ZOR_ARCHIVE archive, again;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, false, NULL, NULL, NULL);
  fclose(fp);
  ASSERT_TRUE(ok) << ErrorText(ke);
  kept_archives.push_back(archive);

  /* a new solution of each instance */
  ASSERT_GE(ZorArchiveInstanceCount(archive), 1);
  for( int i = 0; i < ZorArchiveInstanceCount(archive); i++ )
  {
    ZOR_INSTANCE ins = ZorArchiveInstance(archive, i);
    ZOR_SOLN soln = ZorSolnMake(ins);
    int count;
    EXPECT_EQ(ZorSolnCost(soln),
      ZorSolnCostByType(soln, ZOR_SPLIT_EVENTS_MONITOR_TAG, &count) +
        ZorSolnCostByType(soln, ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG,
          &count) +
        ZorSolnCostByType(soln, ZOR_SPREAD_EVENTS_MONITOR_TAG, &count) +
        ZorSolnCostByType(soln, ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG, &count) +
        ZorSolnCostByType(soln, ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG, &count) +
        ZorSolnCostByType(soln, ZOR_LIMIT_WORKLOAD_MONITOR_TAG, &count));
    EXPECT_EQ(MArraySize(soln->events_in_soln), ZorInstanceEventCount(ins));
    EXPECT_EQ(MArraySize(soln->resources_in_soln),
      ZorInstanceResourceCount(ins));
    EXPECT_EQ(MArraySize(soln->time_to_cycle_offset),
      ZorInstanceTimeCount(ins));
    ZorSolnTimeGroupBegin(soln);
    ZorSolnTimeGroupUnion(soln, ZorInstanceFullTimeGroup(ins));
    EXPECT_EQ(ZorTimeGroupTimeCount(ZorSolnTimeGroupEnd(soln)),
      ZorInstanceTimeCount(ins));
    ZorSolnDelete(soln);
  }

  /* the archive's solutions, written and read back */
  std::string text =
    Capture([&](FILE *out) { ZorArchiveWrite(archive, false, out); });
  ASSERT_TRUE(ZorArchiveReadFromString(text.c_str(), &again, &ke, true, false))
    << ErrorText(ke);
  kept_archives.push_back(again);
  std::vector<ZOR_SOLN> s1 = Solns(archive), s2 = Solns(again);
  ASSERT_EQ(s1.size(), s2.size());
  for( size_t i = 0; i < s1.size(); i++ )
    EXPECT_EQ(Content(s1[i]), Content(s2[i])) << "solution " << i;
  EXPECT_EQ(Capture([&](FILE *out) { ZorArchiveWrite(again, false, out); }),
    text);
}

INSTANTIATE_TEST_SUITE_P(Xhstt, SolnArchiveTest,
  ::testing::ValuesIn(zor_test::XhsttArchiveParams()),
  zor_test::XhsttParamName);
