// The program's entry: the toolbox layer learns the event handler (and ends
// a second start after it has handed over its arguments), the settings file
// is chosen, the frame is placed where it was left, and the shell starts.
#include "shell/event_loop.h"
#include "shell/settings_file.h"
#include "shell/startup.h"

#include "toolbox/frame_placement.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int start_frame(int argc, char **argv)
{
    if (int status = usage_exit_status(argc, argv); status >= 0)
        return status;
    // Kept: the toolbox layer holds on to the arguments.
    static std::string first;
    static std::vector<char *> args;
    args = absolute_arguments(argc, argv, first);
    argv = args.data();
    LibInit(do_event, argc, argv);
    G->nCmdShow = 1;
    G->fileToOpen[0] = '\0';
    choose_settings_file(argc, argv, G->iniPath, sizeof G->iniPath);
    keep_command_line(argc, argv);

    // Four integers as the views code writes them: x, y, width, height.
    char text[25];
    get_profile_string("Windows", "frame_pos", "0 0 0 0", text, sizeof text);
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(text, "%d %d %d %d", &x, &y, &w, &h) != 4)
        x = y = w = h = 0;
    Rect frame{x, y, w, h};
    // The place above is the one a maximized frame returns to.
    get_profile_string("Windows", "frame_maximized", "0", text, sizeof text);
    if (std::atoi(text) == 1)
        G->nCmdShow = SHOW_MAXIMIZED;
    if (LibShow(&frame, nullptr) == -1)
        return 254;
    return -1;
}

int WinMain(int argc, char **argv)
{
    if (int status = start_frame(argc, argv); status >= 0)
        return status;
    shell_main();
}
