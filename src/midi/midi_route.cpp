// The MIDI route: signing in to and out of the toolbox's MIDI services, the
// stub devices (driver 2 and the third device, never available), the
// active-driver test and the input poll.
#include "midi/midi_output.h"
#include "midi/midi_services.h"

#include "model/report_error.h"
#include "shell/prefs.h"
#include "shell/startup.h"
#include "toolbox/globals.h"

bool midi_services_available()
{
    if (MIDISignIn(0, 0, nullptr, nullptr) == 0)
        return true;
    report_error(2, "Your computer's MIDI services are not available.  Check to make sure your computer is "
                    "configured correctly for MIDI.");
    return false;
}

bool midi_driver2_open() { return false; }
bool midi_device3_open() { return false; }
void midi_driver2_close() {}
void midi_device3_close() {}

void midi_sign_out()
{
    if (midi_driver_flags.services)
        MIDISignOut(VORN_MIDI_CLIENT);
}

bool midi_driver_active()
{
    return (midi_driver_flags.services && prefs.midi_route == 1) || (midi_driver_flags.driver2 && prefs.midi_route == 2);
}

bool midi_input_waiting()
{
    if (!midi_driver_flags.services && !midi_driver_flags.driver2 && !midi_driver_flags.device3)
        return false;
    if (midi_driver_flags.services && prefs.midi_route == 1)
        MIDIWorldChanged(VORN_MIDI_CLIENT);
    // Driver 2's poll does nothing.
    return G->midiInPacket.len > 0;
}
