// The header globals of a new piece, and typed access to the records.
#include <cstdio>
#include <cstring>

#include "documents/header.h"
#include "model/node.h"
#include "model/view_state.h"
#include "shell/shell_services.h"
#include "toolbox/printing.h"

// Builds the state a new piece starts from and gives access to single fields of the raw option and
// playback records. header_defaults fills context 1 first and copies it to the other contexts,
// then sets up the playback block and the print records. The accessors check neither context nor
// offset, so callers must stay within the records.
int16_t header_byte_count = 0;

// Records are kept in memory order, which on every host we build for is
// little-endian: a word is its two bytes copied.
int16_t option_word(int context, int offset)
{
    int16_t v;
    std::memcpy(&v, &options_struct[context][offset], 2);
    return v;
}
void set_option_word(int context, int offset, int16_t value)
{
    std::memcpy(&options_struct[context][offset], &value, 2);
}
float option_real(int context, int offset)
{
    // The float sits at offset 14, which is not a multiple of four, so it is copied bytewise
    // rather than read through a float pointer.
    float v;
    std::memcpy(&v, &options_struct[context][offset], 4);
    return v;
}
void set_option_real(int context, int offset, float value)
{
    std::memcpy(&options_struct[context][offset], &value, 4);
}
int16_t perform_word(int offset)
{
    int16_t v;
    std::memcpy(&v, &perform_struct[offset], 2);
    return v;
}
void set_perform_word(int offset, int16_t value) { std::memcpy(&perform_struct[offset], &value, 2); }
float tuning_cents(int row, int column)
{
    float v;
    // Rows lie one after another: row 2, column 3 is at 70 + (2 * 6 + 3) * 4 = 130. The last cell,
    // row 6, column 5, ends at 238, just where the preferences bytes begin.
    std::memcpy(&v, &perform_struct[PERF_TUNING + (row * TUNING_COLUMNS + column) * 4], 4);
    return v;
}
void set_tuning_cents(int row, int column, float cents)
{
    std::memcpy(&perform_struct[PERF_TUNING + (row * TUNING_COLUMNS + column) * 4], &cents, 4);
}

namespace {

void options_defaults(int c)
{
    // Every field starts at zero, so nothing of the previous piece survives
    // in the fields this table leaves unset.
    std::memset(options_struct[c], 0, OPTIONS_SIZE);
    static const struct {
        int offset;
        int16_t value;
    } words[] = {
        {OPT_PAGE_WIDTH, 76}, {OPT_PAGE_HEIGHT, 101}, {4, 1},  {6, 1},   {8, 1},   {10, 1},
        {12, 1},              {18, 200},              {20, 200}, {22, 200}, {24, 200}, {26, 1},
        {28, 1},              {38, 900},              {40, 900}, {42, 550}, {44, 550}, {48, 1},
        {52, 1},              {OPT_DISPLAY_SCALE, 10}, {60, 1},  {OPT_MIN_LINE_WIDTH, 4},
    };
    for (const auto &w : words)
        set_option_word(c, w.offset, w.value);
    // Stored as one minus the factor, so 0.7 means a note spacing factor of 0.3.
    float real = 0.7f;
    std::memcpy(&options_struct[c][OPT_REAL_14], &real, 4);
}

void perform_defaults()
{
    std::memset(perform_struct, 0, PERFORM_SIZE);
    static const int16_t words[] = {50, 75, 90, 0, 25, 10, 20, 5, 25}; // offsets 0..16
    for (int i = 0; i < int(sizeof words / sizeof words[0]); ++i)
        set_perform_word(2 * i, words[i]);
    // Ten words at offsets 46 to 64 rise in steps of 20, from 20 to 200.
    for (int level = 0; level < 10; ++level)
        set_perform_word(46 + 2 * level, int16_t(20 * (level + 1)));
    set_perform_word(PERF_SLUR_LENGTH, 100);
    std::memcpy(&perform_struct[PERF_PREFERENCES], preference_playback_bytes(), 96);
}

} // namespace

void header_defaults()
{
    // A count above zero also lets closepiece free the voices if a later step of opening fails.
    voice_count = 1;
    current_context = 1;
    context_count = 1;
    std::memset(ncontext_name, 0, sizeof ncontext_name);
    std::snprintf(ncontext_name[1], CONTEXT_NAME_SIZE, "Score");
    for (int c = 2; c <= MAX_CONTEXTS; ++c)
        std::snprintf(ncontext_name[c], CONTEXT_NAME_SIZE, "NContext %hd", int16_t(c));
    options_defaults(1);
    for (int c = 2; c <= MAX_CONTEXTS; ++c)
        std::memcpy(options_struct[c], options_struct[1], OPTIONS_SIZE);
    perform_defaults();
    TPrint standard{};
    // PrintDefault takes a pointer to a pointer, hence this extra variable.
    TPrint *record = &standard;
    PrintDefault(&record);
    for (int c = 1; c <= MAX_CONTEXTS; ++c)
        print_record[c] = standard;
}
