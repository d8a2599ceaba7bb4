/*
 * zor_monitor.cpp - what every monitor shares: the common head, parent
 * links, cost changes and their propagation; group monitors (the solution
 * is the root one), their defects and traces; the solution's official
 * cost.
 *
 * The kinds of monitors dispatch by tag. Every kind has its case; a tag
 * outside them falls into the default case of each switch, which is the
 * fatal "invalid monitor type tag" error.
 */
#include <climits>
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"
#include "zor/soln/zor_matching_i.h"

/*****************************************************************************/
/*                                                                           */
/*  Accessors and visit numbers                                              */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN ZorMonitorSoln(ZOR_MONITOR m)
{
  return m->soln;
}

zor_monitor_tag ZorMonitorTag(ZOR_MONITOR m)
{
  // The tag is stored in a single byte by ZorMonitorInitCommonFields and is widened back to the
  // enumeration here.
  return (zor_monitor_tag) m->tag;
}

int ZorMonitorSolnIndex(ZOR_MONITOR m)
{
  return m->soln_index;
}

void ZorMonitorSetSolnIndex(ZOR_MONITOR m, int soln_index)
{
  m->soln_index = soln_index;
}

void *ZorMonitorBack(ZOR_MONITOR m)
{
  return m->back;
}

void ZorMonitorSetBack(ZOR_MONITOR m, void *back)
{
  m->back = back;
}

zor_cost ZorMonitorLowerBound(ZOR_MONITOR m)
{
  return m->lower_bound;
}

/* Demand monitors are brought up to date lazily by the matching, and group
   monitors may have demand monitors below them, so for those the matching
   catches up before the cost is read. */
zor_cost ZorMonitorCost(ZOR_MONITOR m)
{
  switch( m->tag )
  {
    case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
    case ZOR_GROUP_MONITOR_TAG:
      ZorSolnMatchingUpdate(m->soln);
      break;
    default:
      break;
  }
  // For every other tag the stored cost is returned as it stands, with no update first.
  return m->cost;
}

bool ZorMonitorAttachedToSoln(ZOR_MONITOR m)
{
  // Group monitors show 'G' rather than an attached or detached flag in the debug header, and
  // asking them for the flag is an error.
  MAssert(m->tag != ZOR_GROUP_MONITOR_TAG,
    "ZorMonitorAttachedToSoln: m is a group monitor");
  return m->attached;
}

void ZorMonitorSetVisitNum(ZOR_MONITOR m, int num)
{
  m->visit_num = num;
}

int ZorMonitorVisitNum(ZOR_MONITOR m)
{
  return m->visit_num;
}

void ZorMonitorVisit(ZOR_MONITOR m)
{
  // Marks m as visited in the current round by copying the solution's global visit number.
  m->visit_num = ZorSolnGlobalVisitNum(m->soln);
}

void ZorMonitorUnVisit(ZOR_MONITOR m)
{
  // Sets m to one below the global number. For example, a global 10 gives visit_num 9, so
  // ZorMonitorVisited(m, 0) is false and ZorMonitorVisited(m, 1) is true.
  m->visit_num = ZorSolnGlobalVisitNum(m->soln) - 1;
}

bool ZorMonitorVisited(ZOR_MONITOR m, int slack)
{
  // m counts as visited when its number lags the global one by at most slack. For example, global
  // 10 and visit_num 8 differ by 2, so m is visited for slack 2 or more, and slack 0 means visited
  // in exactly the current round.
  return ZorSolnGlobalVisitNum(m->soln) - m->visit_num <= slack;
}

// Indexed by tag value, so the order must follow the zor_monitor_tag enumeration with GroupMonitor
// as the highest tag, the bound that ZorMonitorTagShow and ZorGroupMonitorCostByTypeDebug both
// use.
static const char *const ZorMonitorTagLabels[] = {"AssignResourceMonitor",
  "AssignTimeMonitor", "SplitEventsMonitor", "DistributeSplitEventsMonitor",
  "PreferResourcesMonitor", "PreferTimesMonitor",
  "AvoidSplitAssignmentsMonitor", "SpreadEventsMonitor", "LinkEventsMonitor",
  "OrderEventsMonitor", "AvoidClashesMonitor", "AvoidUnavailableTimesMonitor",
  "LimitIdleTimesMonitor", "ClusterBusyTimesMonitor", "LimitBusyTimesMonitor",
  "LimitWorkloadMonitor", "TimetableMonitor", "TimeGroupMonitor",
  "OrdinaryDemandMonitor", "WorkloadDemandMonitor", "EvennessMonitor",
  "GroupMonitor"};

const char *ZorMonitorTagShow(zor_monitor_tag tag)
{
  int t = (int) tag;
  // The range check keeps the table lookup inside its entries.
  MAssert(t >= 0 && t <= ZOR_GROUP_MONITOR_TAG,
    "ZorMonitorTagShow: invalid monitor type tag %d", t);
  return ZorMonitorTagLabels[t];
}

const char *ZorMonitorLabel(ZOR_MONITOR m)
{
  // A group monitor is labelled by the sub-tag label given at creation, which can be NULL; the
  // debug code in this file substitutes a default when it is.
  if( m->tag == ZOR_GROUP_MONITOR_TAG )
    return ZorGroupOfMonitor(m)->sub_tag_label;
  return ZorMonitorTagShow((zor_monitor_tag) m->tag);
}

/*****************************************************************************/
/*                                                                           */
/*  Parent links                                                             */
/*                                                                           */
/*****************************************************************************/

int ZorMonitorParentMonitorCount(ZOR_MONITOR m)
{
  return MArraySize(m->parent_links);
}

ZOR_GROUP_MONITOR ZorMonitorParentMonitor(ZOR_MONITOR m, int i)
{
  // i runs from 0 to the count minus one. The order is not stable, since deleting a link moves the
  // last one into its slot.
  return MArrayGet(m->parent_links, i)->parent;
}

/* The number of distinct upward paths from m to target. */
int ZorMonitorPathCount(ZOR_MONITOR m, ZOR_MONITOR target)
{
  ZOR_MONITOR_LINK link;
  int i, res;
  // Reaching target counts one path and stops the climb, so paths that pass through target to its
  // ancestors are not counted.
  if( m == target )
    return 1;
  res = 0;
  // Sums over every parent link, so an ancestor shared by two parents is walked once for each
  // path. For example, m under groups A and B, both children of root, gives PathCount(m, root) = 1
  // + 1 = 2. The recursion ends because ZorGroupMonitorAddChildMonitor refuses cycles.
  MArrayForEach(m->parent_links, link, i)
    res += ZorMonitorPathCount(ZorMonitorOfGroup(link->parent), target);
  return res;
}

bool ZorMonitorDescendant(ZOR_MONITOR m, ZOR_GROUP_MONITOR gm)
{
  // m counts as a descendant of its own group monitor, since a monitor has one path to itself.
  return ZorMonitorPathCount(m, ZorMonitorOfGroup(gm)) > 0;
}

void ZorMonitorAddParentLink(ZOR_MONITOR m, ZOR_MONITOR_LINK link)
{
  // Recording the slot lets ZorMonitorDeleteParentLink remove the link without a search.
  link->parent_pos = MArraySize(m->parent_links);
  MArrayAddLast(m->parent_links, link);
}

void ZorMonitorDeleteParentLink(ZOR_MONITOR m, ZOR_MONITOR_LINK link)
{
  int pos = link->parent_pos;
  MAssert(pos >= 0 && pos < MArraySize(m->parent_links) &&
      MArrayGet(m->parent_links, pos) == link,
    "ZorMonitorDeleteParentLink internal error");
  // Swap removal: the last link fills the gap, so its recorded position is rewritten, and -1 marks
  // the removed link as no longer in the array.
  MArrayRemoveFast(m->parent_links, pos);
  if( pos < MArraySize(m->parent_links) )
    MArrayGet(m->parent_links, pos)->parent_pos = pos;
  link->parent_pos = -1;
}

bool ZorMonitorHasParentLink(ZOR_MONITOR m, ZOR_GROUP_MONITOR gm,
  ZOR_MONITOR_LINK *link)
{
  ZOR_MONITOR_LINK l;
  int i;
  // Linear scan of m's parent links, which returns the first link whose parent is gm.
  MArrayForEach(m->parent_links, l, i)
    if( l->parent == gm )
    {
      *link = l;
      return true;
    }
  *link = NULL;
  return false;
}

void ZorMonitorDeleteAllParentMonitors(ZOR_MONITOR m)
{
  // Each deletion removes one link from m's array, so the loop ends. Taking the last link means
  // the swap removal moves nothing.
  while( MArraySize(m->parent_links) > 0 )
    ZorGroupMonitorDeleteChildMonitor(MArrayLast(m->parent_links)->parent, m);
}

/*****************************************************************************/
/*                                                                           */
/*  Construction, cost and deletion                                          */
/*                                                                           */
/*****************************************************************************/

void ZorMonitorInitCommonFields(ZOR_MONITOR m, ZOR_SOLN soln,
  zor_monitor_tag tag)
{
  m->soln = soln;
  ZorSolnAddMonitor(soln, m);
  m->tag = (uint8_t) tag;
  m->attached = false;
  m->task_preassigned = false;
  m->back = NULL;
  m->visit_num = 0;
  MArrayInit(m->parent_links);
  // ZorMonitorLinkMake treats own_link as free while its parent is NULL, and hands it out before
  // allocating any other link.
  ZorMonitorOwnLinkMakeFree(m);
  // A new monitor starts with zero cost and lower bound, so adding it to a group changes nothing
  // until its cost changes.
  m->cost = 0;
  m->lower_bound = 0;
}

/* The parents are told the old and the new cost and never read m's, so m
   stores its new cost first and the call to its one parent can be its
   last act. A monitor with one parent whose own link is in use has that
   parent through it, so its parent links need not be read. */
void ZorMonitorChangeCost(ZOR_MONITOR m, zor_cost new_cost)
{
  ZOR_MONITOR_LINK link;
  zor_cost old_cost;
  int i;
  // Costs are never negative, and the group code treats 0 as "not a defect".
  MAssert(new_cost >= 0, "ZorMonitorChangeCost internal error");
  old_cost = m->cost;
  // Returning on no change matters. The group code appends a defect whenever old_cost is 0, so a 0
  // to 0 call would enter the same link twice.
  if( new_cost == old_cost )
    return;
  m->cost = new_cost;
  if( MArraySize(m->parent_links) == 1 && m->own_link.parent != NULL )
    ZorGroupMonitorChangeCost(m->own_link.parent, m, &m->own_link, old_cost,
      new_cost);
  else
    MArrayForEach(m->parent_links, link, i)
      ZorGroupMonitorChangeCost(link->parent, m, link, old_cost, new_cost);
}

void ZorMonitorDelete(ZOR_MONITOR m)
{
  // Each kind frees itself through its own deleter. Most are reached by a plain cast, while
  // timetable, time group, group and evenness monitors go through their conversion functions.
  switch( m->tag )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      ZorAssignResourceMonitorDelete((ZOR_ASSIGN_RESOURCE_MONITOR) m);
      break;
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      ZorAssignTimeMonitorDelete((ZOR_ASSIGN_TIME_MONITOR) m);
      break;
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      ZorSplitEventsMonitorDelete((ZOR_SPLIT_EVENTS_MONITOR) m);
      break;
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      ZorDistributeSplitEventsMonitorDelete(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m);
      break;
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      ZorPreferResourcesMonitorDelete((ZOR_PREFER_RESOURCES_MONITOR) m);
      break;
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      ZorPreferTimesMonitorDelete((ZOR_PREFER_TIMES_MONITOR) m);
      break;
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      ZorAvoidSplitAssignmentsMonitorDelete(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m);
      break;
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      ZorSpreadEventsMonitorDelete((ZOR_SPREAD_EVENTS_MONITOR) m);
      break;
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      ZorLinkEventsMonitorDelete((ZOR_LINK_EVENTS_MONITOR) m);
      break;
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      ZorOrderEventsMonitorDelete((ZOR_ORDER_EVENTS_MONITOR) m);
      break;
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      ZorAvoidClashesMonitorDelete((ZOR_AVOID_CLASHES_MONITOR) m);
      break;
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      ZorAvoidUnavailableTimesMonitorDelete(
        (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m);
      break;
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      ZorLimitIdleTimesMonitorDelete((ZOR_LIMIT_IDLE_TIMES_MONITOR) m);
      break;
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      ZorClusterBusyTimesMonitorDelete((ZOR_CLUSTER_BUSY_TIMES_MONITOR) m);
      break;
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      ZorLimitBusyTimesMonitorDelete((ZOR_LIMIT_BUSY_TIMES_MONITOR) m);
      break;
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      ZorLimitWorkloadMonitorDelete((ZOR_LIMIT_WORKLOAD_MONITOR) m);
      break;
    case ZOR_TIMETABLE_MONITOR_TAG:
      ZorTimetableMonitorDelete(ZorTimetableOfMonitor(m));
      break;
    case ZOR_TIME_GROUP_MONITOR_TAG:
      ZorTimeGroupMonitorDelete(ZorTimeGroupMonitorOfMonitor(m));
      break;
    case ZOR_GROUP_MONITOR_TAG:
      ZorGroupMonitorDelete(ZorGroupOfMonitor(m));
      break;
    case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
      ZorOrdinaryDemandMonitorDelete((ZOR_ORDINARY_DEMAND_MONITOR) m);
      break;
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      ZorWorkloadDemandMonitorDelete((ZOR_WORKLOAD_DEMAND_MONITOR) m);
      break;
    case ZOR_EVENNESS_MONITOR_TAG:
      ZorEvennessMonitorDelete(ZorEvennessMonitorOfMonitor(m));
      break;
    default:
      MAssert(false, "ZorMonitorDelete: invalid monitor type tag");
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Debug                                                                    */
/*                                                                           */
/*****************************************************************************/

void ZorMonitorDebug(ZOR_MONITOR m, int verbosity, int indent, FILE *fp)
{
  // Dispatches to each kind's own debug printer, with the same conversions as ZorMonitorDelete.
  switch( m->tag )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      ZorAssignResourceMonitorDebug((ZOR_ASSIGN_RESOURCE_MONITOR) m, verbosity,
        indent, fp);
      break;
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      ZorAssignTimeMonitorDebug((ZOR_ASSIGN_TIME_MONITOR) m, verbosity, indent,
        fp);
      break;
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      ZorSplitEventsMonitorDebug((ZOR_SPLIT_EVENTS_MONITOR) m, verbosity,
        indent, fp);
      break;
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      ZorDistributeSplitEventsMonitorDebug(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m, verbosity, indent, fp);
      break;
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      ZorPreferResourcesMonitorDebug((ZOR_PREFER_RESOURCES_MONITOR) m,
        verbosity, indent, fp);
      break;
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      ZorPreferTimesMonitorDebug((ZOR_PREFER_TIMES_MONITOR) m, verbosity,
        indent, fp);
      break;
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      ZorAvoidSplitAssignmentsMonitorDebug(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m, verbosity, indent, fp);
      break;
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      ZorSpreadEventsMonitorDebug((ZOR_SPREAD_EVENTS_MONITOR) m, verbosity,
        indent, fp);
      break;
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      ZorLinkEventsMonitorDebug((ZOR_LINK_EVENTS_MONITOR) m, verbosity, indent,
        fp);
      break;
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      ZorOrderEventsMonitorDebug((ZOR_ORDER_EVENTS_MONITOR) m, verbosity,
        indent, fp);
      break;
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      ZorAvoidClashesMonitorDebug((ZOR_AVOID_CLASHES_MONITOR) m, verbosity,
        indent, fp);
      break;
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      ZorAvoidUnavailableTimesMonitorDebug(
        (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m, verbosity, indent, fp);
      break;
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      ZorLimitIdleTimesMonitorDebug((ZOR_LIMIT_IDLE_TIMES_MONITOR) m, verbosity,
        indent, fp);
      break;
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      ZorClusterBusyTimesMonitorDebug((ZOR_CLUSTER_BUSY_TIMES_MONITOR) m,
        verbosity, indent, fp);
      break;
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      ZorLimitBusyTimesMonitorDebug((ZOR_LIMIT_BUSY_TIMES_MONITOR) m, verbosity,
        indent, fp);
      break;
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      ZorLimitWorkloadMonitorDebug((ZOR_LIMIT_WORKLOAD_MONITOR) m, verbosity,
        indent, fp);
      break;
    case ZOR_TIMETABLE_MONITOR_TAG:
      ZorTimetableMonitorDebug(ZorTimetableOfMonitor(m), verbosity, indent, fp);
      break;
    case ZOR_TIME_GROUP_MONITOR_TAG:
      ZorTimeGroupMonitorDebug(ZorTimeGroupMonitorOfMonitor(m), verbosity,
        indent, fp);
      break;
    case ZOR_GROUP_MONITOR_TAG:
      ZorGroupMonitorDebug(ZorGroupOfMonitor(m), verbosity, indent, fp);
      break;
    case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
      ZorOrdinaryDemandMonitorDebug((ZOR_ORDINARY_DEMAND_MONITOR) m, verbosity,
        indent, fp);
      break;
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      ZorWorkloadDemandMonitorDebug((ZOR_WORKLOAD_DEMAND_MONITOR) m, verbosity,
        indent, fp);
      break;
    case ZOR_EVENNESS_MONITOR_TAG:
      ZorEvennessMonitorDebug(ZorEvennessMonitorOfMonitor(m), verbosity, indent,
        fp);
      break;
    default:
      MAssert(false, "ZorMonitorDebug: invalid monitor type tag");
  }
}

void ZorMonitorDebugWithTagBegin(ZOR_MONITOR m, const char *label, int indent,
  FILE *fp)
{
  char c;
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  // 'G' marks a group monitor; any other monitor shows 'A' when attached and 'D' when detached.
  c = m->tag == ZOR_GROUP_MONITOR_TAG ? 'G' : m->attached ? 'A' : 'D';
  // The flag is followed by the number of paths from m up to the solution, so A1 means attached
  // and counted once, then the solution index, the label and the cost. A negative indent prints
  // inline with no leading spaces.
  fprintf(fp, "[ %c%d %05d %-35s %11.5f", c,
    ZorMonitorPathCount(m, ZorSolnAsMonitor(m->soln)), m->soln_index, label,
    ZorCostShow(m->cost));
  // The lower bound is printed only when it is non-zero.
  if( m->lower_bound != 0 )
    fprintf(fp, " (lb %.5f)", ZorCostShow(m->lower_bound));
}

void ZorMonitorDebugBegin(ZOR_MONITOR m, int indent, FILE *fp)
{
  ZorMonitorDebugWithTagBegin(m, ZorMonitorTagShow((zor_monitor_tag) m->tag),
    indent, fp);
}

void ZorMonitorDebugEnd(ZOR_MONITOR m, bool single_line, int indent, FILE *fp)
{
  // A negative indent keeps everything on one line with no newline. single_line closes the
  // header's own line. Otherwise the bracket goes on its own line at the header's indent.
  if( indent < 0 )
    fprintf(fp, " ]");
  else if( single_line )
    fprintf(fp, " ]\n");
  else
    fprintf(fp, "%*s]\n", indent, "");
}

/*****************************************************************************/
/*                                                                           */
/*  Group monitors                                                           */
/*                                                                           */
/*****************************************************************************/

void ZorGroupMonitorInitFields(ZOR_GROUP_MONITOR gm, int sub_tag,
  const char *sub_tag_label)
{
  MArrayInit(gm->child_links);
  MArrayInit(gm->defect_links);
  MArrayInit(gm->traces);
  // The clock, the start and every new link's trace_time all begin at 0, so each link first counts
  // as unheard (0 <= 0) by any trace.
  gm->trace_clock = 0;
  gm->trace_start = 0;
  gm->sub_tag = sub_tag;
  gm->sub_tag_label = sub_tag_label;
  gm->copy = NULL;
}

void ZorGroupMonitorFreeFields(ZOR_GROUP_MONITOR gm)
{
  MArrayFree(gm->child_links);
  MArrayFree(gm->defect_links);
  MArrayFree(gm->traces);
}

ZOR_GROUP_MONITOR ZorGroupMonitorMake(ZOR_SOLN soln, int sub_tag,
  const char *sub_tag_label)
{
  ZOR_GROUP_MONITOR gm = (ZOR_GROUP_MONITOR) malloc(sizeof(*gm));
  MAssert(gm != NULL, "ZorGroupMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorMonitorOfGroup(gm), soln,
    ZOR_GROUP_MONITOR_TAG);
  ZorGroupMonitorInitFields(gm, sub_tag, sub_tag_label);
  return gm;
}

int ZorGroupMonitorSubTag(ZOR_GROUP_MONITOR gm)
{
  return gm->sub_tag;
}

const char *ZorGroupMonitorSubTagLabel(ZOR_GROUP_MONITOR gm)
{
  return gm->sub_tag_label;
}

int ZorGroupMonitorChildMonitorCount(ZOR_GROUP_MONITOR gm)
{
  return MArraySize(gm->child_links);
}

ZOR_MONITOR ZorGroupMonitorChildMonitor(ZOR_GROUP_MONITOR gm, int i)
{
  return MArrayGet(gm->child_links, i)->child;
}

bool ZorGroupMonitorHasChildMonitor(ZOR_GROUP_MONITOR gm, ZOR_MONITOR m)
{
  // Membership is found from m's side, by scanning m's parent links rather than gm's children.
  ZOR_MONITOR_LINK link;
  return ZorMonitorHasParentLink(m, gm, &link);
}

int ZorGroupMonitorDefectCount(ZOR_GROUP_MONITOR gm)
{
  // Lazy demand monitors may not yet have passed their changes up, so the matching catches up
  // before the defect list is read.
  ZorSolnMatchingUpdate(gm->head.soln);
  return MArraySize(gm->defect_links);
}

ZOR_MONITOR ZorGroupMonitorDefect(ZOR_GROUP_MONITOR gm, int i)
{
  ZorSolnMatchingUpdate(gm->head.soln);
  // Updated here too, because a defect index read earlier may no longer match the list.
  return MArrayGet(gm->defect_links, i)->child;
}

/* A new link to a parent of m: m's own link when it is free. */
static ZOR_MONITOR_LINK ZorMonitorLinkMake(ZOR_SOLN soln, ZOR_MONITOR m)
{
  ZOR_MONITOR_LINK link;
  // The embedded own link is used first, so a monitor with a single parent needs no separate link.
  if( m->own_link.parent == NULL )
    return &m->own_link;
  // Otherwise a link recycled by ZorGroupMonitorDeleteChildMonitor is reused from the solution's
  // free list, and memory is allocated only when that list is empty.
  link = ZorSolnGetMonitorLinkFromFreeList(soln);
  if( link == NULL )
  {
    link = (ZOR_MONITOR_LINK) malloc(sizeof(*link));
    MAssert(link != NULL, "ZorGroupMonitorAddChildMonitor: out of memory");
  }
  return link;
}

void ZorMonitorLinkFree(ZOR_MONITOR_LINK link)
{
  // Only for separately allocated links. An own link is part of its monitor and must not be passed
  // here.
  free(link);
}

void ZorGroupMonitorAddChildMonitor(ZOR_GROUP_MONITOR gm, ZOR_MONITOR m)
{
  ZOR_MONITOR_LINK link;
  zor_cost cost;
  // Read first, which may update the matching, so that gm is charged the child's current cost.
  cost = ZorMonitorCost(m);
  // Only a group child can close a cycle. If a path already leads from gm up to m, putting m below
  // gm would make one.
  MAssert(m->tag != ZOR_GROUP_MONITOR_TAG ||
      ZorMonitorPathCount(ZorMonitorOfGroup(gm), m) == 0,
    "ZorGroupMonitorAddChildMonitor: operation would cause a monitor cycle");
  link = ZorMonitorLinkMake(gm->head.soln, m);
  link->parent = gm;
  link->child = m;
  link->child_pos = MArraySize(gm->child_links);
  MArrayAddLast(gm->child_links, link);
  // -1 means the link is not in gm's defect list; ZorGroupMonitorChangeCost enters it when its
  // cost rises from 0.
  link->defect_pos = -1;
  // Time 0 is at or before any trace_start, so every active trace of gm will hear of m's next
  // change.
  link->trace_time = 0;
  ZorMonitorAddParentLink(m, link);
  link->copy = NULL;
  // The lower bound climbs to gm and to all of gm's ancestors.
  if( m->lower_bound > 0 )
    ZorGroupMonitorChangeLowerBound(gm, m->lower_bound);
  // Passed as a change from 0, which also enters the link among gm's defects and tells gm's
  // ancestors. For example, m with cost 5 joining gm at cost 3 leaves gm at 8 with one more
  // defect.
  if( cost > 0 )
    ZorGroupMonitorChangeCost(gm, m, link, 0, cost);
}

void ZorGroupMonitorDeleteChildMonitor(ZOR_GROUP_MONITOR gm, ZOR_MONITOR m)
{
  ZOR_MONITOR_LINK link;
  int pos;
  zor_cost cost;
  MAssert(ZorMonitorHasParentLink(m, gm, &link),
    "ZorGroupMonitorDeleteChildMonitor: gm not parent of m");
  // The cost is withdrawn as a change to 0 before unlinking. This removes the defect entry, tells
  // gm's ancestors, and lets active traces record m with its current cost.
  cost = ZorMonitorCost(m);
  if( cost > 0 )
    ZorGroupMonitorChangeCost(gm, m, link, cost, 0);
  if( m->lower_bound > 0 )
    ZorGroupMonitorChangeLowerBound(gm, -m->lower_bound);
  // m's side is unlinked first, then gm's side by swap removal with the same repair of the moved
  // link's position.
  ZorMonitorDeleteParentLink(m, link);
  pos = link->child_pos;
  MAssert(pos >= 0 && pos < MArraySize(gm->child_links) &&
      MArrayGet(gm->child_links, pos) == link,
    "ZorGroupMonitorDeleteChildMonitor internal error");
  MArrayRemoveFast(gm->child_links, pos);
  if( pos < MArraySize(gm->child_links) )
    MArrayGet(gm->child_links, pos)->child_pos = pos;
  link->child_pos = -1;
  // An own link is only marked free by clearing its parent; any other link goes to the solution's
  // free list for ZorMonitorLinkMake.
  if( link == &m->own_link )
    link->parent = NULL;
  else
    ZorSolnAddMonitorLinkToFreeList(gm->head.soln, link);
}

/* The clock of gm's traces ticks; when it would wrap round, every link
   is taken to be unheard since the latest trace began, which holds. */
static uint32_t ZorGroupMonitorTraceTick(ZOR_GROUP_MONITOR gm)
{
  ZOR_MONITOR_LINK l;
  int i;
  // At UINT32_MAX the next tick would wrap to 0 and upset the order between link times and
  // trace_start. Resetting everything to 0 makes each link unheard again, so traces may hear of a
  // monitor twice, and ZorTraceChangeCost ignores repeats.
  if( gm->trace_clock == UINT32_MAX )
  {
    MArrayForEach(gm->child_links, l, i)
      l->trace_time = 0;
    gm->trace_clock = 0;
    gm->trace_start = 0;
  }
  // The result is always greater than trace_start, so a link stamped with it counts as heard.
  return ++gm->trace_clock;
}

/* Takes link, a child's link to gm, off gm's list of defects. */
static void ZorGroupMonitorDeleteDefect(ZOR_GROUP_MONITOR gm,
  ZOR_MONITOR_LINK link)
{
  int pos = link->defect_pos;
  MAssert(pos >= 0 && pos < MArraySize(gm->defect_links) &&
      MArrayGet(gm->defect_links, pos) == link,
    "ZorGroupMonitorDeleteDefect internal error 1");
  // Swap removal as for parent links: the moved link's defect_pos is rewritten and the removed one
  // gets -1.
  MArrayRemoveFast(gm->defect_links, pos);
  if( pos < MArraySize(gm->defect_links) )
    MArrayGet(gm->defect_links, pos)->defect_pos = pos;
  link->defect_pos = -1;
}

/* Tells every parent of gm that gm's cost, now stored, changed by delta. */
static void __attribute__((noinline))
ZorGroupMonitorTellParents(ZOR_GROUP_MONITOR gm, zor_cost delta)
{
  ZOR_MONITOR_LINK l;
  int i;
  // Each parent gets old cost gm->head.cost - delta and new cost gm->head.cost. For example, a
  // stored 7 after delta +2 is reported as a change from 5 to 7.
  MArrayForEach(gm->head.parent_links, l, i)
    ZorGroupMonitorChangeCost(l->parent, ZorMonitorOfGroup(gm), l,
      gm->head.cost - delta, gm->head.cost);
}

/* Every case of a cost change at gm: the traces that have not yet heard
   of m through link hear of it, gm's cost and defects change, and the
   parents are told. */
static void __attribute__((noinline))
ZorGroupMonitorChangeCostInFull(ZOR_GROUP_MONITOR gm, ZOR_MONITOR m,
  ZOR_MONITOR_LINK link, zor_cost old_cost, zor_cost new_cost)
{
  ZOR_TRACE t;
  int i;
  // A link is unheard when its time is at or before trace_start. Each trace then records m with
  // old_cost, the value before this change, and the link is stamped so that later changes skip
  // this step.
  if( MArraySize(gm->traces) > 0 && link->trace_time <= gm->trace_start )
  {
    MArrayForEach(gm->traces, t, i)
      ZorTraceChangeCost(t, m, old_cost);
    link->trace_time = ZorGroupMonitorTraceTick(gm);
  }
  gm->head.cost += new_cost - old_cost;
  // A change from 0 to positive makes m a defect, and positive to 0 removes it. Positive to
  // positive leaves the list alone, and 0 to 0 never arrives because ZorMonitorChangeCost returns
  // first.
  if( old_cost == 0 )
  {
    link->defect_pos = MArraySize(gm->defect_links);
    MArrayAddLast(gm->defect_links, link);
  }
  else if( new_cost == 0 )
    ZorGroupMonitorDeleteDefect(gm, link);
  // A group with no parents, such as the solution, stops here.
  if( MArraySize(gm->head.parent_links) > 0 )
    ZorGroupMonitorTellParents(gm, new_cost - old_cost);
}

/* gm stores its new cost before telling its parents, unlike the leaves.
   Every active trace of gm began at or before gm->trace_start, so when the
   traces heard of m through link after that, m is already in all of them
   and they need not be told again.

   This is the path of nearly every change, so it is written to call
   nothing it must come back from: a change that a trace must hear of, or
   that needs a larger list of defects, is handed whole to the full
   version; the climb through single parents reached by their own links
   is a loop; and several parents are told by a last call. */
void ZorGroupMonitorChangeCost(ZOR_GROUP_MONITOR gm, ZOR_MONITOR m,
  ZOR_MONITOR_LINK link, zor_cost old_cost, zor_cost new_cost)
{
  zor_cost delta;
  for( ;; )
  {
    // Tested before any field changes, so the full version starts from the same state. The first
    // test means a trace must hear of m; the second means appending a defect would have to grow
    // the array.
    if( (MArraySize(gm->traces) > 0 && link->trace_time <= gm->trace_start) ||
      (old_cost == 0 && MArrayIsFull(gm->defect_links)) )
    {
      ZorGroupMonitorChangeCostInFull(gm, m, link, old_cost, new_cost);
      return;
    }
    delta = new_cost - old_cost;
    gm->head.cost += delta;
    if( old_cost == 0 )
    {
      // Appending and then taking size minus one gives the same position as the full version's
      // order of steps.
      MArrayAddLast(gm->defect_links, link);
      link->defect_pos = MArraySize(gm->defect_links) - 1;
    }
    else if( new_cost == 0 )
      ZorGroupMonitorDeleteDefect(gm, link);
    // The root has no parents, so the climb ends.
    if( MArraySize(gm->head.parent_links) == 0 )
      return;
    // Several parents, or a single parent reached through an allocated link, are told in one final
    // call.
    if( MArraySize(gm->head.parent_links) > 1 ||
      gm->head.own_link.parent == NULL )
    {
      ZorGroupMonitorTellParents(gm, delta);
      return;
    }
    // Climb one level: gm becomes the changed child of its single parent. For example, delta +2
    // with gm now at 9 continues as old cost 7, new cost 9 at the parent.
    m = ZorMonitorOfGroup(gm);
    link = &gm->head.own_link;
    new_cost = gm->head.cost;
    old_cost = new_cost - delta;
    gm = link->parent;
  }
}

void ZorGroupMonitorChangeLowerBound(ZOR_GROUP_MONITOR gm, zor_cost delta)
{
  ZOR_MONITOR_LINK l;
  int i;
  // Every path is followed, so an ancestor reached along two paths gains delta twice, just as it
  // counts the cost twice.
  gm->head.lower_bound += delta;
  MArrayForEach(gm->head.parent_links, l, i)
    ZorGroupMonitorChangeLowerBound(l->parent, delta);
}

void ZorGroupMonitorDelete(ZOR_GROUP_MONITOR gm)
{
  // The solution is itself the root group monitor and cannot be deleted this way.
  MAssert((void *) gm != (void *) gm->head.soln,
    "ZorGroupMonitorDelete:  gm is soln");
  // An active trace holds a pointer to gm.
  MAssert(MArraySize(gm->traces) == 0,
    "ZorGroupMonitorDelete:  gm is currently being traced");
  // Each removal shrinks the array by one and subtracts the child's cost and lower bound, so gm
  // reaches its parents with nothing of its children left to withdraw.
  while( MArraySize(gm->child_links) > 0 )
    ZorGroupMonitorDeleteChildMonitor(gm, MArrayFirst(gm->child_links)->child);
  // Unlinks gm from its parents, which frees or marks free every link in which gm is the child.
  ZorMonitorDeleteAllParentMonitors(ZorMonitorOfGroup(gm));
  ZorSolnDeleteMonitor(gm->head.soln, ZorMonitorOfGroup(gm));
  MArrayFree(gm->head.parent_links);
  ZorGroupMonitorFreeFields(gm);
  free(gm);
}

void ZorGroupMonitorBypassAndDelete(ZOR_GROUP_MONITOR gm)
{
  ZOR_MONITOR_LINK pl, cl;
  int i, j;
  // Every child goes to every parent before gm is deleted. For a moment the parents count those
  // costs twice, then gm's deletion withdraws its share, so the parents' totals end as they began.
  MArrayForEach(gm->head.parent_links, pl, i)
    MArrayForEach(gm->child_links, cl, j)
      ZorGroupMonitorAddChildMonitor(pl->parent, cl->child);
  ZorGroupMonitorDelete(gm);
}

zor_cost ZorGroupMonitorCostByType(ZOR_GROUP_MONITOR gm, zor_monitor_tag tag,
  int *count)
{
  ZOR_MONITOR_LINK link;
  ZOR_MONITOR m;
  int i, sub_count;
  zor_cost res;
  *count = 0;
  // Group monitors are not a type of their own here. Their share is counted under the types of the
  // monitors below them.
  if( tag == ZOR_GROUP_MONITOR_TAG )
    return 0;
  ZorSolnMatchingUpdate(gm->head.soln);
  res = 0;
  // Only defects are scanned, since children of zero cost add nothing.
  MArrayForEach(gm->defect_links, link, i)
  {
    m = link->child;
    if( m->tag == (uint8_t) tag )
    {
      // Monitors are counted once per path, as gm's cost counts them. For example, a sub-group
      // holding two clash defects of cost 1 adds cost 2 and count 2 to the clash row.
      res += m->cost;
      (*count)++;
    }
    else if( m->tag == ZOR_GROUP_MONITOR_TAG )
    {
      res += ZorGroupMonitorCostByType(ZorGroupOfMonitor(m), tag, &sub_count);
      *count += sub_count;
    }
  }
  return res;
}

void ZorGroupMonitorCostByTypeDebug(ZOR_GROUP_MONITOR gm, int verbosity,
  int indent, FILE *fp)
{
  int tag, count, total_count;
  zor_cost cost, total_cost;
  // Prints nothing below verbosity 1 or for an inline (negative) indent.
  if( verbosity < 1 || indent < 0 )
    return;
  fprintf(fp, "%*s%-31s %9s %13s\n", indent, "",
    gm->sub_tag_label != NULL ? gm->sub_tag_label : "", "Defects", "Cost");
  fprintf(fp, "%*s-------------------------------------------------------\n",
    indent, "");
  total_count = 0;
  total_cost = 0;
  // One row for each tag with non-zero cost or count. The group tag's row is always 0, since
  // ZorGroupMonitorCostByType returns 0 for it.
  for( tag = 0; tag <= ZOR_GROUP_MONITOR_TAG; tag++ )
  {
    cost = ZorGroupMonitorCostByType(gm, (zor_monitor_tag) tag, &count);
    if( cost != 0 || count != 0 )
      fprintf(fp, "%*s%-34s %6d %13.5f\n", indent, "",
        ZorMonitorTagShow((zor_monitor_tag) tag), count, ZorCostShow(cost));
    total_count += count;
    total_cost += cost;
  }
  fprintf(fp, "%*s-------------------------------------------------------\n",
    indent, "");
  fprintf(fp, "%*s%-34s %6d %13.5f\n", indent, "", "Total", total_count,
    ZorCostShow(total_cost));
  // Checks that the per-type totals add back up to gm's own cost.
  MAssert(total_cost == gm->head.cost,
    "ZorGroupMonitorCostByTypeDebug  internal error (total_cost %.5f, "
    "gm->cost %.5f)\n",
    ZorCostShow(total_cost), ZorCostShow(gm->head.cost));
}

static void ZorGroupMonitorDoDebug(ZOR_GROUP_MONITOR gm, bool defects,
  int verbosity, int indent, FILE *fp)
{
  ZOR_MONITOR_LINK link;
  ZOR_MONITOR m;
  int i, count;
  MArray(ZOR_MONITOR_LINK) * links;
  if( verbosity < 1 )
    return;
  // Only the defect view updates the matching first; the child view prints the stored state.
  if( defects )
    ZorSolnMatchingUpdate(gm->head.soln);
  links = defects ? &gm->defect_links : &gm->child_links;
  count = MArraySize(*links);
  ZorMonitorDebugWithTagBegin(ZorMonitorOfGroup(gm),
    gm->sub_tag_label != NULL ? gm->sub_tag_label : "GroupMonitor", indent, fp);
  fprintf(fp, " (sub_tag %d) %d %s", gm->sub_tag, count,
    defects ? (count == 1 ? "defect" : "defects") :
              (count == 1 ? "child" : "children"));
  // Children are listed only at verbosity 2 or more and in multi-line layout. A group defect is
  // shown through its own defects, recursively, rather than through all its children.
  if( verbosity >= 2 && indent >= 0 && count > 0 )
  {
    fprintf(fp, "\n");
    MArrayForEach(*links, link, i)
    {
      m = link->child;
      if( defects && m->tag == ZOR_GROUP_MONITOR_TAG )
        ZorGroupMonitorDefectDebug(ZorGroupOfMonitor(m), verbosity, indent + 2,
          fp);
      else
        ZorMonitorDebug(m, verbosity, indent + 2, fp);
    }
    ZorMonitorDebugEnd(ZorMonitorOfGroup(gm), false, indent, fp);
  }
  else
    ZorMonitorDebugEnd(ZorMonitorOfGroup(gm), true, indent, fp);
}

void ZorGroupMonitorDebug(ZOR_GROUP_MONITOR gm, int verbosity, int indent,
  FILE *fp)
{
  ZorGroupMonitorDoDebug(gm, false, verbosity, indent, fp);
}

void ZorGroupMonitorDefectDebug(ZOR_GROUP_MONITOR gm, int verbosity, int indent,
  FILE *fp)
{
  ZorGroupMonitorDoDebug(gm, true, verbosity, indent, fp);
}

/* A group monitor has no deviation of its own: its children have. */
int ZorGroupMonitorDeviationCount(ZOR_GROUP_MONITOR gm)
{
  // With a count of 0, every index passed to the two functions below is out of range.
  return 0;
}

int ZorGroupMonitorDeviation(ZOR_GROUP_MONITOR gm, int i)
{
  MAssert(false, "ZorGroupMonitorDeviation: i out of range");
  return 0;
}

char *ZorGroupMonitorDeviationDescription(ZOR_GROUP_MONITOR gm, int i)
{
  MAssert(false, "ZorGroupMonitorDeviationDescription: i out of range");
  return NULL;
}

/*****************************************************************************/
/*                                                                           */
/*  Official cost                                                            */
/*                                                                           */
/*****************************************************************************/

/* Solvers regroup and detach monitors as they like; this puts back the
   form in which the solution's cost is the one the instance defines: every
   constraint monitor attached and counted exactly once below the solution,
   the auxiliary costs of the matching and of evenness gone. Timetables,
   time group monitors and group monitors cost nothing of their own and
   keep their state. A constraint monitor whose one path runs through group
   monitors keeps it. Monitors that attaching makes (time group monitors)
   join the end of the list and are seen, and left alone, in turn. */
void ZorSolnEnsureOfficialCost(ZOR_SOLN soln)
{
  ZOR_MONITOR m, sm = ZorSolnAsMonitor(soln);
  int i;
  for( i = 0; i < ZorSolnMonitorCount(soln); i++ )
  {
    m = ZorSolnMonitor(soln, i);
    switch( m->tag )
    {
      case ZOR_TIMETABLE_MONITOR_TAG:
      case ZOR_TIME_GROUP_MONITOR_TAG:
      case ZOR_GROUP_MONITOR_TAG:
        break;
      case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
      case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      case ZOR_EVENNESS_MONITOR_TAG:
        // Demand and evenness monitors add auxiliary cost, so any attached one is detached.
        if( m->attached )
          ZorMonitorDetachFromSoln(m);
        break;
      case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      case ZOR_ASSIGN_TIME_MONITOR_TAG:
      case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      case ZOR_PREFER_TIMES_MONITOR_TAG:
      case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      case ZOR_LINK_EVENTS_MONITOR_TAG:
      case ZOR_ORDER_EVENTS_MONITOR_TAG:
      case ZOR_AVOID_CLASHES_MONITOR_TAG:
      case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
        // Every constraint monitor must be attached to count toward the cost.
        if( !m->attached )
          ZorMonitorAttachToSoln(m);
        // Exactly one path is required; zero paths leave the monitor out and two count it twice.
        // For example, a monitor under group A and also directly under the solution has two paths,
        // so both links go and one direct link is made.
        if( ZorMonitorPathCount(m, sm) != 1 )
        {
          // Removing the first link each time until none are left; each removal withdraws the
          // monitor's cost from that parent.
          while( MArraySize(m->parent_links) > 0 )
            ZorGroupMonitorDeleteChildMonitor(
              MArrayFirst(m->parent_links)->parent, m);
          ZorGroupMonitorAddChildMonitor(ZorSolnAsGroupMonitor(soln), m);
        }
        if( m->tag == ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG )
          ZorLimitBusyTimesMonitorSetCeiling((ZOR_LIMIT_BUSY_TIMES_MONITOR) m,
            INT_MAX);
        else if( m->tag == ZOR_LIMIT_WORKLOAD_MONITOR_TAG )
          ZorLimitWorkloadMonitorSetCeiling((ZOR_LIMIT_WORKLOAD_MONITOR) m,
            INT_MAX);
        break;
      default:
        MAssert(false, "ZorSolnEnsureOfficialCost internal error");
    }
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Traces                                                                   */
/*                                                                           */
/*****************************************************************************/

/* Links heard through from now on have times after trace_start. */
void ZorGroupMonitorBeginTrace(ZOR_GROUP_MONITOR gm, ZOR_TRACE t)
{
  // trace_start moves to the current clock, so every link stamped before now counts as unheard.
  // Traces that already heard of a monitor will be told again, and they skip monitors they hold.
  MArrayAddLast(gm->traces, t);
  gm->trace_start = gm->trace_clock;
}

void ZorGroupMonitorEndTrace(ZOR_GROUP_MONITOR gm, ZOR_TRACE t)
{
  // MArrayRemove reports whether t was found, so ending a trace gm does not hold is an error.
  MAssert(MArrayRemove(gm->traces, t),
    "ZorGroupMonitorEndTrace internal error");
}

/* The set of monitors seen by t is emptied by a fresh stamp; the stamps
   are cleared only when the counter wraps round. */
static void ZorTraceSeenClear(ZOR_TRACE t)
{
  // Bumping the stamp makes every slot stale at once, which empties the set without touching the
  // table.
  t->seen_stamp++;
  if( t->seen_stamp == 0 )
  {
    // After the counter wraps to 0, the value that marks an empty slot, all slots are zeroed and
    // stamping restarts at 1.
    if( t->seen_size > 0 )
      memset(t->seen_stamps, 0, (size_t) t->seen_size * sizeof(uint32_t));
    t->seen_stamp = 1;
  }
}

static uint32_t ZorTraceSeenSlot(ZOR_TRACE t, ZOR_MONITOR m)
{
  // The pointer value is multiplied by a fixed 64-bit constant to spread addresses across the
  // table.
  uint64_t h = (uint64_t) (uintptr_t) m * UINT64_C(0x9E3779B97F4A7C15);
  // The high 32 bits are masked to the table size, which is always a power of two (64, then
  // doubled).
  return (uint32_t) (h >> 32) & (uint32_t) (t->seen_size - 1);
}

/* Adds m to the set of monitors seen by t; false when it is there already.
   The set holds exactly the monitors of t->monitors, so when it grows
   they are entered again from there. */
static bool ZorTraceSeenInsert(ZOR_TRACE t, ZOR_MONITOR m)
{
  uint32_t mask, slot;
  ZOR_MONITOR x;
  int i;
  // Keeps the table at most half full after this insertion. For example, 64 slots hold up to 32
  // monitors, and inserting the 33rd doubles the table to 128.
  if( 2 * (MArraySize(t->monitors) + 1) > t->seen_size )
  {
    free(t->seen_keys);
    free(t->seen_stamps);
    t->seen_size = t->seen_size == 0 ? 64 : 2 * t->seen_size;
    t->seen_keys =
      (ZOR_MONITOR *) malloc((size_t) t->seen_size * sizeof(ZOR_MONITOR));
    t->seen_stamps =
      (uint32_t *) calloc((size_t) t->seen_size, sizeof(uint32_t));
    MAssert(t->seen_keys != NULL && t->seen_stamps != NULL,
      "ZorTraceChangeCost: out of memory");
    // The new table uses stamp 1 and is rebuilt from t->monitors. Those entries are distinct, so
    // the rebuild probes only for a free slot and compares no keys.
    t->seen_stamp = 1;
    mask = (uint32_t) (t->seen_size - 1);
    MArrayForEach(t->monitors, x, i)
    {
      for( slot = ZorTraceSeenSlot(t, x); t->seen_stamps[slot] == 1;
           slot = (slot + 1) & mask )
        ;
      t->seen_keys[slot] = x;
      t->seen_stamps[slot] = 1;
    }
  }
  mask = (uint32_t) (t->seen_size - 1);
  // Linear probing: a slot whose stamp equals the current one is occupied, and any other stamp
  // means empty, including slots left over from earlier traces.
  for( slot = ZorTraceSeenSlot(t, m); t->seen_stamps[slot] == t->seen_stamp;
       slot = (slot + 1) & mask )
    if( t->seen_keys[slot] == m )
      return false;
  t->seen_keys[slot] = m;
  t->seen_stamps[slot] = t->seen_stamp;
  return true;
}

ZOR_TRACE ZorTraceMake(ZOR_GROUP_MONITOR gm)
{
  ZOR_TRACE t;
  // Brought up to date first, so no lazy change from before the trace is later taken as one made
  // during it.
  ZorSolnMatchingUpdate(gm->head.soln);
  // A recycled trace keeps its arrays and hash table, which are emptied rather than freed.
  t = ZorSolnGetTraceFromFreeList(gm->head.soln);
  if( t == NULL )
  {
    t = (ZOR_TRACE) malloc(sizeof(*t));
    MAssert(t != NULL, "ZorTraceMake: out of memory");
    MArrayInit(t->monitors);
    MArrayInit(t->init_costs);
    t->seen_keys = NULL;
    t->seen_stamps = NULL;
    t->seen_size = 0;
    t->seen_stamp = 1;
  }
  else
  {
    MArrayClear(t->monitors);
    MArrayClear(t->init_costs);
    ZorTraceSeenClear(t);
  }
  t->gm = gm;
  t->init_cost = 0;
  // The trace stays inactive, and unregistered with gm, until ZorTraceBegin.
  t->active = false;
  return t;
}

ZOR_GROUP_MONITOR ZorTraceGroupMonitor(ZOR_TRACE t)
{
  return t->gm;
}

void ZorTraceBegin(ZOR_TRACE t)
{
  MAssert(!t->active,
    "ZorTraceBegin called twice with no intervening ZorTraceEnd");
  // ZorMonitorCost updates the matching, so the starting cost is current.
  t->init_cost = ZorMonitorCost(ZorMonitorOfGroup(t->gm));
  t->active = true;
  // Clearing here lets a trace run Begin again after End and start empty.
  MArrayClear(t->monitors);
  MArrayClear(t->init_costs);
  ZorTraceSeenClear(t);
  // Registered last, so the first change gm passes on lands in the emptied lists and set.
  ZorGroupMonitorBeginTrace(t->gm, t);
}

void ZorTraceEnd(ZOR_TRACE t)
{
  MAssert(t->active, "ZorTraceEnd with no matching call to ZorTraceBegin");
  t->active = false;
  // Leaves the recorded monitors in place so they can still be read after the trace ends.
  ZorGroupMonitorEndTrace(t->gm, t);
}

void ZorTraceDelete(ZOR_TRACE t)
{
  if( t->active )
    ZorTraceEnd(t);
  // The trace goes to the solution's free list for ZorTraceMake to reuse; ZorTraceFree is what
  // releases its memory.
  ZorSolnAddTraceToFreeList(t->gm->head.soln, t);
}

zor_cost ZorTraceInitCost(ZOR_TRACE t)
{
  return t->init_cost;
}

int ZorTraceMonitorCount(ZOR_TRACE t)
{
  // Pending lazy changes reach the trace only when the matching updates, so the list is brought up
  // to date before it is counted.
  ZorSolnMatchingUpdate(t->gm->head.soln);
  return MArraySize(t->monitors);
}

ZOR_MONITOR ZorTraceMonitor(ZOR_TRACE t, int i)
{
  ZorSolnMatchingUpdate(t->gm->head.soln);
  return MArrayGet(t->monitors, i);
}

zor_cost ZorTraceMonitorInitCost(ZOR_TRACE t, int i)
{
  // Reads without an update, so index i follows the list as last updated by ZorTraceMonitorCount
  // or ZorTraceMonitor.
  return MArrayGet(t->init_costs, i);
}

/* A long chain of moves can change thousands of children's costs while
   one trace is active, so membership is tested in a hash set, not by a
   search of the list. */
void ZorTraceChangeCost(ZOR_TRACE t, ZOR_MONITOR m, zor_cost old_cost)
{
  // Only the first sighting after ZorTraceBegin is kept, so init_costs holds each monitor's cost
  // from before its first change. For example, a cost going 0, then 3, then 1 records m once with
  // 0.
  if( ZorTraceSeenInsert(t, m) )
  {
    MArrayAddLast(t->monitors, m);
    MArrayAddLast(t->init_costs, old_cost);
  }
}

void ZorTraceFree(ZOR_TRACE t)
{
  // Releases the arrays and the hash table's storage as well as the trace itself.
  MArrayFree(t->monitors);
  MArrayFree(t->init_costs);
  free(t->seen_keys);
  free(t->seen_stamps);
  free(t);
}
