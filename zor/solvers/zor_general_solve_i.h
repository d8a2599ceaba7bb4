/*
 * zor_general_solve_i.h - the general solver's stage trace, for its tests.
 */
#ifndef ZOR_GENERAL_SOLVE_I_HEADER_FILE
#define ZOR_GENERAL_SOLVE_I_HEADER_FILE

#include <stdio.h>
#include "zor/zor.h"

/* The trace of one stage reached secs seconds after soln was made: one
   line (in minutes beyond 300 seconds), then soln's summary */
void ZorDebugStageAt(ZOR_SOLN soln, const char *stage, float secs, FILE *fp);

#endif
