/*
 * test_soln_matching.cpp - the solution's resource matching on a small
 * instance: workload requirements nested into demand, switching the
 * matching on and off, the weight, the recycling of supply chunks, the
 * chunks of split and merged meets, defects and Hall sets of a busy
 * resource, and the misuses that abort.
 */
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_matching_i.h"
#include "tests/support/soln_fixture.h"
#include "tests/support/test_support.h"

namespace {

/* Time Ids T00 .. T39, kept for the instance's lifetime. */
const char *TimeId(int i)
{
  static std::vector<std::string> *ids = nullptr;
  if( ids == nullptr )
  {
    ids = new std::vector<std::string>();
    ids->reserve(40);
    for( int j = 0; j < 40; j++ )
    {
      char buf[16];
      snprintf(buf, sizeof(buf), "T%02d", j);
      ids->push_back(buf);
    }
  }
  return (*ids)[i].c_str();
}

/* Forty times (a week of five days of eight); teachers X (with an avoid
   clashes constraint) and Y (without); time groups Day (0-7), Day2 (the
   same times), Cross (4-11), Five (0-4), Ten (0-9) and Week (0-39); event
   E of duration 2 whose teacher is preassigned X, and event F of duration
   4 with a free teacher. */
struct Fixture {
  ZOR_INSTANCE ins;
  ZOR_RESOURCE_TYPE teacher;
  ZOR_RESOURCE x, y;
  ZOR_TIME times[40];
  std::map<std::string, ZOR_TIME_GROUP> groups;
  ZOR_EVENT e, f;
  ZOR_EVENT_RESOURCE ex, ft;
};

void Build(Fixture &f)
{
  f.ins = ZorInstanceMakeBegin("Matching", NULL);
  for( int i = 0; i < 40; i++ )
    EXPECT_TRUE(ZorTimeMake(f.ins, TimeId(i), NULL, false, &f.times[i]));
  const struct {
    const char *id;
    int first, last;
  } gs[] = {{"Day", 0, 7}, {"Day2", 0, 7}, {"Cross", 4, 11}, {"Five", 0, 4},
    {"Ten", 0, 9}, {"Week", 0, 39}};
  for( auto &g : gs )
  {
    ZOR_TIME_GROUP tg;
    EXPECT_TRUE(
      ZorTimeGroupMake(f.ins, ZOR_TIME_GROUP_KIND_ORDINARY, g.id, NULL, &tg));
    for( int i = g.first; i <= g.last; i++ )
      ZorTimeGroupAddTime(tg, f.times[i]);
    f.groups[g.id] = tg;
  }
  EXPECT_TRUE(ZorResourceTypeMake(f.ins, "Teacher", NULL, false, &f.teacher));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "X", NULL, NULL, &f.x));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "Y", NULL, NULL, &f.y));
  ZOR_AVOID_CLASHES_CONSTRAINT ac;
  EXPECT_TRUE(ZorAvoidClashesConstraintMake(f.ins, "AC", NULL, true, 1,
    ZOR_LINEAR_COST_FUNCTION, &ac));
  ZorAvoidClashesConstraintAddResource(ac, f.x);
  EXPECT_TRUE(ZorEventMake(f.ins, "E", NULL, NULL, 2, 2, NULL, &f.e));
  EXPECT_TRUE(ZorEventResourceMake(f.e, f.teacher, f.x, "T", 2, &f.ex));
  EXPECT_TRUE(ZorEventMake(f.ins, "F", NULL, NULL, 4, 4, NULL, &f.f));
  EXPECT_TRUE(ZorEventResourceMake(f.f, f.teacher, NULL, "T", 4, &f.ft));
  ZorInstanceMakeEnd(f.ins, false);
}

const Fixture &Small()
{
  return zor_test::BuiltOnce(&Build);
}

class SolnMatchingTest : public zor_test::SolnTest<Fixture, Small> {
protected:
  /* The matching on, unmatched nodes costing one hard unit. */
  void MatchingOn()
  {
    ZorSolnMatchingBegin(soln);
    ZorSolnMatchingSetWeight(soln, ZorCost(1, 0));
  }

  ZOR_TIME_GROUP G(const char *id) { return f.groups.at(id); }

  /* A meet of E (teacher X preassigned) at time t, its task assigned. */
  ZOR_MEET MeetOfE(int t)
  {
    ZOR_MEET meet = ZorMeetMake(soln, 2, f.e);
    ZOR_TASK task = ZorTaskMake(soln, f.teacher, meet, f.ex);
    EXPECT_TRUE(ZorMeetAssignTime(meet, f.times[t]));
    EXPECT_TRUE(ZorTaskAssignResource(task, f.x));
    return meet;
  }

  /* The workload demand monitors of r, counted by time group. */
  std::map<ZOR_TIME_GROUP, int> WorkloadNodes(ZOR_RESOURCE r)
  {
    std::map<ZOR_TIME_GROUP, int> res;
    for( int i = 0; i < ZorSolnResourceMonitorCount(soln, r); i++ )
    {
      ZOR_MONITOR m = ZorSolnResourceMonitor(soln, r, i);
      if( ZorMonitorTag(m) == ZOR_WORKLOAD_DEMAND_MONITOR_TAG )
        res[ZorWorkloadDemandMonitorTimeGroup(
          (ZOR_WORKLOAD_DEMAND_MONITOR) m)]++;
    }
    return res;
  }

  void Requirements(ZOR_RESOURCE r,
    const std::vector<std::pair<const char *, int>> &reqs)
  {
    ZorSolnMatchingBeginWorkloadRequirements(soln, r);
    for( auto &q : reqs )
      ZorSolnMatchingAddWorkloadRequirement(soln, r, q.second, G(q.first),
        NULL);
    ZorSolnMatchingEndWorkloadRequirements(soln, r);
  }
};

struct WorkloadCase {
  const char *name;
  std::vector<std::pair<const char *, int>> reqs; /* (group, num) */
  std::vector<int> nodes;                         /* per requirement */
};

/* Each requirement asks for |tg| - num free times, less what the
   requirements nested in it ask already; a requirement crossing another
   without nesting gets nothing. The resource is free, so every demand
   node is matched. */
TEST_F(SolnMatchingTest, WorkloadRequirementsNestAndCountOnce)
{
  const WorkloadCase cases[] = {
    {"a day inside a week", {{"Day", 3}, {"Week", 20}}, {5, 15}},
    {"a week around a day", {{"Week", 20}, {"Day", 3}}, {15, 5}},
    {"crossing groups: the later is left out", {{"Day", 3}, {"Cross", 3}},
      {5, 0}},
    {"equal groups: the later on top", {{"Day", 3}, {"Day2", 1}}, {5, 2}},
    {"num = |tg|", {{"Day", 8}}, {0}},
    {"num = 0 on five times", {{"Five", 0}}, {5}},
    {"the nested one asks more than its parent", {{"Day", 0}, {"Ten", 5}},
      {8, 0}},
    {"down into the one group that holds it",
      {{"Day", 3}, {"Cross", 3}, {"Five", 2}}, {2, 0, 3}},
  };
  MatchingOn();
  for( const WorkloadCase &c : cases )
  {
    SCOPED_TRACE(c.name);
    Requirements(f.x, c.reqs);
    std::map<ZOR_TIME_GROUP, int> nodes = WorkloadNodes(f.x);
    int total = 0;
    for( size_t i = 0; i < c.reqs.size(); i++ )
    {
      EXPECT_EQ(nodes[G(c.reqs[i].first)], c.nodes[i]) << c.reqs[i].first;
      total += c.nodes[i];
    }
    EXPECT_EQ(ZorMatchingDemandNodeCount(ZorSolnMatching(soln)), total);
    ASSERT_EQ(ZorSolnMatchingWorkloadRequirementCount(soln, f.x),
      (int) c.reqs.size());
    int num;
    ZOR_TIME_GROUP tg;
    ZOR_MONITOR om;
    ZorSolnMatchingWorkloadRequirement(soln, f.x, 0, &num, &tg, &om);
    EXPECT_EQ(tg, G(c.reqs[0].first));
    EXPECT_EQ(num, c.reqs[0].second);
    EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 0);
    EXPECT_EQ(ZorSolnCost(soln), 0);
  }
}

/* X busy at every time of the day: the free times a day requirement asks
   for are not there. The defects cost one hard unit each, and the Hall
   set holds the day's demand of X (its tasks and its workload) with the
   day's supply of X. */
TEST_F(SolnMatchingTest, BusyResourceLacksItsFreeTimes)
{
  for( int t = 0; t < 8; t += 2 )
    MeetOfE(t);
  MatchingOn();
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  ASSERT_EQ(ZorSolnMatchingDefectCount(soln), 0);
  zor_cost before = ZorSolnCost(soln);
  Requirements(f.x, {{"Day", 3}});
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 5);
  EXPECT_EQ(ZorSolnCost(soln), before + ZorCost(5, 0));
  for( int i = 0; i < ZorSolnMatchingDefectCount(soln); i++ )
  {
    ZOR_MONITOR m = ZorSolnMatchingDefect(soln, i);
    EXPECT_EQ(ZorMonitorCost(m), ZorCost(1, 0));
    EXPECT_EQ(ZorMonitorDeviation(m), 1);
    char *d = ZorMonitorDeviationDescription(m);
    EXPECT_STREQ(d, "1");
    free(d);
  }
  ZOR_MONITOR matched =
    ZorTaskDemandMonitor(ZorMeetTask(ZorSolnMeet(soln, 1), 0), 0);
  EXPECT_EQ(ZorMonitorDeviation(matched), 0);
  char *d = ZorMonitorDeviationDescription(matched);
  EXPECT_STREQ(d, "0");
  free(d);
  ASSERT_EQ(ZorSolnMatchingHallSetCount(soln), 1);
  EXPECT_EQ(ZorSolnMatchingHallSetDemandNodeCount(soln, 0), 13);
  ASSERT_EQ(ZorSolnMatchingHallSetSupplyNodeCount(soln, 0), 8);
  for( int j = 0; j < 8; j++ )
  {
    ZOR_MEET meet;
    int offset;
    ZOR_RESOURCE r;
    EXPECT_TRUE(ZorSolnMatchingHallSetSupplyNodeIsOrdinary(soln, 0, j, &meet,
      &offset, &r));
    EXPECT_EQ(r, f.x);
    EXPECT_TRUE(ZorMeetIsCycleMeet(meet));
    EXPECT_LT(ZorMeetAssignedTimeIndex(meet) + offset, 8);
  }
  /* a workload defect competes with the eight tasks' nodes holding the
     day's supply, not with the other workload defects, which hold none */
  ZorSolnMatchingSetCompetitors(soln, ZorSolnMatchingDefect(soln, 0));
  EXPECT_EQ(ZorSolnMatchingCompetitorCount(soln), 1 + 8);

  /* the official cost leaves the matching out */
  ZorSolnEnsureOfficialCost(soln);
  EXPECT_EQ(ZorSolnCost(soln), before);
}

/* The cycle meet split after the events' meets were made: its second
   part comes last among the meets, yet a workload requirement still asks
   for the supply of its own resource at its own times (X busy all week
   long: two free times lacking). */
TEST_F(SolnMatchingTest, WorkloadFindsTheTimesOfCycleMeetsSplitLate)
{
  ZOR_MEET m1, m2;
  for( int t = 0; t < 40; t += 2 )
    MeetOfE(t);
  ASSERT_TRUE(ZorMeetSplit(cycle, 20, false, &m1, &m2));
  ASSERT_EQ(ZorSolnMeet(soln, ZorSolnMeetCount(soln) - 1), m2);
  MatchingOn();
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  Requirements(f.x, {{"Week", 38}});
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 2);
}

/* Ending the matching drops the workload demand but keeps the list; a new
   matching rebuilds the demand when the kept list is ended again. */
TEST_F(SolnMatchingTest, WorkloadRequirementsOutliveTheMatching)
{
  MatchingOn();
  Requirements(f.x, {{"Day", 3}, {"Week", 20}});
  ASSERT_EQ(ZorMatchingDemandNodeCount(ZorSolnMatching(soln)), 20);
  ZorSolnMatchingEnd(soln);
  EXPECT_FALSE(ZorSolnHasMatching(soln));
  EXPECT_TRUE(WorkloadNodes(f.x).empty());
  EXPECT_EQ(ZorSolnMatchingWorkloadRequirementCount(soln, f.x), 2);
  MatchingOn();
  EXPECT_EQ(ZorMatchingDemandNodeCount(ZorSolnMatching(soln)), 0);
  ZorSolnMatchingEndWorkloadRequirements(soln, f.x);
  EXPECT_EQ(ZorMatchingDemandNodeCount(ZorSolnMatching(soln)), 20);
}

/* The weight: an unchanged one touches no monitor; a new one reaches every
   unmatched node, ordinary and workload. */
TEST_F(SolnMatchingTest, WeightReachesTheUnmatchedNodes)
{
  MeetOfE(0);
  MeetOfE(0);
  MatchingOn();
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  Requirements(f.x, {{"Five", 0}});
  ASSERT_EQ(ZorSolnMatchingDefectCount(soln), 4) << "9 nodes on 5 supply";
  zor_cost base = ZorSolnCost(soln) - ZorCost(4, 0);
  ZOR_TRACE t = ZorTraceMake(ZorSolnAsGroupMonitor(soln));
  ZorTraceBegin(t);
  ZorSolnMatchingSetWeight(soln, ZorCost(1, 0));
  ZorTraceEnd(t);
  EXPECT_EQ(ZorTraceMonitorCount(t), 0);
  ZorTraceBegin(t);
  ZorSolnMatchingSetWeight(soln, ZorCost(0, 3));
  ZorTraceEnd(t);
  EXPECT_EQ(ZorTraceMonitorCount(t), 4);
  ZorTraceDelete(t);
  EXPECT_EQ(ZorSolnMatchingWeight(soln), ZorCost(0, 3));
  EXPECT_EQ(ZorSolnCost(soln), base + ZorCost(0, 12));
}

/* Switching: begun twice aborts; ended and begun again, a fresh matching
   finds the same defects; the minimum weight is 0 while Y has no avoid
   clashes constraint. */
TEST_F(SolnMatchingTest, EndAndBeginAgainGivesAFreshMatching)
{
  MeetOfE(2);
  MeetOfE(2);
  zor_cost official = ZorSolnCost(soln);
  MatchingOn();
  EXPECT_EQ(ZorSolnMatchingType(soln), ZOR_MATCHING_ROOT_MEET_ROOT_TASK);
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 2);
  EXPECT_DEATH(ZorSolnMatchingBegin(soln),
    "ZorSolnMatchingBegin: soln already has a matching");
  ZorSolnMatchingEnd(soln);
  EXPECT_EQ(ZorSolnCost(soln), official);
  MatchingOn();
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 0) << "monitors detached";
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 2);
  ZorSolnMatchingDetachAllOrdinaryDemandMonitors(soln);
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 0);
  EXPECT_EQ(ZorSolnMinMatchingWeight(soln), 0);
}

/* A meet's supply chunks go to the free list when it is deleted and come
   back, nodes and all, for the next meet. */
TEST_F(SolnMatchingTest, SupplyChunksAreRecycled)
{
  MatchingOn();
  ZOR_MATCHING m = ZorSolnMatching(soln);
  int nodes = ZorMatchingSupplyNodeCount(m);
  EXPECT_EQ(nodes, 40 * 2) << "the cycle meet: a chunk per time";
  ZOR_MEET meet = ZorMeetMake(soln, 2, f.f);
  EXPECT_EQ(ZorMatchingSupplyNodeCount(m), nodes + 2 * 2);
  ZorMeetDelete(meet);

  /* the meet gave back its chunks last first, so its first chunk (nodes
     80 and 81) was freed last and comes first */
  meet = ZorMeetMake(soln, 1, f.f);
  EXPECT_EQ(ZorMatchingSupplyNodeCount(m), nodes + 2 * 2);
  EXPECT_EQ(ZorMeetSupplyNodeOffset(meet, nodes + 1), 0);
  EXPECT_EQ(ZorMatchingSupplyChunkImpl(ZorMatchingSupplyChunk(m, 40)),
    (void *) meet);
  EXPECT_EQ(ZorMatchingSupplyChunkImpl(ZorMatchingSupplyChunk(m, 41)),
    (void *) NULL)
    << "still free";

  /* chunks taken from the free list need not lie in index order within a
     meet: here its first unit has nodes 82 and 83, its second 80 and 81 */
  ZOR_MEET other = ZorMeetMake(soln, 1, f.f);
  ZorMeetDelete(meet);
  ZorMeetDelete(other);
  meet = ZorMeetMake(soln, 2, f.f);
  EXPECT_EQ(ZorMeetSupplyNodeOffset(meet, nodes + 3), 0);
  EXPECT_EQ(ZorMeetSupplyNodeOffset(meet, nodes + 1), 1);
}

/* Split and merge carry the chunks: the second part's demand chunks ask
   for the supply of its own times. */
TEST_F(SolnMatchingTest, SplitAndMergeCarryTheChunks)
{
  MatchingOn();
  ZOR_MEET meet = ZorMeetMake(soln, 4, f.f), m1, m2, res;
  ZOR_TASK task = ZorTaskMake(soln, f.teacher, meet, f.ft);
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  ASSERT_TRUE(ZorMeetAssignTime(meet, f.times[10]));
  ASSERT_TRUE(ZorMeetSplit(meet, 1, false, &m1, &m2));
  ASSERT_EQ(ZorMeetDuration(m2), 3);
  for( int i = 0; i < 3; i++ )
    EXPECT_EQ(ZorMatchingDemandChunkBase(ZorMeetDemandChunk(m2, i)),
      (11 + i) * 2);
  EXPECT_EQ(ZorTaskDemandMonitorCount(task), 1);
  EXPECT_EQ(ZorMatchingDemandNodeCount(ZorSolnMatching(soln)), 4);
  ASSERT_TRUE(ZorMeetMerge(m1, m2, false, &res));
  EXPECT_EQ(ZorTaskDemandMonitorCount(task), 4);
  for( int i = 0; i < 4; i++ )
  {
    EXPECT_EQ(ZorMatchingDemandChunkBase(ZorMeetDemandChunk(res, i)),
      (10 + i) * 2);
    EXPECT_EQ(ZorOrdinaryDemandMonitorOffset(
                (ZOR_ORDINARY_DEMAND_MONITOR) ZorTaskDemandMonitor(task, i)),
      i);
  }
  ZorMeetUnAssignTime(res);
  EXPECT_EQ(ZorMatchingDemandChunkBase(ZorMeetDemandChunk(res, 2)),
    ZorMatchingSupplyChunkBase(
      ZorMatchingSupplyChunk(ZorSolnMatching(soln), 40 + 2)))
    << "an unassigned meet asks for its own supply";
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 0);
}

/* A matching begun inside a mark: the mark's end, with its undo, finds
   no matching mark of its own and leaves the matching consistent. */
TEST_F(SolnMatchingTest, MatchingBegunInsideAMark)
{
  ZOR_MARK mark = ZorMarkBegin(soln);
  MeetOfE(4);
  MatchingOn();
  MeetOfE(4);
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 2);
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorSolnMeetCount(soln), 1);
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 0);
  EXPECT_EQ(ZorSolnCost(soln), 0);
}

/* Undoing a task's deletion brings the task back with its demand monitors
   made anew, detached: the state differs from the mark's (fewer unmatched
   nodes than it recorded), and the repair that ends the mark starts from
   nothing instead of trusting the recorded count. */
TEST_F(SolnMatchingTest, UndoneTaskDeletionLeavesItsMonitorsDetached)
{
  ZOR_MEET meet = MeetOfE(4);
  MeetOfE(4);
  MatchingOn();
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  ASSERT_EQ(ZorSolnMatchingDefectCount(soln), 2);
  ZOR_MARK mark = ZorMarkBegin(soln);
  ZorTaskDelete(ZorMeetTask(meet, 0));
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 0);
  ZorMarkEnd(mark, true);
  ASSERT_EQ(ZorMeetTaskCount(meet), 1);
  ZOR_TASK task = ZorMeetTask(meet, 0);
  ASSERT_EQ(ZorTaskDemandMonitorCount(task), 2);
  EXPECT_FALSE(ZorMonitorAttachedToSoln(ZorTaskDemandMonitor(task, 0)));
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 0);

  /* the two recorded unmatched nodes are no lower bound now: a new task's
     nodes at free times are matched */
  ZOR_MEET other = MeetOfE(10);
  ZorTaskMatchingAttachAllOrdinaryDemandMonitors(ZorMeetTask(other, 0));
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 0);
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  EXPECT_EQ(ZorSolnMatchingDefectCount(soln), 2);
}

/* Each ordinary demand monitor knows, from its own record, whether its
   task is preassigned: for tasks of E (preassigned X) and of F (free),
   made before and after the matching begins, carried through a split and
   a merge, and brought back by undoing a deletion. */
TEST_F(SolnMatchingTest, DemandMonitorsKnowWhetherTheirTaskIsPreassigned)
{
  auto check = [&](ZOR_TASK task, bool preassigned, const char *when) {
    SCOPED_TRACE(when);
    ASSERT_GT(ZorTaskDemandMonitorCount(task), 0);
    for( int i = 0; i < ZorTaskDemandMonitorCount(task); i++ )
      EXPECT_EQ(ZorOrdinaryDemandMonitorTaskIsPreassigned(
                  (ZOR_ORDINARY_DEMAND_MONITOR) ZorTaskDemandMonitor(task, i)),
        preassigned);
  };
  ZOR_MEET e1 = MeetOfE(4);
  ZOR_MEET f1 = ZorMeetMake(soln, 4, f.f);
  ZOR_TASK ft1 = ZorTaskMake(soln, f.teacher, f1, f.ft);
  MatchingOn();
  ZOR_MEET e2 = MeetOfE(12);
  check(ZorMeetTask(e1, 0), true, "E, made before the matching");
  check(ft1, false, "F, made before the matching");
  check(ZorMeetTask(e2, 0), true, "E, made after the matching");

  ZOR_MEET m1, m2, res;
  ASSERT_TRUE(ZorMeetAssignTime(f1, f.times[20]));
  ASSERT_TRUE(ZorMeetSplit(f1, 1, false, &m1, &m2));
  check(ZorMeetTask(m1, 0), false, "F, first half of a split");
  check(ZorMeetTask(m2, 0), false, "F, second half of a split");
  ASSERT_TRUE(ZorMeetMerge(m1, m2, false, &res));
  check(ZorMeetTask(res, 0), false, "F, merged again");
  ASSERT_TRUE(ZorMeetSplit(e2, 1, false, &m1, &m2));
  check(ZorMeetTask(m2, 0), true, "E, second half of a split");
  ASSERT_TRUE(ZorMeetMerge(m1, m2, false, &res));
  check(ZorMeetTask(res, 0), true, "E, merged again");

  ZOR_MARK mark = ZorMarkBegin(soln);
  ZorTaskDelete(ZorMeetTask(e1, 0));
  ZorMarkEnd(mark, true);
  check(ZorMeetTask(e1, 0), true, "E, its deletion undone");
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
}

/* A meet whose domain is automatic still asks for the supply of the times
   its chain of targets gives it. */
TEST_F(SolnMatchingTest, AutomaticDomainMeetAsksForItsTimes)
{
  ZOR_MEET meet = ZorMeetMake(soln, 2, f.f);
  ZorTaskMake(soln, f.teacher, meet, f.ft);
  ASSERT_TRUE(ZorMeetAssignTime(meet, f.times[6]));
  ASSERT_TRUE(ZorMeetSetAutoDomain(meet, true));
  MatchingOn();
  EXPECT_EQ(ZorMatchingDemandChunkBase(ZorMeetDemandChunk(meet, 1)), 7 * 2);
}

struct MisuseCase {
  const char *name;
  std::function<void(ZOR_SOLN, const Fixture &)> act;
  const char *message;
};

TEST_F(SolnMatchingTest, MisusesAbort)
{
  const MisuseCase cases[] = {
    {"no matching",
      [](ZOR_SOLN s, const Fixture &) { ZorSolnMatchingDefectCount(s); },
      "ZorSolnMatchingDefectCount: no matching"},
    {"end without a matching",
      [](ZOR_SOLN s, const Fixture &) { ZorSolnMatchingEnd(s); },
      "ZorSolnMatchingEnd: no matching"},
    {"adding outside a list",
      [](ZOR_SOLN s, const Fixture &f) {
        ZorSolnMatchingAddWorkloadRequirement(s, f.x, 1, f.groups.at("Day"),
          NULL);
      },
      "ZorSolnMatchingAddWorkloadRequirement called out of order"},
    {"num above the group's size",
      [](ZOR_SOLN s, const Fixture &f) {
        ZorSolnMatchingBeginWorkloadRequirements(s, f.x);
        ZorSolnMatchingAddWorkloadRequirement(s, f.x, 9, f.groups.at("Day"),
          NULL);
      },
      "ZorSolnMatchingAddWorkloadRequirement invalid num"},
    {"a list begun twice",
      [](ZOR_SOLN s, const Fixture &f) {
        ZorSolnMatchingBeginWorkloadRequirements(s, f.x);
        ZorSolnMatchingBeginWorkloadRequirements(s, f.x);
      },
      "ZorSolnMatchingBeginWorkloadRequirements called out of order"},
    {"a list ended without a matching",
      [](ZOR_SOLN s, const Fixture &f) {
        ZorSolnMatchingBeginWorkloadRequirements(s, f.x);
        ZorSolnMatchingEndWorkloadRequirements(s, f.x);
      },
      "ZorResourceInSolnEndWorkloadRequirements called when no matching"},
    {"copied while adding",
      [](ZOR_SOLN s, const Fixture &f) {
        ZorSolnMatchingBeginWorkloadRequirements(s, f.x);
        ZorSolnCopy(s);
      },
      "ZorSolnCopy called when currently adding workload requirements"},
    {"competitors of a monitor that is no demand monitor",
      [](ZOR_SOLN s, const Fixture &) {
        ZorSolnMatchingBegin(s);
        ZorSolnMatchingSetCompetitors(s, ZorSolnMonitor(s, 1));
      },
      "ZorSolnMatchingSetCompetitors: m is not a demand monitor"},
  };
  for( const MisuseCase &c : cases )
  {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.act(soln, f), std::string("ZOR error: ") + c.message);
  }
}

/* Debug prints: the matching with its nodes, and the Hall sets. */
TEST_F(SolnMatchingTest, DebugPrints)
{
  MeetOfE(0);
  MeetOfE(0);
  MatchingOn();
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  std::string text =
    zor_test::Capture([&](FILE *fp) { ZorSolnMatchingDebug(soln, 2, 0, fp); });
  EXPECT_EQ(text.find("[ Matching (unmatched demand nodes only, lower bound 2, "
                      "unmatched 2)\n"),
    0u)
    << text;
  EXPECT_NE(text.find("OrdinaryDemandMonitor"), std::string::npos) << text;
  text =
    zor_test::Capture([&](FILE *fp) { ZorSolnMatchingDebug(soln, 4, 0, fp); });
  EXPECT_NE(text.find(" -> [0] [ X:T00 ]"), std::string::npos) << text;
  text = zor_test::Capture(
    [&](FILE *fp) { ZorSolnMatchingHallSetsDebug(soln, 1, 0, fp); });
  EXPECT_EQ(text.find("[ 2 Hall Sets:\n  [ Hall set (demand 2, supply 1)\n"),
    0u)
    << "one shortage per time: " << text;
  EXPECT_NE(text.find("  |  [ X:T01 ]"), std::string::npos) << text;
}

} // namespace
