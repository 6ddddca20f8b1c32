#pragma once
// Notation contexts: the dialog that creates, names, selects and deletes
// them, and the operations that give a context parts or take parts away
// while keeping the staff and bracket numbers of each system consistent.
// A part shows in a context when its voices carry PRINT nodes of that
// context; the order in which parts are added is the order of their staves.
#include <cstdint>

#include "model/node.h"
#include "toolbox/dialogs.h"
#include "toolbox/lists.h"

constexpr int16_t NOTATION_CONTEXTS_DIALOG = 26757;
// The context every part shows in; it cannot lose parts or be deleted.
constexpr int16_t SCORE_CONTEXT = 1;

// The dialog's state while it is up (null dialog and lists otherwise). The
// pending flag is set while a new or newly populated context still needs
// its systems laid out.
extern DialogPtr ncontext_dialog;
extern ListHandle ncontext_parts_list;
extern ListHandle ncontext_contexts_list;
extern int16_t new_context_pending;

// bar: the bar the insertion point returns to at the end.
void notation_contexts_dialog(int16_t bar);
void select_notation_context(int16_t n, int16_t bar);
// Selects in the parts list every part shown in the current context.
void show_context_parts();
// Rebuilds the contexts list while the dialog is up.
void fill_contexts_list();
// The first voice with a PRINT in the current context; -10 for none.
int32_t first_context_voice();
// Adds or removes parts so that the context shows the parts list's choice.
void apply_context_parts();
// 1 when the context was deleted (the Score is selected then).
uint32_t delete_notation_context(int16_t bar);

// part: a part name. 1 on success, 0 when refused or cancelled.
uint32_t add_part_to_context(const char *part);
void make_room_for_part(const char *part, Node print);
uint32_t remove_part_from_context(const char *part);
// At the place of print (the first note after it, with its system and
// time): some voice prints and every voice that prints is of the part.
uint32_t part_alone_at_system(const char *part, Node print);
void renumber_staves_without_part(const char *part, Node print);
void remove_hidden_staff_node(Node print);

// The bracket number of a PRINT node (0 none).
uint8_t print_bracket(Node print);
void set_print_bracket(Node print, uint8_t bracket);
