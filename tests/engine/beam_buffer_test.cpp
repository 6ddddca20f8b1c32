// The beam buffer: beams that stay open past the system's last chord, and
// calls the buffer has no slot for, which are reported and drawn unbeamed
// instead of written outside the table.
#include <gtest/gtest.h>

#include "engine/ge_fixture.h"
#include "engine/spacing.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/internal_reports.h"

namespace {

// Groups the buffer completes are drawn, so the element list and the
// parameters must be there.
class BeamBufferTest : public GeListFixture {
protected:
    void SetUp() override
    {
        GeListFixture::SetUp();
        clear_layout_records();
        first_pstaff = last_pstaff = 0;
        clear_beam_buffer();
    }
    void TearDown() override
    {
        clear_beam_buffer();
        GeListFixture::TearDown();
    }
    // Three eighths of one voice, each its own staff chord of staff 0,
    // stems up; a PRINT switching staves after the second when lhrh is set.
    VoiceBuilder &three_eighths(int lhrh = 0)
    {
        VoiceBuilder &v = piece.voice();
        v.note(4, 30).note(4, 31);
        if (lhrh)
            v.print(0, 0, lhrh);
        v.note(4, 32).layout();
        StaffChain(0, 0).chord({v.notes[0]}).chord({v.notes[1]}).chord({v.notes[2]});
        return v;
    }
    PieceBuilder piece;
};

TEST_F(BeamBufferTest, BeamOpenAtTheSystemEndIsReportedAndKept)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    VoiceBuilder &v = three_eighths();
    for (Node n : v.notes) {
        beam_buffer_endchord(n, n, 0, 0);
        fix_beam_buffer();
    }
    EXPECT_TRUE(reports.reports.empty());
    check_beams_terminated();
    EXPECT_TRUE(reports.contains("Unterminated beam: pstaff 0, dir 2, grace 0"));
    reports.reports.clear();
    check_beams_terminated(); // reported, not cleared
    EXPECT_EQ(reports.reports.size(), 1u);
}

TEST_F(BeamBufferTest, BeamEndingAtItsLastChordLeavesTheBufferEmpty)
{
    VoiceBuilder &v = three_eighths();
    set_xendbeam(ntdata_of(v.notes[2]), 1);
    for (Node n : v.notes) {
        beam_buffer_endchord(n, n, 0, 0);
        fix_beam_buffer();
    }
    check_beams_terminated();
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(BeamBufferTest, CallsWithoutASlotAreReportedAndDrawnUnbeamed)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    VoiceBuilder &v = three_eighths();
    Node n = v.notes[0];
    beam_buffer_endchord(n, n, -1, 0);
    EXPECT_TRUE(reports.contains("bad pstaff in endchord (spacing2)"));
    beam_buffer_endchord(n, n, 64, 0);
    beam_buffer_endchord(n, n, 0, 8);
    set_xstmdir(ntdata_of(n), STEM_UNSET);
    beam_buffer_endchord(n, n, 0, 0);
    // Each call is reported by the buffer; the chords on staves outside the
    // table are refused once more by the chord drawing itself.
    size_t from_buffer = 0;
    for (const Report &r : reports.reports)
        from_buffer += r.message.find("endchord") != std::string::npos;
    EXPECT_EQ(from_buffer, 4u);
    // None of them opened a beam.
    reports.reports.clear();
    check_beams_terminated();
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(BeamBufferTest, BeamContinuingOnAStaffOutsideTheSystemIsDrawnWhereItStands)
{
    for (int lhrh : {1, 2}) {
        piece = PieceBuilder();
        clear_layout_records();
        VoiceBuilder &v = three_eighths(lhrh);
        beam_buffer_endchord(v.notes[0], v.notes[0], 0, 0);
        fix_beam_buffer();
        beam_buffer_endchord(v.notes[1], v.notes[1], 0, 0);
        fix_beam_buffer();
        EXPECT_TRUE(reports.contains(lhrh == 1 ? "fix_beam_buffer: nextpstaff 1 out of range 0..0"
                                               : "fix_beam_buffer: nextpstaff -1 out of range 0..0"))
            << lhrh;
        reports.reports.clear();
        check_beams_terminated();
        EXPECT_TRUE(reports.reports.empty()) << lhrh;
    }
}

} // namespace
