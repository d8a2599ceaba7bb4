// Tests of the integer-programming modelling layer on small models.
#include "coin/CoinLpIO.hpp"
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "mip/model.h"
#include "mip/model_impl.h"
#include "tests/support/processes.h"

namespace {

using mip::BINARY;
using mip::CONTINUOUS;
using mip::DoubleAttr;
using mip::IntAttr;
using mip::INTEGER;
using mip::LinExpr;
using mip::Model;
using mip::SolverError;
using mip::StringAttr;
using mip::Var;

// A model that prints nothing.
struct Quiet {
  mip::Env env;
  Model model;
  Quiet()
    : model(MakeEnv())
  {}
  static mip::Env MakeEnv()
  {
    mip::Env e;
    e.set(mip::IntParam::OutputFlag, 0);
    return e;
  }
};

// Runs f and returns the code of the SolverError it raises (0 if none),
// keeping the message in *message when given.
int ErrorCode(const std::function<void()> &f, std::string *message = nullptr)
{
  try
  {
    f();
  }
  catch( const SolverError &e )
  {
    if( message != nullptr )
      *message = e.getMessage();
    return e.getErrorCode();
  }
  return 0;
}

std::string ReadFile(const std::string &path)
{
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A fresh scratch directory for the files a test writes.
std::string ScratchDir()
{
  char tmpl[] = "/tmp/test_model_XXXXXX";
  const char *dir = mkdtemp(tmpl);
  EXPECT_NE(dir, nullptr);
  return dir != nullptr ? dir : "/tmp";
}

// ---------------------------------------------------------------------------
// Names

TEST(ModelNames, LookupOfMissingRepeatedAndNewNames)
{
  Quiet q;
  Model &m = q.model;
  Var a1 = m.addVar(0, 1, 0, BINARY, "x(E1|2|1,Mo3,Teacher|,T05)");
  Var a2 = m.addVar(0, 1, 0, BINARY, "x(E1|2|1,Mo3,Teacher|,T05)");
  // Found at once, before any update; the first of a repeated name wins.
  EXPECT_TRUE(m.getVarByName("x(E1|2|1,Mo3,Teacher|,T05)").sameAs(a1));
  m.update();
  EXPECT_TRUE(m.getVarByName("x(E1|2|1,Mo3,Teacher|,T05)").sameAs(a1));

  std::string msg;
  EXPECT_EQ(
    ErrorCode([&] { m.getVarByName("x(E1|2|1,Mo3,Teacher|,T06)"); }, &msg),
    10003);
  EXPECT_EQ(msg, "No such variable");
  EXPECT_EQ(ErrorCode([&] { m.getVarByName(""); }), 10003);

  // Removing the first of two namesakes hands the name to the second, at
  // the update.
  m.remove(a1);
  EXPECT_TRUE(m.getVarByName("x(E1|2|1,Mo3,Teacher|,T05)").sameAs(a1));
  m.update();
  EXPECT_TRUE(m.getVarByName("x(E1|2|1,Mo3,Teacher|,T05)").sameAs(a2));
  m.remove(a2);
  m.update();
  EXPECT_EQ(ErrorCode([&] { m.getVarByName("x(E1|2|1,Mo3,Teacher|,T05)"); }),
    10003);

  // Renaming moves a variable to its new name.
  Var b = m.addVar(0, 1, 0, CONTINUOUS, "old");
  b.set(StringAttr::VarName, "new");
  EXPECT_EQ(ErrorCode([&] { m.getVarByName("old"); }), 10003);
  EXPECT_TRUE(m.getVarByName("new").sameAs(b));
  EXPECT_EQ(b.get(StringAttr::VarName), "new");
}

// ---------------------------------------------------------------------------
// Removal

TEST(ModelRemoval, RemovalsWaitForTheUpdate)
{
  Quiet q;
  Model &m = q.model;
  Var x = m.addVar(0, 10, 1, CONTINUOUS, "x");
  Var y = m.addVar(0, 10, 1, CONTINUOUS, "y");
  for( int i = 0; i < 4; i++ )
    m.addConstr(x + y >= i, "r" + std::to_string(i));
  // Removal by position over the whole model: the count does not move.
  for( int i = 0; i < m.get(IntAttr::NumConstrs); i++ )
    m.remove(m.getConstr(i));
  EXPECT_EQ(m.get(IntAttr::NumConstrs), 4);
  EXPECT_EQ(m.getConstr(3).get(StringAttr::ConstrName), "r3");
  m.update();
  EXPECT_EQ(m.get(IntAttr::NumConstrs), 0);

  // A removed variable leaves the rows that hold it; its handle is dead.
  mip::Constr r = m.addConstr(2 * x + 3 * y <= 12, "keep");
  m.remove(x);
  EXPECT_EQ(m.get(IntAttr::NumVars), 2);
  m.update();
  EXPECT_EQ(m.get(IntAttr::NumVars), 1);
  EXPECT_TRUE(m.getVar(0).sameAs(y));
  EXPECT_EQ(y.index(), 0);
  LinExpr row = m.getRow(r);
  ASSERT_EQ(row.size(), 1u);
  EXPECT_TRUE(row.getVar(0).sameAs(y));
  EXPECT_EQ(ErrorCode([&] { x.get(DoubleAttr::LB); }), mip::ERROR_NOT_IN_MODEL);
  EXPECT_EQ(ErrorCode([&] { m.remove(x); }), mip::ERROR_NOT_IN_MODEL);
  EXPECT_EQ(ErrorCode([&] { m.addConstr(x <= 1); }), mip::ERROR_NOT_IN_MODEL);
}

TEST(ModelRemoval, HandlesOutOfRangeEmptyOrForeignAreRefused)
{
  Quiet q, other;
  Model &m = q.model;
  Var x = m.addVar(0, 1, 0, BINARY, "x");
  Var alien = other.model.addVar(0, 1, 0, BINARY, "alien");
  struct Case {
    const char *what;
    std::function<void()> f;
    int code;
  } cases[] = {
    {"getVar(-1)", [&] { m.getVar(-1); }, mip::ERROR_INDEX_OUT_OF_RANGE},
    {"getVar(1)", [&] { m.getVar(1); }, mip::ERROR_INDEX_OUT_OF_RANGE},
    {"getConstr(0)", [&] { m.getConstr(0); }, mip::ERROR_INDEX_OUT_OF_RANGE},
    {"empty handle", [&] { Var().get(DoubleAttr::UB); },
      mip::ERROR_NOT_IN_MODEL},
    {"foreign variable in a row", [&] { m.addConstr(x + alien <= 1); },
      mip::ERROR_NOT_IN_MODEL},
    {"foreign removal", [&] { m.remove(alien); }, mip::ERROR_NOT_IN_MODEL},
    {"bad type", [&] { m.addVar(0, 1, 0, 'S', "s"); },
      mip::ERROR_INVALID_ARGUMENT},
    {"NaN bound", [&] { m.addVar(0, NAN, 0, CONTINUOUS, "n"); },
      mip::ERROR_INVALID_ARGUMENT},
    {"maximise", [&] { m.set(IntAttr::ModelSense, -1); },
      mip::ERROR_VALUE_OUT_OF_RANGE},
    {"division by 0", [&] { LinExpr e = x / 0.0; },
      mip::ERROR_INVALID_ARGUMENT},
    {"NaN coefficient", [&] { m.addConstr(x + NAN * x <= 1); },
      mip::ERROR_INVALID_ARGUMENT},
    // CLP aborts the process on these, so they never reach it
    {"infinite coefficient", [&] { m.addConstr(HUGE_VAL * x >= 1); },
      mip::ERROR_INVALID_ARGUMENT},
    {"infinite objective", [&] { m.addVar(0, 1, -HUGE_VAL, BINARY, "o"); },
      mip::ERROR_INVALID_ARGUMENT},
    {"huge objective", [&] { x.set(DoubleAttr::Obj, 1e30); },
      mip::ERROR_INVALID_ARGUMENT},
  };
  for( const Case &c : cases )
    EXPECT_EQ(ErrorCode(c.f), c.code) << c.what;
  // The failed additions left nothing behind, not even in how the next
  // row merges its terms.
  EXPECT_EQ(m.get(IntAttr::NumVars), 1);
  EXPECT_EQ(m.get(IntAttr::NumConstrs), 0);
  mip::Constr r = m.addConstr(x + x <= 1);
  ASSERT_EQ(m.getRow(r).size(), 1u);
  EXPECT_EQ(m.getRow(r).getCoeff(0), 2.0);
}

// ---------------------------------------------------------------------------
// Expressions and rows

TEST(ModelRows, TermsOfOneVariableAreMerged)
{
  Quiet q;
  Model &m = q.model;
  Var x = m.addVar(0, 4, 0, INTEGER, "x");
  Var y = m.addVar(0, 4, 0, INTEGER, "y");
  LinExpr e = x;
  e += 2 * y;
  e -= -x;               // x again
  e += LinExpr(y, -2.0); // cancels y
  e += 3;
  mip::Constr r = m.addConstr(e <= 7, "r");
  LinExpr row = m.getRow(r);
  ASSERT_EQ(row.size(), 1u);
  EXPECT_TRUE(row.getVar(0).sameAs(x));
  EXPECT_EQ(row.getCoeff(0), 2.0);
  EXPECT_EQ(r.get(DoubleAttr::RHS), 4.0);
  EXPECT_EQ(r.get(mip::CharAttr::Sense), mip::LESS_EQUAL);

  // Comparisons with variables on both sides, division and negation.
  mip::Constr s = m.addConstr(mip::QuadExpr(x, 3.0) / 3.0 >= -y + 1 - x, "s");
  row = m.getRow(s);
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row.getCoeff(0), 2.0); // x/1 + x
  EXPECT_EQ(row.getCoeff(1), 1.0);
  EXPECT_EQ(s.get(DoubleAttr::RHS), 1.0);

  // Repeated terms and an empty row reach the solver without harm.
  m.addConstr(x - x + 0 * y == 0, "empty");
  m.optimize();
  EXPECT_EQ(m.get(IntAttr::Status), mip::STATUS_OPTIMAL);
}

// ---------------------------------------------------------------------------
// Parameters

TEST(ModelParams, RangesAndPerModelCopies)
{
  mip::Env env;
  struct Case {
    const char *what;
    std::function<void()> f;
    int code;
  } cases[] = {
    {"negative time limit", [&] { env.set(mip::DoubleParam::TimeLimit, -1.0); },
      mip::ERROR_VALUE_OUT_OF_RANGE},
    {"NaN time limit", [&] { env.set(mip::DoubleParam::TimeLimit, NAN); },
      mip::ERROR_VALUE_OUT_OF_RANGE},
    {"zero time limit", [&] { env.set(mip::DoubleParam::TimeLimit, 0.0); }, 0},
    {"threads -1", [&] { env.set(mip::IntParam::Threads, -1); },
      mip::ERROR_VALUE_OUT_OF_RANGE},
    {"MIPFocus 4", [&] { env.set(mip::IntParam::MIPFocus, 4); },
      mip::ERROR_VALUE_OUT_OF_RANGE},
    {"Presolve 2", [&] { env.set(mip::IntParam::Presolve, 2); }, 0},
    {"Presolve 3", [&] { env.set(mip::IntParam::Presolve, 3); },
      mip::ERROR_VALUE_OUT_OF_RANGE},
    {"OutputFlag 2", [&] { env.set(mip::IntParam::OutputFlag, 2); },
      mip::ERROR_VALUE_OUT_OF_RANGE},
  };
  for( const Case &c : cases )
    EXPECT_EQ(ErrorCode(c.f), c.code) << c.what;
  // A refused value leaves the old one.
  EXPECT_EQ(env.get(mip::DoubleParam::TimeLimit), 0.0);

  env.set(mip::DoubleParam::TimeLimit, 5.0);
  Model a(env), b(env);
  a.getEnv().set(mip::DoubleParam::TimeLimit, 7.0);
  EXPECT_EQ(a.getEnv().get(mip::DoubleParam::TimeLimit), 7.0);
  EXPECT_EQ(b.getEnv().get(mip::DoubleParam::TimeLimit), 5.0);
  EXPECT_EQ(env.get(mip::DoubleParam::TimeLimit), 5.0);
}

// ---------------------------------------------------------------------------
// Solving

// min x + 2y  s.t.  c1: x + y >= 2,  c2: x - y <= 1, x, y >= 0, of the
// given type; the optimum is x = 1.5, y = 0.5 (x = 1, y = 1 when integer).
struct SmallModel : Quiet {
  Var x, y;
  mip::Constr c1, c2;
  explicit SmallModel(char type)
  {
    x = model.addVar(0, mip::INFINITY_BOUND, 1, type, "x");
    y = model.addVar(0, mip::INFINITY_BOUND, 2, type, "y");
    c1 = model.addConstr(x + y >= 2, "c1");
    c2 = model.addConstr(x - y <= 1, "c2");
  }
};

TEST(ModelSolve, LinearProgramValuesAndDuals)
{
  SmallModel s(CONTINUOUS);
  s.model.optimize();
  ASSERT_EQ(s.model.get(IntAttr::Status), mip::STATUS_OPTIMAL);
  EXPECT_NEAR(s.x.get(DoubleAttr::X), 1.5, 1e-9);
  EXPECT_NEAR(s.y.get(DoubleAttr::X), 0.5, 1e-9);
  EXPECT_NEAR(s.model.get(DoubleAttr::ObjVal), 2.5, 1e-9);
  // Duals carry the sign of the change of the objective per unit of
  // right-hand side: positive on the binding >= row, negative on <=.
  EXPECT_NEAR(s.c1.get(DoubleAttr::Pi), 1.5, 1e-9);
  EXPECT_NEAR(s.c2.get(DoubleAttr::Pi), -0.5, 1e-9);

  // The solution stays until reset; then nothing can be read.
  s.model.reset();
  EXPECT_EQ(s.model.get(IntAttr::Status), 1);
  EXPECT_EQ(ErrorCode([&] { s.x.get(DoubleAttr::X); }),
    mip::ERROR_DATA_NOT_AVAILABLE);
  EXPECT_EQ(ErrorCode([&] { s.c1.get(DoubleAttr::Pi); }),
    mip::ERROR_DATA_NOT_AVAILABLE);
  EXPECT_EQ(ErrorCode([&] { s.model.get(DoubleAttr::ObjVal); }),
    mip::ERROR_DATA_NOT_AVAILABLE);
}

TEST(ModelSolve, IntegerProgramHasValuesButNoDuals)
{
  SmallModel s(INTEGER);
  // Nothing to read before a solve.
  EXPECT_EQ(ErrorCode([&] { s.x.get(DoubleAttr::X); }),
    mip::ERROR_DATA_NOT_AVAILABLE);
  s.model.optimize();
  ASSERT_EQ(s.model.get(IntAttr::Status), mip::STATUS_OPTIMAL);
  // Whole numbers compare exactly.
  EXPECT_EQ(s.model.get(DoubleAttr::ObjVal), 3.0);
  EXPECT_EQ(s.x.get(DoubleAttr::X) + s.y.get(DoubleAttr::X), 2.0);
  EXPECT_EQ(ErrorCode([&] { s.c1.get(DoubleAttr::Pi); }),
    mip::ERROR_DATA_NOT_AVAILABLE);
  // A variable added after the solve has no value.
  Var late = s.model.addVar(0, 1, 0, BINARY, "late");
  EXPECT_EQ(ErrorCode([&] { late.get(DoubleAttr::X); }),
    mip::ERROR_DATA_NOT_AVAILABLE);
}

TEST(ModelSolve, Statuses)
{
  struct Case {
    const char *what;
    std::function<void(Model &)> build;
    int status;
    bool hasSolution;
  } cases[] = {
    {"LP optimal",
      [](Model &m) {
        Var x = m.addVar(1, 3, 1, CONTINUOUS, "x");
        m.addConstr(x >= 2);
      },
      2, true},
    {"LP infeasible",
      [](Model &m) {
        Var x = m.addVar(0, 1, 1, CONTINUOUS, "x");
        m.addConstr(x >= 2);
      },
      3, false},
    {"MIP integer-only infeasible",
      [](Model &m) {
        Var x = m.addVar(0, 5, 1, INTEGER, "x");
        Var y = m.addVar(0, 5, 1, INTEGER, "y");
        m.addConstr(2 * x + 2 * y == 3);
      },
      3, false},
    {"MIP infeasible empty row",
      [](Model &m) {
        Var x = m.addVar(0, 5, 1, INTEGER, "x");
        m.addConstr(x <= 4);
        m.addConstr(LinExpr(0.0) >= 1);
      },
      3, false},
    {"binary clamped to [0, 1]",
      [](Model &m) {
        Var b = m.addVar(-3, 5, -1, BINARY, "b");
        Var c = m.addVar(0, 1, 0, BINARY, "c");
        m.addConstr(b + c <= 7);
      },
      2, true},
    {"infinite bound",
      [](Model &m) {
        Var x = m.addVar(-1e100, 1e100, 1, CONTINUOUS, "x");
        m.addConstr(x >= -4);
      },
      2, true},
    {"no rows", [](Model &m) { m.addVar(2, 1e100, 1, INTEGER, "x"); }, 2, true},
    {"zero limit LP",
      [](Model &m) {
        m.getEnv().set(mip::DoubleParam::TimeLimit, 0.0);
        Var x = m.addVar(0, 1, 1, CONTINUOUS, "x");
        m.addConstr(x >= 0.5);
      },
      9, false},
    {"zero limit MIP without start",
      [](Model &m) {
        m.getEnv().set(mip::DoubleParam::TimeLimit, 0.0);
        Var x = m.addVar(0, 1, 1, BINARY, "x");
        Var y = m.addVar(0, 1, 1, BINARY, "y");
        m.addConstr(x + y >= 1);
      },
      9, false},
  };
  for( const Case &c : cases )
  {
    Quiet q;
    c.build(q.model);
    q.model.optimize();
    EXPECT_EQ(q.model.get(IntAttr::Status), c.status) << c.what;
    EXPECT_EQ(ErrorCode([&] { q.model.get(DoubleAttr::ObjVal); }) == 0,
      c.hasSolution)
      << c.what;
  }
}

TEST(ModelSolve, BoundsAndObjectiveOfTheSolution)
{
  Quiet q;
  Model &m = q.model;
  Var b = m.addVar(-3, 5, -1, BINARY, "b");
  Var x = m.addVar(-1e100, 1e100, 1, CONTINUOUS, "x");
  Var n = m.addVar(2.5, 10, 1, INTEGER, "n");
  m.addConstr(x >= -4);
  m.addConstr(n + b <= 20);
  m.optimize();
  ASSERT_EQ(m.get(IntAttr::Status), mip::STATUS_OPTIMAL);
  EXPECT_EQ(b.get(DoubleAttr::X), 1.0);
  EXPECT_NEAR(x.get(DoubleAttr::X), -4.0, 1e-9);
  EXPECT_EQ(n.get(DoubleAttr::X), 3.0);
  EXPECT_NEAR(m.get(DoubleAttr::ObjVal), -1.0 - 4.0 + 3.0, 1e-9);
  // The attributes keep the bounds as given.
  EXPECT_EQ(b.get(DoubleAttr::LB), -3.0);
  EXPECT_EQ(b.get(DoubleAttr::UB), 5.0);
  EXPECT_EQ(b.get(mip::CharAttr::VType), BINARY);
}

TEST(ModelSolve, BoundChangesBetweenSolves)
{
  // Fix-and-optimize style: fix, solve, free, solve again on one model.
  SmallModel s(BINARY);
  s.model.optimize();
  ASSERT_EQ(s.model.get(IntAttr::Status), mip::STATUS_OPTIMAL);
  EXPECT_EQ(s.model.get(DoubleAttr::ObjVal), 3.0);
  s.x.set(DoubleAttr::UB, 0.0);
  s.model.update();
  s.model.optimize();
  EXPECT_EQ(s.model.get(IntAttr::Status), mip::STATUS_INFEASIBLE);
  s.x.set(DoubleAttr::UB, 1.0);
  s.y.set(DoubleAttr::LB, 1.0);
  s.model.optimize();
  ASSERT_EQ(s.model.get(IntAttr::Status), mip::STATUS_OPTIMAL);
  EXPECT_EQ(s.model.get(DoubleAttr::ObjVal), 3.0);
}

TEST(ModelSolve, RelativeGap)
{
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char *what;
    std::function<void(Model &)> build;
    double gap;
  } cases[] = {
    {"LP optimum",
      [](Model &m) {
        Var x = m.addVar(0, 10, 1, CONTINUOUS, "x");
        Var y = m.addVar(0, 10, 2, CONTINUOUS, "y");
        m.addConstr(x + y >= 2.5);
        m.addConstr(x - y <= 1);
      },
      0.0},
    {"IP optimum",
      [](Model &m) {
        Var x = m.addVar(0, 10, 3, INTEGER, "x");
        Var y = m.addVar(0, 10, 5, INTEGER, "y");
        m.addConstr(2 * x + 3 * y >= 7);
        m.addConstr(x - y <= 1);
      },
      0.0},
    {"IP optimum of 0",
      [](Model &m) {
        Var x = m.addVar(0, 1, 1, BINARY, "x");
        Var y = m.addVar(0, 1, 1, BINARY, "y");
        m.addConstr(x + y <= 1);
      },
      0.0},
    {"IP settled before the search",
      [](Model &m) {
        Var x = m.addVar(0, 1, 2, BINARY, "x");
        Var y = m.addVar(0, 1, 3, BINARY, "y");
        m.addConstr(x >= 1);
        m.addConstr(y <= 0);
        m.addConstr(x + y >= 1);
      },
      0.0},
    {"IP without rows", [](Model &m) { m.addVar(2, 1e100, 1, INTEGER, "x"); },
      0.0},
    {"infeasible IP",
      [](Model &m) {
        Var x = m.addVar(0, 5, 1, INTEGER, "x");
        Var y = m.addVar(0, 5, 1, INTEGER, "y");
        m.addConstr(2 * x + 2 * y == 3);
      },
      inf},
    {"infeasible LP",
      [](Model &m) {
        Var x = m.addVar(0, 1, 1, CONTINUOUS, "x");
        m.addConstr(x >= 2);
      },
      inf},
    {"zero limit keeping the start",
      [](Model &m) {
        m.getEnv().set(mip::DoubleParam::TimeLimit, 0.0);
        Var x = m.addVar(0, 1, 1, BINARY, "x");
        Var y = m.addVar(0, 1, 1, BINARY, "y");
        m.addConstr(x + y >= 1);
        x.set(DoubleAttr::Start, 1.0);
        y.set(DoubleAttr::Start, 1.0);
      },
      inf},
    {"zero limit LP",
      [](Model &m) {
        m.getEnv().set(mip::DoubleParam::TimeLimit, 0.0);
        Var x = m.addVar(0, 1, 1, CONTINUOUS, "x");
        m.addConstr(x >= 0.5);
      },
      inf},
  };
  for( const Case &c : cases )
  {
    Quiet q;
    c.build(q.model);
    // Like the objective, the gap has nothing to say before a solve.
    EXPECT_EQ(ErrorCode([&] { q.model.get(DoubleAttr::MIPGap); }),
      mip::ERROR_DATA_NOT_AVAILABLE)
      << c.what;
    q.model.optimize();
    EXPECT_EQ(q.model.get(DoubleAttr::MIPGap), c.gap) << c.what;
    q.model.reset();
    EXPECT_EQ(ErrorCode([&] { q.model.get(DoubleAttr::MIPGap); }),
      mip::ERROR_DATA_NOT_AVAILABLE)
      << c.what;
  }
}

TEST(ModelSolve, RelativeGapFromObjectiveAndBound)
{
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double objective, bound, gap;
  } cases[] = {
    {4.0, 3.0, 0.25},
    {-4.0, -5.0, 0.25},
    {4.0, 4.0, 0.0},
    {0.0, 0.0, 0.0},
    {0.0, -1.0, inf},
  };
  for( const auto &c : cases )
  {
    Quiet q;
    Var x = q.model.addVar(0, 1, 1, CONTINUOUS, "x");
    q.model.addConstr(x >= 0.5);
    q.model.optimize();
    mip::detail::ModelImpl &m = mip::detail::ModelAccess::Impl(q.model);
    ASSERT_TRUE(m.hasSolution && m.hasBound);
    m.objVal = c.objective;
    m.bound = c.bound;
    EXPECT_EQ(q.model.get(DoubleAttr::MIPGap), c.gap)
      << c.objective << " " << c.bound;
  }
}

TEST(ModelSolve, RelativeGapCountsTheObjectiveConstant)
{
  // Presolve fixes x and leaves its cost as the objective constant; the
  // bound of the copy's solve must carry it as the objective does.
  Quiet q;
  Var x = q.model.addVar(0, 1, 4, BINARY, "x");
  Var y = q.model.addVar(0, 3, 1, INTEGER, "y");
  Var z = q.model.addVar(0, 3, 2, INTEGER, "z");
  q.model.addConstr(x >= 1, "fix");
  q.model.addConstr(2 * y + 3 * z >= 5, "cover");
  q.model.addConstr(y - z <= 1, "near");
  Model p = q.model.presolve();
  p.getEnv().set(mip::IntParam::OutputFlag, 0);
  p.optimize();
  ASSERT_EQ(p.get(IntAttr::Status), mip::STATUS_OPTIMAL);
  EXPECT_EQ(p.get(DoubleAttr::ObjVal), 4.0 + 1.0 + 2.0);
  EXPECT_EQ(p.get(DoubleAttr::MIPGap), 0.0);
}

// ---------------------------------------------------------------------------
// Starts

// An assignment of three items to three slots, each item to one slot and
// each slot to at most one item, with a cost per pair, plus a continuous
// total t >= the cost of item 0.  x[i][k] is item i in slot k.
struct Assignment : Quiet {
  Var x[3][3];
  Var t;
  Assignment()
  {
    const double cost[3][3] = {{1, 5, 9}, {5, 1, 9}, {9, 5, 1}};
    for( int i = 0; i < 3; i++ )
      for( int k = 0; k < 3; k++ )
        x[i][k] = model.addVar(0, 1, cost[i][k], BINARY,
          "x" + std::to_string(i) + std::to_string(k));
    t = model.addVar(0, 1e100, 1, CONTINUOUS, "t");
    for( int i = 0; i < 3; i++ )
      model.addConstr(x[i][0] + x[i][1] + x[i][2] == 1);
    for( int k = 0; k < 3; k++ )
      model.addConstr(x[0][k] + x[1][k] + x[2][k] <= 1);
    model.addConstr(
      t >= cost[0][0] * x[0][0] + cost[0][1] * x[0][1] + cost[0][2] * x[0][2]);
  }
  mip::detail::ModelImpl &Impl()
  {
    return mip::detail::ModelAccess::Impl(model);
  }
};

TEST(ModelStart, UnsetStartReadsUndefined)
{
  Assignment a;
  EXPECT_EQ(a.t.get(DoubleAttr::Start), mip::UNDEFINED);
  a.t.set(DoubleAttr::Start, 2.0);
  EXPECT_EQ(a.t.get(DoubleAttr::Start), 2.0);
  a.t.set(DoubleAttr::Start, mip::UNDEFINED);
  EXPECT_EQ(a.t.get(DoubleAttr::Start), mip::UNDEFINED);
}

TEST(ModelStart, PartialStartIsCompleted)
{
  struct Case {
    const char *what;
    // Start values of x[0][*], x[1][*] (-1: unset); t never has one.
    int item0, item1;
    bool usable;
    std::vector<double> expected; // x row-major, then t
  } cases[] = {
    // Item 0 in slot 2, item 1 in slot 0: item 2 must take slot 1, and t
    // its lower limit 9.
    {"two items fixed", 2, 0, true, {0, 0, 1, 1, 0, 0, 0, 1, 0, 9}},
    // Only item 0 fixed: the completion finds the cheapest rest.
    {"one item fixed", 1, -1, true, {0, 1, 0, 1, 0, 0, 0, 0, 1, 5}},
    // Both items in slot 0: no completion exists.
    {"conflicting start", 0, 0, false, {}},
  };
  for( const Case &c : cases )
  {
    Assignment a;
    for( int k = 0; k < 3; k++ )
    {
      a.x[0][k].set(DoubleAttr::Start, k == c.item0 ? 1.0 : 0.0);
      if( c.item1 >= 0 )
        a.x[1][k].set(DoubleAttr::Start, k == c.item1 ? 1.0 : 0.0);
    }
    std::vector<double> got;
    bool usable = mip::detail::MakeStart(a.Impl(), 10.0, got);
    EXPECT_EQ(usable, c.usable) << c.what;
    if( usable )
    {
      EXPECT_EQ(got, c.expected) << c.what;
    }
  }
}

TEST(ModelStart, FullStartIsUsedAsItIsOrRepaired)
{
  Assignment a;
  // A full start, feasible, with t above its lower limit: kept as it is.
  const int slot[3] = {1, 0, 2};
  for( int i = 0; i < 3; i++ )
    for( int k = 0; k < 3; k++ )
      a.x[i][k].set(DoubleAttr::Start, k == slot[i] ? 1.0 : 0.0);
  a.t.set(DoubleAttr::Start, 7.0);
  std::vector<double> got;
  ASSERT_TRUE(mip::detail::MakeStart(a.Impl(), 0.0, got));
  EXPECT_EQ(got.back(), 7.0);
  // The same with t too small: infeasible as it is; without time it is
  // dropped, with time t is recomputed.
  a.t.set(DoubleAttr::Start, 1.0);
  EXPECT_FALSE(mip::detail::MakeStart(a.Impl(), 0.0, got));
  ASSERT_TRUE(mip::detail::MakeStart(a.Impl(), 10.0, got));
  EXPECT_EQ(got.back(), 5.0);
}

TEST(ModelStart, ZeroLimitKeepsAFeasibleStart)
{
  Assignment a;
  a.model.getEnv().set(mip::DoubleParam::TimeLimit, 0.0);
  const int slot[3] = {2, 1, 0};
  for( int i = 0; i < 3; i++ )
    for( int k = 0; k < 3; k++ )
      a.x[i][k].set(DoubleAttr::Start, k == slot[i] ? 1.0 : 0.0);
  a.t.set(DoubleAttr::Start, 9.0);
  a.model.optimize();
  EXPECT_EQ(a.model.get(IntAttr::Status), mip::STATUS_TIME_LIMIT);
  EXPECT_EQ(a.model.get(DoubleAttr::ObjVal), 9.0 + 1.0 + 9.0 + 9.0);
  for( int i = 0; i < 3; i++ )
    for( int k = 0; k < 3; k++ )
      EXPECT_EQ(a.x[i][k].get(DoubleAttr::X), k == slot[i] ? 1.0 : 0.0);

  // With time the same start is improved on to the optimum.
  a.model.getEnv().set(mip::DoubleParam::TimeLimit, 20.0);
  a.model.optimize();
  EXPECT_EQ(a.model.get(IntAttr::Status), mip::STATUS_OPTIMAL);
  EXPECT_EQ(a.model.get(DoubleAttr::ObjVal), 3.0 + 1.0);
}

// The start a MIP start leaves: the x it names, every other variable
// unset.  A start that breaks a row is dropped at the solve, which then
// runs without one; a partial start that can be completed is completed
// and the solve goes on from it.  Either way the optimum is found.
TEST(IpLinkingModelStart, StartsThatBreakARowOrArePartial)
{
  struct Case {
    const char *what;
    // Slot of each item in the start; 3: 0 in every slot; -1: unset.
    int slot[3];
  } cases[] = {
    {"two items in one slot", {0, 0, 2}},
    {"an item in no slot", {1, 3, 2}},
    {"a feasible partial start", {2, 1, -1}},
  };
  for( const Case &c : cases )
  {
    Assignment a;
    for( int i = 0; i < 3; i++ )
      if( c.slot[i] >= 0 )
        for( int k = 0; k < 3; k++ )
          a.x[i][k].set(DoubleAttr::Start, k == c.slot[i] ? 1.0 : 0.0);
    EXPECT_EQ(a.t.get(DoubleAttr::Start), mip::UNDEFINED) << c.what;
    a.model.optimize();
    ASSERT_EQ(a.model.get(IntAttr::Status), mip::STATUS_OPTIMAL) << c.what;
    EXPECT_EQ(a.model.get(DoubleAttr::ObjVal), 3.0 + 1.0) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Model files

TEST(ModelWrite, LpFileKeepsNamesAsTheyAre)
{
  std::string dir = ScratchDir();
  Quiet q;
  Model &m = q.model;
  m.set(StringAttr::ModelName, "xhstt");
  Var x = m.addVar(0, 1, 2, BINARY, "x(E1|2|1,Mo3,Teacher|,T05)");
  Var y = m.addVar(-1e100, 1e100, 0, CONTINUOUS, "s4a(c-1,R2)");
  Var n = m.addVar(1, 6, -1, INTEGER, "");
  m.addConstr(x + x - 1.5 * y + n <= 4, "linkXY(E1|2|1,Mo3)");
  m.addConstr(LinExpr(0.0) == 0, "");
  std::string path = dir + "/model.lp";
  m.write(path);
  EXPECT_EQ(ReadFile(path),
    "\\ Model xhstt\n"
    "Minimize\n"
    " obj: 2 x(E1|2|1,Mo3,Teacher|,T05) - C2\n"
    "Subject To\n"
    " linkXY(E1|2|1,Mo3): 2 x(E1|2|1,Mo3,Teacher|,T05) - 1.5 "
    "s4a(c-1,R2) + C2 <= 4\n"
    " R1: 0 x(E1|2|1,Mo3,Teacher|,T05) = 0\n"
    "Bounds\n"
    " s4a(c-1,R2) free\n"
    " 1 <= C2 <= 6\n"
    "Binaries\n"
    " x(E1|2|1,Mo3,Teacher|,T05)\n"
    "Generals\n"
    " C2\n"
    "End\n");
  remove(path.c_str());

  std::string msg;
  EXPECT_EQ(ErrorCode([&] { m.write(dir + "/model.mps"); }),
    mip::ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(ErrorCode([&] { m.write(dir + "/no/such/dir/model.lp"); }, &msg),
    mip::ERROR_FILE_WRITE);
  EXPECT_NE(msg.find("no/such/dir/model.lp"), std::string::npos);
  EXPECT_EQ(ErrorCode([&] { m.write(dir + "/model.ilp"); }),
    mip::ERROR_DATA_NOT_AVAILABLE);
  rmdir(dir.c_str());
}

// The solver library's own LP reader reads a written model back whole:
// names with blanks, an empty row, each kind of variable.
TEST(ModelWrite, LpFileReadsBack)
{
  std::string dir = ScratchDir();
  Quiet q;
  Model &m = q.model;
  Var x = m.addVar(0, 1, 0, BINARY, "x(E 1|1|1,t,T|,R 2)");
  Var n = m.addVar(0, 1e100, 1, INTEGER, "s3(AT,E 1)");
  Var c = m.addVar(0, 5, 0, CONTINUOUS, "v(t,R 2)");
  m.addConstr(x + n - c >= 1, "linkXY(E 1|1|1,t)");
  m.addConstr(LinExpr(0.0) == 0, "linkXY(E 2|1|1,t)");
  m.addConstr(LinExpr(0.0) <= 3, "empty");
  m.addConstr(2 * x <= c, "r 3");
  std::string path = dir + "/back.lp";
  m.write(path);
  EXPECT_NE(
    ReadFile(path).find(" linkXY(E~2|1|1,t): 0 x(E~1|1|1,t,T|,R~2) = 0\n"),
    std::string::npos);
  CoinLpIO lp;
  lp.readLp(path.c_str());
  EXPECT_EQ(lp.getNumRows(), 4);
  EXPECT_EQ(lp.getNumCols(), 3);
  int integers = 0;
  for( int i = 0; i < lp.getNumCols(); i++ )
    integers += lp.isInteger(i);
  EXPECT_EQ(integers, 2);
  remove(path.c_str());
  rmdir(dir.c_str());
}

TEST(ModelWrite, LongRowsAreBrokenIntoLines)
{
  std::string dir = ScratchDir();
  Quiet q;
  LinExpr e;
  for( int i = 0; i < 200; i++ )
    e += q.model.addVar(0, 1, 0, CONTINUOUS, "v" + std::to_string(i));
  q.model.addConstr(e <= 1, "long");
  std::string path = dir + "/long.lp";
  q.model.write(path);
  std::string text = ReadFile(path);
  std::istringstream in(text);
  std::string line;
  size_t longest = 0, terms = 0;
  bool inRows = false;
  while( std::getline(in, line) )
  {
    longest = std::max(longest, line.size());
    if( line == "Subject To" || line == "Bounds" )
      inRows = line[0] == 'S';
    if( !inRows )
      continue;
    for( size_t at = line.find(" v"); at != std::string::npos;
         at = line.find(" v", at + 1) )
      terms++;
  }
  EXPECT_LT(longest, 130u);
  EXPECT_EQ(terms, 200u);
  remove(path.c_str());
  rmdir(dir.c_str());
}

// ---------------------------------------------------------------------------
// Irreducible infeasible subsets

TEST(ModelIIS, SubsetOfAnInfeasibleLinearRelaxation)
{
  std::string dir = ScratchDir();
  Quiet q;
  Model &m = q.model;
  Var x = m.addVar(0, 10, 1, INTEGER, "x");
  Var y = m.addVar(0, 10, 1, INTEGER, "y");
  Var z = m.addVar(0, 10, 1, INTEGER, "z");
  m.addConstr(x + z <= 8, "spare1");
  m.addConstr(x + y >= 5, "need");
  m.addConstr(z >= 1, "spare2");
  m.addConstr(x <= 2, "capX");
  m.addConstr(y <= 2, "capY");
  m.addConstr(x + y <= 9, "spare3");
  m.optimize();
  ASSERT_EQ(m.get(IntAttr::Status), mip::STATUS_INFEASIBLE);
  m.computeIIS();
  std::string path = dir + "/model.ilp";
  m.write(path);
  EXPECT_EQ(ReadFile(path),
    "\\ Model \n"
    "\\ An irreducible infeasible subset of the LP relaxation\n"
    "Minimize\n"
    " obj:\n"
    "Subject To\n"
    " need: x + y >= 5\n"
    " capX: x <= 2\n"
    " capY: y <= 2\n"
    "Bounds\n"
    " x <= 10\n"
    " y <= 10\n"
    "Generals\n"
    " x y\n"
    "End\n");
  remove(path.c_str());
  rmdir(dir.c_str());
}

TEST(ModelIIS, ConflictingBoundsNeedNoRow)
{
  std::string dir = ScratchDir();
  Quiet q;
  Model &m = q.model;
  Var x = m.addVar(0, 10, 1, CONTINUOUS, "x");
  Var y = m.addVar(4, 2, 1, CONTINUOUS, "y");
  m.addConstr(x + y <= 20, "roomy");
  m.optimize();
  ASSERT_EQ(m.get(IntAttr::Status), mip::STATUS_INFEASIBLE);
  m.computeIIS();
  std::string path = dir + "/b.ilp";
  m.write(path);
  std::string text = ReadFile(path);
  EXPECT_EQ(text.substr(text.find("Subject To")),
    "Subject To\n"
    "Bounds\n"
    " 4 <= y <= 2\n"
    "End\n");
  remove(path.c_str());
  rmdir(dir.c_str());
}

TEST(ModelIIS, IntegerOnlyInfeasibilityGivesTheWholeModel)
{
  std::string dir = ScratchDir();
  Quiet q;
  Model &m = q.model;
  Var x = m.addVar(0, 5, 0, INTEGER, "x");
  m.addConstr(2 * x == 3, "odd");
  // Before any solve the model is not known to be infeasible.
  EXPECT_EQ(ErrorCode([&] { m.computeIIS(); }), mip::ERROR_IIS_NOT_INFEASIBLE);
  m.optimize();
  ASSERT_EQ(m.get(IntAttr::Status), mip::STATUS_INFEASIBLE);
  m.computeIIS();
  std::string path = dir + "/model.ilp";
  m.write(path);
  std::string text = ReadFile(path);
  EXPECT_EQ(text.substr(0, text.find("Minimize")),
    "\\ Model \n"
    "\\ The LP relaxation is feasible: the infeasibility is integer "
    "only, so this is the whole model\n");
  EXPECT_NE(text.find(" odd: 2 x = 3\n"), std::string::npos);
  remove(path.c_str());
  rmdir(dir.c_str());
}

TEST(ModelIIS, FeasibleModelIsRefused)
{
  SmallModel s(CONTINUOUS);
  s.model.optimize();
  std::string msg;
  EXPECT_EQ(ErrorCode([&] { s.model.computeIIS(); }, &msg),
    mip::ERROR_IIS_NOT_INFEASIBLE);
  EXPECT_FALSE(msg.empty());
}

// ---------------------------------------------------------------------------
// Presolve

TEST(ModelPresolve, CopyKeepsNamesObjectiveAndEnvironment)
{
  Quiet q;
  Model &m = q.model;
  m.getEnv().set(mip::DoubleParam::TimeLimit, 30.0);
  Var f = m.addVar(3, 3, 2, INTEGER, "y(E1|1|1,Mo1)"); // fixed: presolved away
  Var a = m.addVar(0, 1, 1, BINARY, "x(E1|1|1,Mo1,Room|,R1)");
  Var b = m.addVar(0, 1, 3, BINARY, "x(E1|1|1,Mo1,Room|,R2)");
  Var c = m.addVar(0, 1, 2, BINARY, "x(E2|1|1,Mo1,Room|,R1)");
  m.addConstr(a + b + f >= 4, "one(E1)");
  m.addConstr(a + c <= 1, "clash(R1)");
  m.addConstr(c + b >= 1, "cover");
  m.optimize();
  ASSERT_EQ(m.get(IntAttr::Status), mip::STATUS_OPTIMAL);
  double best = m.get(DoubleAttr::ObjVal);

  Model p = m.presolve();
  // The copy was taken with the environment as it stood.
  EXPECT_EQ(p.getEnv().get(mip::DoubleParam::TimeLimit), 30.0);
  m.getEnv().set(mip::DoubleParam::TimeLimit, 1.0);
  EXPECT_EQ(p.getEnv().get(mip::DoubleParam::TimeLimit), 30.0);
  EXPECT_LE(p.get(IntAttr::NumVars), 3);
  for( int j = 0; j < p.get(IntAttr::NumVars); j++ )
  {
    std::string name = p.getVar(j).get(StringAttr::VarName);
    EXPECT_TRUE(m.getVarByName(name).get(mip::CharAttr::VType) ==
      p.getVar(j).get(mip::CharAttr::VType))
      << name;
  }
  EXPECT_EQ(ErrorCode([&] { p.getVarByName("y(E1|1|1,Mo1)"); }), 10003);
  p.getEnv().set(mip::IntParam::OutputFlag, 0);
  p.optimize();
  ASSERT_EQ(p.get(IntAttr::Status), mip::STATUS_OPTIMAL);
  EXPECT_NEAR(p.get(DoubleAttr::ObjVal), best, 1e-9);
}

TEST(ModelPresolve, InfeasibleModelIsCopiedWhole)
{
  Quiet q;
  Var x = q.model.addVar(0, 1, 1, CONTINUOUS, "x");
  Var y = q.model.addVar(0, 1, 1, CONTINUOUS, "y");
  q.model.addConstr(x + y >= 3, "too much");
  Model p = q.model.presolve();
  EXPECT_EQ(p.get(IntAttr::NumVars), 2);
  EXPECT_EQ(p.get(IntAttr::NumConstrs), 1);
  p.optimize();
  EXPECT_EQ(p.get(IntAttr::Status), mip::STATUS_INFEASIBLE);
}

// ---------------------------------------------------------------------------
// A bigger model, solved through CBC's search with threads and a limit.

TEST(ModelSolve, SeededAssignmentWithThreadsAndLimit)
{
  const unsigned seed = 12345;
  SCOPED_TRACE("seed " + std::to_string(seed));
  srand(seed);
  Quiet q;
  Model &m = q.model;
  m.getEnv().set(mip::IntParam::Threads, 2);
  m.getEnv().set(mip::IntParam::MIPFocus, 1);
  m.getEnv().set(mip::DoubleParam::TimeLimit, 20.0);
  const int E = 12, T = 6, R = 3;
  std::vector<Var> x;
  for( int e = 0; e < E; e++ )
    for( int t = 0; t < T; t++ )
      for( int r = 0; r < R; r++ )
        x.push_back(m.addVar(0, 1, rand() % 10, BINARY,
          "x(" + std::to_string(e) + "," + std::to_string(t) + "," +
            std::to_string(r) + ")"));
  auto at = [&](int e, int t, int r) { return x[(e * T + t) * R + r]; };
  for( int e = 0; e < E; e++ )
  {
    LinExpr s;
    for( int t = 0; t < T; t++ )
      for( int r = 0; r < R; r++ )
        s += at(e, t, r);
    m.addConstr(s == 1);
  }
  for( int t = 0; t < T; t++ )
    for( int r = 0; r < R; r++ )
    {
      LinExpr s;
      for( int e = 0; e < E; e++ )
        s += at(e, t, r);
      m.addConstr(s <= 1);
    }
  // Events 0 and 1 share a teacher.
  for( int t = 0; t < T; t++ )
  {
    LinExpr s;
    for( int r = 0; r < R; r++ )
      s += at(0, t, r) + at(1, t, r);
    m.addConstr(s <= 1);
  }
  m.update();
  m.optimize();
  ASSERT_EQ(m.get(IntAttr::Status), mip::STATUS_OPTIMAL);
  double z = 0;
  for( const Var &v : x )
  {
    double val = v.get(DoubleAttr::X);
    EXPECT_TRUE(val == 0.0 || val == 1.0);
    z += val * v.get(DoubleAttr::Obj);
  }
  EXPECT_EQ(m.get(DoubleAttr::ObjVal), z);
}

// A solve stopped by its time limit, whatever the point it reached, keeps
// only a solution that satisfies every row, with its objective.
TEST(ModelSolve, SolutionAtTheTimeLimitIsFeasible)
{
  const unsigned seed = 777;
  SCOPED_TRACE("seed " + std::to_string(seed));
  srand(seed);
  Quiet q;
  Model &m = q.model;
  m.getEnv().set(mip::DoubleParam::TimeLimit, 0.5);
  const int E = 80, T = 25, R = 4, Days = 5, Group = 4;
  std::vector<Var> x;
  for( int e = 0; e < E; e++ )
    for( int t = 0; t < T; t++ )
    {
      int cost = rand() % 100;
      for( int r = 0; r < R; r++ )
        x.push_back(m.addVar(0, 1, cost + rand() % 10, BINARY, ""));
    }
  auto at = [&](int e, int t, int r) { return x[(e * T + t) * R + r]; };
  for( int e = 0; e < E; e++ )
  {
    LinExpr s;
    for( int t = 0; t < T; t++ )
      for( int r = 0; r < R; r++ )
        s += at(e, t, r);
    m.addConstr(s == 1);
  }
  for( int t = 0; t < T; t++ )
    for( int r = 0; r < R; r++ )
    {
      LinExpr s;
      for( int e = 0; e < E; e++ )
        s += at(e, t, r);
      m.addConstr(s <= 1);
    }
  for( int g = 0; g * Group < E; g++ )
    for( int d = 0; d < Days; d++ )
    {
      LinExpr s;
      for( int e = g * Group; e < (g + 1) * Group; e++ )
        for( int t = d * (T / Days); t < (d + 1) * (T / Days); t++ )
          for( int r = 0; r < R; r++ )
            s += at(e, t, r);
      m.addConstr(s <= 1);
    }
  // A feasible start: the events of group g on days 0 to 3, at hour g % 5
  // of the day, in room g / 5.
  double startCost = 0;
  for( int e = 0; e < E; e++ )
  {
    int g = e / Group, t = (e % Group) * (T / Days) + g % 5, r = g / 5;
    for( int u = 0; u < T; u++ )
      for( int k = 0; k < R; k++ )
        at(e, u, k).set(DoubleAttr::Start, u == t && k == r ? 1.0 : 0.0);
    startCost += at(e, t, r).get(DoubleAttr::Obj);
  }
  m.optimize();
  int status = m.get(IntAttr::Status);
  ASSERT_TRUE(status == mip::STATUS_OPTIMAL || status == mip::STATUS_TIME_LIMIT)
    << status;
  EXPECT_LE(m.get(DoubleAttr::ObjVal), startCost);
  double z = 0;
  for( const Var &v : x )
    z += v.get(DoubleAttr::Obj) * v.get(DoubleAttr::X);
  EXPECT_EQ(m.get(DoubleAttr::ObjVal), z);
  for( const mip::Constr &c : m.getConstrs() )
  {
    LinExpr row = m.getRow(c);
    double act = 0;
    for( unsigned i = 0; i < row.size(); i++ )
      act += row.getCoeff(i) * row.getVar(i).get(DoubleAttr::X);
    double rhs = c.get(DoubleAttr::RHS);
    switch( c.get(mip::CharAttr::Sense) )
    {
      case mip::LESS_EQUAL:
        EXPECT_LE(act, rhs) << c.index();
        break;
      case mip::GREATER_EQUAL:
        EXPECT_GE(act, rhs) << c.index();
        break;
      default:
        EXPECT_EQ(act, rhs) << c.index();
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// The reduced problem, kept starts and the solver process

// Sets the layer's switches for one scope and puts them back after.
struct LayerSwitches {
  bool reduce = mip::detail::reduceProblems;
  bool inProcess = mip::detail::solveInProcess;
  int abortChild = mip::detail::abortSolverProcesses;
  bool hangChild = mip::detail::hangInSolverProcess;
  int grace = mip::detail::childGraceSeconds;
  LayerSwitches(bool reduce, bool inProcess)
  {
    mip::detail::reduceProblems = reduce;
    mip::detail::solveInProcess = inProcess;
  }
  ~LayerSwitches()
  {
    mip::detail::reduceProblems = reduce;
    mip::detail::solveInProcess = inProcess;
    mip::detail::abortSolverProcesses = abortChild;
    mip::detail::hangInSolverProcess = hangChild;
    mip::detail::childGraceSeconds = grace;
  }
};

// What a solve leaves: status, objective and every value, or nothing.
struct Solved {
  int status = 0;
  bool hasSolution = false;
  double objective = 0;
  std::vector<double> x;
};

Solved SolveWith(const std::function<void(Model &)> &build, bool reduce,
  bool inProcess)
{
  LayerSwitches sw(reduce, inProcess);
  Quiet q;
  build(q.model);
  q.model.optimize();
  Solved s;
  s.status = q.model.get(IntAttr::Status);
  s.hasSolution = ErrorCode([&] { q.model.get(DoubleAttr::ObjVal); }) == 0;
  if( s.hasSolution )
  {
    s.objective = q.model.get(DoubleAttr::ObjVal);
    for( const Var &v : q.model.getVars() )
      s.x.push_back(v.get(DoubleAttr::X));
  }
  return s;
}

// x fixed at 1, y >= x, z >= y, z + u <= 1 and u >= z: the rows leave no
// value to u.
void BuildContradictingChain(Model &m)
{
  Var x = m.addVar(1, 1, 0, BINARY, "x");
  Var y = m.addVar(0, 1, 1, BINARY, "y");
  Var z = m.addVar(0, 1, 1, BINARY, "z");
  Var u = m.addVar(0, 1, 1, BINARY, "u");
  m.addConstr(y - x >= 0);
  m.addConstr(z - y >= 0);
  m.addConstr(z + u <= 1);
  m.addConstr(u - z >= 0);
}

// Every case has one optimum (or none), so that the values must agree.
TEST(ModelReduction, SameResultAsTheWholeModel)
{
  struct Case {
    const char *what;
    std::function<void(Model &)> build;
    int status;
  } cases[] = {
    {"fixed columns move into the row bounds and the objective",
      [](Model &m) {
        Var a = m.addVar(1, 1, 3, BINARY, "a");
        Var b = m.addVar(2, 2, -1, INTEGER, "b");
        Var c = m.addVar(0, 10, 1, INTEGER, "c");
        Var d = m.addVar(0, 10, 2, INTEGER, "d");
        m.addConstr(a + b + c + d >= 7);
        m.addConstr(c - d <= 1 + b);
      },
      mip::STATUS_OPTIMAL},
    {"a row left empty, and one that always holds",
      [](Model &m) {
        Var a = m.addVar(0, 0, 1, BINARY, "a");
        Var b = m.addVar(1, 1, 1, BINARY, "b");
        Var c = m.addVar(0, 1, -1, BINARY, "c");
        Var d = m.addVar(0, 5, 1, INTEGER, "d");
        m.addConstr(a + b <= 1);
        m.addConstr(c + a <= 3);
        m.addConstr(c + 2 * d >= 3);
      },
      mip::STATUS_OPTIMAL},
    {"equality rows with fixed columns",
      [](Model &m) {
        Var a = m.addVar(1, 1, 0, BINARY, "a");
        Var b = m.addVar(0, 1, 2, BINARY, "b");
        Var c = m.addVar(0, 1, 1, BINARY, "c");
        Var d = m.addVar(0, 3, 1, INTEGER, "d");
        Var t = m.addVar(0, 1e100, 1, CONTINUOUS, "t");
        m.addConstr(a + b + c == 2);
        m.addConstr(2 * a + d - t == 1.5);
      },
      mip::STATUS_OPTIMAL},
    {"every column fixed",
      [](Model &m) {
        Var a = m.addVar(1, 1, 4, BINARY, "a");
        Var b = m.addVar(3, 3, 1, INTEGER, "b");
        m.addConstr(a + b == 4);
        m.addConstr(a - b <= 0);
      },
      mip::STATUS_OPTIMAL},
    {"a fixing that breaks a row of fixed columns",
      [](Model &m) {
        Var a = m.addVar(1, 1, 0, BINARY, "a");
        Var b = m.addVar(1, 1, 0, BINARY, "b");
        Var c = m.addVar(0, 1, 1, BINARY, "c");
        m.addConstr(a + b <= 1);
        m.addConstr(a + c >= 1);
      },
      mip::STATUS_INFEASIBLE},
    {"a fixing that leaves the free columns no room",
      [](Model &m) {
        Var a = m.addVar(1, 1, 0, BINARY, "a");
        Var c = m.addVar(0, 1, 1, BINARY, "c");
        Var d = m.addVar(0, 1, 1, BINARY, "d");
        m.addConstr(3 * a + c + d <= 2);
        m.addConstr(c + d >= 1);
      },
      mip::STATUS_INFEASIBLE},
    {"rows fix the columns that follow a fixed one",
      [](Model &m) {
        Var x = m.addVar(1, 1, 0, BINARY, "x");
        Var y = m.addVar(0, 1, 1, BINARY, "y");
        Var w = m.addVar(0, 1, -2, BINARY, "w");
        Var c = m.addVar(0, 3, 1, INTEGER, "c");
        Var d = m.addVar(0, 3, 1, INTEGER, "d");
        m.addConstr(y - x >= 0);
        m.addConstr(w + y <= 1);
        m.addConstr(c + d >= 2 + y);
        m.addConstr(c - d <= 0);
      },
      mip::STATUS_OPTIMAL},
    {"a row that leaves its columns only their bounds",
      [](Model &m) {
        Var a = m.addVar(1, 1, 0, BINARY, "a");
        Var b = m.addVar(0, 1, -1, BINARY, "b");
        Var c = m.addVar(0, 1, -1, BINARY, "c");
        Var d = m.addVar(0, 5, -1, INTEGER, "d");
        Var t = m.addVar(0, 4, -1, CONTINUOUS, "t");
        m.addConstr(a + b + c <= 1);
        m.addConstr(2 * d + t <= 2 * b + 7.5);
      },
      mip::STATUS_OPTIMAL},
    {"a chain of rows that ends in a contradiction", BuildContradictingChain,
      mip::STATUS_INFEASIBLE},
    {"huge and infinite bounds on integer columns",
      [](Model &m) {
        Var a = m.addVar(1, 1, 0, BINARY, "a");
        Var h = m.addVar(0, 1e12, 1, INTEGER, "h");
        Var g = m.addVar(-1e100, 1e100, 0, INTEGER, "g");
        Var c = m.addVar(0, 1, 3, BINARY, "c");
        m.addConstr(h + c >= 2 * a);
        m.addConstr(g - h == 1);
        m.addConstr(g + c <= 3);
      },
      mip::STATUS_OPTIMAL},
    {"an integer objective column: the weighted sum in an equality row",
      [](Model &m) {
        Var a = m.addVar(0, 1, 0, BINARY, "a");
        Var b = m.addVar(0, 1, 0, BINARY, "b");
        Var f = m.addVar(0, 4, 0, INTEGER, "f");
        Var z = m.addVar(0, 1e100, 1, INTEGER, "z");
        m.addConstr(3 * a + 2 * b + f - z == 0);
        m.addConstr(a + b + f >= 3);
        m.addConstr(a - b == 0);
      },
      mip::STATUS_OPTIMAL},
    {"objective columns that cannot or may go: halves, continuous, bounded",
      [](Model &m) {
        Var a = m.addVar(0, 1, 0, BINARY, "a");
        Var b = m.addVar(0, 1, 0, BINARY, "b");
        Var t = m.addVar(0, 3, 0, CONTINUOUS, "t");
        Var z = m.addVar(0, 1e100, 1, INTEGER, "z");
        Var v = m.addVar(-1e100, 1e100, 2, CONTINUOUS, "v");
        Var w = m.addVar(1, 2, -1, INTEGER, "w");
        m.addConstr(1.5 * a + b - z == 0);
        m.addConstr(t + 2 * b - 2 * v == 1);
        m.addConstr(w - a - b == 0);
        m.addConstr(a + b + t >= 1.5);
      },
      mip::STATUS_OPTIMAL},
    {"an objective column whose bounds leave the rest no room",
      [](Model &m) {
        Var a = m.addVar(0, 1, 0, BINARY, "a");
        Var b = m.addVar(0, 1, 0, BINARY, "b");
        Var z = m.addVar(0, 1, 1, INTEGER, "z");
        m.addConstr(a + b - z == 0);
        m.addConstr(a + b >= 2);
      },
      mip::STATUS_INFEASIBLE},
    {"an integer column fixed between whole numbers",
      [](Model &m) {
        Var a = m.addVar(0.5, 0.5, 0, INTEGER, "a");
        Var c = m.addVar(0, 4, 1, INTEGER, "c");
        m.addConstr(a + c >= 1);
        m.addConstr(c <= 3);
      },
      mip::STATUS_INFEASIBLE},
  };
  for( const Case &c : cases )
  {
    Solved whole = SolveWith(c.build, false, false);
    Solved reduced = SolveWith(c.build, true, false);
    Solved child = SolveWith(c.build, true, true);
    EXPECT_EQ(whole.status, c.status) << c.what;
    for( const Solved *s : {&reduced, &child} )
    {
      EXPECT_EQ(s->status, whole.status) << c.what;
      EXPECT_EQ(s->hasSolution, whole.hasSolution) << c.what;
      EXPECT_NEAR(s->objective, whole.objective, 1e-9) << c.what;
      ASSERT_EQ(s->x.size(), whole.x.size()) << c.what;
      for( size_t j = 0; j < whole.x.size(); j++ )
        EXPECT_NEAR(s->x[j], whole.x[j], 1e-9) << c.what << ", column " << j;
    }
  }
}

// The reduction follows fixed columns through the rows: a fixed x fixes
// the columns tied to it, whose rows then drop out, while continuous
// columns and columns the rows leave free stay; an objective column goes
// only when its row has at least two other terms.
TEST(ModelReduction, RowsFixTheColumnsThatFollow)
{
  struct Case {
    const char *what;
    std::function<void(Model &)> build;
    int rows, cols; // -1: infeasible
  } cases[] = {
    {"y >= x with x fixed at 1 fixes y, and y + w <= 1 then fixes w",
      [](Model &m) {
        Var x = m.addVar(1, 1, 0, BINARY, "x");
        Var y = m.addVar(0, 1, 1, BINARY, "y");
        Var w = m.addVar(0, 1, 1, BINARY, "w");
        Var c = m.addVar(0, 3, 1, INTEGER, "c");
        Var d = m.addVar(0, 3, 1, INTEGER, "d");
        m.addConstr(y - x >= 0);
        m.addConstr(w + y <= 1);
        m.addConstr(c + d >= 2 + w);
      },
      1, 2},
    {"a sum at most 0 fixes all its binaries",
      [](Model &m) {
        Var a = m.addVar(0, 1, 1, BINARY, "a");
        Var b = m.addVar(0, 1, 1, BINARY, "b");
        Var c = m.addVar(0, 1, 1, BINARY, "c");
        m.addConstr(a + b <= 0);
        m.addConstr(a + c >= 1);
        m.addConstr(b + c <= 1);
      },
      0, 0},
    {"a continuous column is not tightened",
      [](Model &m) {
        Var a = m.addVar(1, 1, 0, BINARY, "a");
        Var t = m.addVar(0, 1, 1, CONTINUOUS, "t");
        Var b = m.addVar(0, 1, 1, BINARY, "b");
        m.addConstr(t - a >= 0);
        m.addConstr(t + b >= 1);
      },
      2, 2},
    {"a column with infinite bounds gets finite ones, but nothing is fixed",
      [](Model &m) {
        Var a = m.addVar(1, 1, 0, BINARY, "a");
        Var g = m.addVar(-1e100, 1e100, 1, INTEGER, "g");
        Var b = m.addVar(0, 1, 1, BINARY, "b");
        m.addConstr(b + g - a >= 0);
        m.addConstr(b - g >= -3);
      },
      2, 2},
    {"the chain y >= x, z >= y, z + u <= 1, u >= z is infeasible",
      BuildContradictingChain, -1, -1},
    {"an objective column that is a sum of other columns goes",
      [](Model &m) {
        Var a = m.addVar(0, 1, 0, BINARY, "a");
        Var b = m.addVar(0, 1, 0, BINARY, "b");
        Var c = m.addVar(0, 1, 0, BINARY, "c");
        Var z = m.addVar(0, 1e100, 1, INTEGER, "z");
        m.addConstr(a + b + c - z == 0);
        m.addConstr(a + b >= 1);
      },
      2, 3},
    /* a pricing model's shape: the free reduced cost z is the integer cost
       column k less a constant; taking z out would make k the objective */
    {"an objective column that is one other column plus a constant stays",
      [](Model &m) {
        Var a = m.addVar(0, 1, 0, BINARY, "a");
        Var b = m.addVar(0, 1, 0, BINARY, "b");
        Var k = m.addVar(0, 1e100, 0, INTEGER, "k");
        Var z = m.addVar(-1e100, 1e100, 1, CONTINUOUS, "z");
        m.addConstr(a + b - k == 0);
        m.addConstr(k - z == 12);
      },
      2, 4},
  };
  for( const Case &c : cases )
  {
    Quiet q;
    c.build(q.model);
    q.model.update();
    int rows = -1, cols = -1;
    bool feasible = mip::detail::ReducedSize(
      mip::detail::ModelAccess::Impl(q.model), rows, cols);
    EXPECT_EQ(feasible, c.rows >= 0) << c.what;
    if( feasible )
    {
      EXPECT_EQ(rows, c.rows) << c.what;
      EXPECT_EQ(cols, c.cols) << c.what;
    }
  }
}

// After a solve and bound changes, a start that agrees with the last
// solution brings that whole solution along (no completion, so no time is
// needed); a start that differs is completed as before, and a kept
// solution that the new bounds rule out is not offered.
TEST(ModelStart, LastSolutionIsKeptWhenTheStartAgrees)
{
  Assignment a;
  a.model.optimize();
  ASSERT_EQ(a.model.get(IntAttr::Status), mip::STATUS_OPTIMAL);
  // Item i in slot i, t = 1.
  const std::vector<double> last = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1};
  std::vector<double> got;

  // Fix item 2 where it is, start item 0 where it was.
  a.x[2][2].set(DoubleAttr::LB, 1.0);
  for( int k = 0; k < 3; k++ )
    a.x[0][k].set(DoubleAttr::Start, k == 0);
  ASSERT_TRUE(mip::detail::MakeStart(a.Impl(), 0.0, got));
  EXPECT_EQ(got, last);

  // Item 0 started in slot 1: completed, with time only.
  for( int k = 0; k < 3; k++ )
    a.x[0][k].set(DoubleAttr::Start, k == 1);
  EXPECT_FALSE(mip::detail::MakeStart(a.Impl(), 0.0, got));
  ASSERT_TRUE(mip::detail::MakeStart(a.Impl(), 10.0, got));
  EXPECT_EQ(got, (std::vector<double>{0, 1, 0, 1, 0, 0, 0, 0, 1, 5}));

  // The start agrees, but item 0 may no longer sit in slot 0.
  a.x[2][2].set(DoubleAttr::LB, 0.0);
  for( int k = 0; k < 3; k++ )
    a.x[1][k].set(DoubleAttr::Start, k == 1);
  for( int k = 0; k < 3; k++ )
    a.x[0][k].set(DoubleAttr::Start, mip::UNDEFINED);
  a.x[0][0].set(DoubleAttr::UB, 0.0);
  EXPECT_FALSE(mip::detail::MakeStart(a.Impl(), 0.0, got));
  ASSERT_TRUE(mip::detail::MakeStart(a.Impl(), 10.0, got));
  EXPECT_EQ(got, (std::vector<double>{0, 0, 1, 0, 1, 0, 1, 0, 0, 9}));
  a.model.optimize();
  EXPECT_EQ(a.model.get(IntAttr::Status), mip::STATUS_OPTIMAL);
  EXPECT_EQ(a.model.get(DoubleAttr::ObjVal), 5.0 + 5.0 + 1.0 + 5.0);

  // Once reset there is no last solution to keep.
  a.x[0][0].set(DoubleAttr::UB, 1.0);
  for( int k = 0; k < 3; k++ )
    a.x[0][k].set(DoubleAttr::Start, k == 1);
  a.model.reset();
  EXPECT_FALSE(mip::detail::MakeStart(a.Impl(), 0.0, got));
}

// A start that is already optimal, with the LP bound at its objective: CBC
// finds nothing better (the search under the start's cutoff is infeasible
// at once), so the start is the optimum, in the solver process and in
// this one.
TEST(ModelStart, OptimalStartIsTheOptimum)
{
  for( bool inProcess : {false, true} )
  {
    SCOPED_TRACE(inProcess ? "in process" : "in a solver process");
    LayerSwitches sw(true, inProcess);
    Quiet q;
    Var x = q.model.addVar(0, 10, 1, INTEGER, "x");
    Var y = q.model.addVar(0, 10, 1, INTEGER, "y");
    q.model.addConstr(x + y >= 2);
    q.model.addConstr(x - y <= 1);
    x.set(DoubleAttr::Start, 1.0);
    y.set(DoubleAttr::Start, 1.0);
    q.model.optimize();
    EXPECT_EQ(q.model.get(IntAttr::Status), mip::STATUS_OPTIMAL);
    EXPECT_EQ(q.model.get(DoubleAttr::ObjVal), 2.0);
    EXPECT_EQ(x.get(DoubleAttr::X) + y.get(DoubleAttr::X), 2.0);
  }
}

// A solver process that dies is followed by one more; when that dies too
// the solve is a SolverError naming the signal, the program goes on, and
// the next solve runs as usual.
TEST(ModelSolverProcess, ChildThatAbortsIsASolverError)
{
  LayerSwitches sw(true, false);
  mip::detail::abortSolverProcesses = 1;
  {
    SmallModel once(INTEGER);
    once.model.optimize();
    EXPECT_EQ(once.model.get(IntAttr::Status), mip::STATUS_OPTIMAL);
    EXPECT_EQ(once.model.get(DoubleAttr::ObjVal), 3.0);
    EXPECT_EQ(mip::detail::abortSolverProcesses, 0);
  }

  mip::detail::abortSolverProcesses = 2;
  SmallModel s(INTEGER);
  std::string message;
  EXPECT_EQ(ErrorCode([&] { s.model.optimize(); }, &message),
    mip::ERROR_SOLVER);
  EXPECT_NE(message.find("signal " + std::to_string(SIGABRT)),
    std::string::npos)
    << message;
  EXPECT_EQ(ErrorCode([&] { s.model.get(DoubleAttr::ObjVal); }),
    mip::ERROR_DATA_NOT_AVAILABLE);

  EXPECT_EQ(mip::detail::abortSolverProcesses, 0);
  s.model.optimize();
  EXPECT_EQ(s.model.get(IntAttr::Status), mip::STATUS_OPTIMAL);
  EXPECT_EQ(s.model.get(DoubleAttr::ObjVal), 3.0);
  SmallModel t(INTEGER);
  t.model.optimize();
  EXPECT_EQ(t.model.get(DoubleAttr::ObjVal), 3.0);
}

// A child that ignores its time limit (it sleeps instead of solving) is
// asked to stop at the limit and killed a short grace later: the solve
// ends as at its time limit, with the start as its solution when there is
// one, long before the child would have.  Without a time limit it would be
// waited for.
TEST(ModelSolverProcess, ChildStuckPastItsLimitIsStopped)
{
  LayerSwitches sw(true, false);
  mip::detail::hangInSolverProcess = true;
  const double limit = 2.0;
  for( bool withStart : {true, false} )
  {
    SCOPED_TRACE(withStart ? "with a start" : "without a start");
    SmallModel s(INTEGER);
    s.model.getEnv().set(mip::DoubleParam::TimeLimit, limit);
    if( withStart )
    {
      s.x.set(DoubleAttr::Start, 1.0);
      s.y.set(DoubleAttr::Start, 1.0);
    }
    auto t0 = std::chrono::steady_clock::now();
    s.model.optimize();
    double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
        .count();
    EXPECT_EQ(s.model.get(IntAttr::Status), mip::STATUS_TIME_LIMIT);
    // The kill comes a grace of a few seconds after the limit; a child
    // that was not killed would never end.  Ten times that, and a minute,
    // on a busy machine.
    EXPECT_LT(seconds, 10 * (limit + mip::detail::childGraceSeconds) + 60.0);
    EXPECT_LE(mip::detail::childGraceSeconds, 4);
    if( withStart )
      EXPECT_EQ(s.model.get(DoubleAttr::ObjVal), 3.0);
    else
      EXPECT_EQ(ErrorCode([&] { s.model.get(DoubleAttr::ObjVal); }),
        mip::ERROR_DATA_NOT_AVAILABLE);
  }

  mip::detail::hangInSolverProcess = false;
  SmallModel s(INTEGER);
  s.model.optimize();
  EXPECT_EQ(s.model.get(IntAttr::Status), mip::STATUS_OPTIMAL);
}

// A market-split model: equality rows of random weights over binaries,
// which branch and bound takes very long to settle.
void BuildMarketSplit(Model &m, unsigned seed, int rows, int cols)
{
  srand(seed);
  std::vector<Var> x;
  for( int j = 0; j < cols; j++ )
    x.push_back(m.addVar(0, 1, 0, BINARY, ""));
  for( int i = 0; i < rows; i++ )
  {
    LinExpr e;
    int sum = 0;
    for( int j = 0; j < cols; j++ )
    {
      int w = rand() % 100;
      sum += w;
      e.addTerm(w, x[static_cast<size_t>(j)]);
    }
    m.addConstr(e == sum / 2);
  }
}

// The time limit holds in the solver process: a one-second limit on a
// model that takes far longer returns with the time-limit status.  The
// bound on the wall time is ten times the limit plus a minute.
TEST(ModelSolverProcess, TimeLimitHoldsInTheChild)
{
  const unsigned seed = 4242;
  SCOPED_TRACE("seed " + std::to_string(seed));
  Quiet q;
  BuildMarketSplit(q.model, seed, 4, 40);
  q.model.getEnv().set(mip::DoubleParam::TimeLimit, 1.0);
  auto t0 = std::chrono::steady_clock::now();
  q.model.optimize();
  double seconds =
    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
      .count();
  RecordProperty("return_seconds", std::to_string(seconds));
  printf("a 1-s limit returned after %.2f s\n", seconds);
  EXPECT_EQ(q.model.get(IntAttr::Status), mip::STATUS_TIME_LIMIT);
  EXPECT_LT(seconds, 10 * 1.0 + 60.0);
}

// ---------------------------------------------------------------------------
// The solver process ends with the program and stops when asked

using zor_test::ChildrenOf;
using zor_test::WaitUntil;

// Waits at most seconds for process pid to end, leaving its wait status in
// *status; one still running then is killed.  Whether it ended by itself.
bool EndsWithin(pid_t pid, double seconds, int *status)
{
  bool ended =
    WaitUntil([&] { return waitpid(pid, status, WNOHANG) == pid; }, seconds);
  if( !ended )
  {
    kill(pid, SIGKILL);
    waitpid(pid, status, 0);
  }
  return ended;
}

extern "C" void StopOnSignal(int)
{
  mip::RequestStop();
}

// A program of its own (a forked process) that solves a model far too
// long to finish, with no time limit, and asks its solves to stop on
// SIGTERM as the program does.  Its exit status is 0 when the solve ended
// as at a time limit, 1 when it ended otherwise, 2 on a SolverError.
pid_t StartLongSolve(bool hang)
{
  pid_t pid = fork();
  if( pid != 0 )
    return pid;
  signal(SIGTERM, StopOnSignal);
  mip::detail::hangInSolverProcess = hang;
  mip::detail::solveInProcess = false;
  // A stuck solver process is killed soon; one that solves has time to
  // answer the request to stop.
  mip::detail::childGraceSeconds = hang ? 1 : 60;
  int code = 2;
  try
  {
    Quiet q;
    BuildMarketSplit(q.model, 4242, 6, 60);
    q.model.optimize();
    code = q.model.get(IntAttr::Status) == mip::STATUS_TIME_LIMIT ? 0 : 1;
  }
  catch( const SolverError & )
  {}
  _exit(code);
}

struct KillCase {
  int sig;
  bool hang; // the solver process ignores requests to stop
};

class SolverProcessEndsWithTheProgram
  : public ::testing::TestWithParam<KillCase> {};

// However the program ends, killed or told to stop, its solver process does
// not outlive it.  Told to stop, the solve ends as at a time limit, whether
// the solver process stops when asked or has to be killed.
TEST_P(SolverProcessEndsWithTheProgram, NoProcessOfTheRunIsLeft)
{
  const KillCase &c = GetParam();
  pid_t prog = StartLongSolve(c.hang);
  ASSERT_GT(prog, 0);
  std::vector<pid_t> kids;
  bool started = WaitUntil(
    [&] {
      kids = ChildrenOf(prog);
      return !kids.empty();
    },
    120.0);
  if( !started )
  {
    kill(prog, SIGKILL);
    waitpid(prog, nullptr, 0);
    FAIL() << "no solver process was started";
  }
  ASSERT_EQ(kids.size(), 1u);
  pid_t solver = kids[0];
  // Let the solver get into its search.
  usleep(500000);
  ASSERT_EQ(kill(prog, c.sig), 0);

  // The program ends: at once when killed, after a stop when told to.
  int status = 0;
  bool ended = EndsWithin(prog, 120.0, &status);
  EXPECT_TRUE(ended) << "the program did not end when told to stop";
  if( c.sig == SIGKILL )
  {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }
  else
  {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the solve did not end at a limit";
  }
  EXPECT_TRUE(WaitUntil([&] { return zor_test::ProcessEnded(solver); }, 1.0))
    << "solver process " << solver << " outlived the program";
  if( !zor_test::ProcessEnded(solver) )
    kill(solver, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Signals, SolverProcessEndsWithTheProgram,
  ::testing::Values(KillCase{SIGKILL, false}, KillCase{SIGKILL, true},
    KillCase{SIGTERM, false}, KillCase{SIGTERM, true}),
  [](const ::testing::TestParamInfo<KillCase> &info) {
    return std::string(info.param.sig == SIGKILL ? "Kill" : "Term") +
      (info.param.hang ? "StuckSolver" : "Solving");
  });

// A solve that begins after the program was asked to stop ends at once as
// at its time limit, keeping a feasible full start and starting no solver
// process.  (In a process of its own: the request cannot be taken back.)
TEST(ModelSolverProcess, SolveAfterAStopRequestEndsAtOnce)
{
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if( pid == 0 )
  {
    mip::RequestStop();
    // A solver process would sleep for good.
    mip::detail::hangInSolverProcess = true;
    mip::detail::childGraceSeconds = 600;
    int code = 0;
    try
    {
      SmallModel s(INTEGER);
      s.x.set(DoubleAttr::Start, 1.0);
      s.y.set(DoubleAttr::Start, 1.0);
      s.model.optimize();
      if( s.model.get(IntAttr::Status) != mip::STATUS_TIME_LIMIT ||
        s.model.get(DoubleAttr::ObjVal) != 3.0 )
        code = 1;
      SmallModel lp(CONTINUOUS);
      lp.model.optimize();
      if( lp.model.get(IntAttr::Status) != mip::STATUS_TIME_LIMIT )
        code = 3;
      Quiet q;
      BuildMarketSplit(q.model, 4242, 4, 40);
      q.model.optimize();
      if( q.model.get(IntAttr::Status) != mip::STATUS_TIME_LIMIT )
        code = 4;
    }
    catch( const SolverError & )
    {
      code = 2;
    }
    _exit(code);
  }
  int status = 0;
  bool ended = EndsWithin(pid, 120.0, &status);
  ASSERT_TRUE(ended) << "a solve after the stop request waited";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
