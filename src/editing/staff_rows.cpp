// The staff rows of the Parts and Voices dialog: one VOICES record per
// row, in a separate list in row order, and the text each row shows.
#include "editing/editing_services.h"
#include "editing/parts_voices.h"

#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/navigation.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

enum : int16_t { STEMS_DOWN = 1, STEMS_UP = 2 };

// Only up and down are uniform directions; a stored 0 leaves stems free
// just as 3 does.
bool uniform_stems(Node print) { return print && (xprintdir(print) == STEMS_DOWN || xprintdir(print) == STEMS_UP); }

struct RowPlan {
    Node print = NIL; // the PRINT of the row's first voice: the row's settings
    std::vector<int16_t> voices;
};

bool prints(Node print) { return print && xsstaff(print) >= 0; }

// Puts the voice on row index (made when missing); a full row passes the
// voice to a new row right after it.
void place(std::vector<RowPlan> &rows, size_t index, int16_t voice, Node print)
{
    // Growing the list up to index may leave rows without voices in between; build_staff_rows
    // passes over those.
    if (rows.size() <= index)
        rows.resize(index + 1);
    if (rows[index].voices.size() >= size_t(xventry_count)) {
        rows.insert(rows.begin() + std::ptrdiff_t(index) + 1, RowPlan{});
        ++index;
    }
    // The first voice placed settles the row's settings; later ones only join its list.
    RowPlan &row = rows[index];
    if (row.voices.empty())
        row.print = print;
    row.voices.push_back(voice);
}

// Makes the VOICES record of one planned row. An entry holds the voice from bit 2 up and stems-up
// in bit 0, so voice 5 with stems up is 5 * 4 + 1 = 21. Without a PRINT the row gets size 50 and
// five lines.
Node make_row(const RowPlan &plan, const std::vector<Node> &voice_prints)
{
    Node row = newOrlan(VOICES, 0);
    Node p = plan.print;
    set_xvsize(row, p ? xstaffsize(p) : int16_t(50));
    set_xvlines(row, p ? uint32_t(std::clamp<int>(xslines(p), 0, 12)) : 5u);
    set_xvtype(row, p ? xtablature(p) : 0u);
    set_xvprint(row, prints(p) ? 1u : 0u);
    set_xvuniform(row, uniform_stems(p) ? 1u : 0u);
    int count = 0;
    for (int16_t v : plan.voices) {
        Node vp = voice_prints[size_t(v)];
        // A voice without a PRINT takes its stem direction from its place: the first in the row
        // up, the others down.
        bool up = vp ? xprintdir(vp) == STEMS_UP : count == 0;
        set_xventry(row, count++, uint8_t(v << 2 | (up ? 1 : 0)));
    }
    set_xvcount(row, uint32_t(count));
    return row;
}

} // namespace

// Writes the row's label and its voices, separated by commas. The text is emptied first, so a NIL
// row leaves an empty string, and a long row is cut to the capacity.
void staff_list_row(Node staff, char *text, size_t capacity)
{
    if (!text || capacity == 0)
        return;
    text[0] = '\0';
    if (!staff)
        return;
    std::string row;
    if (xvprint(staff)) {
        int number = 1;
        // Only printing rows count: if the second of three rows does not print, the third is shown
        // as staff 2.
        for (Node r = back(staff); r; r = back(r))
            number += xvprint(r);
        row = "Staff " + std::to_string(number) + ":  ";
    } else {
        row = "Staff -:  ";
    }
    int count = xvcount(staff) < xventry_count ? xvcount(staff) : xventry_count;
    for (int i = 0; i < count; ++i) {
        if (i)
            row += ',';
        row += voice_label(int16_t(xventry(staff, i) >> 2));
    }
    std::snprintf(text, capacity, "%s", row.c_str());
}

namespace {
// The place the rows were built for, kept as system and time rather than as a node, so that the
// voice nodes can be looked up again later.
int16_t arrangement_system = 0;
int32_t arrangement_time = 0;
} // namespace

void remember_arrangement_time(Node at)
{
    arrangement_system = at ? system_number(at, 0) : int16_t(0);
    arrangement_time = at ? find_time_in_system(at) : 0;
}

// Needs a place set by remember_arrangement_time. Run it before voice_print_in_force, which reads
// time_nodes.
void voice_nodes_at_arrangement()
{
    nodes_at_system(arrangement_system, 0);
    nodes_at_time(arrangement_time, 1, 0);
}

// The PRINT at the voice's node itself counts; otherwise the search goes back from there. NIL for
// a voice number out of range or a voice with no node.
Node voice_print_in_force(int16_t voice)
{
    if (voice < 0 || voice >= MAX_VOICES || !time_nodes[voice])
        return NIL;
    Node node = time_nodes[voice];
    return raw_kind(node) == PRINT && kind(node) == PRINT ? node : findprev_until(PRINT, node, 0, 0);
}

// Builds the row list for the place of a node. It finds each active voice's PRINT, plans the rows
// by stored position or by staff, adds the parts that do not print, then makes the linked records.
// current receives the row of the selected voice, or the first row if no row holds it.
Node build_staff_rows(Node at, Node *current)
{
    if (current)
        *current = NIL;
    if (!at)
        return NIL;
    remember_arrangement_time(at);
    voice_nodes_at_arrangement();
    const int16_t count = std::min<int16_t>(voice_count, MAX_VOICES);
    std::vector<Node> voice_prints(size_t(std::max<int16_t>(count, 0)), NIL);
    std::vector<int16_t> active;
    for (int16_t v = 0; v < count; ++v)
        if (!voice_inactive(v) && time_nodes[v]) {
            voice_prints[size_t(v)] = voice_print_in_force(v);
            active.push_back(v);
        }

    // Stored list positions count every row, so a printing voice's lies
    // past its staff number, and no position lies past the voice count.
    bool use_positions = true;
    // One impossible position discards them all, since a mix of the two orders would not fit
    // together. With three active voices, position 4 is too far, and position 2 for a voice
    // printing on staff index 2 is too early, as that needs at least 3.
    for (int16_t v : active) {
        Node p = voice_prints[size_t(v)];
        int list = p ? xlist(p) : 0;
        if (list > 0 && (list > int(active.size()) || (prints(p) && list < xsstaff(p) + 1)))
            use_positions = false;
    }

    std::vector<RowPlan> rows;
    std::vector<int16_t> silent;
    for (int16_t v : active) {
        Node p = voice_prints[size_t(v)];
        // Stored positions count from 1 and staff indexes from 0, hence the subtraction here only.
        // A voice that does not print still gets a row if it has a usable position.
        if (use_positions && p && xlist(p) > 0)
            place(rows, size_t(xlist(p) - 1), v, p);
        else if (prints(p))
            place(rows, size_t(xsstaff(p)), v, p);
        else
            silent.push_back(v);
    }
    // A part that prints nowhere is listed once, by its first voice, on a
    // row of its own at the end.
    for (int16_t v : silent) {
        if (voice_number_in_part(v) != 0)
            continue;
        // A part with any printing voice is already in the list, so its silent voice gets no row.
        bool part_prints = false;
        for (int16_t w : active)
            part_prints = part_prints || (same_part(v, w) && prints(voice_prints[size_t(w)]));
        if (!part_prints)
            rows.push_back(RowPlan{voice_prints[size_t(v)], {v}});
    }

    // The voice of the note at the insertion point goes before selected_voice.
    const int16_t selected = insertion_point && raw_kind(insertion_point) == NOTE ? int16_t(xvoice(insertion_point))
                                                                                   : selected_voice;
    Node first = NIL, last = NIL, chosen = NIL;
    for (const RowPlan &plan : rows) {
        // Empty plans are gaps left when place grew the list; they get no record.
        if (plan.voices.empty())
            continue;
        Node row = make_row(plan, voice_prints);
        if (last)
            insertvc(row, last);
        else
            first = row;
        last = row;
        // Only the first row holding the voice is chosen.
        if (!chosen && std::count(plan.voices.begin(), plan.voices.end(), selected))
            chosen = row;
    }
    if (current)
        *current = chosen ? chosen : first;
    return first;
}

// A NIL row holds nothing. The count is capped so that a large one cannot read past the entries.
int16_t row_holds(Node row, int16_t voice)
{
    for (int i = 0; row && i < std::min<int>(xvcount(row), xventry_count); ++i)
        if (xventry(row, i) >> 2 == uint32_t(voice))
            return 1;
    return 0;
}

void add_voice_to_row(Node row, int16_t voice)
{
    int count = xvcount(row);
    // A full row, or one already holding the voice, is left as it is without a message.
    if (!row || count >= xventry_count || row_holds(row, voice))
        return;
    // The first voice of a row stems up, the others down, until changed.
    set_xventry(row, count, uint8_t(voice << 2 | (count == 0 ? 1 : 0)));
    set_xvcount(row, uint32_t(count + 1));
}

// Takes a voice out of every row and closes the gap in the numbering. Rows left empty stay in the
// list with a count of 0.
void drop_voice_from_rows(Node rows, int16_t voice)
{
    for (Node row = rows; row; row = next(row)) {
        int kept = 0;
        for (int i = 0; i < std::min<int>(xvcount(row), xventry_count); ++i) {
            uint32_t e = xventry(row, i);
            int16_t v = int16_t(e >> 2);
            if (v == voice)
                continue;
            // Higher voices move down one. The number starts at bit 2, so subtracting 4 lowers it
            // by one and keeps the stem bit: 21 (voice 5, up) becomes 17 (voice 4, up).
            set_xventry(row, kept++, uint8_t(v > voice ? e - 4 : e));
        }
        set_xvcount(row, uint32_t(kept));
    }
}

// Appends the next row's voices to this one, which keeps its own settings. Returns 0 with nothing
// changed when there is no next row or the voices are too many.
int16_t join_next_row(Node row)
{
    Node following = row ? next(row) : NIL;
    if (!following)
        return 0;
    const int count = xvcount(row), more = xvcount(following);
    if (count + more >= xventry_count) {
        report_error(2, "Those two staves hold too many voices to be put together.");
        return 0;
    }
    for (int i = 0; i < more; ++i)
        set_xventry(row, count + i, uint8_t(xventry(following, i)));
    set_xvcount(row, uint32_t(count + more));
    // Only after its entries are copied, because this frees the record.
    removevc(following);
    return 1;
}

// Gives each voice after the first a row of its own, with the settings of the original and the
// voice's own stem bit.
void separate_row(Node row)
{
    const int count = std::min<int>(xvcount(row), xventry_count);
    Node tail = row;
    // Each copy goes directly behind the original row, so working from the last voice back keeps
    // the order: for voices 1, 2, 3, the row of 3 goes in first and that of 2 then lands before
    // it.
    for (int i = count - 1; i >= 1; --i) {
        Node single = copyOrlan(row);
        // The copy must not keep the original's neighbours before it is linked in.
        set_next(single, NIL);
        set_back(single, NIL);
        set_xventry(single, 0, uint8_t(xventry(row, i)));
        set_xvcount(single, 1);
        insertvc(single, tail);
    }
    if (count > 1)
        set_xvcount(row, 1);
}

// Moves a row to a position counted from 1 and returns the head of the list, which may have
// changed; the caller must go on with the returned one.
Node move_row(Node rows, Node row, int16_t position)
{
    if (!rows || !row)
        return rows;
    // Unlinked by hand: removevc would free the record.
    Node b = back(row), a = next(row);
    if (b)
        set_next(b, a);
    if (a)
        set_back(a, b);
    // When the head itself moves, its follower takes over as head; NIL means the row was alone.
    if (row == rows)
        rows = a;
    set_next(row, NIL);
    set_back(row, NIL);
    if (!rows || position <= 1) {
        if (rows) {
            set_next(row, rows);
            set_back(rows, row);
        }
        return row;
    }
    Node after = rows;
    // The count runs over the list without the row. For position 3 the loop advances once, to the
    // second row, and the row goes in behind it. A position past the end puts it last.
    for (int16_t i = 2; i < position && next(after); ++i)
        after = next(after);
    insertvc(row, after);
    return rows;
}
