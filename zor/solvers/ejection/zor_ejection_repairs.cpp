/*
 * zor_ejection_repairs.cpp - the one kind of ejector the solver uses, and
 * the three ejection-chain repairs the other solvers call: the meet times
 * below a node, the meet times of one layer, and the resource assignments
 * of a tasking.  Each repair regroups the monitors, builds a start group,
 * runs the ejector and takes its scaffolding down again.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

// Indexed by augment type and kept in step with the augment_type column of zor_augment_rows. Index
// 6 is NULL and is skipped when types are registered.
static const char *const zor_augment_type_labels[] = {
  "Ordinary demand",         /* 0 */
  "Workload demand",         /* 1 */
  "Split events",            /* 2 */
  "Assign time",             /* 3 */
  "Prefer times",            /* 4 */
  "Spread events",           /* 5 */
  NULL,                      /* 6 is not used */
  "Order events",            /* 7 */
  "Assign resource",         /* 8 */
  "Prefer resources",        /* 9 */
  "Avoid split assts",       /* 10 */
  "Avoid clashes",           /* 11 */
  "Avoid unavailable times", /* 12 */
  "Limit idle times",        /* 13 */
  "Cluster busy times",      /* 14 */
  "Limit busy times",        /* 15 */
  "Limit workload",          /* 16 */
};

// Each repair type is registered under its position in this array, from 0 upward.
static const char *const zor_repair_type_labels[] = {
  "Kempe meet move",
  "Ejecting meet move",
  "Basic meet move",
  "Fuzzy meet move",
  "Ejecting meet assignment",
  "Basic meet assignment",
  "Ejecting task move",
  "Ejecting task assignment",
  "Node swap",
  "Meet split",
  "Split move",
  "Merge move",
  "Kempe meet move + ejecting task assignment",
  "Kempe meet move + ejecting task move",
  "Split tasks unassign and reduce",
  "Complex idle move",
  "Cluster unassign and reduce",
  "Limit busy unassign and reduce",
  "Limit idle unassign and reduce",
};

/* augment functions by monitor tag, and by group sub-tag (-1: none) */
typedef struct {
  zor_monitor_tag tag;
  zor_augment_fn fn;
  int augment_type;
  int sub_tag;
  zor_augment_fn group_fn;
} ZOR_AUGMENT_ROW;

// The ordinary and workload demand tags share one augment function under different types.
// Distributed split events reuses the split-events function and type 2. Rows with sub_tag -1 and a
// NULL group_fn get no group augment.
static const ZOR_AUGMENT_ROW zor_augment_rows[] = {
  {ZOR_ORDINARY_DEMAND_MONITOR_TAG, &ZorDemandAugment, 0,
    ZOR_SUBTAG_ORDINARY_DEMAND, &ZorDemandGroupAugment},
  {ZOR_WORKLOAD_DEMAND_MONITOR_TAG, &ZorDemandAugment, 1,
    ZOR_SUBTAG_WORKLOAD_DEMAND, &ZorDemandGroupAugment},
  {ZOR_SPLIT_EVENTS_MONITOR_TAG, &ZorSplitEventsAugment, 2,
    ZOR_SUBTAG_SPLIT_EVENTS, &ZorSplitEventsGroupAugment},
  {ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG, &ZorSplitEventsAugment, 2, -1,
    NULL},
  {ZOR_ASSIGN_TIME_MONITOR_TAG, &ZorAssignTimeAugment, 3,
    ZOR_SUBTAG_ASSIGN_TIME, &ZorAssignTimeGroupAugment},
  {ZOR_PREFER_TIMES_MONITOR_TAG, &ZorPreferTimesAugment, 4,
    ZOR_SUBTAG_PREFER_TIMES, &ZorPreferTimesGroupAugment},
  {ZOR_SPREAD_EVENTS_MONITOR_TAG, &ZorSpreadEventsAugment, 5,
    ZOR_SUBTAG_SPREAD_EVENTS, &ZorSpreadEventsGroupAugment},
  {ZOR_ORDER_EVENTS_MONITOR_TAG, &ZorOrderEventsAugment, 7,
    ZOR_SUBTAG_ORDER_EVENTS, &ZorOrderEventsGroupAugment},
  {ZOR_ASSIGN_RESOURCE_MONITOR_TAG, &ZorAssignResourceAugment, 8,
    ZOR_SUBTAG_ASSIGN_RESOURCE, &ZorAssignResourceGroupAugment},
  {ZOR_PREFER_RESOURCES_MONITOR_TAG, &ZorPreferResourcesAugment, 9,
    ZOR_SUBTAG_PREFER_RESOURCES, &ZorPreferResourcesGroupAugment},
  {ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG, &ZorAvoidSplitAssignmentsAugment,
    10, -1, NULL},
  {ZOR_AVOID_CLASHES_MONITOR_TAG, &ZorAvoidClashesAugment, 11,
    ZOR_SUBTAG_AVOID_CLASHES, &ZorAvoidClashesGroupAugment},
  {ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG, &ZorAvoidUnavailableTimesAugment,
    12, ZOR_SUBTAG_AVOID_UNAVAILABLE_TIMES,
    &ZorAvoidUnavailableTimesGroupAugment},
  {ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG, &ZorLimitIdleTimesAugment, 13,
    ZOR_SUBTAG_LIMIT_IDLE_TIMES, &ZorLimitIdleTimesGroupAugment},
  {ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG, &ZorClusterBusyTimesAugment, 14,
    ZOR_SUBTAG_CLUSTER_BUSY_TIMES, &ZorClusterBusyTimesGroupAugment},
  {ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG, &ZorLimitBusyTimesAugment, 15,
    ZOR_SUBTAG_LIMIT_BUSY_TIMES, &ZorLimitBusyTimesGroupAugment},
  {ZOR_LIMIT_WORKLOAD_MONITOR_TAG, &ZorLimitWorkloadAugment, 16,
    ZOR_SUBTAG_LIMIT_WORKLOAD, &ZorLimitWorkloadGroupAugment},
};

// Registration happens between ZorEjectorMakeBegin and ZorEjectorMakeEnd, with the type labels
// added before the augments that refer to those types.
ZOR_EJECTOR ZorEjectionChainEjectorMake(ZOR_OPTIONS options)
{
  ZOR_EJECTOR ej;
  int i;
  const ZOR_AUGMENT_ROW *row;
  ej = ZorEjectorMakeBegin();
  ZorEjectorSetSchedulesFromString(ej,
    ZorOptionsEjectorSchedulesString(options));
  // Counts taken with sizeof keep each loop in step with its array when entries are added.
  for( i = 0; i < (int) (sizeof(zor_augment_type_labels) /
                    sizeof(zor_augment_type_labels[0]));
       i++ )
    if( zor_augment_type_labels[i] != NULL )
      ZorEjectorAddAugmentType(ej, i, zor_augment_type_labels[i]);
  for( i = 0; i < (int) (sizeof(zor_repair_type_labels) /
                    sizeof(zor_repair_type_labels[0]));
       i++ )
    ZorEjectorAddRepairType(ej, i, zor_repair_type_labels[i]);
  for( i = 0;
       i < (int) (sizeof(zor_augment_rows) / sizeof(zor_augment_rows[0])); i++ )
  {
    row = &zor_augment_rows[i];
    ZorEjectorAddAugment(ej, row->tag, row->fn, row->augment_type);
    if( row->group_fn != NULL )
      ZorEjectorAddGroupAugment(ej, row->sub_tag, row->group_fn,
        row->augment_type);
  }
  ZorEjectorMakeEnd(ej);
  return ej;
}

/* the time repair shared by nodes and layers: node receives the vizier and
   is the limit node (unless it is the cycle node); start_gm is made after
   the monitors are prepared, by make_start */
static bool ZorEjectionChainDoRepairTimes(ZOR_NODE node, ZOR_OPTIONS options,
  int slot, ZOR_GROUP_MONITOR (*make_start)(void *), void *start_arg)
{
  ZOR_SOLN soln = ZorNodeSoln(node);
  ZOR_EJECTOR ej;
  ZOR_NODE vizier;
  ZOR_GROUP_MONITOR kempe_gm, start_gm, assign_time_gm;
  bool vizier_node, regularity, res;

  vizier_node = ZorOptionsEjectorVizierNode(options);
  regularity = ZorOptionsTimeNodeRegularity(options);
  // Slot 0 serves node repairs and slot 1 layer repairs. When the slot is empty, a temporary
  // ejector is built and then deleted at the end, after the slot is checked again.
  ej = ZorOptionsEjector(options, slot);
  if( ej == NULL )
    ej = ZorEjectionChainEjectorMake(options);

  // The ejector repairs times only. The limit node is node itself unless node is the cycle node,
  // in which case there is no limit.
  ZorOptionsSetEjectorRepairTimes(options, true);
  ZorOptionsSetEjectorLimitNode(options,
    ZorNodeIsCycleNode(node) ? NULL : node);
  ZorOptionsSetEjectorRepairResources(options, false);

  vizier = NULL;
  // With the vizier option, a vizier node is made for node and its meets are split by
  // ZorNodeMeetSplit.
  if( vizier_node )
  {
    vizier = ZorNodeVizierMake(node);
    ZorNodeMeetSplit(vizier, false);
  }

  // Monitors are prepared before any group monitor is built and unprepared only after all three
  // are deleted; the start group is made through the callback at this point.
  ZorEjectionChainPrepareMonitors(soln);
  kempe_gm = ZorKempeDemandGroupMonitorMake(soln);
  start_gm = make_start(start_arg);
  assign_time_gm = ZorGroupEventMonitors(soln, ZOR_ASSIGN_TIME_MONITOR_TAG,
    ZOR_SUBTAG_ASSIGN_TIME);

  // The soln is passed as the continue group. The assign-time group is added after
  // ZorEjectorSolveBegin as a cost-limit-reducing monitor.
  ZorEjectorSolveBegin(ej, start_gm, (ZOR_GROUP_MONITOR) soln, options);
  ZorEjectorAddMonitorCostLimitReducing(ej, (ZOR_MONITOR) assign_time_gm);
  res = ZorEjectorSolveEnd(ej);

  // Runs only when a vizier was made: the vizier is removed after solving, and with the regularity
  // option, node's zones are then extended.
  if( vizier != NULL )
  {
    ZorNodeVizierDelete(node);
    if( regularity )
      ZorNodeExtendZones(node);
  }
  if( ZorOptionsEjector(options, slot) == NULL )
    ZorEjectorDelete(ej);
  ZorGroupMonitorDelete(kempe_gm);
  ZorGroupMonitorDelete(start_gm);
  ZorGroupMonitorDelete(assign_time_gm);
  ZorEjectionChainUnPrepareMonitors(soln);
  return res;
}

static ZOR_GROUP_MONITOR ZorNodeStartGroup(void *arg)
{
  return ZorNodeTimeRepairStartGroupMonitorMake((ZOR_NODE) arg);
}

static ZOR_GROUP_MONITOR ZorLayerStartGroup(void *arg)
{
  return ZorLayerTimeRepairStartGroupMonitorMake((ZOR_LAYER) arg);
}

static ZOR_GROUP_MONITOR ZorLayerLongStartGroup(void *arg)
{
  return ZorLayerTimeRepairLongStartGroupMonitorMake((ZOR_LAYER) arg);
}

bool ZorEjectionChainNodeRepairTimes(ZOR_NODE parent_node, ZOR_OPTIONS options)
{
  // Node repairs use ejector slot 0 and start from the node's time-repair start group.
  return ZorEjectionChainDoRepairTimes(parent_node, options, 0,
    &ZorNodeStartGroup, (void *) parent_node);
}

bool ZorEjectionChainLayerRepairTimes(ZOR_LAYER layer, ZOR_OPTIONS options)
{
  // Layer repairs use slot 1 on the layer's parent node; an option chooses between the long and
  // ordinary layer start groups.
  return ZorEjectionChainDoRepairTimes(ZorLayerParentNode(layer), options, 1,
    ZorOptionsTimeLayerRepairLong(options) ? &ZorLayerLongStartGroup :
                                             &ZorLayerStartGroup,
    (void *) layer);
}

bool ZorEjectionChainRepairResources(ZOR_TASKING tasking, ZOR_OPTIONS options)
{
  ZOR_SOLN soln = ZorTaskingSoln(tasking);
  ZOR_EJECTOR ej;
  ZOR_GROUP_MONITOR kempe_gm, start_gm, all_demand_gm;
  bool resource_invariant, res;

  resource_invariant = ZorOptionsResourceInvariant(options);
  // Resource repairs use slot 2 and the same temporary-ejector pattern as time repairs.
  ej = ZorOptionsEjector(options, 2);
  if( ej == NULL )
    ej = ZorEjectionChainEjectorMake(options);

  // Only resources are repaired, with no limit node.
  ZorOptionsSetEjectorRepairTimes(options, false);
  ZorOptionsSetEjectorLimitNode(options, NULL);
  ZorOptionsSetEjectorRepairResources(options, true);

  ZorEjectionChainPrepareMonitors(soln);
  kempe_gm = ZorKempeDemandGroupMonitorMake(soln);
  start_gm = ZorTaskingStartGroupMonitorMake(tasking);

  /* with the invariant, no chain may raise the demand monitors' total
     cost, so the matching never gets worse */
  ZorEjectorSolveBegin(ej, start_gm, (ZOR_GROUP_MONITOR) soln, options);
  // The all-demand group exists only under the resource invariant, so it is deleted only when it
  // was made.
  all_demand_gm = NULL;
  if( resource_invariant )
  {
    all_demand_gm = ZorAllDemandGroupMonitorMake(soln);
    ZorEjectorAddMonitorCostLimitReducing(ej, (ZOR_MONITOR) all_demand_gm);
  }
  res = ZorEjectorSolveEnd(ej);

  if( ZorOptionsEjector(options, 2) == NULL )
    ZorEjectorDelete(ej);
  ZorGroupMonitorDelete(kempe_gm);
  if( all_demand_gm != NULL )
    ZorGroupMonitorDelete(all_demand_gm);
  ZorGroupMonitorDelete(start_gm);
  // Monitors are unprepared last, after every group monitor built on them is gone.
  ZorEjectionChainUnPrepareMonitors(soln);
  return res;
}
