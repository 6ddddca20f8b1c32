/*
 * Builds, refills and frees short private node chains that stand in for an annotation while its
 * pieces are drawn. A chain is either duplicated from an existing annotation or made from a string
 * as a TPARAM, its PDATA and a run of TEXT nodes. The destructor frees by following next, so the
 * chain must be cut off from any other list by then.
 */
#include "engine/line_shape_copies.h"

#include <cstring>

#include "model/fields.h"
#include "model/pool.h"

AnnoCopy::AnnoCopy(Node anno)
{
    Node tail = NIL;
    for (Node n = anno; n; n = next(n)) {
        if (n != anno && raw_kind(n) != PDATA && raw_kind(n) != TEXT)
            break;
        Node c = newOrlan(raw_kind(n), raw_context(n));
        if (!c)
            break;
        // Both links are set after the memcpy, so nothing it brings over can leave the copy
        // pointing into the source chain.
        std::memcpy(rec(c), rec(n), 24);
        set_next(c, NIL);
        set_back(c, tail);
        if (tail)
            set_next(tail, c);
        else
            head = c;
        tail = c;
    }
}

AnnoCopy::~AnnoCopy()
{
    // Only the copy's own nodes, should it still be linked anywhere.
    for (Node n = head; n && (n == head || raw_kind(n) == PDATA || raw_kind(n) == TEXT);) {
        Node after = next(n);
        destroyOrlan(n);
        n = after;
    }
}

AnnoCopy AnnoCopy::text(const char *text, int16_t font, int charset, int size, int style)
{
    AnnoCopy copy;
    Node t = newOrlan(TPARAM, 0), pd = t ? newOrlan(PDATA, 0) : NIL;
    // A failed allocation frees the half-made pair and returns a copy whose head is NIL.
    if (!t || !pd) {
        if (t)
            destroyOrlan(t);
        return copy;
    }
    set_next(t, pd);
    set_back(pd, t);
    copy.head = t;
    set_xtextfont(t, font);
    set_xcharset(t, uint32_t(charset));
    set_xtextsize(t, int8_t(size));
    set_xtextface(t, uint32_t(style));
    set_xkeep_hyphen(t, 1);
    set_xkeep_underline(t, 1);
    set_xcue_same_size(t, 1);
    copy.set_text(text);
    return copy;
}

void AnnoCopy::set_text(const char *text)
{
    if (!head)
        return;
    Node pd = next(head);
    // Drop the old TEXT nodes, then chain new ones of 21 characters each.
    for (Node n = next(pd); n;) {
        Node after = next(n);
        destroyOrlan(n);
        n = after;
    }
    set_next(pd, NIL);
    Node tail = pd;
    size_t len = std::strlen(text), at = 0;
    // Runs at least once, so an empty text still gets one zeroed TEXT node; 25 characters take two
    // nodes, of 21 and 4.
    do {
        Node tx = newOrlan(TEXT, 0);
        if (!tx)
            return;
        for (int i = 0; i < 22; ++i)
            set_xtext(tx, i, i < 21 && at + size_t(i) < len ? uint8_t(text[at + size_t(i)]) : 0);
        set_back(tx, tail);
        set_next(tail, tx);
        set_next(tx, NIL);
        tail = tx;
        at += 21;
    } while (at < len);
}
