/*
 * heuristics.cpp - the move generators' set-up, the move step with its
 * Kempe chains, and the descent, simulated annealing and iterated local
 * search metaheuristics, chosen by name by runAlgorithm.
 *
 * The searches compare solutions on (hard cost, soft cost), hard first,
 * and run while two time gates are open: time remains before the run's
 * limit, and fewer than algTimelimit seconds have passed since algStart.
 * Simulated annealing never moves algStart, so for it algTimelimit bounds
 * the whole run; the descents move it at each new best.
 */
#include "app/heuristics.h"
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

int neighbors[8];

thread_local long long trialMoves = 0;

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
static const int kNeighborsWithTasks[8] =
  {0, 2000, 4000, 5000, 6000, 9800, 0, 10000};
static const int kNeighborsWithoutTasks[8] =
  {0, 4000, 0, 0, 6000, 9800, 0, 10000};

static void ConfigureMovesFor(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  config.hasAssignResource = 0;
  for( int i = 0; i < ZorInstanceConstraintCount(ins); i++ )
    if( ZorConstraintTag(ZorInstanceConstraint(ins, i)) == 0 )
      config.hasAssignResource = 1;
  const int *table = config.hasAssignResource ? kNeighborsWithTasks :
    kNeighborsWithoutTasks;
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

void configureMoves2(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  ConfigureMovesFor(soln, ins, config);
}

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
  if( !gen.hasMove() )
    return false;
  *pair = gen.getMove();
  return true;
}

static bool GeneratorHasMove(const Move &gen)
{
  return gen.hasMove();
}

static ZOR_MEET MeetAt(ZOR_SOLN soln, int i)
{
  MAssert(i >= 0 && i < ZorSolnMeetCount(soln),
    "generateNeighbor: meet index %d out of range (moves configured for "
    "another solution)", i);
  return ZorSolnMeet(soln, i);
}

static ZOR_TASK TaskAt(ZOR_SOLN soln, int i)
{
  MAssert(i >= 0 && i < ZorSolnTaskCount(soln),
    "generateNeighbor: task index %d out of range (moves configured for "
    "another solution)", i);
  return ZorSolnTask(soln, i);
}

/* Moves the chain's meets alternately to t2, t1, t2, ... */
static void MoveChain(ZOR_SOLN soln, const std::vector<int> &chain,
  ZOR_TIME t1, ZOR_TIME t2)
{
  for( size_t i = 0; i < chain.size(); i++ )
    ZorMeetMoveTime(ZorSolnMeet(soln, chain[i]), i % 2 == 0 ? t2 : t1);
}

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
      return GeneratorHasMove(reallocPermutResource);

    case 7:
    {
      /* the generator is only asked whether there are two times */
      if( !GeneratorHasMove(swapKempeTimes) )
        return false;
      int n = ZorInstanceTimeCount(ins), c, d;
      do
      {
        d = MRand() % n;
        c = MRand() % n;
      } while( c == d );
      ZOR_TIME t1 = ZorInstanceTime(ins, c), t2 = ZorInstanceTime(ins, d);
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
          std::vector<int> q = bfsConflictsGraph(graph, visited, nb.first,
            depth + 1);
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
    while( std::next_permutation(order.begin(), order.end()) )
      tryOrdering();
  }
  else
  {
    for( int k = 0; k < 5040; k++ )
    {
      for( int i = (int) order.size() - 1; i > 0; i-- )
        std::swap(order[i], order[MRand() % (i + 1)]);
      tryOrdering();
    }
  }
  ApplyOrdering(meets, times, best);
  return soln;
}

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
static void PrintLine(const char *text)
{
  fputs(text, stdout);
  fflush(stdout);
}

void printToLog(ZOR_SOLN soln, Config &config, int kind, int it, double temp)
{
  char buf[200];
  zor_cost c = ZorSolnCost(soln);
  int len = snprintf(buf, sizeof(buf),
    "*** time: %-6d fo: %2d, %-6d n: %-6d it: %-6d", config.getRunTime(),
    ZorHardCost(c), ZorSoftCost(c), kind, it);
  if( temp != 0 )
    len += snprintf(buf + len, sizeof(buf) - len, " temp: %-3.3lf", temp);
  snprintf(buf + len, sizeof(buf) - len, "\n");
  PrintLine(buf);
}

/* Time remains before the run's limit, and fewer than algTimelimit
   seconds have passed since algStart. */
static bool TimeGatesOpen(const Config &config)
{
  return config.getRemainingTime() > 0 &&
    (long long) time(NULL) - config.algStart < config.algTimelimit;
}

/*****************************************************************************/
/*                                                                           */
/*  Descent                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN descent(ZOR_SOLN soln, ZOR_SOLN ref, ZOR_INSTANCE ins,
  int maxFails, Config &config)
{
  zor_cost refCost = ZorSolnCost(ref), cur = ZorSolnCost(soln);
  if( maxFails <= 0 )
    return soln;
  int fails = 0;
  while( TimeGatesOpen(config) )
  {
    ZOR_MARK mark = ZorMarkBegin(soln);
    int kind = 0;
    bool ok = generateNeighbor(soln, ins, kind);
    zor_cost c = ZorSolnCost(soln);
    if( isBetterSolution(c, cur) )
    {
      ZorMarkEnd(mark, false);
      if( isBetterSolution(c, refCost) )
      {
        printToLog(soln, config, kind, fails, 0);
        config.algStart = (int) time(NULL);
      }
      restartMoves();
      cur = c;
      fails = 1;
    }
    else if( isBetterSolution(cur, c) )
    {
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

ZOR_SOLN descent2(ZOR_SOLN soln, ZOR_SOLN ref, ZOR_INSTANCE ins,
  int maxFails, Config &config)
{
  zor_cost refCost = ZorSolnCost(ref), cur = ZorSolnCost(soln);
  if( maxFails <= 0 )
    return soln;
  int fails = 0;
  while( config.getRemainingTime() > 0 )
  {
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
  int reheats = -1;
  while( reheats < config.saReheats && TimeGatesOpen(config) )
  {
    /* one temperature level */
    int j = 0;
    restartMoves();
    while( j < config.saMax && TimeGatesOpen(config) )
    {
      int kind = 0;
      j++;
      zor_cost c0 = ZorSolnCost(soln);
      ZOR_MARK mark = ZorMarkBegin(soln);
      generateNeighbor(soln, ins, kind);
      zor_cost c1 = ZorSolnCost(soln), cb = ZorSolnCost(best);

      /* only the soft difference is scaled by the best combined cost; with
         a best of (0, 0) it becomes an infinity or NaN, so that only
         moves that lower the soft cost pass */
      double delta = ((double) ZorHardCost(c1) - ZorHardCost(c0)) * 10000.0 +
        ((double) ZorSoftCost(c1) - ZorSoftCost(c0)) /
        ((double) ZorHardCost(cb) * 10000.0 + ZorSoftCost(cb));
      double p = (MRand() % 100000 + 1) / 100000.0;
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
        ZorMarkEnd(mark, false);
        restartMoves();
      }
      else
        ZorMarkEnd(mark, true);
    }

    temp = temp * config.saAlpha;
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
  ZOR_SOLN cur = descent(soln, soln, ins, config.blMax, config);
  ZOR_SOLN best = ZorSolnCopy(cur);
  int level = config.ilsPertini, fails = 0, changes = 0;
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
      level = (config.ilsPertini + 1) % (config.ilsPertmax + 1);
    }
  }
  ZorSolnDelete(cur);
  return best;
}

/*****************************************************************************/
/*                                                                           */
/*  Variable neighbourhood searches                                          */
/*                                                                           */
/*****************************************************************************/

/* Kind k takes part in the neighbourhood walk: never kind 6 (it changes
   nothing), and the task moves only when tasks must get resources. */
static bool KindInWalk(int k, const Config &config)
{
  if( k == 6 )
    return false;
  if( (k == 2 || k == 3) && config.hasAssignResource != 1 )
    return false;
  return true;
}

ZOR_SOLN rvns(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  zor_cost best = ZorSolnCost(soln);
  while( TimeGatesOpen(config) )
  {
    /* one pass of the walk; an improvement starts the next at kind 1 */
    restartMoves();
    for( int k = 1; k <= 7; k++ )
    {
      if( !KindInWalk(k, config) )
        continue;
      ZOR_MARK mark = ZorMarkBegin(soln);
      int kind = k;
      generateNeighbor(soln, ins, kind);
      zor_cost c = ZorSolnCost(soln);
      if( isBetterSolution(c, best) )
      {
        ZorMarkEnd(mark, false);
        printToLog(soln, config, k, 0, 0);
        config.algStart = (int) time(NULL);
        best = c;
        break;
      }
      ZorMarkEnd(mark, true);
    }
  }
  return soln;
}

ZOR_SOLN vns(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  ZOR_SOLN best = ZorSolnCopy(soln);
  while( TimeGatesOpen(config) )
  {
    restartMoves();
    for( int k = 1; k <= 7; k++ )
    {
      if( !KindInWalk(k, config) )
        continue;

      /* a shake and a descent, taken back together unless they improve */
      ZOR_MARK mark = ZorMarkBegin(soln);
      int kind = k;
      generateNeighbor(soln, ins, kind);
      soln = descent(soln, best, ins, config.blMax, config);
      if( isBetterSolution(soln, best) )
      {
        ZorMarkEnd(mark, false);
        printToLog(soln, config, k, 0, 0);
        config.algStart = (int) time(NULL);
        ZorSolnDelete(best);
        best = ZorSolnCopy(soln);
        break;
      }
      ZorMarkEnd(mark, true);
    }
  }
  ZorSolnDelete(soln);
  return best;
}

ZOR_SOLN svnd(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  zor_cost best = ZorSolnCost(soln);
  int k = 1;
  while( TimeGatesOpen(config) )
  {
    restartMoves();

    /* kind 6 marks the wrap, so kind 7 is never tried */
    if( k == 6 )
    {
      k = 1;
      continue;
    }
    if( (k == 2 || k == 3) && config.hasAssignResource != 1 )
    {
      k++;
      continue;
    }
    bool improved = false;
    for( int trial = 0; trial < config.vnsMax && TimeGatesOpen(config);
         trial++ )
    {
      ZOR_MARK mark = ZorMarkBegin(soln);
      int kind = k;
      bool ok = generateNeighbor(soln, ins, kind);
      zor_cost c = ZorSolnCost(soln);
      if( isBetterSolution(c, best) )
      {
        ZorMarkEnd(mark, false);
        printToLog(soln, config, k, trial, 0);
        config.algStart = (int) time(NULL);
        best = c;
        improved = true;
        break;
      }

      /* a worse move is taken back, an equal one kept */
      ZorMarkEnd(mark, isBetterSolution(best, c));
      if( !ok )
        break;
    }
    k = improved ? 1 : k + 1;
  }
  return soln;
}

/* The number of meet positions at which prev and cur assign different
   times (an unassigned meet counting as time -1); positions beyond cur's
   meets count as different. */
static int HammingDistance(ZOR_SOLN prev, ZOR_SOLN cur)
{
  int d = 0, n = ZorSolnMeetCount(cur);
  for( int j = 0; j < ZorSolnMeetCount(prev); j++ )
    if( j >= n || ZorMeetAssignedTimeIndex(ZorSolnMeet(prev, j)) !=
        ZorMeetAssignedTimeIndex(ZorSolnMeet(cur, j)) )
      d++;
  return d;
}

/* The acceptance lines of the skewed test: svnsH2's and svnsH's. */
enum SkewedWords { SKEWED_ENGLISH, SKEWED_PORTUGUESE };

/* The skewed search of svnsH2 and svnsH from cur, which it owns and
   deletes, on config.  Each pass shakes with each kind of the walk and
   descends; a new best restarts the walk (printed when logBests), and a
   solution that is not better is kept when the meets moved are many
   enough: with d of prev's M meets moved, A and C the combined costs
   before the shake and after the descent, it is kept when
   A > vnsAlpha * (1 - d / M) * C.  Returns the best found, a copy. */
static ZOR_SOLN SkewedSearch(ZOR_SOLN cur, ZOR_INSTANCE ins, Config &config,
  SkewedWords words, bool logBests)
{
  ZOR_SOLN best = ZorSolnCopy(cur);
  zor_cost cb = ZorSolnCost(best);
  double hb = ZorHardCost(cb), sb = ZorSoftCost(cb);
  while( TimeGatesOpen(config) )
  {
    restartMoves();
    for( int k = 1; k <= 7; k++ )
    {
      if( !KindInWalk(k, config) )
        continue;
      ZOR_SOLN prev = ZorSolnCopy(cur);
      zor_cost cp = ZorSolnCost(prev);
      double hp = ZorHardCost(cp), sp = ZorSoftCost(cp);
      int kind = k;
      generateNeighbor(cur, ins, kind);
      cur = descent(cur, best, ins, config.blMax, config);
      zor_cost c = ZorSolnCost(cur);
      double h = ZorHardCost(c), s = ZorSoftCost(c);
      if( h < hb || (h == hb && s < sb) )
      {
        if( logBests )
          printToLog(cur, config, k, 0, 0);
        config.algStart = (int) time(NULL);
        ZorSolnDelete(best);
        best = ZorSolnCopy(cur);
        hb = h;
        sb = s;
        ZorSolnDelete(prev);
        break;
      }

      char buf[200];
      int d = HammingDistance(prev, cur);
      snprintf(buf, sizeof(buf), "Hamming Distance: %d\n", d);
      PrintLine(buf);
      double m = ZorSolnMeetCount(prev);
      double a = hp * 10000 + sp, cc = h * 10000 + s;
      double f = config.vnsAlpha * (1 - d / m) * cc;
      bool accepted = a > f;
      if( words == SKEWED_ENGLISH )
        snprintf(buf, sizeof(buf), "%f %f %f %s\n", cc, f, a,
          accepted ? "accepted" : "not accepted");
      else
        snprintf(buf, sizeof(buf), "%f %f %f %s\n", cc, f, a,
          accepted ? "Aceitou" : "N\u00e3o Aceitou");
      PrintLine(buf);
      if( !accepted )
      {
        ZorSolnDelete(cur);
        cur = ZorSolnCopy(prev);
      }
      ZorSolnDelete(prev);
    }
  }
  ZorSolnDelete(cur);
  return best;
}

ZOR_SOLN svnsH2(SvnsThreadData *data)
{
  Config config = data->threadConfig;
  data->threadSoln = SkewedSearch(data->threadSoln, data->threadInstance,
    config, SKEWED_ENGLISH, false);
  data->done.store(true, std::memory_order_release);
  return data->threadSoln;
}

ZOR_SOLN svnsH(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  return SkewedSearch(soln, ins, config, SKEWED_PORTUGUESE, true);
}

/* A search thread draws from its own generators and random numbers,
   copies of those svnsHMT handed it, and hands back their final states
   with its count of trial moves. */
static void *SvnsThreadMain(void *arg)
{
  SvnsThreadData *data = (SvnsThreadData *) arg;
  adoptMoves(data->threadMoves);
  MRandSetCurrent(&data->threadRand);
  trialMoves = 0;
  svnsH2(data);
  data->threadMoves = captureMoves();
  data->threadTrialMoves = trialMoves;
  MRandSetCurrent(NULL);
  return NULL;
}

std::atomic<long long> svnsTrialMoves(0);

ZOR_SOLN svnsHMT(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  int n = config.threads < 1 ? 1 : config.threads;
  std::vector<SvnsThreadData> data(n);
  std::vector<pthread_t> handles(n);
  std::vector<bool> started(n, false);
  char buf[200];
  MoveSet moves = captureMoves();
  MRandState *rnd = MRandCurrent();
  for( int i = 0; i < n; i++ )
  {
    snprintf(buf, sizeof(buf), "main() : creating thread, %d\n", i);
    PrintLine(buf);
    SvnsThreadData &d = data[i];
    d.threadId = i;
    d.done.store(false, std::memory_order_relaxed);
    d.threadSoln = ZorSolnCopy(soln);
    d.threadInstance = ins;
    d.threadConfig = config;
    d.threadMoves = moves;
    d.threadTrialMoves = 0;
    /* thread 0 goes on with the caller's numbers, as a lone search on the
       calling thread would; the others start from seeds of their own,
       taken from a copy of the caller's state */
    d.threadRand = *rnd;
    if( i > 0 )
    {
      MRandState tmp = *rnd;
      MRandSeed(&d.threadRand, (unsigned) MRandNext(&tmp) ^
        (0x9E3779B9u * (unsigned) i));
    }
    if( pthread_create(&handles[i], NULL, &SvnsThreadMain, &d) != 0 )
    {
      /* the record keeps its starting copy as its result */
      fprintf(stderr, "zor: cannot start search thread %d\n", i);
      d.done.store(true, std::memory_order_release);
    }
    else
      started[i] = true;
  }

  /* wait for every thread's result, looking once a second */
  for( int i = 0; i < n; i++ )
    while( !data[i].done.load(std::memory_order_acquire) )
      sleep(1);

  int best = 0;
  for( int i = 0; i < n; i++ )
  {
    if( started[i] )
      pthread_join(handles[i], NULL);
    zor_cost c = ZorSolnCost(data[i].threadSoln);
    snprintf(buf, sizeof(buf),
      "------------------------------------------------------%d : %d, %d\n",
      i, ZorHardCost(c), ZorSoftCost(c));
    PrintLine(buf);
    if( i > 0 && isBetterSolution(data[i].threadSoln, data[best].threadSoln) )
      best = i;
  }
  snprintf(buf, sizeof(buf), "%d\n", best);
  PrintLine(buf);

  /* the caller goes on from thread 0's generators and numbers: its
     sequence skips the numbers thread 0 drew */
  if( started[0] )
  {
    adoptMoves(data[0].threadMoves);
    MRandSkip(data[0].threadRand.draws - rnd->draws);
  }
  long long total = 0;
  for( int i = 0; i < n; i++ )
    total += data[i].threadTrialMoves;
  svnsTrialMoves.store(total, std::memory_order_relaxed);
  ZOR_SOLN res = ZorSolnCopy(data[best].threadSoln);
  for( int i = 0; i < n; i++ )
    ZorSolnDelete(data[i].threadSoln);
  ZorSolnDelete(soln);
  return res;
}

ZOR_SOLN svns(ZOR_SOLN soln, ZOR_INSTANCE ins, Config &config)
{
  ZOR_SOLN cur = soln, best = ZorSolnCopy(cur);
  zor_cost cb = ZorSolnCost(best);
  double hb = ZorHardCost(cb), sb = ZorSoftCost(cb);
  const double alpha = config.vnsAlpha;
  while( TimeGatesOpen(config) )
  {
    restartMoves();
    for( int k = 1; k <= 7; k++ )
    {
      if( !KindInWalk(k, config) )
        continue;
      ZOR_SOLN prev = ZorSolnCopy(cur);
      zor_cost cp = ZorSolnCost(prev);
      double hp = ZorHardCost(cp), sp = ZorSoftCost(cp);
      int kind = k;
      generateNeighbor(cur, ins, kind);
      cur = descent(cur, best, ins, config.blMax, config);
      zor_cost c = ZorSolnCost(cur);
      double h = ZorHardCost(c), s = ZorSoftCost(c);
      if( h < hb || (h == hb && s < sb) )
      {
        printToLog(cur, config, k, 0, 0);
        config.algStart = (int) time(NULL);
        ZorSolnDelete(best);
        best = ZorSolnCopy(cur);
        hb = h;
        sb = s;
        ZorSolnDelete(prev);
        break;
      }

      /* accepted when the costs fall faster than they rose: the cost
         before the shake above the cost after it extended by its change */
      char buf[300];
      double dh = h + (h - hp), ds = s + (s - sp);
      snprintf(buf, sizeof(buf), "%f / %f : %f %f : %f %f\n", hp, sp, h - hp,
        s - sp, alpha * dh, alpha * ds);
      PrintLine(buf);
      if( hp > dh * alpha || (hp == dh * alpha && sp > ds * alpha) )
        PrintLine("Aceitou\n");
      else
      {
        PrintLine("N\u00e3o Aceitou\n");
        ZorSolnDelete(cur);
        cur = ZorSolnCopy(prev);
      }
      ZorSolnDelete(prev);
    }
  }
  ZorSolnDelete(cur);
  return best;
}

/*****************************************************************************/
/*                                                                           */
/*  Late acceptance hill climbing                                            */
/*                                                                           */
/*****************************************************************************/

/* The costs of the last lahcL steps, hard and soft apart. */
struct LahcHistory {
  std::vector<int> hard, soft;

  LahcHistory(int len, zor_cost c)
    : hard(len, ZorHardCost(c)), soft(len, ZorSoftCost(c)) {}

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
  MAssert(config.lahcL >= 1, "late acceptance: lahcL %d < 1",
    config.lahcL);
  return config.lahcL;
}

/* Takes cur as the new best when it is one: *best is deleted and becomes
   a copy of cur, the progress line is printed and algStart moves.  True
   when it was one. */
static bool LahcNewBest(ZOR_SOLN cur, ZOR_SOLN *best, Config &config,
  int kind)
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
enum LahcRule { LAHC_NOT_HIGHER, LAHC_LOWER };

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
  bool accept = (rule == LAHC_LOWER ? hist.lower(v, c) :
    hist.notHigher(v, c)) || c <= prev;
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

/*****************************************************************************/
/*                                                                           */
/*  Memetic algorithm                                                        */
/*                                                                           */
/*****************************************************************************/

void localSearch(ZOR_SOLN *pop, int n, ZOR_INSTANCE ins, Config &config)
{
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
  if( len < n + 1 )
    pairs[len] = -1;
}

/* The first position after j at which child's meet belongs to an event
   with Id id, or -1; meets without an event are passed over. */
static int PartnerMeet(ZOR_SOLN child, int j, const char *id)
{
  for( int m = j + 1; m < ZorSolnMeetCount(child); m++ )
  {
    ZOR_EVENT_IN_SOLN es = ZorMeetEventInSoln(ZorSolnMeet(child, m));
    if( es != NULL && strcmp(ZorEventInSolnId(es), id) == 0 )
      return m;
  }
  return -1;
}

int crossover(ZOR_SOLN *pop, int *pairs, int n, double probability)
{
  int k = 0;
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
        if( es == NULL )
          break;
        int m = PartnerMeet(c1, j, ZorEventInSolnId(es));
        if( m >= 0 )
        {
          ZorMeetSwap(ZorSolnMeet(c1, j), ZorSolnMeet(c1, m));
          if( m < ZorSolnMeetCount(c2) )
            ZorMeetSwap(ZorSolnMeet(c2, j), ZorSolnMeet(c2, m));
        }
      }
  }
  return 2 * k;
}

void mutation(ZOR_SOLN *pop, int count, double probability)
{
  for( int i = 1; i < count; i++ )
  {
    if( !(probability * 1000 > MRand() % 1000) )
      continue;
    ZOR_SOLN soln = pop[i];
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
  for( int i = 1; i < n + c; i++ )
    if( isBetterSolution(pop[i], pop[best]) )
      best = i;
  buffer[0] = ZorSolnCopy(pop[best]);

  /* binary tournaments among the last n of the n + c */
  for( int i = 1; i < n; i++ )
  {
    int a = MRand();
    int b = MRand();
    ZOR_SOLN s1 = pop[c + a % n], s2 = pop[c + b % n];
    buffer[i] = ZorSolnCopy(isBetterSolution(s1, s2) ? s1 : s2);
  }
}

void updateDataStructures(ZOR_SOLN *pop, ZOR_SOLN *buffer, int n)
{
  for( int i = 0; i < n; i++ )
  {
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
  for( int g = 0; g < config.gaIter && config.getRemainingTime() >= 1 &&
       (long long) time(NULL) - config.algStart < config.algTimelimit; g++ )
  {
    localSearch(pop, n, ins, config);
    pairing(pop, pairs.data(), n, config.gaProbcross);
    int c = crossover(pop, pairs.data(), n, config.gaProbswap);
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
  return pop[0];
}

void esSelection(ZOR_SOLN *pop, ZOR_SOLN *offspring, int mu, int lambda)
{
  /* the better cost each member could have had, in scratch tables */
  std::vector<int> hard(mu), soft(mu);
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

ZOR_SOLN evolutionaryStrategies(ZOR_SOLN *pop, ZOR_INSTANCE ins,
  Config &config)
{
  const int mu = config.esMu, lambda = config.esLambda;
  std::vector<ZOR_SOLN> offspring(lambda, NULL);
  for( int g = 0; g < 1000 && config.getRemainingTime() > 0; g++ )
  {
    for( int o = 0; o < lambda; o++ )
    {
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
  if( IsHybrid(algorithm) && config.saReheats == 99999999 )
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
