// The line of text centred at the foot of a page: the notation context's
// name when the piece has several, the file's name, and the page number.
#include <cstdio>
#include <cstring>
#include <string>

#include "documents/header.h"
#include "documents/piece_lifecycle.h"
#include "engine/bar_numbers.h"
#include "engine/ge_list.h"
#include "engine/param_draw.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "shell/shell_services.h"

namespace {

// Parts are joined by six blanks; the first part's are dropped.
constexpr char SEPARATOR[] = "      ";

void append(std::string &text, const char *part)
{
    // The joined text is built in a separate buffer because snprintf still reads text while
    // writing. It is cut at 299 characters, and every part, even the first, gets the blanks in
    // front.
    char buf[300];
    std::snprintf(buf, sizeof buf, "%s%s%s", text.c_str(), SEPARATOR, part);
    text = buf;
}

} // namespace

std::string page_header_text()
{
    std::string text;
    if (option_word(current_context, OPT_PRINT_FILE_NAME)) {
        if (context_count > 1 && current_context >= 1 && current_context <= MAX_CONTEXTS) {
            const char *name = ncontext_name[current_context];
            // The name may fill its whole field with no terminator, so the length is bounded by
            // CONTEXT_NAME_SIZE before it is used as a string.
            append(text, std::string(name, strnlen(name, CONTEXT_NAME_SIZE)).c_str());
        }
        // An untitled piece with one page and one context gets no name; with a second page or
        // context UNTITLED_NAME is printed.
        if (!(untitled() && page_count < 2 && context_count < 2))
            append(text, untitled() ? UNTITLED_NAME : file_name_part(document_spec.name));
    }
    if (option_word(current_context, OPT_PRINT_PAGE_NUMBERS) && page_count > 1) {
        char number[8];
        std::snprintf(number, sizeof number, "%hd", format_page_number);
        append(text, number);
    }
    // Drops the six blanks before the first part; with no parts the result is empty and
    // plot_page_header draws nothing.
    return text.size() > std::strlen(SEPARATOR) ? text.substr(std::strlen(SEPARATOR)) : std::string();
}

void plot_page_header()
{
    const std::string text = page_header_text();
    if (text.empty())
        return;
    ParamChar c = xval_char(PARAM_FONT_PAGE_NUMS, first_note_on_page, nullptr);
    const int32_t width = char_param_width(c, text.c_str());
    // char_param_width returns pixels times screen_scale, so the page width is scaled alike before
    // centring: 800 pixels at scale 10 give 8000, and a text 1000 wide starts at 3500.
    const int32_t page_width = int32_t(screen_scale) * page_pixels.width;
    GE_string({.x = int((page_width - width) / 2), .y = xval_int(PARAM_PAGE_NUM_Y_OFFSET, first_note_on_page, nullptr),
               .pstaff = -1, .font = OrlanToMacFont(c.font), .charset = c.charset, .size = c.size, .style = c.style,
               .text = text.c_str(), .code = GP_PAGE_HEADER},
              first_note_on_page);
}
