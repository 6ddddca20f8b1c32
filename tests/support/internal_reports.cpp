#include "support/internal_reports.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/report_watch.h"

namespace {
int expected_scopes = 0;

struct Unchecked {
    int16_t level;
    std::string message;
};
// The running test's internal reports that no one has looked at yet.
std::vector<Unchecked> unchecked;

void watch(int16_t level, const char *message)
{
    if (!internal_report_level(level) || expected_scopes > 0)
        return;
    if (!::testing::UnitTest::GetInstance()->current_test_info())
        return;
    unchecked.push_back({level, message});
}

// Reports still to be sorted into a fault of the program or a test's own
// doing: each entry lets one report text pass in one test, and nothing else.
// An entry goes once its test no longer raises the report.
struct Unsorted {
    const char *test;
    const char *message;
};
const Unsorted unsorted[] = {
    // A system break moved where a voice leaves the staves of the system.
    {"SystemsCommand.ABreakWhereTheStaffCountChangesStays", "relink: PRINT for staff 1 lies outside the system's"},
    // A text reopened by a click and finished before the page is formatted again.
    {"TextTyping.ReturnTabClickAndUndo", "Find_pstaff called while partially formatted!"},
    {"TextTyping.PasteAnnotationAtTheNoteOfANewText", "Find_pstaff called while partially formatted!"},
};

bool left_unsorted(const ::testing::TestInfo &test, const std::string &message)
{
    const std::string suite = test.test_suite_name(), name = suite + "." + test.name();
    for (const Unsorted &u : unsorted) {
        const std::string t = u.test;
        const bool same_test = t == name || (t.ends_with(".*") && t.substr(0, t.size() - 2) == suite);
        if (same_test && message.find(u.message) != std::string::npos)
            return true;
    }
    return false;
}

// Runs before the result printer (end-of-test listeners run in reverse
// order), after the fixture is gone, so that a report raised while the
// fixture closes its pieces counts too.
struct UncheckedReportsFail : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { unchecked.clear(); }
    void OnTestEnd(const ::testing::TestInfo &test) override
    {
        for (const Unchecked &u : unchecked)
            if (!left_unsorted(test, u.message))
                ADD_FAILURE() << "unchecked report of level " << u.level << ": " << u.message;
        unchecked.clear();
    }
};
} // namespace

void fail_tests_on_internal_reports()
{
    report_error_watch = watch;
    ::testing::UnitTest::GetInstance()->listeners().Append(new UncheckedReportsFail);
}

bool internal_report_checked(const std::string &text)
{
    size_t before = unchecked.size();
    std::erase_if(unchecked, [&](const Unchecked &u) { return u.message.find(text) != std::string::npos; });
    return unchecked.size() != before;
}

InternalReportsExpected::InternalReportsExpected() { ++expected_scopes; }
InternalReportsExpected::~InternalReportsExpected() { --expected_scopes; }
