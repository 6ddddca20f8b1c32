// The part operations of the Parts and Voices dialog.
#include "editing/parts_voices.h"

#include "engine/page_queries.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/part_names.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "model/voice_edits.h"
#include "shell/list_boxes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void add_part_name(std::vector<std::string> &names, int16_t voice)
{
    // Entries naming a voice beyond the current count are passed over. Names keep the order in
    // which they are first met, which the dialogs' choice numbers rely on.
    if (voice >= voice_count)
        return;
    std::string name = voice_part_name(voice);
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

// The part names of the row's voices, in row order, each once.
std::vector<std::string> row_part_names(Node row)
{
    std::vector<std::string> names;
    // An entry holds the voice number above its two low bits: 13 stands for voice 3. The count is
    // capped at the entries a row can hold.
    for (int i = 0; row && i < std::min<int>(xvcount(row), xventry_count); ++i)
        add_part_name(names, int16_t(xventry(row, i) >> 2));
    return names;
}

// Every part of the piece, each once: the row's first, so that the part the
// user stands on is the one offered, then the others in voice order.
std::vector<std::string> piece_part_names(Node row)
{
    std::vector<std::string> names = row_part_names(row);
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v)
        add_part_name(names, v);
    return names;
}

// The checks of a new part name: the message that refuses it, or null.
const char *name_refusal(const char *name, const std::string &own, const char *empty, const char *taken)
{
    // The checks run from the cheapest up, and the first that fails gives the message. The part's
    // own current name is left out of the last one, so a rename may keep it.
    if (!*name)
        return empty;
    if (!legal_part_name(name))
        return "Illegal part name.";
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        std::string used = voice_part_name(v);
        if (used != own && same_name(used.c_str(), name))
            return taken;
    }
    return nullptr;
}

} // namespace

// Offers the parts on the given row and asks again after each refused name, until a name is
// accepted or the user cancels. Nothing in the piece changes before a name is accepted.
int16_t rename_part(Node staff)
{
    std::vector<std::string> names = row_part_names(staff);
    if (names.empty())
        return 0;
    // Choices start at index 1 and a null ends them. The pointers lead into the strings of names,
    // which must therefore stay unchanged while the list is in use.
    std::vector<const char *> list{nullptr};
    for (const std::string &n : names)
        list.push_back(n.c_str());
    list.push_back(nullptr);
    // Room beyond the 16 characters, so that a longer name is refused, not cut.
    char name[64];
    const char *prompt = "Rename Part:";
    for (;;) {
        uint32_t chosen = choose_or_name_dialog(name, sizeof name, prompt, list.data());
        // The prompt goes with the first call only; repeated calls after a refusal pass null.
        prompt = nullptr;
        if (chosen == 0)
            return 0;
        // The choice number is one above the index, and a number past the end is taken as the last
        // name: 5 with two names gives index 1.
        const std::string &own = names[std::min<size_t>(chosen, names.size()) - 1];
        const char *refusal = name_refusal(name, own, "Please type the new name for the part.",
                                           "Another part already has that name; please pick a new name.");
        if (refusal) {
            report_error(2, "%s", refusal);
            continue;
        }
        choose_or_name_dialog(nullptr, 0, nullptr, list.data());
        // The part name is stored with each voice, so every voice of the part is changed. own
        // refers to the copy in names and keeps the old name throughout the loop.
        for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
            Node vinfo = voice_vinfo(v);
            if (!vinfo || vinfo_part_name(vinfo) != own)
                continue;
            modifyvc_with_undo(vinfo);
            set_vinfo_part_name(vinfo, name);
        }
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
        return 1;
    }
}

namespace {

// Rows form a linked list; this goes back to its head from any row, and gives null for null.
Node first_row(Node row)
{
    while (row && back(row))
        row = back(row);
    return row;
}

// Voice numbers come out in ascending order, which delete_part uses when it removes them from the
// last to the first.
std::vector<int16_t> part_voices(const std::string &part)
{
    std::vector<int16_t> voices;
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v)
        if (voice_part_name(v) == part)
            voices.push_back(v);
    return voices;
}

// Asks for one of list[1..] (several: with the prompt; one: taken as it is);
// 0 when nothing was chosen.
size_t choose_one(const char *prompt, const std::vector<std::string> &choices)
{
    if (choices.size() <= 1)
        return choices.size();
    std::vector<const char *> list{nullptr};
    for (const std::string &c : choices)
        list.push_back(c.c_str());
    list.push_back(nullptr);
    int32_t chosen = choose_from_list_dialog(prompt, list.data());
    // An answer outside the list counts as no choice.
    return chosen > 0 && size_t(chosen) <= choices.size() ? size_t(chosen) : 0;
}

// Rests don't count: a voice made up of rests alone can be dropped without loss of music.
bool has_sounding_note(int16_t voice)
{
    for (Node p = piece_start[voice]; p; p = next(p))
        if (raw_kind(p) == NOTE && !xrest(p))
            return true;
    return false;
}

// The PRINT in force at the first note of each system of the voice (at the
// system's end when it has none), with that note.
struct SystemPrint {
    // Both point at nodes within the voice, so they hold only while those nodes stay in the list.
    // print is NIL when no PRINT has come yet.
    Node print, first_note;
};
std::vector<SystemPrint> prints_at_system_starts(int16_t voice)
{
    std::vector<SystemPrint> out;
    // print is carried over from system to system, so a system without a PRINT of its own gets the
    // last one before it.
    Node print = NIL;
    bool pending = false;
    for (Node p = piece_start[voice]; p; p = next(p)) {
        int k = kind(p);
        if (k == PRINT) {
            print = p;
        } else if (k == NOTE && pending) {
            // A PRINT that comes after the system's first note therefore shows up only in the
            // entry of the next system.
            out.push_back({print, p});
            pending = false;
        } else if (k == ENDSYST) {
            if (pending)
                out.push_back({print, NIL});
            // An ENDSYST opens the next system unless it ends the piece. For ENDSYST, PRINT, NOTE,
            // ENDSYST and an ENDSYST with xendpiece, the result is two entries with the same
            // PRINT, the second without a note.
            pending = !xendpiece(p);
        }
    }
    return out;
}

// A negative staff number, or no PRINT at all, means that the voice doesn't print.
bool printing(Node print) { return print && xsstaff(print) >= 0; }

// A system where nothing but the part prints: true, with its bar number.
bool only_part_prints(const std::vector<int16_t> &voices, int16_t *bar)
{
    // One flag per system for the part's voices together and one for all other voices together; a
    // single printing voice sets it.
    std::vector<bool> part_prints, others_print;
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        bool in_part = std::count(voices.begin(), voices.end(), v) > 0;
        std::vector<bool> &flags = in_part ? part_prints : others_print;
        std::vector<SystemPrint> starts = prints_at_system_starts(v);
        // Voices may yield different numbers of systems, so the flags grow to the longest and new
        // ones start false.
        if (flags.size() < starts.size())
            flags.resize(starts.size());
        for (size_t s = 0; s < starts.size(); ++s)
            if (printing(starts[s].print))
                flags[s] = true;
    }
    // voices must not be empty: its first voice supplies the note from which the bar number is
    // taken.
    std::vector<SystemPrint> firsts = prints_at_system_starts(voices.front());
    // A system beyond the end of others_print is one that no other voice reaches, so nothing else
    // prints there.
    for (size_t s = 0; s < part_prints.size(); ++s)
        if (part_prints[s] && (s >= others_print.size() || !others_print[s])) {
            Node at = s < firsts.size() ? firsts[s].first_note : NIL;
            *bar = at ? bar_number_at(at) : int16_t(s + 1);
            return true;
        }
    return false;
}

// The staves below the part's move up into its place: each printing PRINT
// of another voice below the part's staves at its system loses the part's
// staff count, and its list position the part's rows.
void close_up_staves(int16_t first, const std::vector<int16_t> &voices)
{
    // The part's first voice stands for the whole part. The part's voices are skipped below, so
    // the PRINTs compared against keep their values during the loop.
    std::vector<SystemPrint> part = prints_at_system_starts(first);
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        if (std::count(voices.begin(), voices.end(), v))
            continue;
        // The first ENDSYST opens system 0 and later ones count up, which matches the indexes of
        // prints_at_system_starts. PRINTs before the first ENDSYST are left alone.
        size_t system = 0;
        bool started = false;
        for (Node p = piece_start[v]; p; p = next(p)) {
            int k = kind(p);
            if (k == ENDSYST) {
                if (started)
                    ++system;
                started = true;
                continue;
            }
            // Where the part doesn't print, it takes up no staves and there is no gap to close.
            if (k != PRINT || !started || system >= part.size() || !printing(part[system].print))
                continue;
            Node own = part[system].print;
            // With the part at staff 2 and two staves high, staff 5 becomes 3 and staff 4 becomes
            // 2; staff 3 is held at 2, never above the part's own place. A staff count of 0 is
            // treated as 1.
            int staves = std::max<int>(1, int(xpartstaves(own)));
            if (xsstaff(p) > xsstaff(own))
                set_xsstaff(p, int16_t(std::max<int>(xsstaff(own), xsstaff(p) - staves)));
            if (xlist(own) > 0 && xlist(p) > xlist(own))
                set_xlist(p, int8_t(std::max<int>(xlist(own), xlist(p) - staves)));
        }
    }
}

// The labels start_additional_voice offers for one part: its voices on no
// row, then its next new voice while voices may still be made.
void offer_part_voices(const std::string &part, Node rows, std::vector<std::string> &labels,
                       std::vector<int16_t> &voices)
{
    // labels and voices grow in step, so the index of a chosen label is also that of its voice.
    for (int16_t v : part_voices(part)) {
        bool listed = false;
        for (Node r = rows; r && !listed; r = next(r))
            listed = row_holds(r, v);
        if (!listed) {
            labels.push_back(voice_label(v));
            voices.push_back(v);
        }
    }
    // The voice number -1 marks an offer whose voice has still to be made. If the part's highest
    // voice number is 1, its label ends in -3.
    if (voice_count < MAX_VOICES && current_context == 1) {
        char label[64];
        std::snprintf(label, sizeof label, "%s-%d", part.c_str(), max_voice_number_in_part(part.c_str()) + 2);
        labels.push_back(label);
        voices.push_back(-1);
    }
}

// The voice a new voice of the part on the row is made from: one on the
// row, whose clefs, keys and meters are the staff's (the part's first voice
// may stand on another staff of it).
int16_t row_voice_of_part(Node row, const std::string &part)
{
    // The first matching entry of the row wins. The fallback below needs the part to have at least
    // one voice.
    for (int i = 0; i < std::min<int>(xvcount(row), xventry_count); ++i) {
        const int16_t v = int16_t(xventry(row, i) >> 2);
        if (v < voice_count && voice_part_name(v) == part)
            return v;
    }
    return part_voices(part).front();
}

// The row is returned so that the caller can put the next one behind it.
Node new_row_after(Node place, int16_t voice)
{
    Node row = newOrlan(VOICES, 0);
    set_xvsize(row, 50);
    set_xvlines(row, 5);
    set_xvprint(row, 1);
    add_voice_to_row(row, voice);
    insertvc(row, place);
    return row;
}

} // namespace

// Asks until a name passes or the user cancels, then makes one voice on a row of its own for each
// staff. The result is 1 once at least one staff is made, even if the second fails.
int16_t create_new_part(Node staff)
{
    static const char *const staves[] = {nullptr, "Single Staff", "Two Staves", nullptr};
    char name[64];
    const char *prompt = "Create New Part:";
    uint32_t chosen = 0;
    for (;;) {
        chosen = choose_or_name_dialog(name, sizeof name, prompt, staves);
        prompt = nullptr;
        if (chosen == 0)
            return 0;
        const char *refusal = name_refusal(name, std::string(), "Please type a name for the new part.",
                                           "Another part already has that name; pick a new name.");
        if (!refusal)
            break;
        report_error(2, "%s", refusal);
    }
    choose_or_name_dialog(nullptr, 0, nullptr, staves);
    // The new voices are made from the row's first voice, or from voice 0 when there is no row or
    // it is empty.
    const int16_t from = staff && xvcount(staff) ? int16_t(xventry(staff, 0) >> 2) : int16_t(0);
    Node place = staff;
    int16_t made = 0;
    for (int16_t i = 0; i < (chosen == 2 ? 2 : 1); ++i) {
        // The new voice gets the number that voice_count has before add_voice, so it must be read
        // first.
        const int16_t voice = voice_count;
        if (!add_voice(from, name, i, 1))
            break;
        // Moving place on puts the second staff's row after the first one's.
        place = new_row_after(place, voice);
        made = 1;
    }
    return made;
}

// All refusals and the question to the user come before the first change, so a refused or
// cancelled deletion leaves the piece as it was.
int16_t delete_part(Node staff, int16_t *deleted)
{
    if (single_part_piece()) {
        report_error(2, "There is only one part in the piece; you cannot delete it.");
        return 0;
    }
    if (current_context != 1) {
        // The extra zero byte ends the string even when the name fills all of CONTEXT_NAME_SIZE.
        char score[CONTEXT_NAME_SIZE + 1] = {};
        std::memcpy(score, ncontext_name[1], CONTEXT_NAME_SIZE);
        report_error(2, "You must be in the '%s' notation context to delete parts.", score);
        return 0;
    }
    // Any part of the piece may go, not only one on the current row.
    std::vector<std::string> names = piece_part_names(staff);
    size_t chosen = choose_one("Delete Part:", names);
    if (chosen == 0)
        return 0;
    const std::string part = names[chosen - 1];
    const std::vector<int16_t> voices = part_voices(part);
    // One PRINT of any of the part's voices in a context other than 0 or 1 is enough to refuse.
    for (int16_t v : voices)
        for (Node p = piece_start[v]; p; p = next(p))
            if (raw_kind(p) == PRINT && xcontext(p) != 0 && xcontext(p) != 1) {
                report_error(2, "You must remove this part from all other notation contexts before you can delete it.");
                return 0;
            }
    if (int16_t bar = 0; only_part_prints(voices, &bar)) {
        report_error(2, "This part cannot be deleted, because it is the only thing printing at bar %d!", int(bar));
        return 0;
    }
    // The question is asked only when notes would be lost; a part with nothing but rests goes
    // without it.
    if (std::any_of(voices.begin(), voices.end(), has_sounding_note)) {
        char question[160];
        std::snprintf(question, sizeof question,
                      "Are you sure you want to delete '%s'?  All the notes on the part will be lost.", part.c_str());
        if (!really_alert(question, 0))
            return 0;
    }
    // This has to come before the voices are deleted, as it reads the part's PRINTs and tells its
    // voices from the others by number.
    close_up_staves(voices.front(), voices);
    Node rows = first_row(staff);
    // Going from the highest number down keeps the numbers still to be handled valid if the voices
    // above a deleted one move down.
    for (auto v = voices.rbegin(); v != voices.rend(); ++v) {
        int16_t had_staff = 0;
        delete_voice(*v, &had_staff);
        drop_voice_from_rows(rows, *v);
    }
    if (deleted)
        *deleted = 1;
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
    return 1;
}

// Builds the same offers as start_additional_voice and tells whether there are any, without asking
// or changing anything.
int16_t can_start_voice(Node staff)
{
    std::vector<std::string> labels;
    std::vector<int16_t> voices;
    for (const std::string &part : row_part_names(staff))
        offer_part_voices(part, first_row(staff), labels, voices);
    return labels.empty() ? 0 : 1;
}

int16_t start_additional_voice(Node staff)
{
    // A row whose entries are all in use can't take another voice.
    if (!staff || xvcount(staff) >= xventry_count)
        return 0;
    std::vector<std::string> labels;
    std::vector<int16_t> voices;
    for (const std::string &part : row_part_names(staff))
        offer_part_voices(part, first_row(staff), labels, voices);
    size_t chosen = choose_one("Start Additional Voice:", labels);
    if (chosen == 0)
        return 0;
    int16_t voice = voices[chosen - 1];
    // An existing voice is simply put on the row. For a new one, the part and the voice number are
    // read back from the label, since the offer keeps nothing else.
    if (voice < 0) {
        const std::string part = label_part_name(labels[chosen - 1].c_str());
        const int16_t from = row_voice_of_part(staff, part);
        voice = voice_count;
        if (!add_voice(from, part.c_str(), int16_t(label_voice_number(labels[chosen - 1].c_str())), 0))
            return 0;
    }
    // The row is changed last, so it stays as it was when add_voice fails.
    add_voice_to_row(staff, voice);
    return 1;
}

int16_t end_voice(Node staff, int16_t *deleted)
{
    if (!staff)
        return 0;
    // Offered last entry first: the voice started last is the likeliest.
    std::vector<std::string> labels;
    std::vector<int16_t> voices;
    const int count = std::min<int>(xvcount(staff), xventry_count);
    // A voice is offered only if the row holds another of its part. The count includes the voice
    // itself, hence 2: with two voices of one part and one of another, just the first two are
    // offered, and ending one never takes a part off the row.
    for (int i = count - 1; i >= 0; --i) {
        int16_t v = int16_t(xventry(staff, i) >> 2);
        int shared = 0;
        for (int j = 0; j < count; ++j)
            shared += same_part(v, int16_t(xventry(staff, j) >> 2)) ? 1 : 0;
        if (shared >= 2) {
            labels.push_back(voice_label(v));
            voices.push_back(v);
        }
    }
    size_t chosen = choose_one("End Voice:", labels);
    if (chosen == 0)
        return 0;
    const int16_t voice = voices[chosen - 1];
    Node rows = first_row(staff);
    // The entries close up in place. kept never passes i, so no unread entry is overwritten, and
    // each moves whole with its low bits: ending 7 in a row of voices 4, 7, 9 leaves 4, 9 and a
    // count of 2.
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (int16_t(xventry(staff, i) >> 2) != voice)
            set_xventry(staff, kept++, uint8_t(xventry(staff, i)));
    set_xvcount(staff, uint32_t(kept));

    // A voice that never sounds and prints nowhere but here is not kept.
    voice_nodes_at_arrangement();
    // The PRINT in force at the arrangement is the one place not counted below; any other PRINT
    // with a staff number of 0 or more keeps the voice.
    const Node here = voice_print_in_force(voice);
    bool prints_elsewhere = false;
    for (Node p = piece_start[voice]; p && !prints_elsewhere; p = next(p))
        prints_elsewhere = kind(p) == PRINT && p != here && xsstaff(p) >= 0;
    // Otherwise the voice stays in the piece without its entry on this row, and
    // start_additional_voice can offer it again if no other row holds it. deleted is written only
    // when the voice really goes, so the caller has to set it beforehand.
    if (!has_sounding_note(voice) && !prints_elsewhere) {
        int16_t had_staff = 0;
        delete_voice(voice, &had_staff);
        drop_voice_from_rows(rows, voice);
        if (deleted)
            *deleted = 1;
    }
    return 1;
}
