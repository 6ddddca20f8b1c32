// Playing one note with its performance data, and stopping the notes whose
// end has come. Tied notes and bends continue a sounding note instead of
// starting a new one, so a tie sounds as one note.
#include "midi/playback.h"

#include <algorithm>
#include <cstdlib>

#include "engine/ties_pass.h"
#include "midi/midi_output.h"
#include "model/fields.h"

namespace {

constexpr uint32_t BEND_STEP = 20; // ms live, ticks in a file pass

void start_sound(uint16_t pitch, int volume, int mode, int channel, int count, uint32_t time, bool to_file)
{
    if (to_file)
        note_on(pitch, volume, mode, channel, count, time, true);
    else
        start_note_in_future(pitch, volume, mode, channel, count, time);
}

void stop_sound(uint16_t pitch, int mode, int channel, int count, uint32_t time, bool to_file)
{
    if (to_file)
        note_off(pitch, mode, channel, count, time, true);
    else
        stop_note_in_future(pitch, mode, channel, count, time);
}

// A pitch word in 4095 units a semitone.
int32_t bend_units(uint16_t p) { return (pitch_semitone(p) * 200 + pitch_fraction(p)) * 4095 / 200; }

} // namespace

void reset_pitch_bend(int channel, uint32_t time, bool to_file)
{
    // 0x40 in the high data byte is 64 * 128 = 8192, the centre of the wheel.
    const uint8_t message[3] = {uint8_t(0xE0 + (channel & 15)), 0, 0x40};
    playback_send(message, 3, time, to_file);
}

void play_pitch_bend(uint32_t start, uint32_t end, uint16_t from, uint16_t to, uint16_t base, int channel,
                     bool to_file)
{
    int32_t a = bend_units(from), b = bend_units(to);
    int32_t base_units = pitch_semitone(base) * 4095;
    int32_t steps = std::max<int32_t>(int32_t((int64_t(end) - int64_t(start)) / BEND_STEP), 1);
    int32_t increment = (b - a) / steps;
    // The division's remainder is taken up at the start, so the last step lands exactly on b. A
    // semitone bend in 25 steps has an increment of 163 and a remainder of 20: the values run from
    // 8375 to 8192 + 4095 = 12287.
    int32_t value = b - increment * steps - base_units + 8192;
    uint32_t time = start;
    for (int32_t i = 0; i < steps; ++i) {
        value += increment;
        // A partner more than two semitones away goes past the wheel's
        // range; the bytes would wrap into another value.
        int32_t held = std::clamp<int32_t>(value, 0, 16383);
        const uint8_t message[3] = {uint8_t(0xE0 + (channel & 15)), uint8_t(held & 127), uint8_t((held >> 7) & 127)};
        playback_send(message, 3, time, to_file);
        time = clamp_time(double(time) + BEND_STEP);
    }
}

void play_glissando(uint32_t start, uint32_t end, uint16_t from, uint16_t to, int volume, int mode, int channel,
                    int count, bool continuing, bool to_file)
{
    // One note a semitone, leaving out the target pitch: 0x3C00 to 0x4000 plays 60, 61, 62 and 63.
    // The minimum of 1 avoids dividing by zero below.
    int n = std::max(std::abs(int(to) - int(from)) >> 8, 1);
    int step = to >= from ? 256 : -256;
    int64_t span = int64_t(end) - int64_t(start);
    for (int i = 0; i < n; ++i) {
        uint16_t pitch = uint16_t(std::clamp(int(from) + i * step, 0, 0xFFFF));
        // Each note's end is worked out by the same formula as the next one's start, so no
        // rounding gap opens between them.
        uint32_t on = clamp_time(double(start + span * i / n));
        uint32_t off = clamp_time(double(start + span * (i + 1) / n));
        if (!(i == 0 && continuing))
            start_sound(pitch, volume, mode, channel, count, on, to_file);
        stop_sound(pitch, mode, channel, count, off, to_file);
    }
}

void play_note(Node note, int voice, int remap_key, uint32_t start_time, uint32_t end_time, uint32_t tick_end,
               bool to_file)
{
    PlaybackVoice &pv = playback.voice[voice];
    if (pv.mode == PITCH_SILENT)
        return;
    uint16_t p = remap_key ? uint16_t(remap_key << 8) : uint16_t(xpitch(note));
    SoundingNote *entry = nullptr;
    for (int i = 0; i < playback.sounding_count; ++i) {
        SoundingNote &s = playback.sounding[i];
        // A sounding note is continued when it was tied or bent and its pitch, or the pitch it
        // bends to, is this note's on the same channel.
        if (s.continuing && s.channel == pv.channel && (s.bend_target ? s.bend_target : s.pitch) == p) {
            entry = &s;
            break;
        }
    }
    bool continues = entry != nullptr;
    bool was_bending = continues && entry->bend_target;
    if (!entry) {
        // With the list full the note is dropped, as nothing would remember to stop it.
        if (playback.sounding_count == MAX_SOUNDING)
            return;
        entry = &playback.sounding[playback.sounding_count++];
        *entry = {};
    }
    Node gliss = xgliss(note) ? find_partner_note(note, PARTNER_GLISS) : NIL;
    Node bend = NIL;
    if (!gliss && ((xtie(note) && xbendtie(note)) || (xslur(note) && xbendslur(note))))
        bend = find_partner_note(note, PARTNER_BENDTIE);
    entry->continuing = int16_t(xtie(note) || bend);
    // A note reached by a bend keeps the key that was struck, because that is the key the stop
    // must name.
    if (!was_bending)
        entry->pitch = p;
    entry->bend_target = bend ? uint16_t(xpitch(bend)) : 0;
    entry->mode = pv.mode;
    entry->channel = pv.channel;
    entry->count = pv.count;
    entry->end = tick_end;
    entry->wall_end = end_time;
    // A non-zero bend_end means a bend has moved the wheel; a note not reached by a bend needs it
    // centred first.
    if (!was_bending && pv.bend_end) {
        reset_pitch_bend(pv.channel, start_time, to_file);
        pv.bend_end = 0;
    }
    int volume = xvolume(note) + (playback.repeated_pass ? pv.dynamics_offset : 0);
    volume = std::clamp(volume, 0, 200);
    if (gliss)
        play_glissando(start_time, end_time, p, uint16_t(xpitch(gliss)), volume, pv.mode, pv.channel, pv.count,
                       continues, to_file);
    else if (!continues)
        start_sound(p, volume, pv.mode, pv.channel, pv.count, start_time, to_file);
    if (bend && end_time > pv.bend_end) {
        // The base is the struck key, not the pitch this bend begins at. After 60 bent to 62, a
        // bend on to 61 runs from 8192 + 8190 down to 8192 + 4095.
        play_pitch_bend(start_time, end_time, p, uint16_t(xpitch(bend)), entry->pitch, pv.channel, to_file);
        pv.bend_end = end_time;
    }
}

// The pass selects notes by their continuing flag. The earliest end goes first, so ends of 480 and
// 240 that are both due at 500 are sent as 240, then 480, which keeps a file pass in time order.
void stop_due_notes(int64_t t, uint32_t wall, int16_t pass, bool to_file)
{
    (void)wall;
    for (;;) {
        int64_t due = INT64_MAX;
        for (int i = 0; i < playback.sounding_count; ++i)
            if (playback.sounding[i].continuing == pass && playback.sounding[i].end <= t)
                due = std::min(due, playback.sounding[i].end);
        if (due == INT64_MAX)
            return;
        for (int i = 0; i < playback.sounding_count;) {
            SoundingNote &s = playback.sounding[i];
            if (s.continuing != pass || s.end != due) {
                ++i;
                continue;
            }
            // Live, the end time worked out when the note was played is used, so a late poll does
            // not by itself lengthen the note.
            stop_sound(s.pitch, s.mode, s.channel, s.count, to_file ? clamp_time(double(s.end)) : s.wall_end,
                       to_file);
            // The last entry moves into the gap and is looked at next.
            s = playback.sounding[--playback.sounding_count];
        }
    }
}
