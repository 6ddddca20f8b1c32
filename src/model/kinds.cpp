/*
 * Holds the table that turns a node's kind code into its printable name. The code is the index, so
 * the names must stand in the same order as the NodeKind enumeration, after 78 null entries.
 */
#include "model/kinds.h"

// Codes 0..77 have no kind; the names follow the codes in order.
const char *const kind_name_table[LAST_KIND + 1] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "BARSEP", "NIFFT", "COPY", "TSMOD", "NIFFX", "FNAME", "VOICES", "NOTEPTR", "PLAY", "ROD",
    "SPRING", "UNDO", "MARK", "COLOR", "RNOTE", "GE_CHAR", "GE_STRING", "GE_LINE", "GE_CURVE",
    "RMOVE", "SPACC", "AMOVE", "VINFO", "NOTE", "CLEF", "KEYSIG", "TIMESIG", "BAR", "FREE",
    "TPARAM", "TEXT", "LINE", "PARAM", "TEMPO", "NTDATA", "CDDATA", "CDDATA2", "ENDSYST",
    "PRINT", "SMOVE", "NA", "BEAMING", "PDATA", "SPACE", "MIDI", "CMOVE", "ZONE", "NTVIEW",
    "PVIEW",
};
// 78 nulls and 49 names make 127. The array takes its size from LAST_KIND, so this catches a
// changed enumeration but not a dropped name, which would shift the later ones.
static_assert(sizeof kind_name_table / sizeof kind_name_table[0] == 127);
