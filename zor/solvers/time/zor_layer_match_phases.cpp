/*
 * zor_layer_match_phases.cpp - the entry point of layer matching and the
 * phases that shape its supplies between construction and assignment:
 * splitting supplies, reducing surplus supplies under the resource
 * monitors, and restricting child nodes to a few of the parent's zones.
 */
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <algorithm>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/time/zor_layer_tree_i.h"

/* comparators here need not be transitive, so sorts are stable merges */
template <typename T>
static void ZorElmStableSort(MArrayT<T> &a,
  int (*cmp)(const void *, const void *))
{
  // The comparator is wrapped as a strict less-than, so x comes before y only when cmp returns a
  // negative value; ties and positive results keep their input order because std::stable_sort
  // never reorders equal elements.
  std::stable_sort(a.items, a.items + MArraySize(a),
    [cmp](const T &x, const T &y) { return cmp(&x, &y) < 0; });
}

/* ==== Demand order ======================================================= */

static int ZorMeetDomainSize(ZOR_MEET meet)
{
  ZOR_TIME_GROUP tg = ZorMeetDomain(meet);
  // A meet with no domain counts as size 1, the same as a domain holding one time, so it sorts
  // among the most constrained meets.
  return tg == NULL ? 1 : ZorTimeGroupTimeCount(tg);
}

/* The keys both demand orders begin with: assigned meets first, then
   increasing domain size; 0 when these do not decide */
static int ZorElmDemandFirstKeysCmp(ZOR_MEET m1, ZOR_MEET m2)
{
  bool a1 = ZorMeetAsst(m1) != NULL, a2 = ZorMeetAsst(m2) != NULL;
  if( a1 != a2 )
    return a1 ? -1 : 1;
  // Example: domains of 3 and 7 times give -4, so the meet with fewer choices of time comes first.
  return ZorMeetDomainSize(m1) - ZorMeetDomainSize(m2);
}

int ZorElmDemandNoDiversifyCmp(const void *t1, const void *t2)
{
  ZOR_MEET m1 = ZorElmDemandMeet(*(ZOR_ELM_DEMAND *) t1);
  ZOR_MEET m2 = ZorElmDemandMeet(*(ZOR_ELM_DEMAND *) t2);
  int cmp = ZorElmDemandFirstKeysCmp(m1, m2);
  if( cmp != 0 )
    return cmp;
  // Larger demand sorts first: demands 6 and 4 give 4 - 6 = -2, so m1 comes first; the solution
  // index is the final key and gives a fixed order.
  if( ZorMeetDemand(m1) != ZorMeetDemand(m2) )
    return ZorMeetDemand(m2) - ZorMeetDemand(m1);
  return ZorMeetSolnIndex(m1) - ZorMeetSolnIndex(m2);
}

int ZorElmDemandDiversifyCmp(const void *t1, const void *t2)
{
  ZOR_MEET m1 = ZorElmDemandMeet(*(ZOR_ELM_DEMAND *) t1);
  ZOR_MEET m2 = ZorElmDemandMeet(*(ZOR_ELM_DEMAND *) t2);
  int cmp = ZorElmDemandFirstKeysCmp(m1, m2);
  if( cmp != 0 )
    return cmp;
  // Only demands more than 2 apart are ordered by size here; closer ones, such as 5 and 4, fall
  // through to an order chosen by the diversifier.
  if( abs(ZorMeetDemand(m1) - ZorMeetDemand(m2)) > 2 )
    return ZorMeetDemand(m2) - ZorMeetDemand(m1);
  // When the diversifier picks a nonzero value the solution-index order is reversed, so the same
  // input can sort differently from one diversified run to the next.
  if( ZorSolnDiversifierChoose(ZorMeetSoln(m1), 2) != 0 )
    return ZorMeetSolnIndex(m2) - ZorMeetSolnIndex(m1);
  return ZorMeetSolnIndex(m1) - ZorMeetSolnIndex(m2);
}

/* ==== Splitting supplies ================================================= */

bool ZorElmSplitHasZoneType(ZOR_ELM_SUPPLY s, int offset, int durn,
  int zone_rule)
{
  ZOR_MEET meet = ZorElmSupplyMeet(s);
  ZOR_ZONE z;
  int o;
  bool whole;
  // Rule 2 accepts any piece; rule 0 accepts only a piece that is a whole run of one zone; rule 1
  // accepts exactly the pieces that rule 0 rejects.
  switch( zone_rule )
  {
    case 2:
      return true;
    case 0:
    case 1:
      z = ZorMeetOffsetZone(meet, offset);
      whole = true;
      for( o = offset + 1; o < offset + durn && whole; o++ )
        if( ZorMeetOffsetZone(meet, o) != z )
          whole = false;
      // The piece must also not continue into its zone on either side. Example: offset zones
      // [A,A,B]; the piece at offset 0 with duration 2 is all A and is followed by B, so it is
      // whole.
      if( whole && offset > 0 && ZorMeetOffsetZone(meet, offset - 1) == z )
        whole = false;
      if( whole && offset + durn < ZorMeetDuration(meet) &&
        ZorMeetOffsetZone(meet, offset + durn) == z )
        whole = false;
      return zone_rule == 0 ? whole : !whole;
    default:
      MAssert(false, "ZorElmSplitHasZoneType internal error");
      return false;
  }
}

/* the best split found so far by a repair */
typedef struct zor_elm_split_best_rec {
  ZOR_ELM_SUPPLY supply;
  int offset;
  zor_cost cost;
  int unevenness;
} ZOR_ELM_SPLIT_BEST;

static void TrySplit(ZOR_ELM elm, ZOR_ELM_SUPPLY s, int o, int d, bool at_end,
  int zone_rule, int u0, ZOR_ELM_SPLIT_BEST *best)
{
  ZOR_ELM_SUPPLY ls, rs;
  int pieces, u, e;
  zor_cost c;
  // The split is checked before it is made; at_end wants 2 pieces (the piece lies at one end of s)
  // and otherwise 3 (it lies strictly inside).
  if( !ZorElmSupplySplitCheck(s, o, d, &pieces) )
    return;
  if( at_end ? pieces != 2 : pieces != 3 )
    return;
  if( !ZorElmSplitHasZoneType(s, o, d, zone_rule) )
    return;
  // The split is made for real so that the matching can be measured, and it is undone by the merge
  // at the end whichever way the comparison goes.
  ZorElmSupplySplit(s, o, d, &pieces, &ls, &rs);
  u = ZorElmBestUnmatched(elm);
  c = ZorElmBestCost(elm);
  e = ZorElmUnevenness(elm);
  // A split counts only if it brings unmatched strictly below u0; among those, lower cost wins and
  // unevenness breaks ties, and an exact tie keeps the split found first.
  if( u < u0 && (c < best->cost || (c == best->cost && e < best->unevenness)) )
  {
    best->supply = s;
    best->offset = o;
    best->cost = c;
    best->unevenness = e;
  }
  ZorElmSupplyMerge(ls, s, rs);
}

bool ZorElmRepair(ZOR_ELM elm, ZOR_ELM_DEMAND dm, bool at_end, int zone_rule,
  int start)
{
  ZOR_ELM_SUPPLY_GROUP sg;
  ZOR_ELM_SUPPLY s, ls, rs;
  ZOR_ELM_SPLIT_BEST best;
  int u0, d, G, k, j, o, pieces, first, last;
  // u0 is the baseline that every trial split must beat; best starts at the maximum values, so the
  // first split that reduces unmatched is recorded.
  u0 = ZorElmBestUnmatched(elm);
  d = ZorMeetDuration(ZorElmDemandMeet(dm));
  best.supply = NULL;
  best.offset = -1;
  best.cost = INT64_MAX;
  best.unevenness = INT_MAX;
  G = ZorElmSupplyGroupCount(elm);
  for( k = 0; k < G; k++ )
  {
    // Groups are scanned starting from start; the double modulo maps a negative start into range,
    // e.g. start -1 with G 3 gives group 2. When G is 0 the loop body never runs.
    sg = ZorElmSupplyGroup(elm, ((start + k) % G + G) % G);
    /* splits append pieces, but merges remove them again before we go on */
    for( j = 0; j < ZorElmSupplyGroupSupplyCount(sg); j++ )
    {
      s = ZorElmSupplyGroupSupply(sg, j);
      // Only free supplies longer than the demand can yield a piece of duration d.
      if( ZorElmSupplyDuration(s) <= d || ZorElmSupplyFixedDemand(s) != NULL )
        continue;
      first = ZorElmSupplyOffset(s);
      last = first + ZorElmSupplyDuration(s) - 1;
      if( d == 1 )
      {
        // Single-time pieces are tried from the last offset backward and longer pieces from the
        // first offset forward; because ties keep the first split found, this order decides
        // between equal splits.
        for( o = last; o >= first; o-- )
          TrySplit(elm, s, o, 1, at_end, zone_rule, u0, &best);
      }
      else
      {
        for( o = first; o + d - 1 <= last; o++ )
          TrySplit(elm, s, o, d, at_end, zone_rule, u0, &best);
      }
    }
  }
  if( best.supply == NULL )
    return false;
  // The winning split is made again and kept; it is not merged back.
  ZorElmSupplySplit(best.supply, best.offset, d, &pieces, &ls, &rs);
  return true;
}

/* cut s and the pieces appended after it into pieces of duration c */
static void ZorElmSupplyCut(ZOR_ELM_SUPPLY s, int c)
{
  ZOR_ELM_SUPPLY ls, rs;
  int pieces;
  while( ZorElmSupplyDuration(s) > c )
  {
    // Each pass cuts c times off the front of s and continues on the right-hand remainder.
    // Example: duration 5 with c 2 gives 2, then 3 is cut into 2 and 1.
    ZorElmSupplySplit(s, ZorElmSupplyOffset(s), c, &pieces, &ls, &rs);
    if( rs == NULL )
      return;
    s = rs;
  }
}

static void ZorElmCutAllSupplies(ZOR_ELM elm, int c)
{
  ZOR_ELM_SUPPLY_GROUP sg;
  ZOR_ELM_SUPPLY s;
  int i, j;
  for( i = 0; i < ZorElmSupplyGroupCount(elm); i++ )
  {
    sg = ZorElmSupplyGroup(elm, i);
    // The count is read again on every pass, so pieces appended by cuts are visited as well; they
    // are already no longer than c and are skipped.
    for( j = 0; j < ZorElmSupplyGroupSupplyCount(sg); j++ )
    {
      s = ZorElmSupplyGroupSupply(sg, j);
      // Supplies holding a fixed demand keep their full length.
      if( ZorElmSupplyDuration(s) > c && ZorElmSupplyFixedDemand(s) == NULL )
        ZorElmSupplyCut(s, c);
    }
  }
}

/* an assigned demand gets the supply lying exactly on its place */
static void ZorElmEnsureAssignedSupply(ZOR_ELM elm, ZOR_ELM_DEMAND dm)
{
  ZOR_MEET meet = ZorElmDemandMeet(dm), target = ZorMeetAsst(meet);
  ZOR_ELM_SUPPLY_GROUP sg = NULL;
  ZOR_ELM_SUPPLY s, ls, rs;
  int i, pieces;
  // The supply group whose meet is the demand's assigned meet is found first; the assertion
  // requires that such a group exists.
  for( i = 0; i < ZorElmSupplyGroupCount(elm); i++ )
    if( ZorElmSupplyGroupMeet(ZorElmSupplyGroup(elm, i)) == target )
    {
      sg = ZorElmSupplyGroup(elm, i);
      break;
    }
  MAssert(sg != NULL, "ZorElmEnsureAssignedSupply: no target");
  for( i = 0; i < ZorElmSupplyGroupSupplyCount(sg); i++ )
  {
    s = ZorElmSupplyGroupSupply(sg, i);
    // The first supply that can be split at the assigned offset, with the demand's duration, is
    // fixed to the demand; if none can be split, nothing changes.
    if( ZorElmSupplySplit(s, ZorMeetAsstOffset(meet), ZorMeetDuration(meet),
          &pieces, &ls, &rs) )
    {
      ZorElmSupplySetFixedDemand(s, dm);
      return;
    }
  }
}

void ZorElmSplitSupplies(ZOR_ELM elm, ZOR_CONSTRAINT spread)
{
  ZOR_LAYER layer = ZorElmLayer(elm);
  ZOR_SOLN soln = ZorLayerSoln(layer);
  ZOR_OPTIONS options = ZorElmOptions(elm);
  ZOR_TIME_SPREAD ts;
  ZOR_TIME_GROUP tg;
  ZOR_ELM_DEMAND_GROUP dg;
  ZOR_ELM_DEMAND dm;
  ZOR_MEET meet;
  MArray(ZOR_ELM_DEMAND) demands;
  int i, j, c, start, u0, u1;
  bool zoned;

  // Each limited time group of the spread constraint is added to the element's unevenness measure,
  // which TrySplit uses to break cost ties.
  if( spread != NULL )
  {
    ts = ZorSpreadEventsConstraintTimeSpread(
      (ZOR_SPREAD_EVENTS_CONSTRAINT) spread);
    for( i = 0; i < ZorTimeSpreadLimitedTimeGroupCount(ts); i++ )
    {
      tg = ZorLimitedTimeGroupTimeGroup(ZorTimeSpreadLimitedTimeGroup(ts, i));
      MAssert(tg != NULL, "ZorElmSplitSupplies internal error");
      ZorElmUnevennessTimeGroupAdd(elm, tg);
    }
  }

  MArrayInit(demands);
  for( i = 0; i < ZorElmDemandGroupCount(elm); i++ )
  {
    dg = ZorElmDemandGroup(elm, i);
    for( j = 0; j < ZorElmDemandGroupDemandCount(dg); j++ )
      MArrayAddLast(demands, ZorElmDemandGroupDemand(dg, j));
  }
  // Demands from all groups are gathered into one list, so the order of splitting does not depend
  // on the order of the groups.
  ZorElmStableSort(demands,
    ZorOptionsDiversify(options) ? &ZorElmDemandDiversifyCmp :
                                   &ZorElmDemandNoDiversifyCmp);

  // c is the longest duration among unassigned demands, or 0 if there are none; with c 0 no
  // supplies are cut.
  c = 0;
  MArrayForEach(demands, dm, i)
  {
    meet = ZorElmDemandMeet(dm);
    if( ZorMeetAsst(meet) == NULL && ZorMeetDuration(meet) > c )
      c = ZorMeetDuration(meet);
  }
  // When every unassigned demand lasts 1 time, all free supplies are cut to single times before
  // matching, so no repair splitting is needed.
  if( c == 1 )
    ZorElmCutAllSupplies(elm, 1);

  // All demand meets are fixed first and then released one at a time in sorted order, so u0 and u1
  // measure the effect of releasing just this one demand.
  MArrayForEach(demands, dm, i)
    ZorMeetAssignFix(ZorElmDemandMeet(dm));

  start = ZorOptionsDiversify(options) ? ZorSolnDiversifier(soln) : 0;
  // Zone-aware splitting is used only when the parent node of the layer has zones.
  zoned = ZorNodeZoneCount(ZorLayerParentNode(layer)) > 0;
  MArrayForEach(demands, dm, i)
  {
    meet = ZorElmDemandMeet(dm);
    if( ZorElmTrialsExhausted(elm) )
    {
      /* no trials left: the demand is freed, and placed only when
         assigned */
      ZorMeetAssignUnFix(meet);
      ZorElmDemandHasChanged(dm);
      if( ZorMeetAsst(meet) != NULL )
        ZorElmEnsureAssignedSupply(elm, dm);
      continue;
    }
    u0 = ZorElmBestUnmatched(elm);
    ZorMeetAssignUnFix(meet);
    ZorElmDemandHasChanged(dm);
    u1 = ZorElmBestUnmatched(elm);
    if( ZorMeetAsst(meet) != NULL )
      ZorElmEnsureAssignedSupply(elm, dm);
    else if( u1 >= u0 )
    {
      if( !zoned )
      {
        // Without zones, splits at an end of a supply are tried before splits in its middle.
        if( !ZorElmRepair(elm, dm, true, 2, start + i) )
          ZorElmRepair(elm, dm, false, 2, start + i);
      }
      else
      {
        // With zones the four tries are ordered: end pieces that are whole zones, end pieces that
        // are not, then middle pieces in the same two kinds; the chain stops at the first success.
        if( !ZorElmRepair(elm, dm, true, 0, start + i) &&
          !ZorElmRepair(elm, dm, true, 1, start + i) &&
          !ZorElmRepair(elm, dm, false, 0, start + i) )
          ZorElmRepair(elm, dm, false, 1, start + i);
      }
    }
  }
  MArrayFree(demands);

  // When c is 2 or more the cut is left until last, so repairs can first split longer supplies
  // where needed.
  if( c >= 2 )
    ZorElmCutAllSupplies(elm, c);
}

/* ==== Reducing surplus supplies ========================================== */

zor_cost ZorElmTestBest(ZOR_ELM elm)
{
  ZOR_SOLN soln = ZorLayerSoln(ZorElmLayer(elm));
  ZOR_MARK mark;
  zor_cost res;
  // The cost is measured inside a mark, with the monitors attached only during the measurement and
  // detached again before the mark ends.
  mark = ZorMarkBegin(soln);
  ZorElmBestAssignMeets(elm);
  ZorElmAttachIrregularMonitors(elm);
  res = ZorSolnCost(soln);
  ZorElmDetachIrregularMonitors(elm);
  ZorMarkEnd(mark, true);
  return res;
}

void ZorElmReduceIrregularMonitors(ZOR_ELM elm)
{
  ZOR_ELM_SUPPLY_GROUP sg;
  ZOR_ELM_SUPPLY s, cand;
  ZOR_ELM_DEMAND_GROUP dg;
  MArray(int) surplus;
  int i, j, total, d, maxd;
  bool attached;
  zor_cost e, m;
  // Without monitors removing supplies cannot change the measured cost, so nothing is done.
  if( ZorElmIrregularMonitorCount(elm) == 0 )
    return;

  /* surplus by duration, and in total */
  maxd = 0;
  for( i = 0; i < ZorElmSupplyGroupCount(elm); i++ )
  {
    sg = ZorElmSupplyGroup(elm, i);
    for( j = 0; j < ZorElmSupplyGroupSupplyCount(sg); j++ )
      if( ZorElmSupplyDuration(ZorElmSupplyGroupSupply(sg, j)) > maxd )
        maxd = ZorElmSupplyDuration(ZorElmSupplyGroupSupply(sg, j));
  }
  for( i = 0; i < ZorElmDemandGroupCount(elm); i++ )
  {
    dg = ZorElmDemandGroup(elm, i);
    for( j = 0; j < ZorElmDemandGroupDemandCount(dg); j++ )
    {
      d = ZorMeetDuration(ZorElmDemandMeet(ZorElmDemandGroupDemand(dg, j)));
      if( d > maxd )
        maxd = d;
    }
  }
  MArrayInit(surplus);
  MArrayFill(surplus, maxd + 1, 0);
  total = 0;
  for( i = 0; i < ZorElmSupplyGroupCount(elm); i++ )
  {
    sg = ZorElmSupplyGroup(elm, i);
    for( j = 0; j < ZorElmSupplyGroupSupplyCount(sg); j++ )
    {
      s = ZorElmSupplyGroupSupply(sg, j);
      if( !ZorElmSupplyIsRemoved(s) )
      {
        // surplus[d] counts the unremoved supplies of duration d minus the demands of duration d,
        // and total is supply time minus demand time. Example: supplies 1, 1, 2 and demands 1, 2
        // give surplus[1] = 1, surplus[2] = 0 and total 1.
        MArrayGet(surplus, ZorElmSupplyDuration(s))++;
        total += ZorElmSupplyDuration(s);
      }
    }
  }
  for( i = 0; i < ZorElmDemandGroupCount(elm); i++ )
  {
    dg = ZorElmDemandGroup(elm, i);
    for( j = 0; j < ZorElmDemandGroupDemandCount(dg); j++ )
    {
      d = ZorMeetDuration(ZorElmDemandMeet(ZorElmDemandGroupDemand(dg, j)));
      MArrayGet(surplus, d)--;
      total -= d;
    }
  }
  if( total <= 0 )
  {
    MArrayFree(surplus);
    return;
  }

  // ZorElmTestBest attaches and detaches the monitors itself, so they are detached for the loop
  // and reattached afterwards only if they were attached on entry.
  attached = ZorElmIrregularMonitorsAttached(elm);
  if( attached )
    ZorElmDetachIrregularMonitors(elm);
  // Each round removes at most one supply, the one whose removal gives the lowest cost strictly
  // below the current cost; the loop stops when no removal helps, when no surplus time is left or
  // when trials run out.
  while( total > 0 && !ZorElmTrialsExhausted(elm) )
  {
    e = ZorElmTestBest(elm);
    cand = NULL;
    for( i = 0; i < ZorElmSupplyGroupCount(elm); i++ )
    {
      sg = ZorElmSupplyGroup(elm, i);
      for( j = 0; j < ZorElmSupplyGroupSupplyCount(sg); j++ )
      {
        s = ZorElmSupplyGroupSupply(sg, j);
        d = ZorElmSupplyDuration(s);
        // A supply is a candidate only while its duration still has surplus and its removal would
        // not take total below zero.
        if( MArrayGet(surplus, d) > 0 && total >= d &&
          !ZorElmSupplyIsRemoved(s) )
        {
          // Removal is trial only: the supply is restored right after its cost is measured.
          ZorElmSupplyRemove(s);
          m = ZorElmTestBest(elm);
          ZorElmSupplyUnRemove(s);
          if( m < e )
          {
            cand = s;
            e = m;
          }
        }
      }
    }
    if( cand == NULL )
      break;
    ZorElmSupplyRemove(cand);
    MArrayGet(surplus, ZorElmSupplyDuration(cand))--;
    total -= ZorElmSupplyDuration(cand);
  }
  if( attached )
    ZorElmAttachIrregularMonitors(elm);
  MArrayFree(surplus);
}

/* ==== Node regularity ==================================================== */

typedef struct zor_elm_regularity_cost_rec {
  // Fields in order of priority, as compared by ZorElmRegularityCostLessThan: unmatched demands,
  // cost of demands in childless nodes, zone irregularity, and cost of demands in nodes with
  // children.
  int unmatched;
  zor_cost childless_cost;
  int irregularity;
  zor_cost parent_cost;
} ZOR_ELM_REGULARITY_COST;

typedef struct zor_elm_restricted_demand_group_rec
  *ZOR_ELM_RESTRICTED_DEMAND_GROUP;

struct zor_elm_restricted_demand_group_rec {
  // all points at the shared array of every group, in sorted order, which the irregularity measure
  // scans for groups that come earlier.
  MArray(ZOR_ELM_RESTRICTED_DEMAND_GROUP) * all;
  ZOR_ELM_DEMAND_GROUP demand_group;
  // candidates are the zones this group may be restricted to; best_zones is a copy of the
  // lowest-cost set found so far.
  MArray(ZOR_ZONE) candidates;
  MArray(ZOR_ZONE) best_zones;
  int irregularity;
};

/* a + b for edge costs, which are never negative: the sum saturates at
   the top of the range, keeping the order */
static zor_cost CostAdd(zor_cost a, zor_cost b)
{
  // Example: a = INT64_MAX - 5 and b = 10 give INT64_MAX instead of wrapping to a negative value.
  return b > INT64_MAX - a ? INT64_MAX : a + b;
}

static bool ZorElmRegularityCostLessThan(ZOR_ELM_REGULARITY_COST *a,
  ZOR_ELM_REGULARITY_COST *b)
{
  // A lexicographic comparison: each later field counts only when all earlier fields are equal.
  if( a->unmatched != b->unmatched )
    return a->unmatched < b->unmatched;
  if( a->childless_cost != b->childless_cost )
    return a->childless_cost < b->childless_cost;
  if( a->irregularity != b->irregularity )
    return a->irregularity < b->irregularity;
  return a->parent_cost < b->parent_cost;
}

int ZorElmZoneDecreasingDurationCmp(const void *t1, const void *t2)
{
  ZOR_ZONE z1 = *(ZOR_ZONE *) t1, z2 = *(ZOR_ZONE *) t2;
  // A NULL zone counts as size 0; larger zones sort first.
  int c1 = z1 == NULL ? 0 : ZorZoneMeetOffsetCount(z1);
  int c2 = z2 == NULL ? 0 : ZorZoneMeetOffsetCount(z2);
  return c2 - c1;
}

static int ZorElmRestrictedDemandGroupCmp(const void *t1, const void *t2)
{
  ZOR_NODE n1 = ZorElmDemandGroupNode(
    (*(ZOR_ELM_RESTRICTED_DEMAND_GROUP *) t1)->demand_group);
  ZOR_NODE n2 = ZorElmDemandGroupNode(
    (*(ZOR_ELM_RESTRICTED_DEMAND_GROUP *) t2)->demand_group);
  // Groups of longer nodes are placed first, then nodes with fewer children, then by solution
  // index, so zone sets are chosen for long nodes before short ones.
  if( ZorNodeDuration(n1) != ZorNodeDuration(n2) )
    return ZorNodeDuration(n2) - ZorNodeDuration(n1);
  if( ZorNodeChildCount(n1) != ZorNodeChildCount(n2) )
    return ZorNodeChildCount(n1) - ZorNodeChildCount(n2);
  return ZorNodeSolnIndex(n1) - ZorNodeSolnIndex(n2);
}

/* the irregularity of giving z to R: its size, plus 10 unless an earlier
   group already holds z */
static int ZorElmRestrictedDemandGroupZoneIrregularity(
  ZOR_ELM_RESTRICTED_DEMAND_GROUP R, ZOR_ZONE z)
{
  ZOR_ELM_RESTRICTED_DEMAND_GROUP R2;
  int i;
  // Example: a zone of 3 offsets costs 3 when an earlier group holds it and 13 otherwise, so
  // sharing zones with earlier groups is preferred.
  int res = z == NULL ? 0 : ZorZoneMeetOffsetCount(z);
  MArrayForEach(*R->all, R2, i)
  {
    // Only groups before R in the array are checked, so R's own zones never make a zone count as
    // shared.
    if( R2 == R )
      break;
    if( ZorElmDemandGroupContainsZone(R2->demand_group, z) )
      return res;
  }
  return res + 10;
}

static void ZorElmRestrictedDemandGroupPushZone(
  ZOR_ELM_RESTRICTED_DEMAND_GROUP R, ZOR_ZONE z)
{
  ZorElmDemandGroupAddZone(R->demand_group, z);
  // The zone is added before its irregularity is worked out, and on a pop it is deleted first;
  // both see the same earlier groups, so a push followed by a pop restores the same total.
  R->irregularity += ZorElmRestrictedDemandGroupZoneIrregularity(R, z);
}

static void ZorElmRestrictedDemandGroupPopZone(
  ZOR_ELM_RESTRICTED_DEMAND_GROUP R, ZOR_ZONE z)
{
  ZorElmDemandGroupDeleteZone(R->demand_group, z);
  R->irregularity -= ZorElmRestrictedDemandGroupZoneIrregularity(R, z);
  MAssert(R->irregularity >= 0,
    "ZorElmRestrictedDemandGroupPopZone internal error 2");
}

static void ZorElmRestrictedDemandGroupSetRegularityCost(ZOR_ELM elm,
  ZOR_ELM_RESTRICTED_DEMAND_GROUP R, ZOR_ELM_REGULARITY_COST *cost)
{
  ZOR_ELM_DEMAND_GROUP dg;
  ZOR_ELM_DEMAND dm;
  ZOR_ELM_SUPPLY s;
  zor_cost c;
  int i, j;
  // The cost is read from the matching as it stands with the current zone set; assigned demands
  // and demands with no best supply add nothing.
  cost->unmatched = ZorElmBestUnmatched(elm);
  cost->childless_cost = 0;
  cost->parent_cost = 0;
  cost->irregularity = R->irregularity;
  for( i = 0; i < ZorElmDemandGroupCount(elm); i++ )
  {
    dg = ZorElmDemandGroup(elm, i);
    for( j = 0; j < ZorElmDemandGroupDemandCount(dg); j++ )
    {
      dm = ZorElmDemandGroupDemand(dg, j);
      if( ZorMeetAsst(ZorElmDemandMeet(dm)) == NULL &&
        ZorElmDemandBestSupply(dm, &s, &c) )
      {
        // Costs are added to childless_cost or parent_cost depending on whether the demand's node
        // has children, so demands in childless nodes weigh more in the comparison.
        if( ZorNodeChildCount(ZorElmDemandGroupNode(dg)) > 0 )
          cost->parent_cost = CostAdd(cost->parent_cost, c);
        else
          cost->childless_cost = CostAdd(cost->childless_cost, c);
      }
    }
  }
}

static void ZorElmTryCurrentSet(ZOR_ELM elm, ZOR_ELM_RESTRICTED_DEMAND_GROUP R,
  ZOR_ELM_REGULARITY_COST *best)
{
  ZOR_ELM_REGULARITY_COST cost;
  int i;
  ZorElmRestrictedDemandGroupSetRegularityCost(elm, R, &cost);
  // Only a strictly lower cost replaces the best, so among equal sets the first one tried is kept.
  if( ZorElmRegularityCostLessThan(&cost, best) )
  {
    *best = cost;
    MArrayClear(R->best_zones);
    for( i = 0; i < ZorElmDemandGroupZoneCount(R->demand_group); i++ )
      MArrayAddLast(R->best_zones, ZorElmDemandGroupZone(R->demand_group, i));
  }
}

static void DoTrySetsOfSize(ZOR_ELM elm, ZOR_ELM_RESTRICTED_DEMAND_GROUP R,
  int first, int size, ZOR_ELM_REGULARITY_COST *best)
{
  ZOR_ZONE z;
  // The search stops when too few candidates remain to fill the set or when trials run out.
  if( MArraySize(R->candidates) - first < size || ZorElmTrialsExhausted(elm) )
    return;
  if( size == 0 )
  {
    ZorElmTryCurrentSet(elm, R, best);
    return;
  }
  // Each candidate is first included and then left out, which tries every set of the given size in
  // order; with candidates A, B, C and size 2 the sets are {A,B}, {A,C}, {B,C}.
  z = MArrayGet(R->candidates, first);
  ZorElmRestrictedDemandGroupPushZone(R, z);
  DoTrySetsOfSize(elm, R, first + 1, size - 1, best);
  ZorElmRestrictedDemandGroupPopZone(R, z);
  DoTrySetsOfSize(elm, R, first + 1, size, best);
}

static void TryFullSet(ZOR_ELM elm, ZOR_ELM_RESTRICTED_DEMAND_GROUP R,
  ZOR_ELM_REGULARITY_COST *best)
{
  ZOR_ZONE z;
  int i;
  MAssert(ZorElmDemandGroupZoneCount(R->demand_group) == 0,
    "TryFullSet internal error");
  MArrayForEach(R->candidates, z, i)
    ZorElmRestrictedDemandGroupPushZone(R, z);
  ZorElmTryCurrentSet(elm, R, best);
  // Zones are popped in reverse order of pushing, which leaves the group with no zones, as the
  // assertion at entry required.
  for( i = MArraySize(R->candidates) - 1; i >= 0; i-- )
    ZorElmRestrictedDemandGroupPopZone(R, MArrayGet(R->candidates, i));
}

/* could dm take s, as far as its own meet goes */
static bool ZorElmDemandCouldTake(ZOR_ELM_DEMAND dm, ZOR_ELM_SUPPLY s)
{
  ZOR_MEET meet = ZorElmDemandMeet(dm);
  // A demand can take a supply only of equal duration; an assigned demand only the supply at its
  // exact assigned place; any other demand only where its meet's assign check passes.
  if( ZorElmSupplyDuration(s) != ZorMeetDuration(meet) )
    return false;
  if( ZorMeetAsst(meet) != NULL )
    return ZorMeetAsst(meet) == ZorElmSupplyMeet(s) &&
      ZorMeetAsstOffset(meet) == ZorElmSupplyOffset(s);
  return ZorMeetAssignCheck(meet, ZorElmSupplyMeet(s), ZorElmSupplyOffset(s));
}

void ZorElmImproveNodeRegularity(ZOR_ELM elm)
{
  ZOR_LAYER layer = ZorElmLayer(elm);
  ZOR_SOLN soln = ZorLayerSoln(layer);
  MArray(ZOR_ELM_RESTRICTED_DEMAND_GROUP) rdgs;
  ZOR_ELM_RESTRICTED_DEMAND_GROUP R;
  ZOR_ELM_DEMAND_GROUP dg;
  ZOR_ELM_DEMAND dm;
  ZOR_ELM_SUPPLY_GROUP sg;
  ZOR_ELM_SUPPLY s;
  ZOR_ELM_REGULARITY_COST best;
  ZOR_ZONE z;
  int i, j, k, l, zi, pos, a, b, n, rot;
  bool missing;
  MArray(ZOR_ZONE) run;

  // Without parent zones there is nothing to restrict to, so the phase is skipped; the special
  // mode brackets all trial work and ends on every path that reaches it.
  if( ZorNodeZoneCount(ZorLayerParentNode(layer)) == 0 ||
    ZorElmTrialsExhausted(elm) )
    return;
  ZorElmSpecialModeBegin(elm);

  /* each group's candidate zones */
  MArrayInit(rdgs);
  missing = false;
  for( i = 0; i < ZorElmDemandGroupCount(elm); i++ )
  {
    dg = ZorElmDemandGroup(elm, i);
    // Each group gets a record with candidate zones: every zone of every supply that one of its
    // demands could take, listed without duplicates in order of first appearance.
    R = (ZOR_ELM_RESTRICTED_DEMAND_GROUP) calloc(1, sizeof(*R));
    R->all = &rdgs;
    R->demand_group = dg;
    MArrayInit(R->candidates);
    MArrayInit(R->best_zones);
    R->irregularity = 0;
    MArrayAddLast(rdgs, R);
    for( j = 0; j < ZorElmDemandGroupDemandCount(dg); j++ )
    {
      dm = ZorElmDemandGroupDemand(dg, j);
      for( k = 0; k < ZorElmSupplyGroupCount(elm); k++ )
      {
        sg = ZorElmSupplyGroup(elm, k);
        for( l = 0; l < ZorElmSupplyGroupSupplyCount(sg); l++ )
        {
          s = ZorElmSupplyGroupSupply(sg, l);
          if( !ZorElmDemandCouldTake(dm, s) )
            continue;
          for( zi = 0; zi < ZorElmSupplyZoneCount(s); zi++ )
          {
            z = ZorElmSupplyZone(s, zi);
            if( !MArrayContains(R->candidates, z, &pos) )
              MArrayAddLast(R->candidates, z);
          }
        }
      }
    }
    if( MArraySize(R->candidates) == 0 )
      missing = true;
  }

  // If any group has no candidate zones, no group is restricted, though the records are still
  // freed below.
  if( !missing )
  {
    ZorElmStableSort(rdgs, &ZorElmRestrictedDemandGroupCmp);

    /* diversify among candidates of equal size */
    if( ZorOptionsDiversify(ZorElmOptions(elm)) )
    {
      MArrayInit(run);
      MArrayForEach(rdgs, R, i)
      {
        // Candidates are sorted by decreasing zone size, and each run of equal size is rotated by
        // a diversifier choice; e.g. run [A,B,C] with rot 1 becomes [B,C,A]. This changes which of
        // several equally good sets is tried first and kept.
        ZorElmStableSort(R->candidates, &ZorElmZoneDecreasingDurationCmp);
        for( a = 0; a < MArraySize(R->candidates); a = b )
        {
          for( b = a + 1; b < MArraySize(R->candidates) &&
               ZorElmZoneDecreasingDurationCmp(&MArrayGet(R->candidates, a),
                 &MArrayGet(R->candidates, b)) == 0;
               b++ )
            ;
          n = b - a;
          rot = ZorSolnDiversifierChoose(soln, n);
          if( rot > 0 )
          {
            MArrayClear(run);
            for( j = 0; j < n; j++ )
              MArrayAddLast(run, MArrayGet(R->candidates, a + (j + rot) % n));
            for( j = 0; j < n; j++ )
              MArrayPut(R->candidates, a + j, MArrayGet(run, j));
          }
        }
      }
      MArrayFree(run);
    }

    MArrayForEach(rdgs, R, i)
    {
      MAssert(MArraySize(R->best_zones) == 0,
        "ZorElmImproveNodeRegularity internal error 1");
      MAssert(ZorElmDemandGroupZoneCount(R->demand_group) == 0,
        "ZorElmImproveNodeRegularity internal error 2");
      // The bound starts at the current unmatched count with all other fields at maximum, so a set
      // is kept only if it leaves no more demands unmatched than now.
      best.unmatched = ZorElmBestUnmatched(elm);
      best.childless_cost = INT64_MAX;
      best.irregularity = INT_MAX;
      best.parent_cost = INT64_MAX;
      /* with no trials left, only the full set is tried */
      if( !ZorElmTrialsExhausted(elm) )
        DoTrySetsOfSize(elm, R, 0, 1, &best);
      if( !ZorElmTrialsExhausted(elm) )
        DoTrySetsOfSize(elm, R, 0, 2, &best);
      // The full set is always tried, even when trials are exhausted; the assertion after it
      // requires that at least one set was kept.
      TryFullSet(elm, R, &best);
      MAssert(MArraySize(R->best_zones) > 0,
        "ZorElmImproveNodeRegularity internal error");
      // The best zones are committed before the next group is processed, so later groups are
      // measured against them and pay less irregularity for sharing them.
      MArrayForEach(R->best_zones, z, j)
        ZorElmDemandGroupAddZone(R->demand_group, z);
    }
  }

  MArrayForEach(rdgs, R, i)
  {
    MArrayFree(R->candidates);
    MArrayFree(R->best_zones);
    free(R);
  }
  MArrayFree(rdgs);
  ZorElmSpecialModeEnd(elm);
}

/* ==== The entry point ==================================================== */

bool ZorElmLayerAssign(ZOR_LAYER layer, ZOR_CONSTRAINT spread,
  ZOR_OPTIONS options)
{
  ZOR_ELM elm;
  bool res;
  elm = ZorElmMake(layer, options);
  // The phases run in a fixed order: split supplies, remove surplus supplies under the monitors,
  // restrict child nodes to zones, then make the final assignment; the monitors stay detached
  // until after that assignment, and the result of the final assignment is returned.
  ZorElmDetachIrregularMonitors(elm);
  ZorElmSplitSupplies(elm, spread);
  ZorElmReduceIrregularMonitors(elm);
  ZorElmImproveNodeRegularity(elm);
  res = ZorElmBestAssignMeets(elm);
  ZorElmAttachIrregularMonitors(elm);
  ZorElmDelete(elm);
  return res;
}
