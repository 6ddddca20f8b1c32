// Bytes imported as a NIFF file, as after OK in the options dialog: the
// parser with every import callback and the passes that finish the piece.
// Whatever the file holds, the import makes a piece or refuses with a
// message, and the voices it leaves are sound lists.
#include <cstdint>

#include "document_input.h"

#include "documents/header.h"
#include "interchange/interchange_services.h"
#include "interchange/niff_import.h"
#include "model/dialog_items.h"
#include "model/view_state.h"
#include "toolbox/files.h"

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
    if (FSpOpenDF(&niff_file_spec, fsRdPerm, &niff_file_ref) == noErr) {
        read_niff_file();
        FSClose(niff_file_ref);
    }
    niff_file_ref = -1;
    give_back_voices();
    voice_count = 0;
    return 0;
}
