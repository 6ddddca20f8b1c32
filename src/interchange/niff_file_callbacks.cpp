// The four callbacks through which the NIFF library reads and writes the
// open NIFF file. The library's user handle is ignored: one NIFF file is open
// at a time.
#include "interchange/niff_import.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "model/report_error.h"
#include "toolbox/files.h"

int32_t niff_file_ref = -1;
bool niff_read_hit_end = false;

namespace {

// An import reads the file in many small steps, each a round trip to the
// system; the whole file read once and served from memory is far faster.
// Only a file of a size a score has is held so: a larger one is read from
// the disk in steps, so that what the import holds is bounded by what it
// uses, not by what the file is.
constexpr int32_t LARGEST_FILE_HELD = 16 << 20;

// The file in memory: what an import reads, or what an export writes. The
// library writes a file a field at a time and goes back to patch every size
// once its item ends; in memory each of those steps is a copy of a few
// bytes instead of a call to the system.
struct HeldFile {
    bool active = false;
    std::vector<uint8_t> bytes;
    size_t position = 0;
} held;

// After a failed write or seek the file is given up, so that no later call
// reaches a descriptor the system may have handed to another file.
void give_up_file()
{
    if (niff_file_ref >= 0)
        FSClose(niff_file_ref);
    niff_file_ref = -1;
}

} // namespace

// A read cut short by the end of the file hands over what it got: the
// library then finds the chunk incomplete and the import reports the damage
// once, instead of an alert for every short read.
bool niff_read_whole_file()
{
    niff_forget_whole_file();
    int32_t size = 0, position = 0;
    if (niff_file_ref < 0 || GetEOF(niff_file_ref, &size) != noErr || GetFPos(niff_file_ref, &position) != noErr ||
        size < 0 || size > LARGEST_FILE_HELD || SetFPos(niff_file_ref, fsFromStart, 0) != noErr)
        return false;
    try {
        held.bytes.resize(size_t(size));
    } catch (const std::bad_alloc &) {
        return false;
    }
    int32_t got = size;
    const OSErr result = size ? FSRead(niff_file_ref, &got, held.bytes.data()) : OSErr(noErr);
    if ((result != noErr && result != eofErr) || SetFPos(niff_file_ref, fsFromStart, position) != noErr) {
        held.bytes.clear();
        return false;
    }
    held.bytes.resize(size_t(got));
    held.position = size_t(position);
    held.active = true;
    return true;
}

void niff_hold_new_file()
{
    niff_forget_whole_file();
    held.active = true;
}

OSErr niff_write_held_file()
{
    if (niff_file_ref < 0 || !held.active || held.bytes.size() > size_t(INT32_MAX))
        return ioErr;
    int32_t count = int32_t(held.bytes.size());
    OSErr result = SetFPos(niff_file_ref, fsFromStart, 0);
    if (result == noErr && count)
        result = FSWrite(niff_file_ref, &count, held.bytes.data());
    niff_forget_whole_file();
    return result;
}

void niff_forget_whole_file()
{
    held.active = false;
    std::vector<uint8_t>().swap(held.bytes);
    held.position = 0;
}

int32_t niff_read(void *, void *buffer, int32_t count)
{
    assert(buffer != nullptr && "pvBuffer != 0");
    assert(count >= 0 && "nBytes >= 0");
    if (!buffer || count < 0)
        return -1;
    if (held.active) {
        const size_t left = held.position < held.bytes.size() ? held.bytes.size() - held.position : 0;
        const size_t n = std::min(left, size_t(count));
        if (n)
            std::memcpy(buffer, held.bytes.data() + held.position, n);
        held.position += n;
        if (n < size_t(count))
            niff_read_hit_end = true;
        return int32_t(n);
    }
    if (niff_file_ref < 0)
        return -1;
    int32_t got = count;
    OSErr result = FSRead(niff_file_ref, &got, buffer);
    if (result == eofErr) {
        niff_read_hit_end = true;
        return got;
    }
    if (result != noErr) {
        report_oserr(result);
        return -1;
    }
    return got;
}

int32_t niff_write(void *, const void *buffer, int32_t count)
{
    if (!buffer || count < 0)
        return -1;
    if (held.active) {
        // What lies beyond the end after a seek past it reads as zeros, as
        // in a file; no position may pass what the teller can report.
        const size_t end = held.position + size_t(count);
        if (end > size_t(INT32_MAX))
            return -1;
        try {
            if (end > held.bytes.size())
                held.bytes.resize(end);
        } catch (const std::bad_alloc &) {
            return -1;
        }
        if (count)
            std::memcpy(held.bytes.data() + held.position, buffer, size_t(count));
        held.position = end;
        return count;
    }
    if (niff_file_ref < 0)
        return -1;
    int32_t put = count;
    if (FSWrite(niff_file_ref, &put, buffer) != noErr) {
        give_up_file();
        return -1;
    }
    return put;
}

RIFFIOSuccess niff_seek(void *, uint32_t offset, RIFFIOSeekOrigin origin)
{
    static const int16_t modes[] = {fsFromStart, fsFromMark, fsFromLEOF};
    assert(origin >= RIFFIO_SEEK_SET && origin <= RIFFIO_SEEK_END);
    if ((niff_file_ref < 0 && !held.active) || origin < RIFFIO_SEEK_SET || origin > RIFFIO_SEEK_END)
        return RIFFIO_FAIL;
    // From the start the offset is a position; from the mark or the end it
    // may be negative.
    const int32_t signed_offset = int32_t(offset);
    if (origin == RIFFIO_SEEK_SET && signed_offset < 0)
        return RIFFIO_FAIL;
    if (held.active) {
        const int64_t base = origin == RIFFIO_SEEK_SET   ? 0
                             : origin == RIFFIO_SEEK_CUR ? int64_t(held.position)
                                                         : int64_t(held.bytes.size());
        const int64_t to = base + signed_offset;
        if (to < 0 || to > INT32_MAX)
            return RIFFIO_FAIL;
        held.position = size_t(to);
        return RIFFIO_OK;
    }
    if (SetFPos(niff_file_ref, modes[origin], signed_offset) != noErr) {
        give_up_file();
        return RIFFIO_FAIL;
    }
    return RIFFIO_OK;
}

RIFFIOOffset niff_tell(void *)
{
    if (held.active)
        return RIFFIOOffset(held.position);
    int32_t position = 0;
    if (niff_file_ref < 0 || GetFPos(niff_file_ref, &position) != noErr)
        return 0;
    return position;
}
