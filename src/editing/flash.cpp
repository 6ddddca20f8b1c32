// Blinking of the insertion point and the nearest-note search.
#include <chrono>
#include <cstdlib>

#include "editing/selection.h"
#include "model/searches.h"
#include "model/report_error.h"

Node flashing_node;
int16_t flash_state = 1;
static int64_t last_toggle = 0;

// Ticks of 1/60 s, like the event records.
static int64_t ticks_now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() * 60 / 1000;
}

// The usual caret blink time, 530 ms, in ticks.
static constexpr int64_t FLASH_INTERVAL = 530 * 60 / 1000;

void start_flashing(Node note)
{
    if (!is_placed_note(note)) {
        flashing_node = NIL;
        return;
    }
    flashing_node = note;
    flash_state = 1;
    last_toggle = ticks_now() - FLASH_INTERVAL;
}

void stop_flashing(Node note)
{
    if (!is_placed_note(note)) {
        flashing_node = NIL;
        return;
    }
    if (note != flashing_node) {
        report_error(4, "Inconsistent call to stop_flashing in flash.");
        flashing_node = NIL;
        return;
    }
    flash_state = 1; // the note is drawn normally again
    flashing_node = NIL;
}

void flash_tick()
{
    if (!flashing_node)
        return;
    int64_t now = ticks_now();
    if (now - last_toggle < FLASH_INTERVAL)
        return;
    flash_state = int16_t(1 - flash_state);
    last_toggle += FLASH_INTERVAL;
    if (now - last_toggle > FLASH_INTERVAL)
        last_toggle = now; // no burst of catch-up toggles
}

// Nothing is visible until a page has been formatted, so there is no note to
// select yet.
void select_nearest_note(int32_t, int32_t, int16_t, int16_t) {}

int16_t approx_distance(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    return int16_t((std::abs(x1 - x2) >> 1) + (std::abs(y1 - y2) >> 1));
}
