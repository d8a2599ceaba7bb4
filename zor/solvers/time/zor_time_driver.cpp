/*
 * zor_time_driver.cpp - assigning times to every meet below the cycle
 * node.  The driver fixes the meets that have a single possible time,
 * narrows domains with task bounds and meet bounds made in groups, runs
 * layered time assignment and node repair, flattens the tree, removes its
 * zones and temporary bounds, and repairs once more with the wider
 * domains.  A meet that no step can place stays without a time.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* the slack of the workload room that cluster-and-limit domains keep */
#define ZOR_CLUSTER_AND_LIMIT_SLACK 1.8f

bool ZorCycleNodeAssignTimes(ZOR_NODE cycle_node, ZOR_OPTIONS options)
{
  ZOR_SOLN soln;
  ZOR_TASK_BOUND_GROUP tbg = NULL;
  ZOR_MEET_BOUND_GROUP mbg = NULL;
  int i;
  bool cluster_meet_domains, tighten_domains, node_repair;

  cluster_meet_domains = ZorOptionsTimeClusterMeetDomains(options);
  tighten_domains = ZorOptionsTimeTightenDomains(options);
  node_repair = ZorOptionsTimeNodeRepair(options);
  soln = ZorNodeSoln(cycle_node);

  /* the meets with a single possible time, before any bound */
  ZorNodePreassignedAssignTimes(cycle_node);

  /* task domains tightened to the resource partitions */
  if( tighten_domains )
  {
    tbg = ZorTaskBoundGroupMake();
    for( i = 0; i < ZorSolnTaskingCount(soln); i++ )
      ZorTaskingTightenToPartition(ZorSolnTasking(soln, i), tbg, options);
  }

  /* meet domains narrowed by unavailable times and cluster-and-limit */
  if( cluster_meet_domains )
  {
    mbg = ZorMeetBoundGroupMake();
    ZorSolnAddUnavailableBounds(soln, ZorCost(0, 0), mbg);
    ZorSolnClusterAndLimitMeetDomains(soln, 0, ZorCost(1, 0), mbg, options,
      ZOR_CLUSTER_AND_LIMIT_SLACK);
  }

  /* assignment and repair in the layer tree */
  ZorNodeLayeredAssignTimes(cycle_node, options);
  if( node_repair )
    ZorEjectionChainNodeRepairTimes(cycle_node, options);

  /* a flat tree without zones or meet bounds, repaired once more */
  ZorNodeFlatten(cycle_node);
  ZorNodeDeleteZones(cycle_node);
  if( cluster_meet_domains )
    ZorMeetBoundGroupDelete(mbg);
  if( node_repair )
    ZorEjectionChainNodeRepairTimes(cycle_node, options);
  if( tighten_domains )
    ZorTaskBoundGroupDelete(tbg);

  return ZorNodeAllChildMeetsAssigned(cycle_node);
}
