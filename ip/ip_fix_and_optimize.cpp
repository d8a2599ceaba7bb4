/*
 * ip_fix_and_optimize.cpp - improving the model's start one neighbourhood
 * at a time.
 *
 * Each iteration draws a few resources, favouring those that carry the
 * phase's violations, frees the x variables of the events they are
 * preassigned to, fixes every other x to the current solution and solves
 * the same model again.  Only the bounds and starts of x variables change
 * between solves; the x variables are the model's first variables, so a
 * position in x is a position in the model.  On a presolved copy of the
 * model the position leads to the copy's variable of the same name
 * instead (mapPresolvedModel), and a variable the copy lacks is passed
 * over: its presolve removed it.
 *
 * The current solution is the last one a solve found (before any, the
 * start).  Its x and y values are kept apart from the model, so that a
 * neighbourhood without a solution (infeasible, or stopped before finding
 * one) costs nothing but its time: the next neighbourhood starts from the
 * kept values, and the driver decodes them when the last solve found
 * nothing.  Every solve is started from the kept values, so the objective
 * never rises from one solve with a solution to the next.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>

#include "ip/ip_i.h"

namespace ip {

std::vector<bool> startlessEvents;
std::vector<double> keptX, keptY;
bool decodeFromKept = false;
std::vector<FixoptSolve> fixoptSolves;
bool (*fixoptAfterSolve)(const FixoptSolve &solve) = NULL;

namespace {

const double NONZERO = 1e-4;

bool Contains(const std::vector<int> &list, int value)
{
  return std::find(list.begin(), list.end(), value) != list.end();
}

/* The variable of model at position pos of x (of y): the model's own,
   or on the presolved copy its namesake there, an empty handle when the
   copy lacks it. */
mip::Var LoopX(mip::Model *model, size_t pos)
{
  if( model != presolvedModel )
    return model->getVar((int) pos);
  return pos < presolvedX.size() ? presolvedX[pos] : mip::Var();
}

mip::Var LoopY(mip::Model *model, size_t pos)
{
  if( model != presolvedModel )
    return y[pos];
  return pos < presolvedY.size() ? presolvedY[pos] : mip::Var();
}

bool Removed(const mip::Var &v)
{
  return v.sameAs(mip::Var());
}

/* Fixes or frees the x at pos; false, doing nothing, when the model
   lacks it. */
bool Fix(mip::Model *model, int pos, double value)
{
  mip::Var v = LoopX(model, pos);
  if( Removed(v) )
    return false;
  v.set(mip::DoubleAttr::LB, value);
  v.set(mip::DoubleAttr::UB, value);
  return true;
}

bool Free(mip::Model *model, int pos)
{
  mip::Var v = LoopX(model, pos);
  if( Removed(v) )
    return false;
  v.set(mip::DoubleAttr::LB, 0.0);
  v.set(mip::DoubleAttr::UB, 1.0);
  return true;
}

/* The value of attr of v, or mip::UNDEFINED when the model lacks v. */
double ValueOf(const mip::Var &v, mip::DoubleAttr attr)
{
  return Removed(v) ? mip::UNDEFINED : v.get(attr);
}

bool Startless(int e)
{
  return e < (int) startlessEvents.size() && startlessEvents[e];
}

/* True when the model holds a solution of its last solve. */
bool HasSolution(mip::Model *model, int status)
{
  if( status != mip::STATUS_OPTIMAL && status != mip::STATUS_TIME_LIMIT )
    return false;
  try
  {
    model->get(mip::DoubleAttr::ObjVal);
    return true;
  }
  catch( const mip::SolverError & )
  {
    return false;
  }
}

/* Keeps the x and y values of the model's solution. */
void Keep(mip::Model *model)
{
  for( size_t i = 0; i < x.size(); i++ )
    keptX[i] = ValueOf(LoopX(model, i), mip::DoubleAttr::X);
  keptY.resize(y.size());
  for( size_t i = 0; i < y.size(); i++ )
    keptY[i] = ValueOf(LoopY(model, i), mip::DoubleAttr::X);
}

/* The number of resources whose interval has a positive width. */
int DrawableCount()
{
  int k = 0;
  double prev = 0.0;
  for( double p : resourcesProbabilities )
  {
    if( p > prev )
      k++;
    prev = p;
  }
  return k;
}

/* Adds neighbours of resource l to chosen, up to quota. */
void AddNeighbours(int l, int quota, std::vector<int> *chosen)
{
  const std::vector<std::pair<std::string, int>> &list = resourcesGraph[l];
  if( chosen->size() + list.size() <= (size_t) quota )
  {
    for( const std::pair<std::string, int> &nb : list )
    {
      int ri = getResourceIndex(nb.first);
      if( !Contains(*chosen, ri) )
        chosen->push_back(ri);
    }
    return;
  }
  std::vector<std::pair<std::string, int>> cands = list;
  while( !cands.empty() && (int) chosen->size() < quota )
  {
    int a = rand() % (int) cands.size();
    int b = rand() % (int) cands.size();
    int ra = getResourceIndex(cands[a].first);
    int rb = getResourceIndex(cands[b].first);
    if( cands[a].second >= cands[b].second && !Contains(*chosen, ra) )
    {
      chosen->push_back(ra);
      cands.erase(cands.begin() + a);
    }
    else if( !Contains(*chosen, rb) )
    {
      chosen->push_back(rb);
      cands.erase(cands.begin() + b);
    }
    else
      cands.erase(cands.begin() + a);
  }
}

/* Draws the resources of one neighbourhood. */
std::vector<int> ChooseResources(int quota)
{
  int n = ZorInstanceResourceCount(instance);
  std::vector<int> chosen;
  int fallback = rand() % n;
  while( (int) chosen.size() < quota )
  {
    double r = rand() / 2147483647.0;
    int l = -1;
    for( int j = 0; j < n; j++ )
      if( resourcesProbabilities[j] > r )
      {
        l = j;
        break;
      }
    if( l >= 0 )
      fallback = l;
    else
      l = fallback;
    if( Contains(chosen, l) )
      continue;
    chosen.push_back(l);
    printf("Chosen resource: %s\n",
      ZorResourceId(ZorInstanceResource(instance, l)));
    fflush(stdout);
    if( (int) chosen.size() < quota && config.formfixoptAddrelatedresources )
      AddNeighbours(l, quota, &chosen);
  }
  for( int ri : chosen )
    printf("%s\n", ZorResourceId(ZorInstanceResource(instance, ri)));
  return chosen;
}

/* The events that have a chosen resource preassigned, with the events
   linked to them when asked. */
std::vector<int> ChooseEvents(const std::vector<int> &chosen)
{
  std::vector<int> events;
  bool links =
    config.formfixoptAddlinkeventsresources != 0 && config.hasLinkEvents != 0;
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    for( int j = 0; j < ZorEventResourceCount(e); j++ )
    {
      ZOR_RESOURCE r =
        ZorEventResourcePreassignedResource(ZorEventResource(e, j));
      if( r == NULL || !Contains(chosen, ZorResourceInstanceIndex(r)) ||
        Contains(events, ei) )
        continue;
      events.push_back(ei);
      if( !links )
        continue;
      for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
      {
        ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
        if( strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
              "LinkEventsConstraint") != 0 )
          continue;
        ZOR_LINK_EVENTS_CONSTRAINT lc = ZorToLinkEventsConstraint(c);
        for( int gi = 0; gi < ZorLinkEventsConstraintEventGroupCount(lc); gi++ )
        {
          ZOR_EVENT_GROUP eg = ZorLinkEventsConstraintEventGroup(lc, gi);
          bool holds = false;
          for( int k2 = 0; k2 < ZorEventGroupEventCount(eg) && !holds; k2++ )
            holds = strcmp(ZorEventId(ZorEventGroupEvent(eg, k2)),
                      ZorEventId(e)) == 0;
          if( !holds )
            continue;
          for( int k2 = 0; k2 < ZorEventGroupEventCount(eg); k2++ )
          {
            int gei = ZorEventIndex(ZorEventGroupEvent(eg, k2));
            if( !Contains(events, gei) )
              events.push_back(gei);
          }
        }
      }
    }
  }
  return events;
}

} // namespace

void n1EventsOPT(std::vector<int> events, std::vector<int> resources,
  mip::Model *model)
{
  for( size_t i = 0; i < x.size(); i++ )
  {
    if( ValueOf(LoopX(model, i), mip::DoubleAttr::Start) == 1.0 )
      Fix(model, (int) i, 1.0);
    else
      Fix(model, (int) i, 0.0);
  }
  int freed = 0;
  for( int e : events )
    for( int pos : xIndexByEvent[e] )
      if( Free(model, pos) )
        freed++;
  /* the events the start could not name are free as well */
  for( int e = 0; e < (int) xIndexByEvent.size(); e++ )
    if( Startless(e) && !Contains(events, e) )
      for( int pos : xIndexByEvent[e] )
        if( Free(model, pos) )
          freed++;
  if( config.hasAssignResource != 0 )
    for( int r : resources )
      for( int pos : xIndexByResource[r] )
        Free(model, pos);
  printf("#Vars(x): %d/%d\n", freed, (int) x.size());
  fflush(stdout);
}

void n1Events2OPT(std::vector<int> events, std::vector<int> resources,
  mip::Model *model)
{
  /* x values kept from a solve are whole; a start value still unset
     (no solve has found anything yet) leaves its x free */
  std::vector<bool> unset(x.size(), false);
  for( size_t i = 0; i < x.size(); i++ )
  {
    mip::Var v = LoopX(model, i);
    if( Removed(v) )
      continue;
    double kept = keptX[i];
    if( kept == mip::UNDEFINED )
    {
      unset[i] = true;
      Free(model, (int) i);
    }
    else
      Fix(model, (int) i, kept > NONZERO ? 1.0 : 0.0);
    v.set(mip::DoubleAttr::Start, kept);
  }
  int freed = 0;
  for( int e : events )
    for( int pos : xIndexByEvent[e] )
      if( Free(model, pos) )
        freed++;
  for( int e = 0; e < (int) xIndexByEvent.size(); e++ )
    if( !Contains(events, e) )
      for( int pos : xIndexByEvent[e] )
        if( unset[pos] )
          freed++;
  if( config.hasAssignResource != 0 )
    for( int r : resources )
      for( int pos : xIndexByResource[r] )
        Free(model, pos);
  printf("#Vars(x): %d/%d\n", freed, (int) x.size());
  fflush(stdout);
}

bool resourceNeighborhoodIlimitedSmart(mip::Model *model)
{
  zor_cost cost = ZorSolnCost(soln);
  double best = config.isFeasible != 0 ? ZorSoftCost(cost) : ZorHardCost(cost);
  if( config.formfixoptAddrelatedresources != 0 )
    generateResourcesGraph();
  int n = ZorInstanceResourceCount(instance);
  resourcesProbabilities.clear();
  resourcesViolations.clear();
  for( int i = 0; i < n; i++ )
  {
    resourcesProbabilities.push_back((i + 1.0) / n);
    resourcesViolations.push_back(0.0);
  }
  int quota = config.formfixoptNresources;
  int optimalCount = 0, iteration = 0;

  /* the current solution: the start until a solve finds one */
  keptX.resize(x.size());
  for( size_t i = 0; i < x.size(); i++ )
    keptX[i] = ValueOf(LoopX(model, i), mip::DoubleAttr::Start);
  keptY.clear();
  bool anySolution = false, anySolve = false;
  bool anyStartless = false;
  for( size_t e = 0; e < startlessEvents.size(); e++ )
    anyStartless = anyStartless || startlessEvents[e];
  int status = mip::STATUS_LOADED;
  bool solved = false; /* the last solve found a solution */
  double objective = 0.0;

  if( n == 0 )
    return false;
  for( ;; )
  {
    if( config.getRemainingTime() < 1 )
      break;

    /* a quota the draw can fill */
    quota = std::max(1, std::min(quota, std::max(DrawableCount(), 1)));
    std::vector<int> chosen = ChooseResources(quota);
    std::vector<int> events = ChooseEvents(chosen);
    printf("#Resources: %d/%d\n", quota, n);
    printf("#Events: %d/%d\n", (int) events.size(),
      ZorInstanceEventCount(instance));
    fflush(stdout);

    if( !events.empty() || (iteration == 0 && anyStartless) )
    {
      iteration++;
      if( iteration == 1 )
        n1EventsOPT(events, chosen, model);
      else
        n1Events2OPT(events, chosen, model);
      int remaining = config.getRemainingTime();
      printf("#Remaining time: %d/%d\n", remaining, config.timeLimit);
      fflush(stdout);
      remaining = std::max(config.getRemainingTime(), 0);
      const double limit = (double) std::min(config.formTimelimit, remaining);
      model->getEnv().set(mip::DoubleParam::TimeLimit, limit);
      model->update();
      std::chrono::steady_clock::time_point start =
        std::chrono::steady_clock::now();
      model->optimize();
      double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
      anySolve = true;
      status = model->get(mip::IntAttr::Status);
      solved = HasSolution(model, status);
      if( solved )
      {
        objective = model->get(mip::DoubleAttr::ObjVal);
        anySolution = true;
        Keep(model);
      }
      fixoptSolves.push_back(
        {feasible, seconds, status, solved, solved ? objective : 0.0, limit});
      if( fixoptAfterSolve != NULL && !fixoptAfterSolve(fixoptSolves.back()) )
        break;
    }
    if( !anySolve )
      continue;

    if( status == mip::STATUS_INFEASIBLE )
    {
      model->computeIIS();
      writeModelFile(model, modelFileStem(config.xml) + ".ilp");
    }
    bool improved = false;
    if( solved )
    {
      if( objective == (double) config.lb || objective == 0.0 )
        break;
      improved = objective < best;
      if( improved )
        best = objective;
    }
    if( status == mip::STATUS_OPTIMAL )
    {
      optimalCount++;
      if( optimalCount == config.formfixoptOptinarow )
      {
        quota++;
        optimalCount = 0;
      }
      if( (int) events.size() == ZorInstanceEventCount(instance) )
        break;
    }
    if( status == mip::STATUS_TIME_LIMIT && quota >= 2 )
      quota--;
    if( solved && (improved || iteration == 1) )
    {
      printf("updateProbs\n");
      fflush(stdout);
      gatherViolations();
      generateProbabilities();
    }
  }
  decodeFromKept = anySolution && !solved;
  return anySolution;
}

} // namespace ip
