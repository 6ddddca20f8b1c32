#pragma once
// The piano window made in the test frame, with what it hands on for entry
// recorded instead of entered, and the template note, options and editing
// state it reads put back after each test.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "documents/header.h"
#include "editing/editing_services.h"
#include "shell/menu_commands.h"
#include "midi/midi_services.h"
#include "midi/piano_window.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/param_table.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"

// What the window handed on for entry, one key list per chord.
inline std::vector<std::vector<int16_t>> entered;
inline Node record_chord(PlayedKey *records, int16_t count, int16_t mode, int16_t advance)
{
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(advance, 0);
    std::vector<int16_t> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(records[i].key);
    entered.push_back(keys);
    return template_note; // anything but NIL: something was entered
}

class PianoWindowTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        param_table_init(ParamTableInputs{});
        piano = PianoState{};
        duration_edits = 0;
        flashing_node = insertion_point = NIL;
        group_selected = 0;
        MODE = MUSIC_MODE;
        current_context = 1;
        set_option_word(1, OPT_EDIT_GUARD, 0);
        set_option_word(1, OPT_THREE_KEYS_REST, 0);
        entered.clear();
        enter_played_chord = record_chord;
        create_piano_window();
        ASSERT_NE(PianoWindow, nullptr);
        // The entry recorder stands in for entering into a piece; the
        // program enters nothing, and marks nothing changed, without one.
        entry_piece.voice("Piano");
    }
    void TearDown() override
    {
        DisposeDialog(PianoWindow);
        PianoWindow = nullptr;
        enter_played_chord = add_played_notes;
        flashing_node = insertion_point = NIL;
        group_selected = 0;
        duration_edits = 0;
        piano = PianoState{};
        if (template_spacc) {
            destroyOrlan(template_spacc);
            template_spacc = NIL;
        }
        forget_undo(1);
        PoolTest::TearDown();
    }

    PieceBuilder entry_piece;
    static QImage image() { return PianoWindow->image->copy(); }
    // The pixels that differ between two pictures, as a rectangle (empty when none).
    static Rect changed(const QImage &a, const QImage &b)
    {
        Rect r{32767, 32767, -1, -1};
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    r.left = std::min<int16_t>(r.left, int16_t(x));
                    r.top = std::min<int16_t>(r.top, int16_t(y));
                    r.right = std::max<int16_t>(r.right, int16_t(x + 1));
                    r.bottom = std::max<int16_t>(r.bottom, int16_t(y + 1));
                }
        return r.right < 0 ? Rect{} : r;
    }
    // Dark pixels strictly inside a button's box.
    static double dark_share(int16_t button)
    {
        Rect box;
        boxnum_to_rect(button, &box);
        QImage picture = image();
        int dark = 0, all = 0;
        for (int y = box.top + 1; y < box.bottom - 1; ++y)
            for (int x = box.left + 2; x < box.right - 1 && x < picture.width(); ++x, ++all)
                dark += qGray(picture.pixel(x, y)) < 100;
        return all ? double(dark) / all : 0;
    }
    static EventRecord mouse_down(int16_t x, int16_t y, uint16_t modifiers = 0)
    {
        QPoint global = PianoWindow->hwnd->mapToGlobal(QPoint(x, y));
        EventRecord e{};
        e.what = mouseDown;
        e.where = {global.x(), global.y()};
        e.modifiers = modifiers;
        e.when = TickCount();
        return e;
    }
    // Three selected notes of a voice: eighths unless changed.
    static VoiceBuilder &selected_notes(PieceBuilder &piece, void (*change)(Node) = nullptr)
    {
        VoiceBuilder &v = piece.voice();
        for (int i = 0; i < 3; ++i) {
            v.note(4, 30 + i);
            if (change)
                change(v.last());
        }
        set_xendpage(v.end(), 1);
        for (Node n : v.notes)
            set_xselected(n, 1);
        group_selected = 1;
        return v;
    }
};
