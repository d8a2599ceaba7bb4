/*
 * test_resource.cpp - resource types, resources, resource groups and
 * partitions: construction, reading, writing, similarity, partition
 * inference, unavailable times and layer events.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "tests/support/test_support.h"
#include "zor/model/zor_model_i.h"

namespace {

using namespace zor_test;

/*****************************************************************************/
/*                                                                           */
/*  Helpers                                                                  */
/*                                                                           */
/*****************************************************************************/

std::string Debug(ZOR_RESOURCE_GROUP rg, int verbosity, int indent)
{
  char *buf = NULL;
  size_t len = 0;
  // open_memstream sends everything ZorResourceGroupDebug prints into a heap buffer. buf and len
  // only hold the final text once fclose has flushed the stream, so the string is copied after
  // fclose and the buffer is then freed here.
  FILE *fp = open_memstream(&buf, &len);
  ZorResourceGroupDebug(rg, verbosity, indent, fp);
  fclose(fp);
  std::string res(buf, len);
  free(buf);
  return res;
}

// Looks up a resource by Id. A failed lookup is recorded as a non-fatal test failure tagged with
// the Id, so the test keeps running. r starts as NULL so the result is defined even when the
// lookup leaves it untouched.
ZOR_RESOURCE Res(ZOR_INSTANCE ins, const char *id)
{
  ZOR_RESOURCE r = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveResource(ins, id, &r)) << id;
  return r;
}

// Same pattern as Res, for groups. This lookup is instance-wide: GroupIdsAreUniquePerTypeOnly
// expects it to return U's G, the first-made group, when two types share the Id G.
ZOR_RESOURCE_GROUP Group(ZOR_INSTANCE ins, const char *id)
{
  ZOR_RESOURCE_GROUP rg = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveResourceGroup(ins, id, &rg)) << id;
  return rg;
}

// Same pattern as Res, for resource types; T is the type ResourcesXml always declares.
ZOR_RESOURCE_TYPE Type(ZOR_INSTANCE ins, const char *id)
{
  ZOR_RESOURCE_TYPE rt = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveResourceType(ins, id, &rt)) << id;
  return rt;
}

// Same pattern as Res, for constraints. The unavailable-time and layer tests use it to reach
// constraints by the Ids given in their XML.
ZOR_CONSTRAINT Constraint(ZOR_INSTANCE ins, const char *id)
{
  ZOR_CONSTRAINT c = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveConstraint(ins, id, &c)) << id;
  return c;
}

/* n resources R0 .. R<n-1> of type T, each joining the groups listed
   for it in groups[i] (a space-separated list of group Ids, maybe empty) */
std::string ResourcesXml(int n, const std::vector<std::string> &group_ids,
  const std::vector<std::string> &groups)
{
  // The single type T always comes first, since every group and resource built below refers to it.
  std::string res = "<ResourceTypes><ResourceType Id=\"T\"><Name>T</Name>"
                    "</ResourceType></ResourceTypes>\n";
  // With no group Ids the ResourceGroups wrapper is left out entirely rather than written empty.
  if( !group_ids.empty() )
  {
    res += "<ResourceGroups>\n";
    for( const std::string &g : group_ids )
      res += "<ResourceGroup Id=\"" + g + "\"><Name>" + g +
        "</Name>"
        "<ResourceType Reference=\"T\"/></ResourceGroup>\n";
    res += "</ResourceGroups>\n";
  }
  for( int i = 0; i < n; i++ )
  {
    std::string id = "R" + std::to_string(i);
    res += "<Resource Id=\"" + id + "\"><Name>" + id +
      "</Name>"
      "<ResourceType Reference=\"T\"/>";
    // groups may be shorter than n. Resources beyond its end, or with an empty entry, get no
    // ResourceGroups element. For example, n = 2 with {"H G", ""} gives R0 references to H then G,
    // and gives R1 none.
    if( i < (int) groups.size() && !groups[i].empty() )
    {
      res += "<ResourceGroups>";
      size_t start = 0, end;
      // The appended space makes every Id, including the last, end at a space, so one find loop
      // splits them all. The end > start test skips runs of spaces, so "A  B" yields just A and B.
      std::string gs = groups[i] + " ";
      while( (end = gs.find(' ', start)) != std::string::npos )
      {
        if( end > start )
          res += "<ResourceGroup Reference=\"" + gs.substr(start, end - start) +
            "\"/>";
        start = end + 1;
      }
      res += "</ResourceGroups>";
    }
    res += "</Resource>\n";
  }
  return res;
}

// Three times and three groups: Mon = {t1, t2}, MonAm = {t1} and Tue = {t3}. The unavailable-time
// cases rely on MonAm lying inside Mon and on Tue being disjoint from both.
const char *kTimes =
  "<TimeGroups><TimeGroup Id=\"Mon\"><Name>Mon</Name></TimeGroup>"
  "<TimeGroup Id=\"Tue\"><Name>Tue</Name></TimeGroup>"
  "<TimeGroup Id=\"MonAm\"><Name>MonAm</Name></TimeGroup></TimeGroups>\n"
  "<Time Id=\"t1\"><Name>t1</Name><TimeGroups><TimeGroup Reference=\"Mon\"/>"
  "<TimeGroup Reference=\"MonAm\"/></TimeGroups></Time>\n"
  "<Time Id=\"t2\"><Name>t2</Name><TimeGroups><TimeGroup Reference=\"Mon\"/>"
  "</TimeGroups></Time>\n"
  "<Time Id=\"t3\"><Name>t3</Name><TimeGroups><TimeGroup Reference=\"Tue\"/>"
  "</TimeGroups></Time>\n";

/*****************************************************************************/
/*                                                                           */
/*  Reading: errors with their texts and positions                           */
/*                                                                           */
/*****************************************************************************/

struct ReadErrorCase {
  // Passed to SCOPED_TRACE so that a failing case is named in the output.
  const char *name;
  // The whole resources section handed to InstanceXml; each case holds exactly one faulty element.
  const char *resources;
  const char *message;
  const char *marker; /* the element the error is reported at */
};

// Each case isolates one reader error. The marker's position in the built XML, found by
// PositionOf, must equal the error's line and column. Markers therefore include enough text to
// single out the offending element: the duplicate-type case marks the second declaration through
// its Name b.
const ReadErrorCase kReadErrors[] = {
  {"duplicate type",
    "<ResourceTypes>\n<ResourceType Id=\"T\"><Name>a</Name></ResourceType>\n"
    "<ResourceType Id=\"T\"><Name>b</Name></ResourceType>\n</ResourceTypes>\n",
    "<ResourceType> Id \"T\" used previously",
    "<ResourceType Id=\"T\"><Name>b"},
  {"group of unknown type",
    "<ResourceTypes><ResourceType Id=\"T\"><Name>a</Name></ResourceType>"
    "</ResourceTypes>\n<ResourceGroups>\n<ResourceGroup Id=\"G\"><Name>g</Name>"
    "\n<ResourceType Reference=\"X\"/></ResourceGroup>\n</ResourceGroups>\n",
    "<ResourceType> Reference X unknown", "<ResourceType Reference=\"X\"/>"},
  {"duplicate group within a type",
    "<ResourceTypes><ResourceType Id=\"T\"><Name>a</Name></ResourceType>"
    "</ResourceTypes>\n<ResourceGroups>\n<ResourceGroup Id=\"G\"><Name>g</Name>"
    "<ResourceType Reference=\"T\"/></ResourceGroup>\n"
    "<ResourceGroup Id=\"G\"><Name>h</Name>"
    "<ResourceType Reference=\"T\"/></ResourceGroup>\n</ResourceGroups>\n",
    "<ResourceGroup> Id \"G\" used previously",
    "<ResourceGroup Id=\"G\"><Name>h"},
  {"resource of unknown type",
    "<ResourceTypes><ResourceType Id=\"T\"><Name>a</Name></ResourceType>"
    "</ResourceTypes>\n<Resource Id=\"R\"><Name>r</Name>\n"
    "<ResourceType Reference=\"X\"/></Resource>\n",
    "in <ResourceType>, unknown Reference \"X\"",
    "<ResourceType Reference=\"X\"/>"},
  {"duplicate resource across types",
    "<ResourceTypes><ResourceType Id=\"T\"><Name>a</Name></ResourceType>"
    "<ResourceType Id=\"U\"><Name>b</Name></ResourceType></ResourceTypes>\n"
    "<Resource Id=\"R\"><Name>r</Name><ResourceType Reference=\"T\"/>"
    "</Resource>\n<Resource Id=\"R\"><Name>s</Name>"
    "<ResourceType Reference=\"U\"/></Resource>\n",
    "<Resource> Id \"R\" used previously", "<Resource Id=\"R\"><Name>s"},
  {"resource naming an unknown group",
    "<ResourceTypes><ResourceType Id=\"T\"><Name>a</Name></ResourceType>"
    "</ResourceTypes>\n<Resource Id=\"R\"><Name>r</Name>"
    "<ResourceType Reference=\"T\"/><ResourceGroups>\n"
    "<ResourceGroup Reference=\"X\"/></ResourceGroups></Resource>\n",
    "in <ResourceGroup>, unknown Reference \"X\"",
    "<ResourceGroup Reference=\"X\"/>"},
  {"resource naming a group of another type",
    "<ResourceTypes><ResourceType Id=\"T\"><Name>a</Name></ResourceType>"
    "<ResourceType Id=\"U\"><Name>b</Name></ResourceType></ResourceTypes>\n"
    "<ResourceGroups><ResourceGroup Id=\"G\"><Name>g</Name>"
    "<ResourceType Reference=\"U\"/></ResourceGroup></ResourceGroups>\n"
    "<Resource Id=\"R\"><Name>r</Name><ResourceType Reference=\"T\"/>"
    "<ResourceGroups>\n  <ResourceGroup Reference=\"G\"/>"
    "</ResourceGroups></Resource>\n",
    "in <ResourceGroup>, Reference \"G\" is not a group of resource type \"T\"",
    "<ResourceGroup Reference=\"G\"/>"},
  {"resource without a type",
    "<ResourceTypes><ResourceType Id=\"T\"><Name>a</Name></ResourceType>"
    "</ResourceTypes>\n<Resource Id=\"R\"><Name>r</Name></Resource>\n",
    "in <Resource>, child <ResourceType> missing or out of order",
    "<Resource Id=\"R\">"},
  {"group reference with an extra attribute",
    "<ResourceTypes><ResourceType Id=\"T\"><Name>a</Name></ResourceType>"
    "</ResourceTypes>\n<ResourceGroups><ResourceGroup Id=\"G\"><Name>g</Name>"
    "<ResourceType Reference=\"T\"/></ResourceGroup></ResourceGroups>\n"
    "<Resource Id=\"R\"><Name>r</Name><ResourceType Reference=\"T\"/>"
    "<ResourceGroups>\n<ResourceGroup Reference=\"G\" Extra=\"1\"/>"
    "</ResourceGroups></Resource>\n",
    "in <ResourceGroup>, unexpected (out of order?) attribute Extra",
    "<ResourceGroup Reference=\"G\" Extra"},
};

TEST(ResourceRead, ErrorsHaveTheirTextsAndPositions)
{
  for( const ReadErrorCase &c : kReadErrors )
  {
    SCOPED_TRACE(c.name);
    // Only the resources section is filled; the times, events and constraints sections are empty
    // strings.
    std::string xml = InstanceXml("", c.resources, "", "");
    ZOR_INSTANCE ins;
    YatErrorRecord ke;
    int line, col;
    // A failed read must hand back an error record. The record is freed at the end of each pass
    // because every pass reads a fresh instance.
    ASSERT_FALSE(ReadInstance(xml, false, &ins, &ke));
    ASSERT_NE(ke, nullptr);
    EXPECT_STREQ(YatErrorString(ke), c.message);
    PositionOf(xml, c.marker, &line, &col);
    EXPECT_EQ(YatErrorLineNum(ke), line);
    EXPECT_EQ(YatErrorColNum(ke), col);
    YatErrorFree(ke);
  }
}

TEST(ResourceRead, GroupIdsAreUniquePerTypeOnly)
{
  /* U and T both have a group G; U's was made first. R (of type T) joins
     T's G, and an instance-wide lookup finds U's. */
  std::string res =
    "<ResourceTypes><ResourceType Id=\"U\"><Name>u</Name></ResourceType>"
    "<ResourceType Id=\"T\"><Name>t</Name></ResourceType></ResourceTypes>\n"
    "<ResourceGroups>"
    "<ResourceGroup Id=\"G\"><Name>gu</Name><ResourceType Reference=\"U\"/>"
    "</ResourceGroup>"
    "<ResourceGroup Id=\"G\"><Name>gt</Name><ResourceType Reference=\"T\"/>"
    "</ResourceGroup></ResourceGroups>\n"
    "<Resource Id=\"R\"><Name>r</Name><ResourceType Reference=\"T\"/>"
    "<ResourceGroups><ResourceGroup Reference=\"G\"/></ResourceGroups>"
    "</Resource>\n";
  // Group references inside R are resolved within R's own type T, so R joins T's G. U's G never
  // gains a member.
  ZOR_INSTANCE ins = MustRead(InstanceXml("", res, "", ""));
  ASSERT_NE(ins, nullptr);
  ZOR_RESOURCE r = Res(ins, "R");
  ZOR_RESOURCE_GROUP gt, gu;
  ASSERT_TRUE(ZorResourceTypeRetrieveResourceGroup(Type(ins, "T"), "G", &gt));
  ASSERT_TRUE(ZorResourceTypeRetrieveResourceGroup(Type(ins, "U"), "G", &gu));
  EXPECT_STREQ(ZorResourceGroupName(gt), "gt");
  // The instance-wide lookup finds U's G rather than T's, while the type-level lookups above
  // separate the two.
  EXPECT_EQ(Group(ins, "G"), gu);
  EXPECT_TRUE(ZorResourceGroupContains(gt, r));
  // U's G stays empty even though R names G, because that reference went to T's group.
  EXPECT_EQ(ZorResourceGroupResourceCount(gu), 0);
  ASSERT_EQ(ZorResourceUserResourceGroupCount(r), 1);
  EXPECT_EQ(ZorResourceUserResourceGroup(r, 0), gt);
}

TEST(ResourceRead, TypesResourcesAndGroupsAreIndexed)
{
  std::string res =
    "<ResourceTypes><ResourceType Id=\"T\"><Name>t</Name></ResourceType>"
    "<ResourceType Id=\"U\"><Name>u</Name></ResourceType></ResourceTypes>\n"
    "<ResourceGroups>"
    "<ResourceGroup Id=\"G\"><Name>g</Name><ResourceType Reference=\"T\"/>"
    "</ResourceGroup>"
    "<ResourceGroup Id=\"H\"><Name>h</Name><ResourceType Reference=\"T\"/>"
    "</ResourceGroup></ResourceGroups>\n"
    "<Resource Id=\"A\"><Name>a</Name><ResourceType Reference=\"T\"/>"
    "<ResourceGroups><ResourceGroup Reference=\"H\"/>"
    "<ResourceGroup Reference=\"G\"/></ResourceGroups></Resource>\n"
    "<Resource Id=\"X\"><Name>x</Name><ResourceType Reference=\"U\"/>"
    "</Resource>\n"
    "<Resource Id=\"B\"><Name>b</Name><ResourceType Reference=\"T\"/>"
    "<ResourceGroups><ResourceGroup Reference=\"G\"/></ResourceGroups>"
    "</Resource>\n";
  ZOR_INSTANCE ins = MustRead(InstanceXml("", res, "", ""));
  ASSERT_NE(ins, nullptr);
  ZOR_RESOURCE_TYPE t = Type(ins, "T"), u = Type(ins, "U");
  ZOR_RESOURCE a = Res(ins, "A"), x = Res(ins, "X"), b = Res(ins, "B");
  // Type indexes follow reading order: T is 0 and U is 1.
  EXPECT_EQ(ZorResourceTypeIndex(t), 0);
  EXPECT_EQ(ZorResourceTypeIndex(u), 1);
  // The instance index counts resources of all types in reading order: A is 0, X is 1 and B is 2.
  // B's index within T is 1, because X belongs to U.
  EXPECT_EQ(ZorResourceInstanceIndex(b), 2);
  EXPECT_EQ(ZorResourceResourceTypeIndex(b), 1);
  EXPECT_EQ(ZorResourceResourceTypeIndex(x), 0);
  EXPECT_EQ(ZorResourceTypeResource(t, 1), b);
  EXPECT_EQ(ZorResourceResourceType(x), u);
  // After MustRead's one-argument form T has no partitions. The inference tests pass true and do
  // get them.
  EXPECT_FALSE(ZorResourceTypeHasPartitions(t));
  EXPECT_EQ(ZorResourceTypePartitionCount(t), 0);

  /* groups hold instance indexes and list members in that order */
  ZOR_RESOURCE_GROUP full = ZorResourceTypeFullResourceGroup(t);
  // T's full group holds A and B, listed by instance index.
  ASSERT_EQ(ZorResourceGroupResourceCount(full), 2);
  EXPECT_EQ(ZorResourceGroupResource(full, 0), a);
  EXPECT_EQ(ZorResourceGroupResource(full, 1), b);
  EXPECT_EQ(ZorResourceGroupType(full), ZOR_RESOURCE_GROUP_TYPE_FULL);
  EXPECT_EQ(ZorResourceGroupResourceCount(ZorResourceTypeEmptyResourceGroup(t)),
    0);
  // X is of type U, so T's full group never holds it.
  EXPECT_FALSE(ZorResourceGroupContains(full, x));
  // Every resource has a singleton group of its own, typed as a singleton rather than a user
  // group.
  ZOR_RESOURCE_GROUP sg = ZorResourceSingletonResourceGroup(x);
  ASSERT_EQ(ZorResourceGroupResourceCount(sg), 1);
  EXPECT_EQ(ZorResourceGroupResource(sg, 0), x);
  EXPECT_EQ(ZorResourceGroupType(sg), ZOR_RESOURCE_GROUP_TYPE_SINGLETON);

  /* user groups are recorded with their resources in creation order of
     the groups (the order the arrays were built), not reading order */
  ZOR_RESOURCE_GROUP g = Group(ins, "G"), h = Group(ins, "H");
  ASSERT_EQ(ZorResourceUserResourceGroupCount(a), 2);
  EXPECT_EQ(ZorResourceUserResourceGroup(a, 0), g);
  EXPECT_EQ(ZorResourceUserResourceGroup(a, 1), h);
  // H = {A} and G = {A, B}. So H is a subset of G but not the reverse, the two overlap, and H is
  // disjoint from B's singleton.
  EXPECT_TRUE(ZorResourceGroupSubset(h, g));
  EXPECT_FALSE(ZorResourceGroupSubset(g, h));
  EXPECT_FALSE(ZorResourceGroupDisjoint(g, h));
  EXPECT_TRUE(
    ZorResourceGroupDisjoint(h, ZorResourceSingletonResourceGroup(b)));
  // G happens to hold every resource of T, so it equals the full group by content.
  EXPECT_TRUE(ZorResourceGroupEqual(g, full));
  // No partitions were made or inferred, so no group knows one.
  EXPECT_EQ(ZorResourceGroupPartition(g), nullptr);

  /* unavailable times without constraints: the empty time group */
  EXPECT_EQ(ZorResourceHardUnavailableTimeGroup(a),
    ZorInstanceEmptyTimeGroup(ins));
  EXPECT_EQ(ZorResourceHardAndSoftUnavailableTimeGroup(a),
    ZorInstanceEmptyTimeGroup(ins));
  // With no events there is no demand that lacks preassignment, and the call reports true.
  EXPECT_TRUE(ZorResourceTypeDemandIsAllPreassigned(t));
}

/* A distinct Id for each i, spread out for the Id tables' hash (whose
   tables degrade on runs of similar short Ids) */
std::string SpreadId(char prefix, int i)
{
  std::string res(1, prefix);
  // The start value mixes i with fixed constants so that consecutive i give unrelated letters. The
  // trailing decimal i keeps every Id distinct, since the letter part always has exactly twelve
  // characters.
  uint32_t x = (uint32_t) i * 2654435761u + 12345u;
  for( int k = 0; k < 12; k++ )
  {
    res += (char) ('a' + x % 26);
    x = x / 26 + (uint32_t) i * 7919u * (k + 1);
  }
  return res + std::to_string(i);
}

TEST(ResourceRead, AtMost32768Resources)
{
  /* member arrays hold 16-bit indexes: the 32769th resource is refused */
  std::string res = "<ResourceTypes><ResourceType Id=\"T\"><Name>T</Name>"
                    "</ResourceType></ResourceTypes>\n";
  // i runs from 0 to 32768 inclusive, which is 32769 resources, one past the limit.
  for( int i = 0; i <= 32768; i++ )
    res += "<Resource Id=\"" + SpreadId('r', i) +
      "\"><Name>n</Name>"
      "<ResourceType Reference=\"T\"/></Resource>\n";
  std::string xml = InstanceXml("", res, "", "");
  ZOR_INSTANCE ins;
  YatErrorRecord ke;
  int line, col;
  ASSERT_FALSE(ReadInstance(xml, false, &ins, &ke));
  // The message names the Id of the refused resource, the one made with index 32768.
  EXPECT_STREQ(YatErrorString(ke),
    ("<Resource> Id \"" + SpreadId('r', 32768) +
      "\": more than 32768 resources")
      .c_str());
  PositionOf(xml, "<Resource Id=\"" + SpreadId('r', 32768), &line, &col);
  EXPECT_EQ(YatErrorLineNum(ke), line);
  EXPECT_EQ(YatErrorColNum(ke), col);
  // The partly read instance is still handed back through ins and holds the 32768 accepted
  // resources.
  EXPECT_EQ(ZorInstanceResourceCount(ins), 32768);
  YatErrorFree(ke);
}

/*****************************************************************************/
/*                                                                           */
/*  Writing                                                                  */
/*                                                                           */
/*****************************************************************************/

TEST(ResourceWrite, ElementsAsTheReaderTakesThem)
{
  // R0 names H before G and R1 has no groups. This checks that writing does not depend on the
  // reference order in the input.
  std::string res = ResourcesXml(2, {"G", "H"}, {"H G", ""});
  ZOR_INSTANCE ins = MustRead(InstanceXml("", res, "", ""));
  ASSERT_NE(ins, nullptr);
  ZOR_RESOURCE_TYPE t = Type(ins, "T");
  EXPECT_EQ(Written([&](YatFile kf) { ZorResourceTypeWrite(t, kf); }),
    "<ResourceType Id=\"T\"><Name>T</Name></ResourceType>\n");
  EXPECT_EQ(
    Written([&](YatFile kf) { ZorResourceGroupWrite(Group(ins, "G"), kf); }),
    "<ResourceGroup Id=\"G\">\n  <Name>G</Name>\n"
    "  <ResourceType Reference=\"T\"/>\n</ResourceGroup>\n");
  // R0's groups are written G then H, not in the H G order it was read with, which matches the
  // creation-order recording checked in the indexing test.
  EXPECT_EQ(Written([&](YatFile kf) { ZorResourceWrite(Res(ins, "R0"), kf); }),
    "<Resource Id=\"R0\">\n  <Name>R0</Name>\n"
    "  <ResourceType Reference=\"T\"/>\n  <ResourceGroups>\n"
    "    <ResourceGroup Reference=\"G\"/>\n"
    "    <ResourceGroup Reference=\"H\"/>\n  </ResourceGroups>\n"
    "</Resource>\n");
  /* without user groups, no ResourceGroups element */
  EXPECT_EQ(Written([&](YatFile kf) { ZorResourceWrite(Res(ins, "R1"), kf); }),
    "<Resource Id=\"R1\">\n  <Name>R1</Name>\n"
    "  <ResourceType Reference=\"T\"/>\n</Resource>\n");
  // Writing a type's groups keeps creation order too, so G's element comes before H's.
  std::string groups =
    Written([&](YatFile kf) { ZorResourceTypeWriteResourceGroups(t, kf); });
  EXPECT_LT(groups.find("<ResourceGroup Id=\"G\""),
    groups.find("<ResourceGroup Id=\"H\""));
}

/*****************************************************************************/
/*                                                                           */
/*  Groups built through the interface                                       */
/*                                                                           */
/*****************************************************************************/

class ResourceApi : public ::testing::Test {
protected:
  // A fresh instance per test, left in building mode by SetUp. Each test decides when to call
  // ZorInstanceMakeEnd.
  ZOR_INSTANCE ins;
  ZOR_RESOURCE_TYPE t;
  // Resources r0 to r5 of T, in index order; MakeGroup's member lists index into this array.
  ZOR_RESOURCE r[6];

  void SetUp() override
  {
    ins = ZorInstanceMakeBegin("I", NULL);
    ASSERT_TRUE(ZorResourceTypeMake(ins, "T", "T", false, &t));
    for( int i = 0; i < 6; i++ )
    {
      char id[16];
      snprintf(id, sizeof(id), "r%d", i);
      // A heap copy of the Id is passed rather than the loop's stack buffer, which is overwritten
      // on the next pass and gone after SetUp.
      ASSERT_TRUE(ZorResourceMake(t, strdup(id), "name", NULL, &r[i]));
    }
  }

  // Makes a user group of T whose Id and name are both id, then adds r[i] for each listed i in
  // list order. The id pointer is handed on as is, so callers that build Ids at run time pass
  // strdup copies.
  ZOR_RESOURCE_GROUP MakeGroup(const char *id, std::vector<int> members)
  {
    ZOR_RESOURCE_GROUP rg;
    EXPECT_TRUE(ZorResourceGroupMake(t, id, id, false, &rg));
    for( int i : members )
      ZorResourceGroupAddResource(rg, r[i]);
    return rg;
  }
};

TEST_F(ResourceApi, RefusedIds)
{
  ZOR_RESOURCE_TYPE t2;
  ZOR_RESOURCE r2;
  ZOR_RESOURCE_GROUP g, g2;
  EXPECT_FALSE(ZorResourceTypeMake(ins, "T", "again", false, &t2));
  // A refused make leaves its out parameter NULL.
  EXPECT_EQ(t2, nullptr);
  ASSERT_TRUE(ZorResourceTypeMake(ins, "U", "U", false, &t2));
  /* resource Ids are unique over all types */
  EXPECT_FALSE(ZorResourceMake(t2, "r3", "x", NULL, &r2));
  EXPECT_EQ(r2, nullptr);
  /* group Ids are unique per type only */
  ASSERT_TRUE(ZorResourceGroupMake(t, "G", "G", false, &g));
  EXPECT_FALSE(ZorResourceGroupMake(t, "G", "G", false, &g2));
  EXPECT_EQ(g2, nullptr);
  // The same Id G is accepted in U after being refused a second time in T.
  EXPECT_TRUE(ZorResourceGroupMake(t2, "G", "G", false, &g2));
  /* Ids may be missing */
  EXPECT_TRUE(ZorResourceMake(t2, NULL, "x", NULL, &r2));
  EXPECT_TRUE(ZorResourceMake(t2, NULL, "y", NULL, &r2));
  ZorInstanceMakeEnd(ins, false);
}

TEST_F(ResourceApi, SetOperationsRebuildTheMemberArray)
{
  ZOR_RESOURCE_GROUP g = MakeGroup("G", {4, 1, 2});
  ZOR_RESOURCE_GROUP h = MakeGroup("H", {2, 3});
  ASSERT_EQ(ZorResourceGroupResourceCount(g), 3);
  // Members read back in index order, not in the order they were added: adding {4, 1, 2} reads
  // back as r1, r2, r4.
  EXPECT_EQ(ZorResourceGroupResource(g, 0), r[1]);
  EXPECT_EQ(ZorResourceGroupResource(g, 2), r[4]);

  struct Step {
    const char *op;
    std::vector<int> expect;
  };
  // The steps apply to g in turn, starting from g = {1, 2, 4} and h = {2, 3}. Union gives {1, 2,
  // 3, 4}. Taking away h gives {1, 4}. Adding r0 gives {0, 1, 4}. Intersecting with h leaves
  // nothing, since h's members 2 and 3 are gone. Adding r0 gives {0}, and removing it empties g.
  const Step steps[] = {
    {"union", {1, 2, 3, 4}},
    {"difference", {1, 4}},
    {"add", {0, 1, 4}},
    {"intersect", {}},
    {"add", {0}},
    {"sub", {}},
  };
  for( const Step &s : steps )
  {
    SCOPED_TRACE(s.op);
    std::string op = s.op;
    if( op == "union" )
      ZorResourceGroupUnion(g, h);
    else if( op == "difference" )
      ZorResourceGroupDifference(g, h);
    else if( op == "add" )
      ZorResourceGroupAddResource(g, r[0]);
    else if( op == "intersect" )
      ZorResourceGroupIntersect(g, h);
    else if( op == "sub" )
      ZorResourceGroupSubResource(g, r[0]);
    ASSERT_EQ(ZorResourceGroupResourceCount(g), (int) s.expect.size());
    for( size_t i = 0; i < s.expect.size(); i++ )
      EXPECT_EQ(ZorResourceGroupResource(g, (int) i), r[s.expect[i]]);
  }
  ZorInstanceMakeEnd(ins, false);
}

TEST_F(ResourceApi, PartitionAdmissibleNeedsTwoMembersAndThreeTimesAsMany)
{
  /* a type of 6 resources */
  struct Case {
    std::vector<int> members;
    bool admissible;
  };
  // The type has 6 resources. One member is too few. Two members give 3 x 2 = 6, within 6, so the
  // group is admissible. Three give 9, over 6, and the empty group fails.
  const Case cases[] = {{{0}, false}, {{0, 1}, true}, {{0, 1, 2}, false},
    {{}, false}};
  int k = 0;
  for( const Case &c : cases )
  {
    std::string id = "G" + std::to_string(k++);
    // strdup because id is a std::string that changes on the next pass, while MakeGroup hands the
    // pointer on.
    ZOR_RESOURCE_GROUP g = MakeGroup(strdup(id.c_str()), c.members);
    ZorResourceGroupResourceCount(g);
    EXPECT_EQ(ZorResourceGroupPartitionAdmissible(g), c.admissible) << id;
  }
  ZorInstanceMakeEnd(ins, false);
}

TEST_F(ResourceApi, DebugPrint)
{
  ZOR_RESOURCE_GROUP g3 = MakeGroup("G3", {0, 2, 5});
  ZOR_RESOURCE_GROUP g2 = MakeGroup("G2", {1, 3});
  ZorInstanceMakeEnd(ins, false);
  // The derived groups have no Id or name and take a copy of a user group's member set. They are
  // deleted at the end of the test.
  ZOR_RESOURCE_GROUP anon2 =
    ZorResourceGroupMakeInternal(t, ZOR_RESOURCE_GROUP_TYPE_DERIVED, NULL, NULL,
      NULL, LSetCopy(ZorResourceGroupResourceSet(g2)));
  ZOR_RESOURCE_GROUP anon3 =
    ZorResourceGroupMakeInternal(t, ZOR_RESOURCE_GROUP_TYPE_DERIVED, NULL, NULL,
      NULL, LSetCopy(ZorResourceGroupResourceSet(g3)));
  struct Case {
    ZOR_RESOURCE_GROUP rg;
    int verbosity, indent;
    const char *out;
  };
  // Verbosity 0 prints nothing. Verbosity 1 prints a group's Id if it has one, else its members;
  // anon3, holding r0, r2 and r5, prints as {r0..r5}. Verbosity 2 adds the members, separated by
  // commas, after any Id. Verbosity 3 adds the index set as well. A negative indent gives no
  // leading spaces and no newline, while indent n gives n spaces and a final newline.
  const Case cases[] = {
    {g3, 0, 0, ""},
    {ZorResourceTypeEmptyResourceGroup(t), 1, -1, "{}"},
    {ZorResourceSingletonResourceGroup(r[4]), 1, -1, "{r4}"},
    {g3, 1, -1, "G3"},
    {anon2, 1, -1, "{r1,r3}"},
    {anon3, 1, 2, "  {r0..r5}\n"},
    {g3, 2, -1, "G3{r0, r2, r5}"},
    {anon2, 2, -1, "{r1, r3}"},
    {g2, 3, 1, " G2{r1, r3} {1, 3}\n"},
  };
  for( const Case &c : cases )
    EXPECT_EQ(Debug(c.rg, c.verbosity, c.indent), c.out);
  ZorResourceGroupDelete(anon2);
  ZorResourceGroupDelete(anon3);
}

TEST_F(ResourceApi, DeclaredPartitions)
{
  ZOR_RESOURCE_TYPE pt;
  ZOR_RESOURCE_GROUP p1, p2, g;
  ZOR_RESOURCE a, b, c;
  // true makes P a type with declared partitions. Only such a type may have groups made as
  // partitions, as the death test shows.
  ASSERT_TRUE(ZorResourceTypeMake(ins, "P", "P", true, &pt));
  ASSERT_TRUE(ZorResourceGroupMake(pt, "P1", "P1", true, &p1));
  ASSERT_TRUE(ZorResourceGroupMake(pt, "P2", "P2", true, &p2));
  // Each resource names its partition when made: a and b go to P1, c to P2.
  ASSERT_TRUE(ZorResourceMake(pt, "a", "a", p1, &a));
  ASSERT_TRUE(ZorResourceMake(pt, "b", "b", p1, &b));
  ASSERT_TRUE(ZorResourceMake(pt, "c", "c", p2, &c));
  ASSERT_TRUE(ZorResourceGroupMake(pt, "G", "G", false, &g));
  ZorResourceGroupAddResource(g, b);
  ZOR_RESOURCE_GROUP k;
  ASSERT_TRUE(ZorResourceGroupMake(pt, "K", "K", false, &k));
  ZorResourceGroupAddResource(k, b);
  ZorResourceGroupAddResource(k, c);
  // Ending with true infers partitions for types that declared none, here T.
  ZorInstanceMakeEnd(ins, true);

  /* declared partitions stay; the type is not inferred again */
  EXPECT_EQ(ZorResourceTypePartitionCount(pt), 2);
  EXPECT_EQ(ZorResourceGroupPartitionIndex(p1), 0);
  EXPECT_EQ(ZorResourceGroupPartitionIndex(p2), 1);
  EXPECT_EQ(ZorResourcePartition(a), p1);
  EXPECT_EQ(ZorResourcePartition(c), p2);
  // P1 gained a and b through their creation, without any AddResource call.
  EXPECT_EQ(ZorResourceGroupResourceCount(p1), 2);
  /* G lies within P1; K straddles P1 and P2 */
  EXPECT_EQ(ZorResourceGroupPartition(g), p1);
  EXPECT_EQ(ZorResourceGroupPartition(k), nullptr);
  EXPECT_FALSE(ZorResourceGroupIsPartition(g));
  /* T had none and was inferred after P's were declared */
  EXPECT_TRUE(ZorResourceTypeHasPartitions(t));
  // P1 is the instance's partition 0, so P's declared partitions come before T's inferred ones in
  // the instance-wide list.
  EXPECT_EQ(ZorInstancePartition(ins, 0), p1);
}

/*****************************************************************************/
/*                                                                           */
/*  Similarity and partition inference                                      */
/*                                                                           */
/*****************************************************************************/

struct SimilarCase {
  const char *name;
  // Space-separated group lists for R0 and R1, in ResourcesXml's format.
  std::vector<std::string> groups_of; /* groups of R0 and R1 */
  bool similar;
};

/* nine resources, so that groups of up to three are admissible; R2 .. R8
   fill the groups that R0 and R1 do not share */
TEST(ResourceSimilar, MatchedGroupsAgainstUnmatched)
{
  // R2 sits in B and C, R3 in C, and R4 and R5 in Big. In the first case A = {R0, R1} and B = {R0,
  // R1, R2} are both admissible and both shared, so R0 and R1 are similar. In the third case R0's
  // B and R1's C stay unmatched, so they are not. In the last case Big = {R0, R1, R4, R5} has 4
  // members, and 12 exceeds 9, so it cannot count.
  const SimilarCase cases[] = {
    {"two shared groups", {"A B", "A B"}, true},
    {"one shared group", {"A", "A"}, true},
    {"one shared and one unshared each", {"A B", "A C"}, false},
    {"nothing", {"", ""}, false},
    {"only inadmissible groups", {"Big", "Big"}, false},
  };
  for( const SimilarCase &c : cases )
  {
    SCOPED_TRACE(c.name);
    std::vector<std::string> groups = {c.groups_of[0], c.groups_of[1], "B C",
      "C", "Big", "Big", "", "", ""};
    std::string res = ResourcesXml(9, {"A", "B", "C", "Big"}, groups);
    ZOR_INSTANCE ins = MustRead(InstanceXml("", res, "", ""));
    ASSERT_NE(ins, nullptr);
    // Checked both ways, since the answer must not depend on argument order.
    EXPECT_EQ(ZorResourceSimilar(Res(ins, "R0"), Res(ins, "R1")), c.similar);
    EXPECT_EQ(ZorResourceSimilar(Res(ins, "R1"), Res(ins, "R0")), c.similar);
  }
}

TEST(ResourceInfer, PartitionsAreTheComponentsOfSimilarity)
{
  /* A = {R0, R1, R5} and B = {R2, R3} are admissible (3 x 3 <= 9), B0 =
     {R1} is not. R0, R1 and R5 are similar through A, R2 and R3 through
     B; R4 and R6 .. R8 stay alone. The clusters equal A and B, which
     become their partitions. */
  std::vector<std::string> groups = {"A", "A B0", "B", "B", "", "A", "", "",
    ""};
  std::string res = ResourcesXml(9, {"A", "B", "B0"}, groups);
  // MustRead with true yields inferred partitions, unlike the one-argument reads above.
  ZOR_INSTANCE ins = MustRead(InstanceXml("", res, "", ""), true);
  ASSERT_NE(ins, nullptr);
  ZOR_RESOURCE_TYPE t = Type(ins, "T");
  EXPECT_TRUE(ZorResourceTypeHasPartitions(t));

  ZOR_RESOURCE_GROUP p0 = ZorResourcePartition(Res(ins, "R0"));
  ASSERT_NE(p0, nullptr);
  EXPECT_EQ(p0, Group(ins, "A"));
  EXPECT_EQ(ZorResourcePartition(Res(ins, "R1")), p0);
  EXPECT_EQ(ZorResourcePartition(Res(ins, "R5")), p0);
  EXPECT_EQ(ZorResourcePartition(Res(ins, "R2")), Group(ins, "B"));
  ZOR_RESOURCE r4 = Res(ins, "R4");
  // A resource that is similar to none takes its singleton group as its partition.
  EXPECT_EQ(ZorResourcePartition(r4), ZorResourceSingletonResourceGroup(r4));

  /* every resource lies in exactly one partition of its type */
  int total = 0;
  for( int i = 0; i < ZorResourceTypePartitionCount(t); i++ )
  {
    ZOR_RESOURCE_GROUP p = ZorResourceTypePartition(t, i);
    EXPECT_TRUE(ZorResourceGroupIsPartition(p));
    for( int j = 0; j < ZorResourceGroupResourceCount(p); j++ )
      EXPECT_EQ(ZorResourcePartition(ZorResourceGroupResource(p, j)), p);
    total += ZorResourceGroupResourceCount(p);
  }
  // Partition sizes add up to the type's 9 resources, so no resource is missed or counted twice.
  EXPECT_EQ(total, 9);
  // Two partitions come from A and B, plus singletons for R4, R6, R7 and R8.
  EXPECT_EQ(ZorResourceTypePartitionCount(t), 2 + 4);
  /* user groups learn the partition that holds them */
  EXPECT_EQ(ZorResourceGroupPartition(Group(ins, "B0")), p0);
}

TEST(ResourceInfer, NoSimilarPairsGiveSingletonPartitions)
{
  std::string res = ResourcesXml(4, {}, {});
  ZOR_INSTANCE ins = MustRead(InstanceXml("", res, "", ""), true);
  ASSERT_NE(ins, nullptr);
  ZOR_RESOURCE_TYPE t = Type(ins, "T");
  EXPECT_TRUE(ZorResourceTypeHasPartitions(t));
  ASSERT_EQ(ZorResourceTypePartitionCount(t), 4);
  for( int i = 0; i < 4; i++ )
  {
    ZOR_RESOURCE r = ZorResourceTypeResource(t, i);
    EXPECT_EQ(ZorResourceTypePartition(t, i),
      ZorResourceSingletonResourceGroup(r));
    EXPECT_EQ(ZorResourceGroupPartitionIndex(ZorResourcePartition(r)), i);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Unavailable times, layer events and resource constraints                 */
/*                                                                           */
/*****************************************************************************/

std::string AvoidUnavailable(const char *id, bool required, int weight,
  const char *groups, const char *resource)
{
  // Builds a Linear-cost constraint on one resource. groups must already be TimeGroup reference
  // XML, as TG produces.
  return std::string("<AvoidUnavailableTimesConstraint Id=\"") + id +
    "\"><Name>" + id + "</Name><Required>" + (required ? "true" : "false") +
    "</Required><Weight>" + std::to_string(weight) +
    "</Weight>"
    "<CostFunction>Linear</CostFunction><AppliesTo><Resources>"
    "<Resource Reference=\"" +
    resource +
    "\"/></Resources></AppliesTo>"
    "<TimeGroups>" +
    groups +
    "</TimeGroups>"
    "</AvoidUnavailableTimesConstraint>\n";
}

std::string TG(const char *id)
{
  return std::string("<TimeGroup Reference=\"") + id + "\"/>";
}

TEST(ResourceUnavailable, HardAndSoftGroups)
{
  std::string res = ResourcesXml(1, {}, {});
  struct Case {
    const char *name;
    std::string constraints;
    // Either the Id of the constraint whose time group is expected, or "empty" for the instance's
    // empty group.
    const char *hard;      /* "U1", "empty" */
    const char *hard_soft; /* "U1", "U2", "empty" or a time list */
  };
  // In the second case the hard set is MonAm = {t1} and the soft set is Tue = {t3}; their union
  // {t1, t3} equals neither, so a new group is built. In the third case the soft MonAm lies inside
  // the hard Mon, so the union is Mon and U1's group itself is returned. In the fourth case weight
  // 0 contributes nothing, even on a required constraint.
  const Case cases[] = {
    {"none", "", "empty", "empty"},
    {"required then soft outside it",
      AvoidUnavailable("U1", true, 1, TG("MonAm").c_str(), "R0") +
        AvoidUnavailable("U2", false, 3, TG("Tue").c_str(), "R0"),
      "U1", "t1 t3"},
    {"required then soft within it",
      AvoidUnavailable("U1", true, 1, TG("Mon").c_str(), "R0") +
        AvoidUnavailable("U2", false, 3, TG("MonAm").c_str(), "R0"),
      "U1", "U1"},
    {"weight 0 never contributes",
      AvoidUnavailable("U1", true, 0, TG("Mon").c_str(), "R0") +
        AvoidUnavailable("U2", false, 0, TG("Tue").c_str(), "R0"),
      "empty", "empty"},
    {"soft only", AvoidUnavailable("U2", false, 2, TG("Tue").c_str(), "R0"),
      "empty", "U2"},
  };
  for( const Case &c : cases )
  {
    SCOPED_TRACE(c.name);
    ZOR_INSTANCE ins = MustRead(InstanceXml(kTimes, res, "", c.constraints));
    ASSERT_NE(ins, nullptr);
    ZOR_RESOURCE r = Res(ins, "R0");
    // Maps a case's name to a group: the instance's empty group, or the unavailable time group of
    // the constraint with that Id.
    auto expected = [&](const char *what) -> ZOR_TIME_GROUP {
      if( strcmp(what, "empty") == 0 )
        return ZorInstanceEmptyTimeGroup(ins);
      return ZorAvoidUnavailableTimesConstraintUnavailableTimes(
        ZorToAvoidUnavailableTimesConstraint(Constraint(ins, what)));
    };
    EXPECT_EQ(ZorResourceHardUnavailableTimeGroup(r), expected(c.hard));
    ZOR_TIME_GROUP hs = ZorResourceHardAndSoftUnavailableTimeGroup(r);
    // A space in hard_soft marks a time list rather than a single constraint Id or "empty".
    if( strchr(c.hard_soft, ' ') == NULL )
      EXPECT_EQ(hs, expected(c.hard_soft));
    else
    {
      /* a new group holding both sets */
      EXPECT_EQ(ZorTimeGroupTimeCount(hs), 2);
      EXPECT_STREQ(ZorTimeId(ZorTimeGroupTime(hs, 0)), "t1");
      EXPECT_STREQ(ZorTimeId(ZorTimeGroupTime(hs, 1)), "t3");
      EXPECT_NE(hs, expected("U1"));
      EXPECT_NE(hs, expected("U2"));
    }
  }
}

std::string AvoidClashes(const char *id, bool required, int weight,
  const char *resource)
{
  return std::string("<AvoidClashesConstraint Id=\"") + id + "\"><Name>" + id +
    "</Name><Required>" + (required ? "true" : "false") +
    "</Required><Weight>" + std::to_string(weight) +
    "</Weight>"
    "<CostFunction>Linear</CostFunction><AppliesTo><Resources>"
    "<Resource Reference=\"" +
    resource +
    "\"/></Resources></AppliesTo>"
    "</AvoidClashesConstraint>\n";
}

TEST(ResourceLayer, EventsCollectedByTheFirstRequiredAvoidClashes)
{
  /* E2 (index 1) is preassigned R0 twice and has a preassigned time; E1
     (index 0) has an assign time constraint of weight 5 (hard) */
  std::string res = ResourcesXml(2, {}, {});
  std::string events =
    "<Event Id=\"E1\"><Name>e</Name><Duration>2</Duration><Resources>"
    "<Resource Reference=\"R0\"/></Resources></Event>\n"
    "<Event Id=\"E2\"><Name>e</Name><Duration>3</Duration>"
    "<Time Reference=\"t1\"/><Resources>"
    "<Resource Reference=\"R0\"/><Resource Reference=\"R0\"/>"
    "<Resource Reference=\"R1\"/></Resources></Event>\n";
  std::string assign_time =
    "<AssignTimeConstraint Id=\"AT\"><Name>at</Name><Required>true</Required>"
    "<Weight>5</Weight><CostFunction>Linear</CostFunction><AppliesTo>"
    "<Events><Event Reference=\"E1\"/></Events></AppliesTo>"
    "</AssignTimeConstraint>\n";
  // R0 has soft S with weight 4, then required H and H2 with weight 1 each. R1 has only soft S1
  // with weight 1.
  std::string constraints = assign_time + AvoidClashes("S", false, 4, "R0") +
    AvoidClashes("H", true, 1, "R0") + AvoidClashes("H2", true, 1, "R0") +
    AvoidClashes("S1", false, 1, "R1");
  ZOR_INSTANCE ins = MustRead(InstanceXml(kTimes, res, events, constraints));
  ASSERT_NE(ins, nullptr);
  ZOR_RESOURCE r0 = Res(ins, "R0"), r1 = Res(ins, "R1");
  ZOR_EVENT e1, e2;
  ASSERT_TRUE(ZorInstanceRetrieveEvent(ins, "E1", &e1));
  ASSERT_TRUE(ZorInstanceRetrieveEvent(ins, "E2", &e2));

  // Three event resources hold R0: one in E1 and two in E2.
  EXPECT_EQ(ZorResourcePreassignedEventResourceCount(r0), 3);
  // Each event counts once in the layer, in event index order, even though E2 holds R0 twice. R0
  // has layer events because of its required avoid clashes constraints, H being the first.
  ASSERT_EQ(ZorResourceLayerEventCount(r0), 2);
  EXPECT_EQ(ZorResourceLayerEvent(r0, 0), e1);
  EXPECT_EQ(ZorResourceLayerEvent(r0, 1), e2);
  // The layer duration adds each layer event's duration once: 2 for E1 plus 3 for E2 gives 5.
  EXPECT_EQ(ZorResourceLayerDuration(r0), 5);
  /* only soft avoid clashes: no layer events */
  EXPECT_EQ(ZorResourceLayerEventCount(r1), 0);
  EXPECT_EQ(ZorResourceLayerDuration(r1), 0);

  // Constraints are listed in reading order: S, H, H2.
  ASSERT_EQ(ZorResourceConstraintCount(r0), 3);
  EXPECT_EQ(ZorResourceConstraint(r0, 0), Constraint(ins, "S"));
  EXPECT_EQ(ZorResourceConstraint(r0, 2), Constraint(ins, "H2"));

  /* combined weights: S soft 4, H and H2 hard 1 */
  struct Case {
    ZOR_RESOURCE r;
    zor_cost cost;
    bool has;
  };
  // A resource passes only when some avoid clashes weight is strictly above the cost. R0's hard 1
  // is above ZorCost(1, 0) - 1 but not above ZorCost(1, 0). R1's only weight is soft 1, which is
  // above 0 but not above ZorCost(0, 1).
  const Case has_cases[] = {{r0, 0, true}, {r0, ZorCost(0, 4), true},
    {r0, ZorCost(1, 0) - 1, true}, {r0, ZorCost(1, 0), false}, {r1, 0, true},
    {r1, ZorCost(0, 1), false}};
  for( const Case &c : has_cases )
    EXPECT_EQ(ZorResourceHasAvoidClashesConstraint(c.r, c.cost), c.has)
      << ZorResourceId(c.r) << " " << c.cost;

  /* E2's time is preassigned: counted twice through its two event
     resources; E1 counts only while its assign time weight exceeds cost */
  EXPECT_EQ(ZorResourcePreassignedEventsDuration(r0, 0), 2 + 3 + 3);
  EXPECT_EQ(ZorResourcePreassignedEventsDuration(r0, ZorCost(5, 0) - 1),
    2 + 3 + 3);
  // At ZorCost(5, 0), E1's assign time weight of hard 5 no longer exceeds the cost, leaving E2's 3
  // + 3.
  EXPECT_EQ(ZorResourcePreassignedEventsDuration(r0, ZorCost(5, 0)), 3 + 3);
  // R1 holds E2 only once, giving 3.
  EXPECT_EQ(ZorResourcePreassignedEventsDuration(r1, ZorCost(5, 0)), 3);
}

/*****************************************************************************/
/*                                                                           */
/*  Misuse is fatal, with the operation's own message                        */
/*                                                                           */
/*****************************************************************************/

TEST(ResourceDeathTest, MisuseAborts)
{
  // The instance stays in building mode at first, so calls that need an ended instance can be
  // shown to abort.
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  ZOR_RESOURCE_TYPE t;
  ZOR_RESOURCE r;
  ZOR_RESOURCE_GROUP g;
  ASSERT_TRUE(ZorResourceTypeMake(ins, "T", "T", false, &t));
  ASSERT_TRUE(ZorResourceMake(t, "R", "R", NULL, &r));
  ASSERT_TRUE(ZorResourceGroupMake(t, "G", "G", false, &g));
  EXPECT_DEATH(ZorResourceHardUnavailableTimeGroup(r),
    "ZOR error: ZorResourceHardUnavailableTimeGroup called before "
    "ZorInstanceEnd");
  EXPECT_DEATH(ZorResourceTypeDemandIsAllPreassigned(t),
    "ZorResourceTypeDemandIsAllPreassigned called before ZorInstanceMakeEnd");
  // A type's full group cannot be changed, even while the instance is being built.
  EXPECT_DEATH(
    ZorResourceGroupAddResource(ZorResourceTypeFullResourceGroup(t), r),
    "ZorResourceGroupAddResource given unchangeable resource group");
  // t was made with false, so it has no partitions and a partition group is refused.
  EXPECT_DEATH(ZorResourceGroupMake(t, "P", "P", true, &g),
    "ZorResourceGroupMake is_partition when rt has no partitions");
  // Only user groups may be added to a resource's user group list; a singleton group is not one.
  EXPECT_DEATH(
    ZorResourceAddUserResourceGroup(r, ZorResourceSingletonResourceGroup(r)),
    "ZorResourceAddUserResourceGroup: rg is not a user resource group");
  // From here on, construction calls and set operations abort instead.
  ZorInstanceMakeEnd(ins, false);
  EXPECT_DEATH(ZorResourceGroupUnion(g, g),
    "ZorResourceGroupUnion called after ZorInstanceMakeEnd");
  EXPECT_DEATH(ZorResourceMake(t, "S", "S", NULL, &r),
    "ZorResourceMake called after ZorInstanceMakeEnd");
  EXPECT_DEATH(ZorResourceTypeSetBack(t, NULL),
    "ZorResourceTypeSetBack called after ZorInstanceMakeEnd");
  // ZorInstanceMakeEnd has already finalized r, so finalizing it again aborts.
  EXPECT_DEATH(ZorResourceFinalize(r), "ZorResourceFinalize called twice");
}

} // namespace
