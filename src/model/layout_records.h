#pragma once
// The formatter's working records: one per staff of the page being
// formatted, one per voice, and the format globals every pass shares. The
// model's staff-chain and time queries read them too, so they are plain
// globals, zeroed at start. The derived nodes the formatter leaves in the voice lists (NTDATA after a
// placed note, CDDATA and CDDATA2 after the last note of a staff chord) are
// reached through the field accessors of model/fields.h.
#include <cstdint>

#include "model/node.h"

constexpr int MAX_VOICES = 64;
constexpr int MAX_STAVES = 64;
constexpr int CHAIN_LAYERS = 8;

// Stem direction codes, shared by NOTE xdir, NTDATA xstmdir, PRINT
// xprintdir and a voice's forced direction.
enum : int16_t { STEM_DOWN = 1, STEM_UP = 2, STEM_UNSET = 3 };

// Chord extents of a CDDATA that nothing has widened yet.
constexpr int16_t HIY_UNSET = -30000;
constexpr int16_t LOY_UNSET = 30000;

// A 16-bit placement field that the formatter has not filled.
constexpr int16_t NOT_PLACED = -1000;

// Relink time of a voice that has nothing more to link in the system.
constexpr int32_t RL_TIME_DONE = 1000000000;

// The voice number a print-chain head NOTE carries.
constexpr int CHAIN_HEAD_VOICE = 54;

struct SDATA {
    Node ppnt[CHAIN_LAYERS];      // chain heads: a NOTE followed by its own NTDATA
    int16_t ymid;                 // middle staff line, page units, y upward
    int16_t yspace;               // distance between staff lines
    int16_t nlines;               // number of staff lines
    int16_t stype;                // 0 normal, 1 and 2 tablature, 3 piano tablature
    Node pcur[CHAIN_LAYERS];      // per layer the last note linked by relink
    int32_t spcnext[CHAIN_LAYERS];    // per layer the time of the next chord (spacing)
    int32_t staff_syswc;          // the system's end time
    int32_t relink_steps;         // relink steps of the system just linked
    int32_t layer_hold[CHAIN_LAYERS]; // -T: stems down until T, +T: up until T
    int32_t drawaux[CHAIN_LAYERS];    // system drawing pass
    int16_t measure_start_x[CHAIN_LAYERS]; // per layer the x where the current measure begins
    uint8_t sysstart;             // first staff of a system
    uint8_t scr_sysstart;         // screen copy of sysstart
    int16_t scr_ymid;             // screen copy of ymid
    int16_t spcx;                 // least room from the last chord to the system end
    int16_t notes_x;              // x where the system's notes start
};

struct VDATA {
    Node sys_start;       // ENDSYST that starts the system being formatted
    Node sys_end;         // next ENDSYST; equal to sys_start when the voice is empty here
    Node print;           // PRINT in force
    int16_t lhrh_dir;     // stem direction forced by a hand switch; STEM_UNSET none
    int16_t lhrh_passive; // lhrh_dir came from another voice and ends at the next bar
    Node rl_cursor;       // relink: the next node of the voice to link
    int32_t rl_time;      // relink: time of the voice's next chord
    Node beaming_start;   // BEAMING in force at the page start
    Node beaming;         // BEAMING in force while beams are decided
    Node clef;            // CLEF, TIMESIG and KEYSIG in force at the system start
    Node timesig;
    Node keysig;
    // While a format runs: the TIMESIG and PRINT a walk back through the
    // voice's own list from kept_start would find (NIL: none), kept as the
    // systems are formatted so that a whole-measure rest or a voice's layer
    // is found without walking back further than its own system.
    // kept_start is NIL when nothing is kept.
    Node kept_start;
    Node timesig_before;
    Node print_before;
};

// The staff records are the view's (staff_data, pstaves and oldpage in
// model/view_state.def); the voice records are remade by every format.
extern VDATA voice_data[MAX_VOICES];

// Format globals.
extern int16_t first_pstaff, last_pstaff; // page staves of the system being formatted
extern int16_t system_on_page;            // 1-based system being formatted
extern int16_t format_page_number;        // printed page number
extern int32_t rl_now;                    // relink time
extern int32_t syswc;                     // latest end time of a printed voice in the system
extern int32_t measure_start[MAX_STAVES]; // per staff the relink time of the last bar line
extern Node first_note_on_page;
extern int32_t curxloc;                   // current packed x of the spacing pass
// Numbers each run of a pass of the system pass chain, 0 while none runs.
// A run leaves the staff chains before what its pass has reached as they
// are, and, but for the relink pass, which moves the voices on to their
// PRINTs, the voice records too; so a search may keep its answers for the
// rest of the run.
extern uint32_t format_pass_run;

// True when the voice takes no part in the current notation context.
bool voice_inactive(int voice);
// True when the voice has no system where the formatter stands.
bool voice_system_empty(int voice);

// Makes the head pair (NOTE, NTDATA) of a print chain.
Node new_print_chain_head();
// Frees every print-chain head of every staff; when a document closes.
void free_print_chain_heads();

// Gives a fresh CDDATA its unfilled extents.
void reset_chord_extents(Node cddata);
