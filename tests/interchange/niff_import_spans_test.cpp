// NIFF imports of what spans notes and systems: hairpins, slurs, and the
// staves a system leaves out.
#include "niff_fixture.h"
#include "niff_import_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "annotations/line_pieces.h"
#include "documents/piece_lifecycle.h"
#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "files.nif/niffio_writer.h"
#include "interchange/interchange_services.h"
#include "interchange/niff_import.h"
#include "model/layout_records.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/view_state.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"
#include "toolbox/files.h"

namespace {

enum : int16_t { OK_BUTTON = 1 };

class NiffSpansImport : public NiffImportFixture {
protected:
    void import(const std::vector<uint8_t> &bytes)
    {
        write_niff_file(bytes);
        ASSERT_EQ(open_niff({OK_BUTTON}), 1);
        for (const Report &r : reports.reports)
            ADD_FAILURE() << r.level << ": " << r.message;
    }
};

// A quarter note on the staff's middle line in an event slice placed at x
// (1/20 point, so x / 2 page units).
void quarter_at(SHORT quarter, SHORT x)
{
    NIFFIOchunkTimeSlice(tsEvent, {quarter, 4});
    NIFFIOtagAbsPlacement(x, 0);
    niff_note(4);
}

void hairpin(BYTE direction, SHORT id)
{
    NIFFIOchunkHairpin(direction);
    NIFFIOtagID(id);
    if (direction != 0)
        NIFFIOtagNumberOfNodes(2);
}

// A hairpin as the import leaves it: one line, where it starts seen from
// its note, its length and its opening (the end's height from the start),
// and the number of the note it stands before (0 the voice's first).
struct Piece {
    int start_x, start_y, length, end_y;
    int note;
    bool operator==(const Piece &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Piece &p)
{
    return os << "{x " << p.start_x << " y " << p.start_y << " length " << p.length << " +" << p.end_y
              << " at note " << p.note << "}";
}

std::vector<Piece> hairpins_of(int voice)
{
    std::vector<Piece> out;
    int notes = 0;
    for (Node n = piece_start[voice]; n; n = next(n)) {
        if (raw_kind(n) == NOTE)
            ++notes;
        if (raw_kind(n) != LINE)
            continue;
        EXPECT_EQ(xmetaline(n), 1u);
        EXPECT_EQ(xline_ord(n), 0u) << "no ending piece";
        EXPECT_EQ(raw_kind(next(n)), PDATA);
        out.push_back({xstartx(n), xstarty(n), xendx(n), xendy(n), notes});
    }
    return out;
}

// One line a hairpin, from its start note, as long as the distance from
// its start's slice to its end's, or, where the file places its ends (from
// their notes across, from the staff's top line down), from one placed end
// to the other, with their difference in height as its opening.
TEST_F(NiffSpansImport, HairpinsBecomeOneLineFromStartToEnd)
{
    // Quarters at 0, 200, 400 and 600 page units.
    struct Case {
        const char *what;
        std::function<void(int quarter)> marks; // hairpin chunks after each quarter
        std::vector<Piece> pieces;
    };
    const Case cases[] = {
        {"an opening hairpin over two quarters, placed by default",
         [](int q) {
             if (q == 0)
                 hairpin(1, 7);
             if (q == 2)
                 hairpin(0, 7);
         },
         {{-50, -350, 400, 25, 0}}},
        {"a closing hairpin the file places at both ends, the middle line 100 under the top",
         [](int q) {
             if (q == 1) {
                 hairpin(2, 3);
                 NIFFIOtagAbsPlacement(-40, 100);
             }
             if (q == 3) {
                 hairpin(0, 3);
                 NIFFIOtagAbsPlacement(-100, 140);
             }
         },
         {{-20, 50, 370, -20, 1}}},
        {"one closes where the next opens; an end with no start is passed over",
         [](int q) {
             if (q == 0)
                 hairpin(1, 1);
             if (q == 1) {
                 hairpin(0, 1);
                 hairpin(2, 2);
                 hairpin(0, 9);
             }
             if (q == 2)
                 hairpin(0, 2);
         },
         {{-50, -350, 200, 25, 0}, {-50, -325, 200, -25, 1}}},
        {"a hairpin that never ends keeps its default length",
         [](int q) {
             if (q == 3)
                 hairpin(1, 5);
         },
         {{-50, -350, 150, 25, 3}}},
    };
    for (const Case &c : cases) {
        auto bytes = write_niff({}, [&] {
            niff_one_staff([&] {
                niff_measure(0, 1);
                for (SHORT q = 0; q < 4; ++q) {
                    quarter_at(q, SHORT(400 * q));
                    c.marks(q);
                }
            });
        });
        import(bytes);
        EXPECT_EQ(hairpins_of(0), c.pieces) << c.what;
        close_all_views_unsaved();
    }
}

// A hairpin whose end lies in the next system has nothing to measure its
// length by there: it stays one line of the default length.
TEST_F(NiffSpansImport, HairpinIntoTheNextSystemKeepsItsDefaultLength)
{
    auto bytes = write_niff({}, [] {
        NIFFIOStartPage();
        for (SHORT system = 0; system < 2; ++system) {
            NIFFIOStartSystem();
            NIFFIOStartStaff();
            niff_measure(system, 1);
            niff_event(0, 1);
            NIFFIOtagAbsPlacement(300, 0);
            niff_note(4, noteshapeWhole, {1, 1});
            hairpin(system == 0 ? 1 : 0, 4);
            niff_measure(SHORT(system + 1), 1);
            NIFFIOEndStaff();
            NIFFIOEndSystem();
        }
        NIFFIOEndPage();
    });
    import(bytes);
    EXPECT_EQ(hairpins_of(0), (std::vector<Piece>{{-50, -350, 150, 25, 0}})) << "its length is not measured";
}

// A staff of two stem layers becomes two voices: the hairpin, with no NIFF
// id, goes with the layer on its side of the staff (below, by its offset,
// the stem-down one) and not with both.
TEST_F(NiffSpansImport, HairpinStaysWithOneLayerWhenTheStaffSplits)
{
    auto stemmed = [](BYTE vertical, SIGNEDBYTE step, BYTE shape, RATIONAL duration) {
        NIFFIOchunkStem();
        NIFFIOtagLogicalPlacement(logplaceHDefault, vertical, logplaceProxDefault);
        NIFFIOchunkNotehead(shape, step, duration);
    };
    auto bytes = write_niff({}, [&] {
        niff_one_staff([&] {
            niff_measure(0, 1);
            NIFFIOchunkTimeSignature(4, 4);
            niff_event(0, 4);
            stemmed(logplaceVAbove, 4, noteshapeFilled, {1, 4});
            stemmed(logplaceVBelow, 0, noteshapeHalf, {1, 2});
            hairpin(1, 2);
            niff_event(1, 4);
            stemmed(logplaceVAbove, 5, noteshapeFilled, {1, 4});
            niff_event(2, 4);
            stemmed(logplaceVAbove, 4, noteshapeHalf, {1, 2});
            stemmed(logplaceVBelow, 0, noteshapeHalf, {1, 2});
            hairpin(0, 2);
            niff_measure(1, 1);
        });
    });
    import(bytes);
    ASSERT_EQ(voice_count, 2);
    EXPECT_EQ(hairpins_of(0), std::vector<Piece>{}) << "the stem-up voice";
    EXPECT_EQ(hairpins_of(1), (std::vector<Piece>{{-50, -350, 150, 25, 0}}));
}

// Slurs: a start, the piece that carries it past the system's end and the
// piece that takes it up in the next system, then its end. Every stem
// points up, so every chord is settled to either direction, the staff's
// last one too.
TEST_F(NiffSpansImport, SlurCarriesOverTheSystemBreak)
{
    auto slur = [](SHORT id, int kind) {
        NIFFIOchunkSlur();
        NIFFIOtagID(id);
        if (kind == 1)
            NIFFIOtagNumberOfNodes(2);
        if (kind == 2)
            NIFFIOtagMultiNodeEndOfSyst();
        if (kind == 3)
            NIFFIOtagMultiNodeStartOfSyst();
    };
    auto up_quarter = [](SHORT quarter) {
        niff_event(quarter, 4);
        NIFFIOchunkStem();
        NIFFIOtagLogicalPlacement(logplaceHDefault, logplaceVAbove, logplaceProxDefault);
        NIFFIOchunkNotehead(noteshapeFilled, 4, {1, 4});
    };
    auto bytes = write_niff({}, [&] {
        NIFFIOStartPage();
        NIFFIOStartSystem();
        NIFFIOStartStaff();
        niff_measure(0, 1);
        for (SHORT q = 0; q < 4; ++q) {
            up_quarter(q);
            if (q == 1)
                slur(6, 1);
        }
        niff_measure(1, 1);
        slur(6, 2);
        NIFFIOEndStaff();
        NIFFIOEndSystem();
        NIFFIOStartSystem();
        NIFFIOStartStaff();
        niff_measure(1, 1);
        up_quarter(0);
        slur(6, 3);
        up_quarter(1);
        slur(6, 0);
        up_quarter(2);
        up_quarter(3);
        niff_measure(2, 1);
        NIFFIOEndStaff();
        NIFFIOEndSystem();
        NIFFIOEndPage();
    });
    import(bytes);
    ASSERT_EQ(voice_count, 1) << "no stem layer to split";
    std::vector<int> slurred, layers;
    for (Node n = piece_start[0]; n; n = next(n))
        if (raw_kind(n) == NOTE) {
            slurred.push_back(int(xslur(n)));
            layers.push_back(int(xdir(n)));
        }
    EXPECT_EQ(slurred, (std::vector<int>{0, 3, 3, 3, 3, 0, 0, 0}));
    EXPECT_EQ(layers, std::vector<int>(8, 3));
}

// Two staves, of which the second system has only the first: the second
// staff's voice takes that system's measures as rests on no staff, and
// comes back on its staff in the third system.
TEST_F(NiffSpansImport, StaffLeftOutOfASystemIsFilledWithRests)
{
    auto bytes = write_niff({}, [] {
        NIFFIOStartPage();
        for (SHORT system = 0; system < 3; ++system) {
            NIFFIOStartSystem();
            for (SHORT staff = 0; staff < (system == 1 ? 1 : 2); ++staff) {
                NIFFIOStartStaff();
                niff_measure(system, 1);
                if (system == 0 && staff == 1)
                    NIFFIOchunkClef(clefshapeFclef, 6, clefoctNoNumber);
                niff_event(0, 2);
                niff_note(SIGNEDBYTE(4 + staff), noteshapeHalf, {1, 2});
                niff_event(1, 2);
                niff_note(SIGNEDBYTE(4 + staff), noteshapeHalf, {1, 2});
                niff_measure(SHORT(system + 1), 1);
                NIFFIOEndStaff();
            }
            NIFFIOEndSystem();
        }
        NIFFIOEndPage();
    });
    import(bytes);
    ASSERT_EQ(voice_count, 2);
    EXPECT_EQ(voice_dump(0), "| VUnnamedPart P0 C0 K0/0 n2:41 n2:41 B | K0/0 n2:41 n2:41 B | K0/0 n2:41 n2:41 B |");
    // The hiding PRINT ends the first system: a system takes the PRINT in
    // force where the one before ends.
    EXPECT_EQ(voice_dump(1), "| VUnnamedPart P1 C1 K0/0 n2:30 n2:30 B P-1 | K0/0 r1 B | K0/0 P1 n2:30 n2:30 B |");
}

// A piece in 3/4, two measures a system, whose staves begin in different
// systems. A staff's first system opens with its clef, the key of two
// sharps (the first staff's also with the time) and a whole rest, which
// the time in force turns into three quarter rests; all its other measures
// hold three quarters. Staff k writes its notes on step 4 + k.
struct LateSystem {
    bool new_page;
    SHORT staves;
};

void late_staff_measure(SHORT staff, bool first)
{
    if (first) {
        niff_event(0, 4);
        NIFFIOchunkRest(restWhole, 4, {3, 4});
        return;
    }
    for (SHORT q = 0; q < 3; ++q) {
        niff_event(q, 4);
        niff_note(SIGNEDBYTE(4 + staff));
    }
}

std::vector<uint8_t> late_staff_file(const std::vector<LateSystem> &systems)
{
    return write_niff({}, [&] {
        SHORT staves_before = 0;
        for (size_t s = 0; s < systems.size(); ++s) {
            if (systems[s].new_page) {
                if (s > 0)
                    NIFFIOEndPage();
                NIFFIOStartPage();
            }
            NIFFIOStartSystem();
            for (SHORT staff = 0; staff < systems[s].staves; ++staff) {
                const bool first = staff >= staves_before;
                NIFFIOStartStaff();
                const SHORT measure = SHORT(2 * s);
                niff_measure(SHORT(3 * measure), 4);
                if (first) {
                    static const BYTE shapes[] = {clefshapeGclef, clefshapeFclef, clefshapeGclef};
                    static const SIGNEDBYTE steps[] = {2, 6, 2};
                    NIFFIOchunkClef(shapes[staff % 3], steps[staff % 3], clefoctNoNumber);
                    NIFFIOchunkKeySignature(2);
                    if (staff == 0)
                        NIFFIOchunkTimeSignature(3, 4);
                }
                late_staff_measure(staff, first && staff > 0);
                niff_measure(SHORT(3 * (measure + 1)), 4);
                late_staff_measure(staff, false);
                niff_measure(SHORT(3 * (measure + 2)), 4);
                NIFFIOEndStaff();
            }
            staves_before = std::max(staves_before, systems[s].staves);
            NIFFIOEndSystem();
        }
        NIFFIOEndPage();
    });
}

// The BARs of each system of a voice.
std::vector<int> bars_per_system(int voice)
{
    std::vector<int> bars;
    for (Node n = piece_start[voice]; n; n = next(n)) {
        if (raw_kind(n) == ENDSYST && !xendpiece(n))
            bars.push_back(0);
        else if (raw_kind(n) == BAR)
            ++bars.back();
    }
    return bars;
}

// The staves of each system of a page, as the formatter lays it out.
std::vector<int> staves_per_system(int16_t page)
{
    std::vector<int> staves;
    if (format_page(page, 0) != 1)
        return staves;
    for (int16_t k = 0; k < pstaves; ++k) {
        if (k == 0 || staff_data[k].sysstart)
            staves.push_back(0);
        ++staves.back();
    }
    return staves;
}

// The voice dumps without clefs, keys, times and bar-line breaks, which an
// export writes at every system.
std::vector<std::string> music_of_voices()
{
    std::vector<std::string> dumps;
    for (int v = 0; v < voice_count; ++v) {
        std::istringstream tokens(voice_dump(v));
        std::string music, token;
        while (tokens >> token)
            if (token[0] != 'C' && token[0] != 'K' && token[0] != 'T' && token != "S")
                music += (music.empty() ? "" : " ") + token;
        dumps.push_back(music);
    }
    return dumps;
}

// A staff the file first shows in a later system: its voice takes the
// earlier systems' measures as rests on no staff (one rest a measure, the
// bars in line with the staff above), shows from its first system on with
// its own clef and the key and time in force, and goes on as any staff.
TEST_F(NiffSpansImport, StaffFirstShownInALaterSystemTakesTheEarlierMeasuresAsRests)
{
    struct Case {
        const char *what;
        std::vector<LateSystem> systems;
        std::vector<std::string> dumps;
        std::vector<std::vector<int>> staves_per_page;
    };
    const std::string treble = "n3:41 n3:41 n3:41 B ", bass = "n3:30 n3:30 n3:30 B ";
    const std::string first_voice = "| VUnnamedPart P0 C0 K2/2 T3/4 " + treble + treble;
    const Case cases[] = {
        {"the second staff from the second system",
         {{true, 1}, {false, 2}, {false, 2}},
         {first_voice + "| " + treble + treble + "| " + treble + treble + "|",
          "| VPart2 P-1 C1 K2/2 T3/4 r3 r2 B r3 r2 B | C1 K2/2 P1 r2 B " + bass + "| " + bass + bass + "|"},
         {{1, 2, 2}}},
        {"the second staff from the third system, the first of page 2",
         {{true, 1}, {false, 1}, {true, 2}},
         {first_voice + "| " + treble + treble + "| " + treble + treble + "|",
          "| VPart2 P-1 C1 K2/2 T3/4 r3 r2 B r3 r2 B | r3 r2 B r3 r2 B | C1 K2/2 P1 r2 B " + bass + "|"},
         {{1, 1}, {2}}},
        // The third staff's voice copies the second's, rests and all; its own
        // clef is the treble clef the file gives.
        {"one staff more in each system",
         {{true, 1}, {false, 2}, {false, 3}},
         {first_voice + "| " + treble + treble + "| " + treble + treble + "|",
          "| VPart2 P-1 C1 K2/2 T3/4 r3 r2 B r3 r2 B | C1 K2/2 P1 r2 B " + bass + "| " + bass + bass + "|",
          "| VPart3 P-1 C1 K2/2 T3/4 r3 r2 B r3 r2 B | C1 K2/2 P-1 r2 B r3 r2 B | C0 K2/2 P2 r2 B "
          "n3:43 n3:43 n3:43 B |"},
         {{1, 2, 3}}},
    };
    for (const Case &c : cases) {
        import(late_staff_file(c.systems));
        ASSERT_EQ(voice_count, int(c.dumps.size())) << c.what;
        for (int v = 0; v < voice_count; ++v) {
            EXPECT_EQ(voice_dump(v), c.dumps[size_t(v)]) << c.what << ", voice " << v;
            EXPECT_EQ(bars_per_system(v), bars_per_system(0)) << c.what << ", voice " << v;
        }
        count_pages();
        ASSERT_EQ(page_count, int(c.staves_per_page.size())) << c.what;
        for (int16_t page = 1; page <= page_count; ++page)
            EXPECT_EQ(staves_per_system(page), c.staves_per_page[size_t(page - 1)]) << c.what << ", page " << page;
        // Written out, the staff again begins in its system, and the piece
        // reads back the same.
        const std::vector<std::string> music = music_of_voices();
        const std::vector<uint8_t> bytes = export_open_piece();
        close_all_views_unsaved();
        import(bytes);
        EXPECT_EQ(music_of_voices(), music) << c.what << ", exported and read back";
        close_all_views_unsaved();
    }
}

} // namespace
