/*
 * zor_time_equiv.cpp - finding the events and resources that must be
 * timetabled alike.  Passed over for now: the tables stay empty and no
 * solver reads them yet.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

void ZorTimeEquivSolve(ZOR_TIME_EQUIV te, ZOR_SOLN soln)
{
}
