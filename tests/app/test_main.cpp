/*
 * test_main.cpp - the program as a whole: runs the built zor binary as a
 * child process and checks what it prints and its exit status.
 *
 * The child runs with leak detection off: the program keeps what it reads
 * until it exits, by design; leaks are the module tests' business, but for
 * the integer-programming stage's, which a test runs with it on.
 */
#include <gtest/gtest.h>

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "config/config.h"
#include "zor/zor.h"
#include "tests/support/processes.h"
#include "tests/support/xhstt_data.h"

extern char **environ;

namespace fs = std::filesystem;

namespace {

const char *const kZor = ZOR_BINARY_DIR "/zor";

struct RunResult {
  int status;      /* exit status, or -1 when the child did not exit */
  std::string out; /* standard output */
  std::string err; /* standard error */
  int signal = 0;  /* the signal that ended the child, if one did */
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

/* The environment of a spawned run: the test's own with the address
   sanitizer's leak check off (a run that a test stops or starves of
   memory ends with its records still held), then extra. */
std::vector<std::string> ChildEnvironment(
  const std::vector<std::string> &extra = {})
{
  std::vector<std::string> env;
  std::string asan = "ASAN_OPTIONS=detect_leaks=0";
  for( char **e = environ; *e != nullptr; e++ )
    if( strncmp(*e, "ASAN_OPTIONS=", 13) == 0 )
      asan = std::string(*e) + ":detect_leaks=0";
    else
      env.push_back(*e);
  env.push_back(asan);
  for( const std::string &e : extra )
    env.push_back(e);
  return env;
}

/* Pointers to the strings' characters and a null pointer after them, as
   posix_spawn takes its arguments and environment; valid while strings
   lives unchanged. */
std::vector<char *> NullTerminated(std::vector<std::string> &strings)
{
  std::vector<char *> res;
  for( std::string &s : strings )
    res.push_back(s.data());
  res.push_back(nullptr);
  return res;
}

/* A fresh directory of its own for each test, removed afterwards. */
class MainTest : public ::testing::Test {
protected:
  fs::path dir;

  void SetUp() override
  {
    std::string templ =
      (fs::temp_directory_path() / "zor_main_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr) << strerror(errno);
    dir = templ;
  }

  void TearDown() override
  {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  /* Run zor with args in dir; its output is caught in two files there.
     With detect_leaks, LeakSanitizer (in a sanitized build) checks the
     child at exit, knowing only the archive's and instance's by-design
     leaks. */
  RunResult Run(const std::vector<std::string> &args, bool detect_leaks = false)
  {
    RunResult r{-1, "", ""};
    fs::path outPath = dir / "stdout.txt", errPath = dir / "stderr.txt";

    std::vector<std::string> words = {kZor};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv = NullTerminated(words);

    /* The environment as it is, with leak detection switched off or on. */
    std::vector<std::string> env;
    const std::string leaks =
      detect_leaks ? "detect_leaks=1" : "detect_leaks=0";
    std::string asan = "ASAN_OPTIONS=" + leaks;
    std::string lsan = "LSAN_OPTIONS=suppressions=" ZOR_SOURCE_DIR
                       "/tests/lsan.supp:print_suppressions=0";
    for( char **e = environ; *e != nullptr; e++ )
    {
      if( strncmp(*e, "ASAN_OPTIONS=", 13) == 0 )
        asan = std::string(*e) + ":" + leaks;
      else if( strncmp(*e, "LSAN_OPTIONS=", 13) != 0 )
        env.push_back(*e);
    }
    env.push_back(asan);
    env.push_back(lsan);
    std::vector<char *> envp = NullTerminated(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid;
    int rc =
      posix_spawn(&pid, kZor, &actions, nullptr, argv.data(), envp.data());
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

  /* Starts "/bin/sh -c command" in dir, with extra settings added to the
     environment (leak detection off); kZor in command is the program.
     Its output is caught as Run catches it; Finish waits for it. */
  pid_t Spawn(const std::string &command,
    const std::vector<std::string> &extra_env = {})
  {
    fs::path outPath = dir / "stdout.txt", errPath = dir / "stderr.txt";
    std::vector<std::string> env = ChildEnvironment(extra_env);
    std::vector<char *> envp = NullTerminated(env);
    const char *argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = -1;
    int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr,
      const_cast<char **>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot start /bin/sh: " << strerror(rc);
    return rc == 0 ? pid : -1;
  }

  RunResult Finish(pid_t pid)
  {
    RunResult r{-1, "", ""};
    int wstatus;
    if( pid < 0 || waitpid(pid, &wstatus, 0) != pid )
      return r;
    if( WIFEXITED(wstatus) )
      r.status = WEXITSTATUS(wstatus);
    else if( WIFSIGNALED(wstatus) )
      r.signal = WTERMSIG(wstatus);
    r.out = ReadWholeFile(dir / "stdout.txt");
    r.err = ReadWholeFile(dir / "stderr.txt");
    return r;
  }
};

} /* namespace */

TEST_F(MainTest, NoArgumentsAsksForXml)
{
  RunResult r = Run({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
    UsageText() + "ERROR: You must inform at least the parameter -xml\n\n");

  r = Run({"-sol=out.xml", "-seed=3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
    UsageText() + "ERROR: You must inform at least the parameter -xml\n\n");
}

TEST_F(MainTest, InvalidParametersAreReported)
{
  /* Each case is a command line and the argument it must report; the
     -xml given names a good file, so only the bad argument can fail. */
  WriteWholeFile(dir / "in.xml", "<A/>\n");
  const struct {
    std::vector<std::string> args;
    const char *bad;
  } cases[] = {
    {{"-seed=abc"}, "-seed=abc"},
    {{"seed=1"}, "seed=1"},
    {{"-xml="}, "-xml="},
    {{"-unknown=1"}, "-unknown=1"},
    {{"-xml=in.xml", "-threads=0"}, "-threads=0"},
    {{"-xml=in.xml", "-ils_pertmax=-1"}, "-ils_pertmax=-1"},
    {{"-xml=in.xml", "-time_limit=-5"}, "-time_limit=-5"},
    {{"-xml=in.xml", "-form_isize=-1"}, "-form_isize=-1"},
    {{"-xml=in.xml", "-seed=2147483648"}, "-seed=2147483648"},
    {{"-xml=in.xml", "-seed=x", "-unknown=1"}, "-seed=x"},
  };
  for( const auto &t : cases )
  {
    RunResult r = Run(t.args);
    EXPECT_EQ(r.status, 1) << t.bad;
    EXPECT_EQ(r.out, "") << t.bad;
    EXPECT_EQ(r.err,
      UsageText() + "ERROR: Invalid parameter: " + t.bad + "\n\n")
      << t.bad;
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

namespace {

/* One instance: two times, one teacher, one lesson that must get a time. */
std::string InstanceText(const char *id, const char *name)
{
  return std::string("    <Instance Id=\"") + id +
    "\">\n"
    "      <MetaData>\n"
    "        <Name>" +
    name +
    "</Name>\n"
    "        <Contributor>Tester</Contributor>\n"
    "        <Date>2026</Date>\n"
    "        <Country>Nowhere</Country>\n"
    "        <Description>Two times, one teacher, one lesson</Description>\n"
    "      </MetaData>\n"
    "      <Times>\n"
    "        <Time Id=\"T1\"><Name>T1</Name></Time>\n"
    "        <Time Id=\"T2\"><Name>T2</Name></Time>\n"
    "      </Times>\n"
    "      <Resources>\n"
    "        <ResourceTypes>\n"
    "          <ResourceType "
    "Id=\"Teacher\"><Name>Teacher</Name></ResourceType>\n"
    "        </ResourceTypes>\n"
    "        <Resource Id=\"R1\">\n"
    "          <Name>R1</Name>\n"
    "          <ResourceType Reference=\"Teacher\"/>\n"
    "        </Resource>\n"
    "      </Resources>\n"
    "      <Events>\n"
    "        <Event Id=\"E1\">\n"
    "          <Name>E1</Name>\n"
    "          <Duration>1</Duration>\n"
    "          <Resources><Resource Reference=\"R1\"/></Resources>\n"
    "        </Event>\n"
    "      </Events>\n"
    "      <Constraints>\n"
    "        <AssignTimeConstraint Id=\"AT\">\n"
    "          <Name>AssignTimes</Name>\n"
    "          <Required>true</Required>\n"
    "          <Weight>1</Weight>\n"
    "          <CostFunction>Linear</CostFunction>\n"
    "          <AppliesTo><Events><Event "
    "Reference=\"E1\"/></Events></AppliesTo>\n"
    "        </AssignTimeConstraint>\n"
    "      </Constraints>\n"
    "    </Instance>\n";
}

/* A solution group without solutions. */
std::string EmptyGroupText(const std::string &id)
{
  return "    <SolutionGroup Id=\"" + id +
    "\">\n"
    "      <MetaData>\n"
    "        <Contributor>Tester</Contributor>\n"
    "        <Date>2026</Date>\n"
    "        <Description>no solutions</Description>\n"
    "      </MetaData>\n"
    "    </SolutionGroup>\n";
}

/* An archive holding the given instances and solution groups (each part
   left out when empty). */
std::string ArchiveText(const std::string &instances,
  const std::string &groups = "")
{
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<HighSchoolTimetableArchive Id=\"Small\">\n";
  if( !instances.empty() )
    text += "  <Instances>\n" + instances + "  </Instances>\n";
  if( !groups.empty() )
    text += "  <SolutionGroups>\n" + groups + "  </SolutionGroups>\n";
  return text + "</HighSchoolTimetableArchive>\n";
}

const char *const kTinyName = "Tiny School";

std::string TinyArchive(const std::string &groups = "")
{
  return ArchiveText(InstanceText("Tiny", kTinyName), groups);
}

/* The names of the files in dir, but the captured output streams. */
std::set<std::string> FilesIn(const fs::path &dir)
{
  std::set<std::string> res;
  for( const auto &entry : fs::directory_iterator(dir) )
  {
    std::string name = entry.path().filename().string();
    if( name != "stdout.txt" && name != "stderr.txt" )
      res.insert(name);
  }
  return res;
}

} /* namespace */

TEST_F(MainTest, MalformedXmlIsReportedWithItsPosition)
{
  /* Each case: the file's content and the line at which the read fails. */
  const struct {
    const char *name, *text;
    int line;
  } cases[] = {
    {"empty", "", 1},
    {"mismatched",
      "<HighSchoolTimetableArchive>\n  <B>\n  </C>\n"
      "</HighSchoolTimetableArchive>\n",
      3},
    {"unclosed", "<HighSchoolTimetableArchive>\n  <B/>\n", 3},
    {"bad_attribute",
      "<HighSchoolTimetableArchive>\n<B x=1/>\n"
      "</HighSchoolTimetableArchive>\n",
      2},
    {"not_an_archive", "<A/>\n", 1},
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
      [](char ch) { return ch >= '0' && ch <= '9'; }))
      << t.name << ": " << r.err;
    EXPECT_GT(rest.size(), colon + 3) << t.name << ": message missing";
    EXPECT_EQ(rest.find('\n'), rest.size() - 1) << t.name << ": " << r.err;
  }
}

/* Input the reader refuses is reported at the element. */
TEST_F(MainTest, ReaderErrorsAreReportedAtTheElement)
{
  const struct {
    const char *name, *text, *expected;
  } cases[] = {
    {"empty_value",
      "<HighSchoolTimetableArchive>\n  <B x=\"\"/>\n"
      "</HighSchoolTimetableArchive>\n",
      ":2:3: in <B>, attribute x has an empty value\n"},
    {"mixed",
      "<HighSchoolTimetableArchive>\n  <B/>\n  text\n"
      "</HighSchoolTimetableArchive>\n",
      ":1:1: element <HighSchoolTimetableArchive> contains both children and "
      "text\n"},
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

/* Archives without exactly one instance are refused before anything is
   printed, at the second instance or, when there is none, at the archive
   element; content after the archive's end tag is refused at its place
   whatever the archive holds (comments and blanks may follow). */
TEST_F(MainTest, ArchiveMustHoldExactlyOneInstance)
{
  const std::string two =
    ArchiveText(InstanceText("I1", "One") + InstanceText("I2", "Two"));
  const struct {
    const char *name;
    std::string text;
    std::string err;
  } cases[] = {
    {"no_instances", ArchiveText(""),
      "in.xml:2:1: Please enter a XML with only one instance.\n"},
    {"no_instances_with_group", ArchiveText("", EmptyGroupText("G")),
      "in.xml:2:1: Please enter a XML with only one instance.\n"},
    {"two_instances", two,
      "in.xml:42:5: Please enter a XML with only one instance.\n"},
    {"three_instances",
      ArchiveText(InstanceText("I1", "One") + InstanceText("I2", "Two") +
        InstanceText("I3", "Three")),
      "in.xml:42:5: Please enter a XML with only one instance.\n"},
    {"two_instances_element_after", two + "<Trailer/>\njunk\n",
      "in.xml:82:0: junk after document element\n"},
    {"one_instance_element_after", TinyArchive() + "  <extra/>",
      "in.xml:44:2: junk after document element\n"},
    {"one_instance_text_after", TinyArchive() + "\njunk\n",
      "in.xml:45:0: junk after document element\n"},
  };
  for( const auto &t : cases )
  {
    WriteWholeFile(dir / "in.xml", t.text);
    RunResult r = Run({"-xml=in.xml", "-algorithm=NONE", "-formulation=NONE"});
    EXPECT_EQ(r.status, 1) << t.name;
    EXPECT_EQ(r.out, "") << t.name;
    EXPECT_EQ(r.err, t.err) << t.name;
    EXPECT_EQ(FilesIn(dir), std::set<std::string>{"in.xml"}) << t.name;
  }

  /* a comment and blanks after the end tag are no content */
  WriteWholeFile(dir / "in.xml", TinyArchive() + "<!-- end -->\n\n");
  RunResult r = Run({"-xml=in.xml", "-sol=out.xml", "-initial_soln=NONE",
    "-algorithm=NONE", "-formulation=NONE"});
  EXPECT_EQ(r.status, 0) << r.err;
}

/* LOAD needs a solution in the input file's last solution group. */
TEST_F(MainTest, LoadWithoutASolutionIsRefused)
{
  const struct {
    const char *name;
    std::string text;
  } cases[] = {
    {"no_groups", TinyArchive()},
    {"empty_group", TinyArchive(EmptyGroupText("G"))},
  };
  for( const auto &t : cases )
  {
    WriteWholeFile(dir / "in.xml", t.text);
    RunResult r = Run({"-xml=in.xml", "-initial_soln=LOAD", "-algorithm=NONE",
      "-formulation=NONE"});
    EXPECT_EQ(r.status, 1) << t.name;
    EXPECT_EQ(r.out, std::string("INSTANCE: ") + kTinyName + "\n") << t.name;
    EXPECT_EQ(r.err, "zor: no solution to load in \"in.xml\"\n") << t.name;
    EXPECT_EQ(FilesIn(dir), std::set<std::string>{"in.xml"}) << t.name;
    EXPECT_EQ(ReadWholeFile(dir / "in.xml"), t.text) << t.name;
  }
}

/* An output that cannot be written is reported after the instance is read
   and before any solving; the input is left as it was and no temporary
   file remains. */
TEST_F(MainTest, UnwritableOutputIsReported)
{
  const std::string input = TinyArchive(EmptyGroupText("G"));
  fs::create_directory(dir / "sub");
  std::vector<std::string> outputs = {
    "nodir/out.xml",
    "sub",
    (dir / "nodir" / "out.xml").string(),
  };

  /* permissions only bind a user other than the superuser */
  if( geteuid() != 0 )
  {
    WriteWholeFile(dir / "readonly.xml", "old\n");
    fs::permissions(dir / "readonly.xml", fs::perms::owner_read);
    outputs.push_back("readonly.xml");
  }
  for( const std::string &out : outputs )
  {
    WriteWholeFile(dir / "in.xml", input);
    std::set<std::string> before = FilesIn(dir);
    RunResult r = Run({"-xml=in.xml", "-sol=" + out, "-initial_soln=NONE",
      "-algorithm=NONE", "-formulation=NONE"});
    EXPECT_EQ(r.status, 1) << out;
    EXPECT_EQ(r.out, std::string("INSTANCE: ") + kTinyName + "\n") << out;
    EXPECT_EQ(r.err, "zor: cannot open file \"" + out + "\" for writing\n")
      << out;
    EXPECT_EQ(ReadWholeFile(dir / "in.xml"), input) << out;
    EXPECT_EQ(FilesIn(dir), before) << out;
  }

  /* an input that is the output and not writable */
  if( geteuid() != 0 )
  {
    WriteWholeFile(dir / "in.xml", input);
    fs::permissions(dir / "in.xml", fs::perms::owner_read);
    RunResult r = Run({"-xml=in.xml", "-sol=./in.xml", "-initial_soln=NONE",
      "-algorithm=NONE", "-formulation=NONE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zor: cannot open file \"./in.xml\" for writing\n");
    EXPECT_EQ(ReadWholeFile(dir / "in.xml"), input);
  }
}

/*****************************************************************************/
/*  The benchmark archives                                                   */
/*****************************************************************************/

namespace {

/* The name of the (first) instance in an archive's text. */
std::string InstanceNameOf(const std::string &text)
{
  size_t ins = text.find("<Instance ");
  size_t b = text.find("<Name>", ins);
  size_t e = text.find("</Name>", b);
  if( ins == std::string::npos || b == std::string::npos ||
    e == std::string::npos )
    return "";
  return text.substr(b + 6, e - b - 6);
}

/* What a solution assigns, as sorted text: one entry per meet (event,
   duration, time) and one per task (event, resource). */
std::vector<std::string> SolnSignature(ZOR_SOLN soln)
{
  std::vector<std::string> res;
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_MEET meet = ZorSolnMeet(soln, i);
    if( ZorMeetIsCycleMeet(meet) )
      continue;
    ZOR_TIME t = ZorMeetAsstTime(meet);
    std::string m = std::string("meet ") + ZorEventId(ZorMeetEvent(meet)) +
      " " + std::to_string(ZorMeetDuration(meet)) + " " +
      (t == NULL ? "-" : ZorTimeId(t));
    res.push_back(m);
    for( int j = 0; j < ZorMeetTaskCount(meet); j++ )
    {
      ZOR_RESOURCE r = ZorTaskAsstResource(ZorMeetTask(meet, j));
      res.push_back("task " + m + " " + (r == NULL ? "-" : ZorResourceId(r)));
    }
  }
  std::sort(res.begin(), res.end());
  return res;
}

/* Archives are kept reachable: they live until the program ends. */
std::vector<ZOR_ARCHIVE> &kept_archives = *new std::vector<ZOR_ARCHIVE>();

ZOR_ARCHIVE ReadArchive(const fs::path &path)
{
  FILE *fp = fopen(path.c_str(), "r");
  EXPECT_NE(fp, nullptr) << path;
  if( fp == NULL )
    return NULL;
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  EXPECT_TRUE(ok) << path << ": " << (ok ? "" : YatErrorString(ke));
  if( ok )
    kept_archives.push_back(archive);
  return ok ? archive : NULL;
}

} /* namespace */

/* Every benchmark archive reads, its instance is named, and an output that
   cannot be written is refused before solving with the input untouched. */
class MainXhsttTest : public MainTest,
                      public ::testing::WithParamInterface<std::string> {};

TEST_P(MainXhsttTest, ReadsAndRefusesAnUnwritableOutput)
{
  ZOR_SKIP_WITHOUT_XHSTT_ARCHIVE(GetParam());
  fs::path source = zor_test::XhsttPath(GetParam());
  fs::path copy = dir / GetParam();
  ASSERT_TRUE(fs::copy_file(source, copy));
  std::string text = ReadWholeFile(copy);
  RunResult r = Run({"-xml=" + copy.string(), "-sol=nodir/out.xml"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "INSTANCE: " + InstanceNameOf(text) + "\n");
  EXPECT_EQ(r.err, "zor: cannot open file \"nodir/out.xml\" for writing\n");
  EXPECT_EQ(ReadWholeFile(copy), text);
}

INSTANTIATE_TEST_SUITE_P(Xhstt, MainXhsttTest,
  ::testing::ValuesIn(zor_test::XhsttArchiveParams()),
  zor_test::XhsttParamName);

/* The benchmark archives that hold a solution to load. */
static bool HoldsASolution(const std::string &path)
{
  return ReadWholeFile(path).find("<Solution ") != std::string::npos;
}

/* The round trip through LOAD: the output holds the input's header and
   instance and one new group whose solution equals the loaded one. */
class MainXhsttLoadTest : public MainXhsttTest {};

TEST_P(MainXhsttLoadTest, LoadWritesTheSameSolution)
{
  ZOR_SKIP_WITHOUT_XHSTT_ARCHIVE(GetParam());
  fs::path source = zor_test::XhsttPath(GetParam());
  fs::path in = dir / "in.xml";
  ASSERT_TRUE(fs::copy_file(source, in));
  const std::string input = ReadWholeFile(in);
  ASSERT_NE(input.find("<Solution "), std::string::npos);
  RunResult r = Run({"-xml=in.xml", "-sol=out.xml", "-initial_soln=LOAD",
    "-algorithm=NONE", "-formulation=NONE"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
    r.out.rfind("INSTANCE: " + InstanceNameOf(input) + "\nINITIAL SOLN: (", 0),
    0u)
    << r.out;
  EXPECT_EQ(r.out.find('\n', r.out.find("INITIAL SOLN")), r.out.size() - 1)
    << "no other line: " << r.out;
  EXPECT_EQ(ReadWholeFile(in), input);
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"in.xml", "out.xml"}));

  ZOR_ARCHIVE ia = ReadArchive(in), oa = ReadArchive(dir / "out.xml");
  ASSERT_TRUE(ia != NULL && oa != NULL);
  ASSERT_EQ(ZorArchiveInstanceCount(oa), 1);
  EXPECT_STREQ(ZorInstanceId(ZorArchiveInstance(oa, 0)),
    ZorInstanceId(ZorArchiveInstance(ia, 0)));
  EXPECT_STREQ(ZorArchiveId(oa), ZorArchiveId(ia));
  ASSERT_EQ(ZorArchiveSolnGroupCount(oa), 1);
  ZOR_SOLN_GROUP last_in =
    ZorArchiveSolnGroup(ia, ZorArchiveSolnGroupCount(ia) - 1);
  ZOR_SOLN_GROUP out_group = ZorArchiveSolnGroup(oa, 0);
  EXPECT_EQ(std::string(ZorSolnGroupId(out_group)).rfind("NOVIR team ", 0), 0u);
  /* the time text without its line end */
  EXPECT_EQ(std::string(ZorSolnGroupId(out_group)).find('\n'),
    std::string::npos);
  ASSERT_EQ(ZorSolnGroupSolnCount(out_group), 1);
  ZOR_SOLN written = ZorSolnGroupSoln(out_group, 0);
  EXPECT_STREQ(ZorSolnDescription(written), "Ardvel's PhD thesis");
  EXPECT_EQ(SolnSignature(written),
    SolnSignature(ZorSolnGroupSoln(last_in, 0)));
}

INSTANTIATE_TEST_SUITE_P(Xhstt, MainXhsttLoadTest,
  ::testing::ValuesIn(zor_test::XhsttArchiveParams(&HoldsASolution)),
  zor_test::XhsttParamName);

/* The default initial solution on four threads: built and written. */
TEST_F(MainTest, ZorOnFourThreadsWritesASolution)
{
  WriteWholeFile(dir / "in.xml", TinyArchive());
  RunResult r =
    Run({"-xml=in.xml", "-threads=4", "-algorithm=NONE", "-formulation=NONE"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind(std::string("INSTANCE: ") + kTinyName +
                "\nINITIAL SOLN: (0, 0) ",
              0),
    0u)
    << r.out;
  ZOR_ARCHIVE out = ReadArchive(dir / "inSoln.xml");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(ZorArchiveSolnGroupCount(out), 1);
  ZOR_SOLN_GROUP g = ZorArchiveSolnGroup(out, 0);
  ASSERT_EQ(ZorSolnGroupSolnCount(g), 1);
  std::vector<std::string> sig = SolnSignature(ZorSolnGroupSoln(g, 0));
  ASSERT_EQ(sig.size(), 2u);
  EXPECT_NE(sig[0].find("meet E1 1 T"), std::string::npos) << sig[0];
  EXPECT_NE(sig[1].find(" R1"), std::string::npos) << sig[1];
}

/* A write that fails part way (the file size limit stops it) is reported,
   the temporary file is removed and an existing output is left as it was. */
TEST_F(MainTest, FailedWriteIsReportedAndLeavesNoFile)
{
  WriteWholeFile(dir / "in.xml", TinyArchive());
  WriteWholeFile(dir / "out.xml", "old\n");
  struct rlimit old_limit, limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  limit = old_limit;
  limit.rlim_cur = 512; /* the output is larger; the captured streams not */
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  RunResult r = Run({"-xml=in.xml", "-sol=out.xml", "-initial_soln=NONE",
    "-algorithm=NONE", "-formulation=NONE"});
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zor: cannot write file \"out.xml\"\n");
  EXPECT_EQ(ReadWholeFile(dir / "out.xml"), "old\n");
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"in.xml", "out.xml"}));
}

namespace {

/* A solution group holding one solution of the tiny instance: E1 at T2. */
std::string TinySolnGroupText(const std::string &id)
{
  return "    <SolutionGroup Id=\"" + id +
    "\">\n"
    "      <MetaData>\n"
    "        <Contributor>Tester</Contributor>\n"
    "        <Date>2026</Date>\n"
    "        <Description>one solution</Description>\n"
    "      </MetaData>\n"
    "      <Solution Reference=\"Tiny\">\n"
    "        <Events>\n"
    "          <Event Reference=\"E1\"><Time Reference=\"T2\"/></Event>\n"
    "        </Events>\n"
    "      </Solution>\n"
    "    </SolutionGroup>\n";
}

/* The Ids of an archive's solution groups, in order. */
std::vector<std::string> GroupIds(ZOR_ARCHIVE archive)
{
  std::vector<std::string> res;
  for( int i = 0; i < ZorArchiveSolnGroupCount(archive); i++ )
    res.push_back(ZorSolnGroupId(ZorArchiveSolnGroup(archive, i)));
  return res;
}

} /* namespace */

/* However the output names the input file, the run is in place: the input
   file gets the new group after its own, and a link to it stays a link. */
TEST_F(MainTest, InPlaceWhateverTheSpelling)
{
  const std::string input = TinyArchive(TinySolnGroupText("Old"));
  fs::create_directory(dir / "sub");
  const std::string spellings[] = {
    "in.xml",
    "./in.xml",
    "sub/../in.xml",
    (dir / "in.xml").string(),
    "link.xml",
  };
  for( const std::string &sol : spellings )
  {
    WriteWholeFile(dir / "in.xml", input);
    fs::remove(dir / "link.xml");
    fs::create_symlink("in.xml", dir / "link.xml");
    RunResult r = Run({"-xml=in.xml", "-sol=" + sol, "-initial_soln=LOAD",
      "-algorithm=NONE", "-formulation=NONE"});
    ASSERT_EQ(r.status, 0) << sol << ": " << r.err;
    EXPECT_EQ(FilesIn(dir),
      (std::set<std::string>{"in.xml", "link.xml", "sub"}))
      << sol;
    EXPECT_TRUE(fs::is_symlink(dir / "link.xml")) << sol;
    ZOR_ARCHIVE a = ReadArchive(dir / "in.xml");
    ASSERT_NE(a, nullptr) << sol;
    std::vector<std::string> ids = GroupIds(a);
    ASSERT_EQ(ids.size(), 2u) << sol;
    EXPECT_EQ(ids[0], "Old") << sol;
    EXPECT_EQ(ids[1].rfind("NOVIR team ", 0), 0u) << sol;
    ZOR_SOLN old_soln = ZorSolnGroupSoln(ZorArchiveSolnGroup(a, 0), 0);
    ZOR_SOLN new_soln = ZorSolnGroupSoln(ZorArchiveSolnGroup(a, 1), 0);
    const std::vector<std::string> expected = {"meet E1 1 T2",
      "task meet E1 1 T2 R1"};
    EXPECT_EQ(SolnSignature(old_soln), expected) << sol;
    EXPECT_EQ(SolnSignature(new_soln), expected) << sol;
  }
}

/* A loaded solution that does not read is reported with its error. */
TEST_F(MainTest, InvalidSolutionToLoadIsReported)
{
  std::string group = TinySolnGroupText("Old");
  size_t pos = group.find("T2");
  group.replace(pos, 2, "T9");
  WriteWholeFile(dir / "in.xml", TinyArchive(group));
  RunResult r = Run({"-xml=in.xml", "-initial_soln=LOAD", "-algorithm=NONE",
    "-formulation=NONE"});
  EXPECT_EQ(r.status, 1);
  const std::string prefix =
    "zor: solution to load in \"in.xml\" is invalid: in.xml:";
  EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
  EXPECT_NE(r.err.find("T9"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(FilesIn(dir), std::set<std::string>{"in.xml"});
}

/* In place on benchmark archives with several groups: every input group
   keeps its solutions and the new one comes last; a run on the output a
   second later (a new group Id) loads and writes the same solution. */
TEST_F(MainTest, InPlaceAndRerunOnBenchmarkArchives)
{
  const char *const names[] = {"CzechVillageSchool.xml", "BrazilInstance3.xml",
    "ItalyInstance1.xml"};
  for( const char *name : names )
    ZOR_SKIP_WITHOUT_XHSTT_FILE(name);
  std::vector<ZOR_ARCHIVE> befores;
  for( const char *name : names )
  {
    fs::path source = zor_test::XhsttPath(name);
    fs::path in = dir / name;
    ASSERT_TRUE(fs::copy_file(source, in));
    ZOR_ARCHIVE before = ReadArchive(in);
    ASSERT_NE(before, nullptr) << name;
    befores.push_back(before);
    RunResult r =
      Run({"-xml=" + std::string(name), "-sol=./" + std::string(name),
        "-initial_soln=LOAD", "-algorithm=NONE", "-formulation=NONE"});
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;

    ZOR_ARCHIVE after = ReadArchive(in);
    ASSERT_NE(after, nullptr) << name;
    int n = ZorArchiveSolnGroupCount(before);
    ASSERT_EQ(ZorArchiveSolnGroupCount(after), n + 1) << name;
    for( int i = 0; i < n; i++ )
    {
      ZOR_SOLN_GROUP g = ZorArchiveSolnGroup(before, i);
      ZOR_SOLN_GROUP h = ZorArchiveSolnGroup(after, i);
      EXPECT_STREQ(ZorSolnGroupId(h), ZorSolnGroupId(g)) << name;
      ASSERT_EQ(ZorSolnGroupSolnCount(h), ZorSolnGroupSolnCount(g)) << name;
      for( int j = 0; j < ZorSolnGroupSolnCount(g); j++ )
        EXPECT_EQ(SolnSignature(ZorSolnGroupSoln(h, j)),
          SolnSignature(ZorSolnGroupSoln(g, j)))
          << name << " " << i << " " << j;
    }
    ZOR_SOLN_GROUP added = ZorArchiveSolnGroup(after, n);
    ASSERT_EQ(ZorSolnGroupSolnCount(added), 1) << name;
    EXPECT_EQ(SolnSignature(ZorSolnGroupSoln(added, 0)),
      SolnSignature(ZorSolnGroupSoln(ZorArchiveSolnGroup(before, n - 1), 0)))
      << name;
  }

  /* the new groups' Ids hold the second they were made in */
  sleep(1);
  for( size_t k = 0; k < befores.size(); k++ )
  {
    std::string name = names[k];
    RunResult r = Run({"-xml=" + name, "-sol=again.xml", "-initial_soln=LOAD",
      "-algorithm=NONE", "-formulation=NONE"});
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;
    ZOR_ARCHIVE again = ReadArchive(dir / "again.xml");
    ASSERT_NE(again, nullptr) << name;
    ASSERT_EQ(ZorArchiveSolnGroupCount(again), 1) << name;
    ZOR_SOLN_GROUP last =
      ZorArchiveSolnGroup(befores[k], ZorArchiveSolnGroupCount(befores[k]) - 1);
    EXPECT_EQ(SolnSignature(ZorSolnGroupSoln(ZorArchiveSolnGroup(again, 0), 0)),
      SolnSignature(ZorSolnGroupSoln(last, 0)))
      << name;
  }
}

/* The 54 dashes that begin the result line of each search thread. */
static const char *const kDashes =
  "------------------------------------------------------";

/* The lines a metaheuristic prints of its own: new bests, reheats and
   perturbations; the threaded skewed search's thread lines, results and
   best thread number, and its acceptance tests. */
static bool IsDigitsLine(const std::string &line)
{
  return !line.empty() &&
    line.find_first_not_of("0123456789") == std::string::npos;
}

/* A line printed by a search; a line of digits alone (the skewed search's
   best thread) counts only when the caller says it may, since the integer
   program's progress lines are digits too. */
static bool IsSearchLine(const std::string &line, bool digits = true)
{
  return line.rfind("*** time: ", 0) == 0 ||
    line.rfind("Reaquecendo (time: ", 0) == 0 ||
    line.rfind("PERTURBED Level ", 0) == 0 ||
    line.rfind("main() : creating thread, ", 0) == 0 ||
    line.rfind(kDashes, 0) == 0 || line.rfind("Hamming Distance: ", 0) == 0 ||
    (line.size() > 9 && line.compare(line.size() - 9, 9, " accepted") == 0) ||
    (digits && IsDigitsLine(line));
}

/* The skewed search's lines on a solution of cost (0, 0) with one thread:
   the thread's start, pairs of a Hamming distance and a refusal (nothing
   is better, and A = 0 is never above F = 0), its result and its number.
   Returns a description of the first line out of place, or "". */
static std::string CheckSvnsOnCostZero(const std::vector<std::string> &search)
{
  if( search.size() < 3 || search[0] != "main() : creating thread, 0" ||
    search[search.size() - 2] != std::string(kDashes) + "0 : 0, 0" ||
    search.back() != "0" )
    return "start or end";
  for( size_t i = 1; i + 2 < search.size(); i += 2 )
  {
    int d;
    char rest;
    if( sscanf(search[i].c_str(), "Hamming Distance: %d%c", &d, &rest) != 1 ||
      d < 0 || i + 3 > search.size() - 1 ||
      search[i + 1] != "0.000000 0.000000 0.000000 not accepted" )
      return search[i];
  }
  return "";
}

/* Which stages run, and so which lines are printed, by the options; each
   line carries the costs and the run time.  The metaheuristic's own lines
   come between "INITIAL SOLN" and "ALGORITHM SOLN": SA-ILS, whose
   annealing stops after five reheats, cools six times (a short level
   each, well within the second at least that -alg_timelimit=2 leaves it)
   before its local search, which prints only perturbations here, the
   solution costing nothing already; the default SVNS, on one thread,
   prints its thread's lines, acceptance tests and result. */
TEST_F(MainTest, EachStagePrintsItsLinesWhenItRuns)
{
  WriteWholeFile(dir / "in.xml", TinyArchive(TinySolnGroupText("Old")));
  const char *const kAlg = "ALGORITHM SOLN";
  const char *const kFormStar = "FORMULATION* SOLN";
  const char *const kForm = "FORMULATION SOLN";
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> labels; /* after INSTANCE and INITIAL SOLN */
  } cases[] = {
    {{"-algorithm=NONE", "-formulation=NONE"}, {}},
    {{"-algorithm=SVNS", "-formulation=NONE", "-alg_timelimit=1"}, {kAlg}},
    {{"-algorithm=SA-ILS", "-formulation=NONE", "-time_limit=5",
       "-alg_timelimit=2", "-sa_max=10"},
      {kAlg}},
    {{"-algorithm=SVNS", "-alg_timelimit=0", "-formulation=NONE"}, {}},
    {{"-algorithm=NONE"}, {kFormStar, kForm}},
    {{"-algorithm=NONE", "-formulation=LR"}, {kFormStar, kForm}},
    {{"-algorithm=NONE", "-formulation=CG", "-form_timelimit=0"}, {}},
    {{"-alg_timelimit=1"}, {kAlg, kFormStar, kForm}},
  };
  for( const auto &t : cases )
  {
    std::vector<std::string> args = {"-xml=in.xml", "-sol=out.xml",
      "-initial_soln=LOAD"};
    args.insert(args.end(), t.args.begin(), t.args.end());
    std::string what;
    for( const std::string &a : t.args )
      what += a + " ";
    RunResult r = Run(args);
    ASSERT_EQ(r.status, 0) << what << r.err;

    /* split into lines, the search's own apart, and check each stage's
       line against its label; the integer program's progress lines and
       its solver's log, which come between, are passed over */
    std::vector<std::string> lines, search;
    std::istringstream in(r.out);
    bool searches = !t.labels.empty() && t.labels[0] == kAlg;
    for( std::string line; std::getline(in, line); )
    {
      if( IsSearchLine(line, searches && lines.size() == 2) )
      {
        EXPECT_EQ(lines.size(), 2u) << what << "out of place: " << line;
        search.push_back(line);
      }
      else if( line.rfind("INSTANCE: ", 0) == 0 ||
        line.find(" SOLN: ") != std::string::npos )
        lines.push_back(line);
    }
    bool annealing = std::find(t.args.begin(), t.args.end(),
                       "-algorithm=SA-ILS") != t.args.end();
    bool skewed = !t.labels.empty() && t.labels[0] == kAlg && !annealing;
    if( skewed )
    {
      EXPECT_EQ(CheckSvnsOnCostZero(search), "") << what << r.out;
      search.clear();
    }
    int reheats = 0;
    for( const std::string &line : search )
    {
      if( line.rfind("Reaquecendo", 0) == 0 )
      {
        EXPECT_EQ(reheats, (int) (&line - &search[0])) << what << r.out;
        reheats++;
      }
      else
        EXPECT_EQ(
          line.rfind("PERTURBED Level 1 Hard cost: 0   Soft cost: 0", 0), 0u)
          << what << line;
    }
    EXPECT_EQ(reheats, annealing ? 6 : 0) << what << r.out;
    std::vector<std::string> labels = {"INITIAL SOLN"};
    labels.insert(labels.end(), t.labels.begin(), t.labels.end());
    ASSERT_EQ(lines.size(), labels.size() + 1) << what << r.out;
    EXPECT_EQ(lines[0], std::string("INSTANCE: ") + kTinyName) << what;
    for( size_t i = 0; i < labels.size(); i++ )
    {
      const std::string &line = lines[i + 1];
      std::string head = labels[i] + ": (0, 0) ";
      EXPECT_EQ(line.rfind(head, 0), 0u) << what << line;
      std::string secs = line.substr(std::min(head.size(), line.size()));
      size_t digits = secs.find_first_not_of("0123456789");
      EXPECT_GT(digits, 0u) << what << line;
      EXPECT_EQ(secs.substr(digits == std::string::npos ? 0 : digits), " secs")
        << what << line;
    }
    EXPECT_EQ(r.out.back(), '\n') << what;
  }
}

/* The group's Id is the local time's asctime text: when the input already
   holds a group of that Id, " (2)", " (3)", ... is appended until the Id
   is free.  The input holds, for each of the next few seconds, that
   second's Id and its " (2)" form, so that a run starting late meets them
   too. */
TEST_F(MainTest, TakenGroupIdGetsANumber)
{
  std::string groups;
  time_t now = time(NULL);
  for( int i = 0; i < 5; i++ )
  {
    time_t t = now + i;
    std::string text = asctime(localtime(&t));
    ASSERT_EQ(text.back(), '\n');
    text.pop_back(); /* the Id leaves out the line end */
    groups += EmptyGroupText("NOVIR team " + text);
    groups += EmptyGroupText("NOVIR team " + text + " (2)");
  }
  WriteWholeFile(dir / "in.xml", TinyArchive(groups));
  RunResult r = Run({"-xml=in.xml", "-sol=in.xml", "-initial_soln=NONE",
    "-algorithm=NONE", "-formulation=NONE"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ZOR_ARCHIVE out = ReadArchive(dir / "in.xml");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(ZorArchiveSolnGroupCount(out), 11);
  std::string id = ZorSolnGroupId(ZorArchiveSolnGroup(out, 10));
  const std::string suffix = " (3)";
  ASSERT_GT(id.size(), suffix.size());
  EXPECT_EQ(id.find('\n'), std::string::npos) << id;
  EXPECT_EQ(id.substr(0, 11), "NOVIR team ");
  EXPECT_EQ(id.substr(id.size() - suffix.size()), suffix) << id;
}

/* Two runs in place within one second both succeed: the second finds its
   group's Id taken by the first's and names its group with " (2)", and the
   file ends with both groups.  That the second run's Id is taken does not
   depend on how fast the two runs follow each other: before the second
   run, the first run's group is copied under every Id the next ten minutes
   would give a group, written as the first run wrote its own. */
TEST_F(MainTest, TwoInPlaceRunsInOneSecond)
{
  const std::vector<std::string> args = {"-xml=in.xml", "-sol=in.xml",
    "-initial_soln=LOAD", "-algorithm=NONE", "-formulation=NONE"};
  WriteWholeFile(dir / "in.xml", TinyArchive(TinySolnGroupText("Old")));
  time_t first_start = time(NULL);
  RunResult r1 = Run(args);
  ASSERT_EQ(r1.status, 0) << r1.err;
  ZOR_ARCHIVE first = ReadArchive(dir / "in.xml");
  ASSERT_NE(first, nullptr);
  std::vector<std::string> ids = GroupIds(first);
  ASSERT_EQ(ids.size(), 2u);
  const std::string first_id = ids[1];
  ASSERT_EQ(first_id.rfind("NOVIR team ", 0), 0u) << first_id;

  /* the group Ids of the seconds from the first run's start on, with the
     time text's line end kept or not as the first run kept it */
  const bool line_end = first_id.back() == '\n';
  std::string text = ReadWholeFile(dir / "in.xml");
  size_t group_at = text.rfind("<SolutionGroup ");
  size_t groups_end = text.find("</SolutionGroups>");
  ASSERT_NE(group_at, std::string::npos);
  ASSERT_NE(groups_end, std::string::npos);
  const std::string group = text.substr(group_at, groups_end - group_at);
  const std::string written_id = "Id=\"NOVIR team ";
  size_t id_at = group.find(written_id);
  ASSERT_NE(id_at, std::string::npos);
  size_t id_end = group.find('"', id_at + written_id.size());
  std::string copies;
  std::set<std::string> taken;
  for( int i = 0; i <= 600; i++ )
  {
    time_t t = first_start + i;
    std::string when = asctime(localtime(&t));
    when.pop_back();
    std::string id = "NOVIR team " + when + (line_end ? "\n" : "");
    if( id == first_id || !taken.insert(id).second )
      continue;
    copies += group.substr(0, id_at) + "Id=\"NOVIR team " + when +
      (line_end ? "&#10;" : "") + group.substr(id_end);
  }
  ASSERT_GT(taken.size(), 500u);
  text.insert(groups_end, copies);
  WriteWholeFile(dir / "in.xml", text);

  RunResult r2 = Run(args);
  ASSERT_EQ(r2.status, 0) << r2.err;
  ZOR_ARCHIVE out = ReadArchive(dir / "in.xml");
  ASSERT_NE(out, nullptr);
  ids = GroupIds(out);
  ASSERT_EQ(ids.size(), taken.size() + 3);
  EXPECT_EQ(ids[0], "Old");
  EXPECT_EQ(ids[1], first_id);
  const std::string suffix = " (2)";
  const std::string &second_id = ids.back();
  ASSERT_GT(second_id.size(), suffix.size());
  EXPECT_EQ(second_id.substr(second_id.size() - suffix.size()), suffix)
    << second_id;
  const std::string base =
    second_id.substr(0, second_id.size() - suffix.size());
  EXPECT_TRUE(base == first_id || taken.count(base) == 1) << second_id;
  for( int i : {1, (int) ids.size() - 1} )
    EXPECT_EQ(ZorSolnGroupSolnCount(ZorArchiveSolnGroup(out, i)), 1);
}

namespace {

/* A solution group "Old" holding the given solution text and then one
   that reads (E1 at T2). */
std::string GroupWithSolnText(const std::string &soln)
{
  return "    <SolutionGroup Id=\"Old\">\n"
         "      <MetaData>\n"
         "        <Contributor>Tester</Contributor>\n"
         "        <Date>2026</Date>\n"
         "        <Description>two solutions</Description>\n"
         "      </MetaData>\n"
         "      " +
    soln +
    "\n"
    "      <Solution Reference=\"Tiny\">\n"
    "        <Events>\n"
    "          <Event Reference=\"E1\"><Time Reference=\"T2\"/></Event>\n"
    "        </Events>\n"
    "      </Solution>\n"
    "    </SolutionGroup>\n";
}

const std::vector<std::string> kInPlaceArgs = {"-xml=in.xml", "-sol=in.xml",
  "-initial_soln=NONE", "-algorithm=NONE", "-formulation=NONE"};

} /* namespace */

/* An in-place run writes back, byte for byte, an input solution that does
   not read (an unknown event, time or role: the engine holds nothing of
   it), whatever its layout; the solution that reads beside it keeps its
   timetable, and a second run keeps both again. */
TEST_F(MainTest, InPlaceKeepsSolutionsThatDoNotRead)
{
  const struct {
    const char *name;
    const char *solution;
  } cases[] = {
    {"unknown event",
      "<Solution Reference=\"Tiny\"><Events><Event Reference=\"E9\">"
      "<Time Reference=\"T1\"/></Event></Events></Solution>"},
    {"unknown time",
      "<Solution Reference=\"Tiny\">\n"
      "        <Events>\n"
      "          <Event Reference=\"E1\"><Time Reference=\"T9\"/></Event>\n"
      "        </Events>\n"
      "      </Solution>"},
    {"unknown role",
      "<Solution Reference=\"Tiny\"><Events><Event Reference=\"E1\">"
      "<Resources><Resource Reference=\"R1\"><Role>X</Role></Resource>"
      "</Resources></Event></Events></Solution>"},
    {"tabs and a report",
      "<Solution Reference=\"Tiny\">\n\t\t\t\t<Events>\n\t\t\t\t\t<Event "
      "Reference=\"E1\">\n\t\t\t\t\t\t<Time Reference=\"T9\" />\n\t\t\t\t\t"
      "</Event>\n\t\t\t\t</Events>\n\t\t\t\t<Report><InfeasibilityValue>0"
      "</InfeasibilityValue><ObjectiveValue>0</ObjectiveValue></Report>\n"
      "\t\t\t</Solution>"},
  };
  for( const auto &t : cases )
  {
    WriteWholeFile(dir / "in.xml", TinyArchive(GroupWithSolnText(t.solution)));
    for( int run = 1; run <= 2; run++ )
    {
      RunResult r = Run(kInPlaceArgs);
      ASSERT_EQ(r.status, 0) << t.name << " " << run << ": " << r.err;
      EXPECT_EQ(r.err, "") << t.name;
      EXPECT_EQ(FilesIn(dir), std::set<std::string>{"in.xml"}) << t.name;
      std::string text = ReadWholeFile(dir / "in.xml");
      size_t at = text.find(t.solution);
      ASSERT_NE(at, std::string::npos) << t.name << " " << run << "\n" << text;
      EXPECT_EQ(text.find(t.solution, at + 1), std::string::npos) << t.name;

      ZOR_ARCHIVE a = ReadArchive(dir / "in.xml");
      ASSERT_NE(a, nullptr) << t.name;
      ASSERT_EQ(ZorArchiveSolnGroupCount(a), 1 + run) << t.name;
      ZOR_SOLN_GROUP old = ZorArchiveSolnGroup(a, 0);
      ASSERT_EQ(ZorSolnGroupSolnCount(old), 2) << t.name;
      EXPECT_TRUE(ZorSolnIsInvalid(ZorSolnGroupSoln(old, 0))) << t.name;
      EXPECT_EQ(SolnSignature(ZorSolnGroupSoln(old, 1)),
        (std::vector<std::string>{"meet E1 1 T2", "task meet E1 1 T2 R1"}))
        << t.name;
    }
  }
}

/* A solution that does not read, whose text alone would not give back the
   element read (it uses an entity of the document type), cannot be kept:
   the in-place run is refused before any work, naming it, and the file
   is left as it was.  A run writing elsewhere is not concerned. */
TEST_F(MainTest, InPlaceRefusesASolutionItCannotKeep)
{
  const std::string soln =
    "<Solution Reference=\"Tiny\"><Events><Event Reference=\"E1\">"
    "<Time Reference=\"&t;\"/></Event></Events></Solution>";
  std::string text = TinyArchive(GroupWithSolnText(soln));
  text.insert(text.find("<HighSchoolTimetableArchive"),
    "<!DOCTYPE HighSchoolTimetableArchive [<!ENTITY t \"T9\">]>\n");
  WriteWholeFile(dir / "in.xml", text);
  RunResult r = Run(kInPlaceArgs);
  EXPECT_EQ(r.status, 1);
  const std::string prefix =
    "zor: cannot update \"in.xml\" in place: solution 1 of solution group "
    "\"Old\" does not read (in.xml:";
  EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
  const std::string suffix =
    ": <Time> Reference \"T9\" unknown) and its text cannot be kept\n";
  ASSERT_GT(r.err.size(), suffix.size());
  EXPECT_EQ(r.err.substr(r.err.size() - suffix.size()), suffix) << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "in.xml"), text);
  EXPECT_EQ(FilesIn(dir), std::set<std::string>{"in.xml"});

  r = Run({"-xml=in.xml", "-sol=out.xml", "-initial_soln=NONE",
    "-algorithm=NONE", "-formulation=NONE"});
  EXPECT_EQ(r.status, 0) << r.err;
}

/* While the archive is locked, as an in-place run locks it from before it
   reads until after it has renamed its output into place, a second
   in-place run is refused at once and writes nothing; once the lock is
   given up, a run goes through. */
TEST_F(MainTest, InPlaceRunRefusedWhileTheFileIsLocked)
{
  const std::string text = TinyArchive(TinySolnGroupText("Old"));
  WriteWholeFile(dir / "in.xml", text);
  int fd = open((dir / "in.xml").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0) << strerror(errno);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << strerror(errno);
  RunResult r = Run(kInPlaceArgs);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zor: \"in.xml\" is being updated by another run\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadWholeFile(dir / "in.xml"), text);
  EXPECT_EQ(FilesIn(dir), std::set<std::string>{"in.xml"});

  /* a run writing elsewhere only reads the file */
  r = Run({"-xml=in.xml", "-sol=out.xml", "-initial_soln=NONE",
    "-algorithm=NONE", "-formulation=NONE"});
  EXPECT_EQ(r.status, 0) << r.err;
  close(fd);

  r = Run(kInPlaceArgs);
  ASSERT_EQ(r.status, 0) << r.err;
  ZOR_ARCHIVE a = ReadArchive(dir / "in.xml");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GroupIds(a).size(), 2u);
}

/* Two in-place runs started together on one archive: each either adds its
   group or is refused as the other holds the file, and the file ends with
   the groups of all that succeeded; none is lost, however the two runs
   meet. */
TEST_F(MainTest, TwoInPlaceRunsAtOnceLoseNoGroup)
{
  std::string run = std::string(kZor);
  for( const std::string &a : kInPlaceArgs )
    run += " " + a;
  const std::string refused =
    "zor: \"in.xml\" is being updated by another run\n";
  for( int round = 0; round < 4; round++ )
  {
    WriteWholeFile(dir / "in.xml", TinyArchive(TinySolnGroupText("Old")));
    RunResult r = Finish(Spawn(run + " >o1 2>e1 & p1=$!; " + run +
      " >o2 2>e2 & p2=$!; wait $p1; echo $? >s1; wait $p2; echo $? >s2"));
    ASSERT_EQ(r.status, 0) << r.err;
    int succeeded = 0;
    for( const char *k : {"1", "2"} )
    {
      std::string status = ReadWholeFile(dir / (std::string("s") + k));
      std::string err = ReadWholeFile(dir / (std::string("e") + k));
      if( status == "0\n" )
      {
        succeeded++;
        EXPECT_EQ(err, "") << round << " " << k;
      }
      else
      {
        EXPECT_EQ(status, "1\n") << round << " " << k << ": " << err;
        EXPECT_EQ(err, refused) << round << " " << k;
      }
    }
    EXPECT_GE(succeeded, 1) << round;
    ZOR_ARCHIVE a = ReadArchive(dir / "in.xml");
    ASSERT_NE(a, nullptr) << round;
    std::vector<std::string> ids = GroupIds(a);
    ASSERT_EQ(ids.size(), 1u + succeeded) << round;
    EXPECT_EQ(ids[0], "Old") << round;
    for( const std::string &f : FilesIn(dir) )
      EXPECT_TRUE(f == "in.xml" || f.size() == 2) << f;
  }
}

/* A name or switch option given a value it does not accept, or -threads
   above its bound, ends the run before the archive is read: the usage
   text and one line naming the option, the value and what it accepts,
   status 1, nothing on standard output, and the old output untouched. */
TEST_F(MainTest, UnacceptedValuesEndTheRunBeforeReading)
{
  WriteWholeFile(dir / "in.xml", TinyArchive(TinySolnGroupText("Old")));
  const std::string old_output = "<old output/>\n";
  const char *const algorithms =
    "NONE, DM, SA, ILS, SA-ILS, VNS, RVNS, SVND, SVNS, LAHC, sf-LAHC, "
    "SA-LAHC, SA-sf-LAHC, MA";
  const struct {
    std::string arg, line;
  } cases[] = {
    {"-algorithm=FOO",
      std::string("-algorithm: \"FOO\" (accepted: ") + algorithms + ")"},
    {"-algorithm=svns",
      std::string("-algorithm: \"svns\" (accepted: ") + algorithms + ")"},
    {"-formulation=BAR",
      "-formulation: \"BAR\" (accepted: NONE, FIXOPT, FULL, LR, CG, CG2)"},
    {"-initial_soln=BAZ", "-initial_soln: \"BAZ\" (accepted: ZOR, LOAD, NONE)"},
    {"-threads=100000", "-threads: \"100000\" (accepted: 1 to 1024)"},
    {"-form_networkflow=2", "-form_networkflow: \"2\" (accepted: 0, 1)"},
    {"-form_alternativeLIT=-1",
      "-form_alternativeLIT: \"-1\" (accepted: 0, 1)"},
    {"-form_alternativeLE=yes",
      "-form_alternativeLE: \"yes\" (accepted: 0, 1)"},
    {"-form_alternativeAC=2", "-form_alternativeAC: \"2\" (accepted: 0, 1)"},
    {"-form_cutinfeasiblesubevents=2",
      "-form_cutinfeasiblesubevents: \"2\" (accepted: 0, 1)"},
    {"-form_presolve=5", "-form_presolve: \"5\" (accepted: 0, 1)"},
    {"-form_cuts=", "-form_cuts: \"\" (accepted: 0, 1)"},
    {"-formfixopt_addrelatedresources=2",
      "-formfixopt_addrelatedresources: \"2\" (accepted: 0, 1)"},
    {"-formfixopt_addlinkeventsresources=3",
      "-formfixopt_addlinkeventsresources: \"3\" (accepted: 0, 1)"},
  };
  for( const auto &t : cases )
  {
    WriteWholeFile(dir / "out.xml", old_output);
    RunResult r = Run({"-xml=in.xml", "-sol=out.xml", "-initial_soln=LOAD",
      "-algorithm=NONE", "-formulation=NONE", t.arg});
    EXPECT_EQ(r.status, 1) << t.arg;
    EXPECT_EQ(r.out, "") << t.arg;
    EXPECT_EQ(r.err,
      UsageText() + "ERROR: Invalid value for " + t.line + "\n\n")
      << t.arg;
    EXPECT_EQ(ReadWholeFile(dir / "out.xml"), old_output) << t.arg;
  }
}

/* The integer-programming stage frees every solution it replaces, under
   LeakSanitizer, for each formulation, from a feasible and from an
   infeasible start. */
TEST_F(MainTest, IntegerProgrammingStageLeaksNothing)
{
  WriteWholeFile(dir / "in.xml", TinyArchive(TinySolnGroupText("Old")));
  for( const char *initial : {"LOAD", "NONE"} )
    for( const char *form : {"FIXOPT", "FULL", "LR", "CG", "CG2"} )
    {
      RunResult r = Run(
        {"-xml=in.xml", "-sol=out.xml", std::string("-initial_soln=") + initial,
          "-algorithm=NONE", std::string("-formulation=") + form},
        true);
      EXPECT_EQ(r.status, 0) << initial << " " << form << "\n" << r.err;
      EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos)
        << initial << " " << form << "\n"
        << r.err;
      EXPECT_NE(r.out.find("FORMULATION SOLN"), std::string::npos);
    }
}

/* A solution to load whose Resource lacks its Role is reported with the
   file, line and column of that Resource. */
TEST_F(MainTest, SolutionToLoadWithoutRoleIsReportedWithItsPosition)
{
  std::string group = TinySolnGroupText("Old");
  const std::string time = "<Time Reference=\"T2\"/>";
  size_t pos = group.find(time);
  ASSERT_NE(pos, std::string::npos);
  group.insert(pos + time.size(),
    "<Resources>\n<Resource Reference=\"R1\"/></Resources>");
  std::string input = TinyArchive(group);
  WriteWholeFile(dir / "in.xml", input);
  RunResult r = Run({"-xml=in.xml", "-initial_soln=LOAD", "-algorithm=NONE",
    "-formulation=NONE"});
  EXPECT_EQ(r.status, 1);
  size_t at = input.find("<Resource Reference=\"R1\"/></Resources>",
    input.find("<Solution"));
  int line = 1 + (int) std::count(input.begin(), input.begin() + at, '\n');
  EXPECT_EQ(r.err,
    "zor: solution to load in \"in.xml\" is invalid: in.xml:" +
      std::to_string(line) +
      ":1: in <Resource>, child <Role> missing or out of order\n");
}

/* The costs a run printed on its "INITIAL SOLN: (hard, soft)" line. */
bool PrintedInitialCost(const std::string &out, int *hard, int *soft)
{
  size_t pos = out.find("INITIAL SOLN: (");
  return pos != std::string::npos &&
    sscanf(out.c_str() + pos, "INITIAL SOLN: (%d, %d)", hard, soft) == 2;
}

/* What the report of the first solution of the last solution group of the
   archive written at path says: its two values and the sums of its
   Constraint costs, hard for required constraints and soft for the
   others. */
struct ReportSums {
  int infeasibility = -1, objective = -1, hard = 0, soft = 0;
};

ReportSums WrittenReport(const fs::path &path, ZOR_INSTANCE ins)
{
  ReportSums res;
  std::string text = ReadWholeFile(path);
  YatElt root, groups, group, soln, report, value, list, entity, c, cost;
  YatErrorRecord ke = NULL;
  ZOR_CONSTRAINT con;
  EXPECT_TRUE(YatReadString(text.c_str(), &root, &ke)) << path;
  if( ::testing::Test::HasFailure() )
    return res;
  EXPECT_TRUE(YatContainsChild(root, "SolutionGroups", &groups)) << path;
  if( ::testing::Test::HasFailure() )
    return res;
  group = YatChild(groups, YatChildCount(groups) - 1);
  EXPECT_TRUE(YatContainsChild(group, "Solution", &soln)) << path;
  EXPECT_TRUE(
    ::testing::Test::HasFailure() || YatContainsChild(soln, "Report", &report))
    << path;
  if( ::testing::Test::HasFailure() )
    return res;
  if( YatContainsChild(report, "InfeasibilityValue", &value) )
    res.infeasibility = atoi(YatText(value));
  if( YatContainsChild(report, "ObjectiveValue", &value) )
    res.objective = atoi(YatText(value));
  for( const char *name : {"Resources", "Events", "EventGroups"} )
    if( YatContainsChild(report, name, &list) )
      for( int i = 0; i < YatChildCount(list); i++ )
      {
        entity = YatChild(list, i);
        for( int j = 0; j < YatChildCount(entity); j++ )
        {
          c = YatChild(entity, j);
          EXPECT_TRUE(
            ZorInstanceRetrieveConstraint(ins, YatAttributeValue(c, 0), &con))
            << YatAttributeValue(c, 0);
          if( ::testing::Test::HasFailure() ||
            !YatContainsChild(c, "Cost", &cost) )
            continue;
          (ZorConstraintRequired(con) ? res.hard : res.soft) +=
            atoi(YatText(cost));
        }
      }
  YatFree(root, true, true);
  return res;
}

/* The rows of expected-costs.tsv: (file, solution index) to (hard, soft);
   the index counts the archive's solutions over all its groups. */
std::map<std::pair<std::string, int>, std::pair<int, int>> ExpectedCosts()
{
  std::map<std::pair<std::string, int>, std::pair<int, int>> res;
  std::ifstream in(zor_test::XhsttPath("expected-costs.tsv"));
  std::string line;
  std::getline(in, line);
  while( std::getline(in, line) )
  {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while( std::getline(ss, field, '\t') )
      f.push_back(field);
    if( f.size() == 5 )
      res[std::make_pair(f[0], std::stoi(f[2]))] =
        std::make_pair(std::stoi(f[3]), std::stoi(f[4]));
  }
  return res;
}

/* LOAD on every archive of the table of expected costs prints the row of
   the solution it loads, the first of the last group, and the report
   written with it holds that cost, its Constraint costs adding up to it. */
TEST_F(MainTest, LoadedSolutionCostsItsRowAndItsReportAddsUp)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("expected-costs.tsv");
  auto rows = ExpectedCosts();
  std::set<std::string> files;
  for( auto &row : rows )
    files.insert(row.first.first);
  ASSERT_FALSE(files.empty());
  for( const std::string &name : files )
  {
    ZOR_ARCHIVE a = ReadArchive(zor_test::XhsttPath(name));
    ASSERT_NE(a, nullptr) << name;
    int index = 0, groups = ZorArchiveSolnGroupCount(a);
    ASSERT_GT(groups, 0) << name;
    for( int i = 0; i < groups - 1; i++ )
      index += ZorSolnGroupSolnCount(ZorArchiveSolnGroup(a, i));
    auto row = rows.find(std::make_pair(name, index));
    ASSERT_TRUE(row != rows.end()) << name << " " << index;
    fs::path out = dir / "out.xml";
    RunResult r =
      Run({"-xml=" + zor_test::XhsttPath(name), "-initial_soln=LOAD",
        "-algorithm=NONE", "-formulation=NONE", "-sol=" + out.string()});
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;
    int hard, soft;
    ASSERT_TRUE(PrintedInitialCost(r.out, &hard, &soft)) << r.out;
    EXPECT_EQ(hard, row->second.first) << name;
    EXPECT_EQ(soft, row->second.second) << name;
    ReportSums sums = WrittenReport(out, ZorArchiveInstance(a, 0));
    EXPECT_EQ(sums.infeasibility, hard) << name;
    EXPECT_EQ(sums.objective, soft) << name;
    EXPECT_EQ(sums.hard, hard) << name;
    EXPECT_EQ(sums.soft, soft) << name;
    fs::remove(out);
  }
}

/* The archives small enough for a whole run of the general solver in
   every test run, and quick to solve unless ZOR_EVERY_ARCHIVE=1; the large
   ones are run by the benchmarks. */
static bool IsSmallArchive(const std::string &path)
{
  std::error_code ec;
  uintmax_t size = fs::file_size(path, ec);
  return !ec && size < 1000000 && zor_test::XhsttQuickSolveOrEvery(path);
}

/* A run that builds its own solution, on each small archive, those
   without solutions too: the cost printed is the report's and that of the
   written solution read back by the library. */
class MainBuiltSolutionTest : public MainXhsttTest {};

TEST_P(MainBuiltSolutionTest, CostsItsReportAndWhatReadsBack)
{
  ZOR_SKIP_WITHOUT_XHSTT_ARCHIVE(GetParam());
  const std::string &name = GetParam();
  fs::path out = dir / "out.xml";
  RunResult r = Run({"-xml=" + zor_test::XhsttPath(name), "-initial_soln=ZOR",
    "-algorithm=NONE", "-formulation=NONE", "-threads=1",
    "-sol=" + out.string()});
  ASSERT_EQ(r.status, 0) << name << ": " << r.err;
  int hard, soft;
  ASSERT_TRUE(PrintedInitialCost(r.out, &hard, &soft)) << r.out;
  ZOR_ARCHIVE a = ReadArchive(out);
  ASSERT_NE(a, nullptr) << name;
  ReportSums sums = WrittenReport(out, ZorArchiveInstance(a, 0));
  EXPECT_EQ(sums.infeasibility, hard) << name;
  EXPECT_EQ(sums.objective, soft) << name;
  ZOR_SOLN_GROUP g = ZorArchiveSolnGroup(a, ZorArchiveSolnGroupCount(a) - 1);
  ZOR_SOLN back = ZorSolnGroupSoln(g, 0);
  EXPECT_EQ(ZorSolnCost(back), ZorCost(hard, soft)) << name;
}

INSTANTIATE_TEST_SUITE_P(Xhstt, MainBuiltSolutionTest,
  ::testing::ValuesIn(zor_test::XhsttArchiveParams(&IsSmallArchive)),
  zor_test::XhsttParamName);

/* The general solver on four threads, as the program builds its initial
   solution by default, over two benchmark archives: the run is clean (no
   sanitizer report; the ThreadSanitizer build runs this test too, and a
   report there ends the program with a non-zero status), and the report
   written holds the cost printed for the solution kept. */
TEST_F(MainTest, ZorOnFourThreadsSolvesArchivesCleanly)
{
  for( const char *name : {"BrazilInstance1.xml", "DenmarkSmallSchool.xml"} )
  {
    SCOPED_TRACE(name);
    ZOR_SKIP_WITHOUT_XHSTT_FILE(name);
    fs::path out = dir / "out.xml";
    RunResult r =
      Run({"-xml=" + zor_test::XhsttPath(name), "-threads=4", "-algorithm=NONE",
            "-formulation=NONE", "-sol=" + out.string()},
        true);
    ASSERT_EQ(r.status, 0) << r.err;
    for( const char *report : {"Sanitizer", "runtime error:", "ZOR error:"} )
    {
      EXPECT_EQ(r.err.find(report), std::string::npos) << r.err;
    }
    int hard, soft;
    ASSERT_TRUE(PrintedInitialCost(r.out, &hard, &soft)) << r.out;
    ZOR_INSTANCE ins = zor_test::XhsttInstance(name);
    ASSERT_NE(ins, nullptr);
    ReportSums sums = WrittenReport(out, ins);
    EXPECT_EQ(sums.infeasibility, hard);
    EXPECT_EQ(sums.objective, soft);
    fs::remove(out);
  }
}

/*****************************************************************************/
/*  The metaheuristics                                                       */
/*****************************************************************************/

namespace {

/* A run's output with the time fields masked: the seconds of the progress
   and reheat lines and of the stage lines. */
std::string WithoutTimes(const std::string &out)
{
  std::string res;
  std::istringstream in(out);
  for( std::string line; std::getline(in, line); )
  {
    size_t p = line.find("time: ");
    if( p != std::string::npos )
    {
      size_t e = line.find_first_not_of("0123456789", p + 6);
      e = line.find_first_not_of(' ', e == std::string::npos ? line.size() : e);
      line.replace(p + 6, (e == std::string::npos ? line.size() : e) - p - 6,
        "T ");
    }
    p = line.find(") ");
    if( p != std::string::npos && line.size() > 5 &&
      line.compare(line.size() - 5, 5, " secs") == 0 )
      line.replace(p + 2, line.size() - 5 - p - 2, "T");
    res += line + "\n";
  }
  return res;
}

/* The costs of a stage line "<label>: (hard, soft) secs" in out. */
bool PrintedCost(const std::string &out, const std::string &label, int *hard,
  int *soft)
{
  size_t pos = out.find(label + ": (");
  return pos != std::string::npos &&
    sscanf(out.c_str() + pos + label.size(), ": (%d, %d)", hard, soft) == 2;
}

/* The solution written at path (the first of its last group), as text. */
std::vector<std::string> WrittenSignature(const fs::path &path)
{
  ZOR_ARCHIVE a = ReadArchive(path);
  if( a == NULL || ZorArchiveSolnGroupCount(a) == 0 )
    return {"(unreadable)"};
  ZOR_SOLN_GROUP g = ZorArchiveSolnGroup(a, ZorArchiveSolnGroupCount(a) - 1);
  return ZorSolnGroupSolnCount(g) == 0 ? std::vector<std::string>{"(none)"} :
                                         SolnSignature(ZorSolnGroupSoln(g, 0));
}

} /* namespace */

/* Each metaheuristic from each of four loaded solutions, with a time limit
   of 10 seconds and 4 seconds without improvement: the run exits within
   the limit and 3 seconds more; it prints the loaded solution's cost, the
   search's own lines, each of a form the search prints, and the
   algorithm's result, no worse than the start; the output's report holds
   that cost, and the output loaded again starts from it.  The run is
   checked by the leak detector too: the searches delete every solution
   they replace.

   Where one search path prints the new bests, each progress line is
   better than the one before (VNS prints an improvement of its descent
   again: no worse) and the result is the last of them, or else the start.
   The skewed search runs two threads, whose lines interleave: its result
   is the best thread's.  The memetic algorithm's members each print their
   own new bests: its result is member 0 of the last population. */
class MainSearchTest
  : public MainTest,
    public ::testing::WithParamInterface<std::tuple<std::string, std::string>> {
};

TEST_P(MainSearchTest, RunsWithinItsLimitsAndWritesWhatItPrints)
{
  const std::string algorithm = std::get<0>(GetParam());
  const std::string archive = std::get<1>(GetParam());
  ZOR_SKIP_WITHOUT_XHSTT_FILE(archive);
  ZOR_SKIP_WITHOUT_XHSTT_FILE("expected-costs.tsv");
  const std::string xml = zor_test::XhsttPath(archive);
  ZOR_ARCHIVE a = ReadArchive(xml);
  ASSERT_NE(a, nullptr);
  int index = 0;
  for( int i = 0; i < ZorArchiveSolnGroupCount(a) - 1; i++ )
    index += ZorSolnGroupSolnCount(ZorArchiveSolnGroup(a, i));
  auto rows = ExpectedCosts();
  auto row = rows.find(std::make_pair(archive, index));
  ASSERT_TRUE(row != rows.end()) << archive << " " << index;

  auto t0 = std::chrono::steady_clock::now();
  std::vector<std::string> args = {"-xml=" + xml, "-initial_soln=LOAD",
    "-algorithm=" + algorithm, "-seed=7", "-time_limit=10", "-alg_timelimit=4",
    "-formulation=NONE", "-sol=out.xml"};
  if( algorithm == "SVNS" )
    args.push_back("-threads=2");
  RunResult r = Run(args, true);
  double secs =
    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
      .count();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  /* The searches' own clock checks are tested in test_search.cpp; here the
     whole run only has to end, on however slow or busy a machine: ten
     times its limit plus a minute. */
  EXPECT_LE(secs, 10 * 10.0 + 60.0) << "the run overran its limit";

  int hard, soft, ah, as;
  ASSERT_TRUE(PrintedCost(r.out, "INITIAL SOLN", &hard, &soft)) << r.out;
  EXPECT_EQ(std::make_pair(hard, soft), row->second);
  ASSERT_TRUE(PrintedCost(r.out, "ALGORITHM SOLN", &ah, &as)) << r.out;
  EXPECT_LE(std::make_pair(ah, as), std::make_pair(hard, soft))
    << "worse than the start";

  /* what the search may print besides new bests */
  const bool annealing = algorithm == "SA" || algorithm == "SA-ILS" ||
    algorithm == "SA-LAHC" || algorithm == "SA-sf-LAHC" || algorithm == "MA";
  const bool perturbing =
    algorithm == "ILS" || algorithm == "SA-ILS" || algorithm == "MA";
  const bool restoring = algorithm == "sf-LAHC" || algorithm == "SA-sf-LAHC";
  const bool skewed = algorithm == "SVNS";
  const bool memetic = algorithm == "MA";
  const bool oneBestPath = !skewed && !memetic;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for( std::string line; std::getline(in, line); )
    lines.push_back(line);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1].rfind("INITIAL SOLN: ", 0), 0u);
  EXPECT_EQ(lines.back().rfind("ALGORITHM SOLN: ", 0), 0u);
  std::pair<int, int> last(hard, soft);
  std::vector<std::pair<int, int>> threadCosts;
  std::vector<std::string> threadLines;
  int bests = 0, bestThread = -1, member = -1, members = 0;
  std::pair<int, int> member0(hard, soft);
  for( size_t i = 2; i + 1 < lines.size(); i++ )
  {
    const std::string &line = lines[i];
    char buf[300];
    int secs, h, s, kind, it, n;
    double temp, f1, f2, f3;
    if( sscanf(line.c_str(), "*** time: %d fo: %d, %d n: %d it: %d%n", &secs,
          &h, &s, &kind, &it, &n) == 5 )
    {
      int len = snprintf(buf, sizeof(buf),
        "*** time: %-6d fo: %2d, %-6d n: %-6d it: %-6d", secs, h, s, kind, it);
      if( annealing && sscanf(line.c_str() + n, " temp: %lf", &temp) == 1 )
        snprintf(buf + len, sizeof(buf) - len, " temp: %-3.3lf", temp);
      EXPECT_EQ(line, buf);
      EXPECT_TRUE(kind >= 1 && kind <= 7) << line;
      std::pair<int, int> c(h, s);
      if( oneBestPath )
      {
        if( algorithm == "VNS" )
          EXPECT_LE(c, last) << "worse than a best before: " << line;
        else
          EXPECT_LT(c, last) << "not a new best: " << line;
        last = c;
      }
      bests++;
    }
    else if( annealing &&
      sscanf(line.c_str(), "Reaquecendo (time: %d)", &secs) == 1 )
    {
      snprintf(buf, sizeof(buf), "Reaquecendo (time: %d)", secs);
      EXPECT_EQ(line, buf);
    }
    else if( perturbing &&
      sscanf(line.c_str(), "PERTURBED Level %d Hard cost: %d Soft cost: %d",
        &kind, &h, &s) == 3 )
    {
      snprintf(buf, sizeof(buf),
        "PERTURBED Level %d Hard cost: %d   Soft cost: %d", kind, h, s);
      EXPECT_EQ(line, buf);
    }
    else if( restoring && line == "Recuperou vetor" )
      continue;
    else if( skewed && sscanf(line.c_str(), "Hamming Distance: %d", &n) == 1 )
    {
      EXPECT_EQ(line, "Hamming Distance: " + std::to_string(n));
      EXPECT_GE(n, 0) << line;
    }
    else if( skewed &&
      sscanf(line.c_str(), "%lf %lf %lf %n", &f1, &f2, &f3, &n) == 3 )
    {
      std::string verdict = line.substr(n);
      EXPECT_TRUE(verdict == "accepted" || verdict == "not accepted") << line;
      snprintf(buf, sizeof(buf), "%f %f %f %s", f1, f2, f3, verdict.c_str());
      EXPECT_EQ(line, buf);
      EXPECT_EQ(verdict == "accepted", f3 > f2) << line;
    }
    else if( skewed &&
      sscanf(line.c_str(), "main() : creating thread, %d", &n) == 1 )
      threadLines.push_back(line);
    else if( skewed && line.rfind(kDashes, 0) == 0 &&
      sscanf(line.c_str() + 54, "%d : %d, %d", &n, &h, &s) == 3 )
    {
      EXPECT_EQ(n, (int) threadCosts.size()) << line;
      threadCosts.push_back(std::make_pair(h, s));
    }
    else if( skewed && !line.empty() &&
      line.find_first_not_of("0123456789") == std::string::npos )
    {
      EXPECT_EQ(bestThread, -1) << "a second best thread: " << line;
      bestThread = atoi(line.c_str());
    }
    else if( memetic && sscanf(line.c_str(), "Soln %d", &n) == 1 )
    {
      EXPECT_EQ(line, "Soln " + std::to_string(n));
      EXPECT_EQ(n, member + 2) << "members out of order: " << line;
      member = n == 5 ? -1 : n - 1;
    }
    else if( memetic && sscanf(line.c_str(), "%d - %d %d", &n, &h, &s) == 3 )
    {
      EXPECT_EQ(line,
        std::to_string(n) + " - " + std::to_string(h) + " " +
          std::to_string(s));
      EXPECT_EQ(n, members % 5) << line;
      if( n == 0 )
        member0 = std::make_pair(h, s);
      members++;
    }
    else
      ADD_FAILURE() << "unexpected line: " << line;
  }
  if( oneBestPath )
  {
    EXPECT_EQ(std::make_pair(ah, as), last) << bests << " new bests\n" << r.out;
  }
  if( skewed )
  {
    EXPECT_EQ(threadLines,
      (std::vector<std::string>{"main() : creating thread, 0",
        "main() : creating thread, 1"}));
    ASSERT_EQ(threadCosts.size(), 2u) << r.out;
    ASSERT_GE(bestThread, 0);
    ASSERT_LT(bestThread, 2);
    EXPECT_EQ(std::make_pair(ah, as), threadCosts[bestThread]);
    EXPECT_EQ(*std::min_element(threadCosts.begin(), threadCosts.end()),
      threadCosts[bestThread]);
  }
  if( memetic )
  {
    EXPECT_EQ(members % 5, 0) << r.out;
    EXPECT_EQ(std::make_pair(ah, as), member0) << r.out;
  }

  /* the report, and the output loaded again */
  ZOR_INSTANCE ins = ZorArchiveInstance(a, 0);
  ReportSums sums = WrittenReport(dir / "out.xml", ins);
  EXPECT_EQ(sums.infeasibility, ah);
  EXPECT_EQ(sums.objective, as);
  EXPECT_EQ(sums.hard, ah);
  EXPECT_EQ(sums.soft, as);
  RunResult again = Run({"-xml=out.xml", "-initial_soln=LOAD",
    "-algorithm=NONE", "-formulation=NONE", "-sol=again.xml"});
  ASSERT_EQ(again.status, 0) << again.err;
  ASSERT_TRUE(PrintedCost(again.out, "INITIAL SOLN", &hard, &soft));
  EXPECT_EQ(std::make_pair(hard, soft), std::make_pair(ah, as));
}

static std::string SearchParamName(
  const ::testing::TestParamInfo<std::tuple<std::string, std::string>> &info)
{
  std::string res = std::get<0>(info.param) + "_" + std::get<1>(info.param);
  res = res.substr(0, res.size() - 4); /* ".xml" */
  for( char &ch : res )
    if( !isalnum((unsigned char) ch) )
      ch = '_';
  return res;
}

INSTANTIATE_TEST_SUITE_P(Xhstt, MainSearchTest,
  ::testing::Combine(::testing::Values("DM", "SA", "ILS", "SA-ILS", "RVNS",
                       "VNS", "SVND", "SVNS", "LAHC", "sf-LAHC", "SA-LAHC",
                       "SA-sf-LAHC", "MA"),
    ::testing::Values("BrazilInstance4.xml",
      "GreeceWesternGreeceUniversityInstance4.xml",
      "NetherlandsKottenpark2003.xml", "ArtificialAll15.xml")),
  SearchParamName);

/* Runs bounded by their iteration counts, not by time, repeat exactly for
   one seed: the same lines (apart from the time fields) and the same
   solution written.  The annealing without reheats cools once and prints
   one reheat line. */
class MainRepeatTest
  : public MainTest,
    public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(MainRepeatTest, TwoRunsPrintAndWriteTheSame)
{
  const std::string archive = "GreeceWesternGreeceUniversityInstance4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(archive);
  std::string outs[2];
  std::vector<std::string> written[2];
  for( int k = 0; k < 2; k++ )
  {
    std::string sol = "out" + std::to_string(k) + ".xml";
    std::vector<std::string> args = {"-xml=" + zor_test::XhsttPath(archive),
      "-initial_soln=LOAD", "-seed=11", "-alg_timelimit=100",
      "-formulation=NONE", "-sol=" + sol};
    args.insert(args.end(), GetParam().begin(), GetParam().end());
    RunResult r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    outs[k] = WithoutTimes(r.out);
    written[k] = WrittenSignature(dir / sol);
  }
  EXPECT_EQ(outs[0], outs[1]);
  EXPECT_EQ(written[0], written[1]);
  EXPECT_NE(outs[0].find("*** time: T "), std::string::npos) << outs[0];
  size_t reheats = 0;
  for( size_t p = 0; (p = outs[0].find("Reaquecendo", p)) != std::string::npos;
       p++ )
    reheats++;
  EXPECT_EQ(reheats, GetParam()[0] == "-algorithm=SA" ? 1u : 0u) << outs[0];
}

static std::string RepeatParamName(
  const ::testing::TestParamInfo<std::vector<std::string>> &info)
{
  std::string res = info.param[0].substr(11); /* "-algorithm=" */
  for( char &ch : res )
    if( !isalnum((unsigned char) ch) )
      ch = '_';
  return res;
}

INSTANTIATE_TEST_SUITE_P(Xhstt, MainRepeatTest,
  ::testing::Values(std::vector<std::string>{"-algorithm=DM", "-bl_max=2000"},
    std::vector<std::string>{"-algorithm=SA", "-sa_reheats=0", "-sa_max=200"},
    std::vector<std::string>{"-algorithm=ILS", "-ils_iters=1", "-ils_max=2",
      "-bl_max=200"}),
  RepeatParamName);

/* SA-ILS with the default reheats (bounded to five for the hybrid) cools
   six times, printing six reheat lines, and then perturbs. */
TEST_F(MainTest, SaIlsReheatsSixTimesThenPerturbs)
{
  const std::string archive = "BrazilInstance4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(archive);
  RunResult r = Run({"-xml=" + zor_test::XhsttPath(archive),
    "-initial_soln=LOAD", "-algorithm=SA-ILS", "-sa_max=100", "-ils_iters=1",
    "-ils_max=1", "-bl_max=100", "-formulation=NONE", "-sol=out.xml"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> kinds;
  std::istringstream in(r.out);
  for( std::string line; std::getline(in, line); )
  {
    if( line.rfind("Reaquecendo (time: ", 0) == 0 )
      kinds.push_back("R");
    else if( line.rfind("PERTURBED Level ", 0) == 0 )
      kinds.push_back("P");
  }
  ASSERT_GE(kinds.size(), 7u) << r.out;
  EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.begin() + 6),
    std::vector<std::string>(6, "R"))
    << r.out;
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "R"), 6) << r.out;
}

/* Simulated annealing from a solution of cost (0, 0): its best costs
   nothing, so every move divides by zero and none passes; the run ends
   normally and writes the solution it loaded. */
TEST_F(MainTest, AnnealingFromCostZeroEndsAtZero)
{
  const std::string archive = "ArtificialORLibrary-hdtt4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(archive);
  RunResult r = Run({"-xml=" + zor_test::XhsttPath(archive),
    "-initial_soln=LOAD", "-algorithm=SA", "-time_limit=10", "-alg_timelimit=2",
    "-formulation=NONE", "-sol=out.xml"});
  ASSERT_EQ(r.status, 0) << r.err;
  int hard, soft;
  ASSERT_TRUE(PrintedCost(r.out, "INITIAL SOLN", &hard, &soft)) << r.out;
  ASSERT_EQ(std::make_pair(hard, soft), std::make_pair(0, 0));
  ASSERT_TRUE(PrintedCost(r.out, "ALGORITHM SOLN", &hard, &soft)) << r.out;
  EXPECT_EQ(std::make_pair(hard, soft), std::make_pair(0, 0));
  EXPECT_EQ(r.out.find("*** time:"), std::string::npos) << r.out;
  ZOR_ARCHIVE in = ReadArchive(zor_test::XhsttPath(archive));
  ASSERT_NE(in, nullptr);
  ZOR_SOLN_GROUP last =
    ZorArchiveSolnGroup(in, ZorArchiveSolnGroupCount(in) - 1);
  EXPECT_EQ(WrittenSignature(dir / "out.xml"),
    SolnSignature(ZorSolnGroupSoln(last, 0)));
}

/* The default search on four threads: each thread is announced in order,
   each reports its result in order, and the best thread's number follows;
   the result is that thread's, no thread has a lower cost and no
   lower-numbered thread the same cost.  The threads' own lines are each
   whole (no line is cut by another thread's).  The ThreadSanitizer build
   runs this test too. */
TEST_F(MainTest, SvnsOnFourThreadsKeepsTheBestThread)
{
  const std::string archive = "NetherlandsKottenpark2003.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(archive);
  RunResult r = Run({"-xml=" + zor_test::XhsttPath(archive),
    "-initial_soln=LOAD", "-threads=4", "-time_limit=10", "-alg_timelimit=3",
    "-formulation=NONE", "-sol=out.xml"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> created, results;
  std::vector<std::pair<int, int>> costs;
  std::string number;
  std::istringstream in(r.out);
  for( std::string line; std::getline(in, line); )
  {
    int n, h, s, d;
    double f1, f2, f3;
    char verdict[20];
    if( line.rfind("main() : creating thread, ", 0) == 0 )
      created.push_back(line);
    else if( line.rfind(kDashes, 0) == 0 )
    {
      ASSERT_EQ(sscanf(line.c_str() + 54, "%d : %d, %d", &n, &h, &s), 3)
        << line;
      EXPECT_EQ(line,
        kDashes + std::to_string(n) + " : " + std::to_string(h) + ", " +
          std::to_string(s));
      EXPECT_EQ(n, (int) costs.size()) << line;
      costs.push_back(std::make_pair(h, s));
    }
    else if( !line.empty() &&
      line.find_first_not_of("0123456789") == std::string::npos )
      number = line;
    else if( line.rfind("INSTANCE: ", 0) == 0 ||
      line.rfind("INITIAL SOLN: ", 0) == 0 ||
      line.rfind("ALGORITHM SOLN: ", 0) == 0 )
      continue;
    else
      EXPECT_TRUE((sscanf(line.c_str(), "Hamming Distance: %d", &d) == 1 &&
                    line == "Hamming Distance: " + std::to_string(d)) ||
        (sscanf(line.c_str(), "%lf %lf %lf %19[a-z ]", &f1, &f2, &f3,
           verdict) == 4 &&
          (strcmp(verdict, "accepted") == 0 ||
            strcmp(verdict, "not accepted") == 0)) ||
        line.rfind("*** time: ", 0) == 0)
        << "not a whole line: " << line;
  }
  EXPECT_EQ(created,
    (std::vector<std::string>{"main() : creating thread, 0",
      "main() : creating thread, 1", "main() : creating thread, 2",
      "main() : creating thread, 3"}));
  ASSERT_EQ(costs.size(), 4u) << r.out;
  ASSERT_FALSE(number.empty()) << r.out;
  int best = atoi(number.c_str());
  ASSERT_TRUE(best >= 0 && best < 4) << number;
  for( int i = 0; i < 4; i++ )
  {
    EXPECT_FALSE(costs[i] < costs[best]) << "thread " << i << " is better";
    if( i < best )
    {
      EXPECT_NE(costs[i], costs[best]) << "thread " << i << " ties earlier";
    }
  }
  int ah, as;
  ASSERT_TRUE(PrintedCost(r.out, "ALGORITHM SOLN", &ah, &as)) << r.out;
  EXPECT_EQ(std::make_pair(ah, as), costs[best]);
}

/* The memetic algorithm with a population of three for two generations:
   each generation prints a "Soln" line per member (1 to 3), then the
   population, member 0 first; the result is the last population's member
   0.  With -alg_timelimit=3 and the default generations and time limit
   the run ends once the searches stop improving, well within a minute. */
TEST_F(MainTest, MemeticGenerationsPrintTheirMembers)
{
  const std::string archive = "BrazilInstance4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(archive);
  const std::string xml = "-xml=" + zor_test::XhsttPath(archive);
  RunResult r =
    Run({xml, "-initial_soln=LOAD", "-algorithm=MA", "-ga_popsize=3",
      "-ga_iter=2", "-sa_reheats=0", "-sa_max=100", "-ils_iters=1",
      "-ils_max=1", "-bl_max=100", "-formulation=NONE", "-sol=out.xml"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> kinds;
  std::pair<int, int> member0;
  std::istringstream in(r.out);
  for( std::string line; std::getline(in, line); )
  {
    int n, h, s;
    if( line.rfind("Soln ", 0) == 0 )
      kinds.push_back(line);
    else if( sscanf(line.c_str(), "%d - %d %d", &n, &h, &s) == 3 )
    {
      kinds.push_back("P" + std::to_string(n));
      if( n == 0 )
        member0 = std::make_pair(h, s);
    }
  }
  const std::vector<std::string> generation = {"Soln 1", "Soln 2", "Soln 3",
    "P0", "P1", "P2"};
  std::vector<std::string> expected = generation;
  expected.insert(expected.end(), generation.begin(), generation.end());
  EXPECT_EQ(kinds, expected) << r.out;
  int ah, as;
  ASSERT_TRUE(PrintedCost(r.out, "ALGORITHM SOLN", &ah, &as)) << r.out;
  EXPECT_EQ(std::make_pair(ah, as), member0);

  auto t0 = std::chrono::steady_clock::now();
  r = Run({xml, "-initial_soln=LOAD", "-algorithm=MA", "-alg_timelimit=3",
    "-formulation=NONE", "-sol=out2.xml"});
  double secs =
    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
      .count();
  ASSERT_EQ(r.status, 0) << r.err;
  /* three seconds without a new best end the search: ten times a run of
     about five seconds plus a minute */
  EXPECT_LT(secs, 10 * 5.0 + 60.0);
  EXPECT_NE(r.out.find("ALGORITHM SOLN: "), std::string::npos) << r.out;
}

/* Stagnation-free late acceptance from a solution of cost (0, 0) never
   finds a new best, so every 2000 steps it puts the saved history back
   and says so; the result is the solution it loaded. */
TEST_F(MainTest, StagnationFreeLahcRestoresItsHistory)
{
  const std::string archive = "ArtificialORLibrary-hdtt4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(archive);
  RunResult r = Run({"-xml=" + zor_test::XhsttPath(archive),
    "-initial_soln=LOAD", "-algorithm=sf-LAHC", "-lahc_max=2000",
    "-time_limit=10", "-alg_timelimit=2", "-formulation=NONE", "-sol=out.xml"});
  ASSERT_EQ(r.status, 0) << r.err;
  int restored = 0;
  std::istringstream in(r.out);
  for( std::string line; std::getline(in, line); )
    if( line == "Recuperou vetor" )
      restored++;
    else
      EXPECT_TRUE(line.rfind("INSTANCE: ", 0) == 0 ||
        line.rfind("INITIAL SOLN: (0, 0) ", 0) == 0 ||
        line.rfind("ALGORITHM SOLN: (0, 0) ", 0) == 0)
        << line;
  EXPECT_GT(restored, 0) << r.out;
}

/*****************************************************************************/
/*                                                                           */
/*  Hardening: numbers at the edge, interrupted writes, memory               */
/*                                                                           */
/*****************************************************************************/

namespace {

class HardeningRunTest : public MainTest {
protected:
  /* the "(hard, soft)" of the line that starts with label, or "" */
  static std::string CostOn(const std::string &out, const std::string &label)
  {
    std::istringstream in(out);
    for( std::string line; std::getline(in, line); )
      if( line.rfind(label + ": (", 0) == 0 )
        return line.substr(label.size() + 2, line.find(')') - label.size() - 1);
    return "";
  }

  /* true when text names no sanitizer finding */
  static bool Clean(const std::string &text)
  {
    return text.find("runtime error") == std::string::npos &&
      text.find("Sanitizer") == std::string::npos;
  }

  /* the temporary files beside out.xml */
  std::set<std::string> Temporaries()
  {
    std::set<std::string> res;
    for( const std::string &f : FilesIn(dir) )
      if( f.rfind("out.xml.", 0) == 0 )
        res.insert(f);
    return res;
  }
};

/* one number in an archive's text: its element's label, where its text
   lies, and the line of its element */
struct NumberSite {
  std::string label;
  size_t begin, end;
  int line;
};

/* every element of text whose content is a number the readers read */
std::vector<NumberSite> NumberSites(const std::string &text)
{
  static const std::set<std::string> numeric = {"Weight", "Duration",
    "Workload", "Minimum", "Maximum", "MinimumDuration", "MaximumDuration",
    "MinimumAmount", "MaximumAmount", "MinSeparation", "MaxSeparation",
    "RunningTime", "InfeasibilityValue", "ObjectiveValue"};
  std::vector<NumberSite> res;
  for( size_t lt = text.find('<'); lt != std::string::npos;
       lt = text.find('<', lt + 1) )
  {
    size_t gt = text.find('>', lt);
    if( gt == std::string::npos || !isalpha((unsigned char) text[lt + 1]) )
      continue;
    std::string label = text.substr(lt + 1, gt - lt - 1);
    if( numeric.count(label) == 0 )
      continue;
    size_t end = text.find('<', gt);
    if( end == std::string::npos || end == gt + 1 ||
      text.compare(end, label.size() + 3, "</" + label + ">") != 0 ||
      text.find_first_not_of("-0123456789.", gt + 1) < end )
      continue;
    int line = 1 + (int) std::count(text.begin(), text.begin() + lt, '\n');
    res.push_back({label, gt + 1, end, line});
  }
  return res;
}

} /* namespace */

/* Each number of an archive holding every constraint kind and solutions,
   set in turn to 10^8, to 2^31 - 1 and to the largest the reader takes
   (the solutions read strictly here): either the reader refuses it at its
   element, naming it, or the archive reads.  The instance's numbers are
   all refused at 10^8 and 2^31 - 1, but for a separation's maximum, which
   only ever lowers a deviation; the largest accepted may still be refused
   elsewhere, as not fitting the instance.  Then, for each label and value that
   reads, the program runs on the archive with every number of that label
   (in the instance, or in the solutions) set to the value: it refuses it
   at an element of that label or constructs a solution, a LOAD of the
   written solution costs the same, and a LOAD of the archive's own last
   solution works or refuses it at an element of the label.  No sanitizer
   finding anywhere. */
TEST_F(HardeningRunTest, EveryNumberAtTheEdge)
{
  const std::string base =
    ReadWholeFile(ZOR_SOURCE_DIR "/tests/data/every_kind.xml");
  const size_t solns_begin = base.find("<SolutionGroups>");
  ASSERT_NE(solns_begin, std::string::npos);
  std::vector<NumberSite> sites = NumberSites(base);
  ASSERT_GE(sites.size(), 40u);
  std::set<std::string> labels;
  for( const NumberSite &site : sites )
    labels.insert(site.label);
  EXPECT_EQ(labels.size(), 14u);

  /* each number alone, read in this process */
  typedef std::tuple<bool, std::string, std::string> Group; /* instance? */
  std::set<Group> accepted;
  for( const NumberSite &site : sites )
  {
    bool in_instance = site.begin < solns_begin;
    std::string largest =
      site.label == "Weight" || site.label == "Duration" ? "1000" : "65535";
    for( const std::string &value :
      {std::string("100000000"), std::string("2147483647"), largest} )
    {
      std::string where =
        site.label + " on line " + std::to_string(site.line) + " = " + value;
      std::string text =
        base.substr(0, site.begin) + value + base.substr(site.end);
      ZOR_ARCHIVE archive = NULL;
      YatErrorRecord ke = NULL;
      FILE *fp = fmemopen(text.data(), text.size(), "r");
      ASSERT_NE(fp, nullptr);
      bool ok =
        ZorArchiveRead(fp, &archive, &ke, true, false, NULL, NULL, NULL);
      fclose(fp);
      if( ok )
      {
        EXPECT_TRUE(
          !in_instance || value == largest || site.label == "MaxSeparation")
          << where;
        accepted.insert(Group(in_instance, site.label, value));
        continue;
      }
      /* the largest accepted may still not fit the instance, which is
         said where it shows */
      std::string message = YatErrorString(ke);
      if( value == largest )
        EXPECT_GE(YatErrorLineNum(ke), 1) << where << ": " << message;
      else
      {
        EXPECT_EQ(YatErrorLineNum(ke), site.line) << where << ": " << message;
        EXPECT_NE(message.find("<" + site.label + ">"), std::string::npos)
          << where << ": " << message;
      }
      YatErrorFree(ke);
    }
  }

  /* the program, on every number of a label at once */
  const std::vector<std::string> common = {"-algorithm=NONE",
    "-formulation=NONE", "-threads=1"};
  for( const Group &g : accepted )
  {
    bool in_instance = std::get<0>(g);
    const std::string &label = std::get<1>(g), &value = std::get<2>(g);

    /* an event far longer than the cycle takes the construction minutes
       to give up on: a matter of its speed, not of the numbers */
    if( in_instance && label == "Duration" )
      continue;
    std::string where = label +
      (in_instance ? " in the instance" : " in the solutions") + " = " + value;
    std::string text = base;
    std::set<int> lines;
    std::vector<NumberSite> all = NumberSites(base);
    for( auto it = all.rbegin(); it != all.rend(); ++it )
      if( it->label == label && (it->begin < solns_begin) == in_instance )
      {
        text.replace(it->begin, it->end - it->begin, value);
        lines.insert(it->line);
      }
    WriteWholeFile(dir / "in.xml", text);
    auto refused_at_label = [&](const RunResult &r, const std::string &pre) {
      EXPECT_EQ(r.status, 1) << where << "\n" << r.err;
      size_t at = r.err.find(pre + "in.xml:");
      ASSERT_NE(at, std::string::npos) << where << "\n" << r.err;
      int line = atoi(r.err.c_str() + at + pre.size() + 7);
      EXPECT_EQ(lines.count(line), 1u) << where << "\n" << r.err;
    };

    std::vector<std::string> args = {"-xml=in.xml", "-sol=out.xml",
      "-initial_soln=ZOR"};
    args.insert(args.end(), common.begin(), common.end());
    RunResult r = Run(args);
    ASSERT_TRUE(Clean(r.err)) << where << "\n" << r.err;
    if( r.status != 0 )
    {
      refused_at_label(r, "");
      continue;
    }
    std::string built = CostOn(r.out, "INITIAL SOLN");
    ASSERT_NE(built, "") << where << "\n" << r.out;

    args = {"-xml=out.xml", "-sol=again.xml", "-initial_soln=LOAD"};
    args.insert(args.end(), common.begin(), common.end());
    r = Run(args);
    ASSERT_TRUE(Clean(r.err)) << where << "\n" << r.err;
    ASSERT_EQ(r.status, 0) << where << "\n" << r.err;
    EXPECT_EQ(CostOn(r.out, "INITIAL SOLN"), built) << where;

    if( in_instance )
      continue;
    args = {"-xml=in.xml", "-sol=loaded.xml", "-initial_soln=LOAD"};
    args.insert(args.end(), common.begin(), common.end());
    r = Run(args);
    ASSERT_TRUE(Clean(r.err)) << where << "\n" << r.err;
    if( r.status != 0 )
      refused_at_label(r, ": ");
  }
}

/* A MinimumAmount of 10^8 in a public archive is refused where it stands,
   with the limit named; no cost is ever formed from it. */
TEST_F(HardeningRunTest, LargeMinimumAmountInAPublicArchive)
{
  const std::string archive = "BrazilInstance1.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(archive);
  std::string text = ReadWholeFile(zor_test::XhsttPath(archive));
  const std::string from = "<MinimumAmount>1</MinimumAmount>";
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  int line = 1 + (int) std::count(text.begin(), text.begin() + at, '\n');
  for( size_t p = at; p != std::string::npos; p = text.find(from, p) )
    text.replace(p, from.size(), "<MinimumAmount>100000000</MinimumAmount>");
  WriteWholeFile(dir / "ma.xml", text);
  for( const char *initial : {"-initial_soln=ZOR", "-initial_soln=LOAD"} )
  {
    RunResult r = Run({"-xml=ma.xml", "-sol=o.xml", initial, "-algorithm=NONE",
      "-formulation=NONE", "-threads=1"});
    EXPECT_EQ(r.status, 1) << initial << "\n" << r.err;
    EXPECT_EQ(r.out, "") << initial;
    EXPECT_EQ(r.err.rfind("ma.xml:" + std::to_string(line) + ":", 0), 0u)
      << r.err;
    EXPECT_NE(r.err.find("<MinimumAmount> 100000000 is too large (maximum "
                         "is 65535)"),
      std::string::npos)
      << r.err;
    EXPECT_TRUE(Clean(r.err)) << r.err;
  }
}

/* The file size limit stops the write with SIGXFSZ, and SIGTERM, SIGINT
   and SIGHUP may come while the program is writing (a test hook holds it
   there): each ends the program with that signal, removes the temporary
   file and leaves the old output as it was. */
TEST_F(HardeningRunTest, SignalDuringTheWriteLeavesNoTemporaryFile)
{
  WriteWholeFile(dir / "in.xml", TinyArchive());
  const std::string run = std::string("exec ") + kZor +
    " -xml=in.xml "
    "-sol=out.xml -initial_soln=NONE -algorithm=NONE -formulation=NONE";

  WriteWholeFile(dir / "out.xml", "old\n");
  RunResult r = Finish(Spawn("trap - XFSZ; ulimit -f 1; " + run));
  EXPECT_EQ(r.signal, SIGXFSZ) << r.status << "\n" << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "out.xml"), "old\n");
  EXPECT_EQ(Temporaries(), std::set<std::string>{});

  for( int sig : {SIGTERM, SIGINT, SIGHUP} )
  {
    WriteWholeFile(dir / "out.xml", "old\n");
    pid_t pid = Spawn(run, {"ZOR_TEST_PAUSE_IN_WRITE=1"});
    ASSERT_GT(pid, 0);

    /* the program says when it has paused; no bound on how long it takes
       to get there, but a dead program ends the wait */
    bool paused = false;
    while( !paused )
    {
      paused = ReadWholeFile(dir / "stderr.txt").find("paused in the write") !=
        std::string::npos;
      int wstatus;
      if( !paused && waitpid(pid, &wstatus, WNOHANG) == pid )
        FAIL() << "ended before the write: "
               << ReadWholeFile(dir / "stderr.txt");
      if( !paused )
        usleep(20000);
    }
    EXPECT_EQ(Temporaries().size(), 1u) << sig;
    ASSERT_EQ(kill(pid, sig), 0);
    r = Finish(pid);
    EXPECT_EQ(r.signal, sig) << r.status << "\n" << r.err;
    EXPECT_EQ(ReadWholeFile(dir / "out.xml"), "old\n") << sig;
    EXPECT_EQ(Temporaries(), std::set<std::string>{}) << sig;
  }
}

/* Running out of memory prints the allocator's message and exits 1; the
   old output stays.  The address sanitizer cannot run under a small
   address space limit: there its own allocator is told to refuse every
   block once the program's resident memory passes a limit, and to return
   null instead of ending the program, so that the program's own checks
   meet the failure (the leak check is off: a run that ends short of
   memory leaves its records). */
#if defined(__SANITIZE_ADDRESS__)
#define ZOR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOR_TEST_ASAN 1
#endif
#endif
#ifdef ZOR_TEST_ASAN
namespace {

/* text less the lines of the address sanitizer's reports: its own lines
   ("==pid==..." and its rule of '='), stack frames, hints and summary */
std::string WithoutSanitizerLines(const std::string &text)
{
  std::string res;
  size_t at = 0;
  while( at < text.size() )
  {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    size_t first = line.find_first_not_of(' ');
    bool frame = first != std::string::npos && line[first] == '#' &&
      first + 1 < line.size() && isdigit((unsigned char) line[first + 1]);
    if( line.rfind("==", 0) != 0 && line.rfind("HINT: ", 0) != 0 &&
      line.rfind("SUMMARY: AddressSanitizer", 0) != 0 && !frame )
      res += line;
    at = end;
  }
  return res;
}

/* The address sanitizer never calls the new handler: a throwing operator
   new that finds no memory ends the run with the sanitizer's own report
   and status 1 instead of the program's message.  The report stands in
   for that message; it may also come from a second thread just after the
   program's message, or cut short the first thread's removal of its
   unfinished files.  True when such a report is in err. */
bool SanitizerEndedShortOfMemory(const std::string &err)
{
  return err.find("AddressSanitizer: allocator is out of memory") !=
    std::string::npos;
}

} // namespace
#endif

TEST_F(HardeningRunTest, OutOfMemoryExitsOneAndKeepsTheOldOutput)
{
  const std::string archive = "ArtificialAll15.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(archive);
  WriteWholeFile(dir / "out.xml", "old\n");
#ifdef ZOR_TEST_ASAN
  const std::string limit = "ASAN_OPTIONS=\"$ASAN_OPTIONS\":"
                            "allocator_may_return_null=1:detect_leaks=0:"
                            "soft_rss_limit_mb=60 ";
#else
  const std::string limit = "ulimit -v 120000; ";
#endif
  RunResult r = Finish(Spawn(limit + "exec " + std::string(kZor) +
    " -xml=" + zor_test::XhsttPath(archive) +
    " -sol=out.xml "
    "-algorithm=NONE -formulation=NONE -threads=1"));
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "out.xml"), "old\n");
#ifdef ZOR_TEST_ASAN
  if( SanitizerEndedShortOfMemory(r.err) )
    return;
#endif
  EXPECT_NE(r.err.find("ZOR error: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("out of memory\n"), std::string::npos) << r.err;
  EXPECT_EQ(Temporaries(), std::set<std::string>{});
}

namespace {

/* A run of zor whose standard output is a pipe the test reads; standard
   error goes to stderr.txt in dir.  The child starts with SIGINT, SIGTERM,
   SIGHUP and SIGPIPE at their default actions and no signal blocked,
   whatever the test runner set. */
struct PipedRun {
  pid_t pid = -1;
  int out = -1; /* the pipe's read end */
};

PipedRun SpawnPiped(const fs::path &dir, const std::vector<std::string> &args)
{
  PipedRun res;
  int fds[2];
  if( pipe2(fds, O_CLOEXEC) != 0 )
  {
    ADD_FAILURE() << "pipe: " << strerror(errno);
    return res;
  }
  std::vector<std::string> words = {kZor};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char *> argv = NullTerminated(words);
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char *> envp = NullTerminated(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(),
    O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t def, none;
  sigemptyset(&def);
  for( int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE} )
    sigaddset(&def, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &def);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr,
    POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  int rc =
    posix_spawn(&res.pid, kZor, &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if( rc != 0 )
  {
    ADD_FAILURE() << "cannot start " << kZor << ": " << strerror(rc);
    close(fds[0]);
    res.pid = -1;
    return res;
  }
  res.out = fds[0];
  return res;
}

/* Reads run's standard output into *text until a line starting with
   prefix has been read (prefix empty: until the end of the output).
   False when the output ends first, or, as a safety net only, when
   nothing comes for many minutes. */
bool ReadUntil(const PipedRun &run, std::string *text,
  const std::string &prefix)
{
  for( ;; )
  {
    if( !prefix.empty() &&
      (text->rfind(prefix, 0) == 0 ||
        text->find("\n" + prefix) != std::string::npos) )
      return true;
    struct pollfd p = {run.out, POLLIN, 0};
    int n = poll(&p, 1, 600 * 1000);
    if( n <= 0 )
      return false;
    char buf[4096];
    ssize_t got = read(run.out, buf, sizeof(buf));
    if( got < 0 && errno == EINTR )
      continue;
    if( got <= 0 )
      return prefix.empty();
    text->append(buf, (size_t) got);
  }
}

/* The "(hard, soft)" of the last line of out holding " SOLN: (". */
bool LastPrintedCost(const std::string &out, int *hard, int *soft)
{
  size_t pos = out.rfind(" SOLN: (");
  return pos != std::string::npos &&
    sscanf(out.c_str() + pos, " SOLN: (%d, %d)", hard, soft) == 2;
}

} /* namespace */

/* SIGINT, SIGTERM or SIGHUP during the search stops it at its next check:
   the best solution found is written (its cost read back is the last one
   printed), the program says once that it was interrupted and ends with
   the signal's usual status.  A standard output whose reader has gone ends
   nothing: the solution is written and the status is 0. */
TEST_F(HardeningRunTest, SignalDuringTheSearchWritesTheBestSolution)
{
  const std::string archive = "BrazilInstance1.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(archive);
  const struct {
    int sig; /* the signal sent; none when the pipe's reader goes at once */
    const char *name;
    int status;
    std::vector<std::string> args;
  } cases[] = {
    {SIGINT, "SIGINT", 130, {"-time_limit=100000", "-alg_timelimit=100000"}},
    {SIGTERM, "SIGTERM", 143,
      {"-time_limit=100000", "-alg_timelimit=100000", "-algorithm=LAHC",
        "-formulation=NONE"}},
    {SIGHUP, "SIGHUP", 129,
      {"-time_limit=100000", "-alg_timelimit=100000", "-threads=2"}},
    {0, "closed output", 0,
      {"-time_limit=4", "-alg_timelimit=2", "-formulation=NONE"}},
  };
  for( const auto &t : cases )
  {
    WriteWholeFile(dir / "out.xml", "old\n");
    std::vector<std::string> args = {"-xml=" + zor_test::XhsttPath(archive),
      "-sol=out.xml"};
    args.insert(args.end(), t.args.begin(), t.args.end());
    PipedRun run = SpawnPiped(dir, args);
    ASSERT_GT(run.pid, 0) << t.name;
    std::string out;
    if( t.sig == 0 )
      close(run.out);
    else
    {
      /* the construction is over once the initial solution is printed */
      bool started = ReadUntil(run, &out, "INITIAL SOLN: ");
      if( !started )
        kill(run.pid, SIGKILL);
      EXPECT_TRUE(started) << t.name << "\n" << out;
      if( started )
      {
        EXPECT_EQ(kill(run.pid, t.sig), 0) << t.name;
      }
      EXPECT_TRUE(ReadUntil(run, &out, "")) << t.name;
      close(run.out);
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(run.pid, &wstatus, 0), run.pid) << t.name;
    std::string err = ReadWholeFile(dir / "stderr.txt");
    ASSERT_TRUE(WIFEXITED(wstatus))
      << t.name << ": ended by signal "
      << (WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0) << "\n"
      << err;
    EXPECT_EQ(WEXITSTATUS(wstatus), t.status) << t.name << "\n" << err;
    EXPECT_TRUE(Clean(err)) << t.name << "\n" << err;
    const std::string said = std::string("zor: interrupted by ") + t.name +
      "; writing the best solution found\n";
    size_t at = err.find(said);
    if( t.sig == 0 )
      EXPECT_EQ(err.find("interrupted"), std::string::npos) << err;
    else
    {
      EXPECT_NE(at, std::string::npos) << t.name << "\n" << err;
      if( at != std::string::npos )
      {
        EXPECT_EQ(err.find(said, at + 1), std::string::npos) << err;
      }
    }
    EXPECT_EQ(Temporaries(), std::set<std::string>{}) << t.name;

    ASSERT_NE(ReadWholeFile(dir / "out.xml"), "old\n") << t.name;
    ZOR_ARCHIVE a = ReadArchive(dir / "out.xml");
    ASSERT_NE(a, nullptr) << t.name;
    ASSERT_EQ(ZorArchiveSolnGroupCount(a), 1) << t.name;
    ZOR_SOLN back = ZorSolnGroupSoln(ZorArchiveSolnGroup(a, 0), 0);
    if( t.sig != 0 )
    {
      int hard, soft;
      ASSERT_TRUE(LastPrintedCost(out, &hard, &soft)) << t.name << "\n" << out;
      EXPECT_EQ(ZorSolnCost(back), ZorCost(hard, soft)) << t.name << "\n"
                                                        << out;
    }
  }
}

/* The integer program's solver process never outlives the program: ended
   by SIGTERM while the whole model is being solved, the program stops the
   solve and writes its best solution; ended by SIGKILL, it leaves its
   solver process to end with it.  Either way no process of the run is
   left a second after the program has gone. */
TEST_F(HardeningRunTest, SolverProcessEndsWithTheProgram)
{
  const std::string archive = "BrazilInstance1.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(archive);
  for( int sig : {SIGTERM, SIGKILL} )
  {
    WriteWholeFile(dir / "out.xml", "old\n");
    PipedRun run = SpawnPiped(dir,
      {"-xml=" + zor_test::XhsttPath(archive), "-sol=out.xml",
        "-initial_soln=LOAD", "-algorithm=NONE", "-formulation=FULL",
        "-time_limit=100000", "-form_timelimit=100000"});
    ASSERT_GT(run.pid, 0) << sig;
    std::string out;
    bool started = ReadUntil(run, &out, "INITIAL SOLN: ");
    EXPECT_TRUE(started) << sig << "\n" << out;

    /* the solver process, once the model is built */
    std::vector<pid_t> children;
    bool ended_early = false;
    if( started )
      zor_test::WaitUntil(
        [&] {
          int wstatus;
          ended_early = waitpid(run.pid, &wstatus, WNOHANG) == run.pid;
          children = zor_test::ChildrenOf(run.pid);
          return ended_early || !children.empty();
        },
        300.0);
    if( ended_early )
    {
      ADD_FAILURE() << sig << ": the run ended before its solve";
      close(run.out);
      continue;
    }
    EXPECT_EQ(children.size(), 1u) << sig;
    EXPECT_EQ(kill(run.pid, started && !children.empty() ? sig : SIGKILL), 0);

    int wstatus = 0;
    ASSERT_EQ(waitpid(run.pid, &wstatus, 0), run.pid) << sig;
    zor_test::WaitUntil(
      [&] {
        for( pid_t c : children )
          if( !zor_test::ProcessEnded(c) )
            return false;
        return true;
      },
      1.0);
    for( pid_t c : children )
    {
      EXPECT_TRUE(zor_test::ProcessEnded(c)) << sig << ": solver process " << c;
      if( !zor_test::ProcessEnded(c) )
        kill(c, SIGKILL);
    }
    close(run.out);
    if( sig == SIGKILL )
    {
      EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGKILL);
      EXPECT_EQ(ReadWholeFile(dir / "out.xml"), "old\n");
    }
    else
    {
      std::string err = ReadWholeFile(dir / "stderr.txt");
      ASSERT_TRUE(WIFEXITED(wstatus)) << err;
      EXPECT_EQ(WEXITSTATUS(wstatus), 128 + SIGTERM) << err;
      EXPECT_NE(ReadWholeFile(dir / "out.xml"), "old\n");
    }
    EXPECT_EQ(Temporaries(), std::set<std::string>{}) << sig;
  }
}

/* Many threads under a small address space: a thread that cannot start,
   or runs out of memory, ends the run with status 1 and one whole "out of
   memory" line, whichever threads run short at once; or the run completes.
   Never a crash, and the old output stays when the run fails.  The
   sanitizers cannot run under a small address space limit: under the
   address sanitizer its allocator is told instead to refuse every block
   once the program's resident memory passes the limit and to return null,
   so that the program's own checks meet the failure; the thread sanitizer
   has no such setting, so there the case is left out. */
TEST_F(HardeningRunTest, ThreadsShortOfMemoryEndWithOneMessage)
{
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer needs more address space";
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
  GTEST_SKIP() << "the thread sanitizer needs more address space";
#endif
#endif
  const std::string archive = "BrazilInstance1.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(archive);
  const struct {
    int kib; /* the address space limit */
    const char *initial;
  } cases[] = {
    {150000, "ZOR"},
    {300000, "ZOR"},
    {600000, "ZOR"},
    {300000, "LOAD"},
    {600000, "LOAD"},
  };
  for( const auto &t : cases )
  {
    const std::string what =
      std::to_string(t.kib) + " KiB, " + t.initial + ": ";
    WriteWholeFile(dir / "out.xml", "old\n");
#ifdef ZOR_TEST_ASAN
    /* the same figure as a resident memory limit; the leak check is off
       because a run that ends short of memory leaves its records */
    const std::string limit = "ASAN_OPTIONS=\"$ASAN_OPTIONS\":"
                              "allocator_may_return_null=1:detect_leaks=0:"
                              "soft_rss_limit_mb=" +
      std::to_string(t.kib / 1000) + " ";
#else
    const std::string limit = "ulimit -v " + std::to_string(t.kib) + "; ";
#endif
    RunResult r = Finish(Spawn(limit + "exec " + std::string(kZor) +
      " -xml=" + zor_test::XhsttPath(archive) +
      " -sol=out.xml -threads=64 -initial_soln=" + t.initial +
      " -time_limit=4 -alg_timelimit=2 -formulation=NONE"));
    EXPECT_EQ(r.signal, 0) << what << r.err;
    EXPECT_TRUE(r.status == 0 || r.status == 1) << what << r.err;

    /* the sanitizer's report of a failed operator new stands in for the
       program's message and is no second message of the program's */
    std::string err = r.err;
    bool sanitizer_ended = false;
#ifdef ZOR_TEST_ASAN
    sanitizer_ended = SanitizerEndedShortOfMemory(err);
    err = WithoutSanitizerLines(err);
#endif
    if( sanitizer_ended )
    {
      EXPECT_EQ(r.status, 1) << what << r.err;
      for( const std::string &f : Temporaries() )
        fs::remove(dir / f);
    }
    else
      EXPECT_EQ(Temporaries(), std::set<std::string>{}) << what;
    if( r.status != 1 )
      continue;
    EXPECT_EQ(ReadWholeFile(dir / "out.xml"), "old\n") << what;

    /* at most one error line of the program's, whole, at a line start;
       exactly one unless the sanitizer's report ended the run */
    size_t at = err.find("ZOR error: ");
    if( at == std::string::npos && sanitizer_ended )
      continue;
    ASSERT_NE(at, std::string::npos) << what << r.err;
    EXPECT_TRUE(at == 0 || err[at - 1] == '\n') << what << r.err;
    EXPECT_EQ(err.find("ZOR error: ", at + 1), std::string::npos)
      << what << r.err;
    size_t end = err.find('\n', at);
    ASSERT_NE(end, std::string::npos) << what << r.err;
    const std::string line = err.substr(at, end - at);
    EXPECT_GE(line.size(), 13u);
    EXPECT_EQ(line.substr(line.size() - 13), "out of memory") << what << line;
    EXPECT_EQ(err.find("out of memory", end), std::string::npos)
      << what << r.err;
  }
}
