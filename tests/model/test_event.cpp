/*
 * test_event.cpp - events, event groups, event resources and event
 * resource groups: reading, writing, domains, mergeability and partition
 * similarity.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "tests/support/test_support.h"

namespace {

using namespace zor_test;

/*****************************************************************************/
/*                                                                           */
/*  Helpers                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_EVENT Ev(ZOR_INSTANCE ins, const char *id)
{
  // EXPECT is used because gtest's ASSERT macros only work in functions returning void. A missing
  // Id records a failure naming the Id and returns NULL, and the test goes on.
  ZOR_EVENT e = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveEvent(ins, id, &e)) << id;
  return e;
}

ZOR_RESOURCE Res(ZOR_INSTANCE ins, const char *id)
{
  ZOR_RESOURCE r = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveResource(ins, id, &r)) << id;
  return r;
}

ZOR_CONSTRAINT Constraint(ZOR_INSTANCE ins, const char *id)
{
  ZOR_CONSTRAINT c = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveConstraint(ins, id, &c)) << id;
  return c;
}

// A single time t1, which events can preassign. The unknown-time case refers to tx instead.
const char *kTimes = "<Time Id=\"t1\"><Name>t1</Name></Time>\n";

/* Type T with n resources R0 .. R<n-1>, type U with Q0, and groups of T:
   G = {R0, R1} and G2 = {R0, R1} (a second record with the same members),
   H = {R1, R2} */
std::string Resources(int n)
{
  std::string res =
    "<ResourceTypes><ResourceType Id=\"T\"><Name>T</Name></ResourceType>"
    "<ResourceType Id=\"U\"><Name>U</Name></ResourceType></ResourceTypes>\n"
    "<ResourceGroups>"
    "<ResourceGroup Id=\"G\"><Name>G</Name><ResourceType Reference=\"T\"/>"
    "</ResourceGroup>"
    "<ResourceGroup Id=\"G2\"><Name>G2</Name><ResourceType Reference=\"T\"/>"
    "</ResourceGroup>"
    "<ResourceGroup Id=\"H\"><Name>H</Name><ResourceType Reference=\"T\"/>"
    "</ResourceGroup></ResourceGroups>\n";
  // R0 and R1 join G and G2, and R1 and R2 join H. For n below 3, H loses members: Resources(1)
  // gives only R0, in G and G2, and H is empty.
  for( int i = 0; i < n; i++ )
  {
    std::string id = "R" + std::to_string(i), groups;
    if( i <= 1 )
      groups = "<ResourceGroup Reference=\"G\"/>"
               "<ResourceGroup Reference=\"G2\"/>";
    if( i == 1 || i == 2 )
      groups += "<ResourceGroup Reference=\"H\"/>";
    // A resource in no group gets no ResourceGroups element at all, instead of an empty one.
    res += "<Resource Id=\"" + id + "\"><Name>" + id +
      "</Name>"
      "<ResourceType Reference=\"T\"/>" +
      (groups.empty() ? "" :
                        "<ResourceGroups>" + groups + "</ResourceGroups>") +
      "</Resource>\n";
  }
  // Q0 is written last, after all of T's resources. It is the only resource of type U, which the
  // type-mismatch cases rely on.
  res += "<Resource Id=\"Q0\"><Name>Q0</Name><ResourceType Reference=\"U\"/>"
         "</Resource>\n";
  return res;
}

// Course C must come before EventGroup EG, because a Course after an EventGroup is rejected as out
// of order (see EventGroupIdsAreSharedByCoursesAndEventGroups).
const char *kEventGroups =
  "<EventGroups>\n<Course Id=\"C\"><Name>C</Name></Course>\n"
  "<EventGroup Id=\"EG\"><Name>EG</Name></EventGroup>\n</EventGroups>\n";

/* An event resource of type T with the given role, not preassigned. */
std::string Slot(const char *role)
{
  // A ResourceType is always included because an event resource with no preassignment and no type
  // is a read error.
  return std::string("<Resource><Role>") + role +
    "</Role>"
    "<ResourceType Reference=\"T\"/></Resource>";
}

std::string Event(const char *id, int duration, const std::string &resources,
  const std::string &rest = "")
{
  // Resources is left out when resources is empty. rest follows it, so callers put later children
  // such as EventGroups there in the order the reader expects.
  return std::string("<Event Id=\"") + id + "\"><Name>" + id +
    "</Name>"
    "<Duration>" +
    std::to_string(duration) + "</Duration>" +
    (resources.empty() ? "" : "<Resources>" + resources + "</Resources>") +
    rest + "</Event>\n";
}

/*****************************************************************************/
/*                                                                           */
/*  Reading: errors with their texts and positions                           */
/*                                                                           */
/*****************************************************************************/

struct ReadErrorCase {
  // Shown by SCOPED_TRACE to identify the failing case.
  const char *name;
  // Placed inside the instance's Events element.
  const char *events;
  // Must equal the error text exactly.
  const char *message;
  // Its position in the XML, as PositionOf finds it, must equal the error's line and column. Each
  // marker is picked to single out the offending element; for example, "<Name>f" separates the
  // second E from the first.
  const char *marker;
};

// The cases show that -2 is refused as a non-integer rather than as below 1, that a 20-digit
// Workload is refused as a non-integer, and that a preassignment and a ResourceType must agree (R0
// is of T, not U).
const ReadErrorCase kReadErrors[] = {
  {"duration 0",
    "<Event Id=\"E\"><Name>e</Name>\n  <Duration>0</Duration></Event>\n",
    "in <Event> \"E\", <Duration> must be at least 1", "<Duration>0"},
  {"negative duration",
    "<Event Id=\"E\"><Name>e</Name>\n  <Duration>-2</Duration></Event>\n",
    "child <Duration> of <Event> does not have integer value", "<Duration>-2"},
  {"overlong workload",
    "<Event Id=\"E\"><Name>e</Name><Duration>1</Duration>\n"
    "<Workload>99999999999999999999</Workload></Event>\n",
    "child <Workload> of <Event> does not have integer value", "<Workload>"},
  {"unknown time",
    "<Event Id=\"E\"><Name>e</Name><Duration>1</Duration>\n"
    "  <Time Reference=\"tx\"/></Event>\n",
    "in <Time>, Reference \"tx\" unknown", "<Time Reference"},
  {"event Id used twice",
    "<Event Id=\"E\"><Name>e</Name><Duration>1</Duration></Event>\n"
    "  <Event Id=\"E\"><Name>f</Name><Duration>1</Duration></Event>\n",
    "in <Event>, Id \"E\" used previously", "<Event Id=\"E\"><Name>f"},
  {"unknown course",
    "<Event Id=\"E\"><Name>e</Name><Duration>1</Duration>\n"
    "  <Course Reference=\"X\"/></Event>\n",
    "in <Course>, Reference \"X\" unknown", "<Course Reference"},
  {"unknown resource group",
    "<Event Id=\"E\"><Name>e</Name><Duration>1</Duration><ResourceGroups>\n"
    "  <ResourceGroup Reference=\"X\"/></ResourceGroups></Event>\n",
    "in <ResourceGroup>, Reference \"X\" unknown",
    "<ResourceGroup Reference=\"X\""},
  {"unknown event group",
    "<Event Id=\"E\"><Name>e</Name><Duration>1</Duration><EventGroups>\n"
    "  <EventGroup Reference=\"X\"/></EventGroups></Event>\n",
    "in <EventGroup>, Reference \"X\" unknown", "<EventGroup Reference"},
  {"unknown preassigned resource",
    "<Event Id=\"E\"><Name>e</Name><Duration>1</Duration><Resources>\n"
    "  <Resource Reference=\"X\"/></Resources></Event>\n",
    "in <Resource>, Reference \"X\" unknown", "<Resource Reference"},
  {"no preassignment and no role",
    "<Event Id=\"E\"><Name>e</Name><Duration>1</Duration><Resources>\n"
    "  <Resource><ResourceType Reference=\"T\"/></Resource>"
    "</Resources></Event>\n",
    "<Resource> with no preassignment and no <Role>", "<Resource><Res"},
  {"unknown resource type",
    "<Event Id=\"E\"><Name>e</Name><Duration>1</Duration><Resources>"
    "<Resource><Role>r</Role>\n  <ResourceType Reference=\"X\"/></Resource>"
    "</Resources></Event>\n",
    "in <ResourceType>, Reference \"X\" unknown",
    "<ResourceType Reference=\"X\""},
  {"type inconsistent with preassignment",
    "<Event Id=\"E\"><Name>e</Name><Duration>1</Duration><Resources>"
    "<Resource Reference=\"R0\"><Role>r</Role>\n"
    "  <ResourceType Reference=\"U\"/></Resource></Resources></Event>\n",
    "<ResourceType> \"U\" inconsistent with preassigned resource \"R0\"",
    "<ResourceType Reference=\"U\"/></Resource></Resources>"},
  {"role but no type",
    "<Event Id=\"E\"><Name>e</Name><Duration>1</Duration><Resources>\n"
    "  <Resource><Role>r</Role></Resource></Resources></Event>\n",
    "<Resource> with no preassignment and no <ResourceType>",
    "<Resource><Role>"},
  {"role used twice",
    "<Event Id=\"E\"><Name>e</Name><Duration>1</Duration><Resources>"
    "<Resource><Role>r</Role><ResourceType Reference=\"T\"/></Resource>\n"
    "  <Resource Reference=\"R1\"><Role>r</Role></Resource>"
    "</Resources></Event>\n",
    "<Event> Role \"r\" used previously", "<Resource Reference=\"R1\""},
  {"resource with an unexpected child",
    "<Event Id=\"E\"><Name>e</Name><Duration>1</Duration><Resources>"
    "<Resource Reference=\"R1\"><Workload>1</Workload>\n"
    "  <Role>r</Role></Resource></Resources></Event>\n",
    "unexpected (out of order?) child <Role> in <Resource>", "<Role>r"},
};

TEST(EventRead, ErrorsHaveTheirTextsAndPositions)
{
  for( const ReadErrorCase &c : kReadErrors )
  {
    SCOPED_TRACE(c.name);
    // Resources(3) supplies R0 to R2 of type T and Q0 of type U, which the cases refer to. No
    // constraints are given.
    std::string xml = InstanceXml(kTimes, Resources(3), c.events, "");
    ZOR_INSTANCE ins;
    YatErrorRecord ke;
    int line, col;
    ASSERT_FALSE(ReadInstance(xml, false, &ins, &ke));
    // A failed read must leave an error record; each one is freed at the end of its case.
    ASSERT_NE(ke, nullptr);
    EXPECT_STREQ(YatErrorString(ke), c.message);
    PositionOf(xml, c.marker, &line, &col);
    EXPECT_EQ(YatErrorLineNum(ke), line);
    EXPECT_EQ(YatErrorColNum(ke), col);
    YatErrorFree(ke);
  }
}

// Course and EventGroup Ids share one namespace, so a Course Id reused by either kind is rejected.
// The third case shows that a Course after an EventGroup is out of order.
TEST(EventRead, EventGroupIdsAreSharedByCoursesAndEventGroups)
{
  struct Case {
    const char *groups, *message, *marker;
  };
  const Case cases[] = {
    {"<EventGroups><Course Id=\"C\"><Name>a</Name></Course>\n"
     "<Course Id=\"C\"><Name>b</Name></Course></EventGroups>\n",
      "<Course> Id \"C\" used previously", "<Course Id=\"C\"><Name>b"},
    {"<EventGroups><Course Id=\"C\"><Name>a</Name></Course>\n"
     "<EventGroup Id=\"C\"><Name>b</Name></EventGroup></EventGroups>\n",
      "<EventGroup> Id \"C\" used previously", "<EventGroup Id"},
    {"<EventGroups><EventGroup Id=\"A\"><Name>a</Name></EventGroup>\n"
     "<Course Id=\"C\"><Name>b</Name></Course></EventGroups>\n",
      "unexpected (out of order?) child <Course> in <EventGroups>",
      "<Course Id"},
  };
  for( const Case &c : cases )
  {
    SCOPED_TRACE(c.message);
    std::string xml = InstanceXml("", Resources(1), c.groups, "");
    ZOR_INSTANCE ins;
    YatErrorRecord ke;
    int line, col;
    ASSERT_FALSE(ReadInstance(xml, false, &ins, &ke));
    EXPECT_STREQ(YatErrorString(ke), c.message);
    PositionOf(xml, c.marker, &line, &col);
    EXPECT_EQ(YatErrorLineNum(ke), line);
    EXPECT_EQ(YatErrorColNum(ke), col);
    YatErrorFree(ke);
  }
}

/* A distinct Id for each i, spread out for the Id tables' hash (whose
   tables degrade on runs of similar short Ids) */
std::string SpreadId(char prefix, int i)
{
  std::string res(1, prefix);
  // Unsigned 32-bit arithmetic, so the products wrap modulo 2^32 rather than overflowing.
  uint32_t x = (uint32_t) i * 2654435761u + 12345u;
  for( int k = 0; k < 12; k++ )
  {
    // Each of the 12 letters takes x mod 26, and then x is divided by 26 and mixed again with i
    // and k.
    res += (char) ('a' + x % 26);
    x = x / 26 + (uint32_t) i * 7919u * (k + 1);
  }
  // The decimal suffix alone keeps the Ids distinct for different i, whatever the letters are. For
  // example, SpreadId('e', 7) starts with 'e' and ends with "7".
  return res + std::to_string(i);
}

TEST(EventRead, AtMost32768Events)
{
  /* member arrays hold 16-bit indexes: the 32769th event is refused */
  std::string events;
  // Inclusive bound: 32769 events, at indexes 0 to 32768, of which the last one is the first to go
  // over the limit.
  for( int i = 0; i <= 32768; i++ )
    events += "<Event Id=\"" + SpreadId('e', i) +
      "\"><Name>n</Name>"
      "<Duration>1</Duration></Event>\n";
  std::string xml = InstanceXml("", Resources(1), events, "");
  ZOR_INSTANCE ins;
  YatErrorRecord ke;
  int line, col;
  ASSERT_FALSE(ReadInstance(xml, false, &ins, &ke));
  EXPECT_STREQ(YatErrorString(ke),
    ("in <Event>, Id \"" + SpreadId('e', 32768) + "\": more than 32768 events")
      .c_str());
  PositionOf(xml, "<Event Id=\"" + SpreadId('e', 32768), &line, &col);
  EXPECT_EQ(YatErrorLineNum(ke), line);
  EXPECT_EQ(YatErrorColNum(ke), col);
  // Reading fails but still leaves ins, holding the 32768 events accepted before the refused one.
  EXPECT_EQ(ZorInstanceEventCount(ins), 32768);
  YatErrorFree(ke);
}

/*****************************************************************************/
/*                                                                           */
/*  Reading and writing events                                               */
/*                                                                           */
/*****************************************************************************/

TEST(EventReadWrite, FieldsDefaultsAndWrittenForm)
{
  std::string events =
    /* no Workload: the duration; the roleless one takes the event's */
    "<Event Id=\"A\" Color=\"red\"><Name>a</Name><Duration>2</Duration>"
    "<Course Reference=\"C\"/><Time Reference=\"t1\"/><Resources>"
    "<Resource Reference=\"R0\"/>"
    "<Resource><Role>room</Role><ResourceType Reference=\"U\"/>"
    "<Workload>5</Workload></Resource></Resources>"
    "<EventGroups><EventGroup Reference=\"EG\"/></EventGroups></Event>\n"
    /* a Workload of its own; two roleless preassigned event resources;
       a Reference and a Role but no ResourceType takes R2's type */
    "<Event Id=\"B\"><Name>b</Name><Duration>3</Duration>"
    "<Workload>1</Workload><Resources>"
    "<Resource Reference=\"R0\"/><Resource Reference=\"R1\"/>"
    "<Resource Reference=\"R2\"><Role>extra</Role></Resource>"
    "</Resources></Event>\n";
  // const char * + std::string gives a std::string, so kEventGroups is joined with events here.
  ZOR_INSTANCE ins =
    MustRead(InstanceXml(kTimes, Resources(3), kEventGroups + events, ""));
  ASSERT_NE(ins, nullptr);
  ZOR_EVENT a = Ev(ins, "A"), b = Ev(ins, "B");
  ZOR_RESOURCE_TYPE t, u;
  ASSERT_TRUE(ZorInstanceRetrieveResourceType(ins, "T", &t));
  ASSERT_TRUE(ZorInstanceRetrieveResourceType(ins, "U", &u));

  // B is the second event read, so its index is 1.
  EXPECT_EQ(ZorEventIndex(b), 1);
  EXPECT_STREQ(ZorEventColor(a), "red");
  // An event without a Color attribute has a NULL color, not an empty string.
  EXPECT_EQ(ZorEventColor(b), nullptr);
  // A has no Workload, so its workload defaults to its Duration of 2.
  EXPECT_EQ(ZorEventWorkload(a), 2);
  EXPECT_EQ(ZorEventWorkload(b), 1);
  // B has Duration 3 and three event resources, and the expected demand of 9 is their product; B's
  // Workload of 1 does not reduce it.
  EXPECT_EQ(ZorEventDemand(b), 9);
  EXPECT_STREQ(ZorTimeId(ZorEventPreassignedTime(a)), "t1");
  // The largest Duration among A (2) and B (3).
  EXPECT_EQ(ZorInstanceMaxEventDuration(ins), 3);
  ASSERT_EQ(ZorEventResourceCount(a), 2);
  ZOR_EVENT_RESOURCE a0 = ZorEventResource(a, 0), a1 = ZorEventResource(a, 1);
  // The roleless event resource preassigned R0 has a NULL role, takes A's workload 2, and takes T
  // from R0.
  EXPECT_EQ(ZorEventResourceRole(a0), nullptr);
  EXPECT_EQ(ZorEventResourceWorkload(a0), 2);
  EXPECT_EQ(ZorEventResourceResourceType(a0), t);
  EXPECT_EQ(ZorEventResourceWorkload(a1), 5);
  EXPECT_EQ(ZorEventResourceResourceType(a1), u);
  // Indexes count within the event, from 0.
  EXPECT_EQ(ZorEventResourceEventIndex(a1), 1);
  // Instance indexes run across events: A's two event resources are 0 and 1, so B's first is 2.
  EXPECT_EQ(ZorEventResourceInstanceIndex(ZorEventResource(b, 0)), 2);
  ZOR_EVENT_RESOURCE found;
  ASSERT_TRUE(ZorEventRetrieveEventResource(b, "extra", &found));
  EXPECT_EQ(found, ZorEventResource(b, 2));
  EXPECT_EQ(ZorEventResourceResourceType(found), t);
  // Roles are looked up per event, so A's "room" is not found in B.
  EXPECT_FALSE(ZorEventRetrieveEventResource(b, "room", &found));
  // R0 is preassigned once in A and once in B.
  EXPECT_EQ(ZorResourcePreassignedEventResourceCount(Res(ins, "R0")), 2);
  /* a1 has no preassignment: U's demand is not all preassigned, T's is */
  EXPECT_FALSE(ZorResourceTypeDemandIsAllPreassigned(u));
  EXPECT_TRUE(ZorResourceTypeDemandIsAllPreassigned(t));

  /* groups: the course, the event group, the full and singleton groups */
  ASSERT_EQ(ZorEventUserEventGroupCount(a), 2);
  // User group 0 of A is the course C, and user group 1 is EG.
  EXPECT_EQ(ZorEventGroupKind(ZorEventUserEventGroup(a, 0)),
    ZOR_EVENT_GROUP_KIND_COURSE);
  EXPECT_EQ(ZorEventGroupEventCount(ZorInstanceFullEventGroup(ins)), 2);
  EXPECT_EQ(ZorEventGroupEvent(ZorEventSingletonEventGroup(b), 0), b);
  EXPECT_TRUE(ZorEventGroupContains(ZorEventUserEventGroup(a, 1), a));
  EXPECT_FALSE(ZorEventGroupContains(ZorEventUserEventGroup(a, 1), b));

  // The roleless R0 is written back as a bare reference. The course stays a Course element because
  // it is A's first user event group (compare CourseOnlyWhenItIsTheFirstGroup).
  EXPECT_EQ(Written([&](YatFile kf) { ZorEventWrite(a, kf); }),
    "<Event Id=\"A\" Color=\"red\">\n"
    "  <Name>a</Name>\n"
    "  <Duration>2</Duration>\n"
    "  <Course Reference=\"C\"/>\n"
    "  <Time Reference=\"t1\"/>\n"
    "  <Resources>\n"
    "    <Resource Reference=\"R0\"/>\n"
    "    <Resource>\n"
    "      <Role>room</Role>\n"
    "      <ResourceType Reference=\"U\"/>\n"
    "      <Workload>5</Workload>\n"
    "    </Resource>\n"
    "  </Resources>\n"
    "  <EventGroups>\n"
    "    <EventGroup Reference=\"EG\"/>\n"
    "  </EventGroups>\n"
    "</Event>\n");
  /* event resources whose workload differs from the event's are written
     in full even without a role */
  EXPECT_EQ(Written([&](YatFile kf) { ZorEventWrite(b, kf); }),
    "<Event Id=\"B\">\n"
    "  <Name>b</Name>\n"
    "  <Duration>3</Duration>\n"
    "  <Workload>1</Workload>\n"
    "  <Resources>\n"
    "    <Resource Reference=\"R0\"/>\n"
    "    <Resource Reference=\"R1\"/>\n"
    "    <Resource Reference=\"R2\">\n"
    "      <Role>extra</Role>\n"
    "      <ResourceType Reference=\"T\"/>\n"
    "    </Resource>\n"
    "  </Resources>\n"
    "</Event>\n");
}

TEST(EventReadWrite, ResourceGroupsExpandIntoPreassignedEventResources)
{
  std::string events =
    "<Event Id=\"A\"><Name>a</Name><Duration>2</Duration><Workload>4"
    "</Workload><Resources>" +
    Slot("teacher") +
    "</Resources>"
    "<ResourceGroups><ResourceGroup Reference=\"H\"/></ResourceGroups>"
    "</Event>\n";
  ZOR_INSTANCE ins = MustRead(InstanceXml("", Resources(3), events, ""));
  ASSERT_NE(ins, nullptr);
  ZOR_EVENT a = Ev(ins, "A");
  // One unpreassigned teacher slot, plus one preassigned event resource for each of H's two
  // members.
  ASSERT_EQ(ZorEventResourceCount(a), 3);
  ASSERT_EQ(ZorEventResourceGroupCount(a), 1);
  ZOR_EVENT_RESOURCE_GROUP erg = ZorEventResourceGroup(a, 0);
  EXPECT_EQ(ZorEventResourceGroupEvent(erg), a);
  EXPECT_STREQ(ZorResourceGroupId(ZorEventResourceGroupResourceGroup(erg)),
    "H");
  // The slot named in Resources belongs to no event resource group.
  EXPECT_EQ(ZorEventResourceEventResourceGroup(ZorEventResource(a, 0)),
    nullptr);
  /* one per member of H = {R1, R2}, in instance index order */
  const char *members[] = {"R1", "R2"};
  // i runs over indexes 1 and 2, the event resources made from H, and members[i - 1] gives the
  // expected resource for each.
  for( int i = 1; i <= 2; i++ )
  {
    ZOR_EVENT_RESOURCE er = ZorEventResource(a, i);
    EXPECT_EQ(ZorEventResourceEventResourceGroup(er), erg);
    EXPECT_EQ(ZorEventResourcePreassignedResource(er),
      Res(ins, members[i - 1]));
    EXPECT_EQ(ZorEventResourceRole(er), nullptr);
    // The expanded event resources take A's Workload of 4.
    EXPECT_EQ(ZorEventResourceWorkload(er), 4);
  }
  // The expected outputs show the event resource group debug form as event Id and group Id joined
  // by ':', and the event resource form as event Id and index joined by '.'.
  EXPECT_EQ(
    Capture([&](FILE *fp) { ZorEventResourceGroupDebug(erg, 1, 0, fp); }),
    "A:H\n");
  EXPECT_EQ(Capture([&](FILE *fp) {
    ZorEventResourceDebug(ZorEventResource(a, 2), 1, -1, fp);
  }),
    "A.2");

  /* written back as the group, not as its event resources */
  EXPECT_EQ(Written([&](YatFile kf) { ZorEventWrite(a, kf); }),
    "<Event Id=\"A\">\n"
    "  <Name>a</Name>\n"
    "  <Duration>2</Duration>\n"
    "  <Workload>4</Workload>\n"
    "  <Resources>\n"
    "    <Resource>\n"
    "      <Role>teacher</Role>\n"
    "      <ResourceType Reference=\"T\"/>\n"
    "    </Resource>\n"
    "  </Resources>\n"
    "  <ResourceGroups>\n"
    "    <ResourceGroup Reference=\"H\"/>\n"
    "  </ResourceGroups>\n"
    "</Event>\n");
}

TEST(EventWrite, CourseOnlyWhenItIsTheFirstGroup)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  ZOR_EVENT_GROUP course, eg;
  ZOR_EVENT e;
  ASSERT_TRUE(
    ZorEventGroupMake(ins, ZOR_EVENT_GROUP_KIND_COURSE, "C", "C", &course));
  ASSERT_TRUE(
    ZorEventGroupMake(ins, ZOR_EVENT_GROUP_KIND_ORDINARY, "G", "G", &eg));
  ASSERT_TRUE(ZorEventMake(ins, "E", "E", NULL, 1, 1, NULL, &e));
  // The course is added before G.
  ZorEventGroupAddEvent(course, e);
  ZorEventGroupAddEvent(eg, e);
  /* G's member array is built first */
  EXPECT_EQ(ZorEventGroupEventCount(eg), 1);
  ZorInstanceMakeEnd(ins, false);
  ASSERT_EQ(ZorEventUserEventGroupCount(e), 2);
  // G comes first in e's list, ahead of the course, because its member array was built before the
  // end. So the course is not e's first group and is written as a plain EventGroup reference after
  // G.
  EXPECT_EQ(ZorEventUserEventGroup(e, 0), eg);
  EXPECT_EQ(Written([&](YatFile kf) { ZorEventWrite(e, kf); }),
    "<Event Id=\"E\">\n"
    "  <Name>E</Name>\n"
    "  <Duration>1</Duration>\n"
    "  <EventGroups>\n"
    "    <EventGroup Reference=\"G\"/>\n"
    "    <EventGroup Reference=\"C\"/>\n"
    "  </EventGroups>\n"
    "</Event>\n");
}

// An 18-character name keeps the element on one line; a 19-character name puts Name on a line of
// its own, giving three lines.
TEST(EventWrite, GroupNamesOfNineteenCharactersTakeThreeLines)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  ZOR_EVENT_GROUP g18, g19;
  ASSERT_TRUE(ZorEventGroupMake(ins, ZOR_EVENT_GROUP_KIND_COURSE, "A",
    "abcdefghijklmnopqr", &g18));
  ASSERT_TRUE(ZorEventGroupMake(ins, ZOR_EVENT_GROUP_KIND_ORDINARY, "B",
    "abcdefghijklmnopqrs", &g19));
  ZorInstanceMakeEnd(ins, false);
  EXPECT_EQ(Written([&](YatFile kf) { ZorEventGroupWrite(g18, kf); }),
    "<Course Id=\"A\"><Name>abcdefghijklmnopqr</Name></Course>\n");
  EXPECT_EQ(Written([&](YatFile kf) { ZorEventGroupWrite(g19, kf); }),
    "<EventGroup Id=\"B\">\n  <Name>abcdefghijklmnopqrs</Name>\n"
    "</EventGroup>\n");
}

/*****************************************************************************/
/*                                                                           */
/*  Event groups through the interface                                       */
/*                                                                           */
/*****************************************************************************/

TEST(EventGroup, SetOperationsAndDebug)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  ZOR_EVENT e[4];
  ZOR_EVENT_GROUP g, h, other;
  // Each Id is strdup'd so that the text outlives the temporary std::string it came from.
  for( int i = 0; i < 4; i++ )
    ASSERT_TRUE(ZorEventMake(ins, strdup(("e" + std::to_string(i)).c_str()),
      "e", NULL, 1, 1, NULL, &e[i]));
  ASSERT_TRUE(
    ZorEventGroupMake(ins, ZOR_EVENT_GROUP_KIND_ORDINARY, "G", "G", &g));
  ASSERT_TRUE(
    ZorEventGroupMake(ins, ZOR_EVENT_GROUP_KIND_COURSE, "H", "H", &h));
  // G is already taken by an ordinary group, so making a course with Id G fails and sets other to
  // NULL.
  EXPECT_FALSE(
    ZorEventGroupMake(ins, ZOR_EVENT_GROUP_KIND_COURSE, "G", "x", &other));
  EXPECT_EQ(other, nullptr);
  ZorEventGroupAddEvent(g, e[3]);
  // e3 is added before e1, yet the expected member order after the operations below is e1, e3.
  ZorEventGroupAddEvent(g, e[1]);
  ZorEventGroupAddEvent(h, e[1]);
  ZorEventGroupAddEvent(h, e[2]);
  // The singleton group of e1 is a subset of G = {e1, e3}.
  EXPECT_TRUE(ZorEventGroupSubset(ZorEventSingletonEventGroup(e[1]), g));
  EXPECT_FALSE(ZorEventGroupDisjoint(g, h));
  ZorEventGroupDifference(g, h); /* {3} */
  EXPECT_TRUE(ZorEventGroupDisjoint(g, h));
  ZorEventGroupUnion(g, h);       /* {1, 2, 3} */
  ZorEventGroupSubEvent(g, e[2]); /* {1, 3} */
  ZorEventGroupIntersect(h, g);   /* {1} */
  ASSERT_EQ(ZorEventGroupEventCount(g), 2);
  EXPECT_EQ(ZorEventGroupEvent(g, 0), e[1]);
  EXPECT_EQ(ZorEventGroupEvent(g, 1), e[3]);
  EXPECT_TRUE(ZorEventGroupEqual(h, ZorEventSingletonEventGroup(e[1])));
  // The expected outputs show that a second argument of 2 adds the members in braces and 1 gives
  // only kind and Id. A third argument of 1 adds a leading space and a newline, while -1 adds
  // neither.
  EXPECT_EQ(Capture([&](FILE *fp) { ZorEventGroupDebug(g, 2, 1, fp); }),
    " EventGroup G{e1, e3}\n");
  EXPECT_EQ(Capture([&](FILE *fp) { ZorEventGroupDebug(h, 1, -1, fp); }),
    "Course H");
  EXPECT_EQ(Capture([&](FILE *fp) {
    // The empty event group has no Id and is shown as "-".
    ZorEventGroupDebug(ZorInstanceEmptyEventGroup(ins), 2, -1, fp);
  }),
    "EventGroup -{}");
  ZorInstanceMakeEnd(ins, false);
  /* G's array was built before the end: each event lists G once */
  EXPECT_EQ(ZorEventUserEventGroupCount(e[3]), 1);
  // e1 ends in both G and H, e3 only in G, and e0 in neither.
  EXPECT_EQ(ZorEventUserEventGroupCount(e[1]), 2);
  EXPECT_EQ(ZorEventUserEventGroupCount(e[0]), 0);
}

// EXPECT_DEATH runs each call in a child process and matches the abort message it prints.
TEST(EventDeathTest, MisuseAborts)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  ZOR_RESOURCE_TYPE t, u;
  ZOR_RESOURCE r;
  ZOR_EVENT e;
  ZOR_EVENT_RESOURCE er;
  ZOR_EVENT_GROUP eg;
  ASSERT_TRUE(ZorResourceTypeMake(ins, "T", "T", false, &t));
  ASSERT_TRUE(ZorResourceTypeMake(ins, "U", "U", false, &u));
  ASSERT_TRUE(ZorResourceMake(t, "R", "R", NULL, &r));
  ASSERT_TRUE(ZorEventMake(ins, "E", "E", NULL, 1, 1, NULL, &e));
  ASSERT_TRUE(ZorEventResourceMake(e, t, NULL, "x", 1, &er));
  ASSERT_TRUE(
    ZorEventGroupMake(ins, ZOR_EVENT_GROUP_KIND_COURSE, "C", "C", &eg));
  // R is of type T, but the event resource is made with U.
  EXPECT_DEATH(ZorEventResourceMake(e, u, r, NULL, 1, &er),
    "ZorEventResourceMake given preassigned resource of wrong resource type");
  // Domains exist only after ZorInstanceMakeEnd.
  EXPECT_DEATH(ZorEventResourceHardDomain(er),
    "ZorEventResourceHardDomain called before ZorInstanceMakeEnd");
  // Singleton event groups cannot be changed.
  EXPECT_DEATH(ZorEventGroupAddEvent(ZorEventSingletonEventGroup(e), e),
    "ZorEventGroupAddEvent given unchangeable event group");
  ZorInstanceMakeEnd(ins, false);
  // After the end, adding events to groups, making events and setting back values all abort.
  EXPECT_DEATH(ZorEventGroupAddEvent(eg, e),
    "ZorEventGroupAddEvent called after ZorInstanceMakeEnd");
  EXPECT_DEATH(ZorEventMake(ins, "F", "F", NULL, 1, 1, NULL, &e),
    "ZorEventMake called after ZorInstanceMakeEnd");
  EXPECT_DEATH(ZorEventSetBack(e, NULL),
    "ZorEventSetBack called after ZorInstanceMakeEnd");
}

/*****************************************************************************/
/*                                                                           */
/*  Domains                                                                  */
/*                                                                           */
/*****************************************************************************/

std::string Prefer(const char *id, bool required, int weight, const char *event,
  const char *group)
{
  // A preference on the "teacher" role of one named event, with one resource group and a Linear
  // cost.
  return std::string("<PreferResourcesConstraint Id=\"") + id + "\"><Name>" +
    id + "</Name><Required>" + (required ? "true" : "false") +
    "</Required>"
    "<Weight>" +
    std::to_string(weight) +
    "</Weight>"
    "<CostFunction>Linear</CostFunction><AppliesTo><Events>"
    "<Event Reference=\"" +
    event +
    "\"/></Events></AppliesTo>"
    "<ResourceGroups><ResourceGroup Reference=\"" +
    group +
    "\"/>"
    "</ResourceGroups><Role>teacher</Role></PreferResourcesConstraint>\n";
}

std::string AvoidSplit(const char *id, bool required, int weight)
{
  // Joins the "teacher" event resources of EG's events into one split chain, with a Linear cost.
  return std::string("<AvoidSplitAssignmentsConstraint Id=\"") + id +
    "\"><Name>" + id + "</Name><Required>" + (required ? "true" : "false") +
    "</Required><Weight>" + std::to_string(weight) +
    "</Weight>"
    "<CostFunction>Linear</CostFunction><AppliesTo><EventGroups>"
    "<EventGroup Reference=\"EG\"/></EventGroups></AppliesTo>"
    "<Role>teacher</Role></AvoidSplitAssignmentsConstraint>\n";
}

TEST(EventResourceDomain, FromPreassignmentsPreferencesAndSplitChains)
{
  /* A and B are in EG; A's teacher is preassigned R0 in the "preassigned"
     cases. Expected domains: "full" (the type's full group), "R0" (its
     singleton group), a constraint Id (that constraint's domain record),
     or "{R1}" (a new group holding R1 only). */
  struct Case {
    const char *name;
    bool preassigned;
    std::string constraints;
    const char *a_hard, *a_soft, *b_hard, *b_soft;
  };
  // With G = {R0, R1} and H = {R1, R2}: G ∩ H = {R1} makes a new group; R0 in G keeps the chain at
  // R0; R0 outside H empties the whole chain; a soft chain passes P only to A's soft domain, while
  // B's hard domain is P.
  const Case cases[] = {
    {"nothing", false, "", "full", "full", "full", "full"},
    /* preassigned event resources take no preferences of their own, but
       a split chain brings them the preferences of their partners */
    {"preassignment within a chained preference", true,
      Prefer("P", true, 1, "B", "G") + AvoidSplit("S", true, 1), "R0", "R0",
      "R0", "R0"},
    {"preassignment outside a chained preference", true,
      Prefer("P", true, 1, "B", "H") + AvoidSplit("S", true, 1), "{}", "{}",
      "{}", "{}"},
    {"required preference alone", false, Prefer("P", true, 1, "A", "G"), "P",
      "P", "full", "full"},
    {"two preferences intersect", false,
      Prefer("P", true, 1, "A", "G") + Prefer("Q", true, 1, "A", "H"), "{R1}",
      "{R1}", "full", "full"},
    {"split chain shares the domain", false,
      Prefer("P", true, 1, "A", "G") + AvoidSplit("S", true, 1), "P", "P", "P",
      "P"},
    {"soft preference narrows only the soft domain", false,
      Prefer("P", false, 1, "A", "G"), "full", "P", "full", "full"},
    {"weight 0 narrows nothing", false, Prefer("P", true, 0, "A", "G"), "full",
      "full", "full", "full"},
    {"soft split chain joins only the soft domains", false,
      Prefer("P", true, 1, "B", "H") + AvoidSplit("S", false, 2), "full", "P",
      "P", "P"},
  };
  for( const Case &c : cases )
  {
    SCOPED_TRACE(c.name);
    std::string a_res = c.preassigned ?
      "<Resource Reference=\"R0\"><Role>teacher</Role></Resource>" :
      Slot("teacher");
    // A and B are both in EG, which the AvoidSplit constraint names.
    std::string events = std::string(kEventGroups) +
      Event("A", 1, a_res,
        "<EventGroups><EventGroup Reference=\"EG\"/>"
        "</EventGroups>") +
      Event("B", 1, Slot("teacher"),
        "<EventGroups><EventGroup "
        "Reference=\"EG\"/></EventGroups>");
    ZOR_INSTANCE ins =
      MustRead(InstanceXml("", Resources(3), events, c.constraints));
    ASSERT_NE(ins, nullptr);
    ZOR_RESOURCE_TYPE t;
    ASSERT_TRUE(ZorInstanceRetrieveResourceType(ins, "T", &t));
    // Any name other than "full" or "R0" is read as a constraint Id, and the expected group is
    // that constraint's domain.
    auto expected = [&](const char *what) -> ZOR_RESOURCE_GROUP {
      if( strcmp(what, "full") == 0 )
        return ZorResourceTypeFullResourceGroup(t);
      if( strcmp(what, "R0") == 0 )
        return ZorResourceSingletonResourceGroup(Res(ins, "R0"));
      return ZorPreferResourcesConstraintDomain(
        ZorToPreferResourcesConstraint(Constraint(ins, what)));
    };
    // "{}" and "{R1}" are new derived groups with no record to point at, so they are compared by
    // content. Every other expected domain is compared by pointer, so it must be that very group
    // object.
    auto check = [&](ZOR_RESOURCE_GROUP got, const char *what) {
      if( strcmp(what, "{}") == 0 )
      {
        EXPECT_EQ(ZorResourceGroupType(got), ZOR_RESOURCE_GROUP_TYPE_DERIVED);
        EXPECT_EQ(ZorResourceGroupResourceCount(got), 0);
      }
      else if( strcmp(what, "{R1}") == 0 )
      {
        EXPECT_EQ(ZorResourceGroupType(got), ZOR_RESOURCE_GROUP_TYPE_DERIVED);
        ASSERT_EQ(ZorResourceGroupResourceCount(got), 1);
        EXPECT_EQ(ZorResourceGroupResource(got, 0), Res(ins, "R1"));
      }
      else
        EXPECT_EQ(got, expected(what)) << what;
    };
    ZOR_EVENT_RESOURCE a = ZorEventResource(Ev(ins, "A"), 0);
    ZOR_EVENT_RESOURCE b = ZorEventResource(Ev(ins, "B"), 0);
    check(ZorEventResourceHardDomain(a), c.a_hard);
    check(ZorEventResourceHardAndSoftDomain(a), c.a_soft);
    check(ZorEventResourceHardDomain(b), c.b_hard);
    check(ZorEventResourceHardAndSoftDomain(b), c.b_soft);
  }
}

TEST(EventResourceDomain, PreassignmentWithinADirectPreference)
{
  /* built through the interface, which can give a preference to a
     preassigned event resource */
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  ZOR_RESOURCE_TYPE t;
  ZOR_RESOURCE r, s, x;
  ZOR_RESOURCE_GROUP rs;
  ZOR_EVENT e;
  ZOR_EVENT_RESOURCE pre, open;
  ZOR_PREFER_RESOURCES_CONSTRAINT c;
  ASSERT_TRUE(ZorResourceTypeMake(ins, "T", "T", false, &t));
  ASSERT_TRUE(ZorResourceMake(t, "R", "R", NULL, &r));
  ASSERT_TRUE(ZorResourceMake(t, "S", "S", NULL, &s));
  ASSERT_TRUE(ZorResourceMake(t, "X", "X", NULL, &x));
  ASSERT_TRUE(ZorResourceGroupMake(t, "RS", "RS", false, &rs));
  ZorResourceGroupAddResource(rs, r);
  ZorResourceGroupAddResource(rs, s);
  ASSERT_TRUE(ZorEventMake(ins, "E", "E", NULL, 1, 1, NULL, &e));
  ASSERT_TRUE(ZorEventResourceMake(e, t, r, "pre", 1, &pre));
  ASSERT_TRUE(ZorEventResourceMake(e, t, NULL, "open", 1, &open));
  ASSERT_TRUE(ZorPreferResourcesConstraintMake(ins, "P", "P", true, 1,
    ZOR_LINEAR_COST_FUNCTION, NULL, &c));
  ASSERT_TRUE(ZorPreferResourcesConstraintAddResourceGroup(c, rs));
  ASSERT_TRUE(ZorPreferResourcesConstraintAddEventResource(c, pre));
  ASSERT_TRUE(ZorPreferResourcesConstraintAddEventResource(c, open));
  ZorInstanceMakeEnd(ins, false);
  // pre does take part in P, yet its hard domain stays its preassignment's singleton. open gets
  // P's domain RS, which has two members.
  ASSERT_EQ(ZorEventResourceConstraintCount(pre), 1);
  EXPECT_EQ(ZorEventResourceHardDomain(pre),
    ZorResourceSingletonResourceGroup(r));
  EXPECT_EQ(ZorEventResourceHardDomain(open),
    ZorPreferResourcesConstraintDomain(c));
  EXPECT_EQ(ZorResourceGroupResourceCount(ZorEventResourceHardDomain(open)), 2);
}

/*****************************************************************************/
/*                                                                           */
/*  Mergeability, partition similarity, shared preassignments                */
/*                                                                           */
/*****************************************************************************/

TEST(EventCompare, MergeableUpToSlackMismatches)
{
  /* L has three event resources; S1's one matches L's R0; S2's (R2) does
     not match any */
  std::string events =
    Event("L", 1, "<Resource Reference=\"R0\"/>" + Slot("a") + Slot("b")) +
    Event("S1", 1, "<Resource Reference=\"R0\"/>") +
    Event("S2", 1, "<Resource Reference=\"R2\"/>") + Event("S3", 1, Slot("x"));
  ZOR_INSTANCE ins = MustRead(InstanceXml("", Resources(3), events, ""));
  ASSERT_NE(ins, nullptr);
  struct Case {
    const char *e1, *e2;
    int slack;
    bool mergeable;
  };
  // Per these cases, L needs a slack of 2 against S1 or S3 and 3 against S2, in either order for
  // S1. Two distinct preassignments with slack 0 do not merge, while an event merges with itself.
  const Case cases[] = {
    {"L", "S1", 2, true},
    {"S1", "L", 2, true},
    {"L", "S1", 1, false},
    {"L", "S2", 2, false},
    {"L", "S2", 3, true},
    /* an unpreassigned slot matches another with the same domains */
    {"L", "S3", 2, true},
    {"S1", "S2", 0, false},
    {"S1", "S1", 0, true},
  };
  for( const Case &c : cases )
    EXPECT_EQ(ZorEventMergeable(Ev(ins, c.e1), Ev(ins, c.e2), c.slack),
      c.mergeable)
      << c.e1 << " " << c.e2 << " slack " << c.slack;
}

TEST(EventCompare, PartitionSimilarByAdmissibleHardDomains)
{
  /* six resources of T, so that G and G2 (two records, members R0 and R1)
     are partition-admissible */
  std::string events = Event("A", 2, Slot("teacher")) +
    Event("B", 2, Slot("teacher")) + Event("C", 3, Slot("teacher")) +
    Event("D", 2, Slot("teacher"));
  std::string constraints = Prefer("PA", true, 1, "A", "G") +
    Prefer("PB", true, 1, "B", "G2") + Prefer("PC", true, 1, "C", "G2");
  ZOR_INSTANCE ins =
    MustRead(InstanceXml("", Resources(6), events, constraints), true);
  ASSERT_NE(ins, nullptr);
  ZOR_EVENT a = Ev(ins, "A"), b = Ev(ins, "B"), c = Ev(ins, "C"),
            d = Ev(ins, "D");
  // A's domain is PA's, on G, and B's is PB's, on G2. These are different records with the same
  // members, and they still count as similar below.
  EXPECT_NE(ZorEventResourceHardDomain(ZorEventResource(a, 0)),
    ZorEventResourceHardDomain(ZorEventResource(b, 0)));
  EXPECT_TRUE(ZorEventPartitionAdmissible(a));
  // D has no preference, so its domain is T's full group.
  EXPECT_FALSE(ZorEventPartitionAdmissible(d)); /* full group of 6 */
  struct Case {
    ZOR_EVENT e1, e2;
    bool similar;
  };
  // C differs from B only in Duration (3 against 2) and in which constraint names it, yet it is
  // not similar to A. D is similar to itself even though it is not partition-admissible.
  const Case cases[] = {{a, b, true}, {b, a, true}, {a, c, false},
    {a, d, false}, {d, d, true}};
  for( const Case &k : cases )
    EXPECT_EQ(ZorEventSimilar(k.e1, k.e2), k.similar)
      << ZorEventId(k.e1) << " " << ZorEventId(k.e2);
}

TEST(EventCompare, SharePreassignedResourceNeedsALayer)
{
  std::string events =
    Event("A", 1, "<Resource Reference=\"R1\"/><Resource Reference=\"R0\"/>") +
    Event("B", 1, "<Resource Reference=\"R0\"/><Resource Reference=\"R1\"/>") +
    Event("C", 1, "<Resource Reference=\"R2\"/>");
  /* only R0 has a required avoid clashes constraint, so only R0 has
     layer events */
  std::string constraints =
    "<AvoidClashesConstraint Id=\"AC\"><Name>ac</Name>"
    "<Required>true</Required><Weight>1</Weight>"
    "<CostFunction>Linear</CostFunction><AppliesTo><Resources>"
    "<Resource Reference=\"R0\"/></Resources></AppliesTo>"
    "</AvoidClashesConstraint>\n";
  ZOR_INSTANCE ins =
    MustRead(InstanceXml("", Resources(3), events, constraints));
  ASSERT_NE(ins, nullptr);
  ZOR_RESOURCE r;
  // A and B share both R0 and R1, in different orders, but R0 is the shared resource reported, and
  // A with C shares none and reports NULL.
  EXPECT_TRUE(ZorEventSharePreassignedResource(Ev(ins, "A"), Ev(ins, "B"), &r));
  EXPECT_EQ(r, Res(ins, "R0"));
  EXPECT_FALSE(
    ZorEventSharePreassignedResource(Ev(ins, "A"), Ev(ins, "C"), &r));
  EXPECT_EQ(r, nullptr);
}

} // namespace
