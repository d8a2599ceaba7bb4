/*
 * test_archive_xhstt.cpp - every public XHSTT archive, one test each: the
 * archive reads in full; its times and time groups, its resources per type,
 * events, event resources and durations, its constraints per kind and each
 * constraint's points of application equal what is counted here straight
 * from the file's element tree; partition inference leaves every resource
 * in one partition of its type; each instance written alone reads back with
 * the same counts and constraints; the archive written out reads back with
 * the same model and writes the same bytes again.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "tests/support/test_support.h"
#include "tests/support/xhstt_data.h"

namespace {

using zor_test::Capture;

/* Archives live until the program ends, by design; kept reachable here. */
std::vector<ZOR_ARCHIVE> *kept_archives = new std::vector<ZOR_ARCHIVE>();

std::string ErrorText(YatErrorRecord ke)
{
  return std::to_string(YatErrorLineNum(ke)) + ":" +
    std::to_string(YatErrorColNum(ke)) + ": " + YatErrorString(ke);
}

/*****************************************************************************/
/*                                                                           */
/*  The element tree                                                         */
/*                                                                           */
/*****************************************************************************/

/* The child label of elt, or NULL. */
YatElt Child(YatElt elt, const char *label)
{
  YatElt res = NULL;
  if( elt == NULL || !YatContainsChild(elt, label, &res) )
    return NULL;
  return res;
}

/* The child label of elt, which must be there. */
YatElt MustChild(YatElt elt, const char *label)
{
  YatElt child = Child(elt, label);
  EXPECT_NE(child, (YatElt) NULL) << label;
  return child;
}

std::vector<YatElt> Children(YatElt elt, const char *label)
{
  std::vector<YatElt> res;
  if( elt != NULL )
    for( int i = 0; i < YatChildCount(elt); i++ )
      if( strcmp(YatLabel(YatChild(elt, i)), label) == 0 )
        res.push_back(YatChild(elt, i));
  return res;
}

/* The attribute name of elt, "" if it has none. */
std::string Ref(YatElt elt, const char *name = "Reference")
{
  for( int i = 0; elt != NULL && i < YatAttributeCount(elt); i++ )
    if( strcmp(YatAttributeName(elt, i), name) == 0 )
      return YatAttributeValue(elt, i);
  return "";
}

/* The references held by the list child label of elt. */
std::vector<std::string> Refs(YatElt elt, const char *label)
{
  std::vector<std::string> res;
  YatElt list = Child(elt, label);
  for( int i = 0; list != NULL && i < YatChildCount(list); i++ )
    res.push_back(Ref(YatChild(list, i)));
  return res;
}

std::string Text(YatElt elt)
{
  return elt != NULL && YatText(elt) != NULL ? YatText(elt) : "";
}

/*****************************************************************************/
/*                                                                           */
/*  Times, and the numbers of resources, events and constraints              */
/*                                                                           */
/*****************************************************************************/

/* What the XML of one instance says about its times, counted from the tree. */
struct XmlTimes {
  std::vector<std::pair<std::string, std::string>> groups; // label, Id
  std::vector<std::string> times;                          // Ids
  std::vector<std::set<std::string>> memberships;          // group Ids per time
  int resources = 0, events = 0, constraints = 0;
};

XmlTimes TimesOfXml(YatElt ins_elt)
{
  XmlTimes res;
  YatElt times = MustChild(ins_elt, "Times"), tgs, c;
  if( YatContainsChild(times, "TimeGroups", &tgs) )
    for( int i = 0; i < YatChildCount(tgs); i++ )
      res.groups.push_back(
        {YatLabel(YatChild(tgs, i)), YatAttributeValue(YatChild(tgs, i), 0)});
  for( int i = 0; i < YatChildCount(times); i++ )
  {
    YatElt t = YatChild(times, i);
    if( strcmp(YatLabel(t), "Time") != 0 )
      continue;
    res.times.push_back(YatAttributeValue(t, 0));
    std::set<std::string> refs;
    for( int j = 0; j < YatChildCount(t); j++ )
    {
      c = YatChild(t, j);
      if( strcmp(YatLabel(c), "Week") == 0 || strcmp(YatLabel(c), "Day") == 0 )
        refs.insert(YatAttributeValue(c, 0));
      else if( strcmp(YatLabel(c), "TimeGroups") == 0 )
        for( int k = 0; k < YatChildCount(c); k++ )
          refs.insert(YatAttributeValue(YatChild(c, k), 0));
    }
    res.memberships.push_back(refs);
  }
  YatElt rs = MustChild(ins_elt, "Resources");
  for( int i = 0; i < YatChildCount(rs); i++ )
    res.resources += strcmp(YatLabel(YatChild(rs, i)), "Resource") == 0;
  YatElt es = MustChild(ins_elt, "Events");
  for( int i = 0; i < YatChildCount(es); i++ )
    res.events += strcmp(YatLabel(YatChild(es, i)), "Event") == 0;
  res.constraints = YatChildCount(MustChild(ins_elt, "Constraints"));
  return res;
}

void ExpectTimesMatchXml(ZOR_INSTANCE ins, const XmlTimes &x)
{
  const char *labels[] = {"TimeGroup", "Week", "Day"};
  ASSERT_EQ(ZorInstanceTimeGroupCount(ins), (int) x.groups.size());
  for( int i = 0; i < ZorInstanceTimeGroupCount(ins); i++ )
  {
    ZOR_TIME_GROUP tg = ZorInstanceTimeGroup(ins, i);
    EXPECT_EQ(labels[ZorTimeGroupKind(tg)], x.groups[i].first);
    EXPECT_EQ(ZorTimeGroupId(tg), x.groups[i].second);
  }
  ASSERT_EQ(ZorInstanceTimeCount(ins), (int) x.times.size());
  std::vector<std::set<std::string>> got(x.times.size());
  for( int i = 0; i < ZorInstanceTimeGroupCount(ins); i++ )
  {
    ZOR_TIME_GROUP tg = ZorInstanceTimeGroup(ins, i);
    for( int j = 0; j < ZorTimeGroupTimeCount(tg); j++ )
      got[ZorTimeIndex(ZorTimeGroupTime(tg, j))].insert(ZorTimeGroupId(tg));
  }
  for( size_t i = 0; i < x.times.size(); i++ )
  {
    EXPECT_EQ(ZorTimeId(ZorInstanceTime(ins, i)), x.times[i]);
    EXPECT_EQ(got[i], x.memberships[i]) << "time " << x.times[i];
  }
  EXPECT_EQ(ZorTimeGroupTimeCount(ZorInstanceFullTimeGroup(ins)),
    (int) x.times.size());
  EXPECT_EQ(ZorInstanceResourceCount(ins), x.resources);
  EXPECT_EQ(ZorInstanceEventCount(ins), x.events);
  EXPECT_EQ(ZorInstanceConstraintCount(ins), x.constraints);
}

/*****************************************************************************/
/*                                                                           */
/*  Resources, events and event resources                                    */
/*                                                                           */
/*****************************************************************************/

/* The counts that one instance should give. */
struct Counts {
  std::map<std::string, int> resources_per_type;
  int events = 0;
  int event_resources = 0;
  long total_duration = 0;
};

bool operator==(const Counts &a, const Counts &b)
{
  return a.resources_per_type == b.resources_per_type && a.events == b.events &&
    a.event_resources == b.event_resources &&
    a.total_duration == b.total_duration;
}

std::ostream &operator<<(std::ostream &os, const Counts &c)
{
  os << "{types:";
  for( auto &p : c.resources_per_type )
    os << " " << p.first << "=" << p.second;
  return os << "; events " << c.events << ", event resources "
            << c.event_resources << ", duration " << c.total_duration << "}";
}

/* The counts computed from an Instance element alone. */
Counts CountsOfXml(YatElt ins_elt)
{
  Counts res;
  YatElt resources = Child(ins_elt, "Resources");
  std::vector<std::string> type_order;
  for( YatElt t : Children(Child(resources, "ResourceTypes"), "ResourceType") )
  {
    type_order.push_back(Ref(t, "Id"));
    res.resources_per_type[Ref(t, "Id")] = 0;
  }

  /* group (type, Id) -> members; a resource joins its own type's group */
  std::set<std::pair<std::string, std::string>> groups;
  for( YatElt g :
    Children(Child(resources, "ResourceGroups"), "ResourceGroup") )
    groups.insert({Ref(Child(g, "ResourceType")), Ref(g, "Id")});
  std::map<std::pair<std::string, std::string>, std::set<std::string>> members;
  for( YatElt r : Children(resources, "Resource") )
  {
    std::string type = Ref(Child(r, "ResourceType"));
    res.resources_per_type[type]++;
    for( YatElt g : Children(Child(r, "ResourceGroups"), "ResourceGroup") )
      members[{type, Ref(g)}].insert(Ref(r, "Id"));
  }

  for( YatElt e : Children(Child(ins_elt, "Events"), "Event") )
  {
    res.events++;
    res.total_duration += strtol(YatText(Child(e, "Duration")), NULL, 10);
    res.event_resources +=
      (int) Children(Child(e, "Resources"), "Resource").size();
    /* an event's group reference names the group of the first type, in
       type order, that has the Id */
    for( YatElt g : Children(Child(e, "ResourceGroups"), "ResourceGroup") )
      for( const std::string &type : type_order )
        if( groups.count({type, Ref(g)}) )
        {
          res.event_resources += (int) members[{type, Ref(g)}].size();
          break;
        }
  }
  return res;
}

Counts CountsOfInstance(ZOR_INSTANCE ins)
{
  Counts res;
  for( int i = 0; i < ZorInstanceResourceTypeCount(ins); i++ )
  {
    ZOR_RESOURCE_TYPE rt = ZorInstanceResourceType(ins, i);
    res.resources_per_type[ZorResourceTypeId(rt)] =
      ZorResourceTypeResourceCount(rt);
  }
  res.events = ZorInstanceEventCount(ins);
  res.event_resources = ZorInstanceEventResourceCount(ins);
  for( int i = 0; i < res.events; i++ )
    res.total_duration += ZorEventDuration(ZorInstanceEvent(ins, i));
  return res;
}

/* Partition inference leaves every resource in exactly one partition of
   its own type. */
void CheckPartitions(ZOR_INSTANCE ins)
{
  for( int i = 0; i < ZorInstanceResourceTypeCount(ins); i++ )
  {
    ZOR_RESOURCE_TYPE rt = ZorInstanceResourceType(ins, i);
    ASSERT_TRUE(ZorResourceTypeHasPartitions(rt));
    int total = 0;
    for( int j = 0; j < ZorResourceTypePartitionCount(rt); j++ )
    {
      ZOR_RESOURCE_GROUP p = ZorResourceTypePartition(rt, j);
      for( int k = 0; k < ZorResourceGroupResourceCount(p); k++ )
        ASSERT_EQ(ZorResourcePartition(ZorResourceGroupResource(p, k)), p);
      total += ZorResourceGroupResourceCount(p);
    }
    EXPECT_EQ(total, ZorResourceTypeResourceCount(rt)) << ZorResourceTypeId(rt);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Constraints                                                              */
/*                                                                           */
/*****************************************************************************/

/* What the XML says about the instance's constraints, and the points of
   application it expects. */
struct XmlConstraints {
  std::map<std::string, std::set<std::string>> event_groups;
  std::map<std::string, std::set<std::string>> resource_groups;
  std::map<std::string, YatElt> events;
  std::map<std::string, int> kinds;  /* constraints per kind */
  std::map<std::string, int> points; /* per constraint Id    */

  explicit XmlConstraints(YatElt ins_elt);

  /* the events named by applies_to, directly and through groups */
  std::vector<std::string> NamedEvents(YatElt applies_to);
  int ResourcePoints(YatElt applies_to);
  int EventResourcePoints(YatElt applies_to, const std::string &role);
};

XmlConstraints::XmlConstraints(YatElt ins_elt)
{
  YatElt evs = Child(ins_elt, "Events"), rss = Child(ins_elt, "Resources");
  YatElt cons = Child(ins_elt, "Constraints");
  for( int i = 0; i < YatChildCount(evs); i++ )
  {
    YatElt e = YatChild(evs, i);
    if( strcmp(YatLabel(e), "Event") != 0 )
      continue;
    std::string id = YatAttributeValue(e, 0);
    events[id] = e;
    if( Child(e, "Course") != NULL )
      event_groups[Ref(Child(e, "Course"))].insert(id);
    for( const std::string &g : Refs(e, "EventGroups") )
      event_groups[g].insert(id);
  }
  for( int i = 0; i < YatChildCount(rss); i++ )
  {
    YatElt r = YatChild(rss, i);
    if( strcmp(YatLabel(r), "Resource") != 0 )
      continue;
    for( const std::string &g : Refs(r, "ResourceGroups") )
      resource_groups[g].insert(YatAttributeValue(r, 0));
  }
  for( int i = 0; cons != NULL && i < YatChildCount(cons); i++ )
  {
    YatElt c = YatChild(cons, i);
    std::string kind = YatLabel(c), id = YatAttributeValue(c, 0);
    YatElt applies_to = Child(c, "AppliesTo");
    int n;
    kinds[kind]++;
    if( kind == "AssignResourceConstraint" ||
      kind == "PreferResourcesConstraint" )
      n = EventResourcePoints(applies_to, Text(Child(c, "Role")));
    else if( kind == "AssignTimeConstraint" ||
      kind == "SplitEventsConstraint" ||
      kind == "DistributeSplitEventsConstraint" ||
      kind == "PreferTimesConstraint" )
      n = (int) NamedEvents(applies_to).size();
    else if( kind == "AvoidSplitAssignmentsConstraint" ||
      kind == "SpreadEventsConstraint" || kind == "LinkEventsConstraint" )
      n = (int) Refs(applies_to, "EventGroups").size();
    else if( kind == "OrderEventsConstraint" )
      n = YatChildCount(Child(applies_to, "EventPairs"));
    else
      n = ResourcePoints(applies_to);
    points[id] = n;
  }
}

std::vector<std::string> XmlConstraints::NamedEvents(YatElt applies_to)
{
  std::vector<std::string> res;
  for( const std::string &g : Refs(applies_to, "EventGroups") )
    for( const std::string &e : event_groups[g] )
      res.push_back(e);
  for( const std::string &e : Refs(applies_to, "Events") )
    res.push_back(e);
  return res;
}

int XmlConstraints::ResourcePoints(YatElt applies_to)
{
  int res = (int) Refs(applies_to, "Resources").size();
  for( const std::string &g : Refs(applies_to, "ResourceGroups") )
    res += (int) resource_groups[g].size();
  return res;
}

/* An event gives a point when it has an event resource of the role
   without a preassigned resource. */
int XmlConstraints::EventResourcePoints(YatElt applies_to,
  const std::string &role)
{
  int res = 0;
  for( const std::string &id : NamedEvents(applies_to) )
  {
    YatElt ers = Child(events[id], "Resources");
    for( int i = 0; ers != NULL && i < YatChildCount(ers); i++ )
    {
      YatElt er = YatChild(ers, i);
      if( Text(Child(er, "Role")) == role )
      {
        if( Ref(er) == "" )
          res++;
        break;
      }
    }
  }
  return res;
}

void ExpectConstraintsMatchXml(ZOR_INSTANCE ins, XmlConstraints &xml)
{
  std::map<std::string, int> kinds;
  for( int i = 0; i < ZorInstanceConstraintCount(ins); i++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(ins, i);
    kinds[ZorConstraintTagShow(ZorConstraintTag(c))]++;
    ASSERT_EQ(xml.points.count(ZorConstraintId(c)), 1u);
    EXPECT_EQ(ZorConstraintAppliesToCount(c), xml.points[ZorConstraintId(c)])
      << ZorConstraintId(c);
  }
  EXPECT_EQ(kinds, xml.kinds);
}

/* One line per constraint, in the instance's order, with everything the
   model knows about it that reading and writing must keep. */
std::string Signature(ZOR_INSTANCE ins)
{
  std::string res;
  char buf[400];
  for( int i = 0; i < ZorInstanceConstraintCount(ins); i++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(ins, i);
    snprintf(buf, sizeof(buf), "%s %s %s %d %d %d %d %d\n",
      ZorConstraintTagShow(ZorConstraintTag(c)), ZorConstraintId(c),
      ZorConstraintName(c), (int) ZorConstraintRequired(c),
      ZorConstraintWeight(c), (int) ZorConstraintCostFunction(c),
      ZorConstraintAppliesToCount(c), ZorConstraintDensityCount(c));
    res += buf;
  }
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Writing and reading back                                                 */
/*                                                                           */
/*****************************************************************************/

std::string Write(ZOR_ARCHIVE archive)
{
  return Capture([&](FILE *fp) { ZorArchiveWrite(archive, false, fp); });
}

/* Writes ins alone and reads the written element back, without inferring
   partitions. */
ZOR_INSTANCE WriteAndRead(ZOR_INSTANCE ins)
{
  std::string text =
    zor_test::Written([&](YatFile kf) { ZorInstanceWrite(ins, kf); });
  YatElt elt;
  YatErrorRecord ke;
  ZOR_INSTANCE res = NULL;
  bool ok = YatReadString(text.c_str(), &elt, &ke);
  EXPECT_TRUE(ok) << YatErrorString(ke);
  if( !ok )
    return NULL;
  ok = ZorInstanceMakeFromYat(elt, false, &res, &ke);
  EXPECT_TRUE(ok) << ErrorText(ke);
  YatFree(elt, true, true);
  return ok ? res : NULL;
}

} // namespace

/*****************************************************************************/
/*                                                                           */
/*  Every archive                                                            */
/*                                                                           */
/*****************************************************************************/

class ArchiveTest : public zor_test::XhsttArchiveTest {};

TEST_P(ArchiveTest, ReadsCountsAndRoundTrips)
{
  ZOR_SKIP_WITHOUT_XHSTT_ARCHIVE(GetParam());
  std::string path = Path();

  /* the element tree, for the independent counts */
  FILE *fp = fopen(path.c_str(), "r");
  ASSERT_NE(fp, (FILE *) NULL) << path;
  YatElt root;
  YatErrorRecord ke = NULL;
  bool ok = YatReadFile(fp, &root, &ke, NULL, NULL, NULL, NULL);
  fclose(fp);
  ASSERT_TRUE(ok) << ErrorText(ke);

  /* the archive, read as the program reads it: partitions inferred,
     invalid solutions allowed, what follows the archive handed back */
  fp = fopen(path.c_str(), "r");
  ASSERT_NE(fp, (FILE *) NULL) << path;
  ZOR_ARCHIVE archive = NULL;
  char *leftover = NULL;
  int leftover_len = 0;
  ok = ZorArchiveRead(fp, &archive, &ke, true, true, &leftover, &leftover_len,
    NULL);
  fclose(fp);
  free(leftover);
  if( !ok )
    YatFree(root, true, true);
  ASSERT_TRUE(ok) << ErrorText(ke);
  kept_archives->push_back(archive);

  YatElt instances = MustChild(root, "Instances");
  ASSERT_EQ(ZorArchiveInstanceCount(archive), YatChildCount(instances));
  std::vector<std::string> signatures;
  for( int i = 0; i < YatChildCount(instances); i++ )
  {
    YatElt ins_elt = YatChild(instances, i);
    ZOR_INSTANCE ins = ZorArchiveInstance(archive, i);
    SCOPED_TRACE(ZorInstanceId(ins));
    EXPECT_TRUE(ZorInstanceComplete(ins));
    EXPECT_STREQ(ZorInstanceId(ins), YatAttributeValue(ins_elt, 0));
    ExpectTimesMatchXml(ins, TimesOfXml(ins_elt));
    Counts expected = CountsOfXml(ins_elt);
    EXPECT_EQ(CountsOfInstance(ins), expected);
    CheckPartitions(ins);
    XmlConstraints xml(ins_elt);
    ExpectConstraintsMatchXml(ins, xml);
    signatures.push_back(Signature(ins));

    /* the instance written alone and read back */
    ZOR_INSTANCE again = WriteAndRead(ins);
    if( again != NULL )
    {
      EXPECT_EQ(CountsOfInstance(again), expected) << "after writing";
      EXPECT_EQ(Signature(again), signatures.back()) << "after writing";
    }
  }
  YatElt groups;
  int group_count = YatContainsChild(root, "SolutionGroups", &groups) ?
    YatChildCount(groups) :
    0;
  ASSERT_EQ(ZorArchiveSolnGroupCount(archive), group_count);
  for( int i = 0; i < group_count; i++ )
    EXPECT_STREQ(ZorSolnGroupId(ZorArchiveSolnGroup(archive, i)),
      YatAttributeValue(YatChild(groups, i), 0));
  YatFree(root, true, true);

  /* the archive written twice gives the same bytes; read back, it has the
     same constraints and writes the same bytes again */
  std::string text = Write(archive);
  EXPECT_EQ(Write(archive), text);
  ZOR_ARCHIVE again = NULL;
  ASSERT_TRUE(ZorArchiveReadFromString(text.c_str(), &again, &ke, true, true))
    << ErrorText(ke);
  kept_archives->push_back(again);
  ASSERT_EQ(ZorArchiveInstanceCount(again), (int) signatures.size());
  for( size_t i = 0; i < signatures.size(); i++ )
    EXPECT_EQ(Signature(ZorArchiveInstance(again, i)), signatures[i]);
  EXPECT_EQ(Write(again), text);
  EXPECT_EQ(Write(archive), text);
}

INSTANTIATE_TEST_SUITE_P(Xhstt, ArchiveTest,
  ::testing::ValuesIn(zor_test::XhsttArchiveParams()),
  zor_test::XhsttParamName);
