// Tests of instances: finalisation, queries, constraint densities and the
// XHSTT Instance and MetaData elements.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "zor/zor.h"
#include "tests/support/test_support.h"

namespace {

using zor_test::Capture;

// Every Instance that Read builds gets this MetaData with all five required children and no
// Remarks, which is why ReadsEverySection expects a NULL Remarks.
const char *kMetaData =
  "<MetaData><Name>N</Name><Contributor>C</Contributor>"
  "<Date>D</Date><Country>X</Country><Description>E</Description>"
  "</MetaData>";

// Reads an Instance element made of the given sections; on failure returns
// the error as "line:col: message" and leaves *ins as the reader left it.
std::string Read(const std::string &sections, ZOR_INSTANCE *ins,
  bool infer = false)
{
  // Callers pass the sections in the order Times, Resources, Events, Constraints; the reader
  // reports any section missing or out of that order as an error.
  std::string xml =
    "<Instance Id=\"I\">" + std::string(kMetaData) + sections + "</Instance>";
  YatElt elt;
  YatErrorRecord ke = NULL;
  // The XML itself must always parse; every error checked by these tests comes from building the
  // instance, not from reading the text.
  EXPECT_TRUE(YatReadString(xml.c_str(), &elt, &ke)) << xml;
  std::string res;
  // infer is passed straight through; only ReadsEverySection sets it, and it then expects
  // partitions on every resource type.
  if( !ZorInstanceMakeFromYat(elt, infer, ins, &ke) )
  {
    res = std::to_string(YatErrorLineNum(ke)) + ":" +
      std::to_string(YatErrorColNum(ke)) + ": " + YatErrorString(ke);
    // The line, column and message are copied into res before the record is freed.
    YatErrorFree(ke);
  }
  // Tests query the instance's Id and Name after this call, so the instance does not depend on the
  // element tree after it is freed.
  YatFree(elt, true, true);
  return res;
}

// Output starts at column 0 and indents two spaces per level, as the expected text in
// MetaDataReadAndWrite shows.
std::string WriteInstance(ZOR_INSTANCE ins)
{
  return Capture([&](FILE *fp) {
    YatFile kf = YatMakeFile(fp, 0, 2);
    ZorInstanceWrite(ins, kf);
    YatFileFree(kf);
  });
}

// Three times; types Teacher and Room, each with a group G; five resources.
const char *kTimes =
  "<Times><Time Id=\"t0\"><Name>0</Name></Time>"
  "<Time Id=\"t1\"><Name>1</Name></Time><Time Id=\"t2\"><Name>2</Name>"
  "</Time></Times>";
// Resources are listed a, b, r1, r2, r3, so their instance indexes run 0 to 4 across both types;
// only r1 belongs to a group.
const char *kResources =
  "<Resources><ResourceTypes>"
  "<ResourceType Id=\"Teacher\"><Name>T</Name></ResourceType>"
  "<ResourceType Id=\"Room\"><Name>R</Name></ResourceType></ResourceTypes>"
  "<ResourceGroups><ResourceGroup Id=\"G\"><Name>g</Name>"
  "<ResourceType Reference=\"Room\"/></ResourceGroup>"
  "<ResourceGroup Id=\"G2\"><Name>g</Name>"
  "<ResourceType Reference=\"Teacher\"/></ResourceGroup></ResourceGroups>"
  "<Resource Id=\"a\"><Name>a</Name><ResourceType Reference=\"Teacher\"/>"
  "</Resource>"
  "<Resource Id=\"b\"><Name>b</Name><ResourceType Reference=\"Teacher\"/>"
  "</Resource>"
  "<Resource Id=\"r1\"><Name>r1</Name><ResourceType Reference=\"Room\"/>"
  "<ResourceGroups><ResourceGroup Reference=\"G\"/></ResourceGroups>"
  "</Resource>"
  "<Resource Id=\"r2\"><Name>r2</Name><ResourceType Reference=\"Room\"/>"
  "</Resource>"
  "<Resource Id=\"r3\"><Name>r3</Name><ResourceType Reference=\"Room\"/>"
  "</Resource></Resources>";
// Three events, one at a preassigned time; four event resources, one
// preassigned.
const char *kEvents =
  "<Events>"
  "<Event Id=\"e1\"><Name>e1</Name><Duration>2</Duration>"
  "<Time Reference=\"t0\"/><Resources><Resource Reference=\"a\"/>"
  "<Resource><Role>room</Role><ResourceType Reference=\"Room\"/></Resource>"
  "</Resources></Event>"
  "<Event Id=\"e2\"><Name>e2</Name><Duration>1</Duration><Resources>"
  "<Resource><Role>t</Role><ResourceType Reference=\"Teacher\"/></Resource>"
  "<Resource><Role>room</Role><ResourceType Reference=\"Room\"/></Resource>"
  "</Resources></Event>"
  "<Event Id=\"e3\"><Name>e3</Name><Duration>3</Duration></Event>"
  "</Events>";

} // namespace

// An instance with no times, resources or events can still be finalised, and it gets an empty full
// time group, an empty full event group and a neighbourhood.
TEST(Instance, WithoutTimesFinalises)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  EXPECT_FALSE(ZorInstanceComplete(ins));
  // Completeness only changes here: before this call the instance reports itself as incomplete.
  ZorInstanceMakeEnd(ins, true);
  EXPECT_TRUE(ZorInstanceComplete(ins));
  EXPECT_EQ(ZorTimeGroupTimeCount(ZorInstanceFullTimeGroup(ins)), 0);
  EXPECT_NE(ZorInstanceSingletonTimeGroupNeighbourhood(ins),
    (ZOR_TIME_GROUP_NHOOD) NULL);
  EXPECT_EQ(ZorInstanceMaxEventDuration(ins), 0);
  EXPECT_EQ(ZorEventGroupEventCount(ZorInstanceFullEventGroup(ins)), 0);
}

TEST(Instance, ReadsEverySection)
{
  ZOR_INSTANCE ins;
  ASSERT_EQ(Read(std::string(kTimes) + kResources + kEvents + "<Constraints/>",
              &ins, true),
    "");
  EXPECT_TRUE(ZorInstanceComplete(ins));
  EXPECT_STREQ(ZorInstanceId(ins), "I");
  EXPECT_STREQ(ZorInstanceName(ins), "N");
  EXPECT_EQ(ZorInstanceMetaDataRemarks(ZorInstanceMetaData(ins)),
    (const char *) NULL);
  EXPECT_EQ(ZorInstanceTimeCount(ins), 3);
  EXPECT_EQ(ZorInstanceResourceTypeCount(ins), 2);
  EXPECT_EQ(ZorInstanceResourceCount(ins), 5);
  EXPECT_EQ(ZorInstanceEventCount(ins), 3);
  EXPECT_EQ(ZorInstanceEventResourceCount(ins), 4);
  EXPECT_EQ(ZorInstanceMaxEventDuration(ins), 3);
  EXPECT_EQ(MArraySize(*ZorInstanceEventsArray(ins)), 3);
  EXPECT_EQ(ZorEventGroupEventCount(ZorInstanceFullEventGroup(ins)), 3);
  ZOR_RESOURCE r;
  ASSERT_TRUE(ZorInstanceRetrieveResource(ins, "r2", &r));
  // Instance indexes count all resources in file order regardless of type: a=0, b=1, r1=2, r2=3.
  EXPECT_EQ(ZorResourceInstanceIndex(r), 3);
  EXPECT_FALSE(ZorInstanceRetrieveResource(ins, "zz", &r));
  // partitions were inferred for every type
  for( int i = 0; i < ZorInstanceResourceTypeCount(ins); i++ )
    EXPECT_TRUE(ZorResourceTypeHasPartitions(ZorInstanceResourceType(ins, i)));
  EXPECT_GT(ZorInstancePartitionCount(ins), 0);
}

// A group Id used by two types is found through the type made first.
TEST(Instance, ResourceGroupLookupTakesTheFirstType)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  ZOR_RESOURCE_TYPE t1, t2;
  ZOR_RESOURCE_GROUP g1, g2, found;
  ASSERT_TRUE(ZorResourceTypeMake(ins, "T1", "t1", false, &t1));
  ASSERT_TRUE(ZorResourceTypeMake(ins, "T2", "t2", false, &t2));
  // The group of t2 is made before the group of t1 with the same Id, so a result of g1 shows the
  // search goes by type order rather than by the order in which groups were made.
  ASSERT_TRUE(ZorResourceGroupMake(t2, "G", "g", false, &g2));
  ASSERT_TRUE(ZorResourceGroupMake(t1, "G", "g", false, &g1));
  ASSERT_TRUE(ZorInstanceRetrieveResourceGroup(ins, "G", &found));
  EXPECT_EQ(found, g1);
  EXPECT_FALSE(ZorInstanceRetrieveResourceGroup(ins, "H", &found));
  // Type indexes follow creation order: T1 is 0 and T2 is 1.
  EXPECT_EQ(ZorResourceTypeIndex(t2), 1);
  ZOR_RESOURCE_TYPE rt;
  ASSERT_TRUE(ZorInstanceRetrieveResourceType(ins, "T2", &rt));
  EXPECT_EQ(rt, t2);
}

// Each case gives the expected error and the counts in the partly built instance; a times count of
// -1 means the reader returns no instance at all.
TEST(Instance, ReadErrorsKeepWhatWasBuilt)
{
  struct {
    std::string sections, error;
    int times, resources, events;
  } cases[] = {
    {std::string(kTimes) + kResources +
        "<Events>\n<Event Id=\"e\">"
        "<Name>e</Name><Duration>1</Duration><Time Reference=\"x\"/></Event>"
        "</Events><Constraints/>",
      "2:51: in <Time>, Reference \"x\" unknown", 3, 5, 0},
    {std::string(kTimes) + "<Resources/><Events/><Constraints/>",
      "1:263: in <Resources>, child <ResourceTypes> missing or out of order", 3,
      0, 0},
    {std::string(kTimes) + kResources +
        "<Events/><Constraints>\n"
        "<PreferTimesConstraint/><AssignTimeConstraint/></Constraints>",
      "2:25: unexpected (out of order?) child <AssignTimeConstraint> in "
      "<Constraints>",
      3, 5, 0},
    {"<Times/><Resources><ResourceTypes/></Resources><Events/>",
      "1:1: in <Instance>, child <Constraints> missing or out of order", -1, -1,
      -1},
  };
  for( auto &c : cases )
  {
    ZOR_INSTANCE ins;
    EXPECT_EQ(Read(c.sections, &ins), c.error) << c.sections;
    if( c.times < 0 )
    {
      EXPECT_EQ(ins, (ZOR_INSTANCE) NULL);
      continue;
    }
    ASSERT_NE(ins, (ZOR_INSTANCE) NULL);
    // A partly built instance keeps what was read before the error but is never complete; in the
    // first case the failing event is not counted.
    EXPECT_FALSE(ZorInstanceComplete(ins));
    EXPECT_EQ(ZorInstanceTimeCount(ins), c.times);
    EXPECT_EQ(ZorInstanceResourceCount(ins), c.resources);
    EXPECT_EQ(ZorInstanceEventCount(ins), c.events);
  }
}

TEST(Instance, ConstraintDensities)
{
  ZOR_INSTANCE ins;
  ASSERT_EQ(
    Read(std::string(kTimes) + kResources + kEvents + "<Constraints/>", &ins),
    "");
  // Totals are nonzero even though the Constraints section is empty, while every count is zero.
  int totals[16] = {3, 2, 3, 3, 3, 2, 3, 3, 3, 3, 5, 5, 5, 5, 5, 5};
  for( int tag = 0; tag < 16; tag++ )
  {
    EXPECT_EQ(ZorInstanceConstraintDensityTotal(ins, tag), totals[tag])
      << "tag " << tag;
    EXPECT_EQ(ZorInstanceConstraintDensityCount(ins, tag), 0);
  }
}

// Constraints are made in the order p1, a, p2, d but are written grouped by kind, and within one
// kind in the order they were made.
TEST(Instance, WriteSortsConstraintsByTagForGood)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I",
    ZorInstanceMetaDataMake("n", "c", "d", "x", "e", ""));
  ZOR_PREFER_TIMES_CONSTRAINT p;
  ZOR_ASSIGN_RESOURCE_CONSTRAINT a;
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT d;
  ASSERT_TRUE(ZorPreferTimesConstraintMake(ins, "p1", "p1", true, 1,
    ZOR_LINEAR_COST_FUNCTION, 0, &p));
  ASSERT_TRUE(ZorAssignResourceConstraintMake(ins, "a", "a", true, 1,
    ZOR_LINEAR_COST_FUNCTION, "role", &a));
  ASSERT_TRUE(ZorPreferTimesConstraintMake(ins, "p2", "p2", false, 2,
    ZOR_STEP_COST_FUNCTION, 0, &p));
  ASSERT_TRUE(ZorDistributeSplitEventsConstraintMake(ins, "d", "d", true, 1,
    ZOR_LINEAR_COST_FUNCTION, 1, 0, 2, &d));
  ZorInstanceMakeEnd(ins, false);
  std::string out = WriteInstance(ins);
  size_t pa = out.find("Id=\"a\""), pd = out.find("Id=\"d\""),
         p1 = out.find("Id=\"p1\""), p2 = out.find("Id=\"p2\"");
  ASSERT_NE(p2, std::string::npos);
  EXPECT_TRUE(pa < pd && pd < p1 && p1 < p2) << out;
  const char *order[] = {"a", "d", "p1", "p2"};
  // Indexes keep creation order (p1=0, a=1, p2=2, d=3), while ZorInstanceConstraint returns the
  // constraints in the order they are written.
  int indexes[] = {1, 3, 0, 2};
  for( int i = 0; i < 4; i++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(ins, i);
    EXPECT_STREQ(ZorConstraintId(c), order[i]);
    EXPECT_EQ(ZorConstraintIndex(c), indexes[i]);
  }
  ZOR_CONSTRAINT c;
  ASSERT_TRUE(ZorInstanceRetrieveConstraint(ins, "p2", &c));
  EXPECT_EQ(ZorConstraintIndex(c), 2);
  // no TimeGroups, ResourceGroups or EventGroups; an empty ResourceTypes;
  // an empty Remarks is not written
  EXPECT_EQ(out.find("Groups"), std::string::npos);
  EXPECT_NE(out.find("<ResourceTypes/>"), std::string::npos);
  EXPECT_EQ(out.find("Remarks"), std::string::npos);
  // Writing a second time gives the same text, so the order set up by the first write is kept.
  EXPECT_EQ(WriteInstance(ins), out);
}

TEST(Instance, WriteOmitsEmptyGroupSections)
{
  ZOR_INSTANCE ins;
  std::string resources = kResources;
  // the same resources without any resource group
  resources.erase(resources.find("<ResourceGroups>"),
    resources.find("</ResourceGroups>") + 17 -
      resources.find("<ResourceGroups>"));
  // The first erase removed the top-level group list, so this second one removes r1's own
  // membership list; 17 is the length of "</ResourceGroups>".
  resources.erase(resources.find("<ResourceGroups>"),
    resources.find("</ResourceGroups>") + 17 -
      resources.find("<ResourceGroups>"));
  ASSERT_EQ(
    Read(std::string(kTimes) + resources + kEvents + "<Constraints/>", &ins),
    "");
  std::string out = WriteInstance(ins);
  EXPECT_EQ(out.find("ResourceGroups"), std::string::npos);
  EXPECT_EQ(out.find("EventGroups"), std::string::npos);
  EXPECT_EQ(out.find("TimeGroups"), std::string::npos);
  // An event with no resources is still written.
  EXPECT_NE(out.find("<Event Id=\"e3\">"), std::string::npos);
  EXPECT_NE(out.find("<ResourceTypes>"), std::string::npos);
}

TEST(Instance, MetaDataReadAndWrite)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  YatElt elt;
  YatErrorRecord ke = NULL;
  ASSERT_TRUE(YatReadString(
    "<MetaData><Name>N</Name><Contributor>C"
    "</Contributor><Date>D</Date><Country>X</Country><Description/>"
    "<Remarks>R &lt;1&gt;</Remarks></MetaData>",
    &elt, &ke));
  // The element is read into an instance that was begun without metadata; the escaped Remarks text
  // is decoded to "R <1>".
  ASSERT_TRUE(ZorInstanceMetaDataMakeFromYat(elt, ins, &ke));
  YatFree(elt, true, true);
  ZOR_INSTANCE_METADATA md = ZorInstanceMetaData(ins);
  EXPECT_STREQ(ZorInstanceMetaDataDescription(md), "");
  EXPECT_STREQ(ZorInstanceMetaDataRemarks(md), "R <1>");
  EXPECT_STREQ(ZorInstanceMetaDataCountry(md), "X");
  // An empty Description is written as an open and close pair, not as an empty tag, and the
  // Remarks are escaped again on output.
  EXPECT_EQ(Capture([&](FILE *fp) {
    YatFile kf = YatMakeFile(fp, 0, 2);
    ZorInstanceMetaDataWrite(md, kf);
    YatFileFree(kf);
  }),
    "<MetaData>\n  <Name>N</Name>\n  <Contributor>C</Contributor>\n"
    "  <Date>D</Date>\n  <Country>X</Country>\n  <Description></Description>\n"
    "  <Remarks>R &lt;1&gt;</Remarks>\n</MetaData>\n");
}

TEST(InstanceDeathTest, Misuse)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  EXPECT_DEATH(ZorInstanceFullTimeGroup(ins),
    "ZOR error: ZorInstanceFullTimeGroup called before ZorInstanceMakeEnd");
  EXPECT_DEATH(ZorInstanceEvent(ins, 0), "ZorInstanceEvent: i out of range");
  // An archive the instance was never added to cannot be deleted from it.
  EXPECT_DEATH(ZorInstanceDeleteArchive(ins, ZorArchiveMake(NULL, NULL)),
    "ZorInstanceDeleteArchive internal error");
  ZorInstanceMakeEnd(ins, false);
  EXPECT_DEATH(ZorInstanceMakeEnd(ins, false),
    "ZorInstanceMakeEnd called twice");
  EXPECT_DEATH(ZorInstanceSetBack(ins, NULL),
    "ZorInstanceSetBack called after ZorInstanceMakeEnd");
  // The range is 0 to count minus 1, so with no times it reads "0 - -1"; the parentheses are
  // escaped because EXPECT_DEATH matches a regular expression.
  EXPECT_DEATH(ZorInstanceTime(ins, 0),
    "ZorInstanceTime: i \\(0\\) out of range \\(0 - -1\\)");
  // A NULL Id is accepted when the instance is made and finalised, and fails only when the
  // instance is written.
  ZOR_INSTANCE nameless = ZorInstanceMakeBegin(NULL,
    ZorInstanceMetaDataMake("n", "c", "d", "x", "e", NULL));
  ZorInstanceMakeEnd(nameless, false);
  EXPECT_DEATH(WriteInstance(nameless),
    "ZorArchiveWrite:  Id missing in Instance");
  ZOR_INSTANCE no_md = ZorInstanceMakeBegin("I", NULL);
  EXPECT_DEATH(WriteInstance(no_md),
    "ZorArchiveWrite:  MetaData missing in Instance");
  // A NULL Country is accepted when the metadata is made, and writing is what fails.
  ZOR_INSTANCE no_country = ZorInstanceMakeBegin("I",
    ZorInstanceMetaDataMake("n", "c", "d", NULL, "e", NULL));
  EXPECT_DEATH(WriteInstance(no_country),
    "ZorArchiveWrite: Country missing in instance MetaData");
}
