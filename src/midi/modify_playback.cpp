// Modify Playback and Play Octave: hand-made changes of the performance
// data of one note at a time.
#include "midi/modify_playback.h"

#include <algorithm>
#include <climits>

#include "documents/header.h"
#include "editing/editing_services.h"
#include "model/dialog_items.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"

namespace {

// Changes the volume, pitch, length and start time of notes, one selected note per callback. A
// callback that alters a note passes over rests and other nodes, records the note for undo before
// writing, and then marks the piece changed. The template note acts as the clipboard: copying
// fills it and pasting reads it. The two dialogs borrow it to carry their value through
// for_each_selected and put its old content back. A pitch word holds the semitone in its high byte
// and two-hundredths, 0 to 199, in its low byte.
constexpr int32_t OCTAVE = 12 * 256;
constexpr int32_t SIXTEENTH = 4096;

bool sounding(Node note) { return note && kind(note) == NOTE && !xrest(note); }

void changed() { set_OrlanDirty_and_PARTIALLY_FORMATTED(0, LAYOUT_UNTOUCHED, 0); }

// The pitch word as semitone and fraction, moved by delta two-hundredths.
void move_pitch(Node note, int32_t delta)
{
    modifyvc_with_undo(note);
    // The sum may leave 0..199; set_note_pitch carries it. 60.00 lowered by 10 two-hundredths
    // arrives as semitone 60, fraction -10, and becomes semitone 59, fraction 190.
    set_note_pitch(note, int32_t(xpitch(note)) >> 8, int32_t(xpitch(note) & 0xFF) + delta);
    changed();
}

int16_t move_octave(Node note, int32_t delta)
{
    int32_t pitch = int32_t(xpitch(note));
    // A move that would leave the range is refused, not clamped, so the interval stays a true
    // octave. 29440 is semitone 115 * 256, hence a note at 115 or above does not go up.
    if (!sounding(note) || (delta < 0 ? pitch <= OCTAVE : pitch >= 29440))
        return 0;
    modifyvc_with_undo(note);
    // Twelve whole semitones leave the low byte as it is, so the fraction needs no carry here.
    set_xpitch(note, uint32_t(pitch + delta));
    changed();
    return 0;
}

int16_t move_volume(Node note, int32_t delta)
{
    if (!sounding(note))
        return 0;
    modifyvc_with_undo(note);
    set_note_volume(note, int32_t(xvolume(note)) + delta);
    changed();
    return 0;
}

// The nearest note before the chord: the previous chord's end.
Node previous_chord_end(Node chord_first)
{
    // The list runs through a chord before the next one starts, so the first note met going back
    // is the last of the previous chord. NIL means the chord opens the piece.
    for (Node n = back(chord_first); n; n = back(n))
        if (is_note(n))
            return n;
    return NIL;
}

} // namespace

// Writes without an undo record; the caller must have made one.
void set_note_volume(Node note, int32_t volume)
{
    // Clamped while still signed: a step below 0 would otherwise turn into a huge unsigned volume.
    set_xvolume(note, uint32_t(std::clamp(volume, 0, 200)));
    set_xmodvol(note, 1);
}

void set_note_pitch(Node note, int32_t semitone, int32_t fraction)
{
    // Floor division: a fraction below 0 borrows from the semitone.
    semitone += fraction >= 0 ? fraction / 200 : -((199 - fraction) / 200);
    // Repeats the carry from the still unchanged fraction, so the semitone has to be adjusted
    // first. For -10 the carry is -(209 / 200) = -1 and the fraction becomes 190; for 250 it is 1
    // and 50 remains.
    fraction -= (fraction >= 0 ? fraction / 200 : -((199 - fraction) / 200)) * 200;
    // Past either end the whole pitch sticks to the limit, fraction included: 127 with 199, or 0
    // with 0.
    if (semitone > 127) {
        semitone = 127;
        fraction = 199;
    } else if (semitone < 0) {
        semitone = 0;
        fraction = 0;
    }
    set_xpitch(note, uint32_t(semitone * 256 + fraction));
    set_xmodpitch(note, 1);
}

void change_note_length(Node note, int16_t direction)
{
    // Longer multiplies by this ratio and Shorter divides by it, so the two nearly undo each
    // other. With a step of 10, 1000 goes to 1100 and back to 1000, but 999 goes to 1098 and back
    // to 998, as divisions drop the remainder. The products are 64-bit because a long note times
    // the step can exceed 32 bits.
    const int64_t step = 100 + perform_word(PERF_LENGTH_STEP);
    int64_t length = xlength(note);
    length = direction < 0 ? length * 100 / step : length * step / 100;
    set_xlength(note, int32_t(std::clamp<int64_t>(length, 0, INT32_MAX)));
}

// The time to the next chord stands in xttn of a chord's last note. Moving a chord therefore
// shifts ticks between the previous chord's gap and its own; their sum stays, and so do the times
// of all other chords. Both limits are checked before anything is recorded, so a refused move
// leaves no undo entry.
int16_t shift_note_start(Node note, int16_t direction)
{
    const int16_t step = perform_word(PERF_START_STEP);
    // Ticks, positive for later. A step of 10 gives 40960 / 100 = 409; gaps of 4096 and 4096
    // become 4505 and 3687.
    const int32_t d = direction * step * SIXTEENTH / 100;
    Node end = voice_chord_end(note);
    // At least one tick must remain, so two chords cannot fall on the same time.
    if (int64_t(xttn(end)) - d <= 0) {
        report_error(2,
                     "This note cannot be %hd%% of a sixteenth later because that would make it start after the "
                     "next note!",
                     step);
        return 0;
    }
    Node prev = previous_chord_end(voice_chord_first(note));
    if (!prev) {
        report_error(2, "The first note in the piece cannot be changed to start earlier or later.");
        return 0;
    }
    if (int64_t(xttn(prev)) + d <= 0) {
        report_error(2,
                     "This note can't be %hd%% of a sixteenth earlier because that would make it start before the "
                     "previous note!",
                     step);
        return 0;
    }
    modifyvc_with_undo(prev);
    set_xttn(prev, xttn(prev) + d);
    modifyvc_with_undo(end);
    set_xttn(end, xttn(end) - d);
    changed();
    return 1;
}

int16_t play_octave_lower(Node note) { return move_octave(note, -OCTAVE); }
int16_t play_octave_higher(Node note) { return move_octave(note, OCTAVE); }
int16_t softer_note(Node note) { return move_volume(note, -perform_word(PERF_VOLUME_STEP)); }
int16_t louder_note(Node note) { return move_volume(note, perform_word(PERF_VOLUME_STEP)); }

int16_t copy_note_volume(Node note)
{
    if (sounding(note))
        set_xvolume(template_note, xvolume(note));
    return 0;
}

// Passed as a difference so that the paste shares the undo, clamping and marking of move_volume:
// 120 pasted on 100 is a change of +20.
int16_t paste_note_volume(Node note) { return move_volume(note, int32_t(xvolume(template_note)) - int32_t(xvolume(note))); }

int16_t lower_note_pitch(Node note)
{
    if (sounding(note))
        move_pitch(note, -perform_word(PERF_PITCH_STEP));
    return 0;
}

int16_t raise_note_pitch(Node note)
{
    if (sounding(note))
        move_pitch(note, perform_word(PERF_PITCH_STEP));
    return 0;
}

int16_t copy_note_pitch(Node note)
{
    if (sounding(note))
        set_xpitch(template_note, xpitch(note));
    return 0;
}

int16_t paste_note_pitch(Node note)
{
    if (!sounding(note))
        return 0;
    modifyvc_with_undo(note);
    // The template holds a complete pitch word, so it is copied as it stands, with no carry.
    set_xpitch(note, xpitch(template_note));
    set_xmodpitch(note, 1);
    changed();
    return 0;
}

int16_t shorter_note(Node note)
{
    if (!sounding(note))
        return 0;
    modifyvc_with_undo(note);
    change_note_length(note, -1);
    changed();
    return 0;
}

int16_t longer_note(Node note)
{
    if (!sounding(note))
        return 0;
    modifyvc_with_undo(note);
    change_note_length(note, 1);
    changed();
    return 0;
}

namespace {

// A chord moves once however many of its notes are selected: by its last
// selected note.
bool moves_its_chord(Node note)
{
    if (kind(note) != NOTE)
        return false;
    // Looks from this note to the chord's end for another selected one, stepping over nodes that
    // are not notes. With the first two notes of three selected, the first finds the second and
    // declines; the second finds none and moves the chord. Otherwise the chord would shift twice.
    for (Node n = note; n && !xendvcd(n);) {
        n = next(n);
        while (n && kind(n) != NOTE)
            n = next(n);
        if (n && xselected(n))
            return false;
    }
    return true;
}

} // namespace

int16_t earlier_note(Node note) { return moves_its_chord(note) ? shift_note_start(note, -1) : 0; }
int16_t later_note(Node note) { return moves_its_chord(note) ? shift_note_start(note, 1) : 0; }

namespace {

// The template note carries the value from the dialog to the notes; the
// first selected note that sounds gives the value the dialog starts from.
bool first_taken = false;

int16_t copy_first_volume(Node note)
{
    if (!first_taken && sounding(note)) {
        copy_note_volume(note);
        first_taken = true;
    }
    return 0;
}

int16_t copy_first_pitch(Node note)
{
    if (!first_taken && sounding(note)) {
        copy_note_pitch(note);
        first_taken = true;
    }
    return 0;
}

} // namespace

void level_dialog()
{
    const uint32_t kept = xvolume(template_note);
    // Cleared before the pass, or the dialog would start from an earlier selection's value. When
    // no selected note sounds, the template's own value is shown.
    first_taken = false;
    for_each_selected(copy_first_volume);
    double percent = 0;
    // Volume bytes run 0 to 200, two to a percent.
    if (float_number_dialog("Set percent volume (0-100):", xvolume(template_note) / 2.0, 0, 100, &percent) ==
        NUMBER_OK) {
        // Adding 0.5 rounds to the nearest step: 45.3 percent gives 91.1, stored as 91.
        set_xvolume(template_note, uint32_t(std::clamp(int32_t(2 * percent + 0.5), 0, 200)));
        for_each_selected(paste_note_volume);
    }
    // Runs after Cancel as well as OK, so a volume copied earlier can still be pasted.
    set_xvolume(template_note, kept);
}

void pitch_dialog()
{
    const uint32_t kept = xpitch(template_note);
    first_taken = false;
    for_each_selected(copy_first_pitch);
    const uint32_t word = xpitch(template_note);
    double value = 0;
    if (float_number_dialog("Set Pitch (60.00 is middle C):", (word >> 8) + (word & 0xFF) / 200.0, 0, 100,
                            &value) == NUMBER_OK) {
        // The small addition keeps a typed 61.5 from reading as 61.499...
        const double v = value + 0.0025;
        // 0.0025 is half of a two-hundredth, so the value is rounded to the nearest one. Typed
        // 61.5 becomes 61.5025: 61 * 256 + 12300 % 200 = 15716, semitone 61 with fraction 100.
        set_xpitch(template_note, uint32_t(int32_t(v) * 256 + int32_t(200 * v) % 200));
        for_each_selected(paste_note_pitch);
    }
    set_xpitch(template_note, kept);
}
