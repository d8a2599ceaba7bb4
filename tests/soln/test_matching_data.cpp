/*
 * test_matching_data.cpp - the resource matching on the benchmark
 * archives: on a loaded solution of every archive the matching changes no
 * cost until its demand monitors are attached, then adds exactly one hard
 * unit per defect; a clash made in a mark raises both and undo restores
 * both; the official cost and the end of the matching bring back the
 * published cost. On BrazilInstance1, random changes in nested marks keep
 * the defects equal to those of a fresh matching built on a copy; and a
 * copy with a matching outlives its source.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_matching_i.h"
#include "tests/support/test_support.h"
#include "tests/support/undo_driver.h"
#include "tests/support/xhstt_data.h"

namespace {

const zor_cost kHard = ZorCost(1, 0);

/* The published cost of solution index (counted over the archive's
   groups in order) of archive file, from expected-costs.tsv; false when
   the table has no row for it. */
bool PublishedCost(const std::string &file, int index, zor_cost *cost)
{
  static std::map<std::pair<std::string, int>, zor_cost> *rows = nullptr;
  if( rows == nullptr )
  {
    rows = new std::map<std::pair<std::string, int>, zor_cost>();
    std::ifstream in(zor_test::XhsttPath("expected-costs.tsv"));
    std::string line;
    std::getline(in, line); /* the header */
    while( std::getline(in, line) )
    {
      std::vector<std::string> f;
      std::stringstream ss(line);
      std::string field;
      while( std::getline(ss, field, '\t') )
        f.push_back(field);
      if( f.size() == 5 )
        (*rows)[std::make_pair(f[0], std::stoi(f[2]))] =
          ZorCost(std::stoi(f[3]), std::stoi(f[4]));
    }
  }
  auto it = rows->find(std::make_pair(file, index));
  if( it == rows->end() )
    return false;
  *cost = it->second;
  return true;
}

/* Archives live until the program ends, by design; kept reachable here, in
   a vector never destroyed, so the leak check at exit still sees them. */
std::vector<ZOR_ARCHIVE> &kept_archives = *new std::vector<ZOR_ARCHIVE>();

ZOR_ARCHIVE ReadArchive(const std::string &name)
{
  FILE *fp = fopen(zor_test::XhsttPath(name).c_str(), "r");
  EXPECT_NE(fp, (FILE *) NULL) << name;
  if( fp == NULL )
    return NULL;
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  EXPECT_TRUE(ok) << name;
  if( !ok )
    return NULL;
  kept_archives.push_back(archive);
  return archive;
}

/* A copy of the solution a run loads (the first of the last group), with
   its index over the archive's solutions; without solutions, a new one
   with every meet and task its events need, at their preassigned times
   and resources (index -1). */
ZOR_SOLN LoadedCopy(ZOR_ARCHIVE archive, int *index)
{
  int n = ZorArchiveSolnGroupCount(archive), i;
  *index = -1;
  if( n > 0 )
  {
    ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(archive, n - 1);
    if( ZorSolnGroupSolnCount(sg) > 0 )
    {
      *index = 0;
      for( i = 0; i < n - 1; i++ )
        *index += ZorSolnGroupSolnCount(ZorArchiveSolnGroup(archive, i));
      return ZorSolnCopy(ZorSolnGroupSoln(sg, 0));
    }
  }
  ZOR_EVENT problem;
  ZOR_SOLN soln = ZorSolnMake(ZorArchiveInstance(archive, 0));
  EXPECT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
  ZorSolnAssignPreassignedTimes(soln);
  ZorSolnAssignPreassignedResources(soln, NULL);
  return soln;
}

/* The cost of the demand monitors of both kinds. */
zor_cost DemandCost(ZOR_SOLN soln)
{
  int n;
  return ZorSolnCostByType(soln, ZOR_ORDINARY_DEMAND_MONITOR_TAG, &n) +
    ZorSolnCostByType(soln, ZOR_WORKLOAD_DEMAND_MONITOR_TAG, &n);
}

/* Inside a mark of its own, moves the meet of a task with a preassigned
   resource r to the time of another meet holding r, trying candidates
   until one raises both the defects and the cost; checks that undo
   restores both exactly. False when no candidate does. */
bool ClashAndUndo(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  int tries = 0, defects = ZorSolnMatchingDefectCount(soln);
  zor_cost cost = ZorSolnCost(soln);
  for( int i = 0; i < ZorSolnTaskCount(soln) && tries < 200; i++ )
  {
    ZOR_TASK task = ZorSolnTask(soln, i);
    ZOR_RESOURCE r;
    ZOR_MEET meet = ZorTaskMeet(task);
    if( meet == NULL || !ZorTaskIsPreassigned(task, &r) ||
      ZorTaskAsstResource(task) != r || !ZorMeetIsMovable(meet) ||
      ZorMeetAssignedTimeIndex(meet) == -1 )
      continue;
    for( int j = 0; j < ZorResourceAssignedTaskCount(soln, r); j++ )
    {
      ZOR_MEET other = ZorTaskMeet(ZorResourceAssignedTask(soln, r, j));
      if( other == NULL || other == meet ||
        ZorMeetAssignedTimeIndex(other) == -1 ||
        ZorMeetAssignedTimeIndex(other) == ZorMeetAssignedTimeIndex(meet) )
        continue;
      ZOR_TIME t = ZorInstanceTime(ins, ZorMeetAssignedTimeIndex(other));
      if( !ZorMeetMoveTimeCheck(meet, t) )
        continue;
      tries++;
      ZOR_MARK mark = ZorMarkBegin(soln);
      EXPECT_TRUE(ZorMeetMoveTime(meet, t));
      int clashed = ZorSolnMatchingDefectCount(soln);
      zor_cost clashed_cost = ZorSolnCost(soln);
      EXPECT_EQ(DemandCost(soln), clashed * kHard);
      ZorMarkEnd(mark, true);
      EXPECT_EQ(ZorSolnMatchingDefectCount(soln), defects);
      EXPECT_EQ(ZorSolnCost(soln), cost);
      if( clashed > defects && clashed_cost > cost )
        return true;
      break;
    }
  }
  return false;
}

class MatchingArchiveTest : public zor_test::XhsttArchiveTest {};

TEST_P(MatchingArchiveTest, DefectsCostTheWeightAndLeaveNoTrace)
{
  ZOR_SKIP_WITHOUT_XHSTT_ARCHIVE(GetParam());
  ZOR_ARCHIVE archive = ReadArchive(GetParam());
  ASSERT_NE(archive, (ZOR_ARCHIVE) NULL);
  int index;
  ZOR_SOLN soln = LoadedCopy(archive, &index);
  zor_cost loaded = ZorSolnCost(soln), published = loaded;
  if( index >= 0 )
  {
    ASSERT_TRUE(PublishedCost(GetParam(), index, &published));
  }
  ASSERT_EQ(loaded, published);

  /* the matching costs nothing until its monitors are attached, then one
     hard unit per defect */
  ZorSolnMatchingBegin(soln);
  EXPECT_EQ(ZorSolnCost(soln), loaded);
  ZorSolnMatchingSetWeight(soln, kHard);
  EXPECT_EQ(ZorSolnCost(soln), loaded);
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  int defects = ZorSolnMatchingDefectCount(soln);
  EXPECT_EQ(ZorSolnCost(soln), loaded + defects * kHard);
  EXPECT_EQ(DemandCost(soln), defects * kHard);

  /* a clash, and its undo */
  if( !ClashAndUndo(soln) )
    std::cout << "no movable meet of a preassigned resource clashes in "
              << GetParam() << "\n";
  EXPECT_EQ(ZorSolnCost(soln), loaded + defects * kHard);

  /* the official cost, on a copy */
  ZOR_SOLN copy = ZorSolnCopy(soln);
  EXPECT_EQ(ZorSolnMatchingDefectCount(copy), defects);
  EXPECT_EQ(ZorSolnCost(copy), ZorSolnCost(soln));
  ZorSolnEnsureOfficialCost(copy);
  EXPECT_EQ(ZorSolnCost(copy), published);
  ZorSolnDelete(copy);

  /* the end of the matching, with workload requirements on the first
     resources: a free time of the cycle, and one at the first time */
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  int resources = std::min(3, ZorInstanceResourceCount(ins));
  ZOR_TIME_GROUP full = ZorInstanceFullTimeGroup(ins);
  for( int i = 0; i < resources && ZorTimeGroupTimeCount(full) >= 2; i++ )
  {
    ZOR_RESOURCE r = ZorInstanceResource(ins, i);
    ZorSolnMatchingBeginWorkloadRequirements(soln, r);
    ZorSolnMatchingAddWorkloadRequirement(soln, r,
      ZorTimeGroupTimeCount(full) - 2, full, NULL);
    ZorSolnMatchingAddWorkloadRequirement(soln, r, 0,
      ZorTimeSingletonTimeGroup(ZorInstanceTime(ins, 0)), NULL);
    ZorSolnMatchingEndWorkloadRequirements(soln, r);
  }
  EXPECT_EQ(ZorSolnCost(soln),
    loaded + ZorSolnMatchingDefectCount(soln) * kHard);
  ZorSolnMatchingEnd(soln);
  EXPECT_EQ(ZorSolnCost(soln), published);
  ZorSolnDelete(soln);
}

INSTANTIATE_TEST_SUITE_P(Xhstt, MatchingArchiveTest,
  ::testing::ValuesIn(zor_test::XhsttArchiveParams()),
  zor_test::XhsttParamName);

/* ---- random changes against a fresh matching ----------------------------- */

/* The defects and the cost of every constraint and demand monitor (the
   undo driver's stand-in monitor, whose cost undo leaves alone, apart). */
struct MatchingSnapshot {
  zor_cost cost = 0;
  int defects = 0;
  bool operator==(const MatchingSnapshot &o) const
  {
    return cost == o.cost && defects == o.defects;
  }
  static MatchingSnapshot Capture(ZOR_SOLN soln)
  {
    MatchingSnapshot res;
    for( int i = 0; i < ZorSolnMonitorCount(soln); i++ )
    {
      ZOR_MONITOR m = ZorSolnMonitor(soln, i);
      if( ZorMonitorTag(m) <= ZOR_WORKLOAD_DEMAND_MONITOR_TAG )
        res.cost += ZorMonitorCost(m);
    }
    res.defects = ZorSolnMatchingDefectCount(soln);
    return res;
  }
  static std::string Diff(const MatchingSnapshot &a, const MatchingSnapshot &b)
  {
    return "defects " + std::to_string(a.defects) + " vs " +
      std::to_string(b.defects) + ", cost " + std::to_string(a.cost) + " vs " +
      std::to_string(b.cost);
  }
};

/* Meet moves, splits and merges, task assignments and bound changes; after
   each, the defects equal those of a matching built afresh on a copy. */
class MatchingRun : public zor_test::UndoDriver<MatchingSnapshot> {
public:
  MatchingRun(ZOR_SOLN soln, unsigned seed,
    const std::vector<ZOR_RESOURCE> &workload)
    : UndoDriver(soln, seed),
      workload_(workload)
  {}

  int checks = 0, splits = 0, merges = 0, bounds = 0;

private:
  std::vector<ZOR_RESOURCE> workload_;

  void CheckStep() override
  {
    ZOR_SOLN copy = ZorSolnCopy(soln_);
    int defects = ZorSolnMatchingDefectCount(soln_);
    ASSERT_EQ(ZorSolnMatchingDefectCount(copy), defects)
      << "copy, step " << ops;
    ZorSolnMatchingEnd(copy);
    ZorSolnMatchingBegin(copy);
    ZorSolnMatchingSetWeight(copy, kHard);
    ZorSolnMatchingAttachAllOrdinaryDemandMonitors(copy);
    for( ZOR_RESOURCE r : workload_ )
      ZorSolnMatchingEndWorkloadRequirements(copy, r);
    ASSERT_EQ(ZorSolnMatchingDefectCount(copy), defects)
      << "fresh, step " << ops;
    ASSERT_EQ(ZorSolnCost(copy), ZorSolnCost(soln_)) << "step " << ops;
    ZorSolnDelete(copy);
    checks++;
  }

  static bool Preassigned(ZOR_MEET m)
  {
    return ZorMeetEvent(m) != NULL &&
      ZorEventPreassignedTime(ZorMeetEvent(m)) != NULL;
  }

  void MeetStep(ZOR_MEET m)
  {
    ZOR_MEET other, m1, m2;
    ZOR_EVENT e;
    ZOR_TIME t;
    int i, d, offset;
    if( Preassigned(m) )
      return;
    switch( Pick(8) )
    {
      case 0:
      case 1:
      case 2:
        t = AnyTime();
        ASSERT_EQ(ZorMeetMoveTime(m, t), ZorMeetMoveTimeCheck(m, t));
        break;
      case 3:
        other = AnyMeet();
        offset = Pick(ZorMeetDuration(other) + 1);
        ZorMeetMove(m, other, offset);
        break;
      case 4:
        ZorMeetUnAssign(m);
        break;
      case 5:
        if( ZorMeetDuration(m) >= 2 )
        {
          d = 1 + Pick(ZorMeetDuration(m) - 1);
          if( ZorMeetSplit(m, d, Pick(2) == 0, &m1, &m2) )
            splits++;
        }
        break;
      case 6:
        e = ZorMeetEvent(m);
        if( e != NULL )
          for( i = 0; i < ZorEventMeetCount(soln_, e); i++ )
          {
            other = ZorEventMeet(soln_, e, i);
            if( ZorMeetMergeCheck(m, other) )
            {
              ASSERT_TRUE(ZorMeetMerge(m, other, Pick(2) == 0, &m1));
              merges++;
              break;
            }
          }
        break;
      default:
        if( ZorMeetMeetBoundCount(m) > 0 && Pick(2) == 0 )
        {
          if( ZorMeetDeleteMeetBound(m,
                ZorMeetMeetBound(m, Pick(ZorMeetMeetBoundCount(m)))) )
            bounds++;
        }
        else if( ZorMeetAddMeetBound(m,
                   ZorMeetBoundMake(soln_, false, AnyTimeGroup())) )
          bounds++;
        break;
    }
  }

  void TaskStep(ZOR_TASK t)
  {
    ZOR_RESOURCE_TYPE rt = ZorTaskResourceType(t);
    if( ZorTaskIsCycleTask(t) )
      return;
    switch( Pick(5) )
    {
      case 0:
      case 1:
        ZorTaskMoveResource(t, AnyResourceOf(rt));
        break;
      case 2:
        ZorTaskMove(t, AnyTask());
        break;
      case 3:
        ZorTaskUnAssign(t);
        break;
      default:
        if( ZorTaskTaskBoundCount(t) > 0 && Pick(2) == 0 )
        {
          if( ZorTaskDeleteTaskBound(t,
                ZorTaskTaskBound(t, Pick(ZorTaskTaskBoundCount(t)))) )
            bounds++;
        }
        else if( ZorTaskAddTaskBound(t,
                   ZorTaskBoundMake(soln_, AnyGroupOf(rt))) )
          bounds++;
        break;
    }
  }

  void Step() override
  {
    ops++;
    if( Pick(2) == 0 )
      MeetStep(AnyMeet());
    else
      TaskStep(AnyTask());
  }
};

/* The loaded solution of BrazilInstance1 with the matching on, its
   ordinary demand monitors attached and workload requirements on some
   teachers (at most all but three times of the cycle, and at most two of
   the first five times). */
ZOR_SOLN BrazilWithMatching(std::vector<ZOR_RESOURCE> *workload)
{
  ZOR_ARCHIVE archive = ReadArchive("BrazilInstance1.xml");
  if( archive == NULL )
    return NULL;
  int index;
  ZOR_SOLN soln = LoadedCopy(archive, &index);
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZorSolnMatchingBegin(soln);
  ZorSolnMatchingSetWeight(soln, kHard);
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  ZOR_TIME_GROUP full = ZorInstanceFullTimeGroup(ins);
  ZorSolnTimeGroupBegin(soln);
  for( int i = 0; i < 5; i++ )
    ZorSolnTimeGroupAddTime(soln, ZorInstanceTime(ins, i));
  ZOR_TIME_GROUP first5 = ZorSolnTimeGroupEnd(soln);
  for( int i = 0; i < ZorInstanceResourceCount(ins); i += 3 )
  {
    ZOR_RESOURCE r = ZorInstanceResource(ins, i);
    ZorSolnMatchingBeginWorkloadRequirements(soln, r);
    ZorSolnMatchingAddWorkloadRequirement(soln, r,
      ZorTimeGroupTimeCount(full) - 3, full, NULL);
    ZorSolnMatchingAddWorkloadRequirement(soln, r, 2, first5, NULL);
    ZorSolnMatchingEndWorkloadRequirements(soln, r);
    workload->push_back(r);
  }
  return soln;
}

TEST(MatchingRandom, DefectsEqualThoseOfAFreshMatching)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  for( unsigned seed : {20261214u, 7u} )
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<ZOR_RESOURCE> workload;
    ZOR_SOLN soln = BrazilWithMatching(&workload);
    ASSERT_NE(soln, (ZOR_SOLN) NULL);
    MatchingRun run(soln, seed, workload);
    run.Run(5);
    EXPECT_GT(run.ops, 1000);
    std::cout << "seed " << seed << ": " << run.ops << " operations ("
              << run.splits << " splits, " << run.merges << " merges, "
              << run.bounds << " bound changes), " << run.checks
              << " fresh matchings\n";
    EXPECT_GT(run.splits, 0);
    EXPECT_GT(run.merges, 0);
    EXPECT_GT(run.bounds, 0);
    ZorSolnDelete(soln);
  }
}

/* ---- copies ---------------------------------------------------------------- */

/* A copy with a matching has its source's defects and cost; two copies of
   one solution work, and each outlives the source: Hall sets (whose supply
   nodes name meets), competitors and the debug prints read only the
   copy's records. */
TEST(MatchingCopy, CopiesOutliveTheirSource)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  std::vector<ZOR_RESOURCE> workload;
  ZOR_SOLN soln = BrazilWithMatching(&workload);
  ASSERT_NE(soln, (ZOR_SOLN) NULL);
  ZOR_INSTANCE ins = ZorSolnInstance(soln);

  /* more defects: a teacher asked to keep the whole cycle free, and meets
     moved onto each other */
  ZOR_RESOURCE r = ZorInstanceResource(ins, 1);
  ZorSolnMatchingBeginWorkloadRequirements(soln, r);
  ZorSolnMatchingAddWorkloadRequirement(soln, r, 0,
    ZorInstanceFullTimeGroup(ins), NULL);
  ZorSolnMatchingEndWorkloadRequirements(soln, r);
  for( int i = 0; i < ZorSolnMeetCount(soln); i += 7 )
    ZorMeetMoveTime(ZorSolnMeet(soln, i), ZorInstanceTime(ins, 0));
  int defects = ZorSolnMatchingDefectCount(soln);
  ASSERT_GT(defects, 0);
  zor_cost cost = ZorSolnCost(soln);
  int hall_sets = ZorSolnMatchingHallSetCount(soln);
  ASSERT_GT(hall_sets, 0);

  ZOR_SOLN copies[2] = {ZorSolnCopy(soln), ZorSolnCopy(soln)};
  ZorSolnDelete(soln);
  for( ZOR_SOLN copy : copies )
  {
    EXPECT_EQ(ZorSolnMatchingDefectCount(copy), defects);
    EXPECT_EQ(ZorSolnCost(copy), cost);
    ASSERT_EQ(ZorSolnMatchingHallSetCount(copy), hall_sets);
    for( int i = 0; i < hall_sets; i++ )
      for( int j = 0; j < ZorSolnMatchingHallSetSupplyNodeCount(copy, i); j++ )
      {
        ZOR_MEET meet;
        int offset;
        ZOR_RESOURCE res;
        ASSERT_TRUE(ZorSolnMatchingHallSetSupplyNodeIsOrdinary(copy, i, j,
          &meet, &offset, &res));
        EXPECT_EQ(ZorMeetSoln(meet), copy);
        EXPECT_LT(offset, ZorMeetDuration(meet));
      }
    for( int i = 0; i < defects; i++ )
    {
      ZorSolnMatchingSetCompetitors(copy, ZorSolnMatchingDefect(copy, i));
      ASSERT_GT(ZorSolnMatchingCompetitorCount(copy), 0);
      EXPECT_EQ(ZorSolnMatchingCompetitor(copy, 0),
        ZorSolnMatchingDefect(copy, i));
      EXPECT_EQ(ZorMonitorSoln(ZorSolnMatchingCompetitor(copy,
                  ZorSolnMatchingCompetitorCount(copy) - 1)),
        copy);
    }
    std::string text = zor_test::Capture([&](FILE *fp) {
      ZorSolnMatchingDebug(copy, 4, 0, fp);
      ZorSolnMatchingHallSetsDebug(copy, 2, 0, fp);
      ZorSolnDebug(copy, 4, 0, fp);
    });
    EXPECT_NE(text.find("WorkloadDemandMonitor"), std::string::npos);

    /* and it changes on its own: the meets moved back */
    for( int i = 0; i < ZorSolnMeetCount(copy); i++ )
      if( ZorMeetEvent(ZorSolnMeet(copy, i)) != NULL )
        ZorMeetUnAssign(ZorSolnMeet(copy, i));
    EXPECT_LT(ZorSolnMatchingDefectCount(copy), defects);
  }
  ZorSolnDelete(copies[0]);
  ZorSolnDelete(copies[1]);
}

} // namespace
