// The multi-threaded skewed search's trial moves per second by thread
// count: for each file, the general solver's solution (one thread) is
// searched by svnsHMT for S seconds with each thread count of the list,
// one after the other, from seed 1; one row per file and thread count:
// trial moves (calls of generateNeighbor, over all threads), seconds,
// moves per second, and the ratio of that rate to the first count's.
//
// Usage: bench_svns_threads [-secs=S] [-threads=N,M,...] FILE...
//   -secs=S     (default 20) the search's time, whole seconds: every
//               thread stops when it is over, however recently it improved
//   -threads=   (default 1,4) the thread counts, in order
//
// The solver's trace and the search's log are sent to /dev/null.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include <unistd.h>

#include "config/config.h"
#include "app/heuristics.h"
#include "bench/bench_support.h"
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"
#include "bench/parse_number.h"

namespace {

void Usage(const char *msg)
{
  fprintf(stderr,
    "bench_svns_threads: %s\n"
    "usage: bench_svns_threads [-secs=S] [-threads=N,M,...] FILE...\n",
    msg);
  exit(2);
}

// Runs f with standard output and standard error sent to /dev/null.
template <typename F> void Silently(F f)
{
  fflush(stdout);
  fflush(stderr);
  int out = dup(1), err = dup(2);
  FILE *null = fopen("/dev/null", "w");
  dup2(fileno(null), 1);
  dup2(fileno(null), 2);
  f();
  fflush(stdout);
  fflush(stderr);
  dup2(out, 1);
  dup2(err, 2);
  close(out);
  close(err);
  fclose(null);
}

} // namespace

int main(int argc, char *argv[])
{
  int secs = 20, first = 1;
  std::vector<int> counts = {1, 4};
  for( ; first < argc && argv[first][0] == '-'; first++ )
  {
    const char *a = argv[first];
    if( strncmp(a, "-secs=", 6) == 0 )
    {
      if( !ParseInt(a + 6, 1, 86400, &secs) )
        Usage("-secs wants a whole number from 1 to 86400");
    }
    else if( strncmp(a, "-threads=", 9) == 0 )
    {
      counts.clear();
      std::string list(a + 9);
      size_t pos = 0;
      while( pos <= list.size() )
      {
        size_t comma = list.find(',', pos);
        std::string item = list.substr(pos,
          comma == std::string::npos ? std::string::npos : comma - pos);
        int n;
        if( !ParseInt(item.c_str(), 1, 1024, &n) )
          Usage("-threads wants whole numbers from 1 to 1024, comma-separated");
        counts.push_back(n);
        if( comma == std::string::npos )
          break;
        pos = comma + 1;
      }
    }
    else
      Usage((std::string("unknown option ") + a).c_str());
  }
  if( first >= argc )
    Usage("no file given");

  printf("%-40s %7s %12s %7s %12s %6s\n", "instance", "threads", "moves",
    "secs", "moves/s", "ratio");
  for( int i = first; i < argc; i++ )
  {
    ZOR_ARCHIVE archive = bench::ReadArchive(argv[i]);
    if( archive == NULL || ZorArchiveInstanceCount(archive) != 1 )
    {
      fprintf(stderr, "bench_svns_threads: cannot read one instance from %s\n",
        argv[i]);
      return 1;
    }
    ZOR_INSTANCE ins = ZorArchiveInstance(archive, 0);
    ZOR_SOLN start = NULL;
    Silently([&] {
      ZOR_OPTIONS options = ZorOptionsMake();
      start =
        ZorInstanceParallelSolve(ins, 1, 1, &ZorGeneralSolve2014, options);
      ZorOptionsDelete(options);
    });
    double first_rate = 0.0;
    for( size_t k = 0; k < counts.size(); k++ )
    {
      Config config;
      config.threads = counts[k];
      ZOR_SOLN soln = ZorSolnCopy(start), res = NULL;
      MSRand(1);
      configureMoves(soln, ins, config);
      /* every thread stops when the run's S seconds are over: the search's
         own limit counts from a thread's last improvement, so a thread that
         kept improving would otherwise run on alone after the others
         stopped, and the moves per second would measure that instead of
         the threads working side by side */
      config.startTime = config.algStart = (int) time(NULL);
      config.timeLimit = secs;
      config.algTimelimit = secs;
      auto t0 = std::chrono::steady_clock::now();
      Silently([&] { res = svnsHMT(soln, ins, config); });
      double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
          .count();
      long long moves = svnsTrialMoves.load();
      double rate = took > 0 ? moves / took : 0.0;
      if( k == 0 )
        first_rate = rate;
      const char *id = ZorInstanceId(ins);
      printf("%-40s %7d %12lld %7.1f %12.0f %6.2f\n", id != NULL ? id : "-",
        counts[k], moves, took, rate, first_rate > 0 ? rate / first_rate : 0.0);
      fflush(stdout);
      ZorSolnDelete(res);
    }
    ZorSolnDelete(start);
  }
  return 0;
}
