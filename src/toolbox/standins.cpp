// Stand-ins for toolbox services whose owners come later; each goes when
// its real definition lands.
#include "toolbox/segload.h"
#include "toolbox/startup.h"

#include <cstdlib>

void ExitToShell()
{
    cleanup_before_quitting();
    std::exit(0);
}
