// bench_support.h - small helpers the integer program's benchmark programs
// share.
#ifndef BENCH_BENCH_SUPPORT_H
#define BENCH_BENCH_SUPPORT_H

#include <cstdio>
#include <unistd.h>

#include "zor/zor.h"

namespace bench {

// The archive at path, or NULL when it cannot be opened or read.
inline ZOR_ARCHIVE ReadArchive(const char *path)
{
  FILE *fp = fopen(path, "r");
  if( fp == NULL )
    return NULL;
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  return ok ? archive : NULL;
}

// Runs f with standard output sent to /dev/null: the model build's
// progress lines and the solver's log.
template <typename F> void Quietly(F f)
{
  fflush(stdout);
  int saved = dup(1);
  FILE *null = fopen("/dev/null", "w");
  dup2(fileno(null), 1);
  try
  {
    f();
  }
  catch( ... )
  {
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    fclose(null);
    throw;
  }
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  fclose(null);
}

} // namespace bench

#endif
