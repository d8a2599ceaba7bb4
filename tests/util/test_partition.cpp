// Tests of integer partitions: operations, generation, texts and packing.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "zor/zor.h"

namespace {

// The reference model of a partition: each size mapped to its count. After RefClean no zero counts
// remain, so empty map means empty partition and begin() is the smallest part.
typedef std::map<int, int> Counts; // size -> count, counts > 0 only

// Each size is added count times, smallest size first.
ZOR_PARTITION FromCounts(const Counts &c)
{
  ZOR_PARTITION p = ZorPartitionMake();
  for( auto &kv : c )
    for( int k = 0; k < kv.second; k++ )
      ZorPartitionAdd(p, kv.first);
  return p;
}

ZOR_PARTITION FromParts(const std::vector<int> &parts)
{
  ZOR_PARTITION p = ZorPartitionMake();
  for( int i : parts )
    ZorPartitionAdd(p, i);
  return p;
}

// Copies a string returned by the ZorPartitionShow functions and frees it, so those results must
// be malloc'd buffers the caller owns.
std::string Take(char *s)
{
  std::string res(s);
  free(s);
  return res;
}

std::string Show(ZOR_PARTITION p)
{
  return Take(ZorPartitionShow(p));
}
std::string Brief(ZOR_PARTITION p)
{
  return Take(ZorPartitionShowBrief(p));
}
std::string Raw(ZOR_PARTITION p)
{
  return Take(ZorPartitionShowRaw(p));
}

// The parts in decreasing order.
std::vector<int> Parts(ZOR_PARTITION p)
{
  std::vector<int> res;
  // Walking sizes from Max down to 1 yields the parts in decreasing order; an empty partition has
  // Max 0 and yields an empty vector.
  for( int i = ZorPartitionMax(p); i >= 1; i-- )
    for( int k = 0; k < ZorPartitionPartsWithSize(p, i); k++ )
      res.push_back(i);
  return res;
}

// Frees every partition in the array before the array itself.
void FreeAll(MArray(ZOR_PARTITION) & a)
{
  for( int i = 0; i < MArraySize(a); i++ )
    ZorPartitionFree(MArrayGet(a, i));
  MArrayFree(a);
}

// Runs f on a memory stream from open_memstream and returns what it wrote; buf and len are only
// final after fclose.
template <typename F> std::string Capture(F f)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  f(fp);
  fclose(fp);
  std::string res(buf, len);
  free(buf);
  return res;
}

TEST(Partition, AddShowAndRemove)
{
  // The order of adding does not matter: Show lists parts in decreasing order, and Brief writes a
  // repeated size as count x size, here 2x3.
  ZOR_PARTITION p = FromParts({3, 1, 3});
  EXPECT_EQ(3, ZorPartitionMax(p));
  EXPECT_EQ(1, ZorPartitionPartsWithSize(p, 1));
  EXPECT_EQ(0, ZorPartitionPartsWithSize(p, 2));
  EXPECT_EQ(2, ZorPartitionPartsWithSize(p, 3));
  EXPECT_EQ(7, ZorPartitionSize(p));
  EXPECT_EQ(3, ZorPartitionParts(p));
  EXPECT_EQ(1, ZorPartitionMin(p));
  EXPECT_EQ("(3 3 1)", Show(p));
  EXPECT_EQ("3 3 1", Raw(p));
  EXPECT_EQ("2x3 1", Brief(p));
  ZorPartitionSub(p, 3);
  ZorPartitionSub(p, 3);
  // Max skips sizes whose count is zero, so removing both 3s drops it straight to 1.
  EXPECT_EQ(1, ZorPartitionMax(p)); // lowered past the empty size 2
  ZorPartitionSub(p, 1);
  EXPECT_TRUE(ZorPartitionIsEmpty(p));
  EXPECT_EQ(0, ZorPartitionMax(p));
  EXPECT_EQ("()", Show(p));
  EXPECT_EQ("None", Raw(p));
  EXPECT_EQ("None", Brief(p));
  // a large part after a small one: the counts in between are zero
  ZorPartitionAdd(p, 10);
  // Adding 10 first and then the smaller 2 must leave sizes 3 to 9 at zero.
  ZorPartitionAdd(p, 2);
  EXPECT_EQ("(10 2)", Show(p));
  for( int i = 3; i <= 9; i++ )
    EXPECT_EQ(0, ZorPartitionPartsWithSize(p, i));
  ZorPartitionFree(p);
}

// counts[0] is the largest size: sizes below 1 never read it as a count.
TEST(Partition, SizesBelowOneAreNeverParts)
{
  ZOR_PARTITION p = FromParts({2, 2, 5});
  // With parts {2, 2, 5}, ContainsAtLeast treats any size below 1 as 1 and finds the smallest part
  // 2; ContainsAtMost finds nothing at 0 or 1, as no part is that small.
  int j = -1;
  EXPECT_EQ(0, ZorPartitionPartsWithSize(p, 0));
  EXPECT_EQ(0, ZorPartitionPartsWithSize(p, -1));
  EXPECT_EQ(0, ZorPartitionPartsWithSize(p, 6));
  EXPECT_FALSE(ZorPartitionContains(p, 0));
  EXPECT_FALSE(ZorPartitionContains(p, -3));
  EXPECT_TRUE(ZorPartitionContainsAtLeast(p, 0, &j));
  EXPECT_EQ(2, j);
  EXPECT_TRUE(ZorPartitionContainsAtLeast(p, -7, &j));
  EXPECT_EQ(2, j);
  EXPECT_FALSE(ZorPartitionContainsAtMost(p, 0, &j));
  EXPECT_FALSE(ZorPartitionContainsAtMost(p, 1, &j));
  ZorPartitionFree(p);
}

// One part of 65535 multiplied by 65535 gives 65535 parts of size 65535, a total of 4294836225,
// more than INT32_MAX, while the part count itself still fits.
ZOR_PARTITION Make65535Of65535()
{
  ZOR_PARTITION p = FromParts({65535});
  ZorPartitionMul(p, 65535);
  return p;
}

TEST(PartitionDeathTest, OverflowsAndBadSizesAreFatal)
{
  // Sizes and counts are each capped at 65535: one more 1 in full, a part of 65536, or 2 parts of
  // 4 times 32768 (65536) all exceed it, as does a count of 70000 given to Make4.
  ZOR_PARTITION full = ZorPartitionUnitary(65535);
  ZOR_PARTITION one = FromParts({1});
  ZOR_PARTITION p = FromParts({4, 4});
  EXPECT_EQ(65535, ZorPartitionPartsWithSize(full, 1));
  EXPECT_DEATH(ZorPartitionAdd(full, 1),
    "ZOR error: ZorPartitionAdd: count overflow");
  EXPECT_DEATH(ZorPartitionAdd(p, 65536),
    "ZOR error: ZorPartitionAdd: i too large");
  EXPECT_DEATH(ZorPartitionSum(full, one),
    "ZOR error: ZorPartitionSum: count overflow");
  EXPECT_DEATH(ZorPartitionSum(full, full),
    "ZOR error: ZorPartitionSum: count overflow");
  EXPECT_DEATH(ZorPartitionMul(p, 32768),
    "ZOR error: ZorPartitionMul: count overflow");
  EXPECT_DEATH(ZorPartitionUnitary(65536),
    "ZOR error: ZorPartitionUnitary: count overflow");
  EXPECT_DEATH(ZorPartitionMake4(0, 70000, 0, 0),
    "ZOR error: ZorPartitionMake4: count overflow");
  EXPECT_DEATH(ZorPartitionAdd(p, 0),
    "ZOR error: ZorPartitionAdd: i is 0 or negative");
  EXPECT_DEATH(ZorPartitionSub(p, -1),
    "ZOR error: ZorPartitionSub: i is 0 or negative");
  EXPECT_DEATH(ZorPartitionSub(p, 3),
    "ZOR error: ZorPartitionSub: p does not contain i");
  EXPECT_DEATH(ZorPartitionMul(p, 0),
    "ZOR error: ZorPartitionMul: i is 0 or negative");
  EXPECT_DEATH(ZorPartitionDiv(p, 0),
    "ZOR error: ZorPartitionDiv: i is 0 or negative");
  EXPECT_DEATH(ZorPartitionDivAndRound(p, -2),
    "ZOR error: ZorPartitionDivAndRound: i is 0 or negative");
  EXPECT_DEATH(ZorPartitionDivAndRoundUp(p, 0),
    "ZOR error: ZorPartitionDivAndRoundUp: i is 0 or negative");
  EXPECT_DEATH(ZorPartitionReduce(p, -1),
    "ZOR error: ZorPartitionReduce: i is negative");
  // totals past 32 bits: 65535 parts of size 65535, or of every size
  ZOR_PARTITION wide = ZorPartitionMake();
  // Sizes 1 to 65535 once each; after multiplying by 65535 the part count is 65535 times 65535,
  // beyond 32 bits, and the total size is larger still.
  for( int i = 65535; i >= 1; i-- )
    ZorPartitionAdd(wide, i);
  EXPECT_EQ(65535, ZorPartitionParts(wide));
  ZorPartitionMul(wide, 65535);
  EXPECT_DEATH(ZorPartitionParts(wide),
    "ZOR error: ZorPartitionParts: count overflow");
  EXPECT_DEATH(ZorPartitionSize(wide),
    "ZOR error: ZorPartitionSize: size overflow");
  ZOR_PARTITION tall = Make65535Of65535();
  EXPECT_DEATH(ZorPartitionSize(tall),
    "ZOR error: ZorPartitionSize: size overflow");
  EXPECT_EQ(65535, ZorPartitionParts(tall));
  ZorPartitionFree(wide);
  ZorPartitionFree(tall);
  ZOR_PARTITION empty = ZorPartitionMake();
  EXPECT_DEATH(ZorPartitionMin(empty),
    "ZOR error: ZorPartitionMin given empty partition");
  // nothing changed on the way to a failed check
  EXPECT_EQ(65535, ZorPartitionPartsWithSize(full, 1));
  // full still has 65535 parts, so this difference is 1.
  EXPECT_EQ(1, ZorPartitionParts(full) - 65534);
  // the largest legal size and count
  ZorPartitionAdd(p, 65535);
  EXPECT_EQ(65535, ZorPartitionMax(p));
  // Multiplying by 1 with a part of the largest size present must not be fatal.
  ZorPartitionMul(p, 1);
  ZorPartitionFree(full);
  ZorPartitionFree(one);
  ZorPartitionFree(p);
  ZorPartitionFree(empty);
}

TEST(Partition, FromString)
{
  struct {
    const char *text;
    int max;
    bool ok;
    const char *error;
    // shown is compared on failure too, so the parts read before the bad token must remain in the
    // result.
    const char *shown; // of the parts read (so far, on failure)
  } cases[] = {
    {"", 10, true, NULL, "()"},
    {"None", 10, true, NULL, "()"},
    {"3 1 3", 10, true, NULL, "(3 3 1)"},
    {"  4   2 ", 10, true, NULL, "(4 2)"},
    {"65535", 100000, true, NULL, "(65535)"},
    {"2 0 1", 10, false, "partition string contains 0", "(2)"},
    {"2 11", 10, false, "partition string contains an oversize number", "(2)"},
    {"65536", 100000, false, "partition string contains an oversize number",
      "()"},
    {"5 99999999999999999999", 100000, false,
      "partition string contains an oversize number", "(5)"},
    {"4294967297", INT32_MAX, false,
      "partition string contains an oversize number", "()"},
    {"3 x", 10, false, "partition string contains an unexpected character",
      "(3)"},
    {"-1", 10, false, "partition string contains an unexpected character",
      "()"},
    {"2,3", 10, false, "partition string contains an unexpected character",
      "(2)"},
    {"none", 10, false, "partition string contains an unexpected character",
      "()"},
  };
  // On success error must stay NULL; on failure it must point to the exact message. In both cases
  // p must be non-null, as checked next.
  for( auto c : cases )
  {
    ZOR_PARTITION p = NULL;
    const char *error = NULL;
    bool ok = ZorPartitionFromString(c.text, c.max, &p, &error);
    EXPECT_EQ(c.ok, ok) << c.text;
    if( c.ok )
      EXPECT_EQ(NULL, error) << c.text;
    else
      EXPECT_STREQ(c.error, error) << c.text;
    // Examples: "2 0 1" stops at 0 having read 2; "65536" is oversize even with max 100000, so
    // 65535 caps parts whatever max is; 4294967297 is oversize even with max INT32_MAX rather than
    // accepted after cutting to 32 bits; only "None" exactly means empty.
    ASSERT_NE((ZOR_PARTITION) NULL, p);
    EXPECT_EQ(c.shown, Show(p)) << c.text;
    ZorPartitionFree(p);
  }
  // the many parts of one size that a count can hold, and one more
  std::string ones;
  // 65536 parts of size 1: the count holds 65535 of them, so the last fails as oversize and p
  // keeps the 65535 already read.
  for( int i = 0; i < 65536; i++ )
    ones += "1 ";
  ZOR_PARTITION p;
  const char *error;
  EXPECT_FALSE(ZorPartitionFromString(ones.c_str(), 10, &p, &error));
  EXPECT_STREQ("partition string contains an oversize number", error);
  EXPECT_EQ(65535, ZorPartitionPartsWithSize(p, 1));
  ZorPartitionFree(p);
}

// The reference copies of the operations, over a count per size.
int RefSize(const Counts &c)
{
  // Total of size times count over all sizes, as ZorPartitionSize should give.
  int s = 0;
  for( auto &kv : c )
    s += kv.first * kv.second;
  return s;
}

void RefClean(Counts &c)
{
  // Removes sizes whose count fell to 0, so that the map matches the partition's notion of which
  // sizes are present.
  for( auto it = c.begin(); it != c.end(); )
    it = it->second == 0 ? c.erase(it) : std::next(it);
}

Counts RandomCounts(std::mt19937 &rng, int max_size, int max_count)
{
  Counts c;
  // 0 to 4 draws, each adding 1 to max_count parts of a size from 1 to max_size; a size drawn
  // twice accumulates.
  int n = (int) (rng() % 5);
  for( int k = 0; k < n; k++ )
    c[1 + (int) (rng() % max_size)] += 1 + (int) (rng() % max_count);
  return c;
}

void ExpectAgrees(ZOR_PARTITION p, const Counts &c, int step)
{
  SCOPED_TRACE("step " + std::to_string(step));
  // The largest size in the map, or 0 when empty, as ZorPartitionMax gives for an empty partition.
  int max = c.empty() ? 0 : c.rbegin()->first;
  ASSERT_EQ(max, ZorPartitionMax(p));
  ASSERT_EQ(c.empty(), ZorPartitionIsEmpty(p));
  ASSERT_EQ(RefSize(c), ZorPartitionSize(p));
  int parts = 0;
  for( auto &kv : c )
    parts += kv.second;
  ASSERT_EQ(parts, ZorPartitionParts(p));
  if( !c.empty() )
  {
    ASSERT_EQ(c.begin()->first, ZorPartitionMin(p));
  }
  // Sizes from -1 to max + 2 also cover the sizes below 1 and above the largest part.
  for( int i = -1; i <= max + 2; i++ )
  {
    auto it = c.find(i);
    int cnt = it == c.end() ? 0 : it->second;
    ASSERT_EQ(cnt, ZorPartitionPartsWithSize(p, i)) << "size " << i;
    ASSERT_EQ(cnt > 0, ZorPartitionContains(p, i)) << "size " << i;
    // j is preset so a stale value cannot pass; it is only compared when a part was found.
    int j = -5;
    // Sizes below 1 are treated as 1, so the smallest part at least i is the first key at or above
    // max(i, 1).
    auto lo = c.lower_bound(std::max(i, 1));
    ASSERT_EQ(lo != c.end(), ZorPartitionContainsAtLeast(p, i, &j));
    if( lo != c.end() )
    {
      ASSERT_EQ(lo->first, j);
    }
    // The largest part at most i is the key just before upper_bound(i), if there is one.
    auto hi = c.upper_bound(i);
    bool has_at_most = hi != c.begin();
    ASSERT_EQ(has_at_most, ZorPartitionContainsAtMost(p, i, &j))
      << "size " << i;
    if( has_at_most )
    {
      ASSERT_EQ(std::prev(hi)->first, j);
    }
  }
  // Rebuilding the partition from the model must give an equal partition.
  ZOR_PARTITION q = FromCounts(c);
  ASSERT_TRUE(ZorPartitionEqual(p, q));
  ZorPartitionFree(q);
}

TEST(Partition, RandomOperationsAgreeWithACountPerSize)
{
  for( unsigned seed = 1; seed <= 60; seed++ )
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    ZOR_PARTITION p = ZorPartitionMake();
    Counts c;
    for( int step = 0; step < 300; step++ )
    {
      // 12 operations, with adding on two of them, so it is drawn twice as often; p2 and k are
      // drawn every step so that each step uses the same number of draws.
      int op = (int) (rng() % 12);
      Counts c2 = RandomCounts(rng, 12, 4);
      ZOR_PARTITION p2 = FromCounts(c2);
      int k = 1 + (int) (rng() % 4);
      switch( op )
      {
        case 0:
        case 1:
        {
          int i = 1 + (int) (rng() % 15);
          ZorPartitionAdd(p, i);
          c[i]++;
          break;
        }
        case 2:
          if( !c.empty() )
          {
            auto it = c.begin();
            // Picks one present size at random, so Sub is never called for a size p lacks.
            std::advance(it, rng() % c.size());
            ZorPartitionSub(p, it->first);
            it->second--;
          }
          break;
        case 3:
          ZorPartitionSum(p, p2);
          for( auto &kv : c2 )
            c[kv.first] += kv.second;
          break;
        case 4:
          // The reference difference: subtract p2's count from each size, never going below 0;
          // sizes absent from p stay absent.
          ZorPartitionDifference(p, p2);
          for( auto &kv : c2 )
            if( c.count(kv.first) )
              c[kv.first] = std::max(0, c[kv.first] - kv.second);
          break;
        case 5:
          // Multiplying only while the size is under 2000 keeps counts and totals within the
          // limits, with k at most 4.
          if( RefSize(c) < 2000 )
          {
            ZorPartitionMul(p, k);
            for( auto &kv : c )
              kv.second *= k;
          }
          break;
        case 6:
          ZorPartitionDiv(p, k);
          for( auto &kv : c )
            kv.second /= k;
          break;
        case 7:
          ZorPartitionDivAndRound(p, k);
          // Rounds half up: a count of 3 divided by 2 gives 1.5 + 0.5, which becomes 2; 1 divided
          // by 4 gives 0.75, which becomes 0.
          for( auto &kv : c )
            kv.second = (int) ((float) kv.second / (float) k + 0.5f);
          break;
        case 8:
          ZorPartitionDivAndRoundUp(p, k);
          // Integer ceiling: a count of 5 divided by 4 gives (5 + 3) / 4 = 2.
          for( auto &kv : c )
            kv.second = (kv.second + k - 1) / k;
          break;
        case 9:
        {
          // The limit is 0 to size + 1. The reference removes the smallest part one at a time
          // until the size is within it: {1:2, 5:1} with limit 5 loses both 1s and stops at 5.
          int limit = (int) (rng() % (RefSize(c) + 2));
          ZorPartitionReduce(p, limit);
          RefClean(c);
          while( RefSize(c) > limit )
          {
            c.begin()->second--;
            RefClean(c);
          }
          break;
        }
        case 10:
        {
          int limit = RefSize(c) + (int) (rng() % 30);
          // The reference: for each size of p2, largest first, add the parts p2 has beyond p's
          // count while the size stays within limit. With p {2:1}, p2 {3:2, 2:1} and limit 6, one
          // 3 is added (size 5), a second would reach 8, and the 2s add nothing.
          ZorPartitionMaxToLimit(p, p2, limit);
          int size = RefSize(c);
          for( auto it = c2.rbegin(); it != c2.rend(); ++it )
          {
            int j = it->first;
            int excess = it->second - (c.count(j) ? c[j] : 0);
            while( excess > 0 && size + j <= limit )
            {
              c[j]++;
              size += j;
              excess--;
            }
          }
          break;
        }
        case 11:
        {
          // Copy, overwrite with p2, then restore: p must end as before, so the model is left
          // unchanged.
          ZOR_PARTITION q = ZorPartitionCopy(p);
          ZorPartitionAssign(p, p2);
          ZorPartitionAssign(p, q);
          ZorPartitionFree(q);
          break;
        }
      }
      RefClean(c);
      // covers: p has at least as many parts of every size as p2
      bool covers = true;
      for( auto &kv : c2 )
        if( !c.count(kv.first) || c[kv.first] < kv.second )
          covers = false;
      ASSERT_EQ(covers, ZorPartitionCovers(p, p2)) << "step " << step;
      ZorPartitionFree(p2);
      ExpectAgrees(p, c, step);
    }
    ZorPartitionFree(p);
  }
}

// The number of partitions of n into parts of at most m.
long CountPartitions(int n, int m)
{
  // Coin-change counting over part sizes 1 to m. For n 4 and m 2, ways goes 1, 1, 2, 2, 3, giving
  // the three partitions of the example below.
  std::vector<long> ways(n + 1, 0);
  ways[0] = 1;
  for( int part = 1; part <= m; part++ )
    for( int s = part; s <= n; s++ )
      ways[s] += ways[s - part];
  return ways[n];
}

TEST(Partition, GenerationExamples)
{
  struct {
    int n, m;
    bool up_to;
    const char *expected;
  } cases[] = {
    {4, 4, false, "(4)(3 1)(2 2)(2 1 1)(1 1 1 1)"},
    {4, 2, false, "(2 2)(2 1 1)(1 1 1 1)"},
    {0, 3, false, "()"},
    {2, 2, true, "(2)(1 1)(1)()"},
    {0, 2, true, "()"},
    {3, 0, true, "()"},
  };
  // UpTo lists the partitions of every total up to n, each followed by its shorter forms, ending
  // with the empty one; m 0 leaves only the empty partition.
  for( auto c : cases )
  {
    MArray(ZOR_PARTITION) a;
    MArrayInit(a);
    if( c.up_to )
      ZorPartitionsUpTo(c.n, c.m, &a);
    else
      ZorPartitionsOf(c.n, c.m, &a);
    std::string got;
    for( int i = 0; i < MArraySize(a); i++ )
      got += Show(MArrayGet(a, i));
    EXPECT_EQ(c.expected, got) << c.n << " " << c.m;
    FreeAll(a);
  }
}

// Every partition once, in decreasing lexicographic order (PartitionsOf),
// or each after all its extensions (PartitionsUpTo), as many as counted.
TEST(Partition, GenerationGivesEachPartitionOnceInOrder)
{
  for( int n = 0; n <= 12; n++ )
    for( int m = 1; m <= 7; m++ )
    {
      SCOPED_TRACE(std::to_string(n) + " " + std::to_string(m));
      MArray(ZOR_PARTITION) a;
      MArrayInit(a);
      ZorPartitionsOf(n, m, &a);
      ASSERT_EQ(CountPartitions(n, m), (long) MArraySize(a));
      for( int i = 0; i < MArraySize(a); i++ )
      {
        ZOR_PARTITION p = MArrayGet(a, i);
        ASSERT_EQ(n, ZorPartitionSize(p));
        ASSERT_LE(ZorPartitionMax(p), m);
        if( i > 0 )
        {
          // Part vectors compare lexicographically, so strictly greater means decreasing order and
          // no repeats.
          ASSERT_GT(Parts(MArrayGet(a, i - 1)), Parts(p));
        }
      }
      FreeAll(a);

      MArrayInit(a);
      ZorPartitionsUpTo(n, m, &a);
      long total = 0;
      // UpTo must give the partitions of each total from 0 to n, hence the sum of the counts.
      for( int k = 0; k <= n; k++ )
        total += CountPartitions(k, m);
      ASSERT_EQ(total, (long) MArraySize(a));
      std::set<std::vector<int>> seen;
      for( int i = 0; i < MArraySize(a); i++ )
      {
        std::vector<int> parts = Parts(MArrayGet(a, i));
        ASSERT_LE(ZorPartitionSize(MArrayGet(a, i)), n);
        ASSERT_TRUE(parts.empty() || parts[0] <= m);
        // insert returns false on a vector already seen, which would be a repeat.
        ASSERT_TRUE(seen.insert(parts).second);
        // each partition follows its extensions: any shorter prefix of
        // it must still be to come
        for( size_t len = 0; len < parts.size(); len++ )
        {
          // A prefix of the decreasing part list is the partition left by dropping its smallest
          // parts; none may have appeared yet.
          std::vector<int> prefix(parts.begin(), parts.begin() + len);
          ASSERT_EQ(0u, seen.count(prefix));
        }
      }
      // The empty partition, the prefix of every other, comes last.
      ASSERT_TRUE(Parts(MArrayGet(a, MArraySize(a) - 1)).empty());
      FreeAll(a);
    }
}

TEST(PartitionDeathTest, GenerationRefusesBadArguments)
{
  MArray(ZOR_PARTITION) a;
  MArrayInit(a);
  // Of needs n at least 0 and m at least 1; UpTo accepts m 0, as the examples show, but not a
  // negative m.
  EXPECT_DEATH(ZorPartitionsOf(-1, 2, &a),
    "ZOR error: ZorPartitionBuild: n out of range");
  EXPECT_DEATH(ZorPartitionsOf(2, 0, &a),
    "ZOR error: ZorPartitionBuild: m out of range");
  EXPECT_DEATH(ZorPartitionsUpTo(-1, 2, &a),
    "ZOR error: ZorPartitionBuild: n is negative");
  EXPECT_DEATH(ZorPartitionsUpTo(2, -1, &a),
    "ZOR error: ZorPartitionBuild: m is negative");
  MArrayFree(a);
}

// Exhaustive search: can the items (largest first) go into the bins?
bool CanPack(std::vector<int> &items, size_t k, std::vector<int> &room)
{
  // Backtracking: each item, taken largest first, is tried in every bin with room, and the room is
  // restored before trying the next bin. No items always fit; items with no bins never do.
  if( k == items.size() )
    return true;
  for( size_t b = 0; b < room.size(); b++ )
    if( room[b] >= items[k] )
    {
      room[b] -= items[k];
      bool ok = CanPack(items, k + 1, room);
      room[b] += items[k];
      if( ok )
        return true;
    }
  return false;
}

// how must hold one partition per bin, bins in decreasing size, none
// fuller than its bin, together exactly the items.
void ExpectValidPlacement(ZOR_PARTITION items, ZOR_PARTITION bins,
  MArray(ZOR_PARTITION) & how)
{
  // how[b] belongs to the b-th bin in decreasing bin size; together the contents must equal items
  // exactly.
  std::vector<int> bin_sizes = Parts(bins);
  ASSERT_EQ((int) bin_sizes.size(), MArraySize(how));
  ZOR_PARTITION all = ZorPartitionMake();
  for( int b = 0; b < MArraySize(how); b++ )
  {
    EXPECT_LE(ZorPartitionSize(MArrayGet(how, b)), bin_sizes[b]) << "bin " << b;
    ZorPartitionSum(all, MArrayGet(how, b));
  }
  EXPECT_TRUE(ZorPartitionEqual(all, items))
    << Show(all) << " vs " << Show(items);
  ZorPartitionFree(all);
}

TEST(Partition, BinPackingExamples)
{
  struct {
    std::vector<int> items, bins;
    bool ok;
  } cases[] = {
    {{2, 2, 2}, {2, 2, 2}, true},
    {{2, 2, 2}, {3, 3}, false},
    {{3, 1, 1}, {4, 2}, true},
    {{}, {}, true},
    {{1}, {}, false},
    {{5}, {4, 4}, false},
    {{}, {3}, true},
  };
  for( auto &c : cases )
  {
    ZOR_PARTITION items = FromParts(c.items), bins = FromParts(c.bins);
    EXPECT_EQ(c.ok, ZorPartitionBinPack(items, bins))
      << Show(items) << Show(bins);
    MArray(ZOR_PARTITION) how;
    MArrayInit(how);
    EXPECT_EQ(c.ok, ZorPartitionBinPackAndHow(items, bins, &how));
    if( c.ok )
      ExpectValidPlacement(items, bins, how);
    else
      EXPECT_EQ(0, MArraySize(how));
    FreeAll(how);
    ZorPartitionFree(items);
    ZorPartitionFree(bins);
  }
  // (3 1 1) into (4 2): the 4 takes 3 and 1, the 2 takes 1
  ZOR_PARTITION items = FromParts({3, 1, 1}), bins = FromParts({4, 2});
  MArray(ZOR_PARTITION) how;
  MArrayInit(how);
  ASSERT_TRUE(ZorPartitionBinPackAndHow(items, bins, &how));
  ASSERT_EQ(2, MArraySize(how));
  EXPECT_EQ("(3 1)", Show(MArrayGet(how, 0)));
  EXPECT_EQ("(1)", Show(MArrayGet(how, 1)));
  FreeAll(how);
  ZorPartitionFree(items);
  ZorPartitionFree(bins);
}

TEST(Partition, BinPackingAgreesWithExhaustiveSearch)
{
  for( unsigned seed = 1; seed <= 1500; seed++ )
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<int> item_parts, bin_parts;
    // Up to 8 items of size 1 to 5 and up to 4 bins of size 1 to 9, small enough for the
    // exhaustive search.
    int ni = (int) (rng() % 9), nb = (int) (rng() % 5);
    for( int k = 0; k < ni; k++ )
      item_parts.push_back(1 + (int) (rng() % 5));
    for( int k = 0; k < nb; k++ )
      bin_parts.push_back(1 + (int) (rng() % 9));
    ZOR_PARTITION items = FromParts(item_parts), bins = FromParts(bin_parts);
    // The copies show afterwards that neither packing call changes its inputs.
    ZOR_PARTITION items0 = ZorPartitionCopy(items),
                  bins0 = ZorPartitionCopy(bins);
    std::vector<int> sorted = Parts(items), room = bin_parts;
    bool expected = CanPack(sorted, 0, room);
    ASSERT_EQ(expected, ZorPartitionBinPack(items, bins))
      << Show(items) << Show(bins);
    ASSERT_TRUE(ZorPartitionEqual(items, items0));
    ASSERT_TRUE(ZorPartitionEqual(bins, bins0));
    MArray(ZOR_PARTITION) how;
    MArrayInit(how);
    ASSERT_EQ(expected, ZorPartitionBinPackAndHow(items, bins, &how));
    ASSERT_TRUE(ZorPartitionEqual(items, items0));
    ASSERT_TRUE(ZorPartitionEqual(bins, bins0));
    if( expected )
    {
      ExpectValidPlacement(items, bins, how);
    }
    else
    {
      ASSERT_EQ(0, MArraySize(how));
    }
    FreeAll(how);
    ZorPartitionFree(items);
    ZorPartitionFree(bins);
    ZorPartitionFree(items0);
    ZorPartitionFree(bins0);
  }
}

TEST(Partition, SelfTestPacksTheFirstAndMiddleCases)
{
  std::string out = Capture([](FILE *fp) { ZorPartitionTest(fp); });
  std::vector<std::string> lines;
  size_t start = 0, nl;
  // Splits the output on newlines; any text after the last newline is dropped.
  while( (nl = out.find('\n', start)) != std::string::npos )
  {
    lines.push_back(out.substr(start, nl - start));
    start = nl + 1;
  }
  ASSERT_EQ(6u, lines.size()) << out;
  // In Brief form, 3x2 is three parts of size 2; the three middle lines only need to report
  // success.
  EXPECT_EQ("ZorPartitionBinPackAndHow(3x2, 3x2) = true: 2 2 2", lines[0]);
  EXPECT_EQ("ZorPartitionBinPackAndHow(3x2, 2x3) = false", lines[1]);
  EXPECT_EQ("ZorPartitionBinPackAndHow(8x3 49x2 200x1, 32x4 16x3 72x2) = false",
    lines[5]);
  for( int i : {2, 3, 4} )
    EXPECT_NE(std::string::npos, lines[i].find(") = true: ")) << lines[i];
  // the placements of the true cases are valid
  static const int cases[4][8] = {
    {0, 3, 0, 0, 0, 3, 0, 0},
    {25, 6, 1, 0, 0, 9, 2, 4},
    {50, 12, 2, 0, 0, 18, 4, 8},
    {100, 24, 4, 0, 0, 36, 8, 16},
  };
  // Each row gives the four counts passed to Make4 for the items, then for the bins; the placement
  // is rechecked for validity rather than compared as text.
  for( auto &c : cases )
  {
    ZOR_PARTITION items = ZorPartitionMake4(c[0], c[1], c[2], c[3]);
    ZOR_PARTITION bins = ZorPartitionMake4(c[4], c[5], c[6], c[7]);
    MArray(ZOR_PARTITION) how;
    MArrayInit(how);
    ASSERT_TRUE(ZorPartitionBinPackAndHow(items, bins, &how));
    ExpectValidPlacement(items, bins, how);
    FreeAll(how);
    ZorPartitionFree(items);
    ZorPartitionFree(bins);
  }
}

// One partition as both operands: assigning keeps it (a clear first would
// leave nothing to copy), summing doubles it, the difference empties it.
TEST(Partition, OneOperandTwice)
{
  ZOR_PARTITION p = FromParts({3, 1, 1});
  ZorPartitionAssign(p, p);
  EXPECT_EQ("(3 1 1)", Show(p));
  ZorPartitionSum(p, p);
  EXPECT_EQ("(3 3 1 1 1 1)", Show(p));
  EXPECT_TRUE(ZorPartitionCovers(p, p));
  // p already holds every part of p, so there is no excess to add and p is unchanged.
  ZorPartitionMaxToLimit(p, p, 100);
  EXPECT_EQ("(3 3 1 1 1 1)", Show(p));
  ZorPartitionDifference(p, p);
  EXPECT_TRUE(ZorPartitionIsEmpty(p));
  ZorPartitionFree(p);
}

TEST(Partition, ListEqual)
{
  MArray(ZOR_PARTITION) a, b;
  MArrayInit(a);
  MArrayInit(b);
  // Two empty lists are equal; a list of one is not equal to an empty one.
  EXPECT_TRUE(ZorPartitionListEqual(&a, &b));
  MArrayAddLast(a, FromParts({2, 1}));
  EXPECT_FALSE(ZorPartitionListEqual(&a, &b));
  // Partitions ignore the order of adding, so {1, 2} equals {2, 1}.
  MArrayAddLast(b, FromParts({1, 2}));
  EXPECT_TRUE(ZorPartitionListEqual(&a, &b));
  // An extra 1 in b's only partition makes the lists differ.
  ZorPartitionAdd(MArrayGet(b, 0), 1);
  EXPECT_FALSE(ZorPartitionListEqual(&a, &b));
  FreeAll(a);
  FreeAll(b);
}

} // namespace
