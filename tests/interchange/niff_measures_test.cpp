// Measures and rests through NIFF. Export NIFF and Import NIFF in every
// kind of meter: a grand staff of three systems whose lower staff holds
// only rests, with a quarter and dotted rests in the upper staff's first
// measure of the first two systems and runs of rest-only measures (drawn as
// multi-measure rests) after them. And files as they were written before
// rests carried their dots and before a staff's last multi-measure rest
// was closed by a slice of its own.
#include "niff_fixture.h"
#include "niff_import_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "editing/measures.h"
#include "files.nif/niffio_writer.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"

namespace {

enum : int16_t { OK_BUTTON = 1 };

// What a round trip must keep of voice v, one token per item: at each
// system's first note the clef and key in force there ("C1 K2/2"); a clef,
// key or time signature that stands after it; each note (n) and rest (r)
// with its value and dots; each bar line with the length of the measure it
// ends, in 64ths; "|" at each system's end.
std::string measures_of(int v)
{
    std::string out;
    auto add = [&out](const std::string &token) { out += (out.empty() ? "" : " ") + token; };
    Node clef = NIL, key = NIL;
    bool system_begun = false;
    int32_t length = 0;
    for (Node n = piece_start[v]; n; n = next(n)) {
        switch (kind(n)) {
        case ENDSYST:
            if (!xstartpiece(n))
                add("|");
            system_begun = false;
            break;
        case CLEF:
            clef = n;
            if (system_begun)
                add("C" + std::to_string(xclef(n)));
            break;
        case KEYSIG:
            key = n;
            if (system_begun)
                add("K" + std::to_string(xkey(n)) + "/" + std::to_string(xkeycnt(n)));
            break;
        case TIMESIG: add("T" + std::to_string(xbpm(n)) + "/" + std::to_string(xbeat(n))); break;
        case NOTE:
            if (!system_begun) {
                add("C" + (clef ? std::to_string(xclef(clef)) : "?") + " K" +
                    (key ? std::to_string(xkey(key)) + "/" + std::to_string(xkeycnt(key)) : "?"));
                system_begun = true;
            }
            add((xrest(n) ? "r" : "n") + std::to_string(xlgval(n)) + std::string(xdots(n), '.'));
            if (xendvcd(n))
                length += durashn(n, 1);
            break;
        case BAR:
            add("B" + std::to_string(length / 1024));
            length = 0;
            break;
        default: break;
        }
    }
    return out;
}

// A measure written as "n3 r4 r3." (notes and rests by value and dots).
void measure(VoiceBuilder &v, const std::string &items, int step)
{
    std::istringstream in(items);
    for (std::string item; in >> item;) {
        const int lgval = item[1] - '0';
        item[0] == 'n' ? v.note(lgval, step) : v.rest(lgval);
        if (const size_t dots = item.find('.'); dots != std::string::npos)
            v.dots(int(item.size() - dots));
    }
    v.bar();
}

// A measure of rests as the program fills one itself.
std::string rests_filling(int beats, int beat_value)
{
    MeasureRest rests[16];
    std::string items;
    for (int i = 0, n = make_measure_rests(int16_t(beats), int16_t(beat_value), rests); i < n; ++i)
        items += (items.empty() ? "r" : " r") + std::to_string(rests[i].lgval) +
                 std::string(size_t(rests[i].dots), '.');
    return items;
}

class NiffMeasures : public NiffImportFixture {
protected:
    void import(const std::vector<uint8_t> &bytes)
    {
        reports.reports.clear();
        write_niff_file(bytes);
        ASSERT_EQ(open_niff({OK_BUTTON}), 1);
        for (const Report &r : reports.reports)
            ADD_FAILURE() << r.level << ": " << r.message;
    }
};

// Every measure comes back with its notes and rests (dotted rests dotted),
// its length and its bar line on both staves, and each system's clef and
// key at its start, in every meter: those whose numerator and denominator
// differ as those where they agree, and a multi-measure rest in each.
TEST_F(NiffMeasures, EveryMeasureComesBackWithItsLengthBarLineClefAndKey)
{
    const struct {
        int beats, beat_value;
        const char *first; // the upper staff's first measure of systems 1 and 2
    } meters[] = {
        {6, 8, "n3 r4 r3."},   {9, 8, "n3 r4 r3. r3."}, {12, 8, "n3 r4 r3. r2."}, {3, 8, "n5 r4. r4"},
        {5, 4, "n3 r3 r2."},   {2, 2, "n4 r4 r2."},     {4, 4, "n3 r2."},          {3, 4, "n4 r3. r3"},
    };
    for (const auto &m : meters) {
        SCOPED_TRACE(testing::Message() << m.beats << "/" << m.beat_value);
        ASSERT_EQ(open_new_piece_window(), 1);
        for (int v = 0; v < voice_count; ++v)
            removevc_list(piece_start[v], NIL);
        PieceBuilder piece;
        VoiceBuilder &upper = piece.voice("Piano", 0);
        VoiceBuilder &lower = piece.voice("Piano", 1);
        for (int v = 0; v < 2; ++v) {
            Node print = findnext(PRINT, piece[v].head());
            set_xpartstaff(print, uint32_t(v));
            set_xpartstaves(print, 2);
            set_xfirst_brace(print, v == 0 ? 1 : 0);
        }
        const std::string rests = rests_filling(m.beats, m.beat_value);
        for (VoiceBuilder *v : {&upper, &lower}) {
            v->clef(v == &upper ? TREBLE_CLEF : BASS_CLEF);
            v->key({10, 7}).with([](Node k) { set_xkey(k, 2); });
            v->time(m.beats, m.beat_value);
            for (int system = 0; system < 3; ++system) {
                for (int bar = 0; bar < 4; ++bar)
                    measure(*v, v == &upper && bar == 0 && system < 2 ? m.first : rests, v == &upper ? 35 : 28);
                if (system < 2)
                    v->system();
            }
        }
        const std::vector<std::string> before = {measures_of(0), measures_of(1)};
        reports.reports.clear();
        const std::vector<uint8_t> bytes = export_open_piece();
        for (const Report &r : reports.reports)
            ADD_FAILURE() << r.level << ": " << r.message;
        close_all_views_unsaved();
        import(bytes);
        ASSERT_EQ(voice_count, 2);
        EXPECT_EQ(measures_of(0), before[0]) << "upper staff";
        EXPECT_EQ(measures_of(1), before[1]) << "lower staff";
        close_all_views_unsaved();
    }
}

// A rest's dots come from its duration, as files written before rests
// carried 'augd' chunks give them, and from 'augd' chunks, once each: a
// duration and chunks that tell the same dot give one. A rest of a whole
// measure is the rests that fill it, a chunk after it no dot of theirs.
TEST_F(NiffMeasures, RestsTakeTheirDotsFromDurationOrAugmentationDots)
{
    const struct {
        BYTE shape;
        RATIONAL duration;
        int augds;
        SHORT top, bottom; // the meter the rest fills
        const char *measure;
    } rows[] = {
        {restQuarter, {3, 8}, 0, 3, 8, "r3. B24"},
        {restQuarter, {3, 8}, 1, 3, 8, "r3. B24"},
        {restQuarter, {1, 4}, 1, 3, 8, "r3. B24"},
        {restQuarter, {7, 16}, 0, 7, 16, "r3.. B28"},
        {restHalf, {7, 8}, 2, 7, 8, "r2.. B56"},
        {restWhole, {3, 4}, 1, 6, 8, "r3. r3. B48"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.shape) << " " << row.duration.numerator << "/"
                                        << row.duration.denominator << ", " << row.augds << " augd");
        import(write_niff({}, [&] {
            niff_one_staff([&] {
                niff_measure(0, 1);
                NIFFIOchunkClef(clefshapeGclef, 2, clefoctNoNumber);
                NIFFIOchunkKeySignature(0);
                NIFFIOchunkTimeSignature(SIGNEDBYTE(row.top), BYTE(row.bottom));
                niff_event(0, 1);
                NIFFIOchunkRest(row.shape, 4, row.duration);
                for (int i = 0; i < row.augds; ++i)
                    NIFFIOchunkAugDot();
                niff_measure(row.top, row.bottom);
                NIFFIOchunkBarline(bartypeThin, barextThruLastStaff, 1);
            });
        }));
        EXPECT_EQ(measures_of(0), "T" + std::to_string(row.top) + "/" + std::to_string(row.bottom) + " C0 K0/0 " +
                                      row.measure + " |");
        close_all_views_unsaved();
    }
}

// A staff whose system ends in a multi-measure rest with no slice after it
// (as exports wrote a rest-only staff) ends its measure there: the next
// system begins with the staff's clef and key, and it has as many bar
// lines as the staff above.
TEST_F(NiffMeasures, AStaffEndingInAMultiMeasureRestEndsItsMeasureWithTheSystem)
{
    auto begin_staff = [](SHORT measure, bool upper) {
        NIFFIOStartStaff();
        niff_measure(measure, 1);
        NIFFIOchunkClef(upper ? clefshapeGclef : clefshapeFclef, upper ? 2 : 6, clefoctNoNumber);
        NIFFIOchunkKeySignature(2);
        if (measure == 0)
            NIFFIOchunkTimeSignature(4, 4);
    };
    // A whole note in each of the measures from..to-1, each measure closed
    // by the slice of the next.
    auto notes = [&](SHORT from, SHORT to) {
        begin_staff(from, true);
        for (SHORT m = from; m < to; ++m) {
            niff_event(0, 1);
            niff_note(4, noteshapeWhole, {1, 1});
            niff_measure(SHORT(m + 1), 1);
            NIFFIOchunkBarline(bartypeThin, barextThruSpace, 1);
        }
        NIFFIOEndStaff();
    };
    // One rest for the measures from `from` on, and no slice after it.
    auto rest = [&](SHORT from, SHORT measures) {
        begin_staff(from, false);
        niff_event(0, 1);
        NIFFIOchunkRest(measures > 1 ? restMultHzBar : restWhole, 4, {1, 1});
        if (measures > 1)
            NIFFIOtagRestNumeral(measures);
        NIFFIOEndStaff();
    };
    import(write_niff({}, [&] {
        NIFFIOStartPage();
        NIFFIOStartSystem();
        notes(0, 2);
        rest(0, 2);
        NIFFIOEndSystem();
        NIFFIOStartSystem();
        notes(2, 3);
        rest(2, 1);
        NIFFIOEndSystem();
        NIFFIOEndPage();
    }));
    ASSERT_EQ(voice_count, 2);
    EXPECT_EQ(measures_of(0), "T4/4 C0 K2/2 n1 B64 n1 B64 | C0 K2/2 n1 B64 |");
    EXPECT_EQ(measures_of(1), "T4/4 C1 K2/2 r1 B64 r1 B64 | C1 K2/2 r1 B64 |");
}

} // namespace
