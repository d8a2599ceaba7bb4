/*
 * zor_soln_copy.cpp - deep copies of solutions, and the copy phases of the
 * solution itself, its meets and its meet bounds.
 *
 * A solution's records refer to each other in cycles, so a copy runs in
 * two phases over the whole graph. Phase 1 of a record returns its copy
 * link when it is set; otherwise it allocates the copy, sets the link at
 * once (so that a cycle leading back finds the copy), and fills the copy,
 * replacing each reference to another record of the solution by that
 * record's phase-1 result. Phase 2 clears the links again.
 *
 * The copy shares the instance and everything in it, and the callers'
 * back pointers. It does not share the groups its source made for itself:
 * each such group it refers to is rebuilt, with the same members, as a
 * group of the copy (ZorSolnTimeGroupCopyPhase1 and its siblings), so the
 * copy stays usable after its source is deleted.
 *
 * The resource matching's records refer to meets and to the domains of
 * groups: a copied supply chunk names its meet's copy (one on the free list
 * names no meet), and copied demand chunks and nodes hold the indexes of
 * the copy's groups and zero domain, so nothing of the copy points into its
 * source.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_meet_i.h"
#include "zor/soln/zor_node_i.h"
#include "zor/soln/zor_matching_i.h"
#include "zor/soln/zor_monitor_i.h"

/*****************************************************************************/
/*                                                                           */
/*  Meets and meet bounds                                                    */
/*                                                                           */
/*****************************************************************************/

/* The copy's group for a time group of soln (NULL stays NULL). */
static ZOR_TIME_GROUP ZorCopyTimeGroup(ZOR_SOLN soln, ZOR_TIME_GROUP tg)
{
  return tg == NULL ? NULL : ZorSolnTimeGroupCopyPhase1(soln, tg);
}

ZOR_MEET ZorMeetCopyPhase1(ZOR_MEET meet)
{
  ZOR_MEET copy, m;
  ZOR_MEET_BOUND mb;
  ZOR_TASK task;
  ZOR_ZONE zone;
  ZOR_MATCHING_SUPPLY_CHUNK sc, scc;
  ZOR_MATCHING_DEMAND_CHUNK dc;
  ZOR_MATCHING_DOMAIN domain;
  int i;
  if( meet->copy != NULL )
    return meet->copy;

  copy = (ZOR_MEET) calloc(1, sizeof(*copy));
  MAssert(copy != NULL, "ZorMeetCopyPhase1: out of memory");
  meet->copy = copy;
  copy->back = meet->back;
  copy->visit_num = meet->visit_num;
  copy->reference_count = 1;
  copy->soln = ZorSolnCopyPhase1(meet->soln);
  copy->soln_index = meet->soln_index;
  copy->duration = meet->duration;
  copy->demand = meet->demand;
  MArrayInit(copy->assigned_meets);
  MArrayForEach(meet->assigned_meets, m, i)
    MArrayAddLast(copy->assigned_meets, ZorMeetCopyPhase1(m));
  copy->target_meet =
    meet->target_meet == NULL ? NULL : ZorMeetCopyPhase1(meet->target_meet);
  copy->target_index = meet->target_index;
  copy->target_offset = meet->target_offset;
  copy->assigned_time_index = meet->assigned_time_index;
  copy->fixed = meet->fixed;
  MArrayInit(copy->meet_bounds);
  MArrayForEach(meet->meet_bounds, mb, i)
    MArrayAddLast(copy->meet_bounds, ZorMeetBoundCopyPhase1(mb));
  copy->domain = ZorCopyTimeGroup(meet->soln, meet->domain);
  MArrayInit(copy->tasks);
  MArrayForEach(meet->tasks, task, i)
    MArrayAddLast(copy->tasks, ZorTaskCopyPhase1(task));
  copy->node = meet->node == NULL ? NULL : ZorNodeCopyPhase1(meet->node);
  copy->node_index = meet->node_index;
  MArrayInit(copy->zones);
  MArrayForEach(meet->zones, zone, i)
    MArrayAddLast(copy->zones, zone == NULL ? NULL : ZorZoneCopyPhase1(zone));
  MArrayInit(copy->supply_chunks);
  MArrayForEach(meet->supply_chunks, sc, i)
  {
    scc = ZorMatchingSupplyChunkCopyPhase1(sc);
    ZorMatchingSupplyChunkSetImpl(scc, copy);
    MArrayAddLast(copy->supply_chunks, scc);
  }
  copy->demand_chunk_domain =
    ZorCopyTimeGroup(meet->soln, meet->demand_chunk_domain);
  domain = copy->demand_chunk_domain == NULL ?
    &copy->soln->matching_zero_domain :
    ZorTimeGroupTimeIndexes(copy->demand_chunk_domain);
  MArrayInit(copy->demand_chunks);
  MArrayForEach(meet->demand_chunks, dc, i)
  {
    MArrayAddLast(copy->demand_chunks, ZorMatchingDemandChunkCopyPhase1(dc));
    ZorMatchingDemandChunkCopySetDomain(MArrayLast(copy->demand_chunks),
      domain);
  }
  copy->event_in_soln = meet->event_in_soln == NULL ?
    NULL :
    ZorEventInSolnCopyPhase1(meet->event_in_soln);
  copy->time_preassigned = meet->time_preassigned;
  copy->copy = NULL;
  return copy;
}

void ZorMeetCopyPhase2(ZOR_MEET meet)
{
  ZOR_MEET_BOUND mb;
  ZOR_TASK task;
  ZOR_ZONE zone;
  ZOR_MATCHING_SUPPLY_CHUNK sc;
  ZOR_MATCHING_DEMAND_CHUNK dc;
  int i;
  if( meet->copy == NULL )
    return;
  meet->copy = NULL;
  MArrayForEach(meet->meet_bounds, mb, i)
    ZorMeetBoundCopyPhase2(mb);
  MArrayForEach(meet->tasks, task, i)
    ZorTaskCopyPhase2(task);
  MArrayForEach(meet->zones, zone, i)
    if( zone != NULL )
      ZorZoneCopyPhase2(zone);
  MArrayForEach(meet->supply_chunks, sc, i)
    ZorMatchingSupplyChunkCopyPhase2(sc);
  MArrayForEach(meet->demand_chunks, dc, i)
    ZorMatchingDemandChunkCopyPhase2(dc);
}

ZOR_MEET_BOUND ZorMeetBoundCopyPhase1(ZOR_MEET_BOUND mb)
{
  ZOR_MEET_BOUND copy;
  ZOR_TIME_GROUP tg;
  ZOR_MEET meet;
  int i;
  if( mb->copy != NULL )
    return mb->copy;
  copy = (ZOR_MEET_BOUND) calloc(1, sizeof(*copy));
  MAssert(copy != NULL, "ZorMeetBoundCopyPhase1: out of memory");
  mb->copy = copy;
  copy->soln = ZorSolnCopyPhase1(mb->soln);
  copy->soln_index = mb->soln_index;
  copy->reference_count = 1;
  copy->occupancy = mb->occupancy;
  copy->default_time_group = ZorCopyTimeGroup(mb->soln, mb->default_time_group);
  MArrayInit(copy->time_groups);
  MArrayForEach(mb->time_groups, tg, i)
    MArrayAddLast(copy->time_groups, ZorCopyTimeGroup(mb->soln, tg));
  MArrayInit(copy->meets);
  MArrayForEach(mb->meets, meet, i)
    MArrayAddLast(copy->meets, ZorMeetCopyPhase1(meet));
  copy->copy = NULL;
  return copy;
}

void ZorMeetBoundCopyPhase2(ZOR_MEET_BOUND mb)
{
  mb->copy = NULL;
}

/*****************************************************************************/
/*                                                                           */
/*  The solution                                                             */
/*                                                                           */
/*****************************************************************************/

/* The fields of the copy that refer to no other record of the source,
   set before any record is copied: the copy's groups must be ready before
   the first group is mapped into them. */
static void ZorSolnCopyPlainFields(ZOR_SOLN soln, ZOR_SOLN copy)
{
  copy->placeholder = false;
  copy->instance = soln->instance;
  MArrayInit(copy->soln_groups);
  copy->invalid_error = NULL;
  copy->invalid_text = NULL;
  copy->description = NULL;
  if( soln->description != NULL )
    ZorSolnSetDescription(copy, soln->description);
  copy->running_time = soln->running_time;
  copy->evenness_handler = NULL;
  MArrayInit(copy->free_monitor_links);
  MArrayInit(copy->free_traces);
  copy->main_path = ZorPathMake(copy);
  MArrayInit(copy->marks);
  MArrayInit(copy->free_marks);
  MArrayInit(copy->free_paths);
  ZorSolnGroupsInit(copy);
  MArrayInit(copy->meet_bounds);
  MArrayInit(copy->task_bounds);
  MArrayInit(copy->resources_in_soln);
  MArrayInit(copy->events_in_soln);
  MArrayInit(copy->monitors);
  MArrayInit(copy->meets);
  MArrayInit(copy->free_meets);
  MArrayInit(copy->free_meet_bounds);
  MArrayInit(copy->time_to_cycle_meet);
  MArrayInit(copy->time_to_cycle_offset);
  MArrayInit(copy->packing_time_groups);
  MArrayInit(copy->free_nodes);
  MArrayInit(copy->nodes);
  MArrayInit(copy->free_layers);
  MArrayInit(copy->free_zones);
  MArrayInit(copy->tasks);
  MArrayInit(copy->free_tasks);
  MArrayInit(copy->free_task_bounds);
  MArrayInit(copy->taskings);
  MArrayInit(copy->free_taskings);
  copy->matching_type = soln->matching_type;
  copy->matching_weight = soln->matching_weight;
  copy->matching = NULL;
  MArrayInit(copy->matching_free_supply_chunks);
  MArrayInit(copy->matching_zero_domain);
  MArrayAddLast(copy->matching_zero_domain, 0);
  copy->diversifier = soln->diversifier;
  copy->global_visit_num = soln->global_visit_num;
  copy->timer = ZorStatsTimerCopy(soln->timer);
  copy->time_limit = soln->time_limit;
  copy->copy = NULL;
}

ZOR_SOLN ZorSolnCopyPhase1(ZOR_SOLN soln)
{
  ZOR_SOLN copy;
  ZOR_MONITOR_LINK link;
  ZOR_MONITOR m;
  ZOR_MEET meet;
  ZOR_MEET_BOUND mb;
  ZOR_TASK_BOUND tb;
  ZOR_TASK task;
  ZOR_TASKING tasking;
  ZOR_TIME_GROUP tg;
  ZOR_RESOURCE_IN_SOLN rs;
  ZOR_EVENT_IN_SOLN es;
  ZOR_NODE node;
  ZOR_MATCHING_SUPPLY_CHUNK sc, scc;
  int i;

  /* the copy made already, or the reasons not to make one */
  if( soln->copy != NULL )
    return soln->copy;
  MAssert(MArraySize(soln->gm.traces) == 0,
    "ZorSolnCopy cannot copy:  soln is currently being traced");
  MAssert(soln->invalid_error == NULL,
    "ZorSolnCopy cannot copy:  soln is invalid");
  MAssert(!soln->placeholder,
    "ZorSolnCopy cannot copy:  soln is a placeholder");

  /* the copy and its link */
  copy = (ZOR_SOLN) calloc(1, sizeof(*copy));
  MAssert(copy != NULL, "ZorSolnCopy: out of memory");
  soln->copy = copy;
  ZorSolnCopyPlainFields(soln, copy);

  /* the root group monitor; the copy is its own solution */
  ZorMonitorCopyCommonFieldsPhase1(ZorSolnAsMonitor(copy),
    ZorSolnAsMonitor(soln));
  MArrayInit(copy->gm.child_links);
  MArrayForEach(soln->gm.child_links, link, i)
    MArrayAddLast(copy->gm.child_links, ZorMonitorLinkCopyPhase1(link));
  MArrayInit(copy->gm.defect_links);
  MArrayForEach(soln->gm.defect_links, link, i)
    MArrayAddLast(copy->gm.defect_links, ZorMonitorLinkCopyPhase1(link));
  MArrayInit(copy->gm.traces);
  copy->gm.trace_clock = 0;
  copy->gm.trace_start = 0;
  copy->gm.sub_tag = soln->gm.sub_tag;
  copy->gm.sub_tag_label = soln->gm.sub_tag_label;
  copy->gm.copy = NULL;

  /* the records, each list in the same order, so every copied record has
     its source's index */
  MArrayForEach(soln->resources_in_soln, rs, i)
    MArrayAddLast(copy->resources_in_soln, ZorResourceInSolnCopyPhase1(rs));
  MArrayForEach(soln->events_in_soln, es, i)
    MArrayAddLast(copy->events_in_soln, ZorEventInSolnCopyPhase1(es));
  MArrayAddLast(copy->monitors, ZorSolnAsMonitor(copy));
  for( i = 1; i < MArraySize(soln->monitors); i++ )
  {
    m = MArrayGet(soln->monitors, i);
    MArrayAddLast(copy->monitors, ZorMonitorCopyPhase1(m));
  }
  MArrayForEach(soln->meet_bounds, mb, i)
    MArrayAddLast(copy->meet_bounds, ZorMeetBoundCopyPhase1(mb));
  MArrayForEach(soln->task_bounds, tb, i)
    MArrayAddLast(copy->task_bounds, ZorTaskBoundCopyPhase1(tb));
  MArrayForEach(soln->meets, meet, i)
    MArrayAddLast(copy->meets, ZorMeetCopyPhase1(meet));
  MArrayForEach(soln->nodes, node, i)
    MArrayAddLast(copy->nodes, ZorNodeCopyPhase1(node));
  MArrayForEach(soln->tasks, task, i)
    MArrayAddLast(copy->tasks, ZorTaskCopyPhase1(task));
  MArrayForEach(soln->taskings, tasking, i)
    MArrayAddLast(copy->taskings, ZorTaskingCopyPhase1(tasking));

  /* the matching, whose records the meets and monitors above have mostly
     copied already, and the free supply chunks, which belong to no meet */
  if( soln->matching != NULL )
    copy->matching = ZorMatchingCopyPhase1(soln->matching);
  MArrayForEach(soln->matching_free_supply_chunks, sc, i)
  {
    scc = ZorMatchingSupplyChunkCopyPhase1(sc);
    ZorMatchingSupplyChunkSetImpl(scc, NULL);
    MArrayAddLast(copy->matching_free_supply_chunks, scc);
  }

  /* the evenness handler, whose monitors are copied above */
  if( soln->evenness_handler != NULL )
    copy->evenness_handler =
      ZorEvennessHandlerCopyPhase1(soln->evenness_handler);

  /* the cycle meet tables and the packing cache */
  MArrayForEach(soln->time_to_cycle_meet, meet, i)
    MArrayAddLast(copy->time_to_cycle_meet, ZorMeetCopyPhase1(meet));
  MArrayAppend(copy->time_to_cycle_offset, soln->time_to_cycle_offset);
  MArrayForEach(soln->packing_time_groups, tg, i)
    MArrayAddLast(copy->packing_time_groups, ZorCopyTimeGroup(soln, tg));
  return copy;
}

void ZorSolnCopyPhase2(ZOR_SOLN soln)
{
  ZOR_MONITOR_LINK link;
  ZOR_MEET meet;
  ZOR_MEET_BOUND mb;
  ZOR_TASK_BOUND tb;
  ZOR_TASK task;
  ZOR_TASKING tasking;
  ZOR_RESOURCE_IN_SOLN rs;
  ZOR_EVENT_IN_SOLN es;
  ZOR_NODE node;
  ZOR_MATCHING_SUPPLY_CHUNK sc;
  int i;
  if( soln->copy == NULL )
    return;
  soln->copy = NULL;
  ZorSolnGroupsCopyPhase2(soln);
  ZorMonitorCopyCommonFieldsPhase2(ZorSolnAsMonitor(soln));
  MArrayForEach(soln->gm.child_links, link, i)
    ZorMonitorLinkCopyPhase2(link);
  MArrayForEach(soln->gm.defect_links, link, i)
    ZorMonitorLinkCopyPhase2(link);
  MArrayForEach(soln->resources_in_soln, rs, i)
    ZorResourceInSolnCopyPhase2(rs);
  MArrayForEach(soln->events_in_soln, es, i)
    ZorEventInSolnCopyPhase2(es);
  for( i = 1; i < MArraySize(soln->monitors); i++ )
    ZorMonitorCopyPhase2(MArrayGet(soln->monitors, i));
  if( soln->evenness_handler != NULL )
    ZorEvennessHandlerCopyPhase2(soln->evenness_handler);
  MArrayForEach(soln->meets, meet, i)
    ZorMeetCopyPhase2(meet);
  MArrayForEach(soln->nodes, node, i)
    ZorNodeCopyPhase2(node);
  MArrayForEach(soln->tasks, task, i)
    ZorTaskCopyPhase2(task);
  MArrayForEach(soln->taskings, tasking, i)
    ZorTaskingCopyPhase2(tasking);
  MArrayForEach(soln->matching_free_supply_chunks, sc, i)
    ZorMatchingSupplyChunkCopyPhase2(sc);
  if( soln->matching != NULL )
    ZorMatchingCopyPhase2(soln->matching);

  /* bounds that no meet or task holds are reached only here */
  MArrayForEach(soln->meet_bounds, mb, i)
    ZorMeetBoundCopyPhase2(mb);
  MArrayForEach(soln->task_bounds, tb, i)
    ZorTaskBoundCopyPhase2(tb);
}

ZOR_SOLN ZorSolnCopy(ZOR_SOLN soln)
{
  ZOR_SOLN res;
  MAssert(soln->copy == NULL, "re-entrant call on ZorSolnCopy");
  MAssert(!soln->time_group_building,
    "ZorSolnCopy called while time group under construction");
  MAssert(soln->resource_group_type == NULL,
    "ZorSolnCopy called while resource group under construction");
  MAssert(soln->event_group == NULL,
    "ZorSolnCopy called while event group under construction");
  ZorSolnMatchingUpdate(soln);
  res = ZorSolnCopyPhase1(soln);
  ZorSolnCopyPhase2(soln);
  return res;
}
