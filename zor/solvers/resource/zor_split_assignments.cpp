/*
 * zor_split_assignments.cpp - assigning the unassigned tasks of a tasking
 * whose type has avoid split assignments constraints, as few different
 * resources to each group of related tasks as can be managed.
 *
 * Each unassigned task, with the followers fixed to it (released here),
 * makes a task set.  Every task node keeps the resources it could take
 * (its candidates, each an assignment that adds no matching defect and
 * strictly lowers the cost) and every resource node the task nodes that
 * could take it.  Forced assignments (a node with one candidate, longest
 * task first) come first; then each set extends the resources it already
 * uses; then, for at most a few rounds, the sets are divided into classes
 * of nodes linked by shared candidates, and each set is given the one
 * resource, or failing that the pair of resources, that serves it whole at
 * the least cost.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

// Upper bound on the partition-and-assign rounds of ZorFindSplitResourceAssignments; the loop
// there also stops as soon as no task set is left, so fewer rounds may run.
#define ZOR_SPLIT_MAX_ROUNDS 6

typedef struct zor_split_solver_rec *ZOR_SPLIT_SOLVER;
typedef struct zor_split_resource_node_rec *ZOR_SPLIT_RESOURCE_NODE;
typedef struct zor_split_task_set_rec *ZOR_SPLIT_TASK_SET;
typedef struct zor_split_task_node_rec *ZOR_SPLIT_TASK_NODE;

// State for one call of ZorFindSplitResourceAssignments, held on its stack: every resource node,
// every live task set, and forced_queue, which holds the task nodes left with exactly one
// candidate, ordered by ZorTaskNodeKey.
struct zor_split_solver_rec {
  ZOR_TASKING tasking;
  MArray(ZOR_SPLIT_RESOURCE_NODE) resource_nodes;
  MArray(ZOR_SPLIT_TASK_SET) task_sets;
  ZOR_PRIQUEUE forced_queue;
};

// One per resource considered; task_nodes lists the task nodes that have this node among their
// candidates, kept as the mirror of tn->candidates by ZorSplitAddCandidate and
// ZorSplitDeleteCandidate.
struct zor_split_resource_node_rec {
  ZOR_SPLIT_SOLVER solver;
  ZOR_RESOURCE resource;
  MArray(ZOR_SPLIT_TASK_NODE) task_nodes;
};

// A group of task nodes to be served by few resources; candidates is the union of its nodes'
// candidates when built and may hold stale entries until ZorTaskSetTrimCandidates runs; assigned
// lists, without repeats, the resource nodes already given to some node of the set.
struct zor_split_task_set_rec {
  ZOR_SPLIT_SOLVER solver;
  MArray(ZOR_SPLIT_TASK_NODE) task_nodes;
  MArray(ZOR_SPLIT_RESOURCE_NODE) candidates;
  MArray(ZOR_SPLIT_RESOURCE_NODE) assigned;
};

// queue_index is 0 while the node is outside forced_queue and positive while inside, as the
// callers test; class_link is used only inside ZorTaskSetPartitionOne as a parent pointer, NULL
// marking a class root.
struct zor_split_task_node_rec {
  ZOR_SPLIT_TASK_SET task_set;
  ZOR_TASK task;
  int queue_index;
  MArray(ZOR_SPLIT_RESOURCE_NODE) candidates;
  ZOR_SPLIT_TASK_NODE class_link;
};

// Zero when the solution has no matching, so every defect test below reduces to comparing zero
// with zero and only the cost decides.
static int ZorSplitDefects(ZOR_SOLN soln)
{
  return ZorSolnHasMatching(soln) ? ZorSolnMatchingDefectCount(soln) : 0;
}

/*****************************************************************************/
/*                                                                           */
/*  The forced-assignment queue's callbacks                                  */
/*                                                                           */
/*****************************************************************************/

static int64_t ZorTaskNodeKey(void *entry)
{
  // The key is the negated duration, so with FindMin taking the smallest key a task of duration 4
  // (key -4) is served before one of duration 2 (key -2): longest forced task first.
  return -(int64_t) ZorTaskDuration(((ZOR_SPLIT_TASK_NODE) entry)->task);
}

// This callback and the next let the queue record each entry's position, which
// ZorPriQueueDeleteEntry needs to take out a node from the middle.
static int ZorTaskNodeIndex(void *entry)
{
  return ((ZOR_SPLIT_TASK_NODE) entry)->queue_index;
}

static void ZorTaskNodeSetIndex(void *entry, int index)
{
  ((ZOR_SPLIT_TASK_NODE) entry)->queue_index = index;
}

/*****************************************************************************/
/*                                                                           */
/*  Trial assignments                                                        */
/*                                                                           */
/*****************************************************************************/

/* true when assigning r to task is accepted, adds no matching defect and
   strictly lowers the cost; the assignment is taken back */
bool ZorTaskNodeAssignable(ZOR_TASK task, ZOR_RESOURCE r)
{
  // Tests r on task without keeping it: the assignment, if accepted, is undone at once, and the
  // matching work is bracketed by the mark begin and end calls.
  ZOR_SOLN soln = ZorTaskSoln(task);
  zor_cost init_cost, cost;
  int init_defects, defects;
  bool res = false;
  ZorSolnMatchingMarkBegin(soln);
  init_cost = ZorSolnCost(soln);
  init_defects = ZorSplitDefects(soln);
  if( ZorTaskAssignResource(task, r) )
  {
    cost = ZorSolnCost(soln);
    defects = ZorSplitDefects(soln);
    MAssert(ZorTaskUnAssignResource(task),
      "ZorTaskNodeAssignable internal error");
    // With an initial cost of 10 and 2 defects, a trial giving cost 8 and 2 defects passes; cost
    // 10 fails because the drop must be strict, and 3 defects fail whatever the cost.
    res = defects <= init_defects && ZorCostCmp(cost, init_cost) < 0;
  }
  ZorSolnMatchingMarkEnd(soln, true);
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Candidates                                                               */
/*                                                                           */
/*****************************************************************************/

static void ZorSplitAddCandidate(ZOR_SPLIT_TASK_NODE tn,
  ZOR_SPLIT_RESOURCE_NODE rn)
{
  // Both sides are updated together so that the two lists stay mirror images; the forced queue is
  // not touched here.
  MArrayAddLast(tn->candidates, rn);
  MArrayAddLast(rn->task_nodes, tn);
}

/* drops rn from tn's candidates, keeping the queue membership right */
static void ZorTaskNodeDeleteResourceNode(ZOR_SPLIT_TASK_NODE tn,
  ZOR_SPLIT_RESOURCE_NODE rn)
{
  // Keeps forced_queue in step with the candidate count: going from 3 to 2 changes nothing, from 2
  // to 1 makes the node forced and queues it, from 1 to 0 takes it out if queued.
  ZOR_PRIQUEUE queue = tn->task_set->solver->forced_queue;
  MAssert(MArrayRemove(tn->candidates, rn),
    "ZorTaskNodeDeleteResourceNode internal error");
  if( MArraySize(tn->candidates) == 1 )
    ZorPriQueueInsert(queue, tn);
  else if( MArraySize(tn->candidates) == 0 && tn->queue_index > 0 )
    ZorPriQueueDeleteEntry(queue, tn);
}

// Only the resource side; callers pair it with ZorTaskNodeDeleteResourceNode.
static void ZorResourceNodeDeleteTaskNode(ZOR_SPLIT_RESOURCE_NODE rn,
  ZOR_SPLIT_TASK_NODE tn)
{
  MAssert(MArrayRemove(rn->task_nodes, tn),
    "ZorResourceNodeDeleteTaskNode internal error");
}

/* both directions */
static void ZorSplitDeleteCandidate(ZOR_SPLIT_TASK_NODE tn,
  ZOR_SPLIT_RESOURCE_NODE rn)
{
  // The resource side goes first; the task side then may queue or dequeue tn as its count changes.
  ZorResourceNodeDeleteTaskNode(rn, tn);
  ZorTaskNodeDeleteResourceNode(tn, rn);
}

// Taking the last candidate each time empties the list; passing through one candidate may queue
// the node briefly, and reaching zero takes it out again, so a node emptied here ends outside the
// queue.
static void ZorSplitDeleteAllCandidates(ZOR_SPLIT_TASK_NODE tn)
{
  while( MArraySize(tn->candidates) > 0 )
    ZorSplitDeleteCandidate(tn, MArrayLast(tn->candidates));
}

/* the real assignment of rn's resource to tn's task, kept only when it is
   accepted, adds no defect and lowers the cost strictly */
static bool ZorTaskNodeAssign(ZOR_SPLIT_TASK_NODE tn,
  ZOR_SPLIT_RESOURCE_NODE rn)
{
  // The same test as ZorTaskNodeAssignable, but a success is kept and the bookkeeping follows: tn
  // loses all its candidates and rn's other task nodes are retested against the changed solution.
  ZOR_SOLN soln = ZorTaskSoln(tn->task);
  ZOR_SPLIT_TASK_NODE tn2;
  zor_cost init_cost;
  int init_defects, i;
  int pos;
  init_cost = ZorSolnCost(soln);
  init_defects = ZorSplitDefects(soln);
  if( !ZorTaskAssignResource(tn->task, rn->resource) )
    return false;
  if( ZorSplitDefects(soln) > init_defects ||
    ZorCostCmp(ZorSolnCost(soln), init_cost) >= 0 )
  {
    MAssert(ZorTaskUnAssignResource(tn->task),
      "ZorTaskNodeAssign internal error");
    return false;
  }

  /* the node is done; other nodes of rn may have lost it */
  ZorSplitDeleteAllCandidates(tn);
  // Backwards because a failed retest removes tn2 from rn->task_nodes; the size guard skips an
  // index already past the shrunken list.
  for( i = MArraySize(rn->task_nodes) - 1; i >= 0; i-- )
  {
    if( i >= MArraySize(rn->task_nodes) )
      continue;
    tn2 = MArrayGet(rn->task_nodes, i);
    if( !ZorTaskNodeAssignable(tn2->task, rn->resource) )
      ZorSplitDeleteCandidate(tn2, rn);
  }
  // Recorded once per set so that ZorSplitExtendSets can offer the set's own resources to its
  // remaining nodes.
  if( !MArrayContains(tn->task_set->assigned, rn, &pos) )
    MArrayAddLast(tn->task_set->assigned, rn);
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Task nodes, task sets and resource nodes                                 */
/*                                                                           */
/*****************************************************************************/

static ZOR_SPLIT_TASK_NODE ZorTaskNodeMake(ZOR_SPLIT_TASK_SET ts, ZOR_TASK task)
{
  // A fresh node belongs to ts but is not yet in its list, is outside the queue (index 0) and has
  // no candidates or class link.
  ZOR_SPLIT_TASK_NODE res =
    (ZOR_SPLIT_TASK_NODE) malloc(sizeof(struct zor_split_task_node_rec));
  MAssert(res != NULL, "ZorFindSplitResourceAssignments: out of memory");
  res->task_set = ts;
  res->task = task;
  res->queue_index = 0;
  MArrayInit(res->candidates);
  res->class_link = NULL;
  return res;
}

// The set is added to the solver at once, so a caller that gives it up must use ZorTaskSetFree to
// take it out again.
static ZOR_SPLIT_TASK_SET ZorTaskSetMake(ZOR_SPLIT_SOLVER solver)
{
  ZOR_SPLIT_TASK_SET res =
    (ZOR_SPLIT_TASK_SET) malloc(sizeof(struct zor_split_task_set_rec));
  MAssert(res != NULL, "ZorFindSplitResourceAssignments: out of memory");
  res->solver = solver;
  MArrayInit(res->task_nodes);
  MArrayInit(res->candidates);
  MArrayInit(res->assigned);
  MArrayAddLast(solver->task_sets, res);
  return res;
}

// Only sets the back pointer and appends; the node is not removed from any earlier set's list,
// which ZorTaskSetPartitionOne handles by freeing the old set.
static void ZorTaskSetAddTaskNode(ZOR_SPLIT_TASK_SET ts, ZOR_SPLIT_TASK_NODE tn)
{
  tn->task_set = ts;
  MArrayAddLast(ts->task_nodes, tn);
}

/* task and, recursively, the tasks assigned to it, released from it; a
   task of no meet is deleted, the others join the tasking */
static void ZorTaskSetAddTaskNodes(ZOR_SPLIT_TASK_SET ts, ZOR_TASK task,
  ZOR_TASKING tasking)
{
  // Depth first: each follower is unfixed, unassigned and expanded before the task itself, so
  // followers precede the task they followed in ts->task_nodes.
  ZOR_TASK follower;
  ZOR_TASKING old;
  // Each pass takes follower 0; the loop ends only because unassigning takes that follower off the
  // task's list.
  while( ZorTaskAssignedToCount(task) > 0 )
  {
    follower = ZorTaskAssignedTo(task, 0);
    ZorTaskAssignUnFix(follower);
    MAssert(ZorTaskUnAssign(follower), "ZorTaskSetAddTaskNodes internal error");
    ZorTaskSetAddTaskNodes(ts, follower, tasking);
  }
  // A task with no meet gets no node and is deleted; a kept task is moved into tasking if it
  // belongs to another tasking or to none.
  if( ZorTaskMeet(task) == NULL )
    ZorTaskDelete(task);
  else
  {
    ZorTaskSetAddTaskNode(ts, ZorTaskNodeMake(ts, task));
    old = ZorTaskTasking(task);
    if( old != tasking )
    {
      if( old != NULL )
        ZorTaskingDeleteTask(old, task);
      ZorTaskingAddTask(tasking, task);
    }
  }
}

/* removes tn from its candidates' lists and from its set, and frees it */
static void ZorTaskNodeDelete(ZOR_SPLIT_TASK_NODE tn)
{
  // Candidates go first, in both directions and with queue upkeep, so no resource node keeps a
  // pointer to the freed node.
  ZorSplitDeleteAllCandidates(tn);
  MAssert(MArrayRemove(tn->task_set->task_nodes, tn),
    "ZorTaskSetDeleteTaskNode internal error");
  MArrayFree(tn->candidates);
  free(tn);
}

/* frees ts (not its nodes) after taking it out of the solver */
static void ZorTaskSetFree(ZOR_SPLIT_TASK_SET ts)
{
  // Frees the set record and arrays only; its task nodes survive, which lets
  // ZorTaskSetPartitionOne hand them to the new classes first.
  MAssert(MArrayRemove(ts->solver->task_sets, ts),
    "ZorSplitSolverDeleteTaskSet internal error");
  MArrayFree(ts->task_nodes);
  MArrayFree(ts->candidates);
  MArrayFree(ts->assigned);
  free(ts);
}

// Deletes every node of the set, then the set.
static void ZorTaskSetDelete(ZOR_SPLIT_TASK_SET ts)
{
  while( MArraySize(ts->task_nodes) > 0 )
    ZorTaskNodeDelete(MArrayLast(ts->task_nodes));
  ZorTaskSetFree(ts);
}

// Backwards because deletion shifts the list; a node goes when its task already has a resource or
// it has no candidate left.
static void ZorTaskSetDeleteUselessTaskNodes(ZOR_SPLIT_TASK_SET ts)
{
  ZOR_SPLIT_TASK_NODE tn;
  int i;
  for( i = MArraySize(ts->task_nodes) - 1; i >= 0; i-- )
  {
    tn = MArrayGet(ts->task_nodes, i);
    if( ZorTaskAsstResource(tn->task) != NULL ||
      MArraySize(tn->candidates) == 0 )
      ZorTaskNodeDelete(tn);
  }
}

// Total duration of the set's tasks, e.g. tasks of 2, 3 and 1 give 6; used to rank sets.
static int ZorTaskSetDuration(ZOR_SPLIT_TASK_SET ts)
{
  ZOR_SPLIT_TASK_NODE tn;
  int i, res = 0;
  MArrayForEach(ts->task_nodes, tn, i)
    res += ZorTaskDuration(tn->task);
  return res;
}

static ZOR_SPLIT_RESOURCE_NODE ZorResourceNodeMake(ZOR_SPLIT_SOLVER solver,
  ZOR_RESOURCE r)
{
  ZOR_SPLIT_RESOURCE_NODE res = (ZOR_SPLIT_RESOURCE_NODE) malloc(
    sizeof(struct zor_split_resource_node_rec));
  MAssert(res != NULL, "ZorFindSplitResourceAssignments: out of memory");
  res->solver = solver;
  res->resource = r;
  MArrayInit(res->task_nodes);
  return res;
}

static void ZorSplitSolverAddResourceNode(ZOR_SPLIT_SOLVER solver,
  ZOR_SPLIT_RESOURCE_NODE rn)
{
  MArrayAddLast(solver->resource_nodes, rn);
}

static void ZorResourceNodeDelete(ZOR_SPLIT_RESOURCE_NODE rn)
{
  ZOR_SPLIT_TASK_NODE tn;
  MAssert(MArrayRemove(rn->solver->resource_nodes, rn),
    "ZorSplitSolverDeleteResourceNode internal error");
  while( MArraySize(rn->task_nodes) > 0 )
  {
    tn = MArrayRemoveLast(rn->task_nodes);
    ZorTaskNodeDeleteResourceNode(tn, rn);
  }
  MArrayFree(rn->task_nodes);
  free(rn);
}

/*****************************************************************************/
/*                                                                           */
/*  Comparators                                                              */
/*                                                                           */
/*****************************************************************************/

static int ZorResourceNodeIncreasingTaskNodesCmp(const void *t1, const void *t2)
{
  // Resource nodes wanted by fewer task nodes come first, ties by instance index; a node with 2
  // task nodes sorts before one with 5.
  ZOR_SPLIT_RESOURCE_NODE rn1 = *(ZOR_SPLIT_RESOURCE_NODE *) t1;
  ZOR_SPLIT_RESOURCE_NODE rn2 = *(ZOR_SPLIT_RESOURCE_NODE *) t2;
  if( MArraySize(rn1->task_nodes) != MArraySize(rn2->task_nodes) )
    return MArraySize(rn1->task_nodes) - MArraySize(rn2->task_nodes);
  return ZorResourceInstanceIndex(rn1->resource) -
    ZorResourceInstanceIndex(rn2->resource);
}

// Larger total duration first: durations 6 and 4 give 4 - 6 = -2, so the set of 6 leads; on equal
// durations an empty set sorts first, else the lower soln index of the first task.
static int ZorTaskSetDecreasingDurationCmp(const void *t1, const void *t2)
{
  ZOR_SPLIT_TASK_SET ts1 = *(ZOR_SPLIT_TASK_SET *) t1;
  ZOR_SPLIT_TASK_SET ts2 = *(ZOR_SPLIT_TASK_SET *) t2;
  int d1 = ZorTaskSetDuration(ts1), d2 = ZorTaskSetDuration(ts2);
  if( d1 != d2 )
    return d2 - d1;
  if( MArraySize(ts1->task_nodes) == 0 || MArraySize(ts2->task_nodes) == 0 )
    return MArraySize(ts1->task_nodes) - MArraySize(ts2->task_nodes);
  return ZorTaskSolnIndex(MArrayFirst(ts1->task_nodes)->task) -
    ZorTaskSolnIndex(MArrayFirst(ts2->task_nodes)->task);
}

/*****************************************************************************/
/*                                                                           */
/*  Forced assignments and completed sets                                    */
/*                                                                           */
/*****************************************************************************/

static void ZorClearForcedAssts(ZOR_PRIQUEUE queue)
{
  // Each pass serves the longest forced node; success empties its candidates and failure deletes
  // its only one, so either way it leaves the queue, while retests in ZorTaskNodeAssign may queue
  // others.
  ZOR_SPLIT_TASK_NODE tn;
  ZOR_SPLIT_RESOURCE_NODE rn;
  while( !ZorPriQueueEmpty(queue) )
  {
    tn = (ZOR_SPLIT_TASK_NODE) ZorPriQueueFindMin(queue);
    // A queued node is expected to hold exactly one candidate, as ZorTaskNodeDeleteResourceNode
    // maintains.
    MAssert(MArraySize(tn->candidates) == 1,
      "ZorClearForcedAssts internal error");
    rn = MArrayFirst(tn->candidates);
    if( !ZorTaskNodeAssign(tn, rn) )
      ZorSplitDeleteCandidate(tn, rn);
  }
}

/* drops the candidates of tn that no longer pass the test; false when
   tn's task is unassigned and keeps a candidate */
static bool ZorTaskNodeComplete(ZOR_SPLIT_TASK_NODE tn)
{
  // An assigned node is done and must have had its candidates cleared by ZorTaskNodeAssign; an
  // unassigned one has each candidate retested and counts as complete only when none survive.
  ZOR_SPLIT_RESOURCE_NODE rn;
  int i;
  if( ZorTaskAsstResource(tn->task) != NULL )
  {
    MAssert(MArraySize(tn->candidates) == 0,
      "ZorTaskNodeComplete internal error");
    return true;
  }
  for( i = MArraySize(tn->candidates) - 1; i >= 0; i-- )
  {
    // Retest deletions shrink the list, so the guard skips an index now past its end.
    if( i >= MArraySize(tn->candidates) )
      continue;
    rn = MArrayGet(tn->candidates, i);
    if( !ZorTaskNodeAssignable(tn->task, rn->resource) )
      ZorSplitDeleteCandidate(tn, rn);
  }
  return MArraySize(tn->candidates) == 0;
}

// A set goes when every node is complete; the loop does not stop at the first incomplete node, so
// all nodes are retested and pruned.
static void ZorRemoveCompletedTaskSets(ZOR_SPLIT_SOLVER solver)
{
  ZOR_SPLIT_TASK_SET ts;
  ZOR_SPLIT_TASK_NODE tn;
  int i, j;
  bool complete;
  for( i = MArraySize(solver->task_sets) - 1; i >= 0; i-- )
  {
    ts = MArrayGet(solver->task_sets, i);
    complete = true;
    MArrayForEach(ts->task_nodes, tn, j)
      if( !ZorTaskNodeComplete(tn) )
        complete = false;
    if( complete )
      ZorTaskSetDelete(ts);
  }
  // Pruning may have left nodes with a single candidate, so forced assignments are made before
  // returning.
  ZorClearForcedAssts(solver->forced_queue);
}

/*****************************************************************************/
/*                                                                           */
/*  Partitioning the task sets into classes                                  */
/*                                                                           */
/*****************************************************************************/

static ZOR_SPLIT_TASK_NODE ZorTaskNodeClassRoot(ZOR_SPLIT_TASK_NODE tn)
{
  // Follows parent links up to the root; there is no path compression.
  while( tn->class_link != NULL )
    tn = tn->class_link;
  return tn;
}

// Groups the nodes of ts into classes linked by shared candidates, counting only links to nodes of
// ts itself; with two or more classes ts is replaced by one new set per class, otherwise only the
// links are cleared.
static void ZorTaskSetPartitionOne(ZOR_SPLIT_TASK_SET ts)
{
  ZOR_SPLIT_SOLVER solver = ts->solver;
  ZOR_SPLIT_TASK_NODE tn, tn2, root, root2;
  ZOR_SPLIT_RESOURCE_NODE rn;
  ZOR_SPLIT_TASK_SET cls;
  MArray(ZOR_SPLIT_TASK_NODE) roots;
  int i, j, k, pos;

  /* classes: nodes linked through shared candidates */
  MArrayForEach(ts->task_nodes, tn, i)
    tn->class_link = NULL;
  // tn meets itself in rn->task_nodes, but then the roots are equal and nothing is linked.
  MArrayForEach(ts->task_nodes, tn, i)
    MArrayForEach(tn->candidates, rn, j)
      MArrayForEach(rn->task_nodes, tn2, k)
        if( tn2->task_set == ts )
        {
          root = ZorTaskNodeClassRoot(tn);
          root2 = ZorTaskNodeClassRoot(tn2);
          if( root != root2 )
            root2->class_link = root;
        }
  MArrayInit(roots);
  MArrayForEach(ts->task_nodes, tn, i)
    if( tn->class_link == NULL )
      MArrayAddLast(roots, tn);
  // For example nodes A and B sharing resource r1 and node C holding only r2 give two roots, so ts
  // becomes the classes {A, B} and {C}.
  if( MArraySize(roots) >= 2 )
  {
    MArrayForEach(roots, root, i)
    {
      cls = ZorTaskSetMake(solver);
      // The root goes in through ZorTaskSetAddTaskNode; the other members are appended directly,
      // and the loop below sets task_set for all of them.
      ZorTaskSetAddTaskNode(cls, root);
      MArrayForEach(ts->task_nodes, tn, j)
        if( tn != root && ZorTaskNodeClassRoot(tn) == root )
          MArrayAddLast(cls->task_nodes, tn);
      // Each class inherits the resources ts already used, so ZorSplitExtendSets can still offer
      // them; its candidates are the union of its members' candidates.
      MArrayAppend(cls->assigned, ts->assigned);
      MArrayForEach(cls->task_nodes, tn, j)
      {
        tn->task_set = cls;
        MArrayForEach(tn->candidates, rn, k)
          if( !MArrayContains(cls->candidates, rn, &pos) )
            MArrayAddLast(cls->candidates, rn);
      }
    }
    // Links are cleared only after every class is built, since ZorTaskNodeClassRoot is needed
    // throughout.
    MArrayForEach(ts->task_nodes, tn, i)
      tn->class_link = NULL;
    ZorTaskSetFree(ts);
  }
  else
    MArrayForEach(ts->task_nodes, tn, i)
      tn->class_link = NULL;
  MArrayFree(roots);
}

static void ZorTaskSetPartition(ZOR_SPLIT_SOLVER solver)
{
  ZOR_SPLIT_TASK_SET ts;
  int i;
  // The index advances only when the set count is unchanged: a deleted set shifts the next one
  // into i, and a split removes ts and appends at least two classes, visited later, each then
  // finding one root and staying put.
  for( i = 0; i < MArraySize(solver->task_sets); )
  {
    ts = MArrayGet(solver->task_sets, i);
    ZorTaskSetDeleteUselessTaskNodes(ts);
    if( MArraySize(ts->task_nodes) == 0 )
      ZorTaskSetDelete(ts);
    else
    {
      int before = MArraySize(solver->task_sets);
      ZorTaskSetPartitionOne(ts);
      if( MArraySize(solver->task_sets) == before )
        i++;
      /* otherwise ts was replaced by classes appended at the end */
    }
  }
}

/* ts's candidates, trimmed to those some node of ts still has */
static void ZorTaskSetTrimCandidates(ZOR_SPLIT_TASK_SET ts)
{
  ZOR_SPLIT_RESOURCE_NODE rn;
  ZOR_SPLIT_TASK_NODE tn;
  int i, j, pos;
  bool used;
  // Backwards because entries are deleted in place; a resource node stays only while some node of
  // ts still lists it.
  for( i = MArraySize(ts->candidates) - 1; i >= 0; i-- )
  {
    rn = MArrayGet(ts->candidates, i);
    used = false;
    MArrayForEach(ts->task_nodes, tn, j)
      if( MArrayContains(tn->candidates, rn, &pos) )
      {
        used = true;
        break;
      }
    if( !used )
      MArrayDeleteAndShift(ts->candidates, i);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  One resource, or two, for a whole set                                    */
/*                                                                           */
/*****************************************************************************/

/* gives r to every unassigned task of ts in node order, each assignment
   strictly lowering the cost and the defects not passing init_defects */
static bool ZorTaskSetTryOne(ZOR_SPLIT_TASK_SET ts, ZOR_RESOURCE r,
  ZOR_SOLN soln, int init_defects)
{
  // Each unassigned node in turn must take r with a strict cost drop over the cost just before it
  // and with defects still within init_defects; assignments already made are left in place on
  // failure, for the caller's mark to undo.
  ZOR_SPLIT_TASK_NODE tn;
  zor_cost cost;
  int i;
  MArrayForEach(ts->task_nodes, tn, i)
    if( ZorTaskAsstResource(tn->task) == NULL )
    {
      cost = ZorSolnCost(soln);
      if( !ZorTaskAssignResource(tn->task, r) ||
        ZorCostCmp(ZorSolnCost(soln), cost) >= 0 ||
        ZorSplitDefects(soln) > init_defects )
        return false;
    }
  return true;
}

static bool ZorTaskSetAssign(ZOR_SPLIT_TASK_SET ts)
{
  ZOR_SOLN soln = ZorTaskingSoln(ts->solver->tasking);
  ZOR_SPLIT_RESOURCE_NODE rn, best = NULL;
  ZOR_SPLIT_TASK_NODE tn;
  zor_cost best_cost = 0, cost;
  ZOR_MARK mark;
  int i, init_defects;
  ZOR_PRIQUEUE queue;
  bool ok;
  // Every candidate is tried whole between a mark begin and end; the cost is read before
  // ZorMarkEnd undoes the trial.
  MArrayForEach(ts->candidates, rn, i)
  {
    mark = ZorMarkBegin(soln);
    init_defects = ZorSplitDefects(soln);
    ok = ZorTaskSetTryOne(ts, rn->resource, soln, init_defects);
    cost = ZorSolnCost(soln);
    ZorMarkEnd(mark, true);
    // Lowest cost wins; on equal cost the resource wanted by fewer task nodes wins, e.g.
    // candidates costing 20 and 18 pick 18, and two at 18 pick the less contested one.
    if( ok &&
      (best == NULL || ZorCostCmp(cost, best_cost) < 0 ||
        (ZorCostCmp(cost, best_cost) == 0 &&
          MArraySize(rn->task_nodes) < MArraySize(best->task_nodes))) )
    {
      best = rn;
      best_cost = cost;
    }
  }
  if( best == NULL )
    return false;
  // The real assignments go through ZorTaskNodeAssign so candidate lists and assigned stay right;
  // each is expected to succeed as in the trial.
  for( i = 0; i < MArraySize(ts->task_nodes); i++ )
  {
    tn = MArrayGet(ts->task_nodes, i);
    if( ZorTaskAsstResource(tn->task) == NULL )
    {
      MAssert(ZorTaskNodeAssign(tn, best), "ZorTaskSetAssign internal error");
    }
  }
  // The queue is read before the set is freed; retests during the assignments may have forced
  // nodes elsewhere, so they are served next.
  queue = ts->solver->forced_queue;
  ZorTaskSetDelete(ts);
  ZorClearForcedAssts(queue);
  return true;
}

/* every node of ts has r1 or r2 among its candidates */
static bool ZorTaskSetPairCovers(ZOR_SPLIT_TASK_SET ts,
  ZOR_SPLIT_RESOURCE_NODE r1, ZOR_SPLIT_RESOURCE_NODE r2)
{
  ZOR_SPLIT_TASK_NODE tn;
  int i, pos;
  // A cheap filter: a pair that cannot even cover every node by candidates is not tried on the
  // solution.
  MArrayForEach(ts->task_nodes, tn, i)
    if( !MArrayContains(tn->candidates, r1, &pos) &&
      !MArrayContains(tn->candidates, r2, &pos) )
      return false;
  return true;
}

/* r to task, taken back unless it strictly lowers the cost and the
   defects stay within init_defects */
static bool ZorSplitTryTask(ZOR_TASK task, ZOR_RESOURCE r, ZOR_SOLN soln,
  int init_defects)
{
  // Unlike ZorTaskSetTryOne this undoes its own failed assignment, so a second resource can be
  // tried on the same task.
  zor_cost cost = ZorSolnCost(soln);
  if( !ZorTaskAssignResource(task, r) )
    return false;
  if( ZorCostCmp(ZorSolnCost(soln), cost) >= 0 ||
    ZorSplitDefects(soln) > init_defects )
  {
    MAssert(ZorTaskUnAssignResource(task), "ZorTaskSetAssign2 internal error");
    return false;
  }
  return true;
}

static bool ZorTaskSetAssign2(ZOR_SPLIT_TASK_SET ts)
{
  ZOR_SOLN soln = ZorTaskingSoln(ts->solver->tasking);
  ZOR_SPLIT_RESOURCE_NODE rn1, rn2, best1 = NULL, best2 = NULL;
  ZOR_SPLIT_TASK_NODE tn;
  ZOR_PRIQUEUE queue;
  ZOR_MARK mark;
  zor_cost best_cost = 0, cost;
  int i, j, k, init_defects, size, best_size;
  bool ok;
  MAssert(MArraySize(ts->task_nodes) > 0, "ZorTaskSetAssign2 internal error");
  best_size = 0;
  // Each unordered pair is tried once (j starts after i), e.g. 4 candidates give 6 pairs; with
  // fewer than two candidates there is none and the result is false.
  for( i = 0; i < MArraySize(ts->candidates); i++ )
  {
    rn1 = MArrayGet(ts->candidates, i);
    for( j = i + 1; j < MArraySize(ts->candidates); j++ )
    {
      rn2 = MArrayGet(ts->candidates, j);
      if( !ZorTaskSetPairCovers(ts, rn1, rn2) )
        continue;
      mark = ZorMarkBegin(soln);
      init_defects = ZorSplitDefects(soln);
      ok = true;
      // Each unassigned node takes rn1 if that passes, else rn2; one node taking neither rejects
      // the pair.
      MArrayForEach(ts->task_nodes, tn, k)
        if( ZorTaskAsstResource(tn->task) == NULL &&
          !ZorSplitTryTask(tn->task, rn1->resource, soln, init_defects) &&
          !ZorSplitTryTask(tn->task, rn2->resource, soln, init_defects) )
        {
          ok = false;
          break;
        }
      cost = ZorSolnCost(soln);
      ZorMarkEnd(mark, true);
      // The tie-break on equal cost prefers the pair whose combined task node count is smaller.
      size = MArraySize(rn1->task_nodes) + MArraySize(rn2->task_nodes);
      if( ok &&
        (best1 == NULL || ZorCostCmp(cost, best_cost) < 0 ||
          (ZorCostCmp(cost, best_cost) == 0 && size < best_size)) )
      {
        best1 = rn1;
        best2 = rn2;
        best_cost = cost;
        best_size = size;
      }
    }
  }
  if( best1 == NULL )
    return false;
  // As in the trial, best1 is tried first and best2 only when best1 fails.
  MArrayForEach(ts->task_nodes, tn, k)
    if( ZorTaskAsstResource(tn->task) == NULL )
    {
      MAssert(ZorTaskNodeAssign(tn, best1) || ZorTaskNodeAssign(tn, best2),
        "ZorTaskSetAssign internal error");
    }
  queue = ts->solver->forced_queue;
  ZorTaskSetDelete(ts);
  ZorClearForcedAssts(queue);
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  The solver                                                               */
/*                                                                           */
/*****************************************************************************/

static void ZorSplitAddResourceNodes(ZOR_SPLIT_SOLVER solver,
  ZOR_RESOURCE_TYPE rt)
{
  int i;
  // No resource nodes are made for a type whose demand is all preassigned; otherwise one per
  // resource of the type.
  if( ZorResourceTypeDemandIsAllPreassigned(rt) )
    return;
  for( i = 0; i < ZorResourceTypeResourceCount(rt); i++ )
    ZorSplitSolverAddResourceNode(solver,
      ZorResourceNodeMake(solver, ZorResourceTypeResource(rt, i)));
}

/* gives each set's own resources to its unassigned nodes, until a whole
   pass assigns nothing */
static void ZorSplitExtendSets(ZOR_SPLIT_SOLVER solver)
{
  ZOR_SPLIT_TASK_SET ts;
  ZOR_SPLIT_RESOURCE_NODE rn;
  ZOR_SPLIT_TASK_NODE tn;
  int i, j, k;
  bool progress, set_progress;
  do
  {
    progress = false;
    for( i = 0; i < MArraySize(solver->task_sets); i++ )
    {
      ts = MArrayGet(solver->task_sets, i);
      // Each set tries its least contested resources first, since sorting puts those with fewer
      // task nodes at the front.
      MArraySort(ts->assigned, &ZorResourceNodeIncreasingTaskNodesCmp);
      set_progress = false;
      for( j = 0; j < MArraySize(ts->assigned); j++ )
      {
        rn = MArrayGet(ts->assigned, j);
        MArrayForEach(ts->task_nodes, tn, k)
          if( ZorTaskAsstResource(tn->task) == NULL &&
            ZorTaskNodeAssign(tn, rn) )
            set_progress = true;
      }
      // Any success may have forced other nodes, so the queue is served; the outer loop repeats
      // until a full pass over all sets assigns nothing, which ends because each success assigns a
      // task for good.
      if( set_progress )
      {
        progress = true;
        ZorClearForcedAssts(solver->forced_queue);
      }
    }
  } while( progress );
}

bool ZorFindSplitResourceAssignments(ZOR_TASKING tasking)
{
  ZOR_SOLN soln = ZorTaskingSoln(tasking);
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_RESOURCE_TYPE rt = ZorTaskingResourceType(tasking);
  struct zor_split_solver_rec solver_rec;
  ZOR_SPLIT_SOLVER solver;
  MArray(ZOR_TASK) unassigned;
  ZOR_TASK task;
  ZOR_SPLIT_TASK_SET ts;
  ZOR_SPLIT_TASK_NODE tn;
  ZOR_SPLIT_RESOURCE_NODE rn;
  int i, j, k, pos, round;

  /* the solver, its queue and the unassigned tasks */
  solver = &solver_rec;
  // The solver lives on this stack frame; everything it allocates is freed before the return.
  solver->tasking = tasking;
  MArrayInit(solver->resource_nodes);
  MArrayInit(solver->task_sets);
  solver->forced_queue =
    ZorPriQueueMake(&ZorTaskNodeKey, &ZorTaskNodeIndex, &ZorTaskNodeSetIndex);
  MArrayInit(unassigned);
  // The unassigned tasks are gathered first because building the sets can add tasks to, or delete
  // them from, the tasking while it is being walked.
  for( i = 0; i < ZorTaskingTaskCount(tasking); i++ )
  {
    task = ZorTaskingTask(tasking, i);
    if( ZorTaskAsst(task) == NULL )
      MArrayAddLast(unassigned, task);
  }

  /* one task set per unassigned task, with its followers */
  MArrayForEach(unassigned, task, i)
  {
    ts = ZorTaskSetMake(solver);
    ZorTaskSetAddTaskNodes(ts, task, tasking);
    // The set stays empty when its task had no meet and was deleted.
    if( MArraySize(ts->task_nodes) == 0 )
      ZorTaskSetFree(ts);
  }
  MArrayFree(unassigned);

  /* resource nodes, candidates */
  if( rt != NULL )
    ZorSplitAddResourceNodes(solver, rt);
  else
    for( i = 0; i < ZorInstanceResourceTypeCount(ins); i++ )
      ZorSplitAddResourceNodes(solver, ZorInstanceResourceType(ins, i));
  // Every node is tested against every resource node; passing pairs are linked both ways, and the
  // set's candidates gather them without repeats.
  MArrayForEach(solver->task_sets, ts, i)
    MArrayForEach(ts->task_nodes, tn, j)
      MArrayForEach(solver->resource_nodes, rn, k)
        if( ZorTaskNodeAssignable(tn->task, rn->resource) )
        {
          ZorSplitAddCandidate(tn, rn);
          if( !MArrayContains(ts->candidates, rn, &pos) )
            MArrayAddLast(ts->candidates, rn);
        }

  /* nodes and sets without use go */
  for( i = MArraySize(solver->resource_nodes) - 1; i >= 0; i-- )
  {
    rn = MArrayGet(solver->resource_nodes, i);
    if( MArraySize(rn->task_nodes) == 0 )
    {
      MArrayForEach(solver->task_sets, ts, j)
        MArrayRemove(ts->candidates, rn);
      ZorResourceNodeDelete(rn);
    }
  }
  // Nodes with no candidate or an assigned task are dropped, and sets left empty are deleted.
  for( i = MArraySize(solver->task_sets) - 1; i >= 0; i-- )
  {
    ts = MArrayGet(solver->task_sets, i);
    ZorTaskSetDeleteUselessTaskNodes(ts);
    if( MArraySize(ts->task_nodes) == 0 )
      ZorTaskSetDelete(ts);
  }

  /* forced assignments, then each set over its own resources */
  MArrayForEach(solver->task_sets, ts, i)
    MArrayForEach(ts->task_nodes, tn, j)
      if( MArraySize(tn->candidates) == 1 && tn->queue_index == 0 )
        ZorPriQueueInsert(solver->forced_queue, tn);
  // The order matters: forced assignments first, then sets reusing their own resources, then
  // pruning of finished sets.
  ZorClearForcedAssts(solver->forced_queue);
  ZorSplitExtendSets(solver);
  ZorRemoveCompletedTaskSets(solver);

  /* rounds of one resource, then two, per set */
  for( round = 0;
       round < ZOR_SPLIT_MAX_ROUNDS && MArraySize(solver->task_sets) > 0;
       round++ )
  {
    // Each round re-partitions, puts the longest sets first so they pick resources before shorter
    // ones, and trims stale candidates.
    ZorTaskSetPartition(solver);
    MArraySort(solver->task_sets, &ZorTaskSetDecreasingDurationCmp);
    MArrayForEach(solver->task_sets, ts, i)
      ZorTaskSetTrimCandidates(ts);
    for( i = 0; i < MArraySize(solver->task_sets); )
    {
      ts = MArrayGet(solver->task_sets, i);
      // A successful ZorTaskSetAssign deletes ts, shifting the next set into i, so i is not
      // advanced then; sets with no candidates are skipped.
      if( MArraySize(ts->candidates) > 0 && ZorTaskSetAssign(ts) )
        continue; /* ts was deleted; i now names the next set */
      i++;
    }
    for( i = 0; i < MArraySize(solver->task_sets); )
    {
      ts = MArrayGet(solver->task_sets, i);
      // Only sets that no single resource could serve whole are left to try pairs.
      if( ZorTaskSetAssign2(ts) )
        continue;
      i++;
    }
    ZorRemoveCompletedTaskSets(solver);
  }

  /* everything made goes */
  while( MArraySize(solver->task_sets) > 0 )
    ZorTaskSetDelete(MArrayLast(solver->task_sets));
  while( MArraySize(solver->resource_nodes) > 0 )
    ZorResourceNodeDelete(MArrayLast(solver->resource_nodes));
  MArrayFree(solver->task_sets);
  MArrayFree(solver->resource_nodes);
  ZorPriQueueDelete(solver->forced_queue);
  return true;
}
