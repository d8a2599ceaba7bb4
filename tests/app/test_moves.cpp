/*
 * test_moves.cpp - the move generators: which mode a pair space takes,
 * dry generators over empty spaces, sampling ranges, the order of a
 * listed space, every listed pair handed out once per pass, restarts,
 * and pair spaces beyond 32 bits and beyond RAND_MAX.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

#include <set>
#include <utility>
#include <vector>

#include "app/moves.h"

namespace {

/* The index of pair (i, j), i < j < n, in the lexicographic order. */
long long SwapIndex(long long i, long long j, long long n)
{
  return i * (2 * n - i - 1) / 2 + (j - i - 1);
}

std::pair<int, int> Unpack(uint64_t pair)
{
  return std::make_pair(MovePairFirst(pair), MovePairSecond(pair));
}

} /* namespace */

TEST(MovePacking, FirstIndexLowSecondHigh)
{
  EXPECT_EQ(MovePairPack(5, 7), (uint64_t) 5 | ((uint64_t) 7 << 32));
  EXPECT_EQ(Unpack(MovePairPack(INT_MAX, 0)), std::make_pair(INT_MAX, 0));
  EXPECT_EQ(Unpack(MovePairPack(0, INT_MAX)), std::make_pair(0, INT_MAX));
}

/* Each case: the counts and the resulting remaining (= total); -1 is
   sampling mode, 0 a dry generator. */
TEST(MoveModes, ModeFollowsTheSizeOfThePairSpace)
{
  const struct {
    int n;
    long long expected;
  } swaps[] = {
    {-1, 0},
    {0, 0},
    {1, 0}, /* fewer than two items */
    {2, -1},
    {3162, -1},            /* n·n up to 9,999,999 */
    {3163, 5000703},       /* the smallest list */
    {65536, 2147450880LL}, /* past INT_MAX */
    {INT_MAX, (long long) INT_MAX * (INT_MAX - 1LL) / 2},
  };
  for( const auto &t : swaps )
  {
    MoveSwap gen(t.n);
    EXPECT_EQ(gen.remaining, t.expected) << "n=" << t.n;
    EXPECT_EQ(gen.total, t.expected) << "n=" << t.n;
    EXPECT_EQ(gen.hasMove(), t.expected != 0) << "n=" << t.n;
    gen.restart();
    EXPECT_EQ(gen.remaining, t.expected) << "n=" << t.n;
    EXPECT_EQ(gen.hasMove(), t.expected != 0) << "n=" << t.n;
  }

  const struct {
    int n, m;
    long long expected;
  } reallocs[] = {
    {0, 5, 0},
    {5, 0, 0},
    {0, 0, 0},
    {-3, 4, 0},
    {1, 1, -1},
    {9999999, 1, -1},
    {3162, 3162, -1},
    {10000000, 1, 10000000},
    {1, 10000000, 10000000},
    {3163, 3162, 10001406LL},
    {100000, 100000, 10000000000LL},
    {INT_MAX, INT_MAX, (long long) INT_MAX * INT_MAX},
  };
  for( const auto &t : reallocs )
  {
    MoveRealloc gen(t.n, t.m);
    EXPECT_EQ(gen.remaining, t.expected) << t.n << " x " << t.m;
    EXPECT_EQ(gen.total, t.expected) << t.n << " x " << t.m;
    gen.restart();
    EXPECT_EQ(gen.hasMove(), t.expected != 0) << t.n << " x " << t.m;
  }

  /* empty generators, and a reconfiguration that empties one */
  MoveSwap s;
  MoveRealloc r;
  EXPECT_FALSE(s.hasMove());
  EXPECT_FALSE(r.hasMove());
  s.configure(10);
  EXPECT_TRUE(s.hasMove());
  s.configure(1);
  EXPECT_FALSE(s.hasMove());
}

/* Sampling: a swap never pairs an item with itself, a realloc stays in
   its ranges; both reach every pair. */
TEST(MoveSampling, PairsStayInTheirRangesAndCoverTheSpace)
{
  MSRand(11);
  MoveSwap swap2(2), swap5(5);
  std::set<std::pair<int, int>> seen2, seen5;
  for( int i = 0; i < 2000; i++ )
  {
    std::pair<int, int> p = Unpack(swap2.getMove());
    ASSERT_NE(p.first, p.second);
    seen2.insert(p);
    p = Unpack(swap5.getMove());
    ASSERT_NE(p.first, p.second);
    ASSERT_TRUE(p.first >= 0 && p.first < 5 && p.second >= 0 && p.second < 5);
    seen5.insert(p);
  }
  EXPECT_EQ(seen2.size(), 2u); /* both orders */
  EXPECT_EQ(seen5.size(), 20u);
  EXPECT_EQ(swap5.remaining, -1);

  MoveRealloc realloc(3, 4), one(1, 1);
  std::set<std::pair<int, int>> seen;
  for( int i = 0; i < 2000; i++ )
  {
    std::pair<int, int> p = Unpack(realloc.getMove());
    ASSERT_TRUE(p.first >= 0 && p.first < 3) << p.first;
    ASSERT_TRUE(p.second >= 0 && p.second < 4) << p.second;
    seen.insert(p);
    ASSERT_EQ(Unpack(one.getMove()), std::make_pair(0, 0));
  }
  EXPECT_EQ(seen.size(), 12u);
}

/* The list's order: pair index p is the p-th pair (i, j), i < j < n, in
   lexicographic order; checked whole for small n and at the row starts
   and ends for n so large that the row is found in long double. */
TEST(MoveListOrder, PairAtIsLexicographic)
{
  for( int n : {2, 3, 7, 100} )
  {
    long long p = 0;
    for( int i = 0; i < n; i++ )
      for( int j = i + 1; j < n; j++, p++ )
        ASSERT_EQ(Unpack(MoveSwap::pairAt(p, n)), std::make_pair(i, j))
          << "n=" << n << " p=" << p;
  }
  for( int n : {3163, 65536, 1000003, INT_MAX} )
  {
    long long total = (long long) n * (n - 1) / 2;
    for( long long i : {0LL, 1LL, 2LL, (long long) n / 3, (long long) n / 2,
           n - 100LL, n - 3LL, n - 2LL} )
    {
      long long start = SwapIndex(i, i + 1, n);
      ASSERT_EQ(Unpack(MoveSwap::pairAt(start, n)),
        std::make_pair((int) i, (int) i + 1))
        << "n=" << n << " row " << i;
      ASSERT_EQ(Unpack(MoveSwap::pairAt(SwapIndex(i, n - 1, n), n)),
        std::make_pair((int) i, n - 1))
        << "n=" << n << " row " << i;
      if( start > 0 )
      {
        ASSERT_EQ(MovePairFirst(MoveSwap::pairAt(start - 1, n)), (int) i - 1)
          << "n=" << n << " row " << i;
      }
    }
    EXPECT_EQ(Unpack(MoveSwap::pairAt(total - 1, n)),
      std::make_pair(n - 2, n - 1))
      << "n=" << n;
  }
}

/* The smallest listed swap space: one pass hands out each of its
   5,000,703 pairs exactly once, the generator is then dry, and it keeps
   only exchanged positions still in the list. */
TEST(MoveList, EveryPairOncePerPass)
{
  const int n = 3163;
  MoveSwap gen(n);
  ASSERT_EQ(gen.total, 5000703);
  std::vector<bool> seen(gen.total, false);
  MSRand(3);
  long long draws = 0;
  while( gen.hasMove() )
  {
    std::pair<int, int> p = Unpack(gen.getMove());
    ASSERT_TRUE(p.first >= 0 && p.first < p.second && p.second < n)
      << p.first << " " << p.second;
    long long k = SwapIndex(p.first, p.second, n);
    ASSERT_FALSE(seen[k]) << "pair " << p.first << " " << p.second << " twice";
    seen[k] = true;
    draws++;
    ASSERT_LE((long long) gen.exchanged.size(), gen.remaining);
  }
  EXPECT_EQ(draws, gen.total);
  EXPECT_EQ(gen.remaining, 0);
  EXPECT_TRUE(gen.exchanged.empty());
}

/* A restart forgets every exchange: the draws after it repeat, for the
   same seed, those of a freshly configured generator; and a realloc list
   hands out distinct pairs in its ranges. */
TEST(MoveList, RestartStartsTheListAfresh)
{
  MoveRealloc gen(3163, 3163);
  ASSERT_EQ(gen.total, 3163LL * 3163);
  MSRand(17);
  std::vector<uint64_t> first;
  for( int i = 0; i < 20000; i++ )
    first.push_back(gen.getMove());
  EXPECT_EQ(gen.remaining, gen.total - 20000);
  std::set<uint64_t> distinct(first.begin(), first.end());
  EXPECT_EQ(distinct.size(), first.size());
  for( uint64_t p : first )
  {
    ASSERT_LT(MovePairFirst(p), 3163);
    ASSERT_LT(MovePairSecond(p), 3163);
  }

  gen.restart();
  EXPECT_EQ(gen.remaining, gen.total);
  EXPECT_TRUE(gen.exchanged.empty());
  MSRand(17);
  for( int i = 0; i < 20000; i++ )
    ASSERT_EQ(gen.getMove(), first[i]) << "draw " << i;
}

/* Pair spaces beyond RAND_MAX: the draw takes two rand calls, so pairs far
   past index RAND_MAX come out, all distinct and in range; the memory
   kept is no more than the draws made. */
TEST(MoveList, SpacesBeyondRandMax)
{
  const int n = 100000; /* 4,999,950,000 pairs */
  MoveSwap swap(n);
  MoveRealloc realloc(n, n); /* 10,000,000,000 pairs */
  ASSERT_GT(swap.total, (long long) RAND_MAX);
  MSRand(5);
  std::set<std::pair<int, int>> seenSwap, seenRealloc;
  long long highestSwap = 0, highestRealloc = 0;
  const int draws = 20000;
  for( int i = 0; i < draws; i++ )
  {
    std::pair<int, int> p = Unpack(swap.getMove());
    ASSERT_TRUE(p.first >= 0 && p.first < p.second && p.second < n);
    ASSERT_TRUE(seenSwap.insert(p).second);
    highestSwap = std::max(highestSwap, SwapIndex(p.first, p.second, n));

    p = Unpack(realloc.getMove());
    ASSERT_TRUE(p.first >= 0 && p.first < n && p.second >= 0 && p.second < n);
    ASSERT_TRUE(seenRealloc.insert(p).second);
    highestRealloc =
      std::max(highestRealloc, (long long) p.first * n + p.second);
  }
  EXPECT_GT(highestSwap, 2 * (long long) RAND_MAX);
  EXPECT_GT(highestRealloc, 4 * (long long) RAND_MAX);
  EXPECT_EQ(swap.remaining, swap.total - draws);
  EXPECT_LE(swap.exchanged.size(), (size_t) draws);
  EXPECT_LE(realloc.exchanged.size(), (size_t) draws);
}

/* Drawing from a dry generator is a fault of the caller, stopped by an
   assertion rather than answered with a pair. */
TEST(MoveListDeathTest, DrawingFromADryGeneratorAsserts)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MoveSwap dry(1);
  EXPECT_DEATH(dry.getMove(), "ZOR error: .*no pair left");
  MoveRealloc empty(0, 4);
  EXPECT_DEATH(empty.getMove(), "ZOR error: .*no pair left");
}
