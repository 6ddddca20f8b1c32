// Weak stand-ins: the shell's, the editing code's and the highlighter's own
// definitions replace these as soon as they exist.
#include "engine/plot_services.h"

__attribute__((weak)) void draw_MusicWindow_controls(WindowPtr) {}
__attribute__((weak)) void draw_rulers(int16_t) {}
__attribute__((weak)) void draw_guides(int16_t) {}
__attribute__((weak)) void highlight_voice(int16_t, int16_t) {}
__attribute__((weak)) int16_t group_highlight_note(Node) { return 0; }
__attribute__((weak)) void reset_music_scroll_bars() {}

__attribute__((weak)) Point music_content_origin(WindowPtr window)
{
    return window ? Point{window->portRect.left, window->portRect.top} : Point{0, 0};
}

// The preferences' default colour table.
__attribute__((weak)) RGBColor prefs_color(int16_t index)
{
    static const RGBColor table[16] = {
        {0, 0, 0},     {255, 0, 0},   {0, 160, 0},   {0, 0, 255},     {255, 128, 0},   {160, 0, 160},
        {0, 160, 160}, {128, 64, 0},  {255, 0, 160}, {96, 96, 96},    {128, 0, 0},     {0, 96, 0},
        {0, 0, 128},   {160, 160, 0}, {64, 64, 192}, {192, 192, 192},
    };
    return table[index & 15];
}
