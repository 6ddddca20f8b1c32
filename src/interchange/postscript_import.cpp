// File > Import PostScript: the file is read through, line by line, but
// nothing in it becomes music, and the user is told so.
#include "interchange/interchange_services.h"
#include "interchange/postscript_import.h"

#include <cstring>

#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "toolbox/files.h"

namespace {

constexpr int32_t LINE_BYTES = 200;
char line_buffer[LINE_BYTES];

} // namespace

const char *postscript_line(int32_t file_ref)
{
    int32_t at = 0;
    if (GetFPos(file_ref, &at) != noErr)
        return nullptr;
    std::memset(line_buffer, 0, sizeof line_buffer);
    int32_t count = LINE_BYTES;
    const OSErr err = FSRead(file_ref, &count, line_buffer);
    if ((err != noErr && err != eofErr) || count <= 0 || line_buffer[0] == '\0')
        return nullptr;
    int32_t length = 0;
    while (length < LINE_BYTES - 1 && line_buffer[length] != '\n' && line_buffer[length] != '\r' &&
           line_buffer[length] != '\0')
        ++length;
    // A CR LF pair is one line end; a line cut at the buffer's size goes on
    // in the next line, none of its bytes skipped.
    int32_t ending = 1;
    if (length == LINE_BYTES - 1 && line_buffer[length] != '\n' && line_buffer[length] != '\r' &&
        line_buffer[length] != '\0')
        ending = 0;
    else if (line_buffer[length] == '\r' && length + 1 < count && line_buffer[length + 1] == '\n')
        ending = 2;
    line_buffer[length] = '\0';
    if (SetFPos(file_ref, fsFromStart, at + length + ending) != noErr)
        return nullptr;
    return line_buffer;
}

int16_t import_postscript_file()
{
    int32_t ref = -1;
    if (FSpOpenDF(&postscript_file_spec, fsRdPerm, &ref) != noErr) {
        report_error(2, "Vorn could not open the PostScript file.");
        return 0;
    }
    if (!report_oserr(SetFPos(ref, fsFromStart, 0))) {
        FSClose(ref);
        return 0;
    }
    set_cursor(WATCH_CURSOR);
    while (postscript_line(ref)) {
    }
    FSClose(ref);
    // The caller closes the new piece on 0; without a word the user would
    // not know why no piece came.
    report_error(2, "Vorn read the PostScript file, but PostScript files give no music to import.");
    return 0;
}
