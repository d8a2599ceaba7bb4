/*
 * zor_node.cpp - the nodes of the layer tree. A node is a set of meets
 * timetabled together; the meets of its child nodes may be assigned only
 * to meets of the node; its child layers group child nodes that must not
 * overlap in time; its zones partition the offsets of its meets. Every
 * change passes through a kernel operation that records itself while a
 * mark is open.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_meet_i.h"
#include "zor/soln/zor_node_i.h"
#include <algorithm>
#include <string>
#include <vector>

/*****************************************************************************/
/*                                                                           */
/*  Records and reference counts                                             */
/*                                                                           */
/*****************************************************************************/

static ZOR_NODE ZorNodeDoMake(void)
{
  // Allocates a zeroed record, so counts, pointers and indices start at zero or NULL, and gives it
  // five empty arrays. ZorNodeMake calls it only when the solution's free list is empty, and
  // ZorNodeCopyPhase1 calls it once for each copy.
  ZOR_NODE node = (ZOR_NODE) calloc(1, sizeof(*node));
  MAssert(node != NULL, "ZorNodeMake: out of memory");
  MArrayInit(node->parent_layers);
  MArrayInit(node->child_nodes);
  MArrayInit(node->child_layers);
  MArrayInit(node->meets);
  MArrayInit(node->zones);
  return node;
}

void ZorNodeUnMake(ZOR_NODE node)
{
  // The five arrays are freed before the record that holds them; any pointer to the node still
  // held elsewhere dangles afterwards.
  MArrayFree(node->parent_layers);
  MArrayFree(node->child_nodes);
  MArrayFree(node->child_layers);
  MArrayFree(node->meets);
  MArrayFree(node->zones);
  free(node);
}

void ZorNodeReferenceCountIncrement(ZOR_NODE node)
{
  node->reference_count++;
}

void ZorNodeReferenceCountDecrement(ZOR_NODE node)
{
  // When the count reaches zero the record goes to the solution's free list instead of
  // ZorNodeUnMake, so ZorNodeMake can hand it out again. Decrementing a count that is already zero
  // is an internal error.
  MAssert(node->reference_count > 0,
    "ZorNodeReferenceCountDecrement internal error");
  if( --node->reference_count == 0 )
    ZorSolnAddNodeToFreeList(node->soln, node);
}

int ZorNodeReferenceCount(ZOR_NODE node)
{
  return node->reference_count;
}

/*****************************************************************************/
/*                                                                           */
/*  Kernel operations                                                        */
/*                                                                           */
/*****************************************************************************/

static void ZorNodeDoAdd(ZOR_NODE node, ZOR_SOLN soln)
{
  // Takes the reference that ZorNodeUnAdd gives back. It resets every field that a recycled record
  // or a deleted node could still carry, so the node enters the solution empty, parentless and
  // with no back pointer. ZorNodeKernelDeleteUndo relies on this, since ZorNodeDelete empties a
  // node fully before its kernel delete.
  node->reference_count++;
  node->back = NULL;
  node->visit_num = 0;
  node->parent = NULL;
  MArrayClear(node->parent_layers);
  MArrayClear(node->child_nodes);
  MArrayClear(node->child_layers);
  MArrayClear(node->meets);
  MArrayClear(node->zones);
  node->duration = 0;
  node->copy = NULL;
  ZorSolnAddNode(soln, node);
}

static void ZorNodeUnAdd(ZOR_NODE node)
{
  // The node leaves the solution before its reference is dropped, because the decrement may put
  // the record on the free list. With no other holder, a node made at count 0 reaches 1 when added
  // and returns to 0, and to the free list, when deleted.
  ZorSolnDeleteNode(node->soln, node);
  ZorNodeReferenceCountDecrement(node);
}

void ZorNodeKernelSetBack(ZOR_NODE node, void *new_back)
{
  // Old and new values both go into the record before the field changes, because the undo needs
  // the old one.
  ZorSolnOpNodeSetBack(node->soln, node, node->back, new_back);
  node->back = new_back;
}

void ZorNodeKernelSetBackUndo(ZOR_NODE node, void *old_back, void *new_back)
{
  node->back = old_back;
}

void ZorNodeKernelAdd(ZOR_NODE node, ZOR_SOLN soln)
{
  // The node joins the solution before the operation is recorded; ZorNodeKernelDelete uses the
  // opposite order and records first, while the node is still present.
  ZorNodeDoAdd(node, soln);
  ZorSolnOpNodeAdd(soln, node);
}

void ZorNodeKernelAddUndo(ZOR_NODE node)
{
  // Undoing an add is a plain unrecorded removal, which drops the reference the add took.
  ZorNodeUnAdd(node);
}

void ZorNodeKernelDelete(ZOR_NODE node)
{
  // Recording comes first, while the node is still in the solution and still holds the solution's
  // reference.
  ZorSolnOpNodeDelete(node->soln, node);
  ZorNodeUnAdd(node);
}

void ZorNodeKernelDeleteUndo(ZOR_NODE node, ZOR_SOLN soln)
{
  // The node comes back empty through ZorNodeDoAdd, which is the state it was in at its kernel
  // delete.
  ZorNodeDoAdd(node, soln);
}

static void ZorNodeDoAddParent(ZOR_NODE child, ZOR_NODE parent)
{
  // A node has at most one parent, and the child goes to the end of the parent's child list.
  MAssert(child->parent == NULL, "ZorNodeDoAddChildNode internal error");
  child->parent = parent;
  MArrayAddLast(parent->child_nodes, child);
}

/* The child's parent layers were left by recorded operations before the
   kernel operation, so none remain here in ordinary use. */
static void ZorNodeDoDeleteParent(ZOR_NODE child, ZOR_NODE parent)
{
  // The loop only ends if each ZorLayerDeleteChildNode call takes that layer out of child's list.
  MAssert(child->parent == parent, "ZorNodeDoDeleteParent internal error");
  while( MArraySize(child->parent_layers) > 0 )
    ZorLayerDeleteChildNode(MArrayLast(child->parent_layers), child);
  child->parent = NULL;
  MAssert(MArrayRemove(parent->child_nodes, child),
    "ZorNodeDoDeleteParent internal error");
}

void ZorNodeKernelAddParent(ZOR_NODE node, ZOR_NODE parent_node)
{
  // Recorded first, then applied; the undo detaches the child again without recording.
  ZorSolnOpNodeAddParent(node->soln, node, parent_node);
  ZorNodeDoAddParent(node, parent_node);
}

void ZorNodeKernelAddParentUndo(ZOR_NODE node, ZOR_NODE parent_node)
{
  ZorNodeDoDeleteParent(node, parent_node);
}

void ZorNodeKernelDeleteParent(ZOR_NODE node, ZOR_NODE parent_node)
{
  // Same order as the add. ZorNodeDeleteParent has already taken the child out of its parent
  // layers before this runs.
  ZorSolnOpNodeDeleteParent(node->soln, node, parent_node);
  ZorNodeDoDeleteParent(node, parent_node);
}

void ZorNodeKernelDeleteParentUndo(ZOR_NODE node, ZOR_NODE parent_node)
{
  ZorNodeDoAddParent(node, parent_node);
}

/* The meets assigned to node's meets that lie in nodes leave them. */
static void ZorNodeUnAssignChildMeets(ZOR_NODE node)
{
  // For each meet of node, walks that meet's assigned-to list from the top down, so unassigning
  // entry j, which may shorten the list, leaves entries 0 to j-1 in place. Only meets that lie in
  // some node are unassigned, and each unassign must succeed; meets with no node stay assigned.
  ZOR_MEET meet, child;
  int i, j;
  MArrayForEach(node->meets, meet, i)
    for( j = ZorMeetAssignedToCount(meet) - 1; j >= 0; j-- )
    {
      child = ZorMeetAssignedTo(meet, j);
      if( ZorMeetNode(child) != NULL )
        MAssert(ZorMeetUnAssign(child),
          "ZorNodeSwapChildNodesAndLayers: cannot unassign child meet");
    }
}

static void ZorNodeDoSwapChildNodesAndLayers(ZOR_NODE node1, ZOR_NODE node2)
{
  MArray(ZOR_NODE) tmp_nodes;
  MArray(ZOR_LAYER) tmp_layers;
  ZOR_NODE child;
  ZOR_LAYER layer;
  int i;
  MAssert(node1 != node2, "ZorNodeSwapChildNodesAndLayers: node1 == node2");
  // Otherwise meets of the child nodes would, after the swap, belong to the other node's children
  // while still assigned to this node's meets, which the layer tree forbids. So every such
  // assignment on both sides is undone first.
  ZorNodeUnAssignChildMeets(node1);
  ZorNodeUnAssignChildMeets(node2);
  // Only the array headers are exchanged, not their contents, so each child and layer keeps its
  // position. Parent pointers must then be reset, while the layers' parent node indices still
  // match their positions.
  tmp_nodes = node1->child_nodes;
  node1->child_nodes = node2->child_nodes;
  node2->child_nodes = tmp_nodes;
  MArrayForEach(node1->child_nodes, child, i)
    child->parent = node1;
  MArrayForEach(node2->child_nodes, child, i)
    child->parent = node2;
  tmp_layers = node1->child_layers;
  node1->child_layers = node2->child_layers;
  node2->child_layers = tmp_layers;
  MArrayForEach(node1->child_layers, layer, i)
    ZorLayerSetParentNode(layer, node1);
  MArrayForEach(node2->child_layers, layer, i)
    ZorLayerSetParentNode(layer, node2);
}

void ZorNodeKernelSwapChildNodesAndLayers(ZOR_NODE node1, ZOR_NODE node2)
{
  // Recorded first, then applied.
  ZorSolnOpNodeSwapChildNodesAndLayers(node1->soln, node1, node2);
  ZorNodeDoSwapChildNodesAndLayers(node1, node2);
}

void ZorNodeKernelSwapChildNodesAndLayersUndo(ZOR_NODE node1, ZOR_NODE node2)
{
  // Swapping again restores both child lists and all parent pointers. The assignments that the
  // swap undid are not restored by this call.
  ZorNodeDoSwapChildNodesAndLayers(node1, node2);
}

static void ZorNodeDoAddMeet(ZOR_NODE node, ZOR_MEET meet)
{
  ZOR_LAYER layer;
  int i;
  // Stores the meet's position in node->meets as its node index, which lets ZorNodeDoDeleteMeet
  // find it without a search. Duration stays the sum of the meets' durations and is passed on to
  // every parent layer: meets of 2 and 3 give 5, and adding a meet of 1 gives 6 and adds 1 to each
  // parent layer.
  ZorMeetSetNode(meet, node);
  ZorMeetSetNodeIndex(meet, MArraySize(node->meets));
  MArrayAddLast(node->meets, meet);
  node->duration += ZorMeetDuration(meet);
  MArrayForEach(node->parent_layers, layer, i)
    ZorLayerAddDuration(layer, ZorMeetDuration(meet));
}

static void ZorNodeDoDeleteMeet(ZOR_NODE node, ZOR_MEET meet)
{
  ZOR_LAYER layer;
  ZOR_MEET last;
  // The meet's stored index must point back at the meet. Removal moves the last meet into the
  // freed slot, so only that meet needs a new index: deleting a from [a, b, c] leaves [c, b] with
  // c at index 0, and deleting the last meet moves nothing.
  int i, pos = ZorMeetNodeIndex(meet);
  MAssert(pos >= 0 && pos < MArraySize(node->meets) &&
      MArrayGet(node->meets, pos) == meet,
    "ZorNodeDeleteMeet internal error");
  MArrayRemoveFast(node->meets, pos);
  if( pos < MArraySize(node->meets) )
  {
    last = MArrayGet(node->meets, pos);
    ZorMeetSetNodeIndex(last, pos);
  }
  // The meet leaves with no node and index -1, and its duration comes off the node and every
  // parent layer, which reverses ZorNodeDoAddMeet exactly.
  ZorMeetSetNode(meet, NULL);
  ZorMeetSetNodeIndex(meet, -1);
  node->duration -= ZorMeetDuration(meet);
  MArrayForEach(node->parent_layers, layer, i)
    ZorLayerSubtractDuration(layer, ZorMeetDuration(meet));
}

void ZorNodeKernelAddMeet(ZOR_NODE node, ZOR_MEET meet)
{
  // Recorded first, then applied; the undo removes the meet without recording.
  ZorSolnOpNodeAddMeet(node->soln, node, meet);
  ZorNodeDoAddMeet(node, meet);
}

void ZorNodeKernelAddMeetUndo(ZOR_NODE node, ZOR_MEET meet)
{
  ZorNodeDoDeleteMeet(node, meet);
}

void ZorNodeKernelDeleteMeet(ZOR_NODE node, ZOR_MEET meet)
{
  ZorSolnOpNodeDeleteMeet(node->soln, node, meet);
  ZorNodeDoDeleteMeet(node, meet);
}

void ZorNodeKernelDeleteMeetUndo(ZOR_NODE node, ZOR_MEET meet)
{
  ZorNodeDoAddMeet(node, meet);
}

/*****************************************************************************/
/*                                                                           */
/*  Making and deleting                                                      */
/*                                                                           */
/*****************************************************************************/

ZOR_NODE ZorNodeMake(ZOR_SOLN soln)
{
  // A recycled record is reused when one is available. The count is set to 0 so that
  // ZorNodeDoAdd's increment leaves exactly the solution's reference, 1.
  ZOR_NODE node = ZorSolnGetNodeFromFreeList(soln);
  if( node == NULL )
    node = ZorNodeDoMake();
  node->reference_count = 0;
  ZorNodeKernelAdd(node, soln);
  return node;
}

bool ZorNodeDeleteCheck(ZOR_NODE node)
{
  ZOR_MEET meet;
  int i;
  MArrayForEach(node->meets, meet, i)
    if( !ZorMeetDeleteNodeCheck(meet, node) )
      return false;
  return true;
}

bool ZorNodeDelete(ZOR_NODE node)
{
  // Checking first means a refusal changes nothing. The node is then emptied by recorded
  // operations in this order: back pointer, zones, meets, parent layers, parent, child layers,
  // child nodes. As a result the kernel delete finds an empty node, which is what the undo's
  // ZorNodeDoAdd assumes.
  if( !ZorNodeDeleteCheck(node) )
    return false;
  if( node->back != NULL )
    ZorNodeSetBack(node, NULL);
  // Each of these loops takes the last entry and relies on the call removing it from this list;
  // otherwise the loop would not end.
  while( MArraySize(node->zones) > 0 )
    ZorZoneDelete(MArrayLast(node->zones));
  // Taking the meets last-first means removing each one moves no other meet.
  while( MArraySize(node->meets) > 0 )
    MAssert(ZorNodeDeleteMeet(node, MArrayLast(node->meets)),
      "ZorNodeDelete internal error 2");
  while( MArraySize(node->parent_layers) > 0 )
    ZorLayerDeleteChildNode(MArrayLast(node->parent_layers), node);
  // The node's meets are already gone, so ZorNodeDeleteParentCheck, which refuses only for
  // assigned meets, cannot refuse here.
  if( node->parent != NULL )
    MAssert(ZorNodeDeleteParent(node), "ZorNodeDelete internal error 3");
  ZorNodeChildLayersDelete(node);
  while( MArraySize(node->child_nodes) > 0 )
    MAssert(ZorNodeDeleteParent(MArrayLast(node->child_nodes)),
      "ZorNodeDelete internal error 4");
  ZorNodeKernelDelete(node);
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors                                                                */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN ZorNodeSoln(ZOR_NODE node)
{
  return node->soln;
}

void ZorNodeSetSoln(ZOR_NODE node, ZOR_SOLN soln)
{
  node->soln = soln;
}

int ZorNodeSolnIndex(ZOR_NODE node)
{
  return node->soln_index;
}

void ZorNodeSetSolnIndex(ZOR_NODE node, int soln_index)
{
  ZOR_LAYER layer;
  int i;
  // An unchanged index does nothing. Each parent layer receives the old and new index while the
  // field still holds the old one, so the field is set last.
  if( soln_index == node->soln_index )
    return;
  MArrayForEach(node->parent_layers, layer, i)
    ZorLayerChangeChildNodeIndex(layer, node->soln_index, soln_index);
  node->soln_index = soln_index;
}

void *ZorNodeBack(ZOR_NODE node)
{
  return node->back;
}

void ZorNodeSetVisitNum(ZOR_NODE node, int num)
{
  node->visit_num = num;
}

int ZorNodeVisitNum(ZOR_NODE node)
{
  return node->visit_num;
}

void ZorNodeVisit(ZOR_NODE node)
{
  node->visit_num = ZorSolnGlobalVisitNum(node->soln);
}

void ZorNodeUnVisit(ZOR_NODE node)
{
  node->visit_num = ZorSolnGlobalVisitNum(node->soln) - 1;
}

bool ZorNodeVisited(ZOR_NODE node, int slack)
{
  // A node counts as visited when its stamp is close to the solution's global visit number. With
  // global 10, a node stamped 10 is visited for any slack from 0. ZorNodeUnVisit leaves 9, which
  // counts as visited only with slack 1 or more. A freshly added node, stamped 0, needs slack 10.
  return ZorSolnGlobalVisitNum(node->soln) - node->visit_num <= slack;
}

int ZorNodeDuration(ZOR_NODE node)
{
  return node->duration;
}

ZOR_NODE ZorNodeParent(ZOR_NODE node)
{
  return node->parent;
}

int ZorNodeChildCount(ZOR_NODE node)
{
  return MArraySize(node->child_nodes);
}

ZOR_NODE ZorNodeChild(ZOR_NODE node, int i)
{
  return MArrayGet(node->child_nodes, i);
}

int ZorNodeParentLayerCount(ZOR_NODE node)
{
  return MArraySize(node->parent_layers);
}

ZOR_LAYER ZorNodeParentLayer(ZOR_NODE node, int i)
{
  return MArrayGet(node->parent_layers, i);
}

int ZorNodeChildLayerCount(ZOR_NODE node)
{
  return MArraySize(node->child_layers);
}

ZOR_LAYER ZorNodeChildLayer(ZOR_NODE node, int i)
{
  return MArrayGet(node->child_layers, i);
}

int ZorNodeMeetCount(ZOR_NODE node)
{
  return MArraySize(node->meets);
}

ZOR_MEET ZorNodeMeet(ZOR_NODE node, int i)
{
  return MArrayGet(node->meets, i);
}

int ZorNodeZoneCount(ZOR_NODE node)
{
  return MArraySize(node->zones);
}

ZOR_ZONE ZorNodeZone(ZOR_NODE node, int i)
{
  return MArrayGet(node->zones, i);
}

bool ZorNodeIsCycleNode(ZOR_NODE node)
{
  // Being a cycle node is judged by the first meet alone, and a node with no meets is not one.
  return MArraySize(node->meets) > 0 &&
    ZorMeetIsCycleMeet(MArrayFirst(node->meets));
}

int ZorNodeAssignedDuration(ZOR_NODE node)
{
  // Adds up what ZorMeetAssignedDuration reports for each meet; an empty node gives 0.
  ZOR_MEET meet;
  int i, res = 0;
  MArrayForEach(node->meets, meet, i)
    res += ZorMeetAssignedDuration(meet);
  return res;
}

int ZorNodeAssignedMeetCount(ZOR_NODE node)
{
  // Counts the meets that have an assignment, whatever its target.
  ZOR_MEET meet;
  int i, res = 0;
  MArrayForEach(node->meets, meet, i)
    if( ZorMeetAsst(meet) != NULL )
      res++;
  return res;
}

int ZorNodeDemand(ZOR_NODE node)
{
  ZOR_MEET meet;
  int i, res = 0;
  MArrayForEach(node->meets, meet, i)
    res += ZorMeetDemand(meet);
  return res;
}

void ZorNodeAssignedDurationDebug(ZOR_NODE node, int verbosity, int indent,
  FILE *fp)
{
  ZOR_MEET meet;
  int i;
  MArrayForEach(node->meets, meet, i)
    ZorMeetAssignedDurationDebug(meet, verbosity, indent, fp);
}

bool ZorNodeIsDescendant(ZOR_NODE node, ZOR_NODE anc)
{
  // A node counts as its own descendant. The walk follows parent pointers up to the root.
  for( ; node != NULL; node = node->parent )
    if( node == anc )
      return true;
  return false;
}

bool ZorNodeIsProperDescendant(ZOR_NODE node, ZOR_NODE anc)
{
  return node != anc && ZorNodeIsDescendant(node, anc);
}

bool ZorNodeSameParentLayers(ZOR_NODE node1, ZOR_NODE node2)
{
  ZOR_LAYER layer;
  int i, pos;
  // Compares the two lists as sets, in any order: first the sizes must be equal, then each layer
  // of node1 must appear somewhere in node2's list.
  if( MArraySize(node1->parent_layers) != MArraySize(node2->parent_layers) )
    return false;
  MArrayForEach(node1->parent_layers, layer, i)
    if( !MArrayContains(node2->parent_layers, layer, &pos) )
      return false;
  return true;
}

int ZorNodeResourceDuration(ZOR_NODE node, ZOR_RESOURCE r)
{
  // Sums over the whole subtree. Each meet holding a preassignment of r counts with its full
  // duration, and each child node adds its own total recursively.
  ZOR_MEET meet;
  ZOR_NODE child;
  ZOR_TASK task;
  int i, res = 0;
  MArrayForEach(node->meets, meet, i)
    if( ZorMeetContainsResourcePreassignment(meet, r, &task) )
      res += ZorMeetDuration(meet);
  MArrayForEach(node->child_nodes, child, i)
    res += ZorNodeResourceDuration(child, r);
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Changes                                                                  */
/*                                                                           */
/*****************************************************************************/

void ZorNodeSetBack(ZOR_NODE node, void *back)
{
  // Only a real change goes through the kernel, so setting the same value again records nothing.
  if( back != node->back )
    ZorNodeKernelSetBack(node, back);
}

bool ZorNodeAddParentCheck(ZOR_NODE child_node, ZOR_NODE parent_node)
{
  // Giving a node a second parent is a caller error, so it is asserted rather than refused. The
  // check refuses when parent_node is child_node or lies below it, since the tree would then
  // contain a cycle: if B is a child of A, making A a child of B is refused because B's parent
  // chain reaches A.
  MAssert(child_node->parent == NULL,
    "ZorNodeAddParentCheck: child_node already has a parent");
  return !ZorNodeIsDescendant(parent_node, child_node);
}

bool ZorNodeAddParent(ZOR_NODE child_node, ZOR_NODE parent_node)
{
  if( !ZorNodeAddParentCheck(child_node, parent_node) )
    return false;
  ZorNodeKernelAddParent(child_node, parent_node);
  return true;
}

bool ZorNodeDeleteParentCheck(ZOR_NODE child_node)
{
  ZOR_MEET meet;
  int i;
  MAssert(child_node->parent != NULL,
    "ZorNodeDeleteParentCheck: child_node has no parent");
  MArrayForEach(child_node->meets, meet, i)
    if( ZorMeetAsst(meet) != NULL )
      return false;
  return true;
}

bool ZorNodeDeleteParent(ZOR_NODE child_node)
{
  if( !ZorNodeDeleteParentCheck(child_node) )
    return false;
  while( MArraySize(child_node->parent_layers) > 0 )
    ZorLayerDeleteChildNode(MArrayLast(child_node->parent_layers), child_node);
  // The parent is read from the child at call time and passed into the record, so the undo knows
  // which node to reattach to.
  ZorNodeKernelDeleteParent(child_node, child_node->parent);
  return true;
}

bool ZorNodeAddMeetCheck(ZOR_NODE node, ZOR_MEET meet)
{
  // Delegates to the meet's own check, with the arguments in the other order.
  return ZorMeetAddNodeCheck(meet, node);
}

bool ZorNodeAddMeet(ZOR_NODE node, ZOR_MEET meet)
{
  if( !ZorNodeAddMeetCheck(node, meet) )
    return false;
  ZorNodeKernelAddMeet(node, meet);
  return true;
}

bool ZorNodeDeleteMeetCheck(ZOR_NODE node, ZOR_MEET meet)
{
  return ZorMeetDeleteNodeCheck(meet, node);
}

/* The meet's zones go first, by recorded operations of their own, so that
   the kernel operation finds none (ZorMeetSetNode). */
bool ZorNodeDeleteMeet(ZOR_NODE node, ZOR_MEET meet)
{
  ZOR_ZONE zone;
  int offset;
  // A refused check leaves the meet's zones untouched. Every offset of the meet is visited, and
  // only offsets that lie in a zone are taken out of it.
  if( !ZorNodeDeleteMeetCheck(node, meet) )
    return false;
  for( offset = 0; offset < ZorMeetDuration(meet); offset++ )
    if( (zone = ZorMeetOffsetZone(meet, offset)) != NULL )
      ZorZoneDeleteMeetOffset(zone, meet, offset);
  ZorNodeKernelDeleteMeet(node, meet);
  return true;
}

/* A node below the other would become its own ancestor, so related nodes
   are refused. */
void ZorNodeSwapChildNodesAndLayers(ZOR_NODE node1, ZOR_NODE node2)
{
  // Both conditions are asserted preconditions, not refusals; the function returns no result.
  MAssert(node1 != node2, "ZorNodeSwapChildNodesAndLayers: node1 == node2");
  MAssert(!ZorNodeIsDescendant(node1, node2) &&
      !ZorNodeIsDescendant(node2, node1),
    "ZorNodeSwapChildNodesAndLayers: one node lies below the other");
  ZorNodeKernelSwapChildNodesAndLayers(node1, node2);
}

/*****************************************************************************/
/*                                                                           */
/*  Unrecorded bookkeeping                                                   */
/*                                                                           */
/*****************************************************************************/

/* A split keeps the node's duration; the parent layers count one meet
   more, so that their meet counts stay the sum of their nodes'. */
void ZorNodeAddSplitMeet(ZOR_NODE node, ZOR_MEET meet)
{
  // Unrecorded. The meet is appended with its position as its index, node->duration is left alone,
  // and the meet's node is not set here.
  ZOR_LAYER layer;
  int i;
  ZorMeetSetNodeIndex(meet, MArraySize(node->meets));
  MArrayAddLast(node->meets, meet);
  MArrayForEach(node->parent_layers, layer, i)
    ZorLayerAddDuration(layer, 0);
}

void ZorNodeDeleteSplitMeet(ZOR_NODE node, ZOR_MEET meet)
{
  ZOR_LAYER layer;
  // Uses the same index check and swap-with-last repair as ZorNodeDoDeleteMeet. The meet's node
  // and the node's duration are left unchanged, and each parent layer loses zero duration,
  // matching the add.
  int i, pos = ZorMeetNodeIndex(meet);
  MAssert(pos >= 0 && pos < MArraySize(node->meets) &&
      MArrayGet(node->meets, pos) == meet,
    "ZorNodeDeleteSplitMeet internal error");
  MArrayRemoveFast(node->meets, pos);
  if( pos < MArraySize(node->meets) )
    ZorMeetSetNodeIndex(MArrayGet(node->meets, pos), pos);
  ZorMeetSetNodeIndex(meet, -1);
  MArrayForEach(node->parent_layers, layer, i)
    ZorLayerSubtractDuration(layer, 0);
}

void ZorNodeAddParentLayer(ZOR_NODE node, ZOR_LAYER layer)
{
  MArrayAddLast(node->parent_layers, layer);
}

void ZorNodeDeleteParentLayer(ZOR_NODE node, ZOR_LAYER layer)
{
  MAssert(MArrayRemove(node->parent_layers, layer),
    "ZorNodeDeleteParentLayer internal error");
}

void ZorNodeAddChildLayer(ZOR_NODE node, ZOR_LAYER layer)
{
  // The layer's index is its position at the end of the list, set just before it is appended.
  ZorLayerSetParentNode(layer, node);
  ZorLayerSetParentNodeIndex(layer, MArraySize(node->child_layers));
  MArrayAddLast(node->child_layers, layer);
}

void ZorNodeDeleteChildLayer(ZOR_NODE node, ZOR_LAYER layer)
{
  // Every remaining layer is renumbered, so indices match positions however the removal moved
  // entries: removing L0 from [L0, L1, L2] gives L1 index 0 and L2 index 1.
  int i;
  MAssert(MArrayRemove(node->child_layers, layer),
    "ZorNodeDeleteChildLayer internal error");
  for( i = 0; i < MArraySize(node->child_layers); i++ )
    ZorLayerSetParentNodeIndex(MArrayGet(node->child_layers, i), i);
}

void ZorNodeChildLayersSort(ZOR_NODE node,
  int (*cmp)(const void *, const void *))
{
  int i;
  // cmp is a qsort-style comparator: it receives the addresses of two array slots and returns a
  // negative, zero or positive value. stable_sort keeps layers that compare equal in their old
  // order, and the new positions are written back as indices afterwards.
  std::stable_sort(node->child_layers.items,
    node->child_layers.items + MArraySize(node->child_layers),
    [cmp](const ZOR_LAYER &a, const ZOR_LAYER &b) { return cmp(&a, &b) < 0; });
  for( i = 0; i < MArraySize(node->child_layers); i++ )
    ZorLayerSetParentNodeIndex(MArrayGet(node->child_layers, i), i);
}

void ZorNodeChildLayersDelete(ZOR_NODE node)
{
  // Takes the last layer each time and relies on ZorLayerDelete removing it from this list.
  while( MArraySize(node->child_layers) > 0 )
    ZorLayerDelete(MArrayLast(node->child_layers));
}

void ZorNodeAddZone(ZOR_NODE node, ZOR_ZONE zone)
{
  // Sets the zone's node, and an index equal to its position, before appending it.
  ZorZoneSetNode(zone, node);
  ZorZoneSetNodeIndex(zone, MArraySize(node->zones));
  MArrayAddLast(node->zones, zone);
}

void ZorNodeDeleteZone(ZOR_NODE node, ZOR_ZONE zone)
{
  // Uses the same swap-with-last removal as for meets, so only the zone moved into the freed slot
  // is renumbered. The deleted zone's own node and index are left as they were.
  int pos = ZorZoneNodeIndex(zone);
  MAssert(pos >= 0 && pos < MArraySize(node->zones) &&
      MArrayGet(node->zones, pos) == zone,
    "ZorNodeDeleteZone internal error");
  MArrayRemoveFast(node->zones, pos);
  if( pos < MArraySize(node->zones) )
    ZorZoneSetNodeIndex(MArrayGet(node->zones, pos), pos);
}

void ZorNodeDeleteZones(ZOR_NODE node)
{
  // Takes the first zone each time, so each deletion moves the last zone into slot 0. The loop
  // relies on ZorZoneDelete removing the zone from this list.
  while( MArraySize(node->zones) > 0 )
    ZorZoneDelete(MArrayFirst(node->zones));
}

/*****************************************************************************/
/*                                                                           */
/*  Sorting meets                                                            */
/*                                                                           */
/*****************************************************************************/

void ZorNodeMeetSort(ZOR_NODE node, int (*cmp)(const void *, const void *))
{
  int i;
  // Same scheme as ZorNodeChildLayersSort, with the new positions written back as meet node
  // indices.
  std::stable_sort(node->meets.items,
    node->meets.items + MArraySize(node->meets),
    [cmp](const ZOR_MEET &a, const ZOR_MEET &b) { return cmp(&a, &b) < 0; });
  for( i = 0; i < MArraySize(node->meets); i++ )
    ZorMeetSetNodeIndex(MArrayGet(node->meets, i), i);
}

int ZorMeetDecreasingDurationCmp(const void *t1, const void *t2)
{
  // Longer meets come first, and ties go by increasing solution index. For durations 3 and 2 the
  // result is 2 - 3 = -1, so the meet of duration 3 sorts first.
  ZOR_MEET meet1 = *(const ZOR_MEET *) t1;
  ZOR_MEET meet2 = *(const ZOR_MEET *) t2;
  if( ZorMeetDuration(meet1) != ZorMeetDuration(meet2) )
    return ZorMeetDuration(meet2) - ZorMeetDuration(meet1);
  return ZorMeetSolnIndex(meet1) - ZorMeetSolnIndex(meet2);
}

int ZorMeetIncreasingAsstCmp(const void *t1, const void *t2)
{
  ZOR_MEET meet1 = *(const ZOR_MEET *) t1;
  ZOR_MEET meet2 = *(const ZOR_MEET *) t2;
  // Unassigned meets sort after assigned ones: with meet1 unassigned and meet2 assigned the result
  // is 1 - 0 = 1, and two unassigned meets compare equal. Assigned meets go by their targets'
  // solution indices, then by offset within the same target.
  ZOR_MEET a1 = ZorMeetAsst(meet1), a2 = ZorMeetAsst(meet2);
  if( a1 == NULL || a2 == NULL )
    return (a1 == NULL) - (a2 == NULL);
  if( a1 != a2 )
    return ZorMeetSolnIndex(a1) - ZorMeetSolnIndex(a2);
  return ZorMeetAsstOffset(meet1) - ZorMeetAsstOffset(meet2);
}

int ZorNodeDecreasingDurationCmp(const void *t1, const void *t2)
{
  ZOR_NODE node1 = *(const ZOR_NODE *) t1;
  ZOR_NODE node2 = *(const ZOR_NODE *) t2;
  // Longer nodes come first, and among nodes of equal duration the one with fewer meets comes
  // first.
  if( node1->duration != node2->duration )
    return node2->duration - node1->duration;
  return MArraySize(node1->meets) - MArraySize(node2->meets);
}

/*****************************************************************************/
/*                                                                           */
/*  Measures                                                                 */
/*                                                                           */
/*****************************************************************************/

/* The distinct events of node's meets in order of first appearance, or
   false when some meet has no event or some event is not wholly in it. */
static bool ZorNodeWholeEvents(ZOR_NODE node, std::vector<ZOR_EVENT> &events)
{
  // durns[j] accumulates the duration of events[j] found in this node, and each event is located
  // by linear search. An event of duration 3 whose meets here last 2 and 1 passes; if only the
  // meet of 2 is here it fails, since 2 != 3.
  std::vector<int> durns;
  ZOR_MEET meet;
  ZOR_EVENT e;
  int i;
  size_t j;
  events.clear();
  MArrayForEach(node->meets, meet, i)
  {
    e = ZorMeetEvent(meet);
    if( e == NULL )
      return false;
    for( j = 0; j < events.size() && events[j] != e; j++ )
      ;
    if( j == events.size() )
    {
      events.push_back(e);
      durns.push_back(0);
    }
    durns[j] += ZorMeetDuration(meet);
  }
  for( j = 0; j < events.size(); j++ )
    if( durns[j] != ZorEventDuration(events[j]) )
      return false;
  return true;
}

bool ZorNodeSimilar(ZOR_NODE node1, ZOR_NODE node2)
{
  std::vector<ZOR_EVENT> events1, events2;
  size_t i, j;
  MArray(ZOR_RESOURCE_GROUP) scratch1, scratch2;
  bool res = true;
  // A node is similar to itself. Different durations or meet counts, or events that do not lie
  // wholly inside either node, rule similarity out before any pairing starts.
  if( node1 == node2 )
    return true;
  if( node1->duration != node2->duration ||
    MArraySize(node1->meets) != MArraySize(node2->meets) )
    return false;
  if( !ZorNodeWholeEvents(node1, events1) ||
    !ZorNodeWholeEvents(node2, events2) || events1.size() != events2.size() )
    return false;
  MArrayInit(scratch1);
  MArrayInit(scratch2);
  // Pairs events greedily: for each event of node1, the first unpaired event of node2 that
  // ZorEventPartitionSimilar accepts is swapped into position i, so events2 up to i always holds
  // the partners found so far. A first match is kept and never revisited. The scratch arrays are
  // working storage for that call.
  for( i = 0; res && i < events1.size(); i++ )
  {
    for( j = i; j < events2.size(); j++ )
      if( ZorEventPartitionSimilar(events1[i], events2[j], &scratch1,
            &scratch2) )
        break;
    if( j == events2.size() )
      res = false;
    else
      std::swap(events2[i], events2[j]);
  }
  MArrayFree(scratch1);
  MArrayFree(scratch2);
  return res;
}

static bool ZorMeetRegular(ZOR_MEET meet1, ZOR_MEET meet2)
{
  // Two meets are regular when their durations match and both have domains that ZorTimeGroupEqual
  // finds equal; a missing domain on either side fails.
  return ZorMeetDuration(meet1) == ZorMeetDuration(meet2) &&
    ZorMeetDomain(meet1) != NULL && ZorMeetDomain(meet2) != NULL &&
    ZorTimeGroupEqual(ZorMeetDomain(meet1), ZorMeetDomain(meet2));
}

static void ZorNodeSwapMeets(ZOR_NODE node, int i, int j)
{
  ZOR_MEET tmp;
  // Swaps the two slots and rewrites both node indices; when i == j nothing needs doing.
  if( i == j )
    return;
  tmp = MArrayGet(node->meets, i);
  MArrayPut(node->meets, i, MArrayGet(node->meets, j));
  MArrayPut(node->meets, j, tmp);
  ZorMeetSetNodeIndex(MArrayGet(node->meets, i), i);
  ZorMeetSetNodeIndex(MArrayGet(node->meets, j), j);
}

bool ZorNodeRegular(ZOR_NODE node1, ZOR_NODE node2, int *regular_count)
{
  // Reorders the meets of both nodes. Positions below i in node1 and node2 hold matched pairs, and
  // node1's positions from *regular_count up hold meets with no match. A match is swapped into
  // node2 at position i. An unmatched meet is swapped to the end of node1's candidates, and i
  // stays put so that the meet swapped in is tried next.
  int i, j, count2 = MArraySize(node2->meets);
  *regular_count = MArraySize(node1->meets);
  // A node is regular with itself: every meet counts and nothing is reordered.
  if( node1 == node2 )
    return true;
  i = 0;
  while( i < *regular_count )
  {
    j = count2;
    // Once i reaches node2's meet count no match is possible, and j stays at count2. Example:
    // node1 [a, b] and node2 [c], where only b matches c. a finds no match, the count drops to 1
    // and node1 becomes [b, a]. Then b matches c and i becomes 1. The result is false, since 2 !=
    // 1, with *regular_count 1.
    if( i < count2 )
      for( j = i; j < count2; j++ )
        if( ZorMeetRegular(MArrayGet(node1->meets, i),
              MArrayGet(node2->meets, j)) )
          break;
    if( j < count2 )
    {
      ZorNodeSwapMeets(node2, i, j);
      i++;
    }
    else
    {
      (*regular_count)--;
      ZorNodeSwapMeets(node1, i, *regular_count);
    }
  }
  // True only when both nodes have the same number of meets and every meet found a partner.
  return MArraySize(node1->meets) == count2 && *regular_count == count2;
}

int ZorNodeIrregularity(ZOR_NODE node)
{
  /* kept from call to call, so that a count allocates nothing */
  static thread_local std::vector<ZOR_ZONE> seen;
  ZOR_MEET meet, target;
  ZOR_ZONE z;
  int i, o, off;
  // A node with no parent, or whose parent has fewer than two zones, counts 0.
  if( node->parent == NULL || MArraySize(node->parent->zones) < 2 )
    return 0;
  // Collects the distinct zones of the target offsets covered by the node's assigned meets.
  // Unassigned meets are skipped, and an offset that lies in no zone counts as a NULL entry.
  seen.clear();
  MArrayForEach(node->meets, meet, i)
  {
    target = ZorMeetAsst(meet);
    if( target == NULL )
      continue;
    off = ZorMeetAsstOffset(meet);
    // Example: a meet of duration 3 assigned at offset 1, whose target offsets 1 and 2 lie in Z1
    // and offset 3 in Z2, gives seen = {Z1, Z2} and an irregularity of 1.
    for( o = 0; o < ZorMeetDuration(meet); o++ )
    {
      z = ZorMeetOffsetZone(target, off + o);
      if( std::find(seen.begin(), seen.end(), z) == seen.end() )
        seen.push_back(z);
    }
  }
  // A single zone is the regular case, so the result is the number of distinct zones minus one,
  // and 0 when nothing is assigned.
  return seen.empty() ? 0 : (int) seen.size() - 1;
}

/*****************************************************************************/
/*                                                                           */
/*  Copy                                                                     */
/*                                                                           */
/*****************************************************************************/

ZOR_NODE ZorNodeCopyPhase1(ZOR_NODE node)
{
  // The copy is memoised in node->copy, which is set before any recursion. Nodes that reach each
  // other through parent and child links therefore get one copy each, and the recursion ends. The
  // copy starts with reference count 1, and its own copy field is NULL.
  ZOR_NODE copy, n;
  ZOR_LAYER layer;
  ZOR_MEET meet;
  ZOR_ZONE zone;
  int i;
  if( node->copy != NULL )
    return node->copy;
  copy = ZorNodeDoMake();
  node->copy = copy;
  copy->back = node->back;
  copy->soln = ZorSolnCopyPhase1(node->soln);
  copy->soln_index = node->soln_index;
  copy->visit_num = node->visit_num;
  copy->reference_count = 1;
  copy->parent = node->parent == NULL ? NULL : ZorNodeCopyPhase1(node->parent);
  MArrayForEach(node->parent_layers, layer, i)
    MArrayAddLast(copy->parent_layers, ZorLayerCopyPhase1(layer));
  MArrayForEach(node->child_nodes, n, i)
    MArrayAddLast(copy->child_nodes, ZorNodeCopyPhase1(n));
  MArrayForEach(node->child_layers, layer, i)
    MArrayAddLast(copy->child_layers, ZorLayerCopyPhase1(layer));
  MArrayForEach(node->meets, meet, i)
    MArrayAddLast(copy->meets, ZorMeetCopyPhase1(meet));
  MArrayForEach(node->zones, zone, i)
    MArrayAddLast(copy->zones, ZorZoneCopyPhase1(zone));
  copy->duration = node->duration;
  copy->copy = NULL;
  return copy;
}

/* The solution's phase 2 reaches every node through its list, but layers
   only through their parent nodes, so the child layers are cleared here
   with the zones. */
void ZorNodeCopyPhase2(ZOR_NODE node)
{
  ZOR_ZONE zone;
  ZOR_LAYER layer;
  int i;
  // Clearing node->copy first makes any later visit return at once, so repeated phase 2 calls do
  // nothing further.
  if( node->copy == NULL )
    return;
  node->copy = NULL;
  MArrayForEach(node->zones, zone, i)
    ZorZoneCopyPhase2(zone);
  MArrayForEach(node->child_layers, layer, i)
    ZorLayerCopyPhase2(layer);
}

/*****************************************************************************/
/*                                                                           */
/*  Debug                                                                    */
/*                                                                           */
/*****************************************************************************/

ZOR_MEET ZorMeetNamedMeet(ZOR_MEET meet)
{
  // A meet whose event has an id is its own answer. Otherwise the meets assigned to it are
  // searched recursively and the longest named meet found wins. When durations are equal the first
  // one found stays, and the result is NULL when no meet has a name.
  ZOR_MEET res = NULL, m;
  ZOR_EVENT e = ZorMeetEvent(meet);
  int i;
  if( e != NULL && ZorEventId(e) != NULL )
    return meet;
  for( i = 0; i < ZorMeetAssignedToCount(meet); i++ )
  {
    m = ZorMeetNamedMeet(ZorMeetAssignedTo(meet, i));
    if( m != NULL &&
      (res == NULL || ZorMeetDuration(m) > ZorMeetDuration(res)) )
      res = m;
  }
  return res;
}

void ZorNodeDebug(ZOR_NODE node, int verbosity, int indent, FILE *fp)
{
  ZOR_MEET meet, m, best = NULL;
  ZOR_ZONE zone;
  ZOR_NODE child;
  int i, j;
  // Verbosity below 1 prints nothing. Above 1, with indent >= 0, the node prints as a bracketed
  // block: zones appear from verbosity 3, and above 3 so do the node-less meets assigned to each
  // meet and the child nodes, recursively at indent + 2. Otherwise it prints a single name: Node_
  // with its index, plus the longest named meet among its meets.
  if( verbosity < 1 )
    return;
  if( verbosity > 1 && indent >= 0 )
  {
    fprintf(fp, "%*s[ Node %d (duration %d):\n", indent, "", node->soln_index,
      node->duration);
    if( verbosity != 2 )
      MArrayForEach(node->zones, zone, i)
        ZorZoneDebug(zone, verbosity, indent + 2, fp);
    MArrayForEach(node->meets, meet, i)
    {
      ZorMeetDebug(meet, verbosity, indent + 2, fp);
      if( verbosity > 3 )
        for( j = 0; j < ZorMeetAssignedToCount(meet); j++ )
        {
          m = ZorMeetAssignedTo(meet, j);
          if( ZorMeetNode(m) == NULL )
          {
            fprintf(fp, "%*s<- ", indent + 2, "");
            ZorMeetDebug(m, verbosity, -1, fp);
            fprintf(fp, "\n");
          }
        }
    }
    if( verbosity > 3 )
      MArrayForEach(node->child_nodes, child, i)
        ZorNodeDebug(child, verbosity, indent + 2, fp);
    fprintf(fp, "%*s]", indent, "");
    if( MArraySize(node->child_nodes) == 0 )
      fprintf(fp, "\n");
    else if( MArraySize(node->child_nodes) == 1 )
      fprintf(fp, " (1 child)\n");
    else
      fprintf(fp, " (%d children)\n", MArraySize(node->child_nodes));
    return;
  }
  // A negative indent prints inline, with no leading spaces and no newline.
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  fprintf(fp, "Node_%d", node->soln_index);
  MArrayForEach(node->meets, meet, i)
  {
    m = ZorMeetNamedMeet(meet);
    if( m != NULL &&
      (best == NULL || ZorMeetDuration(m) > ZorMeetDuration(best)) )
      best = m;
  }
  if( best != NULL )
  {
    fprintf(fp, "_");
    ZorMeetDebug(best, 1, -1, fp);
  }
  if( indent >= 0 )
    fprintf(fp, "\n");
}

/*****************************************************************************/
/*                                                                           */
/*  Printing a node's timetable                                              */
/*                                                                           */
/*****************************************************************************/

/* One cell of a row: the meets it lists and the time units it spans. */
typedef struct {
  // Two adjacent units merge only when these lists are equal element by element.
  std::vector<ZOR_MEET> meets;
  int span;
} ZOR_PRINT_CELL;

static const char *ZorMeetPrintText(ZOR_MEET meet, char *buf, size_t len)
{
  // Returns the event's id when there is one; otherwise it writes the meet's solution index into
  // buf, so index 7 gives "#7#". The result may point into buf, so it stays valid only until buf
  // is reused.
  ZOR_EVENT e = ZorMeetEvent(meet);
  if( e != NULL && ZorEventId(e) != NULL )
    return ZorEventId(e);
  snprintf(buf, len, "#%d#", ZorMeetSolnIndex(meet));
  return buf;
}

/* A rule line across the label column and one column per time unit:
   "=" when heavy, "-" otherwise. */
static void ZorNodePrintRuleLine(int cols, int cell_width, int indent,
  bool heavy, FILE *fp)
{
  // With cols 3 and cell_width 4 the line is "+---+---+---+", and cell_width 1 gives "++++". A
  // negative indent counts as zero.
  std::string line(indent > 0 ? indent : 0, ' ');
  int i;
  for( i = 0; i < cols; i++ )
  {
    line += '+';
    if( cell_width > 1 )
      line.append(cell_width - 1, heavy ? '=' : '-');
  }
  line += "+\n";
  fputs(line.c_str(), fp);
}

/* One cell of span s: "|", a blank, the text cut to s * cell_width - 4
   characters and padded to s * cell_width - 3, and a blank. The line is
   built in a growable string, so no span is too wide. */
static void ZorPrintCell(std::string &line, const char *text, int span,
  int cell_width)
{
  // With span 2 and cell_width 5, width is 7 and cut is 6, so "Biology1" prints as "| Biolog  " in
  // exactly 10 characters. Whenever span * cell_width is at least 3, a cell takes exactly that
  // many characters, so its borders line up with the rule lines.
  int width = span * cell_width - 3, cut = span * cell_width - 4, len;
  if( cut < 0 )
    cut = 0;
  len = (int) strlen(text);
  if( len > cut )
    len = cut;
  line += '|';
  line += ' ';
  line.append(text, len);
  if( width > len )
    line.append(width - len, ' ');
  line += ' ';
}

/* The row of layer: per time unit of the node's meets, the meets of the
   layer's child nodes assigned there; equal neighbours merged. */
static void ZorRowBuild(ZOR_NODE node, ZOR_LAYER layer,
  std::vector<ZOR_PRINT_CELL> &row)
{
  ZOR_MEET meet, m;
  ZOR_NODE child;
  ZOR_PRINT_CELL cell;
  int i, j, k, unit, off;
  // For each unit of each meet in turn, the cell holds every meet of the layer's child nodes that
  // is assigned to that meet and covers that unit, in child and meet order. Consecutive units with
  // equal lists merge, empty ones included. Example: node meets A of 2 and B of 1, with x of
  // duration 2 assigned to A at offset 0, give a cell [x] of span 2 and a cell [] of span 1.
  row.clear();
  MArrayForEach(node->meets, meet, i)
    for( unit = 0; unit < ZorMeetDuration(meet); unit++ )
    {
      cell.meets.clear();
      cell.span = 1;
      for( j = 0; j < ZorLayerChildNodeCount(layer); j++ )
      {
        child = ZorLayerChildNode(layer, j);
        for( k = 0; k < ZorNodeMeetCount(child); k++ )
        {
          m = ZorNodeMeet(child, k);
          off = ZorMeetAsstOffset(m);
          if( ZorMeetAsst(m) == meet && off <= unit &&
            unit < off + ZorMeetDuration(m) )
            cell.meets.push_back(m);
        }
      }
      if( !row.empty() && row.back().meets == cell.meets )
        row.back().span++;
      else
        row.push_back(cell);
    }
}

void ZorNodePrintTimetable(ZOR_NODE node, int cell_width, int indent, FILE *fp)
{
  std::vector<ZOR_PRINT_CELL> row;
  std::string line;
  ZOR_MEET meet;
  ZOR_LAYER layer;
  ZOR_RESOURCE r;
  // ZorPrintCell copies each text at once, so one buf serves every call; snprintf cuts longer text
  // to fit the 40 characters.
  char buf[40], label[40];
  const char *id;
  bool made = false;
  size_t c, lines, k;
  int i, rows;
  // With no child layers, the node gets temporary ones from ZorNodeChildLayersMake, which are
  // deleted again at the end.
  if( MArraySize(node->child_layers) == 0 )
  {
    ZorNodeChildLayersMake(node);
    made = true;
  }

  /* the header */
  ZorNodePrintRuleLine(node->duration + 1, cell_width, indent, true, fp);
  // The header row is a one-column label cell followed by one cell per meet, spanning its
  // duration; the rule lines use duration + 1 columns.
  line.assign(indent > 0 ? indent : 0, ' ');
  snprintf(label, sizeof(label), "Node %d", node->soln_index);
  ZorPrintCell(line, label, 1, cell_width);
  MArrayForEach(node->meets, meet, i)
    ZorPrintCell(line, ZorMeetPrintText(meet, buf, sizeof(buf)),
      ZorMeetDuration(meet), cell_width);
  line += "|\n";
  fputs(line.c_str(), fp);
  ZorNodePrintRuleLine(node->duration + 1, cell_width, indent, true, fp);

  /* one row per layer holding some meet */
  rows = MArraySize(node->child_layers);
  // Each layer prints as many lines as its fullest cell. Line k shows the k-th meet of each cell
  // and is blank where a cell has fewer, and a layer with no assigned meets prints nothing.
  MArrayForEach(node->child_layers, layer, i)
  {
    ZorRowBuild(node, layer, row);
    lines = 0;
    for( c = 0; c < row.size(); c++ )
      lines = std::max(lines, row[c].meets.size());
    if( lines == 0 )
      continue;
    for( k = 0; k < lines; k++ )
    {
      line.assign(indent > 0 ? indent : 0, ' ');
      id = "";
      // Only the first line is labelled, with the id of the layer's first resource, or "-" when
      // that resource has no id; a layer with no resources gets a blank label.
      if( k == 0 && ZorLayerResourceCount(layer) > 0 )
      {
        r = ZorLayerResource(layer, 0);
        id = ZorResourceId(r) != NULL ? ZorResourceId(r) : "-";
      }
      ZorPrintCell(line, id, 1, cell_width);
      for( c = 0; c < row.size(); c++ )
        ZorPrintCell(line,
          k < row[c].meets.size() ?
            ZorMeetPrintText(row[c].meets[k], buf, sizeof(buf)) :
            "",
          row[c].span, cell_width);
      line += "|\n";
      fputs(line.c_str(), fp);
    }
    // The rule under a layer is heavy only after the last layer in the list.
    ZorNodePrintRuleLine(node->duration + 1, cell_width, indent, i == rows - 1,
      fp);
  }
  if( made )
    ZorNodeChildLayersDelete(node);
}
