/*
 * mrand.h - a random number generator that draws the C library's rand
 * sequence (the additive feedback generator of degree 31 behind glibc's
 * rand and srand) from a state record, so that each thread can own one.
 *
 * MRand and MSRand are rand and srand on the calling thread's current
 * state: the program's one shared state unless the thread has installed
 * its own with MRandSetCurrent. A search thread that starts from a copy of
 * the shared state draws exactly the numbers rand would have given it, and
 * takes no lock.
 */
#ifndef MRAND_HEADER_FILE
#define MRAND_HEADER_FILE

#include <stdint.h>

#define MRAND_MAX 2147483647

struct MRandState {
  int32_t table[31];
  int front;                /* index of the front word in table             */
  int rear;                 /* index of the rear word in table              */
};

/* Seeds s as srand(seed) seeds rand (seed 0 acts as 1). */
void MRandSeed(MRandState *s, unsigned seed);

/* The next number of s, 0 to MRAND_MAX. */
int MRandNext(MRandState *s);

/* The calling thread's current state; MRandSetCurrent(NULL) goes back to
   the shared one, which starts as if seeded with 1. */
MRandState *MRandCurrent(void);
void MRandSetCurrent(MRandState *s);

/* rand and srand on the calling thread's current state. */
int MRand(void);
void MSRand(unsigned seed);

#endif
