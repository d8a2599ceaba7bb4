/*
 * zor_tree_search.cpp - tree search repair: the movable meets of one
 * resource's tasks unassigned and placed again by a bounded tree search
 * over starting times, with exclusions computed in advance; the cheapest
 * complete placement found replaces the old one when it is cheaper.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

// The node budget. Once node_count exceeds it, every level of ZorTreeLayerSolve stops trying
// further times, so a large tree is cut short rather than explored fully.
#define ZOR_TREE_SEARCH_MAX_NODES 10000

typedef struct zor_tree_search_rec *ZOR_TREE_SEARCH;
typedef struct zor_meet_obj_rec *ZOR_MEET_OBJ;

/* kinds of exclusion */
#define ZOR_EXCLUSION_OVERLAP 0
#define ZOR_EXCLUSION_SPREAD 1
#define ZOR_EXCLUSION_ORDER 2

// A time of a later meet object that is closed while the owning object is placed at one time.
typedef struct zor_exclusion_rec {
  ZOR_MEET_OBJ meet_obj;
  int time_index;
  int kind;
} ZOR_EXCLUSION;

// The exclusions of one meet object at one time; a set exists only for a time that was open when
// the search began.
typedef struct zor_exclusion_set_rec {
  ZOR_TIME time;
  MArray(ZOR_EXCLUSION) exclusions;
} * ZOR_EXCLUSION_SET;

struct zor_meet_obj_rec {
  ZOR_TREE_SEARCH search;
  ZOR_MEET meet;
  // Counts rather than flags, so several exclusions of one time can be applied and undone
  // independently.
  MArray(int) exclusion_count; /* per instance time, 0 = open */
  int open_count;
  MArray(ZOR_EXCLUSION_SET) exclusion_sets; /* NULL: closed before search */
  ZOR_INSTANCE ins;
  int position; /* in the search's array */
};

struct zor_tree_search_rec {
  ZOR_SOLN soln;
  ZOR_RESOURCE resource;
  MArray(ZOR_MEET_OBJ) meet_objs;
  // The number of meet objects with no open time; the search descends only while this is 0.
  int dead_count;
  int node_count;
  int leaf_count;
  ZOR_MARK mark;
  zor_cost initial_cost;
};

/* ==== Meet objects and exclusions ======================================== */

static ZOR_MEET_OBJ ZorMeetObjMake(ZOR_TREE_SEARCH ts, ZOR_MEET meet)
{
  ZOR_MEET_OBJ res;
  int n;
  res = (ZOR_MEET_OBJ) calloc(1, sizeof(*res));
  MAssert(res != NULL, "ZorMeetObjMake: out of memory");
  res->search = ts;
  res->meet = meet;
  res->ins = ZorSolnInstance(ts->soln);
  n = ZorInstanceTimeCount(res->ins);
  MArrayInit(res->exclusion_count);
  MArrayFill(res->exclusion_count, n, 0);
  res->open_count = n;
  MArrayInit(res->exclusion_sets);
  MArrayFill(res->exclusion_sets, n, (ZOR_EXCLUSION_SET) NULL);
  res->position = -1;
  return res;
}

static void ZorMeetObjDelete(ZOR_MEET_OBJ mo)
{
  ZOR_EXCLUSION_SET es;
  int i;
  for( i = 0; i < MArraySize(mo->exclusion_sets); i++ )
  {
    es = MArrayGet(mo->exclusion_sets, i);
    if( es != NULL )
    {
      MArrayFree(es->exclusions);
      free(es);
    }
  }
  MArrayFree(mo->exclusion_sets);
  MArrayFree(mo->exclusion_count);
  free(mo);
}

/* decreasing duration, then soln index */
static int ZorMeetObjCmp(const void *t1, const void *t2)
{
  // Compares meets, not meet objects, putting longer meets first and breaking ties by soln index.
  // MArraySortUnique uses it to drop a meet reached through several of the resource's tasks.
  ZOR_MEET meet1 = *(ZOR_MEET *) t1;
  ZOR_MEET meet2 = *(ZOR_MEET *) t2;
  if( ZorMeetDuration(meet1) != ZorMeetDuration(meet2) )
    return ZorMeetDuration(meet2) - ZorMeetDuration(meet1);
  return ZorMeetSolnIndex(meet1) - ZorMeetSolnIndex(meet2);
}

/* meet object position, then time index, then kind */
static int ZorExclusionCmp(const void *t1, const void *t2)
{
  ZOR_EXCLUSION *e1 = (ZOR_EXCLUSION *) t1;
  ZOR_EXCLUSION *e2 = (ZOR_EXCLUSION *) t2;
  // Exact duplicates are removed by the sort. The same object and time with different kinds both
  // stay, which is balanced because apply and unapply walk the same list.
  if( e1->meet_obj != e2->meet_obj )
    return e1->meet_obj->position - e2->meet_obj->position;
  if( e1->time_index != e2->time_index )
    return e1->time_index - e2->time_index;
  return e1->kind - e2->kind;
}

static void ZorMeetObjApplyExclusion(ZOR_MEET_OBJ mo, int ti)
{
  // Only the change from 0 to 1 closes a time. For example, a first exclusion takes the count from
  // 0 to 1 and open_count from 5 to 4; a second only raises the count to 2.
  if( MArrayGet(mo->exclusion_count, ti)++ == 0 )
  {
    if( --mo->open_count == 0 )
      mo->search->dead_count++;
  }
}

static void ZorMeetObjUnApplyExclusion(ZOR_MEET_OBJ mo, int ti)
{
  if( --MArrayGet(mo->exclusion_count, ti) == 0 )
  {
    // The mirror of applying: the change from 1 to 0 reopens the time, and an object that had no
    // open time stops counting as dead.
    if( mo->open_count++ == 0 )
      mo->search->dead_count--;
  }
}

static bool ZorMeetObjOpen(ZOR_MEET_OBJ mo, int ti)
{
  return MArrayGet(mo->exclusion_count, ti) == 0;
}

/* the exclusion of time ti of b, unless ti was closed before the search */
static void ZorExclusionSetAddExclusion(ZOR_EXCLUSION_SET es, ZOR_MEET_OBJ b,
  int ti, int kind)
{
  ZOR_EXCLUSION e;
  // Times outside the instance, and times closed before the search (no set), are skipped.
  if( ti < 0 || ti >= MArraySize(b->exclusion_count) ||
    MArrayGet(b->exclusion_sets, ti) == NULL )
    return;
  e.meet_obj = b;
  e.time_index = ti;
  e.kind = kind;
  MArrayAddLast(es->exclusions, e);
}

static void ZorMeetObjApplyExclusions(ZOR_MEET_OBJ mo, int ti)
{
  ZOR_EXCLUSION_SET es = MArrayGet(mo->exclusion_sets, ti);
  int i;
  MAssert(es != NULL, "ZorMeetObjApplyExclusions internal error");
  for( i = 0; i < MArraySize(es->exclusions); i++ )
    ZorMeetObjApplyExclusion(MArrayGet(es->exclusions, i).meet_obj,
      MArrayGet(es->exclusions, i).time_index);
}

static void ZorMeetObjUnApplyExclusions(ZOR_MEET_OBJ mo, int ti)
{
  ZOR_EXCLUSION_SET es = MArrayGet(mo->exclusion_sets, ti);
  int i;
  MAssert(es != NULL, "ZorMeetObjUnApplyExclusions internal error");
  for( i = 0; i < MArraySize(es->exclusions); i++ )
    ZorMeetObjUnApplyExclusion(MArrayGet(es->exclusions, i).meet_obj,
      MArrayGet(es->exclusions, i).time_index);
}

/* close the start times at which meet (at offset off within the meet
   being placed, recursively) would cover an unavailable time of a
   resource assigned to its tasks */
static void ZorMeetResourcesReduceDomain(ZOR_MEET_OBJ mo, ZOR_MEET meet,
  int off)
{
  ZOR_RESOURCE r;
  ZOR_CONSTRAINT c;
  ZOR_TIME_GROUP tg;
  int i, j, k, u, t;
  int d = ZorMeetDuration(meet);
  for( i = 0; i < ZorMeetTaskCount(meet); i++ )
  {
    r = ZorTaskAsstResource(ZorMeetTask(meet, i));
    if( r == NULL )
      continue;
    for( j = 0; j < ZorResourceConstraintCount(r); j++ )
    {
      c = ZorResourceConstraint(r, j);
      if( ZorConstraintTag(c) != ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG )
        continue;
      tg = ZorAvoidUnavailableTimesConstraintUnavailableTimes(
        ZorToAvoidUnavailableTimesConstraint(c));
      for( k = 0; k < ZorTimeGroupTimeCount(tg); k++ )
      {
        u = ZorTimeIndex(ZorTimeGroupTime(tg, k));
        for( t = u - off - d + 1; t <= u - off; t++ )
          if( t >= 0 && t < MArraySize(mo->exclusion_count) &&
            ZorMeetObjOpen(mo, t) )
            ZorMeetObjApplyExclusion(mo, t);
      }
    }
  }
  // Meets assigned to this one are checked at their accumulated offset within the placed meet.
  for( i = 0; i < ZorMeetAssignedToCount(meet); i++ )
    ZorMeetResourcesReduceDomain(mo, ZorMeetAssignedTo(meet, i),
      off + ZorMeetAsstOffset(ZorMeetAssignedTo(meet, i)));
}

/* the spread events monitor the events of two meets share, or NULL */
static ZOR_MONITOR ZorSharedSpreadMonitor(ZOR_SOLN soln, ZOR_MEET a, ZOR_MEET b,
  int *from)
{
  ZOR_EVENT ea = ZorMeetEvent(a), eb = ZorMeetEvent(b);
  ZOR_EVENT_IN_SOLN es;
  ZOR_MONITOR m;
  if( ea == NULL || eb == NULL )
    return NULL;
  es = ZorSolnEventInSoln(soln, ZorEventIndex(ea));
  // *from is a cursor into ea's monitors. It is advanced past a found monitor so that the next
  // call resumes after it.
  for( ; *from < ZorEventInSolnMonitorCount(es); (*from)++ )
  {
    m = ZorEventInSolnMonitor(es, *from);
    if( ZorMonitorTag(m) == ZOR_SPREAD_EVENTS_MONITOR_TAG &&
      ZorEventGroupContains(
        ZorSpreadEventsMonitorEventGroup((ZOR_SPREAD_EVENTS_MONITOR) m), eb) )
    {
      (*from)++;
      return m;
    }
  }
  return NULL;
}

/* the exclusions placing a at time index t imposes on b */
static void ZorMeetObjAddPairExclusions(ZOR_MEET_OBJ a, ZOR_MEET_OBJ b, int t,
  ZOR_EXCLUSION_SET es)
{
  ZOR_MONITOR m;
  ZOR_TIME_GROUP tg;
  int s, da, db, i, k, from, mn, mx, inc;
  da = ZorMeetDuration(a->meet);
  db = ZorMeetDuration(b->meet);
  // b at s overlaps a at t when s < t + da and s + db > t. For example, t = 5, da = 2, db = 3
  // excludes s = 3..6.
  for( s = t - db + 1; s < t + da; s++ )
    ZorExclusionSetAddExclusion(es, b, s, ZOR_EXCLUSION_OVERLAP);
  from = 0;
  while( (m = ZorSharedSpreadMonitor(a->search->soln, a->meet, b->meet,
            &from)) != NULL )
  {
    for( i = 0; i <
         ZorSpreadEventsMonitorTimeGroupCount((ZOR_SPREAD_EVENTS_MONITOR) m);
         i++ )
    {
      ZorSpreadEventsMonitorTimeGroup((ZOR_SPREAD_EVENTS_MONITOR) m, i, &tg,
        &mn, &mx, &inc);
      // Only time groups with a maximum of 1 that contain t matter; b is shut out of all of that
      // group's times.
      if( mx != 1 || !ZorTimeGroupContainsIndex(tg, t) )
        continue;
      for( k = 0; k < ZorTimeGroupTimeCount(tg); k++ )
        ZorExclusionSetAddExclusion(es, b,
          ZorTimeIndex(ZorTimeGroupTime(tg, k)), ZOR_EXCLUSION_SPREAD);
    }
    // With equal durations, b may not start before a. This is added once per shared monitor, and
    // the duplicates are removed by the later sort.
    if( da == db )
      for( s = 0; s < t; s++ )
        ZorExclusionSetAddExclusion(es, b, s, ZOR_EXCLUSION_ORDER);
  }
}

/* ==== The search ========================================================= */

static void ZorTreeLayerSolve(ZOR_TREE_SEARCH ts, int i)
{
  ZOR_MEET_OBJ mo;
  ZOR_MARK mark;
  int k, t, n, entry, defects;
  if( i == MArraySize(ts->meet_objs) )
  {
    ts->leaf_count++;
    ZorMarkAddBestPath(ts->mark, 1);
    return;
  }
  mo = MArrayGet(ts->meet_objs, i);
  n = MArraySize(mo->exclusion_count);
  entry = ts->node_count;
  mark = ZorMarkBegin(ts->soln);
  for( k = 0; k < n && ts->node_count <= ZOR_TREE_SEARCH_MAX_NODES; k++ )
  {
    t = (k + entry) % n;
    if( !ZorMeetObjOpen(mo, t) )
      continue;
    defects = ZorSolnMatchingDefectCount(ts->soln);
    if( ZorMeetAssignTime(mo->meet, ZorInstanceTime(mo->ins, t)) &&
      ZorSolnMatchingDefectCount(ts->soln) <= defects )
    {
      ts->node_count++;
      ZorMeetObjApplyExclusions(mo, t);
      if( ts->dead_count == 0 )
        ZorTreeLayerSolve(ts, i + 1);
      ZorMeetObjUnApplyExclusions(mo, t);
    }
    ZorMarkUndo(mark);
  }
  ZorMarkEnd(mark, true);
}

bool ZorTreeSearchLayerRepairTimes(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  struct zor_tree_search_rec ts;
  MArray(ZOR_MEET) meets;
  ZOR_MEET meet;
  ZOR_MEET_OBJ a, b;
  ZOR_EXCLUSION_SET es;
  ZOR_TIME_GROUP domain;
  int i, j, t, offset, n;
  bool res;
  ts.soln = soln;
  ts.resource = r;
  MArrayInit(ts.meet_objs);
  ts.dead_count = ts.node_count = ts.leaf_count = 0;
  ts.mark = NULL;

  /* one meet object per movable meet of the resource's tasks */
  MArrayInit(meets);
  for( i = 0; i < ZorResourceAssignedTaskCount(soln, r); i++ )
  {
    meet = ZorTaskMeet(ZorResourceAssignedTask(soln, r, i));
    // The task's meet is replaced by the first movable meet found from it; the offset is not used.
    meet = meet == NULL ? NULL : ZorMeetFirstMovable(meet, &offset);
    if( meet != NULL )
      MArrayAddLast(meets, meet);
  }
  // Sorting before creating objects sets each object's position, which is also the search order.
  MArraySortUnique(meets, &ZorMeetObjCmp);
  for( i = 0; i < MArraySize(meets); i++ )
  {
    a = ZorMeetObjMake(&ts, MArrayGet(meets, i));
    a->position = i;
    MArrayAddLast(ts.meet_objs, a);
  }
  MArrayFree(meets);
  ts.initial_cost = ZorSolnCost(soln);

  /* times closed before the search */
  for( i = 0; i < MArraySize(ts.meet_objs); i++ )
  {
    a = MArrayGet(ts.meet_objs, i);
    domain = ZorMeetDomain(a->meet);
    n = MArraySize(a->exclusion_count);
    if( domain != NULL )
      for( t = 0; t < n; t++ )
        if( !ZorTimeGroupContainsIndex(domain, t) )
          ZorMeetObjApplyExclusion(a, t);
    // Also closes the start times at which the meet, or a meet assigned to it, would cover an
    // unavailable time of a resource assigned to its tasks.
    ZorMeetResourcesReduceDomain(a, a->meet, 0);
  }

  /* exclusion sets */
  for( i = 0; i < MArraySize(ts.meet_objs); i++ )
  {
    a = MArrayGet(ts.meet_objs, i);
    for( t = 0; t < MArraySize(a->exclusion_count); t++ )
      if( ZorMeetObjOpen(a, t) )
      {
        // Sets are made only for times still open, which marks the others as closed before the
        // search.
        es = (ZOR_EXCLUSION_SET) calloc(1, sizeof(*es));
        MAssert(es != NULL, "ZorTreeSearchLayerRepairTimes: out of memory");
        es->time = ZorInstanceTime(a->ins, t);
        MArrayInit(es->exclusions);
        MArrayPut(a->exclusion_sets, t, es);
      }
  }
  for( i = 0; i < MArraySize(ts.meet_objs); i++ )
  {
    a = MArrayGet(ts.meet_objs, i);
    for( t = 0; t < MArraySize(a->exclusion_sets); t++ )
    {
      es = MArrayGet(a->exclusion_sets, t);
      if( es == NULL )
        continue;
      // Only later objects receive exclusions, because objects are placed in position order and
      // placing i can constrain only those not yet placed.
      for( j = i + 1; j < MArraySize(ts.meet_objs); j++ )
      {
        b = MArrayGet(ts.meet_objs, j);
        ZorMeetObjAddPairExclusions(a, b, t, es);
      }
      MArraySortUnique(es->exclusions, &ZorExclusionCmp);
    }
  }

  /* the search */
  ts.mark = ZorMarkBegin(soln);
  // Recording a best path before anything is unassigned makes the current assignment the one to
  // beat. If no cheaper complete placement is found, redoing path 0 restores it, which is what the
  // cost assertion relies on.
  ZorMarkAddBestPath(ts.mark, 1);
  for( i = 0; i < MArraySize(ts.meet_objs); i++ )
  {
    a = MArrayGet(ts.meet_objs, i);
    if( ZorMeetAsst(a->meet) != NULL )
      ZorMeetUnAssign(a->meet);
  }
  // If any object already has no open time, no search runs and the original assignment is
  // restored.
  if( ts.dead_count == 0 )
    ZorTreeLayerSolve(&ts, 0);
  ZorMarkUndo(ts.mark);
  ZorPathRedo(ZorMarkPath(ts.mark, 0));
  ZorMarkEnd(ts.mark, false);
  MAssert(ZorSolnCost(soln) <= ts.initial_cost,
    "ZorTreeSearchLayerRepairTimes internal error 2");
  res = ZorSolnCost(soln) < ts.initial_cost;
  for( i = 0; i < MArraySize(ts.meet_objs); i++ )
    ZorMeetObjDelete(MArrayGet(ts.meet_objs, i));
  MArrayFree(ts.meet_objs);
  return res;
}

// A resource counts as defective when any of its monitors costs more than its lower bound.
static bool ZorResourceHasDefect(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  ZOR_RESOURCE_IN_SOLN rs;
  ZOR_MONITOR m;
  int i;
  rs = ZorSolnResourceInSoln(soln, ZorResourceInstanceIndex(r));
  for( i = 0; i < ZorResourceInSolnMonitorCount(rs); i++ )
  {
    m = ZorResourceInSolnMonitor(rs, i);
    if( ZorMonitorCost(m) > ZorMonitorLowerBound(m) )
      return true;
  }
  return false;
}

bool ZorTreeSearchRepairTimes(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt,
  bool only_defective)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_RESOURCE r;
  int i, n;
  bool res = false;
  // A NULL rt means every resource of the instance is tried. The result is true when at least one
  // resource's repair lowered the cost.
  n = rt != NULL ? ZorResourceTypeResourceCount(rt) :
                   ZorInstanceResourceCount(ins);
  for( i = 0; i < n; i++ )
  {
    r =
      rt != NULL ? ZorResourceTypeResource(rt, i) : ZorInstanceResource(ins, i);
    if( only_defective && !ZorResourceHasDefect(soln, r) )
      continue;
    if( ZorTreeSearchLayerRepairTimes(soln, r) )
      res = true;
  }
  return res;
}
