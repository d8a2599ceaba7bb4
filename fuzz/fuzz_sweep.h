/*
 * fuzz_sweep.h - frees, after each fuzz input, what the engine kept from
 * it.
 *
 * The engine keeps an archive and its instances until the program ends, by
 * design: it has no function that frees them.  A fuzz target reads
 * hundreds of thousands of archives in one process, so it would run out
 * of memory.  The sanitizer's allocation hooks record every block
 * allocated while an input runs and forget every block freed; what is
 * left when the input is done is what the engine kept, and the sweep
 * frees it.  This is the target's housekeeping, not leak detection: the
 * targets run with leak detection off until the engine can free an
 * archive itself.
 *
 * Only the thread that runs the input records: the fuzzer's own threads
 * (its memory watcher, for one) allocate and free at the same time, and
 * their blocks are theirs to free.
 *
 * Blocks are freed with free() whatever allocated them, so the targets
 * run with alloc_dealloc_mismatch=0 (run.sh); the engine allocates its
 * records with malloc.
 */
#ifndef ZOR_FUZZ_SWEEP_H
#define ZOR_FUZZ_SWEEP_H

#include <sanitizer/allocator_interface.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

namespace zor_fuzz {

/* An open-addressing set of addresses in memory of its own (the hooks run
   inside malloc and must not allocate). */
struct SweepSet {
  uintptr_t *slots;
  size_t cap; /* a power of two */
  size_t count;
};

static SweepSet sweep_set;

/* whether this thread is recording; static thread-local storage of the
   program itself, which the hooks may read without allocating */
static __thread bool sweep_on;

static inline size_t SweepHash(uintptr_t p, size_t cap)
{
  return (size_t) ((p >> 4) * 0x9E3779B97F4A7C15ull) & (cap - 1);
}

/* Tombstones keep probe chains intact: 1 is never a block's address. */
static const uintptr_t kSweepEmpty = 0, kSweepGone = 1;

static void SweepInsert(uintptr_t p);

static void SweepGrow()
{
  SweepSet old = sweep_set;
  size_t cap = old.cap == 0 ? (1u << 16) : old.cap * 2;
  void *mem = mmap(NULL, cap * sizeof(uintptr_t), PROT_READ | PROT_WRITE,
    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if( mem == MAP_FAILED )
    abort();
  sweep_set.slots = (uintptr_t *) mem;
  sweep_set.cap = cap;
  sweep_set.count = 0;
  for( size_t i = 0; i < old.cap; i++ )
    if( old.slots[i] > kSweepGone )
      SweepInsert(old.slots[i]);
  if( old.slots != NULL )
    munmap(old.slots, old.cap * sizeof(uintptr_t));
}

static void SweepInsert(uintptr_t p)
{
  if( 2 * (sweep_set.count + 1) > sweep_set.cap )
    SweepGrow();
  size_t i = SweepHash(p, sweep_set.cap);
  while( sweep_set.slots[i] > kSweepGone )
    i = (i + 1) & (sweep_set.cap - 1);
  sweep_set.slots[i] = p;
  sweep_set.count++;
}

static void SweepErase(uintptr_t p)
{
  if( sweep_set.cap == 0 )
    return;
  size_t i = SweepHash(p, sweep_set.cap);
  while( sweep_set.slots[i] != kSweepEmpty )
  {
    if( sweep_set.slots[i] == p )
    {
      sweep_set.slots[i] = kSweepGone;
      return;
    }
    i = (i + 1) & (sweep_set.cap - 1);
  }
}

static void SweepMallocHook(const volatile void *p, size_t size)
{
  if( sweep_on && p != NULL )
    SweepInsert((uintptr_t) p);
}

static void SweepFreeHook(const volatile void *p)
{
  if( sweep_on && p != NULL )
    SweepErase((uintptr_t) p);
}

/* Installs the hooks; call once, from LLVMFuzzerInitialize. */
static inline void SweepInit()
{
  __sanitizer_install_malloc_and_free_hooks(&SweepMallocHook, &SweepFreeHook);
}

/* Starts recording the blocks of one input (the set is empty). */
static inline void SweepBegin()
{
  sweep_set.count = 0;
  sweep_on = true;
}

/* Frees every block allocated since SweepBegin and not freed since, and
   empties the set. */
static inline void SweepEnd()
{
  sweep_on = false;
  for( size_t i = 0; i < sweep_set.cap; i++ )
  {
    if( sweep_set.slots[i] > kSweepGone )
      free((void *) sweep_set.slots[i]);
    sweep_set.slots[i] = kSweepEmpty;
  }
  sweep_set.count = 0;
}

} // namespace zor_fuzz

#endif
