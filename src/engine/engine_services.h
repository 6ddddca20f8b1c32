#pragma once
// What the layers below the engine (the model, the documents and the
// parameters) call of the engine: formatting the shown page, its
// graphic-element list and offscreen page, and the page being shown. It is
// the only engine header they include.
#include <cstdint>

#include "model/node.h"
// The page count, the shown page, the element list's head and the offscreen
// page are the view's.
#include "model/view_state.h"
#include "toolbox/quickdra.h"

struct ParamChar;

// --- formatting ---
// 1 when the page is complete, 0 when interrupted or a step failed (the
// previous page's element list then stays for hit tests).
int16_t format_page(int16_t page, int16_t keep);
// Formats the page to show after a document is opened.
void first_format();
// The bar number around which the voices' playback lengths first disagree,
// -1 when no such bar is found.
int32_t first_inconsistent_playback_bar();

// --- the graphic-element list ---
// Starts a new list. save_old 1 (the formatter): a complete list becomes
// old_GE_head for hit tests until the new one completes. save_old 0 (a view
// opens or closes, the piece closes): both lists are emptied.
void GEinit(int16_t save_old);
// The clip box of a line: each coordinate GE_CLIP_MARGIN (280 page units)
// outward from the other end.
void GE_default_clip(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t *cx1, int16_t *cy1,
                     int16_t *cx2, int16_t *cy2);
// Gives a LINE annotation that default clip box, stored relative to its
// start as a drawn line's is.
void GE_default_line_clip(Node line);

// --- the offscreen page ---
// Allocates the current view's offscreen page for a page of width x height
// tenths of an inch at the given display scale; 1 on success.
int16_t set_up_offscreen_grafport(int16_t divisor, int16_t width, int16_t height);

// --- symbol sizes and spacing ---
// The width in page units of text (the record's character when null) in the
// record's font at the display size.
int32_t char_param_width(const ParamChar &record, const char *text);
// The horizontal extent of the lyrics of the staff chord that starts at
// first: left and right (30000 and -30000 when it has none). pstaff and y
// -30000 ask for every lyric of the chord.
void lyrlth(Node first, int16_t pstaff, int16_t y, int16_t *left, int16_t *right);
// Measures a text annotation (its head tparam with the pieces that continue
// it) at its note, in page units: the width, the fonts' greatest ascent and
// descent, the width of the final hyphen (of a space when there is none),
// and whether the text ended with a hyphen, began with an underscore or
// ended with one.
void text_width(Node note, Node tparam, int16_t *width, int16_t *ascent, int16_t *descent, int16_t *hyphen_width,
                int16_t *ends_with_hyphen, int16_t *begins_with_underscore, int16_t *ends_with_underscore);

// --- hit testing ---
// The box of a placed note in offscreen pixels.
void OrlanRect(Node note, Rect *rect);
// The box of a note's shown accidental in window pixels; all 0 when none.
void accidental_rect(Node note, Rect *rect);

// --- debug dumps (model/dumps.h writes the dump file) ---
// The shown page's element list into the dump file, every field.
void debug_GE();
// The shown page's element list into "Graphics Objects.dump" beside the
// dump file, compactly, for outside plotting tools.
void dump_GE();
// The beam, slur and tie buffers of the system being formatted.
void dump_beam_buffer();
void dump_slur_buffer();
void dump_tie_buffer();
// The relocation lists of the system being justified.
Node relocation_rod_list();
Node relocation_spring_list();
