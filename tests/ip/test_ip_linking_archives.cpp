/*
 * test_ip_linking_archives.cpp - the structural rows on published
 * solutions.  For every solution of a few archives the structural model
 * (every variable family and every row builder of a model build, with
 * both cuts) is built under each value of alternativeAC, the solution is
 * loaded as the start, every x is fixed to its start value and the model
 * is solved without an objective.  A solution without a clash (no
 * resource busy twice at one time) once the start has completed it must
 * solve; one with a clash must be infeasible exactly when the starts are
 * tied to the 0-1 busy variables directly.  Decoding the solved x gives
 * back the completed solution.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"
#include "tests/support/xhstt_data.h"

namespace {

using namespace ip_test;

/* Archives live until the program ends, by design. */
ZOR_ARCHIVE ReadArchive(const std::string &name)
{
  static std::map<std::string, ZOR_ARCHIVE> *read = NULL;
  if( read == NULL )
    read = new std::map<std::string, ZOR_ARCHIVE>();
  auto it = read->find(name);
  if( it != read->end() )
    return it->second;
  FILE *fp = fopen(zor_test::XhsttPath(name).c_str(), "r");
  EXPECT_NE(fp, (FILE *) NULL) << name;
  if( fp == NULL )
    return NULL;
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  EXPECT_TRUE(ok) << name;
  if( !ok )
    return NULL;
  (*read)[name] = archive;
  return archive;
}

/* The solutions of an archive, group by group: the solution index of the
   cost tables. */
std::vector<ZOR_SOLN> Solns(ZOR_ARCHIVE archive)
{
  std::vector<ZOR_SOLN> res;
  for( int i = 0; i < ZorArchiveSolnGroupCount(archive); i++ )
  {
    ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(archive, i);
    for( int j = 0; j < ZorSolnGroupSolnCount(sg); j++ )
      res.push_back(ZorSolnGroupSoln(sg, j));
  }
  return res;
}

/* True when some resource is busy twice at one time. */
bool HasClash(ZOR_SOLN s)
{
  std::set<std::pair<ZOR_RESOURCE, int>> busy;
  for( int i = 0; i < ZorSolnMeetCount(s); i++ )
  {
    ZOR_MEET m = ZorSolnMeet(s, i);
    ZOR_TIME t = ZorMeetAsstTime(m);
    if( ZorMeetEvent(m) == NULL || t == NULL )
      continue;
    for( int j = 0; j < ZorMeetTaskCount(m); j++ )
    {
      ZOR_RESOURCE r = ZorTaskAsstResource(ZorMeetTask(m, j));
      if( r == NULL )
        continue;
      for( int k = 0; k < ZorMeetDuration(m); k++ )
        if( !busy.insert(std::make_pair(r, ZorTimeIndex(t) + k)).second )
          return true;
    }
  }
  return false;
}

/* Event by event, the meets that hold a resource: "duration@time" and
   the key and resource of each task that has one, sorted.  Meets of
   events without slots, and meets none of whose tasks has a resource,
   name no x and are left out. */
std::map<std::string, std::vector<std::string>> Meets(ZOR_SOLN s)
{
  std::map<std::string, std::vector<std::string>> res;
  for( int i = 0; i < ZorSolnMeetCount(s); i++ )
  {
    ZOR_MEET m = ZorSolnMeet(s, i);
    ZOR_TIME t = ZorMeetAsstTime(m);
    if( ZorMeetEvent(m) == NULL )
      continue;
    std::vector<std::string> tasks;
    for( int j = 0; j < ZorMeetTaskCount(m); j++ )
    {
      ZOR_TASK task = ZorMeetTask(m, j);
      ZOR_RESOURCE r = ZorTaskAsstResource(task);
      if( r != NULL && ZorTaskEventResource(task) != NULL )
        tasks.push_back(ip::eventResourceKey(ZorTaskEventResource(task)) + "=" +
          ZorResourceId(r));
    }
    if( tasks.empty() )
      continue;
    std::sort(tasks.begin(), tasks.end());
    std::string text = std::to_string(ZorMeetDuration(m)) + "@" +
      (t != NULL ? ZorTimeId(t) : "-");
    for( const std::string &task : tasks )
      text += " " + task;
    res[ZorEventId(ZorMeetEvent(m))].push_back(text);
  }
  for( auto &entry : res )
    std::sort(entry.second.begin(), entry.second.end());
  return res;
}

struct ArchiveCase {
  const char *file;
  bool alternativeAC;
};

void PrintTo(const ArchiveCase &c, std::ostream *os)
{
  *os << c.file << (c.alternativeAC ? " alternativeAC" : " occupancy");
}

const char *const kFiles[] = {
  "ArtificialSudoku4x4.xml",
  "ArtificialORLibrary-hdtt4.xml",
  "ArtificialAbramson15.xml",
  "BrazilInstance1.xml",
  "BrazilInstance2.xml",
  "CzechVillageSchool.xml",
  "DenmarkSmallSchool.xml",
  "GreeceWesternGreeceUniversityInstance4.xml",
  "ItalyInstance1.xml",
};

std::vector<ArchiveCase> Cases()
{
  std::vector<ArchiveCase> res;
  for( const char *file : kFiles )
    for( bool alt : {true, false} )
      res.push_back({file, alt});
  return res;
}

std::string CaseName(const ::testing::TestParamInfo<ArchiveCase> &info)
{
  std::string res = info.param.file;
  res = res.substr(0, res.find('.'));
  for( char &c : res )
    if( !isalnum((unsigned char) c) )
      c = '_';
  return res + (info.param.alternativeAC ? "_alternativeAC" : "_occupancy");
}

class IpLinkingArchives : public ::testing::TestWithParam<ArchiveCase> {
protected:
  void TearDown() override { ResetIp(); }
};

TEST_P(IpLinkingArchives, StructuralRowsHoldAtEverySolution)
{
  const ArchiveCase &c = GetParam();
  ZOR_SKIP_WITHOUT_XHSTT_FILE(c.file);
  ZOR_ARCHIVE archive = ReadArchive(c.file);
  ASSERT_NE(archive, nullptr);
  std::vector<ZOR_SOLN> solns = Solns(archive);
  ASSERT_FALSE(solns.empty());
  for( size_t si = 0; si < solns.size(); si++ )
  {
    SCOPED_TRACE(std::string(c.file) + " solution " + std::to_string(si));
    auto t0 = std::chrono::steady_clock::now();
    ZOR_SOLN s = ZorSolnCopy(solns[si]);
    ZOR_INSTANCE ins = ZorSolnInstance(s);
    std::string out = EnterAndGenerate(ins, false);
    ip::alternativeAC = c.alternativeAC;
    mip::Model model(QuietEnv());
    StructuralVariables(&model);
    StructuralRows(&model);
    out = StdoutOf([&] { ip::loadSolution(s, &model); });
    /* every assignment names an x of the model */
    EXPECT_EQ(out.find(" 1 "), std::string::npos) << out;
    EXPECT_EQ(out.find(" 2 "), std::string::npos) << out;
    for( const mip::Var &v : ip::x )
    {
      double start = v.get(mip::DoubleAttr::Start);
      ASSERT_TRUE(start == 0.0 || start == 1.0) << start;
      mip::Var fixed = v;
      fixed.set(mip::DoubleAttr::LB, start);
      fixed.set(mip::DoubleAttr::UB, start);
    }
    bool clash = HasClash(s);
    if( KindHardCost(c.file, (int) si, "AvoidClashes") > 0 )
    {
      EXPECT_TRUE(clash);
    }
    model.optimize();
    int expected =
      clash && c.alternativeAC ? mip::STATUS_INFEASIBLE : mip::STATUS_OPTIMAL;
    EXPECT_EQ(model.get(mip::IntAttr::Status), expected) << "clash " << clash;
    if( model.get(mip::IntAttr::Status) == mip::STATUS_OPTIMAL )
    {
      ip::soln = NULL;
      ip::decodeXVar();
      ASSERT_NE(ip::soln, nullptr);
      EXPECT_EQ(Meets(ip::soln), Meets(s));
      ZorSolnDelete(ip::soln);
      ip::soln = NULL;
    }
    ZorSolnDelete(s);
    printf("%s solution %d: %.1f s\n", c.file, (int) si,
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
        .count());
  }
}

INSTANTIATE_TEST_SUITE_P(Xhstt, IpLinkingArchives, ::testing::ValuesIn(Cases()),
  CaseName);

/* The clash case is exercised: the table gives this solution an avoid
   clashes cost, so the test above expects it to be infeasible with the
   starts tied to the busy variables directly. */
TEST(IpLinkingArchivesTable, GreeceSolutionTwoHasClashes)
{
  const char *file = "GreeceWesternGreeceUniversityInstance4.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  ZOR_SKIP_WITHOUT_XHSTT_FILE("expected-costs-by-kind.tsv");
  EXPECT_GT(KindHardCost(file, 2, "AvoidClashes"), 0);
}

} // namespace
