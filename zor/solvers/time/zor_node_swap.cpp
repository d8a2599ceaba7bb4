/*
 * zor_node_swap.cpp - operations on all the meets of one node at once, by
 * position: swapping two nodes' meet assignments, assigning a node's meets
 * in parallel with an assigned sibling, and unassigning a node's meets.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

bool ZorNodeMeetSwapCheck(ZOR_NODE node1, ZOR_NODE node2)
{
  ZOR_MEET meet1, meet2;
  int i;
  MAssert(node1 != NULL, "ZorNodeMeetSwapCheck: node1 is NULL");
  MAssert(node2 != NULL, "ZorNodeMeetSwapCheck: node2 is NULL");
  // A node never swaps with itself, and the two nodes must agree in total duration and in meet
  // count.
  if( node1 == node2 || ZorNodeDuration(node1) != ZorNodeDuration(node2) ||
    ZorNodeMeetCount(node1) != ZorNodeMeetCount(node2) )
    return false;
  for( i = 0; i < ZorNodeMeetCount(node1); i++ )
  {
    meet1 = ZorNodeMeet(node1, i);
    meet2 = ZorNodeMeet(node2, i);
    // Meets are paired by index, so the nodes' meet orders decide which meet takes which place.
    if( ZorMeetDuration(meet1) != ZorMeetDuration(meet2) ||
      !ZorMeetSwapCheck(meet1, meet2) )
      return false;
  }
  return true;
}

bool ZorNodeMeetSwap(ZOR_NODE node1, ZOR_NODE node2)
{
  int i;
  if( !ZorNodeMeetSwapCheck(node1, node2) )
    return false;
  for( i = 0; i < ZorNodeMeetCount(node1); i++ )
    MAssert(ZorMeetSwap(ZorNodeMeet(node1, i), ZorNodeMeet(node2, i)),
      "ZorNodeMeetSwap internal error");
  return true;
}

bool ZorNodeMeetRegularAssignCheck(ZOR_NODE node, ZOR_NODE sibling)
{
  ZOR_MEET m, p;
  int i, count;
  // The sibling must be fully assigned, because every meet of node copies its place from the
  // sibling meet with the same index.
  if( ZorNodeDuration(node) != ZorNodeDuration(sibling) ||
    ZorNodeAssignedDuration(sibling) < ZorNodeDuration(sibling) )
    return false;
  if( !ZorNodeRegular(node, sibling, &count) )
    return false;
  for( i = 0; i < ZorNodeMeetCount(node); i++ )
  {
    m = ZorNodeMeet(node, i);
    p = ZorNodeMeet(sibling, i);
    if( ZorMeetAsst(m) != NULL )
    {
      // A meet that is already assigned must sit exactly where its sibling meet sits, or the node
      // is refused.
      if( ZorMeetAsst(m) != ZorMeetAsst(p) ||
        ZorMeetAsstOffset(m) != ZorMeetAsstOffset(p) )
        return false;
    }
    else if( !ZorMeetAssignCheck(m, ZorMeetAsst(p), ZorMeetAsstOffset(p)) )
      return false;
  }
  return true;
}

bool ZorNodeMeetRegularAssign(ZOR_NODE node, ZOR_NODE sibling)
{
  ZOR_MEET m, p;
  int i;
  if( !ZorNodeMeetRegularAssignCheck(node, sibling) )
    return false;
  for( i = 0; i < ZorNodeMeetCount(node); i++ )
  {
    m = ZorNodeMeet(node, i);
    p = ZorNodeMeet(sibling, i);
    // Only the unassigned meets are assigned, since the check confirmed that the others already
    // match.
    if( ZorMeetAsst(m) == NULL )
      MAssert(ZorMeetAssign(m, ZorMeetAsst(p), ZorMeetAsstOffset(p)),
        "ZorNodeMeetRegularAssign internal error");
  }
  return true;
}

void ZorNodeMeetUnAssign(ZOR_NODE node)
{
  ZOR_MEET meet;
  int i;
  for( i = 0; i < ZorNodeMeetCount(node); i++ )
  {
    meet = ZorNodeMeet(node, i);
    if( ZorMeetAsst(meet) != NULL )
      ZorMeetUnAssign(meet);
  }
}
