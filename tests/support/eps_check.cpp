/*
 * Checks an EPS file without help from the code that wrote it. read_eps takes the 32-byte binary
 * header apart by hand and tests that PostScript and TIFF lie end to end up to the last byte;
 * render_eps hands the path to Ghostscript and loads the PNG it writes. The two share no state,
 * and either can be called alone.
 */
#include "support/eps_check.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstring>

#include "support/xvfb_script.h"

namespace {

uint32_t le32(const QByteArray &b, int at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

} // namespace

EpsFile read_eps(const QString &path)
{
    EpsFile out;
    QFile eps(path);
    if (!eps.open(QIODevice::ReadOnly)) {
        out.faults = "no file " + path;
        return out;
    }
    const QByteArray bytes = eps.readAll();
    // The size test comes first because the header words read below reach up to byte 27; a shorter
    // file would be read past its end.
    if (bytes.size() <= 32 || bytes.left(4) != QByteArray("\xC5\xD0\xD3\xC6", 4) || le32(bytes, 4) != 32) {
        out.faults = "no EPS header with a preview";
        return out;
    }
    const uint32_t ps_length = le32(bytes, 8), tiff_start = le32(bytes, 20), tiff_length = le32(bytes, 24);
    // With 1000 bytes of PostScript the TIFF must start at 1032, and a 500-byte TIFF must then
    // make the file 1532 bytes long.
    if (tiff_start != 32 + ps_length)
        out.faults += "the preview does not follow the PostScript; ";
    if (tiff_start + tiff_length != uint32_t(bytes.size()))
        out.faults += "the TIFF preview does not end the file; ";
    if (tiff_length <= 202)
        out.faults += "the TIFF preview is empty; ";
    const QByteArray ps = bytes.mid(32, int(ps_length));
    const int at = ps.indexOf("%%BoundingBox: ");
    int llx = 0, lly = 0, urx = 0, ury = 0;
    if (at < 0 || std::sscanf(ps.constData() + at, "%%%%BoundingBox: %d %d %d %d", &llx, &lly, &urx, &ury) != 4)
        out.faults += "no bounding box; ";
    else
        out.box = QSize(urx - llx, ury - lly);
    return out;
}

QImage render_eps(const QString &path, const QString &artifact, QString *errors)
{
    const QString png = path + ".png";
    QProcess gs;
    gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pnggray", "-r72", "-dEPSCrop",
                    "-sOutputFile=" + png, path});
    if (!gs.waitForFinished(600000) || gs.exitCode() != 0) {
        *errors = "Ghostscript failed: " + QString::fromUtf8(gs.readAllStandardError());
        return {};
    }
    QImage shown(png);
    if (shown.isNull())
        *errors = "Ghostscript wrote no picture";
    else
        keep_child_file(png, artifact);
    return shown;
}
