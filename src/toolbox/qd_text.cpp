// QuickDraw text: the requested font, drawing and measuring strings.
#include "toolbox/fonts.h"
#include "toolbox/globals.h"
#include "toolbox/port_paint.h"
#include "toolbox/text_faces.h"
#include "toolbox/utility.h"

#include <cstring>

namespace {

// One requested font for the whole layer: the text calls change it, and a
// port takes its face only when it measures or draws text.
struct RequestedFont : FaceRequest {
    uint8_t charset = 1;
};
RequestedFont requested;

QPainter::CompositionMode text_op = QPainter::CompositionMode_Source;

// Whether the mode leaves the port as it is where the source is white.
bool white_keeps_port(QPainter::CompositionMode op)
{
    return op == QPainter::RasterOp_SourceAndDestination || op == QPainter::RasterOp_NotSourceOrDestination ||
           op == QPainter::RasterOp_NotSourceXorDestination;
}

bool is_white(const RGBColor &c)
{
    return (c.red & 0xFF) == 0xFF && (c.green & 0xFF) == 0xFF && (c.blue & 0xFF) == 0xFF;
}

// In srcOr the foreground goes wherever the glyphs have ink. A white text
// is how the program erases a text it drew: its own cell, white on white,
// has no ink, so the ink is taken from the same text in black, and every
// pixel it touches turns white, the antialiased edges included.
void erase_text_ink(GrafPtr port, FontFace &face, const char *text)
{
    const TextCell &cell = face.cell(text, RGBColor{0, 0, 0}, RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    if (cell.width > 0 && !cell.ink.isEmpty()) {
        QImage white(cell.ink.size(), QImage::Format_ARGB32);
        for (int y = 0; y < white.height(); ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(cell.image.constScanLine(y + cell.ink.top()));
            auto *to = reinterpret_cast<QRgb *>(white.scanLine(y));
            for (int x = 0; x < white.width(); ++x)
                to[x] = (from[x + cell.ink.left()] & 0xFFFFFF) == 0xFFFFFF ? 0u : 0xFFFFFFFFu;
        }
        PortPainter p(port);
        if (p.active()) {
            p->setCompositionMode(QPainter::CompositionMode_SourceOver);
            p->drawImage(QPoint(port->pnLoc.h - cell.left, port->pnLoc.v - cell.ascent) + cell.ink.topLeft(), white);
        }
    }
    port->pnLoc.h += cell.width;
}

FontFace &port_face(GrafPtr port)
{
    select_requested_font();
    if (port && port->hFont)
        return fresh_face(*port->hFont);
    return text_face(FaceRequest{});
}

void mark_font_change(bool changed)
{
    if (changed && G->qd.thePort)
        G->qd.thePort->bNewFontPending = 1;
}

}  // namespace

void select_requested_font()
{
    GrafPtr port = G->qd.thePort;
    if (!port || !port->bNewFontPending)
        return;
    port->hFont = &text_face(requested);
    port->bNewFontPending = 0;
}

void TextFont2(int16_t font, uint8_t charset)
{
    // Font 0 is the application font; documents count on Times New Roman.
    int16_t number = font == 0 ? int16_t(-5) : font;
    GetFontName(number, requested.face);
    requested.charset = charset == 0 ? 1 : charset;
    if (GrafPtr port = G->qd.thePort) {
        mark_font_change(port->txFont != font || port->txCharset != charset);
        port->txFont = font;
        port->txCharset = charset;
    }
}

void TextFont(int16_t font)
{
    TextFont2(font, 1);
}

void TextSize(int16_t size)
{
    if (size == 0)
        size = 12;
    requested.size = size;
    if (GrafPtr port = G->qd.thePort) {
        mark_font_change(port->txSize != size);
        port->txSize = size;
    }
}

void TextFace(int16_t face)
{
    requested.bold = face & bold;
    requested.italic = face & italic;
    requested.underline = face & underline;
    requested.strikeOut = face & strikeout;
    if (GrafPtr port = G->qd.thePort) {
        mark_font_change(port->txFace != uint8_t(face));
        port->txFace = uint8_t(face);
    }
}

void TextMode(int16_t mode)
{
    GrafPtr port = G->qd.thePort;
    QPainter::CompositionMode op;
    if (port) {
        mark_font_change(port->txMode != mode);
        port->txMode = mode;
    }
    if (!source_composition(mode, &op)) {
        OutputMsg(nullptr, "TextMode():\nUnrecognized drawing mode: %d", mode);
        return;
    }
    text_op = op;
}

void DrawString(MacString s)
{
    GrafPtr port = G->qd.thePort;
    if (!port)
        return;
    FontFace &face = port_face(port);
    if (port == print_port && !face.font.underline() && !face.font.strikeOut()) {
        // Printed texts repeat (note heads, dots, the same words): each is
        // shaped once and its glyphs drawn as they are.
        const PrintedText &printed = face.printed(s.text);
        const QPointF top(port->pnLoc.h, port->pnLoc.v - printed.ascent);
        const QColor ink = to_qcolor(port->rgbFgColor);
        if (gather_glyphs(port, printed.runs, top, ink)) {
            port->pnLoc.h += printed.width;
            return;
        }
        PortPainter p(port);
        if (p.active()) {
            p->setCompositionMode(QPainter::CompositionMode_SourceOver);
            p->setPen(ink);
            p->setBackgroundMode(Qt::TransparentMode);
            for (const QGlyphRun &run : printed.runs)
                p->drawGlyphRun(top, run);
        }
        port->pnLoc.h += printed.width;
        return;
    }
    if (G->bDirectText || port == print_port || port->filler == 'R') {
        const QString text = face.decode(s.text);
        const int width = face.metrics.horizontalAdvance(text);
        PortPainter p(port);
        if (p.active()) {
            p->setCompositionMode(QPainter::CompositionMode_SourceOver);
            p->setFont(face.font);
            p->setPen(to_qcolor(port->rgbFgColor));
            p->setBackgroundMode(Qt::TransparentMode);
            p->drawText(QPoint(port->pnLoc.h, port->pnLoc.v), text);
        }
        port->pnLoc.h += width;
        return;
    }
    if (text_op == QPainter::RasterOp_SourceAndDestination && is_white(port->rgbFgColor)) {
        erase_text_ink(port, face, s.text);
        return;
    }
    // The same text in the same face and colours is drawn once into a cell
    // and then only combined with the port.
    const TextCell &cell = face.cell(s.text, port->rgbFgColor, port->rgbBkColor);
    if (cell.width <= 0)
        return;
    const QPoint corner(port->pnLoc.h - cell.left, port->pnLoc.v - cell.ascent);
    if (!white_keeps_port(text_op)) {
        PortPainter p(port);
        if (p.active()) {
            p->setCompositionMode(text_op);
            p->drawImage(corner, cell.image);
        }
    } else if (!cell.ink.isEmpty()) {
        if (text_op == QPainter::RasterOp_SourceAndDestination &&
            and_pixels(port, corner + cell.ink.topLeft(), cell.image, cell.ink)) {
            port->pnLoc.h += cell.width;
            return;
        }
        PortPainter p(port);
        if (p.active()) {
            p->setCompositionMode(text_op);
            p->drawImage(corner + cell.ink.topLeft(), cell.image, cell.ink);
        }
    }
    port->pnLoc.h += cell.width;
}

void DrawChar(char ch)
{
    char s[2] = {ch, '\0'};
    DrawString(s);
}

int16_t StringWidth(MacString s)
{
    GrafPtr port = G->qd.thePort;
    const FontFace &face = port_face(port);
    int width = face.metrics.horizontalAdvance(face.decode(s.text));
    if (width == 0 && port && (port == print_port || port->filler == 'R'))
        return port->txSize;
    return int16_t(width);
}

int16_t CharWidth(char ch)
{
    char s[2] = {ch, '\0'};
    return StringWidth(s);
}

void GetFontInfo(FontInfo *info)
{
    const FontFace &face = port_face(G->qd.thePort);
    // The ascent counts the internal leading once more, as the layout code
    // that places text lines expects.
    int internalLeading = std::max(0, face.height - face.font.pixelSize());
    info->ascent = int16_t(face.ascent + internalLeading);
    info->descent = int16_t(face.descent);
    info->widMax = int16_t(face.max_width);
    info->leading = int16_t(face.leading);
}

// For tests and the font chooser: the face and size the next text will use.
const char *requested_font_face()
{
    return requested.face;
}

int requested_font_size()
{
    return requested.size;
}
