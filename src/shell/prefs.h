#pragma once
// The user's preferences: one record in memory, read from the settings file
// at start, changed by the dialogs and menus, written back at quit. The
// record's layout is fixed: documents carry a copy of 96 of its bytes
// (preference_playback_bytes), so fields are never reordered.
#include <cstddef>
#include <cstdint>

struct CtrlLetterBinding {
    int16_t menu, item; // either 0: the letter is not bound
};
struct PrefsColor {
    int16_t red, green, blue; // 0-255 each
};
struct PianoKeyPoint {
    int32_t h, v; // 0, 0: the key clicks nothing
};

// Bits of disp_flags and print_flags, one per kind of hidden text.
enum : uint8_t {
    HIDDEN_TEMPO = 1,
    HIDDEN_DYNAMIC = 2,
    HIDDEN_MIDI = 4,
    HIDDEN_PARAM = 8,
    HIDDEN_OTHER = 16,
    HIDDEN_PEDAL = 32,
    HIDDEN_FING = 64,
};
// Bits of color_flags: colour notes whose playback volume / pitch was changed.
enum : uint8_t { COLOR_MODVOL = 1, COLOR_MODPITCH = 2 };

struct Prefs {
    char version[4];
    int16_t midi_route; // 2 driver 2, 1 MIDI services, 0 third device
    int16_t midi_echo;  // echo played MIDI input to the output
    CtrlLetterBinding command_keys[26]; // Ctrl+letter, 'A' first
    int16_t default_music_font;         // 1: the Sonata glyph set
    int16_t save_file_reminder;
    PrefsColor user_colors[16];
    CtrlLetterBinding control_keys[26]; // made with "Use Control Key"; not in the file
    int32_t piano_pos[2];               // x, y
    uint8_t disp_flags, print_flags;    // HIDDEN_* bits
    uint8_t color_flags;                // COLOR_* bits
    uint8_t metrochan;
    uint16_t metropitch;
    int16_t ps_min_linewidth;
    int32_t unused[2];
    int16_t swapTabSpace;
    int16_t chordDragType, staffDragType;
    int16_t padding; // always 0: the piano keys start on a 4-byte boundary
    PianoKeyPoint piano_keys[256]; // by key code (the key events' code, e.g. 'A', 186 for ";")
    // The MIDI devices by name as well as by number: port numbers change
    // from one start to the next, names do not. "" none known.
    char midi_input_device_name[128];
    char midi_output_device_name[128];
    int16_t rulers; // the music windows show their rulers; never in the settings file
};
static_assert(offsetof(Prefs, user_colors) == 116 && offsetof(Prefs, control_keys) == 212,
              "documents carry the bytes from 182 on: the colours and control keys stay where they are");

extern Prefs prefs;

// The record as it stands before any file is read: the defaults.
Prefs default_prefs_record();
// Sets the version text, reads the file (defaults when it is missing, of
// another version or unreadable) and hides the rulers.
void init_prefs();
// 1 when the file's version matched and every key was read; 0 when the
// version differs or the file cannot be read (nothing else read).
int16_t read_prefs();
void default_prefs();
// Writes every section in one go, keeping the file's other sections and
// keys; 1, or 0 when the file could not be written (the old one stays).
int16_t write_prefs();

// A key whose value was out of range and replaced; reported once, after
// start-up, by report_corrected_prefs.
void note_corrected_pref(const char *section_and_key);
void report_corrected_prefs();
