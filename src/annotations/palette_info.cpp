// The palette's popups and its information strip: the offset of a point
// being dragged from the annotation's reference point, or the classes of
// the current annotation: where it is duplicated, and what playback reads
// in a text.
#include <algorithm>
#include <cstdio>
#include <string>

#include "annotations/annotations_services.h"
#include "annotations/palette.h"
#include "editing/editing_services.h"
#include "editing/nearest.h"
#include "midi/midi_services.h"
#include "midi/playback.h"
#include "model/dialog_items.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "shell/music_window.h"
#include "toolbox/dialogs.h"

namespace {

constexpr const char *preset_entries[] = {"Standard", "Lyrics"};
constexpr const char *helper_entries[] = {"Title",        "Composer",     "Tempo",       "Dynamic",
                                          "Fret Grid",    "Chord Symbol", "General MIDI"};

bool duplicated_in_every_part(Node head)
{
    return kind(head) == TPARAM ? xeverypart(head) : xline_everypart(head);
}
bool duplicated_each_system(Node head) { return kind(head) == TPARAM ? xeachsys(head) : xline_eachsys(head); }
bool duplicated_each_page(Node head) { return kind(head) == TPARAM ? xeachpage(head) : xline_eachpage(head); }

// A tempo mark as it is typed: the escape of its unit ("\q" a quarter,
// "\hd" a dotted half) and the tempo.
std::string tempo_text(Node head, Node note)
{
    double tempo = 0;
    int16_t unit = 0, dots = 0;
    if (!read_tempo_mark(note, head, &tempo, &unit, &dots) || unit < 1 || unit > 6)
        return {};
    constexpr char unit_letters[] = "whqest";
    char line[48];
    std::snprintf(line, sizeof line, "  \\%c%.*s = %g\n", unit_letters[unit - 1], int(std::clamp<int16_t>(dots, 0, 2)),
                  "dd", tempo);
    return line;
}

// The classes playback and the hidden-text settings know a text by. The
// note is where the glyph parameters it is compared with are looked up.
std::string text_classes(Node head, Node note, bool duplicated)
{
    std::string out;
    int16_t trailing = 0;
    if (dynamic_index_of_text(note, head, &trailing) != NOT_A_DYNAMIC)
        out += "  Dynamic\n";
    if (pedal_mark_kind(note, head))
        out += "  Pedal\n";
    if (breath_mark_kind(note, head))
        out += "  Breath\n";
    // After a duplication label the strip has room only for the short names.
    const int16_t data_class = is_param_anno(head);
    if (data_class == ANNO_PARAM)
        out += duplicated ? "  Param\n" : "  Parameter\n";
    else if (data_class != ANNO_PLAIN)
        out += duplicated ? "  MIDI\n" : "  MIDI Message\n";
    out += tempo_text(head, note);
    return out;
}

std::string anno_classes(Node head, Node note)
{
    std::string out;
    if (!head || (kind(head) != TPARAM && kind(head) != LINE))
        return out;
    if (duplicated_in_every_part(head))
        out += "  In Every Part\n";
    if (duplicated_each_system(head))
        out += "  At Each System\n";
    if (duplicated_each_page(head))
        out += "  On Each Page\n";
    if (kind(head) == TPARAM)
        out += text_classes(head, note ? note : head, !out.empty());
    return out;
}

} // namespace

int16_t anno_popup_menu(int16_t item)
{
    if (!palette_dialog())
        return 0;
    if (item == PAL_PRESETS)
        return popup_under_item(palette_dialog(), item, preset_entries);
    if (item == PAL_HELPERS)
        return popup_under_item(palette_dialog(), item, helper_entries);
    return 0;
}

void draw_anno_palette(int16_t x, int16_t y, Node head, Node note)
{
    if (!palette_dialog() || MODE == MUSIC_MODE)
        return;
    std::string text;
    if (x != -1) {
        int32_t h = 0, v = 0;
        page_to_window(x, y, &h, &v);
        const Point mark{h, v};
        track_ruler_marks(&mark);
        int16_t rx = 0, ry = 0;
        if (head && (kind(head) == TPARAM || kind(head) == LINE))
            anno_refloc(note ? note : anno_owner_note(head), head, &rx, &ry);
        char line[48];
        std::snprintf(line, sizeof line, "\xb1X = %5.1f\n\xb1Y = %5.1f", (x - rx) / 10.0, (y - ry) / 10.0);
        text = line;
    } else {
        text = anno_classes(head, note ? note : anno_owner_note(head));
    }
    if (Handle h = get_item_handle(palette_dialog(), PAL_STRIP))
        SetIText(h, MacString{text.c_str()});
}
