/*
 * zor_limit_workload_constraint.cpp - limit workload constraints: the total
 * workload of each resource they apply to lies between a minimum and a
 * maximum.
 *
 * The points of application are the resources named directly and through
 * resource groups; a resource named twice is a point twice, and the
 * constraint registers with it twice.
 */
#include "zor/model/zor_constraint_i.h"

// Record for one limit workload constraint; it has no time groups, only resources, resource groups
// and the two limits. head comes first, so &c->head has the same address as the record.
struct zor_limit_workload_constraint_rec {
  struct zor_constraint_rec head;
  MArray(ZOR_RESOURCE_GROUP) resource_groups;
  MArray(ZOR_RESOURCE) resources;
  // Make stores both limits unchecked; the Yat reader takes them from ZorConstraintCheckLimitsYat.
  int32_t minimum;
  int32_t maximum;
};

bool ZorLimitWorkloadConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  int minimum, int maximum, ZOR_LIMIT_WORKLOAD_CONSTRAINT *c)
{
  ZOR_LIMIT_WORKLOAD_CONSTRAINT res;
  // On rejection of the instance or id, *c becomes NULL and nothing is allocated.
  if( !ZorConstraintMakeCheck(ins, id, "ZorLimitWorkloadConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  res = (ZOR_LIMIT_WORKLOAD_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins,
    ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG, id, name, required, weight,
    cost_function);
  MArrayInit(res->resource_groups);
  MArrayInit(res->resources);
  res->minimum = minimum;
  res->maximum = maximum;
  // Added to the instance only after both arrays and limits are set.
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

void ZorLimitWorkloadConstraintAddResourceGroup(ZOR_LIMIT_WORKLOAD_CONSTRAINT c,
  ZOR_RESOURCE_GROUP rg)
{
  ZorConstraintAddResourceGroupTo(&c->head, c->resource_groups, rg);
}

void ZorLimitWorkloadConstraintAddResource(ZOR_LIMIT_WORKLOAD_CONSTRAINT c,
  ZOR_RESOURCE r)
{
  ZorConstraintAddResourceTo(&c->head, c->resources, r);
}

int ZorLimitWorkloadConstraintResourceGroupCount(
  ZOR_LIMIT_WORKLOAD_CONSTRAINT c)
{
  return MArraySize(c->resource_groups);
}

ZOR_RESOURCE_GROUP ZorLimitWorkloadConstraintResourceGroup(
  ZOR_LIMIT_WORKLOAD_CONSTRAINT c, int i)
{
  return MArrayGet(c->resource_groups, i);
}

int ZorLimitWorkloadConstraintResourceCount(ZOR_LIMIT_WORKLOAD_CONSTRAINT c)
{
  return MArraySize(c->resources);
}

ZOR_RESOURCE ZorLimitWorkloadConstraintResource(ZOR_LIMIT_WORKLOAD_CONSTRAINT c,
  int i)
{
  return MArrayGet(c->resources, i);
}

int ZorLimitWorkloadConstraintMinimum(ZOR_LIMIT_WORKLOAD_CONSTRAINT c)
{
  return c->minimum;
}

int ZorLimitWorkloadConstraintMaximum(ZOR_LIMIT_WORKLOAD_CONSTRAINT c)
{
  return c->maximum;
}

int ZorLimitWorkloadConstraintAppliesToCount(ZOR_LIMIT_WORKLOAD_CONSTRAINT c)
{
  // For example, no direct resources and groups of 6 and 2 give 8. Group sizes are read at each
  // call.
  int i, res = MArraySize(c->resources);
  for( i = 0; i < MArraySize(c->resource_groups); i++ )
    res += ZorResourceGroupResourceCount(MArrayGet(c->resource_groups, i));
  return res;
}

int ZorLimitWorkloadConstraintDensityCount(ZOR_LIMIT_WORKLOAD_CONSTRAINT c)
{
  return ZorLimitWorkloadConstraintAppliesToCount(c);
}

// Called with the other Finalize functions; nothing is derived for this kind.
void ZorLimitWorkloadConstraintFinalize(ZOR_LIMIT_WORKLOAD_CONSTRAINT c)
{
  /* nothing is derived */
}

bool ZorLimitWorkloadConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name;
  bool required;
  int weight, minimum, maximum;
  zor_cost_function cf;
  ZOR_LIMIT_WORKLOAD_CONSTRAINT c;
  // Unlike the busy-time and idle-time kinds, this pattern has no TimeGroups child; Minimum and
  // Maximum follow AppliesTo directly.
  if( !YatCheck(elt,
        "Id : $Name $Required #Weight $CostFunction AppliesTo "
        "#Minimum #Maximum",
        ke) )
    return false;
  if( !ZorConstraintCheckLimitsYat(elt, &id, &name, &required, &weight, &cf,
        &minimum, &maximum, ke) )
    return false;
  if( !ZorLimitWorkloadConstraintMake(ins, id, name, required, weight, cf,
        minimum, maximum, &c) )
  {
    // id and name are freed only on this path, after Make refused the id.
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<LimitWorkloadConstraint> Id \"%s\" used previously", id);
    free(id), free(name);
    return false;
  }
  // The result is that of the applies-to read alone; on false the constraint stays in the
  // instance.
  return ZorConstraintReadResourceAppliesTo(&c->head, elt,
    "LimitWorkloadConstraint", c->resource_groups, c->resources, ke);
}

void ZorLimitWorkloadConstraintWrite(ZOR_LIMIT_WORKLOAD_CONSTRAINT c,
  YatFile kf)
{
  // No time groups are written, matching the pattern the reader checks.
  ZorConstraintWriteBegin(&c->head, kf);
  ZorConstraintWriteResourceAppliesTo(&c->head, c->resource_groups,
    c->resources, kf);
  YatEltFmtText(kf, "Minimum", "%d", c->minimum);
  YatEltFmtText(kf, "Maximum", "%d", c->maximum);
  ZorConstraintWriteEnd(&c->head, kf);
}
