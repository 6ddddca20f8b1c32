// Bytes imported as a NIFF file, as after OK in the options dialog: the
// parser with every import callback and the passes that finish the piece. Whatever the file holds, the import makes a piece or
// refuses with a message, and the voices it leaves are sound lists.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "documents/header.h"
#include "engine/screen_map.h"
#include "interchange/interchange_services.h"
#include "interchange/niff_import.h"
#include "model/alerts.h"
#include "model/debug_log.h"
#include "model/dialog_items.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "toolbox/files.h"

namespace {

int quiet_report(int16_t level, const char *message)
{
    // Fatal reports end the program, and a pool complaint while the lists
    // are given back means a list was broken: neither may come from a file.
    if (level == 1 || level == 3 || std::strncmp(message, "destroyOrlan", 12) == 0)
        __builtin_trap();
    return 2;
}

AlertAnswer first_button(const AlertView &) { return {1, false}; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int fd = [] {
        debug_sink = [](const char *) {};
        report_error_sink = quiet_report;
        alert_hook = first_button;
        VornMemory_Init();
        offscreen_page_without_bitmap = true;
        return memfd_create("niff_import_fuzz", 0);
    }();
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return 0;
    std::snprintf(niff_file_spec.name, sizeof niff_file_spec.name, "/proc/self/fd/%d", fd);
    if (!read_header(NO_FILE))
        return 0;
    // As after OK in the options dialog, with the options of each run
    // taken from the first byte.
    const uint8_t options = size ? data[0] : 0;
    map_voice_ids = 0;
    correct_measures = 0;
    resize_standard_staff = options & 1;
    if (FSpOpenDF(&niff_file_spec, fsRdPerm, &niff_file_ref) == noErr) {
        read_niff_file();
        FSClose(niff_file_ref);
    }
    niff_file_ref = -1;
    for (Node &n : piece_start) {
        if (n)
            destroy_Orlan_list(n);
        n = NIL;
    }
    voice_count = 0;
    return 0;
}
