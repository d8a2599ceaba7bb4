/*
 * zor_runaround_time.cpp - the runaround node time solver.  For now it
 * hands the node to the simple best-position solver.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

bool ZorRunaroundNodeAssignTimes(ZOR_NODE parent_node, ZOR_OPTIONS options)
{
  return ZorNodeSimpleAssignTimes(parent_node, options);
}
