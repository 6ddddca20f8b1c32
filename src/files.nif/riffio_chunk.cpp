// Chunk headers: create and finalize on the writing side, descend and ascend
// on the reading side. Positions are computed in 64 bits: a stored size near
// 4 GiB must not wrap round to an earlier position of the file.
#include "files.nif/riffio.h"

#include <cassert>
#include <cstdlib>

namespace {

long chunks_open = 0; // created and not finalized

#ifndef NDEBUG
// A writer that leaves a chunk open produces a file with a placeholder size;
// say so when the program ends, as a debugging aid.
void check_create_finalize_match()
{
    if (chunks_open != 0)
        std::fprintf(stderr, "RIFFIO: assertion \"_CreateFinalizeMatch == 0\" failed (%ld chunks left open)\n",
                     chunks_open);
}
#endif

void count_created()
{
#ifndef NDEBUG
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(check_create_finalize_match);
    }
#endif
    ++chunks_open;
}

bool is_form(RIFFIOFOURCC id)
{
    return id == RIFFIO_FOURCC_RIFF || id == RIFFIO_FOURCC_RIFX;
}

void note_form(RIFFIOFile *file, RIFFIOFOURCC id)
{
    if (id == RIFFIO_FOURCC_RIFF)
        file->formType = RIFFIO_FORM_RIFF;
    else if (id == RIFFIO_FOURCC_RIFX)
        file->formType = RIFFIO_FORM_RIFX;
}

// Seeks to an absolute position given in 64 bits; positions beyond what a
// signed 32-bit teller can report do not exist in a file we can handle.
RIFFIOSuccess seek_to(RIFFIOFile *file, int64_t position)
{
    if (position < 0 || position > INT32_MAX)
        return RIFFIO_FAIL;
    return RIFFIOSeek(file, uint32_t(position), RIFFIO_SEEK_SET);
}

} // namespace

long RIFFIOChunksOpen()
{
    return chunks_open;
}

void RIFFIOChunkAbandon(RIFFIOChunk *chunk)
{
    if (!chunk || !chunk->isDirty)
        return;
    chunk->isDirty = 0;
    --chunks_open;
}

int64_t RIFFIOChunkDataOffset(const RIFFIOChunk *chunk)
{
    assert(chunk);
    // A list whose header ends at the largest offset a teller gives must not
    // wrap to a negative one.
    return RIFFIOChunkIsList(chunk) ? int64_t(chunk->offsetData) + 4 : chunk->offsetData;
}

bool RIFFIOChunkIsList(const RIFFIOChunk *chunk)
{
    assert(chunk);
    return chunk->fccId == RIFFIO_FOURCC_LIST || is_form(chunk->fccId);
}

int64_t RIFFIOChunkDataEndOffset(const RIFFIOChunk *chunk)
{
    return int64_t(chunk->offsetData) + int64_t(chunk->sizeData);
}

bool RIFFIOChunkDataEnd(RIFFIOFile *file, const RIFFIOChunk *chunk)
{
    assert(file && chunk && !chunk->isDirty);
    return int64_t(RIFFIOTell(file)) == RIFFIOChunkDataEndOffset(chunk);
}

bool RIFFIOChunkEnd(RIFFIOFile *file, const RIFFIOChunk *chunk)
{
    assert(file && chunk && !chunk->isDirty);
    return int64_t(RIFFIOTell(file)) == RIFFIOChunkDataEndOffset(chunk) + (chunk->sizeData & 1);
}

RIFFIOSuccess RIFFIOChunkCreate(RIFFIOFile *file, RIFFIOChunk *chunk)
{
    assert(file && chunk);
    const char *module = "RIFFIOChunkCreate";
    if (!RIFFIOWriteFOURCC(file, chunk->fccId)) {
        RIFFIOError(module, "Failed to write chunk id");
        return RIFFIO_FAIL;
    }
    note_form(file, chunk->fccId);
    if (!RIFFIOWrite32(file, chunk->sizeData)) {
        RIFFIOError(module, "Failed to write chunk size");
        return RIFFIO_FAIL;
    }
    chunk->offsetData = RIFFIOTell(file);
    if (RIFFIOChunkIsList(chunk) && !RIFFIOWriteFOURCC(file, chunk->fccType)) {
        RIFFIOError(module, "Failed to write chunk type");
        return RIFFIO_FAIL;
    }
    chunk->isDirty = 1;
    count_created();
    return RIFFIO_OK;
}

RIFFIOSuccess RIFFIOChunkFinalize(RIFFIOFile *file, RIFFIOChunk *chunk)
{
    assert(file && chunk && chunk->isDirty);
    const char *module = "RIFFIOChunkFinalize";
    int64_t size = int64_t(RIFFIOTell(file)) - chunk->offsetData;
    if (size < 0 || size > INT32_MAX) {
        RIFFIOError(module, "Failed to write updated chunk size");
        return RIFFIO_FAIL;
    }
    if ((size & 1) && !RIFFIOWrite8(file, 0)) {
        RIFFIOError(module, "Failed to write pad byte at end of chunk");
        return RIFFIO_FAIL;
    }
    if (RIFFIOSize(size) != chunk->sizeData) {
        if (!seek_to(file, int64_t(chunk->offsetData) - 4)) {
            RIFFIOError(module, "Failed seek to update chunk size");
            return RIFFIO_FAIL;
        }
        if (!RIFFIOWrite32(file, RIFFIOSize(size))) {
            RIFFIOError(module, "Failed to write updated chunk size");
            return RIFFIO_FAIL;
        }
        chunk->sizeData = RIFFIOSize(size);
    }
    chunk->isDirty = 0;
    --chunks_open;
    if (!RIFFIOChunkAscend(file, chunk)) {
        RIFFIOError(module, "Failed to ascend past new chunk");
        return RIFFIO_FAIL;
    }
    return RIFFIO_OK;
}

RIFFIOSuccess RIFFIOChunkDescend(RIFFIOFile *file, RIFFIOChunk *chunk)
{
    assert(file && chunk);
    const char *module = "RIFFIOChunkDescend";
    if (!RIFFIOReadFOURCC(file, &chunk->fccId)) {
        RIFFIOError(module, "Failed to read chunk id");
        return RIFFIO_FAIL;
    }
    note_form(file, chunk->fccId);
    if (!RIFFIORead32(file, &chunk->sizeData)) {
        RIFFIOError(module, "Failed to read chunk size");
        return RIFFIO_FAIL;
    }
    chunk->offsetData = RIFFIOTell(file);
    chunk->fccType = 0;
    if (RIFFIOChunkIsList(chunk)) {
        if (chunk->sizeData < 4) {
            RIFFIOError(module, "Found list data size less than four bytes");
            return RIFFIO_FAIL;
        }
        if (!RIFFIOReadFOURCC(file, &chunk->fccType)) {
            RIFFIOError(module, "Failed to read chunk type");
            return RIFFIO_FAIL;
        }
    }
    chunk->isDirty = 0;
    return RIFFIO_OK;
}

RIFFIOSuccess RIFFIOChunkAscend(RIFFIOFile *file, const RIFFIOChunk *chunk)
{
    assert(file && chunk && !chunk->isDirty);
    if (!seek_to(file, RIFFIOChunkDataEndOffset(chunk) + (chunk->sizeData & 1))) {
        RIFFIOError("RIFFIOChunkAscend", "Failed to seek past chunk");
        return RIFFIO_FAIL;
    }
    return RIFFIO_OK;
}

RIFFIOSuccess RIFFIOChunkSeekData(RIFFIOFile *file, const RIFFIOChunk *chunk)
{
    assert(file && chunk);
    if (!seek_to(file, RIFFIOChunkDataOffset(chunk))) {
        RIFFIOError("RIFFIOChunkSeekData", "Failed to seek to chunk contents");
        return RIFFIO_FAIL;
    }
    return RIFFIO_OK;
}
