// The piano window's keyboard: where each key lies, the marks of held keys,
// the rest key, and the table of keys held for the next chord.
#include "midi/piano_window.h"

#include <algorithm>

#include "documents/header.h"
#include "editing/editing_services.h"
#include "editing/selection.h"
#include "editing/spelling.h"
#include "engine/param_draw.h"
#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "toolbox/port_paint.h"

// Maps window points to key numbers, paints the keyboard, and collects keys into the shared held
// table until they are entered as one chord. Held keys store sounding numbers with the octave
// shift already added, and drawing subtracts the shift again to find the key on screen. Marks on
// keys are exclusive-or paint, so each mark needs a matching second call to remove it, or a full
// repaint. Entering a chord silences the notes, removes the marks, passes the table on and empties
// it.
PianoState piano;
// Called through a pointer so that another routine can receive the chord; a null result counts as
// nothing entered.
Node (*enter_played_chord)(PlayedKey *, int16_t, int16_t, int16_t) = add_played_notes;

namespace {

// Left edges within an octave: white keys 9 apart, black keys between them.
constexpr int16_t key_offset[12] = {0, 6, 9, 17, 18, 27, 33, 36, 43, 45, 53, 54};
constexpr bool is_black[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
constexpr int16_t white_semitone[7] = {0, 2, 4, 5, 7, 9, 11};
// Black keys by their hit ranges (offsets within the octave, y above 14).
struct BlackHit {
    int16_t from, to, semitone;
};
// Both ends are inclusive, so each range is one pixel wider than the five-pixel key drawn.
constexpr BlackHit black_hits[] = {{6, 11, 1}, {17, 22, 3}, {33, 38, 6}, {43, 48, 8}, {53, 58, 10}};

constexpr int16_t REST_STRIP_TOP = 26, REST_STRIP_BOTTOM = 31;
// The rest key takes the area right of the keyboard up to the window's edge.
constexpr int16_t REST_AREA_WIDTH = PIANO_WIDTH - KEYBOARD_RIGHT;
constexpr int16_t QUARTER_REST_PARAM = 53;

// Painting the same rectangle twice restores the pixels, which is how a key mark is taken off.
void invert(const Rect &r)
{
    PenState saved;
    GetPenState(&saved);
    PenPat(black);
    PenMode(patXor);
    PaintRect(&r);
    SetPenState(&saved);
}

struct VoicePlayback {
    int mode, channel, count;
};
// Only pitch bend mode spreads over several channels: the low four bits give the count, and 0
// becomes 1.
VoicePlayback voice_playback()
{
    int mode = current_voice_synth;
    int count = mode == PITCH_BEND ? std::max(current_voice_monochans & 15, 1) : 1;
    return {mode, current_voice_channel & 15, count};
}

// Looking at the first entry is enough, because add_held_note refuses a rest once any key is held.
bool rest_held() { return piano.held_count > 0 && piano.held[0].key == REST_KEY; }

} // namespace

bool piano_key_at_point(int16_t x, int16_t y, int16_t *key)
{
    const int16_t right = KEYBOARD_RIGHT;
    bool strip = y >= REST_STRIP_TOP && y <= REST_STRIP_BOTTOM && x >= KEYBOARD_LEFT && x < right + REST_AREA_WIDTH;
    bool area = y >= 0 && y < 32 && x >= right && x < right + REST_AREA_WIDTH;
    // Tested before the keys, so row 26, which both ranges cover, belongs to the rest.
    if (strip || area) {
        *key = REST_KEY;
        return true;
    }
    if (y < 0 || y >= 27 || x < KEYBOARD_LEFT || x >= right)
        return false;
    int16_t octave = int16_t((x - KEYBOARD_ORIGIN) / OCTAVE_WIDTH);
    int16_t offset = int16_t((x - KEYBOARD_ORIGIN) % OCTAVE_WIDTH);
    // Offset 20 gives 20 / 9 = 2, semitone 4; above y 14 the black range 17 to 22 then changes it
    // to 3. The cap at 6 keeps the index inside the table.
    int16_t semitone = white_semitone[std::min(offset / 9, 6)];
    if (y < 14)
        for (const BlackHit &b : black_hits)
            if (offset >= b.from && offset <= b.to)
                semitone = b.semitone;
    // Clamped first to the drawn keys, then again after the shift, so the reported key stays
    // within 1 to 125.
    int k = std::clamp(octave * 12 + semitone, int(LOWEST_KEY), int(HIGHEST_KEY));
    *key = int16_t(std::clamp(k + piano.octave_shift, 1, 125));
    return true;
}

// For the rest key, on picks the fill. For other keys it is ignored and each call toggles the
// mark, so calls must pair up.
void draw_piano_key(int16_t key, bool on)
{
    if (!PianoWindow)
        return;
    GrafPtr saved;
    use_piano_port(&saved);
    if (key == REST_KEY) {
        const int16_t right = KEYBOARD_RIGHT;
        // The strip's last row is the top edge of the button boxes.
        Rect strip{KEYBOARD_LEFT, REST_STRIP_TOP, int16_t(right + REST_AREA_WIDTH), REST_STRIP_BOTTOM};
        Rect area{right, 0, int16_t(right + REST_AREA_WIDTH), REST_STRIP_TOP};
        int16_t fill = on ? gray : dkGray;
        __FillRect(&strip, fill);
        __FillRect(&area, fill);
        PenNormal();
        MoveTo(KEYBOARD_LEFT, 26);
        LineTo(KEYBOARD_LEFT, 30);
        Rect box{int16_t(right + 4), 5, int16_t(right + 12), 23};
        EraseRect(&box);
        MoveTo(int16_t(right + 4), 18);
        pDrawChar(QUARTER_REST_PARAM, NIL, nullptr, AT_OWN_SIZE);
    } else {
        // With a shift of 12, sounding key 60 is marked on drawn key 48; a key that falls outside
        // the drawn range gets no mark.
        int k = key - piano.octave_shift;
        if (k >= LOWEST_KEY && k <= HIGHEST_KEY) {
            int16_t x = int16_t(KEYBOARD_ORIGIN + OCTAVE_WIDTH * (k / 12) + key_offset[k % 12]);
            if (is_black[k % 12])
                invert({int16_t(x + 1), 1, int16_t(x + 4), 6});
            else
                invert({int16_t(x + 2), 14, int16_t(x + 8), 24});
        }
    }
    port_changed(PianoWindow);
    SetPort(saved);
}

void draw_keyboard_octave(int16_t x, int16_t from, int16_t to)
{
    PenNormal();
    for (int s = from; s <= to; ++s)
        if (!is_black[s]) {
            Rect r{int16_t(x + key_offset[s]), 0, int16_t(x + key_offset[s] + 10), 27};
            EraseRect(&r);
            __FrameRect(&r);
        }
    // Black keys come second because they overlap the white boxes, whose erasing would wipe them
    // out.
    for (int s = from; s <= to; ++s)
        if (is_black[s]) {
            Rect r{int16_t(x + key_offset[s]), 0, int16_t(x + key_offset[s] + 5), 13};
            PaintRect(&r);
        }
}

void draw_piano_keyboard()
{
    if (!PianoWindow)
        return;
    GrafPtr saved;
    use_piano_port(&saved);
    // The partial octaves at both ends make the range 21 (12 + 9) to 108 (9 * 12), 88 keys in all.
    draw_keyboard_octave(KEYBOARD_ORIGIN + OCTAVE_WIDTH, 9, 11);
    for (int16_t octave = 2; octave <= 8; ++octave)
        draw_keyboard_octave(int16_t(KEYBOARD_ORIGIN + OCTAVE_WIDTH * octave), 0, 11);
    draw_keyboard_octave(KEYBOARD_ORIGIN + OCTAVE_WIDTH * 9, 0, 0);
    draw_piano_key(REST_KEY, rest_held());
    // The octave that sounds as octave 5 (middle C's) is marked below it.
    int16_t octave = int16_t(5 - piano.octave_shift / 12);
    int16_t x = int16_t(KEYBOARD_ORIGIN + OCTAVE_WIDTH * octave);
    // Painted after the rest strip, whose fill covers these rows. A shift of 12 puts the mark
    // under drawn octave 4.
    Rect mark{int16_t(x + 16), 28, int16_t(x + 23), 30};
    __FillRect(&mark, white);
    port_changed(PianoWindow);
    SetPort(saved);
}

void redraw_piano_keyboard()
{
    draw_piano_keyboard();
    // The fresh keyboard has no key marks, so one toggle each sets them; the rest key was already
    // drawn in its held state.
    for (int i = 0; i < piano.held_count; ++i)
        if (piano.held[i].key != REST_KEY)
            draw_piano_key(piano.held[i].key, true);
}

void invalidate_piano_keyboard()
{
    if (PianoWindow)
        PianoWindow->updatePending = 1;
}

void add_held_note(int16_t key, bool echo)
{
    if (key == REST_KEY && piano.held_count > 0)
        return;
    if (piano.held_count >= MAX_HELD_KEYS)
        return;
    // A repeated key must return before the drawing below, or the second toggle would remove its
    // mark.
    for (int i = 0; i < piano.held_count; ++i)
        if (piano.held[i].key == key)
            return;
    draw_piano_key(key, true);
    PlayedKey &r = piano.held[piano.held_count++];
    r = PlayedKey{};
    r.key = key;
    if (template_spacc && apply_pending_code()) {
        r.special_count = uint8_t(std::min<int>(xnumspacc(template_spacc), MAX_SPECIAL_CODES));
        for (int i = 0; i < r.special_count; ++i)
            r.special_codes[i] = uint8_t(xspacc(template_spacc, i));
    } else {
        r.wanted_acc = int16_t(xacc(template_note));
    }
    r.volume = uint8_t(xvolume(template_note));
    if (key == REST_KEY)
        return;
    // Spelling from the music needs an insertion point and a flashing note; otherwise the key gets
    // its default pitch.
    if (insertion_point && flashing_node && !note_changes_disabled())
        spell_played_key(&r, insertion_point);
    else
        r.pitch = default_key_pitch(key);
    // Comes after the spelling because the note is sounded from the pitch just stored.
    if (echo) {
        VoicePlayback v = voice_playback();
        note_on(r.pitch, r.volume, v.mode, v.channel, v.count, midi_clock_now(), false);
    }
}

void highlight_held_keys(bool on)
{
    for (int i = 0; i < piano.held_count; ++i)
        draw_piano_key(piano.held[i].key, on);
}

// Returns true only when the chord was entered; the held table is emptied either way.
bool enter_held_chord()
{
    // Notes off and unmarking come before the rest substitution below, which overwrites the first
    // key and its pitch.
    VoicePlayback v = voice_playback();
    for (int i = 0; i < piano.held_count; ++i)
        if (piano.held[i].key != REST_KEY)
            note_off(piano.held[i].pitch, v.mode, v.channel, v.count, midi_clock_now(), false);
    highlight_held_keys(false);
    int16_t count = piano.held_count;
    if (count == 3 && current_context >= 1 && current_context <= MAX_CONTEXTS &&
        option_word(current_context, OPT_THREE_KEYS_REST) != 0) {
        int16_t low = piano.held[0].key, high = low;
        for (int i = 0; i < 3; ++i) {
            low = std::min(low, piano.held[i].key);
            high = std::max(high, piano.held[i].key);
        }
        // Held keys are distinct, so three of them spanning two semitones are neighbours: 60, 61
        // and 62 become a single rest.
        if (low != REST_KEY && high == low + 2) {
            PlayedKey rest = piano.held[0];
            rest.key = REST_KEY;
            rest.pitch = 0;
            piano.held[0] = rest;
            count = 1;
        }
    }
    bool entered = false;
    if (count > 0 && enter_played_chord(piano.held, count, 1, 0)) {
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
        entered = true;
    }
    piano.held_count = 0;
    piano.shift_chord = 0;
    return entered;
}
