/*
 * mrand.h - a random number generator that draws the C library's rand
 * sequence (the additive feedback generator of degree 31 behind glibc's
 * rand and srand) from a state record, so that each thread can own one.
 *
 * MRand and MSRand are rand and srand on the calling thread's own state
 * when it has installed one with MRandSetCurrent; otherwise they are the C
 * library's rand and srand themselves, shadowed by a state record that
 * follows them (MRandCurrent). A search thread that starts from a copy of
 * the shadow draws exactly the numbers rand would have given it, and takes
 * no lock; its caller afterwards catches the C library's sequence up with
 * MRandSkip. The shadow follows rand only while nobody but MSRand reseeds
 * it (a library that calls srand itself puts it out of step).
 */
#ifndef MRAND_HEADER_FILE
#define MRAND_HEADER_FILE

#include <stdint.h>

#define MRAND_MAX 2147483647

struct MRandState {
  int32_t table[31];
  int front;       /* index of the front word in table             */
  int rear;        /* index of the rear word in table              */
  long long draws; /* numbers drawn since seeded                   */
};

/* Seeds s as srand(seed) seeds rand (seed 0 acts as 1). */
void MRandSeed(MRandState *s, unsigned seed);

/* The next number of s, 0 to MRAND_MAX. */
int MRandNext(MRandState *s);

/* The calling thread's own state, or else the shadow of the C library's
   rand, which starts as if seeded with 1; MRandSetCurrent(NULL) goes back
   to the C library's rand. */
MRandState *MRandCurrent(void);
void MRandSetCurrent(MRandState *s);

/* Draws and drops n numbers with MRand. */
void MRandSkip(long long n);

/* rand and srand on the calling thread's current state. */
int MRand(void);
void MSRand(unsigned seed);

#endif
