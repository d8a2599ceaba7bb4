/*
 * zor_time_augment.cpp - the time side of the ejection chains: the time
 * repair ZorTimeAugment, which tries to move a meet (or one of the meets
 * it is assigned to) to other places in its parent node, the small repairs
 * it is built from, and the augment functions of the demand and event
 * monitors.  Every repair brackets one change between ZorEjectorRepairBegin
 * and ZorEjectorRepairEnd, and returns at once when repair end succeeds.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* repair types, as declared by ZorEjectionChainEjectorMake */
#define ZOR_REPAIR_KEMPE_MEET_MOVE 0
#define ZOR_REPAIR_EJECTING_MEET_MOVE 1
#define ZOR_REPAIR_BASIC_MEET_MOVE 2
#define ZOR_REPAIR_FUZZY_MEET_MOVE 3
#define ZOR_REPAIR_EJECTING_MEET_ASSIGN 4
#define ZOR_REPAIR_BASIC_MEET_ASSIGN 5
#define ZOR_REPAIR_NODE_SWAP 8
#define ZOR_REPAIR_MEET_SPLIT 9
#define ZOR_REPAIR_SPLIT_MOVE 10
#define ZOR_REPAIR_MERGE_MOVE 11

/* ----------------------------------------------------------------------- */
/*  Meet move tests                                                        */
/* ----------------------------------------------------------------------- */

bool ZorInDomainMeetMoveFn(ZOR_MEET meet, ZOR_TIME t, void *arg)
{
  // arg must be a time group; only the start time t is tested, and meet is not consulted.
  return ZorTimeGroupContains((ZOR_TIME_GROUP) arg, t);
}

// Complement of the test above: accepts start times outside the time group passed as arg.
bool ZorNotInDomainMeetMoveFn(ZOR_MEET meet, ZOR_TIME t, void *arg)
{
  return !ZorTimeGroupContains((ZOR_TIME_GROUP) arg, t);
}

// Accepts t when a meet of this duration starting at t overlaps tg more than it does at its
// current start; an unassigned meet counts as overlap 0. Example: duration 2, one time of tg
// covered now, both covered from t, so 2 > 1 gives true.
bool ZorIncreaseOverlapMeetMoveFn(ZOR_MEET meet, ZOR_TIME t, void *arg)
{
  ZOR_TIME_GROUP tg = (ZOR_TIME_GROUP) arg;
  ZOR_TIME t0;
  int durn = ZorMeetDuration(meet);
  t0 = ZorMeetAsstTime(meet);
  return ZorTimeGroupOverlap(tg, t, durn) >
    (t0 == NULL ? 0 : ZorTimeGroupOverlap(tg, t0, durn));
}

// Mirror of the increase test; an unassigned meet is compared against 0.
bool ZorDecreaseOverlapMeetMoveFn(ZOR_MEET meet, ZOR_TIME t, void *arg)
{
  ZOR_TIME_GROUP tg = (ZOR_TIME_GROUP) arg;
  ZOR_TIME t0;
  int durn = ZorMeetDuration(meet);
  t0 = ZorMeetAsstTime(meet);
  return ZorTimeGroupOverlap(tg, t, durn) <
    (t0 == NULL ? 0 : ZorTimeGroupOverlap(tg, t0, durn));
}

/* true when moving meet to start at t would lower the total idle count of
   the limit idle times monitor's resource */
bool ZorLimitIdleMeetMoveFn(ZOR_MEET meet, ZOR_TIME t, void *arg)
{
  ZOR_LIMIT_IDLE_TIMES_MONITOR litm = (ZOR_LIMIT_IDLE_TIMES_MONITOR) arg;
  ZOR_SOLN soln = ZorMeetSoln(meet);
  ZOR_TIMETABLE_MONITOR tt;
  ZOR_TIME_GROUP_MONITOR tgm;
  ZOR_TIME_GROUP tg;
  ZOR_TIME t0, time, g;
  int d, n, i, j, k, delta, busy, first, last, idle;
  bool is_busy;
  tt =
    ZorResourceTimetableMonitor(soln, ZorLimitIdleTimesMonitorResource(litm));
  d = ZorMeetDuration(meet);
  t0 = ZorMeetAsstTime(meet);
  delta = 0;
  for( i = 0; i < ZorLimitIdleTimesMonitorTimeGroupMonitorCount(litm); i++ )
  {
    tgm = ZorLimitIdleTimesMonitorTimeGroupMonitor(litm, i);
    tg = ZorTimeGroupMonitorTimeGroup(tgm);
    n = ZorTimeGroupTimeCount(tg);
    // A time group with no times cannot change the idle count and is skipped.
    if( n == 0 )
      continue;
    // The overlap test treats the group as the n consecutive times starting at its first time.
    g = ZorTimeGroupTime(tg, 0);
    // Only groups that the meet touches now or would touch at t can change, so others are skipped;
    // with t0 NULL the group is judged by t alone.
    if( !((t0 != NULL && ZorTimeIntervalsOverlap(t0, d, g, n) > 0) ||
          ZorTimeIntervalsOverlap(t, d, g, n) > 0) )
      continue;
    busy = 0;
    first = -1;
    last = -1;
    for( j = 0; j < n; j++ )
    {
      time = ZorTimeGroupTime(tg, j);
      // A time counts as busy when the moved meet would cover it, or when any meet other than meet
      // itself sits there in the resource's timetable; excluding meet removes its current
      // placement from the count.
      is_busy = ZorTimeIntervalsOverlap(t, d, time, 1) > 0;
      for( k = 0; !is_busy && k < ZorTimetableMonitorTimeMeetCount(tt, time);
           k++ )
        if( ZorTimetableMonitorTimeMeet(tt, time, k) != meet )
          is_busy = true;
      if( is_busy )
      {
        busy++;
        if( first < 0 )
          first = j;
        last = j;
      }
    }
    // Idle times are the non-busy times between the first and last busy ones. Example: n = 6 with
    // busy positions 1, 2 and 4 gives first 1, last 4, busy 3, so idle = 4 - 1 + 1 - 3 = 1; a
    // group with nothing busy has idle 0.
    idle = (busy == 0 ? 0 : last - first + 1 - busy);
    // Each group contributes its new idle count minus the count the monitor holds now.
    delta += idle - ZorTimeGroupMonitorIdleCount(tgm);
  }
  // The move qualifies only when the total falls; no change yields false.
  return delta < 0;
}

/* ----------------------------------------------------------------------- */
/*  Single repairs                                                         */
/* ----------------------------------------------------------------------- */

bool ZorNodeIsVizier(ZOR_NODE node)
{
  ZOR_NODE parent = ZorNodeParent(node);
  // A node counts as a vizier exactly when it is its parent's only child; a root node never does.
  return parent != NULL && ZorNodeChildCount(parent) == 1;
}

// Ejecting move of meet to target_meet at offset, recorded as an assignment when meet had no
// assignment beforehand; *basic is cleared first and then set by ZorEjectingMeetMove, and callers
// use it to skip a basic attempt that would repeat this one.
bool ZorEjectingMeetAssignOrMoveRepair(ZOR_EJECTOR ej, ZOR_MEET meet,
  ZOR_MEET target_meet, int offset, bool *basic)
{
  bool success, was_assigned;
  int demand;
  // Read before the move, since the move changes meet's assignment.
  was_assigned = (ZorMeetAsst(meet) != NULL);
  *basic = false;
  ZorEjectorRepairBegin(ej);
  success =
    ZorEjectingMeetMove(meet, target_meet, offset, true, &demand, basic);
  return ZorEjectorRepairEnd(ej,
    was_assigned ? ZOR_REPAIR_EJECTING_MEET_MOVE :
                   ZOR_REPAIR_EJECTING_MEET_ASSIGN,
    success);
}

// Basic counterpart of the repair above, with the same choice between move and assign types.
bool ZorBasicMeetAssignOrMoveRepair(ZOR_EJECTOR ej, ZOR_MEET meet,
  ZOR_MEET target_meet, int offset)
{
  bool success, was_assigned;
  int demand;
  was_assigned = (ZorMeetAsst(meet) != NULL);
  ZorEjectorRepairBegin(ej);
  success = ZorBasicMeetMove(meet, target_meet, offset, true, &demand);
  return ZorEjectorRepairEnd(ej,
    was_assigned ? ZOR_REPAIR_BASIC_MEET_MOVE : ZOR_REPAIR_BASIC_MEET_ASSIGN,
    success);
}

// Tries swapping node's meets with each other node of node's first parent layer that has the same
// parent layers, returning at the first swap the ejector accepts; a node with no parent layer gets
// no swaps.
bool ZorNodeSwapToSimilarNodeAugment(ZOR_EJECTOR ej, ZOR_NODE node)
{
  ZOR_LAYER layer;
  ZOR_NODE other;
  int start, i, n;
  bool success;
  if( ZorNodeParentLayerCount(node) == 0 )
    return false;
  layer = ZorNodeParentLayer(node, 0);
  // The scan starts at a point that shifts with the augment count; with 5 child nodes and a count
  // of 7, the order is indices 2, 3, 4, 0, 1.
  start = ZorEjectorCurrAugmentCount(ej);
  n = ZorLayerChildNodeCount(layer);
  for( i = 0; i < n; i++ )
  {
    other = ZorLayerChildNode(layer, (start + i) % n);
    if( other != node && ZorNodeSameParentLayers(node, other) )
    {
      ZorEjectorRepairBegin(ej);
      success = ZorNodeMeetSwap(node, other);
      if( ZorEjectorRepairEnd(ej, ZOR_REPAIR_NODE_SWAP, success) )
        return true;
    }
  }
  return false;
}

// Places meet1 beside meet2 inside meet2's assignment and then merges them: after false puts meet1
// just before meet2, after true just after. Example: meet2 at offset 4 with duration 2 and meet1
// of duration 3 gives offset 1 or 6.
bool ZorMergeMoveRepair(ZOR_EJECTOR ej, ZOR_MEET meet1, ZOR_MEET meet2,
  bool after)
{
  int offset, demand;
  bool success, basic;
  ZOR_MEET res;
  ZorEjectorRepairBegin(ej);
  offset = ZorMeetAsstOffset(meet2) +
    (after ? ZorMeetDuration(meet2) : -ZorMeetDuration(meet1));
  // The && means the merge is tried only when the Kempe move succeeded; either failure makes
  // success false for repair end.
  success = ZorKempeMeetMove(meet1, ZorMeetAsst(meet2), offset, false, &demand,
              &basic, NULL) &&
    ZorMeetMerge(meet1, meet2, true, &res);
  return ZorEjectorRepairEnd(ej, ZOR_REPAIR_MERGE_MOVE, success);
}

/* one split move: split meet at durn1, then Kempe-move the first part
   (when first) or the second part to target_meet at offset */
static bool ZorSplitMoveRepair(ZOR_EJECTOR ej, ZOR_MEET meet, int durn1,
  ZOR_MEET target_meet, int offset, bool first)
{
  ZOR_MEET meet1, meet2;
  int demand;
  bool success, basic;
  ZorEjectorRepairBegin(ej);
  // Split and move are bracketed as one repair, so both count together under the split move type.
  success = ZorMeetSplit(meet, durn1, true, &meet1, &meet2) &&
    ZorKempeMeetMove(first ? meet1 : meet2, target_meet, offset, false, &demand,
      &basic, NULL);
  return ZorEjectorRepairEnd(ej, ZOR_REPAIR_SPLIT_MOVE, success);
}

/* ----------------------------------------------------------------------- */
/*  The time repair                                                        */
/* ----------------------------------------------------------------------- */

/* should m get a Kempe move under kempe_mode */
static bool ZorTryKempe(ZOR_MEET m, int kempe_mode)
{
  ZOR_NODE node;
  int i, max_durn;
  switch( kempe_mode )
  {
    case 0:

      // Mode 0 disables Kempe moves.
      return false;

    case 1:

      node = ZorMeetNode(m);
      // A meet with no node, or whose node has no parent layer, always gets a Kempe move in mode
      // 1.
      if( node == NULL || ZorNodeParentLayerCount(node) == 0 )
        return true;
      max_durn = 0;
      for( i = 0; i < ZorNodeParentLayerCount(node); i++ )
        if( ZorLayerDuration(ZorNodeParentLayer(node, i)) > max_durn )
          max_durn = ZorLayerDuration(ZorNodeParentLayer(node, i));
      // Otherwise Kempe is used when the longest parent layer covers at least 80% of the
      // instance's times. Example: 40 times and a layer of 32 gives 320 < 320 false, so true; a
      // layer of 31 gives 310 < 320, so false.
      return !(10 * max_durn <
        8 * ZorInstanceTimeCount(ZorSolnInstance(ZorMeetSoln(m))));

    case 2:

      // Mode 2 always tries Kempe moves.
      return true;

    default:

      MAssert(false, "ZorTryKempe internal error");
      return false;
  }
}

/* the meet moves of one level: m (in node N) to the meets of N's parent;
   given_meet is the meet the test judges, at offset sum in m */
static bool ZorTimeAugmentMeetMoves(ZOR_EJECTOR ej, ZOR_MEET given_meet,
  int sum, ZOR_MEET m, zor_meet_move_fn mm_fn, void *mm_arg, int kempe_mode,
  bool try_ejecting, bool try_basic, bool use_fuzzy, bool use_split,
  ZOR_KEMPE_STATS kempe_stats)
{
  ZOR_OPTIONS options = ZorEjectorOptions(ej);
  ZOR_SOLN soln;
  ZOR_NODE parent;
  ZOR_MEET target;
  ZOR_TIME t;
  int start, k, n, i, D, offset, demand, d, j;
  bool basic, success;
  soln = ZorEjectorSoln(ej);
  // m must lie in a node that has a parent; ZorTimeAugment checks both before calling.
  parent = ZorNodeParent(ZorMeetNode(m));
  start = ZorEjectorCurrAugmentCount(ej);
  // When diversifying, the start is shifted by five times the solution's diversifier, so different
  // solutions scan targets in different orders.
  if( ZorOptionsDiversify(options) )
    start += 5 * ZorSolnDiversifier(soln);
  n = ZorNodeMeetCount(parent);
  for( k = 0; k < n; k++ )
  {
    target = ZorNodeMeet(parent, (start + k) % n);
    t = ZorMeetAsstTime(target);
    // With a test, a target without a time cannot be judged and is skipped; with no test every
    // target is tried.
    if( mm_fn != NULL && t == NULL )
      continue;
    // D is the number of extra positions, so m fits inside target at offsets 0 to D. Example:
    // target duration 5 and m duration 2 give D = 3, and offsets run from start mod 4 round
    // through all four.
    D = ZorMeetDuration(target) - ZorMeetDuration(m);
    if( D < 0 )
      continue;
    for( i = 0; i <= D; i++ )
    {
      offset = (start + i) % (D + 1);
      // The test judges given_meet at the start it would get: target's time moved on by sum,
      // given_meet's offset within m, plus offset.
      if( mm_fn != NULL &&
        !mm_fn(given_meet, ZorTimeNeighbour(t, sum + offset), mm_arg) )
        continue;
      // An unassigned m gets only ejecting and basic assignments; Kempe, fuzzy and split moves
      // apply to moves only.
      if( ZorMeetAsst(m) == NULL )
      {
        /* assignment */
        if( try_ejecting )
        {
          if( ZorEjectingMeetAssignOrMoveRepair(ej, m, target, offset, &basic) )
            return true;
          // A basic ejecting attempt already covered what the basic assignment would try, so the
          // basic attempt is skipped.
          if( basic )
            continue;
        }
        if( try_basic && ZorBasicMeetAssignOrMoveRepair(ej, m, target, offset) )
          return true;
        continue;
      }

      /* move: Kempe, then ejecting and basic unless the Kempe was basic */
      basic = false;
      // basic is cleared first so that, when no Kempe move is tried, the ejecting and basic moves
      // still run.
      if( ZorTryKempe(m, kempe_mode) )
      {
        ZorEjectorRepairBegin(ej);
        success = ZorKempeMeetMove(m, target, offset, true, &demand, &basic,
          kempe_stats);
        if( ZorEjectorRepairEnd(ej, ZOR_REPAIR_KEMPE_MEET_MOVE, success) )
          return true;
      }
      if( !basic )
      {
        bool ej_basic = false;
        if( try_ejecting )
        {
          if( ZorEjectingMeetAssignOrMoveRepair(ej, m, target, offset,
                &ej_basic) )
            return true;
        }
        // As with assignments, a basic ejecting attempt makes the basic move a repeat, so it is
        // skipped.
        if( !ej_basic && try_basic &&
          ZorBasicMeetAssignOrMoveRepair(ej, m, target, offset) )
          return true;
      }

      /* fuzzy move of the given meet, at depth 1 */
      if( use_fuzzy && ZorEjectorCurrDepth(ej) == 1 )
      {
        // The fuzzy move works on given_meet rather than on m, and requires it to be assigned.
        MAssert(ZorMeetAsst(given_meet) != NULL,
          "ZorFuzzyMeetMoveRepair internal error");
        ZorEjectorRepairBegin(ej);
        success = ZorFuzzyMeetMove(given_meet, target, offset, 4, 2, 12);
        if( ZorEjectorRepairEnd(ej, ZOR_REPAIR_FUZZY_MEET_MOVE, success) )
          return true;
      }

      /* split moves of the given meet, at depth 1 */
      if( use_split && ZorEjectorCurrDepth(ej) == 1 )
      {
        MAssert(ZorMeetAsst(given_meet) != NULL,
          "ZorSplitMoveRepair internal error");
        d = ZorMeetDuration(given_meet);
        // A meet of duration 1 cannot be split.
        if( d >= 2 )
        {
          // The split point cycles through 1 to d-1 with the augment count; for d = 4 and a count
          // of 7 it is 7 % 3 + 1 = 2, giving parts of durations 2 and 2.
          j = (ZorEjectorCurrAugmentCount(ej) % (d - 1)) + 1;
          // Both parts are tried in turn, first then second, at the same target and offset.
          if( ZorSplitMoveRepair(ej, given_meet, j, target, offset, true) )
            return true;
          if( ZorSplitMoveRepair(ej, given_meet, j, target, offset, false) )
            return true;
        }
      }
    }
  }
  return false;
}

// Repairs meet's time by moving, level by level, the first meet at or above it that lies in a node
// and then each meet further up its assignment chain within that meet's parent node, optionally
// with node swaps; it returns at the first accepted repair.
bool ZorTimeAugment(ZOR_EJECTOR ej, ZOR_MEET meet, bool allow_vizier,
  zor_meet_move_fn mm_fn, void *mm_arg, int kempe_mode, bool try_ejecting,
  bool try_basic, bool try_node_swaps)
{
  ZOR_OPTIONS options = ZorEjectorOptions(ej);
  ZOR_KEMPE_STATS kempe_stats;
  ZOR_NODE limit_node, node;
  ZOR_MEET m;
  int sum;
  bool nodes_before_meets, use_fuzzy, use_split, moves_enabled;

  nodes_before_meets = ZorOptionsEjectorNodesBeforeMeets(options);
  use_fuzzy = ZorOptionsEjectorUseFuzzyMoves(options);
  use_split = ZorOptionsEjectorUseSplitMoves(options);
  kempe_stats = ZorOptionsTimeKempeStats(options);

  /* the first meet at or above meet that lies in a node */
  sum = 0;
  // sum collects the offsets crossed, so it ends as meet's offset within m. Example: meet at
  // offset 2 in a meet that sits at offset 3 in m gives sum = 5.
  for( m = meet; m != NULL && ZorMeetNode(m) == NULL; m = ZorMeetAsst(m) )
    sum += ZorMeetAsstOffset(m);
  // No meet of the chain lies in a node, so there is nothing to move.
  if( m == NULL )
    return false;
  limit_node = ZorOptionsEjectorLimitNode(options);
  // With a limit node set, m's node must lie strictly below it.
  if( limit_node != NULL &&
    !ZorNodeIsProperDescendant(ZorMeetNode(m), limit_node) )
    return false;
  // Node swaps may still run when every kind of meet move is off.
  moves_enabled = (kempe_mode != 0 || try_ejecting || try_basic);

  /* one level at a time, going up through m's assignments */
  while( m != NULL )
  {
    node = ZorMeetNode(m);
    // Levels whose node is missing, a root, the limit node or, unless allowed, a vizier are
    // skipped, but the loop still climbs past them.
    if( node != NULL && ZorNodeParent(node) != NULL && node != limit_node &&
      (allow_vizier || !ZorNodeIsVizier(node)) )
    {
      // The visit mark stops the same node being swapped again within this chain; it is cleared
      // afterwards only when the ejector allows revisiting.
      if( nodes_before_meets && try_node_swaps && !ZorNodeVisited(node, 0) )
      {
        ZorNodeVisit(node);
        if( ZorNodeSwapToSimilarNodeAugment(ej, node) )
          return true;
        if( ZorEjectorCurrMayRevisit(ej) )
          ZorNodeUnVisit(node);
      }
      if( moves_enabled && !ZorMeetVisited(m, 0) )
      {
        // The meet's visit mark works as the node's does, keeping each meet's moves to one try per
        // chain unless revisits are allowed.
        ZorMeetVisit(m);
        if( ZorTimeAugmentMeetMoves(ej, meet, sum, m, mm_fn, mm_arg, kempe_mode,
              try_ejecting, try_basic, use_fuzzy, use_split, kempe_stats) )
          return true;
        if( ZorEjectorCurrMayRevisit(ej) )
          ZorMeetUnVisit(m);
      }
      if( !nodes_before_meets && try_node_swaps && !ZorNodeVisited(node, 0) )
      {
        ZorNodeVisit(node);
        if( ZorNodeSwapToSimilarNodeAugment(ej, node) )
          return true;
        if( ZorEjectorCurrMayRevisit(ej) )
          ZorNodeUnVisit(node);
      }
    }
    // Climbing ends at a meet with no assignment.
    if( ZorMeetAsst(m) == NULL )
      return false;
    // sum is advanced before m changes, so it stays the offset of meet within the new m.
    sum += ZorMeetAsstOffset(m);
    m = ZorMeetAsst(m);
  }
  return false;
}

/* ----------------------------------------------------------------------- */
/*  Augment functions of the time side                                     */
/* ----------------------------------------------------------------------- */

bool ZorDemandAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZOR_OPTIONS options = ZorEjectorOptions(ej);
  ZOR_SOLN soln;
  MArray(ZOR_MEET) meets;
  ZOR_MONITOR c;
  ZOR_MEET meet;
  int i;
  bool ejecting, res;
  MAssert(ZorMonitorTag(m) == ZOR_ORDINARY_DEMAND_MONITOR_TAG ||
      ZorMonitorTag(m) == ZOR_WORKLOAD_DEMAND_MONITOR_TAG,
    "ZorDemandAugment internal error 1");
  soln = ZorEjectorSoln(ej);
  // Fills the solution's competitor list for m, which both loops below read.
  ZorSolnMatchingSetCompetitors(soln, m);

  /* a workload demand competitor: the overload repair handles it all */
  for( i = 0; i < ZorSolnMatchingCompetitorCount(soln); i++ )
  {
    c = ZorSolnMatchingCompetitor(soln, i);
    if( ZorMonitorTag(c) == ZOR_WORKLOAD_DEMAND_MONITOR_TAG )
      return ZorResourceOverloadAugment(ej,
        ZorWorkloadDemandMonitorResource((ZOR_WORKLOAD_DEMAND_MONITOR) c),
        ZorWorkloadDemandMonitorTimeGroup((ZOR_WORKLOAD_DEMAND_MONITOR) c));
  }
  // The repair-times option is checked only after the workload case, so overload repairs run even
  // when time repairs are off.
  if( !ZorOptionsEjectorRepairTimes(options) )
    return false;

  /* the meets of the competitors' tasks, in competitor order; the
     competitors change as repairs are tried, so take them all first */
  MArrayInit(meets);
  for( i = 0; i < ZorSolnMatchingCompetitorCount(soln); i++ )
  {
    c = ZorSolnMatchingCompetitor(soln, i);
    MAssert(ZorMonitorTag(c) == ZOR_ORDINARY_DEMAND_MONITOR_TAG,
      "ZorDemandAugment internal error 1");
    MArrayAddLast(meets,
      ZorTaskMeet(
        ZorOrdinaryDemandMonitorTask((ZOR_ORDINARY_DEMAND_MONITOR) c)));
  }
  ejecting = ZorOptionsEjectorEjectingNotBasic(options);
  res = false;
  MArrayForEach(meets, meet, i)
    if( ZorTimeAugment(ej, meet, false, NULL, NULL,
          ZorOptionsEjectorUseKempeMoves(options), ejecting, !ejecting, true) )
    {
      res = true;
      break;
    }
  MArrayFree(meets);
  return res;
}

static ZOR_EVENT ZorSplitMonitorEvent(ZOR_MONITOR m)
{
  switch( ZorMonitorTag(m) )
  {
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      return ZorSplitEventsMonitorEvent((ZOR_SPLIT_EVENTS_MONITOR) m);
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      return ZorDistributeSplitEventsMonitorEvent(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m);
    default:
      MAssert(false, "ZorSplitMonitorEvent internal error");
      return NULL;
  }
}

static bool ZorSplitEventsAugmentEvent(ZOR_EJECTOR ej, ZOR_EVENT e)
{
  ZOR_OPTIONS options = ZorEjectorOptions(ej);
  ZOR_SOLN soln;
  ZOR_SPLIT_ANALYSER sa;
  ZOR_MEET meet, meet1, meet2, mp, mq;
  int i, j, p, q, n, merged_durn, split1_durn, d1, d2;
  bool success;
  soln = ZorEjectorSoln(ej);
  n = ZorEventMeetCount(soln, e);
  // If any meet of the event is already visited the whole event is skipped; otherwise all its
  // meets are marked before any repair is tried.
  for( i = 0; i < n; i++ )
    if( ZorMeetVisited(ZorEventMeet(soln, e, i), 0) )
      return false;
  for( i = 0; i < n; i++ )
    ZorMeetVisit(ZorEventMeet(soln, e, i));
  sa = ZorOptionsStructuralSplitAnalyser(options);
  // The analyser is filled for e here, and its suggestions are read below.
  ZorSplitAnalyserAnalyse(sa, soln, e);

  /* splits */
  for( i = 0; i < ZorSplitAnalyserSplitSuggestionCount(sa); i++ )
  {
    ZorSplitAnalyserSplitSuggestion(sa, i, &merged_durn, &split1_durn);
    for( j = 0; j < ZorEventMeetCount(soln, e); j++ )
    {
      meet = ZorEventMeet(soln, e, j);
      // Only assigned meets whose duration is exactly the suggested merged duration are split, the
      // first part getting split1_durn.
      if( ZorMeetAsst(meet) != NULL && ZorMeetDuration(meet) == merged_durn )
      {
        ZorEjectorRepairBegin(ej);
        success = ZorMeetSplit(meet, split1_durn, true, &meet1, &meet2);
        if( ZorEjectorRepairEnd(ej, ZOR_REPAIR_MEET_SPLIT, success) )
          return true;
      }
    }
  }

  /* merges */
  for( i = 0; i < ZorSplitAnalyserMergeSuggestionCount(sa); i++ )
  {
    ZorSplitAnalyserMergeSuggestion(sa, i, &d1, &d2);
    for( p = 0; p < ZorEventMeetCount(soln, e); p++ )
      for( q = p + 1; q < ZorEventMeetCount(soln, e); q++ )
      {
        mp = ZorEventMeet(soln, e, p);
        mq = ZorEventMeet(soln, e, q);
        // Each pair is visited once with q after p, but each suggestion is matched only with mp of
        // duration d1 and mq of duration d2, and all four placements of the pair are tried below.
        if( ZorMeetAsst(mp) == NULL || ZorMeetAsst(mq) == NULL ||
          ZorMeetDuration(mp) != d1 || ZorMeetDuration(mq) != d2 )
          continue;
        if( ZorMergeMoveRepair(ej, mp, mq, false) ||
          ZorMergeMoveRepair(ej, mp, mq, true) ||
          ZorMergeMoveRepair(ej, mq, mp, false) ||
          ZorMergeMoveRepair(ej, mq, mp, true) )
          return true;
      }
  }

  // Marks are cleared only when the ejector allows revisiting.
  if( ZorEjectorCurrMayRevisit(ej) )
    for( i = 0; i < ZorEventMeetCount(soln, e); i++ )
      ZorMeetUnVisit(ZorEventMeet(soln, e, i));
  return false;
}

bool ZorSplitEventsAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  MAssert(ZorMonitorTag(m) == ZOR_SPLIT_EVENTS_MONITOR_TAG ||
      ZorMonitorTag(m) == ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG,
    "ZorSplitEventsAugment internal error 1");
  // These repairs depend on the split-moves option, not on the repair-times option.
  if( !ZorOptionsEjectorUseSplitMoves(ZorEjectorOptions(ej)) )
    return false;
  return ZorSplitEventsAugmentEvent(ej, ZorSplitMonitorEvent(m));
}

bool ZorAssignTimeAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZOR_OPTIONS options = ZorEjectorOptions(ej);
  ZOR_SOLN soln;
  ZOR_EVENT e;
  ZOR_MEET meet;
  int i;
  bool ejecting;
  MAssert(ZorMonitorTag(m) == ZOR_ASSIGN_TIME_MONITOR_TAG,
    "ZorAssignTimeAugment internal error 1");
  if( !ZorOptionsEjectorRepairTimes(options) )
    return false;
  soln = ZorEjectorSoln(ej);
  e = ZorAssignTimeMonitorEvent((ZOR_ASSIGN_TIME_MONITOR) m);
  ejecting = ZorOptionsEjectorEjectingNotBasic(options);
  for( i = 0; i < ZorEventMeetCount(soln, e); i++ )
  {
    meet = ZorEventMeet(soln, e, i);
    // Only meets without a time are tried, using the meet's own domain as the test, with Kempe
    // moves and node swaps off and viziers allowed.
    if( ZorMeetAsstTime(meet) == NULL &&
      ZorTimeAugment(ej, meet, true, &ZorInDomainMeetMoveFn,
        (void *) ZorMeetDomain(meet), 0, ejecting, !ejecting, false) )
      return true;
  }
  return false;
}

bool ZorPreferTimesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZOR_OPTIONS options = ZorEjectorOptions(ej);
  ZOR_SOLN soln;
  ZOR_EVENT e;
  ZOR_PREFER_TIMES_CONSTRAINT c;
  ZOR_TIME_GROUP domain;
  ZOR_MEET meet;
  ZOR_TIME t;
  int i, durn;
  bool ejecting;
  MAssert(ZorMonitorTag(m) == ZOR_PREFER_TIMES_MONITOR_TAG,
    "ZorPreferTimesAugment internal error 1");
  if( !ZorOptionsEjectorRepairTimes(options) )
    return false;
  soln = ZorEjectorSoln(ej);
  c = ZorPreferTimesMonitorConstraint((ZOR_PREFER_TIMES_MONITOR) m);
  domain = ZorPreferTimesConstraintDomain(c);
  durn = ZorPreferTimesConstraintDuration(c);
  e = ZorPreferTimesMonitorEvent((ZOR_PREFER_TIMES_MONITOR) m);
  ejecting = ZorOptionsEjectorEjectingNotBasic(options);
  for( i = 0; i < ZorEventMeetCount(soln, e); i++ )
  {
    meet = ZorEventMeet(soln, e, i);
    t = ZorMeetAsstTime(meet);
    // Only meets that have a time outside the domain qualify, and when durn is nonzero only meets
    // of exactly that duration.
    if( t != NULL && !ZorTimeGroupContains(domain, t) &&
      (durn == 0 || ZorMeetDuration(meet) == durn) &&
      ZorTimeAugment(ej, meet, true, &ZorInDomainMeetMoveFn, (void *) domain,
        ZorOptionsEjectorUseKempeMoves(options), ejecting, !ejecting, false) )
      return true;
  }
  return false;
}

bool ZorSpreadEventsAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZOR_OPTIONS options = ZorEjectorOptions(ej);
  ZOR_SOLN soln;
  ZOR_SPREAD_EVENTS_MONITOR sem;
  ZOR_EVENT_GROUP eg;
  ZOR_EVENT e;
  ZOR_TIME_GROUP tg;
  ZOR_MEET meet;
  ZOR_TIME t;
  zor_meet_move_fn fn;
  int start, i, j, k, ne, nm, minimum, maximum, incidences;
  bool ejecting, below;
  MAssert(ZorMonitorTag(m) == ZOR_SPREAD_EVENTS_MONITOR_TAG,
    "ZorSpreadEventsAugment internal error 1");
  if( !ZorOptionsEjectorRepairTimes(options) )
    return false;
  soln = ZorEjectorSoln(ej);
  sem = (ZOR_SPREAD_EVENTS_MONITOR) m;
  eg = ZorSpreadEventsMonitorEventGroup(sem);
  ejecting = ZorOptionsEjectorEjectingNotBasic(options);
  start = ZorEjectorCurrAugmentCount(ej);
  if( ZorOptionsDiversify(options) )
    start += 5 * ZorSolnDiversifier(soln);
  for( i = 0; i < ZorSpreadEventsMonitorTimeGroupCount(sem); i++ )
  {
    ZorSpreadEventsMonitorTimeGroup(sem, i, &tg, &minimum, &maximum,
      &incidences);
    // Below the minimum, meets are moved into tg; above the maximum, out of it; a group within its
    // limits is left alone.
    if( incidences < minimum )
      below = true, fn = &ZorInDomainMeetMoveFn;
    else if( incidences > maximum )
      below = false, fn = &ZorNotInDomainMeetMoveFn;
    else
      continue;
    ne = ZorEventGroupEventCount(eg);
    for( j = 0; j < ne; j++ )
    {
      e = ZorEventGroupEvent(eg, (start + j) % ne);
      nm = ZorEventMeetCount(soln, e);
      for( k = 0; k < nm; k++ )
      {
        meet = ZorEventMeet(soln, e, (start + k) % nm);
        t = ZorMeetAsstTime(meet);
        // Meets already on the desired side are skipped: when below, those inside tg; otherwise
        // those outside it.
        if( t == NULL || ZorTimeGroupContains(tg, t) == below )
          continue;
        if( ZorTimeAugment(ej, meet, true, fn, (void *) tg,
              ZorOptionsEjectorUseKempeMoves(options), ejecting, !ejecting,
              false) )
          return true;
      }
    }
  }
  return false;
}

bool ZorOrderEventsAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  MAssert(ZorMonitorTag(m) == ZOR_ORDER_EVENTS_MONITOR_TAG,
    "ZorOrderEventsAugment internal error 1");
  // No repair is offered for order events, so this always reports failure.
  return false;
}

/* ----------------------------------------------------------------------- */
/*  Group forms: the single form on the group's first defect               */
/* ----------------------------------------------------------------------- */

static ZOR_MONITOR ZorGroupFirstDefect(ZOR_MONITOR m, const char *msg1,
  const char *msg2)
{
  // Returns the group's first defect, asserting that m is a group monitor and has at least one
  // defect.
  ZOR_GROUP_MONITOR gm;
  MAssert(ZorMonitorTag(m) == ZOR_GROUP_MONITOR_TAG, "%s", msg1);
  gm = (ZOR_GROUP_MONITOR) m;
  MAssert(ZorGroupMonitorDefectCount(gm) > 0, "%s", msg2);
  return ZorGroupMonitorDefect(gm, 0);
}

// Defines each group augment as its single-monitor augment applied to the group's first defect
// only; #group_fn puts the function's own name into both assertion messages.
#define ZOR_GROUP_AUGMENT(group_fn, fn)                                        \
  bool group_fn(ZOR_EJECTOR ej, ZOR_MONITOR m)                                 \
  {                                                                            \
    return fn(ej,                                                              \
      ZorGroupFirstDefect(m, #group_fn " internal error 1",                    \
        #group_fn " internal error 2"));                                       \
  }

ZOR_GROUP_AUGMENT(ZorDemandGroupAugment, ZorDemandAugment)
ZOR_GROUP_AUGMENT(ZorSplitEventsGroupAugment, ZorSplitEventsAugment)
ZOR_GROUP_AUGMENT(ZorAssignTimeGroupAugment, ZorAssignTimeAugment)
ZOR_GROUP_AUGMENT(ZorPreferTimesGroupAugment, ZorPreferTimesAugment)
ZOR_GROUP_AUGMENT(ZorSpreadEventsGroupAugment, ZorSpreadEventsAugment)
ZOR_GROUP_AUGMENT(ZorOrderEventsGroupAugment, ZorOrderEventsAugment)
