// File > Import NIFF and a ".nif" named on the command line: the file is
// checked, the options asked, the parser run over it with the import
// callbacks, and the piece finished and sized.
#include "interchange/interchange_services.h"
#include "interchange/niff_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "documents/header.h"
#include "engine/screen_map.h"
#include "files.nif/niffio_writer.h"
#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/dumps.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "params/params_services.h"
#include "shell/shell_services.h"
#include "toolbox/files.h"

NIFFIOPParser current_niff_parser = nullptr;

namespace {

// The library's first complaint about the file, shown once when the parse
// ends instead of as an internal-error alert per damaged chunk.
std::string library_complaint;

void keep_library_complaint(const char *module, const char *format, va_list args)
{
    if (!library_complaint.empty())
        return;
    char text[300];
    std::vsnprintf(text, sizeof text, format, args);
    library_complaint = std::string(module) + ": " + text;
}

struct OpenNiffFile {
    OpenNiffFile() = default;
    OpenNiffFile(const OpenNiffFile &) = delete;
    OpenNiffFile &operator=(const OpenNiffFile &) = delete;
    ~OpenNiffFile()
    {
        if (niff_file_ref >= 0)
            FSClose(niff_file_ref);
        niff_file_ref = -1;
    }
};

int16_t clamp_page_size(double inches)
{
    inches = std::clamp(inches, 3.0, 40.0);
    return int16_t(10 * inches);
}

// A page size the file gives in its page header is the page's own; only a
// file without one has its page made to fit the staves.
int16_t page_header_size(int32_t units)
{
    return int16_t(std::clamp<long>(std::lround(units * niff_state.resize_factor / 72.0), 30, 400));
}

bool counts_notes()
{
    return niff_state.notes_made > 0;
}

void trace_heading()
{
    const char *path = niff_file_spec.name;
    const char *slash = std::strrchr(path, '/');
    open_dump_file(" Trace of ");
    open_dump_file(slash ? slash + 1 : path);
    open_dump_file("\n");
}

// Once deleted, the parser is no longer asked whether to trace.
void forget_parser(NIFFIOPParser parser)
{
    NIFFIOParserDelete(parser);
    if (current_niff_parser == parser)
        current_niff_parser = nullptr;
}

} // namespace

void niff_trace(int level, const char *format, ...)
{
    if (!current_niff_parser || !NIFFIOParserGetTracing(current_niff_parser))
        return;
    char line[600];
    int at = 0;
    if (level >= 0) {
        line[at++] = '\n';
        for (int i = 0; i < std::min(level, 71); ++i)
            line[at++] = ' ';
    }
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + at, sizeof line - size_t(at), format, args);
    va_end(args);
    open_dump_file(line);
}

int16_t niff_magnification()
{
    if (niff_state.page_width > 0)
        return page_header_size(niff_state.page_width);
    return clamp_page_size((niff_state.widest_staff * niff_state.resize_factor + 400) / 720.0);
}

int16_t niff_magnification_2()
{
    if (niff_state.page_height > 0)
        return page_header_size(niff_state.page_height);
    const double margin = niff_state.rhombic_breve ? 2000 : 1250;
    return clamp_page_size((niff_state.lowest_staff * niff_state.resize_factor + margin) / 720.0);
}

int16_t read_niff_file()
{
    // Clefs and marks are read from the engraving parameters of the new
    // piece, not of whatever piece was current before.
    refill_param_table();
    void *user = reinterpret_cast<void *>(intptr_t(-1));
    NIFFIOFile *nf = nullptr;
    NIFFIOStorage *store = nullptr;
    if (!NIFFIOPrepareFile(&user, &nf, &store, niff_read, niff_write, niff_seek, niff_tell)) {
        niff_error("Can't complete NIFF file preparation");
        return 0;
    }
    // The import writes nothing: the writer storage the preparation made
    // current goes at once, so that no later write reaches this file.
    NIFFIOStorageDelete(store);

    NIFFIOPParser parser = init_niff_import();
    if (!parser) {
        NIFFIOFileDelete(nf);
        return 0;
    }
    const bool tracing = shift_key_down();
    NIFFIOParserSetTracing(parser, tracing ? 1 : 0);
    if (tracing)
        trace_heading();

    library_complaint.clear();
    RIFFIOErrorHandler previous = RIFFIOInstallErrorHandler(keep_library_complaint);
    const bool in_memory = niff_read_whole_file();
    const RIFFIOSuccess parsed = NIFFIOParseFile(parser, nf, nullptr, nullptr);
    if (in_memory)
        niff_forget_whole_file();
    RIFFIOInstallErrorHandler(previous);

    NIFFIOFileDelete(nf);
    if (niff_state.strings) {
        delete[] niff_state.strings;
        niff_state.strings = nullptr;
        niff_state.strings_size = 0;
    }
    if (!parsed || niff_read_hit_end) {
        const char *cause = niff_read_hit_end ? "Premature end of NIFF file!" : library_complaint.c_str();
        if (!counts_notes()) {
            report_error(2, "This NIFF file is damaged, and Vorn found no notes in it.\r\r%s", cause);
            forget_parser(parser);
            return 0;
        }
        report_error(2, "This NIFF file is damaged, so the import is incomplete: Vorn kept what it read "
                        "before the damage.\r\r%s",
                     cause);
    }

    set_option_word(current_context, OPT_PAGE_WIDTH, niff_magnification());
    set_option_word(current_context, OPT_PAGE_HEIGHT, niff_magnification_2());
    offscreen_changesize(10, option_word(current_context, OPT_PAGE_WIDTH),
                         option_word(current_context, OPT_PAGE_HEIGHT));
    // The passes after the parse ask the parser whether to trace.
    finish_import();
    forget_parser(parser);
    return 1;
}

int16_t import_niff()
{
    OpenNiffFile file;
    niff_read_hit_end = false;
    if (FSpOpenDF(&niff_file_spec, fsRdPerm, &niff_file_ref) != noErr) {
        niff_file_ref = -1;
        report_error(2, "Vorn could not open the NIFF file.");
        return 0;
    }
    if (!report_oserr(SetFPos(niff_file_ref, fsFromStart, 0)))
        return 0;
    char form[4] = {};
    // The parser reads big-endian RIFX files only; a byte-swapped "XFIR"
    // form is refused like any other.
    if (niff_read(nullptr, form, 4) != 4 || std::memcmp(form, "RIFX", 4) != 0) {
        report_error(2, "This is not a valid NIFF file.");
        return 0;
    }
    if (!report_oserr(SetFPos(niff_file_ref, fsFromStart, 0)))
        return 0;
    niff_read_hit_end = false;
    if (!import_options_dialog(1, &map_voice_ids, &resize_standard_staff, &correct_measures))
        return 0;
    set_cursor(WATCH_CURSOR);
    return read_niff_file();
}
