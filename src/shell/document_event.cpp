// The document named on the command line (on the event loop's first pass)
// or handed over by a later start of the program.
#include "shell/startup.h"

#include "shell/shell_services.h"
#include "shell/views.h"

#include "documents/piece_lifecycle.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"

#include <cstring>

int16_t print_on_open = 0;

int16_t handle_document_event(int16_t, int16_t, OSType event_class)
{
    if (event_class != four_cc("odoc"))
        return 0;
    char word[sizeof document_spec.name];
    bool named = false;
    if (G->fileToOpen[0]) {
        named = first_argument_of_line(G->fileToOpen, word, sizeof word);
        G->fileToOpen[0] = '\0';
    } else {
        const char *argument = started_with_argument();
        named = *argument && std::strlen(argument) < sizeof word;
        if (named)
            std::strcpy(word, argument);
    }
    ArgumentKind what = named ? classify_argument(word) : ARG_NONE;
    if (what == ARG_NIFF) {
        // Imported as File > Import NIFF does: a new untitled piece.
        if (current_view_index >= 0 && !deactivate_view())
            return 0;
        std::strcpy(niff_file_spec.name, word);
        name_untitled_piece();
        if (!open_view(2))
            activate_view(most_recent_view());
    }
    if (what == ARG_DOCUMENT) {
        if (current_view_index >= 0 && !deactivate_view())
            return 0;
        std::strcpy(document_spec.name, word);
        document_spec.vRefNum = document_spec.parID = 0;
        // The settings file's own name is never opened as a piece.
        bool opened = std::strcmp(file_name_part(word), "Vorn Preferences") != 0 && open_view(0);
        if (!opened)
            activate_view(most_recent_view());
    }
    empty_refresh();
    print_on_open = 0;
    return 0;
}
