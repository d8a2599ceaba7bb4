/*
 * zor_archive.cpp - archives (the in-memory form of one XHSTT file) and
 * the XHSTT archive reader and writer.
 *
 * The file reader is incremental: the XML reader hands each Instance,
 * Solution and SolutionGroup element over as soon as its end tag has been
 * read; it is built into engine records at once and its subtree freed, so
 * that a large archive is never held whole as a tree.
 *
 * Solution elements are read by the solution reader (ZorSolnMakeFromYat)
 * and written by the solution writer (ZorSolnWrite), but for one that did
 * not read, which is written back as the text the reader kept of it.
 */
#include <string.h>
#include "zor/zor.h"

// Archive metadata holds its five strings by pointer, as given to ZorArchiveMetaDataMake. The
// reader gives remarks as "" when the file has no Remarks, and the writer treats NULL and "" alike
// by leaving Remarks out.
struct zor_archive_metadata_rec {
  const char *name;
  const char *contributor;
  const char *date;
  const char *description;
  const char *remarks;
};

// An archive keeps instances and solution groups twice: the arrays hold every member in the order
// added, which is also the order written, and the tables index only the members whose Id is not
// NULL, for lookup by Id.
struct zor_archive_rec {
  // An opaque pointer for the caller; nothing in this file reads it except ZorArchiveBack.
  void *back;
  const char *id;
  // May be NULL: the reader makes the archive with no metadata and sets it only when a MetaData
  // child is present, and the writer then omits the MetaData element.
  ZOR_ARCHIVE_METADATA metadata;
  MArray(ZOR_INSTANCE) instance_array;
  MTable(ZOR_INSTANCE) instance_table;
  MArray(ZOR_SOLN_GROUP) soln_group_array;
  MTable(ZOR_SOLN_GROUP) soln_group_table;
};

// The root label is checked when reading, written when writing, and passed as "</" ARCHIVE_LABEL
// ">" to the incremental XML reader when leftover text is wanted.
#define ARCHIVE_LABEL "HighSchoolTimetableArchive"
// The Id attribute and each of MetaData, Instances and SolutionGroups are optional, matching the
// YatAttributeCount and YatContainsChild tests in the reader and in CheckArchiveRemains.
#define ARCHIVE_PATTERN "+Id : +MetaData +Instances +SolutionGroups"
// The Id attribute and the MetaData child are required, and MetaData comes first.
// ZorSolnGroupMakeFromYat relies on this, reading child 0 as MetaData and every child from 1 on as
// a Solution.
#define SOLN_GROUP_PATTERN "Id : MetaData *Solution"

/*****************************************************************************/
/*                                                                           */
/*  Archives                                                                 */
/*                                                                           */
/*****************************************************************************/

ZOR_ARCHIVE ZorArchiveMake(const char *id, ZOR_ARCHIVE_METADATA md)
{
  // The archive starts empty: no back pointer, no instances and no groups. The id and md pointers
  // are stored as they are, so the caller's strings must outlive the archive.
  ZOR_ARCHIVE res = (ZOR_ARCHIVE) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorArchiveMake: out of memory");
  res->back = NULL;
  res->id = id;
  res->metadata = md;
  MArrayInit(res->instance_array);
  MTableInit(res->instance_table);
  MArrayInit(res->soln_group_array);
  MTableInit(res->soln_group_table);
  return res;
}

const char *ZorArchiveId(ZOR_ARCHIVE archive)
{
  return archive->id;
}

// The back pointer is set only by the caller and starts as NULL.
void ZorArchiveSetBack(ZOR_ARCHIVE archive, void *back)
{
  archive->back = back;
}

void *ZorArchiveBack(ZOR_ARCHIVE archive)
{
  return archive->back;
}

ZOR_ARCHIVE_METADATA ZorArchiveMetaData(ZOR_ARCHIVE archive)
{
  return archive->metadata;
}

void ZorArchiveSetMetaData(ZOR_ARCHIVE archive, ZOR_ARCHIVE_METADATA md)
{
  archive->metadata = md;
}

// Returns false and adds nothing when another instance already has the same non-NULL Id. Instances
// with a NULL Id never clash, so any number of them may be added.
bool ZorArchiveAddInstance(ZOR_ARCHIVE archive, ZOR_INSTANCE ins)
{
  ZOR_INSTANCE other;
  int pos;
  const char *id = ZorInstanceId(ins);
  if( id != NULL && MTableRetrieve(archive->instance_table, id, &other, &pos) )
    return false;
  // The array keeps insertion order, which fixes the instance order that ZorArchiveInstance
  // indexes and ZorArchiveWriteHeaderAndInstances writes.
  MArrayAddLast(archive->instance_array, ins);
  if( id != NULL )
    MTableInsert(archive->instance_table, id, ins);
  // The instance is linked back to this archive only after both indexes have accepted it, so a
  // rejected duplicate is left unlinked.
  ZorInstanceAddArchive(ins, archive);
  return true;
}

// The instance must be in the archive, or the assertion stops the program. It is removed from the
// array, from the Id table when it has an Id, and from its own list of archives. Every group then
// drops its solutions for that instance.
void ZorArchiveDeleteInstance(ZOR_ARCHIVE archive, ZOR_INSTANCE ins)
{
  ZOR_INSTANCE other;
  ZOR_SOLN_GROUP sg;
  int pos, i;
  const char *id = ZorInstanceId(ins);
  MAssert(MArrayRemove(archive->instance_array, ins),
    "ZorArchiveDeleteInstance: ins not in archive");
  if( id != NULL )
  {
    MAssert(MTableRetrieve(archive->instance_table, id, &other, &pos),
      "ZorArchiveDeleteInstance: internal error");
    MTableDelete(archive->instance_table, pos);
  }
  ZorInstanceDeleteArchive(ins, archive);
  // Every group is visited because solutions for one instance may lie in any number of groups.
  MArrayForEach(archive->soln_group_array, sg, i)
    SolnGroupDeleteSolnsForInstance(sg, ins);
}

int ZorArchiveInstanceCount(ZOR_ARCHIVE archive)
{
  return MArraySize(archive->instance_array);
}

ZOR_INSTANCE ZorArchiveInstance(ZOR_ARCHIVE archive, int i)
{
  return MArrayGet(archive->instance_array, i);
}

// Looks the Id up in the table, so instances with a NULL Id are never found here. Returns false
// when no instance has this Id.
bool ZorArchiveRetrieveInstance(ZOR_ARCHIVE archive, const char *id,
  ZOR_INSTANCE *ins)
{
  int pos;
  return MTableRetrieve(archive->instance_table, id, ins, &pos);
}

// No duplicate check is made here. The readers test for a previously used Id before making a
// group. A group with a NULL Id goes into the array only.
void ZorArchiveAddSolnGroup(ZOR_ARCHIVE archive, ZOR_SOLN_GROUP soln_group)
{
  MArrayAddLast(archive->soln_group_array, soln_group);
  if( ZorSolnGroupId(soln_group) != NULL )
    MTableInsert(archive->soln_group_table, ZorSolnGroupId(soln_group),
      soln_group);
}

int ZorArchiveSolnGroupCount(ZOR_ARCHIVE archive)
{
  return MArraySize(archive->soln_group_array);
}

ZOR_SOLN_GROUP ZorArchiveSolnGroup(ZOR_ARCHIVE archive, int i)
{
  return MArrayGet(archive->soln_group_array, i);
}

bool ZorArchiveRetrieveSolnGroup(ZOR_ARCHIVE archive, const char *id,
  ZOR_SOLN_GROUP *soln_group)
{
  int pos;
  return MTableRetrieve(archive->soln_group_table, id, soln_group, &pos);
}

// Every string is kept by pointer. No field is tested for NULL here; ZorArchiveMetaDataWrite
// asserts that the first four are present when writing.
ZOR_ARCHIVE_METADATA ZorArchiveMetaDataMake(const char *name,
  const char *contributor, const char *date, const char *description,
  const char *remarks)
{
  ZOR_ARCHIVE_METADATA res = (ZOR_ARCHIVE_METADATA) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorArchiveMetaDataMake: out of memory");
  res->name = name;
  res->contributor = contributor;
  res->date = date;
  res->description = description;
  res->remarks = remarks;
  return res;
}

const char *ZorArchiveMetaDataName(ZOR_ARCHIVE_METADATA md)
{
  return md->name;
}

const char *ZorArchiveMetaDataContributor(ZOR_ARCHIVE_METADATA md)
{
  return md->contributor;
}

const char *ZorArchiveMetaDataDate(ZOR_ARCHIVE_METADATA md)
{
  return md->date;
}

const char *ZorArchiveMetaDataDescription(ZOR_ARCHIVE_METADATA md)
{
  return md->description;
}

const char *ZorArchiveMetaDataRemarks(ZOR_ARCHIVE_METADATA md)
{
  return md->remarks;
}

/*****************************************************************************/
/*                                                                           */
/*  Reading the archive-level elements                                       */
/*                                                                           */
/*****************************************************************************/

/* the text of elt's i-th child, taken out of the tree ("" when none) */
static char *ExtractChildText(YatElt elt, int i)
{
  return YatExtractText(YatChild(elt, i));
}

/* the text of elt's child labelled label, taken out of the tree, or NULL
   when there is no such child */
static char *ExtractNamedChildText(YatElt elt, const char *label)
{
  YatElt child;
  return YatContainsChild(elt, label, &child) ? YatExtractText(child) : NULL;
}

bool ZorArchiveMetaDataMakeFromYat(YatElt elt, ZOR_ARCHIVE archive,
  YatErrorRecord *ke)
{
  char *name, *contributor, *date, *description, *remarks;
  // Name, Contributor, Date and Description are required and come first, in that order, so
  // children 0 to 3 can be taken by position. Remarks is the only optional child.
  if( !YatCheck(elt, ": $Name $Contributor $Date $Description +$Remarks", ke) )
    return false;
  name = ExtractChildText(elt, 0);
  contributor = ExtractChildText(elt, 1);
  date = ExtractChildText(elt, 2);
  description = ExtractChildText(elt, 3);
  // Five children means Remarks is present, as the only possible fifth child. Otherwise a fresh
  // empty string stands for it, so the remarks field read from a file is never NULL.
  remarks =
    YatChildCount(elt) == 5 ? ExtractChildText(elt, 4) : MStringCopy("");
  ZorArchiveSetMetaData(archive,
    ZorArchiveMetaDataMake(name, contributor, date, description, remarks));
  return true;
}

bool ZorSolnGroupMetaDataMakeFromYat(YatElt elt, ZOR_SOLN_GROUP soln_group,
  YatErrorRecord *ke)
{
  char *contributor, *date, *description, *publication, *remarks;
  if( !YatCheck(elt,
        ": $Contributor $Date $Description +$Publication "
        "+$Remarks",
        ke) )
    return false;
  contributor = ExtractChildText(elt, 0);
  date = ExtractChildText(elt, 1);
  description = ExtractChildText(elt, 2);
  // Publication and Remarks are both optional, so they are found by label rather than by position,
  // and each is NULL when absent.
  publication = ExtractNamedChildText(elt, "Publication");
  remarks = ExtractNamedChildText(elt, "Remarks");
  ZorSolnGroupSetMetaData(soln_group,
    ZorSolnGroupMetaDataMake(contributor, date, description, publication,
      remarks));
  return true;
}

/* builds the Solution element soln_elt and adds what it gives to sg */
static bool ReadSoln(YatElt soln_elt, ZOR_SOLN_GROUP sg,
  bool allow_invalid_solns, YatErrorRecord *ke)
{
  ZOR_SOLN soln;
  // The solution reader is given the group's archive, which holds the instances read so far. A
  // true return with soln NULL means a successful read that produced nothing to add.
  if( !ZorSolnMakeFromYat(soln_elt, ZorSolnGroupArchive(sg),
        allow_invalid_solns, &soln, ke) )
    return false;
  if( soln != NULL )
    ZorSolnGroupAddSoln(sg, soln);
  return true;
}

bool ZorSolnGroupMakeFromYat(YatElt elt, ZOR_ARCHIVE archive,
  bool allow_invalid_solns, YatErrorRecord *ke)
{
  ZOR_SOLN_GROUP sg;
  int i;
  if( !YatCheck(elt, SOLN_GROUP_PATTERN, ke) )
    return false;
  // The Id clash is tested before the group is made, because ZorArchiveAddSolnGroup does no such
  // check. The attribute is only peeked at here; it is extracted on the next step.
  if( ZorArchiveRetrieveSolnGroup(archive, YatAttributeValue(elt, 0), &sg) )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<SolutionGroup> Id \"%s\" used previously", YatAttributeValue(elt, 0));
  // The group starts without metadata and gets it from child 0 on the next step. The Id string is
  // taken out of the tree, so it survives when the tree is freed.
  MAssert(
    ZorSolnGroupMake(archive, YatExtractAttributeValue(elt, 0), NULL, &sg),
    "ZorSolnGroupMakeFromYat internal error");
  if( !ZorSolnGroupMetaDataMakeFromYat(YatChild(elt, 0), sg, ke) )
    return false;
  // Solutions are read in file order, and the first one that fails ends the group's read with ke
  // set.
  for( i = 1; i < YatChildCount(elt); i++ )
    if( !ReadSoln(YatChild(elt, i), sg, allow_invalid_solns, ke) )
      return false;
  return true;
}

// Builds a whole archive from an archive element that is already in memory. On any failure
// *archive stays NULL and ke describes the first error. On success ke is reset to NULL. Instances
// are built before solution groups because solutions are read against the archive's instances.
bool ZorArchiveEltToArchive(YatElt archive_elt, ZOR_ARCHIVE *archive,
  bool infer_resource_partitions, bool allow_invalid_solns, YatErrorRecord *ke)
{
  ZOR_ARCHIVE res;
  ZOR_INSTANCE ins;
  YatElt child, ins_elt;
  int i;

  /* the element, its pattern, the archive */
  *archive = NULL;
  *ke = NULL;
  // The label is tested before the pattern so that a wrong root gets its own message.
  if( strcmp(YatLabel(archive_elt), ARCHIVE_LABEL) != 0 )
    return YatError(ke, YatLineNum(archive_elt), YatColNum(archive_elt),
      "file does not begin with <" ARCHIVE_LABEL ">");
  if( !YatCheck(archive_elt, ARCHIVE_PATTERN, ke) )
    return false;
  // The archive Id is taken out of the tree when present, and metadata is filled in only if a
  // MetaData child follows.
  res = ZorArchiveMake(YatAttributeCount(archive_elt) > 0 ?
      YatExtractAttributeValue(archive_elt, 0) :
      NULL,
    NULL);

  /* metadata */
  if( YatContainsChild(archive_elt, "MetaData", &child) &&
    !ZorArchiveMetaDataMakeFromYat(child, res, ke) )
  {
    // Every failure path below asserts that an error record was set, so a false return always
    // carries an error message.
    MAssert(*ke != NULL, "ZorArchiveEltToArchive internal error 1");
    return false;
  }

  /* instances */
  if( YatContainsChild(archive_elt, "Instances", &child) )
  {
    if( !YatCheck(child, ": *Instance", ke) )
      return false;
    for( i = 0; i < YatChildCount(child); i++ )
    {
      ins_elt = YatChild(child, i);
      // Each instance is built whole before it is added. A clash on its Id is reported at the line
      // and column of that Instance element.
      if( !ZorInstanceMakeFromYat(ins_elt, infer_resource_partitions, &ins,
            ke) )
      {
        MAssert(*ke != NULL, "ZorArchiveEltToArchive internal error 2");
        return false;
      }
      if( !ZorArchiveAddInstance(res, ins) )
        return YatError(ke, YatLineNum(ins_elt), YatColNum(ins_elt),
          "instance Id \"%s\" used previously", ZorInstanceId(ins));
    }
  }

  /* solution groups */
  if( YatContainsChild(archive_elt, "SolutionGroups", &child) )
  {
    if( !YatCheck(child, ": *SolutionGroup", ke) )
      return false;
    // Each group checks its own Id against groups already added, so a repeated group Id is caught
    // here too.
    for( i = 0; i < YatChildCount(child); i++ )
      if( !ZorSolnGroupMakeFromYat(YatChild(child, i), res, allow_invalid_solns,
            ke) )
      {
        MAssert(*ke != NULL, "ZorArchiveEltToArchive internal error 3");
        return false;
      }
  }

  /* done */
  *archive = res;
  *ke = NULL;
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  The incremental file reader                                              */
/*                                                                           */
/*****************************************************************************/

typedef struct zor_archive_read_state {
  // NULL until the first Instance, Solution or SolutionGroup ends, or until the read finishes if
  // none does. It is set once only.
  ZOR_ARCHIVE archive;
  // Non-NULL only between the first Solution of a group and the end of that group.
  ZOR_SOLN_GROUP soln_group; /* the open group, or NULL */
  bool infer_resource_partitions;
  bool allow_invalid_solns;
  ZOR_ARCHIVE_FN archive_begin_fn;
  ZOR_ARCHIVE_FN archive_end_fn;
  ZOR_SOLN_GROUP_FN soln_group_begin_fn;
  ZOR_SOLN_GROUP_FN soln_group_end_fn;
  ZOR_SOLN_FN soln_fn;
  // Passed unchanged as the last argument to every callback.
  void *impl;
} * ZOR_ARCHIVE_READ_STATE;

// Only one archive may begin per read. The begin callback runs as soon as the archive exists,
// before the remaining instances and groups are added to it.
static void ZorReadBeginArchive(ZOR_ARCHIVE_READ_STATE rs, ZOR_ARCHIVE a)
{
  MAssert(rs->archive == NULL, "ZorReadBeginArchive internal error 1");
  rs->archive = a;
  if( rs->archive_begin_fn != NULL )
    rs->archive_begin_fn(a, rs->impl);
}

// The end callback gets the archive with everything built into it. The archive field is left set
// so that the caller can return it.
static void ZorReadEndArchive(ZOR_ARCHIVE_READ_STATE rs)
{
  MAssert(rs->archive != NULL, "ZorReadEndArchive internal error 1");
  if( rs->archive_end_fn != NULL )
    rs->archive_end_fn(rs->archive, rs->impl);
}

// Groups never nest. A group opens only when no other is open, and it must be closed by
// ZorReadEndSolnGroup before the next one opens.
static void ZorReadBeginSolnGroup(ZOR_ARCHIVE_READ_STATE rs, ZOR_SOLN_GROUP sg)
{
  MAssert(rs->archive != NULL, "ZorReadBeginSolnGroup internal error 1");
  MAssert(rs->soln_group == NULL, "ZorReadBeginSolnGroup internal error 2");
  rs->soln_group = sg;
  if( rs->soln_group_begin_fn != NULL )
    rs->soln_group_begin_fn(sg, rs->impl);
}

static void ZorReadEndSolnGroup(ZOR_ARCHIVE_READ_STATE rs)
{
  ZOR_SOLN_GROUP sg = rs->soln_group;
  MAssert(rs->archive != NULL, "ZorReadEndSolnGroup internal error 1");
  MAssert(sg != NULL, "ZorReadEndSolnGroup internal error 2");
  // The field is cleared before the callback runs, so the state already shows no open group while
  // the callback is running.
  rs->soln_group = NULL;
  if( rs->soln_group_end_fn != NULL )
    rs->soln_group_end_fn(sg, rs->impl);
}

/* the last group of the state's archive, just built from the tree */
static ZOR_SOLN_GROUP LastSolnGroup(ZOR_ARCHIVE_READ_STATE rs, int n)
{
  // The archive must hold at least one group. n only tells the assertion messages apart. The last
  // entry is taken because the tree-building calls just before this one build the newest group.
  MAssert(ZorArchiveSolnGroupCount(rs->archive) > 0,
    "ZorReadEltFn internal error %d", n);
  return ZorArchiveSolnGroup(rs->archive,
    ZorArchiveSolnGroupCount(rs->archive) - 1);
}

/* ke at elt, handed to the XML reader to end the read */
static void ReadFailAt(YatReadInfo ri, YatElt elt, const char *fmt,
  const char *arg)
{
  // Callers return at once after this call, and do nothing more with elt.
  YatReadFail(ri, YatErrorMake(YatLineNum(elt), YatColNum(elt), fmt, arg));
}

static bool HasLabel(YatElt elt, const char *label)
{
  // A NULL parent counts as a mismatch, so a SolutionGroup element that is the root of the tree is
  // refused too.
  return elt != NULL && strcmp(YatLabel(elt), label) == 0;
}

/* a SolutionGroup element must lie in SolutionGroups within the archive */
static bool ZorCheckSolnGroupContext(YatElt sg_elt, YatReadInfo ri)
{
  // Both levels are checked, so a misplaced group is refused at once rather than being built into
  // the archive.
  YatElt sgs_elt = YatParent(sg_elt);
  if( !HasLabel(sgs_elt, "SolutionGroups") )
  {
    ReadFailAt(ri, sg_elt, "%s",
      "<SolutionGroup> does not lie within "
      "<SolutionGroups>");
    return false;
  }
  if( !HasLabel(YatParent(sgs_elt), ARCHIVE_LABEL) )
  {
    ReadFailAt(ri, sgs_elt, "%s",
      "<SolutionGroups> does not lie within <" ARCHIVE_LABEL ">");
    return false;
  }
  return true;
}

/* builds the archive from archive_elt as it stands and opens it */
static bool ReadBuildArchive(ZOR_ARCHIVE_READ_STATE rs, YatElt archive_elt,
  YatReadInfo ri)
{
  ZOR_ARCHIVE a;
  YatErrorRecord ke = NULL;
  // The archive element at this point holds only what has ended so far, so only that part is
  // built. Any errors are handed to the XML reader, which stops the read.
  if( !ZorArchiveEltToArchive(archive_elt, &a, rs->infer_resource_partitions,
        rs->allow_invalid_solns, &ke) )
  {
    MAssert(ke != NULL, "ZorReadEltFn internal error 1");
    YatReadFail(ri, ke);
    return false;
  }
  ZorReadBeginArchive(rs, a);
  return true;
}

static void DeleteElt(YatElt elt)
{
  // The element is unlinked from its parent before it is freed, so the tree kept by the XML reader
  // holds no dangling child.
  YatDeleteChild(YatParent(elt), elt);
  YatFree(elt, true, true);
}

// Handles the end of an Instance. The first one builds the archive from the tree as it stands: its
// Id, MetaData, and an Instances element holding just this Instance. Each later Instance is built
// alone and added. Either way the element is then removed from the tree.
static void ReadInstanceElt(ZOR_ARCHIVE_READ_STATE rs, YatElt elt,
  YatReadInfo ri)
{
  YatElt instances_elt = YatParent(elt);
  ZOR_INSTANCE ins;
  YatErrorRecord ke = NULL;
  if( !HasLabel(instances_elt, "Instances") )
  {
    ReadFailAt(ri, elt, "%s", "<Instance> does not lie within <Instances>");
    return;
  }
  if( !HasLabel(YatParent(instances_elt), ARCHIVE_LABEL) )
  {
    ReadFailAt(ri, instances_elt, "%s",
      "<Instances> does not lie within <" ARCHIVE_LABEL ">");
    return;
  }
  // With no archive yet, ZorArchiveEltToArchive builds this Instance along with the archive, so it
  // must not be built a second time in the else branch.
  if( rs->archive == NULL )
  {
    if( !ReadBuildArchive(rs, YatParent(instances_elt), ri) )
      return;
  }
  else
  {
    // A later instance is built alone from its own element. A clash on its Id is reported at that
    // element, as the whole-tree reader does.
    if( !ZorInstanceMakeFromYat(elt, rs->infer_resource_partitions, &ins, &ke) )
    {
      MAssert(ke != NULL, "ZorReadEltFn internal error 2");
      YatReadFail(ri, ke);
      return;
    }
    if( !ZorArchiveAddInstance(rs->archive, ins) )
    {
      ReadFailAt(ri, elt, "instance Id \"%s\" used previously",
        ZorInstanceId(ins));
      return;
    }
  }
  // The element is freed once it has been built, so completed instances do not pile up in the tree
  // during a large read.
  DeleteElt(elt);
}

// Handles the end of a Solution. Which branch runs depends on whether the archive and the group
// exist yet. Each branch builds only this Solution, together with anything still unbuilt around
// it.
static void ReadSolnElt(ZOR_ARCHIVE_READ_STATE rs, YatElt elt, YatReadInfo ri)
{
  YatElt sg_elt = YatParent(elt);
  YatErrorRecord ke = NULL;
  ZOR_SOLN_GROUP sg;
  if( !HasLabel(sg_elt, "SolutionGroup") )
  {
    ReadFailAt(ri, elt, "%s",
      "<Solution> does not lie within "
      "<SolutionGroup>");
    return;
  }
  if( !ZorCheckSolnGroupContext(sg_elt, ri) )
    return;
  // No archive yet means that no Instance or SolutionGroup has ended before this Solution. The
  // tree then holds only this first group, with its MetaData and one Solution. Building it gives
  // the archive, the group and the solution in one call.
  if( rs->archive == NULL )
  {
    /* the archive as it stands holds one group with this one solution */
    if( !ReadBuildArchive(rs, YatParent(YatParent(sg_elt)), ri) )
      return;
    ZorReadBeginSolnGroup(rs, LastSolnGroup(rs, 3));
  }
  else if( rs->soln_group != NULL )
  {
    // The group is already open, so only this Solution is read into it. Earlier solutions have
    // already been deleted from the tree.
    if( !ReadSoln(elt, rs->soln_group, rs->allow_invalid_solns, &ke) )
    {
      MAssert(ke != NULL, "ZorReadEltFn internal error 4");
      YatReadFail(ri, ke);
      return;
    }
  }
  else
  {
    /* the group's first solution: the group as it stands holds it */
    if( !ZorSolnGroupMakeFromYat(sg_elt, rs->archive, rs->allow_invalid_solns,
          &ke) )
    {
      MAssert(ke != NULL, "ZorReadEltFn internal error 5");
      YatReadFail(ri, ke);
      return;
    }
    // ZorSolnGroupMakeFromYat checks the group's Id and builds its MetaData and this first
    // Solution. The group then stays open until its end tag arrives.
    ZorReadBeginSolnGroup(rs, LastSolnGroup(rs, 6));
  }
  // The element is deleted before the callback runs, so the tree never holds more than one
  // Solution at a time.
  DeleteElt(elt);
  sg = rs->soln_group;
  // The callback gets the group's last solution when the group has any. A solution that produced
  // nothing was not added, so the count can stay at zero and the callback is then skipped.
  if( rs->soln_fn != NULL && ZorSolnGroupSolnCount(sg) > 0 )
    rs->soln_fn(ZorSolnGroupSoln(sg, ZorSolnGroupSolnCount(sg) - 1), rs->impl);
}

// Handles the end of a SolutionGroup. An open group is one whose solutions were already built, and
// it is closed here. Otherwise the group had no solutions and is built now, with the begin and end
// callbacks running back to back. The group element itself stays in the tree.
static void ReadSolnGroupElt(ZOR_ARCHIVE_READ_STATE rs, YatElt elt,
  YatReadInfo ri)
{
  YatErrorRecord ke = NULL;
  if( !ZorCheckSolnGroupContext(elt, ri) )
    return;
  // Like the Solution case, but the group has no solutions, so the freshly built archive ends with
  // this group, which is then opened and closed at once.
  if( rs->archive == NULL )
  {
    /* the archive as it stands holds this group, without solutions */
    if( !ReadBuildArchive(rs, YatParent(YatParent(elt)), ri) )
      return;
    ZorReadBeginSolnGroup(rs, LastSolnGroup(rs, 7));
    ZorReadEndSolnGroup(rs);
  }
  else if( rs->soln_group != NULL )
  {
    /* its solutions are gone from the tree; what is left must still fit
       the pattern, or a child after the first solution (a second MetaData,
       a stray element) would be dropped without a word */
    if( !YatCheck(elt, SOLN_GROUP_PATTERN, &ke) )
    {
      YatReadFail(ri, ke);
      return;
    }
    // The group was built when its first Solution ended, so only the closing is left to do here.
    ZorReadEndSolnGroup(rs);
  }
  else
  {
    /* a group without solutions */
    if( !ZorSolnGroupMakeFromYat(elt, rs->archive, rs->allow_invalid_solns,
          &ke) )
    {
      MAssert(ke != NULL, "ZorReadEltFn internal error 8");
      YatReadFail(ri, ke);
      return;
    }
    // The begin and end callbacks both run here, so every group gets matching begin and end calls,
    // even one without solutions.
    ZorReadBeginSolnGroup(rs, LastSolnGroup(rs, 9));
    ZorReadEndSolnGroup(rs);
  }
}

/* After an incremental read that built the archive on the way, the tree
   keeps only what was not built: the archive element's own children, the
   emptied Instances and the SolutionGroup elements without solutions. The
   archive was built when its first Instance, Solution or SolutionGroup
   ended, so anything that came later at the archive level (a MetaData
   after the Instances, a second Instances, Instances after SolutionGroups,
   a stray child of Instances or SolutionGroups) and an archive element
   nested inside another root were never checked; they are checked here,
   so that they are refused as the whole-tree reader refuses them instead
   of being dropped. */
static bool CheckArchiveRemains(YatElt elt, YatErrorRecord *ke)
{
  // The same checks as the start of ZorArchiveEltToArchive, applied to the remains of the tree,
  // but nothing is built from them.
  YatElt child;
  if( strcmp(YatLabel(elt), ARCHIVE_LABEL) != 0 )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "file does not begin with <" ARCHIVE_LABEL ">");
  if( !YatCheck(elt, ARCHIVE_PATTERN, ke) )
    return false;
  if( YatContainsChild(elt, "Instances", &child) &&
    !YatCheck(child, ": *Instance", ke) )
    return false;
  if( YatContainsChild(elt, "SolutionGroups", &child) &&
    !YatCheck(child, ": *SolutionGroup", ke) )
    return false;
  return true;
}

/* called by the XML reader at the end of each element of depth <= 3 */
static void ZorReadEltFn(YatElt elt, YatReadInfo ri)
{
  // The read state comes back from the XML reader as the impl pointer passed to
  // YatReadFileIncremental. Elements with other labels are left in the tree.
  ZOR_ARCHIVE_READ_STATE rs = (ZOR_ARCHIVE_READ_STATE) YatReadImpl(ri);
  const char *label = YatLabel(elt);
  if( strcmp(label, "Instance") == 0 )
    ReadInstanceElt(rs, elt, ri);
  else if( strcmp(label, "Solution") == 0 )
    ReadSolnElt(rs, elt, ri);
  else if( strcmp(label, "SolutionGroup") == 0 )
    ReadSolnGroupElt(rs, elt, ri);
}

// Reads one archive from fp, building it while the XML is read and calling the given callbacks
// (any may be NULL) as the archive, its groups and its solutions come into being. On failure
// *archive is NULL and ke is set. The archive begin callback may already have run by then.
bool ZorArchiveReadIncremental(FILE *fp, ZOR_ARCHIVE *archive,
  YatErrorRecord *ke, bool infer_resource_partitions, bool allow_invalid_solns,
  char **leftover, int *leftover_len, FILE *echo_fp,
  ZOR_ARCHIVE_FN archive_begin_fn, ZOR_ARCHIVE_FN archive_end_fn,
  ZOR_SOLN_GROUP_FN soln_group_begin_fn, ZOR_SOLN_GROUP_FN soln_group_end_fn,
  ZOR_SOLN_FN soln_fn, void *impl)
{
  struct zor_archive_read_state rs_rec;
  YatElt elt;
  ZOR_ARCHIVE a;

  /* the read state */
  *ke = NULL;
  *archive = NULL;
  // leftover and leftover_len must both be given or both be NULL. Only when they are given is the
  // closing archive tag passed to the XML reader.
  MAssert((leftover == NULL) == (leftover_len == NULL),
    "ZorArchiveReadIncremental internal error 1");
  // The state starts with no archive and no open group. The handlers test these two fields to tell
  // the first Instance, Solution or SolutionGroup from later ones.
  rs_rec.archive = NULL;
  rs_rec.soln_group = NULL;
  rs_rec.infer_resource_partitions = infer_resource_partitions;
  rs_rec.allow_invalid_solns = allow_invalid_solns;
  rs_rec.archive_begin_fn = archive_begin_fn;
  rs_rec.archive_end_fn = archive_end_fn;
  rs_rec.soln_group_begin_fn = soln_group_begin_fn;
  rs_rec.soln_group_end_fn = soln_group_end_fn;
  rs_rec.soln_fn = soln_fn;
  rs_rec.impl = impl;

  /* the XML read, building as elements end */
  if( !YatReadFileIncremental(fp, &elt, ke,
        leftover != NULL ? "</" ARCHIVE_LABEL ">" : NULL, leftover,
        leftover_len, echo_fp, &ZorReadEltFn, (void *) &rs_rec, 3) )
  {
    // A handler that fails calls YatReadFail, so its error also comes out here as a false return.
    MAssert(*ke != NULL, "ZorArchiveReadIncremental internal error 3");
    return false;
  }

  /* every group has ended by now */
  MAssert(rs_rec.soln_group == NULL,
    "ZorArchiveReadIncremental internal error 2");

  /* an archive was built during the read */
  if( rs_rec.archive != NULL )
  {
    // The remains are checked only after the whole file has been read. On failure the archive
    // begin callback has run, the end callback never runs, and the archive is not returned.
    if( !CheckArchiveRemains(elt, ke) )
    {
      YatFree(elt, true, true);
      return false;
    }
    // The end callback runs before the tree is freed and the archive is handed to the caller.
    ZorReadEndArchive(&rs_rec);
    YatFree(elt, true, true);
    *archive = rs_rec.archive;
    return true;
  }

  /* no Instance, Solution or SolutionGroup: build it from the tree */
  if( !ZorArchiveEltToArchive(elt, &a, infer_resource_partitions,
        allow_invalid_solns, ke) )
  {
    YatFree(elt, true, true);
    return false;
  }
  // The archive was built all at once here, so its begin and end callbacks run back to back.
  ZorReadBeginArchive(&rs_rec, a);
  ZorReadEndArchive(&rs_rec);
  YatFree(elt, true, true);
  *archive = a;
  return true;
}

bool ZorArchiveRead(FILE *fp, ZOR_ARCHIVE *archive, YatErrorRecord *ke,
  bool infer_resource_partitions, bool allow_invalid_solns, char **leftover,
  int *leftover_len, FILE *echo_fp)
{
  // The same read with no callbacks, so only the built archive is returned.
  return ZorArchiveReadIncremental(fp, archive, ke, infer_resource_partitions,
    allow_invalid_solns, leftover, leftover_len, echo_fp, NULL, NULL, NULL,
    NULL, NULL, NULL);
}

bool ZorArchiveReadFromString(const char *str, ZOR_ARCHIVE *archive,
  YatErrorRecord *ke, bool infer_resource_partitions, bool allow_invalid_solns)
{
  YatElt elt;
  bool res;
  *archive = NULL;
  if( !YatReadString(str, &elt, ke) )
    return false;

  /* str lives while the archive is built: a solution that does not read
     can keep its text */
  YatSetSourceText(elt, str, strlen(str));
  // The whole tree is built first and then converted, unlike the incremental file reader, and the
  // tree is freed whatever the result.
  res = ZorArchiveEltToArchive(elt, archive, infer_resource_partitions,
    allow_invalid_solns, ke);
  YatFree(elt, true, true);
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Writing                                                                  */
/*                                                                           */
/*****************************************************************************/

void ZorArchiveMetaDataWrite(ZOR_ARCHIVE_METADATA md, YatFile kf)
{
  // Name, Contributor, Date and Description are required, and a missing one stops the program by
  // assertion. Remarks is optional.
  YatBegin(kf, "MetaData");
  MAssert(md->name != NULL,
    "ZorArchiveWrite: Name missing in archive MetaData");
  YatEltPlainText(kf, "Name", md->name);
  MAssert(md->contributor != NULL,
    "ZorArchiveWrite: Contributor missing in archive MetaData");
  YatEltPlainText(kf, "Contributor", md->contributor);
  MAssert(md->date != NULL,
    "ZorArchiveWrite: Date missing in archive MetaData");
  YatEltPlainText(kf, "Date", md->date);
  MAssert(md->description != NULL,
    "ZorArchiveWrite: Description missing in archive MetaData");
  YatEltPlainText(kf, "Description", md->description);
  // A NULL or empty remarks string writes no Remarks element, so the "" that the reader stores for
  // absent Remarks reads back the same.
  if( md->remarks != NULL && md->remarks[0] != '\0' )
    YatEltPlainText(kf, "Remarks", md->remarks);
  YatEnd(kf, "MetaData");
}

// Contributor, Date and Description are required. Publication and Remarks are written only when
// they are non-empty.
void ZorSolnGroupMetaDataWrite(ZOR_SOLN_GROUP_METADATA md, YatFile kf)
{
  const char *s;
  YatBegin(kf, "MetaData");
  s = ZorSolnGroupMetaDataContributor(md);
  MAssert(s != NULL,
    "ZorArchiveWrite: Contributor missing in solution group MetaData");
  YatEltPlainText(kf, "Contributor", s);
  s = ZorSolnGroupMetaDataDate(md);
  MAssert(s != NULL,
    "ZorArchiveWrite: Date missing in solution group MetaData");
  YatEltPlainText(kf, "Date", s);
  s = ZorSolnGroupMetaDataDescription(md);
  MAssert(s != NULL,
    "ZorArchiveWrite: Description missing in solution group MetaData");
  YatEltPlainText(kf, "Description", s);
  s = ZorSolnGroupMetaDataPublication(md);
  if( s != NULL && s[0] != '\0' )
    YatEltPlainText(kf, "Publication", s);
  s = ZorSolnGroupMetaDataRemarks(md);
  if( s != NULL && s[0] != '\0' )
    YatEltPlainText(kf, "Remarks", s);
  YatEnd(kf, "MetaData");
}

/* A solution that did not read goes back as the text it was read from,
   when the reader kept it: the engine holds nothing of its meets. */
void ZorSolnGroupWrite(ZOR_SOLN_GROUP soln_group, bool with_reports, YatFile kf)
{
  ZOR_SOLN soln;
  int i;
  // The group's Id and MetaData must both be present, because the pattern that reads a group back
  // requires them.
  YatBegin(kf, "SolutionGroup");
  MAssert(ZorSolnGroupId(soln_group) != NULL,
    "ZorArchiveWrite: Id missing in SolutionGroup");
  YatAttribute(kf, "Id", ZorSolnGroupId(soln_group));
  MAssert(ZorSolnGroupMetaData(soln_group) != NULL,
    "ZorArchiveWrite: MetaData missing in SolutionGroup");
  ZorSolnGroupMetaDataWrite(ZorSolnGroupMetaData(soln_group), kf);
  for( i = 0; i < ZorSolnGroupSolnCount(soln_group); i++ )
  {
    soln = ZorSolnGroupSoln(soln_group, i);
    // Only an invalid solution whose source text was kept goes out verbatim. One without that text
    // goes through ZorSolnWrite like any other solution.
    if( ZorSolnIsInvalid(soln) && ZorSolnInvalidText(soln) != NULL )
      YatVerbatim(kf, ZorSolnInvalidText(soln));
    else
      ZorSolnWrite(soln, with_reports, kf);
  }
  YatEnd(kf, "SolutionGroup");
}

static void ZorArchiveWriteHeaderAndInstances(ZOR_ARCHIVE archive, YatFile kf)
{
  ZOR_INSTANCE ins;
  int i;
  // Leaves the archive element open. Each caller writes what follows and then closes it with
  // YatEnd(kf, ARCHIVE_LABEL).
  YatBegin(kf, ARCHIVE_LABEL);
  if( archive->id != NULL )
    YatAttribute(kf, "Id", archive->id);
  if( archive->metadata != NULL )
    ZorArchiveMetaDataWrite(archive->metadata, kf);
  // An archive with no instances writes no Instances element, which the optional +Instances in the
  // pattern accepts on reading.
  if( MArraySize(archive->instance_array) > 0 )
  {
    YatBegin(kf, "Instances");
    MArrayForEach(archive->instance_array, ins, i)
      ZorInstanceWrite(ins, kf);
    YatEnd(kf, "Instances");
  }
}

// Writes the whole archive. SolutionGroups is left out when the archive has no groups, just as
// Instances is.
void ZorArchiveWrite(ZOR_ARCHIVE archive, bool with_reports, FILE *fp)
{
  YatFile kf = YatMakeFile(fp, 0, 2);
  ZOR_SOLN_GROUP sg;
  int i;
  ZorArchiveWriteHeaderAndInstances(archive, kf);
  if( MArraySize(archive->soln_group_array) > 0 )
  {
    YatBegin(kf, "SolutionGroups");
    MArrayForEach(archive->soln_group_array, sg, i)
      ZorSolnGroupWrite(sg, with_reports, kf);
    YatEnd(kf, "SolutionGroups");
  }
  YatEnd(kf, ARCHIVE_LABEL);
  YatFileFree(kf);
}

void ZorArchiveWriteSolnGroup(ZOR_ARCHIVE archive, ZOR_SOLN_GROUP soln_group,
  bool with_reports, FILE *fp)
{
  YatFile kf;
  // The group must belong to this archive, since its solutions are written after this archive's
  // instances.
  MAssert(ZorSolnGroupArchive(soln_group) == archive,
    "ZorArchiveWriteSolnGroup:  soln_group not in archive");
  kf = YatMakeFile(fp, 0, 2);
  ZorArchiveWriteHeaderAndInstances(archive, kf);
  // Writes an archive holding all of the instances but only this one group, whether or not the
  // archive has other groups.
  YatBegin(kf, "SolutionGroups");
  ZorSolnGroupWrite(soln_group, with_reports, kf);
  YatEnd(kf, "SolutionGroups");
  YatEnd(kf, ARCHIVE_LABEL);
  YatFileFree(kf);
}

// Writes only the archive's Id, its MetaData and its instances, with no SolutionGroups element.
void ZorArchiveWriteWithoutSolnGroups(ZOR_ARCHIVE archive, FILE *fp)
{
  YatFile kf = YatMakeFile(fp, 0, 2);
  ZorArchiveWriteHeaderAndInstances(archive, kf);
  YatEnd(kf, ARCHIVE_LABEL);
  YatFileFree(kf);
}
