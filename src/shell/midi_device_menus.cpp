// The MIDI Input and MIDI Output menus list the toolbox's devices as they
// name themselves; choosing one signs out of the MIDI services and signs in
// again with it. The preferences keep the device in use.
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/prefs.h"
#include "shell/startup.h"
#include "model/report_error.h"
#include "toolbox/globals.h"
#include "toolbox/midi.h"

#include <string>

std::vector<std::string> midi_input_device_names() { return MIDIInputDeviceNames(); }
std::vector<std::string> midi_output_device_names() { return MIDIOutputDeviceNames(); }

namespace {

// Signs in with the devices now chosen; true when the device that changed
// opened.
bool sign_in(bool input_changed)
{
    if (MIDISignIn(0, 0, nullptr, nullptr) != 0)
        return false;
    return !input_changed || MIDIInputOpened();
}

// A device that does not open leaves the one before it in use (and the menu
// checks that one), rather than no MIDI at all.
void switch_device(int32_t *device, int32_t wanted, const std::string &name, bool input)
{
    const int32_t previous = *device;
    MIDISignOut(0);
    *device = wanted;
    bool signed_in = sign_in(input);
    if (!signed_in) {
        if (input)
            MIDISignOut(0);
        *device = previous;
        signed_in = MIDISignIn(0, 0, nullptr, nullptr) == 0;
        report_error(2, "The MIDI device \"%s\" could not be opened.", name.c_str());
    }
    midi_driver_flags.services = signed_in;
    if (signed_in && !midi_driver_flags.driver2)
        prefs.midi_route = 1;
}

} // namespace

void do_midi_input_menu(int16_t item)
{
    const std::vector<std::string> names = MIDIInputDeviceNames();
    if (item < 1 || item > int16_t(names.size())) {
        report_error(4, "Item %hd in MIDI Input menu unrecognized!", item);
        return;
    }
    switch_device(&G->midiInDevice, item - 1, names[size_t(item - 1)], true);
}

void do_midi_output_menu(int16_t item)
{
    const std::vector<std::string> names = MIDIOutputDeviceNames();
    if (item < midi_output_item::MAPPER || item > int16_t(names.size() + 1)) {
        report_error(4, "Item %hd in MIDI Output menu unrecognized!", item);
        return;
    }
    const int32_t device = item - 2; // "MIDI MAPPER" is the default device, -1
    switch_device(&G->midiOutDevice, device, device < 0 ? "MIDI MAPPER" : names[size_t(device)], false);
}
