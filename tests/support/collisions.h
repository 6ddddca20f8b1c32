#pragma once
// Finds where the shown page's music elements run into each other or off
// their system, as a reader of the printed page would see it. Each element
// of the list becomes ink boxes (a character its glyph's tight box, a line
// its stroke, a beam its slanted band, a curve its sampled stroke), and on
// every staff these pairs must keep apart:
//
//   - heads, stems, flags and rests of different chords;
//   - an accidental and anything but the accidentals of its own chord;
//   - a dot and any head, stem, flag, accidental, beam or rest;
//   - a beam and any head, accidental, dot or rest;
//   - a tie and any head, dot or accidental; a slur and the heads it
//     passes over, any accidental and any dot;
//   - a tuplet number and any head, stem, flag, beam, accidental or dot;
//   - on different staves, heads, accidentals, stems, flags, beams and
//     ledger lines of one and heads, accidentals and staff lines of the
//     other, and a beam of one and any of those (beams and stems too) of
//     the other;
//   - a text annotation and any ink of another staff (on its own staff a
//     text answers to its own rules).
//
// Besides, no element but a text may stand right of its system's right
// end, and none off the page. Each fault is one line naming both elements (as the
// element dump shows them); an empty list means none.
#include <string>
#include <vector>

std::vector<std::string> collision_faults();
