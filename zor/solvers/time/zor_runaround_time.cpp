/*
 * zor_runaround_time.cpp - the runaround node time solver.  Passed over
 * for now: it assigns nothing and reports no success.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

bool ZorRunaroundNodeAssignTimes(ZOR_NODE parent_node, ZOR_OPTIONS options)
{
  return false;
}
