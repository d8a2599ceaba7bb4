/*
 * test_hardening.cpp - archives a user may edit by hand: durations at and
 * past the longest the engine accepts, on events and on solution meets,
 * and a solution Resource without its Role, each with the message it must
 * give.  Inputs that fuzzing finds faults with join these tables.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>

#include "zor/zor.h"

namespace {

std::string ErrorText(YatErrorRecord ke)
{
  return std::to_string(YatErrorLineNum(ke)) + ":" +
    std::to_string(YatErrorColNum(ke)) + ": " + YatErrorString(ke);
}

/* An archive with one instance "I" of two times, one teacher A under a
   required avoid clashes constraint, and events E1 and E2 of the given
   durations, each with A preassigned; then the solution groups given.
   The Duration of E1 is on line 2, that of E2 on line 3. */
std::string Archive(const std::string &d1, const std::string &d2,
  const std::string &groups = "")
{
  return "<HighSchoolTimetableArchive Id=\"A\"><Instances>"
         "<Instance "
         "Id=\"I\"><MetaData><Name>N</Name><Contributor>C</Contributor>"
         "<Date>D</Date><Country>X</Country><Description>E</Description>"
         "</MetaData><Times><Time Id=\"T0\"><Name>T0</Name></Time>"
         "<Time Id=\"T1\"><Name>T1</Name></Time></Times>"
         "<Resources><ResourceTypes><ResourceType Id=\"Teacher\"><Name>Teacher"
         "</Name></ResourceType></ResourceTypes>"
         "<Resource Id=\"A\"><Name>A</Name><ResourceType "
         "Reference=\"Teacher\"/>"
         "</Resource></Resources><Events>"
         "<Event Id=\"E1\"><Name>E1</Name>\n<Duration>" +
    d1 +
    "</Duration>"
    "<Resources><Resource Reference=\"A\"/></Resources></Event>"
    "<Event Id=\"E2\"><Name>E2</Name>\n<Duration>" +
    d2 +
    "</Duration>"
    "<Resources><Resource Reference=\"A\"><Role>T</Role></Resource>"
    "</Resources></Event></Events><Constraints>"
    "<AvoidClashesConstraint Id=\"AC\"><Name>AC</Name><Required>true"
    "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
    "<AppliesTo><Resources><Resource Reference=\"A\"/></Resources>"
    "</AppliesTo></AvoidClashesConstraint></Constraints></Instance>"
    "</Instances>" +
    (groups.empty() ? "" : "<SolutionGroups>" + groups + "</SolutionGroups>") +
    "</HighSchoolTimetableArchive>";
}

/* A group with one solution of "I" (on line 4) whose one meet of E2 (on
   line 5 and after) holds the given text. */
std::string Group(const std::string &meet)
{
  return "<SolutionGroup Id=\"G\"><MetaData><Contributor>C</Contributor>"
         "<Date>D</Date><Description>E</Description></MetaData>"
         "\n<Solution Reference=\"I\"><Events>\n<Event Reference=\"E2\">" +
    meet + "</Event></Events></Solution></SolutionGroup>";
}

/* Reads xml, invalid solutions not allowed unless asked for; "" or
   "line:col: message". */
std::string Read(const std::string &xml, ZOR_ARCHIVE *archive,
  bool allow_invalid = false)
{
  YatErrorRecord ke = NULL;
  *archive = NULL;
  if( !ZorArchiveReadFromString(xml.c_str(), archive, &ke, true,
        allow_invalid) )
  {
    std::string res = ErrorText(ke);
    YatErrorFree(ke);
    return res;
  }
  return "";
}

} /* namespace */

/* Event durations from 1 to the maximum read; the rest are refused at the
   Duration element.  An accepted duration gives meets and meet bounds
   that work, and two events of the longest duration on one resource sum
   to its layer duration. */
TEST(Hardening, EventDurations)
{
  const struct {
    const char *duration;
    const char *error; /* "" when the archive reads */
  } cases[] = {
    {"0", "3:1: in <Event> \"E2\", <Duration> must be at least 1"},
    {"1", ""},
    {"1000", ""},
    {"1001",
      "3:1: in <Event> \"E2\", <Duration> 1001 is too large "
      "(maximum is 1000)"},
    {"2147483647",
      "3:1: in <Event> \"E2\", <Duration> 2147483647 is too "
      "large (maximum is 1000)"},
    {"2147483648",
      "3:1: child <Duration> of <Event> does not have integer "
      "value"},
  };
  for( const auto &t : cases )
  {
    ZOR_ARCHIVE archive;
    std::string d = t.duration;
    ASSERT_EQ(Read(Archive(d == "1" ? "1" : "1000", d), &archive), t.error)
      << d;
    if( archive == NULL )
      continue;
    ZOR_INSTANCE ins = ZorArchiveInstance(archive, 0);
    ZOR_RESOURCE r = ZorInstanceResource(ins, 0);
    EXPECT_EQ(ZorResourceLayerDuration(r), d == "1" ? 2 : 2000) << d;

    ZOR_SOLN soln = ZorSolnMake(ins);
    ZOR_EVENT e;
    ASSERT_TRUE(ZorInstanceRetrieveEvent(ins, "E2", &e));
    ZOR_MEET meet = ZorMeetMake(soln, ZorEventDuration(e), e);
    ZOR_MEET_BOUND mb =
      ZorMeetBoundMake(soln, true, ZorInstanceFullTimeGroup(ins));
    ZOR_TIME_GROUP tg = ZorMeetBoundTimeGroup(mb, ZorMeetDuration(meet));
    EXPECT_EQ(ZorTimeGroupTimeCount(tg), d == "1" ? 2 : 0) << d;
    EXPECT_TRUE(ZorMeetAddMeetBound(meet, mb)) << d;
    ZorSolnDelete(soln);
  }
}

/* Meet durations in a solution: from 1 to the event's duration they read;
   0, and beyond the maximum, are refused at the Duration element; one
   past the event's (but within the maximum) is the over-long total. */
TEST(Hardening, SolutionMeetDurations)
{
  const struct {
    const char *event_duration;
    const char *meet_duration;
    const char *error;
  } cases[] = {
    {"1000", "0", "5:23: <Duration> 0 in <Event> \"E2\""},
    {"1000", "1", ""},
    {"1000", "1000", ""},
    {"999", "1000",
      "4:1: <Solution> invalid total duration of meets of "
      "event \"E2\""},
    {"1000", "1001",
      "5:23: <Duration> 1001 in <Event> \"E2\" is too large "
      "(maximum is 1000)"},
    {"1000", "2147483647",
      "5:23: <Duration> 2147483647 in <Event> \"E2\" "
      "is too large (maximum is 1000)"},
  };
  for( const auto &t : cases )
  {
    ZOR_ARCHIVE archive;
    std::string xml = Archive("1", t.event_duration,
      Group(std::string("<Duration>") + t.meet_duration + "</Duration>"));
    EXPECT_EQ(Read(xml, &archive), t.error) << t.meet_duration;
    if( archive == NULL )
      continue;
    ZOR_SOLN soln = ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0);
    ZOR_SOLN copy = ZorSolnCopy(soln);
    EXPECT_EQ(ZorSolnMeetCount(copy), ZorSolnMeetCount(soln));
    ZorSolnDelete(copy);
  }
}

/* A solution Resource without its Role is reported by the pattern of the
   attribute it has, at the Resource element. */
TEST(Hardening, SolutionResourceWithoutRole)
{
  const struct {
    const char *resource;
    const char *error;
  } cases[] = {
    {"<Resource Reference=\"A\"/>",
      "6:1: in <Resource>, child <Role> missing or out of order"},
    {"<Resource R=\"A\"/>",
      "6:1: in <Resource>, child <Role> missing or out of order"},
    {"<Resource Ref=\"A\"><Role>T</Role></Resource>",
      "6:1: in <Resource>, attribute Reference missing or out of order"},
    {"<Resource R=\"A\"><Role>T</Role></Resource>", ""},
  };
  for( const auto &t : cases )
  {
    ZOR_ARCHIVE archive;
    std::string xml = Archive("1", "1",
      Group(std::string("<Resources>\n") + t.resource + "</Resources>"));
    EXPECT_EQ(Read(xml, &archive), t.error) << t.resource;
  }
}

/* Small archives that fuzzing found the readers disagreeing on or failing
   with, under tests/data/fuzz/, each with the error both the text reader
   and the incremental file reader the program uses must give. */
TEST(Hardening, FuzzFindings)
{
  const struct {
    const char *file;
    const char *error;
  } cases[] = {
    /* the file reader frees each Instance once built, and took the text
       after it for the text of an <Instances> without children */
    {"text_after_freed_instance.xml",
      "2:1: element <Instances> contains both children and text"},
  };
  for( const auto &t : cases )
  {
    std::string path = std::string(ZOR_SOURCE_DIR "/tests/data/fuzz/") + t.file;
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    ASSERT_FALSE(ss.str().empty()) << path;
    ZOR_ARCHIVE archive;
    EXPECT_EQ(Read(ss.str(), &archive), t.error) << t.file;

    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << path;
    YatErrorRecord ke = NULL;
    char *leftover = NULL;
    int leftover_len = 0;
    bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, &leftover,
      &leftover_len, NULL);
    fclose(fp);
    free(leftover);
    ASSERT_FALSE(ok) << t.file;
    EXPECT_EQ(ErrorText(ke), t.error) << t.file;
    YatErrorFree(ke);
  }
}

/* A solution's RunningTime is any run of digits to the checker; one too
   large for a float was kept as infinity and written back as "inf", which
   no reader takes (found by fuzzing).  It is refused at its element; an
   ordinary one reads and writes back as it was. */
TEST(Hardening, SolutionRunningTimes)
{
  const struct {
    const char *running_time;
    const char *error;
    const char *written;
  } cases[] = {
    {"12.5", "", "<RunningTime>12.5</RunningTime>"},
    {"340282346638528859811704183484516925440.0", "",
      "<RunningTime>340282346638528859811704183484516925440.0</RunningTime>"},
    {"1666666666666666666666666666666666666666666666666666.5",
      "5:1: <RunningTime> "
      "1666666666666666666666666666666666666666666666666666.5"
      " is too large",
      NULL},
  };
  for( const auto &t : cases )
  {
    std::string group =
      "<SolutionGroup Id=\"G\"><MetaData><Contributor>C"
      "</Contributor><Date>D</Date><Description>E</Description></MetaData>"
      "\n<Solution Reference=\"I\">\n<RunningTime>" +
      std::string(t.running_time) +
      "</RunningTime></Solution>"
      "</SolutionGroup>";
    ZOR_ARCHIVE archive;
    EXPECT_EQ(Read(Archive("1", "1", group), &archive), t.error)
      << t.running_time;
    if( archive == NULL )
      continue;
    char *buf = NULL;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    ASSERT_NE(fp, nullptr);
    ZorArchiveWrite(archive, false, fp);
    fclose(fp);
    std::string text(buf, len);
    free(buf);
    EXPECT_NE(text.find(t.written), std::string::npos) << text;
  }
}

namespace {

/* Reads xml as the program reads its input (the incremental file reader,
   from the start of a file, to its end, invalid solutions kept); the
   archive, or NULL with *error set. */
ZOR_ARCHIVE ReadAsProgram(const std::string &xml, std::string *error)
{
  FILE *fp = fmemopen((void *) xml.data(), xml.size(), "r");
  EXPECT_NE(fp, nullptr);
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  *error = ok ? "" : ErrorText(ke);
  if( !ok )
    YatErrorFree(ke);
  return archive;
}

std::string WriteArchive(ZOR_ARCHIVE archive)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  EXPECT_NE(fp, nullptr);
  ZorArchiveWrite(archive, true, fp);
  fclose(fp);
  std::string text(buf, len);
  free(buf);
  return text;
}

} /* namespace */

/* A solution that does not read (it names an unknown event, time or role)
   holds nothing of what it says, so writing the archive again wrote it
   without its events.  The archive writer now puts its element back as
   it stood in the file, whatever its layout, beside the solutions that
   read; read again, it fails with the same message.  The text reader and
   the file reader keep the same.  Where the element's
   text alone would not give the element that was read (an entity of the
   document type, non-ASCII text in an encoding other than UTF-8), nothing
   is kept and the solution is written as before. */
TEST(Hardening, SolutionsThatDoNotReadAreWrittenBackAsRead)
{
  const std::string valid = "<Solution Reference=\"I\"><Events><Event "
                            "Reference=\"E2\"><Time Reference=\"T1\"/>"
                            "</Event></Events></Solution>";
  const struct {
    const char *name;
    const char *prolog;   /* before the archive element */
    const char *solution; /* the solution that does not read */
    const char *error;
    bool kept;
  } cases[] = {
    {"unknown event", "",
      "<Solution Reference=\"I\"><Events><Event Reference=\"X\"/></Events>"
      "</Solution>",
      "<Event> Reference \"X\" unknown", true},
    {"unknown time", "",
      "<Solution Reference=\"I\"><Events><Event Reference=\"E2\">"
      "<Time Reference=\"T9\"/></Event></Events></Solution>",
      "<Time> Reference \"T9\" unknown", true},
    {"unknown role", "",
      "<Solution Reference=\"I\"><Events><Event Reference=\"E2\"><Resources>"
      "<Resource Reference=\"A\"><Role>Q</Role></Resource></Resources>"
      "</Event></Events></Solution>",
      "<Role> \"Q\" unknown in <Event> \"E2\"", true},
    {"another writer's layout", "",
      "<Solution Reference=\"I\">\r\n\t<Description>caf\xc3\xa9 &amp; "
      "<![CDATA[x<y]]></Description>\r\n\t<Events>\r\n\t\t<!-- moved -->"
      "\r\n\t\t<Event Reference=\"E2\">\r\n\t\t\t<Time Reference='T0' />"
      "\r\n\t\t</Event>\r\n\t\t<Event Reference=\"E2\"><Duration>1"
      "</Duration></Event>\r\n\t</Events>\r\n\t<Report><Infeasibility"
      "Value>3</InfeasibilityValue><ObjectiveValue>0</ObjectiveValue>"
      "</Report>\r\n</Solution>",
      "<Solution> invalid total duration of meets of event \"E2\"", true},
    {"declared ISO-8859-1, ASCII only",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n",
      "<Solution Reference=\"I\"><Events><Event Reference=\"X\"/></Events>"
      "</Solution>",
      "<Event> Reference \"X\" unknown", true},
    {"ISO-8859-1 text", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n",
      "<Solution Reference=\"I\"><Description>caf\xe9</Description><Events>"
      "<Event Reference=\"X\"/></Events></Solution>",
      "<Event> Reference \"X\" unknown", false},
    {"entity of the document type",
      "<!DOCTYPE HighSchoolTimetableArchive [<!ENTITY t \"T9\">]>\n",
      "<Solution Reference=\"I\"><Events><Event Reference=\"E2\">"
      "<Time Reference=\"&t;\"/></Event></Events></Solution>",
      "<Time> Reference \"T9\" unknown", false},
  };
  for( const auto &t : cases )
  {
    const std::string group =
      "<SolutionGroup Id=\"G\"><MetaData><Contributor>C</Contributor>"
      "<Date>D</Date><Description>E</Description></MetaData>\n" +
      valid + "\n" + t.solution + "\n" + valid + "</SolutionGroup>";
    std::string error;
    ZOR_ARCHIVE archive =
      ReadAsProgram(t.prolog + Archive("1", "1", group), &error);
    ASSERT_NE(archive, nullptr) << t.name << ": " << error;
    ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(archive, 0);
    ASSERT_EQ(ZorSolnGroupSolnCount(sg), 3) << t.name;
    ZOR_SOLN bad = ZorSolnGroupSoln(sg, 1);
    ASSERT_TRUE(ZorSolnIsInvalid(bad)) << t.name;
    EXPECT_STREQ(YatErrorString(ZorSolnInvalidError(bad)), t.error) << t.name;
    EXPECT_FALSE(ZorSolnIsInvalid(ZorSolnGroupSoln(sg, 0))) << t.name;
    EXPECT_EQ(ZorSolnInvalidText(bad) != NULL, t.kept) << t.name;

    std::string written = WriteArchive(archive);

    /* the text reader keeps the same */
    ZOR_ARCHIVE from_text = NULL;
    ASSERT_EQ(Read(t.prolog + Archive("1", "1", group), &from_text, true), "")
      << t.name;
    EXPECT_EQ(WriteArchive(from_text), written) << t.name;

    size_t at = written.find(t.solution);
    if( !t.kept )
    {
      EXPECT_EQ(at, std::string::npos) << t.name;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << t.name << "\n" << written;
    EXPECT_EQ(written.substr(at - 7, 7), "\n      ") << t.name;
    EXPECT_EQ(written[at + strlen(t.solution)], '\n') << t.name;

    /* read again: the same three solutions, and the same text written */
    ZOR_ARCHIVE again = ReadAsProgram(written, &error);
    ASSERT_NE(again, nullptr) << t.name << ": " << error << "\n" << written;
    sg = ZorArchiveSolnGroup(again, 0);
    ASSERT_EQ(ZorSolnGroupSolnCount(sg), 3) << t.name;
    EXPECT_FALSE(ZorSolnIsInvalid(ZorSolnGroupSoln(sg, 0))) << t.name;
    EXPECT_FALSE(ZorSolnIsInvalid(ZorSolnGroupSoln(sg, 2))) << t.name;
    bad = ZorSolnGroupSoln(sg, 1);
    ASSERT_TRUE(ZorSolnIsInvalid(bad)) << t.name;
    EXPECT_STREQ(YatErrorString(ZorSolnInvalidError(bad)), t.error) << t.name;
    EXPECT_EQ(WriteArchive(again), written) << t.name;
  }
}
