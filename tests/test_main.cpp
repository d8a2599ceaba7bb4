/*
 * test_main.cpp - the program as a whole: runs the built zor binary as a
 * child process and checks what it prints and its exit status.
 *
 * The child runs with leak detection off: the program keeps what it reads
 * until it exits, by design; leaks are the module tests' business.
 */
#include <gtest/gtest.h>

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config.h"

extern char **environ;

namespace fs = std::filesystem;

namespace {

const char *const kZor = ZOR_BINARY_DIR "/zor";

struct RunResult {
  int status;       /* exit status, or -1 when the child did not exit */
  std::string out;  /* standard output */
  std::string err;  /* standard error */
};

std::string ReadWholeFile(const fs::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteWholeFile(const fs::path &path, const std::string &text)
{
  std::ofstream out(path, std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

/* The usage text the program prints when run as kZor. */
std::string UsageText()
{
  char *buf = nullptr;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  Config::usage(kZor, fp);
  fclose(fp);
  std::string text(buf, len);
  free(buf);
  return text;
}

/* A fresh directory of its own for each test, removed afterwards. */
class MainTest : public ::testing::Test {
protected:
  fs::path dir;

  void SetUp() override
  {
    std::string templ = (fs::temp_directory_path() / "zor_main_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr) << strerror(errno);
    dir = templ;
  }

  void TearDown() override
  {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  /* Run zor with args in dir; its output is caught in two files there. */
  RunResult Run(const std::vector<std::string> &args)
  {
    RunResult r{-1, "", ""};
    fs::path outPath = dir / "stdout.txt", errPath = dir / "stderr.txt";

    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(kZor));
    for( const std::string &a : args )
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    /* The environment as it is, with leak detection switched off. */
    std::vector<std::string> env;
    std::string asan = "ASAN_OPTIONS=detect_leaks=0";
    for( char **e = environ; *e != nullptr; e++ )
    {
      if( strncmp(*e, "ASAN_OPTIONS=", 13) == 0 )
        asan = std::string(*e) + ":detect_leaks=0";
      else
        env.push_back(*e);
    }
    env.push_back(asan);
    std::vector<char *> envp;
    for( std::string &e : env )
      envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid;
    int rc = posix_spawn(&pid, kZor, &actions, nullptr, argv.data(),
      envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot start " << kZor << ": " << strerror(rc);
    if( rc != 0 )
      return r;

    int wstatus;
    EXPECT_EQ(waitpid(pid, &wstatus, 0), pid);
    if( WIFEXITED(wstatus) )
      r.status = WEXITSTATUS(wstatus);
    r.out = ReadWholeFile(outPath);
    r.err = ReadWholeFile(errPath);
    return r;
  }
};

}  /* namespace */

TEST_F(MainTest, NoArgumentsAsksForXml)
{
  RunResult r = Run({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, UsageText() +
    "ERROR: You must inform at least the parameter -xml\n\n");

  r = Run({"-sol=out.xml", "-seed=3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, UsageText() +
    "ERROR: You must inform at least the parameter -xml\n\n");
}

TEST_F(MainTest, InvalidParametersAreReported)
{
  /* Each case is a command line and the argument it must report; the
     -xml given names a good file, so only the bad argument can fail. */
  WriteWholeFile(dir / "in.xml", "<A/>\n");
  const struct { std::vector<std::string> args; const char *bad; } cases[] = {
    {{"-seed=abc"}, "-seed=abc"},
    {{"seed=1"}, "seed=1"},
    {{"-xml="}, "-xml="},
    {{"-unknown=1"}, "-unknown=1"},
    {{"-xml=in.xml", "-threads=0"}, "-threads=0"},
    {{"-xml=in.xml", "-ils_pertmax=-1"}, "-ils_pertmax=-1"},
    {{"-xml=in.xml", "-time_limit=-5"}, "-time_limit=-5"},
    {{"-xml=in.xml", "-seed=2147483648"}, "-seed=2147483648"},
    {{"-xml=in.xml", "-seed=x", "-unknown=1"}, "-seed=x"},
  };
  for( const auto &t : cases )
  {
    RunResult r = Run(t.args);
    EXPECT_EQ(r.status, 1) << t.bad;
    EXPECT_EQ(r.out, "") << t.bad;
    EXPECT_EQ(r.err, UsageText() + "ERROR: Invalid parameter: " + t.bad +
      "\n\n") << t.bad;
  }
}

TEST_F(MainTest, UnopenableInputIsReported)
{
  /* a missing file, a missing directory on the way, and a directory */
  fs::create_directory(dir / "sub");
  const std::string paths[] = {
    (dir / "missing.xml").string(),
    (dir / "nodir" / "in.xml").string(),
    (dir / "sub").string(),
  };
  for( const std::string &path : paths )
  {
    RunResult r = Run({"-xml=" + path});
    EXPECT_EQ(r.status, 1) << path;
    EXPECT_EQ(r.out, "") << path;
    EXPECT_EQ(r.err, "zor: cannot open file \"" + path + "\" for reading\n");
  }
}

TEST_F(MainTest, MalformedXmlIsReportedWithItsPosition)
{
  /* Each case: the file's content and the line at which the read fails. */
  const struct { const char *name, *text; int line; } cases[] = {
    {"empty", "", 1},
    {"mismatched", "<A>\n  <B>\n  </C>\n</A>\n", 3},
    {"unclosed", "<A>\n  <B/>\n", 3},
    {"two_roots", "<A/>\n<B/>\n", 2},
    {"bad_attribute", "<A>\n<B x=1/>\n</A>\n", 2},
    {"text_after_end", "<A/>\njunk\n", 2},
  };
  for( const auto &t : cases )
  {
    std::string file = (dir / (std::string(t.name) + ".xml")).string();
    WriteWholeFile(file, t.text);
    RunResult r = Run({"-xml=" + file});
    EXPECT_EQ(r.status, 1) << t.name;
    EXPECT_EQ(r.out, "") << t.name;

    /* "<file>:<line>:<column>: <message>" and one line end */
    std::string prefix = file + ":" + std::to_string(t.line) + ":";
    ASSERT_EQ(r.err.compare(0, prefix.size(), prefix), 0)
      << t.name << ": " << r.err;
    std::string rest = r.err.substr(prefix.size());
    size_t colon = rest.find(": ");
    ASSERT_NE(colon, std::string::npos) << t.name << ": " << r.err;
    ASSERT_GT(colon, 0u) << t.name;
    EXPECT_TRUE(std::all_of(rest.begin(), rest.begin() + colon,
      [](char ch) { return ch >= '0' && ch <= '9'; })) << t.name << ": " << r.err;
    EXPECT_GT(rest.size(), colon + 3) << t.name << ": message missing";
    EXPECT_EQ(rest.find('\n'), rest.size() - 1) << t.name << ": " << r.err;
  }
}

/* Input the tree cannot hold is refused by the reader at the element. */
TEST_F(MainTest, ReaderErrorsAreReportedAtTheElement)
{
  const struct { const char *name, *text, *expected; } cases[] = {
    {"empty_value", "<A>\n  <B x=\"\"/>\n</A>\n",
      ":2:3: in <B>, attribute x has an empty value\n"},
    {"mixed", "<A>\n  <B/>\n  text\n</A>\n",
      ":1:1: element <A> contains both children and text\n"},
  };
  for( const auto &t : cases )
  {
    std::string file = (dir / (std::string(t.name) + ".xml")).string();
    WriteWholeFile(file, t.text);
    RunResult r = Run({"-xml=" + file});
    EXPECT_EQ(r.status, 1) << t.name;
    EXPECT_EQ(r.err, file + t.expected) << t.name;
  }
}

TEST_F(MainTest, WellFormedInputReadsAndExitsZero)
{
  WriteWholeFile(dir / "in.xml",
    "<?xml version=\"1.0\"?>\n<A Id=\"a\">\n  <B>text</B>\n</A>\n");
  RunResult r = Run({"-xml=in.xml", "-seed= 7", "-algorithm=NONE"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

/* Every benchmark archive reads without error.  Each is copied into the
   test's directory first, since the program opens its input for update. */
class MainXhsttTest : public MainTest,
  public ::testing::WithParamInterface<std::string> {};

TEST_P(MainXhsttTest, ReadsWithoutError)
{
  fs::path source = fs::path(ZOR_SHARED_DATA_DIR) / GetParam();
  fs::path copy = dir / GetParam();
  ASSERT_TRUE(fs::copy_file(source, copy));
  fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write,
    fs::perm_options::add);
  RunResult r = Run({"-xml=" + copy.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

static std::vector<std::string> XhsttFiles()
{
  std::vector<std::string> names;
  std::error_code ec;
  for( const auto &entry : fs::directory_iterator(ZOR_SHARED_DATA_DIR, ec) )
    if( entry.path().extension() == ".xml" )
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Xhstt, MainXhsttTest,
  ::testing::ValuesIn(XhsttFiles()),
  [](const ::testing::TestParamInfo<std::string> &info) {
    std::string name = fs::path(info.param).stem().string();
    for( char &ch : name )
      if( !isalnum((unsigned char) ch) )
        ch = '_';
    return name;
  });
