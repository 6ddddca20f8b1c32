// The bundled example piece (examples/example.vrn, which ./run.sh opens)
// reads cleanly. It is made by this test's writer:
//   VORN_WRITE_EXAMPLE=1 test_shell --gtest_filter=ExamplePiece.*
// writes it into the source tree before reading it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "documents/header.h"
#include "documents/reader.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "engine/page_queries.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_table.h"
#include "params/symbol_metrics.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "support/collisions.h"
#include "support/ge_dump.h"
#include "support/head_positions.h"
#include "support/piece_builder.h"
#include "support/reader_fixture.h"
#include "toolbox/fonts.h"

namespace {

// What a note carries besides its pitch: a tie or slur to the next note
// (2 above), a staccato, a fermata.
struct Marks {
    int tie = 0, slur = 0, staccato = 0, fermata = 0;
};

// A note as the file holds it: ends its chord, stem direction unset, its
// natural not shown (the key has none), played at 90 % of its length. mod7 is
// the staff step (middle C is 35).
FileRecord note(int mod7, int midi_key, int lgval, Marks m = {})
{
    const int ticks = 131072 >> lgval;
    return FileRecord(NOTE)
        .u8(2, mod7)
        .bits(3, {{1, 0}, {1, 0}, {4, lgval}, {1, 0}, {1, 0}})
        .bits(4, {{1, 1}, {1, 0}, {2, m.tie}, {1, 0}, {1, m.staccato}, {1, 0}, {1, 0}})
        .bits(6, {{3, 3}, {1, 0}, {1, m.fermata}, {2, 3}, {1, 0}}) // natural, in force: not shown
        .u8(8, 1)
        .u8(10, 4)
        .bits(9, {{4, 0}, {2, m.slur}, {2, 0}})
        .u8(12, 64)
        .u16(14, midi_key * 256)
        .u32(16, ticks * 9 / 10)
        .u32(20, ticks);
}

FileRecord bar_line(int number)
{
    return FileRecord(BAR).u8(3, 1).bits(7, {{1, 1}, {1, 0}, {1, 0}, {1, 0}, {4, 0}}).u16(16, number);
}

DocumentBytes example_piece()
{
    constexpr int quarter = 3, half = 2;
    const Marks slurred{.slur = 2}, staccato{.staccato = 1};
    // A new piece's options: the staff stands on the page below its top
    // margin, the chords spread over the line (the note-spacing value), and
    // bars are numbered from 1 without a number before the first.
    header_defaults();
    FileHeader header;
    for (int offset = 0; offset < 68; offset += 2)
        if (offset < OPT_REAL_14 || offset >= OPT_REAL_14 + 4)
            header.option(0, offset, option_word(1, offset));
    header.option_real(0, OPT_REAL_14, option_real(1, OPT_REAL_14));
    // A new piece's playback settings (the tuning table is all zero); the
    // copy of the preferences is the writer's own.
    for (int offset = 0; offset < PERF_TUNING; offset += 2)
        header.perform_word(offset, perform_word(offset));
    DocumentBytes doc(header);
    // The staff setting is the Score's own, as in a new piece: one of
    // context 0 would stand in every notation context, so that a new context
    // held the part before any was chosen and could never lose it. Stems
    // free, five lines.
    doc.voice("Flute", {
                           FileRecord(PRINT, 1).u16(2, 0).u16(4, 3).u16(6, 5).u16(12, 50),
                           FileRecord(CLEF).u8(2, 0).u16(6, -120).u16(8, 35), // treble
                           FileRecord(KEYSIG),
                           FileRecord(TIMESIG).u16(2, 4).u16(4, 4).u16(6, 500),
                           // A slur over the first bar, staccato in the
                           // second, its last note tied over the bar line,
                           // a fermata at the end.
                           note(35, 60, quarter, slurred), note(36, 62, quarter, slurred),
                           note(37, 64, quarter, slurred), note(38, 65, quarter),
                           bar_line(1),
                           note(39, 67, quarter, staccato), note(40, 69, quarter, staccato),
                           note(41, 71, quarter, staccato), note(42, 72, quarter, {.tie = 2, .staccato = 1}),
                           bar_line(2),
                           note(42, 72, half), note(39, 67, half),
                           bar_line(3),
                           note(35, 60, 1, {.fermata = 1}),
                           bar_line(4),
                       });
    return doc;
}

} // namespace

class ExamplePiece : public ReaderTest {};

TEST_F(ExamplePiece, BundledPieceReadsCleanly)
{
    const std::string path = qEnvironmentVariable("VORN_SOURCE_DIR").toStdString() + "/examples/example.vrn";
    if (qEnvironmentVariableIsSet("VORN_WRITE_EXAMPLE")) {
        QDir().mkpath(QString::fromStdString(path).section('/', 0, -2));
        QFile out(QString::fromStdString(path));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const DocumentBytes doc = example_piece();
        const auto &bytes = doc.bytes();
        out.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    }
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path))) << path;
    // The committed file must be what the builder below writes, or a change
    // to either goes unseen by every test that formats the builder's piece.
    {
        QFile committed(QString::fromStdString(path));
        ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
        const QByteArray stored = committed.readAll();
        const DocumentBytes doc = example_piece();
        const QByteArray built(reinterpret_cast<const char *>(doc.bytes().data()), qsizetype(doc.bytes().size()));
        EXPECT_TRUE(stored == built) << "examples/example.vrn differs from the builder's piece: rewrite it with "
                                        "VORN_WRITE_EXAMPLE=1";
    }
    std::strncpy(document_spec.name, path.c_str(), sizeof document_spec.name - 1);
    ASSERT_EQ(readvorn(nullptr), 1);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(voice_count, 1);
    std::vector<int> kinds = kinds_of_voice(0);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), NOTE), 11);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), BAR), 4);

    // Formatted, every head stands where the treble clef puts its step:
    // 25 units a step, middle C 175 below the middle line.
    param_table_init(ParamTableInputs{});
    clear_layout_records();
    GE_create_head();
    count_pages();
    oldpage = -500;
    ASSERT_EQ(format_page(1, 0), 1);
    int heads = 0;
    for (Node n = piece_start[0]; n; n = next(n)) {
        if (raw_kind(n) != NOTE)
            continue;
        ASSERT_TRUE(formatter_vis_noterest(n));
        EXPECT_EQ(xhdy(next(n)), staff_data[0].ymid + 25 * xmod7(n) - 1050) << xmod7(n);
        ++heads;
    }
    EXPECT_EQ(heads, 11);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
    free_print_chain_heads();
    GE_free_head();
}

// The first piece a user hears plays as a new piece would: its playback
// settings are a new piece's.
TEST_F(ExamplePiece, BundledPieceHoldsANewPiecesPlaybackSettings)
{
    header_defaults();
    std::vector<uint8_t> new_piece(perform_struct, perform_struct + PERF_PREFERENCES);
    const std::string path = qEnvironmentVariable("VORN_SOURCE_DIR").toStdString() + "/examples/example.vrn";
    std::strncpy(document_spec.name, path.c_str(), sizeof document_spec.name - 1);
    ASSERT_EQ(readvorn(nullptr), 1);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
    for (int offset = 0; offset < PERF_TUNING; offset += 2) {
        int16_t expected;
        std::memcpy(&expected, &new_piece[size_t(offset)], 2);
        EXPECT_EQ(perform_word(offset), expected) << "playback word at " << offset;
    }
    EXPECT_TRUE(std::equal(new_piece.begin(), new_piece.end(), perform_struct)) << "the tuning table";
}

// The example's first page, formatted and plotted into the offscreen page
// the reader made, kept as a PNG; each staff line is inked at its row.
TEST_F(ExamplePiece, FirstPageIsDrawnAndPlotted)
{
    // The program's own fonts, as the program loads them at start; without
    // them heads would be drawn as letters of a text face.
    const QByteArray fonts = qgetenv("VORN_SOURCE_DIR") + "/fonts";
    const char *folders[] = {fonts.constData()};
    set_font_folders(folders, 1);
    load_fonts();
    set_font_folders(nullptr, 0);
    ASSERT_EQ(face_family(platform_fonts.vosk), "Vosk");
    const std::string path = qEnvironmentVariable("VORN_SOURCE_DIR").toStdString() + "/examples/example.vrn";
    std::strncpy(document_spec.name, path.c_str(), sizeof document_spec.name - 1);
    ASSERT_EQ(readvorn(nullptr), 1);
    param_table_init(ParamTableInputs{});
    clear_layout_records();
    GE_create_head();
    count_pages();
    oldpage = -500;
    ASSERT_EQ(format_page(1, 0), 1);
    ASSERT_TRUE(offscreen_port.image);
    // One staff: five lines, one head per note, a closing bracket of its own.
    EXPECT_EQ(ge_dump_codes({GP_STAFF_LINES}).size(), 5u);
    const std::vector<std::string> heads = ge_dump_codes({GP_NOTE_HEAD});
    EXPECT_EQ(heads.size(), 11u);
    for (const std::string &l : heads)
        EXPECT_NE(l.find(" f-1 "), std::string::npos) << "not in the music face: " << l;
    EXPECT_EQ(head_position_faults(), std::vector<std::string>{});
    EXPECT_EQ(collision_faults(), std::vector<std::string>{});
    // Spaced by duration across the line: the eight quarters of the first
    // two bars take more than a third of it, up to the first half note.
    std::vector<int> head_x;
    for (Node n = piece_start[0]; n; n = next(n))
        if (raw_kind(n) == NOTE)
            head_x.push_back(xhdx(next(n)));
    ASSERT_EQ(head_x.size(), 11u);
    EXPECT_GT(head_x[8] - head_x[0], (system_right_x(0) - system_left_x(0)) / 3);

    SetPort(&offscreen_port);
    offscreen_port.image->fill(Qt::white);
    plot_GE_list(0, 0, page_pixels.width, page_pixels.height, PLOT_SCREEN);
    const QString out = qEnvironmentVariable("VORN_TEST_OUTPUT");
    QDir().mkpath(out);
    EXPECT_TRUE(offscreen_port.image->save(out + "/example_page.png"));
    const QImage &page = *offscreen_port.image;
    int x = page_px(system_left_x(0) + 300);
    for (int i = -2; i <= 2; ++i) {
        int row = page_py(staff_data[0].ymid + i * staff_data[0].yspace);
        SCOPED_TRACE(row);
        bool inked = false;
        for (int r = row - 1; r <= row + 1; ++r)
            inked = inked || qGray(page.pixel(x, r)) < 128;
        EXPECT_TRUE(inked);
    }
    // Each stem meets its head: just inside the stem, on the head's side, at
    // the stem's head end, the head is inked.
    const std::vector<std::string> stems = ge_dump_codes({GP_STEM_DOWN, GP_STEM_UP});
    EXPECT_EQ(stems.size(), 10u); // every note but the whole note
    for (const std::string &l : stems) {
        int code, x, y1, y2;
        ASSERT_EQ(std::sscanf(l.c_str(), "line p%d %*s %*s x%d y%d x2 %*d y2 %d", &code, &x, &y1, &y2), 4) << l;
        const bool up = code == GP_STEM_UP;
        const int px = page_px(x) + (up ? -2 : 2), py = page_py(up ? std::min(y1, y2) : std::max(y1, y2));
        bool inked = false;
        for (int r = py - 1; r <= py + 1; ++r)
            inked = inked || qGray(page.pixel(px, r)) < 128;
        EXPECT_TRUE(inked) << "stem apart from its head: " << l;
    }
    SetPort(nullptr);
    free_print_chain_heads();
    GE_free_head();
}
