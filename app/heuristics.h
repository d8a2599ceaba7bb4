/*
 * heuristics.h - the metaheuristics the run driver can call by name, the
 * move generators they share, and the one move step they all use.
 *
 * Every metaheuristic takes a solution, its instance and the run's Config
 * and returns the solution that replaces the one it was given (which it
 * may have deleted).  A trial move is made inside a mark by
 * generateNeighbor; the caller reads the cost and ends the mark with or
 * without undo.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 */
#ifndef ZOR_HEURISTICS_HEADER_FILE
#define ZOR_HEURISTICS_HEADER_FILE

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "config/config.h"
#include "app/moves.h"
#include "zor/base/mrand.h"
#include "zor/zor.h"

/*****************************************************************************/
/*                                                                           */
/*  The move generators                                                      */
/*                                                                           */
/*****************************************************************************/

/* One generator per neighbourhood kind, sized by configureMoves: 1 two
   meets to swap, 2 two tasks to swap, 3 a task and a resource, 4 two meets
   to block-swap, 5 a meet and a time, 6 a resource (kind 6 changes
   nothing), 7 two times (kind 7 draws its times itself).
   Each thread has its own set: a search thread starts from a copy of the
   set of the thread that started it (adoptMoves), so no thread draws
   from another's and a trial move takes no lock. */

/* The neighbourhood kinds by name, numbered as the thresholds, the
   generators and generateNeighbor number them. */
const int kKindSwapMeets = 1;
const int kKindSwapTasks = 2;
const int kKindMoveTaskResource = 3;
const int kKindBlockSwapMeets = 4;
const int kKindMoveMeetTime = 5;
const int kKindPermuteResource = 6; /* changes nothing */
const int kKindKempeTimes = 7;
const int kFirstKind = kKindSwapMeets;
const int kLastKind = kKindKempeTimes;

extern thread_local MoveSwap swapMeet;
extern thread_local MoveSwap swapTask;
extern thread_local MoveRealloc reallocTaskResource;
extern thread_local MoveSwap swapMeetBlock;
extern thread_local MoveRealloc reallocMeetTime;
extern thread_local MoveRealloc reallocPermutResource;
extern thread_local MoveSwap swapKempeTimes;

/* A copy of one thread's seven generators. */
struct MoveSet {
  MoveSwap swapMeet;
  MoveSwap swapTask;
  MoveRealloc reallocTaskResource;
  MoveSwap swapMeetBlock;
  MoveRealloc reallocMeetTime;
  MoveRealloc reallocPermutResource;
  MoveSwap swapKempeTimes;
};

/* A copy of the calling thread's generators; the calling thread's
   generators become copies of those of moves. */
MoveSet captureMoves();
void adoptMoves(const MoveSet &moves);

/* Cumulative thresholds out of 10000 of kinds 1 to 7 (entry 0 unused);
   set by configureMoves before any search thread starts, then only read. */
extern int neighbors[8];

/* The calls of generateNeighbor on the calling thread (trial moves). */
extern thread_local long long trialMoves;

/* Sets config.hasAssignResource from the instance, the kind thresholds by
   it, and sizes the seven generators for soln.  configureMoves2 does the
   same. */
void configureMoves(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config);
void configureMoves2(ZOR_SOLN soln, ZOR_INSTANCE ins,
  Config &config); /* unreached */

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
typedef std::map<int, std::map<int, int>> ConflictsGraph;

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
ZOR_SOLN permutResource(ZOR_SOLN soln, ZOR_INSTANCE ins,
  ZOR_RESOURCE r); /* unreached */

/*****************************************************************************/
/*                                                                           */
/*  Descent, simulated annealing and iterated local search                   */
/*                                                                           */
/*****************************************************************************/

/* Lower hard cost, or equal hard cost and lower soft cost. */
bool isBetterSolution(zor_cost a, zor_cost b);
bool isBetterSolution(ZOR_SOLN a, ZOR_SOLN b);
bool isBetterSolution(ZOR_SOLN a, zor_cost b); /* unreached */

/* The progress line of a new best, written in one call:
   "*** time: %-6d fo: %2d, %-6d n: %-6d it: %-6d", then
   " temp: %-3.3lf" when temp is not 0, then a line end. */
void printToLog(ZOR_SOLN soln, Config &config, int kind, int it, double temp);

/* First-improvement descent over random moves: stops after maxFails
   moves without improvement or when a generator runs dry.  Improvements
   on ref's cost (taken at entry) are printed and move algStart.  Returns
   soln, changed in place.  descent2 undoes worse moves by copies instead
   of marks, checks only the run's time limit and leaves algStart. */
ZOR_SOLN descent(ZOR_SOLN soln, ZOR_SOLN ref, ZOR_INSTANCE ins, int maxFails,
  Config &config);
ZOR_SOLN descent2(ZOR_SOLN soln, ZOR_SOLN ref, ZOR_INSTANCE ins, int maxFails,
  Config &config); /* unreached */

/* Simulated annealing with reheats; deletes soln and returns a copy of
   the best solution found. */
ZOR_SOLN simulatedAnnealing(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config);

/* Iterated local search perturbing with Kempe-chain moves; returns a copy
   of the best solution found and deletes its working solution. */
ZOR_SOLN ils(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config);

/*****************************************************************************/
/*                                                                           */
/*  Variable neighbourhood searches                                          */
/*                                                                           */
/*****************************************************************************/

/* The neighbourhood walks go through kinds 1 to 7 in order, skipping kind
   6 always and kinds 2 and 3 unless config.hasAssignResource is 1, and go
   back to kind 1 after every improvement. */

/* Reduced variable neighbourhood search: one random move of each kind,
   kept when it improves.  Returns soln, changed in place. */
ZOR_SOLN rvns(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config);

/* Variable neighbourhood search: a move of each kind followed by a
   descent, kept when together they improve.  Deletes soln and returns a
   copy of the best solution found. */
ZOR_SOLN vns(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config);

/* Sequential variable neighbourhood descent: up to vnsMax moves of each
   of kinds 1 to 5, improving and equal ones kept.  Returns soln, changed
   in place. */
ZOR_SOLN svnd(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config);

/* One search thread of svnsHMT.  The thread owns threadSoln and its own
   copy of the settings; the instance is shared, read only.  done is set
   (with release order) once threadSoln holds the thread's result.  The
   thread draws from its own generators and random numbers, starting from
   threadMoves and threadRand, and leaves their final states there, with
   its count of trial moves in threadTrialMoves, when it ends. */
struct SvnsThreadData {
  int threadId;
  std::atomic<bool> done;
  ZOR_SOLN threadSoln;
  ZOR_INSTANCE threadInstance;
  Config threadConfig;
  MoveSet threadMoves;
  MRandState threadRand;
  long long threadTrialMoves;
};

/* The skewed search of one thread: from data->threadSoln, on a local copy
   of data->threadConfig.  A solution that is not better than the best is
   still kept when it lies far enough, in changed meet times, from the
   solution before the move.  Stores a copy of the best found in
   data->threadSoln (deleting the solution it started from), sets done and
   returns that copy. */
ZOR_SOLN svnsH2(SvnsThreadData *data);

/* The multi-threaded skewed search: config.threads threads (at least one)
   each run svnsH2 on its own copy of soln and of config, and of the
   calling thread's generators.  Thread 0 continues the calling thread's
   random numbers, the others start from seeds drawn from a copy of them;
   afterwards the calling thread continues from thread 0's generators and
   numbers, so that one thread gives what a search on the calling thread
   would.  Deletes soln and returns a copy of the best thread's result
   (the lowest-numbered of equals); svnsTrialMoves then holds the trial
   moves of all its threads together. */
ZOR_SOLN svnsHMT(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config);
extern std::atomic<long long> svnsTrialMoves;

/* Single-threaded skewed searches on the caller's settings.  svns accepts
   by the trend of the costs, svnsH by svnsH2's test.  Each deletes soln
   and returns a copy of the best solution found. */
ZOR_SOLN svns(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config);  /* unreached */
ZOR_SOLN svnsH(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config); /* unreached */

/*****************************************************************************/
/*                                                                           */
/*  Late acceptance hill climbing                                            */
/*                                                                           */
/*****************************************************************************/

/* Each works on a copy of soln and accepts a random move when its cost is
   no worse than the cost the search had lahcL steps earlier, or no worse
   than before the move.  The best is at first soln itself and becomes a
   new copy at each new best, so the caller gets back either its own
   solution, untouched, or a new one (soln then deleted). */
ZOR_SOLN lahc(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config);

/* lahc that puts back the history saved at its last new best after
   lahcMax steps without one, printing "Recuperou vetor". */
ZOR_SOLN sfLahc(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config);

/* lahc accepting equal hard cost only with a strictly lower soft cost
   than the history, and rewriting the history only downwards. */
ZOR_SOLN asLahc(ZOR_SOLN soln, ZOR_INSTANCE ins,
  Config &config); /* unreached */

/* lahc whose history position counts the steps since the last new best,
   and which stops after lahcMax of them. */
ZOR_SOLN unknownLahcTry2(ZOR_SOLN soln, ZOR_INSTANCE ins,
  Config &config); /* unreached */

/* lahc with a history seeded by single random moves from the start; after
   lahcMax steps without a new best it descends, prints "Recalculou vetor"
   and puts the seeded history back. */
ZOR_SOLN unknownLahcTry(ZOR_SOLN soln, ZOR_INSTANCE ins,
  Config &config); /* unreached */

/*****************************************************************************/
/*                                                                           */
/*  Memetic algorithm                                                        */
/*                                                                           */
/*****************************************************************************/

/* A population is an array of 2 * gaPopsize + 1 solutions: the members in
   places 0 to gaPopsize - 1, then room for one generation's offspring.
   It owns its members. */

/* Evolves the population for gaIter generations while time remains and
   returns its place 0, the best solution of the last selection. */
ZOR_SOLN memeticAlgorithms(ZOR_SOLN *pop, ZOR_INSTANCE ins, Config &config);

/* Members 0 to n - 1 each become ils of simulatedAnnealing of themselves,
   after a "Soln %d" line. */
void localSearch(ZOR_SOLN *pop, int n, ZOR_INSTANCE ins, Config &config);

/* Pairs (j, j + n/2) for j = 0, 2, 4, ..., each with the probability;
   pairs has room for n + 1 indexes and ends with -1 when not full. */
void pairing(ZOR_SOLN *pop, int *pairs, int n, double probability);

/* Two offspring per pair, in places n, n + 1, ..., exchanging the times
   of meets of one event with the probability; returns their number. */
int crossover(ZOR_SOLN *pop, int *pairs, int n, double probability);

/* Each of places 1 to count - 1, with the probability, swaps two random
   tasks or two random meets. */
void mutation(ZOR_SOLN *pop, int count, double probability);

/* Fills buffer's n places with copies: the best of the n + c solutions,
   then winners of binary tournaments among the last n. */
void selection(ZOR_SOLN *pop, ZOR_SOLN *buffer, int n, int c);

/* Replaces members 0 to n - 1 by the buffer's solutions. */
void updateDataStructures(ZOR_SOLN *pop, ZOR_SOLN *buffer, int n);

/* One line "%d - %d %d" per member: index, hard cost, soft cost. */
void printPopulation(ZOR_SOLN *pop, int n);

/* An evolution strategy over esMu members with esLambda offspring per
   generation (up to 1000 generations); esSelection only compares costs
   and leaves the population unchanged.  Returns place 0. */
ZOR_SOLN evolutionaryStrategies(ZOR_SOLN *pop, ZOR_INSTANCE ins,
  Config &config); /* unreached */
void esSelection(ZOR_SOLN *pop, ZOR_SOLN *offspring, int mu,
  int lambda); /* unreached */

/* Sorts solns[0 .. count - 1] by (hard cost, soft cost), ascending. */
void quickSort(int count, ZOR_SOLN *solns); /* unreached */

/* Runs the metaheuristic named algorithm (exact name) from soln and
   returns the solution that replaces soln (soln itself when the name
   matches no metaheuristic that this program holds). */
ZOR_SOLN runAlgorithm(const std::string &algorithm, ZOR_SOLN soln,
  Config &config);

#endif
