/*
 * heuristics.h - the metaheuristics the run driver can call by name, the
 * move generators they share, and the one move step they all use.
 *
 * Every metaheuristic takes a solution, its instance and the run's Config
 * and returns the solution that replaces the one it was given (which it
 * may have deleted).  A trial move is made inside a mark by
 * generateNeighbor; the caller reads the cost and ends the mark with or
 * without undo.
 */
#ifndef ZOR_HEURISTICS_HEADER_FILE
#define ZOR_HEURISTICS_HEADER_FILE

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/moves.h"
#include "zor/zor.h"

/*****************************************************************************/
/*                                                                           */
/*  The move generators                                                      */
/*                                                                           */
/*****************************************************************************/

/* One generator per neighbourhood kind, sized by configureMoves: 1 two
   meets to swap, 2 two tasks to swap, 3 a task and a resource, 4 two meets
   to block-swap, 5 a meet and a time, 6 a resource (kind 6 changes
   nothing), 7 two times (kind 7 draws its times itself). */
extern MoveSwap swapMeet;
extern MoveSwap swapTask;
extern MoveRealloc reallocTaskResource;
extern MoveSwap swapMeetBlock;
extern MoveRealloc reallocMeetTime;
extern MoveRealloc reallocPermutResource;
extern MoveSwap swapKempeTimes;

/* Cumulative thresholds out of 10000 of kinds 1 to 7 (entry 0 unused). */
extern int neighbors[8];

/* Guards the generators: held around restartMoves, and around each test
   for a remaining move together with the draw that follows it, so that
   search threads sharing the generators never draw from a list another
   thread has just emptied. */
extern std::mutex movesMutex;

/* Sets config.hasAssignResource from the instance, the kind thresholds by
   it, and sizes the seven generators for soln.  configureMoves2 does the
   same. */
void configureMoves(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config);
void configureMoves2(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config);

/* Restarts all seven generators. */
void restartMoves();

/* A neighbourhood kind, 1 to 7, drawn by the thresholds. */
int randomNeighborhood();

/*****************************************************************************/
/*                                                                           */
/*  The move step and Kempe chains                                           */
/*                                                                           */
/*****************************************************************************/

/* Applies one random move of the given kind (1 to 7) to soln; when kind
   is 0 a kind is drawn first and written back.  False when the kind's
   generator has run dry or the kind is not 1 to 7, else true whether or
   not the solution changed. */
bool generateNeighbor(ZOR_SOLN soln, ZOR_INSTANCE ins, int &kind);

/* Meet index to its neighbours (meet index to 1), neighbours in
   increasing order; meets without a conflict are not keys. */
typedef std::map<int, std::map<int, int> > ConflictsGraph;

/* The chain of a Kempe move between the distinct times t1 and t2 (meet
   indexes, in chain order; the first lies at t1), possibly empty.  The
   solution is left as it was found. */
std::vector<int> generateConflictsGraph(ZOR_SOLN soln, ZOR_INSTANCE ins,
  ZOR_TIME t1, ZOR_TIME t2);

/* The longest simple chain from meet through graph, searched depth first
   up to depth 10 (at most 11 meets), the earlier of equal chains kept. */
std::vector<int> bfsConflictsGraph(const ConflictsGraph &graph,
  std::map<int, bool> &visited, int meet, int depth);

/* The chain search gives up after this many calls of bfsConflictsGraph in
   one move: every later call finds an empty chain.  conflictsSearchCalls
   counts them for the calling thread; generateConflictsGraph sets it to 0
   as it starts. */
const long kConflictsSearchCap = 100000;
extern thread_local long conflictsSearchCalls;

/* Tries orderings of the times of the meets of r's assigned tasks and
   ends with the cheapest one found (the ordering it started from unless
   another is strictly cheaper).  Returns soln. */
ZOR_SOLN permutResource(ZOR_SOLN soln, ZOR_INSTANCE ins, ZOR_RESOURCE r);

/*****************************************************************************/
/*                                                                           */
/*  Descent, simulated annealing and iterated local search                   */
/*                                                                           */
/*****************************************************************************/

/* Lower hard cost, or equal hard cost and lower soft cost. */
bool isBetterSolution(zor_cost a, zor_cost b);
bool isBetterSolution(ZOR_SOLN a, ZOR_SOLN b);
bool isBetterSolution(ZOR_SOLN a, zor_cost b);

/* The progress line of a new best, written in one call:
   "*** time: %-6d fo: %2d, %-6d n: %-6d it: %-6d", then
   " temp: %-3.3lf" when temp is not 0, then a line end. */
void printToLog(ZOR_SOLN soln, Config &config, int kind, int it,
  double temp);

/* First-improvement descent over random moves: stops after maxFails
   moves without improvement or when a generator runs dry.  Improvements
   on ref's cost (taken at entry) are printed and move algStart.  Returns
   soln, changed in place.  descent2 undoes worse moves by copies instead
   of marks, checks only the run's time limit and leaves algStart. */
ZOR_SOLN descent(ZOR_SOLN soln, ZOR_SOLN ref, ZOR_INSTANCE ins,
  int maxFails, Config &config);
ZOR_SOLN descent2(ZOR_SOLN soln, ZOR_SOLN ref, ZOR_INSTANCE ins,
  int maxFails, Config &config);

/* Simulated annealing with reheats; deletes soln and returns a copy of
   the best solution found. */
ZOR_SOLN simulatedAnnealing(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config);

/* Iterated local search perturbing with Kempe-chain moves; returns a copy
   of the best solution found and deletes its working solution. */
ZOR_SOLN ils(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config);

/* Runs the metaheuristic named algorithm (exact name) from soln and
   returns the solution that replaces soln (soln itself when the name
   matches no metaheuristic that this program holds). */
ZOR_SOLN runAlgorithm(const std::string &algorithm, ZOR_SOLN soln,
  Config &config);

#endif
