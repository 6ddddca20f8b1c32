// Opening a document: the header, then each voice's node records linked
// into its list, then the playback-consistency question and the repair pass.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "documents/byte_order.h"
#include "documents/header.h"
#include "documents/piece_lifecycle.h"
#include "documents/reader.h"
#include "documents/record_layouts.h"
#include "documents/text_charset.h"
#include "engine/engine_services.h"
#include "midi/midi_services.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/fixed_text.h"
#include "model/lists.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/param_numbers.h"
#include "shell/shell_services.h"
#include "toolbox/files.h"

#include <unistd.h>

ReadState read_state;
int16_t open_with_repair = 0;

namespace {

// Holds 2730 whole records (65520 bytes) and 16 bytes of the next one, so a record can lie across
// two fills; next_record joins the halves.
constexpr size_t READ_BUFFER_BYTES = 1 << 16;
constexpr int16_t LAST_PARAM_NUMBER = 704;

// Kinds a document never holds in its voices: working kinds with no stored
// layout, and the graphic-element owner pointer. NA is kept: old files
// carry it in voices, where every walk passes over it.
bool never_stored(int k)
{
    // NA has no layout in the table either, so it must be let through before the layout is tested.
    if (k == NA)
        return false;
    // NOTEPTR does have a layout, so the empty-layout test alone would let it pass; it is named
    // for that reason.
    return k == NOTEPTR || kind_layout(k)[0] == '\0';
}

// Combines two bytes of a record still in file order, high byte first: 0x01 0x2C gives 300. Once
// reorder_node_record has run, this would read the bytes the wrong way round.
int16_t file_word(const uint8_t *record, int at) { return int16_t(record[at] << 8 | record[at + 1]); }

// What is wrong with a record as it lies in the file, or null.
bool record_acceptable(const uint8_t *record, int16_t voice, char *why, size_t why_size)
{
    // Returns false with a finished message in why, or true with why untouched. It works on the
    // raw bytes, before a node is made, so the upgrade code meets only kinds and parameter numbers
    // in range. The range test comes first because the later tests index tables by kind.
    int k = record[0];
    if (k < FIRST_KIND || k > LAST_KIND) {
        std::snprintf(why, why_size,
                      "Reading piece aborted: Illegal node on voice %hd: node kind %hd (legal range %hd..%hd).",
                      voice, int16_t(k), int16_t(FIRST_KIND), int16_t(LAST_KIND));
        return false;
    }
    if (never_stored(k)) {
        std::snprintf(why, why_size,
                      "Reading piece aborted: Illegal node on voice %hd: node kind %hd (%s) is never stored in a "
                      "piece.",
                      voice, int16_t(k), kind_name_table[k]);
        return false;
    }
    if (k == PARAM) {
        int16_t number = file_word(record, 6);
        if (number < 1 || number > LAST_PARAM_NUMBER) {
            std::snprintf(why, why_size,
                          "Reading piece aborted: Illegal PARAM node on voice %hd: parameter %hd (legal range "
                          "1..%hd).",
                          voice, number, LAST_PARAM_NUMBER);
            return false;
        }
    }
    return true;
}

// A failed close is reported but not passed on, so it does not change the result of the reading.
void close_file(int32_t file) { report_oserr(FSClose(file)); }

// The opening ENDSYST must carry the start mark without the end mark, while for the closing one
// the end mark is enough. The ENDSYST that read_node makes up at the end of a file therefore
// counts as an end and cannot pass as a start.
bool is_voice_start(Node n) { return raw_kind(n) == ENDSYST && xstartpiece(n) != 0 && xendpiece(n) == 0; }
bool is_voice_end(Node n) { return raw_kind(n) == ENDSYST && xendpiece(n) != 0; }

void report_bad_voice_start(Node head, int16_t v)
{
    if (raw_kind(head) == ENDSYST)
        report_error(2,
                     "Reading piece aborted: ENDSYST starting voice %hd has xstartpiece %hd, xendpiece %hd  "
                     "(should be xstartpiece TRUE, xendpiece FALSE).",
                     v, int16_t(xstartpiece(head)), int16_t(xendpiece(head)));
    else
        report_error(2,
                     "Reading piece aborted: start of voice %hd is %s (should be ENDSYST with xstartpiece TRUE "
                     "and xendpiece FALSE).",
                     v, node_kind_name(head));
}

void add_unnamed_vinfo(Node head, int16_t v)
{
    // Only the stretch before the first NOTE or the next ENDSYST is searched; a VINFO further on
    // does not count as the voice's opening one. The loop follows next links, so the voice must
    // already be linked.
    for (Node n = next(head); n && raw_kind(n) != NOTE && raw_kind(n) != ENDSYST; n = next(n))
        if (raw_kind(n) == VINFO)
            return;
    Node info = newOrlan(VINFO, 0);
    char name[xpname_count + 8];
    // Names count from 1 while voices count from 0, so voice 0 becomes UnnamedPart1.
    std::snprintf(name, sizeof name, "UnnamedPart%hd", int16_t(v + 1));
    copy_fixed_text(reinterpret_cast<char *>(xpname_bytes(info)), xpname_count - 1, name);
    set_xmidichan(info, 0);
    insertvc(info, head);
}

// What one voice's reading found out.
struct VoiceTally {
    int64_t playback_total = 0; // summed wide: 2 million notes of long ttn overflow 32 bits
    int largest_context = 0;
    bool polytempo = false;
};

void tally(Node n, VoiceTally &t)
{
    int k = raw_kind(n);
    // Graphic-element kinds are left out of the maximum, so they cannot set off the warning about
    // inaccessible nodes in readvorn.
    if (!is_ge_kind(k))
        t.largest_context = std::max(t.largest_context, raw_context(n));
    if (k == NOTE)
        t.playback_total += xttn(n);
    else if (k == PARAM && xparam_index(n) == PARAM_POLYTEMPO)
        t.polytempo = true;
}

// Reads voice v into piece_start[v]. 1 read, 0 refused (reported), -1 the
// voice is missing and the repair route ends the piece before it.
int read_voice(RecordReader &in, int16_t v, VoiceTally &t)
{
    // The header's voice_count is only a claim until each voice has shown a proper start. On a
    // refusal the caller closes the file; on -1 voice_count has already been lowered.
    Node head;
    if (!read_node(in, &head, v))
        return 0;
    piece_start[v] = head;
    if (!is_voice_start(head)) {
        // With no voice read at all nothing is left to rescue.
        if (!read_state.repair || v == 0) {
            report_bad_voice_start(head, v);
            return 0;
        }
        // The slot is emptied before the node is destroyed, so piece_start keeps no pointer to it.
        // If the header promised four voices and voice 2 has no proper start, voice_count becomes
        // 2 and voices 0 and 1 are kept.
        piece_start[v] = NIL;
        destroyOrlan(head);
        voice_count = v;
        report_error(4, "Due to missing xstartpiece ENDSYST, have %hd voices.", v);
        return -1;
    }
    // Both ends of a voice are made page ends whatever the file says, before voice_systems_agree
    // compares the page ends of the voices.
    set_xendpage(head, 1);
    Node last = head;
    // The voice ends at the first ENDSYST marked as the end of the piece, not at a stored length.
    // Under repair the loop still ends when the file is cut short, because read_node then supplies
    // such an ENDSYST. The next voice would get the same node as its head, fail is_voice_start and
    // end the piece there.
    do {
        Node n;
        if (!read_node(in, &n, v))
            return 0;
        insertvc(n, last);
        last = n;
        tally(n, t);
    } while (!is_voice_end(last));
    set_xendpage(last, 1);
    add_unnamed_vinfo(head, v);
    return 1;
}

// True when the user wants playback timing recomputed.
bool ask_about_playback(bool polytempo)
{
    const char *recompute_tail =
        "  (This will be the same as if you Group Select all the notes in your piece, and use the Recompute "
        "Playback menu option.)";
    // With a polytempo parameter in some voice, differing lengths are only reported: nothing is
    // asked, and the false result leaves the timing alone.
    if (polytempo) {
        report_error(2, "The voices in your piece have inconsistent playback lengths.  To try to fix the "
                        "problem, you can Group Select all the notes in your piece, and use the Recompute "
                        "Playback menu option to recompute the notes' playback timing from their notated "
                        "durations.");
        return false;
    }
    char question[600];
    int32_t bar = first_inconsistent_playback_bar();
    // A negative bar means that no place could be named, so the question is put without one.
    if (bar < 0)
        std::snprintf(question, sizeof question,
                      "The voices in your piece have inconsistent playback lengths.  Should the notes' playback "
                      "timing be recomputed from their notated durations to try to fix the problem?%s",
                      recompute_tail);
    else
        std::snprintf(question, sizeof question,
                      "The voices in your piece have inconsistent playback lengths.  The first occurrence of a "
                      "playback duration problem may be around bar %d.  Should playback timing be recomputed "
                      "from the notated durations to try to fix the problem?%s",
                      int(bar), recompute_tail);
    return yesno_alert(question, 0) == 1;
}

// Works voice by voice over the range from its first to its last note. set_all is 1 for a piece
// with saved_page 0 and 0 when the user agreed to the question. The piece is marked changed before
// the loop, even if no voice turns out to have notes.
void recompute_playback(int16_t set_all)
{
    OrlanDirty = 1;
    for (int v = 0; v < voice_count; ++v) {
        Node first = NIL, last = NIL;
        for (Node n = piece_start[v]; n; n = next(n))
            if (kind(n) == NOTE) {
                if (!first)
                    first = n;
                last = n;
            }
        if (!first) {
            // A message about the user's file, not an internal fault: the
            // voice keeps its lists and the piece opens.
            report_error(2,
                         "Your piece has %hd voices, but voice %hd has no notes.  If the piece was made by the "
                         "braille translator, fix its staff commands and translate the piece again.",
                         voice_count, int16_t(v));
            continue;
        }
        set_default_performance(first, last, set_all, set_all, 42, 0);
    }
}

// The first note of voice 0 decides for the whole piece; later notes and other voices are not
// looked at.
bool needs_simplified_font()
{
    for (Node n = piece_start[0]; n; n = next(n))
        if (kind(n) == NOTE)
            return xnotehead(n) == 9;
    return false;
}

bool memory_enough(int32_t file)
{
    int32_t length = 0;
    if (!report_oserr(GetEOF(file, &length)))
        return false;
    int64_t total = 0;
    int16_t used_percent = memory_usage_percent(&total);
    int64_t free_bytes = total * (100 - used_percent) / 100;
    // Half as much again as the file's length must be free: a file of 10 MB needs 15 MB. The
    // widening to 64 bits comes before the multiplication, which for large files would overflow 32
    // bits.
    if (int64_t(length) * 3 / 2 > free_bytes) {
        out_of_memory_alert();
        return false;
    }
    return true;
}

// Tries to open for reading and writing first, then for reading only. Returns the open file, which
// the caller must close, or -1 after the failure has been reported.
int32_t open_document()
{
    // What a save killed before its end left of this document goes first.
    FSRemoveStaleSideFiles(&document_spec);
    int32_t file = 0;
    if (FSpOpenDF(&document_spec, fsRdWrPerm, &file) == noErr)
        return file;
    OSErr err = FSpOpenDF(&document_spec, fsRdPerm, &file);
    // errno is meaningful only right after the failed access call, so the order of these
    // conditions matters. Failures other than a missing file go to the general report below.
    if (err != noErr && ::access(document_spec.name, F_OK) != 0 && errno == ENOENT) {
        // A name typed on the command line or kept in a list: say which.
        report_error(2, "The file \"%s\" was not found, so it was not opened.", document_spec.name);
        return -1;
    }
    if (!report_oserr(err))
        return -1;
    // A file we may only read is saved as a new one.
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s", UNTITLED_NAME);
    return file;
}

// Earlier builds deleted a part's first voice without numbering the others
// again, which left the part out of every list of parts. The voices of
// such a part are numbered from 0 in their order; the labels the user saw
// shift down by one, nothing else changes, so nothing is said.
void number_parts_from_first_voice()
{
    // Once a part has been numbered, its later voices find a voice 0 and are passed over. A part
    // whose voices carry the numbers 1 and 2 ends with 0 and 1.
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        const std::string part = voice_part_name(v);
        bool has_first = false;
        for (int16_t w = 0; w < voice_count && w < MAX_VOICES && !has_first; ++w)
            has_first = voice_number_in_part(w) == 0 && voice_part_name(w) == part;
        if (!has_first)
            number_part_voices(part);
    }
}

} // namespace

void start_record_reader(RecordReader &in, int32_t file)
{
    // Reading begins at the file's current position, so read_header must already have moved past
    // the header. With position and filled both 0, the first next_record call fills the buffer.
    in.file = file;
    in.buffer.resize(READ_BUFFER_BYTES);
    in.position = in.filled = 0;
    in.at_end = false;
    in.error = 0;
}

int16_t next_record(RecordReader &in, uint8_t record[RECORD_BYTES])
{
    if (in.filled - in.position < RECORD_BYTES && !in.at_end && !in.error) {
        // The unread tail moves to the front so that the next bytes join it. After the first full
        // buffer 16 bytes are left over, and the next read asks for 65520.
        std::memmove(in.buffer.data(), in.buffer.data() + in.position, in.filled - in.position);
        in.filled -= in.position;
        in.position = 0;
        int32_t count = int32_t(in.buffer.size() - in.filled);
        OSErr err = FSRead(in.file, &count, in.buffer.data() + in.filled);
        // Reaching the end of the file can still deliver bytes, so count is added below in this
        // case too; otherwise the last records would be lost.
        if (err == eofErr)
            in.at_end = true;
        else if (err != noErr)
            in.error = err;
        in.filled += size_t(std::max<int32_t>(count, 0));
    }
    // An error or the end of the file is returned only when no whole record is left, so records
    // already in the buffer are handed out first. A partial record at the end counts as the end of
    // the file.
    if (in.filled - in.position < RECORD_BYTES)
        return in.error ? in.error : int16_t(eofErr);
    std::memcpy(record, in.buffer.data() + in.position, RECORD_BYTES);
    in.position += RECORD_BYTES;
    return noErr;
}

int16_t read_node(RecordReader &in, Node *out, int16_t voice)
{
    uint8_t record[RECORD_BYTES];
    int16_t err = next_record(in, record);
    if (err == eofErr) {
        if (!read_state.repair) {
            report_error(2,
                         "Reading piece aborted: Premature end of file at voice %hd (voice range %hd..%hd); "
                         "missing final ENDSYST node.",
                         voice, int16_t(0), int16_t(voice_count - 1));
            return 0;
        }
        // Under repair a cut-off file gets the missing end of its voice, which lets the loop in
        // read_voice finish.
        Node n = newOrlan(ENDSYST, 0);
        set_xendpiece(n, 1);
        set_xendpage(n, 1);
        *out = n;
        return 1;
    }
    if (!report_oserr(err))
        return 0;
    char why[200];
    if (!record_acceptable(record, voice, why, sizeof why)) {
        if (!read_state.repair) {
            report_error(2, "%s", why);
            return 0;
        }
        *out = newOrlan(NA, 0);
        return 1;
    }
    // The kind given here is only a placeholder: the copy overwrites it. Byte order comes next,
    // then the character set, and the upgrade last, because the upgrade reads words in memory
    // order and compares text.
    Node n = newOrlan(NOTE, 0);
    std::memcpy(rec(n), record, RECORD_BYTES);
    reorder_node_record(rec(n), FILE_TO_MEMORY);
    convert_text_charset(rec(n), FILE_TO_MEMORY);
    upgrade_node(n, voice);
    if (saved_page == 0) {
        // Text placed above a never-formatted piece stacks upward.
        int k = raw_kind(n);
        // Each further text above the staff is raised by ten times its size. Three texts of size
        // 12 stored at -50 end at -50, -170 and -290. The next NOTE or ENDSYST starts a new stack.
        // The upgrade must have run before, or old positions would still be in points.
        if (k == TPARAM && xtexty(n) < 0) {
            set_xtexty(n, int16_t(xtexty(n) - read_state.stacked_text_count * 10 * xtextsize(n)));
            ++read_state.stacked_text_count;
        } else if (k == NOTE || k == ENDSYST) {
            read_state.stacked_text_count = 0;
        }
    }
    *out = n;
    return 1;
}

int16_t readvorn(void *piece_state)
{
    read_state = {};
    // The request for repair is taken over and cleared at once, so it covers this document only,
    // even if the opening fails below.
    read_state.repair = open_with_repair || option_key_down();
    open_with_repair = 0;
    int32_t file = open_document();
    if (file < 0)
        return 0;
    if (!memory_enough(file) || !report_oserr(SetFPos(file, fsFromStart, 0))) {
        close_file(file);
        return 0;
    }
    if (!read_header(file)) {
        close_file(file);
        voice_count = 0;
        return 0;
    }
    if (piece_state) {
        // The header is read first and the shared state laid over it. No node record is read on
        // this path, and the checks below do not run.
        restore_piece_globals(piece_state);
        close_file(file);
        return 1;
    }
    for (int v = 0; v < MAX_VOICES; ++v)
        if (piece_start[v]) {
            report_error(4, "piece_start logic error in readvorn: should be NIL");
            break;
        }
    read_state.ask_program_offset = true;

    RecordReader in;
    start_record_reader(in, file);
    int largest_context = 0;
    bool polytempo = false, inconsistent = false;
    int64_t reference_total = 0;
    for (int16_t v = 0; v < voice_count; ++v) {
        VoiceTally t;
        int got = read_voice(in, v, t);
        if (got == 0) {
            close_file(file);
            return 0;
        }
        // read_voice has already lowered voice_count, so the loops below cover only the voices
        // that were kept.
        if (got < 0)
            break;
        largest_context = std::max(largest_context, t.largest_context);
        polytempo = polytempo || t.polytempo;
        // Voice 0 sets the length that the others are measured against. Only totals are compared,
        // so differences that cancel out within a voice are not noticed.
        if (v == 0)
            reference_total = t.playback_total;
        else if (std::llabs(t.playback_total - reference_total) > TIME_TOLERANCE)
            inconsistent = true;
    }
    if (largest_context > context_count)
        report_error(2,
                     "Warning: This piece contains inaccessible nodes (%hd notation contexts, %hd max xcontext "
                     "value).",
                     context_count, int16_t(largest_context));
    // Playback is recomputed from the notes' chords and durations: those
    // are repaired first.
    for (int16_t v = 0; v < voice_count; ++v)
        check_voice_after_read(v);
    number_parts_from_first_voice();
    // Runs after the repair pass of every voice, since it compares the voices with one another.
    for (int16_t v = 1; v < voice_count; ++v)
        if (!voice_systems_agree(v)) {
            close_file(file);
            return 0;
        }
    // With saved_page 0 the timing is recomputed without asking. Otherwise the stored timing stays
    // unless the voices disagree and the user says yes.
    bool recompute = saved_page == 0;
    if (inconsistent && saved_page != 0)
        recompute = ask_about_playback(polytempo);
    if (recompute) {
        recompute_playback(saved_page == 0);
        // A document just opened has no history: what the recomputation
        // recorded is not an edit to undo.
        forget_undo(1);
    }
    close_file(file);
    // The file is already closed here, so this refusal only returns. It comes last because it
    // needs the notes of voice 0.
    if (needs_simplified_font() && simplified_font_number == 0) {
        report_error(2, "This piece requires the Simplified Music Notation font, which is not installed.  "
                        "Please ask the organisation that supplied the piece for the font.");
        return 0;
    }
    return 1;
}
