// The program's dialogs as templates. Each later part of the program that
// opens a dialog of its own adds its table with add_dialog_templates.
#include "toolbox/dialog_templates.h"

#include <vector>

namespace {

using K = ItemKind;

// Alerts. Those that report errors leave room at the left for their icon;
// the text fills the static item through the parameter texts.
constexpr DialogItemTemplate fatal_items[] = {
    {3, K::static_text, {60, 14, 300, 96}, "^0^1", item_plain},
    {1, K::push_button, {280, 120, 80, 26}, "Quit", item_plain},
};
// The text is item 1 here and the only button is item 2, unlike in the fatal alert. The dialog's
// row therefore names 2 as both default and cancel item, and Return and Escape give the same
// answer.
constexpr DialogItemTemplate message_items[] = {
    {1, K::static_text, {60, 14, 300, 96}, "^0^1", item_plain},
    {2, K::push_button, {280, 120, 80, 26}, "Continue", item_plain},
};
// Continue is the default: quitting here loses every open document's
// unsaved work, so it must never be one keystroke away.
constexpr DialogItemTemplate logic_error_items[] = {
    {3, K::static_text, {60, 14, 300, 96}, "^0^1", item_plain},
    {1, K::push_button, {60, 120, 150, 26}, "Quit Vorn, No Save", item_plain},
    {2, K::push_button, {280, 120, 80, 26}, "Continue", item_plain},
};
// Two dialogs share these items, 20148 titled "Alert" and 2301 without a title, so a change here
// shows in both. There is no room for an icon: the text starts at x 16 and ends at 360, level with
// the right edge of the Cancel button.
constexpr DialogItemTemplate really_items[] = {
    {3, K::static_text, {16, 14, 344, 96}, "^0^1", item_plain},
    {1, K::push_button, {190, 120, 80, 26}, "Continue", item_plain},
    {2, K::push_button, {280, 120, 80, 26}, "Cancel", item_plain},
};
// Yes is 1 and No is 2, and No is also the cancel item, so Escape and the close box answer No.
constexpr DialogItemTemplate yesno_items[] = {
    {3, K::static_text, {16, 14, 344, 96}, "^0^1", item_plain},
    {1, K::push_button, {190, 120, 80, 26}, "Yes", item_plain},
    {2, K::push_button, {280, 120, 80, 26}, "No", item_plain},
};
// The same question with its buttons stacked at the right.
constexpr DialogItemTemplate yesno_form_items[] = {
    {3, K::static_text, {16, 14, 250, 110}, "^0^1", item_plain},
    {1, K::push_button, {280, 14, 80, 26}, "Yes", item_plain},
    {2, K::push_button, {280, 48, 80, 26}, "No", item_plain},
};
// Cancel keeps number 2, the cancel item in this dialog's row, and No takes 3 although it stands
// between the two others. A caller must test for 3 to see a No; treating whatever is not 1 as No
// would take a Cancel for it. The text moves to 4 to make way.
constexpr DialogItemTemplate yesnocan_items[] = {
    {4, K::static_text, {16, 14, 344, 96}, "^0^1", item_plain},
    {1, K::push_button, {100, 120, 80, 26}, "Yes", item_plain},
    {3, K::push_button, {190, 120, 80, 26}, "No", item_plain},
    {2, K::push_button, {280, 120, 80, 26}, "Cancel", item_plain},
};
// Here all four parameter texts are used, with ^0 and ^1 joined on the first line. The line breaks
// in the text separate the rest. The one button is both default and cancel item, so either key
// closes the dialog.
constexpr DialogItemTemplate about_items[] = {
    {2, K::static_text, {16, 14, 344, 110}, "Vorn ^0^1\nA music notation editor.\n^2\n^3", item_plain},
    {1, K::push_button, {280, 130, 80, 26}, "Continue", item_plain},
};

// One prompt and one field serve whatever number is asked for: the caller supplies the question as
// parameter text ^0 and reads the answer from item 4. The text starts empty, so a value to begin
// with has to be set after the dialog is built.
constexpr DialogItemTemplate number_items[] = {
    {3, K::static_text, {14, 12, 232, 36}, "^0", item_plain},
    {4, K::edit_text, {14, 52, 120, 24}, "", item_plain},
    {1, K::push_button, {78, 88, 80, 26}, "OK", item_plain},
    {2, K::push_button, {166, 88, 80, 26}, "Cancel", item_plain},
};

// Five choices, items 4, 9, 14, 17 and 18, with the fields of a choice indented to x 40 beneath
// it: 5 and 7 belong to 4, 10 and 12 to 9, 15 to 14, and 19 to 18, while 17 has none. Only the
// layout shows this; the template has no link between a button and its fields, so code that reads
// the items must know the pairs. The title line uses ^3, so the parameter texts must be set before
// the dialog shows.
constexpr DialogItemTemplate systems_items[] = {
    {3, K::static_text, {14, 10, 480, 20}, "Systems for ^3 Notation Context", item_plain},
    {4, K::radio_button, {14, 38, 480, 22}, "New System and Page Start Locations (Variable)", item_plain},
    {5, K::edit_text, {40, 64, 60, 22}, "", item_plain},
    {6, K::static_text, {108, 66, 380, 20}, "Percent of Normal Note Density for Each System", item_plain},
    {7, K::edit_text, {40, 90, 60, 22}, "", item_plain},
    {8, K::static_text, {108, 92, 380, 20}, "Systems per Page", item_plain},
    {9, K::radio_button, {14, 122, 480, 22}, "New System and Page Start Locations (Fixed)", item_plain},
    {10, K::edit_text, {40, 148, 60, 22}, "", item_plain},
    {11, K::static_text, {108, 150, 380, 20}, "Measures per System", item_plain},
    {12, K::edit_text, {40, 174, 60, 22}, "", item_plain},
    {13, K::static_text, {108, 176, 380, 20}, "Systems per Page", item_plain},
    {14, K::radio_button, {14, 206, 480, 22}, "Copy Systems from Score, Make New Page Start Locations", item_plain},
    {15, K::edit_text, {40, 232, 60, 22}, "", item_plain},
    {16, K::static_text, {108, 234, 380, 20}, "Systems per Page", item_plain},
    {17, K::radio_button, {14, 264, 480, 22}, "Copy System and Page Start Locations from Score", item_plain},
    {18, K::radio_button, {14, 292, 480, 22}, "Use the Following System and Page Start Locations:", item_plain},
    {19, K::edit_text, {40, 318, 454, 22}, "", item_plain},
    {1, K::push_button, {318, 356, 80, 26}, "OK", item_plain},
    {2, K::push_button, {410, 356, 80, 26}, "Cancel", item_plain},
};

// The choices are items 4 to 7, one row each 26 pixels apart: 36, 62, 88 and 114. Item 3 is only
// the explanation above them, so the number of a choice less 4 counts them from 0.
constexpr DialogItemTemplate align_bars_items[] = {
    {3, K::static_text, {14, 10, 330, 20}, "This will use Chord Drag to Approximately Align Your Bars.", item_plain},
    {4, K::radio_button, {14, 36, 330, 22}, "All Bars on Each System Take Equal Space", item_plain},
    {5, K::radio_button, {14, 62, 330, 22}, "Align Selected Bars with Topmost Selection", item_plain},
    {6, K::radio_button, {14, 88, 330, 22}, "Align Selected Bars with Leftmost Selection", item_plain},
    {7, K::radio_button, {14, 114, 330, 22}, "Align Selected Bars with Rightmost Selection", item_plain},
    {1, K::push_button, {174, 150, 80, 26}, "OK", item_plain},
    {2, K::push_button, {264, 150, 80, 26}, "Cancel", item_plain},
};

// The item numbers do not follow the layout, so an item has to be found by number and not by its
// place in this table. The radio buttons stand in three blocks, 4 and 5, 15 and 16, and 17 to 19,
// but nothing in the template marks which of them exclude each other. Lists 14 and 20 start
// without rows, and 10 is an area the application draws into. Items 100 and 101 lie at y 500 and
// 530, below the dialog's height of 428, which keeps them out of sight.
constexpr DialogItemTemplate parameters_items[] = {
    {3, K::static_text, {14, 10, 300, 20}, "Parameter for Vorn:", item_plain},
    {14, K::list_box, {14, 34, 200, 200}, "", item_plain},
    {20, K::list_box, {222, 34, 324, 200}, "", item_plain},
    {4, K::radio_button, {14, 242, 130, 22}, "Normal Size", item_plain},
    {5, K::radio_button, {150, 242, 130, 22}, "Cue/Grace", item_plain},
    {6, K::static_text, {14, 272, 110, 20}, "Value", item_plain},
    {7, K::edit_text, {130, 270, 110, 22}, "", item_plain},
    {8, K::static_text, {14, 300, 110, 20}, "Character", item_plain},
    {9, K::edit_text, {130, 298, 110, 22}, "", item_plain},
    {11, K::static_text, {14, 328, 110, 20}, "X, Y Offset", item_plain},
    {12, K::edit_text, {130, 326, 52, 22}, "", item_plain},
    {13, K::edit_text, {188, 326, 52, 22}, "", item_plain},
    {21, K::push_button, {130, 354, 110, 26}, "Font", item_plain},
    {10, K::user_item, {256, 270, 120, 110}, "", item_plain},
    {15, K::radio_button, {390, 242, 156, 22}, "This Voice Only", item_plain},
    {16, K::radio_button, {390, 266, 156, 22}, "All Parts and Voices", item_plain},
    {17, K::radio_button, {390, 298, 156, 22}, "Only in", item_plain},
    {18, K::radio_button, {390, 322, 156, 22}, "Not in", item_plain},
    {19, K::radio_button, {390, 346, 156, 22}, "All Notation Contexts", item_plain},
    {1, K::push_button, {356, 390, 96, 26}, "Save Change", item_plain},
    {2, K::push_button, {460, 390, 86, 26}, "Quit", item_plain},
    // Present only so that an edit of a field ends each modal pass; never seen.
    {100, K::static_text, {14, 500, 80, 20}, "edit special", item_plain},
    // The menus stay usable while the dialog runs.
    {101, K::static_text, {14, 530, 80, 20}, "menu special", item_plain},
};

// In the left column a label has the number before its field, 5 and 6 up to 17 and 18. The
// tuplet's second field breaks the pattern: its label has -1 and the field is 19, so from there on
// labels are even and fields odd, 20 and 21 up to 26 and 27. The fields step down by 26 pixels,
// from 38 to 324, with labels 2 pixels lower. Check boxes 55 and 56 continue the column of 28 to
// 37 at 250 and 274, despite their later numbers. Item 61 shows parameter text ^0.
constexpr DialogItemTemplate internal_fields_items[] = {
    {3, K::radio_button, {14, 10, 70, 22}, "Note", item_plain},
    {4, K::radio_button, {90, 10, 70, 22}, "Rest", item_plain},
    {5, K::static_text, {14, 40, 80, 20}, "Igval", item_plain},
    {6, K::edit_text, {100, 38, 60, 22}, "", item_plain},
    {7, K::static_text, {14, 66, 80, 20}, "Dots", item_plain},
    {8, K::edit_text, {100, 64, 60, 22}, "", item_plain},
    {9, K::static_text, {14, 92, 80, 20}, "Mod7", item_plain},
    {10, K::edit_text, {100, 90, 60, 22}, "", item_plain},
    {11, K::static_text, {14, 118, 80, 20}, "Trem", item_plain},
    {12, K::edit_text, {100, 116, 60, 22}, "", item_plain},
    {13, K::static_text, {14, 144, 80, 20}, "String", item_plain},
    {14, K::edit_text, {100, 142, 60, 22}, "", item_plain},
    {15, K::static_text, {14, 170, 80, 20}, "Accnt", item_plain},
    {16, K::edit_text, {100, 168, 60, 22}, "", item_plain},
    {17, K::static_text, {14, 196, 80, 20}, "Tupl", item_plain},
    {18, K::edit_text, {100, 194, 60, 22}, "", item_plain},
    {-1, K::static_text, {14, 222, 80, 20}, "in time of", item_plain},
    {19, K::edit_text, {100, 220, 60, 22}, "", item_plain},
    {20, K::static_text, {14, 248, 80, 20}, "Acc", item_plain},
    {21, K::edit_text, {100, 246, 60, 22}, "", item_plain},
    {22, K::static_text, {14, 274, 80, 20}, "Slur", item_plain},
    {23, K::edit_text, {100, 272, 60, 22}, "", item_plain},
    {24, K::static_text, {14, 300, 80, 20}, "Tie", item_plain},
    {25, K::edit_text, {100, 298, 60, 22}, "", item_plain},
    {26, K::static_text, {14, 326, 80, 20}, "Dir", item_plain},
    {27, K::edit_text, {100, 324, 60, 22}, "", item_plain},
    {28, K::check_box, {180, 10, 130, 22}, "Plot Acc", item_plain},
    {29, K::check_box, {180, 34, 130, 22}, "No Stem", item_plain},
    {30, K::check_box, {180, 58, 130, 22}, "Grace", item_plain},
    {31, K::check_box, {180, 82, 130, 22}, "Slash", item_plain},
    {32, K::check_box, {180, 106, 130, 22}, "Fermata", item_plain},
    {33, K::check_box, {180, 130, 130, 22}, "Hide Rest", item_plain},
    {34, K::check_box, {180, 154, 130, 22}, "Hide Tuplet", item_plain},
    {35, K::check_box, {180, 178, 130, 22}, "Dash Tie", item_plain},
    {36, K::check_box, {180, 202, 130, 22}, "Dash Slur", item_plain},
    {37, K::check_box, {180, 226, 130, 22}, "Stem Betw", item_plain},
    {38, K::static_text, {330, 10, 150, 20}, "Notehead", item_plain},
    {39, K::edit_text, {486, 8, 90, 22}, "", item_plain},
    {40, K::static_text, {330, 36, 150, 20}, "Pitch: Halfstep.Cents", item_plain},
    {41, K::edit_text, {486, 34, 90, 22}, "", item_plain},
    {42, K::static_text, {330, 62, 150, 20}, "Length (hex)", item_plain},
    {43, K::edit_text, {486, 60, 90, 22}, "", item_plain},
    {44, K::static_text, {330, 88, 150, 20}, "Ttn (hex)", item_plain},
    {45, K::edit_text, {486, 86, 90, 22}, "", item_plain},
    {46, K::check_box, {330, 116, 120, 22}, "Glissando", item_plain},
    {47, K::check_box, {330, 140, 120, 22}, "Trem Beam", item_plain},
    {48, K::check_box, {330, 164, 120, 22}, "End Chord", item_plain},
    {49, K::check_box, {330, 188, 246, 22}, "Dont Combine Rests", item_plain},
    {50, K::check_box, {330, 212, 246, 22}, "Continue Sub-beaming", item_plain},
    {51, K::check_box, {330, 236, 246, 22}, "End Sub-beaming", item_plain},
    {52, K::check_box, {456, 116, 120, 22}, "Continue Beaming", item_plain},
    {53, K::check_box, {456, 140, 120, 22}, "End Beaming", item_plain},
    {54, K::check_box, {456, 164, 120, 22}, "Cue", item_plain},
    {55, K::check_box, {180, 250, 130, 22}, "Stac", item_plain},
    {56, K::check_box, {180, 274, 130, 22}, "Marc", item_plain},
    {57, K::static_text, {330, 268, 150, 20}, "Volume", item_plain},
    {58, K::edit_text, {486, 266, 90, 22}, "", item_plain},
    {59, K::static_text, {330, 294, 150, 20}, "Voice", item_plain},
    {60, K::edit_text, {486, 292, 90, 22}, "", item_plain},
    {61, K::static_text, {14, 360, 300, 20}, "^0", item_plain},
    {1, K::push_button, {396, 356, 86, 26}, "OK", item_plain},
    {2, K::push_button, {490, 356, 86, 26}, "Cancel", item_plain},
};

// The text is item 1 and is no answer, so the dialog's row has default item 0 and Return does
// nothing. Escape and the close box answer 2, the Cancel button.
constexpr DialogItemTemplate print_progress_items[] = {
    {1, K::static_text, {14, 14, 260, 40}, "Printing, please wait.", item_plain},
    {2, K::push_button, {188, 58, 86, 26}, "Cancel", item_plain},
};

// The two numbers after the size are the default and the cancel item, and they must name items of
// the row's own list, since numbering differs between lists. The fatal alert has cancel item 0, so
// Escape does not answer it. Numbers must not repeat within the table, because the search stops at
// the first match. A size must hold its items: at width 376 a button at x 280, 80 wide, leaves a
// margin of 16.
constexpr DialogTemplate program_dialogs[] = {
    {30163, "Fatal Error", 376, 158, 1, 0, fatal_items},
    {16841, "Alert", 376, 158, 2, 2, message_items},
    {22740, "Alert", 376, 158, 2, 2, logic_error_items},
    {20148, "Alert", 376, 158, 1, 2, really_items},
    {2301, "", 376, 158, 1, 2, really_items},
    {13717, "", 376, 136, 1, 2, yesno_form_items},
    {21657, "", 376, 158, 1, 2, yesno_items},
    {20062, "", 376, 158, 1, 2, yesnocan_items},
    {15462, "About Vorn", 376, 168, 1, 1, about_items},
    {NUMBER_DIALOG, "", 260, 126, 1, 2, number_items},
    {SYSTEMS_DIALOG, "Systems", 508, 394, 1, 2, systems_items},
    {ALIGN_BARS_DIALOG, "Align Bars", 358, 188, 1, 2, align_bars_items},
    {PARAMETERS_DIALOG, "Parameters", 560, 428, 1, 2, parameters_items},
    {INTERNAL_FIELDS_DIALOG, "Internal Fields", 590, 394, 1, 2, internal_fields_items},
    {PRINT_PROGRESS_DIALOG, "Printing", 288, 98, 0, 2, print_progress_items},
};

// A static inside a function is built on first use, so a table can be added even while other
// files' static objects are still being set up. The vector holds spans, not copies, which is why
// the tables themselves must stay alive.
std::vector<std::span<const DialogTemplate>> &added_tables()
{
    static std::vector<std::span<const DialogTemplate>> tables;
    return tables;
}

// The result points into the table itself, not into the list of spans, so it stays valid when
// later tables make that list grow.
const DialogTemplate *find_in(std::span<const DialogTemplate> table, int16_t id)
{
    for (const DialogTemplate &t : table)
        if (t.id == id)
            return &t;
    return nullptr;
}

}  // namespace

// Labels with -1 are never found, even when -1 is asked for: several items may carry that number,
// so it identifies none of them. In the internal fields dialog this applies to "in time of".
const DialogItemTemplate *DialogTemplate::item(int16_t number) const
{
    for (const DialogItemTemplate &i : items)
        if (i.number == number && number != -1)
            return &i;
    return nullptr;
}

const DialogTemplate *find_dialog_template(int16_t id)
{
    auto &tables = added_tables();
    // Walks from the newest table to the oldest and turns to the program's own dialogs last. If
    // tables A and B were added in that order and both have number 1000, B's dialog is found;
    // without either, Align Bars is.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        if (const DialogTemplate *t = find_in(*it, id))
            return t;
    return find_in(program_dialogs, id);
}

void add_dialog_templates(std::span<const DialogTemplate> templates)
{
    // A table is added once, however often its dialog opens.
    for (const auto &t : added_tables())
        if (t.data() == templates.data())
            return;
    // The check above compares start addresses only, so equal contents at another address count as
    // a new table. Adding a known table again does not move it to the end, so it gains no
    // precedence over tables added since.
    added_tables().push_back(templates);
}
