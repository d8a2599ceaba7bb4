/*
 * heuristics_i.h - what the files of the searches share, private to app/.
 */
#ifndef ZOR_HEURISTICS_I_HEADER_FILE
#define ZOR_HEURISTICS_I_HEADER_FILE

#include "config/config.h"

/* Writes text to the standard output in one call, so that lines of
   several search threads never interleave. */
void PrintLine(const char *text);

/* Time remains before the run's limit, and fewer than algTimelimit
   seconds have passed since algStart. */
bool TimeGatesOpen(const Config &config);

#endif
