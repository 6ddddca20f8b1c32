// Drawing the piano window's button row: each button's box and label, the
// template's values shown inverted, the memory gauge and the hint texts.
// Before drawing, the buttons take the values the selection has in common
// into the template, so that the window shows what the selection holds.
#include "midi/piano_window.h"

#include <cstdio>

#include "editing/editing_services.h"
#include "editing/selection_checks.h"
#include "engine/param_draw.h"
#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "toolbox/port_paint.h"
#include "shell/menu_commands.h"

namespace {

constexpr int16_t ARIAL_FONT = 3;
constexpr int16_t TUPLET_NUMBER_PARAM = 1;
constexpr int16_t ONE_DOT_PARAM = 20, TWO_DOTS_PARAM = 21;
constexpr Rect gauge_rect{458, 32, 502, 60};

// Labels that are a character parameter, with the offset of the label
// point from the box's left and bottom edges.
struct ParamLabel {
    int16_t button, param, dx, dy;
};
constexpr ParamLabel param_labels[] = {
    {3, 6, 6, 4},     {4, 4, 6, 5},     {5, 5, 6, 4},     {16, 370, 4, 4},  {17, 12, 3, 4},
    {18, 13, 4, 4},   {19, 14, 4, 4},   {20, 15, 2, 4},   {21, 16, 2, 4},   {22, 17, 2, 4},
    {23, 18, 2, 4},   {24, 19, 2, 4},   {25, 573, 6, 4},  {26, 574, 6, 4},  {27, 575, 6, 6},
    {28, 576, 6, 6},  {29, 577, 6, 5},
};
// Labels that are text.
struct TextLabel {
    int16_t button;
    const char *text;
    int16_t dx, dy;
};
constexpr TextLabel text_labels[] = {{6, "Tie", 3, 2}, {7, "Slur", 1, 3}, {10, "Cue", 0, 2}, {11, "Gliss", -1, 3},
                                     {14, "Grace", -1, 2}};
// The quarter-note head of each notehead shape (0: none drawn).
constexpr int16_t notehead_params[9] = {73, 76, 77, 78, 79, 80, 0, 5, 338};
constexpr int16_t tremolo_params[4] = {104, 102, 103, 104};

// The mark buttons' fields, as the template takes them from the selection.
struct FieldButton {
    int16_t button;
    const char *field;
};
constexpr FieldButton field_buttons[] = {{2, "xaccent"}, {3, "xferm"},  {4, "xstacc"},   {5, "xmarc"},
                                         {6, "xtie"},    {7, "xslur"},  {8, "xparen"},   {9, "xtremolo"},
                                         {10, "xcue"},   {11, "xgliss"}, {13, "xnotehead"}};

int16_t template_value(const char *name)
{
    const FieldDesc *d = field_by_name(name);
    return d ? int16_t(field_get(template_note, *d)) : 0;
}

void set_template(const char *name, int16_t value)
{
    if (const FieldDesc *d = field_by_name(name))
        field_set(template_note, *d, value);
}

// The selection's common value of a field (the template's own without a
// selection); a mixed field greys fill when given. Fields checked against
// a value (the note value, ties and slurs) give that value or 0.
int16_t common_value(const char *name, Rect *fill, bool *mixed, int16_t test = SELECTION_COMMON)
{
    *mixed = false;
    if (!group_selected && !insertion_point)
        return template_value(name);
    int16_t control = 1;
    int16_t v = selection_field_value(&control, fill, field_name_entry(name), test);
    *mixed = control == 0;
    return v;
}

void label_point(int16_t n, int16_t dx, int16_t dy)
{
    Rect box;
    boxnum_to_rect(n, &box);
    MoveTo(int16_t(box.left + dx), int16_t(box.bottom - dy));
}

void draw_param_at(int16_t n, int16_t param, int16_t dx, int16_t dy)
{
    if (!param)
        return;
    label_point(n, dx, dy);
    pDrawChar(param, NIL, nullptr, AT_OWN_SIZE);
}

void draw_label(int16_t n)
{
    for (const ParamLabel &l : param_labels)
        if (l.button == n)
            return draw_param_at(n, l.param, l.dx, l.dy);
    for (const TextLabel &l : text_labels)
        if (l.button == n) {
            label_point(n, l.dx, l.dy);
            return draw_button_glyph(l.text);
        }
    switch (n) {
    case 2: return draw_param_at(n, xaccent(template_note) == 2 ? 9 : 8, 7, 2);
    case 8:
        label_point(n, 5, 3);
        return draw_button_glyph(paren_label(int16_t(xparen(template_note))));
    case 9: return draw_param_at(n, tremolo_params[xtremolo(template_note) & 3], 7, 3);
    case 12:
        label_point(n, flashing_node ? 1 : 3, 2);
        return draw_button_glyph(flashing_node ? "Add" : "Kill");
    case 13: return draw_param_at(n, notehead_params[xnotehead(template_note) % 9], 5, 3);
    case 15:
        label_point(n, piano.tuplet_count > 9 ? 3 : 5, 2);
        return draw_button_label(piano.tuplet_count);
    case 31:
    case 32: {
        // An arrow: the shaft from the label point, then the two sides of its head.
        int16_t s = n == 31 ? -1 : 1;
        label_point(n, 3, n == 31 ? 3 : 11);
        PenNormal();
        Line(0, int16_t(7 * s));
        Line(-2, int16_t(-2 * s));
        Line(4, 0);
        Line(-2, int16_t(2 * s));
        return;
    }
    case 34: {
        // The corner mark at the window's right edge.
        PenNormal();
        MoveTo(PIANO_WIDTH, PIANO_HEIGHT);
        Line(-6, 0);
        Line(0, -6);
        Line(6, 0);
        return;
    }
    default: return;
    }
}

void draw_gauge(bool counts, int16_t percent)
{
    if (counts) {
        GrafPtr port;
        GetPort(&port);
        int16_t mode = port->txMode;
        __FillRect(&gauge_rect, black);
        TextFont(OrlanToMacFont(TIMES_FONT));
        TextSize(12);
        TextFace(normal);
        TextMode(srcBic); // white text on the black field
        MoveTo(460, 44);
        DrawString("Memory");
        char text[16];
        std::snprintf(text, sizeof text, "   %hd%%", percent);
        MoveTo(459, 56);
        DrawString(text);
        TextMode(mode);
    } else if (piano.gauge_shown) {
        __FillRect(&gauge_rect, white);
    }
    piano.gauge_shown = counts;
}

} // namespace

const char *paren_label(int16_t value)
{
    switch (value) {
    case 2: return "(  ";
    case 1: return "  )";
    default: return "( )";
    }
}

void use_piano_port(GrafPtr *saved)
{
    GetPort(saved);
    SetPort(PianoWindow);
    TextMode(srcOr);
}

void draw_button_glyph(const char *text)
{
    GrafPtr port;
    GetPort(&port);
    int16_t font = port->txFont, size = port->txSize;
    uint8_t charset = port->txCharset, face = port->txFace;
    TextFont(ARIAL_FONT);
    TextSize(9);
    TextFace(normal);
    DrawString(text);
    TextFont2(font, charset);
    TextSize(size);
    TextFace(face);
}

void draw_button_label(int16_t number)
{
    GrafPtr port;
    GetPort(&port);
    int16_t font = port->txFont, size = port->txSize;
    uint8_t charset = port->txCharset, face = port->txFace;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", number);
    pDrawChar(TUPLET_NUMBER_PARAM, NIL, digits, AT_OWN_SIZE);
    TextFont2(font, charset);
    TextSize(size);
    TextFace(face);
}

namespace {

// Steps 3 to 4 of drawing one button: the template takes the selection's
// values, then the box and its label are drawn.
void draw_one_button(int16_t n, bool live)
{
    Rect box;
    boxnum_to_rect(n, &box);
    Rect wider{int16_t(box.left - 1), box.top, box.right, box.bottom};
    EraseRect(&wider);
    bool usable = live && button_usable(n);
    piano.mixed[n] = false;
    // Without a selection the template keeps its own values.
    if (!flashing_node && (group_selected || insertion_point) && n >= 15 && n <= 24) {
        Rect fill = box;
        Rect *gray_box = usable ? &fill : nullptr;
        bool mixed = false;
        if (n == 15) {
            bool mixed_count, mixed_base;
            int16_t count = common_value("xtupl", gray_box, &mixed_count);
            int16_t base = common_value("xintimeof", gray_box, &mixed_base);
            mixed = mixed_count || mixed_base;
            if (mixed || count == 0 || base == 0) {
                set_xtupl(template_note, 1);
                set_xintimeof(template_note, 4);
            } else {
                set_xtupl(template_note, count);
                set_xintimeof(template_note, base);
                if (count != 1) {
                    piano.tuplet_count = count;
                    piano.tuplet_in_time_of = base;
                }
            }
        } else if (n == 16) {
            set_xlgval(template_note, 0);
            mixed = true; // shown inverted only through the selection's value
        } else {
            const int16_t v = int16_t(n - 16);
            if (common_value("xlgval", gray_box, &mixed, v) == v && !mixed) {
                bool mixed_dots;
                set_xlgval(template_note, v);
                set_xdots(template_note, common_value("xdots", nullptr, &mixed_dots));
            }
        }
        piano.mixed[n] = mixed;
    }
    if (!usable) {
        __FrameRect(&box);
        return;
    }
    if (group_selected || !flashing_node)
        for (const FieldButton &f : field_buttons)
            if (f.button == n) {
                Rect fill{int16_t(box.left + 1), int16_t(box.top + 1), int16_t(box.right - 1), int16_t(box.bottom - 1)};
                bool mixed;
                // A tie or slur in any direction counts as one.
                const bool tie = n == 6 || n == 7;
                int16_t value = common_value(f.field, &fill, &mixed, tie ? 3 : SELECTION_COMMON);
                set_template(f.field, value);
                piano.mixed[n] = mixed;
            }
    __FrameRect(&box);
    draw_label(n);
}

bool value_buttons_shown() { return voice_count > 0 && (flashing_node || duration_edits); }

void show_template()
{
    auto invert_unless_mixed = [](int16_t n) {
        if (!piano.mixed[n] && button_usable(n))
            invert_button(n);
    };
    const int16_t value = int16_t(xlgval(template_note));
    if (xdots(template_note) && (flashing_node || duration_edits) && value <= 8) {
        Rect box;
        boxnum_to_rect(int16_t(16 + value), &box);
        MoveTo(int16_t(box.right - 7), int16_t(box.bottom - 4));
        pDrawChar(xdots(template_note) == 1 ? ONE_DOT_PARAM : TWO_DOTS_PARAM, NIL, nullptr, AT_OWN_SIZE);
    }
    for (const FieldButton &f : field_buttons)
        if (template_value(f.field) != 0)
            invert_unless_mixed(f.button);
    if (value_buttons_shown()) {
        if (xtupl(template_note) != 1)
            invert_unless_mixed(15);
        if (value <= 8)
            invert_unless_mixed(int16_t(16 + value));
    }
    if (flashing_node && !group_selected) {
        if (xgrace(template_note))
            invert_unless_mixed(14);
        if (!template_spacc && xacc(template_note) >= 1 && xacc(template_note) <= 5)
            invert_unless_mixed(int16_t(24 + xacc(template_note)));
        if (piano.add_to_chord)
            invert_unless_mixed(12);
    }
}

} // namespace

void redraw_button(int16_t n)
{
    if (!PianoWindow || n < 0 || n >= BUTTON_COUNT)
        return;
    draw_piano_window();
}

void draw_piano_buttons()
{
    const bool disabled = note_changes_disabled();
    const bool live = !recording_running && !disabled;
    if (!(insertion_point && !flashing_node && !duration_edits && !disabled))
        piano.hint = 0;
    int64_t total = 0;
    int16_t percent = memory_usage_percent(&total);
    bool gauge = voice_count > 0 && percent >= 50;
    // The gauge takes the place of buttons 30 to 32; they still answer
    // clicks.
    for (int16_t n = 0; n < BUTTON_COUNT; ++n)
        if (!gauge || n < 30 || n > 32)
            draw_one_button(n, live);
    draw_gauge(gauge, percent);
    if (live)
        show_template();
    if (piano.hint) {
        Rect box;
        boxnum_to_rect(16, &box);
        MoveTo(box.left, int16_t(box.top + 12));
        draw_button_glyph("To enter notes: double-click in");
        MoveTo(box.left, int16_t(box.top + 24));
        draw_button_glyph("your piece, then play the keyboard.");
    }
    if (disabled) {
        TextFont(OrlanToMacFont(TIMES_FONT));
        TextSize(12);
        TextFace(normal);
        MoveTo(60, 52);
        DrawString("Changing notes was disabled in Options.");
    }
}

void draw_piano_window()
{
    if (!PianoWindow || MODE != MUSIC_MODE)
        return;
    // Special accidentals switched on or off since the window opened: the
    // window takes the height the list needs first.
    const int16_t height = int16_t(PianoWindow->portRect.bottom - PianoWindow->portRect.top);
    if (height != (template_spacc ? PIANO_HEIGHT_WITH_CODES : PIANO_HEIGHT))
        return size_piano_window();
    GrafPtr saved;
    use_piano_port(&saved);
    draw_piano_buttons();
    port_changed(PianoWindow);
    SetPort(saved);
}
