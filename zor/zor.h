/*
 * zor.h - the public interface of the Zor timetabling engine.
 *
 * The engine is a set of plain records handled through Zor... functions.
 * Records are opaque outside their own module: callers hold handles
 * (pointers to the records) and use the functions declared here.
 *
 * The base layer (assertions, growable arrays, strings and hash tables,
 * bit sets and the XML element tree) has headers of its own, included here.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 */
#ifndef ZOR_HEADER_FILE
#define ZOR_HEADER_FILE

#include <stdio.h>
#include <stdint.h>
#include <stdbool.h>

#include "zor/base/m.h"
#include "zor/base/lset.h"
#include "zor/base/yat.h"

/* ==== Base types, kinds and costs ======================================== */

/* The longest duration of an event or a meet, in times.  Readers refuse
   longer ones and meet bounds keep one time group per duration up to it;
   with it, sums of durations over an instance stay far inside an int. */
#define ZOR_MAX_DURATION 1000

/* Handles of the instance model's records and of solutions. */
typedef struct zor_archive_rec *ZOR_ARCHIVE;
typedef struct zor_archive_metadata_rec *ZOR_ARCHIVE_METADATA;
typedef struct zor_soln_group_rec *ZOR_SOLN_GROUP;
typedef struct zor_soln_group_metadata_rec *ZOR_SOLN_GROUP_METADATA;
typedef struct zor_instance_rec *ZOR_INSTANCE;
typedef struct zor_instance_metadata_rec *ZOR_INSTANCE_METADATA;
typedef struct zor_time_rec *ZOR_TIME;
typedef struct zor_time_group_rec *ZOR_TIME_GROUP;
typedef struct zor_time_group_nhood_rec *ZOR_TIME_GROUP_NHOOD;
typedef struct zor_resource_type_rec *ZOR_RESOURCE_TYPE;
typedef struct zor_resource_rec *ZOR_RESOURCE;
typedef struct zor_resource_group_rec *ZOR_RESOURCE_GROUP;
typedef struct zor_event_rec *ZOR_EVENT;
typedef struct zor_event_group_rec *ZOR_EVENT_GROUP;
typedef struct zor_event_resource_rec *ZOR_EVENT_RESOURCE;
typedef struct zor_event_resource_group_rec *ZOR_EVENT_RESOURCE_GROUP;
typedef struct zor_constraint_rec *ZOR_CONSTRAINT;
typedef struct zor_soln_rec *ZOR_SOLN;

/* The combined cost: hard cost times 2^32 plus soft cost. */
typedef int64_t zor_cost;

/* Handles of the records a solution owns. */
typedef struct zor_stats_timer_rec *ZOR_STATS_TIMER;
typedef struct zor_monitor_rec *ZOR_MONITOR;
typedef struct zor_group_monitor_rec *ZOR_GROUP_MONITOR;
typedef struct zor_monitor_link_rec *ZOR_MONITOR_LINK;
typedef struct zor_trace_rec *ZOR_TRACE;
typedef struct zor_meet_rec *ZOR_MEET;
typedef struct zor_meet_bound_rec *ZOR_MEET_BOUND;
typedef struct zor_task_rec *ZOR_TASK;
typedef struct zor_task_bound_rec *ZOR_TASK_BOUND;
typedef struct zor_tasking_rec *ZOR_TASKING;
typedef struct zor_node_rec *ZOR_NODE;
typedef struct zor_layer_rec *ZOR_LAYER;
typedef struct zor_zone_rec *ZOR_ZONE;
typedef struct zor_path_rec *ZOR_PATH;
typedef struct zor_mark_rec *ZOR_MARK;
typedef struct zor_matching_rec *ZOR_MATCHING;
typedef struct zor_matching_supply_chunk_rec *ZOR_MATCHING_SUPPLY_CHUNK;
typedef struct zor_evenness_handler_rec *ZOR_EVENNESS_HANDLER;
typedef struct zor_evenness_monitor_rec *ZOR_EVENNESS_MONITOR;
typedef struct zor_event_in_soln_rec *ZOR_EVENT_IN_SOLN;
typedef struct zor_event_resource_in_soln_rec *ZOR_EVENT_RESOURCE_IN_SOLN;
typedef struct zor_resource_in_soln_rec *ZOR_RESOURCE_IN_SOLN;
typedef struct zor_timetable_monitor_rec *ZOR_TIMETABLE_MONITOR;
typedef struct zor_time_group_monitor_rec *ZOR_TIME_GROUP_MONITOR;
typedef struct zor_matching_demand_chunk_rec *ZOR_MATCHING_DEMAND_CHUNK;
typedef struct zor_matching_supply_node_rec *ZOR_MATCHING_SUPPLY_NODE;
typedef struct zor_matching_hall_set_rec *ZOR_MATCHING_HALL_SET;
typedef struct zor_ordinary_demand_monitor_rec *ZOR_ORDINARY_DEMAND_MONITOR;
typedef struct zor_workload_demand_monitor_rec *ZOR_WORKLOAD_DEMAND_MONITOR;

/* Handles of the sixteen constraint kinds. A handle of any kind is also a
   handle of its common head (ZOR_CONSTRAINT): use the ZorFrom... upcasts
   and the checked ZorTo... downcasts below. */
typedef struct zor_assign_resource_constraint_rec
  *ZOR_ASSIGN_RESOURCE_CONSTRAINT;
typedef struct zor_assign_time_constraint_rec *ZOR_ASSIGN_TIME_CONSTRAINT;
typedef struct zor_split_events_constraint_rec *ZOR_SPLIT_EVENTS_CONSTRAINT;
typedef struct zor_distribute_split_events_constraint_rec
  *ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT;
typedef struct zor_prefer_resources_constraint_rec
  *ZOR_PREFER_RESOURCES_CONSTRAINT;
typedef struct zor_prefer_times_constraint_rec *ZOR_PREFER_TIMES_CONSTRAINT;
typedef struct zor_avoid_split_assignments_constraint_rec
  *ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT;
typedef struct zor_spread_events_constraint_rec *ZOR_SPREAD_EVENTS_CONSTRAINT;
typedef struct zor_link_events_constraint_rec *ZOR_LINK_EVENTS_CONSTRAINT;
typedef struct zor_order_events_constraint_rec *ZOR_ORDER_EVENTS_CONSTRAINT;
typedef struct zor_avoid_clashes_constraint_rec *ZOR_AVOID_CLASHES_CONSTRAINT;
typedef struct zor_avoid_unavailable_times_constraint_rec
  *ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT;
typedef struct zor_limit_idle_times_constraint_rec
  *ZOR_LIMIT_IDLE_TIMES_CONSTRAINT;
typedef struct zor_cluster_busy_times_constraint_rec
  *ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT;
typedef struct zor_limit_busy_times_constraint_rec
  *ZOR_LIMIT_BUSY_TIMES_CONSTRAINT;
typedef struct zor_limit_workload_constraint_rec *ZOR_LIMIT_WORKLOAD_CONSTRAINT;

/* Handles of the monitors of the event constraint kinds (tags 0 to 9);
   each is also a ZOR_MONITOR (cast the handle). */
typedef struct zor_assign_resource_monitor_rec *ZOR_ASSIGN_RESOURCE_MONITOR;
typedef struct zor_assign_time_monitor_rec *ZOR_ASSIGN_TIME_MONITOR;
typedef struct zor_split_events_monitor_rec *ZOR_SPLIT_EVENTS_MONITOR;
typedef struct zor_distribute_split_events_monitor_rec
  *ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR;
typedef struct zor_prefer_resources_monitor_rec *ZOR_PREFER_RESOURCES_MONITOR;
typedef struct zor_prefer_times_monitor_rec *ZOR_PREFER_TIMES_MONITOR;
typedef struct zor_avoid_split_assignments_monitor_rec
  *ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR;
typedef struct zor_spread_events_monitor_rec *ZOR_SPREAD_EVENTS_MONITOR;
typedef struct zor_link_events_monitor_rec *ZOR_LINK_EVENTS_MONITOR;
typedef struct zor_order_events_monitor_rec *ZOR_ORDER_EVENTS_MONITOR;

/* Handles of the monitors of the resource constraint kinds (tags 10 to
   15); each is also a ZOR_MONITOR (cast the handle). */
typedef struct zor_avoid_clashes_monitor_rec *ZOR_AVOID_CLASHES_MONITOR;
typedef struct zor_avoid_unavailable_times_monitor_rec
  *ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR;
typedef struct zor_limit_idle_times_monitor_rec *ZOR_LIMIT_IDLE_TIMES_MONITOR;
typedef struct zor_cluster_busy_times_monitor_rec
  *ZOR_CLUSTER_BUSY_TIMES_MONITOR;
typedef struct zor_limit_busy_times_monitor_rec *ZOR_LIMIT_BUSY_TIMES_MONITOR;
typedef struct zor_limit_workload_monitor_rec *ZOR_LIMIT_WORKLOAD_MONITOR;

/* The time spread of a spread events constraint and its limited groups. */
typedef struct zor_time_spread_rec *ZOR_TIME_SPREAD;
typedef struct zor_limited_time_group_rec *ZOR_LIMITED_TIME_GROUP;

/* who made a time group */
typedef enum {
  ZOR_TIME_GROUP_TYPE_FULL = 0,
  ZOR_TIME_GROUP_TYPE_EMPTY = 1,
  ZOR_TIME_GROUP_TYPE_SINGLETON = 2,
  ZOR_TIME_GROUP_TYPE_USER = 3,
  ZOR_TIME_GROUP_TYPE_NEIGHBOUR = 4,
  ZOR_TIME_GROUP_TYPE_DERIVED = 5,
  ZOR_TIME_GROUP_TYPE_SOLN = 6
} zor_time_group_type;

/* the XHSTT element of a time group; engine-made groups are ORDINARY */
typedef enum {
  ZOR_TIME_GROUP_KIND_ORDINARY = 0,
  ZOR_TIME_GROUP_KIND_WEEK = 1,
  ZOR_TIME_GROUP_KIND_DAY = 2
} zor_time_group_kind;

/* the sixteen constraint kinds, in XHSTT order: 0 to 9 restrict events,
   10 to 15 restrict resources */
typedef enum {
  ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG = 0,
  ZOR_ASSIGN_TIME_CONSTRAINT_TAG = 1,
  ZOR_SPLIT_EVENTS_CONSTRAINT_TAG = 2,
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG = 3,
  ZOR_PREFER_RESOURCES_CONSTRAINT_TAG = 4,
  ZOR_PREFER_TIMES_CONSTRAINT_TAG = 5,
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG = 6,
  ZOR_SPREAD_EVENTS_CONSTRAINT_TAG = 7,
  ZOR_LINK_EVENTS_CONSTRAINT_TAG = 8,
  ZOR_ORDER_EVENTS_CONSTRAINT_TAG = 9,
  ZOR_AVOID_CLASHES_CONSTRAINT_TAG = 10,
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG = 11,
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG = 12,
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG = 13,
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG = 14,
  ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG = 15
} zor_constraint_tag;

/* how a constraint turns a deviation into a cost */
typedef enum {
  ZOR_STEP_COST_FUNCTION = 0,
  ZOR_LINEAR_COST_FUNCTION = 1,
  ZOR_QUADRATIC_COST_FUNCTION = 2
} zor_cost_function;

/* Origin of a resource group */
typedef enum {
  ZOR_RESOURCE_GROUP_TYPE_FULL = 0,
  ZOR_RESOURCE_GROUP_TYPE_EMPTY = 1,
  ZOR_RESOURCE_GROUP_TYPE_SINGLETON = 2,
  ZOR_RESOURCE_GROUP_TYPE_USER = 3,
  ZOR_RESOURCE_GROUP_TYPE_INFERRED_PARTITION = 4,
  ZOR_RESOURCE_GROUP_TYPE_DERIVED = 5,
  ZOR_RESOURCE_GROUP_TYPE_SOLN = 6
} zor_resource_group_type;

/* Origin of an event group */
typedef enum {
  ZOR_EVENT_GROUP_TYPE_FULL = 0,
  ZOR_EVENT_GROUP_TYPE_EMPTY = 1,
  ZOR_EVENT_GROUP_TYPE_SINGLETON = 2,
  ZOR_EVENT_GROUP_TYPE_USER = 3,
  ZOR_EVENT_GROUP_TYPE_SOLN = 4
} zor_event_group_type;

/* XHSTT kind of an event group: Course or EventGroup */
typedef enum {
  ZOR_EVENT_GROUP_KIND_COURSE = 0,
  ZOR_EVENT_GROUP_KIND_ORDINARY = 1
} zor_event_group_kind;

/* The kinds of monitors; 0 .. 15 equal the constraint tags. */
typedef enum {
  ZOR_ASSIGN_RESOURCE_MONITOR_TAG = 0,
  ZOR_ASSIGN_TIME_MONITOR_TAG = 1,
  ZOR_SPLIT_EVENTS_MONITOR_TAG = 2,
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG = 3,
  ZOR_PREFER_RESOURCES_MONITOR_TAG = 4,
  ZOR_PREFER_TIMES_MONITOR_TAG = 5,
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG = 6,
  ZOR_SPREAD_EVENTS_MONITOR_TAG = 7,
  ZOR_LINK_EVENTS_MONITOR_TAG = 8,
  ZOR_ORDER_EVENTS_MONITOR_TAG = 9,
  ZOR_AVOID_CLASHES_MONITOR_TAG = 10,
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG = 11,
  ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG = 12,
  ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG = 13,
  ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG = 14,
  ZOR_LIMIT_WORKLOAD_MONITOR_TAG = 15,
  ZOR_TIMETABLE_MONITOR_TAG = 16,
  ZOR_TIME_GROUP_MONITOR_TAG = 17,
  ZOR_ORDINARY_DEMAND_MONITOR_TAG = 18,
  ZOR_WORKLOAD_DEMAND_MONITOR_TAG = 19,
  ZOR_EVENNESS_MONITOR_TAG = 20,
  ZOR_GROUP_MONITOR_TAG = 21
} zor_monitor_tag;

/* How meets and tasks describe their demand to the resource matching:
   the meet's own time domain or its root meet's supply, and the task's
   own resource domain or its root task's. Solutions use type 3. */
typedef enum {
  ZOR_MATCHING_OWN_MEET_OWN_TASK = 0,
  ZOR_MATCHING_ROOT_MEET_OWN_TASK = 1,
  ZOR_MATCHING_OWN_MEET_ROOT_TASK = 2,
  ZOR_MATCHING_ROOT_MEET_ROOT_TASK = 3
} zor_matching_type;

/* Combined costs: hard * 2^32 + soft. */
zor_cost ZorCost(int hard, int soft);
int ZorHardCost(zor_cost cost);
int ZorSoftCost(zor_cost cost);

/* Comparing and showing combined costs; ZorCostCmp is negative when c1 is
   the cheaper. */
int ZorCostCmp(zor_cost c1, zor_cost c2);
double ZorCostShow(zor_cost c);

/* Wall-clock timer (gettimeofday). */
ZOR_STATS_TIMER ZorStatsTimerMake(void);
void ZorStatsTimerReset(ZOR_STATS_TIMER st);
float ZorStatsTimerNow(ZOR_STATS_TIMER st);
ZOR_STATS_TIMER ZorStatsTimerCopy(ZOR_STATS_TIMER st);
void ZorStatsTimerDelete(ZOR_STATS_TIMER st);

/* ==== Instances: times, resources, events and constraints ================ */

/* ---- instances ---------------------------------------------------------- */

/* Id and text arguments are stored, not copied: they must live as long as
   the record (the XHSTT readers hand over texts taken out of the tree). */
ZOR_INSTANCE ZorInstanceMakeBegin(const char *id, ZOR_INSTANCE_METADATA md);
void ZorInstanceMakeEnd(ZOR_INSTANCE ins, bool infer_resource_partitions);
bool ZorInstanceComplete(ZOR_INSTANCE ins);
void ZorInstanceSetBack(ZOR_INSTANCE ins, void *back); /* unreached */
void *ZorInstanceBack(ZOR_INSTANCE ins);               /* unreached */
const char *ZorInstanceId(ZOR_INSTANCE ins);
const char *ZorInstanceName(ZOR_INSTANCE ins);
ZOR_INSTANCE_METADATA ZorInstanceMetaData(ZOR_INSTANCE ins); /* unreached */
void ZorInstanceSetMetaData(ZOR_INSTANCE ins, ZOR_INSTANCE_METADATA md);
void ZorInstanceAddArchive(ZOR_INSTANCE ins, ZOR_ARCHIVE archive);
void ZorInstanceDeleteArchive(ZOR_INSTANCE ins,
  ZOR_ARCHIVE archive);                                  /* unreached */
int ZorInstanceArchiveCount(ZOR_INSTANCE ins);           /* unreached */
ZOR_ARCHIVE ZorInstanceArchive(ZOR_INSTANCE ins, int i); /* unreached */

/* queries; a Retrieve leaves its out-parameter meaningless on false */
int ZorInstanceTimeGroupCount(ZOR_INSTANCE ins);
ZOR_TIME_GROUP ZorInstanceTimeGroup(ZOR_INSTANCE ins, int i);
bool ZorInstanceRetrieveTimeGroup(ZOR_INSTANCE ins, const char *id,
  ZOR_TIME_GROUP *tg);
ZOR_TIME_GROUP ZorInstanceEmptyTimeGroup(ZOR_INSTANCE ins);
ZOR_TIME_GROUP ZorInstanceFullTimeGroup(ZOR_INSTANCE ins);
ZOR_TIME_GROUP ZorInstanceFullTimeGroupInternal(
  ZOR_INSTANCE ins); /* unreached */
ZOR_TIME_GROUP_NHOOD ZorInstanceSingletonTimeGroupNeighbourhood(
  ZOR_INSTANCE ins); /* unreached */
int ZorInstanceTimeCount(ZOR_INSTANCE ins);
ZOR_TIME ZorInstanceTime(ZOR_INSTANCE ins, int i);
bool ZorInstanceRetrieveTime(ZOR_INSTANCE ins, const char *id, ZOR_TIME *t);
int ZorInstanceResourceTypeCount(ZOR_INSTANCE ins);
ZOR_RESOURCE_TYPE ZorInstanceResourceType(ZOR_INSTANCE ins, int i);
bool ZorInstanceRetrieveResourceType(ZOR_INSTANCE ins, const char *id,
  ZOR_RESOURCE_TYPE *rt);
int ZorInstancePartitionCount(ZOR_INSTANCE ins);
ZOR_RESOURCE_GROUP ZorInstancePartition(ZOR_INSTANCE ins, int i);
bool ZorInstanceRetrieveResourceGroup(ZOR_INSTANCE ins, const char *id,
  ZOR_RESOURCE_GROUP *rg);
int ZorInstanceResourceCount(ZOR_INSTANCE ins);
ZOR_RESOURCE ZorInstanceResource(ZOR_INSTANCE ins, int i);
bool ZorInstanceRetrieveResource(ZOR_INSTANCE ins, const char *id,
  ZOR_RESOURCE *r);
int ZorInstanceEventGroupCount(ZOR_INSTANCE ins);
ZOR_EVENT_GROUP ZorInstanceEventGroup(ZOR_INSTANCE ins, int i);
bool ZorInstanceRetrieveEventGroup(ZOR_INSTANCE ins, const char *id,
  ZOR_EVENT_GROUP *eg);
ZOR_EVENT_GROUP ZorInstanceFullEventGroup(ZOR_INSTANCE ins);
ZOR_EVENT_GROUP ZorInstanceEmptyEventGroup(ZOR_INSTANCE ins); /* unreached */
int ZorInstanceEventCount(ZOR_INSTANCE ins);
ZOR_EVENT ZorInstanceEvent(ZOR_INSTANCE ins, int i);
bool ZorInstanceRetrieveEvent(ZOR_INSTANCE ins, const char *id, ZOR_EVENT *e);
MArrayT<ZOR_EVENT> *ZorInstanceEventsArray(ZOR_INSTANCE ins); /* unreached */
int ZorInstanceMaxEventDuration(ZOR_INSTANCE ins);            /* unreached */
int ZorInstanceEventResourceCount(ZOR_INSTANCE ins);
ZOR_EVENT_RESOURCE ZorInstanceEventResource(ZOR_INSTANCE ins, int i);
int ZorInstanceConstraintCount(ZOR_INSTANCE ins);
ZOR_CONSTRAINT ZorInstanceConstraint(ZOR_INSTANCE ins, int i);
bool ZorInstanceRetrieveConstraint(ZOR_INSTANCE ins, const char *id,
  ZOR_CONSTRAINT *c);
/* tag is a zor_constraint_tag (0 .. 15); filled on first use, after
   ZorInstanceMakeEnd, from one thread */
int ZorInstanceConstraintDensityCount(ZOR_INSTANCE ins,
  int tag); /* unreached */
int ZorInstanceConstraintDensityTotal(ZOR_INSTANCE ins,
  int tag); /* unreached */

/* XHSTT */
bool ZorInstanceMakeFromYat(YatElt elt, bool infer_resource_partitions,
  ZOR_INSTANCE *ins, YatErrorRecord *ke);
void ZorInstanceWrite(ZOR_INSTANCE ins, YatFile kf);

/* instance metadata; remarks may be NULL */
ZOR_INSTANCE_METADATA ZorInstanceMetaDataMake(const char *name,
  const char *contributor, const char *date, const char *country,
  const char *description, const char *remarks);
const char *ZorInstanceMetaDataName(ZOR_INSTANCE_METADATA md); /* unreached */
const char *ZorInstanceMetaDataContributor(
  ZOR_INSTANCE_METADATA md);                                   /* unreached */
const char *ZorInstanceMetaDataDate(ZOR_INSTANCE_METADATA md); /* unreached */
const char *ZorInstanceMetaDataCountry(
  ZOR_INSTANCE_METADATA md); /* unreached */
const char *ZorInstanceMetaDataDescription(
  ZOR_INSTANCE_METADATA md); /* unreached */
const char *ZorInstanceMetaDataRemarks(
  ZOR_INSTANCE_METADATA md); /* unreached */
bool ZorInstanceMetaDataMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorInstanceMetaDataWrite(ZOR_INSTANCE_METADATA md, YatFile kf);

/* ---- times -------------------------------------------------------------- */

bool ZorTimeMake(ZOR_INSTANCE ins, const char *id, const char *name,
  bool break_after, ZOR_TIME *t);
void ZorTimeSetBack(ZOR_TIME t, void *back); /* unreached */
void *ZorTimeBack(ZOR_TIME t);               /* unreached */
ZOR_INSTANCE ZorTimeInstance(ZOR_TIME t);    /* unreached */
const char *ZorTimeId(ZOR_TIME t);
const char *ZorTimeName(ZOR_TIME t);
bool ZorTimeBreakAfter(ZOR_TIME t); /* unreached */
int ZorTimeIndex(ZOR_TIME t);
ZOR_TIME_GROUP ZorTimeSingletonTimeGroup(ZOR_TIME t);
bool ZorTimeHasNeighbour(ZOR_TIME t, int d);
ZOR_TIME ZorTimeNeighbour(ZOR_TIME t, int d);
bool ZorTimeLE(ZOR_TIME t1, int d1, ZOR_TIME t2, int d2); /* unreached */
bool ZorTimeLT(ZOR_TIME t1, int d1, ZOR_TIME t2, int d2); /* unreached */
bool ZorTimeGT(ZOR_TIME t1, int d1, ZOR_TIME t2, int d2); /* unreached */
bool ZorTimeGE(ZOR_TIME t1, int d1, ZOR_TIME t2, int d2); /* unreached */
bool ZorTimeEQ(ZOR_TIME t1, int d1, ZOR_TIME t2, int d2); /* unreached */
bool ZorTimeNE(ZOR_TIME t1, int d1, ZOR_TIME t2, int d2); /* unreached */
int ZorTimeIntervalsOverlap(ZOR_TIME t1, int dur1, ZOR_TIME t2, int dur2);
bool ZorTimeIntervalsOverlapInterval(ZOR_TIME t1, int dur1, ZOR_TIME t2,
  int dur2, ZOR_TIME *t, int *len); /* unreached */
bool ZorTimeMakeFromYat(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke);
void ZorTimeWrite(ZOR_TIME t, YatFile kf);

/* ---- time groups -------------------------------------------------------- */

bool ZorTimeGroupMake(ZOR_INSTANCE ins, zor_time_group_kind kind,
  const char *id, const char *name, ZOR_TIME_GROUP *tg);
void ZorTimeGroupAddTime(ZOR_TIME_GROUP tg, ZOR_TIME t);
void ZorTimeGroupSubTime(ZOR_TIME_GROUP tg, ZOR_TIME t);       /* unreached */
void ZorTimeGroupUnion(ZOR_TIME_GROUP tg, ZOR_TIME_GROUP tg2); /* unreached */
void ZorTimeGroupIntersect(ZOR_TIME_GROUP tg,
  ZOR_TIME_GROUP tg2); /* unreached */
void ZorTimeGroupDifference(ZOR_TIME_GROUP tg,
  ZOR_TIME_GROUP tg2);                                   /* unreached */
void ZorTimeGroupSetBack(ZOR_TIME_GROUP tg, void *back); /* unreached */
void *ZorTimeGroupBack(ZOR_TIME_GROUP tg);               /* unreached */
ZOR_INSTANCE ZorTimeGroupInstance(ZOR_TIME_GROUP tg);    /* unreached */
zor_time_group_type ZorTimeGroupType(ZOR_TIME_GROUP tg); /* unreached */
zor_time_group_kind ZorTimeGroupKind(ZOR_TIME_GROUP tg);
const char *ZorTimeGroupId(ZOR_TIME_GROUP tg);
const char *ZorTimeGroupName(ZOR_TIME_GROUP tg);
int ZorTimeGroupTimeCount(ZOR_TIME_GROUP tg);
ZOR_TIME ZorTimeGroupTime(ZOR_TIME_GROUP tg, int i);
bool ZorTimeGroupContainsIndex(ZOR_TIME_GROUP tg, int index);
bool ZorTimeGroupContains(ZOR_TIME_GROUP tg, ZOR_TIME t);
bool ZorTimeGroupEqual(ZOR_TIME_GROUP tg1, ZOR_TIME_GROUP tg2);
bool ZorTimeGroupSubset(ZOR_TIME_GROUP tg1, ZOR_TIME_GROUP tg2);
bool ZorTimeGroupDisjoint(ZOR_TIME_GROUP tg1, ZOR_TIME_GROUP tg2);
bool ZorTimeGroupIsCompact(ZOR_TIME_GROUP tg);
int ZorTimeGroupOverlap(ZOR_TIME_GROUP tg, ZOR_TIME t, int dur);
ZOR_TIME_GROUP ZorTimeGroupNeighbour(ZOR_TIME_GROUP tg, int d);
bool ZorTimeGroupDomainsAllowAssignment(ZOR_TIME_GROUP tg1, ZOR_TIME_GROUP tg2,
  int d);
int ZorTimeGroupTimePos(ZOR_TIME_GROUP tg, int index);
MArrayT<int16_t> *ZorTimeGroupTimeIndexes(ZOR_TIME_GROUP tg);
LSet ZorTimeGroupTimeSet(ZOR_TIME_GROUP tg);
bool ZorTimeGroupMakeFromYat(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke);
void ZorTimeGroupWrite(ZOR_TIME_GROUP tg, YatFile kf);
void ZorTimeGroupPrintTimes(ZOR_TIME_GROUP tg, FILE *fp);
void ZorTimeGroupDebug(ZOR_TIME_GROUP tg, int verbosity, int indent, FILE *fp);

/* Texts given to the constructors (Ids, names) are kept, not copied, and
   live as long as the instance; texts returned are borrowed from it. */

/* Resource types */
bool ZorResourceTypeMake(ZOR_INSTANCE ins, const char *id, const char *name,
  bool has_partitions, ZOR_RESOURCE_TYPE *rt);
void ZorResourceTypeSetBack(ZOR_RESOURCE_TYPE rt, void *back); /* unreached */
void *ZorResourceTypeBack(ZOR_RESOURCE_TYPE rt);               /* unreached */
ZOR_INSTANCE ZorResourceTypeInstance(ZOR_RESOURCE_TYPE rt);
int ZorResourceTypeIndex(ZOR_RESOURCE_TYPE rt);
const char *ZorResourceTypeId(ZOR_RESOURCE_TYPE rt);
const char *ZorResourceTypeName(ZOR_RESOURCE_TYPE rt);
bool ZorResourceTypeHasPartitions(ZOR_RESOURCE_TYPE rt);
int ZorResourceTypeResourceGroupCount(ZOR_RESOURCE_TYPE rt);
ZOR_RESOURCE_GROUP ZorResourceTypeResourceGroup(ZOR_RESOURCE_TYPE rt, int i);
bool ZorResourceTypeRetrieveResourceGroup(ZOR_RESOURCE_TYPE rt, const char *id,
  ZOR_RESOURCE_GROUP *rg);
int ZorResourceTypePartitionCount(ZOR_RESOURCE_TYPE rt);
ZOR_RESOURCE_GROUP ZorResourceTypePartition(ZOR_RESOURCE_TYPE rt, int i);
ZOR_RESOURCE_GROUP ZorResourceTypeFullResourceGroup(ZOR_RESOURCE_TYPE rt);
ZOR_RESOURCE_GROUP ZorResourceTypeEmptyResourceGroup(
  ZOR_RESOURCE_TYPE rt); /* unreached */
int ZorResourceTypeResourceCount(ZOR_RESOURCE_TYPE rt);
ZOR_RESOURCE ZorResourceTypeResource(ZOR_RESOURCE_TYPE rt, int i);
bool ZorResourceTypeRetrieveResource(ZOR_RESOURCE_TYPE rt, const char *id,
  ZOR_RESOURCE *r);
bool ZorResourceTypeDemandIsAllPreassigned(ZOR_RESOURCE_TYPE rt);
void ZorResourceTypeDemandNotAllPreassigned(ZOR_RESOURCE_TYPE rt);
void ZorResourceTypeIncrementAvoidSplitAssignmentsCount(ZOR_RESOURCE_TYPE rt);
int ZorResourceTypeAvoidSplitAssignmentsCount(ZOR_RESOURCE_TYPE rt);
void ZorResourceTypeAddResourceGroup(ZOR_RESOURCE_TYPE rt,
  ZOR_RESOURCE_GROUP rg);
void ZorResourceTypeAddPartition(ZOR_RESOURCE_TYPE rt, ZOR_RESOURCE_GROUP rg);
void ZorResourceTypeAddResource(ZOR_RESOURCE_TYPE rt, ZOR_RESOURCE r);
void ZorResourceTypeFinalize(ZOR_RESOURCE_TYPE rt);
void ZorResourceTypeInferPartitions(ZOR_RESOURCE_TYPE rt);
bool ZorResourceTypeMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorResourceTypeWrite(ZOR_RESOURCE_TYPE rt, YatFile kf);
void ZorResourceTypeWriteResourceGroups(ZOR_RESOURCE_TYPE rt, YatFile kf);
void ZorResourceTypeWriteResources(ZOR_RESOURCE_TYPE rt, YatFile kf);

/* Resources */
bool ZorResourceMake(ZOR_RESOURCE_TYPE rt, const char *id, const char *name,
  ZOR_RESOURCE_GROUP partition, ZOR_RESOURCE *r);
void ZorResourceSetBack(ZOR_RESOURCE r, void *back); /* unreached */
void *ZorResourceBack(ZOR_RESOURCE r);               /* unreached */
ZOR_INSTANCE ZorResourceInstance(ZOR_RESOURCE r);
int ZorResourceInstanceIndex(ZOR_RESOURCE r);
ZOR_RESOURCE_TYPE ZorResourceResourceType(ZOR_RESOURCE r);
int ZorResourceResourceTypeIndex(ZOR_RESOURCE r); /* index in its type */
const char *ZorResourceId(ZOR_RESOURCE r);
const char *ZorResourceName(ZOR_RESOURCE r);
ZOR_RESOURCE_GROUP ZorResourcePartition(ZOR_RESOURCE r);
ZOR_RESOURCE_GROUP ZorResourceSingletonResourceGroup(ZOR_RESOURCE r);
void ZorResourceSetPartition(ZOR_RESOURCE r, ZOR_RESOURCE_GROUP rg);
void ZorResourceAddUserResourceGroup(ZOR_RESOURCE r, ZOR_RESOURCE_GROUP rg);
/* the user groups holding r, in the order their member arrays were built */
int ZorResourceUserResourceGroupCount(ZOR_RESOURCE r); /* unreached */
ZOR_RESOURCE_GROUP ZorResourceUserResourceGroup(ZOR_RESOURCE r,
  int i); /* unreached */
void ZorResourceAddPreassignedEventResource(ZOR_RESOURCE r,
  ZOR_EVENT_RESOURCE er);
int ZorResourcePreassignedEventResourceCount(ZOR_RESOURCE r);
ZOR_EVENT_RESOURCE ZorResourcePreassignedEventResource(ZOR_RESOURCE r, int i);
int ZorResourceLayerEventCount(ZOR_RESOURCE r);
ZOR_EVENT ZorResourceLayerEvent(ZOR_RESOURCE r, int i);
int ZorResourceLayerDuration(ZOR_RESOURCE r);
void ZorResourceAddConstraint(ZOR_RESOURCE r, ZOR_CONSTRAINT c);
int ZorResourceConstraintCount(ZOR_RESOURCE r);              /* unreached */
ZOR_CONSTRAINT ZorResourceConstraint(ZOR_RESOURCE r, int i); /* unreached */
bool ZorResourceHasAvoidClashesConstraint(ZOR_RESOURCE r, zor_cost cost);
int ZorResourcePreassignedEventsDuration(ZOR_RESOURCE r, zor_cost cost);
bool ZorResourceSimilar(ZOR_RESOURCE r1, ZOR_RESOURCE r2);
void ZorResourceFinalize(ZOR_RESOURCE r);
ZOR_TIME_GROUP ZorResourceHardUnavailableTimeGroup(ZOR_RESOURCE r);
ZOR_TIME_GROUP ZorResourceHardAndSoftUnavailableTimeGroup(ZOR_RESOURCE r);
bool ZorResourceMakeFromYat(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke);
void ZorResourceWrite(ZOR_RESOURCE r, YatFile kf);
void ZorResourceDebug(ZOR_RESOURCE r, int verbosity, int indent, FILE *fp);

/* Resource groups */
bool ZorResourceGroupMake(ZOR_RESOURCE_TYPE rt, const char *id,
  const char *name, bool is_partition, ZOR_RESOURCE_GROUP *rg);
void ZorResourceGroupAddResource(ZOR_RESOURCE_GROUP rg, ZOR_RESOURCE r);
void ZorResourceGroupSubResource(ZOR_RESOURCE_GROUP rg,
  ZOR_RESOURCE r); /* unreached */
void ZorResourceGroupUnion(ZOR_RESOURCE_GROUP rg,
  ZOR_RESOURCE_GROUP rg2); /* unreached */
void ZorResourceGroupIntersect(ZOR_RESOURCE_GROUP rg,
  ZOR_RESOURCE_GROUP rg2); /* unreached */
void ZorResourceGroupDifference(ZOR_RESOURCE_GROUP rg,
  ZOR_RESOURCE_GROUP rg2);                                       /* unreached */
void ZorResourceGroupSetBack(ZOR_RESOURCE_GROUP rg, void *back); /* unreached */
void *ZorResourceGroupBack(ZOR_RESOURCE_GROUP rg);               /* unreached */
zor_resource_group_type ZorResourceGroupType(ZOR_RESOURCE_GROUP rg);
ZOR_RESOURCE_TYPE ZorResourceGroupResourceType(ZOR_RESOURCE_GROUP rg);
ZOR_INSTANCE ZorResourceGroupInstance(ZOR_RESOURCE_GROUP rg); /* unreached */
const char *ZorResourceGroupId(ZOR_RESOURCE_GROUP rg);
const char *ZorResourceGroupName(ZOR_RESOURCE_GROUP rg); /* unreached */
bool ZorResourceGroupIsPartition(ZOR_RESOURCE_GROUP rg);
int ZorResourceGroupPartitionIndex(ZOR_RESOURCE_GROUP rg);
ZOR_RESOURCE_GROUP ZorResourceGroupPartition(ZOR_RESOURCE_GROUP rg);
int ZorResourceGroupResourceCount(ZOR_RESOURCE_GROUP rg);
ZOR_RESOURCE ZorResourceGroupResource(ZOR_RESOURCE_GROUP rg, int i);
bool ZorResourceGroupContains(ZOR_RESOURCE_GROUP rg, ZOR_RESOURCE r);
bool ZorResourceGroupEqual(ZOR_RESOURCE_GROUP rg1, ZOR_RESOURCE_GROUP rg2);
bool ZorResourceGroupSubset(ZOR_RESOURCE_GROUP rg1, ZOR_RESOURCE_GROUP rg2);
bool ZorResourceGroupDisjoint(ZOR_RESOURCE_GROUP rg1, ZOR_RESOURCE_GROUP rg2);
void ZorResourceGroupDeclarePartition(ZOR_RESOURCE_GROUP rg);
bool ZorResourceGroupPartitionAdmissible(ZOR_RESOURCE_GROUP rg);
/* the member array (instance resource indexes, increasing) as last built,
   owned by the group; and the group's set */
MArray(int16_t) * ZorResourceGroupResourceIndexes(ZOR_RESOURCE_GROUP rg);
LSet ZorResourceGroupResourceSet(ZOR_RESOURCE_GROUP rg);
bool ZorResourceGroupMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorResourceGroupWrite(ZOR_RESOURCE_GROUP rg, YatFile kf);
void ZorResourceGroupDebug(ZOR_RESOURCE_GROUP rg, int verbosity, int indent,
  FILE *fp);

/* Texts given to the constructors (Ids, names, colours, roles) are kept,
   not copied, and live as long as the instance; texts returned are
   borrowed from it. */

/* Events */
bool ZorEventMake(ZOR_INSTANCE ins, const char *id, const char *name,
  const char *color, int duration, int workload, ZOR_TIME preassigned_time,
  ZOR_EVENT *e);
void ZorEventSetBack(ZOR_EVENT e, void *back); /* unreached */
void *ZorEventBack(ZOR_EVENT e);               /* unreached */
ZOR_INSTANCE ZorEventInstance(ZOR_EVENT e);
const char *ZorEventId(ZOR_EVENT e);
const char *ZorEventName(ZOR_EVENT e);
const char *ZorEventColor(ZOR_EVENT e); /* unreached */
int ZorEventDuration(ZOR_EVENT e);
int ZorEventWorkload(ZOR_EVENT e);
ZOR_TIME ZorEventPreassignedTime(ZOR_EVENT e);
int ZorEventIndex(ZOR_EVENT e);
ZOR_EVENT_GROUP ZorEventSingletonEventGroup(ZOR_EVENT e);
int ZorEventDemand(ZOR_EVENT e); /* unreached */
void ZorEventAddEventResource(ZOR_EVENT e, ZOR_EVENT_RESOURCE er, int *index);
int ZorEventResourceCount(ZOR_EVENT e);
ZOR_EVENT_RESOURCE ZorEventResource(ZOR_EVENT e, int i);
bool ZorEventRetrieveEventResource(ZOR_EVENT e, const char *role,
  ZOR_EVENT_RESOURCE *er);
void ZorEventAddEventResourceGroup(ZOR_EVENT e, ZOR_EVENT_RESOURCE_GROUP erg);
int ZorEventResourceGroupCount(ZOR_EVENT e); /* unreached */
ZOR_EVENT_RESOURCE_GROUP ZorEventResourceGroup(ZOR_EVENT e,
  int i); /* unreached */
void ZorEventAddUserEventGroup(ZOR_EVENT e, ZOR_EVENT_GROUP eg);
/* the user groups holding e, in the order their member arrays were built */
int ZorEventUserEventGroupCount(ZOR_EVENT e);               /* unreached */
ZOR_EVENT_GROUP ZorEventUserEventGroup(ZOR_EVENT e, int i); /* unreached */
void ZorEventAddConstraint(ZOR_EVENT e, ZOR_CONSTRAINT c);
int ZorEventConstraintCount(ZOR_EVENT e);
ZOR_CONSTRAINT ZorEventConstraint(ZOR_EVENT e, int i);
void ZorEventFinalize(ZOR_EVENT e);
void ZorEventPartitionSetAdmissible(ZOR_EVENT e);
bool ZorEventPartitionAdmissible(ZOR_EVENT e);
bool ZorEventPartitionSimilar(ZOR_EVENT e1, ZOR_EVENT e2,
  MArray(ZOR_RESOURCE_GROUP) * scratch1, MArray(ZOR_RESOURCE_GROUP) * scratch2);
bool ZorEventSimilar(ZOR_EVENT e1, ZOR_EVENT e2);              /* unreached */
bool ZorEventMergeable(ZOR_EVENT e1, ZOR_EVENT e2, int slack); /* unreached */
bool ZorEventSharePreassignedResource(ZOR_EVENT e1, ZOR_EVENT e2,
  ZOR_RESOURCE *r); /* unreached */
bool ZorEventMakeFromYat(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke);
void ZorEventWrite(ZOR_EVENT e, YatFile kf);
void ZorEventDebug(ZOR_EVENT e, int verbosity, int indent, FILE *fp);

/* Event groups */
bool ZorEventGroupMake(ZOR_INSTANCE ins, zor_event_group_kind kind,
  const char *id, const char *name, ZOR_EVENT_GROUP *eg);
void ZorEventGroupAddEvent(ZOR_EVENT_GROUP eg, ZOR_EVENT e);
void ZorEventGroupSubEvent(ZOR_EVENT_GROUP eg, ZOR_EVENT e); /* unreached */
void ZorEventGroupUnion(ZOR_EVENT_GROUP eg,
  ZOR_EVENT_GROUP eg2); /* unreached */
void ZorEventGroupIntersect(ZOR_EVENT_GROUP eg,
  ZOR_EVENT_GROUP eg2); /* unreached */
void ZorEventGroupDifference(ZOR_EVENT_GROUP eg,
  ZOR_EVENT_GROUP eg2);                                     /* unreached */
void ZorEventGroupSetBack(ZOR_EVENT_GROUP eg, void *back);  /* unreached */
void *ZorEventGroupBack(ZOR_EVENT_GROUP eg);                /* unreached */
ZOR_INSTANCE ZorEventGroupInstance(ZOR_EVENT_GROUP eg);     /* unreached */
zor_event_group_type ZorEventGroupType(ZOR_EVENT_GROUP eg); /* origin */
zor_event_group_kind ZorEventGroupKind(ZOR_EVENT_GROUP eg); /* unreached */
const char *ZorEventGroupId(ZOR_EVENT_GROUP eg);
const char *ZorEventGroupName(ZOR_EVENT_GROUP eg);
int ZorEventGroupEventCount(ZOR_EVENT_GROUP eg);
ZOR_EVENT ZorEventGroupEvent(ZOR_EVENT_GROUP eg, int i);
bool ZorEventGroupContains(ZOR_EVENT_GROUP eg, ZOR_EVENT e); /* unreached */
bool ZorEventGroupEqual(ZOR_EVENT_GROUP eg1, ZOR_EVENT_GROUP eg2);
bool ZorEventGroupSubset(ZOR_EVENT_GROUP eg1,
  ZOR_EVENT_GROUP eg2); /* unreached */
bool ZorEventGroupDisjoint(ZOR_EVENT_GROUP eg1,
  ZOR_EVENT_GROUP eg2); /* unreached */
/* the group's set of event indexes */
LSet ZorEventGroupEventSet(ZOR_EVENT_GROUP eg); /* unreached */
void ZorEventGroupAddConstraint(ZOR_EVENT_GROUP eg, ZOR_CONSTRAINT c);
int ZorEventGroupConstraintCount(ZOR_EVENT_GROUP eg); /* unreached */
ZOR_CONSTRAINT ZorEventGroupConstraint(ZOR_EVENT_GROUP eg,
  int i); /* unreached */
bool ZorEventGroupMakeFromYat(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke);
void ZorEventGroupWrite(ZOR_EVENT_GROUP eg, YatFile kf);
void ZorEventGroupDebug(ZOR_EVENT_GROUP eg, int verbosity, int indent,
  FILE *fp); /* unreached */

/* Event resources */
bool ZorEventResourceMake(ZOR_EVENT e, ZOR_RESOURCE_TYPE rt,
  ZOR_RESOURCE preassigned_resource, const char *role, int workload,
  ZOR_EVENT_RESOURCE *er);
void ZorEventResourceSetBack(ZOR_EVENT_RESOURCE er, void *back); /* unreached */
void *ZorEventResourceBack(ZOR_EVENT_RESOURCE er);               /* unreached */
ZOR_EVENT ZorEventResourceEvent(ZOR_EVENT_RESOURCE er);
ZOR_RESOURCE_TYPE ZorEventResourceResourceType(ZOR_EVENT_RESOURCE er);
ZOR_RESOURCE ZorEventResourcePreassignedResource(ZOR_EVENT_RESOURCE er);
const char *ZorEventResourceRole(ZOR_EVENT_RESOURCE er);
int ZorEventResourceWorkload(ZOR_EVENT_RESOURCE er);
int ZorEventResourceEventIndex(ZOR_EVENT_RESOURCE er);
int ZorEventResourceInstanceIndex(ZOR_EVENT_RESOURCE er);
ZOR_INSTANCE ZorEventResourceInstance(ZOR_EVENT_RESOURCE er);
void ZorEventResourceSetEventResourceGroup(ZOR_EVENT_RESOURCE er,
  ZOR_EVENT_RESOURCE_GROUP erg);
ZOR_EVENT_RESOURCE_GROUP ZorEventResourceEventResourceGroup(
  ZOR_EVENT_RESOURCE er);
void ZorEventResourceAddConstraint(ZOR_EVENT_RESOURCE er, ZOR_CONSTRAINT c,
  int eg_index);
int ZorEventResourceConstraintCount(ZOR_EVENT_RESOURCE er);
ZOR_CONSTRAINT ZorEventResourceConstraint(ZOR_EVENT_RESOURCE er, int i);
int ZorEventResourceConstraintEventGroupIndex(ZOR_EVENT_RESOURCE er,
  int i); /* unreached */
void ZorEventResourceFinalize(ZOR_EVENT_RESOURCE er);
ZOR_RESOURCE_GROUP ZorEventResourceHardDomain(ZOR_EVENT_RESOURCE er);
ZOR_RESOURCE_GROUP ZorEventResourceHardAndSoftDomain(
  ZOR_EVENT_RESOURCE er); /* unreached */
bool ZorEventResourceMakeFromYat(YatElt elt, ZOR_EVENT e, YatErrorRecord *ke);
void ZorEventResourceWrite(ZOR_EVENT_RESOURCE er, YatFile kf);
void ZorEventResourceDebug(ZOR_EVENT_RESOURCE er, int verbosity, int indent,
  FILE *fp);

/* Event resource groups */
ZOR_EVENT_RESOURCE_GROUP ZorEventResourceGroupMake(ZOR_EVENT e,
  ZOR_RESOURCE_GROUP rg);
ZOR_EVENT ZorEventResourceGroupEvent(
  ZOR_EVENT_RESOURCE_GROUP erg); /* unreached */
ZOR_RESOURCE_GROUP ZorEventResourceGroupResourceGroup(
  ZOR_EVENT_RESOURCE_GROUP erg);
void ZorEventResourceGroupDebug(ZOR_EVENT_RESOURCE_GROUP erg, int verbosity,
  int indent, FILE *fp); /* unreached */

/* The common head of every constraint. */
void ZorConstraintSetBack(ZOR_CONSTRAINT c, void *back); /* unreached */
void *ZorConstraintBack(ZOR_CONSTRAINT c);               /* unreached */
ZOR_INSTANCE ZorConstraintInstance(ZOR_CONSTRAINT c);    /* unreached */
const char *ZorConstraintId(ZOR_CONSTRAINT c);
const char *ZorConstraintName(ZOR_CONSTRAINT c); /* unreached */
bool ZorConstraintRequired(ZOR_CONSTRAINT c);
int ZorConstraintWeight(ZOR_CONSTRAINT c);
zor_cost ZorConstraintCombinedWeight(ZOR_CONSTRAINT c);
zor_cost_function ZorConstraintCostFunction(ZOR_CONSTRAINT c);
int ZorConstraintIndex(ZOR_CONSTRAINT c);
zor_constraint_tag ZorConstraintTag(ZOR_CONSTRAINT c);
zor_cost ZorConstraintCost(ZOR_CONSTRAINT c, int dev);
const char *ZorConstraintTagShow(zor_constraint_tag tag);
const char *ZorConstraintTagShowSpaced(zor_constraint_tag tag); /* unreached */
zor_constraint_tag ZorStringToConstraintTag(const char *str);
const char *ZorCostFunctionShow(zor_cost_function cf);
void ZorConstraintDebug(ZOR_CONSTRAINT c, int verbosity, int indent,
  FILE *fp); /* unreached */

/* Upcasts (no check) and downcasts (abort on a wrong tag). */
ZOR_CONSTRAINT ZorFromAssignResourceConstraint(
  ZOR_ASSIGN_RESOURCE_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromAssignTimeConstraint(ZOR_ASSIGN_TIME_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromSplitEventsConstraint(ZOR_SPLIT_EVENTS_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromDistributeSplitEventsConstraint(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromPreferResourcesConstraint(
  ZOR_PREFER_RESOURCES_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromPreferTimesConstraint(ZOR_PREFER_TIMES_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromAvoidSplitAssignmentsConstraint(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromSpreadEventsConstraint(ZOR_SPREAD_EVENTS_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromLinkEventsConstraint(ZOR_LINK_EVENTS_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromOrderEventsConstraint(ZOR_ORDER_EVENTS_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromAvoidClashesConstraint(ZOR_AVOID_CLASHES_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromAvoidUnavailableTimesConstraint(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromLimitIdleTimesConstraint(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromClusterBusyTimesConstraint(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromLimitBusyTimesConstraint(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c);
ZOR_CONSTRAINT ZorFromLimitWorkloadConstraint(ZOR_LIMIT_WORKLOAD_CONSTRAINT c);

ZOR_ASSIGN_RESOURCE_CONSTRAINT ZorToAssignResourceConstraint(ZOR_CONSTRAINT c);
ZOR_ASSIGN_TIME_CONSTRAINT ZorToAssignTimeConstraint(ZOR_CONSTRAINT c);
ZOR_SPLIT_EVENTS_CONSTRAINT ZorToSplitEventsConstraint(ZOR_CONSTRAINT c);
ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT ZorToDistributeSplitEventsConstraint(
  ZOR_CONSTRAINT c);
ZOR_PREFER_RESOURCES_CONSTRAINT ZorToPreferResourcesConstraint(
  ZOR_CONSTRAINT c);
ZOR_PREFER_TIMES_CONSTRAINT ZorToPreferTimesConstraint(ZOR_CONSTRAINT c);
ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT ZorToAvoidSplitAssignmentsConstraint(
  ZOR_CONSTRAINT c);
ZOR_SPREAD_EVENTS_CONSTRAINT ZorToSpreadEventsConstraint(ZOR_CONSTRAINT c);
ZOR_LINK_EVENTS_CONSTRAINT ZorToLinkEventsConstraint(ZOR_CONSTRAINT c);
ZOR_ORDER_EVENTS_CONSTRAINT ZorToOrderEventsConstraint(ZOR_CONSTRAINT c);
ZOR_AVOID_CLASHES_CONSTRAINT ZorToAvoidClashesConstraint(ZOR_CONSTRAINT c);
ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT ZorToAvoidUnavailableTimesConstraint(
  ZOR_CONSTRAINT c);
ZOR_LIMIT_IDLE_TIMES_CONSTRAINT ZorToLimitIdleTimesConstraint(ZOR_CONSTRAINT c);
ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT ZorToClusterBusyTimesConstraint(
  ZOR_CONSTRAINT c);
ZOR_LIMIT_BUSY_TIMES_CONSTRAINT ZorToLimitBusyTimesConstraint(ZOR_CONSTRAINT c);
ZOR_LIMIT_WORKLOAD_CONSTRAINT ZorToLimitWorkloadConstraint(ZOR_CONSTRAINT c);

/* Dispatch by tag. */
void ZorConstraintFinalize(ZOR_CONSTRAINT c);
int ZorConstraintDensityCount(ZOR_CONSTRAINT c); /* unreached */
int ZorConstraintAppliesToCount(ZOR_CONSTRAINT c);
bool ZorConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke);
void ZorConstraintWrite(ZOR_CONSTRAINT c, YatFile kf);

/* Reading and writing what every constraint element shares. */
bool ZorConstraintCheckYat(YatElt elt, char **id, char **name, bool *required,
  int *weight, zor_cost_function *cost_function, YatErrorRecord *ke);
bool ZorConstraintAddTimeGroupsFromYat(ZOR_CONSTRAINT c, YatElt elt,
  YatErrorRecord *ke);
bool ZorConstraintAddTimesFromYat(ZOR_CONSTRAINT c, YatElt elt,
  YatErrorRecord *ke);
bool ZorConstraintAddResourceGroupsFromYat(ZOR_CONSTRAINT c, YatElt elt,
  YatErrorRecord *ke);
bool ZorConstraintAddResourcesFromYat(ZOR_CONSTRAINT c, YatElt elt,
  YatErrorRecord *ke);
bool ZorConstraintAddEventGroupsFromYat(ZOR_CONSTRAINT c, YatElt elt,
  YatErrorRecord *ke);
bool ZorConstraintAddEventsFromYat(ZOR_CONSTRAINT c, YatElt elt,
  YatErrorRecord *ke);
void ZorConstraintWriteCommonFields(ZOR_CONSTRAINT c, YatFile kf);

/* Assign resource constraints (points of application: event resources). */
bool ZorAssignResourceConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  const char *role, ZOR_ASSIGN_RESOURCE_CONSTRAINT *c);
const char *ZorAssignResourceConstraintRole(ZOR_ASSIGN_RESOURCE_CONSTRAINT c);
void ZorAssignResourceConstraintAddEvent(ZOR_ASSIGN_RESOURCE_CONSTRAINT c,
  ZOR_EVENT e);
void ZorAssignResourceConstraintAddEventGroup(ZOR_ASSIGN_RESOURCE_CONSTRAINT c,
  ZOR_EVENT_GROUP eg);
void ZorAssignResourceConstraintAddEventResource(
  ZOR_ASSIGN_RESOURCE_CONSTRAINT c, ZOR_EVENT_RESOURCE er);
int ZorAssignResourceConstraintEventCount(ZOR_ASSIGN_RESOURCE_CONSTRAINT c);
ZOR_EVENT ZorAssignResourceConstraintEvent(ZOR_ASSIGN_RESOURCE_CONSTRAINT c,
  int i);
int ZorAssignResourceConstraintEventGroupCount(
  ZOR_ASSIGN_RESOURCE_CONSTRAINT c);
ZOR_EVENT_GROUP ZorAssignResourceConstraintEventGroup(
  ZOR_ASSIGN_RESOURCE_CONSTRAINT c, int i);
int ZorAssignResourceConstraintEventResourceCount(
  ZOR_ASSIGN_RESOURCE_CONSTRAINT c);
ZOR_EVENT_RESOURCE ZorAssignResourceConstraintEventResource(
  ZOR_ASSIGN_RESOURCE_CONSTRAINT c, int i);
int ZorAssignResourceConstraintAppliesToCount(ZOR_ASSIGN_RESOURCE_CONSTRAINT c);
int ZorAssignResourceConstraintDensityCount(ZOR_ASSIGN_RESOURCE_CONSTRAINT c);
void ZorAssignResourceConstraintFinalize(
  ZOR_ASSIGN_RESOURCE_CONSTRAINT c); /* unreached */
bool ZorAssignResourceConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorAssignResourceConstraintWrite(ZOR_ASSIGN_RESOURCE_CONSTRAINT c,
  YatFile kf);

/* Assign time constraints (points of application: events). */
bool ZorAssignTimeConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  ZOR_ASSIGN_TIME_CONSTRAINT *c);
void ZorAssignTimeConstraintAddEvent(ZOR_ASSIGN_TIME_CONSTRAINT c, ZOR_EVENT e);
void ZorAssignTimeConstraintAddEventGroup(ZOR_ASSIGN_TIME_CONSTRAINT c,
  ZOR_EVENT_GROUP eg);
int ZorAssignTimeConstraintEventCount(ZOR_ASSIGN_TIME_CONSTRAINT c);
ZOR_EVENT ZorAssignTimeConstraintEvent(ZOR_ASSIGN_TIME_CONSTRAINT c, int i);
int ZorAssignTimeConstraintEventGroupCount(ZOR_ASSIGN_TIME_CONSTRAINT c);
ZOR_EVENT_GROUP ZorAssignTimeConstraintEventGroup(ZOR_ASSIGN_TIME_CONSTRAINT c,
  int i);
int ZorAssignTimeConstraintAppliesToCount(ZOR_ASSIGN_TIME_CONSTRAINT c);
int ZorAssignTimeConstraintDensityCount(ZOR_ASSIGN_TIME_CONSTRAINT c);
void ZorAssignTimeConstraintFinalize(
  ZOR_ASSIGN_TIME_CONSTRAINT c); /* unreached */
bool ZorAssignTimeConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorAssignTimeConstraintWrite(ZOR_ASSIGN_TIME_CONSTRAINT c, YatFile kf);

/* Split events constraints. */
bool ZorSplitEventsConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  int min_duration, int max_duration, int min_amount, int max_amount,
  ZOR_SPLIT_EVENTS_CONSTRAINT *c);
void ZorSplitEventsConstraintAddEvent(ZOR_SPLIT_EVENTS_CONSTRAINT c,
  ZOR_EVENT e);
void ZorSplitEventsConstraintAddEventGroup(ZOR_SPLIT_EVENTS_CONSTRAINT c,
  ZOR_EVENT_GROUP eg);
int ZorSplitEventsConstraintMinDuration(ZOR_SPLIT_EVENTS_CONSTRAINT c);
int ZorSplitEventsConstraintMaxDuration(ZOR_SPLIT_EVENTS_CONSTRAINT c);
int ZorSplitEventsConstraintMinAmount(ZOR_SPLIT_EVENTS_CONSTRAINT c);
int ZorSplitEventsConstraintMaxAmount(ZOR_SPLIT_EVENTS_CONSTRAINT c);
int ZorSplitEventsConstraintEventCount(ZOR_SPLIT_EVENTS_CONSTRAINT c);
ZOR_EVENT ZorSplitEventsConstraintEvent(ZOR_SPLIT_EVENTS_CONSTRAINT c, int i);
int ZorSplitEventsConstraintEventGroupCount(ZOR_SPLIT_EVENTS_CONSTRAINT c);
ZOR_EVENT_GROUP ZorSplitEventsConstraintEventGroup(
  ZOR_SPLIT_EVENTS_CONSTRAINT c, int i);
int ZorSplitEventsConstraintAppliesToCount(ZOR_SPLIT_EVENTS_CONSTRAINT c);
int ZorSplitEventsConstraintDensityCount(ZOR_SPLIT_EVENTS_CONSTRAINT c);
void ZorSplitEventsConstraintFinalize(
  ZOR_SPLIT_EVENTS_CONSTRAINT c); /* unreached */
bool ZorSplitEventsConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorSplitEventsConstraintWrite(ZOR_SPLIT_EVENTS_CONSTRAINT c, YatFile kf);
void ZorSplitEventsConstraintDebug(ZOR_SPLIT_EVENTS_CONSTRAINT c, int verbosity,
  int indent, FILE *fp); /* unreached */

/* Distribute split events constraints. */
bool ZorDistributeSplitEventsConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  int duration, int minimum, int maximum,
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT *c);
void ZorDistributeSplitEventsConstraintAddEvent(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c, ZOR_EVENT e);
void ZorDistributeSplitEventsConstraintAddEventGroup(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c, ZOR_EVENT_GROUP eg);
int ZorDistributeSplitEventsConstraintDuration(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c);
int ZorDistributeSplitEventsConstraintMinimum(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c);
int ZorDistributeSplitEventsConstraintMaximum(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c);
int ZorDistributeSplitEventsConstraintEventCount(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c);
ZOR_EVENT ZorDistributeSplitEventsConstraintEvent(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c, int i);
int ZorDistributeSplitEventsConstraintEventGroupCount(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c);
ZOR_EVENT_GROUP ZorDistributeSplitEventsConstraintEventGroup(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c, int i);
int ZorDistributeSplitEventsConstraintAppliesToCount(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c);
int ZorDistributeSplitEventsConstraintDensityCount(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c);
void ZorDistributeSplitEventsConstraintFinalize(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c); /* unreached */
bool ZorDistributeSplitEventsConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorDistributeSplitEventsConstraintWrite(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c, YatFile kf);
void ZorDistributeSplitEventsConstraintDebug(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c, int verbosity, int indent,
  FILE *fp); /* unreached */

/* Prefer resources constraints. ZorPreferResourcesConstraintEventCount and
   ZorPreferResourcesConstraintEvent list only the directly named events
   that apply (have an unpreassigned event resource of the role). */
bool ZorPreferResourcesConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  const char *role, ZOR_PREFER_RESOURCES_CONSTRAINT *c);
const char *ZorPreferResourcesConstraintRole(ZOR_PREFER_RESOURCES_CONSTRAINT c);
bool ZorPreferResourcesConstraintAddResourceGroup(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, ZOR_RESOURCE_GROUP rg);
bool ZorPreferResourcesConstraintAddResource(ZOR_PREFER_RESOURCES_CONSTRAINT c,
  ZOR_RESOURCE r);
bool ZorPreferResourcesConstraintAddEventResource(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, ZOR_EVENT_RESOURCE er);
bool ZorPreferResourcesConstraintAddEvent(ZOR_PREFER_RESOURCES_CONSTRAINT c,
  ZOR_EVENT e);
bool ZorPreferResourcesConstraintAddEventGroup(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, ZOR_EVENT_GROUP eg, ZOR_EVENT *e);
int ZorPreferResourcesConstraintEventCount(ZOR_PREFER_RESOURCES_CONSTRAINT c);
ZOR_EVENT ZorPreferResourcesConstraintEvent(ZOR_PREFER_RESOURCES_CONSTRAINT c,
  int i);
int ZorPreferResourcesConstraintEventGroupCount(
  ZOR_PREFER_RESOURCES_CONSTRAINT c);
ZOR_EVENT_GROUP ZorPreferResourcesConstraintEventGroup(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, int i);
int ZorPreferResourcesConstraintEventResourceCount(
  ZOR_PREFER_RESOURCES_CONSTRAINT c);
ZOR_EVENT_RESOURCE ZorPreferResourcesConstraintEventResource(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, int i);
int ZorPreferResourcesConstraintResourceGroupCount(
  ZOR_PREFER_RESOURCES_CONSTRAINT c);
ZOR_RESOURCE_GROUP ZorPreferResourcesConstraintResourceGroup(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, int i);
int ZorPreferResourcesConstraintResourceCount(
  ZOR_PREFER_RESOURCES_CONSTRAINT c);
ZOR_RESOURCE ZorPreferResourcesConstraintResource(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, int i);
ZOR_RESOURCE_GROUP ZorPreferResourcesConstraintDomain(
  ZOR_PREFER_RESOURCES_CONSTRAINT c);
int ZorPreferResourcesConstraintAppliesToCount(
  ZOR_PREFER_RESOURCES_CONSTRAINT c);
int ZorPreferResourcesConstraintDensityCount(ZOR_PREFER_RESOURCES_CONSTRAINT c);
void ZorPreferResourcesConstraintFinalize(ZOR_PREFER_RESOURCES_CONSTRAINT c);
bool ZorPreferResourcesConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorPreferResourcesConstraintWrite(ZOR_PREFER_RESOURCES_CONSTRAINT c,
  YatFile kf);

/* Prefer times constraints. */
bool ZorPreferTimesConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  int duration, ZOR_PREFER_TIMES_CONSTRAINT *c);
void ZorPreferTimesConstraintAddEvent(ZOR_PREFER_TIMES_CONSTRAINT c,
  ZOR_EVENT e);
void ZorPreferTimesConstraintAddEventGroup(ZOR_PREFER_TIMES_CONSTRAINT c,
  ZOR_EVENT_GROUP eg);
void ZorPreferTimesConstraintAddTimeGroup(ZOR_PREFER_TIMES_CONSTRAINT c,
  ZOR_TIME_GROUP tg);
void ZorPreferTimesConstraintAddTime(ZOR_PREFER_TIMES_CONSTRAINT c, ZOR_TIME t);
int ZorPreferTimesConstraintEventCount(ZOR_PREFER_TIMES_CONSTRAINT c);
ZOR_EVENT ZorPreferTimesConstraintEvent(ZOR_PREFER_TIMES_CONSTRAINT c, int i);
int ZorPreferTimesConstraintEventGroupCount(ZOR_PREFER_TIMES_CONSTRAINT c);
ZOR_EVENT_GROUP ZorPreferTimesConstraintEventGroup(
  ZOR_PREFER_TIMES_CONSTRAINT c, int i);
int ZorPreferTimesConstraintTimeGroupCount(ZOR_PREFER_TIMES_CONSTRAINT c);
ZOR_TIME_GROUP ZorPreferTimesConstraintTimeGroup(ZOR_PREFER_TIMES_CONSTRAINT c,
  int i);
int ZorPreferTimesConstraintTimeCount(ZOR_PREFER_TIMES_CONSTRAINT c);
ZOR_TIME ZorPreferTimesConstraintTime(ZOR_PREFER_TIMES_CONSTRAINT c, int i);
ZOR_TIME_GROUP ZorPreferTimesConstraintDomain(ZOR_PREFER_TIMES_CONSTRAINT c);
int ZorPreferTimesConstraintDuration(ZOR_PREFER_TIMES_CONSTRAINT c);
int ZorPreferTimesConstraintAppliesToCount(ZOR_PREFER_TIMES_CONSTRAINT c);
int ZorPreferTimesConstraintDensityCount(ZOR_PREFER_TIMES_CONSTRAINT c);
void ZorPreferTimesConstraintFinalize(ZOR_PREFER_TIMES_CONSTRAINT c);
bool ZorPreferTimesConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorPreferTimesConstraintWrite(ZOR_PREFER_TIMES_CONSTRAINT c, YatFile kf);

/* Avoid split assignments constraints (points: event groups, each with
   the event resources of the role of its events). */
bool ZorAvoidSplitAssignmentsConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  const char *role, ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT *c);
const char *ZorAvoidSplitAssignmentsConstraintRole(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c);
bool ZorAvoidSplitAssignmentsConstraintAddEventGroup(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, ZOR_EVENT_GROUP eg, ZOR_EVENT *e);
void ZorAvoidSplitAssignmentsConstraintAddEventResource(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, int i, ZOR_EVENT_RESOURCE er);
int ZorAvoidSplitAssignmentsConstraintEventGroupCount(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c);
ZOR_EVENT_GROUP ZorAvoidSplitAssignmentsConstraintEventGroup(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, int i);
int ZorAvoidSplitAssignmentsConstraintEventResourceCount(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, int i);
ZOR_EVENT_RESOURCE ZorAvoidSplitAssignmentsConstraintEventResource(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, int i, int j);
int ZorAvoidSplitAssignmentsConstraintAppliesToCount(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c);
int ZorAvoidSplitAssignmentsConstraintDensityCount(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c);
void ZorAvoidSplitAssignmentsConstraintFinalize(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c); /* unreached */
bool ZorAvoidSplitAssignmentsConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorAvoidSplitAssignmentsConstraintWrite(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, YatFile kf);

/* Time spreads and limited time groups. */
ZOR_TIME_SPREAD ZorTimeSpreadMake(ZOR_INSTANCE ins);
void ZorTimeSpreadAddLimitedTimeGroup(ZOR_TIME_SPREAD ts,
  ZOR_LIMITED_TIME_GROUP ltg);
int ZorTimeSpreadLimitedTimeGroupCount(ZOR_TIME_SPREAD ts);
ZOR_LIMITED_TIME_GROUP ZorTimeSpreadLimitedTimeGroup(ZOR_TIME_SPREAD ts, int i);
bool ZorTimeSpreadTimeGroupsDisjoint(ZOR_TIME_SPREAD ts);
bool ZorTimeSpreadCoversWholeCycle(ZOR_TIME_SPREAD ts);
ZOR_LIMITED_TIME_GROUP ZorLimitedTimeGroupMake(ZOR_TIME_GROUP tg, int minimum,
  int maximum);
ZOR_TIME_GROUP ZorLimitedTimeGroupTimeGroup(ZOR_LIMITED_TIME_GROUP ltg);
int ZorLimitedTimeGroupMinimum(ZOR_LIMITED_TIME_GROUP ltg);
int ZorLimitedTimeGroupMaximum(ZOR_LIMITED_TIME_GROUP ltg);

/* Spread events constraints. */
bool ZorSpreadEventsConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  ZOR_TIME_SPREAD ts, ZOR_SPREAD_EVENTS_CONSTRAINT *c);
void ZorSpreadEventsConstraintAddEventGroup(ZOR_SPREAD_EVENTS_CONSTRAINT c,
  ZOR_EVENT_GROUP eg);
ZOR_TIME_SPREAD ZorSpreadEventsConstraintTimeSpread(
  ZOR_SPREAD_EVENTS_CONSTRAINT c);
int ZorSpreadEventsConstraintEventGroupCount(ZOR_SPREAD_EVENTS_CONSTRAINT c);
ZOR_EVENT_GROUP ZorSpreadEventsConstraintEventGroup(
  ZOR_SPREAD_EVENTS_CONSTRAINT c, int i);
int ZorSpreadEventsConstraintAppliesToCount(ZOR_SPREAD_EVENTS_CONSTRAINT c);
int ZorSpreadEventsConstraintDensityCount(ZOR_SPREAD_EVENTS_CONSTRAINT c);
void ZorSpreadEventsConstraintFinalize(ZOR_SPREAD_EVENTS_CONSTRAINT c);
bool ZorSpreadEventsConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorSpreadEventsConstraintWrite(ZOR_SPREAD_EVENTS_CONSTRAINT c, YatFile kf);
void ZorSpreadEventsConstraintDebug(ZOR_SPREAD_EVENTS_CONSTRAINT c,
  int verbosity, int indent, FILE *fp); /* unreached */

/* Link events constraints. */
bool ZorLinkEventsConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  ZOR_LINK_EVENTS_CONSTRAINT *c);
void ZorLinkEventsConstraintAddEventGroup(ZOR_LINK_EVENTS_CONSTRAINT c,
  ZOR_EVENT_GROUP eg);
int ZorLinkEventsConstraintEventGroupCount(ZOR_LINK_EVENTS_CONSTRAINT c);
ZOR_EVENT_GROUP ZorLinkEventsConstraintEventGroup(ZOR_LINK_EVENTS_CONSTRAINT c,
  int i);
int ZorLinkEventsConstraintAppliesToCount(ZOR_LINK_EVENTS_CONSTRAINT c);
int ZorLinkEventsConstraintDensityCount(ZOR_LINK_EVENTS_CONSTRAINT c);
void ZorLinkEventsConstraintFinalize(
  ZOR_LINK_EVENTS_CONSTRAINT c); /* unreached */
bool ZorLinkEventsConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorLinkEventsConstraintWrite(ZOR_LINK_EVENTS_CONSTRAINT c, YatFile kf);

/* Order events constraints (points: ordered pairs of events). */
bool ZorOrderEventsConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  ZOR_ORDER_EVENTS_CONSTRAINT *c);
void ZorOrderEventsConstraintAddEventPair(ZOR_ORDER_EVENTS_CONSTRAINT c,
  ZOR_EVENT first_event, ZOR_EVENT second_event, int min_separation,
  int max_separation);
int ZorOrderEventsConstraintEventPairCount(ZOR_ORDER_EVENTS_CONSTRAINT c);
ZOR_EVENT ZorOrderEventsConstraintFirstEvent(ZOR_ORDER_EVENTS_CONSTRAINT c,
  int i);
ZOR_EVENT ZorOrderEventsConstraintSecondEvent(ZOR_ORDER_EVENTS_CONSTRAINT c,
  int i);
int ZorOrderEventsConstraintMinSeparation(ZOR_ORDER_EVENTS_CONSTRAINT c, int i);
int ZorOrderEventsConstraintMaxSeparation(ZOR_ORDER_EVENTS_CONSTRAINT c, int i);
int ZorOrderEventsConstraintAppliesToCount(ZOR_ORDER_EVENTS_CONSTRAINT c);
int ZorOrderEventsConstraintDensityCount(ZOR_ORDER_EVENTS_CONSTRAINT c);
void ZorOrderEventsConstraintFinalize(
  ZOR_ORDER_EVENTS_CONSTRAINT c); /* unreached */
bool ZorOrderEventsConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorOrderEventsConstraintWrite(ZOR_ORDER_EVENTS_CONSTRAINT c, YatFile kf);

/* Avoid clashes constraints (points of application: resources). */
bool ZorAvoidClashesConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  ZOR_AVOID_CLASHES_CONSTRAINT *c);
void ZorAvoidClashesConstraintAddResourceGroup(ZOR_AVOID_CLASHES_CONSTRAINT c,
  ZOR_RESOURCE_GROUP rg);
void ZorAvoidClashesConstraintAddResource(ZOR_AVOID_CLASHES_CONSTRAINT c,
  ZOR_RESOURCE r);
int ZorAvoidClashesConstraintResourceGroupCount(ZOR_AVOID_CLASHES_CONSTRAINT c);
ZOR_RESOURCE_GROUP ZorAvoidClashesConstraintResourceGroup(
  ZOR_AVOID_CLASHES_CONSTRAINT c, int i);
int ZorAvoidClashesConstraintResourceCount(ZOR_AVOID_CLASHES_CONSTRAINT c);
ZOR_RESOURCE ZorAvoidClashesConstraintResource(ZOR_AVOID_CLASHES_CONSTRAINT c,
  int i);
int ZorAvoidClashesConstraintAppliesToCount(ZOR_AVOID_CLASHES_CONSTRAINT c);
int ZorAvoidClashesConstraintDensityCount(ZOR_AVOID_CLASHES_CONSTRAINT c);
void ZorAvoidClashesConstraintFinalize(
  ZOR_AVOID_CLASHES_CONSTRAINT c); /* unreached */
bool ZorAvoidClashesConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorAvoidClashesConstraintWrite(ZOR_AVOID_CLASHES_CONSTRAINT c, YatFile kf);

/* Avoid unavailable times constraints (points of application: resources). */
bool ZorAvoidUnavailableTimesConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT *c);
void ZorAvoidUnavailableTimesConstraintAddResourceGroup(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, ZOR_RESOURCE_GROUP rg);
void ZorAvoidUnavailableTimesConstraintAddResource(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, ZOR_RESOURCE r);
int ZorAvoidUnavailableTimesConstraintResourceGroupCount(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c);
ZOR_RESOURCE_GROUP ZorAvoidUnavailableTimesConstraintResourceGroup(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, int i);
int ZorAvoidUnavailableTimesConstraintResourceCount(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c);
ZOR_RESOURCE ZorAvoidUnavailableTimesConstraintResource(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, int i);
void ZorAvoidUnavailableTimesConstraintAddTimeGroup(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, ZOR_TIME_GROUP tg);
int ZorAvoidUnavailableTimesConstraintTimeGroupCount(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c);
ZOR_TIME_GROUP ZorAvoidUnavailableTimesConstraintTimeGroup(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, int i);
void ZorAvoidUnavailableTimesConstraintAddTime(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, ZOR_TIME t);
int ZorAvoidUnavailableTimesConstraintTimeCount(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c);
ZOR_TIME ZorAvoidUnavailableTimesConstraintTime(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, int i);
ZOR_TIME_GROUP ZorAvoidUnavailableTimesConstraintUnavailableTimes(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c);
ZOR_TIME_GROUP ZorAvoidUnavailableTimesConstraintAvailableTimes(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c); /* unreached */
int ZorAvoidUnavailableTimesConstraintAppliesToCount(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c);
int ZorAvoidUnavailableTimesConstraintDensityCount(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c);
void ZorAvoidUnavailableTimesConstraintFinalize(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c);
bool ZorAvoidUnavailableTimesConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorAvoidUnavailableTimesConstraintWrite(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, YatFile kf);

/* Limit idle times constraints (points of application: resources). */
bool ZorLimitIdleTimesConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  int minimum, int maximum, ZOR_LIMIT_IDLE_TIMES_CONSTRAINT *c);
void ZorLimitIdleTimesConstraintAddResourceGroup(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c, ZOR_RESOURCE_GROUP rg);
void ZorLimitIdleTimesConstraintAddResource(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c,
  ZOR_RESOURCE r);
int ZorLimitIdleTimesConstraintResourceGroupCount(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c);
ZOR_RESOURCE_GROUP ZorLimitIdleTimesConstraintResourceGroup(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c, int i);
int ZorLimitIdleTimesConstraintResourceCount(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c);
ZOR_RESOURCE ZorLimitIdleTimesConstraintResource(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c, int i);
void ZorLimitIdleTimesConstraintAddTimeGroup(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c,
  ZOR_TIME_GROUP tg);
int ZorLimitIdleTimesConstraintTimeGroupCount(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c);
ZOR_TIME_GROUP ZorLimitIdleTimesConstraintTimeGroup(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c, int i);
int ZorLimitIdleTimesConstraintMinimum(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c);
int ZorLimitIdleTimesConstraintMaximum(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c);
bool ZorLimitIdleTimesConstraintTimeGroupsDisjoint(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c);
bool ZorLimitIdleTimesConstraintTimeGroupsCoverWholeCycle(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c); /* unreached */
int ZorLimitIdleTimesConstraintAppliesToCount(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c);
int ZorLimitIdleTimesConstraintDensityCount(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c);
void ZorLimitIdleTimesConstraintFinalize(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c);
bool ZorLimitIdleTimesConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorLimitIdleTimesConstraintWrite(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c,
  YatFile kf);

/* Cluster busy times constraints (points of application: resources). */
bool ZorClusterBusyTimesConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  int minimum, int maximum, ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT *c);
void ZorClusterBusyTimesConstraintAddResourceGroup(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c, ZOR_RESOURCE_GROUP rg);
void ZorClusterBusyTimesConstraintAddResource(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c, ZOR_RESOURCE r);
int ZorClusterBusyTimesConstraintResourceGroupCount(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c);
ZOR_RESOURCE_GROUP ZorClusterBusyTimesConstraintResourceGroup(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c, int i);
int ZorClusterBusyTimesConstraintResourceCount(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c);
ZOR_RESOURCE ZorClusterBusyTimesConstraintResource(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c, int i);
void ZorClusterBusyTimesConstraintAddTimeGroup(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c, ZOR_TIME_GROUP tg);
int ZorClusterBusyTimesConstraintTimeGroupCount(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c);
ZOR_TIME_GROUP ZorClusterBusyTimesConstraintTimeGroup(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c, int i);
int ZorClusterBusyTimesConstraintMinimum(ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c);
int ZorClusterBusyTimesConstraintMaximum(ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c);
int ZorClusterBusyTimesConstraintAppliesToCount(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c);
int ZorClusterBusyTimesConstraintDensityCount(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c);
void ZorClusterBusyTimesConstraintFinalize(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c); /* unreached */
bool ZorClusterBusyTimesConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorClusterBusyTimesConstraintWrite(ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c,
  YatFile kf);

/* Limit busy times constraints (points of application: resources). */
bool ZorLimitBusyTimesConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  int minimum, int maximum, ZOR_LIMIT_BUSY_TIMES_CONSTRAINT *c);
void ZorLimitBusyTimesConstraintAddResourceGroup(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c, ZOR_RESOURCE_GROUP rg);
void ZorLimitBusyTimesConstraintAddResource(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c,
  ZOR_RESOURCE r);
int ZorLimitBusyTimesConstraintResourceGroupCount(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c);
ZOR_RESOURCE_GROUP ZorLimitBusyTimesConstraintResourceGroup(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c, int i);
int ZorLimitBusyTimesConstraintResourceCount(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c);
ZOR_RESOURCE ZorLimitBusyTimesConstraintResource(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c, int i);
void ZorLimitBusyTimesConstraintAddTimeGroup(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c,
  ZOR_TIME_GROUP tg);
int ZorLimitBusyTimesConstraintTimeGroupCount(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c);
ZOR_TIME_GROUP ZorLimitBusyTimesConstraintTimeGroup(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c, int i);
int ZorLimitBusyTimesConstraintMinimum(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c);
int ZorLimitBusyTimesConstraintMaximum(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c);
ZOR_TIME_GROUP ZorLimitBusyTimesConstraintDomain(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c);
int ZorLimitBusyTimesConstraintAppliesToCount(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c);
int ZorLimitBusyTimesConstraintDensityCount(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c);
void ZorLimitBusyTimesConstraintFinalize(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c);
bool ZorLimitBusyTimesConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorLimitBusyTimesConstraintWrite(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c,
  YatFile kf);

/* Limit workload constraints (points of application: resources). */
bool ZorLimitWorkloadConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  int minimum, int maximum, ZOR_LIMIT_WORKLOAD_CONSTRAINT *c);
void ZorLimitWorkloadConstraintAddResourceGroup(ZOR_LIMIT_WORKLOAD_CONSTRAINT c,
  ZOR_RESOURCE_GROUP rg);
void ZorLimitWorkloadConstraintAddResource(ZOR_LIMIT_WORKLOAD_CONSTRAINT c,
  ZOR_RESOURCE r);
int ZorLimitWorkloadConstraintResourceGroupCount(
  ZOR_LIMIT_WORKLOAD_CONSTRAINT c);
ZOR_RESOURCE_GROUP ZorLimitWorkloadConstraintResourceGroup(
  ZOR_LIMIT_WORKLOAD_CONSTRAINT c, int i);
int ZorLimitWorkloadConstraintResourceCount(ZOR_LIMIT_WORKLOAD_CONSTRAINT c);
ZOR_RESOURCE ZorLimitWorkloadConstraintResource(ZOR_LIMIT_WORKLOAD_CONSTRAINT c,
  int i);
int ZorLimitWorkloadConstraintMinimum(ZOR_LIMIT_WORKLOAD_CONSTRAINT c);
int ZorLimitWorkloadConstraintMaximum(ZOR_LIMIT_WORKLOAD_CONSTRAINT c);
int ZorLimitWorkloadConstraintAppliesToCount(ZOR_LIMIT_WORKLOAD_CONSTRAINT c);
int ZorLimitWorkloadConstraintDensityCount(ZOR_LIMIT_WORKLOAD_CONSTRAINT c);
void ZorLimitWorkloadConstraintFinalize(
  ZOR_LIMIT_WORKLOAD_CONSTRAINT c); /* unreached */
bool ZorLimitWorkloadConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke);
void ZorLimitWorkloadConstraintWrite(ZOR_LIMIT_WORKLOAD_CONSTRAINT c,
  YatFile kf);

/* ==== Archives, solution groups and XHSTT reading and writing ============ */

/* ---- archives ----------------------------------------------------------- */

ZOR_ARCHIVE ZorArchiveMake(const char *id, ZOR_ARCHIVE_METADATA md);
const char *ZorArchiveId(ZOR_ARCHIVE archive);                /* unreached */
void ZorArchiveSetBack(ZOR_ARCHIVE archive, void *back);      /* unreached */
void *ZorArchiveBack(ZOR_ARCHIVE archive);                    /* unreached */
ZOR_ARCHIVE_METADATA ZorArchiveMetaData(ZOR_ARCHIVE archive); /* unreached */
void ZorArchiveSetMetaData(ZOR_ARCHIVE archive, ZOR_ARCHIVE_METADATA md);
bool ZorArchiveAddInstance(ZOR_ARCHIVE archive, ZOR_INSTANCE ins);
void ZorArchiveDeleteInstance(ZOR_ARCHIVE archive,
  ZOR_INSTANCE ins); /* unreached */
int ZorArchiveInstanceCount(ZOR_ARCHIVE archive);
ZOR_INSTANCE ZorArchiveInstance(ZOR_ARCHIVE archive, int i);
bool ZorArchiveRetrieveInstance(ZOR_ARCHIVE archive, const char *id,
  ZOR_INSTANCE *ins);
void ZorArchiveAddSolnGroup(ZOR_ARCHIVE archive, ZOR_SOLN_GROUP soln_group);
int ZorArchiveSolnGroupCount(ZOR_ARCHIVE archive);
ZOR_SOLN_GROUP ZorArchiveSolnGroup(ZOR_ARCHIVE archive, int i);
bool ZorArchiveRetrieveSolnGroup(ZOR_ARCHIVE archive, const char *id,
  ZOR_SOLN_GROUP *soln_group);

ZOR_ARCHIVE_METADATA ZorArchiveMetaDataMake(const char *name,
  const char *contributor, const char *date, const char *description,
  const char *remarks);
const char *ZorArchiveMetaDataName(ZOR_ARCHIVE_METADATA md); /* unreached */
const char *ZorArchiveMetaDataContributor(
  ZOR_ARCHIVE_METADATA md);                                  /* unreached */
const char *ZorArchiveMetaDataDate(ZOR_ARCHIVE_METADATA md); /* unreached */
const char *ZorArchiveMetaDataDescription(
  ZOR_ARCHIVE_METADATA md);                                     /* unreached */
const char *ZorArchiveMetaDataRemarks(ZOR_ARCHIVE_METADATA md); /* unreached */

/* ---- solution groups ---------------------------------------------------- */

bool ZorSolnGroupMake(ZOR_ARCHIVE archive, const char *id,
  ZOR_SOLN_GROUP_METADATA md, ZOR_SOLN_GROUP *soln_group);
void ZorSolnGroupSetBack(ZOR_SOLN_GROUP soln_group, void *back); /* unreached */
void *ZorSolnGroupBack(ZOR_SOLN_GROUP soln_group);               /* unreached */
ZOR_ARCHIVE ZorSolnGroupArchive(ZOR_SOLN_GROUP soln_group);
const char *ZorSolnGroupId(ZOR_SOLN_GROUP soln_group);
ZOR_SOLN_GROUP_METADATA ZorSolnGroupMetaData(ZOR_SOLN_GROUP soln_group);
void ZorSolnGroupSetMetaData(ZOR_SOLN_GROUP soln_group,
  ZOR_SOLN_GROUP_METADATA md);
void ZorSolnGroupAddSoln(ZOR_SOLN_GROUP soln_group, ZOR_SOLN soln);
void ZorSolnGroupDeleteSoln(ZOR_SOLN_GROUP soln_group, ZOR_SOLN soln);
int ZorSolnGroupSolnCount(ZOR_SOLN_GROUP soln_group);
ZOR_SOLN ZorSolnGroupSoln(ZOR_SOLN_GROUP soln_group, int i);
void SolnGroupDeleteSolnsForInstance(ZOR_SOLN_GROUP soln_group,
  ZOR_INSTANCE ins); /* unreached */

/* publication and remarks may be NULL */
ZOR_SOLN_GROUP_METADATA ZorSolnGroupMetaDataMake(const char *contributor,
  const char *date, const char *description, const char *publication,
  const char *remarks);
const char *ZorSolnGroupMetaDataContributor(ZOR_SOLN_GROUP_METADATA md);
const char *ZorSolnGroupMetaDataDate(ZOR_SOLN_GROUP_METADATA md);
const char *ZorSolnGroupMetaDataDescription(ZOR_SOLN_GROUP_METADATA md);
const char *ZorSolnGroupMetaDataPublication(ZOR_SOLN_GROUP_METADATA md);
const char *ZorSolnGroupMetaDataRemarks(ZOR_SOLN_GROUP_METADATA md);

/* ---- XHSTT archive reading and writing ---------------------------------- */

typedef void (*ZOR_ARCHIVE_FN)(ZOR_ARCHIVE archive, void *impl);
typedef void (*ZOR_SOLN_GROUP_FN)(ZOR_SOLN_GROUP soln_group, void *impl);
typedef void (*ZOR_SOLN_FN)(ZOR_SOLN soln, void *impl);

/* With leftover non-NULL the read stops at the archive's end tag and
   *leftover (newly allocated, the caller may free it) and *leftover_len
   hold what follows it; leftover and leftover_len are NULL together. */
bool ZorArchiveRead(FILE *fp, ZOR_ARCHIVE *archive, YatErrorRecord *ke,
  bool infer_resource_partitions, bool allow_invalid_solns, char **leftover,
  int *leftover_len, FILE *echo_fp);
bool ZorArchiveReadIncremental(FILE *fp, ZOR_ARCHIVE *archive,
  YatErrorRecord *ke, bool infer_resource_partitions, bool allow_invalid_solns,
  char **leftover, int *leftover_len, FILE *echo_fp,
  ZOR_ARCHIVE_FN archive_begin_fn, ZOR_ARCHIVE_FN archive_end_fn,
  ZOR_SOLN_GROUP_FN soln_group_begin_fn, ZOR_SOLN_GROUP_FN soln_group_end_fn,
  ZOR_SOLN_FN soln_fn, void *impl);
bool ZorArchiveReadFromString(const char *str, ZOR_ARCHIVE *archive,
  YatErrorRecord *ke, bool infer_resource_partitions,
  bool allow_invalid_solns); /* unreached */
bool ZorArchiveEltToArchive(YatElt archive_elt, ZOR_ARCHIVE *archive,
  bool infer_resource_partitions, bool allow_invalid_solns, YatErrorRecord *ke);
void ZorArchiveWrite(ZOR_ARCHIVE archive, bool with_reports, FILE *fp);
void ZorArchiveWriteSolnGroup(ZOR_ARCHIVE archive, ZOR_SOLN_GROUP soln_group,
  bool with_reports, FILE *fp);
void ZorArchiveWriteWithoutSolnGroups(ZOR_ARCHIVE archive,
  FILE *fp); /* unreached */

bool ZorArchiveMetaDataMakeFromYat(YatElt elt, ZOR_ARCHIVE archive,
  YatErrorRecord *ke);
void ZorArchiveMetaDataWrite(ZOR_ARCHIVE_METADATA md, YatFile kf);
bool ZorSolnGroupMakeFromYat(YatElt elt, ZOR_ARCHIVE archive,
  bool allow_invalid_solns, YatErrorRecord *ke);
bool ZorSolnGroupMetaDataMakeFromYat(YatElt elt, ZOR_SOLN_GROUP soln_group,
  YatErrorRecord *ke);
void ZorSolnGroupWrite(ZOR_SOLN_GROUP soln_group, bool with_reports,
  YatFile kf);
void ZorSolnGroupMetaDataWrite(ZOR_SOLN_GROUP_METADATA md, YatFile kf);

/* ==== Solutions ========================================================== */

/* Making, deleting, reducing */
ZOR_SOLN ZorSolnMake(ZOR_INSTANCE ins);
void ZorSolnDelete(ZOR_SOLN soln);
void ZorSolnReduceToPlaceholder(ZOR_SOLN soln);
bool ZorSolnIsPlaceholder(ZOR_SOLN soln);
void ZorSolnReduceToInvalid(ZOR_SOLN soln, YatErrorRecord ke);
bool ZorSolnIsInvalid(ZOR_SOLN soln);
YatErrorRecord ZorSolnInvalidError(ZOR_SOLN soln);
/* The text of the Solution element an invalid solution was read from,
   byte for byte (len bytes, copied; the text returned is the
   solution's), which the archive writer writes in its place; NULL when
   the reader did not keep it */
void ZorSolnSetInvalidText(ZOR_SOLN soln, const char *text, size_t len);
const char *ZorSolnInvalidText(ZOR_SOLN soln);

/* Identity and settings; the description is copied and owned by the
   solution, and the text returned is the solution's */
ZOR_INSTANCE ZorSolnInstance(ZOR_SOLN soln);
void ZorSolnSetDescription(ZOR_SOLN soln, const char *description);
const char *ZorSolnDescription(ZOR_SOLN soln);
void ZorSolnSetRunningTime(ZOR_SOLN soln, float running_time);
float ZorSolnRunningTime(ZOR_SOLN soln);
void ZorSolnSetBack(ZOR_SOLN soln, void *back);        /* unreached */
void *ZorSolnBack(ZOR_SOLN soln);                      /* unreached */
int ZorSolnSolnGroupCount(ZOR_SOLN soln);              /* unreached */
ZOR_SOLN_GROUP ZorSolnSolnGroup(ZOR_SOLN soln, int i); /* unreached */
void ZorSolnAddSolnGroup(ZOR_SOLN soln, ZOR_SOLN_GROUP soln_group);
void ZorSolnDeleteSolnGroup(ZOR_SOLN soln, ZOR_SOLN_GROUP soln_group);

/* Time */
float ZorSolnTimeNow(ZOR_SOLN soln);
void ZorSolnSetTimeLimit(ZOR_SOLN soln, float limit_in_secs);
float ZorSolnTimeLimit(ZOR_SOLN soln); /* unreached */
bool ZorSolnTimeLimitReached(ZOR_SOLN soln);
ZOR_STATS_TIMER ZorSolnTimer(ZOR_SOLN soln); /* unreached */

/* Diversifier and visits */
void ZorSolnSetDiversifier(ZOR_SOLN soln, int div);
int ZorSolnDiversifier(ZOR_SOLN soln);
int ZorSolnDiversifierChoose(ZOR_SOLN soln, int n);
void ZorSolnSetGlobalVisitNum(ZOR_SOLN soln, int num); /* unreached */
int ZorSolnGlobalVisitNum(ZOR_SOLN soln);
void ZorSolnNewGlobalVisit(ZOR_SOLN soln);

/* Cost */
zor_cost ZorSolnCost(ZOR_SOLN soln);
void ZorSolnMatchingUpdate(ZOR_SOLN soln);
int ZorSolnChildMonitorCount(ZOR_SOLN soln);           /* unreached */
ZOR_MONITOR ZorSolnChildMonitor(ZOR_SOLN soln, int i); /* unreached */
int ZorSolnDefectCount(ZOR_SOLN soln);
ZOR_MONITOR ZorSolnDefect(ZOR_SOLN soln, int i);
zor_cost ZorSolnCostByType(ZOR_SOLN soln, zor_monitor_tag tag,
  int *count); /* unreached */
void ZorSolnCostByTypeDebug(ZOR_SOLN soln, int verbosity, int indent, FILE *fp);

/* Monitors of the solution */
void ZorSolnAddMonitor(ZOR_SOLN soln, ZOR_MONITOR m);
void ZorSolnDeleteMonitor(ZOR_SOLN soln, ZOR_MONITOR m);
int ZorSolnMonitorCount(ZOR_SOLN soln);
ZOR_MONITOR ZorSolnMonitor(ZOR_SOLN soln, int i);
void ZorSolnBypassAndDeleteAllGroupMonitors(ZOR_SOLN soln); /* unreached */

/* Evenness monitoring (the handler is built with the evenness monitors) */
void ZorSolnEvennessBegin(ZOR_SOLN soln);
void ZorSolnEvennessEnd(ZOR_SOLN soln); /* unreached */
bool ZorSolnHasEvenness(ZOR_SOLN soln); /* unreached */
ZOR_EVENNESS_HANDLER ZorSolnEvennessHandler(ZOR_SOLN soln);
void ZorSolnAttachAllEvennessMonitors(ZOR_SOLN soln);
void ZorSolnDetachAllEvennessMonitors(ZOR_SOLN soln); /* unreached */
void ZorSolnSetAllEvennessMonitorWeights(ZOR_SOLN soln, zor_cost weight);

/* Per-entity records and accessors */
ZOR_EVENT_IN_SOLN ZorSolnEventInSoln(ZOR_SOLN soln, int event_index);
ZOR_RESOURCE_IN_SOLN ZorSolnResourceInSoln(ZOR_SOLN soln, int resource_index);
int ZorEventMeetCount(ZOR_SOLN soln, ZOR_EVENT e);
ZOR_MEET ZorEventMeet(ZOR_SOLN soln, ZOR_EVENT e, int i);
int ZorEventResourceTaskCount(ZOR_SOLN soln, ZOR_EVENT_RESOURCE er);
ZOR_TASK ZorEventResourceTask(ZOR_SOLN soln, ZOR_EVENT_RESOURCE er, int i);
int ZorResourceAssignedTaskCount(ZOR_SOLN soln, ZOR_RESOURCE r);
ZOR_TASK ZorResourceAssignedTask(ZOR_SOLN soln, ZOR_RESOURCE r, int i);
int ZorSolnEventMonitorCount(ZOR_SOLN soln, ZOR_EVENT e);
ZOR_MONITOR ZorSolnEventMonitor(ZOR_SOLN soln, ZOR_EVENT e, int i);
int ZorSolnEventResourceMonitorCount(ZOR_SOLN soln, ZOR_EVENT_RESOURCE er);
ZOR_MONITOR ZorSolnEventResourceMonitor(ZOR_SOLN soln, ZOR_EVENT_RESOURCE er,
  int i);
int ZorSolnResourceMonitorCount(ZOR_SOLN soln, ZOR_RESOURCE r);
ZOR_MONITOR ZorSolnResourceMonitor(ZOR_SOLN soln, ZOR_RESOURCE r, int i);
zor_cost ZorSolnEventCost(ZOR_SOLN soln, ZOR_EVENT e); /* unreached */
zor_cost ZorSolnEventMonitorCost(ZOR_SOLN soln, ZOR_EVENT e,
  zor_monitor_tag tag); /* unreached */
zor_cost ZorSolnEventResourceCost(ZOR_SOLN soln,
  ZOR_EVENT_RESOURCE er); /* unreached */
zor_cost ZorSolnEventResourceMonitorCost(ZOR_SOLN soln, ZOR_EVENT_RESOURCE er,
  zor_monitor_tag tag);                                      /* unreached */
zor_cost ZorSolnResourceCost(ZOR_SOLN soln, ZOR_RESOURCE r); /* unreached */
zor_cost ZorSolnResourceMonitorCost(ZOR_SOLN soln, ZOR_RESOURCE r,
  zor_monitor_tag tag); /* unreached */
ZOR_TIMETABLE_MONITOR ZorEventTimetableMonitor(ZOR_SOLN soln,
  ZOR_EVENT e); /* unreached */
ZOR_TIMETABLE_MONITOR ZorResourceTimetableMonitor(ZOR_SOLN soln,
  ZOR_RESOURCE r);

/* The solution's meets, tasks, taskings and nodes, in their list order */
int ZorSolnMeetCount(ZOR_SOLN soln);
ZOR_MEET ZorSolnMeet(ZOR_SOLN soln, int i);
int ZorSolnTaskCount(ZOR_SOLN soln);
ZOR_TASK ZorSolnTask(ZOR_SOLN soln, int i);
int ZorSolnTaskingCount(ZOR_SOLN soln);
ZOR_TASKING ZorSolnTasking(ZOR_SOLN soln, int i);
int ZorSolnNodeCount(ZOR_SOLN soln);
ZOR_NODE ZorSolnNode(ZOR_SOLN soln, int i); /* unreached */

/* Representation (defined with the solution reader) */
bool ZorSolnMakeCompleteRepresentation(ZOR_SOLN soln, ZOR_EVENT *problem_event);
void ZorSolnAssignPreassignedTimes(ZOR_SOLN soln); /* unreached */
void ZorSolnAssignPreassignedResources(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt);

/* Debug */
void ZorSolnDebug(ZOR_SOLN soln, int verbosity, int indent, FILE *fp);

/* Solution-made groups: built between a Begin and an End call, owned by
   the solution; equal time or resource sets give the same group. */
void ZorSolnTimeGroupBegin(ZOR_SOLN soln);
void ZorSolnTimeGroupAddTime(ZOR_SOLN soln, ZOR_TIME t);
void ZorSolnTimeGroupSubTime(ZOR_SOLN soln, ZOR_TIME t); /* unreached */
void ZorSolnTimeGroupUnion(ZOR_SOLN soln, ZOR_TIME_GROUP tg);
void ZorSolnTimeGroupIntersect(ZOR_SOLN soln, ZOR_TIME_GROUP tg);
void ZorSolnTimeGroupDifference(ZOR_SOLN soln, ZOR_TIME_GROUP tg);
ZOR_TIME_GROUP ZorSolnTimeGroupEnd(ZOR_SOLN soln);

void ZorSolnResourceGroupBegin(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt);
void ZorSolnResourceGroupAddResource(ZOR_SOLN soln, ZOR_RESOURCE r);
void ZorSolnResourceGroupSubResource(ZOR_SOLN soln,
  ZOR_RESOURCE r); /* unreached */
void ZorSolnResourceGroupUnion(ZOR_SOLN soln, ZOR_RESOURCE_GROUP rg);
void ZorSolnResourceGroupIntersect(ZOR_SOLN soln, ZOR_RESOURCE_GROUP rg);
void ZorSolnResourceGroupDifference(ZOR_SOLN soln,
  ZOR_RESOURCE_GROUP rg); /* unreached */
ZOR_RESOURCE_GROUP ZorSolnResourceGroupEnd(ZOR_SOLN soln);

void ZorSolnEventGroupBegin(ZOR_SOLN soln);
void ZorSolnEventGroupAddEvent(ZOR_SOLN soln, ZOR_EVENT e);
void ZorSolnEventGroupSubEvent(ZOR_SOLN soln, ZOR_EVENT e); /* unreached */
void ZorSolnEventGroupUnion(ZOR_SOLN soln, ZOR_EVENT_GROUP eg);
void ZorSolnEventGroupIntersect(ZOR_SOLN soln,
  ZOR_EVENT_GROUP eg); /* unreached */
void ZorSolnEventGroupDifference(ZOR_SOLN soln,
  ZOR_EVENT_GROUP eg); /* unreached */
ZOR_EVENT_GROUP ZorSolnEventGroupEnd(ZOR_SOLN soln);

/* The times at which a meet of duration d (d >= 1) can start and lie
   wholly inside the cycle meet holding its first time */
ZOR_TIME_GROUP ZorSolnPackingTimeGroup(ZOR_SOLN soln, int d); /* unreached */

/* In-solution records of events and resources */
void ZorEventInSolnDebug(ZOR_EVENT_IN_SOLN es, int verbosity, int indent,
  FILE *fp);
void ZorResourceInSolnDebug(ZOR_RESOURCE_IN_SOLN rs, int verbosity, int indent,
  FILE *fp);

/* The solution's record of one event: its meets, its timetable and the
   monitors that watch it */
ZOR_SOLN ZorEventInSolnSoln(ZOR_EVENT_IN_SOLN es);
ZOR_EVENT ZorEventInSolnEvent(ZOR_EVENT_IN_SOLN es);
const char *ZorEventInSolnId(ZOR_EVENT_IN_SOLN es);
int ZorEventInSolnMeetCount(ZOR_EVENT_IN_SOLN es);
ZOR_MEET ZorEventInSolnMeet(ZOR_EVENT_IN_SOLN es, int i);
int ZorEventInSolnEventResourceInSolnCount(
  ZOR_EVENT_IN_SOLN es); /* unreached */
ZOR_EVENT_RESOURCE_IN_SOLN ZorEventInSolnEventResourceInSoln(
  ZOR_EVENT_IN_SOLN es, int i);
int ZorEventInSolnMinTimeIndex(ZOR_EVENT_IN_SOLN es);
int ZorEventInSolnMaxTimeIndexPlusDuration(ZOR_EVENT_IN_SOLN es);
ZOR_TIMETABLE_MONITOR ZorEventInSolnTimetableMonitor(
  ZOR_EVENT_IN_SOLN es); /* unreached */
int ZorEventInSolnMonitorCount(ZOR_EVENT_IN_SOLN es);
ZOR_MONITOR ZorEventInSolnMonitor(ZOR_EVENT_IN_SOLN es, int i);
zor_cost ZorEventInSolnCost(ZOR_EVENT_IN_SOLN es); /* unreached */
zor_cost ZorEventInSolnMonitorCost(ZOR_EVENT_IN_SOLN es,
  zor_monitor_tag tag); /* unreached */

/* The solution's record of one resource: the tasks assigned to it
   (directly or through a chain of tasks), in the order kept by the task
   kernel, its timetable and the monitors that watch it */
ZOR_SOLN ZorResourceInSolnSoln(ZOR_RESOURCE_IN_SOLN rs);
ZOR_RESOURCE ZorResourceInSolnResource(ZOR_RESOURCE_IN_SOLN rs);
const char *ZorResourceInSolnId(ZOR_RESOURCE_IN_SOLN rs);
int ZorResourceInSolnAssignedTaskCount(ZOR_RESOURCE_IN_SOLN rs);
ZOR_TASK ZorResourceInSolnAssignedTask(ZOR_RESOURCE_IN_SOLN rs, int i);
ZOR_TIMETABLE_MONITOR ZorResourceInSolnTimetableMonitor(
  ZOR_RESOURCE_IN_SOLN rs);
int ZorResourceInSolnMonitorCount(ZOR_RESOURCE_IN_SOLN rs); /* unreached */
ZOR_MONITOR ZorResourceInSolnMonitor(ZOR_RESOURCE_IN_SOLN rs,
  int i);                                                /* unreached */
zor_cost ZorResourceInSolnCost(ZOR_RESOURCE_IN_SOLN rs); /* unreached */
zor_cost ZorResourceInSolnMonitorCost(ZOR_RESOURCE_IN_SOLN rs,
  zor_monitor_tag tag); /* unreached */

/* The solution's record of one event resource (owned by the event's
   record): its tasks and the monitors that watch it */
ZOR_EVENT_IN_SOLN ZorEventResourceInSolnEventInSoln(
  ZOR_EVENT_RESOURCE_IN_SOLN ers);
ZOR_EVENT_RESOURCE ZorEventResourceInSolnEventResource(
  ZOR_EVENT_RESOURCE_IN_SOLN ers);
int ZorEventResourceInSolnTaskCount(ZOR_EVENT_RESOURCE_IN_SOLN ers);
ZOR_TASK ZorEventResourceInSolnTask(ZOR_EVENT_RESOURCE_IN_SOLN ers, int i);
int ZorEventResourceInSolnMonitorCount(
  ZOR_EVENT_RESOURCE_IN_SOLN ers); /* unreached */
ZOR_MONITOR ZorEventResourceInSolnMonitor(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  int i); /* unreached */
zor_cost ZorEventResourceInSolnCost(
  ZOR_EVENT_RESOURCE_IN_SOLN ers); /* unreached */
zor_cost ZorEventResourceInSolnMonitorCost(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  zor_monitor_tag tag); /* unreached */
const char *ZorEventResourceInSolnEventInSolnId(
  ZOR_EVENT_RESOURCE_IN_SOLN ers); /* unreached */
void ZorEventResourceInSolnDebug(ZOR_EVENT_RESOURCE_IN_SOLN ers, int verbosity,
  int indent, FILE *fp);

/* Copying a solution; the copy owns every group it refers to, so it stays
   usable after its source is deleted */
ZOR_SOLN ZorSolnCopy(ZOR_SOLN soln);

/* The per-time cycle meet tables, and dividing the initial cycle meet into
   blocks that no meet can cross */
ZOR_MEET ZorSolnTimeCycleMeet(ZOR_SOLN soln, ZOR_TIME t);
int ZorSolnTimeCycleMeetOffset(ZOR_SOLN soln, ZOR_TIME t);
void ZorSolnSplitCycleMeet(ZOR_SOLN soln);

/* Completing an event's meets and tasks (false with *e when its meets
   already cover more than its duration), and writing its meets */
bool ZorEventInSolnMakeCompleteRepresentation(ZOR_EVENT_IN_SOLN es,
  ZOR_EVENT *e);
void ZorEventInSolnWrite(ZOR_EVENT_IN_SOLN es, YatFile kf, bool *begun);

/* Reading a Solution element. With allow_invalid a solution that fails
   after it is made is kept as an invalid solution and true is returned;
   otherwise false with *ke. *soln is NULL when no solution was made. */
bool ZorSolnMakeFromYat(YatElt soln_elt, ZOR_ARCHIVE archive,
  bool allow_invalid, ZOR_SOLN *soln, YatErrorRecord *ke);
bool ZorMeetMakeFromYat(YatElt event_elt, ZOR_SOLN soln, YatErrorRecord *ke);
bool ZorTaskMakeFromYat(YatElt resource_elt, ZOR_MEET meet, YatErrorRecord *ke);

/* Writing a Solution element, with a Report of its costs on request */
void ZorSolnWrite(ZOR_SOLN soln, bool with_report, YatFile kf);

/* The resource matching: while a solution has one, every unit of every
   task's demand and every unit of free time that a workload requirement
   asks of a resource is a demand monitor (tags 18 and 19), matched to a
   resource at a time; each demand monitor left unmatched by a maximum
   matching costs the matching weight. The matching is brought up to date
   lazily, whenever a cost or a count that depends on it is read. */
void ZorSolnMatchingBegin(ZOR_SOLN soln);
void ZorSolnMatchingEnd(ZOR_SOLN soln); /* unreached */
bool ZorSolnHasMatching(ZOR_SOLN soln);
ZOR_MATCHING ZorSolnMatching(ZOR_SOLN soln); /* unreached */

/* Settings: the cost of an unmatched demand node, how meets and tasks
   describe their demand, and the domain {0} of demand chunks that find
   their supply through the root meet */
void ZorSolnMatchingSetWeight(ZOR_SOLN soln, zor_cost weight);
zor_cost ZorSolnMatchingWeight(ZOR_SOLN soln);        /* unreached */
zor_matching_type ZorSolnMatchingType(ZOR_SOLN soln); /* unreached */
void ZorSolnMatchingSetType(ZOR_SOLN soln,
  zor_matching_type mt);                                    /* unreached */
zor_cost ZorSolnMinMatchingWeight(ZOR_SOLN soln);           /* unreached */
MArray(int16_t) * ZorSolnMatchingZeroDomain(ZOR_SOLN soln); /* unreached */

/* The supply chunks of meets (one per unit of a meet's duration, one
   supply node per resource), recycled through a free list */
ZOR_MATCHING_SUPPLY_CHUNK ZorSolnMatchingMakeOrdinarySupplyChunk(ZOR_SOLN soln,
  ZOR_MEET meet);
void ZorSolnMatchingAddOrdinarySupplyChunkToFreeList(ZOR_SOLN soln,
  ZOR_MATCHING_SUPPLY_CHUNK sc);

/* Matching marks, opened and closed by the solution's marks */
void ZorSolnMatchingMarkBegin(ZOR_SOLN soln);
void ZorSolnMatchingMarkEnd(ZOR_SOLN soln, bool undo);

/* Attaching and detaching every ordinary demand monitor */
void ZorSolnMatchingAttachAllOrdinaryDemandMonitors(ZOR_SOLN soln);
void ZorSolnMatchingDetachAllOrdinaryDemandMonitors(
  ZOR_SOLN soln); /* unreached */

/* Workload requirements of a resource: at most num busy times in tg,
   given between a Begin and an End call; End rebuilds the resource's
   workload demand monitors (and, after the matching was ended and begun
   again, may be called alone to rebuild them from the kept list) */
void ZorSolnMatchingBeginWorkloadRequirements(ZOR_SOLN soln, ZOR_RESOURCE r);
void ZorSolnMatchingAddWorkloadRequirement(ZOR_SOLN soln, ZOR_RESOURCE r,
  int num, ZOR_TIME_GROUP tg, ZOR_MONITOR originating_monitor);
void ZorSolnMatchingEndWorkloadRequirements(ZOR_SOLN soln, ZOR_RESOURCE r);
int ZorSolnMatchingWorkloadRequirementCount(ZOR_SOLN soln,
  ZOR_RESOURCE r); /* unreached */
void ZorSolnMatchingWorkloadRequirement(ZOR_SOLN soln, ZOR_RESOURCE r, int i,
  int *num, ZOR_TIME_GROUP *tg,
  ZOR_MONITOR *originating_monitor); /* unreached */

/* Defects (the unmatched demand monitors), Hall sets (demand monitors
   that together reach fewer supply nodes than they number) and
   competitors (the demand monitors an unmatched one competes with) */
int ZorSolnMatchingDefectCount(ZOR_SOLN soln);
ZOR_MONITOR ZorSolnMatchingDefect(ZOR_SOLN soln, int i);         /* unreached */
int ZorSolnMatchingHallSetCount(ZOR_SOLN soln);                  /* unreached */
int ZorSolnMatchingHallSetSupplyNodeCount(ZOR_SOLN soln, int i); /* unreached */
int ZorSolnMatchingHallSetDemandNodeCount(ZOR_SOLN soln, int i); /* unreached */
ZOR_MONITOR ZorSolnMatchingHallSetDemandNode(ZOR_SOLN soln, int i,
  int j); /* unreached */
bool ZorSolnMatchingHallSetSupplyNodeIsOrdinary(ZOR_SOLN soln, int i, int j,
  ZOR_MEET *meet, int *offset, ZOR_RESOURCE *r); /* unreached */
void ZorSolnMatchingSetCompetitors(ZOR_SOLN soln, ZOR_MONITOR m);
int ZorSolnMatchingCompetitorCount(ZOR_SOLN soln);
ZOR_MONITOR ZorSolnMatchingCompetitor(ZOR_SOLN soln, int i);

/* Debug */
void ZorSolnMatchingDebug(ZOR_SOLN soln, int verbosity, int indent,
  FILE *fp); /* unreached */
void ZorSolnMatchingHallSetsDebug(ZOR_SOLN soln, int verbosity, int indent,
  FILE *fp); /* unreached */

/* ==== Meets ============================================================== */

/* Meets: making and deleting */
ZOR_MEET ZorMeetMake(ZOR_SOLN soln, int duration, ZOR_EVENT e);
void ZorMeetDelete(ZOR_MEET meet);

/* Meets: accessors */
ZOR_SOLN ZorMeetSoln(ZOR_MEET meet);
int ZorMeetSolnIndex(ZOR_MEET meet);
int ZorMeetDuration(ZOR_MEET meet);
int ZorMeetDemand(ZOR_MEET meet);
ZOR_EVENT ZorMeetEvent(ZOR_MEET meet);
ZOR_EVENT_IN_SOLN ZorMeetEventInSoln(ZOR_MEET meet);
bool ZorMeetIsPreassigned(ZOR_MEET meet, ZOR_TIME *time);
int ZorMeetAssignedDuration(ZOR_MEET meet);
ZOR_MEET ZorMeetAsst(ZOR_MEET meet);
int ZorMeetAsstOffset(ZOR_MEET meet);
int ZorMeetAssignedToCount(ZOR_MEET meet);
ZOR_MEET ZorMeetAssignedTo(ZOR_MEET meet, int i);
int ZorMeetAssignedTimeIndex(ZOR_MEET meet);
ZOR_TIME ZorMeetAsstTime(ZOR_MEET meet);
bool ZorMeetIsCycleMeet(ZOR_MEET meet);
ZOR_TIME_GROUP ZorMeetDomain(ZOR_MEET meet);
ZOR_NODE ZorMeetNode(ZOR_MEET meet);
int ZorMeetNodeIndex(ZOR_MEET meet);
int ZorMeetTaskCount(ZOR_MEET meet);
ZOR_TASK ZorMeetTask(ZOR_MEET meet, int i);
bool ZorMeetAssignIsFixed(ZOR_MEET meet);
void *ZorMeetBack(ZOR_MEET meet);   /* unreached */
int ZorMeetVisitNum(ZOR_MEET meet); /* unreached */

/* Meets: visits (not logged) and the back pointer (logged) */
void ZorMeetSetVisitNum(ZOR_MEET meet, int num); /* unreached */
void ZorMeetVisit(ZOR_MEET meet);
void ZorMeetUnVisit(ZOR_MEET meet);
bool ZorMeetVisited(ZOR_MEET meet, int slack);
void ZorMeetSetBack(ZOR_MEET meet, void *back); /* unreached */

/* Meets: chain queries */
ZOR_MEET ZorMeetRoot(ZOR_MEET meet, int *offset_in_root);
bool ZorMeetOverlap(ZOR_MEET meet1, ZOR_MEET meet2); /* unreached */
bool ZorMeetAdjacent(ZOR_MEET meet1, ZOR_MEET meet2,
  bool *swap);                        /* unreached */
bool ZorMeetIsMovable(ZOR_MEET meet); /* unreached */
ZOR_MEET ZorMeetFirstMovable(ZOR_MEET meet, int *offset);
ZOR_MEET ZorMeetLastFixed(ZOR_MEET meet, int *offset);

/* Meets: moving and assigning; each refused call changes nothing */
bool ZorMeetMoveCheck(ZOR_MEET meet, ZOR_MEET target_meet, int offset);
bool ZorMeetMove(ZOR_MEET meet, ZOR_MEET target_meet, int offset);
bool ZorMeetAssignCheck(ZOR_MEET meet, ZOR_MEET target_meet, int offset);
bool ZorMeetAssign(ZOR_MEET meet, ZOR_MEET target_meet, int offset);
bool ZorMeetUnAssignCheck(ZOR_MEET meet); /* unreached */
bool ZorMeetUnAssign(ZOR_MEET meet);
bool ZorMeetMoveTimeCheck(ZOR_MEET meet, ZOR_TIME t);
bool ZorMeetMoveTime(ZOR_MEET meet, ZOR_TIME t);
bool ZorMeetAssignTimeCheck(ZOR_MEET meet, ZOR_TIME t);
bool ZorMeetAssignTime(ZOR_MEET meet, ZOR_TIME t);
bool ZorMeetUnAssignTimeCheck(ZOR_MEET meet); /* unreached */
void ZorMeetUnAssignTime(ZOR_MEET meet);

/* Meets: fixing and automatic domains */
void ZorMeetAssignFix(ZOR_MEET meet);
void ZorMeetAssignUnFix(ZOR_MEET meet);
bool ZorMeetSetAutoDomainCheck(ZOR_MEET meet, bool automatic);
bool ZorMeetSetAutoDomain(ZOR_MEET meet, bool automatic);
ZOR_TIME_GROUP ZorMeetDescendantsDomain(ZOR_MEET meet);

/* Meets: tasks (defined with the tasks) */
void ZorMeetAddTask(ZOR_MEET meet, ZOR_TASK task, bool add_demand);
void ZorMeetDeleteTask(ZOR_MEET meet, int task_index);
bool ZorMeetFindTask(ZOR_MEET meet, ZOR_EVENT_RESOURCE er, ZOR_TASK *task);
bool ZorMeetRetrieveTask(ZOR_MEET meet, const char *role, ZOR_TASK *task);
bool ZorMeetContainsResourcePreassignment(ZOR_MEET meet, ZOR_RESOURCE r,
  ZOR_TASK *task);
bool ZorMeetContainsResourceAssignment(ZOR_MEET meet, ZOR_RESOURCE r,
  ZOR_TASK *task);
void ZorMeetAssignPreassignedResources(ZOR_MEET meet, ZOR_RESOURCE_TYPE rt);
void ZorMeetPartitionTaskCount(ZOR_MEET meet, int offset,
  ZOR_RESOURCE_GROUP partition, int *count);

/* Meets: the node checks and the zone slots */
bool ZorMeetAddNodeCheck(ZOR_MEET meet, ZOR_NODE node);
bool ZorMeetDeleteNodeCheck(ZOR_MEET meet, ZOR_NODE node);
ZOR_ZONE ZorMeetOffsetZone(ZOR_MEET meet, int offset);

/* Meets: their supply and demand chunks in the resource matching */
void ZorMeetMatchingBegin(ZOR_MEET meet);
void ZorMeetMatchingEnd(ZOR_MEET meet);
void ZorMeetMatchingReset(ZOR_MEET meet);
ZOR_MATCHING_DEMAND_CHUNK ZorMeetDemandChunk(ZOR_MEET meet, int offset);
int ZorMeetSupplyNodeOffset(ZOR_MEET meet,
  int supply_node_index); /* unreached */
void ZorMeetMatchingAttachAllOrdinaryDemandMonitors(ZOR_MEET meet);
void ZorMeetMatchingDetachAllOrdinaryDemandMonitors(
  ZOR_MEET meet); /* unreached */
void ZorMeetMatchingSetWeight(ZOR_MEET meet, zor_cost weight);

/* Meets: copying and writing (defined with the solution copy and
   writer) */
void ZorMeetCheckForWriting(ZOR_MEET meet);
bool ZorMeetMustWrite(ZOR_MEET meet);
void ZorMeetWrite(ZOR_MEET meet, YatFile kf);

/* Meets: debug and comparison; ZorMeetAssignedTimeCmp compares two
   ZOR_MEET pointers */
void ZorMeetDebug(ZOR_MEET meet, int verbosity, int indent, FILE *fp);
void ZorMeetAssignedDurationDebug(ZOR_MEET meet, int verbosity, int indent,
  FILE *fp);
void ZorMeetPartitionTaskDebug(ZOR_MEET meet, int offset,
  ZOR_RESOURCE_GROUP partition, int indent, FILE *fp); /* unreached */
int ZorMeetAssignedTimeCmp(const void *t1, const void *t2);

/* Meet split, merge and swaps; each refused call changes nothing */
bool ZorMeetSplitCheck(ZOR_MEET meet, int durn1, bool recursive);
bool ZorMeetSplit(ZOR_MEET meet, int durn1, bool recursive, ZOR_MEET *meet1,
  ZOR_MEET *meet2);
bool ZorMeetMergeCheck(ZOR_MEET meet1, ZOR_MEET meet2);
bool ZorMeetMerge(ZOR_MEET meet1, ZOR_MEET meet2, bool recursive,
  ZOR_MEET *res);
bool ZorMeetSwapCheck(ZOR_MEET meet1, ZOR_MEET meet2);
bool ZorMeetSwap(ZOR_MEET meet1, ZOR_MEET meet2);
bool ZorMeetBlockSwapCheck(ZOR_MEET meet1, ZOR_MEET meet2); /* unreached */
bool ZorMeetBlockSwap(ZOR_MEET meet1, ZOR_MEET meet2);

/* ==== Tasks and taskings ================================================= */

/* Tasks: making and deleting */
ZOR_TASK ZorTaskMake(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt, ZOR_MEET meet,
  ZOR_EVENT_RESOURCE er);
ZOR_TASK ZorCycleTaskMake(ZOR_SOLN soln, ZOR_RESOURCE r);
void ZorTaskDelete(ZOR_TASK task);
ZOR_TASK ZorSolnResourceCycleTask(ZOR_SOLN soln, ZOR_RESOURCE r);

/* Tasks: accessors */
ZOR_SOLN ZorTaskSoln(ZOR_TASK task);
int ZorTaskSolnIndex(ZOR_TASK task);
ZOR_MEET ZorTaskMeet(ZOR_TASK task);
int ZorTaskMeetIndex(ZOR_TASK task); /* unreached */
int ZorTaskDuration(ZOR_TASK task);
ZOR_RESOURCE_TYPE ZorTaskResourceType(ZOR_TASK task);
ZOR_EVENT_RESOURCE ZorTaskEventResource(ZOR_TASK task);
ZOR_EVENT_RESOURCE_IN_SOLN ZorTaskEventResourceInSoln(
  ZOR_TASK task);                                          /* unreached */
ZOR_RESOURCE_IN_SOLN ZorTaskResourceInSoln(ZOR_TASK task); /* unreached */
bool ZorTaskIsPreassigned(ZOR_TASK task, ZOR_RESOURCE *r);
ZOR_TASKING ZorTaskTasking(ZOR_TASK task);
int ZorTaskTaskingIndex(ZOR_TASK task); /* unreached */
ZOR_TASK ZorTaskAsst(ZOR_TASK task);
int ZorTaskAssignedToCount(ZOR_TASK task);
ZOR_TASK ZorTaskAssignedTo(ZOR_TASK task, int i);
ZOR_TASK ZorTaskRoot(ZOR_TASK task);
bool ZorTaskAssignIsFixed(ZOR_TASK task);
bool ZorTaskIsCycleTask(ZOR_TASK task);
ZOR_RESOURCE ZorTaskAsstResource(ZOR_TASK task);
ZOR_RESOURCE_GROUP ZorTaskDomain(ZOR_TASK task);
int ZorTaskDemandMonitorCount(ZOR_TASK task);
ZOR_MONITOR ZorTaskDemandMonitor(ZOR_TASK task, int i);
void *ZorTaskBack(ZOR_TASK task);   /* unreached */
int ZorTaskVisitNum(ZOR_TASK task); /* unreached */
ZOR_TASK ZorTaskFirstUnFixed(ZOR_TASK task);
float ZorTaskWorkload(ZOR_TASK task);
int ZorTaskTotalDuration(ZOR_TASK task);
float ZorTaskTotalWorkload(ZOR_TASK task);

/* Tasks: visits (not logged) and the back pointer (logged) */
void ZorTaskSetVisitNum(ZOR_TASK task, int num); /* unreached */
void ZorTaskVisit(ZOR_TASK task);
void ZorTaskUnVisit(ZOR_TASK task);
bool ZorTaskVisited(ZOR_TASK task, int slack);
void ZorTaskSetBack(ZOR_TASK task, void *back); /* unreached */

/* Tasks: moving and assigning; each refused call changes nothing. A task
   must never be moved below itself: such a move is refused. */
bool ZorTaskMoveCheck(ZOR_TASK task, ZOR_TASK target_task);
bool ZorTaskMove(ZOR_TASK task, ZOR_TASK target_task);
bool ZorTaskAssignCheck(ZOR_TASK task, ZOR_TASK target_task); /* unreached */
bool ZorTaskAssign(ZOR_TASK task, ZOR_TASK target_task);
bool ZorTaskUnAssignCheck(ZOR_TASK task); /* unreached */
bool ZorTaskUnAssign(ZOR_TASK task);
bool ZorTaskSwapCheck(ZOR_TASK task1, ZOR_TASK task2);
bool ZorTaskSwap(ZOR_TASK task1, ZOR_TASK task2);
bool ZorTaskMoveResourceCheck(ZOR_TASK task, ZOR_RESOURCE r);
bool ZorTaskMoveResource(ZOR_TASK task, ZOR_RESOURCE r);
bool ZorTaskAssignResourceCheck(ZOR_TASK task, ZOR_RESOURCE r);
bool ZorTaskAssignResource(ZOR_TASK task, ZOR_RESOURCE r);
bool ZorTaskUnAssignResourceCheck(ZOR_TASK task); /* unreached */
bool ZorTaskUnAssignResource(ZOR_TASK task);

/* Tasks: fixing (logged) */
void ZorTaskAssignFix(ZOR_TASK task);
void ZorTaskAssignUnFix(ZOR_TASK task);

/* Tasks: called by meets when the meet's time changes, and by merges */
bool ZorTaskMergeCheck(ZOR_TASK task1, ZOR_TASK task2);

/* Tasks: their demand monitors in the resource matching */
void ZorTaskMatchingBegin(ZOR_TASK task);
void ZorTaskMatchingEnd(ZOR_TASK task);   /* unreached */
void ZorTaskMatchingReset(ZOR_TASK task); /* unreached */
void ZorTaskMatchingAttachAllOrdinaryDemandMonitors(ZOR_TASK task);
void ZorTaskMatchingDetachAllOrdinaryDemandMonitors(
  ZOR_TASK task); /* unreached */
void ZorTaskMatchingSetWeight(ZOR_TASK task, zor_cost weight);
ZOR_RESOURCE_GROUP ZorTaskMatchingDomain(ZOR_TASK task);
void ZorTaskAddDemandMonitor(ZOR_TASK task, ZOR_MONITOR m);
void ZorTaskDeleteDemandMonitor(ZOR_TASK task, ZOR_MONITOR m);
void ZorTaskAttachDemandMonitor(ZOR_TASK task, ZOR_MONITOR m);
void ZorTaskDetachDemandMonitor(ZOR_TASK task, ZOR_MONITOR m);

/* Tasks: writing and debug */
void ZorTaskCheckForWriting(ZOR_TASK task);
bool ZorTaskMustWrite(ZOR_TASK task);
void ZorTaskWrite(ZOR_TASK task, YatFile kf);
void ZorTaskDebug(ZOR_TASK task, int verbosity, int indent, FILE *fp);

/* Taskings (not logged) */
ZOR_TASKING ZorTaskingMake(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt);
void ZorTaskingDelete(ZOR_TASKING tasking);
void ZorTaskingAddTask(ZOR_TASKING tasking, ZOR_TASK task);
void ZorTaskingDeleteTask(ZOR_TASKING tasking, ZOR_TASK task);
ZOR_SOLN ZorTaskingSoln(ZOR_TASKING tasking);
ZOR_RESOURCE_TYPE ZorTaskingResourceType(ZOR_TASKING tasking);
int ZorTaskingTaskCount(ZOR_TASKING tasking);
ZOR_TASK ZorTaskingTask(ZOR_TASKING tasking, int i);
int ZorTaskingSolnIndex(ZOR_TASKING tasking); /* unreached */
void ZorTaskingDebug(ZOR_TASKING tasking, int verbosity, int indent,
  FILE *fp); /* unreached */

/* ==== Meet bounds and task bounds ======================================== */

/* Meet bounds */
ZOR_MEET_BOUND ZorMeetBoundMake(ZOR_SOLN soln, bool occupancy,
  ZOR_TIME_GROUP dft_tg);
bool ZorMeetBoundDeleteCheck(ZOR_MEET_BOUND mb);
bool ZorMeetBoundDelete(ZOR_MEET_BOUND mb);
void ZorMeetBoundAddTimeGroup(ZOR_MEET_BOUND mb, int duration,
  ZOR_TIME_GROUP tg);
ZOR_TIME_GROUP ZorMeetBoundTimeGroup(ZOR_MEET_BOUND mb, int duration);
ZOR_TIME_GROUP ZorSolnStartingTimeGroup(ZOR_SOLN soln, int duration,
  ZOR_TIME_GROUP tg);
ZOR_SOLN ZorMeetBoundSoln(ZOR_MEET_BOUND mb);                   /* unreached */
int ZorMeetBoundSolnIndex(ZOR_MEET_BOUND mb);                   /* unreached */
bool ZorMeetBoundOccupancy(ZOR_MEET_BOUND mb);                  /* unreached */
ZOR_TIME_GROUP ZorMeetBoundDefaultTimeGroup(ZOR_MEET_BOUND mb); /* unreached */
int ZorMeetBoundMeetCount(ZOR_MEET_BOUND mb);
ZOR_MEET ZorMeetBoundMeet(ZOR_MEET_BOUND mb, int i);
int ZorMeetBoundTimeGroupSlotCount(ZOR_MEET_BOUND mb); /* unreached */
void ZorMeetBoundDebug(ZOR_MEET_BOUND mb, int verbosity, int indent,
  FILE *fp); /* unreached */

/* Bounds of a meet, and its revised domain for a duration leaving out one
   bound (or none) */
bool ZorMeetAddMeetBoundCheck(ZOR_MEET meet, ZOR_MEET_BOUND mb);
bool ZorMeetAddMeetBound(ZOR_MEET meet, ZOR_MEET_BOUND mb);
bool ZorMeetDeleteMeetBoundCheck(ZOR_MEET meet, ZOR_MEET_BOUND mb);
bool ZorMeetDeleteMeetBound(ZOR_MEET meet, ZOR_MEET_BOUND mb);
int ZorMeetMeetBoundCount(ZOR_MEET meet);
ZOR_MEET_BOUND ZorMeetMeetBound(ZOR_MEET meet, int i);
ZOR_TIME_GROUP ZorMeetRevisedDomain(ZOR_MEET meet, int duration,
  ZOR_MEET_BOUND leave_out);

/* Task bounds */
ZOR_TASK_BOUND ZorTaskBoundMake(ZOR_SOLN soln, ZOR_RESOURCE_GROUP rg);
bool ZorTaskBoundDeleteCheck(ZOR_TASK_BOUND tb);
bool ZorTaskBoundDelete(ZOR_TASK_BOUND tb);
ZOR_SOLN ZorTaskBoundSoln(ZOR_TASK_BOUND tb);                    /* unreached */
int ZorTaskBoundSolnIndex(ZOR_TASK_BOUND tb);                    /* unreached */
ZOR_RESOURCE_GROUP ZorTaskBoundResourceGroup(ZOR_TASK_BOUND tb); /* unreached */
int ZorTaskBoundTaskCount(ZOR_TASK_BOUND tb);                    /* unreached */
ZOR_TASK ZorTaskBoundTask(ZOR_TASK_BOUND tb, int i);             /* unreached */

/* Bounds of a task */
bool ZorTaskAddTaskBoundCheck(ZOR_TASK task, ZOR_TASK_BOUND tb);
bool ZorTaskAddTaskBound(ZOR_TASK task, ZOR_TASK_BOUND tb);
bool ZorTaskDeleteTaskBoundCheck(ZOR_TASK task, ZOR_TASK_BOUND tb);
bool ZorTaskDeleteTaskBound(ZOR_TASK task, ZOR_TASK_BOUND tb);
int ZorTaskTaskBoundCount(ZOR_TASK task);
ZOR_TASK_BOUND ZorTaskTaskBound(ZOR_TASK task, int i);

/* ==== Layer tree: nodes, layers and zones ================================ */

/* Zones: sets of (meet, offset) positions of one node's meets */
ZOR_ZONE ZorZoneMake(ZOR_NODE node);
void ZorZoneDelete(ZOR_ZONE zone);
void ZorZoneAddMeetOffset(ZOR_ZONE zone, ZOR_MEET meet, int offset);
void ZorZoneDeleteMeetOffset(ZOR_ZONE zone, ZOR_MEET meet, int offset);
int ZorZoneMeetOffsetCount(ZOR_ZONE zone);
void ZorZoneMeetOffset(ZOR_ZONE zone, int i, ZOR_MEET *meet, int *offset);
ZOR_NODE ZorZoneNode(ZOR_ZONE zone); /* unreached */
int ZorZoneNodeIndex(ZOR_ZONE zone);
ZOR_SOLN ZorZoneSoln(ZOR_ZONE zone); /* unreached */
void ZorZoneSetBack(ZOR_ZONE zone, void *back);
void *ZorZoneBack(ZOR_ZONE zone);                /* unreached */
void ZorZoneVisit(ZOR_ZONE zone);                /* unreached */
void ZorZoneUnVisit(ZOR_ZONE zone);              /* unreached */
bool ZorZoneVisited(ZOR_ZONE zone, int slack);   /* unreached */
int ZorZoneVisitNum(ZOR_ZONE zone);              /* unreached */
void ZorZoneSetVisitNum(ZOR_ZONE zone, int num); /* unreached */
bool ZorMeetMovePreservesZones(ZOR_MEET meet1, int offset1, ZOR_MEET meet2,
  int offset2, int durn); /* unreached */
void ZorZoneDebug(ZOR_ZONE zone, int verbosity, int indent, FILE *fp);

/* Nodes: making and deleting; a refused delete changes nothing */
ZOR_NODE ZorNodeMake(ZOR_SOLN soln);
bool ZorNodeDeleteCheck(ZOR_NODE node);
bool ZorNodeDelete(ZOR_NODE node);

/* Nodes: accessors */
ZOR_SOLN ZorNodeSoln(ZOR_NODE node);
int ZorNodeSolnIndex(ZOR_NODE node);
void *ZorNodeBack(ZOR_NODE node);                /* unreached */
void ZorNodeSetVisitNum(ZOR_NODE node, int num); /* unreached */
int ZorNodeVisitNum(ZOR_NODE node);              /* unreached */
void ZorNodeVisit(ZOR_NODE node);
void ZorNodeUnVisit(ZOR_NODE node);
bool ZorNodeVisited(ZOR_NODE node, int slack);
int ZorNodeDuration(ZOR_NODE node);
ZOR_NODE ZorNodeParent(ZOR_NODE node);
int ZorNodeChildCount(ZOR_NODE node);
ZOR_NODE ZorNodeChild(ZOR_NODE node, int i);
int ZorNodeParentLayerCount(ZOR_NODE node);
ZOR_LAYER ZorNodeParentLayer(ZOR_NODE node, int i);
int ZorNodeChildLayerCount(ZOR_NODE node);
ZOR_LAYER ZorNodeChildLayer(ZOR_NODE node, int i);
int ZorNodeMeetCount(ZOR_NODE node);
ZOR_MEET ZorNodeMeet(ZOR_NODE node, int i);
int ZorNodeZoneCount(ZOR_NODE node);
ZOR_ZONE ZorNodeZone(ZOR_NODE node, int i);
bool ZorNodeIsCycleNode(ZOR_NODE node);
int ZorNodeAssignedDuration(ZOR_NODE node);
int ZorNodeAssignedMeetCount(ZOR_NODE node);
int ZorNodeDemand(ZOR_NODE node);
bool ZorNodeIsDescendant(ZOR_NODE node, ZOR_NODE anc);
bool ZorNodeIsProperDescendant(ZOR_NODE node, ZOR_NODE anc);
bool ZorNodeSameParentLayers(ZOR_NODE node1, ZOR_NODE node2);
int ZorNodeResourceDuration(ZOR_NODE node, ZOR_RESOURCE r);

/* Nodes: changes (recorded); each refused call changes nothing */
void ZorNodeSetBack(ZOR_NODE node, void *back);
bool ZorNodeAddParentCheck(ZOR_NODE child_node, ZOR_NODE parent_node);
bool ZorNodeAddParent(ZOR_NODE child_node, ZOR_NODE parent_node);
bool ZorNodeDeleteParentCheck(ZOR_NODE child_node);
bool ZorNodeDeleteParent(ZOR_NODE child_node);
bool ZorNodeAddMeetCheck(ZOR_NODE node, ZOR_MEET meet);
bool ZorNodeAddMeet(ZOR_NODE node, ZOR_MEET meet);
bool ZorNodeDeleteMeetCheck(ZOR_NODE node, ZOR_MEET meet);
bool ZorNodeDeleteMeet(ZOR_NODE node, ZOR_MEET meet);
void ZorNodeSwapChildNodesAndLayers(ZOR_NODE node1, ZOR_NODE node2);
void ZorNodeChildLayersDelete(ZOR_NODE node);
void ZorNodeDeleteZones(ZOR_NODE node);

/* Nodes: sorting (stable, so comparators need not be total orders); the
   comparators compare two ZOR_MEET, ZOR_NODE or ZOR_LAYER pointers */
void ZorNodeMeetSort(ZOR_NODE node,
  int (*cmp)(const void *, const void *)); /* unreached */
void ZorNodeChildLayersSort(ZOR_NODE node,
  int (*cmp)(const void *, const void *));
int ZorMeetDecreasingDurationCmp(const void *t1,
  const void *t2);                                            /* unreached */
int ZorMeetIncreasingAsstCmp(const void *t1, const void *t2); /* unreached */
int ZorNodeDecreasingDurationCmp(const void *t1, const void *t2);

/* Nodes: measures, debug and printing */
bool ZorNodeSimilar(ZOR_NODE node1, ZOR_NODE node2);
bool ZorNodeRegular(ZOR_NODE node1, ZOR_NODE node2,
  int *regular_count); /* unreached */
int ZorNodeIrregularity(ZOR_NODE node);
ZOR_MEET ZorMeetNamedMeet(ZOR_MEET meet);
void ZorNodeAssignedDurationDebug(ZOR_NODE node, int verbosity, int indent,
  FILE *fp);
void ZorNodeDebug(ZOR_NODE node, int verbosity, int indent, FILE *fp);
void ZorNodePrintTimetable(ZOR_NODE node, int cell_width, int indent,
  FILE *fp); /* unreached */

/* Layers: making, deleting and accessors */
ZOR_LAYER ZorLayerMake(ZOR_NODE parent_node);
void ZorLayerDelete(ZOR_LAYER layer);
void *ZorLayerBack(ZOR_LAYER layer); /* unreached */
void ZorLayerSetVisitNum(ZOR_LAYER layer, int num);
int ZorLayerVisitNum(ZOR_LAYER layer);
void ZorLayerVisit(ZOR_LAYER layer);              /* unreached */
void ZorLayerUnVisit(ZOR_LAYER layer);            /* unreached */
bool ZorLayerVisited(ZOR_LAYER layer, int slack); /* unreached */
ZOR_NODE ZorLayerParentNode(ZOR_LAYER layer);
int ZorLayerParentNodeIndex(ZOR_LAYER layer);
ZOR_SOLN ZorLayerSoln(ZOR_LAYER layer);
int ZorLayerDuration(ZOR_LAYER layer);
int ZorLayerMeetCount(ZOR_LAYER layer);
int ZorLayerChildNodeCount(ZOR_LAYER layer);
ZOR_NODE ZorLayerChildNode(ZOR_LAYER layer, int i);
int ZorLayerResourceCount(ZOR_LAYER layer);
ZOR_RESOURCE ZorLayerResource(ZOR_LAYER layer, int i);
int ZorLayerAssignedDuration(ZOR_LAYER layer);
int ZorLayerDemand(ZOR_LAYER layer);

/* Layers: set tests by their child nodes */
bool ZorLayerEqual(ZOR_LAYER layer1, ZOR_LAYER layer2); /* unreached */
bool ZorLayerSubset(ZOR_LAYER layer1, ZOR_LAYER layer2);
bool ZorLayerDisjoint(ZOR_LAYER layer1, ZOR_LAYER layer2); /* unreached */
bool ZorLayerContains(ZOR_LAYER layer, ZOR_NODE node);

/* Layers: changes (recorded, except the sort) */
void ZorLayerSetBack(ZOR_LAYER layer, void *back);
void ZorLayerAddChildNode(ZOR_LAYER layer, ZOR_NODE child_node);
void ZorLayerDeleteChildNode(ZOR_LAYER layer, ZOR_NODE child_node);
void ZorLayerAddResource(ZOR_LAYER layer, ZOR_RESOURCE r);
void ZorLayerDeleteResource(ZOR_LAYER layer, ZOR_RESOURCE r); /* unreached */
void ZorLayerChildNodesSort(ZOR_LAYER layer,
  int (*cmp)(const void *, const void *));
void ZorLayerMerge(ZOR_LAYER layer1, ZOR_LAYER layer2, ZOR_LAYER *res);

/* Layers: alignment under a pairing rule for nodes */
typedef bool (*ZOR_NODE_PAIR_FN)(ZOR_NODE node1, ZOR_NODE node2);
bool ZorLayerAlign(ZOR_LAYER layer1, ZOR_LAYER layer2, ZOR_NODE_PAIR_FN pair,
  int *count);
bool ZorLayerSame(ZOR_LAYER layer1, ZOR_LAYER layer2,
  int *count); /* unreached */
bool ZorLayerSimilar(ZOR_LAYER layer1, ZOR_LAYER layer2, int *count);
bool ZorLayerRegular(ZOR_LAYER layer1, ZOR_LAYER layer2,
  int *count); /* unreached */

/* Layers built from the resources' layer events (by the time solvers):
   one child layer of node for r, and a node's whole set of child layers */
ZOR_LAYER ZorLayerMakeFromResource(ZOR_NODE node, ZOR_RESOURCE r);
void ZorNodeChildLayersMake(ZOR_NODE node);

/* Layers: debug */
void ZorLayerDebug(ZOR_LAYER layer, int verbosity, int indent, FILE *fp);
void ZorLayerAssignedDurationDebug(ZOR_LAYER layer, int verbosity, int indent,
  FILE *fp);

/* Evenness monitors (tag 20): per partition and time, the tasks running
   then whose domains lie within the partition */
ZOR_RESOURCE_GROUP ZorEvennessMonitorPartition(
  ZOR_EVENNESS_MONITOR m);                                 /* unreached */
ZOR_TIME ZorEvennessMonitorTime(ZOR_EVENNESS_MONITOR m);   /* unreached */
int ZorEvennessMonitorCount(ZOR_EVENNESS_MONITOR m);       /* unreached */
int ZorEvennessMonitorLimit(ZOR_EVENNESS_MONITOR m);       /* unreached */
zor_cost ZorEvennessMonitorWeight(ZOR_EVENNESS_MONITOR m); /* unreached */
void ZorEvennessMonitorSetLimit(ZOR_EVENNESS_MONITOR m,
  int limit); /* unreached */
void ZorEvennessMonitorSetWeight(ZOR_EVENNESS_MONITOR m, zor_cost weight);
int ZorEvennessHandlerPartitionHandlerCount(
  ZOR_EVENNESS_HANDLER h); /* unreached */
ZOR_EVENNESS_MONITOR ZorEvennessHandlerMonitor(ZOR_EVENNESS_HANDLER h,
  int partition_index, int time_index); /* unreached */
void ZorEvennessHandlerDebug(ZOR_EVENNESS_HANDLER h, int verbosity, int indent,
  FILE *fp); /* unreached */
void ZorEvennessMonitorDebug(ZOR_EVENNESS_MONITOR m, int verbosity, int indent,
  FILE *fp);

/* ==== Marks and paths ==================================================== */

/* Marks */
ZOR_MARK ZorMarkBegin(ZOR_SOLN soln);
void ZorMarkEnd(ZOR_MARK mark, bool undo);
void ZorMarkUndo(ZOR_MARK mark);
ZOR_SOLN ZorMarkSoln(ZOR_MARK mark);     /* unreached */
zor_cost ZorMarkSolnCost(ZOR_MARK mark); /* unreached */
bool ZorMarkIsCurrent(ZOR_MARK mark);
ZOR_PATH ZorMarkAddPath(ZOR_MARK mark);
ZOR_PATH ZorMarkAddBestPath(ZOR_MARK mark, int k);
int ZorMarkPathCount(ZOR_MARK mark);
ZOR_PATH ZorMarkPath(ZOR_MARK mark, int i);
void ZorMarkPathSort(ZOR_MARK mark, int (*compar)(const void *, const void *));
void ZorMarkDebug(ZOR_MARK mark, int verbosity, int indent,
  FILE *fp); /* unreached */

/* Paths; ZorPathIncreasingSolnCostCmp compares two ZOR_PATH pointers */
ZOR_SOLN ZorPathSoln(ZOR_PATH path); /* unreached */
ZOR_MARK ZorPathMark(ZOR_PATH path); /* unreached */
zor_cost ZorPathSolnCost(ZOR_PATH path);
int ZorPathCount(ZOR_PATH path);
int ZorPathIncreasingSolnCostCmp(const void *t1, const void *t2);
void ZorPathRedo(ZOR_PATH path);
void ZorPathDelete(ZOR_PATH path);
void ZorPathDebug(ZOR_PATH path, int verbosity, int indent,
  FILE *fp); /* unreached */

/* ==== Monitors =========================================================== */

/* Monitors: the common part of every monitor */
ZOR_SOLN ZorMonitorSoln(ZOR_MONITOR m);
zor_monitor_tag ZorMonitorTag(ZOR_MONITOR m);
int ZorMonitorSolnIndex(ZOR_MONITOR m);
void ZorMonitorSetSolnIndex(ZOR_MONITOR m, int soln_index);
void *ZorMonitorBack(ZOR_MONITOR m);               /* unreached */
void ZorMonitorSetBack(ZOR_MONITOR m, void *back); /* unreached */
zor_cost ZorMonitorLowerBound(ZOR_MONITOR m);
zor_cost ZorMonitorCost(ZOR_MONITOR m);
bool ZorMonitorAttachedToSoln(ZOR_MONITOR m);
void ZorMonitorSetVisitNum(ZOR_MONITOR m, int num);
int ZorMonitorVisitNum(ZOR_MONITOR m);
void ZorMonitorVisit(ZOR_MONITOR m);              /* unreached */
void ZorMonitorUnVisit(ZOR_MONITOR m);            /* unreached */
bool ZorMonitorVisited(ZOR_MONITOR m, int slack); /* unreached */
const char *ZorMonitorTagShow(zor_monitor_tag tag);
const char *ZorMonitorLabel(ZOR_MONITOR m); /* unreached */
int ZorMonitorParentMonitorCount(ZOR_MONITOR m);
ZOR_GROUP_MONITOR ZorMonitorParentMonitor(ZOR_MONITOR m, int i);
int ZorMonitorPathCount(ZOR_MONITOR m, ZOR_MONITOR target);
bool ZorMonitorDescendant(ZOR_MONITOR m, ZOR_GROUP_MONITOR gm);
void ZorMonitorChangeCost(ZOR_MONITOR m, zor_cost new_cost);
void ZorMonitorDelete(ZOR_MONITOR m);
void ZorMonitorDebug(ZOR_MONITOR m, int verbosity, int indent, FILE *fp);

/* Sub-tags of the group monitors the solvers make: what a group collects.
   0 to 9 follow the event constraint kinds (time side, then resource
   side), 10 to 15 the resource constraint kinds in tag order. */
typedef enum {
  ZOR_SUBTAG_SPLIT_EVENTS = 0,
  ZOR_SUBTAG_DISTRIBUTE_SPLIT_EVENTS = 1,
  ZOR_SUBTAG_ASSIGN_TIME = 2,
  ZOR_SUBTAG_PREFER_TIMES = 3,
  ZOR_SUBTAG_SPREAD_EVENTS = 4,
  ZOR_SUBTAG_LINK_EVENTS = 5,
  ZOR_SUBTAG_ORDER_EVENTS = 6,
  ZOR_SUBTAG_ASSIGN_RESOURCE = 7,
  ZOR_SUBTAG_PREFER_RESOURCES = 8,
  ZOR_SUBTAG_AVOID_SPLIT_ASSIGNMENTS = 9,
  ZOR_SUBTAG_AVOID_CLASHES = 10,
  ZOR_SUBTAG_AVOID_UNAVAILABLE_TIMES = 11,
  ZOR_SUBTAG_LIMIT_IDLE_TIMES = 12,
  ZOR_SUBTAG_CLUSTER_BUSY_TIMES = 13,
  ZOR_SUBTAG_LIMIT_BUSY_TIMES = 14,
  ZOR_SUBTAG_LIMIT_WORKLOAD = 15,
  ZOR_SUBTAG_ORDINARY_DEMAND = 16,
  ZOR_SUBTAG_WORKLOAD_DEMAND = 17,
  ZOR_SUBTAG_KEMPE_DEMAND = 18,
  ZOR_SUBTAG_NODE_TIME_REPAIR = 19,
  ZOR_SUBTAG_LAYER_TIME_REPAIR = 20,
  ZOR_SUBTAG_TASKING = 21,
  ZOR_SUBTAG_ALL_DEMAND = 22
} zor_subtag;

/* Group monitors (the solution is the root one) and traces */
ZOR_GROUP_MONITOR ZorGroupMonitorMake(ZOR_SOLN soln, int sub_tag,
  const char *sub_tag_label);
int ZorGroupMonitorSubTag(ZOR_GROUP_MONITOR gm);
const char *ZorGroupMonitorSubTagLabel(ZOR_GROUP_MONITOR gm); /* unreached */
int ZorGroupMonitorChildMonitorCount(ZOR_GROUP_MONITOR gm);
ZOR_MONITOR ZorGroupMonitorChildMonitor(ZOR_GROUP_MONITOR gm,
  int i); /* unreached */
bool ZorGroupMonitorHasChildMonitor(ZOR_GROUP_MONITOR gm, ZOR_MONITOR m);
int ZorGroupMonitorDefectCount(ZOR_GROUP_MONITOR gm);
ZOR_MONITOR ZorGroupMonitorDefect(ZOR_GROUP_MONITOR gm, int i);
void ZorGroupMonitorAddChildMonitor(ZOR_GROUP_MONITOR gm, ZOR_MONITOR m);
void ZorGroupMonitorDeleteChildMonitor(ZOR_GROUP_MONITOR gm, ZOR_MONITOR m);
void ZorGroupMonitorDelete(ZOR_GROUP_MONITOR gm);
void ZorGroupMonitorBypassAndDelete(ZOR_GROUP_MONITOR gm);
zor_cost ZorGroupMonitorCostByType(ZOR_GROUP_MONITOR gm, zor_monitor_tag tag,
  int *count);
void ZorGroupMonitorCostByTypeDebug(ZOR_GROUP_MONITOR gm, int verbosity,
  int indent, FILE *fp);
void ZorGroupMonitorDebug(ZOR_GROUP_MONITOR gm, int verbosity, int indent,
  FILE *fp);
void ZorGroupMonitorDefectDebug(ZOR_GROUP_MONITOR gm, int verbosity, int indent,
  FILE *fp);

ZOR_TRACE ZorTraceMake(ZOR_GROUP_MONITOR gm);
ZOR_GROUP_MONITOR ZorTraceGroupMonitor(ZOR_TRACE t);
void ZorTraceBegin(ZOR_TRACE t);
void ZorTraceEnd(ZOR_TRACE t);
void ZorTraceDelete(ZOR_TRACE t);
zor_cost ZorTraceInitCost(ZOR_TRACE t); /* unreached */
int ZorTraceMonitorCount(ZOR_TRACE t);
ZOR_MONITOR ZorTraceMonitor(ZOR_TRACE t, int i);
zor_cost ZorTraceMonitorInitCost(ZOR_TRACE t, int i);

/* The constraint a monitor checks (NULL for monitors of no constraint);
   defined with the monitor kinds */
ZOR_CONSTRAINT ZorMonitorConstraint(ZOR_MONITOR m);

/* Attaching and detaching monitors, and what every kind answers; the
   description is a new string, which the caller frees */
void ZorMonitorAttachToSoln(ZOR_MONITOR m);
void ZorMonitorDetachFromSoln(ZOR_MONITOR m);
const char *ZorMonitorAppliesToName(ZOR_MONITOR m);
int ZorMonitorDeviation(ZOR_MONITOR m);
char *ZorMonitorDeviationDescription(ZOR_MONITOR m);
int ZorGroupMonitorDeviationCount(ZOR_GROUP_MONITOR gm);   /* unreached */
int ZorGroupMonitorDeviation(ZOR_GROUP_MONITOR gm, int i); /* unreached */
char *ZorGroupMonitorDeviationDescription(ZOR_GROUP_MONITOR gm,
  int i); /* unreached */

/* The solution's cost as the constraints define it: demand and evenness
   monitors detached, every constraint monitor attached once */
void ZorSolnEnsureOfficialCost(ZOR_SOLN soln);

/* Event-resource monitors: assign resource, prefer resources and avoid
   split assignments */
ZOR_ASSIGN_RESOURCE_CONSTRAINT ZorAssignResourceMonitorConstraint(
  ZOR_ASSIGN_RESOURCE_MONITOR m);
ZOR_EVENT_RESOURCE ZorAssignResourceMonitorEventResource(
  ZOR_ASSIGN_RESOURCE_MONITOR m);
int ZorAssignResourceMonitorDeviation(ZOR_ASSIGN_RESOURCE_MONITOR m);
ZOR_PREFER_RESOURCES_CONSTRAINT ZorPreferResourcesMonitorConstraint(
  ZOR_PREFER_RESOURCES_MONITOR m);
ZOR_EVENT_RESOURCE ZorPreferResourcesMonitorEventResource(
  ZOR_PREFER_RESOURCES_MONITOR m);
int ZorPreferResourcesMonitorDeviation(ZOR_PREFER_RESOURCES_MONITOR m);
void ZorPreferResourcesMonitorTaskDomainFix(
  ZOR_PREFER_RESOURCES_MONITOR m); /* unreached */
void ZorPreferResourcesMonitorTaskDomainUnFix(
  ZOR_PREFER_RESOURCES_MONITOR m); /* unreached */
ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT
ZorAvoidSplitAssignmentsMonitorConstraint(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m);
int ZorAvoidSplitAssignmentsMonitorEventGroupIndex(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m);
int ZorAvoidSplitAssignmentsMonitorResourceCount(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m);
ZOR_RESOURCE ZorAvoidSplitAssignmentsMonitorResource(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, int i);
int ZorAvoidSplitAssignmentsMonitorResourceMultiplicity(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, int i);
int ZorAvoidSplitAssignmentsMonitorDeviation(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m);

/* Event monitors: assign time, split events, distribute split events and
   prefer times */
ZOR_ASSIGN_TIME_CONSTRAINT ZorAssignTimeMonitorConstraint(
  ZOR_ASSIGN_TIME_MONITOR m);
ZOR_EVENT ZorAssignTimeMonitorEvent(ZOR_ASSIGN_TIME_MONITOR m);
int ZorAssignTimeMonitorDeviation(ZOR_ASSIGN_TIME_MONITOR m);
ZOR_SPLIT_EVENTS_CONSTRAINT ZorSplitEventsMonitorConstraint(
  ZOR_SPLIT_EVENTS_MONITOR m);
ZOR_EVENT ZorSplitEventsMonitorEvent(ZOR_SPLIT_EVENTS_MONITOR m);
int ZorSplitEventsMonitorDeviation(ZOR_SPLIT_EVENTS_MONITOR m);
void ZorSplitEventsMonitorLimits(ZOR_SPLIT_EVENTS_MONITOR m, int *min_duration,
  int *max_duration, int *min_amount, int *max_amount);
ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT
ZorDistributeSplitEventsMonitorConstraint(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m);
ZOR_EVENT ZorDistributeSplitEventsMonitorEvent(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m);
int ZorDistributeSplitEventsMonitorDeviation(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m);
void ZorDistributeEventsMonitorLimits(ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m,
  int *duration, int *minimum, int *maximum, int *meet_count);
ZOR_PREFER_TIMES_CONSTRAINT ZorPreferTimesMonitorConstraint(
  ZOR_PREFER_TIMES_MONITOR m);
ZOR_EVENT ZorPreferTimesMonitorEvent(ZOR_PREFER_TIMES_MONITOR m);
int ZorPreferTimesMonitorDeviation(ZOR_PREFER_TIMES_MONITOR m);

/* Event-group monitors: spread events, link events and order events */
ZOR_SPREAD_EVENTS_CONSTRAINT ZorSpreadEventsMonitorConstraint(
  ZOR_SPREAD_EVENTS_MONITOR m);
ZOR_EVENT_GROUP ZorSpreadEventsMonitorEventGroup(ZOR_SPREAD_EVENTS_MONITOR m);
int ZorSpreadEventsMonitorTimeGroupCount(ZOR_SPREAD_EVENTS_MONITOR m);
void ZorSpreadEventsMonitorTimeGroup(ZOR_SPREAD_EVENTS_MONITOR m, int i,
  ZOR_TIME_GROUP *tg, int *minimum, int *maximum, int *incidences);
int ZorSpreadEventsMonitorDeviation(ZOR_SPREAD_EVENTS_MONITOR m);
ZOR_LINK_EVENTS_CONSTRAINT ZorLinkEventsMonitorConstraint(
  ZOR_LINK_EVENTS_MONITOR m);
ZOR_EVENT_GROUP ZorLinkEventsMonitorEventGroup(ZOR_LINK_EVENTS_MONITOR m);
int ZorLinkEventsMonitorDeviation(ZOR_LINK_EVENTS_MONITOR m);
ZOR_ORDER_EVENTS_CONSTRAINT ZorOrderEventsMonitorConstraint(
  ZOR_ORDER_EVENTS_MONITOR m);
ZOR_EVENT ZorOrderEventsMonitorFirstEvent(ZOR_ORDER_EVENTS_MONITOR m);
ZOR_EVENT ZorOrderEventsMonitorSecondEvent(ZOR_ORDER_EVENTS_MONITOR m);
int ZorOrderEventsMonitorMinSeparation(
  ZOR_ORDER_EVENTS_MONITOR m); /* unreached */
int ZorOrderEventsMonitorMaxSeparation(
  ZOR_ORDER_EVENTS_MONITOR m); /* unreached */
int ZorOrderEventsMonitorDeviation(ZOR_ORDER_EVENTS_MONITOR m);

/* Resource monitors: avoid clashes, avoid unavailable times, limit idle
   times, cluster busy times, limit busy times and limit workload */
ZOR_AVOID_CLASHES_CONSTRAINT ZorAvoidClashesMonitorConstraint(
  ZOR_AVOID_CLASHES_MONITOR m);
ZOR_RESOURCE ZorAvoidClashesMonitorResource(ZOR_AVOID_CLASHES_MONITOR m);
int ZorAvoidClashesMonitorDeviation(ZOR_AVOID_CLASHES_MONITOR m);
ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT
ZorAvoidUnavailableTimesMonitorConstraint(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m);
ZOR_RESOURCE ZorAvoidUnavailableTimesMonitorResource(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m);
int ZorAvoidUnavailableTimesMonitorDeviation(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m);
ZOR_LIMIT_IDLE_TIMES_CONSTRAINT ZorLimitIdleTimesMonitorConstraint(
  ZOR_LIMIT_IDLE_TIMES_MONITOR m);
ZOR_RESOURCE ZorLimitIdleTimesMonitorResource(ZOR_LIMIT_IDLE_TIMES_MONITOR m);
ZOR_RESOURCE_IN_SOLN ZorLimitIdleTimesMonitorResourceInSoln(
  ZOR_LIMIT_IDLE_TIMES_MONITOR m); /* unreached */
int ZorLimitIdleTimesMonitorTimeGroupMonitorCount(
  ZOR_LIMIT_IDLE_TIMES_MONITOR m);
ZOR_TIME_GROUP_MONITOR ZorLimitIdleTimesMonitorTimeGroupMonitor(
  ZOR_LIMIT_IDLE_TIMES_MONITOR m, int i);
int ZorLimitIdleTimesMonitorDeviation(ZOR_LIMIT_IDLE_TIMES_MONITOR m);
ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT ZorClusterBusyTimesMonitorConstraint(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m);
ZOR_RESOURCE ZorClusterBusyTimesMonitorResource(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m);
ZOR_RESOURCE_IN_SOLN ZorClusterBusyTimesMonitorResourceInSoln(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m); /* unreached */
void ZorClusterBusyTimesMonitorBusyGroupCount(ZOR_CLUSTER_BUSY_TIMES_MONITOR m,
  int *busy_count, int *minimum, int *maximum);
int ZorClusterBusyTimesMonitorTimeGroupMonitorCount(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m);
ZOR_TIME_GROUP_MONITOR ZorClusterBusyTimesMonitorTimeGroupMonitor(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m, int i);
int ZorClusterBusyTimesMonitorDeviation(ZOR_CLUSTER_BUSY_TIMES_MONITOR m);
ZOR_LIMIT_BUSY_TIMES_CONSTRAINT ZorLimitBusyTimesMonitorConstraint(
  ZOR_LIMIT_BUSY_TIMES_MONITOR m);
ZOR_RESOURCE ZorLimitBusyTimesMonitorResource(ZOR_LIMIT_BUSY_TIMES_MONITOR m);
ZOR_RESOURCE_IN_SOLN ZorLimitBusyTimesMonitorResourceInSoln(
  ZOR_LIMIT_BUSY_TIMES_MONITOR m); /* unreached */
void ZorLimitBusyTimesMonitorSetCeiling(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  int ceiling);
int ZorLimitBusyTimesMonitorCeiling(
  ZOR_LIMIT_BUSY_TIMES_MONITOR m); /* unreached */
int ZorLimitBusyTimesMonitorDefectiveTimeGroupCount(
  ZOR_LIMIT_BUSY_TIMES_MONITOR m);
void ZorLimitBusyTimesMonitorDefectiveTimeGroup(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  int i, ZOR_TIME_GROUP *tg, int *busy_count, int *minimum, int *maximum);
int ZorLimitBusyTimesMonitorDeviation(ZOR_LIMIT_BUSY_TIMES_MONITOR m);
ZOR_LIMIT_WORKLOAD_CONSTRAINT ZorLimitWorkloadMonitorConstraint(
  ZOR_LIMIT_WORKLOAD_MONITOR m);
ZOR_RESOURCE ZorLimitWorkloadMonitorResource(ZOR_LIMIT_WORKLOAD_MONITOR m);
float ZorLimitWorkloadMonitorWorkload(
  ZOR_LIMIT_WORKLOAD_MONITOR m); /* unreached */
void ZorLimitWorkloadMonitorWorkloadAndLimits(ZOR_LIMIT_WORKLOAD_MONITOR m,
  float *workload, int *minimum, int *maximum);
void ZorLimitWorkloadMonitorSetCeiling(ZOR_LIMIT_WORKLOAD_MONITOR m,
  int ceiling);
int ZorLimitWorkloadMonitorCeiling(
  ZOR_LIMIT_WORKLOAD_MONITOR m); /* unreached */
int ZorLimitWorkloadMonitorDeviation(ZOR_LIMIT_WORKLOAD_MONITOR m);

/* Demand monitors of the resource matching: an ordinary one stands for
   one unit (offset) of a task's meet, a workload one for one free time
   that a workload requirement asks of a resource within a time group */
ZOR_TASK ZorOrdinaryDemandMonitorTask(ZOR_ORDINARY_DEMAND_MONITOR m);
bool ZorOrdinaryDemandMonitorTaskIsPreassigned(ZOR_ORDINARY_DEMAND_MONITOR m);
int ZorOrdinaryDemandMonitorOffset(
  ZOR_ORDINARY_DEMAND_MONITOR m); /* unreached */
ZOR_RESOURCE ZorWorkloadDemandMonitorResource(ZOR_WORKLOAD_DEMAND_MONITOR m);
ZOR_TIME_GROUP ZorWorkloadDemandMonitorTimeGroup(ZOR_WORKLOAD_DEMAND_MONITOR m);
ZOR_MONITOR ZorWorkloadDemandMonitorOriginatingMonitor(
  ZOR_WORKLOAD_DEMAND_MONITOR m);

/* Timetable monitors: per time of the cycle, the meets occupying it in a
   resource's or an event's timetable. Made detached with the resource's or
   event's record; attached while some monitor depends on them. */
ZOR_RESOURCE_IN_SOLN ZorTimetableMonitorResourceInSoln(
  ZOR_TIMETABLE_MONITOR tt); /* unreached */
ZOR_EVENT_IN_SOLN ZorTimetableMonitorEventInSoln(
  ZOR_TIMETABLE_MONITOR tt); /* unreached */
int ZorTimetableMonitorTimeMeetCount(ZOR_TIMETABLE_MONITOR tt, ZOR_TIME t);
ZOR_MEET ZorTimetableMonitorTimeMeet(ZOR_TIMETABLE_MONITOR tt, ZOR_TIME t,
  int i);
bool ZorTimetableMonitorTimeAvailable(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet,
  ZOR_TIME t); /* unreached */
int ZorTimetableMonitorClashingTimeCount(
  ZOR_TIMETABLE_MONITOR tt); /* unreached */
ZOR_TIME ZorTimetableMonitorClashingTime(ZOR_TIMETABLE_MONITOR tt,
  int i); /* unreached */
bool ZorTimetableMonitorContainsTimeGroupMonitor(ZOR_TIMETABLE_MONITOR tt,
  ZOR_TIME_GROUP tg, ZOR_TIME_GROUP_MONITOR *tgm);
void ZorTimetableMonitorAttachToSoln(ZOR_TIMETABLE_MONITOR tt);
void ZorTimetableMonitorDetachFromSoln(ZOR_TIMETABLE_MONITOR tt);
int ZorTimetableMonitorDeviationCount(ZOR_TIMETABLE_MONITOR tt); /* unreached */
int ZorTimetableMonitorDeviation(ZOR_TIMETABLE_MONITOR tt,
  int i); /* unreached */
char *ZorTimetableMonitorDeviationDescription(ZOR_TIMETABLE_MONITOR tt,
  int i); /* unreached */
void ZorTimetableMonitorDebug(ZOR_TIMETABLE_MONITOR tt, int verbosity,
  int indent, FILE *fp);
void ZorTimetableMonitorPrintTimetable(ZOR_TIMETABLE_MONITOR tt, int cell_width,
  int indent, FILE *fp); /* unreached */
void ZorPrintRuleLine(int cols, int cell_width, int indent,
  FILE *fp); /* unreached */

/* Time group monitors: the busy and idle counts of one set of times in one
   timetable, shared by the monitors that need those times; times of
   ZorTimeGroupMonitorFirstAndLastBusyTimes has room for two */
ZOR_TIME_GROUP_MONITOR ZorTimeGroupMonitorMake(ZOR_TIMETABLE_MONITOR tt,
  ZOR_TIME_GROUP tg);
ZOR_TIMETABLE_MONITOR ZorTimeGroupMonitorTimetableMonitor(
  ZOR_TIME_GROUP_MONITOR tgm); /* unreached */
ZOR_TIME_GROUP ZorTimeGroupMonitorTimeGroup(ZOR_TIME_GROUP_MONITOR tgm);
int ZorTimeGroupMonitorBusyCount(ZOR_TIME_GROUP_MONITOR tgm);
int ZorTimeGroupMonitorIdleCount(ZOR_TIME_GROUP_MONITOR tgm);
void ZorTimeGroupMonitorFirstAndLastBusyTimes(ZOR_TIME_GROUP_MONITOR tgm,
  ZOR_TIME times[2], int *count);
void ZorTimeGroupMonitorAttachToSoln(ZOR_TIME_GROUP_MONITOR tgm);
void ZorTimeGroupMonitorDetachFromSoln(ZOR_TIME_GROUP_MONITOR tgm);
int ZorTimeGroupMonitorDeviationCount(
  ZOR_TIME_GROUP_MONITOR tgm); /* unreached */
int ZorTimeGroupMonitorDeviation(ZOR_TIME_GROUP_MONITOR tgm,
  int i); /* unreached */
char *ZorTimeGroupMonitorDeviationDescription(ZOR_TIME_GROUP_MONITOR tgm,
  int i); /* unreached */
void ZorTimeGroupMonitorDebug(ZOR_TIME_GROUP_MONITOR tgm, int verbosity,
  int indent, FILE *fp);

/* ==== Solver utilities =================================================== */

/* Priority queue: a binary min-heap of the caller's entries, ordered by a
   64-bit key that the caller computes. Each entry stores its own heap
   position (through index_get and index_set), so that an entry can be
   removed or moved after a key change without a search. A new entry's
   position must be 0; the queue writes 0 when it removes an entry. Keys
   must not change during a queue operation. */
typedef struct zor_priqueue_rec *ZOR_PRIQUEUE;
typedef int64_t (*ZOR_PRIQUEUE_KEY_FN)(void *entry);
typedef int (*ZOR_PRIQUEUE_INDEX_GET_FN)(void *entry);
typedef void (*ZOR_PRIQUEUE_INDEX_SET_FN)(void *entry, int index);

ZOR_PRIQUEUE ZorPriQueueMake(ZOR_PRIQUEUE_KEY_FN key,
  ZOR_PRIQUEUE_INDEX_GET_FN index_get, ZOR_PRIQUEUE_INDEX_SET_FN index_set);
void ZorPriQueueDelete(ZOR_PRIQUEUE p);
bool ZorPriQueueEmpty(ZOR_PRIQUEUE p);
void ZorPriQueueInsert(ZOR_PRIQUEUE p, void *entry);
void *ZorPriQueueFindMin(ZOR_PRIQUEUE p);
void *ZorPriQueueDeleteMin(ZOR_PRIQUEUE p);
void ZorPriQueueDeleteEntry(ZOR_PRIQUEUE p, void *entry);
void ZorPriQueueNotifyKeyChange(ZOR_PRIQUEUE p, void *entry);

/* The self-test and the entry functions of its test entries */
int64_t ZorPriQueueTestKey(void *entry);              /* unreached */
int ZorPriQueueTestIndex(void *entry);                /* unreached */
void ZorPriQueueTestIndexSet(void *entry, int index); /* unreached */
void ZorPriQueueTest(FILE *fp);                       /* unreached */

/* Integer partitions: multisets of part sizes, held as a count per size.
   Part sizes and the count of each size are at most 65535; an operation
   that would pass either limit fails with "<function>: count overflow"
   (or "ZorPartitionAdd: i too large" for a size) instead of wrapping. */
typedef struct zor_partition_rec *ZOR_PARTITION;

ZOR_PARTITION ZorPartitionMake(void);
void ZorPartitionFree(ZOR_PARTITION p);
void ZorPartitionClear(ZOR_PARTITION p);
ZOR_PARTITION ZorPartitionCopy(ZOR_PARTITION p);
void ZorPartitionAssign(ZOR_PARTITION p1, ZOR_PARTITION p2);
bool ZorPartitionEqual(ZOR_PARTITION p1, ZOR_PARTITION p2);
bool ZorPartitionListEqual(MArray(ZOR_PARTITION) * a1,
  MArray(ZOR_PARTITION) * a2); /* unreached */
bool ZorPartitionIsEmpty(ZOR_PARTITION p);
int ZorPartitionSize(ZOR_PARTITION p);
int ZorPartitionParts(ZOR_PARTITION p);
int ZorPartitionPartsWithSize(ZOR_PARTITION p, int i);
int ZorPartitionMax(ZOR_PARTITION p);
int ZorPartitionMin(ZOR_PARTITION p); /* unreached */
bool ZorPartitionContains(ZOR_PARTITION p, int i);
bool ZorPartitionContainsAtLeast(ZOR_PARTITION p, int i,
  int *j);                                                       /* unreached */
bool ZorPartitionContainsAtMost(ZOR_PARTITION p, int i, int *j); /* unreached */
bool ZorPartitionCovers(ZOR_PARTITION p1, ZOR_PARTITION p2);     /* unreached */
void ZorPartitionAdd(ZOR_PARTITION p, int i);
void ZorPartitionSub(ZOR_PARTITION p, int i);
void ZorPartitionSum(ZOR_PARTITION p1, ZOR_PARTITION p2);
void ZorPartitionDifference(ZOR_PARTITION p1, ZOR_PARTITION p2);
void ZorPartitionMul(ZOR_PARTITION p, int i);           /* unreached */
void ZorPartitionDiv(ZOR_PARTITION p, int i);           /* unreached */
void ZorPartitionDivAndRound(ZOR_PARTITION p, int i);   /* unreached */
void ZorPartitionDivAndRoundUp(ZOR_PARTITION p, int i); /* unreached */
void ZorPartitionReduce(ZOR_PARTITION p, int i);        /* unreached */
void ZorPartitionMaxToLimit(ZOR_PARTITION p1, ZOR_PARTITION p2,
  int limit); /* unreached */
ZOR_PARTITION ZorPartitionUnitary(int n);
ZOR_PARTITION ZorPartitionMake4(int a, int b, int c, int d); /* unreached */

/* Generation: each appends newly made partitions to *res */
void ZorPartitionsOf(int n, int m, MArray(ZOR_PARTITION) * res); /* unreached */
void ZorPartitionsUpTo(int n, int m,
  MArray(ZOR_PARTITION) * res); /* unreached */

/* Texts. Each show function returns a new string, also for the empty
   partition ("()" or "None"); the caller frees it. */
char *ZorPartitionShow(ZOR_PARTITION p);
char *ZorPartitionShowRaw(ZOR_PARTITION p);   /* unreached */
char *ZorPartitionShowBrief(ZOR_PARTITION p); /* unreached */

/* Reads blank-separated part sizes ("" and "None" give the empty
   partition). *p is always a new partition (the caller frees it); on
   false *error is a constant message and *p holds the parts read so
   far. Numbers above max, or above 65535, are oversize. */
bool ZorPartitionFromString(const char *str, int max, ZOR_PARTITION *p,
  const char **error); /* unreached */

/* Bin packing. ZorPartitionBinPack leaves items and bins as they were.
   ZorPartitionBinPackAndHow clears *how (without freeing what it held)
   unless the items are larger in total than the bins, and on success
   appends one new partition per bin, bins in decreasing size, holding
   the items placed in that bin; the caller frees them. */
bool ZorPartitionBinPack(ZOR_PARTITION items, ZOR_PARTITION bins);
bool ZorPartitionBinPackAndHow(ZOR_PARTITION items, ZOR_PARTITION bins,
  MArray(ZOR_PARTITION) * how);
void ZorPartitionBinPackTest(ZOR_PARTITION items, ZOR_PARTITION bins,
  FILE *fp);                     /* unreached */
void ZorPartitionTest(FILE *fp); /* unreached */

/* Part graphs: the caller's nodes, a relation between any two of them,
   connected components, and a split of each component into two parts
   that obeys every relation. */
typedef enum {
  ZOR_PART_GRAPH_REL_NONE,
  ZOR_PART_GRAPH_REL_DIFFERENT,
  ZOR_PART_GRAPH_REL_SAME
} zor_part_graph_rel;

typedef struct zor_part_graph_rec *ZOR_PART_GRAPH;
typedef struct zor_part_graph_component_rec *ZOR_PART_GRAPH_COMPONENT;
typedef struct zor_part_graph_part_rec *ZOR_PART_GRAPH_PART;
typedef zor_part_graph_rel (*ZOR_PART_GRAPH_REL_FN)(void *node1, void *node2);

ZOR_PART_GRAPH ZorPartGraphMake(ZOR_PART_GRAPH_REL_FN rel_fn);
void ZorPartGraphDelete(ZOR_PART_GRAPH graph);
void ZorPartGraphAddNode(ZOR_PART_GRAPH graph, void *node);
int ZorPartGraphNodeCount(ZOR_PART_GRAPH graph);     /* unreached */
void *ZorPartGraphNode(ZOR_PART_GRAPH graph, int i); /* unreached */
void ZorPartGraphFindConnectedComponents(ZOR_PART_GRAPH graph);
int ZorPartGraphComponentCount(ZOR_PART_GRAPH graph);
ZOR_PART_GRAPH_COMPONENT ZorPartGraphComponent(ZOR_PART_GRAPH graph, int i);
ZOR_PART_GRAPH ZorPartGraphComponentGraph(
  ZOR_PART_GRAPH_COMPONENT comp); /* unreached */
int ZorPartGraphComponentNodeCount(ZOR_PART_GRAPH_COMPONENT comp);
void *ZorPartGraphComponentNode(ZOR_PART_GRAPH_COMPONENT comp, int i);
void ZorPartGraphComponentFindParts(ZOR_PART_GRAPH_COMPONENT comp);
bool ZorPartGraphComponentParts(ZOR_PART_GRAPH_COMPONENT comp,
  ZOR_PART_GRAPH_PART *part1, ZOR_PART_GRAPH_PART *part2);
ZOR_PART_GRAPH_COMPONENT ZorPartGraphPartComponent(
  ZOR_PART_GRAPH_PART part); /* unreached */
int ZorPartGraphPartNodeCount(ZOR_PART_GRAPH_PART part);
void *ZorPartGraphPartNode(ZOR_PART_GRAPH_PART part, int i);

/* Weighted bipartite matching: an incremental minimum-cost matching of
   demand nodes to supply nodes, asking edge_fn only about nodes declared
   dirty and solving lazily when a result is read. All members of a ring
   of equivalent demand nodes must be made dirty together. edge_fn gives
   a cost of at least 0 through its cost pointer, which is NULL when only
   the edge's existence is asked (special mode keeps the old cost). */
typedef struct zor_wmatch_rec *ZOR_WMATCH;
typedef struct zor_wmatch_node_rec *ZOR_WMATCH_NODE;
typedef struct zor_wmatch_category_rec *ZOR_WMATCH_CATEGORY;

typedef void (
  *ZOR_WMATCH_DEBUG_FN)(void *back, int verbosity, int indent, FILE *fp);
typedef bool (
  *ZOR_WMATCH_EDGE_FN)(void *demand_back, void *supply_back, int64_t *cost);
typedef void (*ZOR_WMATCH_COST_DEBUG_FN)(int64_t cost, FILE *fp);

ZOR_WMATCH ZorWMatchMake(void *back, ZOR_WMATCH_DEBUG_FN back_debug,
  ZOR_WMATCH_DEBUG_FN demand_back_debug, ZOR_WMATCH_DEBUG_FN supply_back_debug,
  ZOR_WMATCH_EDGE_FN edge_fn, ZOR_WMATCH_COST_DEBUG_FN cost_debug,
  int64_t category_cost);
void ZorWMatchDelete(ZOR_WMATCH wm);
bool ZorWMatchUseCategories(ZOR_WMATCH wm); /* unreached */
ZOR_WMATCH_CATEGORY ZorWMatchNewCategory(ZOR_WMATCH wm);
void ZorWMatchCategoryDelete(ZOR_WMATCH_CATEGORY cat);       /* unreached */
ZOR_WMATCH ZorWMatchCategoryWMatch(ZOR_WMATCH_CATEGORY cat); /* unreached */

ZOR_WMATCH_NODE ZorWMatchDemandNodeMake(ZOR_WMATCH wm, void *back,
  ZOR_WMATCH_CATEGORY cat, int category_strength);
ZOR_WMATCH ZorWMatchDemandNodeWMatch(ZOR_WMATCH_NODE node); /* unreached */
void *ZorWMatchDemandNodeBack(ZOR_WMATCH_NODE node);        /* unreached */
ZOR_WMATCH_CATEGORY ZorWMatchDemandNodeCategory(
  ZOR_WMATCH_NODE node);                                       /* unreached */
int ZorWMatchDemandNodeCategoryStrength(ZOR_WMATCH_NODE node); /* unreached */
void ZorWMatchDemandNodeNotifyDirty(ZOR_WMATCH_NODE node);
void ZorWMatchDemandNodeDelete(ZOR_WMATCH_NODE node); /* unreached */
void ZorWMatchDemandNodeAddToCategory(ZOR_WMATCH_NODE node,
  ZOR_WMATCH_CATEGORY cat, int category_strength); /* unreached */
void ZorWMatchDemandNodeDeleteFromCategory(
  ZOR_WMATCH_NODE node); /* unreached */
void ZorWMatchDemandNodeEquivalent(ZOR_WMATCH_NODE node1,
  ZOR_WMATCH_NODE node2);                                       /* unreached */
void ZorWMatchDemandNodeDeleteEquivalent(ZOR_WMATCH_NODE node); /* unreached */
void *ZorWMatchDemandNodeAssignedTo(ZOR_WMATCH_NODE node, int64_t *cost);
int64_t ZorWMatchDemandNodeAverageEdgeCost(
  ZOR_WMATCH_NODE node); /* unreached */

ZOR_WMATCH_NODE ZorWMatchSupplyNodeMake(ZOR_WMATCH wm, void *back,
  ZOR_WMATCH_CATEGORY cat);
ZOR_WMATCH ZorWMatchSupplyNodeWMatch(ZOR_WMATCH_NODE node); /* unreached */
void *ZorWMatchSupplyNodeBack(ZOR_WMATCH_NODE node);        /* unreached */
ZOR_WMATCH_CATEGORY ZorWMatchSupplyNodeCategory(
  ZOR_WMATCH_NODE node); /* unreached */
void ZorWMatchSupplyNodeNotifyDirty(ZOR_WMATCH_NODE node);
void ZorWMatchSupplyNodeDelete(ZOR_WMATCH_NODE node);
void ZorWMatchSupplyNodeAddToCategory(ZOR_WMATCH_NODE node,
  ZOR_WMATCH_CATEGORY cat); /* unreached */
void ZorWMatchSupplyNodeDeleteFromCategory(
  ZOR_WMATCH_NODE node); /* unreached */

void ZorWMatchEval(ZOR_WMATCH wm, int *unmatched, int64_t *cost);
bool ZorWMatchFullyMatchable(ZOR_WMATCH wm, int64_t *cost); /* unreached */

/* The number of edges all solves of wm have looked at so far: a measure
   of the work spent on it that does not depend on the machine */
int64_t ZorWMatchWork(ZOR_WMATCH wm);

/* Fixing takes a pair out of the network until it is unfixed. Freezing
   holds a clean demand node to a supply node it has an edge to; edges to
   other supply nodes, old or new, wait set aside until the unfreeze. A
   frozen node made dirty outside special mode is rebuilt from edge_fn and
   no longer frozen. */
void ZorWMatchEdgeFix(ZOR_WMATCH_NODE demand_node,
  ZOR_WMATCH_NODE supply_node); /* unreached */
void ZorWMatchEdgeUnFix(ZOR_WMATCH_NODE demand_node);
bool ZorWMatchEdgeFreeze(ZOR_WMATCH_NODE demand_node,
  ZOR_WMATCH_NODE supply_node);                          /* unreached */
void ZorWMatchEdgeUnFreeze(ZOR_WMATCH_NODE demand_node); /* unreached */

void ZorWMatchSpecialModeBegin(ZOR_WMATCH wm);
void ZorWMatchSpecialModeEnd(ZOR_WMATCH wm);

/* Diagnostics: the forced-assignment test, Hall sets (objects, not
   nodes), debug printing and the self-tests */
void ZorWMatchForcedAsstTestBegin(ZOR_WMATCH wm); /* unreached */
void ZorWMatchForcedAsstTestAddNode(ZOR_WMATCH wm,
  ZOR_WMATCH_NODE node);                        /* unreached */
bool ZorWMatchForcedAsstTestEnd(ZOR_WMATCH wm); /* unreached */

int ZorWMatchHallSetCount(ZOR_WMATCH wm);                      /* unreached */
int ZorWMatchHallSetDemandNodeCount(ZOR_WMATCH wm, int i);     /* unreached */
void *ZorWMatchHallSetDemandNode(ZOR_WMATCH wm, int i, int j); /* unreached */
int ZorWMatchHallSetSupplyNodeCount(ZOR_WMATCH wm, int i);     /* unreached */
void *ZorWMatchHallSetSupplyNode(ZOR_WMATCH wm, int i, int j); /* unreached */
void ZorWMatchHallSetDebug(ZOR_WMATCH wm, int verbosity, int indent,
  FILE *fp); /* unreached */

void ZorWMatchDebug(ZOR_WMATCH wm, int verbosity, int indent,
  FILE *fp);                  /* unreached */
bool ZorWMatchTest(FILE *fp); /* unreached */
void ZorWMatchTest2(void);    /* unreached */

#endif
