/*
 * late_acceptance.cpp - late acceptance hill climbing and its variants.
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
/*  Late acceptance hill climbing                                            */
/*                                                                           */
/*****************************************************************************/

/* The costs of the last lahcL steps, hard and soft apart. */
struct LahcHistory {
  std::vector<int> hard, soft;

  LahcHistory(int len, zor_cost c)
    : hard(len, ZorHardCost(c)),
      soft(len, ZorSoftCost(c))
  {}

  void set(int v, zor_cost c)
  {
    hard[v] = ZorHardCost(c);
    soft[v] = ZorSoftCost(c);
  }

  /* c is lower than entry v (strictly lower soft cost at equal hard) */
  bool lower(int v, zor_cost c) const
  {
    return ZorHardCost(c) < hard[v] ||
      (ZorHardCost(c) == hard[v] && ZorSoftCost(c) < soft[v]);
  }

  /* c is not higher than entry v */
  bool notHigher(int v, zor_cost c) const
  {
    return ZorHardCost(c) < hard[v] ||
      (ZorHardCost(c) == hard[v] && ZorSoftCost(c) <= soft[v]);
  }
};

/* The length of the history: lahcL, at least 1. */
static int LahcLength(const Config &config)
{
  MAssert(config.lahcL >= 1, "late acceptance: lahcL %d < 1", config.lahcL);
  return config.lahcL;
}

/* Takes cur as the new best when it is one: *best is deleted and becomes
   a copy of cur, the progress line is printed and algStart moves.  True
   when it was one. */
static bool LahcNewBest(ZOR_SOLN cur, ZOR_SOLN *best, Config &config, int kind)
{
  if( !isBetterSolution(cur, *best) )
    return false;
  ZorSolnDelete(*best);
  *best = ZorSolnCopy(cur);
  printToLog(cur, config, kind, 0, 0);
  config.algStart = (int) time(NULL);
  return true;
}

/* The acceptance rules of the late acceptance searches. */
enum LahcRule {
  LAHC_NOT_HIGHER,
  LAHC_LOWER
};

/* One step: a random move on cur, kept when its cost is not higher (or,
   by the lower rule, lower) than history entry v, or no worse than
   before the move.  Returns the kind of the move made in *kind, and
   whether the move was kept. */
static bool LahcStep(ZOR_SOLN cur, ZOR_INSTANCE ins, const LahcHistory &hist,
  int v, LahcRule rule, int *kind)
{
  zor_cost prev = ZorSolnCost(cur);
  ZOR_MARK mark = ZorMarkBegin(cur);
  *kind = 0;
  generateNeighbor(cur, ins, *kind);
  zor_cost c = ZorSolnCost(cur);
  bool accept =
    (rule == LAHC_LOWER ? hist.lower(v, c) : hist.notHigher(v, c)) || c <= prev;
  ZorMarkEnd(mark, !accept);
  if( accept )
    restartMoves();
  return accept;
}

ZOR_SOLN lahc(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  const int len = LahcLength(config);
  ZOR_SOLN cur = ZorSolnCopy(soln), best = soln;
  LahcHistory hist(len, ZorSolnCost(cur));
  int i = 0;
  while( TimeGatesOpen(config) )
  {
    int kind, v = i;
    if( LahcStep(cur, ins, hist, v, LAHC_NOT_HIGHER, &kind) )
      LahcNewBest(cur, &best, config, kind);
    hist.set(v, ZorSolnCost(cur));
    i = (i + 1) % len;
  }
  ZorSolnDelete(cur);
  return best;
}

ZOR_SOLN sfLahc(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  const int len = LahcLength(config);
  ZOR_SOLN cur = ZorSolnCopy(soln), best = soln;
  LahcHistory hist(len, ZorSolnCost(cur)), saved = hist;
  int i = 0, sinceBest = 0;
  while( TimeGatesOpen(config) )
  {
    int kind, v = i;
    sinceBest++;
    bool newBest = LahcStep(cur, ins, hist, v, LAHC_NOT_HIGHER, &kind) &&
      LahcNewBest(cur, &best, config, kind);
    hist.set(v, ZorSolnCost(cur));
    if( newBest )
    {
      saved = hist;
      sinceBest = 0;
    }
    else if( sinceBest >= config.lahcMax )
    {
      /* stagnation: back to the history of the last new best */
      PrintLine("Recuperou vetor\n");
      hist = saved;
      sinceBest = 0;
    }
    i = (i + 1) % len;
  }
  ZorSolnDelete(cur);
  return best;
}

ZOR_SOLN asLahc(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  const int len = LahcLength(config);
  ZOR_SOLN cur = ZorSolnCopy(soln), best = soln;
  LahcHistory hist(len, ZorSolnCost(cur));
  int i = 0;
  while( TimeGatesOpen(config) )
  {
    int kind, v = i;
    if( LahcStep(cur, ins, hist, v, LAHC_LOWER, &kind) )
      LahcNewBest(cur, &best, config, kind);
    if( hist.lower(v, ZorSolnCost(cur)) )
      hist.set(v, ZorSolnCost(cur));
    i = (i + 1) % len;
  }
  ZorSolnDelete(cur);
  return best;
}

ZOR_SOLN unknownLahcTry2(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  const int len = LahcLength(config);
  ZOR_SOLN cur = ZorSolnCopy(soln), best = soln;
  LahcHistory hist(len, ZorSolnCost(cur));

  /* i counts the steps since the last new best, so that the history
     position restarts there */
  int i = 0;
  while( TimeGatesOpen(config) && i < config.lahcMax )
  {
    int kind, v = i % len;
    bool newBest = LahcStep(cur, ins, hist, v, LAHC_NOT_HIGHER, &kind) &&
      LahcNewBest(cur, &best, config, kind);
    hist.set(v, ZorSolnCost(cur));
    i = newBest ? 1 : i + 1;
  }
  ZorSolnDelete(cur);
  return best;
}

ZOR_SOLN unknownLahcTry(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  const int len = LahcLength(config);
  ZOR_SOLN cur = ZorSolnCopy(soln), best = soln;

  /* entry 0 holds the start's cost, the others each the cost one random
     move away from it */
  LahcHistory hist(len, ZorSolnCost(cur));
  for( int v = 1; v < len; v++ )
  {
    ZOR_MARK mark = ZorMarkBegin(cur);
    int kind = 0;
    generateNeighbor(cur, ins, kind);
    hist.set(v, ZorSolnCost(cur));
    ZorMarkEnd(mark, true);
  }
  const LahcHistory seeded = hist;

  int i = 0, sinceBest = 0, resets = 0;
  while( TimeGatesOpen(config) )
  {
    int kind, v = i;
    sinceBest++;
    if( LahcStep(cur, ins, hist, v, LAHC_NOT_HIGHER, &kind) &&
      LahcNewBest(cur, &best, config, kind) )
      sinceBest = 0;
    hist.set(v, ZorSolnCost(cur));
    if( sinceBest >= config.lahcMax )
    {
      /* stagnation: descend, then start again from the seeded history */
      cur = descent(cur, cur, ins, config.blMax, config);
      LahcNewBest(cur, &best, config, 0);
      PrintLine("Recalculou vetor\n");
      hist = seeded;
      sinceBest = 0;
      resets = config.lahcS > 0 ? (resets + 1) % config.lahcS : 0;
    }
    i = (i + 1) % len;
  }
  ZorSolnDelete(cur);
  return best;
}
