// Checks of one field over the selection. A field is named by its entry of
// field_name_table and compared by address, never by its text.
#include "editing/selection_checks.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "editing/selection_walk.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "shell/menu_bar.h"
#include "toolbox/menus.h"
#include "toolbox/quickdra.h"

// Reduces one field over the selected notes or annotations to a single answer: the shared value,
// mixed, or nothing visited. check_field_in_selection puts the field and test value in these
// globals and starts a walk, whose callback reads each node and folds its value into
// gselect_value. The functions at the end turn that answer into a menu mark, a palette check or a
// control value. Since the globals are shared, a check overwrites whatever gselect_value held, and
// a callback needs the field and test set before it runs.
const char *const *gselect_field_name = nullptr;
int16_t gselect_value = 0;
int16_t gselect_test = 0;

namespace {

const char *const note_field_names[] = {
    "xnostem", "xseparate", "xlgval", "xbstem", "xtrembeam", "xgliss", "xtie", "xmarc",
    "xstacc", "xgrace", "xnoslash", "xhider", "xhidet", "xdots", "xaccplot", "xferm",
    "xdir", "xcbeam", "xebeam", "xcsbeam", "xesbeam", "xaccent", "xselected", "xcue",
    "xtupl", "xnotehead", "xslur", "xtremolo", "xintimeof", "xdashtie", "xdashslur",
    "xthumb", "xbendtie", "xparen", "xbendslur", "xcrawlslur", "xacc",
};
const char *const hang_flag_names[] = {
    "xhangRslur", "xhangLslur", "xleftonlyslur", "xhangRtie", "xhangLtie", "xleftonlytie", "xsplitslur",
};
const char *const anno_field_names[] = {
    "xtextfont", "xcharset", "xtextsize", "xtextface", "xdrawmode", "xkeep_hyphen",
    "xkeep_underline", "xcue_same_size", "xpslayout", "xchordsym", "xjustified", "xpagemargin",
    "xboxed", "xleavespace", "xfromstaff", "xfing", "xhidden", "xtext_color",
    "xdashlth", "xgaplth", "xfattermid", "xline_fromstaff", "xline_drawmode", "xline_pagemargin",
    "xlinewidth", "xmetaline", "xline_color", "xline_resize", "xcontext", "xanno_selected",
};

// The names resolved to their table entries once: a check asks for every
// selected note.
template <size_t N> bool named_in(const char *const (&names)[N], const char *const *field)
{
    // This table exists once per array length N, not per array. The three name lists must
    // therefore differ in length, as they do with 37, 7 and 30 names; two of equal length would
    // share the entries of whichever was asked for first.
    static const std::array<FieldName, N> entries = [&names] {
        std::array<FieldName, N> e{};
        for (size_t i = 0; i < N; ++i)
            e[i] = field_name_entry(names[i]);
        return e;
    }();
    if (!field)
        return false;
    for (FieldName entry : entries)
        if (entry == field)
            return true;
    return false;
}

// The first value replaces SELECTION_NONE and any different one turns the result to
// SELECTION_MIXED, which then stays: 2, 2, 5, 2 gives 2, 2, mixed, mixed.
void fold(int16_t v)
{
    if (gselect_value == SELECTION_NONE)
        gselect_value = v;
    else if (gselect_value != v)
        gselect_value = SELECTION_MIXED;
}

// Values other than the tested one all become 0, so with test 10 the values 12 and 14 agree on 0,
// while 10 and 12 are mixed.
int16_t equal_to_test(int64_t v) { return v == gselect_test ? gselect_test : 0; }

// The field's value on a node of its own kind; nodes of another kind have
// no such field and give nothing. Kinds are read raw here and below: the
// templates, read when nothing is selected, are in no view, and a template
// made for another notation context reads as NA in this one.
bool anno_value(Node n, int16_t *v)
{
    const SelectionFields &f = selection_fields();
    const FieldDesc *d = field_by_name_entry(gselect_field_name);
    // This flag sits on the PDATA after the annotation's node, so it cannot be read from n through
    // the descriptor.
    if (gselect_field_name == f.xanno_selected) {
        *v = anno_range_selected(n);
        return true;
    }
    if (d->kind != 0 && d->kind != raw_kind(n))
        return false;
    int64_t raw = field_get(n, *d);
    // Size and font are compared whole, but a text face is a set of bits: with test 2, face 3
    // gives 2 and face 1 gives -1. Test 0 asks for no style at all, so there any bit gives -1.
    if (gselect_field_name == f.xtextsize || gselect_field_name == f.xtextfont)
        *v = equal_to_test(raw);
    else if (gselect_field_name == f.xtextface)
        *v = gselect_test ? ((raw & gselect_test) ? gselect_test : -1) : (raw ? -1 : 0);
    else
        *v = int16_t(raw);
    return true;
}

// What a field is to the note check, worked out once per field rather
// than once per selected note.
struct NoteFieldClass {
    FieldName field = nullptr;
    bool hang_flag = false, note_field = false;
    const FieldDesc *desc = nullptr;
};
const NoteFieldClass &note_field_class(FieldName field)
{
    static NoteFieldClass c;
    // Holds a single field: a call for another field overwrites what an earlier returned reference
    // shows.
    if (c.field != field)
        c = NoteFieldClass{field, is_hang_flag(field), is_selection_note_field(field), field_by_name_entry(field)};
    return c;
}

} // namespace

const SelectionFields &selection_fields()
{
    // The entries are matched to the members of SelectionFields by position. All have the same
    // type, so a swapped pair would still compile.
    static const SelectionFields f{
        field_name_entry("xtie"),      field_name_entry("xslur"),     field_name_entry("xdir"),
        field_name_entry("xlgval"),    field_name_entry("xselected"), field_name_entry("slash"),
        field_name_entry("defbeam"),   field_name_entry("xspacc"),    field_name_entry("xcbeam"),
        field_name_entry("xebeam"),    field_name_entry("xcsbeam"),   field_name_entry("xesbeam"),
        field_name_entry("xtrembeam"), field_name_entry("xtextsize"), field_name_entry("xtextfont"),
        field_name_entry("xtextface"), field_name_entry("xcontext"),  field_name_entry("xanno_selected"),
    };
    return f;
}

bool is_selection_note_field(const char *const *field) { return named_in(note_field_names, field); }
bool is_hang_flag(const char *const *field) { return named_in(hang_flag_names, field); }
bool is_selection_anno_field(const char *const *field) { return named_in(anno_field_names, field); }

int16_t do_note_field_check(Node note)
{
    const SelectionFields &f = selection_fields();
    const char *const *field = gselect_field_name;
    int16_t v = 0;
    if (field == f.xtie || field == f.xslur) {
        int64_t tie = field == f.xtie ? xtie(note) : xslur(note);
        // Test 3 accepts any kind of tie or slur: values 1 and 2 both count as 3, whereas with
        // test 1 they give 1 and 0 and so come out mixed.
        v = gselect_test == 3 ? (tie ? 3 : 0) : equal_to_test(tie);
    } else if (field == f.xdir || field == f.xlgval) {
        v = equal_to_test(field == f.xdir ? xdir(note) : xlgval(note));
    } else if (field == f.slash) {
        v = xgrace(note) && !xnoslash(note);
    } else if (field == f.defbeam) {
        v = !xcbeam(note) && !xebeam(note) && !xcsbeam(note) && !xesbeam(note);
    } else if (field == f.xspacc) {
        // The check's own meaning: an SPACC stands before the note.
        v = findfirst(SPACC, note, 0) ? 1 : 0;
    } else if (const NoteFieldClass &c = note_field_class(field); c.hang_flag) {
        // Hang flags are stored on a TSMOD, not on the note; a note without one reads as 0.
        Node ts = findfirst(TSMOD, note, 0);
        v = ts ? int16_t(field_get(ts, *c.desc)) : 0;
    } else if (c.note_field) {
        v = int16_t(field_get(note, *c.desc));
    } else {
        // v is still 0 here and is folded all the same, unlike in the annotation check, which
        // returns without folding.
        report_error(4, "unrecognized gselect_field_name in do_note_field_check");
    }
    fold(v);
    return 0;
}

int16_t do_anno_field_check(Node anno)
{
    if (!is_selection_anno_field(gselect_field_name)) {
        report_error(4, "unrecognized gselect_field_name in do_anno_field_check");
        return 0;
    }
    // Set only when anno_value returns true, so it must not be folded otherwise. Nodes that lack
    // the field leave the result as it was.
    int16_t v;
    if (raw_kind(anno) == LINE) {
        if (anno_value(anno, &v))
            fold(v);
        return 0;
    }
    if (raw_kind(anno) != TPARAM) {
        report_error(4, "Pointer %x is kind %hd in do_anno_field_check", unsigned(anno.ix),
                     int16_t(raw_kind(anno)));
        return 0;
    }
    // The head and its continuation TPARAMs (style runs), over their TEXTs.
    for (Node n = anno; n; n = next(n)) {
        int k = raw_kind(n);
        if (k == TPARAM) {
            // A TPARAM that is not adjacent starts the next annotation, whose values must not be
            // mixed in.
            if (n != anno && !xadjacent(n))
                break;
            if (anno_value(n, &v))
                fold(v);
        } else if (k != TEXT && k != PDATA) {
            break;
        }
    }
    return 0;
}

int16_t check_field_in_selection(int16_t annotations, const char *const *field, int16_t test)
{
    gselect_field_name = field;
    gselect_test = test;
    gselect_value = SELECTION_NONE;
    // Stops before the walk, because anno_value uses the field's descriptor without testing it for
    // null.
    if (!field_by_name_entry(field)) {
        report_error(4, "Not a field name in check_field_in_selection");
        return SELECTION_NONE;
    }
    // With no range and no current annotation, -1 makes the walk visit the two templates. The note
    // walk falls back to the insertion point, and without one the result stays SELECTION_NONE.
    if (annotations)
        for_each_selected_redraw(do_anno_field_check, -1, 0);
    else
        for_each_selected(do_note_field_check);
    return gselect_value;
}

void check_menu_from_selection(int16_t menu, int16_t item, const char *const *field, int16_t value)
{
    bool annotations = menu == FONT_MENU || menu == STYLE_MENU || menu == BRACKET_MENU;
    int16_t r = check_field_in_selection(annotations, field, value);
    // A mixed selection is checked too, but shown gray. Passing the gray state on every call keeps
    // it in step with the latest selection.
    bool checked = r == value || r == SELECTION_MIXED;
    MenuHandle h = menu >= 1 && menu <= MENU_COUNT ? menu_handles[menu] : nullptr;
    if (!h)
        return;
    SetItemGrayCheck(h, item, checked && r == SELECTION_MIXED);
    CheckItem(h, item, checked);
}

int16_t set_dialog_check_from_selection(int16_t item, const char *const *field, int16_t deflt,
                                        int16_t value)
{
    // Without a range selection nothing is walked: the box compares the caller's default, which is
    // returned even when it differs from value.
    if (!group_selected) {
        set_palette_check(item, deflt == value);
        return deflt;
    }
    int16_t r = check_field_in_selection(1, field, value);
    // State 2 marks a mixed selection. The 0 returned is the same as for a selection that agrees
    // on another value.
    if (r == SELECTION_MIXED) {
        set_palette_check(item, 2);
        return 0;
    }
    set_palette_check(item, r == value);
    return r == value ? value : 0;
}

int16_t selection_field_value(int16_t *control, Rect *rect, const char *const *field, int16_t value)
{
    int16_t r = check_field_in_selection(0, field, value);
    if (r == SELECTION_MIXED) {
        *control = 0;
        // The rectangle is optional, but control must be valid. The pen is saved and restored
        // around the fill so that later drawing keeps its pattern.
        if (rect) {
            PenState saved;
            GetPenState(&saved);
            PenPat(1);
            PaintRect(rect);
            SetPenState(&saved);
        }
    }
    // SELECTION_COMMON asks for the value itself, with 0 standing for both mixed and nothing
    // visited.
    if (value == SELECTION_COMMON)
        return r == SELECTION_NONE || r == SELECTION_MIXED ? 0 : r;
    return r == value ? value : 0;
}
