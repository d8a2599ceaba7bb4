/*
 * zor_basic_time.cpp - the basic time-assignment operations: the
 * recursive walk of a node time solver over a subtree, the simple
 * best-position node solver and the final meet unassignment trials.
 * Passed over for now: each assigns and unassigns nothing and reports
 * no success.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

bool ZorNodeRecursiveAssignTimes(ZOR_NODE node, zor_node_time_solver solver,
  ZOR_OPTIONS options)
{
  return false;
}

bool ZorNodeSimpleAssignTimes(ZOR_NODE parent_node, ZOR_OPTIONS options)
{
  return false;
}

bool ZorSolnTryMeetUnAssignments(ZOR_SOLN soln)
{
  return false;
}
