/*
 * resource_fixture.h - small instances for the resource solvers' tests,
 * written as XHSTT text: times T0..Tn-1, one resource type Teacher with the
 * resources and groups a test names, events of role "t" (of type Teacher)
 * at given times, and constraints; and the helpers that find a test's
 * events, tasks, resources and groups by Id in a solution.
 */
#ifndef ZOR_TEST_RESOURCE_FIXTURE_H
#define ZOR_TEST_RESOURCE_FIXTURE_H

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "zor/zor.h"
#include "tests/support/test_support.h"

namespace zor_test {

/* An event of the fixture: its Id, duration, the time its meet is given
   ("" for none), the event groups it is in, its teacher slots (each a
   preassigned teacher's Id, or "" for none), its workload ("" for the
   default) and its course ("" for none). */
struct RfEvent {
  std::string id;
  int duration;
  std::string time;
  std::vector<std::string> groups;
  std::vector<std::string> teachers;
  std::string workload;
  std::string course;
};

/* A resource group of the fixture: its Id and its teachers' Ids. */
struct RfGroup {
  std::string id;
  std::vector<std::string> teachers;
};

inline std::string RfName(const std::string &id)
{
  return "<Name>" + id + "</Name>";
}

/* The instance text: times, teachers (with groups), events (with the event
   groups they name), constraints. */
inline std::string RfInstanceXml(int times,
  const std::vector<std::string> &teachers, const std::vector<RfGroup> &groups,
  const std::vector<RfEvent> &events, const std::string &constraints)
{
  std::string t, r, e;
  for( int i = 0; i < times; i++ )
  {
    std::string id = "T" + std::to_string(i);
    t += "<Time Id=\"" + id + "\">" + RfName(id) + "</Time>\n";
  }
  r = "<ResourceTypes><ResourceType Id=\"Teacher\">" + RfName("Teacher") +
    "</ResourceType></ResourceTypes>\n<ResourceGroups>";
  for( const RfGroup &g : groups )
    r += "<ResourceGroup Id=\"" + g.id + "\">" + RfName(g.id) +
      "<ResourceType Reference=\"Teacher\"/></ResourceGroup>";
  r += "</ResourceGroups>\n";
  for( const std::string &id : teachers )
  {
    r += "<Resource Id=\"" + id + "\">" + RfName(id) +
      "<ResourceType Reference=\"Teacher\"/><ResourceGroups>";
    for( const RfGroup &g : groups )
      for( const std::string &m : g.teachers )
        if( m == id )
          r += "<ResourceGroup Reference=\"" + g.id + "\"/>";
    r += "</ResourceGroups></Resource>\n";
  }
  std::vector<std::string> event_groups;
  for( const RfEvent &ev : events )
    for( const std::string &g : ev.groups )
    {
      bool seen = false;
      for( const std::string &x : event_groups )
        seen = seen || x == g;
      if( !seen )
        event_groups.push_back(g);
    }
  bool courses = false;
  for( const RfEvent &ev : events )
    courses = courses || !ev.course.empty();
  if( !event_groups.empty() || courses )
  {
    e = "<EventGroups>";
    std::vector<std::string> seen;
    for( const RfEvent &ev : events )
    {
      bool known = ev.course.empty();
      for( const std::string &x : seen )
        known = known || x == ev.course;
      if( known )
        continue;
      seen.push_back(ev.course);
      e +=
        "<Course Id=\"" + ev.course + "\">" + RfName(ev.course) + "</Course>";
    }
    for( const std::string &g : event_groups )
      e += "<EventGroup Id=\"" + g + "\">" + RfName(g) + "</EventGroup>";
    e += "</EventGroups>\n";
  }
  for( const RfEvent &ev : events )
  {
    e += "<Event Id=\"" + ev.id + "\">" + RfName(ev.id) + "<Duration>" +
      std::to_string(ev.duration) + "</Duration>";
    if( !ev.workload.empty() )
      e += "<Workload>" + ev.workload + "</Workload>";
    if( !ev.course.empty() )
      e += "<Course Reference=\"" + ev.course + "\"/>";
    e += "<Resources>";
    for( const std::string &teacher : ev.teachers )
      e += "<Resource" +
        (teacher.empty() ? std::string() : " Reference=\"" + teacher + "\"") +
        "><Role>t" + std::to_string(&teacher - &ev.teachers[0]) +
        "</Role>"
        "<ResourceType Reference=\"Teacher\"/></Resource>";
    e += "</Resources>";
    if( !ev.groups.empty() )
    {
      e += "<EventGroups>";
      for( const std::string &g : ev.groups )
        e += "<EventGroup Reference=\"" + g + "\"/>";
      e += "</EventGroups>";
    }
    e += "</Event>\n";
  }
  return InstanceXml(t, r, e, constraints);
}

/* The head of a constraint element: Id, name, required, weight, linear. */
inline std::string RfConstraintHead(const char *kind, const std::string &id,
  bool required, int weight)
{
  return std::string("<") + kind + " Id=\"" + id + "\">" + RfName(id) +
    "<Required>" + (required ? "true" : "false") + "</Required><Weight>" +
    std::to_string(weight) + "</Weight><CostFunction>Linear</CostFunction>";
}

inline std::string RfAppliesToEvents(const std::vector<std::string> &events)
{
  std::string res = "<AppliesTo><Events>";
  for( const std::string &e : events )
    res += "<Event Reference=\"" + e + "\"/>";
  return res + "</Events></AppliesTo>";
}

/* Assign resource: role t0 of the events, at the weight given. */
inline std::string RfAssignResource(const std::string &id, bool required,
  int weight, const std::vector<std::string> &events,
  const std::string &role = "t0")
{
  return RfConstraintHead("AssignResourceConstraint", id, required, weight) +
    RfAppliesToEvents(events) + "<Role>" + role +
    "</Role></AssignResourceConstraint>\n";
}

/* Prefer resources: role t0 of the events prefers the teachers named. */
inline std::string RfPreferResources(const std::string &id, bool required,
  int weight, const std::vector<std::string> &events,
  const std::vector<std::string> &teachers, const std::string &role = "t0")
{
  std::string res =
    RfConstraintHead("PreferResourcesConstraint", id, required, weight) +
    RfAppliesToEvents(events) + "<Resources>";
  for( const std::string &r : teachers )
    res += "<Resource Reference=\"" + r + "\"/>";
  return res + "</Resources><Role>" + role +
    "</Role></PreferResourcesConstraint>\n";
}

/* Avoid split assignments: role t0 of the event group. */
inline std::string RfAvoidSplit(const std::string &id, bool required,
  int weight, const std::string &group, const std::string &role = "t0")
{
  return RfConstraintHead("AvoidSplitAssignmentsConstraint", id, required,
           weight) +
    "<AppliesTo><EventGroups><EventGroup Reference=\"" + group +
    "\"/></EventGroups></AppliesTo><Role>" + role +
    "</Role></AvoidSplitAssignmentsConstraint>\n";
}

/* Avoid clashes for the teachers named. */
inline std::string RfAvoidClashes(const std::string &id, int weight,
  const std::vector<std::string> &teachers)
{
  std::string res =
    RfConstraintHead("AvoidClashesConstraint", id, true, weight) +
    "<AppliesTo><Resources>";
  for( const std::string &r : teachers )
    res += "<Resource Reference=\"" + r + "\"/>";
  return res + "</Resources></AppliesTo></AvoidClashesConstraint>\n";
}

/* A complete solution of ins, with each fixture event's meet at its time
   and, when matching is true, the matching installed (each unmatched
   demand node costing one hard unit). */
inline ZOR_SOLN RfSoln(ZOR_INSTANCE ins, const std::vector<RfEvent> &events,
  bool matching)
{
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_EVENT e;
  EXPECT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &e));
  if( matching )
  {
    ZorSolnMatchingBegin(soln);
    ZorSolnMatchingSetWeight(soln, ZorCost(1, 0));
    ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  }
  for( const RfEvent &ev : events )
    if( !ev.time.empty() )
    {
      ZOR_TIME t = NULL;
      EXPECT_TRUE(ZorInstanceRetrieveTime(ins, ev.time.c_str(), &t));
      EXPECT_TRUE(ZorInstanceRetrieveEvent(ins, ev.id.c_str(), &e));
      EXPECT_TRUE(ZorMeetAssignTime(ZorEventMeet(soln, e, 0), t)) << ev.id;
    }
  return soln;
}

/* The task of slot i of event id's first meet. */
inline ZOR_TASK RfTask(ZOR_SOLN soln, const std::string &id, int i = 0)
{
  ZOR_EVENT e = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveEvent(ZorSolnInstance(soln), id.c_str(), &e))
    << id;
  return e == NULL ? NULL : ZorMeetTask(ZorEventMeet(soln, e, 0), i);
}

inline ZOR_RESOURCE RfResource(ZOR_SOLN soln, const std::string &id)
{
  ZOR_RESOURCE r = NULL;
  EXPECT_TRUE(
    ZorInstanceRetrieveResource(ZorSolnInstance(soln), id.c_str(), &r))
    << id;
  return r;
}

inline ZOR_RESOURCE_GROUP RfGroupOf(ZOR_SOLN soln, const std::string &id)
{
  ZOR_RESOURCE_TYPE rt = NULL;
  ZOR_RESOURCE_GROUP rg = NULL;
  EXPECT_TRUE(
    ZorInstanceRetrieveResourceType(ZorSolnInstance(soln), "Teacher", &rt));
  EXPECT_TRUE(
    rt != NULL && ZorResourceTypeRetrieveResourceGroup(rt, id.c_str(), &rg))
    << id;
  return rg;
}

/* The Id of the resource the task holds, "-" for none. */
inline std::string RfHolds(ZOR_TASK task)
{
  ZOR_RESOURCE r = ZorTaskAsstResource(task);
  return r == NULL ? "-" : ZorResourceId(r);
}

/* The Id of the event of the task's meet. */
inline std::string RfEventOf(ZOR_TASK task)
{
  return ZorEventId(ZorMeetEvent(ZorTaskMeet(task)));
}

/* The resource group's resources by Id, joined by spaces. */
inline std::string RfIds(ZOR_RESOURCE_GROUP rg)
{
  std::string res;
  for( int i = 0; i < ZorResourceGroupResourceCount(rg); i++ )
    res += std::string(i > 0 ? " " : "") +
      ZorResourceId(ZorResourceGroupResource(rg, i));
  return res;
}

/* A solution for a resource solver's test: teachers A, B and C with an
   avoid clashes constraint and an assign resource constraint (hard, weight
   1) on every event, times T0..Tn-1, each event's meet at its time; every
   event with a preassigned teacher gets it at once.  bounds names, per
   event, the teachers its task is bounded to; the tasking holds the first
   tasks of the events named in solving. */
struct RfSolverFixture {
  std::vector<RfEvent> events;
  ZOR_SOLN soln = NULL;
  ZOR_TASKING tasking = NULL;

  RfSolverFixture(int times, const std::vector<RfEvent> &evs,
    const std::vector<std::pair<std::string, std::vector<std::string>>> &bounds,
    const std::vector<std::string> &solving, bool assign = true,
    bool matching = true)
    : events(evs)
  {
    std::vector<std::string> ids;
    for( const RfEvent &ev : evs )
      ids.push_back(ev.id);
    std::string cons = assign ? RfAssignResource("AR", true, 1, ids) : "";
    cons += RfAvoidClashes("AC", 1, {"A", "B", "C"});
    ZOR_INSTANCE ins =
      MustRead(RfInstanceXml(times, {"A", "B", "C"}, {}, evs, cons));
    if( ins == NULL )
      return;
    soln = RfSoln(ins, evs, matching);
    ZOR_RESOURCE_TYPE rt = NULL;
    EXPECT_TRUE(ZorInstanceRetrieveResourceType(ins, "Teacher", &rt));
    for( const RfEvent &ev : evs )
      if( !ev.teachers.empty() && !ev.teachers[0].empty() )
      {
        EXPECT_TRUE(ZorTaskAssignResource(RfTask(soln, ev.id),
          RfResource(soln, ev.teachers[0])))
          << ev.id;
      }
    for( const auto &b : bounds )
    {
      ZorSolnResourceGroupBegin(soln, rt);
      for( const std::string &r : b.second )
        ZorSolnResourceGroupAddResource(soln, RfResource(soln, r));
      EXPECT_TRUE(ZorTaskAddTaskBound(RfTask(soln, b.first),
        ZorTaskBoundMake(soln, ZorSolnResourceGroupEnd(soln))))
        << b.first;
    }
    tasking = ZorTaskingMake(soln, rt);
    for( const std::string &id : solving )
      ZorTaskingAddTask(tasking, RfTask(soln, id));
  }
  ~RfSolverFixture()
  {
    if( soln != NULL )
      ZorSolnDelete(soln);
  }

  /* "E1:A E2:-": the resources of the events named */
  std::string Holds(const std::vector<std::string> &ids)
  {
    std::string res;
    for( const std::string &id : ids )
      res += (res.empty() ? "" : " ") + id + ":" + RfHolds(RfTask(soln, id));
    return res;
  }
};

/* A solution like RfSolverFixture's with the teachers and extra
   constraints given: assign resource (hard, weight 1) on every event when
   assign is set, the extra constraints (prefer resources and avoid split
   assignments, in that order), and avoid clashes (hard, weight 1) for
   every teacher; each
   event's meet at its time, a preassigned teacher given at once, the task
   bounds made, the matching installed, and a tasking of type Teacher
   holding the first tasks of the events named in solving. */
struct RfTeamFixture {
  std::vector<RfEvent> events;
  ZOR_SOLN soln = NULL;
  ZOR_TASKING tasking = NULL;
  ZOR_RESOURCE_TYPE rt = NULL;

  RfTeamFixture(int times, const std::vector<std::string> &teachers,
    const std::vector<RfEvent> &evs,
    const std::vector<std::pair<std::string, std::vector<std::string>>> &bounds,
    const std::vector<std::string> &solving, const std::string &extra = "",
    bool assign = true)
    : events(evs)
  {
    std::vector<std::string> ids;
    for( const RfEvent &ev : evs )
      ids.push_back(ev.id);
    std::string cons = assign ? RfAssignResource("AR", true, 1, ids) : "";
    cons += extra + RfAvoidClashes("AC", 1, teachers);
    ZOR_INSTANCE ins = MustRead(RfInstanceXml(times, teachers, {}, evs, cons));
    if( ins == NULL )
      return;
    soln = RfSoln(ins, evs, true);
    EXPECT_TRUE(ZorInstanceRetrieveResourceType(ins, "Teacher", &rt));
    for( const RfEvent &ev : evs )
      for( size_t i = 0; i < ev.teachers.size(); i++ )
        if( !ev.teachers[i].empty() )
        {
          EXPECT_TRUE(ZorTaskAssignResource(RfTask(soln, ev.id, (int) i),
            RfResource(soln, ev.teachers[i])))
            << ev.id;
        }
    for( const auto &b : bounds )
    {
      ZorSolnResourceGroupBegin(soln, rt);
      for( const std::string &r : b.second )
        ZorSolnResourceGroupAddResource(soln, RfResource(soln, r));
      EXPECT_TRUE(ZorTaskAddTaskBound(RfTask(soln, b.first),
        ZorTaskBoundMake(soln, ZorSolnResourceGroupEnd(soln))))
        << b.first;
    }
    tasking = ZorTaskingMake(soln, rt);
    for( const std::string &id : solving )
      ZorTaskingAddTask(tasking, RfTask(soln, id));
  }
  ~RfTeamFixture()
  {
    if( soln != NULL )
      ZorSolnDelete(soln);
  }

  ZOR_TASK Task(const std::string &id) { return RfTask(soln, id); }
  ZOR_RESOURCE Resource(const std::string &id) { return RfResource(soln, id); }

  /* "E1:A E2:-": the resources of the events named */
  std::string Holds(const std::vector<std::string> &ids)
  {
    std::string res;
    for( const std::string &id : ids )
      res += (res.empty() ? "" : " ") + id + ":" + RfHolds(RfTask(soln, id));
    return res;
  }
};

/* The unassigned tasks of soln (cycle tasks aside) to which some resource
   of their domain could be assigned with a strict fall in the solution's
   cost: none once the resource solvers have finished, which assign
   exactly where the cost falls.  Each trial is taken back. */
inline int RfCheaperAssignmentCount(ZOR_SOLN soln)
{
  int res = 0;
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK task = ZorSolnTask(soln, i);
    if( ZorTaskIsCycleTask(task) || ZorTaskAsst(task) != NULL )
      continue;
    ZOR_RESOURCE_GROUP domain = ZorTaskDomain(task);
    for( int j = 0; j < ZorResourceGroupResourceCount(domain); j++ )
    {
      zor_cost cost = ZorSolnCost(soln);
      if( ZorTaskAssignResource(task, ZorResourceGroupResource(domain, j)) )
      {
        bool cheaper = ZorCostCmp(ZorSolnCost(soln), cost) < 0;
        EXPECT_TRUE(ZorTaskUnAssignResource(task));
        if( cheaper )
        {
          res++;
          break;
        }
      }
    }
  }
  return res;
}

} // namespace zor_test

#endif
