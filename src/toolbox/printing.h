#pragma once
// Printing Manager records. The print record is stored with every notation
// context of a document, so it keeps its classic 116-byte layout exactly.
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
