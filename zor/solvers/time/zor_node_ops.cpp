/*
 * zor_node_ops.cpp - structural operations on the layer tree that keep
 * the meets' assignments meaningful while nodes are rearranged: merging
 * sibling nodes, moving a node, putting a vizier node between a node and
 * its children and taking it away again, bypassing and flattening nodes,
 * and splitting a node's meets into unit meets or merging them back.
 * Each saves the assignments it must undo on the way and restores them.
 */
#include <stdio.h>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* ==== Saved assignments ================================================== */

void ZorMeetAsstSaveFull(MArray(ZOR_MEET_ASST) * list, ZOR_MEET meet,
  ZOR_MEET target, int offset)
{
  ZOR_MEET_ASST a;
  // The target must be non-NULL because ZorMeetAsstsRestore reassigns every saved meet to its
  // target.
  MAssert(target != NULL, "ZorMeetAsstSaveFull internal error");
  a.meet = meet;
  a.target = target;
  a.offset = offset;
  MArrayAddLast(*list, a);
}

// Assignments are restored in the order they were saved, and each one must succeed or the
// assertion stops the program.
void ZorMeetAsstsRestore(MArray(ZOR_MEET_ASST) * list)
{
  ZOR_MEET_ASST a;
  int i;
  for( i = 0; i < MArraySize(*list); i++ )
  {
    a = MArrayGet(*list, i);
    MAssert(ZorMeetAssign(a.meet, a.target, a.offset),
      "ZorMeetAsstsRestore failed to assign meet");
  }
}

/* ==== Merge and move ===================================================== */

bool ZorNodeMergeCheck(ZOR_NODE node1, ZOR_NODE node2)
{
  // Only the parents are compared, so two parentless nodes also pass.
  return ZorNodeParent(node1) == ZorNodeParent(node2);
}

bool ZorNodeMerge(ZOR_NODE node1, ZOR_NODE node2, ZOR_NODE *res)
{
  MArray(ZOR_MEET_ASST) saved;
  ZOR_NODE c;
  ZOR_MEET meet;
  int i;
  if( ZorNodeParent(node1) != ZorNodeParent(node2) )
    return false;
  MArrayInit(saved);
  while( ZorNodeChildCount(node2) > 0 )
  {
    c = ZorNodeChild(node2, 0);
    for( i = 0; i < ZorNodeMeetCount(c); i++ )
    {
      meet = ZorNodeMeet(c, i);
      if( ZorMeetAsst(meet) != NULL )
      {
        ZorMeetAsstSaveFull(&saved, meet, ZorMeetAsst(meet),
          ZorMeetAsstOffset(meet));
        ZorMeetUnAssign(meet);
      }
    }
    ZorNodeDeleteParent(c);
    ZorNodeAddParent(c, node1);
  }
  // Index 0 is taken each time because ZorNodeDeleteMeet removes the meet from node2, and the loop
  // ends when node2 is empty.
  while( ZorNodeMeetCount(node2) > 0 )
  {
    meet = ZorNodeMeet(node2, 0);
    ZorNodeDeleteMeet(node2, meet);
    ZorNodeAddMeet(node1, meet);
  }
  ZorMeetAsstsRestore(&saved);
  MArrayFree(saved);
  // node2 is deleted only after it has no children and no meets.
  ZorNodeDelete(node2);
  *res = node1;
  return true;
}

bool ZorNodeMoveCheck(ZOR_NODE child, ZOR_NODE parent)
{
  // This is the same test that ZorNodeMove uses to refuse a move, so the check and the move always
  // agree.
  return !ZorNodeIsDescendant(parent, child);
}

bool ZorNodeMove(ZOR_NODE child, ZOR_NODE parent)
{
  MArray(ZOR_MEET_ASST) saved;
  ZOR_MEET meet, m;
  int i, offset;
  if( ZorNodeIsDescendant(parent, child) )
    return false;
  // The child already lies below parent, so its meets can keep their times relative to parent's
  // meets.
  if( ZorNodeIsProperDescendant(child, parent) )
  {
    /* up: each meet keeps its time inside the new parent's meets */
    MArrayInit(saved);
    for( i = 0; i < ZorNodeMeetCount(child); i++ )
    {
      meet = ZorNodeMeet(child, i);
      offset = 0;
      // The walk sums the offsets up the chain until it reaches a meet in parent. For example,
      // meet at offset 2 of m1, with m1 at offset 3 of a meet in parent, is saved at offset 5.
      for( m = meet; ZorMeetAsst(m) != NULL; m = ZorMeetAsst(m) )
      {
        offset += ZorMeetAsstOffset(m);
        if( ZorMeetNode(ZorMeetAsst(m)) == parent )
          break;
      }
      // When the chain ends before reaching parent, nothing is saved and the meet ends up
      // unassigned.
      if( ZorMeetAsst(m) != NULL )
      {
        MAssert(ZorMeetNode(ZorMeetAsst(m)) == parent,
          "ZorNodeMove internal error 3");
        ZorMeetAsstSaveFull(&saved, meet, ZorMeetAsst(m), offset);
      }
      // Every meet is unassigned, saved or not, before the child changes parent.
      if( ZorMeetAsst(meet) != NULL )
        ZorMeetUnAssign(meet);
    }
    MAssert(ZorNodeDeleteParent(child), "ZorNodeMove internal error 4");
    MAssert(ZorNodeAddParent(child, parent), "ZorNodeMove internal error 5");
    ZorMeetAsstsRestore(&saved);
    MArrayFree(saved);
  }
  else
  {
    /* sideways or down: the meets lose their times */
    for( i = 0; i < ZorNodeMeetCount(child); i++ )
    {
      meet = ZorNodeMeet(child, i);
      if( ZorMeetAsst(meet) != NULL )
        ZorMeetUnAssign(meet);
    }
    // A child with no parent skips the deletion. Only ZorNodeAddParent is then required to
    // succeed.
    if( ZorNodeParent(child) != NULL )
      MAssert(ZorNodeDeleteParent(child), "ZorNodeMove internal error 1");
    MAssert(ZorNodeAddParent(child, parent), "ZorNodeMove internal error 2");
  }
  return true;
}

/* ==== Vizier nodes ======================================================= */

/* saves (c, target, offset + c's offset) for each meet c assigned to
   meet that lies in a node */
static void ZorMeetSaveChildAssts(MArray(ZOR_MEET_ASST) * saved, ZOR_MEET meet,
  ZOR_MEET target, int offset)
{
  ZOR_MEET c;
  int i;
  for( i = 0; i < ZorMeetAssignedToCount(meet); i++ )
  {
    c = ZorMeetAssignedTo(meet, i);
    // Only meets that lie in a node are saved and later restored. Meets assigned to meet that lie
    // in no node are not saved.
    if( ZorMeetNode(c) != NULL )
      ZorMeetAsstSaveFull(saved, c, target, offset + ZorMeetAsstOffset(c));
  }
}

ZOR_NODE ZorNodeVizierMake(ZOR_NODE node)
{
  ZOR_SOLN soln = ZorNodeSoln(node);
  MArray(ZOR_MEET_ASST) saved;
  ZOR_NODE v;
  ZOR_MEET meet, m2, zm;
  ZOR_ZONE zone;
  int i, j, zcount, zoff;
  v = ZorNodeMake(soln);
  MArrayInit(saved);
  for( i = 0; i < ZorNodeMeetCount(node); i++ )
  {
    meet = ZorNodeMeet(node, i);
    // Each vizier meet matches its node meet in duration and has an automatic domain, so it can
    // stand in for that meet as a target.
    m2 = ZorMeetMake(soln, ZorMeetDuration(meet), NULL);
    ZorMeetSetAutoDomain(m2, true);
    ZorNodeAddMeet(v, m2);
    // The assignments of meet's children are saved with m2 as their new target, at their old
    // offsets.
    ZorMeetSaveChildAssts(&saved, meet, m2, 0);
  }
  // v takes over node's child nodes and layers, and then becomes node's only new child.
  ZorNodeSwapChildNodesAndLayers(v, node);
  ZorNodeAddParent(v, node);
  // Vizier meet i goes to node meet i at offset 0. This depends on both lists being built in the
  // same order by the loop above.
  for( i = 0; i < ZorNodeMeetCount(v); i++ )
    MAssert(ZorMeetAssign(ZorNodeMeet(v, i), ZorNodeMeet(node, i), 0),
      "ZorNodeVizierMake internal error");
  // The children's assignments are restored only now, when the vizier meets they target are in
  // place.
  ZorMeetAsstsRestore(&saved);
  MArrayFree(saved);

  /* the zones move down into the vizier */
  zcount = ZorNodeZoneCount(node);
  if( zcount > 0 )
  {
    for( i = 0; i < zcount; i++ )
      ZorZoneMake(v);
    for( i = 0; i < zcount; i++ )
    {
      zone = ZorNodeZone(node, i);
      for( j = 0; j < ZorZoneMeetOffsetCount(zone); j++ )
      {
        ZorZoneMeetOffset(zone, j, &zm, &zoff);
        // Zone entries keep their zone index and offset, and move from node meet k to vizier meet
        // k, again matching meets by index.
        ZorZoneAddMeetOffset(ZorNodeZone(v, ZorZoneNodeIndex(zone)),
          ZorNodeMeet(v, ZorMeetNodeIndex(zm)), zoff);
      }
    }
    // node keeps no zones, which ZorNodeVizierDelete requires before it removes the vizier.
    ZorNodeDeleteZones(node);
  }
  return v;
}

/* true when offset off of meet lies in some zone of its node */
static bool ZorMeetOffsetHasZone(ZOR_MEET meet, int off)
{
  ZOR_NODE node = ZorMeetNode(meet);
  ZOR_ZONE zone;
  ZOR_MEET zm;
  int i, j, zoff;
  for( i = 0; i < ZorNodeZoneCount(node); i++ )
  {
    zone = ZorNodeZone(node, i);
    for( j = 0; j < ZorZoneMeetOffsetCount(zone); j++ )
    {
      ZorZoneMeetOffset(zone, j, &zm, &zoff);
      // Only an exact pair of meet and offset counts, so the function looks for one offset, not a
      // range.
      if( zm == meet && zoff == off )
        return true;
    }
  }
  return false;
}

void ZorNodeVizierDelete(ZOR_NODE node)
{
  MArray(ZOR_MEET_ASST) saved;
  ZOR_NODE v;
  ZOR_MEET m, t, zm;
  ZOR_ZONE zone;
  int i, j, o, zoff, zcount;
  // The three preconditions mean node holds exactly the vizier made by ZorNodeVizierMake, and no
  // layers or zones are in the way.
  MAssert(ZorNodeChildLayerCount(node) == 0,
    "ZorNodeVizierDelete: parent_node has child layers");
  MAssert(ZorNodeZoneCount(node) == 0,
    "ZorNodeVizierDelete: parent_node has zones");
  MAssert(ZorNodeChildCount(node) == 1,
    "ZorNodeVizierDelete: parent_node does not have exactly one child node");
  v = ZorNodeChild(node, 0);

  /* the vizier's zones move up into the node */
  zcount = ZorNodeZoneCount(v);
  if( zcount > 0 )
  {
    for( i = 0; i < zcount; i++ )
      ZorZoneMake(node);
    for( i = 0; i < zcount; i++ )
    {
      zone = ZorNodeZone(v, i);
      for( j = 0; j < ZorZoneMeetOffsetCount(zone); j++ )
      {
        ZorZoneMeetOffset(zone, j, &zm, &zoff);
        t = ZorMeetAsst(zm);
        // Entries whose vizier meet is unassigned, or is assigned outside node, are dropped.
        if( t == NULL || ZorMeetNode(t) != node )
          continue;
        // An offset inside a vizier meet becomes an offset inside its target. For example, a
        // vizier meet at offset 2 of t with zone offset 1 gives offset 3 of t. An offset that some
        // zone already holds is skipped, so it is not added twice.
        o = ZorMeetAsstOffset(zm);
        if( !ZorMeetOffsetHasZone(t, o + zoff) )
          ZorZoneAddMeetOffset(ZorNodeZone(node, ZorZoneNodeIndex(zone)), t,
            o + zoff);
      }
    }
    ZorNodeDeleteZones(v);
  }

  /* the children's meets go straight into the node's meets */
  MArrayInit(saved);
  for( i = 0; i < ZorNodeMeetCount(v); i++ )
  {
    m = ZorNodeMeet(v, i);
    t = ZorMeetAsst(m);
    if( t != NULL )
    {
      // The saved assignments for the children go straight to t, at the vizier meet's offset plus
      // their own, so their times are kept.
      ZorMeetSaveChildAssts(&saved, m, t, ZorMeetAsstOffset(m));
      ZorMeetUnAssign(m);
    }
  }
  // v is detached before the swap, so node ends up holding v's child nodes and layers, and v ends
  // up holding nothing.
  ZorNodeDeleteParent(v);
  ZorNodeSwapChildNodesAndLayers(node, v);
  ZorMeetAsstsRestore(&saved);
  MArrayFree(saved);
  // v is deleted only after its children and assignments have been moved away.
  ZorNodeDelete(v);
}

/* ==== Bypass and flatten ================================================= */

void ZorNodeBypass(ZOR_NODE node)
{
  ZOR_NODE parent = ZorNodeParent(node);
  MAssert(parent != NULL, "ZorNodeBypass: node has no parent");
  // Index 0 each time, because each move takes the child away from node. Upward moves keep the
  // meets' times, and node remains with no children.
  while( ZorNodeChildCount(node) > 0 )
    MAssert(ZorNodeMove(ZorNodeChild(node, 0), parent),
      "ZorNodeBypass internal error");
}

void ZorNodeFlatten(ZOR_NODE node)
{
  int i;
  // The child count is re-read each round, because bypassing a child adds that child's children to
  // node.
  for( i = 0; i < ZorNodeChildCount(node); i++ )
    ZorNodeBypass(ZorNodeChild(node, i));
}

/* ==== Meet split and merge =============================================== */

void ZorNodeMeetSplit(ZOR_NODE node, bool recursive)
{
  ZOR_MEET meet, m1, m2;
  int i;
  for( i = 0; i < ZorNodeMeetCount(node); i++ )
  {
    meet = ZorNodeMeet(node, i);
    // Meets longer than one time have a unit meet split off. The count is re-read each round, so
    // any pieces added to the node are reached by the loop too.
    if( ZorMeetDuration(meet) > 1 )
      ZorMeetSplit(meet, 1, recursive, &m1, &m2);
  }
}

void ZorNodeMeetMerge(ZOR_NODE node, bool recursive)
{
  ZOR_MEET res;
  int i;
  // Sorting by assignment puts meets that are neighbours in time next to each other. The inner
  // loop keeps merging into meet i while the merges succeed.
  ZorNodeMeetSort(node, &ZorMeetIncreasingAsstCmp);
  for( i = 0; i < ZorNodeMeetCount(node); i++ )
    while( i + 1 < ZorNodeMeetCount(node) &&
      ZorMeetMerge(ZorNodeMeet(node, i), ZorNodeMeet(node, i + 1), recursive,
        &res) )
      ;
}
