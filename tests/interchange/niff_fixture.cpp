/*
 * Builds NIFF byte streams for tests by driving the NIFFIO writer, and reads the open piece back
 * as exported bytes or as text. write_niff emits the form and setup section, then calls a
 * caller-supplied function that fills the data section, usually through the small chunk helpers
 * here. String offsets recorded during setup stay in shared state until the next write_niff call,
 * so the callback can look them up. On the reading side, export_open_piece runs the real export
 * with the file dialog replaced, and voice_dump flattens one voice into tokens.
 */
#include "niff_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/page_queries.h"
#include "files.nif/niff_test_support.h"
#include "interchange/interchange_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/view_state.h"
#include "toolbox/files.h"

namespace {

std::vector<STROFFSET> string_offsets;
// Kept at namespace scope because the dialog lambda captures nothing and reads the path from here.
std::string export_path;

} // namespace

std::vector<uint8_t> write_niff(const NiffLayout &layout, const std::function<void()> &data)
{
    MemWriter w;
    NIFFIOStoreFormNiff();
    NIFFIOStartSetupSection();
    NIFFIOChunkLengthTable clt = nullptr;
    NIFFIOFileWriteCLT(&clt);
    NIFFIOStorageChunkEnd();
    NIFFIOchunkNiffInfo("6b", progtypeEngraving, layout.standard_units, layout.absolute_units, 16384);
    string_offsets.clear();
    if (!layout.strings.empty()) {
        std::vector<NIFFIOSTBL> pairs;
        // The pairs borrow the characters of layout.strings, and -1 is a placeholder; offsets are
        // read back only after the string table chunk is written.
        for (const std::string &s : layout.strings)
            pairs.push_back({s.c_str(), -1});
        NIFFIOchunkStringTable(pairs.data(), SHORT(pairs.size()));
        for (const NIFFIOSTBL &p : pairs)
            string_offsets.push_back(p.offset);
    }
    if (!layout.parts.empty()) {
        NIFFIOStartParts();
        for (size_t id = 0; id < layout.parts.size(); ++id) {
            // Entries of layout.parts are indexes into layout.strings and must be in range. With
            // strings {"Flute", "Oboe"} and parts {1, 0}, part 0 is named "Oboe".
            const STROFFSET name = string_offsets[size_t(layout.parts[id])];
            // part_staves may be shorter than parts; the remaining parts get one staff.
            const BYTE staves = id < layout.part_staves.size() ? layout.part_staves[id] : 1;
            NIFFIOchunkPart(SHORT(id), name, name, staves, 0, -1, 0);
        }
        NIFFIOEndParts();
    }
    if (!layout.groupings.empty()) {
        NIFFIOStartGroupings();
        for (const auto &g : layout.groupings)
            NIFFIOchunkStaffGrouping(BYTE(g[0]), g[1], g[2]);
        NIFFIOEndGroupings();
    }
    NIFFIOEndSetupSection();
    NIFFIOStartDataSection();
    data();
    NIFFIOEndDataSection();
    NIFFIOEndFormNiff();
    return w.bytes();
}

STROFFSET niff_string_offset(size_t index)
{
    // An index past the last string yields -1 instead of failing.
    return index < string_offsets.size() ? string_offsets[index] : -1;
}

void niff_measure(SHORT num, SHORT den) { NIFFIOchunkTimeSlice(tsMeasureStart, {num, den}); }
void niff_event(SHORT num, SHORT den) { NIFFIOchunkTimeSlice(tsEvent, {num, den}); }

// Writes a stem chunk before the notehead, so two calls give two stems, not two heads on one.
void niff_note(SIGNEDBYTE step, BYTE shape, RATIONAL duration)
{
    NIFFIOchunkStem();
    NIFFIOchunkNotehead(shape, step, duration);
}

// Leaves staff, system and page open; the caller must end them in that order.
void start_staff_with_a_whole_note()
{
    NIFFIOStartPage();
    NIFFIOStartSystem();
    NIFFIOStartStaff();
    niff_measure(0, 1);
    niff_event(0, 1);
    niff_note(4, noteshapeWhole, {1, 1});
}

// at_start runs once per staff, between the measure start and the event: 2 systems of 3 staves
// call it with 0, 0, 0, 1, 1, 1. An empty function is skipped.
void niff_whole_note_systems(SHORT systems, int staves, const std::function<void(SHORT)> &at_start)
{
    NIFFIOStartPage();
    for (SHORT system = 0; system < systems; ++system) {
        NIFFIOStartSystem();
        for (int staff = 0; staff < staves; ++staff) {
            NIFFIOStartStaff();
            niff_measure(system, 1);
            if (at_start)
                at_start(system);
            niff_event(0, 1);
            niff_note(4, noteshapeWhole, {1, 1});
            // A further measure start closes the bar: system 2 runs from 2/1 to 3/1.
            niff_measure(SHORT(system + 1), 1);
            NIFFIOEndStaff();
        }
        NIFFIOEndSystem();
    }
    NIFFIOEndPage();
}

void niff_one_staff(const std::function<void()> &body)
{
    NIFFIOStartPage();
    NIFFIOStartSystem();
    NIFFIOStartStaff();
    body();
    NIFFIOEndStaff();
    NIFFIOEndSystem();
    NIFFIOEndPage();
}

std::vector<uint8_t> export_open_piece()
{
    // The process id keeps test processes running in parallel from sharing a file.
    export_path = testing::TempDir() + "export-" + std::to_string(getpid()) + ".nif";
    const SFDialogRunner saved = sf_dialog_runner;
    sf_dialog_runner = [](const SFDialogRequest &, char *path, size_t size) {
        std::snprintf(path, size, "%s", export_path.c_str());
        return true;
    };
    oldpage = -500;
    current_page = 1;
    count_pages();
    export_niff();
    sf_dialog_runner = saved;
    std::ifstream in(export_path, std::ios::binary);
    // Gives an empty vector if the file could not be opened.
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(export_path.c_str());
    return bytes;
}

std::string voice_dump(int voice)
{
    std::string out;
    char token[64];
    for (Node n = piece_start[voice]; n; n = next(n)) {
        // Cleared for each node so that kinds without a case add nothing, rather than repeating
        // the previous token.
        token[0] = '\0';
        switch (raw_kind(n)) {
        case ENDSYST: std::snprintf(token, sizeof token, "|"); break;
        case VINFO: std::snprintf(token, sizeof token, "V%s", reinterpret_cast<const char *>(xpname_bytes(n))); break;
        case PRINT: std::snprintf(token, sizeof token, "P%d", int(xsstaff(n))); break;
        case CLEF: std::snprintf(token, sizeof token, "C%d", int(xclef(n))); break;
        case KEYSIG: std::snprintf(token, sizeof token, "K%d/%d", int(xkey(n)), int(xkeycnt(n))); break;
        case TIMESIG: std::snprintf(token, sizeof token, "T%d/%d", int(xbpm(n)), int(xbeat(n))); break;
        case BAR:
            // Dots on both sides give "B:|:", a plain bar "B".
            std::snprintf(token, sizeof token, "B%s%s", xleftdots(n) ? ":" : "", xrightdots(n) ? "|:" : "");
            break;
        case BARSEP: std::snprintf(token, sizeof token, "S"); break;
        case NOTE:
            // A trailing "+" means xendvcd is false. A note with xlgval 2, xmod7 3 and one dot
            // prints "n2:3."; rests omit their dots.
            if (xrest(n))
                std::snprintf(token, sizeof token, "r%d%s", int(xlgval(n)), xendvcd(n) ? "" : "+");
            else
                std::snprintf(token, sizeof token, "n%d:%d%s%s", int(xlgval(n)), int(xmod7(n)),
                              std::string(xdots(n), '.').c_str(), xendvcd(n) ? "" : "+");
            break;
        case TPARAM: std::snprintf(token, sizeof token, "%s", xadjacent(n) ? "&" : "A"); break;
        // Text over 61 characters is cut to fit the token and loses its closing quote.
        case TEXT: std::snprintf(token, sizeof token, "'%s'", reinterpret_cast<const char *>(xtext_bytes(n))); break;
        default: break;
        }
        if (token[0]) {
            if (!out.empty())
                out += ' ';
            out += token;
        }
    }
    return out;
}
