/*
 * test_backoff.cpp - rationing opportunities: the decisions and counters
 * of both backoff types, the brief and summary prints, the self-test's
 * output, and the calls out of order.
 */
#include <gtest/gtest.h>
#include <string>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/test_support.h"

namespace {

std::string Brief(ZOR_BACKOFF bk)
{
  return zor_test::Capture([&](FILE *fp) { ZorBackoffDebug(bk, 1, -1, fp); });
}

std::string Summary(ZOR_BACKOFF bk)
{
  return zor_test::Capture([&](FILE *fp) { ZorBackoffDebug(bk, 2, 0, fp); });
}

/* Runs results through a backoff as the self-test does: "S"/"F" for each
   accepted opportunity (the next result reported), "." for each declined
   one; then the opportunities given in extra, with "a" or "d". */
std::string Pattern(zor_backoff_type type, const std::string &results,
  int extra, std::string *summary)
{
  ZOR_BACKOFF bk = ZorBackoffBegin(type);
  std::string res;
  size_t i = 0;
  while( i < results.size() )
  {
    std::string next = ZorBackoffShowNextDecision(bk);
    if( ZorBackoffAcceptOpportunity(bk) )
    {
      EXPECT_EQ(next, "ACCEPT");
      res += results[i];
      ZorBackoffResult(bk, results[i] == 'S');
      i++;
    }
    else
    {
      EXPECT_EQ(next, "DECLINE");
      res += ".";
    }
  }
  res += " ";
  for( int k = 0; k < extra; k++ )
  {
    bool accept = ZorBackoffAcceptOpportunity(bk);
    res += accept ? "a" : "d";
    if( accept )
      ZorBackoffResult(bk, false);
  }
  *summary = Summary(bk);
  ZorBackoffEnd(bk);
  return res;
}

struct PatternCase {
  const char *name;
  zor_backoff_type type;
  const char *results;
  int extra; /* further opportunities, each failing if taken */
  const char *pattern;
  const char *summary;
};

TEST(Backoff, DecisionsAndCounters)
{
  static const PatternCase cases[] = {
    {"FreshExponentialAcceptsFirst", ZOR_BACKOFF_EXPONENTIAL, "", 1, " a",
      "[ 1 opportunities (0 successful, 1 failed, 0 declined) ]\n"},
    {"FailFailSuccess", ZOR_BACKOFF_EXPONENTIAL, "FFS", 1, "F.F..S a",
      "[ 7 opportunities (1 successful, 3 failed, 3 declined) ]\n"},
    {"DeclinesDoubleAfterEachFailure", ZOR_BACKOFF_EXPONENTIAL, "FFF", 5,
      "F.F..F dddda",
      "[ 11 opportunities (0 successful, 4 failed, 7 declined) ]\n"},
    {"NoneNeverDeclines", ZOR_BACKOFF_NONE, "FFFFS", 3, "FFFFS aaa",
      "[ 8 opportunities (1 successful, 7 failed, 0 declined) ]\n"},
  };
  for( const PatternCase &pc : cases )
  {
    SCOPED_TRACE(pc.name);
    std::string summary;
    EXPECT_EQ(Pattern(pc.type, pc.results, pc.extra, &summary), pc.pattern);
    EXPECT_EQ(summary, pc.summary);
  }
}

/* The brief form shows C, M and the expected-result mark. */
TEST(Backoff, BriefForm)
{
  ZOR_BACKOFF bk = ZorBackoffBegin(ZOR_BACKOFF_EXPONENTIAL);
  EXPECT_EQ(Brief(bk), "[C0M0]");
  ASSERT_TRUE(ZorBackoffAcceptOpportunity(bk));
  EXPECT_EQ(Brief(bk), "[C0M0!]");
  ZorBackoffResult(bk, false);
  EXPECT_EQ(Brief(bk), "[C0M1]");
  EXPECT_FALSE(ZorBackoffAcceptOpportunity(bk));
  EXPECT_EQ(Brief(bk), "[C1M1]");
  EXPECT_EQ(zor_test::Capture([&](FILE *fp) { ZorBackoffDebug(bk, 1, 3, fp); }),
    "   [C1M1]\n");
  /* verbosity 2 with a negative indent gives the brief form too */
  EXPECT_EQ(
    zor_test::Capture([&](FILE *fp) { ZorBackoffDebug(bk, 2, -1, fp); }),
    "[C1M1]");
  ZorBackoffEnd(bk);

  bk = ZorBackoffBegin(ZOR_BACKOFF_NONE);
  EXPECT_EQ(Brief(bk), "[NONE]");
  ASSERT_TRUE(ZorBackoffAcceptOpportunity(bk));
  EXPECT_EQ(Brief(bk), "[NONE!]");
  ZorBackoffResult(bk, true);
  EXPECT_EQ(Summary(bk),
    "[ 1 opportunities (1 successful, 0 failed, 0 declined) ]\n");
  ZorBackoffEnd(bk);
}

/* After k failures in a row the backoff declines 2^(k-1) opportunities
   before the next attempt; the brief form shows the limit.  (The cap of
   the doubling at 2^30 would take some 2^31 declined calls to reach, too
   many for a test.) */
TEST(Backoff, LimitDoublesAfterEachFailure)
{
  ZOR_BACKOFF bk = ZorBackoffBegin(ZOR_BACKOFF_EXPONENTIAL);
  long m = 0;
  for( int k = 1; k <= 17; k++ )
  {
    long declined = 0;
    while( !ZorBackoffAcceptOpportunity(bk) )
    {
      declined++;
      ASSERT_LE(declined, m);
    }
    EXPECT_EQ(declined, m) << "round " << k;
    ZorBackoffResult(bk, false);
    m = (m == 0 ? 1 : 2 * m);
    EXPECT_EQ(Brief(bk), "[C0M" + std::to_string(m) + "]") << "round " << k;
  }
  ZorBackoffEnd(bk);
}

TEST(Backoff, SelfTestOutput)
{
  EXPECT_EQ(zor_test::Capture([](FILE *fp) { ZorBackoffTest(fp); }),
    "[ ZorBackoffTest()\n"
    "  ZOR_BACKOFF_EXPONENTIAL:\n"
    "    SSSF.F..S\n"
    "      [ 9 opportunities (4 successful, 2 failed, 3 declined) ]\n"
    "    F.SF.F..F....F........F................S\n"
    "      [ 40 opportunities (2 successful, 6 failed, 32 declined) ]\n"
    "  ZOR_BACKOFF_NONE:\n"
    "    SSSFFS\n"
    "      [ 6 opportunities (4 successful, 2 failed, 0 declined) ]\n"
    "    FSFFFFFS\n"
    "      [ 8 opportunities (2 successful, 6 failed, 0 declined) ]\n"
    "]\n");
}

TEST(BackoffDeathTest, CallsOutOfOrder)
{
  EXPECT_DEATH(
    {
      ZOR_BACKOFF bk = ZorBackoffBegin(ZOR_BACKOFF_EXPONENTIAL);
      ZorBackoffAcceptOpportunity(bk);
      ZorBackoffAcceptOpportunity(bk);
    },
    "ZOR error: ZorBackoffAcceptOpportunity calledwhen ZorBackoffResult "
    "expected");
  EXPECT_DEATH(
    {
      ZOR_BACKOFF bk = ZorBackoffBegin(ZOR_BACKOFF_NONE);
      ZorBackoffResult(bk, true);
    },
    "ZOR error: ZorBackoffResult called out of order");
  EXPECT_DEATH(
    {
      ZOR_BACKOFF bk = ZorBackoffBegin(ZOR_BACKOFF_NONE);
      ZorBackoffAcceptOpportunity(bk);
      ZorBackoffEnd(bk);
    },
    "ZOR error: ZorBackoffEnd calledwhen ZorBackoffResult expected");
}

TEST(BackoffDeathTest, InvalidType)
{
  const zor_backoff_type bad = (zor_backoff_type) 2;
  EXPECT_DEATH(ZorBackoffAcceptOpportunity(ZorBackoffBegin(bad)),
    "ZOR error: ZorBackoffAcceptOpportunity: invalid backoff_type");
  EXPECT_DEATH(ZorBackoffShowNextDecision(ZorBackoffBegin(bad)),
    "ZOR error: ZorBackoffShowNextDecision: invalid backoff_type");
  EXPECT_DEATH(ZorBackoffDebug(ZorBackoffBegin(bad), 1, 0, stderr),
    "ZOR error: ZorBackoffDebug: invalid backoff_type");
}

} // namespace
