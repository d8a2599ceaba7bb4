// Starts, the irreducible infeasible subset and presolve: the completion
// of a partial start by a brief solve, the subset of rows that keeps a
// model infeasible (by a deletion filter on the LP relaxation), and the
// model CLP's presolve makes of one.
#include <coin/ClpPresolve.hpp>
#include <coin/ClpSimplex.hpp>
#include <coin/CoinFinite.hpp>
#include <coin/CoinPackedMatrix.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mip/solve_impl.h"

namespace mip {
namespace detail {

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

bool MakeStart(const ModelImpl &m, double seconds, std::vector<double> &x)
{
  std::vector<double> previous;
  bool have = CurrentSolution(m, previous);
  return CompleteStart(Build(m), m, seconds, have ? &previous : nullptr, x);
}

} // namespace detail

using detail::Clock;
using detail::ConstrRec;
using detail::Guard;
using detail::kFeasTol;
using detail::LoadClp;
using detail::ModelImpl;
using detail::Outcome;
using detail::Problem;
using detail::SecondsSince;
using detail::SolveTrivial;
using detail::VarRec;

namespace {

// How long the irreducible infeasible subset's deletion filter may run.
const double kIISSeconds = 30.0;

double FromCoin(double bound)
{
  if( bound >= 1e30 )
    return INFINITY_BOUND;
  if( bound <= -1e30 )
    return -INFINITY_BOUND;
  return bound;
}

} // namespace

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
