// The least behaviour of the annotation services the lower layers call.
#include "annotations/annotations_services.h"

#include "model/fields.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "params/param_lookup.h"

namespace {

// Parameter 386: how much smaller text is on cue notes.

enum : uint32_t { FIRST_PIECE = 0, SECOND_PIECE = 1, UNPAIRED = 2 };

} // namespace

Node delete_anno_nodes(Node anno)
{
    Node n = next(anno);
    removevc_with_undo(anno);
    while (n && (kind(n) == PDATA || kind(n) == TEXT)) {
        Node after = next(n);
        removevc_with_undo(n);
        n = after;
    }
    return n;
}

int16_t anno_text_size(Node note, Node head, Node piece)
{
    int16_t size = int16_t(xtextsize(piece));
    if (note && kind(note) == NOTE && xcue(note) && !xcue_same_size(head))
        size = int16_t(size - xval_int(PARAM_CUE_TEXT_REDUCTION, note, nullptr));
    return size;
}

int16_t cue_text_y(Node, Node tparam) { return int16_t(xtexty(tparam)); }

int16_t hidden_text_visibility(Node, Node) { return 1; }

int16_t line_runs_to_system_end(Node, Node) { return 0; }

void add_line_piece(Node, Node) {}

int16_t pair_line_pieces(Node *line, Node)
{
    uint32_t ord = xline_ord(*line);
    switch (ord) {
    case FIRST_PIECE: // a whole line, or the first piece drawn to its system's end
    case SECOND_PIECE:
    case UNPAIRED:
        return 1;
    default:
        report_error(4, "LINE node has bad xline_ord %d", int(ord));
        return 0;
    }
}

void delete_endline(Node *line)
{
    delete_anno_nodes(*line);
    *line = NIL;
}

void remove_system_duplicates(Node, int16_t) {}
void remove_page_duplicates(Node, int16_t) {}
void highlight_anno(Node, int16_t) {}
void group_highlight_anno(Node) {}
void set_text_font_style(int16_t, int16_t, int16_t, int16_t) {}

void anno_refloc(Node owner, Node, int16_t *x, int16_t *y)
{
    Node nt = owner ? next(owner) : NIL;
    bool placed = nt && kind(nt) == NTDATA;
    *x = placed ? int16_t(xhdx(nt)) : 0;
    *y = placed ? int16_t(xhdy(nt)) : 0;
}

void anno_draw(Node, int16_t, int16_t) {}
