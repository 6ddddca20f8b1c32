#pragma once
// The formatter's working records: one per staff of the page being
// formatted and one per voice. The model's staff-chain and time queries read
// them too, so they are plain globals.
#include <cstdint>

#include "model/node.h"
#include "model/voice_heads.h"

constexpr int MAX_STAVES = 64;
constexpr int CHAIN_LAYERS = 8;

struct SDATA {
    Node ppnt[CHAIN_LAYERS];       // print-chain heads, one per layer
    int16_t ymid;                  // y of the middle line, page units
    int16_t yspace;                // distance between staff lines
    int16_t nlines;
    int16_t stype;                 // 0 normal, 1 and 2 tablature, 3 piano tablature
    Node pcur[CHAIN_LAYERS];       // last note linked per layer during relink
    int32_t spcnext[CHAIN_LAYERS];
    int32_t staff_syswc;
    int32_t relink_steps;
    int32_t layer_hold[CHAIN_LAYERS];
    int32_t drawaux[CHAIN_LAYERS];
    int16_t measure_start_x[CHAIN_LAYERS];
    uint8_t sysstart;
    uint8_t scr_sysstart;
    int16_t scr_ymid;
    int16_t spcx;
    int16_t notes_x;
};

struct VDATA {
    Node sys_start;    // ENDSYST starting the system being formatted
    Node sys_end;      // the next ENDSYST (== sys_start: no system here)
    Node print;        // PRINT in force
    int16_t lhrh_dir;  // stem direction forced by a staff switch, 3 none
    int16_t lhrh_passive;
    Node rl_cursor;
    int32_t rl_time;
    Node beaming_start;
    Node beaming;      // BEAMING in force while beams are decided
    Node clef;
    Node timesig;
    Node keysig;
};

extern SDATA staff_data[MAX_STAVES];
extern VDATA voice_data[MAX_VOICES];

// Page staff of the first staff of the system being formatted.
extern int16_t first_pstaff, last_pstaff;

// True when the voice takes no part in the current notation context: it
// has no PRINT after its head, or its page starts at the end of the piece.
bool voice_inactive(int voice);
