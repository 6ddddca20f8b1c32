#pragma once
// NIFF export: the state the writers of one export share, and the writers
// of each kind of object. Everything here runs on the window thread, one
// export at a time.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "files.nif/niffio_writer.h"
#include "model/node.h"

// While set, niff_error keeps its first message here instead of showing it:
// the export shows one message of its own for the whole failure.
extern std::string *niff_error_capture;

// A library call that failed: the export stops at the first one.
struct NiffExportFailure {
    std::string call;
};
// Throws NiffExportFailure naming call unless ok.
void niff_need(RIFFIOSuccess ok, const char *call);

struct NiffFontDesc {
    STROFFSET name;
    SHORT size;  // 1/20 point
    BYTE style;  // 1 bold, 2 italic, 4 underlined
};

struct NiffExport {
    // String table entries in order, and the offsets the table gave them.
    std::vector<std::string> strings;
    std::vector<STROFFSET> offsets;
    std::unordered_map<uint32_t, size_t> text_entry; // TPARAM -> entry of its text
    std::unordered_map<uint32_t, FONTIDX> text_font; // TPARAM -> font description
    std::vector<NiffFontDesc> fonts;
    SHORT next_id = 0; // ties, slurs, beams, tuplets and hairpins share it
    bool time_reported = false, size_reported = false;
    std::vector<int64_t> unrepresentable_times;

    // The staff being written.
    int32_t system_time = 0;   // ticks from the piece's start to the system's
    int32_t measure_time = 0;  // ticks from the piece's start to the measure's
    int16_t measure_x = 0;     // page units
    int16_t staff_top = 0;     // y of the top line, page units
    int16_t staff_height = 0;  // page units
    int16_t staff = 0;         // page staff
    // Per voice: a tie waiting for the note on a staff step, and the open
    // beam, tuplet and slur ids.
    std::map<std::pair<int, int>, SHORT> tie_to;
    std::map<int, SHORT> beam_id, tuplet_id, tuplet_left, slur_id;
    std::map<int, bool> beam_from_previous;
    // Per voice: where the last search for the signatures in force began,
    // and what it found (clef, key, time).
    struct Signatures {
        Node from;
        Node found[3];
        Node next_found[3];
    };
    std::map<int, Signatures> signatures;
    // A hairpin waiting for the note it ends at: its id, its line, and the
    // system its start was written in.
    struct HairpinEnd {
        SHORT id;
        Node line;
        int32_t system_time;
    };
    std::multimap<uint32_t, HairpinEnd> hairpin_end; // keyed by the end note
    std::set<int> staff_voices;           // voices met on the staff being written
};
extern NiffExport niff_out;

// Ticks as a NIFF time: the first denominator of the list that holds them
// within 50 ticks with a numerator that fits; times that cannot be written
// are collected for one report.
RATIONAL ticks_to_rational(int64_t ticks);
// A page-unit distance as NIFF units (1/1440 inch), held to a SHORT.
SHORT niff_units(int32_t page_units);

// The setup section's string table and font descriptions (part names come
// first, as the parts were told).
void write_niff_fonts();
// The font description of an annotation's TPARAM.
FONTIDX getFontD(Node tparam);

// The time slices and objects of page staff `staff`, whose system starts
// system_time ticks into the piece.
void export_niff_timeslices(int16_t staff);
// The notes, rests and marks of one staff chord (notes in chain order).
void export_niff_chord(const std::vector<Node> &chord);
// The annotations lying in front of note in its voice.
void export_niff_annotations(Node note);
// Hairpins whose lines reach note end there.
void export_niff_hairpin_end(Node note);
// Pieces of slurs still open at the end of the staff.
void export_niff_slur_break();
