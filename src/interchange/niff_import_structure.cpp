// Import callbacks for the file's frame: the form, units, string table,
// parts, pages, systems and staves, and the ids every chunk may carry.
#include "interchange/niff_import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "documents/piece_lifecycle.h"
#include "engine/system_drawing.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "model/voice_edits.h"
#include "toolbox/files.h"

NiffImport niff_state;
char imported_part_names[NIFF_PART_NAMES][200];

namespace {

NiffImport &S = niff_state;

RIFFIOSuccess ok_chunk(NIFFIOChunkContext *) { return RIFFIO_OK; }
RIFFIOSuccess ok_tag(NIFFIOTagContext *) { return RIFFIO_OK; }

// Bytes the chunk's data may really hold: never more than the file has.
int32_t chunk_bytes(NIFFIOChunkContext *ctx)
{
    int32_t eof = 0;
    if (niff_file_ref < 0 || GetEOF(niff_file_ref, &eof) != noErr)
        eof = 0;
    const int64_t size = ctx->pchunk->sizeData;
    return int32_t(std::min<int64_t>(size, eof));
}

// The chunk's data, NUL-ended, in a new block; null when none could be had.
char *read_chunk_data(NIFFIOChunkContext *ctx, int32_t *size)
{
    *size = 0;
    const int32_t want = chunk_bytes(ctx);
    if (want <= 0 || !NIFFIOChunkSeekData(ctx->pnf, ctx->pchunk))
        return nullptr;
    char *data = new (std::nothrow) char[size_t(want) + 1];
    if (!data)
        return nullptr;
    const int32_t got = NIFFIORead(ctx->pnf, data, want);
    *size = std::max(got, 0);
    data[*size] = '\0';
    return data;
}

RIFFIOSuccess form_start(NIFFIOChunkContext *)
{
    S.strings_size = 0;
    voice_count = 1;
    Node keysig = new_unnamed_part(0, 2);
    S.last[0] = keysig; // the first clef and key chunks reuse the voice's own
    S.keysig[0] = keysig;
    S.clef_code[0] = int16_t(xclef(back(keysig)));
    S.staff_printed[0] = 0;
    return RIFFIO_OK;
}

RIFFIOSuccess form_end(NIFFIOChunkContext *) { return RIFFIO_OK; }

RIFFIOSuccess string_table(NIFFIOChunkContext *ctx)
{
    delete[] S.strings;
    S.strings = read_chunk_data(ctx, &S.strings_size);
    if (!S.strings)
        S.strings_size = 0;
    niff_trace(-1, " %d bytes", int(S.strings_size));
    return RIFFIO_OK;
}

RIFFIOSuccess eps_graphic(NIFFIOChunkContext *ctx)
{
    int32_t size = 0;
    char *data = read_chunk_data(ctx, &size);
    if (data && !S.rhombic_breve) {
        const char *key = "RhomBreve";
        if (std::search(data, data + size, key, key + 9) != data + size) {
            S.rhombic_breve = true;
            S.staff_size = 80;
            S.custom_graphic_base = S.epsg_count;
        }
    }
    delete[] data;
    ++S.epsg_count;
    return RIFFIO_OK;
}

RIFFIOSuccess niff_info(NIFFIOChunkContext *, niffNiffInfo *p)
{
    // A unit of zero length would divide by zero: the default stays.
    if (p->absoluteUnits == 0) {
        niff_trace(-1, " absoluteUnits=0 ignored");
        return RIFFIO_OK;
    }
    switch (p->standardUnits) {
    case unitsInches: S.unit_factor = 1440.0 / p->absoluteUnits; break;
    case unitsCentimeters: S.unit_factor = (1440.0 / 2.54) / p->absoluteUnits; break;
    case unitsPoints: S.unit_factor = 20.0 / p->absoluteUnits; break;
    default: S.unit_factor = 1.0;
    }
    niff_trace(-1, " units=%d/%d", int(p->standardUnits), int(p->absoluteUnits));
    return RIFFIO_OK;
}

RIFFIOSuccess part_end(NIFFIOChunkContext *, niffPart *p)
{
    if (p->partID >= 0 && p->partID < NIFF_PART_IDS) {
        S.part_offset[p->partID] = p->name;
        S.part_staves[p->partID] = p->numberOfStaves;
    } else
        niff_trace(-1, " partID=%d ignored", int(p->partID));
    return RIFFIO_OK;
}

RIFFIOSuccess staff_grouping(NIFFIOChunkContext *, niffStaffGrouping *p)
{
    niff_trace(-1, " grouping %d staves %d-%d", int(p->groupingType), int(p->firstStaff), int(p->lastStaff));
    const int first = std::clamp<int>(p->firstStaff, 0, MAX_VOICES - 1);
    const int last = std::clamp<int>(p->lastStaff, first, MAX_VOICES - 1);
    if (p->groupingType == stgrpBracket) {
        for (int k = first; k <= last; ++k)
            S.group_bracket[k] = k < last ? 0 : 1;
    } else if (p->groupingType == stgrpBrace) {
        for (int k = first; k < last; ++k)
            S.group_brace[k] = 1;
    } else {
        return RIFFIO_OK; // a plain line joining staves has no mark of its own here
    }
    S.grouped = true;
    return RIFFIO_OK;
}

// The first system's staves take the brackets and braces the file groups
// them with; later systems keep them as system starts do.
void apply_groupings(int16_t v)
{
    if (!S.grouped || S.systems_read > 1)
        return;
    Node print = findnext_until(PRINT, piece_start[v], 0, 0);
    if (!print || !xstartpiece(piece_start[v]))
        return;
    const int k = std::clamp(S.staff, 0, MAX_VOICES - 1);
    set_xfirst_bracket(print, S.group_bracket[k]);
    set_xfirst_brace(print, S.group_brace[k]);
}

RIFFIOSuccess setup_end(NIFFIOChunkContext *)
{
    for (int id = 0; id < NIFF_PART_NAMES; ++id) {
        const int32_t at = S.part_offset[id];
        if (at < 0 || at >= S.strings_size)
            continue;
        char name[200];
        const size_t length = strnlen(S.strings + at, size_t(S.strings_size - at));
        const size_t n = std::min(length, sizeof name - 1);
        std::memcpy(name, S.strings + at, n);
        name[n] = '\0';
        if (!legal_part_name(name))
            continue;
        name[std::min<size_t>(n, 16)] = '\0';
        // A name an earlier part has gets a letter: Violin, Violina, Violinb.
        for (char letter = 'a';; ++letter) {
            bool taken = false;
            for (int other = 0; other < id; ++other)
                taken = taken || std::strcmp(imported_part_names[other], name) == 0;
            if (!taken || letter > 'z')
                break;
            const size_t at_letter = std::min<size_t>(std::strlen(name), 15);
            name[at_letter] = letter;
            name[at_letter + 1] = '\0';
        }
        std::strcpy(imported_part_names[id], name);
    }
    return RIFFIO_OK;
}

RIFFIOSuccess niff_page_start(NIFFIOChunkContext *)
{
    ++S.page;
    S.system = 0;
    S.page_begun = true;
    return RIFFIO_OK;
}

RIFFIOSuccess staff_start(NIFFIOChunkContext *ctx);
RIFFIOSuccess staff_end(NIFFIOChunkContext *ctx);

// A system holds staves, never another system: a system list inside one is
// a staff whose list type was damaged. Read as a system it would close the
// voices' system in the middle and leave the staves after it without one,
// so it is read as the staff it stands for.
bool system_stands_for_staff() { return S.open_systems > 1; }

RIFFIOSuccess system_start(NIFFIOChunkContext *ctx)
{
    ++S.open_systems;
    if (system_stands_for_staff()) {
        if (!S.reported_system_in_system)
            report_error(2, "This NIFF file has a system inside a system (page %d system %d); Vorn read it as "
                            "a staff.",
                         int(S.page), int(S.system));
        S.reported_system_in_system = true;
        return staff_start(ctx);
    }
    for (int16_t v = 0; v < voice_count; ++v) {
        if (!S.has_staff[v] || kind(S.last[v]) == ENDSYST)
            continue;
        S.last[v] = niff_new_system_start(S.page_begun, S.last[v]);
        S.print[v] = NIL;
    }
    for (bool &b : S.system_staff)
        b = false;
    S.page_begun = false;
    S.staff = 0;
    ++S.system;
    ++S.systems_read;
    S.previous_staff_last_bar = NIL;
    S.previous_staff = -1;
    S.system_start_time = -1;
    return RIFFIO_OK;
}

// The ENDSYST that starts the system node lies in.
Node system_start_of(Node node)
{
    for (Node n = node; n; n = back(n))
        if (kind(n) == ENDSYST)
            return n;
    return NIL;
}

bool has_kind(Node first, Node last, int wanted)
{
    for (Node n = first; n; n = next(n)) {
        if (kind(n) == wanted)
            return true;
        if (n == last)
            break;
    }
    return false;
}

bool has_bar(Node first, Node last) { return has_kind(first, last, BAR); }

// Voice v takes the measures of the system's last staff as rests, so that
// its later systems stay in line with the others; its own clef stays in
// force. A voice with no staff in this system (hidden) is on no staff
// there: a system takes the PRINT in force at its start from the end of
// the system before, so the PRINT that hides the voice goes in front of
// this system's ENDSYST. A voice with music before whose staff came but
// brought no measure keeps that staff; one with none yet is left to go
// with the voices without notes.
void fill_staff_with_rests(int16_t v, int16_t from, Node from_start, bool hidden)
{
    Node end = S.last[v];
    if (hidden) {
        Node hide = newOrlan(PRINT, current_context);
        set_xsstaff(hide, -1);
        set_xprintdir(hide, 3);
        set_xslines(hide, 5);
        set_xstaffsize(hide, S.staff_size);
        insertvc(hide, back(system_start_of(end)));
        S.print[v] = NIL;
        S.staff_printed[v] = -1;
    }
    Node last = copy_voice_structure(from, next(from_start), next(S.last[from]), v, end, 0, "voice", 0);
    for (Node n = next(end); n; n = next(n)) {
        if (kind(n) == CLEF)
            set_xclef(n, uint8_t(S.clef_code[v]));
        if (n == last)
            break;
    }
    S.last[v] = last;
    S.measure_start[v] = S.measure_start[from];
}

RIFFIOSuccess system_end(NIFFIOChunkContext *ctx)
{
    const bool stand_in = system_stands_for_staff();
    S.open_systems = std::max(S.open_systems - 1, 0);
    if (stand_in)
        return staff_end(ctx);
    // The last staff of the system that brought measures lends them.
    int16_t from = int16_t(std::min(S.previous_staff, MAX_VOICES - 1));
    Node from_start = NIL;
    for (; from >= 0; --from) {
        from_start = S.system_staff[from] ? system_start_of(S.last[from]) : NIL;
        if (from_start && has_bar(from_start, S.last[from]))
            break;
    }
    if (from < 0)
        return RIFFIO_OK;
    for (int16_t v = 0; v < voice_count; ++v) {
        if (v == from || !S.has_staff[v])
            continue;
        if (!S.system_staff[v] && kind(S.last[v]) == ENDSYST)
            fill_staff_with_rests(v, from, from_start, true);
        else if (Node start = system_start_of(S.last[v]); S.system_staff[v] && start && !has_bar(start, S.last[v]) &&
                 !has_kind(start, S.last[v], NOTE) && has_kind(piece_start[v], start, NOTE))
            fill_staff_with_rests(v, from, from_start, false);
    }
    return RIFFIO_OK;
}

void name_voice(Node vinfo, const char *name)
{
    uint8_t *bytes = xpname_bytes(vinfo);
    std::memset(bytes, 0, xpname_count);
    std::memcpy(bytes, name, std::min(std::strlen(name), size_t(xpname_count)));
}

// Voice v, new in a system after the first, takes the previous voice's
// systems before this one as rests on no staff, so that its later systems
// line up with the others; its staff shows from this system on, with the
// clef a new voice starts with unless the file gives another.
void copy_earlier_systems(int16_t v, Node from_start)
{
    const int16_t from = int16_t(v - 1);
    Node head = copyOrlan(piece_start[from]);
    piece_start[v] = head;
    Node end = newOrlan(ENDSYST, 1);
    set_xendpage(end, 1);
    set_xendpiece(end, 1);
    insertvc(end, head);
    char name[24];
    std::snprintf(name, sizeof name, "%s%hd", "Part", int16_t(v + 1));
    Node last = copy_voice_structure(from, next(piece_start[from]), next(from_start), v, head, 1, name, 0);
    const uint8_t own_clef = 1; // the bass clef new_unnamed_part gives every voice but the first
    S.keysig[v] = NIL;
    S.time_top[v] = S.time_bottom[v] = 0;
    for (Node n = next(head); n && n != end; n = next(n)) {
        switch (kind(n)) {
        case CLEF:
            set_xclef(n, own_clef);
            set_xsmallclef(n, 0);
            break;
        case KEYSIG:
            S.keysig[v] = n;
            S.keyed[v] = S.keyed[v] || xkeycnt(n) != 0;
            break;
        case TIMESIG:
            S.time_top[v] = xbpm(n);
            S.time_bottom[v] = xbeat(n);
            break;
        default: break;
        }
    }
    S.last[v] = last;
    S.clef_code[v] = own_clef;
    S.staff_printed[v] = -1;
}

void new_voice(int16_t v)
{
    // The previous voice has had its staff in this system already.
    Node from_start = v > 0 ? system_start_of(S.last[v - 1]) : NIL;
    if (from_start && from_start != piece_start[v - 1]) {
        copy_earlier_systems(v, from_start);
    } else {
        Node keysig = new_unnamed_part(v, 2);
        S.last[v] = keysig;
        S.keysig[v] = keysig;
        S.clef_code[v] = int16_t(xclef(back(keysig)));
        S.staff_printed[v] = v;
    }
    S.print[v] = NIL;
    // A staff that comes before any measure start of its system (a damaged
    // file) starts where the staff above stands.
    S.measure_start[v] = S.system_start_time >= 0 ? S.system_start_time : v > 0 ? S.measure_start[v - 1] : 0;
}

RIFFIOSuccess staff_start(NIFFIOChunkContext *)
{
    const int16_t v = int16_t(std::min(S.staff, MAX_VOICES - 1));
    while (voice_count <= v) {
        new_voice(voice_count);
        ++voice_count;
    }
    S.has_staff[v] = true;
    S.system_staff[v] = true;
    apply_groupings(v);
    S.staff_part[v] = -1;
    S.bar = 1;
    S.mixed_directions = false;
    S.staff_sliced = false;
    S.event_slice = false;
    S.notes_in_measure = false;
    S.last_note_slice[v] = -1;
    S.chord_unsettled = false;
    // Positions run on from the staff's start, measure by measure.
    S.measure_x = 0;
    // A staff whose voice has no key with accidentals yet starts in C, so
    // that each system of the voice has its key signature.
    if (!S.keyed[v])
        niff_apply_key(0);
    return RIFFIO_OK;
}

RIFFIOSuccess staff_end(NIFFIOChunkContext *)
{
    niff_place_hairpins();
    // No slice follows in this staff to settle its last chord.
    niff_settle_chord();
    const int16_t v = niff_voice();
    if (S.event_slice)
        niff_new_measure(niff_event_time(v), NIL);
    S.event_slice = false;
    S.previous_staff = v;
    S.previous_staff_bars = S.bar;
    S.open_slur_up = S.open_slur_down = -1;
    ++S.staff;
    return RIFFIO_OK;
}

// Staff header tags.
RIFFIOSuccess staff_height(NIFFIOTagContext *, SHORT *height)
{
    const int32_t h = niff_page_units(*height) / 4;
    if (h < 10 || h > 120) {
        niff_trace(-1, " staff height %d ignored", int(h));
        return RIFFIO_OK;
    }
    if (h > S.largest_staff) {
        S.largest_staff = h;
        S.resize_factor = resize_standard_staff ? (S.rhombic_breve ? 80.0 : 50.0) / h : 1.0;
    }
    const int16_t size = resize_standard_staff ? (S.rhombic_breve ? 80 : 50) : int16_t((h + 5) / 10 * 10);
    S.staff_size = size;
    const int16_t v = niff_voice();
    for (Node n = S.last[v]; n; n = back(n))
        if (kind(n) == PRINT) {
            set_xstaffsize(n, size);
            break;
        }
    return RIFFIO_OK;
}

RIFFIOSuccess staff_width(NIFFIOTagContext *, SHORT *width)
{
    S.widest_staff = std::max(S.widest_staff, niff_page_units(*width));
    return RIFFIO_OK;
}

RIFFIOSuccess page_width(NIFFIOTagContext *, SHORT *width)
{
    S.page_width = niff_page_units(*width);
    return RIFFIO_OK;
}

RIFFIOSuccess page_height(NIFFIOTagContext *, SHORT *height)
{
    S.page_height = niff_page_units(*height);
    return RIFFIO_OK;
}

RIFFIOSuccess staff_placement(NIFFIOTagContext *, niffAbsPlacement *p)
{
    S.lowest_staff = std::max(S.lowest_staff, niff_page_units(p->vertical));
    return RIFFIO_OK;
}

RIFFIOSuccess staff_lines(NIFFIOTagContext *, BYTE *lines)
{
    if (*lines > 12)
        return RIFFIO_OK;
    for (Node n = S.last[niff_voice()]; n; n = back(n))
        if (kind(n) == PRINT) {
            set_xslines(n, *lines);
            break;
        }
    return RIFFIO_OK;
}

// The staves of a part written on several stand joined by a brace, from
// its first staff down to its last, as a piano's two staves do: each staff
// of the part but the last carries the brace of its system, and the
// voice's first PRINT keeps the part's staff count and its place in it.
void join_part_staves(int16_t v, int32_t id)
{
    if (S.staff_part[v] >= 0 || id < 0 || id >= NIFF_PART_IDS)
        return;
    S.staff_part[v] = id;
    const int32_t staves = S.part_staves[id];
    if (staves < 2)
        return;
    int32_t index = 0;
    for (int16_t u = 0; u < v; ++u)
        index += S.system_staff[u] && S.staff_part[u] == id ? 1 : 0;
    const bool brace = index + 1 < staves;
    Node start = system_start_of(S.last[v]);
    if (!start)
        return;
    if (Node print = findnext_until(PRINT, piece_start[v], 0, 0); print && xstartpiece(start)) {
        set_xpartstaff(print, uint32_t(std::min(index, staves - 1)));
        set_xpartstaves(print, uint32_t(staves));
        set_xfirst_brace(print, brace ? 1 : 0);
    }
    if (!xstartpiece(start))
        set_xbrace(start, brace ? 1 : 0);
}

RIFFIOSuccess part_id(NIFFIOTagContext *, SHORT *id)
{
    S.part_id = *id;
    join_part_staves(niff_voice(), *id);
    if (*id >= 0 && *id < NIFF_PART_NAMES && imported_part_names[*id][0]) {
        const int16_t v = niff_voice();
        const char *name = imported_part_names[*id];
        // Only named here: the voices of every part are numbered once the
        // import has split them (a part's first voice is its voice 0).
        if (!voice_in_part(v, name))
            name_voice(next(piece_start[v]), name);
    }
    return RIFFIO_OK;
}

RIFFIOSuccess voice_id(NIFFIOTagContext *, SHORT *id)
{
    S.voice_id = *id;
    return RIFFIO_OK;
}

RIFFIOSuccess chunk_id(NIFFIOTagContext *, SHORT *id)
{
    S.chunk_id = *id;
    return RIFFIO_OK;
}

} // namespace

Node niff_new_system_start(bool page, Node after)
{
    // A file groups the staves of the piece as a whole: every later system
    // keeps the first system's brackets, so a piece without one gets none
    // on its later systems either.
    int16_t bracket = 0, brace = 0;
    get_bracket(after, &bracket, &brace);
    Node end = newOrlan(ENDSYST, 1);
    set_xendpage(end, page ? 1 : 0);
    set_xbracket(end, uint32_t(bracket));
    set_xbrace(end, uint32_t(brace));
    insertvc(end, after);
    return end;
}

int16_t niff_voice()
{
    const int16_t v = int16_t(std::clamp(S.staff, 0, MAX_VOICES - 1));
    if (v < voice_count)
        return v;
    // Notation after the last staff of a system, or between systems, has no
    // voice of its own: it stays with the staff before. Once per import: a
    // file can do this in every system.
    if (!S.reported_outside_staff)
        report_error(2, "This NIFF file has notation outside its staves (page %d system %d); Vorn put it on "
                        "the staff before.",
                     int(S.page), int(S.system));
    S.reported_outside_staff = true;
    return int16_t(std::max<int>(voice_count - 1, 0));
}

Node niff_last_note()
{
    for (Node n = S.last[niff_voice()]; n; n = back(n)) {
        if (kind(n) == NOTE)
            return n;
        if (kind(n) == ENDSYST)
            break;
    }
    return NIL;
}

void niff_append(Node node)
{
    const int16_t v = niff_voice();
    insertvc(node, S.last[v]);
    S.last[v] = node;
}

int32_t niff_page_units(int32_t value)
{
    return int32_t(value * S.unit_factor / 2);
}

void register_niff_structure(NIFFIOPParser p)
{
    NIFFIORegisterForm(p, form_start, form_end);
    NIFFIORegisterDefaultList(p, ok_chunk, ok_chunk);
    NIFFIORegisterDefaultTaggedChunk(p, ok_chunk, ok_chunk);
    NIFFIORegisterDefaultAtomicChunk(p, ok_chunk);
    NIFFIORegisterDefaultTag(p, ok_tag);
    NIFFIORegisterListSetupSection(p, ok_chunk, setup_end);
    NIFFIORegisterListPage(p, niff_page_start, nullptr);
    NIFFIORegisterListSystem(p, system_start, system_end);
    NIFFIORegisterListStaff(p, staff_start, staff_end);
    NIFFIORegisterListParts(p, ok_chunk, ok_chunk);
    NIFFIORegisterChunkStringTable(p, string_table);
    NIFFIORegisterChunkEpsGraphic(p, eps_graphic);
    NIFFIORegisterChunkNiffInfo(p, nullptr, niff_info);
    NIFFIORegisterChunkPart(p, nullptr, part_end);
    NIFFIORegisterChunkStaffGrouping(p, nullptr, staff_grouping);
    NIFFIORegisterTagHeight(p, niffckidStaffHeader, staff_height);
    NIFFIORegisterTagWidth(p, niffckidStaffHeader, staff_width);
    NIFFIORegisterTagAbsPlacement(p, niffckidStaffHeader, staff_placement);
    NIFFIORegisterTagWidth(p, niffckidPageHeader, page_width);
    NIFFIORegisterTagHeight(p, niffckidPageHeader, page_height);
    NIFFIORegisterTagNumStaffLines(p, NIFFIO_FOURCC_WILDCARD, staff_lines);
    NIFFIORegisterTagPartID(p, NIFFIO_FOURCC_WILDCARD, part_id);
    NIFFIORegisterTagVoiceID(p, NIFFIO_FOURCC_WILDCARD, voice_id);
    NIFFIORegisterTagID(p, NIFFIO_FOURCC_WILDCARD, chunk_id);
}

NIFFIOPParser init_niff_import()
{
    NIFFIOPParser parser = NIFFIOParserNew();
    if (!parser) {
        report_error(2, "Could not initialize NIFF parser; no memory.");
        return nullptr;
    }
    delete[] S.strings;
    S.~NiffImport();
    new (&S) NiffImport();
    S.staff_size = 50;
    for (int32_t &o : S.part_offset)
        o = 65535;
    std::fill(std::begin(S.group_bracket), std::end(S.group_bracket), uint8_t(2));
    std::memset(imported_part_names, 0, sizeof imported_part_names);
    register_niff_structure(parser);
    register_niff_notes(parser);
    register_niff_signatures(parser);
    register_niff_marks(parser);
    register_niff_hairpins(parser);
    current_niff_parser = parser;
    return parser;
}
