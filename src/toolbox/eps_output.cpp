// EPS output of a printed selection. Qt writes no PostScript, so the
// selection is printed into a PDF page of its own size and Ghostscript
// turns that into PostScript; the result is then rewritten as the EPS file:
// the bounding box set to the selection, and with a preview the DOS header
// and a 1-bit TIFF image of the selection in front of and behind the text.
#include "toolbox/eps_output.h"

#include "toolbox/utility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdio>

#include <sys/stat.h>

int (*eps_rename)(const char *from, const char *to) = std::rename;

namespace {

constexpr char box_key[] = "%%BoundingBox: ";
constexpr char hires_box_key[] = "%%HiResBoundingBox: ";
constexpr uint32_t tiff_image_start = 202;

void put16(QByteArray &out, uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void put32(QByteArray &out, uint32_t v)
{
    put16(out, uint16_t(v & 0xFFFF));
    put16(out, uint16_t(v >> 16));
}

// A directory entry: a short value sits in the low half of the value field.
void entry(QByteArray &out, uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    put16(out, tag);
    put16(out, type);
    put32(out, count);
    put32(out, value);
}

enum : uint16_t { SHORT = 3, LONG = 4, RATIONAL = 5 };

// The selection's size at the scale, as the box takes it (16-bit results).
void scaled_size(const Rect &r, int16_t scale, int16_t *w, int16_t *h)
{
    *w = int16_t(scale * (r.right - r.left) / 100);
    *h = int16_t(scale * (r.bottom - r.top) / 100);
}

// A temporary file beside target: renaming it over target then stays on
// one file system, so the rename is atomic.
QString side_template(const char *target, const char *suffix)
{
    const QFileInfo info(QString::fromLocal8Bit(target));
    return info.absolutePath() + "/." + info.fileName() + ".XXXXXX" + suffix;
}

// A side file is made readable by its owner alone; the EPS file it becomes
// takes the mode every other file the program writes gets: read and write
// for all, less what the user's umask takes away. Where the mode cannot be
// set the file keeps its content and its owner-only mode.
void give_umask_mode(QFileDevice &file)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(file.handle(), 0666 & ~mask);
}

bool fail(const char *message)
{
    OutputMsg(nullptr, "%s", message);
    return false;
}

} // namespace

bool clamp_eps_selection(Rect *r, int32_t width, int32_t height)
{
    r->left = std::max(r->left, 0);
    r->top = std::max(r->top, 0);
    r->right = std::min(r->right, width);
    r->bottom = std::min(r->bottom, height);
    if (r->right > r->left && r->bottom > r->top)
        return true;
    return fail("EPS Error: The selection is empty; there is nothing to write.");
}

QByteArray eps_bounding_box_line(const QByteArray &line, const Rect &selection, int16_t scale)
{
    int llx, lly, urx, ury;
    const QByteArray rest = line.mid(int(sizeof box_key) - 1);
    if (std::sscanf(rest.constData(), "%d %d %d %d", &llx, &lly, &urx, &ury) != 4)
        return {};
    int16_t w, h;
    scaled_size(selection, scale, &w, &h);
    char text[96];
    std::snprintf(text, sizeof text, "%s%d %d %d %d\n", box_key, llx, ury - h, llx + w, ury);
    return text;
}

QByteArray eps_tiff_preview(const QImage &image, const Rect &sel, int16_t scale)
{
    const uint32_t W = uint32_t(sel.right - sel.left), H = uint32_t(sel.bottom - sel.top);
    const uint32_t R = (W + 7) / 8, S = H / 2 + 1;
    QByteArray out;
    out.append("II", 2);
    put16(out, 42);
    put32(out, 40);
    for (int i = 0; i < 2; ++i) {
        put32(out, 7200);
        put32(out, uint32_t(scale));
    }
    put32(out, tiff_image_start);
    put32(out, tiff_image_start + S * R);
    put32(out, S * R);
    put32(out, (H - S) * R);
    put16(out, 13);
    entry(out, 254, LONG, 1, 0);
    entry(out, 256, LONG, 1, W);
    entry(out, 257, LONG, 1, H);
    entry(out, 258, SHORT, 1, 1);
    entry(out, 259, SHORT, 1, 1);
    entry(out, 262, SHORT, 1, 0);
    entry(out, 273, LONG, 2, 24);
    entry(out, 277, SHORT, 1, 1);
    entry(out, 278, LONG, 1, S);
    entry(out, 279, LONG, 2, 32);
    entry(out, 282, RATIONAL, 1, 8);
    entry(out, 283, RATIONAL, 1, 16);
    entry(out, 296, SHORT, 1, 2);
    put32(out, 0);
    QByteArray row(int(R), '\0');
    for (int32_t y = sel.top; y < sel.bottom; ++y) {
        row.fill('\0');
        for (int32_t x = sel.left; x < sel.right; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                const int32_t i = x - sel.left;
                row[i / 8] = char(uint8_t(row[i / 8]) | (0x80 >> (i % 8)));
            }
        out.append(row);
    }
    return out;
}

QByteArray eps_header(uint32_t file_length, uint32_t tiff_length)
{
    const uint32_t tiff_start = file_length - tiff_length;
    QByteArray out;
    put32(out, 0xC6D3D0C5);
    put32(out, 32);
    put32(out, tiff_start - 32);
    put32(out, 0);
    put32(out, 0);
    put32(out, tiff_start);
    put32(out, tiff_length);
    put16(out, 0xFFFF);
    put16(out, 0xFFFF);
    return out;
}

bool write_eps_file(const char *driver_ps, const char *target, const Rect &selection, int16_t scale,
                    const QImage *preview)
{
    QFile in(QString::fromLocal8Bit(driver_ps));
    if (!in.open(QIODevice::ReadOnly))
        return fail("EPS Error: Failed to open original EPS file.");
    const QByteArray text = in.readAll();
    if (!text.startsWith("%!"))
        return fail("EPS Error: Failed to identify original EPS file.");
    Rect sel = selection;
    if (!clamp_eps_selection(&sel, preview ? preview->width() : INT32_MAX,
                             preview ? preview->height() : INT32_MAX))
        return false;

    QTemporaryFile out(side_template(target, ""));
    if (!out.open())
        return fail("EPS Error: Could not create the preview file.");
    if (preview && out.write(QByteArray(32, '\0')) != 32)
        return fail("EPS Error: Could not write the initial TIFF preview header.");
    bool box_found = false;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        QByteArray line = text.mid(start, end - start);
        start = end;
        if (line.startsWith(box_key)) {
            box_found = true;
            const QByteArray rewritten = eps_bounding_box_line(line, sel, scale);
            if (rewritten.isEmpty())
                OutputMsg(nullptr, "EPS Error: Bounding Box parse error.");
            else
                line = rewritten;
        }
        if (out.write(line) != line.size())
            return fail("EPS Error: Could not write PostScript to the preview file.");
    }
    if (!box_found)
        OutputMsg(nullptr, "EPS Error: Did not find a Bounding Box.");
    if (preview) {
        const QByteArray tiff = eps_tiff_preview(*preview, sel, scale);
        if (out.write(tiff) != tiff.size())
            return fail("EPS Error: Could not append the TIFF preview bitmap.");
        const QByteArray header = eps_header(uint32_t(out.size()), uint32_t(tiff.size()));
        if (!out.seek(0))
            return fail("EPS Error: Could not seek the TIFF preview header.");
        if (out.write(header) != header.size())
            return fail("EPS Error: Could not write the final TIFF preview header.");
    }
    if (!out.flush())
        return fail("EPS Error: Could not write PostScript to the preview file.");
    give_umask_mode(out);
    out.close();
    if (eps_rename(QFile::encodeName(out.fileName()).constData(), target) != 0)
        return fail("EPS Error: Could not replace the EPS file; it is left as it was.");
    out.setAutoRemove(false);
    return true;
}

bool eps_from_pdf(const char *pdf, const char *target, const Rect &selection, int16_t scale,
                  const QImage *preview)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        return fail("EPS Error: Ghostscript (gs) is needed to write EPS files and was not found.");
    QTemporaryFile ps(side_template(target, ".ps"));
    if (!ps.open())
        return fail("EPS Error: Could not create the preview file.");
    ps.close();
    QProcess run;
    run.start(gs, {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=eps2write",
                   "-sOutputFile=" + ps.fileName(), QString::fromLocal8Bit(pdf)});
    if (!run.waitForFinished(120000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return fail("EPS Error: Ghostscript could not turn the printed selection into PostScript.");

    // Ghostscript boxes the ink; a printer driver boxes the page, which is
    // the selection here, and that is the box the rewrite starts from.
    if (!ps.open())
        return fail("EPS Error: Failed to open original EPS file.");
    QByteArray text = ps.readAll();
    int16_t w, h;
    scaled_size(selection, scale, &w, &h);
    for (const char *key : {box_key, hires_box_key}) {
        const qsizetype at = text.startsWith(key) ? 0 : text.indexOf(QByteArray("\n") + key);
        if (at < 0)
            continue;
        const qsizetype from = at == 0 ? 0 : at + 1;
        qsizetype end = text.indexOf('\n', from);
        end = end < 0 ? text.size() : end;
        text.replace(from, end - from, QByteArray(key) + QByteArray::number(0) + " 0 " + QByteArray::number(w) +
                                           " " + QByteArray::number(h));
    }
    if (!ps.resize(0) || !ps.seek(0) || ps.write(text) != text.size() || !ps.flush())
        return fail("EPS Error: Could not write PostScript to the preview file.");
    ps.close();
    return write_eps_file(QFile::encodeName(ps.fileName()).constData(), target, selection, scale, preview);
}
