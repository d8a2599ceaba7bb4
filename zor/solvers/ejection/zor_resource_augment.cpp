/*
 * zor_resource_augment.cpp - the resource side of the ejection chains: the
 * augment functions of the event resource and resource monitors, and the
 * overload repair of a resource over a time group that the demand augment
 * calls.  For now these try no repair: each checks its monitor's kind and
 * reports failure, so that the time repairs can run with every augment
 * function registered.  Avoid clashes monitors are detached for the whole
 * of every repair, so their augment function is never called.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

static void ZorCheckTag(ZOR_MONITOR m, zor_monitor_tag tag, const char *fn)
{
  MAssert(ZorMonitorTag(m) == tag, "ZOR error: %s internal error 1", fn);
}

bool ZorResourceOverloadAugment(ZOR_EJECTOR ej, ZOR_RESOURCE r,
  ZOR_TIME_GROUP tg)
{
  return false;
}

bool ZorAssignResourceAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZorCheckTag(m, ZOR_ASSIGN_RESOURCE_MONITOR_TAG, "ZorAssignResourceAugment");
  return false;
}

bool ZorPreferResourcesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZorCheckTag(m, ZOR_PREFER_RESOURCES_MONITOR_TAG,
    "ZorPreferResourcesAugment");
  return false;
}

bool ZorAvoidSplitAssignmentsAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZorCheckTag(m, ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG,
    "ZorAvoidSplitAssignmentsAugment");
  return false;
}

bool ZorAvoidClashesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  MAssert(false, "ZOR error: ZorAvoidClashesAugment: unexpected call");
  return false;
}

bool ZorAvoidUnavailableTimesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZorCheckTag(m, ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG,
    "ZorAvoidUnavailableTimesAugment");
  return false;
}

bool ZorLimitIdleTimesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZorCheckTag(m, ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG, "ZorLimitIdleTimesAugment");
  return false;
}

bool ZorClusterBusyTimesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZorCheckTag(m, ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG,
    "ZorClusterBusyTimesAugment");
  return false;
}

bool ZorLimitBusyTimesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZorCheckTag(m, ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG, "ZorLimitBusyTimesAugment");
  return false;
}

bool ZorLimitWorkloadAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  ZorCheckTag(m, ZOR_LIMIT_WORKLOAD_MONITOR_TAG, "ZorLimitWorkloadAugment");
  return false;
}

/* group forms: the single form on the group's first defect */
#define ZOR_GROUP_AUGMENT(group_fn, fn)					\
bool group_fn(ZOR_EJECTOR ej, ZOR_MONITOR m)				\
{									\
  ZOR_GROUP_MONITOR gm;							\
  MAssert(ZorMonitorTag(m) == ZOR_GROUP_MONITOR_TAG,			\
    "ZOR error: " #group_fn " internal error 1");			\
  gm = (ZOR_GROUP_MONITOR) m;						\
  MAssert(ZorGroupMonitorDefectCount(gm) > 0,				\
    "ZOR error: " #group_fn " internal error 2");			\
  return fn(ej, ZorGroupMonitorDefect(gm, 0));				\
}

ZOR_GROUP_AUGMENT(ZorAssignResourceGroupAugment, ZorAssignResourceAugment)
ZOR_GROUP_AUGMENT(ZorPreferResourcesGroupAugment, ZorPreferResourcesAugment)
ZOR_GROUP_AUGMENT(ZorAvoidClashesGroupAugment, ZorAvoidClashesAugment)
ZOR_GROUP_AUGMENT(ZorAvoidUnavailableTimesGroupAugment,
  ZorAvoidUnavailableTimesAugment)
ZOR_GROUP_AUGMENT(ZorLimitIdleTimesGroupAugment, ZorLimitIdleTimesAugment)
ZOR_GROUP_AUGMENT(ZorClusterBusyTimesGroupAugment, ZorClusterBusyTimesAugment)
ZOR_GROUP_AUGMENT(ZorLimitBusyTimesGroupAugment, ZorLimitBusyTimesAugment)
ZOR_GROUP_AUGMENT(ZorLimitWorkloadGroupAugment, ZorLimitWorkloadAugment)
