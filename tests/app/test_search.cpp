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

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"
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

/* How many rand values have been taken since MSRand(seed): the next two
   values are looked for in the sequence (up to limit values; -1 when not
   found).  A pair, not one value, so that a value met by chance earlier in
   a long sequence is not taken for it.  The sequence is then restarted, so
   this is the last word on it. */
int RandTaken(unsigned seed, int limit = 10000)
{
  int next = MRand(), after = MRand();
  MSRand(seed);
  int cur = MRand();
  for( int i = 0; i <= limit; i++ )
  {
    int following = MRand();
    if( cur == next && following == after )
      return i;
    cur = following;
  }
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

} /* namespace */

/*****************************************************************************/
/*  Comparing and the progress line                                          */
/*****************************************************************************/

TEST(IsBetterSolution, HardFirstThenSoft)
{
  const struct {
    int h1, s1, h2, s2;
    bool better;
  } cases[] = {
    {0, 50, 1, 0, true},
    {1, 0, 0, 50, false},
    {2, 3, 2, 4, true},
    {2, 4, 2, 3, false},
    {2, 3, 2, 3, false},
    {0, 0, 0, 0, false},
  };
  for( const auto &t : cases )
    EXPECT_EQ(isBetterSolution(ZorCost(t.h1, t.s1), ZorCost(t.h2, t.s2)),
      t.better)
      << t.h1 << "," << t.s1 << " vs " << t.h2 << "," << t.s2;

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
  const struct {
    int secs, kind, it;
    double temp;
    const char *line;
  } cases[] = {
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
      out = CaptureOut([&] { printToLog(soln, config, t.kind, t.it, t.temp); });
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
    MSRand(seed);
    std::string out = CaptureOut(
      [&] { EXPECT_EQ(descent(soln, soln, b.ins, maxFails, config), soln); });
    int moves = maxFails < 0 ? 0 : maxFails;
    EXPECT_EQ(RandTaken(seed), 3 * moves) << "maxFails " << maxFails;
    EXPECT_EQ(out, "");

    /* the same draws made by hand */
    MSRand(seed);
    for( int i = 0; i < moves; i++ )
    {
      MRand();
      int t = MRand() % 4, m = MRand() % ZorSolnMeetCount(replay);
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
  MSRand(31);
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
      MSRand(seed);
      int first = 0;
      for( int i = 1; i <= 3 && first == 0; i++ )
      {
        MRand();
        MRand();
        if( MRand() % 2 == 1 )
          first = i;
      }
      /* after the improvement the count is 1: maxFails - 1 more moves */
      int moves =
        first != 0 && first <= maxFails ? first + maxFails - 1 : maxFails;
      if( maxFails == 2 && first != 0 && first <= 2 )
        sawImprovement[first] = true;

      MSRand(seed);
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
    MSRand(3);
    std::string out = CaptureOut(
      [&] { descent(soln, againstItself ? soln : ref, b.ins, 100, config); });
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
  const struct {
    int timeLimit, algTimelimit;
    bool descentMoves, twinMoves;
  } cases[] = {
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
      MSRand(12);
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
  MSRand(6);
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
    MSRand(44);
    ZOR_SOLN res = NULL;
    std::string out =
      CaptureOut([&] { res = simulatedAnnealing(soln, b.ins, config); });
    ASSERT_NE(res, nullptr);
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
    MSRand(5);
    ZOR_SOLN res = NULL;
    std::string out =
      CaptureOut([&] { res = simulatedAnnealing(soln, b.ins, config); });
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
  MSRand(8);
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
  std::string out =
    CaptureOut([&] { res = simulatedAnnealing(soln, b.ins, config); });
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
  const struct {
    int pertini, pertmax, ilsMax, ilsIters;
    std::vector<int> levels;
  } cases[] = {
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
    MSRand(2);
    ZOR_SOLN res = NULL;
    std::string out = CaptureOut([&] { res = ils(soln, b.ins, config); });
    std::string expected;
    for( int level : t.levels )
      expected += "PERTURBED Level " + std::to_string(level) +
        " Hard cost: 0   Soft cost: 0\n";
    EXPECT_EQ(out, expected)
      << t.pertini << " " << t.pertmax << " " << t.ilsMax << " " << t.ilsIters;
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
    MSRand(10);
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
   at once): descent, the searches in place, late acceptance (which found
   no new best) and the memetic algorithm (no generation) return their own
   solution, the others a new one, other names the solution untouched; the
   hybrids bound the annealing's reheats to 5 unless the command line
   chose a number.  Only the threaded search prints: its thread, its
   result and its number. */
TEST(RunAlgorithm, RowsAndTheHybridsReheats)
{
  const struct {
    const char *name;
    int reheats;
    bool same;
    int reheatsAfter;
    const char *out;
  } cases[] = {
    {"DM", 99999999, true, 99999999, ""},
    {"SA", 99999999, false, 99999999, ""},
    {"ILS", 99999999, false, 99999999, ""},
    {"SA-ILS", 99999999, false, 5, ""},
    {"SA-ILS", 3, false, 3, ""},
    {"RVNS", 99999999, true, 99999999, ""},
    {"VNS", 99999999, false, 99999999, ""},
    {"SVND", 99999999, true, 99999999, ""},
    {"SVNS", 99999999, false, 99999999,
      "main() : creating thread, 0\n"
      "------------------------------------------------------0 : 1, 0\n0\n"},
    {"LAHC", 99999999, true, 99999999, ""},
    {"sf-LAHC", 99999999, true, 99999999, ""},
    {"SA-LAHC", 99999999, false, 5, ""},
    {"SA-sf-LAHC", 99999999, false, 5, ""},
    {"SA-sf-LAHC", 2, false, 2, ""},
    {"MA", 99999999, true, 99999999, ""},
    {"sa-ils", 99999999, true, 99999999, ""},
    {"NONE", 99999999, true, 99999999, ""},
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
    std::string out =
      CaptureOut([&] { res = runAlgorithm(t.name, soln, config); });
    /* a search that returns a new solution has deleted the old one, whose
       memory the new one may reuse: only the rows that keep their solution
       can be told by the pointer */
    if( t.same )
    {
      EXPECT_EQ(res, soln) << t.name;
    }
    EXPECT_EQ(config.saReheats, t.reheatsAfter) << t.name;
    EXPECT_EQ(out, t.out) << t.name;
    EXPECT_EQ(HS(ZorSolnCost(res)), std::make_pair(1, 0)) << t.name;
    ZorSolnDelete(res);
  }
}

/*****************************************************************************/
/*  Variable neighbourhood searches                                          */
/*****************************************************************************/

namespace {

/* A line of a progress report. */
bool IsProgressLine(const std::string &line)
{
  return line.rfind("*** time: ", 0) == 0;
}

} /* namespace */

/* From an unplaced event (cost (1, 0)) each search places it, prints the
   new best and returns a solution of cost (0, 0); rvns and svnd change
   the given solution in place, the others return a copy of their best.
   Their other lines: the skewed searches' acceptance tests, which from a
   best of (0, 0) accept nothing. */
TEST(NeighbourhoodSearches, PlaceTheEventAndPrintTheirLines)
{
  typedef ZOR_SOLN (*Search)(ZOR_SOLN, ZOR_INSTANCE, Config &);
  const struct {
    const char *name;
    Search fn;
    bool inPlace;
  } cases[] = {
    {"rvns", &rvns, true},
    {"vns", &vns, false},
    {"svnd", &svnd, true},
    {"svns", &svns, false},
    {"svnsH", &svnsH, false},
  };
  Built b = OneToPlace();
  for( const auto &t : cases )
  {
    ZOR_SOLN soln = MakeSoln(b, {-1});
    Config config = OpenConfig();
    config.algTimelimit = 1;
    config.blMax = 20;
    config.vnsMax = 20;
    configureMoves(soln, b.ins, config);
    MSRand(3);
    ZOR_SOLN res = NULL;
    std::string out = CaptureOut([&] { res = t.fn(soln, b.ins, config); });
    /* the others deleted soln, whose memory their copy may reuse */
    if( t.inPlace )
    {
      EXPECT_EQ(res, soln) << t.name;
    }
    EXPECT_EQ(HS(ZorSolnCost(res)), std::make_pair(0, 0)) << t.name;
    int progress = 0;
    for( const std::string &line : Lines(out) )
    {
      if( IsProgressLine(line) )
      {
        EXPECT_NE(line.find("fo:  0, 0 "), std::string::npos) << line;
        progress++;
      }
      else if( std::string(t.name) == "svns" )
        EXPECT_TRUE(line ==
            "0.000000 / 0.000000 : 0.000000 0.000000 : "
            "0.000000 0.000000" ||
          line == "N\u00e3o Aceitou")
          << line;
      else if( std::string(t.name) == "svnsH" )
        EXPECT_TRUE(line == "Hamming Distance: 0" ||
          line == "Hamming Distance: 1" ||
          line == "0.000000 0.000000 0.000000 N\u00e3o Aceitou")
          << line;
      else
        ADD_FAILURE() << t.name << ": " << line;
    }
    EXPECT_GE(progress, 1) << t.name << "\n" << out;
    ZorSolnDelete(res);
  }
}

/* One search thread's record: the result replaces the starting copy and
   done is set.  svnsHMT on one and on two threads announces each thread,
   reports each result and the best thread (0 of equals), deletes the
   given solution and returns a copy. */
TEST(SkewedSearch, ThreadRecordAndThreads)
{
  Built b = OneToPlace();
  ZOR_SOLN start = MakeSoln(b, {-1});
  SvnsThreadData data;
  data.threadId = 0;
  data.done.store(false);
  data.threadSoln = ZorSolnCopy(start);
  data.threadInstance = b.ins;
  data.threadConfig = OpenConfig();
  data.threadConfig.algTimelimit = 1;
  data.threadConfig.blMax = 20;
  configureMoves(start, b.ins, data.threadConfig);
  ZOR_SOLN res = NULL;
  CaptureOut([&] { res = svnsH2(&data); });
  EXPECT_TRUE(data.done.load());
  EXPECT_EQ(res, data.threadSoln);
  EXPECT_EQ(HS(ZorSolnCost(res)), std::make_pair(0, 0));
  ZorSolnDelete(res);
  ZorSolnDelete(start);

  for( int threads : {1, 2} )
  {
    ZOR_SOLN soln = MakeSoln(b, {-1});
    Config config = OpenConfig();
    config.algTimelimit = 1;
    config.blMax = 20;
    config.threads = threads;
    configureMoves(soln, b.ins, config);
    std::string out = CaptureOut([&] { res = svnsHMT(soln, b.ins, config); });
    EXPECT_EQ(HS(ZorSolnCost(res)), std::make_pair(0, 0));
    std::vector<std::string> expected;
    for( int i = 0; i < threads; i++ )
      expected.push_back("main() : creating thread, " + std::to_string(i));
    for( int i = 0; i < threads; i++ )
      expected.push_back(std::string(54, '-') + std::to_string(i) + " : 0, 0");
    expected.push_back("0");
    std::vector<std::string> own;
    for( const std::string &line : Lines(out) )
      if( line.rfind("main()", 0) == 0 || line.rfind("---", 0) == 0 ||
        line == "0" )
        own.push_back(line);
    EXPECT_EQ(own, expected) << out;
    ZorSolnDelete(res);
  }
}

/* The search threads draw their own numbers and count their trial moves;
   the caller then goes on from thread 0's numbers, as after a search on
   its own thread, whatever the number of threads, and its own trial move
   count is left alone. */
TEST(SkewedSearch, CallerGoesOnFromThreadZerosNumbers)
{
  Built b = OneToPlace();
  for( int threads : {1, 3} )
  {
    SCOPED_TRACE("threads " + std::to_string(threads));
    ZOR_SOLN soln = MakeSoln(b, {-1});
    Config config = OpenConfig();
    config.algTimelimit = 1;
    config.blMax = 20;
    config.threads = threads;
    MSRand(17);
    configureMoves(soln, b.ins, config);
    MRandState before = *MRandCurrent();
    trialMoves = 0;
    ZOR_SOLN res = NULL;
    CaptureOut([&] { res = svnsHMT(soln, b.ins, config); });
    MRandState after = *MRandCurrent();
    EXPECT_FALSE(before.front == after.front && before.rear == after.rear &&
      std::equal(before.table, before.table + 31, after.table));
    EXPECT_GE(svnsTrialMoves.load(), (long long) threads);
    EXPECT_EQ(trialMoves, 0);
    ZorSolnDelete(res);
  }
}

/*****************************************************************************/
/*  Late acceptance                                                          */
/*****************************************************************************/

namespace {

/* Events E0 and E1 of teacher A, who must not clash, at T0 and T1; E0
   prefers T1 (soft 1 where it is).  With two times the only way to T1 for
   E0 goes through a clash; with a third, E1 can first move to T2 at no
   cost, and then E0 to T1. */
Built Barrier(int times)
{
  std::vector<EventDef> events(2);
  events[0].teachers = {0};
  events[0].prefer = 1;
  events[0].weight = 1;
  events[1].teachers = {0};
  Options opt;
  opt.clashes = true;
  return Build(times, 1, events, opt);
}

} /* namespace */

/* With a history of one step the late acceptance searches keep exactly
   the moves that do not raise the cost: over a plateau (three times) they
   reach cost 0 and return a new best; behind a barrier (two times) they
   never pass it and return the caller's own solution. */
TEST(Lahc, HistoryOfOneKeepsExactlyTheMovesThatDoNotRaiseTheCost)
{
  typedef ZOR_SOLN (*Search)(ZOR_SOLN, ZOR_INSTANCE, Config &);
  const struct {
    const char *name;
    Search fn;
  } searches[] = {
    {"lahc", &lahc},
    {"sfLahc", &sfLahc},
    {"asLahc", &asLahc},
  };
  const struct {
    int times;
    bool own;
    int soft;
  } cases[] = {
    {3, false, 0},
    {2, true, 1},
  };
  for( const auto &s : searches )
    for( const auto &t : cases )
    {
      Built b = Barrier(t.times);
      ZOR_SOLN soln = MakeSoln(b, {0, 1});
      ASSERT_EQ(HS(ZorSolnCost(soln)), std::make_pair(0, 1));
      Config config = OpenConfig();
      config.algTimelimit = 2;
      config.lahcL = 1;
      configureMoves(soln, b.ins, config);
      OnlyKind(5);
      MSRand(12);
      ZOR_SOLN res = NULL;
      std::string out = CaptureOut([&] { res = s.fn(soln, b.ins, config); });
      /* a new best deleted soln, whose memory the copy may reuse: the
         cost tells the cases apart */
      if( t.own )
      {
        EXPECT_EQ(res, soln) << s.name << " " << t.times;
      }
      EXPECT_EQ(HS(ZorSolnCost(res)), std::make_pair(0, t.soft))
        << s.name << " " << t.times << "\n"
        << out;
      ZorSolnDelete(res);
    }
}

/* From cost (0, 0) no step is a new best: sfLahc puts its saved history
   back once every lahcMax steps, and only then.  Every move keeps the
   cost and is kept, so each step takes three rand values and the steps
   can be counted. */
TEST(Lahc, StagnationFreeRestoresOnceEveryLahcMaxSteps)
{
  Built b = Free();
  for( int lahcMax : {1, 7, 1000} )
  {
    ZOR_SOLN soln = MakeSoln(b, {0, 1, 2, 3});
    Config config = OpenConfig();
    config.algTimelimit = 1;
    config.lahcMax = lahcMax;
    config.lahcL = 3;
    configureMoves(soln, b.ins, config);
    OnlyKind(5);
    MSRand(21);
    ZOR_SOLN res = NULL;
    std::string out = CaptureOut([&] { res = sfLahc(soln, b.ins, config); });
    int taken = RandTaken(21, 1000000000);
    ASSERT_GE(taken, 0);
    EXPECT_EQ(taken % 3, 0);
    std::vector<std::string> lines = Lines(out);
    EXPECT_EQ((int) lines.size(), taken / 3 / lahcMax) << lahcMax;
    for( const std::string &line : lines )
      EXPECT_EQ(line, "Recuperou vetor");
    EXPECT_EQ(res, soln);
    ZorSolnDelete(res);
  }
}

/* unknownLahcTry2 stops after lahcMax steps without a new best: from cost
   (0, 0) every move keeps the cost, so it makes exactly lahcMax moves
   (three rand values each) and returns the caller's solution. */
TEST(Lahc, StepsSinceTheBestAreBounded)
{
  Built b = Free();
  for( int lahcMax : {1, 50} )
  {
    ZOR_SOLN soln = MakeSoln(b, {0, 1, 2, 3});
    Config config = OpenConfig();
    config.lahcMax = lahcMax;
    config.lahcL = 7;
    configureMoves(soln, b.ins, config);
    OnlyKind(5);
    MSRand(4);
    ZOR_SOLN res = unknownLahcTry2(soln, b.ins, config);
    EXPECT_EQ(RandTaken(4), 3 * lahcMax);
    EXPECT_EQ(res, soln);
    ZorSolnDelete(res);
  }
}

/* unknownLahcTry from cost (0, 0) never finds a new best: every lahcMax
   steps it descends and starts again from its seeded history, saying so. */
TEST(Lahc, SeededHistoryIsRecalculated)
{
  Built b = Free();
  ZOR_SOLN soln = MakeSoln(b, {0, 1, 2, 3});
  Config config = OpenConfig();
  config.algTimelimit = 1;
  config.lahcMax = 20;
  config.lahcL = 5;
  config.lahcS = 3;
  config.blMax = 10;
  configureMoves(soln, b.ins, config);
  MSRand(9);
  ZOR_SOLN res = NULL;
  std::string out =
    CaptureOut([&] { res = unknownLahcTry(soln, b.ins, config); });
  EXPECT_EQ(res, soln);
  std::vector<std::string> lines = Lines(out);
  for( const std::string &line : lines )
    EXPECT_EQ(line, "Recalculou vetor");
  ZorSolnDelete(res);
}

/*****************************************************************************/
/*  Memetic algorithm                                                        */
/*****************************************************************************/

/* The pairs (j, j + n/2) for j = 0, 2, ..., each drawn with the
   probability, ended by -1 when the list has room. */
TEST(Memetic, Pairing)
{
  const struct {
    int n;
    double prob;
    std::vector<int> pairs;
  } cases[] = {
    {1, 1.0, {0, 0}},
    {2, 1.0, {0, 1, -1}},
    {5, 1.0, {0, 2, 2, 4, -1, -9}},
    {5, 0.0, {-1, -9, -9, -9, -9, -9}},
    {4, 1.0, {0, 2, -1, -9, -9}},
  };
  for( const auto &t : cases )
  {
    std::vector<int> pairs(t.n + 1, -9);
    MSRand(1);
    pairing(NULL, pairs.data(), t.n, t.prob);
    EXPECT_EQ(pairs, t.pairs) << t.n << " " << t.prob;
  }
}

/* Crossover copies each pair's parents into the places after the members
   and returns their number; with no pairs it makes none.  Mutation leaves
   member 0 alone.  Selection keeps the first of the cheapest solutions,
   offspring included, in place 0. */
TEST(Memetic, CrossoverMutationAndSelection)
{
  Built b = AllPreferred();
  const int n = 2;
  std::vector<ZOR_SOLN> pop(2 * n + 1, NULL);
  pop[0] = MakeSoln(b, {1, 0, 2}); /* (0, 3) */
  pop[1] = MakeSoln(b, {0, 1, 2}); /* (0, 0) */
  std::string c0 = Content(pop[0], b);
  int none[3] = {-1, -1, -1};
  EXPECT_EQ(crossover(pop.data(), none, n, 1.0), 0);
  int pairs[3] = {0, 1, -1};
  MSRand(6);
  EXPECT_EQ(crossover(pop.data(), pairs, n, 0.0), 2);
  ASSERT_NE(pop[2], nullptr);
  ASSERT_NE(pop[3], nullptr);
  EXPECT_EQ(Content(pop[2], b), c0);
  EXPECT_EQ(Content(pop[3], b), Content(pop[1], b));

  /* every place but 0 may be mutated: member 0 stays */
  mutation(pop.data(), 4, 1.0);
  EXPECT_EQ(Content(pop[0], b), c0);
  MSRand(6);
  mutation(pop.data(), 1, 1.0);
  EXPECT_EQ(RandTaken(6), 0);

  std::vector<ZOR_SOLN> buffer(n, NULL);
  selection(pop.data(), buffer.data(), n, 2);
  zor_cost best = ZorSolnCost(pop[0]);
  for( int i = 1; i < 4; i++ )
    if( isBetterSolution(pop[i], best) )
      best = ZorSolnCost(pop[i]);
  EXPECT_EQ(ZorSolnCost(buffer[0]), best);
  for( int i = 2; i < 4; i++ )
    ZorSolnDelete(pop[i]);
  updateDataStructures(pop.data(), buffer.data(), n);
  EXPECT_EQ(buffer[0], nullptr);
  std::string out = CaptureOut([&] { printPopulation(pop.data(), n); });
  EXPECT_EQ(out.rfind("0 - 0 " + std::to_string(ZorSoftCost(best)) + "\n", 0),
    0u)
    << out;
  for( int i = 0; i < n; i++ )
    ZorSolnDelete(pop[i]);
}

/* The evolution strategy prints its members each generation (1000 of
   them with time to spare) and leaves them unchanged: esSelection only
   compares. */
TEST(Memetic, EvolutionStrategyLeavesThePopulation)
{
  Built b = AllPreferred();
  Config config = OpenConfig();
  config.esMu = 2;
  config.esLambda = 3;
  ZOR_SOLN pop[2] = {MakeSoln(b, {1, 0, 2}), MakeSoln(b, {2, 1, 0})};
  std::string before[2] = {Content(pop[0], b), Content(pop[1], b)};
  ZOR_SOLN kept[2] = {pop[0], pop[1]};
  configureMoves(pop[0], b.ins, config);
  MSRand(7);
  ZOR_SOLN res = NULL;
  std::string out =
    CaptureOut([&] { res = evolutionaryStrategies(pop, b.ins, config); });
  EXPECT_EQ(res, kept[0]);
  EXPECT_EQ(pop[1], kept[1]);
  EXPECT_EQ(Content(pop[0], b), before[0]);
  EXPECT_EQ(Content(pop[1], b), before[1]);
  std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 2000u);
  zor_cost c0 = ZorSolnCost(pop[0]), c1 = ZorSolnCost(pop[1]);
  EXPECT_EQ(lines[0], "0 - 0 " + std::to_string(ZorSoftCost(c0)));
  EXPECT_EQ(lines[1999], "1 - 0 " + std::to_string(ZorSoftCost(c1)));
  ZorSolnDelete(pop[0]);
  ZorSolnDelete(pop[1]);
}

/* quickSort orders by hard cost, then soft, and keeps every solution. */
TEST(Memetic, QuickSort)
{
  std::vector<EventDef> events(3);
  for( int i = 0; i < 3; i++ )
  {
    events[i].prefer = i;
    events[i].weight = i + 1;
  }
  Options opt;
  opt.assignTime = true;
  Built b = Build(3, 1, events, opt);
  const std::vector<std::vector<int>> assignments = {
    {1, 0, 2},
    {-1, 1, 2},
    {0, 1, 2},
    {-1, -1, 0},
    {2, 1, 0},
    {0, 1, 2},
    {-1, 0, 2},
  };
  for( size_t len = 0; len <= assignments.size(); len++ )
  {
    std::vector<ZOR_SOLN> solns;
    for( size_t i = 0; i < len; i++ )
      solns.push_back(MakeSoln(b, assignments[i]));
    std::vector<ZOR_SOLN> sorted = solns;
    quickSort((int) sorted.size(), sorted.data());
    for( size_t i = 1; i < sorted.size(); i++ )
      EXPECT_FALSE(isBetterSolution(sorted[i], sorted[i - 1]))
        << len << " " << i;
    std::vector<ZOR_SOLN> a = solns, c = sorted;
    std::sort(a.begin(), a.end());
    std::sort(c.begin(), c.end());
    EXPECT_EQ(a, c);
    for( ZOR_SOLN s : solns )
      ZorSolnDelete(s);
  }
}
