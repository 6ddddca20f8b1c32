// The page formatter's script: prepare the page, then format it system by
// system through the pass chain, then publish the new positions and plot.
// Every step that walks the voices polls for an interrupt; an interrupted
// format returns 0 and is run again from the event loop, keeping the
// previous page's element list for hit tests meanwhile.
#include "engine/format_page.h"

#include "documents/header.h"
#include "engine/bar_numbers.h"
#include "engine/chain_walk.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "engine/plot.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/derived_cleanup.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_table.h"
#include "toolbox/pass_guard.h"

int16_t first_format_flag = 0;
void (*poll_observer)() = nullptr;

int16_t format_poll()
{
    if (poll_observer)
        poll_observer();
    return check_interrupt();
}

// The next ENDSYST after node, or node itself when the list breaks off.
static Node next_endsyst(Node node)
{
    for (Node n = next(node); n; n = next(n))
        if (kind(n) == ENDSYST)
            return n;
    return node;
}

// Rebuilds the parameter table when the context's minimum line width is
// not the one it was built with.
static void refresh_param_table()
{
    if (option_word(current_context, OPT_MIN_LINE_WIDTH) != param_table_linewidth)
        refill_param_table();
}

// Each active voice's first system of the page; inactive voices have none.
static int16_t start_voice_systems()
{
    for (int v = 0; v < MAX_VOICES; ++v) {
        VDATA &vd = voice_data[v];
        vd.sys_start = vd.sys_end = NIL;
        if (v >= voice_count || voice_inactive(v))
            continue;
        if (format_poll())
            return 0;
        vd.sys_start = page_start[v];
        vd.sys_end = xendpiece(vd.sys_start) ? vd.sys_start : next_endsyst(vd.sys_start);
        // The walk that found the page's start saw what is in force there.
        vd.kept_start = vd.sys_start;
        vd.timesig_before = page_start_records(v).timesig;
        vd.print_before = page_start_records(v).print;
    }
    return 1;
}

// Moves every active voice on to its next system; a voice whose page ended
// stays empty for the rest of the page.
static int16_t advance_voice_systems()
{
    for (int v = 0; v < voice_count; ++v) {
        if (voice_inactive(v))
            continue;
        if (format_poll())
            return 0;
        VDATA &vd = voice_data[v];
        // What is in force goes on with the voice: the last time signature
        // and PRINT of the system just formatted, else the ones kept for it.
        if (vd.kept_start == vd.sys_start && vd.sys_end && vd.sys_end != vd.sys_start) {
            if (Node ts = findprev_until(TIMESIG, vd.sys_end, ENDSYST, 0))
                vd.timesig_before = ts;
            if (Node print = findprev_until(PRINT, vd.sys_end, ENDSYST, 0))
                vd.print_before = print;
            vd.kept_start = vd.sys_end;
        }
        vd.sys_start = vd.sys_end;
        if (vd.sys_start && !xendpage(vd.sys_start) && !xendpiece(vd.sys_start))
            vd.sys_end = next_endsyst(vd.sys_start);
    }
    return 1;
}

// A PRINT in front of a voice's first chord of a system holds from the
// system's start: the system's staves were counted from it, and the PRINT
// before it may name a staff this system does not have.
static void take_system_start_prints()
{
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        VDATA &vd = voice_data[v];
        if (voice_inactive(v) || !vd.sys_start)
            continue;
        for (Node n = next(vd.sys_start); n && kind(n) != ENDSYST; n = next(n))
            if (kind(n) == NOTE) {
                if (Node print = in_run(PRINT, n))
                    vd.print = print;
                break;
            }
    }
}

// The systems of the page, one after another.
static int16_t format_systems()
{
    last_pstaff = -1;
    while (last_pstaff < pstaves - 1) {
        first_pstaff = int16_t(last_pstaff + 1);
        last_pstaff = first_pstaff;
        while (last_pstaff < pstaves - 1 && !staff_data[last_pstaff + 1].sysstart)
            ++last_pstaff;
        take_system_start_prints();
        if (!format_system_passes())
            return 0;
        find_system_start_objects();
        if (last_pstaff < pstaves - 1) {
            if (!advance_voice_systems())
                return 0;
            ++system_on_page;
        }
    }
    return 1;
}

// A format owns the page's records from its start to its end or interrupt,
// and the program with them: no pass of the event loop starts inside it.
static bool format_running = false;
uint64_t formats_done = 0;
static uint64_t reentry_reported_round = 0;

namespace {
// What a format keeps of the voices holds only while it runs: an edit
// after it may change what is in force.
void forget_kept_records()
{
    for (VDATA &vd : voice_data)
        vd.kept_start = vd.timesig_before = vd.print_before = NIL;
}
struct RunningFormat {
    RunningFormat()
    {
        format_running = true;
        forget_kept_records();
        ration_queue_looks(true);
    }
    ~RunningFormat()
    {
        ration_queue_looks(false);
        format_running = false;
        forget_kept_records();
    }
    PassGuard guard;
};
} // namespace

int16_t format_page(int16_t page, int16_t keep)
{
    // One format at a time: another would rebuild the records this one is
    // working on. Only a fault starts one from inside a format, so it is
    // reported once in the work that did it, however often it happens.
    if (format_running) {
        if (reentry_reported_round != pass_guard_round())
            report_error(4, "format_page() called again while it runs");
        reentry_reported_round = pass_guard_round();
        return 0;
    }
    RunningFormat running;
    ++formats_done;
    // Without a view there is no page to show; opening one formats it.
    if (!GE_head) {
        PARTIALLY_FORMATTED = 0;
        return 1;
    }
    // Start: a page other than the last one, or a document's first page,
    // is formatted to the end without interruption.
    PARTIALLY_FORMATTED = 1;
    bool other_page = page != oldpage;
    if (other_page || first_format_flag) {
        disable_interrupt();
        empty_marked_rect();
    }
    set_cursor(interrupt_disabled() ? WATCH_CURSOR : FORMAT_CURSOR);
    // Parameters: line widths follow the context's minimum.
    refresh_param_table();
    // Derived nodes: drop the previous format's layout nodes.
    if (!keep)
        remove_ntdata(other_page ? REMOVE_NOTE_LAYOUT : KEEP_NOTE_LAYOUT);
    // Voices: where the page starts in each, and the records reset for it.
    show_page(page);
    oldpage = page;
    first_note_on_page = NIL;
    // Derived nodes: fresh NTDATA, PDATA and PARAM nodes on the page.
    if (!clean_tparams())
        return 0;
    // Staves: which staves each system uses and where they stand.
    if (!find_staves(page))
        return 0;
    format_page_number = int16_t(page + option_word(current_context, OPT_FIRST_PAGE_NUMBER) - 1);
    bar_number_counter = first_bar_of_page;
    system_on_page = 1;
    // Voices: the first system of each.
    if (!start_voice_systems())
        return 0;
    // Elements: a new list; the previous one serves hit tests until done.
    // A finished page that drew nothing (no system drawing yet, or nothing
    // on it to draw) has nothing to keep, and its empty list is no damage.
    GEinit(GE_LIST_AVAIL && !next(GE_head) ? 0 : 1);
    // Systems: the pass chain over each.
    if (!format_systems())
        return 0;
    // Insertion point: its blinking restarts on the new picture. A page
    // formatted while another is shown (an export) finds it stopped.
    if (insertion_point && flashing_node)
        stop_flashing(insertion_point);
    // Screen: the positions that hit tests and highlighting read; dragged
    // annotations now stand where the format put them.
    copy_screen_positions();
    anno_moved = 0;
    // Done: the page stands whole, so its drawing may measure from it (a
    // text being typed is placed from its note's staff); plot, publish the
    // list, free the previous one.
    PARTIALLY_FORMATTED = 0;
    redraw_music_window();
    GE_list_complete();
    enable_interrupt();
    return 1;
}
