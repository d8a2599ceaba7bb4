/*
 * zor_layer.cpp - layers: sets of child nodes of one node whose meets must
 * not overlap in time, with the resources they stand for. Their changes
 * are recorded kernel operations; the set tests work on a bit set of the
 * child nodes' solution indexes.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_node_i.h"
#include <algorithm>

/*****************************************************************************/
/*                                                                           */
/*  Records and reference counts                                             */
/*                                                                           */
/*****************************************************************************/

static ZOR_LAYER ZorLayerDoMake(void)
{
  // Builds a fresh record with empty child node array, bit set and resource array; calloc zeroes
  // every other field. ZorLayerMake calls this only when the solution's free list has no layer to
  // reuse.
  ZOR_LAYER layer = (ZOR_LAYER) calloc(1, sizeof(*layer));
  MAssert(layer != NULL, "ZorLayerMake: out of memory");
  MArrayInit(layer->child_nodes);
  layer->child_node_set = LSetNew();
  MArrayInit(layer->resources);
  return layer;
}

// Releases the arrays, the set and the record itself at once, with no reference count check and no
// recorded operation.
void ZorLayerUnMake(ZOR_LAYER layer)
{
  MArrayFree(layer->child_nodes);
  LSetFree(layer->child_node_set);
  MArrayFree(layer->resources);
  free(layer);
}

void ZorLayerReferenceCountIncrement(ZOR_LAYER layer)
{
  layer->reference_count++;
}

void ZorLayerReferenceCountDecrement(ZOR_LAYER layer)
{
  MAssert(layer->reference_count > 0,
    "ZorLayerReferenceCountDecrement internal error");
  // When the last reference goes, the record is handed to the solution's free list instead of
  // being freed, so ZorLayerMake can reuse it; ZorLayerDoAdd resets its contents on reuse.
  if( --layer->reference_count == 0 )
    ZorSolnAddLayerToFreeList(ZorLayerSoln(layer), layer);
}

int ZorLayerReferenceCount(ZOR_LAYER layer)
{
  return layer->reference_count;
}

/*****************************************************************************/
/*                                                                           */
/*  Kernel operations                                                        */
/*                                                                           */
/*****************************************************************************/

/* A layer joining parent_node afresh: counted and empty. */
static void ZorLayerDoAdd(ZOR_LAYER layer, ZOR_NODE parent_node)
{
  // Counts the reference held through the parent node, which ZorLayerUnAdd drops again; after
  // ZorLayerMake sets the count to 0 this gives 1.
  layer->reference_count++;
  layer->back = NULL;
  layer->visit_num = 0;
  ZorNodeAddChildLayer(parent_node, layer);
  // Clearing here also serves ZorLayerKernelDeleteUndo: the layer comes back empty, and the later
  // undos of the recorded child node and resource deletions refill it.
  MArrayClear(layer->child_nodes);
  LSetClear(layer->child_node_set);
  MArrayClear(layer->resources);
  layer->duration = 0;
  layer->meet_count = 0;
  layer->copy = NULL;
}

static void ZorLayerUnAdd(ZOR_LAYER layer)
{
  ZorNodeDeleteChildLayer(layer->parent_node, layer);
  ZorLayerReferenceCountDecrement(layer);
}

void ZorLayerKernelSetBack(ZOR_LAYER layer, void *new_back)
{
  // The old value is recorded along with the new one so that ZorLayerKernelSetBackUndo can put
  // old_back back.
  ZorSolnOpLayerSetBack(ZorLayerSoln(layer), layer, layer->back, new_back);
  layer->back = new_back;
}

void ZorLayerKernelSetBackUndo(ZOR_LAYER layer, void *old_back, void *new_back)
{
  // Like every Undo function in this file, this only reverses the change and records nothing.
  layer->back = old_back;
}

void ZorLayerKernelAdd(ZOR_LAYER layer, ZOR_NODE parent_node)
{
  // Unlike the other kernel operations, this one makes the change before recording it, and takes
  // the solution from parent_node rather than from the layer.
  ZorLayerDoAdd(layer, parent_node);
  ZorSolnOpLayerAdd(ZorNodeSoln(parent_node), layer, parent_node);
}

void ZorLayerKernelAddUndo(ZOR_LAYER layer)
{
  ZorLayerUnAdd(layer);
}

void ZorLayerKernelDelete(ZOR_LAYER layer)
{
  // Recorded before ZorLayerUnAdd, because that may drop the last reference and pass the layer to
  // the free list.
  ZorSolnOpLayerDelete(ZorLayerSoln(layer), layer, layer->parent_node);
  ZorLayerUnAdd(layer);
}

void ZorLayerKernelDeleteUndo(ZOR_LAYER layer, ZOR_NODE parent_node)
{
  ZorLayerDoAdd(layer, parent_node);
}

static void ZorLayerDoAddChildNode(ZOR_LAYER layer, ZOR_NODE node)
{
  // Duration, meet count and the index set are updated together with the array, so the accessors
  // and set tests stay consistent with child_nodes.
  MArrayAddLast(layer->child_nodes, node);
  layer->duration += ZorNodeDuration(node);
  layer->meet_count += ZorNodeMeetCount(node);
  LSetInsert(&layer->child_node_set, ZorNodeSolnIndex(node));
  ZorNodeAddParentLayer(node, layer);
}

static void ZorLayerDoDeleteChildNode(ZOR_LAYER layer, ZOR_NODE node)
{
  // Undoes ZorLayerDoAddChildNode step for step, in reverse order.
  ZorNodeDeleteParentLayer(node, layer);
  LSetDelete(layer->child_node_set, ZorNodeSolnIndex(node));
  layer->duration -= ZorNodeDuration(node);
  layer->meet_count -= ZorNodeMeetCount(node);
  MAssert(MArrayRemove(layer->child_nodes, node),
    "ZorLayerDeleteChildNode: layer does not contain n");
}

void ZorLayerKernelAddChildNode(ZOR_LAYER layer, ZOR_NODE child_node)
{
  ZorSolnOpLayerAddChildNode(ZorLayerSoln(layer), layer, child_node);
  ZorLayerDoAddChildNode(layer, child_node);
}

void ZorLayerKernelAddChildNodeUndo(ZOR_LAYER layer, ZOR_NODE child_node)
{
  ZorLayerDoDeleteChildNode(layer, child_node);
}

void ZorLayerKernelDeleteChildNode(ZOR_LAYER layer, ZOR_NODE child_node)
{
  ZorSolnOpLayerDeleteChildNode(ZorLayerSoln(layer), layer, child_node);
  ZorLayerDoDeleteChildNode(layer, child_node);
}

void ZorLayerKernelDeleteChildNodeUndo(ZOR_LAYER layer, ZOR_NODE child_node)
{
  ZorLayerDoAddChildNode(layer, child_node);
}

static void ZorLayerDoAddResource(ZOR_LAYER layer, ZOR_RESOURCE r)
{
  // No duplicate check here; ZorLayerAddResource checks before recording, so the kernel path
  // assumes r is absent.
  MArrayAddLast(layer->resources, r);
}

static void ZorLayerDoDeleteResource(ZOR_LAYER layer, ZOR_RESOURCE r)
{
  MAssert(MArrayRemove(layer->resources, r),
    "ZorLayerDeleteResource: layer does not contain r");
}

void ZorLayerKernelAddResource(ZOR_LAYER layer, ZOR_RESOURCE r)
{
  ZorSolnOpLayerAddResource(ZorLayerSoln(layer), layer, r);
  ZorLayerDoAddResource(layer, r);
}

void ZorLayerKernelAddResourceUndo(ZOR_LAYER layer, ZOR_RESOURCE r)
{
  ZorLayerDoDeleteResource(layer, r);
}

void ZorLayerKernelDeleteResource(ZOR_LAYER layer, ZOR_RESOURCE r)
{
  ZorSolnOpLayerDeleteResource(ZorLayerSoln(layer), layer, r);
  ZorLayerDoDeleteResource(layer, r);
}

void ZorLayerKernelDeleteResourceUndo(ZOR_LAYER layer, ZOR_RESOURCE r)
{
  ZorLayerDoAddResource(layer, r);
}

/*****************************************************************************/
/*                                                                           */
/*  Making and deleting                                                      */
/*                                                                           */
/*****************************************************************************/

ZOR_LAYER ZorLayerMake(ZOR_NODE parent_node)
{
  // A record from the free list has a reference count of 0 and stale contents, which
  // ZorLayerKernelAdd resets.
  ZOR_LAYER layer = ZorSolnGetLayerFromFreeList(ZorNodeSoln(parent_node));
  if( layer == NULL )
    layer = ZorLayerDoMake();
  layer->reference_count = 0;
  ZorLayerKernelAdd(layer, parent_node);
  return layer;
}

/* A back pointer is cleared by a recorded change first, so that undoing
   the deletion (which brings the layer back without one) restores it. */
void ZorLayerDelete(ZOR_LAYER layer)
{
  if( layer->back != NULL )
    ZorLayerSetBack(layer, NULL);
  // Each resource and child node is removed by its own recorded operation, last first. Undo
  // replays them in reverse: the layer returns empty, then the children and resources come back,
  // then the back pointer.
  while( MArraySize(layer->resources) > 0 )
    ZorLayerKernelDeleteResource(layer, MArrayLast(layer->resources));
  while( MArraySize(layer->child_nodes) > 0 )
    ZorLayerKernelDeleteChildNode(layer, MArrayLast(layer->child_nodes));
  ZorLayerKernelDelete(layer);
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors and visits                                                     */
/*                                                                           */
/*****************************************************************************/

void *ZorLayerBack(ZOR_LAYER layer)
{
  return layer->back;
}

void ZorLayerSetVisitNum(ZOR_LAYER layer, int num)
{
  layer->visit_num = num;
}

int ZorLayerVisitNum(ZOR_LAYER layer)
{
  return layer->visit_num;
}

void ZorLayerVisit(ZOR_LAYER layer)
{
  // Marks the layer with the solution's current global visit number.
  layer->visit_num = ZorSolnGlobalVisitNum(ZorLayerSoln(layer));
}

void ZorLayerUnVisit(ZOR_LAYER layer)
{
  // Sets the mark one below the global number. For example, with global 10 the mark becomes 9:
  // ZorLayerVisited gives false for slack 0 and true for slack 1.
  layer->visit_num = ZorSolnGlobalVisitNum(ZorLayerSoln(layer)) - 1;
}

bool ZorLayerVisited(ZOR_LAYER layer, int slack)
{
  // The layer counts as visited when its mark is at most slack behind the global number. For
  // example, global 10 and mark 8 give a gap of 2, which is visited for slack 2 but not for slack
  // 1.
  return ZorSolnGlobalVisitNum(ZorLayerSoln(layer)) - layer->visit_num <= slack;
}

ZOR_NODE ZorLayerParentNode(ZOR_LAYER layer)
{
  return layer->parent_node;
}

void ZorLayerSetParentNode(ZOR_LAYER layer, ZOR_NODE parent_node)
{
  layer->parent_node = parent_node;
}

int ZorLayerParentNodeIndex(ZOR_LAYER layer)
{
  return layer->parent_node_index;
}

void ZorLayerSetParentNodeIndex(ZOR_LAYER layer, int index)
{
  layer->parent_node_index = index;
}

ZOR_SOLN ZorLayerSoln(ZOR_LAYER layer)
{
  // The solution is reached through the parent node, so this needs parent_node to be set.
  return ZorNodeSoln(layer->parent_node);
}

int ZorLayerDuration(ZOR_LAYER layer)
{
  return layer->duration;
}

int ZorLayerMeetCount(ZOR_LAYER layer)
{
  return layer->meet_count;
}

int ZorLayerChildNodeCount(ZOR_LAYER layer)
{
  return MArraySize(layer->child_nodes);
}

ZOR_NODE ZorLayerChildNode(ZOR_LAYER layer, int i)
{
  return MArrayGet(layer->child_nodes, i);
}

int ZorLayerResourceCount(ZOR_LAYER layer)
{
  return MArraySize(layer->resources);
}

ZOR_RESOURCE ZorLayerResource(ZOR_LAYER layer, int i)
{
  return MArrayGet(layer->resources, i);
}

int ZorLayerAssignedDuration(ZOR_LAYER layer)
{
  // Recomputed from the children on every call, unlike duration, which is kept up to date as
  // children come and go.
  ZOR_NODE node;
  int i, res = 0;
  MArrayForEach(layer->child_nodes, node, i)
    res += ZorNodeAssignedDuration(node);
  return res;
}

int ZorLayerDemand(ZOR_LAYER layer)
{
  ZOR_NODE node;
  int i, res = 0;
  MArrayForEach(layer->child_nodes, node, i)
    res += ZorNodeDemand(node);
  return res;
}

// Adjusts the totals by one meet of length durn without touching the child list, and records
// nothing.
void ZorLayerAddDuration(ZOR_LAYER layer, int durn)
{
  layer->duration += durn;
  layer->meet_count++;
}

void ZorLayerSubtractDuration(ZOR_LAYER layer, int durn)
{
  layer->duration -= durn;
  layer->meet_count--;
  MAssert(layer->duration >= 0, "ZorLayerSubtractDuration internal error 1");
  MAssert(layer->meet_count >= 0, "ZorLayerSubtractDuration internal error 2");
}

void ZorLayerChangeChildNodeIndex(ZOR_LAYER layer, int old_index, int new_index)
{
  // Moves a child's entry when its solution index changes; the child_nodes array needs no change.
  // Without this, the set tests and ZorLayerContains would miss the node.
  LSetDelete(layer->child_node_set, old_index);
  LSetInsert(&layer->child_node_set, new_index);
}

/*****************************************************************************/
/*                                                                           */
/*  Set tests                                                                */
/*                                                                           */
/*****************************************************************************/

bool ZorLayerEqual(ZOR_LAYER layer1, ZOR_LAYER layer2)
{
  // Compares only the sets of child solution indexes, so the order of child_nodes and the
  // resources play no part.
  return LSetEqual(layer1->child_node_set, layer2->child_node_set);
}

bool ZorLayerSubset(ZOR_LAYER layer1, ZOR_LAYER layer2)
{
  // True when every child of layer1 is also a child of layer2.
  return LSetSubset(layer1->child_node_set, layer2->child_node_set);
}

bool ZorLayerDisjoint(ZOR_LAYER layer1, ZOR_LAYER layer2)
{
  return LSetDisjoint(layer1->child_node_set, layer2->child_node_set);
}

bool ZorLayerContains(ZOR_LAYER layer, ZOR_NODE node)
{
  return LSetContains(layer->child_node_set, ZorNodeSolnIndex(node));
}

/*****************************************************************************/
/*                                                                           */
/*  Changes                                                                  */
/*                                                                           */
/*****************************************************************************/

void ZorLayerSetBack(ZOR_LAYER layer, void *back)
{
  if( back != layer->back )
    ZorLayerKernelSetBack(layer, back);
}

void ZorLayerAddChildNode(ZOR_LAYER layer, ZOR_NODE child_node)
{
  // Adding a child twice is an error, whereas ZorLayerAddResource quietly skips a resource that is
  // already present.
  MAssert(!ZorLayerContains(layer, child_node),
    "ZorLayerAddChildNode: child_node already in layer");
  ZorLayerKernelAddChildNode(layer, child_node);
}

void ZorLayerDeleteChildNode(ZOR_LAYER layer, ZOR_NODE child_node)
{
  MAssert(ZorLayerContains(layer, child_node),
    "ZorLayerDeleteChildNode: layer does not contain n");
  ZorLayerKernelDeleteChildNode(layer, child_node);
}

void ZorLayerAddResource(ZOR_LAYER layer, ZOR_RESOURCE r)
{
  int pos;
  // A resource already in the layer is ignored, so no operation is recorded for it.
  if( !MArrayContains(layer->resources, r, &pos) )
    ZorLayerKernelAddResource(layer, r);
}

void ZorLayerDeleteResource(ZOR_LAYER layer, ZOR_RESOURCE r)
{
  int pos;
  MAssert(MArrayContains(layer->resources, r, &pos),
    "ZorLayerDeleteResource: layer does not contain r");
  ZorLayerKernelDeleteResource(layer, r);
}

void ZorLayerChildNodesSort(ZOR_LAYER layer,
  int (*cmp)(const void *, const void *))
{
  // Adapts cmp, which like qsort takes pointers to two array elements, into a less-than test. The
  // stable sort keeps nodes that compare equal in their current order.
  std::stable_sort(layer->child_nodes.items,
    layer->child_nodes.items + MArraySize(layer->child_nodes),
    [cmp](const ZOR_NODE &a, const ZOR_NODE &b) { return cmp(&a, &b) < 0; });
}

void ZorLayerMerge(ZOR_LAYER layer1, ZOR_LAYER layer2, ZOR_LAYER *res)
{
  ZOR_NODE node;
  ZOR_RESOURCE r;
  int i;
  // Both layers must share a parent, so layer1 stays a valid child layer of the same node.
  MAssert(layer1 != layer2,
    "ZorLayerMerge: layer1 and layer2 are the same layer");
  MAssert(layer1->parent_node == layer2->parent_node,
    "ZorLayerMerge: layer1 and layer2 have different parent nodes");
  // Children already in layer1 are skipped, so the assertion in ZorLayerAddChildNode never fires
  // here.
  MArrayForEach(layer2->child_nodes, node, i)
    if( !ZorLayerContains(layer1, node) )
      ZorLayerAddChildNode(layer1, node);
  MArrayForEach(layer2->resources, r, i)
    ZorLayerAddResource(layer1, r);
  // Every step, including this deletion, is a recorded operation, so the whole merge can be
  // undone.
  ZorLayerDelete(layer2);
  *res = layer1;
}

/*****************************************************************************/
/*                                                                           */
/*  Alignment                                                                */
/*                                                                           */
/*****************************************************************************/

static void ZorLayerSwapChildNodes(ZOR_LAYER layer, int i, int j)
{
  ZOR_NODE tmp = MArrayGet(layer->child_nodes, i);
  MArrayPut(layer->child_nodes, i, MArrayGet(layer->child_nodes, j));
  MArrayPut(layer->child_nodes, j, tmp);
}

bool ZorLayerAlign(ZOR_LAYER layer1, ZOR_LAYER layer2, ZOR_NODE_PAIR_FN pair,
  int *count)
{
  // Reorders both child arrays so that each of the first *count positions holds a pair accepted by
  // pair. It returns true only when the layers have equal size and every child is paired; a layer
  // aligned with itself counts as fully paired.
  int i, j, count2 = MArraySize(layer2->child_nodes);
  *count = MArraySize(layer1->child_nodes);
  if( layer1 == layer2 )
    return true;
  ZorLayerChildNodesSort(layer1, &ZorNodeDecreasingDurationCmp);
  ZorLayerChildNodesSort(layer2, &ZorNodeDecreasingDurationCmp);
  i = 0;
  // Trace with layer1 [a,b,c], layer2 [x,y], where pair accepts only (a,y) and (c,x). At i=0, y is
  // found at j=1 and swapped to the front, giving [y,x]; i becomes 1. At i=1, b matches nothing,
  // so count drops to 2 and b swaps with c, giving [a,c,b]. At i=1 again, c pairs with x, and i
  // becomes 2. The result is count 2 and false.
  while( i < *count )
  {
    j = count2;
    // The search starts at j=i because positions before i in layer2 are already taken; once i
    // reaches count2, nothing is left to pair with.
    if( i < count2 )
      for( j = i; j < count2; j++ )
        if( pair(MArrayGet(layer1->child_nodes, i),
              MArrayGet(layer2->child_nodes, j)) )
          break;
    if( j < count2 )
    {
      ZorLayerSwapChildNodes(layer2, i, j);
      i++;
    }
    else
    {
      (*count)--;
      // An unmatched node is swapped into the tail beyond *count and i stays put, so the node
      // swapped in is tried next.
      ZorLayerSwapChildNodes(layer1, i, *count);
    }
  }
  return MArraySize(layer1->child_nodes) == count2 && *count == count2;
}

static bool ZorDoNodeSame(ZOR_NODE node1, ZOR_NODE node2)
{
  return node1 == node2;
}

static bool ZorDoNodeRegular(ZOR_NODE node1, ZOR_NODE node2)
{
  int junk;
  // Only the yes/no answer is used; the third result of ZorNodeRegular is discarded.
  return ZorNodeRegular(node1, node2, &junk);
}

bool ZorLayerSame(ZOR_LAYER layer1, ZOR_LAYER layer2, int *count)
{
  return ZorLayerAlign(layer1, layer2, &ZorDoNodeSame, count);
}

bool ZorLayerSimilar(ZOR_LAYER layer1, ZOR_LAYER layer2, int *count)
{
  return ZorLayerAlign(layer1, layer2, &ZorNodeSimilar, count);
}

bool ZorLayerRegular(ZOR_LAYER layer1, ZOR_LAYER layer2, int *count)
{
  return ZorLayerAlign(layer1, layer2, &ZorDoNodeRegular, count);
}

/*****************************************************************************/
/*                                                                           */
/*  Copy                                                                     */
/*                                                                           */
/*****************************************************************************/

ZOR_LAYER ZorLayerCopyPhase1(ZOR_LAYER layer)
{
  ZOR_LAYER copy;
  ZOR_NODE node;
  int i;
  // Memoised: repeated calls before ZorLayerCopyPhase2 return the same copy.
  if( layer->copy != NULL )
    return layer->copy;
  copy = (ZOR_LAYER) calloc(1, sizeof(*copy));
  MAssert(copy != NULL, "ZorLayerCopyPhase1: out of memory");
  // Stored before the parent and child nodes are copied, so any ZorNodeCopyPhase1 call that
  // reaches this layer again gets this copy back instead of making another.
  layer->copy = copy;
  copy->back = layer->back;
  copy->visit_num = layer->visit_num;
  copy->reference_count = 1;
  copy->parent_node = ZorNodeCopyPhase1(layer->parent_node);
  copy->parent_node_index = layer->parent_node_index;
  MArrayInit(copy->child_nodes);
  MArrayForEach(layer->child_nodes, node, i)
    MArrayAddLast(copy->child_nodes, ZorNodeCopyPhase1(node));
  copy->child_node_set = LSetCopy(layer->child_node_set);
  MArrayInit(copy->resources);
  // The resource pointers themselves are appended; only the array holding them is new.
  MArrayAppend(copy->resources, layer->resources);
  copy->duration = layer->duration;
  copy->meet_count = layer->meet_count;
  copy->copy = NULL;
  return copy;
}

void ZorLayerCopyPhase2(ZOR_LAYER layer)
{
  // Clears the memo that ZorLayerCopyPhase1 set, so a later copy starts afresh.
  layer->copy = NULL;
}

/*****************************************************************************/
/*                                                                           */
/*  Debug                                                                    */
/*                                                                           */
/*****************************************************************************/

static const char *ZorLayerResourceText(ZOR_RESOURCE r)
{
  // Resources with no id print as a dash.
  return ZorResourceId(r) != NULL ? ZorResourceId(r) : "-";
}

void ZorLayerAssignedDurationDebug(ZOR_LAYER layer, int verbosity, int indent,
  FILE *fp)
{
  ZOR_NODE node;
  int i;
  fprintf(fp, "%*s[ layer assigned duration:\n", indent, "");
  MArrayForEach(layer->child_nodes, node, i)
    ZorNodeAssignedDurationDebug(node, verbosity, indent + 2, fp);
  fprintf(fp, "%*s]\n", indent, "");
}

void ZorLayerDebug(ZOR_LAYER layer, int verbosity, int indent, FILE *fp)
{
  ZOR_NODE node;
  int i, n, adur;
  bool oversize;
  // Verbosity 0 prints nothing. A negative indent prints a single line with no newline.
  if( verbosity < 1 )
    return;
  adur = ZorLayerAssignedDuration(layer);
  // The layer is flagged as oversize when its children's total duration exceeds its parent node's
  // duration.
  oversize = layer->duration > ZorNodeDuration(layer->parent_node);
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  fprintf(fp, "[ Layer: %d nodes, durn %d meet %d adur %d %s(",
    MArraySize(layer->child_nodes), layer->duration, layer->meet_count, adur,
    oversize ? "[OVERSIZE] " : "");
  n = MArraySize(layer->resources);
  // Up to five resources are listed in full. Otherwise only the first four and the last are shown,
  // unless verbosity is above 2.
  if( verbosity > 2 || n <= 5 )
  {
    for( i = 0; i < n; i++ )
      fprintf(fp, "%s%s", i > 0 ? ", " : "",
        ZorLayerResourceText(MArrayGet(layer->resources, i)));
  }
  else
  {
    for( i = 0; i < 4; i++ )
      fprintf(fp, "%s%s", i > 0 ? ", " : "",
        ZorLayerResourceText(MArrayGet(layer->resources, i)));
    fprintf(fp, ", ... , %s",
      ZorLayerResourceText(MArrayLast(layer->resources)));
  }
  fprintf(fp, ")");
  if( indent < 0 )
  {
    fprintf(fp, " ]");
    return;
  }
  // At low verbosity the header line is enough unless the layer is oversize, in which case the
  // parent and children are printed below.
  if( verbosity <= 2 && !oversize )
  {
    fprintf(fp, " ]\n");
    return;
  }
  // At high verbosity with an assigned duration above 1, the per-child assigned durations are
  // printed instead of the parent and child details.
  if( verbosity > 2 && adur > 1 )
  {
    fprintf(fp, "\n");
    ZorLayerAssignedDurationDebug(layer, verbosity, indent + 2, fp);
    fprintf(fp, "%*s]\n", indent, "");
    return;
  }
  fprintf(fp, "\n%*sparent:\n", indent + 2, "");
  // The parent is printed at verbosity 1, and the children at the caller's verbosity.
  ZorNodeDebug(layer->parent_node, 1, indent + 4, fp);
  if( MArraySize(layer->child_nodes) > 0 )
  {
    fprintf(fp, "%*s%s:\n", indent + 2, "",
      MArraySize(layer->child_nodes) == 1 ? "child" : "children");
    MArrayForEach(layer->child_nodes, node, i)
      ZorNodeDebug(node, verbosity, indent + 4, fp);
  }
  fprintf(fp, "%*s]\n", indent, "");
}
