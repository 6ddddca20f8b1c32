// Printing and page setup. Printing runs page by page through the same
// element lists the screen shows: each chosen notation context is made
// current, each page formatted and plotted into the printer with the print
// record of its context.
#include "engine/print_piece.h"

#include "documents/header.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "midi/midi_services.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/derived_cleanup.h"
#include "model/interrupt.h"
#include "model/report_error.h"
#include "shell/shell_services.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialogs.h"
#include "toolbox/globals.h"
#include "toolbox/memory.h"

#include <algorithm>
#include <cstring>
#include <string>

// Null until Print_init has allocated the record; use_context_page_setup makes that call on first
// need.
THPrint print_handle = nullptr;

namespace {

struct PageSize {
    int16_t width, height;
    bool operator!=(const PageSize &o) const { return width != o.width || height != o.height; }
};

PageSize context_page(int c)
{
    return {option_word(c, OPT_PAGE_WIDTH), option_word(c, OPT_PAGE_HEIGHT)};
}

bool is_portrait(int c)
{
    const PageSize p = context_page(c);
    return p.width <= p.height;
}

// The marked rectangle (page units, y upward) in offscreen pixels, met with
// the page; empty when there is none or nothing of it lies on the page.
Rect selection_pixels()
{
    // A right edge of 0 means that no rectangle is marked.
    if (marked_rect.right == 0)
        return {0, 0, 0, 0};
    // Page y grows upward and pixel rows grow downward, so the two edges change places. On a page
    // 800 pixels high, a marked top at 100 and bottom at 300 become rows 500 to 700.
    Rect r{conv(marked_rect.left), page_pixels.height - conv(marked_rect.bottom), conv(marked_rect.right),
           page_pixels.height - conv(marked_rect.top)};
    r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, page_pixels.width),
         std::min(r.bottom, page_pixels.height)};
    // Clipping a rectangle that lies off the page leaves its edges crossed; callers get one plain
    // empty form instead.
    if (r.right <= r.left || r.bottom <= r.top)
        return {0, 0, 0, 0};
    return r;
}

// Reallocates the offscreen page for a context's page at a divisor; the
// marked rectangle (in page units) survives the new bitmap.
bool resize_offscreen(int16_t divisor, PageSize page)
{
    const Rect kept = marked_rect;
    if (!offscreen_changesize(divisor, page.width, page.height))
        return false;
    marked_rect = kept;
    return true;
}

// The note layout belongs to the context being left, so it is removed before current_context
// changes. Each voice then starts its page at the beginning of the piece, which first_format needs
// in place.
void make_context_current(int16_t c)
{
    remove_ntdata(REMOVE_NOTE_LAYOUT);
    current_context = c;
    for (int v = 0; v < voice_count; ++v)
        page_start[v] = piece_start[v];
    first_format();
}

void refresh_window()
{
    redraw_music_window();
    display_win_title(1, nullptr);
}

// The PDF a request to print without a dialog writes where no printer is
// installed: beside the document, named after it.
std::string default_pdf_path()
{
    std::string path = document_spec.name[0] ? document_spec.name : "Untitled";
    // Only a dot after the last slash begins an extension: "a.b/song" stays whole, while
    // "a.b/song.mus" loses ".mus".
    const size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    return path + ".pdf";
}

// Plots the page's list into the offscreen page again, without the marks
// of the window (highlights, the marked rectangle), for the EPS preview.
void clean_offscreen_page()
{
    // The caller is drawing into the printer's port at this point, so the port is saved and put
    // back. Clipping is switched off first, or the erasing and plotting could miss part of the
    // page.
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    offscreen_port.clipOn = 0;
    EraseRect(&offscreen_port.portRect);
    plot_GE_list(0, 0, page_pixels.width, page_pixels.height, PLOT_SCREEN);
    SetPort(saved);
}

// What one print run carries from context to context: the size the offscreen page has now, the
// orientation and scale last settled, the dialog's answer and the page range. A context whose
// setup matches the previous one reuses the answer and the range without asking again.
struct Run {
    int16_t which;
    // Indexed by context number, which starts at 1; slot 0 stays unused.
    uint8_t chosen[MAX_CONTEXTS + 1] = {};
    int16_t skip = 0;
    GrafPtr saved_port = nullptr;
    PageSize page{};
    bool printed_one = false;
    int16_t orientation = 0, scale = 0;
    Boolean dialog = 0;
    int16_t first = 1, last = 1;
    bool wrote_selection = false;
};

// Steps c to j for one context; false when printing ends.
bool print_context(Run &run, int16_t c)
{
    const PageSize page = context_page(c);
    // Printed pages are laid out at divisor 10 whatever the display scale is. The bitmap is
    // reallocated only when the divisor or the page size differs from what is there already.
    if (page != run.page || screen_scale != 10) {
        if (!resize_offscreen(10, page)) {
            report_error(4, "Not enough memory to print notation contexts!");
            return false;
        }
        run.page = page;
    }
    if (c != current_context)
        make_context_current(c);

    // Comes after the switch of context because it copies the record of current_context into
    // print_handle, which is read below.
    use_context_page_setup();
    PrOpen();
    if (PrError()) {
        report_oserr(PrError());
        return false;
    }
    const TPrint &record = **print_handle;
    // The first context printed, or one whose orientation or scale differs from the last settled,
    // needs its settings confirmed.
    const bool changed = !run.printed_one || record.prStl.wDev != run.orientation ||
                         record.prXInfo.iBandH != run.scale;
    if (changed) {
        run.orientation = record.prStl.wDev;
        run.scale = record.prXInfo.iBandH;
        // Computed after the offscreen page has its printing size, since the pixels depend on it;
        // the same rectangle is read again when the selection is plotted.
        G->selectionRect = selection_pixels();
        if (run.which != -1) {
            run.dialog = PrJobDialog(print_handle);
            // Cancelling the dialog ends the whole run, not just this context, so the port and the
            // window are put back here.
            if (!run.dialog) {
                report_oserr(PrError());
                PrClose();
                SetPort(run.saved_port);
                refresh_window();
                return false;
            }
            // The user may change the setup inside the job dialog. The new record then goes to
            // this context and the chosen ones after it, and run takes over its orientation and
            // scale, so those contexts do not bring up the dialog again.
            const TPrint &now = **print_handle;
            if (now.prStl.wDev != run.orientation || now.prXInfo.iBandH != run.scale) {
                for (int16_t k = c; k <= context_count; ++k)
                    if (run.chosen[k])
                        print_record[k] = now;
                set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
                run.orientation = now.prStl.wDev;
                run.scale = now.prXInfo.iBandH;
            }
        } else if (!run.printed_one && !PrDefaultJob(print_handle, default_pdf_path().c_str())) {
            // Reached for the first context only; later ones go on with the job PrDefaultJob set
            // up.
            report_error(2, "No printer is installed and no PDF file could be opened.");
            PrClose();
            return false;
        }
        set_cursor(WATCH_CURSOR);
        redraw_music_window();
    }
    run.printed_one = true;

    TPPrPort port = PrOpenDoc(print_handle, nullptr, nullptr);
    if (PrError()) {
        PrClose();
        return false;
    }
    // The dialog answers 0xFF for the marked selection and another nonzero value for a page range.
    // The answer stays in run, so it also holds for later contexts that skip the dialog.
    const bool selection = run.which != -1 && run.dialog == Boolean(0xFF);
    if (run.which == -1) {
        run.first = 1;
        run.last = page_count;
    } else if (selection) {
        // The selection is a rectangle on the page being shown, so exactly that page is printed.
        run.first = run.last = current_page;
    } else if (changed) {
        // Read only after a fresh dialog; with an unchanged setup no branch runs and the range
        // already in run stays in force.
        run.first = (*print_handle)->prJob.iFstPage;
        run.last = (*print_handle)->prJob.iLstPage;
    }
    clamp_print_range(&run.first, &run.last, page_count);

    DialogPtr progress = GetNewDialog(PRINT_PROGRESS_DIALOG, nullptr, nullptr);
    if (progress)
        DrawDialog(progress);
    // With the skip choice, a range of 1 to 5 prints pages 1, 3 and 5. A printer error ends the
    // loop before the next page.
    for (int16_t p = run.first; p <= run.last && !PrError(); p = int16_t(p + (run.skip ? 2 : 1))) {
        PrOpenPage(port, nullptr);
        // A page that is already current and completely formatted is plotted as it stands; any
        // other has to be formatted first, because the element list holds the current page.
        if (p != current_page || PARTIALLY_FORMATTED) {
            disable_interrupt();
            current_page = p;
            format_page(p, 0);
            display_win_title(1, nullptr);
        }
        // Cleared for each page, so that a preview taken for an earlier one is not attached here.
        port->previewSource = nullptr;
        SetPort(&port->gPort);
        if (selection) {
            const Rect &r = G->selectionRect;
            plot_GE_list(r.left, r.top, r.right, r.bottom, PLOT_PRINTER);
            if (yesno_alert("Should a TIFF preview be included in your EPS file?", 0)) {
                // The preview shares the offscreen bitmap rather than a copy, so the bitmap must
                // stay untouched until the page is closed.
                clean_offscreen_page();
                port->previewSource = offscreen_port.image;
            }
        } else {
            const Rect &r = offscreen_port.portRect;
            plot_GE_list(r.left, r.top, r.right, r.bottom, PLOT_PRINTER);
        }
        PrClosePage(port);
    }
    PrCloseDoc(port);
    if (progress)
        DisposeDialog(progress);
    // Taken before PrClose and returned, so that a printer error in one context also stops the
    // contexts after it.
    const bool failed = PrError() != 0;
    // Stays true once a selection has been written without error or cancelling;
    // print_chosen_contexts then removes the marked rectangle.
    run.wrote_selection = run.wrote_selection || (selection && !failed && !PrCancelled());
    if (!PrCancelled())
        report_oserr(PrError());
    PrClose();
    SetPort(run.saved_port);
    redraw_music_window();
    return !failed;
}

} // namespace

// Allocates the shared record and fills it with the printing manager's defaults. If PrOpen fails
// or memory runs out, print_handle stays null and the error is reported.
void Print_init()
{
    PrOpen();
    if (!PrError()) {
        print_handle = reinterpret_cast<THPrint>(NewHandle(sizeof(TPrint)));
        if (!print_handle)
            report_error(4, "Out of memory; cannot allocate Print Record!");
        else
            PrintDefault(print_handle);
    }
    report_oserr(PrError());
    PrClose();
}

// Compares longer side with longer side and shorter with shorter, so orientation does not matter,
// and takes the smaller percentage so that both fit. Paper of 110 by 78 and a page of 80 by 125
// give 88 and 97, hence 88.
int16_t scaling_advice(int16_t pw, int16_t ph)
{
    if (pw < ph)
        std::swap(pw, ph);
    const PageSize page = context_page(current_context);
    const int16_t longer = std::max(page.width, page.height), shorter = std::min(page.width, page.height);
    // Without a usable page size the divisions below have no meaning, so no scaling is advised.
    if (longer <= 0 || shorter <= 0)
        return 100;
    const int s = std::min(int(pw * 100.0 / longer), int(ph * 100.0 / shorter));
    return s >= 99 && s <= 104 ? int16_t(100) : int16_t(s);
}

void use_context_page_setup()
{
    display_win_title(1, nullptr);
    if (!print_handle)
        Print_init();
    if (print_handle)
        **print_handle = print_record[current_context];
}

void page_setup(const uint8_t *given)
{
    uint8_t chosen[MAX_CONTEXTS + 1] = {};
    if (given) {
        std::memcpy(chosen, given, sizeof chosen);
    } else if (!choose_contexts_dialog("Change Page Setup for Which Contexts?", nullptr, chosen)) {
        restore_cursor();
        return;
    }
    use_context_page_setup();
    if (!print_handle)
        return;
    // Paper sizes in tenths of an inch, first for 8.5 by 11 sheets and then for A4. When both lead
    // to the same percentage the message names it once.
    const int16_t s1 = scaling_advice(104, 79), s2 = scaling_advice(110, 78);
    const char *orientation = is_portrait(current_context) ? "portrait" : "landscape";
    if (s1 == s2)
        report_error(2, "Try a scaling of %hd percent (for 8.5\" by 11\" paper or A4 paper), and %s page orientation.",
                     s1, orientation);
    else
        report_error(2, "Try a scaling of %hd percent (for 8.5\" by 11\" paper) or %hd percent (for A4 paper), and %s "
                        "page orientation.",
                     s1, s2, orientation);
    Boolean confirmed = 0;
    PrOpen();
    if (!PrError()) {
        // The style dialog opens only on a record that passed validation without an error.
        PrValidate(print_handle);
        if (!PrError())
            confirmed = PrStlDialog(print_handle);
    }
    report_oserr(PrError());
    PrClose();
    if (!confirmed)
        return;
    // All chosen contexts receive the same record, the one that started as the current context's
    // own. Cancelling has returned above and leaves every record as it was.
    for (int c = 1; c <= context_count; ++c)
        if (chosen[c])
            print_record[c] = **print_handle;
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
}

// The result may be an empty range: pages 5 to 9 of a context with 3 pages become 5 to 3, and the
// print loop then runs zero times.
void clamp_print_range(int16_t *first, int16_t *last, int16_t pages)
{
    *first = std::max<int16_t>(*first, 1);
    *last = std::min(*last, pages);
}

void print_piece(int16_t which)
{
    uint8_t chosen[MAX_CONTEXTS + 1] = {};
    int16_t skip = 0;
    if (which == 1) {
        if (!choose_contexts_dialog("Print Which Notation Contexts?", &skip, chosen))
            return;
    } else if (which == 0) {
        chosen[current_context] = 1;
    } else {
        // Contexts are numbered from 1 to context_count, hence the shift by one at both ends.
        std::fill(chosen + 1, chosen + context_count + 1, uint8_t(1));
    }
    print_chosen_contexts(which, chosen, skip);
}

void print_chosen_contexts(int16_t which, const uint8_t *chosen, int16_t skip)
{
    Run run;
    run.which = which;
    run.skip = skip;
    std::memcpy(run.chosen, chosen, sizeof run.chosen);
    // Flashing has to stop while insertion_point still names the note; after it is set to NIL the
    // note could no longer be found.
    if (insertion_point)
        stop_flashing(insertion_point);
    insertion_point = NIL;
    set_selected_voice(NO_VOICE);
    GetPort(&run.saved_port);
    run.page = context_page(current_context);

    // The window keeps showing the page the user looks at while the
    // printed pages are formatted and plotted at the printing scale.
    const int16_t shown_context = current_context, shown_page = current_page;
    hold_music_window(true);

    // One job for every context, so that a file receives all their pages.
    PrHoldJob(true);
    // A failure leaves the loop instead of the function, because the held job, the display scale
    // and the held window still have to be released below.
    for (int16_t c = 1; c <= context_count; ++c)
        if (run.chosen[c] && !print_context(run, c))
            break;
    PrHoldJob(false);

    // Printing left the bitmap at divisor 10. The scale wanted now is that of the context current
    // after the run, which need not be the one shown before; a layout made for the other scale is
    // dropped first.
    const int16_t display = option_word(current_context, OPT_DISPLAY_SCALE);
    if (display != screen_scale) {
        remove_ntdata(REMOVE_NOTE_LAYOUT);
        if (resize_offscreen(display, context_page(current_context)))
            first_format();
        else
            report_error(4, "Not enough memory for post-printing notation context!");
    }
    // Printing went through other pages: the one shown before comes back.
    if (current_context == shown_context && current_page != shown_page && page_count > 0) {
        // Page numbers mean the same only within one context, so this is skipped when another
        // became current. The number is clamped in case formatting again gave fewer pages.
        disable_interrupt();
        current_page = std::clamp<int16_t>(shown_page, 1, page_count);
        format_page(current_page, 0);
    }
    hold_music_window(false);
    // The rectangle was marked for its picture: once that is written the
    // window goes back to notes, as a click in the music would take it.
    if (run.wrote_selection)
        empty_marked_rect();
    refresh_window();
}
