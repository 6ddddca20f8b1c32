// Chord symbols transposed with the notes they stand before: the root
// letter and its accidental, and the bass note after a "/", keep their
// case and move by the step between the tonics of the two keys.
#include <algorithm>
#include <vector>

#include "editing/key_signature.h"
#include "editing/signatures.h"
#include "editing/spelling.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/params_services.h"

namespace {

// The accidental code is added to the base, so codes 1 to 5 select parameters 584..588 or 25..29.
// Reading a symbol accepts either set; writing one takes its character from the 583 set.
constexpr int16_t TEXT_FONT_ACCIDENTAL = 583; // + code 1..5
constexpr int16_t MUSIC_FONT_ACCIDENTAL = 24; // + code 1..5

// One character of an annotation's text with the run that styles it.
struct Place {
    Node run, text;
    int index;
};

uint8_t char_at(const Place &p) { return uint8_t(xtext(p.text, p.index)); }

// Flattens the annotation into one list so that a name can be parsed across run boundaries. An
// adjacent TPARAM becomes the style of what follows, PDATA is passed over, and another kind, or a
// TPARAM that is not adjacent, ends the annotation. The places go stale when their text node is
// shifted or removed.
std::vector<Place> characters(Node head)
{
    std::vector<Place> out;
    Node run = head;
    for (Node n = next(head); n; n = next(n)) {
        const int k = raw_kind(n);
        if (k == PDATA)
            continue;
        if (k == TPARAM && xadjacent(n)) {
            run = n;
            continue;
        }
        if (k != TEXT)
            break;
        for (int i = 0; i < xtext_count && xtext(n, i); ++i)
            out.push_back({run, n, i});
    }
    return out;
}

// The accidental code (1..5) a character stands for, 0 for none.
int16_t accidental_of(const Place &p, Node note)
{
    for (int16_t code = DOUBLE_FLAT; code <= DOUBLE_SHARP; ++code)
        for (int16_t base : {TEXT_FONT_ACCIDENTAL, MUSIC_FONT_ACCIDENTAL}) {
            const ParamChar &c = xval(int16_t(base + code), note, nullptr)->c;
            // The font has to match too, since the same character code in another font may be an
            // ordinary letter.
            if (c.ch == char_at(p) && c.font == int16_t(xtextfont(p.run)))
                return code;
        }
    return 0;
}

// A note name: its letter and accidental (at: -1 when none is written).
struct Name {
    // Both letter and acc_at are indices into the list from characters(), not into a text node.
    size_t letter;
    int step, acc = NATURAL;
    long acc_at = -1;
};

// Skips spaces before the letter and between it and its accidental. On false, at the end of the
// text or at a character outside A to G, step is still unset and name must not be used.
bool parse_name(const std::vector<Place> &s, size_t i, Node note, Name *name)
{
    while (i < s.size() && char_at(s[i]) == ' ')
        ++i;
    if (i >= s.size())
        return false;
    const int c = char_at(s[i]);
    const int letter = c >= 'a' && c <= 'g' ? c - 'a' : c >= 'A' && c <= 'G' ? c - 'A' : -1;
    if (letter < 0)
        return false;
    name->letter = i;
    // Steps count from C: C gives (2 + 5) % 7 = 0 and G gives (6 + 5) % 7 = 4.
    name->step = (letter + 5) % 7; // A is step 5
    size_t j = i + 1;
    while (j < s.size() && char_at(s[j]) == ' ')
        ++j;
    if (j < s.size())
        if (int16_t code = accidental_of(s[j], note)) {
            name->acc = code;
            name->acc_at = long(j);
        }
    return true;
}

// Holds when the text node directly follows its run, no second text node comes after it, and its
// second character is NUL.
bool only_text_of_run(const Place &p)
{
    Node before = back(p.text), after = next(p.text);
    return before == p.run && (!after || raw_kind(after) != TEXT) && xtext(p.text, 1) == 0;
}

// A continuation run that holds nothing else goes together with its character, so no empty run
// stays behind. Otherwise the later characters move down one, which makes places after p in the
// same text node stale.
void remove_char(const Place &p)
{
    if (only_text_of_run(p) && xadjacent(p.run)) {
        removevc_with_undo(p.text);
        removevc_with_undo(p.run);
        return;
    }
    modifyvc_with_undo(p.text);
    for (int i = p.index; i + 1 < xtext_count; ++i)
        set_xtext(p.text, i, xtext(p.text, i + 1));
    set_xtext(p.text, xtext_count - 1, 0);
}

void style_run(Node run, const ParamChar &c)
{
    set_xtextfont(run, c.font);
    set_xcharset(run, c.charset);
}

// A continuation run copied from run, holding the given characters.
Node new_run_after(Node place, Node run, const uint8_t *chars, int count)
{
    Node r = copyOrlan(run);
    // The copy continues the annotation, so it must not be taken for the head of another chord
    // symbol.
    set_xadjacent(r, 1);
    set_xchordsym(r, 0);
    Node t = newOrlan(TEXT, raw_context(run));
    // Copies at most xtext_count - 1 characters, leaving the last slot for the NUL.
    for (int i = 0; i < count && i < xtext_count - 1; ++i)
        set_xtext(t, i, chars[i]);
    insertvc_with_undo(r, place);
    insertvc_with_undo(t, r);
    return r;
}

// A new accidental straight after the letter, in a run of its own.
void insert_accidental(const Place &letter, const ParamChar &c)
{
    uint8_t rest[xtext_count] = {};
    int count = 0;
    for (int i = letter.index + 1; i < xtext_count && xtext(letter.text, i); ++i)
        rest[count++] = uint8_t(xtext(letter.text, i));
    if (count) {
        modifyvc_with_undo(letter.text);
        for (int i = letter.index + 1; i < xtext_count; ++i)
            set_xtext(letter.text, i, 0);
        // The remainder goes in before the accidental does: both are inserted at the same place,
        // so the later one lands in front. "Cm7" becomes the runs "C", accidental, "m7".
        new_run_after(letter.text, letter.run, rest, count);
    }
    const uint8_t ch = c.ch;
    Node run = new_run_after(letter.text, letter.run, &ch, 1);
    style_run(run, c);
}

void transpose_name(const std::vector<Place> &s, const Name &name, Node old_key, Node new_key, Node note)
{
    const int to = name.step + key_change_steps(old_key, new_key, TRANSPOSE_NEAREST);
    // The name keeps its deviation from the key. For E moved from C major to D major, the step
    // goes from 2 to 3, and the new key's sharp on F turns the natural into a sharp.
    int acc = name.acc + key_accidental_on(new_key, int16_t(to)) - key_accidental_on(old_key, int16_t(name.step));
    int step = floor_mod(to, 7);
    // No code exists beyond a double accidental, so the pitch is respelled from its semitone: F
    // with three sharps is 5 + 3 = 8, looked up as pitch class 8. The clamp keeps the spelling
    // choice within 0..2.
    if (acc < DOUBLE_FLAT || acc > DOUBLE_SHARP) {
        const int pc = floor_mod(mod7_acc_to_semitone(int16_t(step), NATURAL, 0) + acc - NATURAL, 12);
        const KeySpelling &k = key_spellings[pc][std::clamp<int>(key_spelling[pc], 0, 2)];
        step = floor_mod(k.step, 7);
        acc = k.acc;
    }
    const Place &letter = s[name.letter];
    const bool lower = char_at(letter) >= 'a';
    if (name.acc_at >= 0) {
        const Place &p = s[size_t(name.acc_at)];
        if (acc == NATURAL) {
            remove_char(p);
        } else {
            const ParamChar &c = xval(int16_t(TEXT_FONT_ACCIDENTAL + acc), note, nullptr)->c;
            modifyvc_with_undo(p.text);
            set_xtext(p.text, p.index, c.ch);
            // A run's font applies to every character in it, so the style changes only when the
            // accidental has a continuation run to itself.
            if (only_text_of_run(p) && xadjacent(p.run)) {
                modifyvc_with_undo(p.run);
                style_run(p.run, c);
            }
        }
    } else if (acc != NATURAL) {
        insert_accidental(letter, xval(int16_t(TEXT_FONT_ACCIDENTAL + acc), note, nullptr)->c);
    }
    // The letter stands before its accidental, so its index is still right after the removal or
    // insertion above.
    modifyvc_with_undo(letter.text);
    set_xtext(letter.text, letter.index, uint32_t("CDEFGAB"[step] + (lower ? 'a' - 'A' : 0)));
}

void transpose_symbol(Node head, Node old_key, Node new_key, Node note)
{
    const std::vector<Place> s = characters(head);
    Name root, bass;
    if (!parse_name(s, 0, note, &root))
        return;
    // The search for the bass starts behind the root and its accidental: in "F#m7/C#" it starts at
    // index 2, finds the slash at 4 and parses from 5. In "C6/9" no letter follows the slash, so
    // the root alone moves.
    size_t after = size_t(std::max<long>(root.acc_at, long(root.letter))) + 1;
    while (after < s.size() && char_at(s[after]) != '/')
        ++after;
    // The bass first: changes there leave the root's places as they are.
    if (after < s.size() && parse_name(s, after + 1, note, &bass))
        transpose_name(s, bass, old_key, new_key, note);
    transpose_name(s, root, old_key, new_key, note);
}

} // namespace

void transpose_chord_symbols(Node note, Node old_key, Node new_key)
{
    // Heads are gathered before anything changes, because transposing inserts and removes nodes in
    // the list being walked. The heads themselves survive, as remove_char drops adjacent runs
    // only.
    std::vector<Node> heads;
    for (Node p = back(note); p && raw_kind(p) != NOTE && raw_kind(p) != ENDSYST; p = back(p))
        if (raw_kind(p) == TPARAM && !xadjacent(p) && xchordsym(p))
            heads.push_back(p);
    for (Node head : heads)
        transpose_symbol(head, old_key, new_key, note);
}
