// The least behaviour of the annotation services the lower layers call.
#include "annotations/annotations_services.h"

#include "model/fields.h"
#include "model/report_error.h"

namespace {

enum : uint32_t { FIRST_PIECE = 0, SECOND_PIECE = 1, UNPAIRED = 2 };

} // namespace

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

void anno_refloc(Node owner, Node, int16_t *x, int16_t *y)
{
    Node nt = owner ? next(owner) : NIL;
    bool placed = nt && kind(nt) == NTDATA;
    *x = placed ? int16_t(xhdx(nt)) : 0;
    *y = placed ? int16_t(xhdy(nt)) : 0;
}

void anno_draw(Node, int16_t, int16_t) {}
