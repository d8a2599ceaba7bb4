// Solving a model: linear programs with CLP, models with integer variables
// with CBC's standalone solver (so that its cuts and heuristics run), the
// completion of partial starts, the irreducible infeasible subset and
// presolve.
#include <coin/CbcEventHandler.hpp>
#include <coin/CbcModel.hpp>
#include <coin/CbcSolver.hpp>
#include <coin/ClpPresolve.hpp>
#include <coin/ClpSimplex.hpp>
#include <coin/ClpSolve.hpp>
#include <coin/CoinError.hpp>
#include <coin/CoinFinite.hpp>
#include <coin/CoinPackedMatrix.hpp>
#include <coin/OsiClpSolverInterface.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <limits>
#include <new>

#if defined(__unix__) || defined(__APPLE__)
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>
#define ZOR_MIP_HAVE_FORK 1
#else
#define ZOR_MIP_HAVE_FORK 0
#endif

#include "mip/model_impl.h"

namespace mip {

bool detail::solveInProcess = false;
int detail::abortSolverProcesses = 0;
bool detail::hangInSolverProcess = false;
int detail::childGraceSeconds = 4;
bool detail::reduceProblems = true;

using detail::ConstrRec;
using detail::ModelImpl;
using detail::VarRec;

namespace {

typedef std::chrono::steady_clock Clock;

double SecondsSince(Clock::time_point t0)
{
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Tolerances for judging a start and the rows of a solution.
const double kFeasTol = 1e-6;
const double kIntTol = 1e-6;
// How long the irreducible infeasible subset's deletion filter may run.
const double kIISSeconds = 30.0;

double ToCoin(double bound)
{
  if( bound >= INFINITY_BOUND )
    return COIN_DBL_MAX;
  if( bound <= -INFINITY_BOUND )
    return -COIN_DBL_MAX;
  return bound;
}

double FromCoin(double bound)
{
  if( bound >= 1e30 )
    return INFINITY_BOUND;
  if( bound <= -1e30 )
    return -INFINITY_BOUND;
  return bound;
}

// The exception being handled, of CBC, CLP or the library, as one of
// ours; only for use inside a handler.
SolverError CurrentSolverError()
{
  try
  {
    throw;
  }
  catch( const SolverError &e )
  {
    return e;
  }
  catch( const CoinError &e )
  {
    return SolverError("Solver error in " + e.className() +
        "::" + e.methodName() + ": " + e.message(),
      ERROR_SOLVER);
  }
  catch( const std::bad_alloc & )
  {
    return SolverError("Out of memory in the solver", ERROR_SOLVER);
  }
  catch( const std::exception &e )
  {
    return SolverError(std::string("Solver error: ") + e.what(), ERROR_SOLVER);
  }
  catch( ... )
  {
    return SolverError("Solver error of an unknown kind", ERROR_SOLVER);
  }
}

// The model as arrays: columns in position order, a column-ordered matrix
// and row bounds.
struct Problem {
  int n = 0, m = 0;
  std::vector<double> collb, colub, obj;
  std::vector<char> isInt;
  std::vector<CoinBigIndex> start; // n + 1 column starts
  std::vector<int> index;          // row of each element
  std::vector<double> value;
  std::vector<double> rowlb, rowub;
  double objCon = 0.0;

  bool AnyInteger() const
  {
    return std::find(isInt.begin(), isInt.end(), 1) != isInt.end();
  }
};

Problem Build(const ModelImpl &mi)
{
  Problem p;
  p.n = static_cast<int>(mi.vars.size());
  p.m = static_cast<int>(mi.constrs.size());
  p.objCon = mi.objCon;
  size_t n = mi.vars.size();
  p.collb.resize(n);
  p.colub.resize(n);
  p.obj.resize(n);
  p.isInt.resize(n);
  for( size_t j = 0; j < n; j++ )
  {
    const VarRec &v = *mi.vars[j];
    double lb = v.lb, ub = v.ub;
    if( v.type == BINARY )
    {
      lb = std::max(lb, 0.0);
      ub = std::min(ub, 1.0);
    }
    p.collb[j] = ToCoin(lb);
    p.colub[j] = ToCoin(ub);
    p.obj[j] = v.obj;
    p.isInt[j] = v.type != CONTINUOUS;
  }
  std::vector<CoinBigIndex> count(n + 1, 0);
  for( const auto &c : mi.constrs )
    for( VarRec *v : c->vars )
      count[static_cast<size_t>(v->index) + 1]++;
  for( size_t j = 0; j < n; j++ )
    count[j + 1] += count[j];
  p.start = count;
  p.index.resize(static_cast<size_t>(count[n]));
  p.value.resize(static_cast<size_t>(count[n]));
  std::vector<CoinBigIndex> fill(count.begin(), count.end() - 1);
  p.rowlb.resize(mi.constrs.size());
  p.rowub.resize(mi.constrs.size());
  for( size_t i = 0; i < mi.constrs.size(); i++ )
  {
    const ConstrRec &c = *mi.constrs[i];
    for( size_t t = 0; t < c.vars.size(); t++ )
    {
      size_t j = static_cast<size_t>(c.vars[t]->index);
      CoinBigIndex at = fill[j]++;
      p.index[static_cast<size_t>(at)] = static_cast<int>(i);
      p.value[static_cast<size_t>(at)] = c.coefs[t];
    }
    double rhs = ToCoin(c.rhs);
    p.rowlb[i] = c.sense == LESS_EQUAL ? -COIN_DBL_MAX : rhs;
    p.rowub[i] = c.sense == GREATER_EQUAL ? COIN_DBL_MAX : rhs;
  }
  return p;
}

// The outcome of one solve.
struct Outcome {
  int status = STATUS_LOADED;
  bool hasX = false;
  std::vector<double> x;
  bool hasPi = false;
  std::vector<double> pi;
  bool hasBound = false; // a proven bound on the objective...
  double bound = 0.0;    // ...with the objective constant
};

void RoundIntegers(const Problem &p, std::vector<double> &x)
{
  for( size_t j = 0; j < x.size(); j++ )
    if( p.isInt[j] )
      x[j] = std::round(x[j]);
}

bool IsFeasible(const Problem &p, const std::vector<double> &x)
{
  for( int j = 0; j < p.n; j++ )
  {
    double v = x[static_cast<size_t>(j)];
    if( !std::isfinite(v) )
      return false;
    if( v < p.collb[static_cast<size_t>(j)] - kFeasTol ||
      v > p.colub[static_cast<size_t>(j)] + kFeasTol )
      return false;
    if( p.isInt[static_cast<size_t>(j)] &&
      std::fabs(v - std::round(v)) > kIntTol )
      return false;
  }
  std::vector<double> act(static_cast<size_t>(p.m), 0.0);
  for( int j = 0; j < p.n; j++ )
    for( CoinBigIndex k = p.start[static_cast<size_t>(j)];
         k < p.start[static_cast<size_t>(j) + 1]; k++ )
      act[static_cast<size_t>(p.index[static_cast<size_t>(k)])] +=
        p.value[static_cast<size_t>(k)] * x[static_cast<size_t>(j)];
  for( size_t i = 0; i < act.size(); i++ )
  {
    double tol = kFeasTol * (1.0 + std::fabs(act[i]));
    if( act[i] < p.rowlb[i] - tol || act[i] > p.rowub[i] + tol )
      return false;
  }
  return true;
}

double Objective(const Problem &p, const std::vector<double> &x)
{
  double z = p.objCon;
  for( size_t j = 0; j < x.size(); j++ )
    z += p.obj[j] * x[j];
  return z;
}

// A model without rows, or without columns, is solved here: CBC and CLP
// are not made for them.
Outcome SolveTrivial(const Problem &p)
{
  Outcome out;
  for( int i = 0; i < p.m; i++ )
  {
    // Without columns every row is empty: its activity is 0.
    if( p.rowlb[static_cast<size_t>(i)] > kFeasTol ||
      p.rowub[static_cast<size_t>(i)] < -kFeasTol )
    {
      out.status = STATUS_INFEASIBLE;
      return out;
    }
  }
  std::vector<double> x(static_cast<size_t>(p.n));
  for( size_t j = 0; j < x.size(); j++ )
  {
    double lb = p.collb[j], ub = p.colub[j];
    if( p.isInt[j] )
    {
      if( lb > -COIN_DBL_MAX )
        lb = std::ceil(lb - kIntTol);
      if( ub < COIN_DBL_MAX )
        ub = std::floor(ub + kIntTol);
    }
    if( lb > ub + kFeasTol )
    {
      out.status = STATUS_INFEASIBLE;
      return out;
    }
    double c = p.obj[j];
    double v;
    if( c > 0.0 || (c == 0.0 && lb > -COIN_DBL_MAX) )
      v = lb;
    else if( c < 0.0 || ub < COIN_DBL_MAX )
      v = ub;
    else
      v = 0.0;
    if( v <= -COIN_DBL_MAX || v >= COIN_DBL_MAX )
    {
      out.status = STATUS_UNBOUNDED;
      return out;
    }
    x[j] = v;
  }
  out.status = STATUS_OPTIMAL;
  out.hasX = true;
  out.x = x;
  out.hasBound = true;
  out.bound = Objective(p, x);
  // The duals of rows without columns are 0.
  out.hasPi = !p.AnyInteger();
  out.pi.assign(static_cast<size_t>(p.m), 0.0);
  return out;
}

void LoadClp(ClpSimplex &clp, const Problem &p)
{
  clp.loadProblem(p.n, p.m, p.start.data(), p.index.data(), p.value.data(),
    p.collb.data(), p.colub.data(), p.obj.data(), p.rowlb.data(),
    p.rowub.data());
}

// A linear program (integrality is ignored) with CLP under a wall-clock
// limit of the given seconds (infinite when at least INFINITY_BOUND).
Outcome SolveLP(const Problem &p, const Env &env, double seconds)
{
  if( p.n == 0 || p.m == 0 )
    return SolveTrivial(p);
  Outcome out;
  if( seconds <= 0.0 || StopRequested() )
  {
    out.status = STATUS_TIME_LIMIT;
    return out;
  }
  ClpSimplex clp;
  LoadClp(clp, p);
  clp.setLogLevel(env.get(IntParam::OutputFlag) ? 1 : 0);
  if( seconds < INFINITY_BOUND )
    clp.setMaximumWallSeconds(seconds);
  ClpSolve how;
  how.setPresolveType(env.get(IntParam::Presolve) == 0 ? ClpSolve::presolveOff :
                                                         ClpSolve::presolveOn);
  clp.initialSolve(how);
  int st = clp.status();
  switch( st )
  {
    case 0:
      out.status = STATUS_OPTIMAL;
      break;
    case 1:
      out.status = STATUS_INFEASIBLE;
      return out;
    case 2:
      out.status = STATUS_UNBOUNDED;
      return out;
    case 3:
      out.status = STATUS_TIME_LIMIT;
      return out;
    default:
      throw SolverError("CLP failed to solve the linear program (status " +
          std::to_string(st) + ")",
        ERROR_SOLVER);
  }
  const double *x = clp.primalColumnSolution();
  const double *pi = clp.dualRowSolution();
  if( x == nullptr || pi == nullptr )
    throw SolverError("CLP returned no solution", ERROR_SOLVER);
  out.hasX = true;
  out.x.assign(x, x + p.n);
  out.hasPi = true;
  out.pi.assign(pi, pi + p.m);
  out.hasBound = true;
  out.bound = Objective(p, out.x);
  return out;
}

// What CBC's callback needs of the solve in progress (the callback takes
// no user data; the solve runs on the calling thread).
struct CbcContext {
  CbcModel *outer = nullptr; // the model handed to CBC
  int n = 0;
  std::vector<double> atEnd; // best solution when the search ended
  bool hasBound = false;     // the bound CBC proved by then
  double bound = 0.0;
};
thread_local CbcContext *tCbcContext = nullptr;

void LiftLpLimit(CbcModel *model)
{
  if( model == nullptr )
    return;
  OsiClpSolverInterface *clp =
    dynamic_cast<OsiClpSolverInterface *>(model->solver());
  if( clp != nullptr )
    clp->getModelPtr()->setDblParam(ClpMaxWallSeconds, -1.0);
}

int CbcCallBack(CbcModel *model, int whereFrom)
{
  CbcContext *ctx = tCbcContext;
  if( ctx == nullptr || whereFrom != 4 )
    return 0;
  // The search is over.  Keep its best solution, and let the final LP
  // solves that clean it up run to the end: stopped by the deadline they
  // would leave a solution that is not one.
  if( model != nullptr && model->bestSolution() != nullptr &&
    model->getNumCols() == ctx->n )
    ctx->atEnd.assign(model->bestSolution(), model->bestSolution() + ctx->n);
  if( model != nullptr )
  {
    ctx->hasBound = true;
    ctx->bound = model->getBestPossibleObjValue();
  }
  LiftLpLimit(model);
  LiftLpLimit(ctx->outer);
  return 0;
}

// Asks CBC to stop at its next event once the deadline has passed (CBC's
// own check comes too late on large models, for instance only after it
// has started its threads) or once the program has been asked to stop.
class DeadlineHandler : public CbcEventHandler {
public:
  explicit DeadlineHandler(Clock::time_point deadline)
    : deadline_(deadline)
  {}
  CbcEventHandler *clone() const override { return new DeadlineHandler(*this); }
  CbcAction event(CbcEvent whichEvent) override
  {
    return StopRequested() || Clock::now() >= deadline_ ? stop : noAction;
  }
  CbcAction event(CbcEvent whichEvent, void *data) override
  {
    return event(whichEvent);
  }

private:
  Clock::time_point deadline_;
};

// A model with integer variables, with rows and columns, with CBC's
// standalone solver on the calling process.  incumbent, when given, is a
// feasible solution that CBC starts from.
Outcome RunCbc(const Problem &p, const Env &env, double seconds,
  const std::vector<double> *incumbent)
{
  Outcome out;
  Clock::time_point t0 = Clock::now();
  OsiClpSolverInterface si;
  si.loadProblem(p.n, p.m, p.start.data(), p.index.data(), p.value.data(),
    p.collb.data(), p.colub.data(), p.obj.data(), p.rowlb.data(),
    p.rowub.data());
  for( int j = 0; j < p.n; j++ )
    if( p.isInt[static_cast<size_t>(j)] )
      si.setInteger(j);
  bool quiet = env.get(IntParam::OutputFlag) == 0;
  if( quiet )
    si.messageHandler()->setLogLevel(0);
  // CBC looks at the clock only between its steps, and one LP solve of a
  // heuristic can run for many seconds on a large model; the LP solver
  // (copied into every clone that CBC makes) stops at the same deadline.
  if( seconds < INFINITY_BOUND )
    si.getModelPtr()->setMaximumWallSeconds(seconds);

  CbcModel cbc(si);
  {
    // CBC keeps a copy of the handler.
    DeadlineHandler handler(seconds < INFINITY_BOUND ?
        t0 +
          std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(seconds)) :
        Clock::time_point::max());
    cbc.passInEventHandler(&handler);
  }
  CbcSolverUsefulData data;
  // The program keeps its own signal handling.
  data.useSignalHandler_ = false;
  data.noPrinting_ = quiet;
  CbcMain0(cbc, data);
  if( quiet )
  {
    cbc.messageHandler()->setLogLevel(0);
    cbc.solver()->messageHandler()->setLogLevel(0);
  }
  if( incumbent != nullptr )
    cbc.setBestSolution(incumbent->data(), p.n,
      Objective(p, *incumbent) - p.objCon, true);

  std::vector<std::string> args;
  args.push_back("zor");
  args.push_back("-log");
  args.push_back(quiet ? "0" : "1");
  args.push_back("-slog");
  args.push_back(quiet ? "0" : "1");
  if( seconds < INFINITY_BOUND )
  {
    char buf[64];
    snprintf(buf, sizeof buf, "%.6f", seconds);
    args.push_back("-timeMode");
    args.push_back("elapsed");
    args.push_back("-seconds");
    args.push_back(buf);
    // A limit that expires during CBC's integer preprocessing crashes it.
    args.push_back("-preprocess");
    args.push_back("off");
  }
  int threads = env.get(IntParam::Threads);
  if( threads > 1 )
  {
    args.push_back("-threads");
    args.push_back(std::to_string(threads));
  }
  int presolve = env.get(IntParam::Presolve);
  if( presolve == 0 )
  {
    args.push_back("-presolve");
    args.push_back("off");
  }
  else if( presolve == 2 )
  {
    args.push_back("-presolve");
    args.push_back("more");
  }
  if( env.get(IntParam::MIPFocus) == 1 )
  {
    // Emphasis on improving solutions: the heuristics that work from an
    // incumbent.  CBC's DINS is left out: in this CBC it fails inside
    // (std::bad_array_new_length) in most solves that reach it.
    args.push_back("-rins");
    args.push_back("on");
    args.push_back("-proximity");
    args.push_back("on");
  }
  if( incumbent != nullptr )
  {
    // The feasibility pump looks for a first solution; with one given it
    // only spends the time limit.
    args.push_back("-feas");
    args.push_back("off");
  }
  args.push_back("-solve");
  args.push_back("-quit");
  std::vector<const char *> argv;
  for( const std::string &a : args )
    argv.push_back(a.c_str());

  int rc = 0;
  CbcContext ctx;
  ctx.outer = &cbc;
  ctx.n = p.n;
  struct Scope {
    explicit Scope(CbcContext *c) { tCbcContext = c; }
    ~Scope() { tCbcContext = nullptr; }
  } scope(&ctx);
  std::string failure;
  try
  {
    rc = CbcMain1(static_cast<int>(argv.size()), argv.data(), cbc, CbcCallBack,
      data);
  }
  catch( const std::exception &e )
  {
    failure = std::string("CBC failed: ") + e.what();
  }
  catch( const CoinError &e )
  {
    failure = "CBC failed in " + e.className() + "::" + e.methodName() + ": " +
      e.message();
  }
  catch( ... )
  {
    failure = "CBC failed with an unknown error";
  }
  if( !failure.empty() )
    throw SolverError(failure, ERROR_SOLVER);
  if( rc != 0 )
    throw SolverError("CBC failed (return code " + std::to_string(rc) + ")",
      ERROR_SOLVER);

  // The solution: CBC's final one, or else the best when its search
  // ended, or else the start, whichever is first found feasible.
  std::vector<std::vector<double>> candidates;
  if( cbc.bestSolution() != nullptr )
    candidates.emplace_back(cbc.bestSolution(), cbc.bestSolution() + p.n);
  if( !ctx.atEnd.empty() )
    candidates.push_back(ctx.atEnd);
  if( incumbent != nullptr )
    candidates.push_back(*incumbent);
  for( std::vector<double> &c : candidates )
  {
    RoundIntegers(p, c);
    if( IsFeasible(p, c) )
    {
      out.hasX = true;
      out.x = c;
      break;
    }
  }
  if( !out.hasX && !candidates.empty() )
  {
    // Beyond our tolerances everywhere: trust CBC's solution from the end
    // of its search (its final one may come from an LP stopped early).
    out.hasX = true;
    out.x = ctx.atEnd.empty() ? candidates.front() : ctx.atEnd;
    RoundIntegers(p, out.x);
  }
  if( ctx.hasBound )
  {
    out.hasBound = true;
    out.bound = ctx.bound + p.objCon;
  }
  int st = cbc.status(), sec = cbc.secondaryStatus();
  // An LP solve stopped by the deadline can look infeasible to CBC and end
  // its search early: once the deadline has passed, or the program has been
  // asked to stop, only the time limit is believed, with whatever feasible
  // solution there is.
  bool late = (seconds < INFINITY_BOUND && SecondsSince(t0) >= seconds) ||
    StopRequested();
  bool optimal = !late && st == 0 && out.hasX &&
    (cbc.isProvenOptimal() || sec == 0 || sec == 2);
  if( optimal )
  {
    out.status = STATUS_OPTIMAL;
  }
  else if( late || st == 1 || st == 5 )
  {
    out.status = STATUS_TIME_LIMIT;
  }
  else if( cbc.isProvenInfeasible() || sec == 1 )
  {
    out.status = STATUS_INFEASIBLE;
    out.hasX = false;
  }
  else if( sec == 7 )
  {
    out.status = STATUS_UNBOUNDED;
    out.hasX = false;
  }
  else
  {
    throw SolverError("CBC abandoned the solve (status " + std::to_string(st) +
        ", secondary status " + std::to_string(sec) + ")",
      ERROR_SOLVER);
  }
  return out;
}

// Bounds of this magnitude or more count as infinite when the rows tighten
// column bounds: sums with such terms lose the small ones.
const double kPropagationBig = 1e9;
// Passes over the rows whose columns' bounds moved; each pass moves some
// integer bound by at least one, so this only caps pathological chains.
const int kPropagationPasses = 100;

bool PropagationInfinite(double b)
{
  return std::fabs(b) >= kPropagationBig;
}

// A row's least and greatest activity over some of its terms, with counts
// of the terms whose bound at that end is infinite.
struct Activity {
  double lo = 0.0, hi = 0.0;
  int loInf = 0, hiInf = 0;

  // The term a x with l <= x <= u; bounds of magnitude big or more count
  // as infinite.
  void Add(double a, double l, double u, double big)
  {
    double atLo = a > 0 ? l : u, atHi = a > 0 ? u : l;
    if( std::fabs(atLo) >= big )
      loInf++;
    else
      lo += a * atLo;
    if( std::fabs(atHi) >= big )
      hiInf++;
    else
      hi += a * atHi;
  }
};

// Tightens the bounds of integer columns from the rows: when the other
// columns of a row can take up only so much of it, the column is left the
// rest, rounded to whole numbers.  Fixing the columns of a neighbourhood's
// complement this way fixes the columns that follow them through the
// linking rows.  No feasible point is cut off, so the solve's optimum is
// the same.  Continuous columns keep their bounds.  Returns false when a
// row can no longer hold or a column is left no whole value.
bool TightenIntegerBounds(const Problem &p, std::vector<double> &lb,
  std::vector<double> &ub)
{
  size_t n = static_cast<size_t>(p.n), m = static_cast<size_t>(p.m);
  // The rows, row by row.
  std::vector<size_t> rowStart(m + 1, 0);
  for( size_t k = 0; k < p.index.size(); k++ )
    rowStart[static_cast<size_t>(p.index[k]) + 1]++;
  for( size_t i = 0; i < m; i++ )
    rowStart[i + 1] += rowStart[i];
  std::vector<int> rowCol(p.index.size());
  std::vector<double> rowVal(p.index.size());
  {
    std::vector<size_t> fill(rowStart.begin(), rowStart.end() - 1);
    for( size_t j = 0; j < n; j++ )
      for( CoinBigIndex k = p.start[j]; k < p.start[j + 1]; k++ )
      {
        size_t at =
          fill[static_cast<size_t>(p.index[static_cast<size_t>(k)])]++;
        rowCol[at] = static_cast<int>(j);
        rowVal[at] = p.value[static_cast<size_t>(k)];
      }
  }
  std::vector<char> dirty(m, 1);
  std::vector<double> oldLb, oldUb;
  for( int pass = 0; pass < kPropagationPasses; pass++ )
  {
    bool moved = false;
    for( size_t i = 0; i < m; i++ )
    {
      if( !dirty[i] )
        continue;
      dirty[i] = 0;
      // The row's least and greatest activity under the bounds as they
      // stand at its start; the bounds are copied so that a column's own
      // share is taken back out with the values that went in.
      size_t b = rowStart[i], e = rowStart[i + 1];
      oldLb.clear();
      oldUb.clear();
      Activity act;
      for( size_t k = b; k < e; k++ )
      {
        size_t j = static_cast<size_t>(rowCol[k]);
        oldLb.push_back(lb[j]);
        oldUb.push_back(ub[j]);
        act.Add(rowVal[k], lb[j], ub[j], kPropagationBig);
      }
      double lo = act.lo, hi = act.hi;
      int loInf = act.loInf, hiInf = act.hiInf;
      double rl = p.rowlb[i], ru = p.rowub[i];
      bool hasRl = !PropagationInfinite(rl), hasRu = !PropagationInfinite(ru);
      if( hasRu && loInf == 0 && lo > ru + kFeasTol * (1.0 + std::fabs(ru)) )
        return false;
      if( hasRl && hiInf == 0 && hi < rl - kFeasTol * (1.0 + std::fabs(rl)) )
        return false;
      for( size_t k = b; k < e; k++ )
      {
        size_t j = static_cast<size_t>(rowCol[k]);
        if( !p.isInt[j] || lb[j] == ub[j] )
          continue;
        double a = rowVal[k];
        double jl = oldLb[k - b], ju = oldUb[k - b];
        double atLo = a > 0 ? jl : ju, atHi = a > 0 ? ju : jl;
        bool loMine = PropagationInfinite(atLo);
        bool hiMine = PropagationInfinite(atHi);
        double newLb = lb[j], newUb = ub[j];
        // a x_j <= ru - (least activity of the others)
        if( hasRu && loInf == (loMine ? 1 : 0) )
        {
          double rest = (ru - (loMine ? lo : lo - a * atLo)) / a;
          if( a > 0 )
            newUb = std::min(newUb, std::floor(rest + kIntTol));
          else
            newLb = std::max(newLb, std::ceil(rest - kIntTol));
        }
        // a x_j >= rl - (greatest activity of the others)
        if( hasRl && hiInf == (hiMine ? 1 : 0) )
        {
          double rest = (rl - (hiMine ? hi : hi - a * atHi)) / a;
          if( a > 0 )
            newLb = std::max(newLb, std::ceil(rest - kIntTol));
          else
            newUb = std::min(newUb, std::floor(rest + kIntTol));
        }
        if( newLb <= lb[j] && newUb >= ub[j] )
          continue;
        if( newLb > newUb )
          return false;
        lb[j] = newLb;
        ub[j] = newUb;
        moved = true;
        for( CoinBigIndex t = p.start[j]; t < p.start[j + 1]; t++ )
          dirty[static_cast<size_t>(p.index[static_cast<size_t>(t)])] = 1;
      }
    }
    if( !moved )
      break;
  }
  return true;
}

// The problem CBC is given: the model without the columns that their
// bounds fix, directly or through the rows (their terms move into the row
// bounds and the objective constant), and without the rows that are then
// empty or satisfied by any values within the bounds.  Fix-and-optimize
// fixes most columns, so this is the neighbourhood rather than the whole
// model.
struct Reduction {
  Problem q;
  std::vector<int> cols;      // column of p of each column of q
  std::vector<double> fixedX; // p's columns, the fixed ones at their value
  bool infeasible = false;    // a fixing leaves some row unsatisfiable
};

Reduction Reduce(const Problem &p)
{
  Reduction r;
  size_t n = static_cast<size_t>(p.n), m = static_cast<size_t>(p.m);
  std::vector<double> collb = p.collb, colub = p.colub;
  if( !TightenIntegerBounds(p, collb, colub) )
  {
    r.infeasible = true;
    return r;
  }
  std::vector<char> fixed(n, 0);
  r.fixedX.assign(n, 0.0);
  double objCon = p.objCon;
  for( size_t j = 0; j < n; j++ )
  {
    double lb = collb[j], ub = colub[j];
    if( lb != ub || lb <= -COIN_DBL_MAX || ub >= COIN_DBL_MAX )
      continue;
    if( p.isInt[j] && std::fabs(lb - std::round(lb)) > kIntTol )
    {
      r.infeasible = true;
      return r;
    }
    fixed[j] = 1;
    r.fixedX[j] = lb;
    objCon += p.obj[j] * lb;
  }
  // Per row: the fixed columns' activity, and the least and greatest
  // activity of the free ones within their bounds (with counts of
  // infinite contributions).
  std::vector<double> shift(m, 0.0);
  std::vector<Activity> act(m);
  std::vector<int> freeCount(m, 0);
  for( size_t j = 0; j < n; j++ )
  {
    for( CoinBigIndex k = p.start[j]; k < p.start[j + 1]; k++ )
    {
      size_t i = static_cast<size_t>(p.index[static_cast<size_t>(k)]);
      double a = p.value[static_cast<size_t>(k)];
      if( fixed[j] )
      {
        shift[i] += a * r.fixedX[j];
        continue;
      }
      freeCount[i]++;
      act[i].Add(a, collb[j], colub[j], COIN_DBL_MAX);
    }
  }
  std::vector<int> rowAt(m, -1);
  int rows = 0;
  for( size_t i = 0; i < m; i++ )
  {
    double rl =
      p.rowlb[i] > -COIN_DBL_MAX ? p.rowlb[i] - shift[i] : -COIN_DBL_MAX;
    double ru =
      p.rowub[i] < COIN_DBL_MAX ? p.rowub[i] - shift[i] : COIN_DBL_MAX;
    if( freeCount[i] == 0 )
    {
      // Only fixed columns: the row holds or it never can.
      double tol = kFeasTol * (1.0 + std::fabs(shift[i]));
      if( rl > tol || ru < -tol )
      {
        r.infeasible = true;
        return r;
      }
      continue;
    }
    bool lowerHolds =
      rl <= -COIN_DBL_MAX || (act[i].loInf == 0 && act[i].lo >= rl);
    bool upperHolds =
      ru >= COIN_DBL_MAX || (act[i].hiInf == 0 && act[i].hi <= ru);
    if( lowerHolds && upperHolds )
      continue;
    rowAt[i] = rows++;
  }

  Problem &q = r.q;
  q.objCon = objCon;
  q.m = rows;
  q.rowlb.resize(static_cast<size_t>(rows));
  q.rowub.resize(static_cast<size_t>(rows));
  for( size_t i = 0; i < m; i++ )
  {
    if( rowAt[i] < 0 )
      continue;
    size_t at = static_cast<size_t>(rowAt[i]);
    q.rowlb[at] =
      p.rowlb[i] > -COIN_DBL_MAX ? p.rowlb[i] - shift[i] : -COIN_DBL_MAX;
    q.rowub[at] =
      p.rowub[i] < COIN_DBL_MAX ? p.rowub[i] - shift[i] : COIN_DBL_MAX;
  }
  q.start.push_back(0);
  for( size_t j = 0; j < n; j++ )
  {
    if( fixed[j] )
      continue;
    r.cols.push_back(static_cast<int>(j));
    q.collb.push_back(collb[j]);
    q.colub.push_back(colub[j]);
    q.obj.push_back(p.obj[j]);
    q.isInt.push_back(p.isInt[j]);
    for( CoinBigIndex k = p.start[j]; k < p.start[j + 1]; k++ )
    {
      int i = rowAt[static_cast<size_t>(p.index[static_cast<size_t>(k)])];
      if( i < 0 )
        continue;
      q.index.push_back(i);
      q.value.push_back(p.value[static_cast<size_t>(k)]);
    }
    q.start.push_back(static_cast<CoinBigIndex>(q.index.size()));
  }
  q.n = static_cast<int>(r.cols.size());
  return r;
}

// The objective carried by a column of its own: a column with a cost and a
// single entry, in an equality row that makes it the weighted sum of other
// columns (the model's objective variable).  CBC branches first on the
// integer columns that have a cost, which for one such column means
// branching on the objective value alone, and its root cuts on these
// models then ran into numerical trouble (bounds near 1e12); so the column
// is taken out and the row's other terms carry its cost.  The row keeps
// the bounds that the column's own bounds put on them.  An integer column
// is taken out only when the rest of its row takes whole values alone.
// A row with one other term stays: taking the column out would only move
// the whole objective onto that term, and when it is an integer column
// (a pricing model's cost column, say) CBC would then branch on the
// objective value, which the substitution is there to avoid.
struct Substitution {
  struct Gone {
    int col, row;
    double coef, rhs;
  };
  Problem q;
  std::vector<int> cols; // column of p of each column of q
  std::vector<Gone> gone;
};

Substitution SubstituteObjectiveColumns(const Problem &p)
{
  Substitution s;
  size_t n = static_cast<size_t>(p.n), m = static_cast<size_t>(p.m);
  std::vector<char> rowWhole(m, 1), rowTaken(m, 0);
  std::vector<int> rowTerms(m, 0);
  for( size_t j = 0; j < n; j++ )
    for( CoinBigIndex k = p.start[j]; k < p.start[j + 1]; k++ )
    {
      size_t i = static_cast<size_t>(p.index[static_cast<size_t>(k)]);
      double a = p.value[static_cast<size_t>(k)];
      rowTerms[i]++;
      if( !p.isInt[j] || a != std::round(a) )
        rowWhole[i] = 0;
    }
  std::vector<char> isGone(n, 0);
  std::vector<int> goneOfRow(m, -1);
  for( size_t j = 0; j < n; j++ )
  {
    if( p.obj[j] == 0.0 || p.start[j + 1] - p.start[j] != 1 )
      continue;
    size_t k = static_cast<size_t>(p.start[j]);
    size_t i = static_cast<size_t>(p.index[k]);
    double a = p.value[k], rhs = p.rowlb[i];
    if( rowTaken[i] || rowTerms[i] < 3 || a == 0.0 ||
      p.rowlb[i] != p.rowub[i] || std::fabs(rhs) >= COIN_DBL_MAX )
      continue;
    if( p.isInt[j] &&
      !(rowWhole[i] && std::fabs(a) == 1.0 && rhs == std::round(rhs)) )
      continue;
    isGone[j] = 1;
    rowTaken[i] = 1;
    goneOfRow[i] = static_cast<int>(s.gone.size());
    s.gone.push_back({static_cast<int>(j), static_cast<int>(i), a, rhs});
  }
  if( s.gone.empty() )
    return s;

  Problem &q = s.q;
  q.objCon = p.objCon;
  q.m = p.m;
  q.rowlb = p.rowlb;
  q.rowub = p.rowub;
  for( const Substitution::Gone &g : s.gone )
  {
    // rest = rhs - coef * column, with the column within its bounds
    size_t j = static_cast<size_t>(g.col), i = static_cast<size_t>(g.row);
    double c = p.obj[j], lb = p.collb[j], ub = p.colub[j];
    q.objCon += c * g.rhs / g.coef;
    double atUb = ub >= COIN_DBL_MAX ?
      (g.coef > 0 ? -COIN_DBL_MAX : COIN_DBL_MAX) :
      g.rhs - g.coef * ub;
    double atLb = lb <= -COIN_DBL_MAX ?
      (g.coef > 0 ? COIN_DBL_MAX : -COIN_DBL_MAX) :
      g.rhs - g.coef * lb;
    q.rowlb[i] = std::min(atUb, atLb);
    q.rowub[i] = std::max(atUb, atLb);
  }
  q.start.push_back(0);
  for( size_t j = 0; j < n; j++ )
  {
    if( isGone[j] )
      continue;
    double cost = p.obj[j];
    for( CoinBigIndex k = p.start[j]; k < p.start[j + 1]; k++ )
    {
      size_t i = static_cast<size_t>(p.index[static_cast<size_t>(k)]);
      double a = p.value[static_cast<size_t>(k)];
      if( goneOfRow[i] >= 0 )
      {
        const Substitution::Gone &g = s.gone[static_cast<size_t>(goneOfRow[i])];
        cost -= p.obj[static_cast<size_t>(g.col)] * a / g.coef;
      }
      q.index.push_back(static_cast<int>(i));
      q.value.push_back(a);
    }
    s.cols.push_back(static_cast<int>(j));
    q.collb.push_back(p.collb[j]);
    q.colub.push_back(p.colub[j]);
    q.obj.push_back(cost);
    q.isInt.push_back(p.isInt[j]);
    q.start.push_back(static_cast<CoinBigIndex>(q.index.size()));
  }
  q.n = static_cast<int>(s.cols.size());
  return s;
}

// p's values from the values of s.q: the columns taken out are worked out
// from their rows.
std::vector<double> Restore(const Problem &p, const Substitution &s,
  const std::vector<double> &qx)
{
  std::vector<double> x(static_cast<size_t>(p.n), 0.0);
  std::vector<double> rest(static_cast<size_t>(p.m), 0.0);
  for( size_t k = 0; k < s.cols.size(); k++ )
  {
    size_t j = static_cast<size_t>(s.cols[k]);
    x[j] = qx[k];
    for( CoinBigIndex t = p.start[j]; t < p.start[j + 1]; t++ )
      rest[static_cast<size_t>(p.index[static_cast<size_t>(t)])] +=
        p.value[static_cast<size_t>(t)] * qx[k];
  }
  for( const Substitution::Gone &g : s.gone )
  {
    double v = (g.rhs - rest[static_cast<size_t>(g.row)]) / g.coef;
    if( p.isInt[static_cast<size_t>(g.col)] )
      v = std::round(v);
    x[static_cast<size_t>(g.col)] = v;
  }
  return x;
}

// The encoding of a solve's result on the pipe from the solver process.
struct WireHeader {
  int32_t ok;     // nonzero when an outcome follows, zero for a SolverError
  int32_t status; // the outcome's status, or the error's code
  int32_t hasX;
  int32_t hasBound;
  uint64_t count; // values, or bytes of the error message
  double bound;   // the proven bound, when hasBound
};

#if ZOR_MIP_HAVE_FORK
bool WriteAll(int fd, const void *data, size_t size)
{
  const char *at = static_cast<const char *>(data);
  while( size > 0 )
  {
    ssize_t k = write(fd, at, size);
    if( k < 0 && errno == EINTR )
      continue;
    if( k <= 0 )
      return false;
    at += k;
    size -= static_cast<size_t>(k);
  }
  return true;
}

// In the solver process, a stop signal (the parent's request, or an
// interrupt from the terminal) asks CBC to stop at its next event and send
// the best solution it has.
extern "C" void AskedToStop(int)
{
  RequestStop();
}

// The child's side: solves, writes the result and leaves without running
// the parent's exit handlers or destructors.  parent is the pid of the
// process that forked it.
[[noreturn]] void SolveInChild(int fd, pid_t parent, const Problem &p,
  const Env &env, double seconds, const std::vector<double> *incumbent,
  bool abortNow)
{
#ifdef __linux__
  // The solver process never outlives the program, however the program
  // ends: the kernel kills it when its parent goes.  A parent already gone
  // before that was set would not be noticed, hence the second check.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if( getppid() != parent )
    _exit(4);
#else
  (void) parent;
#endif
  // The program's own handlers of these signals belong to the program;
  // here they only ask for a stop.  The forking thread may have had them
  // blocked.
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = AskedToStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigset_t stops;
  sigemptyset(&stops);
  for( int sig : {SIGINT, SIGTERM, SIGHUP} )
  {
    sigaction(sig, &sa, nullptr);
    sigaddset(&stops, sig);
  }
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);
  if( abortNow )
    abort();
  while( detail::hangInSolverProcess )
    pause();
  WireHeader h{};
  std::string message;
  Outcome out;
  try
  {
    try
    {
      out = RunCbc(p, env, seconds, incumbent);
    }
    catch( ... )
    {
      throw CurrentSolverError();
    }
    h.ok = 1;
    h.status = out.status;
    h.hasX = out.hasX ? 1 : 0;
    h.count = out.hasX ? out.x.size() : 0;
    h.hasBound = out.hasBound ? 1 : 0;
    h.bound = out.bound;
  }
  catch( const SolverError &e )
  {
    h.ok = 0;
    h.status = e.getErrorCode();
    message = e.getMessage();
    h.count = message.size();
  }
  std::cout.flush();
  fflush(stdout);
  fflush(stderr);
  bool written = WriteAll(fd, &h, sizeof h);
  if( written && h.ok && h.hasX )
    written = WriteAll(fd, out.x.data(), out.x.size() * sizeof(double));
  if( written && !h.ok )
    written = WriteAll(fd, message.data(), message.size());
  close(fd);
  _exit(written ? 0 : 3);
}

std::string SignalText(int sig)
{
  const char *name = strsignal(sig);
  return "The solver process ended on signal " + std::to_string(sig) + " (" +
    (name != nullptr ? name : "unknown") + ")";
}

// Limits beyond this many seconds are no limit to the wait for a child
// (and stay clear of overflowing the clock).
const double kForeverSeconds = 1e8;
// How often, at least, the parent looks at the stop flag while it waits.
const int kStopPollMs = 200;

Clock::time_point After(Clock::time_point t, double seconds)
{
  return t +
    std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(seconds));
}

// The parent's side: reads the child's whole result, then waits for it.
// Once the child's time limit has passed, or the program has been asked to
// stop, the child is asked to stop (SIGTERM, which its handler turns into
// a stop of CBC at its next event, with the best solution sent as at the
// time limit); a child still running childGraceSeconds later (stuck inside
// the solver) is killed, so that the caller's own limit holds.  *stopped
// tells that the child ended so without a result.  A child that dies on a
// signal of its own leaves the signal in *died and no result.
Outcome AwaitChild(pid_t pid, int fd, size_t n, double seconds, int *died,
  bool *stopped)
{
  std::string bytes;
  char buf[65536];
  Clock::time_point deadline = seconds < kForeverSeconds ?
    After(Clock::now(), seconds) :
    Clock::time_point::max();
  Clock::time_point killAt = Clock::time_point::max();
  bool asked = false, killed = false;
  for( ;; )
  {
    if( !killed )
    {
      Clock::time_point now = Clock::now();
      if( !asked && (StopRequested() || now >= deadline) )
      {
        kill(pid, SIGTERM);
        asked = true;
        killAt = After(now, detail::childGraceSeconds);
      }
      if( asked && now >= killAt )
      {
        kill(pid, SIGKILL);
        killed = true;
        continue;
      }
      Clock::time_point next = asked ? killAt : deadline;
      double left = std::chrono::duration<double>(next - now).count();
      int ms = static_cast<int>(
        std::min(left * 1000.0 + 1.0, static_cast<double>(kStopPollMs)));
      struct pollfd pfd = {fd, POLLIN, 0};
      int ready = poll(&pfd, 1, std::max(ms, 1));
      if( ready < 0 && errno != EINTR )
        break;
      if( ready <= 0 )
        continue;
    }
    ssize_t k = read(fd, buf, sizeof buf);
    if( k < 0 && errno == EINTR )
      continue;
    if( k <= 0 )
      break;
    bytes.append(buf, static_cast<size_t>(k));
  }
  close(fd);
  int wstatus = 0;
  while( waitpid(pid, &wstatus, 0) < 0 )
  {
    if( errno != EINTR )
      throw SolverError("Lost the solver process", ERROR_SOLVER);
  }
  if( WIFSIGNALED(wstatus) )
  {
    // Ended by the stop it was asked for, or by the kill after it (a
    // child asked before it set its handler ends on the request itself).
    if( asked )
      *stopped = true;
    else
      *died = WTERMSIG(wstatus);
    return Outcome();
  }
  WireHeader h{};
  if( !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0 ||
    bytes.size() < sizeof h )
    throw SolverError("The solver process ended without a result (exit "
                      "status " +
        std::to_string(WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1) + ")",
      ERROR_SOLVER);
  memcpy(&h, bytes.data(), sizeof h);
  const char *rest = bytes.data() + sizeof h;
  size_t restSize = bytes.size() - sizeof h;
  if( !h.ok )
  {
    if( restSize != h.count )
      throw SolverError("The solver process sent a broken result",
        ERROR_SOLVER);
    throw SolverError(std::string(rest, restSize), h.status);
  }
  Outcome out;
  out.status = h.status;
  out.hasX = h.hasX != 0;
  out.hasBound = h.hasBound != 0;
  out.bound = h.bound;
  if( out.hasX )
  {
    if( h.count != n || restSize != n * sizeof(double) )
      throw SolverError("The solver process sent a broken result",
        ERROR_SOLVER);
    out.x.resize(n);
    memcpy(out.x.data(), rest, restSize);
  }
  return out;
}
#endif

// A solve ended by its time limit, or by a request to stop, before the
// solver had anything to say: the start is the best solution there is.
Outcome StoppedOutcome(const std::vector<double> *incumbent)
{
  Outcome out;
  out.status = STATUS_TIME_LIMIT;
  if( incumbent != nullptr )
  {
    out.hasX = true;
    out.x = *incumbent;
  }
  return out;
}

// RunCbc in a child process, so that a failure that aborts inside CBC or
// CLP (an assertion, a signal) ends that solve and not the program.  Such
// failures come from the solver's numerics along one path of its search
// and rarely repeat, so a child that dies is followed by one more in the
// time left; a second death is a SolverError naming the signal.  A child
// that has to be stopped at its time limit, or because the program was
// asked to stop, leaves the start as the solution.  Where processes cannot
// be forked, or when the layer is told so, CBC runs in process.
Outcome RunCbcIsolated(const Problem &p, const Env &env, double seconds,
  const std::vector<double> *incumbent)
{
  if( StopRequested() )
    return StoppedOutcome(incumbent);
#if ZOR_MIP_HAVE_FORK
  Clock::time_point t0 = Clock::now();
  bool bounded = seconds < INFINITY_BOUND;
  for( int attempt = 0; !detail::solveInProcess; attempt++ )
  {
    int fds[2];
    if( pipe(fds) != 0 )
      break;
    double left = bounded ? seconds - SecondsSince(t0) : seconds;
    bool abortNow = detail::abortSolverProcesses > 0;
    if( abortNow )
      detail::abortSolverProcesses--;
    // What is buffered now would otherwise be written twice.
    std::cout.flush();
    fflush(stdout);
    fflush(stderr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if( pid == 0 )
    {
      close(fds[0]);
      SolveInChild(fds[1], parent, p, env, left, incumbent, abortNow);
    }
    close(fds[1]);
    if( pid < 0 )
    {
      close(fds[0]);
      break;
    }
    int died = 0;
    bool stopped = false;
    Outcome out =
      AwaitChild(pid, fds[0], static_cast<size_t>(p.n), left, &died, &stopped);
    if( stopped )
    {
      if( env.get(IntParam::OutputFlag) != 0 )
        std::cout << "The solver process did not stop within "
                  << detail::childGraceSeconds
                  << " seconds of being asked and was ended" << std::endl;
      return StoppedOutcome(incumbent);
    }
    if( died == 0 )
      return out;
    if( StopRequested() )
      return StoppedOutcome(incumbent);
    if( attempt > 0 || (bounded && SecondsSince(t0) >= seconds) )
      throw SolverError(SignalText(died), ERROR_SOLVER);
    if( env.get(IntParam::OutputFlag) != 0 )
      std::cout << SignalText(died) << "; solving once more in a new process"
                << std::endl;
  }
  // No pipe or no process to be had: solve here.
#endif
  return RunCbc(p, env, seconds, incumbent);
}

// A model with integer variables: the reduced problem solved by CBC and
// its solution mapped back.  incumbent, when given, is a feasible solution
// of p to start from.
Outcome SolveMIP(const Problem &p, const Env &env, double seconds,
  const std::vector<double> *incumbent)
{
  if( p.n == 0 || p.m == 0 )
    return SolveTrivial(p);
  Outcome out;
  if( seconds <= 0.0 )
  {
    out.status = STATUS_TIME_LIMIT;
    if( incumbent != nullptr )
    {
      out.hasX = true;
      out.x = *incumbent;
    }
    return out;
  }
  if( !detail::reduceProblems )
    return RunCbcIsolated(p, env, seconds, incumbent);
  Reduction r = Reduce(p);
  if( r.infeasible )
  {
    out.status = STATUS_INFEASIBLE;
    return out;
  }
  const Problem &q = r.q;
  std::vector<double> qStart;
  if( incumbent != nullptr )
    for( int j : r.cols )
      qStart.push_back((*incumbent)[static_cast<size_t>(j)]);
  Outcome o;
  if( q.n == 0 || q.m == 0 )
    o = SolveTrivial(q);
  else
  {
    Substitution sub = SubstituteObjectiveColumns(q);
    if( sub.gone.empty() )
      o = RunCbcIsolated(q, env, seconds,
        incumbent != nullptr ? &qStart : nullptr);
    else
    {
      std::vector<double> subStart;
      if( incumbent != nullptr )
        for( int j : sub.cols )
          subStart.push_back(qStart[static_cast<size_t>(j)]);
      o = RunCbcIsolated(sub.q, env, seconds,
        incumbent != nullptr ? &subStart : nullptr);
      if( o.hasX )
        o.x = Restore(q, sub, o.x);
    }
  }
  out.status = o.status;
  // the reduced problem's objective constant holds the fixed columns'
  // terms, so its bound is the whole model's
  out.hasBound = o.hasBound;
  out.bound = o.bound;
  if( o.hasX )
  {
    out.hasX = true;
    out.x = r.fixedX;
    for( size_t k = 0; k < r.cols.size(); k++ )
      out.x[static_cast<size_t>(r.cols[k])] = o.x[k];
  }
  return out;
}

// m's current solution, when every variable has a value in it.
bool CurrentSolution(const ModelImpl &m, std::vector<double> &x)
{
  if( !m.hasSolution )
    return false;
  x.resize(m.vars.size());
  for( size_t j = 0; j < m.vars.size(); j++ )
  {
    if( !m.vars[j]->hasX )
      return false;
    x[j] = m.vars[j]->x;
  }
  return true;
}

// See MakeStart; previous is m's solution before this solve, if any.
bool CompleteStart(const Problem &p, const ModelImpl &m, double seconds,
  const std::vector<double> *previous, std::vector<double> &x)
{
  std::vector<double> start(static_cast<size_t>(p.n));
  bool any = false, all = true;
  for( size_t j = 0; j < start.size(); j++ )
  {
    start[j] = m.vars[j]->start;
    if( start[j] >= UNDEFINED )
      all = false;
    else
      any = true;
  }
  if( !any )
    return false;
  if( all )
  {
    RoundIntegers(p, start);
    if( IsFeasible(p, start) )
    {
      x = start;
      return true;
    }
  }
  if( previous != nullptr && previous->size() == start.size() )
  {
    // Solved again after bound changes: the last solution, where the start
    // agrees with it, is a whole start without a completion solve.
    bool agree = true;
    for( size_t j = 0; j < start.size() && agree; j++ )
    {
      if( start[j] >= UNDEFINED )
        continue;
      double s = p.isInt[j] ? std::round(start[j]) : start[j];
      double v = p.isInt[j] ? std::round((*previous)[j]) : (*previous)[j];
      agree = std::fabs(s - v) <= kFeasTol * (1.0 + std::fabs(v));
    }
    if( agree )
    {
      std::vector<double> kept = *previous;
      RoundIntegers(p, kept);
      if( IsFeasible(p, kept) )
      {
        x = kept;
        return true;
      }
    }
  }
  if( seconds <= 0.0 )
    return false;
  Problem q = p;
  bool free = false;
  for( size_t j = 0; j < start.size(); j++ )
  {
    if( !q.isInt[j] )
      continue;
    double s = m.vars[j]->start;
    if( s >= UNDEFINED )
    {
      free = true;
      continue;
    }
    s = std::round(s);
    if( s < q.collb[j] - kFeasTol || s > q.colub[j] + kFeasTol )
      return false;
    q.collb[j] = q.colub[j] = s;
  }
  Env quiet = m.env;
  quiet.set(IntParam::OutputFlag, 0);
  Outcome c =
    free ? SolveMIP(q, quiet, seconds, nullptr) : SolveLP(q, quiet, seconds);
  if( !c.hasX )
    return false;
  RoundIntegers(p, c.x);
  x = c.x;
  return true;
}

// Runs f, turning the errors of CBC, CLP and the library into ours.
template <class F> void Guard(F f)
{
  try
  {
    f();
  }
  catch( ... )
  {
    throw CurrentSolverError();
  }
}

} // namespace

bool detail::ReducedSize(const ModelImpl &m, int &rows, int &cols)
{
  Reduction r = Reduce(Build(m));
  if( r.infeasible )
    return false;
  rows = r.q.m;
  cols = r.q.n;
  if( r.q.n > 0 && r.q.m > 0 )
  {
    // the objective columns taken out are not given to CBC either
    Substitution sub = SubstituteObjectiveColumns(r.q);
    if( !sub.gone.empty() )
      cols = sub.q.n;
  }
  return true;
}

bool detail::MakeStart(const ModelImpl &m, double seconds,
  std::vector<double> &x)
{
  std::vector<double> previous;
  bool have = CurrentSolution(m, previous);
  return CompleteStart(Build(m), m, seconds, have ? &previous : nullptr, x);
}

// ---------------------------------------------------------------------------
// optimize

void Model::optimize()
{
  Guard([&] { OptimizeBody(); });
}

void Model::OptimizeBody()
{
  update();
  ModelImpl &m = *impl_;
  Clock::time_point t0 = Clock::now();
  std::vector<double> previous;
  bool havePrevious = CurrentSolution(m, previous);
  m.ClearSolution();
  m.ClearIIS();
  m.status = STATUS_LOADED;
  // Once the program is asked to stop, a solve ends as at a time limit of
  // 0, keeping a feasible full start.
  double limit = StopRequested() ? 0.0 : m.env.get(DoubleParam::TimeLimit);
  auto remaining = [&]() {
    if( StopRequested() )
      return 0.0;
    return limit >= INFINITY_BOUND ? INFINITY_BOUND : limit - SecondsSince(t0);
  };

  Problem p = Build(m);
  Outcome out;
  if( !p.AnyInteger() )
  {
    out = SolveLP(p, m.env, remaining());
  }
  else
  {
    double brief = limit >= INFINITY_BOUND ?
      60.0 :
      std::min(remaining(), std::max(1.0, 0.2 * limit));
    std::vector<double> start;
    bool haveStart =
      CompleteStart(p, m, brief, havePrevious ? &previous : nullptr, start);
    out = SolveMIP(p, m.env, remaining(), haveStart ? &start : nullptr);
  }

  m.status = out.status;
  if( out.hasX )
  {
    RoundIntegers(p, out.x);
    for( size_t j = 0; j < out.x.size(); j++ )
    {
      m.vars[j]->x = out.x[j];
      m.vars[j]->hasX = true;
    }
    m.objVal = Objective(p, out.x);
    m.hasSolution = true;
  }
  m.hasBound = out.hasBound;
  m.bound = out.bound;
  if( out.hasPi && out.status == STATUS_OPTIMAL )
  {
    for( size_t i = 0; i < out.pi.size(); i++ )
    {
      m.constrs[i]->pi = out.pi[i];
      m.constrs[i]->hasPi = true;
    }
    m.hasDuals = true;
  }
}

// ---------------------------------------------------------------------------
// computeIIS

void Model::computeIIS()
{
  update();
  bool infeasible = impl_->status == STATUS_INFEASIBLE;
  try
  {
    Guard([&] { ComputeIISBody(); });
  }
  catch( const SolverError &e )
  {
    // A model that a solve found infeasible always gets a subset: when the
    // search for a smaller one fails, the whole model.
    if( !infeasible )
      throw;
    impl_->ClearIIS();
    impl_->hasIIS = true;
    impl_->iisWhole = true;
    impl_->iisNote = "No smaller subset could be found (" + e.getMessage() +
      "), so this is the whole model";
  }
}

void Model::ComputeIISBody()
{
  update();
  ModelImpl &m = *impl_;
  m.ClearIIS();
  Problem p = Build(m);
  // The subset is sought on the LP relaxation with a zero objective, so
  // that only feasibility matters.
  std::fill(p.obj.begin(), p.obj.end(), 0.0);
  std::fill(p.isInt.begin(), p.isInt.end(), 0);

  std::vector<int> keep; // rows of the subset
  bool lpInfeasible;
  if( p.n == 0 || p.m == 0 )
  {
    Outcome t = SolveTrivial(p);
    lpInfeasible = t.status == STATUS_INFEASIBLE;
    if( lpInfeasible && p.n == 0 )
    {
      // Without columns a single empty row that excludes 0 is the subset.
      for( int i = 0; i < p.m; i++ )
        if( p.rowlb[static_cast<size_t>(i)] > kFeasTol ||
          p.rowub[static_cast<size_t>(i)] < -kFeasTol )
        {
          keep.push_back(i);
          break;
        }
    }
  }
  else
  {
    Clock::time_point t0 = Clock::now();
    ClpSimplex clp;
    LoadClp(clp, p);
    clp.setLogLevel(0);
    clp.dual();
    int st = clp.status();
    if( st != 0 && st != 1 )
      throw SolverError("CLP failed on the LP relaxation (status " +
          std::to_string(st) + ")",
        ERROR_SOLVER);
    lpInfeasible = st == 1;
    if( lpInfeasible )
    {
      // Candidates: the rows of a Farkas ray, when CLP has one and it
      // proves infeasibility on its own; otherwise every row.
      std::vector<char> in(static_cast<size_t>(p.m), 1);
      double *ray = clp.infeasibilityRay();
      if( ray != nullptr )
      {
        std::vector<char> cand(static_cast<size_t>(p.m), 0);
        for( int i = 0; i < p.m; i++ )
          cand[static_cast<size_t>(i)] = std::fabs(ray[i]) > 1e-9;
        delete[] ray;
        for( int i = 0; i < p.m; i++ )
          if( !cand[static_cast<size_t>(i)] )
            clp.setRowBounds(i, -COIN_DBL_MAX, COIN_DBL_MAX);
        clp.dual();
        if( clp.status() == 1 )
        {
          in = cand;
        }
        else
        {
          for( int i = 0; i < p.m; i++ )
            clp.setRowBounds(i, p.rowlb[static_cast<size_t>(i)],
              p.rowub[static_cast<size_t>(i)]);
          clp.dual();
        }
      }
      // Deletion filter: drop each row whose removal leaves the rest
      // infeasible.  When time runs out the rest is kept: still infeasible,
      // though perhaps not irreducible.
      for( int i = 0; i < p.m; i++ )
      {
        size_t ui = static_cast<size_t>(i);
        if( !in[ui] )
          continue;
        if( SecondsSince(t0) > kIISSeconds )
          break;
        clp.setRowBounds(i, -COIN_DBL_MAX, COIN_DBL_MAX);
        clp.dual();
        if( clp.status() == 1 )
        {
          in[ui] = 0;
        }
        else
        {
          clp.setRowBounds(i, p.rowlb[ui], p.rowub[ui]);
        }
      }
      for( int i = 0; i < p.m; i++ )
        if( in[static_cast<size_t>(i)] )
          keep.push_back(i);
    }
  }

  if( !lpInfeasible )
  {
    if( m.status != STATUS_INFEASIBLE )
      throw SolverError("Cannot compute an IIS of a model that is not "
                        "infeasible",
        ERROR_IIS_NOT_INFEASIBLE);
    // The infeasibility is integer only: the subset is the whole model.
    m.hasIIS = true;
    m.iisWhole = true;
    m.iisNote = "The LP relaxation is feasible: the infeasibility is "
                "integer only, so this is the whole model";
    return;
  }
  std::vector<char> used(static_cast<size_t>(p.n), 0);
  for( int i : keep )
  {
    ConstrRec *c = m.constrs[static_cast<size_t>(i)].get();
    m.iisRows.push_back(c);
    for( VarRec *v : c->vars )
      used[static_cast<size_t>(v->index)] = 1;
  }
  for( int j = 0; j < p.n; j++ )
  {
    size_t uj = static_cast<size_t>(j);
    // A variable whose own bounds conflict belongs to the subset too.
    if( p.collb[uj] > p.colub[uj] + kFeasTol )
      used[uj] = 1;
    if( used[uj] )
      m.iisVars.push_back(m.vars[uj].get());
  }
  m.hasIIS = true;
}

// ---------------------------------------------------------------------------
// presolve

Model Model::presolve()
{
  Model result(std::unique_ptr<ModelImpl>(nullptr));
  Guard([&] { result = PresolveBody(); });
  return result;
}

Model Model::PresolveBody()
{
  update();
  ModelImpl &m = *impl_;
  std::unique_ptr<ModelImpl> out(new ModelImpl());
  ModelImpl &r = *out;
  r.env = m.env;
  r.name = m.name;

  auto copyWhole = [&]() {
    Model copy(std::move(out));
    for( const auto &v : m.vars )
      copy.addVar(v->lb, v->ub, v->obj, v->type, v->name);
    for( const auto &c : m.constrs )
    {
      LinExpr e;
      for( size_t t = 0; t < c->vars.size(); t++ )
        e.addTerm(c->coefs[t], copy.getVar(c->vars[t]->index));
      copy.addConstr(e, c->sense, c->rhs, c->name);
    }
    copy.impl_->objCon = m.objCon;
    return copy;
  };

  Problem p = Build(m);
  if( p.n == 0 || p.m == 0 )
    return copyWhole();
  ClpSimplex clp;
  LoadClp(clp, p);
  clp.setLogLevel(0);
  for( int j = 0; j < p.n; j++ )
    if( p.isInt[static_cast<size_t>(j)] )
      clp.setInteger(j);
  std::vector<std::string> rowNames, colNames;
  for( const auto &c : m.constrs )
    rowNames.push_back(c->name);
  for( const auto &v : m.vars )
    colNames.push_back(v->name);
  clp.copyNames(rowNames, colNames);
  ClpPresolve pre;
  ClpSimplex *q = pre.presolvedModel(clp, 1e-8, true, 5, false);
  if( q == nullptr )
  {
    // Presolve proved the model infeasible or unbounded: the copy is the
    // model itself, whose solve will say which.
    return copyWhole();
  }
  std::unique_ptr<ClpSimplex> owned(q);
  Model result(std::move(out));
  const int *orig = pre.originalColumns();
  int n = q->numberColumns(), rows = q->numberRows();
  std::vector<Var> cols;
  for( int j = 0; j < n; j++ )
  {
    const VarRec &o = *m.vars[static_cast<size_t>(orig[j])];
    cols.push_back(result.addVar(FromCoin(q->columnLower()[j]),
      FromCoin(q->columnUpper()[j]), q->objective()[j], o.type,
      q->getColumnName(j)));
  }
  std::vector<LinExpr> exprs(static_cast<size_t>(rows));
  const CoinPackedMatrix *mat = q->matrix();
  const CoinBigIndex *cs = mat->getVectorStarts();
  const int *len = mat->getVectorLengths();
  const int *ri = mat->getIndices();
  const double *el = mat->getElements();
  for( int j = 0; j < n; j++ )
    for( CoinBigIndex k = cs[j]; k < cs[j] + len[j]; k++ )
      exprs[static_cast<size_t>(ri[k])].addTerm(el[k],
        cols[static_cast<size_t>(j)]);
  for( int i = 0; i < rows; i++ )
  {
    double lo = q->rowLower()[i], up = q->rowUpper()[i];
    const LinExpr &e = exprs[static_cast<size_t>(i)];
    std::string name = q->getRowName(i);
    bool hasLo = lo > -1e30, hasUp = up < 1e30;
    if( hasLo && hasUp && lo == up )
    {
      result.addConstr(e, EQUAL, lo, name);
    }
    else
    {
      if( hasLo )
        result.addConstr(e, GREATER_EQUAL, lo, name);
      if( hasUp )
        result.addConstr(e, LESS_EQUAL, up, name);
    }
  }
  // CLP keeps the negative of the objective constant.
  result.impl_->objCon = m.objCon - q->objectiveOffset();
  return result;
}

} // namespace mip
