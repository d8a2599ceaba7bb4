/*
 * zor_layer_coordinate.cpp - coordinating and reducing the child layers
 * of a node.  Passed over for now: the node is left as it is (it has no
 * child layers before or after).
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"

void ZorCoordinateLayers(ZOR_NODE node, bool with_domination)
{
}
