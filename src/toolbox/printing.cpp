// The printing manager on QPrinter: the print record's setup goes into the
// printer before a dialog and comes back from it, a document's pages go to
// the printer's painter, and a selection printed to a file goes through a
// PDF page of its own into an EPS file.
#include "toolbox/printing.h"

#include "toolbox/eps_output.h"
#include "toolbox/events.h"
#include "toolbox/files.h"
#include "toolbox/globals.h"
#include "toolbox/pdf_compression.h"
#include "toolbox/pdf_font_lookup.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPointer>
#include <QTemporaryFile>
#include <QWidget>

#include <cstring>
#include <memory>

namespace {

constexpr int16_t MAX_PAGE = 9999;
constexpr double RECORD_UNITS_PER_INCH = 120.0;

// Where a job's pages go: a printer, or the PDF file a print dialog chose,
// through QPrinter; or, for a job without a dialog where no print service
// runs, a PDF file through the PDF writer alone. QPrinter loads the print
// service's client and a score of libraries with it before its first page.
struct Destination {
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPdfWriter> writer;
    QString writer_file;

    explicit operator bool() const { return printer || writer; }
    QPagedPaintDevice *device() const
    {
        return printer ? static_cast<QPagedPaintDevice *>(printer.get()) : writer.get();
    }
    QString file() const { return printer ? printer->outputFileName() : writer_file; }
    bool same_as(const Destination &other) const
    {
        const bool pdf = !printer || printer->outputFormat() == QPrinter::PdfFormat;
        const bool other_pdf = !other.printer || other.printer->outputFormat() == QPrinter::PdfFormat;
        return pdf == other_pdf && file() == other.file() &&
               (pdf || printer->printerName() == other.printer->printerName());
    }
};

struct Job {
    Destination to;   // the chosen destination
    QPainter painter; // on it while the job is open
    bool open = false;
    int pages = 0; // pages begun in the open job
    bool held = false;
    bool error = false;
    bool cancelled = false; // the error is the user's wish to stop
    bool selection = false; // the last dialog's Selection choice
    int16_t scale = 100;
    TPrPort port{};
    bool port_made = false;
    // A selection printed to a file: its own PDF page, then EPS.
    std::unique_ptr<QPdfWriter> eps_pdf;
    QPainter eps_painter;
    QString eps_pdf_path;
};

Job &job()
{
    static Job j;
    return j;
}

// While the printing manager is open the frame and the palette take no
// input, so that the only command the user can give is to stop printing.
struct Disabled {
    bool active = false;
    QPointer<QWidget> frame, palette;
    bool frame_was = false, palette_was = false;
};
Disabled disabled;

void disable_windows()
{
    if (!disabled.active) {
        disabled = {true, G->hwndFrame, G->hwndPalette, G->hwndFrame && G->hwndFrame->isEnabled(),
                    G->hwndPalette && G->hwndPalette->isEnabled()};
    }
    if (disabled.frame)
        set_enabled_apart_from_menus(disabled.frame, false);
    if (disabled.palette)
        disabled.palette->setEnabled(false);
}

// Disabled as they were before PrOpen (an alert may have disabled them).
void restore_windows()
{
    if (!disabled.active)
        return;
    if (disabled.frame)
        set_enabled_apart_from_menus(disabled.frame, disabled.frame_was);
    if (disabled.palette)
        disabled.palette->setEnabled(disabled.palette_was);
}

// The print and file dialogs belong to the frame, and a disabled frame
// would disable them with it: while one runs the frame is enabled again
// (the dialog is modal, so the frame still takes no input).
template <typename Run> auto with_frame_enabled(Run run)
{
    const bool was_disabled = disabled.active;
    restore_windows();
    const auto result = run();
    if (was_disabled)
        disable_windows();
    return result;
}

// What the printer's driver does between pages: let the window system run,
// and take any command (the progress window's Cancel, its Escape) as the
// user stopping the job.
void abort_procedure()
{
    Job &j = job();
    if (pump_watching_commands()) {
        j.error = true;
        j.cancelled = true;
    }
}

bool portrait(const TPrint &r)
{
    return (r.prStl.wDev & 2) != 0;
}

void make_port()
{
    Job &j = job();
    if (!j.port_made) {
        std::memset(static_cast<void *>(&j.port), 0, sizeof j.port);
        init_port_record(&j.port.gPort, nullptr, nullptr, 'R');
        j.port_made = true;
    }
    print_port = &j.port.gPort;
}

// The record's orientation and paper (1/120 inch, portrait) into the
// printer's page layout.
void apply_page_setup(QPagedPaintDevice &printer, const TPrint &r)
{
    printer.setPageOrientation(portrait(r) ? QPageLayout::Portrait : QPageLayout::Landscape);
    if (r.prStl.iPageH > 0 && r.prStl.iPageV > 0)
        printer.setPageSize(QPageSize(QSizeF(r.prStl.iPageH / RECORD_UNITS_PER_INCH,
                                             r.prStl.iPageV / RECORD_UNITS_PER_INCH),
                                      QPageSize::Inch));
}

void take_page_setup(const QPrinter &printer, TPrint &r)
{
    if (printer.pageLayout().orientation() == QPageLayout::Portrait)
        r.prStl.wDev = int16_t(r.prStl.wDev | 2);
    else
        r.prStl.wDev = int16_t(r.prStl.wDev & ~2);
    const QSizeF paper = printer.pageLayout().pageSize().size(QPageSize::Inch);
    if (paper.width() > 0 && paper.height() > 0) {
        r.prStl.iPageH = int16_t(paper.width() * RECORD_UNITS_PER_INCH + 0.5);
        r.prStl.iPageV = int16_t(paper.height() * RECORD_UNITS_PER_INCH + 0.5);
    }
}

void end_job()
{
    Job &j = job();
    if (j.open) {
        // A job that failed or was stopped leaves no partial file behind; a
        // printer's spooler receives the pages begun (Qt cannot withdraw them).
        const bool failed = j.error;
        if (failed && j.to.printer)
            j.to.printer->abort();
        FastPdfCompression fast; // the last page and the fonts are written now
        FastFontLookup lookup;
        j.painter.end();
        j.open = false;
        const QString file = j.to.file();
        if (failed && !file.isEmpty())
            QFile::remove(file);
    }
    j.pages = 0;
    j.port.gPort.painter = nullptr;
}

// A new destination: the open job on another one is finished first.
void adopt_destination(Destination to)
{
    Job &j = job();
    // The open job goes on; its copy count is fixed once it has begun.
    if (j.to && j.open && j.to.same_as(to))
        return;
    end_job();
    j.to = std::move(to);
}

// Whether a print service could take a job: the print client asks the
// server CUPS_SERVER or a client.conf names, or else the local scheduler
// at its socket. Without any of them no printer is installed.
bool print_service_runs()
{
    if (qEnvironmentVariableIsSet("CUPS_SERVER"))
        return true;
    for (const QString &path : {QDir::homePath() + "/.cups/client.conf", QStringLiteral("/etc/cups/client.conf"),
                                QStringLiteral("/run/cups/cups.sock"), QStringLiteral("/var/run/cups/cups.sock")})
        if (QFileInfo::exists(path))
            return true;
    return false;
}

bool printing_selection_to_file()
{
    const Job &j = job();
    return j.selection && j.to && !j.to.file().isEmpty();
}

// The EPS file's name from the Save dialog; false when cancelled.
bool choose_eps_file(char *path, size_t size)
{
    char chosen[SFNAME_SIZE] = "";
    const SFDialogRequest request{true, "Print to what file?", "EPS Files (*.eps)", 1, "*.eps"};
    if (!sf_dialog_runner ||
        !with_frame_enabled([&] { return sf_dialog_runner(request, chosen, sizeof chosen); }) || !chosen[0])
        return false;
    const QString name = QFileInfo(QString::fromLocal8Bit(chosen)).fileName();
    const char *extension = name.contains('.') ? "" : ".EPS";
    if (std::strlen(chosen) + std::strlen(extension) >= size) {
        OutputMsg(nullptr, "PrOpenDoc():\nThe file name is too long:\n%s", chosen);
        return false;
    }
    const std::string full = std::string(chosen) + extension;
    std::memcpy(path, full.c_str(), full.size() + 1);
    return true;
}

bool open_eps_page()
{
    Job &j = job();
    const Rect &r = G->selectionRect;
    const int w = j.scale * (r.right - r.left) / 100, h = j.scale * (r.bottom - r.top) / 100;
    if (w <= 0 || h <= 0) {
        OutputMsg(nullptr, "EPS Error: The selection is empty; there is nothing to write.");
        return false;
    }
    QTemporaryFile side(QFileInfo(QString::fromLocal8Bit(j.port.printFile)).absolutePath() + "/.vorn-eps-XXXXXX.pdf");
    side.setAutoRemove(false);
    if (!side.open()) {
        OutputMsg(nullptr, "EPS Error: Could not create the preview file.");
        return false;
    }
    j.eps_pdf_path = side.fileName();
    side.close();
    j.eps_pdf = std::make_unique<QPdfWriter>(j.eps_pdf_path);
    j.eps_pdf->setPageLayout(QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF()));
    j.eps_pdf->setTitle(QFileInfo(QString::fromLocal8Bit(j.port.printFile)).fileName() + " from Vorn");
    if (!j.eps_painter.begin(j.eps_pdf.get())) {
        OutputMsg(nullptr, "EPS Error: Could not create the preview file.");
        return false;
    }
    j.port.gPort.painter = &j.eps_painter;
    return true;
}

void close_eps(TPPrPort port)
{
    Job &j = job();
    if (!j.eps_pdf)
        return;
    const bool drawn = j.eps_painter.isActive() && j.eps_painter.end();
    j.eps_pdf.reset();
    j.port.gPort.painter = nullptr;
    if (drawn && !j.error && !eps_from_pdf(QFile::encodeName(j.eps_pdf_path).constData(), port->printFile, G->selectionRect, j.scale,
                      port->previewSource))
        j.error = true;
    QFile::remove(j.eps_pdf_path);
    j.eps_pdf_path.clear();
}

std::unique_ptr<QPrinter> printer_for(const TPrint &r)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const Job &j = job();
    if (j.to.printer) {
        printer->setOutputFormat(j.to.printer->outputFormat());
        if (j.to.printer->outputFormat() == QPrinter::NativeFormat)
            printer->setPrinterName(j.to.printer->printerName());
        printer->setOutputFileName(j.to.printer->outputFileName());
    } else if (j.to.writer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(j.to.writer_file);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
    }
    apply_page_setup(*printer, r);
    printer->setCopyCount(std::max<int>(1, r.prJob.iCopies));
    return printer;
}

Boolean run_dialog(THPrint h, bool setup)
{
    Job &j = job();
    if (!G->qd.thePort) {
        OutputMsg(nullptr, "PrJobDialog():\nError: qd.thePort is NULL before PrintDlg()!");
        j.error = true;
        return 0;
    }
    TPrint &r = **h;
    std::unique_ptr<QPrinter> printer = printer_for(r);
    int16_t from, to;
    dialog_page_range(r.prJob.iFstPage, r.prJob.iLstPage, &from, &to);
    printer->setFromTo(from, to);
    printer->setPrintRange(from == 1 && to == MAX_PAGE ? QPrinter::AllPages : QPrinter::PageRange);
    PrintDialogRequest request{setup, printer.get(), r.prXInfo.iBandH, G->selectionRect.right != 0, false};
    if (!print_dialog_runner || !with_frame_enabled([&] { return print_dialog_runner(request); }))
        return 0;

    take_page_setup(*printer, r);
    r.prXInfo.iBandH = std::clamp<int16_t>(request.scale, 20, 500);
    if (!setup) {
        const bool range = printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0;
        r.prJob.iFstPage = range ? int16_t(printer->fromPage()) : int16_t(1);
        r.prJob.iLstPage = range ? int16_t(std::min(printer->toPage(), int(MAX_PAGE))) : MAX_PAGE;
        r.prJob.iCopies = int16_t(printer->copyCount());
        j.selection = request.offer_selection && request.selection;
        adopt_destination({std::move(printer), nullptr, {}});
        make_port();
        SetPort(&j.port.gPort);
        return j.selection ? Boolean(0xFF) : Boolean(1);
    }
    return 1;
}

} // namespace

void dialog_page_range(int16_t first, int16_t last, int16_t *from, int16_t *to)
{
    const bool valid = 1 <= first && first <= last && last <= MAX_PAGE;
    *from = valid ? first : int16_t(1);
    *to = valid ? last : MAX_PAGE;
}

void PrintDefault(THPrint h)
{
    TPrint &r = **h;
    r.iPrVersion = 3;
    r.prInfo.iVRes = r.prInfo.iHRes = 72;
    r.prStl.wDev = 839;
    r.prStl.iPageV = 1320;
    r.prStl.iPageH = 1020;
    r.prStl.bPort = 0;
    r.prStl.feed = 2;
    r.prInfoPT.iVRes = r.prInfoPT.iHRes = 72;
    r.prXInfo.iRowBytes = 1;
    r.prXInfo.iBandV = 0;
    r.prXInfo.iBandH = 100;
    r.prXInfo.iDevBytes = 0;
    r.prXInfo.iBands = 1;
    r.prXInfo.bPatScale = 0;
    r.prXInfo.bUlThick = r.prXInfo.bUlOffset = r.prXInfo.bUlShadow = 1;
    r.prJob.iFstPage = 1;
    r.prJob.iLstPage = MAX_PAGE;
    r.prJob.iCopies = 1;
    r.prJob.bJDocLoop = 0;
    r.prJob.fFromUsr = 1;
    r.prJob.pIdleProc = r.prJob.pFileName = 0;
    r.prJob.iFileVol = 0;
    r.prJob.bFileVers = 0;
}

Boolean PrValidate(THPrint h)
{
    const TPrint &r = **h;
    if (r.iPrVersion != 0 && r.prXInfo.iBandH >= 20 && r.prXInfo.iBandH <= 500)
        return 0;
    PrintDefault(h);
    return 1;
}

void PrOpen()
{
    job().error = false;
    job().cancelled = false;
    disable_windows();
    if (job().port_made)
        SetPort(&job().port.gPort);
}

void PrClose()
{
    restore_windows();
    disabled = {};
    if (GrafPtr frame = G->hwndFrame ? record_of(G->hwndFrame) : nullptr)
        SetPort(frame);
    if (G->hwndMDIClient)
        G->hwndMDIClient->setFocus();
}

Boolean PrJobDialog(THPrint h)
{
    return run_dialog(h, false);
}

Boolean PrStlDialog(THPrint h)
{
    return run_dialog(h, true);
}

Boolean PrDefaultJob(THPrint h, const char *pdf_path)
{
    Destination to;
    if (!print_service_runs()) {
        if (!pdf_path || !*pdf_path)
            return 0;
        // The writer's resolution and page layout are the PDF printer's.
        to.writer_file = QString::fromLocal8Bit(pdf_path);
        to.writer = std::make_unique<QPdfWriter>(to.writer_file);
    } else {
        to.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            if (!pdf_path || !*pdf_path)
                return 0;
            to.printer->setOutputFormat(QPrinter::PdfFormat);
            to.printer->setOutputFileName(QString::fromLocal8Bit(pdf_path));
        } else {
            to.printer->setPrinterName(info.printerName());
        }
    }
    apply_page_setup(*to.device(), **h);
    job().selection = false;
    adopt_destination(std::move(to));
    make_port();
    SetPort(&job().port.gPort);
    return 1;
}

TPPrPort PrOpenDoc(THPrint h, TPPrPort, void *)
{
    Job &j = job();
    make_port();
    j.port.printFile[0] = 0;
    j.port.previewSource = nullptr;
    if (!j.to) {
        j.error = true;
        return &j.port;
    }
    j.scale = (*h)->prXInfo.iBandH >= 20 && (*h)->prXInfo.iBandH <= 500 ? (*h)->prXInfo.iBandH : int16_t(100);
    if (printing_selection_to_file()) {
        if (!choose_eps_file(j.port.printFile, sizeof j.port.printFile)) {
            j.port.printFile[0] = 0;
            j.error = true;
        }
        return &j.port;
    }
    // Each document (notation context) takes its own page layout from its
    // next page on; the PDF output allows that while the job is open.
    apply_page_setup(*j.to.device(), **h);
    if (!j.open) {
        if (j.to.printer)
            j.to.printer->setDocName(QStringLiteral("Vorn"));
        else
            j.to.writer->setTitle(QStringLiteral("Vorn"));
        if (!j.painter.begin(j.to.device())) {
            j.error = true;
            return &j.port;
        }
        j.open = true;
        j.pages = 0;
    }
    j.port.gPort.painter = &j.painter;
    return &j.port;
}

void PrOpenPage(TPPrPort port, Rect *)
{
    Job &j = job();
    SetPort(&port->gPort);
    if (port->printFile[0]) {
        if (!open_eps_page())
            j.error = true;
        abort_procedure();
        return;
    }
    if (!j.open) {
        j.error = true;
        return;
    }
    if (j.pages > 0) {
        FastPdfCompression fast; // the page before is written now
        if (!j.to.device()->newPage())
            j.error = true;
    }
    ++j.pages;
    abort_procedure();
}

void PrClosePage(TPPrPort)
{
    abort_procedure();
}

void PrCloseDoc(TPPrPort port)
{
    Job &j = job();
    if (port && port->printFile[0]) {
        close_eps(port);
        return;
    }
    if (!j.held)
        end_job();
}

int16_t PrError()
{
    return job().error ? iPrAbort : 0;
}

Boolean PrCancelled()
{
    return job().cancelled;
}

void PrHoldJob(bool hold)
{
    job().held = hold;
    if (!hold)
        end_job();
}
