#include "file_capture.h"

#include <cstdio>

#include "midi/midi_output.h"
#include "midi/playback.h"
#include "midi/param_anno.h"
#include "model/fields.h"
#include "toolbox/midi.h"

std::vector<std::string> &file_events()
{
    static std::vector<std::string> events;
    return events;
}

bool midi_file_write_packet(const MIDIPacket *packet)
{
    if (!packet)
        return true;
    char line[64];
    int at = std::snprintf(line, sizeof line, "%u:", unsigned(packet->tStamp));
    for (int i = 0; i < packet->len - 6 && at < int(sizeof line) - 4; ++i)
        at += std::snprintf(line + at, sizeof line - size_t(at), " %02x", packet->data[i]);
    file_events().push_back(line);
    return true;
}

bool write_midi_tempo(double rate)
{
    char line[64];
    std::snprintf(line, sizeof line, "tempo %.3f", rate);
    file_events().push_back(line);
    return true;
}

bool write_midi_time_signature(Node timesig)
{
    file_events().push_back("timesig " + std::to_string(xbpm(timesig)) + "/" + std::to_string(xbeat(timesig)));
    return true;
}

bool write_midi_text(Node anno)
{
    char text[128];
    collect_anno_text(anno, text, sizeof text);
    file_events().push_back(std::string("text ") + text);
    return true;
}
