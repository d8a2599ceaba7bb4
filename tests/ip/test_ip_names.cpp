/*
 * test_ip_names.cpp - names, keys, split, and the instances the names
 * cannot carry.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_test_support.h"

namespace {

using namespace ip_test;

TEST(IpNames, NamesJoinFieldsWithCommas)
{
  EXPECT_EQ(ip::varName("x", {"E1|2|1", "Mo1", "Teacher|Teacher1", "T5"}),
    "x(E1|2|1,Mo1,Teacher|Teacher1,T5)");
  EXPECT_EQ(ip::varName("s2i", {"C1", "E1", "Teacher|Teacher1", "3"}),
    "s2i(C1,E1,Teacher|Teacher1,3)");
  EXPECT_EQ(ip::varName("u", {"E1|1|1"}), "u(E1|1|1)");
}

TEST(IpNames, KeysEndInBarWithoutRole)
{
  ZOR_INSTANCE ins = Fixture();
  ASSERT_NE(ins, nullptr);
  ZOR_EVENT d2 = Event(ins, "D2"), p2 = Event(ins, "P2");
  EXPECT_EQ(ip::eventResourceKey(ZorEventResource(d2, 1)), "Teacher|Assistant");
  EXPECT_EQ(ip::eventResourceKey(ZorEventResource(p2, 0)), "Class|");
}

TEST(IpNames, Split)
{
  struct Case {
    const char *text;
    char delim;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
    {"a||b", '|', {"a", "", "b"}},
    {"T|", '|', {"T"}},
    {"", '|', {}},
    {"|", '|', {""}},
    {"|a", '|', {"", "a"}},
    {"E1|2|1,Mo1,Teacher|,T5", ',', {"E1|2|1", "Mo1", "Teacher|", "T5"}},
  };
  for( const Case &c : cases )
    EXPECT_EQ(ip::split(c.text, c.delim), c.pieces) << '"' << c.text << '"';
  std::vector<std::string> pieces = {"old"};
  ip::split("p|q", '|', &pieces);
  EXPECT_EQ(pieces, (std::vector<std::string>{"old", "p", "q"}));
}

/*****************************************************************************/
/*                                                                           */
/*  Instances the names cannot carry                                         */
/*                                                                           */
/*****************************************************************************/

/* A small instance: times, resources, events and constraints as given,
   with the event group G, time group TG and resource type T fixed. */
std::string SmallInstance(const std::string &timeId,
  const std::string &timeGroupId, const std::string &typeId,
  const std::string &resourceId, const std::string &eventGroupId,
  const std::string &eventId, const std::string &role,
  const std::string &constraintId, const std::string &extraSlots)
{
  std::string times = "<TimeGroups><TimeGroup Id=\"" + timeGroupId +
    "\"><Name>g</Name>"
    "</TimeGroup></TimeGroups>\n"
    "<Time Id=\"" +
    timeId + "\"><Name>t</Name></Time>\n";
  std::string resources = "<ResourceTypes><ResourceType Id=\"" + typeId +
    "\"><Name>T</Name>"
    "</ResourceType></ResourceTypes>\n"
    "<Resource Id=\"" +
    resourceId +
    "\"><Name>r</Name><ResourceType "
    "Reference=\"" +
    typeId +
    "\"/></Resource>\n"
    "<Resource Id=\"Other\"><Name>o</Name><ResourceType "
    "Reference=\"" +
    typeId + "\"/></Resource>\n";
  std::string events = "<EventGroups><EventGroup Id=\"" + eventGroupId +
    "\"><Name>g</Name>"
    "</EventGroup></EventGroups>\n" +
    EventXml(eventId, 1,
      "<Resources><Resource><Role>" + role +
        "</Role>"
        "<ResourceType Reference=\"" +
        typeId + "\"/></Resource>" + extraSlots + "</Resources>");
  std::string constraints = SplitConstraint(constraintId, true,
    "<Events><Event Reference=\"" + eventId + "\"/></Events>", 1, 1, 1);
  return zor_test::InstanceXml(times, resources, events, constraints);
}

/* xml with a link events constraint on the event group of Id groupId. */
std::string LinkEventsOn(std::string xml, const std::string &groupId)
{
  std::string c =
    "<LinkEventsConstraint Id=\"LE\"><Name>LE</Name>"
    "<Required>true</Required><Weight>1</Weight><CostFunction>Linear"
    "</CostFunction><AppliesTo><EventGroups><EventGroup Reference=\"" +
    groupId + "\"/></EventGroups></AppliesTo></LinkEventsConstraint>\n";
  return xml.insert(xml.find("</Constraints>"), c);
}

TEST(IpNames, UnsupportedInstances)
{
  struct Case {
    const char *what;
    std::string xml;
    std::string reason;
  };
  const std::string ok = "ok", bar = "a|b", comma = "a,b";
  const Case cases[] = {
    {"plain", SmallInstance(ok, ok, ok, ok, ok, ok, ok, ok, ""), ""},
    {"event", SmallInstance(ok, ok, ok, ok, ok, comma, ok, ok, ""),
      "Id \"a,b\" contains ',' or '|'"},
    /* an event group's Id enters names only through the constraints
       that price event groups */
    {"event group nothing prices",
      SmallInstance(ok, ok, ok, ok, bar, ok, ok, ok, ""), ""},
    {"event group of link events",
      LinkEventsOn(SmallInstance(ok, ok, ok, ok, bar, ok, ok, ok, ""), bar),
      "Id \"a|b\" contains ',' or '|'"},
    {"time", SmallInstance(bar, ok, ok, ok, ok, ok, ok, ok, ""),
      "Id \"a|b\" contains ',' or '|'"},
    {"time group", SmallInstance(ok, comma, ok, ok, ok, ok, ok, ok, ""),
      "Id \"a,b\" contains ',' or '|'"},
    {"resource", SmallInstance(ok, ok, ok, bar, ok, ok, ok, ok, ""),
      "Id \"a|b\" contains ',' or '|'"},
    {"resource type", SmallInstance(ok, ok, comma, ok, ok, ok, ok, ok, ""),
      "Id \"a,b\" contains ',' or '|'"},
    {"constraint", SmallInstance(ok, ok, ok, ok, ok, ok, ok, bar, ""),
      "Id \"a|b\" contains ',' or '|'"},
    {"role", SmallInstance(ok, ok, ok, ok, ok, ok, comma, ok, ""),
      "Id \"a,b\" contains ',' or '|'"},
    /* the first reason in the order events, ..., roles */
    {"two", SmallInstance(bar, ok, ok, ok, ok, comma, ok, ok, ""),
      "Id \"a,b\" contains ',' or '|'"},
    /* two role-less slots of one key: fine with different resources,
       not with the same one */
    {"one key, two resources",
      SmallInstance(ok, ok, ok, ok, ok, ok, ok, ok,
        "<Resource Reference=\"ok\"/><Resource Reference=\"Other\"/>"),
      ""},
    {"one key, one resource",
      SmallInstance(ok, ok, ok, ok, ok, ok, ok, ok,
        "<Resource Reference=\"Other\"/><Resource Reference=\"Other\"/>"),
      "event \"ok\" has two resource slots with key \"ok|\" that can take "
      "the same resource"},
  };
  for( const Case &c : cases )
  {
    ZOR_INSTANCE ins = zor_test::MustRead(c.xml);
    ASSERT_NE(ins, nullptr) << c.what;
    EXPECT_EQ(ip::ipUnsupportedReason(ins), c.reason) << c.what;
  }
  EXPECT_EQ(ip::ipUnsupportedReason(Fixture()), "");
}

/* Slots the reader refuses (role-less without a preassignment) can still
   be made through the engine: a slot open to a type shares its resources
   with a role-less slot of the same type. */
TEST(IpNames, RepeatedKeysBuiltDirectly)
{
  struct Slot {
    const char *type;
    const char *pre;
    const char *role;
  };
  struct Case {
    const char *what;
    std::vector<Slot> slots;
    bool reported;
  };
  const Case cases[] = {
    {"open and preassigned", {{"T", NULL, NULL}, {"T", "R0", NULL}}, true},
    {"both open", {{"T", NULL, NULL}, {"T", NULL, NULL}}, true},
    {"empty role and none", {{"T", NULL, ""}, {"T", NULL, NULL}}, true},
    {"type without resources", {{"U", NULL, NULL}, {"U", NULL, NULL}}, false},
    {"different preassignments", {{"T", "R0", NULL}, {"T", "R1", NULL}}, false},
    {"different keys", {{"T", NULL, NULL}, {"T", NULL, "x"}}, false},
  };
  for( const Case &c : cases )
  {
    ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
    ZOR_RESOURCE_TYPE t, u;
    ZOR_RESOURCE r;
    ZOR_EVENT e;
    ZOR_EVENT_RESOURCE er;
    ZOR_TIME time;
    ASSERT_TRUE(ZorTimeMake(ins, "t", "t", false, &time));
    ASSERT_TRUE(ZorResourceTypeMake(ins, "T", "T", false, &t));
    ASSERT_TRUE(ZorResourceTypeMake(ins, "U", "U", false, &u));
    ASSERT_TRUE(ZorResourceMake(t, "R0", "R0", NULL, &r));
    ASSERT_TRUE(ZorResourceMake(t, "R1", "R1", NULL, &r));
    ASSERT_TRUE(ZorEventMake(ins, "E", "E", NULL, 1, 1, NULL, &e));
    for( const Slot &slot : c.slots )
    {
      ZOR_RESOURCE pre = NULL;
      if( slot.pre != NULL )
      {
        ASSERT_TRUE(ZorInstanceRetrieveResource(ins, slot.pre, &pre));
      }
      ASSERT_TRUE(ZorEventResourceMake(e, slot.type[0] == 'T' ? t : u, pre,
        slot.role, 1, &er))
        << c.what;
    }
    ZorInstanceMakeEnd(ins, false);
    std::string expected = !c.reported ?
      "" :
      std::string("event \"E\" has "
                  "two resource slots with key \"") +
        c.slots[0].type +
        "|\" that can "
        "take the same resource";
    EXPECT_EQ(ip::ipUnsupportedReason(ins), expected) << c.what;
  }
}

} // namespace
