// Tests of archives, solution groups, and the XHSTT archive reader and
// writer (the benchmark archives are read in test_archive_xhstt.cpp).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "tests/support/test_support.h"

namespace {

using zor_test::Capture;

std::string ErrorText(YatErrorRecord ke)
{
  std::string res = std::to_string(YatErrorLineNum(ke)) + ":" +
    std::to_string(YatErrorColNum(ke)) + ": " + YatErrorString(ke);
  YatErrorFree(ke);
  return res;
}

// Reads xml as a file, the way the program does (partitions inferred,
// invalid solutions allowed, leftover places given); "" or the error.
std::string ReadFile(const std::string &xml, ZOR_ARCHIVE *archive,
  std::string *leftover = NULL)
{
  // fmemopen reads the string's bytes in place. No temporary file is made, and mode "r" only reads
  // the buffer, so casting away const leaves xml unchanged.
  FILE *fp = fmemopen((void *) xml.data(), xml.size(), "r");
  YatErrorRecord ke = NULL;
  char *left = NULL;
  // left and left_len are read only when the read succeeds. free(left) runs on both paths, and
  // free(NULL) does nothing.
  int left_len = -1;
  // The two true flags and the leftover pointers are the settings listed in the comment above
  // ReadFile. The last argument is passed as NULL.
  bool ok =
    ZorArchiveRead(fp, archive, &ke, true, true, &left, &left_len, NULL);
  // The stream is closed before the result is examined, so it is released whether or not the read
  // failed.
  fclose(fp);
  if( ok && leftover != NULL )
    *leftover = std::string(left, left_len);
  free(left);
  if( !ok )
  {
    // A failed read must leave *archive NULL. Every failing case in the tables below checks this
    // through ReadFile.
    EXPECT_EQ(*archive, (ZOR_ARCHIVE) NULL);
    return ErrorText(ke);
  }
  return "";
}

// Reads xml through the whole-tree reader with the same two flags as ReadFile. This path returns
// no leftover text, and it does not check *archive on failure.
std::string ReadString(const std::string &xml, ZOR_ARCHIVE *archive)
{
  YatErrorRecord ke = NULL;
  if( !ZorArchiveReadFromString(xml.c_str(), archive, &ke, true, true) )
    return ErrorText(ke);
  return "";
}

// Returns the text ZorArchiveWrite produces, with false as its second argument, captured into a
// string.
std::string Write(ZOR_ARCHIVE archive)
{
  return Capture([&](FILE *fp) { ZorArchiveWrite(archive, false, fp); });
}

// The smallest instance the reader accepts, with Id id and the given
// Times content.
std::string Instance(const std::string &id, const std::string &times = "")
{
  // Everything is on one line, so the expected column numbers in the error tests, such as "1:224",
  // depend on the exact length of this text. Editing these literals shifts those columns.
  return "<Instance Id=\"" + id +
    "\"><MetaData><Name>N</Name>"
    "<Contributor>C</Contributor><Date>D</Date><Country>X</Country>"
    "<Description>E</Description></MetaData><Times>" +
    times +
    "</Times>"
    "<Resources><ResourceTypes/></Resources><Events/><Constraints/>"
    "</Instance>";
}

// Builds a group holding solns solutions, each referring to instance "I1" with no events. With
// solns zero it holds only MetaData.
std::string Group(const std::string &id, int solns)
{
  std::string res = "<SolutionGroup Id=\"" + id +
    "\"><MetaData>"
    "<Contributor>C</Contributor><Date>D</Date><Description>E</Description>"
    "</MetaData>";
  for( int i = 0; i < solns; i++ )
    res += "<Solution Reference=\"I1\"><Events/></Solution>";
  return res + "</SolutionGroup>";
}

// Used both in its proper place before <Instances> and, in the error tests, after it to provoke an
// out-of-order error.
const char *kArchiveMetaData =
  "<MetaData><Name>A</Name><Contributor>B"
  "</Contributor><Date>C</Date><Description>D</Description></MetaData>";

// Wraps body in a root with Id "A" and adds no newline. Line numbers in errors therefore come only
// from the "\n" the cases insert.
std::string Archive(const std::string &body)
{
  return "<HighSchoolTimetableArchive Id=\"A\">" + body +
    "</HighSchoolTimetableArchive>";
}

} // namespace

/*****************************************************************************/
/*                                                                           */
/*  Reading                                                                  */
/*                                                                           */
/*****************************************************************************/

TEST(ArchiveRead, ReaderErrors)
{
  // Removes the 14 characters of "<Name>N</Name>", so MetaData opens with Contributor and the
  // reader reports Name missing.
  std::string MissingName = Instance("I1");
  MissingName.replace(MissingName.find("<Name>N</Name>"), 14, "");
  // Each case pairs an input with the exact "line:col: message" expected. Most cases put "\n" just
  // before the offending element, so the error is reported at 2:1.
  struct {
    std::string xml, error;
  } cases[] = {
    {"<Foo/>", "1:1: file does not begin with <HighSchoolTimetableArchive>"},
    {Archive(
       "<Instances>" + Instance("I1") + "\n" + Instance("I1") + "</Instances>"),
      "2:1: instance Id \"I1\" used previously"},
    {Archive("<Instances>" + Instance("I1") + "</Instances><SolutionGroups>" +
       Group("G", 1) + "\n" + Group("G", 0) + "</SolutionGroups>"),
      "2:1: <SolutionGroup> Id \"G\" used previously"},
    {Archive("<SolutionGroups>\n<Solution Reference=\"I1\"/>"
             "</SolutionGroups>"),
      "2:1: <Solution> does not lie within <SolutionGroup>"},
    {Archive("\n" + Instance("I1")),
      "2:1: <Instance> does not lie within <Instances>"},
    {Archive("<X>\n<Instances>" + Instance("I1") + "</Instances></X>"),
      "2:1: <Instances> does not lie within <HighSchoolTimetableArchive>"},
    {Archive("\n" + Group("G", 0)),
      "2:1: <SolutionGroup> does not lie within <SolutionGroups>"},
    {Archive("\n" + Group("G", 2)),
      "2:1: <SolutionGroup> does not lie within <SolutionGroups>"},
    {Archive(std::string("<Instances/>") + kArchiveMetaData),
      "1:48: unexpected (out of order?) child <MetaData> in "
      "<HighSchoolTimetableArchive>"},
    {Archive("<Instances>" +
       Instance("I1",
         "<Time Id=\"t\"><Name>t</Name></Time>\n<Time Id=\"t\"><Name>u</Name>"
         "</Time>") +
       "</Instances>"),
      "2:1: <Time> Id \"t\" used previously"},
    {Archive("<Instances>" +
       Instance("I1",
         "<Time Id=\"t\"><Name>t</Name><Week Reference=\"W\"/></Time>") +
       "</Instances>"),
      "1:224: <Week> Reference \"W\" unknown"},
    // the same in a later instance, read after the archive was made
    {Archive("<Instances>" + Instance("I1") + "\n" +
       Instance("I2",
         "<Time Id=\"t\"><Name>t</Name><Week Reference=\"W\"/></Time>") +
       "</Instances>"),
      "2:178: <Week> Reference \"W\" unknown"},
    {Archive("<Instances>" +
       Instance("I1", "<Time Id=\"t\"><Name>t</Name></Time><TimeGroups/>") +
       "</Instances>"),
      "1:231: unexpected (out of order?) child <TimeGroups> in <Times>"},
    {Archive("<Instances><Instance Id=\"I1\">\n<MetaData/></Instance>"
             "</Instances>"),
      "1:47: in <Instance>, child <Times> missing or out of order"},
    {Archive("<Instances>" + MissingName + "</Instances>"),
      "1:65: in <MetaData>, child <Name> missing or out of order"},
    {Archive("<Instances><Instance Id=\"I1\"><Times/></Instance>"
             "</Instances>"),
      "1:47: in <Instance>, child <MetaData> missing or out of order"},
  };
  for( auto &c : cases )
  {
    SCOPED_TRACE(c.xml);
    // archive is left uninitialised on purpose: ReadFile itself checks that a failed read sets it
    // to NULL.
    ZOR_ARCHIVE archive;
    EXPECT_EQ(ReadFile(c.xml, &archive), c.error);
    // the whole-tree reader agrees wherever the incremental one does not
    // depend on the order in which elements end
    if( c.error.find("does not lie within") == std::string::npos )
    {
      EXPECT_EQ(ReadString(c.xml, &archive), c.error);
    }
  }
}

// The file reader makes the archive as soon as the first Instance, Solution
// or SolutionGroup ends; what comes after that at the archive or group level
// is refused just as the whole-tree reader refuses it, never dropped.
TEST(ArchiveRead, LateMisplacedChildrenAreRefused)
{
  // A complete first child of the archive. As the test comment says, the archive already exists by
  // the time the misplaced element that follows it is read.
  std::string ins1 = "<Instances>" + Instance("I1") + "</Instances>";
  std::string group = Group("G", 1);
  // Puts an unknown <Foo/> after the group's solution, on a new line, so the error lands at 2:1.
  group.insert(group.find("</SolutionGroup>"), "\n<Foo/>");
  // A second MetaData after the solution, which the group must refuse rather than overwrite.
  std::string group_twice_meta = Group("G", 1);
  group_twice_meta.insert(group_twice_meta.find("</SolutionGroup>"),
    "\n<MetaData/>");
  struct {
    std::string xml, error;
  } cases[] = {
    // archive metadata after the instances would be lost on write-back
    {Archive(ins1 + "\n" + kArchiveMetaData),
      "2:1: unexpected (out of order?) child <MetaData> in "
      "<HighSchoolTimetableArchive>"},
    {Archive(ins1 + "\n<Instances>" + Instance("I2") + "</Instances>"),
      "2:1: unexpected (out of order?) child <Instances> in "
      "<HighSchoolTimetableArchive>"},
    {Archive("<SolutionGroups>" + Group("G", 0) + "</SolutionGroups>\n" + ins1),
      "2:1: unexpected (out of order?) child <Instances> in "
      "<HighSchoolTimetableArchive>"},
    {Archive("<Instances>" + Instance("I1") + "\n<Foo/></Instances>"),
      "2:1: unexpected (out of order?) child <Foo> in <Instances>"},
    {Archive(
       ins1 + "<SolutionGroups>" + Group("G", 0) + "\n<Foo/></SolutionGroups>"),
      "2:1: unexpected (out of order?) child <Foo> in <SolutionGroups>"},
    {Archive(ins1 + "<SolutionGroups>" + group + "</SolutionGroups>"),
      "2:1: unexpected (out of order?) child <Foo> in <SolutionGroup>"},
    {Archive(
       ins1 + "<SolutionGroups>" + group_twice_meta + "</SolutionGroups>"),
      "2:1: unexpected (out of order?) child <MetaData> in <SolutionGroup>"},
    // an archive element that is not the root
    {"<Root>" + Archive(ins1) + "</Root>",
      "1:1: file does not begin with <HighSchoolTimetableArchive>"},
  };
  // Unlike ReaderErrors, every case here is checked against both readers, and both must give the
  // same text.
  for( auto &c : cases )
  {
    SCOPED_TRACE(c.xml);
    ZOR_ARCHIVE archive;
    EXPECT_EQ(ReadFile(c.xml, &archive), c.error);
    EXPECT_EQ(ReadString(c.xml, &archive), c.error);
  }
}

TEST(ArchiveRead, ConstraintsOutOfOrderAreRefused)
{
  // Replaces the 14 characters of "<Constraints/>" with a PreferTimesConstraint followed by an
  // AssignTimeConstraint. The reader refuses this order, reporting the second one at 2:1.
  std::string ins = Instance("I1");
  ins.replace(ins.find("<Constraints/>"), 14,
    "<Constraints>"
    "<PreferTimesConstraint Id=\"p\"/>\n<AssignTimeConstraint Id=\"a\"/>"
    "</Constraints>");
  ZOR_ARCHIVE archive;
  EXPECT_EQ(ReadFile(Archive("<Instances>" + ins + "</Instances>"), &archive),
    "2:1: unexpected (out of order?) child <AssignTimeConstraint> in "
    "<Constraints>");
}

// Truncated input, empty input and mismatched tags. Only the presence of some error is checked
// here, not its wording.
TEST(ArchiveRead, MalformedXmlIsAnError)
{
  ZOR_ARCHIVE archive;
  EXPECT_NE(ReadFile("<HighSchoolTimetableArchive><Instances>", &archive), "");
  EXPECT_NE(ReadFile("", &archive), "");
  EXPECT_NE(ReadString("<a><b></a>", &archive), "");
}

TEST(ArchiveRead, ArchiveWithInstancesAndGroups)
{
  // A valid archive with metadata, two instances and two groups, where G1 holds two solutions and
  // G2 none. The loop checks the same model from the file reader (0) and then the whole-tree
  // reader (1).
  std::string xml = Archive(std::string(kArchiveMetaData) + "<Instances>" +
    Instance("I1") + Instance("I2") + "</Instances><SolutionGroups>" +
    Group("G1", 2) + Group("G2", 0) + "</SolutionGroups>");
  for( int from_string = 0; from_string < 2; from_string++ )
  {
    ZOR_ARCHIVE archive;
    ASSERT_EQ(from_string ? ReadString(xml, &archive) : ReadFile(xml, &archive),
      "");
    EXPECT_STREQ(ZorArchiveId(archive), "A");
    ASSERT_EQ(ZorArchiveInstanceCount(archive), 2);
    EXPECT_STREQ(ZorInstanceId(ZorArchiveInstance(archive, 0)), "I1");
    EXPECT_STREQ(ZorInstanceId(ZorArchiveInstance(archive, 1)), "I2");
    // ZorInstanceArchive's second argument indexes the archives the instance belongs to. Here
    // index 0 must be the archive just read.
    EXPECT_EQ(ZorInstanceArchive(ZorArchiveInstance(archive, 1), 0), archive);
    ASSERT_EQ(ZorArchiveSolnGroupCount(archive), 2);
    ZOR_SOLN_GROUP g1 = ZorArchiveSolnGroup(archive, 0);
    EXPECT_STREQ(ZorSolnGroupId(g1), "G1");
    EXPECT_EQ(ZorSolnGroupArchive(g1), archive);
    EXPECT_STREQ(ZorSolnGroupMetaDataDescription(ZorSolnGroupMetaData(g1)),
      "E");
    // A Publication absent from the group's metadata reads back as NULL, whereas an absent archive
    // Remarks reads back as "" (next check).
    EXPECT_EQ(ZorSolnGroupMetaDataPublication(ZorSolnGroupMetaData(g1)),
      (const char *) NULL);
    EXPECT_STREQ(ZorSolnGroupId(ZorArchiveSolnGroup(archive, 1)), "G2");
    EXPECT_EQ(ZorSolnGroupSolnCount(ZorArchiveSolnGroup(archive, 1)), 0);
    // a missing Remarks is kept as the empty text, and not written back
    EXPECT_STREQ(ZorArchiveMetaDataRemarks(ZorArchiveMetaData(archive)), "");
    std::string out = Write(archive);
    EXPECT_EQ(out.find("Remarks"), std::string::npos);
    EXPECT_NE(out.find("<SolutionGroup Id=\"G2\">"), std::string::npos);
  }
}

TEST(ArchiveRead, CallbacksFollowTheFile)
{
  // Each callback appends one line to the Log. The lambdas capture nothing, so they convert to
  // plain function pointers and reach the log through impl.
  struct Log {
    std::vector<std::string> events;
  } log;
  // Records the instance count at the moment the archive is made. "archive+1" in the first case
  // shows this happens after I1 ends and before I2 is read.
  auto archive_begin = [](ZOR_ARCHIVE a, void *impl) {
    ((Log *) impl)
      ->events.push_back(
        "archive+" + std::to_string(ZorArchiveInstanceCount(a)));
  };
  // Records the number of solution groups once the archive ends. It is 2 in the first two cases.
  auto archive_end = [](ZOR_ARCHIVE a, void *impl) {
    ((Log *) impl)
      ->events.push_back(
        "archive-" + std::to_string(ZorArchiveSolnGroupCount(a)));
  };
  auto group_begin = [](ZOR_SOLN_GROUP g, void *impl) {
    ((Log *) impl)->events.push_back(std::string("group+") + ZorSolnGroupId(g));
  };
  auto group_end = [](ZOR_SOLN_GROUP g, void *impl) {
    ((Log *) impl)->events.push_back(std::string("group-") + ZorSolnGroupId(g));
  };
  struct {
    std::string xml;
    std::vector<std::string> expected;
  } cases[] = {
    {Archive("<Instances>" + Instance("I1") + Instance("I2") +
       "</Instances><SolutionGroups>" + Group("G1", 2) + Group("G2", 0) +
       "</SolutionGroups>"),
      {"archive+1", "group+G1", "group-G1", "group+G2", "group-G2",
        "archive-2"}},
    // no instances: the archive is made when the first group ends
    {Archive("<SolutionGroups>" + Group("G1", 0) + Group("G2", 0) +
       "</SolutionGroups>"),
      {"archive+0", "group+G1", "group-G1", "group+G2", "group-G2",
        "archive-2"}},
    {Archive(kArchiveMetaData), {"archive+0", "archive-0"}},
  };
  for( auto &c : cases )
  {
    log.events.clear();
    FILE *fp = fmemopen((void *) c.xml.data(), c.xml.size(), "r");
    ZOR_ARCHIVE archive;
    YatErrorRecord ke = NULL;
    // Unlike ReadFile, the first flag here is false and the leftover pointers are NULL. &log is
    // passed as impl for the callbacks.
    ASSERT_TRUE(
      ZorArchiveReadIncremental(fp, &archive, &ke, false, true, NULL, NULL,
        NULL, archive_begin, archive_end, group_begin, group_end, NULL, &log))
      << ErrorText(ke);
    fclose(fp);
    EXPECT_EQ(log.events, c.expected) << c.xml;
  }
}

TEST(ArchiveRead, LeftoverAfterTheArchive)
{
  // Whatever follows the archive's end tag must come back verbatim, even a comment and text that
  // is not XML. An empty tail gives "", overwriting the "unset" marker.
  struct {
    std::string tail, leftover;
  } cases[] = {
    {"\n<!-- trailing --> not xml at all",
      "\n<!-- trailing --> not xml at all"},
    {"", ""},
  };
  for( auto &c : cases )
  {
    ZOR_ARCHIVE archive;
    std::string leftover = "unset";
    EXPECT_EQ(
      ReadFile(Archive("<Instances>" + Instance("I1") + "</Instances>") +
          c.tail,
        &archive, &leftover),
      "");
    EXPECT_EQ(leftover, c.leftover);
  }
  // a blank inside the end tag, and the raw end label inside a comment
  ZOR_ARCHIVE archive;
  std::string leftover;
  // The end label inside the comment must not end the archive early. The end tag with a blank
  // before '>' must still be recognised, leaving exactly "tail". This root has no Id attribute.
  EXPECT_EQ(ReadFile("<HighSchoolTimetableArchive><!-- "
                     "</HighSchoolTimetableArchive> --><Instances>" +
                Instance("I1") +
                "</Instances></HighSchoolTimetableArchive >tail",
              &archive, &leftover),
    "");
  EXPECT_EQ(ZorArchiveInstanceCount(archive), 1);
  EXPECT_EQ(leftover, "tail");
}

/*****************************************************************************/
/*                                                                           */
/*  Writing                                                                  */
/*                                                                           */
/*****************************************************************************/

namespace {

// A small archive of times and time groups made through the interface.
ZOR_ARCHIVE MakeTimesArchive()
{
  // The description "desc <&>" checks escaping on write and unescaping on read. Remarks "r" is
  // present, so it is written.
  ZOR_ARCHIVE archive = ZorArchiveMake("Arch",
    ZorArchiveMetaDataMake("n", "c", "d", "desc <&>", "r"));
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("Inst",
    ZorInstanceMetaDataMake("name", "contributor", "date", "country",
      "description", NULL));
  // The groups are made in the order Day, ordinary, Week, which differs from the order W, D, G in
  // which both the writer and the reader lay them out.
  ZOR_TIME_GROUP d, w, g;
  EXPECT_TRUE(ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_DAY, "D", "Day", &d));
  EXPECT_TRUE(
    ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_ORDINARY, "G", "Grp", &g));
  EXPECT_TRUE(ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_WEEK, "W", "Week", &w));
  static const char *ids[] = {"t0", "t1", "t2", "t3"};
  // t0 and t1 (i < 2) join D, the odd times t1 and t3 join G, and all four join W. For example, t1
  // ends up in D, G and W, while t2 is in W only.
  for( int i = 0; i < 4; i++ )
  {
    ZOR_TIME t;
    EXPECT_TRUE(ZorTimeMake(ins, ids[i], ids[i], false, &t));
    if( i < 2 )
      ZorTimeGroupAddTime(d, t);
    if( i % 2 == 1 )
      ZorTimeGroupAddTime(g, t);
    ZorTimeGroupAddTime(w, t);
  }
  // The instance is finished before it is added to the archive.
  ZorInstanceMakeEnd(ins, false);
  EXPECT_TRUE(ZorArchiveAddInstance(archive, ins));
  ZOR_SOLN_GROUP sg;
  // Publication "pub" is kept. The empty Remarks is not written, so it reads back as NULL, as
  // checked further down.
  EXPECT_TRUE(ZorSolnGroupMake(archive, "SG",
    ZorSolnGroupMetaDataMake("c", "d", "e", "pub", ""), &sg));
  return archive;
}

// The times model of an archive's first instance, as text.
std::string TimesModel(ZOR_ARCHIVE archive)
{
  // Text of the form "Id: gid/name/kind{t,...,} ... t t". The kind is printed as an integer, which
  // the expected text shows as 1 for Week, 2 for Day and 0 for an ordinary group.
  ZOR_INSTANCE ins = ZorArchiveInstance(archive, 0);
  std::string res = std::string(ZorInstanceId(ins)) + ":";
  for( int i = 0; i < ZorInstanceTimeGroupCount(ins); i++ )
  {
    ZOR_TIME_GROUP tg = ZorInstanceTimeGroup(ins, i);
    res += std::string(" ") + ZorTimeGroupId(tg) + "/" + ZorTimeGroupName(tg) +
      "/" + std::to_string(ZorTimeGroupKind(tg)) + "{";
    for( int j = 0; j < ZorTimeGroupTimeCount(tg); j++ )
      res += std::string(ZorTimeId(ZorTimeGroupTime(tg, j))) + ",";
    res += "}";
  }
  for( int i = 0; i < ZorInstanceTimeCount(ins); i++ )
    res += std::string(" ") + ZorTimeId(ZorInstanceTime(ins, i));
  return res;
}

} // namespace

TEST(ArchiveWrite, TimesArchiveWritesBackToTheSameModel)
{
  ZOR_ARCHIVE archive = MakeTimesArchive();
  // Writing twice must give identical text, so writing does not change the model.
  std::string out = Write(archive);
  EXPECT_EQ(Write(archive), out);
  ZOR_ARCHIVE again;
  ASSERT_EQ(ReadFile(out, &again), "");
  // the reader makes Weeks, then Days, then TimeGroups
  EXPECT_EQ(TimesModel(again),
    "Inst: W/Week/1{t0,t1,t2,t3,} "
    "D/Day/2{t0,t1,} G/Grp/0{t1,t3,} t0 t1 t2 t3");
  // so written again, t0 and t1 name their Week directly; from there on the
  // text is a fixed point
  std::string out2 = Write(again);
  // After the reread, W is the first group, so t0 and t1 now write a direct Week reference
  // followed by their Day. The 10 blanks are the indentation inside <Time>.
  EXPECT_NE(out2.find("<Week Reference=\"W\"/>\n          <Day"),
    std::string::npos);
  ZOR_ARCHIVE third;
  ASSERT_EQ(ReadFile(out2, &third), "");
  // Reading and writing out2 reproduces it exactly, which makes it the fixed point.
  EXPECT_EQ(Write(third), out2);
  EXPECT_STREQ(ZorArchiveMetaDataDescription(ZorArchiveMetaData(again)),
    "desc <&>");
  ZOR_SOLN_GROUP sg;
  ASSERT_TRUE(ZorArchiveRetrieveSolnGroup(again, "SG", &sg));
  EXPECT_STREQ(ZorSolnGroupMetaDataPublication(ZorSolnGroupMetaData(sg)),
    "pub");
  EXPECT_EQ(ZorSolnGroupMetaDataRemarks(ZorSolnGroupMetaData(sg)),
    (const char *) NULL);
  // The header lists Week, Day, then TimeGroup. Each time writes its Day first, then a TimeGroups
  // list: t0 names D and W, t1 names D with G and W, t2 names only Week W, and t3 names G and W.
  // The group's metadata has Publication but no Remarks.
  EXPECT_EQ(out,
    "<HighSchoolTimetableArchive Id=\"Arch\">\n"
    "  <MetaData>\n"
    "    <Name>n</Name>\n"
    "    <Contributor>c</Contributor>\n"
    "    <Date>d</Date>\n"
    "    <Description>desc &lt;&amp;&gt;</Description>\n"
    "    <Remarks>r</Remarks>\n"
    "  </MetaData>\n"
    "  <Instances>\n"
    "    <Instance Id=\"Inst\">\n"
    "      <MetaData>\n"
    "        <Name>name</Name>\n"
    "        <Contributor>contributor</Contributor>\n"
    "        <Date>date</Date>\n"
    "        <Country>country</Country>\n"
    "        <Description>description</Description>\n"
    "      </MetaData>\n"
    "      <Times>\n"
    "        <TimeGroups>\n"
    "          <Week Id=\"W\"><Name>Week</Name></Week>\n"
    "          <Day Id=\"D\"><Name>Day</Name></Day>\n"
    "          <TimeGroup Id=\"G\"><Name>Grp</Name></TimeGroup>\n"
    "        </TimeGroups>\n"
    "        <Time Id=\"t0\">\n"
    "          <Name>t0</Name>\n"
    "          <Day Reference=\"D\"/>\n"
    "          <TimeGroups>\n"
    "            <TimeGroup Reference=\"W\"/>\n"
    "          </TimeGroups>\n"
    "        </Time>\n"
    "        <Time Id=\"t1\">\n"
    "          <Name>t1</Name>\n"
    "          <Day Reference=\"D\"/>\n"
    "          <TimeGroups>\n"
    "            <TimeGroup Reference=\"G\"/>\n"
    "            <TimeGroup Reference=\"W\"/>\n"
    "          </TimeGroups>\n"
    "        </Time>\n"
    "        <Time Id=\"t2\">\n"
    "          <Name>t2</Name>\n"
    "          <Week Reference=\"W\"/>\n"
    "        </Time>\n"
    "        <Time Id=\"t3\">\n"
    "          <Name>t3</Name>\n"
    "          <TimeGroups>\n"
    "            <TimeGroup Reference=\"G\"/>\n"
    "            <TimeGroup Reference=\"W\"/>\n"
    "          </TimeGroups>\n"
    "        </Time>\n"
    "      </Times>\n"
    "      <Resources>\n"
    "        <ResourceTypes/>\n"
    "      </Resources>\n"
    "      <Events/>\n"
    "      <Constraints/>\n"
    "    </Instance>\n"
    "  </Instances>\n"
    "  <SolutionGroups>\n"
    "    <SolutionGroup Id=\"SG\">\n"
    "      <MetaData>\n"
    "        <Contributor>c</Contributor>\n"
    "        <Date>d</Date>\n"
    "        <Description>e</Description>\n"
    "        <Publication>pub</Publication>\n"
    "      </MetaData>\n"
    "    </SolutionGroup>\n"
    "  </SolutionGroups>\n"
    "</HighSchoolTimetableArchive>\n");
}

TEST(ArchiveWrite, HeaderOnlyAndSingleGroupWriters)
{
  // No instances and no groups, so neither <Instances> nor <SolutionGroups> is written. Remarks is
  // NULL and is also omitted.
  ZOR_ARCHIVE bare =
    ZorArchiveMake("Bare", ZorArchiveMetaDataMake("n", "c", "d", "e", NULL));
  EXPECT_EQ(Write(bare),
    "<HighSchoolTimetableArchive Id=\"Bare\">\n"
    "  <MetaData>\n    <Name>n</Name>\n    <Contributor>c</Contributor>\n"
    "    <Date>d</Date>\n    <Description>e</Description>\n"
    "  </MetaData>\n</HighSchoolTimetableArchive>\n");
  // With no Id and no metadata, only a self-closing root is written.
  EXPECT_EQ(Write(ZorArchiveMake(NULL, NULL)),
    "<HighSchoolTimetableArchive/>\n");

  ZOR_ARCHIVE archive = MakeTimesArchive();
  ZOR_SOLN_GROUP other;
  ASSERT_TRUE(ZorSolnGroupMake(archive, "Other",
    ZorSolnGroupMetaDataMake("c", "d", "e", NULL, NULL), &other));
  // Writes the archive with only the group "Other". SG, also in this archive, must not appear.
  std::string one = Capture(
    [&](FILE *fp) { ZorArchiveWriteSolnGroup(archive, other, true, fp); });
  EXPECT_EQ(one.find("\"SG\""), std::string::npos);
  EXPECT_NE(one.find("<SolutionGroup Id=\"Other\">"), std::string::npos);
  // Must equal the full output cut just before the SolutionGroups element, followed by the closing
  // root tag.
  std::string none =
    Capture([&](FILE *fp) { ZorArchiveWriteWithoutSolnGroups(archive, fp); });
  std::string full = Write(archive);
  EXPECT_EQ(none,
    full.substr(0, full.find("  <SolutionGroups>")) +
      "</HighSchoolTimetableArchive>\n");
}

TEST(ArchiveWriteDeathTest, MissingFieldsAbort)
{
  // A NULL Name is accepted when the metadata is made, but writing aborts. EXPECT_DEATH runs each
  // write in a child process.
  ZOR_ARCHIVE a =
    ZorArchiveMake("A", ZorArchiveMetaDataMake(NULL, "c", "d", "e", NULL));
  EXPECT_DEATH(Write(a),
    "ZOR error: ZorArchiveWrite: Name missing in archive MetaData");
  // A group with NULL metadata is accepted by ZorSolnGroupMake, and writing it aborts.
  ZOR_ARCHIVE b = ZorArchiveMake("B", NULL);
  ZOR_SOLN_GROUP sg;
  ASSERT_TRUE(ZorSolnGroupMake(b, "G", NULL, &sg));
  EXPECT_DEATH(Write(b), "ZorArchiveWrite: MetaData missing in SolutionGroup");
  ZOR_ARCHIVE c = ZorArchiveMake("C", NULL);
  ASSERT_TRUE(ZorSolnGroupMake(c, NULL,
    ZorSolnGroupMetaDataMake("c", "d", "e", NULL, NULL), &sg));
  EXPECT_DEATH(Write(c), "ZorArchiveWrite: Id missing in SolutionGroup");
  ZOR_ARCHIVE d = ZorArchiveMake("D", NULL);
  // An instance with no Id is accepted by ZorArchiveAddInstance but aborts on write. The double
  // blank in the expected message is matched as it stands.
  ZOR_INSTANCE ins = ZorInstanceMakeBegin(NULL, NULL);
  ZorInstanceMakeEnd(ins, false);
  ASSERT_TRUE(ZorArchiveAddInstance(d, ins));
  EXPECT_DEATH(Write(d), "ZorArchiveWrite:  Id missing in Instance");
  // sg belongs to archive c, not a, so writing it as part of a aborts.
  EXPECT_DEATH(
    Capture([&](FILE *fp) { ZorArchiveWriteSolnGroup(a, sg, false, fp); }),
    "ZorArchiveWriteSolnGroup:  soln_group not in archive");
}

/*****************************************************************************/
/*                                                                           */
/*  Archives and solution groups                                             */
/*                                                                           */
/*****************************************************************************/

TEST(ArchiveInstances, AddRetrieveAndDelete)
{
  // a and b have no Id and are both accepted. c2 repeats c's Id "C", so it is refused and is
  // linked to no archive.
  ZOR_ARCHIVE archive = ZorArchiveMake(NULL, NULL);
  ZOR_INSTANCE a = ZorInstanceMakeBegin(NULL, NULL);
  ZOR_INSTANCE b = ZorInstanceMakeBegin(NULL, NULL);
  ZOR_INSTANCE c = ZorInstanceMakeBegin("C", NULL);
  ZOR_INSTANCE c2 = ZorInstanceMakeBegin("C", NULL);
  // instances without Id are never refused; a repeated Id is
  EXPECT_TRUE(ZorArchiveAddInstance(archive, a));
  EXPECT_TRUE(ZorArchiveAddInstance(archive, b));
  EXPECT_TRUE(ZorArchiveAddInstance(archive, c));
  EXPECT_FALSE(ZorArchiveAddInstance(archive, c2));
  EXPECT_EQ(ZorArchiveInstanceCount(archive), 3);
  EXPECT_EQ(ZorInstanceArchiveCount(c2), 0);
  ZOR_INSTANCE found;
  ASSERT_TRUE(ZorArchiveRetrieveInstance(archive, "C", &found));
  EXPECT_EQ(found, c);

  // Deleting b keeps the remaining order a, c and unlinks b from the archive.
  ZorArchiveDeleteInstance(archive, b);
  EXPECT_EQ(ZorArchiveInstanceCount(archive), 2);
  EXPECT_EQ(ZorArchiveInstance(archive, 0), a);
  EXPECT_EQ(ZorArchiveInstance(archive, 1), c);
  EXPECT_EQ(ZorInstanceArchiveCount(b), 0);
  // Deleting c frees its Id, so c2 can now be added and records this archive.
  ZorArchiveDeleteInstance(archive, c);
  EXPECT_FALSE(ZorArchiveRetrieveInstance(archive, "C", &found));
  // the Id is free again
  EXPECT_TRUE(ZorArchiveAddInstance(archive, c2));
  EXPECT_EQ(ZorInstanceArchive(c2, 0), archive);
  // b is no longer in the archive, so deleting it again aborts.
  EXPECT_DEATH(ZorArchiveDeleteInstance(archive, b),
    "ZOR error: ZorArchiveDeleteInstance: ins not in archive");
}

TEST(ArchiveSolnGroups, MakeAndRetrieve)
{
  ZOR_ARCHIVE archive = ZorArchiveMake("A", NULL);
  ZOR_SOLN_GROUP g1, g2;
  static ZOR_SOLN_GROUP loose; // groups live until the program ends
  EXPECT_TRUE(ZorSolnGroupMake(archive, "G", NULL, &g1));
  // A repeated Id is refused, and the out-parameter is set to NULL.
  EXPECT_FALSE(ZorSolnGroupMake(archive, "G", NULL, &g2));
  EXPECT_EQ(g2, (ZOR_SOLN_GROUP) NULL);
  // Groups without Id never clash, so both are added and the count reaches 3.
  EXPECT_TRUE(ZorSolnGroupMake(archive, NULL, NULL, &g2));
  EXPECT_TRUE(ZorSolnGroupMake(archive, NULL, NULL, &g2));
  EXPECT_EQ(ZorArchiveSolnGroupCount(archive), 3);
  // a group without archive is added nowhere and never refused
  EXPECT_TRUE(ZorSolnGroupMake(NULL, "G", NULL, &loose));
  EXPECT_EQ(ZorSolnGroupArchive(loose), (ZOR_ARCHIVE) NULL);
  EXPECT_EQ(ZorArchiveSolnGroupCount(archive), 3);
  ZOR_SOLN_GROUP found;
  ASSERT_TRUE(ZorArchiveRetrieveSolnGroup(archive, "G", &found));
  EXPECT_EQ(found, g1);
  EXPECT_FALSE(ZorArchiveRetrieveSolnGroup(archive, "H", &found));
}

TEST(ArchiveSolnGroups, SolutionsLeaveWithTheirInstance)
{
  // g1 holds a1, bs and a2. g2 holds a1 and a2, so a solution may sit in several groups.
  ZOR_ARCHIVE archive = ZorArchiveMake("A", NULL);
  ZOR_INSTANCE a = ZorInstanceMakeBegin("a", NULL);
  ZOR_INSTANCE b = ZorInstanceMakeBegin("b", NULL);
  ZorInstanceMakeEnd(a, false);
  ZorInstanceMakeEnd(b, false);
  ASSERT_TRUE(ZorArchiveAddInstance(archive, a));
  ASSERT_TRUE(ZorArchiveAddInstance(archive, b));
  ZOR_SOLN_GROUP g1, g2;
  ASSERT_TRUE(ZorSolnGroupMake(archive, "G1", NULL, &g1));
  ASSERT_TRUE(ZorSolnGroupMake(archive, "G2", NULL, &g2));
  ZOR_SOLN a1 = ZorSolnMake(a), bs = ZorSolnMake(b), a2 = ZorSolnMake(a);
  ZorSolnGroupAddSoln(g1, a1);
  ZorSolnGroupAddSoln(g1, bs);
  ZorSolnGroupAddSoln(g1, a2);
  ZorSolnGroupAddSoln(g2, a1);
  ZorSolnGroupAddSoln(g2, a2);

  // Deleting instance a removes a1 and a2 from every group: g1 keeps only bs and g2 becomes empty.
  ZorArchiveDeleteInstance(archive, a);
  ASSERT_EQ(ZorSolnGroupSolnCount(g1), 1);
  EXPECT_EQ(ZorSolnGroupSoln(g1, 0), bs);
  EXPECT_EQ(ZorSolnGroupSolnCount(g2), 0);

  // a solution of an instance the archive no longer holds is refused, and
  // so is one given to a group without archive
  EXPECT_DEATH(ZorSolnGroupAddSoln(g2, a1),
    "ZOR error: ZorSolnGroupAddSoln: "
    "soln's instance is not in soln_group's archive");
  static ZOR_SOLN_GROUP loose; // groups live until the program ends
  ASSERT_TRUE(ZorSolnGroupMake(NULL, NULL, NULL, &loose));
  // A group with no archive refuses any solution, even bs whose instance is still in an archive.
  EXPECT_DEATH(ZorSolnGroupAddSoln(loose, bs),
    "soln's instance is not in soln_group's archive");

  // Removing bs empties g1, and a second removal of the same solution aborts.
  ZorSolnGroupDeleteSoln(g1, bs);
  EXPECT_EQ(ZorSolnGroupSolnCount(g1), 0);
  EXPECT_DEATH(ZorSolnGroupDeleteSoln(g1, bs),
    "ZorSolnGroupDeleteSoln: soln not present");
  // The solutions outlive their removal from the groups and are deleted explicitly here.
  ZorSolnDelete(a1);
  ZorSolnDelete(a2);
  ZorSolnDelete(bs);
}
