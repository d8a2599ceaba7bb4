/*
 * local_search.cpp - the descents, simulated annealing and iterated
 * local search.
 *
 * Simulated annealing never moves algStart, so for it algTimelimit bounds
 * the whole run; the descents move it at each new best.
 */
#include "app/heuristics.h"
#include "app/heuristics_i.h"
#include "zor/base/mrand.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>

/*****************************************************************************/
/*                                                                           */
/*  Descent                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN descent(ZOR_SOLN soln, ZOR_SOLN ref, ZOR_INSTANCE ins, int maxFails,
  Config &config)
{
  // The reference cost is read once, before any move, so later improvements are judged against ref
  // as it stood at entry even when ref is soln itself.
  zor_cost refCost = ZorSolnCost(ref), cur = ZorSolnCost(soln);
  // With no failures allowed the descent makes no move and returns soln unchanged.
  if( maxFails <= 0 )
    return soln;
  int fails = 0;
  while( TimeGatesOpen(config) )
  {
    ZOR_MARK mark = ZorMarkBegin(soln);
    int kind = 0;
    // When ok is false the generator has run dry; the mark is still ended below before the loop
    // stops, so the solution is never left inside an open mark.
    bool ok = generateNeighbor(soln, ins, kind);
    zor_cost c = ZorSolnCost(soln);
    if( isBetterSolution(c, cur) )
    {
      ZorMarkEnd(mark, false);
      // Only an improvement on the entry cost of ref is printed; moving algStart reopens the
      // algTimelimit gate for the searches that follow.
      if( isBetterSolution(c, refCost) )
      {
        printToLog(soln, config, kind, fails, 0);
        config.algStart = (int) time(NULL);
      }
      restartMoves();
      cur = c;
      // Fails restarts at 1, not 0: with maxFails 3 the first improvement allows two more failed
      // moves, while the start allowed three.
      fails = 1;
    }
    else if( isBetterSolution(cur, c) )
    {
      // A worse move is undone; an equal one is kept, so the descent can drift across plateaus.
      ZorMarkEnd(mark, true);
      fails++;
    }
    else
    {
      /* equal cost: kept, but no improvement */
      ZorMarkEnd(mark, false);
      fails++;
    }
    if( fails >= maxFails || !ok )
      break;
  }
  return soln;
}

ZOR_SOLN descent2(ZOR_SOLN soln, ZOR_SOLN ref, ZOR_INSTANCE ins, int maxFails,
  Config &config)
{
  zor_cost refCost = ZorSolnCost(ref), cur = ZorSolnCost(soln);
  if( maxFails <= 0 )
    return soln;
  int fails = 0;
  while( config.getRemainingTime() > 0 )
  {
    // Worse moves are undone by keeping this copy, so the handle returned may differ from the one
    // passed in, which is then deleted.
    ZOR_SOLN before = ZorSolnCopy(soln);
    int kind = 0;
    bool ok = generateNeighbor(soln, ins, kind);
    zor_cost c = ZorSolnCost(soln);
    if( isBetterSolution(c, cur) )
    {
      ZorSolnDelete(before);
      if( isBetterSolution(c, refCost) )
        printToLog(soln, config, kind, fails, 0);
      restartMoves();
      cur = c;
      fails = 1;
    }
    else if( isBetterSolution(cur, c) )
    {
      ZorSolnDelete(soln);
      soln = before;
      fails++;
    }
    else
    {
      ZorSolnDelete(before);
      fails++;
    }
    if( fails >= maxFails || !ok )
      break;
  }
  return soln;
}

/*****************************************************************************/
/*                                                                           */
/*  Simulated annealing                                                      */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN simulatedAnnealing(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  ZOR_SOLN best = ZorSolnCopy(soln);
  double temp = config.saTempini;
  // Starting at -1 gives saReheats + 1 cooling cycles: with saReheats 5, the loop runs while
  // reheats goes from -1 to 4 and stops after the sixth reheat.
  int reheats = -1;
  while( reheats < config.saReheats && TimeGatesOpen(config) )
  {
    /* one temperature level */
    int j = 0;
    restartMoves();
    while( j < config.saMax && TimeGatesOpen(config) )
    {
      int kind = 0;
      // j counts moves at this temperature and is reset at each new best, so a level lasts saMax
      // moves after its last new best.
      j++;
      zor_cost c0 = ZorSolnCost(soln);
      ZOR_MARK mark = ZorMarkBegin(soln);
      generateNeighbor(soln, ins, kind);
      // Example: equal hard costs, soft up by 5, best (0, 500): delta is 5 / 500 = 0.01, which at
      // temp 1 passes when exp(-0.01), about 0.99, exceeds p.
      zor_cost c1 = ZorSolnCost(soln), cb = ZorSolnCost(best);

      /* only the soft difference is scaled by the best combined cost; with
         a best of (0, 0) it becomes an infinity or NaN, so that only
         moves that lower the soft cost pass */
      double delta = ((double) ZorHardCost(c1) - ZorHardCost(c0)) * 10000.0 +
        ((double) ZorSoftCost(c1) - ZorSoftCost(c0)) /
          ((double) ZorHardCost(cb) * 10000.0 + ZorSoftCost(cb));
      // p lies in [0.00001, 1], so a move whose acceptance value is 1 or more always passes.
      double p = (MRand() % 100000 + 1) / 100000.0;
      // Delta 0 covers equal costs, which are kept as well.
      if( delta <= 0 )
      {
        ZorMarkEnd(mark, false);
        if( isBetterSolution(soln, best) )
        {
          restartMoves();
          ZorSolnDelete(best);
          best = ZorSolnCopy(soln);
          printToLog(soln, config, kind, j, temp);
          j = 0;
        }
      }
      else if( exp(-delta / temp) > p )
      {
        // A worse move kept by chance also restarts the generators, as an improvement does.
        ZorMarkEnd(mark, false);
        restartMoves();
      }
      else
        ZorMarkEnd(mark, true);
    }

    temp = temp * config.saAlpha;
    // Reheating restarts from a copy of the best, discarding the working solution.
    if( temp <= config.saTempmin )
    {
      /* reheat from the best solution */
      char buf[100];
      temp = config.saTempini;
      reheats++;
      ZorSolnDelete(soln);
      soln = ZorSolnCopy(best);
      snprintf(buf, sizeof(buf), "Reaquecendo (time: %d)\n",
        config.getRunTime());
      PrintLine(buf);
    }
  }
  // The solution given by the caller is deleted here or at the first reheat; only the copy in best
  // survives.
  ZorSolnDelete(soln);
  return best;
}

/*****************************************************************************/
/*                                                                           */
/*  Iterated local search                                                    */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN ils(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  // Descent changes soln in place and returns it, so cur is the caller's solution until it is
  // deleted.
  ZOR_SOLN cur = descent(soln, soln, ins, config.blMax, config);
  ZOR_SOLN best = ZorSolnCopy(cur);
  int level = config.ilsPertini, fails = 0, changes = 0;
  // changes counts stagnation steps and bounds the search to ilsIters of them.
  while( TimeGatesOpen(config) && changes < config.ilsIters )
  {
    /* perturb with Kempe-chain moves, outside any mark */
    char buf[200];
    restartMoves();
    for( int i = 0; i < level; i++ )
    {
      int kind = 7;
      generateNeighbor(cur, ins, kind);
    }
    zor_cost c = ZorSolnCost(cur);
    snprintf(buf, sizeof(buf),
      "PERTURBED Level %d Hard cost: %d   Soft cost: %d\n", level,
      ZorHardCost(c), ZorSoftCost(c));
    PrintLine(buf);

    // Descent is measured against best's cost, so only moves beating the best are printed.
    cur = descent(cur, best, ins, config.blMax, config);
    if( isBetterSolution(cur, best) )
    {
      ZorSolnDelete(best);
      best = ZorSolnCopy(cur);
      level = config.ilsPertini;
      fails = 0;
    }
    else
    {
      ZorSolnDelete(cur);
      cur = ZorSolnCopy(best);
      fails++;
    }
    if( fails >= config.ilsMax )
    {
      /* stagnation: a stronger perturbation until the next improvement */
      changes++;
      fails = 0;
      // Example: ilsPertini 2 and ilsPertmax 5 give level 3; the level stays there at later
      // stagnations until an improvement resets it.
      level = (config.ilsPertini + 1) % (config.ilsPertmax + 1);
    }
  }
  ZorSolnDelete(cur);
  return best;
}
