/*
 * zor_limit_idle_times_constraint.cpp - limit idle times constraints: the
 * number of idle times of each resource they apply to, summed over the
 * constraint's compact time groups, lies between a minimum and a maximum.
 *
 * The points of application are the resources named directly and through
 * resource groups; a resource named twice is a point twice, and the
 * constraint registers with it twice.
 */
#include "zor/model/zor_constraint_i.h"

// Record for one limit idle times constraint; head comes first, so &c->head has the same address
// as the record.
struct zor_limit_idle_times_constraint_rec {
  struct zor_constraint_rec head;
  MArray(ZOR_RESOURCE_GROUP) resource_groups;
  MArray(ZOR_RESOURCE) resources;
  // Stored unchecked by Make; minimum and maximum bound the idle-time total summed over the time
  // groups.
  int32_t minimum;
  int32_t maximum;
  MArray(ZOR_TIME_GROUP) time_groups; /* each compact              */
  bool time_groups_disjoint;          /* false until finalised     */
  bool time_groups_cover_whole_cycle; /* false until finalised     */
};

bool ZorLimitIdleTimesConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  int minimum, int maximum, ZOR_LIMIT_IDLE_TIMES_CONSTRAINT *c)
{
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT res;
  if( !ZorConstraintMakeCheck(ins, id, "ZorLimitIdleTimesConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  // Allocation happens only after ZorConstraintMakeCheck has passed; on failure *c is NULL.
  res = (ZOR_LIMIT_IDLE_TIMES_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins,
    ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG, id, name, required, weight,
    cost_function);
  MArrayInit(res->resource_groups);
  MArrayInit(res->resources);
  res->minimum = minimum;
  res->maximum = maximum;
  MArrayInit(res->time_groups);
  // Both flags start false and are given their real values only by Finalize; their accessors
  // return false before that.
  res->time_groups_disjoint = false;
  res->time_groups_cover_whole_cycle = false;
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

void ZorLimitIdleTimesConstraintAddResourceGroup(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c, ZOR_RESOURCE_GROUP rg)
{
  ZorConstraintAddResourceGroupTo(&c->head, c->resource_groups, rg);
}

void ZorLimitIdleTimesConstraintAddResource(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c,
  ZOR_RESOURCE r)
{
  ZorConstraintAddResourceTo(&c->head, c->resources, r);
}

void ZorLimitIdleTimesConstraintAddTimeGroup(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c,
  ZOR_TIME_GROUP tg)
{
  // Compactness is asserted at the moment of adding, so a non-compact group stops execution here
  // rather than being stored.
  MAssert(ZorTimeGroupIsCompact(tg),
    "ZorLimitIdleTimesConstraintAddTimeGroup: time group is not compact");
  MArrayAddLast(c->time_groups, tg);
}

int ZorLimitIdleTimesConstraintResourceGroupCount(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c)
{
  return MArraySize(c->resource_groups);
}

ZOR_RESOURCE_GROUP ZorLimitIdleTimesConstraintResourceGroup(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->resource_groups, i);
}

int ZorLimitIdleTimesConstraintResourceCount(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c)
{
  return MArraySize(c->resources);
}

ZOR_RESOURCE ZorLimitIdleTimesConstraintResource(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->resources, i);
}

int ZorLimitIdleTimesConstraintTimeGroupCount(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c)
{
  return MArraySize(c->time_groups);
}

ZOR_TIME_GROUP ZorLimitIdleTimesConstraintTimeGroup(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c, int i)
{
  return MArrayGet(c->time_groups, i);
}

int ZorLimitIdleTimesConstraintMinimum(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c)
{
  return c->minimum;
}

int ZorLimitIdleTimesConstraintMaximum(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c)
{
  return c->maximum;
}

// Meaningful only after Finalize; before that this returns false whatever the groups are.
bool ZorLimitIdleTimesConstraintTimeGroupsDisjoint(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c)
{
  return c->time_groups_disjoint;
}

// Meaningful only after Finalize; before that this returns false whatever the groups are.
bool ZorLimitIdleTimesConstraintTimeGroupsCoverWholeCycle(
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c)
{
  return c->time_groups_cover_whole_cycle;
}

int ZorLimitIdleTimesConstraintAppliesToCount(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c)
{
  // For example, 2 direct resources and groups of 4 and 1 give 7.
  int i, res = MArraySize(c->resources);
  for( i = 0; i < MArraySize(c->resource_groups); i++ )
    res += ZorResourceGroupResourceCount(MArrayGet(c->resource_groups, i));
  return res;
}

int ZorLimitIdleTimesConstraintDensityCount(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c)
{
  return ZorLimitIdleTimesConstraintAppliesToCount(c);
}

/* The two flags: no two time groups share a time; every time of the
   cycle lies in some time group. */
void ZorLimitIdleTimesConstraintFinalize(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c)
{
  ZOR_INSTANCE ins = c->head.instance;
  // count is fixed here; groups added after Finalize are not reflected in either flag.
  int i, j, total, count = MArraySize(c->time_groups);
  // The flag starts true and each pair (i, j) with i < j is tested once. The break leaves the
  // inner loop, and the outer condition stops the outer one as soon as a shared time is found. For
  // example, groups {1,2} and {2,3} share time 2, so the flag becomes false.
  c->time_groups_disjoint = true;
  for( i = 0; i < count && c->time_groups_disjoint; i++ )
    for( j = i + 1; j < count; j++ )
      if( !ZorTimeGroupDisjoint(MArrayGet(c->time_groups, i),
            MArrayGet(c->time_groups, j)) )
      {
        c->time_groups_disjoint = false;
        break;
      }
  // With no overlaps, summing sizes counts each covered time once. For example, three groups of 10
  // times in a 30-time cycle give true, and groups totalling 25 give false. With no groups at all,
  // the total is 0.
  if( c->time_groups_disjoint )
  {
    /* disjoint groups cover the cycle exactly when their sizes add up */
    total = 0;
    for( i = 0; i < count; i++ )
      total += ZorTimeGroupTimeCount(MArrayGet(c->time_groups, i));
    c->time_groups_cover_whole_cycle = (total == ZorInstanceTimeCount(ins));
  }
  else
  {
    // With overlaps, the sum of sizes would over-count, so each instance time is instead checked
    // against every group until one contains it.
    c->time_groups_cover_whole_cycle = true;
    for( j = 0; j < ZorInstanceTimeCount(ins); j++ )
    {
      for( i = 0; i < count; i++ )
        if( ZorTimeGroupContains(MArrayGet(c->time_groups, i),
              ZorInstanceTime(ins, j)) )
          break;
      // The inner loop ran to count without a break, so no group holds time j. Coverage is false,
      // and the outer loop stops at this first uncovered time.
      if( i == count )
      {
        c->time_groups_cover_whole_cycle = false;
        break;
      }
    }
  }
}

bool ZorLimitIdleTimesConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name;
  bool required;
  int weight, minimum, maximum;
  zor_cost_function cf;
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c;
  // Same layout as the other resource-and-time-group kinds. Compactness of time groups read
  // through this path depends on ZorConstraintAddTimeGroupsFromYat.
  if( !YatCheck(elt,
        "Id : $Name $Required #Weight $CostFunction AppliesTo "
        "TimeGroups #Minimum #Maximum",
        ke) )
    return false;
  if( !ZorConstraintCheckLimitsYat(elt, &id, &name, &required, &weight, &cf,
        &minimum, &maximum, ke) )
    return false;
  if( !ZorLimitIdleTimesConstraintMake(ins, id, name, required, weight, cf,
        minimum, maximum, &c) )
  {
    // id and name are freed only on this failure path, where Make rejected the id.
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<LimitIdleTimesConstraint> Id \"%s\" used previously", id);
    free(id), free(name);
    return false;
  }
  // Time groups are read only if the applies-to part succeeds; a false return leaves a partly
  // filled constraint in the instance.
  return ZorConstraintReadResourceAppliesTo(&c->head, elt,
           "LimitIdleTimesConstraint", c->resource_groups, c->resources, ke) &&
    ZorConstraintAddTimeGroupsFromYat(&c->head, elt, ke);
}

void ZorLimitIdleTimesConstraintWrite(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c,
  YatFile kf)
{
  // The flags are derived at Finalize and are not written; only the time groups they come from
  // are.
  ZorConstraintWriteBegin(&c->head, kf);
  ZorConstraintWriteResourceAppliesTo(&c->head, c->resource_groups,
    c->resources, kf);
  ZorConstraintWriteTimeGroups(&c->head, c->time_groups, true, kf);
  YatEltFmtText(kf, "Minimum", "%d", c->minimum);
  YatEltFmtText(kf, "Maximum", "%d", c->maximum);
  ZorConstraintWriteEnd(&c->head, kf);
}
