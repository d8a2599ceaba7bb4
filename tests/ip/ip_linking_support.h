/*
 * ip_linking_support.h - helpers of the linking-row and MIP start tests:
 * a row as text, the rows of a vector by name, and the structural model
 * (every variable family and every row builder that a model build calls).
 */
#ifndef ZOR_IP_LINKING_SUPPORT_H
#define ZOR_IP_LINKING_SUPPORT_H

#include <stdio.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_test_support.h"
#include "tests/support/xhstt_data.h"

namespace ip_test {

/* A quiet environment: no solver output, one thread. */
inline mip::Env QuietEnv()
{
  mip::Env env;
  env.set(mip::IntParam::OutputFlag, 0);
  env.set(mip::IntParam::Threads, 1);
  return env;
}

/* A row as the layer holds it (left side less right side, terms merged):
   "name: +1 x(...) -2 y(...) = 0"; an empty row reads "name: = 0". */
inline std::string RowText(const mip::Model &model, const mip::Constr &c)
{
  std::string res = c.get(mip::StringAttr::ConstrName) + ":";
  mip::LinExpr row = model.getRow(c);
  char buf[64];
  for( unsigned i = 0; i < row.size(); i++ )
  {
    snprintf(buf, sizeof buf, " %+g ", row.getCoeff(i));
    res += buf + row.getVar(i).get(mip::StringAttr::VarName);
  }
  char sense = c.get(mip::CharAttr::Sense);
  res += sense == mip::LESS_EQUAL ? " <= " :
    sense == mip::EQUAL           ? " = " :
                                    " >= ";
  snprintf(buf, sizeof buf, "%g", c.get(mip::DoubleAttr::RHS));
  return res + buf;
}

/* The rows of rows whose name starts with prefix, as text, in order. */
inline std::vector<std::string> RowsNamed(const mip::Model &model,
  const std::vector<mip::Constr> &rows, const std::string &prefix)
{
  std::vector<std::string> res;
  for( const mip::Constr &c : rows )
    if( c.get(mip::StringAttr::ConstrName).rfind(prefix, 0) == 0 )
      res.push_back(RowText(model, c));
  return res;
}

/* The variables of the structural model: x, y, v (without alternativeAC),
   w, u, q and p, then the update that makes them visible by name. */
inline void StructuralVariables(mip::Model *model)
{
  ip::xVar(model);
  ip::yVar(model);
  if( !ip::alternativeAC )
    ip::vVar(model);
  ip::wVar(model);
  ip::uVar(model);
  ip::qVar(model);
  ip::pVar(model);
  model->update();
}

/* The rows of the structural model in the order a model build adds them,
   with both cuts. */
inline void StructuralRows(mip::Model *model)
{
  ip::preassignedConstr(model);
  ip::onlyOneStartingTimeConstr(model);
  ip::linkXYConstr(model);
  ip::linkXYCutConstr(model);
  if( ip::alternativeAC )
    ip::linkXQConstr(model);
  else
    ip::linkXVConstr(model);
  ip::linkXWConstr(model);
  ip::startingTimesConstr(model);
  ip::linkWUConstr(model);
  ip::linkYUConstr(model);
  ip::subeventsNotActiveConstr(model);
  ip::subeventsSumDurationConstr(model);
  if( !ip::alternativeAC )
  {
    ip::linkVQConstr(model);
    ip::linkVQ2Constr(model);
  }
  ip::qCutConstr(model);
  ip::linkQPConstr(model);
  ip::linkQP2Constr(model);
  model->update();
}

/* The hard (soft) cost of one constraint kind ("AvoidClashes",
   "AssignTime") of solution index of file in expected-costs-by-kind.tsv;
   0 when the table has no such row. */
inline int KindCost(const std::string &file, int index, const std::string &kind,
  bool soft)
{
  std::ifstream in(zor_test::XhsttPath("expected-costs-by-kind.tsv"));
  std::string line;
  std::getline(in, line);
  while( std::getline(in, line) )
  {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while( std::getline(ss, field, '\t') )
      f.push_back(field);
    if( f.size() == 6 && f[0] == file && std::stoi(f[2]) == index &&
      f[3] == kind )
      return std::stoi(f[soft ? 5 : 4]);
  }
  return 0;
}

inline int KindHardCost(const std::string &file, int index,
  const std::string &kind)
{
  return KindCost(file, index, kind, false);
}

} // namespace ip_test

#endif
