#pragma once
// What the fuzz targets that read a whole file share: reports that stop the
// run only where a file must never lead (a fatal report, a broken list given
// back to the pool), alerts answered with their first button, no page
// bitmap, and the input handed over through an in-memory file so that the
// readers' own file calls run. Also the giving back of the voices read,
// which checks that the lists are sound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include <QApplication>

#include "engine/screen_map.h"
#include "model/alerts.h"
#include "model/debug_log.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"

namespace fuzz_input {

// Set while a target hands what a file gave to the rest of the program: an
// internal report there means the reader let through what it should have
// repaired or refused. Every input stops at it, the seeds (which keep an
// input of every such fault mended) and the random ones alike.
inline bool internal_reports_trap = false;

inline bool trap_internal_reports() { return internal_reports_trap; }

inline int quiet_report(int16_t level, const char *message)
{
    if (level == 1 || level == 3 || std::strncmp(message, "destroyOrlan", 12) == 0)
        __builtin_trap();
    if (level != 2 && trap_internal_reports()) {
        std::fprintf(stderr, "internal report after reading: %s\n", message);
        __builtin_trap();
    }
    return 2;
}

inline AlertAnswer first_button(const AlertView &) { return {1, false}; }

} // namespace fuzz_input

// Text widths and page drawing ask the windowing system for fonts: an
// application on the offscreen platform answers them as the program's own.
inline void start_offscreen_application()
{
    static int argc = 1;
    static char name[] = "vorn-fuzz";
    static char *argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *application = new QApplication(argc, argv);
    (void)application;
}

// The path of an in-memory file holding data, written into path (size
// bytes); false when it could not be made. The first call prepares the
// program.
inline bool fuzz_input_file(const char *name, const uint8_t *data, size_t size, char *path, size_t path_size)
{
    static int fd = [name] {
        start_offscreen_application();
        debug_sink = [](const char *) {};
        report_error_sink = fuzz_input::quiet_report;
        alert_hook = fuzz_input::first_button;
        VornMemory_Init();
        // Nothing is shown: the page bitmap would cost more than the read.
        offscreen_page_without_bitmap = true;
        return memfd_create(name, 0);
    }();
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return false;
    std::snprintf(path, path_size, "/proc/self/fd/%d", fd);
    return true;
}

// Gives back every voice read, finished or not.
inline void give_back_voices()
{
    for (Node &n : piece_start) {
        if (n)
            destroy_Orlan_list(n);
        n = NIL;
    }
}
