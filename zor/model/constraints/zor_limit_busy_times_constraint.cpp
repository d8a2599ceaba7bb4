/*
 * zor_limit_busy_times_constraint.cpp - limit busy times constraints: in
 * each of the constraint's time groups in which a resource they apply to is
 * busy at all, its number of busy times lies between a minimum and a
 * maximum.
 *
 * The points of application are the resources named directly and through
 * resource groups; a resource named twice is a point twice, and the
 * constraint registers with it twice.
 */
#include "zor/model/zor_constraint_i.h"

// Record for one limit busy times constraint; head comes first, so &c->head has the same address
// as the record.
struct zor_limit_busy_times_constraint_rec {
  struct zor_constraint_rec head;
  MArray(ZOR_RESOURCE_GROUP) resource_groups;
  MArray(ZOR_RESOURCE) resources;
  int32_t minimum;
  int32_t maximum;
  // The time groups as given; the union used by the rest of the code is built from these into
  // domain at Finalize.
  MArray(ZOR_TIME_GROUP) time_groups;
  // Stays NULL from Make until Finalize, so Domain can only be called after the instance is
  // finalised.
  ZOR_TIME_GROUP domain; /* NULL until finalised      */
};

bool ZorLimitBusyTimesConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  int minimum, int maximum, ZOR_LIMIT_BUSY_TIMES_CONSTRAINT *c)
{
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT res;
  if( !ZorConstraintMakeCheck(ins, id, "ZorLimitBusyTimesConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  // If ZorConstraintMakeCheck fails, the branch above returns before this allocation, and *c is
  // NULL.
  res = (ZOR_LIMIT_BUSY_TIMES_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins,
    ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG, id, name, required, weight,
    cost_function);
  MArrayInit(res->resource_groups);
  MArrayInit(res->resources);
  res->minimum = minimum;
  res->maximum = maximum;
  MArrayInit(res->time_groups);
  // Set to NULL explicitly so that the assertion in Domain catches any call made before Finalize.
  res->domain = NULL;
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

void ZorLimitBusyTimesConstraintAddResourceGroup(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c, ZOR_RESOURCE_GROUP rg)
{
  ZorConstraintAddResourceGroupTo(&c->head, c->resource_groups, rg);
}

void ZorLimitBusyTimesConstraintAddResource(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c,
  ZOR_RESOURCE r)
{
  ZorConstraintAddResourceTo(&c->head, c->resources, r);
}

void ZorLimitBusyTimesConstraintAddTimeGroup(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c,
  ZOR_TIME_GROUP tg)
{
  // Time groups added after Finalize are not part of the already-built domain.
  MArrayAddLast(c->time_groups, tg);
}

int ZorLimitBusyTimesConstraintResourceGroupCount(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c)
{
  return MArraySize(c->resource_groups);
}

ZOR_RESOURCE_GROUP ZorLimitBusyTimesConstraintResourceGroup(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->resource_groups, i);
}

int ZorLimitBusyTimesConstraintResourceCount(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c)
{
  return MArraySize(c->resources);
}

ZOR_RESOURCE ZorLimitBusyTimesConstraintResource(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->resources, i);
}

int ZorLimitBusyTimesConstraintTimeGroupCount(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c)
{
  return MArraySize(c->time_groups);
}

ZOR_TIME_GROUP ZorLimitBusyTimesConstraintTimeGroup(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->time_groups, i);
}

int ZorLimitBusyTimesConstraintMinimum(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c)
{
  return c->minimum;
}

int ZorLimitBusyTimesConstraintMaximum(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c)
{
  return c->maximum;
}

ZOR_TIME_GROUP ZorLimitBusyTimesConstraintDomain(
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c)
{
  // Any call before Finalize has set the domain fails this assertion rather than returning NULL.
  MAssert(c->domain != NULL,
    "ZorLimitBusyTimesConstraintDomain called before instance ends");
  return c->domain;
}

int ZorLimitBusyTimesConstraintAppliesToCount(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c)
{
  // For example, 3 direct resources and one group of 5 give 8; a resource named twice is counted
  // twice.
  int i, res = MArraySize(c->resources);
  for( i = 0; i < MArraySize(c->resource_groups); i++ )
    res += ZorResourceGroupResourceCount(MArrayGet(c->resource_groups, i));
  return res;
}

int ZorLimitBusyTimesConstraintDensityCount(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c)
{
  return ZorLimitBusyTimesConstraintAppliesToCount(c);
}

/* The domain is always a new derived group holding the union of the
   time groups, even when there is only one. */
void ZorLimitBusyTimesConstraintFinalize(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c)
{
  // An empty time list is passed, so the derived group comes only from the time groups. With no
  // time groups, it is built from two empty inputs.
  MArray(ZOR_TIME) no_times;
  MArrayInit(no_times);
  c->domain =
    ZorConstraintDerivedTimeGroup(c->head.instance, c->time_groups, no_times);
}

bool ZorLimitBusyTimesConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name;
  bool required;
  int weight, minimum, maximum;
  zor_cost_function cf;
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c;
  // Same child layout as the other resource-and-time-group kinds: AppliesTo, TimeGroups, Minimum,
  // Maximum.
  if( !YatCheck(elt,
        "Id : $Name $Required #Weight $CostFunction AppliesTo "
        "TimeGroups #Minimum #Maximum",
        ke) )
    return false;
  if( !ZorConstraintCheckLimitsYat(elt, &id, &name, &required, &weight, &cf,
        &minimum, &maximum, ke) )
    return false;
  if( !ZorLimitBusyTimesConstraintMake(ins, id, name, required, weight, cf,
        minimum, maximum, &c) )
  {
    // id and name are freed only here, when Make has refused the id.
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<LimitBusyTimesConstraint> Id \"%s\" used previously", id);
    free(id), free(name);
    return false;
  }
  // Time groups are read only if the applies-to part succeeds. Either failure leaves the
  // constraint in the instance with whatever was read so far.
  return ZorConstraintReadResourceAppliesTo(&c->head, elt,
           "LimitBusyTimesConstraint", c->resource_groups, c->resources, ke) &&
    ZorConstraintAddTimeGroupsFromYat(&c->head, elt, ke);
}

void ZorLimitBusyTimesConstraintWrite(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c,
  YatFile kf)
{
  // Write emits only the stored fields; domain is derived and is not written.
  ZorConstraintWriteBegin(&c->head, kf);
  ZorConstraintWriteResourceAppliesTo(&c->head, c->resource_groups,
    c->resources, kf);
  ZorConstraintWriteTimeGroups(&c->head, c->time_groups, true, kf);
  YatEltFmtText(kf, "Minimum", "%d", c->minimum);
  YatEltFmtText(kf, "Maximum", "%d", c->maximum);
  ZorConstraintWriteEnd(&c->head, kf);
}
