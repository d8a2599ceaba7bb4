/*
 * ip_column_generation_support.h - helpers of the column-generation
 * tests: archive texts cut to their first solution group, the cost on a
 * solution line, test names from file names, archives read and kept, the
 * small archive whose passes find columns, a whole run of a scheme on it,
 * and a master's rows by name.
 */
#ifndef ZOR_IP_COLUMN_GENERATION_SUPPORT_H
#define ZOR_IP_COLUMN_GENERATION_SUPPORT_H

#include <gtest/gtest.h>
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "ip/mipModel.h"
#include "mip/model.h"
#include "tests/ip/ip_run_support.h"
#include "tests/ip/ip_test_support.h"
#include "zor/zor.h"

namespace ip_test {

/* Runs scheme whole on a copy of start with cfg and checks what every
   whole run on the three-day archive shows: the copy handed back with the
   cost and times of start, an optimal master after at least two passes,
   each resource priced once per pass, and the module vectors left empty.
   Its standard output; ip::lastColumnGeneration holds the run. */
inline std::string WholeRunHandsBackItsStart(ZOR_SOLN start, const Config &cfg,
  ZOR_SOLN (*scheme)(ZOR_INSTANCE, ZOR_SOLN, const Config &))
{
  ZOR_INSTANCE ins = ZorSolnInstance(start);
  ZOR_SOLN soln = ZorSolnCopy(start);
  std::vector<ZOR_TIME> times;
  for( int mi = 0; mi < ZorSolnMeetCount(soln); mi++ )
    times.push_back(ZorMeetAsstTime(ZorSolnMeet(soln, mi)));
  ZOR_SOLN res = NULL;
  std::string out =
    StdoutOf([&] { EXPECT_NO_THROW(res = scheme(ins, soln, cfg)); });
  EXPECT_EQ(res, soln);
  EXPECT_EQ(ZorSolnCost(soln), ZorSolnCost(start));
  for( int mi = 0; mi < ZorSolnMeetCount(soln); mi++ )
    EXPECT_EQ(ZorMeetAsstTime(ZorSolnMeet(soln, mi)), times[mi]) << mi;
  ZorSolnDelete(soln);
  const ip::ColumnGenerationRun whole = ip::lastColumnGeneration;
  EXPECT_GE(whole.passes, 2);
  EXPECT_EQ(whole.status, mip::STATUS_OPTIMAL);
  EXPECT_EQ(Count(out, "Resource: "),
    (size_t) (whole.passes * ZorInstanceResourceCount(ins)));
  for( size_t n : ip::moduleVectorSizes() )
    EXPECT_EQ(n, 0u);
  return out;
}

/* Only the first solution group of an archive's text. */
inline std::string FirstGroupOnly(std::string text)
{
  size_t first = text.find("<SolutionGroup ");
  if( first == std::string::npos )
    return text;
  size_t firstEnd = text.find("</SolutionGroup>", first);
  size_t groupsEnd = text.find("</SolutionGroups>", firstEnd);
  firstEnd += strlen("</SolutionGroup>");
  text.erase(firstEnd, groupsEnd - firstEnd);
  return text;
}

/* The (hard, soft) text of a solution line such as "INITIAL SOLN: ". */
inline std::string CostOf(const std::string &out, const std::string &line)
{
  size_t at = out.find(line);
  if( at == std::string::npos )
    return "";
  at += line.size();
  return out.substr(at, out.find(')', at) - at + 1);
}

/* A test name made from an archive's file name. */
inline std::string ArchiveTestName(const char *file)
{
  std::string name = file;
  name = name.substr(0, name.find('.'));
  for( char &ch : name )
    if( !isalnum((unsigned char) ch) )
      ch = '_';
  return name;
}

/* The archive of the file at path; archives live until the program
   ends, by design, so each is kept reachable. */
inline ZOR_ARCHIVE ReadKept(const std::string &path)
{
  FILE *fp = fopen(path.c_str(), "r");
  EXPECT_NE(fp, (FILE *) NULL) << path;
  if( fp == NULL )
    return NULL;
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  EXPECT_TRUE(ok) << path;
  static std::vector<ZOR_ARCHIVE> *kept = new std::vector<ZOR_ARCHIVE>();
  if( ok )
    kept->push_back(archive);
  return ok ? archive : NULL;
}

/* Three days of two times; teacher R1 and class C1 attend the lessons
   E1, E2 and E3, and R1 should work on one day at most (soft, weight 1).
   Its first solution group puts each lesson on a day of its own (soft
   cost 2), its second keeps them to two days (soft cost 1), so both
   schemes' first pricing pass finds a column against the first. */
inline std::string ThreeDaysPath()
{
  return ZOR_SOURCE_DIR "/tests/data/three_days.xml";
}

/* A scheme on the three days' archive in the feasible phase: its first
   timetable the start, its second the best known; the model files in
   the temporary folder. */
class ThreeDaysFixture : public IpRunFixture {
protected:
  ZOR_SOLN start = NULL, best = NULL;

  void SetUp() override
  {
    IpRunFixture::SetUp();
    Put("three.xml", ReadFile(ThreeDaysPath()));
    ZOR_ARCHIVE archive = ReadKept((dir / "data" / "three.xml").string());
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(ZorArchiveSolnGroupCount(archive), 2);
    start = ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0);
    best = ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 1), 0);
  }

  /* The settings of a run from start, with time enough. */
  Config Settings()
  {
    Config cfg;
    cfg.xml = (dir / "data" / "three.xml").string();
    cfg.isFeasible = 1;
    cfg.threads = 1;
    cfg.timeLimit = 600;
    cfg.setPresenceFlags(ZorSolnInstance(start));
    return cfg;
  }

  void TearDown() override
  {
    ip::clearStructures();
    IpRunFixture::TearDown();
  }
};

/* The terms of row c by variable name, the zero ones left out. */
inline std::map<std::string, double> RowTerms(const mip::Model &model,
  const mip::Constr &c)
{
  std::map<std::string, double> res;
  mip::LinExpr row = model.getRow(c);
  for( unsigned i = 0; i < row.size(); i++ )
    if( row.getCoeff(i) != 0.0 )
      res[row.getVar(i).get(mip::StringAttr::VarName)] += row.getCoeff(i);
  return res;
}

/* The rows of model by name; every name met more than once goes into
   *repeated. */
inline std::map<std::string, mip::Constr> RowsByName(const mip::Model &model,
  std::vector<std::string> *repeated)
{
  std::map<std::string, mip::Constr> res;
  for( const mip::Constr &c : model.getConstrs() )
  {
    std::string name = c.get(mip::StringAttr::ConstrName);
    if( !res.emplace(name, c).second )
      repeated->push_back(name);
  }
  return res;
}

/* The names of model's variables that start with prefix. */
inline std::vector<std::string> VarsNamed(const mip::Model &model,
  const std::string &prefix)
{
  std::vector<std::string> res;
  for( const mip::Var &v : model.getVars() )
  {
    std::string name = v.get(mip::StringAttr::VarName);
    if( name.rfind(prefix, 0) == 0 )
      res.push_back(name);
  }
  return res;
}

/* The master's column variables and the rows both schemes rebuild
   around them, as costs (the cost of each column of each resource in
   instance order) say: a "lambda(R,k)" per column and no other; no row
   name twice; "convexity(R)" the sum of R's columns == 1; in "z" each
   column at its cost. */
inline void ExpectColumnRows(const mip::Model &master,
  const std::vector<std::vector<int>> &costs)
{
  ZOR_INSTANCE ins = ip::instance;
  std::vector<std::string> repeated;
  std::map<std::string, mip::Constr> rows = RowsByName(master, &repeated);
  EXPECT_EQ(repeated, std::vector<std::string>());
  ASSERT_TRUE(rows.count("z"));
  std::map<std::string, double> z = RowTerms(master, rows.at("z"));
  std::vector<std::string> lambdas;
  ASSERT_EQ(costs.size(), (size_t) ZorInstanceResourceCount(ins));
  for( int ri = 0; ri < ZorInstanceResourceCount(ins); ri++ )
  {
    std::string R = ZorResourceId(ZorInstanceResource(ins, ri));
    std::map<std::string, double> convexity;
    for( size_t k = 0; k < costs[ri].size(); k++ )
    {
      std::string lambda = ip::varName("lambda", {R, std::to_string(k)});
      lambdas.push_back(lambda);
      convexity[lambda] = 1.0;
      EXPECT_EQ(z.count(lambda) ? z.at(lambda) : 0.0, costs[ri][k]) << lambda;
    }
    std::string name = ip::varName("convexity", {R});
    ASSERT_TRUE(rows.count(name)) << name;
    EXPECT_EQ(RowTerms(master, rows.at(name)), convexity) << name;
    EXPECT_EQ(rows.at(name).get(mip::DoubleAttr::RHS), 1.0) << name;
  }
  std::vector<std::string> have = VarsNamed(master, "lambda(");
  std::sort(have.begin(), have.end());
  std::sort(lambdas.begin(), lambdas.end());
  EXPECT_EQ(have, lambdas);
}

} // namespace ip_test

#endif
