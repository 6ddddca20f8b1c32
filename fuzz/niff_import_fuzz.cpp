// Bytes imported as a NIFF file, as after OK in the options dialog: the
// parser with every import callback and the passes that finish the piece.
// Whatever the file holds, the import makes a piece or refuses with a
// message, the voices it leaves are sound lists, and every page of the
// piece formats and draws with no internal report.
#include <cstdint>

#include "document_input.h"

#include "documents/header.h"
#include "interchange/interchange_services.h"
#include "interchange/niff_import.h"
#include "model/dialog_items.h"
#include "model/view_state.h"
#include "support/first_page.h"
#include "toolbox/files.h"

// Pages formatted after an import; more would mostly repeat the first ones.
constexpr int16_t LAST_PAGE_FORMATTED = 6;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!fuzz_input_file("niff_import_fuzz", data, size, niff_file_spec.name, sizeof niff_file_spec.name))
        return 0;
    if (!read_header(NO_FILE))
        return 0;
    // As after OK in the options dialog, with the options of each run
    // taken from the first byte.
    const uint8_t options = size ? data[0] : 0;
    map_voice_ids = 0;
    correct_measures = 0;
    resize_standard_staff = options & 1;
    int16_t built = 0;
    if (FSpOpenDF(&niff_file_spec, fsRdPerm, &niff_file_ref) == noErr) {
        built = read_niff_file();
        FSClose(niff_file_ref);
    }
    niff_file_ref = -1;
    // What the import built is paged through as the program shows it: a
    // page the formatter cannot take is a piece the import should not have
    // built.
    if (built) {
        fuzz_input::internal_reports_trap = true;
        if (format_and_draw_first_page())
            for (int16_t page = 2; page <= page_count && page <= LAST_PAGE_FORMATTED; ++page) {
                oldpage = -500;
                format_page(page, 0);
            }
        fuzz_input::internal_reports_trap = false;
        free_first_page();
    }
    give_back_voices();
    voice_count = 0;
    return 0;
}
