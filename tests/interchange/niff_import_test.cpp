// NIFF files written in code, imported into a new window as File > Import
// NIFF does, and the voices they become.
#include "niff_fixture.h"
#include "niff_import_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "documents/header.h"
#include "documents/piece_lifecycle.h"
#include "engine/system_drawing.h"
#include "files.nif/niffio_writer.h"
#include "interchange/niff_import.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"

namespace {

enum : int16_t { OK_BUTTON = 1, CANCEL_BUTTON = 2 };

class NiffImportTest : public NiffImportFixture {
protected:
    // Writes the bytes to a file and imports it; the dialog is answered
    // with button when it opens.
    int16_t import(const std::vector<uint8_t> &bytes, int16_t button = OK_BUTTON, bool dialog = true)
    {
        write_niff_file(bytes);
        size_t unused = 0;
        const int16_t result = open_niff(dialog ? std::vector<int16_t>{button} : std::vector<int16_t>{}, &unused);
        EXPECT_EQ(unused, 0u) << "the options dialog did not open";
        return result;
    }
    int level2_count(const std::string &text) const
    {
        int n = 0;
        for (const Report &r : reports.reports)
            n += r.level == 2 && r.message.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(NiffImportTest, NotesRestsAndSignaturesOfOneStaff)
{
    auto bytes = write_niff({}, [] {
        niff_one_staff([] {
            niff_measure(0, 1);
            NIFFIOchunkClef(clefshapeGclef, 2, clefoctNoNumber);
            NIFFIOchunkKeySignature(2);
            NIFFIOchunkTimeSignature(3, 4);
            niff_event(0, 4);
            niff_note(0, noteshapeHalf, {3, 4}); // dotted half on the bottom line
            NIFFIOchunkAugDot();
            niff_measure(3, 4);
            NIFFIOchunkRest(restWhole, 4, {3, 4}); // a whole rest in 3/4
            niff_measure(6, 4);
            niff_event(0, 4);
            niff_note(4);                         // quarter chord
            niff_note(6);
            niff_event(1, 4);
            NIFFIOchunkStem();
            NIFFIOchunkBeam(0, 1);
            NIFFIOchunkNotehead(noteshapeFilled, 5, {1, 8});
            niff_event(3, 8);
            NIFFIOchunkStem();
            NIFFIOchunkBeam(1, 0);
            NIFFIOchunkNotehead(noteshapeFilled, 5, {1, 8});
            niff_event(2, 4);
            NIFFIOchunkRest(restQuarter, 4, {1, 4});
        });
    });
    ASSERT_EQ(import(bytes), 1);
    ASSERT_EQ(voice_count, 1);
    // The bottom line of the treble staff is E above middle C (step 37).
    // The whole rest fills its 3/4 measure as one dotted half rest.
    EXPECT_EQ(voice_dump(0), "| VUnnamedPart P0 C0 K2/2 T3/4 n2:37. B r2 B n3:41+ n3:43 n4:42 n4:42 r3 B |");
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

TEST_F(NiffImportTest, UnitsSizeThePage)
{
    struct Case {
        BYTE units;
        SHORT absolute;
        SHORT width; // staff width in file units
        int16_t page_width;
    };
    const Case cases[] = {
        {unitsCentimeters, 1, 10, 44}, // 10 cm = 2834 page units; (2834 + 400) / 720 inches
        {unitsInches, 1, 0, 30},       // never below 3 inches
        {unitsCentimeters, 1, 300, 400}, // never above 40 inches
        {unitsPoints, 0, 1000, 30},    // a unit of no length keeps 1/1440 inch
    };
    for (const Case &c : cases) {
        NiffLayout layout;
        layout.standard_units = c.units;
        layout.absolute_units = c.absolute;
        auto bytes = write_niff(layout, [&] {
            NIFFIOStartPage();
            NIFFIOStartSystem();
            NIFFIOStartStaff();
            NIFFIOchunkStaffHeader();
            NIFFIOtagWidth(c.width);
            niff_measure(0, 1);
            niff_event(0, 1);
            niff_note(4, noteshapeWhole, {1, 1});
            NIFFIOEndStaff();
            NIFFIOEndSystem();
            NIFFIOEndPage();
        });
        ASSERT_EQ(import(bytes), 1);
        EXPECT_EQ(option_word(current_context, OPT_PAGE_WIDTH), c.page_width) << int(c.units) << " " << c.width;
        close_all_views_unsaved();
    }
}

TEST_F(NiffImportTest, StavesBeyondSixtyFourShareTheLastVoice)
{
    // The last voice holds the notes of every staff from the 64th on, one
    // over another: the reopen asks to recompute their playback.
    reopens_quietly = false;
    auto bytes = write_niff({}, [] {
        NIFFIOStartPage();
        NIFFIOStartSystem();
        for (int staff = 0; staff < 65; ++staff) {
            NIFFIOStartStaff();
            niff_measure(0, 1);
            niff_event(0, 1);
            niff_note(4, noteshapeWhole, {1, 1});
            NIFFIOEndStaff();
        }
        NIFFIOEndSystem();
        NIFFIOEndPage();
    });
    ASSERT_EQ(import(bytes), 1);
    EXPECT_EQ(voice_count, 64);
    // The 65th staff goes on in voice 63, on the last staff a page holds
    // (no PRINT for a staff 64 the formatter would refuse); it starts in C
    // as well.
    EXPECT_EQ(voice_dump(63), "| VUnnamedPart P63 C1 K0/0 n1:29 B K0/0 n1:29 B |");
}

TEST_F(NiffImportTest, KeylessStavesStartEachSystemInC)
{
    auto bytes = write_niff({}, [] {
        niff_whole_note_systems(2, 1, [](SHORT system) {
            if (system == 0)
                NIFFIOchunkClef(clefshapeGclef, 2, clefoctNoNumber);
        });
    });
    ASSERT_EQ(import(bytes), 1);
    EXPECT_EQ(voice_dump(0), "| VUnnamedPart P0 C0 K0/0 n1:41 B | K0/0 n1:41 B |");
    // The second system's key repeats the first: it shows in the score only.
    Node second = NIL;
    for (Node n = piece_start[0]; n; n = next(n))
        if (raw_kind(n) == KEYSIG)
            second = n;
    ASSERT_NE(second, NIL);
    EXPECT_EQ(xcontext(second), 1);
}

TEST_F(NiffImportTest, PartNamesAreMadeDistinct)
{
    NiffLayout layout;
    layout.strings = {"Violin"};
    layout.parts = {0, 0};
    auto bytes = write_niff(layout, [] {
        NIFFIOStartPage();
        NIFFIOStartSystem();
        for (SHORT part = 0; part < 2; ++part) {
            NIFFIOStartStaff();
            niff_measure(0, 1);
            niff_event(0, 1);
            NIFFIOchunkStem();
            NIFFIOchunkNotehead(noteshapeWhole, 4, {1, 1});
            NIFFIOtagPartID(part);
            NIFFIOEndStaff();
        }
        NIFFIOEndSystem();
        NIFFIOEndPage();
    });
    ASSERT_EQ(import(bytes), 1);
    ASSERT_EQ(voice_count, 2);
    EXPECT_STREQ(reinterpret_cast<const char *>(xpname_bytes(next(piece_start[0]))), "Violin");
    EXPECT_STREQ(reinterpret_cast<const char *>(xpname_bytes(next(piece_start[1]))), "Violina");
}

TEST_F(NiffImportTest, BackwardMeasureStartsAreReportedOncePerImport)
{
    auto bytes = write_niff({}, [] {
        niff_one_staff([] {
            for (SHORT m : {0, 4, 2, 1}) {
                niff_measure(m, 4);
                niff_event(0, 4);
                niff_note(4);
            }
        });
    });
    ASSERT_EQ(import(bytes), 1);
    EXPECT_EQ(level2_count("incorrect tsMeasureStart times"), 1);
    EXPECT_TRUE(reports.contains("Page 1 system 1."));
}

TEST_F(NiffImportTest, ComposedDynamicsAndTexts)
{
    char lyric[32] = "la";
    char greek[32] = "\xE1\xE2";
    int32_t count = 0;
    ASSERT_EQ(cstring_to_utf8_storage(greek, 161, &count, sizeof greek), 1);
    NiffLayout layout;
    // The storage form stands as two entries: the plain text, then the
    // marker and the UTF-8 form.
    layout.strings = {lyric, greek, greek + 3};
    auto bytes = write_niff(layout, [] {
        niff_one_staff([] {
            niff_measure(0, 1);
            niff_event(0, 1);
            niff_note(4, noteshapeWhole, {1, 1});
            NIFFIOchunkDynamic(dynsfz);
            NIFFIOchunkRest(restVocalComma, 10, {0, 1});
            NIFFIOchunkLyric(niff_string_offset(0), 0);
            NIFFIOchunkText(niff_string_offset(1));
        });
    });
    ASSERT_EQ(import(bytes), 1);
    const std::string dump = voice_dump(0);
    // s and z in the plain text font around the f of the music font ('m').
    EXPECT_NE(dump.find("A 's' & 'm' & 'z'"), std::string::npos) << dump;
    const char breath[] = {'&', ' ', '\'', char(xval_char(670, NIL, nullptr).ch), '\'', 0};
    EXPECT_NE(dump.find(std::string("'z' ") + breath), std::string::npos) << "the breath mark joins the marks: " << dump;
    std::vector<int> fonts;
    for (Node n = piece_start[0]; n && fonts.size() < 3; n = next(n))
        if (raw_kind(n) == TPARAM)
            fonts.push_back(xtextfont(n));
    EXPECT_EQ(fonts, (std::vector<int>{-5, xval_char(47, NIL, nullptr).font, -5}));
    EXPECT_NE(dump.find("A 'la'"), std::string::npos) << dump;
    Node greek_text = NIL;
    for (Node n = piece_start[0]; n; n = next(n))
        if (raw_kind(n) == TPARAM && !xadjacent(n) && xcharset(n) == 161)
            greek_text = n;
    ASSERT_NE(greek_text, NIL) << "the text keeps its character set";
    EXPECT_STREQ(reinterpret_cast<const char *>(xtext_bytes(next(next(greek_text)))), "\xE1\xE2");
}

TEST_F(NiffImportTest, RepeatsComeBackAsStartAndEnd)
{
    auto bytes = write_niff({}, [] {
        niff_one_staff([] {
            niff_measure(0, 1);
            niff_event(0, 1);
            niff_note(4, noteshapeWhole, {1, 1});
            niff_measure(1, 1);
            NIFFIOchunkRepeatSign(2, 10); // a repeat opens here
            NIFFIOchunkBarline(bartypeThin, barextBetweenStaves, 1);
            niff_event(0, 1);
            niff_note(4, noteshapeWhole, {1, 1});
            niff_measure(2, 1);
            NIFFIOchunkBarline(bartypeThin, barextBetweenStaves, 1);
            NIFFIOchunkBarline(bartypeThick, barextBetweenStaves, 1);
            NIFFIOchunkRepeatSign(1, 10); // and closes here
        });
    });
    ASSERT_EQ(import(bytes), 1);
    EXPECT_EQ(voice_dump(0), "| VUnnamedPart P0 C0 K0/0 n1:41 B|: n1:41 B: |");
}

TEST_F(NiffImportTest, RefusalsAndCancel)
{
    auto good = write_niff({}, [] {
        niff_one_staff([] {
            niff_measure(0, 1);
            niff_event(0, 1);
            niff_note(4, noteshapeWhole, {1, 1});
        });
    });
    std::vector<uint8_t> riff = good;
    std::memcpy(riff.data(), "RIFF", 4);
    EXPECT_EQ(import(riff, OK_BUTTON, false), 0) << "refused before the dialog";
    EXPECT_TRUE(reports.contains("This is not a valid NIFF file."));
    EXPECT_EQ(current_view_index, -1);

    reports.reports.clear();
    EXPECT_EQ(import(good, CANCEL_BUTTON), 0);
    EXPECT_TRUE(reports.reports.empty());
    EXPECT_EQ(current_view_index, -1) << "the new piece was closed";
}

TEST_F(NiffImportTest, VoicesWithoutNotesAreRemoved)
{
    auto bytes = write_niff({}, [] {
        NIFFIOStartPage();
        NIFFIOStartSystem();
        for (int staff = 0; staff < 3; ++staff) {
            NIFFIOStartStaff();
            niff_measure(0, 1);
            NIFFIOchunkClef(staff == 1 ? clefshapeFclef : clefshapeGclef, staff == 1 ? 6 : 2, clefoctNoNumber);
            if (staff != 1) {
                niff_event(0, 1);
                niff_note(SIGNEDBYTE(staff), noteshapeWhole, {1, 1});
            }
            NIFFIOEndStaff();
        }
        NIFFIOEndSystem();
        NIFFIOEndPage();
    });
    ASSERT_EQ(import(bytes), 1);
    ASSERT_EQ(voice_count, 2);
    EXPECT_EQ(voice_dump(1), "| VUnnamedPart P1 C0 K0/0 n1:39 B |") << "the third staff moved up";
}

} // namespace

namespace {

// Texts without a placement stack downward from 150 above the staff, a
// text's size (12 points: 120) each: -150 + 120 = -30, then 90. Each new
// time slice starts the stack afresh, also the first of the next system
// after texts stacked at the last note of a system, and the last note of
// the last system.
TEST_F(NiffImportTest, TextsStackAtTheirNoteAndStartAfreshInTheNextSystem)
{
    NiffLayout layout;
    layout.strings = {"a", "b", "c", "d", "e"};
    auto bytes = write_niff(layout, [] {
        auto text = [](size_t i) { NIFFIOchunkText(niff_string_offset(i)); };
        NIFFIOStartPage();
        for (SHORT system = 0; system < 2; ++system) {
            NIFFIOStartSystem();
            NIFFIOStartStaff();
            niff_measure(system, 1);
            niff_event(0, 4);
            niff_note(4, noteshapeHalf, {1, 2});
            if (system == 1)
                text(2);
            niff_event(2, 4);
            niff_note(4, noteshapeHalf, {1, 2});
            if (system == 0) {
                text(0);
                text(1);
            } else {
                text(3);
                text(4);
            }
            niff_measure(SHORT(system + 1), 1);
            NIFFIOEndStaff();
            NIFFIOEndSystem();
        }
        NIFFIOEndPage();
    });
    ASSERT_EQ(import(bytes), 1);
    std::vector<std::string> placed;
    for (Node n = piece_start[0]; n; n = next(n))
        if (raw_kind(n) == TPARAM && !xadjacent(n))
            placed.push_back(std::string(reinterpret_cast<const char *>(xtext_bytes(next(next(n))))) + " " +
                             std::to_string(xtexty(n)));
    EXPECT_EQ(placed, (std::vector<std::string>{"a -30", "b 90", "c -30", "d -30", "e 90"}));
}

} // namespace

// Staff groupings of the setup section give the first system's staves
// their brackets and braces (a bracket from its first staff on to its
// last, which closes it; a brace from each staff but the last to the next);
// a later system keeps them. A plain line and staves the file does not
// have change nothing.
TEST_F(NiffImportTest, StaffGroupingsGiveTheBracketsAndBraces)
{
    NiffLayout layout;
    layout.groupings = {{stgrpBracket, 0, 1}, {stgrpBrace, 1, 2}, {stgrpVertLine, 0, 2}, {stgrpBracket, 70, 80}};
    auto bytes = write_niff(layout, [] { niff_whole_note_systems(2, 3); });
    ASSERT_EQ(import(bytes), 1);
    ASSERT_EQ(voice_count, 3);
    std::vector<std::string> systems;
    for (int v = 0; v < 3; ++v) {
        std::string line;
        for (Node n = piece_start[v]; n; n = next(n))
            if (raw_kind(n) == ENDSYST && !xendpiece(n)) {
                int16_t bracket = 0, brace = 0;
                get_bracket(next(n), &bracket, &brace);
                line += " " + std::to_string(bracket) + "/" + std::to_string(brace);
            }
        systems.push_back(line);
    }
    EXPECT_EQ(systems, (std::vector<std::string>{" 0/0 0/0", " 1/1 1/1", " 2/0 2/0"}))
        << "bracket/brace of each system";
}

// A SmallSize is its chunk's own: a clef's makes that clef small, a rest's
// that rest a cue rest, a stem's its notes cue notes; none reaches the
// rest, the clef or the notes after it.
TEST_F(NiffImportTest, SmallSizeBelongsToItsChunk)
{
    auto bytes = write_niff({}, [] {
        niff_one_staff([] {
            niff_measure(0, 1);
            NIFFIOchunkClef(clefshapeGclef, 2, clefoctNoNumber);
            NIFFIOchunkTimeSignature(4, 4);
            niff_event(0, 4);
            niff_note(4);
            niff_event(1, 4);
            NIFFIOchunkClef(clefshapeFclef, 6, clefoctNoNumber);
            NIFFIOtagSmallSize();
            NIFFIOchunkRest(restQuarter, 4, {1, 4});
            niff_event(2, 4);
            NIFFIOchunkRest(restQuarter, 4, {1, 4});
            NIFFIOtagSmallSize();
            niff_event(3, 4);
            NIFFIOchunkRest(restQuarter, 4, {1, 4});
            NIFFIOchunkStem();
            NIFFIOtagSmallSize();
            NIFFIOchunkNotehead(noteshapeFilled, 4, {1, 4});
            niff_measure(1, 1);
            NIFFIOchunkClef(clefshapeGclef, 2, clefoctNoNumber);
            niff_event(0, 1);
            NIFFIOchunkRest(restQuarter, 4, {1, 4});
            niff_measure(2, 1);
        });
    });
    ASSERT_EQ(import(bytes), 1);
    std::string marks;
    for (Node n = piece_start[0]; n; n = next(n))
        if (raw_kind(n) == CLEF)
            marks += " C" + std::to_string(xclef(n)) + (xsmallclef(n) ? "s" : "");
        else if (raw_kind(n) == NOTE)
            marks += std::string(xrest(n) ? " r" : " n") + (xcue(n) ? "c" : "");
    EXPECT_EQ(marks, " C0 n C1s r rc r nc C0 r r r");
}
