// What a rebuild of the parameter table depends on, gathered from where it
// lives now: the current notation context's options record, the music-font
// preference and the fonts looked up at start. Opening a piece and loading a
// view rebuild through here so that the table always matches the context
// being shown.
#include "params/param_table.h"

#include "documents/header.h"
#include "params/font_codes.h"
#include "shell/shell_services.h"

ParamTableInputs current_param_table_inputs()
{
    ParamTableInputs in;
    in.min_linewidth = option_word(current_context, OPT_MIN_LINE_WIDTH);
    in.note_spacing = option_real(current_context, OPT_REAL_14);
    in.default_music_font = prefs_default_music_font();
    in.symbol_font = platform_fonts.symbol;
    in.simplified_font = platform_fonts.simplified;
    return in;
}

void refill_param_table()
{
    param_table_init(current_param_table_inputs());
}
