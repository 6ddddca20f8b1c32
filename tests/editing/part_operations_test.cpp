// The part operations of the Parts and Voices dialog: names asked again
// until legal and free, parts made and deleted with their voices and rows,
// voices started on and ended from a row.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editing/parts_voices.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "documents/header.h"
#include "engine/screen_map.h"
#include "model/view_state.h"
#include "model/voice_edits.h"
#include "shell/list_boxes.h"
#include "support/alert_answers.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/round_trip.h"
#include "support/test_frame.h"
#include "toolbox/dialog_window.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/startup.h"

namespace {

// Calls the part and voice operations directly on a small piece and checks the voice labels,
// voice_count and row entries they leave. Each operation takes a row, a VOICES node whose entries
// hold voice numbers shifted left by two, and runs its dialog before returning, so the
// DialogDriver answers must be queued before the call. Refusals are read afterwards from the
// captured reports, and confirmation questions go to ScriptedAlerts where a test installs it. The
// fixture frees the row and everything linked behind it, while a test frees the loose rows it
// makes itself.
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
        // Both Horn voices share one part name, so their position on the part tells them apart:
        // counted from 0, position 1 gives the label Horn-2.
        set_xvoiceOnPart(piece[2].vinfo(), 1);
        row = newOrlan(VOICES, 0);
        // The entries run backwards: i = 0 stores voice 2 as 8, i = 1 voice 1 as 4, i = 2 voice 0
        // as 0. Horn therefore comes first in the row, and the dialogs offer it first.
        for (int i = 0; i < 3; ++i)
            set_xventry(row, i, uint8_t((2 - i) << 2));
        set_xvcount(row, 3);
        set_xvprint(row, 1);
        current_context = 1;
        // Changes need an open undo group, which the rename test takes back with undo_redo.
        start_undo_group(1);
    }
    void TearDown() override
    {
        expect_reopens_without_message();
        // New parts link their rows behind this one, so the whole list is destroyed and not just
        // the first node.
        destroy_Orlan_list(row);
        // A failed test can leave dialogs open; they are closed until none is found, so that the
        // next test starts without one.
        while (GrafPtr d = find_dialog_record())
            DisposeDialog(d);
        // No event loop runs here, so Qt would keep objects waiting on deleteLater; sending the
        // DeferredDelete events frees them before the pool goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PoolTest::TearDown();
    }
    PieceBuilder piece;
    Node row;
};

TEST_F(PartOperationsTest, ANameIsAskedForAgainUntilItIsLegalAndFree)
{
    // All six names are typed within one rename_part call: five are refused and the prompt comes
    // back, the sixth ends it.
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
    // This step is queued ahead of the names, so it sees the dialog at its first asking. The row's
    // three entries give only two choices because both Horn voices belong to one part. The choice
    // stays on Horn, which makes "Horn" the part's own name later.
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
    // Three attempts share the text "Illegal part name.", so this search alone can't tell that
    // each was refused; the empty queue checked above shows that every attempt was used up.
    for (const Attempt &a : attempts)
        if (a.refusal) {
            EXPECT_TRUE(reports.contains(a.refusal)) << a.typed;
        }
    EXPECT_EQ(DialogDriver::front(), nullptr) << "closed once a name is taken";
}

// OK clicked with the mouse takes the keys; after each refusal the prompt
// asked again gives them back to the name field, as its first asking did.
TEST_F(PartOperationsTest, TheNameFieldTakesTheKeysEachTimeItIsAskedFor)
{
    DialogDriver driver;
    // Three refusals in a row, for an empty, an overlong and an illegal name, so the field is
    // asked for four times, the last one ending in Cancel.
    for (const std::string &name : {std::string(), std::string(100, 'x'), std::string("-")}) {
        driver.expect_keys(5).then([name] {
            auto *edit = qobject_cast<QLineEdit *>(DialogDriver::item(5));
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromStdString(name));
        }).press(1);
    }
    driver.expect_keys(5).click(2);
    EXPECT_EQ(rename_part(row), 0);
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(PartOperationsTest, EveryVoiceOfThePartTakesTheNameAndUndoRestoresIt)
{
    // The part choice is left alone, so Horn, the first in the row, is renamed.
    DialogDriver driver;
    driver.type(5, "Cor").click(1);
    ASSERT_EQ(rename_part(row), 1);
    EXPECT_STREQ(voice_label(1), "Cor-1");
    EXPECT_STREQ(voice_label(2), "Cor-2");
    EXPECT_STREQ(voice_label(0), "Flute");
    // A new group is started first, so that the rename lies in a finished group when undo_redo is
    // called.
    start_undo_group(0);
    undo_redo(1);
    EXPECT_STREQ(voice_label(2), "Horn-2");

    driver.click(2);
    EXPECT_EQ(rename_part(row), 0) << "Cancel";
    EXPECT_STREQ(voice_label(1), "Horn-1");
}

// The voices of a row list, row by row.
std::vector<std::vector<int>> row_voices(Node rows)
{
    // Only the first xvcount entries of a row are read, so a row whose voices are all gone yields
    // an empty vector and still counts as a row. The shift drops the two low bits, so an entry of
    // 12 reads as voice 3.
    std::vector<std::vector<int>> out;
    for (Node r = rows; r; r = next(r)) {
        out.emplace_back();
        for (int i = 0; i < int(xvcount(r)); ++i)
            out.back().push_back(int(xventry(r, i) >> 2));
    }
    return out;
}

Node single_row(int voice)
{
    // The row belongs to the caller, who destroys it alone or links it into a list that is
    // destroyed as a whole.
    Node r = newOrlan(VOICES, 0);
    set_xventry(r, 0, uint8_t(voice << 2));
    set_xvcount(r, 1);
    set_xvprint(r, 1);
    return r;
}

TEST_F(PartOperationsTest, ANewPartIsNamedLikeAnyOtherAndGetsOneRowPerStaff)
{
    struct Attempt {
        const char *typed;
        const char *refusal;
    } attempts[] = {
        {"", "Please type a name for the new part."},
        {"Vl-1", "Illegal part name."},
        {"Horn", "Another part already has that name; pick a new name."},
    };
    DialogDriver driver;
    for (const Attempt &a : attempts)
        driver.type(5, a.typed).click(1);
    // Queued after the three refused names, so the staff choice is made in the same asking as the
    // name that is accepted.
    driver.then([] {
        auto *combo = qobject_cast<QComboBox *>(DialogDriver::item(4));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(1), "Two Staves");
        combo->setCurrentIndex(1);
    });
    driver.type(5, "Violin").click(1);
    ASSERT_EQ(create_new_part(row), 1);
    for (const Attempt &a : attempts)
        EXPECT_TRUE(reports.contains(a.refusal)) << a.typed;
    // Two staves bring two voices, numbered after the existing ones: 3 + 2 = 5, the new ones being
    // 3 and 4.
    ASSERT_EQ(voice_count, 5);
    EXPECT_STREQ(voice_label(3), "Violin-1");
    EXPECT_STREQ(voice_label(4), "Violin-2");
    // The new rows follow the given row in staff order, and the given row keeps its own voices.
    EXPECT_EQ(row_voices(row), (std::vector<std::vector<int>>{{2, 1, 0}, {3}, {4}}));
    EXPECT_EQ(xvprint(next(row)), 1u);
    EXPECT_EQ(xvlines(next(row)), 5u);

    // The staff choice isn't touched, so the default of one staff applies. A part with a single
    // voice gets no number in its label.
    driver.type(5, "Harp").click(1);
    ASSERT_EQ(create_new_part(next(next(row))), 1) << "Single Staff, after the row given";
    EXPECT_STREQ(voice_label(5), "Harp");
    EXPECT_EQ(row_voices(row).back(), std::vector<int>{5});
    driver.click(2);
    EXPECT_EQ(create_new_part(row), 0) << "Cancel";
    EXPECT_EQ(voice_count, 6);
}

TEST_F(PartOperationsTest, DeletingAPartIsRefusedWhereTheOtherPartsCouldNotGoOn)
{
    Node flute = single_row(0);
    // Each case sets up one obstacle, and reset takes it away again so that the next case meets
    // only its own. The last case needs no reset because nothing runs after it.
    struct Case {
        const char *refusal;
        bool asks_which; // the refusal comes once Flute is chosen
        std::function<void()> set, reset;
    } cases[] = {
        {"There is only one part in the piece; you cannot delete it.", false,
         [&] { set_vinfo_part_name(piece[0].vinfo(), "Horn"); },
         [&] { set_vinfo_part_name(piece[0].vinfo(), "Flute"); }},
        {"You must be in the 'Score' notation context to delete parts.", false,
         [&] {
             // Context 1 bears the name Score while context 2 is made current, so the delete is
             // attempted outside the score.
             std::memcpy(ncontext_name[1], "Score", 5);
             current_context = 2;
         },
         [&] { current_context = 1; }},
        {"You must remove this part from all other notation contexts before you can delete it.", true,
         [&] { piece[0].print(0).context(2); }, [&] { removevc(piece[0].last()); }},
        {"This part cannot be deleted, because it is the only thing printing at bar", true,
         [&] {
             // A staff of -1 stops both Horn voices from printing, which leaves the Flute as the
             // only part on the page.
             for (int v : {1, 2})
                 set_xsstaff(next(piece[v].vinfo()), -1);
         },
         [] {}},
    };
    DialogDriver driver;
    for (const Case &c : cases) {
        c.set();
        // A click is queued only where the choice is reached; in the other cases it would stay in
        // the queue and fail the pending check.
        if (c.asks_which)
            driver.click(1); // the row's part, offered first
        int16_t deleted = 0;
        EXPECT_EQ(delete_part(flute, &deleted), 0) << c.refusal;
        EXPECT_EQ(driver.pending(), 0u) << c.refusal;
        EXPECT_TRUE(reports.contains(c.refusal)) << c.refusal;
        EXPECT_EQ(deleted, 0);
        EXPECT_EQ(voice_count, 3);
        c.reset();
    }
    destroyOrlan(flute);
}

TEST_F(PartOperationsTest, APartWithOnlyRestsGoesWithoutAQuestionAndOneWithNotesAfterOne)
{
    // The Harp becomes voice 3 and holds nothing but a rest, so deleting it loses no notes.
    piece.voice("Harp").rest(3);
    Node rows = single_row(3);
    Node flute = single_row(0);
    insertvc(flute, rows);
    ScriptedAlerts alerts;
    // Each time the row's part, offered first among the piece's parts.
    DialogDriver driver;
    // One OK for each of the three delete_part calls below, including the one that is then
    // cancelled at the question.
    driver.click(1).click(1).click(1);
    int16_t deleted = 0;
    ASSERT_EQ(delete_part(rows, &deleted), 1);
    EXPECT_TRUE(alerts.shown.empty()) << "nothing asked";
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(voice_count, 3);
    EXPECT_EQ(row_voices(rows), (std::vector<std::vector<int>>{{}, {0}})) << "the dialog drops the empty row";

    alerts.answer(2);
    deleted = 0;
    EXPECT_EQ(delete_part(flute, &deleted), 0) << "Cancel";
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text, "Are you sure you want to delete 'Flute'?  All the notes on the part will be lost.");
    EXPECT_EQ(voice_count, 3);
    alerts.answer(1);
    ASSERT_EQ(delete_part(flute, &deleted), 1);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(voice_count, 2);
    // The voices above the deleted one move down, so Horn-1 goes from voice 1 to voice 0.
    EXPECT_STREQ(voice_label(0), "Horn-1");
    EXPECT_EQ(row_voices(rows), (std::vector<std::vector<int>>{{}, {}}));
    // The Flute row was linked behind this one and is freed with it.
    destroy_Orlan_list(rows);
}

// With several parts the one to delete is asked for, from all of the
// piece's parts and not only the row's: a row of the Flute can take the
// last part, whether that has two voices or the piece's last voice alone.
TEST_F(PartOperationsTest, ThePartToDeleteIsChosenAmongThePiecesParts)
{
    struct Case {
        std::vector<const char *> voices; // by part name; a name again is that part's next voice
        const char *last;
    } cases[] = {
        {{"Flute", "Horn", "Horn"}, "Horn"},
        {{"Flute", "Oboe"}, "Oboe"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.last);
        // Each case builds a piece of its own, whose voices are numbered from 0 again; the final
        // count of one voice relies on that.
        PieceBuilder pieces;
        for (size_t v = 0; v < c.voices.size(); ++v) {
            Node vinfo = pieces.voice(c.voices[v]).note(3).vinfo();
            // A voice's position is the number of earlier voices with the same name: Flute 0, Horn
            // 0, Horn 1.
            set_xvoiceOnPart(vinfo, uint32_t(std::count_if(c.voices.begin(), c.voices.begin() + long(v),
                                                           [&](const char *p) { return !std::strcmp(p, c.voices[v]); })));
        }
        Node flute = single_row(0);
        DialogDriver driver;
        driver.then([&c] {
            EXPECT_EQ(DialogDriver::text(3), "Delete Part:");
            auto *combo = qobject_cast<QComboBox *>(DialogDriver::item(4));
            ASSERT_NE(combo, nullptr);
            ASSERT_EQ(combo->count(), 2);
            EXPECT_EQ(combo->itemText(0), "Flute") << "the row's part first";
            EXPECT_EQ(combo->itemText(1), c.last);
            combo->setCurrentIndex(1);
        }).click(1);
        ScriptedAlerts alerts;
        alerts.answer(1);
        int16_t deleted = 0;
        ASSERT_EQ(delete_part(flute, &deleted), 1);
        EXPECT_EQ(driver.pending(), 0u);
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].text, std::string("Are you sure you want to delete '") + c.last +
                                            "'?  All the notes on the part will be lost.");
        ASSERT_EQ(voice_count, 1);
        EXPECT_STREQ(voice_label(0), "Flute");

        // No dialog answer is queued this time, because the refusal must come before any part is
        // asked for. With ScriptedAlerts installed it arrives as a second alert.
        alerts.answer(1);
        EXPECT_EQ(delete_part(flute, &deleted), 0) << "one part left: refused without a choice";
        ASSERT_EQ(alerts.shown.size(), 2u);
        EXPECT_EQ(alerts.shown[1].text, "There is only one part in the piece; you cannot delete it.");
        destroyOrlan(flute);
    }
}

TEST_F(PartOperationsTest, ARowStartsANewOrUnlistedVoiceOfItsPartsUntilItIsFull)
{
    Node flute = single_row(0);
    // Linked behind the fixture's row, the Flute row is freed in TearDown.
    insertvc(flute, row);
    // The Flute row offers one choice, Flute-2, and takes it unasked.
    ASSERT_EQ(start_additional_voice(flute), 1);
    ASSERT_EQ(voice_count, 4);
    EXPECT_STREQ(voice_label(3), "Flute-2");
    EXPECT_EQ(row_voices(flute), (std::vector<std::vector<int>>{{0, 3}}));

    // Horn-1 leaves the Horn row; it is offered again beside Horn-3, and
    // the Flute's next voice, Flute-2 being on a row.
    DialogDriver driver;
    driver.click(1);
    ASSERT_EQ(end_voice(row, nullptr), 1) << "Horn-1 first in the list";
    EXPECT_EQ(row_voices(row)[0], (std::vector<int>{2, 0}));
    // The unlisted Horn-1 exists already, while Horn-3 and Flute-3 would have to be made. Taking
    // the first choice therefore adds voice 1 at the end of the row and leaves voice_count at 4.
    driver.then([] {
        auto *combo = qobject_cast<QComboBox *>(DialogDriver::item(4));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(0), "Horn-1");
        EXPECT_EQ(combo->itemText(1), "Horn-3");
        EXPECT_EQ(combo->itemText(2), "Flute-3");
    }).click(1);
    ASSERT_EQ(start_additional_voice(row), 1);
    EXPECT_EQ(voice_count, 4) << "an existing voice";
    EXPECT_EQ(row_voices(row)[0], (std::vector<int>{2, 0, 1}));

    // Only the count is raised to make the row full; no further voices are created, and no dialog
    // answer is queued because none may be asked for.
    set_xvcount(flute, 15);
    EXPECT_EQ(start_additional_voice(flute), 0) << "a full row";
}

TEST_F(PartOperationsTest, EndingAVoiceThatNeverSoundsDeletesIt)
{
    Node flute = single_row(0);
    // The new voice gets no notes, which is what makes ending it below delete it from the piece.
    ASSERT_EQ(start_additional_voice(flute), 1);
    ASSERT_EQ(voice_count, 4);
    int16_t deleted = 0;
    DialogDriver driver;
    driver.click(1);
    ASSERT_EQ(end_voice(flute, &deleted), 1) << "Flute-2, the last started, first in the list";
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(voice_count, 3);
    EXPECT_EQ(row_voices(flute), (std::vector<std::vector<int>>{{0}}));

    // A voice with notes only leaves the row.
    driver.click(1);
    // Cleared again so that the 0 checked below can't be confused with the 1 from the first call.
    deleted = 0;
    ASSERT_EQ(end_voice(row, &deleted), 1);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(voice_count, 3);
    EXPECT_EQ(end_voice(flute, &deleted), 0) << "nothing to end";
    destroyOrlan(flute);
}

// A voice started on a staff is made from a voice of that staff, so that
// it takes the staff's clef, key and meter, whichever staff of its part the
// row is.
TEST_F(PartOperationsTest, AStartedVoiceTakesTheClefKeyAndMeterOfItsStaff)
{
    struct Staff {
        int clef;
        int accidentals;
        int beats;
    };
    // The second case differs from the top staff in clef, key and meter at once, so copying from
    // the part's first voice would fail all three checks; the first case would show it by the clef
    // alone.
    struct Case {
        const char *what;
        std::vector<Staff> staves; // the part's, top down; the voice starts on the last
    } cases[] = {
        {"the bass staff of a grand staff", {{TREBLE_CLEF, 0, 4}, {BASS_CLEF, 0, 4}}},
        {"a lower staff with its own key and meter", {{TREBLE_CLEF, 0, 4}, {BASS_CLEF, 2, 3}}},
        {"a single staff with an alto clef", {{ALTO_CLEF, 1, 4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PieceBuilder pieces;
        // rows keeps the head of the list for freeing it, and last its tail, which ends up as the
        // row of the lowest staff.
        Node rows = NIL, last = NIL;
        for (size_t i = 0; i < c.staves.size(); ++i) {
            VoiceBuilder &v = pieces.voice("Piano", int(i));
            set_xvoiceOnPart(v.vinfo(), uint32_t(i));
            const int accidentals = c.staves[i].accidentals;
            // Only the number of accidentals is set, and only that number is compared afterwards.
            v.clef(c.staves[i].clef).key({}).with([accidentals](Node k) { set_xkeycnt(k, accidentals); });
            v.time(c.staves[i].beats, 4).note(3).bar();
            Node row = single_row(int(i));
            if (last)
                insertvc(row, last);
            else
                rows = row;
            last = row;
        }
        ASSERT_EQ(start_additional_voice(last), 1) << "the part's next voice, taken unasked";
        // A new voice is numbered last: with two staves, voices 0 and 1 exist and the made one is
        // 2.
        const int16_t made = int16_t(voice_count - 1);
        const Staff &staff = c.staves.back();
        Node clef = findnext_until(CLEF, piece_start[made], 0, 0);
        Node key = findnext_until(KEYSIG, piece_start[made], 0, 0);
        Node meter = findnext_until(TIMESIG, piece_start[made], 0, 0);
        ASSERT_TRUE(clef && key && meter);
        EXPECT_EQ(int(xclef(clef)), staff.clef);
        EXPECT_EQ(int(xkeycnt(key)), staff.accidentals);
        EXPECT_EQ(int(xbpm(meter)), staff.beats);
        destroy_Orlan_list(rows);
    }
}

// A part whose first voice is deleted (a voice stopped that never sounds)
// keeps its place in every list of parts: its other voices are numbered
// from 0 again, and a piece saved before that was done is numbered so as
// it is read.
TEST_F(PartOperationsTest, APartThatLosesItsFirstVoiceStaysInTheListsOfParts)
{
    // Run twice, after the delete and after reading the file back, since both must leave the same
    // numbering.
    auto lists_the_part = [](const char *what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(voice_count, 3);
        EXPECT_STREQ(voice_label(1), "Pno-1");
        EXPECT_STREQ(voice_label(2), "Pno-2");
        make_part_list(1); // Hear
        EXPECT_EQ(std::vector<int16_t>(part_list, part_list + part_count), (std::vector<int16_t>{0, 1}));
        make_part_list(0);
        EXPECT_EQ(part_count, 2);
        int16_t firsts[MAX_VOICES];
        for (bool in_context : {false, true}) // Delete Part, Part Extraction
            EXPECT_EQ(list_parts(firsts, MAX_VOICES, in_context), 2) << in_context;
        // Voice 2 is the second Pno voice, and its part comes second after the Flute, counted from
        // 0.
        EXPECT_EQ(part_number(2), 1);
    };
    PieceBuilder pieces;
    pieces.voice("Flute").note(3);
    for (int n = 0; n < 3; ++n) {
        VoiceBuilder &v = pieces.voice("Pno", n ? 1 : 0);
        set_xvoiceOnPart(v.vinfo(), uint32_t(n));
        if (n)
            v.note(3);
        else
            v.rest(3);
    }
    // The count is kept across header_defaults and put back, so that the four voices stay counted
    // whatever the defaults set.
    const int16_t voices = voice_count;
    header_defaults(); // a document's header, to save it with
    voice_count = voices;
    // Removing voice 1 leaves Pno voices with positions 1 and 2, which must become 0 and 1 for the
    // part to have a first voice again.
    ASSERT_EQ(delete_voice(1, nullptr), 1);
    lists_the_part("after the delete");
    expect_reopens_without_message();

    // Puts back positions 1 and 2 with none at 0, so the file holds the gap and the reading has to
    // close it.
    for (int v : {1, 2})
        set_xvoiceOnPart(voice_vinfo(int16_t(v)), uint32_t(v)); // as saved before
    const std::string path = scratch_path("first-voice-gone.vrn");
    ASSERT_EQ(save_piece_to(path), 1);
    // Captures only what the reading reports, apart from the messages of the steps before.
    ReportCapture messages;
    offscreen_page_without_bitmap = true;
    ASSERT_EQ(read_piece_from(path), 1);
    offscreen_page_without_bitmap = false;
    lists_the_part("read back");
    // The streamed text is evaluated only when the check fails, so front is not called on an empty
    // list.
    EXPECT_TRUE(messages.reports.empty()) << messages.reports.front().message;
}

} // namespace
