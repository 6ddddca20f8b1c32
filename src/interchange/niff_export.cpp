// File > Export NIFF: every page of the current notation context formatted
// and written page by page, system by system and staff by staff. The file
// is written beside its target and takes the target's place only when it is
// complete, so a failed export leaves any old file as it was.
#include "interchange/interchange_services.h"
#include "interchange/niff_export.h"
#include "interchange/niff_import.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "documents/header.h"
#include "documents/writer.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/part_names.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/symbol_metrics.h"
#include "shell/shell_services.h"
#include "toolbox/files.h"

NiffExport niff_out;

namespace {

// The library's first complaint while the export runs, shown with the
// export's own message instead of an internal-error alert of its own.
std::string library_complaint;

void keep_library_complaint(const char *module, const char *format, va_list args)
{
    if (!library_complaint.empty())
        return;
    char text[300];
    std::vsnprintf(text, sizeof text, format, args);
    library_complaint = std::string(module) + ": " + text;
}

constexpr int32_t TIME_TOLERANCE = 50;
constexpr int32_t WHOLE = 65536;

// Page sizes are kept in tenths of an inch; NIFF wants 1/1440 inch.
SHORT page_size_units(int16_t tenths)
{
    const int64_t units = int64_t(tenths) * 144;
    if (units <= INT16_MAX)
        return SHORT(std::max<int64_t>(units, 0));
    if (!niff_out.size_reported)
        report_error(2, "The page is too large for a NIFF file: its size was written as %d/1440 inch.",
                     int(INT16_MAX));
    niff_out.size_reported = true;
    return INT16_MAX;
}

// The name of the part voice v belongs to.
std::string part_name_of(int v)
{
    Node vinfo = next(piece_start[v]);
    if (!vinfo || raw_kind(vinfo) != VINFO)
        return {};
    const char *name = reinterpret_cast<const char *>(xpname_bytes(vinfo));
    return std::string(name, strnlen(name, 16));
}

// The PRINT the voice starts with in the context being written.
Node first_print(int v)
{
    for (Node n = piece_start[v]; n; n = next(n))
        if (kind(n) == PRINT)
            return n;
        else if (kind(n) == NOTE)
            break;
    return NIL;
}

// The staves a part is shown on at its start: those its voices' first
// PRINTs name, however the part was made (a new piece's grand staff keeps
// no count of its own).
int part_staves(const std::string &name)
{
    std::set<int> staves;
    for (int v = 0; v < voice_count; ++v)
        if (part_name_of(v) == name)
            if (Node print = first_print(v); print && xsstaff(print) >= 0)
                staves.insert(xsstaff(print));
    return std::max<int>(1, int(staves.size()));
}

void write_parts()
{
    niff_need(NIFFIOStartParts(), "NIFFIOStartParts");
    SHORT part = 0;
    STROFFSET offset = 0;
    for (int v = 0; v < voice_count; ++v) {
        if (voice_number_in_part(int16_t(v)) != 0)
            continue;
        const std::string name = part_name_of(v);
        niff_out.strings.push_back(name);
        const int staves = part_staves(name);
        Node vinfo = next(piece_start[v]);
        niff_need(NIFFIOchunkPart(part++, offset, offset, BYTE(staves), SIGNEDBYTE(xmidichan(vinfo) & 0x7F), -1, 0),
                  "NIFFIOchunkPart");
        offset += STROFFSET(name.size() + 1);
    }
    niff_need(NIFFIOEndParts(), "NIFFIOEndParts");
}

// The brackets and braces of the piece's first system as staff groupings,
// staves counted from 0 at its top. Each staff keeps those of the first
// voice shown on it: a bracket that goes on to the next staff runs to the
// staff that closes it (or that it reaches), a brace from its first staff
// to the staff under its last.
void write_groupings()
{
    constexpr int NO_BRACKET = 2;
    std::vector<int> bracket, brace;
    for (int v = 0; v < voice_count; ++v) {
        Node print = first_print(v);
        const int staff = print ? xsstaff(print) : -1;
        if (staff < 0 || staff >= MAX_STAVES)
            continue;
        if (size_t(staff) >= bracket.size()) {
            bracket.resize(size_t(staff) + 1, -1);
            brace.resize(size_t(staff) + 1, 0);
        }
        if (bracket[size_t(staff)] < 0) {
            bracket[size_t(staff)] = int(xfirst_bracket(print));
            brace[size_t(staff)] = int(xfirst_brace(print));
        }
    }
    const int staves = int(bracket.size());
    std::vector<std::array<SHORT, 3>> groups;
    for (int s = 0; s < staves; ++s) {
        if (bracket[size_t(s)] < 0 || bracket[size_t(s)] == NO_BRACKET)
            continue;
        int e = s;
        while (bracket[size_t(e)] == 0 && e + 1 < staves)
            ++e;
        groups.push_back({stgrpBracket, SHORT(s), SHORT(e)});
        s = e;
    }
    for (int s = 0; s + 1 < staves; ++s) {
        if (!brace[size_t(s)])
            continue;
        int e = s + 1;
        while (brace[size_t(e)] && e + 1 < staves)
            ++e;
        groups.push_back({stgrpBrace, SHORT(s), SHORT(e)});
        s = e - 1;
    }
    if (groups.empty())
        return;
    niff_need(NIFFIOStartGroupings(), "NIFFIOStartGroupings");
    for (const auto &g : groups)
        niff_need(NIFFIOchunkStaffGrouping(BYTE(g[0]), g[1], g[2]), "NIFFIOchunkStaffGrouping");
    niff_need(NIFFIOEndGroupings(), "NIFFIOEndGroupings");
}

void write_setup()
{
    niff_need(NIFFIOStartSetupSection(), "NIFFIOStartSetupSection");
    NIFFIOChunkLengthTable clt = nullptr;
    niff_need(NIFFIOFileWriteCLT(&clt), "NIFFIOFileWriteCLT");
    niff_need(NIFFIOchunkNiffInfo("6b", progtypeEngraving, unitsPoints, 20, 16384), "NIFFIOchunkNiffInfo");
    write_parts();
    write_groupings();
    add_font_name_nodes();
    write_niff_fonts();
    niff_need(NIFFIOEndSetupSection(), "NIFFIOEndSetupSection");
}

// y of a page staff's top line, and its height from top to bottom line.
int16_t staff_top(int16_t k)
{
    const SDATA &sd = staff_data[k];
    return int16_t(sd.ymid + (std::max<int>(sd.nlines, 1) - 1) * sd.yspace / 2);
}
int16_t staff_height(int16_t k)
{
    const SDATA &sd = staff_data[k];
    return int16_t(std::max(0, (sd.nlines - 1) * sd.yspace));
}

// The ticks a system lasts: its spacing's end time, or failing that the
// end of its latest chord.
int32_t system_length(int16_t first, int16_t last)
{
    int32_t length = 0;
    for (int16_t k = first; k <= last; ++k)
        length = std::max(length, staff_data[k].staff_syswc);
    return length;
}

void write_system(int16_t first, int16_t last, int32_t page_height)
{
    niff_need(NIFFIOStartSystem(), "NIFFIOStartSystem");
    niff_need(NIFFIOchunkSystemHeader(), "NIFFIOchunkSystemHeader");
    const int16_t left = system_left_x(first), right = system_right_x(first);
    niff_need(NIFFIOtagAbsPlacement(niff_units(left), niff_units(page_height - staff_top(first))),
              "NIFFIOtagAbsPlacement");
    niff_need(NIFFIOtagWidth(niff_units(right - left)), "NIFFIOtagWidth");
    niff_need(NIFFIOtagHeight(niff_units(staff_top(first) - staff_top(last) + staff_height(last))),
              "NIFFIOtagHeight");
    for (int16_t k = first; k <= last; ++k) {
        niff_need(NIFFIOStartStaff(), "NIFFIOStartStaff");
        niff_need(NIFFIOchunkStaffHeader(), "NIFFIOchunkStaffHeader");
        niff_need(NIFFIOtagAnchorOverride(RIFFIOFOURCCOf("pghd")), "NIFFIOtagAnchorOverride");
        niff_need(NIFFIOtagAbsPlacement(niff_units(left), niff_units(page_height - staff_top(k))),
                  "NIFFIOtagAbsPlacement");
        niff_need(NIFFIOtagWidth(niff_units(right - left)), "NIFFIOtagWidth");
        niff_need(NIFFIOtagHeight(niff_units(staff_height(k))), "NIFFIOtagHeight");
        niff_need(NIFFIOtagNumStaffLines(BYTE(std::clamp<int>(staff_data[k].nlines, 0, 255))),
                  "NIFFIOtagNumStaffLines");
        niff_out.staff = k;
        niff_out.staff_top = staff_top(k);
        niff_out.staff_height = staff_height(k);
        export_niff_timeslices(k);
        export_niff_slur_break();
        niff_need(NIFFIOEndStaff(), "NIFFIOEndStaff");
    }
    niff_need(NIFFIOEndSystem(), "NIFFIOEndSystem");
}

void write_page(int16_t page)
{
    current_page = page;
    if (!reformat_page(page, 0))
        throw NiffExportFailure{"formatting page " + std::to_string(page)};
    niff_need(NIFFIOStartPage(), "NIFFIOStartPage");
    niff_need(NIFFIOchunkPageHeader(), "NIFFIOchunkPageHeader");
    niff_need(NIFFIOtagWidth(page_size_units(option_word(current_context, OPT_PAGE_WIDTH))), "NIFFIOtagWidth");
    niff_need(NIFFIOtagHeight(page_size_units(option_word(current_context, OPT_PAGE_HEIGHT))), "NIFFIOtagHeight");
    const int32_t page_height = int32_t(option_word(current_context, OPT_PAGE_HEIGHT)) * 72;
    for (int16_t first = 0; first < pstaves;) {
        int16_t last = first;
        while (last + 1 < pstaves && !staff_data[last + 1].sysstart)
            ++last;
        write_system(first, last, page_height);
        niff_out.system_time += system_length(first, last);
        first = int16_t(last + 1);
    }
    niff_need(NIFFIOEndPage(), "NIFFIOEndPage");
}

void write_file()
{
    niff_need(NIFFIOStoreFormNiff(), "NIFFIOStoreFormNiff");
    write_setup();
    niff_need(NIFFIOStartDataSection(), "NIFFIOStartDataSection");
    for (int16_t page = 1; page <= page_count; ++page)
        write_page(page);
    niff_need(NIFFIOEndDataSection(), "NIFFIOEndDataSection");
    niff_need(NIFFIOEndFormNiff(), "NIFFIOEndFormNiff");
}

void report_times()
{
    if (niff_out.unrepresentable_times.empty())
        return;
    std::string times;
    for (size_t i = 0; i < niff_out.unrepresentable_times.size() && i < 5; ++i)
        times += (i ? ", " : "") + std::to_string(niff_out.unrepresentable_times[i]);
    report_error(2, "%d times of this piece cannot be written as NIFF times (ticks %s%s); the nearest times "
                    "that can were written instead.",
                 int(niff_out.unrepresentable_times.size()), times.c_str(),
                 niff_out.unrepresentable_times.size() > 5 ? ", ..." : "");
}

// Writes the whole file into the open side file; false after the failure
// was reported. The file is built in memory and written in one call.
bool write_to(int32_t file)
{
    void *user = reinterpret_cast<void *>(intptr_t(-1));
    NIFFIOFile *nf = nullptr;
    NIFFIOStorage *store = nullptr;
    niff_file_ref = file;
    niff_hold_new_file();
    library_complaint.clear();
    std::string writer_complaint;
    niff_error_capture = &writer_complaint;
    RIFFIOErrorHandler previous = RIFFIOInstallErrorHandler(keep_library_complaint);
    bool ok = true;
    std::string failure;
    if (!NIFFIOPrepareFile(&user, &nf, &store, niff_read, niff_write, niff_seek, niff_tell)) {
        ok = false;
        failure = "preparing the file";
    } else {
        try {
            write_file();
        } catch (const NiffExportFailure &f) {
            ok = false;
            failure = f.call;
        }
        NIFFIOStorageDelete(store);
        NIFFIOFileDelete(nf);
    }
    RIFFIOInstallErrorHandler(previous);
    niff_error_capture = nullptr;
    if (ok) {
        if (const OSErr result = niff_write_held_file()) {
            ok = false;
            failure = "writing the file";
            library_complaint.clear();
            writer_complaint = take_file_failure_words(result);
        }
    }
    niff_forget_whole_file();
    niff_file_ref = -1;
    if (!ok) {
        const std::string &cause = library_complaint.empty() ? writer_complaint : library_complaint;
        report_error(2, "Vorn could not export the NIFF file: %s failed.%s%s", failure.c_str(),
                     cause.empty() ? "" : "\r\r", cause.c_str());
    }
    return ok;
}

} // namespace

void niff_need(RIFFIOSuccess ok, const char *call)
{
    if (!ok)
        throw NiffExportFailure{call};
}

RATIONAL ticks_to_rational(int64_t ticks)
{
    // Slice times are written in the smallest of these units that holds
    // them; the last two hold times too long for a quarter-based SHORT.
    static const int64_t denominators[] = {4, 8, 16, 32, 128, 48, 80, 112, 176, 208, 272, 1000, 2, 1};
    for (int64_t den : denominators) {
        const int64_t num = (ticks * den + WHOLE / 2) / WHOLE;
        if (num > INT16_MAX || num < INT16_MIN)
            continue;
        if (std::abs(ticks - num * WHOLE / den) <= TIME_TOLERANCE)
            return {SHORT(num), SHORT(den)};
    }
    niff_out.unrepresentable_times.push_back(ticks);
    // The nearest time that fits: whole notes, held to a SHORT.
    const int64_t wholes = std::clamp<int64_t>((ticks + WHOLE / 2) / WHOLE, INT16_MIN, INT16_MAX);
    return {SHORT(wholes), 1};
}

SHORT niff_units(int32_t page_units)
{
    return SHORT(std::clamp<int64_t>(int64_t(page_units) * 2, INT16_MIN, INT16_MAX));
}

void export_niff()
{
    if (!get_save_file(NIFF_FILE, 0))
        return;
    if (flashing_node)
        stop_flashing(flashing_node);
    set_selected_voice(-10);
    int32_t file = -1;
    if (!report_oserr(FSpCreateSideFile(&niff_file_spec, &file)))
        return;
    save_cursor();
    set_cursor(WATCH_CURSOR);
    const int16_t remembered = current_page;
    const bool was_disabled = interrupt_disabled() != 0;
    disable_interrupt();
    niff_out = NiffExport{};
    const bool written = write_to(file);
    if (written) {
        report_oserr(FSCommitSideFile(file));
        report_times();
    } else {
        FSDiscardSideFile(file);
    }
    niff_out = NiffExport{};
    current_page = remembered;
    reformat_page(remembered, 0);
    if (!was_disabled)
        enable_interrupt();
    restore_cursor();
}
