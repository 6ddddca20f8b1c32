// The RIFF file object: callbacks, byte-order aware integer I/O,
// four-character codes and the library-wide error channel.
#include "files.nif/riffio.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Until a program installs its own handler the library writes its
// messages to standard error.
void default_error_handler(const char *module, const char *format, va_list args)
{
    std::fprintf(stderr, "Error in %s: ", module);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

RIFFIOErrorHandler error_handler = default_error_handler;

// Only a little-endian RIFF form stores integers low byte first; RIFX and a
// form not yet known are big-endian.
bool little_endian(const RIFFIOFile *file)
{
    return file->formType == RIFFIO_FORM_RIFF;
}

} // namespace

// Hands back the previous handler so that a caller can restore it. A null handler is accepted and
// turns messages off, since RIFFIOError then returns at once.
RIFFIOErrorHandler RIFFIOInstallErrorHandler(RIFFIOErrorHandler handler)
{
    RIFFIOErrorHandler old = error_handler;
    error_handler = handler;
    return old;
}

// The arguments reach the handler as a va_list that is valid only during the call, so a handler
// must format or copy what it needs before returning.
void RIFFIOError(const char *module, const char *format, ...)
{
    if (!error_handler)
        return;
    va_list args;
    va_start(args, format);
    error_handler(module, format, args);
    va_end(args);
}

// Zeroed memory means null callbacks and an unknown form. RIFFIOFileInit has to run before any
// I/O, and the result is null when allocation fails.
RIFFIOFile *RIFFIOFileNew()
{
    auto *file = static_cast<RIFFIOFile *>(std::calloc(1, sizeof(RIFFIOFile)));
    if (!file)
        RIFFIOError("RIFFIONew", "Failed to allocate memory");
    return file;
}

// All four callbacks are required, even for a file that is only read or only written. The form
// starts unknown, so integers are big-endian until the chunk layer meets a RIFF id.
RIFFIOSuccess RIFFIOFileInit(RIFFIOFile *file, void *userFile, RIFFIOReader reader, RIFFIOWriter writer,
                             RIFFIOSeeker seeker, RIFFIOTeller teller)
{
    assert(file && reader && writer && seeker && teller);
    file->userFile = userFile;
    file->read = reader;
    file->write = writer;
    file->seek = seeker;
    file->tell = teller;
    file->formType = RIFFIO_FORM_UNKNOWN;
    return RIFFIO_OK;
}

// Frees the object alone; userFile stays with whoever supplied it.
void RIFFIOFileDelete(RIFFIOFile *file)
{
    std::free(file);
}

RIFFIOFormType RIFFIOFileGetFormType(const RIFFIOFile *file)
{
    assert(file);
    return file->formType;
}

// Passes on the callback's own count. A short read is not retried here; the integer readers below
// treat any count but the full one as failure.
int32_t RIFFIORead(RIFFIOFile *file, void *buffer, int32_t count)
{
    assert(file && file->read && buffer);
    return file->read(file->userFile, buffer, count);
}

int32_t RIFFIOWrite(RIFFIOFile *file, const void *buffer, int32_t count)
{
    assert(file && file->write && buffer);
    return file->write(file->userFile, buffer, count);
}

RIFFIOSuccess RIFFIOSeek(RIFFIOFile *file, uint32_t offset, RIFFIOSeekOrigin origin)
{
    assert(file && file->seek);
    assert(origin == RIFFIO_SEEK_SET || origin == RIFFIO_SEEK_CUR || origin == RIFFIO_SEEK_END);
    return file->seek(file->userFile, offset, origin);
}

RIFFIOOffset RIFFIOTell(RIFFIOFile *file)
{
    assert(file && file->tell);
    return file->tell(file->userFile);
}

RIFFIOSuccess RIFFIORead8(RIFFIOFile *file, uint8_t *value)
{
    return RIFFIORead(file, value, 1) == 1 ? RIFFIO_OK : RIFFIO_FAIL;
}

RIFFIOSuccess RIFFIOWrite8(RIFFIOFile *file, uint8_t value)
{
    return RIFFIOWrite(file, &value, 1) == 1 ? RIFFIO_OK : RIFFIO_FAIL;
}

// A short read leaves *value untouched. The bytes 12 34 (hex) give 0x3412 in a RIFF form and
// 0x1234 otherwise.
RIFFIOSuccess RIFFIORead16(RIFFIOFile *file, uint16_t *value)
{
    uint8_t b[2];
    if (RIFFIORead(file, b, 2) != 2)
        return RIFFIO_FAIL;
    *value = little_endian(file) ? uint16_t(b[0] | b[1] << 8) : uint16_t(b[0] << 8 | b[1]);
    return RIFFIO_OK;
}

RIFFIOSuccess RIFFIOWrite16(RIFFIOFile *file, uint16_t value)
{
    uint8_t b[2];
    if (little_endian(file)) {
        b[0] = uint8_t(value);
        b[1] = uint8_t(value >> 8);
    } else {
        b[0] = uint8_t(value >> 8);
        b[1] = uint8_t(value);
    }
    return RIFFIOWrite(file, b, 2) == 2 ? RIFFIO_OK : RIFFIO_FAIL;
}

RIFFIOSuccess RIFFIORead32(RIFFIOFile *file, uint32_t *value)
{
    uint8_t b[4];
    if (RIFFIORead(file, b, 4) != 4)
        return RIFFIO_FAIL;
    // Built by shifts, so the host's own byte order does not matter. The bytes 00 00 01 02 give
    // 0x00000102 in a big-endian form and 0x02010000 in a RIFF one.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(b[i]) << (little_endian(file) ? 8 * i : 8 * (3 - i));
    *value = v;
    return RIFFIO_OK;
}

RIFFIOSuccess RIFFIOWrite32(RIFFIOFile *file, uint32_t value)
{
    uint8_t b[4];
    // Mirrors RIFFIORead32: 258 goes out as 02 01 00 00 in a RIFF form and as 00 00 01 02
    // otherwise.
    for (int i = 0; i < 4; ++i)
        b[i] = uint8_t(value >> (little_endian(file) ? 8 * i : 8 * (3 - i)));
    return RIFFIOWrite(file, b, 4) == 4 ? RIFFIO_OK : RIFFIO_FAIL;
}

// Codes ignore the form's byte order: the first byte in the file is always the lowest of the
// value. The form's own id can therefore be read before the byte order is known.
RIFFIOSuccess RIFFIOReadFOURCC(RIFFIOFile *file, RIFFIOFOURCC *code)
{
    uint8_t b[4];
    if (RIFFIORead(file, b, 4) != 4)
        return RIFFIO_FAIL;
    *code = RIFFIOMAKEFOURCC(char(b[0]), char(b[1]), char(b[2]), char(b[3]));
    return RIFFIO_OK;
}

RIFFIOSuccess RIFFIOWriteFOURCC(RIFFIOFile *file, RIFFIOFOURCC code)
{
    // Low byte first in either form, the order RIFFIOMAKEFOURCC packs, so the characters reach the
    // file in reading order.
    uint8_t b[4] = {uint8_t(code), uint8_t(code >> 8), uint8_t(code >> 16), uint8_t(code >> 24)};
    return RIFFIOWrite(file, b, 4) == 4 ? RIFFIO_OK : RIFFIO_FAIL;
}

void RIFFIOFOURCCToString(RIFFIOFOURCC code, char text[5])
{
    for (int i = 0; i < 4; ++i)
        text[i] = char(code >> (8 * i));
    text[4] = 0;
}

// The longest result, "0x" with eight digits and the terminator, fills the 11 bytes exactly. Each
// byte passes through uint8_t before printing, because a signed char of 0xff would widen to eight
// digits by itself.
void RIFFIOFOURCCToLabel(RIFFIOFOURCC code, char text[RIFFIO_FOURCC_LABEL])
{
    char bytes[5];
    RIFFIOFOURCCToString(code, bytes);
    bool printable = true;
    for (int i = 0; i < 4; ++i)
        printable = printable && bytes[i] >= ' ' && bytes[i] <= '~';
    if (printable) {
        // Five bytes, so the terminator is copied too.
        std::memcpy(text, bytes, 5);
        return;
    }
    // A damaged file's id may hold any byte: a message must not carry it raw.
    std::snprintf(text, RIFFIO_FOURCC_LABEL, "0x%02x%02x%02x%02x", unsigned(uint8_t(bytes[0])),
                  unsigned(uint8_t(bytes[1])), unsigned(uint8_t(bytes[2])), unsigned(uint8_t(bytes[3])));
}

// Accepts letters and digits followed only by spaces: "ab  " passes, "ab c" and " abc" do not.
// Four spaces also pass.
bool RIFFIOFOURCCIsValid(RIFFIOFOURCC code)
{
    char text[5];
    RIFFIOFOURCCToString(code, text);
    // Plain ASCII ranges keep the answer independent of the locale.
    auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    int i = 0;
    while (i < 4 && alnum(text[i]))
        ++i;
    // Carries on from the first character that is not a letter or digit; from there on only
    // padding is allowed.
    for (; i < 4; ++i)
        if (text[i] != ' ')
            return false;
    return true;
}
