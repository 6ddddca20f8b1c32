#pragma once
// Drawing the annotations of a system into the graphic-element list: text
// annotations (a TPARAM head, its PDATA and TEXT nodes, and the TPARAM
// pieces that continue it in other styles) and line annotations (a LINE
// with its PDATA), in three passes after the music of the system is drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "model/node.h"

// Pass state of the system being formatted, cleared by the first pass:
// some syllable ends with a hyphen; some annotation replaces a music symbol.
extern int16_t hyphens_pending;
extern int16_t replacing_annos_pending;

// The passes; each returns 0 when the user interrupted it.
int16_t draw_anno_system();
int16_t draw_anno_system_2();
int16_t draw_lyric_hyphens();
void draw_lyric_hyphen(Node note, Node tparam, int16_t staff);
// The same hyphens straight onto the offscreen page, at the places the
// page shows, for a syllable drawn (or erased) while it is edited; nothing
// while the page waits for a format.
void draw_lyric_hyphen_on_page(Node note, Node tparam);
// Where those hyphens end on the page shown: the start of the next
// syllable (the syllable's own end when it has no hyphen).
int32_t lyric_hyphens_end_on_page(Node note, Node tparam);
// The syllable of the same lyric line after it on the page shown, where
// its hyphens end; NIL when none follows in the system.
Node next_syllable_on_page(Node note, Node tparam);

// The text of one TPARAM piece: the TEXT nodes after its PDATA.
void collect_text(std::string &text, Node tparam);
// The style runs that continue an annotation after its head, in order.
std::vector<Node> annotation_style_runs(Node head);
// The whole text of an annotation: its head's piece and the style runs
// that continue it, joined.
void collect_annotation_text(std::string &text, Node head);
// The lyric conventions; next_adjacent: the piece after this one continues
// the same text.
int16_t strip_lyric_hyphen(Node head, Node piece, bool next_adjacent, std::string &text);
void strip_lyric_underscores(Node head, Node piece, bool next_adjacent, std::string &text, int16_t *leading,
                             int16_t *trailing);

// One piece of a text annotation as drawn: its text with a final lyric
// hyphen and extender underscores taken off, and its point size.
struct DrawnPiece {
    Node piece;
    int16_t size;
    std::string text;
};
// text_width that also hands back the pieces it collected, so that drawing
// does not walk and collect them a second time.
void text_width_pieces(Node note, Node tparam, int16_t *width, int16_t *ascent, int16_t *descent,
                       int16_t *hyphen_width, int16_t *ends_with_hyphen, int16_t *begins_with_underscore,
                       int16_t *ends_with_underscore, std::vector<DrawnPiece> *drawn);

// Each returns the annotation, or when it was deleted the node that stood
// before it (the caller goes on from its own saved neighbour).
Node drawtext(Node tparam, Node note, int16_t staff, int16_t check_visibility, int16_t first_chord);
Node draw_line_anno(Node line, Node note, int16_t staff, int16_t flag);

// The extender line of a syllable. from_system_start: the extender from the
// system's start up to a text that began with an underscore; otherwise the
// one after a text that ended with one.
struct TextBox {
    int16_t start_x, y, width, hyphen_width;
    int16_t begins_ul, ends_ul;
    int16_t visibility;
};
void draw_text_underline(Node tparam, Node note, int16_t staff, const TextBox &box, int16_t from_system_start);

// The staff an annotation of note is drawn on: a note drawn on the other
// staff of its part takes its annotations there, within the system.
int16_t anno_staff(Node note, int16_t staff);
// The marker under a hidden text (or one pulled back onto the page): a
// dotted line below its baseline and, on the screen only, the band above
// that line cleared so that the text reads over the music. One description
// for the page formatted and the page drawn while the text is edited.
struct TextMarker {
    static constexpr int drop = 30, width = 1, dash = 1, gap = 2;
    // How high the cleared band reaches above the line.
    static int band(int text_size) { return 10 * text_size < 255 ? 10 * text_size : 255; }
};

// Moves the PDATA points of an annotation back onto the page; 1 when moved.
int16_t keep_anno_on_page(Node anno);
void fingering_text_from_chord(Node tparam, Node note);

// Annotations that replace a music element of their note.
int16_t apply_replacing_anno(Node *anno, Node note);
Node find_obj(Node anno, Node note);
void GE_mark_removed(Node element);
// From the hit-testing code: 1 when the annotation would draw exactly the
// element.
int16_t GE_matches_Orlan(Node element, Node head);

// Line shapes and stacked columns. mode -2 formats (emits graphic
// elements); any other mode is the annotations' screen drawing.
constexpr int16_t ANNO_FORMAT_MODE = -2;
void draw_line_anno_shape(Node line, Node owner, int16_t mode, int16_t pstaff);
void draw_metatext(Node tparam, Node owner, int16_t mode, int16_t pstaff);
void set_line_anno_geometry(Node line, Node owner, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t unused,
                            int16_t store_relative, int16_t clip);
void draw_shape_piece(Node copy, Node owner, int16_t code, int16_t mode, int16_t pstaff);
