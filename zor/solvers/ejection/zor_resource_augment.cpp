/*
 * zor_resource_augment.cpp - the resource side of the ejection chains:
 * moving a task to another resource (alone, or behind a Kempe move of its
 * meet), freeing a resource from a split assignment, and the augment
 * functions of the event resource and resource monitors.  Most of the
 * resource monitors are repaired by lowering or raising the load of one
 * resource within one time group: by task moves when resource repairs are
 * allowed, and by meet moves or meet bounds when time repairs are.  Every
 * repair brackets one change between ZorEjectorRepairBegin and
 * ZorEjectorRepairEnd, and returns at once when repair end succeeds.
 * Avoid clashes monitors are detached for the whole of every repair, so
 * their augment function is never called.
 */
#include <climits>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* repair types, as declared by ZorEjectionChainEjectorMake */
#define ZOR_REPAIR_EJECTING_TASK_MOVE 6
#define ZOR_REPAIR_EJECTING_TASK_ASSIGN 7
// Which of the two Kempe repair types is reported depends only on whether the task had a resource
// on entry to ZorKempeMeetMoveAndEjectingTaskAssignOrMoveRepair.
#define ZOR_REPAIR_KEMPE_MEET_MOVE_AND_TASK_ASSIGN 12
#define ZOR_REPAIR_KEMPE_MEET_MOVE_AND_TASK_MOVE 13
#define ZOR_REPAIR_SPLIT_TASKS_UNASSIGN 14
#define ZOR_REPAIR_CLUSTER_UNASSIGN 16
#define ZOR_REPAIR_LIMIT_BUSY_UNASSIGN 17

// Guards the downcast that each augment function makes of m: when the monitor's tag is not the one
// expected, it fails with fn's name in the message.
static void ZorCheckTag(ZOR_MONITOR m, zor_monitor_tag tag, const char *fn)
{
  MAssert(ZorMonitorTag(m) == tag, "%s internal error 1", fn);
}

/* the tasks assigned r, taken before any repair changes that list */
static std::vector<ZOR_TASK> ZorResourceTasks(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  std::vector<ZOR_TASK> res;
  int i;
  // The list is copied because the repairs below move and unassign r's tasks, which changes both
  // the count and the indexes of r's live task list.
  for( i = 0; i < ZorResourceAssignedTaskCount(soln, r); i++ )
    res.push_back(ZorResourceAssignedTask(soln, r, i));
  return res;
}

/* the time group of every time of the instance except those of tg */
static ZOR_TIME_GROUP ZorAllTimesExcept(ZOR_SOLN soln, ZOR_TIME_GROUP tg)
{
  // Begin must come before the union and the difference, and End returns the finished group. For
  // example, with times 1..10 and tg {3,4}, the result holds the eight other times.
  ZorSolnTimeGroupBegin(soln);
  ZorSolnTimeGroupUnion(soln, ZorInstanceFullTimeGroup(ZorSolnInstance(soln)));
  ZorSolnTimeGroupDifference(soln, tg);
  return ZorSolnTimeGroupEnd(soln);
}

/* true when tg holds every time of the instance */
static bool ZorTimeGroupIsFull(ZOR_SOLN soln, ZOR_TIME_GROUP tg)
{
  // The times of tg are instance times, so reaching the instance's count means tg holds them all.
  // A group of 10 times in a 10-time instance counts as full.
  return ZorTimeGroupTimeCount(tg) >=
    ZorInstanceTimeCount(ZorSolnInstance(soln));
}

/* ----------------------------------------------------------------------- */
/*  On-success functions                                                   */
/* ----------------------------------------------------------------------- */

bool ZorMeetBoundOnSuccess(void *on_success_val)
{
  // Runs once the chain that added this meet bound succeeds. It deletes the bound, so the meets it
  // confined are no longer restricted, and it returns whether the deletion worked.
  return ZorMeetBoundDelete((ZOR_MEET_BOUND) on_success_val);
}

bool ZorSplitTasksUnassignOnSuccess(void *on_success_val)
{
  // Counterpart of ZorMeetBoundOnSuccess for the task bound that ZorSplitTasksUnassignRepair adds:
  // it deletes the bound when the chain succeeds.
  return ZorTaskBoundDelete((ZOR_TASK_BOUND) on_success_val);
}

/* ----------------------------------------------------------------------- */
/*  Task moves                                                             */
/* ----------------------------------------------------------------------- */

/* Kempe-move the movable meet mp to target at offset and then move task
   to r; the task is unassigned first so that the Kempe move does not
   carry its clashes along */
static bool ZorKempeMeetMoveAndEjectingTaskAssignOrMoveRepair(ZOR_EJECTOR ej,
  ZOR_TASK task, ZOR_RESOURCE r, ZOR_MEET mp, ZOR_MEET target, int offset)
{
  bool was_assigned, success, basic;
  int demand;
  MAssert(ZorMeetAsst(mp) != NULL,
    "ZorKempeMeetMoveAndEjectingTaskAssignOrMoveRepair "
    "internal error 1");
  // Read before the unassignment below, so the repair type records the task's state on entry
  // rather than after the change.
  was_assigned = (ZorTaskAsst(task) != NULL);
  ZorEjectorRepairBegin(ej);
  // When the unassignment fails, the Kempe move is never tried. Success is still false, and it
  // still goes through ZorEjectorRepairEnd so that the repair bracket is always closed.
  if( was_assigned && !ZorTaskUnAssign(task) )
    success = false;
  else
    success =
      ZorKempeMeetMove(mp, target, offset, false, &demand, &basic, NULL) &&
      ZorTaskEjectingMoveResource(task, r);
  return ZorEjectorRepairEnd(ej,
    was_assigned ? ZOR_REPAIR_KEMPE_MEET_MOVE_AND_TASK_MOVE :
                   ZOR_REPAIR_KEMPE_MEET_MOVE_AND_TASK_ASSIGN,
    success);
}

// Tries each resource of rg other than the task's current one. For each resource it first tries
// the plain ejecting move. Then, if time repairs are allowed, it tries a Kempe move of each
// movable ancestor meet into each meet of its node's parent, at each offset that fits. It returns
// true at the first repair whose ZorEjectorRepairEnd succeeds.
bool ZorTaskAssignOrMove(ZOR_EJECTOR ej, ZOR_TASK task, ZOR_RESOURCE_GROUP rg)
{
  ZOR_OPTIONS options = ZorEjectorOptions(ej);
  ZOR_RESOURCE cur, r;
  ZOR_MEET m, mp, target;
  ZOR_NODE node, parent;
  int start, start2, i, j, n, nm, D, offset, off;
  bool success, had;
  cur = ZorTaskAsstResource(task);
  n = ZorResourceGroupResourceCount(rg);
  start = ZorEjectorCurrAugmentCount(ej);
  for( i = 0; i < n; i++ )
  {
    // Rotating by the augment count spreads the starting point across calls. For example, n = 3
    // and start = 7 try indexes 1, 2, 0.
    r = ZorResourceGroupResource(rg, (start + i) % n);
    if( r == cur )
      continue;

    /* the task alone, ejecting whatever holds r at its times */
    had = (cur != NULL);
    ZorEjectorRepairBegin(ej);
    success = ZorTaskEjectingMoveResource(task, r);
    if( ZorEjectorRepairEnd(ej,
          had ? ZOR_REPAIR_EJECTING_TASK_MOVE : ZOR_REPAIR_EJECTING_TASK_ASSIGN,
          success) )
      return true;

    /* the task behind a Kempe move of one of the meets above its meet */
    if( !ZorOptionsEjectorRepairTimes(options) )
      continue;
    // ZorMeetFirstMovable gives the starting meet for the Kempe moves, and off is not used
    // afterwards. NULL leaves only the plain move, which has already been tried for this resource.
    m = ZorMeetFirstMovable(ZorTaskMeet(task), &off);
    if( m == NULL )
      continue;
    // Walks up the assignment chain from m. It stops at an unassigned meet because the helper
    // asserts that mp is assigned.
    for( mp = m; mp != NULL && ZorMeetAsst(mp) != NULL; mp = ZorMeetAsst(mp) )
    {
      node = ZorMeetNode(mp);
      // Meets without a node, meets whose node has no parent, and meets of vizier nodes are
      // skipped, because targets are drawn from the meets of the node's parent.
      if( node == NULL || ZorNodeParent(node) == NULL || ZorNodeIsVizier(node) )
        continue;
      parent = ZorNodeParent(node);
      nm = ZorNodeMeetCount(parent);
      start2 = ZorEjectorCurrAugmentCount(ej);
      for( j = 0; j < nm; j++ )
      {
        target = ZorNodeMeet(parent, (start2 + j) % nm);
        // D + 1 offsets fit mp inside target. For example, target duration 5 and mp duration 2
        // give offsets 0..3. A negative D tries no offset for that target.
        D = ZorMeetDuration(target) - ZorMeetDuration(mp);
        for( offset = 0; offset <= D; offset++ )
          if( ZorKempeMeetMoveAndEjectingTaskAssignOrMoveRepair(ej, task, r, mp,
                target, offset) )
            return true;
      }
    }
  }
  return false;
}

/* ----------------------------------------------------------------------- */
/*  Overload and underload of a resource within a time group               */
/* ----------------------------------------------------------------------- */

/* true when task's meet has a start time and overlaps tg */
static bool ZorTaskOverlapsTimeGroup(ZOR_TASK task, ZOR_TIME_GROUP tg,
  bool *partly)
{
  ZOR_MEET meet = ZorTaskMeet(task);
  ZOR_TIME t;
  int overlap;
  // A task with no meet, or whose meet has no start time, counts as not overlapping, and partly is
  // false.
  t = (meet == NULL ? NULL : ZorMeetAsstTime(meet));
  if( t == NULL )
  {
    *partly = false;
    return false;
  }
  // overlap is how many of the meet's times fall in tg. For example, duration 3 with 2 times in tg
  // sets partly and returns true, while 0 times in tg sets partly and returns false.
  overlap = ZorTimeGroupOverlap(tg, t, ZorMeetDuration(meet));
  *partly = (overlap < ZorMeetDuration(meet));
  return overlap > 0;
}

// Works in two phases. First, when resource repairs are allowed and r's type is not wholly
// preassigned, the first unfixed task of each overlapping, non-preassigned task of r is moved
// within its domain. Second, when time repairs are allowed, each overlapping task's meet is moved
// to reduce its overlap with tg.
bool ZorResourceOverloadAugment(ZOR_EJECTOR ej, ZOR_RESOURCE r,
  ZOR_TIME_GROUP tg)
{
  ZOR_OPTIONS options = ZorEjectorOptions(ej);
  ZOR_SOLN soln;
  ZOR_TASK task, t;
  ZOR_RESOURCE pr;
  int start, i, n;
  bool partly, ejecting;
  soln = ZorEjectorSoln(ej);
  // A single copy of the task list serves both phases, so the moves made in phase one do not
  // reorder phase two.
  std::vector<ZOR_TASK> tasks = ZorResourceTasks(soln, r);
  n = (int) tasks.size();

  /* move the resource's tasks that overlap tg to other resources */
  if( ZorOptionsEjectorRepairResources(options) &&
    !ZorResourceTypeDemandIsAllPreassigned(ZorResourceResourceType(r)) )
  {
    start = ZorEjectorCurrAugmentCount(ej);
    for( i = 0; i < n; i++ )
    {
      task = tasks[(start + i) % n];
      if( ZorTaskIsPreassigned(task, &pr) ||
        !ZorTaskOverlapsTimeGroup(task, tg, &partly) )
        continue;
      // The task actually moved is the first unfixed one at or above task, and it may differ from
      // task. It is visited before the attempt so that deeper links of the chain skip it, and it
      // is unvisited after a failure only when the ejector allows revisits.
      t = ZorTaskFirstUnFixed(task);
      if( t != NULL && !ZorTaskVisited(t, 0) )
      {
        ZorTaskVisit(t);
        if( ZorTaskAssignOrMove(ej, t, ZorTaskDomain(t)) )
          return true;
        if( ZorEjectorCurrMayRevisit(ej) )
          ZorTaskUnVisit(t);
      }
    }
  }

  /* move the meets of those tasks out of tg; pointless when tg holds
     every time */
  if( !ZorOptionsEjectorRepairTimes(options) || ZorTimeGroupIsFull(soln, tg) )
    return false;
  // Exactly one of the ejecting and basic flags passed to ZorTimeAugment is true, chosen by this
  // option.
  ejecting = ZorOptionsEjectorEjectingNotBasic(options);
  start = ZorEjectorCurrAugmentCount(ej);
  for( i = 0; i < n; i++ )
  {
    task = tasks[(start + i) % n];
    if( ZorTaskOverlapsTimeGroup(task, tg, &partly) &&
      ZorTimeAugment(ej, ZorTaskMeet(task), true, &ZorDecreaseOverlapMeetMoveFn,
        (void *) tg, 0, ejecting, !ejecting, false) )
      return true;
  }
  return false;
}

// True when some meet of tt starts at a time of tg with duration exactly durn. The start-time test
// means a meet running through several times of tg is matched once, at its start. For example,
// busy 3 with one 3-time meet starting in tg gives true.
bool ZorOneMeetOnly(ZOR_TIMETABLE_MONITOR tt, ZOR_TIME_GROUP tg, int durn)
{
  ZOR_TIME t;
  ZOR_MEET meet;
  int i, j;
  for( i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
  {
    t = ZorTimeGroupTime(tg, i);
    for( j = 0; j < ZorTimetableMonitorTimeMeetCount(tt, t); j++ )
    {
      meet = ZorTimetableMonitorTimeMeet(tt, t, j);
      if( ZorMeetAsstTime(meet) == t && ZorMeetDuration(meet) == durn )
        return true;
    }
  }
  return false;
}

bool ZorResourceUnderloadAugment(ZOR_EJECTOR ej, ZOR_RESOURCE r,
  ZOR_TIME_GROUP tg, int busy)
{
  ZOR_OPTIONS options = ZorEjectorOptions(ej);
  ZOR_SOLN soln;
  ZOR_TASK task;
  ZOR_MEET meet;
  int start, i, n;
  bool partly, ejecting;
  soln = ZorEjectorSoln(ej);
  // A full tg cannot gain times by moving meets in or be emptied by binding meets outside it, so
  // nothing is tried.
  if( !ZorOptionsEjectorRepairTimes(options) || ZorTimeGroupIsFull(soln, tg) )
    return false;

  /* move the resource's meets that lie partly or wholly outside tg in */
  std::vector<ZOR_TASK> tasks = ZorResourceTasks(soln, r);
  n = (int) tasks.size();
  ejecting = ZorOptionsEjectorEjectingNotBasic(options);
  start = ZorEjectorCurrAugmentCount(ej);
  for( i = 0; i < n; i++ )
  {
    task = tasks[(start + i) % n];
    meet = ZorTaskMeet(task);
    if( meet == NULL || ZorMeetAsstTime(meet) == NULL )
      continue;
    // The return value is ignored and only partly matters. A meet entirely outside tg (overlap 0)
    // also sets partly, so it is a candidate to move into tg.
    ZorTaskOverlapsTimeGroup(task, tg, &partly);
    if( partly &&
      ZorTimeAugment(ej, meet, false, &ZorIncreaseOverlapMeetMoveFn,
        (void *) tg, 2, ejecting, !ejecting, false) )
      return true;
  }

  /* empty tg of the resource's meets instead; deeper in a chain only when
     a single meet supplies the whole busy count */
  if( busy <= 0 )
    return false;
  // At depth 1 the emptying repair is always tried. Deeper in the chain it is tried only when the
  // test below holds.
  if( ZorEjectorCurrDepth(ej) != 1 &&
    !ZorOneMeetOnly(ZorResourceTimetableMonitor(soln, r), tg, busy) )
    return false;
  // A new global visit is started only at depth 1; deeper repairs keep the current visit.
  if( ZorEjectorCurrDepth(ej) == 1 )
    ZorSolnNewGlobalVisit(soln);
  // Binding r's meets to the times outside tg unassigns those that reach into tg, which empties tg
  // of r's busy times.
  return ZorMeetBoundRepair(ej, r, ZorAllTimesExcept(soln, tg),
    ZOR_REPAIR_LIMIT_BUSY_UNASSIGN);
}

/* true when meet already holds mb */
static bool ZorMeetHasMeetBound(ZOR_MEET meet, ZOR_MEET_BOUND mb)
{
  int i;
  for( i = 0; i < ZorMeetMeetBoundCount(meet); i++ )
    if( ZorMeetMeetBound(meet, i) == mb )
      return true;
  return false;
}

/* true when some meet from meet up to its ancestor m belongs to an event
   with a preassigned time: unassigning m would leave that event without
   its time, which no monitor prices and no written solution can express */
static bool ZorMeetHoldsPreassignedTime(ZOR_MEET meet, ZOR_MEET m)
{
  // The loop tests m itself and then stops, so meets above m are not checked.
  ZOR_MEET x;
  for( x = meet; x != NULL; x = (x == m ? NULL : ZorMeetAsst(x)) )
    if( ZorMeetEvent(x) != NULL &&
      ZorEventPreassignedTime(ZorMeetEvent(x)) != NULL )
      return true;
  return false;
}

// Inside one repair, makes a meet bound that restricts meets to tg. For each task of r: the repair
// fails if the task has no movable meet. A movable meet that is assigned and not wholly inside tg
// is unassigned, and the repair fails if that would strand a preassigned time or the unassignment
// fails. The meet then takes mb unless it already holds it, which happens when two tasks share a
// meet. An unassigned meet therefore keeps the bound and can only be reassigned inside tg.
bool ZorMeetBoundRepair(ZOR_EJECTOR ej, ZOR_RESOURCE r, ZOR_TIME_GROUP tg,
  int repair_type)
{
  ZOR_SOLN soln = ZorEjectorSoln(ej);
  ZOR_MEET_BOUND mb;
  ZOR_MEET m;
  ZOR_TASK task;
  ZOR_TIME t;
  int i, off;
  bool success;
  ZorEjectorRepairBegin(ej);
  mb = ZorMeetBoundMake(soln, true, tg);
  success = true;
  for( i = 0; success && i < ZorResourceAssignedTaskCount(soln, r); i++ )
  {
    task = ZorResourceAssignedTask(soln, r, i);
    m = ZorMeetFirstMovable(ZorTaskMeet(task), &off);
    if( m == NULL )
    {
      success = false;
      break;
    }
    t = ZorMeetAsstTime(m);
    // For example, a meet at time 5 of duration 2, with time 6 missing from tg, has overlap 1 < 2
    // and is unassigned.
    if( t != NULL &&
      ZorTimeGroupOverlap(tg, t, ZorMeetDuration(m)) < ZorMeetDuration(m) &&
      (ZorMeetHoldsPreassignedTime(ZorTaskMeet(task), m) ||
        !ZorMeetUnAssign(m)) )
      success = false;
    else if( !ZorMeetHasMeetBound(m, mb) && !ZorMeetAddMeetBound(m, mb) )
      success = false;
  }
  if( !success )
    return ZorEjectorRepairEnd(ej, repair_type, false);
  // On success the bound stays in place, and ZorMeetBoundOnSuccess deletes it once the chain
  // succeeds.
  return ZorEjectorRepairEndLong(ej, repair_type, true, INT_MAX, false,
    &ZorMeetBoundOnSuccess, (void *) mb);
}

/* ----------------------------------------------------------------------- */
/*  Augment functions of the event resource monitors                       */
/* ----------------------------------------------------------------------- */

bool ZorAssignResourceAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZOR_SOLN soln;
  ZOR_EVENT_RESOURCE er;
  ZOR_TASK t;
  int i;
  ZorCheckTag(m, ZOR_ASSIGN_RESOURCE_MONITOR_TAG, "ZorAssignResourceAugment");
  if( !ZorOptionsEjectorRepairResources(ZorEjectorOptions(ej)) )
    return false;
  soln = ZorEjectorSoln(ej);
  er = ZorAssignResourceMonitorEventResource((ZOR_ASSIGN_RESOURCE_MONITOR) m);
  // Only tasks whose first unfixed task is still unassigned and unvisited are tried. Each one is
  // assigned within its own domain.
  for( i = 0; i < ZorEventResourceTaskCount(soln, er); i++ )
  {
    t = ZorTaskFirstUnFixed(ZorEventResourceTask(soln, er, i));
    if( t == NULL || ZorTaskAsst(t) != NULL || ZorTaskVisited(t, 0) )
      continue;
    ZorTaskVisit(t);
    if( ZorTaskAssignOrMove(ej, t, ZorTaskDomain(t)) )
      return true;
    if( ZorEjectorCurrMayRevisit(ej) )
      ZorTaskUnVisit(t);
  }
  return false;
}

bool ZorPreferResourcesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZOR_SOLN soln;
  ZOR_EVENT_RESOURCE er;
  ZOR_RESOURCE_GROUP domain;
  ZOR_RESOURCE r;
  ZOR_TASK t;
  int i;
  ZorCheckTag(m, ZOR_PREFER_RESOURCES_MONITOR_TAG, "ZorPreferResourcesAugment");
  if( !ZorOptionsEjectorRepairResources(ZorEjectorOptions(ej)) )
    return false;
  soln = ZorEjectorSoln(ej);
  // The constraint's domain is both the test of a wrong assignment and the set of resources to
  // move into.
  domain = ZorPreferResourcesConstraintDomain(
    ZorPreferResourcesMonitorConstraint((ZOR_PREFER_RESOURCES_MONITOR) m));
  er = ZorPreferResourcesMonitorEventResource((ZOR_PREFER_RESOURCES_MONITOR) m);
  for( i = 0; i < ZorEventResourceTaskCount(soln, er); i++ )
  {
    t = ZorTaskFirstUnFixed(ZorEventResourceTask(soln, er, i));
    if( t == NULL || ZorTaskAsst(t) == NULL || ZorTaskVisited(t, 0) )
      continue;
    r = ZorTaskAsstResource(t);
    // Tasks already on a resource of the domain are left alone, so only tasks outside the domain
    // are moved into it.
    if( r == NULL || ZorResourceGroupContains(domain, r) )
      continue;
    ZorTaskVisit(t);
    if( ZorTaskAssignOrMove(ej, t, domain) )
      return true;
    if( ZorEjectorCurrMayRevisit(ej) )
      ZorTaskUnVisit(t);
  }
  return false;
}

/* free the monitored tasks of r, binding them to the monitor's other
   resources until the chain succeeds */
static bool ZorSplitTasksUnassignRepair(ZOR_EJECTOR ej,
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR asam, ZOR_RESOURCE r)
{
  ZOR_SOLN soln = ZorEjectorSoln(ej);
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c;
  ZOR_RESOURCE_GROUP rg;
  ZOR_TASK_BOUND tb;
  ZOR_EVENT_RESOURCE er;
  ZOR_RESOURCE other;
  ZOR_TASK task;
  int i, j, egi;
  bool success;
  c = ZorAvoidSplitAssignmentsMonitorConstraint(asam);
  egi = ZorAvoidSplitAssignmentsMonitorEventGroupIndex(asam);
  // rg holds the monitor's resources other than r, in r's resource type. If the monitor's only
  // resource is r, rg is empty.
  ZorSolnResourceGroupBegin(soln, ZorResourceResourceType(r));
  for( i = 0; i < ZorAvoidSplitAssignmentsMonitorResourceCount(asam); i++ )
  {
    other = ZorAvoidSplitAssignmentsMonitorResource(asam, i);
    if( other != r )
      ZorSolnResourceGroupAddResource(soln, other);
  }
  rg = ZorSolnResourceGroupEnd(soln);

  ZorEjectorRepairBegin(ej);
  // Every task of the monitored event resources gets the bound, not just r's tasks. The tasks on r
  // are unassigned first, so any later assignment must use a resource of rg.
  tb = ZorTaskBoundMake(soln, rg);
  success = true;
  for( i = 0; success &&
       i < ZorAvoidSplitAssignmentsConstraintEventResourceCount(c, egi);
       i++ )
  {
    er = ZorAvoidSplitAssignmentsConstraintEventResource(c, egi, i);
    for( j = 0; success && j < ZorEventResourceTaskCount(soln, er); j++ )
    {
      task = ZorEventResourceTask(soln, er, j);
      // Unassignment failure and bound failure both end the loop. A task that was unassigned
      // successfully falls through to the else and takes the bound.
      if( ZorTaskAsstResource(task) == r && !ZorTaskUnAssign(task) )
        success = false;
      else if( !ZorTaskAddTaskBound(task, tb) )
        success = false;
    }
  }
  if( !success )
    return ZorEjectorRepairEnd(ej, ZOR_REPAIR_SPLIT_TASKS_UNASSIGN, false);
  // tb lasts until the chain succeeds, and then ZorSplitTasksUnassignOnSuccess deletes it.
  return ZorEjectorRepairEndLong(ej, ZOR_REPAIR_SPLIT_TASKS_UNASSIGN, true,
    INT_MAX, false, &ZorSplitTasksUnassignOnSuccess, (void *) tb);
}

bool ZorAvoidSplitAssignmentsAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR asam;
  int i;
  bool top;
  ZorCheckTag(m, ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG,
    "ZorAvoidSplitAssignmentsAugment");
  if( !ZorOptionsEjectorRepairResources(ZorEjectorOptions(ej)) )
    return false;
  asam = (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m;
  // At depth 1 each resource is tried, with a fresh global visit before each attempt. Deeper in
  // the chain only resources with multiplicity 1 are tried.
  top = (ZorEjectorCurrDepth(ej) == 1);
  for( i = 0; i < ZorAvoidSplitAssignmentsMonitorResourceCount(asam); i++ )
  {
    if( top )
      ZorSolnNewGlobalVisit(ZorEjectorSoln(ej));
    else if( ZorAvoidSplitAssignmentsMonitorResourceMultiplicity(asam, i) != 1 )
      continue;
    if( ZorSplitTasksUnassignRepair(ej, asam,
          ZorAvoidSplitAssignmentsMonitorResource(asam, i)) )
      return true;
  }
  return false;
}

/* ----------------------------------------------------------------------- */
/*  Augment functions of the resource monitors                             */
/* ----------------------------------------------------------------------- */

bool ZorAvoidClashesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  MAssert(false, "ZorAvoidClashesAugment: unexpected call");
  return false;
}

bool ZorAvoidUnavailableTimesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR aum;
  ZorCheckTag(m, ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG,
    "ZorAvoidUnavailableTimesAugment");
  aum = (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m;
  // The constraint's unavailable times form the group to empty of r's busy times, so the repair is
  // an overload repair.
  return ZorResourceOverloadAugment(ej,
    ZorAvoidUnavailableTimesMonitorResource(aum),
    ZorAvoidUnavailableTimesConstraintUnavailableTimes(
      ZorAvoidUnavailableTimesMonitorConstraint(aum)));
}

bool ZorLimitBusyTimesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZOR_LIMIT_BUSY_TIMES_MONITOR lbm;
  ZOR_RESOURCE r;
  ZOR_TIME_GROUP tg;
  int i, busy, minimum, maximum;
  ZorCheckTag(m, ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG, "ZorLimitBusyTimesAugment");
  lbm = (ZOR_LIMIT_BUSY_TIMES_MONITOR) m;
  r = ZorLimitBusyTimesMonitorResource(lbm);
  // Each defective time group is repaired on its own. Overload is chosen when busy exceeds
  // maximum, and underload otherwise. busy is passed to underload so that it can empty tg instead
  // of filling it.
  for( i = 0; i < ZorLimitBusyTimesMonitorDefectiveTimeGroupCount(lbm); i++ )
  {
    ZorLimitBusyTimesMonitorDefectiveTimeGroup(lbm, i, &tg, &busy, &minimum,
      &maximum);
    if( busy > maximum ? ZorResourceOverloadAugment(ej, r, tg) :
                         ZorResourceUnderloadAugment(ej, r, tg, busy) )
      return true;
  }
  return false;
}

bool ZorClusterBusyTimesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZOR_CLUSTER_BUSY_TIMES_MONITOR cbm;
  ZOR_SOLN soln;
  ZOR_RESOURCE r;
  ZOR_TIME_GROUP_MONITOR tgm, tgm2;
  ZOR_TIME_GROUP tg;
  int busy, minimum, maximum, start, i, j, n, c;
  bool repair_times;
  ZorCheckTag(m, ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG,
    "ZorClusterBusyTimesAugment");
  cbm = (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m;
  soln = ZorEjectorSoln(ej);
  r = ZorClusterBusyTimesMonitorResource(cbm);
  ZorClusterBusyTimesMonitorBusyGroupCount(cbm, &busy, &minimum, &maximum);
  // Only called for a defect, so busy must lie outside [minimum, maximum].
  MAssert(busy < minimum || busy > maximum,
    "ZorClusterBusyTimesAugment internal error 2");
  repair_times = ZorOptionsEjectorRepairTimes(ZorEjectorOptions(ej));
  n = ZorClusterBusyTimesMonitorTimeGroupMonitorCount(cbm);
  start = ZorEjectorCurrAugmentCount(ej);
  if( busy < minimum )
  {
    /* make some empty time group busy */
    if( !repair_times )
      return false;
    // Underload with busy 0 only tries moving meets into the empty group, because its emptying
    // step needs busy > 0.
    for( i = 0; i < n; i++ )
    {
      tgm = ZorClusterBusyTimesMonitorTimeGroupMonitor(cbm, (start + i) % n);
      if( ZorTimeGroupMonitorBusyCount(tgm) == 0 &&
        ZorResourceUnderloadAugment(ej, r, ZorTimeGroupMonitorTimeGroup(tgm),
          0) )
        return true;
    }
    return false;
  }
  else
  {
    /* empty some busy time group without filling an empty one */
    if( !repair_times )
      return false;
    for( i = 0; i < n; i++ )
    {
      tgm = ZorClusterBusyTimesMonitorTimeGroupMonitor(cbm, (start + i) % n);
      c = ZorTimeGroupMonitorBusyCount(tgm);
      if( c <= 0 )
        continue;
      // As in ZorResourceUnderloadAugment, deeper levels empty a group only when one meet makes
      // its whole busy count.
      if( ZorEjectorCurrDepth(ej) != 1 &&
        !ZorOneMeetOnly(ZorResourceTimetableMonitor(soln, r),
          ZorTimeGroupMonitorTimeGroup(tgm), c) )
        continue;
      if( ZorEjectorCurrDepth(ej) == 1 )
        ZorSolnNewGlobalVisit(soln);
      // The allowed times are all times except those of the currently empty groups and of tgm. For
      // example, with groups Mon..Fri, Tue and Thu empty, and Mon targeted, r's meets may use Wed,
      // Fri and times outside every group.
      ZorSolnTimeGroupBegin(soln);
      ZorSolnTimeGroupUnion(soln,
        ZorInstanceFullTimeGroup(ZorSolnInstance(soln)));
      for( j = 0; j < n; j++ )
      {
        tgm2 = ZorClusterBusyTimesMonitorTimeGroupMonitor(cbm, j);
        if( ZorTimeGroupMonitorBusyCount(tgm2) == 0 )
          ZorSolnTimeGroupDifference(soln, ZorTimeGroupMonitorTimeGroup(tgm2));
      }
      ZorSolnTimeGroupDifference(soln, ZorTimeGroupMonitorTimeGroup(tgm));
      tg = ZorSolnTimeGroupEnd(soln);
      if( ZorMeetBoundRepair(ej, r, tg, ZOR_REPAIR_CLUSTER_UNASSIGN) )
        return true;
    }
  }
  return false;
}

bool ZorLimitIdleTimesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZOR_OPTIONS options = ZorEjectorOptions(ej);
  ZOR_SOLN soln;
  ZOR_LIMIT_IDLE_TIMES_MONITOR lim;
  ZOR_TIMETABLE_MONITOR tt;
  ZOR_TIME_GROUP_MONITOR tgm;
  ZOR_TIME times[2];
  ZOR_MEET meet;
  int durn, start, i, j, k, n, count, d;
  bool ejecting;
  ZorCheckTag(m, ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG, "ZorLimitIdleTimesAugment");
  if( !ZorOptionsEjectorRepairTimes(options) )
    return false;
  soln = ZorEjectorSoln(ej);
  lim = (ZOR_LIMIT_IDLE_TIMES_MONITOR) m;
  tt = ZorResourceTimetableMonitor(soln, ZorLimitIdleTimesMonitorResource(lim));
  ejecting = ZorOptionsEjectorEjectingNotBasic(options);
  n = ZorLimitIdleTimesMonitorTimeGroupMonitorCount(lim);
  start = ZorEjectorCurrAugmentCount(ej);

  /* short meets first: they fit into more gaps */
  for( durn = 1; durn <= 4; durn++ )
    for( i = 0; i < n; i++ )
    {
      tgm = ZorLimitIdleTimesMonitorTimeGroupMonitor(lim, (start + i) % n);
      // times has room for two entries, and count says how many are valid. Only meets at those
      // times are candidates.
      ZorTimeGroupMonitorFirstAndLastBusyTimes(tgm, times, &count);
      for( j = 0; j < count; j++ )
      {
        /* the meets at this time, taken before any repair moves them */
        std::vector<ZOR_MEET> meets;
        for( k = 0; k < ZorTimetableMonitorTimeMeetCount(tt, times[j]); k++ )
          meets.push_back(ZorTimetableMonitorTimeMeet(tt, times[j], k));
        for( ZOR_MEET mt : meets )
        {
          meet = mt;
          d = ZorMeetDuration(meet);
          // For example, the durn 2 pass takes only d == 2, and the durn 4 pass takes d = 4, 5,
          // and so on.
          if( (durn < 4 ? d != durn : d < 4) )
            continue;
          if( ZorTimeAugment(ej, meet, true, &ZorLimitIdleMeetMoveFn,
                (void *) lim, 2, ejecting, !ejecting, false) )
            return true;
        }
      }
    }
  return false;
}

bool ZorLimitWorkloadAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZOR_LIMIT_WORKLOAD_MONITOR lwm;
  ZOR_SOLN soln;
  ZOR_RESOURCE r;
  ZOR_TIME_GROUP full;
  float workload;
  int minimum, maximum;
  ZorCheckTag(m, ZOR_LIMIT_WORKLOAD_MONITOR_TAG, "ZorLimitWorkloadAugment");
  lwm = (ZOR_LIMIT_WORKLOAD_MONITOR) m;
  soln = ZorEjectorSoln(ej);
  r = ZorLimitWorkloadMonitorResource(lwm);
  // Workload is repaired over the whole instance. Overload then uses only task moves, because the
  // time phase skips a full group. ZorResourceUnderloadAugment returns false at once when its
  // group is full, as this one always is.
  full = ZorInstanceFullTimeGroup(ZorSolnInstance(soln));
  ZorLimitWorkloadMonitorWorkloadAndLimits(lwm, &workload, &minimum, &maximum);
  if( workload > maximum )
    return ZorResourceOverloadAugment(ej, r, full);
  else
    return ZorResourceUnderloadAugment(ej, r, full, minimum - 1);
}

/* ----------------------------------------------------------------------- */
/*  Group forms: the single form on the group's first defect               */
/* ----------------------------------------------------------------------- */

#define ZOR_GROUP_AUGMENT(group_fn, fn)                                        \
  bool group_fn(ZOR_EJECTOR ej, ZOR_MONITOR m)                                 \
  {                                                                            \
    ZOR_GROUP_MONITOR gm;                                                      \
    MAssert(ZorMonitorTag(m) == ZOR_GROUP_MONITOR_TAG,                         \
      "" #group_fn " internal error 1");                                       \
    gm = (ZOR_GROUP_MONITOR) m;                                                \
    MAssert(ZorGroupMonitorDefectCount(gm) > 0,                                \
      "" #group_fn " internal error 2");                                       \
    return fn(ej, ZorGroupMonitorDefect(gm, 0));                               \
  }

// Each group form checks the group tag and that there is at least one defect. It then hands only
// defect 0 to the single form.
ZOR_GROUP_AUGMENT(ZorAssignResourceGroupAugment, ZorAssignResourceAugment)
ZOR_GROUP_AUGMENT(ZorPreferResourcesGroupAugment, ZorPreferResourcesAugment)
ZOR_GROUP_AUGMENT(ZorAvoidClashesGroupAugment, ZorAvoidClashesAugment)
ZOR_GROUP_AUGMENT(ZorAvoidUnavailableTimesGroupAugment,
  ZorAvoidUnavailableTimesAugment)
ZOR_GROUP_AUGMENT(ZorLimitIdleTimesGroupAugment, ZorLimitIdleTimesAugment)
ZOR_GROUP_AUGMENT(ZorClusterBusyTimesGroupAugment, ZorClusterBusyTimesAugment)
ZOR_GROUP_AUGMENT(ZorLimitBusyTimesGroupAugment, ZorLimitBusyTimesAugment)
ZOR_GROUP_AUGMENT(ZorLimitWorkloadGroupAugment, ZorLimitWorkloadAugment)
