/*
 * zor_resource_type.cpp - resource types and partition inference.
 *
 * A resource type keeps its resources, its user resource groups (Ids
 * unique within the type), its partitions and two special groups holding
 * all and none of its resources.
 */
#include "zor/zor.h"
#include "zor/model/zor_model_i.h"
#include <vector>

// Per-type record. Every resource, user group and partition of the type is listed here in the
// order it was added.
struct zor_resource_type_rec {
  // Caller-owned pointer. It can be set only while the instance is still open.
  void *back;
  ZOR_INSTANCE instance;
  // Stays -1 until ZorInstanceAddResourceType writes the type's place in the instance through its
  // address.
  int index;
  // Stored by pointer, not copied. It may be NULL, and then no duplicate check is made for it.
  const char *id;
  const char *name;
  // Comes from the caller at creation. ZorResourceTypeInferPartitions forces it to true.
  bool has_partitions;
  // Starts true and can only be cleared, by ZorResourceTypeDemandNotAllPreassigned. It is read
  // only once the instance is complete.
  bool demand_all_preassigned;
  int avoid_split_assignments_count;
  MArray(ZOR_RESOURCE_GROUP) user_resource_groups;
  // Indexes only the user groups whose Id is non-NULL, so it can hold fewer entries than
  // user_resource_groups.
  MTable(ZOR_RESOURCE_GROUP) user_resource_group_table;
  MArray(ZOR_RESOURCE_GROUP) partitions;
  // Both special groups are made with empty sets, before any resource is added to the type.
  ZOR_RESOURCE_GROUP full_resource_group;
  ZOR_RESOURCE_GROUP empty_resource_group;
  MArray(ZOR_RESOURCE) resources;
  // Keyed by resource Id. Resources with a NULL Id are in the array only.
  MTable(ZOR_RESOURCE) resource_table;
};

/*****************************************************************************/
/*                                                                           */
/*  Construction and registration                                            */
/*                                                                           */
/*****************************************************************************/

bool ZorResourceTypeMake(ZOR_INSTANCE ins, const char *id, const char *name,
  bool has_partitions, ZOR_RESOURCE_TYPE *rt)
{
  ZOR_RESOURCE_TYPE res, other;
  MAssert(!ZorInstanceComplete(ins),
    "ZorResourceTypeMake called after ZorInstanceMakeEnd");
  // A clash of Ids fails before anything is allocated, leaving *rt NULL. Types with NULL Ids never
  // clash.
  if( id != NULL && ZorInstanceRetrieveResourceType(ins, id, &other) )
  {
    *rt = NULL;
    return false;
  }
  res = (ZOR_RESOURCE_TYPE) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorResourceTypeMake: out of memory");
  res->back = NULL;
  res->instance = ins;
  res->index = -1;
  res->id = id;
  res->name = name;
  res->has_partitions = has_partitions;
  res->demand_all_preassigned = true;
  res->avoid_split_assignments_count = 0;
  MArrayInit(res->user_resource_groups);
  MTableInit(res->user_resource_group_table);
  MArrayInit(res->partitions);
  // The special groups are built here so that they exist from the start, for whatever is added to
  // the type later.
  res->full_resource_group = ZorResourceGroupMakeInternal(res,
    ZOR_RESOURCE_GROUP_TYPE_FULL, NULL, NULL, NULL, LSetNew());
  res->empty_resource_group = ZorResourceGroupMakeInternal(res,
    ZOR_RESOURCE_GROUP_TYPE_EMPTY, NULL, NULL, NULL, LSetNew());
  MArrayInit(res->resources);
  MTableInit(res->resource_table);
  // The instance is given &res->index so that it can record where it placed the type.
  ZorInstanceAddResourceType(ins, res, &res->index);
  *rt = res;
  return true;
}

// Appends in creation order. No duplicate Id check is made here; the table keeps whatever
// MTableInsert does with a repeated key.
void ZorResourceTypeAddResourceGroup(ZOR_RESOURCE_TYPE rt,
  ZOR_RESOURCE_GROUP rg)
{
  MArrayAddLast(rt->user_resource_groups, rg);
  if( ZorResourceGroupId(rg) != NULL )
    MTableInsert(rt->user_resource_group_table, ZorResourceGroupId(rg), rg);
}

void ZorResourceTypeAddPartition(ZOR_RESOURCE_TYPE rt, ZOR_RESOURCE_GROUP rg)
{
  MArrayAddLast(rt->partitions, rg);
}

// Same scheme as for groups. The array position here is the resource's place in the type, which
// ZorResourceTypeInferPartitions relies on.
void ZorResourceTypeAddResource(ZOR_RESOURCE_TYPE rt, ZOR_RESOURCE r)
{
  MArrayAddLast(rt->resources, r);
  if( ZorResourceId(r) != NULL )
    MTableInsert(rt->resource_table, ZorResourceId(r), r);
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors                                                                */
/*                                                                           */
/*****************************************************************************/

void ZorResourceTypeSetBack(ZOR_RESOURCE_TYPE rt, void *back)
{
  // Back pointers are frozen once ZorInstanceMakeEnd has run.
  MAssert(!ZorInstanceComplete(rt->instance),
    "ZorResourceTypeSetBack called after ZorInstanceMakeEnd");
  rt->back = back;
}

void *ZorResourceTypeBack(ZOR_RESOURCE_TYPE rt)
{
  return rt->back;
}

ZOR_INSTANCE ZorResourceTypeInstance(ZOR_RESOURCE_TYPE rt)
{
  return rt->instance;
}

int ZorResourceTypeIndex(ZOR_RESOURCE_TYPE rt)
{
  return rt->index;
}

const char *ZorResourceTypeId(ZOR_RESOURCE_TYPE rt)
{
  return rt->id;
}

const char *ZorResourceTypeName(ZOR_RESOURCE_TYPE rt)
{
  return rt->name;
}

bool ZorResourceTypeHasPartitions(ZOR_RESOURCE_TYPE rt)
{
  return rt->has_partitions;
}

int ZorResourceTypeResourceGroupCount(ZOR_RESOURCE_TYPE rt)
{
  return MArraySize(rt->user_resource_groups);
}

// Expects 0 <= i < ZorResourceTypeResourceGroupCount(rt). Partitions, the full group and the empty
// group are not counted here.
ZOR_RESOURCE_GROUP ZorResourceTypeResourceGroup(ZOR_RESOURCE_TYPE rt, int i)
{
  return MArrayGet(rt->user_resource_groups, i);
}

bool ZorResourceTypeRetrieveResourceGroup(ZOR_RESOURCE_TYPE rt, const char *id,
  ZOR_RESOURCE_GROUP *rg)
{
  int pos;
  // The table position is not needed, so it is discarded. Groups with a NULL Id can never be found
  // this way.
  return MTableRetrieve(rt->user_resource_group_table, id, rg, &pos);
}

int ZorResourceTypePartitionCount(ZOR_RESOURCE_TYPE rt)
{
  return MArraySize(rt->partitions);
}

ZOR_RESOURCE_GROUP ZorResourceTypePartition(ZOR_RESOURCE_TYPE rt, int i)
{
  return MArrayGet(rt->partitions, i);
}

ZOR_RESOURCE_GROUP ZorResourceTypeFullResourceGroup(ZOR_RESOURCE_TYPE rt)
{
  return rt->full_resource_group;
}

ZOR_RESOURCE_GROUP ZorResourceTypeEmptyResourceGroup(ZOR_RESOURCE_TYPE rt)
{
  return rt->empty_resource_group;
}

int ZorResourceTypeResourceCount(ZOR_RESOURCE_TYPE rt)
{
  return MArraySize(rt->resources);
}

ZOR_RESOURCE ZorResourceTypeResource(ZOR_RESOURCE_TYPE rt, int i)
{
  return MArrayGet(rt->resources, i);
}

bool ZorResourceTypeRetrieveResource(ZOR_RESOURCE_TYPE rt, const char *id,
  ZOR_RESOURCE *r)
{
  int pos;
  return MTableRetrieve(rt->resource_table, id, r, &pos);
}

bool ZorResourceTypeDemandIsAllPreassigned(ZOR_RESOURCE_TYPE rt)
{
  // The flag may still change until the instance is complete, so reading it earlier is an error.
  MAssert(ZorInstanceComplete(rt->instance),
    "ZorResourceTypeDemandIsAllPreassigned called before ZorInstanceMakeEnd");
  return rt->demand_all_preassigned;
}

void ZorResourceTypeDemandNotAllPreassigned(ZOR_RESOURCE_TYPE rt)
{
  rt->demand_all_preassigned = false;
}

void ZorResourceTypeIncrementAvoidSplitAssignmentsCount(ZOR_RESOURCE_TYPE rt)
{
  rt->avoid_split_assignments_count++;
}

int ZorResourceTypeAvoidSplitAssignmentsCount(ZOR_RESOURCE_TYPE rt)
{
  return rt->avoid_split_assignments_count;
}

/*****************************************************************************/
/*                                                                           */
/*  Finalisation and partition inference                                     */
/*                                                                           */
/*****************************************************************************/

void ZorResourceTypeFinalize(ZOR_RESOURCE_TYPE rt)
{
  // Builds the member arrays of every user group, the full and empty groups, and each resource's
  // singleton group. Groups made after this call, such as inferred partitions, must build their
  // own.
  int i;
  for( i = 0; i < MArraySize(rt->user_resource_groups); i++ )
    ZorResourceGroupSetResourcesArrayInternal(
      MArrayGet(rt->user_resource_groups, i));
  ZorResourceGroupSetResourcesArrayInternal(rt->full_resource_group);
  ZorResourceGroupSetResourcesArrayInternal(rt->empty_resource_group);
  for( i = 0; i < MArraySize(rt->resources); i++ )
    ZorResourceGroupSetResourcesArrayInternal(
      ZorResourceSingletonResourceGroup(MArrayGet(rt->resources, i)));
}

/* The partition for one cluster of similar resources: a group that
   already holds exactly the cluster when there is one, else a new one. */
static ZOR_RESOURCE_GROUP ClusterPartition(ZOR_RESOURCE_TYPE rt,
  MArray(ZOR_RESOURCE) * cluster)
{
  ZOR_RESOURCE_GROUP rg;
  LSet set;
  int i;
  // A one-resource cluster reuses that resource's singleton group rather than making a new group.
  if( MArraySize(*cluster) == 1 )
    return ZorResourceSingletonResourceGroup(MArrayFirst(*cluster));
  // Clusters are disjoint subsets of rt->resources, so a size match alone means the cluster is the
  // whole type. With a single resource the singleton test above wins.
  if( MArraySize(*cluster) == MArraySize(rt->resources) )
    return rt->full_resource_group;
  // A user group with exactly the cluster's members is preferred to a new group, so a declared
  // group can double as a partition.
  for( i = 0; i < MArraySize(rt->user_resource_groups); i++ )
  {
    rg = MArrayGet(rt->user_resource_groups, i);
    if( ZorResourceGroupEqualsCluster(rg, cluster) )
      return rg;
  }
  // The set holds instance-wide resource indexes, not indexes within the type.
  set = LSetNew();
  for( i = 0; i < MArraySize(*cluster); i++ )
    LSetInsert(&set, ZorResourceInstanceIndex(MArrayGet(*cluster, i)));
  rg = ZorResourceGroupMakeInternal(rt,
    ZOR_RESOURCE_GROUP_TYPE_INFERRED_PARTITION, NULL, NULL, NULL, set);
  // The member array is built at once because the Finalize loop does not reach inferred groups.
  ZorResourceGroupSetResourcesArrayInternal(rg);
  return rg;
}

void ZorResourceTypeInferPartitions(ZOR_RESOURCE_TYPE rt)
{
  // Groups the type's resources into the connected components of ZorResourceSimilar, then declares
  // one partition per component. The pairwise merge makes O(n^2) similarity calls.
  int n = MArraySize(rt->resources), i, j, k, ci, cj;
  ZOR_RESOURCE r;

  /* one cluster per resource at first; cluster_of[i] is the cluster of
     the resource of index i in type, named by the index of the resource
     the cluster was made for */
  std::vector<MArray(ZOR_RESOURCE)> clusters(n);
  std::vector<int> cluster_of(n);
  for( i = 0; i < n; i++ )
  {
    MArrayInit(clusters[i]);
    MArrayAddLast(clusters[i], MArrayGet(rt->resources, i));
    cluster_of[i] = i;
  }

  /* merge the clusters of similar resources: connected components */
  for( i = 0; i < n; i++ )
    for( j = i + 1; j < n; j++ )
    {
      // Both sides are re-read on each pass because earlier merges may have moved i or j into
      // another cluster.
      ci = cluster_of[i];
      cj = cluster_of[j];
      if( ci != cj &&
        ZorResourceSimilar(MArrayGet(rt->resources, i),
          MArrayGet(rt->resources, j)) )
      {
        // Every member of cj moves into ci, keeping cluster_of current for each. Example: with
        // r0~r2 and r1~r2, pair (0,2) gives clusters[0]={r0,r2}; pair (1,2) then moves that whole
        // cluster into clusters[1], leaving {r1,r0,r2}.
        for( k = 0; k < MArraySize(clusters[cj]); k++ )
        {
          r = MArrayGet(clusters[cj], k);
          MArrayAddLast(clusters[ci], r);
          // This indexes cluster_of by the resource's index within the type, which must match its
          // position in rt->resources.
          cluster_of[ZorResourceResourceTypeIndex(r)] = ci;
        }
        // An emptied cluster is skipped when partitions are declared, and it is still freed at the
        // end.
        MArrayClear(clusters[cj]);
      }
    }

  /* declare one partition per cluster, in the order of first members */
  rt->has_partitions = true;
  // Partitions are declared in ascending order of surviving cluster index. In the example above,
  // that is index 1, not 0.
  for( i = 0; i < n; i++ )
    if( MArraySize(clusters[i]) > 0 )
      ZorResourceGroupDeclarePartition(ClusterPartition(rt, &clusters[i]));
  // Each user group is processed only after every cluster's partition has been declared.
  for( i = 0; i < MArraySize(rt->user_resource_groups); i++ )
    ZorResourceGroupSetPartition(MArrayGet(rt->user_resource_groups, i));
  // Only the cluster arrays are freed. The partition groups remain owned by the model.
  for( i = 0; i < n; i++ )
    MArrayFree(clusters[i]);
}

/*****************************************************************************/
/*                                                                           */
/*  Reading and writing                                                      */
/*                                                                           */
/*****************************************************************************/

bool ZorResourceTypeMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  ZOR_RESOURCE_TYPE rt;
  char *id, *name;
  // The pattern requires an Id attribute and a Name child, so both extractions below succeed.
  if( !YatCheck(elt, "Id : $Name", ke) )
    return false;
  // The extracted strings pass to the caller. They are freed here on failure and kept by the type
  // on success.
  id = YatExtractAttributeValue(elt, 0);
  name = YatExtractText(YatChild(elt, 0));
  // Types read from a file start with has_partitions false.
  if( !ZorResourceTypeMake(ins, id, name, false, &rt) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<ResourceType> Id \"%s\" used previously", id);
    free(id);
    free(name);
    return false;
  }
  return true;
}

void ZorResourceTypeWrite(ZOR_RESOURCE_TYPE rt, YatFile kf)
{
  // Types made through the API may lack an Id or Name, and writing needs both.
  MAssert(rt->id != NULL, "ZorArchiveWrite: Id missing from ResourceType");
  MAssert(rt->name != NULL, "ZorArchiveWrite: Name missing from ResourceType");
  YatEltAttributeEltPlainText(kf, "ResourceType", "Id", rt->id, "Name",
    rt->name);
}

void ZorResourceTypeWriteResourceGroups(ZOR_RESOURCE_TYPE rt, YatFile kf)
{
  int i;
  // Groups are written in creation order; partitions and the special groups are not written.
  for( i = 0; i < MArraySize(rt->user_resource_groups); i++ )
    ZorResourceGroupWrite(MArrayGet(rt->user_resource_groups, i), kf);
}

void ZorResourceTypeWriteResources(ZOR_RESOURCE_TYPE rt, YatFile kf)
{
  int i;
  for( i = 0; i < MArraySize(rt->resources); i++ )
    ZorResourceWrite(MArrayGet(rt->resources, i), kf);
}
