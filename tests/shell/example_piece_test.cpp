// The bundled example piece (examples/example.vrn, which ./run.sh opens)
// reads cleanly. It is made by this test's writer:
//   VORN_WRITE_EXAMPLE=1 test_shell --gtest_filter=ExamplePiece.*
// writes it into the source tree before reading it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <string>

#include "documents/reader.h"
#include "model/kinds.h"
#include "model/view_state.h"
#include "shell/shell_services.h"
#include "support/reader_fixture.h"

namespace {

// A note as the file holds it: ends its chord, stem direction unset, played
// at 90 % of its length. mod7 counts staff steps up from the treble staff's
// bottom line (E4).
FileRecord note(int mod7, int midi_key, int lgval)
{
    const int ticks = 131072 >> lgval;
    return FileRecord(NOTE)
        .u8(2, mod7)
        .bits(3, {{1, 0}, {1, 0}, {4, lgval}, {1, 0}, {1, 0}})
        .bits(4, {{1, 1}, {1, 0}, {2, 0}, {1, 0}, {1, 1}, {1, 0}, {1, 0}})
        .bits(6, {{3, 3}, {1, 1}, {1, 0}, {2, 3}, {1, 0}})
        .u8(8, 1)
        .u8(10, 4)
        .bits(9, {{4, 0}, {2, 2}, {2, 0}})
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
    DocumentBytes doc;
    doc.voice("Flute", {
                           FileRecord(PRINT).u16(2, 0).u8(10, 5).u16(12, 50),
                           FileRecord(CLEF).u8(2, 1).u16(6, -120).u16(8, 35),
                           FileRecord(KEYSIG),
                           FileRecord(TIMESIG).u16(2, 4).u16(4, 4).u16(6, 500),
                           note(-2, 60, quarter), note(-1, 62, quarter), note(0, 64, quarter), note(1, 65, quarter),
                           bar_line(1),
                           note(2, 67, quarter), note(3, 69, quarter), note(4, 71, quarter), note(5, 72, quarter),
                           bar_line(2),
                           note(5, 72, half), note(2, 67, half),
                           bar_line(3),
                           note(-2, 60, 1),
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
    std::strncpy(document_spec.name, path.c_str(), sizeof document_spec.name - 1);
    ASSERT_EQ(readvorn(nullptr), 1);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(voice_count, 1);
    std::vector<int> kinds = kinds_of_voice(0);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), NOTE), 11);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), BAR), 4);
}
