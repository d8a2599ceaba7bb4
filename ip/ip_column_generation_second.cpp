/*
 * ip_column_generation_second.cpp - the second column-generation scheme:
 * a master linear program that holds the event side of the model and,
 * per resource, a convex combination of assignment patterns (which
 * subevent the resource starts at each time), and one pricing integer
 * program per resource that holds the whole model with the linking rows
 * of that resource alone and looks for a pattern of negative reduced cost
 * against the master's duals.
 *
 * Each pricing model prices the event constraints of the whole timetable,
 * so every column carries them: the master's value is no lower bound of
 * the phase's cost.
 *
 * The master is built once; later iterations add the new columns and
 * rebuild the rows that mention columns (convexity, linkLambdaX, "z").
 * A pricing model lives for one resource, inside a PricingModelScope.
 * Time is read before every solve: with less than a second left the
 * scheme stops, and so does a solve the limit stops without a solution;
 * a stopped scheme is no failure.
 */
#include <stdio.h>
#include <string.h>

#include <unordered_map>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* Set when a solve found no time or was stopped without a solution. */
bool stopped = false;

/* The pricing passes done in the current scheme run. */
int passesDone = 0;

/* Every pricing solve of the last pass ended optimal. */
bool passAllOptimal = true;

/* The number of columns of resource i. */
int ColumnCount(int i)
{
  return (size_t) i < xPARAM.size() ? (int) xPARAM[i].size() : 0;
}

/* The part of m's cost that the current phase counts. */
int PhaseCost(ZOR_MONITOR m)
{
  zor_cost c = ZorMonitorCost(m);
  return config.isFeasible != 0 ? ZorSoftCost(c) : ZorHardCost(c);
}

/* The event of a monitor of the event kinds that a pricing model's zAUX
   counts (assign resource to prefer times), else NULL. */
ZOR_EVENT PricedEventOf(ZOR_MONITOR m)
{
  switch( ZorMonitorTag(m) )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      return ZorEventResourceEvent(
        ZorAssignResourceMonitorEventResource((ZOR_ASSIGN_RESOURCE_MONITOR) m));
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      return ZorAssignTimeMonitorEvent((ZOR_ASSIGN_TIME_MONITOR) m);
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      return ZorSplitEventsMonitorEvent((ZOR_SPLIT_EVENTS_MONITOR) m);
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      return ZorDistributeSplitEventsMonitorEvent(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m);
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      return ZorEventResourceEvent(ZorPreferResourcesMonitorEventResource(
        (ZOR_PREFER_RESOURCES_MONITOR) m));
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      return ZorPreferTimesMonitorEvent((ZOR_PREFER_TIMES_MONITOR) m);
    default:
      return NULL;
  }
}

/* Whether r can fill the event resource er. */
bool Fills(ZOR_EVENT_RESOURCE er, ZOR_RESOURCE r)
{
  ZOR_RESOURCE pre = ZorEventResourcePreassignedResource(er);
  if( pre != NULL )
    return pre == r;
  return strcmp(ZorResourceTypeId(ZorEventResourceResourceType(er)),
           ZorResourceTypeId(ZorResourceResourceType(r))) == 0;
}

/* Whether model holds values, as after a solve that found a solution. */
bool HasValues(mip::Model *model)
{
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

} // namespace

/*****************************************************************************/
/*                                                                           */
/*  fixX rows                                                                */
/*                                                                           */
/*****************************************************************************/

void fixXConstr(mip::Model *model)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    int n = ZorEventResourceCount(e);
    std::vector<ZOR_EVENT_RESOURCE> ers;
    std::vector<std::string> keys;
    for( int j = 0; j < n; j++ )
    {
      ers.push_back(ZorEventResource(e, j));
      keys.push_back(eventResourceKey(ers.back()));
    }
    std::vector<ZOR_TIME> times = eventStartTimes(e);
    for( const std::vector<std::string> &rec : subevents[ei] )
    {
      const std::string &s = rec[0];
      for( ZOR_TIME t : times )
      {
        const char *tId = ZorTimeId(t);
        for( int j1 = 0; j1 < n; j1++ )
        {
          ZOR_RESOURCE r1 = ZorEventResourcePreassignedResource(ers[j1]);
          /* an open slot's candidates take the slot only where the later
             preassigned slot starts */
          std::vector<ZOR_RESOURCE> cands = slotCandidates(ers[j1]);
          for( int j2 = j1 + 1; j2 < n; j2++ )
          {
            ZOR_RESOURCE r2 = ZorEventResourcePreassignedResource(ers[j2]);
            if( r2 == NULL )
              continue;
            mip::Var x2 = model->getVarByName(
              varName("x", {s, tId, keys[j2], ZorResourceId(r2)}));
            if( r1 != NULL )
            {
              mip::Var x1 = model->getVarByName(
                varName("x", {s, tId, keys[j1], ZorResourceId(r1)}));
              model->addConstr(mip::LinExpr(x1) == mip::LinExpr(x2),
                varName("fixX", {s, tId, keys[j1], ZorResourceId(r1)}));
            }
            else
              for( ZOR_RESOURCE r : cands )
              {
                mip::Var x1 = model->getVarByName(
                  varName("x", {s, tId, keys[j1], ZorResourceId(r)}));
                model->addConstr(mip::LinExpr(x1) <= mip::LinExpr(x2),
                  varName("fixX", {s, tId, keys[j1], ZorResourceId(r)}));
              }
          }
        }
      }
    }
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Initial columns and master rows                                          */
/*                                                                           */
/*****************************************************************************/

void loadLambdaAndPARAM2(ZOR_SOLN s, mip::Model *model)
{
  int T = ZorInstanceTimeCount(instance);
  int E = ZorInstanceEventCount(instance);
  /* an event's defects are charged once, to the first resource in
     instance order that attends it */
  std::vector<bool> counted(E, false);
  std::vector<std::vector<ZOR_MEET>> meetsOf(E);
  for( int mi = 0; mi < ZorSolnMeetCount(s); mi++ )
  {
    ZOR_MEET meet = ZorSolnMeet(s, mi);
    if( ZorMeetEvent(meet) != NULL )
      meetsOf[ZorEventIndex(ZorMeetEvent(meet))].push_back(meet);
  }
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
  {
    ZOR_RESOURCE r = ZorInstanceResource(instance, ri);
    const char *rId = ZorResourceId(r);
    lambda.push_back(model->addVar(0.0, 1.0, 0.0, mip::CONTINUOUS,
      varName("lambda", {rId, "0"})));

    /* the k-th meet of an event and duration that r attends, in the
       solution's meet order, is that duration's k-th piece for r */
    std::vector<std::string> column(T);
    std::vector<std::string> seen;
    for( int mi = 0; mi < ZorSolnMeetCount(s); mi++ )
    {
      ZOR_MEET meet = ZorSolnMeet(s, mi);
      ZOR_EVENT e = ZorMeetEvent(meet);
      ZOR_TIME t = ZorMeetAsstTime(meet);
      if( e == NULL || t == NULL )
        continue;
      std::string prefix =
        subeventName(ZorEventId(e), ZorMeetDuration(meet), 0);
      for( int ti = 0; ti < ZorMeetTaskCount(meet); ti++ )
        if( ZorTaskAsstResource(ZorMeetTask(meet, ti)) == r )
        {
          int k = 1;
          for( const std::string &p : seen )
            if( p == prefix )
              k++;
          column[ZorTimeIndex(t)] =
            subeventName(ZorEventId(e), ZorMeetDuration(meet), k);
          seen.push_back(prefix);
        }
    }
    if( xPARAM.size() <= (size_t) ri )
      xPARAM.resize(ri + 1);
    xPARAM[ri].push_back(column);

    /* r's own resource monitors */
    int cost = 0;
    for( int di = 0; di < ZorSolnDefectCount(s); di++ )
    {
      ZOR_MONITOR m = ZorSolnDefect(s, di);
      if( ZorMonitorDeviation(m) != 0 && monitorOfResource(m, r) )
        cost += PhaseCost(m);
    }

    /* the event monitors of the events r attends, where no resource
       before r was charged them */
    for( int ei = 0; ei < E; ei++ )
    {
      ZOR_EVENT e = ZorInstanceEvent(instance, ei);
      for( ZOR_MEET meet : meetsOf[ei] )
        for( int ti = 0; ti < ZorMeetTaskCount(meet); ti++ )
        {
          if( counted[ei] || ZorTaskAsstResource(ZorMeetTask(meet, ti)) != r )
            continue;
          for( int di = 0; di < ZorSolnDefectCount(s); di++ )
          {
            ZOR_MONITOR m = ZorSolnDefect(s, di);
            if( ZorMonitorDeviation(m) != 0 && PricedEventOf(m) == e )
            {
              cost += PhaseCost(m);
              counted[ei] = true;
            }
          }
        }
    }
    if( cPARAM2.size() <= (size_t) ri )
      cPARAM2.resize(ri + 1);
    cPARAM2[ri].push_back(cost);
  }
}

/* The first scheme's rows, over this scheme's columns. */
void convexityConstr2(mip::Model *model)
{
  convexityRows(model, ColumnCount);
}

void linkLambdaXConstr(mip::Model *model)
{
  int T = ZorInstanceTimeCount(instance);
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
  {
    ZOR_RESOURCE r = ZorInstanceResource(instance, ri);
    const char *rId = ZorResourceId(r);
    std::vector<mip::Var> lambdas;
    /* per time index, the columns that start each subevent there */
    std::vector<std::unordered_map<std::string, std::vector<int>>> starts(T);
    for( int k = 0; k < ColumnCount(ri); k++ )
    {
      lambdas.push_back(columnVar(model, rId, k));
      for( int ti = 0; ti < T && ti < (int) xPARAM[ri][k].size(); ti++ )
        starts[ti][xPARAM[ri][k][ti]].push_back(k);
    }
    for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
    {
      ZOR_EVENT e = ZorInstanceEvent(instance, ei);
      std::vector<std::string> keys;
      for( int j = 0; j < ZorEventResourceCount(e); j++ )
        if( Fills(ZorEventResource(e, j), r) )
          keys.push_back(eventResourceKey(ZorEventResource(e, j)));
      if( keys.empty() )
        continue;
      std::vector<ZOR_TIME> times = eventStartTimes(e);
      for( const std::vector<std::string> &rec : subevents[ei] )
        for( ZOR_TIME t : times )
        {
          mip::LinExpr sum;
          auto it = starts[ZorTimeIndex(t)].find(rec[0]);
          if( it != starts[ZorTimeIndex(t)].end() )
            for( int k : it->second )
              sum.addTerm(1.0, lambdas[k]);
          for( const std::string &key : keys )
          {
            mip::Var xv = model->getVarByName(
              varName("x", {rec[0], ZorTimeId(t), key, rId}));
            linkLambdaX.push_back(model->addConstr(sum == mip::LinExpr(xv),
              varName("linkLambdaX", {rec[0], ZorTimeId(t), key, rId})));
          }
        }
    }
  }
}

void zConstrCGMaster2(mip::Model *model)
{
  mip::LinExpr sum;
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( ZorConstraintTag(c) != ZOR_SPREAD_EVENTS_CONSTRAINT_TAG ||
      !phaseCounts(c) )
      continue;
    ZOR_SPREAD_EVENTS_CONSTRAINT se = (ZOR_SPREAD_EVENTS_CONSTRAINT) c;
    bool wide = false;
    for( int g = 0; g < ZorSpreadEventsConstraintEventGroupCount(se); g++ )
      if( ZorEventGroupEventCount(ZorSpreadEventsConstraintEventGroup(se, g)) !=
        1 )
        wide = true;
    if( wide )
      sum.addTerm(1.0, model->getVarByName(varName("f", {ZorConstraintId(c)})));
  }
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
    for( int k = 0; k < ColumnCount(ri); k++ )
      sum.addTerm((double) (k < (int) cPARAM2[ri].size() ? cPARAM2[ri][k] : 0),
        columnVar(model, resourceIdAt(ri), k));
  zCon = model->addConstr(sum == mip::LinExpr(model->getVarByName("z")), "z");
}

/*****************************************************************************/
/*                                                                           */
/*  Duals and listings                                                       */
/*                                                                           */
/*****************************************************************************/

void updatePiBeta2(mip::Model *model)
{
  updateDuals(model, "linkLambdaX", &piBeta, &piBetaAux);
}

void printSolution2(mip::Model *model)
{
  int n = model->get(mip::IntAttr::NumVars);
  for( int i = 0; i < n; i++ )
  {
    mip::Var v = model->getVar(i);
    double value = v.get(mip::DoubleAttr::X);
    if( value <= 1e-4 )
      continue;
    std::string name = v.get(mip::StringAttr::VarName);
    if( name.find("y(") != std::string::npos ||
      name.find("lambda(") != std::string::npos ||
      name.find("f(") != std::string::npos )
    {
      char buf[64];
      snprintf(buf, sizeof buf, " = %g\n", value);
      fputs((name + buf).c_str(), stdout);
    }
  }
  fflush(stdout);
}

void printPatterns2()
{
  for( size_t i = 0; i < xPARAM.size(); i++ )
  {
    std::string text = std::string(resourceIdAt((int) i)) + ":";
    for( size_t j = 0; j < xPARAM[i].size(); j++ )
    {
      text += " (k = " + std::to_string(j) + ") ";
      for( const std::string &slot : xPARAM[i][j] )
        text += slot.empty() ? " -" : " " + slot;
      text += " = " +
        std::to_string(
          i < cPARAM2.size() && j < cPARAM2[i].size() ? cPARAM2[i][j] : 0) +
        "\n";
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

void zConstrCGPricing2(mip::Model *model, std::string resourceId)
{
  mip::LinExpr costs;
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    int tag = ZorConstraintTag(c);
    if( phaseCounts(c) &&
      (tag < ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG ||
        tag > ZOR_ORDER_EVENTS_CONSTRAINT_TAG) )
      costs.addTerm(1.0,
        model->getVarByName(varName("f", {ZorConstraintId(c)})));
  }
  mip::Var zAux = model->getVarByName("zAUX");
  zAuxCon = model->addConstr(costs == mip::LinExpr(zAux), "zAUX");

  mip::LinExpr reduced(zAux);
  for( size_t m = 0; m < piAlpha.size(); m++ )
    if( (int) m < ZorInstanceResourceCount(instance) &&
      resourceId == resourceIdAt((int) m) )
      reduced -= mip::LinExpr(piAlpha[m]);
  static const std::string head = "linkLambdaX(";
  for( size_t j = 0; j < piBeta.size() && j < piBetaAux.size(); j++ )
  {
    std::string name = piBetaAux[j].get(mip::StringAttr::ConstrName);
    if( name.compare(0, head.size(), head) != 0 || name.back() != ')' )
      continue;
    std::vector<std::string> fields = nameFields(name);
    if( fields.size() != 4 || fields[3] != resourceId )
      continue;
    printf("%s\n", name.c_str());
    fflush(stdout);
    reduced.addTerm(-piBeta[j], model->getVarByName(varName("x", fields)));
  }
  zCon =
    model->addConstr(reduced == mip::LinExpr(model->getVarByName("z")), "z");
}

void buildPricingModel2(mip::Model *model, int ri)
{
  std::string R = resourceIdAt(ri);
  xVar(model);
  yVar(model);
  if( !alternativeAC )
    vVar(model);
  wVar(model);
  uVar(model);
  qVar(model);
  pVar(model);
  s2Var(model);
  s3Var(model);
  s4aVar(model);
  s4bVar(model);
  s5Var(model);
  s6Var(model);
  s7Var(model);
  kVar(model);
  s8Var(model);
  s9Var(model);
  /* as in the master: the link events indicators of the constraints
     linkEventsByIndicators takes */
  oVar(model);
  lVar(model);
  s10Var(model);
  s11Var(model);
  hlastEhfirstE2Var(model);
  pricingCostVariables(model);

  zConstrCGPricing2(model, R);
  qCutConstrForR(model, ri);
  onlyOneStartingTimeConstrP(model, R);
  linkXYConstrP(model, R);
  /* no start-to-activity cut: restricted to R's terms it reads 0 ==
     (open slots) y(s,t) where R is no candidate of an open slot, and
     makes R take every open slot it can fill where it is one, so that
     with a required assign time constraint no timetable is left.  The
     cut holds in every integer solution, so leaving it out loses no
     column. */
  if( alternativeAC )
    linkXQConstrP(model, R);
  else
    linkXVConstrP(model, R);
  linkXWConstrP(model, R);
  startingTimesConstrP(model, R);
  linkWUConstrP(model, R);
  linkYUConstrP(model, R);
  subeventsNotActiveConstrP(model, R);
  subeventsSumDurationConstrP(model, R);
  if( !alternativeAC )
  {
    linkVQConstr(model);
    linkVQ2Constr(model);
  }
  if( config.formCuts != 0 )
    qCutConstr(model);

  assignResourceConstr(model);
  assignTimeConstr(model);
  splitEventsAmountConstr(model);
  splitEventsDurationConstr(model);
  distributeSplitEventsConstrP(model, R);
  preferResourcesConstr(model);
  preferTimesConstr(model);
  linkWKConstr(model);
  avoidSplitAssignmentsConstr(model);
  spreadEventsConstr(model);

  if( !alternativeAC )
    avoidClashesConstrP(model, R);
  pricingResourceRows(model, R, false);
}

std::vector<std::string> pricedColumn(int ri, size_t xFrom)
{
  ZOR_RESOURCE r = ZorInstanceResource(instance, ri);
  std::unordered_map<std::string, mip::Var> byName;
  for( size_t i = xFrom; i < x.size(); i++ )
  {
    std::string name = x[i].get(mip::StringAttr::VarName);
    if( byName.find(name) == byName.end() )
      byName.emplace(name, x[i]);
  }
  const char *rId = ZorResourceId(r);
  int T = ZorInstanceTimeCount(instance);
  std::vector<std::string> column(T, "-");
  for( int ti = 0; ti < T; ti++ )
  {
    const char *tId = ZorTimeId(ZorInstanceTime(instance, ti));
    for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
    {
      ZOR_EVENT e = ZorInstanceEvent(instance, ei);
      for( const std::vector<std::string> &rec : subevents[ei] )
        for( int j = 0; j < ZorEventResourceCount(e); j++ )
        {
          auto it = byName.find(varName("x",
            {rec[0], tId, eventResourceKey(ZorEventResource(e, j)), rId}));
          if( it != byName.end() && it->second.get(mip::DoubleAttr::X) > 0.0 )
            column[ti] = rec[0];
        }
    }
  }
  return column;
}

namespace {

/* The pricing model of resource ri at the given iteration, solved.
   Returns true when it gives a column; at a stop (no time, or a solve
   stopped without a solution) sets stopped and gives nothing. */
bool PriceResource2(int ri, const std::string &stem, int iteration)
{
  std::string R = resourceIdAt(ri);
  if( !startPricing(R, passesDone, &stopped) )
    return false;

  PricingModelScope scope;
  size_t xFrom = x.size();
  mip::Env env;
  mip::Model model(env);
  model.getEnv().set(mip::IntParam::OutputFlag, 0);
  buildPricingModel2(&model, ri);

  model.getEnv().set(mip::IntParam::Threads, config.threads);
  model.update();
  if( !limitToTimeLeft(&model, passesDone, &stopped) )
    return false;
  writeModelFile(&model, pricingFileName(stem, R, iteration));
  model.optimize();
  int status = model.get(mip::IntAttr::Status);
  if( status != mip::STATUS_OPTIMAL )
    passAllOptimal = false;
  if( status == mip::STATUS_INFEASIBLE )
  {
    model.computeIIS();
    writeModelFile(&model, stem + ".ilp");
  }
  else if( status == mip::STATUS_TIME_LIMIT && !HasValues(&model) )
  {
    /* stopped before any solution: the pass and the scheme end here */
    stopped = true;
    return false;
  }

  /* an infeasible model has no value: the layer raises here */
  int cost = columnCost(model.getVarByName("zAUX").get(mip::DoubleAttr::X));
  cNEW2.push_back({cost});
  xNEW.push_back({});
  double obj = model.get(mip::DoubleAttr::ObjVal);
  if( !offersColumn(obj) )
    return false;
  std::vector<std::string> column = pricedColumn(ri, xFrom);
  std::string line;
  for( const std::string &slot : column )
    line += " " + slot;
  printColumnLine(line, cost, obj);
  xNEW.back().push_back(column);
  return true;
}

} // namespace

bool pricing2(int iteration)
{
  xNEW.clear();
  cNEW2.clear();
  passAllOptimal = true;
  bool found = false;
  std::string stem = modelFileStem(config.xml);
  for( int ri = 0; ri < ZorInstanceResourceCount(instance) && !stopped; ri++ )
    if( PriceResource2(ri, stem, iteration) )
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

/* The master's listings and duals after a solve, and the record; false
   when the solve was stopped without a solution and the scheme must
   end.  A master without values (infeasible) raises the layer's error in
   the listing. */
bool AfterMasterSolve(mip::Model *model)
{
  int status = model->get(mip::IntAttr::Status);
  lastColumnGeneration.status = status;
  lastColumnGeneration.objective =
    status == mip::STATUS_OPTIMAL ? model->get(mip::DoubleAttr::ObjVal) : 0.0;
  if( status == mip::STATUS_TIME_LIMIT && !HasValues(model) )
  {
    stopped = true;
    return false;
  }
  printSolution2(model);
  printDualValues(model);
  updatePiAlpha(model);
  updatePiBeta2(model);
  return true;
}

/* The master as built at iteration 0, not yet solved. */
void BuildMaster2(mip::Model *model)
{
  columnMasterVariables(model);
  if( soln != NULL && ZorSolnMeetCount(soln) > 1 )
  {
    loadLambdaAndPARAM2(soln, model);
    loadSolution(soln, model);
    printPatterns2();
  }
  progressLine("17");
  convexityConstr2(model);
  progressLine("17b");
  linkLambdaXConstr(model);
  progressLine("17c");
  zConstrCGMaster2(model);
  preassignedConstr(model);
  progressLine("18");
  fixXConstr(model);
  columnMasterLinkingRows(model);
  progressLine("31");
  linkWKConstr(model);
  avoidSplitAssignmentsConstr(model);
  progressLine("33");
  columnMasterLinkEventsRows(model);
  model->set(mip::IntAttr::ModelSense, mip::MINIMIZE);
  progressLine("40");
}

} // namespace

bool masterProblem2(mip::Model *model, int iteration)
{
  std::string stem = modelFileStem(config.xml);
  std::string file = stem + "-master" + std::to_string(iteration) + ".lp";
  if( iteration == 0 )
  {
    BuildMaster2(model);
    model->getEnv().set(mip::IntParam::Threads, config.threads);
    model->update();
    writeModelFile(model, file);
    if( !SolveMaster(model) )
      return false;
    if( model->get(mip::IntAttr::Status) == mip::STATUS_INFEASIBLE )
    {
      model->computeIIS();
      writeModelFile(model, stem + ".ilp");
    }
    return AfterMasterSolve(model);
  }

  for( int ri = 0;
       ri < ZorInstanceResourceCount(instance) && (size_t) ri < xNEW.size();
       ri++ )
    for( const std::vector<std::string> &column : xNEW[ri] )
    {
      if( xPARAM.size() <= (size_t) ri )
        xPARAM.resize(ri + 1);
      if( cPARAM2.size() <= (size_t) ri )
        cPARAM2.resize(ri + 1);
      xPARAM[ri].push_back(column);
      cPARAM2[ri].push_back(
        (size_t) ri < cNEW2.size() && !cNEW2[ri].empty() ? cNEW2[ri][0] : 0);
      lambda.push_back(model->addVar(0.0, 1.0, 0.0, mip::CONTINUOUS,
        varName("lambda",
          {resourceIdAt(ri), std::to_string(xPARAM[ri].size() - 1)})));
    }
  model->update();
  removeColumnRows(model, "linkLambdaX");
  convexity.clear();
  linkLambdaX.clear();
  printPatterns2();
  convexityConstr2(model);
  linkLambdaXConstr(model);
  zConstrCGMaster2(model);
  model->update();
  writeModelFile(model, file);
  if( !SolveMaster(model) )
    return false;
  return AfterMasterSolve(model);
}

void columnGenerationLoop2(mip::Model *master)
{
  lastColumnGeneration = {0, 0, 0.0, false};
  stopped = false;
  passesDone = 0;
  xPARAM.clear();
  cPARAM2.clear();
  xNEW.clear();
  cNEW2.clear();
  piAlpha.clear();
  piBeta.clear();
  piBetaAux.clear();
  for( int iteration = 0;; iteration++ )
  {
    printf("ITER = %d\n", iteration);
    fflush(stdout);
    if( !masterProblem2(master, iteration) )
      break;
    bool found = pricing2(iteration);
    if( passEndsScheme(found, passesDone, stopped, passAllOptimal) )
      break;
  }
}

} // namespace ip
