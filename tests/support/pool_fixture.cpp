#include "support/pool_fixture.h"

#include <cstdlib>
#include <type_traits>

#include "editing/editing_services.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "support/internal_reports.h"

static ReportCapture *active_capture = nullptr;

static int capture_sink(int16_t level, const char *message)
{
    active_capture->reports.push_back({level, message});
    if (level == 1 || level == 3)
        throw FatalReport{{level, message}};
    return 2;
}

ReportCapture::ReportCapture() : saved_(report_error_sink), outer_(active_capture)
{
    active_capture = this;
    report_error_sink = capture_sink;
}

ReportCapture::~ReportCapture()
{
    report_error_sink = saved_;
    active_capture = outer_;
}

bool ReportCapture::contains(const std::string &text) const
{
    // Looking for a report's text is what checks it.
    internal_report_checked(text);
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

namespace {

// Numbers, node links, points and rectangles, and the staves' layout
// records (print-chain heads among them: a head left from an earlier test
// names a node of a pool that is gone); globals that own memory (ports,
// handles) keep theirs, as resetting them would only leak it.
template <typename T>
constexpr bool plain_value = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, Point> ||
                             std::is_same_v<T, Rect> || std::is_same_v<T, SDATA>;

template <typename T> void assign(T &global, const T &value)
{
    if constexpr (!plain_value<std::remove_all_extents_t<T>>) {
        return;
    } else if constexpr (std::is_array_v<T>) {
        for (size_t i = 0; i < std::extent_v<T>; ++i)
            assign(global[i], value[i]);
    } else {
        global = value;
    }
}

// The per-piece and per-view globals back at the values the program starts
// with, so that no test sees what an earlier one in the process left.
void restore_view_start_values()
{
#define PIECE(type, name, extent, start, none)                                                                        \
    {                                                                                                                  \
        using Type = type;                                                                                             \
        static const Type fresh extent = start;                                                                        \
        assign(name, fresh);                                                                                           \
    }
#define VIEW PIECE
#include "model/view_state.def"
}

} // namespace

void *aligned_pool_block(size_t bytes) { return std::aligned_alloc(32, (bytes + 31) & ~size_t(31)); }

void PoolTest::SetUp()
{
    VornMemory_Shutdown();
    pool_block_allocator = aligned_pool_block;
    pool_block_release = std::free;
    restore_view_start_values();
    // The blinking note of an earlier test is a node of a pool that is gone.
    flashing_node = NIL;
    current_context = 1;
    VornMemory_Init();
}

void PoolTest::TearDown()
{
    VornMemory_Shutdown();
    pool_block_allocator = aligned_pool_block;
    pool_block_release = std::free;
}
