// The small marks at the end of a stem: flags of unbeamed notes, tremolo
// strokes, the slash of a grace note, and the pixel rounding of a stem.
#include "engine/chord_drawing.h"
#include "engine/ge_list.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

namespace {

// Draws small stem marks by turning a note's fields and layout parameters into one graphic element
// for each call, handed to GE_char or GE_line with the note as owner. The drawing functions take
// the staff and position from the caller and add offsets looked up through P. What does not apply,
// such as a flag on a quarter note, ends in an early return with nothing drawn. The last function
// only computes a distance.
int16_t P(int16_t param, Node n) { return xval_int(param, n, nullptr); }

// Flags exist for the eighth (duration code 4) to the 128th (8).
int16_t flag_param(Node n, int16_t eighth_param)
{
    // The flag parameters are numbered in duration order, so code 6 takes eighth_param + 2. The
    // result 0 tells the callers that there is no flag.
    unsigned code = xlgval(n);
    return code >= 4 && code <= 8 ? int16_t(eighth_param + code - 4) : 0;
}

bool stem_up(Node n)
{
    Node d = ntdata_of(n);
    return d && xstmdir(d) == STEM_UP;
}

} // namespace

void draw_flags(Node n, int16_t y, int16_t ps)
{
    int16_t param = flag_param(n, PARAM_STEM_UP_EIGHTH_NOTE);
    if (!param)
        return;
    Node d = ntdata_of(n);
    GE_char({.x = xhdx(d) + xstemxoff(d), .y = y - P(PARAM_Y_OFFSET_END_STEM, n), .pstaff = ps,
             .param = param, .code = GP_FLAG_UP},
            n);
}

void draw_down_flag(Node n, int16_t y, int16_t ps)
{
    int16_t param = flag_param(n, PARAM_STEM_DOWN_EIGHTH_NOTE);
    if (!param)
        return;
    Node d = ntdata_of(n);
    GE_char({.x = xhdx(d) + xstemxoff(d), .y = y, .pstaff = ps, .param = param, .code = GP_FLAG_DOWN}, n);
}

void plot_tremolo(Node n, int16_t ps, int16_t x, int16_t y)
{
    if (xrest(n) || !xtremolo(n))
        return;
    int yy = y;
    // Only an up stem moves the strokes by the height parameter; without NTDATA the stem counts as
    // not up.
    if (stem_up(n))
        yy -= P(PARAM_HEIGHT_GIVEN_TREMOLO, n);
    // One stroke takes the single-slash parameter itself, three strokes the one two places after
    // it.
    GE_char({.x = x - P(PARAM_X_OFFSET_CENTERING_TREMOLO, n), .y = yy, .pstaff = ps,
             .param = int16_t(PARAM_SINGLE_SLASH_TREMOLO_MARK + xtremolo(n) - 1), .code = GP_TREMOLO},
            n);
}

void plot_slash(Node n, int16_t ps, int16_t x, int16_t y, int down, int beamed)
{
    if (xrest(n))
        return;
    // A down stem mirrors the slash vertically; the x offsets stay the same.
    int g = down ? -1 : 1;
    int16_t x1 = beamed ? PARAM_GRACE_BEAM_SLASH_X : PARAM_GRACE_NOTE_SLASH_X;
    int16_t y1 = beamed ? PARAM_GRACE_BEAM_SLASH_Y : PARAM_GRACE_NOTE_SLASH_Y;
    int16_t x2 = beamed ? PARAM_GRACE_BEAM_SLASH_ENDING_X : PARAM_GRACE_NOTE_SLASH_ENDING_X;
    int16_t y2 = beamed ? PARAM_GRACE_BEAM_SLASH_ENDING_Y : PARAM_GRACE_NOTE_SLASH_ENDING_Y;
    GE_line({.x1 = x + P(x1, n), .y1 = y + g * P(y1, n), .ps1 = ps, .x2 = x + P(x2, n),
             .y2 = y + g * P(y2, n), .ps2 = ps, .width = P(PARAM_GRACE_NOTE_SLASH_LINE, n),
             .code = GP_GRACE_SLASH},
            n);
}

int16_t screen_stem_offset(Node n)
{
    if (!stem_up(n))
        return 0;
    int w = P(PARAM_STEM_LINE_WIDTH, n);
    int scale = screen_scale > 0 ? screen_scale : 1;
    // Rounds the width to whole pixels, at least one: with scale 4 and half 2, a width of 7
    // becomes 8 and gives 1, while 5 becomes 4 and gives -1.
    int r = w < scale ? scale : scale * ((w + screen_scale_half) / scale);
    return int16_t(r - w);
}
