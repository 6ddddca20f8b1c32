#pragma once
// Symbols that belong to a time point rather than to one voice (clefs, bar
// lines, time signatures, beaming rules, zones): every voice sounding at
// that point carries its own copy, in the run of nodes before its note at
// that time. These place, replace and remove such copies consistently.
#include <cstdint>

#include "editing/editing_services.h"
#include "model/node.h"

// What one symbol command chose, read by its per-note callbacks.
struct SymbolCommand {
    int16_t answer = 'W';      // 'W' not asked yet, 'V' confirmed, 'X' declined
    int16_t all_staves = 0;    // "All Staves" rather than "Current Staff Only"
    int16_t here = 1;          // "Before Current Note" rather than "At End of System"
    int16_t following = 0;     // later symbols too (bars: bit 0 separators, bit 1 type)
    int16_t barsep = 0;        // the bar line reaches the next staff
    int16_t bracket = 0, brace = 0;
    int16_t following_systems = 0;
    Node tmpl = NIL;           // the command's symbol, outside every voice
};
extern SymbolCommand symbol_command;

// The tolerance within which a voice's note stands at a time point.
constexpr int32_t BOUNDARY_TICKS = 50;

// Places, visits or removes nodes of kind before each voice's node at at's
// time (same_staff: only voices on at's staff). 1 when a node of the kind
// already stood at that point in some voice visited.
int16_t insert_in_all_voices(Node at, int kind, int16_t remove, Node tmpl, VoiceNodeCallback callback,
                             int16_t same_staff);
// 1 when a node of kind stands just before the ENDSYST that closes node's
// system in some voice on node's staff.
int16_t find_kind_on_staff(Node node, int kind);
// Asks once whether a symbol may go where some voice has no note; 1 go on.
int16_t confirm_timing_boundary(Node at, int16_t same_staff, const char *name);
