/*
 * moves.cpp - the move generators of the metaheuristics.
 *
 * A list-mode generator behaves as an array of its pairs in lexicographic
 * order from which each draw takes entry k = rand % remaining and then
 * exchanges entries k and remaining - 1.  The array itself is never
 * built: position k holds pair index k unless a draw has exchanged it, and
 * only the exchanged positions are kept, in a hash map.  So memory grows
 * with the draws since the last restart, not with the size of the pair
 * space, and a restart (which clears the map) costs nothing.  Counts are
 * 64-bit, so that n(n - 1)/2 and n·m never overflow.
 */
#include "app/moves.h"

#include <math.h>
#include <stdlib.h>

#include "zor/base/mrand.h"
#include "zor/zor.h"

/*****************************************************************************/
/*                                                                           */
/*  Move                                                                     */
/*                                                                           */
/*****************************************************************************/

Move::Move()
  : remaining(0),
    total(0),
    itemCount(0),
    targetCount(0),
    exchanged()
{}

Move::~Move() {}

bool Move::hasMove() const
{
  return remaining != 0;
}

void Move::configureDry()
{
  exchanged.clear();
  remaining = total = 0;
  itemCount = targetCount = 0;
}

void Move::configureCounts(long long count, int n, int m)
{
  exchanged.clear();
  itemCount = n;
  targetCount = m;
  if( count > kMoveSamplingLimit )
    remaining = total = count;
  else
    remaining = total = -1;
}

/* A random number in 0 .. bound - 1, bound > 0: one rand call when bound
   is within its range, else two, the first giving the high part. */
static long long RandBelow(long long bound)
{
  if( bound <= (long long) MRAND_MAX )
    return MRand() % bound;
  unsigned long long hi = (unsigned long long) MRand();
  unsigned long long lo = (unsigned long long) MRand();
  return (long long) ((hi * ((unsigned long long) MRAND_MAX + 1) + lo) %
    (unsigned long long) bound);
}

long long Move::drawListIndex()
{
  MAssert(remaining > 0, "Move::getMove: no pair left to draw");
  long long k = RandBelow(remaining), last = remaining - 1;
  auto entry = [this](long long pos) {
    auto it = exchanged.find(pos);
    return it == exchanged.end() ? pos : it->second;
  };
  long long res = entry(k);
  if( k != last )
  {
    long long moved = entry(last);
    if( moved == k )
      exchanged.erase(k);
    else
      exchanged[k] = moved;
  }

  /* entry last now holds res, but it lies beyond the list until restart,
     which forgets every exchange, so it need not be kept */
  exchanged.erase(last);
  remaining--;
  return res;
}

void Move::restartList()
{
  exchanged.clear();
  remaining = total;
}

/*****************************************************************************/
/*                                                                           */
/*  MoveSwap                                                                 */
/*                                                                           */
/*****************************************************************************/

MoveSwap::MoveSwap() {}

MoveSwap::MoveSwap(int n)
{
  configure(n);
}

void MoveSwap::configure(int n)
{
  if( n < 2 )
    configureDry();
  else
    configureCounts((long long) n * n, n, n);
  if( remaining > 0 )
    remaining = total = (long long) n * (n - 1) / 2;
}

/* Row i of the list (pairs (i, j), i < j < n) starts at this index. */
static long long SwapRowStart(long long i, long long n)
{
  return i * (2 * n - i - 1) / 2;
}

uint64_t MoveSwap::pairAt(long long p, int n)
{
  /* the row from the quadratic's root, then made exact */
  long double b = 2.0L * n - 1;
  long double disc = b * b - 8.0L * p;
  long long i = (long long) ((b - sqrtl(disc < 0 ? 0 : disc)) / 2);
  if( i < 0 )
    i = 0;
  if( i > n - 2 )
    i = n - 2;
  while( i > 0 && SwapRowStart(i, n) > p )
    i--;
  while( i < n - 2 && SwapRowStart(i + 1, n) <= p )
    i++;
  long long j = i + 1 + (p - SwapRowStart(i, n));
  return MovePairPack((int) i, (int) j);
}

uint64_t MoveSwap::getMove()
{
  if( remaining >= 0 )
    return pairAt(drawListIndex(), itemCount);

  /* sampling: two distinct items */
  int a, b;
  do
  {
    a = MRand() % targetCount;
    b = MRand() % itemCount;
  } while( a == b );
  return MovePairPack(b, a);
}

void MoveSwap::restart()
{
  restartList();
}

/*****************************************************************************/
/*                                                                           */
/*  MoveRealloc                                                              */
/*                                                                           */
/*****************************************************************************/

MoveRealloc::MoveRealloc() {}

MoveRealloc::MoveRealloc(int n, int m)
{
  configure(n, m);
}

void MoveRealloc::configure(int n, int m)
{
  if( n < 1 || m < 1 )
    configureDry();
  else
    configureCounts((long long) n * m, n, m);
}

uint64_t MoveRealloc::getMove()
{
  if( remaining >= 0 )
  {
    long long p = drawListIndex();
    return MovePairPack((int) (p / targetCount), (int) (p % targetCount));
  }

  /* sampling: any item and any target */
  int a = MRand() % targetCount;
  int b = MRand() % itemCount;
  return MovePairPack(b, a);
}

void MoveRealloc::restart()
{
  restartList();
}
