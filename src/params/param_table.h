#pragma once
// The engraving parameter table: every size, offset, line width, slope,
// spacing factor and glyph of the engraving, addressed by a fixed number
// 1..704. Each entry holds its type, its description, its defaults for
// normal and for cue/grace notes and the staff size its coordinates were
// measured at. The lookup at a node (PARAM change nodes, staff-size
// scaling) is built on top of this table. The value records and the table
// itself are declared with the parameter services.
#include <cstdint>

#include "params/param_numbers.h"
#include "params/params_services.h"

// The Parameters dialog's list: headings each followed by their parameters.
extern int16_t param_display_order[PARAM_COUNT];
extern int16_t param_display_count;
extern int16_t param_heading_count;

// The minimum default line width the table was last built with; the page
// formatter rebuilds the table when the current context's value differs.
extern int32_t param_table_linewidth;

// What a build depends on outside the table. The two context values come
// from the current notation context's options record (filled by the
// notation-context service when it calls for a rebuild); the font numbers
// come from the font lookup done once at start, and default_music_font
// from the preferences (forced to 0 at start when Sonata is missing).
struct ParamTableInputs {
    int16_t min_linewidth = 0;      // options: "Minimum default line width"
    float note_spacing = 0.0f;      // options: note-spacing value
    int16_t default_music_font = 0; // preference "default_music_font"; 1 = Sonata glyphs
    int16_t symbol_font = 0;        // platform number of the Symbol font
    int16_t simplified_font = 0;    // platform number of "Simplified Music Notation", 0 if absent
};

// Rebuilds the whole table from its defaults. Runs at start, when a piece
// is opened, when a view is loaded or the context options change, and from
// the formatter when the minimum line width differs.
void param_table_init(const ParamTableInputs &inputs);
// The inputs as the current notation context and the preferences give them
// (refill_param_table, declared with the parameter services, rebuilds from
// those).
ParamTableInputs current_param_table_inputs();

// The second half of the definitions, the reserved numbers and the check
// that every number got a type; called at the end of param_table_init.
void param_init(const ParamTableInputs &inputs);

// Setters. Each stores type, values and description, clears the changed
// flag, sets the reference staff size to 50 (not the heading and string
// setters) and appends the number to the display order. The character
// setters receive both glyph sets and keep the one the build chose.
void param_heading(int16_t n, const char *description);
void param_set_int(int16_t n, int16_t value, const char *description);
void param_set_int_pair(int16_t n, int16_t normal, int16_t cue, const char *description);
void param_set_coord(int16_t n, int16_t value, const char *description);
void param_set_coord_pair(int16_t n, int16_t normal, int16_t cue, const char *description);
void param_set_linewidth(int16_t n, int16_t value, const char *description);
void param_set_linewidth_pair(int16_t n, int16_t normal, int16_t cue, const char *description);
void param_set_float(int16_t n, float value, const char *description);
void param_set_float_pair(int16_t n, float normal, float cue, const char *description);
void param_set_char(int16_t n, const ParamChar &standard, const ParamChar &sonata,
                    const char *description);
void param_set_char4(int16_t n, const ParamChar &normal, const ParamChar &cue,
                     const ParamChar &sonata_normal, const ParamChar &sonata_cue,
                     const char *description);
void param_set_string(int16_t n, const char *text, int16_t font, const char *description);
