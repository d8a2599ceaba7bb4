/*
 * allocator.cpp - the settings of jemalloc, the memory allocator that
 * Release builds link into every program (see CMakeLists.txt).
 *
 * The engine's records are many and small, and its searches read them one
 * after another, so most of their time is spent waiting for memory. Held
 * in transparent huge pages, the heap needs far fewer translations, and
 * jemalloc, which reads this string when it starts, asks the kernel for
 * them for its own records as well as for the program's. Where the kernel
 * grants no huge pages the setting does nothing.
 */
#include <stddef.h>

#include <jemalloc/jemalloc.h>

extern "C" {
extern const char *malloc_conf;
const char *malloc_conf = "thp:always,metadata_thp:always";
}

/* jemalloc gives each new thread an arena of its own while it has fewer
   than its limit, making the arena at the thread's first allocation; when
   there is no memory for it, that first allocation crashes inside jemalloc
   instead of failing.  So the arenas that threads (and the main thread)
   will use are made here, before any thread starts, where running out of
   memory can be reported as everywhere else.  A new thread then always
   finds an arena made and unused, and never makes one.  False when there
   is no memory for the arenas.  The program calls it through a weak
   declaration, so builds without jemalloc do without it. */
bool PrepareAllocatorForThreads(int threads)
{
  unsigned narenas, old, want;
  size_t len = sizeof(narenas);
  if( threads <= 1 || mallctl("opt.narenas", &narenas, &len, NULL, 0) != 0 )
    return true;
  len = sizeof(old);
  if( mallctl("thread.arena", &old, &len, NULL, 0) != 0 )
    return true;
  want = (unsigned) threads + 1 < narenas ? (unsigned) threads + 1 : narenas;
  for( unsigned i = 0; i < want; i++ )
  {
    /* binding this thread to an arena makes the arena when it is missing */
    unsigned ind = i;
    if( mallctl("thread.arena", NULL, NULL, &ind, sizeof(ind)) != 0 )
    {
      mallctl("thread.arena", NULL, NULL, &old, sizeof(old));
      return false;
    }
  }
  mallctl("thread.arena", NULL, NULL, &old, sizeof(old));
  return true;
}
