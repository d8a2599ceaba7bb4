/*
 * zor_stats_i.h - what the benchmark shares with the statistics files:
 * opening a file of "stats" under a temporary name, to be renamed into
 * place once it is written whole.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 */
#ifndef ZOR_STATS_I_HEADER_FILE
#define ZOR_STATS_I_HEADER_FILE

#include <stdio.h>

/* A new temporary file in "stats", open for writing with the permissions
   of a newly created file; its path (a new string, which the caller
   frees) in *temp_path.  NULL, with *temp_path NULL too, when it cannot
   be made. */
FILE *ZorStatsTempFileOpen(char **temp_path); /* unreached */

#endif
