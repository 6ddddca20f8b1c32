// Bytes read as a document: whatever the header and the records hold, the
// reader refuses with a message or builds voice lists, and never reads or
// writes outside what it owns. The bytes go through an in-memory file so
// the reader's own file calls are exercised. A last byte that is odd also
// takes the repair route.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "documents/reader.h"
#include "engine/screen_map.h"
#include "model/alerts.h"
#include "model/debug_log.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/shell_services.h"

namespace {

int quiet_report(int16_t level, const char *message)
{
    // A fatal report would end the program, and a pool complaint while the
    // lists are given back means a list was broken: neither may come from
    // a file.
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
        // Nothing is shown: the page bitmap would cost more than the read.
        offscreen_page_without_bitmap = true;
        return memfd_create("reader_fuzz", 0);
    }();
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return 0;
    std::snprintf(document_spec.name, sizeof document_spec.name, "/proc/self/fd/%d", fd);

    open_with_repair = size > 0 && (data[size - 1] & 1);
    readvorn(nullptr);
    // Whatever was read, finished or not, hangs from the voice heads; giving
    // it all back also checks that the lists are sound.
    for (Node &n : piece_start) {
        if (n)
            destroy_Orlan_list(n);
        n = NIL;
    }
    return 0;
}
