/*
 * ip_release_steps.cpp - release steps of fix-and-optimize that find
 * their variables by name, and the twins that work on y and w.
 *
 * A release step prepares one solve: it fixes every variable of its
 * family and frees those of the chosen events (and resources), so that
 * the solve may change only them.  The name-matched steps read the event
 * and resource Ids out of each x name and compare them with the lists as
 * text, fetching the variable by its name again for every bound they
 * set.  The y/w twins take instance indexes and reach their variables
 * through the vectors y and w and the maps yIndexByEvent and
 * wIndexByResource, which hold positions in those vectors, so they work
 * whatever the order of the variables in the model.
 */
#include <stdio.h>

#include <algorithm>

#include "ip/ip_i.h"

namespace ip {

namespace {

const double NONZERO = 0.0001;

std::string EventIdOf(const std::vector<std::string> &fields)
{
  std::vector<std::string> parts = nameParts(fields[0]);
  return parts.empty() ? std::string() : parts[0];
}

bool Listed(const std::vector<std::string> &list, const std::string &id)
{
  return std::find(list.begin(), list.end(), id) != list.end();
}

void SetBounds(mip::Var v, double value)
{
  if( value == 1.0 )
  {
    v.set(mip::DoubleAttr::LB, 1.0);
    v.set(mip::DoubleAttr::UB, 1.0);
  }
  else
  {
    v.set(mip::DoubleAttr::UB, 0.0);
    v.set(mip::DoubleAttr::LB, 0.0);
  }
}

/* How a name-matched step treats the x it does not free. */
enum class Fixing {
  ByStart,
  BySolution,
  BySolutionFetched
};

/* The shared walk of the name-matched steps; returns the freed count
   (resource matches counted only when countResources). */
int NameMatched(const std::vector<std::string> &events,
  const std::vector<std::string> *resources, bool countResources, Fixing fixing,
  mip::Model *model)
{
  int freed = 0;
  for( const mip::Var &var : x )
  {
    std::string name = var.get(mip::StringAttr::VarName);
    std::vector<std::string> fields = xNameFields(name);
    bool byEvent = Listed(events, EventIdOf(fields));
    bool byResource =
      !byEvent && resources != NULL && Listed(*resources, fields[3]);
    if( byEvent || byResource )
    {
      if( fixing != Fixing::ByStart )
        model->getVarByName(name).set(mip::DoubleAttr::Start,
          var.get(mip::DoubleAttr::X));
      freeVar(model->getVarByName(name));
      if( byEvent || countResources )
        freed++;
    }
    else if( fixing == Fixing::ByStart )
      fixByStart(model->getVarByName(name));
    else if( fixing == Fixing::BySolution )
      fixBySolution(model->getVarByName(name), var.get(mip::DoubleAttr::X));
    else
    {
      mip::Var fetched = model->getVarByName(name);
      fixBySolution(fetched, fetched.get(mip::DoubleAttr::X));
    }
  }
  return freed;
}

void PrintVarsX(int freed)
{
  printf("#Vars(x): %d/%d\n", freed, (int) x.size());
  fflush(stdout);
}

void PrintVars(int freed)
{
  printf("#vars: %d\n", freed);
  fflush(stdout);
}

/* The y/w twins: fix y (by solution when ySolution) and w by start, free
   the listed events' y and, with an assign resource constraint, the
   listed resources' w. */
void YW(const std::vector<int> &events, const std::vector<int> &resources,
  bool ySolution, mip::Model *model)
{
  (void) model; /* the vectors hold the handles */
  for( mip::Var &v : y )
    if( ySolution )
      fixBySolution(v, v.get(mip::DoubleAttr::X));
    else
      fixByStart(v);
  for( mip::Var &v : w )
    fixByStart(v);
  int freed = 0;
  for( int e : events )
  {
    MAssert(e >= 0 && e < (int) yIndexByEvent.size(),
      "no y variables are recorded for event index %d", e);
    for( int pos : yIndexByEvent[e] )
    {
      if( ySolution )
        y[pos].set(mip::DoubleAttr::Start, y[pos].get(mip::DoubleAttr::X));
      freeVar(y[pos]);
      freed++;
    }
  }
  if( config.hasAssignResource != 0 )
    for( int r : resources )
    {
      MAssert(r >= 0 && r < (int) wIndexByResource.size(),
        "no w variables are recorded for resource index %d", r);
      for( int pos : wIndexByResource[r] )
      {
        if( ySolution )
          w[pos].set(mip::DoubleAttr::Start, w[pos].get(mip::DoubleAttr::X));
        freeVar(w[pos]);
      }
    }
  PrintVarsX(freed);
}

} // namespace

std::vector<std::string> xNameFields(const std::string &name)
{
  MAssert(name.size() >= 3, "x variable name %s is too short", name.c_str());
  std::vector<std::string> fields = nameFields(name);
  MAssert(fields.size() == 4, "x variable name %s does not have four fields",
    name.c_str());
  return fields;
}

void fixByStart(mip::Var v)
{
  SetBounds(v, v.get(mip::DoubleAttr::Start) == 1.0 ? 1.0 : 0.0);
}

void fixBySolution(mip::Var v, double value)
{
  SetBounds(v, value > NONZERO ? 1.0 : 0.0);
}

void freeVar(mip::Var v)
{
  v.set(mip::DoubleAttr::LB, 0.0);
  v.set(mip::DoubleAttr::UB, 1.0);
}

void n1Events(const std::vector<std::string> &events, mip::Model *model)
{
  PrintVarsX(NameMatched(events, NULL, false, Fixing::ByStart, model));
}

void n1EventsOPT(const std::vector<std::string> &events,
  const std::vector<std::string> &resources, mip::Model *model)
{
  PrintVarsX(NameMatched(events, &resources, true, Fixing::ByStart, model));
}

void n1Events2(const std::vector<std::string> &events, mip::Model *model)
{
  PrintVarsX(NameMatched(events, NULL, false, Fixing::BySolution, model));
}

void n1Events2OPT(const std::vector<std::string> &events,
  const std::vector<std::string> &resources, mip::Model *model)
{
  PrintVarsX(NameMatched(events, &resources, false, Fixing::BySolution, model));
}

void n1Events3(const std::vector<std::string> &events, mip::Model *model)
{
  PrintVars(NameMatched(events, NULL, false, Fixing::BySolutionFetched, model));
}

void n1Events22(const std::vector<std::string> &events, mip::Model *model)
{
  PrintVars(NameMatched(events, NULL, false, Fixing::BySolution, model));
}

void n1EventsOPT2(const std::vector<int> &events,
  const std::vector<int> &resources, mip::Model *model)
{
  YW(events, resources, false, model);
}

void n1Events2OPT2(const std::vector<int> &events,
  const std::vector<int> &resources, mip::Model *model)
{
  YW(events, resources, true, model);
}

} // namespace ip
