/*
 * ip_column_generation_shared.cpp - what the two column-generation
 * schemes share: the remaining-time read, the resource of a resource
 * monitor, the column variables and the duals of a family of rows, the
 * pricing files' names, the scope of a pricing model over the module
 * vectors and index maps, and the parts of the two masters that are built
 * alike (the variables, the linking rows of the event side, the link
 * events and order events rows).
 */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

// The hook columnGenerationRemaining, when set, decides the seconds left from the number of passes
// done; otherwise the configured remaining time is used and passesDone is ignored.
int remainingSeconds(int passesDone)
{
  if( columnGenerationRemaining != NULL )
    return columnGenerationRemaining(passesDone);
  return config.getRemainingTime();
}

// Fewer than one whole second left stops the run: *stopped becomes true, false is returned and the
// model's time limit is left as it was. For example, 0 stops, while 7 sets TimeLimit to 7.0.
// *stopped is only ever set to true, so the caller must clear it first.
bool limitToTimeLeft(mip::Model *model, int passesDone, bool *stopped)
{
  int left = remainingSeconds(passesDone);
  if( left < 1 )
  {
    *stopped = true;
    return false;
  }
  model->getEnv().set(mip::DoubleParam::TimeLimit, (double) left);
  return true;
}

bool monitorOfResource(ZOR_MONITOR m, ZOR_RESOURCE r)
{
  // Only these six monitor kinds carry a single resource to compare with r; any other tag gives
  // false.
  switch( ZorMonitorTag(m) )
  {
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      return ZorAvoidClashesMonitorResource((ZOR_AVOID_CLASHES_MONITOR) m) == r;
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      return ZorAvoidUnavailableTimesMonitorResource(
               (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m) == r;
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      return ZorLimitIdleTimesMonitorResource(
               (ZOR_LIMIT_IDLE_TIMES_MONITOR) m) == r;
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      return ZorClusterBusyTimesMonitorResource(
               (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m) == r;
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      return ZorLimitBusyTimesMonitorResource(
               (ZOR_LIMIT_BUSY_TIMES_MONITOR) m) == r;
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      return ZorLimitWorkloadMonitorResource((ZOR_LIMIT_WORKLOAD_MONITOR) m) ==
        r;
    default:
      return false;
  }
}

mip::Var columnVar(mip::Model *model, const char *resourceId, int k)
{
  // The name is built from "lambda", the resource Id and k, so k = 3 looks up the column whose
  // name has the fields resourceId and "3".
  return model->getVarByName(
    varName("lambda", {resourceId, std::to_string(k)}));
}

void updateDuals(mip::Model *model, const char *text,
  std::vector<double> *duals, std::vector<mip::Constr> *rows)
{
  // Both outputs are emptied first, so a call never keeps duals from an earlier solve.
  duals->clear();
  if( rows != NULL )
    rows->clear();
  int n = model->get(mip::IntAttr::NumConstrs);
  for( int i = 0; i < n; i++ )
    try
    {
      mip::Constr c = model->getConstr(i);
      // This is a substring match, so every row whose name merely contains text is taken, in the
      // model's row order.
      if( c.get(mip::StringAttr::ConstrName).find(text) != std::string::npos )
      {
        // The dual is pushed before the row, so a row whose Pi cannot be read raises before either
        // push. duals[i] therefore always belongs to rows[i].
        duals->push_back(c.get(mip::DoubleAttr::Pi));
        if( rows != NULL )
          rows->push_back(c);
      }
    }
    catch( const mip::SolverError & )
    {}
}

void progressLine(const char *line)
{
  printf("%s\n", line);
  // Flushing makes each progress marker visible at once, even when stdout is buffered into a pipe
  // or file.
  fflush(stdout);
}

namespace {

/* The Id with every byte other than a letter, a digit, '-' or '_' written
   as '%' and two upper-case hex digits. */
std::string Encoded(const std::string &resourceId)
{
  static const char hex[] = "0123456789ABCDEF";
  std::string res;
  for( unsigned char ch : resourceId )
    if( isalnum(ch) || ch == '-' || ch == '_' )
      res += (char) ch;
    else
    {
      res += '%';
      // The high four bits give the first digit and the low four the second, so '/' (0x2F) becomes
      // "%2F" and a space becomes "%20".
      res += hex[ch >> 4];
      res += hex[ch & 15];
    }
  return res;
}

} // namespace

std::string pricingFileName(const std::string &stem,
  const std::string &resourceId)
{
  // For example, stem "run" and Id "R 1" give "run-pricingR%201.lp". Because '/' is encoded, any
  // Id yields a single file name next to the stem.
  return stem + "-pricing" + Encoded(resourceId) + ".lp";
}

std::string pricingFileName(const std::string &stem,
  const std::string &resourceId, int iteration)
{
  // The same name with the iteration before the suffix: "run-pricingR%201-4.lp" for iteration 4.
  return stem + "-pricing" + Encoded(resourceId) + "-" +
    std::to_string(iteration) + ".lp";
}

// Records the module vector sizes, the four index maps and the two z rows when the scope opens.
// Rows, variables and index entries made while a pricing model is built can then be undone when it
// closes.
PricingModelScope::PricingModelScope()
  : sizes_(moduleVectorSizes()),
    xByEvent_(xIndexByEvent),
    xByResource_(xIndexByResource),
    yByEvent_(yIndexByEvent),
    wByResource_(wIndexByResource),
    zCon_(zCon),
    zAuxCon_(zAuxCon)
{}

PricingModelScope::~PricingModelScope()
{
  cutModuleVectors(sizes_);
  // Swapping puts the recorded maps back into the module state, and the maps from pricing end up
  // in the members, which go away with the scope.
  xIndexByEvent.swap(xByEvent_);
  xIndexByResource.swap(xByResource_);
  yIndexByEvent.swap(yByEvent_);
  wIndexByResource.swap(wByResource_);
  zCon = zCon_;
  zAuxCon = zAuxCon_;
}

void columnMasterVariables(mip::Model *model)
{
  // Emptied first, so calling this again regenerates the subevents instead of appending
  // duplicates.
  subevents.clear();
  subeventTimeStarts.clear();
  model->set(mip::StringAttr::ModelName, "xhstt");
  progressLine("-1");
  // When formCutinfeasiblesubevents is set, only valid subevents and their start times are
  // generated.
  if( config.formCutinfeasiblesubevents != 0 )
  {
    generateOnlyValidSubevents();
    generateOnlyValidSubeventsTimeStarts();
  }
  else
  {
    generateSubevents();
    generateSubeventsTimeStarts();
  }
  progressLine("0");
  xVarR(model);
  progressLine("1");
  yVarR(model);
  progressLine("2");
  // The v variables exist only without alternativeAC. columnMasterLinkingRows makes the same
  // choice, adding linkXQ instead of linkXV and leaving out the linkVQ rows.
  if( !alternativeAC )
    vVarR(model);
  progressLine("3");
  wVarR(model);
  progressLine("4");
  uVarR(model);
  progressLine("5");
  qVarR(model);
  progressLine("6");
  pVarR(model);
  progressLine("7");
  s2VarR(model);
  progressLine("8");
  s3VarR(model);
  progressLine("9");
  s4aVarR(model);
  progressLine("10");
  s4bVarR(model);
  progressLine("11");
  s5VarR(model);
  progressLine("12");
  s6VarR(model);
  progressLine("13");
  s7VarR(model);
  progressLine("14");
  kVarR(model);
  progressLine("15");
  s8VarR(model);
  s9VarR(model);
  progressLine("16");
  /* the link events indicators of the constraints linkEventsByIndicators
     takes */
  oVarR(model);
  lVarR(model);
  s10VarR(model);
  s11VarR(model);
  hlastEhfirstE2VarR(model);
  fVarR(model);
  zVarR(model);
  // Applies the pending variable additions before the row builders look the variables up by name.
  model->update();
}

// Must follow columnMasterVariables, because every row here finds its variables by name.
void columnMasterLinkingRows(mip::Model *model)
{
  onlyOneStartingTimeConstr(model);
  progressLine("19");
  linkXYConstr(model);
  // The start-to-activity cuts are added only when cuts are enabled and the instance has an assign
  // resource constraint.
  if( config.formCuts != 0 && config.hasAssignResource != 0 )
    linkXYCutConstr(model);
  progressLine("20");
  if( alternativeAC )
    linkXQConstr(model);
  else
    linkXVConstr(model);
  progressLine("21");
  linkXWConstr(model);
  progressLine("22");
  startingTimesConstr(model);
  linkWUConstr(model);
  linkYUConstr(model);
  subeventsNotActiveConstr(model);
  progressLine("23");
  subeventsSumDurationConstr(model);
  if( !alternativeAC )
  {
    linkVQConstr(model);
    linkVQ2Constr(model);
  }
  if( config.formCuts != 0 )
    qCutConstr(model);
}

void columnMasterLinkEventsRows(mip::Model *model)
{
  // The alternative link events rows are added in addition to the usual link events rows, not in
  // their place.
  if( config.formAlternativeLE != 0 )
    linkEventsAlternativeConstr(model);
  linkYOConstr(model);
  linkYO2Constr(model);
  linkOLConstr(model);
  linkEventsConstr(model);
  linkYHLASTEConstr(model);
  linkYHFIRSTE2Constr(model);
  orderEventsConstr(model);
}

void removeColumnRows(mip::Model *model, const char *linkText)
{
  // Removes every row whose name contains "convexity" or linkText, or is exactly "z". The row
  // count is read once before any removal.
  int n = model->get(mip::IntAttr::NumConstrs);
  for( int i = 0; i < n; i++ )
  {
    mip::Constr c = model->getConstr(i);
    std::string name = c.get(mip::StringAttr::ConstrName);
    if( name.find("convexity") != std::string::npos ||
      name.find(linkText) != std::string::npos || name == "z" )
      model->remove(c);
  }
}

} // namespace ip
