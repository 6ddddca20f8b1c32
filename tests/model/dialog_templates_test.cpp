// Every item the program reads exists in its dialog's template, with the
// kind the reading expects; default and cancel items are buttons.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "model/alerts.h"
#include "model/dialog_items.h"
#include "toolbox/dialog_templates.h"

namespace {

using K = ItemKind;

// The items read from one dialog, grouped by the kind they must have. Each pair holds a list of
// item numbers and their shared kind.
struct Reads {
    int16_t dialog;
    std::vector<std::pair<std::vector<int16_t>, ItemKind>> items;
};

// Both ends are included: range(4, 7) gives 4, 5, 6, 7. If first is above last the result is
// empty.
std::vector<int16_t> range(int16_t first, int16_t last)
{
    std::vector<int16_t> out;
    for (int16_t i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

// The table behind both tests. An item missing here has its kind unchecked, so a new read in the
// program needs an entry too.
const std::vector<Reads> &program_reads()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<Reads> reads = {
        {FATAL_ALERT, {{{1}, K::push_button}}},
        {MESSAGE_ALERT, {{{1}, K::static_text}, {{2}, K::push_button}}},
        {LOGIC_ERROR_ALERT, {{{1, 2}, K::push_button}}},
        {REALLY_TITLED_ALERT, {{{1, 2}, K::push_button}}},
        {REALLY_UNTITLED_ALERT, {{{1, 2}, K::push_button}}},
        {YESNO_FORM_ALERT, {{{1, 2}, K::push_button}}},
        {YESNO_ALERT, {{{1, 2}, K::push_button}}},
        {YESNOCAN_ALERT, {{{1, 2, 3}, K::push_button}}},
        {ABOUT_ALERT, {{{1}, K::push_button}}},
        {NUMBER_DIALOG,
         {{{NUMBER_OK, NUMBER_CANCEL}, K::push_button}, {{NUMBER_PROMPT}, K::static_text}, {{NUMBER_FIELD}, K::edit_text}}},
        {SYSTEMS_DIALOG,
         {{{1, 2}, K::push_button},
          {{3, 6, 8, 11, 13, 16}, K::static_text},
          {{4, 9, 14, 17, 18}, K::radio_button},
          {{5, 7, 10, 12, 15, 19}, K::edit_text}}},
        {ALIGN_BARS_DIALOG, {{{1, 2}, K::push_button}, {range(4, 7), K::radio_button}}},
        {PARAMETERS_DIALOG,
         {{{1, 2, 21}, K::push_button},
          {{14, 20}, K::list_box},
          {{3, 6, 8, 11, 100}, K::static_text},
          {{4, 5, 15, 16, 17, 18, 19}, K::radio_button},
          {{7, 9, 12, 13}, K::edit_text},
          {{10}, K::user_item}}},
        {INTERNAL_FIELDS_DIALOG,
         {{{1, 2}, K::push_button},
          {{3, 4}, K::radio_button},
          {{6, 8, 10, 12, 14, 16, 18, 19, 21, 23, 25, 27, 39, 41, 43, 45, 58, 60}, K::edit_text},
          {range(28, 37), K::check_box},
          {range(46, 56), K::check_box},
          {{61}, K::static_text}}},
        {PRINT_PROGRESS_DIALOG, {{{2}, K::push_button}}},
    };
    return reads;
}

TEST(DialogTemplates, EveryItemTheProgramReadsIsThereWithItsKind)
{
    for (const Reads &r : program_reads()) {
        const DialogTemplate *t = find_dialog_template(r.dialog);
        // Fatal, because the template is dereferenced next; the stream text names the dialog at
        // fault.
        ASSERT_NE(t, nullptr) << "dialog " << r.dialog;
        for (const auto &[numbers, kind] : r.items)
            for (int16_t n : numbers) {
                const DialogItemTemplate *item = t->item(n);
                ASSERT_NE(item, nullptr) << "dialog " << r.dialog << " item " << n;
                // Not fatal, so one run lists several wrong kinds.
                EXPECT_EQ(item->kind, kind) << "dialog " << r.dialog << " item " << n;
            }
    }
}

// Walks the items of each listed template, including those the table does not name.
TEST(DialogTemplates, ItemsAreUniqueAndInsideTheirWindow)
{
    for (const Reads &r : program_reads()) {
        const DialogTemplate *t = find_dialog_template(r.dialog);
        ASSERT_NE(t, nullptr);
        std::set<int16_t> seen;
        for (const DialogItemTemplate &item : t->items) {
            // Items numbered -1 may repeat; other numbers must be unique within their dialog,
            // since items are looked up by number.
            if (item.number != -1) {
                EXPECT_TRUE(seen.insert(item.number).second) << "dialog " << r.dialog << " repeats " << item.number;
            }
            // Numbers in this reserved range must still be unique, but may lie outside the window.
            bool reserved = item.number >= special_edit_item && item.number <= special_skim_item;
            if (!reserved) {
                // Right and bottom edges may touch the window's edge: an item at x 10 with width
                // 20 fits a width of 30.
                EXPECT_LE(item.box.x + item.box.w, t->width) << "dialog " << r.dialog << " item " << item.number;
                EXPECT_LE(item.box.y + item.box.h, t->height) << "dialog " << r.dialog << " item " << item.number;
            }
        }
        for (int16_t answer : {t->default_item, t->cancel_item}) {
            // 0 means the dialog names no such item. Any other number must lead to a push button.
            if (!answer)
                continue;
            ASSERT_NE(t->item(answer), nullptr) << "dialog " << r.dialog;
            EXPECT_EQ(t->item(answer)->kind, K::push_button) << "dialog " << r.dialog;
        }
    }
}

} // namespace
