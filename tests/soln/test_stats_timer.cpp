// Tests of the wall-clock timer.
#include <gtest/gtest.h>
#include "zor/zor.h"
#include "zor/soln/zor_stats_timer_i.h"

namespace {

// Generous bound for "right now": these tests never wait, so a reading
// beyond it means the timer measured from the wrong start.
const float kSoon = 5.0f;

TEST(StatsTimer, ReadsNearZeroAfterMakeAndReset)
{
  ZOR_STATS_TIMER st = ZorStatsTimerMake();
  float t = ZorStatsTimerNow(st);
  EXPECT_GE(t, 0.0f);
  EXPECT_LT(t, kSoon);
  st->start_sec -= 1000; // as if started long ago
  EXPECT_GE(ZorStatsTimerNow(st), 1000.0f);
  ZorStatsTimerReset(st);
  t = ZorStatsTimerNow(st);
  EXPECT_GE(t, 0.0f);
  EXPECT_LT(t, kSoon);
  ZorStatsTimerDelete(st);
}

struct ElapsedCase {
  int64_t start_sec, start_usec, now_sec, now_usec;
  float expected;
};

TEST(StatsTimer, ElapsedCombinesSecondsAndMicroseconds)
{
  const ElapsedCase cases[] = {
    {1, 900000, 3, 100000, 1.2f},   // microsecond part negative
    {5, 0, 5, 250000, 0.25f},       // same second
    {10, 500000, 10, 500000, 0.0f}, // no time at all
    {0, 999999, 1, 0, 0.000001f},   // one microsecond across a second
    {1700000000, 123456, 1700003600, 123456, 3600.0f}, // real clock values
  };
  for( const ElapsedCase &c : cases )
    EXPECT_NEAR(
      ZorStatsTimerElapsed(c.start_sec, c.start_usec, c.now_sec, c.now_usec),
      c.expected, 1e-5 + c.expected * 1e-6)
      << "start " << c.start_sec << "." << c.start_usec << ", now " << c.now_sec
      << "." << c.now_usec;
}

TEST(StatsTimer, CopySharesStartButResetsIndependently)
{
  ZOR_STATS_TIMER st = ZorStatsTimerMake();
  st->start_sec -= 100;
  ZOR_STATS_TIMER copy = ZorStatsTimerCopy(st);
  EXPECT_EQ(copy->start_sec, st->start_sec);
  EXPECT_EQ(copy->start_usec, st->start_usec);
  EXPECT_GE(ZorStatsTimerNow(copy), 100.0f);

  ZorStatsTimerReset(copy);
  EXPECT_LT(ZorStatsTimerNow(copy), kSoon);
  EXPECT_GE(ZorStatsTimerNow(st), 100.0f);

  ZorStatsTimerReset(st);
  copy->start_sec -= 50;
  EXPECT_LT(ZorStatsTimerNow(st), kSoon);
  EXPECT_GE(ZorStatsTimerNow(copy), 50.0f);
  ZorStatsTimerDelete(st);
  ZorStatsTimerDelete(copy);
}

} // namespace
