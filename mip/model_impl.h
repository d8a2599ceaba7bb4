// Internals of the modelling layer, shared by its source files and nothing
// else.
#ifndef ZOR_MIP_MODEL_IMPL_H
#define ZOR_MIP_MODEL_IMPL_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "mip/model.h"

namespace mip {
namespace detail {

struct ModelImpl;

struct VarRec {
  ModelImpl *model = nullptr;
  int index = -1; // position in the model; -1 once removed
  bool removePending = false;
  double lb = 0.0, ub = 0.0, obj = 0.0;
  char type = CONTINUOUS;
  std::string name;
  double start = UNDEFINED;
  double x = 0.0; // solution value, when hasX
  bool hasX = false;
  int mark = -1; // scratch slot used while a row is gathered
};

struct ConstrRec {
  ModelImpl *model = nullptr;
  int index = -1;
  bool removePending = false;
  std::vector<VarRec *> vars; // distinct, non-zero coefficients
  std::vector<double> coefs;
  char sense = EQUAL;
  double rhs = 0.0;
  std::string name;
  double pi = 0.0; // dual value, when hasPi
  bool hasPi = false;
};

struct ModelImpl {
  Env env;
  std::string name;
  std::vector<std::unique_ptr<VarRec>> vars;       // by position
  std::vector<std::unique_ptr<ConstrRec>> constrs; // by position
  // Removed records stay alive so that old handles fail cleanly.
  std::vector<std::unique_ptr<VarRec>> dead;
  std::vector<std::unique_ptr<ConstrRec>> deadRows;
  // Variables by name, in the order they were added under it.
  std::unordered_map<std::string, std::vector<VarRec *>> byName;
  bool pendingRemovals = false;
  double objCon = 0.0; // objective constant (left by presolve)

  int status = STATUS_LOADED;
  bool hasSolution = false;
  bool hasDuals = false;
  double objVal = 0.0;
  bool hasBound = false; // the last solve proved a bound...
  double bound = 0.0;    // ...on the objective, this one

  // The last irreducible infeasible subset.
  bool hasIIS = false;
  bool iisWhole = false; // the subset is the whole model
  std::string iisNote;   // why, when it is
  std::vector<ConstrRec *> iisRows;
  std::vector<VarRec *> iisVars;

  void ClearSolution();
  void ClearIIS();
  void NameAdd(VarRec *rec);
  void NameDrop(VarRec *rec);
};

// Reaches a model's records (for the layer's own tests).
struct ModelAccess {
  static ModelImpl &Impl(Model &model) { return *model.impl_; }
};

// The start that a solve of m would begin from, given seconds for the
// completion of a partial start: a full start that is feasible as it is;
// else m's current solution whole, when every variable has a value there,
// the start values agree with it and it is feasible (a model solved again
// after bound changes); else the integer variables with a start value
// fixed there and the rest completed by a solve of the restricted model.
// Integer values are rounded.  Returns false (x untouched) when there is
// no usable start.
bool MakeStart(const ModelImpl &m, double seconds, std::vector<double> &x);

// CBC runs in a child process of its own unless solveInProcess is set (or
// the platform cannot fork); a child that dies is followed by one more.
// The child ends with its parent.  At its time limit, or once the program
// is asked to stop, the child is asked to stop; one still running
// childGraceSeconds later is killed, and the solve ends as at its time
// limit with the start as its solution.  For the tests of a child that
// fails: the next abortSolverProcesses children abort before they solve,
// and hangInSolverProcess makes every child sleep instead.
extern bool solveInProcess;
extern int childGraceSeconds;
extern int abortSolverProcesses;
extern bool hangInSolverProcess;
// CBC is given the model without the columns fixed by their bounds, or
// by the rows through the bounds of the others, and the rows that are then
// empty or always satisfied, unless this is unset (for the tests that
// compare the two).
extern bool reduceProblems;
// The size of the problem CBC would be given for m as it stands, less the
// objective columns taken out: false when the reduction finds m
// infeasible.
bool ReducedSize(const ModelImpl &m, int &rows, int &cols);

VarRec *LiveVar(VarRec *rec);
ConstrRec *LiveConstr(ConstrRec *rec);
void CheckNumber(const char *what, double value);

// Writes rows and variables of m in LP format to path (through a temporary
// file renamed into place).  With whole set, every row and variable and the
// objective are written; otherwise the given rows and the given variables'
// bounds and types, with an empty objective.  comment, when not empty, is
// written as a comment line at the top.
void WriteLP(const ModelImpl &m, const std::string &path, bool whole,
  const std::vector<ConstrRec *> &rows, const std::vector<VarRec *> &vars,
  const std::string &comment);

} // namespace detail
} // namespace mip

#endif // ZOR_MIP_MODEL_IMPL_H
