// QuickDraw text: the requested font, drawing and measuring strings.
#include "params/font_codes.h"
#include "toolbox/fonts.h"
#include "toolbox/globals.h"
#include "toolbox/port_paint.h"
#include "toolbox/utility.h"

#include <QFontMetrics>
#include <QHash>

#include <cstring>

namespace {

// One requested font for the whole layer: the text calls change it, and a
// port makes a font from it only when it measures or draws text.
struct RequestedFont {
    char face[32] = "Vosk";
    int size = 12;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    uint8_t charset = 1;
};
RequestedFont requested;

QPainter::CompositionMode text_op = QPainter::CompositionMode_Source;

QFont make_font(const RequestedFont &r)
{
    QFont font(QString::fromLatin1(r.face));
    font.setPixelSize(r.size > 0 ? r.size : 12);
    font.setWeight(r.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(r.italic);
    font.setUnderline(r.underline);
    font.setStrikeOut(r.strikeOut);
    return font;
}

QFont port_font(GrafPtr port)
{
    select_requested_font();
    if (port && port->hFont)
        return *port->hFont;
    return make_font(RequestedFont{});
}

bool is_family(const QFont &font, const char *family)
{
    return font.family() == QLatin1String(family);
}

// The face that stands in for Symbol, which may carry another family name.
bool is_symbol_encoded(const QFont &font)
{
    if (is_family(font, "Symbol"))
        return true;
    QString standin = face_family(platform_fonts.symbol);
    return !standin.isEmpty() && font.family() == standin;
}

// Text is one byte per character. The program's own faces take the byte as
// the glyph code through their symbol-font code points (a shaper would hide
// some Latin-1 ones, such as the soft hyphen that is cut time); the Symbol
// face reads its own encoding; Sonata takes the byte as it is; text faces
// read the Windows western code page, which differs from Latin-1 only in
// 0x80 to 0x9F.
QString decode(const char *s, const QFont &font)
{
    if (is_family(font, "Vosk") || is_family(font, "Pirn"))
        return private_font_text(s, int(std::strlen(s)));
    if (is_symbol_encoded(font))
        return symbol_font_text(s, int(std::strlen(s)));
    if (is_family(font, "Sonata"))
        return QString::fromLatin1(s);
    return code_page_text(s, qsizetype(std::strlen(s)));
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
    QFont *font = new QFont(make_font(requested));
    delete port->hFont;
    port->hFont = font;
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

namespace {

// A text drawn into a cell in the port's colours: the same text in the same
// font and colours always gives the same cell, so each is drawn once and
// then only combined with the port (a music page repeats a few glyphs
// thousands of times).
struct TextCell {
    QImage image;
    int width = 0, ascent = 0;
};

const TextCell &text_cell(const QFont &font, const QString &text, const RGBColor &fg, const RGBColor &bg)
{
    static QHash<QString, TextCell> cells;
    QString key = font.key();
    key += QChar(0);
    key += text;
    for (uint16_t part : {fg.red, fg.green, fg.blue, bg.red, bg.green, bg.blue})
        key += QChar(part & 0xFF);
    auto found = cells.constFind(key);
    if (found != cells.cend())
        return *found;
    if (cells.size() > 8192)
        cells.clear(); // texts of many sizes and colours: start again rather than grow
    TextCell cell;
    QFontMetrics metrics(font);
    cell.width = metrics.horizontalAdvance(text);
    cell.ascent = metrics.ascent();
    if (cell.width > 0) {
        // The text is drawn into a white image in the port's colours and
        // that image is combined with the port under the text mode, so that
        // srcOr leaves the port unchanged where the image is white.
        cell.image = QImage(cell.width, metrics.height(), QImage::Format_RGB32);
        cell.image.fill(Qt::white);
        QPainter cp(&cell.image);
        cp.fillRect(cell.image.rect(), to_qcolor(bg));
        cp.setFont(font);
        cp.setPen(to_qcolor(fg));
        cp.drawText(QPoint(0, metrics.ascent()), text);
    }
    return *cells.insert(key, cell);
}

} // namespace

void DrawString(MacString s)
{
    GrafPtr port = G->qd.thePort;
    if (!port)
        return;
    QFont font = port_font(port);
    QString text = decode(s.text, font);
    if (G->bDirectText || port == print_port || port->filler == 'R') {
        int width = QFontMetrics(font).horizontalAdvance(text);
        PortPainter p(port);
        if (p.active()) {
            p->setFont(font);
            p->setPen(to_qcolor(port->rgbFgColor));
            p->setBackgroundMode(Qt::TransparentMode);
            p->drawText(QPoint(port->pnLoc.h, port->pnLoc.v), text);
        }
        port->pnLoc.h += width;
        return;
    }
    const TextCell &cell = text_cell(font, text, port->rgbFgColor, port->rgbBkColor);
    if (cell.width <= 0)
        return;
    {
        PortPainter p(port);
        if (p.active()) {
            p->setCompositionMode(text_op);
            p->drawImage(QPoint(port->pnLoc.h, port->pnLoc.v - cell.ascent), cell.image);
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
    QFont font = port_font(port);
    int width = QFontMetrics(font).horizontalAdvance(decode(s.text, font));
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
    QFont font = port_font(G->qd.thePort);
    QFontMetrics m(font);
    // The ascent counts the internal leading once more, as the layout code
    // that places text lines expects.
    int internalLeading = std::max(0, m.height() - font.pixelSize());
    info->ascent = int16_t(m.ascent() + internalLeading);
    info->descent = int16_t(m.descent());
    info->widMax = int16_t(m.maxWidth());
    info->leading = int16_t(m.leading());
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
