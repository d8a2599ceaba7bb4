// The modelling layer's records, handles, expressions and model bookkeeping.
// Solving is in solve.cpp (with reduction.cpp and solver_child.cpp),
// starts, presolve and the irreducible infeasible subset in
// start_iis_presolve.cpp, the model files in model_write.cpp.
#include "mip/model_impl.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

namespace mip {

namespace {
// Holds the modelling layer's data: each variable and row lives in a record that the model owns
// through a unique_ptr, and Var and Constr are thin handles whose every access checks that the
// record still has a non-negative index. Expressions collect terms without merging them; addConstr
// merges repeated variables, drops terms that cancel and moves the constant to the right-hand
// side. Removal only marks records; update then compacts both vectors, renumbers them, strips
// removed variables from the rows that remain, and parks dead records so that old handles raise
// ERROR_NOT_IN_MODEL instead of pointing at freed memory. Env holds the solver parameters, each
// checked against its range when set.
std::atomic<bool> stopRequested{false};
// Lock-freedom is required at compile time because a signal handler may interrupt code that holds
// a lock, and a locked atomic store in RequestStop could then block forever.
static_assert(std::atomic<bool>::is_always_lock_free,
  "RequestStop must be safe in a signal handler");
} // namespace

// Nothing in this file sets the flag back to false, so once a stop is requested it stays requested
// for the rest of the process.
void RequestStop() noexcept
{
  stopRequested.store(true);
}

bool StopRequested() noexcept
{
  return stopRequested.load();
}

SolverError::SolverError(const std::string &message, int code)
  : message_(message),
    code_(code)
{}

// ---------------------------------------------------------------------------
// Environment

Env::Env()
  : threads_(0),
    mipFocus_(0),
    presolve_(-1),
    outputFlag_(1),
    timeLimit_(INFINITY_BOUND)
{}

// The range is closed: for example, Presolve accepts -1 through 2, and a value of 3 throws
// ERROR_VALUE_OUT_OF_RANGE. Each caller checks before it assigns, so a refused value leaves the
// stored parameter unchanged.
static void CheckIntRange(const char *name, int value, int lo, int hi)
{
  if( value < lo || value > hi )
    throw SolverError("Unable to set parameter " + std::string(name) + " to " +
        std::to_string(value) + " (range " + std::to_string(lo) + " to " +
        std::to_string(hi) + ")",
      ERROR_VALUE_OUT_OF_RANGE);
}

void Env::set(IntParam param, int value)
{
  // The switch has no default, so an int cast to IntParam that matches no case falls through to
  // the unknown-parameter error below.
  switch( param )
  {
    case IntParam::Threads:
      CheckIntRange("Threads", value, 0, 1024);
      threads_ = value;
      return;
    case IntParam::MIPFocus:
      CheckIntRange("MIPFocus", value, 0, 3);
      mipFocus_ = value;
      return;
    case IntParam::Presolve:
      CheckIntRange("Presolve", value, -1, 2);
      presolve_ = value;
      return;
    case IntParam::OutputFlag:
      CheckIntRange("OutputFlag", value, 0, 1);
      outputFlag_ = value;
      return;
  }
  throw SolverError("Unknown parameter", ERROR_UNKNOWN_ATTRIBUTE);
}

void Env::set(DoubleParam param, double value)
{
  switch( param )
  {
    // A limit of 0 is accepted, and so is an infinite one, which is how the environment starts
    // out.
    case DoubleParam::TimeLimit:
      if( !(value >= 0.0) ) // also refuses NaN
        throw SolverError("Unable to set parameter TimeLimit to " +
            std::to_string(value) + " (minimum is 0)",
          ERROR_VALUE_OUT_OF_RANGE);
      timeLimit_ = value;
      return;
  }
  throw SolverError("Unknown parameter", ERROR_UNKNOWN_ATTRIBUTE);
}

int Env::get(IntParam param) const
{
  switch( param )
  {
    case IntParam::Threads:
      return threads_;
    case IntParam::MIPFocus:
      return mipFocus_;
    case IntParam::Presolve:
      return presolve_;
    case IntParam::OutputFlag:
      return outputFlag_;
  }
  throw SolverError("Unknown parameter", ERROR_UNKNOWN_ATTRIBUTE);
}

double Env::get(DoubleParam param) const
{
  switch( param )
  {
    case DoubleParam::TimeLimit:
      return timeLimit_;
  }
  throw SolverError("Unknown parameter", ERROR_UNKNOWN_ATTRIBUTE);
}

// ---------------------------------------------------------------------------
// Records

namespace detail {

// This fails for a default handle (null) and for a record that update has removed (index -1). Such
// a record stays allocated in the dead list, so reading its index is still valid.
VarRec *LiveVar(VarRec *rec)
{
  if( rec == nullptr || rec->index < 0 )
    throw SolverError("Variable not in model", ERROR_NOT_IN_MODEL);
  return rec;
}

ConstrRec *LiveConstr(ConstrRec *rec)
{
  if( rec == nullptr || rec->index < 0 )
    throw SolverError("Constraint not in model", ERROR_NOT_IN_MODEL);
  return rec;
}

// Only NaN is refused here, so bounds may be infinite; coefficients go through the stricter
// CheckCoefficient instead.
void CheckNumber(const char *what, double value)
{
  if( std::isnan(value) )
    throw SolverError(std::string("Invalid ") + what + ": not a number",
      ERROR_INVALID_ARGUMENT);
}

// Coefficients of rows and of the objective must be finite and of a sane
// size: CLP aborts the process on an objective coefficient of 1e25 or more
// and turns an infinite one into a NaN objective.
const double kMaxCoefficient = 1e20;

// The negated comparison also refuses infinity. For example, 1e20 itself is refused and 9.99e19 is
// accepted. NaN is caught first by CheckNumber, which gives it a clearer message.
static void CheckCoefficient(const char *what, double value)
{
  CheckNumber(what, value);
  if( !(std::fabs(value) < kMaxCoefficient) )
    throw SolverError(std::string("Invalid ") + what + ": " +
        std::to_string(value) +
        " is not below 1e20 in "
        "magnitude",
      ERROR_INVALID_ARGUMENT);
}

// The stored values x, pi, objVal and bound are left in place where not zeroed, but the getters
// test these flags, so stale values can no longer be read.
void ModelImpl::ClearSolution()
{
  hasSolution = false;
  hasDuals = false;
  objVal = 0.0;
  hasBound = false;
  bound = 0.0;
  for( auto &v : vars )
    v->hasX = false;
  for( auto &c : constrs )
    c->hasPi = false;
}

void ModelImpl::ClearIIS()
{
  hasIIS = false;
  iisWhole = false;
  iisNote.clear();
  iisRows.clear();
  iisVars.clear();
}

// byName maps a name to every record that carries it, in the order they were added, so duplicate
// names are allowed.
void ModelImpl::NameAdd(VarRec *rec)
{
  byName[rec->name].push_back(rec);
}

// Only the first entry equal to this pointer is erased, and an empty list loses its key so that
// the map holds no empty lists.
void ModelImpl::NameDrop(VarRec *rec)
{
  auto it = byName.find(rec->name);
  if( it == byName.end() )
    return;
  std::vector<VarRec *> &list = it->second;
  for( size_t i = 0; i < list.size(); i++ )
  {
    if( list[i] == rec )
    {
      list.erase(list.begin() + static_cast<long>(i));
      break;
    }
  }
  if( list.empty() )
    byName.erase(it);
}

} // namespace detail

using detail::ConstrRec;
using detail::LiveConstr;
using detail::LiveVar;
using detail::ModelImpl;
using detail::VarRec;

// ---------------------------------------------------------------------------
// Variable handles

double Var::get(DoubleAttr attr) const
{
  VarRec *r = LiveVar(rec_);
  switch( attr )
  {
    case DoubleAttr::X:
      // X exists only after a solve has stored it; ClearSolution, and update for removed
      // variables, clear hasX again.
      if( !r->hasX )
        throw SolverError("Unable to retrieve attribute 'X': no solution "
                          "value for variable '" +
            r->name + "'",
          ERROR_DATA_NOT_AVAILABLE);
      return r->x;
    case DoubleAttr::Start:
      return r->start;
    case DoubleAttr::LB:
      return r->lb;
    case DoubleAttr::UB:
      return r->ub;
    case DoubleAttr::Obj:
      return r->obj;
    default:
      break;
  }
  throw SolverError("Unknown variable attribute", ERROR_UNKNOWN_ATTRIBUTE);
}

std::string Var::get(StringAttr attr) const
{
  VarRec *r = LiveVar(rec_);
  if( attr == StringAttr::VarName )
    return r->name;
  throw SolverError("Unknown variable attribute", ERROR_UNKNOWN_ATTRIBUTE);
}

char Var::get(CharAttr attr) const
{
  VarRec *r = LiveVar(rec_);
  if( attr == CharAttr::VType )
    return r->type;
  throw SolverError("Unknown variable attribute", ERROR_UNKNOWN_ATTRIBUTE);
}

void Var::set(DoubleAttr attr, double value)
{
  VarRec *r = LiveVar(rec_);
  switch( attr )
  {
    case DoubleAttr::Start:
      // Anything at or beyond the undefined value clears the start.
      detail::CheckNumber("start value", value);
      // Any value at or above UNDEFINED, infinity included, is stored as UNDEFINED itself, so
      // every cleared start compares equal.
      r->start = value >= UNDEFINED ? UNDEFINED : value;
      return;
    case DoubleAttr::LB:
      detail::CheckNumber("lower bound", value);
      r->lb = value;
      return;
    case DoubleAttr::UB:
      detail::CheckNumber("upper bound", value);
      r->ub = value;
      return;
    case DoubleAttr::Obj:
      detail::CheckCoefficient("objective coefficient", value);
      r->obj = value;
      return;
    default:
      break;
  }
  throw SolverError("Unable to set this variable attribute",
    ERROR_UNKNOWN_ATTRIBUTE);
}

void Var::set(StringAttr attr, const std::string &value)
{
  VarRec *r = LiveVar(rec_);
  if( attr != StringAttr::VarName )
    throw SolverError("Unknown variable attribute", ERROR_UNKNOWN_ATTRIBUTE);
  // The renamed variable counts as added under its new name now.
  r->model->NameDrop(r);
  r->name = value;
  r->model->NameAdd(r);
}

int Var::index() const
{
  // A default handle and a removed variable both report -1.
  return rec_ == nullptr ? -1 : rec_->index;
}

// ---------------------------------------------------------------------------
// Row handles

double Constr::get(DoubleAttr attr) const
{
  ConstrRec *r = LiveConstr(rec_);
  switch( attr )
  {
    case DoubleAttr::Pi:
      if( !r->hasPi )
        throw SolverError("Unable to retrieve attribute 'Pi': no dual value "
                          "for constraint '" +
            r->name + "'",
          ERROR_DATA_NOT_AVAILABLE);
      return r->pi;
    case DoubleAttr::RHS:
      return r->rhs;
    default:
      break;
  }
  throw SolverError("Unknown constraint attribute", ERROR_UNKNOWN_ATTRIBUTE);
}

std::string Constr::get(StringAttr attr) const
{
  ConstrRec *r = LiveConstr(rec_);
  if( attr == StringAttr::ConstrName )
    return r->name;
  throw SolverError("Unknown constraint attribute", ERROR_UNKNOWN_ATTRIBUTE);
}

char Constr::get(CharAttr attr) const
{
  ConstrRec *r = LiveConstr(rec_);
  if( attr == CharAttr::Sense )
    return r->sense;
  throw SolverError("Unknown constraint attribute", ERROR_UNKNOWN_ATTRIBUTE);
}

int Constr::index() const
{
  return rec_ == nullptr ? -1 : rec_->index;
}

// ---------------------------------------------------------------------------
// Linear expressions

LinExpr::LinExpr(const Var &var, double coef)
  : constant_(0.0)
{
  // The record pointer is stored without any check; whether it is live and belongs to the model is
  // checked only when addConstr receives the expression.
  vars_.push_back(var.rec_);
  coefs_.push_back(coef);
}

Var LinExpr::getVar(unsigned i) const
{
  if( i >= vars_.size() )
    throw SolverError("Term index out of range", ERROR_INDEX_OUT_OF_RANGE);
  return Var(vars_[i]);
}

double LinExpr::getCoeff(unsigned i) const
{
  if( i >= coefs_.size() )
    throw SolverError("Term index out of range", ERROR_INDEX_OUT_OF_RANGE);
  return coefs_[i];
}

void LinExpr::addTerm(double coef, const Var &var)
{
  vars_.push_back(var.rec_);
  coefs_.push_back(coef);
}

LinExpr &LinExpr::operator+=(const LinExpr &other)
{
  // Inserting a vector's own range into itself is undefined behaviour, so adding an expression to
  // itself scales it by 2. Subtracting it from itself scales it by 0, which keeps every term with
  // coefficient 0; addConstr later drops those terms.
  if( &other == this )
    return *this *= 2.0;
  constant_ += other.constant_;
  vars_.insert(vars_.end(), other.vars_.begin(), other.vars_.end());
  coefs_.insert(coefs_.end(), other.coefs_.begin(), other.coefs_.end());
  return *this;
}

LinExpr &LinExpr::operator-=(const LinExpr &other)
{
  if( &other == this )
    return *this *= 0.0;
  constant_ -= other.constant_;
  vars_.insert(vars_.end(), other.vars_.begin(), other.vars_.end());
  for( double c : other.coefs_ )
    coefs_.push_back(-c);
  return *this;
}

LinExpr &LinExpr::operator*=(double factor)
{
  constant_ *= factor;
  for( double &c : coefs_ )
    c *= factor;
  return *this;
}

LinExpr &LinExpr::operator/=(double divisor)
{
  // A zero, infinite or NaN divisor throws and leaves the expression unchanged; multiplication has
  // no such check.
  if( divisor == 0.0 || !std::isfinite(divisor) )
    throw SolverError("Division of an expression by " + std::to_string(divisor),
      ERROR_INVALID_ARGUMENT);
  constant_ /= divisor;
  for( double &c : coefs_ )
    c /= divisor;
  return *this;
}

LinExpr operator+(const LinExpr &a, const LinExpr &b)
{
  LinExpr r(a);
  r += b;
  return r;
}

LinExpr operator-(const LinExpr &a, const LinExpr &b)
{
  LinExpr r(a);
  r -= b;
  return r;
}

LinExpr operator-(const LinExpr &a)
{
  LinExpr r(a);
  r *= -1.0;
  return r;
}

LinExpr operator-(const Var &v)
{
  return LinExpr(v, -1.0);
}
LinExpr operator*(double factor, const Var &v)
{
  return LinExpr(v, factor);
}
LinExpr operator*(const Var &v, double factor)
{
  return LinExpr(v, factor);
}

LinExpr operator*(double factor, const LinExpr &e)
{
  LinExpr r(e);
  r *= factor;
  return r;
}

LinExpr operator*(const LinExpr &e, double factor)
{
  return factor * e;
}

LinExpr operator/(const LinExpr &e, double divisor)
{
  LinExpr r(e);
  r /= divisor;
  return r;
}

LinExpr operator/(const Var &v, double divisor)
{
  return LinExpr(v) / divisor;
}

// Both sides fold into one expression: x + 3 <= 2y is stored as x - 2y + 3 with sense '<', and
// addConstr turns it into the row x - 2y <= -3.
TempConstr::TempConstr(const LinExpr &lhs, char sense, const LinExpr &rhs)
  : expr_(lhs - rhs),
    sense_(sense)
{}

TempConstr operator<=(const LinExpr &lhs, const LinExpr &rhs)
{
  return TempConstr(lhs, LESS_EQUAL, rhs);
}

TempConstr operator>=(const LinExpr &lhs, const LinExpr &rhs)
{
  return TempConstr(lhs, GREATER_EQUAL, rhs);
}

TempConstr operator==(const LinExpr &lhs, const LinExpr &rhs)
{
  return TempConstr(lhs, EQUAL, rhs);
}

// ---------------------------------------------------------------------------
// The model

Model::Model(const Env &env)
  : impl_(new ModelImpl())
{
  // The Env is copied, so later changes to the caller's Env never reach this model; parameters are
  // set on the model's own copy through getEnv.
  impl_->env = env;
}

Model::Model(std::unique_ptr<detail::ModelImpl> impl)
  : impl_(std::move(impl))
{}

// The source is left with a null impl, and any later use of it throws "Model has been moved from"
// through Impl.
Model::Model(Model &&other) noexcept
  : impl_(std::move(other.impl_))
{}

Model &Model::operator=(Model &&other) noexcept
{
  impl_ = std::move(other.impl_);
  return *this;
}

Model::~Model() {}

static ModelImpl &Impl(const std::unique_ptr<ModelImpl> &impl)
{
  if( !impl )
    throw SolverError("Model has been moved from", ERROR_NOT_IN_MODEL);
  return *impl;
}

Env &Model::getEnv()
{
  return Impl(impl_).env;
}

Var Model::addVar(double lb, double ub, double obj, char type,
  const std::string &name)
{
  ModelImpl &m = Impl(impl_);
  if( type != BINARY && type != INTEGER && type != CONTINUOUS )
    throw SolverError(std::string("Invalid variable type '") + type + "'",
      ERROR_INVALID_ARGUMENT);
  detail::CheckNumber("lower bound", lb);
  detail::CheckNumber("upper bound", ub);
  detail::CheckCoefficient("objective coefficient", obj);
  std::unique_ptr<VarRec> rec(new VarRec());
  rec->model = &m;
  // Indices are assigned when a variable is added, so the rule vars[i]->index == i holds from that
  // point on without waiting for update.
  rec->index = static_cast<int>(m.vars.size());
  rec->lb = lb;
  rec->ub = ub;
  rec->obj = obj;
  rec->type = type;
  rec->name = name;
  VarRec *p = rec.get();
  m.vars.push_back(std::move(rec));
  m.NameAdd(p);
  return Var(p);
}

Constr Model::addConstr(const TempConstr &tc, const std::string &name)
{
  ModelImpl &m = Impl(impl_);
  char sense = tc.sense();
  if( sense != LESS_EQUAL && sense != EQUAL && sense != GREATER_EQUAL )
    throw SolverError(std::string("Invalid constraint sense '") + sense + "'",
      ERROR_INVALID_ARGUMENT);
  const LinExpr &e = tc.expr();
  detail::CheckNumber("constant", e.constant_);
  std::unique_ptr<ConstrRec> rec(new ConstrRec());
  // Merge repeated variables: the first occurrence fixes the term's place.
  // A term's slot in the row is remembered in its variable's record while
  // the row is being gathered.
  for( size_t i = 0; i < e.vars_.size(); i++ )
  {
    VarRec *v = e.vars_[i];
    if( v == nullptr || v->index < 0 || v->model != &m )
      throw SolverError("Variable not in model", ERROR_NOT_IN_MODEL);
    detail::CheckCoefficient("coefficient", e.coefs_[i]);
  }
  for( size_t i = 0; i < e.vars_.size(); i++ )
  {
    VarRec *v = e.vars_[i];
    if( v->mark >= 0 )
    {
      // A repeated variable adds into the slot its first occurrence took. For x + 2y - x, x takes
      // slot 0 with 1 and then -1, giving 0, and y takes slot 1 with 2; the compaction below
      // leaves only y with coefficient 2.
      rec->coefs[static_cast<size_t>(v->mark)] += e.coefs_[i];
    }
    else
    {
      v->mark = static_cast<int>(rec->vars.size());
      rec->vars.push_back(v);
      rec->coefs.push_back(e.coefs_[i]);
    }
  }
  // Drop terms that cancelled out, and reset the marks.
  size_t k = 0;
  for( size_t i = 0; i < rec->vars.size(); i++ )
  {
    // Marks are reset for every merged variable, including those whose terms cancel, so the next
    // addConstr starts clean.
    rec->vars[i]->mark = -1;
    if( rec->coefs[i] != 0.0 )
    {
      rec->vars[k] = rec->vars[i];
      rec->coefs[k] = rec->coefs[i];
      k++;
    }
  }
  rec->vars.resize(k);
  rec->coefs.resize(k);
  rec->model = &m;
  rec->index = static_cast<int>(m.constrs.size());
  rec->sense = sense;
  // The row's right-hand side is minus the expression's constant, so a constant of 3 gives rhs -3.
  // The test keeps a constant of 0 from producing -0.0.
  rec->rhs = e.constant_ == 0.0 ? 0.0 : -e.constant_; // never -0
  rec->name = name;
  ConstrRec *p = rec.get();
  m.constrs.push_back(std::move(rec));
  return Constr(p);
}

Constr Model::addConstr(const LinExpr &lhs, char sense, const LinExpr &rhs,
  const std::string &name)
{
  return addConstr(TempConstr(lhs, sense, rhs), name);
}

void Model::update()
{
  ModelImpl &m = Impl(impl_);
  // Additions take effect at once, so update has work to do only after remove has marked
  // something.
  if( !m.pendingRemovals )
    return;
  m.pendingRemovals = false;

  bool varsGone = false;
  size_t k = 0;
  // The compaction is stable: with variables a, b and c and b removed, a keeps index 0, c becomes
  // index 1, and b gets index -1 and moves to the dead list.
  for( size_t i = 0; i < m.vars.size(); i++ )
  {
    std::unique_ptr<VarRec> &v = m.vars[i];
    if( v->removePending )
    {
      m.NameDrop(v.get());
      v->index = -1;
      v->hasX = false;
      // The record is kept alive in the dead list rather than freed, so that handles and rows
      // still holding its pointer read index -1 instead of freed memory.
      m.dead.push_back(std::move(v));
      varsGone = true;
    }
    else
    {
      v->index = static_cast<int>(k);
      if( k != i )
        m.vars[k] = std::move(v);
      k++;
    }
  }
  m.vars.resize(k);

  k = 0;
  for( size_t i = 0; i < m.constrs.size(); i++ )
  {
    std::unique_ptr<ConstrRec> &c = m.constrs[i];
    if( c->removePending )
    {
      c->index = -1;
      c->hasPi = false;
      m.deadRows.push_back(std::move(c));
    }
    else
    {
      // This step depends on the variable pass above having already set removed variables to index
      // -1, which is how the test below recognises them. Surviving terms keep their order.
      if( varsGone )
      {
        // A removed variable leaves every row that holds it.
        size_t t = 0;
        for( size_t j = 0; j < c->vars.size(); j++ )
        {
          if( c->vars[j]->index >= 0 )
          {
            c->vars[t] = c->vars[j];
            c->coefs[t] = c->coefs[j];
            t++;
          }
        }
        c->vars.resize(t);
        c->coefs.resize(t);
      }
      c->index = static_cast<int>(k);
      if( k != i )
        m.constrs[k] = std::move(c);
      k++;
    }
  }
  m.constrs.resize(k);
}

void Model::remove(const Var &var)
{
  ModelImpl &m = Impl(impl_);
  VarRec *r = LiveVar(var.rec_);
  if( r->model != &m )
    throw SolverError("Variable not in model", ERROR_NOT_IN_MODEL);
  // Removal only marks the record: NumVars and the indices stay the same until update runs, so a
  // caller can remove by index over a stable numbering. Removing the same variable twice does no
  // harm.
  r->removePending = true;
  m.pendingRemovals = true;
}

void Model::remove(const Constr &constr)
{
  ModelImpl &m = Impl(impl_);
  ConstrRec *r = LiveConstr(constr.rec_);
  if( r->model != &m )
    throw SolverError("Constraint not in model", ERROR_NOT_IN_MODEL);
  r->removePending = true;
  m.pendingRemovals = true;
}

Var Model::getVarByName(const std::string &name) const
{
  const ModelImpl &m = Impl(impl_);
  auto it = m.byName.find(name);
  if( it == m.byName.end() || it->second.empty() )
    throw SolverError("No such variable", ERROR_INVALID_ARGUMENT);
  // When several variables share the name, the earliest added one that still has the name is
  // returned.
  return Var(it->second.front());
}

// The returned expression holds the merged, nonzero terms of the row and no constant; the
// right-hand side is read separately as RHS.
LinExpr Model::getRow(const Constr &constr) const
{
  const ModelImpl &m = Impl(impl_);
  ConstrRec *r = LiveConstr(constr.rec_);
  if( r->model != &m )
    throw SolverError("Constraint not in model", ERROR_NOT_IN_MODEL);
  LinExpr e;
  for( size_t t = 0; t < r->vars.size(); t++ )
    e.addTerm(r->coefs[t], Var(r->vars[t]));
  return e;
}

Var Model::getVar(int i) const
{
  const ModelImpl &m = Impl(impl_);
  if( i < 0 || static_cast<size_t>(i) >= m.vars.size() )
    throw SolverError("Variable index " + std::to_string(i) + " out of range",
      ERROR_INDEX_OUT_OF_RANGE);
  return Var(m.vars[static_cast<size_t>(i)].get());
}

Constr Model::getConstr(int i) const
{
  const ModelImpl &m = Impl(impl_);
  if( i < 0 || static_cast<size_t>(i) >= m.constrs.size() )
    throw SolverError("Constraint index " + std::to_string(i) + " out of range",
      ERROR_INDEX_OUT_OF_RANGE);
  return Constr(m.constrs[static_cast<size_t>(i)].get());
}

std::vector<Var> Model::getVars() const
{
  const ModelImpl &m = Impl(impl_);
  std::vector<Var> out;
  out.reserve(m.vars.size());
  for( const auto &v : m.vars )
    out.push_back(Var(v.get()));
  return out;
}

std::vector<Constr> Model::getConstrs() const
{
  const ModelImpl &m = Impl(impl_);
  std::vector<Constr> out;
  out.reserve(m.constrs.size());
  for( const auto &c : m.constrs )
    out.push_back(Constr(c.get()));
  return out;
}

int Model::get(IntAttr attr) const
{
  const ModelImpl &m = Impl(impl_);
  switch( attr )
  {
    case IntAttr::Status:
      return m.status;
    case IntAttr::NumVars:
      return static_cast<int>(m.vars.size());
    case IntAttr::NumConstrs:
      return static_cast<int>(m.constrs.size());
    case IntAttr::ModelSense:
      // The reported sense is always MINIMIZE, since set refuses any other value.
      return MINIMIZE;
  }
  throw SolverError("Unknown model attribute", ERROR_UNKNOWN_ATTRIBUTE);
}

double Model::get(DoubleAttr attr) const
{
  const ModelImpl &m = Impl(impl_);
  // For example, objVal 110 and bound 100 give 10/110, about 0.0909. Equal values give 0, even
  // when both are 0. A zero objective with a different bound, or a missing solution or bound,
  // gives infinity. An unsolved model throws.
  if( attr == DoubleAttr::MIPGap )
  {
    if( m.status == STATUS_LOADED )
      throw SolverError("Unable to retrieve attribute 'MIPGap': the model "
                        "has not been solved",
        ERROR_DATA_NOT_AVAILABLE);
    if( !m.hasSolution || !m.hasBound )
      return std::numeric_limits<double>::infinity();
    if( m.objVal == m.bound )
      return 0.0;
    if( m.objVal == 0.0 )
      return std::numeric_limits<double>::infinity();
    return std::fabs(m.objVal - m.bound) / std::fabs(m.objVal);
  }
  // ObjVal can be read only when the last solve stored a solution, so callers catch the error to
  // detect a solve that found nothing.
  if( attr != DoubleAttr::ObjVal )
    throw SolverError("Unknown model attribute", ERROR_UNKNOWN_ATTRIBUTE);
  if( !m.hasSolution )
    throw SolverError("Unable to retrieve attribute 'ObjVal': the model has "
                      "no solution",
      ERROR_DATA_NOT_AVAILABLE);
  return m.objVal;
}

std::string Model::get(StringAttr attr) const
{
  const ModelImpl &m = Impl(impl_);
  if( attr != StringAttr::ModelName )
    throw SolverError("Unknown model attribute", ERROR_UNKNOWN_ATTRIBUTE);
  return m.name;
}

void Model::set(IntAttr attr, int value)
{
  // The call is made only so that a moved-from model throws; ModelSense is not stored anywhere.
  Impl(impl_);
  if( attr != IntAttr::ModelSense )
    throw SolverError("Unable to set this model attribute",
      ERROR_UNKNOWN_ATTRIBUTE);
  if( value != MINIMIZE )
    throw SolverError("Only minimisation is supported (ModelSense 1)",
      ERROR_VALUE_OUT_OF_RANGE);
}

void Model::set(StringAttr attr, const std::string &value)
{
  ModelImpl &m = Impl(impl_);
  if( attr != StringAttr::ModelName )
    throw SolverError("Unable to set this model attribute",
      ERROR_UNKNOWN_ATTRIBUTE);
  m.name = value;
}

void Model::terminate()
{
  // Beyond the moved-from check, nothing is done here.
  Impl(impl_);
}

// Only the solution and the status are reset: variables, rows, names, the Env and any IIS data
// stay as they were.
void Model::reset()
{
  ModelImpl &m = Impl(impl_);
  m.ClearSolution();
  m.status = STATUS_LOADED;
}

} // namespace mip
