// File > Import MIDI: one track of a Standard MIDI File goes through the
// recording machinery's transcription as if it had been played. With Shift
// held as the command was chosen, the file is shown byte by byte instead.
#include <cstdio>
#include <cstring>
#include <string>

#include "midi/midi_file.h"
#include "midi/midi_services.h"
#include "model/alerts.h"
#include "model/dialog_items.h"
#include "model/navigation.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/shell_services.h"
#include "toolbox/files.h"

namespace {

constexpr int DUMP_PAGE_BYTES = 80;

// Pages of the file's bytes in hexadecimal, as long as the user asks for
// the next one; the budget is the file's length.
void dump_midi_file(const char *name)
{
    for (int16_t page = 1;; ++page) {
        char head[300];
        std::snprintf(head, sizeof head, "Dump of %s (page %hd):\r", name, page);
        std::string text = head;
        int count = 0;
        for (uint8_t b = 0; count < DUMP_PAGE_BYTES && read_midi_byte(&b); ++count) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%2x ", b);
            text += hex;
        }
        if (count == 0 || !yesno_alert(text.c_str(), 0) || count < DUMP_PAGE_BYTES)
            return;
    }
}

// The file's name without its folder.
const char *file_name(const FSSpec &where)
{
    const char *slash = std::strrchr(where.name, '/');
    return slash ? slash + 1 : where.name;
}

} // namespace

int16_t import_midi_file()
{
    if (!insertion_point)
        return 0;
    if (find_time_in_bar(insertion_point) != 0 &&
        !really_alert("The note you have selected is not at the beginning of a measure.  Do you really want to use "
                      "it as the starting point for Import MIDI?",
                      0))
        return 0;
    if (!get_open_file(MIDI_FILE))
        return 0;
    int32_t file = 0;
    if (!report_oserr(FSpOpenDF(&midi_file_spec, fsRdPerm, &file)))
        return 0;
    open_midi_reader(file);
    int16_t result = 0;
    if (menu_alternate_text)
        dump_midi_file(file_name(midi_file_spec));
    else if (read_midi_header())
        result = record_voice(true);
    close_midi_reader();
    return result;
}
