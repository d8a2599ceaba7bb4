/*
 * bench_read.cpp - the archive reader's time on a long token.
 *
 *   bench_read [-mb=N] [FILE]
 *
 * Writes a copy of FILE (default BrazilInstance1.xml of the benchmark
 * data) with one comment of N megabytes (default 200) put just before its
 * Instances element into a temporary file, then reads it the way the
 * program does (ZorArchiveRead, to the end of the file) and reads it again
 * up to the archive's end tag, printing the wall and processor seconds of
 * each read and the file's size.  A reader linear in its input takes a few seconds; one that
 * scans an unfinished token again per block takes hours.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "zor/zor.h"
#include "bench/parse_number.h"

static double Now()
{
  return std::chrono::duration<double>(
    std::chrono::steady_clock::now().time_since_epoch())
    .count();
}

static std::string ReadAll(const char *path)
{
  FILE *fp = fopen(path, "r");
  if( fp == NULL )
  {
    fprintf(stderr, "bench_read: cannot open %s\n", path);
    exit(1);
  }
  std::string res;
  char buf[65536];
  size_t n;
  while( (n = fread(buf, 1, sizeof(buf), fp)) > 0 )
    res.append(buf, n);
  fclose(fp);
  return res;
}

/* reads path, to its end or up to the archive's end tag, setting *cpu to
   the processor seconds taken; the wall seconds, or exits on failure */
static double TimedRead(const char *path, bool to_end_tag, double *cpu)
{
  FILE *fp = fopen(path, "r");
  ZOR_ARCHIVE archive;
  YatErrorRecord ke;
  char *leftover = NULL;
  int leftover_len = 0;
  double t0 = Now();
  clock_t c0 = clock();
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true,
    to_end_tag ? &leftover : NULL, to_end_tag ? &leftover_len : NULL, NULL);
  *cpu = (double) (clock() - c0) / CLOCKS_PER_SEC;
  double secs = Now() - t0;
  fclose(fp);
  if( !ok )
  {
    fprintf(stderr, "bench_read: %s:%d:%d: %s\n", path, YatErrorLineNum(ke),
      YatErrorColNum(ke), YatErrorString(ke));
    exit(1);
  }
  free(leftover);
  return secs;
}

int main(int argc, char *argv[])
{
  long mb = 200;
  std::string file = ZOR_BENCH_XHSTT_DIR "/BrazilInstance1.xml";
  for( int i = 1; i < argc; i++ )
    if( strncmp(argv[i], "-mb=", 4) == 0 )
    {
      if( !ParseLong(argv[i] + 4, 0, 4000, &mb) )
      {
        fprintf(stderr, "bench_read: -mb must lie in 0 .. 4000\n");
        return 1;
      }
    }
    else
      file = argv[i];
  if( mb < 0 || mb > 4000 )
  {
    fprintf(stderr, "bench_read: -mb must lie in 0 .. 4000\n");
    return 1;
  }

  std::string text = ReadAll(file.c_str());
  size_t at = text.find("<Instances>");
  if( at == std::string::npos )
  {
    fprintf(stderr, "bench_read: %s holds no <Instances>\n", file.c_str());
    return 1;
  }
  char path[] = "/tmp/bench_read_XXXXXX";
  int fd = mkstemp(path);
  FILE *fp = fd >= 0 ? fdopen(fd, "w") : NULL;
  if( fp == NULL )
  {
    fprintf(stderr, "bench_read: cannot make a temporary file\n");
    return 1;
  }
  fwrite(text.data(), 1, at, fp);
  fputs("<!--", fp);
  std::string chunk(1 << 20, 'c');
  for( long i = 0; i < mb; i++ )
    fwrite(chunk.data(), 1, chunk.size(), fp);
  fputs("-->", fp);
  fwrite(text.data() + at, 1, text.size() - at, fp);
  long size = ftell(fp);
  if( fclose(fp) != 0 )
  {
    unlink(path);
    fprintf(stderr, "bench_read: cannot write %s\n", path);
    return 1;
  }

  double whole_cpu, to_tag_cpu;
  double whole = TimedRead(path, false, &whole_cpu);
  double to_tag = TimedRead(path, true, &to_tag_cpu);
  unlink(path);
  printf("file\t%s with a %ld MB comment (%ld bytes)\n", file.c_str(), mb,
    size);
  printf("read to the end\t%.2f s wall\t%.2f s processor\n", whole, whole_cpu);
  printf("read to the end tag\t%.2f s wall\t%.2f s processor\n", to_tag,
    to_tag_cpu);
  return 0;
}
