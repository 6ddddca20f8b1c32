#pragma once
// The fonts text is measured and drawn with: one face per requested family,
// pixel size and style, kept for the run, with what every text call needs
// of it worked out once (how its bytes read, its metrics, its drawn texts).
#include "toolbox/quickdra.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

struct FaceRequest {
    char face[32] = "Vosk";
    int size = 12;
    bool bold = false, italic = false, underline = false, strikeOut = false;
};

// A text drawn into a cell in the port's colours, blitted wherever it is
// drawn again. `ink` is the part of the cell that is not white: under the
// modes that leave the port unchanged where the cell is white, only that
// part need be combined (a music face's line is far taller than a glyph).
// The cell holds the text's whole ink, also where a glyph reaches left of
// its pen position or past its advance, above the face's ascent or below
// its descent: `left` and `ascent` are the pen's column and the baseline's
// row in the cell.
struct TextCell {
    QImage image;
    QRect ink;
    int width = 0, ascent = 0, left = 0;
};

// A text as the printer draws it: shaped once into glyph runs (placed from
// the top of the line), which are drawn wherever the text is printed again.
struct PrintedText {
    std::vector<QGlyphRun> runs;
    int width = 0;
    qreal ascent = 0;
};

struct FontFace {
    enum Encoding : uint8_t { music, symbol, latin1, code_page };

    QFont font;
    QFontMetrics metrics{QFont()};
    Encoding encoding = code_page;
    int ascent = 0, descent = 0, height = 0, leading = 0, max_width = 0;
    // Keyed by the foreground and background colours and the text's bytes.
    std::unordered_map<std::string, TextCell> cells;
    FaceRequest request;
    unsigned generation = 0;

    // The text's bytes as the characters this face draws.
    QString decode(const char *bytes) const;
    // The cell of a text in these colours, drawn on first use.
    const TextCell &cell(const char *bytes, const RGBColor &fg, const RGBColor &bg);
    // The glyph runs of a text, shaped on first use.
    const PrintedText &printed(const char *bytes);
    std::unordered_map<std::string, PrintedText> printed_texts;
};

// The face of a request, made on first use; the reference stays valid for
// the run.
FontFace &text_face(const FaceRequest &request);
// The face made again if fonts were installed or removed since it was made.
FontFace &fresh_face(FontFace &face);
