/*
 * zor_layer_coordinate.cpp - coordinating and reducing the child layers
 * of a node.  Resources of one partition whose layers are alike node for
 * node get their nodes moved below the matching nodes of the first, so
 * that time assignment gives them the same times; layers longer than
 * their node are shortened by moving small nodes below nodes with room.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* true when the duration is at least 0.9 of the node's duration */
static bool ZorDurationIsLong(int durn, ZOR_NODE node)
{
  return (double) durn >= 0.9 * (double) ZorNodeDuration(node);
}

/* a layer worth coordinating: its first resource lies in a partition and
   it is nearly as long as its parent node */
static bool ZorLayerIsOfInterest(ZOR_LAYER layer)
{
  return ZorLayerResourceCount(layer) > 0 &&
    ZorResourcePartition(ZorLayerResource(layer, 0)) != NULL &&
    ZorDurationIsLong(ZorLayerDuration(layer), ZorLayerParentNode(layer));
}

/* a layer as long as its parent node, with exactly k + 1 child nodes */
static bool ZorLayerDominates(ZOR_LAYER layer, int k)
{
  return ZorLayerDuration(layer) ==
    ZorNodeDuration(ZorLayerParentNode(layer)) &&
    ZorLayerChildNodeCount(layer) == k + 1;
}

/* Moves the nodes of layer b below the matching nodes of layer a, whose
   first k nodes pair up with b's; b's remaining nodes go below a's node k
   when a has one. */
static void ZorCoordinateTwoLayers(ZOR_LAYER a, ZOR_LAYER b, int k)
{
  ZOR_NODE an, bn;
  int i, j;
  i = 0;
  for( j = 0; j < k && i < ZorLayerChildNodeCount(b); j++ )
  {
    an = ZorLayerChildNode(a, j);
    bn = ZorLayerChildNode(b, i);
    if( an != bn )
      MAssert(ZorNodeMove(bn, an), "ZorCoordinateTwoLayers internal error 3");
    else
      i++;
  }
  if( ZorLayerChildNodeCount(a) > k )
  {
    an = ZorLayerChildNode(a, k);
    while( i < ZorLayerChildNodeCount(b) )
    {
      bn = ZorLayerChildNode(b, i);
      MAssert(an != bn, "ZorCoordinateTwoLayers internal error 4");
      MAssert(ZorNodeMove(bn, an), "ZorCoordinateTwoLayers internal error 5");
    }
  }
}

/* Coordinates the layers of r1 and r2 below node. */
static void ZorCoordinateResources(ZOR_NODE node, ZOR_RESOURCE r1,
  ZOR_RESOURCE r2, bool with_domination)
{
  ZOR_LAYER l1, l2;
  int k;
  l1 = ZorLayerMakeFromResource(node, r1);
  if( !ZorLayerIsOfInterest(l1) )
  {
    ZorLayerDelete(l1);
    return;
  }
  l2 = ZorLayerMakeFromResource(node, r2);
  if( ZorLayerIsOfInterest(l2) )
  {
    if( ZorLayerSimilar(l1, l2, &k) )
      ZorCoordinateTwoLayers(l1, l2, k);
    else if( with_domination )
    {
      if( ZorLayerDominates(l1, k) )
        ZorCoordinateTwoLayers(l1, l2, k);
      else if( ZorLayerDominates(l2, k) )
        ZorCoordinateTwoLayers(l2, l1, k);
    }
  }
  ZorLayerDelete(l1);
  ZorLayerDelete(l2);
}

/* One child node of an over-long layer, with its durations per resource
   of the layer (in layer order) and their total. */
typedef struct zor_node_reduce_rec {
  ZOR_NODE node;
  MArray(int) durations;
  int total;
} * ZOR_NODE_REDUCE;

static int ZorNodeReduceCmp(const void *t1, const void *t2)
{
  ZOR_NODE_REDUCE r1 = *(ZOR_NODE_REDUCE *) t1;
  ZOR_NODE_REDUCE r2 = *(ZOR_NODE_REDUCE *) t2;
  if( r1->total != r2->total )
    return r1->total - r2->total;
  return ZorNodeSolnIndex(r1->node) - ZorNodeSolnIndex(r2->node);
}

/* true when cand's node fits below host's node for every resource */
static bool ZorNodeReduceCanGoUnder(ZOR_NODE_REDUCE cand, ZOR_NODE_REDUCE host)
{
  int p, hd = ZorNodeDuration(host->node);
  MAssert(MArraySize(cand->durations) == MArraySize(host->durations),
    "ZorNodeReduceCanGoUnder internal error");
  for( p = 0; p < MArraySize(cand->durations); p++ )
    if( MArrayGet(cand->durations, p) + MArrayGet(host->durations, p) > hd )
      return false;
  return true;
}

/* Moves small child nodes of layer below others with room until its
   excess over the parent node's duration is used up; true when any node
   moved. */
static bool ZorLayerReduce(ZOR_LAYER layer, int excess)
{
  MArray(ZOR_NODE_REDUCE) recs;
  ZOR_NODE_REDUCE rec, cand, host;
  ZOR_NODE n;
  int i, j, p;
  bool moved = false;
  MArrayInit(recs);
  for( i = 0; i < ZorLayerChildNodeCount(layer); i++ )
  {
    n = ZorLayerChildNode(layer, i);
    rec = (ZOR_NODE_REDUCE) malloc(sizeof(struct zor_node_reduce_rec));
    MAssert(rec != NULL, "ZorLayerReduce: out of memory");
    rec->node = n;
    MArrayInit(rec->durations);
    rec->total = 0;
    for( p = 0; p < ZorLayerResourceCount(layer); p++ )
    {
      MArrayAddLast(rec->durations,
        ZorNodeResourceDuration(n, ZorLayerResource(layer, p)));
      rec->total += MArrayLast(rec->durations);
    }
    MArrayAddLast(recs, rec);
  }
  MArraySort(recs, &ZorNodeReduceCmp);
  i = 0;
  while( excess > 0 && i < MArraySize(recs) )
  {
    cand = MArrayGet(recs, i);
    host = NULL;
    for( j = 0; j < MArraySize(recs) && host == NULL; j++ )
      if( j != i && ZorNodeReduceCanGoUnder(cand, MArrayGet(recs, j)) )
        host = MArrayGet(recs, j);
    if( host != NULL && ZorNodeMove(cand->node, host->node) )
    {
      for( p = 0; p < MArraySize(cand->durations); p++ )
        MArrayGet(host->durations, p) += MArrayGet(cand->durations, p);
      host->total += cand->total;
      excess -= ZorNodeDuration(cand->node);
      MArrayDeleteAndShift(recs, i);
      MArrayFree(cand->durations);
      free(cand);
      moved = true;
    }
    else
      i++;
  }
  MArrayForEach(recs, rec, i)
  {
    MArrayFree(rec->durations);
    free(rec);
  }
  MArrayFree(recs);
  return moved;
}

void ZorCoordinateLayers(ZOR_NODE node, bool with_domination)
{
  ZOR_INSTANCE ins = ZorSolnInstance(ZorNodeSoln(node));
  ZOR_RESOURCE_TYPE rt;
  ZOR_RESOURCE_GROUP rg;
  ZOR_RESOURCE r1, r2;
  ZOR_LAYER layer;
  int i, j, k1, k2, excess;

  /* coordination within each partition */
  for( i = 0; i < ZorInstanceResourceTypeCount(ins); i++ )
  {
    rt = ZorInstanceResourceType(ins, i);
    if( !ZorResourceTypeHasPartitions(rt) )
      continue;
    for( j = 0; j < ZorResourceTypeResourceGroupCount(rt); j++ )
    {
      rg = ZorResourceTypeResourceGroup(rt, j);
      if( !ZorResourceGroupIsPartition(rg) )
        continue;
      for( k1 = 0; k1 < ZorResourceGroupResourceCount(rg); k1++ )
      {
        r1 = ZorResourceGroupResource(rg, k1);
        if( !ZorDurationIsLong(ZorResourceLayerDuration(r1), node) )
          continue;
        for( k2 = k1 + 1; k2 < ZorResourceGroupResourceCount(rg); k2++ )
        {
          r2 = ZorResourceGroupResource(rg, k2);
          if( ZorDurationIsLong(ZorResourceLayerDuration(r2), node) )
            ZorCoordinateResources(node, r1, r2, with_domination);
        }
      }
    }
  }

  /* reduction of the layers longer than the node */
  ZorNodeChildLayersMake(node);
  for( i = 0; i < ZorNodeChildLayerCount(node); i++ )
  {
    layer = ZorNodeChildLayer(node, i);
    excess = ZorLayerDuration(layer) - ZorNodeDuration(node);
    if( excess > 0 && ZorLayerReduce(layer, excess) )
      ZorNodeChildLayersMake(node);
  }
  ZorNodeChildLayersDelete(node);
}

/* The parent layer of node with the smallest index in its parent's list
   of child layers. */
ZOR_LAYER ZorNodeFirstAssignedLayer(ZOR_NODE node)
{
  ZOR_LAYER layer, res = NULL;
  int i;
  for( i = 0; i < ZorNodeParentLayerCount(node); i++ )
  {
    layer = ZorNodeParentLayer(node, i);
    if( res == NULL ||
      ZorLayerParentNodeIndex(layer) < ZorLayerParentNodeIndex(res) )
      res = layer;
  }
  MAssert(res != NULL, "ZorNodeFirstLayer internal error");
  return res;
}

void ZorNodeChildLayersReduce(ZOR_NODE node)
{
  ZOR_LAYER layer, latest, first;
  int i, j, index;
  for( i = ZorNodeChildLayerCount(node) - 1; i >= 0; i-- )
  {
    layer = ZorNodeChildLayer(node, i);
    if( ZorLayerChildNodeCount(layer) == 0 )
      continue;
    index = ZorLayerParentNodeIndex(layer);
    latest = NULL;
    for( j = 0; j < ZorLayerChildNodeCount(layer); j++ )
    {
      first = ZorNodeFirstAssignedLayer(ZorLayerChildNode(layer, j));
      MAssert(ZorLayerParentNodeIndex(first) <= index,
        "ZorLayerFirstAllAssignedLayer internal error");
      if( latest == NULL ||
        ZorLayerParentNodeIndex(first) > ZorLayerParentNodeIndex(latest) )
        latest = first;
      if( ZorLayerParentNodeIndex(latest) == index )
        break;
    }
    if( latest != layer )
    {
      for( j = 0; j < ZorLayerResourceCount(layer); j++ )
        ZorLayerAddResource(latest, ZorLayerResource(layer, j));
      ZorLayerDelete(layer);
    }
  }
}
