/*
 * zor_layer_make.cpp - building a node's child layers from the resources:
 * the child nodes below which the meets of a resource's layer events lie
 * must not overlap in time, so they form a layer.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* The child of node below which meet lies: up meet's chain of targets to
   the first meet in a node, then up the tree to node's child; NULL when
   there is none. */
static ZOR_NODE ZorMeetChildNodeBelow(ZOR_MEET meet, ZOR_NODE node)
{
  ZOR_NODE n;
  while( ZorMeetNode(meet) == NULL && ZorMeetAsst(meet) != NULL )
    meet = ZorMeetAsst(meet);
  for( n = ZorMeetNode(meet); n != NULL; n = ZorNodeParent(n) )
    if( ZorNodeParent(n) == node )
      return n;
  return NULL;
}

ZOR_LAYER ZorLayerMakeFromResource(ZOR_NODE node, ZOR_RESOURCE r)
{
  ZOR_LAYER layer;
  ZOR_EVENT e;
  ZOR_EVENT_IN_SOLN es;
  ZOR_NODE child;
  int i, j;
  MAssert(r != NULL, "ZorLayerMakeFromResource: r is NULL");
  layer = ZorLayerMake(node);
  ZorLayerAddResource(layer, r);
  for( i = 0; i < ZorResourceLayerEventCount(r); i++ )
  {
    e = ZorResourceLayerEvent(r, i);
    es = ZorSolnEventInSoln(ZorNodeSoln(node), ZorEventIndex(e));
    for( j = 0; j < ZorEventInSolnMeetCount(es); j++ )
    {
      child = ZorMeetChildNodeBelow(ZorEventInSolnMeet(es, j), node);
      if( child != NULL && !ZorLayerContains(layer, child) )
        ZorLayerAddChildNode(layer, child);
    }
  }
  return layer;
}

/* Merges into layer every other child layer of node that is a subset of
   it, looking again at the same position after each merge. */
static void ZorLayerAbsorbSubsets(ZOR_NODE node, ZOR_LAYER layer)
{
  ZOR_LAYER other, res;
  int i = 0;
  while( i < ZorNodeChildLayerCount(node) )
  {
    other = ZorNodeChildLayer(node, i);
    if( other != layer && ZorLayerSubset(other, layer) )
      ZorLayerMerge(layer, other, &res);
    else
      i++;
  }
}

void ZorNodeChildLayersMake(ZOR_NODE node)
{
  ZOR_INSTANCE ins = ZorSolnInstance(ZorNodeSoln(node));
  ZOR_RESOURCE r;
  ZOR_LAYER layer, other, res;
  ZOR_NODE child;
  int i, j;
  bool merged;
  ZorNodeChildLayersDelete(node);
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    r = ZorInstanceResource(ins, i);
    if( ZorResourceLayerEventCount(r) == 0 )
      continue;
    layer = ZorLayerMakeFromResource(node, r);
    if( ZorLayerChildNodeCount(layer) == 0 )
    {
      ZorLayerDelete(layer);
      continue;
    }
    merged = false;
    for( j = 0; j < ZorNodeChildLayerCount(node) && !merged; j++ )
    {
      other = ZorNodeChildLayer(node, j);
      if( other != layer && ZorLayerSubset(layer, other) )
      {
        ZorLayerMerge(other, layer, &res);
        merged = true;
      }
    }
    if( !merged )
      ZorLayerAbsorbSubsets(node, layer);
  }
  for( i = 0; i < ZorNodeChildCount(node); i++ )
  {
    child = ZorNodeChild(node, i);
    if( ZorNodeParentLayerCount(child) == 0 )
    {
      layer = ZorLayerMake(node);
      ZorLayerAddChildNode(layer, child);
    }
  }
}
