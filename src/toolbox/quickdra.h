#pragma once
// QuickDraw: ports and drawing. Every port draws into an image of its own
// (window ports included; a window shows its image when it is painted), or,
// for the print port, into a painter kept open on the printer.
#include "toolbox/pascal.h"
#include "toolbox/types.h"

class QCursor;
class QFont;
struct FontFace;
class QImage;
class QPainter;
class QWidget;

struct RGBColor {
    uint16_t red, green, blue;  // 0 to 255 each
};

// The pixels a port draws into, as CopyBits reads them.
struct PixMap {
    PixMap **hPixMap;  // with pPixMap: reads as a handle to this record
    PixMap *pPixMap;
    QImage *image;
    Ptr baseAddr;
    int32_t rowBytes;
    Rect bounds;
};

// A clip saved by GetClip for SetClip to restore.
struct Region {
    Rect rgnBBox;
    int16_t iSaveDC;  // nonzero once GetClip stored a clip here
    int16_t rgnSize;
    Boolean clipOn;
    Rect clip;
};
using RgnPtr = Region *;
using RgnHandle = Region **;

struct Cursor {
    QCursor *hCursor;
    int16_t data[16];
    int16_t mask[16];
    Point hotSpot;
};
using CursPtr = Cursor *;
using CursHandle = Cursor **;

// The pen as values, so restoring it never refers to anything that a later
// PenPat or PenSize replaced.
struct PenState {
    int16_t brushPat;  // pattern index of the brush
    RGBColor penColor;
    Boolean penDotted;
    Point pnLoc;
    Point pnSize;
    int16_t pnMode;
    int16_t pnPat;
};

struct FontInfo {
    int16_t ascent, descent, widMax, leading;
};

struct GrafPort;
using GrafPtr = GrafPort *;
using WindowPtr = GrafPort *;
using DialogPtr = GrafPort *;
using WindowRecord = GrafPort;
using WindowPeek = GrafPort *;

struct GrafPort {
    QWidget *hwnd;       // the window; none for offscreen and print ports
    QImage *image;       // the pixels (owned by the port)
    QPainter *painter;   // kept open on a device that is not an image (print port)
    Boolean bNewFontPending;
    FontFace *hFont;     // the face made from the request (kept for the run, not owned)
    GrafPtr offscreenPort;
    PixMap portBits;
    Rect portRect;
    RgnHandle visRgn, clipRgn;
    Boolean clipOn;      // drawing is limited to clip (port coordinates)
    Rect clip;
    RGBColor rgbFgColor, rgbBkColor;
    // The pen: brush pattern, pen colour and style, position, size, mode.
    int16_t brushPat;
    RGBColor penColor;
    Boolean penDotted;
    Point pnLoc, pnSize;
    int16_t pnMode, pnPat, pnVis;
    int16_t txFont;
    uint8_t txCharset, txFace;
    char filler;  // kind letter: 'F' frame, 'D' dialog, 'P' palette,
                  // 'M' document, 'X' other window, 'O' offscreen, 'R' print
    int16_t txMode, txSize;
    int16_t spExtra;
    // The window part.
    Rect portOffset;  // frame insets (left, top <= 0)
    int16_t windowKind;
    Boolean visible, hilited, goAwayFlag, spareFlag;
    RgnHandle strucRgn, contRgn, updateRgn;
    Handle dataHandle;
    GrafPtr nextWindow;
    int32_t refCon;  // index in the window list
    Boolean updatePending;  // the window's contents must be drawn again
    Boolean inUpdate;
};

enum { dialogKind = 2, userKind = 8 };

// Pattern indexes of PenPat.
enum { dkGray = 0, ltGray = 1, gray = 2, striped = 3, black = 4, white = 5, reallyWhite = 6 };

// Transfer modes.
enum {
    srcCopy = 0, srcOr, srcXor, srcBic, notSrcCopy, notSrcOr, notSrcXor, notSrcBic,
    patCopy = 8, patOr, patXor, patBic, notPatCopy, notPatOr, notPatXor, notPatBic,
};

// Text faces.
enum { normal = 0, bold = 1, italic = 2, underline = 4, strikeout = 8 };

struct QDGlobals {
    Cursor arrow;
    GrafPtr thePort;
    void *randSeedA;  // set to each other's address by InitGraf
    void *randSeedB;
    int16_t one;
};

// Calls on the current port.
void InitGraf(QDGlobals *globals);
void GetPort(GrafPtr *port);
void SetPort(GrafPtr port);
// Makes port an offscreen port of the current port; PortSize gives it pixels.
void OpenPort(GrafPtr port);
void ClosePort(GrafPtr port);
void PortSize(int16_t w, int16_t h);
void CopyBits(const PixMap *srcBits, const PixMap *dstBits, const Rect *srcRect, const Rect *dstRect,
              int16_t mode, RgnHandle maskRgn);
void Move(int16_t dh, int16_t dv);
void MoveTo(int16_t h, int16_t v);
void Line(int16_t dh, int16_t dv);
void LineTo(int16_t h, int16_t v);
void PenSize(int16_t w, int16_t h);
void PenMode(int16_t mode);
void PenPat(int16_t index);
void PenNormal();
void GetPenState(PenState *ps);
void SetPenState(const PenState *ps);
void RGBForeColor(const RGBColor *color);
void RGBBackColor(const RGBColor *color);
void PaintRect(const Rect *r);
void __FrameRect(const Rect *r);
void __FillRect(const Rect *r, int16_t pattern);
void EraseRect(const Rect *r);
void ClipRect(const Rect *r);
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void GetClip(RgnHandle rgn);
void SetClip(RgnHandle rgn);
Boolean EmptyRgn(RgnHandle rgn);
void TextFont(int16_t font);
void TextFont2(int16_t font, uint8_t charset);
void TextSize(int16_t size);
void TextFace(int16_t face);
void TextMode(int16_t mode);
void DrawString(MacString s);
void DrawChar(char ch);
int16_t StringWidth(MacString s);
int16_t CharWidth(char ch);
void GetFontInfo(FontInfo *info);
void InitCursor();
void __SetCursor(const Cursor *cursor);

// Internal to the layer and its tests.
void init_port_record(GrafPtr port, QWidget *hwnd, QImage *image, char kind);
// Frees what the port owns (image, font); the record itself stays.
void dispose_port_objects(GrafPtr port);
// The print port, when one is open (drawing goes to its painter).
extern GrafPtr print_port;
// The face and pixel size the next text will be drawn in.
const char *requested_font_face();
int requested_font_size();
