// The preferences record and its settings file. The file is read and
// written whole: one read at start, one write at quit, each a single pass
// over the text in memory.
#include "shell/prefs.h"

#include "model/report_error.h"
#include "shell/settings_file.h"
#include "shell/shell_services.h"
#include "toolbox/frame_placement.h"
#include "toolbox/globals.h"
#include "toolbox/midi.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Both limits are themselves accepted as key places by read_piano_keys.
constexpr int PIANO_KEYS_WIDTH = 518, PIANO_KEYS_HEIGHT = 96; // the piano picture's extent
// Channels count from 0 here, so 9 is the one MIDI users call channel 10, the percussion channel
// of General MIDI.
constexpr uint8_t CLICK_CHANNEL = 9;
// A pitch holds the key number in its high byte: 75 * 256 = 19200.
constexpr uint16_t CLICK_PITCH = 19200; // key 75

// The hidden-text keys, each with its bit, in the file's order.
struct HiddenKind {
    // The tail of two keys in the file: "tempo" stands for both disp_tempo and print_tempo.
    const char *name;
    // The same bit serves in disp_flags and in print_flags.
    uint8_t bit;
};
constexpr HiddenKind hidden_kinds[] = {
    {"tempo", HIDDEN_TEMPO}, {"dynamic", HIDDEN_DYNAMIC}, {"midi", HIDDEN_MIDI},   {"param", HIDDEN_PARAM},
    {"pedal", HIDDEN_PEDAL}, {"fing", HIDDEN_FING},       {"other", HIDDEN_OTHER},
};

// The code is the index into Prefs::piano_keys; h and v are the place stored there.
struct PianoKeyDefault {
    uint8_t code;
    int16_t h, v;
};
// 186, 187, 189, 219 and 221 are the key codes of ";", "=", "-", "[" and "]".
constexpr PianoKeyDefault piano_key_defaults[] = {
    {'0', 87, 54},  {'1', 206, 51}, {'2', 226, 52}, {'3', 241, 53}, {'4', 260, 54}, {'5', 283, 55},
    {'6', 302, 55}, {'7', 163, 52}, {'8', 147, 39}, {'9', 86, 38},  {'A', 231, 18}, {'D', 249, 20},
    {'E', 244, 7},  {'F', 256, 20}, {'G', 266, 20}, {'H', 275, 17}, {'I', 496, 12}, {'J', 285, 19},
    {'K', 292, 20}, {'L', 301, 17}, {'O', 296, 7},  {'P', 308, 7},  {'R', 496, 12}, {'S', 237, 17},
    {'T', 260, 7},  {'U', 280, 10}, {'W', 232, 7},  {'Y', 269, 9},  {186, 313, 20}, {187, 428, 53},
    {189, 386, 53}, {219, 482, 55}, {221, 480, 39},
};

// Being constexpr, this can fill both the constant prefs_defaults and the live prefs before any
// code runs. Fields not set below stay zero from the empty braces.
constexpr Prefs make_default_prefs()
{
    Prefs p{};
    // Set one character at a time because memcpy cannot be used in a constant expression;
    // init_prefs later puts the running program's version over it.
    p.version[0] = '7', p.version[1] = '.', p.version[2] = '2', p.version[3] = '5';
    p.midi_route = 1;
    p.midi_echo = 1;
    // A Add to Next System ... Z Undo; Q is not bound.
    constexpr CtrlLetterBinding keys[26] = {
        {5, 10}, {9, 5},  {3, 5}, {5, 14}, {5, 9}, {9, 1}, {5, 4},  {10, 1}, {5, 13}, {3, 17}, {9, 2}, {5, 7}, {5, 8},
        {6, 5},  {2, 2},  {2, 15}, {0, 0}, {6, 4}, {2, 7}, {9, 3}, {5, 11}, {3, 6},  {2, 5},  {3, 4}, {9, 9}, {3, 1},
    };
    for (int i = 0; i < 26; ++i)
        p.command_keys[i] = keys[i];
    p.save_file_reminder = 1;
    constexpr PrefsColor colors[16] = {
        {0, 0, 0},       {255, 0, 0},     {0, 255, 0},   {0, 0, 255},   {255, 255, 0}, {255, 0, 255},
        {0, 255, 255},   {128, 128, 255}, {255, 128, 128}, {128, 255, 128}, {128, 0, 255}, {255, 128, 0},
        {128, 255, 0},   {0, 128, 255},   {255, 0, 128}, {128, 128, 128},
    };
    for (int i = 0; i < 16; ++i)
        p.user_colors[i] = colors[i];
    p.ps_min_linewidth = 1;
    p.chordDragType = 124;
    p.staffDragType = 333;
    // Codes missing from the table keep h = 0 and v = 0, which write_prefs takes as an unset key.
    for (const PianoKeyDefault &k : piano_key_defaults)
        p.piano_keys[k.code] = {k.h, k.v};
    return p;
}

// The untouched reference copy: default_prefs restores the whole record from it, and the readers
// take single values from it when the file's value is out of range.
constexpr Prefs prefs_defaults = make_default_prefs();

// What read_prefs found wrong, told once the program has started.
std::vector<std::string> corrected_keys;
// Kept apart from corrected_keys because here the whole file was given up and no single key can be
// named.
std::string unreadable_file; // the path, when the file could not be read at all

// "0x" starts a hexadecimal number, anything else is decimal; a value that
// is not wholly a number (or does not fit 32 bits) reads as 0.
int32_t parse_int(const std::string &text)
{
    const char *s = text.c_str();
    int base = 10;
    // The sign is skipped only to look for the prefix, so "-0x10" is seen as hexadecimal and gives
    // -16. A plain leading zero does not mean octal: "010" is ten.
    const char *digits = s + (*s == '-' || *s == '+');
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        base = 16;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would make a good
    // number read as 0.
    errno = 0;
    char *end = nullptr;
    long long v = std::strtoll(s, &end, base);
    // The four failures are no digits at all (""), something left over ("12abc"), overflow of long
    // long, and a value outside 32 bits: 0x80000000 is 2147483648, one past INT32_MAX, and reads
    // as 0 instead of wrapping to a negative number.
    if (end == s || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return 0;
    return int32_t(v);
}

// The fallback applies only to a key that is absent. A key that is present but malformed gives 0
// from parse_int, even where the fallback is something else.
int32_t read_int(const SettingsText &file, const char *section, const char *key, int32_t fallback)
{
    const std::string *value = file.find(section, key);
    return value ? parse_int(*value) : fallback;
}

// Up to `count` integers of a blank-separated text into out; the fields
// after a malformed one keep their values.
void read_ints(const SettingsText &file, const char *section, const char *key, const char *fallback, int *out,
               int count)
{
    // The caller must fill out beforehand, since the loop may stop early: with count 3, "10 20 x"
    // sets the first two and leaves the third as it was. An absent key is parsed from the fallback
    // text in the same way.
    const std::string *value = file.find(section, key);
    const char *s = value ? value->c_str() : fallback;
    for (int i = 0; i < count; ++i) {
        char *end = nullptr;
        errno = 0;
        long v = std::strtol(s, &end, 10);
        if (end == s || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
            return;
        out[i] = int(v);
        // The next number is looked for where this one ended; strtol skips the blanks between them
        // itself.
        s = end;
    }
}

// Only takes a note, such as "Colors user[3]"; the user hears of it when report_corrected_prefs
// runs.
void correct(const char *section, const std::string &key)
{
    corrected_keys.push_back(std::string(section) + " " + key);
}

template <typename T>
bool one_of(T value, std::initializer_list<T> allowed)
{
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// Packs each color with red in the lowest byte, then green, then blue: 255, 128, 0 becomes
// 0x0080FF. It must run after every change of prefs.user_colors, or the toolbox goes on with the
// old colors.
void hand_colors_to_toolbox()
{
    for (int i = 0; i < USER_COLORS; ++i) {
        const PrefsColor &c = prefs.user_colors[i];
        G->customColors[i] = uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16;
    }
}

void read_colors(const SettingsText &file)
{
    for (int i = 0; i < 16; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "user[%d]", i);
        PrefsColor &c = prefs.user_colors[i];
        // Starting from the present color means a line with too few numbers changes only the
        // components it names. A missing line is different: its fallback text sets all three to 0.
        int rgb[3] = {c.red, c.green, c.blue};
        read_ints(file, "Colors", key, "0 0 0", rgb, 3);
        // A component past 255 would run into the next one when packed.
        bool clamped = false;
        // For example "300 20 0" becomes 255 20 0, and the key is noted once however many
        // components were out of range.
        for (int &v : rgb) {
            clamped |= v < 0 || v > 255;
            v = std::clamp(v, 0, 255);
        }
        if (clamped)
            correct("Colors", key);
        c = {int16_t(rgb[0]), int16_t(rgb[1]), int16_t(rgb[2])};
    }
    // Called once the loop is done, so the toolbox gets the clamped values.
    hand_colors_to_toolbox();
}

void read_command_keys(const SettingsText &file)
{
    // A menu or item that does not exist is cleared by the menu bar, which
    // knows the menus (build_menus).
    for (int i = 0; i < 26; ++i) {
        char key[4] = {'^', char('A' + i), '\0'};
        // A letter without a key in the file is left unbound and does not get its default binding.
        int32_t v = read_int(file, "Commands", key, 0);
        // The menu is above the low byte and the item in it: 0x020F gives menu 2, item 15. The
        // clamp keeps the menu within 16 bits, and any negative number ends as menu -1.
        prefs.command_keys[i] = {int16_t(std::clamp(v >> 8, -1, 0x7FFF)), int16_t(v & 255)};
    }
}

void read_hidden_text(const SettingsText &file)
{
    // Both sets start empty, so a kind whose key is missing or 0 is off; any other number turns
    // its bit on.
    prefs.disp_flags = prefs.print_flags = 0;
    for (const HiddenKind &kind : hidden_kinds) {
        if (read_int(file, "Hidden Text", ("disp_" + std::string(kind.name)).c_str(), 0))
            prefs.disp_flags |= kind.bit;
        if (read_int(file, "Hidden Text", ("print_" + std::string(kind.name)).c_str(), 0))
            prefs.print_flags |= kind.bit;
    }
}

// Each of the 256 codes is judged as a pair. A missing pair reads as 0, 0, which is in range and
// means unset, so the default place is not put back for it.
void read_piano_keys(const SettingsText &file)
{
    for (int n = 0; n < 256; ++n) {
        char h_key[16], v_key[16];
        std::snprintf(h_key, sizeof h_key, "key[%d].h", n);
        std::snprintf(v_key, sizeof v_key, "key[%d].v", n);
        int32_t h = read_int(file, "PianoWindowKeys", h_key, 0);
        int32_t v = read_int(file, "PianoWindowKeys", v_key, 0);
        // One bad coordinate resets both: if key[65].h is 600, past 518, code 65 ('A') returns to
        // 231, 18 and is noted by its number.
        if (h < 0 || h > PIANO_KEYS_WIDTH || v < 0 || v > PIANO_KEYS_HEIGHT) {
            correct("PianoWindowKeys", "key[" + std::to_string(n) + "]");
            prefs.piano_keys[n] = prefs_defaults.piano_keys[n];
        } else {
            prefs.piano_keys[n] = {h, v};
        }
    }
}

// A device is found by its name first (port numbers change from one start
// to the next), then by its number; else the default.
int32_t choose_device(const std::string &name, int32_t id, const std::vector<std::string> &devices, int32_t lowest,
                      int32_t fallback, const char *key)
{
    // An empty name means none was kept, so the search is skipped. When several devices share a
    // name, the first wins.
    if (!name.empty())
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i] == name)
                return int32_t(i);
    // The fallback passes even if no such device exists, so a machine without MIDI input gives no
    // complaint about device 0. The list size is cast to a signed type because -1 would otherwise
    // compare as a huge number. With two outputs, -1, 0 and 1 are accepted, and 2 is noted and
    // reset to -1.
    if (id == fallback || (id >= lowest && id < int32_t(devices.size())))
        return id;
    correct("Options", key);
    return fallback;
}

// A null pointer, for a key the file does not have, becomes an empty name; a longer name is cut to
// fit with its terminator.
void copy_name(char *to, size_t size, const std::string *from)
{
    std::snprintf(to, size, "%s", from ? from->c_str() : "");
}

void read_midi_devices(const SettingsText &file)
{
    // The names must be in prefs before choose_device is called below, as it is given them from
    // there.
    copy_name(prefs.midi_input_device_name, sizeof prefs.midi_input_device_name,
              file.find("Options", "midi_input_device_name"));
    copy_name(prefs.midi_output_device_name, sizeof prefs.midi_output_device_name,
              file.find("Options", "midi_output_device_name"));
    // Input numbers start at 0, which is also the fallback; output below also allows -1, its
    // fallback. The choices live in G, not in prefs.
    G->midiInDevice = choose_device(prefs.midi_input_device_name, read_int(file, "Options", "midi_input_device_id", 0),
                                    MIDIInputDeviceNames(), 0, 0, "midi_input_device_id");
    G->midiOutDevice =
        choose_device(prefs.midi_output_device_name, read_int(file, "Options", "midi_output_device_id", -1),
                      MIDIOutputDeviceNames(), -1, -1, "midi_output_device_id");
}

void read_options(const SettingsText &file)
{
    prefs.midi_echo = int16_t(read_int(file, "Options", "midi_echo", 1));
    prefs.default_music_font = int16_t(read_int(file, "Options", "default_music_font", 0));
    prefs.save_file_reminder = int16_t(read_int(file, "Options", "save_file_reminder", 1));
    // A channel past 15 would turn the click's note-on into another
    // message; a bad click note is the recorder's default click.
    int32_t channel = read_int(file, "Options", "metrochan", 0);
    int32_t pitch = read_int(file, "Options", "metropitch", CLICK_PITCH);
    // A pitch of 0 is accepted as it is; otherwise the range runs from key 1 (256) to the top of
    // key 127 (32767).
    if (channel < 0 || channel > 15 || (pitch != 0 && (pitch < 256 || pitch > 32767))) {
        // Channel and pitch are reset together even if only one is bad: channel 20 with pitch
        // 15000 becomes 9 and 19200. When both are bad, only metrochan is named.
        correct("Options", channel < 0 || channel > 15 ? "metrochan" : "metropitch");
        channel = CLICK_CHANNEL;
        pitch = CLICK_PITCH;
    }
    prefs.metrochan = uint8_t(channel);
    prefs.metropitch = uint16_t(pitch);
    // Anything but the known drag modes (0 too, from a file without the
    // key) would leave dragging without a mode.
    int32_t staff = read_int(file, "Options", "staffDragType", 0);
    int32_t chord = read_int(file, "Options", "chordDragType", 0);
    // A key that is absent also lands here, since it reads as 0, but it takes the default without
    // a note: only a value actually in the file is reported.
    if (!one_of(staff, {333, 444, 555})) {
        if (file.find("Options", "staffDragType"))
            correct("Options", "staffDragType");
        staff = prefs_defaults.staffDragType;
    }
    if (!one_of(chord, {124, 123, 97})) {
        if (file.find("Options", "chordDragType"))
            correct("Options", "chordDragType");
        chord = prefs_defaults.chordDragType;
    }
    prefs.staffDragType = int16_t(staff);
    prefs.chordDragType = int16_t(chord);
    prefs.swapTabSpace = int16_t(read_int(file, "Options", "swapTabSpace", 0));
    // G holds its own copy of this setting, so it has to be renewed whenever the preference is
    // set, as default_prefs does too.
    G->swapTabSpace = prefs.swapTabSpace;
    // Cleared first because the lines below only ever add bits.
    prefs.color_flags = 0;
    if (read_int(file, "Options", "color_modvol", 0))
        prefs.color_flags |= COLOR_MODVOL;
    if (read_int(file, "Options", "color_modpitch", 0))
        prefs.color_flags |= COLOR_MODPITCH;
    prefs.piano_pos[0] = read_int(file, "Options", "PWinLocx", 0);
    prefs.piano_pos[1] = read_int(file, "Options", "PWinLocy", 0);
    read_midi_devices(file);
}

// The frame is placed on a screen whatever its kept place says; a place on
// no screen at all is still told to the user.
void check_frame_place(const SettingsText &file)
{
    int r[4] = {0, 0, 0, 0};
    read_ints(file, "Windows", "frame_pos", "0 0 0 0", r, 4);
    // A width or height of 0 means no usable place was kept, and without a running GUI application
    // there are no screens to compare with; neither case is reported.
    if (r[2] <= 0 || r[3] <= 0 || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const QRect place(r[0], r[1], r[2], r[3]);
    // Any overlap with any screen is enough, so a frame that hangs partly off the edge is not
    // reported.
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->geometry().intersects(place))
            return;
    correct("Windows", "frame_pos");
}

// The reverse of read_command_keys: menu 5, item 10 is 5 * 256 + 10 = 1290, written "0x050A". The
// cast to 16 bits keeps a negative menu to four digits.
std::string hex_key(const CtrlLetterBinding &b)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(uint16_t(b.menu * 256 + b.item)));
    return text;
}

} // namespace

// The live record. It already holds the defaults before init_prefs has run.
Prefs prefs = make_default_prefs();

// Returns a copy, so a caller may change it without touching prefs or the reference defaults.
Prefs default_prefs_record() { return prefs_defaults; }

void default_prefs()
{
    // The version is set aside because the assignment below replaces the whole record, version
    // included. Its length is given explicitly since the array need not end in a zero.
    const std::string version(prefs.version, sizeof prefs.version);
    prefs = prefs_defaults;
    std::memcpy(prefs.version, version.data(), sizeof prefs.version);
    // The devices and the Tab setting are held in G and do not come with the record, so they are
    // reset by hand, to the same fallbacks that read_midi_devices uses.
    G->midiInDevice = 0;
    G->midiOutDevice = -1;
    G->swapTabSpace = prefs.swapTabSpace;
    hand_colors_to_toolbox();
}

// Returns 1 when the file was taken over and 0 when it was not, in which case init_prefs falls
// back to default_prefs.
int16_t read_prefs()
{
    SettingsText file;
    const std::string path = settings_file_path();
    SettingsText::LoadResult loaded = file.load(path);
    if (loaded == SettingsText::UNREADABLE || loaded == SettingsText::TOO_LARGE) {
        unreadable_file = path;
        return 0;
    }
    const std::string *version = file.find("Windows", "version");
    // The version is tested before any section is read, so a file from another version changes
    // nothing in prefs. Only the first 23 characters of the file's text count, so
    // program_version_text can match only if it is no longer than that.
    if (!version || version->substr(0, 23) != program_version_text)
        return 0;
    read_colors(file);
    read_command_keys(file);
    read_hidden_text(file);
    read_piano_keys(file);
    read_options(file);
    int pos[2] = {prefs.piano_pos[0], prefs.piano_pos[1]};
    read_ints(file, "Windows", "piano_pos", "0 0", pos, 2);
    prefs.piano_pos[0] = pos[0];
    prefs.piano_pos[1] = pos[1];
    // Only looks at the kept place and may add a note; it does not alter it.
    check_frame_place(file);
    return 1;
}

void init_prefs()
{
    // The version goes in first because default_prefs preserves whatever is in the field. The
    // shorter of the two lengths is copied, so a text that fills the field leaves no terminator.
    std::memcpy(prefs.version, program_version_text, std::min(sizeof prefs.version, std::strlen(program_version_text)));
    // Both records of trouble are emptied before reading, since read_prefs only adds to them. They
    // then stay until report_corrected_prefs.
    corrected_keys.clear();
    unreadable_file.clear();
    if (!read_prefs())
        default_prefs();
}

int16_t write_prefs()
{
    SettingsText file;
    const std::string path = settings_file_path();
    // The old file is loaded first and the values are set into it, so entries this function does
    // not write are kept.
    SettingsText::LoadResult loaded = file.load(path);
    // A file that could not be read is left for the user, not overwritten.
    if (loaded == SettingsText::UNREADABLE || loaded == SettingsText::TOO_LARGE) {
        report_error(2, "Vorn could not save its settings: %s cannot be read.", path.c_str());
        return 0;
    }
    // Large enough for the longest entry, the frame place: four numbers of at most 11 characters
    // and three blanks make 47.
    char key[32], value[64];
    for (int i = 0; i < 16; ++i) {
        const PrefsColor &c = prefs.user_colors[i];
        std::snprintf(key, sizeof key, "user[%d]", i);
        std::snprintf(value, sizeof value, "%d %d %d", c.red, c.green, c.blue);
        file.set("Colors", key, value);
    }
    for (int i = 0; i < 26; ++i) {
        std::snprintf(key, sizeof key, "^%c", 'A' + i);
        file.set("Commands", key, hex_key(prefs.command_keys[i]));
    }
    for (const char *prefix : {"disp_", "print_"})
        for (const HiddenKind &kind : hidden_kinds) {
            // The first letter of the prefix tells the two sets apart, so another prefix beginning
            // with 'd' would be taken for disp_.
            const uint8_t flags = prefix[0] == 'd' ? prefs.disp_flags : prefs.print_flags;
            file.set("Hidden Text", (prefix + std::string(kind.name)).c_str(), (flags & kind.bit) ? "1" : "0");
        }
    for (int n = 0; n < 256; ++n) {
        char h_key[16], v_key[16];
        std::snprintf(h_key, sizeof h_key, "key[%d].h", n);
        std::snprintf(v_key, sizeof v_key, "key[%d].v", n);
        // An unset key is taken out, so that a key the user cleared does
        // not come back from the old file.
        if (prefs.piano_keys[n].h == 0) {
            // Here h alone decides whether a key is set. Both lines are removed, and
            // read_piano_keys gives 0, 0 for them at the next start.
            file.remove("PianoWindowKeys", h_key);
            file.remove("PianoWindowKeys", v_key);
            continue;
        }
        file.set("PianoWindowKeys", h_key, std::to_string(prefs.piano_keys[n].h));
        file.set("PianoWindowKeys", v_key, std::to_string(prefs.piano_keys[n].v));
    }
    const struct {
        const char *key;
        int32_t value;
    } options[] = {
        {"midi_echo", prefs.midi_echo},
        {"default_music_font", prefs.default_music_font},
        {"save_file_reminder", prefs.save_file_reminder},
        {"metrochan", prefs.metrochan},
        {"metropitch", prefs.metropitch},
        {"staffDragType", prefs.staffDragType},
        {"chordDragType", prefs.chordDragType},
        {"swapTabSpace", prefs.swapTabSpace},
        {"color_modvol", (prefs.color_flags & COLOR_MODVOL) ? 1 : 0},
        {"color_modpitch", (prefs.color_flags & COLOR_MODPITCH) ? 1 : 0},
        {"midi_input_device_id", G->midiInDevice},
        {"midi_output_device_id", G->midiOutDevice},
    };
    // The table is built from prefs, except for the two device numbers, which come from G because
    // that is where the choice in use is kept.
    for (const auto &option : options)
        file.set("Options", option.key, std::to_string(option.value));
    // The names of the devices in use, so that the next start finds them
    // under whatever number they then have.
    const std::vector<std::string> inputs = MIDIInputDeviceNames(), outputs = MIDIOutputDeviceNames();
    // If the number fits no present device, the name kept earlier is written again, so a device
    // that is unplugged now can still be found by name later.
    if (G->midiInDevice >= 0 && G->midiInDevice < int32_t(inputs.size()))
        std::snprintf(prefs.midi_input_device_name, sizeof prefs.midi_input_device_name, "%s",
                      inputs[size_t(G->midiInDevice)].c_str());
    // For -1 the name must be emptied: choose_device looks at the name before the number and would
    // otherwise bring the old device back.
    if (G->midiOutDevice >= 0 && G->midiOutDevice < int32_t(outputs.size()))
        std::snprintf(prefs.midi_output_device_name, sizeof prefs.midi_output_device_name, "%s",
                      outputs[size_t(G->midiOutDevice)].c_str());
    else if (G->midiOutDevice == -1)
        prefs.midi_output_device_name[0] = '\0';
    file.set("Options", "midi_input_device_name", prefs.midi_input_device_name);
    file.set("Options", "midi_output_device_name", prefs.midi_output_device_name);
    // Without a frame window, the place already in the file is left as it was.
    if (G->hwndFrame) {
        QRect r = kept_frame_rect(G->hwndFrame);
        std::snprintf(value, sizeof value, "%d %d %d %d", r.x(), r.y(), r.width(), r.height());
        file.set("Windows", "frame_pos", value);
        // Kept beside the rectangle, as its own entry, so the maximized state does not have to be
        // worked out from the size.
        file.set("Windows", "frame_maximized", G->hwndFrame->isMaximized() ? "1" : "0");
    }
    std::snprintf(value, sizeof value, "%d %d", prefs.piano_pos[0], prefs.piano_pos[1]);
    file.set("Windows", "piano_pos", value);
    // read_prefs turns away a file without this line, so it must be written from the same text
    // that is compared there.
    file.set("Windows", "version", program_version_text);
    // Up to this point only the text in memory has changed; a failure is told to the user and
    // returned as 0.
    if (!file.save(path)) {
        report_error(2, "Vorn could not save its settings in %s.", path.c_str());
        return 0;
    }
    return 1;
}

// For code outside this file that resets a value itself. Call it after init_prefs, which empties
// the list, and before report_corrected_prefs, which shows it; the text takes the same form as in
// correct, section then key.
void note_corrected_pref(const char *section_and_key) { corrected_keys.push_back(section_and_key); }

void report_corrected_prefs()
{
    // An unreadable file and single corrected keys are told separately, as notes may have been
    // added even when the file could not be read.
    if (!unreadable_file.empty())
        report_error(2, "The settings file %s cannot be read; Vorn starts with its default settings.",
                     unreadable_file.c_str());
    if (!corrected_keys.empty()) {
        // A long list is cut: the file name and the first keys say enough.
        constexpr size_t shown = 12;
        std::string list;
        for (size_t i = 0; i < corrected_keys.size() && i < shown; ++i)
            list += (i ? ", " : "") + corrected_keys[i];
        // With 15 keys, the first 12 are listed, followed by " and 3 more".
        if (corrected_keys.size() > shown)
            list += " and " + std::to_string(corrected_keys.size() - shown) + " more";
        report_error(2, "Settings out of range in %s were reset: %s.", settings_file_path().c_str(), list.c_str());
    }
    // Emptied once told, so a second call reports only what was noted since.
    unreadable_file.clear();
    corrected_keys.clear();
}

RGBColor prefs_color(int16_t index)
{
    // The mask keeps any index inside the 16 colors: 16 wraps round to 0 and -1 to 15.
    const PrefsColor &c = prefs.user_colors[index & 15];
    return RGBColor{uint16_t(c.red), uint16_t(c.green), uint16_t(c.blue)};
}

int16_t prefs_default_music_font() { return prefs.default_music_font; }

// Points into the live record, so later changes to prefs show through it. The 182 is a byte offset
// fixed by the layout of Prefs: adding, removing or resizing a field ahead of it shifts what
// callers read.
const uint8_t *preference_playback_bytes() { return reinterpret_cast<const uint8_t *>(&prefs) + 182; }
