// The string table and font descriptions of an export: part names first
// (the parts already point at them), the program's six faces, the fonts the
// piece names, then the text of every annotation's head and style runs. A text in a character set of
// its own is stored twice: plain, and in UTF-8 behind the marker byte.
#include "interchange/niff_export.h"
#include "interchange/niff_import.h"

#include <algorithm>
#include <cstring>

#include "engine/anno_drawing.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/view_state.h"

namespace {

constexpr size_t FIXED_FACES = NIFF_FACES;

// Entry index of each FNAME's font number.
std::vector<std::pair<int16_t, size_t>> font_names;
size_t first_face_entry = 0;

// The entries of one TPARAM: a text's head or one of its style runs, each
// with its own characters, as each goes out with its own font.
void add_text_entries(Node run)
{
    std::string text;
    collect_text(text, run);
    niff_out.text_entry[run.ix] = niff_out.strings.size();
    niff_out.strings.push_back(text);
    if (xcharset(run) < 2)
        return;
    std::vector<char> buffer(text.size() * 4 + 16, '\0');
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    int32_t utf8_count = 0;
    if (!cstring_to_utf8_storage(buffer.data(), int16_t(xcharset(run)), &utf8_count, int32_t(buffer.size())))
        return;
    // The marker and the UTF-8 copy follow the plain text's NUL.
    niff_out.strings.push_back(std::string(buffer.data() + text.size() + 1, size_t(utf8_count)).c_str());
}

void write_string_table()
{
    niff_need(NIFFIOStorageChunkEnd(), "NIFFIOchunkStringTable");
    NIFFIOFile *nf = NIFFIOStorageGetFile();
    RIFFIOChunk chunk{niffckidStringTable, 0, 0, 0, 0};
    niff_need(NIFFIOChunkCreate(nf, &chunk), "NIFFIOchunkStringTable");
    niff_out.offsets.assign(niff_out.strings.size(), 0);
    for (size_t i = 0; i < niff_out.strings.size(); ++i)
        niff_need(NIFFIOSTBLStringWrite(nf, &chunk, niff_out.strings[i].c_str(), &niff_out.offsets[i]),
                  "NIFFIOchunkStringTable");
    niff_need(NIFFIOChunkFinalize(nf, &chunk), "NIFFIOchunkStringTable");
}

} // namespace

FONTIDX getFontD(Node tparam)
{
    const int16_t font = xtextfont(tparam);
    size_t entry = first_face_entry + 4; // Times for a font no FNAME names
    if (font < 0 && size_t(-font) <= FIXED_FACES) {
        entry = first_face_entry + size_t(-font - 1);
    } else {
        for (const auto &[number, index] : font_names)
            if (number == font)
                entry = index;
    }
    const NiffFontDesc row{niff_out.offsets[entry], SHORT(std::clamp(int(xtextsize(tparam)) * 20, 0, 32767)),
                           BYTE(xtextface(tparam) & 7)};
    for (size_t i = 0; i < niff_out.fonts.size(); ++i) {
        const NiffFontDesc &f = niff_out.fonts[i];
        if (f.name == row.name && f.size == row.size && f.style == row.style)
            return FONTIDX(i);
    }
    niff_out.fonts.push_back(row);
    return FONTIDX(niff_out.fonts.size() - 1);
}

void write_niff_fonts()
{
    font_names.clear();
    first_face_entry = niff_out.strings.size();
    for (const char *face : niff_face_names)
        niff_out.strings.push_back(face);
    if (voice_count > 0) {
        for (Node n = piece_start[0]; n; n = next(n)) {
            if (raw_kind(n) == FNAME) {
                font_names.push_back({int16_t(xfontnumber(n)), niff_out.strings.size()});
                niff_out.strings.push_back(reinterpret_cast<const char *>(xfontname_bytes(n)));
            } else if (raw_kind(n) == NOTE) {
                break;
            }
        }
    }
    std::vector<Node> runs;
    for (int v = 0; v < voice_count; ++v)
        for (Node n = piece_start[v]; n; n = next(n))
            if (kind(n) == TPARAM) {
                runs.push_back(n);
                add_text_entries(n);
            }
    write_string_table();
    for (Node run : runs)
        niff_out.text_font[run.ix] = getFontD(run);
    niff_need(NIFFIOStartFontDescs(), "NIFFIOStartFontDescs");
    for (const NiffFontDesc &f : niff_out.fonts)
        niff_need(NIFFIOchunkFontDescription(f.name, f.size, 0, SHORT(fontKnown), f.style),
                  "NIFFIOchunkFontDescription");
    niff_need(NIFFIOEndFontDescs(), "NIFFIOEndFontDescs");
}
