// The MIDI Input and MIDI Output menus through do_menu_item, over devices
// the test names: a choice moves the open devices, a device that does not
// open leaves the previous one in use, and the choice comes back by name
// after a restart even when the ports are numbered otherwise.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/prefs.h"
#include "shell/startup.h"
#include "support/pool_fixture.h"
#include "support/internal_reports.h"
#include "toolbox/globals.h"
#include "toolbox/midi.h"
#include "toolbox/midi_devices.h"
#include "toolbox/utility.h"

namespace {

// Ports by name; the test says which refuse to open and sees which opened.
struct NamedPorts : MidiDevices {
    // A port's place in its list is its device number. The output menu has the mapper first, so
    // output n is item n + 2, while input n is item n + 1.
    std::vector<std::string> outputs{"Synth", "Port A", "Port B"}, inputs{"In A", "In B"};
    // Device numbers, not item numbers.
    std::vector<int> refused_outputs, refused_inputs;
    // The last device opened with success. -99 stands for none yet, since -1 is already the
    // mapper.
    int open_output_device = -99, open_input_device = -99;

    std::vector<std::string> output_names() override { return outputs; }
    std::vector<std::string> input_names() override { return inputs; }
    // A refusal returns before the number is recorded, so open_output_device keeps the last output
    // that did open.
    std::unique_ptr<MidiOutputDevice> open_output(int device) override
    {
        if (std::find(refused_outputs.begin(), refused_outputs.end(), device) != refused_outputs.end())
            return nullptr;
        open_output_device = device;
        return std::make_unique<Silent>();
    }
    std::unique_ptr<MidiInputDevice> open_input(int device, MidiInputOpen *result, int *error) override
    {
        if (std::find(refused_inputs.begin(), refused_inputs.end(), device) != refused_inputs.end()) {
            *result = MidiInputOpen::failed;
            *error = 4;
            return nullptr;
        }
        *result = MidiInputOpen::opened;
        open_input_device = device;
        // The base class is enough, as no test here receives anything.
        return std::make_unique<MidiInputDevice>();
    }
    // Reports every message as sent, so no send error can disturb a test.
    struct Silent : MidiOutputDevice {
        MidiSend send_short(uint32_t, int) override { return MidiSend::sent; }
        MidiSend send_long(const uint8_t *, size_t) override { return MidiSend::sent; }
    };
};

// Each test starts signed in to MIDI with the mapper as output and input 0, on settings of its
// own.
class MidiDeviceMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_prefs = prefs;
        saved_flags = midi_driver_flags;
        saved_in = G->midiInDevice;
        saved_out = G->midiOutDevice;
        std::memcpy(saved_path, G->iniPath, sizeof saved_path);
        // Points the settings file into the temporary directory, so write_prefs and init_prefs
        // work on the test's own file and not the user's.
        std::snprintf(G->iniPath, sizeof G->iniPath, "%s", (dir.path() + "/test.ini").toUtf8().constData());
        use_midi_devices(&ports);
        saved_sink = output_msg_sink;
        toolbox_messages.clear();
        // The sink is a plain function pointer, so the lambda can capture nothing; that is why
        // toolbox_messages is static and has to be cleared for each test.
        output_msg_sink = [](const char *, const char *text) { toolbox_messages.emplace_back(text); };
        // Chosen before MIDISignIn, so that signing in already finds the starting devices.
        G->midiInDevice = 0;
        G->midiOutDevice = -1;
        ASSERT_EQ(MIDISignIn(0, 0, nullptr, nullptr), 0);
        midi_driver_flags = {false, true, false};
    }
    void TearDown() override
    {
        // Signs out while the named ports are still installed.
        MIDISignOut(0);
        use_midi_devices(nullptr);
        output_msg_sink = saved_sink;
        prefs = saved_prefs;
        midi_driver_flags = saved_flags;
        G->midiInDevice = saved_in;
        G->midiOutDevice = saved_out;
        std::memcpy(G->iniPath, saved_path, sizeof saved_path);
    }
    NamedPorts ports;
    ReportCapture reports;
    QTemporaryDir dir;
    static inline std::vector<std::string> toolbox_messages;

private:
    OutputMsgSink saved_sink = nullptr;
    Prefs saved_prefs;
    MidiDriverFlags saved_flags{};
    int32_t saved_in = 0, saved_out = 0;
    char saved_path[sizeof G->iniPath];
};

TEST_F(MidiDeviceMenus, AChoiceOpensThatDevice)
{
    // The rows run in order and each builds on the one before. Both devices are checked every
    // time, so a choice in one menu must leave the other's device alone: after output item 4
    // (device 2), the two input rows still expect output 2.
    const struct {
        int16_t menu, item;
        int32_t out, in; // the devices in use after it
    } cases[] = {
        {MIDI_OUTPUT_MENU, 3, 1, 0},
        {MIDI_OUTPUT_MENU, midi_output_item::MAPPER, -1, 0},
        {MIDI_OUTPUT_MENU, 4, 2, 0},
        {MIDI_INPUT_MENU, 2, 2, 1},
        {MIDI_INPUT_MENU, 1, 2, 0},
    };
    for (const auto &c : cases) {
        do_menu_item(c.menu, c.item, LOOP_MODE);
        EXPECT_EQ(G->midiOutDevice, c.out) << c.menu << " " << c.item;
        EXPECT_EQ(G->midiInDevice, c.in) << c.menu << " " << c.item;
        // The global only holds the choice; the number recorded by the ports shows that the device
        // was really opened. The mapper is opened as device -1.
        EXPECT_EQ(ports.open_output_device, c.out) << "sending moved";
        EXPECT_EQ(ports.open_input_device, c.in) << "receiving moved";
        EXPECT_TRUE(midi_driver_flags.services);
    }
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(MidiDeviceMenus, ADeviceThatDoesNotOpenLeavesThePreviousInUse)
{
    // Moves both to device 1 first, so that falling back to the starting devices, -1 and 0, would
    // not pass for keeping the previous one.
    do_menu_item(MIDI_OUTPUT_MENU, 3, LOOP_MODE);
    do_menu_item(MIDI_INPUT_MENU, 2, LOOP_MODE);
    // Output 2 is "Port B", item 4 of its menu; input 0 is "In A", item 1.
    ports.refused_outputs = {2};
    ports.refused_inputs = {0};
    const struct {
        int16_t menu, item;
        const char *name;
    } cases[] = {{MIDI_OUTPUT_MENU, 4, "Port B"}, {MIDI_INPUT_MENU, 1, "In A"}};
    for (const auto &c : cases) {
        // Emptied so that the last report belongs to this choice.
        reports.reports.clear();
        do_menu_item(c.menu, c.item, LOOP_MODE);
        EXPECT_EQ(G->midiOutDevice, 1) << c.name;
        EXPECT_EQ(G->midiInDevice, 1) << c.name;
        EXPECT_EQ(ports.open_output_device, 1) << "the previous output is open again";
        EXPECT_EQ(ports.open_input_device, 1) << "the previous input is open again";
        EXPECT_TRUE(midi_driver_flags.services) << "MIDI still works";
        ASSERT_FALSE(reports.reports.empty()) << c.name;
        const Report &last = reports.reports.back();
        EXPECT_EQ(last.level, 2);
        EXPECT_EQ(last.message, "The MIDI device \"" + std::string(c.name) + "\" could not be opened.");
    }
}

TEST_F(MidiDeviceMenus, TheChoiceComesBackByNameAfterARestart)
{
    do_menu_item(MIDI_OUTPUT_MENU, 4, LOOP_MODE); // Port B
    do_menu_item(MIDI_INPUT_MENU, 2, LOOP_MODE);  // In B
    ASSERT_EQ(write_prefs(), 1);
    // The next start finds the ports numbered otherwise, and one gone.
    ports.outputs = {"Synth", "Port B", "Port A"};
    ports.inputs = {"In B", "In C"};
    // Back to the starting values, so the output 1 expected below can come only from the stored
    // name.
    G->midiOutDevice = -1;
    G->midiInDevice = 0;
    init_prefs();
    // "Port B" was device 2 when it was stored and is now 1; "In B" went from 1 to 0. Restoring by
    // number would have picked "Port A" and "In C".
    EXPECT_EQ(G->midiOutDevice, 1);
    EXPECT_EQ(G->midiInDevice, 0);

    // A stored port that is gone falls back to the built-in synthesizer.
    ports.outputs = {"Synth"};
    init_prefs();
    report_corrected_prefs();
    // -1 is the mapper, the same device a test starts with.
    EXPECT_EQ(G->midiOutDevice, -1);
}

TEST_F(MidiDeviceMenus, AnItemPastTheListIsReported)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    // Three outputs after the mapper end at item 4 and two inputs at item 2, so 5 and 3 are the
    // first numbers past each list.
    do_menu_item(MIDI_OUTPUT_MENU, 5, LOOP_MODE);
    do_menu_item(MIDI_INPUT_MENU, 3, LOOP_MODE);
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[0].message, "Item 5 in MIDI Output menu unrecognized!");
    EXPECT_EQ(reports.reports[1].message, "Item 3 in MIDI Input menu unrecognized!");
    // An unrecognized item leaves the output where it was.
    EXPECT_EQ(G->midiOutDevice, -1);
}

} // namespace
