/*
 * xhstt_data.cpp - the list of XHSTT archives the data tests read.
 */
#include "tests/support/xhstt_data.h"
#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <algorithm>
#include <ctype.h>
#include <map>

namespace zor_test {

const char *const kNoXhsttData = "";

// Every path below is built from this compile-time value, so when it is empty XhsttAbsentReason
// reports no data before any file is touched.
const char *XhsttDir()
{
  return ZOR_SHARED_DATA_DIR;
}

// A failed stat, for a missing path or one that cannot be reached, counts as not a directory, so
// the folder is reported missing.
static bool IsDirectory(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static bool IsFile(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string XhsttAbsentReason()
{
  std::string dir = XhsttDir();
  if( dir.empty() )
    return "no XHSTT data: the build was configured with ZOR_XHSTT_DIR empty";
  if( !IsDirectory(dir) )
    return "no XHSTT data: the folder " + dir + " is missing";
  return "";
}

// The folder is checked first, so a missing folder gives its own reason instead of one per
// archive. A directory with the archive's name fails IsFile and counts as missing.
std::string XhsttFileAbsentReason(const std::string &name)
{
  std::string res = XhsttAbsentReason();
  if( res.empty() && !IsFile(XhsttPath(name)) )
    res = "no XHSTT data: " + name + " is missing from " + XhsttDir();
  return res;
}

std::string XhsttPath(const std::string &name)
{
  return std::string(XhsttDir()) + "/" + name;
}

std::vector<std::string> XhsttArchiveNames()
{
  std::vector<std::string> res;
  if( !XhsttAbsentReason().empty() )
    return res;
  // The list comes back empty if the folder cannot be opened, and XhsttArchiveParams then falls
  // back to the placeholder.
  DIR *dir = opendir(XhsttDir());
  if( dir == NULL )
    return res;
  while( struct dirent *d = readdir(dir) )
  {
    std::string name = d->d_name;
    // Only names longer than four characters that end in ".xml" are kept, so "." and ".." drop
    // out. The sort gives readdir's unordered entries a fixed order, so per-archive tests keep
    // their order between runs.
    if( name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0 )
      res.push_back(name);
  }
  closedir(dir);
  std::sort(res.begin(), res.end());
  return res;
}

bool IsNoXhsttData(const std::string &param)
{
  return param == kNoXhsttData;
}

std::vector<std::string> XhsttArchiveParams(
  bool (*keep)(const std::string &path))
{
  std::vector<std::string> res;
  for( const std::string &name : XhsttArchiveNames() )
    if( keep == nullptr || keep(XhsttPath(name)) )
      res.push_back(name);
  // A parameterised suite with no values would run no test at all, so the placeholder keeps one
  // case that can report the skip. keep is given the full path, but the list holds bare file
  // names.
  if( res.empty() )
    res.push_back(kNoXhsttData);
  return res;
}

bool XhsttEveryArchive()
{
  const char *v = getenv("ZOR_EVERY_ARCHIVE");
  return v != NULL && std::string(v) == "1";
}

bool XhsttIsLongSolve(const std::string &path)
{
  /* measured with ctest -j3 on the sanitizer build: each takes from 30
     seconds (ArtificialAbramson15) to over 7 minutes
     (DenmarkVejenGymnasium2009); every other archive takes under 20 */
  static const char *const long_solves[] = {"ArtificialAbramson15.xml",
    "ArtificialAll11.xml", "ArtificialAll15.xml", "AustraliaSAHS96.xml",
    "DenmarkFalkonergaardensGymnasium2012.xml", "DenmarkVejenGymnasium2009.xml",
    "KosovaInstance1.xml", "NetherlandsKottenpark2003.xml",
    "NetherlandsKottenpark2005.xml", "NetherlandsKottenpark2008.xml",
    "SpainSchool.xml"};
  // Only the part after the last '/' is compared, exactly and case-sensitively, so
  // "d/SpainSchool.xml" and "SpainSchool.xml" both match.
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for( const char *ls : long_solves )
    if( name == ls )
      return true;
  return false;
}

bool XhsttQuickSolveOrEvery(const std::string &path)
{
  return XhsttEveryArchive() || !XhsttIsLongSolve(path);
}

std::string XhsttParamName(const ::testing::TestParamInfo<std::string> &info)
{
  if( IsNoXhsttData(info.param) )
    return "no_data";
  std::string res = info.param;
  size_t dot = res.rfind('.');
  // Only a dot past the first character ends the stem. ".hidden" keeps its dot, which then becomes
  // '_', giving "_hidden" rather than an empty name. "A-B 1.xml" gives "A_B_1".
  if( dot != std::string::npos && dot > 0 )
    res.erase(dot);
  for( char &ch : res )
    if( !isalnum((unsigned char) ch) && ch != '_' )
      ch = '_';
  return res;
}

ZOR_INSTANCE XhsttInstance(const std::string &name)
{
  /* archives live until the program ends, by design; kept reachable */
  static std::map<std::string, ZOR_ARCHIVE> *archives =
    new std::map<std::string, ZOR_ARCHIVE>();
  // Each name is read once per run and later calls return the same instance. A failed open or read
  // is not cached, so every later call retries and adds its own failure.
  auto it = archives->find(name);
  if( it == archives->end() )
  {
    std::string path = XhsttPath(name);
    FILE *fp = fopen(path.c_str(), "r");
    if( fp == NULL )
    {
      ADD_FAILURE() << "cannot open " << path;
      return NULL;
    }
    ZOR_ARCHIVE archive = NULL;
    YatErrorRecord ke = NULL;
    bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
    fclose(fp);
    if( !ok )
    {
      ADD_FAILURE() << path << ":" << YatErrorLineNum(ke) << ": "
                    << YatErrorString(ke);
      return NULL;
    }
    it = archives->emplace(name, archive).first;
  }
  // An archive that reads but holds no instance stays cached, and each call reports it again.
  if( ZorArchiveInstanceCount(it->second) == 0 )
  {
    ADD_FAILURE() << name << " holds no instance";
    return NULL;
  }
  return ZorArchiveInstance(it->second, 0);
}

} // namespace zor_test
