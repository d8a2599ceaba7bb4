/*
 * neighbourhoods.cpp - the move generators' set-up, the move step that
 * every search uses, Kempe chains over the conflicts graph, and the
 * permutation of one resource's meet times.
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
/*  The move generators                                                      */
/*                                                                           */
/*****************************************************************************/

thread_local MoveSwap swapMeet;
thread_local MoveSwap swapTask;
thread_local MoveRealloc reallocTaskResource;
thread_local MoveSwap swapMeetBlock;
thread_local MoveRealloc reallocMeetTime;
thread_local MoveRealloc reallocPermutResource;
thread_local MoveSwap swapKempeTimes;

// Cumulative thresholds out of 10000 that randomNeighborhood reads by kind, with index 0 unused;
// unlike the generators this is one array for all threads, rewritten by ConfigureMovesFor.
int neighbors[8];

// Counts every generateNeighbor call on this thread, including calls whose generator was dry;
// svnsHMT sums each thread's count.
thread_local long long trialMoves = 0;

// Snapshots the calling thread's seven generators into a MoveSet; adoptMoves does the reverse,
// which is how svnsHMT hands its state to each thread and takes thread 0's state back.
MoveSet captureMoves()
{
  MoveSet res;
  res.swapMeet = swapMeet;
  res.swapTask = swapTask;
  res.reallocTaskResource = reallocTaskResource;
  res.swapMeetBlock = swapMeetBlock;
  res.reallocMeetTime = reallocMeetTime;
  res.reallocPermutResource = reallocPermutResource;
  res.swapKempeTimes = swapKempeTimes;
  return res;
}

void adoptMoves(const MoveSet &moves)
{
  swapMeet = moves.swapMeet;
  swapTask = moves.swapTask;
  reallocTaskResource = moves.reallocTaskResource;
  swapMeetBlock = moves.swapMeetBlock;
  reallocMeetTime = moves.reallocMeetTime;
  reallocPermutResource = moves.reallocPermutResource;
  swapKempeTimes = moves.swapKempeTimes;
}

/* The kind thresholds with and without assign resource constraints:
   without them no task moves (kinds 2 and 3); kind 6 is never drawn. */
static const int kNeighborsWithTasks[8] = {0, 2000, 4000, 5000, 6000, 9800, 0,
  10000};
// Example draws: with tasks, r = 4500 passes 2000 and 4000 and stops at 5000, giving kind 3;
// without tasks, r = 4500 passes 4000 and the zeros and stops at 6000, giving kind 4. In both
// tables r from 9801 to 9999 falls past 9800 and the 0 of kind 6 to reach kind 7.
static const int kNeighborsWithoutTasks[8] = {0, 4000, 0, 0, 6000, 9800, 0,
  10000};

// Must run before generateNeighbor on the same solution, because MeetAt and TaskAt check drawn
// indexes against soln's counts. swapKempeTimes over fewer than two times and
// reallocPermutResource over no resources are dry generators, which makes kinds 7 and 6 report
// failure.
static void ConfigureMovesFor(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  config.hasAssignResource = 0;
  for( int i = 0; i < ZorInstanceConstraintCount(ins); i++ )
    if( ZorConstraintTag(ZorInstanceConstraint(ins, i)) ==
      ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG )
      config.hasAssignResource = 1;
  const int *table =
    config.hasAssignResource ? kNeighborsWithTasks : kNeighborsWithoutTasks;
  for( int k = 0; k < 8; k++ )
    neighbors[k] = table[k];

  int meets = ZorSolnMeetCount(soln), tasks = ZorSolnTaskCount(soln);
  int times = ZorInstanceTimeCount(ins);
  int resources = ZorInstanceResourceCount(ins);
  swapMeet.configure(meets);
  swapMeetBlock.configure(meets);
  swapTask.configure(tasks);
  reallocMeetTime.configure(meets, times);
  reallocTaskResource.configure(tasks, resources);
  swapKempeTimes.configure(times);
  reallocPermutResource.configure(resources, 1);
}

void configureMoves(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  ConfigureMovesFor(soln, ins, config);
}

// Same effect as configureMoves.
void configureMoves2(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  ConfigureMovesFor(soln, ins, config);
}

// Searches call this at the start of each pass so that list-mode generators can hand out all their
// pairs again.
void restartMoves()
{
  swapMeet.restart();
  swapMeetBlock.restart();
  swapTask.restart();
  reallocMeetTime.restart();
  reallocTaskResource.restart();
  swapKempeTimes.restart();
  reallocPermutResource.restart();
}

// Returns the first kind whose threshold is at least r. Because a table's later zeros never reach
// an r above earlier thresholds, kinds with threshold 0 are skipped.
int randomNeighborhood()
{
  int r = MRand() % 10000;
  for( int k = 1; k <= 7; k++ )
    if( neighbors[k] >= r )
      return k;
  return 0;
}

/*****************************************************************************/
/*                                                                           */
/*  The move step                                                            */
/*                                                                           */
/*****************************************************************************/

/* The next pair of gen into *pair, or false when gen has run dry; gen is
   the calling thread's own, so no other thread draws from it. */
template <typename Gen> static bool DrawPair(Gen &gen, uint64_t *pair)
{
  // hasMove is checked first because getMove may only be called while pairs remain.
  if( !gen.hasMove() )
    return false;
  *pair = gen.getMove();
  return true;
}

// Used by kinds 6 and 7, which draw no pair: they only ask whether the generator's pair space is
// non-empty, so they never use up a list.
static bool GeneratorHasMove(const Move &gen)
{
  return gen.hasMove();
}

// Fails at once when a generator was configured for a solution with more meets than this one.
static ZOR_MEET MeetAt(ZOR_SOLN soln, int i)
{
  MAssert(i >= 0 && i < ZorSolnMeetCount(soln),
    "generateNeighbor: meet index %d out of range (moves configured for "
    "another solution)",
    i);
  return ZorSolnMeet(soln, i);
}

static ZOR_TASK TaskAt(ZOR_SOLN soln, int i)
{
  MAssert(i >= 0 && i < ZorSolnTaskCount(soln),
    "generateNeighbor: task index %d out of range (moves configured for "
    "another solution)",
    i);
  return ZorSolnTask(soln, i);
}

/* Moves the chain's meets alternately to t2, t1, t2, ... */
static void MoveChain(ZOR_SOLN soln, const std::vector<int> &chain, ZOR_TIME t1,
  ZOR_TIME t2)
{
  // Example: chain {4, 9, 2} where meet 4 is at t1 sends 4 to t2, 9 to t1 and 2 to t2. The chain
  // alternates between the two times because graph edges join only meets at t1 with meets at t2.
  for( size_t i = 0; i < chain.size(); i++ )
    ZorMeetMoveTime(ZorSolnMeet(soln, chain[i]), i % 2 == 0 ? t2 : t1);
}

// kind 0 draws a kind and writes it back through the reference, so the caller learns which kind
// ran. The result is false only for a dry generator or an unknown kind, and true even when the
// move left the solution unchanged.
bool generateNeighbor(ZOR_SOLN soln, ZOR_INSTANCE ins, int &kind)
{
  uint64_t pair;
  trialMoves++;
  if( kind == 0 )
    kind = randomNeighborhood();
  switch( kind )
  {
    case 1:
      if( !DrawPair(swapMeet, &pair) )
        return false;
      ZorMeetSwap(MeetAt(soln, MovePairFirst(pair)),
        MeetAt(soln, MovePairSecond(pair)));
      return true;

    case 2:
    {
      if( !DrawPair(swapTask, &pair) )
        return false;
      ZOR_TASK t1 = TaskAt(soln, MovePairFirst(pair));
      ZOR_TASK t2 = TaskAt(soln, MovePairSecond(pair));
      // A drawn pair that includes a preassigned task changes nothing but still counts as a move:
      // the draw is spent and true is returned.
      if( !ZorTaskIsPreassigned(t1, NULL) && !ZorTaskIsPreassigned(t2, NULL) )
        ZorTaskSwap(t1, t2);
      return true;
    }

    case 3:
    {
      if( !DrawPair(reallocTaskResource, &pair) )
        return false;
      ZOR_TASK task = TaskAt(soln, MovePairFirst(pair));
      if( !ZorTaskIsPreassigned(task, NULL) )
        ZorTaskMoveResource(task,
          ZorInstanceResource(ins, MovePairSecond(pair)));
      return true;
    }

    case 4:
      if( !DrawPair(swapMeetBlock, &pair) )
        return false;
      ZorMeetBlockSwap(MeetAt(soln, MovePairFirst(pair)),
        MeetAt(soln, MovePairSecond(pair)));
      return true;

    case 5:
      if( !DrawPair(reallocMeetTime, &pair) )
        return false;
      ZorMeetMoveTime(MeetAt(soln, MovePairFirst(pair)),
        ZorInstanceTime(ins, MovePairSecond(pair)));
      return true;

    case 6:
      // Changes nothing, and permutResource is not called here.
      return GeneratorHasMove(reallocPermutResource);

    case 7:
    {
      /* the generator is only asked whether there are two times */
      if( !GeneratorHasMove(swapKempeTimes) )
        return false;
      // d is drawn before c, and t1 is time c, so the order of the MRand draws decides which time
      // the chain starts from. The loop ends only because the dry check above guarantees at least
      // two times.
      int n = ZorInstanceTimeCount(ins), c, d;
      do
      {
        d = MRand() % n;
        c = MRand() % n;
      } while( c == d );
      ZOR_TIME t1 = ZorInstanceTime(ins, c), t2 = ZorInstanceTime(ins, d);
      // An empty chain, when no chain of three or more was found, moves nothing and still returns
      // true.
      MoveChain(soln, generateConflictsGraph(soln, ins, t1, t2), t1, t2);
      return true;
    }

    default:
      return false;
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Kempe chains                                                             */
/*                                                                           */
/*****************************************************************************/

thread_local long conflictsSearchCalls = 0;

// Backtracking search for the longest simple path from meet through graph, at most ten meets
// (depths 0 to 9). visited is set on entry and cleared on exit so other paths may pass through the
// meet again. Once conflictsSearchCalls exceeds kConflictsSearchCap, a call returns an empty
// vector without even its own meet.
std::vector<int> bfsConflictsGraph(const ConflictsGraph &graph,
  std::map<int, bool> &visited, int meet, int depth)
{
  std::vector<int> res;
  if( ++conflictsSearchCalls > kConflictsSearchCap )
    return res;
  visited[meet] = true;
  if( depth <= 9 )
  {
    auto it = graph.find(meet);
    if( it != graph.end() )
      for( const auto &nb : it->second )
      {
        auto v = visited.find(nb.first);
        if( v == visited.end() || !v->second )
        {
          std::vector<int> q =
            bfsConflictsGraph(graph, visited, nb.first, depth + 1);
          // Only a strictly longer path replaces res, so among equal lengths the first one found
          // is kept.
          if( q.size() > res.size() )
            res.swap(q);
        }

        /* a chain of full length cannot be beaten */
        if( !res.empty() && (int) res.size() + depth == 10 )
          break;
      }
  }
  visited[meet] = false;
  res.insert(res.begin(), meet);
  return res;
}

/* The indexes, in solution order, of the meets whose assigned time has
   index ti. */
static std::vector<int> MeetsAtTime(ZOR_SOLN soln, int ti)
{
  // Meets with no assigned time are left out.
  std::vector<int> res;
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_TIME t = ZorMeetAsstTime(ZorSolnMeet(soln, i));
    if( t != NULL && ZorTimeIndex(t) == ti )
      res.push_back(i);
  }
  return res;
}

/* True when some task of a and some task of b hold resources with equal
   Ids. */
static bool ShareResource(ZOR_MEET a, ZOR_MEET b)
{
  // Resources are compared by Id string rather than by handle, and tasks with no assigned resource
  // are ignored.
  for( int i = 0; i < ZorMeetTaskCount(a); i++ )
  {
    ZOR_RESOURCE ra = ZorTaskAsstResource(ZorMeetTask(a, i));
    if( ra == NULL )
      continue;
    for( int j = 0; j < ZorMeetTaskCount(b); j++ )
    {
      ZOR_RESOURCE rb = ZorTaskAsstResource(ZorMeetTask(b, j));
      if( rb != NULL && strcmp(ZorResourceId(ra), ZorResourceId(rb)) == 0 )
        return true;
    }
  }
  return false;
}

std::vector<int> generateConflictsGraph(ZOR_SOLN soln, ZOR_INSTANCE ins,
  ZOR_TIME t1, ZOR_TIME t2)
{
  // Reset once per call, not once per starting meet, so the cap bounds the whole search and later
  // starts may get empty paths.
  conflictsSearchCalls = 0;
  std::vector<int> as = MeetsAtTime(soln, ZorTimeIndex(t1));
  std::vector<int> bs = MeetsAtTime(soln, ZorTimeIndex(t2));
  ConflictsGraph graph;
  for( int a : as )
    for( int b : bs )
      if( ShareResource(ZorSolnMeet(soln, a), ZorSolnMeet(soln, b)) )
      {
        graph[a][b] = 1;
        graph[b][a] = 1;
      }

  /* each chain of three meets or more from a meet at t1 is tried; the
     score is held in single precision */
  zor_cost c0 = ZorSolnCost(soln);
  // e weighs the hard cost 10000 times the soft cost. The first chain seeds score with its e per
  // meet without being chosen. A chain that beats h0/s0 is chosen, becomes the new reference, and
  // sets score to its whole e. Any other chain is chosen when its e per meet is below score, so a
  // worsening chain can be chosen. Example: first chain e = +20 over 4 meets sets score 5; a later
  // one with e = +12 over 4 gives 3 < 5 and is chosen.
  int h0 = ZorHardCost(c0), s0 = ZorSoftCost(c0);
  std::vector<int> chosen;
  float score = 0;
  bool scoreSet = false;
  std::map<int, bool> visited;
  for( int a : as )
  {
    if( graph.find(a) == graph.end() )
      continue;
    visited.clear();
    std::vector<int> p = bfsConflictsGraph(graph, visited, a, 0);
    if( p.size() < 3 )
      continue;
    ZOR_MARK mark = ZorMarkBegin(soln);
    MoveChain(soln, p, t1, t2);
    zor_cost c = ZorSolnCost(soln);
    int h = ZorHardCost(c), s = ZorSoftCost(c);
    double e = ((double) h - h0) * 10000.0 + ((double) s - s0);
    double n = (double) p.size();
    if( !scoreSet )
    {
      score = (float) (e / n);
      scoreSet = true;
    }
    if( h < h0 || (h == h0 && s < s0) )
    {
      chosen = p;
      score = (float) e;
      h0 = h;
      s0 = s;
    }
    else if( (double) score > e / n )
    {
      chosen = p;
      score = (float) (e / n);
    }
    // Each chain is only tried: the solution is restored, and generateNeighbor applies the chosen
    // chain.
    ZorMarkEnd(mark, true);
  }
  return chosen;
}

/*****************************************************************************/
/*                                                                           */
/*  Permuting the times of one resource's meets                              */
/*                                                                           */
/*****************************************************************************/

/* Moves meets[i] to times[order[i]] for every i. */
static void ApplyOrdering(const std::vector<ZOR_MEET> &meets,
  const std::vector<ZOR_TIME> &times, const std::vector<int> &order)
{
  for( size_t i = 0; i < meets.size(); i++ )
    ZorMeetMoveTime(meets[i], times[order[i]]);
}

// Reassigns the times the resource's meets already hold among those same meets. Each ordering is
// applied, costed and undone, and only a strictly better cost replaces the best. The best
// ordering, or the starting one, is applied at the end, and the same soln is returned.
ZOR_SOLN permutResource(ZOR_SOLN soln, ZOR_INSTANCE ins, ZOR_RESOURCE r)
{
  /* the resource's meets (each once) that have a time, and those times */
  std::vector<ZOR_MEET> meets;
  std::vector<ZOR_TIME> times;
  for( int i = 0; i < ZorResourceAssignedTaskCount(soln, r); i++ )
  {
    ZOR_MEET meet = ZorTaskMeet(ZorResourceAssignedTask(soln, r, i));
    if( meet == NULL || ZorMeetAsstTime(meet) == NULL ||
      std::find(meets.begin(), meets.end(), meet) != meets.end() )
      continue;
    meets.push_back(meet);
    times.push_back(ZorMeetAsstTime(meet));
  }
  // With fewer than two meets there is nothing to permute.
  if( meets.size() < 2 )
    return soln;

  /* the ordering it starts from is the one to beat */
  std::vector<int> order(meets.size()), best;
  for( size_t i = 0; i < order.size(); i++ )
    order[i] = (int) i;
  best = order;
  zor_cost bestCost = ZorSolnCost(soln);
  auto tryOrdering = [&]() {
    ZOR_MARK mark = ZorMarkBegin(soln);
    ApplyOrdering(meets, times, order);
    zor_cost c = ZorSolnCost(soln);
    ZorMarkEnd(mark, true);
    if( isBetterSolution(c, bestCost) )
    {
      bestCost = c;
      best = order;
    }
  };
  if( meets.size() < 8 )
  {
    // Starting from the sorted identity, next_permutation visits every other ordering once, for
    // example 5039 orderings for 7 meets.
    while( std::next_permutation(order.begin(), order.end()) )
      tryOrdering();
  }
  else
  {
    for( int k = 0; k < 5040; k++ )
    {
      // A Fisher-Yates shuffle applied to the previous trial's ordering, so the 5040 random trials
      // follow one another rather than each starting from the identity.
      for( int i = (int) order.size() - 1; i > 0; i-- )
        std::swap(order[i], order[MRand() % (i + 1)]);
      tryOrdering();
    }
  }
  ApplyOrdering(meets, times, best);
  return soln;
}
