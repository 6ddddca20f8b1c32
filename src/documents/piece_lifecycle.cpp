// Opening a piece into the current view, closing it, and the question asked
// before a changed piece is closed.
#include "model/fixed_text.h"
#include "model/view_state.h"

#include "documents/header.h"
#include "documents/piece_lifecycle.h"
#include "documents/reader.h"
#include "documents/writer.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "interchange/interchange_services.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "params/params_services.h"
#include "shell/shell_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Paths this long are shown by their file name alone in the save question.
constexpr size_t LONG_PATH = 71;

// The offscreen page globals still name the page of the view left behind;
// the new view must make its own page, not dispose of that one.
void leave_other_views_pages()
{
    if (!offscreen_port.image)
        return;
    for (int i = 0; i < MAX_VIEWS; ++i) {
        const ViewState *other = view_array[i].view;
        if (i != current_view_index && other && other->offscreen_port.image == offscreen_port.image) {
            offscreen_port = GrafPort{};
            offscreen_bits = nullptr;
            return;
        }
    }
}

void annotation_templates_take_context()
{
    for (Node anno : {template_text_anno, template_line_anno})
        if (anno)
            rec(anno)[1] = uint8_t(current_context);
}

} // namespace

bool untitled() { return std::strcmp(document_spec.name, UNTITLED_NAME) == 0; }

Node new_unnamed_part(int16_t voice, int16_t new_piece)
{
    Node head = newOrlan(ENDSYST, 0);
    set_xstartpiece(head, 1);
    set_xendpage(head, 1);
    Node info = newOrlan(VINFO, 0);
    char name[xpname_count + 8];
    if (new_piece)
        std::snprintf(name, sizeof name, "UnnamedPart");
    else
        std::snprintf(name, sizeof name, "UnnamedPart%hd", int16_t(voice + 1));
    copy_fixed_text(reinterpret_cast<char *>(xpname_bytes(info)), xpname_count - 1, name);
    set_xvoiceOnPart(info, new_piece ? voice : 0);
    set_xmidichan(info, 0);
    Node print = newOrlan(PRINT, current_context);
    set_xsstaff(print, voice);
    set_xprintdir(print, 3);
    set_xslines(print, 5);
    set_xstaffsize(print, 50);
    // No bracket; a new piece's one part on two staves (treble and bass)
    // is joined by a brace from its first staff.
    set_xfirst_bracket(print, 2);
    set_xfirst_brace(print, new_piece == 1 && voice == 0 ? 1 : 0);
    Node clef = newOrlan(CLEF, 0);
    set_xclef(clef, new_piece && voice > 0 ? 1 : 0);
    Node keysig = newOrlan(KEYSIG, 0);
    Node tail = newOrlan(ENDSYST, 0);
    set_xendpiece(tail, 1);
    set_xendpage(tail, 1);
    Node place = head;
    for (Node n : {info, print, clef, keysig, tail}) {
        insertvc(n, place);
        place = n;
    }
    piece_start[voice] = head;
    return keysig;
}

int16_t start_untitled_piece(int16_t kind)
{
    if (!read_header(NO_FILE))
        report_error(4, "logic error in calling read_header (piece)");
    if (kind != 1) {
        if (!(kind == 2 ? import_niff() : import_postscript_file())) {
            closepiece();
            return 0;
        }
        OrlanDirty = 1;
        return 1;
    }
    voice_count = 2;
    Node keysigs[2];
    for (int16_t v = 0; v < voice_count; ++v)
        keysigs[v] = new_unnamed_part(v, 1);
    page_count = 1;
    insertion_point = NIL;
    // The meter is the dialog's answer, set on this node; 4/4 stands until then.
    Node time = newOrlan(TIMESIG, 0);
    set_xbpm(time, 4);
    set_xbeat(time, 4);
    char part_name[xpname_count + 1] = {};
    if (!insert_measures(time, 1, part_name)) {
        destroyOrlan(time);
        closepiece();
        return 0;
    }
    for (int16_t v = 0; v < voice_count; ++v) {
        Node copy = copyOrlan(time);
        insertvc(copy, keysigs[v]);
        if (default_beaming_node)
            insertvc(copyOrlan(default_beaming_node), copy);
        if (part_name[0]) {
            uint8_t *name = xpname_bytes(next(piece_start[v]));
            std::memset(name, 0, xpname_count);
            std::memcpy(name, part_name, std::min(std::strlen(part_name), size_t(xpname_count - 1)));
        }
    }
    destroyOrlan(time);
    OrlanDirty = 1;
    return 1;
}

int16_t openpiece(PieceState *shared, int16_t kind)
{
    if (!document_spec.name[0]) {
        report_error(4, "Logic error in openpiece()");
        return 0;
    }
    if (voice_count)
        report_error(4, "Bad voices value when calling openpiece()");
    if (OrlanDirty)
        report_error(4, "Warning: OrlanDirty==TRUE on calling openpiece");
    current_context = 1;
    leave_other_views_pages();
    if (untitled()) {
        if (!start_untitled_piece(kind))
            return 0;
    } else {
        set_cursor(WATCH_CURSOR);
        if (!readvorn(shared)) {
            document_spec.name[0] = 0;
            closepiece();
            return 0;
        }
    }
    annotation_templates_take_context();
    for (Node &start : page_start)
        start = NIL;
    refill_param_table();
    first_format();
    goto_measure(-1);
    forget_undo(1);
    return 1;
}

void closepiece()
{
    document_spec.name[0] = 0;
    if (!MusicWindow)
        return;
    display_win_title(1, nullptr);
    if (voice_count > 0) {
        set_cursor(WATCH_CURSOR);
        for (int v = 0; v < MAX_VOICES; ++v) {
            if (piece_start[v])
                destroy_Orlan_list(piece_start[v]);
            piece_start[v] = page_start[v] = NIL;
        }
        voice_count = 0;
        OrlanDirty = 0;
        if (group_selected)
            end_group_select(0);
    }
    // The window's print-chain heads and graphic elements go even when its
    // piece has no voice left: nothing else frees them.
    free_print_chain_heads();
    if (GE_head)
        GEinit(0);
}

int16_t call_writevorn(int16_t save_as, int16_t formatted)
{
    set_cursor(WATCH_CURSOR);
    // The piece is written under the chosen name (a formatted save's page
    // headers show it) but goes by it only once that file is written: a
    // failed Save As leaves the window, Save and the header on the old one.
    const FSSpec kept = document_spec;
    if ((untitled() || save_as) && !get_save_file(DOCUMENT_FILE, formatted))
        return 0;
    if (group_selected)
        end_group_select(0);
    goto_measure(-1);
    Node chain = formatted ? gather_page_ge_lists() : NIL;
    int16_t saved = writevorn(formatted, chain);
    if (chain)
        destroy_Orlan_list(chain);
    if (!saved) {
        document_spec = kept;
        report_error(2, "Unexpected error in writing the Vorn piece.");
        return 0;
    }
    OrlanDirty = 0;
    if (std::strcmp(kept.name, document_spec.name) != 0) {
        display_win_title(1, nullptr);
        // The shown page's header may name the file: it is made again.
        PARTIALLY_FORMATTED = 1;
    }
    return 1;
}

int16_t save_if_dirty()
{
    if (!OrlanDirty)
        return 1;
    std::string question;
    if (untitled()) {
        question = "Save this piece?";
    } else {
        const char *shown = std::strlen(document_spec.name) >= LONG_PATH ? file_name_part(document_spec.name)
                                                                          : document_spec.name;
        question = std::string("Save changes to file '") + shown + "'?";
    }
    int16_t answer = yesnocan_alert(question.c_str());
    update_music_window();
    switch (answer) {
    case YES_ANSWER:
        return call_writevorn(0, 0);
    case NO_ANSWER:
        return 1;
    case CANCEL_ANSWER:
        return 0;
    default:
        report_error(4, "save_if_dirty: Bad return value from yesnocan_alert");
        return 0;
    }
}

// Disk-inserted events have no meaning here.
void do_disk_event(EventRecord *) {}
