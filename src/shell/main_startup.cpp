// The shell's main: every subsystem is initialised in a fixed order (each
// step relies on the ones before it), then the event loop runs until the
// program ends inside quit_application.
#include "engine/plot.h"
#include "midi/midi_services.h"
#include "model/cursors.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "shell/views.h"

#include "editing/editing_services.h"
#include "interchange/interchange_services.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "params/font_codes.h"
#include "params/param_table.h"
#include "toolbox/fonts.h"
#include "toolbox/globals.h"
#include "toolbox/windows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

const char *program_version_text = "7.25";
MidiDriverFlags midi_driver_flags = {};
int16_t braille_translator_present = 0;

namespace {


void init_toolbox()
{
    InitGraf(&G->qd);
    InitFonts();
    InitWindows();
    set_cursor(WATCH_CURSOR);
}

// The first route that opens is used; the preferences remember which.
void choose_midi_route()
{
    midi_driver_flags = {};
    midi_driver_flags.driver2 = midi_driver2_open();
    if (!midi_driver_flags.driver2)
        midi_driver_flags.services = midi_services_available();
    if (!midi_driver_flags.driver2 && !midi_driver_flags.services)
        midi_driver_flags.device3 = midi_device3_open();
    if (midi_driver_flags.driver2)
        prefs.midi_route = 2;
    else if (midi_driver_flags.services)
        prefs.midi_route = 1;
    else if (midi_driver_flags.device3)
        prefs.midi_route = 0;
}

// With VORN_PRINT_STARTUP_TIMES set, what the start cost up to the first
// drawn page goes to standard output (tools/measure_idle.sh reads it): the
// CPU time of all threads and the wall time since the process began.
void print_startup_times()
{
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    const double cpu = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                       double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    // Field 22 of /proc/self/stat, the start in ticks after boot; the name in
    // field 2 may hold blanks, so counting starts after its last ')'.
    std::string stat;
    std::getline(std::ifstream("/proc/self/stat"), stat);
    std::istringstream fields(stat.substr(std::min(stat.size(), stat.rfind(')') + 1)));
    std::string field;
    for (int n = 3; n <= 22 && fields >> field; ++n) {
    }
    double up = 0;
    std::ifstream("/proc/uptime") >> up;
    const double started = std::strtod(field.c_str(), nullptr) / double(sysconf(_SC_CLK_TCK));
    std::printf("startup_to_page_s %.3f\nstartup_cpu_s %.3f\n", up - started, cpu);
    std::fflush(stdout);
}

} // namespace

void check_system_version()
{
    // The toolbox layer answers every selector; there is nothing to refuse.
    print_on_open = 0;
}

void init_program_state()
{
    init_toolbox();
    install_niff_reports();
    MODE = MUSIC_MODE;
    // 100 %; a view's own scale comes with the page its document asks for.
    screen_scale = 10;
    screen_scale_half = 5;
    view_scale = 10.0;
    current_view_index = -1;
    VornMemory_Init();
    clear_view_table();
    init_prefs();
    MusicWindow = nullptr;
    load_fonts();

    ParamTableInputs inputs;
    inputs.default_music_font = prefs.default_music_font;
    inputs.symbol_font = platform_fonts.symbol;
    inputs.simplified_font = simplified_font_number;
    param_table_init(inputs);
}

void start_shell()
{
    // The desktop's tools that take in the file types take longer than the
    // start itself: they run beside the program once the page is shown.
    run_after_first_page([] {
        if (std::getenv("VORN_PRINT_STARTUP_TIMES"))
            print_startup_times();
        // Quitting waits for it: the toolkit's statics it uses must outlive it.
        static std::thread registration;
        static const bool waited_at_exit = std::atexit([] {
            if (registration.joinable())
                registration.join();
        }) == 0;
        (void)waited_at_exit;
        if (registration.joinable())
            registration.join();
        registration = std::thread([] { register_file_types(); });
    });
    init_program_state();

    braille_translator_present = find_braille_translator();
    build_menus();
    choose_midi_route();
    midi_input_poll(0);
    install_midi_task();
    stop_hearing(1);
    Print_init();
    create_piano_window();
    check_system_version();
    report_corrected_prefs();
}

void shell_main()
{
    start_shell();
    event_loop();
}
