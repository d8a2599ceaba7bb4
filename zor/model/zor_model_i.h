/*
 * zor_model_i.h - internals of the instance model, private to the engine:
 * registration of new records with their instance, and the unchecked
 * group builders that the instance and solutions use for groups they make
 * themselves.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 */
#ifndef ZOR_MODEL_I_HEADER_FILE
#define ZOR_MODEL_I_HEADER_FILE

#include "zor/zor.h"

/* registration, called by the entity constructors only */
void ZorInstanceAddTimeGroup(ZOR_INSTANCE ins, ZOR_TIME_GROUP tg);
void ZorInstanceAddTime(ZOR_INSTANCE ins, ZOR_TIME t);
void ZorInstanceAddResourceType(ZOR_INSTANCE ins, ZOR_RESOURCE_TYPE rt,
  int *index);
void ZorInstanceAddPartition(ZOR_INSTANCE ins, ZOR_RESOURCE_GROUP rg,
  int *index);
void ZorInstanceAddResource(ZOR_INSTANCE ins, ZOR_RESOURCE r);
void ZorInstanceAddEventGroup(ZOR_INSTANCE ins, ZOR_EVENT_GROUP eg);
void ZorInstanceAddEvent(ZOR_INSTANCE ins, ZOR_EVENT e);
void ZorInstanceAddEventResource(ZOR_INSTANCE ins, ZOR_EVENT_RESOURCE er);
void ZorInstanceAddConstraint(ZOR_INSTANCE ins, ZOR_CONSTRAINT c);

/* The largest number a reader accepts as a constraint's limit (Minimum,
   Maximum, amounts, durations, separations) or as a workload: above the
   most times (32768) and meets of one event (ZOR_MAX_DURATION) an
   instance may have, so no instance loses a limit it can reach, and small
   enough that the workloads of all events together fit in an int.
   Readers refuse larger ones, and smaller than its negation, at the
   number's own element. */
#define ZOR_MAX_LIMIT 65535

/* The hard and soft totals of a solution must each stay below 2^31; the
   constraint monitors of each half share half of that range.
   ZorInstanceMonitorCostMax is the largest hard (or soft) cost one monitor
   of a required (or other) constraint may carry: the budget divided by the
   points of application of the instance's required (or other)
   constraints, fixed at ZorInstanceMakeEnd (the whole budget before). */
#define ZOR_MONITOR_COST_BUDGET ((int64_t) 1 << 30)
int64_t ZorInstanceMonitorCostMax(ZOR_INSTANCE ins, bool hard);

/* for the engine: the instance, the constraint kinds and solutions */
ZOR_TIME_GROUP ZorTimeGroupMakeInternal(ZOR_INSTANCE ins,
  zor_time_group_type origin, ZOR_SOLN soln, zor_time_group_kind kind,
  const char *id, const char *name, LSet set);
void ZorTimeGroupAddTimeInternal(ZOR_TIME_GROUP tg, ZOR_TIME t);
void ZorTimeGroupSubTimeInternal(ZOR_TIME_GROUP tg, ZOR_TIME t); /* unreached */
void ZorTimeGroupUnionInternal(ZOR_TIME_GROUP tg, ZOR_TIME_GROUP tg2);
void ZorTimeGroupIntersectInternal(ZOR_TIME_GROUP tg,
  ZOR_TIME_GROUP tg2); /* unreached */
void ZorTimeGroupDifferenceInternal(ZOR_TIME_GROUP tg, ZOR_TIME_GROUP tg2);
void ZorTimeGroupSetTimesArrayInternal(ZOR_TIME_GROUP tg);
void ZorTimeGroupFinalize(ZOR_TIME_GROUP tg, ZOR_SOLN soln,
  ZOR_TIME_GROUP_NHOOD nhood, int pos);
void ZorTimeGroupDelete(ZOR_TIME_GROUP tg);
ZOR_TIME_GROUP_NHOOD ZorTimeGroupNhoodMake(ZOR_TIME_GROUP tg, ZOR_SOLN soln,
  int *pos);
ZOR_TIME_GROUP_NHOOD ZorTimeGroupNHoodMakeEmpty(int n);
void ZorTimeGroupNHoodSetTimeGroup(ZOR_TIME_GROUP_NHOOD nhood, int pos,
  ZOR_TIME_GROUP tg);
ZOR_TIME_GROUP ZorTimeGroupNHoodNeighbour(ZOR_TIME_GROUP_NHOOD nhood, int pos);
void ZorTimeGroupNHoodDelete(ZOR_TIME_GROUP_NHOOD nhood);

/* Resource groups, for the engine (no checks) */
ZOR_RESOURCE_GROUP ZorResourceGroupMakeInternal(ZOR_RESOURCE_TYPE rt,
  zor_resource_group_type origin, ZOR_SOLN soln, const char *id,
  const char *name, LSet set);
void ZorResourceGroupAddResourceInternal(ZOR_RESOURCE_GROUP rg, ZOR_RESOURCE r);
void ZorResourceGroupSubResourceInternal(ZOR_RESOURCE_GROUP rg,
  ZOR_RESOURCE r); /* unreached */
void ZorResourceGroupUnionInternal(ZOR_RESOURCE_GROUP rg,
  ZOR_RESOURCE_GROUP rg2);
void ZorResourceGroupIntersectInternal(ZOR_RESOURCE_GROUP rg,
  ZOR_RESOURCE_GROUP rg2);
void ZorResourceGroupDifferenceInternal(ZOR_RESOURCE_GROUP rg,
  ZOR_RESOURCE_GROUP rg2); /* unreached */
void ZorResourceGroupSetResourcesArrayInternal(ZOR_RESOURCE_GROUP rg);
void ZorResourceGroupSetPartition(ZOR_RESOURCE_GROUP rg);
bool ZorResourceGroupEqualsCluster(ZOR_RESOURCE_GROUP rg,
  MArray(ZOR_RESOURCE) * resources);
void ZorResourceGroupDelete(ZOR_RESOURCE_GROUP rg);

/* Event groups, for the engine (no checks) */
ZOR_EVENT_GROUP ZorEventGroupMakeInternal(ZOR_INSTANCE ins,
  zor_event_group_type origin, ZOR_SOLN soln, zor_event_group_kind kind,
  const char *id, const char *name);
void ZorEventGroupAddEventInternal(ZOR_EVENT_GROUP eg, ZOR_EVENT e);
void ZorEventGroupSubEventInternal(ZOR_EVENT_GROUP eg,
  ZOR_EVENT e); /* unreached */
void ZorEventGroupUnionInternal(ZOR_EVENT_GROUP eg, ZOR_EVENT_GROUP eg2);
void ZorEventGroupIntersectInternal(ZOR_EVENT_GROUP eg,
  ZOR_EVENT_GROUP eg2); /* unreached */
void ZorEventGroupDifferenceInternal(ZOR_EVENT_GROUP eg,
  ZOR_EVENT_GROUP eg2); /* unreached */
void ZorEventGroupSetEventsArrayInternal(ZOR_EVENT_GROUP eg);
void ZorEventGroupDelete(ZOR_EVENT_GROUP eg);

#endif
