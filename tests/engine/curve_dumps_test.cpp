// The slur buffer and tie stack as the dump menu writes them: one line per
// open slur of the normal layer and per waiting tie, or the empty line.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/curves.h"
#include "engine/engine_services.h"
#include "model/dumps.h"
#include "support/pool_fixture.h"

namespace {

// Points XDG_DATA_HOME at a temporary folder so that the dump lands where the test can read it,
// and empties the global slur buffer and tie stack before and after each test. The tests fill
// those buffers directly, then compare the whole text that dumped() reads back.
class CurveDumps : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        const char *old = std::getenv("XDG_DATA_HOME");
        // Copied before setenv, which may invalidate the pointer from getenv; had keeps an unset
        // variable apart from one set to an empty string.
        saved = old ? old : "";
        had = old != nullptr;
        setenv("XDG_DATA_HOME", folder.path().toLocal8Bit().constData(), 1);
        close_dump_file();
        clear_slur_buffer();
        // tiefree points just past the last waiting tie, so moving it back to the start empties
        // the stack.
        tiefree = tie_buffer;
    }
    void TearDown() override
    {
        // Closed while the folder still exists; the QTemporaryDir member deletes it only after
        // TearDown.
        close_dump_file();
        clear_slur_buffer();
        tiefree = tie_buffer;
        if (had)
            setenv("XDG_DATA_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        PoolTest::TearDown();
    }
    std::string dumped()
    {
        dump_slur_buffer();
        dump_tie_buffer();
        // The file must be closed before it is read, or buffered text could be absent from the
        // result.
        close_dump_file();
        std::ifstream in(folder.path().toStdString() + "/Vorn/VornDump");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    QTemporaryDir folder;
    std::string saved;
    bool had = false;
};

TEST_F(CurveDumps, EmptyBuffersSaySo)
{
    EXPECT_EQ(dumped(), "Contents of the slur buffer (normal layer):\n*** empty slur buffer ***\n"
                        "Contents of the tie buffer:\n*** empty tie buffer ***\n");
}

TEST_F(CurveDumps, OpenSlursAndWaitingTiesOneLineEach)
{
    // Above and grace on staff 2; below on staff 0; another layer is left out.
    auto slur = [](int s, int layer, int side, int grace, int16_t x, int16_t y, int16_t voice, Node head, Node tail) {
        slur_struct *r = slur_record(s, layer, side, grace);
        r->begx = x, r->begy = y, r->voice = voice, r->head = head, r->tail = tail;
    };
    slur(2, 0, 2, 1, 120, -40, 3, Node(0x15), Node(0x2a));
    // Recorded second but dumped first: slurs come out by staff, not in order of recording.
    // SLUR_CONTINUED shows as 30000 and NIL as 0.
    slur(0, 0, 1, 0, SLUR_CONTINUED, SLUR_CONTINUED, 0, NIL, NIL);
    // Layer 1, so no line for staff 1 is expected among the slurs.
    slur(1, 1, 1, 0, 50, 0, 1, NIL, NIL);
    auto tie = [](int16_t staff, int16_t side, int16_t x, int16_t mod7, int16_t voice, int32_t end) {
        tie_struct t{};
        t.pstaff = staff, t.side = side, t.x1 = x, t.position = mod7, t.voice = voice, t.end_time = end;
        *tiefree++ = t;
    };
    // Ties keep the order in which they were pushed, staff 1 before staff 0. The end time prints
    // in hexadecimal, 0x4000 as 4000, while x and mod7 are decimal.
    tie(1, 2, 300, 33, 4, 0x4000);
    tie(0, 1, -5, 40, 0, 0);
    EXPECT_EQ(dumped(), "Contents of the slur buffer (normal layer):\n"
                        "staff 0, voice 0, dir 1 grace 0: begx 30000, begy 30000, head 0, tail 0\n"
                        "staff 2, voice 3, dir 2 grace 1: begx 120, begy -40, head 15, tail 2a\n"
                        "Contents of the tie buffer:\n"
                        "staff 1, voice 4, dir 2, x 300, mod7 33, wholec 4000\n"
                        "staff 0, voice 0, dir 1, x -5, mod7 40, wholec 0\n");
}

} // namespace
