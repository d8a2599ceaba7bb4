/*
 * time_prep.h - a solution prepared for time assignment as the general
 * solver prepares it: the cycle meet split, the complete representation,
 * the layer tree, the matching with its workload requirements and demand
 * monitors, the task tree, time equivalence, coordinated layers and
 * runarounds, and the root's children assigned by the runaround solver.
 */
#ifndef ZOR_TEST_TIME_PREP_H
#define ZOR_TEST_TIME_PREP_H

#include <gtest/gtest.h>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

namespace zor_test {

/* The root of soln's layer tree once prepared; NULL, with a test failure,
   when the complete representation cannot be made. */
inline ZOR_NODE PrepareForTimeAssignment(ZOR_SOLN soln, ZOR_OPTIONS options)
{
  ZOR_EVENT problem;
  ZorSolnSplitCycleMeet(soln);
  if( !ZorSolnMakeCompleteRepresentation(soln, &problem) )
  {
    ADD_FAILURE() << "no complete representation";
    return NULL;
  }
  ZOR_NODE root = ZorLayerTreeMake(soln);
  ZorSolnMatchingBegin(soln);
  ZorSolnMatchingSetWeight(soln, ZorCost(1, 0));
  ZorSolnMatchingAddAllWorkloadRequirements(soln);
  ZorSolnMatchingAttachAllOrdinaryDemandMonitors(soln);
  ZorOptionsSetResourceInvariant(options, true);
  ZorTaskTreeMake(soln, 13, options);
  ZorTimeEquivSolve(ZorOptionsStructuralTimeEquiv(options), soln);
  ZorCoordinateLayers(root, true);
  ZorBuildRunarounds(root, &ZorNodeSimpleAssignTimes, options,
    &ZorRunaroundNodeAssignTimes, options);
  for( int i = 0; i < ZorNodeChildCount(root); i++ )
    ZorNodeRecursiveAssignTimes(ZorNodeChild(root, i),
      &ZorRunaroundNodeAssignTimes, options);
  return root;
}

} // namespace zor_test

#endif
