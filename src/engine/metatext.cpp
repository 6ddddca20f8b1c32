// Metatext: a text annotation drawn as a stacked column, one character or
// one "digit-digit" pair per row, such as fingering over a chord.
#include <cstdio>
#include <string>
#include <vector>

#include "annotations/annotations_services.h"
#include "engine/anno_drawing.h"
#include "engine/ge_list.h"
#include "engine/line_shape_copies.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

namespace {

// Splits a text into short rows and draws each through its own temporary copy of the annotation,
// shifted by a multiple of the row spacing. The original annotation supplies position and text and
// is not written to here.
constexpr size_t MAX_ROWS = 10;

struct Row {
    char text[4];
    bool pair;
};

// The rows of the text: at most its first ten characters, a character, a
// hyphen and a character making one row.
std::vector<Row> column_rows(const std::string &full)
{
    const std::string text = full.substr(0, MAX_ROWS);
    std::vector<Row> rows;
    for (size_t i = 0; i < text.size();) {
        if (i + 2 < text.size() && text[i + 1] == '-') {
            Row r{};
            // Three characters and the terminator just fill the four bytes. "5-31" gives the rows
            // "5-3" and "1"; a pair cut by the ten-character limit falls apart into single rows.
            std::snprintf(r.text, sizeof r.text, "%c-%c", text[i], text[i + 2]);
            r.pair = true;
            rows.push_back(r);
            i += 3;
        } else {
            rows.push_back(Row{{text[i], 0}, false});
            ++i;
        }
    }
    return rows;
}

void draw_metatext_column(Node tparam, Node owner, int16_t mode, int16_t pstaff)
{
    Node pd = next(tparam);
    const int x = mode == ANNO_FORMAT_MODE ? xx1(pd) : xscrx1(pd);
    const int y = mode == ANNO_FORMAT_MODE ? xy1(pd) : xscry1(pd);
    const int x2 = mode == ANNO_FORMAT_MODE ? xx2(pd) : xscrx2(pd);
    int s = screen_scale * anno_text_size(owner, tparam, tparam) +
            xval_int(PARAM_ADJUSTMENT_V_SPACING_BETWEEN, owner, nullptr);
    if (xtexty(tparam) < 0)
        s = -s; // a column below the note
    std::string text;
    collect_text(text, tparam);
    const std::vector<Row> rows = column_rows(text);
    const int count = int(rows.size());
    // The first row gets the largest y whichever way the column grows. Three rows at spacing 12
    // stand at y + 24, y + 12 and y; at spacing -12 they stand at y, y - 12 and y - 24.
    int k = s >= 1 ? count - 1 : 0;
    for (const Row &row : rows) {
        AnnoCopy copy(tparam);
        if (!copy.head)
            return;
        // The copy must not keep the flag that marks a metatext, since it is drawn as an ordinary
        // row.
        set_xfing(copy.head, 0);
        set_xhidden(copy.head, 0);
        set_xeocvar(copy.head, 0);
        set_xeocord(copy.head, 0);
        set_xjustified(copy.head, 1);
        copy.set_text(row.text);
        Node cpd = next(copy.head);
        // A pair starts one row width further left and keeps its right end: x = 100 and x2 = 106
        // give 94 to 106.
        const int rx = row.pair ? x - (x2 - x) : x;
        set_xscrx1(cpd, int16_t(rx));
        set_xscry1(cpd, int16_t(y + k * s));
        set_xscrx2(cpd, int16_t(x2));
        set_xscry2(cpd, int16_t(y + k * s));
        // Outside format mode the text offset moves with the row as well; in format mode only the
        // screen coordinates carry the shift.
        if (mode != ANNO_FORMAT_MODE)
            set_xtexty(copy.head, int16_t(xtexty(copy.head) + k * s));
        draw_shape_piece(copy.head, owner, GP_METATEXT_ROW, mode, pstaff);
        k += s >= 1 ? -1 : 1;
    }
}

} // namespace

void draw_metatext(Node tparam, Node owner, int16_t mode, int16_t pstaff)
{
    if (!xfing(tparam)) {
        report_error(4, "Error in draw_metatext()");
        return;
    }
    draw_metatext_column(tparam, owner, mode, pstaff);
}
