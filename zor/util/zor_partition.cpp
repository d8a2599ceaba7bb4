/*
 * zor_partition.cpp - integer partitions held as a count per part size.
 *
 * counts[0] is the largest part size (0 when empty) and counts[i], for
 * 1 <= i <= counts[0], is the number of parts of size i; entries above
 * counts[0] mean nothing. Counts and sizes are 16-bit, so every operation
 * that could raise a count or the largest size past 65535 checks first
 * and fails instead of wrapping to a different partition. A size below 1
 * never indexes the counts, since counts[0] is not a count.
 */
#include "zor/zor.h"
#include <ctype.h>
#include <errno.h>
#include <limits.h>

// Every count and every part size must stay at or below this bound. It is tested before each
// change that adds parts, and the parser tests every number it reads against it.
#define ZOR_PARTITION_LIMIT 65535

struct zor_partition_rec {
  // Kept greater than the largest size, because RaiseMax grows the array whenever a size reaches
  // it. This makes counts[MAXP(p)] always an entry of the array.
  int32_t alloc_len; /* 16-bit entries allocated, at least 4 */
  uint16_t *counts;  /* counts[0] is the largest size */
};

// Every loop over sizes runs from 1 to this value. Entries above it may hold counts left from
// earlier states and are never read.
#define MAXP(p) ((int) (p)->counts[0])

/*****************************************************************************/
/*                                                                           */
/*  Making, copying, comparing                                               */
/*                                                                           */
/*****************************************************************************/

static ZOR_PARTITION ZorPartitionMakeLen(int len)
{
  ZOR_PARTITION p = (ZOR_PARTITION) malloc(sizeof(*p));
  MAssert(p != NULL, "ZorPartitionMake: out of memory");
  p->alloc_len = len;
  // calloc zeroes the entries, so a new partition has counts[0] == 0 and is empty.
  p->counts = (uint16_t *) calloc((size_t) len, sizeof(uint16_t));
  MAssert(p->counts != NULL, "ZorPartitionMake: out of memory");
  return p;
}

ZOR_PARTITION ZorPartitionMake(void)
{
  return ZorPartitionMakeLen(4);
}

void ZorPartitionFree(ZOR_PARTITION p)
{
  free(p->counts);
  free(p);
}

void ZorPartitionClear(ZOR_PARTITION p)
{
  // Only counts[0] is reset. The counts above it become meaningless and are zeroed by RaiseMax
  // before they come back into range.
  p->counts[0] = 0;
}

ZOR_PARTITION ZorPartitionCopy(ZOR_PARTITION p)
{
  ZOR_PARTITION res = ZorPartitionMakeLen(p->alloc_len);
  // Copies the whole array, unused entries included, so the copy has the same alloc_len and needs
  // no growth for the same sizes.
  memcpy(res->counts, p->counts, (size_t) p->alloc_len * sizeof(uint16_t));
  return res;
}

void ZorPartitionAssign(ZOR_PARTITION p1, ZOR_PARTITION p2)
{
  // Without this test, clearing p1 would also empty p2 before the sum read it, and p1 would end
  // empty.
  if( p1 == p2 )
    return;
  ZorPartitionClear(p1);
  ZorPartitionSum(p1, p2);
}

bool ZorPartitionEqual(ZOR_PARTITION p1, ZOR_PARTITION p2)
{
  int i;
  // The count at the largest size is kept above 0 (LowerMax follows every decrease), so equal
  // partitions have equal largest sizes. Comparing them first also keeps the loop within both
  // arrays' meaningful entries.
  if( MAXP(p1) != MAXP(p2) )
    return false;
  for( i = 1; i <= MAXP(p1); i++ )
    if( p1->counts[i] != p2->counts[i] )
      return false;
  return true;
}

bool ZorPartitionListEqual(MArray(ZOR_PARTITION) * a1,
  MArray(ZOR_PARTITION) * a2)
{
  int i;
  // Lists compare position by position, so the same partitions in a different order are unequal.
  if( MArraySize(*a1) != MArraySize(*a2) )
    return false;
  for( i = 0; i < MArraySize(*a1); i++ )
    if( !ZorPartitionEqual(MArrayGet(*a1, i), MArrayGet(*a2, i)) )
      return false;
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Queries                                                                  */
/*                                                                           */
/*****************************************************************************/

bool ZorPartitionIsEmpty(ZOR_PARTITION p)
{
  return MAXP(p) == 0;
}

/* The totals can pass 32 bits (65535 parts of size 65535 do): they are
   summed in 64 bits and checked rather than wrapped. */
int ZorPartitionSize(ZOR_PARTITION p)
{
  int64_t res = 0;
  int i;
  // Sizes are weighted by their counts: for (3 2 2) the sum is 2*2 + 3*1 = 7.
  for( i = 1; i <= MAXP(p); i++ )
    res += (int64_t) i * p->counts[i];
  MAssert(res <= INT32_MAX, "ZorPartitionSize: size overflow");
  return (int) res;
}

int ZorPartitionParts(ZOR_PARTITION p)
{
  // Counts parts, not their sizes: (3 2 2) gives 3.
  int64_t res = 0;
  int i;
  for( i = 1; i <= MAXP(p); i++ )
    res += p->counts[i];
  MAssert(res <= INT32_MAX, "ZorPartitionParts: count overflow");
  return (int) res;
}

int ZorPartitionPartsWithSize(ZOR_PARTITION p, int i)
{
  // Sizes outside 1..max give 0, so callers may ask about any size, and a size below 1 never reads
  // counts[0].
  return i >= 1 && i <= MAXP(p) ? p->counts[i] : 0;
}

int ZorPartitionMax(ZOR_PARTITION p)
{
  return MAXP(p);
}

int ZorPartitionMin(ZOR_PARTITION p)
{
  int i;
  MAssert(MAXP(p) > 0, "ZorPartitionMin given empty partition");
  // The loop needs no bound test, because the count at the largest size is above 0. For (4 4 2) it
  // passes counts[1] == 0 and returns 2.
  for( i = 1; p->counts[i] == 0; i++ )
    ;
  return i;
}

bool ZorPartitionContains(ZOR_PARTITION p, int i)
{
  return i >= 1 && i <= MAXP(p) && p->counts[i] > 0;
}

bool ZorPartitionContainsAtLeast(ZOR_PARTITION p, int i, int *j)
{
  int k;
  // Returns the smallest present size that is at least i: (5 3 1) with i = 2 gives 3. Sizes below
  // 1 start the scan at 1, and *j is left unchanged on false.
  for( k = (i < 1 ? 1 : i); k <= MAXP(p); k++ )
    if( p->counts[k] > 0 )
    {
      *j = k;
      return true;
    }
  return false;
}

bool ZorPartitionContainsAtMost(ZOR_PARTITION p, int i, int *j)
{
  int k;
  // Starting at the lower of i and the largest size keeps the index in range. (5 3 1) with i = 4
  // gives 3, and an i below 1 gives false.
  for( k = (i < MAXP(p) ? i : MAXP(p)); k >= 1; k-- )
    if( p->counts[k] > 0 )
    {
      *j = k;
      return true;
    }
  return false;
}

bool ZorPartitionCovers(ZOR_PARTITION p1, ZOR_PARTITION p2)
{
  int i;
  // Multiset containment: every size must have at least as many parts in p1 as in p2. The empty
  // partition is covered by any partition.
  if( MAXP(p2) == 0 )
    return true;
  // p1's largest size must reach p2's, because p2's largest part needs a match. It also keeps the
  // loop below within p1's meaningful entries.
  if( MAXP(p1) == 0 || MAXP(p1) < MAXP(p2) )
    return false;
  for( i = 1; i <= MAXP(p2); i++ )
    if( p1->counts[i] < p2->counts[i] )
      return false;
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Changes                                                                  */
/*                                                                           */
/*****************************************************************************/

/* Makes i the largest size when it is not below it, growing the counts
   when needed and zeroing the counts of the new sizes. */
static void ZorPartitionRaiseMax(ZOR_PARTITION p, int i)
{
  int j, len;
  if( i <= MAXP(p) )
    return;
  if( i >= p->alloc_len )
  {
    // Grows to a length above i that stays even. With alloc_len 4 and i = 7, len = 4 + 2 + (3/2)*2
    // = 8. With i = 4, len = 6.
    len = p->alloc_len + 2 + ((i - p->alloc_len) / 2) * 2;
    p->counts =
      (uint16_t *) realloc(p->counts, (size_t) len * sizeof(uint16_t));
    MAssert(p->counts != NULL, "ZorPartitionAdd: out of memory");
    p->alloc_len = len;
  }
  // Entries above the old largest size may hold stale counts left by Clear, LowerMax or a
  // division, so they are zeroed before they become meaningful.
  for( j = MAXP(p) + 1; j <= i; j++ )
    p->counts[j] = 0;
  p->counts[0] = (uint16_t) i;
}

/* Lowers the largest size past sizes whose count is 0. */
static void ZorPartitionLowerMax(ZOR_PARTITION p)
{
  // Run after every change that can drop a count to 0, so that the count at the largest size stays
  // above 0, which Min and Equal rely on. When every count reaches 0, counts[0] ends at 0 and the
  // partition is empty.
  while( MAXP(p) > 0 && p->counts[MAXP(p)] == 0 )
    p->counts[0]--;
}

/* Adds n parts of size i, both already checked to be in range. */
static void ZorPartitionAddN(ZOR_PARTITION p, int i, int n, const char *fn)
{
  // Returning before RaiseMax means adding no parts never makes a size with count 0 the largest.
  if( n == 0 )
    return;
  MAssert(i <= ZOR_PARTITION_LIMIT, "%s: i too large", fn);
  // PartsWithSize gives 0 for sizes above the current largest, so this check works before the
  // array grows. Both checks come before any change to p.
  MAssert(ZorPartitionPartsWithSize(p, i) + n <= ZOR_PARTITION_LIMIT,
    "%s: count overflow", fn);
  ZorPartitionRaiseMax(p, i);
  p->counts[i] = (uint16_t) (p->counts[i] + n);
}

void ZorPartitionAdd(ZOR_PARTITION p, int i)
{
  MAssert(i > 0, "ZorPartitionAdd: i is 0 or negative");
  ZorPartitionAddN(p, i, 1, "ZorPartitionAdd");
}

void ZorPartitionSub(ZOR_PARTITION p, int i)
{
  MAssert(i > 0, "ZorPartitionSub: i is 0 or negative");
  MAssert(ZorPartitionContains(p, i), "ZorPartitionSub: p does not contain i");
  p->counts[i]--;
  ZorPartitionLowerMax(p);
}

void ZorPartitionSum(ZOR_PARTITION p1, ZOR_PARTITION p2)
{
  ZOR_PARTITION copy;
  int i;
  if( p1 == p2 )
  {
    // Summing from a copy reads a fixed p2 while p1, the same record, grows. The result doubles
    // every count.
    copy = ZorPartitionCopy(p2);
    ZorPartitionSum(p1, copy);
    ZorPartitionFree(copy);
    return;
  }
  /* every count is checked before any changes */
  for( i = MAXP(p2); i >= 1; i-- )
    MAssert(ZorPartitionPartsWithSize(p1, i) + p2->counts[i] <=
        ZOR_PARTITION_LIMIT,
      "ZorPartitionSum: count overflow");
  // Going from p2's largest size down, the first AddN raises p1's largest size once and the rest
  // fit. Sizes with count 0 in p2 are skipped inside AddN.
  for( i = MAXP(p2); i >= 1; i-- )
    ZorPartitionAddN(p1, i, p2->counts[i], "ZorPartitionSum");
}

void ZorPartitionDifference(ZOR_PARTITION p1, ZOR_PARTITION p2)
{
  int i, lim = MAXP(p1) < MAXP(p2) ? MAXP(p1) : MAXP(p2);
  if( p1 == p2 )
  {
    ZorPartitionClear(p1);
    return;
  }
  // Counts stop at 0 rather than going below: (3 2 1) less (2 2) is (3 1). Sizes above the lower
  // largest size keep p1's counts.
  for( i = 1; i <= lim; i++ )
    p1->counts[i] = p1->counts[i] > p2->counts[i] ?
      (uint16_t) (p1->counts[i] - p2->counts[i]) :
      0;
  // The largest size may drop, as in (2 1) less (2), which gives (1).
  ZorPartitionLowerMax(p1);
}

void ZorPartitionMul(ZOR_PARTITION p, int i)
{
  int j;
  MAssert(i > 0, "ZorPartitionMul: i is 0 or negative");
  // All counts are checked before any is changed. The 64-bit product cannot overflow for any int
  // i, and counts above 0 stay above 0, so the largest size is unchanged.
  for( j = 1; j <= MAXP(p); j++ )
    MAssert((int64_t) p->counts[j] * i <= ZOR_PARTITION_LIMIT,
      "ZorPartitionMul: count overflow");
  for( j = 1; j <= MAXP(p); j++ )
    p->counts[j] = (uint16_t) (p->counts[j] * i);
}

void ZorPartitionDiv(ZOR_PARTITION p, int i)
{
  int j;
  MAssert(i > 0, "ZorPartitionDiv: i is 0 or negative");
  // Division rounds down: counts 3 and 1 divided by 2 give 1 and 0, so LowerMax may lower the
  // largest size.
  for( j = 1; j <= MAXP(p); j++ )
    p->counts[j] = (uint16_t) (p->counts[j] / i);
  ZorPartitionLowerMax(p);
}

void ZorPartitionDivAndRound(ZOR_PARTITION p, int i)
{
  int j;
  MAssert(i > 0, "ZorPartitionDivAndRound: i is 0 or negative");
  for( j = 1; j <= MAXP(p); j++ )
    p->counts[j] = (uint16_t) (int) ((float) p->counts[j] / (float) i + 0.5f);
  ZorPartitionLowerMax(p);
}

void ZorPartitionDivAndRoundUp(ZOR_PARTITION p, int i)
{
  int j;
  MAssert(i > 0, "ZorPartitionDivAndRoundUp: i is 0 or negative");
  for( j = 1; j <= MAXP(p); j++ )
    p->counts[j] = (uint16_t) (((int64_t) p->counts[j] + i - 1) / i);
}

void ZorPartitionReduce(ZOR_PARTITION p, int i)
{
  MAssert(i >= 0, "ZorPartitionReduce: i is negative");
  // Drops smallest parts until the total fits. (3 2 1 1) with i = 4 loses 1, then 1, then 2,
  // ending as (3). i = 0 empties the partition, and the size is summed afresh on each pass.
  while( ZorPartitionSize(p) > i )
    ZorPartitionSub(p, ZorPartitionMin(p));
}

void ZorPartitionMaxToLimit(ZOR_PARTITION p1, ZOR_PARTITION p2, int limit)
{
  int j, excess, size = ZorPartitionSize(p1);
  // Adds, largest size first, the parts p2 has beyond p1 while the total stays within limit. A
  // size that does not fit is skipped, but smaller ones are still tried. For p1 = (2), p2 = (3 2 2
  // 1) and limit 6: 3 fits (size 5), the extra 2 would make 7 and is skipped, and 1 fits, giving
  // (3 2 1).
  for( j = MAXP(p2); j >= 1; j-- )
  {
    excess = p2->counts[j] - ZorPartitionPartsWithSize(p1, j);
    while( excess > 0 && size + j <= limit )
    {
      ZorPartitionAdd(p1, j);
      size += j;
      excess--;
    }
  }
}

ZOR_PARTITION ZorPartitionUnitary(int n)
{
  ZOR_PARTITION res = ZorPartitionMake();
  MAssert(n >= 0 && n <= ZOR_PARTITION_LIMIT,
    "ZorPartitionUnitary: count overflow");
  // n = 0 gives the empty partition, since AddN adds nothing.
  ZorPartitionAddN(res, 1, n, "ZorPartitionUnitary");
  return res;
}

ZOR_PARTITION ZorPartitionMake4(int a, int b, int c, int d)
{
  ZOR_PARTITION res = ZorPartitionMake();
  int counts[4] = {a, b, c, d}, i;
  for( i = 0; i < 4; i++ )
    MAssert(counts[i] >= 0 && counts[i] <= ZOR_PARTITION_LIMIT,
      "ZorPartitionMake4: count overflow");
  // a, b, c and d are the counts of sizes 1 to 4. Adding from size 4 down grows the array at most
  // once.
  for( i = 3; i >= 0; i-- )
    ZorPartitionAddN(res, i + 1, counts[i], "ZorPartitionMake4");
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Generation                                                               */
/*                                                                           */
/*****************************************************************************/

/* Appends p extended by every partition of n into parts of at most m. */
static void ZorPartitionBuild(ZOR_PARTITION p, int n, int m,
  MArray(ZOR_PARTITION) * res)
{
  int i;
  MAssert(n >= 0, "ZorPartitionBuild: n out of range");
  // ZorPartitionsOf therefore needs m of at least 1, even when n is 0.
  MAssert(m > 0, "ZorPartitionBuild: m out of range");
  // Parts are chosen in non-increasing order, largest first. n = 3 with m = 3 appends (3), (2 1),
  // (1 1 1), and n = 0 appends one empty partition.
  if( n == 0 )
    MArrayAddLast(*res, ZorPartitionCopy(p));
  else
    for( i = m; i >= 1; i-- )
      if( i <= n )
      {
        ZorPartitionAdd(p, i);
        ZorPartitionBuild(p, n - i, i, res);
        // Sub undoes the Add, so each branch starts from the same p. Each result appended to res
        // is a fresh copy.
        ZorPartitionSub(p, i);
      }
}

void ZorPartitionsOf(int n, int m, MArray(ZOR_PARTITION) * res)
{
  ZOR_PARTITION p = ZorPartitionMake();
  // Results are appended after whatever res already holds.
  ZorPartitionBuild(p, n, m, res);
  ZorPartitionFree(p);
}

/* Appends every extension of p by parts of at most m totalling at most
   n, each after its own extensions. */
static void ZorPartitionBuildUpTo(ZOR_PARTITION p, int n, int m,
  MArray(ZOR_PARTITION) * res)
{
  int i;
  MAssert(n >= 0, "ZorPartitionBuild: n is negative");
  MAssert(m >= 0, "ZorPartitionBuild: m is negative");
  // Each partition is appended after its own extensions. n = 2 with m = 2 gives (2), (1 1), (1),
  // (), so the empty partition is always last.
  for( i = m; i >= 1; i-- )
    if( i <= n )
    {
      ZorPartitionAdd(p, i);
      ZorPartitionBuildUpTo(p, n - i, i, res);
      ZorPartitionSub(p, i);
    }
  MArrayAddLast(*res, ZorPartitionCopy(p));
}

void ZorPartitionsUpTo(int n, int m, MArray(ZOR_PARTITION) * res)
{
  ZOR_PARTITION p = ZorPartitionMake();
  ZorPartitionBuildUpTo(p, n, m, res);
  ZorPartitionFree(p);
}

/*****************************************************************************/
/*                                                                           */
/*  Texts                                                                    */
/*                                                                           */
/*****************************************************************************/

/* The parts in decreasing size, separated by blanks. */
static void ZorPartitionAddParts(MString *ms, ZOR_PARTITION p)
{
  int i, j;
  bool first = true;
  // Parts are listed largest first: counts[3] = 1 and counts[1] = 2 give "3 1 1".
  for( i = MAXP(p); i >= 1; i-- )
    for( j = 0; j < p->counts[i]; j++ )
    {
      if( !first )
        MStringAddChar(*ms, ' ');
      MStringAddInt(*ms, i);
      first = false;
    }
}

char *ZorPartitionShow(ZOR_PARTITION p)
{
  MString ms;
  MStringInit(ms);
  // The empty partition shows as "()".
  MStringAddChar(ms, '(');
  ZorPartitionAddParts(&ms, p);
  MStringAddChar(ms, ')');
  return MStringVal(ms);
}

char *ZorPartitionShowRaw(ZOR_PARTITION p)
{
  MString ms;
  // ShowRaw gives "None" for the empty partition, which is the same word ZorPartitionFromString
  // accepts. Its output reads back whenever max reaches the largest size.
  if( MAXP(p) == 0 )
    return MStringCopy("None");
  MStringInit(ms);
  ZorPartitionAddParts(&ms, p);
  return MStringVal(ms);
}

char *ZorPartitionShowBrief(ZOR_PARTITION p)
{
  MString ms;
  bool first = true;
  int i;
  if( MAXP(p) == 0 )
    return MStringCopy("None");
  MStringInit(ms);
  // Each size present appears once, with its count as a prefix when above 1: (3 1 1) gives "3
  // 2x1".
  for( i = MAXP(p); i >= 1; i-- )
    if( p->counts[i] > 0 )
    {
      if( !first )
        MStringAddChar(ms, ' ');
      if( p->counts[i] == 1 )
        MStringPrintf(ms, 20, "%d", i);
      else
        MStringPrintf(ms, 40, "%dx%d", (int) p->counts[i], i);
      first = false;
    }
  return MStringVal(ms);
}

bool ZorPartitionFromString(const char *str, int max, ZOR_PARTITION *p,
  const char **error)
{
  const char *s = str;
  char *end;
  long val;
  *p = ZorPartitionMake();
  *error = NULL;
  // Only an exact "None" takes this path. An empty string, or one of blanks only, also yields the
  // empty partition through the loop. On a false return, *p keeps the parts read so far.
  if( strcmp(str, "None") == 0 )
    return true;
  while( *s != '\0' )
  {
    if( *s == ' ' )
      s++;
    else if( isdigit((unsigned char) *s) )
    {
      errno = 0;
      val = strtol(s, &end, 10);
      s = end;
      // ERANGE catches values beyond long. The caller's max and the 16-bit bound then limit the
      // size.
      if( errno == ERANGE || val > INT32_MAX || val > max ||
        val > ZOR_PARTITION_LIMIT )
      {
        *error = "partition string contains an oversize number";
        return false;
      }
      if( val == 0 )
      {
        *error = "partition string contains 0";
        return false;
      }
      // Tested here so that ZorPartitionAdd's own count check cannot fail. The caller gets an
      // error return instead.
      if( ZorPartitionPartsWithSize(*p, (int) val) >= ZOR_PARTITION_LIMIT )
      {
        *error = "partition string contains an oversize number";
        return false;
      }
      ZorPartitionAdd(*p, (int) val);
    }
    else
    {
      *error = "partition string contains an unexpected character";
      return false;
    }
  }
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Bin packing                                                              */
/*                                                                           */
/*****************************************************************************/

bool ZorPartitionBinPack(ZOR_PARTITION items, ZOR_PARTITION bins)
{
  int i, j;
  bool res;
  // Both items and bins are changed during the search and are restored before every return.
  if( MAXP(items) == 0 )
    return true;
  i = MAXP(items);
  // No bin can hold an item larger than the largest bin.
  if( MAXP(bins) == 0 || i > MAXP(bins) )
    return false;
  if( bins->counts[i] > 0 )
  {
    /* an exact fit is as good as any other place for the item */
    ZorPartitionSub(items, i);
    ZorPartitionSub(bins, i);
    res = ZorPartitionBinPack(items, bins);
    ZorPartitionAdd(bins, i);
    ZorPartitionAdd(items, i);
    return res;
  }
  ZorPartitionSub(items, i);
  res = false;
  // Each larger bin size is tried once, since bins of one size are interchangeable. Bin j is
  // replaced by a bin of j - i. For items (3 2) and bins (5): the 5 becomes a 2, and the 2 then
  // fits exactly.
  for( j = i + 1; j <= MAXP(bins) && !res; j++ )
    if( bins->counts[j] > 0 )
    {
      ZorPartitionSub(bins, j);
      ZorPartitionAdd(bins, j - i);
      res = ZorPartitionBinPack(items, bins);
      ZorPartitionSub(bins, j - i);
      ZorPartitionAdd(bins, j);
    }
  ZorPartitionAdd(items, i);
  return res;
}

/* One bin while packing with placement: what is left of it, and what
   went into it. */
typedef struct zor_bin_rec {
  int remaining;
  ZOR_PARTITION packed;
} ZOR_BIN;

static bool ZorPartitionDoBinPackAndHow(ZOR_PARTITION items,
  MArray(ZOR_BIN) * recs)
{
  int i, k, n;
  ZOR_BIN *r;
  bool res;
  if( MAXP(items) == 0 )
    return true;
  i = MAXP(items);
  if( i == 1 )
  {
    /* pour the items of size 1 into the bins in order */
    n = items->counts[1];
    for( k = 0; k < MArraySize(*recs) && n > 0; k++ )
    {
      r = &MArrayGet(*recs, k);
      while( r->remaining > 0 && n > 0 )
      {
        ZorPartitionAdd(r->packed, 1);
        r->remaining--;
        n--;
      }
    }
    // Holds because BinPackAndHow first checks that the total item size is at most the total bin
    // size. Every larger item packed since has used up exactly its own size.
    MAssert(n == 0, "ZorPartitionDoBinPackAndHow internal error");
    return true;
  }
  ZorPartitionSub(items, i);
  res = false;
  // When the first bin with exactly i left fails, no other bin is tried and false is returned.
  for( k = 0; k < MArraySize(*recs); k++ )
    if( MArrayGet(*recs, k).remaining == i )
      break;
  if( k < MArraySize(*recs) )
  {
    r = &MArrayGet(*recs, k);
    ZorPartitionAdd(r->packed, i);
    r->remaining -= i;
    res = ZorPartitionDoBinPackAndHow(items, recs);
    if( !res )
    {
      r = &MArrayGet(*recs, k);
      ZorPartitionSub(r->packed, i);
      r->remaining += i;
    }
  }
  else
    for( k = 0; k < MArraySize(*recs) && !res; k++ )
      if( MArrayGet(*recs, k).remaining > i )
      {
        r = &MArrayGet(*recs, k);
        ZorPartitionAdd(r->packed, i);
        r->remaining -= i;
        res = ZorPartitionDoBinPackAndHow(items, recs);
        if( !res )
        {
          r = &MArrayGet(*recs, k);
          ZorPartitionSub(r->packed, i);
          r->remaining += i;
        }
      }
  // On success the packed partitions stay filled, while items is restored.
  ZorPartitionAdd(items, i);
  return res;
}

bool ZorPartitionBinPackAndHow(ZOR_PARTITION items, ZOR_PARTITION bins,
  MArray(ZOR_PARTITION) * how)
{
  MArray(ZOR_BIN) recs;
  ZOR_BIN rec;
  int i, j;
  bool res;
  // This check is what lets the size-1 pour in DoBinPackAndHow always fit.
  if( ZorPartitionSize(items) > ZorPartitionSize(bins) )
    return false;
  MArrayClear(*how);
  MArrayInit(recs);
  // One record is made per bin, largest first, so how lists the packings in that order. On success
  // the caller owns them; on failure they are freed below.
  for( i = MAXP(bins); i >= 1; i-- )
    for( j = 0; j < bins->counts[i]; j++ )
    {
      rec.remaining = i;
      rec.packed = ZorPartitionMake();
      MArrayAddLast(recs, rec);
    }
  res = ZorPartitionDoBinPackAndHow(items, &recs);
  for( i = 0; i < MArraySize(recs); i++ )
  {
    if( res )
      MArrayAddLast(*how, MArrayGet(recs, i).packed);
    else
      ZorPartitionFree(MArrayGet(recs, i).packed);
  }
  MArrayFree(recs);
  return res;
}

void ZorPartitionBinPackTest(ZOR_PARTITION items, ZOR_PARTITION bins, FILE *fp)
{
  MArray(ZOR_PARTITION) how;
  char *s1, *s2;
  int i;
  MArrayInit(how);
  s1 = ZorPartitionShowBrief(items);
  s2 = ZorPartitionShowBrief(bins);
  // Items (3 2) with bins (5) print "ZorPartitionBinPackAndHow(3 2, 5) = true: 3 2".
  fprintf(fp, "ZorPartitionBinPackAndHow(%s, %s)", s1, s2);
  free(s1);
  free(s2);
  if( ZorPartitionBinPackAndHow(items, bins, &how) )
  {
    fprintf(fp, " = true:");
    for( i = 0; i < MArraySize(how); i++ )
    {
      s1 = ZorPartitionShowBrief(MArrayGet(how, i));
      fprintf(fp, " %s", s1);
      free(s1);
      ZorPartitionFree(MArrayGet(how, i));
    }
    fprintf(fp, "\n");
  }
  else
    fprintf(fp, " = false\n");
  MArrayFree(how);
}

void ZorPartitionTest(FILE *fp)
{
  // In each row, the first four entries are the counts of items of sizes 1 to 4 and the last four
  // are the counts of bins. Row 1 packs 3x2 into 3x2, one per bin. Row 2 fails even though both
  // totals are 6, since two items of size 2 cannot share a bin of size 3.
  static const int cases[6][8] = {
    {0, 3, 0, 0, 0, 3, 0, 0},
    {0, 3, 0, 0, 0, 0, 2, 0},
    {25, 6, 1, 0, 0, 9, 2, 4},
    {50, 12, 2, 0, 0, 18, 4, 8},
    {100, 24, 4, 0, 0, 36, 8, 16},
    {200, 49, 8, 0, 0, 72, 16, 32},
  };
  ZOR_PARTITION items, bins;
  int i;
  for( i = 0; i < 6; i++ )
  {
    items =
      ZorPartitionMake4(cases[i][0], cases[i][1], cases[i][2], cases[i][3]);
    bins =
      ZorPartitionMake4(cases[i][4], cases[i][5], cases[i][6], cases[i][7]);
    ZorPartitionBinPackTest(items, bins, fp);
    ZorPartitionFree(items);
    ZorPartitionFree(bins);
  }
}
