/*
 * moves.h - the move generators of the metaheuristics.
 */
#ifndef ZOR_MOVES_HEADER_FILE
#define ZOR_MOVES_HEADER_FILE

#include "zor/zor.h"

/* Prepares the move generators for searches from soln. */
void configureMoves(ZOR_SOLN soln);

#endif
