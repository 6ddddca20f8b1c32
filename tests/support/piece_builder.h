#pragma once
// Builds pieces in code for tests, so that no test needs a document file.
//
//   PieceBuilder piece;                      // clears the voice heads
//   VoiceBuilder &v = piece.voice("Flute");  // ENDSYST VINFO PRINT ... ENDSYST
//   v.clef(TREBLE_CLEF).key({4}).time(3, 4)
//    .note(3, 2).dots(1)                      // dotted quarter on step 2
//    .note(4).chord(4, 5)                     // two-note voice chord
//    .rest(1).whole_measure()                 // whole-measure rest
//    .bar().system().note(2);
//   Node n = v.notes[0];
//
// Every voice list is well formed at every moment: it starts with an ENDSYST
// (xstartpiece) followed by VINFO and PRINT, and ends with an ENDSYST
// (xendpiece and, as in every read or new piece, xendpage); the builder
// appends in front of that last node. Modifiers (dots, tuplet, grace,
// context, with ...) act on the node added last.
//
// Staff chains, as the formatter links them, are made with StaffChain:
//
//   StaffChain chain(0, 0);                  // head in staff_data[0].ppnt[0]
//   chain.chord({a, b}).chord({c});          // staff chords, in time order
//
// Nodes come from the pool; use the PoolTest fixture for a fresh one.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "model/node.h"

// Clef types as CLEF nodes hold them.
enum TestClef : uint8_t { TREBLE_CLEF = 0, BASS_CLEF = 1, ALTO_CLEF = 2 };

class VoiceBuilder {
public:
    VoiceBuilder(int voice, const char *part_name, int staff, int layer);

    // Notes and rests; lgval 1 whole, 2 half, 3 quarter, 4 eighth ...
    VoiceBuilder &note(int lgval, int mod7 = 0);
    VoiceBuilder &rest(int lgval);
    // Another note in the voice chord of the last note.
    VoiceBuilder &chord(int lgval, int mod7 = 0);
    // Modifiers of the last note.
    VoiceBuilder &dots(int count);
    VoiceBuilder &tuplet(int tupl, int intimeof);
    VoiceBuilder &grace();
    VoiceBuilder &cue();
    // Marks the last rest (which gets an NTDATA) as a whole-measure rest, or
    // a multi-measure rest of the given measures (which also gets CDDATA and
    // CDDATA2 holding the count).
    VoiceBuilder &whole_measure();
    VoiceBuilder &multi_measure(int measures);

    // Symbols
    VoiceBuilder &clef(int type);
    VoiceBuilder &key(std::initializer_list<int> accidentals);
    VoiceBuilder &time(int bpm, int beat);
    VoiceBuilder &beaming(std::initializer_list<int32_t> values);
    VoiceBuilder &bar();
    VoiceBuilder &print(int staff, int layer = 0, int lhrh = 0);
    // Ends the current system (an ENDSYST); page() ends a page as well.
    VoiceBuilder &system();
    VoiceBuilder &page();
    // Any node kind, zeroed.
    VoiceBuilder &node(int kind);

    // Changes on the node added last.
    VoiceBuilder &context(int context);
    VoiceBuilder &with(const std::function<void(Node)> &change);

    // Adds an NTDATA after every note that has none (xscrhdx -1000, as
    // before placing), as the formatter's preparation does.
    VoiceBuilder &layout();

    Node head() const { return head_; }
    Node end() const { return end_; }
    Node last() const { return last_; }
    int number() const { return voice_; }
    Node vinfo() const { return next(head_); }

    std::vector<Node> notes; // every NOTE added, in order (rests included)

private:
    Node append(int kind);
    VoiceBuilder &add_note(int lgval, int mod7, bool rest, bool in_chord);
    Node last_note() const;

    int voice_;
    int staff_;
    Node head_, end_, last_;
};

class PieceBuilder {
public:
    // Clears piece_start, page_start and voice_count.
    PieceBuilder();
    // A new voice (the next voice number) printed on the given staff
    // (xsstaff) and layer; it becomes piece_start[voice].
    VoiceBuilder &voice(const char *part_name = "Part", int staff = 0, int layer = 0);
    VoiceBuilder &operator[](int voice) { return *voices_.at(voice); }

private:
    std::vector<std::unique_ptr<VoiceBuilder>> voices_;
};

// Clears every staff_data and voice_data record, for tests that set them.
void clear_layout_records();

// The NTDATA directly after a NOTE, made (with xscrhdx -1000) when missing.
Node ensure_ntdata(Node note);

// A staff print chain: a head NOTE with its NTDATA outside every voice list,
// stored in staff_data[staff].ppnt[layer], and staff chords linked after it.
class StaffChain {
public:
    StaffChain(int staff, int layer);
    // Links notes, in this order, as one staff chord: each gets an NTDATA
    // (made when missing) with the given stem direction; the last gets
    // xendscd and the chord's CDDATA and CDDATA2 after its NTDATA.
    StaffChain &chord(std::initializer_list<Node> notes, int stmdir = 2);
    StaffChain &chord(const std::vector<Node> &notes, int stmdir = 2);
    // Marks the last linked note as the end of its beam group.
    StaffChain &end_beam();

    Node head() const { return head_; }
    Node last() const { return last_; }

private:
    Node head_, last_;
};
