// The playback engine's file pass, event by event, for small pieces built in
// code, and a live run under a fake clock. Times are ticks in the file pass
// (quarter note 16384) and ms live. Velocity 0x3f is volume 100.
#include "file_capture.h"
#include "midi_capture.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"

#include <cstring>
#include <string>
#include <vector>

#include "midi/param_anno.h"
#include "midi/playback.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/params_services.h"

namespace {

using Events = std::vector<std::string>;

constexpr int32_t Q = 16384;

class Playback : public MidiOutputTest {
protected:
    void SetUp() override
    {
        MidiOutputTest::SetUp();
        refill_param_table();
        file_events().clear();
    }
    void TearDown() override
    {
        stop_hearing(1);
        set_playback_clock(nullptr);
        MidiOutputTest::TearDown();
    }

    static Events file_pass()
    {
        all_notes_off(NOTES_OFF_FILE);
        file_events().clear();
        hear(true);
        return file_events();
    }

    // A note of the given key, played for `length` ticks, the next one
    // `ttn` ticks later.
    static Node tone(VoiceBuilder &v, int key, int32_t length = Q, int32_t ttn = Q)
    {
        v.note(3).with([&](Node n) {
            set_xpitch(n, uint32_t(key << 8));
            set_xlength(n, length);
            set_xttn(n, ttn);
        });
        return v.last();
    }

    // A text annotation (TPARAM, PDATA, TEXT nodes) in font `font`. Each "|"
    // starts a style run that continues the text (a TPARAM without PDATA),
    // as cut and paste leaves one.
    static Node text(VoiceBuilder &v, const std::string &s, int16_t font = 0)
    {
        v.node(TPARAM).with([&](Node n) { set_xtextfont(n, font); });
        Node head = v.last();
        v.node(PDATA);
        for (size_t from = 0;;) {
            const size_t bar = s.find('|', from);
            const std::string piece = s.substr(from, bar == std::string::npos ? bar : bar - from);
            for (size_t at = 0; at < piece.size() || at == 0; at += 21) {
                v.node(TEXT);
                std::string part = piece.substr(at, 21);
                std::memcpy(xtext_bytes(v.last()), part.data(), part.size());
            }
            if (bar == std::string::npos)
                return head;
            v.node(TPARAM).with([&](Node n) {
                set_xtextfont(n, font);
                set_xadjacent(n, 1);
            });
            from = bar + 1;
        }
    }

    // A text that begins with the glyph of a character parameter.
    static Node glyph_text(VoiceBuilder &v, int16_t param, const std::string &rest = "")
    {
        ParamChar c = param_array[param].normal.c;
        return text(v, std::string(1, char(c.ch)) + rest, c.font);
    }

    static Node bar(VoiceBuilder &v, const std::function<void(Node)> &change = {})
    {
        v.bar();
        if (change)
            change(v.last());
        return v.last();
    }
};

TEST_F(Playback, OneNoteIsANoteOnAndANoteOffItsLengthLater)
{
    PieceBuilder piece;
    tone(piece.voice(), 60, 1000, Q);
    EXPECT_EQ(file_pass(), (Events{"0: 90 3c 3f", "1000: 90 3c 00"}));
    EXPECT_FALSE(is_hearing()) << "the file pass never plays";
}

TEST_F(Playback, RepeatWithFirstAndSecondEndings)
{
    // A | (first ending) B :| (second ending) D. The end-repeat bar jumps
    // back to the piece's first note on its first arrival; the first-ending
    // bar, met the second time, jumps to the bar whose goto type is 2.
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    tone(v, 60);
    bar(v, [](Node b) { set_xgoto_type(b, 1); });
    tone(v, 62);
    bar(v, [](Node b) {
        set_xleftdots(b, 1);
        set_xgoto_type(b, 2);
    });
    tone(v, 65);
    EXPECT_EQ(file_pass(), (Events{"0: 90 3c 3f", "16384: 90 3c 00", "16384: 90 3e 3f", "32768: 90 3e 00",
                                   "32768: 90 3c 3f", "49152: 90 3c 00", "49152: 90 41 3f", "65536: 90 41 00"}));
}

TEST_F(Playback, JumpsThatFindNoPlaceAreSkipped)
{
    // A jump to a bar number past the end, and a first ending with no second
    // ending after it: the music goes on past both.
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    tone(v, 60);
    bar(v, [](Node b) {
        set_xgoto_type(b, 3);
        set_xgoto_bar(b, 99);
    });
    tone(v, 62);
    bar(v, [](Node b) { set_xgoto_type(b, 1); });
    tone(v, 64);
    Events events = file_pass();
    EXPECT_EQ(events.size(), 6u);
    EXPECT_EQ(events.back(), "49152: 90 40 00");
}

TEST_F(Playback, PassCountsStopAtTheTopOfTheirByte)
{
    // A go-to bar that fires on the first arrival must not fire again after
    // 255 more: the count stays at 255 instead of wrapping to 0.
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    Node first = tone(v, 60);
    Node b = bar(v, [](Node n) {
        set_xgoto_type(n, 3);
        set_xgoto_bar(n, 1);
    });
    tone(v, 62);
    file_pass();
    set_xhear_count(b, int32_t(int8_t(uint8_t(255))));
    playback.leading = 0;
    playback.voice[0].cursor = first;
    follow_repeats();
    EXPECT_EQ(uint8_t(xhear_count(b)), 255);
    EXPECT_EQ(playback.voice[0].cursor, first) << "no jump";
}

TEST_F(Playback, TiesAndBends)
{
    struct Case {
        const char *name;
        std::function<void(VoiceBuilder &)> build;
        Events expected;
    };
    const Case cases[] = {
        {"a tie sounds as one note, stopped at the end of the second",
         [](VoiceBuilder &v) {
             set_xtie(tone(v, 60), 1);
             tone(v, 60);
         },
         {"0: 90 3c 3f", "32768: 90 3c 00"}},
        // Bend from 60 to 62 over 100 ticks in 5 steps of 20: units of 4095
        // a semitone, a = 60 x 4095, b = 62 x 4095, increment 8190 / 5 =
        // 1638, starting from 8192: 9830 (66 4c), 11468 (4c 59), 13106
        // (32 66), 14744 (18 73), 16382 (7e 7f). The partner continues the
        // note; the next plain note first resets the bend.
        {"a bend tie bends every 20 ticks and is reset before a plain note",
         [](VoiceBuilder &v) {
             Node n = tone(v, 60, 100, 100);
             set_xtie(n, 1);
             set_xbendtie(n, 1);
             tone(v, 62, 100, 100);
             tone(v, 60, 100, 100);
         },
         {"0: 90 3c 3f", "0: e0 66 4c", "20: e0 4c 59", "40: e0 32 66", "60: e0 18 73", "80: e0 7e 7f",
          "200: 90 3c 00", "200: e0 00 40", "200: 90 3c 3f", "300: 90 3c 00"}},
        // 60 to 67 is seven semitones: the wheel's top is reached long
        // before, and every value is held to 16383.
        {"a bend past the wheel's range is held to its top",
         [](VoiceBuilder &v) {
             Node n = tone(v, 60, 40, 40);
             set_xtie(n, 1);
             set_xbendtie(n, 1);
             tone(v, 67, 40, 40);
         },
         {"0: 90 3c 3f", "0: e0 7f 7f", "20: e0 7f 7f", "80: 90 3c 00"}},
        // 60 x 256 to 64 x 256: four notes of 100 ticks on keys 60..63; the
        // entry of the gliding note stops key 60 once more at its end.
        {"a glissando plays the semitones between, in equal lengths",
         [](VoiceBuilder &v) {
             set_xgliss(tone(v, 60, 400, 400), 1);
             tone(v, 64, 100, 100);
         },
         {"0: 90 3c 3f", "100: 90 3c 00", "100: 90 3d 3f", "200: 90 3d 00", "200: 90 3e 3f", "300: 90 3e 00",
          "300: 90 3f 3f", "400: 90 3f 00", "400: 90 3c 00", "400: 90 40 3f", "500: 90 40 00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PieceBuilder piece;
        c.build(piece.voice());
        EXPECT_EQ(file_pass(), c.expected);
    }
}

TEST_F(Playback, NotesBeyondTwentyAtOnceAreDropped)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    for (int i = 0; i < 21; ++i) {
        (i ? v.chord(3) : v.note(3)).with([&](Node n) {
            set_xpitch(n, uint32_t((40 + i) << 8));
            set_xlength(n, Q);
            set_xttn(n, i == 20 ? Q : 0);
        });
    }
    int ons = 0;
    for (const std::string &e : file_pass())
        ons += e.rfind("0: 90", 0) == 0 && e.substr(e.size() - 2) != "00";
    EXPECT_EQ(ons, 20);
}

TEST_F(Playback, TempoMarksSetTheRate)
{
    EXPECT_NEAR(tempo_to_rate(60, 3, 0, 1.0), 16.384, 1e-9);
    EXPECT_NEAR(tempo_to_rate(90, 3, 0, 1.0), 24.576, 1e-9);
    EXPECT_NEAR(tempo_to_rate(60, 3, 0, 0.5), 8.192, 1e-9) << "50 %";
    EXPECT_NEAR(tempo_to_rate(60, 3, 1, 1.0), 24.576, 1e-9) << "dotted quarter";
    EXPECT_NEAR(tempo_to_rate(60, 2, 2, 1.0), 32.768 * 1.75, 1e-9) << "double-dotted half";

    struct Case {
        std::string rest;
        const char *tempo;
    };
    const Case cases[] = {
        {"=90", "tempo 24.576"},
        {" = 90 ", "tempo 24.576"},
        {"=1.5", "tempo 0.410"},
        {"=99999999999", "tempo 2730.667"}, // held to 10000 beats a minute
        // A point before any digit is no decimal point; the 5 after it is
        // read as 5 beats a minute.
        {"=.5", "tempo 1.365"},
        {"=x", nullptr}, // no number at all
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rest);
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        glyph_text(v, PARAM_TEMPO_QUARTER_NOTE, c.rest);
        tone(v, 60);
        Events events = file_pass();
        if (c.tempo) {
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events[0], c.tempo);
        } else {
            EXPECT_EQ(events[0], "text " + std::string(1, char(param_array[PARAM_TEMPO_QUARTER_NOTE].normal.c.ch)) +
                                     c.rest);
        }
    }
}

TEST_F(Playback, AnnotationsSendTheirMessages)
{
    struct Case {
        const char *name;
        std::vector<std::string> texts; // before one note of key 60
        int16_t mode;
        Events expected;
    };
    const Case cases[] = {
        {"program 1 and 128", {"program 1", "program 128"}, 0,
         {"0: c0 00", "0: c0 7f", "0: 90 3c 3f", "16384: 90 3c 00"}},
        {"programs outside 1..128 and out-of-range data send nothing",
         {"program 0", "program 129", "control 7 128", "control 128 1", "pressure 200", "midi 90 3c 100",
          "programme 5"},
         0,
         {"text program 0", "text program 129", "text control 7 128", "text control 128 1", "text pressure 200",
          "text midi 90 3c 100", "text programme 5", "0: 90 3c 3f", "16384: 90 3c 00"}},
        // The file pass places a message at its annotation's tick: the
        // offset only shifts live playback.
        {"five raw bytes with a time offset, no channel applied",
         {"channel 3", "midi 90 3e 40 80 3e time 10"},
         0,
         {"text channel 3", "0: 90 3e 40 80 3e", "0: 92 3c 3f", "16384: 92 3c 00"}},
        {"control and pressure on the voice's channel",
         {"control 7 100", "pressure 20"},
         0,
         {"0: b0 07 64", "0: d0 14", "0: 90 3c 3f", "16384: 90 3c 00"}},
        {"channel 17 is ignored", {"channel 17", "program 2"}, 0, {"text channel 17", "0: c0 01", "0: 90 3c 3f", "16384: 90 3c 00"}},
        // The last legal value of each range and the first outside it.
        {"channel 16 is the last", {"channel 16", "program 2"}, 0, {"text channel 16", "0: cf 01", "0: 9f 3c 3f", "16384: 9f 3c 00"}},
        {"channel 0 is ignored", {"channel 0", "program 2"}, 0, {"text channel 0", "0: c0 01", "0: 90 3c 3f", "16384: 90 3c 00"}},
        {"data bytes of 127 send, 128 does not", {"control 127 127", "pressure 127", "pressure 128"}, 0,
         {"0: b0 7f 7f", "0: d0 7f", "text pressure 128", "0: 90 3c 3f", "16384: 90 3c 00"}},
        {"note 127 remaps key 60", {"note 127"}, 0, {"text note 127", "0: 90 7f 3f", "16384: 90 7f 00"}},
        {"note 128 is ignored", {"note 128"}, 0, {"text note 128", "0: 90 3c 3f", "16384: 90 3c 00"}},
        {"note 64 remaps key 60", {"note 64"}, 0, {"text note 64", "0: 90 40 3f", "16384: 90 40 00"}},
        {"a silent voice's annotations still send", {"program 5"}, PITCH_SILENT, {"0: c0 04"}},
        // The head holds the first part only; the rest is in the runs after it.
        {"texts of several pieces are read whole", {"control 7 |100", "midi 90 3e| 40| time 10"}, 0,
         {"0: b0 07 64", "0: 90 3e 40", "0: 90 3c 3f", "16384: 90 3c 00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        set_xmidisynth(v.vinfo(), c.mode);
        for (const std::string &t : c.texts)
            text(v, t);
        tone(v, 60);
        EXPECT_EQ(file_pass(), c.expected);
    }
}

TEST_F(Playback, ARemapLastsForTheRestOfThePlayback)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    text(v, "note 64");
    tone(v, 60);
    tone(v, 62);
    tone(v, 60);
    EXPECT_EQ(file_pass(), (Events{"text note 64", "0: 90 40 3f", "16384: 90 40 00", "16384: 90 3e 3f", "32768: 90 3e 00",
                                   "32768: 90 40 3f", "49152: 90 40 00"}));
}

TEST_F(Playback, PitchBendVoicesSendToEachOfTheirChannels)
{
    // Two channels from channel 4: the status rises by one for each, except
    // for raw bytes.
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    set_xmidisynth(v.vinfo(), PITCH_BEND);
    set_xmidichan(v.vinfo(), 4);
    set_xmonochans(v.vinfo(), 2);
    text(v, "program 3");
    text(v, "midi f8");
    Events events = file_pass();
    EXPECT_EQ(events, (Events{"0: c4 02", "0: c5 02", "0: f8", "0: f8"}));
}

TEST_F(Playback, PedalMarksAndTimeSignatures)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(3, 4);
    glyph_text(v, PARAM_PEDAL_MARKING_PED);
    tone(v, 60);
    glyph_text(v, PARAM_PEDAL_UP_MARKING);
    tone(v, 62);
    EXPECT_EQ(file_pass(), (Events{"timesig 3/4", "0: b0 40 7f", "0: 90 3c 3f", "16384: 90 3c 00", "16384: b0 40 00",
                                   "16384: 90 3e 3f", "32768: 90 3e 00"}));
}

TEST_F(Playback, VoicesMeetInTimeOrder)
{
    // Voice 1 is the leading voice; voice 0's half note spans two of its
    // quarters.
    PieceBuilder piece;
    tone(piece.voice(), 48, 2 * Q, 2 * Q);
    VoiceBuilder &upper = piece.voice();
    tone(upper, 72);
    tone(upper, 74);
    EXPECT_EQ(file_pass(), (Events{"0: 90 30 3f", "0: 90 48 3f", "16384: 90 48 00", "16384: 90 4a 3f",
                                   "32768: 90 30 00", "32768: 90 4a 00"}));
}

TEST_F(Playback, LiveRunQueuesTheFileEventsTwoSecondsAhead)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    text(v, "program 9");
    // 0x4000 ticks: one second at quarter = 60.
    text(v, "midi f8 time 4000");
    tone(v, 60, 8192, Q);
    tone(v, 64, Q, Q);
    static uint32_t fake_now;
    // Far ahead of the real clock, so the running task sends nothing yet.
    fake_now = midi_clock_now() + 3'600'000;
    const uint32_t start = fake_now;
    set_playback_clock([] { return fake_now; });
    ASSERT_TRUE(start_test_frame());
    DialogDriver driver;
    driver.click(1);
    hear(false);
    ASSERT_TRUE(is_hearing());
    // Quarter = 60: 16384 ticks a second.
    fake_now += 1000;
    EXPECT_EQ(play_music(0, 0), 1u);
    fake_now += 5000;
    play_music(0, 0);
    EXPECT_FALSE(is_hearing()) << "ended with the last note";
    struct Expected {
        uint8_t op;
        uint32_t at;
        int key;
    };
    // Tick t is queued at start + 2000 + t / 16.384; the program 1 ms ahead
    // of the note at its tick, the raw byte its offset later; the stop-all
    // at the end's poll + 2000.
    const Expected expected[] = {
        {SEND_MIDI, start + 1999, 0},   {START_NOTE, start + 2000, 60}, {STOP_NOTE, start + 2500, 60},
        {SEND_MIDI, start + 2999, 0},   {START_NOTE, start + 3000, 64}, {STOP_NOTE, start + 4000, 64},
        {STOP_ALL_NOTES, start + 8000, 0},
    };
    std::vector<Node> queued = future_queue_nodes();
    ASSERT_EQ(queued.size(), std::size(expected));
    for (size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(xplay_operation(queued[i]), expected[i].op);
        EXPECT_EQ(xplay_time(queued[i]), expected[i].at);
        if (expected[i].key) {
            EXPECT_EQ(xplay_pitch(queued[i]) >> 8, uint32_t(expected[i].key));
        }
    }
    EXPECT_EQ(xplay_midi(queued[0], 0), 0xC0);
    EXPECT_EQ(xplay_midi(queued[0], 1), 8);
    EXPECT_EQ(xplay_midi(queued[3], 0), 0xF8);
}

TEST_F(Playback, ParamNodesBecomeTextAndComeBack)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    // The small variant of parameter 12 and the normal one of parameter 5.
    auto param = [&](int16_t index, bool small, int16_t stsize) {
        v.node(PARAM).with([&](Node p) {
            set_xparam_index(p, index);
            set_xparam_small(p, small);
            set_xparam_stsize(p, stsize);
            const ParamEntry &e = param_array[index];
            ParamValue value = small ? e.cue : e.normal;
            std::memcpy(xparam_value_bytes(p), value.bytes, sizeof value.bytes);
        });
        return v.last();
    };
    // Parameter 12 has no small variant: its text is written all the same,
    // and read back it is refused; the small variant of the character pair
    // 25 and the normal integer or coordinate 5 come back as they were.
    ASSERT_FALSE(param_type_is_pair(param_array[12].type));
    ASSERT_TRUE(param_type_is_pair(param_array[25].type));
    Node p12 = param(12, true, 500);
    Node p25 = param(25, true, 500);
    Node p5 = param(5, false, 400);
    Node note = tone(v, 60);
    std::vector<std::vector<uint8_t>> before;
    for (Node p : {p25, p5})
        before.emplace_back(xparam_value_bytes(p), xparam_value_bytes(p) + 10);

    char text12[256], text25[256], text5[256];
    param_anno_text(p12, text12, sizeof text12);
    param_anno_text(p25, text25, sizeof text25);
    param_anno_text(p5, text5, sizeof text5);
    EXPECT_EQ(std::string(text12).substr(0, 12), "param {-12:5");
    EXPECT_EQ(std::string(text25).substr(0, 12), "param {-25:5");
    EXPECT_EQ(std::string(text5).substr(0, 12), "param {005:4");

    format_param_anno(note);
    std::vector<std::string> texts;
    for (Node n = piece_start[0]; n != note; n = next(n))
        if (raw_kind(n) == TPARAM) {
            char t[256];
            collect_anno_text(n, t, sizeof t);
            texts.push_back(t);
            EXPECT_TRUE(xhidden(n));
            EXPECT_EQ(is_param_anno(n), ANNO_PARAM);
        }
    EXPECT_EQ(texts, (std::vector<std::string>{text12, text25, text5}));

    parse_param_anno(note);
    std::vector<Node> params;
    for (Node n = piece_start[0]; n != note; n = next(n))
        if (raw_kind(n) == PARAM)
            params.push_back(n);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(xparam_index(params[0]), 25);
    EXPECT_TRUE(xparam_small(params[0]));
    EXPECT_EQ(xparam_stsize(params[0]), 500);
    EXPECT_EQ(xparam_index(params[1]), 5);
    EXPECT_FALSE(xparam_small(params[1]));
    EXPECT_EQ(xparam_stsize(params[1]), 400);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::vector<uint8_t>(xparam_value_bytes(params[i]), xparam_value_bytes(params[i]) + 10), before[i])
            << i;
}

TEST_F(Playback, MidiNodesBecomeText)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    auto midi = [&](std::initializer_list<uint8_t> bytes, int32_t time) {
        v.node(MIDI).with([&](Node m) {
            int i = 0;
            for (uint8_t b : bytes)
                set_xmidi(m, i++, b);
            set_xmidibytes(m, uint32_t(bytes.size()));
            set_xmiditime(m, time);
        });
    };
    midi({0xC2, 4}, 0);
    midi({0xB0, 7, 100}, 0x10);
    midi({0xD1, 0x20}, 0);
    midi({0xC0, 0x80}, 0);
    midi({0xF0, 0x43, 0xF7}, 0);
    Node note = tone(v, 60);
    format_midi_anno(piece_start[0]);
    std::vector<std::string> texts;
    std::vector<int> ys;
    for (Node n = piece_start[0]; n != note; n = next(n)) {
        EXPECT_NE(raw_kind(n), MIDI);
        if (raw_kind(n) == TPARAM) {
            char t[256];
            collect_anno_text(n, t, sizeof t);
            texts.push_back(t);
            ys.push_back(xtexty(n));
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"program 5", "control 7 100 time 0010", "pressure 32", "midi c0 80",
                                               "midi f0 43 f7"}));
    ASSERT_EQ(ys.size(), 5u);
    EXPECT_EQ(ys[0], 120);
    EXPECT_GT(ys[1], ys[0]) << "one under the other";
}

} // namespace
