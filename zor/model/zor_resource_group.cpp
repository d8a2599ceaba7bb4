/*
 * zor_resource_group.cpp - resource groups.
 *
 * A resource group is a set of resources of one type, held as a bit set of
 * instance resource indexes (the truth about membership) together with a
 * lazily built, sorted array of those indexes. Every change of the set
 * empties the array; the next reader that needs it builds it again.
 *
 * Partitions are groups with a partition index other than -1; a group's
 * partition field names the partition that holds the whole group, if any.
 */
#include "zor/zor.h"
#include "zor/model/zor_model_i.h"
#include "zor/soln/zor_soln_groups_i.h"

// resource_set decides membership; resource_indexes is a cache built from it on demand.
struct zor_resource_group_rec {
  void *back;
  // Only USER groups pass the checks of the public changers.
  zor_resource_group_type origin;
  // Stays -1 unless the group is declared a partition; ZorInstanceAddPartition sets it through a
  // pointer.
  int partition_index;
  ZOR_RESOURCE_TYPE resource_type;
  const char *id;
  const char *name;
  // Keyed by instance resource index. ZorResourceGroupDelete frees it.
  LSet resource_set;
  // Sorted instance indexes of the members. It is empty both when the set is empty and when it has
  // not been built; int16_t suffices because resources are limited to 32768, numbered 0 to 32767.
  MArray(int16_t) resource_indexes;
  // The partition that holds every member, found by ZorResourceGroupSetPartition. NULL for an
  // empty group, or when the members are not all in their first member's partition.
  ZOR_RESOURCE_GROUP partition;
};

/*****************************************************************************/
/*                                                                           */
/*  Construction                                                             */
/*                                                                           */
/*****************************************************************************/

ZOR_RESOURCE_GROUP ZorResourceGroupMakeInternal(ZOR_RESOURCE_TYPE rt,
  zor_resource_group_type origin, ZOR_SOLN soln, const char *id,
  const char *name, LSet set)
{
  // Takes set over as the group's own. No Id uniqueness or instance-state check is made. When soln
  // is non-NULL the solution records the group.
  ZOR_RESOURCE_GROUP res = (ZOR_RESOURCE_GROUP) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorResourceGroupMakeInternal: out of memory");
  res->back = NULL;
  res->origin = origin;
  res->partition_index = -1;
  res->resource_type = rt;
  res->id = id;
  res->name = name;
  res->resource_set = set;
  MArrayInit(res->resource_indexes);
  res->partition = NULL;
  if( soln != NULL )
    ZorSolnAddResourceGroup(soln, res);
  return res;
}

bool ZorResourceGroupMake(ZOR_RESOURCE_TYPE rt, const char *id,
  const char *name, bool is_partition, ZOR_RESOURCE_GROUP *rg)
{
  // The Id must be unique within rt only, and a NULL id skips that check. On a duplicate it
  // returns false with *rg NULL. A new group starts empty, with origin USER.
  ZOR_RESOURCE_GROUP other;
  MAssert(rt != NULL, "ZorResourceGroupMake: rt parameter is NULL");
  MAssert(!ZorInstanceComplete(ZorResourceTypeInstance(rt)),
    "ZorResourceGroupMake called after ZorInstanceMakeEnd");
  MAssert(!is_partition || ZorResourceTypeHasPartitions(rt),
    "ZorResourceGroupMake is_partition when rt has no partitions");
  if( id != NULL && ZorResourceTypeRetrieveResourceGroup(rt, id, &other) )
  {
    *rg = NULL;
    return false;
  }
  *rg = ZorResourceGroupMakeInternal(rt, ZOR_RESOURCE_GROUP_TYPE_USER, NULL, id,
    name, LSetNew());
  ZorResourceTypeAddResourceGroup(rt, *rg);
  // Declared while the group is still empty, so no resource's partition changes here; members
  // arrive later through the partition argument of ZorResourceMake.
  if( is_partition )
    ZorResourceGroupDeclarePartition(*rg);
  return true;
}

void ZorResourceGroupDelete(ZOR_RESOURCE_GROUP rg)
{
  // Frees the set, the array and the record, but not the id or name strings.
  LSetFree(rg->resource_set);
  MArrayFree(rg->resource_indexes);
  free(rg);
}

/*****************************************************************************/
/*                                                                           */
/*  Changing the set, without and with checks                                */
/*                                                                           */
/*****************************************************************************/

void ZorResourceGroupAddResourceInternal(ZOR_RESOURCE_GROUP rg, ZOR_RESOURCE r)
{
  // Only the set changes; clearing the array marks it stale, so the next reader rebuilds it.
  LSetInsert(&rg->resource_set, ZorResourceInstanceIndex(r));
  MArrayClear(rg->resource_indexes);
}

void ZorResourceGroupSubResourceInternal(ZOR_RESOURCE_GROUP rg, ZOR_RESOURCE r)
{
  LSetDelete(rg->resource_set, ZorResourceInstanceIndex(r));
  MArrayClear(rg->resource_indexes);
}

void ZorResourceGroupUnionInternal(ZOR_RESOURCE_GROUP rg,
  ZOR_RESOURCE_GROUP rg2)
{
  // rg2 is left unchanged: rg {0,2} with rg2 {2,5} becomes {0,2,5}.
  LSetUnion(&rg->resource_set, rg2->resource_set);
  MArrayClear(rg->resource_indexes);
}

void ZorResourceGroupIntersectInternal(ZOR_RESOURCE_GROUP rg,
  ZOR_RESOURCE_GROUP rg2)
{
  // rg keeps only the common members: {0,2} with {2,5} becomes {2}.
  LSetIntersection(rg->resource_set, rg2->resource_set);
  MArrayClear(rg->resource_indexes);
}

void ZorResourceGroupDifferenceInternal(ZOR_RESOURCE_GROUP rg,
  ZOR_RESOURCE_GROUP rg2)
{
  // rg loses rg2's members: {0,2} with {2,5} becomes {0}.
  LSetDifference(rg->resource_set, rg2->resource_set);
  MArrayClear(rg->resource_indexes);
}

/* the checks shared by the public changers: name is the caller's name */
static void CheckChangeable(ZOR_RESOURCE_GROUP rg, const char *name)
{
  // Assertions abort rather than return, so the public changers never change a group of a complete
  // instance, or a group that is not a user group.
  MAssert(!ZorInstanceComplete(ZorResourceTypeInstance(rg->resource_type)),
    "%s called after ZorInstanceMakeEnd", name);
  MAssert(rg->origin == ZOR_RESOURCE_GROUP_TYPE_USER,
    "%s given unchangeable resource group", name);
}

void ZorResourceGroupAddResource(ZOR_RESOURCE_GROUP rg, ZOR_RESOURCE r)
{
  CheckChangeable(rg, "ZorResourceGroupAddResource");
  ZorResourceGroupAddResourceInternal(rg, r);
}

void ZorResourceGroupSubResource(ZOR_RESOURCE_GROUP rg, ZOR_RESOURCE r)
{
  CheckChangeable(rg, "ZorResourceGroupSubResource");
  ZorResourceGroupSubResourceInternal(rg, r);
}

void ZorResourceGroupUnion(ZOR_RESOURCE_GROUP rg, ZOR_RESOURCE_GROUP rg2)
{
  CheckChangeable(rg, "ZorResourceGroupUnion");
  ZorResourceGroupUnionInternal(rg, rg2);
}

void ZorResourceGroupIntersect(ZOR_RESOURCE_GROUP rg, ZOR_RESOURCE_GROUP rg2)
{
  CheckChangeable(rg, "ZorResourceGroupIntersect");
  ZorResourceGroupIntersectInternal(rg, rg2);
}

void ZorResourceGroupDifference(ZOR_RESOURCE_GROUP rg, ZOR_RESOURCE_GROUP rg2)
{
  CheckChangeable(rg, "ZorResourceGroupDifference");
  ZorResourceGroupDifferenceInternal(rg, rg2);
}

/*****************************************************************************/
/*                                                                           */
/*  The member array and the partition                                       */
/*                                                                           */
/*****************************************************************************/

/* Builds the member array when it is empty. A user group records itself
   with each of its resources as it does so. An empty set gives an empty
   array, so nothing is written for it, which keeps the empty groups of a
   complete instance untouched by readers. */
static void BuildResourceIndexes(ZOR_RESOURCE_GROUP rg)
{
  ZOR_INSTANCE ins;
  int i;
  // A non-empty array is taken as current, which is why every change of the set clears it.
  if( MArraySize(rg->resource_indexes) > 0 )
    return;
  LSetExpand(rg->resource_set, &rg->resource_indexes);
  // Each build appends rg to the user group list of every member, so resources learn their user
  // groups only when this array is built.
  if( rg->origin == ZOR_RESOURCE_GROUP_TYPE_USER )
  {
    ins = ZorResourceTypeInstance(rg->resource_type);
    for( i = 0; i < MArraySize(rg->resource_indexes); i++ )
      ZorResourceAddUserResourceGroup(
        ZorInstanceResource(ins, MArrayGet(rg->resource_indexes, i)), rg);
  }
}

void ZorResourceGroupSetResourcesArrayInternal(ZOR_RESOURCE_GROUP rg)
{
  // ZorResourceGroupSetPartition builds the array as well, so the effect is the same as calling it
  // alone.
  BuildResourceIndexes(rg);
  ZorResourceGroupSetPartition(rg);
}

void ZorResourceGroupSetPartition(ZOR_RESOURCE_GROUP rg)
{
  ZOR_RESOURCE r;
  ZOR_RESOURCE_GROUP p;
  // Reset first, so that a recomputation after a change cannot keep a stale partition.
  rg->partition = NULL;
  BuildResourceIndexes(rg);
  if( MArraySize(rg->resource_indexes) > 0 )
  {
    r = ZorInstanceResource(ZorResourceTypeInstance(rg->resource_type),
      MArrayFirst(rg->resource_indexes));
    p = ZorResourcePartition(r);
    // Only the first member's partition is tried. A resource has one partition at most, so a group
    // inside any partition must be inside that one. Example: with P = {r1,r2,r3}, the group
    // {r1,r3} gets P, while {r1,r4}, with r4 outside P, gets NULL.
    if( p != NULL && LSetSubset(rg->resource_set, p->resource_set) )
      rg->partition = p;
  }
}

void ZorResourceGroupDeclarePartition(ZOR_RESOURCE_GROUP rg)
{
  ZOR_INSTANCE ins;
  int i;
  // The assertion allows only one declaration. The type is told first, then the instance, which
  // assigns partition_index. Each current member gets rg as its partition, and
  // ZorResourceSetPartition aborts if a member already has a different one.
  MAssert(rg->partition_index == -1,
    "ZorResourceGroupDeclarePartition internal error (called twice on rg)");
  ins = ZorResourceTypeInstance(rg->resource_type);
  ZorResourceTypeAddPartition(rg->resource_type, rg);
  ZorInstanceAddPartition(ins, rg, &rg->partition_index);
  BuildResourceIndexes(rg);
  for( i = 0; i < MArraySize(rg->resource_indexes); i++ )
    ZorResourceSetPartition(
      ZorInstanceResource(ins, MArrayGet(rg->resource_indexes, i)), rg);
}

bool ZorResourceGroupPartitionAdmissible(ZOR_RESOURCE_GROUP rg)
{
  // Admissible means at least 2 members, with the type holding at least three times as many
  // resources: 2 members need 6 in the type, 4 need 12. It reads the member array as it stands,
  // without building it.
  int n = MArraySize(rg->resource_indexes);
  return n >= 2 && ZorResourceTypeResourceCount(rg->resource_type) >= 3 * n;
}

bool ZorResourceGroupEqualsCluster(ZOR_RESOURCE_GROUP rg,
  MArray(ZOR_RESOURCE) * resources)
{
  int i;
  // Equal counts plus containment of each listed resource mean equal sets when the cluster lists
  // each resource once: {r1,r2} matches a group {r1,r2}, and against {r1,r3} the loop returns
  // false at r2.
  if( ZorResourceGroupResourceCount(rg) != MArraySize(*resources) )
    return false;
  for( i = 0; i < MArraySize(*resources); i++ )
    if( !LSetContains(rg->resource_set,
          ZorResourceInstanceIndex(MArrayGet(*resources, i))) )
      return false;
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors and queries                                                    */
/*                                                                           */
/*****************************************************************************/

void ZorResourceGroupSetBack(ZOR_RESOURCE_GROUP rg, void *back)
{
  // Solution groups may take a back pointer at any time; other groups only before the instance is
  // complete.
  MAssert(rg->origin == ZOR_RESOURCE_GROUP_TYPE_SOLN ||
      !ZorInstanceComplete(ZorResourceTypeInstance(rg->resource_type)),
    "ZorResourceGroupSetBack called after ZorInstanceMakeEnd");
  rg->back = back;
}

void *ZorResourceGroupBack(ZOR_RESOURCE_GROUP rg)
{
  return rg->back;
}

zor_resource_group_type ZorResourceGroupType(ZOR_RESOURCE_GROUP rg)
{
  return rg->origin;
}

ZOR_RESOURCE_TYPE ZorResourceGroupResourceType(ZOR_RESOURCE_GROUP rg)
{
  return rg->resource_type;
}

ZOR_INSTANCE ZorResourceGroupInstance(ZOR_RESOURCE_GROUP rg)
{
  return ZorResourceTypeInstance(rg->resource_type);
}

const char *ZorResourceGroupId(ZOR_RESOURCE_GROUP rg)
{
  return rg->id;
}

const char *ZorResourceGroupName(ZOR_RESOURCE_GROUP rg)
{
  return rg->name;
}

bool ZorResourceGroupIsPartition(ZOR_RESOURCE_GROUP rg)
{
  return rg->partition_index != -1;
}

int ZorResourceGroupPartitionIndex(ZOR_RESOURCE_GROUP rg)
{
  return rg->partition_index;
}

ZOR_RESOURCE_GROUP ZorResourceGroupPartition(ZOR_RESOURCE_GROUP rg)
{
  return rg->partition;
}

int ZorResourceGroupResourceCount(ZOR_RESOURCE_GROUP rg)
{
  // Builds the array if needed, so the count is current.
  BuildResourceIndexes(rg);
  return MArraySize(rg->resource_indexes);
}

ZOR_RESOURCE ZorResourceGroupResource(ZOR_RESOURCE_GROUP rg, int i)
{
  BuildResourceIndexes(rg);
  return ZorInstanceResource(ZorResourceTypeInstance(rg->resource_type),
    MArrayGet(rg->resource_indexes, i));
}

bool ZorResourceGroupContains(ZOR_RESOURCE_GROUP rg, ZOR_RESOURCE r)
{
  // Checks the type first, then reads the set directly without building the array.
  return ZorResourceResourceType(r) == rg->resource_type &&
    LSetContains(rg->resource_set, ZorResourceInstanceIndex(r));
}

bool ZorResourceGroupEqual(ZOR_RESOURCE_GROUP rg1, ZOR_RESOURCE_GROUP rg2)
{
  // Pointer identity is a shortcut; otherwise the sets decide, and the types are not compared.
  return rg1 == rg2 || LSetEqual(rg1->resource_set, rg2->resource_set);
}

bool ZorResourceGroupSubset(ZOR_RESOURCE_GROUP rg1, ZOR_RESOURCE_GROUP rg2)
{
  return LSetSubset(rg1->resource_set, rg2->resource_set);
}

bool ZorResourceGroupDisjoint(ZOR_RESOURCE_GROUP rg1, ZOR_RESOURCE_GROUP rg2)
{
  return LSetDisjoint(rg1->resource_set, rg2->resource_set);
}

MArray(int16_t) * ZorResourceGroupResourceIndexes(ZOR_RESOURCE_GROUP rg)
{
  // Returns the array as it stands, without building it; ZorResourceGroupResourceCount fills it
  // first.
  return &rg->resource_indexes;
}

LSet ZorResourceGroupResourceSet(ZOR_RESOURCE_GROUP rg)
{
  return rg->resource_set;
}

/*****************************************************************************/
/*                                                                           */
/*  Reading and writing the ResourceGroup element                            */
/*                                                                           */
/*****************************************************************************/

bool ZorResourceGroupMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  YatElt type_elt;
  ZOR_RESOURCE_TYPE rt;
  ZOR_RESOURCE_GROUP rg;
  const char *ref;
  char *id, *name;
  // Reads the Id, the Name and the type reference. Members are not in this element: they come from
  // the Resource elements that reference the group. Groups read here are never partitions, and a
  // duplicate Id within the type frees id and name and returns false.
  if( !YatCheck(elt, "Id : $Name ResourceType", ke) )
    return false;
  YatContainsChild(elt, "ResourceType", &type_elt);
  if( !YatCheck(type_elt, "Reference", ke) )
    return false;
  ref = YatAttributeValue(type_elt, 0);
  if( !ZorInstanceRetrieveResourceType(ins, ref, &rt) )
    return YatError(ke, YatLineNum(type_elt), YatColNum(type_elt),
      "<ResourceType> Reference %s unknown", ref);
  id = YatExtractAttributeValue(elt, 0);
  name = YatExtractText(YatChild(elt, 0));
  if( !ZorResourceGroupMake(rt, id, name, false, &rg) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<ResourceGroup> Id \"%s\" used previously", id);
    free(id);
    free(name);
    return false;
  }
  return true;
}

void ZorResourceGroupWrite(ZOR_RESOURCE_GROUP rg, YatFile kf)
{
  // Writes no members, matching the reader; membership is written by ZorResourceWrite. A missing
  // Id or Name aborts.
  YatBegin(kf, "ResourceGroup");
  MAssert(rg->id != NULL, "ZorArchiveWrite: Id missing from ResourceGroup");
  YatAttribute(kf, "Id", rg->id);
  MAssert(rg->name != NULL, "ZorArchiveWrite: Name missing from ResourceGroup");
  YatEltPlainText(kf, "Name", rg->name);
  YatEltAttribute(kf, "ResourceType", "Reference",
    ZorResourceTypeId(rg->resource_type));
  YatEnd(kf, "ResourceGroup");
}

/*****************************************************************************/
/*                                                                           */
/*  Debug                                                                    */
/*                                                                           */
/*****************************************************************************/

static const char *IdOrDash(const char *id)
{
  return id != NULL ? id : "-";
}

void ZorResourceGroupDebug(ZOR_RESOURCE_GROUP rg, int verbosity, int indent,
  FILE *fp)
{
  // Verbosity 1 prints a short form: {} when empty; for one member, its Id in braces; for more,
  // the group's Id, or else the first and last member Ids, such as {a,b} for two and {a..d} for
  // more. Higher verbosity prints the Id and then all members, and 3 or more adds the set's own
  // display.
  ZOR_INSTANCE ins;
  int i, n;
  if( verbosity <= 0 )
    return;
  ins = ZorResourceTypeInstance(rg->resource_type);
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  if( verbosity == 1 )
  {
    n = ZorResourceGroupResourceCount(rg);
    if( n == 0 )
      fprintf(fp, "{}");
    else if( n == 1 )
    {
      /* the member's Id, else the group's, else a dash */
      const char *id = ZorResourceId(ZorResourceGroupResource(rg, 0));
      if( id != NULL )
        fprintf(fp, "{%s}", id);
      else if( rg->id != NULL )
        fprintf(fp, "%s", rg->id);
      else
        fprintf(fp, "{-}");
    }
    else if( rg->id != NULL )
      fprintf(fp, "%s", rg->id);
    else
      fprintf(fp, "{%s%s%s}",
        IdOrDash(ZorResourceId(ZorResourceGroupResource(rg, 0))),
        n == 2 ? "," : "..",
        IdOrDash(ZorResourceId(ZorResourceGroupResource(rg, n - 1))));
  }
  else
  {
    if( rg->id != NULL )
      fprintf(fp, "%s", rg->id);
    fprintf(fp, "{");
    for( i = 0; i < MArraySize(rg->resource_indexes); i++ )
      fprintf(fp, "%s%s", i > 0 ? ", " : "",
        IdOrDash(ZorResourceId(
          ZorInstanceResource(ins, MArrayGet(rg->resource_indexes, i)))));
    fprintf(fp, "}");
    if( verbosity >= 3 )
      fprintf(fp, " %s", LSetShow(rg->resource_set));
  }
  if( indent >= 0 )
    fprintf(fp, "\n");
}
