#pragma once
// The document header: the piece's global state that a document file
// carries before its voices (version, voice and context counts, the
// settings, print setups and names of the notation contexts, the playback
// settings). One routine reads and writes it block by block in either
// direction, so reader and writer cannot disagree about the order.
#include <cstdint>

#include "model/view_state.h"
#include "toolbox/printing.h"

constexpr int PRINT_SIZE = 116;

constexpr int16_t OLDEST_FILE_FORMAT = 318;
constexpr int16_t MIN_PAGE_SIZE = 30; // tenths of an inch
constexpr int16_t MAX_PAGE_SIZE = 400;
constexpr int32_t NO_FILE = -30000;   // read_header of an untitled piece

// Offsets of the options record words this program looks at. Margins
// and spaces are tenths of a point, the page size tenths of an inch.
enum : int {
    OPT_PAGE_WIDTH = 0,
    OPT_PAGE_HEIGHT = 2,
    OPT_SETTING_4 = 4,       // bar-line handling of files before 328
    OPT_PRINT_TUPLET_NUMBERS = 6,
    OPT_KEY_AT_SYSTEMS = 8,   // a new system start gets the key in force
    OPT_CLEF_AT_SYSTEMS = 10, // and the clef in force
    OPT_REAL_14 = 14,        // the one 32-bit float: 1 - the note spacing factor
    OPT_LEFT_SPACE = 18,
    OPT_LEFT_MARGIN = 18,
    OPT_LEFT_MARGIN_FIRST = 20,
    OPT_RIGHT_MARGIN = 22,
    OPT_RIGHT_MARGIN_LAST = 24,
    OPT_FIRST_PAGE_NUMBER = 26,
    OPT_FIRST_BAR_NUMBER = 28,
    OPT_SETTING_30 = 30,     // bar-line mode of files before 323
    OPT_THREE_KEYS_REST = 32, // three adjacent keys played together enter a rest
    OPT_PRINT_IN_COLOR = 34,
    OPT_TOP_SPACE = 38,
    OPT_TOP_SPACE_FIRST = 40,
    OPT_BOTTOM_SPACE = 42,
    OPT_BOTTOM_SPACE_FIRST = 44,
    OPT_GRACE_BEAM_ENDS = 46,   // grace notes end their beams
    OPT_NO_BAR_NUMBER_AT_START = 48, // inverted: 0 prints the piece's first bar number
    OPT_LINEAR_SPACING = 50,  // durations, not the spacing curve, space the notes
    OPT_PRINT_PAGE_NUMBERS = 52,
    OPT_DISPLAY_SCALE = 54,
    OPT_PRINT_FILE_NAME = 60,
    OPT_SYSTEM_SEPARATORS = 62,
    OPT_EDIT_GUARD = 64,      // editing is barred in that context
    OPT_MIN_LINE_WIDTH = 66,
};

// Offsets of the playback settings block.
enum : int {
    PERF_STACCATO_LENGTH = 0,
    PERF_MARCATO_LENGTH = 2,
    PERF_NORMAL_LENGTH = 4,
    PERF_GRACE_ON_BEAT = 6,
    PERF_GRACE_LENGTH = 8,
    PERF_VOLUME_STEP = 10,
    PERF_PITCH_STEP = 12,
    PERF_LENGTH_STEP = 14,
    PERF_START_STEP = 16,
    PERF_PITCH_CLASS_TUNING = 20, // 12 words, files before 329
    PERF_NO_LENGTH_EFFECT = 44,   // articulations leave the notated length
    PERF_SLUR_LENGTH = 68,
    PERF_OLD_BLOCK_KEPT = 70,     // what survives of an oversized old block
    PERF_TUNING = 70,             // 7 x 6 floats in cents
    PERF_PREFERENCES = 238,       // 96 bytes copied from the preferences
};
constexpr int TUNING_ROWS = 7, TUNING_COLUMNS = 6;
// The widest offset the Tuning dialog takes, in cents either way.
constexpr double TUNING_MAX_CENTS = 10000;

// The header globals are the piece's (model/view_state.def), indexed by
// context number from 1 (0 unused). Records are held in memory order
// (little-endian words).
extern int16_t header_byte_count;

int16_t option_word(int context, int offset);
void set_option_word(int context, int offset, int16_t value);
float option_real(int context, int offset);
void set_option_real(int context, int offset, float value);
int16_t perform_word(int offset);
void set_perform_word(int offset, int16_t value);
float tuning_cents(int row, int column);
void set_tuning_cents(int row, int column, float cents);

// Every header global to the state of a new piece.
void header_defaults();
// Reads or writes one block (direction FILE_TO_MEMORY or MEMORY_TO_FILE).
int16_t do_io(void *block, int16_t size, int16_t direction, int32_t file, const char *layout);
int16_t do_header(int16_t direction, int32_t file);
// Defaults, then the header at the file's position unless file is NO_FILE,
// then the offscreen page of the current context and the window title.
int16_t read_header(int32_t file);
int16_t write_header(int32_t file);

// The header length word a version-340 file with n contexts holds.
constexpr int16_t header_length_for(int n) { return int16_t(350 + 200 * n); }
