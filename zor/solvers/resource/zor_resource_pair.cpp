/*
 * zor_resource_pair.cpp - redistributing every task two resources hold
 * between them, optimally, by a tree search.
 *
 * The tasks of the two resources fall into components: tasks clashing in
 * time go to different resources, tasks tied by an avoid split
 * assignments monitor (when joining) go to the same one.  Each component
 * divides into two parts and is handed out straight (part 0 to resource
 * 0) or crossed.  Symmetric components are fixed to the straight way and
 * components linked through avoid split assignments monitors are merged
 * before the search; the search is exhaustive until a visit limit, after
 * which only straight ways are followed.  The best arrangement found is
 * kept in a mark as its one path, and replaces the old one when cheaper.
 */
#include <climits>
#include "zor/zor.h"
#include "zor/base/lset.h"
#include "zor/solvers/zor_solvers_i.h"

// Caps the tree search's visits. Once this many way assignments have been tried, crossed ways are
// no longer entered, so later components follow only their straight way. Reaching the cap is what
// sets *truncated.
#define ZOR_RPR_VISIT_LIMIT 512

typedef struct zor_rpr_solver_rec *ZOR_RPR_SOLVER;
typedef struct zor_rpr_component_rec *ZOR_RPR_COMPONENT;

// One node of either part graph. At first it is a single task together with the tasks assigned to
// it; later it is a part built by merging such nodes. The event resources, busy times, workload
// and assignable flags summarise its tasks, so relations and symmetry can be judged without
// revisiting the tasks.
typedef struct zor_rpr_node_rec {
  ZOR_RPR_SOLVER solver;
  ZOR_RPR_COMPONENT component;
  MArray(ZOR_TASK) tasks;
  MArray(ZOR_EVENT_RESOURCE) event_resources;
  LSet busy_times;
  float workload;
  // assignable[i] is false when some task of the node cannot go to resources[i]; merging ANDs
  // these flags.
  bool assignable[2];
} * ZOR_RPR_NODE;

// A group of nodes that move together. parts[0] goes to one resource and parts[1] to the other:
// the straight way gives parts[0] to resources[0], the crossed way gives it to resources[1].
// parts[1] is NULL when the tasks could not be split in two; such a component keeps way_count 0
// and is never searched.
struct zor_rpr_component_rec {
  ZOR_RPR_SOLVER solver;
  int index; /* order of making, the sort's last tie */
  ZOR_RPR_NODE parts[2];
  // Number of open ways, equal to straight plus crossed; it is zero only for a component that is
  // not searched.
  int way_count;
  bool straight;
  bool crossed;
  // Set by ZorResourcePairDoReassign when swapping the parts passes its sameness tests;
  // ZorRprComponentsMerge then leaves such components only the straight way.
  bool symmetric;
};

// State of one call of ZorResourcePairDoReassign, kept on its stack. nodes owns every node made,
// including those already merged into others, so all of them are freed together at the end.
struct zor_rpr_solver_rec {
  ZOR_SOLN soln;
  ZOR_RESOURCE resources[2];
  bool join;
  MArray(ZOR_RPR_NODE) nodes;
  MArray(ZOR_RPR_COMPONENT) components;
  zor_cost init_cost;
  // Highest matching defect count a leaf may have and still be offered as best; it is INT_MAX when
  // the resource invariant is not asked for.
  int defect_limit;
  ZOR_MARK best_mark;
  int visit_count;
};

// Counts defects as zero when the solution keeps no matching, so the defect limit then never
// rejects a leaf.
static int ZorRprDefects(ZOR_SOLN soln)
{
  return ZorSolnHasMatching(soln) ? ZorSolnMatchingDefectCount(soln) : 0;
}

/*****************************************************************************/
/*                                                                           */
/*  Nodes                                                                    */
/*                                                                           */
/*****************************************************************************/

static ZOR_RPR_NODE ZorRprNodeMake(ZOR_RPR_SOLVER solver)
{
  ZOR_RPR_NODE res = (ZOR_RPR_NODE) malloc(sizeof(struct zor_rpr_node_rec));
  MAssert(res != NULL, "ZorResourcePairDoReassign: out of memory");
  res->solver = solver;
  res->component = NULL;
  MArrayInit(res->tasks);
  MArrayInit(res->event_resources);
  res->busy_times = LSetNew();
  res->workload = 0.0;
  // A fresh node may go either way until a task's domain or fixing rules a side out.
  res->assignable[0] = res->assignable[1] = true;
  // Registering here is what lets the end of ZorResourcePairDoReassign free merged-away nodes as
  // well as parts.
  MArrayAddLast(solver->nodes, res);
  return res;
}

static void ZorRprNodeFree(ZOR_RPR_NODE node)
{
  MArrayFree(node->tasks);
  MArrayFree(node->event_resources);
  LSetFree(node->busy_times);
  free(node);
}

/* task's event resource, busy times and workload, and those of the tasks
   assigned to it; a task of no meet, or of a meet without a time, has no
   busy times */
static void ZorRprNodeAddInfo(ZOR_RPR_NODE node, ZOR_TASK task)
{
  ZOR_EVENT_RESOURCE er = ZorTaskEventResource(task);
  ZOR_MEET meet = ZorTaskMeet(task);
  ZOR_TIME t;
  int i, pos;
  // Several tasks can share one event resource, so repeats are kept out.
  if( er != NULL && !MArrayContains(node->event_resources, er, &pos) )
    MArrayAddLast(node->event_resources, er);
  // For example, a meet at time index 10 with duration 3 adds busy times 10, 11 and 12.
  if( meet != NULL && (t = ZorMeetAsstTime(meet)) != NULL )
    for( i = 0; i < ZorMeetDuration(meet); i++ )
      LSetInsert(&node->busy_times, ZorTimeIndex(t) + i);
  node->workload += ZorTaskWorkload(task);
  // The recursion counts the tasks assigned to this task in the same node, but only the task
  // passed in is placed in node->tasks by the callers.
  for( i = 0; i < ZorTaskAssignedToCount(task); i++ )
    ZorRprNodeAddInfo(node, ZorTaskAssignedTo(task, i));
}

// Adds other's tasks, event resources, times and workload to node; other keeps its own contents
// and stays in solver->nodes, and the caller sets its component.
static void ZorRprNodeMerge(ZOR_RPR_NODE node, ZOR_RPR_NODE other)
{
  ZOR_EVENT_RESOURCE er;
  int i, pos;
  MArrayAppend(node->tasks, other->tasks);
  MArrayForEach(other->event_resources, er, i)
    if( !MArrayContains(node->event_resources, er, &pos) )
      MArrayAddLast(node->event_resources, er);
  LSetUnion(&node->busy_times, other->busy_times);
  node->workload += other->workload;
  // A merged node can go to a resource only if both inputs could.
  node->assignable[0] = node->assignable[0] && other->assignable[0];
  node->assignable[1] = node->assignable[1] && other->assignable[1];
}

/* every prefer resources constraint of the node's event resources holds
   both resources or neither */
static bool ZorRprNodeIsPSymmetrical(ZOR_RPR_NODE node)
{
  ZOR_RPR_SOLVER solver = node->solver;
  ZOR_EVENT_RESOURCE er;
  ZOR_CONSTRAINT c;
  ZOR_RESOURCE_GROUP rg;
  int i, j;
  MArrayForEach(node->event_resources, er, i)
    for( j = 0; j < ZorEventResourceConstraintCount(er); j++ )
    {
      c = ZorEventResourceConstraint(er, j);
      if( ZorConstraintTag(c) == ZOR_PREFER_RESOURCES_CONSTRAINT_TAG )
      {
        rg = ZorPreferResourcesConstraintDomain(
          (ZOR_PREFER_RESOURCES_CONSTRAINT) c);
        // Only a domain holding exactly one of the two resources can make swapping change the
        // cost. A node with no event resources counts as symmetrical.
        if( ZorResourceGroupContains(rg, solver->resources[0]) !=
          ZorResourceGroupContains(rg, solver->resources[1]) )
          return false;
      }
    }
  return true;
}

// i is 0 or 1, selecting resources[i], and the node must be assignable there. Fixed tasks are
// skipped; because of ZorTaskAssignable they already hold resources[i] whenever the precondition
// holds.
static void ZorRprNodeAssign(ZOR_RPR_NODE node, int i)
{
  ZOR_TASK task;
  int j;
  MAssert(node->assignable[i], "ZorRprNodeAssign internal error");
  MArrayForEach(node->tasks, task, j)
    if( !ZorTaskAssignIsFixed(task) )
      ZorTaskAssignResource(task, node->solver->resources[i]);
}

static void ZorRprNodeUnAssign(ZOR_RPR_NODE node)
{
  ZOR_TASK task;
  int j;
  // Unassigns in the reverse order of assignment.
  MArrayForEachReverse(node->tasks, task, j)
    if( !ZorTaskAssignIsFixed(task) )
      ZorTaskUnAssignResource(task);
}

// A fixed task counts as assignable only to the resource it already holds, which pins any node
// containing it to that side.
static bool ZorTaskAssignable(ZOR_TASK task, ZOR_RESOURCE r)
{
  if( ZorTaskAssignIsFixed(task) )
    return ZorTaskAsstResource(task) == r;
  return ZorResourceGroupContains(ZorTaskDomain(task), r);
}

/*****************************************************************************/
/*                                                                           */
/*  Components                                                               */
/*                                                                           */
/*****************************************************************************/

static ZOR_RPR_COMPONENT ZorRprComponentMake(ZOR_RPR_SOLVER solver,
  ZOR_RPR_NODE part0, ZOR_RPR_NODE part1)
{
  ZOR_RPR_COMPONENT res =
    (ZOR_RPR_COMPONENT) malloc(sizeof(struct zor_rpr_component_rec));
  MAssert(res != NULL, "ZorResourcePairDoReassign: out of memory");
  res->solver = solver;
  // The index is the array size before adding, so indices are distinct and follow the order of
  // making.
  res->index = MArraySize(solver->components);
  res->parts[0] = part0;
  res->parts[1] = part1;
  part0->component = res;
  if( part1 != NULL )
    part1->component = res;
  res->way_count = 0;
  res->straight = res->crossed = res->symmetric = false;
  MArrayAddLast(solver->components, res);
  return res;
}

// Both parts must be present. The ways follow from the parts' assignable flags. For example, if p0
// can go only to resources[0] and p1 can go to either, straight is true, crossed is false and
// way_count is 1.
static void ZorRprComponentSetAssign(ZOR_RPR_COMPONENT c)
{
  ZOR_RPR_NODE p0 = c->parts[0], p1 = c->parts[1];
  c->straight = p0->assignable[0] && p1->assignable[1];
  c->crossed = p0->assignable[1] && p1->assignable[0];
  c->way_count = (c->straight ? 1 : 0) + (c->crossed ? 1 : 0);
  MAssert(c->way_count > 0, "ZorRprComponentSetAssign internal error");
}

// Rechecks, after merging and any swap of parts, that the way flags still agree with the parts'
// assignable flags and with way_count.
static void ZorRprComponentConsistent(ZOR_RPR_COMPONENT c)
{
  MAssert(c->way_count == (c->straight ? 1 : 0) + (c->crossed ? 1 : 0),
    "ZorRprComponentConsistent: assign_count");
  if( c->straight )
    MAssert(c->parts[0]->assignable[0] &&
        (c->parts[1] == NULL || c->parts[1]->assignable[1]),
      "ZorRprComponentConsistent: straight");
  if( c->crossed )
    MAssert(c->parts[0]->assignable[1] &&
        (c->parts[1] == NULL || c->parts[1]->assignable[0]),
      "ZorRprComponentConsistent: crossed");
}

// Puts way-less components first, where the search start skips them, then one-way and two-way
// ones, with ties by index. For example, way counts 2, 0, 1 sort to 0, 1, 2.
static int ZorRprComponentAvailAsstsCmp(const void *t1, const void *t2)
{
  ZOR_RPR_COMPONENT c1 = *(ZOR_RPR_COMPONENT *) t1;
  ZOR_RPR_COMPONENT c2 = *(ZOR_RPR_COMPONENT *) t2;
  if( c1->way_count != c2->way_count )
    return c1->way_count - c2->way_count;
  return c1->index - c2->index;
}

/*****************************************************************************/
/*                                                                           */
/*  The part graphs' relations                                               */
/*                                                                           */
/*****************************************************************************/

static bool ZorRprNodesShareAvoidSplitMonitor(ZOR_RPR_NODE a, ZOR_RPR_NODE b)
{
  ZOR_SOLN soln = a->solver->soln;
  ZOR_EVENT_RESOURCE er, er2;
  ZOR_MONITOR m;
  int i, j, k, l;
  MArrayForEach(a->event_resources, er, i)
    for( j = 0; j < ZorSolnEventResourceMonitorCount(soln, er); j++ )
    {
      m = ZorSolnEventResourceMonitor(soln, er, j);
      if( ZorMonitorTag(m) != ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG ||
        ZorConstraintWeight(ZorMonitorConstraint(m)) <= 0 )
        continue;
      MArrayForEach(b->event_resources, er2, k)
        for( l = 0; l < ZorSolnEventResourceMonitorCount(soln, er2); l++ )
          if( ZorSolnEventResourceMonitor(soln, er2, l) == m )
            return true;
    }
  return false;
}

static bool ZorRprOnlyTo(ZOR_RPR_NODE n, int i)
{
  // True when the node can go to resource i and not to the other.
  return n->assignable[i] && !n->assignable[1 - i];
}

// Domain restrictions are tested first, so two nodes confined to the same resource are SAME even
// when their times clash. Joining by a shared avoid split monitor, done only when join is set,
// also outranks a time clash. Otherwise a clash makes the nodes DIFFERENT.
static zor_part_graph_rel ZorRprFirstPartGraphRelFn(void *node1, void *node2)
{
  ZOR_RPR_NODE a = (ZOR_RPR_NODE) node1, b = (ZOR_RPR_NODE) node2;
  MAssert(a->assignable[0] || a->assignable[1],
    "ZorRprFirstPartGraphRelFn internal error 1");
  MAssert(b->assignable[0] || b->assignable[1],
    "ZorRprFirstPartGraphRelFn internal error 2");
  if( (ZorRprOnlyTo(a, 0) && ZorRprOnlyTo(b, 0)) ||
    (ZorRprOnlyTo(a, 1) && ZorRprOnlyTo(b, 1)) )
    return ZOR_PART_GRAPH_REL_SAME;
  if( (ZorRprOnlyTo(a, 0) && ZorRprOnlyTo(b, 1)) ||
    (ZorRprOnlyTo(a, 1) && ZorRprOnlyTo(b, 0)) )
    return ZOR_PART_GRAPH_REL_DIFFERENT;
  if( a->solver->join && ZorRprNodesShareAvoidSplitMonitor(a, b) )
    return ZOR_PART_GRAPH_REL_SAME;
  if( !LSetDisjoint(a->busy_times, b->busy_times) )
    return ZOR_PART_GRAPH_REL_DIFFERENT;
  return ZOR_PART_GRAPH_REL_NONE;
}

static zor_part_graph_rel ZorRprSecondPartGraphRelFn(void *node1, void *node2)
{
  ZOR_RPR_NODE a = (ZOR_RPR_NODE) node1, b = (ZOR_RPR_NODE) node2;
  // The two parts of one component must stay on opposite sides. Sharing a monitor links parts here
  // whether or not join was set.
  if( a->component != NULL && a->component == b->component )
    return ZOR_PART_GRAPH_REL_DIFFERENT;
  if( ZorRprNodesShareAvoidSplitMonitor(a, b) )
    return ZOR_PART_GRAPH_REL_SAME;
  return ZOR_PART_GRAPH_REL_NONE;
}

/*****************************************************************************/
/*                                                                           */
/*  Merging linked components                                                */
/*                                                                           */
/*****************************************************************************/

static void ZorRprComponentsMerge(ZOR_RPR_SOLVER solver,
  ZOR_PART_GRAPH_COMPONENT gc)
{
  ZOR_PART_GRAPH_PART gp[2];
  ZOR_RPR_NODE node, tmp;
  ZOR_RPR_COMPONENT c, c2;
  MArray(ZOR_RPR_COMPONENT) comps;
  int i, j, pos;
  bool all_symmetric;
  bool tmpb;

  /* the components involved: none without a way; several only when all
     are symmetric */
  MArrayInit(comps);
  // Leaves at once if any node belongs to a way-less component; otherwise gathers the distinct
  // components involved.
  for( i = 0; i < ZorPartGraphComponentNodeCount(gc); i++ )
  {
    node = (ZOR_RPR_NODE) ZorPartGraphComponentNode(gc, i);
    if( node->component->way_count == 0 )
    {
      MArrayFree(comps);
      return;
    }
    if( !MArrayContains(comps, node->component, &pos) )
      MArrayAddLast(comps, node->component);
  }
  all_symmetric = true;
  MArrayForEach(comps, c2, i)
    if( !c2->symmetric )
      all_symmetric = false;
  // Several components are merged only when all of them are symmetric. A lone component, symmetric
  // or not, goes on.
  if( MArraySize(comps) >= 2 && !all_symmetric )
  {
    MArrayFree(comps);
    return;
  }
  MArrayFree(comps);

  // If the group cannot be split consistently into two sides, the components are kept as they are.
  ZorPartGraphComponentFindParts(gc);
  if( !ZorPartGraphComponentParts(gc, &gp[0], &gp[1]) )
    return;

  /* c, the component of part 0's first node, stays */
  MAssert(ZorPartGraphPartNodeCount(gp[0]) > 0,
    "ZorRprComponentsMerge internal error 1");
  node = (ZOR_RPR_NODE) ZorPartGraphPartNode(gp[0], 0);
  c = node->component;
  MAssert(node == c->parts[0] || node == c->parts[1],
    "ZorRprComponentsMerge internal error 2");
  // Puts node first, swapping the way flags with the parts, because straight and crossed are
  // relative to part order. For example, straight true and crossed false with node as parts[1]
  // become straight false and crossed true, which describes the same assignments.
  if( node == c->parts[1] )
  {
    tmp = c->parts[0], c->parts[0] = c->parts[1], c->parts[1] = tmp;
    tmpb = c->straight, c->straight = c->crossed, c->crossed = tmpb;
  }

  /* the other components go */
  for( i = 1; i < ZorPartGraphPartNodeCount(gp[0]); i++ )
  {
    node = (ZOR_RPR_NODE) ZorPartGraphPartNode(gp[0], i);
    c2 = node->component;
    MAssert(c2 != c, "ZorRprComponentsMerge internal error 3");
    MAssert(MArrayRemove(solver->components, c2),
      "ZorRprComponentsMerge internal error 4");
    c2->parts[0]->component = c2->parts[1]->component = c;
    free(c2);
  }

  /* their parts join c's */
  for( j = 0; j < 2; j++ )
    for( i = 0; i < ZorPartGraphPartNodeCount(gp[j]); i++ )
    {
      node = (ZOR_RPR_NODE) ZorPartGraphPartNode(gp[j], i);
      if( node != c->parts[j] )
      {
        ZorRprNodeMerge(c->parts[j], node);
        node->component = c;
      }
    }
  // Recomputes the ways from the merged flags.
  ZorRprComponentSetAssign(c);
  // Symmetric components always keep both ways, so only the straight way is kept; the other one
  // cannot give a different cost.
  if( all_symmetric )
  {
    MAssert(c->way_count == 2, "ZorRprComponentsMerge internal error 5");
    c->way_count = 1;
    c->crossed = false;
  }
  ZorRprComponentConsistent(c);
}

/*****************************************************************************/
/*                                                                           */
/*  The tree search                                                          */
/*                                                                           */
/*****************************************************************************/

static void ZorRprGraphTreeSearch(ZOR_RPR_SOLVER solver, int depth)
{
  ZOR_RPR_COMPONENT c;
  ZOR_MARK mark;
  int i;
  // A leaf is reached when every component from the start depth on has a way chosen.
  if( depth >= MArraySize(solver->components) )
  {
    // Only leaves within the defect limit are offered to best_mark, which holds exactly one path
    // throughout.
    if( ZorRprDefects(solver->soln) <= solver->defect_limit )
    {
      ZorMarkAddBestPath(solver->best_mark, 1);
      MAssert(ZorMarkPathCount(solver->best_mark) == 1,
        "ZorRprGraphTreeSearch internal error 1");
    }
    return;
  }
  c = MArrayGet(solver->components, depth);
  // i is 0 for the straight way and 1 for the crossed way.
  for( i = 0; i < 2; i++ )
  {
    if( !(i == 0 ? c->straight : c->crossed) )
      continue;
    // Past the limit, straight ways are still followed, so the search still reaches leaves.
    if( i == 1 && solver->visit_count >= ZOR_RPR_VISIT_LIMIT )
      continue;
    solver->visit_count++;
    // Each way runs inside its own mark, ended with undo, so the next way and the caller see the
    // state unchanged.
    mark = ZorMarkBegin(solver->soln);
    ZorRprNodeAssign(c->parts[0], i);
    // The other part gets the other resource.
    if( c->parts[1] != NULL )
      ZorRprNodeAssign(c->parts[1], 1 - i);
    ZorRprGraphTreeSearch(solver, depth + 1);
    ZorMarkEnd(mark, true);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Reassigning one pair                                                     */
/*                                                                           */
/*****************************************************************************/

static void ZorRprAddTaskNodes(ZOR_RPR_SOLVER solver, ZOR_PART_GRAPH graph,
  ZOR_RESOURCE r)
{
  ZOR_SOLN soln = solver->soln;
  ZOR_TASK task;
  ZOR_RPR_NODE node;
  int i;
  for( i = 0; i < ZorResourceAssignedTaskCount(soln, r); i++ )
  {
    task = ZorResourceAssignedTask(soln, r, i);
    // Only tasks assigned to a cycle task become nodes; tasks beneath them add their times and
    // workload through ZorRprNodeAddInfo.
    if( ZorTaskAsst(task) == NULL || !ZorTaskIsCycleTask(ZorTaskAsst(task)) )
      continue;
    node = ZorRprNodeMake(solver);
    MArrayAddLast(node->tasks, task);
    ZorRprNodeAddInfo(node, task);
    if( !ZorTaskAssignable(task, solver->resources[0]) )
      node->assignable[0] = false;
    if( !ZorTaskAssignable(task, solver->resources[1]) )
      node->assignable[1] = false;
    ZorPartGraphAddNode(graph, node);
  }
}

// Returns true only when the solution cost fell strictly; *truncated reports whether the visit
// limit was reached.
bool ZorResourcePairDoReassign(ZOR_SOLN soln, ZOR_RESOURCE r1, ZOR_RESOURCE r2,
  bool resource_invariant, bool join, bool *truncated)
{
  struct zor_rpr_solver_rec solver_rec;
  ZOR_RPR_SOLVER solver = &solver_rec;
  ZOR_PART_GRAPH graph;
  ZOR_PART_GRAPH_COMPONENT gc;
  ZOR_PART_GRAPH_PART gp0, gp1;
  ZOR_RPR_NODE node, part[2];
  ZOR_RPR_COMPONENT c;
  int i, j, k;
  bool res;

  MAssert(r1 != r2, "ZorRprGraphMake: r1 == r2");
  solver->soln = soln;
  solver->resources[0] = r1;
  solver->resources[1] = r2;
  solver->join = join;
  MArrayInit(solver->nodes);
  MArrayInit(solver->components);
  solver->init_cost = ZorSolnCost(soln);
  // With the invariant, no kept leaf may have more matching defects than the present solution.
  solver->defect_limit = resource_invariant ? ZorRprDefects(soln) : INT_MAX;
  solver->visit_count = 0;

  /* the first part graph: one node per task of either resource */
  graph = ZorPartGraphMake(&ZorRprFirstPartGraphRelFn);
  ZorRprAddTaskNodes(solver, graph, r1);
  ZorRprAddTaskNodes(solver, graph, r2);
  ZorPartGraphFindConnectedComponents(graph);
  for( i = 0; i < ZorPartGraphComponentCount(graph); i++ )
  {
    gc = ZorPartGraphComponent(graph, i);
    ZorPartGraphComponentFindParts(gc);
    // When the component splits in two, each side is folded into a new part node. The component is
    // symmetric only if both ways are open, the workloads and busy times are equal, and both parts
    // are P-symmetrical.
    if( ZorPartGraphComponentParts(gc, &gp0, &gp1) )
    {
      for( j = 0; j < 2; j++ )
      {
        ZOR_PART_GRAPH_PART gp = (j == 0 ? gp0 : gp1);
        part[j] = ZorRprNodeMake(solver);
        for( k = 0; k < ZorPartGraphPartNodeCount(gp); k++ )
          ZorRprNodeMerge(part[j], (ZOR_RPR_NODE) ZorPartGraphPartNode(gp, k));
      }
      c = ZorRprComponentMake(solver, part[0], part[1]);
      ZorRprComponentSetAssign(c);
      c->symmetric = c->way_count == 2 &&
        part[0]->workload == part[1]->workload &&
        LSetEqual(part[0]->busy_times, part[1]->busy_times) &&
        ZorRprNodeIsPSymmetrical(part[0]) && ZorRprNodeIsPSymmetrical(part[1]);
    }
    else
    {
      // When the component cannot be split, everything goes into one part. The component keeps
      // way_count 0, so its tasks are never unassigned and stay where they are.
      part[0] = ZorRprNodeMake(solver);
      for( k = 0; k < ZorPartGraphComponentNodeCount(gc); k++ )
        ZorRprNodeMerge(part[0],
          (ZOR_RPR_NODE) ZorPartGraphComponentNode(gc, k));
      ZorRprComponentMake(solver, part[0], NULL);
    }
  }
  ZorPartGraphDelete(graph);

  /* the second part graph: merging linked components */
  graph = ZorPartGraphMake(&ZorRprSecondPartGraphRelFn);
  // Each part of each component becomes one node of the second graph.
  MArrayForEach(solver->components, c, i)
  {
    MAssert(c->parts[0] != NULL,
      "ZorRprGraphRemoveSymmetries internal error 1");
    ZorPartGraphAddNode(graph, c->parts[0]);
    if( c->parts[1] != NULL )
      ZorPartGraphAddNode(graph, c->parts[1]);
  }
  ZorPartGraphFindConnectedComponents(graph);
  for( i = 0; i < ZorPartGraphComponentCount(graph); i++ )
    ZorRprComponentsMerge(solver, ZorPartGraphComponent(graph, i));
  ZorPartGraphDelete(graph);
  MArraySort(solver->components, &ZorRprComponentAvailAsstsCmp);

  /* the search, from the present state as the best so far */
  solver->best_mark = ZorMarkBegin(soln);
  ZorMarkAddBestPath(solver->best_mark, 1);
  MAssert(ZorMarkPathCount(solver->best_mark) == 1,
    "ZorResourcePairReassign internal error 1");
  // Unassignment happens inside best_mark, so ZorMarkUndo below reverses it. parts[1] is
  // unassigned before parts[0], the reverse of the search's order.
  MArrayForEach(solver->components, c, i)
    if( c->way_count > 0 )
    {
      if( c->parts[1] != NULL )
        ZorRprNodeUnAssign(c->parts[1]);
      ZorRprNodeUnAssign(c->parts[0]);
    }
  // Skips the way-less components, which the sort put first.
  for( i = 0; i < MArraySize(solver->components) &&
       MArrayGet(solver->components, i)->way_count == 0;
       i++ )
    ;
  ZorRprGraphTreeSearch(solver, i);
  *truncated = solver->visit_count >= ZOR_RPR_VISIT_LIMIT;

  /* the best path */
  MAssert(ZorMarkPathCount(solver->best_mark) == 1,
    "ZorResourcePairReassign internal error 2");
  // Returns to the starting state, replays the kept path, and ends the mark without undo so the
  // path stands.
  ZorMarkUndo(solver->best_mark);
  ZorPathRedo(ZorMarkPath(solver->best_mark, 0));
  ZorMarkEnd(solver->best_mark, false);
  MAssert(ZorCostCmp(ZorSolnCost(soln), solver->init_cost) <= 0,
    "ZorResourcePairReassign internal error 3");
  res = ZorCostCmp(ZorSolnCost(soln), solver->init_cost) < 0;

  // solver->nodes holds merged-away nodes too, so every node is freed here. The components array
  // holds only those that survived merging, as merged ones were freed then.
  MArrayForEach(solver->nodes, node, i)
    ZorRprNodeFree(node);
  MArrayFree(solver->nodes);
  MArrayForEach(solver->components, c, i)
    free(c);
  MArrayFree(solver->components);
  return res;
}

// Wrapper that discards the truncation flag.
bool ZorResourcePairReassign(ZOR_SOLN soln, ZOR_RESOURCE r1, ZOR_RESOURCE r2,
  bool resource_invariant, bool join)
{
  bool truncated;
  return ZorResourcePairDoReassign(soln, r1, r2, resource_invariant, join,
    &truncated);
}

/*****************************************************************************/
/*                                                                           */
/*  Choosing the pairs                                                       */
/*                                                                           */
/*****************************************************************************/

void ZorIncStats(ZOR_OPTIONS options, bool success, bool truncated)
{
  // Counts every call, and also each success and each truncation.
  ZorOptionsSetResourcePairCalls(options,
    ZorOptionsResourcePairCalls(options) + 1);
  if( success )
    ZorOptionsSetResourcePairSuccesses(options,
      ZorOptionsResourcePairSuccesses(options) + 1);
  if( truncated )
    ZorOptionsSetResourcePairTruncs(options,
      ZorOptionsResourcePairTruncs(options) + 1);
}

// Tries each unordered pair once with join off; a group of 4 resources gives 6 calls. Returns true
// if any call lowered the cost.
bool ZorResourceGroupResourcePairRepairAll(ZOR_RESOURCE_GROUP rg, ZOR_SOLN soln,
  ZOR_OPTIONS options)
{
  int i, j;
  bool res = false, success, truncated;
  for( i = 0; i < ZorResourceGroupResourceCount(rg); i++ )
    for( j = i + 1; j < ZorResourceGroupResourceCount(rg); j++ )
    {
      success = ZorResourcePairDoReassign(soln, ZorResourceGroupResource(rg, i),
        ZorResourceGroupResource(rg, j), ZorOptionsResourceInvariant(options),
        false, &truncated);
      ZorIncStats(options, success, truncated);
      if( success )
        res = true;
    }
  return res;
}

/* the pairs of the resources of each defective avoid split assignments
   monitor, again from the first after each success */
static bool ZorResourceTypeAvoidSplitPairRepair(ZOR_RESOURCE_TYPE rt,
  ZOR_TASKING tasking, ZOR_OPTIONS options)
{
  ZOR_SOLN soln = ZorTaskingSoln(tasking);
  MArray(ZOR_MONITOR) monitors;
  ZOR_TASK task;
  ZOR_EVENT_RESOURCE er;
  ZOR_MONITOR m;
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR asm_;
  int i, j, k, pos;
  bool res = false, success, truncated, again;
  MArrayInit(monitors);
  // Gathers each distinct avoid split assignments monitor of positive cost reached from tasks of
  // resource type rt.
  for( i = 0; i < ZorTaskingTaskCount(tasking); i++ )
  {
    task = ZorTaskingTask(tasking, i);
    er = ZorTaskEventResource(task);
    if( er == NULL || ZorEventResourceResourceType(er) != rt )
      continue;
    for( j = 0; j < ZorSolnEventResourceMonitorCount(soln, er); j++ )
    {
      m = ZorSolnEventResourceMonitor(soln, er, j);
      if( ZorMonitorTag(m) == ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG &&
        ZorMonitorCost(m) > 0 && !MArrayContains(monitors, m, &pos) )
        MArrayAddLast(monitors, m);
    }
  }
  MArrayForEach(monitors, m, i)
  {
    asm_ = (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m;
    // After a success the pair scan restarts from the first pair; it stops after a full pass with
    // no success, and each success is a strict cost drop.
    do
    {
      again = false;
      for( j = 0;
           !again && j < ZorAvoidSplitAssignmentsMonitorResourceCount(asm_);
           j++ )
        for( k = j + 1;
             !again && k < ZorAvoidSplitAssignmentsMonitorResourceCount(asm_);
             k++ )
        {
          success = ZorResourcePairDoReassign(soln,
            ZorAvoidSplitAssignmentsMonitorResource(asm_, j),
            ZorAvoidSplitAssignmentsMonitorResource(asm_, k),
            ZorOptionsResourceInvariant(options), true, &truncated);
          ZorIncStats(options, success, truncated);
          if( success )
            res = again = true;
        }
    } while( again );
  }
  MArrayFree(monitors);
  return res;
}

bool ZorResourceTypeResourcePairRepair(ZOR_RESOURCE_TYPE rt,
  ZOR_TASKING tasking, ZOR_OPTIONS options)
{
  ZOR_SOLN soln = ZorTaskingSoln(tasking);
  int i;
  bool res = false;
  // 0 does nothing, 1 repairs avoid split pairs, 2 works per partition when there are partitions
  // and otherwise on the whole type, and 3 always works on the whole type.
  switch( ZorOptionsResourcePair(options) )
  {
    case 0:
      return false;

    case 1:
      return ZorResourceTypeAvoidSplitPairRepair(rt, tasking, options);

    case 2:
      if( ZorResourceTypeHasPartitions(rt) )
      {
        for( i = 0; i < ZorResourceTypePartitionCount(rt); i++ )
          if( ZorResourceGroupResourcePairRepairAll(
                ZorResourceTypePartition(rt, i), soln, options) )
            res = true;
        return res;
      }
      return ZorResourceGroupResourcePairRepairAll(
        ZorResourceTypeFullResourceGroup(rt), soln, options);

    case 3:
      return ZorResourceGroupResourcePairRepairAll(
        ZorResourceTypeFullResourceGroup(rt), soln, options);

    default:
      MAssert(false,
        "ZorResourceTypeResourcePairRepair: illegal resource_pair");
      return false;
  }
}

bool ZorResourcePairRepair(ZOR_TASKING tasking, ZOR_OPTIONS options)
{
  ZOR_RESOURCE_TYPE rt = ZorTaskingResourceType(tasking);
  ZOR_INSTANCE ins;
  int i;
  bool res = false;
  // A tasking without a resource type is handled one resource type of the instance at a time.
  if( rt != NULL )
    return ZorResourceTypeResourcePairRepair(rt, tasking, options);
  ins = ZorSolnInstance(ZorTaskingSoln(tasking));
  for( i = 0; i < ZorInstanceResourceTypeCount(ins); i++ )
    if( ZorResourceTypeResourcePairRepair(ZorInstanceResourceType(ins, i),
          tasking, options) )
      res = true;
  return res;
}
