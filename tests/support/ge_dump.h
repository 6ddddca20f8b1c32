#pragma once
// A canonical dump of the shown page's graphic-element list, one line per
// element, for golden tests of the drawing passes:
//
//   char p45 o0:2 ps0 x1234 y5678 f-1 c207 s24
//   line p10 o0:0 ps0/0 x1000 y6000 x2 4000 y2 6000 w8 clip720,5720,4280,6280 dash0/0
//   text p7 o0:1 ps0 x1000 y5600 f3 s10 "12"
//   curve p4 o0:1 ps0/0 x1000 y5600 c1 1100,5700 c2 1200,5700 x2 1300 y2 5600 fat1 dash0/0
//
// p is the purpose code, o the owner as voice:note index (the note's rank
// among the NOTE nodes of its voice list) or "-", ps the page staves, f the
// model font code (read back from the platform face, so a test that dumps
// fonts looks the faces up first), c the character code and s the point
// size. An element of a colour other than 0 has " col" and its colour index;
// one drawn in erase mode ends with " bic", one hidden by an annotation
// standing in for it with " removed".
#include <initializer_list>
#include <string>
#include <vector>

#include "model/node.h"

std::vector<std::string> ge_dump();
// The owner label the dump gives a node.
std::string ge_owner_label(Node owner);
// Only the lines whose purpose code is one of codes.
std::vector<std::string> ge_dump_codes(std::initializer_list<int> codes);
// The beamed stems (purpose codes 21, 22) that do not end within a main
// beam (17) standing over their x.
std::vector<std::string> beamed_stem_faults();
