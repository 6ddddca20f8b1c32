#pragma once
// Window Manager.
#include "toolbox/quickdra.h"

// Part codes of __FindWindow.
enum { inDesk = 0, inMenuBar = 1, inContent = 3, inDrag = 4, inGrow = 5, inGoAway = 6 };
