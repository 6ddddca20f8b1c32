#pragma once
// Measures of rests inserted in every voice that takes part (the Insert
// Measures command and the first measures of a new piece) and whole
// measures deleted.
#include <array>
#include <cstdint>

#include "model/layout_records.h"
#include "model/node.h"

// The last request, kept so that the dialogs open with the values last used.
struct MeasureRequest {
    int16_t new_piece = 0;
    int16_t before_note = 1; // before the current note, else at the end of its system
    int16_t all_staves = 1;
    int16_t count = 1;       // measures
    int16_t beats = 4, beat_value = 4;
    int16_t per_system = 4, per_page = 6;
    int16_t on_current_system = 1; // else new systems and pages are started
    int16_t grand_staff = 1; // a new piece's first part on two staves
    char part_name[17] = {};
};
extern MeasureRequest measure_request;

// The Delete Measures dialog's last answers, which it opens with again.
struct DeleteRequest {
    int16_t count = 1;
    int16_t all_staves = 1;
};
extern DeleteRequest delete_request;

// One rest of a measure: its value (1 whole, 2 half ...) and dots.
struct MeasureRest {
    int16_t lgval, dots;
};
// The rests that fill one measure of beats x beat_value, at most 16; 0 for
// a beat value that is no power of two.
int make_measure_rests(int16_t beats, int16_t beat_value, MeasureRest *rests);

// Inserts the request's measures at the insertion point (a new piece: at
// the end of every voice); 0 when the user cancelled.
int16_t make_measures(const MeasureRequest &request);
// The Insert Measures (or New Piece) dialog on request; 0 on Cancel.
int16_t measures_dialog(MeasureRequest *request, bool insertion_point_given);

// The page count, the shown page and where it starts in every voice.
struct PageState {
    int16_t count = 1, current = 1;
    std::array<Node, MAX_VOICES> starts{};
    bool operator==(const PageState &) const = default;
};
PageState page_state();
// Delete Measures took witness, a page end of voice, away and moved the
// pages from before to what they are now: Undo and Redo bring back either.
void remember_page_change(int voice, Node witness, const PageState &before);
// The layout nodes of voice's shown page go: the page they were made for
// no longer ends where it did.
void drop_page_layout(int voice);
