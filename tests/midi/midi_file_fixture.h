#pragma once
// A frame without views for Import and Export MIDI: fresh parameters and
// recording settings, played chords entered for real, and every file
// dialog answered with `chosen_midi_path`.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../model/undo_fixture.h"
#include "documents/header.h"
#include "editing/played_keys.h"
#include "midi/piano_window.h"
#include "midi/recording.h"
#include "params/param_table.h"
#include "support/test_frame.h"
#include "toolbox/files.h"

inline std::string chosen_midi_path;

// A file of tests/data/midi.
inline std::string midi_data_file(const std::string &name)
{
    return std::string(std::getenv("VORN_SOURCE_DIR")) + "/tests/data/midi/" + name;
}

class MidiFileTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        header_defaults();
        param_table_init(ParamTableInputs{});
        record_settings = RecordSettings{};
        enter_played_chord = add_played_notes;
        saved_runner = sf_dialog_runner;
        sf_dialog_runner = [](const SFDialogRequest &, char *path, size_t size) {
            std::snprintf(path, size, "%s", chosen_midi_path.c_str());
            return true;
        };
    }
    void TearDown() override
    {
        enter_played_chord = add_played_notes;
        sf_dialog_runner = saved_runner;
        record_settings = RecordSettings{};
        UndoTest::TearDown();
    }
    SFDialogRunner saved_runner = nullptr;
};
