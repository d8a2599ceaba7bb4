/*
 * test_search.cpp - the metaheuristics on small instances: comparing
 * costs, the progress line, descent's counting of failures and what it
 * keeps, the time gates, simulated annealing's reheats and its best of
 * (0, 0), iterated local search's perturbation levels, and choosing by
 * name.
 *
 * Where a test must know how many moves a search made, the neighbourhood
 * thresholds are set so that only kind 5 is drawn: each move then takes
 * exactly three rand values (the kind, the time, the meet), and the moves
 * made can be replayed from the seed.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/heuristics.h"
#include "tests/app/search_fixture.h"

using namespace search_test;

namespace {

/* Only kind k is drawn from now on (until the next configureMoves). */
void OnlyKind(int k)
{
  for( int i = 1; i <= 7; i++ )
    neighbors[i] = i < k ? -1 : 10000;
}

/* How many rand values have been taken since srand(seed): the next value
   is looked for in the sequence (up to limit values; -1 when not found).
   The sequence is then restarted, so this is the last word on it. */
int RandTaken(unsigned seed, int limit = 10000)
{
  int next = rand();
  srand(seed);
  for( int i = 0; i <= limit; i++ )
    if( rand() == next )
      return i;
  return -1;
}

/* A config whose time gates are wide open. */
Config OpenConfig()
{
  Config config;
  config.timeLimit = 100000;
  config.algTimelimit = 100000;
  config.algStart = (int) time(NULL);
  return config;
}

/* The lines of text. */
std::vector<std::string> Lines(const std::string &text)
{
  std::vector<std::string> res;
  std::istringstream in(text);
  for( std::string line; std::getline(in, line); )
    res.push_back(line);
  return res;
}

/* Four events at T0 .. T3 of four times, two teachers, no constraints:
   every solution costs (0, 0). */
Built Free()
{
  std::vector<EventDef> events(4);
  for( int i = 0; i < 4; i++ )
    events[i].teachers = {i % 2};
  return Build(4, 2, events);
}

/* One event that must get a time, among four: unassigned it costs (1, 0). */
Built OneToPlace()
{
  std::vector<EventDef> events(1);
  Options opt;
  opt.assignTime = true;
  return Build(4, 1, events, opt);
}

/* Three events each at the time it prefers (cost (0, 0)); moving any
   costs its weight. */
Built AllPreferred()
{
  std::vector<EventDef> events(3);
  for( int i = 0; i < 3; i++ )
  {
    events[i].prefer = i;
    events[i].weight = i + 1;
  }
  return Build(3, 1, events);
}

}  /* namespace */

/*****************************************************************************/
/*  Comparing and the progress line                                          */
/*****************************************************************************/

TEST(IsBetterSolution, HardFirstThenSoft)
{
  const struct { int h1, s1, h2, s2; bool better; } cases[] = {
    {0, 50, 1, 0, true}, {1, 0, 0, 50, false}, {2, 3, 2, 4, true},
    {2, 4, 2, 3, false}, {2, 3, 2, 3, false}, {0, 0, 0, 0, false},
  };
  for( const auto &t : cases )
    EXPECT_EQ(isBetterSolution(ZorCost(t.h1, t.s1), ZorCost(t.h2, t.s2)),
      t.better) << t.h1 << "," << t.s1 << " vs " << t.h2 << "," << t.s2;

  /* the overloads read the solutions' current costs */
  Built b = OneToPlace();
  ZOR_SOLN placed = MakeSoln(b, {2}), open = MakeSoln(b, {-1});
  EXPECT_TRUE(isBetterSolution(placed, open));
  EXPECT_FALSE(isBetterSolution(open, placed));
  EXPECT_FALSE(isBetterSolution(placed, placed));
  EXPECT_TRUE(isBetterSolution(open, ZorCost(2, 0)));
  EXPECT_FALSE(isBetterSolution(open, ZorCost(1, 0)));
  ZorSolnDelete(placed);
  ZorSolnDelete(open);
}

TEST(PrintToLog, TheLineAndItsTemperature)
{
  /* three events without a time (hard 3) and one away from the time it
     prefers with weight 12 */
  std::vector<EventDef> events(4);
  events[3].prefer = 1;
  events[3].weight = 12;
  Options opt;
  opt.assignTime = true;
  Built b = Build(2, 1, events, opt);
  ZOR_SOLN soln = MakeSoln(b, {-1, -1, -1, 0});
  ASSERT_EQ(HS(ZorSolnCost(soln)), std::make_pair(3, 12));
  Config config;
  const struct { int secs, kind, it; double temp; const char *line; } cases[] = {
    {42, 5, 7, 0, "*** time: 42     fo:  3, 12     n: 5      it: 7     \n"},
    {0, 1, 0, 0.5,
      "*** time: 0      fo:  3, 12     n: 1      it: 0      temp: 0.500\n"},
    {1234567, 7, 12345678, 12.25,
      "*** time: 1234567 fo:  3, 12     n: 7      it: 12345678 temp: 12.250\n"},
  };
  for( const auto &t : cases )
  {
    /* again when a second ends during the call */
    std::string out;
    time_t before, after;
    do
    {
      before = time(NULL);
      config.startTime = (int) before - t.secs;
      out = CaptureOut([&] {
        printToLog(soln, config, t.kind, t.it, t.temp);
      });
      after = time(NULL);
    } while( after != before );
    EXPECT_EQ(out, t.line);
  }
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*  Descent                                                                  */
/*****************************************************************************/

/* Every move of equal cost counts as a failure and is kept: with maxFails
   N the descent makes exactly N moves, and the solution is what those N
   moves make; maxFails of 0 or less makes none. */
TEST(Descent, EqualMovesAreKeptAndCountAsFailures)
{
  Built b = Free();
  for( int maxFails : {-3, 0, 1, 2, 7, 40} )
  {
    ZOR_SOLN soln = MakeSoln(b, {0, 1, 2, 3});
    ZOR_SOLN replay = MakeSoln(b, {0, 1, 2, 3});
    Config config = OpenConfig();
    configureMoves(soln, b.ins, config);
    OnlyKind(5);
    const unsigned seed = 100 + maxFails;
    srand(seed);
    std::string out = CaptureOut([&] {
      EXPECT_EQ(descent(soln, soln, b.ins, maxFails, config), soln);
    });
    int moves = maxFails < 0 ? 0 : maxFails;
    EXPECT_EQ(RandTaken(seed), 3 * moves) << "maxFails " << maxFails;
    EXPECT_EQ(out, "");

    /* the same draws made by hand */
    srand(seed);
    for( int i = 0; i < moves; i++ )
    {
      rand();
      int t = rand() % 4, m = rand() % ZorSolnMeetCount(replay);
      ZorMeetMoveTime(ZorSolnMeet(replay, m), b.times[t]);
    }
    EXPECT_EQ(Content(soln, b), Content(replay, b)) << "maxFails " << maxFails;
    EXPECT_EQ(HS(ZorSolnCost(soln)), std::make_pair(0, 0));
    ZorSolnDelete(soln);
    ZorSolnDelete(replay);
  }
}

/* Worse moves are undone: from a solution where every change costs, the
   descent ends where it started. */
TEST(Descent, WorseMovesAreUndone)
{
  Built b = AllPreferred();
  ZOR_SOLN soln = MakeSoln(b, {0, 1, 2});
  std::string start = Content(soln, b);
  Config config = OpenConfig();
  configureMoves(soln, b.ins, config);
  OnlyKind(5);
  srand(31);
  descent(soln, soln, b.ins, 60, config);
  EXPECT_EQ(RandTaken(31), 3 * 60);
  EXPECT_EQ(Content(soln, b), start);
  EXPECT_EQ(HS(ZorSolnCost(soln)), std::make_pair(0, 0));
  ZorSolnDelete(soln);
}

/* An improvement sets the count of failures to 1: with maxFails 1 the
   descent stops after its first move whatever it did, and with maxFails 2
   it makes exactly one move after the improvement.  The one event gets a
   time on the first draw of its meet (index 1; index 0 is the cycle
   meet, which never moves). */
TEST(Descent, AnImprovementCountsFromOne)
{
  Built b = OneToPlace();
  bool sawImprovement[3] = {false, false, false};
  for( unsigned seed = 1; seed <= 40; seed++ )
    for( int maxFails : {1, 2} )
    {
      ZOR_SOLN soln = MakeSoln(b, {-1});
      Config config = OpenConfig();
      configureMoves(soln, b.ins, config);
      OnlyKind(5);

      /* the move (from 1) at which meet 1 is first drawn */
      srand(seed);
      int first = 0;
      for( int i = 1; i <= 3 && first == 0; i++ )
      {
        rand();
        rand();
        if( rand() % 2 == 1 )
          first = i;
      }
      /* after the improvement the count is 1: maxFails - 1 more moves */
      int moves = first != 0 && first <= maxFails ? first + maxFails - 1 :
        maxFails;
      if( maxFails == 2 && first != 0 && first <= 2 )
        sawImprovement[first] = true;

      srand(seed);
      CaptureOut([&] { descent(soln, soln, b.ins, maxFails, config); });
      EXPECT_EQ(RandTaken(seed), 3 * moves)
        << "seed " << seed << " maxFails " << maxFails;
      EXPECT_EQ(ZorHardCost(ZorSolnCost(soln)),
        first != 0 && first <= maxFails ? 0 : 1)
        << "seed " << seed << " maxFails " << maxFails;
      ZorSolnDelete(soln);
    }
  EXPECT_TRUE(sawImprovement[1]);
  EXPECT_TRUE(sawImprovement[2]);
}

/* An improvement on the reference is printed and moves algStart; one that
   only improves on the current solution is neither. */
TEST(Descent, NewBestsOnTheReference)
{
  Built b = OneToPlace();
  for( bool againstItself : {true, false} )
  {
    ZOR_SOLN soln = MakeSoln(b, {-1}), ref = MakeSoln(b, {0});
    Config config = OpenConfig();
    config.algStart = (int) time(NULL) - 1000;
    const int before = config.algStart;
    configureMoves(soln, b.ins, config);
    OnlyKind(5);
    srand(3);
    std::string out = CaptureOut([&] {
      descent(soln, againstItself ? soln : ref, b.ins, 100, config);
    });
    EXPECT_EQ(ZorHardCost(ZorSolnCost(soln)), 0);
    if( againstItself )
    {
      ASSERT_EQ(Lines(out).size(), 1u) << out;
      EXPECT_EQ(out.rfind("*** time: ", 0), 0u) << out;
      EXPECT_NE(out.find(" fo:  0, 0      n: 5      it: "), std::string::npos)
        << out;
      EXPECT_GE(config.algStart, before + 1000);
    }
    else
    {
      EXPECT_EQ(out, "");
      EXPECT_EQ(config.algStart, before);
    }
    ZorSolnDelete(soln);
    ZorSolnDelete(ref);
  }
}

/* The time gates: no move once the run's limit or the metaheuristic's
   limit since algStart has passed.  descent2 looks at the run's limit
   only, and undoes worse moves by going back to a copy. */
TEST(Descent, TimeGatesAndTheCopyingTwin)
{
  Built b = OneToPlace();
  const struct { int timeLimit, algTimelimit; bool descentMoves, twinMoves; } cases[] = {
    {100000, 0, false, true},
    {0, 100000, false, false},
    {100000, 100000, true, true},
  };
  for( const auto &t : cases )
    for( bool twin : {false, true} )
    {
      ZOR_SOLN soln = MakeSoln(b, {-1});
      Config config = OpenConfig();
      config.timeLimit = t.timeLimit;
      config.algTimelimit = t.algTimelimit;
      const int start = config.algStart = (int) time(NULL) - 5;
      configureMoves(soln, b.ins, config);
      OnlyKind(5);
      srand(12);
      std::string out = CaptureOut([&] {
        soln = (twin ? descent2 : descent)(soln, soln, b.ins, 100, config);
      });
      bool moved = RandTaken(12) != 0;
      EXPECT_EQ(moved, twin ? t.twinMoves : t.descentMoves)
        << t.timeLimit << " " << t.algTimelimit << (twin ? " twin" : "");
      if( twin )
      {
        EXPECT_EQ(config.algStart, start);
      }
      if( twin && t.twinMoves )
      {
        EXPECT_EQ(ZorHardCost(ZorSolnCost(soln)), 0);
        EXPECT_EQ(Lines(out).size(), 1u) << out;
      }
      ZorSolnDelete(soln);
    }

  /* the twin also keeps a solution whose every change costs */
  Built p = AllPreferred();
  ZOR_SOLN soln = MakeSoln(p, {0, 1, 2});
  std::string start = Content(soln, p);
  Config config = OpenConfig();
  configureMoves(soln, p.ins, config);
  OnlyKind(5);
  srand(6);
  soln = descent2(soln, soln, p.ins, 30, config);
  EXPECT_EQ(RandTaken(6), 3 * 30);
  EXPECT_EQ(Content(soln, p), start);
  EXPECT_EQ(HS(ZorSolnCost(soln)), std::make_pair(0, 0));
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*  Simulated annealing                                                      */
/*****************************************************************************/

/* With a temperature that halves to its minimum after one level, the
   annealing cools saReheats + 1 times, printing one reheat line each,
   and returns a new solution no worse than the start. */
TEST(SimulatedAnnealing, OneReheatLinePerCooling)
{
  Built b = OneToPlace();
  for( int reheats : {-1, 0, 2, 5} )
  {
    ZOR_SOLN soln = MakeSoln(b, {-1});
    Config config = OpenConfig();
    config.saReheats = reheats;
    config.saMax = 100;
    config.saTempini = 1.0;
    config.saTempmin = 0.5;
    config.saAlpha = 0.5;
    configureMoves(soln, b.ins, config);
    srand(44);
    ZOR_SOLN res = NULL;
    std::string out = CaptureOut([&] {
      res = simulatedAnnealing(soln, b.ins, config);
    });
    ASSERT_NE(res, nullptr);
    EXPECT_NE(res, soln);
    int reheatLines = 0;
    for( const std::string &line : Lines(out) )
    {
      if( line.rfind("Reaquecendo (time: ", 0) == 0 )
      {
        EXPECT_EQ(line.back(), ')') << line;
        reheatLines++;
      }
      else
        EXPECT_NE(line.find(" temp: 1.000"), std::string::npos) << line;
    }
    EXPECT_EQ(reheatLines, reheats + 1) << out;
    if( reheats >= 0 )
    {
      EXPECT_EQ(HS(ZorSolnCost(res)), std::make_pair(0, 0)) << out;
    }
    ZorSolnDelete(res);
  }
}

/* A best of cost (0, 0) divides the soft difference by zero: a move that
   keeps the cost gives NaN and one that raises it +infinity, and neither
   passes, so every move is undone and the annealing ends at (0, 0) where
   it began. */
TEST(SimulatedAnnealing, BestOfCostZero)
{
  for( bool preferred : {false, true} )
  {
    Built b = preferred ? AllPreferred() : Free();
    ZOR_SOLN soln = MakeSoln(b, {0, 1, 2, 3});
    std::string start = Content(soln, b);
    Config config = OpenConfig();
    config.saReheats = 1;
    config.saMax = 100;
    config.saAlpha = 0.5;
    configureMoves(soln, b.ins, config);
    srand(5);
    ZOR_SOLN res = NULL;
    std::string out = CaptureOut([&] {
      res = simulatedAnnealing(soln, b.ins, config);
    });
    EXPECT_EQ(HS(ZorSolnCost(res)), std::make_pair(0, 0));
    EXPECT_EQ(Content(res, b), start);
    std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 2u) << out;
    for( const std::string &line : lines )
      EXPECT_EQ(line.rfind("Reaquecendo (time: ", 0), 0u) << line;
    ZorSolnDelete(res);
  }
}

/* The annealing never moves algStart, so that algTimelimit bounds its
   whole run: with no time left since algStart it returns a copy at once. */
TEST(SimulatedAnnealing, AlgTimelimitBoundsTheWholeRun)
{
  Built b = OneToPlace();
  ZOR_SOLN soln = MakeSoln(b, {-1});
  Config config = OpenConfig();
  config.algTimelimit = 0;
  configureMoves(soln, b.ins, config);
  srand(8);
  ZOR_SOLN res = simulatedAnnealing(soln, b.ins, config);
  EXPECT_EQ(RandTaken(8), 0);
  EXPECT_EQ(HS(ZorSolnCost(res)), std::make_pair(1, 0));
  ZorSolnDelete(res);

  /* a run with a new best leaves algStart where it was */
  soln = MakeSoln(b, {-1});
  config = OpenConfig();
  config.saReheats = 0;
  config.saMax = 50;
  config.saAlpha = 0.01;
  const int start = config.algStart;
  configureMoves(soln, b.ins, config);
  std::string out = CaptureOut([&] {
    res = simulatedAnnealing(soln, b.ins, config);
  });
  EXPECT_EQ(ZorHardCost(ZorSolnCost(res)), 0);
  EXPECT_EQ(out.rfind("*** time: ", 0), 0u) << out;
  EXPECT_EQ(config.algStart, start);
  ZorSolnDelete(res);
}

/*****************************************************************************/
/*  Iterated local search                                                    */
/*****************************************************************************/

/* Nothing improves on a solution of cost (0, 0): each iteration prints
   its PERTURBED line, every ilsMax iterations end a stagnation, and after
   the first the level is (ilsPertini + 1) mod (ilsPertmax + 1). */
TEST(Ils, PerturbationLevels)
{
  const struct { int pertini, pertmax, ilsMax, ilsIters; std::vector<int> levels; } cases[] = {
    {1, 10, 1, 2, {1, 2}},
    {1, 10, 1, 3, {1, 2, 2}},
    {1, 1, 1, 2, {1, 0}},
    {3, 10, 1, 2, {3, 4}},
    {0, 10, 1, 2, {0, 1}},
    {1, 10, 2, 1, {1, 1}},
    {1, 10, 2, 2, {1, 1, 2, 2}},
  };
  Built b = Free();
  for( const auto &t : cases )
  {
    ZOR_SOLN soln = MakeSoln(b, {0, 1, 2, 3});
    Config config = OpenConfig();
    config.ilsPertini = t.pertini;
    config.ilsPertmax = t.pertmax;
    config.ilsMax = t.ilsMax;
    config.ilsIters = t.ilsIters;
    config.blMax = 5;
    configureMoves(soln, b.ins, config);
    srand(2);
    ZOR_SOLN res = NULL;
    std::string out = CaptureOut([&] { res = ils(soln, b.ins, config); });
    std::string expected;
    for( int level : t.levels )
      expected += "PERTURBED Level " + std::to_string(level) +
        " Hard cost: 0   Soft cost: 0\n";
    EXPECT_EQ(out, expected) << t.pertini << " " << t.pertmax << " "
      << t.ilsMax << " " << t.ilsIters;
    EXPECT_NE(res, soln);
    EXPECT_EQ(HS(ZorSolnCost(res)), std::make_pair(0, 0));
    ZorSolnDelete(res);
  }
}

/* The first descent improves the start, and that is the best returned;
   with no time since algStart nothing runs and a copy comes back. */
TEST(Ils, ReturnsTheBestFound)
{
  Built b = OneToPlace();
  for( bool open : {true, false} )
  {
    ZOR_SOLN soln = MakeSoln(b, {-1});
    Config config = OpenConfig();
    config.ilsIters = 1;
    config.ilsMax = 1;
    config.blMax = 50;
    if( !open )
      config.algTimelimit = 0;
    configureMoves(soln, b.ins, config);
    srand(10);
    ZOR_SOLN res = NULL;
    std::string out = CaptureOut([&] { res = ils(soln, b.ins, config); });
    EXPECT_EQ(ZorHardCost(ZorSolnCost(res)), open ? 0 : 1) << out;
    EXPECT_EQ(out.find("PERTURBED") != std::string::npos, open) << out;
    ZorSolnDelete(res);
  }
}

/*****************************************************************************/
/*  Choosing by name                                                         */
/*****************************************************************************/

/* Each name runs its row (with no time since algStart, so that each ends
   at once): descent returns its own solution, the annealing and the local
   search a new one, other names the solution untouched; the hybrids bound
   the annealing's reheats to 5 unless the command line chose a number. */
TEST(RunAlgorithm, RowsAndTheHybridsReheats)
{
  const struct { const char *name; int reheats; bool same; int reheatsAfter; } cases[] = {
    {"DM", 99999999, true, 99999999},
    {"SA", 99999999, false, 99999999},
    {"ILS", 99999999, false, 99999999},
    {"SA-ILS", 99999999, false, 5},
    {"SA-ILS", 3, false, 3},
    {"SA-LAHC", 99999999, true, 5},
    {"SA-sf-LAHC", 99999999, true, 5},
    {"sa-ils", 99999999, true, 99999999},
    {"NONE", 99999999, true, 99999999},
  };
  Built b = OneToPlace();
  for( const auto &t : cases )
  {
    ZOR_SOLN soln = MakeSoln(b, {-1});
    Config config = OpenConfig();
    config.algTimelimit = 0;
    config.saReheats = t.reheats;
    configureMoves(soln, b.ins, config);
    ZOR_SOLN res = NULL;
    std::string out = CaptureOut([&] {
      res = runAlgorithm(t.name, soln, config);
    });
    /* a search that returns a new solution has deleted the old one, whose
       memory the new one may reuse: only the rows that keep their solution
       can be told by the pointer */
    if( t.same )
    {
      EXPECT_EQ(res, soln) << t.name;
    }
    EXPECT_EQ(config.saReheats, t.reheatsAfter) << t.name;
    EXPECT_EQ(out, "") << t.name;
    EXPECT_EQ(HS(ZorSolnCost(res)), std::make_pair(1, 0)) << t.name;
    ZorSolnDelete(res);
  }
}
