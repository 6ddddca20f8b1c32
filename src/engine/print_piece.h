#pragma once
// Printing and page setup: every notation context keeps its own print
// record; printing makes each chosen context current and plots its pages
// into the printer. Print_init is declared with the plotting calls.
#include <cstdint>

#include "model/view_state.h"
#include "toolbox/printing.h"

// The record the printing manager's dialogs work on; a copy of the current
// context's print record while printing or setting up pages.
extern THPrint print_handle;

// The print scale percent that fits the current context's page on paper of
// width x height tenths of an inch; 99..104 are advised as 100.
int16_t scaling_advice(int16_t paper_width, int16_t paper_height);
// Page setup for the chosen contexts (flags by context number); null asks
// which in the Choose Notation Contexts dialog.
void page_setup(const uint8_t *chosen);
// 0 the current context, 1 the contexts chosen in a dialog, -1 every
// context and every page without the print dialog.
void print_piece(int16_t which);
// The same once the contexts are chosen (flags by context number), with
// the "Skip Every Other Page" choice.
void print_chosen_contexts(int16_t which, const uint8_t *chosen, int16_t skip);
// Retitles the music window and copies the current context's print record
// into print_handle.
void use_context_page_setup();

// The pages printed of a context: the range asked for, at least 1 and at
// most the context's page count.
void clamp_print_range(int16_t *first, int16_t *last, int16_t pages);
