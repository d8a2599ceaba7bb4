/*
 * neighbourhood_searches.cpp - the variable neighbourhood searches: the
 * reduced and basic searches, variable neighbourhood descent, and the
 * skewed search alone and on several threads.
 */
#include "app/heuristics.h"
#include "app/heuristics_i.h"
#include "zor/base/mrand.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

/*****************************************************************************/
/*                                                                           */
/*  Variable neighbourhood searches                                          */
/*                                                                           */
/*****************************************************************************/

/* Kind k takes part in the neighbourhood walk: never kind 6 (it changes
   nothing), and the task moves only when tasks must get resources. */
static bool KindInWalk(int k, const Config &config)
{
  if( k == kKindPermuteResource )
    return false;
  if( (k == kKindSwapTasks || k == kKindMoveTaskResource) &&
    config.hasAssignResource != 1 )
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
    for( int k = kFirstKind; k <= kLastKind; k++ )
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
    for( int k = kFirstKind; k <= kLastKind; k++ )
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
  int k = kFirstKind;
  while( TimeGatesOpen(config) )
  {
    restartMoves();

    /* kind 6 marks the wrap, so kind 7 is never tried */
    if( k == kKindPermuteResource )
    {
      k = kFirstKind;
      continue;
    }
    if( (k == kKindSwapTasks || k == kKindMoveTaskResource) &&
      config.hasAssignResource != 1 )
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
    k = improved ? kFirstKind : k + 1;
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
    if( j >= n ||
      ZorMeetAssignedTimeIndex(ZorSolnMeet(prev, j)) !=
        ZorMeetAssignedTimeIndex(ZorSolnMeet(cur, j)) )
      d++;
  return d;
}

/* The acceptance lines of the skewed test: svnsH2's and svnsH's. */
enum SkewedWords {
  SKEWED_ENGLISH,
  SKEWED_PORTUGUESE
};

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
    for( int k = kFirstKind; k <= kLastKind; k++ )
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

/* The search threads start their searches together.  Each first takes
   its generators, the first use of its thread-local records, whose
   destructors the C library registers with a small allocation that ends
   the program at once when it fails; then it waits until svnsHMT has
   started every thread.  So those registrations never race with the
   memory the running searches take, and running short of memory while
   the threads start is reported as everywhere else. */
static std::mutex start_mutex;
static std::condition_variable start_cv;
static bool start_open = false;

/* A search thread draws from its own generators and random numbers,
   copies of those svnsHMT handed it, and hands back their final states
   with its count of trial moves. */
static void *SvnsThreadMain(void *arg)
{
  SvnsThreadData *data = (SvnsThreadData *) arg;
  adoptMoves(data->threadMoves);
  {
    std::unique_lock<std::mutex> lock(start_mutex);
    start_cv.wait(lock, [] { return start_open; });
  }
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
  {
    std::lock_guard<std::mutex> lock(start_mutex);
    start_open = false;
  }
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
      MRandSeed(&d.threadRand,
        (unsigned) MRandNext(&tmp) ^ (0x9E3779B9u * (unsigned) i));
    }
    /* a thread that cannot start (no memory for its stack, or no more
       threads allowed) ends the run as a failed allocation does */
    int rc = pthread_create(&handles[i], NULL, &SvnsThreadMain, &d);
    MAssert(rc != EAGAIN && rc != ENOMEM,
      "svnsHMT: cannot start search thread %d: out of memory", i);
    MAssert(rc == 0, "svnsHMT: cannot start search thread %d (error %d)", i,
      rc);
    started[i] = true;
  }

  {
    std::lock_guard<std::mutex> lock(start_mutex);
    start_open = true;
  }
  start_cv.notify_all();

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
      "------------------------------------------------------%d : %d, %d\n", i,
      ZorHardCost(c), ZorSoftCost(c));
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
    for( int k = kFirstKind; k <= kLastKind; k++ )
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
