/*
 * zor_merge_meets.cpp - joining adjacent meets of one event where that
 * lowers the cost.  Passed over for now: no meet is merged.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

void ZorMergeMeets(ZOR_SOLN soln)
{
}
