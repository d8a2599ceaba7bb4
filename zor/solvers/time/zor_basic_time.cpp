/*
 * zor_basic_time.cpp - the small time-assignment operations on which the
 * larger time solvers are built: the recursive walk of a node time solver
 * over a subtree, unassigning a node's or layer's child meets, the simple
 * best-position solver, the assignment of meets with a single possible
 * time, the all-assigned test, and the final meet unassignment trials.
 * Each node operation has a twin on a layer, whose children are the
 * layer's child nodes and whose targets are its parent node's meets.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* the children of a node or of a layer, with the node holding targets */
typedef struct {
  ZOR_NODE node;   /* the node whose children are meant, or NULL */
  ZOR_LAYER layer; /* the layer whose child nodes are meant, or NULL */
} ZOR_CHILDREN;

static int ZorChildrenCount(ZOR_CHILDREN ch)
{
  return ch.node != NULL ? ZorNodeChildCount(ch.node) :
                           ZorLayerChildNodeCount(ch.layer);
}

static ZOR_NODE ZorChildrenChild(ZOR_CHILDREN ch, int i)
{
  return ch.node != NULL ? ZorNodeChild(ch.node, i) :
                           ZorLayerChildNode(ch.layer, i);
}

static ZOR_NODE ZorChildrenParent(ZOR_CHILDREN ch)
{
  return ch.node != NULL ? ch.node : ZorLayerParentNode(ch.layer);
}

static ZOR_CHILDREN ZorNodeChildren(ZOR_NODE node)
{
  ZOR_CHILDREN ch = {node, NULL};
  return ch;
}

static ZOR_CHILDREN ZorLayerChildren(ZOR_LAYER layer)
{
  ZOR_CHILDREN ch = {NULL, layer};
  return ch;
}

/* ==== The recursive walk ================================================= */

bool ZorNodeRecursiveAssignTimes(ZOR_NODE node, zor_node_time_solver solver,
  ZOR_OPTIONS options)
{
  bool res = true;
  int i;
  for( i = 0; i < ZorNodeChildCount(node); i++ )
    if( !ZorNodeRecursiveAssignTimes(ZorNodeChild(node, i), solver, options) )
      res = false;
  if( !solver(node, options) )
    res = false;
  return res;
}

/* ==== Unassigning ======================================================== */

static bool ZorChildrenUnAssignTimes(ZOR_CHILDREN ch)
{
  ZOR_NODE child;
  ZOR_MEET meet;
  int i, j;
  for( i = 0; i < ZorChildrenCount(ch); i++ )
  {
    child = ZorChildrenChild(ch, i);
    for( j = 0; j < ZorNodeMeetCount(child); j++ )
    {
      meet = ZorNodeMeet(child, j);
      if( ZorMeetAsst(meet) != NULL && !ZorMeetUnAssign(meet) )
        return false;
    }
  }
  return true;
}

bool ZorNodeUnAssignTimes(ZOR_NODE node)
{
  return ZorChildrenUnAssignTimes(ZorNodeChildren(node));
}

bool ZorLayerUnAssignTimes(ZOR_LAYER layer)
{
  return ZorChildrenUnAssignTimes(ZorLayerChildren(layer));
}

/* ==== Simple best-position assignment ==================================== */

/* true when some meet of meet's event is assigned directly to target */
static bool ZorTargetHoldsEventMeet(ZOR_MEET meet, ZOR_MEET target)
{
  ZOR_SOLN soln = ZorMeetSoln(meet);
  ZOR_EVENT e = ZorMeetEvent(meet);
  int i;
  if( e == NULL )
    return false;
  for( i = 0; i < ZorEventMeetCount(soln, e); i++ )
    if( ZorMeetAsst(ZorEventMeet(soln, e, i)) == target )
      return true;
  return false;
}

/* meet assigned at the cheapest position among parent_node's meets; on
   equal cost the first position tried */
static bool ZorMakeBestAsst(ZOR_MEET meet, ZOR_NODE parent_node)
{
  ZOR_SOLN soln = ZorMeetSoln(meet);
  ZOR_MEET target, best_target = NULL;
  zor_cost cost, best_cost = 0;
  int i, offset, best_offset = 0;
  MAssert(ZorMeetAsst(meet) == NULL, "ZorSimpleAssignTimes internal error 1");
  for( i = 0; i < ZorNodeMeetCount(parent_node); i++ )
  {
    target = ZorNodeMeet(parent_node, i);
    if( ZorMeetDuration(target) < ZorMeetDuration(meet) ||
      ZorTargetHoldsEventMeet(meet, target) )
      continue;
    for( offset = 0; offset <= ZorMeetDuration(target) - ZorMeetDuration(meet);
         offset++ )
      if( ZorMeetAssign(meet, target, offset) )
      {
        cost = ZorSolnCost(soln);
        if( best_target == NULL || ZorCostCmp(cost, best_cost) < 0 )
        {
          best_target = target;
          best_offset = offset;
          best_cost = cost;
        }
        ZorMeetUnAssign(meet);
      }
  }
  if( best_target == NULL )
    return false;
  MAssert(ZorMeetAssign(meet, best_target, best_offset),
    "ZorSimpleAssignTimes internal error 2");
  return true;
}

/* Longest meets first; a child meet still assigned after the children
   were unassigned (a fixed one, or one behind it) keeps its place */
static bool ZorChildrenSimpleAssignTimes(ZOR_CHILDREN ch)
{
  ZOR_NODE child, parent = ZorChildrenParent(ch);
  ZOR_MEET meet;
  int i, j, d, n;
  bool res = true;
  ZorChildrenUnAssignTimes(ch);
  n = 0;
  for( i = 0; i < ZorChildrenCount(ch); i++ )
  {
    child = ZorChildrenChild(ch, i);
    for( j = 0; j < ZorNodeMeetCount(child); j++ )
      if( ZorMeetDuration(ZorNodeMeet(child, j)) > n )
        n = ZorMeetDuration(ZorNodeMeet(child, j));
  }
  for( d = n; d >= 1; d-- )
    for( i = 0; i < ZorChildrenCount(ch); i++ )
    {
      child = ZorChildrenChild(ch, i);
      for( j = 0; j < ZorNodeMeetCount(child); j++ )
      {
        meet = ZorNodeMeet(child, j);
        if( ZorMeetDuration(meet) == d && ZorMeetAsst(meet) == NULL &&
          !ZorMakeBestAsst(meet, parent) )
          res = false;
      }
    }
  return res;
}

bool ZorNodeSimpleAssignTimes(ZOR_NODE parent_node, ZOR_OPTIONS options)
{
  return ZorChildrenSimpleAssignTimes(ZorNodeChildren(parent_node));
}

bool ZorLayerSimpleAssignTimes(ZOR_LAYER layer, ZOR_OPTIONS options)
{
  return ZorChildrenSimpleAssignTimes(ZorLayerChildren(layer));
}

/* ==== Single possible times ============================================== */

static bool ZorChildrenPreassignedAssignTimes(ZOR_CHILDREN ch)
{
  ZOR_NODE child;
  ZOR_MEET meet;
  ZOR_TIME_GROUP dom;
  int i, j;
  bool res = true;
  for( i = 0; i < ZorChildrenCount(ch); i++ )
  {
    child = ZorChildrenChild(ch, i);
    for( j = 0; j < ZorNodeMeetCount(child); j++ )
    {
      meet = ZorNodeMeet(child, j);
      if( ZorMeetAsst(meet) != NULL )
        continue;
      dom = ZorMeetDomain(meet);
      if( dom != NULL && ZorTimeGroupTimeCount(dom) == 1 &&
        !ZorMeetAssignTime(meet, ZorTimeGroupTime(dom, 0)) )
        res = false;
    }
  }
  return res;
}

bool ZorNodePreassignedAssignTimes(ZOR_NODE node)
{
  return ZorChildrenPreassignedAssignTimes(ZorNodeChildren(node));
}

bool ZorLayerPreassignedAssignTimes(ZOR_LAYER layer)
{
  return ZorChildrenPreassignedAssignTimes(ZorLayerChildren(layer));
}

/* ==== The all-assigned test ============================================== */

static bool ZorChildrenAllChildMeetsAssigned(ZOR_CHILDREN ch)
{
  ZOR_NODE child;
  int i, j;
  for( i = 0; i < ZorChildrenCount(ch); i++ )
  {
    child = ZorChildrenChild(ch, i);
    for( j = 0; j < ZorNodeMeetCount(child); j++ )
      if( ZorMeetAsst(ZorNodeMeet(child, j)) == NULL )
        return false;
  }
  return true;
}

bool ZorNodeAllChildMeetsAssigned(ZOR_NODE node)
{
  return ZorChildrenAllChildMeetsAssigned(ZorNodeChildren(node));
}

bool ZorLayerAllChildMeetsAssigned(ZOR_LAYER layer)
{
  return ZorChildrenAllChildMeetsAssigned(ZorLayerChildren(layer));
}

/* ==== Final meet unassignment trials ===================================== */

bool ZorSolnTryMeetUnAssignments(ZOR_SOLN soln)
{
  ZOR_MEET meet, target;
  ZOR_TIME t;
  zor_cost cost;
  int i, offset;
  bool res = false;
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    meet = ZorSolnMeet(soln, i);
    target = ZorMeetAsst(meet);
    offset = ZorMeetAsstOffset(meet);
    cost = ZorSolnCost(soln);
    if( target == NULL || ZorMeetIsPreassigned(meet, &t) ||
      !ZorMeetUnAssign(meet) )
      continue;
    if( ZorCostCmp(ZorSolnCost(soln), cost) < 0 )
      res = true;
    else
      ZorMeetAssign(meet, target, offset);
  }
  return res;
}
