/*
 * zor_instance.cpp - one timetabling instance: construction, finalisation,
 * queries, and the XHSTT Instance and MetaData elements.
 *
 * An instance is built between ZorInstanceMakeBegin and ZorInstanceMakeEnd
 * by the entity constructors, which register their records here; the end
 * call derives everything that depends on the whole instance and freezes
 * it. The instance lives until the program ends.
 */
#include <limits.h>
#include <string.h>
#include "zor/zor.h"
#include "zor/model/zor_model_i.h"

// Number of slots in each density array, one per constraint tag. ZorInstanceSetConstraintDensities
// indexes density_counts directly by ZorConstraintTag, so every tag must be below this value.
#define ZOR_CONSTRAINT_TAG_COUNT 16

// The six strings are held as the pointers given to ZorInstanceMetaDataMake. Any of them may be
// NULL, but ZorInstanceMetaDataWrite asserts that all except remarks are present.
struct zor_instance_metadata_rec {
  const char *name;
  const char *contributor;
  const char *date;
  const char *country;
  const char *description;
  const char *remarks;
};

// Each entity kind is kept in an array in registration order. The kinds that are looked up by Id
// also have a table keyed on Id. Resource groups and resources are found through their resource
// types instead. An entity registered with a NULL Id is in its array only.
struct zor_instance_rec {
  // Opaque caller pointer. It can be changed only before ZorInstanceMakeEnd.
  void *back;
  MArray(ZOR_ARCHIVE) archives;
  const char *id;
  // May be NULL: ZorInstanceMakeFromYat begins with NULL and sets it once the MetaData element has
  // been read.
  ZOR_INSTANCE_METADATA metadata;
  MArray(ZOR_TIME_GROUP) time_group_array;
  MTable(ZOR_TIME_GROUP) time_group_table;
  // The empty and full groups are held apart from time_group_array. ZorInstanceAddTime adds each
  // time to the full group as the time is registered.
  ZOR_TIME_GROUP empty_time_group;
  ZOR_TIME_GROUP full_time_group;
  MArray(ZOR_TIME) time_array;
  MTable(ZOR_TIME) time_table;
  MArray(ZOR_RESOURCE_TYPE) resource_type_array;
  MTable(ZOR_RESOURCE_TYPE) resource_type_table;
  // The index that ZorInstanceAddPartition hands back is the partition's position in this array.
  MArray(ZOR_RESOURCE_GROUP) partition_array;
  MArray(ZOR_RESOURCE) resource_array;
  MArray(ZOR_EVENT_GROUP) event_group_array;
  MTable(ZOR_EVENT_GROUP) event_group_table;
  ZOR_EVENT_GROUP full_event_group;
  ZOR_EVENT_GROUP empty_event_group;
  MArray(ZOR_EVENT) event_array;
  MTable(ZOR_EVENT) event_table;
  // Largest duration of any registered event. It stays 0 while there are no events.
  int max_event_duration;
  MArray(ZOR_EVENT_RESOURCE) event_resource_array;
  MArray(ZOR_CONSTRAINT) constraint_array;
  MTable(ZOR_CONSTRAINT) constraint_table;
  // Both arrays are empty until the first density query, then ZOR_CONSTRAINT_TAG_COUNT long. An
  // empty density_counts is the "not yet computed" test.
  MArray(int32_t) density_counts;
  MArray(int32_t) density_totals;
  // NULL until ZorInstanceMakeEnd, which sizes it to the number of times and fills slot i with
  // time i's singleton time group.
  ZOR_TIME_GROUP_NHOOD singleton_nhood;
  int64_t monitor_cost_max[2]; /* soft, hard: see ZorInstanceMonitorCostMax */
  // Set part way through ZorInstanceMakeEnd; see there for which steps run before it and which
  // after.
  bool complete;
};

/*****************************************************************************/
/*                                                                           */
/*  Construction and state                                                   */
/*                                                                           */
/*****************************************************************************/

ZOR_INSTANCE ZorInstanceMakeBegin(const char *id, ZOR_INSTANCE_METADATA md)
{
  ZOR_INSTANCE res = (ZOR_INSTANCE) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorInstanceMakeBegin: out of memory");
  res->back = NULL;
  MArrayInit(res->archives);
  res->id = id;
  res->metadata = md;
  MArrayInit(res->time_group_array);
  MTableInit(res->time_group_table);
  // The empty and full time groups, and the two event groups below, exist from the start so that
  // registration can add to them while the instance is being built.
  res->empty_time_group =
    ZorTimeGroupMakeInternal(res, ZOR_TIME_GROUP_TYPE_EMPTY, NULL,
      ZOR_TIME_GROUP_KIND_ORDINARY, NULL, NULL, LSetNew());
  res->full_time_group = ZorTimeGroupMakeInternal(res, ZOR_TIME_GROUP_TYPE_FULL,
    NULL, ZOR_TIME_GROUP_KIND_ORDINARY, NULL, NULL, LSetNew());
  MArrayInit(res->time_array);
  MTableInit(res->time_table);
  MArrayInit(res->resource_type_array);
  MTableInit(res->resource_type_table);
  MArrayInit(res->partition_array);
  MArrayInit(res->resource_array);
  MArrayInit(res->event_group_array);
  MTableInit(res->event_group_table);
  res->full_event_group = ZorEventGroupMakeInternal(res,
    ZOR_EVENT_GROUP_TYPE_FULL, NULL, ZOR_EVENT_GROUP_KIND_ORDINARY, NULL, NULL);
  res->empty_event_group =
    ZorEventGroupMakeInternal(res, ZOR_EVENT_GROUP_TYPE_EMPTY, NULL,
      ZOR_EVENT_GROUP_KIND_ORDINARY, NULL, NULL);
  MArrayInit(res->event_array);
  MTableInit(res->event_table);
  res->max_event_duration = 0;
  MArrayInit(res->event_resource_array);
  MArrayInit(res->constraint_array);
  MTableInit(res->constraint_table);
  MArrayInit(res->density_counts);
  MArrayInit(res->density_totals);
  res->singleton_nhood = NULL;
  // Before ZorInstanceMakeEnd both caps are the whole budget. ZorInstanceSetMonitorCostMax narrows
  // them once the constraints are known.
  res->monitor_cost_max[0] = res->monitor_cost_max[1] = ZOR_MONITOR_COST_BUDGET;
  res->complete = false;
  return res;
}

static void ZorInstanceSetMonitorCostMax(ZOR_INSTANCE ins);

// Finalises an instance whose entities are all registered. The order matters. While the instance
// is still incomplete it finalises time groups with their neighbourhoods, then resource types,
// then event group member arrays. It then sets complete and finalises constraints, monitor cost
// caps, events and resources. Partition inference, when asked for, comes last.
void ZorInstanceMakeEnd(ZOR_INSTANCE ins, bool infer_resource_partitions)
{
  ZOR_TIME_GROUP tg;
  ZOR_TIME t;
  ZOR_RESOURCE_TYPE rt;
  ZOR_EVENT_GROUP eg;
  ZOR_EVENT e;
  ZOR_CONSTRAINT c;
  ZOR_RESOURCE r;
  int i;

  /* once only; the singleton neighbourhood */
  MAssert(!ins->complete, "ZorInstanceMakeEnd called twice");
  // Made before any singleton time group is finalised, since each of them is given this
  // neighbourhood together with its time's index.
  ins->singleton_nhood =
    ZorTimeGroupNHoodMakeEmpty(MArraySize(ins->time_array));

  /* time groups, each with a neighbourhood; singletons share one */
  MArrayForEach(ins->time_group_array, tg, i)
    ZorTimeGroupFinalize(tg, NULL, NULL, -1);
  // The empty and full time groups are not in time_group_array, so the loop above misses them and
  // they are finalised here.
  ZorTimeGroupFinalize(ins->empty_time_group, NULL, NULL, -1);
  ZorTimeGroupFinalize(ins->full_time_group, NULL, NULL, -1);
  MArrayForEach(ins->time_array, t, i)
  {
    // Time i's singleton group goes into slot i of the shared neighbourhood; for example, the
    // third time fills slot 2.
    ZorTimeGroupNHoodSetTimeGroup(ins->singleton_nhood, i,
      ZorTimeSingletonTimeGroup(t));
    ZorTimeGroupFinalize(ZorTimeSingletonTimeGroup(t), NULL,
      ins->singleton_nhood, i);
  }

  /* resource types (their groups' member arrays and partitions) */
  MArrayForEach(ins->resource_type_array, rt, i)
    ZorResourceTypeFinalize(rt);

  /* member arrays of event groups */
  MArrayForEach(ins->event_group_array, eg, i)
    ZorEventGroupSetEventsArrayInternal(eg);
  // The full, empty and per-event singleton event groups are also outside event_group_array, so
  // their member arrays are set here.
  ZorEventGroupSetEventsArrayInternal(ins->full_event_group);
  ZorEventGroupSetEventsArrayInternal(ins->empty_event_group);
  MArrayForEach(ins->event_array, e, i)
    ZorEventGroupSetEventsArrayInternal(ZorEventSingletonEventGroup(e));

  /* frozen from here on */
  ins->complete = true;

  /* constraints, then event resource domains, then unavailable times */
  MArrayForEach(ins->constraint_array, c, i)
    ZorConstraintFinalize(c);
  // Reads each constraint's applies-to count, so it follows the constraint loop. This step and
  // those after it run with complete already true, so they may use accessors that assert
  // completeness, such as ZorInstanceFullTimeGroup.
  ZorInstanceSetMonitorCostMax(ins);
  MArrayForEach(ins->event_array, e, i)
    ZorEventFinalize(e);
  MArrayForEach(ins->resource_array, r, i)
    ZorResourceFinalize(r);

  /* partitions, when asked for */
  if( infer_resource_partitions )
  {
    // Every event is prepared before any resource type infers partitions. Resource types that
    // already have partitions keep them unchanged.
    MArrayForEach(ins->event_array, e, i)
      ZorEventPartitionSetAdmissible(e);
    MArrayForEach(ins->resource_type_array, rt, i)
      if( !ZorResourceTypeHasPartitions(rt) )
        ZorResourceTypeInferPartitions(rt);
  }
}

/* A solution has one monitor per point of application of each constraint,
   and its hard and soft totals are each held in 31 bits. Capping every
   such monitor's cost at the budget of its half shared out among the
   monitors of that half keeps both totals in range, with half of the 31
   bits left over for the demand and evenness monitors, whose costs are
   small fixed weights. */
static void ZorInstanceSetMonitorCostMax(ZOR_INSTANCE ins)
{
  ZOR_CONSTRAINT c;
  int i, half;
  // points[1] sums the applies-to counts of required constraints and points[0] those of the rest.
  // For example, two soft constraints applying to 3 and 5 points give points[0] = 8, so each soft
  // monitor is capped at budget / 8, rounded down by integer division.
  int64_t points[2] = {0, 0};
  MArrayForEach(ins->constraint_array, c, i)
    points[ZorConstraintRequired(c) ? 1 : 0] += ZorConstraintAppliesToCount(c);
  for( half = 0; half < 2; half++ )
    ins->monitor_cost_max[half] = points[half] <= 1 ?
      ZOR_MONITOR_COST_BUDGET :
      ZOR_MONITOR_COST_BUDGET / points[half];
}

// The hard flag selects the cap of the required half. Before ZorInstanceMakeEnd both halves return
// the whole budget.
int64_t ZorInstanceMonitorCostMax(ZOR_INSTANCE ins, bool hard)
{
  return ins->monitor_cost_max[hard ? 1 : 0];
}

bool ZorInstanceComplete(ZOR_INSTANCE ins)
{
  return ins->complete;
}

void ZorInstanceSetBack(ZOR_INSTANCE ins, void *back)
{
  MAssert(!ins->complete, "ZorInstanceSetBack called after ZorInstanceMakeEnd");
  ins->back = back;
}

void *ZorInstanceBack(ZOR_INSTANCE ins)
{
  return ins->back;
}

const char *ZorInstanceId(ZOR_INSTANCE ins)
{
  return ins->id;
}

const char *ZorInstanceName(ZOR_INSTANCE ins)
{
  // Fails the assertion when no metadata has been set yet, for example while
  // ZorInstanceMakeFromYat has not finished reading the MetaData element.
  MAssert(ins->metadata != NULL, "ZorInstanceName: no metadata");
  return ins->metadata->name;
}

ZOR_INSTANCE_METADATA ZorInstanceMetaData(ZOR_INSTANCE ins)
{
  return ins->metadata;
}

void ZorInstanceSetMetaData(ZOR_INSTANCE ins, ZOR_INSTANCE_METADATA md)
{
  ins->metadata = md;
}

void ZorInstanceAddArchive(ZOR_INSTANCE ins, ZOR_ARCHIVE archive)
{
  MArrayAddLast(ins->archives, archive);
}

void ZorInstanceDeleteArchive(ZOR_INSTANCE ins, ZOR_ARCHIVE archive)
{
  // The archive must currently be in the list; asking to remove one that is not there trips the
  // assertion.
  MAssert(MArrayRemove(ins->archives, archive),
    "ZorInstanceDeleteArchive internal error");
}

int ZorInstanceArchiveCount(ZOR_INSTANCE ins)
{
  return MArraySize(ins->archives);
}

ZOR_ARCHIVE ZorInstanceArchive(ZOR_INSTANCE ins, int i)
{
  return MArrayGet(ins->archives, i);
}

/*****************************************************************************/
/*                                                                           */
/*  Registration                                                             */
/*                                                                           */
/*****************************************************************************/

void ZorInstanceAddTimeGroup(ZOR_INSTANCE ins, ZOR_TIME_GROUP tg)
{
  MArrayAddLast(ins->time_group_array, tg);
  // A time group without an Id is kept in the array but cannot be found by
  // ZorInstanceRetrieveTimeGroup.
  if( ZorTimeGroupId(tg) != NULL )
    MTableInsert(ins->time_group_table, ZorTimeGroupId(tg), tg);
}

void ZorInstanceAddTime(ZOR_INSTANCE ins, ZOR_TIME t)
{
  MArrayAddLast(ins->time_array, t);
  if( ZorTimeId(t) != NULL )
    MTableInsert(ins->time_table, ZorTimeId(t), t);
  // Because every time joins the full time group as it is registered, that group holds every
  // registered time by the time ZorInstanceMakeEnd runs.
  ZorTimeGroupAddTimeInternal(ins->full_time_group, t);
}

void ZorInstanceAddResourceType(ZOR_INSTANCE ins, ZOR_RESOURCE_TYPE rt,
  int *index)
{
  *index = MArraySize(ins->resource_type_array);
  MArrayAddLast(ins->resource_type_array, rt);
  if( ZorResourceTypeId(rt) != NULL )
    MTableInsert(ins->resource_type_table, ZorResourceTypeId(rt), rt);
}

void ZorInstanceAddPartition(ZOR_INSTANCE ins, ZOR_RESOURCE_GROUP rg,
  int *index)
{
  *index = MArraySize(ins->partition_array);
  MArrayAddLast(ins->partition_array, rg);
}

void ZorInstanceAddResource(ZOR_INSTANCE ins, ZOR_RESOURCE r)
{
  // Resources have no Id table here. ZorInstanceRetrieveResource searches through the resource
  // types instead.
  MArrayAddLast(ins->resource_array, r);
}

void ZorInstanceAddEventGroup(ZOR_INSTANCE ins, ZOR_EVENT_GROUP eg)
{
  MArrayAddLast(ins->event_group_array, eg);
  if( ZorEventGroupId(eg) != NULL )
    MTableInsert(ins->event_group_table, ZorEventGroupId(eg), eg);
}

void ZorInstanceAddEvent(ZOR_INSTANCE ins, ZOR_EVENT e)
{
  MArrayAddLast(ins->event_array, e);
  if( ZorEventId(e) != NULL )
    MTableInsert(ins->event_table, ZorEventId(e), e);
  // Keeps max_event_duration current: durations 1, 3 and 2, registered in turn, leave it at 3.
  if( ZorEventDuration(e) > ins->max_event_duration )
    ins->max_event_duration = ZorEventDuration(e);
}

void ZorInstanceAddEventResource(ZOR_INSTANCE ins, ZOR_EVENT_RESOURCE er)
{
  // Event resources are held in the array only. The density count of unassigned event resources
  // reads this array.
  MArrayAddLast(ins->event_resource_array, er);
}

void ZorInstanceAddConstraint(ZOR_INSTANCE ins, ZOR_CONSTRAINT c)
{
  MArrayAddLast(ins->constraint_array, c);
  if( ZorConstraintId(c) != NULL )
    MTableInsert(ins->constraint_table, ZorConstraintId(c), c);
}

/*****************************************************************************/
/*                                                                           */
/*  Queries                                                                  */
/*                                                                           */
/*****************************************************************************/

int ZorInstanceTimeGroupCount(ZOR_INSTANCE ins)
{
  return MArraySize(ins->time_group_array);
}

ZOR_TIME_GROUP ZorInstanceTimeGroup(ZOR_INSTANCE ins, int i)
{
  return MArrayGet(ins->time_group_array, i);
}

bool ZorInstanceRetrieveTimeGroup(ZOR_INSTANCE ins, const char *id,
  ZOR_TIME_GROUP *tg)
{
  int pos;
  // Returns false when no time group was registered under this Id, which includes any registered
  // with a NULL Id. The position that MTableRetrieve reports is discarded.
  return MTableRetrieve(ins->time_group_table, id, tg, &pos);
}

ZOR_TIME_GROUP ZorInstanceEmptyTimeGroup(ZOR_INSTANCE ins)
{
  return ins->empty_time_group;
}

ZOR_TIME_GROUP ZorInstanceFullTimeGroup(ZOR_INSTANCE ins)
{
  // ZorInstanceFullTimeGroupInternal returns the same group without this check, for use while the
  // instance is still being built.
  MAssert(ins->complete,
    "ZorInstanceFullTimeGroup called before ZorInstanceMakeEnd");
  return ins->full_time_group;
}

ZOR_TIME_GROUP ZorInstanceFullTimeGroupInternal(ZOR_INSTANCE ins)
{
  return ins->full_time_group;
}

ZOR_TIME_GROUP_NHOOD ZorInstanceSingletonTimeGroupNeighbourhood(
  ZOR_INSTANCE ins)
{
  return ins->singleton_nhood;
}

int ZorInstanceTimeCount(ZOR_INSTANCE ins)
{
  return MArraySize(ins->time_array);
}

ZOR_TIME ZorInstanceTime(ZOR_INSTANCE ins, int i)
{
  // An out-of-range i fails with the valid range in the message; for example, i = 5 with five
  // times reports 0 - 4.
  MAssert(i >= 0 && i < MArraySize(ins->time_array),
    "ZorInstanceTime: i (%d) out of range (0 - %d)", i,
    MArraySize(ins->time_array) - 1);
  return MArrayGet(ins->time_array, i);
}

bool ZorInstanceRetrieveTime(ZOR_INSTANCE ins, const char *id, ZOR_TIME *t)
{
  int pos;
  return MTableRetrieve(ins->time_table, id, t, &pos);
}

int ZorInstanceResourceTypeCount(ZOR_INSTANCE ins)
{
  return MArraySize(ins->resource_type_array);
}

ZOR_RESOURCE_TYPE ZorInstanceResourceType(ZOR_INSTANCE ins, int i)
{
  return MArrayGet(ins->resource_type_array, i);
}

bool ZorInstanceRetrieveResourceType(ZOR_INSTANCE ins, const char *id,
  ZOR_RESOURCE_TYPE *rt)
{
  int pos;
  return MTableRetrieve(ins->resource_type_table, id, rt, &pos);
}

int ZorInstancePartitionCount(ZOR_INSTANCE ins)
{
  return MArraySize(ins->partition_array);
}

ZOR_RESOURCE_GROUP ZorInstancePartition(ZOR_INSTANCE ins, int i)
{
  return MArrayGet(ins->partition_array, i);
}

bool ZorInstanceRetrieveResourceGroup(ZOR_INSTANCE ins, const char *id,
  ZOR_RESOURCE_GROUP *rg)
{
  ZOR_RESOURCE_TYPE rt;
  int i;
  // Searches the resource types in array order and stops at the first type that knows the Id, so
  // an Id held by two types resolves to the earlier one. Returns false when no type knows it.
  MArrayForEach(ins->resource_type_array, rt, i)
    if( ZorResourceTypeRetrieveResourceGroup(rt, id, rg) )
      return true;
  return false;
}

int ZorInstanceResourceCount(ZOR_INSTANCE ins)
{
  return MArraySize(ins->resource_array);
}

ZOR_RESOURCE ZorInstanceResource(ZOR_INSTANCE ins, int i)
{
  return MArrayGet(ins->resource_array, i);
}

bool ZorInstanceRetrieveResource(ZOR_INSTANCE ins, const char *id,
  ZOR_RESOURCE *r)
{
  ZOR_RESOURCE_TYPE rt;
  int i;
  // Searches in the same way as ZorInstanceRetrieveResourceGroup: the first resource type that
  // knows the Id answers.
  MArrayForEach(ins->resource_type_array, rt, i)
    if( ZorResourceTypeRetrieveResource(rt, id, r) )
      return true;
  return false;
}

int ZorInstanceEventGroupCount(ZOR_INSTANCE ins)
{
  return MArraySize(ins->event_group_array);
}

ZOR_EVENT_GROUP ZorInstanceEventGroup(ZOR_INSTANCE ins, int i)
{
  return MArrayGet(ins->event_group_array, i);
}

bool ZorInstanceRetrieveEventGroup(ZOR_INSTANCE ins, const char *id,
  ZOR_EVENT_GROUP *eg)
{
  int pos;
  return MTableRetrieve(ins->event_group_table, id, eg, &pos);
}

ZOR_EVENT_GROUP ZorInstanceFullEventGroup(ZOR_INSTANCE ins)
{
  return ins->full_event_group;
}

ZOR_EVENT_GROUP ZorInstanceEmptyEventGroup(ZOR_INSTANCE ins)
{
  return ins->empty_event_group;
}

int ZorInstanceEventCount(ZOR_INSTANCE ins)
{
  return MArraySize(ins->event_array);
}

ZOR_EVENT ZorInstanceEvent(ZOR_INSTANCE ins, int i)
{
  MAssert(i >= 0 && i < MArraySize(ins->event_array),
    "ZorInstanceEvent: i out of range");
  return MArrayGet(ins->event_array, i);
}

bool ZorInstanceRetrieveEvent(ZOR_INSTANCE ins, const char *id, ZOR_EVENT *e)
{
  int pos;
  return MTableRetrieve(ins->event_table, id, e, &pos);
}

MArrayT<ZOR_EVENT> *ZorInstanceEventsArray(ZOR_INSTANCE ins)
{
  // Returns the instance's own array, not a copy, so the caller sees later registrations and any
  // change it makes itself.
  return &ins->event_array;
}

int ZorInstanceMaxEventDuration(ZOR_INSTANCE ins)
{
  return ins->max_event_duration;
}

int ZorInstanceEventResourceCount(ZOR_INSTANCE ins)
{
  return MArraySize(ins->event_resource_array);
}

ZOR_EVENT_RESOURCE ZorInstanceEventResource(ZOR_INSTANCE ins, int i)
{
  return MArrayGet(ins->event_resource_array, i);
}

int ZorInstanceConstraintCount(ZOR_INSTANCE ins)
{
  return MArraySize(ins->constraint_array);
}

ZOR_CONSTRAINT ZorInstanceConstraint(ZOR_INSTANCE ins, int i)
{
  return MArrayGet(ins->constraint_array, i);
}

bool ZorInstanceRetrieveConstraint(ZOR_INSTANCE ins, const char *id,
  ZOR_CONSTRAINT *c)
{
  int pos;
  return MTableRetrieve(ins->constraint_table, id, c, &pos);
}

/*****************************************************************************/
/*                                                                           */
/*  Constraint densities                                                     */
/*                                                                           */
/*****************************************************************************/

/* fills both density arrays; called once, on the first density query */
static void ZorInstanceSetConstraintDensities(ZOR_INSTANCE ins)
{
  int unassigned_ers, untimed_events, events, resources, i, tag;
  ZOR_EVENT_RESOURCE er;
  ZOR_EVENT e;
  ZOR_CONSTRAINT c;

  // unassigned_ers counts event resources with no preassigned resource, and untimed_events counts
  // events with no preassigned time. events and resources are plain totals.
  unassigned_ers = 0;
  MArrayForEach(ins->event_resource_array, er, i)
    if( ZorEventResourcePreassignedResource(er) == NULL )
      unassigned_ers++;
  untimed_events = 0;
  MArrayForEach(ins->event_array, e, i)
    if( ZorEventPreassignedTime(e) == NULL )
      untimed_events++;
  events = MArraySize(ins->event_array);
  resources = MArraySize(ins->resource_array);

  // Sizing both arrays to the tag count also marks the densities as computed, since both query
  // functions test density_counts for emptiness.
  MArrayFill(ins->density_counts, ZOR_CONSTRAINT_TAG_COUNT, 0);
  MArrayFill(ins->density_totals, ZOR_CONSTRAINT_TAG_COUNT, 0);
  // Each tag's total is one of the four counts. Tags 0, 4 and 6 use unassigned event resources.
  // Tags 1 and 5 use untimed events. Tags 2, 3, 7, 8 and 9 use all events. Tags 10 to 15 use all
  // resources.
  for( tag = 0; tag < ZOR_CONSTRAINT_TAG_COUNT; tag++ )
  {
    int total;
    switch( tag )
    {
      case 0:
      case 4:
      case 6:
        total = unassigned_ers;
        break;
      case 1:
      case 5:
        total = untimed_events;
        break;
      case 2:
      case 3:
      case 7:
      case 8:
      case 9:
        total = events;
        break;
      default:
        total = resources;
        break;
    }
    MArrayPut(ins->density_totals, tag, total);
  }
  // Counts add up over constraints that share a tag: two constraints of tag 5 with density counts
  // 4 and 6 give density_counts[5] = 10.
  MArrayForEach(ins->constraint_array, c, i)
  {
    tag = (int) ZorConstraintTag(c);
    MArrayGet(ins->density_counts, tag) += ZorConstraintDensityCount(c);
  }
}

int ZorInstanceConstraintDensityCount(ZOR_INSTANCE ins, int tag)
{
  // Computes both arrays on the first call. Later calls read the stored values, so entities
  // registered after the first query are not reflected.
  if( MArraySize(ins->density_counts) == 0 )
    ZorInstanceSetConstraintDensities(ins);
  return MArrayGet(ins->density_counts, tag);
}

int ZorInstanceConstraintDensityTotal(ZOR_INSTANCE ins, int tag)
{
  // Tests density_counts rather than density_totals because the two arrays are always filled
  // together.
  if( MArraySize(ins->density_counts) == 0 )
    ZorInstanceSetConstraintDensities(ins);
  return MArrayGet(ins->density_totals, tag);
}

/*****************************************************************************/
/*                                                                           */
/*  Metadata                                                                 */
/*                                                                           */
/*****************************************************************************/

ZOR_INSTANCE_METADATA ZorInstanceMetaDataMake(const char *name,
  const char *contributor, const char *date, const char *country,
  const char *description, const char *remarks)
{
  // Stores the six pointers as given, without copying the strings, so the strings must outlive the
  // metadata.
  ZOR_INSTANCE_METADATA res = (ZOR_INSTANCE_METADATA) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorInstanceMetaDataMake: out of memory");
  res->name = name;
  res->contributor = contributor;
  res->date = date;
  res->country = country;
  res->description = description;
  res->remarks = remarks;
  return res;
}

const char *ZorInstanceMetaDataName(ZOR_INSTANCE_METADATA md)
{
  return md->name;
}

const char *ZorInstanceMetaDataContributor(ZOR_INSTANCE_METADATA md)
{
  return md->contributor;
}

const char *ZorInstanceMetaDataDate(ZOR_INSTANCE_METADATA md)
{
  return md->date;
}

const char *ZorInstanceMetaDataCountry(ZOR_INSTANCE_METADATA md)
{
  return md->country;
}

const char *ZorInstanceMetaDataDescription(ZOR_INSTANCE_METADATA md)
{
  return md->description;
}

const char *ZorInstanceMetaDataRemarks(ZOR_INSTANCE_METADATA md)
{
  return md->remarks;
}

/* the text of elt's child labelled label, taken out of the tree (an empty
   text when the child has none); NULL when there is no such child */
static char *ExtractChildText(YatElt elt, const char *label)
{
  YatElt child;
  if( !YatContainsChild(elt, label, &child) )
    return NULL;
  return YatExtractText(child);
}

bool ZorInstanceMetaDataMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *name, *contributor, *date, *country, *description, *remarks;
  // On a failed check the instance's metadata is left as it was, since it is replaced only after
  // all six texts are read.
  if( !YatCheck(elt,
        ": $Name $Contributor $Date $Country $Description +$Remarks", ke) )
    return false;
  name = ExtractChildText(elt, "Name");
  contributor = ExtractChildText(elt, "Contributor");
  date = ExtractChildText(elt, "Date");
  country = ExtractChildText(elt, "Country");
  description = ExtractChildText(elt, "Description");
  // remarks is NULL when the element has no Remarks child.
  remarks = ExtractChildText(elt, "Remarks");
  ZorInstanceSetMetaData(ins,
    ZorInstanceMetaDataMake(name, contributor, date, country, description,
      remarks));
  return true;
}

void ZorInstanceMetaDataWrite(ZOR_INSTANCE_METADATA md, YatFile kf)
{
  YatBegin(kf, "MetaData");
  MAssert(md->name != NULL,
    "ZorArchiveWrite: Name missing in instance MetaData");
  YatEltPlainText(kf, "Name", md->name);
  MAssert(md->contributor != NULL,
    "ZorArchiveWrite: Contributor missing in instance MetaData");
  YatEltPlainText(kf, "Contributor", md->contributor);
  MAssert(md->date != NULL,
    "ZorArchiveWrite: Date missing in instance MetaData");
  YatEltPlainText(kf, "Date", md->date);
  MAssert(md->country != NULL,
    "ZorArchiveWrite: Country missing in instance MetaData");
  YatEltPlainText(kf, "Country", md->country);
  MAssert(md->description != NULL,
    "ZorArchiveWrite: Description missing in instance MetaData");
  YatEltPlainText(kf, "Description", md->description);
  // Remarks is left out when it is NULL or empty, so an empty Remarks text that was read in is not
  // written back.
  if( md->remarks != NULL && md->remarks[0] != '\0' )
    YatEltPlainText(kf, "Remarks", md->remarks);
  YatEnd(kf, "MetaData");
}

/*****************************************************************************/
/*                                                                           */
/*  Reading an Instance element                                              */
/*                                                                           */
/*****************************************************************************/

/* after a reader failed: the failure must have left an error record */
#define CheckReaderError(ke, msg) MAssert(*(ke) != NULL, "%s", msg)

static bool ReadTimes(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke)
{
  YatElt tgs_elt, child;
  int i;
  if( !YatCheck(elt, ": +TimeGroups *Time", ke) )
    return false;
  // Time groups are made before times, so each Time element can name them.
  if( YatContainsChild(elt, "TimeGroups", &tgs_elt) )
  {
    if( !YatCheck(tgs_elt, ": *Week *Day *TimeGroup", ke) )
      return false;
    for( i = 0; i < YatChildCount(tgs_elt); i++ )
      if( !ZorTimeGroupMakeFromYat(YatChild(tgs_elt, i), ins, ke) )
        return false;
  }
  // Scans every child but acts only on Time elements, which skips the TimeGroups child already
  // handled.
  for( i = 0; i < YatChildCount(elt); i++ )
  {
    child = YatChild(elt, i);
    if( strcmp(YatLabel(child), "Time") == 0 &&
      !ZorTimeMakeFromYat(child, ins, ke) )
      return false;
  }
  return true;
}

static bool ReadResources(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke)
{
  YatElt rts_elt, rgs_elt, child;
  int i;
  if( !YatCheck(elt, ": ResourceTypes +ResourceGroups *Resource", ke) )
    return false;
  // The result is not tested because the pattern just checked names ResourceTypes without the "+"
  // that marks the optional sections here.
  YatContainsChild(elt, "ResourceTypes", &rts_elt);
  if( !YatCheck(rts_elt, ": *ResourceType", ke) )
    return false;
  // Resource types come first, then resource groups, then resources, so each one can name what
  // came before it.
  for( i = 0; i < YatChildCount(rts_elt); i++ )
    if( !ZorResourceTypeMakeFromYat(YatChild(rts_elt, i), ins, ke) )
      return false;
  if( YatContainsChild(elt, "ResourceGroups", &rgs_elt) )
  {
    if( !YatCheck(rgs_elt, ": *ResourceGroup", ke) )
      return false;
    for( i = 0; i < YatChildCount(rgs_elt); i++ )
      if( !ZorResourceGroupMakeFromYat(YatChild(rgs_elt, i), ins, ke) )
        return false;
  }
  for( i = 0; i < YatChildCount(elt); i++ )
  {
    child = YatChild(elt, i);
    if( strcmp(YatLabel(child), "Resource") == 0 &&
      !ZorResourceMakeFromYat(child, ins, ke) )
      return false;
  }
  return true;
}

static bool ReadEvents(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke)
{
  YatElt egs_elt, child;
  int i;
  ZOR_EVENT e;
  // A 64-bit running sum, so adding one event's demand cannot overflow before the INT_MAX test.
  int64_t demand = 0;
  if( !YatCheck(elt, ": +EventGroups *Event", ke) )
    return false;
  if( YatContainsChild(elt, "EventGroups", &egs_elt) )
  {
    if( !YatCheck(egs_elt, ": *Course *EventGroup", ke) )
      return false;
    for( i = 0; i < YatChildCount(egs_elt); i++ )
      if( !ZorEventGroupMakeFromYat(YatChild(egs_elt, i), ins, ke) )
        return false;
  }
  for( i = 0; i < YatChildCount(elt); i++ )
  {
    child = YatChild(elt, i);
    if( strcmp(YatLabel(child), "Event") == 0 )
    {
      if( !ZorEventMakeFromYat(child, ins, ke) )
        return false;

      /* the solution's demand counts, meets and tasks summed over the
         whole instance, are ints: their sum must fit one */
      e = ZorInstanceEvent(ins, ZorInstanceEventCount(ins) - 1);
      // The event just read is the last one in the instance's event array. An event of duration 2
      // with 3 event resources adds 6.
      demand += (int64_t) ZorEventDuration(e) * ZorEventResourceCount(e);
      // Reading stops at the first event that pushes the total past INT_MAX, and the error reports
      // that event's position.
      if( demand > INT_MAX )
        return YatError(ke, YatLineNum(child), YatColNum(child),
          "in <Event> \"%s\", the events' total demand (durations times "
          "resources) exceeds %d",
          ZorEventId(e), INT_MAX);
    }
  }
  return true;
}

/* the constraints of an input stand grouped by kind in tag order */
static bool AddConstraints(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke)
{
  int i;
  if( !YatCheck(elt,
        ": *AssignResourceConstraint *AssignTimeConstraint "
        "*SplitEventsConstraint *DistributeSplitEventsConstraint "
        "*PreferResourcesConstraint *PreferTimesConstraint "
        "*AvoidSplitAssignmentsConstraint *SpreadEventsConstraint "
        "*LinkEventsConstraint *OrderEventsConstraint *AvoidClashesConstraint "
        "*AvoidUnavailableTimesConstraint *LimitIdleTimesConstraint "
        "*ClusterBusyTimesConstraint *LimitBusyTimesConstraint "
        "*LimitWorkloadConstraint",
        ke) )
  {
    CheckReaderError(ke, "AddConstraints internal error 1");
    return false;
  }
  // Each child goes to ZorConstraintMakeFromYat in input order, and the first failure stops
  // reading.
  for( i = 0; i < YatChildCount(elt); i++ )
    if( !ZorConstraintMakeFromYat(YatChild(elt, i), ins, ke) )
    {
      CheckReaderError(ke, "AddConstraints internal error 2");
      return false;
    }
  return true;
}

// Once the pattern check passes, *ins holds the partly built instance. On a later failure that
// instance has not been through ZorInstanceMakeEnd. After a pattern failure *ins stays NULL. The
// Id is the element's first attribute value.
bool ZorInstanceMakeFromYat(YatElt elt, bool infer_resource_partitions,
  ZOR_INSTANCE *ins, YatErrorRecord *ke)
{
  YatElt child;
  *ke = NULL;
  *ins = NULL;

  /* the pattern, then the instance itself */
  if( !YatCheck(elt, "Id : MetaData Times Resources Events Constraints", ke) )
  {
    CheckReaderError(ke, "ZorInstanceMakeFromYat internal error 1");
    return false;
  }
  *ins = ZorInstanceMakeBegin(YatExtractAttributeValue(elt, 0), NULL);

  /* metadata */
  YatContainsChild(elt, "MetaData", &child);
  // The metadata made here replaces the NULL that was given to ZorInstanceMakeBegin.
  if( !ZorInstanceMetaDataMakeFromYat(child, *ins, ke) )
  {
    CheckReaderError(ke, "ZorInstanceMakeFromYat internal error 2");
    return false;
  }

  /* the sections, each naming only what earlier ones made */
  YatContainsChild(elt, "Times", &child);
  // The sections are read in order: Times, then Resources, then Events, then Constraints. Each
  // reader returns false on its first error.
  if( !ReadTimes(child, *ins, ke) )
  {
    CheckReaderError(ke, "ZorInstanceMakeFromYat internal error 3");
    return false;
  }
  YatContainsChild(elt, "Resources", &child);
  if( !ReadResources(child, *ins, ke) )
  {
    CheckReaderError(ke, "ZorInstanceMakeFromYat internal error 4");
    return false;
  }
  YatContainsChild(elt, "Events", &child);
  if( !ReadEvents(child, *ins, ke) )
  {
    CheckReaderError(ke, "ZorInstanceMakeFromYat internal error 5");
    return false;
  }
  YatContainsChild(elt, "Constraints", &child);
  if( !AddConstraints(child, *ins, ke) )
  {
    CheckReaderError(ke, "ZorInstanceMakeFromYat internal error 6");
    return false;
  }

  /* finalise */
  ZorInstanceMakeEnd(*ins, infer_resource_partitions);
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Writing                                                                  */
/*                                                                           */
/*****************************************************************************/

/* stable insertion sort of the instance's constraints by tag; constraint
   indexes and the Id table are unchanged. An array already in order (as
   every instance read from XHSTT is) is not written to, so that writing a
   complete instance does not change what other threads may be reading. */
static void SortConstraintsByTag(ZOR_INSTANCE ins)
{
  ZOR_CONSTRAINT c;
  int i, j;
  for( i = 1; i < MArraySize(ins->constraint_array); i++ )
  {
    c = MArrayGet(ins->constraint_array, i);
    // An element that is not below its predecessor is passed over without any write, so an array
    // that is already sorted is only read.
    if( ZorConstraintTag(MArrayGet(ins->constraint_array, i - 1)) <=
      ZorConstraintTag(c) )
      continue;
    // Moves predecessors with larger tags right by one place. The strict ">" keeps equal tags in
    // their input order. For example, with tags 0, 3, 1, at i = 2 c has tag 1, the 3 moves to slot
    // 2 and c lands in slot 1, giving 0, 1, 3.
    for( j = i; j > 0 &&
         ZorConstraintTag(MArrayGet(ins->constraint_array, j - 1)) >
           ZorConstraintTag(c);
         j-- )
      MArrayPut(ins->constraint_array, j,
        MArrayGet(ins->constraint_array, j - 1));
    MArrayPut(ins->constraint_array, j, c);
  }
}

void ZorInstanceWrite(ZOR_INSTANCE ins, YatFile kf)
{
  ZOR_TIME_GROUP tg;
  ZOR_TIME t;
  ZOR_RESOURCE_TYPE rt;
  ZOR_EVENT_GROUP eg;
  ZOR_EVENT e;
  ZOR_CONSTRAINT c;
  int i, k;
  bool have_groups;
  // The order of the three passes over time groups: weeks, then days, then ordinary groups.
  static const zor_time_group_kind kinds[] = {ZOR_TIME_GROUP_KIND_WEEK,
    ZOR_TIME_GROUP_KIND_DAY, ZOR_TIME_GROUP_KIND_ORDINARY};

  /* header and metadata */
  YatBegin(kf, "Instance");
  MAssert(ins->id != NULL, "ZorArchiveWrite:  Id missing in Instance");
  YatAttribute(kf, "Id", ins->id);
  MAssert(ins->metadata != NULL,
    "ZorArchiveWrite:  MetaData missing in Instance");
  ZorInstanceMetaDataWrite(ins->metadata, kf);

  /* times, with Weeks, then Days, then TimeGroups */
  YatBegin(kf, "Times");
  // The TimeGroups element is written only when a time group is registered. The empty and full
  // groups are not in this array, so they do not count.
  if( MArraySize(ins->time_group_array) > 0 )
  {
    YatBegin(kf, "TimeGroups");
    // Each pass keeps registration order. For example, groups registered as day, week, ordinary
    // are written as week, day, ordinary.
    for( k = 0; k < 3; k++ )
      MArrayForEach(ins->time_group_array, tg, i)
        if( ZorTimeGroupKind(tg) == kinds[k] )
          ZorTimeGroupWrite(tg, kf);
    YatEnd(kf, "TimeGroups");
  }
  MArrayForEach(ins->time_array, t, i)
    ZorTimeWrite(t, kf);
  YatEnd(kf, "Times");

  /* resources, in three passes over the types */
  YatBegin(kf, "Resources");
  YatBegin(kf, "ResourceTypes");
  MArrayForEach(ins->resource_type_array, rt, i)
    ZorResourceTypeWrite(rt, kf);
  YatEnd(kf, "ResourceTypes");
  // The ResourceGroups element is written only when at least one resource type has a resource
  // group.
  have_groups = false;
  MArrayForEach(ins->resource_type_array, rt, i)
    if( ZorResourceTypeResourceGroupCount(rt) > 0 )
      have_groups = true;
  if( have_groups )
  {
    YatBegin(kf, "ResourceGroups");
    MArrayForEach(ins->resource_type_array, rt, i)
      ZorResourceTypeWriteResourceGroups(rt, kf);
    YatEnd(kf, "ResourceGroups");
  }
  // Resources are written through their types, one type after another, not by walking
  // resource_array.
  MArrayForEach(ins->resource_type_array, rt, i)
    ZorResourceTypeWriteResources(rt, kf);
  YatEnd(kf, "Resources");

  /* events, Courses before EventGroups */
  YatBegin(kf, "Events");
  if( MArraySize(ins->event_group_array) > 0 )
  {
    YatBegin(kf, "EventGroups");
    // Courses are written first and then the other event groups, each pass in registration order.
    MArrayForEach(ins->event_group_array, eg, i)
      if( ZorEventGroupKind(eg) == ZOR_EVENT_GROUP_KIND_COURSE )
        ZorEventGroupWrite(eg, kf);
    MArrayForEach(ins->event_group_array, eg, i)
      if( ZorEventGroupKind(eg) != ZOR_EVENT_GROUP_KIND_COURSE )
        ZorEventGroupWrite(eg, kf);
    YatEnd(kf, "EventGroups");
  }
  MArrayForEach(ins->event_array, e, i)
    ZorEventWrite(e, kf);
  YatEnd(kf, "Events");

  /* constraints, sorted by tag for good */
  SortConstraintsByTag(ins);
  // The constraints come out in the order just sorted, grouped by tag.
  YatBegin(kf, "Constraints");
  MArrayForEach(ins->constraint_array, c, i)
    ZorConstraintWrite(c, kf);
  YatEnd(kf, "Constraints");
  YatEnd(kf, "Instance");
}
