/*
 * heuristics.cpp - choosing the metaheuristic by name.
 *
 * The metaheuristics themselves (descent, annealing, iterated local
 * search, the neighbourhood searches, late acceptance and the memetic
 * algorithm) are not part of this program yet: every name runs none and
 * the solution passes through unchanged, as for an unknown name.
 */
#include "app/heuristics.h"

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
  if( IsHybrid(algorithm) && config.saReheats == 99999999 )
    config.saReheats = 5;
  return soln;
}
