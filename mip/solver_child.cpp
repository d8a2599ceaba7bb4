// The solver process: CBC runs in a child process of its own, so that a
// failure that aborts inside CBC or CLP ends that solve and not the
// program.  The child sends its result back over a pipe; the parent asks it
// to stop at its time limit or when the program is asked to stop, and
// kills it when it does not; the child ends with its parent.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#if defined(__unix__) || defined(__APPLE__)
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#define ZOR_MIP_HAVE_FORK 1
#else
#define ZOR_MIP_HAVE_FORK 0
#endif

#include "mip/solve_impl.h"

namespace mip {

bool detail::solveInProcess = false;
int detail::abortSolverProcesses = 0;
bool detail::hangInSolverProcess = false;
int detail::childGraceSeconds = 4;

namespace detail {

namespace {

// The encoding of a solve's result on the pipe from the solver process.
struct WireHeader {
  int32_t ok;     // nonzero when an outcome follows, zero for a SolverError
  int32_t status; // the outcome's status, or the error's code
  int32_t hasX;
  int32_t hasBound;
  uint64_t count; // values, or bytes of the error message
  double bound;   // the proven bound, when hasBound
};

#if ZOR_MIP_HAVE_FORK
bool WriteAll(int fd, const void *data, size_t size)
{
  const char *at = static_cast<const char *>(data);
  while( size > 0 )
  {
    ssize_t k = write(fd, at, size);
    if( k < 0 && errno == EINTR )
      continue;
    if( k <= 0 )
      return false;
    at += k;
    size -= static_cast<size_t>(k);
  }
  return true;
}

// In the solver process, a stop signal (the parent's request, or an
// interrupt from the terminal) asks CBC to stop at its next event and send
// the best solution it has.
extern "C" void AskedToStop(int)
{
  RequestStop();
}

// The child's side: solves, writes the result and leaves without running
// the parent's exit handlers or destructors.  parent is the pid of the
// process that forked it.
[[noreturn]] void SolveInChild(int fd, pid_t parent, const Problem &p,
  const Env &env, double seconds, const std::vector<double> *incumbent,
  bool abortNow)
{
#ifdef __linux__
  // The solver process never outlives the program, however the program
  // ends: the kernel kills it when its parent goes.  A parent already gone
  // before that was set would not be noticed, hence the second check.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if( getppid() != parent )
    _exit(4);
#else
  (void) parent;
#endif
  // The program's own handlers of these signals belong to the program;
  // here they only ask for a stop.  The forking thread may have had them
  // blocked.
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = AskedToStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigset_t stops;
  sigemptyset(&stops);
  for( int sig : {SIGINT, SIGTERM, SIGHUP} )
  {
    sigaction(sig, &sa, nullptr);
    sigaddset(&stops, sig);
  }
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);
  if( abortNow )
    abort();
  while( detail::hangInSolverProcess )
    pause();
  WireHeader h{};
  std::string message;
  Outcome out;
  try
  {
    try
    {
      out = RunCbc(p, env, seconds, incumbent);
    }
    catch( ... )
    {
      throw CurrentSolverError();
    }
    h.ok = 1;
    h.status = out.status;
    h.hasX = out.hasX ? 1 : 0;
    h.count = out.hasX ? out.x.size() : 0;
    h.hasBound = out.hasBound ? 1 : 0;
    h.bound = out.bound;
  }
  catch( const SolverError &e )
  {
    h.ok = 0;
    h.status = e.getErrorCode();
    message = e.getMessage();
    h.count = message.size();
  }
  std::cout.flush();
  fflush(stdout);
  fflush(stderr);
  bool written = WriteAll(fd, &h, sizeof h);
  if( written && h.ok && h.hasX )
    written = WriteAll(fd, out.x.data(), out.x.size() * sizeof(double));
  if( written && !h.ok )
    written = WriteAll(fd, message.data(), message.size());
  close(fd);
  _exit(written ? 0 : 3);
}

std::string SignalText(int sig)
{
  const char *name = strsignal(sig);
  return "The solver process ended on signal " + std::to_string(sig) + " (" +
    (name != nullptr ? name : "unknown") + ")";
}

// Limits beyond this many seconds are no limit to the wait for a child
// (and stay clear of overflowing the clock).
const double kForeverSeconds = 1e8;
// How often, at least, the parent looks at the stop flag while it waits.
const int kStopPollMs = 200;

Clock::time_point After(Clock::time_point t, double seconds)
{
  return t +
    std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(seconds));
}

// The parent's side: reads the child's whole result, then waits for it.
// Once the child's time limit has passed, or the program has been asked to
// stop, the child is asked to stop (SIGTERM, which its handler turns into
// a stop of CBC at its next event, with the best solution sent as at the
// time limit); a child still running childGraceSeconds later (stuck inside
// the solver) is killed, so that the caller's own limit holds.  *stopped
// tells that the child ended so without a result.  A child that dies on a
// signal of its own leaves the signal in *died and no result.
Outcome AwaitChild(pid_t pid, int fd, size_t n, double seconds, int *died,
  bool *stopped)
{
  std::string bytes;
  char buf[65536];
  Clock::time_point deadline = seconds < kForeverSeconds ?
    After(Clock::now(), seconds) :
    Clock::time_point::max();
  Clock::time_point killAt = Clock::time_point::max();
  bool asked = false, killed = false;
  for( ;; )
  {
    if( !killed )
    {
      Clock::time_point now = Clock::now();
      if( !asked && (StopRequested() || now >= deadline) )
      {
        kill(pid, SIGTERM);
        asked = true;
        killAt = After(now, detail::childGraceSeconds);
      }
      if( asked && now >= killAt )
      {
        kill(pid, SIGKILL);
        killed = true;
        continue;
      }
      Clock::time_point next = asked ? killAt : deadline;
      double left = std::chrono::duration<double>(next - now).count();
      int ms = static_cast<int>(
        std::min(left * 1000.0 + 1.0, static_cast<double>(kStopPollMs)));
      struct pollfd pfd = {fd, POLLIN, 0};
      int ready = poll(&pfd, 1, std::max(ms, 1));
      if( ready < 0 && errno != EINTR )
        break;
      if( ready <= 0 )
        continue;
    }
    ssize_t k = read(fd, buf, sizeof buf);
    if( k < 0 && errno == EINTR )
      continue;
    if( k <= 0 )
      break;
    bytes.append(buf, static_cast<size_t>(k));
  }
  close(fd);
  int wstatus = 0;
  while( waitpid(pid, &wstatus, 0) < 0 )
  {
    if( errno != EINTR )
      throw SolverError("Lost the solver process", ERROR_SOLVER);
  }
  if( WIFSIGNALED(wstatus) )
  {
    // Ended by the stop it was asked for, or by the kill after it (a
    // child asked before it set its handler ends on the request itself).
    if( asked )
      *stopped = true;
    else
      *died = WTERMSIG(wstatus);
    return Outcome();
  }
  WireHeader h{};
  if( !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0 ||
    bytes.size() < sizeof h )
    throw SolverError("The solver process ended without a result (exit "
                      "status " +
        std::to_string(WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1) + ")",
      ERROR_SOLVER);
  memcpy(&h, bytes.data(), sizeof h);
  const char *rest = bytes.data() + sizeof h;
  size_t restSize = bytes.size() - sizeof h;
  if( !h.ok )
  {
    if( restSize != h.count )
      throw SolverError("The solver process sent a broken result",
        ERROR_SOLVER);
    throw SolverError(std::string(rest, restSize), h.status);
  }
  Outcome out;
  out.status = h.status;
  out.hasX = h.hasX != 0;
  out.hasBound = h.hasBound != 0;
  out.bound = h.bound;
  if( out.hasX )
  {
    if( h.count != n || restSize != n * sizeof(double) )
      throw SolverError("The solver process sent a broken result",
        ERROR_SOLVER);
    out.x.resize(n);
    memcpy(out.x.data(), rest, restSize);
  }
  return out;
}
#endif

// A solve ended by its time limit, or by a request to stop, before the
// solver had anything to say: the start is the best solution there is.
Outcome StoppedOutcome(const std::vector<double> *incumbent)
{
  Outcome out;
  out.status = STATUS_TIME_LIMIT;
  if( incumbent != nullptr )
  {
    out.hasX = true;
    out.x = *incumbent;
  }
  return out;
}

} // namespace

// RunCbc in a child process, so that a failure that aborts inside CBC or
// CLP (an assertion, a signal) ends that solve and not the program.  Such
// failures come from the solver's numerics along one path of its search
// and rarely repeat, so a child that dies is followed by one more in the
// time left; a second death is a SolverError naming the signal.  A child
// that has to be stopped at its time limit, or because the program was
// asked to stop, leaves the start as the solution.  Where processes cannot
// be forked, or when the layer is told so, CBC runs in process.
Outcome RunCbcIsolated(const Problem &p, const Env &env, double seconds,
  const std::vector<double> *incumbent)
{
  if( StopRequested() )
    return StoppedOutcome(incumbent);
#if ZOR_MIP_HAVE_FORK
  Clock::time_point t0 = Clock::now();
  bool bounded = seconds < INFINITY_BOUND;
  for( int attempt = 0; !detail::solveInProcess; attempt++ )
  {
    int fds[2];
    if( pipe(fds) != 0 )
      break;
    double left = bounded ? seconds - SecondsSince(t0) : seconds;
    bool abortNow = detail::abortSolverProcesses > 0;
    if( abortNow )
      detail::abortSolverProcesses--;
    // What is buffered now would otherwise be written twice.
    std::cout.flush();
    fflush(stdout);
    fflush(stderr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if( pid == 0 )
    {
      close(fds[0]);
      SolveInChild(fds[1], parent, p, env, left, incumbent, abortNow);
    }
    close(fds[1]);
    if( pid < 0 )
    {
      close(fds[0]);
      break;
    }
    int died = 0;
    bool stopped = false;
    Outcome out =
      AwaitChild(pid, fds[0], static_cast<size_t>(p.n), left, &died, &stopped);
    if( stopped )
    {
      if( env.get(IntParam::OutputFlag) != 0 )
        std::cout << "The solver process did not stop within "
                  << detail::childGraceSeconds
                  << " seconds of being asked and was ended" << std::endl;
      return StoppedOutcome(incumbent);
    }
    if( died == 0 )
      return out;
    if( StopRequested() )
      return StoppedOutcome(incumbent);
    if( attempt > 0 || (bounded && SecondsSince(t0) >= seconds) )
      throw SolverError(SignalText(died), ERROR_SOLVER);
    if( env.get(IntParam::OutputFlag) != 0 )
      std::cout << SignalText(died) << "; solving once more in a new process"
                << std::endl;
  }
  // No pipe or no process to be had: solve here.
#endif
  return RunCbc(p, env, seconds, incumbent);
}

} // namespace detail
} // namespace mip
