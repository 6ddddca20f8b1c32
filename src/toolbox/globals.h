#pragma once
// G: the toolbox layer's single globals block. The application reads the
// current event and message from it and sets a few switches in it.
#include "toolbox/events.h"
#include "toolbox/midi.h"
#include "toolbox/quickdra.h"

class QMenuBar;
class QWidget;
struct ControlRecord;
using ControlHandle = ControlRecord **;

constexpr int USER_COLORS = 16;

struct LibGlobals {
    EventRecord event;  // the current event
    ToolboxMsg msg;     // the message it was made from (time in ticks)
    int16_t nCmdShow;
    int16_t eventArg;     // second argument of every event callback (0)
    int16_t eventResult;  // what the last event callback returned
    QWidget *hwndMDIClient, *hwndConsole, *hwndConsoleEdit, *hwndFrame, *hwndPalette;
    QMenuBar *hMenuBar;
    int32_t bSpaceToClient;  // space bar in a dialog with item 103 goes to the document
    int32_t lastKeyDown;     // virtual key of the last key-down seen by a dialog
    int32_t bTrimTrailingBlank;
    int32_t bDirectText;  // DrawString draws straight onto the port
    Rect selectionRect;
    int16_t paletteCommand;
    char fileToOpen[256];  // path handed over by a second start, NUL-ended
    char iniPath[256];
    char osTypeText[16];
    void (*paletteDrawProc)(void *item);
    ControlHandle hScrollControl, vScrollControl;
    char paramText[4][2048];
    int16_t lastDItem;
    uint32_t customColors[USER_COLORS];
    QDGlobals qd;
    Handle desktopRgn;  // Region: the frame's client area in screen coordinates
    Handle wmgrPort;    // GrafPort: the same with the menu bar above it
    MIDIPacket midiInPacket;
    void (*timeProc)(uint32_t time, uint32_t);
    int32_t midiInDevice, midiOutDevice;
    int16_t swapTabSpace;  // Tab and Space swap their meaning in lyrics
};

// The application's event handler: called with G and G->eventArg for every event.
using EventProc = int16_t (*)(LibGlobals *g, int16_t arg);

// The block exists from program start; LibInit also returns it.
extern LibGlobals *const G;
