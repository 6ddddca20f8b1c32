/*
 * Checks how a change to a piece turns into pending formatting work. A call to
 * set_OrlanDirty_and_PARTIALLY_FORMATTED() sets the global change and reformat flags from the
 * scope and context it is given, and mark_other_views_for_reformat() then carries the change to
 * the other views in view_array, so the tests make the calls in that order. All this state is
 * global, so the fixtures reset it before and after each test. The view tests add real files on
 * disk, because views are matched by the file they show.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "model/changed_flags.h"
#include "model/view_state.h"
#include "support/alert_answers.h"

namespace {

void set_spec(FSSpec &file_spec, int32_t volume, const QString &path)
{
    // The whole path goes into the name, cut to the field's size if it is too long; the volume is
    // what tells untitled pieces apart.
    file_spec.vRefNum = volume;
    file_spec.parID = 0;
    std::snprintf(file_spec.name, sizeof file_spec.name, "%s", path.toUtf8().constData());
}

class FlagsTest : public ::testing::Test {
protected:
    void SetUp() override { reset(2); }
    void TearDown() override
    {
        reset(0);
        // reset() leaves document_spec alone, so it is cleared here.
        document_spec = FSSpec{};
    }
    void reset(int16_t voices)
    {
        voice_count = voices;
        current_context = 1;
        OrlanDirty = PARTIALLY_FORMATTED = 0;
        clear_reformat_flags();
        // The slots filled by OtherViewsTest point into that fixture, so the table must be emptied
        // before the fixture is destroyed.
        clear_view_table();
    }
};

TEST_F(FlagsTest, ChangeMarksPieceByScopeAndContext)
{
    const struct {
        int16_t unformatted, scope, context, current;
        int16_t partially, this_ctx, other_ctx;
    } cases[] = {
        {0, 4, 0, 1, 0, 0, 0}, // playback data: only the changed flag
        {1, 4, 2, 2, 1, 0, 0},
        {1, 0, 1, 1, 1, 1, 0}, // the current context
        {1, 0, 0, 1, 1, 0, 1}, // every context counts as the others
        {0, 1, 3, 2, 0, 0, 1},
    };
    for (const auto &c : cases) {
        // Without a fresh start a flag raised by one row could hide a failure in the next. The
        // context is set afterwards because reset() puts it back to 1.
        reset(2);
        current_context = c.current;
        set_OrlanDirty_and_PARTIALLY_FORMATTED(c.unformatted, c.scope, c.context);
        EXPECT_EQ(OrlanDirty, 1);
        EXPECT_EQ(PARTIALLY_FORMATTED, c.partially) << c.scope << "," << c.context;
        EXPECT_EQ(reformat_this_context, c.this_ctx) << c.scope << "," << c.context;
        EXPECT_EQ(reformat_other_contexts, c.other_ctx) << c.scope << "," << c.context;
    }
    clear_reformat_flags();
    EXPECT_EQ(reformat_this_context, 0);
    EXPECT_EQ(reformat_other_contexts, 0);
}

TEST_F(FlagsTest, NoPieceIsReportedAndChangesNothing)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    voice_count = 0;
    ScriptedAlerts alerts;
    alerts.answer(2);
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 0, 0);
    EXPECT_EQ(OrlanDirty, 0);
    EXPECT_EQ(PARTIALLY_FORMATTED, 0);
    EXPECT_EQ(reformat_other_contexts, 0);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].id, LOGIC_ERROR_ALERT);
    EXPECT_EQ(alerts.shown[0].text, "No piece for set_OrlanDirty_and_PARTIALLY_FORMATTED()");
}

// Views 0 (current, context 2), 1 (same file, context 3), 2 (another file,
// context 3), 3 (same file reached through another spelling of its path,
// context 2), 4 (an untitled piece, context 2).
class OtherViewsTest : public FlagsTest {
protected:
    void SetUp() override
    {
        FlagsTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The path through sub/.. leads to the file only if sub exists.
        QDir(dir.path()).mkdir("sub");
        const QString file = dir.filePath("piece.vrn");
        const QString other = dir.filePath("other.vrn");
        for (const QString &p : {file, other}) {
            FILE *f = std::fopen(p.toUtf8().constData(), "w");
            ASSERT_TRUE(f);
            std::fclose(f);
        }
        set_spec(document_spec, 0, file);
        set_spec(pieces[0].document_spec, 0, file);
        set_spec(pieces[1].document_spec, 0, other);
        set_spec(pieces[2].document_spec, 0, dir.path() + "/sub/../piece.vrn");
        set_spec(pieces[3].document_spec, 12345, "New Piece");
        // View 3 has a PieceState of its own, so only its path ties it to the file of view 0.
        PieceState *piece_of[5] = {&pieces[0], &pieces[0], &pieces[1], &pieces[2], &pieces[3]};
        const int16_t context_of[5] = {2, 3, 3, 2, 2};
        for (int i = 0; i < 5; ++i) {
            views[i] = ViewState{};
            views[i].current_context = context_of[i];
            view_array[i] = ViewSlot{piece_of[i], &views[i], 1};
        }
        current_view_index = 0;
        current_context = 2;
    }

    int16_t pending(int i) const { return views[i].PARTIALLY_FORMATTED; }

    QTemporaryDir dir;
    PieceState pieces[4] = {};
    ViewState views[5] = {};
};

TEST_F(OtherViewsTest, ChangeForEveryContextMarksEveryOtherViewOfTheFile)
{
    // Context 0 raises reformat_other_contexts alone, yet view 3, which shows the current context,
    // must be marked too.
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 0, 0);
    mark_other_views_for_reformat();
    EXPECT_EQ(pending(0), 0); // the current view formats itself
    EXPECT_EQ(pending(1), 1);
    EXPECT_EQ(pending(2), 0);
    EXPECT_EQ(pending(3), 1);
    EXPECT_EQ(pending(4), 0);
}

TEST_F(OtherViewsTest, ChangeInTheCurrentContextMarksOnlyViewsShowingIt)
{
    // Context 2 is the current one, so only reformat_this_context is raised.
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 0, 2);
    mark_other_views_for_reformat();
    EXPECT_EQ(pending(1), 0); // context 3
    EXPECT_EQ(pending(3), 1);
    EXPECT_EQ(pending(4), 0); // another (untitled) piece in context 2
}

TEST_F(OtherViewsTest, LayoutFreeChangeMarksNothing)
{
    set_OrlanDirty_and_PARTIALLY_FORMATTED(0, 4, 0);
    mark_other_views_for_reformat();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pending(i), 0) << i;
}

TEST_F(OtherViewsTest, UntitledPiecesMatchOnlyWithTheirOwnVolume)
{
    // The current piece is known by document_spec, not by the slot of view 0: view 1 still shares
    // that slot's piece but no longer matches.
    set_spec(document_spec, 12345, "New Piece");
    views[4].current_context = 3;
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 0, 0);
    mark_other_views_for_reformat();
    EXPECT_EQ(pending(4), 1);
    EXPECT_EQ(pending(1), 0);

    // Cleared by hand, so that a 0 below means the second call did not mark the view.
    views[4].PARTIALLY_FORMATTED = 0;
    pieces[3].document_spec.vRefNum = 999; // an untitled piece made at another time
    mark_other_views_for_reformat();
    EXPECT_EQ(pending(4), 0);
}

} // namespace
