/*
 * fuzz_solution.cpp - libFuzzer target: the input is the SolutionGroups
 * part of an archive whose instance is fixed (below).
 *
 * The archive is the fixed header and instance, the input, and the end
 * tag, read from memory by the reader the program uses (ZorArchiveRead,
 * resource partitions inferred, invalid solutions kept).  When it reads,
 * it is written with reports and read back; a written archive that does
 * not read back, with the same groups and solutions, or that is written
 * differently the second time, is a failure.
 *
 * The instance is small but has a little of everything a solution refers
 * to: two days of three times, teachers, rooms and classes, events of
 * several durations, with preassigned times and resources, roles, an
 * event resource group, event groups, and constraints of several kinds
 * so that reports have content.  It is fuzz/solution_instance.xml, read
 * once at start: the archive there less its end tag is the fixed head.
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

/* The archive's text up to where the solution groups go. */
std::string head;

const char *const kTail = "</HighSchoolTimetableArchive>\n";

void Fail(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

void Fail(const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  fprintf(stderr, "fuzz_solution: ");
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

bool Read(const std::string &text, ZOR_ARCHIVE *archive, YatErrorRecord *ke)
{
  FILE *fp = fmemopen((void *) text.data(), text.size(), "r");
  if( fp == NULL )
    Fail("fmemopen failed");
  bool res = ZorArchiveRead(fp, archive, ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  return res;
}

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

int SolnCount(ZOR_ARCHIVE archive)
{
  int res = 0;
  for( int i = 0; i < ZorArchiveSolnGroupCount(archive); i++ )
    res += ZorSolnGroupSolnCount(ZorArchiveSolnGroup(archive, i));
  return res;
}

void Run(const uint8_t *data, size_t size)
{
  if( memchr(data, '\0', size) != NULL )
    return;
  std::string text = head + std::string((const char *) data, size) + kTail;
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  if( !Read(text, &archive, &ke) )
    return;

  std::string written = Write(archive);
  ZOR_ARCHIVE again = NULL;
  if( !Read(written, &again, &ke) )
    Fail("the written archive does not read back: %s\n%s",
      ErrorText(ke).c_str(), written.c_str());
  if( ZorArchiveSolnGroupCount(again) != ZorArchiveSolnGroupCount(archive) ||
    SolnCount(again) != SolnCount(archive) )
    Fail("the written archive reads back with %d groups and %d solutions "
         "instead of %d and %d",
      ZorArchiveSolnGroupCount(again), SolnCount(again),
      ZorArchiveSolnGroupCount(archive), SolnCount(archive));
  std::string written_again = Write(again);
  if( zor_fuzz::HasPlaceholder(archive) )
  {
    ZOR_ARCHIVE third = NULL;
    if( !Read(written_again, &third, &ke) )
      Fail("the archive written again does not read back: %s\n%s",
        ErrorText(ke).c_str(), written_again.c_str());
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
  const char *path = ZOR_FUZZ_DIR "/solution_instance.xml";
  FILE *fp = fopen(path, "r");
  if( fp == NULL )
    Fail("cannot open %s", path);
  char buf[4096];
  size_t n;
  while( (n = fread(buf, 1, sizeof(buf), fp)) > 0 )
    head.append(buf, n);
  fclose(fp);
  size_t end = head.rfind("</HighSchoolTimetableArchive>");
  if( end == std::string::npos )
    Fail("%s holds no archive", path);
  head.erase(end);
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
