// Model files in LP format.  The names are written as they are, but for
// white space, which would end them: the integer program's names hold
// '|', ',' and '-', which other writers replace.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "mip/model_impl.h"

namespace mip {
namespace detail {

namespace {

// Lines of a row or of the objective are broken before they grow past this.
const size_t kLineWidth = 100;

std::string Number(double v)
{
  char buf[64];
  snprintf(buf, sizeof buf, "%.15g", v);
  if( strtod(buf, nullptr) != v )
    snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// A name as written: blanks and other white space end a name in the LP
// format, so each is written as '~'; everything else is kept.
std::string Written(std::string name)
{
  for( char &ch : name )
    if( ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' ||
      ch == '\v' )
      ch = '~';
  return name;
}

std::string VarName(const VarRec *v)
{
  return v->name.empty() ? "C" + std::to_string(v->index) : Written(v->name);
}

std::string RowName(const ConstrRec *c)
{
  return c->name.empty() ? "R" + std::to_string(c->index) : Written(c->name);
}

std::string Bound(double v)
{
  if( v >= INFINITY_BOUND )
    return "+infinity";
  if( v <= -INFINITY_BOUND )
    return "-infinity";
  return Number(v);
}

// Collects text with line breaks between terms.
class Out {
public:
  explicit Out(FILE *fp)
    : fp_(fp),
      col_(0)
  {}
  void Text(const std::string &s)
  {
    fputs(s.c_str(), fp_);
    col_ += s.size();
  }
  void Line()
  {
    fputc('\n', fp_);
    col_ = 0;
  }
  // Writes " c name", " - c name" or " + c name" (a unit coefficient is
  // left out; the first term has no plus sign).
  void Term(double coef, const std::string &name, bool first)
  {
    if( col_ > kLineWidth )
    {
      Line();
      Text(" ");
    }
    std::string s = " ";
    if( coef < 0 )
    {
      s += "- ";
      coef = -coef;
    }
    else if( !first )
    {
      s += "+ ";
    }
    if( coef != 1.0 )
      s += Number(coef) + " ";
    s += name;
    Text(s);
  }

private:
  FILE *fp_;
  size_t col_;
};

void WriteBody(FILE *fp, const ModelImpl &m, bool whole,
  const std::vector<ConstrRec *> &rows, const std::vector<VarRec *> &vars)
{
  Out out(fp);
  out.Text("Minimize");
  out.Line();
  out.Text(" obj:");
  if( whole )
  {
    bool first = true;
    for( const auto &v : m.vars )
    {
      if( v->obj == 0.0 )
        continue;
      out.Term(v->obj, VarName(v.get()), first);
      first = false;
    }
    if( m.objCon != 0.0 )
    {
      out.Text(m.objCon < 0 ? " - " : (first ? " " : " + "));
      out.Text(Number(std::fabs(m.objCon)));
      first = false;
    }
  }
  out.Line();

  out.Text("Subject To");
  out.Line();
  for( const ConstrRec *c : rows )
  {
    out.Text(" " + RowName(c) + ":");
    // An empty row is written as a zero term of the model's first
    // variable: LP readers take "name: 0 = rhs" for a row without a left
    // side and read "=" as a variable's name.
    if( c->vars.empty() )
    {
      out.Text(" 0");
      if( !m.vars.empty() )
        out.Text(" " + VarName(m.vars.front().get()));
    }
    for( size_t t = 0; t < c->vars.size(); t++ )
    {
      out.Term(c->coefs[t], VarName(c->vars[t]), t == 0);
    }
    const char *sense = c->sense == LESS_EQUAL ? "<=" :
      c->sense == GREATER_EQUAL                ? ">=" :
                                                 "=";
    out.Text(std::string(" ") + sense + " " + Number(c->rhs));
    out.Line();
  }

  out.Text("Bounds");
  out.Line();
  for( const VarRec *v : vars )
  {
    double lb = v->lb, ub = v->ub;
    if( v->type == BINARY )
    {
      lb = lb > 0.0 ? lb : 0.0;
      ub = ub < 1.0 ? ub : 1.0;
    }
    bool lbInf = lb <= -INFINITY_BOUND, ubInf = ub >= INFINITY_BOUND;
    std::string name = VarName(v);
    if( lb == ub )
    {
      out.Text(" " + name + " = " + Number(lb));
    }
    else if( lbInf && ubInf )
    {
      out.Text(" " + name + " free");
    }
    else if( v->type == BINARY && lb == 0.0 && ub == 1.0 )
    {
      continue;
    }
    else if( lb == 0.0 && ubInf )
    {
      continue;
    }
    else if( lb == 0.0 )
    {
      out.Text(" " + name + " <= " + Bound(ub));
    }
    else if( ubInf )
    {
      out.Text(" " + name + " >= " + Bound(lb));
    }
    else
    {
      out.Text(" " + Bound(lb) + " <= " + name + " <= " + Bound(ub));
    }
    out.Line();
  }

  for( char type : {BINARY, INTEGER} )
  {
    bool header = false;
    for( const VarRec *v : vars )
    {
      if( v->type != type )
        continue;
      if( !header )
      {
        out.Text(type == BINARY ? "Binaries" : "Generals");
        out.Line();
        header = true;
      }
      out.Term(1.0, VarName(v), true);
    }
    if( header )
      out.Line();
  }
  out.Text("End");
  out.Line();
}

} // namespace

void WriteLP(const ModelImpl &m, const std::string &path, bool whole,
  const std::vector<ConstrRec *> &rows, const std::vector<VarRec *> &vars,
  const std::string &comment)
{
  std::vector<ConstrRec *> allRows;
  std::vector<VarRec *> allVars;
  if( whole )
  {
    for( const auto &c : m.constrs )
      allRows.push_back(c.get());
    for( const auto &v : m.vars )
      allVars.push_back(v.get());
  }
  // A temporary file in the target's directory, renamed into place once
  // every byte is known to be written.
  std::string tmp = path + ".tmpXXXXXX";
  std::vector<char> buf(tmp.begin(), tmp.end());
  buf.push_back('\0');
  int fd = mkstemp(buf.data());
  if( fd < 0 )
    throw SolverError("Unable to write file '" + path + "': " + strerror(errno),
      ERROR_FILE_WRITE);
  FILE *fp = fdopen(fd, "w");
  if( fp == nullptr )
  {
    int err = errno;
    close(fd);
    unlink(buf.data());
    throw SolverError("Unable to write file '" + path + "': " + strerror(err),
      ERROR_FILE_WRITE);
  }
  fprintf(fp, "\\ Model %s\n", m.name.c_str());
  if( !comment.empty() )
    fprintf(fp, "\\ %s\n", comment.c_str());
  WriteBody(fp, m, whole, whole ? allRows : rows, whole ? allVars : vars);
  bool failed = ferror(fp) != 0;
  int err = errno;
  if( fclose(fp) != 0 && !failed )
  {
    failed = true;
    err = errno;
  }
  if( !failed && rename(buf.data(), path.c_str()) != 0 )
  {
    failed = true;
    err = errno;
  }
  if( failed )
  {
    unlink(buf.data());
    throw SolverError("Unable to write file '" + path + "': " + strerror(err),
      ERROR_FILE_WRITE);
  }
}

} // namespace detail

static bool EndsWith(const std::string &s, const char *suffix)
{
  size_t n = strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

void Model::write(const std::string &filename)
{
  if( !impl_ )
    throw SolverError("Model has been moved from", ERROR_NOT_IN_MODEL);
  const detail::ModelImpl &m = *impl_;
  if( EndsWith(filename, ".ilp") )
  {
    if( !m.hasIIS )
      throw SolverError("No IIS available: call computeIIS first",
        ERROR_DATA_NOT_AVAILABLE);
    if( m.iisWhole )
    {
      detail::WriteLP(m, filename, true, {}, {}, m.iisNote);
      return;
    }
    // Rows or variables removed since the subset was found are left out.
    std::vector<detail::ConstrRec *> rows;
    std::vector<detail::VarRec *> vars;
    for( detail::ConstrRec *c : m.iisRows )
      if( c->index >= 0 )
        rows.push_back(c);
    for( detail::VarRec *v : m.iisVars )
      if( v->index >= 0 )
        vars.push_back(v);
    detail::WriteLP(m, filename, false, rows, vars,
      "An irreducible infeasible subset of the LP relaxation");
    return;
  }
  if( EndsWith(filename, ".lp") )
  {
    detail::WriteLP(m, filename, true, {}, {}, "");
    return;
  }
  throw SolverError("Unknown file type for file '" + filename +
      "' (the suffix must be .lp or .ilp)",
    ERROR_INVALID_ARGUMENT);
}

} // namespace mip
