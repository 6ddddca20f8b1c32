// Weak stand-ins: the shell's, the engine's and the graphic-element list's
// own definitions replace these as soon as they exist.
#include "documents/document_services.h"

__attribute__((weak)) int16_t current_page = 1;
__attribute__((weak)) uint8_t preference_playback_bytes[96] = {};

__attribute__((weak)) int16_t set_up_offscreen_grafport(int16_t, int16_t, int16_t) { return 1; }
__attribute__((weak)) int32_t first_inconsistent_playback_bar() { return -1; }

__attribute__((weak)) void GE_default_clip(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t *cx1,
                                           int16_t *cy1, int16_t *cx2, int16_t *cy2)
{
    constexpr int16_t margin = 280;
    *cx1 = int16_t(x1 <= x2 ? x1 - margin : x1 + margin);
    *cx2 = int16_t(x1 <= x2 ? x2 + margin : x2 - margin);
    *cy1 = int16_t(y1 <= y2 ? y1 - margin : y1 + margin);
    *cy2 = int16_t(y1 <= y2 ? y2 + margin : y2 - margin);
}
