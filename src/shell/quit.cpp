// The program's single exit, after File > Exit or a fatal error.
#include "midi/midi_services.h"
#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "toolbox/startup.h"

#include <cstdio>
#include <cstdlib>

void quit_application(int16_t save_preferences)
{
    std::fflush(nullptr);
    if (save_preferences)
        write_prefs();
    if (midi_driver_flags.driver2)
        midi_driver2_close();
    else if (midi_driver_flags.services)
        midi_sign_out();
    else if (midi_driver_flags.device3)
        midi_device3_close();
    // The next start must not find this one still listening.
    single_instance_stop();
    std::fflush(nullptr);
    // _Exit: no exit handlers run behind a program that may be ending
    // because its state is broken. A quit without saving is never a
    // normal end.
    std::_Exit(save_preferences ? 0 : 1);
}
