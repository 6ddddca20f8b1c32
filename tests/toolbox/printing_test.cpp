// The print record's defaults and validation, the job dialog's way from
// the record into the printer and back, how a job's file is compressed, and
// a job printed where the program could not keep its heap its own way.
#include "toolbox/heap_pages.h"
#include "toolbox/printing.h"
#include "toolbox/pdf_compression.h"
#include "toolbox/quickdra.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include "toolbox/globals.h"

namespace {

TEST(PrintRecord, DefaultsFillTheNamedFieldsAndKeepTheRest)
{
    TPrint record;
    std::memset(&record, 0x5A, sizeof record);
    TPrint *handle = &record;
    PrintDefault(&handle);
    struct Field {
        const char *name;
        int value, want;
    } fields[] = {
        {"iPrVersion", record.iPrVersion, 3},
        {"prInfo.iVRes", record.prInfo.iVRes, 72},
        {"prInfo.iHRes", record.prInfo.iHRes, 72},
        {"prStl.wDev", record.prStl.wDev, 839},
        {"prStl.iPageV", record.prStl.iPageV, 1320},
        {"prStl.iPageH", record.prStl.iPageH, 1020},
        {"prStl.bPort", record.prStl.bPort, 0},
        {"prStl.feed", record.prStl.feed, 2},
        {"prInfoPT.iVRes", record.prInfoPT.iVRes, 72},
        {"prInfoPT.iHRes", record.prInfoPT.iHRes, 72},
        {"prXInfo.iRowBytes", record.prXInfo.iRowBytes, 1},
        {"prXInfo.iBandV", record.prXInfo.iBandV, 0},
        {"prXInfo.iBandH", record.prXInfo.iBandH, 100},
        {"prXInfo.iDevBytes", record.prXInfo.iDevBytes, 0},
        {"prXInfo.iBands", record.prXInfo.iBands, 1},
        {"prXInfo.bPatScale", record.prXInfo.bPatScale, 0},
        {"prXInfo.bUlThick", record.prXInfo.bUlThick, 1},
        {"prXInfo.bUlOffset", record.prXInfo.bUlOffset, 1},
        {"prXInfo.bUlShadow", record.prXInfo.bUlShadow, 1},
        {"prJob.iFstPage", record.prJob.iFstPage, 1},
        {"prJob.iLstPage", record.prJob.iLstPage, 9999},
        {"prJob.iCopies", record.prJob.iCopies, 1},
        {"prJob.bJDocLoop", record.prJob.bJDocLoop, 0},
        {"prJob.fFromUsr", record.prJob.fFromUsr, 1},
        {"prJob.pIdleProc", int(record.prJob.pIdleProc), 0},
        {"prJob.pFileName", int(record.prJob.pFileName), 0},
        {"prJob.iFileVol", record.prJob.iFileVol, 0},
        {"prJob.bFileVers", record.prJob.bFileVers, 0},
        // Fields the defaults do not name keep their value.
        {"prInfo.iDev", record.prInfo.iDev, 0x5A5A},
        {"rPaper.top", record.rPaper.top, 0x5A5A},
        {"prXInfo.scan", record.prXInfo.scan, 0x5A},
        {"printX[0]", record.printX[0], 0x5A5A},
    };
    for (const Field &f : fields)
        EXPECT_EQ(f.value, f.want) << f.name;
    EXPECT_TRUE(record.prStl.wDev & 2); // portrait
}

TEST(PrintRecord, ValidateResetsAnUnusableScaleOrVersion)
{
    struct Case {
        int16_t version, scale;
        bool reset;
    } cases[] = {{3, 10, true}, {3, 20, false}, {3, 500, false}, {3, 501, true}, {3, 0, true}, {0, 100, true}};
    for (const Case &c : cases) {
        TPrint record{};
        record.iPrVersion = c.version;
        record.prXInfo.iBandH = c.scale;
        record.prJob.iCopies = 7;
        TPrint *handle = &record;
        EXPECT_EQ(PrValidate(&handle) != 0, c.reset) << c.version << " " << c.scale;
        EXPECT_EQ(record.prXInfo.iBandH, c.reset ? 100 : c.scale);
        EXPECT_EQ(record.prJob.iCopies, c.reset ? 1 : 7);
    }
}

TEST(PrintRecord, DialogPageRangeIsTheRecordsWhenUsable)
{
    struct Case {
        int16_t first, last, from, to;
    } cases[] = {{1, 9999, 1, 9999}, {2, 5, 2, 5}, {3, 3, 3, 3},   {0, 5, 1, 9999},
                 {5, 2, 1, 9999},    {1, 10000, 1, 9999}, {-1, -1, 1, 9999}};
    for (const Case &c : cases) {
        int16_t from, to;
        dialog_page_range(c.first, c.last, &from, &to);
        EXPECT_EQ(from, c.from) << c.first << ".." << c.last;
        EXPECT_EQ(to, c.to) << c.first << ".." << c.last;
    }
}

// The dialog's answers, and what it was shown.
PrintDialogRequest seen;
QPageLayout::Orientation seen_orientation;
int seen_from, seen_to;

bool answering_dialog(PrintDialogRequest &r)
{
    seen = r;
    seen_orientation = r.printer->pageLayout().orientation();
    seen_from = r.printer->fromPage();
    seen_to = r.printer->toPage();
    r.printer->setOutputFormat(QPrinter::PdfFormat);
    r.printer->setPageOrientation(QPageLayout::Landscape);
    r.printer->setPrintRange(QPrinter::PageRange);
    r.printer->setFromTo(3, 7);
    r.printer->setCopyCount(2);
    r.scale = 150;
    r.selection = true;
    return true;
}

bool cancelling_dialog(PrintDialogRequest &)
{
    return false;
}

class JobDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = print_dialog_runner;
        PrintDefault(&handle);
        G->qd.thePort = &port;
    }
    void TearDown() override
    {
        print_dialog_runner = saved;
        G->selectionRect = {0, 0, 0, 0};
        PrHoldJob(false);
        PrClose();
        G->qd.thePort = nullptr;
    }
    PrintDialogRunner saved = nullptr;
    TPrint record{};
    TPrint *handle = &record;
    GrafPort port{};
};

TEST_F(JobDialog, TheRecordGoesIntoTheDialogAndTheAnswersComeBack)
{
    record.prJob.iFstPage = 2;
    record.prJob.iLstPage = 4;
    G->selectionRect = {10, 10, 50, 40};
    print_dialog_runner = answering_dialog;
    EXPECT_EQ(PrJobDialog(&handle), Boolean(0xFF)); // the Selection choice
    EXPECT_FALSE(seen.setup);
    EXPECT_TRUE(seen.offer_selection);
    EXPECT_EQ(seen.scale, 100);
    EXPECT_EQ(seen_orientation, QPageLayout::Portrait);
    EXPECT_EQ(seen_from, 2);
    EXPECT_EQ(seen_to, 4);

    EXPECT_FALSE(record.prStl.wDev & 2);
    EXPECT_EQ(record.prXInfo.iBandH, 150);
    EXPECT_EQ(record.prJob.iFstPage, 3);
    EXPECT_EQ(record.prJob.iLstPage, 7);
    EXPECT_EQ(record.prJob.iCopies, 2);
}

TEST_F(JobDialog, SelectionIsOfferedOnlyWithASelection)
{
    print_dialog_runner = answering_dialog;
    EXPECT_EQ(PrJobDialog(&handle), Boolean(1));
    EXPECT_FALSE(seen.offer_selection);
}

TEST_F(JobDialog, CancellingLeavesTheRecordAlone)
{
    const TPrint before = record;
    print_dialog_runner = cancelling_dialog;
    EXPECT_EQ(PrJobDialog(&handle), Boolean(0));
    EXPECT_EQ(PrStlDialog(&handle), Boolean(0));
    EXPECT_EQ(std::memcmp(&before, &record, sizeof record), 0);
}

TEST_F(JobDialog, WithoutACurrentPortTheDialogFails)
{
    print_dialog_runner = answering_dialog;
    PrOpen();
    G->qd.thePort = nullptr;
    EXPECT_EQ(PrJobDialog(&handle), Boolean(0));
    EXPECT_EQ(PrError(), iPrAbort);
    PrOpen();
    EXPECT_EQ(PrError(), 0);
}

bool frame_enabled_in_dialog = false;

bool dialog_noting_the_frame(PrintDialogRequest &)
{
    frame_enabled_in_dialog = G->hwndFrame->isEnabled();
    return false;
}

// While printing, the frame and the palette take no input; the dialogs the
// frame owns stay usable, and closing gives back what was enabled before.
TEST_F(JobDialog, OpenDisablesTheFrameAndThePaletteAndCloseGivesThemBack)
{
    QWidget frame, palette;
    QWidget *const saved_frame = G->hwndFrame, *const saved_palette = G->hwndPalette;
    G->hwndFrame = &frame;
    G->hwndPalette = &palette;
    print_dialog_runner = dialog_noting_the_frame;
    for (const bool enabled_before : {true, false}) {
        SCOPED_TRACE(enabled_before);
        frame.setEnabled(enabled_before);
        palette.setEnabled(true);
        PrOpen();
        EXPECT_FALSE(frame.isEnabled());
        EXPECT_FALSE(palette.isEnabled());
        PrJobDialog(&handle);
        EXPECT_EQ(frame_enabled_in_dialog, enabled_before);
        EXPECT_FALSE(frame.isEnabled());
        PrClose();
        EXPECT_EQ(frame.isEnabled(), enabled_before);
        EXPECT_TRUE(palette.isEnabled());
    }
    G->hwndFrame = saved_frame;
    G->hwndPalette = saved_palette;
}

} // namespace

namespace {

// The second byte of a zlib stream's header names its level: 0x01 the
// fastest, 0x5E levels 2 to 5, 0x9C the default (6), 0xDA levels 7 to 9.
int zlib_level_byte(int level)
{
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK)
        return -1;
    unsigned char in[64] = {'a'}, out[128];
    z.next_in = in;
    z.avail_in = sizeof in;
    z.next_out = out;
    z.avail_out = sizeof out;
    deflate(&z, Z_FINISH);
    deflateEnd(&z);
    return out[1];
}

} // namespace

TEST(PrintCompression, OnlyTheJobsDefaultLevelBecomesTheFastest)
{
    struct Case {
        bool in_job;
        int level, header;
    } const cases[] = {
        {false, Z_DEFAULT_COMPRESSION, 0x9C},
        {true, Z_DEFAULT_COMPRESSION, 0x01},
        {true, 9, 0xDA}, // a level asked for by name stays
        {false, 1, 0x01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.in_job << " " << c.level);
        std::optional<FastPdfCompression> job;
        if (c.in_job)
            job.emplace();
        EXPECT_EQ(zlib_level_byte(c.level), c.header);
    }
    // The scope ends with the job: the level is the default again.
    EXPECT_EQ(zlib_level_byte(Z_DEFAULT_COMPRESSION), 0x9C);
}

namespace {

// Two pages of lines and text drawn into an opened job.
void draw_two_pages(TPPrint *handle)
{
    TPPrPort port = PrOpenDoc(handle, nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    for (int page = 0; page < 2; ++page) {
        PrOpenPage(port, nullptr);
        SetPort(&port->gPort);
        MoveTo(20, int16_t(40 + page * 10));
        LineTo(300, 400);
        MoveTo(20, 100);
        DrawString("Andante con moto");
        PrClosePage(port);
    }
    PrCloseDoc(port);
}

} // namespace

// The heap's huge pages rest on the allocator's internals. Where they
// cannot be had, here because something else is mapped just above the
// heap's end so that it cannot grow there, the program goes on as the
// allocator gives: picture-sized blocks work and a job prints. In a child
// process, whose heap the test may spoil.
TEST(HugePageHeap, WhereTheHeapCannotGrowTheProgramStillPrints)
{
    EXPECT_EXIT(
        {
            const size_t page = size_t(sysconf(_SC_PAGESIZE));
            const auto top = (uintptr_t(sbrk(0)) + page - 1) & ~uintptr_t(page - 1);
            if (mmap(reinterpret_cast<void *>(top), 1 << 20, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE,
                     -1, 0) == MAP_FAILED)
                _exit(3);
            keep_pictures_in_a_huge_page_heap();
            for (int i = 0; i < 4; ++i) {
                const size_t size = size_t(8 + i) << 20;
                auto *block = static_cast<unsigned char *>(std::malloc(size));
                if (!block)
                    _exit(4);
                std::memset(block, i + 1, size);
                if (block[size - 1] != i + 1)
                    _exit(5);
                std::free(block);
            }
            QTemporaryDir folder;
            const QString path = folder.filePath("job.pdf");
            TPrint record{};
            TPPrint pointer = &record;
            PrintDefault(&pointer);
            PrOpen();
            if (!PrDefaultJob(&pointer, path.toUtf8().constData()))
                _exit(6);
            draw_two_pages(&pointer);
            const bool printed = PrError() == 0;
            PrClose();
            QFile file(path);
            _exit(printed && file.open(QIODevice::ReadOnly) && file.readAll().count("/Type /Page\n") == 2 ? 0 : 7);
        },
        testing::ExitedWithCode(0), "");
}

// A job of two pages with text written to a PDF file: every compressed
// stream in it (both pages and the embedded font) is at the fastest level
// and inflates whole.
TEST(PrintCompression, APdfJobsStreamsAreAtTheFastestLevelAndInflate)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("job.pdf");
    TPrint record{};
    TPPrint pointer = &record;
    PrintDefault(&pointer);
    PrOpen();
    ASSERT_TRUE(PrDefaultJob(&pointer, path.toUtf8().constData()));
    draw_two_pages(&pointer);
    ASSERT_EQ(PrError(), 0);
    PrClose();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    int streams = 0;
    for (qsizetype at = pdf.indexOf("/FlateDecode"); at >= 0; at = pdf.indexOf("/FlateDecode", at + 1)) {
        const qsizetype begins = pdf.indexOf("stream\n", at) + 7;
        ASSERT_GT(begins, at);
        const auto *bytes = reinterpret_cast<const unsigned char *>(pdf.constData() + begins);
        EXPECT_EQ(bytes[0], 0x78);
        EXPECT_EQ(bytes[1], 0x01) << "stream " << streams;
        z_stream z{};
        ASSERT_EQ(inflateInit(&z), Z_OK);
        std::vector<unsigned char> out(1 << 20);
        z.next_in = const_cast<unsigned char *>(bytes);
        z.avail_in = uInt(pdf.size() - begins);
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << "stream " << streams;
        inflateEnd(&z);
        ++streams;
    }
    EXPECT_GE(streams, 3);
}

namespace {

// Each page's media box and its contents, inflated, in the order of the pages.
std::vector<QByteArray> pdf_pages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = file.readAll();
    std::vector<QByteArray> pages;
    for (qsizetype at = pdf.indexOf("/Type /Page\n"); at >= 0; at = pdf.indexOf("/Type /Page\n", at + 1)) {
        const qsizetype ends = pdf.indexOf(">>", at);
        const QByteArray page = pdf.mid(at, ends - at);
        const qsizetype box = page.indexOf("/MediaBox");
        const int contents = page.mid(page.indexOf("/Contents") + 9).trimmed().split(' ').value(0).toInt();
        const qsizetype object = pdf.indexOf("\n" + QByteArray::number(contents) + " 0 obj");
        const qsizetype begins = pdf.indexOf("stream\n", object) + 7;
        QByteArray inflated(1 << 20, 0);
        uLongf size = uLongf(inflated.size());
        if (object < 0 || begins < 7 ||
            uncompress(reinterpret_cast<Bytef *>(inflated.data()), &size,
                       reinterpret_cast<const Bytef *>(pdf.constData() + begins), uLong(pdf.size() - begins)) != Z_OK)
            return {};
        inflated.truncate(qsizetype(size));
        pages.push_back(page.mid(box, page.indexOf(']', box) - box) + "\n" + inflated);
    }
    return pages;
}

QString dialog_pdf_path, dialog_started_from;

bool choosing_a_pdf_file(PrintDialogRequest &request)
{
    if (request.printer->outputFormat() == QPrinter::PdfFormat)
        dialog_started_from = request.printer->outputFileName();
    request.printer->setOutputFormat(QPrinter::PdfFormat);
    request.printer->setOutputFileName(dialog_pdf_path);
    return true;
}

} // namespace

// Without a print service a job without a dialog writes its PDF file
// without the printer's machinery: the pages are the ones a print dialog's
// PDF printer writes, and the next dialog starts from that file.
TEST(PrintDestination, ADefaultJobsPdfIsTheDialogsPdfPrintersOwn)
{
    QTemporaryDir folder;
    const QString by_default = folder.filePath("default.pdf");
    dialog_pdf_path = folder.filePath("dialog.pdf");
    TPrint record{};
    TPPrint handle = &record;
    PrintDefault(&handle);
    record.prStl.wDev = int16_t(record.prStl.wDev & ~2); // landscape
    record.prStl.iPageH = 1000;
    record.prStl.iPageV = 1400;
    GrafPort port{};
    G->qd.thePort = &port;
    const PrintDialogRunner saved = print_dialog_runner;

    PrOpen();
    ASSERT_TRUE(PrDefaultJob(&handle, by_default.toUtf8().constData()));
    draw_two_pages(&handle);
    ASSERT_EQ(PrError(), 0);
    PrClose();

    print_dialog_runner = choosing_a_pdf_file;
    dialog_started_from.clear();
    PrOpen();
    ASSERT_EQ(PrJobDialog(&handle), Boolean(1));
    EXPECT_EQ(dialog_started_from, by_default);
    draw_two_pages(&handle);
    ASSERT_EQ(PrError(), 0);
    PrClose();
    print_dialog_runner = saved;
    G->qd.thePort = nullptr;

    const std::vector<QByteArray> a = pdf_pages(by_default), b = pdf_pages(dialog_pdf_path);
    ASSERT_EQ(a.size(), 2u);
    // The record's paper, 1000 by 1400 in 1/120 inch, turned to landscape.
    EXPECT_TRUE(a[0].startsWith("/MediaBox [0 0 840.000000 600.000000\n")) << a[0].left(40).constData();
    EXPECT_EQ(a, b);
}
