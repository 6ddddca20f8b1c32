#pragma once
// Printing Manager records. The print record is stored with every notation
// context of a document, so it keeps its classic 116-byte layout exactly.
#include "toolbox/quickdra.h"
#include "toolbox/types.h"

#pragma pack(push, 2)

struct TPrInfo {
    int16_t iDev;
    int16_t iVRes;
    int16_t iHRes;
    RectSmallCoords rPage;
};

struct TPrStl {
    int16_t wDev;  // bit 1 (value 2) set: portrait; clear: landscape
    int16_t iPageV;
    int16_t iPageH;
    int8_t bPort;
    uint8_t feed;
};

struct TPrXInfo {
    int16_t iRowBytes;
    int16_t iBandV;
    int16_t iBandH;  // print scale in percent, 20 to 500
    int16_t iDevBytes;
    int16_t iBands;
    int8_t bPatScale;
    int8_t bUlThick;
    int8_t bUlOffset;
    int8_t bUlShadow;
    uint8_t scan;
    int8_t bXInfoX;
};

struct TPrJob {
    int16_t iFstPage;
    int16_t iLstPage;
    int16_t iCopies;
    int8_t bJDocLoop;
    Boolean fFromUsr;
    uint32_t pIdleProc;  // 32-bit words as stored; never used as addresses
    uint32_t pFileName;
    int16_t iFileVol;
    int8_t bFileVers;
    int8_t bJobX;
};

struct TPrint {
    int16_t iPrVersion;
    TPrInfo prInfo;
    RectSmallCoords rPaper;
    TPrStl prStl;
    TPrInfo prInfoPT;
    TPrXInfo prXInfo;
    TPrJob prJob;
    int16_t printX[17];
};

#pragma pack(pop)

using TPPrint = TPrint *;
using THPrint = TPrint **;

static_assert(sizeof(TPrint) == 116);
static_assert(offsetof(TPrint, prInfo) == 2 && offsetof(TPrint, rPaper) == 16);
static_assert(offsetof(TPrint, prStl) == 24 && offsetof(TPrint, prInfoPT) == 32);
static_assert(offsetof(TPrint, prXInfo) == 46 && offsetof(TPrint, prJob) == 62);
static_assert(offsetof(TPrint, printX) == 82);
static_assert(offsetof(TPrint, prXInfo.iBandH) == 50 && offsetof(TPrint, prXInfo.scan) == 60);
static_assert(offsetof(TPrint, prJob.pIdleProc) == 70 && offsetof(TPrint, prJob.iFileVol) == 78);
static_assert(offsetof(TPrint, prStl.bPort) == 30 && offsetof(TPrint, prJob.bJobX) == 81);

// --- the printing manager ---
// Printing runs on a QPrinter (a printer where one is installed, a PDF file
// always), or on the PDF writer alone for a job without a dialog where no
// print service runs. A selection printed to a file becomes an EPS file instead.
class QImage;

enum : int16_t { iPrAbort = 128 };

// The block PrOpenDoc returns: the print port and the EPS output's state.
struct TPrPort {
    GrafPort gPort;
    char printFile[200];           // the EPS file; empty when not printing a selection to a file
    const QImage *previewSource;   // page image the EPS preview is cut from; null: no preview
};
using TPPrPort = TPrPort *;

void PrOpen();
void PrClose();
void PrintDefault(THPrint hPrint);
// True when the record was invalid and has been reset to the defaults.
Boolean PrValidate(THPrint hPrint);
Boolean PrStlDialog(THPrint hPrint);
// True when confirmed; 0xFF when the Selection choice was made.
Boolean PrJobDialog(THPrint hPrint);
// Without a dialog: the default printer, or a PDF file at pdf_path when no
// printer is installed. False when neither can be opened.
Boolean PrDefaultJob(THPrint hPrint, const char *pdf_path);
TPPrPort PrOpenDoc(THPrint hPrint, TPPrPort port, void *ioBuf);
void PrOpenPage(TPPrPort port, Rect *rect);
void PrClosePage(TPPrPort port);
void PrCloseDoc(TPPrPort port);
int16_t PrError();
// True when the error is the user's stopping the job (nothing to report).
Boolean PrCancelled();
// While held, closing a document leaves the job open, so that the pages of
// several documents (notation contexts) go into one output file; releasing
// the hold ends the job.
void PrHoldJob(bool hold);

// The page range the job dialog starts from: the record's when
// 1 <= first <= last <= 9999, else 1..9999.
void dialog_page_range(int16_t first, int16_t last, int16_t *from, int16_t *to);

// The print and page-setup dialogs. The runner edits the printer, the scale
// and the selection choice and returns whether the user confirmed; tests
// replace it so that no dialog blocks.
class QPrinter;
struct PrintDialogRequest {
    bool setup;            // the page-setup dialog, else the print dialog
    QPrinter *printer;     // set up from the print record
    int16_t scale;         // percent, 20..500
    bool offer_selection;  // a selection exists
    bool selection;        // out: the Selection choice was made
};
using PrintDialogRunner = bool (*)(PrintDialogRequest &request);
extern PrintDialogRunner print_dialog_runner;
