#pragma once
// NIFF import: the driver and file callbacks, the options, and the state the
// parser callbacks share while one file is read. Everything here runs on the
// window thread, one import at a time.
#include <cstdint>

#include "files.nif/niffio_parser.h"
#include "model/layout_records.h"
#include "model/node.h"
#include "toolbox/types.h"

// ---- options (the import options dialog) ----
extern int16_t map_voice_ids, resize_standard_staff, correct_measures;
// Dialog 777 ("Import NIFF", kind nonzero) or 778 ("Import PostScript"):
// 1 for OK with the three boxes in the out-flags, 0 for Cancel.
int16_t import_options_dialog(int16_t kind, int16_t *map_ids, int16_t *resize, int16_t *correct);

// ---- the open NIFF file and the library's file callbacks ----
// The reference of the file the callbacks read and write; -1 when none.
extern int32_t niff_file_ref;
// Set when a read found the file shorter than its chunks say.
extern bool niff_read_hit_end;
// Reads the open file into memory; the callbacks then read, write, seek and
// tell in that copy until it is forgotten.
bool niff_read_whole_file();
void niff_forget_whole_file();
// An empty file in memory that the callbacks write, seek and tell in, and
// its bytes written to the open file in one call (then forgotten).
void niff_hold_new_file();
OSErr niff_write_held_file();
int32_t niff_read(void *user, void *buffer, int32_t count);
int32_t niff_write(void *user, const void *buffer, int32_t count);
RIFFIOSuccess niff_seek(void *user, uint32_t offset, RIFFIOSeekOrigin origin);
RIFFIOOffset niff_tell(void *user = nullptr);

// ---- the import ----
// The open NIFF file read into the new piece with the options chosen: 1
// when a piece was built (a damaged file keeps what came before the damage,
// with a message), 0 after a message.
int16_t read_niff_file();
// The parser of the running (or last) import; tracing asks it.
extern NIFFIOPParser current_niff_parser;
// Builds the parser with every import callback and resets the import state.
NIFFIOPParser init_niff_import();
// Page width and height of the imported piece, tenths of an inch.
int16_t niff_magnification();
int16_t niff_magnification_2();
// The passes after the parse: empty voices removed, default playback data.
void finish_import();
// A full copy of voice v becomes voice v + 1; later voices move up.
void insert_voice_copy(int16_t v);

// ---- texts in the string table ----
// text (NUL-ended, in the buffer of `room` bytes) gets the marker 0x01 and
// its UTF-8 form behind its NUL; 1 when appended (utf8_count is then the
// UTF-8 bytes with their NUL), 0 and nothing appended otherwise.
int16_t cstring_to_utf8_storage(char *text, int16_t charset, int32_t *utf8_count, int32_t room);
// The text stored at `stored`, of which `available` bytes lie before the end
// of the string table: into out (at most out_size - 1 characters) in the
// first character set that holds it one byte per character; 1 when a text
// was copied.
int16_t utf8_storage_to_cstring(const char *stored, int32_t available, char *out, int32_t out_size,
                                int16_t *charset);

// The program's six faces as NIFF files name them, in font-code order
// (code -1 first).
constexpr int NIFF_FACES = 6;
extern const char *const niff_face_names[NIFF_FACES];

// ---- state shared by the callbacks ----
constexpr int NIFF_PART_IDS = 65;   // part ids 0..64 have a name slot
constexpr int NIFF_PART_NAMES = 64; // imported part-name table
constexpr int NIFF_FONTS_MAX = 256;

struct NiffFontRow {
    int32_t name;  // string-table offset
    int16_t size;  // 1/20 point as written
    uint8_t style; // 1 bold, 2 italic, 4 underlined
};

// A hairpin chunk waiting for the next slice, when its chord is complete:
// a start (direction 1 opening, 2 closing) or an end (direction 0).
struct NiffHairpinEvent {
    int16_t direction = 0;
    int32_t id = -1;
    int16_t x = 0, y = 0; // start offsets from the note
    // Where the file placed this end (page units as written): across from
    // its note's head, down from the staff's top line.
    bool placed = false;
    int32_t h = 0, v = 0;
};
// A hairpin whose start is placed and whose end has not come.
struct NiffOpenHairpin {
    Node line = NIL; // NIL: the slot is free
    int16_t voice = -1;
    int32_t id = -1, page = 0, system = 0;
    int32_t x = -1; // position of the start's slice, page units; -1 none
    bool placed = false; // the start's place, as in NiffHairpinEvent
    int32_t h = 0, v = 0;
};
constexpr int NIFF_HAIRPIN_EVENTS = 8, NIFF_OPEN_HAIRPINS = 64;

struct NiffImport {
    double unit_factor = 1.0;   // NIFF absolute units to 1/1440 inch
    double resize_factor = 1.0; // staves scaled to standard size
    int32_t largest_staff = 0;  // page units / 4
    bool rhombic_breve = false;
    int32_t custom_graphic_base = 0, epsg_count = 0;
    int32_t widest_staff = 0, lowest_staff = 0; // page units
    int32_t page_width = 0, page_height = 0;    // page units from the page header; 0 none
    int16_t rest_numeral = 0;                   // measures of the multi-measure rest being read

    // The string table, a copy of the 'stbl' chunk's data.
    char *strings = nullptr;
    int32_t strings_size = 0;

    int32_t part_offset[NIFF_PART_IDS];
    int32_t part_staves[NIFF_PART_IDS] = {}; // staves the part is written on; 0 unknown
    int32_t staff_part[MAX_VOICES] = {};     // part id of the voice's staff in this system; -1 none yet
    int32_t font_count = 0;
    NiffFontRow fonts[NIFF_FONTS_MAX];
    int32_t current_font = -1;

    int32_t page = 0, system = 0, staff = 0, bar = 0, slice = 0;
    int32_t open_systems = 0; // system lists begun and not ended, those read as staves too
    bool page_begun = false;
    // Per voice (= staff within the system, later staves share voice 63).
    Node last[MAX_VOICES] = {};       // insertion point
    Node print[MAX_VOICES] = {};      // PRINT made in this system, NIL none
    int16_t staff_printed[MAX_VOICES] = {}; // staff number the PRINT in force names
    int32_t measure_start[MAX_VOICES] = {};
    int32_t last_note_slice[MAX_VOICES] = {};
    bool has_staff[MAX_VOICES] = {};  // a staff came for the voice in some system
    // The staff groupings of the setup section: per staff of the first
    // system its bracket (0 on to the next staff, 1 closing, 2 none) and
    // whether a brace joins it to the next.
    bool grouped = false;
    int32_t systems_read = 0; // system lists begun in the whole file
    uint8_t group_bracket[MAX_VOICES], group_brace[MAX_VOICES] = {};
    bool system_staff[MAX_VOICES] = {}; // ... in the current system
    int16_t clef_code[MAX_VOICES] = {};
    Node keysig[MAX_VOICES] = {}; // the KEYSIG in force
    bool keyed[MAX_VOICES] = {};  // a key with accidentals came for the voice
    int16_t time_top[MAX_VOICES] = {}, time_bottom[MAX_VOICES] = {}; // 0: none yet
    int16_t staff_size = 50;
    Node slice_bar = NIL; // the BAR the current measure-start slice made
    bool staff_sliced = false; // a time slice came in the current staff

    int32_t time = 0;           // start of the current slice, ticks
    bool measure_slice = false; // the current slice is a measure start
    bool event_slice = false;   // the staff's last slice was an event
    int32_t event_offset = 0;
    int32_t system_start_time = -1;
    int32_t measure_x = 0;      // running horizontal position, page units
    bool notes_in_measure = false;
    Node previous_staff_last_bar = NIL;
    int32_t previous_staff_bars = 0;
    int32_t previous_staff = -1;

    // Pending note data.
    int32_t beams_left = 0, beams_right = 0, flags = 0;
    bool grace = false, slashed = false, small = false, invisible = false, tie = false;
    // A SmallSize belongs to the chunk it came in: a clef's to that clef,
    // a rest's to that rest; only a stem's (or a note's) reaches notes.
    bool clef_small = false, rest_small = false;
    int16_t stem_dir = 3;
    // A stem came and no note yet: a tuplet now belongs to the notes to come.
    bool stem_before_notes = false;
    int16_t tuplet_count = 1, tuplet_value = 4;
    bool tuplet_given = false;
    bool tremolo = false, tremolo_two = false, tremolo_first = false;
    int32_t tremolo_beams = 0, tremolo_strokes = 0;
    int16_t tuplet_by_id[64][2] = {};
    int32_t custom_graphic = -1;
    int32_t note_horizontal = 0;

    // Pending mark placement.
    int16_t mark_x = -50, mark_y = -150;
    bool placement_given = false;
    Node fingering = NIL;
    // A text of several style runs: the NumberOfNodes of the text chunk
    // being read, and the runs still to come of the last text begun (their
    // chunks carry its ID), joined behind its last TEXT node.
    int32_t text_nodes = 0;
    int32_t run_id = -1, runs_left = 0;
    Node run_tail = NIL;
    bool run_lyric = false;

    int32_t part_id = -1, voice_id = -1, chunk_id = -1;
    bool mixed_directions = false;
    bool chord_unsettled = false; // the staff's last chord awaits its layers
    NiffHairpinEvent hairpin_events[NIFF_HAIRPIN_EVENTS];
    bool hairpin_placed = false; // an AbsPlacement came in the hairpin chunk being read
    int32_t hairpin_h = 0, hairpin_v = 0;
    int32_t hairpin_event_count = 0;
    NiffOpenHairpin hairpins[NIFF_OPEN_HAIRPINS];
    int32_t open_slur_up = -1, open_slur_down = -1;
    bool slur_start = false, slur_piece = false;

    // Barlines of the current slice.
    int32_t barlines = 0;
    int16_t bar_type = 0;
    int32_t first_barline_type = 0;
    bool bar_pending = false, bar_alone = false, bar_through = false;
    bool end_repeat = false, start_repeat = false;
    int16_t alt_ending = 0;

    // The last rest read from a rest chunk of one value, and the dots its
    // duration and the 'augd' chunks after it gave.
    Node dotted_rest = NIL;
    uint8_t rest_dots = 0, rest_augds = 0;

    bool reported_backwards = false;
    bool reported_outside_staff = false;
    bool reported_system_in_system = false;
    int32_t notes_made = 0;
};
extern NiffImport niff_state;
extern char imported_part_names[NIFF_PART_NAMES][200];

// The voice the current staff writes to; outside any staff, the voice of
// the last staff there was.
int16_t niff_voice();
// The current voice's last NOTE, back to its system start.
Node niff_last_note();
// A system start (in the score's context) put after `after`, ending a page
// when page is set, with the bracket and brace of the system before.
Node niff_new_system_start(bool page, Node after);
// Appends node behind the current voice's insertion point.
void niff_append(Node node);
// Page units of a NIFF length.
int32_t niff_page_units(int32_t value);
// The time of the current event slice in voice v: its measure's start and
// the slice's offset, kept within 32 bits whatever the file says.
int32_t niff_event_time(int16_t v);
// A new event slice or measure start at time ticks.
void niff_new_time_slice(int32_t ticks);
void niff_new_measure(int32_t time, Node last_note);
// A rest made with no chunk (an empty measure) or from a 'rest' chunk; a
// rest of a whole measure is made as the rests that fill it (the last is
// given).
Node niff_make_rest(int32_t shape, bool from_chunk);
// A breath mark (engraving parameter 670 or 671) at the current note.
void niff_breath_mark(int16_t param);
// Settles the stem layers of the staff's last chord.
void niff_settle_chord();
// The key signature code applied at the voice's insertion point.
void niff_apply_key(int16_t code);

// The hairpin starts and ends of the slice before, placed on its chord.
void niff_place_hairpins();

// Registration helpers of the callback groups.
void register_niff_structure(NIFFIOPParser parser);
void register_niff_notes(NIFFIOPParser parser);
void register_niff_signatures(NIFFIOPParser parser);
void register_niff_marks(NIFFIOPParser parser);
void register_niff_hairpins(NIFFIOPParser parser);
