/*
 * zor_solvers_i.h - the solvers' own interface, private to zor/solvers.
 *
 * The general solver's phases (structure, time and resource assignment,
 * time equivalence, the split analyser, layer coordination, meet moves
 * and repairs, runarounds, node operations), workload requirements, the
 * resource invariant, the backoff and the ejection-chain ejector with its
 * monitor groups and augment functions.  The program and the integer
 * program use only zor_solvers.h.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 */
#ifndef ZOR_SOLVERS_I_HEADER_FILE
#define ZOR_SOLVERS_I_HEADER_FILE

#include "zor/solvers/zor_solvers.h"

/* A node time solver assigns times to the meets of node's child nodes;
   true when every child meet got a time */
typedef bool (*zor_node_time_solver)(ZOR_NODE parent_node, ZOR_OPTIONS options);

/* ==== The general solver's phases ======================================== */

/* Structure: the layer tree (its root, the cycle node), time equivalence,
   layer coordination and runarounds */
ZOR_NODE ZorLayerTreeMake(ZOR_SOLN soln);
void ZorTimeEquivSolve(ZOR_TIME_EQUIV te, ZOR_SOLN soln);
void ZorCoordinateLayers(ZOR_NODE node, bool with_domination);
void ZorBuildRunarounds(ZOR_NODE node, zor_node_time_solver solver1,
  ZOR_OPTIONS options1, zor_node_time_solver solver2, ZOR_OPTIONS options2);

/* Time assignment */
bool ZorNodeRecursiveAssignTimes(ZOR_NODE node, zor_node_time_solver solver,
  ZOR_OPTIONS options);
bool ZorNodeSimpleAssignTimes(ZOR_NODE parent_node, ZOR_OPTIONS options);
bool ZorRunaroundNodeAssignTimes(ZOR_NODE parent_node, ZOR_OPTIONS options);
bool ZorCycleNodeAssignTimes(ZOR_NODE cycle_node, ZOR_OPTIONS options);
void ZorMergeMeets(ZOR_SOLN soln);
bool ZorSolnTryMeetUnAssignments(ZOR_SOLN soln);

/* Layered time assignment: the child layers of parent_node assigned one
   at a time by layer matching, each repaired after; true when every child
   meet ends assigned */
bool ZorNodeLayeredAssignTimes(ZOR_NODE parent_node, ZOR_OPTIONS options);

/* Zones: the parent's zones replaced by one per child node of an assigned
   layer, and a node's zones extended over every offset of its meets */
void ZorLayerInstallZonesInParent(ZOR_LAYER layer);
void ZorNodeExtendZones(ZOR_NODE node);

/* Task trees: one tasking per resource type (flags or-ed together: 1 and
   2 required and other prefer-resources constraints, 4 and 8 required and
   other avoid-split-assignments constraints, 16 partitions).  Each change
   is an atomic operation, checking the resource invariant when the
   options' resource_invariant is set; bounds made are added to tbg when
   it is not NULL. */
int ZorResourceTypeCmp(const void *t1, const void *t2);
ZOR_TASKING ZorTaskingMakeFromResourceType(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt);
bool ZorTaskingMakeTaskTree(ZOR_TASKING tasking, unsigned int flags,
  ZOR_TASK_BOUND_GROUP tbg, ZOR_OPTIONS options);
void ZorTaskTreeMake(ZOR_SOLN soln, unsigned int flags, ZOR_OPTIONS options);
bool ZorTaskingTightenToPartition(ZOR_TASKING tasking, ZOR_TASK_BOUND_GROUP tbg,
  ZOR_OPTIONS options);
void ZorTaskingAllowSplitAssignments(ZOR_TASKING tasking, bool unassigned_only);
void ZorTaskingEnlargeDomains(ZOR_TASKING tasking, bool unassigned_only);
int ZorConstraintDecreasingCombinedWeightCmp(const void *t1, const void *t2);
int ZorTaskIncreasingDomainSizeCmp(const void *t1, const void *t2);
int ZorResourceGroupDurationSupply(ZOR_RESOURCE_GROUP rg, ZOR_SOLN soln);

/* Task bound groups: the bounds of one tightening, deleted together; the
   group does not own its bounds, and deleting it deletes them from the
   solution, stopping at the first refusal (the result is then false) */
ZOR_TASK_BOUND_GROUP ZorTaskBoundGroupMake(void);
void ZorTaskBoundGroupAddTaskBound(ZOR_TASK_BOUND_GROUP tbg, ZOR_TASK_BOUND tb);
int ZorTaskBoundGroupTaskBoundCount(ZOR_TASK_BOUND_GROUP tbg); /* unreached */
ZOR_TASK_BOUND ZorTaskBoundGroupTaskBound(ZOR_TASK_BOUND_GROUP tbg,
  int i); /* unreached */
bool ZorTaskBoundGroupDelete(ZOR_TASK_BOUND_GROUP tbg);

/* Task groups: the interchangeable tasks of a tasking.  A group's tasks
   have equal total durations, workloads and domains, and equal times when
   all are timed; its order is fixed by its first assignment. */
ZOR_TASK_GROUPS ZorTaskGroupsMakeFromTasking(ZOR_TASKING tasking);
void ZorTaskGroupsDelete(ZOR_TASK_GROUPS task_groups);
int ZorTaskGroupsTaskGroupCount(ZOR_TASK_GROUPS task_groups);
ZOR_TASK_GROUP ZorTaskGroupsTaskGroup(ZOR_TASK_GROUPS task_groups, int i);
int ZorTaskGroupTaskCount(ZOR_TASK_GROUP task_group);
ZOR_TASK ZorTaskGroupTask(ZOR_TASK_GROUP task_group, int i);
int ZorTaskGroupTotalDuration(ZOR_TASK_GROUP task_group);
float ZorTaskGroupTotalWorkload(ZOR_TASK_GROUP task_group); /* unreached */
ZOR_RESOURCE_GROUP ZorTaskGroupDomain(ZOR_TASK_GROUP task_group);
int ZorTaskGroupUnassignedTaskCount(ZOR_TASK_GROUP task_group);
bool ZorTaskGroupAssignCheck(ZOR_TASK_GROUP task_group,
  ZOR_RESOURCE r); /* unreached */
bool ZorTaskGroupAssign(ZOR_TASK_GROUP task_group, ZOR_RESOURCE r);
void ZorTaskGroupUnAssign(ZOR_TASK_GROUP task_group, ZOR_RESOURCE r);
int ZorTaskGroupDecreasingDurationCmp(const void *t1,
  const void *t2); /* unreached */
int ZorTaskAssignedTimeCmp(const void *t1, const void *t2);
void ZorTaskGroupDebug(ZOR_TASK_GROUP task_group, int verbosity, int indent,
  FILE *fp); /* unreached */
void ZorTaskGroupsDebug(ZOR_TASK_GROUPS task_groups, int verbosity, int indent,
  FILE *fp); /* unreached */

/* Resource solvers over task groups, each always returning true:
   most-constrained-first assignment (for types without avoid split
   assignments constraints) and resource packing (for the others) */
bool ZorMostConstrainedFirstAssignResources(ZOR_TASKING tasking);
bool ZorTaskWantsResource(ZOR_TASK task, ZOR_RESOURCE r);
bool ZorResourcePackAssignResources(ZOR_TASKING tasking);

/* Resource assignment in stages, and the final task unassignment trials */
bool ZorTaskingAssignResourcesStage1(ZOR_TASKING tasking, ZOR_OPTIONS options);
bool ZorTaskingAssignResourcesStage2(ZOR_TASKING tasking, ZOR_OPTIONS options);
bool ZorTaskingAssignResourcesStage3(ZOR_TASKING tasking, ZOR_OPTIONS options);
bool ZorTaskingAssignResources(ZOR_TASKING tasking,
  ZOR_OPTIONS options); /* unreached */
bool ZorSolnTryTaskUnAssignments(ZOR_SOLN soln);

/* Split assignments: each unassigned task of the tasking with its
   followers (released) gets as few different resources as can be found,
   every assignment adding no matching defect and lowering the cost
   strictly; ZorTaskNodeAssignable is that test on one trial assignment */
bool ZorFindSplitResourceAssignments(ZOR_TASKING tasking);
bool ZorTaskNodeAssignable(ZOR_TASK task, ZOR_RESOURCE r);

/* Resource rematch: around each set of times a defective task occupies,
   the overlapping tasks are handed out again by a minimum-cost matching
   between their resources' groups and the resources; kept when cheaper */
bool ZorResourceRematch(ZOR_TASKING tasking, ZOR_OPTIONS options);
bool TaskAssignmentIsDefective(ZOR_TASK task);
bool ZorResourceRematchEdgeFn(void *demand_back, void *supply_back,
  int64_t *cost);
void ZorRematchCostDebug(int64_t cost, FILE *fp);

/* Resource pair repair: all the tasks of two resources redistributed
   between them by a tree search; the options' resource_pair chooses the
   pairs (0 none, 1 those of defective avoid split assignments monitors,
   2 within partitions, 3 within the whole type) and its counters record
   each call */
bool ZorResourcePairRepair(ZOR_TASKING tasking, ZOR_OPTIONS options);
bool ZorResourceTypeResourcePairRepair(ZOR_RESOURCE_TYPE rt,
  ZOR_TASKING tasking, ZOR_OPTIONS options);
bool ZorResourceGroupResourcePairRepairAll(ZOR_RESOURCE_GROUP rg, ZOR_SOLN soln,
  ZOR_OPTIONS options);
bool ZorResourcePairDoReassign(ZOR_SOLN soln, ZOR_RESOURCE r1, ZOR_RESOURCE r2,
  bool resource_invariant, bool join, bool *truncated);
bool ZorResourcePairReassign(ZOR_SOLN soln, ZOR_RESOURCE r1, ZOR_RESOURCE r2,
  bool resource_invariant, bool join); /* unreached */
void ZorIncStats(ZOR_OPTIONS options, bool success, bool truncated);

/* Ejection-chain repairs: true when the solution's cost fell */
bool ZorEjectionChainNodeRepairTimes(ZOR_NODE parent_node, ZOR_OPTIONS options);
bool ZorEjectionChainLayerRepairTimes(ZOR_LAYER layer, ZOR_OPTIONS options);
bool ZorEjectionChainRepairResources(ZOR_TASKING tasking, ZOR_OPTIONS options);

/* ==== Basic time assignment ============================================== */

/* Node operations and their layer twins (the layer's child nodes are
   the children, its parent node's meets the targets) */
bool ZorNodeUnAssignTimes(ZOR_NODE node);
bool ZorLayerUnAssignTimes(ZOR_LAYER layer); /* unreached */
bool ZorLayerSimpleAssignTimes(ZOR_LAYER layer,
  ZOR_OPTIONS options); /* unreached */
bool ZorNodeAllChildMeetsAssigned(ZOR_NODE node);
bool ZorLayerAllChildMeetsAssigned(ZOR_LAYER layer); /* unreached */
bool ZorNodePreassignedAssignTimes(ZOR_NODE node);
bool ZorLayerPreassignedAssignTimes(ZOR_LAYER layer); /* unreached */

/* ==== Meet bound groups and narrowed meet domains ======================== */

/* Meet bound groups: the bounds of one narrowing, deleted together; the
   group does not own its bounds, and deleting it deletes them from the
   solution, stopping at the first refusal (the result is then false) */
ZOR_MEET_BOUND_GROUP ZorMeetBoundGroupMake(void);
void ZorMeetBoundGroupAddMeetBound(ZOR_MEET_BOUND_GROUP mbg, ZOR_MEET_BOUND mb);
int ZorMeetBoundGroupMeetBoundCount(ZOR_MEET_BOUND_GROUP mbg); /* unreached */
ZOR_MEET_BOUND ZorMeetBoundGroupMeetBound(ZOR_MEET_BOUND_GROUP mbg,
  int i); /* unreached */
bool ZorMeetBoundGroupDelete(ZOR_MEET_BOUND_GROUP mbg);

/* Occupancy bounds keeping meets off the unavailable times (of combined
   weight at least min_weight) of their preassigned resources, and of the
   resources of the meets fixed inside them; added to mbg when not NULL */
void ZorSolnAddUnavailableBounds(ZOR_SOLN soln, zor_cost min_weight,
  ZOR_MEET_BOUND_GROUP mbg);
void ZorMeetAddUnavailableBound(ZOR_MEET meet, zor_cost min_weight,
  ZOR_MEET_BOUND_GROUP mbg);

/* Meet domains narrowed so that groups of time-equivalent resources keep
   whole time groups of their cluster busy times constraints, and the ends
   of their limit idle times constraints' time groups, free; every bound
   kept is added to mbg when not NULL.  slack must be at least 1. */
void ZorSolnClusterAndLimitMeetDomains(ZOR_SOLN soln,
  zor_cost cluster_min_weight, zor_cost idle_min_weight,
  ZOR_MEET_BOUND_GROUP mbg, ZOR_OPTIONS options, float slack);

/* ==== Time equivalence =================================================== */

/* The events tied together by fixed assignments at identical places, and
   the interchangeable resources of fully preassigned types, as groups
   with an index per event and per resource; rebuilt by each solve */
int ZorTimeEquivEventGroupCount(ZOR_TIME_EQUIV te); /* unreached */
ZOR_EVENT_GROUP ZorTimeEquivEventGroup(ZOR_TIME_EQUIV te,
  int i); /* unreached */
ZOR_EVENT_GROUP ZorTimeEquivEventEventGroup(ZOR_TIME_EQUIV te,
  ZOR_EVENT e); /* unreached */
int ZorTimeEquivEventEventGroupIndex(ZOR_TIME_EQUIV te,
  ZOR_EVENT e); /* unreached */
int ZorTimeEquivResourceGroupCount(ZOR_TIME_EQUIV te);
ZOR_RESOURCE_GROUP ZorTimeEquivResourceGroup(ZOR_TIME_EQUIV te, int i);
ZOR_RESOURCE_GROUP ZorTimeEquivResourceResourceGroup(ZOR_TIME_EQUIV te,
  ZOR_RESOURCE r); /* unreached */
int ZorTimeEquivResourceResourceGroupIndex(ZOR_TIME_EQUIV te, ZOR_RESOURCE r);

/* ==== Split analyser ===================================================== */

/* Suggestions for changing the split of one event's meets against the
   limits of its split events and distribute split events monitors:
   splits (a meet of merged_durn into split1_durn and the rest) and merges
   (meets of split1_durn and split2_durn into one); each analysis replaces
   the previous one */
void ZorSplitAnalyserAnalyse(ZOR_SPLIT_ANALYSER sa, ZOR_SOLN soln, ZOR_EVENT e);
int ZorSplitAnalyserSplitSuggestionCount(ZOR_SPLIT_ANALYSER sa);
void ZorSplitAnalyserSplitSuggestion(ZOR_SPLIT_ANALYSER sa, int i,
  int *merged_durn, int *split1_durn);
int ZorSplitAnalyserMergeSuggestionCount(ZOR_SPLIT_ANALYSER sa);
void ZorSplitAnalyserMergeSuggestion(ZOR_SPLIT_ANALYSER sa, int i,
  int *split1_durn, int *split2_durn);
void ZorSplitAnalyserDebug(ZOR_SPLIT_ANALYSER sa, int verbosity, int indent,
  FILE *fp); /* unreached */

/* ==== Layer coordination ================================================= */

/* Layer pruning: a child layer whose nodes all lie in earlier layers is
   merged into the latest of their first layers */
void ZorNodeChildLayersReduce(ZOR_NODE node);       /* unreached */
ZOR_LAYER ZorNodeFirstAssignedLayer(ZOR_NODE node); /* unreached */
/* ==== Sub-tags and monitor grouping ====================================== */

const char *ZorSubTagLabel(int sub_tag);
int ZorSubTagFromTag(zor_monitor_tag tag);
bool ZorMonitorHasParent(ZOR_MONITOR m, int sub_tag, ZOR_GROUP_MONITOR *res_gm);
void ZorMonitorAddSelfOrParent(ZOR_MONITOR m, int sub_tag,
  ZOR_GROUP_MONITOR gm);
void ZorMonitorDeleteAllParentsRecursive(ZOR_MONITOR m);

/* ==== Meet moves ========================================================= */

/* The basic, ejecting and Kempe meet moves, and their twins taking a time;
   a move that fails may leave changes, which the caller's mark undoes */
bool ZorBasicMeetMove(ZOR_MEET meet, ZOR_MEET target_meet, int offset,
  bool preserve_regularity, int *demand);
bool ZorEjectingMeetMove(ZOR_MEET meet, ZOR_MEET target_meet, int offset,
  bool preserve_regularity, int *demand, bool *basic);
bool ZorKempeMeetMove(ZOR_MEET meet, ZOR_MEET target_meet, int offset,
  bool preserve_regularity, int *demand, bool *basic,
  ZOR_KEMPE_STATS kempe_stats);
bool ZorBasicMeetMoveTime(ZOR_MEET meet, ZOR_TIME t, bool preserve_regularity,
  int *demand); /* unreached */
bool ZorEjectingMeetMoveTime(ZOR_MEET meet, ZOR_TIME t,
  bool preserve_regularity, int *demand, bool *basic); /* unreached */
bool ZorKempeMeetMoveTime(ZOR_MEET meet, ZOR_TIME t, bool preserve_regularity,
  int *demand, bool *basic, ZOR_KEMPE_STATS kempe_stats); /* unreached */
bool ZorMeetHasPreassignedTask(ZOR_MEET meet, ZOR_TASK *task);
bool ZorFindCompetitorMeets(ZOR_TRACE trace, MArray(ZOR_MEET) * meets,
  int *start, ZOR_MEET target_meet, bool *basic);
ZOR_GROUP_MONITOR ZorKempeDemandGroupMonitorMake(ZOR_SOLN soln);

/* Kempe frames: a target meet and offsets lo (inclusive) to hi
   (exclusive) */
typedef struct zor_kempe_frame_rec {
  ZOR_MEET meet;
  int lo, hi;
} ZOR_KEMPE_FRAME;

bool IntervalsOverlap(int lo1, int hi1, int lo2, int hi2);
bool ZorKempeFramesOverlap(ZOR_KEMPE_FRAME f1, ZOR_KEMPE_FRAME f2);

/* Kempe move statistics: histograms by steps and by phases */
void ZorKempeStatsOneEntry(ZOR_KEMPE_STATS ks, int steps, int phases);
int ZorKempeStatsStepHistoMax(ZOR_KEMPE_STATS ks); /* unreached */
int ZorKempeStatsStepHistoFrequency(ZOR_KEMPE_STATS ks,
  int step_count);                                       /* unreached */
int ZorKempeStatsStepHistoTotal(ZOR_KEMPE_STATS ks);     /* unreached */
float ZorKempeStatsStepHistoAverage(ZOR_KEMPE_STATS ks); /* unreached */
int ZorKempeStatsPhaseHistoMax(ZOR_KEMPE_STATS ks);      /* unreached */
int ZorKempeStatsPhaseHistoFrequency(ZOR_KEMPE_STATS ks,
  int phase_count);                                       /* unreached */
int ZorKempeStatsPhaseHistoTotal(ZOR_KEMPE_STATS ks);     /* unreached */
float ZorKempeStatsPhaseHistoAverage(ZOR_KEMPE_STATS ks); /* unreached */

/* ==== Node meet swaps and regular assignment ============================= */

bool ZorNodeMeetSwapCheck(ZOR_NODE node1, ZOR_NODE node2);
bool ZorNodeMeetSwap(ZOR_NODE node1, ZOR_NODE node2);
bool ZorNodeMeetRegularAssignCheck(ZOR_NODE node,
  ZOR_NODE sibling);                                            /* unreached */
bool ZorNodeMeetRegularAssign(ZOR_NODE node, ZOR_NODE sibling); /* unreached */
void ZorNodeMeetUnAssign(ZOR_NODE node);                        /* unreached */

/* ==== Meet set repair and fuzzy meet moves =============================== */

typedef struct zor_meet_set_solve_rec *ZOR_MEET_SET_SOLVE;

ZOR_MEET_SET_SOLVE ZorMeetSetSolveBegin(ZOR_SOLN soln, int max_meets);
void ZorMeetSetSolveAddMeet(ZOR_MEET_SET_SOLVE ms, ZOR_MEET meet);
bool ZorMeetSetSolveEnd(ZOR_MEET_SET_SOLVE ms);
bool ZorFuzzyMeetMove(ZOR_MEET meet, ZOR_MEET target_meet, int target_offset,
  int width, int depth, int max_meets);
bool ZorMeetWithinWidth(ZOR_MEET m, ZOR_MEET target_meet, int offset,
  int width);
void ZorMeetAddResources(ZOR_MEET meet, MArray(ZOR_RESOURCE) * resources);

/* ==== Runarounds ========================================================= */

/* The minimum duration a node's children need: the node's duration times
   one plus the copies of its meets the solver needed */
bool ZorMinimumRunaroundDuration(ZOR_NODE node, zor_node_time_solver solver,
  ZOR_OPTIONS options, int *durn);
void ZorMeetCopyDomain(ZOR_MEET meet, ZOR_MEET from_meet);
void ZorReset(ZOR_NODE node, int meet_count);
void ZorMoveNodeAndChildren(ZOR_NODE node, ZOR_NODE new_parent);

/* Node templates: the meet structure of child nodes, by total duration */
typedef struct zor_node_template_rec *ZOR_NODE_TEMPLATE;
ZOR_NODE_TEMPLATE ZorNodeTemplateMake(void);
void ZorNodeTemplateAddNode(ZOR_NODE_TEMPLATE nt, ZOR_NODE node);
void ZorNodeTemplateDelete(ZOR_NODE_TEMPLATE nt);
ZOR_NODE ZorNodeMakeFromTemplate(ZOR_NODE_TEMPLATE nt, ZOR_SOLN soln);
void ZorNodeTemplateDebug(ZOR_NODE_TEMPLATE nt, int verbosity, int indent,
  FILE *fp); /* unreached */

/* ==== Time repairs without callers ======================================= */

bool ZorLayerNodeMatchingNodeRepairTimes(ZOR_NODE parent_node); /* unreached */
bool ZorLayerNodeMatchingLayerRepairTimes(ZOR_LAYER layer);     /* unreached */
bool ZorTreeSearchRepairTimes(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt,
  bool only_defective); /* unreached */
bool ZorTreeSearchLayerRepairTimes(ZOR_SOLN soln,
  ZOR_RESOURCE r); /* unreached */

/* ==== Node operations ==================================================== */

/* A saved meet assignment, local to one operation */
typedef struct zor_meet_asst_rec {
  ZOR_MEET meet;
  ZOR_MEET target;
  int offset;
} ZOR_MEET_ASST;

void ZorMeetAsstSaveFull(MArray(ZOR_MEET_ASST) * list, ZOR_MEET meet,
  ZOR_MEET target, int offset);
void ZorMeetAsstsRestore(MArray(ZOR_MEET_ASST) * list);

/* node2 merged into node1 when both have the same parent */
bool ZorNodeMergeCheck(ZOR_NODE node1, ZOR_NODE node2); /* unreached */
bool ZorNodeMerge(ZOR_NODE node1, ZOR_NODE node2, ZOR_NODE *res);

/* child moved below parent: up keeps every time, sideways or down
   unassigns the child's meets */
bool ZorNodeMoveCheck(ZOR_NODE child, ZOR_NODE parent); /* unreached */
bool ZorNodeMove(ZOR_NODE child, ZOR_NODE parent);

/* a vizier node between node and its children, and its removal */
ZOR_NODE ZorNodeVizierMake(ZOR_NODE node);
void ZorNodeVizierDelete(ZOR_NODE node);

void ZorNodeBypass(ZOR_NODE node);
void ZorNodeFlatten(ZOR_NODE node);
void ZorNodeMeetSplit(ZOR_NODE node, bool recursive);
void ZorNodeMeetMerge(ZOR_NODE node, bool recursive); /* unreached */

/* ==== Workload requirements ============================================== */

/* Every resource's workload requirements, from its required avoid
   unavailable times, limit busy times and limit workload monitors; the
   solution must have a matching */
void ZorSolnMatchingAddAllWorkloadRequirements(ZOR_SOLN soln);

/* ==== Resource invariant, demand disconnection, ejecting move ============ */

/* An atomic operation: a change bracketed by a mark, undone when it fails
   or, with check_invariant, when the matching's defect count grew */
void ZorAtomicOperationBegin(ZOR_SOLN soln, ZOR_MARK *mark,
  int *init_defect_count, bool check_invariant);
bool ZorAtomicOperationEnd(ZOR_SOLN soln, ZOR_MARK *mark,
  int *init_defect_count, bool check_invariant, bool success);

/* The demand monitors of every task and resource (of type rt, or of every
   type when rt is NULL) leave their group monitors; they stay attached */
void ZorDisconnectAllDemandMonitors(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt);

/* Moving task to r after unassigning whatever holds r at its times */
bool ZorTaskEjectingMoveResource(ZOR_TASK task, ZOR_RESOURCE r);
bool ZorTaskAssignedTimesIntersect(ZOR_TASK task, ZOR_TIME_GROUP tg);
bool ZorTaskUnAssignClashing(ZOR_TASK task, ZOR_RESOURCE r);

/* ==== Backoff ============================================================ */

/* A backoff rations an expensive operation: ask at each opportunity, and
   report the result of each one taken.  The type is stored as an int, so
   that a value outside the two is caught by the operations. */
typedef enum : int {
  ZOR_BACKOFF_NONE = 0,
  ZOR_BACKOFF_EXPONENTIAL = 1
} zor_backoff_type;

ZOR_BACKOFF ZorBackoffBegin(zor_backoff_type type);
bool ZorBackoffAcceptOpportunity(ZOR_BACKOFF bk);
void ZorBackoffResult(ZOR_BACKOFF bk, bool success);
void ZorBackoffEnd(ZOR_BACKOFF bk);
const char *ZorBackoffShowNextDecision(ZOR_BACKOFF bk); /* unreached */
void ZorBackoffDebug(ZOR_BACKOFF bk, int verbosity, int indent,
  FILE *fp);                   /* unreached */
void ZorBackoffTest(FILE *fp); /* unreached */

/* ==== Ejection-chain ejector ============================================= */

/* An augment function tries repairs of monitor m, each bracketed by
   ZorEjectorRepairBegin and ZorEjectorRepairEnd, and returns as soon as
   a repair end returns true.  The ejector ignores its result.  An
   on-success function is called with its argument when the repair it
   was given to ends a successful chain; its result is ignored too. */
typedef bool (*zor_augment_fn)(ZOR_EJECTOR ej, ZOR_MONITOR m);
typedef bool (*zor_repair_on_success_fn)(void *on_success_val);

/* Making, copying and deleting.  A copy is ready and holds the source's
   schedules and augment tables, but no declared types, statistics or
   cost limits. */
ZOR_EJECTOR ZorEjectorMakeBegin(void);
void ZorEjectorMajorScheduleBegin(ZOR_EJECTOR ej);
void ZorEjectorMinorScheduleAdd(ZOR_EJECTOR ej, int max_depth,
  bool may_revisit);
void ZorEjectorMajorScheduleEnd(ZOR_EJECTOR ej);
void ZorEjectorAddDefaultSchedules(ZOR_EJECTOR ej); /* unreached */
void ZorEjectorSetSchedulesFromString(ZOR_EJECTOR ej, const char *str);
void ZorEjectorAddAugment(ZOR_EJECTOR ej, zor_monitor_tag tag,
  zor_augment_fn fn, int augment_type);
void ZorEjectorAddGroupAugment(ZOR_EJECTOR ej, int sub_tag, zor_augment_fn fn,
  int augment_type);
void ZorEjectorAddAugmentType(ZOR_EJECTOR ej, int augment_type,
  const char *augment_label);
void ZorEjectorAddRepairType(ZOR_EJECTOR ej, int repair_type,
  const char *repair_label);
void ZorEjectorMakeEnd(ZOR_EJECTOR ej);
ZOR_EJECTOR ZorEjectorCopy(ZOR_EJECTOR ej);
void ZorEjectorDelete(ZOR_EJECTOR ej);

/* Schedules; a max_depth of INT_MAX stands for no depth limit */
int ZorEjectorMajorScheduleCount(ZOR_EJECTOR ej); /* unreached */
ZOR_EJECTOR_MAJOR_SCHEDULE ZorEjectorMajorSchedule(ZOR_EJECTOR ej,
  int i); /* unreached */
int ZorEjectorMajorScheduleMinorScheduleCount(
  ZOR_EJECTOR_MAJOR_SCHEDULE ejm); /* unreached */
ZOR_EJECTOR_MINOR_SCHEDULE ZorEjectorMajorScheduleMinorSchedule(
  ZOR_EJECTOR_MAJOR_SCHEDULE ejm, int i); /* unreached */
int ZorEjectorMinorScheduleMaxDepth(
  ZOR_EJECTOR_MINOR_SCHEDULE ejms); /* unreached */
bool ZorEjectorScheduleMayRevisit(
  ZOR_EJECTOR_MINOR_SCHEDULE ejms); /* unreached */

/* Solving: the passes over the start group monitor's defects */
void ZorEjectorSolveBegin(ZOR_EJECTOR ej, ZOR_GROUP_MONITOR start_gm,
  ZOR_GROUP_MONITOR continue_gm, ZOR_OPTIONS options);
void ZorEjectorAddMonitorCostLimit(ZOR_EJECTOR ej, ZOR_MONITOR m,
  zor_cost cost_limit); /* unreached */
void ZorEjectorAddMonitorCostLimitReducing(ZOR_EJECTOR ej, ZOR_MONITOR m);
int ZorEjectorMonitorCostLimitCount(ZOR_EJECTOR ej); /* unreached */
void ZorEjectorMonitorCostLimit(ZOR_EJECTOR ej, int i, ZOR_MONITOR *m,
  zor_cost *cost_limit, bool *reducing); /* unreached */
bool ZorEjectorSolveEnd(ZOR_EJECTOR ej);
bool ZorEjectorSolve(ZOR_EJECTOR ej, ZOR_GROUP_MONITOR start_gm,
  ZOR_GROUP_MONITOR continue_gm, ZOR_OPTIONS options); /* unreached */

/* What augment functions use while a solve runs */
ZOR_GROUP_MONITOR ZorEjectorStartGroupMonitor(ZOR_EJECTOR ej); /* unreached */
ZOR_GROUP_MONITOR ZorEjectorContinueGroupMonitor(
  ZOR_EJECTOR ej); /* unreached */
ZOR_OPTIONS ZorEjectorOptions(ZOR_EJECTOR ej);
ZOR_SOLN ZorEjectorSoln(ZOR_EJECTOR ej);
zor_cost ZorEjectorTargetCost(ZOR_EJECTOR ej); /* unreached */
ZOR_EJECTOR_MAJOR_SCHEDULE ZorEjectorCurrMajorSchedule(
  ZOR_EJECTOR ej); /* unreached */
ZOR_EJECTOR_MINOR_SCHEDULE ZorEjectorCurrMinorSchedule(
  ZOR_EJECTOR ej); /* unreached */
bool ZorEjectorCurrMayRevisit(ZOR_EJECTOR ej);
int ZorEjectorCurrDepth(ZOR_EJECTOR ej);
int ZorEjectorCurrAugmentCount(ZOR_EJECTOR ej);
void ZorEjectorRepairBegin(ZOR_EJECTOR ej);
bool ZorEjectorRepairEndLong(ZOR_EJECTOR ej, int repair_type, bool success,
  int max_subchains, bool save, zor_repair_on_success_fn on_success_fn,
  void *on_success_val);
bool ZorEjectorRepairEnd(ZOR_EJECTOR ej, int repair_type, bool success);

/* Statistics: improvements of the last solve, histograms over every
   successful chain so far, and repair counts by augment and repair type */
int ZorEjectorImprovementCount(ZOR_EJECTOR ej);                  /* unreached */
int ZorEjectorImprovementNumberOfRepairs(ZOR_EJECTOR ej, int i); /* unreached */
float ZorEjectorImprovementTime(ZOR_EJECTOR ej, int i);          /* unreached */
zor_cost ZorEjectorImprovementCost(ZOR_EJECTOR ej, int i);       /* unreached */
int ZorEjectorImprovementDefects(ZOR_EJECTOR ej, int i);         /* unreached */
zor_cost ZorEjectorInitCost(ZOR_EJECTOR ej);                     /* unreached */
int ZorEjectorInitDefects(ZOR_EJECTOR ej);                       /* unreached */

int ZorEjectorImprovementRepairHistoMax(ZOR_EJECTOR ej); /* unreached */
int ZorEjectorImprovementRepairHistoFrequency(ZOR_EJECTOR ej,
  int repair_count);                                           /* unreached */
int ZorEjectorImprovementRepairHistoTotal(ZOR_EJECTOR ej);     /* unreached */
float ZorEjectorImprovementRepairHistoAverage(ZOR_EJECTOR ej); /* unreached */
int ZorEjectorImprovementAugmentHistoMax(ZOR_EJECTOR ej);      /* unreached */
int ZorEjectorImprovementAugmentHistoFrequency(ZOR_EJECTOR ej,
  int augment_count);                                           /* unreached */
int ZorEjectorImprovementAugmentHistoTotal(ZOR_EJECTOR ej);     /* unreached */
float ZorEjectorImprovementAugmentHistoAverage(ZOR_EJECTOR ej); /* unreached */

int ZorEjectorTotalRepairs(ZOR_EJECTOR ej, int augment_type); /* unreached */
int ZorEjectorSuccessfulRepairs(ZOR_EJECTOR ej,
  int augment_type); /* unreached */
int ZorEjectorTotalRepairsByType(ZOR_EJECTOR ej, int augment_type,
  int repair_type); /* unreached */
int ZorEjectorSuccessfulRepairsByType(ZOR_EJECTOR ej, int augment_type,
  int repair_type); /* unreached */

/* Declared types and their labels, in declaration order; the labels are
   the ejector's own copies */
int ZorEjectorAugmentTypeCount(ZOR_EJECTOR ej);   /* unreached */
int ZorEjectorAugmentType(ZOR_EJECTOR ej, int i); /* unreached */
const char *ZorEjectorAugmentTypeLabel(ZOR_EJECTOR ej,
  int augment_type);                             /* unreached */
int ZorEjectorRepairTypeCount(ZOR_EJECTOR ej);   /* unreached */
int ZorEjectorRepairType(ZOR_EJECTOR ej, int i); /* unreached */
const char *ZorEjectorRepairTypeLabel(ZOR_EJECTOR ej,
  int repair_type); /* unreached */

/* ==== Ejection-chain monitor groups ====================================== */

/* Primary groups: prepare regroups the solution's monitors under the
   solution before a repair and adjusts some resource monitors; unprepare
   takes the groups down and undoes the adjustments */
void ZorEjectionChainPrepareMonitors(ZOR_SOLN soln);
void ZorEjectionChainUnPrepareMonitors(ZOR_SOLN soln);

/* Start groups and cost-limit groups; the caller deletes each with
   ZorGroupMonitorDelete */
ZOR_GROUP_MONITOR ZorNodeTimeRepairStartGroupMonitorMake(ZOR_NODE node);
ZOR_GROUP_MONITOR ZorLayerTimeRepairStartGroupMonitorMake(ZOR_LAYER layer);
ZOR_GROUP_MONITOR ZorLayerTimeRepairLongStartGroupMonitorMake(ZOR_LAYER layer);
ZOR_GROUP_MONITOR ZorTaskingStartGroupMonitorMake(ZOR_TASKING tasking);
ZOR_GROUP_MONITOR ZorGroupEventMonitors(ZOR_SOLN soln, zor_monitor_tag tag,
  int sub_tag);
ZOR_GROUP_MONITOR ZorAllDemandGroupMonitorMake(ZOR_SOLN soln);
void ZorGroupMonitorAddResourceMonitors(ZOR_GROUP_MONITOR g, ZOR_RESOURCE r);

/* ==== Ejection-chain augment functions =================================== */

/* Meet move tests: may meet start at t, judged against arg */
typedef bool (*zor_meet_move_fn)(ZOR_MEET meet, ZOR_TIME t, void *arg);
bool ZorInDomainMeetMoveFn(ZOR_MEET meet, ZOR_TIME t, void *arg);
bool ZorNotInDomainMeetMoveFn(ZOR_MEET meet, ZOR_TIME t, void *arg);
bool ZorIncreaseOverlapMeetMoveFn(ZOR_MEET meet, ZOR_TIME t, void *arg);
bool ZorDecreaseOverlapMeetMoveFn(ZOR_MEET meet, ZOR_TIME t, void *arg);
bool ZorLimitIdleMeetMoveFn(ZOR_MEET meet, ZOR_TIME t, void *arg);

bool ZorNodeIsVizier(ZOR_NODE node);
bool ZorTimeAugment(ZOR_EJECTOR ej, ZOR_MEET meet, bool allow_vizier,
  zor_meet_move_fn mm_fn, void *mm_arg, int kempe_mode, bool try_ejecting,
  bool try_basic, bool try_node_swaps);
bool ZorNodeSwapToSimilarNodeAugment(ZOR_EJECTOR ej, ZOR_NODE node);
bool ZorMergeMoveRepair(ZOR_EJECTOR ej, ZOR_MEET meet1, ZOR_MEET meet2,
  bool after);
bool ZorEjectingMeetAssignOrMoveRepair(ZOR_EJECTOR ej, ZOR_MEET meet,
  ZOR_MEET target_meet, int offset, bool *basic);
bool ZorBasicMeetAssignOrMoveRepair(ZOR_EJECTOR ej, ZOR_MEET meet,
  ZOR_MEET target_meet, int offset);

/* time side */
bool ZorDemandAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorDemandGroupAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorSplitEventsAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorSplitEventsGroupAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorAssignTimeAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorAssignTimeGroupAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorPreferTimesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorPreferTimesGroupAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorSpreadEventsAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorSpreadEventsGroupAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorOrderEventsAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorOrderEventsGroupAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);

/* resource side: task moves, the load of a resource within a time group,
   and the meet bound that confines a resource's meets to a time group */
bool ZorTaskAssignOrMove(ZOR_EJECTOR ej, ZOR_TASK task, ZOR_RESOURCE_GROUP rg);
bool ZorResourceOverloadAugment(ZOR_EJECTOR ej, ZOR_RESOURCE r,
  ZOR_TIME_GROUP tg);
bool ZorResourceUnderloadAugment(ZOR_EJECTOR ej, ZOR_RESOURCE r,
  ZOR_TIME_GROUP tg, int busy);
bool ZorMeetBoundRepair(ZOR_EJECTOR ej, ZOR_RESOURCE r, ZOR_TIME_GROUP tg,
  int repair_type);
bool ZorOneMeetOnly(ZOR_TIMETABLE_MONITOR tt, ZOR_TIME_GROUP tg, int durn);
bool ZorMeetBoundOnSuccess(void *meet_bound);
bool ZorSplitTasksUnassignOnSuccess(void *task_bound);
bool ZorAssignResourceAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorAssignResourceGroupAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorPreferResourcesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorPreferResourcesGroupAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorAvoidSplitAssignmentsAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorAvoidClashesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorAvoidClashesGroupAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorAvoidUnavailableTimesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorAvoidUnavailableTimesGroupAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorLimitIdleTimesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorLimitIdleTimesGroupAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorClusterBusyTimesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorClusterBusyTimesGroupAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorLimitBusyTimesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorLimitBusyTimesGroupAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorLimitWorkloadAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);
bool ZorLimitWorkloadGroupAugment(ZOR_EJECTOR ej, ZOR_MONITOR m);

/* The one kind of ejector the ejection-chain repairs use */
ZOR_EJECTOR ZorEjectionChainEjectorMake(ZOR_OPTIONS options);

#endif
