#pragma once
// The dense page the plot benchmark draws and the plot images test compares:
// twelve systems of two staves, 110 chords a staff, about 10,000 elements
// (staff lines, note heads, dots, stems, beams, ties and texts). The caller
// has made the element list's head, the fonts and the parameter table.
#include <QFontDatabase>
#include <QString>

#include <string>

#include "engine/ge_list.h"
#include "engine/screen_map.h"
#include "model/layout_records.h"
#include "params/font_codes.h"
#include "params/param_table.h"

#include "offscreen_app.h"

inline int build_dense_page()
{
    int elements = 0;
    for (int staff = 0; staff < 24; ++staff) {
        const int16_t mid = int16_t(7400 - staff * 290);
        staff_data[staff].ymid = mid;
        staff_data[staff].yspace = 50;
        for (int k = -2; k <= 2; ++k, ++elements)
            GEline(0, 600, int16_t(mid + 50 * k), int16_t(staff), 0, 5800, int16_t(mid + 50 * k), int16_t(staff), 0,
                   10, 0, 0, 0, 0, 0, 0, 0, GP_STAFF_LINES, NIL);
        GEcharacter(0, 680, int16_t(mid - 50), int16_t(staff), 112, 0, GP_CLEF, NIL);
        for (int chord = 0; chord < 110; ++chord) {
            const int16_t x = int16_t(1000 + chord * 43), y = int16_t(mid - 100 + (chord % 9) * 25);
            Node owner = Node(uint32_t(1000 + staff * 100 + chord)); // one NOTEPTR run per chord
            GEcharacter(0, x, y, int16_t(staff), 73, 0, GP_NOTE_HEAD, owner);
            GEcharacter(0, int16_t(x + 90), y, int16_t(staff), 20, 0, GP_DOT, owner);
            GEline(0, int16_t(x + 58), y, int16_t(staff), 0, int16_t(x + 58), int16_t(y + 350), int16_t(staff), 0,
                   10, 0, 0, 0, 0, 0, 0, 0, GP_STEM_UP, owner);
            if (chord % 2 == 0)
                GEline(0, int16_t(x + 58), int16_t(y + 350), int16_t(staff), 0, int16_t(x + 153), int16_t(y + 360),
                       int16_t(staff), 0, 50, 0, 0, 0, 0, 0, 0, 0, GP_BEAM, owner);
            if (chord % 6 == 0)
                GEcurve(0, x, int16_t(y - 60), int16_t(staff), int16_t(x + 60), int16_t(y - 120), 0,
                        int16_t(x + 130), int16_t(y - 120), 0, int16_t(x + 190), int16_t(y - 60), int16_t(staff), 1,
                        0, 0, 0, GP_TIE, owner);
            if (chord % 12 == 0)
                GEstring(0, x, int16_t(y - 220), 0, 0, int16_t(staff), platform_fonts.times, 1, 12, 2, 0, "dolce", 0,
                         GP_ANNO, owner);
            elements += 3 + (chord % 2 == 0) + (chord % 6 == 0) + 2 * (chord % 12 == 0);
        }
    }
    GE_list_complete();
    return elements;
}

// The dense page with what it needs made first: the music fonts from the
// source tree, the parameter table and the element list's head. Returns the
// element count.
inline int build_dense_page_with_fonts()
{
    const QString source = source_folder();
    for (const char *file : {"/fonts/VOSK.TTF", "/fonts/PIRN.TTF"})
        QFontDatabase::addApplicationFont(source + file);
    look_up_platform_fonts();
    param_table_init(ParamTableInputs{});
    GE_create_head();
    return build_dense_page();
}
