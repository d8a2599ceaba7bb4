/*
 * zor_cluster_busy_times_constraint.cpp - cluster busy times constraints:
 * the number of the constraint's time groups in which each resource they
 * apply to is busy lies between a minimum and a maximum.
 *
 * The points of application are the resources named directly and through
 * resource groups; a resource named twice is a point twice, and the
 * constraint registers with it twice.
 */
#include "zor/model/zor_constraint_i.h"

// Record for one cluster busy times constraint; head is the first member, so in C the record's
// address and the address of head coincide, and the common constraint code is always handed
// &c->head.
struct zor_cluster_busy_times_constraint_rec {
  struct zor_constraint_rec head;
  MArray(ZOR_RESOURCE_GROUP) resource_groups;
  MArray(ZOR_RESOURCE) resources;
  // Make stores minimum and maximum exactly as given, with no comparison between them; the Yat
  // reader obtains them through ZorConstraintCheckLimitsYat.
  int32_t minimum;
  int32_t maximum;
  // Time groups are kept in insertion order, and nothing stops the same group from being added
  // more than once.
  MArray(ZOR_TIME_GROUP) time_groups;
};

// When ZorConstraintMakeCheck rejects the instance or id, this sets *c to NULL and returns false
// before allocating anything; the Yat reader reports that case as a reused Id.
bool ZorClusterBusyTimesConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  int minimum, int maximum, ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT *c)
{
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT res;
  if( !ZorConstraintMakeCheck(ins, id, "ZorClusterBusyTimesConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  res = (ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins,
    ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG, id, name, required, weight,
    cost_function);
  // All three arrays start empty and are filled only through the Add functions or the Yat reader
  // after Make returns.
  MArrayInit(res->resource_groups);
  MArrayInit(res->resources);
  res->minimum = minimum;
  res->maximum = maximum;
  MArrayInit(res->time_groups);
  // The constraint is handed to the instance only after every field is set, so the instance never
  // sees a half-built record.
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

void ZorClusterBusyTimesConstraintAddResourceGroup(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c, ZOR_RESOURCE_GROUP rg)
{
  ZorConstraintAddResourceGroupTo(&c->head, c->resource_groups, rg);
}

void ZorClusterBusyTimesConstraintAddResource(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c, ZOR_RESOURCE r)
{
  ZorConstraintAddResourceTo(&c->head, c->resources, r);
}

void ZorClusterBusyTimesConstraintAddTimeGroup(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c, ZOR_TIME_GROUP tg)
{
  // Time groups are only appended; unlike resources and resource groups, nothing is registered
  // with the time group itself.
  MArrayAddLast(c->time_groups, tg);
}

int ZorClusterBusyTimesConstraintResourceGroupCount(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c)
{
  return MArraySize(c->resource_groups);
}

ZOR_RESOURCE_GROUP ZorClusterBusyTimesConstraintResourceGroup(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->resource_groups, i);
}

int ZorClusterBusyTimesConstraintResourceCount(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c)
{
  return MArraySize(c->resources);
}

ZOR_RESOURCE ZorClusterBusyTimesConstraintResource(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->resources, i);
}

int ZorClusterBusyTimesConstraintTimeGroupCount(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c)
{
  return MArraySize(c->time_groups);
}

ZOR_TIME_GROUP ZorClusterBusyTimesConstraintTimeGroup(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->time_groups, i);
}

int ZorClusterBusyTimesConstraintMinimum(ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c)
{
  return c->minimum;
}

int ZorClusterBusyTimesConstraintMaximum(ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c)
{
  return c->maximum;
}

int ZorClusterBusyTimesConstraintAppliesToCount(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c)
{
  // Direct resources plus the current size of each resource group: 2 direct resources and groups
  // of 3 and 4 give 9. Group sizes are read at call time, and a resource named both directly and
  // through a group counts twice.
  int i, res = MArraySize(c->resources);
  for( i = 0; i < MArraySize(c->resource_groups); i++ )
    res += ZorResourceGroupResourceCount(MArrayGet(c->resource_groups, i));
  return res;
}

int ZorClusterBusyTimesConstraintDensityCount(
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c)
{
  return ZorClusterBusyTimesConstraintAppliesToCount(c);
}

// Called with the other Finalize functions; this kind keeps no derived state, so the body is
// empty.
void ZorClusterBusyTimesConstraintFinalize(ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c)
{
  /* nothing is derived */
}

bool ZorClusterBusyTimesConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name;
  bool required;
  int weight, minimum, maximum;
  zor_cost_function cf;
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c;
  // The pattern fixes the child layout: Name, Required, Weight and CostFunction, then AppliesTo,
  // TimeGroups, Minimum and Maximum.
  if( !YatCheck(elt,
        "Id : $Name $Required #Weight $CostFunction AppliesTo "
        "TimeGroups #Minimum #Maximum",
        ke) )
    return false;
  if( !ZorConstraintCheckLimitsYat(elt, &id, &name, &required, &weight, &cf,
        &minimum, &maximum, ke) )
    return false;
  if( !ZorClusterBusyTimesConstraintMake(ins, id, name, required, weight, cf,
        minimum, maximum, &c) )
  {
    // id and name are freed only on this failure path; on success this function does not free
    // them.
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<ClusterBusyTimesConstraint> Id \"%s\" used previously", id);
    free(id), free(name);
    return false;
  }
  // The && means time groups are read only after the applies-to part succeeds. A failure in either
  // step returns false with the constraint already added to the instance.
  return ZorConstraintReadResourceAppliesTo(&c->head, elt,
           "ClusterBusyTimesConstraint", c->resource_groups, c->resources,
           ke) &&
    ZorConstraintAddTimeGroupsFromYat(&c->head, elt, ke);
}

void ZorClusterBusyTimesConstraintWrite(ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c,
  YatFile kf)
{
  // Elements are written in the order YatCheck expects when reading: applies-to, time groups, then
  // Minimum and Maximum.
  ZorConstraintWriteBegin(&c->head, kf);
  ZorConstraintWriteResourceAppliesTo(&c->head, c->resource_groups,
    c->resources, kf);
  ZorConstraintWriteTimeGroups(&c->head, c->time_groups, true, kf);
  YatEltFmtText(kf, "Minimum", "%d", c->minimum);
  YatEltFmtText(kf, "Maximum", "%d", c->maximum);
  ZorConstraintWriteEnd(&c->head, kf);
}
