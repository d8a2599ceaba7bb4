/*
 * processes.h - helpers of the tests that watch the program's processes
 * through /proc: the children of a process, whether a process has ended,
 * and polling for a condition with a safety limit.
 */
#ifndef ZOR_TEST_PROCESSES_H
#define ZOR_TEST_PROCESSES_H

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace zor_test {

/* The processes whose parent is pid (through any of its threads). */
inline std::vector<pid_t> ChildrenOf(pid_t pid)
{
  std::vector<pid_t> res;
  std::error_code ec;
  std::filesystem::path tasks =
    std::filesystem::path("/proc") / std::to_string(pid) / "task";
  for( const auto &task : std::filesystem::directory_iterator(tasks, ec) )
  {
    std::ifstream in(task.path() / "children");
    long child;
    while( in >> child )
      res.push_back(static_cast<pid_t>(child));
  }
  return res;
}

/* Whether process pid has ended: no such process, or one that only waits
   to be reaped. */
inline bool ProcessEnded(pid_t pid)
{
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if( !std::getline(in, stat) )
    return true;
  size_t at = stat.rfind(')');
  return at == std::string::npos || at + 2 >= stat.size() ||
    stat[at + 2] == 'Z' || stat[at + 2] == 'X';
}

/* Polls cond every 20 ms for at most seconds; whether it came true. */
inline bool WaitUntil(const std::function<bool()> &cond, double seconds)
{
  auto t0 = std::chrono::steady_clock::now();
  for( ;; )
  {
    if( cond() )
      return true;
    if( std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
          .count() > seconds )
      return false;
    usleep(20000);
  }
}

} // namespace zor_test

#endif
