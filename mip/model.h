// The integer-programming modelling layer: environments, models, variables,
// rows, linear expressions and a solver behind them (COIN-OR CBC for models
// with integer variables, CLP for linear programs).
//
// The integer program is written against this layer alone.  Its behaviour,
// in brief:
//  - Parameters live on an environment; a model copies the environment it is
//    made on, and getEnv() gives that copy, so parameters set there affect
//    this model only.  presolve() copies the environment as it stands.
//  - Variables and rows take effect as soon as they are added: they are
//    counted, reachable by position and (variables) found by name at once.
//    Removals are deferred to the next update(), so positions and counts do
//    not move while a loop removes by position.
//  - Repeated names are accepted; getVarByName returns the first variable
//    added under a name that is still in the model.  A missing name raises
//    SolverError("No such variable", ERROR_INVALID_ARGUMENT == 10003).
//  - A solution (values, objective, duals) stays readable until the next
//    optimize() or reset(); variables added after the solve have no value.
//  - Every failure, of the layer or of CBC/CLP, is a SolverError.  CBC
//    runs in a child process, so that a failure that would abort (an
//    assertion, a signal) ends that solve as a SolverError and not the
//    program.
#ifndef ZOR_MIP_MODEL_H
#define ZOR_MIP_MODEL_H

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace mip {

// A bound at or beyond this magnitude is infinite.
const double INFINITY_BOUND = 1e100;
// The value of an unset start.
const double UNDEFINED = 1e101;

// Variable types.
const char BINARY = 'B';
const char INTEGER = 'I';
const char CONTINUOUS = 'C';

// Row senses.
const char LESS_EQUAL = '<';
const char EQUAL = '=';
const char GREATER_EQUAL = '>';

// The only objective sense offered.
const int MINIMIZE = 1;

// Values of IntAttr::Status.
enum Status {
  STATUS_LOADED = 1, // not solved since the last reset
  STATUS_OPTIMAL = 2,
  STATUS_INFEASIBLE = 3,
  STATUS_UNBOUNDED = 5,
  STATUS_TIME_LIMIT =
    9, // stopped by the time limit, with or without a solution
};

// Error codes of SolverError.
enum ErrorCode {
  ERROR_INVALID_ARGUMENT = 10003, // also: no variable of a name
  ERROR_UNKNOWN_ATTRIBUTE = 10004,
  ERROR_DATA_NOT_AVAILABLE = 10005, // no solution, no duals, no IIS
  ERROR_INDEX_OUT_OF_RANGE = 10006,
  ERROR_VALUE_OUT_OF_RANGE = 10008, // a parameter or attribute value refused
  ERROR_NOT_IN_MODEL = 10010, // a handle that is empty, removed or foreign
  ERROR_FILE_WRITE = 10013,
  ERROR_IIS_NOT_INFEASIBLE = 10015,
  ERROR_SOLVER = 10020, // CBC or CLP failed
};

enum class IntParam {
  Threads,
  MIPFocus,
  Presolve,
  OutputFlag
};
enum class DoubleParam {
  TimeLimit
};

enum class IntAttr {
  Status,
  NumVars,
  NumConstrs,
  ModelSense
};
enum class DoubleAttr {
  X,
  Start,
  LB,
  UB,
  Obj,
  ObjVal,
  Pi,
  RHS,
  MIPGap
};
enum class StringAttr {
  VarName,
  ConstrName,
  ModelName
};
enum class CharAttr {
  VType,
  Sense
};

// Asks the solve in progress, and every later one, to end as at its time
// limit, keeping the best solution it has found.  The program calls it when
// it is told to stop (an interrupt or a termination signal): it only stores
// to a lock-free atomic flag, so a signal handler may call it.
void RequestStop() noexcept;
// Whether RequestStop has been called.
bool StopRequested() noexcept;

class SolverError : public std::exception {
public:
  SolverError(const std::string &message, int code);
  const std::string &getMessage() const { return message_; }
  int getErrorCode() const { return code_; }
  const char *what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
  int code_;
};

// Parameters.  Defaults: Threads 0 (the solver's own choice, one thread),
// MIPFocus 0, Presolve -1 (automatic), OutputFlag 1, TimeLimit infinite.
// Ranges: Threads 0..1024, MIPFocus 0..3 (1 asks CBC to emphasise
// improving solutions, with RINS and proximity search; 2 and 3 change
// nothing), Presolve -1..2, OutputFlag
// 0..1, TimeLimit 0 or more (seconds of wall-clock time; 1e100 or more is
// no limit).  A value out of range raises ERROR_VALUE_OUT_OF_RANGE.
class Env {
public:
  Env();
  void set(IntParam param, int value);
  void set(DoubleParam param, double value);
  int get(IntParam param) const;
  double get(DoubleParam param) const;

private:
  int threads_;
  int mipFocus_;
  int presolve_;
  int outputFlag_;
  double timeLimit_;
};

namespace detail {
struct VarRec;
struct ConstrRec;
struct ModelImpl;
struct ModelAccess;
} // namespace detail

class LinExpr;
class Model;

// A handle to a variable of a model.  Handles are plain values; they stay
// valid while the model lives (a removed variable's handle raises
// ERROR_NOT_IN_MODEL).  A default handle refers to nothing.
class Var {
public:
  Var()
    : rec_(nullptr)
  {}
  // X (solution value), Start (UNDEFINED when unset), LB, UB, Obj.
  double get(DoubleAttr attr) const;
  // VarName.
  std::string get(StringAttr attr) const;
  // VType.
  char get(CharAttr attr) const;
  // LB, UB, Start, Obj; they take effect at once.
  void set(DoubleAttr attr, double value);
  // VarName.
  void set(StringAttr attr, const std::string &value);
  bool sameAs(const Var &other) const { return rec_ == other.rec_; }
  // The position in the model, or -1 when removed.
  int index() const;

private:
  friend class Model;
  friend class LinExpr;
  explicit Var(detail::VarRec *rec)
    : rec_(rec)
  {}
  detail::VarRec *rec_;
};

// A handle to a row of a model; as Var.
class Constr {
public:
  Constr()
    : rec_(nullptr)
  {}
  // Pi (dual, only after a linear program solved to optimality), RHS.
  double get(DoubleAttr attr) const;
  // ConstrName.
  std::string get(StringAttr attr) const;
  // Sense.
  char get(CharAttr attr) const;
  bool sameAs(const Constr &other) const { return rec_ == other.rec_; }
  int index() const;

private:
  friend class Model;
  explicit Constr(detail::ConstrRec *rec)
    : rec_(rec)
  {}
  detail::ConstrRec *rec_;
};

// A constant plus a list of (coefficient, variable) terms.  A variable may
// appear in several terms; rows merge them.
class LinExpr {
public:
  LinExpr(double constant = 0.0)
    : constant_(constant)
  {}
  LinExpr(const Var &var, double coef = 1.0);

  unsigned size() const { return static_cast<unsigned>(vars_.size()); }
  Var getVar(unsigned i) const;
  double getCoeff(unsigned i) const;
  double getConstant() const { return constant_; }
  void addTerm(double coef, const Var &var);

  LinExpr &operator+=(const LinExpr &other);
  LinExpr &operator-=(const LinExpr &other);
  LinExpr &operator*=(double factor);
  // Raises ERROR_INVALID_ARGUMENT on a zero or non-finite divisor.
  LinExpr &operator/=(double divisor);

private:
  friend class Model;
  double constant_;
  std::vector<detail::VarRec *> vars_;
  std::vector<double> coefs_;
};

// The expression type of the comparisons that make rows.  Rows are linear,
// so it is the linear expression itself.
typedef LinExpr QuadExpr;

LinExpr operator+(const LinExpr &a, const LinExpr &b);
LinExpr operator-(const LinExpr &a, const LinExpr &b);
LinExpr operator-(const LinExpr &a);
LinExpr operator-(const Var &v);
LinExpr operator*(double factor, const Var &v);
LinExpr operator*(const Var &v, double factor);
LinExpr operator*(double factor, const LinExpr &e);
LinExpr operator*(const LinExpr &e, double factor);
LinExpr operator/(const LinExpr &e, double divisor);
LinExpr operator/(const Var &v, double divisor);

// A comparison waiting to become a row: expr (sense) 0.
class TempConstr {
public:
  TempConstr(const LinExpr &lhs, char sense, const LinExpr &rhs);
  const LinExpr &expr() const { return expr_; }
  char sense() const { return sense_; }

private:
  LinExpr expr_;
  char sense_;
};

TempConstr operator<=(const LinExpr &lhs, const LinExpr &rhs);
TempConstr operator>=(const LinExpr &lhs, const LinExpr &rhs);
TempConstr operator==(const LinExpr &lhs, const LinExpr &rhs);

class Model {
public:
  explicit Model(const Env &env);
  Model(Model &&other) noexcept;
  Model &operator=(Model &&other) noexcept;
  Model(const Model &) = delete;
  Model &operator=(const Model &) = delete;
  ~Model();

  // The model's own copy of the environment it was made on.
  Env &getEnv();

  // Adds a variable.  Bounds at or beyond +-1e100 are infinite; binaries
  // are solved within [0, 1] whatever bounds they are given.  Objective
  // and row coefficients must be finite and below 1e20 in magnitude
  // (ERROR_INVALID_ARGUMENT otherwise).
  Var addVar(double lb, double ub, double obj, char type,
    const std::string &name = "");
  // Adds a row; repeated variables are merged, an empty row is legal.
  Constr addConstr(const TempConstr &tc, const std::string &name = "");
  Constr addConstr(const LinExpr &lhs, char sense, const LinExpr &rhs,
    const std::string &name = "");

  // Applies pending removals.
  void update();
  // Marks a variable or row for removal at the next update.  A removed
  // variable leaves the rows that hold it.
  void remove(const Var &var);
  void remove(const Constr &constr);

  Var getVarByName(const std::string &name) const;
  Var getVar(int i) const;
  Constr getConstr(int i) const;
  std::vector<Var> getVars() const;
  std::vector<Constr> getConstrs() const;
  // The row's terms, merged, in the order of first appearance (the
  // right-hand side is the RHS attribute).
  LinExpr getRow(const Constr &constr) const;

  // Status, NumVars, NumConstrs, ModelSense.
  int get(IntAttr attr) const;
  // ObjVal; MIPGap, the relative gap |ObjVal - bound| / |ObjVal| between
  // the solution and the best bound the last solve proved (the objective
  // itself for a linear program solved to optimality): 0 when the two are
  // equal, infinite when there is no solution or no bound (a solve stopped
  // before it began, or one that found nothing) or when ObjVal is 0 and
  // the bound is not.  Both raise ERROR_DATA_NOT_AVAILABLE before any
  // solve; ObjVal also when the solve found no solution.
  double get(DoubleAttr attr) const;
  // ModelName.
  std::string get(StringAttr attr) const;
  // ModelSense (1 only), ModelName.
  void set(IntAttr attr, int value);
  void set(StringAttr attr, const std::string &value);

  // Solves the model (after an implicit update).  Afterwards Status is 2,
  // 3, 5 or 9; values and the objective are readable when a solution was
  // found, duals when a linear program was solved to optimality.  Integer
  // values are whole numbers and the objective is recomputed from them.
  // The start values (Start) are used when the model has integer
  // variables: a partial start is completed first by a brief solve with
  // the given values fixed, unless the model's last solution is whole,
  // agrees with the start values and is feasible under the present bounds
  // (a model solved again after bound changes): then that solution is the
  // start.  CBC is given the model without the columns that their bounds
  // fix and the rows then empty or always satisfied; the results are those
  // of the whole model.  TimeLimit is wall-clock time for the whole call; a
  // limit of 0 solves nothing and keeps a feasible full start as the
  // solution (Status 9).
  void optimize();
  // Computes an irreducible infeasible subset of the rows (see the .ilp
  // file of write).  Raises ERROR_IIS_NOT_INFEASIBLE when the model is not
  // known to be infeasible.
  void computeIIS();
  // A model built from CLP's presolve of this one, with the names kept
  // and a copy of this model's environment as it stands.
  Model presolve();
  // There is never a solve in progress to stop: no effect.
  void terminate();
  // Drops the solution and the duals; Status becomes 1.
  void reset();
  // ".lp" writes the model in LP format, names as they are but for white
  // space, written as '~', and an empty row as a zero term of the first
  // variable, so that LP readers read it back; ".ilp" writes
  // the subset of the last computeIIS.  Any other suffix is refused.
  void write(const std::string &filename);

private:
  friend struct detail::ModelAccess;
  explicit Model(std::unique_ptr<detail::ModelImpl> impl);
  void OptimizeBody();
  void ComputeIISBody();
  Model PresolveBody();
  std::unique_ptr<detail::ModelImpl> impl_;
};

} // namespace mip

#endif // ZOR_MIP_MODEL_H
