// The modeless Record and Import MIDI dialogs: the beat and the smallest
// division shown as note pictures, the metronome and capture choices, and
// for an import the track, channels and keys to read. The dialog stays up
// while the player plays; its filter takes the space bar, Return, Enter and
// Escape and the clicks of its items and of the piano window.
#include "midi/recording.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/param_draw.h"
#include "midi/midi_file.h"
#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "midi/piano_window.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "toolbox/controls.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"
#include "toolbox/port_paint.h"
#include "toolbox/windows.h"

namespace {

// Each value serves both to pick the template in open_recimp_dialog and to look it up again in
// has_item, so the two uses must stay in step.
enum : int16_t { RECORD_DIALOG = 21190, IMPORT_MIDI_DIALOG = 21191 };

// One numbering covers both dialogs, though each template holds only some of the items; has_item
// tells which. The numbers 6 and 23 are not used, and captions that no code addresses carry -1 in
// the tables instead of a number from here.
enum : int16_t {
    FINISHED = 1,
    CANCEL = 2,
    METRONOME = 3,
    SMALLEST_DIVISION = 4,
    PER_MINUTE = 5,
    SIMPLE_TRIPLETS = 7,
    MIXED_TRIPLETS = 8,
    SILENT = 9,
    START_ON_FIRST_NOTE = 10,
    FOOT_SWITCH = 11,
    THREE_KEYS_REST = 12,
    RETAIN_VELOCITIES = 13,
    EXACT_DURATIONS = 14,
    EXACT_CAPTION = 15,
    DISPLAY_MIDI_DATA = 16,
    CLICK_CHANNEL = 17,
    BEAT_PICTURE = 18,
    DIVISION_PICTURE = 19,
    SIMPLE_PICTURE = 20,
    MIXED_PICTURE = 21,
    CLICK_PITCH = 22,
    PLAY_ALONG = 24,
    TRACK = 25,
    FIRST_CHANNEL = 26,
    LAST_CHANNEL = 27,
    LOWEST_KEY_FIELD = 28,
    MIDI_DATA_AREA = 29,
    HIGHEST_KEY_FIELD = 30,
};

using K = ItemKind;
// Rectangles are left, top, width, height within the 660 by 320 dialog: Finished Playing at {518,
// 284, 130, 26} ends at 648 across and 310 down. The user items have no content of their own;
// draw_metronome_item fills the four pictures and display_midi_data the byte area.
constexpr DialogItemTemplate record_items[] = {
    {METRONOME, K::push_button, {12, 12, 150, 26}, "Metronome", item_plain},
    {BEAT_PICTURE, K::user_item, {170, 6, 60, 34}, "", item_plain},
    {SMALLEST_DIVISION, K::push_button, {12, 46, 150, 26}, "Smallest Division", item_plain},
    {DIVISION_PICTURE, K::user_item, {170, 40, 60, 34}, "", item_plain},
    {PER_MINUTE, K::edit_text, {12, 82, 50, 24}, "", item_plain},
    {-1, K::static_text, {68, 84, 90, 20}, "per Minute", item_plain},
    {SIMPLE_TRIPLETS, K::check_box, {12, 114, 150, 22}, "Simple Triplets", item_plain},
    {SIMPLE_PICTURE, K::user_item, {170, 104, 60, 34}, "", item_plain},
    {MIXED_TRIPLETS, K::check_box, {12, 146, 150, 22}, "Mixed Triplets", item_plain},
    {MIXED_PICTURE, K::user_item, {170, 136, 60, 34}, "", item_plain},
    {CLICK_CHANNEL, K::edit_text, {12, 180, 40, 24}, "", item_plain},
    {-1, K::static_text, {56, 182, 140, 20}, "Metronome Channel", item_plain},
    {CLICK_PITCH, K::edit_text, {12, 210, 40, 24}, "", item_plain},
    {-1, K::static_text, {56, 212, 140, 20}, "Pitch", item_plain},
    {SILENT, K::check_box, {250, 12, 400, 22}, "Silent", item_plain},
    {START_ON_FIRST_NOTE, K::check_box, {250, 38, 400, 22}, "Start Metronome on First Note", item_plain},
    {FOOT_SWITCH, K::check_box, {250, 64, 400, 22}, "Use Space Bar or Foot Switch", item_plain},
    {THREE_KEYS_REST, K::check_box, {250, 90, 400, 22}, "Interpret 3 Adjacent Keys on the Keyboard as a Rest",
     item_plain},
    {RETAIN_VELOCITIES, K::check_box, {250, 116, 400, 22}, "Retain Key Velocities and Sustain Pedal", item_plain},
    {EXACT_DURATIONS, K::check_box, {250, 142, 400, 22}, "Retain Exact Durations", item_plain},
    {DISPLAY_MIDI_DATA, K::check_box, {250, 168, 400, 22}, "Display MIDI Data", item_plain},
    {PLAY_ALONG, K::check_box, {250, 194, 400, 22}, "Play Along", item_plain},
    {MIDI_DATA_AREA, K::user_item, {12, 244, 636, 30}, "", item_plain},
    {FINISHED, K::push_button, {518, 284, 130, 26}, "Finished Playing", item_plain},
    {CANCEL, K::push_button, {418, 284, 90, 26}, "Cancel", item_plain},
};
// The exact-durations box has an empty title and its caption is an item of its own, so
// draw_metronome_item has to disable two items here where the record dialog needs one.
constexpr DialogItemTemplate import_items[] = {
    {METRONOME, K::push_button, {12, 12, 150, 26}, "Metronome", item_plain},
    {BEAT_PICTURE, K::user_item, {170, 6, 60, 34}, "", item_plain},
    {SMALLEST_DIVISION, K::push_button, {12, 46, 150, 26}, "Smallest Division", item_plain},
    {DIVISION_PICTURE, K::user_item, {170, 40, 60, 34}, "", item_plain},
    {SIMPLE_TRIPLETS, K::check_box, {12, 84, 150, 22}, "Simple Triplets", item_plain},
    {SIMPLE_PICTURE, K::user_item, {170, 74, 60, 34}, "", item_plain},
    {MIXED_TRIPLETS, K::check_box, {12, 116, 150, 22}, "Mixed Triplets", item_plain},
    {MIXED_PICTURE, K::user_item, {170, 106, 60, 34}, "", item_plain},
    {TRACK, K::edit_text, {12, 150, 40, 24}, "", item_plain},
    {-1, K::static_text, {56, 152, 160, 20}, "Track", item_plain},
    {FIRST_CHANNEL, K::edit_text, {12, 180, 40, 24}, "", item_plain},
    {LAST_CHANNEL, K::edit_text, {56, 180, 40, 24}, "", item_plain},
    {-1, K::static_text, {100, 182, 140, 20}, "MIDI Channels", item_plain},
    {LOWEST_KEY_FIELD, K::edit_text, {12, 210, 40, 24}, "", item_plain},
    {HIGHEST_KEY_FIELD, K::edit_text, {56, 210, 40, 24}, "", item_plain},
    {-1, K::static_text, {100, 212, 140, 20}, "MIDI Keys", item_plain},
    {START_ON_FIRST_NOTE, K::check_box, {250, 12, 400, 22}, "Start Metronome on First Note", item_plain},
    {FOOT_SWITCH, K::check_box, {250, 38, 400, 22}, "Metronome by Foot Switch", item_plain},
    {THREE_KEYS_REST, K::check_box, {250, 64, 400, 22}, "Interpret 3 Adjacent Keys on the Keyboard as a Rest",
     item_plain},
    {RETAIN_VELOCITIES, K::check_box, {250, 90, 400, 22}, "Retain Key Velocities and Sustain Pedal", item_plain},
    {EXACT_DURATIONS, K::check_box, {250, 116, 24, 22}, "", item_plain},
    {EXACT_CAPTION, K::static_text, {276, 118, 274, 20}, "Retain Exact Durations", item_plain},
    {FINISHED, K::push_button, {558, 284, 90, 26}, "OK", item_plain},
    {CANCEL, K::push_button, {458, 284, 90, 26}, "Cancel", item_plain},
};
constexpr DialogTemplate recimp_dialogs[] = {
    {RECORD_DIALOG, "Record", 660, 320, FINISHED, CANCEL, record_items},
    {IMPORT_MIDI_DIALOG, "Import MIDI", 660, 320, FINISHED, CANCEL, import_items},
};

// Null while no dialog is up. The drawing and event functions test it first, so they may be called
// at any time.
DialogPtr dialog = nullptr;
// Which template the dialog was made from. It must be set before the dialog is filled, because
// has_item and fill_items choose their items by it.
bool importing = false;

// Character parameters of the note pictures.
constexpr int16_t BREVE_CHAR = 370, DOT_CHAR = 20;

// Looks in the template rather than in the open dialog, so the answer depends on importing alone.
bool has_item(int16_t item)
{
    const DialogTemplate *t = find_dialog_template(importing ? IMPORT_MIDI_DIALOG : RECORD_DIALOG);
    return t && t->item(item);
}

// Items the current dialog lacks are skipped, which lets fill_items run one list of boxes for both
// dialogs. Any nonzero setting shows as ticked.
void set_check(int16_t item, int16_t on)
{
    if (!has_item(item))
        return;
    if (auto c = reinterpret_cast<ControlHandle>(get_item_handle(dialog, item)))
        SetCtlValue(c, on ? 1 : 0);
}

// The boxes from the settings; the number fields only when the dialog
// opens, so that what the user typed stays while boxes are ticked.
void fill_items(bool fields)
{
    const RecordSettings &s = record_settings_now();
    // The boxes of both dialogs together; in an import, set_check drops Silent, Display MIDI Data
    // and Play Along.
    const struct {
        int16_t item;
        int16_t value;
    } checks[] = {
        {SIMPLE_TRIPLETS, s.simple_triplets},  {MIXED_TRIPLETS, s.mixed_triplets},
        {SILENT, s.silent},                    {START_ON_FIRST_NOTE, s.start_on_first_note},
        {FOOT_SWITCH, s.foot_switch},          {THREE_KEYS_REST, s.three_keys_rest},
        {RETAIN_VELOCITIES, s.retain_velocities}, {EXACT_DURATIONS, s.exact_durations},
        {DISPLAY_MIDI_DATA, s.display_midi_data}, {PLAY_ALONG, s.play_along},
    };
    for (const auto &c : checks)
        set_check(c.item, c.value);
    if (!fields)
        return;
    // Channels are kept from 0 and shown from 1, so a stored 0 to 15 appears as 1 to 16. Keys are
    // shown as they are stored.
    if (importing) {
        set_long_item(dialog, TRACK, s.track);
        set_long_item(dialog, FIRST_CHANNEL, s.first_channel + 1);
        set_long_item(dialog, LAST_CHANNEL, s.last_channel + 1);
        set_long_item(dialog, LOWEST_KEY_FIELD, s.lowest_key);
        set_long_item(dialog, HIGHEST_KEY_FIELD, s.highest_key);
    } else {
        // The interval is in milliseconds per beat, so 1000 shows as 60. The lower bound of 1
        // keeps a zero interval from dividing by zero.
        set_long_item(dialog, PER_MINUTE, 60000 / std::max<int32_t>(1, s.beat_interval));
        set_long_item(dialog, CLICK_CHANNEL, (prefs.metrochan & 15) + 1);
        // The click pitch is stored as key times 256; the shift gives the key back, so 19200 shows
        // as 75.
        set_long_item(dialog, CLICK_PITCH, prefs.metropitch >> 8);
    }
}

// A note picture of value c (0 breve .. 8 128th) with its bottom-left at (h, v).
void draw_note(int16_t c, bool dotted, int16_t h, int16_t v)
{
    MoveTo(h, v);
    // Values 1 to 8 map to characters 12 to 19, a quarter note (3) being 14. Anything shorter than
    // a 128th is drawn as a 128th, which matters because callers pass beat_unit + 1 and the like.
    pDrawChar(c <= 0 ? BREVE_CHAR : int16_t(11 + std::min<int16_t>(c, 8)), NIL, nullptr, AT_OWN_SIZE);
    if (dotted)
        pDrawChar(DOT_CHAR, NIL, nullptr, AT_OWN_SIZE);
}

// The value the per-Minute field holds, when it is one.
bool field_value(int16_t item, int32_t min, int32_t max, int32_t *value)
{
    // On a missing or out-of-range number *value is left alone and the caller keeps its old
    // setting. While 120 is being typed into the per-Minute field, the first digit alone is below
    // the minimum of 10 and so changes nothing.
    bool valid = false;
    const int32_t v = get_long_item(dialog, item, nullptr, min, max, &valid);
    if (!valid)
        return false;
    *value = v;
    return true;
}

// The metronome ticks by itself only when recording, without the foot switch, and, if it is to
// start on the first note, only once something has been recorded.
bool metronome_runs_now()
{
    const RecordSettings &s = record_settings_now();
    return !importing && !s.foot_switch && !(s.start_on_first_note && !recording.recorded);
}

// Does nothing when the metronome should not be running; it does not stop one that is, so callers
// do that themselves with metronome_on_off(0, 0). The interval is held to at least 1 because 0 is
// the value that turns it off.
void restart_metronome()
{
    if (metronome_runs_now()) {
        recording.interval = std::max<int32_t>(1, record_settings_now().beat_interval);
        metronome_on_off(uint32_t(recording.interval), midi_clock_now());
    }
}

// DrawDialog must come first, since the note pictures are painted over the dialog's user items.
void redraw()
{
    if (!dialog)
        return;
    DrawDialog(dialog);
    draw_metronome_item();
}

} // namespace

// Repaints the four note pictures from the current settings and dims the choices that are not
// offered. The caller's port is saved and put back, as this can be called while another window is
// being drawn.
void draw_metronome_item()
{
    if (!dialog)
        return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(dialog);
    const RecordSettings &s = record_settings_now();
    Rect r;
    // All four areas are cleared, even those not redrawn below, so that the triplet pictures
    // vanish when a dotted beat is chosen.
    for (int16_t item : {BEAT_PICTURE, DIVISION_PICTURE, SIMPLE_PICTURE, MIXED_PICTURE}) {
        get_item_rect(dialog, item, &r);
        EraseRect(&r);
    }
    get_item_rect(dialog, BEAT_PICTURE, &r);
    draw_note(s.beat_unit, s.dotted != 0, r.left, r.bottom);
    get_item_rect(dialog, DIVISION_PICTURE, &r);
    draw_note(s.smallest_division, false, r.left, r.bottom);
    // A dotted beat already divides into three, so it has no triplet pictures; recimp_dialog_event
    // likewise clears both triplet flags for it.
    if (!s.dotted) {
        // The next shorter value makes the triplet: for a quarter-note beat (3) the simple picture
        // is three eighths (4) and the mixed one a quarter and an eighth, each with a 3 above.
        const int16_t shorter = int16_t(s.beat_unit + 1);
        get_item_rect(dialog, SIMPLE_PICTURE, &r);
        for (int16_t dx : {0, 12, 24})
            draw_note(shorter, false, int16_t(r.left + dx), r.bottom);
        MoveTo(int16_t(r.left + 12), int16_t(r.bottom - 16));
        draw_button_label(3);
        get_item_rect(dialog, MIXED_PICTURE, &r);
        draw_note(s.beat_unit, false, r.left, r.bottom);
        draw_note(shorter, false, int16_t(r.left + 24), r.bottom);
        MoveTo(int16_t(r.left + 15), int16_t(r.bottom - 16));
        draw_button_label(3);
    }
    // Back to the system font, default size and plain style, so that text drawn later in this port
    // does not take on the settings of the pictures.
    TextFont(0);
    TextSize(0);
    TextFace(0);
    // Neither exact durations nor playing along is offered.
    enable_item(dialog, EXACT_DURATIONS, false);
    if (importing)
        enable_item(dialog, EXACT_CAPTION, false);
    else
        enable_item(dialog, PLAY_ALONG, false);
    SetPort(saved);
}

// The argument is ignored: each call inverts the beat picture, so a second call restores it.
void draw_metronome_indicator(bool)
{
    if (!dialog)
        return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(dialog);
    invert_item(dialog, BEAT_PICTURE, 0, INVERT_ITEM);
    SetPort(saved);
}

// Writes the incoming bytes in hexadecimal, 18 to a row in two rows. Recording dialog only, as the
// import dialog has no such area.
void display_midi_data(uint8_t byte)
{
    if (!dialog || importing)
        return;
    Recording &r = recording;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(dialog);
    Rect area;
    get_item_rect(dialog, MIDI_DATA_AREA, &area);
    // Position 0, 0 is reached at the start and again after every 36 bytes; clearing there keeps
    // new digits from being drawn over old ones.
    if (r.midi_column == 0 && r.midi_row == 0)
        EraseRect(&area);
    char text[8];
    std::snprintf(text, sizeof text, "%02x", byte);
    MoveTo(int16_t(area.left + 25 * r.midi_column), int16_t(area.top + 12 + 12 * r.midi_row));
    DrawString(text);
    // The column moves on by 25 pixels a byte; after the 18th it returns to 0 and the row switches
    // between 0 and 1.
    if (++r.midi_column == 18) {
        r.midi_column = 0;
        r.midi_row = int16_t((r.midi_row + 1) % 2);
    }
    SetPort(saved);
}

DialogPtr recimp_dialog() { return dialog; }

// Prepares the settings, then creates, fills and draws the dialog. If it can't be created, dialog
// stays null and the settings remain as prepared.
void open_recimp_dialog(bool import)
{
    add_dialog_templates(recimp_dialogs);
    RecordSettings &s = record_settings_now();
    // Defaults are filled in only while no settings have been given, so later openings keep the
    // user's choices. The click preferences are checked at the same time: the channel must be 0 to
    // 15 and the pitch at least one whole key (256) and within a positive 16-bit word, otherwise
    // both are replaced by channel 10 and key 75 as the dialog shows them.
    if (!s.given) {
        default_record_settings(&s);
        if (prefs.metrochan > 15 || prefs.metropitch < 256 || prefs.metropitch > 32767) {
            prefs.metrochan = 9;
            prefs.metropitch = 19200;
        }
    }
    importing = import;
    if (import) {
        static const struct {
            int32_t click;
            int16_t setting;
        } clicks[] = {{32, 2}, {24, 1}, {16, 4}, {12, 3}};
        // The beat comes from the file's click length: 24 selects setting 1, for example. A length
        // not in the table leaves setting 5.
        const int32_t click = midi_file_click_length();
        s.metronome = 5;
        for (const auto &c : clicks)
            if (c.click == click)
                s.metronome = c.setting;
        metronome_setting_values(s.metronome, &s.beat_unit, &s.dotted);
        // The offset goes with it, so that another beat chosen in the
        // dialog keeps the division two values shorter.
        s.division_offset = 2;
        // Two values shorter than the beat: a quarter-note beat (3) gives sixteenths (5).
        s.smallest_division = int16_t(s.beat_unit + 2);
        s.track = highest_import_track(midi_file_header());
    }
    // For a recording this derives the beat from the setting kept so far; for an import it repeats
    // the result above.
    metronome_setting_values(s.metronome, &s.beat_unit, &s.dotted);
    all_notes_off(NOTES_OFF_NOW);
    // Starting at 0, 0 makes the first byte displayed clear the area.
    recording.midi_row = recording.midi_column = 0;
    dialog = GetNewDialog(import ? IMPORT_MIDI_DIALOG : RECORD_DIALOG, nullptr, nullptr);
    if (!dialog)
        return;
    fill_items(true);
    redraw();
}

// May be called with no dialog open. Clearing the pointer turns later drawing calls into no-ops
// instead of letting them use a disposed dialog.
void close_recimp_dialog()
{
    if (dialog)
        DisposeDialog(dialog);
    dialog = nullptr;
}

// Applies a click or an edit to the settings. Cases that change a box or picture break out of the
// switch and refresh the dialog; those for number fields return, so the text being typed is not
// disturbed. Finishing and cancelling are handled by record_dialog_filter and do not come here.
void recimp_dialog_event(EventRecord *, int16_t item)
{
    if (!dialog) {
        report_error(4, "unexpected dialog in recimp_dialog_event");
        return;
    }
    RecordSettings &s = record_settings_now();
    // The beat, the smallest division and the triplets may change only before anything is
    // recorded, so one recording is read with a single set of them.
    const bool nothing_yet = !recording.recorded;
    auto toggle = [](int16_t &flag) { flag = flag ? 0 : 1; };
    switch (item) {
    case METRONOME:
        if (nothing_yet) {
            // Steps through the settings 0 to 5 and back to 0.
            s.metronome = int16_t((s.metronome + 1) % 6);
            metronome_setting_values(s.metronome, &s.beat_unit, &s.dotted);
            // A dotted beat takes the next shorter value as its division, a dotted quarter giving
            // eighths, three to the beat. An undotted one goes back to the offset the user last
            // chose.
            if (s.dotted) {
                s.smallest_division = int16_t(s.beat_unit + 1);
                s.simple_triplets = s.mixed_triplets = 0;
            } else {
                s.smallest_division = int16_t(s.beat_unit + s.division_offset);
            }
        }
        break;
    case SMALLEST_DIVISION:
        if (nothing_yet) {
            // The offset runs 1, 2, 3 and back to 1, so a quarter-note beat offers eighths,
            // sixteenths and thirty-seconds.
            s.division_offset = int16_t(s.division_offset % 3 + 1);
            s.smallest_division = int16_t(s.beat_unit + s.division_offset);
        }
        break;
    case PER_MINUTE: {
        int32_t per_minute;
        // The metronome is restarted only when the interval really changes; otherwise each edit
        // event that leaves the same number would upset the beat. 120 per minute becomes 500 ms.
        if (field_value(PER_MINUTE, 10, 300, &per_minute) && 60000 / per_minute != s.beat_interval) {
            s.beat_interval = 60000 / per_minute;
            restart_metronome();
        }
        return;
    }
    case CLICK_CHANNEL:
    case CLICK_PITCH: {
        int32_t value;
        if (!field_value(item, 1, item == CLICK_CHANNEL ? 16 : 127, &value))
            return;
        // Called before the preferences change, so it still works with the old channel and pitch.
        metronome_click(false);
        if (item == CLICK_CHANNEL)
            prefs.metrochan = uint8_t(value - 1);
        else
            prefs.metropitch = uint16_t(value * 256);
        return;
    }
    case FOOT_SWITCH:
        toggle(s.foot_switch);
        // The foot switch and starting on the first note exclude each other; ticking either one
        // clears the other.
        s.start_on_first_note = 0;
        if (!importing) {
            if (s.foot_switch)
                metronome_on_off(0, 0);
            else
                restart_metronome();
        }
        break;
    case START_ON_FIRST_NOTE:
        toggle(s.start_on_first_note);
        s.foot_switch = 0;
        // Before the first note the metronome has to fall silent and wait. In the other cases
        // restart_metronome decides, and it does nothing for an import.
        if (!importing && s.start_on_first_note && nothing_yet)
            metronome_on_off(0, 0);
        else
            restart_metronome();
        break;
    case SIMPLE_TRIPLETS:
    case MIXED_TRIPLETS:
        // Each box toggles on its own, so both kinds of triplet can be allowed at once.
        if (nothing_yet && !s.dotted)
            toggle(item == SIMPLE_TRIPLETS ? s.simple_triplets : s.mixed_triplets);
        break;
    case SILENT: toggle(s.silent); break;
    case THREE_KEYS_REST: toggle(s.three_keys_rest); break;
    case RETAIN_VELOCITIES: toggle(s.retain_velocities); break;
    case DISPLAY_MIDI_DATA: toggle(s.display_midi_data); break;
    case TRACK:
    case FIRST_CHANNEL:
    case LAST_CHANNEL:
    case LOWEST_KEY_FIELD:
    case HIGHEST_KEY_FIELD: return;  // read when the dialog closes
    default: report_error(4, "Unexpected item returned from record dialog %hd", item); return;
    }
    // False leaves the number fields alone, so half-typed text survives the refresh.
    fill_items(false);
    redraw();
}

// Ends the dialog, by OK or by Cancel. Returns false, with the dialog still open and no setting
// changed, when an import field is out of range; the caller can simply let the user try again.
bool accept_recimp_settings(uint32_t time, bool cancel, bool import)
{
    Recording &r = recording;
    RecordSettings &s = record_settings_now();
    // The fields have to be read before close_recimp_dialog disposes of them. A cancelled import
    // skips them, so a bad number can't hold up Cancel.
    if (!cancel && import && dialog) {
        const MidiFileHeader h = midi_file_header();
        const int32_t track = get_long_item(dialog, TRACK, "track (out of range for your MIDI file)",
                                            lowest_import_track(h), highest_import_track(h));
        if (track == NO_VALUE)
            return false;
        const int32_t first = get_long_item(dialog, FIRST_CHANNEL, "first MIDI channel", 1, 16);
        if (first == NO_VALUE)
            return false;
        // The lower limit is the first channel just read, so the range can't be reversed; the keys
        // below are treated the same way.
        const int32_t last = get_long_item(dialog, LAST_CHANNEL, "last MIDI channel", first, 16);
        if (last == NO_VALUE)
            return false;
        const int32_t lowest = get_long_item(dialog, LOWEST_KEY_FIELD, "lowest MIDI key number", 0, 127);
        if (lowest == NO_VALUE)
            return false;
        const int32_t highest = get_long_item(dialog, HIGHEST_KEY_FIELD, "highest MIDI key number", lowest, 127);
        if (highest == NO_VALUE)
            return false;
        // Stored only after all five fields have passed, so a rejected one leaves no half-updated
        // settings. Channels go back to counting from 0.
        s.track = int16_t(track);
        s.first_channel = int16_t(first - 1);
        s.last_channel = int16_t(last - 1);
        s.lowest_key = int16_t(lowest);
        s.highest_key = int16_t(highest);
    }
    if (!cancel && !import)
        finish_recording(time, false);
    close_recimp_dialog();
    if (!import)
        metronome_on_off(0, 0);
    all_notes_off(NOTES_OFF_NOW);
    update_music_window();
    // Exactly one of the two flags is set here, and only once the dialog is gone.
    if (cancel)
        r.cancelled = true;
    else
        r.finished = true;
    return true;
}

// Routes keys, clicks and updates while the dialog is up. The dialog gets the first chance at a
// click, and the piano window only when the dialog did not take it.
void record_dialog_filter(EventRecord *event)
{
    Recording &r = recording;
    const bool import = importing;
    const RecordSettings &s = record_settings_now();
    switch (event->what) {
    case keyDown:
    case 5: { // auto key
        const int c = int(event->message & 0xFF);
        // The space bar acts as the foot switch, adding a beat at the present clock time, only
        // when that choice is ticked and not during an import.
        if (c == ' ' && s.foot_switch && !import) {
            add_metronome_beat(midi_clock_now(), false);
            metronome_indicator(true);
        } else if (c == 13 || c == 3) {
            accept_recimp_settings(midi_clock_now(), false, import);
        } else if (c == 27) {
            accept_recimp_settings(midi_clock_now(), true, import);
        }
        return;
    }
    case mouseDown: {
        DialogPtr which = nullptr;
        int16_t item = 0;
        if (dialog && DialogSelect(event, &which, &item) && which == dialog) {
            if (item == FINISHED || item == CANCEL)
                accept_recimp_settings(midi_clock_now(), item == CANCEL, import);
            else
                recimp_dialog_event(event, item);
            return;
        }
        WindowPtr window = nullptr;
        if (!import && PianoWindow && __FindWindow(event->where, &window) == inContent && window == PianoWindow) {
            Point p = event->where;
            GrafPtr saved;
            GetPort(&saved);
            SetPort(PianoWindow);
            // The event's point is in screen coordinates and GlobalToLocal converts for the
            // current port, so the piano window must be made current first and the old port
            // restored afterwards.
            GlobalToLocal(&p);
            SetPort(saved);
            int16_t key;
            if (piano_key_at_point(p.h, p.v, &key) && key != REST_KEY) {
                // The key number without the octave shift is what gets recorded; the shifted one
                // is only for drawing. It is remembered so that releasing the mouse ends the same
                // note wherever the pointer is by then.
                r.piano_key = int16_t(key - piano.octave_shift);
                draw_piano_key(key, true);
                feed_recorded_message(0x90, uint8_t(std::clamp<int>(r.piano_key, 0, 127)), 90, midi_clock_now());
            }
        }
        return;
    }
    case mouseUp:
        // A value of -1 means no key is held by the mouse, so other mouse releases send nothing.
        if (r.piano_key >= 0) {
            draw_piano_key(int16_t(r.piano_key + piano.octave_shift), false);
            feed_recorded_message(0x80, uint8_t(std::clamp<int>(r.piano_key, 0, 127)), 0, midi_clock_now());
            r.piano_key = -1;
        }
        return;
    case updateEvt:
        if (dialog && event->message == uintptr_t(dialog))
            redraw();
        return;
    default: return;
    }
}

// Puts a three-byte message into the global input packet and has it processed as if it had come
// from an instrument, so keys clicked in the piano window are recorded the same way. 0x90 starts a
// note and 0x80 ends it, both on the first channel.
void feed_recorded_message(uint8_t status, uint8_t key, uint8_t velocity, uint32_t time)
{
    MIDIPacket &p = G->midiInPacket;
    p.tStamp = time;
    p.len = 3;
    p.data[0] = status;
    p.data[1] = key;
    p.data[2] = velocity;
    process_midi_input(true, false);
}
