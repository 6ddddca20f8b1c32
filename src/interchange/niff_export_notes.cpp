// The objects of one staff chord of an export: a rest, or a stem with its
// beam, tremolo and tuplet and then each note with its ids, accidental,
// dots, articulations and ties; then slurs and the chord's annotations.
#include "interchange/niff_export.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "model/durations.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/kinds.h"
#include "model/part_names.h"
#include "model/searches.h"
#include "model/view_state.h"

namespace {

SHORT new_id()
{
    return niff_out.next_id++;
}

// The written value as a fraction of a whole: 1/2^(L-1), dotted 3/2^L,
// double-dotted 7/2^(L+1); a breve is 2/1.
RATIONAL written_duration(Node note)
{
    const int L = std::clamp<int>(xlgval(note), 0, 12);
    const int dots = std::min<int>(xdots(note), 2);
    static const int numerators[] = {1, 3, 7};
    int64_t num = numerators[dots], den = int64_t(1) << (L + dots);
    num *= 2;
    while (num % 2 == 0 && den % 2 == 0) {
        num /= 2;
        den /= 2;
    }
    return {SHORT(num), SHORT(std::min<int64_t>(den, INT16_MAX))};
}

void write_ids(Node note)
{
    const int16_t voice = int16_t(xvoice(note));
    if (voice >= voice_count)
        return;
    niff_need(NIFFIOtagPartID(SHORT(part_number(voice))), "NIFFIOtagPartID");
    Node vinfo = next(piece_start[voice]);
    char name[17] = {};
    std::memcpy(name, xpname_bytes(vinfo), 16);
    if (max_voice_number_in_part(name) > 0)
        niff_need(NIFFIOtagVoiceID(SHORT(voice_number_in_part(voice))), "NIFFIOtagVoiceID");
}

void export_niff_grace(Node note)
{
    if (xgrace(note)) {
        niff_need(NIFFIOtagSmallSize(), "NIFFIOtagSmallSize");
        if (!xnoslash(note))
            niff_need(NIFFIOtagSlashedStem(), "NIFFIOtagSlashedStem");
    } else if (xcue(note)) {
        niff_need(NIFFIOtagSmallSize(), "NIFFIOtagSmallSize");
    }
}

void write_tuplet(Node first);

void write_dots(Node note)
{
    for (unsigned i = 0; i < std::min(xdots(note), 2u); ++i)
        niff_need(NIFFIOchunkAugDot(), "NIFFIOchunkAugDot");
}

// A rest the formatter draws for whole measures stands for all the rests
// of those measures: it lasts them all, and its own value and dots are no
// part of what is drawn.
void write_rest(Node rest)
{
    Node d = ntdata_of(rest);
    const int restchar = d ? int(xrestchar(d)) : 0;
    BYTE shape = BYTE(std::min<int>(xlgval(rest) + 1, restVocalComma - 1));
    if (restchar == 1)
        shape = restWhole;
    else if (restchar == 2)
        shape = restMultHzBar;
    const bool measures = restchar == 1 || restchar == 2;
    niff_need(NIFFIOchunkRest(shape, 4, measures ? ticks_to_rational(durashn(rest, 0)) : written_duration(rest)),
              "NIFFIOchunkRest");
    if (restchar == 2) {
        Node cd = chord_cd(rest);
        niff_need(NIFFIOtagRestNumeral(SHORT(cd ? xrcmeas(cd) : 1)), "NIFFIOtagRestNumeral");
    }
    if (xhider(rest))
        niff_need(NIFFIOtagInvisible(), "NIFFIOtagInvisible");
    // A rest held to one side of the staff (a voice's uniform stems) tells
    // the side, as a stem does: a reader sorts the voices by it.
    if (Node d = ntdata_of(rest); d && xforced(d))
        niff_need(NIFFIOtagLogicalPlacement(0, xstmdir(d) == 2 ? logplaceVAbove : logplaceVBelow, 0),
                  "NIFFIOtagLogicalPlacement");
    write_ids(rest);
    export_niff_grace(rest);
    write_tuplet(rest);
    if (!measures)
        write_dots(rest);
}

using BeamKey = std::pair<uint32_t, int>;
BeamKey beam_key(Node note) { return {chord_last(note).ix, int(xvoice(note))}; }

// The beam group a voice's chord belongs to, walked along its beam from
// the first note of its stem side in the staff chord (another voice's
// notes may stand there first): each voice's chord on it, in order, is a
// chord of the group, rests left out (they carry no beam of their own).
void find_beam_group(const std::vector<Node> &staff_chord, Node first)
{
    Node from = first;
    for (Node n : staff_chord)
        if (xgrace(n) == xgrace(first) && stmdir(n) == stmdir(first)) {
            from = n;
            break;
        }
    std::vector<BeamKey> chords;
    std::vector<uint32_t> staff_chords; // the stems the page draws
    int16_t direction = 3;
    for (Node n = from; n && chords.size() < 1000; n = beam_next(n, &direction)) {
        if (!xrest(n) && std::find(chords.begin(), chords.end(), beam_key(n)) == chords.end())
            chords.push_back(beam_key(n));
        if (std::find(staff_chords.begin(), staff_chords.end(), chord_last(n).ix) == staff_chords.end())
            staff_chords.push_back(chord_last(n).ix);
    }
    // Voices sharing one stem are no beam.
    if (staff_chords.size() < 2 || std::find(chords.begin(), chords.end(), beam_key(first)) == chords.end())
        chords = {beam_key(first)};
    const SHORT id = chords.size() > 1 ? new_id() : SHORT(0);
    for (size_t i = 0; i < chords.size(); ++i)
        niff_out.beam_nodes[chords[i]] = {id, SHORT(chords.size()), i > 0, i + 1 < chords.size()};
}

const NiffExport::BeamNode &beam_node(const std::vector<Node> &staff_chord, Node first)
{
    if (!niff_out.beam_nodes.count(beam_key(first)))
        find_beam_group(staff_chord, first);
    return niff_out.beam_nodes[beam_key(first)];
}

// Beam parts of a beamed chord: as many as the note value has beams, on
// each side where the group goes on; the group's chords counted at its
// first, its id on each.
void write_beam(const NiffExport::BeamNode &beam, Node first)
{
    if (xgrace(first) || beam.count < 2)
        return;
    const BYTE parts = BYTE(std::max<int>(1, int(xlgval(first)) - 3));
    if (xtrembeam(first)) {
        niff_need(NIFFIOchunkTremolo(parts, 0), "NIFFIOchunkTremolo");
    } else {
        niff_need(NIFFIOchunkBeam(beam.left ? parts : 0, beam.right ? parts : 0), "NIFFIOchunkBeam");
    }
    niff_need(NIFFIOtagID(beam.id), "NIFFIOtagID");
    if (!beam.left)
        niff_need(NIFFIOtagNumberOfNodes(beam.count), "NIFFIOtagNumberOfNodes");
}

// The chords of the tuplet group that starts at first, as the formatter
// grouped them under one bracket: from the chord with the start mark to
// the one with the end mark, counting the chords that hold a note of the
// group (a grace chord between them is no part of it). 0 when the group
// has no end on the chain.
SHORT tuplet_chords(Node first)
{
    SHORT count = 0;
    for (Node n = first; n && count < 1000; n = chain_next(chord_last(n))) {
        bool member = false;
        for (Node m = n; m; m = chain_next(m)) {
            Node d = ntdata_of(m);
            member = member || (d && xtup_info(d));
            if (ends_staff_chord(m))
                break;
        }
        count = SHORT(count + member);
        Node cd = chord_cd(n);
        if (n != first && cd && xtup_end(cd))
            return count;
    }
    return 0;
}

void write_tuplet(Node first)
{
    const int voice = int(xvoice(first));
    if (xtupl(first) <= 1 || xtrembeam(first)) {
        // A grace chord inside a group leaves it open.
        if (!xgrace(first))
            niff_out.tuplet_left[voice] = 0;
        return;
    }
    niff_need(NIFFIOchunkTuplet(), "NIFFIOchunkTuplet");
    niff_need(NIFFIOtagTupletDesc({SHORT(xtupl(first)), 1}, {SHORT(xintimeof(first)), 4}, 0),
              "NIFFIOtagTupletDesc");
    SHORT &left = niff_out.tuplet_left[voice];
    Node cd = chord_cd(first);
    if (cd && xtup_start(cd)) {
        if (const SHORT count = tuplet_chords(first); count > 0) {
            niff_out.tuplet_id[voice] = new_id();
            left = count;
            niff_need(NIFFIOtagID(niff_out.tuplet_id[voice]), "NIFFIOtagID");
            niff_need(NIFFIOtagNumberOfNodes(count), "NIFFIOtagNumberOfNodes");
        }
    } else if (left > 0) {
        niff_need(NIFFIOtagID(niff_out.tuplet_id[voice]), "NIFFIOtagID");
    }
    // A tuplet chord outside any closed group keeps its ratio without an id.
    if (left > 0)
        --left;
}

// A voice's chord of notes: its own stem, on the side the page draws it.
void write_stem(const std::vector<Node> &notes, const std::vector<Node> &staff_chord)
{
    Node first = notes.front();
    niff_need(NIFFIOchunkStem(), "NIFFIOchunkStem");
    if (xgrace(first))
        niff_need(NIFFIOtagGraceNote({0, 1}), "NIFFIOtagGraceNote");
    export_niff_grace(first);
    niff_need(NIFFIOtagLogicalPlacement(0, stmdir(first) == 2 ? logplaceVAbove : logplaceVBelow, 0),
              "NIFFIOtagLogicalPlacement");
    if (xlgval(first) <= 1)
        niff_need(NIFFIOtagHeight(0), "NIFFIOtagHeight");
    // A chord off the chain (a value the page does not draw) has no beam.
    const NiffExport::BeamNode beam = chain_prev(first) ? beam_node(staff_chord, first) : NiffExport::BeamNode{};
    if ((xgrace(first) || beam.count < 2) && xlgval(first) >= 4 && !xtrembeam(first))
        niff_need(NIFFIOtagNumberOfFlags(BYTE(xlgval(first) - 3)), "NIFFIOtagNumberOfFlags");
    write_beam(beam, first);
    if (xtremolo(first))
        niff_need(NIFFIOchunkTremolo(BYTE(xtremolo(first)), 0), "NIFFIOchunkTremolo");
    write_tuplet(first);
}

void write_ties(Node note)
{
    const std::pair<int, int> at{int(xvoice(note)), int(xmod7(note))};
    if (auto t = niff_out.tie_to.find(at); t != niff_out.tie_to.end()) {
        niff_need(NIFFIOchunkTie(), "NIFFIOchunkTie");
        niff_need(NIFFIOtagID(t->second), "NIFFIOtagID");
        niff_out.tie_to.erase(t);
    }
    if (xtie(note)) {
        const SHORT id = new_id();
        niff_need(NIFFIOchunkTie(), "NIFFIOchunkTie");
        niff_need(NIFFIOtagID(id), "NIFFIOtagID");
        niff_need(NIFFIOtagNumberOfNodes(2), "NIFFIOtagNumberOfNodes");
        niff_out.tie_to[at] = id;
    }
}

void write_note(Node note)
{
    // The formatter keeps the clef in force with each staff chord.
    Node cd = chord_cd(note);
    Node clef = cd ? NIL : find_object(CLEF, note);
    const int clef_code = cd ? int(xcdclef(cd)) : clef ? int(xclef(clef)) : 0;
    const int step = int(xmod7(note)) - clefmod7(clef_code, note) + 5;
    niff_need(NIFFIOchunkNotehead(BYTE(std::min<int>(xlgval(note) + 1, noteshapeFilled)),
                                  SIGNEDBYTE(std::clamp(step, -128, 127)), written_duration(note)),
              "NIFFIOchunkNotehead");
    write_ids(note);
    export_niff_grace(note);
    if (xaccplot(note) && xacc(note) >= 1 && xacc(note) <= 5)
        niff_need(NIFFIOchunkAccidental(BYTE(xacc(note))), "NIFFIOchunkAccidental");
    write_dots(note);
    if (xstacc(note))
        niff_need(NIFFIOchunkArticulation(artStaccato), "NIFFIOchunkArticulation");
    if (xmarc(note))
        niff_need(NIFFIOchunkArticulation(artLightAccent), "NIFFIOchunkArticulation");
    if (xaccent(note) == 1 || xaccent(note) == 2)
        niff_need(NIFFIOchunkArticulation(SHORT(3 - xaccent(note))), "NIFFIOchunkArticulation");
    if (xferm(note))
        niff_need(NIFFIOchunkArticulation(artFermata), "NIFFIOchunkArticulation");
    write_ties(note);
}

// A slur runs from a note with the slur flag to the next note of its voice
// without it.
void write_slur(const std::vector<Node> &chord)
{
    const int voice = int(xvoice(chord.front()));
    bool slurred = false;
    for (Node n : chord)
        slurred = slurred || xslur(n);
    auto open = niff_out.slur_id.find(voice);
    if (open != niff_out.slur_id.end() && open->second < 0) {
        // A slur carried over from the previous system starts this one.
        open->second = SHORT(-open->second - 1);
        niff_need(NIFFIOchunkSlur(), "NIFFIOchunkSlur");
        niff_need(NIFFIOtagID(open->second), "NIFFIOtagID");
        niff_need(NIFFIOtagMultiNodeStartOfSyst(), "NIFFIOtagMultiNodeStartOfSyst");
    }
    if (open != niff_out.slur_id.end() && !slurred) {
        niff_need(NIFFIOchunkSlur(), "NIFFIOchunkSlur");
        niff_need(NIFFIOtagID(open->second), "NIFFIOtagID");
        niff_out.slur_id.erase(open);
    } else if (open == niff_out.slur_id.end() && slurred) {
        const SHORT id = new_id();
        niff_need(NIFFIOchunkSlur(), "NIFFIOchunkSlur");
        niff_need(NIFFIOtagID(id), "NIFFIOtagID");
        niff_need(NIFFIOtagNumberOfNodes(2), "NIFFIOtagNumberOfNodes");
        niff_out.slur_id[voice] = id;
    }
}

} // namespace

void export_niff_chord(const std::vector<Node> &chord)
{
    // Every voice's chord goes out whatever the others hold: a rest of one
    // voice, drawn first in the staff chord, hides no note of another.
    std::map<int, std::vector<Node>> voices;
    for (Node n : chord)
        voices[int(xvoice(n))].push_back(n);
    for (const auto &[voice, notes] : voices) {
        niff_out.staff_voices.insert(voice);
        if (xrest(notes.front())) {
            write_rest(notes.front());
        } else {
            write_stem(notes, chord);
            for (Node n : notes)
                write_note(n);
        }
        write_slur(notes);
        for (Node n : notes)
            export_niff_hairpin_end(n);
        for (Node n : notes)
            export_niff_annotations(n);
    }
}

void export_niff_slur_break()
{
    for (auto &[voice, id] : niff_out.slur_id) {
        if (id < 0 || !niff_out.staff_voices.count(voice))
            continue;
        niff_need(NIFFIOchunkSlur(), "NIFFIOchunkSlur");
        niff_need(NIFFIOtagID(id), "NIFFIOtagID");
        niff_need(NIFFIOtagMultiNodeEndOfSyst(), "NIFFIOtagMultiNodeEndOfSyst");
        // Negative until the voice's next system writes its start piece.
        id = SHORT(-id - 1);
    }
    niff_out.staff_voices.clear();
}
