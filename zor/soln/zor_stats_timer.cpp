/*
 * zor_stats_timer.cpp - a wall-clock timer.
 *
 * The timer holds the time of day at which it was started (gettimeofday:
 * whole seconds and microseconds). Its reading is real elapsed time, so it
 * includes time spent waiting and follows changes of the system clock.
 */
#include "zor/zor.h"
#include "zor/soln/zor_stats_timer_i.h"
#include <sys/time.h>

static void ZorStatsTimerStart(ZOR_STATS_TIMER st)
{
  struct timeval tv;
  gettimeofday(&tv, NULL);
  st->start_sec = (int64_t) tv.tv_sec;
  st->start_usec = (int64_t) tv.tv_usec;
}

ZOR_STATS_TIMER ZorStatsTimerMake(void)
{
  ZOR_STATS_TIMER st = (ZOR_STATS_TIMER) malloc(sizeof(*st));
  MAssert(st != NULL, "ZorStatsTimerMake: out of memory");
  ZorStatsTimerStart(st);
  return st;
}

void ZorStatsTimerReset(ZOR_STATS_TIMER st)
{
  ZorStatsTimerStart(st);
}

/* The difference of the whole seconds plus the difference of the
   microseconds (negative when the current microseconds are the smaller,
   the seconds making up for it). */
float ZorStatsTimerElapsed(int64_t start_sec, int64_t start_usec,
  int64_t now_sec, int64_t now_usec)
{
  float secs = (float) (now_sec - start_sec);
  float usecs = (float) (now_usec - start_usec);
  return (float) (secs + usecs / 1000000.0);
}

float ZorStatsTimerNow(ZOR_STATS_TIMER st)
{
  struct timeval tv;
  gettimeofday(&tv, NULL);
  return ZorStatsTimerElapsed(st->start_sec, st->start_usec,
    (int64_t) tv.tv_sec, (int64_t) tv.tv_usec);
}

ZOR_STATS_TIMER ZorStatsTimerCopy(ZOR_STATS_TIMER st)
{
  ZOR_STATS_TIMER res = (ZOR_STATS_TIMER) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorStatsTimerCopy: out of memory");
  *res = *st;
  return res;
}

void ZorStatsTimerDelete(ZOR_STATS_TIMER st)
{
  free(st);
}
