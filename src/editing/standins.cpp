// Stand-ins for editing services whose code is not built yet; each does the
// least its callers rely on. The code that builds one deletes its stand-in
// here; a real definition beside a stand-in fails the link.
#include "editing/editing_services.h"
#include "editing/signatures.h"
#include "model/report_error.h"

// Until the Insert Measures dialog exists a new piece starts with no
// measures under the offered time signature, as if the dialog had been
// confirmed with none and no part name.
int16_t insert_measures(Node, int16_t, char *part_name)
{
    part_name[0] = '\0';
    return 1;
}

// The measure commands are not built yet: each says so and changes nothing.
void do_delete_measures()
{
    report_error(2, "\"Delete Measures\" is not available in this version of Vorn yet.");
}

// Until notes are respelled for a change of key, a pasted note keeps the
// spelling it was copied with.
void respell_for_key_change(Node, Node, Node, int16_t, int16_t, int16_t) {}

// Until notes are respelled, Respell leaves a note as it is.
int16_t respell_default(Node) { return 0; }
