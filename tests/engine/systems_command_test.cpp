// The Systems... command on pieces built in code, its dialog answered as a
// user would: the measure estimates, the refusals that leave the piece as
// it was, the bar list with its errors, and a piece of 24 measures broken
// four to a system and three systems to a page, which formats into two
// pages (page 2 is kept as an artifact).
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "documents/header.h"
#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "engine/spacing.h"
#include "engine/systems.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/undo.h"
#include "params/param_table.h"
#include "plot_fixture.h"
#include "support/dialog_driver.h"
#include "toolbox/dialog_window.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/startup.h"
#include <QCoreApplication>
#include <QWidget>

namespace {

enum : int16_t { OK = 1, CANCEL = 2, FIXED = 9, MEASURES = 10, FIXED_PER_PAGE = 12, LIST = 18, LIST_TEXT = 19 };

class SystemsCommand : public FormattedPageTest {
protected:
    void SetUp() override
    {
        FormattedPageTest::SetUp();
        ASSERT_TRUE(start_test_frame());
        events_started = true;
        param_table_init(ParamTableInputs{});
        current_context = 1;
        undo_list_head[0] = undo_list_head[1] = undo_list_tail[0] = undo_list_tail[1] = NIL;
        undo_list_index = 0;
        undo_node_count = 0;
    }
    void TearDown() override
    {
        while (GrafPtr d = find_dialog_record())
            DisposeDialog(d);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FormattedPageTest::TearDown();
    }
    void ready()
    {
        for (int v = 0; v < voice_count; ++v)
            page_start[v] = piece_start[v];
        count_pages();
        start_undo_group(1);
    }
    std::vector<std::vector<int>> shapes() const
    {
        std::vector<std::vector<int>> all;
        for (int v = 0; v < voice_count; ++v)
            all.push_back(kinds_of(piece_start[v]));
        return all;
    }
    // Bar numbers of the notes that start a system, and of those that
    // start a page.
    std::vector<int> starts(int v, bool pages) const
    {
        std::vector<int> bars;
        Node e = NIL;
        for (Node n = next(piece_start[v]); n; n = next(n)) {
            if (kind(n) == ENDSYST)
                e = n;
            else if (kind(n) == NOTE) {
                if (e && (!pages || xendpage(e)))
                    bars.push_back(bar_number_at(n));
                e = NIL;
            }
        }
        return bars;
    }
    PieceBuilder piece;
};

// bars measures of four quarter notes.
VoiceBuilder &quarters(VoiceBuilder &v, int bars)
{
    v.clef(TREBLE_CLEF).time(4, 4);
    for (int b = 0; b < bars; ++b) {
        if (b)
            v.bar();
        for (int i = 0; i < 4; ++i)
            v.note(3, 37 + (b + i) % 7);
    }
    return v;
}

TEST_F(SystemsCommand, RestMeasuresMergeIntoOneRecord)
{
    VoiceBuilder &v = piece.voice().note(3).note(3).bar().rest(2).bar().rest(2).bar().rest(2).bar();
    v.note(3).note(3).bar().rest(2);
    ready();
    spacing_init(v.notes[0]);
    hold_measure_params(v.notes[0]);
    ASSERT_EQ(start_measure_scan(0, 0), 1);
    std::vector<MeasureRecord> r;
    for (MeasureRecord m; get_meas_info(&m); m = MeasureRecord{})
        r.push_back(m);
    ASSERT_EQ(r.size(), 4u);
    const int bars[] = {1, 2, 5, 6}, counts[] = {1, 3, 1, 1};
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].bar, bars[i]) << i;
        EXPECT_EQ(r[i].bars, counts[i]) << i;
        EXPECT_EQ(r[i].staves, 1) << i;
        EXPECT_EQ(r[i].aligned, 1) << i;
    }
    EXPECT_EQ(r[0].node, v.notes[0]);
    EXPECT_EQ(r[1].width, 350); // a rest measure's width, for the whole run
    EXPECT_EQ(r[3].width, 350);
    // By hand: the table here is built with a note spacing of 0, so the
    // curve's s is 1, held to 0.99: a quarter earns 120 x 2^-ln 0.01 =
    // 2920.6, well above the least chord width 60, and two of them 5840,
    // more than the least measure width p393 (350).
    EXPECT_EQ(r[0].width, 5840);
    EXPECT_EQ(r[0].was_sys_start, 1);
    EXPECT_EQ(r[0].was_page_start, 1);
    EXPECT_EQ(r[1].was_sys_start, 0);
}

TEST_F(SystemsCommand, RefusalsLeaveThePieceAsItWas)
{
    struct Case {
        const char *what;
        std::function<Node(PieceBuilder &)> build; // returns the start
        const char *message;
    };
    const Case cases[] = {
        {"too few notes",
         [](PieceBuilder &p) { return p.voice().note(4).head(); },
         "Your piece has too few notes for the Systems... option."},
        {"no width left by the margins",
         [](PieceBuilder &p) {
             set_option_word(1, 18, 6000);
             return quarters(p.voice(), 8).head();
         },
         "Your piece has too few notes for the Systems... option."},
        {"a page starting inside a bar",
         [](PieceBuilder &p) {
             VoiceBuilder &v = quarters(p.voice(), 4);
             v.note(3).page().note(3).note(3).note(3).bar();
             quarters(v, 6);
             return back(v.notes[17]);
         },
         "You have bar lines on some staves but not on others!"},
        {"a bar where nothing prints",
         [](PieceBuilder &p) {
             VoiceBuilder &v = quarters(p.voice(), 6);
             v.bar().print(-1).note(1);
             return v.head();
         },
         "At bar 7 no voices are printing in this notation context.  Add a part that prints in bar 7."},
        {"a new context where nothing prints yet",
         [](PieceBuilder &p) {
             std::memcpy(ncontext_name[1], "Parts", 6);
             return quarters(p.voice("A", -1), 6).head();
         },
         "Before you can do this, you need to make parts you want in this new notation context print in the the "
         "Score notation context."},
        {"not a page start",
         [](PieceBuilder &p) {
             VoiceBuilder &v = quarters(p.voice(), 6);
             v.system();
             quarters(v, 6);
             Node e = v.notes[24];
             while (kind(e) != ENDSYST)
                 e = back(e);
             return e;
         },
         "Bad pointer for systems()."},
    };
    for (const Case &c : cases) {
        header_defaults();
        PieceBuilder p;
        Node start = c.build(p);
        ready();
        auto before = shapes();
        reports.reports.clear();
        bool new_context = std::string(c.what).find("new context") != std::string::npos;
        EXPECT_EQ(systems(start, new_context), 0) << c.what;
        if (new_context) {
            EXPECT_TRUE(reports.contains("Since Parts is a new Notation Context, its systems need to be determined "
                                         "before you go on.  Click Continue to start the process."));
        }
        EXPECT_TRUE(reports.contains(c.message)) << c.what;
        EXPECT_EQ(shapes(), before) << c.what;
    }
}

TEST_F(SystemsCommand, BarListErrorsKeepTheDialogOpen)
{
    quarters(piece.voice(), 12);
    quarters(piece.voice("B", 1), 12);
    ready();
    DialogDriver driver;
    driver.click(LIST).type(LIST_TEXT, "1,5:9").click(OK);
    driver.type(LIST_TEXT, "1,5;13").click(OK);
    driver.then([] { EXPECT_EQ(DialogDriver::text(LIST_TEXT), "1,5;13"); });
    driver.type(LIST_TEXT, "1,5;9").click(OK);
    ASSERT_EQ(systems(piece_start[0], 0), 1);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_TRUE(reports.contains("There is a problem in the list around 5."));
    EXPECT_TRUE(reports.contains("Measure number 13 is not allowed."));
    for (int v = 0; v < 2; ++v) {
        EXPECT_EQ(starts(v, false), (std::vector<int>{5, 9})) << v;
        EXPECT_EQ(starts(v, true), (std::vector<int>{9})) << v;
    }
    EXPECT_EQ(page_count, 2);
}

TEST_F(SystemsCommand, CancelChangesNothing)
{
    quarters(piece.voice(), 12);
    ready();
    auto before = shapes();
    DialogDriver driver;
    driver.click(CANCEL);
    EXPECT_EQ(systems(piece_start[0], 0), 0);
    EXPECT_EQ(shapes(), before);
}

TEST_F(SystemsCommand, ARefusedBreakUndoesTheRemovedOnes)
{
    // The second voice's bar lines fall twice as late: every record starts
    // at a bar line, but not at a time point the other voice has.
    VoiceBuilder &a = piece.voice();
    VoiceBuilder &b = piece.voice("B", 1);
    for (int i = 0; i < 12; ++i) {
        if (i) {
            a.bar();
            b.bar();
        }
        if (i == 6) {
            a.system();
            b.system();
        }
        a.note(3).note(3).note(3).note(3);
        b.note(0); // a breve: the bar lasts two of the other voice's

    }
    ready();
    auto before = shapes();
    DialogDriver driver;
    driver.click(LIST).type(LIST_TEXT, "1,2").click(OK);
    EXPECT_EQ(systems(piece_start[0], 0), 0);
    EXPECT_TRUE(reports.contains(not_at_timing_boundary));
    EXPECT_EQ(shapes(), before);
    EXPECT_EQ(starts(0, false), (std::vector<int>{7}));
}

TEST_F(SystemsCommand, FixedCountsMakeTwoPagesOfTwentyFourMeasures)
{
    quarters(piece.voice(), 24);
    ready();
    DialogDriver driver;
    driver.click(FIXED).type(MEASURES, "4").type(FIXED_PER_PAGE, "3").click(OK);
    ASSERT_EQ(systems(piece_start[0], 0), 1);
    EXPECT_EQ(starts(0, false), (std::vector<int>{5, 9, 13, 17, 21}));
    EXPECT_EQ(starts(0, true), (std::vector<int>{13}));
    EXPECT_EQ(page_count, 2);

    ASSERT_EQ(format_page(2, 0), 1);
    SetPort(&offscreen_port); // the dialog took the port
    plot_page();
    EXPECT_FALSE(inked_rows(0, 500).empty());
    EXPECT_TRUE(page().save(QString::fromStdString(test_output_path("systems_fixed_page2.png"))));
}

} // namespace

namespace {

TEST_F(SystemsCommand, AnOverfullPageSplitsForGoodWithUndo)
{
    // 31 staves per system: the third system would need 93 of 64.
    VoiceBuilder &b = piece.voice("Part", 30);
    b.note(3).system().note(3).system().note(3).system().note(3);
    ready();
    ASSERT_EQ(format_page(1, 0), 1);
    EXPECT_EQ(page_count, 2);
    ASSERT_EQ(kind(back(b.notes[2])), ENDSYST);
    EXPECT_EQ(xendpage(back(b.notes[2])), 1u);

    start_undo_group(0);
    undo_redo(1);
    EXPECT_EQ(xendpage(back(b.notes[2])), 0u);
    count_pages();
    EXPECT_EQ(page_count, 1);
}

} // namespace

namespace {

TEST_F(SystemsCommand, ABreakWhereTheStaffCountChangesStays)
{
    VoiceBuilder &a = quarters(piece.voice("A", 0), 6);
    VoiceBuilder &b = quarters(piece.voice("B", 1), 6);
    a.bar().system();
    b.bar().system().print(-1);
    quarters(a, 6);
    quarters(b, 6);
    ready();
    DialogDriver driver;
    driver.then([] {
        // The copy modes need a score to copy from.
        EXPECT_FALSE(DialogDriver::item(14)->isEnabled());
        EXPECT_FALSE(DialogDriver::item(17)->isEnabled());
        // Their "Systems per Page" label goes grey with them, legible.
        QWidget *label = DialogDriver::item(16);
        EXPECT_FALSE(label->isEnabled());
        const QImage shown = DialogDriver::front()->grab().toImage();
        int dark = 0;
        const QRect r = label->geometry().intersected(shown.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(shown.pixel(x, y)) < 64;
        EXPECT_LT(dark, r.width() * r.height() / 4) << "the label is painted over";
    });
    driver.click(FIXED).type(MEASURES, "4").type(FIXED_PER_PAGE, "3").click(OK);
    ASSERT_EQ(systems(piece_start[0], 0), 1);
    for (int v = 0; v < 2; ++v)
        EXPECT_EQ(starts(v, false), (std::vector<int>{5, 7, 9})) << v;
}

} // namespace

namespace {

TEST_F(SystemsCommand, DensityAsksAboutThePagesFirst)
{
    quarters(piece.voice(), 24);
    ready();
    auto before = shapes();
    std::string question;
    DialogDriver driver;
    driver.click(OK).then([&] { question = DialogDriver::text(3); }).click(2); // the question's Cancel
    driver.click(OK).click(1);
    ASSERT_EQ(systems(piece_start[0], 0), 1);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_NE(question.find("pages in the"), std::string::npos) << question;
    EXPECT_NE(question.find("Maximum density of any system is"), std::string::npos) << question;
    EXPECT_NE(shapes(), before);
    EXPECT_FALSE(starts(0, false).empty());
}

} // namespace
