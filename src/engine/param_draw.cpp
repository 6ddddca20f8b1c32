// Character parameters drawn and measured at the display scale. They live
// beside the screen mapping they need; the parameter lookup itself knows
// nothing of the screen.
#include "engine/param_draw.h"

#include "engine/screen_map.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"

namespace {

// Parameters drawn 2 points larger in the Parameters dialog's sample: the
// note symbols of tempo markings and the piano window, the dots, and the
// special accidentals.
bool drawn_larger(int16_t pindex)
{
    return (pindex >= PARAM_TEMPO_WHOLE_NOTE && pindex <= PARAM_DOUBLE_DOT) ||
           pindex == PARAM_PIANOWINDOW_BREVE_SYMBOL ||
           (pindex >= PARAM_SPECIAL_ACC_1 && pindex <= PARAM_SPECIAL_ACC_60);
}

void set_param_font(const ParamChar &c, int16_t size)
{
    TextFont2(OrlanToMacFont(c.font), c.charset);
    TextFace(c.style);
    TextSize(size);
}

}  // namespace

int16_t scaled_size(int16_t size)
{
    return int16_t(size * 10 / screen_scale);
}

void pDrawChar(int16_t pindex, Node node, const char *text, int16_t on_screen)
{
    if (node && kind(node) != NOTE) {
        const char *description =
            pindex >= 1 && pindex <= PARAM_MAX && param_array[pindex].description ? param_array[pindex].description : "";
        report_error(4, "Got a %s (%lx) for pDrawChar parameter %hd \"%s\"; want NOTE.", node_kind_name(node),
                     static_cast<unsigned long>(node_number(node)), pindex, description);
        return;
    }
    ParamChar c = xval_char(pindex, node, nullptr);
    const int16_t divisor = on_screen ? screen_scale : 10;
    Move(int16_t(c.x / divisor), int16_t(-c.y / divisor));
    int16_t size = on_screen ? scaled_size(int8_t(c.size)) : int8_t(c.size);
    if (drawn_larger(pindex))
        size = int16_t(size + 2);
    set_param_font(c, size);
    if (text) {
        DrawString(text);
        return;
    }
    const char sample[4] = {' ', char(c.ch), ' ', '\0'};
    Move(int16_t(-CharWidth(' ')), 0);
    DrawString(sample);
}

int32_t char_param_width(const ParamChar &record, const char *text)
{
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    set_param_font(record, scaled_size(int8_t(record.size)));
    const char single[2] = {char(record.ch), '\0'};
    int32_t width = int32_t(StringWidth(text ? text : single)) * screen_scale;
    SetPort(saved);
    return width;
}
