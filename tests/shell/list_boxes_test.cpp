// List boxes filled from the piece, scrolled to their chosen row, and the
// two list dialogs: one that only chooses, one that also asks for a name and
// stays open across calls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPoint>

#include <cstdio>
#include <cstring>
#include <string>

#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/param_table.h"
#include "shell/list_boxes.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialog_window.h"
#include "toolbox/startup.h"
#include "toolbox/events.h"

namespace {

using K = ItemKind;
// Both boxes are 146 high, which is ten rows of 14 and 6 pixels over, so the cut to whole rows
// shows up as a height of 140. They differ in item 4 allowing multiple selection.
constexpr DialogItemTemplate box_items[] = {
    {3, K::list_box, {10, 10, 200, 146}, "", item_plain},
    {4, K::list_box, {220, 10, 200, 146}, "", item_multiple_selection},
    {1, K::push_button, {330, 170, 80, 26}, "OK", item_plain},
};
constexpr DialogTemplate box_dialog[] = {{931, "Boxes", 430, 206, 1, 0, box_items}};

// Fixture for lists placed in the test dialog. Tests set the piece's globals first, since
// list_create fills and scrolls a list from them, then read the result both from the list record
// and from the Qt widget.
class ListBoxesTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        ASSERT_TRUE(start_test_frame());
        events_started = true;
        // GetNewDialog(931, ...) in the tests depends on this registration.
        add_dialog_templates(box_dialog);
    }
    void TearDown() override
    {
        // The naming dialog can outlive the call that opened it, so a test that stops early may
        // leave one behind. The loop runs until no dialog record is found.
        while (GrafPtr d = find_dialog_record())
            DisposeDialog(d);
        // Widgets queued for deferred deletion go now, as no event loop runs between tests to
        // delete them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Tests raise these globals as far as 40 contexts with 31 current; the next test must not
        // inherit that.
        context_count = 1;
        current_context = 1;
        PoolTest::TearDown();
    }
    // list_create is given neither the dialog nor the item number. Two lists of the same type and
    // flags are told apart by the item rectangle fetched here.
    static ListHandle make(DialogPtr d, int16_t item, int16_t type, int16_t flags)
    {
        int16_t kind;
        Handle h;
        Rect r;
        GetDItem(d, item, &kind, &h, &r);
        return list_create(type, &r, flags, 0);
    }
    // Gives null if the item is not a QListWidget; callers dereference the result unchecked.
    static QListWidget *box(DialogPtr d, int16_t item)
    {
        return qobject_cast<QListWidget *>(dialog_window_of(d)->item(item));
    }
};

TEST_F(ListBoxesTest, AChosenRowBelowTheFirstScreenfulIsScrolledToTheMiddle)
{
    for (int c = 1; c <= 40; ++c)
        std::snprintf(ncontext_name[c], CONTEXT_NAME_SIZE, "Context %d", c);
    context_count = 40;
    // Contexts count from 1 and rows from 0, so context 31 is row 30.
    current_context = 31;
    DialogPtr d = GetNewDialog(931, nullptr, nullptr);
    ListHandle list = make(d, 3, LIST_NOTATION_CONTEXTS, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ((*list)->rView.bottom - (*list)->rView.top, 140) << "cut to whole rows of 14";
    // Ten rows fit, so the top row is 30 - 10 / 2 = 25.
    EXPECT_EQ((*list)->visible.top, 25);
    EXPECT_EQ(box(d, 3)->count(), 40);
    EXPECT_EQ(box(d, 3)->currentRow(), 30);
    EXPECT_EQ(box(d, 3)->item(39)->text(), "Context 40");

    // Context 4 is row 3, within the first ten rows.
    current_context = 4;
    ListHandle near = make(d, 4, LIST_NOTATION_CONTEXTS, 0);
    EXPECT_EQ((*near)->visible.top, 0) << "a row on the first screenful scrolls nothing";
    list_dispose(list);
    list_dispose(near);
}

TEST_F(ListBoxesTest, AClickHitsTheListWithItsScrollBarAndAPixelAboveAndBelow)
{
    context_count = 3;
    current_context = 1;
    DialogPtr d = GetNewDialog(931, nullptr, nullptr);
    ListHandle list = make(d, 3, LIST_NOTATION_CONTEXTS, 0);
    ASSERT_NE(list, nullptr);
    QWidget *window = dialog_window_of(d);
    const Rect r = (*list)->rView;
    // Sideways the hit area reaches 16 pixels past the right edge for the scroll bar: right + 15
    // hits, right + 16 misses. Vertically it gains one pixel at each end: top - 1 and bottom hit,
    // top - 2 and bottom + 1 miss.
    struct Case {
        int32_t x, y;
        int16_t hit;
    } cases[] = {
        {r.left, r.top, 1},       {r.right + 15, r.top, 1},  {r.right + 16, r.top, 0}, {r.left - 1, r.top, 0},
        {r.left, r.top - 1, 1},   {r.left, r.top - 2, 0},    {r.left, r.bottom, 1},     {r.left, r.bottom + 1, 0},
    };
    for (const Case &c : cases) {
        // The cases are in window coordinates, while an event carries its position in global ones.
        QPoint global = window->mapToGlobal(QPoint(c.x, c.y));
        EventRecord event{};
        event.what = mouseDown;
        event.where = Point{global.x(), global.y()};
        EXPECT_EQ(list_hit(&event, list), c.hit) << c.x << "," << c.y;
        // The same point with another kind of event must not count as a click.
        event.what = keyDown;
        EXPECT_EQ(list_hit(&event, list), 0);
    }
    list_dispose(list);
}

TEST_F(ListBoxesTest, PartListsTakeEveryPartOrThoseOfTheContext)
{
    PieceBuilder piece;
    piece.voice("Flute");
    piece.voice("Oboe");
    // Four voices now make three parts, which is why the full list has three rows.
    set_xvoiceOnPart(piece.voice("Oboe").vinfo(), 1); // a second voice of the same part
    piece.voice("Horn");
    // The horn has no staff in context 2.
    for (int v = 0; v < 3; ++v)
        rec(next(next(piece_start[v])))[1] = 0;
    // Index 1 stands for context 2, counting from zero. The value 1 takes the horn out of that
    // context, and 0 keeps the other voices in it.
    rec(next(next(piece_start[3])))[1] = 1;
    current_context = 2;
    DialogPtr d = GetNewDialog(931, nullptr, nullptr);
    ListHandle all = make(d, 4, LIST_ALL_PARTS, 1);
    ListHandle shown = make(d, 3, LIST_PARTS_IN_CONTEXT, 0);
    ASSERT_EQ(box(d, 4)->count(), 3);
    EXPECT_EQ(box(d, 4)->item(2)->text(), "Horn");
    ASSERT_EQ(box(d, 3)->count(), 2);
    EXPECT_EQ(box(d, 3)->item(1)->text(), "Oboe");
    EXPECT_EQ(box(d, 3)->currentRow(), 0);
    // Copied while the list still exists, because the call with the unknown type needs a rectangle
    // after both lists are disposed.
    Rect r = (*all)->rView;
    list_dispose(all);
    list_dispose(shown);
    // Disposing a list empties its box although the dialog stays open, so the box can be filled
    // again.
    EXPECT_EQ(box(d, 4)->count(), 0);
    ListHandle bad = list_create(9, &r, 0, 0);
    EXPECT_EQ(bad, nullptr);
    EXPECT_TRUE(reports.contains("Unrecognized list_type in list_create"));
}

// A free-standing list of staff rows: each row the voices given, printing
// unless its first entry is negative.
Node staff_rows(std::initializer_list<std::initializer_list<int>> rows)
{
    Node first = NIL, last = NIL;
    for (const auto &voices : rows) {
        Node row = newOrlan(VOICES, 0);
        int count = 0;
        bool prints = true;
        for (int v : voices) {
            // A negative number at any position turns printing off for the whole row. Voice 0 has
            // no negative form, so it cannot do this.
            prints = prints && v >= 0;
            // The voice number sits above the two low bits, which stay zero: both 2 and -2 are
            // stored as 8.
            set_xventry(row, count++, uint8_t((v < 0 ? -v : v) << 2));
        }
        set_xvcount(row, uint8_t(count));
        set_xvprint(row, prints);
        // The first row has no predecessor to be linked after; it is kept as the result. With no
        // rows at all the result is NIL.
        if (last)
            insertvc(row, last);
        else
            first = row;
        last = row;
    }
    return first;
}

TEST_F(ListBoxesTest, StaffRowsNumberOnlyThePrintingRowsAndScrollToTheCurrentRow)
{
    PieceBuilder piece;
    piece.voice("Flute");
    piece.voice("Oboe");
    set_xvoiceOnPart(piece.voice("Oboe").vinfo(), 1);
    DialogPtr d = GetNewDialog(931, nullptr, nullptr);
    int16_t kind;
    Handle h;
    Rect r;
    GetDItem(d, 3, &kind, &h, &r);
    // The middle row does not print, so it shows a dash and the third row becomes Staff 2. Flute
    // has a single voice and gets no number, while the two Oboe voices get -1 and -2.
    Node rows = staff_rows({{0}, {-2}, {1, 2}});
    ListHandle list = list_create(LIST_STAFF_ROWS, &r, 0, 2, 0, rows);
    ASSERT_NE(list, nullptr);
    QListWidget *shown = box(d, 3);
    ASSERT_EQ(shown->count(), 3);
    EXPECT_EQ(shown->item(0)->text(), "Staff 1:  Flute");
    EXPECT_EQ(shown->item(1)->text(), "Staff -:  Oboe-2");
    EXPECT_EQ(shown->item(2)->text(), "Staff 2:  Oboe-1,Oboe-2");
    EXPECT_EQ(shown->currentRow(), 2);
    EXPECT_EQ(shown->font().pointSize(), LIST_FONT_SIZE);
    list_dispose(list);
    // The rows belong to the test, not to the list, and are destroyed after the list that shows
    // them.
    destroy_Orlan_list(rows);

    // 40 rows in a box of 10 with row 30 current: row 30 stands in the middle.
    Node many = staff_rows({{0}});
    // Appends 39 single rows to the first, looking up the end of the run each time.
    for (int i = 1; i < 40; ++i)
        insertvc(staff_rows({{0}}), last_of_run(many));
    list = list_create(LIST_STAFF_ROWS, &r, 0, 30, 0, many);
    EXPECT_EQ((*list)->visible.top, 25);
    EXPECT_EQ(shown->count(), 40);
    EXPECT_EQ(shown->item(39)->text(), "Staff 40:  Flute");
    list_dispose(list);
    destroy_Orlan_list(many);
}

TEST_F(ListBoxesTest, ParameterListsShowTheHeadingsAndTheParametersUnderOne)
{
    // The parameter table has to be filled before either list reads it.
    param_table_init(ParamTableInputs{});
    DialogPtr d = GetNewDialog(931, nullptr, nullptr);
    int16_t kind;
    Handle h;
    Rect r;
    GetDItem(d, 3, &kind, &h, &r);
    ListHandle headings = list_create(LIST_PARAM_HEADINGS, &r, 0, 1);
    GetDItem(d, 4, &kind, &h, &r);
    // The 3 is the row to make current, and the last argument picks the heading, here the first.
    ListHandle params = list_create(LIST_PARAMS, &r, 0, 3, 0);
    ASSERT_NE(headings, nullptr);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(box(d, 3)->count(), param_heading_count);
    EXPECT_EQ(box(d, 3)->item(0)->text(), "ACCIDENTALS, KEYS, CHORD SYMBOLS");
    EXPECT_EQ(box(d, 3)->currentRow(), 1);
    ASSERT_GT(box(d, 4)->count(), 4);
    EXPECT_EQ(box(d, 4)->item(0)->text(), "double flat");
    EXPECT_EQ(box(d, 4)->currentRow(), 3);
    EXPECT_EQ(box(d, 4)->item(3)->text(), "sharp");
    list_dispose(params);

    // The last heading's parameters run to the end of the table.
    int16_t last = param_heading_count - 1;
    params = list_create(LIST_PARAMS, &r, 0, 0, last);
    int expected = 0;
    // Counts back from the end of the display order to the nearest heading, giving a row count
    // that does not come from the list code.
    for (int p = param_display_count - 1; param_array[param_display_order[p]].type != PARAM_HEADING; --p)
        ++expected;
    // Without this, a heading with no parameters would match an empty list.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(box(d, 4)->count(), expected);
    EXPECT_EQ(box(d, 4)->item(expected - 1)->text(),
              param_array[param_display_order[param_display_count - 1]].description);
    list_dispose(params);
    list_dispose(headings);
}

TEST_F(ListBoxesTest, TheNamingDialogStaysOpenAcrossCalls)
{
    // Entry 0 is unused and a null ends the list, so an entry's index is also the value the dialog
    // returns.
    const char *const list[] = {nullptr, "Flute", "Oboe", nullptr};
    char name[8] = {};
    DialogDriver driver;
    // The answers are queued first because the dialog call does not return until it has been
    // answered.
    driver.then([] { EXPECT_EQ(DialogDriver::text(3), "Name it:"); })
        .type(5, "Clarinetto")
        .click(1);
    EXPECT_EQ(choose_or_name_dialog(name, sizeof name, "Name it:", list), 1u);
    // Eight bytes hold seven letters and the terminator.
    EXPECT_STREQ(name, "Clarine") << "cut to the buffer";
    ASSERT_NE(DialogDriver::front(), nullptr) << "still open for the next call";

    // Combo index 1 is the second entry, returned as 2.
    driver.then([] { qobject_cast<QComboBox *>(DialogDriver::item(4))->setCurrentIndex(1); }).click(1);
    EXPECT_EQ(choose_or_name_dialog(name, sizeof name, nullptr, list), 2u);
    EXPECT_NE(DialogDriver::front(), nullptr);

    EXPECT_EQ(choose_or_name_dialog(nullptr, 0, nullptr, list), 0u);
    EXPECT_EQ(DialogDriver::front(), nullptr) << "a call without a buffer closes it";

    // With a single entry, item 4 is read as plain text instead of a combo box. Cancel gives 0
    // even though a name was typed.
    const char *const one[] = {nullptr, "Piano", nullptr};
    driver.then([] { EXPECT_EQ(DialogDriver::text(4), "Piano"); }).type(5, "Left").click(2);
    EXPECT_EQ(choose_or_name_dialog(name, sizeof name, "Name the hand:", one), 0u);
    EXPECT_EQ(DialogDriver::front(), nullptr) << "Cancel closes it";
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(ListBoxesTest, ChoosingFromAListGivesTheIndexFromOne)
{
    const char *const list[] = {nullptr, "Soprano", "Alto", "Tenor", nullptr};
    DialogDriver driver;
    // A failed ASSERT here leaves just this lambda; the queued clicks still follow and end both
    // dialogs.
    driver.then([] {
              auto *combo = qobject_cast<QComboBox *>(DialogDriver::item(4));
              ASSERT_NE(combo, nullptr);
              EXPECT_EQ(combo->count(), 3);
              EXPECT_EQ(combo->currentIndex(), 0);
              combo->setCurrentIndex(2);
          })
        .click(1)
        .click(2);
    // Combo index 2 comes back as 3. The second call takes the remaining click on Cancel and gives
    // 0, which no entry uses.
    EXPECT_EQ(choose_from_list_dialog("Which voice?", list), 3);
    EXPECT_EQ(choose_from_list_dialog("Which voice?", list), 0);
    EXPECT_EQ(driver.pending(), 0u);
}

} // namespace
