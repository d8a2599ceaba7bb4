/*
 * zor_layer_node_match.cpp - layer-node matching repair: interchangeable,
 * fully assigned child nodes (same layers, same meet durations) grouped
 * into part layers; each part layer's nodes are handed their places again
 * by a weighted bipartite matching, kept when that lowers the cost.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

// A place that one meet can be assigned to: the target meet and the offset within it. durn is the
// duration of the meet the place was loaded from, checked against demand meets before any
// assignment is tried.
typedef struct zor_place_rec {
  ZOR_MEET target; /* NULL while the place is not loaded */
  int offset;
  int durn;
} ZOR_PLACE;

// A child node whose meets are handed new places. Sorting its meets by decreasing duration lines
// meet i up with place i of every supply node in the same part layer.
typedef struct zor_demand_node_rec {
  ZOR_NODE node;
  MArray(ZOR_MEET) meets; /* by decreasing duration */
  ZOR_WMATCH_NODE wmatch_node;
} * ZOR_DEMAND_NODE;

// The places that one demand node's meets held at the start of a visit, copied in by
// ZorSupplyNodeLoad.
typedef struct zor_supply_node_rec {
  MArray(ZOR_PLACE) places;
  ZOR_WMATCH_NODE wmatch_node;
} * ZOR_SUPPLY_NODE;

// Demand and supply nodes at the same index are paired: supply node i holds the places demand node
// i had, so matching i to i gives back the starting state.
typedef struct zor_part_layer_rec {
  MArray(ZOR_DEMAND_NODE) demand_nodes;
  MArray(ZOR_SUPPLY_NODE) supply_nodes;
  ZOR_WMATCH wmatch;
} * ZOR_PART_LAYER;

// Holds only the groups of two or more compatible demand nodes.
typedef struct zor_layer_node_solver_rec {
  MArray(ZOR_PART_LAYER) part_layers;
} * ZOR_LAYER_NODE_SOLVER;

/* ==== Debug printers ===================================================== */

static void ZorDemandNodeDebug(void *back, int verbosity, int indent, FILE *fp)
{
  ZOR_DEMAND_NODE dn = (ZOR_DEMAND_NODE) back;
  // A node without meets has nothing to show, so it is printed by its solution index.
  if( MArraySize(dn->meets) > 0 )
    ZorMeetDebug(MArrayFirst(dn->meets), 1, -1, fp);
  else
    fprintf(fp, "Node %d", ZorNodeSolnIndex(dn->node));
}

static void ZorSupplyNodeDebug(void *back, int verbosity, int indent, FILE *fp)
{
  ZOR_SUPPLY_NODE sn = (ZOR_SUPPLY_NODE) back;
  ZOR_PLACE *pl;
  ZOR_TIME t;
  ZOR_SOLN soln;
  int i;
  fprintf(fp, "[");
  for( i = 0; i < MArraySize(sn->places); i++ )
  {
    pl = &MArrayGet(sn->places, i);
    if( i > 0 )
      fprintf(fp, ", ");
    // A cycle meet is printed as the time at its assigned index plus the offset. Any other target
    // is printed as the meet followed by offset and duration.
    if( pl->target == NULL )
      fprintf(fp, "(not loaded)");
    else if( ZorMeetIsCycleMeet(pl->target) )
    {
      soln = ZorMeetSoln(pl->target);
      t = ZorInstanceTime(ZorSolnInstance(soln),
        ZorMeetAssignedTimeIndex(pl->target) + pl->offset);
      fprintf(fp, "/%s/d%d", ZorTimeId(t), pl->durn);
    }
    else
    {
      ZorMeetDebug(pl->target, 1, -1, fp);
      fprintf(fp, "+%dd%d", pl->offset, pl->durn);
    }
  }
  fprintf(fp, "]");
}

static void ZorPartLayerCostDebug(int64_t cost, FILE *fp)
{
  fprintf(fp, "%.5f", (double) cost);
}

static void ZorPartLayerDebug(void *back, int verbosity, int indent, FILE *fp)
{
  ZOR_PART_LAYER pl = (ZOR_PART_LAYER) back;
  int i;
  if( verbosity < 1 || indent < 0 )
    return;
  fprintf(fp, "%*s[ Part Layer\n", indent, "");
  for( i = 0; i < MArraySize(pl->demand_nodes); i++ )
  {
    fprintf(fp, "%*s", indent + 2, "");
    ZorDemandNodeDebug(MArrayGet(pl->demand_nodes, i), 1, -1, fp);
    fprintf(fp, "\n");
  }
  ZorWMatchDebug(pl->wmatch, verbosity, indent + 2, fp);
  fprintf(fp, "%*s]\n", indent, "");
}

/* ==== Demand and supply nodes ============================================ */

static bool ZorNodeIsFullyAssigned(ZOR_NODE node)
{
  int i;
  // A node with no meets counts as fully assigned.
  for( i = 0; i < ZorNodeMeetCount(node); i++ )
    if( ZorMeetAsst(ZorNodeMeet(node, i)) == NULL )
      return false;
  return true;
}

static ZOR_DEMAND_NODE ZorDemandNodeMake(ZOR_NODE node)
{
  ZOR_DEMAND_NODE res;
  int i;
  res = (ZOR_DEMAND_NODE) calloc(1, sizeof(*res));
  MAssert(res != NULL, "ZorDemandNodeMake: out of memory");
  res->node = node;
  MArrayInit(res->meets);
  for( i = 0; i < ZorNodeMeetCount(node); i++ )
    MArrayAddLast(res->meets, ZorNodeMeet(node, i));
  // Compatible nodes have equal duration sequences, so after this sort their meets pair up
  // position by position.
  MArraySort(res->meets, &ZorMeetDecreasingDurationCmp);
  res->wmatch_node = NULL;
  return res;
}

/* the largest parent-node index of a layer holding node1 but not node2 */
static int ZorMaxLayerIndexInFirstButNotSecond(ZOR_NODE node1, ZOR_NODE node2)
{
  ZOR_LAYER layer;
  // res stays -1 when every parent layer of node1 also contains node2.
  int i, res = -1;
  for( i = 0; i < ZorNodeParentLayerCount(node1); i++ )
  {
    layer = ZorNodeParentLayer(node1, i);
    if( !ZorLayerContains(layer, node2) &&
      ZorLayerParentNodeIndex(layer) > res )
      res = ZorLayerParentNodeIndex(layer);
  }
  return res;
}

/* equal (0) exactly when the two nodes have the same shape */
static int ZorDemandNodeCompatibleCmp(const void *t1, const void *t2)
{
  ZOR_DEMAND_NODE dn1 = *(ZOR_DEMAND_NODE *) t1;
  ZOR_DEMAND_NODE dn2 = *(ZOR_DEMAND_NODE *) t2;
  int i, x1, x2;
  // Nodes are ordered by parent-layer count, then by the largest parent-node index of a layer
  // holding one node but not the other, then by meet count, then by meet durations in order.
  if( ZorNodeParentLayerCount(dn1->node) != ZorNodeParentLayerCount(dn2->node) )
    return ZorNodeParentLayerCount(dn1->node) -
      ZorNodeParentLayerCount(dn2->node);
  x1 = ZorMaxLayerIndexInFirstButNotSecond(dn1->node, dn2->node);
  x2 = ZorMaxLayerIndexInFirstButNotSecond(dn2->node, dn1->node);
  if( x1 != x2 )
    return x1 - x2;
  if( MArraySize(dn1->meets) != MArraySize(dn2->meets) )
    return MArraySize(dn1->meets) - MArraySize(dn2->meets);
  for( i = 0; i < MArraySize(dn1->meets); i++ )
  {
    x1 = ZorMeetDuration(MArrayGet(dn1->meets, i));
    x2 = ZorMeetDuration(MArrayGet(dn2->meets, i));
    if( x1 != x2 )
      return x1 - x2;
  }
  return 0;
}

/* the shape, then node index */
static int ZorDemandNodeCmp(const void *t1, const void *t2)
{
  ZOR_DEMAND_NODE dn1 = *(ZOR_DEMAND_NODE *) t1;
  ZOR_DEMAND_NODE dn2 = *(ZOR_DEMAND_NODE *) t2;
  // t1 and t2 are passed on unchanged, because both comparators take pointers to array elements.
  // The node-index tie-break fixes the order within a group.
  int cmp = ZorDemandNodeCompatibleCmp(t1, t2);
  if( cmp != 0 )
    return cmp;
  return ZorNodeSolnIndex(dn1->node) - ZorNodeSolnIndex(dn2->node);
}

// With cost NULL, this only checks whether every meet may go to its place, using
// ZorMeetAssignCheck. Otherwise it assigns the meets, reads the solution cost and undoes the
// assignments. Either way it expects dn's meets to be unassigned when called.
static bool ZorDemandNodeEdgeFn(void *demand_back, void *supply_back,
  int64_t *cost)
{
  ZOR_DEMAND_NODE dn = (ZOR_DEMAND_NODE) demand_back;
  ZOR_SUPPLY_NODE sn = (ZOR_SUPPLY_NODE) supply_back;
  ZOR_PLACE *pl;
  ZOR_MEET meet;
  int i, j;
  bool res;
  if( MArraySize(dn->meets) != MArraySize(sn->places) )
    return false;
  for( i = 0; i < MArraySize(dn->meets); i++ )
  {
    pl = &MArrayGet(sn->places, i);
    MAssert(ZorMeetDuration(MArrayGet(dn->meets, i)) == pl->durn,
      cost == NULL ? "ZorDemandNodeEdgeFn internal error 1" :
                     "ZorDemandNodeEdgeFn internal error 2");
    // A place that is not loaded gives no edge.
    if( pl->target == NULL )
      return false;
  }
  if( cost == NULL )
  {
    for( i = 0; i < MArraySize(dn->meets); i++ )
    {
      pl = &MArrayGet(sn->places, i);
      if( !ZorMeetAssignCheck(MArrayGet(dn->meets, i), pl->target, pl->offset) )
        return false;
    }
    return true;
  }
  // A node without meets costs 0 on any supply node.
  if( MArraySize(dn->meets) == 0 )
  {
    *cost = 0;
    return true;
  }
  // Meets are assigned in order, stopping at the first failure. i then counts the meets actually
  // assigned, so the loop below undoes exactly those.
  for( i = 0; i < MArraySize(dn->meets); i++ )
  {
    pl = &MArrayGet(sn->places, i);
    if( !ZorMeetAssign(MArrayGet(dn->meets, i), pl->target, pl->offset) )
      break;
  }
  res = (i == MArraySize(dn->meets));
  *cost = ZorSolnCost(ZorNodeSoln(dn->node));
  for( j = 0; j < i; j++ )
  {
    meet = MArrayGet(dn->meets, j);
    ZorMeetUnAssign(meet);
  }
  return res;
}

static void ZorDemandNodeAssign(ZOR_DEMAND_NODE dn, ZOR_SUPPLY_NODE sn)
{
  ZOR_PLACE *pl;
  ZOR_MEET meet;
  int i;
  // The meets must be unassigned and the places loaded, or the asserted ZorMeetAssign fails.
  MAssert(MArraySize(dn->meets) == MArraySize(sn->places),
    "ZorDemandNodeAssign internal error 1");
  for( i = 0; i < MArraySize(dn->meets); i++ )
  {
    meet = MArrayGet(dn->meets, i);
    pl = &MArrayGet(sn->places, i);
    MAssert(ZorMeetDuration(meet) == pl->durn,
      "ZorDemandNodeAssign internal error 2");
    MAssert(ZorMeetAssign(meet, pl->target, pl->offset),
      "ZorDemandNodeAssign internal error 3");
  }
}

static void ZorDemandNodeUnAssign(ZOR_DEMAND_NODE dn)
{
  ZOR_MEET meet;
  int i;
  for( i = 0; i < MArraySize(dn->meets); i++ )
  {
    meet = MArrayGet(dn->meets, i);
    // Meets that are already unassigned are skipped, so a second call does nothing.
    if( ZorMeetAsst(meet) != NULL )
      ZorMeetUnAssign(meet);
  }
}

/* sn loaded with the current places of dn's meets */
static void ZorSupplyNodeLoad(ZOR_SUPPLY_NODE sn, ZOR_DEMAND_NODE dn)
{
  ZOR_PLACE *pl;
  ZOR_MEET meet;
  int i;
  MAssert(MArraySize(sn->places) == MArraySize(dn->meets),
    "ZorSupplyNodeLoad internal error 1");
  for( i = 0; i < MArraySize(dn->meets); i++ )
  {
    meet = MArrayGet(dn->meets, i);
    MAssert(ZorMeetAsst(meet) != NULL, "ZorSupplyNodeLoad internal error 2");
    pl = &MArrayGet(sn->places, i);
    pl->target = ZorMeetAsst(meet);
    pl->offset = ZorMeetAsstOffset(meet);
    pl->durn = ZorMeetDuration(meet);
  }
  // The places changed, so the matcher is told to treat this supply node's edges as stale.
  ZorWMatchSupplyNodeNotifyDirty(sn->wmatch_node);
}

/* ==== Part layers and the solver ========================================= */

static ZOR_PART_LAYER ZorPartLayerMake(void)
{
  ZOR_PART_LAYER res = (ZOR_PART_LAYER) calloc(1, sizeof(*res));
  MAssert(res != NULL, "ZorPartLayerMake: out of memory");
  MArrayInit(res->demand_nodes);
  MArrayInit(res->supply_nodes);
  res->wmatch = ZorWMatchMake(res, &ZorPartLayerDebug, &ZorDemandNodeDebug,
    &ZorSupplyNodeDebug, &ZorDemandNodeEdgeFn, &ZorPartLayerCostDebug, 0);
  return res;
}

static void ZorPartLayerAddDemandNode(ZOR_PART_LAYER pl, ZOR_DEMAND_NODE dn)
{
  ZOR_SUPPLY_NODE sn;
  ZOR_PLACE place;
  int i;
  // Each demand node gets a supply node at the same index. Its places start out not loaded and
  // carry the durations of dn's sorted meets.
  dn->wmatch_node = ZorWMatchDemandNodeMake(pl->wmatch, dn, NULL, 0);
  MArrayAddLast(pl->demand_nodes, dn);
  sn = (ZOR_SUPPLY_NODE) calloc(1, sizeof(*sn));
  MAssert(sn != NULL, "ZorPartLayerAddDemandNode: out of memory");
  MArrayInit(sn->places);
  for( i = 0; i < MArraySize(dn->meets); i++ )
  {
    place.target = NULL;
    place.offset = 0;
    place.durn = ZorMeetDuration(MArrayGet(dn->meets, i));
    MArrayAddLast(sn->places, place);
  }
  sn->wmatch_node = ZorWMatchSupplyNodeMake(pl->wmatch, sn, NULL);
  MArrayAddLast(pl->supply_nodes, sn);
}

static void ZorPartLayerDelete(ZOR_PART_LAYER pl)
{
  ZOR_DEMAND_NODE dn;
  ZOR_SUPPLY_NODE sn;
  int i;
  // The matcher is deleted before the demand and supply nodes it holds as backs.
  ZorWMatchDelete(pl->wmatch);
  for( i = 0; i < MArraySize(pl->demand_nodes); i++ )
  {
    dn = MArrayGet(pl->demand_nodes, i);
    MArrayFree(dn->meets);
    free(dn);
  }
  for( i = 0; i < MArraySize(pl->supply_nodes); i++ )
  {
    sn = MArrayGet(pl->supply_nodes, i);
    MArrayFree(sn->places);
    free(sn);
  }
  MArrayFree(pl->demand_nodes);
  MArrayFree(pl->supply_nodes);
  free(pl);
}

static ZOR_LAYER_NODE_SOLVER ZorLayerNodeSolverMake(ZOR_NODE node,
  ZOR_LAYER layer)
{
  ZOR_LAYER_NODE_SOLVER res;
  MArray(ZOR_DEMAND_NODE) dns;
  ZOR_NODE child;
  ZOR_PART_LAYER pl;
  int i, j, count;
  res = (ZOR_LAYER_NODE_SOLVER) calloc(1, sizeof(*res));
  MAssert(res != NULL, "ZorLayerNodeSolverMake: out of memory");
  MArrayInit(res->part_layers);
  MArrayInit(dns);
  // A non-NULL node supplies its children; otherwise the children come from layer.
  count =
    node != NULL ? ZorNodeChildCount(node) : ZorLayerChildNodeCount(layer);
  for( i = 0; i < count; i++ )
  {
    child = node != NULL ? ZorNodeChild(node, i) : ZorLayerChildNode(layer, i);
    // Children with any unassigned meet are left out.
    if( ZorNodeIsFullyAssigned(child) )
      MArrayAddLast(dns, ZorDemandNodeMake(child));
  }
  // Sorting makes compatible nodes adjacent and orders each run by node index.
  MArraySort(dns, &ZorDemandNodeCmp);
  i = 0;
  while( i < MArraySize(dns) )
  {
    j = i + 1;
    // j stops at the first node not compatible with node i.
    while( j < MArraySize(dns) &&
      ZorDemandNodeCompatibleCmp(&MArrayGet(dns, i), &MArrayGet(dns, j)) == 0 )
      j++;
    // For example, sorted shapes A, A, B, C, C give the part layers {A, A} and {C, C}; B is freed.
    // Part layers take ownership of their demand nodes, and the inner loop moves i on to j.
    if( j - i >= 2 )
    {
      pl = ZorPartLayerMake();
      for( ; i < j; i++ )
        ZorPartLayerAddDemandNode(pl, MArrayGet(dns, i));
      MArrayAddLast(res->part_layers, pl);
    }
    else
    {
      // A lone node has no partner to swap places with, so it is freed here.
      MArrayFree(MArrayGet(dns, i)->meets);
      free(MArrayGet(dns, i));
      i = j;
    }
  }
  MArrayFree(dns);
  return res;
}

static void ZorLayerNodeSolverDelete(ZOR_LAYER_NODE_SOLVER lns)
{
  int i;
  for( i = 0; i < MArraySize(lns->part_layers); i++ )
    ZorPartLayerDelete(MArrayGet(lns->part_layers, i));
  MArrayFree(lns->part_layers);
  free(lns);
}

/* one visit of part layer pl; true when it lowered the cost */
static bool ZorPartLayerSolve(ZOR_PART_LAYER pl, ZOR_SOLN soln)
{
  ZOR_DEMAND_NODE dn;
  ZOR_SUPPLY_NODE sn;
  zor_cost c0;
  int64_t cost;
  int i;
  c0 = ZorSolnCost(soln);
  for( i = 0; i < MArraySize(pl->demand_nodes); i++ )
  {
    dn = MArrayGet(pl->demand_nodes, i);
    // The load must come before the unassign, since ZorSupplyNodeLoad asserts that each meet is
    // assigned.
    ZorSupplyNodeLoad(MArrayGet(pl->supply_nodes, i), dn);
    ZorDemandNodeUnAssign(dn);
  }
  // With all demand nodes unassigned, the matcher must find a full matching. The original pairing
  // of demand i with supply i is one candidate.
  MAssert(ZorWMatchFullyMatchable(pl->wmatch, &cost),
    "ZorPartLayerSolve internal error 2");
  for( i = 0; i < MArraySize(pl->demand_nodes); i++ )
  {
    dn = MArrayGet(pl->demand_nodes, i);
    sn =
      (ZOR_SUPPLY_NODE) ZorWMatchDemandNodeAssignedTo(dn->wmatch_node, &cost);
    ZorDemandNodeAssign(dn, sn);
  }
  // Only a strict drop in cost is kept; an equal cost is undone.
  if( ZorSolnCost(soln) < c0 )
    return true;
  // Every node is unassigned first, so no place is still occupied by another node's meets. Each
  // demand node then goes back to its own former places.
  for( i = 0; i < MArraySize(pl->demand_nodes); i++ )
    ZorDemandNodeUnAssign(MArrayGet(pl->demand_nodes, i));
  for( i = 0; i < MArraySize(pl->demand_nodes); i++ )
    ZorDemandNodeAssign(MArrayGet(pl->demand_nodes, i),
      MArrayGet(pl->supply_nodes, i));
  // Restoring the original places must give back exactly the starting cost.
  MAssert(ZorSolnCost(soln) == c0, "ZorPartLayerSolve internal error");
  return false;
}

/* the part layers visited cyclically from the second, until a full round
   brings no improvement; nothing to visit without part layers */
static void ZorLayerNodeSolverSolve(ZOR_LAYER_NODE_SOLVER lns, ZOR_SOLN soln)
{
  int n, i, fails;
  n = MArraySize(lns->part_layers);
  if( n == 0 )
    return;
  // Visiting starts at index 1 % n: index 0 when n is 1, index 1 otherwise.
  i = 1 % n;
  fails = 0;
  // fails counts consecutive visits without improvement. With n = 3 and an improvement at layer 2,
  // the loop stops only after layers 0, 1 and 2 all fail in turn.
  while( fails < n )
  {
    if( ZorPartLayerSolve(MArrayGet(lns->part_layers, i), soln) )
      fails = 0;
    else
      fails++;
    i = (i + 1) % n;
  }
}

// Child layers are made only when the parent has none, and are deleted afterwards, so the parent's
// layers are as before on return. The result is true when the solution cost dropped strictly.
bool ZorLayerNodeMatchingNodeRepairTimes(ZOR_NODE parent_node)
{
  ZOR_SOLN soln = ZorNodeSoln(parent_node);
  ZOR_LAYER_NODE_SOLVER lns;
  zor_cost c0;
  bool made_layers = false;
  c0 = ZorSolnCost(soln);
  if( ZorNodeChildLayerCount(parent_node) == 0 )
  {
    ZorNodeChildLayersMake(parent_node);
    made_layers = true;
  }
  lns = ZorLayerNodeSolverMake(parent_node, NULL);
  ZorLayerNodeSolverSolve(lns, soln);
  ZorLayerNodeSolverDelete(lns);
  if( made_layers )
    ZorNodeChildLayersDelete(parent_node);
  return ZorSolnCost(soln) < c0;
}

bool ZorLayerNodeMatchingLayerRepairTimes(ZOR_LAYER layer)
{
  ZOR_SOLN soln = ZorLayerSoln(layer);
  ZOR_LAYER_NODE_SOLVER lns;
  zor_cost c0;
  c0 = ZorSolnCost(soln);
  // Uses the existing child nodes of the layer and creates or deletes no layers.
  lns = ZorLayerNodeSolverMake(NULL, layer);
  ZorLayerNodeSolverSolve(lns, soln);
  ZorLayerNodeSolverDelete(lns);
  return ZorSolnCost(soln) < c0;
}
