// Note-head y of every chained note: from the staff step and the clef on a
// normal staff, from the string on a tablature staff, from the pitch on a
// piano-tablature staff. Each chord also records the clef in force and each
// note its staff type and size, for the passes after this one.
#include <algorithm>
#include <vector>

#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/chord_drawing.h"
#include "engine/format_page.h"
#include "midi/midi_services.h"
#include "model/chords.h"
#include "model/in_force.h"
#include "model/report_error.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"

namespace {

// The parameter giving each clef type's offset in staff steps.
constexpr int16_t CLEF_OFFSET_PARAM[] = {
    PARAM_WHOLE_STEP_OFFSET_TREBLE,   PARAM_WHOLE_STEP_OFFSET_BASS,        PARAM_WHOLE_STEP_OFFSET_ALTO,
    PARAM_WHOLE_STEP_OFFSET_TENOR,    PARAM_WHOLE_STEP_OFFSET_SOPRANO,     PARAM_WHOLE_STEP_OFFSET_OCTAVE,
    PARAM_WHOLE_STEP_OFFSET_BARITONE_CLEF, PARAM_WHOLE_STEP_OFFSET_SINGLE, PARAM_WHOLE_STEP_OFFSET_DUAL,
    PARAM_WHOLE_STEP_OFFSET_CYMBAL,   PARAM_WHOLE_STEP_OFFSET_MEZZO,       PARAM_WHOLE_STEP_OFFSET_BARITONE_C};

// Highest string number; it also sizes the used table and is the last resort when no string fits.
constexpr int TAB_STRINGS = 7;
// One past the real strings, so a rest never takes a string from a note.
constexpr int REST_STRING = 8;

bool tablature(int type) { return type == 1 || type == 2; }

} // namespace

// An unknown clef type is reported and then treated as type 0, the first table entry.
int16_t clefmod7(int clef_type, Node node)
{
    int16_t pindex = CLEF_OFFSET_PARAM[0];
    if (clef_type >= 0 && clef_type < int(std::size(CLEF_OFFSET_PARAM)))
        pindex = CLEF_OFFSET_PARAM[clef_type];
    else
        report_error(4, "Unknown clef type for clefmod7 in xhdy.");
    return xval_int(pindex, node, nullptr);
}

// The offset counts half spaces and is subtracted. Multiplying before halving keeps odd steps:
// offset 3 with space 25 gives -37. A staff number outside the table falls back to a space of 50.
int16_t clef_yoffset(int clef_type, Node node, int16_t staff)
{
    int32_t space = staff >= 0 && staff < MAX_STAVES ? staff_data[staff].yspace : 50;
    return int16_t(-(int32_t(clefmod7(clef_type, node)) * space) / 2);
}

// Two steps make one space: step 3 with space 50 and base 1000 gives 1075.
int16_t staff_step_y(Node, int16_t, int step, int16_t base, int16_t space)
{
    return int16_t(step * space / 2 + base);
}

// Higher string numbers lie lower. With six lines, space 60 and base 0, string 1 is at 150 and
// string 6 at -150.
int16_t tab_string_y(Node, int16_t staff, int16_t base, int16_t space, int string)
{
    return int16_t(base + (staff_data[staff].nlines / 2 - string) * space + space / 2);
}

// Gives each member a string in order of claim: first the strings the notes ask for, then a string
// shared with an equal pitch, then the first free string that can sound the note.
void tab_ypositions(Node first, Node last, int16_t staff)
{
    // Members from last back to first.
    std::vector<Node> members;
    for (Node n = last; n; n = chain_prev(n)) {
        members.push_back(n);
        if (n == first || startstf(n))
            break;
    }
    // The clamp keeps every string tried below within the used table, whatever line count the
    // staff has.
    int top = std::clamp<int>(staff_data[staff].nlines, 1, TAB_STRINGS);
    // A smaller fret on string 1 means that string is tuned higher. With open pitches 64 and 40,
    // key 67 gives frets 3 and 27, so the search starts at string 1 and tries the smaller frets
    // first.
    bool upward = tab_string_offset(first, 1) < tab_string_offset(first, top);
    bool used[TAB_STRINGS + 1] = {};
    std::vector<bool> done(members.size());

    // Requests are settled before any free choice, so a note without one cannot take a string that
    // a later member asks for. If two members ask for the same string, the first one met keeps it
    // and the other goes on to the second pass.
    for (size_t i = 0; i < members.size(); ++i) {
        int s = int(xstring(members[i]));
        if (s >= 1 && s <= TAB_STRINGS && !used[s]) {
            set_xtabstr(ntdata_of(members[i]), uint32_t(s));
            used[s] = true;
            done[i] = true;
        }
    }
    for (size_t i = 0; i < members.size(); ++i) {
        if (done[i])
            continue;
        Node n = members[i];
        Node d = ntdata_of(n);
        done[i] = true;
        if (xrest(n)) {
            set_xtabstr(d, REST_STRING);
            continue;
        }
        // The same pitch in another voice or on the other stem side shares
        // its string.
        bool shared = false;
        for (size_t j = 0; j < members.size() && !shared; ++j) {
            Node m = members[j];
            // Only members already done have a string worth copying.
            if (j == i || !done[j] || xrest(m) || xpitch(m) != xpitch(n))
                continue;
            // Equal pitches in the same voice and stem direction do not share, so a unison within
            // one voice looks for a second string.
            if (xvoice(m) != xvoice(n) || stmdir(m) != stmdir(n)) {
                set_xtabstr(d, xtabstr(ntdata_of(m)));
                shared = true;
            }
        }
        if (shared)
            continue;
        // Stays the choice when each string up to top is taken or tuned above the note.
        int chosen = TAB_STRINGS;
        for (int k = 0; k < top; ++k) {
            int s = upward ? 1 + k : top - k;
            if (!used[s] && tab_string_offset(n, s) >= 0) {
                chosen = s;
                break;
            }
        }
        set_xtabstr(d, uint32_t(chosen));
        used[chosen] = true;
    }
}

// Walks every layer chord by chord, settling clef and strings before the heads that depend on
// them. Returns 0 as soon as the poll reports an interruption, leaving later chords untouched.
int16_t compute_xhdy()
{
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k) {
        const SDATA &sd = staff_data[k];
        int16_t base = sd.ymid, space = sd.yspace, type = sd.stype;
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer) {
            Node start = chain_first(k, layer);
            if (!start)
                continue;
            // Looked up once per chain; after that the clef is carried along and replaced at each
            // change.
            Node clef = find_object(CLEF, start);
            for (Node first = start; first;) {
                if (format_poll())
                    return 0;
                Node last = chord_last(first);
                Node after = chain_next(last);
                // Done before the heads are placed, so a change counts for this chord as well as
                // those after it.
                if (Node change = search_staff_chord(CLEF, first, last, ANY_VOICE))
                    clef = change;
                for (Node n = first; n; n = n == last ? NIL : chain_next(n))
                    set_xtabtyp(ntdata_of(n), uint32_t(type));
                if (tablature(type))
                    tab_ypositions(first, last, k);
                // With no clef found, type 0 is used.
                int clef_type = clef ? int(xclef(clef)) : 0;
                if (Node cd = chord_cd(last))
                    set_xcdclef(cd, uint32_t(clef_type));
                for (Node n = first; n; n = n == last ? NIL : chain_next(n)) {
                    Node d = ntdata_of(n);
                    set_xstsize(d, uint32_t(space) & 0xff);
                    if (tablature(type)) {
                        // Reads the string that tab_ypositions has just stored; rests come through
                        // here too, with string 8.
                        set_xhdy(d, tab_string_y(n, k, base, space, int(xtabstr(d))));
                    } else if (type == PIANO_TAB_STAFF) {
                        int key = nearest_semitone(int16_t(xpitch(n)));
                        set_xhdy(d, int16_t(pitch_to_staff_y(key, k) - space / 2));
                    } else if (!xrest(n)) {
                        // Step 4 with space 50 and base 1000 gives 1100, and a clef offset of 2
                        // brings it down to 1050. A rest on a normal staff keeps the xhdy it had.
                        set_xhdy(d, int16_t(staff_step_y(n, k, int(xmod7(n)), base, space) +
                                            clef_yoffset(clef_type, n, k)));
                    }
                }
                first = after;
            }
        }
    }
    return 1;
}
