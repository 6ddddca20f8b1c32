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

struct ReadCopy {
    bool active = false;
    std::vector<uint8_t> bytes;
    size_t position = 0;
} copy;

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
        copy.bytes.resize(size_t(size));
    } catch (const std::bad_alloc &) {
        return false;
    }
    int32_t got = size;
    const OSErr result = size ? FSRead(niff_file_ref, &got, copy.bytes.data()) : OSErr(noErr);
    if ((result != noErr && result != eofErr) || SetFPos(niff_file_ref, fsFromStart, position) != noErr) {
        copy.bytes.clear();
        return false;
    }
    copy.bytes.resize(size_t(got));
    copy.position = size_t(position);
    copy.active = true;
    return true;
}

void niff_forget_whole_file()
{
    copy.active = false;
    std::vector<uint8_t>().swap(copy.bytes);
    copy.position = 0;
}

int32_t niff_read(void *, void *buffer, int32_t count)
{
    assert(buffer != nullptr && "pvBuffer != 0");
    assert(count >= 0 && "nBytes >= 0");
    if (!buffer || count < 0)
        return -1;
    if (copy.active) {
        const size_t left = copy.position < copy.bytes.size() ? copy.bytes.size() - copy.position : 0;
        const size_t n = std::min(left, size_t(count));
        if (n)
            std::memcpy(buffer, copy.bytes.data() + copy.position, n);
        copy.position += n;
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
    if (niff_file_ref < 0 || !buffer || count < 0)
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
    if ((niff_file_ref < 0 && !copy.active) || origin < RIFFIO_SEEK_SET || origin > RIFFIO_SEEK_END)
        return RIFFIO_FAIL;
    // From the start the offset is a position; from the mark or the end it
    // may be negative.
    const int32_t signed_offset = int32_t(offset);
    if (origin == RIFFIO_SEEK_SET && signed_offset < 0)
        return RIFFIO_FAIL;
    if (copy.active) {
        const int64_t base = origin == RIFFIO_SEEK_SET   ? 0
                             : origin == RIFFIO_SEEK_CUR ? int64_t(copy.position)
                                                         : int64_t(copy.bytes.size());
        const int64_t to = base + signed_offset;
        if (to < 0 || to > INT32_MAX)
            return RIFFIO_FAIL;
        copy.position = size_t(to);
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
    if (copy.active)
        return RIFFIOOffset(copy.position);
    int32_t position = 0;
    if (niff_file_ref < 0 || GetFPos(niff_file_ref, &position) != noErr)
        return 0;
    return position;
}
