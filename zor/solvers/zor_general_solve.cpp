/*
 * zor_general_solve.cpp - the general solver.
 *
 * ZorGeneralSolve2014 takes a solution just made for an instance and
 * solves it in place: it splits the cycle meet, completes the
 * representation, builds the layer tree, installs the matching with its
 * workload requirements, builds the taskings and their task trees, runs
 * the structural phases and time assignment, disconnects the demand
 * monitors, assigns resources in stages, and ends with meet merging and
 * the unassignment trials.  Each phase is the work of its own module;
 * what is settled here is their order, the options read and written, the
 * weights installed, and the trace of the stages on standard error.
 *
 * The time limit of 300 seconds is measured on the solution's own timer,
 * which started when the solution was made; only the ejector consults it.
 */
#include <stdio.h>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/zor_general_solve_i.h"

/* the limit on the solve, and the length of a stage text that names a
   resource type (cut off beyond it) */
#define ZOR_GENERAL_SOLVE_TIME_LIMIT 300.0
#define ZOR_STAGE_TEXT_LEN 200

void ZorDebugStageAt(ZOR_SOLN soln, const char *stage, float secs, FILE *fp)
{
  MAssert(soln != NULL, "ZorDebugStage internal error");
  /* one call per line, so that lines of several threads do not mix */
  if( secs > ZOR_GENERAL_SOLVE_TIME_LIMIT )
    fprintf(fp, "  ZorGeneralSolve2014 %s (%.2f mins elapsed)%s\n", stage,
      secs / 60.0, ":");
  else
    fprintf(fp, "  ZorGeneralSolve2014 %s (%.2f secs elapsed)%s\n", stage, secs,
      ":");
  ZorSolnDebug(soln, 2, 2, fp);
}

static void ZorDebugStage(ZOR_SOLN soln, const char *stage)
{
  MAssert(soln != NULL, "ZorDebugStage internal error");
  ZorDebugStageAt(soln, stage, ZorSolnTimeNow(soln), stderr);
}

/* true when some split-events or distribute-split-events constraint is
   soft and of positive weight */
static bool ZorInstanceWantsSplitMoves(ZOR_INSTANCE ins)
{
  ZOR_CONSTRAINT c;
  int i;
  for( i = 0; i < ZorInstanceConstraintCount(ins); i++ )
  {
    c = ZorInstanceConstraint(ins, i);
    if( (ZorConstraintTag(c) == ZOR_SPLIT_EVENTS_CONSTRAINT_TAG ||
          ZorConstraintTag(c) == ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG) &&
      !ZorConstraintRequired(c) && ZorConstraintWeight(c) > 0 )
      return true;
  }
  return false;
}

ZOR_SOLN ZorGeneralSolve2014(ZOR_SOLN soln, ZOR_OPTIONS options)
{
  ZOR_INSTANCE ins;
  const char *id;
  ZOR_EVENT problem_event;
  ZOR_NODE root;
  ZOR_TASKING tasking;
  ZOR_TIME_EQUIV te;
  bool monitor_evenness, time_assignment_only;
  int div, i;
  char stage[ZOR_STAGE_TEXT_LEN];

  /* the instance, the options read, the diversifier */
  MAssert(soln != NULL, "ZorGeneralSolve2014: soln is NULL");
  MAssert(options != NULL, "ZorGeneralSolve2014: options is NULL");
  ins = ZorSolnInstance(soln);
  monitor_evenness = ZorOptionsMonitorEvenness(options);
  time_assignment_only = ZorOptionsTimeAssignmentOnly(options);
  te = ZorOptionsStructuralTimeEquiv(options);
  div = ZorSolnDiversifier(soln);

  id = ZorInstanceId(ins) != NULL ? ZorInstanceId(ins) : "-";
  fprintf(stderr, "[ ZorGeneralSolve2014(%p %.*s%s) div %d\n", (void *) soln,
    MNameCutLen(id), id, MNameCutTail(id), div);
  ZorDebugStage(soln, "at start");
  ZorSolnSetTimeLimit(soln, ZOR_GENERAL_SOLVE_TIME_LIMIT);

  /* the structure: meets and tasks, the layer tree */
  ZorSolnSplitCycleMeet(soln);
  MAssert(ZorSolnMakeCompleteRepresentation(soln, &problem_event),
    "ZorGeneralSolve2014:  !ZorSolnMakeCompleteRepresentation");
  root = ZorLayerTreeMake(soln);

  /* split moves only when some soft split constraint asks for them */
  ZorOptionsSetEjectorUseSplitMoves(options, ZorInstanceWantsSplitMoves(ins));

  /* the matching, each unmatched demand node costing one hard unit */
  ZorSolnMatchingBegin(soln);
  ZorSolnMatchingSetWeight(soln, ZorCost(1, 0));
  ZorSolnMatchingAddAllWorkloadRequirements(soln);
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  if( monitor_evenness )
  {
    ZorSolnEvennessBegin(soln);
    ZorSolnSetAllEvennessMonitorWeights(soln, ZorCost(0, 5));
    ZorSolnAttachAllEvennessMonitors(soln);
  }
  ZorDebugStage(soln, "after installing the matching");
  if( ZorSolnMatchingDefectCount(soln) > 0 )
    ZorGroupMonitorDefectDebug((ZOR_GROUP_MONITOR) soln, 2, 2, stderr);

  /* taskings and task trees, then the structural phases */
  ZorOptionsSetResourceInvariant(options, true);
  ZorTaskTreeMake(soln, 13, options);
  ZorTimeEquivSolve(te, soln);
  ZorCoordinateLayers(root, true);
  ZorBuildRunarounds(root, &ZorNodeSimpleAssignTimes, options,
    &ZorRunaroundNodeAssignTimes, options);
  for( i = 0; i < ZorNodeChildCount(root); i++ )
    ZorNodeRecursiveAssignTimes(ZorNodeChild(root, i),
      &ZorRunaroundNodeAssignTimes, options);

  /* time assignment */
  ZorDebugStage(soln, "before time assignment");
  ZorCycleNodeAssignTimes(root, options);
  ZorDebugStage(soln, "after time assignment");
  if( time_assignment_only )
  {
    ZorSolnSetRunningTime(soln, ZorSolnTimeNow(soln));
    fprintf(stderr, "] ZorGeneralSolve2014 returning after time asst\n");
    return soln;
  }

  /* resource assignment, with the demand monitors out of the cost */
  ZorDisconnectAllDemandMonitors(soln, NULL);
  for( i = 0; i < ZorSolnTaskingCount(soln); i++ )
  {
    tasking = ZorSolnTasking(soln, i);
    ZorTaskingAssignResourcesStage1(tasking, options);
    ZorTaskingAssignResourcesStage2(tasking, options);
    snprintf(stage, sizeof(stage), "after %s assignment (parts 1 and 2)",
      ZorResourceTypeName(ZorTaskingResourceType(tasking)));
    ZorDebugStage(soln, stage);
  }
  for( i = 0; i < ZorSolnTaskingCount(soln); i++ )
  {
    tasking = ZorSolnTasking(soln, i);
    ZorTaskingAssignResourcesStage3(tasking, options);
    snprintf(stage, sizeof(stage), "after %s assignment (part 3)",
      ZorResourceTypeName(ZorTaskingResourceType(tasking)));
    ZorDebugStage(soln, stage);
  }
  ZorSolnEnsureOfficialCost(soln);

  /* the finishing phases */
  ZorDebugStage(soln, "before ZorMergeMeets");
  ZorMergeMeets(soln);
  ZorDebugStage(soln, "after ZorMergeMeets");
  ZorSolnTryTaskUnAssignments(soln);
  ZorSolnTryMeetUnAssignments(soln);
  ZorDebugStage(soln, "at end");

  fprintf(stderr, "] ZorGeneralSolve2014 returning\n");
  ZorSolnSetRunningTime(soln, ZorSolnTimeNow(soln));
  return soln;
}
