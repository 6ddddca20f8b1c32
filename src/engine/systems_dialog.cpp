// Dialog 15339, where the Systems... command's mode and counts are chosen,
// with the first estimates it offers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "documents/header.h"
#include "engine/systems.h"
#include "model/alerts.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "toolbox/controls.h"
#include "toolbox/dialog_templates.h"

// Turns the user's answers in a modal dialog into a break mode with its counts. systems_dialog
// first gets a width unit and starting counts from estimate_systems, fills the items, then loops
// until Cancel or until read_choice accepts an OK. The two modes that work from the measure
// records leave their result in the shared records array as well: list mode marks system and page
// starts there, and density mode marks system starts for the caller to divide into pages. The
// caller's output values are written after an accepted OK.
const char *const too_few_notes = "Your piece has too few notes for the Systems... option.";

namespace {

// Item numbers as the dialog template has them, so a renumbered template needs the same change
// here.
enum : int16_t {
    SD_OK = 1,
    SD_CANCEL = 2,
    SD_TITLE = 3,
    SD_VARIABLE = 4,
    SD_DENSITY = 5,
    SD_VARIABLE_PER_PAGE = 7,
    SD_FIXED = 9,
    SD_MEASURES = 10,
    SD_FIXED_PER_PAGE = 12,
    SD_COPY_SYSTEMS = 14,
    SD_COPY_PER_PAGE = 15,
    SD_COPY_PER_PAGE_LABEL = 16,
    SD_COPY_ALL = 17,
    SD_LIST = 18,
    SD_LIST_TEXT = 19,
};

// Each radio button with the mode it chooses.
constexpr struct {
    int16_t item;
    int16_t mode;
} mode_items[] = {
    {SD_VARIABLE, SYSTEMS_BY_DENSITY}, {SD_FIXED, SYSTEMS_BY_COUNT}, {SD_COPY_SYSTEMS, SYSTEMS_COPY_SYSTEMS},
    {SD_COPY_ALL, SYSTEMS_COPY_ALL},   {SD_LIST, SYSTEMS_BY_LIST},
};

// The Dialog Manager hands out a control item's handle untyped, hence the cast; an item without a
// handle is left alone.
void set_radio(DialogPtr d, int16_t item, int16_t on)
{
    if (Handle h = get_item_handle(d, item))
        SetCtlValue(reinterpret_cast<ControlHandle>(h), on);
}

void choose_mode(DialogPtr d, int16_t chosen)
{
    // Setting every button in the table on each call is what keeps the choice exclusive: the
    // chosen one gets 1 and the others 0.
    for (const auto &m : mode_items)
        set_radio(d, m.item, m.item == chosen ? 1 : 0);
}

int16_t chosen_mode(DialogPtr d)
{
    for (const auto &m : mode_items)
        if (get_radio_button(d, m.item))
            return m.mode;
    // Reached when no button is on; density is also the mode the dialog opens with.
    return SYSTEMS_BY_DENSITY;
}

std::string item_text(DialogPtr d, int16_t item)
{
    std::string text(8192, '\0');
    if (Handle h = get_item_handle(d, item))
        GetIText(h, text.data(), text.size());
    // The buffer is full of zero bytes, so cutting at the first one leaves just the typed text, or
    // an empty string when the item has no handle.
    text.resize(std::strlen(text.c_str()));
    return text;
}

void set_text(DialogPtr d, int16_t item, const std::string &text)
{
    if (Handle h = get_item_handle(d, item))
        SetIText(h, text.c_str());
}

// Lives across attempts in systems_dialog, so fields the chosen mode does not read keep their
// default or an earlier attempt's value.
struct Choice {
    int16_t mode = SYSTEMS_BY_DENSITY;
    int16_t per_page = 1, density = 100, measures = 4, systems = 0, pages = 0;
};

// OK: reads and checks the chosen mode's fields; false keeps the dialog
// open.
bool read_choice(DialogPtr d, MeasureRecord *records, int count, int32_t total, int32_t unit, Choice *c)
{
    c->mode = chosen_mode(d);
    bool ok = true;
    // Reads one field and folds its validity into ok. A bad value yields lo, but ok is then false,
    // so read_choice returns false. The narrowing to int16_t relies on the limits passed below,
    // the largest being 800.
    auto number = [&](int16_t item, const char *name, int32_t lo, int32_t hi) {
        bool valid = false;
        int32_t v = get_long_item(d, item, name, lo, hi, &valid);
        ok = ok && valid;
        return int16_t(valid ? v : lo);
    };
    switch (c->mode) {
    case SYSTEMS_BY_DENSITY:
        c->density = number(SD_DENSITY, "density", 20, 800);
        // The second field is read only after the first passed, so one OK deals with one bad field
        // at a time.
        if (ok)
            c->per_page = number(SD_VARIABLE_PER_PAGE, "systems per page", 1, 64);
        break;
    case SYSTEMS_BY_COUNT:
        c->measures = number(SD_MEASURES, "measures per system", 1, 20);
        if (ok)
            c->per_page = number(SD_FIXED_PER_PAGE, "systems per page", 1, 64);
        break;
    case SYSTEMS_COPY_SYSTEMS:
        c->per_page = number(SD_COPY_PER_PAGE, "systems per page", 1, 64);
        break;
    case SYSTEMS_COPY_ALL:
        break;
    case SYSTEMS_BY_LIST: {
        int32_t where = 0;
        // The parsed breaks go straight into the records, where the command later picks them up;
        // Choice carries only the mode.
        BarListError e = parse_bar_list(item_text(d, SD_LIST_TEXT).c_str(), records, count, &where);
        if (e != BAR_LIST_OK) {
            report_error(2, "%s", bar_list_message(e, where).c_str());
            return false;
        }
        break;
    }
    default:
        break;
    }
    if (!ok || c->mode != SYSTEMS_BY_DENSITY)
        return ok;
    // Marks the system starts in the records and yields the counts the command needs to place page
    // starts, so it must run before this mode is accepted.
    DensityPlan plan = plan_by_density(records, count, total, unit, c->per_page, c->density);
    c->systems = plan.systems;
    c->pages = plan.pages;
    char name[CONTEXT_NAME_SIZE + 1] = {};
    std::memcpy(name, ncontext_name[current_context], CONTEXT_NAME_SIZE);
    char question[400];
    std::snprintf(question, sizeof question,
                  "This rounds to %hd pages in the %s Notation Context.  Maximum density of any system is %ld%%, "
                  "minimum is %ld%%.",
                  plan.pages, name, long(plan.max_density), long(plan.min_density));
    // Any answer but 1 returns false, so the user can change the density and try again.
    return really_alert(question, 0) == 1;
}

} // namespace

bool estimate_systems(const MeasureRecord *records, int count, int32_t total, SystemsEstimate *out)
{
    *out = {};
    if (count < 1)
        return false;
    Node at = records[0].node;
    int64_t height = int64_t(option_word(current_context, OPT_PAGE_HEIGHT)) * 72;
    // The staff distance is the user's: below 1 it would divide by nothing.
    int64_t distance = std::max<int64_t>(xval_int(PARAM_STAFF_DIST, at, nullptr), 1);
    // A first record with no staves counts as one, which keeps the division below valid.
    int64_t staves = std::max<int64_t>(records[0].staves, 1);
    int64_t fit = height / (staves * 10 * distance) + 1;
    int64_t line = int64_t(option_word(current_context, OPT_PAGE_WIDTH)) * 72 -
                   option_word(current_context, OPT_RIGHT_MARGIN) - xval_int(PARAM_RIGHT_MARGIN, at, nullptr) -
                   xval_int(PARAM_LEFT_MARGIN, at, nullptr) - option_word(current_context, OPT_LEFT_MARGIN);
    // The width is what remains of the line after both pairs of margins; 5000 left gives a unit of
    // 2000. Below 1 there is nothing to divide by, and plan_by_density also requires a positive
    // unit.
    int64_t unit = int64_t(0.4 * double(line));
    if (unit < 1)
        return false;
    // Both quotients are rounded down and then raised by one. With total 30000, unit 2000 and fit
    // 5, pages is 30000 / 10000 + 1 = 4, and per_page is 30000 / 8000 + 1 = 4.
    int64_t pages = total / (fit * unit) + 1;
    int64_t per_page = total / (pages * unit) + 1;
    out->systems_fit = int32_t(std::min<int64_t>(fit, INT32_MAX));
    out->unit = int32_t(std::min<int64_t>(unit, INT32_MAX));
    out->pages = int16_t(std::min<int64_t>(pages, INT16_MAX));
    // Held to 1 to 64, the range read_choice accepts, so the number offered passes its check
    // unchanged.
    out->systems_per_page = int16_t(std::clamp<int64_t>(per_page, 1, 64));
    return true;
}

int16_t systems_dialog(MeasureRecord *records, int count, int32_t total, int16_t *mode, int16_t *systems_per_page,
                       int16_t *density, int16_t *measures_per_system, int16_t *system_count, int16_t *pages)
{
    SystemsEstimate est;
    if (!estimate_systems(records, count, total, &est)) {
        report_error(2, "%s", too_few_notes);
        return 0;
    }
    std::string list = bar_list_text(records, count);
    char name[CONTEXT_NAME_SIZE + 1] = {};
    std::memcpy(name, ncontext_name[current_context], CONTEXT_NAME_SIZE);
    // The fourth string replaces ^3 in the dialog's static text, so it is set before the dialog is
    // drawn.
    ParamText("", "", "", name);
    DialogPtr d = GetNewDialog(SYSTEMS_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    set_long_item(d, SD_DENSITY, 100);
    for (int16_t item : {SD_VARIABLE_PER_PAGE, SD_FIXED_PER_PAGE, SD_COPY_PER_PAGE})
        set_long_item(d, item, est.systems_per_page);
    set_long_item(d, SD_MEASURES, 4);
    set_text(d, SD_LIST_TEXT, list);
    enable_item(d, SD_COPY_SYSTEMS, !list.empty());
    choose_mode(d, SD_VARIABLE);
    // systems_run refuses both copy modes in context 1, so they are disabled here before the user
    // can pick them.
    if (current_context == 1) {
        enable_item(d, SD_COPY_SYSTEMS, false);
        enable_item(d, SD_COPY_ALL, false);
        // Its label goes grey with the two choices (inverted it would
        // read as a black bar).
        invert_item(d, SD_COPY_PER_PAGE_LABEL, 0, DIM_ITEM);
    }
    // Selects the whole density field, so typing replaces the 100.
    SelIText(d, SD_DENSITY, 0, 32767);
    DrawDialog(d);

    int16_t result = 0;
    Choice c;
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        // Item 0 counts as Cancel, so the loop ends even when ModalDialog reports no item.
        if (item == SD_CANCEL || item == 0)
            break;
        bool is_mode = false;
        for (const auto &m : mode_items)
            is_mode = is_mode || m.item == item;
        if (is_mode) {
            choose_mode(d, item);
            continue;
        }
        // A rejected OK falls through to the next turn of the loop with the dialog and its fields
        // as they were.
        if (item == SD_OK && read_choice(d, records, count, total, est.unit, &c)) {
            result = 1;
            break;
        }
    }
    DisposeDialog(d);
    // After Cancel the caller's values stay untouched, though marks made in the records by a
    // rejected attempt can remain.
    if (result) {
        *mode = c.mode;
        *systems_per_page = c.per_page;
        *density = c.density;
        *measures_per_system = c.measures;
        *system_count = c.systems;
        *pages = c.pages;
    }
    return result;
}
