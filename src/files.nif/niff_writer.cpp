// The writer's storage: what is open in the file being written, and the lazy
// finalizing that patches sizes when the next item starts or a list ends.
#include "files.nif/niffio_writer.h"

#include <cassert>
#include <cstdlib>

namespace {

// The one storage that the functions below work on. It is a plain process-wide pointer that owns
// nothing, so two files can be written in turns only by switching it with NIFFIOStorageSetCurrent.
NIFFIOStorage *_pstoreCurrent = nullptr;

// Used where a storage must exist. NIFFIOStorageGetCurrent is the accessor that may return null.
NIFFIOStorage *current()
{
    assert(_pstoreCurrent);
    return _pstoreCurrent;
}

} // namespace

// Builds the file object, then a storage bound to it. Each failure undoes the steps before it, and
// the two output pointers are set only on success. The caller then owns both objects, since
// deleting the storage does not delete the file.
RIFFIOSuccess NIFFIOPrepareFile(void **ppUserFile, NIFFIOFile **ppnf, NIFFIOStorage **ppstore, RIFFIOReader reader,
                                RIFFIOWriter writer, RIFFIOSeeker seeker, RIFFIOTeller teller)
{
    assert(ppUserFile && ppnf && ppstore);
    NIFFIOFile *nf = NIFFIOFileNew();
    if (!nf) {
        niff_error("NIFFIOFileNew failed");
        return RIFFIO_FAIL;
    }
    if (!NIFFIOFileInit(nf, *ppUserFile, reader, writer, seeker, teller)) {
        NIFFIOFileDelete(nf);
        niff_error("NIFFIOFileInit Failed");
        return RIFFIO_FAIL;
    }
    NIFFIOStorage *store = NIFFIOStorageNew();
    if (!store) {
        NIFFIOFileDelete(nf);
        niff_error("NIFFIOStorageNew Failed");
        return RIFFIO_FAIL;
    }
    if (!NIFFIOStorageInit(store, nf)) {
        NIFFIOStorageDelete(store);
        NIFFIOFileDelete(nf);
        niff_error("NIFFIOStorageInit failed");
        return RIFFIO_FAIL;
    }
    // Done last, so a failed preparation leaves the earlier current storage in place.
    NIFFIOStorageSetCurrent(store);
    *ppnf = nf;
    *ppstore = store;
    return RIFFIO_OK;
}

NIFFIOStorage *NIFFIOStorageNew()
{
    // Zeroed memory is what makes a new storage start with no tag and no chunk pending;
    // NIFFIOStorageInit sets only the file.
    auto *store = static_cast<NIFFIOStorage *>(std::calloc(1, sizeof(NIFFIOStorage)));
    if (store)
        store->pstackLists = RIFFIOChunkStackNew();
    // One exit serves both failures. When the stack could not be made, the half-built storage is
    // freed here, and free accepts null in the other case.
    if (!store || !store->pstackLists) {
        std::free(store);
        RIFFIOError("NIFFIOStorageNew", "Failed to allocate memory for NIFFIOStorage");
        return nullptr;
    }
    return store;
}

RIFFIOSuccess NIFFIOStorageInit(NIFFIOStorage *store, NIFFIOFile *nf)
{
    assert(store && nf);
    store->pnf = nf;
    return RIFFIO_OK;
}

// Accepts null. It finalizes nothing, so sizes still open are not patched: end the form first when
// the file is to be complete.
void NIFFIOStorageDelete(NIFFIOStorage *store)
{
    if (!store)
        return;
    // Otherwise the current pointer would refer to freed memory.
    if (_pstoreCurrent == store)
        _pstoreCurrent = nullptr;
    // A write that failed leaves items open that no one will finalize: they
    // must not count against the next file's balance.
    NIFFIOTagAbandon(&store->tagPending);
    RIFFIOChunkAbandon(&store->chunkPending);
    // top is the index of the last item, so the loop includes it. The null test covers a storage
    // without a stack.
    for (int i = 0; store->pstackLists && i <= store->pstackLists->top; ++i)
        RIFFIOChunkAbandon(&store->pstackLists->items[i]);
    RIFFIOChunkStackDelete(store->pstackLists);
    std::free(store);
}

void NIFFIOStorageSetCurrent(NIFFIOStorage *store)
{
    _pstoreCurrent = store;
}

NIFFIOStorage *NIFFIOStorageGetCurrent()
{
    return _pstoreCurrent;
}

NIFFIOFile *NIFFIOStorageGetFile()
{
    return current()->pnf;
}

bool NIFFIOStorageIsTagPending()
{
    return current()->isTagPending;
}

bool NIFFIOStorageIsChunkPending()
{
    return current()->isChunkPending;
}

bool NIFFIOStorageIsListPending()
{
    return !RIFFIOChunkStackIsEmpty(current()->pstackLists);
}

// Points into the storage, so the next NIFFIOStorageTagStart overwrites what it refers to.
NIFFIOTag *NIFFIOStoragePendingTag()
{
    assert(NIFFIOStorageIsTagPending());
    return &current()->tagPending;
}

RIFFIOChunk *NIFFIOStoragePendingChunk()
{
    assert(NIFFIOStorageIsChunkPending());
    return &current()->chunkPending;
}

// Gives the innermost open list, which is the next one NIFFIOStorageListEnd closes.
RIFFIOChunk *NIFFIOStoragePendingList()
{
    assert(NIFFIOStorageIsListPending());
    return RIFFIOChunkStackTop(current()->pstackLists);
}

// Succeeds without doing anything when no tag is pending, so callers need not check first.
RIFFIOSuccess NIFFIOStorageTagEnd()
{
    NIFFIOStorage *store = current();
    if (store->isTagPending) {
        // Cleared before the attempt, so a tag whose finalizing fails is not tried again by a
        // later call.
        store->isTagPending = 0;
        if (!NIFFIOTagFinalize(store->pnf, &store->tagPending)) {
            RIFFIOError("NIFFIOStorageTagEnd", "Couldn't finalize pending tag");
            return RIFFIO_FAIL;
        }
    }
    return RIFFIO_OK;
}

// The tag goes first because it lies inside the chunk: its data must be complete before the size
// of the chunk around it is settled.
RIFFIOSuccess NIFFIOStorageChunkEnd()
{
    const char *module = "NIFFIOStorageChunkEnd";
    NIFFIOStorage *store = current();
    if (!NIFFIOStorageTagEnd()) {
        RIFFIOError(module, "Failed to finalize possible pending tag");
        return RIFFIO_FAIL;
    }
    if (store->isChunkPending) {
        store->isChunkPending = 0;
        if (!NIFFIOChunkFinalize(store->pnf, &store->chunkPending)) {
            RIFFIOError(module, "Couldn't finalize pending chunk");
            return RIFFIO_FAIL;
        }
    }
    return RIFFIO_OK;
}

// Closes from the inside out: tag, chunk, then the innermost list. With no list open it still
// finishes the tag and chunk and reports success.
RIFFIOSuccess NIFFIOStorageListEnd()
{
    const char *module = "NIFFIOStorageListEnd";
    NIFFIOStorage *store = current();
    if (!NIFFIOStorageChunkEnd()) {
        RIFFIOError(module, "Failed to finalize possible pending chunks or tags");
        return RIFFIO_FAIL;
    }
    if (RIFFIOChunkStackIsEmpty(store->pstackLists))
        return RIFFIO_OK;
    RIFFIOChunk *list = RIFFIOChunkStackTop(store->pstackLists);
    RIFFIOSuccess done = NIFFIOChunkFinalize(store->pnf, list);
    // Must come before the pop, because NIFFIOStorageDelete abandons only lists still on the stack
    // and would miss this one.
    if (!done)
        RIFFIOChunkAbandon(list);
    // Popped even after a failure, so the next call deals with the enclosing list and not with
    // this one again.
    RIFFIOChunkStackPop(store->pstackLists);
    if (!done) {
        RIFFIOError(module, "Couldn't finalize pending list");
        return RIFFIO_FAIL;
    }
    return RIFFIO_OK;
}

RIFFIOSuccess NIFFIOStorageTagStart(NIFFIOTag *tag)
{
    const char *module = "NIFFIOStorageTagStart";
    NIFFIOStorage *store = current();
    // A tag belongs to the chunk that was started last, so a chunk has to be open.
    assert(store->isChunkPending);
    if (!NIFFIOStorageTagEnd()) {
        RIFFIOError(module, "Failed to finalize a pending tag");
        return RIFFIO_FAIL;
    }
    if (!NIFFIOTagCreate(store->pnf, tag)) {
        RIFFIOError(module, "Failed to create tag");
        return RIFFIO_FAIL;
    }
    store->tagPending = *tag;
    store->isTagPending = 1;
    return RIFFIO_OK;
}

// Ends the previous chunk with its tags but leaves the lists open, so the new chunk becomes the
// next item of the innermost list.
RIFFIOSuccess NIFFIOStorageChunkStart(RIFFIOChunk *chunk)
{
    const char *module = "NIFFIOStorageChunkStart";
    NIFFIOStorage *store = current();
    if (!NIFFIOStorageChunkEnd()) {
        RIFFIOError(module, "Failed to finalize a pending chunk or tag");
        return RIFFIO_FAIL;
    }
    if (!NIFFIOChunkCreate(store->pnf, chunk)) {
        RIFFIOError(module, "Failed to create chunk");
        return RIFFIO_FAIL;
    }
    // Copied only once the chunk has been created, so the copy has what creation filled in. A
    // pointer would not do: NIFFIOStoreChunkChnkLenTable, for one, passes a local variable.
    store->chunkPending = *chunk;
    store->isChunkPending = 1;
    return RIFFIO_OK;
}

// Enclosing lists stay open, which is how lists nest: starting one inside the form leaves two on
// the stack, and two calls of NIFFIOStorageListEnd close them.
RIFFIOSuccess NIFFIOStorageListStart(RIFFIOChunk *list)
{
    const char *module = "NIFFIOStorageListStart";
    NIFFIOStorage *store = current();
    if (!NIFFIOStorageChunkEnd()) {
        RIFFIOError(module, "Failed to finalize a pending chunk or tag");
        return RIFFIO_FAIL;
    }
    if (!NIFFIOChunkCreate(store->pnf, list)) {
        RIFFIOError(module, "Failed to create list");
        return RIFFIO_FAIL;
    }
    if (!RIFFIOChunkStackPush(store->pstackLists, list)) {
        RIFFIOChunkAbandon(list);
        RIFFIOError(module, "Failed to remember new list");
        return RIFFIO_FAIL;
    }
    return RIFFIO_OK;
}

// The form is kept on the same stack as the lists, at the bottom, so no list may be open yet.
RIFFIOSuccess NIFFIOStoreFormNiff()
{
    assert(!NIFFIOStorageIsListPending());
    RIFFIOChunk form{RIFFIO_FOURCC_RIFX, niffformNiff, 4, 0, 0};
    return NIFFIOStorageListStart(&form);
}

// Every list inside the form must have been ended, so that the form itself is on top.
RIFFIOSuccess NIFFIOEndFormNiff()
{
    assert(NIFFIOStoragePendingList()->fccId == RIFFIO_FOURCC_RIFX &&
           NIFFIOStoragePendingList()->fccType == niffformNiff);
    return NIFFIOStorageListEnd();
}

RIFFIOSuccess NIFFIOStoreChunkChnkLenTable()
{
    RIFFIOChunk chunk{niffckidChnkLenTable, 0, 0, 0, 0};
    return NIFFIOStorageChunkStart(&chunk);
}

// Starts the chunk, fills a table with the defaults and has the file write and keep it. The chunk
// stays pending and is finalized when the next item starts or the list ends. On success the file
// owns the table and *ppclt is only a view of it, not to be deleted by the caller.
RIFFIOSuccess NIFFIOFileWriteCLT(NIFFIOChunkLengthTable *ppclt)
{
    assert(ppclt);
    if (!NIFFIOStoreChunkChnkLenTable()) {
        niff_error("NIFFIOStoreChunkChnkLenTable failed");
        return RIFFIO_FAIL;
    }
    NIFFIOChunkLengthTable pclt = NIFFIOCLTNew();
    if (!pclt) {
        niff_error("Couldn't allocate new CLT");
        return RIFFIO_FAIL;
    }
    if (!NIFFIOCLTMakeDefaultEntries(pclt)) {
        NIFFIOCLTDelete(pclt);
        niff_error("Couldn't enter default values");
        return RIFFIO_FAIL;
    }
    // Writes the entries at the current position, so the chunk must already be started. On failure
    // the file has not taken the table, and it is deleted here.
    if (!NIFFIOFileAdoptCLT(NIFFIOStorageGetFile(), pclt)) {
        NIFFIOCLTDelete(pclt);
        niff_error("Couldn't adopt chunk length table");
        return RIFFIO_FAIL;
    }
    *ppclt = pclt;
    return RIFFIO_OK;
}

// Writes the strings in the order given and stores each one's offset in its pair, for use by later
// chunks that refer to the text. A count of zero or less gives an empty chunk.
RIFFIOSuccess NIFFIOchunkStringTable(NIFFIOSTBL *pairs, SHORT count)
{
    assert(pairs || count <= 0);
    // Written directly, not through the storage: a chunk still pending
    // there is finished first, or it would hold the string table.
    if (!NIFFIOStorageChunkEnd()) {
        niff_error("Couldn't finish the chunk before the string table");
        return RIFFIO_FAIL;
    }
    NIFFIOFile *nf = NIFFIOStorageGetFile();
    RIFFIOChunk chunk{niffckidStringTable, 0, 0, 0, 0};
    if (!NIFFIOChunkCreate(nf, &chunk)) {
        niff_error("Couldn't create string table chunk");
        return RIFFIO_FAIL;
    }
    for (SHORT i = 0; i < count; ++i)
        if (!NIFFIOSTBLStringWrite(nf, &chunk, pairs[i].str, &pairs[i].offset))
            return RIFFIO_FAIL;
    if (!NIFFIOChunkFinalize(nf, &chunk)) {
        niff_error("Couldn't finalize STBL chunk");
        return RIFFIO_FAIL;
    }
    return RIFFIO_OK;
}
