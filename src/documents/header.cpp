// Reading and writing the document header: one routine for both directions.
#include "documents/header.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "documents/byte_order.h"
#include "documents/record_layouts.h"
#include "engine/engine_services.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/shell_services.h"
#include "toolbox/files.h"
#include "toolbox/printing.h"

namespace {

constexpr int OLD_PERFORM_SCRATCH = 576; // the largest playback block older files hold
constexpr int16_t FIRST_VERSION_PER_CONTEXT = 326; // options and print records per context
constexpr int16_t FIRST_VERSION_TWO_OPTIONS = 320;
constexpr int16_t FIRST_VERSION_FLOAT_TUNING = 331;
// Header bytes after the length word up to and including the current context.
constexpr int16_t HEADER_COUNTS_END = 8;

// Files before the float tuning table hold the whole playback block as
// 16-bit words; converting the table region as floats would scramble it.
const std::string &old_perform_layout()
{
    static const std::string layout(PERFORM_SIZE / 2, '2');
    return layout;
}

bool reading(int16_t direction) { return direction == FILE_TO_MEMORY; }

int16_t refuse_damaged(const char *what, int value, int expected)
{
    report_error(2, "This piece has a damaged header (%s is %d; %d expected); it cannot be opened.", what,
                 value, expected);
    return 0;
}

int16_t refuse_size(const char *what, int value, int largest)
{
    report_error(2, "This piece has a damaged header (%s is %d; 0..%d allowed); it cannot be opened.", what,
                 value, largest);
    return 0;
}

// Reading: the version question and refusals. 1 to go on.
int16_t check_version()
{
    if (file_version < OLDEST_FILE_FORMAT || file_version > 4000) {
        // Named, since the file may come from a command line or a list.
        report_error(2, "\"%s\": This is not a Vorn music file.", document_spec.name);
        return 0;
    }
    if (file_version > CURRENT_FILE_FORMAT_NUMBER) {
        report_error(2, "Your Vorn program is too old to edit this piece.  This piece was made with a newer "
                        "version of Vorn; your old version of Vorn cannot edit it.");
        return 0;
    }
    if (file_version != CURRENT_FILE_FORMAT_NUMBER) {
        if (!print_on_open && !really_alert("This piece has an old file format.  Convert it to the new format?", 1))
            return 0;
        OrlanDirty = 1;
    }
    return 1;
}

// Reading: the voice count, refused before anything is read by voice.
// The counts are unsigned words in the file: a damaged one is told as the
// file holds it, never as a negative number.
int16_t check_voice_count()
{
    const uint16_t voices = uint16_t(voice_count);
    if (voices > MAX_VOICES) {
        report_error(2, "Your piece has %hu voices; this exceeds the maximum (%hd)!", voices, int16_t(MAX_VOICES));
        return 0;
    }
    if (voices < 1) {
        report_error(2, "Your piece has %hu voices; it needs at least one.  It cannot be opened.", voices);
        return 0;
    }
    return 1;
}

int16_t check_counts()
{
    const uint16_t contexts = uint16_t(context_count), current = uint16_t(current_context);
    if (current > contexts || current < 1) {
        report_error(2, "Your piece has notation context %hu selected; but there are only %hu contexts!", current,
                     contexts);
        return 0;
    }
    if (contexts < 1 || contexts > MAX_CONTEXTS) {
        report_error(2, "Your piece has %hu notation contexts; the range is 1..%hd.  It cannot be opened.",
                     contexts, int16_t(MAX_CONTEXTS));
        return 0;
    }
    // A shorter header leaves the blocks it does not hold at their defaults,
    // even the counts; a longer or negative one is not one we wrote. Like
    // the counts, the length is told as the unsigned word the file holds.
    const int16_t full = header_length_for(context_count);
    if (file_version == CURRENT_FILE_FORMAT_NUMBER && (header_length > full || header_length < 0))
        return refuse_damaged("the header length", uint16_t(header_length), full);
    // Saving writes the whole header again.
    if (header_length < HEADER_COUNTS_END)
        OrlanDirty = 1;
    return 1;
}

// A size word of a block of `records` records of at most `record_max`
// bytes each: 1 when it can be read without going beyond the records.
int16_t check_block_size(const char *what, int16_t size, int records, int record_max, int current_size)
{
    // A block shorter than today's leaves the rest of its records at their
    // defaults.
    if (file_version == CURRENT_FILE_FORMAT_NUMBER && size > current_size)
        return refuse_damaged(what, size, current_size);
    if (size < 0 || size > records * record_max)
        return refuse_size(what, size, records * record_max);
    if (size % records != 0)
        return refuse_damaged(what, size, current_size);
    return 1;
}

// The display scale must give a page bitmap of sane size; anything else
// falls back to 100 %. A page side of 400 tenths at scale 2 is 14,400
// pixels, so scales below 4 are only kept for small pages.
bool display_scale_usable(int16_t scale, int16_t width, int16_t height)
{
    constexpr double most_pixels = 8192;
    if (scale < 1)
        return false;
    auto pixels = [scale](int16_t size) { return size / 10.0 * 72.0 * (10.0 / scale); };
    return pixels(width) <= most_pixels && pixels(height) <= most_pixels;
}

// The Layout dialog keeps the side margins on the page with at least 20
// points of staff between them; wider ones put the staff's right end left
// of its start, and the notes' positions then run backwards off the page.
// Each margin is narrowed only as far as that room needs.
bool narrow_side_margins(int c, int16_t page_width)
{
    constexpr int16_t least_staff = 200;
    bool narrowed = false;
    auto keep_within = [&](int offset, int16_t most) {
        const int16_t margin = option_word(c, offset);
        const int16_t kept = std::clamp<int16_t>(margin, 0, std::max<int16_t>(most, 0));
        if (kept != margin) {
            set_option_word(c, offset, kept);
            narrowed = true;
        }
    };
    keep_within(OPT_LEFT_MARGIN, int16_t(page_width - least_staff));
    keep_within(OPT_LEFT_MARGIN_FIRST, int16_t(page_width - least_staff));
    const int16_t left = std::max(option_word(c, OPT_LEFT_MARGIN), option_word(c, OPT_LEFT_MARGIN_FIRST));
    keep_within(OPT_RIGHT_MARGIN, int16_t(page_width - least_staff - left));
    keep_within(OPT_RIGHT_MARGIN_LAST, int16_t(page_width - least_staff - left));
    return narrowed;
}

int16_t check_contexts(int16_t direction, int last)
{
    for (int c = 1; c <= last; ++c) {
        int16_t w = option_word(c, OPT_PAGE_WIDTH), h = option_word(c, OPT_PAGE_HEIGHT);
        if (w < MIN_PAGE_SIZE || w > MAX_PAGE_SIZE || h < MIN_PAGE_SIZE || h > MAX_PAGE_SIZE) {
            report_error(2, "This piece has a bad page size; it cannot be opened.");
            return 0;
        }
        if (reading(direction) && !display_scale_usable(option_word(c, OPT_DISPLAY_SCALE), w, h))
            set_option_word(c, OPT_DISPLAY_SCALE, 10);
        // The margins place every staff from the page's edges; one off the
        // page puts the heads where no extent can be taken of them.
        const int16_t page_height = int16_t(h * 72);
        bool margins_moved = false;
        for (int offset : {OPT_TOP_SPACE, OPT_TOP_SPACE_FIRST, OPT_BOTTOM_SPACE, OPT_BOTTOM_SPACE_FIRST}) {
            const int16_t margin = option_word(c, offset);
            if (reading(direction) && (margin < 0 || margin > page_height)) {
                set_option_word(c, offset, std::clamp<int16_t>(margin, 0, page_height));
                margins_moved = true;
            }
        }
        if (margins_moved)
            report_error(2, "Warning: notation context %d has page margins off the page; they have been set to the "
                            "page's edges.",
                         c);
        if (reading(direction) && narrow_side_margins(c, int16_t(w * 72)))
            report_error(2, "Warning: notation context %d has left and right margins that leave no room for the "
                            "staves; they have been narrowed.",
                         c);
    }
    return 1;
}

void scale_old_margins(int record_size)
{
    for (int offset : {18, 20, 22, 24})
        set_option_word(1, offset, int16_t(option_word(1, offset) * 10));
    if (record_size > 38)
        for (int offset : {38, 40, 42, 44})
            set_option_word(1, offset, int16_t(option_word(1, offset) * 10));
}

// Before 329 the tuning was one word per pitch class; spread it over the
// note-name and accidental table (still as 16-bit words).
void spread_pitch_class_tuning()
{
    int16_t pc[12];
    std::memcpy(pc, &perform_struct[PERF_PITCH_CLASS_TUNING], sizeof pc);
    static const int row_offset[TUNING_ROWS] = {9, 11, 13, 14, 16, 18, 20};
    for (int r = 0; r < TUNING_ROWS; ++r)
        for (int k = 1; k < TUNING_COLUMNS; ++k) {
            int16_t v = pc[(k + row_offset[r]) % 12];
            std::memcpy(&perform_struct[PERF_TUNING + (r * TUNING_COLUMNS + k) * 2], &v, 2);
        }
}

// Before 331 the tuning table held 16-bit half cents; now floats in cents.
void widen_tuning_table()
{
    int16_t half_cents[TUNING_ROWS * TUNING_COLUMNS];
    std::memcpy(half_cents, &perform_struct[PERF_TUNING], sizeof half_cents);
    for (int r = 0; r < TUNING_ROWS; ++r)
        for (int k = 0; k < TUNING_COLUMNS; ++k)
            set_tuning_cents(r, k, k == 0 ? 0.0f : half_cents[r * TUNING_COLUMNS + k] / 2.0f);
}

// Pitches are whole numbers made from these offsets: a file's offset stays
// within what the Tuning dialog takes, and one that is no number is none.
void keep_tuning_in_range()
{
    for (int r = 0; r < TUNING_ROWS; ++r)
        for (int k = 0; k < TUNING_COLUMNS; ++k) {
            const float cents = tuning_cents(r, k);
            set_tuning_cents(r, k, std::isnan(cents) ? 0.0f
                                                     : float(std::clamp<double>(cents, -TUNING_MAX_CENTS,
                                                                                TUNING_MAX_CENTS)));
        }
}

int16_t do_word(int16_t *word, int16_t direction, int32_t file)
{
    return do_io(word, 2, direction, file, header_word_sizes);
}

// One record per context (or fewer in old files), each record_max bytes
// apart in memory, preceded by their size word. Contexts after the last
// record read get a copy of it. Returns the record size, or -1 after a
// reported failure.
int do_context_records(int16_t direction, int32_t file, uint8_t *first, int records, int record_max,
                       const char *what, const char *layout)
{
    const int n = context_count;
    if (records < 1) {
        report_error(4, "%s: no notation contexts", what);
        return -1;
    }
    int16_t size = int16_t(record_max * records);
    if (!do_word(&size, direction, file))
        return -1;
    if (reading(direction) && !check_block_size(what, size, records, record_max, record_max * n))
        return -1;
    const int16_t record_size = int16_t(size / records);
    int read_records = 0;
    for (int c = 1; c <= records; ++c) {
        bool skipped = reading(direction) && header_byte_count >= header_length;
        if (!do_io(first + (c - 1) * record_max, record_size, direction, file, layout))
            return -1;
        if (!skipped)
            read_records = c;
    }
    if (reading(direction))
        for (int c = read_records + 1; read_records > 0 && c <= n; ++c)
            std::memcpy(first + (c - 1) * record_max, first + (read_records - 1) * record_max, size_t(record_max));
    return read_records > 0 ? record_size : 0;
}

int16_t do_options(int16_t direction, int32_t file)
{
    int records = file_version >= FIRST_VERSION_PER_CONTEXT ? context_count
                  : file_version >= FIRST_VERSION_TWO_OPTIONS ? 2
                                                              : 1;
    int record_size = do_context_records(direction, file, options_struct[1], records, OPTIONS_SIZE,
                                         "the options size", options_struct_sizes);
    if (record_size < 0)
        return 0;
    // Before 319 the margins were points; scaled only when they were read.
    if (reading(direction) && file_version < 319 && record_size > 0)
        scale_old_margins(record_size);
    return check_contexts(direction, reading(direction) ? context_count : 1);
}

int16_t do_perform(int16_t direction, int32_t file)
{
    if (!reading(direction))
        std::memcpy(&perform_struct[PERF_PREFERENCES], preference_playback_bytes(), 96);
    int16_t size = PERFORM_SIZE;
    if (!do_word(&size, direction, file))
        return 0;
    if (!reading(direction))
        return do_io(perform_struct, PERFORM_SIZE, direction, file, perform_struct_sizes);
    if (file_version == CURRENT_FILE_FORMAT_NUMBER && size > PERFORM_SIZE)
        return refuse_damaged("the playback size", size, PERFORM_SIZE);
    if (size < 0 || size > OLD_PERFORM_SCRATCH)
        return refuse_size("the playback size", size, OLD_PERFORM_SCRATCH);
    const char *layout =
        file_version < FIRST_VERSION_FLOAT_TUNING ? old_perform_layout().c_str() : perform_struct_sizes;
    if (size > PERFORM_SIZE) {
        uint8_t scratch[OLD_PERFORM_SCRATCH] = {};
        bool skipped = header_byte_count >= header_length;
        if (!do_io(scratch, size, direction, file, layout))
            return 0;
        if (!skipped)
            std::memcpy(perform_struct, scratch, PERF_OLD_BLOCK_KEPT);
    } else if (!do_io(perform_struct, size, direction, file, layout)) {
        return 0;
    }
    if (file_version < 329)
        spread_pitch_class_tuning();
    if (file_version < FIRST_VERSION_FLOAT_TUNING)
        widen_tuning_table();
    keep_tuning_in_range();
    return 1;
}

int16_t do_print_records(int16_t direction, int32_t file)
{
    static_assert(sizeof(TPrint) == PRINT_SIZE);
    int records = file_version >= FIRST_VERSION_PER_CONTEXT ? context_count : 1;
    if (do_context_records(direction, file, reinterpret_cast<uint8_t *>(&print_record[1]), records, PRINT_SIZE,
                           "the print size", print_struct_sizes) < 0)
        return 0;
    // A record from a file may hold any scale; printing divides by it.
    for (int c = 1; reading(direction) && c <= context_count; ++c) {
        TPrint *record = &print_record[c];
        PrValidate(&record);
    }
    return 1;
}

int16_t do_names(int16_t direction, int32_t file)
{
    const int n = context_count;
    int16_t size = int16_t(CONTEXT_NAME_SIZE * n);
    if (!do_word(&size, direction, file))
        return 0;
    if (reading(direction) && !check_block_size("the names size", size, 1, CONTEXT_NAME_SIZE * n, CONTEXT_NAME_SIZE * n))
        return 0;
    if (!do_io(ncontext_name[1], size, direction, file, raw_bytes_sizes))
        return 0;
    // A name that fills its 16 bytes has no NUL in the file.
    for (int c = 1; c <= MAX_CONTEXTS; ++c)
        ncontext_name[c][CONTEXT_NAME_SIZE - 1] = '\0';
    return 1;
}

} // namespace

int16_t do_io(void *block, int16_t size, int16_t direction, int32_t file, const char *layout)
{
    auto *bytes = static_cast<uint8_t *>(block);
    int32_t count = size;
    if (size < 0) {
        report_error(4, "header: bad call on do_io");
        return 0;
    }
    if (direction == FILE_TO_MEMORY) {
        if (header_byte_count >= header_length)
            return 1;
        const OSErr err = FSRead(file, &count, bytes);
        if (err == eofErr) {
            // A header cut short is the file's fault, not the program's: the
            // code alone would not say so.
            take_file_failure_words(err);
            report_error(2, "Error in program.  OsErr = %hd  (The file ends early: it is damaged, or not a Vorn piece: %s)",
                         err, document_spec.name);
            return 0;
        }
        if (!report_oserr(err))
            return 0;
        reorder_bytes_for_Windows(bytes, layout, size, FILE_TO_MEMORY);
    } else if (direction == MEMORY_TO_FILE) {
        reorder_bytes_for_Windows(bytes, layout, size, MEMORY_TO_FILE);
        OSErr err = FSWrite(file, &count, bytes);
        reorder_bytes_for_Windows(bytes, layout, size, FILE_TO_MEMORY);
        if (!report_oserr(err))
            return 0;
    } else {
        report_error(4, "header: bad call on do_io");
        return 0;
    }
    header_byte_count = int16_t(header_byte_count + size);
    return 1;
}

int16_t do_header(int16_t direction, int32_t file)
{
    const int16_t n = context_count;
    saved_page = reading(direction) ? 0 : current_page;
    header_byte_count = -4;
    // The version and length words are always there: a length left over
    // from an earlier file must not make us skip them.
    header_length = INT16_MAX;
    if (!reading(direction))
        file_version = CURRENT_FILE_FORMAT_NUMBER;
    if (!do_word(&file_version, direction, file))
        return 0;
    if (reading(direction) && !check_version())
        return 0;
    if (!reading(direction))
        header_length = int16_t(OPTIONS_SIZE * n + PRINT_SIZE * n + 348 + CONTEXT_NAME_SIZE * n + 2);
    if (!do_word(&header_length, direction, file))
        return 0;
    if (!do_word(&voice_count, direction, file))
        return 0;
    if (reading(direction) && !check_voice_count())
        return 0;
    if (!do_word(&saved_page, direction, file) || !do_word(&context_count, direction, file) ||
        !do_word(&current_context, direction, file))
        return 0;
    if (reading(direction) && !check_counts())
        return 0;
    if (!do_options(direction, file) || !do_perform(direction, file) || !do_print_records(direction, file) ||
        !do_names(direction, file))
        return 0;
    if (reading(direction) && file_version < FIRST_VERSION_PER_CONTEXT && context_count >= 2 && !print_on_open) {
        if (current_context == 1)
            report_error(2, "Use Page Setup before you print the parts notation contexts for this piece.  "
                            "(The score is ok.)");
        else
            report_error(2, "Use Page Setup before you print the score notation context for this piece.  "
                            "(The parts are ok.)");
    }
    return 1;
}

int16_t read_header(int32_t file)
{
    header_defaults();
    if (file != NO_FILE && !do_header(FILE_TO_MEMORY, file))
        return 0;
    const int c = current_context;
    if (!set_up_offscreen_grafport(option_word(c, OPT_DISPLAY_SCALE), option_word(c, OPT_PAGE_WIDTH),
                                   option_word(c, OPT_PAGE_HEIGHT)))
        return 0;
    if (file != NO_FILE)
        display_win_title(2, nullptr);
    return 1;
}

int16_t write_header(int32_t file)
{
    if (!do_header(MEMORY_TO_FILE, file))
        return 0;
    if (header_byte_count != header_length)
        report_error(4, "header: %hd header bytes instead of %hd", header_byte_count, header_length);
    return 1;
}
