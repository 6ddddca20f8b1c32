// Reading texts back out of the element list: a text is one or more
// GE_STRING chunks followed by a GE_CHAR trailer that holds its position and
// font, and the next text may continue it from where it ended.
#include "engine/ge_list.h"
#include "engine/plot.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "toolbox/quickdra.h"

int16_t GE_collect_string(std::string &text, Node *position)
{
    Node n = *position;
    if (raw_kind(n) == GE_CHAR) {
        text += char(gcharnum(n));
    } else {
        for (; n && raw_kind(n) != GE_CHAR; n = next(n)) {
            if (raw_kind(n) != GE_STRING) {
                report_error(4, "GE: bad GE kind in STRING: GE_CHAR expected");
                continue;
            }
            const uint8_t *chunk = gtext_bytes(n);
            size_t len = 0;
            while (len < size_t(gtext_count) && chunk[len])
                ++len;
            text.append(reinterpret_cast<const char *>(chunk), len);
        }
        if (!n)
            return 0;
        *position = n;
    }
    Node after = next(n);
    while (after && raw_kind(after) == GE_STRING)
        after = next(after);
    return after && raw_kind(after) == GE_CHAR && gcharx(after) == GE_CONTINUE &&
                   gchary(after) == GE_CONTINUE
               ? 1
               : 0;
}

int16_t GE_string_width(Node element)
{
    std::string text;
    Node trailer = element;
    GE_collect_string(text, &trailer);
    if (raw_kind(trailer) != GE_CHAR)
        return 0;

    GrafPort *port = text_measure_port();
    GrafPtr saved;
    GetPort(&saved);
    SetPort(port);
    TextFont2(gcfont(trailer), uint8_t(gcharset(trailer)));
    TextSize(gcsize(trailer));
    TextFace(int16_t(gcstyle(trailer)));
    int16_t width = StringWidth(text.c_str());
    SetPort(saved);
    return width;
}
