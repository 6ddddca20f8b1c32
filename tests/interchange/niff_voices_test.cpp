// Staves that hold two voices, through Export NIFF and Import NIFF with the
// voice mapping off (split by stem layer) and on (split by voice id): every
// note comes back (Export MIDI gives the same notes, times and lengths),
// each voice with its label and uniform stem direction, and a second round
// trip gives the piece the first gave.
#include "niff_fixture.h"
#include "niff_import_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "midi/midi_output.h"
#include "midi/performance.h"
#include "midi/playback.h"
#include "midi/smf_writer.h"
#include "shell/shell_services.h"
#include "engine/page_queries.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/part_names.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "support/piece_builder.h"

namespace {

enum : int16_t { OK_BUTTON = 1, MAP_VOICE_IDS = 4 };

// Each note Export MIDI writes, as "start pitch length" in ticks, sorted.
std::vector<std::string> midi_notes()
{
    all_notes_off(NOTES_OFF_FILE);
    hear(true);
    std::map<int, std::vector<uint32_t>> sounding; // channel * 128 + key -> starts
    std::vector<std::string> out;
    for (const MidiFileEvent &e : midi_file_events()) {
        const uint8_t *b = midi_file_event_bytes(e);
        if (e.kind != FILE_PACKET)
            continue;
        for (uint32_t at = 0; at + 3 <= e.count; at += 3) {
            const int status = b[at] & 0xF0, key = (b[at] & 15) * 128 + b[at + 1];
            if (status == 0x90 && b[at + 2] > 0) {
                sounding[key].push_back(e.tick);
            } else if ((status == 0x80 || status == 0x90) && !sounding[key].empty()) {
                const uint32_t start = sounding[key].front();
                sounding[key].erase(sounding[key].begin());
                out.push_back(std::to_string(start) + " " + std::to_string(b[at + 1]) + " " +
                              std::to_string(e.tick - start));
            }
        }
    }
    all_notes_off(NOTES_OFF_FILE);
    std::sort(out.begin(), out.end());
    return out;
}

// A voice as a round trip must keep it: its label, its uniform stem
// directions (PRINT xprintdir, "u" up, "d" down, "-" free), and per node
// the bar lines (with repeat dots and "#" when not counted), and notes and
// rests with value, step, dots, the voice chord going on ("+"), their own
// stem direction and their beam flags.
std::string voice_fields(int16_t v)
{
    std::string out = voice_label(v);
    for (Node n = piece_start[v]; n; n = next(n)) {
        std::string t;
        switch (kind(n)) {
        case ENDSYST: t = "|"; break;
        case PRINT:
            t = std::string("P") + (xsstaff(n) < 0 ? "-" : std::to_string(xsstaff(n))) +
                (xprintdir(n) == 2 ? "u" : xprintdir(n) == 1 ? "d" : "-");
            break;
        case BAR:
            t = std::string("B") + (xleftdots(n) ? ":" : "") + (xrightdots(n) ? "|:" : "") + (xunnumbered(n) ? "#" : "");
            break;
        case NOTE:
            t = (xrest(n) ? "r" : "n") + std::to_string(xlgval(n));
            if (!xrest(n))
                t += ":" + std::to_string(xmod7(n));
            t += std::string(xdots(n), '.') + (xendvcd(n) ? "" : "+");
            if (xdir(n) != 3)
                t += xdir(n) == 2 ? "^" : "v";
            if (xcbeam(n) || xebeam(n))
                t += std::string("[") + (xcbeam(n) ? "c" : "") + (xebeam(n) ? "e" : "") + "]";
            break;
        default: break;
        }
        if (!t.empty())
            out += " " + t;
    }
    return out;
}

std::vector<std::string> piece_fields()
{
    std::vector<std::string> out;
    for (int16_t v = 0; v < voice_count; ++v)
        out.push_back(voice_fields(v));
    return out;
}

void uniform(VoiceBuilder &v, int dir)
{
    set_xprintdir(findprev_until(PRINT, v.end(), 0, 0), uint32_t(dir));
}

void voice_on_part(VoiceBuilder &v, int number)
{
    set_xvoiceOnPart(v.vinfo(), uint32_t(number));
}

void part_staff(VoiceBuilder &v, int staff, int staves)
{
    Node print = findnext(PRINT, v.head());
    set_xpartstaff(print, uint32_t(staff));
    set_xpartstaves(print, uint32_t(staves));
    set_xfirst_brace(print, staves > 1 && staff == 0 ? 1 : 0);
}

void beam_on(Node n) { set_xcbeam(n, 1); }

// One flute staff whose second voice starts at bar 2 with stems down, the
// first's turning up there: a half beside a quarter rest and quarters, a
// whole beside a whole rest, eighths beamed in pairs beside a whole, then
// halves beside quarters.
void flute_with_a_second_voice(PieceBuilder &piece)
{
    VoiceBuilder &one = piece.voice("Flute");
    VoiceBuilder &two = piece.voice("Flute");
    voice_on_part(two, 1);
    set_xsstaff(findnext(PRINT, two.head()), uint32_t(-1));
    for (VoiceBuilder *v : {&one, &two})
        v->clef(TREBLE_CLEF).key({}).time(4, 4);
    one.note(3, 38).note(3, 37).note(3, 36).note(3, 35).bar();
    two.rest(1).whole_measure().bar();
    one.print(0);
    uniform(one, 2);
    two.print(0);
    uniform(two, 1);
    one.note(2, 36).note(2, 37).bar().note(1, 39).bar();
    two.rest(3).note(3, 33).note(2, 32).bar().rest(1).bar();
    one.note(4, 39).with(beam_on).note(4, 38).note(4, 37).with(beam_on).note(4, 36).note(3, 35).note(3, 35).bar();
    two.note(1, 32).bar();
    one.note(2, 36).note(2, 37).bar();
    two.note(3, 32).note(3, 33).note(3, 34).note(3, 33).bar();
}

// A choir on a grand staff in 3/4 with two sharps, its voices made as
// Start Voice makes them (soprano, tenor, alto, bass), stems uniform
// (soprano and tenor up); a start repeat not counted in bar numbering;
// notes of different lengths in the two voices of a staff, and the alto
// alone under a soprano rest.
void choir(PieceBuilder &piece)
{
    VoiceBuilder &s = piece.voice("Choir", 0);
    VoiceBuilder &t = piece.voice("Choir", 1);
    VoiceBuilder &a = piece.voice("Choir", 0);
    VoiceBuilder &b = piece.voice("Choir", 1);
    int number = 0;
    for (VoiceBuilder *v : {&s, &t, &a, &b}) {
        voice_on_part(*v, number++);
        part_staff(*v, v == &s || v == &a ? 0 : 1, 2);
        uniform(*v, v == &s || v == &t ? 2 : 1);
        v->clef(v == &s || v == &a ? TREBLE_CLEF : BASS_CLEF).key({10, 7}).with([](Node k) { set_xkey(k, 2); });
        v->time(3, 4).bar().with([](Node bar) {
            set_xrightdots(bar, 1);
            set_xunnumbered(bar, 1);
        });
    }
    s.note(2, 39).note(3, 38).bar().rest(3).note(3, 37).note(3, 38).bar().note(2, 39).dots(1).bar();
    a.note(3, 35).note(3, 36).note(3, 35).bar().note(2, 34).note(3, 35).bar().note(2, 35).dots(1).bar();
    t.note(2, 31).dots(1).bar().note(3, 30).note(3, 31).note(3, 32).bar().note(2, 31).dots(1).bar();
    b.note(3, 26).note(2, 27).bar().note(2, 25).dots(1).bar().note(2, 24).dots(1).bar();
    // F and C sharp, as the key has them.
    for (int v = 0; v < 4; ++v)
        for (Node n : piece[v].notes)
            if (!xrest(n) && (xmod7(n) % 7 == 0 || xmod7(n) % 7 == 3))
                set_xacc(n, 4);
}

// A voice, a piano on two staves and a staff of two voices below them.
void voice_piano_and_two_voices(PieceBuilder &piece)
{
    VoiceBuilder &voice = piece.voice("Voice", 0);
    VoiceBuilder &right = piece.voice("Piano", 1);
    VoiceBuilder &left = piece.voice("Piano", 2);
    VoiceBuilder &upper = piece.voice("Horns", 3);
    VoiceBuilder &lower = piece.voice("Horns", 3);
    voice_on_part(left, 1);
    part_staff(right, 0, 2);
    part_staff(left, 1, 2);
    voice_on_part(lower, 1);
    uniform(upper, 2);
    uniform(lower, 1);
    for (VoiceBuilder *v : {&voice, &right, &left, &upper, &lower})
        v->clef(v == &left ? BASS_CLEF : TREBLE_CLEF).key({}).time(4, 4);
    voice.note(2, 37).note(3, 38).note(3, 39).bar().note(1, 38).bar();
    right.note(4, 35).with(beam_on).note(4, 36).note(3, 37).note(2, 38).bar().note(2, 37).chord(2, 39).note(2, 36).bar();
    left.note(1, 24).bar().note(2, 25).note(2, 26).bar();
    upper.note(2, 37).note(2, 38).bar().note(3, 36).note(3, 37).note(2, 38).bar();
    lower.note(1, 33).bar().rest(2).note(2, 32).bar();
}

// An oboe with stems up: a half and a quarter in one chord, a quarter, then
// a second oboe voice, stems up too, whose half stands beside the first's
// quarters (the page draws one value a side, and the file has all).
void oboes_on_one_side(PieceBuilder &piece)
{
    VoiceBuilder &one = piece.voice("Oboe");
    VoiceBuilder &two = piece.voice("Oboe");
    voice_on_part(two, 1);
    uniform(one, 2);
    uniform(two, 2);
    for (VoiceBuilder *v : {&one, &two})
        v->clef(TREBLE_CLEF).key({}).time(4, 4);
    one.note(2, 35).chord(3, 37).note(3, 38).note(2, 39).bar().note(3, 38).note(3, 37).note(2, 36).bar();
    two.rest(1).bar().note(2, 33).note(2, 32).bar();
}

struct Row {
    const char *name;
    void (*build)(PieceBuilder &);
    bool map_voice_ids;
    std::vector<std::string> labels; // of the import's voices, in order
    int16_t shown;                   // a voice of the import
    std::string fields;              // and what it holds
    bool same_again = true;          // a second round trip gives the same voices
};

class NiffVoices : public NiffImportFixture {
protected:
    void build(const Row &row)
    {
        ASSERT_EQ(open_new_piece_window(), 1);
        for (int v = 0; v < voice_count; ++v)
            removevc_list(piece_start[v], NIL);
        PieceBuilder piece;
        row.build(piece);
        oldpage = -500;
        current_page = 1;
        count_pages();
        ASSERT_EQ(reformat_page(1, 0), 1);
        for (int16_t v = 0; v < voice_count; ++v) {
            set_default_performance(piece[v].notes.front(), piece[v].notes.back(), 1, 1, 42, 0);
        }
    }
    // Export NIFF of the open piece, and Import NIFF of the file.
    void round_trip(const Row &row)
    {
        reports.reports.clear();
        const std::vector<uint8_t> bytes = export_open_piece();
        close_all_views_unsaved();
        write_niff_file(bytes);
        ASSERT_EQ(open_niff(row.map_voice_ids ? std::vector<int16_t>{MAP_VOICE_IDS, OK_BUTTON}
                                              : std::vector<int16_t>{OK_BUTTON}),
                  1);
        for (const Report &r : reports.reports)
            ADD_FAILURE() << r.level << ": " << r.message;
    }
};

TEST_F(NiffVoices, EachVoiceOfAStaffComesBackWithItsNotesAndStems)
{
    const std::vector<std::string> flute = {"Flute-1", "Flute-2"};
    const std::vector<std::string> four = {"Choir-1", "Choir-2", "Choir-3", "Choir-4"};
    const std::vector<std::string> five = {"Voice", "Piano-1", "Piano-2", "Horns-1", "Horns-2"};
    const std::vector<std::string> oboes = {"Oboe-1", "Oboe-2"};
    // The flute's first voice has its stems up from the start: the file
    // draws them all up. Its second voice shows its whole rest in bar 3
    // no more: a split voice is hidden where it holds only rests beside
    // the other's notes.
    const std::string flute_1 = "Flute-1 | P0u n3:38 n3:37 n3:36 n3:35 B n2:36 n2:37 B n1:39 B n4:39[c] n4:38[e] "
                                "n4:37[c] n4:36[e] n3:35 n3:35 B n2:36 n2:37 B |";
    const std::string soprano = "Choir-1 | P0u B|:# n2:39 n3:38 B r3 n3:37 n3:38 B n2:39. B |";
    const std::string horns = "Horns-2 | P3d n1:33 B r2 n2:32 B |";
    // Two voices on one side go out with one direction: only their ids
    // tell them apart, and the second comes back with free stems.
    const std::string oboe_2 = "Oboe-2 | P-- r1 B P0- n2:33 n2:32 B |";
    const Row rows[] = {
        {"flute, mapping off", flute_with_a_second_voice, false, flute, 0, flute_1},
        {"flute, mapping on", flute_with_a_second_voice, true, flute, 0, flute_1},
        {"choir, mapping off", choir, false, four, 0, soprano},
        {"choir, mapping on", choir, true, four, 0, soprano},
        {"voice, piano and horns, mapping off", voice_piano_and_two_voices, false, five, 4, horns},
        {"voice, piano and horns, mapping on", voice_piano_and_two_voices, true, five, 4, horns},
        {"oboes, mapping on", oboes_on_one_side, true, oboes, 1, oboe_2, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(build(row));
        const std::vector<std::string> before = midi_notes();
        ASSERT_NO_FATAL_FAILURE(round_trip(row));
        EXPECT_EQ(midi_notes(), before);
        const std::vector<std::string> first = piece_fields();
        std::vector<std::string> labels;
        for (int16_t v = 0; v < voice_count; ++v)
            labels.push_back(voice_label(v));
        EXPECT_EQ(labels, row.labels);
        ASSERT_LT(row.shown, voice_count);
        EXPECT_EQ(first[size_t(row.shown)], row.fields);
        ASSERT_NO_FATAL_FAILURE(round_trip(row));
        EXPECT_EQ(midi_notes(), before);
        if (row.same_again) {
            EXPECT_EQ(piece_fields(), first);
        }
        close_all_views_unsaved();
    }
}

} // namespace
