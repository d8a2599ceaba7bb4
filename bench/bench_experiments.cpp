// Runs one of the engine's experiments (tests A to J of ZorBenchmark) with
// the general solver over every instance of an XHSTT archive, writing its
// tables, graphs and solution files into the directory "stats" of the
// working directory, which must exist.
//
// Usage: bench_experiments ARCHIVE LETTER [TABLE_TYPE [NAME [CONTRIBUTOR]]]
//   LETTER       A to J
//   TABLE_TYPE   0 plain text (default), 1 Typox, 2 LaTeX
//   NAME         labels test A's tables and solution files and the
//                progress lines (default "zor"); no '/'
//   CONTRIBUTOR  the contributor of test A's solution groups (default
//                "zor")
//
// Every argument is checked, and the archive read, before any solve: a
// bad argument, a missing "stats" directory or an unreadable archive ends
// the program with a message and exit status 1.  The progress lines and
// the solver's stage trace go to standard error.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"
#include "bench/parse_number.h"

namespace {

// NAME becomes part of file names such as "tab:NAMEx8:defects:a" and
// "NAMEx8_solns.xml", which must stay within one file name's length
const size_t kMaxNameLength = 200;

[[noreturn]] void Refuse(const std::string &msg)
{
  fprintf(stderr, "bench_experiments: %s\n", msg.c_str());
  exit(1);
}

[[noreturn]] void Usage()
{
  fprintf(stderr,
    "usage: bench_experiments ARCHIVE LETTER "
    "[TABLE_TYPE [NAME [CONTRIBUTOR]]]\n"
    "  LETTER: A to J; TABLE_TYPE: 0 plain text (default), 1 Typox, "
    "2 LaTeX;\n  NAME and CONTRIBUTOR: default \"zor\"; \"stats\" must be "
    "a directory in the working directory\n");
  exit(1);
}

// The archive read lives until the program ends, with the solution groups
// the experiment adds to it.
ZOR_ARCHIVE volatile run_archive = NULL;

// refuses when the archive already holds a solution group with this Id,
// which the test would have to make
void RefuseExistingGroup(ZOR_ARCHIVE archive, const std::string &id)
{
  ZOR_SOLN_GROUP sg;
  if( ZorArchiveRetrieveSolnGroup(archive, id.c_str(), &sg) )
    Refuse("the archive already holds a solution group \"" + id +
      "\", which the experiment makes");
}

// the solution groups that the test of letter makes must be new
void CheckSolnGroups(ZOR_ARCHIVE archive, char letter, const char *name)
{
  zor_test_options_fn fn = NULL;
  switch( letter )
  {
    case 'A':
      RefuseExistingGroup(archive, name);
      RefuseExistingGroup(archive, std::string(name) + "x8");
      return;

    case 'B':
      fn = &ZorTestBOptionsFn;
      break;
    case 'G':
      fn = &ZorTestGOptionsFn;
      break;
    case 'I':
      fn = &ZorTestIOptionsFn;
      break;
    default:
      return;
  }
  ZOR_OPTIONS options = ZorOptionsMake();
  const char *variant;
  for( int i = 0; fn(options, i, &variant); i++ )
    RefuseExistingGroup(archive, std::string(1, letter) + ":" + variant);
  ZorOptionsDelete(options);
}

} // namespace

int main(int argc, char *argv[])
{
  if( argc < 3 || argc > 6 )
    Usage();
  const char *path = argv[1];
  const char *letter_arg = argv[2];
  int table_type = 0;
  const char *name = argc > 4 ? argv[4] : "zor";
  const char *contributor = argc > 5 ? argv[5] : "zor";

  // the arguments
  if( strlen(letter_arg) != 1 || letter_arg[0] < 'A' || letter_arg[0] > 'J' )
    Refuse(std::string("unknown test letter \"") + letter_arg +
      "\" (A to J expected)");
  char letter = letter_arg[0];
  if( argc > 3 && !ParseInt(argv[3], 0, 2, &table_type) )
    Refuse(std::string("unknown table type \"") + argv[3] +
      "\" (0 plain text, 1 Typox or 2 LaTeX expected)");
  if( strchr(name, '/') != NULL )
    Refuse(std::string("name \"") + name + "\" contains '/'");
  if( strlen(name) > kMaxNameLength )
    Refuse(
      "name is longer than " + std::to_string(kMaxNameLength) + " characters");

  // where the results go
  struct stat st;
  if( stat("stats", &st) != 0 || !S_ISDIR(st.st_mode) )
    Refuse("no directory \"stats\" in the working directory");
  if( access("stats", W_OK | X_OK) != 0 )
    Refuse("cannot write into directory \"stats\"");

  // the archive, reported as the program reports it
  FILE *fp = fopen(path, "r");
  if( fp == NULL || fstat(fileno(fp), &st) != 0 || S_ISDIR(st.st_mode) )
    Refuse(std::string("cannot read file \"") + path + "\"");
  ZOR_ARCHIVE archive;
  YatErrorRecord ke;
  if( !ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL) )
  {
    fprintf(stderr, "%s:%d:%d: %s\n", path, YatErrorLineNum(ke),
      YatErrorColNum(ke), YatErrorString(ke));
    exit(1);
  }
  fclose(fp);
  run_archive = archive;
  CheckSolnGroups(archive, letter, name);

  ZorBenchmark(archive, &ZorGeneralSolve2014, name, contributor, letter,
    table_type);
  return 0;
}
