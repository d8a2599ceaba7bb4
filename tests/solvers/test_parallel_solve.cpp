// Tests of the parallel solve: every diversifier solved once, on at most
// the given number of threads, each call with its own options copy (or
// none), the cheapest kept with ties to the first finished, and the
// archive form's kept solutions in order.
//
// The solver used here sets each solution's cost from a table indexed by
// the diversifier, writing the root monitor's cost directly, so that the
// ranking can be checked without any constraint monitors.
#include <gtest/gtest.h>
#include <pthread.h>
#include <algorithm>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/xhstt_data.h"

namespace {

/* Instances and archives live until the program ends; kept reachable. */
std::vector<ZOR_INSTANCE> &kept_instances = *new std::vector<ZOR_INSTANCE>();
std::vector<ZOR_ARCHIVE> &kept_archives = *new std::vector<ZOR_ARCHIVE>();

ZOR_INSTANCE MakeInstance(const char *id, int times)
{
  static std::deque<std::string> names; /* Ids are not copied */
  ZOR_INSTANCE ins = ZorInstanceMakeBegin(id, NULL);
  kept_instances.push_back(ins);
  for( int i = 0; i < times; i++ )
  {
    names.push_back(std::string(id) + "T" + std::to_string(i));
    ZOR_TIME t;
    EXPECT_TRUE(ZorTimeMake(ins, names.back().c_str(), NULL, false, &t));
  }
  ZorInstanceMakeEnd(ins, false);
  return ins;
}

ZOR_INSTANCE SmallInstance()
{
  static ZOR_INSTANCE ins = MakeInstance("Small", 3);
  return ins;
}

/* What the test solver saw of one call. */
struct Call {
  ZOR_SOLN soln;
  int diversifier;
  pthread_t thread;
  ZOR_OPTIONS options;
  bool options_diversify; /* the copy's Diversify, when there is one */
};

/* The test solver's state; one test at a time uses it. */
std::mutex calls_mutex;
std::vector<Call> calls;
std::vector<zor_cost> cost_by_diversifier;

void ResetSolver(const std::vector<zor_cost> &costs)
{
  std::lock_guard<std::mutex> lock(calls_mutex);
  calls.clear();
  cost_by_diversifier = costs;
}

ZOR_SOLN TestSolver(ZOR_SOLN soln, ZOR_OPTIONS options)
{
  int d = ZorSolnDiversifier(soln);
  std::lock_guard<std::mutex> lock(calls_mutex);
  calls.push_back({soln, d, pthread_self(), options,
    options != NULL && ZorOptionsDiversify(options)});
  ZorSolnAsMonitor(soln)->cost =
    d < (int) cost_by_diversifier.size() ? cost_by_diversifier[d] : 0;
  return soln;
}

/* The diversifiers of the calls made, sorted. */
std::vector<int> DiversifiersCalled()
{
  std::vector<int> res;
  for( const Call &c : calls )
    res.push_back(c.diversifier);
  std::sort(res.begin(), res.end());
  return res;
}

std::vector<int> Iota(int n)
{
  std::vector<int> res;
  for( int i = 0; i < n; i++ )
    res.push_back(i);
  return res;
}

/* The number of distinct threads that called the solver. */
int ThreadsUsed()
{
  std::set<pthread_t> threads;
  for( const Call &c : calls )
    threads.insert(c.thread);
  return (int) threads.size();
}

/*****************************************************************************/
/*  One instance                                                             */
/*****************************************************************************/

TEST(InstanceParallelSolve, OneThreadSolvesInOrderAndKeepsTheFirstOfEqualCost)
{
  ResetSolver({ZorCost(0, 4), ZorCost(0, 2), ZorCost(1, 0), ZorCost(0, 2),
    ZorCost(0, 9)});
  ZOR_SOLN s =
    ZorInstanceParallelSolve(SmallInstance(), 1, 5, &TestSolver, NULL);
  ASSERT_EQ(calls.size(), 5u);
  for( int i = 0; i < 5; i++ )
  {
    EXPECT_EQ(calls[i].diversifier, i);
    EXPECT_TRUE(pthread_equal(calls[i].thread, pthread_self()));
    EXPECT_EQ(calls[i].options, nullptr);
  }
  EXPECT_EQ(ZorSolnDiversifier(s), 1); /* diversifier 3 costs the same */
  EXPECT_EQ(ZorSolnCost(s), ZorCost(0, 2));
  EXPECT_EQ(ZorSolnInstance(s), SmallInstance());
  ZorSolnDelete(s);
}

/* Over thread and solution counts: each diversifier once, no more threads
   than asked, and a cheapest solution returned (the others were deleted:
   the leak checker sees any that was not). */
TEST(InstanceParallelSolve, EveryDiversifierOnceAndTheCheapestKept)
{
  const struct {
    int threads, solns;
  } cases[] = {
    {1, 1},
    {2, 1},
    {8, 1},
    {2, 2},
    {3, 7},
    {4, 16},
    {8, 3},
  };
  for( const auto &t : cases )
  {
    /* costs fall then rise, the hard part dominating: the cheapest is
       the one in the middle */
    std::vector<zor_cost> costs;
    for( int d = 0; d < t.solns; d++ )
      costs.push_back(ZorCost(abs(d - t.solns / 2) % 2, 100 - d));
    costs[t.solns / 2] = ZorCost(0, 1);
    ResetSolver(costs);
    ZOR_SOLN s = ZorInstanceParallelSolve(SmallInstance(), t.threads, t.solns,
      &TestSolver, NULL);
    std::string what = std::to_string(t.threads) + " threads, " +
      std::to_string(t.solns) + " solutions";
    EXPECT_EQ(DiversifiersCalled(), Iota(t.solns)) << what;
    EXPECT_LE(ThreadsUsed(), t.threads) << what;
    EXPECT_EQ(ZorSolnCost(s), ZorCost(0, 1)) << what;
    EXPECT_EQ(ZorSolnDiversifier(s), t.solns / 2) << what;
    ZorSolnDelete(s);
  }
}

/* Each call gets its own copy of the options, with the source's values;
   the source itself is never handed out. */
TEST(InstanceParallelSolve, EachCallGetsItsOwnOptionsCopy)
{
  ZOR_OPTIONS o = ZorOptionsMake();
  ZorOptionsSetDiversify(o, false);
  ResetSolver({});
  ZOR_SOLN s = ZorInstanceParallelSolve(SmallInstance(), 1, 4, &TestSolver, o);
  ASSERT_EQ(calls.size(), 4u);
  for( const Call &c : calls )
  {
    EXPECT_NE(c.options, nullptr);
    EXPECT_NE(c.options, o);
    EXPECT_FALSE(c.options_diversify);
  }
  /* the source is unchanged and still usable */
  EXPECT_FALSE(ZorOptionsDiversify(o));
  ZorOptionsDelete(o);
  ZorSolnDelete(s);
}

TEST(InstanceParallelSolveDeathTest, CountsBelowOneAreFatal)
{
  EXPECT_DEATH(
    ZorInstanceParallelSolve(SmallInstance(), 0, 1, &TestSolver, NULL),
    "ZOR error: ZorInstanceParallelSolve: thread_count < 1");
  EXPECT_DEATH(
    ZorInstanceParallelSolve(SmallInstance(), 1, 0, &TestSolver, NULL),
    "ZOR error: ZorInstanceParallelSolve");
}

/*****************************************************************************/
/*  An archive                                                               */
/*****************************************************************************/

ZOR_ARCHIVE MakeArchive(const char *id, const std::vector<ZOR_INSTANCE> &ins)
{
  ZOR_ARCHIVE archive = ZorArchiveMake(id, NULL);
  kept_archives.push_back(archive);
  for( ZOR_INSTANCE i : ins )
    EXPECT_TRUE(ZorArchiveAddInstance(archive, i));
  return archive;
}

ZOR_SOLN_GROUP MakeGroup(ZOR_ARCHIVE archive, const char *id)
{
  ZOR_SOLN_GROUP sg = NULL;
  EXPECT_TRUE(ZorSolnGroupMake(archive, id, NULL, &sg));
  return sg;
}

/* The kept solutions go to the group instance by instance, each
   instance's in increasing order of cost. */
TEST(ArchiveParallelSolve, KeepsTheCheapestOfEachInstanceInOrder)
{
  ZOR_INSTANCE a = MakeInstance("A", 2), b = MakeInstance("B", 4);
  ZOR_ARCHIVE archive = MakeArchive("Two", {a, b});
  for( int threads : {1, 3} )
  {
    std::string gid = "G" + std::to_string(threads);
    ZOR_SOLN_GROUP sg = MakeGroup(archive, gid.c_str());
    ResetSolver({ZorCost(0, 5), ZorCost(0, 3), ZorCost(2, 0), ZorCost(0, 4),
      ZorCost(0, 8)});
    ZorArchiveParallelSolve(archive, threads, 5, &TestSolver, NULL, 2, sg);
    EXPECT_EQ(calls.size(), 10u) << threads;
    ASSERT_EQ(ZorSolnGroupSolnCount(sg), 4) << threads;
    const struct {
      ZOR_INSTANCE ins;
      zor_cost cost;
    } expected[] = {
      {a, ZorCost(0, 3)},
      {a, ZorCost(0, 4)},
      {b, ZorCost(0, 3)},
      {b, ZorCost(0, 4)},
    };
    for( int i = 0; i < 4; i++ )
    {
      ZOR_SOLN s = ZorSolnGroupSoln(sg, i);
      EXPECT_EQ(ZorSolnInstance(s), expected[i].ins) << threads << " " << i;
      EXPECT_EQ(ZorSolnCost(s), expected[i].cost) << threads << " " << i;
    }
  }
}

TEST(ArchiveParallelSolve, KeepingNoneOrHavingNoInstancesAddsNothing)
{
  /* keep 0: every solution is solved, then deleted */
  ZOR_ARCHIVE archive = MakeArchive("One", {MakeInstance("C", 2)});
  ZOR_SOLN_GROUP sg = MakeGroup(archive, "G");
  ResetSolver({});
  ZorArchiveParallelSolve(archive, 2, 3, &TestSolver, NULL, 0, sg);
  EXPECT_EQ(DiversifiersCalled(), Iota(3));
  EXPECT_EQ(ZorSolnGroupSolnCount(sg), 0);

  /* no instances: the solver is never called */
  ZOR_ARCHIVE empty = MakeArchive("Empty", {});
  ZOR_SOLN_GROUP esg = MakeGroup(empty, "G");
  ResetSolver({});
  ZorArchiveParallelSolve(empty, 4, 3, &TestSolver, NULL, 1, esg);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(ZorSolnGroupSolnCount(esg), 0);
}

TEST(ArchiveParallelSolveDeathTest, PreconditionsAreFatalInOrder)
{
  ZOR_ARCHIVE archive = MakeArchive("D", {});
  /* both wrong: the thread count is reported */
  EXPECT_DEATH(
    ZorArchiveParallelSolve(archive, 0, 1, &TestSolver, NULL, 2, NULL),
    "ZOR error: ZorArchiveParallelSolve: thread_count < 1");
  EXPECT_DEATH(
    ZorArchiveParallelSolve(archive, 1, 1, &TestSolver, NULL, 2, NULL),
    "ZOR error: ZorArchiveParallelSolve: make_solns < keep_solns");
}

} // namespace

/*****************************************************************************/
/*  The general solver                                                       */
/*****************************************************************************/

namespace {

/* The meets of soln without a time and its tasks without a resource. */
void CountUnassigned(ZOR_SOLN soln, int *meets, int *tasks)
{
  *meets = *tasks = 0;
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_MEET meet = ZorSolnMeet(soln, i);
    if( !ZorMeetIsCycleMeet(meet) && ZorMeetAsstTime(meet) == NULL )
      (*meets)++;
  }
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK task = ZorSolnTask(soln, i);
    if( !ZorTaskIsCycleTask(task) && ZorTaskAsstResource(task) == NULL )
      (*tasks)++;
  }
}

} // namespace

/* On a benchmark archive, through the parallel solve as the program runs
   it: every meet gets a time (runs stopped after time assignment, since
   the final unassignment trials may take times back where that pays); a
   whole run then assigns resources and, since its later steps keep a
   change only where the cost does not rise, costs no more than the same
   solve stopped after time assignment. */
TEST(GeneralSolve2014, CompletesABenchmarkInstanceInParallel)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("ArtificialSudoku4x4.xml");
  std::string path = zor_test::XhsttPath("ArtificialSudoku4x4.xml");
  FILE *fp = fopen(path.c_str(), "r");
  ASSERT_NE(fp, (FILE *) NULL) << path;
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  ASSERT_TRUE(ok) << YatErrorString(ke);
  kept_archives.push_back(archive);
  zor_cost time_only_cost = 0;
  int time_only_tasks = 0;
  for( bool time_only : {true, false} )
  {
    ZOR_OPTIONS o = ZorOptionsMake();
    ZorOptionsSetTimeAssignmentOnly(o, time_only);
    ZOR_SOLN soln = ZorInstanceParallelSolve(ZorArchiveInstance(archive, 0), 4,
      4, &ZorGeneralSolve2014, o);
    int meets, tasks;
    CountUnassigned(soln, &meets, &tasks);
    EXPECT_GT(ZorSolnMeetCount(soln), 1);
    if( time_only )
    {
      EXPECT_EQ(meets, 0);
      time_only_cost = ZorSolnCost(soln);
      time_only_tasks = tasks;
    }
    else
    {
      EXPECT_LT(tasks, time_only_tasks);
      EXPECT_LE(ZorCostCmp(ZorSolnCost(soln), time_only_cost), 0);
    }
    ZorSolnDelete(soln);
    ZorOptionsDelete(o);
  }
}
