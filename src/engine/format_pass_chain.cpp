// The order of the passes that format one system. A step without a function
// is skipped, so a test can leave a pass out.
#include "engine/format_page.h"

#include "engine/anno_drawing.h"
#include "engine/chain_passes.h"
#include "engine/print_geometry.h"
#include "engine/relocate.h"
#include "engine/spacing.h"
#include "engine/system_drawing.h"
#include "engine/ties_pass.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/view_state.h"

// Staves of the system take line count, line distance and type from the
// PRINT in force of the voices printed on them.
static int16_t staff_geometry()
{
    begin_system_reports();
    for (int v = 0; v < voice_count; ++v) {
        Node print = voice_data[v].print;
        if (voice_inactive(v) || !print)
            continue;
        int16_t k = print_pstaff(print);
        if (k < 0)
            continue;
        take_print_geometry(k, print);
        SDATA &sd = staff_data[k];
        // An eight-line piano tablature with half-space lines sits between
        // the page's 10-unit grid lines.
        if (sd.stype == 3 && sd.nlines == 8 && sd.yspace % 20 == 10)
            sd.ymid = int16_t(sd.ymid + 5);
    }
    return 1;
}

FormatPass format_pass_chain[] = {
    {"staff geometry", staff_geometry},
    {"print chains and voice alignment", link_print_chains},
    {"staff chords and beams", sort_and_beam},
    {"vertical note positions", compute_xhdy},
    {"stem directions", setstdir},
    {"prune staff chords", prune},
    {"beam ends", fixbeam},
    {"room between staves", make_staff_room},
    {"spacing", spacing},
    {"springs and rods", relocate},
    {"system drawing", plotnotes},
    {"room between systems, once drawn", keep_drawn_systems_apart},
    {"tuplet groups", find_tup_groups},
    {"ties, slurs and marks", slurtie_and_marks},
    {"annotations", draw_anno_system},
    {"lyric hyphens", draw_lyric_hyphens},
    {"annotations, second pass", draw_anno_system_2},
};
const int format_pass_count = int(sizeof format_pass_chain / sizeof format_pass_chain[0]);

int16_t format_system_passes()
{
    static uint32_t runs = 0;
    for (int i = 0; i < format_pass_count; ++i) {
        if (!format_pass_chain[i].run)
            continue;
        if (++runs == 0) // 0 means no run
            ++runs;
        format_pass_run = runs;
        int16_t ok = format_pass_chain[i].run();
        format_pass_run = 0;
        if (!ok)
            return 0;
    }
    return 1;
}
