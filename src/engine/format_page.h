#pragma once
// The page formatter: turns the shown page of the current notation context
// into systems and graphic elements, system by system through a fixed chain
// of passes, and can be interrupted by the user between steps.
#include <cstdint>

#include "engine/engine_services.h"
#include "model/node.h"

// 1 only while first_format runs.
extern int16_t first_format_flag;

// format_page and first_format are declared with the engine services.

// Formats started (whole or resumed after an interrupt), for checks that an
// idle program formats nothing.
extern uint64_t formats_done;

// Staves of every system of the page and their vertical places; 0 when
// interrupted or inconsistent.
int16_t find_staves(int16_t page);
// The lowest middle line that the page's foot leaves room for.
int16_t lowest_staff_y();
// The pass chain over the system first_pstaff..last_pstaff; 0 as soon as a
// pass returns 0.
int16_t format_system_passes();
// Clef, key and time signature in force after the system just formatted,
// for the next system.
void find_system_start_objects();
// Copies the new positions of the page to the screen fields.
void copy_screen_positions();

// One step of the system pass chain. Every step has its pass; a step whose
// function is taken away (tests leave out a pass that way) is skipped.
struct FormatPass {
    const char *name;
    int16_t (*run)();
};
extern FormatPass format_pass_chain[];
extern const int format_pass_count;

// The formatter's interrupt poll: every poll of a format goes through it.
// poll_observer, when set, is told of every poll (benchmarks measure the
// gaps between polls with it).
int16_t format_poll();
extern void (*poll_observer)();
