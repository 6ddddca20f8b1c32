/*
 * Gives the globals block static storage and fixes G to its address.
 */
#include "toolbox/globals.h"

namespace {
LibGlobals lib_globals;
}

LibGlobals *const G = &lib_globals;
