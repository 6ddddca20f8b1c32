// What the measure corrections did: counts for the current import and
// totals since the program started, written to the import's trace; and the
// measures a whole-piece correction could not mend, told once.
#include "interchange/correction_stats.h"
#include "interchange/post_import.h"

#include <algorithm>
#include <string>

#include "files.nif/niffio_parser.h"
#include "model/report_error.h"

// Accumulates what the correction steps count during one import, folds it into running totals when
// the statistics are written, and then clears it for the next import. Separately, failures are
// either shown at once or, between the begin and end calls of a batch, traced one by one and
// summed up in a single alert.
CorrectionCounts correction_counts, correction_totals;

namespace {

struct Line {
    const char *format;
    // A pointer to member lets one row read the same counter from both the current counts and the
    // totals. Each format therefore needs exactly two integer conversions, current first.
    int32_t CorrectionCounts::*count;
};
const Line count_lines[] = {
    {"total number of notes processed = %d (%d)", &CorrectionCounts::notes},
    {"total number of duration problem notes encountered = %d (%d)", &CorrectionCounts::problems},
    {"total number of templates created for correction hypotheses = %d (%d)", &CorrectionCounts::templates},
    {"number of times template creation was attempted = %d (%d)", &CorrectionCounts::attempts},
};
const Line fix_lines[] = {
    {"choose one of several voices to fix problem = %d (%d)", &CorrectionCounts::several_voices},
    {"best fix is on one voice = %d (%d)", &CorrectionCounts::one_voice},
    {"fix selected by timesig matching = %d (%d)", &CorrectionCounts::timesig},
    {"too many ways to correct error; no correction done = %d (%d)", &CorrectionCounts::too_many_ways},
    {"no correction done this time = %d (%d)", &CorrectionCounts::no_correction},
    {"number of beaming changes made = %d (%d)", &CorrectionCounts::beaming},
    {"number of post-processing bar length fixes = %d (%d)", &CorrectionCounts::bar_length},
};

// Adds up the five outcomes a correction attempt can be counted under; beaming and bar length
// changes stay out.
int32_t fixes_possible(const CorrectionCounts &c)
{
    return c.several_voices + c.one_voice + c.timesig + c.too_many_ways + c.no_correction;
}

double average_template(const CorrectionCounts &c)
{
    // Both sides are held at 1 or more, which avoids division by zero: 12 notes over 5 fixes give
    // 2.4, and no fixes at all give 1.0.
    return double(std::max(c.applied_notes, 1)) / std::max(c.one_voice + c.several_voices, 1);
}

// The batch of a whole-piece correction: failing measures are counted
// instead of shown one by one.
bool batch_open = false;
int32_t failed_measures = 0;
Node last_failed = NIL;
std::string first_failure;

} // namespace

void scan_correct_stats(const char *piece_name)
{
    CorrectionCounts &c = correction_counts, &t = correction_totals;
    // The totals are brought up to date before printing, so the figure in parentheses already
    // includes this import.
    for (const Line &l : count_lines)
        t.*l.count += c.*l.count;
    for (const Line &l : fix_lines)
        t.*l.count += c.*l.count;
    // This counter has no row in either table, so it must be added by hand for the average of the
    // totals to be right.
    t.applied_notes += c.applied_notes;

    niff_trace(0, "%s", "");
    niff_trace(0, "%s", "==========================================================");
    niff_trace(0, "Statistics for correction of %s", piece_name);
    niff_trace(0, "%s", "");
    for (const Line &l : count_lines)
        niff_trace(0, l.format, c.*l.count, t.*l.count);
    niff_trace(0, "number of times any template making was possible = %d (%d)", fixes_possible(c), fixes_possible(t));
    niff_trace(0, "average length of successfully applied template = %1.1f (%1.1f)", average_template(c),
               average_template(t));
    niff_trace(0, "%s", "");
    for (const Line &l : fix_lines)
        niff_trace(0, l.format, c.*l.count, t.*l.count);
    niff_trace(0, "%s", "");
    // Without this reset the next call would add the same counts to the totals again.
    c = CorrectionCounts{};
}

void begin_correction_report()
{
    batch_open = true;
    failed_measures = 0;
    last_failed = NIL;
    first_failure.clear();
}

void report_correction_failure(Node measure_start, const char *message)
{
    if (!batch_open) {
        // The message is passed as an argument, so a percent sign in it is not read as a
        // conversion.
        report_error(2, "%s", message);
        return;
    }
    // A measure is corrected once per note in it; it fails once.
    if (measure_start == last_failed)
        return;
    // Only the latest failure is remembered, which suffices while repeated calls for a measure
    // come one after another: failures at A, A, B count as 2.
    last_failed = measure_start;
    ++failed_measures;
    if (first_failure.empty())
        first_failure = message;
    niff_trace(0, "%s (measure %d of the correction)", message, int(failed_measures));
}

void end_correction_report()
{
    batch_open = false;
    // A single failure is shown in its own words, several as a count with the first message, and
    // none shows nothing.
    if (failed_measures == 1)
        report_error(2, "%s", first_failure.c_str());
    else if (failed_measures > 1)
        report_error(2, "Vorn could not correct %d measures of the imported piece.\r\rThe first: %s",
                     int(failed_measures), first_failure.c_str());
}
