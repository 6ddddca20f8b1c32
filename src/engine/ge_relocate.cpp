// After a staff of the shown page is dragged, the elements tied to it move
// with it without a reformat; lines and curves between two staves follow
// their staff or the middle between it and its neighbour.
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/report_error.h"

// Mode 0 ties y to its own staff, 1 to the middle between its staff and the
// one before, 2 to the middle between its staff and the one after; 3 never
// moves.
static int16_t relocated(int16_t y, int pstaff, int mode, int dragged, int16_t dy)
{
    switch (mode) {
    case 0:
        return pstaff == dragged ? int16_t(y - dy) : y;
    case 1:
        return dragged == pstaff - 1 || dragged == pstaff ? int16_t(y - dy / 2) : y;
    case 2:
        return dragged == pstaff + 1 || dragged == pstaff ? int16_t(y - dy / 2) : y;
    default:
        return y;
    }
}

void GEyrelocate(int16_t pstaff, int16_t dy)
{
    if (!GE_head)
        return;
    for (Node e = next(GE_head); e; e = next(e)) {
        switch (raw_kind(e)) {
        case GE_CHAR:
            if (gcharx(e) != GE_CONTINUE)
                set_gchary(e, relocated(gchary(e), gcharps(e), 0, pstaff, dy));
            break;
        case GE_LINE:
            set_gliney1(e, relocated(gliney1(e), glineps1(e), gyreloc(e), pstaff, dy));
            set_gclipy1(e, relocated(gclipy1(e), glineps1(e), gyreloc(e), pstaff, dy));
            set_gliney2(e, relocated(gliney2(e), glineps2(e), gyreloc2(e), pstaff, dy));
            set_gclipy2(e, relocated(gclipy2(e), glineps2(e), gyreloc2(e), pstaff, dy));
            break;
        case GE_CURVE:
            set_gcurvey1(e, relocated(gcurvey1(e), gcurveps1(e), 0, pstaff, dy));
            set_gc1y(e, relocated(gc1y(e), gcurveps1(e), 0, pstaff, dy));
            set_gcurvey2(e, relocated(gcurvey2(e), gcurveps2(e), 0, pstaff, dy));
            set_gc2y(e, relocated(gc2y(e), gcurveps2(e), 0, pstaff, dy));
            break;
        case GE_STRING:
        case NOTEPTR:
            break;
        default:
            report_error(4, "GEyrelocate: Unrecognized graphics-Graphics Object kind %hd",
                         int16_t(raw_kind(e)));
        }
    }
}
