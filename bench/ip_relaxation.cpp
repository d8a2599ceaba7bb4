// The linear relaxation's bound of each archive named: the relaxation of
// its first instance is built in the feasible phase without a start and
// solved once; per file it prints the status, the objective value (at
// status 2), the seconds of the solve and the best published soft cost
// of the file from the expected-costs.tsv beside it ('-' when none), with
// '!' when the bound is above it.  The model files go to a temporary
// folder.  -time_limit=S caps the run (default 3600 seconds), -form_cuts=N
// and -form_alternativeLIT=N are passed to the model.
//
// Usage: ip_relaxation [-time_limit=S] [-form_cuts=N]
//          [-form_alternativeLIT=N] archive.xml ...
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "bench/bench_support.h"
#include "ip/ip_i.h"
#include "bench/parse_number.h"

namespace {

// The least published soft cost among the solutions of hard cost 0 of the
// file, from expected-costs.tsv beside it; -1 when there is none.
long BestSoft(const std::string &path)
{
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  std::ifstream in(dir + "/expected-costs.tsv");
  long best = -1;
  for( std::string line; std::getline(in, line); )
  {
    std::istringstream fields(line);
    std::string name, group, index, hard, soft;
    if( !std::getline(fields, name, '\t') || name != file )
      continue;
    std::getline(fields, group, '\t');
    std::getline(fields, index, '\t');
    std::getline(fields, hard, '\t');
    std::getline(fields, soft, '\t');
    if( hard != "0" )
      continue;
    long s;
    if( !ParseLong(soft.c_str(), 0, LONG_MAX, &s) )
      continue;
    if( best < 0 || s < best )
      best = s;
  }
  return best;
}

} // namespace

int main(int argc, char **argv)
{
  Config cfg;
  cfg.timeLimit = 3600;
  cfg.threads = 1;
  int first = 1;
  for( ; first < argc && argv[first][0] == '-'; first++ )
  {
    const char *a = argv[first];
    bool ok;
    if( strncmp(a, "-time_limit=", 12) == 0 )
      ok = ParseInt(a + 12, 0, INT_MAX, &cfg.timeLimit);
    else if( strncmp(a, "-form_cuts=", 11) == 0 )
      ok = ParseInt(a + 11, INT_MIN, INT_MAX, &cfg.formCuts);
    else if( strncmp(a, "-form_alternativeLIT=", 21) == 0 )
      ok = ParseInt(a + 21, INT_MIN, INT_MAX, &cfg.formAlternativeLIT);
    else
    {
      fprintf(stderr, "ip_relaxation: unknown option %s\n", a);
      return 1;
    }
    if( !ok )
    {
      fprintf(stderr, "ip_relaxation: bad value in %s\n", a);
      return 1;
    }
  }
  char dirTemplate[] = "/tmp/ip_relaxation_XXXXXX";
  if( mkdtemp(dirTemplate) == NULL )
  {
    perror("ip_relaxation: mkdtemp");
    return 1;
  }
  printf("%-40s %6s %12s %9s %10s\n", "file", "status", "bound", "seconds",
    "published");
  for( int i = first; i < argc; i++ )
  {
    ZOR_ARCHIVE archive = bench::ReadArchive(argv[i]);
    if( archive == NULL || ZorArchiveInstanceCount(archive) == 0 )
    {
      printf("%-40s unreadable\n", argv[i]);
      continue;
    }
    ZOR_INSTANCE ins = ZorArchiveInstance(archive, 0);
    Config c = cfg;
    c.startTime = (int) time(NULL);
    c.isFeasible = 1;
    c.xml = std::string(dirTemplate) + "/model.xml";
    ip::RelaxationSolve r = {0, 0.0, 0.0};
    bench::Quietly([&] { r = ip::relaxationBound(ins, c); });
    long best = BestSoft(argv[i]);
    const char *name = strrchr(argv[i], '/');
    name = name != NULL ? name + 1 : argv[i];
    printf("%-40s %6d %12.4f %9.1f %10s%s\n", name, r.status, r.objective,
      r.seconds, best < 0 ? "-" : std::to_string(best).c_str(),
      best >= 0 && r.status == 2 && r.objective > best + 1e-6 ? " !" : "");
    fflush(stdout);
    unlink((std::string(dirTemplate) + "/model.lp").c_str());
    unlink((std::string(dirTemplate) + "/model.ilp").c_str());
  }
  rmdir(dirTemplate);
  return 0;
}
