// Internals of the solve, shared by the files that build, reduce and
// solve a model, run the solver process and complete starts; nothing else
// includes this.
#ifndef ZOR_MIP_SOLVE_IMPL_H
#define ZOR_MIP_SOLVE_IMPL_H

#include <coin/CoinTypes.hpp>

#include <algorithm>
#include <chrono>
#include <vector>

#include "mip/model_impl.h"

class ClpSimplex;

namespace mip {
namespace detail {

typedef std::chrono::steady_clock Clock;

// Seconds of wall-clock time since t0.
inline double SecondsSince(Clock::time_point t0)
{
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Tolerances for judging a start and the rows of a solution.
const double kFeasTol = 1e-6;
const double kIntTol = 1e-6;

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

// The model's arrays, binaries within [0, 1] and infinite bounds as CLP's.
Problem Build(const ModelImpl &mi);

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

// Rounds the values of integer columns.
void RoundIntegers(const Problem &p, std::vector<double> &x);
// Whether x is within the bounds, whole where it should be and satisfies
// every row, within the tolerances.
bool IsFeasible(const Problem &p, const std::vector<double> &x);
// The objective of x, with the constant.
double Objective(const Problem &p, const std::vector<double> &x);
// A problem without rows or without columns, solved directly.
Outcome SolveTrivial(const Problem &p);
void LoadClp(ClpSimplex &clp, const Problem &p);
// A linear program (integrality ignored) with CLP under a wall-clock limit
// of seconds (none when at least INFINITY_BOUND).
Outcome SolveLP(const Problem &p, const Env &env, double seconds);
// A problem with integer variables, rows and columns, with CBC's
// standalone solver in this process; incumbent, when given, is a feasible
// solution to start from.
Outcome RunCbc(const Problem &p, const Env &env, double seconds,
  const std::vector<double> *incumbent);
// RunCbc in a solver process of its own (solver_child.cpp).
Outcome RunCbcIsolated(const Problem &p, const Env &env, double seconds,
  const std::vector<double> *incumbent);
// A model with integer variables: the reduced problem solved by CBC and its
// solution mapped back.
Outcome SolveMIP(const Problem &p, const Env &env, double seconds,
  const std::vector<double> *incumbent);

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

Reduction Reduce(const Problem &p);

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

Substitution SubstituteObjectiveColumns(const Problem &p);
// p's values from the values of s.q: the columns taken out are worked out
// from their rows.
std::vector<double> Restore(const Problem &p, const Substitution &s,
  const std::vector<double> &qx);

// m's current solution, when every variable has a value in it.
bool CurrentSolution(const ModelImpl &m, std::vector<double> &x);
// See MakeStart; previous is m's solution before this solve, if any.
bool CompleteStart(const Problem &p, const ModelImpl &m, double seconds,
  const std::vector<double> *previous, std::vector<double> &x);

// The exception being handled, of CBC, CLP or the library, as one of
// ours; only for use inside a handler.
SolverError CurrentSolverError();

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

} // namespace detail
} // namespace mip

#endif // ZOR_MIP_SOLVE_IMPL_H
