// Records as a damaged or hostile file may hold them: every 24 bytes must
// convert to memory order and back to the very same bytes, agree with the
// layouts written out in the tests' support, and no layout,
// however malformed, may reach outside the bytes it is given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "documents/byte_order.h"
#include "documents/text_charset.h"
#include "model/debug_log.h"
#include "params/param_table.h"
#include "support/stored_layouts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = [] {
        debug_sink = [](const char *) {};
        param_table_init(ParamTableInputs{});
        return true;
    }();
    (void)ready;

    for (size_t at = 0; at + 24 <= size; at += 24) {
        uint8_t rec[24], before[24];
        std::memcpy(rec, data + at, 24);
        std::memcpy(before, rec, 24);
        reorder_node_record(rec, FILE_TO_MEMORY);
        // A second, plain encoder must give back the file's bytes too, so a
        // layout that is wrong both ways cannot pass as its own inverse.
        uint8_t again[24];
        std::memcpy(again, rec, 24);
        record_to_file(again);
        if (std::memcmp(again, before, 24) != 0)
            std::abort();
        convert_text_charset(rec, FILE_TO_MEMORY);
        convert_text_charset(rec, MEMORY_TO_FILE);
        reorder_node_record(rec, MEMORY_TO_FILE);
        if (std::memcmp(rec, before, 24) != 0)
            std::abort();
    }

    // The first byte is a count; the rest up to a NUL is a layout, applied to
    // an exactly sized heap block so any overrun is caught.
    if (size >= 2) {
        int16_t count = int16_t(data[0] % 40);
        std::string layout(reinterpret_cast<const char *>(data + 1), size - 1);
        layout = layout.c_str();
        uint8_t *block = static_cast<uint8_t *>(std::malloc(count ? count : 1));
        std::memset(block, 0x5A, count ? count : 1);
        reorder_bytes_for_Windows(block, layout.c_str(), count, int16_t(FILE_TO_MEMORY + (data[0] & 1)));
        std::free(block);
    }
    return 0;
}
