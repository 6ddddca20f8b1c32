// The Systems... command: estimates every measure's width from the page on,
// lets the user choose how to break, removes the old breaks and inserts the
// new ones. A refusal after the old breaks are gone replays the command's
// own undo records first, so the piece keeps the layout it had.
#include <array>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "engine/page_queries.h"
#include "engine/spacing.h"
#include "engine/systems.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/derived_cleanup.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/shell_services.h"

namespace {

// Breaks to insert, worked out before the old ones are removed (the copy
// modes read the score's breaks, which the removal may take away).
struct PlannedBreak {
    Node note;
    bool page;
};

Node first_note_after(Node n)
{
    for (n = next(n); n; n = next(n)) {
        int k = kind(n);
        if (k == NOTE)
            return n;
        if (k == ENDSYST && xendpiece(n))
            return NIL;
    }
    return NIL;
}

int count_bars(Node start)
{
    int bars = 0;
    for (Node n = start; n; n = next(n))
        if (kind(n) == BAR)
            ++bars;
    return bars;
}

// The score's system ends after start: context 0 or 1, including those this
// context reads as NA.
bool is_score_endsyst(Node n)
{
    if (raw_kind(n) != ENDSYST || xstartpiece(n) || xendpiece(n))
        return false;
    int c = raw_context(n);
    return c == 0 || c == 1;
}

std::vector<PlannedBreak> plan_copies(Node start, int16_t mode, int16_t systems_per_page)
{
    std::vector<Node> notes;
    std::vector<bool> page_ends;
    for (Node n = next(start); n; n = next(n)) {
        if (kind(n) == ENDSYST && xendpiece(n))
            break;
        if (!is_score_endsyst(n))
            continue;
        Node after = next(n);
        while (after && raw_kind(after) != NOTE && raw_kind(after) != ENDSYST)
            after = next(after);
        if (after && kind(after) == NOTE) {
            notes.push_back(after);
            page_ends.push_back(xendpage(n) != 0);
        }
    }
    std::vector<bool> pages = plan_copied_pages(page_ends, mode == SYSTEMS_COPY_ALL, systems_per_page);
    std::vector<PlannedBreak> plan;
    for (size_t i = 0; i < notes.size(); ++i)
        plan.push_back({notes[i], pages[i]});
    return plan;
}

std::vector<PlannedBreak> plan_counted(Node start, int16_t measures_per_system, int16_t systems_per_page)
{
    std::vector<Node> bars;
    for (Node n = next(start); n; n = next(n)) {
        if (kind(n) == ENDSYST && xendpiece(n))
            break;
        if (kind(n) == BAR)
            bars.push_back(n);
    }
    std::vector<int8_t> marks = plan_by_count(int(bars.size()), measures_per_system, systems_per_page);
    std::vector<PlannedBreak> plan;
    for (size_t b = 1; b < marks.size(); ++b)
        if (marks[b])
            if (Node note = first_note_after(bars[b - 1]))
                plan.push_back({note, marks[b] == 2});
    return plan;
}

std::vector<PlannedBreak> plan_from_records(const std::vector<MeasureRecord> &records)
{
    std::vector<PlannedBreak> plan;
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i].new_sys_start)
            plan.push_back({records[i].node, records[i].new_page_start != 0});
    return plan;
}

// Step 4: the records from the walk. 0 after a refusal.
int16_t fill_records(std::vector<MeasureRecord> &records, int32_t *total)
{
    size_t capacity = records.size();
    records.clear();
    *total = 0;
    bool misaligned = false;
    for (;;) {
        MeasureRecord r;
        if (!get_meas_info(&r) || r.bars == 0)
            break;
        if (records.size() == capacity) {
            misaligned = true;
            break;
        }
        if (!r.aligned)
            misaligned = true;
        *total += r.width;
        records.push_back(r);
        if (misaligned)
            break;
    }
    if (!records.empty() && records[0].staves == 0) {
        report_error(4, "Before you can do this, you need to make parts you want in this new notation context print "
                        "in the the Score notation context.");
        return 0;
    }
    if (misaligned) {
        report_error(2, "You have bar lines on some staves but not on others!");
        return 0;
    }
    for (const MeasureRecord &r : records)
        if (r.staves == 0) {
            report_error(2, "At bar %d no voices are printing in this notation context.  Add a part that prints in "
                            "bar %d.",
                         int(r.bar), int(r.bar));
            return 0;
        }
    if (records.empty()) {
        report_error(2, "Your piece has no measures!?");
        return 0;
    }
    if (*total < 1000) {
        report_error(2, "%s", too_few_notes);
        return 0;
    }
    return 1;
}

// Per voice, the ENDSYST that starts the system being worked on. Breaks are
// removed and inserted from the start on, so the cursors only move forward
// and no step walks a voice from its beginning.
using VoiceCursors = std::array<Node, MAX_VOICES>;

Node next_endsyst(Node n)
{
    for (n = next(n); n; n = next(n))
        if (kind(n) == ENDSYST)
            return n;
    return NIL;
}

// Step 7: every old break after start that no staff change holds. The
// breaks are chosen along start's voice and removed at the same ordinal in
// every voice, as deleting them one by one would.
void remove_old_breaks(Node start, const std::vector<MeasureRecord> &records, const VoiceCursors &starts)
{
    bool staves_vary = false;
    for (const MeasureRecord &r : records)
        staves_vary = staves_vary || r.staves != records[0].staves;
    std::vector<bool> drop;
    for (Node e = next_endsyst(start); e && !xendpiece(e); e = next_endsyst(e))
        drop.push_back(!staves_vary || !keep_system_break(records.data(), int(records.size()), start, e));
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        if (voice_inactive(v) || !starts[size_t(v)])
            continue;
        size_t k = 0;
        for (Node e = next_endsyst(starts[size_t(v)]); e && !xendpiece(e) && k < drop.size(); ++k) {
            Node after = next_endsyst(e);
            if (drop[k]) {
                remove_redundant_signatures(e);
                remove_system_duplicates(e, 0);
                remove_page_duplicates(e, 0);
                removevc_with_undo(e);
            }
            e = after;
        }
    }
}

// Moves every cursor on to the system that holds note, counting the system
// starts passed in note's own voice. False when note is not found after
// its voice's cursor.
bool advance_cursors(VoiceCursors &cursors, Node note)
{
    int vn = int(xvoice(note));
    if (vn >= voice_count || !cursors[size_t(vn)])
        return false;
    Node own = NIL;
    for (Node p = back(note); p; p = back(p))
        if (kind(p) == ENDSYST) {
            own = p;
            break;
        }
    int steps = 0;
    Node c = cursors[size_t(vn)];
    while (c && c != own) {
        c = next_endsyst(c);
        ++steps;
    }
    if (!c)
        return false;
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        for (int i = 0; i < steps && cursors[size_t(v)]; ++i)
            cursors[size_t(v)] = next_endsyst(cursors[size_t(v)]);
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        system_nodes[v] = voice_inactive(v) ? NIL : cursors[size_t(v)];
    return true;
}

// One planned break; refused when some voice has no node at its time.
void insert_planned(VoiceCursors &cursors, const PlannedBreak &b, int16_t *refused)
{
    if (advance_cursors(cursors, b.note))
        insert_system_start_in_system(b.note, find_time_in_system(b.note), b.page, refused);
    else
        insert_system_start_quietly(b.note, b.page, 0, refused);
}

// Undoes what the command recorded so far, so a refusal changes nothing.
void roll_back(int16_t pages_before)
{
    start_undo_group(0);
    undo_redo(1);
    forget_undo(0);
    page_count = pages_before;
}

} // namespace

int16_t systems(Node start, int16_t new_context)
{
    return systems_run(start, new_context, [](MeasureRecord *records, int count, int32_t total, SystemsChoice *c) {
        return systems_dialog(records, count, total, &c->mode, &c->per_page, &c->density, &c->per_system,
                              &c->systems, &c->pages);
    });
}

int16_t systems_run(Node start, int16_t new_context, SystemsAsk ask)
{
    if (!start || kind(start) != ENDSYST || !(xendpage(start) || xstartpiece(start))) {
        report_error(4, "Bad pointer for systems().");
        return 0;
    }
    Node first = first_note_after(start);
    if (!first) {
        report_error(2, "Your piece has no measures!?");
        return 0;
    }
    spacing_init(first);
    hold_measure_params(first);
    if (new_context) {
        char name[CONTEXT_NAME_SIZE + 1] = {};
        std::memcpy(name, ncontext_name[current_context], CONTEXT_NAME_SIZE);
        report_error(2, "Since %s is a new Notation Context, its systems need to be determined before you go on.  "
                        "Click Continue to start the process.",
                     name);
        remove_all_hidden_staff_nodes();
    }
    set_cursor(WATCH_CURSOR);
    struct ArrowAtEnd {
        ~ArrowAtEnd() { set_cursor(ARROW_CURSOR); }
    } arrow_at_end;

    std::vector<MeasureRecord> records;
    try {
        records.resize(size_t(10 + count_bars(start)));
    } catch (const std::bad_alloc &) {
        report_error(2, "Not enough memory available to allocate Systems storage!");
        return 0;
    }
    int16_t system = int16_t(xstartpiece(start) ? 0 : system_number(start, 0) + 1);
    if (!start_measure_scan(system, 0)) {
        report_error(2, "You are not starting at a timing boundary for all voices!");
        return 0;
    }
    VoiceCursors starts{};
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        starts[size_t(v)] = system_nodes[v];
    int32_t total = 0;
    if (!fill_records(records, &total))
        return 0;

    SystemsChoice choice;
    if (!ask(records.data(), int(records.size()), total, &choice))
        return 0;
    const int16_t mode = choice.mode, per_page = choice.per_page, per_system = choice.per_system;
    if (current_context == 1 && (mode == SYSTEMS_COPY_SYSTEMS || mode == SYSTEMS_COPY_ALL)) {
        report_error(4, "Impossible system operation in Score Notation Context!");
        return 0;
    }

    std::vector<PlannedBreak> plan;
    if (mode == SYSTEMS_COPY_SYSTEMS || mode == SYSTEMS_COPY_ALL) {
        plan = plan_copies(start, mode, per_page);
    } else if (mode == SYSTEMS_BY_COUNT) {
        plan = plan_counted(start, per_system, per_page);
    } else {
        if (mode == SYSTEMS_BY_DENSITY)
            plan_density_pages(records.data(), int(records.size()), choice.systems, choice.pages);
        plan = plan_from_records(records);
    }
    std::vector<PlannedBreak> staff_changes;
    if (new_context && mode != SYSTEMS_COPY_SYSTEMS && mode != SYSTEMS_COPY_ALL)
        for (size_t i = 1; i < records.size(); ++i)
            if (records[i].staves != records[i - 1].staves)
                staff_changes.push_back({records[i].node, false});

    if (!new_context) {
        stop_flashing(insertion_point);
        insertion_point = NIL;
        erase_music_window();
        display_win_title(3, " (working)");
        remove_ntdata(REMOVE_NOTE_LAYOUT);
    }
    int16_t pages_before = page_count;
    remove_old_breaks(start, records, starts);
    for (const auto *list : {&staff_changes, &plan}) {
        VoiceCursors cursors = starts;
        for (const PlannedBreak &b : *list) {
            int16_t refused = 0;
            insert_planned(cursors, b, &refused);
            if (refused) {
                roll_back(pages_before);
                if (!new_context)
                    display_win_title(1, nullptr);
                report_error(2, "%s", not_at_timing_boundary);
                return 0;
            }
        }
    }

    count_pages();
    set_OrlanDirty_and_PARTIALLY_FORMATTED(0, 2, current_context);
    if (!new_context) {
        disable_interrupt();
        reformat_page(current_page, 0);
        display_win_title(1, nullptr);
    }
    return 1;
}
