/*
 * Turns the events held by the MIDI-file writer into lines of text that tests can compare. One
 * static list is cleared and refilled at each call, so a reference kept from an earlier call shows
 * the new contents.
 */
#include "file_capture.h"

#include <cstdio>
#include <cstring>

#include "midi/smf_writer.h"

namespace {

std::string describe(const MidiFileEvent &e)
{
    const uint8_t *data = midi_file_event_bytes(e);
    char line[64];
    switch (e.kind) {
    case FILE_TEMPO: std::snprintf(line, sizeof line, "tempo %.3f", e.rate); return line;
    case FILE_TIME_SIGNATURE: {
        int16_t words[2];
        std::memcpy(words, data, sizeof words);
        return "timesig " + std::to_string(words[0]) + "/" + std::to_string(words[1]);
    }
    case FILE_TEXT: return "text " + std::string(reinterpret_cast<const char *>(data), e.count);
    default: break;
    }
    int at = std::snprintf(line, sizeof line, "%u:", unsigned(e.tick));
    // Stops while a three-character byte and the terminator still fit in the 64; a longer packet
    // is cut short.
    for (uint32_t i = 0; i < e.count && at < int(sizeof line) - 4; ++i)
        at += std::snprintf(line + at, sizeof line - size_t(at), " %02x", data[i]);
    return line;
}

} // namespace

std::vector<std::string> &file_events()
{
    static std::vector<std::string> events;
    events.clear();
    for (const MidiFileEvent &e : midi_file_events())
        events.push_back(describe(e));
    return events;
}
