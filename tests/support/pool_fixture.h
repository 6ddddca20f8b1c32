#pragma once
// A fresh node pool per test, and a record of what was reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/pool.h"
#include "model/report_error.h"

struct Report {
    int level;
    std::string message;
};

// Thrown by the test sink for fatal reports, which never return.
struct FatalReport {
    Report report;
};

// Captures every report_error while alive; alerts are answered Continue (2).
// One made while another is alive takes the reports until it goes.
class ReportCapture {
public:
    ReportCapture();
    ~ReportCapture();
    std::vector<Report> reports;
    bool contains(const std::string &text) const;

private:
    ReportSink saved_;
    ReportCapture *outer_;
};

// The raw kinds of a list from head on, for comparing list shapes; a back
// link that does not mirror its forward link fails the test.
std::vector<int> kinds_of(Node head);

// 32-byte aligned pool blocks, so the first block holds 32,765 nodes.
void *aligned_pool_block(size_t bytes);

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    ReportCapture reports;
};
