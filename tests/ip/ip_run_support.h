/*
 * ip_run_support.h - running the program as the integer program's run
 * tests do: zor on copies of archives in a temporary folder, the copies
 * and the solution file in a subfolder "data", the working directory the
 * temporary folder itself, so that every file the stage writes is seen.
 */
#ifndef ZOR_IP_RUN_SUPPORT_H
#define ZOR_IP_RUN_SUPPORT_H

#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/xhstt_data.h"

extern char **environ;

namespace ip_test {

namespace fs = std::filesystem;

inline const char *const kZor = ZOR_BINARY_DIR "/zor";

struct ZorRun {
  int status = -1;
  std::string out, err;
};

inline std::string ReadFile(const fs::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/* The lines of text that are whole integers: the build's progress. */
inline std::vector<std::string> ProgressLines(const std::string &text)
{
  std::vector<std::string> res;
  std::istringstream in(text);
  for( std::string line; std::getline(in, line); )
  {
    size_t digits = line.rfind('-', 0) == 0 ? 1 : 0;
    if( line.size() > digits &&
      line.find_first_not_of("0123456789", digits) == std::string::npos )
      res.push_back(line);
  }
  return res;
}

/* "-1", "0", ..., "16", "17", "17", "18", ..., "31", "33", ..., "40". */
inline std::vector<std::string> OneBuild()
{
  std::vector<std::string> res;
  for( int i = -1; i <= 40; i++ )
  {
    if( i == 32 )
      continue;
    res.push_back(std::to_string(i));
    if( i == 17 )
      res.push_back("17");
  }
  return res;
}

inline size_t Count(const std::string &text, const std::string &what)
{
  size_t n = 0;
  for( size_t pos = text.find(what); pos != std::string::npos;
       pos = text.find(what, pos + 1) )
    n++;
  return n;
}

/* A published BrazilInstance1 text with the two meets of T1-S2 (of
   durations 2 and 1) of its last solution group, the one the program
   loads, merged into one of duration 3 where the longer one was, which
   the required split events constraint forbids; "" when the text is not
   as expected. */
inline std::string MergeBrazilMeets(std::string text)
{
  const std::string meet = "<Event Reference=\"T1-S2\">", end = "</Event>";
  const std::string two = "<Duration>2</Duration>";
  size_t group = text.rfind("<SolutionGroup ");
  size_t a = group == std::string::npos ? group : text.find(meet, group);
  size_t b = a == std::string::npos ? a : text.find(meet, a + 1);
  if( b == std::string::npos )
    return "";
  size_t aEnd = text.find(end, a) + end.size();
  size_t bEnd = text.find(end, b) + end.size();
  size_t inA = text.find(two, a);
  bool longerFirst = inA != std::string::npos && inA < aEnd;
  size_t keep = longerFirst ? a : b;
  size_t d = text.find(two, keep);
  if( d == std::string::npos || d > (longerFirst ? aEnd : bEnd) )
    return "";
  text.replace(d, two.size(), "<Duration>3</Duration>");
  /* the positions of the first meet are unchanged by the replacement in
     the second, and the second moved by nothing when the first changed
     (same length) */
  if( longerFirst )
    text.erase(b, bEnd - b);
  else
    text.erase(a, aEnd - a);
  return text;
}

class IpRunFixture : public ::testing::Test {
protected:
  fs::path dir;

  void SetUp() override
  {
    std::string templ = (fs::temp_directory_path() / "zor_ip_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr) << strerror(errno);
    dir = templ;
    fs::create_directory(dir / "data");
  }

  void TearDown() override
  {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  /* The files of the working directory and of data, as "name" and
     "data/name"; the captured streams are left out. */
  std::set<std::string> Files()
  {
    std::set<std::string> res;
    for( const auto &e : fs::recursive_directory_iterator(dir) )
      if( e.is_regular_file() )
      {
        std::string name = fs::relative(e.path(), dir).string();
        if( name != "stdout.txt" && name != "stderr.txt" )
          res.insert(name);
      }
    return res;
  }

  void Put(const std::string &name, const std::string &text)
  {
    std::ofstream out(dir / "data" / name, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good());
  }

  void CopyArchive(const std::string &file, const std::string &as)
  {
    Put(as, ReadFile(zor_test::XhsttPath(file)));
  }

  /* zor -xml=data/<xml> -sol=data/out<tag>.xml -algorithm=NONE
     -threads=1 and the extra arguments, in dir; its streams go to
     stdout<tag>.txt and stderr<tag>.txt, so that runs with different
     tags may run side by side. */
  ZorRun Zor(const std::string &xml, const std::vector<std::string> &extra,
    const std::string &tag = "")
  {
    ZorRun r;
    std::vector<std::string> args = {kZor, "-xml=data/" + xml,
      "-sol=data/out" + tag + ".xml", "-algorithm=NONE", "-threads=1"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char *> argv;
    for( std::string &a : args )
      argv.push_back(a.data());
    argv.push_back(nullptr);
    fs::path outPath = dir / ("stdout" + tag + ".txt"),
             errPath = dir / ("stderr" + tag + ".txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    /* the child's leaks are the business of the program's own tests */
    std::vector<std::string> env;
    for( char **e = environ; *e != nullptr; e++ )
      if( strncmp(*e, "ASAN_OPTIONS=", 13) != 0 )
        env.push_back(*e);
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char *> envp;
    for( std::string &e : env )
      envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    int rc =
      posix_spawn(&pid, kZor, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << strerror(rc);
    if( rc != 0 )
      return r;
    int ws;
    EXPECT_EQ(waitpid(pid, &ws, 0), pid);
    if( WIFEXITED(ws) )
      r.status = WEXITSTATUS(ws);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
  }
};

} // namespace ip_test

#endif
