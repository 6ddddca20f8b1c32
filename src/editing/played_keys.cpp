// Note entry from played keys: each key is spelled as a staff step and an
// accidental from the accidentals in force, the template's wanted
// accidental or the view's preferred spelling, and the chord is entered at
// the insertion point like any other new note.
#include "editing/played_keys.h"

#include <algorithm>
#include <cstring>

#include "documents/header.h"
#include "editing/editing_services.h"
#include "editing/field_assignment.h"
#include "editing/note_updates.h"
#include "editing/spelling.h"
#include "midi/midi_services.h"
#include "model/accidentals_in_force.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"


namespace {

// Turns held keys into one chord and enters it at the insertion point. add_played_notes copies
// template_note for each record, lets spell_played_key choose step, accidental and pitch where the
// record has none yet, and hands the linked nodes to replace_notes. The template's one-shot
// choices are shared state: they are read while the notes are built and cleared afterwards. The
// two palette functions at the end use the same template to change the chord of an existing note.
constexpr int16_t ADD_BUTTON = 12, GLISS_BUTTON = 11, TIE_BUTTON = 6, PAREN_BUTTON = 8, ACC_BUTTONS = 24;
constexpr int MAX_STEP = 74;

bool step_on_staff(int s) { return s >= 0 && s <= MAX_STEP; }

// Zeroing special_count marks the record as a standard note, so codes left in special_codes are
// ignored when the SPACC is built.
void take_spelling(PlayedKey *r, int step, int acc)
{
    r->step = int16_t(step);
    r->acc = int16_t(acc);
    r->special_count = 0;
}

// The spelling of spacc's note: its codes, that step and accidental.
void take_special(PlayedKey *r, Node spacc, int step, int acc)
{
    r->step = int16_t(step);
    r->acc = int16_t(acc);
    r->special_count = uint8_t(std::min<int>(xnumspacc(spacc), MAX_SPECIAL_CODES));
    for (int i = 0; i < r->special_count; ++i)
        r->special_codes[i] = uint8_t(xspacc(spacc, i));
}

// Tries the three spellings of key class p against the notes whose accidentals apply at that
// point. A standard match on the preferred spelling ends the search; otherwise a later match
// overwrites an earlier one. With no match r is left untouched, which the caller detects by acc
// still being 0.
void spell_from_measure(PlayedKey *r, int p, int base, Node at)
{
    const int preferred = std::clamp<int>(key_spelling[p], 0, 2);
    for (int j = 0; j < 3; ++j) {
        const KeySpelling &sp = key_spellings[p][j];
        const int s = sp.step + base;
        if (!step_on_staff(s))
            continue;
        Node source = accidental_source_note(int16_t(s), at);
        if (!source)
            continue;
        Node spacc = back(source);
        // A source note with an SPACC in front is matched through the natural spelling, that is by
        // its step, and its whole code list is taken over.
        if (spacc && kind(spacc) == SPACC && sp.acc == NATURAL) {
            take_special(r, spacc, s, int(xacc(source)));
        } else if (int(xacc(source)) == sp.acc) {
            take_spelling(r, s, sp.acc);
            if (j == preferred)
                return;
        }
    }
}

void special_on_black_key_alert(int16_t t)
{
    if (t)
        report_error(2, "You are adding notes with special accidentals on a transposing voice.  You should play "
                         "only those notes which, AFTER TRANSPOSITION, correspond to white keys on the keyboard.");
    else
        report_error(2, "When you add notes with special accidentals, you should play only white keys on the "
                         "music keyboard.\r\rUse black keys when you add notes with standard accidentals.");
}

// The one-shot choices of the template go after each entry, each with its
// piano-window button redrawn.
void clear_one_shot_accidental()
{
    // Pending special codes take precedence; a standard accidental is reset only when there are
    // none. Its button follows from its value: accidental 2 redraws button 26.
    if (template_spacc) {
        clear_pending_codes();
    } else if (int16_t acc = int16_t(xacc(template_note))) {
        set_xacc(template_note, 0);
        redraw_button(int16_t(ACC_BUTTONS + acc));
    }
}

void clear_one_shot_marks()
{
    clear_pending_codes();
    struct OneShot {
        uint32_t (*get)(Node);
        void (*set)(Node, uint32_t);
        int16_t button;
    };
    static const OneShot marks[] = {
        {xgliss, set_xgliss, GLISS_BUTTON},
        {xtie, set_xtie, TIE_BUTTON},
        {xparen, set_xparen, PAREN_BUTTON},
    };
    for (const OneShot &m : marks)
        if (m.get(template_note)) {
            m.set(template_note, 0);
            redraw_button(m.button);
        }
}

bool entry_allowed()
{
    // Outside recording, the insertion point must exist and be the flashing node. Disabled note
    // changes block both cases.
    const bool flashing = insertion_point && flashing_node == insertion_point;
    return (flashing || recording_running) && !note_changes_disabled();
}

void link_after(Node *first, Node *tail, Node n)
{
    if (*tail) {
        set_next(*tail, n);
        set_back(n, *tail);
    } else {
        *first = n;
    }
    *tail = n;
}

} // namespace

bool note_changes_disabled()
{
    // The context range is tested before option_word is called, so it only receives 1 to
    // MAX_CONTEXTS.
    return voice_count > 0 && current_context >= 1 && current_context <= MAX_CONTEXTS &&
           option_word(current_context, OPT_EDIT_GUARD) != 0;
}

// Sources are tried in order: special codes already in the record, the wanted accidental, the
// accidentals in force, then the preferred spelling. Without a note, or with note changes
// disabled, only the pitch is filled in; its high byte is the semitone returned.
int16_t spell_played_key(PlayedKey *r, Node at)
{
    if (!at || note_changes_disabled()) {
        r->pitch = default_key_pitch(r->key);
        return int16_t(r->pitch >> 8);
    }
    const int16_t t = keysig_toplay(at);
    const int k = r->key - t;
    // Key 61 with t 0 gives p 1 and base 35. Floor division keeps p in 0..11 below zero too: key 0
    // with t 2 gives k -2, p 10 and base -7, and step_on_staff then rejects steps that end up
    // negative.
    const int p = floor_mod(k, 12), base = floor_div(k, 12) * 7;
    const KeySpelling &plain = key_spellings[p][0];
    bool decided = false;
    if (r->special_count > 0) {
        if (plain.acc != NATURAL)
            special_on_black_key_alert(t);
        r->step = int16_t(plain.step + base);
        r->acc = NATURAL;
        decided = true;
    } else if (r->wanted_acc) {
        // If none of the three spellings has the wanted accidental on a valid step, decided stays
        // false and the measure is consulted next.
        for (const KeySpelling &sp : key_spellings[p])
            if (sp.acc == r->wanted_acc && step_on_staff(sp.step + base)) {
                take_spelling(r, sp.step + base, sp.acc);
                decided = true;
                break;
            }
    }
    if (!decided) {
        // Cleared first because a nonzero acc afterwards is the sign that the measure supplied a
        // spelling.
        r->acc = 0;
        spell_from_measure(r, p, base, at);
        decided = r->acc != 0;
    }
    if (!decided) {
        // The preferred spelling, unless its step leaves the staff range
        // (B sharp of key 0, say): then the next one that stays on it.
        const int preferred = std::clamp<int>(key_spelling[p], 0, 2);
        int j = preferred;
        // The search wraps round: preferred 2 tries 2, 0, 1. If no step fits, j keeps the
        // preferred spelling.
        for (int i = 0; i < 3; ++i)
            if (step_on_staff(key_spellings[p][(preferred + i) % 3].step + base)) {
                j = (preferred + i) % 3;
                break;
            }
        take_spelling(r, key_spellings[p][j].step + base, key_spellings[p][j].acc);
    }
    const int32_t pitch =
        compute_pitch(r->step, r->special_count, r->acc, r->special_codes, t, at);
    r->pitch = pitch_word(pitch);
    // The pitch counts two-hundredths of a semitone, so 12050 returns 60, with 50 left over for
    // the low byte of the pitch word.
    return int16_t(floor_div(pitch, 200));
}

Node add_played_notes(PlayedKey *records, int16_t count, int16_t mode, int16_t advance)
{
    if (count <= 0)
        return NIL;
    if (!recording_running)
        place_waiting_insertion_point();
    if (!entry_allowed()) {
        // A refused entry still uses up the one-shot accidental, while the tie, gliss and
        // parenthesis marks stay set.
        clear_one_shot_accidental();
        return NIL;
    }
    Node first = NIL, tail = NIL, last_note = NIL;
    for (int i = 0; i < count; ++i) {
        PlayedKey &r = records[i];
        Node n = copyOrlan(template_note);
        set_next(n, NIL);
        set_back(n, NIL);
        // Cleared on each copy and set again after the loop on the last note alone, so that all
        // the records form one chord.
        set_xendvcd(n, 0);
        set_xselected(n, 0);
        if (r.key < 0) {
            set_xrest(n, 1);
            set_xseparate(n, 1);
        } else {
            // A record that arrives with an accidental or special codes keeps the step and pitch
            // its caller gave it.
            if (r.special_count == 0 && r.acc == 0)
                spell_played_key(&r, insertion_point);
            if (r.special_count > 0) {
                // The SPACC is linked ahead of its note, the order spell_from_measure relies on
                // when it looks at the node before a source note.
                Node spacc = newOrlan(SPACC, raw_context(n));
                const int codes = std::min<int>(r.special_count, MAX_SPECIAL_CODES);
                set_xnumspacc(spacc, uint32_t(codes));
                for (int c = 0; c < codes; ++c)
                    set_xspacc(spacc, c, r.special_codes[c]);
                link_after(&first, &tail, spacc);
            }
            set_xrest(n, 0);
            set_xmod7(n, r.step);
            set_xacc(n, uint32_t(std::clamp<int>(r.acc, 0, 5)));
            set_xpitch(n, r.pitch);
            set_xaccplot(n, 0);
            set_xvolume(n, r.volume);
        }
        link_after(&first, &tail, n);
        last_note = n;
    }
    // Both clearing calls wait for the end of the loop, since every copy of template_note must
    // still carry the one-shot choices.
    clear_one_shot_accidental();
    clear_one_shot_marks();
    const int16_t add = take_piano_add_box();
    set_xendvcd(last_note, 1);
    Node first_note = first;
    // The chain may open with an SPACC, so the first NOTE is looked up separately for
    // set_dynamic_volumes.
    while (kind(first_note) != NOTE)
        first_note = next(first_note);
    start_undo_group(0);
    if (!replace_notes(first, last_note, add, mode, advance, 1))
        return NIL;
    if (mode != 2)
        set_dynamic_volumes(first_note);
    return first;
}

namespace {

int16_t chord_from_template(Node note, void (*take)(Node))
{
    if (kind(note) != NOTE)
        return 0;
    Node first = voice_chord_first(note), last = voice_chord_end(note);
    // Each NOTE of the chord is registered for undo before any change, because
    // set_default_performance is given the whole range even though take writes to one note. The
    // test against last comes after the work so that last is included.
    for (Node n = first; n; n = next(n)) {
        if (kind(n) == NOTE)
            modifyvc_with_undo(n);
        if (n == last)
            break;
    }
    take(note);
    set_default_performance(first, last, 0, 0, 42, 0);
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
    return 1;
}

} // namespace

int16_t set_value_from_template(Node note)
{
    // The lambda captures nothing, which lets it convert to the plain function pointer that
    // chord_from_template expects.
    return chord_from_template(note, [](Node n) {
        set_xlgval(n, xlgval(template_note));
        set_xdots(n, xdots(template_note));
    });
}

int16_t set_tuplet_from_template(Node note)
{
    // Both numbers of the tuplet are written together, so the note never mixes an old one with a
    // new one.
    return chord_from_template(note, [](Node n) {
        set_xtupl(n, xtupl(template_note));
        set_xintimeof(n, xintimeof(template_note));
    });
}
