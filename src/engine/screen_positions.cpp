// Hit tests, highlighting and drags read the screen copies of the positions,
// which change only when a page is complete, so a half-formatted page never
// shows through them.
#include "engine/format_page.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/view_state.h"

void copy_screen_positions()
{
    for (int v = 0; v < voice_count; ++v) {
        if (voice_inactive(v) || !page_start[v])
            continue;
        for (Node n = next(page_start[v]); n; n = next(n)) {
            int k = kind(n);
            if (k == ENDSYST && (xendpage(n) || xendpiece(n)))
                break;
            if (k == NOTE) {
                Node d = ntdata_of(n);
                if (!d)
                    continue;
                if (formatter_vis_noterest(n)) {
                    set_xscrhdx(d, xhdx(d));
                    set_xscrhdy(d, xhdy(d));
                    set_xscrrestchar(d, xrestchar(d));
                } else {
                    set_xscrhdx(d, NOT_PLACED);
                    set_xscrhdy(d, NOT_PLACED);
                }
            } else if (k == PDATA) {
                set_xscrx1(n, xx1(n));
                set_xscry1(n, xy1(n));
                set_xscrx2(n, xx2(n));
                set_xscry2(n, xy2(n));
            } else if (k == BAR) {
                set_xscrbarx(n, xbarx(n));
            }
        }
    }
    for (int k = 0; k < MAX_STAVES; ++k) {
        staff_data[k].scr_sysstart = staff_data[k].sysstart;
        staff_data[k].scr_ymid = staff_data[k].ymid;
    }
}
