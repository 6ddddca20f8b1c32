// The Notation Contexts dialog driven by item number on a piece built in
// code: a new context starts without parts, parts chosen one after the other
// give the staves in that order, Done waits for a part, the name is kept to
// 16 bytes, and the context count has its limit.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>

#include "documents/header.h"
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/view_state.h"
#include "shell/notation_contexts.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"
#include "support/window_fixture.h"
#include "support/round_trip.h"
#include "toolbox/events.h"

namespace {

Node print_of(int voice, int context)
{
    for (Node p = piece_start[voice]; p; p = next(p))
        if (raw_kind(p) == PRINT && raw_context(p) == context)
            return p;
    return NIL;
}

class NotationContextsDialogTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(open_window({"Old"}, "contexts.vrn"));
        // Parts A, B, C on Score staves 0, 1, 2, a bar of quarters each.
        build({{"A", 0}, {"B", 0}, {"C", 0}});
        options_struct[1][10] = 77;
    }
    void TearDown() override
    {
        expect_reopens_without_message();
        WindowTest::TearDown();
    }
    struct Voice {
        const char *part;
        int number_in_part;
    };
    // One voice per entry, on Score staff 0, 1, 2 ... in that order.
    void build(std::initializer_list<Voice> voices)
    {
        PieceBuilder &built = new_piece();
        int staff = 0;
        for (const Voice &voice : voices) {
            VoiceBuilder &v = built.voice(voice.part, staff++);
            set_xvoiceOnPart(v.vinfo(), int8_t(voice.number_in_part));
            rec(next(next(v.head())))[1] = 1;
            v.note(3).note(3).note(3).note(3).bar().note(3);
            set_xendpage(v.end(), 1); // the page ends with the piece
        }
        for (int v = 0; v < voice_count; ++v)
            page_start[v] = piece_start[v];
    }
    // Toggles a row of a list box, as a click on it does.
    static DialogDriver::Step pick(int16_t item, int row)
    {
        return [item, row] {
            auto *box = qobject_cast<QListWidget *>(DialogDriver::item(item));
            ASSERT_NE(box, nullptr);
            ASSERT_LT(row, box->count());
            box->item(row)->setSelected(!box->item(row)->isSelected());
        };
    }
    static int selected_rows(int16_t item)
    {
        auto *box = qobject_cast<QListWidget *>(DialogDriver::item(item));
        return box ? int(box->selectedItems().size()) : -1;
    }
};

TEST_F(NotationContextsDialogTest, ANewContextGetsItsPartsInTheOrderTheyAreChosen)
{
    const std::string third(ncontext_name[3], CONTEXT_NAME_SIZE);
    DialogDriver driver;
    driver.then([] { EXPECT_EQ(selected_rows(3), 3) << "the Score shows every part"; })
        .click(9)
        .then([&] {
            EXPECT_EQ(context_count, 2);
            EXPECT_EQ(current_context, 2);
            EXPECT_EQ(std::string(ncontext_name[2]), "NewContext");
            EXPECT_EQ(options_struct[2][10], 77) << "options copied from the context below";
            EXPECT_EQ(first_context_voice(), -10) << "no parts of its own";
            EXPECT_EQ(selected_rows(3), 0);
            EXPECT_EQ(DialogDriver::text(2), "NewContext");
        })
        .click(1) // Done without parts is refused
        .then([&] {
            EXPECT_TRUE(reported("This notation context has no parts selected for it!"));
            EXPECT_NE(DialogDriver::front(), nullptr);
        })
        .then(pick(3, 2))
        .then(pick(3, 0))
        .then(pick(3, 1))
        .type(2, "A Very Long Context")
        .then([] { EXPECT_EQ(selected_rows(3), 3); })
        .click(1)
        .click(1); // the Systems dialog of the new context
    notation_contexts_dialog(1);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(xsstaff(print_of(2, 2)), 0);
    EXPECT_EQ(xsstaff(print_of(0, 2)), 1);
    EXPECT_EQ(xsstaff(print_of(1, 2)), 2);
    EXPECT_EQ(std::string(ncontext_name[2], CONTEXT_NAME_SIZE), "A Very Long Cont");
    EXPECT_EQ(std::string(ncontext_name[3], CONTEXT_NAME_SIZE), third) << "the name stays in its 16 bytes";
    for (const Report &r : reports.reports)
        EXPECT_NE(r.level, 4) << r.message;
}

// A part added between the two staves of another: in a context that takes
// the added part first, the other part's staves follow it side by side, and
// no staff stands empty between them.
TEST_F(NotationContextsDialogTest, APartWhoseScoreStavesAreApartGetsThemTogether)
{
    build({{"Piano", 0}, {"Flute", 0}, {"Piano", 1}});
    DialogDriver driver;
    driver.click(9)
        .then(pick(3, 1)) // Flute
        .then(pick(3, 0)) // Piano
        .click(1)
        .click(1); // the Systems dialog of the new context
    notation_contexts_dialog(1);
    EXPECT_EQ(driver.pending(), 0u);
    ASSERT_EQ(current_context, 2);
    const int expected[] = {1, 0, 2}; // Piano-1, Flute, Piano-2
    for (int v = 0; v < 3; ++v) {
        ASSERT_TRUE(print_of(v, 2)) << v;
        EXPECT_EQ(xsstaff(print_of(v, 2)), expected[v]) << "voice " << v;
        EXPECT_EQ(xsstaff(print_of(v, 1)), v) << "the Score keeps its staves";
    }
    ASSERT_NO_FATAL_FAILURE(show_page(1));
    // Every staff drawn holds notes.
    auto staves_of = [](int code) {
        std::set<int> staves;
        for (const std::string &l : ge_dump_codes({code}))
            if (size_t at = l.find(" ps"); at != std::string::npos)
                staves.insert(std::atoi(l.c_str() + at + 3));
        return staves;
    };
    const std::set<int> drawn = staves_of(GP_STAFF_LINES);
    EXPECT_EQ(drawn.size() % 3, 0u) << "three staves a system";
    EXPECT_EQ(drawn, staves_of(GP_NOTE_HEAD)) << "a staff without notes";
    for (const Report &r : reports.reports)
        EXPECT_LT(r.level, 3) << r.message;
}

TEST_F(NotationContextsDialogTest, AContextWithoutPartsCannotBeLeft)
{
    DialogDriver driver;
    driver.click(9)
        .then(pick(7, 0))
        .then([] {
            EXPECT_EQ(current_context, 2);
            auto *box = qobject_cast<QListWidget *>(DialogDriver::item(7));
            EXPECT_EQ(box->currentRow(), 1) << "the current row stays chosen";
        })
        .then(pick(3, 1))
        .then(pick(7, 0))
        .click(1) // the new context's systems are laid out as the Systems dialog proposes
        .then([] {
            EXPECT_EQ(current_context, 1);
            EXPECT_EQ(DialogDriver::text(2), "Score");
            EXPECT_EQ(selected_rows(3), 3);
            EXPECT_EQ(new_context_pending, 0);
        })
        .click(1);
    notation_contexts_dialog(1);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_TRUE(reported("This notation context has no voices in it!  Choose some voices before you select another "
                         "notation context."))
        << [&] {
               std::string all;
               for (const Report &r : reports.reports)
                   all += r.message + "\n";
               return all;
           }();
    EXPECT_TRUE(print_of(1, 2)) << "the part chosen for the new context stays in it";
    EXPECT_FALSE(print_of(0, 2));
}

// The bundled example, opened as a user opens it: a new context starts
// without its one part, waits for it, and keeps it once it alone prints.
class ExampleContextsTest : public NotationContextsDialogTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        events_started = true;
        const std::string path = qEnvironmentVariable("VORN_SOURCE_DIR").toStdString() + "/examples/example.vrn";
        std::snprintf(document_spec.name, sizeof document_spec.name, "%s", path.c_str());
        document_spec.vRefNum = 0;
        ASSERT_EQ(open_view(0), 1);
    }
};

TEST_F(ExampleContextsTest, ANewContextStartsWithoutTheExamplesPart)
{
    DialogDriver driver;
    driver.then([] { EXPECT_EQ(selected_rows(3), 1) << "the Score shows Flute"; })
        .click(9)
        .then([] {
            EXPECT_EQ(current_context, 2);
            EXPECT_EQ(first_context_voice(), -10) << "no parts of its own";
            EXPECT_EQ(selected_rows(3), 0);
        })
        .click(1) // refused: no part yet
        .then([] { EXPECT_NE(DialogDriver::front(), nullptr); })
        .then(pick(3, 0))
        .then([] { EXPECT_EQ(selected_rows(3), 1); })
        .then(pick(3, 0)) // taking it away again is refused
        .then([] { EXPECT_EQ(selected_rows(3), 1) << "Flute stays"; })
        .click(1)
        .click(1); // the Systems dialog of the new context
    notation_contexts_dialog(1);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_TRUE(reported("This notation context has no parts selected for it!"));
    EXPECT_TRUE(reported("This part cannot be removed, because it is the only thing printing at bar 1!"));
    EXPECT_TRUE(print_of(0, 2)) << "Flute has a staff of the new context";
    for (const Report &r : reports.reports)
        EXPECT_LT(r.level, 3) << r.message;
}

TEST_F(NotationContextsDialogTest, TheSixtySixthContextIsRefused)
{
    for (int c = 2; c <= MAX_CONTEXTS; ++c) {
        std::snprintf(ncontext_name[c], CONTEXT_NAME_SIZE, "C%d", c);
        std::memcpy(options_struct[c], options_struct[1], OPTIONS_SIZE);
    }
    context_count = MAX_CONTEXTS;
    DialogDriver driver;
    driver.click(9).click(1);
    notation_contexts_dialog(1);
    EXPECT_EQ(context_count, MAX_CONTEXTS);
    EXPECT_TRUE(reported("Sorry, you cannot create any more notation contexts for this piece."));
}

TEST_F(NotationContextsDialogTest, TheScoreCanNeitherLosePartsNorBeDeleted)
{
    DialogDriver driver;
    driver.then(pick(3, 1))
        .then([] { EXPECT_EQ(selected_rows(3), 3) << "the part is chosen again"; })
        .click(10)
        .click(1);
    notation_contexts_dialog(1);
    EXPECT_TRUE(reported("You cannot remove parts from the 'Score' notation context."));
    EXPECT_TRUE(reported("You cannot delete the 'Score' notation context."));
    EXPECT_EQ(context_count, 1);
    EXPECT_TRUE(print_of(1, 1));
}

} // namespace
