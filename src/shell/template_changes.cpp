// Carrying a template change to the edited text or the selection.
#include "shell/template_changes.h"

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/undo.h"
#include "model/view_state.h"

#include <cstring>

bool change_goes_to_edited_text() { return !current_anno && !group_selected; }

namespace {

// Text flags whose effect the formatter draws, not the text itself: the
// hyphen centred between syllables, the underline carried on to the next
// one, a text's cue size (which moves what stands beside it).
bool drawn_by_format(const char *name)
{
    for (const char *f : {"xkeep_hyphen", "xkeep_underline", "xcue_same_size"})
        if (std::strcmp(name, f) == 0)
            return true;
    return false;
}

} // namespace

void assign_template_fields(std::initializer_list<const char *> fields)
{
    if (MODE == MUSIC_MODE || change_goes_to_edited_text())
        return;
    // Each command is one step of Undo, apart from the command before it.
    start_undo_group(0);
    for (const char *name : fields) {
        const char *const *entry = field_name_entry(name);
        const FieldDesc *desc = field_by_name_entry(entry);
        if (!desc)
            continue;
        const bool line = desc->kind == LINE;
        const Node t = line ? template_line_anno : template_text_anno;
        // A line drawn across systems has pieces that only the formatter
        // makes (the middle ones exist only while a system is drawn): a
        // line's new shape, width or dashes reach them when the page is
        // formatted again, and so does the page's element list.
        if (t)
            assign_field_to_selection(entry, int16_t(field_get(t, *desc)), line || drawn_by_format(name) ? 1 : 0,
                                      line ? 1 : 0);
    }
}

void apply_text_template(int16_t code, int16_t changed, const char *field)
{
    if (code == FROM_PARAMETERS_DIALOG)
        return;
    if (change_goes_to_edited_text())
        set_text_font_style(changed, 1, 0, 0);
    else
        assign_template_fields({field});
}

void set_line_template_field(int16_t code, const char *field, int16_t value)
{
    const FieldDesc *desc = field_by_name(field);
    if (!desc || !template_line_anno)
        return;
    field_set(template_line_anno, *desc, value);
    if (code != FROM_PARAMETERS_DIALOG)
        assign_template_fields({field});
}
