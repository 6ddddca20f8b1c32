/*
 * Builds the state the chain tests run on, formats one page of a piece and turns the resulting
 * staff chains into text lines that tests compare. A test builds voices, then calls format, which
 * marks page ends, counts pages, runs format_page and returns the dump. The dump walks the chains
 * hanging from staff_data, so it shows the latest format only. Note order in it is chain order: by
 * staff, then layer, then position in the chain.
 */
#include "chain_fixture.h"

#include <cstdio>

#include "documents/header.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "engine/spacing.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/staff_chains.h"
#include "model/view_state.h"
#include "params/param_table.h"

void ChainPassTest::SetUp()
{
    PoolTest::SetUp();
    header_defaults();
    param_table_init(ParamTableInputs{});
    clear_layout_records();
    GE_create_head();
    oldpage = -500;
    page_count = 1;
    insertion_point = NIL;
    PARTIALLY_FORMATTED = 0;
    enable_interrupt();
}

void ChainPassTest::TearDown()
{
    // The chain heads and the element list head go before the base class teardown, the reverse of
    // the order in SetUp.
    free_print_chain_heads();
    GE_free_head();
    enable_interrupt();
    PoolTest::TearDown();
}

std::vector<std::string> ChainPassTest::format(int16_t page)
{
    // A piece's last system ends its last page.
    for (int v = 0; v < voice_count; ++v)
        for (Node n = piece_start[v]; n; n = next(n))
            if (raw_kind(n) == ENDSYST && xendpiece(n))
                set_xendpage(n, 1);
    count_pages();
    // Same value as in SetUp, so a second format in one test starts from the same oldpage as the
    // first.
    oldpage = -500;
    EXPECT_EQ(format_page(page, 0), 1);
    // Until the drawing passes exist, a page formatted again leaves an
    // empty element list, which the next format remarks on.
    std::erase_if(reports.reports,
                  [](const Report &r) { return r.message == "New Graphics Object list is empty in GEinit."; });
    return dump();
}

namespace {

// Counts the NOTE nodes ahead of this one in its voice, so the first note is 0; other kinds of
// node are skipped.
int note_index(Node note)
{
    Node n = piece_start[xvoice(note)];
    int i = 0;
    for (; n && n != note; n = next(n))
        if (raw_kind(n) == NOTE)
            ++i;
    return i;
}

Node chord_records(Node note)
{
    // The chord's records follow the note data of its last note in the chain, so any note of a
    // chord leads to the same CDDATA, or to NIL if none is there.
    Node n = note;
    while (!ends_staff_chord(n) && chain_next(n))
        n = chain_next(n);
    Node cd = next(ntdata_of(n));
    return cd && raw_kind(cd) == CDDATA ? cd : NIL;
}

} // namespace

std::vector<ChainPassTest::Chained> ChainPassTest::chained_notes()
{
    std::vector<Chained> out;
    for (int k = 0; k < pstaves; ++k)
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer) {
            Node head = staff_data[k].ppnt[layer];
            // The head is no note, so the walk starts behind it; a layer without a head adds
            // nothing.
            for (Node n = head ? chain_next(head) : NIL; n; n = chain_next(n)) {
                Node cd = chord_records(n);
                Node cd2 = cd ? next(cd) : NIL;
                out.push_back({k, layer, n, cd2 ? int32_t(xswholec(cd2)) : 0, int(xhdx(ntdata_of(n))),
                               cd ? int(xorigin(cd)) : 0, cd2 ? int(chord_ideal_x(cd2)) : 0});
            }
        }
    return out;
}

std::vector<std::string> ChainPassTest::dump(bool with_x) const
{
    std::vector<std::string> lines;
    for (const Chained &c : chained_notes()) {
        const int k = c.staff;
        Node n = c.note;
        Node d = ntdata_of(n);
        Node cd = chord_records(n);
        char y[16];
        if (xrest(n) && staff_data[k].stype == 0)
            std::snprintf(y, sizeof y, "rest");
        else
            std::snprintf(y, sizeof y, "y%d", int(xhdy(d)) - staff_data[k].ymid);
        std::string tup;
        if (xtup_info(d))
            tup += "i";
        // Start, end and mark belong to the chord, so they are printed once, on the note that ends
        // it.
        if (xendscd(d) && cd) {
            if (xtup_start(cd))
                tup += "S";
            if (xtup_end(cd))
                tup += "E";
            if (xtup_mark(cd))
                {
                tup += 'M';
                tup += std::to_string(xtup_mark(cd));
            }
        }
        char line[160];
        // For example, "0.0 v0:1 t0| y-175 up B" is staff 0, layer 0, the second note of voice 0
        // at time 0, ending its chord, stem up, with xendbeam set and xtmpbeam clear.
        std::snprintf(line, sizeof line, "%d.%d v%u:%d t%u%s %s %s%s %s%s%s", k, c.layer, unsigned(xvoice(n)),
                      note_index(n), unsigned(c.time), xendscd(d) ? "|" : "", y,
                      xstmdir(d) == 2 ? "up" : xstmdir(d) == 1 ? "dn" : "??", xforced(d) ? "!" : "",
                      xendbeam(d) ? (xtmpbeam(d) ? "b" : "B") : "-", tup.empty() ? "" : " ", tup.c_str());
        std::string text = line;
        if (with_x)
            text += " x" + std::to_string(c.hdx) + " o" + std::to_string(c.origin) + " i" + std::to_string(c.ideal);
        lines.push_back(text);
    }
    return lines;
}
