/*
 * Writes a voice list front to back. The VoiceWriter constructor makes the head and registers it
 * in the global start tables; later calls insert after last and move last on. finish() must come
 * last, since it adds the ENDSYST marked as the piece's end.
 */
#include "support/layout_voice.h"

#include <algorithm>
#include <cstring>

#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/voice_heads.h"

VoiceWriter::VoiceWriter(int v, bool printed) : voice(v)
{
    head = newOrlan(ENDSYST, 0);
    set_xstartpiece(head, 1);
    set_xendpage(head, 1);
    set_xsys_voice(head, uint32_t(v));
    last = head;
    piece_start[v] = head;
    page_start[v] = head;
    // The count can grow but not shrink here, so voices may be started in any order.
    voice_count = int16_t(std::max<int>(voice_count, v + 1));
    add(VINFO);
    if (printed)
        add(PRINT);
}

Node VoiceWriter::add(int k, int context)
{
    Node n = newOrlan(k, context);
    insertvc(n, last);
    last = n;
    return n;
}

Node VoiceWriter::note(int stsize)
{
    Node n = add(NOTE);
    set_xendvcd(n, 1);
    set_xvoice(n, uint32_t(voice));
    if (stsize >= 0)
        set_xstsize(add(NTDATA), uint32_t(stsize));
    return n;
}

Node VoiceWriter::endsyst(bool endpage)
{
    Node e = add(ENDSYST);
    set_xendpage(e, endpage);
    set_xsys_voice(e, uint32_t(voice));
    return e;
}

Node VoiceWriter::finish()
{
    Node e = endsyst(true);
    set_xendpiece(e, 1);
    return e;
}

Node add_text_anno(VoiceWriter &w, const char *text, int context)
{
    Node t = w.add(TPARAM, context);
    size_t len = std::strlen(text);
    size_t done = 0;
    // A do loop, so an empty text still gets one TEXT node. Pieces take at most xtext_count - 1
    // bytes, leaving the last byte unwritten.
    do {
        Node piece = w.add(TEXT, context);
        size_t n = std::min<size_t>(len - done, xtext_count - 1);
        std::memcpy(xtext_bytes(piece), text + done, n);
        done += n;
    } while (done < len);
    return t;
}

void clear_voices()
{
    for (int v = 0; v < MAX_VOICES; ++v)
        piece_start[v] = page_start[v] = NIL;
    voice_count = 0;
}
