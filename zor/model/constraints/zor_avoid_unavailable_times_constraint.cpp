/*
 * zor_avoid_unavailable_times_constraint.cpp - avoid unavailable times
 * constraints: none of the resources they apply to is busy at the
 * constraint's unavailable times (the union of its time groups and times).
 *
 * The points of application are the resources named directly and through
 * resource groups; a resource named twice is a point twice, and the
 * constraint registers with it twice.
 */
#include "zor/model/zor_constraint_i.h"

struct zor_avoid_unavailable_times_constraint_rec {
  struct zor_constraint_rec head;
  MArray(ZOR_RESOURCE_GROUP) resource_groups;
  MArray(ZOR_RESOURCE) resources;
  MArray(ZOR_TIME_GROUP) time_groups;
  MArray(ZOR_TIME) times;
  // Set by Finalize to a group that is either reused or derived. The accessor below asserts until
  // then.
  ZOR_TIME_GROUP unavailable_times; /* NULL until finalised      */
  // Set by Finalize to a new derived group holding the full cycle minus unavailable_times.
  ZOR_TIME_GROUP available_times;   /* NULL until finalised      */
};

bool ZorAvoidUnavailableTimesConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT *c)
{
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT res;
  if( !ZorConstraintMakeCheck(ins, id,
        "ZorAvoidUnavailableTimesConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  res =
    (ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins,
    ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG, id, name, required, weight,
    cost_function);
  MArrayInit(res->resource_groups);
  MArrayInit(res->resources);
  MArrayInit(res->time_groups);
  MArrayInit(res->times);
  res->unavailable_times = NULL;
  res->available_times = NULL;
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

void ZorAvoidUnavailableTimesConstraintAddResourceGroup(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, ZOR_RESOURCE_GROUP rg)
{
  ZorConstraintAddResourceGroupTo(&c->head, c->resource_groups, rg);
}

void ZorAvoidUnavailableTimesConstraintAddResource(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, ZOR_RESOURCE r)
{
  ZorConstraintAddResourceTo(&c->head, c->resources, r);
}

void ZorAvoidUnavailableTimesConstraintAddTimeGroup(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, ZOR_TIME_GROUP tg)
{
  // The time group is only stored. It affects unavailable_times only when Finalize runs, so groups
  // and times added after Finalize are not reflected.
  MArrayAddLast(c->time_groups, tg);
}

void ZorAvoidUnavailableTimesConstraintAddTime(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, ZOR_TIME t)
{
  MArrayAddLast(c->times, t);
}

int ZorAvoidUnavailableTimesConstraintResourceGroupCount(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c)
{
  return MArraySize(c->resource_groups);
}

ZOR_RESOURCE_GROUP ZorAvoidUnavailableTimesConstraintResourceGroup(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->resource_groups, i);
}

int ZorAvoidUnavailableTimesConstraintResourceCount(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c)
{
  return MArraySize(c->resources);
}

ZOR_RESOURCE ZorAvoidUnavailableTimesConstraintResource(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->resources, i);
}

int ZorAvoidUnavailableTimesConstraintTimeGroupCount(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c)
{
  return MArraySize(c->time_groups);
}

ZOR_TIME_GROUP ZorAvoidUnavailableTimesConstraintTimeGroup(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->time_groups, i);
}

int ZorAvoidUnavailableTimesConstraintTimeCount(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c)
{
  return MArraySize(c->times);
}

ZOR_TIME ZorAvoidUnavailableTimesConstraintTime(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->times, i);
}

ZOR_TIME_GROUP ZorAvoidUnavailableTimesConstraintUnavailableTimes(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c)
{
  // This is valid only after Finalize has run. Before that the field is NULL and the assertion
  // fires.
  MAssert(c->unavailable_times != NULL,
    "ZorAvoidUnavailableTimesConstraintUnavailableTimes called before "
    "ZorInstanceMakeEnd");
  return c->unavailable_times;
}

ZOR_TIME_GROUP ZorAvoidUnavailableTimesConstraintAvailableTimes(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c)
{
  MAssert(c->available_times != NULL,
    "ZorAvoidUnavailableTimesConstraintAvailableTimes called before "
    "ZorInstanceMakeEnd");
  return c->available_times;
}

int ZorAvoidUnavailableTimesConstraintAppliesToCount(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c)
{
  // Example: 2 direct resources plus a group of 5 resources give 7, counting any repeats every
  // time.
  int i, res = MArraySize(c->resources);
  for( i = 0; i < MArraySize(c->resource_groups); i++ )
    res += ZorResourceGroupResourceCount(MArrayGet(c->resource_groups, i));
  return res;
}

int ZorAvoidUnavailableTimesConstraintDensityCount(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c)
{
  return ZorAvoidUnavailableTimesConstraintAppliesToCount(c);
}

/* The unavailable times: the empty group, a single time's singleton
   group, a single time group itself, else a new derived group holding
   their union; the available times: always a new derived group holding
   the rest of the cycle. */
void ZorAvoidUnavailableTimesConstraintFinalize(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c)
{
  ZOR_INSTANCE ins = c->head.instance;
  int tg_count = MArraySize(c->time_groups), t_count = MArraySize(c->times);
  ZOR_TIME_GROUP avail;
  // Example: one time group of 6 times plus 1 separate time matches none of the three special
  // cases, so a derived union of up to 7 times is built.
  if( tg_count == 0 && t_count == 0 )
    c->unavailable_times = ZorInstanceEmptyTimeGroup(ins);
  else if( tg_count == 0 && t_count == 1 )
    c->unavailable_times = ZorTimeSingletonTimeGroup(MArrayGet(c->times, 0));
  else if( tg_count == 1 && t_count == 0 )
    c->unavailable_times = MArrayGet(c->time_groups, 0);
  else
    c->unavailable_times =
      ZorConstraintDerivedTimeGroup(ins, c->time_groups, c->times);
  // The available group starts from a fresh empty set, is filled with the whole cycle, and then
  // has the unavailable times removed.
  avail = ZorTimeGroupMakeInternal(ins, ZOR_TIME_GROUP_TYPE_DERIVED, NULL,
    ZOR_TIME_GROUP_KIND_ORDINARY, NULL, NULL, LSetNew());
  // Example: a 40-time cycle with 5 distinct unavailable times leaves 35 available times.
  ZorTimeGroupUnionInternal(avail, ZorInstanceFullTimeGroup(ins));
  ZorTimeGroupDifferenceInternal(avail, c->unavailable_times);
  // The new group is finalised before it is stored, so the accessor never hands out an unfinalised
  // group.
  ZorTimeGroupFinalize(avail, NULL, NULL, -1);
  c->available_times = avail;
}

bool ZorAvoidUnavailableTimesConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name;
  bool required;
  int weight;
  zor_cost_function cf;
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c;
  YatElt applies_to;
  // TimeGroups and Times are children of the constraint element itself, not of AppliesTo, and both
  // are optional.
  if( !YatCheck(elt,
        "Id : $Name $Required #Weight $CostFunction AppliesTo "
        "+TimeGroups +Times",
        ke) )
    return false;
  if( !ZorConstraintCheckYat(elt, &id, &name, &required, &weight, &cf, ke) )
    return false;
  if( !ZorAvoidUnavailableTimesConstraintMake(ins, id, name, required, weight,
        cf, &c) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<AvoidUnavailableTimesConstraint> Id \"%s\" used previously", id);
    // Id and name are freed only because no record was made to keep them.
    free(id), free(name);
    return false;
  }
  applies_to = YatChild(elt, 4);
  if( !YatCheck(applies_to, ": +ResourceGroups +Resources", ke) ||
    !ZorConstraintAddResourceGroupsFromYat(&c->head, applies_to, ke) ||
    !ZorConstraintAddResourcesFromYat(&c->head, applies_to, ke) )
    return false;
  if( ZorAvoidUnavailableTimesConstraintAppliesToCount(c) == 0 )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<AvoidUnavailableTimesConstraint> applies to 0 resources");
  // Times are read from elt only after the resource test passes. A zero-resource error therefore
  // returns before any time groups or times are added.
  return ZorConstraintAddTimeGroupsFromYat(&c->head, elt, ke) &&
    ZorConstraintAddTimesFromYat(&c->head, elt, ke);
}

void ZorAvoidUnavailableTimesConstraintWrite(
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c, YatFile kf)
{
  ZorConstraintWriteBegin(&c->head, kf);
  YatBegin(kf, "AppliesTo");
  ZorConstraintWriteResourceGroups(&c->head, c->resource_groups, kf);
  ZorConstraintWriteResources(&c->head, c->resources, kf);
  YatEnd(kf, "AppliesTo");
  // Time groups and times are written after AppliesTo closes, matching where the reader looks for
  // them.
  ZorConstraintWriteTimeGroups(&c->head, c->time_groups, false, kf);
  ZorConstraintWriteTimes(&c->head, c->times, kf);
  ZorConstraintWriteEnd(&c->head, kf);
}
