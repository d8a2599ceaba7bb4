/*
 * zor_ejection_repairs.cpp - the three ejection-chain repairs the other
 * solvers call: the meet times below a node, the meet times of one layer,
 * and the resource assignments of a tasking.  Until the augment functions
 * and start groups they need exist, each changes nothing and reports that
 * the cost did not fall.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

bool ZorEjectionChainNodeRepairTimes(ZOR_NODE parent_node,
  ZOR_OPTIONS options)
{
  return false;
}

bool ZorEjectionChainLayerRepairTimes(ZOR_LAYER layer, ZOR_OPTIONS options)
{
  return false;
}

bool ZorEjectionChainRepairResources(ZOR_TASKING tasking,
  ZOR_OPTIONS options)
{
  return false;
}
