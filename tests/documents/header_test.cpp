/*
 * Checks how a document header is read, refused, repaired and written. A FileHeader is altered
 * field by field, document() turns it into bytes with voices behind it, and open() runs the reader
 * over them, giving 1 for a piece that opens and 0 for one refused. The results are then looked up
 * in globals such as voice_count and context_count, which outlive a single open, so some tests
 * clear the reports or the dirty flag between two opens. The last two tests call write_header() on
 * a temporary file instead, and the first of them reads it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "documents/header.h"
#include "documents/reader.h"
#include "engine/engine_services.h"
#include "model/changed_flags.h"
#include "model/view_state.h"
#include "support/reader_fixture.h"
#include "support/round_trip.h"
#include "toolbox/files.h"

namespace {

// A document of `voices` empty voices after the given header.
DocumentBytes document(FileHeader h, int voices = -1)
{
    // Left at -1, the count comes from the header, so header and body agree. A case with a damaged
    // count passes its own number.
    if (voices < 0)
        voices = h.voices;
    DocumentBytes doc(h);
    for (int v = 0; v < voices; ++v)
        doc.voice("Part");
    return doc;
}

// One row of the table: a change to a default header and what the reader must make of it. The
// default is version 340 with one context, so a row states just what differs.
struct HeaderCase {
    const char *what;
    void (*change)(FileHeader &h);
    // Independent of the count in the header. For 65 voices all 65 are really written, so the
    // refusal comes from the limit and not from a file that ends early.
    int voices_written;
    bool opens;
    const char *message; // part of the report, or null
};

// Many limits are tried on both sides: 317 and 318, 64 and 65 voices, width 29 and 30. Block sizes
// depend on the number of contexts n. With n = 1 the length may reach 350 + 200 = 550, so 551 is
// refused while 549 opens. With n = 2 the options may take 2 * 68 = 136 bytes; 135 is below that
// and still refused, being no multiple of 68.
const HeaderCase header_cases[] = {
    {"version 317", [](FileHeader &h) { h.version = 317; }, 1, false, "This is not a Vorn music file."},
    {"version 318", [](FileHeader &h) { h.version = 318; }, 1, true, nullptr},
    {"version 339", [](FileHeader &h) { h.version = 339; }, 1, true, nullptr},
    {"version 340", [](FileHeader &) {}, 1, true, nullptr},
    {"version 341", [](FileHeader &h) { h.version = 341; }, 1, false, "Your Vorn program is too old"},
    // 4000 is still taken for a later version of this program; past it, not.
    {"version 4000", [](FileHeader &h) { h.version = 4000; }, 1, false, "Your Vorn program is too old"},
    {"version 4001", [](FileHeader &h) { h.version = 4001; }, 1, false, "This is not a Vorn music file."},
    {"0 voices", [](FileHeader &h) { h.voices = 0; }, 0, false, "Your piece has 0 voices"},
    {"1 voice", [](FileHeader &h) { h.voices = 1; }, 1, true, nullptr},
    {"64 voices", [](FileHeader &h) { h.voices = 64; }, 64, true, nullptr},
    {"65 voices", [](FileHeader &h) { h.voices = 65; }, 65, false, "Your piece has 65 voices; this exceeds the maximum (64)!"},
    // The counts are unsigned words: a damaged one is told as the file holds it.
    {"voice count word 0xFFFF", [](FileHeader &h) { h.voices = -1; }, 0, false, "Your piece has 65535 voices; this exceeds the maximum (64)!"},
    {"context count word 0xFFFE", [](FileHeader &h) { h = FileHeader(340, 1); h.contexts = -2; h.options_records = 1; h.print_records = 1; h.names_size = 0; }, 1, false, "Your piece has 65534 notation contexts; the range is 1..65."},
    {"0 contexts", [](FileHeader &h) { h = FileHeader(340, 1); h.contexts = 0; h.options_records = 1; h.print_records = 1; h.names_size = 0; }, 1, false, "notation context 1 selected; but there are only 0 contexts!"},
    {"0 contexts, current context 0", [](FileHeader &h) { h = FileHeader(340, 1); h.contexts = 0; h.current = 0; h.options_records = 1; h.print_records = 1; h.names_size = 0; }, 1, false, "Your piece has notation context 0 selected; but there are only 0 contexts!"},
    {"65 contexts", [](FileHeader &h) { h = FileHeader(340, 65); h.current = 65; }, 1, true, nullptr},
    {"66 contexts", [](FileHeader &h) { h = FileHeader(340, 66); }, 1, false, "Your piece has 66 notation contexts"},
    {"current context 0", [](FileHeader &h) { h.current = 0; }, 1, false, "notation context 0 selected"},
    {"current context above the count", [](FileHeader &h) { h.current = 2; }, 1, false, "notation context 2 selected; but there are only 1 contexts!"},
    {"page width 29", [](FileHeader &h) { h.option(0, 0, 29); }, 1, false, "This piece has a bad page size; it cannot be opened."},
    {"page width 30", [](FileHeader &h) { h.option(0, 0, 30); }, 1, true, nullptr},
    {"page height 400", [](FileHeader &h) { h.option(0, 2, 400); }, 1, true, nullptr},
    {"page height 401", [](FileHeader &h) { h.option(0, 2, 401); }, 1, false, "bad page size"},
    {"bad page size in context 2", [](FileHeader &h) { h = FileHeader(340, 2); h.option(1, 0, 5); }, 1, false, "bad page size"},
    {"header length above 350 + 200n", [](FileHeader &h) { h.length = 551; }, 1, false, "damaged header (the header length is 551; 550 expected)"},
    {"header length word 0xFFFE", [](FileHeader &h) { h.length = -2; }, 1, false, "damaged header (the header length is 65534; 550 expected)"},
    {"header length below 350 + 200n", [](FileHeader &h) { h.length = 549; }, 1, true, nullptr},
    {"340 header without context names", [](FileHeader &h) { h.names_size = 0; }, 1, true, nullptr},
    {"340 header with a short playback block", [](FileHeader &h) { h.perform_size = 70; }, 1, true, nullptr},
    {"options size above 68n", [](FileHeader &h) { h.options_size = 70; }, 1, false, "damaged header (the options size"},
    {"options size not a whole number of records", [](FileHeader &h) { h = FileHeader(340, 2); h.options_size = 135; }, 1, false, "damaged header (the options size"},
    {"negative print size in an old file", [](FileHeader &h) { h.version = 330; h.print_size = -116; }, 1, false, "the print size is -116"},
    {"oversized old options record", [](FileHeader &h) { h.version = 330; h.options_size = 80; }, 1, false, "the options size is 80"},
    {"playback block above 576", [](FileHeader &h) { h.version = 330; h.perform_size = 578; }, 1, false, "the playback size is 578"},
    {"old playback block of 406", [](FileHeader &h) { h.version = 335; h.perform_size = 406; }, 1, true, nullptr},
    {"old playback block of 502", [](FileHeader &h) { h.version = 335; h.perform_size = 502; }, 1, true, nullptr},
    {"old playback block of 574", [](FileHeader &h) { h.version = 335; h.perform_size = 574; }, 1, true, nullptr},
};

class HeaderTableTest : public ReaderTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderTableTest, OpensOrRefusesWithItsMessage)
{
    const HeaderCase &c = GetParam();
    FileHeader h;
    // The change comes first because some rows replace the whole header, and words set earlier
    // would be lost with it.
    c.change(h);
    h.perform_word(4, 77);
    h.perform_word(300, 5); // beyond what an old oversized block keeps
    EXPECT_EQ(open(document(h, c.voices_written)), c.opens ? 1 : 0) << c.what;
    if (c.message) {
        EXPECT_TRUE(reported(c.message)) << c.what << ": " << (reports.reports.empty() ? "" : reports.reports[0].message);
    }
    // Applies to rows that open as well: anything reported there must also be at level 2.
    for (const Report &r : reports.reports)
        EXPECT_EQ(r.level, 2) << r.message;
    if (c.opens) {
        EXPECT_EQ(voice_count, c.voices_written);
        EXPECT_EQ(perform_word(4), 77);
        // Bytes beyond a block the file holds keep their defaults.
        const bool word_300_read = h.perform_size < 0 || (h.perform_size > 300 && h.perform_size <= 334);
        // A block of 70 bytes ends before byte 300, so 0 is expected. Blocks of 406, 502 and 574
        // reach past it but are larger than 334, and there the word is expected to be dropped too.
        // Rows that leave the size alone expect the 5.
        EXPECT_EQ(perform_word(300), word_300_read ? 5 : 0) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HeaderTableTest, ::testing::ValuesIn(header_cases),
                         [](const auto &info) {
                             // GoogleTest wants these names distinct and free of blanks and
                             // punctuation, so "64 voices" becomes 64_voices. Two rows differing
                             // only in punctuation would collide.
                             std::string name = info.param.what;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(ReaderTest, OldFormatIsConvertedOnlyAfterTheQuestion)
{
    FileHeader h(318);
    answers = {2}; // Cancel
    EXPECT_EQ(open(document(h)), 0);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("This piece has an old file format.  Convert it to the new format?"), std::string::npos);
    // Cleared here so that the 1 found below stems from this open: a converted piece counts as
    // changed.
    OrlanDirty = 0;
    EXPECT_EQ(open(document(h)), 1);
    EXPECT_EQ(OrlanDirty, 1);
}

// Margins and top spaces were points before 319: they are read as tenths,
// ten times as large, from 318 and before only.
TEST_F(ReaderTest, MarginsOfFilesBefore319AreScaledOnce)
{
    // For 318 the stored 5 and 7 come back as 50 and 70, for 319 unchanged. The versions lie on
    // either side of the switch, so a comparison that is off by one shows.
    for (const auto &[version, scale] : {std::pair{318, 10}, std::pair{319, 1}}) {
        FileHeader h(version);
        h.option(0, OPT_LEFT_MARGIN, 5);
        h.option(0, OPT_TOP_SPACE, 7);
        ASSERT_EQ(open(document(h)), 1) << version;
        EXPECT_EQ(option_word(1, OPT_LEFT_MARGIN), 5 * scale) << version;
        EXPECT_EQ(option_word(1, OPT_TOP_SPACE), 7 * scale) << version;
    }
}

TEST_F(ReaderTest, DisplayScaleThatMakesNoUsablePageFallsBackToTen)
{
    // Header records count from 0 and contexts from 1, so record 0 is checked as context 1. Scales
    // 1 and 0 both turn into 10, while 5 is usable and stays.
    FileHeader h(340, 3);
    h.option(0, 0, 400); // 40-inch page at scale 1 would be 28,800 pixels
    h.option(0, OPT_DISPLAY_SCALE, 1);
    h.option(1, OPT_DISPLAY_SCALE, 0);
    h.option(2, OPT_DISPLAY_SCALE, 5);
    ASSERT_EQ(open(document(h)), 1);
    EXPECT_EQ(option_word(1, OPT_DISPLAY_SCALE), 10);
    EXPECT_EQ(option_word(2, OPT_DISPLAY_SCALE), 10);
    EXPECT_EQ(option_word(3, OPT_DISPLAY_SCALE), 5);
}

TEST_F(ReaderTest, ContextNamesFillingSixteenBytesAreBounded)
{
    DocumentBytes doc;
    // Must run before a voice is appended, as only then are the last 16 bytes of the document the
    // name. Of the 16 letters 15 are kept, which leaves room for the NUL.
    std::memset(&doc.bytes()[doc.bytes().size() - 16], 'A', 16); // the last name, no NUL
    doc.voice("Part");
    ASSERT_EQ(open(doc), 1);
    EXPECT_EQ(std::strlen(ncontext_name[1]), 15u);
}

TEST_F(ReaderTest, OldTuningTablesBecomeCents)
{
    // Before 329: one word per pitch class, in half cents.
    FileHeader h(328);
    // Class 3 stores 30 half cents and must give 15 cents; class 10 stores 100 and gives 50. In
    // the checks, rows 0, 1 and 6 are C, D and B, and columns 2, 3 and 4 are flat, natural and
    // sharp.
    for (int pc = 0; pc < 12; ++pc)
        h.perform_word(PERF_PITCH_CLASS_TUNING + 2 * pc, 10 * pc);
    ASSERT_EQ(open(document(h)), 1);
    EXPECT_FLOAT_EQ(tuning_cents(0, 3), 0.0f);  // C natural: pitch class 0
    EXPECT_FLOAT_EQ(tuning_cents(1, 4), 15.0f); // D sharp: pitch class 3
    EXPECT_FLOAT_EQ(tuning_cents(6, 2), 50.0f); // B flat: pitch class 10

    // 329 and 330: the table itself, as 16-bit half cents.
    FileHeader t(330);
    // Row 2, column 5, at two bytes an entry; -30 half cents are -15 cents.
    t.perform_word(PERF_TUNING + (2 * TUNING_COLUMNS + 5) * 2, -30);
    ASSERT_EQ(open(document(t)), 1);
    EXPECT_FLOAT_EQ(tuning_cents(2, 5), -15.0f);
}

TEST_F(ReaderTest, AHeaderEndingInsideTheCountsOpensWithTheRestAtDefaults)
{
    // The file holds only the words the declared length covers, and the
    // voices right behind them.
    for (int length : {4, 6}) {
        FileHeader h;
        h.voices = 2;
        h.contexts = 2; // read only by the longer header
        DocumentBytes doc(h);
        // The length does not count the version word or itself, so the cut falls at 4 + length,
        // that is 8 or 10 bytes. The voices have to be appended after the cut.
        doc.bytes().resize(size_t(4 + length));
        // The length word is stored high byte first.
        doc.bytes()[2] = 0;
        doc.bytes()[3] = uint8_t(length);
        doc.voice("Part").voice("Part");
        free_piece();
        OrlanDirty = 0;
        reports.reports.clear();
        // An open could fail without a report, so the list is tested before its first entry is
        // used.
        ASSERT_EQ(open(doc), 1) << length << ": " << (reports.reports.empty() ? "" : reports.reports[0].message);
        EXPECT_TRUE(reports.reports.empty()) << length << ": " << reports.reports[0].message;
        EXPECT_EQ(voice_count, 2);
        EXPECT_EQ(saved_page, 1);
        EXPECT_EQ(context_count, length == 6 ? 2 : 1) << length;
        EXPECT_EQ(current_context, 1);
        // The cut removed the options from the file, so 76 can only be the default width.
        EXPECT_EQ(option_word(1, OPT_PAGE_WIDTH), 76);
        // Saving writes the whole header again.
        EXPECT_EQ(OrlanDirty, 1);
    }
}

TEST_F(ReaderTest, TuningOffsetsBeyondTheDialogsRangeAreKeptInIt)
{
    FileHeader h;
    const float huge = 3e38f, nan = std::nanf("");
    // Stores a 32-bit float as two words, upper half first. For -12.5 the bits are 0xC1480000, so
    // 0xC148 goes to at and 0 to at + 2. An entry takes four bytes here, against two in version
    // 330.
    auto put = [&](int row, int column, float cents) {
        uint32_t bits;
        std::memcpy(&bits, &cents, 4);
        const int at = PERF_TUNING + (row * TUNING_COLUMNS + column) * 4;
        h.perform_word(at, int(bits >> 16));
        h.perform_word(at + 2, int(bits & 0xFFFF));
    };
    put(0, 3, huge);
    put(1, 0, -huge);
    put(2, 2, nan);
    put(3, 4, -12.5f);
    ASSERT_EQ(open(document(h)), 1);
    // Values too large end at 10000 cents on their own side, and a NaN, which compares false with
    // either limit, becomes 0. The -12.5 shows that ordinary values are left alone.
    EXPECT_FLOAT_EQ(tuning_cents(0, 3), 10000.0f);
    EXPECT_FLOAT_EQ(tuning_cents(1, 0), -10000.0f);
    EXPECT_FLOAT_EQ(tuning_cents(2, 2), 0.0f);
    EXPECT_FLOAT_EQ(tuning_cents(3, 4), -12.5f);
}

TEST_F(ReaderTest, ADamagedFileLeavesNoLengthBehindForTheNext)
{
    // If the length 2 of this refused file stayed in force, the sound document opened next would
    // be cut short as well.
    FileHeader bad;
    bad.length = 2; // ends the header after the voice count
    EXPECT_EQ(open(document(bad)), 0);
    reports.reports.clear();
    EXPECT_EQ(open(document(FileHeader{})), 1);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(ReaderTest, PrintRecordsWithAnUnusableScaleAreReset)
{
    struct Case {
        // 20 and 500 are still kept, 10 and 501 are not. The copies show that the whole record is
        // reset and not the scale alone: 7 survives with a good scale and becomes 1 with a bad
        // one.
        int scale, read_scale, read_copies;
    } cases[] = {{10, 100, 1}, {20, 20, 7}, {500, 500, 7}, {501, 100, 1}};
    for (const Case &c : cases) {
        FileHeader h(340, 2);
        // High byte first: 501 is stored as 1 and 245. The record is set once, and both contexts
        // are expected to show it.
        h.print[50] = uint8_t(c.scale >> 8); // prXInfo.iBandH
        h.print[51] = uint8_t(c.scale);
        h.print[67] = 7; // prJob.iCopies
        ASSERT_EQ(open(document(h)), 1);
        for (int context = 1; context <= 2; ++context) {
            EXPECT_EQ(print_record[context].prXInfo.iBandH, c.read_scale) << c.scale;
            EXPECT_EQ(print_record[context].prJob.iCopies, c.read_copies) << c.scale;
        }
    }
}

TEST_F(ReaderTest, HeaderWrittenReadsBackTheSame)
{
    header_defaults();
    context_count = 3;
    current_context = 2;
    voice_count = 5;
    current_page = 4;
    set_option_word(3, OPT_PAGE_WIDTH, 85);
    set_option_word(2, OPT_DISPLAY_SCALE, 20);
    set_perform_word(68, 150);
    set_tuning_cents(3, 2, -12.5f);
    print_record[2].prXInfo.iBandH = 75;
    std::strcpy(ncontext_name[3], "Violin");
    // A name of its own, so that runs side by side do not share the file.
    std::string path = std::string(::testing::TempDir()) + "header-XXXXXX";
    // mkstemp() puts the real name into path itself. The name is removed at once while the
    // descriptor keeps the file alive, so a failed assertion leaves nothing behind.
    int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    ::unlink(path.c_str());
    ASSERT_EQ(write_header(fd), 1);
    // Four bytes of version and length plus the 950 that header_length counts make 954. This seek
    // moves the offset to the end, hence the rewind before reading.
    EXPECT_EQ(lseek(fd, 0, SEEK_END), 354 + 200 * 3);
    lseek(fd, 0, SEEK_SET);
    // Wipes the values set above; without it, a read that did nothing would still pass.
    header_defaults();
    ASSERT_EQ(read_header(fd), 1);
    ::close(fd);
    EXPECT_EQ(context_count, 3);
    EXPECT_EQ(current_context, 2);
    EXPECT_EQ(voice_count, 5);
    // The page written from current_page comes back in saved_page.
    EXPECT_EQ(saved_page, 4);
    EXPECT_EQ(header_length, 350 + 200 * 3);
    EXPECT_EQ(option_word(3, OPT_PAGE_WIDTH), 85);
    EXPECT_EQ(option_word(2, OPT_DISPLAY_SCALE), 20);
    // Not set by this test: the value comes from header_defaults().
    EXPECT_FLOAT_EQ(option_real(1, OPT_REAL_14), 0.7f);
    EXPECT_EQ(perform_word(68), 150);
    EXPECT_FLOAT_EQ(tuning_cents(3, 2), -12.5f);
    EXPECT_EQ(print_record[2].prXInfo.iBandH, 75);
    EXPECT_STREQ(ncontext_name[3], "Violin");
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(ReaderTest, HeaderWithoutContextsIsRefusedNotWritten)
{
    header_defaults();
    context_count = 0;
    std::string path = std::string(::testing::TempDir()) + "header-XXXXXX";
    int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    ::unlink(path.c_str());
    EXPECT_EQ(write_header(fd), 0);
    ::close(fd);
    EXPECT_TRUE(reports.contains("no notation contexts"));
    // context_count is global, so the 0 must not reach the next test.
    header_defaults();
}

} // namespace
