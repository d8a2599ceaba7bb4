/*
 * zor_cluster_and_limit.cpp - cluster-and-limit meet domains.  For each
 * group of time-equivalent resources, whole time groups of its cluster
 * busy times constraints, and single times at the ends of its limit idle
 * times constraints' time groups, are kept free by meet bounds on the
 * meets of its tasks.  An exclusion stands only when the matching has no
 * more defects with it than without it, and only while the group keeps
 * enough open times for its workload (governed by the slack).
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

// The graph holds one vertex per group of time-equivalent resources; each vertex owns its cluster
// and idle monitor records and one time group record per distinct time group those monitors use,
// and the monitor records point at those shared time group records.
typedef struct zor_cal_graph_rec *ZOR_CAL_GRAPH;
typedef struct zor_cal_vertex_rec *ZOR_CAL_VERTEX;
typedef struct zor_cal_time_group_rec *ZOR_CAL_TIME_GROUP;
typedef struct zor_cal_cluster_monitor_rec *ZOR_CAL_CLUSTER_MONITOR;
typedef struct zor_cal_idle_monitor_rec *ZOR_CAL_IDLE_MONITOR;

/* the states of one time of a time group record */
#define ZOR_CAL_UNDECIDED 0
// Each time of a record starts undecided and is decided once: kept after a failed exclusion
// attempt, excluded after a successful one, and never retried in either case.
#define ZOR_CAL_KEPT 1
#define ZOR_CAL_EXCLUDED 2

// The two queues are non-NULL only while their phase runs, so key and priority changes made
// outside a phase only update the stored value.
struct zor_cal_graph_rec {
  ZOR_SOLN soln;
  ZOR_TIME_EQUIV time_equiv;
  // Monitors whose constraint's combined weight is zero or below these minimums get no record.
  zor_cost cluster_min_weight;
  zor_cost idle_min_weight;
  // At least 1.0, as ZorSolnClusterAndLimitMeetDomains asserts; see ZorCalVertexHasRoom for how it
  // limits exclusions.
  float slack;
  // May be NULL; when set, it receives the meet bound of each successful exclusion.
  ZOR_MEET_BOUND_GROUP meet_bound_group;
  MArray(ZOR_CAL_VERTEX) vertices;
  ZOR_PRIQUEUE vertex_queue;
  ZOR_PRIQUEUE idle_monitor_queue;
};

// Edges come in mirrored pairs, one on each vertex, with equal costs. pos_cost sums the durations
// of unassigned meets whose preassigned resources lie in both groups; neg_cost is the largest
// pos_cost sum through one common neighbour.
typedef struct zor_cal_edge_rec {
  ZOR_CAL_VERTEX other;
  int pos_cost;
  int neg_cost;
} ZOR_CAL_EDGE;

// busy is the total task duration of the group's first resource. open starts at the instance's
// time count and drops by one per excluded time. key orders the cluster-phase queue, smallest
// first, and a queue_slot of 0 is treated as not queued.
struct zor_cal_vertex_rec {
  ZOR_CAL_GRAPH graph;
  ZOR_RESOURCE_GROUP resource_group;
  int busy;
  int open;
  MArray(ZOR_CAL_EDGE) edges;
  MArray(ZOR_CAL_CLUSTER_MONITOR) cluster_monitors;
  MArray(ZOR_CAL_IDLE_MONITOR) idle_monitors;
  MArray(ZOR_CAL_TIME_GROUP) time_groups;
  int cluster_exclusions;
  int key;
  int queue_slot;
};

// states holds one entry per time of time_group, in the time group's order. open counts the times
// not excluded. cluster_cost is recomputed on each turn of the vertex in the cluster phase.
struct zor_cal_time_group_rec {
  ZOR_CAL_VERTEX vertex;
  ZOR_TIME_GROUP time_group;
  MArray(ZOR_CAL_CLUSTER_MONITOR) cluster_monitors;
  MArray(ZOR_CAL_IDLE_MONITOR) idle_monitors;
  MArray(int) states;
  int open;
  int cluster_cost;
  int creation_index; /* position in the vertex when made */
};

// required is how many of the monitor's time groups must be excluded to bring the count down to
// maximum; for example, 5 time groups with maximum 3 gives 2.
struct zor_cal_cluster_monitor_rec {
  ZOR_CAL_VERTEX vertex;
  ZOR_CLUSTER_BUSY_TIMES_MONITOR monitor;
  int maximum;
  MArray(ZOR_CAL_TIME_GROUP) time_groups;
  int required;
  int excluded;
};

// priority is the constraint weight times the idle excess computed in
// ZorCalIdleMonitorSetPriority, and is 0 when no more times can be excluded.
struct zor_cal_idle_monitor_rec {
  ZOR_CAL_VERTEX vertex;
  ZOR_LIMIT_IDLE_TIMES_MONITOR monitor;
  int maximum;
  MArray(ZOR_CAL_TIME_GROUP) time_groups;
  zor_cost priority;
  int queue_slot;
};

/*****************************************************************************/
/*                                                                           */
/*  Queue callbacks                                                          */
/*                                                                           */
/*****************************************************************************/

static int64_t ZorCalVertexPriQueueKey(void *entry)
{
  // DeleteMin returns the vertex with the smallest key first, so vertices with more edges and more
  // past exclusions come out sooner.
  return ((ZOR_CAL_VERTEX) entry)->key;
}

static int ZorCalVertexPriQueueIndexGet(void *entry)
{
  return ((ZOR_CAL_VERTEX) entry)->queue_slot;
}

static void ZorCalVertexPriQueueIndexSet(void *entry, int index)
{
  ((ZOR_CAL_VERTEX) entry)->queue_slot = index;
}

/* the highest priority comes out first */
static int64_t ZorCalIdleMonitorPriQueueKey(void *entry)
{
  // Negating the priority makes DeleteMin return the monitor with the largest priority first.
  return -((ZOR_CAL_IDLE_MONITOR) entry)->priority;
}

static int ZorCalIdleMonitorPriQueueIndexGet(void *entry)
{
  return ((ZOR_CAL_IDLE_MONITOR) entry)->queue_slot;
}

static void ZorCalIdleMonitorPriQueueIndexSet(void *entry, int index)
{
  ((ZOR_CAL_IDLE_MONITOR) entry)->queue_slot = index;
}

/* v's key changed by delta, repositioned when it is queued */
static void ZorCalVertexChangeKey(ZOR_CAL_VERTEX v, int delta)
{
  v->key += delta;
  // Keys also change while the graph is being built and before insertion; repositioning happens
  // only for a vertex that is in a live queue.
  if( v->graph->vertex_queue != NULL && v->queue_slot != 0 )
    ZorPriQueueNotifyKeyChange(v->graph->vertex_queue, v);
}

/*****************************************************************************/
/*                                                                           */
/*  Time group records                                                       */
/*                                                                           */
/*****************************************************************************/

static ZOR_CAL_TIME_GROUP ZorCalTimeGroupMake(ZOR_CAL_VERTEX v,
  ZOR_TIME_GROUP tg)
{
  ZOR_CAL_TIME_GROUP res;
  int i;
  // Every time starts undecided and open, and the record is appended to its vertex, which owns it
  // and frees it.
  res = (ZOR_CAL_TIME_GROUP) malloc(sizeof(struct zor_cal_time_group_rec));
  MAssert(res != NULL, "ZorCalTimeGroupMake: out of memory");
  res->vertex = v;
  res->time_group = tg;
  MArrayInit(res->cluster_monitors);
  MArrayInit(res->idle_monitors);
  MArrayInit(res->states);
  for( i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
    MArrayAddLast(res->states, ZOR_CAL_UNDECIDED);
  res->open = ZorTimeGroupTimeCount(tg);
  res->cluster_cost = 0;
  // This is its index at creation; later sorts reorder v->time_groups, so this value, not the
  // current position, breaks ties deterministically.
  res->creation_index = MArraySize(v->time_groups);
  MArrayAddLast(v->time_groups, res);
  return res;
}

static void ZorCalTimeGroupFree(ZOR_CAL_TIME_GROUP g)
{
  MArrayFree(g->cluster_monitors);
  MArrayFree(g->idle_monitors);
  MArrayFree(g->states);
  free(g);
}

/* v's record with a time group equal to tg, or NULL */
static ZOR_CAL_TIME_GROUP ZorCalVertexContainsTimeGroup(ZOR_CAL_VERTEX v,
  ZOR_TIME_GROUP tg)
{
  ZOR_CAL_TIME_GROUP g;
  int i;
  // Matching is by equal time group, not by pointer, so equal groups from different constraints
  // share one record.
  MArrayForEach(v->time_groups, g, i)
    if( ZorTimeGroupEqual(g->time_group, tg) )
      return g;
  return NULL;
}

/* tg is equal to or disjoint from every time group v records */
static bool ZorCalTimeGroupIsCompatible(ZOR_CAL_VERTEX v, ZOR_TIME_GROUP tg)
{
  ZOR_CAL_TIME_GROUP g;
  int i;
  // Because a monitor is accepted only when all its groups pass this test, any two records of a
  // vertex are disjoint, so each time lies in at most one record.
  MArrayForEach(v->time_groups, g, i)
    if( !ZorTimeGroupEqual(g->time_group, tg) &&
      !ZorTimeGroupDisjoint(g->time_group, tg) )
      return false;
  return true;
}

static void ZorCalTimeGroupChangeTimeState(ZOR_CAL_TIME_GROUP g, int i,
  int state)
{
  // A time can be decided only once; a second decision on the same time trips this assertion.
  MAssert(MArrayGet(g->states, i) == ZOR_CAL_UNDECIDED,
    "ZorCalTimeGroupChangeState internal error 1");
  MArrayPut(g->states, i, state);
  // Only an exclusion changes the counts; a kept time stays open.
  if( state == ZOR_CAL_EXCLUDED )
  {
    g->open--;
    g->vertex->open--;
  }
}

static void ZorCalTimeGroupChangeWholeState(ZOR_CAL_TIME_GROUP g, int state)
{
  int i;
  for( i = 0; i < MArraySize(g->states); i++ )
    ZorCalTimeGroupChangeTimeState(g, i, state);
}

/* room for excluding count more times of v */
static bool ZorCalVertexHasRoom(ZOR_CAL_VERTEX v, int count)
{
  // Room remains while the open times left after excluding count more still cover busy times
  // slack. For example, with open 30, busy 20 and slack 1.2, excluding 6 leaves 24 >= 24 and is
  // allowed, but excluding 7 leaves 23 and is not.
  return (float) (v->open - count) >= (float) v->busy * v->graph->slack;
}

/* g's last time not excluded, when it is undecided and v has room */
static bool ZorCalTimeGroupLastOpen(ZOR_CAL_TIME_GROUP g, int *index)
{
  int i;
  if( !ZorCalVertexHasRoom(g->vertex, 1) || g->open <= 0 )
    return false;
  // The scan skips excluded times from the end, so only the current end of the remaining run
  // qualifies. For example, [U,U,E,E] gives index 1, while [U,K,E] gives false because the end
  // time was already kept.
  for( i = MArraySize(g->states) - 1; i >= 0; i-- )
    switch( MArrayGet(g->states, i) )
    {
      case ZOR_CAL_EXCLUDED:
        break;
      case ZOR_CAL_UNDECIDED:
        *index = i;
        return true;
      default:
        return false;
    }
  return false;
}

/* g's first time not excluded, when it is undecided and v has room */
static bool ZorCalTimeGroupFirstOpen(ZOR_CAL_TIME_GROUP g, int *index)
{
  int i;
  if( !ZorCalVertexHasRoom(g->vertex, 1) || g->open <= 0 )
    return false;
  // This mirrors ZorCalTimeGroupLastOpen from the front, so [E,U,U] gives index 1.
  for( i = 0; i < MArraySize(g->states); i++ )
    switch( MArrayGet(g->states, i) )
    {
      case ZOR_CAL_EXCLUDED:
        break;
      case ZOR_CAL_UNDECIDED:
        *index = i;
        return true;
      default:
        return false;
    }
  return false;
}

/* g may be excluded whole: room, times, first time undecided, and some
   cluster monitor using it still wants an exclusion */
static bool ZorCalTimeGroupClusterExclusionIsOpen(ZOR_CAL_TIME_GROUP g)
{
  ZOR_CAL_CLUSTER_MONITOR cm;
  int i;
  // The whole group needs room. During the cluster phase states change only for the whole group at
  // once, so an undecided first time means the whole group is undecided.
  if( !ZorCalVertexHasRoom(g->vertex, MArraySize(g->states)) ||
    MArraySize(g->states) == 0 || MArrayGet(g->states, 0) != ZOR_CAL_UNDECIDED )
    return false;
  // The exclusion stays open while any monitor using g is still short of its required count, even
  // if the others are satisfied.
  MArrayForEach(g->cluster_monitors, cm, i)
    if( cm->excluded < cm->required )
      return true;
  return false;
}

/*****************************************************************************/
/*                                                                           */
/*  Vertices and edges                                                       */
/*                                                                           */
/*****************************************************************************/

/* the monitor's time groups are each equal to or disjoint from those
   recorded so far */
static bool ZorCalVertexAcceptsTimeGroups(ZOR_CAL_VERTEX v, ZOR_MONITOR m)
{
  int i, n;
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT cc;
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT lc;
  // A monitor with any incompatible time group is rejected whole, which keeps the vertex's records
  // pairwise equal or disjoint.
  if( ZorMonitorTag(m) == ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG )
  {
    cc =
      ZorClusterBusyTimesMonitorConstraint((ZOR_CLUSTER_BUSY_TIMES_MONITOR) m);
    n = ZorClusterBusyTimesConstraintTimeGroupCount(cc);
    for( i = 0; i < n; i++ )
      if( !ZorCalTimeGroupIsCompatible(v,
            ZorClusterBusyTimesConstraintTimeGroup(cc, i)) )
        return false;
  }
  else
  {
    lc = ZorLimitIdleTimesMonitorConstraint((ZOR_LIMIT_IDLE_TIMES_MONITOR) m);
    n = ZorLimitIdleTimesConstraintTimeGroupCount(lc);
    for( i = 0; i < n; i++ )
      if( !ZorCalTimeGroupIsCompatible(v,
            ZorLimitIdleTimesConstraintTimeGroup(lc, i)) )
        return false;
  }
  return true;
}

/* v's record for tg, made when missing */
static ZOR_CAL_TIME_GROUP ZorCalVertexTimeGroup(ZOR_CAL_VERTEX v,
  ZOR_TIME_GROUP tg)
{
  ZOR_CAL_TIME_GROUP g = ZorCalVertexContainsTimeGroup(v, tg);
  // Lookup comes before creation, so a vertex never holds two records for equal time groups.
  return g != NULL ? g : ZorCalTimeGroupMake(v, tg);
}

static void ZorCalVertexAddMonitor(ZOR_CAL_VERTEX v, ZOR_MONITOR m,
  int task_count)
{
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT cc;
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT lc;
  ZOR_CAL_CLUSTER_MONITOR cm;
  ZOR_CAL_IDLE_MONITOR im;
  ZOR_CAL_TIME_GROUP g;
  zor_cost w;
  int i, n;
  switch( ZorMonitorTag(m) )
  {
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:

      w = ZorConstraintCombinedWeight(ZorMonitorConstraint(m));
      cc = ZorClusterBusyTimesMonitorConstraint(
        (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m);
      n = ZorClusterBusyTimesConstraintTimeGroupCount(cc);
      // A cluster monitor is skipped when its maximum already reaches its group count or the first
      // resource's task count. For example, 5 groups, maximum 3 and 2 tasks means it is skipped.
      if( w == 0 || w < v->graph->cluster_min_weight ||
        ZorClusterBusyTimesConstraintMaximum(cc) >= n ||
        ZorClusterBusyTimesConstraintMaximum(cc) >= task_count ||
        !ZorCalVertexAcceptsTimeGroups(v, m) )
        return;
      cm = (ZOR_CAL_CLUSTER_MONITOR) malloc(
        sizeof(struct zor_cal_cluster_monitor_rec));
      MAssert(cm != NULL, "ZorCalVertexMake: out of memory");
      cm->vertex = v;
      cm->monitor = (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m;
      cm->maximum = ZorClusterBusyTimesConstraintMaximum(cc);
      MArrayInit(cm->time_groups);
      cm->required = n - cm->maximum;
      cm->excluded = 0;
      MArrayAddLast(v->cluster_monitors, cm);
      for( i = 0; i < n; i++ )
      {
        g = ZorCalVertexTimeGroup(v,
          ZorClusterBusyTimesConstraintTimeGroup(cc, i));
        MArrayAddLast(cm->time_groups, g);
        MArrayAddLast(g->cluster_monitors, cm);
      }
      break;

    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:

      w = ZorConstraintCombinedWeight(ZorMonitorConstraint(m));
      lc = ZorLimitIdleTimesMonitorConstraint((ZOR_LIMIT_IDLE_TIMES_MONITOR) m);
      n = ZorLimitIdleTimesConstraintTimeGroupCount(lc);
      // Idle monitors need more than one task, disjoint constraint time groups, and a resource
      // type whose demand is all preassigned.
      if( w == 0 || w < v->graph->idle_min_weight ||
        !ZorResourceTypeDemandIsAllPreassigned(
          ZorResourceGroupResourceType(v->resource_group)) ||
        task_count <= 1 || !ZorLimitIdleTimesConstraintTimeGroupsDisjoint(lc) ||
        !ZorCalVertexAcceptsTimeGroups(v, m) )
        return;
      im =
        (ZOR_CAL_IDLE_MONITOR) malloc(sizeof(struct zor_cal_idle_monitor_rec));
      MAssert(im != NULL, "ZorCalVertexMake: out of memory");
      im->vertex = v;
      im->monitor = (ZOR_LIMIT_IDLE_TIMES_MONITOR) m;
      im->maximum = ZorLimitIdleTimesConstraintMaximum(lc);
      MArrayInit(im->time_groups);
      im->priority = 0;
      im->queue_slot = 0;
      MArrayAddLast(v->idle_monitors, im);
      for( i = 0; i < n; i++ )
      {
        g =
          ZorCalVertexTimeGroup(v, ZorLimitIdleTimesConstraintTimeGroup(lc, i));
        MArrayAddLast(im->time_groups, g);
        MArrayAddLast(g->idle_monitors, im);
      }
      break;

    // Monitors of other kinds are ignored.
    default:

      break;
  }
}

static ZOR_RESOURCE ZorCalVertexResource(ZOR_CAL_VERTEX v)
{
  // The first resource stands for the whole group; busy and the tasks to bound are taken from it.
  return ZorResourceGroupResource(v->resource_group, 0);
}

static ZOR_CAL_VERTEX ZorCalVertexMake(ZOR_CAL_GRAPH graph,
  ZOR_RESOURCE_GROUP rg)
{
  ZOR_CAL_VERTEX res;
  ZOR_RESOURCE r, first;
  int i, j, task_count;
  ZOR_SOLN soln = graph->soln;
  res = (ZOR_CAL_VERTEX) malloc(sizeof(struct zor_cal_vertex_rec));
  MAssert(res != NULL, "ZorCalVertexMake: out of memory");
  res->graph = graph;
  res->resource_group = rg;
  first = ZorResourceGroupResource(rg, 0);
  task_count = ZorResourceAssignedTaskCount(soln, first);
  res->busy = 0;
  // Only the first resource's tasks are summed, yet the monitors of every resource in the group
  // are attached below with this same task_count.
  for( i = 0; i < task_count; i++ )
    res->busy += ZorTaskDuration(ZorResourceAssignedTask(soln, first, i));
  res->open = ZorInstanceTimeCount(ZorSolnInstance(soln));
  MArrayInit(res->edges);
  MArrayInit(res->cluster_monitors);
  MArrayInit(res->idle_monitors);
  MArrayInit(res->time_groups);
  res->cluster_exclusions = 0;
  res->key = 0;
  res->queue_slot = 0;
  for( i = 0; i < ZorResourceGroupResourceCount(rg); i++ )
  {
    r = ZorResourceGroupResource(rg, i);
    for( j = 0; j < ZorSolnResourceMonitorCount(soln, r); j++ )
      ZorCalVertexAddMonitor(res, ZorSolnResourceMonitor(soln, r, j),
        task_count);
  }
  return res;
}

// Monitor records are freed first, then each time group record exactly once through
// v->time_groups, even when several monitors share it.
static void ZorCalVertexFree(ZOR_CAL_VERTEX v)
{
  ZOR_CAL_CLUSTER_MONITOR cm;
  ZOR_CAL_IDLE_MONITOR im;
  ZOR_CAL_TIME_GROUP g;
  int i;
  MArrayForEach(v->cluster_monitors, cm, i)
  {
    MArrayFree(cm->time_groups);
    free(cm);
  }
  MArrayForEach(v->idle_monitors, im, i)
  {
    MArrayFree(im->time_groups);
    free(im);
  }
  MArrayForEach(v->time_groups, g, i)
    ZorCalTimeGroupFree(g);
  MArrayFree(v->edges);
  MArrayFree(v->cluster_monitors);
  MArrayFree(v->idle_monitors);
  MArrayFree(v->time_groups);
  free(v);
}

/* v's edge to w, made when missing (lowering v's key by 1) */
static ZOR_CAL_EDGE *ZorCalVertexEdge(ZOR_CAL_VERTEX v, ZOR_CAL_VERTEX w)
{
  ZOR_CAL_EDGE e;
  int i;
  // A linear search; a new edge lowers v's key by 1, so vertices with more neighbours leave the
  // queue earlier.
  for( i = 0; i < MArraySize(v->edges); i++ )
    if( MArrayGet(v->edges, i).other == w )
      return &MArrayGet(v->edges, i);
  e.other = w;
  e.pos_cost = 0;
  e.neg_cost = 0;
  MArrayAddLast(v->edges, e);
  ZorCalVertexChangeKey(v, -1);
  return &MArrayLast(v->edges);
}

static void ZorCalVertexAddPositiveCost(ZOR_CAL_VERTEX v, ZOR_CAL_VERTEX w,
  int cost)
{
  // Both directions get the cost, so the mirrored edges stay equal.
  ZorCalVertexEdge(v, w)->pos_cost += cost;
  ZorCalVertexEdge(w, v)->pos_cost += cost;
}

static void ZorCalVertexAddNegativeCost(ZOR_CAL_VERTEX v, ZOR_CAL_VERTEX w,
  int cost)
{
  ZOR_CAL_EDGE *e;
  e = ZorCalVertexEdge(v, w);
  // neg_cost keeps the largest value offered, not a sum.
  if( e->neg_cost < cost )
    e->neg_cost = cost;
  e = ZorCalVertexEdge(w, v);
  if( e->neg_cost < cost )
    e->neg_cost = cost;
}

/* the vertices of the preassigned resources of meet's tasks and of the
   tasks of the meets assigned to it, directly or not, without repeats */
static void ZorCalGraphAccumulatePreassignedResourceVertices(
  ZOR_CAL_GRAPH graph, ZOR_MEET meet, MArray(ZOR_CAL_VERTEX) * vertices)
{
  ZOR_RESOURCE r;
  ZOR_CAL_VERTEX v;
  int i, index, pos;
  // Vertices are found through the time-equiv group index, which matches positions in
  // graph->vertices because vertices are created in group order.
  for( i = 0; i < ZorMeetTaskCount(meet); i++ )
    if( ZorTaskIsPreassigned(ZorMeetTask(meet, i), &r) )
    {
      index = ZorTimeEquivResourceResourceGroupIndex(graph->time_equiv, r);
      v = MArrayGet(graph->vertices, index);
      if( !MArrayContains(*vertices, v, &pos) )
        MArrayAddLast(*vertices, v);
    }
  // Recursion collects the resources of meets assigned into this meet as well, so a meet and all
  // meets assigned to it, directly or not, count as one shared meet.
  for( i = 0; i < ZorMeetAssignedToCount(meet); i++ )
    ZorCalGraphAccumulatePreassignedResourceVertices(graph,
      ZorMeetAssignedTo(meet, i), vertices);
}

/*****************************************************************************/
/*                                                                           */
/*  Exclusions                                                               */
/*                                                                           */
/*****************************************************************************/

/* Keeps the tasks of v's group out of the times of x, through one meet
   bound on the first movable meet of each task, when the matching's
   defect count stays as it was. */
static bool ZorCalVertexTryExclusion(ZOR_CAL_VERTEX v, ZOR_TIME_GROUP x)
{
  ZOR_CAL_GRAPH graph = v->graph;
  ZOR_SOLN soln = graph->soln;
  ZOR_RESOURCE r = ZorCalVertexResource(v);
  ZOR_TIME_GROUP tg;
  ZOR_MEET_BOUND mb;
  ZOR_MARK mark;
  ZOR_MEET m;
  int c0, i, j, offset;
  bool present;
  // The defect count before any bound is added; every bound added afterwards must leave it
  // unchanged.
  c0 = ZorSolnMatchingDefectCount(soln);
  ZorSolnTimeGroupBegin(soln);
  // The bound allows every instance time except those of x.
  ZorSolnTimeGroupUnion(soln, ZorInstanceFullTimeGroup(ZorSolnInstance(soln)));
  ZorSolnTimeGroupDifference(soln, x);
  tg = ZorSolnTimeGroupEnd(soln);
  mark = ZorMarkBegin(soln);
  mb = ZorMeetBoundMake(soln, true, tg);
  for( i = 0; i < ZorResourceAssignedTaskCount(soln, r); i++ )
  {
    m = ZorMeetFirstMovable(ZorTaskMeet(ZorResourceAssignedTask(soln, r, i)),
      &offset);
    // A task with no movable meet cannot be kept out of x, so the whole attempt is abandoned and
    // the mark is ended with true, as on every failure path.
    if( m == NULL )
    {
      ZorMarkEnd(mark, true);
      return false;
    }

    /* a meet holding two of the tasks is bounded once */
    present = false;
    for( j = 0; j < ZorMeetBoundMeetCount(mb) && !present; j++ )
      present = ZorMeetBoundMeet(mb, j) == m;
    if( present )
      continue;
    // Any increase in matching defects rejects the whole exclusion, not just this meet.
    if( !ZorMeetAddMeetBound(m, mb) || ZorSolnMatchingDefectCount(soln) != c0 )
    {
      ZorMarkEnd(mark, true);
      return false;
    }
  }
  // The mark is ended with false only here, on success, and only then does the bound join the meet
  // bound group.
  ZorMarkEnd(mark, false);
  if( graph->meet_bound_group != NULL )
    ZorMeetBoundGroupAddMeetBound(graph->meet_bound_group, mb);
  return true;
}

static bool ZorCalVertexTryClusterExclusion(ZOR_CAL_VERTEX v,
  ZOR_CAL_TIME_GROUP g)
{
  ZOR_CAL_CLUSTER_MONITOR cm;
  ZOR_CAL_EDGE *e;
  int i;
  MAssert(MArraySize(g->states) > 0 &&
      MArrayGet(g->states, 0) == ZOR_CAL_UNDECIDED,
    "ZorCalVertexTryClusterExclusion internal error");
  // A failed attempt marks the whole group kept, so ZorCalTimeGroupClusterExclusionIsOpen never
  // offers it again.
  if( !ZorCalVertexTryExclusion(v, g->time_group) )
  {
    ZorCalTimeGroupChangeWholeState(g, ZOR_CAL_KEPT);
    return false;
  }
  ZorCalTimeGroupChangeWholeState(g, ZOR_CAL_EXCLUDED);
  v->cluster_exclusions++;
  MArrayForEach(g->cluster_monitors, cm, i)
    cm->excluded++;
  // Only the vertex's first cluster exclusion lowers its neighbours' keys, each by four times the
  // edge's pos_cost plus neg_cost. For example, pos 3 and neg 5 lower a neighbour's key by 32.
  if( v->cluster_exclusions == 1 )
    for( i = 0; i < MArraySize(v->edges); i++ )
    {
      e = &MArrayGet(v->edges, i);
      ZorCalVertexChangeKey(e->other, -4 * (e->pos_cost + e->neg_cost));
    }
  // The large drop tends to bring the same vertex straight back out of the queue after each
  // success.
  ZorCalVertexChangeKey(v, -100);
  return true;
}

static void ZorCalIdleMonitorSetPriority(ZOR_CAL_IDLE_MONITOR m)
{
  ZOR_CAL_VERTEX v = m->vertex;
  ZOR_CAL_TIME_GROUP g;
  int i, s, f, e;
  zor_cost priority = 0;
  // s sums the open times in the monitor's groups. f = busy minus the open times outside them,
  // floored at 0. e is what remains over maximum. For example, open 30, s 12, busy 20 and maximum
  // 4 give f 2, e 6 and priority 6 times the weight.
  if( ZorCalVertexHasRoom(v, 1) )
  {
    s = 0;
    MArrayForEach(m->time_groups, g, i)
      s += g->open;
    // This holds because idle monitor groups are disjoint and every excluded time lowers both
    // counts.
    MAssert(v->open >= s, "ZorCalIdleMonitorSetPriority internal error");
    f = s + v->busy - v->open;
    if( f < 0 )
      f = 0;
    e = s - f - m->maximum;
    priority = ZorConstraintCombinedWeight(
                 ZorMonitorConstraint((ZOR_MONITOR) m->monitor)) *
      (zor_cost) (e > 0 ? e : 0);
  }
  m->priority = priority;
  // The monitor is repositioned only when it is still queued.
  if( v->graph->idle_monitor_queue != NULL && m->queue_slot != 0 )
    ZorPriQueueNotifyKeyChange(v->graph->idle_monitor_queue, m);
}

/* the index of t in the record's time group, or -1 */
static int ZorCalTimeGroupTimePos(ZOR_CAL_TIME_GROUP g, ZOR_TIME t)
{
  int i;
  for( i = 0; i < ZorTimeGroupTimeCount(g->time_group); i++ )
    if( ZorTimeGroupTime(g->time_group, i) == t )
      return i;
  return -1;
}

/* Excludes the i-th time of g for g's vertex, then propagates it to the
   neighbours that share meets with the vertex, where it is an end. */
static void ZorCalIdleMonitorTryExclusion(ZOR_CAL_TIME_GROUP g, int i)
{
  ZOR_CAL_VERTEX v = g->vertex, w;
  ZOR_CAL_IDLE_MONITOR im;
  ZOR_CAL_TIME_GROUP g2;
  ZOR_TIME t;
  int j, k, pos;
  bool at_end;
  t = ZorTimeGroupTime(g->time_group, i);
  // Each idle exclusion keeps the vertex's tasks out of a single time.
  if( !ZorCalVertexTryExclusion(v, ZorTimeSingletonTimeGroup(t)) )
  {
    ZorCalTimeGroupChangeTimeState(g, i, ZOR_CAL_KEPT);
    return;
  }
  ZorCalTimeGroupChangeTimeState(g, i, ZOR_CAL_EXCLUDED);
  // All idle monitors using g see their open count drop, so all get new priorities.
  MArrayForEach(g->idle_monitors, im, j)
    ZorCalIdleMonitorSetPriority(im);
  // The exclusion spreads only to neighbours sharing unassigned meets (pos_cost > 0). Records are
  // disjoint, so at most one record of w holds t.
  for( j = 0; j < MArraySize(v->edges); j++ )
  {
    if( MArrayGet(v->edges, j).pos_cost <= 0 )
      continue;
    w = MArrayGet(v->edges, j).other;
    g2 = NULL;
    for( k = 0; k < MArraySize(w->time_groups) && g2 == NULL; k++ )
      if( ZorTimeGroupContains(MArrayGet(w->time_groups, k)->time_group, t) )
        g2 = MArrayGet(w->time_groups, k);
    if( g2 == NULL )
      continue;
    pos = ZorCalTimeGroupTimePos(g2, t);
    // The neighbour's time is tried only when it is currently the first or last open undecided
    // time of its record. Recursion ends because each attempt decides a time once.
    at_end = (ZorCalTimeGroupLastOpen(g2, &k) && k == pos) ||
      (ZorCalTimeGroupFirstOpen(g2, &k) && k == pos);
    if( at_end )
      ZorCalIdleMonitorTryExclusion(g2, pos);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  The phases                                                               */
/*                                                                           */
/*****************************************************************************/

/* by increasing cluster cost, equal costs in creation order */
static int ZorCalTimeGroupIncreasingClusterCostCmp(const void *t1,
  const void *t2)
{
  ZOR_CAL_TIME_GROUP g1 = *(ZOR_CAL_TIME_GROUP *) t1;
  ZOR_CAL_TIME_GROUP g2 = *(ZOR_CAL_TIME_GROUP *) t2;
  if( g1->cluster_cost != g2->cluster_cost )
    return g1->cluster_cost < g2->cluster_cost ? -1 : 1;
  // Groups sorted first are tried first, so lower cluster costs are preferred.
  return g1->creation_index - g2->creation_index;
}

/* the cost of excluding g whole: negative where neighbours sharing meets
   with v have already excluded the same time group */
static void ZorCalTimeGroupSetClusterCost(ZOR_CAL_TIME_GROUP g)
{
  ZOR_CAL_VERTEX v = g->vertex;
  ZOR_CAL_TIME_GROUP g2;
  ZOR_CAL_EDGE *e;
  int i;
  g->cluster_cost = 0;
  // Cost stays 0 for groups without cluster monitors or already decided.
  if( MArraySize(g->cluster_monitors) == 0 || MArraySize(g->states) == 0 ||
    MArrayGet(g->states, 0) != ZOR_CAL_UNDECIDED )
    return;
  for( i = 0; i < MArraySize(v->edges); i++ )
  {
    e = &MArrayGet(v->edges, i);
    // Each neighbour that has already excluded an equal group adds neg_cost minus pos_cost. For
    // example, pos 6 and neg 0 give -6, so a group shared through meets with an excluding
    // neighbour is preferred.
    g2 = ZorCalVertexContainsTimeGroup(e->other, g->time_group);
    if( g2 != NULL && MArraySize(g2->states) > 0 &&
      MArrayGet(g2->states, 0) == ZOR_CAL_EXCLUDED )
      g->cluster_cost += e->neg_cost - e->pos_cost;
  }
}

static void ZorCalGraphClusterPhase(ZOR_CAL_GRAPH graph)
{
  ZOR_CAL_VERTEX v;
  ZOR_CAL_TIME_GROUP g;
  ZOR_RESOURCE r;
  ZOR_TIME_GROUP unavail;
  int i, j, k;
  bool done;
  graph->vertex_queue = ZorPriQueueMake(&ZorCalVertexPriQueueKey,
    &ZorCalVertexPriQueueIndexGet, &ZorCalVertexPriQueueIndexSet);
  // Only vertices with cluster monitors enter the queue.
  MArrayForEach(graph->vertices, v, i)
    if( MArraySize(v->cluster_monitors) > 0 )
      ZorPriQueueInsert(graph->vertex_queue, v);

  /* time groups wholly unavailable to a resource first */
  MArrayForEach(graph->vertices, v, i)
  {
    if( MArraySize(v->cluster_monitors) == 0 )
      continue;
    for( j = 0; j < ZorResourceGroupResourceCount(v->resource_group); j++ )
    {
      r = ZorResourceGroupResource(v->resource_group, j);
      // A group inside one resource's unavailable times is tried before any other group. A group
      // already decided for an earlier resource of the same vertex is no longer open.
      unavail = ZorResourceHardAndSoftUnavailableTimeGroup(r);
      for( k = 0; k < MArraySize(v->time_groups); k++ )
      {
        g = MArrayGet(v->time_groups, k);
        if( unavail != NULL && ZorTimeGroupSubset(g->time_group, unavail) &&
          ZorCalTimeGroupClusterExclusionIsOpen(g) )
          ZorCalVertexTryClusterExclusion(v, g);
      }
    }
  }

  /* then one exclusion per turn of the vertex with the smallest key */
  while( !ZorPriQueueEmpty(graph->vertex_queue) )
  {
    // The vertex's costs are recomputed on each turn because neighbours may have excluded groups
    // since its last turn.
    v = (ZOR_CAL_VERTEX) ZorPriQueueDeleteMin(graph->vertex_queue);
    MArrayForEach(v->time_groups, g, i)
      ZorCalTimeGroupSetClusterCost(g);
    MArraySort(v->time_groups, &ZorCalTimeGroupIncreasingClusterCostCmp);
    done = false;
    for( i = 0; i < MArraySize(v->time_groups) && !done; i++ )
    {
      g = MArrayGet(v->time_groups, i);
      if( ZorCalTimeGroupClusterExclusionIsOpen(g) &&
        ZorCalVertexTryClusterExclusion(v, g) )
        done = true;
    }
    // A vertex returns to the queue only after a success. A turn with no success drops it, and
    // since every attempt decides a group, the loop ends.
    if( done )
      ZorPriQueueInsert(graph->vertex_queue, v);
  }
  ZorPriQueueDelete(graph->vertex_queue);
  graph->vertex_queue = NULL;
}

/* One pass over m's time groups from position r, excluding the last (or
   first) open time of each; true when some group had one. */
static bool ZorCalIdleMonitorPass(ZOR_CAL_IDLE_MONITOR m, int r, bool last)
{
  ZOR_CAL_TIME_GROUP g;
  int j, n, index;
  bool found = false;
  n = MArraySize(m->time_groups);
  for( j = 0; j < n; j++ )
  {
    // Starting at r and wrapping modulo n visits each group once; the caller makes sure n is
    // positive.
    g = MArrayGet(m->time_groups, (r + j) % n);
    if( last ? ZorCalTimeGroupLastOpen(g, &index) :
               ZorCalTimeGroupFirstOpen(g, &index) )
    {
      found = true;
      ZorCalIdleMonitorTryExclusion(g, index);
    }
  }
  return found;
}

static void ZorCalGraphIdlePhase(ZOR_CAL_GRAPH graph, ZOR_OPTIONS options)
{
  ZOR_CAL_VERTEX v;
  ZOR_CAL_IDLE_MONITOR m;
  int i, j, r;
  bool found;
  graph->idle_monitor_queue = ZorPriQueueMake(&ZorCalIdleMonitorPriQueueKey,
    &ZorCalIdleMonitorPriQueueIndexGet, &ZorCalIdleMonitorPriQueueIndexSet);
  MArrayForEach(graph->vertices, v, i)
    MArrayForEach(v->idle_monitors, m, j)
    {
      ZorCalIdleMonitorSetPriority(m);
      ZorPriQueueInsert(graph->idle_monitor_queue, m);
    }
  // r rotates the starting group of each pass. With diversification it comes from the solution's
  // diversifier made non-negative, otherwise 0.
  r = ZorOptionsDiversify(options) ? ZorSolnDiversifier(graph->soln) : 0;
  if( r < 0 )
    r = -r;
  while( !ZorPriQueueEmpty(graph->idle_monitor_queue) )
  {
    m = (ZOR_CAL_IDLE_MONITOR) ZorPriQueueDeleteMin(graph->idle_monitor_queue);
    // Skipping empty monitors avoids the modulo by zero in ZorCalIdleMonitorPass.
    if( MArraySize(m->time_groups) > 0 )
    {
      found = true;
      // Ends of the groups are trimmed from the back until the priority reaches 0 or no group has
      // an open end. Front trimming is tried only when back trimming stopped for lack of ends.
      while( m->priority > 0 && found )
        found = ZorCalIdleMonitorPass(m, r, true);
      if( !found )
      {
        found = true;
        while( m->priority > 0 && found )
          found = ZorCalIdleMonitorPass(m, r, false);
      }
    }
    // Advancing r moves the start position for the next monitor. A monitor that leaves the queue
    // does not return.
    r++;
  }
  ZorPriQueueDelete(graph->idle_monitor_queue);
  graph->idle_monitor_queue = NULL;
}

void ZorSolnClusterAndLimitMeetDomains(ZOR_SOLN soln,
  zor_cost cluster_min_weight, zor_cost idle_min_weight,
  ZOR_MEET_BOUND_GROUP mbg, ZOR_OPTIONS options, float slack)
{
  struct zor_cal_graph_rec graph;
  ZOR_TIME_EQUIV te;
  ZOR_MEET meet;
  ZOR_CAL_VERTEX v, x, a, b;
  MArray(ZOR_CAL_VERTEX) vs;
  int i, j, k, d;
  MAssert(slack >= 1.0f,
    "ZorSolnClusterAndLimitMeetDomains: slack out of range");
  te = ZorOptionsStructuralTimeEquiv(options);
  // An empty resource group list is accepted only when the instance has no resources.
  MAssert(ZorInstanceResourceCount(ZorSolnInstance(soln)) == 0 ||
      ZorTimeEquivResourceGroupCount(te) > 0,
    "ZorSolnClusterAndLimitMeetDomains: ZorTimeEquivSolve not called "
    "previously");
  graph.soln = soln;
  graph.time_equiv = te;
  graph.cluster_min_weight = cluster_min_weight;
  graph.idle_min_weight = idle_min_weight;
  graph.slack = slack;
  graph.meet_bound_group = mbg;
  MArrayInit(graph.vertices);
  graph.vertex_queue = NULL;
  graph.idle_monitor_queue = NULL;

  /* one vertex per group of time-equivalent resources */
  for( i = 0; i < ZorTimeEquivResourceGroupCount(te); i++ )
    MArrayAddLast(graph.vertices,
      ZorCalVertexMake(&graph, ZorTimeEquivResourceGroup(te, i)));

  /* positive costs: the durations of the meets two vertices share */
  MArrayInit(vs);
  // Cycle meets and already-assigned meets add nothing. For example, an unassigned meet of
  // duration 2 shared by vertices A, B and C adds 2 to each of AB, AC and BC, in both directions.
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    meet = ZorSolnMeet(soln, i);
    if( ZorMeetIsCycleMeet(meet) || ZorMeetAsst(meet) != NULL )
      continue;
    d = ZorMeetDuration(meet);
    MArrayClear(vs);
    ZorCalGraphAccumulatePreassignedResourceVertices(&graph, meet, &vs);
    for( j = 0; j < MArraySize(vs); j++ )
      for( k = j + 1; k < MArraySize(vs); k++ )
        ZorCalVertexAddPositiveCost(MArrayGet(vs, j), MArrayGet(vs, k), d);
  }
  MArrayFree(vs);

  /* negative costs: between two clustered neighbours of one vertex */
  MArrayForEach(graph.vertices, x, i)
    for( j = 0; j < MArraySize(x->edges); j++ )
      for( k = j + 1; k < MArraySize(x->edges); k++ )
      {
        a = MArrayGet(x->edges, j).other;
        b = MArrayGet(x->edges, k).other;
        // Two vertices that both have cluster monitors and share a neighbour x get neg_cost at
        // least pos(x,a) + pos(x,b). New edges go on a and b only, never on x, so x->edges does
        // not change during its scan.
        if( MArraySize(a->cluster_monitors) > 0 &&
          MArraySize(b->cluster_monitors) > 0 )
          ZorCalVertexAddNegativeCost(a, b,
            MArrayGet(x->edges, j).pos_cost + MArrayGet(x->edges, k).pos_cost);
      }

  // The cluster phase runs first, so its whole-group exclusions reduce the room left for the idle
  // phase.
  ZorCalGraphClusterPhase(&graph);
  ZorCalGraphIdlePhase(&graph, options);

  // Only the records are freed here; the meet bounds from successful exclusions are not touched.
  MArrayForEach(graph.vertices, v, i)
    ZorCalVertexFree(v);
  MArrayFree(graph.vertices);
}
