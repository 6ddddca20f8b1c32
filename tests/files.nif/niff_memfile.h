#pragma once
// File callbacks for the NIFF library outside the program: an in-memory file
// (tests, the benchmark and the fuzz target) and a stdio FILE*. Header-only so
// that the benchmark and the fuzz target can use it without a library.
#include "files.nif/niffio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// A growable byte block with a position. When `view` is set the file reads
// those bytes instead (no copy) and cannot be written.
struct NiffMemFile {
    std::vector<uint8_t> bytes;
    const uint8_t *view = nullptr;
    size_t viewSize = 0;
    size_t pos = 0;
    long seeks = 0;        // how often the library moved the position
    long writeLimit = -1;  // >= 0: writes beyond this many bytes of file fail
};

inline int32_t niff_mem_read(void *user, void *buffer, int32_t count)
{
    auto *m = static_cast<NiffMemFile *>(user);
    const uint8_t *data = m->view ? m->view : m->bytes.data();
    size_t size = m->view ? m->viewSize : m->bytes.size();
    if (count < 0)
        return -1;
    size_t n = m->pos < size ? std::min(size - m->pos, size_t(count)) : 0;
    if (n)
        std::memcpy(buffer, data + m->pos, n);
    m->pos += n;
    return int32_t(n);
}

inline int32_t niff_mem_write(void *user, const void *buffer, int32_t count)
{
    auto *m = static_cast<NiffMemFile *>(user);
    if (m->view || count < 0)
        return -1;
    size_t n = size_t(count);
    if (m->writeLimit >= 0 && m->pos + n > size_t(m->writeLimit))
        n = m->pos < size_t(m->writeLimit) ? size_t(m->writeLimit) - m->pos : 0;
    if (m->bytes.size() < m->pos + n)
        m->bytes.resize(m->pos + n);
    if (n)
        std::memcpy(m->bytes.data() + m->pos, buffer, n);
    m->pos += n;
    return int32_t(n);
}

inline RIFFIOSuccess niff_mem_seek(void *user, uint32_t offset, RIFFIOSeekOrigin origin)
{
    auto *m = static_cast<NiffMemFile *>(user);
    size_t size = m->view ? m->viewSize : m->bytes.size();
    ++m->seeks;
    switch (origin) {
    case RIFFIO_SEEK_SET: m->pos = offset; break;
    case RIFFIO_SEEK_CUR: m->pos += int32_t(offset); break;
    case RIFFIO_SEEK_END: m->pos = size + int32_t(offset); break;
    }
    return RIFFIO_OK;
}

inline RIFFIOOffset niff_mem_tell(void *user)
{
    return RIFFIOOffset(static_cast<NiffMemFile *>(user)->pos);
}

inline int32_t niff_stdio_read(void *user, void *buffer, int32_t count)
{
    return count < 0 ? -1 : int32_t(std::fread(buffer, 1, size_t(count), static_cast<FILE *>(user)));
}

inline int32_t niff_stdio_write(void *user, const void *buffer, int32_t count)
{
    return count < 0 ? -1 : int32_t(std::fwrite(buffer, 1, size_t(count), static_cast<FILE *>(user)));
}

inline RIFFIOSuccess niff_stdio_seek(void *user, uint32_t offset, RIFFIOSeekOrigin origin)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    long to = origin == RIFFIO_SEEK_SET ? long(offset) : long(int32_t(offset));
    return std::fseek(static_cast<FILE *>(user), to, whence[origin]) == 0 ? RIFFIO_OK : RIFFIO_FAIL;
}

inline RIFFIOOffset niff_stdio_tell(void *user)
{
    return RIFFIOOffset(std::ftell(static_cast<FILE *>(user)));
}

inline NIFFIOFile *niff_open_memory(NiffMemFile *m)
{
    NIFFIOFile *nf = NIFFIOFileNew();
    NIFFIOFileInit(nf, m, niff_mem_read, niff_mem_write, niff_mem_seek, niff_mem_tell);
    return nf;
}

inline NIFFIOFile *niff_open_stdio(FILE *f)
{
    NIFFIOFile *nf = NIFFIOFileNew();
    NIFFIOFileInit(nf, f, niff_stdio_read, niff_stdio_write, niff_stdio_seek, niff_stdio_tell);
    return nf;
}
