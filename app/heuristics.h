/*
 * heuristics.h - the metaheuristics the run driver can call by name.
 */
#ifndef ZOR_HEURISTICS_HEADER_FILE
#define ZOR_HEURISTICS_HEADER_FILE

#include <string>
#include "app/config.h"
#include "zor/zor.h"

/* Runs the metaheuristic named algorithm (exact name) from soln and
   returns the solution that replaces soln (soln itself when the name
   matches no metaheuristic that this program holds). */
ZOR_SOLN runAlgorithm(const std::string &algorithm, ZOR_SOLN soln,
  Config &config);

#endif
