// Edit > Extend Line To Here: the line last selected gets an ending piece
// at the insertion point, so that it stretches to that note across systems
// and pages.
#include "annotations/annotations_services.h"
#include "annotations/line_pieces.h"
#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"

namespace {

enum : uint32_t { FIRST_PIECE = 0, ENDING_PIECE = 1 };

const char *line_word(Node line)
{
    switch (xmetaline(line)) {
    case 0: return "line";
    case 1: return "hairpin";
    default: return "bracket";
    }
}

// Starts at the neighbour of from, so from itself never matches. A target that is found in neither
// direction is not in the same chain, which is how the caller tells another voice from a later
// position.
bool found_walking(Node from, Node target, bool forwards)
{
    for (Node n = forwards ? next(from) : back(from); n; n = forwards ? next(n) : back(n))
        if (n == target)
            return true;
    return false;
}

// Removes a piece with undo; its PDATA is derived and goes plainly.
void remove_piece_with_undo(Node piece)
{
    // The PDATA is reached through the piece, so it has to go before the piece is unlinked.
    if (Node pd = next(piece); pd && raw_kind(pd) == PDATA)
        removevc(pd);
    removevc_with_undo(piece);
}

} // namespace

// Everything that can refuse the command comes before the first change recorded for undo. The
// ending piece is built detached, tried out with a throwaway copy, and only then put before the
// note in place of an older ending.
int16_t extend_line_to_here()
{
    Node line = previous_anno;
    Node note = insertion_point;
    // The line has to be the previous selection with no annotation selected now, because the
    // insertion point must name the ending note.
    if (!line || current_anno || !note) {
        report_error(2,
                     "To create a line or hairpin across page turns or systems:  First, select the starting note, "
                     "and draw the beginning of the line or hairpin; make sure it has Resizes set.  Then select the "
                     "ending note (same part and voice) and use Extend Line To Here.%sTo extend an existing line or "
                     "hairpin, select it using %s-click (make sure it has Resizes set), then select the ending note "
                     "and use Extend Line To Here.",
                     "\n\n", "Alt");
        return 0;
    }
    // Only a starting piece qualifies. An ending piece, a curve or a line bound to a note symbol
    // is turned away.
    if (kind(line) != LINE || xline_eocvar(line) || xline_ord(line) != FIRST_PIECE || xcurve(line)) {
        report_error(2, "You cannot use Extend Line To Here because the annotation you most recently selected is "
                        "not a line, hairpin, or bracket.");
        return 0;
    }
    const char *word = line_word(line);
    if (!xline_resize(line)) {
        report_error(2,
                     "You cannot use Extend Line To Here because the %s you most recently selected does not have "
                     "Resizes set.",
                     word);
        return 0;
    }
    // Walking back from the note must meet the line. The forward walk in the message only chooses
    // the wording.
    if (!found_walking(note, line, false)) {
        report_error(2,
                     "You cannot use Extend Line To Here because the %s you most recently selected is %s the note "
                     "you have selected now.",
                     word, found_walking(note, line, true) ? "later in the piece than" : "not on the same voice as");
        return 0;
    }
    Node ending = copyOrlan(line);
    // The ending starts at the negated end of the line, so an end x of 500 becomes -500. The
    // negation is done in 32 bits before narrowing.
    set_xstartx(ending, int16_t(-int32_t(xendx(line))));
    set_xline_ord(ending, ENDING_PIECE);
    // The new piece must pair with this line from where it will stand.
    Node probe = copyOrlan(ending);
    // The search for a start piece begins at a node in the chain, so the probe is linked in
    // briefly, without undo, and taken out again whatever the search finds.
    insertvc(probe, back(note));
    Node partner;
    int16_t same_system;
    find_start_piece(probe, &partner, &same_system);
    removevc(probe);
    if (!partner) {
        // The ending was never linked into the voice, so it is destroyed directly and needs no
        // undo.
        destroyOrlan(ending);
        report_error(4, "You cannot use Extend Line To Here because Vorn is confused. Please notify the Vorn "
                        "consultant of this problem.");
        return 0;
    }
    // An ending already paired with the line gives way to the new one. With none to remove, the
    // line itself is recorded as modified.
    Node old_end;
    find_end_piece(line, &old_end, &same_system);
    if (old_end)
        remove_piece_with_undo(old_end);
    else
        modifyvc_with_undo(line);
    Node pd = newOrlan(PDATA, raw_context(ending));
    set_xx1(pd, -1000);
    set_xy1(pd, -1000);
    set_xx2(pd, -1000);
    set_xy2(pd, -1000);
    // Linked both ways by hand, so that the ending and its screen data go in as one list and as
    // one undo step.
    set_next(ending, pd);
    set_back(pd, ending);
    insertvc_list_with_undo(ending, pd, back(note));
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 0, 0);
    reformat_this_context = reformat_other_contexts = 1;
    return 1;
}
