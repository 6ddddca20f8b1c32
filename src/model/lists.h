#pragma once
// Linking and unlinking nodes and runs of nodes (no undo; the recording
// forms live with the undo history).
#include "model/node.h"

void insertvc(Node node, Node place);
void insertvc_list(Node first, Node last, Node place);
Node copyvc_list(Node first, Node last, Node place);
void removevc(Node node);
void removevc_list(Node first, Node last);
// Takes the run first..last out of its list without freeing it; the run's
// outer links are cleared.
void unlinkvc_list(Node first, Node last);

// The last node of the run that starts at n.
Node last_of_run(Node n);
