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

// Runs before the result printer (end-of-test listeners run in reverse
// order), after the fixture is gone, so that a report raised while the
// fixture closes its pieces counts too.
struct UncheckedReportsFail : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { unchecked.clear(); }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        for (const Unchecked &u : unchecked)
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
