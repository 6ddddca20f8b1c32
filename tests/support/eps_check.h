#pragma once
// An EPS file with a preview as another program reads it: the binary
// header, the PostScript's bounding box, the TIFF preview that ends the
// file, and the page Ghostscript renders from it.
#include <QImage>
#include <QSize>
#include <QString>

struct EpsFile {
    QString faults;  // what is wrong with the header or the preview; empty when all holds
    QSize box;       // the bounding box's size in points; empty when the file has none
};
EpsFile read_eps(const QString &path);

// The EPS rendered by Ghostscript at 72 dpi, cropped to its bounding box and
// kept as the test artifact named; a null image when it failed (why in
// *errors).
QImage render_eps(const QString &path, const QString &artifact, QString *errors);
