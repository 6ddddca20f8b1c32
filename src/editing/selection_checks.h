#pragma once
// What a selection has in common: the value of one field over every selected
// note or annotation, turned into a menu check mark, a palette check box or
// a value of the piano window.
#include <cstdint>

#include "editing/editing_services.h"
#include "model/node.h"

struct Rect;

// Results of a check.
enum : int16_t {
    SELECTION_NONE = -111,   // nothing was visited
    SELECTION_MIXED = -222,  // the visited nodes disagree
    SELECTION_COMMON = -333, // asks selection_field_value for the common value
};

// The field the field callbacks set or test (an entry of field_name_table),
// the value an assignment stores (and a check's accumulator), and the value
// a check compares multi-valued fields against.
extern const char *const *gselect_field_name;
extern int16_t gselect_value;
extern int16_t gselect_test;

int16_t check_field_in_selection(int16_t annotations, const char *const *field, int16_t test);
int16_t set_dialog_check_from_selection(int16_t item, const char *const *field, int16_t deflt,
                                        int16_t value);
int16_t selection_field_value(int16_t *control, Rect *rect, const char *const *field, int16_t value);

// Callbacks of the check: fold one node's value into gselect_value.
int16_t do_note_field_check(Node note);
int16_t do_anno_field_check(Node anno);

// The field names the selection code knows, resolved once.
using FieldName = const char *const *;
struct SelectionFields {
    FieldName xtie, xslur, xdir, xlgval, xselected, slash, defbeam, xspacc;
    FieldName xcbeam, xebeam, xcsbeam, xesbeam, xtrembeam;
    FieldName xtextsize, xtextfont, xtextface, xcontext, xanno_selected;
};
const SelectionFields &selection_fields();
// The NOTE fields a selection may set or test, and the seven hang flags of
// the TSMOD before a note.
bool is_selection_note_field(const char *const *field);
bool is_hang_flag(const char *const *field);
// The annotation fields (TPARAM, LINE and xcontext).
bool is_selection_anno_field(const char *const *field);
