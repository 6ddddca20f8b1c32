// The enabling rules of the menus that work on the selected notes: Note
// with Tablature String, Stem with Modify Slur and Modify Tie, and Hear
// with Modify Playback, Keyboard Shift and the MIDI device menus. Two tests
// recur: G, a range of notes in music mode, and R, the insertion point is a
// rest.
#include "shell/menu_enabling_rules.h"

#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/navigation.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/event_loop.h"

namespace {

struct NoteTests {
    bool G, QI, R;
    Node ip; // the insertion point when Q and I, else NIL
};

NoteTests note_tests(const MenuInputs &in)
{
    const bool QI = in.Q && in.I;
    const Node ip = QI ? insertion_point : NIL;
    return {in.B && in.M && in.GN, QI, ip && xrest(ip), ip};
}

// Whether the insertion point has a note of its voice before it (or after
// it) on the shown page.
bool note_beside(Node ip, bool after)
{
    for (Node n = after ? next(ip) : back(ip); n; n = after ? next(n) : back(n)) {
        if (kind(n) == NOTE)
            return true;
        if (kind(n) == ENDSYST && (after ? xendpage(n) != 0 : n == page_start[xvoice(ip)]))
            return false;
    }
    return false;
}

bool on_tablature_staff(Node note)
{
    Node data = ntdata_of(note);
    return data && (xtabtyp(data) == 1 || xtabtyp(data) == 2);
}

// An eighth, or a triplet quarter.
bool is_eighth(Node note)
{
    return (xlgval(note) == 4 && xtupl(note) == 1) || (xlgval(note) == 3 && xtupl(note) == 3);
}

} // namespace

void note_items(WantedItems &w, const MenuInputs &in)
{
    const auto [G, QI, R, ip] = note_tests(in);
    const bool L = in.L;
    auto &n = w[NOTE_MENU];
    n[note_item::PREVIOUS] = key_permissions.left = ip && note_beside(ip, false);
    n[note_item::NEXT] = key_permissions.right = ip && note_beside(ip, true);
    n[note_item::SHOW_ACCIDENTAL] = (G || (QI && !R)) && !L;
    n[note_item::DEFAULT_ACCIDENTALS] = (G || (in.B && !group_selected && !in.D)) && !L;
    n[note_item::SPECIAL_ACCIDENTALS] = (G || in.Q) && !L;
    n[note_item::TRANSPOSE] = (G || (QI && in.N)) && !L;
    n[note_item::NOTEHEAD_COLOR] = G || (QI && in.N);
    n[note_item::TABLATURE_STRING] = n[note_item::TABLATURE_THUMB] =
        (G || (QI && in.N && !R && on_tablature_staff(ip))) && !L;
    n[note_item::HIDE_TUPLET] = G || (ip && xtupl(ip) != 1);
    n[note_item::HIDE_REST] = n[note_item::DONT_COMBINE_REST] = (G || (QI && R)) && !L;
    n[note_item::CHORD_DRAG] = in.Q;
    n[note_item::INTERNAL_FIELDS] = QI && !L;

    // Higher, Lower and Default move to the next higher string, the next
    // lower one and back to the default one.
    const int16_t directions[] = {1, -1, 0};
    for (int16_t item = tabstring_item::HIGHER; item <= tabstring_item::DEFAULT; ++item) {
        int16_t delta = 0;
        w[TABSTRING_MENU][item] = n[note_item::TABLATURE_STRING] &&
                                   (in.GN || (ip && can_move_to_tab_string(ip, directions[item - 1], &delta)));
    }
}

void stem_items(WantedItems &w, const MenuInputs &in)
{
    const auto [G, QI, R, ip] = note_tests(in);
    const bool L = in.L;
    auto &s = w[STEM_MENU];
    for (int16_t item : {stem_item::UP, stem_item::DOWN, stem_item::CONTINUE_BEAM, stem_item::END_BEAM,
                         stem_item::CONTINUE_SUBBEAM, stem_item::END_SUBBEAM, stem_item::DEFAULT_BEAMING,
                         stem_item::TREMOLO_BEAM})
        s[item] = (G || QI) && !L;
    s[stem_item::NO_STEM] = s[stem_item::BETWEEN_STAVES] = G || (QI && !R && !L);
    // Only a grace note can show a slashed stem.
    s[stem_item::SLASHED] = (G || (QI && !R && xgrace(ip))) && !L;
    s[stem_item::BEAMING_RULE] = QI && in.N && !L;
    const Node point = in.I && !group_selected ? insertion_point : NIL;
    s[stem_item::SWING_EIGHTH_BEAM] = (G || (in.B && point && is_eighth(point))) && !L;
    if (in.shift)
        set_text(STEM_MENU, stem_item::SWING_EIGHTH_BEAM, "Swing All Eighths");
    s[stem_item::MODIFY_SLUR] = G || (QI && xslur(ip) && !L);
    s[stem_item::MODIFY_TIE] = G || (QI && xtie(ip) && !L);
    enable_all(w, SLUR_MENU, s[stem_item::MODIFY_SLUR]);
    enable_all(w, TIE_MENU, s[stem_item::MODIFY_TIE]);
}

void hear_items(WantedItems &w, const MenuInputs &in)
{
    const auto [G, QI, R, ip] = note_tests(in);
    const bool L = in.L;
    auto &h = w[HEAR_MENU];
    h[hear_item::HEAR] = QI;
    h[hear_item::TUNING] = h[hear_item::DYNAMIC_LEVELS] = h[hear_item::DEFAULT_PLAYBACK] =
        in.B && !in.GN && !in.GA && !in.D && !L;
    h[hear_item::MODIFY_PLAYBACK] = h[hear_item::RECOMPUTE_PLAYBACK] = h[hear_item::OCTAVE_HIGHER] =
        h[hear_item::OCTAVE_LOWER] = G || (QI && !R && !L);
    if (in.shift)
        set_text(HEAR_MENU, hear_item::RECOMPUTE_PLAYBACK, "Recompute All Playback...");
    enable_all(w, MODIFY_MENU, (G || (QI && !R)) && !L);
    // The keyboard and the devices can be set with no piece open.
    const bool devices = !in.S && (in.E || in.V);
    h[hear_item::KEYBOARD_SHIFT] = h[hear_item::MIDI_INPUT] = h[hear_item::MIDI_OUTPUT] = devices;
    for (int16_t menu : {SHIFT_MENU, MIDI_INPUT_MENU, MIDI_OUTPUT_MENU})
        enable_all(w, menu, devices);
}
