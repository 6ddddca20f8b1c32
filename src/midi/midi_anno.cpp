// MIDI annotations read for playback, and MIDI and PARAM nodes written out
// as hidden text annotations, so that stored data becomes visible and
// editable text.
#include "midi/param_anno.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "annotations/annotations_services.h"
#include "engine/anno_drawing.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/undo.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/param_table.h"

namespace {

// Stored playback data is turned into text and MIDI text back into messages. parse_midi_anno reads
// one annotation and either fills a message for the caller or changes the caller's channel or
// remap table. In the other direction, format_param_anno and format_midi_anno walk the node list,
// compose a line per PARAM or MIDI node and pass it to make_text_anno, which links it in ahead of
// the owning note and advances a shared y. The keywords and number bases of the MIDI lines must
// stay the same in the reader and the writer.
constexpr int MAX_RAW_MIDI = 12;

bool is_data(int v) { return v >= 0 && v <= 127; }

// " time %lx" after a message: the offset in ticks.
int32_t read_time_offset(const char *rest)
{
    long offset = 0;
    // The number is hexadecimal, so " time 1e0" gives 480. Text without the suffix leaves the
    // offset at 0, and a negative value is clamped to 0.
    if (std::sscanf(rest, " time %lx", &offset) != 1)
        return 0;
    return int32_t(std::clamp<long>(offset, 0, INT32_MAX));
}

// The note an annotation belongs to: the next NOTE, up to the system end.
Node next_note_in_system(Node from)
{
    for (Node n = next(from); n && raw_kind(n) != ENDSYST; n = next(n))
        if (raw_kind(n) == NOTE)
            return n;
    return NIL;
}

// The parameter's description, cut at its first "(" when that comes before
// its first "\".
void append_description(const char *description, char *out, size_t size)
{
    if (!description)
        return;
    std::string text = description;
    size_t paren = text.find('('), slash = text.find('\\');
    if (paren != std::string::npos && (slash == std::string::npos || paren < slash))
        text.resize(paren);
    // out must already hold a terminated string. The description goes after it, and whatever
    // exceeds the remaining room is cut.
    size_t len = std::strlen(out);
    std::snprintf(out + len, size - len, " %s", text.c_str());
}

// Returning a string by value lets several results stand in one snprintf call: each c_str() stays
// valid until that call ends.
std::string real(double v)
{
    char buf[32];
    format_float(v, buf, sizeof buf);
    return buf;
}

} // namespace

// Returns the number of bytes put in message, which needs room for MAX_RAW_MIDI. A return of 0
// means nothing to send, though "channel" may have changed *channel and "note" may have changed
// remap. On 0 the contents of message mean nothing, since a bad later byte of a "midi" line leaves
// the earlier ones behind.
int16_t parse_midi_anno(Node anno, int16_t *channel, uint8_t *message, int32_t *offset, int8_t remap[128])
{
    *offset = 0;
    // The whole text: cut and paste leaves the head with only the first
    // part, and the rest in the style runs that continue it.
    std::string whole;
    collect_annotation_text(whole, anno);
    const char *text = whole.c_str();
    const uint8_t status_channel = uint8_t(*channel & 15);
    short a = 0, b = 0;
    int used = 0;
    // Values outside a data byte's range would send 0xFF or inject status
    // bytes: such annotations give no message.
    if (std::sscanf(text, "program %hd%n", &a, &used) == 1) {
        // Programs count from 1 in the text and from 0 in the message: "program 5" with *channel
        // at 2 becomes C2 04.
        if (a < 1 || a > 128)
            return 0;
        message[0] = uint8_t(0xC0 + status_channel), message[1] = uint8_t(a - 1);
        *offset = read_time_offset(text + used);
        return 2;
    }
    if (std::sscanf(text, "control %hd %hd%n", &a, &b, &used) == 2) {
        if (!is_data(a) || !is_data(b))
            return 0;
        message[0] = uint8_t(0xB0 + status_channel), message[1] = uint8_t(a), message[2] = uint8_t(b);
        *offset = read_time_offset(text + used);
        return 3;
    }
    if (std::sscanf(text, "pressure %hd%n", &a, &used) == 1) {
        if (!is_data(a))
            return 0;
        message[0] = uint8_t(0xD0 + status_channel), message[1] = uint8_t(a);
        *offset = read_time_offset(text + used);
        return 2;
    }
    unsigned value = 0;
    if (std::sscanf(text, "midi %x%n", &value, &used) == 1) {
        int count = 0;
        const char *rest = text;
        for (;;) {
            if (value > 0xFF)
                return 0;
            message[count++] = uint8_t(value);
            rest += used;
            // The " %x" fails on the "t" of "time", which ends the byte list with rest just past
            // the last byte, where read_time_offset expects the suffix. After twelve bytes the
            // loop stops without looking further.
            if (count == MAX_RAW_MIDI || std::sscanf(rest, " %x%n", &value, &used) != 1)
                break;
        }
        *offset = read_time_offset(rest);
        return int16_t(count);
    }
    if (std::sscanf(text, "channel %hd", &a) == 1) {
        if (a >= 1 && a <= 16)
            *channel = int16_t(a - 1);
        return 0;
    }
    if (std::sscanf(text, "note %hd", &a) == 1) {
        Node note = next_note_in_system(anno);
        // The table is indexed by the high byte of the note's pitch: before a note of pitch 60 x
        // 256, "note 38" sets remap[60] to 38. Out-of-range values leave the table unchanged.
        if (a >= 0 && a <= 127 && note)
            remap[(xpitch(note) >> 8) & 127] = int8_t(a);
        return 0;
    }
    return 0;
}

// Builds a chain of a TPARAM head, a PDATA node and as many TEXT nodes as the text needs, linked
// both ways before it enters the list in one undoable insertion. *y is the position to use and is
// moved on by ten times the font size, 120 for size 12, so the next line at this note gets its own
// place. Empty text creates nothing and leaves *y alone.
void make_text_anno(Node note, const char *text, int16_t context, int16_t *y)
{
    size_t length = std::strlen(text);
    if (!length)
        return;
    ParamChar font = xval_char(PARAM_FONT_INFO_HIDDEN_TEXT, note, nullptr);
    Node head = newOrlan(TPARAM, context);
    set_xtextfont(head, font.font);
    set_xcharset(head, font.charset);
    set_xtextsize(head, font.size);
    set_xtextface(head, font.style);
    set_xtextx(head, xval_int(PARAM_X_OFFSET_HIDDEN_TEXT, note, nullptr));
    set_xtexty(head, *y);
    set_xjustified(head, 0);
    set_xfromstaff(head, 1);
    set_xadjacent(head, 0);
    set_xhidden(head, 1);
    *y = int16_t(*y + font.size * 10);
    Node pdata = newOrlan(PDATA, context);
    set_xx1(pdata, -1000);
    set_next(head, pdata);
    set_back(pdata, head);
    Node last = pdata;
    const int per_node = xtext_count - 1;
    for (size_t at = 0; at < length; at += size_t(per_node)) {
        Node t = newOrlan(TEXT, context);
        // The last node takes the remainder: if per_node were 4, ten characters would be split 4,
        // 4 and 2.
        size_t n = std::min(length - at, size_t(per_node));
        std::memcpy(xtext_bytes(t), text + at, n);
        set_next(last, t);
        set_back(t, last);
        last = t;
    }
    insertvc_list_with_undo(head, last, back(note));
}

void param_anno_text(Node param, char *out, size_t size)
{
    int16_t index = xparam_index(param);
    bool small = xparam_small(param);
    ParamValue value;
    std::memcpy(value.bytes, xparam_value_bytes(param), sizeof value.bytes);
    // The clamp only protects the table lookup; the text still shows the node's own index.
    const ParamEntry &entry = param_array[std::clamp<int>(index, 0, PARAM_MAX)];
    // A small parameter is marked by a negative index: 12 is written as 012, or as -12 when small.
    // The size is stored in tenths, so 40 prints as 4.
    int written = std::snprintf(out, size, "param {%03d:%hd", small ? -index : index,
                                short(xparam_stsize(param) / 10));
    std::string tail;
    char buf[96];
    // The table entry's type decides which member of the copied value bytes is read. Coordinates
    // are held in tenths, so 25 is written as 2.5.
    switch (entry.type) {
    case PARAM_INT:
    case PARAM_INT_PAIR:
        std::snprintf(buf, sizeof buf, ",%hd}", value.i);
        break;
    case PARAM_COORD:
    case PARAM_COORD_PAIR:
        std::snprintf(buf, sizeof buf, ",%s}", real(value.i / 10.0).c_str());
        break;
    case PARAM_FLOAT:
    case PARAM_FLOAT_PAIR:
        std::snprintf(buf, sizeof buf, ",%s}", real(param_float(value)).c_str());
        break;
    case PARAM_CHAR:
    case PARAM_CHAR_PAIR:
        std::snprintf(buf, sizeof buf, ",%hd,%hd,%hd,%c,%s,%s}", value.c.font, short(value.c.charset),
                      short(value.c.size), char(value.c.ch), real(value.c.x / 10.0).c_str(),
                      real(value.c.y / 10.0).c_str());
        break;
    default:
        std::snprintf(buf, sizeof buf, "}");
        break;
    }
    // snprintf returns the length it wanted, which can exceed the buffer; the test keeps the
    // second write inside out.
    if (written >= 0 && size_t(written) < size)
        std::snprintf(out + written, size - size_t(written), "%s", buf);
    append_description(entry.description, out, size);
}

void format_param_anno(Node node)
{
    Node note = node;
    while (note && raw_kind(note) != NOTE)
        note = next(note);
    if (!note)
        return;
    Node first = note;
    // Backs up to the node after the previous note or system end, so the range up to note holds
    // just what belongs to this note.
    while (back(first) && raw_kind(back(first)) != NOTE && raw_kind(back(first)) != ENDSYST)
        first = back(first);
    for (Node n = first; n && n != note;) {
        if (raw_kind(n) == TPARAM && is_param_anno(n) == ANNO_PARAM) {
            // The walk goes on after the node that stood before the head.
            n = next(delete_anno_nodes(n));
            continue;
        }
        n = next(n);
    }
    // The start is looked up again because the old first node may have been one of the annotations
    // just deleted.
    first = note;
    while (back(first) && raw_kind(back(first)) != NOTE && raw_kind(back(first)) != ENDSYST)
        first = back(first);
    int16_t y = xval_int(PARAM_Y_OFFSET_HIDDEN_TEXT, note, nullptr);
    for (Node n = first; n && n != note; n = next(n)) {
        // Old annotations are gone by now, so running the command again replaces the text instead
        // of doubling it. The PARAM nodes themselves stay.
        if (raw_kind(n) != PARAM)
            continue;
        char text[256];
        param_anno_text(n, text, sizeof text);
        make_text_anno(note, text, int16_t(raw_context(n)), &y);
    }
}

void format_midi_anno(Node node)
{
    Node owner = NIL;
    int16_t y = 120;
    for (Node n = next(node); n && raw_kind(n) != ENDSYST;) {
        // Taken before the node is removed, as n cannot be followed afterwards.
        Node after = next(n);
        if (raw_kind(n) != MIDI) {
            n = after;
            continue;
        }
        Node note = next_note_in_system(n);
        // With no note left in the system there is nothing to attach text to, so the remaining
        // MIDI nodes stay as they are.
        if (!note)
            break;
        if (note != owner)
            owner = note, y = 120;
        const uint8_t *b = xmidi_bytes(n);
        int count = std::min<int>(xmidibytes(n), MAX_RAW_MIDI);
        char text[96];
        int status = count ? b[0] & 0xF0 : 0;
        // The readable forms carry no channel, and parse_midi_anno supplies the one in force.
        // Anything that does not fit them exactly, such as a data byte above 127, is written as
        // raw hexadecimal bytes.
        if (count == 2 && status == 0xC0 && b[1] < 128)
            std::snprintf(text, sizeof text, "program %hd", short(b[1] + 1));
        else if (count == 3 && status == 0xB0 && b[1] < 128 && b[2] < 128)
            std::snprintf(text, sizeof text, "control %hd %hd", short(b[1]), short(b[2]));
        else if (count == 2 && status == 0xD0 && b[1] <= 127)
            std::snprintf(text, sizeof text, "pressure %hd", short(b[1]));
        else {
            std::strcpy(text, "midi");
            for (int i = 0; i < count; ++i)
                std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), " %02x", b[i]);
        }
        if (xmiditime(n))
            std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), " time %04x",
                          unsigned(xmiditime(n)));
        make_text_anno(note, text, int16_t(raw_context(n)), &y);
        removevc_with_undo(n);
        n = after;
    }
}
