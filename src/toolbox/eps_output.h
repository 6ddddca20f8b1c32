#pragma once
// EPS output of a printed selection: PostScript whose bounding box is the
// selection at the print scale, optionally in the DOS form with a 32-byte
// header and a TIFF preview of the selection.
#include <cstdint>

#include <QByteArray>

#include "toolbox/types.h"

class QImage;

// The selection met with an image of width x height pixels; false (and a
// message) when nothing of it is left.
bool clamp_eps_selection(Rect *selection, int32_t width, int32_t height);

// The "%%BoundingBox: " line for a driver's box: the lower-left x and the
// upper y stay, the box takes the selection's size at scale percent. Empty
// when the line does not hold four integers.
QByteArray eps_bounding_box_line(const QByteArray &line, const Rect &selection, int16_t scale);

// The TIFF section of the preview: the selection's pixels of image, one bit
// per pixel, set for every pixel that is not white.
QByteArray eps_tiff_preview(const QImage &image, const Rect &selection, int16_t scale);

// The 32-byte header of an EPS file whose PostScript section (from byte 32)
// is followed by a TIFF section of tiff_length bytes.
QByteArray eps_header(uint32_t file_length, uint32_t tiff_length);

// Rewrites the driver's PostScript file into the EPS file target: a side
// file beside target is written and renamed over it, so a failure leaves an
// existing target as it was. With a preview image its TIFF preview is
// included. Failures are told to the user; false then.
bool write_eps_file(const char *driver_ps, const char *target, const Rect &selection, int16_t scale,
                    const QImage *preview);

// The whole route from a PDF whose page is the selection at the print scale:
// Ghostscript turns it into PostScript, which is rewritten as above.
bool eps_from_pdf(const char *pdf, const char *target, const Rect &selection, int16_t scale,
                  const QImage *preview);

// Renames the side file over the target (tests inject failures).
extern int (*eps_rename)(const char *from, const char *to);
