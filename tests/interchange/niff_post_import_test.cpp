// Whole NIFF imports through the passes that follow the parse: voices split
// by stem layers or by NIFF ids, measures corrected; and the PostScript
// entry, which reads its file and makes no piece.
#include "niff_fixture.h"
#include "niff_import_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>

#include "documents/piece_lifecycle.h"
#include "files.nif/niffio_writer.h"
#include "interchange/niff_import.h"
#include "interchange/postscript_import.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"
#include "toolbox/files.h"

namespace {

enum : int16_t { OK_BUTTON = 1, MAP_IDS_BOX = 4, RESIZE_BOX = 5, CORRECT_BOX = 6 };

// The process id in the path keeps two test processes from sharing a file; a second call with the
// same name in one process overwrites the first.
std::string temp_file(const std::string &name, const std::string &bytes)
{
    const std::string path = testing::TempDir() + name + "-" + std::to_string(getpid());
    // The stream is a temporary that ends with this statement, so the bytes are flushed and the
    // file closed before the path is handed out. Binary mode keeps CR and LF as given.
    std::ofstream(path, std::ios::binary).write(bytes.data(), long(bytes.size()));
    return path;
}

class NiffPostImport : public NiffImportFixture {
protected:
    // Imports the bytes with the options boxes clicked first.
    int16_t import(const std::vector<uint8_t> &bytes, std::initializer_list<int16_t> boxes)
    {
        write_niff_file(bytes);
        std::vector<int16_t> clicks(boxes);
        clicks.push_back(OK_BUTTON);
        size_t unused = 0;
        const int16_t result = open_niff(clicks, &unused);
        // An EXPECT, because a function that returns a value cannot use gtest's fatal ASSERT; the
        // result still reaches the caller.
        EXPECT_EQ(unused, 0u);
        return result;
    }
};

// The notes of a voice as values ("n3." a dotted quarter, "r1" a whole
// rest), bar lines as "|".
std::string rhythm_of(int voice)
{
    std::string s;
    auto add = [&s](const std::string &token) { s += (s.empty() ? "" : " ") + token; };
    for (Node n = piece_start[voice]; n; n = next(n)) {
        if (raw_kind(n) == BAR)
            add("|");
        else if (raw_kind(n) == NOTE)
            add((xrest(n) ? "r" : "n") + std::to_string(xlgval(n)) + std::string(xdots(n), '.'));
    }
    return s;
}

// A stem (LogicalPlacement above or below) and a note head.
void stemmed(BYTE vertical, SIGNEDBYTE step, BYTE shape, RATIONAL duration)
{
    // In NIFF a tag belongs to the chunk written just before it, so the placement and the flags
    // must stand between the stem and the note head. Written after the head they would describe
    // the head.
    NIFFIOchunkStem();
    NIFFIOtagLogicalPlacement(logplaceHDefault, vertical, logplaceProxDefault);
    // Only the denominator is read: 1/8 gets a flag, 1/4 and 1/2 get none. Callers must pass
    // undotted values no shorter than an eighth, since 3/8 would count as flagged.
    if (duration.denominator >= 8)
        NIFFIOtagNumberOfFlags(1);
    NIFFIOchunkNotehead(shape, step, duration);
}

// An event slice the file placed at x (1/20 point).
void placed_event(SHORT num, SHORT den, SHORT x)
{
    // The fraction is the time since the measure began, so {3, 8} starts a dotted quarter into it.
    // The placement tag attaches to this slice.
    NIFFIOchunkTimeSlice(tsEvent, {num, den});
    NIFFIOtagAbsPlacement(x, 0);
}

} // namespace

TEST_F(NiffPostImport, TwoStemLayersOnAStaffBecomeTwoVoices)
{
    auto bytes = write_niff({}, [] {
        niff_one_staff([] {
            niff_measure(0, 1);
            NIFFIOchunkTimeSignature(4, 4);
            niff_event(0, 4);
            stemmed(logplaceVAbove, 4, noteshapeFilled, {1, 4});
            stemmed(logplaceVBelow, 0, noteshapeHalf, {1, 2});
            // Only the upper layer has a note at 1/4, because the lower half note lasts from 0 to
            // 1/2. Each layer fills 4/4 by itself: 1/4 + 1/4 + 1/2 above and 1/2 + 1/2 below.
            niff_event(1, 4);
            stemmed(logplaceVAbove, 5, noteshapeFilled, {1, 4});
            niff_event(2, 4);
            stemmed(logplaceVAbove, 4, noteshapeHalf, {1, 2});
            stemmed(logplaceVBelow, 0, noteshapeHalf, {1, 2});
            // No bar line chunk is written here; the slice of the next measure is what ends this
            // one, and both voices are expected to show a bar line for it.
            niff_measure(1, 1);
        });
    });
    ASSERT_EQ(import(bytes, {}), 1);
    ASSERT_EQ(voice_count, 2);
    EXPECT_EQ(rhythm_of(0), "n3 n3 n2 |");
    EXPECT_EQ(rhythm_of(1), "n2 n2 |");
    EXPECT_EQ(int(xvoiceOnPart(next(piece_start[1]))), 1) << "the second voice of its part";
    EXPECT_EQ(current_niff_parser, nullptr) << "the deleted parser is asked nothing more";
    EXPECT_EQ(undo_list_head[0], NIL) << "Undo cannot take back half of the split";
    // The streamed message is evaluated only when the check fails, that is, when there is a first
    // report to index.
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

TEST_F(NiffPostImport, FiveVoiceIdsGiveFourVoices)
{
    auto bytes = write_niff({}, [] {
        niff_one_staff([] {
            // Each id has one whole note in a measure of its own, so the place of "n1" in a
            // voice's rhythm tells which id the voice took. Id 1, for example, sounds in the
            // second measure only.
            for (SHORT id = 0; id < 5; ++id) {
                niff_measure(id, 1);
                niff_event(0, 1);
                NIFFIOchunkStem();
                NIFFIOchunkNotehead(noteshapeWhole, 4, {1, 1});
                // The part is the same for all five notes, which leaves the voice id as the only
                // tag that separates them.
                NIFFIOtagPartID(0);
                NIFFIOtagVoiceID(id);
            }
        });
    });
    ASSERT_EQ(import(bytes, {MAP_IDS_BOX}), 1);
    ASSERT_EQ(voice_count, 4);
    // Each voice keeps its id's notes; the fifth id's note is in none.
    EXPECT_EQ(rhythm_of(0), "n1 | r1 | r1 | r1 | r1 |");
    EXPECT_EQ(rhythm_of(1), "r1 | n1 | r1 | r1 | r1 |");
    EXPECT_EQ(rhythm_of(3), "r1 | r1 | r1 | n1 | r1 |");
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

TEST_F(NiffPostImport, CorrectMeasuresMakesTheVoicesAddUp)
{
    // The upper staff's first note is written a quarter, but its next event
    // is where the lower staff's dotted quarter ends.
    auto staff = [](bool dotted) {
        NIFFIOStartStaff();
        niff_measure(0, 1);
        NIFFIOchunkTimeSignature(4, 4);
        placed_event(0, 4, 0);
        // The upper staff's duration is 1/4 although both staves place their next event at 3/8.
        // Uncorrected, its measure would hold 1/4 + 1/8 + 1/2 = 7/8.
        niff_note(4, noteshapeFilled, dotted ? RATIONAL{3, 8} : RATIONAL{1, 4});
        if (dotted)
            NIFFIOchunkAugDot();
        placed_event(3, 8, 300);
        // The default placement names no side for the stem, unlike the above and below layers of
        // the stem test; two staves are expected to give two voices.
        stemmed(logplaceVDefault, 4, noteshapeFilled, {1, 8});
        placed_event(1, 2, 400);
        niff_note(4, noteshapeHalf, {1, 2});
        niff_measure(1, 1);
        NIFFIOEndStaff();
    };
    auto bytes = write_niff({}, [&] {
        NIFFIOStartPage();
        NIFFIOStartSystem();
        staff(false);
        staff(true);
        NIFFIOEndSystem();
        NIFFIOEndPage();
    });
    ASSERT_EQ(import(bytes, {RESIZE_BOX, CORRECT_BOX}), 1);
    ASSERT_EQ(voice_count, 2);
    // A value one higher is half as long (1 whole, 2 half, 3 quarter, 4 eighth), so this reads 3/8
    // + 1/8 + 1/2, a full 4/4.
    EXPECT_EQ(rhythm_of(0), "n3. n4 n2 |");
    EXPECT_EQ(rhythm_of(1), "n3. n4 n2 |");
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

TEST_F(NiffPostImport, PostScriptLinesComeOnePerCall)
{
    struct Case {
        const char *what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A CR LF pair ends one line, not two, and an ending at the file's end adds no empty line. The
    // last line counts even without an ending, as "b" does in the LF case.
    const Case cases[] = {
        {"empty", "", {}},
        {"CR LF", "%!PS\r\nshowpage\r\n", {"%!PS", "showpage"}},
        {"LF with an empty line", "a\n\nb", {"a", "", "b"}},
        {"CR alone", "a\rb\r", {"a", "b"}},
        // A line longer than the buffer goes on in the next call, no byte
        // lost.
        {"long", std::string(250, 'x') + "\n", {std::string(199, 'x'), std::string(51, 'x')}},
    };
    for (const Case &c : cases) {
        std::snprintf(postscript_file_spec.name, sizeof postscript_file_spec.name, "%s",
                      temp_file("lines.ps", c.bytes).c_str());
        int32_t ref = -1;
        ASSERT_EQ(FSpOpenDF(&postscript_file_spec, fsRdPerm, &ref), noErr);
        std::vector<std::string> lines;
        // Only a null pointer ends the loop; an empty line is a non-null empty string and is kept.
        // Each line is copied into a string before the next call.
        while (const char *line = postscript_line(ref))
            lines.push_back(line);
        FSClose(ref);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST_F(NiffPostImport, APostScriptImportSaysItGivesNoMusic)
{
    std::snprintf(postscript_file_spec.name, sizeof postscript_file_spec.name, "%s",
                  temp_file("import.ps", "%!PS\r\nnewpath\r\n").c_str());
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s", UNTITLED_NAME);
    EXPECT_EQ(open_view(3), 0);
    // Fatal on a mismatch, since the checks below index the first report.
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 2);
    EXPECT_EQ(reports.reports[0].message,
              "Vorn read the PostScript file, but PostScript files give no music to import.");
    EXPECT_EQ(current_view_index, -1) << "no piece remains";

    // Without this the message of the first import would still be in the list when the second is
    // checked.
    reports.reports.clear();
    std::snprintf(postscript_file_spec.name, sizeof postscript_file_spec.name, "%s", "/no/such/file.ps");
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s", UNTITLED_NAME);
    EXPECT_EQ(open_view(3), 0);
    EXPECT_TRUE(reports.contains("Vorn could not open the PostScript file."));
    EXPECT_EQ(current_view_index, -1);
}
