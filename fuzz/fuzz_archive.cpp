/*
 * fuzz_archive.cpp - libFuzzer target: the input is a whole XHSTT archive.
 *
 * The archive is read from memory by both readers the engine has, the
 * tree reader (ZorArchiveReadFromString) and the incremental file reader
 * the program uses (ZorArchiveRead), which must agree on whether it reads.
 * After a successful read the target does what a LOAD run does: it copies
 * the first solution of the last solution group into a new group (or
 * makes an empty solution when there is none to copy), writes the whole
 * archive with reports to memory and reads it back.  A written archive
 * that does not read back, with the same instances and groups, or that is
 * written differently the second time, is a failure.
 */
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_sweep.h"
#include "zor/zor.h"

namespace {

void Fail(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

void Fail(const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  fprintf(stderr, "fuzz_archive: ");
  vfprintf(stderr, fmt, ap);
  fprintf(stderr, "\n");
  va_end(ap);
  abort();
}

std::string ErrorText(YatErrorRecord ke)
{
  if( ke == NULL )
    return "(no error record)";
  return std::to_string(YatErrorLineNum(ke)) + ":" +
    std::to_string(YatErrorColNum(ke)) + ": " + YatErrorString(ke);
}

/* The incremental file reader on the bytes, as the program calls it
   (resource partitions inferred, invalid solutions kept) but reading to
   the end of the file. */
bool ReadAsFile(const uint8_t *data, size_t size, ZOR_ARCHIVE *archive,
  YatErrorRecord *ke)
{
  FILE *fp = fmemopen((void *) data, size, "r");
  if( fp == NULL )
    Fail("fmemopen failed");
  bool res = ZorArchiveRead(fp, archive, ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  return res;
}

/* A new solution group in archive, its Id free, holding what a LOAD run
   starts from. */
void AddLoadedSoln(ZOR_ARCHIVE archive)
{
  ZOR_INSTANCE ins = ZorArchiveInstance(archive, 0);
  ZOR_SOLN soln = NULL;
  int groups = ZorArchiveSolnGroupCount(archive);
  if( groups > 0 )
  {
    ZOR_SOLN_GROUP last = ZorArchiveSolnGroup(archive, groups - 1);
    if( ZorSolnGroupSolnCount(last) > 0 )
    {
      ZOR_SOLN first = ZorSolnGroupSoln(last, 0);
      if( !ZorSolnIsInvalid(first) && !ZorSolnIsPlaceholder(first) )
        soln = ZorSolnCopy(first);
    }
  }
  if( soln == NULL )
  {
    /* an empty solution in complete representation, as every solution the
       program writes is: its meets are then written, and it costs the same
       when read back (the reader completes what a file leaves out) */
    ZOR_EVENT problem;
    soln = ZorSolnMake(ins);
    if( !ZorSolnMakeCompleteRepresentation(soln, &problem) )
      Fail("an empty solution has no complete representation");
  }

  ZOR_SOLN_GROUP_METADATA md =
    ZorSolnGroupMetaDataMake("fuzz", "void", "a loaded solution", NULL, NULL);
  std::string id = "fuzz";
  ZOR_SOLN_GROUP group;
  for( int n = 2; ZorArchiveRetrieveSolnGroup(archive, id.c_str(), &group);
       n++ )
    id = "fuzz (" + std::to_string(n) + ")";
  if( !ZorSolnGroupMake(archive, strdup(id.c_str()), md, &group) )
    Fail("ZorSolnGroupMake refused a free Id");
  ZorSolnSetDescription(soln, "loaded");
  ZorSolnGroupAddSoln(group, soln);
}

/* Writes archive with reports; the text written. */
std::string Write(ZOR_ARCHIVE archive)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  if( fp == NULL )
    Fail("open_memstream failed");
  ZorArchiveWrite(archive, true, fp);
  fclose(fp);
  std::string res(buf, len);
  free(buf);
  return res;
}

void Run(const uint8_t *data, size_t size)
{
  /* the text reader stops at a NUL byte, which the file reader refuses */
  if( size == 0 || memchr(data, '\0', size) != NULL )
    return;
  std::string text((const char *) data, size);

  ZOR_ARCHIVE from_text = NULL, archive = NULL;
  YatErrorRecord ke1 = NULL, ke2 = NULL;
  bool ok1 =
    ZorArchiveReadFromString(text.c_str(), &from_text, &ke1, true, true);
  bool ok2 = ReadAsFile(data, size, &archive, &ke2);
  if( ok1 != ok2 )
    Fail("the text reader %s (%s) and the file reader %s (%s)",
      ok1 ? "reads" : "fails", ok1 ? "" : ErrorText(ke1).c_str(),
      ok2 ? "reads" : "fails", ok2 ? "" : ErrorText(ke2).c_str());
  if( !ok2 )
    return;

  if( ZorArchiveInstanceCount(archive) > 0 )
    AddLoadedSoln(archive);
  std::string written = Write(archive);

  ZOR_ARCHIVE again = NULL;
  YatErrorRecord ke3 = NULL;
  if( !ZorArchiveReadFromString(written.c_str(), &again, &ke3, true, true) )
    Fail("the written archive does not read back: %s\n%s",
      ErrorText(ke3).c_str(), written.c_str());
  if( ZorArchiveInstanceCount(again) != ZorArchiveInstanceCount(archive) ||
    ZorArchiveSolnGroupCount(again) != ZorArchiveSolnGroupCount(archive) )
    Fail("the written archive reads back with %d instances and %d groups "
         "instead of %d and %d",
      ZorArchiveInstanceCount(again), ZorArchiveSolnGroupCount(again),
      ZorArchiveInstanceCount(archive), ZorArchiveSolnGroupCount(archive));
  std::string written_again = Write(again);
  if( zor_fuzz::HasPlaceholder(archive) )
  {
    ZOR_ARCHIVE third = NULL;
    YatErrorRecord ke4 = NULL;
    if( !ZorArchiveReadFromString(written_again.c_str(), &third, &ke4, true,
          true) )
      Fail("the archive written again does not read back: %s\n%s",
        ErrorText(ke4).c_str(), written_again.c_str());
    written = written_again;
    written_again = Write(third);
  }
  if( written_again != written )
    Fail("written twice, the archive differs:\n%s\n----\n%s", written.c_str(),
      written_again.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  zor_fuzz::SweepInit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  zor_fuzz::SweepBegin();
  Run(data, size);
  zor_fuzz::SweepEnd();
  return 0;
}
