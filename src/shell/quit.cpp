#include "shell/shell_services.h"

#include <cstdio>
#include <cstdlib>

// Nothing is saved: the preferences and MIDI services are not up yet, and
// ending without a save is what the callers ask for. _Exit keeps the window
// system's and the libraries' exit handlers from running behind a program
// that may be ending because its state is broken.
void quit_application(int16_t code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
