/*
 * zor_resource.cpp - resources.
 *
 * A resource belongs to one resource type. Besides its Id and name it
 * keeps the user groups that hold it, its partition, the event resources
 * preassigned it, its layer events (collected when its first required
 * avoid clashes constraint arrives), the resource constraints that apply
 * to it, its singleton group, and, from finalisation on, its hard and
 * hard-and-soft unavailable times.
 */
#include "zor/zor.h"
#include "zor/model/zor_model_i.h"

/* Member arrays of groups hold 16-bit indexes: at most this many
   resources in an instance. */
#define MAX_RESOURCES 32768

// One record per resource, made only by ZorResourceMake. The id and name pointers are stored as
// given, so those strings must live as long as the resource.
struct zor_resource_rec {
  // The caller's own pointer. ZorResourceSetBack allows setting it only while the instance is
  // incomplete.
  void *back;
  ZOR_RESOURCE_TYPE resource_type;
  const char *id;
  const char *name;
  // Set at most once, or set again to the same group, since ZorResourceSetPartition asserts this.
  // NULL while the resource is in no partition.
  ZOR_RESOURCE_GROUP partition;
  // A group appends itself here when it builds its member array, not when the resource is added to
  // the group's set.
  MArray(ZOR_RESOURCE_GROUP) user_resource_groups;
  // Position among the instance's resources, equal to the resource count before registration, so
  // resources are numbered 0, 1, 2, ... in creation order. Groups store members by this number in
  // their bit sets.
  int instance_index;
  int resource_type_index;
  MArray(ZOR_EVENT_RESOURCE) preassigned_event_resources;
  // Sorted by event index, with each event at most once. Empty until a required avoid clashes
  // constraint arrives.
  MArray(ZOR_EVENT) layer_events;
  // Sum of the durations of layer_events. Zero also marks that the layer has not been collected
  // yet.
  int layer_duration;
  MArray(ZOR_CONSTRAINT) constraints;
  ZOR_RESOURCE_GROUP singleton_resource_group;
  // Both unavailable-time fields are NULL until ZorResourceFinalize, and their accessors assert
  // that they have been set.
  ZOR_TIME_GROUP hard_unavailable;
  ZOR_TIME_GROUP hard_and_soft_unavailable;
};

/*****************************************************************************/
/*                                                                           */
/*  Construction                                                             */
/*                                                                           */
/*****************************************************************************/

bool ZorResourceMake(ZOR_RESOURCE_TYPE rt, const char *id, const char *name,
  ZOR_RESOURCE_GROUP partition, ZOR_RESOURCE *r)
{
  // Returns false with *r NULL when id is already used by a resource of the instance. A NULL id
  // skips that check, so any number of resources may lack an Id. On success the new resource is
  // already in the instance, in its type, in its partition if one is given, in the type's full
  // group and in its own singleton group.
  ZOR_RESOURCE res, other;
  ZOR_INSTANCE ins;
  LSet set;
  MAssert(rt != NULL, "ZorResourceMake given NULL rt");
  ins = ZorResourceTypeInstance(rt);
  MAssert(!ZorInstanceComplete(ins),
    "ZorResourceMake called after ZorInstanceMakeEnd");
  // The duplicate check comes before allocation, so a refusal leaves nothing behind.
  if( id != NULL && ZorInstanceRetrieveResource(ins, id, &other) )
  {
    *r = NULL;
    return false;
  }
  // This is an assertion, so exceeding the limit aborts; ZorResourceMakeFromYat checks the same
  // bound first so that it can report an input error instead.
  MAssert(ZorInstanceResourceCount(ins) < MAX_RESOURCES,
    "ZorResourceMake: more than %d resources", MAX_RESOURCES);
  res = (ZOR_RESOURCE) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorResourceMake: out of memory");
  res->back = NULL;
  res->resource_type = rt;
  res->id = id;
  res->name = name;
  res->partition = NULL;
  MArrayInit(res->user_resource_groups);

  /* registration gives the two indexes */
  res->instance_index = ZorInstanceResourceCount(ins);
  // The index is read before ZorInstanceAddResource registers the resource, so with 5 resources
  // already registered this one gets index 5; the type index is found the same way from the type's
  // count.
  ZorInstanceAddResource(ins, res);
  res->resource_type_index = ZorResourceTypeResourceCount(rt);
  ZorResourceTypeAddResource(rt, res);

  MArrayInit(res->preassigned_event_resources);
  MArrayInit(res->layer_events);
  res->layer_duration = 0;
  MArrayInit(res->constraints);

  // Only a group already declared a partition is accepted. The resource is added through the
  // unchecked builder, which skips the instance-complete and origin checks of
  // ZorResourceGroupAddResource.
  if( partition != NULL )
  {
    MAssert(ZorResourceGroupIsPartition(partition),
      "ZorResourceMake: partition attribute is not a defined partition");
    ZorResourceGroupAddResourceInternal(partition, res);
  }
  // Assigned directly rather than through ZorResourceSetPartition; the field has been NULL until
  // now.
  res->partition = partition;

  // This must follow registration, because groups record members by instance_index.
  ZorResourceGroupAddResourceInternal(ZorResourceTypeFullResourceGroup(rt),
    res);
  // The singleton group gets a fresh set holding only this resource's index, origin SINGLETON, and
  // no solution, Id or name.
  set = LSetNew();
  LSetInsert(&set, res->instance_index);
  res->singleton_resource_group = ZorResourceGroupMakeInternal(rt,
    ZOR_RESOURCE_GROUP_TYPE_SINGLETON, NULL, NULL, NULL, set);
  res->hard_unavailable = NULL;
  res->hard_and_soft_unavailable = NULL;
  *r = res;
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors                                                                */
/*                                                                           */
/*****************************************************************************/

void ZorResourceSetBack(ZOR_RESOURCE r, void *back)
{
  // The back pointer is frozen once the instance is complete.
  MAssert(!ZorInstanceComplete(ZorResourceTypeInstance(r->resource_type)),
    "ZorResourceSetBack called after ZorInstanceMakeEnd");
  r->back = back;
}

void *ZorResourceBack(ZOR_RESOURCE r)
{
  return r->back;
}

ZOR_INSTANCE ZorResourceInstance(ZOR_RESOURCE r)
{
  return ZorResourceTypeInstance(r->resource_type);
}

int ZorResourceInstanceIndex(ZOR_RESOURCE r)
{
  return r->instance_index;
}

ZOR_RESOURCE_TYPE ZorResourceResourceType(ZOR_RESOURCE r)
{
  return r->resource_type;
}

int ZorResourceResourceTypeIndex(ZOR_RESOURCE r)
{
  return r->resource_type_index;
}

const char *ZorResourceId(ZOR_RESOURCE r)
{
  return r->id;
}

const char *ZorResourceName(ZOR_RESOURCE r)
{
  return r->name;
}

ZOR_RESOURCE_GROUP ZorResourcePartition(ZOR_RESOURCE r)
{
  return r->partition;
}

ZOR_RESOURCE_GROUP ZorResourceSingletonResourceGroup(ZOR_RESOURCE r)
{
  return r->singleton_resource_group;
}

// Called by ZorResourceGroupDeclarePartition for each member. Setting the same partition again is
// allowed; a different one is an internal error.
void ZorResourceSetPartition(ZOR_RESOURCE r, ZOR_RESOURCE_GROUP rg)
{
  MAssert(r->partition == NULL || r->partition == rg,
    "ZorResourceSetPartition internal error");
  r->partition = rg;
}

// Appends without checking for duplicates; only user groups are accepted.
void ZorResourceAddUserResourceGroup(ZOR_RESOURCE r, ZOR_RESOURCE_GROUP rg)
{
  MAssert(ZorResourceGroupType(rg) == ZOR_RESOURCE_GROUP_TYPE_USER,
    "ZorResourceAddUserResourceGroup: rg is not a user resource group");
  MArrayAddLast(r->user_resource_groups, rg);
}

int ZorResourceUserResourceGroupCount(ZOR_RESOURCE r)
{
  return MArraySize(r->user_resource_groups);
}

ZOR_RESOURCE_GROUP ZorResourceUserResourceGroup(ZOR_RESOURCE r, int i)
{
  return MArrayGet(r->user_resource_groups, i);
}

// No checks are made. The list keeps one entry per event resource, so an event that has two event
// resources preassigned r appears twice.
void ZorResourceAddPreassignedEventResource(ZOR_RESOURCE r,
  ZOR_EVENT_RESOURCE er)
{
  MArrayAddLast(r->preassigned_event_resources, er);
}

int ZorResourcePreassignedEventResourceCount(ZOR_RESOURCE r)
{
  return MArraySize(r->preassigned_event_resources);
}

ZOR_EVENT_RESOURCE ZorResourcePreassignedEventResource(ZOR_RESOURCE r, int i)
{
  return MArrayGet(r->preassigned_event_resources, i);
}

int ZorResourceLayerEventCount(ZOR_RESOURCE r)
{
  return MArraySize(r->layer_events);
}

ZOR_EVENT ZorResourceLayerEvent(ZOR_RESOURCE r, int i)
{
  return MArrayGet(r->layer_events, i);
}

int ZorResourceLayerDuration(ZOR_RESOURCE r)
{
  return r->layer_duration;
}

/*****************************************************************************/
/*                                                                           */
/*  Constraints                                                              */
/*                                                                           */
/*****************************************************************************/

static int EventIndexCmp(const void *t1, const void *t2)
{
  // Orders events by ascending index, for MArraySort.
  ZOR_EVENT e1 = *(const ZOR_EVENT *) t1;
  ZOR_EVENT e2 = *(const ZOR_EVENT *) t2;
  return ZorEventIndex(e1) - ZorEventIndex(e2);
}

void ZorResourceAddConstraint(ZOR_RESOURCE r, ZOR_CONSTRAINT c)
{
  ZOR_EVENT e;
  int i, pos;
  // Constraints are kept in arrival order, and every later query scans them in that order.
  MArrayAddLast(r->constraints, c);

  /* the first required avoid clashes constraint collects the layer events:
     the distinct events of the preassigned event resources */
  if( ZorConstraintTag(c) == ZOR_AVOID_CLASHES_CONSTRAINT_TAG &&
    ZorConstraintRequired(c) && r->layer_duration == 0 )
  {
    // Collection happens once per resource, because layer_duration is nonzero afterwards, so event
    // resources preassigned r later do not enter the layer. If there are none, or all have
    // duration 0, a later required constraint collects again. Example: e1 (duration 2) reached
    // through two event resources plus e2 (duration 3) give the layer {e1, e2} with duration 5,
    // since MArrayContains skips the repeat of e1.
    for( i = 0; i < MArraySize(r->preassigned_event_resources); i++ )
    {
      e = ZorEventResourceEvent(MArrayGet(r->preassigned_event_resources, i));
      if( !MArrayContains(r->layer_events, e, &pos) )
      {
        MArrayAddLast(r->layer_events, e);
        r->layer_duration += ZorEventDuration(e);
      }
    }
    // Sorting after collection makes the layer's order independent of the order of preassignment.
    MArraySort(r->layer_events, &EventIndexCmp);
  }
}

int ZorResourceConstraintCount(ZOR_RESOURCE r)
{
  return MArraySize(r->constraints);
}

ZOR_CONSTRAINT ZorResourceConstraint(ZOR_RESOURCE r, int i)
{
  return MArrayGet(r->constraints, i);
}

// The test is strictly greater, so a constraint whose combined weight equals cost does not count.
// A constraint qualifies on weight alone, whether or not it is required.
bool ZorResourceHasAvoidClashesConstraint(ZOR_RESOURCE r, zor_cost cost)
{
  ZOR_CONSTRAINT c;
  int i;
  MArrayForEach(r->constraints, c, i)
    if( ZorConstraintTag(c) == ZOR_AVOID_CLASHES_CONSTRAINT_TAG &&
      ZorConstraintCombinedWeight(c) > cost )
      return true;
  return false;
}

/* true when e has an assign time constraint of combined weight > cost */
static bool EventHasAssignTimeConstraint(ZOR_EVENT e, zor_cost cost)
{
  ZOR_CONSTRAINT c;
  int i;
  for( i = 0; i < ZorEventConstraintCount(e); i++ )
  {
    c = ZorEventConstraint(e, i);
    if( ZorConstraintTag(c) == ZOR_ASSIGN_TIME_CONSTRAINT_TAG &&
      ZorConstraintCombinedWeight(c) > cost )
      return true;
  }
  return false;
}

// Sums over event resources, not distinct events, so an event reaching r through two event
// resources counts twice. An event counts when its time is preassigned or it has an assign time
// constraint above cost. Example: events of duration 2 (time preassigned) and 3 (no time, no such
// constraint) give 2.
int ZorResourcePreassignedEventsDuration(ZOR_RESOURCE r, zor_cost cost)
{
  ZOR_EVENT e;
  int i, res = 0;
  for( i = 0; i < MArraySize(r->preassigned_event_resources); i++ )
  {
    e = ZorEventResourceEvent(MArrayGet(r->preassigned_event_resources, i));
    if( ZorEventPreassignedTime(e) != NULL ||
      EventHasAssignTimeConstraint(e, cost) )
      res += ZorEventDuration(e);
  }
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Similarity, the relation from which partitions are inferred              */
/*                                                                           */
/*****************************************************************************/

bool ZorResourceSimilar(ZOR_RESOURCE r1, ZOR_RESOURCE r2)
{
  // Decides whether r1 and r2 look alike enough to share an inferred partition. It pairs equal
  // admissible groups and similar admissible events one for one; each pair adds 2 to matched, and
  // each leftover adds 1 to unmatched. Example: two group pairs and one event pair against one
  // leftover group give 6 > 2, so true; one pair against one leftover gives 2 > 2, so false.
  MArray(ZOR_RESOURCE_GROUP) groups1, groups2, scratch1, scratch2;
  MArray(ZOR_EVENT) events1, events2;
  ZOR_RESOURCE_GROUP rg;
  ZOR_EVENT e;
  int i, j, matched, unmatched;
  bool found;

  /* the partition-admissible user groups of each */
  MArrayInit(groups1);
  MArrayInit(groups2);
  MArrayForEach(r1->user_resource_groups, rg, i)
    if( ZorResourceGroupPartitionAdmissible(rg) )
      MArrayAddLast(groups1, rg);
  MArrayForEach(r2->user_resource_groups, rg, i)
    if( ZorResourceGroupPartitionAdmissible(rg) )
      MArrayAddLast(groups2, rg);

  /* match groups */
  matched = 0;
  // Greedy pairing: each group takes the first equal one in groups2. The pair is removed from both
  // lists, and i is stepped back so that the element shifted into slot i is tried next.
  for( i = 0; i < MArraySize(groups1); i++ )
  {
    rg = MArrayGet(groups1, i);
    for( j = 0; j < MArraySize(groups2); j++ )
      if( ZorResourceGroupEqual(rg, MArrayGet(groups2, j)) )
        break;
    if( j < MArraySize(groups2) )
    {
      MArrayDeleteAndShift(groups1, i);
      MArrayDeleteAndShift(groups2, j);
      matched += 2;
      i--;
    }
  }

  /* the partition-admissible events of the preassigned event resources,
     one entry per event resource */
  MArrayInit(events1);
  MArrayInit(events2);
  for( i = 0; i < MArraySize(r1->preassigned_event_resources); i++ )
  {
    e = ZorEventResourceEvent(MArrayGet(r1->preassigned_event_resources, i));
    if( ZorEventPartitionAdmissible(e) )
      MArrayAddLast(events1, e);
  }
  for( i = 0; i < MArraySize(r2->preassigned_event_resources); i++ )
  {
    e = ZorEventResourceEvent(MArrayGet(r2->preassigned_event_resources, i));
    if( ZorEventPartitionAdmissible(e) )
      MArrayAddLast(events2, e);
  }

  /* match events */
  MArrayInit(scratch1);
  MArrayInit(scratch2);
  // Same greedy pairing as for groups. scratch1 and scratch2 are working arrays reused across
  // calls to ZorEventPartitionSimilar and freed once at the end.
  for( i = 0; i < MArraySize(events1); i++ )
  {
    e = MArrayGet(events1, i);
    found = false;
    for( j = 0; j < MArraySize(events2); j++ )
      if( ZorEventPartitionSimilar(e, MArrayGet(events2, j), &scratch1,
            &scratch2) )
      {
        found = true;
        break;
      }
    if( found )
    {
      MArrayDeleteAndShift(events1, i);
      MArrayDeleteAndShift(events2, j);
      matched += 2;
      i--;
    }
  }

  // Leftovers on either side weigh the same, so a resource with many unshared items is dissimilar
  // even when all of the other resource's items are matched.
  unmatched = MArraySize(groups1) + MArraySize(groups2) + MArraySize(events1) +
    MArraySize(events2);
  MArrayFree(groups1);
  MArrayFree(groups2);
  MArrayFree(events1);
  MArrayFree(events2);
  MArrayFree(scratch1);
  MArrayFree(scratch2);
  // When both resources have nothing admissible this is 0 > 1, which is false.
  return matched > unmatched + 1;
}

/*****************************************************************************/
/*                                                                           */
/*  Finalisation: unavailable times                                          */
/*                                                                           */
/*****************************************************************************/

/* The union of the unavailable times of r's avoid unavailable times
   constraints of positive weight (only required ones unless include_soft).
   A single contributing group is returned itself; a second one that is
   not a subset of the first brings a new derived group. */
static ZOR_TIME_GROUP ZorResourceFindUnavail(ZOR_RESOURCE r, bool include_soft)
{
  // Constraints of weight 0 or less are skipped. Example: groups {1,2}, {2,3} and {1} in that
  // order give {1,2} as is; then {2,3} is not a subset, so a copy of {1,2} is made and becomes
  // {1,2,3}; then {1} is a subset and adds nothing.
  ZOR_TIME_GROUP res, d;
  ZOR_CONSTRAINT c;
  ZOR_INSTANCE ins;
  bool made;
  int i;
  ins = ZorResourceInstance(r);
  res = NULL;
  made = false;
  MArrayForEach(r->constraints, c, i)
  {
    if( ZorConstraintTag(c) != ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG ||
      ZorConstraintWeight(c) <= 0 ||
      (!include_soft && !ZorConstraintRequired(c)) )
      continue;
    d = ZorAvoidUnavailableTimesConstraintUnavailableTimes(
      ZorToAvoidUnavailableTimesConstraint(c));
    // The first contributing group is the constraint's own group, returned as it is, so changing
    // the result in place would change that constraint's group.
    if( res == NULL )
      res = d;
    else if( !ZorTimeGroupSubset(d, res) )
    {
      if( !made )
      {
        // The set is copied so that the union below leaves the constraint's group as it was.
        res = ZorTimeGroupMakeInternal(ins, ZOR_TIME_GROUP_TYPE_DERIVED, NULL,
          ZOR_TIME_GROUP_KIND_ORDINARY, NULL, NULL,
          LSetCopy(ZorTimeGroupTimeSet(res)));
        made = true;
      }
      ZorTimeGroupUnionInternal(res, d);
    }
  }
  // With no contributing constraint, the result is the instance's empty time group.
  if( res == NULL )
    return ZorInstanceEmptyTimeGroup(ins);
  // Only a group made here is finalized; a constraint's group is returned untouched.
  if( made )
    ZorTimeGroupFinalize(res, NULL, NULL, -1);
  return res;
}

// Computes the required-only union, then the union that includes soft constraints. Example: a
// required group {1} and a soft group {4} give hard {1} and hard-and-soft {1,4}. The assertion
// rejects a second call once the fields are set.
void ZorResourceFinalize(ZOR_RESOURCE r)
{
  MAssert(r->hard_unavailable == NULL && r->hard_and_soft_unavailable == NULL,
    "ZorResourceFinalize called twice");
  r->hard_unavailable = ZorResourceFindUnavail(r, false);
  r->hard_and_soft_unavailable = ZorResourceFindUnavail(r, true);
}

ZOR_TIME_GROUP ZorResourceHardUnavailableTimeGroup(ZOR_RESOURCE r)
{
  MAssert(r->hard_unavailable != NULL,
    "ZorResourceHardUnavailableTimeGroup called before ZorInstanceEnd");
  return r->hard_unavailable;
}

ZOR_TIME_GROUP ZorResourceHardAndSoftUnavailableTimeGroup(ZOR_RESOURCE r)
{
  MAssert(r->hard_and_soft_unavailable != NULL,
    "ZorResourceHardAndSoftUnavailableTimeGroup called before ZorInstanceEnd");
  return r->hard_and_soft_unavailable;
}

/*****************************************************************************/
/*                                                                           */
/*  Reading and writing the Resource element of an instance                  */
/*                                                                           */
/*****************************************************************************/

bool ZorResourceMakeFromYat(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke)
{
  // Reads a Resource element: the Id attribute, the Name text, a ResourceType reference and an
  // optional ResourceGroups list. On the first problem it returns false with the error in ke.
  // Referenced types and groups must already be in the instance.
  YatElt type_elt, groups_elt, group_elt;
  ZOR_RESOURCE_TYPE rt;
  ZOR_RESOURCE r;
  ZOR_RESOURCE_GROUP rg;
  const char *ref;
  char *id, *name;
  int i;

  if( !YatCheck(elt, "Id : $Name ResourceType +ResourceGroups", ke) )
    return false;
  YatContainsChild(elt, "ResourceType", &type_elt);
  if( !YatCheck(type_elt, "Reference", ke) )
    return false;
  ref = YatAttributeValue(type_elt, 0);
  if( !ZorInstanceRetrieveResourceType(ins, ref, &rt) )
    return YatError(ke, YatLineNum(type_elt), YatColNum(type_elt),
      "in <ResourceType>, unknown Reference \"%s\"", ref);
  // Checked here so that an oversized instance is reported as an input error rather than tripping
  // the assertion in ZorResourceMake.
  if( ZorInstanceResourceCount(ins) >= MAX_RESOURCES )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<Resource> Id \"%s\": more than 32768 resources",
      YatAttributeValue(elt, 0));
  // id and name are heap strings owned from here on. They are freed when the Id is a duplicate,
  // and otherwise the resource keeps them.
  id = YatExtractAttributeValue(elt, 0);
  name = YatExtractText(YatChild(elt, 0));
  if( !ZorResourceMake(rt, id, name, NULL, &r) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<Resource> Id \"%s\" used previously", id);
    free(id);
    free(name);
    return false;
  }

  if( YatContainsChild(elt, "ResourceGroups", &groups_elt) )
  {
    if( !YatCheck(groups_elt, ": *ResourceGroup", ke) )
      return false;
    for( i = 0; i < YatChildCount(groups_elt); i++ )
    {
      group_elt = YatChild(groups_elt, i);
      if( !YatCheck(group_elt, "Reference", ke) )
        return false;
      ref = YatAttributeValue(group_elt, 0);

      /* a resource joins groups of its own type only */
      if( !ZorResourceTypeRetrieveResourceGroup(rt, ref, &rg) )
      {
        if( !ZorInstanceRetrieveResourceGroup(ins, ref, &rg) )
          return YatError(ke, YatLineNum(group_elt), YatColNum(group_elt),
            "in <ResourceGroup>, unknown Reference \"%s\"", ref);
        return YatError(ke, YatLineNum(group_elt), YatColNum(group_elt),
          "in <ResourceGroup>, Reference \"%s\" is not a group of resource "
          "type \"%s\"",
          ref, ZorResourceTypeId(rt));
      }
      // The checked adder, so it asserts that the instance is incomplete and rg is a user group. r
      // learns about rg only when rg builds its member array.
      ZorResourceGroupAddResource(rg, r);
    }
  }
  return true;
}

// Writes the Id, the Name, the type reference and the user groups in the order r learned them; a
// missing Id or Name aborts the write. Group membership is written only here, on the resource
// side.
void ZorResourceWrite(ZOR_RESOURCE r, YatFile kf)
{
  ZOR_RESOURCE_GROUP rg;
  int i;
  YatBegin(kf, "Resource");
  MAssert(r->id != NULL, "ZorArchiveWrite: Id missing in Resource");
  YatAttribute(kf, "Id", r->id);
  MAssert(r->name != NULL, "ZorArchiveWrite: Name missing in Resource");
  YatEltPlainText(kf, "Name", r->name);
  YatEltAttribute(kf, "ResourceType", "Reference",
    ZorResourceTypeId(r->resource_type));
  if( MArraySize(r->user_resource_groups) > 0 )
  {
    YatBegin(kf, "ResourceGroups");
    MArrayForEach(r->user_resource_groups, rg, i)
    {
      MAssert(ZorResourceGroupId(rg) != NULL,
        "ZorArchiveWrite: Id missing in ResourceGroup referenced by Resource "
        "%s",
        r->id);
      YatEltAttribute(kf, "ResourceGroup", "Reference", ZorResourceGroupId(rg));
    }
    YatEnd(kf, "ResourceGroups");
  }
  YatEnd(kf, "Resource");
}

// Prints nothing when verbosity is 0 or less. With indent 0 or more it prints an indented line
// ending in a newline; otherwise it prints inline with no newline. A missing Id prints as a dash.
void ZorResourceDebug(ZOR_RESOURCE r, int verbosity, int indent, FILE *fp)
{
  if( verbosity <= 0 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s%s\n", indent, "", r->id != NULL ? r->id : "-");
  else
    fprintf(fp, "%s", r->id != NULL ? r->id : "-");
}
