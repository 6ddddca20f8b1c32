#include "support/pool_fixture.h"

#include <cstdlib>

static ReportCapture *active_capture = nullptr;

static int capture_sink(int16_t level, const char *message)
{
    active_capture->reports.push_back({level, message});
    if (level == 1 || level == 3)
        throw FatalReport{{level, message}};
    return 2;
}

ReportCapture::ReportCapture() : saved_(report_error_sink)
{
    active_capture = this;
    report_error_sink = capture_sink;
}

ReportCapture::~ReportCapture()
{
    report_error_sink = saved_;
    active_capture = nullptr;
}

bool ReportCapture::contains(const std::string &text) const
{
    for (const Report &r : reports)
        if (r.message.find(text) != std::string::npos)
            return true;
    return false;
}

std::vector<int> kinds_of(Node head)
{
    std::vector<int> kinds;
    for (Node n = head; n; n = next(n)) {
        kinds.push_back(raw_kind(n));
        if (next(n)) {
            EXPECT_EQ(back(next(n)), n) << "broken back link";
        }
    }
    return kinds;
}

void *aligned_pool_block(size_t bytes) { return std::aligned_alloc(32, (bytes + 31) & ~size_t(31)); }

void PoolTest::SetUp()
{
    VornMemory_Shutdown();
    pool_block_allocator = aligned_pool_block;
    pool_block_release = std::free;
    current_context = 1;
    VornMemory_Init();
}

void PoolTest::TearDown()
{
    VornMemory_Shutdown();
    pool_block_allocator = aligned_pool_block;
    pool_block_release = std::free;
}
