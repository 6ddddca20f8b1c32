// The page count, the shown page and its start in every voice as Delete
// Measures leaves them when it takes page ends away. The history holds only
// node lists, so Undo and Redo of such a deletion bring these back from the
// record kept here.
#include "editing/editing_services.h"
#include "editing/measures.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/view_state.h"

namespace {

struct PageMemo {
    Node witness = NIL; // a page end the deletion removed
    int voice = -1;     // the voice that held it
    PageState before, after;
};
PageMemo memo;

bool in_voice(int voice, Node node)
{
    for (Node p = piece_start[voice]; p; p = next(p))
        if (p == node)
            return true;
    return false;
}

void apply(const PageState &s)
{
    page_count = s.count;
    current_page = s.current;
    for (int v = 0; v < MAX_VOICES; ++v)
        page_start[v] = s.starts[v];
}

} // namespace

PageState page_state()
{
    PageState s;
    s.count = page_count;
    s.current = current_page;
    for (int v = 0; v < MAX_VOICES; ++v)
        s.starts[v] = page_start[v];
    return s;
}

void remember_page_change(int voice, Node witness, const PageState &before)
{
    memo = PageMemo{witness, voice, before, page_state()};
}

void pages_after_replay()
{
    if (!memo.witness || memo.voice < 0 || memo.voice >= voice_count)
        return;
    // Only while the pages are still as the deletion or its Undo left them:
    // a replay of some other command finds them otherwise.
    const PageState now = page_state();
    const bool back_in_piece = in_voice(memo.voice, memo.witness);
    if (back_in_piece && now == memo.after)
        apply(memo.before);
    else if (!back_in_piece && now == memo.before)
        apply(memo.after);
}

void drop_page_layout(int voice)
{
    Node start = page_start[voice];
    if (!start)
        return;
    for (Node p = next(start); p && !(kind(p) == ENDSYST && (xendpage(p) || xendpiece(p)));) {
        Node after = next(p);
        const int k = kind(p);
        if (k == NTDATA || k == CDDATA || k == CDDATA2 || k == PDATA)
            removevc(p);
        p = after;
    }
}
