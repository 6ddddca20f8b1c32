// Bytes read as a document: whatever the header and the records hold, the
// reader refuses with a message or builds voice lists, and never reads or
// writes outside what it owns. A piece it opens has its first page formatted
// and drawn and its first voice selected, as opening it in the program does,
// with no internal report: what the reader lets through, the rest of the
// program can take. The bytes go through an in-memory file so
// the reader's own file calls are exercised. A last byte that is odd also
// takes the repair route.
#include <cstdint>

#include "document_input.h"

#include "documents/reader.h"
#include "model/view_state.h"
#include "shell/shell_services.h"
#include "support/first_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!fuzz_input_file("reader_fuzz", data, size, document_spec.name, sizeof document_spec.name))
        return 0;

    open_with_repair = size > 0 && (data[size - 1] & 1);
    if (readvorn(nullptr)) {
        fuzz_input::internal_reports_trap = true;
        format_and_draw_first_page();
        fuzz_input::internal_reports_trap = false;
        free_first_page();
    }
    // Whatever was read, finished or not, hangs from the voice heads; giving
    // it all back also checks that the lists are sound.
    give_back_voices();
    return 0;
}
