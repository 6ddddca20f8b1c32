// The EPS rewrite: bounding box, the 32-byte header and the TIFF preview,
// byte by byte; and a failing rewrite leaving the target as it was.
#include "toolbox/eps_output.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "toolbox/utility.h"

namespace {

// Global because the message sink is a plain function pointer with nowhere to keep state; SetUp
// empties it for each test.
std::vector<std::string> messages;
void keep_message(const char *, const char *text)
{
    messages.emplace_back(text);
}

// Reads four bytes with the lowest first by starting at the highest: 28 00 00 00 gives 40. The
// cast to uint8_t keeps a byte above 7F from being sign-extended into the bits already gathered.
uint32_t u32(const QByteArray &b, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}
uint16_t u16(const QByteArray &b, int at)
{
    return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}

class EpsOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages.clear();
        // The message sink and the rename function are globals that tests replace, so both are
        // saved here and put back in TearDown.
        saved_sink = output_msg_sink;
        output_msg_sink = keep_message;
        saved_rename = eps_rename;
        driver = dir.filePath("driver.ps").toStdString();
        target = dir.filePath("out.eps").toStdString();
        write(driver, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 612 792\n0 0 moveto\n%%EOF\n");
    }
    void TearDown() override
    {
        output_msg_sink = saved_sink;
        eps_rename = saved_rename;
    }
    static void write(const std::string &path, const QByteArray &bytes)
    {
        // The file is closed when f goes out of scope, so the bytes are on disk for whatever reads
        // the path next.
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const std::string &path)
    {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A fresh directory for each test, removed with its contents when the fixture is destroyed.
    QTemporaryDir dir;
    std::string driver, target;
    OutputMsgSink saved_sink = nullptr;
    int (*saved_rename)(const char *, const char *) = nullptr;
};

TEST_F(EpsOutput, BoundingBoxKeepsTheUpperLeftCornerAndTakesTheSelectionsScaledSize)
{
    // The left and top edges come from the original box; the selection gives only its size. At 200
    // percent, 100 x 50 becomes 200 x 100, so the right edge is 18 + 200 = 218 and the bottom 756
    // - 100 = 656. Fractions are dropped: 33 at 50 percent is 16. A line without four numbers
    // gives an empty result.
    struct Case {
        const char *line;
        Rect selection;
        int16_t scale;
        const char *want;
    } cases[] = {
        {"%%BoundingBox: 0 0 612 792\n", {20, 30, 120, 90}, 100, "%%BoundingBox: 0 732 100 792\n"},
        {"%%BoundingBox: 18 36 594 756\n", {0, 0, 100, 50}, 200, "%%BoundingBox: 18 656 218 756\n"},
        {"%%BoundingBox: 0 0 612 792\n", {0, 0, 33, 33}, 50, "%%BoundingBox: 0 776 16 792\n"},
        {"%%BoundingBox: (atend)\n", {0, 0, 10, 10}, 100, ""},
        {"%%BoundingBox: 1 2 3\n", {0, 0, 10, 10}, 100, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(eps_bounding_box_line(c.line, c.selection, c.scale), QByteArray(c.want)) << c.line;
}

TEST_F(EpsOutput, TiffPreviewIsLaidOutByteByByte)
{
    // 10 x 3 pixels at (2, 1) of the image: ink in the first column of the
    // first row and the last column of the last row.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(2, 1, qRgb(0, 0, 0));
    image.setPixel(11, 3, qRgb(200, 200, 200)); // any colour but white is ink
    image.setPixel(12, 3, qRgb(0, 0, 0));       // outside the selection
    // Right and bottom are exclusive: columns 2 to 11 and rows 1 to 3 are taken.
    const QByteArray t = eps_tiff_preview(image, {2, 1, 12, 4}, 100);
    const uint32_t R = 2, S = 2; // (10 + 7) / 8 bytes a row, 3 / 2 + 1 rows
    // The fixed part is 40 bytes of header and values, 2 for the entry count, 13 entries of 12
    // bytes and 4 for the link to a next directory: 40 + 2 + 156 + 4 = 202. The pixels follow.
    ASSERT_EQ(t.size(), int(202 + 3 * R));
    EXPECT_EQ(t.left(4), QByteArray("II\x2A\0", 4));
    EXPECT_EQ(u32(t, 4), 40u);
    // The resolution is a fraction, 7200 / 100 = 72 to the inch, stored once for each direction.
    EXPECT_EQ(u32(t, 8), 7200u);
    EXPECT_EQ(u32(t, 12), 100u);
    EXPECT_EQ(u32(t, 16), 7200u);
    EXPECT_EQ(u32(t, 20), 100u);
    // The two strips start at 202 and 206 and hold 4 and 2 bytes: two rows, then the one left
    // over.
    EXPECT_EQ(u32(t, 24), 202u);
    EXPECT_EQ(u32(t, 28), 202 + S * R);
    EXPECT_EQ(u32(t, 32), S * R);
    EXPECT_EQ(u32(t, 36), (3 - S) * R);
    EXPECT_EQ(u16(t, 40), 13);
    // A value longer than four bytes does not fit in its entry, so the entry holds its offset
    // instead: 24 and 32 for the strip tables, 8 and 16 for the resolutions checked above.
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    } entries[] = {{254, 4, 1, 0},  {256, 4, 1, 10}, {257, 4, 1, 3},  {258, 3, 1, 1},  {259, 3, 1, 1},
                   {262, 3, 1, 0},  {273, 4, 2, 24}, {277, 3, 1, 1},  {278, 4, 1, S},  {279, 4, 2, 32},
                   {282, 5, 1, 8},  {283, 5, 1, 16}, {296, 3, 1, 2}};
    for (int i = 0; i < 13; ++i) {
        const int at = 42 + 12 * i;
        SCOPED_TRACE(entries[i].tag);
        EXPECT_EQ(u16(t, at), entries[i].tag);
        EXPECT_EQ(u16(t, at + 2), entries[i].type);
        EXPECT_EQ(u32(t, at + 4), entries[i].count);
        EXPECT_EQ(u32(t, at + 8), entries[i].value);
    }
    EXPECT_EQ(u32(t, 198), 0u);
    // The leftmost pixel is the highest bit. Column 0 of the first row gives 80 in its first byte,
    // and column 9 of the last row gives 40 in its second. The black pixel just outside would have
    // added 20.
    EXPECT_EQ(t.mid(202), QByteArray("\x80\x00\x00\x00\x00\x40", 6));
}

TEST_F(EpsOutput, OneRowSelectionHasAnEmptySecondStrip)
{
    QImage image(100, 5, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QByteArray t = eps_tiff_preview(image, {0, 2, 100, 3}, 100);
    // A width of 100 needs (100 + 7) / 8 = 13 bytes, and one row gives 1 / 2 + 1 = 1 row in the
    // first strip, which leaves none for the second.
    EXPECT_EQ(u32(t, 32), 13u); // one row of 13 bytes
    EXPECT_EQ(u32(t, 36), 0u);
    EXPECT_EQ(u32(t, 42 + 12 * 8 + 8), 1u); // rows per strip
    EXPECT_EQ(t.size(), 202 + 13);
}

TEST_F(EpsOutput, WithPreviewTheFileHasTheHeaderTextAndTiff)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(write_eps_file(driver.c_str(), target.c_str(), {10, 20, 110, 80}, 100, &image));
    const QByteArray f = read(target);
    const QByteArray ps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 732 100 792\n0 0 moveto\n%%EOF\n";
    // The selection is 100 x 60, so there are 60 rows of 13 bytes after the fixed 202.
    const uint32_t tiff_length = 202 + 13 * 60;
    ASSERT_EQ(f.size(), int(32 + ps.size() + tiff_length));
    EXPECT_EQ(f.left(32), eps_header(uint32_t(f.size()), tiff_length));
    EXPECT_EQ(f.left(4), QByteArray("\xC5\xD0\xD3\xC6", 4));
    EXPECT_EQ(u32(f, 4), 32u);
    // This is the length of the rewritten text, two bytes longer than the driver's because the new
    // bounding box line is longer.
    EXPECT_EQ(u32(f, 8), uint32_t(ps.size()));
    EXPECT_EQ(u32(f, 12), 0u);
    EXPECT_EQ(u32(f, 16), 0u);
    EXPECT_EQ(u32(f, 20), uint32_t(32 + ps.size()));
    EXPECT_EQ(u32(f, 24), tiff_length);
    EXPECT_EQ(u32(f, 28), 0xFFFFFFFFu);
    EXPECT_EQ(f.mid(32, ps.size()), ps);
    EXPECT_EQ(f.mid(32 + ps.size(), 4), QByteArray("II\x2A\0", 4));
    EXPECT_TRUE(messages.empty());
}

TEST_F(EpsOutput, WithoutPreviewTheFileIsThePostScriptAlone)
{
    ASSERT_TRUE(write_eps_file(driver.c_str(), target.c_str(), {0, 0, 100, 50}, 100, nullptr));
    EXPECT_EQ(read(target), QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 742 100 792\n0 0 moveto\n%%EOF\n"));
}

// An EPS file gets the mode a piece or a PDF gets: read and write for all
// less the user's umask, not the owner-only mode of its side file.
TEST_F(EpsOutput, TheFileFollowsTheUmask)
{
    struct KeptUmask {
        // umask can be read only by setting it, so this sets 0 and keeps the old value. The
        // destructor restores it even when an ASSERT leaves the test early.
        mode_t mask = ::umask(0);
        ~KeptUmask() { ::umask(mask); }
    } kept;
    // The modes expected are 0644, 0640 and 0664. From the second round on the target already
    // exists, so its earlier mode must not carry over.
    for (mode_t mask : {mode_t(022), mode_t(027), mode_t(002)}) {
        SCOPED_TRACE(mask);
        ::umask(mask);
        ASSERT_TRUE(write_eps_file(driver.c_str(), target.c_str(), {0, 0, 100, 50}, 100, nullptr));
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    }
}

TEST_F(EpsOutput, FailuresLeaveAnExistingFileAndNoSideFiles)
{
    // The last two cases give an empty selection in different ways: top equals bottom, or the left
    // edge at 300 lies beyond the 200-pixel image.
    struct Case {
        const char *what;
        QByteArray driver_text;
        Rect selection;
        bool rename_fails;
        const char *message;
    } cases[] = {
        {"rename fails", "%!PS\n%%BoundingBox: 0 0 612 792\n", {0, 0, 100, 50}, true,
         "EPS Error: Could not replace the EPS file; it is left as it was."},
        {"not PostScript", "GIF89a", {0, 0, 100, 50}, false, "EPS Error: Failed to identify original EPS file."},
        {"height 0", "%!PS\n%%BoundingBox: 0 0 612 792\n", {0, 10, 100, 10}, false,
         "EPS Error: The selection is empty; there is nothing to write."},
        {"off the page", "%!PS\n%%BoundingBox: 0 0 612 792\n", {300, 10, 400, 50}, false,
         "EPS Error: The selection is empty; there is nothing to write."},
    };
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        write(driver, c.driver_text);
        write(target, "existing");
        eps_rename = c.rename_fails ? [](const char *, const char *) { return -1; } : saved_rename;
        EXPECT_FALSE(write_eps_file(driver.c_str(), target.c_str(), c.selection, 100, &image));
        EXPECT_EQ(read(target), QByteArray("existing"));
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        // The two are driver.ps and out.eps. Hidden files are listed too, so a side file with a
        // leading dot would be counted.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "a side file was left";
    }
}

TEST_F(EpsOutput, AMissingBoundingBoxIsToldAndTheTextCopied)
{
    write(driver, "%!PS\nshowpage\n");
    // A missing box is reported but is not a failure: the call returns true and the file is
    // written.
    ASSERT_TRUE(write_eps_file(driver.c_str(), target.c_str(), {0, 0, 10, 10}, 100, nullptr));
    EXPECT_EQ(read(target), QByteArray("%!PS\nshowpage\n"));
    EXPECT_EQ(messages, std::vector<std::string>{"EPS Error: Did not find a Bounding Box."});
}

} // namespace
