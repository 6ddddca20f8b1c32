// Renaming a part from the Parts and Voices dialog: the name is asked again
// until it is legal and free, and every voice of the part takes it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>

#include <string>

#include "editing/parts_voices.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/startup.h"

namespace {

class PartOperationsTest : public PoolTest {
protected:
    // Voices 0 Flute, 1 Horn-1, 2 Horn-2; one row holds the Horn voices and
    // the Flute.
    void SetUp() override
    {
        PoolTest::SetUp();
        ASSERT_TRUE(start_test_frame());
        events_started = true;
        for (const char *name : {"Flute", "Horn", "Horn"})
            piece.voice(name).note(3);
        set_xvoiceOnPart(piece[2].vinfo(), 1);
        row = newOrlan(VOICES, 0);
        for (int i = 0; i < 3; ++i)
            set_xventry(row, i, uint8_t((2 - i) << 2));
        set_xvcount(row, 3);
        set_xvprint(row, 1);
        current_context = 1;
        start_undo_group(1);
    }
    void TearDown() override
    {
        destroyOrlan(row);
        while (GrafPtr d = find_dialog_record())
            DisposeDialog(d);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PoolTest::TearDown();
    }
    PieceBuilder piece;
    Node row;
};

TEST_F(PartOperationsTest, ANameIsAskedForAgainUntilItIsLegalAndFree)
{
    struct Attempt {
        const char *typed;
        const char *refusal; // null: accepted
    } attempts[] = {
        {"", "Please type the new name for the part."},
        {"-", "Illegal part name."},
        {"123", "Illegal part name."},
        {"Abcdefghijklmnopq", "Illegal part name."}, // 17 characters
        {"Flute", "Another part already has that name; please pick a new name."},
        {"Horn", nullptr}, // the part's own name
    };
    DialogDriver driver;
    driver.then([] {
        auto *combo = qobject_cast<QComboBox *>(DialogDriver::item(4));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 2) << "the row's parts, Horn first";
        EXPECT_EQ(combo->itemText(0), "Horn");
    });
    for (const Attempt &a : attempts)
        driver.type(5, a.typed).click(1);
    EXPECT_EQ(rename_part(row), 1);
    EXPECT_EQ(driver.pending(), 0u);
    for (const Attempt &a : attempts)
        if (a.refusal)
            EXPECT_TRUE(reports.contains(a.refusal)) << a.typed;
    EXPECT_EQ(DialogDriver::front(), nullptr) << "closed once a name is taken";
}

TEST_F(PartOperationsTest, EveryVoiceOfThePartTakesTheNameAndUndoRestoresIt)
{
    DialogDriver driver;
    driver.type(5, "Cor").click(1);
    ASSERT_EQ(rename_part(row), 1);
    EXPECT_STREQ(voice_label(1), "Cor-1");
    EXPECT_STREQ(voice_label(2), "Cor-2");
    EXPECT_STREQ(voice_label(0), "Flute");
    start_undo_group(0);
    undo_redo(1);
    EXPECT_STREQ(voice_label(2), "Horn-2");

    driver.click(2);
    EXPECT_EQ(rename_part(row), 0) << "Cancel";
    EXPECT_STREQ(voice_label(1), "Horn-1");
}

} // namespace
