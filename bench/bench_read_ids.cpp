/*
 * bench_read_ids.cpp - the archive reader's time on many distinct names.
 *
 *   bench_read_ids [-groups=N,M,...] [-attributes=N] [-elements=N]
 *
 * Writes small archives into temporary files and reads each the way the
 * program does (ZorArchiveRead, to the end of the file), printing one row
 * per archive: what it holds, its size, the wall seconds of the read and
 * its outcome (read, or the reader's refusal). The archives:
 *   - one instance with N event groups "G0" .. "G<N-1>" (default 50000,
 *     100000 and 200000), each Id entered in the instance's table;
 *   - one Time element with N attributes "a0" .. (default 100000), each
 *     name interned by the XML reader before the archive reader refuses
 *     them;
 *   - an instance whose Remarks hold N distinct empty elements "e0" ..
 *     (default 100000), each label interned before the refusal.
 * Numbered names are what a hash of strings must spread: one that sends
 * them to a few slots makes these reads quadratic (minutes), one that
 * spreads them keeps them near-linear (well under a second each).
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "zor/zor.h"
#include "bench/parse_number.h"

static double Now()
{
  return std::chrono::duration<double>(
    std::chrono::steady_clock::now().time_since_epoch())
    .count();
}

static const char *const kHead =
  "<HighSchoolTimetableArchive Id=\"A\"><Instances><Instance Id=\"I\">"
  "<MetaData><Name>N</Name><Contributor>C</Contributor><Date>D</Date>"
  "<Country>X</Country><Description>E</Description>";
static const char *const kTail =
  "</Instance></Instances></HighSchoolTimetableArchive>\n";

static std::string Groups(long n)
{
  std::string s = std::string(kHead) +
    "</MetaData><Times><Time Id=\"T0\"><Name>T0</Name></Time></Times>"
    "<Resources><ResourceTypes/></Resources><Events><EventGroups>\n";
  for( long i = 0; i < n; i++ )
    s += "<EventGroup Id=\"G" + std::to_string(i) + "\"><Name>G" +
      std::to_string(i) + "</Name></EventGroup>\n";
  return s + "</EventGroups></Events><Constraints/>" + kTail;
}

static std::string Attributes(long n)
{
  std::string s = std::string(kHead) + "</MetaData><Times><Time Id=\"T0\"";
  for( long i = 0; i < n; i++ )
    s += " a" + std::to_string(i) + "=\"v\"";
  return s +
    "><Name>T0</Name></Time></Times><Resources><ResourceTypes/>"
    "</Resources><Events/><Constraints/>" +
    kTail;
}

static std::string Elements(long n)
{
  std::string s = std::string(kHead) + "<Remarks>\n";
  for( long i = 0; i < n; i++ )
    s += "<e" + std::to_string(i) + "/>\n";
  return s +
    "</Remarks></MetaData><Times/><Resources><ResourceTypes/></Resources>"
    "<Events/><Constraints/>" +
    kTail;
}

/* writes text to a temporary file, reads it back as the program does and
   prints the row */
static bool TimedRead(const std::string &what, const std::string &text)
{
  char path[] = "/tmp/bench_read_ids_XXXXXX";
  int fd = mkstemp(path);
  FILE *fp = fd >= 0 ? fdopen(fd, "w") : NULL;
  if( fp == NULL )
  {
    fprintf(stderr, "bench_read_ids: cannot make a temporary file\n");
    return false;
  }
  fwrite(text.data(), 1, text.size(), fp);
  if( fclose(fp) != 0 )
  {
    unlink(path);
    fprintf(stderr, "bench_read_ids: cannot write %s\n", path);
    return false;
  }
  fp = fopen(path, "r");
  if( fp == NULL )
  {
    unlink(path);
    fprintf(stderr, "bench_read_ids: cannot read %s\n", path);
    return false;
  }
  ZOR_ARCHIVE archive;
  YatErrorRecord ke = NULL;
  double t0 = Now();
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  double secs = Now() - t0;
  fclose(fp);
  unlink(path);
  printf("%-28s %10zu %9.2f  %s%s\n", what.c_str(), text.size(), secs,
    ok ? "read" : "refused: ", ok ? "" : YatErrorString(ke));
  fflush(stdout);
  if( !ok )
    YatErrorFree(ke);
  return true;
}

/* a comma-separated list of counts in 1 .. 10^7 into *out */
static bool ParseCounts(const char *s, std::vector<long> *out)
{
  std::string text = s;
  size_t start = 0;
  out->clear();
  for( ;; )
  {
    size_t comma = text.find(',', start);
    std::string one = text.substr(start, comma - start);
    long v;
    if( !ParseLong(one.c_str(), 1, 10000000, &v) )
      return false;
    out->push_back(v);
    if( comma == std::string::npos )
      return true;
    start = comma + 1;
  }
}

int main(int argc, char *argv[])
{
  std::vector<long> groups = {50000, 100000, 200000}, attributes = {100000},
                    elements = {100000};
  for( int i = 1; i < argc; i++ )
  {
    const char *a = argv[i];
    bool ok;
    if( strncmp(a, "-groups=", 8) == 0 )
      ok = ParseCounts(a + 8, &groups);
    else if( strncmp(a, "-attributes=", 12) == 0 )
      ok = ParseCounts(a + 12, &attributes);
    else if( strncmp(a, "-elements=", 10) == 0 )
      ok = ParseCounts(a + 10, &elements);
    else
      ok = false;
    if( !ok )
    {
      fprintf(stderr,
        "usage: bench_read_ids [-groups=N,M,...] [-attributes=N,...] "
        "[-elements=N,...] (counts in 1 .. 10000000)\n");
      return 1;
    }
  }
  printf("%-28s %10s %9s  %s\n", "archive", "bytes", "secs", "outcome");
  for( long n : groups )
    if( !TimedRead(std::to_string(n) + " event groups", Groups(n)) )
      return 1;
  for( long n : attributes )
    if( !TimedRead(std::to_string(n) + " attributes on a Time", Attributes(n)) )
      return 1;
  for( long n : elements )
    if( !TimedRead(std::to_string(n) + " empty elements in Remarks",
          Elements(n)) )
      return 1;
  return 0;
}
