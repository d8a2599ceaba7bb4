/*
 * ip_column_generation.cpp - the first column-generation scheme: a master
 * linear program over the event side of the model whose resource side is
 * a convex combination of busy patterns per resource, and one pricing
 * integer program per resource that looks for a pattern of negative
 * reduced cost against the master's duals.
 *
 * The master is built once and only grows: new columns are variables,
 * and only the rows that mention columns (convexity, linkLambdaQ and the
 * objective row "z") are rebuilt.  A pricing model lives for one
 * resource; the builders it borrows append to the module vectors, which
 * are cut back to their sizes before its build once it is solved, so
 * that no handle outlives its model.
 *
 * Time is read before every solve: with less than a second left the
 * scheme stops, and a solve the limit stops without a solution ends it
 * too.  A stopped scheme is no failure; only then or at convergence is
 * the master's value read as a bound.
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

ColumnGenerationRun lastColumnGeneration = {0, 0, 0.0, false};
int (*columnGenerationRemaining)(int passesDone) = NULL;

namespace {

/* Set when a solve found no time or was stopped without a solution. */
bool stopped = false;

/* The pricing passes done in the current scheme run. */
int passesDone = 0;

/* Every pricing solve of the last pass ended optimal. */
bool passAllOptimal = true;

const char *TimeIdAt(int i)
{
  return ZorTimeId(ZorInstanceTime(instance, i));
}

/* The number of columns of resource i. */
int ColumnCount(int i)
{
  return (size_t) i < qPARAM.size() ? (int) qPARAM[i].size() : 0;
}

bool ResourceKind(int tag)
{
  return tag >= ZOR_AVOID_CLASHES_CONSTRAINT_TAG &&
    tag <= ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG;
}

} // namespace

/*****************************************************************************/
/*                                                                           */
/*  Initial columns and master rows                                          */
/*                                                                           */
/*****************************************************************************/

void loadLambdaAndPARAM(ZOR_SOLN s, mip::Model *model)
{
  int T = ZorInstanceTimeCount(instance);
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
  {
    ZOR_RESOURCE r = ZorInstanceResource(instance, ri);
    const char *rId = ZorResourceId(r);
    lambda.push_back(model->addVar(0.0, 1.0, 0.0, mip::CONTINUOUS,
      varName("lambda", {rId, "0"})));

    /* an entry past the last time is no time of the cycle: ignored */
    std::vector<int> pattern(T, 0);
    for( int mi = 0; mi < ZorSolnMeetCount(s); mi++ )
    {
      ZOR_MEET meet = ZorSolnMeet(s, mi);
      ZOR_TIME t = ZorMeetAsstTime(meet);
      int d = ZorMeetDuration(meet);
      if( t == NULL || d <= 0 )
        continue;
      for( int ti = 0; ti < ZorMeetTaskCount(meet); ti++ )
        if( ZorTaskAsstResource(ZorMeetTask(meet, ti)) == r )
          for( int k = ZorTimeIndex(t); k < ZorTimeIndex(t) + d && k < T; k++ )
            pattern[k] = 1;
    }
    if( qPARAM.size() <= (size_t) ri )
      qPARAM.resize(ri + 1);
    qPARAM[ri].push_back(pattern);

    /* the cost of the resource's own monitors in the current phase */
    int cost = 0;
    for( int di = 0; di < ZorSolnDefectCount(s); di++ )
    {
      ZOR_MONITOR m = ZorSolnDefect(s, di);
      if( ZorMonitorDeviation(m) == 0 || !monitorOfResource(m, r) )
        continue;
      cost += config.isFeasible != 0 ? ZorSoftCost(ZorMonitorCost(m)) :
                                       ZorHardCost(ZorMonitorCost(m));
    }
    if( cPARAM.size() <= (size_t) ri )
      cPARAM.resize(ri + 1);
    cPARAM[ri].push_back(cost);
  }
}

void convexityConstr(mip::Model *model)
{
  convexityRows(model, ColumnCount);
}

void linkLambdaQConstr(mip::Model *model)
{
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
  {
    const char *rId = resourceIdAt(ri);
    std::vector<mip::Var> lambdas;
    for( int k = 0; k < ColumnCount(ri); k++ )
      lambdas.push_back(columnVar(model, rId, k));
    for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
    {
      mip::LinExpr sum;
      for( int k = 0; k < ColumnCount(ri); k++ )
        sum.addTerm((double) qPARAM[ri][k][ti], lambdas[k]);
      mip::Var qv = model->getVarByName(varName("q", {rId, TimeIdAt(ti)}));
      linkLambdaQ.push_back(model->addConstr(sum == mip::LinExpr(qv),
        varName("linkLambdaQ", {rId, TimeIdAt(ti)})));
    }
  }
}

void zConstrCGMaster(mip::Model *model)
{
  mip::LinExpr sum;
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( phaseCounts(c) && !ResourceKind(ZorConstraintTag(c)) )
      sum.addTerm(1.0, model->getVarByName(varName("f", {ZorConstraintId(c)})));
  }
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
    for( int k = 0; k < ColumnCount(ri); k++ )
      sum.addTerm((double) cPARAM[ri][k],
        columnVar(model, resourceIdAt(ri), k));
  zCon = model->addConstr(sum == mip::LinExpr(model->getVarByName("z")), "z");
}

/*****************************************************************************/
/*                                                                           */
/*  Duals and listings                                                       */
/*                                                                           */
/*****************************************************************************/

void updatePiAlpha(mip::Model *model)
{
  updateDuals(model, "convexity", &piAlpha);
}

void updatePiBeta(mip::Model *model)
{
  updateDuals(model, "linkLambdaQ", &piBeta);
}

void printDualValues(mip::Model *model)
{
  int rows = model->get(mip::IntAttr::NumConstrs);
  for( int i = 0; i < rows; i++ )
    try
    {
      mip::Constr c = model->getConstr(i);
      double pi = c.get(mip::DoubleAttr::Pi);
      if( pi != 0.0 )
      {
        printf("%s = %g\n", c.get(mip::StringAttr::ConstrName).c_str(), pi);
        fflush(stdout);
      }
    }
    catch( const mip::SolverError & )
    {}
}

void printPatterns()
{
  for( size_t i = 0; i < qPARAM.size(); i++ )
  {
    std::string text = std::string(resourceIdAt((int) i)) + ":\n";
    for( size_t k = 0; k < qPARAM[i].size(); k++ )
    {
      text += " (k = " + std::to_string(k) + ") ";
      for( int entry : qPARAM[i][k] )
        text += " " + std::to_string(entry);
      text +=
        " = " + std::to_string(k < cPARAM[i].size() ? cPARAM[i][k] : 0) + "\n";
    }
    text += "\n";
    fputs(text.c_str(), stdout);
  }
  fflush(stdout);
}

/*****************************************************************************/
/*                                                                           */
/*  Pricing                                                                  */
/*                                                                           */
/*****************************************************************************/

void zVarUnbounded(mip::Model *model)
{
  model->addVar(0.0, mip::INFINITY_BOUND, 0.0, mip::INTEGER, "zAUX");
  model->addVar(-mip::INFINITY_BOUND, mip::INFINITY_BOUND, 1.0, mip::CONTINUOUS,
    "z");
}

void zConstrCGPricing(mip::Model *model, std::string resourceId)
{
  mip::LinExpr costs;
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( phaseCounts(c) && ResourceKind(ZorConstraintTag(c)) )
      costs.addTerm(1.0,
        model->getVarByName(varName("f", {ZorConstraintId(c)})));
  }
  mip::Var zAux = model->getVarByName("zAUX");
  model->addConstr(costs == mip::LinExpr(zAux), "zAUX");

  mip::LinExpr reduced(zAux);
  int T = ZorInstanceTimeCount(instance);
  for( size_t m = 0; m < piAlpha.size(); m++ )
    if( (int) m < ZorInstanceResourceCount(instance) &&
      resourceId == resourceIdAt((int) m) )
      reduced -= mip::LinExpr(piAlpha[m]);
  for( size_t j = 0; T > 0 && j < piBeta.size(); j++ )
  {
    int ri = (int) j / T;
    if( ri < ZorInstanceResourceCount(instance) &&
      resourceId == resourceIdAt(ri) )
      reduced.addTerm(-piBeta[j],
        model->getVarByName(varName("q", {resourceId, TimeIdAt((int) j % T)})));
  }
  model->addConstr(reduced == mip::LinExpr(model->getVarByName("z")), "z");
}

bool offersColumn(double reducedCost)
{
  return reducedCost < -1e-5;
}

int columnCost(double zAux)
{
  return (int) zAux;
}

int patternEntry(double busy)
{
  return busy > 0.0 ? 1 : 0;
}

void buildPricingModel(mip::Model *model, int ri)
{
  std::string R = resourceIdAt(ri);
  qVar(model);
  pVar(model);
  pricingCostVariables(model);

  zConstrCGPricing(model, R);
  qCutConstrForR(model, ri);
  /* no avoid clashes rows: a busy pattern holds no clash */
  pricingResourceRows(model, R, true);
}

namespace {

/* The pricing model of resource ri, solved.  Returns true when it gives
   a column; at a stop (no time, or a solve stopped without a solution)
   sets stopped and gives nothing. */
bool PriceResource(int ri, const std::string &stem)
{
  std::string R = resourceIdAt(ri);
  if( !startPricing(R, passesDone, &stopped) )
    return false;

  PricingModelScope scope;
  mip::Env env;
  mip::Model model(env);
  model.getEnv().set(mip::IntParam::OutputFlag, 0);
  buildPricingModel(&model, ri);

  model.getEnv().set(mip::IntParam::Threads, config.threads);
  model.update();
  if( !limitToTimeLeft(&model, passesDone, &stopped) )
    return false;
  writeModelFile(&model, pricingFileName(stem, R));
  model.optimize();
  int status = model.get(mip::IntAttr::Status);
  if( status != mip::STATUS_OPTIMAL )
    passAllOptimal = false;
  double zAux;
  if( status == mip::STATUS_TIME_LIMIT )
  {
    /* stopped: a solution found by then is used, none ends the scheme */
    try
    {
      zAux = model.getVarByName("zAUX").get(mip::DoubleAttr::X);
    }
    catch( const mip::SolverError & )
    {
      stopped = true;
      cNEW.push_back({0});
      qNEW.push_back({});
      return false;
    }
  }
  else
    zAux = model.getVarByName("zAUX").get(mip::DoubleAttr::X);
  int cost = columnCost(zAux);
  cNEW.push_back({cost});
  double obj = model.get(mip::DoubleAttr::ObjVal);
  qNEW.push_back({});
  if( !offersColumn(obj) )
    return false;
  std::vector<int> pattern;
  std::string line;
  for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
  {
    double v = model.getVarByName(varName("q", {R, TimeIdAt(ti)}))
                 .get(mip::DoubleAttr::X);
    pattern.push_back(patternEntry(v));
    line += " " + std::to_string(pattern.back());
  }
  qNEW.back().push_back(pattern);
  printColumnLine(line, cost, obj);
  return true;
}

} // namespace

bool pricing()
{
  qNEW.clear();
  cNEW.clear();
  passAllOptimal = true;
  bool found = false;
  std::string stem = modelFileStem(config.xml);
  for( int ri = 0; ri < ZorInstanceResourceCount(instance) && !stopped; ri++ )
    if( PriceResource(ri, stem) )
      found = true;
  passesDone++;
  return found;
}

/*****************************************************************************/
/*                                                                           */
/*  The master and the loop                                                  */
/*                                                                           */
/*****************************************************************************/

namespace {

/* Sets the limit and solves; false when no time was left. */
bool SolveMaster(mip::Model *model)
{
  return solveWithinTimeLeft(model, passesDone, &stopped);
}

/* The master's event side and first columns, as built at iteration 0. */
void BuildMaster(mip::Model *model)
{
  columnMasterVariables(model);
  if( soln != NULL && ZorSolnMeetCount(soln) > 1 )
  {
    loadLambdaAndPARAM(soln, model);
    loadSolution(soln, model);
    printPatterns();
  }
  convexityConstr(model);
  linkLambdaQConstr(model);
  zConstrCGMaster(model);
  preassignedConstr(model);
  progressLine("18");
  columnMasterLinkingRows(model);
  progressLine("24");
  assignResourceConstr(model);
  progressLine("25");
  assignTimeConstr(model);
  progressLine("26");
  splitEventsAmountConstr(model);
  progressLine("27");
  splitEventsDurationConstr(model);
  progressLine("28");
  distributeSplitEventsConstr(model);
  progressLine("29");
  preferResourcesConstr(model);
  progressLine("30");
  preferTimesConstr(model);
  progressLine("31");
  linkWKConstr(model);
  avoidSplitAssignmentsConstr(model);
  progressLine("33");
  spreadEventsConstr(model);
  progressLine("34");
  columnMasterLinkEventsRows(model);
  model->set(mip::IntAttr::ModelSense, mip::MINIMIZE);
  progressLine("40");
}

/* The master's state after a solve: the columns, the duals, the record;
   false when the solve was stopped and the scheme must end. */
bool AfterMasterSolve(mip::Model *model, bool listColumns)
{
  int status = model->get(mip::IntAttr::Status);
  lastColumnGeneration.status = status;
  lastColumnGeneration.objective =
    status == mip::STATUS_OPTIMAL ? model->get(mip::DoubleAttr::ObjVal) : 0.0;
  if( listColumns )
    printPatterns();
  printDualValues(model);
  updatePiAlpha(model);
  updatePiBeta(model);
  if( status == mip::STATUS_TIME_LIMIT )
  {
    stopped = true;
    return false;
  }
  return true;
}

} // namespace

bool masterProblem(mip::Model *model, int iteration)
{
  std::string stem = modelFileStem(config.xml);
  if( iteration == 0 )
  {
    BuildMaster(model);
    model->getEnv().set(mip::IntParam::Threads, config.threads);
    model->update();
    writeModelFile(model, stem + "-master.lp");
    if( !SolveMaster(model) )
      return false;
    if( model->get(mip::IntAttr::Status) == mip::STATUS_INFEASIBLE )
    {
      model->computeIIS();
      writeModelFile(model, stem + ".ilp");
    }
    return AfterMasterSolve(model, true);
  }

  for( int ri = 0;
       ri < ZorInstanceResourceCount(instance) && (size_t) ri < qNEW.size();
       ri++ )
    for( const std::vector<int> &pattern : qNEW[ri] )
    {
      if( qPARAM.size() <= (size_t) ri )
        qPARAM.resize(ri + 1);
      if( cPARAM.size() <= (size_t) ri )
        cPARAM.resize(ri + 1);
      qPARAM[ri].push_back(pattern);
      cPARAM[ri].push_back(cNEW[ri].empty() ? 0 : cNEW[ri][0]);
      lambda.push_back(model->addVar(0.0, 1.0, 0.0, mip::CONTINUOUS,
        varName("lambda",
          {resourceIdAt(ri), std::to_string(qPARAM[ri].size() - 1)})));
    }
  model->update();
  removeColumnRows(model, "linkLambdaQ");
  convexity.clear();
  linkLambdaQ.clear();
  printPatterns();
  printDualValues(model);
  convexityConstr(model);
  linkLambdaQConstr(model);
  zConstrCGMaster(model);
  model->update();
  if( !SolveMaster(model) )
    return false;
  return AfterMasterSolve(model, false);
}

void columnGenerationLoop(mip::Model *master)
{
  lastColumnGeneration = {0, 0, 0.0, false};
  stopped = false;
  passesDone = 0;
  qPARAM.clear();
  cPARAM.clear();
  qNEW.clear();
  cNEW.clear();
  piAlpha.clear();
  piBeta.clear();
  for( int iteration = 0;; iteration++ )
  {
    if( !masterProblem(master, iteration) )
      break;
    bool found = pricing();
    if( passEndsScheme(found, passesDone, stopped, passAllOptimal) )
      break;
  }
}

} // namespace ip
