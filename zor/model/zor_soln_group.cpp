/*
 * zor_soln_group.cpp - solution groups: named sets of solutions of an
 * archive's instances, with their metadata.
 */
#include "zor/zor.h"

// Record shared by pointer. Several solution groups can hold the same metadata record.
struct zor_soln_group_metadata_rec {
  const char *contributor;
  const char *date;
  const char *description;
  // The other three fields are stored as given, with no NULL check.
  const char *publication; /* may be NULL */
  const char *remarks;     /* may be NULL */
};

// The archive may be NULL. The group is then never registered, and ZorSolnGroupAddSoln asserts on
// it.
struct zor_soln_group_rec {
  void *back;
  ZOR_ARCHIVE archive;
  const char *id;
  ZOR_SOLN_GROUP_METADATA metadata;
  MArray(ZOR_SOLN) solns;
};

bool ZorSolnGroupMake(ZOR_ARCHIVE archive, const char *id,
  ZOR_SOLN_GROUP_METADATA md, ZOR_SOLN_GROUP *soln_group)
{
  ZOR_SOLN_GROUP res, other;
  // The duplicate test runs only when both archive and Id are non-NULL. On a clash *soln_group is
  // NULL and nothing is allocated.
  if( archive != NULL && id != NULL &&
    ZorArchiveRetrieveSolnGroup(archive, id, &other) )
  {
    *soln_group = NULL;
    return false;
  }
  res = (ZOR_SOLN_GROUP) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorSolnGroupMake: out of memory");
  res->back = NULL;
  res->archive = archive;
  res->id = id;
  // Keeps the caller's metadata pointer and does not copy it.
  res->metadata = md;
  MArrayInit(res->solns);
  // Registration happens last, after the group is fully initialised.
  if( archive != NULL )
    ZorArchiveAddSolnGroup(archive, res);
  *soln_group = res;
  return true;
}

void ZorSolnGroupSetBack(ZOR_SOLN_GROUP soln_group, void *back)
{
  soln_group->back = back;
}

void *ZorSolnGroupBack(ZOR_SOLN_GROUP soln_group)
{
  return soln_group->back;
}

ZOR_ARCHIVE ZorSolnGroupArchive(ZOR_SOLN_GROUP soln_group)
{
  return soln_group->archive;
}

const char *ZorSolnGroupId(ZOR_SOLN_GROUP soln_group)
{
  return soln_group->id;
}

ZOR_SOLN_GROUP_METADATA ZorSolnGroupMetaData(ZOR_SOLN_GROUP soln_group)
{
  return soln_group->metadata;
}

void ZorSolnGroupSetMetaData(ZOR_SOLN_GROUP soln_group,
  ZOR_SOLN_GROUP_METADATA md)
{
  soln_group->metadata = md;
}

/* true when ins is one of archive's instances */
static bool ArchiveHoldsInstance(ZOR_ARCHIVE archive, ZOR_INSTANCE ins)
{
  int i;
  // Linear scan over the archive's instances, done once per added soln.
  for( i = 0; i < ZorArchiveInstanceCount(archive); i++ )
    if( ZorArchiveInstance(archive, i) == ins )
      return true;
  return false;
}

void ZorSolnGroupAddSoln(ZOR_SOLN_GROUP soln_group, ZOR_SOLN soln)
{
  MAssert(soln_group->archive != NULL &&
      ArchiveHoldsInstance(soln_group->archive, ZorSolnInstance(soln)),
    "ZorSolnGroupAddSoln: soln's instance is not in soln_group's archive");
  // Links both ways: the group lists the soln and the soln lists the group. ZorSolnGroupDeleteSoln
  // undoes both.
  MArrayAddLast(soln_group->solns, soln);
  ZorSolnAddSolnGroup(soln, soln_group);
}

void ZorSolnGroupDeleteSoln(ZOR_SOLN_GROUP soln_group, ZOR_SOLN soln)
{
  // Removes soln from the array and asserts that it was present, then drops the back link from
  // soln.
  MAssert(MArrayRemove(soln_group->solns, soln),
    "ZorSolnGroupDeleteSoln: soln not present");
  ZorSolnDeleteSolnGroup(soln, soln_group);
}

int ZorSolnGroupSolnCount(ZOR_SOLN_GROUP soln_group)
{
  return MArraySize(soln_group->solns);
}

ZOR_SOLN ZorSolnGroupSoln(ZOR_SOLN_GROUP soln_group, int i)
{
  return MArrayGet(soln_group->solns, i);
}

// Deletes every soln of ins through ZorSolnGroupDeleteSoln, so both sides of each link are
// removed.
void SolnGroupDeleteSolnsForInstance(ZOR_SOLN_GROUP soln_group,
  ZOR_INSTANCE ins)
{
  ZOR_SOLN soln;
  int i;
  // i does not advance after a deletion, because the next soln is then found at i.
  for( i = 0; i < MArraySize(soln_group->solns); )
  {
    soln = MArrayGet(soln_group->solns, i);
    if( ZorSolnInstance(soln) == ins )
      ZorSolnGroupDeleteSoln(soln_group, soln); /* look at i again */
    else
      i++;
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Metadata                                                                 */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN_GROUP_METADATA ZorSolnGroupMetaDataMake(const char *contributor,
  const char *date, const char *description, const char *publication,
  const char *remarks)
{
  // The strings are stored by pointer, not copied, so they must outlive the record. publication
  // and remarks may be NULL.
  ZOR_SOLN_GROUP_METADATA res = (ZOR_SOLN_GROUP_METADATA) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorSolnGroupMetaDataMake: out of memory");
  res->contributor = contributor;
  res->date = date;
  res->description = description;
  res->publication = publication;
  res->remarks = remarks;
  return res;
}

const char *ZorSolnGroupMetaDataContributor(ZOR_SOLN_GROUP_METADATA md)
{
  return md->contributor;
}

const char *ZorSolnGroupMetaDataDate(ZOR_SOLN_GROUP_METADATA md)
{
  return md->date;
}

const char *ZorSolnGroupMetaDataDescription(ZOR_SOLN_GROUP_METADATA md)
{
  return md->description;
}

const char *ZorSolnGroupMetaDataPublication(ZOR_SOLN_GROUP_METADATA md)
{
  return md->publication;
}

const char *ZorSolnGroupMetaDataRemarks(ZOR_SOLN_GROUP_METADATA md)
{
  return md->remarks;
}
