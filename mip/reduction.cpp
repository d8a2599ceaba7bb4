// The reduction of a problem before CBC is given it: integer bounds
// tightened from the rows, the columns then fixed taken out with the rows
// left empty or always satisfied, and a column that only carries the
// objective through an equality row replaced by that row's other terms;
// and the mapping of a solution back.
#include <coin/CoinFinite.hpp>

#include <cmath>
#include <vector>

#include "mip/solve_impl.h"

namespace mip {

bool detail::reduceProblems = true;

namespace detail {

namespace {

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

} // namespace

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

bool ReducedSize(const ModelImpl &m, int &rows, int &cols)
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

} // namespace detail
} // namespace mip
