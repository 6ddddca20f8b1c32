// Text faces kept for the run: building a font, resolving its family and
// measuring it cost far more than drawing a glyph, and a music page draws
// the same few glyphs thousands of times.
#include "toolbox/text_faces.h"

#include "toolbox/fonts.h"
#include "toolbox/port_paint.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Bumped when fonts are added or removed, so faces resolved before then
// are made again.
unsigned font_generation = 1;

void watch_font_database()
{
    static bool watching = false;
    if (watching || !qGuiApp)
        return;
    watching = true;
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { ++font_generation; });
}

QFont make_font(const FaceRequest &r)
{
    QFont font(drawing_family(r.face));
    font.setPixelSize(r.size > 0 ? r.size : 12);
    font.setWeight(r.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(r.italic);
    font.setUnderline(r.underline);
    font.setStrikeOut(r.strikeOut);
    return font;
}

// Text is one byte per character. The program's own faces take the byte as
// the glyph code through their symbol-font code points (a shaper would hide
// some Latin-1 ones, such as the soft hyphen that is cut time); the Symbol
// face (or the family drawn in its place) reads its own encoding; Sonata
// takes the byte as it is; text faces read the Windows western code page,
// which differs from Latin-1 only in 0x80 to 0x9F.
FontFace::Encoding encoding_of(const QFont &font)
{
    const QString family = font.family();
    if (family == QLatin1String("Vosk") || family == QLatin1String("Pirn"))
        return FontFace::music;
    if (family == QLatin1String("Symbol"))
        return FontFace::symbol;
    const QString substitute = face_family(face_number("Symbol"));
    if (!substitute.isEmpty() && family == substitute)
        return FontFace::symbol;
    if (family == QLatin1String("Sonata"))
        return FontFace::latin1;
    return FontFace::code_page;
}

void make_face(FontFace &face, const FaceRequest &r)
{
    face.font = make_font(r);
    face.metrics = QFontMetrics(face.font);
    face.encoding = encoding_of(face.font);
    face.ascent = face.metrics.ascent();
    face.descent = face.metrics.descent();
    face.height = face.metrics.height();
    face.leading = face.metrics.leading();
    face.max_width = face.metrics.maxWidth();
    face.cells.clear();
    face.request = r;
    face.generation = font_generation;
}

// The smallest rectangle holding every pixel that is not white.
QRect ink_box(const QImage &image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

std::string request_key(const FaceRequest &r)
{
    std::string key(r.face, strnlen(r.face, sizeof r.face));
    key += char(0);
    key.append(reinterpret_cast<const char *>(&r.size), sizeof r.size);
    key += char(r.bold | r.italic << 1 | r.underline << 2 | r.strikeOut << 3);
    return key;
}

} // namespace

QString FontFace::decode(const char *bytes) const
{
    const int length = int(std::strlen(bytes));
    switch (encoding) {
    case music: return private_font_text(bytes, length);
    case symbol: return symbol_font_text(bytes, length);
    case latin1: return QString::fromLatin1(bytes, length);
    case code_page: break;
    }
    return code_page_text(bytes, length);
}

const TextCell &FontFace::cell(const char *bytes, const RGBColor &fg, const RGBColor &bg)
{
    std::string key;
    for (uint16_t part : {fg.red, fg.green, fg.blue, bg.red, bg.green, bg.blue})
        key += char(part & 0xFF);
    key += bytes;
    auto found = cells.find(key);
    if (found != cells.end())
        return found->second;
    if (cells.size() > 8192)
        cells.clear(); // texts in many colours: start again rather than grow
    const QString text = decode(bytes);
    TextCell made;
    made.width = metrics.horizontalAdvance(text);
    made.ascent = ascent;
    if (made.width > 0) {
        // The text is drawn into a white image in the port's colours and
        // that image is combined with the port under the text mode, so that
        // srcOr leaves the port unchanged where the image is white. A cell
        // of the advance and the line's height alone would cut off the ink
        // of glyphs that overhang it (a fermata's arc left of its origin).
        const QRect box = QRect(0, -ascent, made.width, height).united(metrics.boundingRect(text).adjusted(-1, -1, 1, 1));
        made.left = -box.left();
        made.ascent = -box.top();
        made.image = QImage(box.size(), QImage::Format_RGB32);
        made.image.fill(Qt::white);
        QPainter cp(&made.image);
        cp.fillRect(made.image.rect(), to_qcolor(bg));
        cp.setFont(font);
        cp.setPen(to_qcolor(fg));
        cp.drawText(QPoint(made.left, made.ascent), text);
        cp.end();
        made.ink = ink_box(made.image);
    }
    return cells.emplace(std::move(key), std::move(made)).first->second;
}

const PrintedText &FontFace::printed(const char *bytes)
{
    auto found = printed_texts.find(bytes);
    if (found != printed_texts.end())
        return found->second;
    if (printed_texts.size() > 8192)
        printed_texts.clear();
    const QString text = decode(bytes);
    PrintedText made;
    made.width = metrics.horizontalAdvance(text);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (line.isValid()) {
        // Runs placed from the line's top: drawn at the baseline less the
        // ascent the layout used.
        const QList<QGlyphRun> runs = layout.glyphRuns();
        made.runs.assign(runs.begin(), runs.end());
        made.ascent = line.ascent();
    }
    return printed_texts.emplace(bytes, std::move(made)).first->second;
}

FontFace &text_face(const FaceRequest &request)
{
    static std::unordered_map<std::string, std::unique_ptr<FontFace>> faces;
    watch_font_database();
    std::unique_ptr<FontFace> &face = faces[request_key(request)];
    if (!face) {
        face = std::make_unique<FontFace>();
        make_face(*face, request);
    }
    return fresh_face(*face);
}

FontFace &fresh_face(FontFace &face)
{
    if (face.generation != font_generation)
        make_face(face, face.request);
    return face;
}
