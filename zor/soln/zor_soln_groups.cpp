/*
 * zor_soln_groups.cpp - time, resource and event groups that a solution
 * builds for itself, one of each kind at a time, between a Begin and an End
 * call; and the solution's cache of packing time groups.
 *
 * The groups belong to the solution that made them and are deleted with
 * it. Time and resource groups are looked up by their set, so building the
 * same set again gives the same group. A copy of a solution owns groups of
 * its own: while the copy is being made, the source maps each group it
 * made to the copy's group with the same members, built through the copy's
 * own tables (the copy link), so the copy outlives its source.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/model/zor_model_i.h"
#include <unordered_map>
#include <unordered_set>

struct zor_soln_groups_rec {
  /* every group and neighbourhood this solution made */
  std::unordered_set<const void *> owned;

  /* the empty resource group of each resource type: the set of an empty
     group does not tell its type, so empties are kept apart from the
     table of sets */
  std::unordered_map<ZOR_RESOURCE_TYPE, ZOR_RESOURCE_GROUP>
    empty_resource_groups;

  /* while a copy is being made: each group of this solution that has been
     copied, mapped to the copy's group */
  std::unordered_map<const void *, void *> copies;
};

/*****************************************************************************/
/*                                                                           */
/*  Setting up and freeing                                                   */
/*                                                                           */
/*****************************************************************************/

void ZorSolnGroupsInit(ZOR_SOLN soln)
{
  soln->time_group_building = false;
  soln->time_group_set = LSetNew();
  soln->time_group_table = LSetTableMake();
  soln->resource_group_type = NULL;
  soln->resource_group_set = LSetNew();
  soln->resource_group_table = LSetTableMake();
  soln->event_group = NULL;
  MArrayInit(soln->time_groups);
  MArrayInit(soln->time_nhoods);
  MArrayInit(soln->resource_groups);
  MArrayInit(soln->event_groups);
  soln->groups = new zor_soln_groups_rec;
}

/* The tables' keys are the groups' own sets, so the tables go first. */
void ZorSolnGroupsFree(ZOR_SOLN soln)
{
  int i;
  if( soln->time_group_table != NULL )
  {
    LSetTableFree(soln->time_group_table);
    soln->time_group_table = NULL;
  }
  if( soln->resource_group_table != NULL )
  {
    LSetTableFree(soln->resource_group_table);
    soln->resource_group_table = NULL;
  }
  if( soln->time_group_set != NULL )
  {
    LSetFree(soln->time_group_set);
    soln->time_group_set = NULL;
  }
  if( soln->resource_group_set != NULL )
  {
    LSetFree(soln->resource_group_set);
    soln->resource_group_set = NULL;
  }
  soln->time_group_building = false;
  soln->resource_group_type = NULL;
  soln->event_group = NULL;
  for( i = 0; i < MArraySize(soln->event_groups); i++ )
    ZorEventGroupDelete(MArrayGet(soln->event_groups, i));
  MArrayFree(soln->event_groups);
  for( i = 0; i < MArraySize(soln->resource_groups); i++ )
    ZorResourceGroupDelete(MArrayGet(soln->resource_groups, i));
  MArrayFree(soln->resource_groups);
  for( i = 0; i < MArraySize(soln->time_groups); i++ )
    ZorTimeGroupDelete(MArrayGet(soln->time_groups, i));
  MArrayFree(soln->time_groups);
  for( i = 0; i < MArraySize(soln->time_nhoods); i++ )
    ZorTimeGroupNHoodDelete(MArrayGet(soln->time_nhoods, i));
  MArrayFree(soln->time_nhoods);
  delete soln->groups;
  soln->groups = NULL;
}

/*****************************************************************************/
/*                                                                           */
/*  Registration by the group constructors                                   */
/*                                                                           */
/*****************************************************************************/

void ZorSolnAddTimeGroup(ZOR_SOLN soln, ZOR_TIME_GROUP tg)
{
  MArrayAddLast(soln->time_groups, tg);
  soln->groups->owned.insert(tg);
}

void ZorSolnAddTimeNHood(ZOR_SOLN soln, ZOR_TIME_GROUP_NHOOD nhood)
{
  MArrayAddLast(soln->time_nhoods, nhood);
  soln->groups->owned.insert(nhood);
}

void ZorSolnAddResourceGroup(ZOR_SOLN soln, ZOR_RESOURCE_GROUP rg)
{
  MArrayAddLast(soln->resource_groups, rg);
  soln->groups->owned.insert(rg);
}

void ZorSolnAddEventGroup(ZOR_SOLN soln, ZOR_EVENT_GROUP eg)
{
  MArrayAddLast(soln->event_groups, eg);
  soln->groups->owned.insert(eg);
}

/*****************************************************************************/
/*                                                                           */
/*  Time groups                                                              */
/*                                                                           */
/*****************************************************************************/

void ZorSolnTimeGroupBegin(ZOR_SOLN soln)
{
  MAssert(!soln->time_group_building,
    "ZorSolnTimeGroupBegin: time group already under construction");
  LSetClear(soln->time_group_set);
  soln->time_group_building = true;
}

void ZorSolnTimeGroupAddTime(ZOR_SOLN soln, ZOR_TIME t)
{
  MAssert(soln->time_group_building,
    "ZorSolnTimeGroupAddTime: time group not under construction");
  LSetInsert(&soln->time_group_set, ZorTimeIndex(t));
}

void ZorSolnTimeGroupSubTime(ZOR_SOLN soln, ZOR_TIME t)
{
  MAssert(soln->time_group_building,
    "ZorSolnTimeGroupSubTime: time group not under construction");
  LSetDelete(soln->time_group_set, ZorTimeIndex(t));
}

void ZorSolnTimeGroupUnion(ZOR_SOLN soln, ZOR_TIME_GROUP tg)
{
  MAssert(soln->time_group_building,
    "ZorSolnTimeGroupUnionTimeGroup: time group not under construction");
  LSetUnion(&soln->time_group_set, ZorTimeGroupTimeSet(tg));
}

void ZorSolnTimeGroupIntersect(ZOR_SOLN soln, ZOR_TIME_GROUP tg)
{
  MAssert(soln->time_group_building,
    "ZorSolnTimeGroupIntersect: time group not under construction");
  LSetIntersection(soln->time_group_set, ZorTimeGroupTimeSet(tg));
}

void ZorSolnTimeGroupDifference(ZOR_SOLN soln, ZOR_TIME_GROUP tg)
{
  MAssert(soln->time_group_building,
    "ZorSolnTimeGroupDifference: time group not under construction");
  LSetDifference(soln->time_group_set, ZorTimeGroupTimeSet(tg));
}

ZOR_TIME_GROUP ZorSolnTimeGroupEnd(ZOR_SOLN soln)
{
  void *value;
  LSet set;
  ZOR_TIME_GROUP tg;
  MAssert(soln->time_group_building,
    "ZorSolnTimeGroupEnd: time group not under construction");
  soln->time_group_building = false;
  if( LSetTableRetrieve(soln->time_group_table, soln->time_group_set, &value) )
    return (ZOR_TIME_GROUP) value;
  set = LSetCopy(soln->time_group_set);
  tg = ZorTimeGroupMakeInternal(soln->instance, ZOR_TIME_GROUP_TYPE_SOLN, soln,
    ZOR_TIME_GROUP_KIND_ORDINARY, NULL, NULL, set);
  ZorTimeGroupFinalize(tg, soln, NULL, -1);
  LSetTableInsert(soln->time_group_table, set, (void *) tg);
  return tg;
}

/*****************************************************************************/
/*                                                                           */
/*  Resource groups                                                          */
/*                                                                           */
/*****************************************************************************/

void ZorSolnResourceGroupBegin(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt)
{
  MAssert(soln->resource_group_type == NULL,
    "ZorSolnResourceGroupBegin: resource group already under construction");
  MAssert(rt != NULL, "ZorSolnResourceGroupBegin: rt is NULL");
  LSetClear(soln->resource_group_set);
  soln->resource_group_type = rt;
}

void ZorSolnResourceGroupAddResource(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  MAssert(soln->resource_group_type != NULL,
    "ZorSolnResourceGroupAddResource: resource group not under construction");
  MAssert(ZorResourceResourceType(r) == soln->resource_group_type,
    "ZorSolnResourceGroupAddResource: resource has wrong resource type");
  LSetInsert(&soln->resource_group_set, ZorResourceInstanceIndex(r));
}

void ZorSolnResourceGroupSubResource(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  MAssert(soln->resource_group_type != NULL,
    "ZorSolnResourceGroupSubResource: resource group not under construction");
  MAssert(ZorResourceResourceType(r) == soln->resource_group_type,
    "ZorSolnResourceGroupSubResource: resource has wrong resource type");
  LSetDelete(soln->resource_group_set, ZorResourceInstanceIndex(r));
}

void ZorSolnResourceGroupUnion(ZOR_SOLN soln, ZOR_RESOURCE_GROUP rg)
{
  MAssert(soln->resource_group_type != NULL,
    "ZorSolnResourceGroupUnionResourceGroup: resource group not under "
    "construction");
  MAssert(ZorResourceGroupResourceType(rg) == soln->resource_group_type,
    "ZorSolnResourceGroupUnion: resource group has wrong resource type");
  LSetUnion(&soln->resource_group_set, ZorResourceGroupResourceSet(rg));
}

void ZorSolnResourceGroupIntersect(ZOR_SOLN soln, ZOR_RESOURCE_GROUP rg)
{
  MAssert(soln->resource_group_type != NULL,
    "ZorSolnResourceGroupIntersect: resource group not under construction");
  MAssert(ZorResourceGroupResourceType(rg) == soln->resource_group_type,
    "ZorSolnResourceGroupIntersect: resource group has wrong resource type");
  LSetIntersection(soln->resource_group_set, ZorResourceGroupResourceSet(rg));
}

void ZorSolnResourceGroupDifference(ZOR_SOLN soln, ZOR_RESOURCE_GROUP rg)
{
  MAssert(soln->resource_group_type != NULL,
    "ZorSolnResourceGroupDifference: resource group not under construction");
  MAssert(ZorResourceGroupResourceType(rg) == soln->resource_group_type,
    "ZorSolnResourceGroupDifference: resource group has wrong resource type");
  LSetDifference(soln->resource_group_set, ZorResourceGroupResourceSet(rg));
}

/* Resource indexes are instance-wide, so a non-empty set has one type and
   the table of sets finds its group; empty groups are found by type. */
ZOR_RESOURCE_GROUP ZorSolnResourceGroupEnd(ZOR_SOLN soln)
{
  void *value;
  LSet set;
  ZOR_RESOURCE_GROUP rg;
  ZOR_RESOURCE_TYPE rt;
  bool empty;
  MAssert(soln->resource_group_type != NULL,
    "ZorSolnResourceGroupEnd: resource group not under construction");
  rt = soln->resource_group_type;
  soln->resource_group_type = NULL;
  empty = LSetEmpty(soln->resource_group_set);
  if( empty )
  {
    auto it = soln->groups->empty_resource_groups.find(rt);
    if( it != soln->groups->empty_resource_groups.end() )
      return it->second;
  }
  else if( LSetTableRetrieve(soln->resource_group_table,
             soln->resource_group_set, &value) )
    return (ZOR_RESOURCE_GROUP) value;
  set = LSetCopy(soln->resource_group_set);
  rg = ZorResourceGroupMakeInternal(rt, ZOR_RESOURCE_GROUP_TYPE_SOLN, soln,
    NULL, NULL, set);
  ZorResourceGroupSetResourcesArrayInternal(rg);
  if( empty )
    soln->groups->empty_resource_groups[rt] = rg;
  else
    LSetTableInsert(soln->resource_group_table, set, (void *) rg);
  return rg;
}

/*****************************************************************************/
/*                                                                           */
/*  Event groups (never looked up: each Begin makes a new group)             */
/*                                                                           */
/*****************************************************************************/

void ZorSolnEventGroupBegin(ZOR_SOLN soln)
{
  MAssert(soln->event_group == NULL,
    "ZorSolnEventGroupBegin: event group already under construction");
  soln->event_group = ZorEventGroupMakeInternal(soln->instance,
    ZOR_EVENT_GROUP_TYPE_SOLN, soln, ZOR_EVENT_GROUP_KIND_ORDINARY, NULL, NULL);
}

void ZorSolnEventGroupAddEvent(ZOR_SOLN soln, ZOR_EVENT e)
{
  MAssert(soln->event_group != NULL,
    "ZorSolnEventGroupAddEvent: no event group under construction");
  ZorEventGroupUnionInternal(soln->event_group, ZorEventSingletonEventGroup(e));
}

void ZorSolnEventGroupSubEvent(ZOR_SOLN soln, ZOR_EVENT e)
{
  MAssert(soln->event_group != NULL,
    "ZorSolnEventGroupSubEvent: no event group under construction");
  ZorEventGroupDifferenceInternal(soln->event_group,
    ZorEventSingletonEventGroup(e));
}

void ZorSolnEventGroupUnion(ZOR_SOLN soln, ZOR_EVENT_GROUP eg)
{
  MAssert(soln->event_group != NULL,
    "ZorSolnEventGroupUnion: no event group under construction");
  ZorEventGroupUnionInternal(soln->event_group, eg);
}

void ZorSolnEventGroupIntersect(ZOR_SOLN soln, ZOR_EVENT_GROUP eg)
{
  MAssert(soln->event_group != NULL,
    "ZorSolnEventGroupIntersect: no event group under construction");
  ZorEventGroupIntersectInternal(soln->event_group, eg);
}

void ZorSolnEventGroupDifference(ZOR_SOLN soln, ZOR_EVENT_GROUP eg)
{
  MAssert(soln->event_group != NULL,
    "ZorSolnEventGroupDifference: no event group under construction");
  ZorEventGroupDifferenceInternal(soln->event_group, eg);
}

ZOR_EVENT_GROUP ZorSolnEventGroupEnd(ZOR_SOLN soln)
{
  ZOR_EVENT_GROUP eg;
  MAssert(soln->event_group != NULL,
    "ZorSolnEventGroupEnd: no event group under construction");
  eg = soln->event_group;
  soln->event_group = NULL;
  ZorEventGroupSetEventsArrayInternal(eg);
  return eg;
}

/*****************************************************************************/
/*                                                                           */
/*  Packing time groups                                                      */
/*                                                                           */
/*****************************************************************************/

/* A meet of duration d starting at time t fits in t's cycle meet when the
   times t .. t + d - 1 all lie in that cycle meet, that is, when at least
   d times of the cycle meet remain from t on (its duration minus t's
   offset). Cycle meets cover consecutive times, each starting at offset
   0, so the remaining counts follow from the offsets, last time first. */
ZOR_TIME_GROUP ZorSolnPackingTimeGroup(ZOR_SOLN soln, int d)
{
  ZOR_TIME_GROUP tg;
  int t, n, remaining;
  MArray(int32_t) rem;
  MAssert(d >= 1, "ZorSolnPackingTimeGroup: d (%d) is less than 1", d);
  MArrayFill(soln->packing_time_groups, d, (ZOR_TIME_GROUP) NULL);
  tg = MArrayGet(soln->packing_time_groups, d - 1);
  if( tg != NULL )
    return tg;
  n = MArraySize(soln->time_to_cycle_offset);
  MArrayInit(rem);
  MArrayFill(rem, n, 0);
  remaining = 0;
  for( t = n - 1; t >= 0; t-- )
  {
    remaining =
      (t == n - 1 || MArrayGet(soln->time_to_cycle_offset, t + 1) == 0) ?
      1 :
      remaining + 1;
    MArrayPut(rem, t, remaining);
  }
  ZorSolnTimeGroupBegin(soln);
  for( t = 0; t < n; t++ )
    if( MArrayGet(rem, t) >= d )
      ZorSolnTimeGroupAddTime(soln, ZorInstanceTime(soln->instance, t));
  tg = ZorSolnTimeGroupEnd(soln);
  MArrayFree(rem);
  MArrayPut(soln->packing_time_groups, d - 1, tg);
  return tg;
}

void ZorSolnPackingTimeGroupsClear(ZOR_SOLN soln)
{
  MArrayClear(soln->packing_time_groups);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

/* The copy of soln being made; groups are copied only then. */
static ZOR_SOLN ZorSolnGroupsCopyTarget(ZOR_SOLN soln, const char *op)
{
  MAssert(soln->copy != NULL, "%s: solution is not being copied", op);
  return soln->copy;
}

ZOR_TIME_GROUP ZorSolnTimeGroupCopyPhase1(ZOR_SOLN soln, ZOR_TIME_GROUP tg)
{
  ZOR_SOLN copy;
  ZOR_TIME_GROUP res;
  if( soln->groups->owned.count(tg) == 0 )
    return tg;
  auto it = soln->groups->copies.find(tg);
  if( it != soln->groups->copies.end() )
    return (ZOR_TIME_GROUP) it->second;
  copy = ZorSolnGroupsCopyTarget(soln, "ZorSolnTimeGroupCopyPhase1");
  ZorSolnTimeGroupBegin(copy);
  ZorSolnTimeGroupUnion(copy, tg);
  res = ZorSolnTimeGroupEnd(copy);
  soln->groups->copies[tg] = res;
  return res;
}

ZOR_RESOURCE_GROUP ZorSolnResourceGroupCopyPhase1(ZOR_SOLN soln,
  ZOR_RESOURCE_GROUP rg)
{
  ZOR_SOLN copy;
  ZOR_RESOURCE_GROUP res;
  if( soln->groups->owned.count(rg) == 0 )
    return rg;
  auto it = soln->groups->copies.find(rg);
  if( it != soln->groups->copies.end() )
    return (ZOR_RESOURCE_GROUP) it->second;
  copy = ZorSolnGroupsCopyTarget(soln, "ZorSolnResourceGroupCopyPhase1");
  ZorSolnResourceGroupBegin(copy, ZorResourceGroupResourceType(rg));
  ZorSolnResourceGroupUnion(copy, rg);
  res = ZorSolnResourceGroupEnd(copy);
  soln->groups->copies[rg] = res;
  return res;
}

ZOR_EVENT_GROUP ZorSolnEventGroupCopyPhase1(ZOR_SOLN soln, ZOR_EVENT_GROUP eg)
{
  ZOR_SOLN copy;
  ZOR_EVENT_GROUP res;
  if( soln->groups->owned.count(eg) == 0 )
    return eg;
  auto it = soln->groups->copies.find(eg);
  if( it != soln->groups->copies.end() )
    return (ZOR_EVENT_GROUP) it->second;
  copy = ZorSolnGroupsCopyTarget(soln, "ZorSolnEventGroupCopyPhase1");
  ZorSolnEventGroupBegin(copy);
  ZorSolnEventGroupUnion(copy, eg);
  res = ZorSolnEventGroupEnd(copy);
  soln->groups->copies[eg] = res;
  return res;
}

void ZorSolnGroupsCopyPhase2(ZOR_SOLN soln)
{
  soln->groups->copies.clear();
}
