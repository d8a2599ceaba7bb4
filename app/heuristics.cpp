/*
 * heuristics.cpp - what the searches share (comparing solutions on
 * (hard cost, soft cost), hard first; the log line; the two time gates),
 * sorting a population, and runAlgorithm, which chooses a search by name.
 *
 * The searches run while two time gates are open: time remains before the
 * run's limit, and fewer than algTimelimit seconds have passed since
 * algStart.  The searches themselves are in neighbourhoods.cpp,
 * local_search.cpp, neighbourhood_searches.cpp, late_acceptance.cpp and
 * population_searches.cpp.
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
/*  Comparing and reporting                                                  */
/*                                                                           */
/*****************************************************************************/

bool isBetterSolution(zor_cost a, zor_cost b)
{
  return ZorHardCost(a) < ZorHardCost(b) ||
    (ZorHardCost(a) == ZorHardCost(b) && ZorSoftCost(a) < ZorSoftCost(b));
}

bool isBetterSolution(ZOR_SOLN a, ZOR_SOLN b)
{
  return isBetterSolution(ZorSolnCost(a), ZorSolnCost(b));
}

bool isBetterSolution(ZOR_SOLN a, zor_cost b)
{
  return isBetterSolution(ZorSolnCost(a), b);
}

/* Writes text to the standard output in one call, so that lines of
   several search threads never interleave. */
void PrintLine(const char *text)
{
  fputs(text, stdout);
  fflush(stdout);
}

void printToLog(ZOR_SOLN soln, Config &config, int kind, int it, double temp)
{
  char buf[200];
  zor_cost c = ZorSolnCost(soln);
  int len =
    snprintf(buf, sizeof(buf), "*** time: %-6d fo: %2d, %-6d n: %-6d it: %-6d",
      config.getRunTime(), ZorHardCost(c), ZorSoftCost(c), kind, it);
  if( temp != 0 )
    len += snprintf(buf + len, sizeof(buf) - len, " temp: %-3.3lf", temp);
  snprintf(buf + len, sizeof(buf) - len, "\n");
  PrintLine(buf);
}

/* Time remains before the run's limit, and fewer than algTimelimit
   seconds have passed since algStart. */
bool TimeGatesOpen(const Config &config)
{
  return config.getRemainingTime() > 0 &&
    (long long) time(NULL) - config.algStart < config.algTimelimit;
}

/* Sorts solns[lo .. hi] around the first element. */
static void QuickSortRange(ZOR_SOLN *solns, int lo, int hi)
{
  if( lo >= hi )
    return;
  ZOR_SOLN pivot = solns[lo];
  int last = lo;
  for( int i = lo + 1; i <= hi; i++ )
    if( isBetterSolution(solns[i], pivot) )
      std::swap(solns[++last], solns[i]);
  std::swap(solns[lo], solns[last]);
  QuickSortRange(solns, lo, last - 1);
  QuickSortRange(solns, last + 1, hi);
}

void quickSort(int count, ZOR_SOLN *solns)
{
  QuickSortRange(solns, 0, count - 1);
}

/*****************************************************************************/
/*                                                                           */
/*  Choosing by name                                                         */
/*                                                                           */
/*****************************************************************************/

/* The default of -sa_reheats, which the hybrids read as "not given" and
   replace with their own number of reheats. */
static const int kSaReheatsUnset = 99999999;

/* The hybrids start with annealing, which must hand over after a bounded
   number of reheats unless the command line chose a number. */
static bool IsHybrid(const std::string &algorithm)
{
  return algorithm == "SA-ILS" || algorithm == "SA-LAHC" ||
    algorithm == "SA-sf-LAHC";
}

ZOR_SOLN runAlgorithm(const std::string &algorithm, ZOR_SOLN soln,
  Config &config)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  if( IsHybrid(algorithm) && config.saReheats == kSaReheatsUnset )
    config.saReheats = 5;
  if( algorithm == "DM" )
    return descent(soln, soln, ins, config.blMax, config);
  if( algorithm == "SA" )
    return simulatedAnnealing(soln, ins, config);
  if( algorithm == "ILS" )
    return ils(soln, ins, config);
  if( algorithm == "SA-ILS" )
    return ils(simulatedAnnealing(soln, ins, config), ins, config);
  if( algorithm == "RVNS" )
    return rvns(soln, ins, config);
  if( algorithm == "VNS" )
    return vns(soln, ins, config);
  if( algorithm == "SVND" )
    return svnd(soln, ins, config);
  if( algorithm == "SVNS" )
    return svnsHMT(soln, ins, config);
  if( algorithm == "LAHC" )
    return lahc(soln, ins, config);
  if( algorithm == "sf-LAHC" )
    return sfLahc(soln, ins, config);
  if( algorithm == "SA-LAHC" )
    return lahc(simulatedAnnealing(soln, ins, config), ins, config);
  if( algorithm == "SA-sf-LAHC" )
    return sfLahc(simulatedAnnealing(soln, ins, config), ins, config);
  if( algorithm == "MA" )
  {
    /* the population: the solution and copies of it, with room for one
       generation's offspring */
    const int n = config.gaPopsize;
    std::vector<ZOR_SOLN> pop(2 * n + 1, NULL);
    pop[0] = soln;
    for( int i = 1; i < n; i++ )
      pop[i] = ZorSolnCopy(soln);
    ZOR_SOLN res = memeticAlgorithms(pop.data(), ins, config);
    for( int i = 1; i < n; i++ )
      ZorSolnDelete(pop[i]);
    return res;
  }
  return soln;
}
