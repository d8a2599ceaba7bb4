/*
 * mrand.cpp - the state-record random number generator of mrand.h.
 */
#include "zor/base/mrand.h"

#include <stdlib.h>

// Seeds 31 words, sets front three ahead of rear, then drops 310 warm-up draws; draws is zeroed
// afterwards so that it counts only the caller's draws.
void MRandSeed(MRandState *s, unsigned seed)
{
  int32_t word;
  int i;
  if( seed == 0 )
    seed = 1;
  word = (int32_t) seed;
  s->table[0] = word;
  /* table[i] = (16807 * table[i - 1]) % 2147483647 without overflow */
  for( i = 1; i < 31; i++ )
  {
    // The hi/lo split keeps both products within 32 bits; a negative difference is brought back
    // into range by one addition.
    long hi = word / 127773, lo = word % 127773;
    word = (int32_t) (16807 * lo - 2836 * hi);
    if( word < 0 )
      word += 2147483647;
    s->table[i] = word;
  }
  s->front = 3;
  s->rear = 0;
  for( i = 0; i < 310; i++ )
    MRandNext(s);
  s->draws = 0;
}

int MRandNext(MRandState *s)
{
  // The sum is unsigned, so it wraps rather than overflows; dropping the low bit gives 0 to
  // MRAND_MAX.
  uint32_t val = (uint32_t) s->table[s->front] + (uint32_t) s->table[s->rear];
  s->table[s->front] = (int32_t) val;
  // When front wraps, rear is stepped here instead, so the two stay three apart modulo 31.
  if( ++s->front >= 31 )
  {
    s->front = 0;
    s->rear++;
  }
  else if( ++s->rear >= 31 )
    s->rear = 0;
  s->draws++;
  return (int) (val >> 1);
}

static MRandState SeededState(unsigned seed)
{
  MRandState s;
  MRandSeed(&s, seed);
  return s;
}

static MRandState *SharedState(void)
{
  static MRandState shared = SeededState(1);
  return &shared;
}

static thread_local MRandState *current = nullptr;

MRandState *MRandCurrent(void)
{
  return current != nullptr ? current : SharedState();
}

void MRandSetCurrent(MRandState *s)
{
  current = s;
}

int MRand(void)
{
  if( current != nullptr )
    return MRandNext(current);
  // The shadow takes one draw to stay in step, while the number handed back is rand's own.
  MRandNext(SharedState());
  return rand();
}

void MSRand(unsigned seed)
{
  if( current != nullptr )
  {
    MRandSeed(current, seed);
    return;
  }
  MRandSeed(SharedState(), seed);
  srand(seed);
}

void MRandSkip(long long n)
{
  for( long long i = 0; i < n; i++ )
    MRand();
}
