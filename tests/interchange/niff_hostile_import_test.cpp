// Files that lie: counts, offsets, codes and lengths out of range, and a
// small file cut at every byte. Each imports what it can with a message or
// is refused, and never reads or writes outside what it owns.
#include "niff_fixture.h"
#include "niff_import_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/resource.h>
#include <unistd.h>

#include "documents/header.h"
#include "documents/piece_lifecycle.h"
#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "engine/system_drawing.h"
#include "files.nif/niffio_writer.h"
#include "interchange/niff_import.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/view_state.h"
#include "shell/views.h"
#include "toolbox/files.h"
#include "support/dialog_driver.h"
#include "support/internal_reports.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"

namespace {

class NiffHostileTest : public NiffImportFixture {
protected:
    // Reads the bytes into a piece as after OK in the options dialog,
    // without a window: the piece is given back at once.
    int16_t read_only(const std::vector<uint8_t> &bytes)
    {
        write_niff_file(bytes);
        read_header(NO_FILE);
        niff_read_hit_end = false;
        if (FSpOpenDF(&niff_file_spec, fsRdPerm, &niff_file_ref) != noErr)
            return -1;
        const int16_t result = read_niff_file();
        FSClose(niff_file_ref);
        niff_file_ref = -1;
        for (Node &n : piece_start) {
            if (n)
                destroy_Orlan_list(n);
            n = NIL;
        }
        voice_count = 0;
        return result;
    }
    // Imports the bytes into a new window and pages through what was
    // built: every page formatted and drawn, as Next Page shows it; then
    // check looks at the piece before the window closes.
    int16_t import(const std::vector<uint8_t> &bytes, const std::function<void()> &check = {})
    {
        write_niff_file(bytes);
        const bool dialog_opens = bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFX");
        const int16_t result = open_niff(dialog_opens ? std::vector<int16_t>{1} : std::vector<int16_t>{});
        if (result == 1) {
            count_pages();
            for (int16_t page = 1; page <= page_count; ++page) {
                oldpage = -500;
                EXPECT_EQ(format_page(page, 0), 1) << "page " << page;
                if (offscreen_port.image)
                    plot_GE_list(0, 0, page_pixels.width, page_pixels.height, PLOT_SCREEN);
            }
            if (check)
                check();
        }
        close_all_views_unsaved();
        return result;
    }
};

// A staff with one note and the item under test written by extra().
std::vector<uint8_t> one_note_with(const NiffLayout &layout, const std::function<void()> &extra)
{
    return write_niff(layout, [&] {
        niff_one_staff([&] {
            niff_measure(0, 1);
            NIFFIOchunkTimeSignature(4, 4);
            niff_event(0, 1);
            niff_note(4, noteshapeWhole, {1, 1});
            extra();
            niff_event(1, 2);
            niff_note(4, noteshapeHalf, {1, 2});
        });
    });
}

// Two measures of four quarters on a staff (pages and staves from 0), the
// piece's time signature in the first, and the measure that closes them.
void two_measures_of_quarters(int page, int staff)
{
    for (SHORT bar = 0; bar < 2; ++bar) {
        niff_measure(SHORT(2 * page + bar), 1);
        if (page == 0 && bar == 0)
            NIFFIOchunkTimeSignature(4, 4);
        for (SHORT beat = 0; beat < 4; ++beat) {
            niff_event(beat, 4);
            niff_note(SIGNEDBYTE(4 - 6 * staff + beat));
        }
    }
    niff_measure(SHORT(2 * page + 2), 1);
}

// Three pages of a system of two staves, four quarters a measure, two
// measures a system; the staff named by relabelled (page and staff from 0)
// is written as a system list, as a file whose list type was damaged. The
// last page may leave out its second staff, and the second staff of
// empty_page may hold nothing.
std::vector<uint8_t> three_pages_of_two_staves(int relabelled_page, int relabelled_staff, int last_staves = 2,
                                               int empty_page = -1)
{
    return write_niff({}, [&] {
        for (int page = 0; page < 3; ++page) {
            NIFFIOStartPage();
            NIFFIOStartSystem();
            for (int staff = 0; staff < (page == 2 ? last_staves : 2); ++staff) {
                const bool damaged = page == relabelled_page && staff == relabelled_staff;
                damaged ? NIFFIOStartSystem() : NIFFIOStartStaff();
                if (!(page == empty_page && staff == 1))
                    two_measures_of_quarters(page, staff);
                damaged ? NIFFIOEndSystem() : NIFFIOEndStaff();
            }
            NIFFIOEndSystem();
            NIFFIOEndPage();
        }
    });
}

// A flute above a piano's two staves, braced, in two systems of one page;
// the second system holds the flute's staff alone, so that the piano's
// staves get system starts the import inserts.
std::vector<uint8_t> braced_part_left_out_of_a_system()
{
    NiffLayout layout;
    layout.strings = {"Flute", "Piano"};
    layout.parts = {0, 1};
    layout.part_staves = {1, 2};
    return write_niff(layout, [] {
        NIFFIOStartPage();
        for (SHORT system = 0; system < 2; ++system) {
            NIFFIOStartSystem();
            for (SIGNEDBYTE staff = 0; staff < (system == 0 ? 3 : 1); ++staff) {
                NIFFIOStartStaff();
                niff_measure(system, 1);
                if (system == 0)
                    NIFFIOchunkTimeSignature(4, 4);
                niff_event(0, 1);
                niff_note(SIGNEDBYTE(4 - 6 * staff), noteshapeWhole, {1, 1});
                NIFFIOtagPartID(staff == 0 ? 0 : 1);
                niff_measure(SHORT(system + 1), 1);
                NIFFIOEndStaff();
            }
            NIFFIOEndSystem();
        }
        NIFFIOEndPage();
    });
}

// The brace of each system start of each voice.
std::vector<std::vector<int>> braces_per_voice()
{
    std::vector<std::vector<int>> braces;
    for (int v = 0; v < voice_count; ++v) {
        braces.emplace_back();
        for (Node n = piece_start[v]; n && !(kind(n) == ENDSYST && xendpiece(n)); n = next(n))
            if (kind(n) == ENDSYST) {
                int16_t bracket = 0, brace = 0;
                get_bracket(n, &bracket, &brace);
                braces.back().push_back(brace);
            }
    }
    return braces;
}

// The notes (rests left out) of each voice of the piece.
std::vector<int> notes_per_voice()
{
    std::vector<int> counts;
    for (int v = 0; v < voice_count; ++v) {
        int notes = 0;
        for (Node n = piece_start[v]; n; n = next(n))
            notes += kind(n) == NOTE && !xrest(n);
        counts.push_back(notes);
    }
    return counts;
}

// A file whose last chunk of the given id is given the id 01 02 ff 00 and
// a length that reaches past the list that holds it.
std::vector<uint8_t> chunk_of_unprintable_id(std::vector<uint8_t> bytes, const std::string &id)
{
    const uint8_t damaged[] = {1, 2, 0xff, 0, 0x7f, 0xff, 0xff, 0xf0};
    const auto at = std::find_end(bytes.begin(), bytes.end(), id.begin(), id.end());
    if (bytes.end() - at >= long(sizeof damaged))
        std::copy(std::begin(damaged), std::end(damaged), at);
    return bytes;
}

// Page 1 of two staves, page 2 of one staff list of a type no reader knows,
// an empty system list between the pages and page 3 of one staff: the
// notes of page 2 go on no staff of its own.
std::vector<uint8_t> page_two_of_an_unknown_staff()
{
    std::vector<uint8_t> bytes = write_niff({}, [&] {
        for (int page = 0; page < 3; ++page) {
            if (page == 2) {
                NIFFIOStartSystem();
                NIFFIOEndSystem();
            }
            NIFFIOStartPage();
            NIFFIOStartSystem();
            for (int staff = 0; staff < (page == 0 ? 2 : 1); ++staff) {
                NIFFIOStartStaff();
                two_measures_of_quarters(page, staff);
                NIFFIOEndStaff();
            }
            NIFFIOEndSystem();
            NIFFIOEndPage();
        }
    });
    const std::string staff = "staf";
    auto at = bytes.begin();
    for (int seen = 0; seen < 3 && at != bytes.end(); ++seen)
        at = std::search(seen ? at + 1 : at, bytes.end(), staff.begin(), staff.end());
    if (at != bytes.end())
        at[3] = 0;
    return bytes;
}

// Notes after the last staff of a system, between systems and after the
// last page, one of them naming a part.
std::vector<uint8_t> notation_outside_staves()
{
    NiffLayout layout;
    layout.strings = {"Flute"};
    layout.parts = {0};
    auto stray_note = [] {
        niff_event(1, 4);
        niff_note(3);
        NIFFIOtagPartID(0);
    };
    return write_niff(layout, [&] {
        start_staff_with_a_whole_note();
        NIFFIOEndStaff();
        stray_note();
        NIFFIOEndSystem();
        stray_note();
        NIFFIOEndPage();
        stray_note();
    });
}

// Slice times at the top of what a file can say: a measure and an event in
// it, each 32767 whole notes in.
std::vector<uint8_t> times_at_the_limit()
{
    return write_niff({}, [] {
        niff_one_staff([] {
            niff_measure(32767, 1);
            niff_event(32767, 1);
            niff_note(4);
        });
    });
}

TEST_F(NiffHostileTest, NotationOutsideTheStavesStaysWithTheStaffBefore)
{
    EXPECT_EQ(import(notation_outside_staves()), 1);
    EXPECT_TRUE(reports.contains("This NIFF file has notation outside its staves (page 1 system 1); Vorn put it "
                                 "on the staff before."));
    reports.reports.clear();
    EXPECT_EQ(import(times_at_the_limit()), 1);
    for (const Report &r : reports.reports)
        EXPECT_EQ(r.level, 2) << r.message;
}

TEST_F(NiffHostileTest, ValuesOutOfRangeAreIgnored)
{
    NiffLayout with_strings;
    with_strings.strings = {"Flute"};
    struct Case {
        const char *what;
        NiffLayout layout;
        std::function<void()> extra;
        std::function<std::vector<uint8_t>()> file = {}; // in place of the one note and extra
        std::vector<int> notes = {}; // each voice's, when it matters
        const char *said = nullptr;  // part of a message, when it matters
        std::vector<std::vector<int>> braces = {}; // of each voice's system starts, when they matter
    };
    const Case cases[] = {
        {"startTime over 0", {}, [] { niff_event(1, 0); }},
        {"tuplet over 0", {}, [] {
             NIFFIOchunkTuplet();
             NIFFIOtagTupletDesc({3, 2}, {1, 0}, tupletgrpNumOnly);
         }},
        {"tuplet of no notes", {}, [] {
             NIFFIOchunkTuplet();
             NIFFIOtagTupletDesc({-3, 2}, {1, 1}, tupletgrpNumOnly);
         }},
        {"time over 0", {}, [] { NIFFIOchunkTimeSignature(3, 0); }},
        {"negative part and voice ids", {}, [] {
             niff_note(2);
             NIFFIOtagPartID(-7);
             NIFFIOtagVoiceID(-300);
         }},
        {"part id past the table", {}, [] {
             niff_note(2);
             NIFFIOtagPartID(30000);
         }},
        {"font past the table", with_strings, [] {
             NIFFIOchunkText(niff_string_offset(0));
             NIFFIOtagFontID(999);
         }},
        {"key codes past the tables", {}, [] {
             for (SIGNEDBYTE code : {15, 127, -3, -128})
                 NIFFIOchunkKeySignature(code);
         }},
        {"a note value past the names", {}, [] {
             NIFFIOchunkStem();
             NIFFIOtagNumberOfFlags(200);
             NIFFIOchunkNotehead(noteshapeFilled, 3, {1, 4});
         }},
        {"a tremolo of a negative power", {}, [] {
             NIFFIOchunkTremolo(13, 0);
             NIFFIOtagID(5);
             NIFFIOchunkStem();
             NIFFIOchunkNotehead(noteshapeHalf, 3, {1, 2});
         }},
        {"text offsets outside the table", with_strings, [] {
             NIFFIOchunkText(-5);
             NIFFIOchunkText(6);
             NIFFIOchunkLyric(1 << 30, 200);
         }},
        {"clef and dynamics codes outside their tables", {}, [] {
             NIFFIOchunkClef(200, -100, 9);
             NIFFIOchunkDynamic(0);
             NIFFIOchunkDynamic(250);
             NIFFIOchunkArticulation(-4);
             NIFFIOchunkFingering(99);
         }},
        {"staff sizes outside 10 to 120", {}, [] {
             NIFFIOchunkStaffHeader();
             NIFFIOtagHeight(-32768);
             NIFFIOtagNumStaffLines(250);
         }},
        {"an accidental past the codes", {}, [] { NIFFIOchunkAccidental(77); }},
        // Each staff's notes stay in its own voice: 8 quarters a page.
        {"a staff list of page 2 labelled a system", {}, {}, [] { return three_pages_of_two_staves(1, 0); },
         {24, 24}},
        {"the last staff list of page 2 labelled a system", {}, {}, [] { return three_pages_of_two_staves(1, 1); },
         {24, 24}},
        // The staff read in its place brings no measure, and the next page
        // leaves that staff out: the PRINT that hides its voice there ends
        // the page before, where the voice had no staff of its own.
        {"a second staff before any measure start of its system", {}, {}, [] {
             return write_niff({}, [] {
                 NIFFIOStartPage();
                 NIFFIOStartSystem();
                 for (SIGNEDBYTE staff = 0; staff < 2; ++staff) {
                     NIFFIOStartStaff();
                     niff_event(0, 1);
                     niff_note(staff, noteshapeWhole, {1, 1});
                     NIFFIOEndStaff();
                 }
                 NIFFIOEndSystem();
                 NIFFIOEndPage();
             });
         }},
        {"an empty staff list of page 2 labelled a system, its staff left out of page 3", {}, {}, [] {
             return three_pages_of_two_staves(1, 1, 1, 1);
         }},
        {"the staff list of page 2 of an unknown type, page 3 without the second staff", {}, {},
         page_two_of_an_unknown_staff},
        // The message names the id by its bytes, not as the raw characters.
        {"a chunk of an unprintable id reaching past its list", {}, {},
         [] { return chunk_of_unprintable_id(one_note_with({}, [] {}), "note"); }, {1},
         "Chunk extends past its parent, id <0x0102ff00>"},
        // The system start the import inserts for the part's upper staff
        // keeps the brace of the system before it.
        {"a braced part left out of a system", {}, {}, braced_part_left_out_of_a_system, {2, 1, 1}, nullptr,
         {{0, 0}, {1, 1}, {0, 0}}},
    };
    for (const Case &c : cases) {
        reports.reports.clear();
        std::vector<int> notes;
        std::vector<std::vector<int>> braces;
        EXPECT_EQ(import(c.file ? c.file() : one_note_with(c.layout, c.extra), [&] {
                      notes = notes_per_voice();
                      braces = braces_per_voice();
                  }),
                  1)
            << c.what;
        if (!c.notes.empty()) {
            EXPECT_EQ(notes, c.notes) << c.what;
        }
        if (!c.braces.empty()) {
            EXPECT_EQ(braces, c.braces) << c.what;
        }
        if (c.said) {
            EXPECT_TRUE(reports.contains(c.said)) << c.what;
        }
        for (const Report &r : reports.reports)
            EXPECT_FALSE(internal_report_level(r.level)) << c.what << ": " << r.message;
    }
}

TEST_F(NiffHostileTest, AStringTableWithoutItsEndReadsToTheTableEnd)
{
    // A table whose last string has no NUL: the text ends with the table.
    auto bytes = write_niff({}, [] {
        start_staff_with_a_whole_note();
        NIFFIOchunkText(2);
        NIFFIOEndStaff();
        NIFFIOEndSystem();
        NIFFIOEndPage();
    });
    // The setup section gets a string table of four bytes and no NUL, put
    // in by hand ahead of the data section.
    std::vector<uint8_t> table = {'s', 't', 'b', 'l', 0, 0, 0, 4, 'T', 'e', 'm', 'p'};
    auto data = std::search(bytes.begin(), bytes.end(), std::begin("LIST"), std::begin("LIST") + 4);
    ASSERT_NE(data, bytes.end());
    size_t at = size_t(data - bytes.begin());
    // The first list is the setup section: grow it and the form.
    auto grow = [&](size_t size_at, uint32_t by) {
        uint32_t v = uint32_t(bytes[size_at]) << 24 | uint32_t(bytes[size_at + 1]) << 16 |
                     uint32_t(bytes[size_at + 2]) << 8 | bytes[size_at + 3];
        v += by;
        for (int i = 0; i < 4; ++i)
            bytes[size_at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    grow(4, uint32_t(table.size()));
    grow(at + 4, uint32_t(table.size()));
    bytes.insert(bytes.begin() + long(at + 12), table.begin(), table.end());
    ASSERT_EQ(import(bytes), 1);
}

TEST_F(NiffHostileTest, AFileCutAtEveryByteIsRefusedOrKeptWithAMessage)
{
    const auto whole = one_note_with({}, [] {
        NIFFIOchunkDynamic(dynmf);
        NIFFIOchunkBarline(bartypeThin, barextBetweenStaves, 1);
    });
    for (size_t size = 0; size < whole.size(); ++size) {
        reports.reports.clear();
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(size));
        const int16_t result = read_only(cut);
        bool told = false;
        for (const Report &r : reports.reports)
            told = told || r.level == 2;
        EXPECT_TRUE(told) << "cut at " << size << " of " << whole.size() << " (import " << result << ")";
    }
}

// A file whose form claims 1 GB: as a small file that says so, and as a
// sparse file of that size that holds nothing. Each is refused with a
// message, and what the import holds stays bounded by what it uses, not by
// what the file or its header claims.
TEST_F(NiffHostileTest, AClaimedGigabyteIsNeverHeldInMemory)
{
    constexpr uint32_t gigabyte = 1u << 30;
    for (bool sparse : {false, true}) {
        SCOPED_TRACE(sparse ? "sparse file of 1 GB" : "small file claiming 1 GB");
        std::vector<uint8_t> bytes = {'R', 'I', 'F', 'X', 0x40, 0, 0, 0, 'N', 'I', 'F', 'F'};
        write_niff_file(bytes);
        if (sparse) {
            ASSERT_EQ(::truncate(niff_file_spec.name, off_t(gigabyte) + 8), 0);
        }
        reports.reports.clear();
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        read_header(NO_FILE);
        niff_read_hit_end = false;
        ASSERT_EQ(FSpOpenDF(&niff_file_spec, fsRdPerm, &niff_file_ref), noErr);
        EXPECT_EQ(read_niff_file(), 0);
        FSClose(niff_file_ref);
        niff_file_ref = -1;
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes more at the peak";
        ASSERT_FALSE(reports.reports.empty());
        EXPECT_EQ(reports.reports.back().level, 2);
        EXPECT_NE(reports.reports.back().message.find("This NIFF file is damaged"), std::string::npos)
            << reports.reports.back().message;
        for (Node &n : piece_start) {
            if (n)
                destroy_Orlan_list(n);
            n = NIL;
        }
        voice_count = 0;
        std::remove(niff_file_spec.name);
    }
}

// The fuzz target starts from the files these tests import. They are
// checked against the seeds in the source tree; VORN_WRITE_NIFF_IMPORT_SEEDS
// names a folder to write them to instead.
TEST(NiffImportSeeds, FuzzSeedsAreTheTestFiles)
{
    const char *write_to = std::getenv("VORN_WRITE_NIFF_IMPORT_SEEDS");
    const char *source = std::getenv("VORN_SOURCE_DIR");
    ASSERT_TRUE(write_to || source);
    const std::filesystem::path folder =
        write_to ? std::filesystem::path(write_to) : std::filesystem::path(source) / "fuzz/corpus/niff_import_fuzz";
    if (write_to)
        std::filesystem::create_directories(folder);
    auto check = [&](const char *name, const std::vector<uint8_t> &bytes) {
        if (write_to) {
            std::ofstream(folder / name, std::ios::binary)
                .write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
            return;
        }
        std::ifstream in(folder / name, std::ios::binary);
        ASSERT_TRUE(in.good()) << name;
        const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(stored == bytes) << name << ": rewrite the seeds with VORN_WRITE_NIFF_IMPORT_SEEDS";
    };
    NiffLayout layout;
    layout.strings = {"Violin", "la"};
    layout.parts = {0, 0};
    check("marks.nif", one_note_with(layout, [] {
              NIFFIOchunkDynamic(dynsfz);
              NIFFIOchunkLyric(niff_string_offset(1), 0);
              NIFFIOchunkArticulation(artStaccato);
              NIFFIOchunkFingering(3);
          }));
    check("bars.nif", one_note_with({}, [] {
              NIFFIOchunkRepeatSign(2, 10);
              NIFFIOchunkBarline(bartypeThin, barextThruLastStaff, 1);
              NIFFIOchunkKeySignature(10);
              NIFFIOchunkClef(clefshapeFclef, 6, 0);
          }));
    // Files that once crashed the import or overflowed its times.
    check("outside-staves.nif", notation_outside_staves());
    check("times-at-the-limit.nif", times_at_the_limit());
    check("system-in-system.nif", three_pages_of_two_staves(1, 1));
    check("empty-system-in-system.nif", three_pages_of_two_staves(1, 1, 1, 1));
    check("notes.nif", one_note_with({}, [] {
              NIFFIOchunkStem();
              NIFFIOchunkBeam(0, 2);
              NIFFIOchunkTuplet();
              NIFFIOtagTupletDesc({3, 2}, {1, 8}, tupletgrpNumOnly);
              NIFFIOchunkNotehead(noteshapeFilled, 2, {1, 8});
              NIFFIOchunkAugDot();
              NIFFIOchunkTie();
              NIFFIOtagNumberOfNodes(2);
              NIFFIOchunkRest(restWhole, 4, {1, 1});
          }));
}

} // namespace
