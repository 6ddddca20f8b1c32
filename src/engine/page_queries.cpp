// Page and bar questions of the shell: how many pages, which bar number a
// node is in, where a bar starts and which page holds it.
#include "engine/page_queries.h"

#include "documents/header.h"
#include "engine/layout_records.h"
#include "model/fields.h"
#include "model/voice_heads.h"

int16_t page_count = 1;
int16_t current_page = 1;

void count_pages()
{
    page_count = 1;
    for (int v = 0; v < voice_count; ++v) {
        if (voice_inactive(v) || !piece_start[v])
            continue;
        int16_t breaks = 0;
        for (Node n = next(piece_start[v]); n; n = next(n)) {
            if (kind(n) != ENDSYST)
                continue;
            if (xendpiece(n))
                break;
            if (xendpage(n))
                ++breaks;
        }
        if (breaks + 1 > page_count)
            page_count = int16_t(breaks + 1);
    }
}

int16_t bar_number_at(Node node)
{
    int16_t count = 0;
    for (Node n = node; n; n = back(n)) {
        if (kind(n) != BAR)
            continue;
        // A restart numbers the measure after it; the bar line itself does
        // not count.
        if (xrestart(n))
            return int16_t(xrestart_num(n) + count);
        if (!xunnumbered(n))
            ++count;
    }
    return int16_t(option_word(current_context, OPT_FIRST_BAR_NUMBER) + count);
}

static Node first_note_after(Node n)
{
    for (n = next(n); n; n = next(n))
        if (kind(n) == NOTE)
            return n;
    return NIL;
}

Node find_bar_node(int16_t bar, int16_t voice)
{
    if (voice < 0 || voice >= voice_count || !piece_start[voice])
        return NIL;
    int32_t b = option_word(current_context, OPT_FIRST_BAR_NUMBER);
    if (b >= bar)
        return first_note_after(piece_start[voice]);
    for (Node n = next(piece_start[voice]); n; n = next(n)) {
        if (kind(n) != BAR)
            continue;
        if (xrestart(n))
            b = xrestart_num(n);
        else if (!xunnumbered(n))
            ++b;
        if (b >= bar)
            return first_note_after(n);
    }
    return NIL;
}

int16_t page_of_bar(int16_t bar)
{
    int16_t voice = -1;
    for (int v = 0; v < voice_count && voice < 0; ++v)
        if (!voice_inactive(v))
            voice = int16_t(v);
    if (voice < 0)
        return 1;
    Node from = find_bar_node(bar, voice);
    if (!from) {
        // A bar past the end of the voice is on its last page.
        for (from = piece_start[voice]; next(from); from = next(from)) {
        }
        from = back(from);
    }
    int16_t count = 0;
    for (Node n = from; n; n = back(n))
        if (kind(n) == ENDSYST && xendpage(n) && !xstartpiece(n) && !xendpiece(n))
            ++count;
    return int16_t(1 + count);
}
