#pragma once
// TextEdit: one line of styled text (at most 255 characters) edited in place
// over a window by a rich-text edit widget, which does the typing, selection,
// clipboard and character formats. After every change the text is copied
// back into the record, so that teLength and hText read as on a Mac.
#include "toolbox/quickdra.h"

class QTextEdit;

// The first entry of a record's line-height table: the text's line height and
// ascent, as TECalText found them.
struct LHElement {
    int16_t lhHeight, lhAscent;
};

// The port of a TextEdit record: its edit widget and the line-height table.
struct TEPort {
    QTextEdit *hwnd;
    void *hdc;     // none
    Handle lhTab;  // holds the handle of the line-height table
};

struct TERec {
    Rect destRect;  // not used
    Rect viewRect;  // where the text shows, in the window's coordinates
    Rect selRect;
    int16_t lineHeight, fontAscent;
    Point selPoint;
    int16_t selStart, selEnd;  // the selection, refreshed from the widget
    int16_t active;
    void *wordBreak, *clikLoop;
    int32_t clickTime;
    int16_t clickLoc;
    int32_t caretTime;
    int16_t caretState, just;
    int16_t teLength;  // characters in hText
    Handle hText;      // 256 bytes: the text, NUL-ended
    int16_t recalBack, recalLines, clikStuff, crOnly, txFont;
    uint8_t txCharset, txFace;
    char filler;
    int16_t txMode, txSize;
    TEPort *inPort;
    void *highHook, *caretHook;
    int16_t nLines;
    int16_t lineStarts[1];
    uint32_t dwMask;  // which attributes are the same over the last selection asked about
};
using TEPtr = TERec *;
using TEHandle = TERec **;

struct TextStyle {
    int16_t tsFont;     // font number
    uint8_t tsFace;     // bold 1, italic 2, underline 4, strike-out 8
    uint8_t tsCharset;
    int16_t tsSize;     // pixels
    RGBColor tsColor;   // not used
};

// Mode bits of TESetStyle.
enum { doFont = 1, doFace = 2, doSize = 4 };

// Bits of dwMask.
enum : uint32_t {
    CFM_BOLD = 0x1,
    CFM_ITALIC = 0x2,
    CFM_UNDERLINE = 0x4,
    CFM_STRIKEOUT = 0x8,
    CFM_CHARSET = 0x08000000,
    CFM_FACE = 0x20000000,
    CFM_SIZE = 0x80000000,
};

constexpr int teMaxLength = 255;

TEHandle TEStylNew(const Rect *destRect, const Rect *viewRect);
void TEDispose(TEHandle te);
void TEActivate(TEHandle te);
void TEDeactivate(TEHandle te);
void TEUpdate(const Rect *rect, TEHandle te);
void TEKey(int16_t key, TEHandle te);
void TEClick(Point pt, Boolean extend, TEHandle te);
void TEInsert(const char *text, int32_t len, TEHandle te);
void TESetSelect(int32_t start, int32_t end, TEHandle te);
void TECut(TEHandle te);
void TECopy(TEHandle te);
void TEStylPaste(TEHandle te);
void TEDelete(TEHandle te);
Point TEGetPoint(int16_t offset, TEHandle te);
void TEGetStyle(int16_t offset, TextStyle *style, int16_t *lineHeight, int16_t *ascent, TEHandle te);
void TESetStyle(int16_t mode, const TextStyle *style, Boolean redraw, TEHandle te);
void TECalText(TEHandle te);
// Every line break of the widget's text (the record holds only the first
// line) becomes a blank, keeping formats and the selection.
void te_line_breaks_to_blanks(TEHandle te);

// Internal to the layer and its tests.
// Copies the widget's text and selection back into the record.
void te_sync(TEHandle te);
// The record's line-height table.
LHElement *te_line_height(TEHandle te);
// How many times the widget was asked for a selection's format.
extern int te_format_queries;
