// Converting node records is on the path of every save and open: each node
// is converted once when read and twice when written.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "documents/byte_order.h"
#include "documents/text_charset.h"
#include "params/param_table.h"

namespace {

// Converts one record to file order and back on every iteration.
template <typename Convert>
void to_file_and_back(benchmark::State &state, uint8_t (&rec)[24], Convert convert)
{
    for (auto _ : state) {
        convert(rec, MEMORY_TO_FILE);
        convert(rec, FILE_TO_MEMORY);
        benchmark::DoNotOptimize(rec);
    }
}

void BM_NoteRecordToFileAndBack(benchmark::State &state)
{
    uint8_t rec[24];
    for (int i = 0; i < 24; ++i)
        rec[i] = uint8_t(i * 37);
    rec[0] = 101;
    to_file_and_back(state, rec, reorder_node_record);
}
BENCHMARK(BM_NoteRecordToFileAndBack);

void BM_ParamRecordToFileAndBack(benchmark::State &state)
{
    param_array[300].type = PARAM_CHAR_PAIR;
    uint8_t rec[24] = {110, 0, 0, 0, 0, 0, 0x2C, 0x01};
    to_file_and_back(state, rec, reorder_node_record);
}
BENCHMARK(BM_ParamRecordToFileAndBack);

void BM_TextRecordCharset(benchmark::State &state)
{
    uint8_t rec[24];
    std::memset(rec, 0xDC, sizeof rec);
    rec[0] = 108;
    rec[1] = 0;
    to_file_and_back(state, rec, convert_text_charset);
}
BENCHMARK(BM_TextRecordCharset);

} // namespace
