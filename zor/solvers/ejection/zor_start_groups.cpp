/*
 * zor_start_groups.cpp - the start group monitors of the ejection-chain
 * repairs, whose defects are the ones a repair attacks, and the two groups
 * the repairs use as cost limits.  A monitor that belongs to a primary
 * group of the matching sub-tag joins through that group, so that each
 * primary group is one defect.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

// Creates an empty group monitor for soln carrying sub_tag, labelled with that sub-tag's label;
// every start group built below begins with this call and then has monitors added to it.
static ZOR_GROUP_MONITOR ZorStartGroupMake(ZOR_SOLN soln, int sub_tag)
{
  return ZorGroupMonitorMake(soln, sub_tag, ZorSubTagLabel(sub_tag));
}

/* add meet's event and demand monitors, and those of the meets fixed into
   it that lie in no node */
static void ZorMeetDoGroupMonitorMake(ZOR_MEET meet, ZOR_GROUP_MONITOR g)
{
  ZOR_SOLN soln = ZorMeetSoln(meet);
  ZOR_EVENT e;
  ZOR_MONITOR m;
  ZOR_TASK task;
  ZOR_MEET sub;
  int i, j;
  e = ZorMeetEvent(meet);
  // A meet with no event adds no event monitors, but its tasks' demand monitors and the fixed
  // meets under it are still visited.
  if( e != NULL )
    for( i = 0; i < ZorSolnEventMonitorCount(soln, e); i++ )
    {
      m = ZorSolnEventMonitor(soln, e, i);
      // Only these four event monitor kinds are collected, each under its own sub-tag; any other
      // event monitor tag falls to the default and is ignored.
      switch( ZorMonitorTag(m) )
      {
        case ZOR_ASSIGN_TIME_MONITOR_TAG:
          // Every meet of one event reaches the same event monitors here, so the same monitor can
          // be offered to g more than once during one traversal.
          ZorMonitorAddSelfOrParent(m, ZOR_SUBTAG_ASSIGN_TIME, g);
          break;
        case ZOR_PREFER_TIMES_MONITOR_TAG:
          ZorMonitorAddSelfOrParent(m, ZOR_SUBTAG_PREFER_TIMES, g);
          break;
        case ZOR_SPREAD_EVENTS_MONITOR_TAG:
          ZorMonitorAddSelfOrParent(m, ZOR_SUBTAG_SPREAD_EVENTS, g);
          break;
        case ZOR_ORDER_EVENTS_MONITOR_TAG:
          ZorMonitorAddSelfOrParent(m, ZOR_SUBTAG_ORDER_EVENTS, g);
          break;
        default:
          break;
      }
    }
  // Demand monitors come from every task of the meet, whether or not the meet has an event.
  for( i = 0; i < ZorMeetTaskCount(meet); i++ )
  {
    task = ZorMeetTask(meet, i);
    for( j = 0; j < ZorTaskDemandMonitorCount(task); j++ )
      ZorMonitorAddSelfOrParent(ZorTaskDemandMonitor(task, j),
        ZOR_SUBTAG_ORDINARY_DEMAND, g);
  }
  // Only assigned-in meets that have no node of their own and whose assignment is fixed are
  // followed; sub-meets that lie in a node, or are assigned but not fixed, contribute nothing
  // through this meet.
  for( i = 0; i < ZorMeetAssignedToCount(meet); i++ )
  {
    sub = ZorMeetAssignedTo(meet, i);
    if( ZorMeetNode(sub) == NULL && ZorMeetAssignIsFixed(sub) )
      ZorMeetDoGroupMonitorMake(sub, g);
  }
}

// Depth-first walk that adds the node's own meets before the subtree of each child node in turn,
// so g receives everything under node; recursion depth equals the depth of the node tree.
static void ZorNodeDoGroupMonitorMake(ZOR_NODE node, ZOR_GROUP_MONITOR g)
{
  int i;
  for( i = 0; i < ZorNodeMeetCount(node); i++ )
    ZorMeetDoGroupMonitorMake(ZorNodeMeet(node, i), g);
  for( i = 0; i < ZorNodeChildCount(node); i++ )
    ZorNodeDoGroupMonitorMake(ZorNodeChild(node, i), g);
}

/* r's monitors of avoid clashes to limit workload through their primary
   groups, and when with_workload_demand its workload demand monitors */
static void ZorGroupMonitorAddResourceMonitorsWith(ZOR_GROUP_MONITOR g,
  ZOR_RESOURCE r, bool with_workload_demand)
{
  // The solution is recovered from g itself, viewed as a plain monitor.
  ZOR_SOLN soln = ZorMonitorSoln((ZOR_MONITOR) g);
  ZOR_MONITOR m;
  int i;
  for( i = 0; i < ZorSolnResourceMonitorCount(soln, r); i++ )
  {
    m = ZorSolnResourceMonitor(soln, r, i);
    switch( ZorMonitorTag(m) )
    {
      // These six resource monitor kinds are added under the sub-tag derived from their own tag,
      // so each can join through a primary group of its own kind.
      case ZOR_AVOID_CLASHES_MONITOR_TAG:
      case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
        ZorMonitorAddSelfOrParent(m, ZorSubTagFromTag(ZorMonitorTag(m)), g);
        break;
      // Workload demand monitors are added only on request: the public wrapper below passes true,
      // the tasking start group passes false.
      case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
        if( with_workload_demand )
          ZorMonitorAddSelfOrParent(m, ZOR_SUBTAG_WORKLOAD_DEMAND, g);
        break;
      default:
        break;
    }
  }
}

// Public form that always includes workload demand monitors; the node and layer start groups use
// it for each resource they cover.
void ZorGroupMonitorAddResourceMonitors(ZOR_GROUP_MONITOR g, ZOR_RESOURCE r)
{
  ZorGroupMonitorAddResourceMonitorsWith(g, r, true);
}

// Adds, for one layer, every child node's whole subtree of meets and the monitors of every
// resource of the layer.
static void ZorLayerTimeRepairAddLayer(ZOR_GROUP_MONITOR g, ZOR_LAYER layer)
{
  int i;
  for( i = 0; i < ZorLayerChildNodeCount(layer); i++ )
    ZorNodeDoGroupMonitorMake(ZorLayerChildNode(layer, i), g);
  for( i = 0; i < ZorLayerResourceCount(layer); i++ )
    ZorGroupMonitorAddResourceMonitors(g, ZorLayerResource(layer, i));
}

// Start group of a node time repair: the monitors reachable from node's subtree plus the resource
// monitors of every resource in the instance, not only those touched by node's meets; an instance
// of 30 resources contributes all 30 even if the node's meets use 3.
ZOR_GROUP_MONITOR ZorNodeTimeRepairStartGroupMonitorMake(ZOR_NODE node)
{
  ZOR_SOLN soln = ZorNodeSoln(node);
  ZOR_INSTANCE ins;
  ZOR_GROUP_MONITOR g;
  int i;
  g = ZorStartGroupMake(soln, ZOR_SUBTAG_NODE_TIME_REPAIR);
  ZorNodeDoGroupMonitorMake(node, g);
  ins = ZorSolnInstance(soln);
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
    ZorGroupMonitorAddResourceMonitors(g, ZorInstanceResource(ins, i));
  return g;
}

// Like the node form, but confined to one layer's child nodes and that layer's own resources.
ZOR_GROUP_MONITOR ZorLayerTimeRepairStartGroupMonitorMake(ZOR_LAYER layer)
{
  ZOR_GROUP_MONITOR g;
  g = ZorStartGroupMake(ZorLayerSoln(layer), ZOR_SUBTAG_LAYER_TIME_REPAIR);
  ZorLayerTimeRepairAddLayer(g, layer);
  return g;
}

// Same sub-tag as the plain layer form, but covers each layer of the parent node from index 0 up
// to and including this layer's own index; for a layer at index 2, layers 0, 1 and 2 are added.
ZOR_GROUP_MONITOR ZorLayerTimeRepairLongStartGroupMonitorMake(ZOR_LAYER layer)
{
  ZOR_GROUP_MONITOR g;
  ZOR_NODE parent;
  int i;
  g = ZorStartGroupMake(ZorLayerSoln(layer), ZOR_SUBTAG_LAYER_TIME_REPAIR);
  parent = ZorLayerParentNode(layer);
  // The bound is inclusive so that layer itself is part of the group.
  for( i = 0; i <= ZorLayerParentNodeIndex(layer); i++ )
    ZorLayerTimeRepairAddLayer(g, ZorNodeChildLayer(parent, i));
  return g;
}

// Start group of a tasking: the event resource monitors of its tasks plus the resource monitors,
// without workload demand, of the resources of its type.
ZOR_GROUP_MONITOR ZorTaskingStartGroupMonitorMake(ZOR_TASKING tasking)
{
  ZOR_SOLN soln = ZorTaskingSoln(tasking);
  ZOR_RESOURCE_TYPE rt;
  ZOR_GROUP_MONITOR g;
  ZOR_TASK task;
  ZOR_EVENT_RESOURCE er;
  ZOR_MONITOR m;
  ZOR_INSTANCE ins;
  ZOR_RESOURCE r;
  int i, j;
  g = ZorStartGroupMake(soln, ZOR_SUBTAG_TASKING);
  rt = ZorTaskingResourceType(tasking);
  for( i = 0; i < ZorTaskingTaskCount(tasking); i++ )
  {
    task = ZorTaskingTask(tasking, i);
    er = ZorTaskEventResource(task);
    // A task with no event resource has nothing to add; when the tasking has a resource type,
    // tasks of other types are skipped, and a NULL type admits every task.
    if( er == NULL || (rt != NULL && ZorEventResourceResourceType(er) != rt) )
      continue;
    for( j = 0; j < ZorSolnEventResourceMonitorCount(soln, er); j++ )
    {
      m = ZorSolnEventResourceMonitor(soln, er, j);
      switch( ZorMonitorTag(m) )
      {
        case ZOR_PREFER_RESOURCES_MONITOR_TAG:
          ZorMonitorAddSelfOrParent(m, ZOR_SUBTAG_PREFER_RESOURCES, g);
          break;
        case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
          ZorMonitorAddSelfOrParent(m, ZOR_SUBTAG_ASSIGN_RESOURCE, g);
          break;
        case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
          // Avoid split assignments monitors join g directly rather than through a primary group,
          // and the descendant check stops one monitor being added twice when more than one of the
          // tasking's tasks leads to it.
          if( !ZorMonitorDescendant(m, g) )
            ZorGroupMonitorAddChildMonitor(g, m);
          break;
        default:
          break;
      }
    }
  }
  ins = ZorSolnInstance(soln);
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    r = ZorInstanceResource(ins, i);
    // Same filter as for tasks: a NULL resource type admits every resource of the instance.
    if( rt == NULL || ZorResourceResourceType(r) == rt )
      ZorGroupMonitorAddResourceMonitorsWith(g, r, false);
  }
  return g;
}

// Collects, over every event of the instance, the event monitors whose tag equals tag, joining
// them under sub_tag; tag and sub_tag are separate arguments, so the caller chooses which sub-tag
// the monitors of that tag join through.
ZOR_GROUP_MONITOR ZorGroupEventMonitors(ZOR_SOLN soln, zor_monitor_tag tag,
  int sub_tag)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_GROUP_MONITOR g;
  ZOR_EVENT e;
  ZOR_MONITOR m;
  int i, j;
  g = ZorStartGroupMake(soln, sub_tag);
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    e = ZorInstanceEvent(ins, i);
    for( j = 0; j < ZorSolnEventMonitorCount(soln, e); j++ )
    {
      m = ZorSolnEventMonitor(soln, e, j);
      if( ZorMonitorTag(m) == tag )
        ZorMonitorAddSelfOrParent(m, sub_tag, g);
    }
  }
  return g;
}

// All-demand group: every ordinary demand monitor of every task of every meet, plus every workload
// demand monitor of every resource, each added as a direct child without going through
// ZorMonitorAddSelfOrParent, so primary groups are not used here.
ZOR_GROUP_MONITOR ZorAllDemandGroupMonitorMake(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_GROUP_MONITOR g;
  ZOR_MEET meet;
  ZOR_TASK task;
  ZOR_RESOURCE r;
  ZOR_MONITOR m;
  int i, j, k;
  g = ZorStartGroupMake(soln, ZOR_SUBTAG_ALL_DEMAND);
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    meet = ZorSolnMeet(soln, i);
    for( j = 0; j < ZorMeetTaskCount(meet); j++ )
    {
      task = ZorMeetTask(meet, j);
      for( k = 0; k < ZorTaskDemandMonitorCount(task); k++ )
        ZorGroupMonitorAddChildMonitor(g, ZorTaskDemandMonitor(task, k));
    }
  }
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    r = ZorInstanceResource(ins, i);
    for( j = 0; j < ZorSolnResourceMonitorCount(soln, r); j++ )
    {
      m = ZorSolnResourceMonitor(soln, r, j);
      if( ZorMonitorTag(m) == ZOR_WORKLOAD_DEMAND_MONITOR_TAG )
        ZorGroupMonitorAddChildMonitor(g, m);
    }
  }
  return g;
}
