#pragma once
// Node kinds: one-byte codes 78..126, each the character code of its letter.
#include <cstdint>

enum NodeKind : uint8_t {
    BARSEP = 78, NIFFT, COPY, TSMOD, NIFFX, FNAME, VOICES, NOTEPTR, PLAY, ROD, SPRING,
    UNDO, MARK, COLOR, RNOTE, GE_CHAR, GE_STRING, GE_LINE, GE_CURVE, RMOVE, SPACC,
    AMOVE, VINFO, NOTE, CLEF, KEYSIG, TIMESIG, BAR, FREE, TPARAM, TEXT, LINE, PARAM,
    TEMPO, NTDATA, CDDATA, CDDATA2, ENDSYST, PRINT, SMOVE, NA, BEAMING, PDATA, SPACE,
    MIDI, CMOVE, ZONE, NTVIEW, PVIEW
};

constexpr int FIRST_KIND = BARSEP;
constexpr int LAST_KIND = PVIEW;

// One name per kind code, indexed by the code ("BARSEP" ... "PVIEW");
// entries below 78 are null.
extern const char *const kind_name_table[LAST_KIND + 1];

inline bool is_ge_kind(int kind) { return kind >= GE_CHAR && kind <= GE_CURVE; }
