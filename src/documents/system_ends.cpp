// Voices keep their systems in step: the formatter takes the systems of a
// page voice by voice, the first of each voice together, then the second,
// up to the voice's page end. A voice that ends a page, or a system, where
// another does not leaves a system holding the staff of a voice that is not
// in it.
#include <vector>

#include "documents/header.h"
#include "documents/reader.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/view_state.h"

namespace {

struct SystemEnds {
    std::vector<Node> ends; // between the voice's start and its end
    bool shown = false;     // the voice has a staff in the context
};

SystemEnds system_ends_in(int16_t v, int context)
{
    SystemEnds s;
    Node head = piece_start[v];
    for (Node n = head ? next(head) : NIL; n; n = next(n)) {
        const int k = effective_kind_in(raw_kind(n), raw_context(n), context);
        if (k == PRINT)
            s.shown = true;
        if (k != ENDSYST)
            continue;
        if (xendpiece(n))
            break;
        s.ends.push_back(n);
    }
    return s;
}

} // namespace

int16_t voice_systems_agree(int16_t v)
{
    for (int c = 1; c <= context_count && c <= MAX_CONTEXTS; ++c) {
        const SystemEnds mine = system_ends_in(v, c);
        if (!mine.shown)
            continue;
        // The first voice shown in the context is the one the others follow.
        for (int16_t first = 0; first < v; ++first) {
            const SystemEnds theirs = system_ends_in(first, c);
            if (!theirs.shown)
                continue;
            if (theirs.ends.size() != mine.ends.size()) {
                report_error(2,
                             "Reading piece aborted: voice %hd has %hd system ends in notation context %hd where "
                             "voice %hd has %hd.",
                             v, int16_t(mine.ends.size()), int16_t(c), first, int16_t(theirs.ends.size()));
                return 0;
            }
            bool moved = false;
            for (size_t i = 0; i < mine.ends.size(); ++i)
                if (bool(xendpage(mine.ends[i])) != bool(xendpage(theirs.ends[i]))) {
                    set_xendpage(mine.ends[i], xendpage(theirs.ends[i]));
                    moved = true;
                }
            if (moved)
                report_error(2,
                             "Warning: voice %hd ends its pages elsewhere than voice %hd in notation context %hd; "
                             "its page ends have been made voice %hd's.",
                             v, first, int16_t(c), first);
            break;
        }
    }
    return 1;
}
