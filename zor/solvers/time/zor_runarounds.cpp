/*
 * zor_runarounds.cpp - wrapping nodes whose children need more time than
 * they have in runaround nodes.  Passed over for now: no runaround is
 * built and neither solver is called.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

void ZorBuildRunarounds(ZOR_NODE node, zor_node_time_solver solver1,
  ZOR_OPTIONS options1, zor_node_time_solver solver2, ZOR_OPTIONS options2)
{
}
