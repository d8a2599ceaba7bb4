/*
 * test_resource_invariant.cpp - atomic operations under the resource
 * invariant, the task ejecting move, and disconnecting the demand
 * monitors of a loaded solution.
 */
#include <gtest/gtest.h>
#include <string>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/test_support.h"
#include "tests/support/xhstt_data.h"

namespace {

// Two times with no time groups, used by every instance here except the one in OneResourceType,
// which builds its own times and the group "All".
const char *const kTimes = "<Time Id=\"T0\"><Name>T0</Name></Time>\n"
                           "<Time Id=\"T1\"><Name>T1</Name></Time>\n";

// Resource type Teacher with resource A, plus a second teacher B when with_b is set; only
// TaskEjectingMove asks for B, so it has a free teacher to start from.
std::string Teachers(bool with_b)
{
  return std::string("<ResourceTypes><ResourceType Id=\"Teacher\"><Name>"
                     "Teacher</Name></ResourceType></ResourceTypes>\n"
                     "<Resource Id=\"A\"><Name>A</Name><ResourceType "
                     "Reference=\"Teacher\"/>"
                     "</Resource>\n") +
    (with_b ? "<Resource Id=\"B\"><Name>B</Name>"
              "<ResourceType Reference=\"Teacher\"/></Resource>\n" :
              "");
}

/* an event of duration 1 with one teacher, preassigned when teacher is
   not empty */
std::string Event(const char *id, const char *teacher)
{
  // With an empty teacher the Resource element gets no Reference, so the event's one task is open
  // for assignment; otherwise the task is preassigned that teacher. Every event built here has
  // exactly one Resource element, so its meet has exactly one task.
  return std::string("<Event Id=\"") + id + "\"><Name>" + id +
    "</Name>"
    "<Duration>1</Duration><Resources><Resource" +
    (*teacher != '\0' ? std::string(" Reference=\"") + teacher + "\"" :
                        std::string()) +
    "><Role>t</Role><ResourceType Reference=\"Teacher\"/></Resource>"
    "</Resources></Event>\n";
}

// EXPECT_TRUE records a failed complete representation but still returns the solution, and the
// caller deletes it either way.
ZOR_SOLN CompleteSoln(ZOR_INSTANCE ins)
{
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_EVENT e;
  EXPECT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &e));
  return soln;
}

ZOR_MEET MeetOf(ZOR_SOLN soln, const char *event_id)
{
  ZOR_EVENT e = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveEvent(ZorSolnInstance(soln), event_id, &e));
  return ZorEventMeet(soln, e, 0);
}

// Task 0 is the only task, since Event gives each event a single Resource element.
ZOR_TASK TaskOf(ZOR_SOLN soln, const char *event_id)
{
  return ZorMeetTask(MeetOf(soln, event_id), 0);
}

ZOR_TIME TimeOf(ZOR_SOLN soln, const char *id)
{
  ZOR_TIME t = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveTime(ZorSolnInstance(soln), id, &t));
  return t;
}

ZOR_RESOURCE ResourceOf(ZOR_SOLN soln, const char *id)
{
  ZOR_RESOURCE r = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveResource(ZorSolnInstance(soln), id, &r));
  return r;
}

// success is what the operation reports to ZorAtomicOperationEnd, result is the value End is
// expected to return, and stands is checked afterwards.
struct AtomicCase {
  const char *name;
  const char *time; /* where E2 goes inside the operation */
  bool check_invariant;
  bool success;
  bool result;
  bool stands; /* E2 keeps its time afterwards */
};

/* One teacher, E1 at T0; putting E2 at T0 too leaves one demand node
   unmatched.  The operation is undone when it fails, or when it adds a
   defect while the invariant is checked. */
TEST(AtomicOperation, UndoneOnFailureOrOneMoreDefect)
{
  // One teacher A and two open events, E1 and E2, with no constraints, so any cost comes only from
  // the matching.
  ZOR_INSTANCE ins = zor_test::MustRead(zor_test::InstanceXml(kTimes,
    Teachers(false), Event("E1", "") + Event("E2", ""), ""));
  ASSERT_NE(ins, nullptr);
  // Trace of the first case: E1 already holds T0 and A is the only teacher, so E2 at T0 leaves one
  // demand node unmatched (1 defect). With the invariant checked, End returns false and undoes it.
  // Unchecked, it returns true and E2 keeps T0. success false undoes whether or not the invariant
  // is checked.
  static const AtomicCase cases[] = {
    {"DefectCheckedIsUndone", "T0", true, true, false, false},
    {"DefectUncheckedStands", "T0", false, true, true, true},
    {"NoDefectStands", "T1", true, true, true, true},
    {"FailureIsUndone", "T1", true, false, false, false},
    {"FailureUncheckedIsUndone", "T1", false, false, false, false},
  };
  for( const AtomicCase &ac : cases )
  {
    SCOPED_TRACE(ac.name);
    ZOR_SOLN soln = CompleteSoln(ins);
    // Sets up the matching with weight ZorCost(1, 0) and attaches its ordinary demand monitors, so
    // unmatched demand shows in ZorSolnMatchingDefectCount and in the cost.
    ZorSolnMatchingBegin(soln);
    ZorSolnMatchingSetWeight(soln, ZorCost(1, 0));
    ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
    ASSERT_TRUE(ZorMeetAssignTime(MeetOf(soln, "E1"), TimeOf(soln, "T0")));
    ASSERT_EQ(ZorSolnMatchingDefectCount(soln), 0);
    // Baseline taken with E1 placed; an undone operation must return the cost exactly to this.
    zor_cost cost = ZorSolnCost(soln);

    ZOR_MARK mark;
    int defects;
    // defects receives the defect count at the start. The same mark and count go back to End,
    // which compares against them.
    ZorAtomicOperationBegin(soln, &mark, &defects, ac.check_invariant);
    EXPECT_EQ(defects, 0);
    ASSERT_TRUE(ZorMeetAssignTime(MeetOf(soln, "E2"), TimeOf(soln, ac.time)));
    EXPECT_EQ(ZorSolnMatchingDefectCount(soln),
      std::string(ac.time) == "T0" ? 1 : 0);
    EXPECT_EQ(ZorAtomicOperationEnd(soln, &mark, &defects, ac.check_invariant,
                ac.success),
      ac.result);
    EXPECT_EQ(ZorMeetAsstTime(MeetOf(soln, "E2")) != NULL, ac.stands);
    if( !ac.stands )
    {
      EXPECT_EQ(ZorSolnCost(soln), cost);
      EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 0);
    }
    ZorSolnDelete(soln);
  }
}

// An empty string in any time or teacher field means none is assigned. e2_after is only compared
// when E2 does not follow E1.
struct EjectCase {
  const char *name;
  const char *e1_time, *e1_teacher; /* E1's time and teacher ("" none) */
  const char *e2_time, *e2_teacher; /* likewise for E2 */
  bool e2_follows_e1;               /* E2's task assigned to E1's */
  const char *e3_time;              /* E3 (teacher A preassigned) */
  bool result;
  const char *e1_after, *e2_after; /* the teachers afterwards */
};

/* Moving E1's task to teacher A, who is unavailable at T1. */
TEST(TaskEjectingMove, Cases)
{
  // Required: A is unavailable at T1, which is what makes the T1 cases refuse the move.
  const std::string aut =
    "<AvoidUnavailableTimesConstraint Id=\"U\"><Name>U"
    "</Name><Required>true</Required><Weight>1</Weight><CostFunction>Linear"
    "</CostFunction><AppliesTo><Resources><Resource Reference=\"A\"/>"
    "</Resources></AppliesTo><Times><Time Reference=\"T1\"/></Times>"
    "</AvoidUnavailableTimesConstraint>\n";
  ZOR_INSTANCE ins = zor_test::MustRead(zor_test::InstanceXml(kTimes,
    Teachers(true), Event("E1", "") + Event("E2", "") + Event("E3", "A"), aut));
  ASSERT_NE(ins, nullptr);
  // ClashEjected: E1 is at T0 with B and E2 is at T0 with A. Moving E1 to A clashes with E2, so
  // E2's task loses A (e2_after "") and E1 gets A. In PreassignedClashRefused the clash is with
  // E3's preassigned A, so the move is refused and E1 keeps B.
  static const EjectCase cases[] = {
    {"OwnResourceRefused", "T0", "A", "", "", false, "", false, "A", ""},
    {"UnavailableRefusedBeforeUnassigning", "T1", "B", "T1", "A", false, "",
      false, "B", "A"},
    {"UnavailableFollowerRefused", "T0", "", "T1", "", true, "", false, "", ""},
    {"PreassignedClashRefused", "T0", "B", "", "", false, "T0", false, "B", ""},
    {"ClashEjected", "T0", "B", "T0", "A", false, "", true, "A", ""},
    {"NoClashMoves", "T0", "B", "T1", "A", false, "", true, "A", "A"},
    {"UnassignedTaskAssigned", "T0", "", "T0", "B", false, "", true, "A", "B"},
  };
  for( const EjectCase &ec : cases )
  {
    SCOPED_TRACE(ec.name);
    ZOR_SOLN soln = CompleteSoln(ins);
    ZOR_RESOURCE a = ResourceOf(soln, "A");
    ZOR_TASK t1 = TaskOf(soln, "E1"), t2 = TaskOf(soln, "E2");
    // Times are placed before any resource. A single ASSERT inside an if keeps its braces because
    // the gtest macro expands to an if/else.
    if( *ec.e1_time != '\0' )
    {
      ASSERT_TRUE(
        ZorMeetAssignTime(MeetOf(soln, "E1"), TimeOf(soln, ec.e1_time)));
    }
    if( *ec.e2_time != '\0' )
    {
      ASSERT_TRUE(
        ZorMeetAssignTime(MeetOf(soln, "E2"), TimeOf(soln, ec.e2_time)));
    }
    if( *ec.e3_time != '\0' )
    {
      ASSERT_TRUE(
        ZorMeetAssignTime(MeetOf(soln, "E3"), TimeOf(soln, ec.e3_time)));
      ASSERT_TRUE(ZorTaskAssignResource(TaskOf(soln, "E3"), a));
    }
    if( *ec.e1_teacher != '\0' )
    {
      ASSERT_TRUE(ZorTaskAssignResource(t1, ResourceOf(soln, ec.e1_teacher)));
    }
    if( *ec.e2_teacher != '\0' )
    {
      ASSERT_TRUE(ZorTaskAssignResource(t2, ResourceOf(soln, ec.e2_teacher)));
    }
    if( ec.e2_follows_e1 )
    {
      // E2's task is assigned to E1's, so E1's task also covers E2's time. In
      // UnavailableFollowerRefused that time is T1, which blocks moving to A even though E1 itself
      // is at T0.
      ASSERT_TRUE(ZorTaskAssign(t2, t1));
    }

    // Whatever the result, the teachers after the call are compared, so a refusal must leave every
    // assignment as it was.
    EXPECT_EQ(ZorTaskEjectingMoveResource(t1, a), ec.result);
    ZOR_RESOURCE r1 = ZorTaskAsstResource(t1), r2 = ZorTaskAsstResource(t2);
    EXPECT_STREQ(r1 == NULL ? "" : ZorResourceId(r1), ec.e1_after);
    if( !ec.e2_follows_e1 )
    {
      EXPECT_STREQ(r2 == NULL ? "" : ZorResourceId(r2), ec.e2_after);
    }
    if( *ec.e3_time != '\0' )
    {
      EXPECT_EQ(ZorTaskAsstResource(TaskOf(soln, "E3")), a);
    }
    /* A's timetable monitor is attached afterwards */
    EXPECT_TRUE(ZorMonitorAttachedToSoln(
      (ZOR_MONITOR) ZorResourceTimetableMonitor(soln, a)));
    ZorSolnDelete(soln);
  }
}

/* The times a task's meet occupies, and those of the tasks assigned to
   it, against a time group. */
TEST(TaskEjectingMove, AssignedTimesIntersect)
{
  // One teacher and two open events, used only for the times each task covers.
  ZOR_INSTANCE ins = zor_test::MustRead(zor_test::InstanceXml(kTimes,
    Teachers(false), Event("E1", "") + Event("E2", ""), ""));
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = CompleteSoln(ins);
  ZOR_TASK t1 = TaskOf(soln, "E1"), t2 = TaskOf(soln, "E2");
  ZOR_TIME_GROUP t0 = ZorTimeSingletonTimeGroup(TimeOf(soln, "T0"));
  ZOR_TIME_GROUP t1g = ZorTimeSingletonTimeGroup(TimeOf(soln, "T1"));
  // No meet time yet, so there is nothing to intersect.
  EXPECT_FALSE(ZorTaskAssignedTimesIntersect(t1, t0)); /* no time */
  ASSERT_TRUE(ZorMeetAssignTime(MeetOf(soln, "E1"), TimeOf(soln, "T0")));
  EXPECT_TRUE(ZorTaskAssignedTimesIntersect(t1, t0));
  EXPECT_FALSE(ZorTaskAssignedTimesIntersect(t1, t1g));
  ASSERT_TRUE(ZorMeetAssignTime(MeetOf(soln, "E2"), TimeOf(soln, "T1")));
  // Once E2's task is assigned to E1's, E1's task also counts E2's T1. Before this, T1 did not
  // intersect.
  ASSERT_TRUE(ZorTaskAssign(t2, t1));
  EXPECT_TRUE(ZorTaskAssignedTimesIntersect(t1, t1g));
  ZorSolnDelete(soln);
}

/* A meet of duration 2 occupies its time and the next. */
TEST(TaskEjectingMove, LongMeetOccupiesEveryTime)
{
  // One event of duration 2 over the two times, so assigning T0 also occupies T1.
  ZOR_INSTANCE ins =
    zor_test::MustRead(zor_test::InstanceXml(kTimes, Teachers(false),
      "<Event Id=\"E\"><Name>E</Name><Duration>2</Duration>"
      "<Resources><Resource><Role>t</Role><ResourceType Reference=\"Teacher\"/>"
      "</Resource></Resources></Event>\n",
      ""));
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = CompleteSoln(ins);
  ASSERT_TRUE(ZorMeetAssignTime(MeetOf(soln, "E"), TimeOf(soln, "T0")));
  EXPECT_TRUE(ZorTaskAssignedTimesIntersect(TaskOf(soln, "E"),
    ZorTimeSingletonTimeGroup(TimeOf(soln, "T1"))));
  ZorSolnDelete(soln);
}

/* Two meets of assigned times holding one preassigned resource at
   different times: moving the first to the second's time makes the
   resource clash. */
bool MakePreassignedClash(ZOR_SOLN soln, ZOR_RESOURCE *clash_r)
{
  // Only takes tasks whose preassigned resource r is actually the one assigned, and pairs each
  // with another meet holding r at a different time.
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK t1 = ZorSolnTask(soln, i);
    ZOR_RESOURCE r;
    if( ZorTaskIsCycleTask(t1) || !ZorTaskIsPreassigned(t1, &r) ||
      ZorTaskAsstResource(t1) != r )
      continue;
    ZOR_MEET m1 = ZorTaskMeet(t1);
    for( int j = 0; j < ZorResourceAssignedTaskCount(soln, r); j++ )
    {
      ZOR_MEET m2 = ZorTaskMeet(ZorResourceAssignedTask(soln, r, j));
      if( m2 == NULL || ZorMeetIsCycleMeet(m2) || m2 == m1 ||
        ZorMeetAsstTime(m1) == NULL || ZorMeetAsstTime(m2) == NULL ||
        ZorMeetAsstTime(m1) == ZorMeetAsstTime(m2) )
        continue;
      // Success means the move raised the matching defect count. A move that succeeds without
      // raising it stays in place, and later candidates compare against m1's new time.
      int before = ZorSolnMatchingDefectCount(soln);
      if( ZorMeetMoveTime(m1, ZorMeetAsstTime(m2)) &&
        ZorSolnMatchingDefectCount(soln) > before )
      {
        *clash_r = r;
        return true;
      }
    }
  }
  return false;
}

/* The matching as the general solver installs it, on a loaded solution
   whose preassigned resource is made to clash: disconnecting the demand
   monitors keeps the defects but takes their cost out of the solution's,
   exactly. */
TEST(DisconnectAllDemandMonitors, LoadedSolutionKeepsDefectsLosesTheirCost)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  // The benchmark solution is copied so the loaded one, which stays in the archive, is not changed
  // by the matching or the clash.
  ZOR_INSTANCE ins = zor_test::XhsttInstance("BrazilInstance1.xml");
  ASSERT_NE(ins, nullptr);
  ZOR_ARCHIVE archive = ZorInstanceArchive(ins, 0);
  ASSERT_GT(ZorArchiveSolnGroupCount(archive), 0);
  // Takes the first solution of the archive's last solution group.
  ZOR_SOLN loaded = ZorSolnGroupSoln(
    ZorArchiveSolnGroup(archive, ZorArchiveSolnGroupCount(archive) - 1), 0);
  ASSERT_FALSE(ZorSolnIsInvalid(loaded));
  ZOR_SOLN soln = ZorSolnCopy(loaded);
  ZorSolnMatchingBegin(soln);
  ZorSolnMatchingSetWeight(soln, ZorCost(1, 0));
  // Workload requirements add the workload demand monitors whose cost is read as c19, beside the
  // ordinary ones read as c18.
  ZorSolnMatchingAddAllWorkloadRequirements(soln);
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  ZOR_RESOURCE r = NULL;
  ASSERT_TRUE(MakePreassignedClash(soln, &r));

  int defects = ZorSolnMatchingDefectCount(soln), n18, n19;
  zor_cost cost = ZorSolnCost(soln);
  zor_cost c18 = ZorSolnCostByType(soln, ZOR_ORDINARY_DEMAND_MONITOR_TAG, &n18);
  zor_cost c19 = ZorSolnCostByType(soln, ZOR_WORKLOAD_DEMAND_MONITOR_TAG, &n19);
  ASSERT_GT(defects, 0);
  // Both costs are checked to be positive, so disconnecting them has to show up as a drop in the
  // solution's cost.
  ASSERT_GT(c18 + c19, 0);

  // A NULL resource type disconnects demand monitors of every type; OneResourceType passes a type
  // instead.
  ZorDisconnectAllDemandMonitors(soln, NULL);
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), defects);
  EXPECT_EQ(ZorSolnCost(soln), cost - c18 - c19);
  EXPECT_EQ(ZorSolnCostByType(soln, ZOR_ORDINARY_DEMAND_MONITOR_TAG, &n18), 0);
  EXPECT_EQ(ZorSolnCostByType(soln, ZOR_WORKLOAD_DEMAND_MONITOR_TAG, &n19), 0);
  // Each task demand monitor ends with no parent yet stays attached, which is how the defects are
  // still counted while their cost is gone.
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK task = ZorSolnTask(soln, i);
    for( int j = 0; j < ZorTaskDemandMonitorCount(task); j++ )
    {
      EXPECT_EQ(ZorMonitorParentMonitorCount(ZorTaskDemandMonitor(task, j)), 0);
      EXPECT_TRUE(ZorMonitorAttachedToSoln(ZorTaskDemandMonitor(task, j)));
    }
  }
  ZorSolnDelete(soln);
}

/* With a resource type, only that type's demand monitors leave. */
TEST(DisconnectAllDemandMonitors, OneResourceType)
{
  // Two resource types with one resource each, so disconnecting Teacher should leave the room side
  // connected.
  const std::string resources =
    "<ResourceTypes><ResourceType Id=\"Teacher\"><Name>Teacher</Name>"
    "</ResourceType><ResourceType Id=\"Room\"><Name>Room</Name>"
    "</ResourceType></ResourceTypes>\n"
    "<Resource Id=\"A\"><Name>A</Name><ResourceType Reference=\"Teacher\"/>"
    "</Resource>\n"
    "<Resource Id=\"R\"><Name>R</Name><ResourceType Reference=\"Room\"/>"
    "</Resource>\n";
  // Both A and R come under this limit over the group All. The loop below expects exactly one
  // workload demand monitor per resource.
  const std::string limits =
    "<LimitBusyTimesConstraint Id=\"L\"><Name>L</Name><Required>true"
    "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
    "<AppliesTo><Resources><Resource Reference=\"A\"/><Resource "
    "Reference=\"R\"/></Resources></AppliesTo><TimeGroups><TimeGroup "
    "Reference=\"All\"/></TimeGroups><Minimum>0</Minimum><Maximum>1"
    "</Maximum></LimitBusyTimesConstraint>\n";
  const std::string times =
    std::string("<TimeGroups><TimeGroup Id=\"All\">"
                "<Name>All</Name></TimeGroup></TimeGroups>\n") +
    "<Time Id=\"T0\"><Name>T0</Name><TimeGroups><TimeGroup Reference=\"All\"/>"
    "</TimeGroups></Time>\n<Time Id=\"T1\"><Name>T1</Name><TimeGroups>"
    "<TimeGroup Reference=\"All\"/></TimeGroups></Time>\n";
  ZOR_INSTANCE ins = zor_test::MustRead(zor_test::InstanceXml(times, resources,
    "<Event Id=\"E\"><Name>E</Name><Duration>1</Duration>"
    "<Resources><Resource><Role>t</Role><ResourceType Reference=\"Teacher\"/>"
    "</Resource><Resource><Role>r</Role><ResourceType Reference=\"Room\"/>"
    "</Resource></Resources></Event>\n",
    limits));
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = CompleteSoln(ins);
  ZorSolnMatchingBegin(soln);
  ZorSolnMatchingSetWeight(soln, ZorCost(1, 0));
  ZorSolnMatchingAddAllWorkloadRequirements(soln);
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  ZOR_RESOURCE_TYPE teacher = ZorResourceResourceType(ResourceOf(soln, "A"));
  // Only Teacher demand monitors are disconnected. R's workload monitor and the room task's
  // monitors should keep their parents.
  ZorDisconnectAllDemandMonitors(soln, teacher);

  /* the parents of every demand monitor, by type: connected or not */
  for( const char *id : {"A", "R"} )
  {
    SCOPED_TRACE(id);
    ZOR_RESOURCE r = ResourceOf(soln, id);
    // A, the teacher, expects no parent afterwards, and R expects at least one.
    bool expect_connected = ZorResourceResourceType(r) != teacher;
    int workload = 0;
    for( int i = 0; i < ZorSolnResourceMonitorCount(soln, r); i++ )
    {
      ZOR_MONITOR m = ZorSolnResourceMonitor(soln, r, i);
      if( ZorMonitorTag(m) != ZOR_WORKLOAD_DEMAND_MONITOR_TAG )
        continue;
      workload++;
      EXPECT_EQ(ZorMonitorParentMonitorCount(m) > 0, expect_connected);
    }
    EXPECT_EQ(workload, 1);
  }
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK task = ZorSolnTask(soln, i);
    // The same split for task demand monitors: the room task's stay connected and the teacher
    // task's do not.
    bool expect_connected = ZorTaskResourceType(task) != teacher;
    for( int j = 0; j < ZorTaskDemandMonitorCount(task); j++ )
      EXPECT_EQ(ZorMonitorParentMonitorCount(ZorTaskDemandMonitor(task, j)) > 0,
        expect_connected);
  }
  ZorSolnDelete(soln);
}

} // namespace
