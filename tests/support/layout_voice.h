#pragma once
// A voice list written node by node, for tests of the layout records, the
// parameter lookup and the derived-node clean-up.
#include "model/node.h"

struct VoiceWriter {
    // Starts voice `voice`: ENDSYST (start of piece, start of page), VINFO
    // and, unless `printed` is false, a PRINT; records the head as the
    // voice's piece start and page start and raises voice_count.
    explicit VoiceWriter(int voice, bool printed = true);

    // Appends a node of `kind` (context 0 unless given) and returns it.
    Node add(int kind, int context = 0);
    // Appends a NOTE (ending its voice chord) and, unless stsize is -1, an
    // NTDATA with that staff size; returns the NOTE.
    Node note(int stsize = 50);
    // Appends an ENDSYST; `endpage` marks the end of a page.
    Node endsyst(bool endpage);
    // Appends the ENDSYST that ends the piece.
    Node finish();

    int voice;
    Node head;
    Node last;
};

// Forgets every voice (heads, page starts, voice_count); a test starts with
// a fresh pool and no piece.
void clear_voices();

// Appends a TPARAM with its TEXT nodes holding `text` after `after`;
// returns the TPARAM.
Node add_text_anno(VoiceWriter &w, const char *text, int context = 0);
