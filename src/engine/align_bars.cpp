// Align Bars: every selected chord is pinned so that its bar line lands on
// a common x, or the bar lines of each system are spread evenly.
#include "engine/align_bars.h"

#include <algorithm>

#include "editing/editing_services.h"
#include "engine/staff_items.h"
#include "engine/zones.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"
#include "toolbox/controls.h"
#include "toolbox/dialog_templates.h"

namespace {

// Turns the choice made in a dialog into pins on chords. With a selection,
// check_align_bars_selection runs first and leaves in the shared state the bar positions from
// which the three aligning choices take their target. Equal spacing instead flags systems in that
// state and has equalise_bars walk the staff chains. Both routes read bar positions through
// chord_bar_x and pin with make_zone, passing the shown head x shifted by the distance the bar
// line has to travel.
enum : int16_t { ITEM_OK = 1, ITEM_CANCEL = 2, EQUAL_SPACE = 4, TOPMOST = 5, LEFTMOST = 6, RIGHTMOST = 7 };
constexpr int SYSTEMS = 64;
constexpr int16_t UNPLACED = -1000;

// The working state of one command, reset by each selection check.
struct AlignState {
    // NO_BAR_X until a selected note gives the system its bar line; later notes of that system
    // must match it.
    int16_t bar_x[SYSTEMS];
    int16_t systems;
    bool no_bar, two_bars;
    int16_t top_y, top_bar_x, left_bar_x, right_bar_x;
    int16_t target;
    // 1 while a system waits to be spread; equalise_bars clears it once one of its staves has
    // served.
    int16_t equalise[SYSTEMS];
};
// The callbacks given to for_each_selected take just a note, so their findings and their target
// travel through here.
AlignState state;

// Tested before ntdata is read for a position: a note may have no record, or one whose head x is
// still UNPLACED.
bool placed(Node note)
{
    const Node d = ntdata_of(note);
    return d && xscrhdx(d) != UNPLACED;
}

// Clamped because the result indexes arrays of SYSTEMS entries.
int16_t system_of(Node note) { return std::clamp<int16_t>(system_number(note, 1), 0, SYSTEMS - 1); }

// Gathers what the refusals and the targets need. Unplaced notes are passed over without a
// refusal; a note with no bar line, or with a second one on its system, sets its flag and stays
// out of the extremes.
int16_t check_note(Node note)
{
    if (!placed(note))
        return 0;
    const int16_t b = chord_bar_x(note);
    if (b == NO_BAR_X) {
        state.no_bar = true;
        return 0;
    }
    const int16_t s = system_of(note);
    if (state.bar_x[s] != NO_BAR_X && state.bar_x[s] != b) {
        state.two_bars = true;
        return 0;
    }
    if (state.bar_x[s] == NO_BAR_X)
        ++state.systems;
    state.bar_x[s] = b;
    const int16_t y = int16_t(xscrhdy(ntdata_of(note)));
    // The greatest y counts as topmost; on a tie the note visited earlier keeps its place.
    if (y > state.top_y) {
        state.top_y = y;
        state.top_bar_x = b;
    }
    state.left_bar_x = std::min(state.left_bar_x, b);
    state.right_bar_x = std::max(state.right_bar_x, b);
    return 0;
}

int16_t move_to_target(Node note)
{
    if (!placed(note))
        return 0;
    const int16_t b = chord_bar_x(note);
    // Head and bar line shift by the same amount: with target 300, bar at 280 and head at 295, the
    // head is pinned at 315.
    if (b != NO_BAR_X)
        make_zone(note, int16_t(state.target - b + xscrhdx(ntdata_of(note))));
    return 0;
}

int16_t flag_system(Node note)
{
    state.equalise[system_of(note)] = 1;
    return 0;
}

// Where the music of the system starts on staff p, past the start items
// before its first note f; each system takes its own, since a key or time
// signature may stand at the start of one system and not another.
int16_t start_x(int p, Node f)
{
    const SDATA *staff = &staff_data[p];
    if (Node t = findfirst(TIMESIG, f, ENDSYST))
        return int16_t(xtimex(t) + xval_int(PARAM_SPACE_GIVEN_TIME_SIG, f, staff));
    if (Node k = findfirst(KEYSIG, f, ENDSYST))
        return int16_t(xkeyx(k) + keywidth(k, f, staff));
    return int16_t(staff->notes_x - xval_int(PARAM_SPACE_LEFT_BETWEEN_BAR, f, staff));
}

// The staff chain's notes after its head, in order.
template <class Visit> void walk_chain(Node head, Visit visit)
{
    const Node hd = head ? ntdata_of(head) : NIL;
    for (Node n = hd ? xpnext(hd) : NIL; n;) {
        visit(n);
        // The link is read after the visit, so a visitor must leave n's ntdata and its forward
        // link usable.
        const Node d = ntdata_of(n);
        n = d ? xpnext(d) : NIL;
    }
}

bool measure_rest(Node n)
{
    const Node d = ntdata_of(n);
    return xrest(n) && d && (xrestchar(d) == 1 || xrestchar(d) == 2);
}

} // namespace

// Starting from the chord's first note gives its notes one common answer. equalise_bars depends on
// this: further notes of a chord repeat the previous x and are not counted as new bars.
int16_t chord_bar_x(Node note)
{
    // Back to the chord's first note: the note after the previous chord's
    // last, or the first after the chain's head.
    Node first = note;
    for (;;) {
        const Node d = ntdata_of(first);
        const Node p = d ? xpback(d) : NIL;
        const Node pd = p ? ntdata_of(p) : NIL;
        // The chain's head is recognised by its missing back link and is not taken for a note of
        // the chord.
        if (!pd || xendscd(pd) || !xpback(pd))
            break;
        first = p;
    }
    for (Node n = first; n;) {
        const Node bar = findfirst(BAR, n, ENDSYST);
        // A BAR without a shown x does not end the search; another note of the chord may have a
        // placed one.
        if (bar && xscrbarx(bar) != NO_BAR_X)
            return int16_t(xscrbarx(bar));
        const Node d = ntdata_of(n);
        if (!d || xendscd(d))
            break;
        n = xpnext(d);
    }
    return NO_BAR_X;
}

int16_t check_align_bars_selection()
{
    std::fill(std::begin(state.bar_x), std::end(state.bar_x), NO_BAR_X);
    state.systems = 0;
    state.no_bar = state.two_bars = false;
    state.top_y = -30000;
    state.top_bar_x = NO_BAR_X;
    state.left_bar_x = 30000;
    state.right_bar_x = -30000;
    for_each_selected(check_note);
    const char *refusal = nullptr;
    // Order matters: two bar lines chosen on a single system are refused for the lack of a second
    // system, not as two bars.
    if (state.no_bar)
        refusal = "Some of your selected notes are not preceded by bar lines, so Align Bars cannot be used.";
    else if (state.systems < 2)
        refusal = "You must select notes from several systems to align bar lines!";
    else if (state.two_bars)
        refusal = "You have selected two different bar lines on one system!  You must select only one bar line per "
                  "system for Align Bars.";
    if (refusal) {
        report_error(2, "%s", refusal);
        return 0;
    }
    return 1;
}

void equalise_bars()
{
    for (int p = 0; p < pstaves && p < MAX_STAVES; ++p) {
        const Node head = staff_data[p].ppnt[0];
        Node f = NIL;
        walk_chain(head, [&](Node n) {
            if (!f)
                f = n;
        });
        if (!f)
            continue;
        const int16_t s = system_of(f);
        if (!state.equalise[s])
            continue;
        // The chords that start a new bar x after the first chord.
        int bars = 1;
        bool has_measure_rest = false;
        bool first_chord = true;
        int16_t prev = NO_BAR_X;
        walk_chain(head, [&](Node n) {
            has_measure_rest |= measure_rest(n);
            const int16_t b = chord_bar_x(n);
            if (!first_chord && b != prev && b != NO_BAR_X)
                ++bars;
            first_chord = false;
            prev = b;
        });
        // The flag stays set here, so a later staff of the same system can still serve.
        if (bars < 2 || has_measure_rest)
            continue;
        // Cleared before pinning so that the system's other staves do not spread it again.
        state.equalise[s] = 0;
        const int16_t x0 = start_x(p, f);
        const int width = system_right_x(int16_t(p)) - x0;
        int k = 0;
        first_chord = true;
        prev = NO_BAR_X;
        walk_chain(head, [&](Node n) {
            const int16_t b = chord_bar_x(n);
            // The same test as in the counting walk, which keeps k below bars.
            const bool fresh = !first_chord && b != prev && b != NO_BAR_X;
            first_chord = false;
            prev = b;
            if (!fresh || !placed(n))
                return;
            ++k;
            // Measured from x0 each time, so rounding does not add up. With x0 100, width 400 and
            // 4 bars, the targets are 200, 300 and 400; the system's right edge at 500 gets no
            // pin.
            const int16_t target = int16_t(x0 + k * width / bars);
            make_zone(n, int16_t(target - b + xscrhdx(ntdata_of(n))));
        });
    }
}

void align_bars()
{
    if (PARTIALLY_FORMATTED) {
        report_error(2, "Align Bar can only be used after the screen is up to date (after the cursor returns to "
                        "normal).");
        return;
    }
    const bool selected = group_selected != 0;
    // Runs before the dialog opens, so even equal spacing is refused when the selection fails the
    // check.
    if (selected && !check_align_bars_selection())
        return;
    save_cursor();
    set_cursor(ARROW_CURSOR);
    DialogPtr d = GetNewDialog(ALIGN_BARS_DIALOG, nullptr, nullptr);
    if (!d) {
        restore_cursor();
        return;
    }
    int16_t choice = selected ? TOPMOST : EQUAL_SPACE;
    auto mark = [&] {
        for (int16_t item = EQUAL_SPACE; item <= RIGHTMOST; ++item)
            SetCtlValue(ControlHandle(get_item_handle(d, item)), item == choice);
    };
    // Without a selection no bar positions were gathered, so the aligning choices are disabled and
    // equal spacing stays the default.
    for (int16_t item = TOPMOST; item <= RIGHTMOST; ++item)
        enable_item(d, item, selected);
    mark();
    DrawDialog(d);
    bool ok = false;
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == ITEM_CANCEL)
            break;
        if (item == ITEM_OK) {
            ok = true;
            break;
        }
        if (item >= EQUAL_SPACE && item <= RIGHTMOST) {
            choice = item;
            mark();
        } else {
            report_error(2, "Unexpected item returned from bar align dialog");
        }
    }
    DisposeDialog(d);
    restore_cursor();
    if (!ok)
        return;
    if (choice == EQUAL_SPACE) {
        // Without a selection every system is flagged; otherwise flag_system marks those holding a
        // selected note.
        std::fill(std::begin(state.equalise), std::end(state.equalise), int16_t(selected ? 0 : 1));
        if (selected)
            for_each_selected(flag_system);
        equalise_bars();
    } else {
        state.target = choice == TOPMOST ? state.top_bar_x : choice == LEFTMOST ? state.left_bar_x : state.right_bar_x;
        for_each_selected(move_to_target);
    }
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, current_context);
}
