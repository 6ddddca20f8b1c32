// Where the Systems... command puts its breaks, worked out from the measure
// estimates alone, so that every mode can be checked without a piece.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/systems.h"

namespace {

// Truncates to a whole percent of unit: a sum of 1000 with unit 400 gives 250. The first system
// sets both ends of the range, so what plan held before does not count. unit must not be 0; the
// caller raises it to at least 1.
void note_density(int64_t sum, int32_t unit, DensityPlan *plan, bool *first)
{
    int32_t d = int32_t(std::clamp<int64_t>(sum * 100 / unit, INT32_MIN, INT32_MAX));
    if (*first) {
        plan->max_density = plan->min_density = d;
        *first = false;
        return;
    }
    plan->max_density = std::max(plan->max_density, d);
    plan->min_density = std::min(plan->min_density, d);
}

} // namespace

// Walks the measures once, breaking wherever the running width comes nearest to target, and clears
// old marks on the way. new_page_start stays 0 throughout; plan_density_pages sets it afterwards.
DensityPlan plan_by_density(MeasureRecord *records, int count, int32_t total, int32_t unit,
                            int systems_per_page, int density)
{
    DensityPlan plan;
    unit = std::max(unit, int32_t(1));
    systems_per_page = std::max(systems_per_page, 1);
    density = std::max(density, 1);
    // Adding 0.7 before truncating rounds up from a fraction of about 0.3. A total of 10000 with
    // unit 400, density 200 and 5 systems per page is 2.5 pages, so 3, and target becomes 10000 /
    // 15, about 667.
    int64_t pages = int64_t(double(total) / (systems_per_page * (density / 100.0) * unit) + 0.7);
    pages = std::clamp<int64_t>(pages, 1, INT16_MAX);
    double target = double(total) / (double(systems_per_page) * double(pages));

    double r = 0;
    int64_t sum = 0;
    int starts = 0;
    bool first_system = true;
    // A measure that overshoots by less than the room left closes its
    // system; the next one starts the new system.
    bool close_after = false;
    for (int i = 0; i < count; ++i) {
        MeasureRecord &m = records[i];
        m.new_sys_start = m.new_page_start = 0;
        bool start_here = close_after;
        close_after = false;
        // With target 100 and r at 80, a width of 50 overshoots by 30, more than the 20 left, so
        // the measure starts a system; a width of 30 overshoots by 10 and stays. The test on r
        // keeps a measure wider than target from breaking when nothing is owed.
        if (!start_here && r > 0 && r + m.width > target) {
            if (r + m.width - target > target - r)
                start_here = true;
            else
                close_after = true;
            // Subtracting target instead of zeroing r carries each system's excess or shortfall
            // into the next, so errors do not add up over the piece.
            r -= target;
        }
        if (start_here && i > 0) {
            m.new_sys_start = 1;
            ++starts;
            note_density(sum, unit, &plan, &first_system);
            sum = 0;
        }
        r += m.width;
        sum += m.width;
    }
    // The last system has no following start to report it.
    note_density(sum, unit, &plan, &first_system);

    int systems = starts + 1;
    // A remainder counts as a page only when it fills more than half of one: at 5 per page, 13
    // systems give 3 pages and 12 give 2.
    int whole = systems / systems_per_page;
    int rest = systems % systems_per_page;
    // Fewer systems than fit on one page still make a page.
    plan.pages = int16_t(std::max(1, whole + (2 * rest > systems_per_page ? 1 : 0)));
    plan.systems = int16_t(std::min(systems, int(INT16_MAX)));
    return plan;
}

// Needs new_sys_start already set and new_page_start cleared, since it only adds page marks.
void plan_density_pages(MeasureRecord *records, int count, int systems, int pages)
{
    pages = std::max(pages, 1);
    int64_t s = 1, page = 1;
    for (int i = 1; i < count; ++i) {
        if (!records[i].new_sys_start)
            continue;
        ++s;
        // The quotient is the last system belonging on this page. For 7 systems on 3 pages it runs
        // 2, 4, 7, so pages start at systems 3 and 5.
        if (page * systems / pages < s) {
            records[i].new_page_start = 1;
            ++page;
        }
    }
}

// Entry b describes the break after bar b: 0 none, 1 system, 2 page. Entry 0 stays 0. With 2 bars
// per system and 2 systems per page, bars 2, 4, 6 and 8 get 1, 2, 1, 2.
std::vector<int8_t> plan_by_count(int bar_count, int measures_per_system, int systems_per_page)
{
    measures_per_system = std::max(measures_per_system, 1);
    systems_per_page = std::max(systems_per_page, 1);
    std::vector<int8_t> plan(size_t(std::max(bar_count, 0)) + 1, 0);
    int started = 0;
    for (int b = 1; b <= bar_count; ++b) {
        if (b % measures_per_system)
            continue;
        ++started;
        plan[size_t(b)] = started % systems_per_page ? 1 : 2;
    }
    return plan;
}

std::vector<bool> plan_copied_pages(const std::vector<bool> &score_page_ends, bool copy_pages,
                                    int systems_per_page)
{
    systems_per_page = std::max(systems_per_page, 1);
    std::vector<bool> pages;
    int on_page = 1;
    for (bool ends_page : score_page_ends) {
        bool page;
        if (copy_pages) {
            page = ends_page;
        } else {
            page = on_page >= systems_per_page;
            on_page = page ? 1 : on_page + 1;
        }
        pages.push_back(page);
    }
    return pages;
}

// Writes the existing breaks in the form parse_bar_list reads, such as 1,5;9, where the semicolon
// starts a page. Gives an empty string rather than a cut list when an added number reaches
// max_length.
std::string bar_list_text(const MeasureRecord *records, int count, size_t max_length)
{
    if (count < 1)
        return {};
    std::string text = std::to_string(records[0].bar);
    for (int i = 1; i < count; ++i) {
        if (!records[i].was_sys_start)
            continue;
        text += records[i].was_page_start ? ';' : ',';
        text += std::to_string(records[i].bar);
        if (text.size() >= max_length)
            return {};
    }
    return text;
}

namespace {

// Reads an unsigned number of at most 32 bits; false when none or too big.
bool read_number(const char *&p, int32_t *value)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    int64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        v = v * 10 + (*p++ - '0');
        // Testing after each digit stops v long before 64 bits could overflow.
        if (v > INT32_MAX)
            return false;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    *value = int32_t(v);
    return true;
}

// Relies on records rising by bar: a number between two records marks the later one, and one past
// the last fails.
bool mark_bar(MeasureRecord *records, int count, int32_t bar, bool page)
{
    if (bar < 1)
        return false;
    for (int i = 0; i < count; ++i) {
        if (records[i].bar >= bar) {
            records[i].new_sys_start = 1;
            records[i].new_page_start = page ? 1 : 0;
            return true;
        }
    }
    return false;
}

} // namespace

// Marks as it reads, so on an error the entries before it stay marked. where is written only on
// failure.
BarListError parse_bar_list(const char *text, MeasureRecord *records, int count, int32_t *where)
{
    for (int i = 0; i < count; ++i)
        records[i].new_sys_start = records[i].new_page_start = 0;
    const char *p = text ? text : "";
    int32_t number = 0;
    if (!read_number(p, &number)) {
        *where = 0;
        return BAR_LIST_NO_NUMBER;
    }
    char separator = 0;
    for (;;) {
        if (!mark_bar(records, count, number, separator == ';')) {
            *where = number;
            return BAR_LIST_BAD_NUMBER;
        }
        if (!*p)
            return BAR_LIST_OK;
        separator = *p++;
        int32_t previous = number;
        // A trailing separator or a number too big for 32 bits also ends here, and where names the
        // last number read properly.
        if ((separator != ',' && separator != ';') || !read_number(p, &number)) {
            *where = previous;
            return BAR_LIST_SEPARATOR;
        }
    }
}

std::string bar_list_message(BarListError error, int32_t where)
{
    char text[200];
    switch (error) {
    case BAR_LIST_NO_NUMBER:
        return "The list must start with a number.";
    case BAR_LIST_SEPARATOR:
        std::snprintf(text, sizeof text,
                      "There is a problem in the list around %d.  Use only commas and semicolons between bar "
                      "numbers.",
                      int(where));
        return text;
    case BAR_LIST_BAD_NUMBER:
        std::snprintf(text, sizeof text, "Measure number %d is not allowed.", int(where));
        return text;
    case BAR_LIST_OK:
        break;
    }
    return {};
}
