/*
 * zor_layer_tree.cpp - the layer tree below the cycle node.
 *
 * For now the tree is its root alone: one node holding every cycle meet,
 * with no child nodes; the other meets lie in no node.  Splitting events
 * into meets and arranging them in nodes below the root comes with the
 * layer-tree builder.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

ZOR_NODE ZorLayerTreeMake(ZOR_SOLN soln)
{
  ZOR_NODE root;  ZOR_MEET meet;  int i;
  MAssert(ZorSolnNodeCount(soln) == 0,
    "ZorLayerTreeMake: nodes already exist");
  root = ZorNodeMake(soln);
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    meet = ZorSolnMeet(soln, i);
    if( ZorMeetIsCycleMeet(meet) )
      MAssert(ZorNodeAddMeet(root, meet),
        "ZorLayerTreeMake internal error 1");
  }
  return root;
}
