// Tags: the id byte, the size byte and up to 255 data bytes (padded to an
// even length) that follow a chunk's fixed part.
#include "files.nif/niffio.h"

#include <cassert>
#include <cstdlib>

namespace {

// Rises in NIFFIOTagCreate and falls in NIFFIOTagFinalize or NIFFIOTagAbandon, in step with the
// tag's isDirty flag.
long tags_open = 0; // created and not finalized

#ifndef NDEBUG
void check_tags_match()
{
    if (tags_open != 0)
        std::fprintf(stderr, "NIFFIO: assertion \"_CreateFinalizeMatch == 0\" failed (%ld tags left open)\n",
                     tags_open);
}
#endif

} // namespace

long NIFFIOTagsOpen()
{
    return tags_open;
}

// Drops a tag that will not be finalized from the count. A NIFFIOTagFinalize that fails before
// clearing isDirty leaves the tag for this call; one that fails only in the closing ascend has
// already counted it, and nothing happens here.
void NIFFIOTagAbandon(NIFFIOTag *ptag)
{
    if (!ptag || !ptag->isDirty)
        return;
    ptag->isDirty = 0;
    --tags_open;
}

// Writes the header with whatever size the caller put in the tag; NIFFIOTagFinalize corrects it
// later. A failed write returns before the tag counts as open.
RIFFIOSuccess NIFFIOTagCreate(NIFFIOFile *nf, NIFFIOTag *ptag)
{
    assert(nf && ptag);
    const char *module = "NIFFIOTagCreate";
    if (!NIFFIOWrite8(nf, ptag->tagid)) {
        RIFFIOError(module, "Failed to write tag id %u", unsigned(ptag->tagid));
        return RIFFIO_FAIL;
    }
    if (!NIFFIOWrite8(nf, ptag->size)) {
        RIFFIOError(module, "Failed to write tag size %u", unsigned(ptag->size));
        return RIFFIO_FAIL;
    }
    // The first data byte. NIFFIOTagFinalize measures the length from here and finds the size byte
    // one position earlier.
    ptag->offsetData = NIFFIOTell(nf);
    ptag->isDirty = 1;
#ifndef NDEBUG
    // Registers the exit check once, however many tags are created; otherwise the report would be
    // repeated.
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(check_tags_match);
    }
#endif
    ++tags_open;
    return RIFFIO_OK;
}

// The file must stand at the end of the tag's data, because the length is the current position
// minus offsetData.
RIFFIOSuccess NIFFIOTagFinalize(NIFFIOFile *nf, NIFFIOTag *ptag)
{
    assert(nf && ptag && ptag->isDirty);
    const char *module = "NIFFIOTagFinalize";
    int64_t size = int64_t(NIFFIOTell(nf)) - ptag->offsetData;
    // The size is one byte on disk: a longer tag would be stored with a
    // wrong size and corrupt everything after it.
    if (size < 0 || size > 255) {
        RIFFIOError(module, "Tag data longer than 255 bytes, id %u", unsigned(ptag->tagid));
        return RIFFIO_FAIL;
    }
    // The pad goes out while the file is still at the end of the data, and size leaves it out.
    // With data from 100 to 104, size is 5, the pad lands at 105, the size byte at 99 is patched
    // and the ascend goes to 106.
    if ((size & 1) && !NIFFIOWrite8(nf, 0)) {
        RIFFIOError(module, "Failed to write pad byte at end of tag");
        return RIFFIO_FAIL;
    }
    if (BYTE(size) != ptag->size) {
        if (ptag->offsetData < 1 || !NIFFIOSeek(nf, uint32_t(ptag->offsetData - 1), RIFFIO_SEEK_SET)) {
            RIFFIOError(module, "Failed to seek to tag size");
            return RIFFIO_FAIL;
        }
        if (!NIFFIOWrite8(nf, BYTE(size))) {
            RIFFIOError(module, "Failed to write tag size");
            return RIFFIO_FAIL;
        }
        ptag->size = BYTE(size);
    }
    // Cleared before the ascend, which asserts that the tag is no longer dirty.
    ptag->isDirty = 0;
    --tags_open;
    if (!NIFFIOTagAscend(nf, ptag)) {
        RIFFIOError(module, "Failed to ascend past newly created tag");
        return RIFFIO_FAIL;
    }
    return RIFFIO_OK;
}

// Leaves the file at the first data byte and records that offset, so NIFFIOTagAscend can skip the
// tag however much of it was read.
RIFFIOSuccess NIFFIOTagDescend(NIFFIOFile *nf, NIFFIOTag *ptag)
{
    assert(nf && ptag);
    const char *module = "NIFFIOTagDescend";
    if (!NIFFIORead8(nf, &ptag->tagid)) {
        RIFFIOError(module, "Failed to read the tag's id");
        return RIFFIO_FAIL;
    }
    if (!NIFFIORead8(nf, &ptag->size)) {
        RIFFIOError(module, "Failed to read the tag's size");
        return RIFFIO_FAIL;
    }
    ptag->offsetData = NIFFIOTell(nf);
    ptag->isDirty = 0;
    return RIFFIO_OK;
}

RIFFIOSuccess NIFFIOTagAscend(NIFFIOFile *nf, const NIFFIOTag *ptag)
{
    assert(nf && ptag && !ptag->isDirty);
    // An odd size is followed by one pad byte, so offset 100 with size 5 gives 106. The sum is
    // made in 64 bits so that the range check sees the true value.
    int64_t at = int64_t(ptag->offsetData) + ptag->size + (ptag->size & 1);
    if (ptag->offsetData < 0 || at > INT32_MAX || !NIFFIOSeek(nf, uint32_t(at), RIFFIO_SEEK_SET)) {
        RIFFIOError("NIFFIOTagAscend", "Failed to seek past of tag");
        return RIFFIO_FAIL;
    }
    return RIFFIO_OK;
}
