// The sustain pedal as played: each kept pedal message becomes a hidden
// pedal mark at the entered note during which it fell. The velocities came
// with the played keys already.
#include "midi/recording.h"

#include <algorithm>

#include "midi/midi_services.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/kinds.h"

namespace {

Node next_note(Node n)
{
    for (n = next(n); n; n = next(n)) {
        if (kind(n) == NOTE)
            return n;
        if (kind(n) == ENDSYST && xendpiece(n))
            return NIL;
    }
    return NIL;
}

// The entered note at a tick position from the first entered note.
Node note_at(int64_t position)
{
    Node note = first_recorded_entry;
    while (note && kind(note) != NOTE)
        note = next(note);
    int64_t at = 0;
    while (note) {
        Node first, last;
        const int32_t length = voice_chord(note, &first, &last);
        Node following = next_note(last);
        if (position < at + length || !following)
            return first;
        at += length;
        note = following;
    }
    return NIL;
}

} // namespace

void retain_velocities()
{
    const Recording &r = recording;
    if (!r.midi || !first_recorded_entry)
        return;
    const int unit = record_settings_now().beat_unit;
    const int64_t beat_ticks = 131072 >> std::clamp(unit, 0, 16);
    for (Node m = next(r.midi); m; m = next(m)) {
        const int64_t time = uint32_t(xmiditime(m));
        int32_t b = r.count;
        while (b > 0 && int64_t(r.beat[b]) > time)
            --b;
        const int64_t span = b < r.count ? int64_t(r.beat[b + 1]) - int64_t(r.beat[b]) : 0;
        const double fraction = span > 0 ? std::clamp(double(time - int64_t(r.beat[b])) / double(span), 0.0, 1.0) : 0.0;
        const double beats = double(b - r.first_beat) + fraction;
        Node note = note_at(std::max<int64_t>(0, int64_t(beats * double(beat_ticks))));
        if (note)
            insert_pedal_mark(note, xmidi(m, 2) >= 64 ? 1 : 0);
    }
}
