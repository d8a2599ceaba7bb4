/*
 * main.cpp - the program's entry: one timetabling run.
 *
 * The run reads the input archive and checks that it holds one instance,
 * builds or loads an initial solution, improves it with the metaheuristic
 * and then the integer-programming stage named on the command line, and
 * writes a new solution group holding the result.
 *
 * The input is only ever read; the output is written to a temporary file
 * in the target's directory and renamed over the target after a complete,
 * checked write, so a failed write never damages an existing file.  The
 * output counts as the input when it is the same file (device and inode,
 * or the resolved path when the output does not exist yet), however the
 * two paths are spelled; then the whole archive, the input's solution
 * groups included, is written back, a solution that did not read as the
 * text it was read from.  Such a run holds a lock on the input from
 * before it is read until after the rename, so that a second in-place run
 * on the same file is refused rather than losing the first run's group.
 *
 * Once the initial solution is built, SIGINT, SIGTERM or SIGHUP asks the
 * later stages to stop at their next check; the best solution found is
 * then written as usual and the program ends with the signal's status
 * (128 plus its number).  A closed standard output ends nothing: progress
 * lines that cannot be written are lost, and the solution is written.
 */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <new>
#include <string>

#include "config/config.h"
#include "app/heuristics.h"
#include "ip/mipModel.h"
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

/*****************************************************************************/
/*                                                                           */
/*  Files                                                                    */
/*                                                                           */
/*****************************************************************************/

static void CannotRead(const std::string &path)
{
  fprintf(stderr, "zor: cannot open file \"%s\" for reading\n", path.c_str());
  exit(1);
}

static void CannotOpenForWriting(const std::string &path)
{
  fprintf(stderr, "zor: cannot open file \"%s\" for writing\n", path.c_str());
  exit(1);
}

/* The directory part of path ("." when it has none) and the rest. */
static void SplitPath(const std::string &path, std::string *dir,
  std::string *base)
{
  size_t slash = path.rfind('/');
  if( slash == std::string::npos )
  {
    *dir = ".";
    *base = path;
  }
  else
  {
    *dir = slash == 0 ? "/" : path.substr(0, slash);
    *base = path.substr(slash + 1);
  }
}

/* The resolved form of path, which need not exist: its directory resolved
   with its last component appended; empty when the directory does not
   resolve. */
static std::string ResolvedPath(const std::string &path)
{
  char buf[PATH_MAX];
  if( realpath(path.c_str(), buf) != NULL )
    return buf;
  std::string dir, base;
  SplitPath(path, &dir, &base);
  if( realpath(dir.c_str(), buf) == NULL )
    return "";
  std::string res = buf;
  if( res.empty() || res[res.size() - 1] != '/' )
    res += "/";
  return res + base;
}

/* True when the output path names the input file. */
static bool SameFile(const std::string &xml, const std::string &sol)
{
  struct stat xs, ss;
  if( stat(sol.c_str(), &ss) == 0 )
    return stat(xml.c_str(), &xs) == 0 && xs.st_dev == ss.st_dev &&
      xs.st_ino == ss.st_ino;
  std::string rs = ResolvedPath(sol);
  return !rs.empty() && rs == ResolvedPath(xml);
}

/* The path the output is finally renamed to: the file a symbolic link
   leads to when the output exists, so that the link itself survives. */
static std::string OutputTarget(const std::string &sol)
{
  char buf[PATH_MAX];
  struct stat ss;
  if( stat(sol.c_str(), &ss) == 0 && realpath(sol.c_str(), buf) != NULL )
    return buf;
  return sol;
}

/* The descriptor that holds an in-place run's lock on its input, open
   until the program ends, which releases the lock. */
static int in_place_lock_fd = -1;

[[noreturn]] static void UpdatedByAnotherRun(const std::string &xml)
{
  fprintf(stderr, "zor: \"%s\" is being updated by another run\n", xml.c_str());
  exit(1);
}

/* The input of an in-place run, opened for reading and locked (flock)
   against other in-place runs until the program ends: a run that finds
   it locked is refused at once, since a run may take hours.  The lock
   is on the file itself; the run that holds it renames a new file over
   it at its end, so a lock won on a file that the path no longer names
   is given up and the new file is locked instead. */
static FILE *OpenLockedInput(const std::string &xml)
{
  struct stat fs, ps;
  for( int tries = 0; tries < 100; tries++ )
  {
    int fd = open(xml.c_str(), O_RDONLY | O_CLOEXEC);
    if( fd < 0 )
      CannotRead(xml);
    if( flock(fd, LOCK_EX | LOCK_NB) != 0 )
    {
      if( errno == EWOULDBLOCK )
        UpdatedByAnotherRun(xml);
      fprintf(stderr, "zor: cannot lock file \"%s\": %s\n", xml.c_str(),
        strerror(errno));
      exit(1);
    }
    if( fstat(fd, &fs) == 0 && stat(xml.c_str(), &ps) == 0 &&
      fs.st_dev == ps.st_dev && fs.st_ino == ps.st_ino )
    {
      int rfd = dup(fd);
      FILE *fp = rfd >= 0 ? fdopen(rfd, "r") : NULL;
      if( fp == NULL )
        CannotRead(xml);
      in_place_lock_fd = fd;
      return fp;
    }
    close(fd);
  }
  UpdatedByAnotherRun(xml);
}

/* Refuses an in-place run on an archive holding a solution that did not
   read and whose text the reader could not keep: writing the archive
   back would drop what that solution holds. */
static void CheckInvalidSolnsKept(ZOR_ARCHIVE archive, const std::string &xml)
{
  for( int i = 0; i < ZorArchiveSolnGroupCount(archive); i++ )
  {
    ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(archive, i);
    for( int j = 0; j < ZorSolnGroupSolnCount(sg); j++ )
    {
      ZOR_SOLN soln = ZorSolnGroupSoln(sg, j);
      if( !ZorSolnIsInvalid(soln) || ZorSolnInvalidText(soln) != NULL )
        continue;
      YatErrorRecord ke = ZorSolnInvalidError(soln);
      fprintf(stderr,
        "zor: cannot update \"%s\" in place: solution %d of solution group "
        "\"%s\" does not read (%s:%d:%d: %s) and its text cannot be kept\n",
        xml.c_str(), j + 1, ZorSolnGroupId(sg), xml.c_str(),
        YatErrorLineNum(ke), YatErrorColNum(ke), YatErrorString(ke));
      exit(1);
    }
  }
}

/* Checks, before any solving, that the output can be written: its
   directory must be writable, and an existing output must be a writable
   file.  This covers the input itself in an in-place run. */
static void CheckWritable(const std::string &sol)
{
  std::string target = OutputTarget(sol), dir, base;
  struct stat ts;
  SplitPath(target, &dir, &base);
  if( base.empty() || access(dir.c_str(), W_OK | X_OK) != 0 )
    CannotOpenForWriting(sol);
  if( stat(target.c_str(), &ts) == 0 &&
    (!S_ISREG(ts.st_mode) || access(target.c_str(), W_OK) != 0) )
    CannotOpenForWriting(sol);
}

/* The temporary file's path while it exists, for removal when the program
   ends mid-write: by a signal (a failed internal check aborts, a user
   interrupts, the file size limit is reached) or by running out of memory,
   which exits through quick_exit. */
static char pending_temp_path[PATH_MAX + 16];

static void RemovePendingTemp(int sig)
{
  if( pending_temp_path[0] != '\0' )
    unlink(pending_temp_path);
  signal(sig, SIG_DFL);
  raise(sig); /* delivered on return, ending with the signal's status */
}

static void RemovePendingTempAtExit(void)
{
  if( pending_temp_path[0] != '\0' )
    unlink(pending_temp_path);
}

/* The signals that end the program by default, each of which can arrive
   during the write; one ignored when the program started (as under nohup)
   stays ignored. */
static void CatchEndingSignals(void)
{
  static const int sigs[] = {SIGABRT, SIGSEGV, SIGBUS, SIGINT, SIGTERM, SIGHUP,
    SIGXFSZ};
  static bool done = false;
  if( done )
    return;
  done = true;
  at_quick_exit(&RemovePendingTempAtExit);
  atexit(&RemovePendingTempAtExit);
  for( int sig : sigs )
  {
    struct sigaction sa, old;
    if( sigaction(sig, NULL, &old) == 0 && old.sa_handler == SIG_IGN &&
      sig != SIGABRT && sig != SIGSEGV && sig != SIGBUS )
      continue;
    memset(&sa, 0, sizeof(sa));
    sa.sa_handler = &RemovePendingTemp;
    sigemptyset(&sa.sa_mask);
    for( int other : sigs )
      sigaddset(&sa.sa_mask, other);
    sigaction(sig, &sa, NULL);
  }
}

/* The signal (SIGINT, SIGTERM or SIGHUP) that asked the run to stop
   early, or 0.  From the end of the construction until the write begins,
   the first of these signals only asks every stage to stop at its next
   check, so that the best solution found so far is written as usual;
   a second one ends the program at once, as any of them does during the
   construction and the write. */
static volatile sig_atomic_t stop_signal = 0;

static void StopOnSignal(int sig)
{
  if( stop_signal == 0 )
  {
    stop_signal = sig;
    Config::requestStop();
    mip::RequestStop();
  }
  else
    RemovePendingTemp(sig);
}

/* Makes SIGINT, SIGTERM and SIGHUP ask the run to stop; one ignored when
   the program started (as under nohup) stays ignored.  Each blocks the
   others while its handler runs, so that only one becomes stop_signal. */
static void CatchStopSignals(void)
{
  static const int sigs[] = {SIGINT, SIGTERM, SIGHUP};
  for( int sig : sigs )
  {
    struct sigaction sa, old;
    if( sigaction(sig, NULL, &old) == 0 && old.sa_handler == SIG_IGN )
      continue;
    memset(&sa, 0, sizeof(sa));
    sa.sa_handler = &StopOnSignal;
    sigemptyset(&sa.sa_mask);
    for( int other : sigs )
      sigaddset(&sa.sa_mask, other);
    sigaction(sig, &sa, NULL);
  }
}

/* When a signal has asked the run to stop, says so on standard error,
   once. */
static void ReportStop(void)
{
  static bool reported = false;
  int sig = stop_signal;
  if( sig == 0 || reported )
    return;
  reported = true;
  const char *name = sig == SIGINT ? "SIGINT" :
    sig == SIGTERM                 ? "SIGTERM" :
    sig == SIGHUP                  ? "SIGHUP" :
                                     "a signal";
  fprintf(stderr, "zor: interrupted by %s; writing the best solution found\n",
    name);
  fflush(stderr);
}

/* A temporary file beside the output, not yet renamed into place. */
struct PendingOutput {
  std::string target; /* the path renamed over at the end */
  std::string temp;   /* the temporary file's path */
  FILE *fp;
};

static PendingOutput OpenOutput(const std::string &sol)
{
  PendingOutput res;
  struct stat ts;
  mode_t mode, mask;
  res.target = OutputTarget(sol);
  res.temp = res.target + ".XXXXXX";
  if( res.temp.size() >= sizeof(pending_temp_path) )
    CannotOpenForWriting(sol);
  /* no ending signal between the file's making and its noting */
  CatchEndingSignals();
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  int fd = mkstemp(&res.temp[0]);
  if( fd >= 0 )
    strcpy(pending_temp_path, res.temp.c_str());
  sigprocmask(SIG_SETMASK, &old, NULL);
  if( fd < 0 )
    CannotOpenForWriting(sol);

  /* the permissions of the file replaced, or of a new file */
  if( stat(res.target.c_str(), &ts) == 0 )
    mode = ts.st_mode & 07777;
  else
  {
    mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  res.fp = fchmod(fd, mode) == 0 ? fdopen(fd, "w") : NULL;
  if( res.fp == NULL )
  {
    close(fd);
    unlink(res.temp.c_str());
    CannotOpenForWriting(sol);
  }
  return res;
}

/* Finishes a write: checks the stream, closes it and renames the
   temporary file over the target; on any failure removes the temporary
   file and exits. */
static void CloseOutput(PendingOutput *po, const std::string &sol)
{
  bool ok = !ferror(po->fp);
  ok = fflush(po->fp) == 0 && ok;
  ok = fsync(fileno(po->fp)) == 0 && ok;
  ok = fclose(po->fp) == 0 && ok;
  ok = ok && rename(po->temp.c_str(), po->target.c_str()) == 0;
  if( ok )
    pending_temp_path[0] = '\0';
  else
  {
    unlink(po->temp.c_str());
    pending_temp_path[0] = '\0';
    fprintf(stderr, "zor: cannot write file \"%s\"\n", sol.c_str());
    exit(1);
  }
}

/* A hook for the tests of an interrupted write: with ZOR_TEST_PAUSE_IN_WRITE
   set in the environment, the program stops after writing the output's
   text to its temporary file, before closing it, until a signal comes. */
static void PauseInWriteForTests(FILE *fp)
{
  if( getenv("ZOR_TEST_PAUSE_IN_WRITE") == NULL )
    return;
  fflush(fp);
  fprintf(stderr, "zor: paused in the write\n");
  for( ;; )
    pause();
}

/*****************************************************************************/
/*                                                                           */
/*  The run                                                                  */
/*                                                                           */
/*****************************************************************************/

/* Prints one "<label>: (hard, soft) secs" line. */
static void PrintSolnLine(const char *label, ZOR_SOLN soln,
  const Config &config)
{
  zor_cost cost = ZorSolnCost(soln);
  printf("%s: (%d, %d) %d secs\n", label, ZorHardCost(cost), ZorSoftCost(cost),
    config.getRunTime());
  fflush(stdout);
}

/* A copy of the first solution of the input file's last solution group,
   which is the archive's next-to-last group now; exits when there is none
   or it is invalid. */
static ZOR_SOLN LoadSoln(ZOR_ARCHIVE archive, const std::string &xml)
{
  int groups = ZorArchiveSolnGroupCount(archive);
  ZOR_SOLN_GROUP sg;
  ZOR_SOLN soln;
  if( groups < 2 )
  {
    fprintf(stderr, "zor: no solution to load in \"%s\"\n", xml.c_str());
    exit(1);
  }
  sg = ZorArchiveSolnGroup(archive, groups - 2);
  if( ZorSolnGroupSolnCount(sg) == 0 )
  {
    fprintf(stderr, "zor: no solution to load in \"%s\"\n", xml.c_str());
    exit(1);
  }

  /* an invalid solution is also a placeholder: test it first */
  soln = ZorSolnGroupSoln(sg, 0);
  if( ZorSolnIsInvalid(soln) )
  {
    YatErrorRecord ke = ZorSolnInvalidError(soln);
    fprintf(stderr,
      "zor: solution to load in \"%s\" is invalid: "
      "%s:%d:%d: %s\n",
      xml.c_str(), xml.c_str(), YatErrorLineNum(ke), YatErrorColNum(ke),
      YatErrorString(ke));
    exit(1);
  }
  if( ZorSolnIsPlaceholder(soln) )
  {
    fprintf(stderr, "zor: no solution to load in \"%s\"\n", xml.c_str());
    exit(1);
  }
  return ZorSolnCopy(soln);
}

/* Refuses an archive that does not hold exactly one instance, at the
   second instance, or at the archive element when there is none.  The
   archive built keeps no positions, so the file is read again as a plain
   tree to find them. */
[[noreturn]] static void NotOneInstance(const std::string &xml)
{
  int line = 1, col = 0;
  YatElt root, instances, inst;
  YatErrorRecord ke;
  FILE *fp = fopen(xml.c_str(), "r");
  if( fp != NULL && YatReadFile(fp, &root, &ke, NULL, NULL, NULL, NULL) )
  {
    line = YatLineNum(root);
    col = YatColNum(root);
    if( YatContainsChild(root, "Instances", &instances) )
    {
      int count = 0;
      for( int i = 0; i < YatChildCount(instances); i++ )
      {
        inst = YatChild(instances, i);
        if( strcmp(YatLabel(inst), "Instance") == 0 && ++count == 2 )
        {
          line = YatLineNum(inst);
          col = YatColNum(inst);
          break;
        }
      }
    }
  }
  fprintf(stderr, "%s:%d:%d: Please enter a XML with only one instance.\n",
    xml.c_str(), line, col);
  exit(1);
}

/* The new solution group, with Id "NOVIR team " and the time text.  Runs
   within one second give the same text: when the archive already holds
   that Id (an earlier run in place, or several runs writing to one
   output), " (2)", " (3)", ... is appended until the Id is free. */
static ZOR_SOLN_GROUP MakeSolnGroup(ZOR_ARCHIVE archive, const char *time_text,
  ZOR_SOLN_GROUP_METADATA md)
{
  char group_id[300];
  ZOR_SOLN_GROUP group;
  snprintf(group_id, 256, "NOVIR team %s", time_text);
  size_t len = strlen(group_id);

  /* the time text ends in a newline, which has no place in an Id */
  while( len > 0 && (group_id[len - 1] == '\n' || group_id[len - 1] == '\r') )
    group_id[--len] = '\0';
  for( int n = 2; ZorArchiveRetrieveSolnGroup(archive, group_id, &group); n++ )
    snprintf(group_id + len, sizeof(group_id) - len, " (%d)", n);
  if( !ZorSolnGroupMake(archive, strdup(group_id), md, &group) )
  {
    fprintf(stderr, "error.\n");
    exit(1);
  }
  return group;
}

/* The archive read, with everything it holds (the instance, the solution
   groups and the solution written), lives until the program ends; it is
   kept here, where a leak checker run at exit still sees it, so that only
   what was really lost is reported. */
static ZOR_ARCHIVE volatile run_archive = NULL;

/* The metaheuristic stage. */
static ZOR_SOLN RunMetaheuristic(ZOR_SOLN soln, Config &config)
{
  configureMoves(soln, ZorSolnInstance(soln), config);
  config.algStart = (int) time(NULL);
  soln = runAlgorithm(config.algorithm, soln, config);
  PrintSolnLine("ALGORITHM SOLN", soln, config);
  return soln;
}

/* Makes res the stage's copy; the copy it replaces, when res is a new
   solution, is deleted. */
static void ReplaceCopy(ZOR_SOLN *copy, ZOR_SOLN res)
{
  if( res != *copy )
  {
    ZorSolnDelete(*copy);
    *copy = res;
  }
}

/* The integer-programming stage: works on a copy, keeps the current
   solution unless the copy ends strictly cheaper.  Every solution the
   stage replaces is deleted: the copies the entry points hand back are
   the caller's (mipModel.h), and the current solution when a copy of the
   result takes its place. */
static ZOR_SOLN RunIntegerProgram(ZOR_INSTANCE ins, ZOR_SOLN soln,
  Config &config)
{
  ZOR_SOLN copy = ZorSolnCopy(soln);
  config.isFeasible = ZorHardCost(ZorSolnCost(soln)) == 0 ? 1 : 0;
  try
  {
    if( config.getRemainingTime() > 0 && config.isFeasible == 0 )
      ReplaceCopy(&copy, mipModel(ins, copy, config));
    if( ZorHardCost(ZorSolnCost(copy)) == 0 )
      config.isFeasible = 1;
    if( config.getRemainingTime() > 0 && config.isFeasible == 1 )
    {
      if( config.formulation == "CG" )
        ReplaceCopy(&copy, columnGeneration(ins, copy, config));
      else if( config.formulation == "CG2" )
        ReplaceCopy(&copy, columnGeneration2(ins, copy, config));
      else if( config.formulation == "LR" )
        ReplaceCopy(&copy, linearRelaxation(ins, copy, config));
      else
        ReplaceCopy(&copy, mipModel(ins, copy, config));
    }
  }
  catch( const mip::SolverError &e )
  {
    printf("Exception on IP solver: %s\n", e.getMessage().c_str());
    fflush(stdout);
  }

  PrintSolnLine("FORMULATION* SOLN", copy, config);
  zor_cost cc = ZorSolnCost(copy), sc = ZorSolnCost(soln);
  if( ZorHardCost(cc) < ZorHardCost(sc) ||
    (ZorHardCost(cc) == ZorHardCost(sc) && ZorSoftCost(cc) < ZorSoftCost(sc)) )
  {
    ZorSolnDelete(soln);
    soln = ZorSolnCopy(copy);
  }
  ZorSolnDelete(copy);
  PrintSolnLine("FORMULATION SOLN", soln, config);
  return soln;
}

/* Defined in allocator.cpp when the program takes its memory from
   jemalloc: makes, before any thread starts, the allocator's arenas for
   the given number of threads; false when there is no memory for them. */
extern bool PrepareAllocatorForThreads(int threads) __attribute__((weak));

/* A failed allocation by operator new ends the run as a failed malloc
   does: with the message and status 1. */
static void NewFailed()
{
  MAssertFail("operator new: out of memory");
}

int main(int argc, char *argv[])
{
  std::set_new_handler(&NewFailed);

  /* progress lines to a closed pipe are lost, and the run goes on */
  signal(SIGPIPE, SIG_IGN);

  /* options */
  Config config;
  config.setParameters(argc, argv);
  const std::string &xml = config.xml, &sol = config.sol;

  /* the input, read-only (and locked when the run is in place); a
     directory is no input */
  bool in_place = SameFile(xml, sol);
  FILE *fp = in_place ? OpenLockedInput(xml) : fopen(xml.c_str(), "r");
  struct stat xs;
  if( fp == NULL || fstat(fileno(fp), &xs) != 0 || S_ISDIR(xs.st_mode) )
    CannotRead(xml);

  /* the archive */
  ZOR_ARCHIVE archive;
  YatErrorRecord ke;
  if( !ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL) )
  {
    fprintf(stderr, "%s:%d:%d: %s\n", xml.c_str(), YatErrorLineNum(ke),
      YatErrorColNum(ke), YatErrorString(ke));
    exit(1);
  }
  fclose(fp);
  run_archive = archive;
  if( ZorArchiveInstanceCount(archive) != 1 )
    NotOneInstance(xml);
  ZOR_INSTANCE ins = ZorArchiveInstance(archive, 0);
  printf("INSTANCE: %s\n", ZorInstanceName(ins));
  fflush(stdout);

  /* the output must be writable before any work is done, and in place
     every input solution must be written back as it was read */
  CheckWritable(sol);
  if( in_place )
    CheckInvalidSolnsKept(archive, xml);
  config.setPresenceFlags(ins);

  /* the new solution group, named and described by the local time */
  time_t now = time(NULL);
  const char *time_text = asctime(localtime(&now));
  char remarks[100];
  snprintf(remarks, sizeof(remarks), "Random seed = %d Time limit = %d",
    config.seed, config.timeLimit);
  ZOR_SOLN_GROUP_METADATA md =
    ZorSolnGroupMetaDataMake("NOVIR team: Ardvel and colleagues", "void",
      time_text, "Ardvel's PhD thesis", remarks);
  ZOR_SOLN_GROUP group = MakeSolnGroup(archive, time_text, md);

  /* the allocator is made ready for the threads before any starts */
  if( PrepareAllocatorForThreads != NULL &&
    !PrepareAllocatorForThreads(config.threads) )
    MAssertFail("cannot prepare memory for %d threads: out of memory",
      config.threads);

  /* the initial solution */
  ZOR_SOLN soln = ZorSolnMake(ins);
  if( config.initialSoln == "LOAD" )
  {
    ZorSolnDelete(soln);
    soln = LoadSoln(archive, xml);
  }
  else if( config.initialSoln == "ZOR" )
  {
    ZOR_OPTIONS options = ZorOptionsMake();
    ZorSolnDelete(soln);
    soln = ZorInstanceParallelSolve(ins, config.threads, config.threads,
      &ZorGeneralSolve2014, options);
    ZorOptionsDelete(options);
  }
  CatchStopSignals();
  PrintSolnLine("INITIAL SOLN", soln, config);
  MSRand((unsigned) config.seed);

  /* improvement */
  if( config.algorithm != "NONE" && config.algTimelimit != 0 )
    soln = RunMetaheuristic(soln, config);
  if( config.formulation != "NONE" && config.formTimelimit != 0 )
    soln = RunIntegerProgram(ins, soln, config);

  /* the output: only the new group, or the whole archive when in place */
  ReportStop();
  ZorSolnSetDescription(soln, "Ardvel's PhD thesis");
  ZorSolnGroupAddSoln(group, soln);
  PendingOutput po = OpenOutput(sol);
  if( in_place )
    ZorArchiveWrite(archive, true, po.fp);
  else
    ZorArchiveWriteSolnGroup(archive, group, true, po.fp);
  PauseInWriteForTests(po.fp);
  CloseOutput(&po, sol);

  /* a run stopped by a signal ends with the signal's usual status */
  if( stop_signal != 0 )
  {
    ReportStop();
    return 128 + stop_signal;
  }
  return 0;
}
