#pragma once
// The modal dialogs that edit one symbol before a command inserts it, with
// the placement radios they share, and the Options and Layout dialogs of
// the notation contexts. The symbol dialogs only fill their record (a node
// outside every voice); the caller applies it. Each returns 1 for OK or
// Delete, 0 for Cancel.
#include <cstdint>

#include "model/node.h"
#include "toolbox/dialogs.h"

// Items the symbol dialogs share.
enum : int16_t {
    WHERE_OK = 1,
    WHERE_CANCEL = 2,
    WHERE_DELETE = 3,
    WHERE_BEFORE_NOTE = 4,
    WHERE_END_OF_SYSTEM = 5,
    WHERE_CURRENT_STAFF = 6,
    WHERE_ALL_STAVES = 7,
};

void setup_where_radios(DialogPtr dialog, int16_t all_staves_default, int16_t *scope, int16_t *place,
                        int16_t delete_for_before, int16_t no_end_of_system);
// Handles the placement items; 0 for any other item.
int16_t where_radios_hit(DialogPtr dialog, int16_t item, int16_t *scope, int16_t *place, int16_t delete_for_before,
                         int16_t delete_for_end);

// Delete sets the sub-beam to -1.
int16_t beaming_rule_dialog(Node rule, int16_t *all_staves, int16_t *here, int16_t exists_before,
                            int16_t exists_at_end);
// Delete sets the clef code to -1 (read it as a signed byte).
int16_t clef_dialog(Node clef, int16_t *all_staves, int16_t *here, int16_t *remainder, int16_t exists_before,
                    int16_t exists_at_end);
// connect: the bar reaches the next staff (its BARSEP); copy: bit 0 the
// connections, bit 1 the style go to the remainder of the piece. Delete
// sets the type to -1 (a signed byte).
int16_t bar_dialog(Node bar, int16_t *connect, int16_t *all_staves, int16_t *here, int16_t *copy,
                   int16_t exists_before, int16_t exists_at_end);
// bracket: 1 on the staff, 0 on it and to the next staff, 2 none.
int16_t bracket_dialog(int16_t *bracket, int16_t *brace, int16_t *all_staves, int16_t *following);
// Delete sets the numerator to -1.
int16_t tsig_dialog(Node timesig, int16_t *all_staves, int16_t *here, int16_t exists_before, int16_t exists_at_end);

// 1 when something was changed.
int16_t options_dialog();
int16_t layout_dialog();

// The clef and time signature dialogs name the voice of this note.
void set_symbol_voice(Node note);
const char *symbol_voice_text();
