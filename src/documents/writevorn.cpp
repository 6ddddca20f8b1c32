// Saving a piece: the header, then each voice's node records, for a
// formatted save the font names and the engraved pages after them. The
// records go to a side file that replaces the document only once it is
// complete on disk, so no failure can cost the user the file they had.
#include "documents/writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "documents/byte_order.h"
#include "documents/header.h"
#include "documents/reader.h"
#include "documents/record_layouts.h"
#include "documents/text_charset.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/params_services.h"
#include "shell/shell_services.h"
#include "toolbox/files.h"
#include "toolbox/fonts.h"

namespace {

constexpr size_t WRITE_BUFFER_BYTES = 1 << 16;
constexpr size_t MAX_FONT_NAMES = 50;
constexpr int FNAME_NAME_AT = 4;
constexpr int FNAME_NAME_ROOM = RECORD_BYTES - FNAME_NAME_AT; // with its NUL

// Link fields inside stored records hold pool indices, which mean nothing
// in a file, so they are stored as 0: the same piece then always gives the
// same bytes. Per kind, the record bytes that hold links.
struct LinkBytes {
    uint8_t at[RECORD_BYTES];
    int count;
};
const std::vector<LinkBytes> &link_bytes_by_kind()
{
    static const std::vector<LinkBytes> table = [] {
        std::vector<LinkBytes> t(256, LinkBytes{{}, 0});
        for (int i = 0; i < field_count; ++i) {
            const FieldDesc &f = field_table[i];
            if (f.sign != 'L' || f.link != 0)
                continue;
            LinkBytes &k = t[f.kind];
            for (int b = 0; b < f.width / 8 && k.count < RECORD_BYTES; ++b)
                k.at[k.count++] = uint8_t(f.byte + b);
        }
        return t;
    }();
    return table;
}

void clear_links(uint8_t record[RECORD_BYTES])
{
    const LinkBytes &k = link_bytes_by_kind()[record[0]];
    for (int i = 0; i < k.count; ++i)
        record[k.at[i]] = 0;
}

// Kinds the reader refuses in a file. The save's own test goes by the
// effective kind, under which such a node of another context looks like
// NA; written, it would make the whole document unreadable.
bool never_stored(int raw)
{
    return raw != NA && (raw == NOTEPTR || kind_layout(raw)[0] == '\0');
}

// Node records collected into large writes, as the reader reads them.
class RecordWriter {
public:
    explicit RecordWriter(int32_t file) : file_(file) { buffer_.reserve(WRITE_BUFFER_BYTES); }
    bool put(Node n)
    {
        uint8_t record[RECORD_BYTES];
        std::memcpy(record, rec(n), RECORD_BYTES);
        clear_links(record);
        reorder_node_record(record, MEMORY_TO_FILE);
        convert_text_charset(record, MEMORY_TO_FILE);
        buffer_.insert(buffer_.end(), record, record + RECORD_BYTES);
        return buffer_.size() < WRITE_BUFFER_BYTES || flush();
    }
    bool flush()
    {
        int32_t count = int32_t(buffer_.size());
        OSErr err = count ? FSWrite(file_, &count, buffer_.data()) : OSErr(noErr);
        buffer_.clear();
        return report_oserr(err);
    }

private:
    int32_t file_;
    std::vector<uint8_t> buffer_;
};

bool write_list(RecordWriter &out, Node first, int16_t left_out, bool element_chain)
{
    for (Node n = first; n; n = next(n)) {
        int raw = raw_kind(n);
        if (!never_stored(raw) && !temp_node(n, left_out) && !out.put(n))
            return false;
        // A screen twin stands before its print element, which the file
        // does not need twice.
        if (element_chain && (is_ge_kind(raw) || raw == NOTEPTR) && gscreen(n) && next(n))
            n = next(n);
    }
    return true;
}

bool write_records(int32_t file, int16_t formatted, Node chain)
{
    if (!write_header(file))
        return false;
    if (formatted)
        add_font_name_nodes();
    const int16_t left_out = formatted ? VIEW_KINDS : DERIVED_AND_NOTEPTR;
    RecordWriter out(file);
    for (int v = 0; v < voice_count; ++v)
        if (!write_list(out, piece_start[v], left_out, false))
            return false;
    if (formatted && !write_list(out, chain, left_out, true))
        return false;
    return out.flush();
}

// The font number a node names, or -1.
int16_t font_named_by(Node n)
{
    if (raw_kind(n) == TPARAM)
        return xtextfont(n);
    if (raw_kind(n) == PARAM) {
        int16_t number = xparam_index(n);
        if (number < 1 || number > PARAM_MAX)
            return -1;
        uint16_t type = param_array[number].type;
        if (type == PARAM_CHAR || type == PARAM_CHAR_PAIR) {
            int16_t font;
            std::memcpy(&font, xparam_value_bytes(n), sizeof font);
            return font;
        }
    }
    return -1;
}

// A name cut to fit the node, never inside a UTF-8 sequence.
void put_font_name(Node fname, const char *name)
{
    size_t length = std::strlen(name);
    if (length > size_t(FNAME_NAME_ROOM - 1)) {
        length = FNAME_NAME_ROOM - 1;
        while (length > 0 && (uint8_t(name[length]) & 0xC0) == 0x80)
            --length;
    }
    uint8_t *at = rec(fname) + FNAME_NAME_AT;
    std::memset(at, 0, FNAME_NAME_ROOM);
    std::memcpy(at, name, length);
}

void append(Node &chain, Node &tail, Node n)
{
    if (!chain) {
        chain = n;
        set_next(n, NIL);
        set_back(n, NIL);
    } else
        insertvc(n, tail);
    tail = n;
}

} // namespace

void add_font_name_nodes()
{
    std::vector<int16_t> numbers;
    for (int v = 0; v < voice_count; ++v)
        for (Node n = piece_start[v]; n; n = next(n)) {
            int16_t font = font_named_by(n);
            if (font >= 0 && numbers.size() < MAX_FONT_NAMES &&
                std::find(numbers.begin(), numbers.end(), font) == numbers.end())
                numbers.push_back(font);
        }
    Node head = piece_start[0];
    if (!head)
        return;
    Node place = head;
    for (Node n = next(head); n; n = next(n)) {
        if (raw_kind(n) == FNAME)
            numbers.erase(std::remove(numbers.begin(), numbers.end(), int16_t(xfontnumber(n))), numbers.end());
        else if (raw_kind(n) == VINFO && place == head)
            place = n;
    }
    for (int16_t number : numbers) {
        if (number == 0)
            continue;
        char name[32] = {};
        GetFontName(number, name);
        if (!name[0])
            continue;
        Node fname = newOrlan(FNAME, 0);
        set_xfontnumber(fname, number);
        put_font_name(fname, name);
        insertvc(fname, place);
    }
}

Node gather_page_ge_lists()
{
    if (flashing_node)
        stop_flashing(flashing_node);
    insertion_point = NIL;
    set_selected_voice(NO_VOICE);
    const int16_t remembered = current_page;
    const bool was_disabled = interrupt_disabled() != 0;
    // The list in hand holds the shown page until another page is formatted
    // into it; from then on the shown page must be formatted again too.
    bool list_is_remembered = shown_page_stale == 0;
    Node chain = NIL, tail = NIL;
    for (int16_t page = 1; page <= page_count; ++page) {
        bool complete = true;
        if (page != remembered || !list_is_remembered) {
            disable_interrupt();
            current_page = page;
            complete = reformat_page(page, 0) != 0;
            list_is_remembered = page == remembered && complete;
        }
        if (page > 1)
            append(chain, tail, newOrlan(NA, 0));
        // A page whose format failed has no list of its own to give.
        if (complete && GE_head)
            for (Node e = next(GE_head); e; e = next(e))
                append(chain, tail, copyOrlan(e));
    }
    // The remembered page comes back even when another page's format
    // failed: the window must show the page it says it shows.
    current_page = remembered;
    if (!list_is_remembered) {
        disable_interrupt();
        reformat_page(remembered, 0);
    }
    if (!was_disabled)
        enable_interrupt();
    return chain;
}

int16_t writevorn(int16_t formatted, Node chain)
{
    int32_t file = 0;
    if (!report_oserr(FSpCreateSideFile(&document_spec, &file)))
        return 0;
    if (!write_records(file, formatted, chain)) {
        FSDiscardSideFile(file);
        return 0;
    }
    return report_oserr(FSCommitSideFile(file));
}
