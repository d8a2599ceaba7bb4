/*
 * moves.h - the move generators of the metaheuristics.
 *
 * A generator yields index pairs: two items to swap (MoveSwap: two meets,
 * two tasks, two times) or an item and a target (MoveRealloc: a meet and a
 * time, a task and a resource).  Over a small pair space a generator
 * samples pairs at random forever; over a large one (more than 9,999,999
 * in the product of its counts) it hands out every pair exactly once, in
 * random order, until it is restarted, so that it can run dry.  An empty
 * pair space (fewer than two items to swap, no items or no targets) gives
 * a dry generator, also after a restart.
 *
 * A pair is packed in one 64-bit integer: the first index in the low 32
 * bits, the second index in the high 32 bits.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 */
#ifndef ZOR_MOVES_HEADER_FILE
#define ZOR_MOVES_HEADER_FILE

#include <stdint.h>
#include <unordered_map>

#include "zor/base/mrand.h"

/* The first and second index of a packed pair. */
inline int MovePairFirst(uint64_t pair)
{
  return (int) (uint32_t) pair;
}
inline int MovePairSecond(uint64_t pair)
{
  return (int) (uint32_t) (pair >> 32);
}
inline uint64_t MovePairPack(int first, int second)
{
  return (uint64_t) (uint32_t) first | ((uint64_t) (uint32_t) second << 32);
}

/* Above this many pairs (the product of the counts) a generator lists its
   pairs instead of sampling them. */
const long long kMoveSamplingLimit = 9999999;

class Move {
public:
  /* Pairs still to hand out in list mode; -1 in sampling mode; 0 when the
     generator is dry. */
  long long remaining;

  /* The number of pairs of the list (what remaining returns to on
     restart); -1 in sampling mode. */
  long long total;

  /* The number of items (first index range) and of targets (second index
     range); in a MoveSwap both are the number of items. */
  int itemCount;
  int targetCount;

  /* The list of a list-mode generator, kept implicitly: position k holds
     the pair of index k in the lexicographic order of the pairs, except
     where a draw exchanged entries, and only those positions are kept
     here (position to pair index).  Empty after configure and restart. */
  std::unordered_map<long long, long long> exchanged;

  Move();
  virtual ~Move();

  /* True while a pair can be drawn: always in sampling mode, in list mode
     until the list has run dry. */
  virtual bool hasMove() const;

protected:
  /* Makes the generator dry: no pairs, now or after restart. */
  void configureDry();

  /* List mode over count pairs, or sampling mode over n items and m
     targets, by the size of count. */
  void configureCounts(long long count, int n, int m);

  /* List mode: the index of the next pair of the list, drawn at random
     among those not yet handed out. */
  long long drawListIndex();

  void restartList();
};

/* Pairs of two distinct items of 0 to n - 1. */
class MoveSwap : public Move {
public:
  MoveSwap();
  explicit MoveSwap(int n); /* unreached */

  void configure(int n);

  /* The next pair, packed; only while hasMove(). */
  uint64_t getMove();

  void restart();

  /* The pair of index p in the lexicographic order of the pairs (i, j),
     0 <= i < j < n: the order of the list. */
  static uint64_t pairAt(long long p, int n);
};

/* Pairs of an item of 0 to n - 1 and a target of 0 to m - 1. */
class MoveRealloc : public Move {
public:
  MoveRealloc();
  MoveRealloc(int n, int m); /* unreached */

  void configure(int n, int m);

  /* The next pair, packed (first the item, second the target); only while
     hasMove(). */
  uint64_t getMove();

  void restart();
};

#endif
