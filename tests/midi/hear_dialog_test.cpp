// Hear through its dialog, live under a fake clock: the percentage of the
// marked tempo, Skip Repeats, the start at the insertion point; and the
// Choose Notation Contexts dialog.
#include "midi_capture.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "midi/midi_services.h"
#include "midi/param_anno.h"
#include "midi/playback.h"
#include "model/fields.h"
#include "model/debug_log.h"
#include "model/kinds.h"
#include "model/pool_check.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/param_numbers.h"
#include "params/params_services.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/prefs.h"
#include "shell/views.h"

namespace {

constexpr int32_t Q = 16384;

uint32_t fake_now;

class HearDialog : public MidiOutputTest {
protected:
    void SetUp() override
    {
        MidiOutputTest::SetUp();
        refill_param_table();
        ASSERT_TRUE(start_test_frame());
        // Far ahead of the real clock, so the running task sends nothing.
        fake_now = start = midi_clock_now() + 3'600'000;
        set_playback_clock([] { return fake_now; });
        insertion_point = NIL;
    }
    void TearDown() override
    {
        stop_hearing(1);
        set_playback_clock(nullptr);
        insertion_point = NIL;
        MidiOutputTest::TearDown();
    }
    uint32_t start = 0;

    static Node tone(VoiceBuilder &v, int key)
    {
        v.note(3).with([&](Node n) {
            set_xpitch(n, uint32_t(key << 8));
            set_xlength(n, Q);
            set_xttn(n, Q);
        });
        return v.last();
    }
    // Runs playback to its end, one poll a simulated second.
    static void play_out()
    {
        for (int i = 0; i < 60 && is_hearing(); ++i) {
            fake_now += 1000;
            play_music(0, 0);
        }
    }
    // (key, ms after the start) of each queued note-on.
    std::vector<std::pair<int, uint32_t>> note_ons() const
    {
        std::vector<std::pair<int, uint32_t>> out;
        for (Node n : future_queue_nodes())
            if (xplay_operation(n) == START_NOTE)
                out.emplace_back(int(xplay_pitch(n) >> 8), xplay_time(n) - start);
        return out;
    }
};

using Ons = std::vector<std::pair<int, uint32_t>>;

TEST_F(HearDialog, HalfTheMarkedTempoWithRepeatsSkipped)
{
    // A :| B; with repeats skipped the end-repeat bar sends nobody back.
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    tone(v, 60);
    v.bar().with([](Node b) { set_xleftdots(b, 1); });
    tone(v, 62);
    DialogDriver driver;
    driver.type(9, "50").click(7).click(1);
    hear(false);
    ASSERT_TRUE(is_hearing());
    play_out();
    EXPECT_FALSE(is_hearing());
    // Quarter = 60 at 50 %: 8.192 ticks a ms, a quarter every 2000 ms.
    EXPECT_EQ(note_ons(), (Ons{{60, 2000}, {62, 4000}}));
    EXPECT_DOUBLE_EQ(playback.speed, 0.5);
}

TEST_F(HearDialog, RepeatsArePlayedUnlessSkipped)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    tone(v, 60);
    v.bar().with([](Node b) { set_xleftdots(b, 1); });
    tone(v, 62);
    DialogDriver driver;
    driver.click(1);
    hear(false);
    play_out();
    EXPECT_EQ(note_ons(), (Ons{{60, 2000}, {60, 3000}, {62, 4000}}));
}

TEST_F(HearDialog, StartsAtTheInsertionPoint)
{
    // Annotations before the start still act (the program change); notes
    // before it are passed over, and the start note sounds 2000 ms on.
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.node(TPARAM);
    v.node(PDATA);
    v.node(TEXT).with([](Node t) { std::memcpy(xtext_bytes(t), "program 9", 9); });
    tone(v, 60);
    insertion_point = tone(v, 62);
    tone(v, 64);
    DialogDriver driver;
    driver.click(1);
    // As the user starts it: Hear > Hear...
    do_menu_item(HEAR_MENU, hear_item::HEAR, LOOP_MODE);
    play_out();
    EXPECT_EQ(note_ons(), (Ons{{62, 2000}, {64, 3000}}));
    std::vector<Node> queued = future_queue_nodes();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(xplay_operation(queued[0]), SEND_MIDI);
    EXPECT_EQ(xplay_time(queued[0]), start + 1999);
}

TEST_F(HearDialog, ABadPercentageKeepsTheDialogOpenAndCancelStartsNothing)
{
    PieceBuilder piece;
    tone(piece.voice(), 60);
    DialogDriver driver;
    driver.type(9, "5").press(1).expect_keys(9).click(2);
    hear(false);
    EXPECT_FALSE(is_hearing());
    EXPECT_EQ(future_queue_length(), 0);
    EXPECT_TRUE(reports.contains("percent of normal tempo"));
}

TEST_F(HearDialog, AQueueThatNeverEmptiesIsFlushedBeforeANewStart)
{
    // An event of an earlier playback that will not come due for an hour:
    // Hear waits a bounded time for the queue, then drops it. That playback
    // had the task armed, as every playback does before it queues.
    install_midi_task();
    prime_midi_task();
    stop_note_in_future(60 << 8, 0, 0, 1, start + 3'600'000);
    PieceBuilder piece;
    tone(piece.voice(), 62);
    DialogDriver driver;
    driver.click(1);
    hear(false);
    for (Node n : future_queue_nodes())
        EXPECT_NE(xplay_time(n), start + 3'600'000);
    EXPECT_EQ(note_ons(), (Ons{{62, 2000}}));
}

// Closing the last piece leaves no PLAY node in the pool, whatever the
// queue still held: the notes of a Hear stopped at once and its stop-all
// two seconds on, the stop-all of a Hear played to its end, the list the
// task handed back at that stop-all, and the recording metronome's stop.
// The pool's check at the close says nothing.
TEST_F(HearDialog, ClosingTheLastPieceLeavesNoPlayNodeBehind)
{
    const struct {
        const char *what;
        void (*play)();
    } cases[] = {
        {"Hear stopped at once", [] {}},
        {"Hear played out", play_out},
        {"Hear played out and sent", [] {
             play_out();
             EXPECT_FALSE(send_due_events(fake_now + 60'000)) << "the task reaches the stop-all";
         }},
        {"the metronome without the MIDI services", [] {
             stop_hearing(0);
             prefs.midi_route = 0;
             metronome_on_off(500, 0);
             metronome_on_off(0, 0);
             prefs.midi_route = 1;
         }},
    };
    static std::vector<std::string> logged;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(open_new_piece_window(77), 1);
        Node first = findnext_until(NOTE, piece_start[0], 0, 0);
        ASSERT_TRUE(first);
        set_xrest(first, 0);
        set_xpitch(first, 60 << 8);
        set_xlength(first, Q);
        set_xttn(first, Q);
        insertion_point = NIL;
        DialogDriver driver;
        driver.click(1);
        do_menu_item(HEAR_MENU, hear_item::HEAR, LOOP_MODE);
        ASSERT_TRUE(is_hearing());
        c.play();
        logged.clear();
        debug_sink = [](const char *line) { logged.push_back(line); };
        stop_hearing(0);
        close_view(0);
        debug_sink = nullptr;
        ASSERT_EQ(count_views(), 0);
        EXPECT_TRUE(logged.empty()) << logged[0];
        EXPECT_EQ(leaked_node_count(), 0);
        // Nothing is left for the timer task to send: it stops.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::atomic_ref<int16_t>(midi_task_record()->qType).load() != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(std::atomic_ref<int16_t>(midi_task_record()->qType).load(), 0);
    }
}

TEST_F(HearDialog, OnlyTheChosenPartsAreHeard)
{
    // The list starts with the parts whose first voice is to be heard; a
    // silent part's annotations still act, its notes do not sound.
    PieceBuilder piece;
    tone(piece.voice("Flute"), 72);
    VoiceBuilder &oboe = piece.voice("Oboe");
    set_xhear_me(oboe.vinfo(), 0);
    tone(oboe, 60);
    DialogDriver driver;
    driver.click(1);
    hear(false);
    play_out();
    EXPECT_EQ(note_ons(), (Ons{{72, 2000}}));
    EXPECT_EQ(xhear_me(oboe.vinfo()), 0u);
    EXPECT_EQ(xhear_me(piece[0].vinfo()), 1u);
}

TEST_F(HearDialog, AWallTimeBeyondTheClockIsHeldToItsRange)
{
    // At one beat a minute a long note's end lies past the 32-bit clock:
    // it is held at the top rather than wrapping to an early time.
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    ParamChar quarter = param_array[PARAM_TEMPO_QUARTER_NOTE].normal.c;
    v.node(TPARAM).with([&](Node n) { set_xtextfont(n, quarter.font); });
    v.node(PDATA);
    v.node(TEXT).with([&](Node t) {
        xtext_bytes(t)[0] = quarter.ch;
        std::memcpy(xtext_bytes(t) + 1, "=1", 2);
    });
    v.note(3).with([](Node n) {
        set_xpitch(n, 60 << 8);
        set_xlength(n, INT32_MAX);
        set_xttn(n, Q);
    });
    DialogDriver driver;
    driver.click(1);
    hear(false);
    EXPECT_EQ(note_ons(), (Ons{{60, 2000}}));
    ASSERT_EQ(playback.sounding_count, 1);
    EXPECT_EQ(playback.sounding[0].wall_end, UINT32_MAX) << "when it will be stopped";
}

TEST_F(HearDialog, HearWithoutMidiServicesRefuses)
{
    midi_driver_flags.services = false;
    hear(false);
    EXPECT_FALSE(is_hearing());
    EXPECT_TRUE(reports.contains("Sorry, your computer has no MIDI capabilities, so you cannot use Hear."));
    midi_driver_flags.services = true;
}

TEST_F(HearDialog, ChooseNotationContexts)
{
    int16_t saved_count = context_count;
    context_count = 2;
    std::strcpy(ncontext_name[1], "Score");
    std::strcpy(ncontext_name[2], "Parts");
    uint8_t chosen[MAX_CONTEXTS + 1] = {};
    {
        DialogDriver driver;
        driver.then([] { EXPECT_EQ(DialogDriver::text(3), "Print Which?"); }).click(5).click(7).click(1);
        int16_t skip = 0;
        EXPECT_TRUE(choose_contexts_dialog("Print Which?", &skip, chosen));
        EXPECT_EQ(chosen[1], 1);
        EXPECT_EQ(chosen[2], 1);
        EXPECT_EQ(skip, 1);
    }
    {
        DialogDriver driver;
        driver.click(6).click(1);
        EXPECT_FALSE(choose_contexts_dialog("Print Which?", nullptr, chosen)) << "none chosen";
    }
    {
        DialogDriver driver;
        driver.click(2);
        EXPECT_FALSE(choose_contexts_dialog("Print Which?", nullptr, chosen));
    }
    context_count = 1;
    std::memset(chosen, 0, sizeof chosen);
    EXPECT_TRUE(choose_contexts_dialog("Print Which?", nullptr, chosen)) << "one context: no dialog";
    EXPECT_EQ(chosen[current_context], 1);
    context_count = saved_count;
}

} // namespace
