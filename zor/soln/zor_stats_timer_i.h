/*
 * zor_stats_timer_i.h - the timer's record and arithmetic, shared with its
 * tests.
 */
#ifndef ZOR_STATS_TIMER_I_HEADER_FILE
#define ZOR_STATS_TIMER_I_HEADER_FILE

#include <stdint.h>

struct zor_stats_timer_rec {
  int64_t start_sec;  /* whole seconds of the start time */
  int64_t start_usec; /* microseconds of the start time  */
};

/* Seconds from the start time to the current time, both given as whole
   seconds and microseconds of the time of day. */
float ZorStatsTimerElapsed(int64_t start_sec, int64_t start_usec,
  int64_t now_sec, int64_t now_usec);

#endif
