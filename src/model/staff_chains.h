#pragma once
// Staff print chains: the notes of one staff layer linked, during
// formatting, through the xpback/xpnext words of their NTDATA nodes, from a
// head that counts as the end of a chord. Also the end-of-voice questions
// the formatter asks.
#include <cstdint>

#include "model/fields.h"
#include "model/node.h"
#include "model/searches.h"

// Neighbours along the chain, and whether a note ends its staff chord (a
// node without NTDATA counts as an end, like the head).
inline Node chain_next(Node note)
{
    Node d = ntdata_of(note);
    return d ? xpnext(d) : NIL;
}
inline Node chain_prev(Node note)
{
    Node d = ntdata_of(note);
    return d ? xpback(d) : NIL;
}
inline bool ends_staff_chord(Node note)
{
    Node d = note ? ntdata_of(note) : NIL;
    return !d || xendscd(d);
}
inline int stem_dir_of(Node note)
{
    Node d = ntdata_of(note);
    return d ? int(xstmdir(d)) : 0;
}

// direction: 3 on the same staff, else the stem direction (1 or 2) the
// group continues with on the other staff of the part.
Node beam_next(Node note, int16_t *direction);
int16_t precedingLHRH(Node first, Node last, Node *print);
int16_t followingLHRH(Node first, Node last);
Node cddatptr(Node note);
Node stem_group_last(Node note, uint8_t *flags);
void insertstf(Node note, Node place);
void removestf(Node note);
int16_t startstf(Node node);
int16_t endstf(Node node);
int16_t endsyst_is_voice_start(Node node);
int16_t endvc(Node node);
int16_t endvcnotes(Node node);
