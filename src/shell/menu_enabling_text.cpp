// The Font, Style and Bracket menus: which items the annotation modes
// enable, and the marks that show the selected annotations' settings (the
// templates' when nothing is selected).
#include "shell/menu_enabling_rules.h"

#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "params/params_services.h"
#include "toolbox/fonts.h"
#include "toolbox/menus.h"

#include <QAction>

#include <set>
#include <string>
#include <vector>

namespace {

struct TextMark {
    int16_t menu, item;
    const char *field;
    int16_t value;
};
const TextMark text_marks[] = {
    {STYLE_MENU, style_item::PLAIN, "xtextface", 0},
    {STYLE_MENU, style_item::BOLD, "xtextface", 1},
    {STYLE_MENU, style_item::ITALIC, "xtextface", 2},
    {STYLE_MENU, style_item::UNDERLINE, "xtextface", 4},
    // These three name what the formatter does when the flag is clear: a
    // cue-sized text, a hyphen centred between syllables, an underline
    // drawn on to the next syllable. The item is checked while it does so,
    // and choosing it then sets the flag.
    {STYLE_MENU, style_item::CUE_SIZE_ADJUST, "xcue_same_size", 0},
    {STYLE_MENU, style_item::CENTER_HYPHEN, "xkeep_hyphen", 0},
    {STYLE_MENU, style_item::EXTEND_UNDERLINE, "xkeep_underline", 0},
    {STYLE_MENU, style_item::CHORD_SYMBOL, "xchordsym", 1},
    {STYLE_MENU, style_item::FINGERING, "xfing", 1},
    {STYLE_MENU, style_item::HAIRPIN, "xmetaline", 1},
    {STYLE_MENU, style_item::TUPLET_BRACKET, "xmetaline", 2},
    {BRACKET_MENU, bracket_item::NORMAL, "xmetaline", 3},
    {BRACKET_MENU, bracket_item::RIGHT_ONLY, "xmetaline", 4},
    {BRACKET_MENU, bracket_item::LEFT_ONLY, "xmetaline", 5},
};

void set_mark(int16_t menu, int16_t item, bool checked, bool grey)
{
    MenuHandle handle = menu_handles[menu];
    QAction *action = handle ? menu_item_action(handle, item) : nullptr;
    if (!action)
        return;
    SetItemGrayCheck(handle, item, checked && grey);
    if (action->isChecked() != checked)
        CheckItem(handle, item, checked);
}

// The font code of each font-name item, looked up once per built menu.
const std::vector<int16_t> &font_item_codes()
{
    static std::vector<int16_t> codes;
    static MenuHandle built_for = nullptr;
    static int16_t built_last = 0;
    MenuHandle menu = menu_handles[FONT_MENU];
    if (menu != built_for || last_font_item != built_last) {
        codes.clear();
        for (int16_t item = FIRST_FONT_ITEM; item <= last_font_item; ++item) {
            char name[256] = "";
            GetItem(menu, item, name);
            int16_t number = 0;
            GetFNum(name, &number);
            codes.push_back(MacFontToOrlan(number));
        }
        built_for = menu;
        built_last = last_font_item;
    }
    return codes;
}

// The font codes of the selected texts (one walk, not one per font item).
// Kinds are read raw: the template may belong to another notation context.
std::set<int16_t> *fonts_seen = nullptr;
int16_t collect_fonts(Node anno)
{
    if (raw_kind(anno) != TPARAM)
        return 0;
    // The head and its style runs.
    for (Node n = anno; n; n = next(n)) {
        if (raw_kind(n) == TPARAM) {
            if (n != anno && !xadjacent(n))
                break;
            fonts_seen->insert(int16_t(xtextfont(n)));
        } else if (raw_kind(n) != TEXT && raw_kind(n) != PDATA) {
            break;
        }
    }
    return 0;
}

void set_font_name_marks(bool from_selection)
{
    std::set<int16_t> fonts;
    if (from_selection) {
        fonts_seen = &fonts;
        for_each_selected_redraw(collect_fonts, -1, 0);
        fonts_seen = nullptr;
    }
    const std::vector<int16_t> &codes = font_item_codes();
    for (size_t i = 0; i < codes.size(); ++i)
        set_mark(FONT_MENU, int16_t(FIRST_FONT_ITEM + i), fonts.count(codes[i]) > 0, fonts.size() > 1);
}

} // namespace

void text_items(WantedItems &w, const MenuInputs &in)
{
    // The Parameters dialog's bar offers Font and Style, whose commands
    // then change the text template: their items follow it.
    const bool text = !in.S && ((in.V && in.T) || in.P);
    enable_all(w, FONT_MENU, text);
    auto &s = w[STYLE_MENU];
    for (int16_t item : {style_item::PLAIN, style_item::BOLD, style_item::ITALIC, style_item::UNDERLINE,
                         style_item::CUE_SIZE_ADJUST, style_item::CENTER_HYPHEN, style_item::EXTEND_UNDERLINE,
                         style_item::CHORD_SYMBOL, style_item::FINGERING})
        s[item] = text;
    s[style_item::ANNOTATION_COLOR] = !in.S && in.V && !in.M;
    s[style_item::LINE_WIDTH] = in.LN;
    s[style_item::DASHED_LINES] = in.LN || in.CV;
    s[style_item::HAIRPIN] = s[style_item::TUPLET_BRACKET] = s[style_item::BRACKET] = in.LN && !in.GA;
    enable_all(w, BRACKET_MENU, in.LN && !in.GA);
}

void set_text_marks(bool from_selection)
{
    for (int16_t i = 0; i < 6; ++i) {
        const int16_t item = int16_t(font_item::FIRST_SIZE + i);
        if (from_selection)
            check_menu_from_selection(FONT_MENU, item, field_name_entry("xtextsize"), font_point_sizes[i]);
        else
            set_mark(FONT_MENU, item, false, false);
    }
    set_font_name_marks(from_selection);
    for (const TextMark &m : text_marks) {
        if (from_selection)
            check_menu_from_selection(m.menu, m.item, field_name_entry(m.field), m.value);
        else
            set_mark(m.menu, m.item, false, false);
    }
}
