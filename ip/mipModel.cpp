/*
 * mipModel.cpp - the entry points of the integer-programming stage.
 *
 * mipModel builds the whole integer program of the instance on one model,
 * writes it to "<stem>.lp" beside the input, hands it the solution as its
 * start, solves it ("FULL") or improves the start ("FIXOPT") and decodes
 * the result into a new solution.  Whatever way it leaves, after the
 * model is made, the model is emptied and the module data with it.
 *
 * With presolve asked for, the solve is made on the layer's presolved
 * copy of the model instead, started by name; its answer then fixes the
 * starts, subevent starts and slot assignments of the model, whose own
 * solve completes the variables the presolve removed and gives what is
 * decoded.  Every solve gets a limit within the run, and a solve that
 * ends without a solution is no failure: the best solution found before
 * it is used, and when nothing was found the input comes back as the
 * start completed it.
 *
 * mipModelOld drives the older form of the model the same way.
 *
 * linearRelaxation builds the same model with every variable continuous,
 * solves that linear program once for a bound of the phase's cost and
 * hands back the solution it was given, as the start completed it; the
 * bound is left in lastRelaxation.
 *
 * columnGeneration and columnGeneration2 run the two column-generation
 * schemes on one master each and hand back the solution they are given,
 * as iteration 0's start completed it.
 */
#include <stdio.h>
#include <algorithm>
#include <chrono>

#include "ip/mipModel.h"
#include "ip/ip_i.h"

namespace {

/* Empties the model and the module data when the driver leaves, by a
   return or by the layer's error.  Nothing may escape a destructor, so a
   failure of the layer here is ignored: the model is destroyed next. */
class Teardown {
public:
  explicit Teardown(mip::Model *model)
    : model_(model)
  {}
  ~Teardown()
  {
    try
    {
      model_->terminate();
      model_->reset();
      int rows = model_->get(mip::IntAttr::NumConstrs);
      for( int i = 0; i < rows; i++ )
        model_->remove(model_->getConstr(i));
      int vars = model_->get(mip::IntAttr::NumVars);
      for( int i = 0; i < vars; i++ )
        model_->remove(model_->getVar(i));
      model_->update();
    }
    catch( const mip::SolverError & )
    {}
    ip::clearStructures();
  }

private:
  mip::Model *model_;
};

/* Whole seconds left, never below 0, as a solver time limit. */
double RemainingLimit(const Config &config)
{
  return (double) std::max(config.getRemainingTime(), 0);
}

/* Solves the model; when it has no solution at all, writes the
   irreducible infeasible subset beside the model file. */
void Solve(mip::Model *model, const std::string &stem)
{
  model->optimize();
  if( model->get(mip::IntAttr::Status) == mip::STATUS_INFEASIBLE )
  {
    model->computeIIS();
    ip::writeModelFile(model, stem + ".ilp");
  }
}

/* True when the model's last solve found a solution: a time limit may
   end a solve before it finds any. */
bool HasSolution(mip::Model *model)
{
  int status = model->get(mip::IntAttr::Status);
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

/* Forgets the presolved copy when it goes, however the driver leaves. */
class Unmap {
public:
  ~Unmap() { ip::mapPresolvedModel(NULL); }
};

/* Solves model through its presolved copy and leaves model solved; false
   when no solve found a solution, or when the formulation solves
   nothing. */
bool SolvePresolved(mip::Model *model, const std::string &stem, ZOR_SOLN soln)
{
  mip::Model presolved = model->presolve();
  Unmap unmap;
  model->getEnv().set(mip::IntParam::Presolve, 2);
  presolved.update();
  ip::writeModelFile(&presolved, stem + "P.lp");
  ip::mapPresolvedModel(&presolved);
  if( ZorSolnMeetCount(soln) > 1 )
    ip::loadSolution2(soln, &presolved);

  /* the copy took its parameters when it was made: it gets the limit and
     the emphasis the model gets */
  if( ip::config.formulation == "FULL" )
  {
    double limit = RemainingLimit(ip::config);
    model->getEnv().set(mip::DoubleParam::TimeLimit, limit);
    presolved.getEnv().set(mip::DoubleParam::TimeLimit, limit);
    presolved.optimize();
    if( !HasSolution(&presolved) )
      return false;
  }
  else if( ip::config.formulation == "FIXOPT" )
  {
    presolved.update();
    model->getEnv().set(mip::IntParam::MIPFocus, 1);
    model->getEnv().set(mip::DoubleParam::TimeLimit,
      std::min((double) ip::config.formTimelimit, RemainingLimit(ip::config)));
    presolved.getEnv().set(mip::IntParam::MIPFocus, 1);
    if( !ip::resourceNeighborhoodIlimitedSmart(&presolved) )
      return false;
  }
  else
    return false;

  presolved.update();
  /* the copy's last solve may have found nothing while an earlier one
     found the solution kept */
  if( ip::decodeFromKept )
    ip::fixKeptInOriginalModel();
  else
    ip::fixAndLoadSoln2OriginalModel(&presolved, model);
  ip::decodeFromKept = false;
  model->update();
  model->getEnv().set(mip::DoubleParam::TimeLimit,
    std::max(RemainingLimit(ip::config), 1.0));
  model->optimize();
  return HasSolution(model);
}

/* mipModel, or with older mipModelOld. */
ZOR_SOLN Drive(ZOR_INSTANCE instance, ZOR_SOLN soln, const Config &config,
  bool older)
{
  ip::enterStrategy(instance, soln, config);
  ip::alternativeAC = older ? false : ip::alternativeACApplies();

  mip::Env env;
  mip::Model model(env);
  Teardown teardown(&model);
  model.set(mip::StringAttr::ModelName, "xhstt");
  if( older )
    ip::buildModelOld(&model);
  else
    ip::buildModel(&model);
  if( ip::config.getRemainingTime() < 1 )
    return soln;

  std::string stem = ip::modelFileStem(ip::config.xml);
  model.getEnv().set(mip::IntParam::Threads, ip::config.threads);
  model.update();
  if( !older )
    ip::writeModelFile(&model, stem + ".lp");
  if( ip::config.formPresolve != 0 )
  {
    /* no solve found anything: the start, as it completed the input, is
       all there is */
    if( !SolvePresolved(&model, stem, soln) )
      return soln;
  }
  else
  {
    if( ZorSolnMeetCount(soln) > 1 )
      ip::loadSolution(soln, &model);
    if( ip::config.formulation == "FULL" )
    {
      model.getEnv().set(mip::DoubleParam::TimeLimit,
        RemainingLimit(ip::config));
      Solve(&model, stem);
    }
    else if( ip::config.formulation == "FIXOPT" )
    {
      model.getEnv().set(mip::IntParam::MIPFocus, 1);
      model.getEnv().set(mip::DoubleParam::TimeLimit,
        std::min((double) ip::config.formTimelimit,
          RemainingLimit(ip::config)));
      /* no solve found anything: the start, as it completed the input,
         is all there is */
      if( !ip::resourceNeighborhoodIlimitedSmart(&model) )
        return soln;
    }
    else
      return soln; /* the start has completed it; nothing is solved */
  }

  printf("Decoding soln... \n");
  fflush(stdout);
  /* the layer raises here when the model holds no solution, which
     decoding alone would not notice in a model without x variables;
     fix-and-optimize's kept values stand in for a last solve that found
     nothing */
  if( !ip::decodeFromKept )
    ip::z.get(mip::DoubleAttr::X);
  /* decodeXVar2 differs from decodeXVar in two ways: a later x of a
     subevent adds its resource to a meet of the event and duration only
     where the meet lacks it and the slot is unfilled, and an event that no
     x gave a meet gets its meets from y.  The Australia archives and
     NetherlandsKottenpark2008 are decoded with it by their file names, as
     the program always has: choosing by the model instead would change
     their timetables.  Elsewhere it is needed when an event without event
     resources has a subevent, since only y can give that event meets. */
  if( ip::config.xml.find("Australia") != std::string::npos ||
    ip::config.xml.find("NetherlandsKottenpark2008") != std::string::npos ||
    ip::slotlessEventHasSubevent() )
    ip::decodeXVar2();
  else
    ip::decodeXVar();
  return ip::soln;
}

} // namespace

ZOR_SOLN mipModel(ZOR_INSTANCE instance, ZOR_SOLN soln, const Config &config)
{
  return Drive(instance, soln, config, false);
}

ZOR_SOLN mipModelOld(ZOR_INSTANCE instance, ZOR_SOLN soln, const Config &config)
{
  return Drive(instance, soln, config, true);
}

namespace ip {

RelaxationSolve lastRelaxation = {0, 0.0, 0.0};
double relaxationLimitCap = mip::INFINITY_BOUND;

} // namespace ip

namespace {

/* The linear relaxation of instance in the phase of config, started from
   soln when it has more than one meet (NULL: no start); the solve's
   outcome goes to lastRelaxation. */
void RunRelaxation(ZOR_INSTANCE instance, ZOR_SOLN soln, const Config &config)
{
  ip::lastRelaxation = {0, 0.0, 0.0};
  ip::enterStrategy(instance, soln, config);
  ip::alternativeAC = ip::alternativeACApplies();

  mip::Env env;
  mip::Model model(env);
  Teardown teardown(&model);
  model.set(mip::StringAttr::ModelName, "xhstt");
  ip::buildRelaxation(&model);
  if( ip::config.getRemainingTime() < 1 )
    return;

  std::string stem = ip::modelFileStem(ip::config.xml);
  model.getEnv().set(mip::IntParam::Threads, ip::config.threads);
  model.update();
  ip::writeModelFile(&model, stem + ".lp");
  /* a linear program ignores start values: the start only completes the
     input in place */
  if( soln != NULL && ZorSolnMeetCount(soln) > 1 )
    ip::loadSolution(soln, &model);
  model.getEnv().set(mip::DoubleParam::TimeLimit,
    std::min(RemainingLimit(ip::config), ip::relaxationLimitCap));
  auto start = std::chrono::steady_clock::now();
  Solve(&model, stem);
  ip::lastRelaxation.seconds =
    std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
  ip::lastRelaxation.status = model.get(mip::IntAttr::Status);
  /* stopped without values (9) or unbounded (5): nothing to read */
  if( ip::lastRelaxation.status == mip::STATUS_OPTIMAL )
    ip::lastRelaxation.objective = model.get(mip::DoubleAttr::ObjVal);
  printf("Decoding soln... \n");
  fflush(stdout);
}

} // namespace

ZOR_SOLN linearRelaxation(ZOR_INSTANCE instance, ZOR_SOLN soln,
  const Config &config)
{
  RunRelaxation(instance, soln, config);
  return soln;
}

namespace ip {

RelaxationSolve relaxationBound(ZOR_INSTANCE ins, const Config &cfg)
{
  lastRelaxation = {0, 0.0, 0.0};
  Config c = cfg;
  c.setPresenceFlags(ins);
  RunRelaxation(ins, NULL, c);
  return lastRelaxation;
}

} // namespace ip

namespace {

/* A column-generation scheme on one master for the whole call; the
   guard empties the master and the module data on every way out, so
   that no vector keeps a handle of it. */
ZOR_SOLN RunColumnGeneration(ZOR_INSTANCE instance, ZOR_SOLN soln,
  const Config &config, void (*loop)(mip::Model *master))
{
  ip::enterStrategy(instance, soln, config);
  ip::alternativeAC = ip::alternativeACApplies();

  mip::Env env;
  mip::Model master(env);
  Teardown teardown(&master);
  loop(&master);
  return soln;
}

} // namespace

ZOR_SOLN columnGeneration(ZOR_INSTANCE instance, ZOR_SOLN soln,
  const Config &config)
{
  return RunColumnGeneration(instance, soln, config, ip::columnGenerationLoop);
}

ZOR_SOLN columnGeneration2(ZOR_INSTANCE instance, ZOR_SOLN soln,
  const Config &config)
{
  return RunColumnGeneration(instance, soln, config, ip::columnGenerationLoop2);
}
