/*
 * moves.cpp - the move generators of the metaheuristics.
 *
 * No move generator is held yet, so there is nothing to prepare.
 */
#include "app/moves.h"

void configureMoves(ZOR_SOLN soln)
{
}
