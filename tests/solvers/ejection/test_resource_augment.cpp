/*
 * test_resource_augment.cpp - the resource side of the ejection chains on
 * small fixtures: task moves alone and behind Kempe meet moves, prefer
 * resources over a domain, overload and underload of a resource within a
 * time group (meet moves and meet bounds), avoid split assignments with
 * its task bound, the resource invariant of the resource repair, and the
 * fatal checks.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/resource_fixture.h"
#include "tests/support/test_support.h"

namespace {

using zor_test::RfEvent;

/* augment and repair types, as the solver's ejector declares them */
const int kAssignResourceType = 8;
const int kPreferResourcesType = 9;
const int kAvoidSplitType = 10;
const int kLimitBusyType = 15;
const int kLimitWorkloadType = 16;
const int kKempeTaskAssign = 12;
const int kKempeTaskMove = 13;
const int kSplitTasksUnassign = 14;
const int kClusterType = 14;
const int kClusterUnassign = 16;
const int kLimitBusyUnassign = 17;

/* the text of an instance of the resource fixture, with a time group G of
   the times listed added */
std::string WithTimeGroup(std::string xml, const std::vector<int> &times)
{
  for( int i : times )
  {
    std::string id = "T" + std::to_string(i);
    std::string from = "<Time Id=\"" + id + "\"><Name>" + id + "</Name>";
    size_t pos = xml.find(from);
    EXPECT_NE(pos, std::string::npos) << id;
    xml.insert(pos + from.size(),
      "<TimeGroups><TimeGroup Reference=\"G\"/></TimeGroups>");
  }
  size_t pos = xml.find("<Time Id=");
  xml.insert(pos,
    "<TimeGroups><TimeGroup Id=\"G\"><Name>G</Name>"
    "</TimeGroup></TimeGroups>\n");
  return xml;
}

std::string Resources(const std::vector<std::string> &teachers)
{
  std::string res = "<AppliesTo><Resources>";
  for( const std::string &r : teachers )
    res += "<Resource Reference=\"" + r + "\"/>";
  return res + "</Resources></AppliesTo>";
}

std::string LimitBusy(const std::string &teacher, int minimum, int maximum)
{
  return zor_test::RfConstraintHead("LimitBusyTimesConstraint", "LB", true, 1) +
    Resources({teacher}) +
    "<TimeGroups><TimeGroup Reference=\"G\"/>"
    "</TimeGroups><Minimum>" +
    std::to_string(minimum) + "</Minimum><Maximum>" + std::to_string(maximum) +
    "</Maximum></LimitBusyTimesConstraint>\n";
}

std::string LimitWorkload(const std::string &teacher, int minimum, int maximum)
{
  return zor_test::RfConstraintHead("LimitWorkloadConstraint", "LW", true, 1) +
    Resources({teacher}) + "<Minimum>" + std::to_string(minimum) +
    "</Minimum><Maximum>" + std::to_string(maximum) +
    "</Maximum></LimitWorkloadConstraint>\n";
}

std::string ClusterBusy(const std::string &teacher, int minimum, int maximum)
{
  return zor_test::RfConstraintHead("ClusterBusyTimesConstraint", "CB", true,
           1) +
    Resources({teacher}) +
    "<TimeGroups><TimeGroup Reference=\"G\"/>"
    "</TimeGroups><Minimum>" +
    std::to_string(minimum) + "</Minimum><Maximum>" + std::to_string(maximum) +
    "</Maximum></ClusterBusyTimesConstraint>\n";
}

/* A solution of a fixture, with a layer tree (so that meets can move), the
   matching (whose demand monitors the meet moves consult), a start group
   and options; the ejector is the solver's own, on the
   schedules given. */
struct Fixture {
  ZOR_INSTANCE ins = NULL;
  ZOR_SOLN soln = NULL;
  ZOR_OPTIONS options = NULL;
  ZOR_EJECTOR ej = NULL;
  ZOR_GROUP_MONITOR start = NULL;
  ZOR_GROUP_MONITOR kempe = NULL; /* the meet moves consult it */

  Fixture(const std::string &xml, const std::vector<RfEvent> &events,
    const char *schedules, bool tree = true)
  {
    ins = zor_test::MustRead(xml);
    if( ins == NULL )
      return;
    soln = ZorSolnMake(ins);
    ZOR_EVENT problem;
    EXPECT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
    if( tree )
      ZorLayerTreeMake(soln); /* which splits longer meets */
    ZorSolnMatchingBegin(soln);
    ZorSolnMatchingSetWeight(soln, ZorCost(1, 0));
    ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
    ZorSolnAssignPreassignedResources(soln, NULL);
    for( const RfEvent &ev : events )
      if( !ev.time.empty() )
      {
        ZOR_TIME t = NULL;
        ZOR_EVENT e = NULL;
        EXPECT_TRUE(ZorInstanceRetrieveTime(ins, ev.time.c_str(), &t));
        EXPECT_TRUE(ZorInstanceRetrieveEvent(ins, ev.id.c_str(), &e));
        EXPECT_TRUE(ZorMeetAssignTime(ZorEventMeet(soln, e, 0), t)) << ev.id;
      }
    options = ZorOptionsMake();
    ZorOptionsSetEjectorSchedulesString(options, schedules);
    ej = ZorEjectionChainEjectorMake(options);
    start = ZorGroupMonitorMake(soln, 0, "start");
    kempe = ZorKempeDemandGroupMonitorMake(soln);
  }

  ~Fixture()
  {
    if( kempe != NULL )
      ZorGroupMonitorDelete(kempe);
    if( start != NULL )
      ZorGroupMonitorDelete(start);
    if( ej != NULL )
      ZorEjectorDelete(ej);
    if( options != NULL )
      ZorOptionsDelete(options);
    if( soln != NULL )
      ZorSolnDelete(soln);
  }

  void DropGroups()
  {
    ZorGroupMonitorDelete(kempe);
    ZorGroupMonitorDelete(start);
    kempe = start = NULL;
  }

  ZOR_TASK Task(const std::string &id) { return zor_test::RfTask(soln, id); }
  ZOR_RESOURCE Resource(const std::string &id)
  {
    return zor_test::RfResource(soln, id);
  }
  ZOR_MEET Meet(const std::string &id) { return ZorTaskMeet(Task(id)); }
  std::string Holds(const std::string &id)
  {
    return zor_test::RfHolds(Task(id));
  }
  std::string TimeOf(const std::string &id)
  {
    ZOR_TIME t = ZorMeetAsstTime(Meet(id));
    return t == NULL ? "-" : ZorTimeId(t);
  }

  /* the monitor of tag of event id's first event resource */
  ZOR_MONITOR EventResourceMonitor(const std::string &id, zor_monitor_tag tag)
  {
    ZOR_EVENT_RESOURCE er = ZorTaskEventResource(Task(id));
    for( int i = 0; i < ZorSolnEventResourceMonitorCount(soln, er); i++ )
      if( ZorMonitorTag(ZorSolnEventResourceMonitor(soln, er, i)) == tag )
        return ZorSolnEventResourceMonitor(soln, er, i);
    ADD_FAILURE() << "no monitor of tag " << tag << " for " << id;
    return NULL;
  }

  ZOR_MONITOR ResourceMonitor(const std::string &id, zor_monitor_tag tag)
  {
    ZOR_RESOURCE r = Resource(id);
    for( int i = 0; i < ZorSolnResourceMonitorCount(soln, r); i++ )
      if( ZorMonitorTag(ZorSolnResourceMonitor(soln, r, i)) == tag )
        return ZorSolnResourceMonitor(soln, r, i);
    ADD_FAILURE() << "no monitor of tag " << tag << " for " << id;
    return NULL;
  }

  void SetRepairs(bool times, bool resources)
  {
    ZorOptionsSetEjectorRepairTimes(options, times);
    ZorOptionsSetEjectorRepairResources(options, resources);
  }

  bool Solve(ZOR_MONITOR m)
  {
    ZorGroupMonitorAddChildMonitor(start, m);
    return ZorEjectorSolve(ej, start, (ZOR_GROUP_MONITOR) soln, options);
  }

  /* repairs of the meet moves of the time side (Kempe, ejecting, basic
     moves and assignments) made within augment type at */
  int MeetMoves(int at)
  {
    int n = 0;
    for( int rt = 0; rt <= 5; rt++ )
      n += ZorEjectorTotalRepairsByType(ej, at, rt);
    return n;
  }
};

/*****************************************************************************/
/*                                                                           */
/*  Task moves behind Kempe meet moves                                       */
/*                                                                           */
/*****************************************************************************/

/* E1 at T0 needs a teacher, and both teachers are busy at T0 with events
   that need theirs as much: only a move of E1's meet to T1 together with a
   task move helps. */
const std::vector<RfEvent> kBusyAtT0 = {
  {"E1", 1, "T0", {}, {""}, "", ""},
  {"E2", 1, "T0", {}, {"A"}, "", ""},
  {"E3", 1, "T0", {}, {"B"}, "", ""},
};

struct KempeTaskCase {
  const char *name;
  bool prefer; /* E1 holds A and prefers B; else E1 is unassigned */
  int augment_type, repair_type;
  const char *e1_holds; /* NULL: any resource */
};

TEST(TaskAssignOrMove, KempeMeetMoveWithTaskMoveNeedsBothRepairOptions)
{
  const KempeTaskCase cases[] = {
    {"unassigned task", false, kAssignResourceType, kKempeTaskAssign, NULL},
    {"task outside its preferred resources", true, kPreferResourcesType,
      kKempeTaskMove, "B"},
  };
  for( const KempeTaskCase &c : cases )
  {
    std::vector<RfEvent> evs = kBusyAtT0;
    if( c.prefer )
      evs.erase(evs.begin() + 1); /* A is E1's own */
    std::vector<std::string> ids;
    for( const RfEvent &ev : evs )
      ids.push_back(ev.id);
    std::string cons = zor_test::RfAssignResource("AR", true, 1, ids);
    if( c.prefer )
      cons += zor_test::RfPreferResources("PR", true, 1, {"E1"}, {"B"});
    std::string xml = zor_test::RfInstanceXml(2, {"A", "B"}, {}, evs, cons);

    /* the resource repair sets time repairs off: no combined repair, and
       nothing to gain from task moves alone */
    {
      Fixture f(xml, evs, "1+");
      ASSERT_NE(f.soln, nullptr) << c.name;
      if( c.prefer )
      {
        ASSERT_TRUE(ZorTaskAssignResource(f.Task("E1"), f.Resource("A")));
      }
      f.DropGroups(); /* the repair regroups the monitors itself */
      zor_cost before = ZorSolnCost(f.soln);
      ZOR_TASKING tasking = ZorTaskingMakeFromResourceType(f.soln,
        ZorResourceResourceType(f.Resource("A")));
      ZorOptionsSetEjector(f.options, 2, f.ej);
      EXPECT_FALSE(ZorEjectionChainRepairResources(tasking, f.options))
        << c.name;
      ZorOptionsSetEjector(f.options, 2, NULL);
      EXPECT_EQ(ZorSolnCost(f.soln), before) << c.name;
      EXPECT_FALSE(ZorOptionsEjectorRepairTimes(f.options)) << c.name;
      EXPECT_EQ(
        ZorEjectorTotalRepairsByType(f.ej, c.augment_type, c.repair_type), 0)
        << c.name;
      EXPECT_EQ(f.Holds("E1"), c.prefer ? "A" : "-") << c.name;
    }

    /* with both options set the combined repair is made and succeeds */
    {
      Fixture f(xml, evs, "1+");
      ASSERT_NE(f.soln, nullptr) << c.name;
      if( c.prefer )
      {
        ASSERT_TRUE(ZorTaskAssignResource(f.Task("E1"), f.Resource("A")));
      }
      f.SetRepairs(true, true);
      zor_cost before = ZorSolnCost(f.soln);
      EXPECT_TRUE(f.Solve(f.EventResourceMonitor("E1",
        c.prefer ? ZOR_PREFER_RESOURCES_MONITOR_TAG :
                   ZOR_ASSIGN_RESOURCE_MONITOR_TAG)))
        << c.name;
      EXPECT_LT(ZorSolnCost(f.soln), before) << c.name;
      EXPECT_EQ(
        ZorEjectorSuccessfulRepairsByType(f.ej, c.augment_type, c.repair_type),
        1)
        << c.name;
      if( c.e1_holds != NULL )
      {
        EXPECT_EQ(f.Holds("E1"), c.e1_holds) << c.name;
      }
      EXPECT_NE(f.Holds("E1"), "-") << c.name;
      EXPECT_EQ(f.TimeOf("E1"), "T1") << c.name;
      EXPECT_EQ(f.Holds("E3"), "B") << c.name;
    }
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Prefer resources                                                         */
/*                                                                           */
/*****************************************************************************/

/* P1 and P2 hold X, outside their preferred A, B and C; blockers make some
   of A, B and C unusable at both times (the blockers need a teacher as much
   as P1 and P2 want theirs). */
struct PreferCase {
  const char *name;
  std::vector<std::string> blocked;
  bool same; /* P1 and P2 end on the same resource */
};

TEST(PreferResourcesAugment, EveryDomainResourceOfferedRotated)
{
  const PreferCase cases[] = {
    {"all free: each augment starts at another resource", {}, false},
    {"only C free: reached from every start", {"A", "B"}, true},
    {"only A free", {"B", "C"}, true},
  };
  for( const PreferCase &c : cases )
  {
    std::vector<RfEvent> evs = {
      {"P1", 1, "T0", {}, {""}, "", ""},
      {"P2", 1, "T1", {}, {""}, "", ""},
    };
    std::vector<std::string> blockers;
    for( const std::string &b : c.blocked )
      for( int t = 0; t < 2; t++ )
      {
        std::string id = "B" + b + std::to_string(t);
        evs.push_back({id, 1, "T" + std::to_string(t), {}, {""}, "", ""});
        blockers.push_back(id);
      }
    std::string cons = blockers.empty() ?
      std::string() :
      zor_test::RfAssignResource("AR", true, 1, blockers);
    cons +=
      zor_test::RfPreferResources("PR", true, 1, {"P1", "P2"}, {"A", "B", "C"});
    Fixture f(zor_test::RfInstanceXml(2, {"A", "B", "C", "X"}, {}, evs, cons),
      evs, "1+");
    ASSERT_NE(f.soln, nullptr) << c.name;
    ASSERT_TRUE(ZorTaskAssignResource(f.Task("P1"), f.Resource("X")));
    ASSERT_TRUE(ZorTaskAssignResource(f.Task("P2"), f.Resource("X")));
    for( const std::string &id : blockers )
      ASSERT_TRUE(
        ZorTaskAssignResource(f.Task(id), f.Resource(id.substr(1, 1))));
    f.SetRepairs(false, true);
    ZorGroupMonitorAddChildMonitor(f.start,
      f.EventResourceMonitor("P1", ZOR_PREFER_RESOURCES_MONITOR_TAG));
    EXPECT_TRUE(
      f.Solve(f.EventResourceMonitor("P2", ZOR_PREFER_RESOURCES_MONITOR_TAG)))
      << c.name;
    EXPECT_EQ(ZorSolnCost(f.soln), ZorCost(0, 0)) << c.name;
    std::string h1 = f.Holds("P1"), h2 = f.Holds("P2");
    for( const std::string &b : c.blocked )
    {
      EXPECT_NE(h1, b) << c.name;
      EXPECT_NE(h2, b) << c.name;
    }
    EXPECT_EQ(h1 == h2, c.same) << c.name << ": " << h1 << " " << h2;
    EXPECT_EQ(ZorEjectorSuccessfulRepairs(f.ej, kPreferResourcesType), 2)
      << c.name;
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Overload and underload                                                   */
/*                                                                           */
/*****************************************************************************/

/* Teacher A is preassigned to W1 at T0 and W2 at T1, out of four times. */
const std::vector<RfEvent> kTwoLessons = {
  {"W1", 1, "T0", {}, {"A"}, "", ""},
  {"W2", 1, "T1", {}, {"A"}, "", ""},
};

struct LoadCase {
  const char *name;
  std::string constraint;
  zor_monitor_tag tag;
  int augment_type;
  bool meet_moves; /* the augment makes meet moves */
};

TEST(ResourceLoadAugment, FullTimeGroupsMakeNoMeetMoves)
{
  const LoadCase cases[] = {
    {"limit workload above its maximum", LimitWorkload("A", 0, 1),
      ZOR_LIMIT_WORKLOAD_MONITOR_TAG, kLimitWorkloadType, false},
    {"limit workload below its minimum", LimitWorkload("A", 3, 4),
      ZOR_LIMIT_WORKLOAD_MONITOR_TAG, kLimitWorkloadType, false},
    {"limit busy times above its maximum on T0", LimitBusy("A", 0, 0),
      ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG, kLimitBusyType, true},
  };
  for( const LoadCase &c : cases )
  {
    std::string xml = WithTimeGroup(
      zor_test::RfInstanceXml(4, {"A"}, {}, kTwoLessons, c.constraint), {0});
    Fixture f(xml, kTwoLessons, "1+");
    ASSERT_NE(f.soln, nullptr) << c.name;
    f.SetRepairs(true, true);
    ZOR_MONITOR m = f.ResourceMonitor("A", c.tag);
    ASSERT_GT(ZorMonitorCost(m), ZorCost(0, 0)) << c.name;
    bool res = f.Solve(m);
    EXPECT_EQ(f.MeetMoves(c.augment_type) > 0, c.meet_moves) << c.name;
    EXPECT_EQ(res, c.meet_moves) << c.name;
    if( !c.meet_moves )
    {
      EXPECT_EQ(ZorEjectorTotalRepairs(f.ej, c.augment_type), 0) << c.name;
    }
    EXPECT_EQ(f.TimeOf("W1") != "T0", c.meet_moves) << c.name;
  }
}

/* Teacher A is busy at two times of G = {T0, T1, T2}, with minimum 3.
   With a lesson of A outside G, it is moved in; without one, A's meets
   leave G through a meet bound, which is gone once the chain succeeds. */
struct UnderloadCase {
  const char *name;
  std::vector<RfEvent> events;
  bool moved_in;
  bool tree; /* with a layer tree, so that meets can move */
};

TEST(ResourceLoadAugment, LimitBusyUnderloadMovesInThenEmptiesTheGroup)
{
  const UnderloadCase cases[] = {
    {"a lesson outside the group",
      {{"W1", 1, "T0", {}, {"A"}, "", ""}, {"W2", 1, "T1", {}, {"A"}, "", ""},
        {"W3", 1, "T4", {}, {"A"}, "", ""}},
      true, true},
    {"every lesson inside the group",
      {{"W1", 1, "T0", {}, {"A"}, "", ""}, {"W2", 1, "T1", {}, {"A"}, "", ""}},
      false, true},
    {"one double lesson inside the group", {{"W1", 2, "T0", {}, {"A"}, "", ""}},
      false, false},
  };
  for( const UnderloadCase &c : cases )
  {
    std::string xml = WithTimeGroup(
      zor_test::RfInstanceXml(6, {"A"}, {}, c.events, LimitBusy("A", 3, 3)),
      {0, 1, 2});
    Fixture f(xml, c.events, "1+", c.tree);
    ASSERT_NE(f.soln, nullptr) << c.name;
    f.SetRepairs(true, false);
    ZOR_MONITOR m = f.ResourceMonitor("A", ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG);
    ASSERT_EQ(ZorMonitorCost(m), ZorCost(1, 0)) << c.name;
    EXPECT_TRUE(f.Solve(m)) << c.name;
    EXPECT_EQ(ZorMonitorCost(m), ZorCost(0, 0)) << c.name;
    EXPECT_EQ(ZorEjectorSuccessfulRepairsByType(f.ej, kLimitBusyType,
                kLimitBusyUnassign),
      c.moved_in ? 0 : 1)
      << c.name;
    EXPECT_EQ(f.MeetMoves(kLimitBusyType) > 0, c.moved_in) << c.name;
    if( c.moved_in )
    {
      EXPECT_EQ(f.TimeOf("W3"), "T2") << c.name;
    }
    for( const RfEvent &ev : c.events )
    {
      if( !c.moved_in )
      {
        EXPECT_EQ(f.TimeOf(ev.id), "-") << c.name << " " << ev.id;
      }
      EXPECT_EQ(ZorMeetMeetBoundCount(f.Meet(ev.id)), 0) << c.name;
    }
  }
}

/* A cluster busy times monitor over one busy group with maximum 0: the
   meet bound takes A's meets out of the group, and is gone afterwards */
TEST(ResourceLoadAugment, ClusterAboveMaximumEmptiesABusyGroup)
{
  std::string xml = WithTimeGroup(
    zor_test::RfInstanceXml(4, {"A"}, {}, kTwoLessons, ClusterBusy("A", 0, 0)),
    {0, 1});
  Fixture f(xml, kTwoLessons, "1+");
  ASSERT_NE(f.soln, nullptr);
  f.SetRepairs(true, false);
  ZOR_MONITOR m = f.ResourceMonitor("A", ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG);
  ASSERT_EQ(ZorMonitorCost(m), ZorCost(1, 0));
  EXPECT_TRUE(f.Solve(m));
  EXPECT_EQ(ZorMonitorCost(m), ZorCost(0, 0));
  EXPECT_EQ(
    ZorEjectorSuccessfulRepairsByType(f.ej, kClusterType, kClusterUnassign), 1);
  for( const RfEvent &ev : kTwoLessons )
  {
    EXPECT_EQ(f.TimeOf(ev.id), "-") << ev.id;
    EXPECT_EQ(ZorMeetMeetBoundCount(f.Meet(ev.id)), 0) << ev.id;
  }
}

/* the instance text with event id given preassigned time T0 */
std::string WithPreassignedTime(std::string xml, const std::string &id)
{
  std::string from =
    "<Event Id=\"" + id + "\"><Name>" + id + "</Name><Duration>1</Duration>";
  size_t pos = xml.find(from);
  EXPECT_NE(pos, std::string::npos) << id;
  xml.insert(pos + from.size(), "<Time Reference=\"T0\"/>");
  return xml;
}

/* A meet of an event with a preassigned time is never taken out of the
   solution: neither the meet bound that empties a time group nor an
   ejecting meet move unassigns it (no monitor would price its absence, and
   a written solution cannot express it). */
TEST(ResourceLoadAugment, PreassignedTimesStayAssigned)
{
  struct Case {
    const char *name;
    bool preassigned; /* W1's time T0 is preassigned */
  };
  const Case cases[] = {{"W1 free to move", false},
    {"W1 preassigned at T0", true}};
  for( const Case &c : cases )
  {
    const std::vector<RfEvent> evs = {
      {"W1", 1, "", {}, {"A"}, "", ""},
      {"W2", 1, "T1", {}, {"A"}, "", ""},
    };
    std::string xml = WithTimeGroup(
      zor_test::RfInstanceXml(4, {"A"}, {}, evs, LimitBusy("A", 3, 3)),
      {0, 1, 2});
    if( c.preassigned )
      xml = WithPreassignedTime(xml, "W1");

    /* the underload of A in {T0, T1, T2} */
    {
      Fixture f(xml, evs, "1+");
      ASSERT_NE(f.soln, nullptr) << c.name;
      if( ZorMeetAsstTime(f.Meet("W1")) == NULL )
      {
        ZOR_TIME t0 = NULL;
        ASSERT_TRUE(ZorInstanceRetrieveTime(f.ins, "T0", &t0));
        ASSERT_TRUE(ZorMeetAssignTime(f.Meet("W1"), t0)) << c.name;
      }
      f.SetRepairs(true, false);
      EXPECT_EQ(
        f.Solve(f.ResourceMonitor("A", ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG)),
        !c.preassigned)
        << c.name;
      EXPECT_EQ(f.TimeOf("W1"), c.preassigned ? "T0" : "-") << c.name;
    }

    /* an ejecting move of W2 onto T0, where W1 is */
    {
      Fixture f(xml, evs, "1+");
      ASSERT_NE(f.soln, nullptr) << c.name;
      if( ZorMeetAsstTime(f.Meet("W1")) == NULL )
      {
        ZOR_TIME t0 = NULL;
        ASSERT_TRUE(ZorInstanceRetrieveTime(f.ins, "T0", &t0));
        ASSERT_TRUE(ZorMeetAssignTime(f.Meet("W1"), t0)) << c.name;
      }
      ZOR_MEET w2 = f.Meet("W2");
      int demand;
      bool basic;
      EXPECT_EQ(
        ZorEjectingMeetMove(w2, ZorMeetAsst(w2), 0, false, &demand, &basic),
        !c.preassigned)
        << c.name;
      if( !c.preassigned )
      {
        EXPECT_EQ(f.TimeOf("W1"), "-") << c.name;
        EXPECT_EQ(f.TimeOf("W2"), "T0") << c.name;
      }
    }
  }
}

/* Deeper in a chain the underload empties the group only when one meet
   supplies the whole busy count */
TEST(ResourceLoadAugment, OneMeetOnly)
{
  struct Case {
    const char *name;
    std::vector<RfEvent> events;
    int durn;
    bool expected;
  };
  const Case cases[] = {
    {"one double lesson", {{"W1", 2, "T1", {}, {"A"}, "", ""}}, 2, true},
    {"two single lessons",
      {{"W1", 1, "T0", {}, {"A"}, "", ""}, {"W2", 1, "T1", {}, {"A"}, "", ""}},
      2, false},
    {"a double lesson starting before the group",
      {{"W1", 2, "T3", {}, {"A"}, "", ""}}, 1, false},
    {"a single lesson, asked for its duration",
      {{"W1", 1, "T2", {}, {"A"}, "", ""}}, 1, true},
  };
  for( const Case &c : cases )
  {
    std::string xml = WithTimeGroup(
      zor_test::RfInstanceXml(6, {"A"}, {}, c.events, LimitBusy("A", 0, 6)),
      {0, 1, 2, 4});
    Fixture f(xml, c.events, "1+", false);
    ASSERT_NE(f.soln, nullptr) << c.name;
    ZOR_TIME_GROUP g = NULL;
    ASSERT_TRUE(ZorInstanceRetrieveTimeGroup(f.ins, "G", &g));
    EXPECT_EQ(
      ZorOneMeetOnly(ZorResourceTimetableMonitor(f.soln, f.Resource("A")), g,
        c.durn),
      c.expected)
      << c.name;
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Avoid split assignments                                                  */
/*                                                                           */
/*****************************************************************************/

/* S1 to S4 in event group G, each at its own time */
const std::vector<RfEvent> kSplitEvents = {
  {"S1", 1, "T0", {"G"}, {""}, "", ""},
  {"S2", 1, "T1", {"G"}, {""}, "", ""},
  {"S3", 1, "T2", {"G"}, {""}, "", ""},
  {"S4", 1, "T3", {"G"}, {""}, "", ""},
};

TEST(AvoidSplitAssignmentsAugment, EveryResourceAtDepthOneOnlySinglesDeeper)
{
  std::string ar =
    zor_test::RfAssignResource("AR", true, 1, {"S1", "S2", "S3", "S4"});
  std::string as = zor_test::RfAvoidSplit("AS", true, 1, "G");
  std::string cons = ar + as;

  /* at depth 1, A (three tasks) and B (one task) are both tried */
  {
    const std::vector<RfEvent> &evs = kSplitEvents;
    Fixture f(zor_test::RfInstanceXml(4, {"A", "B"}, {}, evs, cons), evs, "1+");
    ASSERT_NE(f.soln, nullptr);
    for( const RfEvent &ev : evs )
      ASSERT_TRUE(ZorTaskAssignResource(f.Task(ev.id),
        f.Resource(ev.id == "S4" ? "B" : "A")));
    f.SetRepairs(false, true);
    ZOR_MONITOR m =
      f.EventResourceMonitor("S1", ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG);
    ASSERT_EQ(ZorMonitorCost(m), ZorCost(1, 0));
    EXPECT_FALSE(f.Solve(m));
    EXPECT_EQ(
      ZorEjectorTotalRepairsByType(f.ej, kAvoidSplitType, kSplitTasksUnassign),
      2);
  }

  /* the chain that frees A first reassigns its three tasks to B, and the
     task bound is gone afterwards */
  {
    const std::vector<RfEvent> &evs = kSplitEvents;
    Fixture f(zor_test::RfInstanceXml(4, {"A", "B"}, {}, evs, cons), evs, "2+");
    ASSERT_NE(f.soln, nullptr);
    for( const RfEvent &ev : evs )
      ASSERT_TRUE(ZorTaskAssignResource(f.Task(ev.id),
        f.Resource(ev.id == "S4" ? "B" : "A")));
    f.SetRepairs(false, true);
    EXPECT_TRUE(f.Solve(
      f.EventResourceMonitor("S1", ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG)));
    EXPECT_EQ(ZorSolnCost(f.soln), ZorCost(0, 0));
    EXPECT_EQ(ZorEjectorSuccessfulRepairsByType(f.ej, kAvoidSplitType,
                kSplitTasksUnassign),
      1);
    for( const RfEvent &ev : evs )
    {
      EXPECT_EQ(f.Holds(ev.id), "B") << ev.id;
      EXPECT_EQ(ZorTaskTaskBoundCount(f.Task(ev.id)), 0) << ev.id;
    }
  }

  /* at depth 2 (after S4 moved to B for its preference, which split the
     group) only B, held by one task, is tried */
  {
    const std::vector<RfEvent> &evs = kSplitEvents;
    std::string pcons =
      ar + zor_test::RfPreferResources("PR", true, 1, {"S4"}, {"B"}) + as;
    Fixture f(zor_test::RfInstanceXml(4, {"A", "B"}, {}, evs, pcons), evs,
      "2+");
    ASSERT_NE(f.soln, nullptr);
    for( const RfEvent &ev : evs )
      ASSERT_TRUE(ZorTaskAssignResource(f.Task(ev.id), f.Resource("A")));
    f.SetRepairs(false, true);
    EXPECT_FALSE(
      f.Solve(f.EventResourceMonitor("S4", ZOR_PREFER_RESOURCES_MONITOR_TAG)));
    EXPECT_EQ(
      ZorEjectorTotalRepairsByType(f.ej, kAvoidSplitType, kSplitTasksUnassign),
      1);
    for( const RfEvent &ev : evs )
      EXPECT_EQ(f.Holds(ev.id), "A") << ev.id;
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Resource invariant                                                       */
/*                                                                           */
/*****************************************************************************/

/* E1 needs a teacher (at weight 2) and E2 needs A, both at T0; B may not
   teach at T0.  Giving E1 A pays for the unmatched demand node of E2 it
   causes, unless the resource invariant forbids a worse matching. */
TEST(ResourceRepairInvariant, DemandCostNeverRises)
{
  const std::vector<RfEvent> evs = {
    {"E1", 1, "T0", {}, {""}, "", ""},
    {"E2", 1, "T0", {}, {"A"}, "", ""},
  };
  std::string xml = zor_test::RfInstanceXml(2, {"A", "B"}, {}, evs,
    zor_test::RfAssignResource("AR", true, 2, {"E1"}) +
      zor_test::RfConstraintHead("AvoidUnavailableTimesConstraint", "U", true,
        1) +
      Resources({"B"}) +
      "<Times><Time Reference=\"T0\"/></Times>"
      "</AvoidUnavailableTimesConstraint>\n");
  for( bool invariant : {false, true} )
  {
    Fixture f(xml, evs, "1+");
    ASSERT_NE(f.soln, nullptr);
    f.DropGroups();
    ASSERT_TRUE(ZorTaskUnAssign(f.Task("E2")));
    ZorOptionsSetResourceInvariant(f.options, invariant);
    ZOR_GROUP_MONITOR demand = ZorAllDemandGroupMonitorMake(f.soln);
    zor_cost demand_before = ZorMonitorCost((ZOR_MONITOR) demand);
    ZorGroupMonitorDelete(demand);
    EXPECT_EQ(demand_before, ZorCost(0, 0));
    zor_cost before = ZorSolnCost(f.soln);
    ZOR_TASKING tasking = ZorTaskingMakeFromResourceType(f.soln,
      ZorResourceResourceType(f.Resource("A")));
    EXPECT_EQ(ZorEjectionChainRepairResources(tasking, f.options), !invariant)
      << invariant;
    demand = ZorAllDemandGroupMonitorMake(f.soln);
    EXPECT_EQ(ZorMonitorCost((ZOR_MONITOR) demand) > demand_before, !invariant)
      << invariant;
    ZorGroupMonitorDelete(demand);
    EXPECT_EQ(ZorSolnCost(f.soln) < before, !invariant) << invariant;
    EXPECT_EQ(f.Holds("E1"), invariant ? "-" : "A") << invariant;
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Fatal checks                                                             */
/*                                                                           */
/*****************************************************************************/

struct FatalCase {
  const char *name;
  zor_augment_fn fn;
  bool cluster; /* call on the cluster monitor, else limit busy */
  const char *message;
};

TEST(ResourceAugmentDeathTest, FatalChecks)
{
  const FatalCase cases[] = {
    {"cluster busy times within its limits", &ZorClusterBusyTimesAugment, true,
      "ZorClusterBusyTimesAugment internal error 2"},
    {"avoid clashes, never called", &ZorAvoidClashesAugment, true,
      "ZorAvoidClashesAugment: unexpected call"},
    {"cluster busy times on another monitor", &ZorClusterBusyTimesAugment,
      false, "ZorClusterBusyTimesAugment internal error 1"},
    {"assign resource on another monitor", &ZorAssignResourceAugment, false,
      "ZorAssignResourceAugment internal error 1"},
    {"prefer resources on another monitor", &ZorPreferResourcesAugment, false,
      "ZorPreferResourcesAugment internal error 1"},
    {"avoid unavailable times on another monitor",
      &ZorAvoidUnavailableTimesAugment, false,
      "ZorAvoidUnavailableTimesAugment internal error 1"},
    {"limit busy times on another monitor", &ZorLimitBusyTimesAugment, true,
      "ZorLimitBusyTimesAugment internal error 1"},
    {"limit workload on another monitor", &ZorLimitWorkloadAugment, false,
      "ZorLimitWorkloadAugment internal error 1"},
    {"limit idle times on another monitor", &ZorLimitIdleTimesAugment, false,
      "ZorLimitIdleTimesAugment internal error 1"},
    {"a group form on a plain monitor", &ZorLimitWorkloadGroupAugment, false,
      "ZorLimitWorkloadGroupAugment internal error 1"},
  };
  std::string xml =
    WithTimeGroup(zor_test::RfInstanceXml(4, {"A"}, {}, kTwoLessons,
                    ClusterBusy("A", 0, 1) + LimitBusy("A", 0, 2)),
      {0});
  Fixture f(xml, kTwoLessons, "1+");
  ASSERT_NE(f.soln, nullptr);
  ZOR_MONITOR cluster =
    f.ResourceMonitor("A", ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG);
  ZOR_MONITOR busy = f.ResourceMonitor("A", ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG);
  ASSERT_EQ(ZorMonitorCost(cluster), ZorCost(0, 0));
  for( const FatalCase &c : cases )
    EXPECT_DEATH(c.fn(f.ej, c.cluster ? cluster : busy),
      std::string("ZOR error: ") + c.message)
      << c.name;

  /* a group form needs a defect */
  ZOR_GROUP_MONITOR gm =
    ZorGroupMonitorMake(f.soln, ZOR_SUBTAG_CLUSTER_BUSY_TIMES, "g");
  EXPECT_DEATH(ZorClusterBusyTimesGroupAugment(f.ej, (ZOR_MONITOR) gm),
    "ZOR error: ZorClusterBusyTimesGroupAugment internal error 2");
  ZorGroupMonitorDelete(gm);
}

} // namespace
