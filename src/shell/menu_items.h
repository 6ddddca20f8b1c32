#pragma once
// The items of each menu by number, one enumeration per menu, shared by the
// item strings (menu_items.cpp), the menu's handler, the enabling pass and
// the keys that stand for commands. Numbers count from 1 with separators
// included, so the gaps below are separators; the numbers are the program's
// command vocabulary and are kept in stored key bindings.
#include <cstdint>

namespace apple_item {
enum : int16_t { ABOUT = 1 };
}

namespace file_item {
enum : int16_t {
    NEW = 1,
    OPEN = 2,
    IMPORT_NIFF = 3,
    IMPORT_MIDI = 4,
    CLOSE = 5,
    SAVE = 7,
    SAVE_AS = 8,
    EXPORT_NIFF = 9,
    EXPORT_MIDI = 10,
    REVERT = 11,
    LAYOUT = 13,
    PRINT_SETUP = 14,
    PRINT = 15,
    PRINT_MULTIPLE = 16,
    LAUNCH = 17, // only with the braille translator; About and Exit follow (file_about_item)
};
}

namespace edit_item {
enum : int16_t {
    UNDO = 1,
    REDO = 2,
    CUT = 4,
    COPY = 5,
    PASTE = 6,
    CLEAR = 7, // the Clear menu
    COPY_MEASURES = 8,
    ALIGN_ANNOTATIONS = 10,
    DUPLICATE = 11, // the Duplicate menu
    EXTEND_LINE = 12,
    ANY_ALT_CLICK = 14,
    DURATION_EDITS = 15,
    CONTROL_KEYS = 17,
    PIANO_WINDOW_KEYS = 18,
    OPTIONS = 19,
};
}

namespace clear_item {
enum : int16_t {
    NOTE = 1,
    TEXT = 2,
    ANNOTATION = 3,
    AT_EACH_SYSTEM = 5,
    ON_EACH_PAGE = 6,
    IN_EVERY_CONTEXT = 7,
    STAFF_DRAG = 9,
    CHORD_DRAG = 10,
    ACCIDENTAL_DRAG = 11,
    INVISIBLE_NOTES = 13,
};
}

namespace duplicate_item {
enum : int16_t { AT_EACH_SYSTEM = 1, ON_EACH_PAGE = 2, IN_EVERY_CONTEXT = 3 };
}

namespace context_item {
enum : int16_t {
    PREVIOUS = 1,
    NEXT = 2,
    PART_EXTRACTION = 4,
    FIRST_CONTEXT = 6, // the piece's notation contexts from here on
};
}

namespace page_item {
enum : int16_t {
    PREVIOUS = 1,
    NEXT = 2,
    GO_TO_PAGE = 4,
    GO_TO_BAR = 5,
    SPLIT_PAGE = 7,
    ADD_TO_NEXT_PAGE = 8,
    SPLIT_SYSTEM = 9,
    ADD_TO_NEXT_SYSTEM = 10,
    SYSTEMS = 11,
    INSERT_MEASURES = 13,
    DELETE_MEASURES = 14,
    CORRECT_MEASURE = 15,
};
}

namespace voice_item {
enum : int16_t {
    PREVIOUS = 1,
    NEXT = 2,
    RECORD = 4,
    NOTE_ENTRY = 5,
    PARTS_AND_VOICES = 7,
    TO_STAFF_ABOVE = 8,
    TO_STAFF_BELOW = 9,
    STAFF_DRAG = 11,
    HIGHLIGHT = 12,
    ON_CHANNEL = 13,
};
}

namespace note_item {
enum : int16_t {
    PREVIOUS = 1,
    NEXT = 2,
    SHOW_ACCIDENTAL = 4,
    DEFAULT_ACCIDENTALS = 5,
    SPECIAL_ACCIDENTALS = 6,
    TRANSPOSE = 8,
    NOTEHEAD_COLOR = 9,
    TABLATURE_STRING = 10, // the Tablature String menu
    TABLATURE_THUMB = 11,
    HIDE_TUPLET = 13,
    HIDE_REST = 14,
    DONT_COMBINE_REST = 15,
    CHORD_DRAG = 17,
    INTERNAL_FIELDS = 18,
};
}

namespace tabstring_item {
enum : int16_t { HIGHER = 1, LOWER = 2, DEFAULT = 3 };
}

namespace stem_item {
enum : int16_t {
    UP = 1,
    DOWN = 2,
    NO_STEM = 3,
    SLASHED = 4,
    BETWEEN_STAVES = 5,
    CONTINUE_BEAM = 7,
    END_BEAM = 8,
    CONTINUE_SUBBEAM = 9,
    END_SUBBEAM = 10,
    DEFAULT_BEAMING = 11,
    BEAMING_RULE = 12,
    TREMOLO_BEAM = 14,
    SWING_EIGHTH_BEAM = 15,
    MODIFY_SLUR = 17, // the Modify Slur menu
    MODIFY_TIE = 18,  // the Modify Tie menu
};
}

namespace slur_item {
enum : int16_t {
    ON_TOP = 1,
    ON_BOTTOM = 2,
    NEAR_NOTEHEAD = 3,
    HANGS_RIGHT = 5,
    HANGS_LEFT = 6,
    ONLY_LEFT = 7,
    SPLIT = 9,
    DASHED = 10,
    PITCH_BEND = 11,
};
}

namespace tie_item {
enum : int16_t {
    CURVES_UP = 1,
    CURVES_DOWN = 2,
    HANGS_RIGHT = 4,
    HANGS_LEFT = 5,
    ONLY_LEFT = 6,
    DASHED = 8,
    PITCH_BEND = 9,
};
}

namespace hear_item {
enum : int16_t {
    HEAR = 1,
    TUNING = 3,
    DYNAMIC_LEVELS = 4,
    DEFAULT_PLAYBACK = 5,
    MODIFY_PLAYBACK = 6, // the Modify Playback menu
    RECOMPUTE_PLAYBACK = 7,
    OCTAVE_HIGHER = 9,
    OCTAVE_LOWER = 10,
    KEYBOARD_SHIFT = 11, // the Keyboard Shift menu
    MIDI_INPUT = 13,     // the MIDI Input menu
    MIDI_OUTPUT = 14,    // the MIDI Output menu
};
}

namespace modify_item {
enum : int16_t {
    SOFTER = 1,
    LOUDER = 2,
    LEVEL = 3,
    LOWER = 5,
    HIGHER = 6,
    PITCH = 7,
    SHORTER = 9,
    LONGER = 10,
    EARLIER = 11,
    LATER = 12,
};
}

namespace shift_item {
enum : int16_t { UP_3 = 1, UP_2 = 2, UP_1 = 3, NORMAL = 4, DOWN_1 = 5, DOWN_2 = 6, DOWN_3 = 7 };
}

namespace midi_output_item {
enum : int16_t { MAPPER = 1 }; // the devices follow; the MIDI Input menu lists only devices
}

namespace symbol_item {
enum : int16_t {
    CLEF = 1,
    KEY_SIGNATURE = 2,
    TIME_SIGNATURE = 3,
    BAR_LINE = 5,
    ALIGN_BARS = 6,
    SYSTEM_BRACKET = 7,
    PARAMETERS = 9,
    HIDDEN_TEXT = 10,
};
}

namespace font_item {
enum : int16_t {
    FIRST_SIZE = 1, // the six point sizes of font_point_sizes
    POINT_SIZE = 7,
    FIRST_FONT = 9, // the font names, a separator, then "Fonts..."
};
}

namespace style_item {
enum : int16_t {
    PLAIN = 1,
    BOLD = 2,
    ITALIC = 3,
    UNDERLINE = 4,
    ANNOTATION_COLOR = 5,
    CUE_SIZE_ADJUST = 7,
    CENTER_HYPHEN = 8,
    EXTEND_UNDERLINE = 9,
    CHORD_SYMBOL = 10,
    FINGERING = 11,
    LINE_WIDTH = 13,
    DASHED_LINES = 14,
    HAIRPIN = 15,
    TUPLET_BRACKET = 16,
    BRACKET = 17, // the Bracket menu
};
}

namespace bracket_item {
enum : int16_t { NORMAL = 1, RIGHT_ONLY = 2, LEFT_ONLY = 3 };
}
