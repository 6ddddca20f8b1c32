#pragma once
// Pages and bars of the piece in the current notation context: counting
// pages, finding where a page starts in each voice, bar numbers and the
// page that holds a bar.
#include <cstdint>

#include "documents/header.h"
#include "engine/engine_services.h"
#include "model/node.h"
#include "model/view_state.h"

// The page count and the first bar number of the shown page are the view's
// (model/view_state.def).
extern int16_t beat_warnings_wanted;   // the user still wants the voice timing warnings


// Timing difference (ticks) between voices before a page that is still
// taken as agreement.
constexpr int32_t BEAT_TOLERANCE = 4045;

void count_pages();
// Prepares the voices and staves for page; a page past the last one is
// reported and the last page shown.
void show_page(int16_t page);
// The ENDSYST that starts page in voice; bars and beats (page + 1 entries
// each) get the bar and tick counts of each page up to it.
Node findpage(int16_t voice, int16_t page, int64_t *bars, int64_t *beats);

// What is in force where a page starts in a voice: the last node of each
// kind before the page's ENDSYST and the bar number there. Gathered by the
// walk that finds the page, so later pages cost no walks back to the start.
struct PageStartRecords {
    Node print = NIL, beaming = NIL, clef = NIL, keysig = NIL, timesig = NIL;
    int16_t bar_number = 0;
};
// As findpage, also filling records.
Node findpage(int16_t voice, int16_t page, int64_t *bars, int64_t *beats, PageStartRecords *records);
// The records show_page gathered for voice at the page it last prepared.
const PageStartRecords &page_start_records(int voice);

int16_t bar_number_at(Node node);
Node find_bar_node(int16_t bar, int16_t voice);
int16_t page_of_bar(int16_t bar);

// Makes the ENDSYST nodes that close page system `system` end a page, with
// undo; the page count grows by one.
void split_page(int16_t system);
