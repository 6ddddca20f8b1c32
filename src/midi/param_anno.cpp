// Classification of data annotations and the read-back of parameter
// annotations. Before a page is formatted the PARAM nodes of a run are
// regenerated from the annotations, which are what the user edits and what
// a document keeps.
#include "midi/param_anno.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "params/param_table.h"

namespace {

// Sorts data annotations by the start of their text and turns the parameter ones into PARAM nodes.
// Text is first joined from an annotation's TEXT nodes, then matched against the prefix table. For
// a note, parse_param_anno drops the old PARAM nodes of the run before it, scans each parameter
// annotation there and inserts a node for every valid one. Text that does not scan yields no node,
// and the annotation itself stays untouched.
struct Prefix {
    const char *text;
    int16_t cls;
};
// Compared in this order, case-sensitively, by prefix.
const Prefix prefixes[] = {
    {"param ", ANNO_PARAM},     {"program", ANNO_PROGRAM}, {"control", ANNO_CONTROL},
    {"pressure", ANNO_PRESSURE}, {"midi", ANNO_MIDI},      {"channel", ANNO_CHANNEL},
    {"note", ANNO_NOTE},
};

Node first_text(Node anno)
{
    Node t = next(anno);
    if (t && raw_kind(t) == PDATA)
        t = next(t);
    return t && raw_kind(t) == TEXT ? t : NIL;
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int16_t round_value(float f) { return int16_t(std::lround(f)); }

// One parameter annotation's text as a PARAM value; false when the text is
// not a valid change.
bool read_param_text(const char *text, int16_t &index, int &small, ParamValue &value, int16_t &stsize)
{
    short i = 0, ref = 0, charset = 0, size = 0;
    float f = 0, x = 0, y = 0;
    char ch = 0;
    // The number of fields read tells the two forms apart: numbers need exactly 3, characters all
    // 8. "param {-20:2,1.5}" reads 3 fields: the cue value of parameter 20, reference 2, value
    // 1.5.
    int fields = std::sscanf(text, "param {%hd:%hd,%f,%hd,%hd,%c,%f,%f}", &i, &ref, &f, &charset, &size,
                             &ch, &x, &y);
    small = i < 0;
    index = int16_t(small ? -i : i);
    // Must come before the table is indexed. It also stops -32768, whose negation does not fit 16
    // bits and stays negative.
    if (index < 1 || index > PARAM_MAX)
        return false;
    const ParamEntry &e = param_array[index];
    // A minus sign asks for the cue value, which only the paired types have.
    if (small && !param_type_is_pair(e.type))
        return false;
    value = small ? e.cue : e.normal;
    // The text counts in whole units and the node in tenths, as with the coordinates below: 2
    // becomes 20.
    stsize = int16_t(ref * 10);
    switch (e.type) {
    case PARAM_INT:
    case PARAM_INT_PAIR:
        value.i = round_value(f);
        return fields == 3;
    case PARAM_COORD:
    case PARAM_COORD_PAIR:
        value.i = round_value(f * 10);
        return fields == 3;
    case PARAM_FLOAT:
    case PARAM_FLOAT_PAIR:
        param_put_float(value, f);
        return fields == 3;
    case PARAM_CHAR:
    case PARAM_CHAR_PAIR:
        // The text holds no style; the table's style stays.
        value.c.font = round_value(f);
        value.c.charset = uint8_t(charset);
        value.c.size = uint8_t(size);
        value.c.ch = uint8_t(ch);
        value.c.x = round_value(x * 10);
        value.c.y = round_value(y * 10);
        return fields == 8;
    default:
        return false;
    }
}

} // namespace

// A zero byte ends one node's text but not the walk, which goes on to the next TEXT node and stops
// at another kind. One place is kept for the terminator, and a size of 0 writes nothing.
void collect_anno_text(Node anno, char *out, size_t size)
{
    size_t len = 0;
    for (Node t = first_text(anno); t && raw_kind(t) == TEXT && len + 1 < size; t = next(t)) {
        const uint8_t *bytes = xtext_bytes(t);
        for (int i = 0; i < xtext_count && bytes[i] && len + 1 < size; ++i)
            out[len++] = char(bytes[i]);
    }
    if (size)
        out[len] = 0;
}

int16_t is_param_anno(Node anno, Node *next_anno)
{
    if (!anno || kind(anno) != TPARAM) {
        report_error(4, "Bad call to is_param_anno!");
        return ANNO_PLAIN;
    }
    // Done before the continuation test, so a caller can step on from a continuation run too.
    if (next_anno) {
        *next_anno = NIL;
        for (Node n = next(anno); n; n = next(n))
            if (kind(n) == TPARAM && !xadjacent(n)) {
                *next_anno = n;
                break;
            }
    }
    if (xadjacent(anno))
        return ANNO_PLAIN;
    // Long enough for the longest prefix, 8 characters; cutting the rest does not affect the
    // match.
    char text[32];
    collect_anno_text(anno, text, sizeof text);
    for (const Prefix &p : prefixes)
        if (std::strncmp(text, p.text, std::strlen(p.text)) == 0)
            return p.cls;
    return ANNO_PLAIN;
}

void parse_param_anno(Node note)
{
    Node first = note;
    for (Node n = back(note); n && kind(n) != NOTE && kind(n) != ENDSYST; n = back(n))
        first = n;
    for (Node n = first; n != note;) {
        // Fetched before the removal, since a removed node's link can no longer lead on.
        Node after = next(n);
        if (kind(n) == PARAM)
            removevc(n);
        n = after;
    }
    for (Node n = back(note); n && kind(n) != NOTE && kind(n) != ENDSYST; n = back(n))
        first = n;
    for (Node n = first; n && n != note; n = next(n)) {
        // Continuation runs class as plain and are passed over, so an annotation is read once,
        // from its first run.
        if (kind(n) != TPARAM || is_param_anno(n) != ANNO_PARAM)
            continue;
        char text[256];
        collect_anno_text(n, text, sizeof text);
        int16_t index = 0, stsize = 0;
        int small = 0;
        ParamValue value{};
        if (!read_param_text(text, index, small, value, stsize))
            continue;
        Node p = newOrlan(PARAM, raw_context(n));
        set_xparam_index(p, index);
        set_xparam_small(p, uint32_t(small));
        std::memcpy(xparam_value_bytes(p), value.bytes, sizeof value.bytes);
        set_xparam_stsize(p, stsize);
        // Placed directly before the note, behind the annotations, so the nodes keep the order of
        // their texts. The loop then meets them too and skips them, as they are not TPARAM.
        insertvc(p, back(note));
        param_array[index].changed = 1;
    }
}
