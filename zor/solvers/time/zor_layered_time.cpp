/*
 * zor_layered_time.cpp - layered time assignment: a node's child layers
 * assigned one at a time by layer matching and repaired after, the first
 * layer taking the times of already assigned parallel nodes and giving
 * the parent its zones, and optionally two layers tried in both orders.
 */
#include <stdlib.h>
#include <algorithm>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/time/zor_layer_tree_i.h"

/* ==== Layer order ======================================================== */

static int ZorLayeredKey(ZOR_LAYER layer)
{
  // A layer's duration counts three times, its meet count is subtracted and its assigned duration
  // is added. For example, a layer of duration 30 with 10 meets and 12 assigned times scores 90 -
  // 10 + 12 = 92. The comparators order keys decreasingly, so such a layer goes ahead of one
  // scoring 80.
  return 3 * ZorLayerDuration(layer) - ZorLayerMeetCount(layer) +
    ZorLayerAssignedDuration(layer);
}

// Layers with a higher visit number sort first, then a higher key, then a higher demand, then the
// lower parent-node index. When the solver marks a finished layer with visit number 1 and
// re-sorts, finished layers gather at the front ahead of lower-numbered layers.
int ZorNodeLayeredLayerCmp(const void *t1, const void *t2)
{
  ZOR_LAYER a = *(ZOR_LAYER *) t1, b = *(ZOR_LAYER *) t2;
  if( ZorLayerVisitNum(a) != ZorLayerVisitNum(b) )
    return ZorLayerVisitNum(b) - ZorLayerVisitNum(a);
  if( ZorLayeredKey(a) != ZorLayeredKey(b) )
    return ZorLayeredKey(b) - ZorLayeredKey(a);
  if( ZorLayerDemand(a) != ZorLayerDemand(b) )
    return ZorLayerDemand(b) - ZorLayerDemand(a);
  return ZorLayerParentNodeIndex(a) - ZorLayerParentNodeIndex(b);
}

int ZorNodeLayeredLayerDiversifyCmp(const void *t1, const void *t2)
{
  ZOR_LAYER a = *(ZOR_LAYER *) t1, b = *(ZOR_LAYER *) t2;
  int ia, ib;
  if( ZorLayerVisitNum(a) != ZorLayerVisitNum(b) )
    return ZorLayerVisitNum(b) - ZorLayerVisitNum(a);
  if( ZorLayeredKey(a) != ZorLayeredKey(b) )
    return ZorLayeredKey(b) - ZorLayeredKey(a);
  // Demands within 5 of each other count as equal here. Demands of 40 and 44 fall through to the
  // index test, while 40 and 46 are ordered by demand.
  if( abs(ZorLayerDemand(a) - ZorLayerDemand(b)) > 5 )
    return ZorLayerDemand(b) - ZorLayerDemand(a);
  ia = ZorLayerParentNodeIndex(a);
  ib = ZorLayerParentNodeIndex(b);
  // The parity of the two indices plus the solution's diversifier picks the index direction. With
  // indices 2 and 5 and diversifier 0, the sum 7 is odd and index 5 goes first; with diversifier
  // 1, the sum 8 is even and index 2 goes first.
  if( (ia + ib + ZorSolnDiversifier(ZorLayerSoln(a))) % 2 != 0 )
    return ib - ia;
  return ia - ib;
}

/* ==== Non-local resource monitors ======================================== */

static bool ZorMonitorIsNonLocal(ZOR_MONITOR m)
{
  // Limit-idle-times and limit-busy-times monitors are the only ones counted as non-local.
  return ZorMonitorTag(m) == ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG ||
    ZorMonitorTag(m) == ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG;
}

void ZorLayerDetachNonLocalResourceMonitors(ZOR_LAYER layer)
{
  ZOR_SOLN soln = ZorLayerSoln(layer);
  ZOR_RESOURCE r;
  ZOR_MONITOR m;
  int i, j;
  for( i = 0; i < ZorLayerResourceCount(layer); i++ )
  {
    r = ZorLayerResource(layer, i);
    for( j = 0; j < ZorSolnResourceMonitorCount(soln, r); j++ )
    {
      m = ZorSolnResourceMonitor(soln, r, j);
      if( ZorMonitorIsNonLocal(m) && ZorMonitorAttachedToSoln(m) )
        ZorMonitorDetachFromSoln(m);
    }
  }
}

void ZorLayerAttachNonLocalResourceMonitors(ZOR_LAYER layer)
{
  ZOR_SOLN soln = ZorLayerSoln(layer);
  ZOR_RESOURCE r;
  ZOR_MONITOR m;
  int i, j;
  for( i = 0; i < ZorLayerResourceCount(layer); i++ )
  {
    r = ZorLayerResource(layer, i);
    for( j = 0; j < ZorSolnResourceMonitorCount(soln, r); j++ )
    {
      m = ZorSolnResourceMonitor(soln, r, j);
      if( ZorMonitorIsNonLocal(m) && !ZorMonitorAttachedToSoln(m) )
        ZorMonitorAttachToSoln(m);
    }
  }
}

/* ==== Node matching ====================================================== */

bool ZorNodeMatches(ZOR_NODE node, ZOR_NODE other, MArray(ZOR_MEET) * meets)
{
  ZOR_MEET m, cand, found;
  int i, j, pos;
  // Nodes match only when they are distinct and equal in duration. The meets array is then rebuilt
  // from empty.
  if( node == other || ZorNodeDuration(node) != ZorNodeDuration(other) )
    return false;
  MArrayClear(*meets);
  for( i = 0; i < ZorNodeMeetCount(other); i++ )
  {
    m = ZorNodeMeet(other, i);
    // Unassigned meets of other need no partner. If other has no assigned meets, any distinct node
    // of equal duration matches, and meets stays empty.
    if( ZorMeetAsst(m) == NULL )
      continue;
    found = NULL;
    // The first pass prefers a meet of node that already sits at the same target and offset with
    // the same duration. An existing agreement is then reused instead of assigning another meet.
    for( j = 0; j < ZorNodeMeetCount(node) && found == NULL; j++ )
    {
      cand = ZorNodeMeet(node, j);
      if( ZorMeetAsst(cand) == ZorMeetAsst(m) &&
        ZorMeetAsstOffset(cand) == ZorMeetAsstOffset(m) &&
        ZorMeetDuration(cand) == ZorMeetDuration(m) &&
        !MArrayContains(*meets, cand, &pos) )
        found = cand;
    }
    // The fallback takes an unassigned meet of equal duration that ZorMeetAssignCheck accepts at
    // m's target and offset. In both passes, the MArrayContains test keeps one meet from standing
    // in for two of other's meets.
    for( j = 0; j < ZorNodeMeetCount(node) && found == NULL; j++ )
    {
      cand = ZorNodeMeet(node, j);
      if( ZorMeetAsst(cand) == NULL &&
        ZorMeetDuration(cand) == ZorMeetDuration(m) &&
        !MArrayContains(*meets, cand, &pos) &&
        ZorMeetAssignCheck(cand, ZorMeetAsst(m), ZorMeetAsstOffset(m)) )
        found = cand;
    }
    // One unmatched meet fails the whole match, and meets is left holding only the partial list
    // built so far.
    if( found == NULL )
      return false;
    MArrayAddLast(*meets, found);
  }
  return true;
}

bool ZorNodeMatch(ZOR_NODE other, MArray(ZOR_MEET) * meets)
{
  ZOR_MEET m, cand;
  int i, k = 0;
  // Other's assigned meets are walked in the same order ZorNodeMatches used, so the k-th entry of
  // meets pairs with the k-th assigned meet. Entries that are already assigned are left alone, and
  // the others are given m's target and offset. The function returns true on every path.
  for( i = 0; i < ZorNodeMeetCount(other); i++ )
  {
    m = ZorNodeMeet(other, i);
    if( ZorMeetAsst(m) == NULL )
      continue;
    cand = MArrayGet(*meets, k++);
    if( ZorMeetAsst(cand) == NULL )
      MAssert(ZorMeetAssign(cand, ZorMeetAsst(m), ZorMeetAsstOffset(m)),
        "ZorNodeMatch internal error");
  }
  return true;
}

/* ==== Parallel assignment ================================================ */

typedef struct zor_layer_info_rec {
  ZOR_LAYER layer;
  // This is the sum of the assigned meet counts of the layer's child nodes, computed once when the
  // record is made.
  int assigned_meet_count;
} * ZOR_LAYER_INFO;

static ZOR_LAYER_INFO ZorLayerInfoMake(ZOR_LAYER layer)
{
  ZOR_LAYER_INFO res = (ZOR_LAYER_INFO) calloc(1, sizeof(*res));
  int i;
  res->layer = layer;
  res->assigned_meet_count = 0;
  for( i = 0; i < ZorLayerChildNodeCount(layer); i++ )
    res->assigned_meet_count +=
      ZorNodeAssignedMeetCount(ZorLayerChildNode(layer, i));
  return res;
}

static int ZorLayerInfoCmp(const void *t1, const void *t2)
{
  ZOR_LAYER_INFO a = *(ZOR_LAYER_INFO *) t1, b = *(ZOR_LAYER_INFO *) t2;
  // Layers with more assigned meets come first. With counts 7 and 3 the result is 3 - 7 = -4, so
  // the layer with 7 goes first; equal counts fall back to the parent-node index.
  if( a->assigned_meet_count != b->assigned_meet_count )
    return b->assigned_meet_count - a->assigned_meet_count;
  return ZorLayerParentNodeIndex(a->layer) - ZorLayerParentNodeIndex(b->layer);
}

/* do some assigned meets of t and g share a target and overlap */
static bool ZorNodesRunInParallel(ZOR_NODE t, ZOR_NODE g)
{
  ZOR_MEET m, m2;
  int i, j;
  for( i = 0; i < ZorNodeMeetCount(t); i++ )
  {
    m = ZorNodeMeet(t, i);
    if( ZorMeetAsst(m) == NULL )
      continue;
    for( j = 0; j < ZorNodeMeetCount(g); j++ )
    {
      m2 = ZorNodeMeet(g, j);
      // The offsets are compared as half-open ranges. A meet at offset 2 with duration 3 covers
      // 2..4; a meet at offset 4 overlaps it because 4 < 5 and 2 < 6, while one at offset 5 does
      // not because 5 < 5 fails.
      if( ZorMeetAsst(m2) == ZorMeetAsst(m) &&
        ZorMeetAsstOffset(m2) < ZorMeetAsstOffset(m) + ZorMeetDuration(m) &&
        ZorMeetAsstOffset(m) < ZorMeetAsstOffset(m2) + ZorMeetDuration(m2) )
        return true;
    }
  }
  return false;
}

bool ZorLayerParallelAssignTimes(ZOR_LAYER layer)
{
  ZOR_NODE parent = ZorLayerParentNode(layer), g, t, node, best;
  MArray(ZOR_LAYER_INFO) infos;
  ZOR_LAYER_INFO info;
  ZOR_LAYER other;
  MArray(ZOR_NODE) parallel;
  MArray(ZOR_MEET) meets;
  int i, j, k;
  // The result turns false when an assigned node of another layer cannot be copied, but the
  // remaining nodes are still processed. ZorNodeLayeredAssignTimes ignores the result.
  bool res = true;

  MArrayInit(infos);
  for( i = 0; i < ZorNodeChildLayerCount(parent); i++ )
  {
    other = ZorNodeChildLayer(parent, i);
    if( other != layer )
      MArrayAddLast(infos, ZorLayerInfoMake(other));
  }
  // The lambda turns the three-way comparator into the less-than test that std::stable_sort needs.
  // As a result, the layers holding the most assigned meets are copied from first.
  std::stable_sort(infos.items, infos.items + MArraySize(infos),
    [](const ZOR_LAYER_INFO &a, const ZOR_LAYER_INFO &b) {
      return ZorLayerInfoCmp(&a, &b) < 0;
    });

  MArrayInit(parallel);
  MArrayInit(meets);
  MArrayForEach(infos, info, i)
  {
    for( j = 0; j < ZorLayerChildNodeCount(info->layer); j++ )
    {
      g = ZorLayerChildNode(info->layer, j);
      if( ZorNodeAssignedMeetCount(g) == 0 )
        continue;
      MArrayClear(parallel);
      for( k = 0; k < ZorLayerChildNodeCount(layer); k++ )
      {
        t = ZorLayerChildNode(layer, k);
        if( ZorNodesRunInParallel(t, g) )
          MArrayAddLast(parallel, t);
      }
      // Exactly one node of layer overlapping g must match it, and its meets then take g's times.
      // When two or more overlap, the choice is ambiguous, so g is skipped and the result becomes
      // false.
      if( MArraySize(parallel) == 1 )
      {
        t = MArrayFirst(parallel);
        if( ZorNodeMatches(t, g, &meets) )
          ZorNodeMatch(g, &meets);
        else
          res = false;
      }
      else if( MArraySize(parallel) == 0 )
      {
        // When no node of layer overlaps g, the matching node with the fewest assigned meets is
        // chosen, so g's times go to the least committed node. The strict < keeps the earliest
        // node on ties.
        best = NULL;
        for( k = 0; k < ZorLayerChildNodeCount(layer); k++ )
        {
          node = ZorLayerChildNode(layer, k);
          if( ZorNodeMatches(node, g, &meets) &&
            (best == NULL ||
              ZorNodeAssignedMeetCount(node) < ZorNodeAssignedMeetCount(best)) )
            best = node;
        }
        if( best != NULL )
        {
          // ZorNodeMatches runs again on best because the search loop's later calls overwrote
          // meets with the pairings of other nodes.
          MAssert(ZorNodeMatches(best, g, &meets),
            "ZorNodeParallelAssignTimes internal error");
          ZorNodeMatch(g, &meets);
        }
        else
          res = false;
      }
      else
        res = false;
    }
  }
  // These free the records calloc'd by ZorLayerInfoMake; MArrayFree then releases the arrays
  // themselves.
  MArrayForEach(infos, info, i)
    free(info);
  MArrayFree(infos);
  MArrayFree(parallel);
  MArrayFree(meets);
  return res;
}

/* ==== Repair ============================================================= */

void ZorLayerRepair(ZOR_LAYER layer, ZOR_OPTIONS options, ZOR_BACKOFF bk)
{
  if( !ZorOptionsTimeLayerRepair(options) )
    return;
  // With backoff in use, the backoff object decides whether to repair at all, and it is told the
  // ejection chain's result so it can adjust later decisions.
  if( !ZorOptionsTimeLayerRepairBackoff(options) || bk == NULL )
    ZorEjectionChainLayerRepairTimes(layer, options);
  else if( ZorBackoffAcceptOpportunity(bk) )
    ZorBackoffResult(bk, ZorEjectionChainLayerRepairTimes(layer, options));
}

/* ==== The solver ========================================================= */

ZOR_CONSTRAINT ZorLayeredSpreadConstraint(ZOR_SOLN soln, ZOR_OPTIONS options)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_CONSTRAINT c, res = NULL;
  int i;
  if( !ZorOptionsTimeNodeRegularity(options) )
    return NULL;
  for( i = 0; i < ZorInstanceConstraintCount(ins); i++ )
  {
    c = ZorInstanceConstraint(ins, i);
    // The constraint with the largest applies-to count wins. The strict > keeps the earliest such
    // constraint on ties.
    if( ZorConstraintTag(c) == ZOR_SPREAD_EVENTS_CONSTRAINT_TAG &&
      (res == NULL ||
        ZorConstraintAppliesToCount(c) > ZorConstraintAppliesToCount(res)) )
      res = c;
  }
  return res;
}

/* assign layer by matching and repair it, recorded in la when given */
static void ZorLayerAssignAndRepair(ZOR_LAYER layer, ZOR_CONSTRAINT spread,
  ZOR_OPTIONS options, ZOR_BACKOFF bk, ZOR_LAYER_ASST la)
{
  // The steps run in this order: attach monitors, begin the record, match, repair, end the record.
  // The record therefore covers both the assignment and the repair of this layer.
  // ZorElmLayerAssign's result is not used.
  ZorLayerAttachNonLocalResourceMonitors(layer);
  if( la != NULL )
    ZorLayerAsstBegin(la, layer);
  ZorElmLayerAssign(layer, spread, options);
  ZorLayerRepair(layer, options, bk);
  if( la != NULL )
    ZorLayerAsstEnd(la);
}

/* the first layer's repair runs without vizier nodes */
static void ZorFirstLayerRepair(ZOR_LAYER layer, ZOR_OPTIONS options,
  ZOR_BACKOFF bk)
{
  // Options is shared with the later layers, so the vizier setting is saved, switched off for this
  // repair only, and then restored.
  bool vizier = ZorOptionsEjectorVizierNode(options);
  ZorOptionsSetEjectorVizierNode(options, false);
  ZorLayerRepair(layer, options, bk);
  ZorOptionsSetEjectorVizierNode(options, vizier);
}

/* try L then M, and M then L; keep the better first layer assigned and
   return it */
static ZOR_LAYER ZorLayerSwapTrial(ZOR_LAYER L, ZOR_LAYER M,
  ZOR_OPTIONS options, ZOR_BACKOFF bk, ZOR_LAYER_ASST A1, ZOR_LAYER_ASST A2,
  ZOR_LAYER_ASST B1, ZOR_LAYER_ASST B2)
{
  // The trial first records L then M in A1 and A2 and takes the cost, then undoes both in reverse
  // order. Undoing does not detach monitors, so both layers' monitors are detached again before
  // the M-then-L run is recorded in B2 and B1.
  ZOR_SOLN soln = ZorLayerSoln(L);
  zor_cost c1, c2;
  ZorLayerAssignAndRepair(L, NULL, options, bk, A1);
  ZorLayerAssignAndRepair(M, NULL, options, bk, A2);
  c1 = ZorSolnCost(soln);
  ZorLayerAsstUndo(A2);
  ZorLayerAsstUndo(A1);
  ZorLayerDetachNonLocalResourceMonitors(L);
  ZorLayerDetachNonLocalResourceMonitors(M);
  ZorLayerAssignAndRepair(M, NULL, options, bk, B2);
  ZorLayerAssignAndRepair(L, NULL, options, bk, B1);
  c2 = ZorSolnCost(soln);
  // The test is strict, so equal costs keep the M-first order.
  if( c1 < c2 )
  {
    ZorLayerAsstUndo(B1);
    ZorLayerAsstUndo(B2);
    // The B records are undone in reverse and only A1 is redone. L alone stays assigned, and M is
    // unassigned with its monitors detached, ready for a later turn of the solver's loop.
    ZorLayerAsstRedo(A1);
    ZorLayerDetachNonLocalResourceMonitors(M);
    return L;
  }
  // Undoing only B1 leaves M assigned as the M-first order produced it, while L returns to
  // unassigned with its monitors detached.
  ZorLayerAsstUndo(B1);
  ZorLayerDetachNonLocalResourceMonitors(L);
  return M;
}

// It assigns parent_node's child layers one at a time and returns whether every child meet ended
// up assigned. Child layers are made only when the node has none, and those made here are deleted
// again before returning.
bool ZorNodeLayeredAssignTimes(ZOR_NODE parent_node, ZOR_OPTIONS options)
{
  ZOR_SOLN soln = ZorNodeSoln(parent_node);
  ZOR_CONSTRAINT spread;
  ZOR_LAYER L, M, done;
  ZOR_BACKOFF bk = NULL;
  ZOR_LAYER_ASST A1 = NULL, A2 = NULL, B1 = NULL, B2 = NULL;
  int (*cmp)(const void *, const void *);
  bool diversify, regular, swap, made_layers;
  int k, i;

  diversify = ZorOptionsDiversify(options);
  regular = ZorOptionsTimeNodeRegularity(options);
  swap = ZorOptionsTimeLayerSwap(options);
  spread = ZorLayeredSpreadConstraint(soln, options);
  if( swap )
  {
    A1 = ZorLayerAsstMake();
    A2 = ZorLayerAsstMake();
    B1 = ZorLayerAsstMake();
    B2 = ZorLayerAsstMake();
  }
  // Backoff is used only when both repair options are on. Otherwise bk stays NULL, and
  // ZorLayerRepair then repairs on every call.
  if( ZorOptionsTimeLayerRepair(options) &&
    ZorOptionsTimeLayerRepairBackoff(options) )
    bk = ZorBackoffBegin(ZOR_BACKOFF_EXPONENTIAL);
  made_layers = ZorNodeChildLayerCount(parent_node) == 0;
  if( made_layers )
    ZorNodeChildLayersMake(parent_node);

  cmp = diversify ? &ZorNodeLayeredLayerDiversifyCmp : &ZorNodeLayeredLayerCmp;
  ZorNodeChildLayersSort(parent_node, cmp);
  // Every layer's non-local monitors are detached up front, and each layer's are attached only
  // when it is handled. Idle and busy monitors therefore see only layers already dealt with.
  for( i = 0; i < ZorNodeChildLayerCount(parent_node); i++ )
    ZorLayerDetachNonLocalResourceMonitors(ZorNodeChildLayer(parent_node, i));

  // Layer k is re-read after every re-sort, since marking a layer moves it ahead of lower-numbered
  // layers. If the swap trial keeps M at k = 0, M sorts to index 0, and k = 1 reaches an unmarked
  // layer, which may be L or one whose key has risen above it.
  for( k = 0; k < ZorNodeChildLayerCount(parent_node); k++ )
  {
    L = ZorNodeChildLayer(parent_node, k);
    done = L;
    // The first layer is never swapped. When regularity is on, it first copies the times of
    // parallel nodes in other layers, then it is matched with the spread constraint and repaired
    // without vizier nodes. Its zones are then installed in the parent and extended.
    if( k == 0 )
    {
      if( regular )
        ZorLayerParallelAssignTimes(L);
      ZorLayerAttachNonLocalResourceMonitors(L);
      ZorElmLayerAssign(L, spread, options);
      ZorFirstLayerRepair(L, options, bk);
      if( regular )
      {
        ZorLayerInstallZonesInParent(L);
        ZorNodeExtendZones(parent_node);
      }
    }
    else if( ZorLayerAssignedDuration(L) >= ZorLayerDuration(L) )
    {
      // A layer whose assigned duration already reaches its duration skips matching and is only
      // repaired. For example, a layer of duration 12 with 12 assigned times is only repaired.
      ZorLayerAttachNonLocalResourceMonitors(L);
      ZorLayerRepair(L, options, bk);
    }
    else if( swap && k + 1 < ZorNodeChildLayerCount(parent_node) )
    {
      // Swapping needs a next layer, so the last unfinished layer always takes the plain path.
      // Only this path can return M instead of L.
      M = ZorNodeChildLayer(parent_node, k + 1);
      done = ZorLayerSwapTrial(L, M, options, bk, A1, A2, B1, B2);
    }
    else
      ZorLayerAssignAndRepair(L, NULL, options, bk, NULL);
    // Done is L on every path except a swap trial that kept M. L is then left unmarked and is
    // found again after the re-sort.
    ZorLayerSetVisitNum(done, 1);
    ZorNodeChildLayersSort(parent_node, cmp);
  }

  if( made_layers )
    ZorNodeChildLayersDelete(parent_node);
  if( bk != NULL )
    ZorBackoffEnd(bk);
  if( swap )
  {
    ZorLayerAsstDelete(A1);
    ZorLayerAsstDelete(A2);
    ZorLayerAsstDelete(B1);
    ZorLayerAsstDelete(B2);
  }
  return ZorNodeAllChildMeetsAssigned(parent_node);
}
