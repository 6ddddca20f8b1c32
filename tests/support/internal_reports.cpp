#include "support/internal_reports.h"

#include <gtest/gtest.h>

#include "model/report_error.h"
#include "model/report_watch.h"

namespace {
int expected_scopes = 0;

void watch(int16_t level, const char *message)
{
    // A test that installs its own sink takes the reports as its to check.
    if (internal_report_level(level) && expected_scopes == 0 && !report_error_sink)
        ADD_FAILURE() << "report of level " << level << ": " << message;
}
} // namespace

void fail_tests_on_internal_reports() { report_error_watch = watch; }

InternalReportsExpected::InternalReportsExpected() { ++expected_scopes; }
InternalReportsExpected::~InternalReportsExpected() { --expected_scopes; }
