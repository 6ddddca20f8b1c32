// Typed reading and writing of dialog items, and their placement.
#include "model/dialog_items.h"

#include "model/report_error.h"
#include "shell/shell_services.h"
#include "toolbox/controls.h"
#include "toolbox/globals.h"
#include "toolbox/windows.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Item types of GetDItem that are buttons: check boxes 5, the others 6.
constexpr int16_t check_box_type = ctrlItem + chkCtrl, radio_button_type = ctrlItem + radCtrl;
// Added to top and bottom to hide an item and taken off again to show it, so the two moves cancel
// exactly.
constexpr int hide_distance = 500;

std::string item_text(DialogPtr dialog, int16_t item)
{
    int16_t type;
    Handle handle;
    Rect rect;
    GetDItem(dialog, item, &type, &handle, &rect);
    std::vector<char> text(SFNAME_SIZE);
    GetIText(handle, text.data(), text.size());
    // Building the string from the pointer ends it at the first NUL, so the unused rest of the
    // buffer is dropped.
    return text.data();
}

void set_item_text(DialogPtr dialog, int16_t item, const char *text)
{
    int16_t type;
    Handle handle;
    Rect rect;
    GetDItem(dialog, item, &type, &handle, &rect);
    SetIText(handle, text);
}

// The words of a field; a line break (byte 3) separates words too.
std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        // The cast matters: isspace is undefined for a negative char, which an accented letter can
        // be.
        if (std::isspace(static_cast<unsigned char>(c)) || c == 3) {
            if (!word.empty())
                out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no separator after it to push it out.
    if (!word.empty())
        out.push_back(word);
    return out;
}

// A whole word as an integer in the base; false when it is not one.
bool parse_integer(const std::string &word, int base, long long *value)
{
    const char *start = word.c_str();
    if (base == 16) {
        // strtoll would take a sign, so it is refused here: a hexadecimal field holds bare digits.
        if (word[0] == '-' || word[0] == '+')
            return false;
        // "0x1f" is read from "1f" and gives 31. A bare "0x" keeps its prefix and fails below,
        // because strtoll stops at the x.
        if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
            start += 2;
    }
    if (!*start)
        return false;
    // strtoll sets errno on overflow but does not clear it on success; an old ERANGE would refuse
    // a good number.
    errno = 0;
    char *end = nullptr;
    long long v = std::strtoll(start, &end, base);
    // Text left over, as in "12a", refuses the whole word instead of giving 12.
    if (*end || errno == ERANGE || end == start)
        return false;
    *value = v;
    return true;
}

// Both are formats that take the name and then the two bounds: long for base 10, unsigned long for
// base 16. A new message must keep that order and those types.
struct IntegerMessages {
    const char *out_of_range;
    const char *not_one;
};

// After the alert that refused a field: the alert gave the keys back to
// whatever had them when the user confirmed (the OK button, when clicked);
// the refused field takes them, its text selected to be typed over.
void take_keys_again(DialogPtr dialog, int16_t item)
{
    SelIText(dialog, item, 0, 32767);
}

// Shared by the decimal and hexadecimal readers. The field must hold exactly one word, that word
// must parse whole, and the value must lie within the bounds, ends included. With a null name a
// bad field is refused silently, and only valid and NO_VALUE tell the caller.
int32_t read_integer(DialogPtr dialog, int16_t item, const char *name, int32_t min, int32_t max, bool *valid,
                     int base, const IntegerMessages &messages)
{
    std::vector<std::string> found = words(item_text(dialog, item));
    long long v = 0;
    bool one = found.size() == 1 && parse_integer(found[0], base, &v);
    // Compared as long long before narrowing: 4294967297 cut to 32 bits would be 1 and could pass
    // as in range.
    bool ok = one && v >= min && v <= max;
    if (valid)
        *valid = ok;
    if (ok)
        return int32_t(v);
    if (name) {
        // Hexadecimal bounds are shown as the unsigned words they are.
        if (base == 16)
            report_error(2, one ? messages.out_of_range : messages.not_one, name, (unsigned long)(uint32_t)min,
                         (unsigned long)(uint32_t)max);
        else
            report_error(2, one ? messages.out_of_range : messages.not_one, name, long(min), long(max));
        take_keys_again(dialog, item);
    }
    return NO_VALUE;
}

}  // namespace

// With bounds 1 and 100, "500" gets the first message, while "12 34", "abc" and an empty field get
// the second. The base is fixed at 10, so "010" is ten, not octal.
int32_t get_long_item(DialogPtr dialog, int16_t item, const char *name, int32_t min, int32_t max, bool *valid)
{
    static const IntegerMessages messages{"Illegal %s; please use an integer between %ld and %ld.",
                                          "Illegal %s; please use one integer between %ld and %ld."};
    return read_integer(dialog, item, name, min, max, valid, 10, messages);
}

// With bounds 1 and ff, both "1F" and "0x1f" give 31, and "-1" gets the second message.
int32_t get_hex_item(DialogPtr dialog, int16_t item, const char *name, int32_t min, int32_t max, bool *valid)
{
    static const IntegerMessages messages{"Illegal %s; please use a hex value between %lx and %lx.",
                                          "Illegal %s; please use one hex value between %lx and %lx."};
    return read_integer(dialog, item, name, min, max, valid, 16, messages);
}

void set_long_item(DialogPtr dialog, int16_t item, int32_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%ld", long(value));
    set_item_text(dialog, item, text);
}

void set_hex_item(DialogPtr dialog, int16_t item, int32_t value)
{
    char text[24];
    // The step through uint32_t keeps a negative value at eight digits: -1 shows as ffffffff even
    // where long has 64 bits.
    std::snprintf(text, sizeof text, "%lx", (unsigned long)(uint32_t)value);
    set_item_text(dialog, item, text);
}

double get_float_item(DialogPtr dialog, int16_t item, const char *name, double min, double max, bool *valid)
{
    std::vector<std::string> found = words(item_text(dialog, item));
    double v = 0;
    bool ok = false;
    if (found.size() == 1) {
        char *end = nullptr;
        v = std::strtod(found[0].c_str(), &end);
        // strtod also reads "inf" and "nan"; isfinite refuses them whatever the bounds are. An
        // exponent such as "1e3" is accepted.
        ok = end != found[0].c_str() && !*end && std::isfinite(v) && v >= min && v <= max;
    }
    if (valid)
        *valid = ok;
    if (ok)
        return v;
    if (name) {
        report_error(2, "Illegal %s; please use a number between %g and %g.", name, min, max);
        take_keys_again(dialog, item);
    }
    return NO_FLOAT_VALUE;
}

void format_float(double value, char *out, size_t size)
{
    if (!out || size == 0)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%5.3f", value);
    size_t n = std::strlen(text);
    // The decimal point stops this loop, so zeros of the whole part stay: 100 goes from "100.000"
    // to "100." and then to "100".
    while (n > 0 && text[n - 1] == '0')
        text[--n] = '\0';
    if (n > 0 && text[n - 1] == '.')
        text[--n] = '\0';
    // A value that rounds to zero from below shows as 0, not -0.
    const char *shown = std::strcmp(text, "-0") == 0 ? "0" : text;
    std::snprintf(out, size, "%s", shown);
}

void set_float_item(DialogPtr dialog, int16_t item, double value)
{
    char text[64];
    format_float(value, text, sizeof text);
    set_item_text(dialog, item, text);
}

namespace {

// Either button type passes, since expected only words the report: a radio button read through
// get_check_box is not reported. expected is a format with one %hd, for the item number.
int16_t get_button(DialogPtr dialog, int16_t item, const char *expected)
{
    int16_t type;
    Handle handle;
    Rect rect;
    GetDItem(dialog, item, &type, &handle, &rect);
    if (type != check_box_type && type != radio_button_type)
        report_error(4, expected, item);
    return GetCtlValue(reinterpret_cast<ControlHandle>(handle));
}

}  // namespace

int16_t get_check_box(DialogPtr dialog, int16_t item)
{
    return get_button(dialog, item, "Expected item number %hd to be a check box");
}

int16_t get_radio_button(DialogPtr dialog, int16_t item)
{
    return get_button(dialog, item, "Expected item number %hd to be a radio button");
}

int16_t radio_choice_dialog(DialogPtr dialog, int16_t ok, int16_t cancel, int16_t first, int16_t last,
                            int16_t chosen, const char *unexpected)
{
    // Captures chosen by reference, so the item returned at OK is the one last turned on. Setting
    // every button in the range, not just the new one, is what keeps a single one on.
    auto choose = [&](int16_t item) {
        chosen = item;
        for (int16_t i = first; i <= last; ++i)
            SetCtlValue(reinterpret_cast<ControlHandle>(get_item_handle(dialog, i)), i == chosen ? 1 : 0);
    };
    // Done before the first drawing, so the dialog appears with its starting choice already
    // marked.
    choose(chosen);
    DrawDialog(dialog);
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == ok)
            return chosen;
        // 0 can stand for Cancel because dialog items are numbered from 1.
        if (item == cancel)
            return 0;
        if (item >= first && item <= last)
            choose(item);
        else
            report_error(4, "%s", unexpected);
    }
}

Handle get_item_handle(DialogPtr dialog, int16_t item)
{
    int16_t type;
    Handle handle;
    Rect rect;
    GetDItem(dialog, item, &type, &handle, &rect);
    return handle;
}

void get_item_rect(DialogPtr dialog, int16_t item, Rect *rect)
{
    int16_t type;
    Handle handle;
    GetDItem(dialog, item, &type, &handle, rect);
}

void enable_item(DialogPtr dialog, int16_t item, bool enable)
{
    // 255 is the Toolbox's inactive state for a control and 0 its normal one. The item must be a
    // control, as its handle is used as one.
    HiliteControl(reinterpret_cast<ControlHandle>(get_item_handle(dialog, item)), enable ? 0 : 255);
}

namespace {

// SetDItem changes only the item's record; a button is also a control with a position of its own,
// which has to follow or it would be drawn and clicked at the old place.
void place_item(DialogPtr dialog, int16_t item, int16_t type, Handle handle, const Rect &rect)
{
    SetDItem(dialog, item, type, handle, &rect);
    // Buttons move with their items; other items leave nothing behind, as
    // the window system redraws the place they left.
    if (type == check_box_type || type == radio_button_type)
        MoveControl(reinterpret_cast<ControlHandle>(handle), int16_t(rect.left), int16_t(rect.top));
}

}  // namespace

void show_item(DialogPtr dialog, int16_t item, bool show)
{
    int16_t type;
    Handle handle;
    Rect rect;
    GetDItem(dialog, item, &type, &handle, &rect);
    // Without this test, hiding twice would move the item down 1000 units and one show would bring
    // it back only 500.
    if (!handle || item_out_of_sight(handle) == !show)
        return;
    // The palette's items go back to the places its own table gives them.
    bool palette_place = show && dialog->hwnd && dialog->hwnd == G->hwndPalette && palette_item_rect(item, &rect);
    if (!palette_place) {
        // An item with top 40 is hidden at 540 and shown at 40 again.
        int dv = show ? -hide_distance : hide_distance;
        rect.top += dv;
        rect.bottom += dv;
    }
    place_item(dialog, item, type, handle, rect);
    // The next call's early return relies on this mark, so it has to change together with the
    // position.
    set_item_out_of_sight(handle, !show);
}

// The out-of-sight mark is left alone. An item moved while hidden therefore needs the hiding
// distance in v: placed at 540, it is later shown at 40.
void move_item(DialogPtr dialog, int16_t item, int16_t h, int16_t v)
{
    int16_t type;
    Handle handle;
    Rect rect;
    GetDItem(dialog, item, &type, &handle, &rect);
    if (!handle)
        return;
    Rect moved{h, v, h + (rect.right - rect.left), v + (rect.bottom - rect.top)};
    place_item(dialog, item, type, handle, moved);
}

void invert_item(DialogPtr dialog, int16_t item, int16_t inset, int16_t mode)
{
    if (mode == DIM_ITEM) {
        enable_item(dialog, item, false);
        return;
    }
    if (mode != INVERT_ITEM && mode != GRAY_ITEM) {
        report_error(4, "Illegal operation for invert_item()!");
        return;
    }
    Rect rect;
    get_item_rect(dialog, item, &rect);
    // A positive inset grows the rectangle on all four sides: edges 10 and 20 with inset 2 become
    // 8 and 22.
    rect = {rect.left - inset, rect.top - inset, rect.right + inset, rect.bottom + inset};
    GrafPtr saved;
    GetPort(&saved);
    SetPort(dialog);
    // Pattern and mode belong to the port's pen, so they are put back afterwards; otherwise later
    // drawing in the dialog would XOR too.
    PenState pen;
    GetPenState(&pen);
    PenPat(mode == INVERT_ITEM ? int16_t(black) : int16_t(ltGray));
    // With XOR, the same call made a second time restores the pixels, so a caller undoes the
    // effect by repeating it with the same inset and mode.
    PenMode(patXor);
    PaintRect(&rect);
    SetPenState(&pen);
    SetPort(saved);
}

void update_dialog(DialogPtr dialog, void (*draw)(DialogPtr dialog), const char *text)
{
    if (!dialog || !dialog->updatePending)
        return;
    GrafPtr saved;
    GetPort(&saved);
    // Has to come before DrawDialog, which puts the text in place of ^0.
    if (text)
        ParamText(text, "", "", "");
    BeginUpdate(dialog);
    // Plain 12-point system font, so that settings left by earlier drawing do not change the look
    // of the dialog's text.
    TextMode(1);
    TextFont(0);
    TextFace(0);
    TextSize(12);
    DrawDialog(dialog);
    if (draw)
        draw(dialog);
    EndUpdate(dialog);
    SetPort(saved);
}
