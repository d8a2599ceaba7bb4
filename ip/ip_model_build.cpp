/*
 * ip_model_build.cpp - building the whole integer program of the module
 * data on one model, and the names and the writing of its files.
 *
 * The variable builders run first, x before any other so that the x
 * variables take the model's first positions; every row builder finds
 * its variables by name, so the rows follow the variables.  A progress
 * line, flushed, precedes each group of builders; the lines are the same
 * whatever the options, even where every builder of a group is skipped.
 */
#include <stdio.h>
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

void Progress(const char *line)
{
  printf("%s\n", line);
  fflush(stdout);
}

/* True when some constraint of the instance reads p or the idle
   indicators: a cluster busy times, limit busy times or limit idle times
   constraint. */
bool ReadsBusyDays()
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
    switch( ZorConstraintTag(ZorInstanceConstraint(instance, ci)) )
    {
      case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
      case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
      case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
        return true;
      default:
        break;
    }
  return false;
}

/* The whole model: the integer program; with older the form of the older
   driver, which has neither the direct tie of starts to busy variables,
   nor the flow network, nor the q cut, but v and its rows always and the
   cluster busy times cut; or with relaxed its linear relaxation, which
   differs from the integer program in this alone: every variable is
   continuous;
   any non-zero formCutinfeasiblesubevents picks the valid subevents; the
   network arcs and flow rows are always built, so that the busy-group
   links are built for the groups not of kind Day alone; the cluster
   busy times cut comes before the cluster busy times rows when formCuts
   and hasClusterBusyTimes are set; and under formAlternativeLIT the idle
   indicators outside the Days are tied by their triples and those of
   the Days by the network. */
void Build(mip::Model *model, bool older, bool relaxed)
{
  subevents.clear();
  subeventTimeStarts.clear();

  Progress("-1");
  if( older || relaxed ? config.formCutinfeasiblesubevents != 0 :
                         config.formCutinfeasiblesubevents == 1 )
  {
    generateOnlyValidSubevents();
    generateOnlyValidSubeventsTimeStarts();
  }
  else
  {
    generateSubevents();
    generateSubeventsTimeStarts();
  }
  bool network = !older && (relaxed || config.formNetworkflow != 0);

  /* variables */
  Progress("0");
  relaxed ? xVarR(model) : xVar(model);
  Progress("1");
  relaxed ? yVarR(model) : yVar(model);
  Progress("2");
  if( older || !alternativeAC )
    relaxed ? vVarR(model) : vVar(model);
  Progress("3");
  relaxed ? wVarR(model) : wVar(model);
  Progress("4");
  relaxed ? uVarR(model) : uVar(model);
  Progress("5");
  relaxed ? qVarR(model) : qVar(model);
  Progress("6");
  relaxed ? pVarR(model) : pVar(model);
  Progress("7");
  relaxed ? s2VarR(model) : s2Var(model);
  Progress("8");
  relaxed ? s3VarR(model) : s3Var(model);
  Progress("9");
  relaxed ? s4aVarR(model) : s4aVar(model);
  Progress("10");
  relaxed ? s4bVarR(model) : s4bVar(model);
  Progress("11");
  relaxed ? s5VarR(model) : s5Var(model);
  Progress("12");
  relaxed ? s6VarR(model) : s6Var(model);
  Progress("13");
  relaxed ? s7VarR(model) : s7Var(model);
  Progress("14");
  relaxed ? kVarR(model) : kVar(model);
  Progress("15");
  relaxed ? s8VarR(model) : s8Var(model);
  relaxed ? s9VarR(model) : s9Var(model);
  Progress("16");
  /* every link events constraint with formAlternativeLE 0, else the
     priced ones only (linkEventsByIndicators) */
  relaxed ? oVarR(model) : oVar(model);
  relaxed ? lVarR(model) : lVar(model);
  relaxed ? s10VarR(model) : s10Var(model);
  Progress("17");
  relaxed ? s11VarR(model) : s11Var(model);
  relaxed ? hlastEhfirstE2VarR(model) : hlastEhfirstE2Var(model);
  relaxed ? s12VarR(model) : s12Var(model);
  relaxed ? s13VarR(model) : s13Var(model);
  if( config.formAlternativeLIT != 0 )
    relaxed ? hRTGTVarR(model) : hRTGTVar(model);
  else
    relaxed ? hRTGVarR(model) : hRTGVar(model);
  relaxed ? s14VarR(model) : s14Var(model);
  relaxed ? s15VarR(model) : s15Var(model);
  Progress("17");
  relaxed ? s16VarR(model) : s16Var(model);
  relaxed ? s17VarR(model) : s17Var(model);
  if( network )
    relaxed ? networkArcsVarR(model) : networkArcsVar(model);
  relaxed ? fVarR(model) : fVar(model);
  relaxed ? zVarR(model) : zVar(model);
  model->update();

  /* rows */
  preassignedConstr(model);
  zConstr(model);
  Progress("18");
  onlyOneStartingTimeConstr(model);
  Progress("19");
  linkXYConstr(model);
  if( config.formCuts != 0 && config.hasAssignResource != 0 )
    linkXYCutConstr(model);
  Progress("20");
  if( !older && alternativeAC )
    linkXQConstr(model);
  else
    linkXVConstr(model);
  Progress("21");
  linkXWConstr(model);
  Progress("22");
  startingTimesConstr(model);
  linkWUConstr(model);
  linkYUConstr(model);
  subeventsNotActiveConstr(model);
  Progress("23");
  subeventsSumDurationConstr(model);
  if( older || !alternativeAC )
  {
    linkVQConstr(model);
    linkVQ2Constr(model);
  }
  if( !older && config.formCuts != 0 )
    qCutConstr(model);
  if( !network )
  {
    linkQPConstr(model);
    linkQP2Constr(model);
  }
  else
    /* the network ties the p of the Days alone */
    linkQPBusyGroupsConstr(model);

  /* constraint rows */
  Progress("24");
  assignResourceConstr(model);
  Progress("25");
  assignTimeConstr(model);
  Progress("26");
  splitEventsAmountConstr(model);
  Progress("27");
  splitEventsDurationConstr(model);
  Progress("28");
  distributeSplitEventsConstr(model);
  Progress("29");
  preferResourcesConstr(model);
  Progress("30");
  preferTimesConstr(model);
  Progress("31");
  linkWKConstr(model);
  avoidSplitAssignmentsConstr(model);
  Progress("33");
  spreadEventsConstr(model);
  Progress("34");
  if( config.formAlternativeLE != 0 )
    linkEventsAlternativeConstr(model);
  linkYOConstr(model);
  linkYO2Constr(model);
  linkOLConstr(model);
  linkEventsConstr(model);
  linkYHLASTEConstr(model);
  linkYHFIRSTE2Constr(model);
  orderEventsConstr(model);
  Progress("35");
  if( older || !alternativeAC )
    avoidClashesConstr(model);
  Progress("36");
  avoidUnavailableTimesConstr(model);
  Progress("37");
  if( (older || relaxed) && config.formCuts != 0 &&
    config.hasClusterBusyTimes != 0 )
    clusterBusyTimesCutConstr(model);
  clusterBusyTimesConstr(model);
  Progress("38");
  if( config.formAlternativeLIT != 0 )
  {
    /* the indicators of the Days take their values from the flow network
       when it is built; the other time groups need the triples all the
       same, or nothing would hold their idle times down */
    if( !network )
      linkQHRTGTConstr(model);
    else
      linkQHRTGTOutsideDaysConstr(model);
    limitIdleTimes2Constr(model);
  }
  else
  {
    linkQHfirstRTGConstr(model);
    linkQHlastRTGConstr(model);
    linkHRTGHfisrtHlastConstr(model);
    limitIdleTimesConstr(model);
  }
  limitBusyTimesConstr(model);
  limitWorkloadConstr(model);
  Progress("39");
  /* the busy-time form: it sees every busy time of every resource, also
     those of slots without a preassigned resource, and leaves a clash of
     two preassigned subevents to the avoid clashes rows.  Its rows only
     give p and the idle indicators their values, so an instance without
     a constraint that reads them is spared them in the integer program:
     they would only slow every solve */
  if( relaxed || (network && ReadsBusyDays()) )
    networkFlowConsevationConstr(model);
  model->set(mip::IntAttr::ModelSense, mip::MINIMIZE);
  Progress("40");
}

} // namespace

void buildModel(mip::Model *model)
{
  Build(model, false, false);
}

void buildModelOld(mip::Model *model)
{
  Build(model, true, false);
}

void buildRelaxation(mip::Model *model)
{
  Build(model, false, true);
}

std::string modelFileStem(const std::string &xml)
{
  const std::string suffix = ".xml";
  if( xml.size() >= suffix.size() &&
    xml.compare(xml.size() - suffix.size(), suffix.size(), suffix) == 0 )
    return xml.substr(0, xml.size() - suffix.size());
  return xml;
}

void writeModelFile(mip::Model *model, const std::string &path)
{
  try
  {
    model->write(path);
  }
  catch( const mip::SolverError &err )
  {
    if( err.getErrorCode() != mip::ERROR_FILE_WRITE )
      throw;
    /* the layer's message names the file, then gives the reason */
    std::string reason = err.getMessage();
    const std::string head = "Unable to write file '" + path + "': ";
    if( reason.compare(0, head.size(), head) == 0 )
      reason.erase(0, head.size());
    fprintf(stderr,
      "zor: warning: cannot write model file \"%s\": %s; the solve goes "
      "on\n",
      path.c_str(), reason.c_str());
    fflush(stderr);
  }
}

bool slotlessEventHasSubevent()
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    if( ZorEventResourceCount(e) == 0 &&
      (size_t) ZorEventIndex(e) < subevents.size() &&
      !subevents[ZorEventIndex(e)].empty() )
      return true;
  }
  return false;
}

} // namespace ip
