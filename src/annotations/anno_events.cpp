// Events in the annotation modes go here before the shell sees them: the
// palette's items and updates, keys of the edited text, and clicks on the
// page that pick, place or reshape annotations.
#include "annotations/annotations_services.h"
#include "annotations/palette.h"
#include "annotations/text_edit.h"
#include "editing/editing_services.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "shell/prefs.h"
#include "toolbox/controls.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/windows.h"

namespace {

// The event kind of a repeated key.
constexpr int16_t AUTO_KEY = 5;
constexpr int16_t KEY_ENTER = 3, KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_RETURN = 13, KEY_DELETE = 127;
// Delete's virtual key arrives as '.'.
constexpr int16_t KEY_DELETE_VK = 46;

bool is_delete(int16_t c) { return c == KEY_BACKSPACE || c == KEY_DELETE || c == KEY_DELETE_VK; }

// Returns 1 when the key is used up here and 0 to leave it to the caller. Outside music mode a key
// without Command or Control counts as used even when it does nothing, as a letter in line mode
// does.
int16_t anno_key(const EventRecord *event)
{
    if (MODE == MUSIC_MODE || (event->modifiers & (cmdKey | controlKey)))
        return 0;
    // The low byte of message is the character code; the bits above it would spoil the comparisons
    // below.
    const auto c = int16_t(event->message & 0xFF);
    const bool in_text = MODE == TEXT_MODE && text_edit_active();
    // While text is being typed, a delete key must fall through to text_key and edit that text
    // instead of clearing an annotation.
    if (is_delete(c) && (current_anno || group_selected) && !in_text) {
        start_undo_group(0);
        anno_cut_copy(ANNO_CLEAR, LABEL_PLAIN, NIL);
        anno_update_palette();
        return 1;
    }
    if (MODE != TEXT_MODE || group_selected)
        return 1;
    // The selected annotation is let go before a text is started, so the typed key does not act on
    // the old selection.
    if (current_anno) {
        deselect_annotation(1);
        text_start(2);
    }
    switch (c) {
    case KEY_RETURN:
    case KEY_ENTER:
        text_finish();
        text_start(2);
        break;
    case KEY_TAB: text_next_note(); break;
    case ' ':
        if (prefs.swapTabSpace)
            text_next_note();
        else
            text_key(c);
        break;
    default:
        // The arrow keys do not reach here: the edit window keeps them.
        text_key(c);
        break;
    }
    return 1;
}

int16_t palette_event(const EventRecord *event)
{
    DialogPtr dialog = nullptr;
    int16_t item = 0;
    // DialogSelect sets item only when it returns true. Otherwise the event counts as used, except
    // in music mode, where it stays with the caller.
    if (!DialogSelect(event, &dialog, &item))
        return MODE != MUSIC_MODE;
    if (dialog != palette_dialog()) {
        report_error(4, "Unrecognized modeless dialog (annotate.c)");
        return 1;
    }
    annotate(item);
    return 1;
}

// The side a dragged curve handle bends to: 2 when the control points
// rise faster than the curve's chord.
int16_t curve_side(Node line)
{
    // A straight line, or a zero in either divisor below, gives side 1.
    if (!xcurve(line) || !xc2x(line) || !xendx(line))
        return 1;
    // Doubles keep the fractions: with xc1y 30, xc2x 60, xendy 10 and xendx 100, 0.5 > 0.1 gives
    // 2, where integer division would compare 0 with 0.
    return double(xc1y(line)) / xc2x(line) > double(xendy(line)) / xendx(line) ? 2 : 1;
}

int16_t music_window_click(const EventRecord *event)
{
    WindowPtr window = nullptr;
    if (!MusicWindow || __FindWindow(event->where, &window) != inContent || window != MusicWindow)
        return 0;
    GrafPtr saved;
    GetPort(&saved);
    // GlobalToLocal converts for the current port, so the music window must be set first; the
    // caller's port is back before any later return.
    SetPort(MusicWindow);
    Point pt = event->where;
    GlobalToLocal(&pt);
    ControlHandle bar = nullptr;
    FindControl(pt, MusicWindow, &bar);
    SetPort(saved);
    // A click on a control ends the text being typed but is still left to the caller.
    if (bar) {
        if (MODE == TEXT_MODE)
            text_finish();
        return 0;
    }
    const uint16_t mods = event->modifiers;
    const bool shift = mods & shiftKey, cmd = mods & cmdKey, option = mods & optionKey, control = mods & controlKey;
    const bool option_click = option && !cmd && !control;
    const bool anno_mode = MODE == LINE_MODE || MODE == CURVE_MODE;
    const bool text_click_plain = MODE == TEXT_MODE && !option && !cmd && !control;
    const bool reposition = MODE == TEXT_MODE && !group_selected && cmd && !option && !shift;
    const bool place = anno_mode && !group_selected && cmd && !option && !shift;
    const bool handle = anno_mode && current_anno && !cmd && !shift && !control && !option;
    // Tested before anything changes, so a click not meant for annotations leaves the marked area
    // and the last click alone.
    if (!option_click && !text_click_plain && !reposition && !place && !handle)
        return 0;
    // Inverting the same area again removes the mark. It must then be emptied, or change_MODE
    // would invert it once more.
    if (marked_rect.right) {
        invert_page_rect(marked_rect.left, marked_rect.top, marked_rect.right, marked_rect.bottom);
        empty_marked_rect();
    }
    last_click_h = pt.h;
    last_click_v = pt.v;
    if (option_click) {
        start_undo_group(0);
        // Without Shift, annotations come first and click_select gets only a miss. With Shift,
        // click_select goes first and its result decides whether an annotation is tried.
        if (!shift && anno_option_click(pt.h, pt.v))
            return 1;
        if (click_select(pt.h, pt.v, event->when, 1, shift) == 1 && shift)
            anno_shift_click(pt.h, pt.v);
        return 1;
    }
    if (text_click_plain)
        return text_click(pt.h, pt.v, shift);
    if (reposition) {
        text_reposition(pt.h, pt.v);
        return 1;
    }
    if (place) {
        start_undo_group(0);
        // place_annotation overwrites current_anno and leaves it NIL, so the old highlight has to
        // be removed beforehand.
        deselect_annotation(1);
        place_annotation(pt.h, pt.v, curve_direction == 0 ? 2 : 1);
        return 1;
    }
    // Zero means no handle is near enough, or the current annotation is no line. Offsets of 120
    // and 60 page units give 60 + 30 = 90, below 101, and so still hit.
    const int16_t part = anno_hit_part(pt.h, pt.v);
    if (!part)
        return 0;
    start_undo_group(0);
    drag_anno_point(pt.h, pt.v, part, curve_side(current_anno));
    return 1;
}

} // namespace

int16_t anno_dialog_event(EventRecord *event)
{
    switch (event->what) {
    case mouseUp:
    case activateEvt: return 0;
    case updateEvt: {
        // In music mode the piano window draws itself.
        DialogPtr palette = palette_dialog();
        // For an update event, message holds the window to redraw.
        if (!palette || reinterpret_cast<WindowPtr>(event->message) != palette || MODE == MUSIC_MODE)
            return 0;
        BeginUpdate(palette);
        draw_palette_window();
        EndUpdate(palette);
        anno_update_palette();
        return 1;
    }
    case keyDown:
    case AUTO_KEY: return anno_key(event);
    case mouseDown:
        if (IsDialogEvent(event))
            return palette_event(event);
        return music_window_click(event);
    default: return 0;
    }
}
