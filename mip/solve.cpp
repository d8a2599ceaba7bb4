// Building a model's arrays and solving them: linear programs with CLP,
// models with integer variables with CBC's standalone solver (so that its
// cuts and heuristics run) on the reduced problem, in a solver process of
// its own; and optimize, which puts the pieces together.
#include <coin/CbcEventHandler.hpp>
#include <coin/CbcModel.hpp>
#include <coin/CbcSolver.hpp>
#include <coin/ClpSimplex.hpp>
#include <coin/ClpSolve.hpp>
#include <coin/CoinError.hpp>
#include <coin/CoinFinite.hpp>
#include <coin/OsiClpSolverInterface.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "mip/solve_impl.h"

namespace mip {
namespace detail {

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

namespace {

double ToCoin(double bound)
{
  if( bound >= INFINITY_BOUND )
    return COIN_DBL_MAX;
  if( bound <= -INFINITY_BOUND )
    return -COIN_DBL_MAX;
  return bound;
}

} // namespace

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

namespace {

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

} // namespace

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

} // namespace detail

using detail::Build;
using detail::Clock;
using detail::CompleteStart;
using detail::CurrentSolution;
using detail::Guard;
using detail::ModelImpl;
using detail::Objective;
using detail::Outcome;
using detail::Problem;
using detail::RoundIntegers;
using detail::SecondsSince;
using detail::SolveLP;
using detail::SolveMIP;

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

} // namespace mip
