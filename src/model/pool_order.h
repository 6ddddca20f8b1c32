#pragma once
// Returning many nodes to the pool at once, in an order that keeps the
// nodes made next together in memory.
#include <vector>

#include "model/node.h"

// Returns every node of `nodes` to the pool (each as destroyOrlan would,
// refusals included) so that the pool hands them out again lowest address
// first, whatever their order in `nodes`; empties `nodes`. The nodes must
// be out of every list.
void destroy_Orlan_nodes(std::vector<Node> &nodes);
