// The dump file, the dump menu and the sections of list dumps.
#include "model/dumps.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "engine/engine_services.h"
#include "midi/midi_services.h"
#include "model/debug_log.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"

// Turns chains of nodes into text and appends it to one shared dump file. A menu choice becomes a
// section number, the section picks the chains to walk, and each node on them is formatted as one
// line. The text passes through open_dump_file, which creates the file on first use and keeps its
// handle in dump_file until close_dump_file clears it. Node formatting depends on current_context,
// which is switched for a single node and then put back.
int16_t stop_in_relocate = 0;

namespace {

constexpr const char *DUMP_FILE_NAME = "VornDump";

FILE *dump_file = nullptr;

// Makes one level only, so dump_folder calls it for each level in turn. An existing path counts as
// success; errno is read only after mkdir has failed.
bool make_folder(const std::string &path)
{
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

void write_dump(const std::string &text) { open_dump_file(text.c_str()); }

// Each node is shown as what it is, whatever context it belongs to.
void dump_one(Node n)
{
    // dump_node reads the node under current_context, so the caller's value is kept here and
    // restored below.
    const int16_t saved = current_context;
    const int c = raw_context(n);
    // With current context 1, a non-GE node of raw context 3 is shown under 3, and a node of raw
    // context -1 under 2. A GE node with a positive raw context keeps the caller's context.
    if (!is_ge_kind(raw_kind(n)) && c > 0)
        current_context = int16_t(c);
    else if (c == -1 && saved == 1)
        current_context = 2; // a context other than the score
    std::string line;
    dump_node(n, line);
    // Restored before writing, because write_dump can raise an error report, which should run
    // under the caller's context.
    current_context = saved;
    write_dump(line + "\n");
}

// The stop node is itself dumped. With NIL as stop, or a stop that is not on the chain, the walk
// runs to the chain's end.
void dump_list(Node head, Node stop)
{
    for (Node n = head; n; n = next(n)) {
        dump_one(n);
        if (n == stop)
            break;
    }
}

void dump_staff_heads()
{
    std::string line;
    char buffer[96];
    // The bounds on p stand in the loop condition, so a staff number outside staff_data ends the
    // loop before it is used as an index.
    for (int p = first_pstaff; p <= last_pstaff && p >= 0 && p < MAX_STAVES; ++p) {
        const Node head = staff_data[p].ppnt[0];
        std::snprintf(buffer, sizeof buffer, "pstaff %hd, %lx", int16_t(p), (unsigned long)head.ix);
        line += buffer;
        if (head && next(head)) {
            std::snprintf(buffer, sizeof buffer, " n%lx", (unsigned long)next(head).ix);
            line += buffer;
        }
        line += "; ";
    }
    std::snprintf(buffer, sizeof buffer, "\ninsertion point %lx\n", (unsigned long)insertion_point.ix);
    write_dump(line + buffer);
}

void dump_system_voices()
{
    char buffer[160];
    for (int v = 0; v < voice_count; ++v) {
        const VDATA &vd = voice_data[v];
        const Node print = vd.print;
        // xsstaff is read only from a node that really is a PRINT; otherwise the heading shows -1.
        const int16_t sstaff = print && raw_kind(print) == PRINT ? int16_t(xsstaff(print)) : -1;
        // A missing start, or a start equal to the end, means the voice has nothing in this
        // system, so one status line replaces the node list.
        if (!vd.sys_start || vd.sys_start == vd.sys_end) {
            std::snprintf(buffer, sizeof buffer, "Voice %hd is not active.  PRINT at %lx page start %lx endpiece %hd \n",
                          int16_t(v), (unsigned long)print.ix, (unsigned long)page_start[v].ix,
                          int16_t(vd.sys_end && raw_kind(vd.sys_end) == ENDSYST ? xendpiece(vd.sys_end) : 0));
            write_dump(buffer);
            continue;
        }
        // An active voice must run from one ENDSYST to another. If either end is of another kind,
        // the voice is reported and skipped, and the loop goes on with the next one.
        if (raw_kind(vd.sys_start) != ENDSYST) {
            report_error(4, "startvc logic error");
            continue;
        }
        if (!vd.sys_end || raw_kind(vd.sys_end) != ENDSYST) {
            report_error(4, "endvc logic error");
            continue;
        }
        std::snprintf(buffer, sizeof buffer, "--------------Voice %hd, sstaff %hd--------------\n", int16_t(v), sstaff);
        write_dump(buffer);
        dump_list(vd.sys_start, vd.sys_end);
    }
}

} // namespace

std::string dump_folder()
{
    std::string base;
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char *home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local";
        // The result can be ignored: if this level is missing, making the share folder below it
        // fails too, and the function returns an empty string.
        make_folder(base);
        base += "/share";
    } else {
        return {};
    }
    if (!make_folder(base))
        return {};
    const std::string folder = base + "/Vorn";
    return make_folder(folder) ? folder : std::string();
}

void open_dump_file(const char *text)
{
    if (!dump_file) {
        const std::string folder = dump_folder();
        const std::string path = folder + "/" + DUMP_FILE_NAME;
        // Mode "w" empties an existing file, so the first dump after a close replaces the earlier
        // contents, while later dumps add to the open handle.
        dump_file = folder.empty() ? nullptr : std::fopen(path.c_str(), "w");
        if (!dump_file) {
            report_error(4, "Could not create the VornDump file.");
            // dump_file is still null here, so the next call tries to create the file again.
            return;
        }
        debug_log("Dumping into %s", path.c_str());
        if (document_spec.name[0])
            std::fprintf(dump_file, "\nVorn Piece '%s'\n\n", document_spec.name);
    }
    std::fputs(text, dump_file);
    // Flushed after each piece, so text already dumped is not lost in the stdio buffer if the
    // program crashes later.
    std::fflush(dump_file);
}

void close_dump_file()
{
    if (dump_file)
        std::fclose(dump_file);
    // Must be cleared, since open_dump_file takes a non-null handle as an open file.
    dump_file = nullptr;
}

void dump_system(int16_t section)
{
    // Indexed by section, so the order must match the DUMP_ constants in the header.
    static const char *const headings[] = {
        "\n ====== System being formatted (or last system on the page) ======\n"
        "(If you switched views without reformatting, you must use 'v' instead!)",
        "\nComplete dump of voices from start of piece",
        "\nDump of undo/redo lists",
        "\nDump of relocation rods",
        "\nDump of relocation springs",
        "\nDump of PLAY nodes",
    };
    // Rejects other numbers before they index headings.
    if (section < DUMP_FORMATTED_SYSTEM || section > DUMP_PLAY_NODES)
        return;
    write_dump(std::string(headings[section]) + "\n");
    char buffer[96];
    switch (section) {
    case DUMP_FORMATTED_SYSTEM:
        dump_staff_heads();
        dump_system_voices();
        break;
    case DUMP_VOICES:
        dump_staff_heads();
        for (int v = 0; v < voice_count; ++v) {
            std::snprintf(buffer, sizeof buffer, "----------Complete dump of voice %hd----------\n", int16_t(v));
            write_dump(buffer);
            dump_list(piece_start[v], NIL);
        }
        break;
    case DUMP_UNDO_LISTS:
        for (int i = 0; i < 2; ++i) {
            std::snprintf(buffer, sizeof buffer, "--------------Undo/redo list %hd--------------\n", int16_t(i));
            write_dump(buffer);
            dump_list(undo_list_head[i], NIL);
        }
        break;
    case DUMP_RODS: dump_list(relocation_rod_list(), NIL); break;
    case DUMP_SPRINGS: dump_list(relocation_spring_list(), NIL); break;
    // The play nodes are not walked as a chain here; dump_one is handed over as the callback for
    // each visited node.
    case DUMP_PLAY_NODES: visit_queued_play_nodes(dump_one); break;
    }
    write_dump("=============end of dump=============");
}

void choose_dump()
{
    int32_t answer = 0;
    if (!number_dialog("Choose a dump: 1-sys 2-vocs 3-undo 4-GE 5-prettyGE 6-beam 7-slr 8-tie 9-sprng 10-play; "
                       "0 closes dump; -1 stops in relocate",
                       2, -1, 10, &answer))
        return;
    // Menu numbers are not section numbers: answer 3, for example, dumps DUMP_UNDO_LISTS, which is
    // 2.
    switch (answer) {
    case -1:
        stop_in_relocate = !stop_in_relocate;
        report_error(4, stop_in_relocate ? "Will stop." : "Won't stop.");
        break;
    case 0: close_dump_file(); break;
    case 1: dump_system(DUMP_FORMATTED_SYSTEM); break;
    case 2: dump_system(DUMP_VOICES); break;
    case 3: dump_system(DUMP_UNDO_LISTS); break;
    case 4: debug_GE(); break;
    case 5: dump_GE(); break;
    case 6: dump_beam_buffer(); break;
    case 7: dump_slur_buffer(); break;
    case 8: dump_tie_buffer(); break;
    case 9:
        // Writes two full dumps, springs then rods, each with its own heading and end line.
        dump_system(DUMP_SPRINGS);
        dump_system(DUMP_RODS);
        break;
    case 10: dump_system(DUMP_PLAY_NODES); break;
    }
}
