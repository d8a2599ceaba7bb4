/*
 * ip_time_neighbourhoods.cpp - fix-and-optimize loops that free the x
 * variables by the time their subevent starts at, or at random.
 *
 * Each loop decides every x itself: an x of a chosen time (or drawn
 * free) gets the bounds 0 and 1, every other x is fixed, by its start on
 * a loop's first solve and by the last solution afterwards.  From the
 * second solve on a freed x first takes its last value as its start, so
 * that the solve starts from the last solution.  The time of an x is the
 * second field of its name; times are compared as text.
 */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* Frees the x of the listed times and fixes the others, reading the
   solution when afterSolve (and moving it into the freed x's starts). */
void ReleaseByTime(const std::vector<std::string> &times, bool afterSolve,
  mip::Model *model)
{
  for( const mip::Var &var : x )
  {
    std::string name = var.get(mip::StringAttr::VarName);
    std::vector<std::string> fields = xNameFields(name);
    if( std::find(times.begin(), times.end(), fields[1]) != times.end() )
    {
      if( afterSolve )
        model->getVarByName(name).set(mip::DoubleAttr::Start,
          var.get(mip::DoubleAttr::X));
      freeVar(model->getVarByName(name));
    }
    else if( afterSolve )
      fixBySolution(model->getVarByName(name), var.get(mip::DoubleAttr::X));
    else
      fixByStart(model->getVarByName(name));
  }
}

void PrintId(const char *id)
{
  printf("%s\n\n", id);
  fflush(stdout);
}

} // namespace

void timeNeighborhood(mip::Model *model)
{
  for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
  {
    const char *id = ZorTimeId(ZorInstanceTime(instance, ti));
    PrintId(id);
    ReleaseByTime({id}, true, model);
    model->update();
    model->optimize();
  }
}

void timeGroupNeighborhood(mip::Model *model)
{
  for( int gi = 0; gi < ZorInstanceTimeGroupCount(instance); gi++ )
  {
    ZOR_TIME_GROUP tg = ZorInstanceTimeGroup(instance, gi);
    PrintId(ZorTimeGroupId(tg));
    std::vector<std::string> times;
    for( int i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
      times.push_back(ZorTimeId(ZorTimeGroupTime(tg, i)));
    ReleaseByTime(times, true, model);
    model->update();
    model->optimize();
  }
}

void timeNeighborhoodIlimited(mip::Model *model)
{
  config.algStart = (int) time(NULL);
  zor_cost cost = ZorSolnCost(soln);
  int best = feasible ? ZorSoftCost(cost) : ZorHardCost(cost);
  int n = ZorInstanceTimeCount(instance);
  int iteration = 0;
  for( ;; )
  {
    if( config.getRemainingTime() < 1 ||
      (long long) time(NULL) - config.algStart >= config.formTimelimit )
      break;
    /* without times there is nothing to draw and nothing to solve */
    if( n == 0 )
      continue;
    std::vector<std::string> drawn;
    for( int i = 0; i < 10; i++ )
    {
      const char *id = ZorTimeId(ZorInstanceTime(instance, rand() % n));
      drawn.push_back(id);
      printf("%s\n", id);
      fflush(stdout);
    }
    ReleaseByTime(drawn, iteration > 0, model);
    iteration++;
    model->update();
    int remaining = config.getRemainingTime();
    if( remaining < config.timeLimit / 10 )
      model->getEnv().set(mip::DoubleParam::TimeLimit, remaining + 5.0);
    model->optimize();
    double objective = model->get(mip::DoubleAttr::ObjVal);
    if( objective < best )
    {
      best = (int) objective;
      config.algStart = (int) time(NULL);
    }
    if( objective == 0.0 )
      break;
  }
}

void randomVariablesIlimited(mip::Model *model)
{
  for( int iteration = 0;; iteration++ )
  {
    if( config.getRemainingTime() <= 0 )
      break;
    for( const mip::Var &var : x )
    {
      std::string name = var.get(mip::StringAttr::VarName);
      xNameFields(name);
      if( rand() % 100 < 50 )
      {
        if( iteration > 0 )
          model->getVarByName(name).set(mip::DoubleAttr::Start,
            var.get(mip::DoubleAttr::X));
        freeVar(model->getVarByName(name));
      }
      else if( iteration > 0 )
        fixBySolution(model->getVarByName(name), var.get(mip::DoubleAttr::X));
      else
        fixByStart(model->getVarByName(name));
    }
    model->update();
    model->optimize();
  }
}

} // namespace ip
