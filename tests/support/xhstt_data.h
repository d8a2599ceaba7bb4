/*
 * xhstt_data.h - the public XHSTT archives that the data tests read: the
 * sorted list of archives in the data folder, parameter lists and names for
 * tests run once per archive, and skips (with the reason, under the test's
 * own name) when the build has no data folder.
 *
 * The folder is ZOR_SHARED_DATA_DIR, set from the cache variable
 * ZOR_XHSTT_DIR; it is empty when the build was configured without data.
 */
#ifndef ZOR_TEST_XHSTT_DATA_H
#define ZOR_TEST_XHSTT_DATA_H

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "zor/zor.h"

namespace zor_test {

/* The data folder, "" when the build has none. */
const char *XhsttDir();

/* Why there is no data to read ("" when the folder is there). */
std::string XhsttAbsentReason();

/* Why the archive name cannot be read ("" when it can). */
std::string XhsttFileAbsentReason(const std::string &name);

/* The full path of the archive name in the data folder. */
std::string XhsttPath(const std::string &name);

/* The file names of the archives (*.xml) in the data folder, sorted; empty
   when there is no folder. */
std::vector<std::string> XhsttArchiveNames();

/* The parameter that stands for "no data": a per-archive suite holds just
   this one when there are no archives, so that its tests still run once
   and report themselves skipped by name. */
extern const char *const kNoXhsttData;

bool IsNoXhsttData(const std::string &param);

/* The parameters of a per-archive suite: the archives' file names (those
   for which keep, when given, is true of the full path), or the single
   placeholder kNoXhsttData when the folder has none. */
std::vector<std::string> XhsttArchiveParams(
  bool (*keep)(const std::string &path) = nullptr);

/* True when ZOR_EVERY_ARCHIVE=1 is in the environment: the suites that
   leave out the archives on which the whole general solver runs long then
   take every archive. */
bool XhsttEveryArchive();

/* True when the whole general solver takes long on the archive at path
   (well over 20 seconds in the sanitizer build): such archives run only
   with ZOR_EVERY_ARCHIVE=1, or in the benchmarks. */
bool XhsttIsLongSolve(const std::string &path);

/* A keep function for XhsttArchiveParams: every archive with
   ZOR_EVERY_ARCHIVE=1, else those on which the general solver is quick. */
bool XhsttQuickSolveOrEvery(const std::string &path);

/* A test's name for its archive: the file stem with every character
   outside [A-Za-z0-9_] made '_'; "no_data" for the placeholder. */
std::string XhsttParamName(const ::testing::TestParamInfo<std::string> &info);

/* The first instance of archive name, read once (partitions inferred,
   invalid solutions allowed) and kept until the program ends; NULL, with a
   test failure, if it does not read. */
ZOR_INSTANCE XhsttInstance(const std::string &name);

/* A suite of tests run once per archive; GetParam() is the file name. */
class XhsttArchiveTest : public ::testing::TestWithParam<std::string> {
protected:
  std::string Path() const { return XhsttPath(GetParam()); }
};

} // namespace zor_test

/* At the top of a per-archive test: the placeholder case reports itself
   skipped with the reason, or fails when the folder is there but holds no
   archives. */
#define ZOR_SKIP_WITHOUT_XHSTT_ARCHIVE(param)                                  \
  do                                                                           \
  {                                                                            \
    if( zor_test::IsNoXhsttData(param) )                                       \
    {                                                                          \
      std::string zor_reason_ = zor_test::XhsttAbsentReason();                 \
      if( zor_reason_.empty() )                                                \
        FAIL() << "no .xml archives in the XHSTT data folder "                 \
               << zor_test::XhsttDir();                                        \
      GTEST_SKIP() << zor_reason_;                                             \
    }                                                                          \
  } while( 0 )

/* At the top of a test that reads one archive of the data folder: skipped
   with the reason when it cannot be read. */
#define ZOR_SKIP_WITHOUT_XHSTT_FILE(name)                                      \
  do                                                                           \
  {                                                                            \
    std::string zor_reason_ = zor_test::XhsttFileAbsentReason(name);           \
    if( !zor_reason_.empty() )                                                 \
      GTEST_SKIP() << zor_reason_;                                             \
  } while( 0 )

#endif
