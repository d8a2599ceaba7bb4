/*
 * population_searches.cpp - the memetic algorithm and the evolution
 * strategy over a population of solutions.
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
/*  Memetic algorithm                                                        */
/*                                                                           */
/*****************************************************************************/

void localSearch(ZOR_SOLN *pop, int n, ZOR_INSTANCE ins, Config &config)
{
  // Each of the first n members is improved in place: simulated annealing runs first and its
  // result is handed to iterated local search, and the final solution is stored back in pop[i].
  for( int i = 0; i < n; i++ )
  {
    char buf[50];
    snprintf(buf, sizeof(buf), "Soln %d\n", i + 1);
    PrintLine(buf);
    pop[i] = simulatedAnnealing(pop[i], ins, config);
    pop[i] = ils(pop[i], ins, config);
  }
}

void pairing(ZOR_SOLN *pop, int *pairs, int n, double probability)
{
  // The probability becomes a threshold in thousandths, so 0.8 gives p = 800 and a pair is taken
  // when MRand() % 1000 is 0 to 799. Member j is paired with j + half for even j only: for n = 10,
  // half = 5, the candidates are (0,5), (2,7) and (4,9).
  int p = (int) (probability * 1000), len = 0, half = n / 2;
  for( int j = 0; j + half < n; j += 2 )
  {
    int r = MRand() % 1000;
    if( p > r )
    {
      MAssert(len + 2 <= n + 1, "pairing: no room for a pair");
      pairs[len++] = j;
      pairs[len++] = j + half;
    }
  }
  // The -1 is the end marker crossover stops at; it is written only when the n + 1 entries of
  // pairs are not all filled.
  if( len < n + 1 )
    pairs[len] = -1;
}

/* The first position after j at which child's meet belongs to an event
   with Id id, or -1; meets without an event are passed over. */
static int PartnerMeet(ZOR_SOLN child, int j, const char *id)
{
  // Only later positions are scanned, so a meet's partner is found from the first meet of the two.
  for( int m = j + 1; m < ZorSolnMeetCount(child); m++ )
  {
    ZOR_EVENT_IN_SOLN es = ZorMeetEventInSoln(ZorSolnMeet(child, m));
    if( es != NULL && strcmp(ZorEventInSolnId(es), id) == 0 )
      return m;
  }
  return -1;
}

// Pair k writes copies of its two parents to pop[n + 2k] and pop[n + 2k + 1], so pop needs room
// past its n members; the result is the number of children, e.g. 3 pairs give 6.
int crossover(ZOR_SOLN *pop, int *pairs, int n, double probability)
{
  int k = 0;
  // Stops at the -1 from pairing or when the pair would run past the n + 1 entries of pairs.
  for( ; 2 * k + 1 < n + 1 && pairs[2 * k] != -1; k++ )
  {
    ZOR_SOLN c1 = ZorSolnCopy(pop[pairs[2 * k]]);
    ZOR_SOLN c2 = ZorSolnCopy(pop[pairs[2 * k + 1]]);
    pop[n + 2 * k] = c1;
    pop[n + 2 * k + 1] = c2;

    /* each child's meet j trades times with the next meet of its event */
    for( int j = 0; j < ZorSolnMeetCount(c1); j++ )
      if( probability * 1000 > MRand() % 1000 )
      {
        ZOR_EVENT_IN_SOLN es = ZorMeetEventInSoln(ZorSolnMeet(c1, j));
        // A meet without an event ends this child's trades at once, unlike PartnerMeet, which
        // passes over such meets.
        if( es == NULL )
          break;
        int m = PartnerMeet(c1, j, ZorEventInSolnId(es));
        if( m >= 0 )
        {
          ZorMeetSwap(ZorSolnMeet(c1, j), ZorSolnMeet(c1, m));
          // c2 repeats c1's swap at the same positions j and m, but only when it has a meet at m.
          if( m < ZorSolnMeetCount(c2) )
            ZorMeetSwap(ZorSolnMeet(c2, j), ZorSolnMeet(c2, m));
        }
      }
  }
  return 2 * k;
}

void mutation(ZOR_SOLN *pop, int count, double probability)
{
  // Index 0 is never mutated; count is the parents and children together, n + c.
  for( int i = 1; i < count; i++ )
  {
    if( !(probability * 1000 > MRand() % 1000) )
      continue;
    ZOR_SOLN soln = pop[i];
    // About half of the chosen members swap two tasks and the rest two meets; a and b may be
    // equal, and a task swap is dropped if either task is a cycle task.
    if( MRand() % 1000 >= 500 )
    {
      int tc = ZorSolnTaskCount(soln);
      if( tc == 0 )
        continue;
      int a = MRand() % tc, b = MRand() % tc;
      ZOR_TASK t1 = ZorSolnTask(soln, a), t2 = ZorSolnTask(soln, b);
      if( !ZorTaskIsCycleTask(t1) && !ZorTaskIsCycleTask(t2) )
        ZorTaskSwap(t1, t2);
    }
    else
    {
      int mc = ZorSolnMeetCount(soln);
      if( mc == 0 )
        continue;
      int a = MRand() % mc, b = MRand() % mc;
      ZorMeetSwap(ZorSolnMeet(soln, a), ZorSolnMeet(soln, b));
    }
  }
}

void selection(ZOR_SOLN *pop, ZOR_SOLN *buffer, int n, int c)
{
  /* elitism: the first of the cheapest */
  int best = 0;
  // buffer[0] becomes a copy of the best of all n + c; best moves only when isBetterSolution
  // prefers the later one.
  for( int i = 1; i < n + c; i++ )
    if( isBetterSolution(pop[i], pop[best]) )
      best = i;
  buffer[0] = ZorSolnCopy(pop[best]);

  /* binary tournaments among the last n of the n + c */
  for( int i = 1; i < n; i++ )
  {
    int a = MRand();
    int b = MRand();
    // a % n plus c ranges over c to c + n - 1: with n = 10 and c = 6, indices 6 to 15, the last 10
    // of 16.
    ZOR_SOLN s1 = pop[c + a % n], s2 = pop[c + b % n];
    buffer[i] = ZorSolnCopy(isBetterSolution(s1, s2) ? s1 : s2);
  }
}

void updateDataStructures(ZOR_SOLN *pop, ZOR_SOLN *buffer, int n)
{
  for( int i = 0; i < n; i++ )
  {
    // The old member is freed and buffer's copy moved in; clearing buffer leaves each solution
    // with one holder.
    ZorSolnDelete(pop[i]);
    pop[i] = buffer[i];
    buffer[i] = NULL;
  }
}

void printPopulation(ZOR_SOLN *pop, int n)
{
  for( int i = 0; i < n; i++ )
  {
    char buf[100];
    zor_cost c = ZorSolnCost(pop[i]);
    snprintf(buf, sizeof(buf), "%d - %d %d\n", i, ZorHardCost(c),
      ZorSoftCost(c));
    PrintLine(buf);
  }
}

ZOR_SOLN memeticAlgorithms(ZOR_SOLN *pop, ZOR_INSTANCE ins, Config &config)
{
  const int n = config.gaPopsize;
  std::vector<int> pairs(n + 1, -1);
  std::vector<ZOR_SOLN> buffer(n, NULL);
  // Ends after gaIter generations, when under a second remains, or when wall time since algStart
  // reaches algTimelimit.
  for( int g = 0; g < config.gaIter && config.getRemainingTime() >= 1 &&
       (long long) time(NULL) - config.algStart < config.algTimelimit;
       g++ )
  {
    localSearch(pop, n, ins, config);
    pairing(pop, pairs.data(), n, config.gaProbcross);
    int c = crossover(pop, pairs.data(), n, config.gaProbswap);
    // The first generation gets no mutation.
    if( g >= 1 )
      mutation(pop, n + c, config.gaProbmut);
    selection(pop, buffer.data(), n, c);

    /* nothing reads the offspring once the selected copies are taken */
    for( int i = n; i < n + c; i++ )
    {
      ZorSolnDelete(pop[i]);
      pop[i] = NULL;
    }
    updateDataStructures(pop, buffer.data(), n);
    printPopulation(pop, n);
  }
  // pop[0] is the elitist copy, the best of the last generation's parents and children.
  return pop[0];
}

void esSelection(ZOR_SOLN *pop, ZOR_SOLN *offspring, int mu, int lambda)
{
  /* the better cost each member could have had, in scratch tables */
  std::vector<int> hard(mu), soft(mu);
  // The tables start at each member's cost and drop to any offspring cost isBetterSolution
  // prefers; pop and offspring are only read.
  for( int m = 0; m < mu; m++ )
  {
    zor_cost c = ZorSolnCost(pop[m]);
    hard[m] = ZorHardCost(c);
    soft[m] = ZorSoftCost(c);
  }
  for( int o = 0; o < lambda; o++ )
  {
    zor_cost c = ZorSolnCost(offspring[o]);
    for( int m = 0; m < mu; m++ )
      if( isBetterSolution(c, ZorCost(hard[m], soft[m])) )
      {
        hard[m] = ZorHardCost(c);
        soft[m] = ZorSoftCost(c);
      }
  }
}

ZOR_SOLN evolutionaryStrategies(ZOR_SOLN *pop, ZOR_INSTANCE ins, Config &config)
{
  const int mu = config.esMu, lambda = config.esLambda;
  std::vector<ZOR_SOLN> offspring(lambda, NULL);
  for( int g = 0; g < 1000 && config.getRemainingTime() > 0; g++ )
  {
    for( int o = 0; o < lambda; o++ )
    {
      // Each offspring copies a random member and takes one neighbour move of kind 0; kind is
      // reset for each call since generateNeighbor takes it by reference.
      offspring[o] = ZorSolnCopy(pop[MRand() % mu]);
      int kind = 0;
      generateNeighbor(offspring[o], ins, kind);
    }
    esSelection(pop, offspring.data(), mu, lambda);
    printPopulation(pop, mu);
    for( int o = 0; o < lambda; o++ )
    {
      ZorSolnDelete(offspring[o]);
      offspring[o] = NULL;
    }
  }
  return pop[0];
}
