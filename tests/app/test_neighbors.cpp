/*
 * test_neighbors.cpp - the move generators' set-up and the move step:
 * kind thresholds and generator sizes, drawing kinds, what each kind
 * changes and when it refuses, empty solutions, the Kempe-chain search
 * on hand-made graphs and solutions (longest chain, ties, the depth
 * limit, the stop at full length, the score rule and the cap on the
 * search), permuting one resource's times, and threads sharing the
 * generators.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "config/config.h"
#include "app/heuristics.h"
#include "tests/app/search_fixture.h"

using namespace search_test;

namespace {

/* Teachers A to D; events: E0 (A, open slot), E1 (B, open slot), E2 (C),
   E3 (open slot only). */
std::vector<EventDef> MixedEvents()
{
  std::vector<EventDef> ev(4);
  ev[0].teachers = {0};
  ev[0].open = 1;
  ev[1].teachers = {1};
  ev[1].open = 1;
  ev[2].teachers = {2};
  ev[3].open = 1;
  return ev;
}

/* The next value rand would give, without disturbing the sequence the
   caller checks (it reseeds nothing: the value is consumed). */
int NextRand()
{
  return MRand();
}

} /* namespace */

/*****************************************************************************/
/*  Set-up                                                                   */
/*****************************************************************************/

/* The thresholds follow the presence of assign resource constraints, the
   flag is set (and cleared) from the instance, and each generator is
   sized by the solution's and the instance's counts. */
TEST(ConfigureMoves, ThresholdsFlagAndSizes)
{
  const struct {
    bool assignResource;
    int expected[8];
  } cases[] = {
    {true, {0, 2000, 4000, 5000, 6000, 9800, 0, 10000}},
    {false, {0, 4000, 0, 0, 6000, 9800, 0, 10000}},
  };
  for( const auto &t : cases )
    for( auto configure : {&configureMoves, &configureMoves2} )
    {
      Options opt;
      opt.assignResource = t.assignResource;
      Built b = Build(5, 4, MixedEvents(), opt);
      ZOR_SOLN soln = MakeSoln(b, {0, 1, 2, 3});
      Config config;
      config.hasAssignResource = t.assignResource ? 0 : 1;
      configure(soln, b.ins, config);
      EXPECT_EQ(config.hasAssignResource, t.assignResource ? 1 : 0);
      for( int k = 1; k <= 7; k++ )
        EXPECT_EQ(neighbors[k], t.expected[k]) << "kind " << k;

      int meets = ZorSolnMeetCount(soln), tasks = ZorSolnTaskCount(soln);
      EXPECT_EQ(meets, 5);     /* the cycle meet and four */
      EXPECT_EQ(tasks, 4 + 6); /* a cycle task per teacher and six */
      const struct {
        const Move *gen;
        int items, targets;
      } sizes[] = {
        {&swapMeet, meets, meets},
        {&swapMeetBlock, meets, meets},
        {&swapTask, tasks, tasks},
        {&reallocMeetTime, meets, 5},
        {&reallocTaskResource, tasks, 4},
        {&swapKempeTimes, 5, 5},
        {&reallocPermutResource, 4, 1},
      };
      for( const auto &s : sizes )
      {
        EXPECT_EQ(s.gen->remaining, -1);
        EXPECT_EQ(s.gen->itemCount, s.items);
        EXPECT_EQ(s.gen->targetCount, s.targets);
      }
      ZorSolnDelete(soln);
    }
}

/* Kinds come with the thresholds' chances; without assign resource
   constraints kinds 2, 3 and 6 never come, and kind 6 never at all. */
TEST(RandomNeighborhood, KindsComeWithTheirChances)
{
  const struct {
    bool assignResource;
    int chances[8];
  } cases[] = {
    {true, {0, 2001, 2000, 1000, 1000, 3800, 0, 199}},
    {false, {0, 4001, 0, 0, 2000, 3800, 0, 199}},
  };
  for( const auto &t : cases )
  {
    Options opt;
    opt.assignResource = t.assignResource;
    Built b = Build(3, 4, MixedEvents(), opt);
    ZOR_SOLN soln = MakeSoln(b, {});
    Config config;
    configureMoves(soln, b.ins, config);
    MSRand(21);
    const int draws = 200000;
    std::vector<int> count(8, 0);
    for( int i = 0; i < draws; i++ )
    {
      int k = randomNeighborhood();
      ASSERT_TRUE(k >= 1 && k <= 7) << k;
      count[k]++;
    }
    for( int k = 1; k <= 7; k++ )
    {
      if( t.chances[k] == 0 )
        EXPECT_EQ(count[k], 0) << "kind " << k;
      else
        EXPECT_NEAR((double) count[k] / draws, t.chances[k] / 10000.0, 0.005)
          << "kind " << k;
    }
    ZorSolnDelete(soln);
  }
}

/*****************************************************************************/
/*  The move step                                                            */
/*****************************************************************************/

/* A kind given is kept, a drawn kind is written back, and a kind outside
   1 to 7 is refused without a change. */
TEST(GenerateNeighbor, KindsGivenDrawnAndRefused)
{
  Built b = Build(4, 4, MixedEvents());
  ZOR_SOLN soln = MakeSoln(b, {0, 1, 2, 3});
  Config config;
  configureMoves(soln, b.ins, config);
  MSRand(2);
  for( int given = 1; given <= 7; given++ )
  {
    int kind = given;
    EXPECT_TRUE(generateNeighbor(soln, b.ins, kind));
    EXPECT_EQ(kind, given);
  }
  std::map<int, int> drawn;
  for( int i = 0; i < 300; i++ )
  {
    int kind = 0;
    EXPECT_TRUE(generateNeighbor(soln, b.ins, kind));
    drawn[kind]++;
  }
  EXPECT_EQ(drawn.size(), 4u); /* 1, 4, 5 and 7: no assign resource */
  EXPECT_EQ(drawn.count(2) + drawn.count(3) + drawn.count(6), 0u);

  std::string before = Content(soln, b);
  for( int bad : {8, -1, 100} )
  {
    int kind = bad;
    EXPECT_FALSE(generateNeighbor(soln, b.ins, kind)) << bad;
    EXPECT_EQ(kind, bad);
  }
  EXPECT_EQ(Content(soln, b), before);
  ZorSolnDelete(soln);
}

/* Task kinds leave preassigned tasks alone but still answer true; open
   tasks do move; kind 6 never changes anything.  Each row: the kind, the
   events, and whether some move changes the solution. */
TEST(GenerateNeighbor, TaskKindsAndKindSix)
{
  std::vector<EventDef> fixed(3), open(3);
  fixed[0].teachers = {0};
  fixed[1].teachers = {1};
  fixed[2].teachers = {2};
  open[0].open = 1;
  open[1].open = 1;
  open[2].teachers = {2};
  const struct {
    int kind;
    std::vector<EventDef> events;
    bool changes;
  } cases[] = {
    {2, fixed, false},
    {3, fixed, false},
    {6, fixed, false},
    {2, open, true},
    {3, open, true},
    {6, open, false},
  };
  for( const auto &t : cases )
  {
    Built b = Build(3, 3, t.events);
    ZOR_SOLN soln = MakeSoln(b, {0, 1, 2});
    if( t.changes )
    {
      /* the open slots hold a teacher each, so that swaps can move them */
      EXPECT_TRUE(
        ZorTaskMoveResource(ZorMeetTask(MeetOf(soln, b, 0), 0), b.teachers[0]));
      EXPECT_TRUE(
        ZorTaskMoveResource(ZorMeetTask(MeetOf(soln, b, 1), 0), b.teachers[1]));
    }
    Config config;
    configureMoves(soln, b.ins, config);
    std::string start = Content(soln, b);
    bool changed = false;
    MSRand(9);
    for( int i = 0; i < 300; i++ )
    {
      int kind = t.kind;
      ASSERT_TRUE(generateNeighbor(soln, b.ins, kind)) << "kind " << t.kind;
      changed = changed || Content(soln, b) != start;
    }
    EXPECT_EQ(changed, t.changes) << "kind " << t.kind << "\n" << start;
    ZorSolnDelete(soln);
  }
}

/* The empty solution holds only the cycle meet, and an instance may have
   a single time or no resource: generators over fewer than two items, no
   items or no targets are dry and their kinds answer false; kind 7 with
   fewer than two times answers false without drawing. */
TEST(GenerateNeighbor, EmptyPairSpacesAnswerFalse)
{
  const struct {
    int times, teachers;
    bool events;
    std::vector<int> dry;
  } cases[] = {
    {1, 2, false, {1, 4, 7}},       /* one meet, one time */
    {3, 0, false, {1, 2, 3, 4, 6}}, /* no resources: no tasks either */
    {1, 0, true, {2, 3, 6, 7}},     /* one task but no resource for it */
  };
  for( const auto &t : cases )
  {
    std::vector<EventDef> events;
    if( t.events )
    {
      events.resize(1);
      events[0].open = 1;
    }
    Built b = Build(t.times, t.teachers, events);
    ZOR_SOLN soln = ZorSolnMake(b.ins);
    if( t.events )
    {
      ZorSolnDelete(soln);
      soln = MakeSoln(b, {-1});
    }
    Config config;
    configureMoves(soln, b.ins, config);
    for( int kind = 1; kind <= 7; kind++ )
    {
      bool dry = false;
      for( int d : t.dry )
        dry = dry || d == kind;
      MSRand(4);
      int expectedNext = NextRand();
      MSRand(4);
      for( int i = 0; i < 20; i++ )
      {
        int k = kind;
        EXPECT_EQ(generateNeighbor(soln, b.ins, k), !dry)
          << t.times << " times, kind " << kind;
      }
      if( dry )
      {
        EXPECT_EQ(NextRand(), expectedNext) << "kind " << kind << " drew";
      }
    }
    restartMoves();
    int kind = t.dry[0];
    EXPECT_FALSE(generateNeighbor(soln, b.ins, kind)) << "dry after restart";
    ZorSolnDelete(soln);
  }
}

/*****************************************************************************/
/*  The chain search on hand-made graphs                                     */
/*****************************************************************************/

namespace {

/* A graph from undirected edges. */
ConflictsGraph Graph(const std::vector<std::pair<int, int>> &edges)
{
  ConflictsGraph g;
  for( const auto &e : edges )
  {
    g[e.first][e.second] = 1;
    g[e.second][e.first] = 1;
  }
  return g;
}

std::vector<int> Search(const ConflictsGraph &g, int from)
{
  std::map<int, bool> visited;
  conflictsSearchCalls = 0;
  std::vector<int> res = bfsConflictsGraph(g, visited, from, 0);
  for( const auto &v : visited )
    EXPECT_FALSE(v.second) << "meet " << v.first << " left visited";
  return res;
}

std::vector<std::pair<int, int>> Path(int from, int to)
{
  std::vector<std::pair<int, int>> res;
  for( int i = from; i < to; i++ )
    res.push_back(std::make_pair(i, i + 1));
  return res;
}

} /* namespace */

/* Each case: edges, the start, and the chain expected. */
TEST(BfsConflictsGraph, LongestChainTiesAndDepth)
{
  const struct {
    const char *name;
    std::vector<std::pair<int, int>> edges;
    int from;
    std::vector<int> expected;
  } cases[] = {
    {"alone", {}, 3, {3}},
    {"longer through the larger neighbour", {{1, 2}, {1, 3}, {3, 4}}, 1,
      {1, 3, 4}},
    {"tie kept through the smaller neighbour", {{1, 2}, {1, 3}, {2, 4}, {3, 5}},
      1, {1, 2, 4}},
    {"tie kept whatever the edge order", {{1, 3}, {3, 5}, {1, 2}, {2, 4}}, 1,
      {1, 2, 4}},
    {"simple: no meet twice", {{1, 2}, {2, 3}, {3, 1}}, 1, {1, 2, 3}},
    {"from the middle", Path(0, 4), 2, {2, 1, 0}},
    {"at most eleven meets", Path(0, 14), 0,
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for( const auto &t : cases )
    EXPECT_EQ(Search(Graph(t.edges), t.from), t.expected) << t.name;
}

/* A chain of full length ends the search: the second branch from the
   start is never entered. */
TEST(BfsConflictsGraph, FullLengthStopsTheSearch)
{
  std::vector<std::pair<int, int>> edges = Path(1, 10);
  edges.push_back(std::make_pair(0, 1));
  edges.push_back(std::make_pair(0, 100));
  std::vector<std::pair<int, int>> more = Path(100, 120);
  edges.insert(edges.end(), more.begin(), more.end());
  std::vector<int> res = Search(Graph(edges), 0);
  EXPECT_EQ(res, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(conflictsSearchCalls, 11);
}

/* Five meets at one time and fifty at the other, all sharing a teacher:
   no chain reaches full length, and without the cap the search would
   enumerate billions of chains.  It gives up after the cap with the
   longest chain found so far. */
TEST(BfsConflictsGraph, CapEndsAHopelessSearch)
{
  std::vector<std::pair<int, int>> edges;
  for( int a = 0; a < 5; a++ )
    for( int b = 100; b < 150; b++ )
      edges.push_back(std::make_pair(a, b));
  std::vector<int> res = Search(Graph(edges), 0);
  /* each frame still open calls once more per neighbour left */
  EXPECT_GT(conflictsSearchCalls, kConflictsSearchCap);
  EXPECT_LE(conflictsSearchCalls, kConflictsSearchCap + 10 * 50);
  EXPECT_EQ(res.size(), 10u);
  for( size_t i = 0; i < res.size(); i++ )
    EXPECT_EQ(res[i] < 100, i % 2 == 0) << "not alternating at " << i;

  /* past the cap every call finds nothing */
  std::map<int, bool> visited;
  EXPECT_TRUE(bfsConflictsGraph(Graph(edges), visited, 0, 0).empty());
}

/*****************************************************************************/
/*  Kempe chains on solutions                                                */
/*****************************************************************************/

/* Each case: the events (teachers and preferences), where they lie, and
   the events of the chain expected from T0 and T1; "costs" says what the
   chain does to the cost when applied. */
TEST(GenerateConflictsGraph, ChosenChains)
{
  auto ev = [](std::vector<int> teachers, int prefer = -1, int weight = 0) {
    EventDef s;
    s.teachers = teachers;
    s.prefer = prefer;
    s.weight = weight;
    return s;
  };
  const struct {
    const char *name;
    std::vector<EventDef> events;
    std::vector<int> at;
    std::vector<int> chain; /* events, in chain order */
  } cases[] = {
    {"no shared teacher", {ev({0}, 1, 5), ev({1}), ev({2})}, {0, 1, 0}, {}},
    {"chains of two are never tried",
      {ev({0}, 1, 5), ev({0}), ev({1}, 1, 5), ev({1})}, {0, 1, 0, 1}, {}},
    {"an improving chain of three", {ev({0}, 1, 5), ev({0, 1}), ev({1})},
      {0, 1, 0}, {0, 1, 2}},
    {"a neutral first chain only sets the bar", {ev({0}), ev({0, 1}), ev({1})},
      {0, 1, 0}, {}},

    /* E0's chain costs 30 over three meets, E3's 6: the second has the
       lower score and is chosen although it makes the solution worse */
    {"the lower score wins among worse chains",
      {ev({0}, 0, 30), ev({0, 1}), ev({1}), ev({2}, 0, 6), ev({2, 3}), ev({3})},
      {0, 1, 0, 0, 1, 0}, {3, 4, 5}},

    /* the first chain improves and becomes the baseline; the later chain
       improves less than that and is not chosen */
    {"an improvement raises the bar",
      {ev({0}, 1, 30), ev({0, 1}), ev({1}), ev({2}, 1, 6), ev({2, 3}), ev({3})},
      {0, 1, 0, 0, 1, 0}, {0, 1, 2}},
    {"a later, larger improvement wins",
      {ev({0}, 1, 6), ev({0, 1}), ev({1}), ev({2}, 1, 30), ev({2, 3}), ev({3})},
      {0, 1, 0, 0, 1, 0}, {3, 4, 5}},
  };
  for( const auto &t : cases )
  {
    Built b = Build(2, 4, t.events);
    ZOR_SOLN soln = MakeSoln(b, t.at);
    std::string before = Content(soln, b);
    zor_cost cost = ZorSolnCost(soln);
    std::vector<int> chain =
      generateConflictsGraph(soln, b.ins, b.times[0], b.times[1]);
    std::vector<int> expected;
    for( int e : t.chain )
      expected.push_back(MeetIndex(soln, b, e));
    EXPECT_EQ(chain, expected) << t.name;
    EXPECT_EQ(Content(soln, b), before) << t.name << ": trials not undone";
    EXPECT_EQ(ZorSolnCost(soln), cost) << t.name;
    ZorSolnDelete(soln);
  }
}

/* Kind 7 moves the chosen chain alternately between the two times drawn:
   on two times only the draw from T0 finds the improving chain, and the
   move then lowers the cost by the preference; otherwise nothing
   changes. */
TEST(GenerateConflictsGraph, KindSevenMovesTheChain)
{
  std::vector<EventDef> events(3);
  events[0].teachers = {0};
  events[0].prefer = 1;
  events[0].weight = 5;
  events[1].teachers = {0, 1};
  events[2].teachers = {1};
  Built b = Build(2, 2, events);
  bool moved = false, stayed = false;
  for( int seed = 1; seed <= 20; seed++ )
  {
    ZOR_SOLN soln = MakeSoln(b, {0, 1, 0});
    Config config;
    configureMoves(soln, b.ins, config);
    MSRand(seed);
    int kind = 7;
    ASSERT_TRUE(generateNeighbor(soln, b.ins, kind));
    std::string content = Content(soln, b);
    if( content == "E0@T1 A\nE1@T0 A B\nE2@T1 B\n" )
    {
      moved = true;
      EXPECT_EQ(HS(ZorSolnCost(soln)), std::make_pair(0, 0));
    }
    else
    {
      stayed = true;
      EXPECT_EQ(content, "E0@T0 A\nE1@T1 A B\nE2@T0 B\n");
      EXPECT_EQ(HS(ZorSolnCost(soln)), std::make_pair(0, 5));
    }
    ZorSolnDelete(soln);
  }
  EXPECT_TRUE(moved);
  EXPECT_TRUE(stayed);
}

/* The cap holds in a whole move: five meets at T0 and fifty at T1 sharing
   teacher A give a chain promptly, alternating between the times. */
TEST(GenerateConflictsGraph, CapBoundsAMove)
{
  std::vector<EventDef> events(55);
  std::vector<int> at;
  for( int i = 0; i < 55; i++ )
  {
    events[i].teachers = {0};
    at.push_back(i < 5 ? 0 : 1);
  }
  events[0].prefer = 1;
  events[0].weight = 1;
  Built b = Build(2, 1, events);
  ZOR_SOLN soln = MakeSoln(b, at);
  std::vector<int> chain =
    generateConflictsGraph(soln, b.ins, b.times[0], b.times[1]);
  EXPECT_GT(conflictsSearchCalls, kConflictsSearchCap);
  ASSERT_EQ(chain.size(), 10u);
  for( size_t i = 0; i < chain.size(); i++ )
    EXPECT_EQ(ZorTimeIndex(ZorMeetAsstTime(ZorSolnMeet(soln, chain[i]))),
      (int) i % 2)
      << "chain meet " << i;
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*  Permuting one resource's times                                           */
/*****************************************************************************/

/* Three meets of teacher A at T0, T1, T2, each preferring another of
   those times with its own weight: every ordering is tried and the
   cheapest kept; a resource with one meet, or none, is left alone. */
TEST(PermutResource, EndsWithTheCheapestOrdering)
{
  std::vector<EventDef> events(4);
  for( int i = 0; i < 3; i++ )
    events[i].teachers = {0};
  events[0].prefer = 2;
  events[0].weight = 4;
  events[1].prefer = 0;
  events[1].weight = 2;
  events[2].prefer = 1;
  events[2].weight = 1;
  events[3].teachers = {1};
  events[3].prefer = 0;
  events[3].weight = 9;
  Built b = Build(4, 3, events);
  ZOR_SOLN soln = MakeSoln(b, {0, 1, 2, 3});
  EXPECT_EQ(HS(ZorSolnCost(soln)), std::make_pair(0, 4 + 2 + 1 + 9));
  EXPECT_EQ(permutResource(soln, b.ins, b.teachers[0]), soln);
  EXPECT_EQ(Content(soln, b), "E0@T2 A\nE1@T0 A\nE2@T1 A\nE3@T3 B\n");
  EXPECT_EQ(HS(ZorSolnCost(soln)), std::make_pair(0, 9));

  /* one meet, no meet: nothing to permute */
  permutResource(soln, b.ins, b.teachers[1]);
  permutResource(soln, b.ins, b.teachers[2]);
  EXPECT_EQ(Content(soln, b), "E0@T2 A\nE1@T0 A\nE2@T1 A\nE3@T3 B\n");
  ZorSolnDelete(soln);
}

/* Eight meets or more get random orderings: the meets keep the same set
   of times and the cost never rises. */
TEST(PermutResource, ManyMeetsKeepTheirTimesAndNeverWorsen)
{
  std::vector<EventDef> events(9);
  std::vector<int> at;
  for( int i = 0; i < 9; i++ )
  {
    events[i].teachers = {0};
    events[i].prefer = (i + 3) % 9;
    events[i].weight = i + 1;
    at.push_back(i);
  }
  Built b = Build(10, 1, events);
  ZOR_SOLN soln = MakeSoln(b, at);
  zor_cost start = ZorSolnCost(soln);
  MSRand(8);
  permutResource(soln, b.ins, b.teachers[0]);
  EXPECT_FALSE(isBetterSolution(start, ZorSolnCost(soln)));
  std::vector<bool> used(10, false);
  for( int i = 0; i < 9; i++ )
  {
    int t = ZorTimeIndex(ZorMeetAsstTime(MeetOf(soln, b, i)));
    EXPECT_LT(t, 9);
    EXPECT_FALSE(used[t]) << "time " << t << " twice";
    used[t] = true;
  }
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*  Each thread its own generators                                           */
/*****************************************************************************/

/* Search threads draw from their own generators: each thread, starting
   from a copy of the configured set and with random numbers of its own,
   takes its pairs from its own listed space, and neither the others' draws nor another thread restarting its
   generators all the while touch it or the configuring thread's set.
   3,163 meets give the smallest listed swap space. */
TEST(GenerateNeighbor, ThreadsEachDrawFromTheirOwnGenerators)
{
  const int meets = 3163, threads = 4, draws = 5000;
  Built b = Build(2, 1, std::vector<EventDef>(meets - 1));
  ZOR_SOLN soln = MakeSoln(b, {});
  ASSERT_EQ(ZorSolnMeetCount(soln), meets);
  Config config;
  configureMoves(soln, b.ins, config);
  const long long total = (long long) meets * (meets - 1) / 2;
  ASSERT_EQ(swapMeet.total, total);
  MoveSet configured = captureMoves();
  std::vector<ZOR_SOLN> copies;
  for( int i = 0; i < threads; i++ )
    copies.push_back(ZorSolnCopy(soln));

  std::atomic<bool> done(false);
  std::thread restarter([&] {
    adoptMoves(configured);
    while( !done )
      restartMoves();
  });
  std::vector<std::thread> workers;
  std::vector<long long> remaining(threads), exchanged(threads);
  std::vector<long long> moves(threads);
  std::atomic<int> refused(0);
  for( int i = 0; i < threads; i++ )
    workers.emplace_back([&, i] {
      MRandState own;
      MRandSeed(&own, (unsigned) i + 1);
      MRandSetCurrent(&own);
      adoptMoves(configured);
      trialMoves = 0;
      for( int k = 0; k < draws; k++ )
      {
        int kind = 1;
        if( !generateNeighbor(copies[i], b.ins, kind) )
          refused++;
      }
      remaining[i] = swapMeet.remaining;
      exchanged[i] = (long long) swapMeet.exchanged.size();
      moves[i] = trialMoves;
      MRandSetCurrent(NULL);
    });
  for( std::thread &w : workers )
    w.join();
  done = true;
  restarter.join();
  EXPECT_EQ(refused, 0);
  for( int i = 0; i < threads; i++ )
  {
    EXPECT_EQ(remaining[i], total - draws) << "thread " << i;
    EXPECT_LE(exchanged[i], (long long) draws) << "thread " << i;
    EXPECT_EQ(moves[i], draws) << "thread " << i;
  }
  EXPECT_EQ(swapMeet.remaining, total);
  EXPECT_EQ(swapMeet.exchanged.size(), 0u);
  for( ZOR_SOLN c : copies )
    ZorSolnDelete(c);
  ZorSolnDelete(soln);
}
