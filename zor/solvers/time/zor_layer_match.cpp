/*
 * zor_layer_match.cpp - layer matching: the meets of a layer's parent node
 * cut into runs (supplies), the meets of its child nodes (demands), and a
 * weighted bipartite matching between them.  Holds construction, the edge
 * function, the operations on supplies and demand groups, unevenness, the
 * assignment of the best matching and the debug printers.
 *
 * ELM, in the names of the records and functions (ZOR_ELM, ZorElm...), is
 * this module's short name for a layer matching: one lives for one call
 * of ZorElmLayerAssign, which makes it, shapes its supplies, assigns meets
 * from its best matching and deletes it.
 */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include "zor/zor.h"
#include "zor/base/lset.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/time/zor_layer_tree_i.h"

/* A layer matching.  The matching is re-solved lazily: a change of a
   supply's run or removed mark, or of a demand group's zones, marks its
   matching nodes dirty, and the queries of the best matching bring it up
   to date first. */
struct zor_elm_rec {
  ZOR_LAYER layer;     /* borrowed */
  ZOR_OPTIONS options; /* borrowed */
  /* the attached limit idle times, cluster busy times and limit busy
     times monitors of the layer's resources, fixed when made; detached
     while the supplies are shaped */
  MArray(ZOR_MONITOR) irregular_monitors;
  MArray(ZOR_ELM_SUPPLY_GROUP) supply_groups; /* one per parent meet */
  MArray(ZOR_ELM_DEMAND_GROUP) demand_groups; /* one per child node */
  MArray(ZOR_ELM_EVEN_TIME_GROUP) even_time_groups;
  MArray(ZOR_ELM_TIME) times; /* one per time, by the time's index */
  /* the sum of n(n+1)/2 over the even time groups, n their supply
     counts; kept up to date as supplies change */
  int unevenness;
  ZOR_WMATCH wmatch; /* owned */
};

/* The supplies cut from one meet of the parent node. */
struct zor_elm_supply_group_rec {
  ZOR_ELM elm;
  ZOR_MEET meet;
  MArray(ZOR_ELM_SUPPLY) supplies; /* owned */
  ZOR_WMATCH_CATEGORY category;
};

/* One run [offset, offset + durn) of its group's meet. */
struct zor_elm_supply_rec {
  ZOR_ELM_SUPPLY_GROUP supply_group;
  bool removed; /* a removed supply takes no demand */
  int offset;
  int durn;
  /* the zones the run covers, each once in the order of first offset,
     NULL for offsets in no zone; zone_keys holds their keys (a zone's
     index in its node plus 1, 0 for no zone) */
  MArray(ZOR_ZONE) zones;
  LSet zone_keys;
  ZOR_WMATCH_NODE wnode;
  /* the demand whose meet already sits exactly on this run, or NULL; such
     a supply is never split, merged or repaired */
  ZOR_ELM_DEMAND fixed_demand;
};

/* The demands of one child node of the layer. */
struct zor_elm_demand_group_rec {
  ZOR_ELM elm;
  ZOR_NODE node;
  MArray(ZOR_ELM_DEMAND) demands; /* owned */
  /* the zones the group's unassigned meets are restricted to (empty: no
     restriction), with their keys as in a supply */
  MArray(ZOR_ZONE) zones;
  LSet zone_keys;
  ZOR_WMATCH_CATEGORY category;
};

/* One meet of a demand group's node. */
struct zor_elm_demand_rec {
  ZOR_ELM_DEMAND_GROUP demand_group;
  ZOR_MEET meet;
  ZOR_WMATCH_NODE wnode;
};

/* A time group whose supplies should be spread evenly. */
struct zor_elm_even_time_group_rec {
  ZOR_ELM elm;
  ZOR_TIME_GROUP time_group;
  int count; /* the supplies that start at a time of the group */
};

/* One time of the instance. */
struct zor_elm_time_rec {
  ZOR_TIME time;
  int supply_count; /* the supplies that start at this time */
  MArray(ZOR_ELM_EVEN_TIME_GROUP) even_time_groups; /* holding the time */
};

/* ==== Accessors ========================================================== */

ZOR_LAYER ZorElmLayer(ZOR_ELM elm)
{
  return elm->layer;
}
ZOR_OPTIONS ZorElmOptions(ZOR_ELM elm)
{
  return elm->options;
}
int ZorElmSupplyGroupCount(ZOR_ELM elm)
{
  return MArraySize(elm->supply_groups);
}
ZOR_ELM_SUPPLY_GROUP ZorElmSupplyGroup(ZOR_ELM elm, int i)
{
  return MArrayGet(elm->supply_groups, i);
}
int ZorElmDemandGroupCount(ZOR_ELM elm)
{
  return MArraySize(elm->demand_groups);
}
ZOR_ELM_DEMAND_GROUP ZorElmDemandGroup(ZOR_ELM elm, int i)
{
  return MArrayGet(elm->demand_groups, i);
}
ZOR_ELM ZorElmSupplyGroupElm(ZOR_ELM_SUPPLY_GROUP sg)
{
  return sg->elm;
}
ZOR_MEET ZorElmSupplyGroupMeet(ZOR_ELM_SUPPLY_GROUP sg)
{
  return sg->meet;
}
int ZorElmSupplyGroupSupplyCount(ZOR_ELM_SUPPLY_GROUP sg)
{
  return MArraySize(sg->supplies);
}
ZOR_ELM_SUPPLY ZorElmSupplyGroupSupply(ZOR_ELM_SUPPLY_GROUP sg, int i)
{
  return MArrayGet(sg->supplies, i);
}
ZOR_ELM_SUPPLY_GROUP ZorElmSupplySupplyGroup(ZOR_ELM_SUPPLY s)
{
  return s->supply_group;
}
ZOR_MEET ZorElmSupplyMeet(ZOR_ELM_SUPPLY s)
{
  return s->supply_group->meet;
}
int ZorElmSupplyOffset(ZOR_ELM_SUPPLY s)
{
  return s->offset;
}
int ZorElmSupplyDuration(ZOR_ELM_SUPPLY s)
{
  return s->durn;
}
int ZorElmSupplyZoneCount(ZOR_ELM_SUPPLY s)
{
  return MArraySize(s->zones);
}
ZOR_ZONE ZorElmSupplyZone(ZOR_ELM_SUPPLY s, int i)
{
  return MArrayGet(s->zones, i);
}
ZOR_ELM_DEMAND ZorElmSupplyFixedDemand(ZOR_ELM_SUPPLY s)
{
  return s->fixed_demand;
}
bool ZorElmSupplyIsRemoved(ZOR_ELM_SUPPLY s)
{
  return s->removed;
}
ZOR_ELM ZorElmDemandGroupElm(ZOR_ELM_DEMAND_GROUP dg)
{
  return dg->elm;
}
ZOR_NODE ZorElmDemandGroupNode(ZOR_ELM_DEMAND_GROUP dg)
{
  return dg->node;
}
int ZorElmDemandGroupDemandCount(ZOR_ELM_DEMAND_GROUP dg)
{
  return MArraySize(dg->demands);
}
ZOR_ELM_DEMAND ZorElmDemandGroupDemand(ZOR_ELM_DEMAND_GROUP dg, int i)
{
  return MArrayGet(dg->demands, i);
}
int ZorElmDemandGroupZoneCount(ZOR_ELM_DEMAND_GROUP dg)
{
  return MArraySize(dg->zones);
}
ZOR_ZONE ZorElmDemandGroupZone(ZOR_ELM_DEMAND_GROUP dg, int i)
{
  return MArrayGet(dg->zones, i);
}
ZOR_ELM_DEMAND_GROUP ZorElmDemandDemandGroup(ZOR_ELM_DEMAND d)
{
  return d->demand_group;
}
ZOR_MEET ZorElmDemandMeet(ZOR_ELM_DEMAND d)
{
  return d->meet;
}
int ZorElmUnevenness(ZOR_ELM elm)
{
  return elm->unevenness;
}

/* ==== Irregular monitors ================================================= */

int ZorElmIrregularMonitorCount(ZOR_ELM elm)
{
  return MArraySize(elm->irregular_monitors);
}
ZOR_MONITOR ZorElmIrregularMonitor(ZOR_ELM elm, int i)
{
  return MArrayGet(elm->irregular_monitors, i);
}

bool ZorElmIrregularMonitorsAttached(ZOR_ELM elm)
{
  ZOR_MONITOR m;
  int i;
  MArrayForEach(elm->irregular_monitors, m, i)
    if( !ZorMonitorAttachedToSoln(m) )
      return false;
  return true;
}

void ZorElmDetachIrregularMonitors(ZOR_ELM elm)
{
  ZOR_MONITOR m;
  int i;
  MArrayForEach(elm->irregular_monitors, m, i)
    if( ZorMonitorAttachedToSoln(m) )
      ZorMonitorDetachFromSoln(m);
}

void ZorElmAttachIrregularMonitors(ZOR_ELM elm)
{
  ZOR_MONITOR m;
  int i;
  MArrayForEach(elm->irregular_monitors, m, i)
    if( !ZorMonitorAttachedToSoln(m) )
      ZorMonitorAttachToSoln(m);
}

void ZorElmSortIrregularMonitors(ZOR_ELM elm,
  int (*cmp)(const void *, const void *))
{
  MArraySort(elm->irregular_monitors, cmp);
}

/* ==== Unevenness ========================================================= */

/* the time record of the start of s, or NULL when s's meet has no time */
static ZOR_ELM_TIME ZorElmSupplyStartTime(ZOR_ELM_SUPPLY s)
{
  ZOR_TIME t0 = ZorMeetAsstTime(s->supply_group->meet), t;
  if( t0 == NULL )
    return NULL;
  t = ZorTimeNeighbour(t0, s->offset);
  return t == NULL ? NULL :
                     MArrayGet(s->supply_group->elm->times, ZorTimeIndex(t));
}

static void ZorElmUnevennessAddSupply(ZOR_ELM_SUPPLY s)
{
  ZOR_ELM_TIME tr = ZorElmSupplyStartTime(s);
  ZOR_ELM_EVEN_TIME_GROUP etg;
  int i;
  if( tr == NULL )
    return;
  tr->supply_count++;
  MArrayForEach(tr->even_time_groups, etg, i)
  {
    etg->count++;
    etg->elm->unevenness += etg->count;
  }
}

static void ZorElmUnevennessDeleteSupply(ZOR_ELM_SUPPLY s)
{
  ZOR_ELM_TIME tr = ZorElmSupplyStartTime(s);
  ZOR_ELM_EVEN_TIME_GROUP etg;
  int i;
  if( tr == NULL )
    return;
  MAssert(tr->supply_count > 0, "ZorElmUnevennessDeleteSupply internal errir");
  tr->supply_count--;
  MArrayForEach(tr->even_time_groups, etg, i)
  {
    MAssert(etg->count > 0, "ZorElmEvenTimeGroupDeleteSupply internal error");
    etg->elm->unevenness -= etg->count;
    etg->count--;
  }
}

void ZorElmUnevennessTimeGroupAdd(ZOR_ELM elm, ZOR_TIME_GROUP tg)
{
  ZOR_ELM_EVEN_TIME_GROUP etg;
  ZOR_ELM_TIME tr;
  int i, k;
  etg = (ZOR_ELM_EVEN_TIME_GROUP) calloc(1, sizeof(*etg));
  etg->elm = elm;
  etg->time_group = tg;
  etg->count = 0;
  MArrayAddLast(elm->even_time_groups, etg);
  for( i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
  {
    tr = MArrayGet(elm->times, ZorTimeIndex(ZorTimeGroupTime(tg, i)));
    MArrayAddLast(tr->even_time_groups, etg);
    for( k = 0; k < tr->supply_count; k++ )
    {
      etg->count++;
      elm->unevenness += etg->count;
    }
  }
}

/* ==== Supplies =========================================================== */

static void ZorElmSupplyUpdateZones(ZOR_ELM_SUPPLY s)
{
  ZOR_ZONE z;
  int o, key;
  MArrayClear(s->zones);
  LSetClear(s->zone_keys);
  for( o = s->offset; o < s->offset + s->durn; o++ )
  {
    z = ZorMeetOffsetZone(s->supply_group->meet, o);
    key = z == NULL ? 0 : ZorZoneNodeIndex(z) + 1;
    if( !LSetContains(s->zone_keys, key) )
    {
      MArrayAddLast(s->zones, z);
      LSetInsert(&s->zone_keys, key);
    }
  }
}

static ZOR_ELM_SUPPLY ZorElmSupplyMake(ZOR_ELM_SUPPLY_GROUP sg, int offset,
  int durn)
{
  ZOR_ELM_SUPPLY s = (ZOR_ELM_SUPPLY) calloc(1, sizeof(*s));
  s->supply_group = sg;
  s->removed = false;
  s->offset = offset;
  s->durn = durn;
  MArrayInit(s->zones);
  s->zone_keys = LSetNew();
  s->fixed_demand = NULL;
  ZorElmSupplyUpdateZones(s);
  s->wnode = ZorWMatchSupplyNodeMake(sg->elm->wmatch, s, sg->category);
  MArrayAddLast(sg->supplies, s);
  ZorElmUnevennessAddSupply(s);
  return s;
}

static void ZorElmSupplyFree(ZOR_ELM_SUPPLY s)
{
  MArrayFree(s->zones);
  LSetFree(s->zone_keys);
  free(s);
}

static void ZorElmSupplyUpdate(ZOR_ELM_SUPPLY s, int offset, int durn)
{
  ZorElmUnevennessDeleteSupply(s);
  s->offset = offset;
  s->durn = durn;
  ZorElmUnevennessAddSupply(s);
  ZorWMatchSupplyNodeNotifyDirty(s->wnode);
  ZorElmSupplyUpdateZones(s);
}

static void ZorElmSupplyDelete(ZOR_ELM_SUPPLY s)
{
  ZOR_ELM_SUPPLY_GROUP sg = s->supply_group;
  int i;
  ZorElmUnevennessDeleteSupply(s);
  for( i = MArraySize(sg->supplies) - 1; i >= 0; i-- )
    if( MArrayGet(sg->supplies, i) == s )
      break;
  MAssert(i >= 0, "ZorElmSupplyGroupDeleteSupply internal error");
  MArrayDeleteAndShift(sg->supplies, i);
  ZorWMatchSupplyNodeDelete(s->wnode);
  ZorElmSupplyFree(s);
}

void ZorElmSupplyRemove(ZOR_ELM_SUPPLY s)
{
  MAssert(!s->removed, "ZorElmSupplyRemove: s is already removed");
  s->removed = true;
  ZorWMatchSupplyNodeNotifyDirty(s->wnode);
}

void ZorElmSupplyUnRemove(ZOR_ELM_SUPPLY s)
{
  MAssert(s->removed, "ZorElmSupplyUnRemove: s is not currently removed");
  s->removed = false;
  ZorWMatchSupplyNodeNotifyDirty(s->wnode);
}

void ZorElmSupplySetFixedDemand(ZOR_ELM_SUPPLY s, ZOR_ELM_DEMAND d)
{
  if( s->fixed_demand != d )
  {
    s->fixed_demand = d;
    if( d != NULL )
      ZorWMatchDemandNodeNotifyDirty(d->wnode);
  }
}

bool ZorElmSupplySplitCheck(ZOR_ELM_SUPPLY s, int offset, int durn, int *pieces)
{
  if( s->fixed_demand == NULL && s->offset <= offset &&
    offset + durn <= s->offset + s->durn )
  {
    *pieces = 1 + (s->offset < offset ? 1 : 0) +
      (offset + durn < s->offset + s->durn ? 1 : 0);
    return true;
  }
  *pieces = 0;
  return false;
}

bool ZorElmSupplySplit(ZOR_ELM_SUPPLY s, int offset, int durn, int *pieces,
  ZOR_ELM_SUPPLY *ls, ZOR_ELM_SUPPLY *rs)
{
  int end;
  if( !ZorElmSupplySplitCheck(s, offset, durn, pieces) )
  {
    *ls = *rs = NULL;
    return false;
  }
  end = s->offset + s->durn;
  if( s->offset < offset )
  {
    *ls = ZorElmSupplyMake(s->supply_group, s->offset, offset - s->offset);
    ZorElmSupplyUpdate(s, offset, end - offset);
  }
  else
    *ls = NULL;
  if( offset + durn < end )
  {
    *rs = ZorElmSupplyMake(s->supply_group, offset + durn, end - offset - durn);
    ZorElmSupplyUpdate(s, offset, durn);
  }
  else
    *rs = NULL;
  return true;
}

void ZorElmSupplyMerge(ZOR_ELM_SUPPLY ls, ZOR_ELM_SUPPLY s, ZOR_ELM_SUPPLY rs)
{
  int offset = s->offset, durn = s->durn;
  if( ls != NULL )
  {
    MAssert(s->fixed_demand == NULL, "ZorElmSupplyMerge: s has fixed demand");
    MAssert(ls->supply_group == s->supply_group,
      "ZorElmSupplyMerge: ls and s come from different supply groups");
    MAssert(ls->fixed_demand == NULL, "ZorElmSupplyMerge: ls has fixed demand");
    MAssert(ls->offset + ls->durn == offset,
      "ZorElmSupplyMerge: ls and s have incompatible offsets and durations");
    offset = ls->offset;
    durn += ls->durn;
    ZorElmSupplyDelete(ls);
  }
  if( rs != NULL )
  {
    MAssert(s->fixed_demand == NULL, "ZorElmSupplyMerge: s has fixed demand");
    MAssert(rs->supply_group == s->supply_group,
      "ZorElmSupplyMerge: s and rs come from different supply groups");
    MAssert(rs->fixed_demand == NULL, "ZorElmSupplyMerge: rs has fixed demand");
    MAssert(s->offset + s->durn == rs->offset,
      "ZorElmSupplyMerge: s and rs have incompatible offsets and durations");
    durn += rs->durn;
    ZorElmSupplyDelete(rs);
  }
  if( offset != s->offset || durn != s->durn )
    ZorElmSupplyUpdate(s, offset, durn);
}

/* ==== Demand groups and demands ========================================== */

static int ZorElmZoneKey(ZOR_ZONE z)
{
  return z == NULL ? 0 : ZorZoneNodeIndex(z) + 1;
}

void ZorElmDemandHasChanged(ZOR_ELM_DEMAND d)
{
  ZorWMatchDemandNodeNotifyDirty(d->wnode);
}

void ZorElmDemandGroupHasChanged(ZOR_ELM_DEMAND_GROUP dg)
{
  ZOR_ELM_DEMAND d;
  int i;
  MArrayForEach(dg->demands, d, i)
    ZorElmDemandHasChanged(d);
}

void ZorElmDemandGroupAddZone(ZOR_ELM_DEMAND_GROUP dg, ZOR_ZONE zone)
{
  int key = ZorElmZoneKey(zone);
  MAssert(!LSetContains(dg->zone_keys, key),
    "ZorElmDemandGroupAddZone: zone already present");
  MArrayAddLast(dg->zones, zone);
  LSetInsert(&dg->zone_keys, key);
  ZorElmDemandGroupHasChanged(dg);
}

void ZorElmDemandGroupDeleteZone(ZOR_ELM_DEMAND_GROUP dg, ZOR_ZONE zone)
{
  int key = ZorElmZoneKey(zone), i;
  MAssert(LSetContains(dg->zone_keys, key),
    "ZorElmDemandGroupDeleteZone: zone not present");
  for( i = MArraySize(dg->zones) - 1; i >= 0; i-- )
    if( MArrayGet(dg->zones, i) == zone )
      break;
  MAssert(i >= 0, "ZorElmDemandGroupDeleteZone internal error");
  MArrayDeleteAndShift(dg->zones, i);
  LSetDelete(dg->zone_keys, key);
  ZorElmDemandGroupHasChanged(dg);
}

bool ZorElmDemandGroupContainsZone(ZOR_ELM_DEMAND_GROUP dg, ZOR_ZONE zone)
{
  return LSetContains(dg->zone_keys, ZorElmZoneKey(zone));
}

/* ==== The edge function ================================================== */

bool ZorElmDemandEdgeFn(void *demand_back, void *supply_back, int64_t *cost)
{
  ZOR_ELM_DEMAND d = (ZOR_ELM_DEMAND) demand_back;
  ZOR_ELM_SUPPLY s = (ZOR_ELM_SUPPLY) supply_back;
  ZOR_ELM_DEMAND_GROUP dg = d->demand_group;
  ZOR_MEET meet = d->meet, target = s->supply_group->meet;
  if( s->removed || s->durn != ZorMeetDuration(meet) )
    return false;
  if( ZorMeetAsst(meet) != NULL )
  {
    /* an assigned demand stays where it is */
    if( ZorMeetAsst(meet) != target || ZorMeetAsstOffset(meet) != s->offset )
      return false;
    if( cost != NULL )
      *cost = 0;
    return true;
  }
  if( MArraySize(dg->zones) > 0 && !LSetSubset(s->zone_keys, dg->zone_keys) )
    return false;
  if( cost == NULL )
    return ZorMeetAssignCheck(meet, target, s->offset);
  if( !ZorMeetAssign(meet, target, s->offset) )
    return false;
  /* ten times the solution's cost for a childless node; that product
     saturates at the top of the range, which a hard cost of 2^31 / 10 would
     reach, far above that of any real timetable (while the meets are being
     placed, their unassigned-time costs alone may come to millions). The
     matching sums edge costs in a wider type, so any cost is safe. */
  *cost = ZorSolnCost(ZorMeetSoln(meet));
  if( ZorNodeChildCount(dg->node) == 0 )
    *cost = *cost > INT64_MAX / 10 ? INT64_MAX : *cost * 10;
  ZorMeetUnAssign(meet);
  return true;
}

/* ==== Construction and deletion ========================================== */

static void ZorElmLayerDebugFn(void *back, int verbosity, int indent, FILE *fp)
{
  ZorLayerDebug((ZOR_LAYER) back, verbosity, indent, fp);
}

ZOR_ELM ZorElmMake(ZOR_LAYER layer, ZOR_OPTIONS options)
{
  ZOR_SOLN soln = ZorLayerSoln(layer);
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_NODE parent = ZorLayerParentNode(layer), child;
  ZOR_ELM elm;
  ZOR_RESOURCE r;
  ZOR_MONITOR m;
  ZOR_ELM_TIME tr;
  ZOR_ELM_SUPPLY_GROUP sg;
  ZOR_ELM_DEMAND_GROUP dg;
  ZOR_ELM_DEMAND d;
  ZOR_MEET meet;
  int i, j, n, m_count, k, dv;
  zor_monitor_tag tag;

  elm = (ZOR_ELM) calloc(1, sizeof(*elm));
  elm->layer = layer;
  elm->options = options;
  MArrayInit(elm->irregular_monitors);
  MArrayInit(elm->supply_groups);
  MArrayInit(elm->demand_groups);
  MArrayInit(elm->even_time_groups);
  MArrayInit(elm->times);
  elm->unevenness = 0;

  /* the resource monitors whose cost depends on the shape of timetables */
  for( i = 0; i < ZorLayerResourceCount(layer); i++ )
  {
    r = ZorLayerResource(layer, i);
    for( j = 0; j < ZorSolnResourceMonitorCount(soln, r); j++ )
    {
      m = ZorSolnResourceMonitor(soln, r, j);
      tag = ZorMonitorTag(m);
      if( ZorMonitorAttachedToSoln(m) &&
        (tag == ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG ||
          tag == ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG ||
          tag == ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG) )
        MArrayAddLast(elm->irregular_monitors, m);
    }
  }

  elm->wmatch = ZorWMatchMake(layer, &ZorElmLayerDebugFn, &ZorElmDemandDebug,
    &ZorElmSupplyDebug, &ZorElmDemandEdgeFn, &ZorElmBestCostDebug,
    ZorCost(1, 0));

  for( i = 0; i < ZorInstanceTimeCount(ins); i++ )
  {
    tr = (ZOR_ELM_TIME) calloc(1, sizeof(*tr));
    tr->time = ZorInstanceTime(ins, i);
    tr->supply_count = 0;
    MArrayInit(tr->even_time_groups);
    MArrayAddLast(elm->times, tr);
  }

  dv = ZorOptionsDiversify(options) ? ZorSolnDiversifier(soln) : 0;
  n = ZorNodeMeetCount(parent);
  for( i = 0; i < n; i++ )
  {
    sg = (ZOR_ELM_SUPPLY_GROUP) calloc(1, sizeof(*sg));
    sg->elm = elm;
    sg->meet = ZorNodeMeet(parent, (7 * dv + i) % n);
    MArrayInit(sg->supplies);
    sg->category = ZorWMatchNewCategory(elm->wmatch);
    MArrayAddLast(elm->supply_groups, sg);
    ZorElmSupplyMake(sg, 0, ZorMeetDuration(sg->meet));
  }

  m_count = ZorLayerChildNodeCount(layer);
  for( i = 0; i < m_count; i++ )
  {
    child = ZorLayerChildNode(layer, (3 * dv + i) % m_count);
    dg = (ZOR_ELM_DEMAND_GROUP) calloc(1, sizeof(*dg));
    dg->elm = elm;
    dg->node = child;
    MArrayInit(dg->demands);
    MArrayInit(dg->zones);
    dg->zone_keys = LSetNew();
    dg->category = ZorWMatchNewCategory(elm->wmatch);
    MArrayAddLast(elm->demand_groups, dg);
    k = ZorNodeMeetCount(child);
    for( j = 0; j < k; j++ )
    {
      meet = ZorNodeMeet(child, (5 * dv + j) % k);
      d = (ZOR_ELM_DEMAND) calloc(1, sizeof(*d));
      d->demand_group = dg;
      d->meet = meet;
      d->wnode = ZorWMatchDemandNodeMake(elm->wmatch, d, dg->category, 1);
      MArrayAddLast(dg->demands, d);
    }
  }
  return elm;
}

void ZorElmDelete(ZOR_ELM elm)
{
  ZOR_ELM_SUPPLY_GROUP sg;
  ZOR_ELM_SUPPLY s;
  ZOR_ELM_DEMAND_GROUP dg;
  ZOR_ELM_DEMAND d;
  ZOR_ELM_TIME tr;
  ZOR_ELM_EVEN_TIME_GROUP etg;
  int i, j;
  MArrayForEach(elm->supply_groups, sg, i)
  {
    MArrayForEach(sg->supplies, s, j)
      ZorElmSupplyFree(s);
    MArrayFree(sg->supplies);
    free(sg);
  }
  MArrayForEach(elm->demand_groups, dg, i)
  {
    MArrayForEach(dg->demands, d, j)
      free(d);
    MArrayFree(dg->demands);
    MArrayFree(dg->zones);
    LSetFree(dg->zone_keys);
    free(dg);
  }
  MArrayForEach(elm->times, tr, i)
  {
    MArrayFree(tr->even_time_groups);
    free(tr);
  }
  MArrayForEach(elm->even_time_groups, etg, i)
    free(etg);
  MArrayFree(elm->supply_groups);
  MArrayFree(elm->demand_groups);
  MArrayFree(elm->times);
  MArrayFree(elm->even_time_groups);
  MArrayFree(elm->irregular_monitors);
  ZorWMatchDelete(elm->wmatch);
  free(elm);
}

/* ==== The budget of optional trials ======================================= */

/* The phases' optional trials (repairs, removals of surplus supplies,
   restricted zone sets) each solve the matching again, from scratch, and
   on large layers there are very many of them: every pair of candidate
   zones of every demand group, for instance.  So each layer's matching
   has a budget of work, counted in the edges its searches look at, which
   keeps a layer to well under a second whatever its size and, unlike a clock,
   gives the same result on every run.  Once the budget is spent, or the
   solution's time limit is reached, the phases skip their optional trials
   and only do what every layer needs: match its demands and assign them. */
#define ZOR_ELM_WORK_BUDGET 30000000

bool ZorElmTrialsExhausted(ZOR_ELM elm)
{
  return ZorWMatchWork(elm->wmatch) >= ZOR_ELM_WORK_BUDGET ||
    ZorSolnTimeLimitReached(ZorLayerSoln(elm->layer));
}

/* ==== The best matching ================================================== */

int ZorElmBestUnmatched(ZOR_ELM elm)
{
  int unmatched;
  int64_t cost;
  ZorWMatchEval(elm->wmatch, &unmatched, &cost);
  return unmatched;
}

zor_cost ZorElmBestCost(ZOR_ELM elm)
{
  int unmatched;
  int64_t cost;
  ZorWMatchEval(elm->wmatch, &unmatched, &cost);
  return cost;
}

bool ZorElmDemandBestSupply(ZOR_ELM_DEMAND d, ZOR_ELM_SUPPLY *s, zor_cost *cost)
{
  int unmatched;
  int64_t c = 0, wc;
  ZorWMatchEval(d->demand_group->elm->wmatch, &unmatched, &wc);
  *s = (ZOR_ELM_SUPPLY) ZorWMatchDemandNodeAssignedTo(d->wnode, &c);
  *cost = *s == NULL ? 0 : c;
  return *s != NULL;
}

bool ZorElmBestAssignMeets(ZOR_ELM elm)
{
  ZOR_ELM_DEMAND_GROUP dg;
  ZOR_ELM_DEMAND d;
  ZOR_ELM_SUPPLY s;
  zor_cost cost;
  int i, j;
  bool res = true;
  MArrayForEach(elm->demand_groups, dg, i)
    MArrayForEach(dg->demands, d, j)
    {
      if( ZorMeetAsst(d->meet) == NULL && ZorElmDemandBestSupply(d, &s, &cost) )
        MAssert(ZorMeetAssign(d->meet, s->supply_group->meet, s->offset),
          "ZorElmBestAssignMeets internal error");
      if( ZorMeetAsst(d->meet) == NULL )
        res = false;
    }
  return res;
}

void ZorElmSpecialModeBegin(ZOR_ELM elm)
{
  ZorWMatchSpecialModeBegin(elm->wmatch);
}

void ZorElmSpecialModeEnd(ZOR_ELM elm)
{
  ZorWMatchSpecialModeEnd(elm->wmatch);
}

/* ==== Debug ============================================================== */

void ZorElmSupplyDebug(void *back, int verbosity, int indent, FILE *fp)
{
  ZOR_ELM_SUPPLY s = (ZOR_ELM_SUPPLY) back;
  (void) indent;
  if( verbosity <= 0 )
    return;
  ZorMeetDebug(s->supply_group->meet, 1, -1, fp);
  fprintf(fp, "+%dd%d", s->offset, s->durn);
  if( !LSetEmpty(s->zone_keys) )
    fprintf(fp, " z%s", LSetShow(s->zone_keys));
}

void ZorElmDemandDebug(void *back, int verbosity, int indent, FILE *fp)
{
  ZOR_ELM_DEMAND d = (ZOR_ELM_DEMAND) back;
  (void) indent;
  if( verbosity <= 0 )
    return;
  fprintf(fp, "N%d:", ZorNodeSolnIndex(d->demand_group->node));
  ZorMeetDebug(d->meet, 1, -1, fp);
}

void ZorElmSupplyGroupDebug(ZOR_ELM_SUPPLY_GROUP sg, int verbosity, int indent,
  FILE *fp)
{
  ZOR_ELM_SUPPLY s;
  int i;
  if( verbosity <= 0 )
    return;
  fprintf(fp, "%*s[ SupplyGroup(", indent, "");
  ZorMeetDebug(sg->meet, 1, -1, fp);
  fprintf(fp, ")\n");
  MArrayForEach(sg->supplies, s, i)
  {
    fprintf(fp, "%*s", indent + 2, "");
    ZorElmSupplyDebug(s, verbosity, indent + 2, fp);
    fprintf(fp, "\n");
  }
  fprintf(fp, "%*s]\n", indent, "");
}

void ZorElmDemandGroupDebug(ZOR_ELM_DEMAND_GROUP dg, int verbosity, int indent,
  FILE *fp)
{
  ZOR_ZONE z;
  int i;
  if( verbosity <= 0 )
    return;
  fprintf(fp, "%*s", indent, "");
  ZorNodeDebug(dg->node, 1, -1, fp);
  if( verbosity > 1 )
  {
    fprintf(fp, ":");
    MArrayForEach(dg->zones, z, i)
    {
      fprintf(fp, " ");
      if( z == NULL )
        fprintf(fp, "-");
      else
        ZorZoneDebug(z, 1, -1, fp);
    }
  }
  fprintf(fp, "\n");
}

void ZorElmBestCostDebug(int64_t cost, FILE *fp)
{
  fprintf(fp, "%.5f", ZorCostShow(cost));
}

void ZorElmDebug(ZOR_ELM elm, int verbosity, int indent, FILE *fp)
{
  ZOR_ELM_SUPPLY_GROUP sg;
  ZOR_ELM_DEMAND_GROUP dg;
  ZOR_ELM_EVEN_TIME_GROUP etg;
  int i, unmatched;
  int64_t cost;
  if( verbosity <= 0 || indent < 0 )
    return;
  fprintf(fp, "%*s[ Layer Match for ", indent, "");
  ZorLayerDebug(elm->layer, 1, -1, fp);
  fprintf(fp, "\n");
  MArrayForEach(elm->supply_groups, sg, i)
    ZorElmSupplyGroupDebug(sg, verbosity, indent + 2, fp);
  MArrayForEach(elm->demand_groups, dg, i)
    ZorElmDemandGroupDebug(dg, verbosity, indent + 2, fp);
  if( MArraySize(elm->even_time_groups) > 0 )
  {
    fprintf(fp, "%*s  unevenness (", indent, "");
    MArrayForEach(elm->even_time_groups, etg, i)
      fprintf(fp, "%s%s:%d", i > 0 ? ", " : "",
        ZorTimeGroupId(etg->time_group) == NULL ?
          "?" :
          ZorTimeGroupId(etg->time_group),
        etg->count);
    fprintf(fp, ") %d\n", elm->unevenness);
  }
  if( verbosity > 1 )
  {
    ZorWMatchEval(elm->wmatch, &unmatched, &cost);
    ZorWMatchDebug(elm->wmatch, verbosity, indent + 2, fp);
  }
  fprintf(fp, "%*s]\n", indent, "");
}

void ZorElmDebugSegmentation(ZOR_ELM elm, int indent)
{
  ZOR_ELM_SUPPLY_GROUP sg;
  ZOR_ELM_SUPPLY s;
  ZOR_TIME t;
  int i, j, d, maxd = 0, count;
  fprintf(stderr, "%*ssegmentation: ", indent, "");
  MArrayForEach(elm->supply_groups, sg, i)
    MArrayForEach(sg->supplies, s, j)
    {
      if( ZorMeetIsCycleMeet(sg->meet) &&
        (t = ZorTimeNeighbour(ZorMeetAsstTime(sg->meet), s->offset)) != NULL )
        fprintf(stderr, " %s", ZorTimeId(t));
      else
      {
        fprintf(stderr, " ");
        ZorMeetDebug(sg->meet, 1, -1, stderr);
        fprintf(stderr, "+%d", s->offset);
      }
      fprintf(stderr, "d%d", s->durn);
      if( s->durn > maxd )
        maxd = s->durn;
    }
  fprintf(stderr, "\n%*sdurations: ", indent, "");
  for( d = maxd; d >= 1; d-- )
  {
    count = 0;
    MArrayForEach(elm->supply_groups, sg, i)
      MArrayForEach(sg->supplies, s, j)
        if( s->durn == d )
          count++;
    fprintf(stderr, " %d x d%d", count, d);
  }
  fprintf(stderr, "\n");
}
