// Stand-ins for editing services whose code is not built yet; each does the
// least its callers rely on. The code that builds one deletes its stand-in
// here; a real definition beside a stand-in fails the link.
#include "editing/editing_services.h"

void empty_marked_rect() { marked_rect = Rect{0, 0, 0, 0}; }

// Until the window scrolls to the selection the insertion point may lie
// outside the shown part of the page.
void show_selected_note() {}

// Until the Insert Measures dialog exists a new piece starts with no
// measures under the offered time signature, as if the dialog had been
// confirmed with none and no part name.
int16_t insert_measures(Node, int16_t, char *part_name)
{
    part_name[0] = '\0';
    return 1;
}
