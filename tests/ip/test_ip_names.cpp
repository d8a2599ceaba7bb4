/*
 * test_ip_names.cpp - names, keys, split, and Ids of any bytes carried
 * through names, model files and decoding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "coin/CoinLpIO.hpp"
#include "ip/ip_i.h"
#include "tests/ip/ip_linking_support.h"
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
/*  Ids of any bytes                                                         */
/*                                                                           */
/*****************************************************************************/

/* True when name holds a byte that ends a name in a model file or that
   the LP reader misreads (':' marks a row label). */
bool HoldsUnwritableByte(const std::string &name)
{
  for( char c : name )
    if( (unsigned char) c <= ' ' || c == 0x7f || c == ':' )
      return true;
  return false;
}

/* An Id enters a plain field, a subevent name and a key, and comes back
   whole from each; an Id without special bytes is written as it is. */
TEST(IpNames, IdsComeBackWhole)
{
  struct Case {
    std::string id;
    const char *asField; /* how a plain field writes it */
  };
  const Case cases[] = {
    {"Mo_1-2.x(y)", "Mo_1-2.x(y)"},
    {"AGG-A1_AGG1,A2_AGG1", "AGG-A1_AGG1%2CA2_AGG1"},
    {"a|b", "a|b"},
    {"100%", "100%25"},
    {"%41", "%2541"},
    {"two words", "two%20words"},
    {"tab\there", "tab%09here"},
    {"a::b", "a%3A%3Ab"},
    {"\xce\xb1\xce\xb2 \xc3\xbc", "\xce\xb1\xce\xb2%20\xc3\xbc"},
    {"|,% :", "|%2C%25%20%3A"},
    {"", ""},
  };
  for( const Case &c : cases )
  {
    SCOPED_TRACE("Id \"" + c.id + "\"");
    std::string name = ip::varName("q", {c.id, "T1"});
    EXPECT_EQ(name, std::string("q(") + c.asField + ",T1)");
    EXPECT_EQ(ip::nameFields(name), (std::vector<std::string>{c.id, "T1"}));
    EXPECT_FALSE(HoldsUnwritableByte(name));

    /* the Id as event, time and resource of one x */
    std::string sub = ip::subeventName(c.id, 2, 3);
    name = ip::varName("x", {sub, c.id, "T|", c.id});
    EXPECT_FALSE(HoldsUnwritableByte(name));
    EXPECT_EQ(std::count(name.begin(), name.end(), ','), 3);
    std::vector<std::string> fields = ip::nameFields(name);
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0], sub);
    EXPECT_EQ(fields[1], c.id);
    EXPECT_EQ(fields[2], "T|");
    EXPECT_EQ(fields[3], c.id);
    EXPECT_EQ(ip::nameParts(fields[0]),
      (std::vector<std::string>{c.id, "2", "3"}));
    if( c.id == c.asField && c.id.find('|') == std::string::npos )
    {
      EXPECT_EQ(name, "x(" + c.id + "|2|3," + c.id + ",T|," + c.id + ")");
    }
  }
  EXPECT_EQ(ip::nameFields("z"), std::vector<std::string>{});
  EXPECT_EQ(ip::nameFields("u()"), std::vector<std::string>{""});
  EXPECT_EQ(ip::nameParts("T|"), (std::vector<std::string>{"T", ""}));
  EXPECT_EQ(ip::nameParts("T%7C%25||2"),
    (std::vector<std::string>{"T|%", "", "2"}));
  EXPECT_EQ(ip::restoredText("%4"), "%4");
  EXPECT_EQ(ip::restoredText("%zz%4a%4A"), "%zzJJ");
}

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

/* Ids holding the bytes the joins and the model files use, in every
   place an Id enters a name: the whole model builds (every name a row
   asks for was made), its file reads back whole, and every x name gives
   back the event, time, slot and resource it was made of. */
TEST(IpNames, InstancesWithSpecialIdsBuildAndDecode)
{
  struct Case {
    const char *what;
    std::string xml;
  };
  const std::string ok = "ok", bar = "a|b", comma = "a,b", pct = "a%7Cb",
                    blank = "a b", colon = "a:b:c", greek = "\xce\xb1,\xce\xb2";
  const Case cases[] = {
    {"plain", SmallInstance(ok, ok, ok, ok, ok, ok, ok, ok, "")},
    {"event", SmallInstance(ok, ok, ok, ok, ok, comma, ok, ok, "")},
    {"event group of link events",
      LinkEventsOn(SmallInstance(ok, ok, ok, ok, bar, ok, ok, ok, ""), bar)},
    {"time", SmallInstance(bar, ok, ok, ok, ok, ok, ok, ok, "")},
    {"time group", SmallInstance(ok, comma, ok, ok, ok, ok, ok, ok, "")},
    {"resource", SmallInstance(ok, ok, ok, blank, ok, ok, ok, ok, "")},
    {"resource type", SmallInstance(ok, ok, pct, ok, ok, ok, ok, ok, "")},
    {"constraint", SmallInstance(ok, ok, ok, ok, ok, ok, ok, colon, "")},
    {"role", SmallInstance(ok, ok, ok, ok, ok, ok, bar, ok, "")},
    {"everywhere",
      LinkEventsOn(SmallInstance(colon, comma, bar, greek, pct, bar + "," + pct,
                     comma + blank, blank + colon, ""),
        pct)},
    /* two role-less slots preassigned one resource: two keys */
    {"one key, one resource",
      SmallInstance(bar, ok, comma, ok, ok, pct, ok, ok,
        "<Resource Reference=\"Other\"/><Resource Reference=\"Other\"/>")},
  };
  for( const Case &c : cases )
  {
    SCOPED_TRACE(c.what);
    ZOR_INSTANCE ins = zor_test::MustRead(c.xml);
    ASSERT_NE(ins, nullptr);
    ResetIp();
    Config cfg;
    cfg.isFeasible = 0;
    cfg.setPresenceFlags(ins);
    ip::enterStrategy(ins, NULL, cfg);
    ip::alternativeAC = ip::alternativeACApplies();
    mip::Model model(QuietEnv());
    StdoutOf([&] { ip::buildModel(&model); });
    ASSERT_FALSE(ip::x.empty());

    std::set<std::string> names;
    for( const mip::Var &v : model.getVars() )
    {
      std::string name = v.get(mip::StringAttr::VarName);
      EXPECT_FALSE(HoldsUnwritableByte(name)) << name;
      names.insert(name);
    }
    for( const mip::Constr &row : model.getConstrs() )
      EXPECT_FALSE(HoldsUnwritableByte(row.get(mip::StringAttr::ConstrName)));

    for( const mip::Var &v : ip::x )
    {
      std::string name = v.get(mip::StringAttr::VarName);
      std::vector<std::string> fields = ip::nameFields(name);
      ASSERT_EQ(fields.size(), 4u) << name;
      std::vector<std::string> sub = ip::nameParts(fields[0]);
      ASSERT_EQ(sub.size(), 3u) << name;
      ZOR_EVENT e;
      ZOR_TIME t;
      ZOR_RESOURCE r;
      ASSERT_TRUE(ZorInstanceRetrieveEvent(ins, sub[0].c_str(), &e)) << name;
      EXPECT_TRUE(ZorInstanceRetrieveTime(ins, fields[1].c_str(), &t)) << name;
      EXPECT_TRUE(ZorInstanceRetrieveResource(ins, fields[3].c_str(), &r))
        << name;
      int slots = 0;
      for( int j = 0; j < ZorEventResourceCount(e); j++ )
        slots += ip::eventResourceKey(ZorEventResource(e, j)) == fields[2];
      EXPECT_EQ(slots, 1) << name;
    }

    /* the file holds one column per name and every row */
    CoinLpIO lp;
    ExpectModelFileReadsBack(model, "zor_ip_names", (int) names.size(), &lp);
    ip::clearStructures();
  }
}

/* Slots the reader refuses (role-less without a preassignment) can still
   be made through the engine.  A slot that can take a resource an earlier
   slot of its type and role can take gets a number in its key. */
TEST(IpNames, RepeatedKeysNumbered)
{
  struct Slot {
    const char *type;
    const char *pre;
    const char *role;
  };
  struct Case {
    const char *what;
    std::vector<Slot> slots;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
    {"open and preassigned", {{"T", NULL, NULL}, {"T", "R0", NULL}},
      {"T|", "T||2"}},
    {"both open", {{"T", NULL, NULL}, {"T", NULL, NULL}}, {"T|", "T||2"}},
    {"empty role and none", {{"T", NULL, ""}, {"T", NULL, NULL}},
      {"T|", "T||2"}},
    {"one resource twice", {{"T", "R1", NULL}, {"T", "R1", NULL}},
      {"T|", "T||2"}},
    {"type without resources", {{"U", NULL, NULL}, {"U", NULL, NULL}},
      {"U|", "U|"}},
    {"different preassignments", {{"T", "R0", NULL}, {"T", "R1", NULL}},
      {"T|", "T|"}},
    {"different keys", {{"T", NULL, NULL}, {"T", NULL, "x"}}, {"T|", "T|x"}},
    /* numbered among the slots of the key, the first colliding one */
    {"third of a key",
      {{"T", "R0", NULL}, {"T", NULL, "x"}, {"T", "R1", NULL},
        {"T", "R1", NULL}},
      {"T|", "T|x", "T|", "T||3"}},
  };
  for( const Case &c : cases )
  {
    SCOPED_TRACE(c.what);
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
        slot.role, 1, &er));
    }
    ZorInstanceMakeEnd(ins, false);
    std::vector<std::string> keys;
    for( int j = 0; j < ZorEventResourceCount(e); j++ )
      keys.push_back(ip::eventResourceKey(ZorEventResource(e, j)));
    EXPECT_EQ(keys, c.keys);
  }
}

} // namespace
