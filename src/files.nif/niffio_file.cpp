// The NIFF file object, its chunk length table and the NIFF primitive types.
#include "files.nif/niffio.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

// The order of the rows is free, since NIFFIOFileAdoptCLT sorts entries before writing them.
// Changing a length changes where readers look for tags, so it must match the fixed part that is
// written for that chunk.
const niffChklentabEntry _DefaultCLTEntries[NIFFIO_DEFAULT_CLT_ENTRIES] = {
    {RIFFIOFOURCCOf("clt "), -1}, {RIFFIOFOURCCOf("dflt"), 14}, {RIFFIOFOURCCOf("epsg"), -1},
    {RIFFIOFOURCCOf("fntd"), 11}, {RIFFIOFOURCCOf("nnfo"), 14}, {RIFFIOFOURCCOf("part"), 14},
    {RIFFIOFOURCCOf("pst1"), -1}, {RIFFIOFOURCCOf("pst3"), -1}, {RIFFIOFOURCCOf("stfg"), 5},
    {RIFFIOFOURCCOf("stbl"), -1}, {RIFFIOFOURCCOf("pghd"), 0},  {RIFFIOFOURCCOf("sthd"), 0},
    {RIFFIOFOURCCOf("syhd"), 0},  {RIFFIOFOURCCOf("tmsl"), 5},

    {RIFFIOFOURCCOf("acdl"), 1},  {RIFFIOFOURCCOf("altg"), 5},  {RIFFIOFOURCCOf("arpg"), 1},
    {RIFFIOFOURCCOf("artc"), 2},  {RIFFIOFOURCCOf("augd"), 0},  {RIFFIOFOURCCOf("barl"), 4},
    {RIFFIOFOURCCOf("beam"), 2},  {RIFFIOFOURCCOf("chrd"), 4},  {RIFFIOFOURCCOf("clef"), 3},
    {RIFFIOFOURCCOf("cstg"), 2},  {RIFFIOFOURCCOf("dynm"), 1},  {RIFFIOFOURCCOf("figb"), 4},
    {RIFFIOFOURCCOf("fing"), 1},  {RIFFIOFOURCCOf("glis"), 0},  {RIFFIOFOURCCOf("gtgr"), 6},
    {RIFFIOFOURCCOf("gttb"), 2},  {RIFFIOFOURCCOf("hrpn"), 1},

    {RIFFIOFOURCCOf("harp"), 4},  {RIFFIOFOURCCOf("keys"), 1},  {RIFFIOFOURCCOf("keyn"), 1},
    {RIFFIOFOURCCOf("line"), 1},  {RIFFIOFOURCCOf("lyrc"), 5},  {RIFFIOFOURCCOf("meas"), 9},
    {RIFFIOFOURCCOf("midi"), -1}, {RIFFIOFOURCCOf("font"), 7},  {RIFFIOFOURCCOf("note"), 6},
    {RIFFIOFOURCCOf("octv"), 7},  {RIFFIOFOURCCOf("ornm"), 2},  {RIFFIOFOURCCOf("pren"), 1},
    {RIFFIOFOURCCOf("pdlp"), 1},  {RIFFIOFOURCCOf("pdlo"), 1},  {RIFFIOFOURCCOf("port"), 0},

    {RIFFIOFOURCCOf("rhrs"), 5},  {RIFFIOFOURCCOf("rept"), 3},  {RIFFIOFOURCCOf("rest"), 6},
    {RIFFIOFOURCCOf("slur"), 0},  {RIFFIOFOURCCOf("stem"), 0},  {RIFFIOFOURCCOf("ssep"), 1},
    {RIFFIOFOURCCOf("taga"), 0},  {RIFFIOFOURCCOf("tagi"), 0},  {RIFFIOFOURCCOf("tmpo"), 10},
    {RIFFIOFOURCCOf("tmpn"), 1},  {RIFFIOFOURCCOf("text"), 4},  {RIFFIOFOURCCOf("tie "), 0},
    {RIFFIOFOURCCOf("time"), 2},  {RIFFIOFOURCCOf("timn"), 1},  {RIFFIOFOURCCOf("tmlo"), 2},
    {RIFFIOFOURCCOf("tupl"), 0},
};

NIFFIOFile *NIFFIOFileNew()
{
    // Zeroed, so the table pointer is null and the object can be deleted even if it was never
    // initialized.
    auto *nf = static_cast<NIFFIOFile *>(std::calloc(1, sizeof(NIFFIOFile)));
    if (!nf)
        RIFFIOError("NIFFIOFileNew", "Failed to allocate NIFFIOFile");
    return nf;
}

RIFFIOSuccess NIFFIOFileInit(NIFFIOFile *nf, void *userFile, RIFFIOReader reader, RIFFIOWriter writer,
                             RIFFIOSeeker seeker, RIFFIOTeller teller)
{
    assert(nf);
    nf->pclt = nullptr;
    return RIFFIOFileInit(&nf->rf, userFile, reader, writer, seeker, teller);
}

// Frees the table along with the object and accepts null. The user file given to NIFFIOFileInit is
// not closed here.
void NIFFIOFileDelete(NIFFIOFile *nf)
{
    if (!nf)
        return;
    NIFFIOCLTDelete(nf->pclt);
    std::free(nf);
}

// The result still belongs to the file, and is null until a table has been read or adopted.
NIFFIOChunkLengthTable NIFFIOFileGetCLT(const NIFFIOFile *nf)
{
    assert(nf);
    return nf->pclt;
}

RIFFIOFormType NIFFIOFileGetFormType(const NIFFIOFile *nf)
{
    assert(nf);
    return nf->rf.formType;
}

// ---- chunk length table ----

NIFFIOChunkLengthTable NIFFIOCLTNew()
{
    return RIFFIOFCCTableNew();
}

void NIFFIOCLTDelete(NIFFIOChunkLengthTable pclt)
{
    RIFFIOFCCTableDelete(pclt);
}

// Refuses a malformed name before it reaches the table. For NIFFIOFileReadCLT this means that one
// bad name rejects the whole chunk.
RIFFIOSuccess NIFFIOCLTMakeEntry(NIFFIOChunkLengthTable pclt, niffChklentabEntry entry)
{
    assert(pclt);
    if (!RIFFIOFOURCCIsValid(entry.chunkName)) {
        char text[RIFFIO_FOURCC_LABEL];
        RIFFIOFOURCCToLabel(entry.chunkName, text);
        RIFFIOError("NIFFIOCLTMakeEntry", "Entry has an invalid chunkName <%s>", text);
        return RIFFIO_FAIL;
    }
    return RIFFIOFCCTableMakeEntry(pclt, RIFFIOFCCTableEntry{entry.chunkName, entry.offsetOfFirstTag, nullptr});
}

RIFFIOSuccess NIFFIOCLTLookup(NIFFIOChunkLengthTable pclt, niffChklentabEntry *entry)
{
    assert(pclt && entry);
    // The general table wants its own entry type, so the key goes in through a temporary and only
    // the value is copied back.
    RIFFIOFCCTableEntry e{entry->chunkName, 0, nullptr};
    if (!RIFFIOFCCTableLookup(pclt, &e))
        return RIFFIO_FAIL;
    entry->offsetOfFirstTag = LONG(e.value);
    return RIFFIO_OK;
}

// Stops at the first failure and leaves the entries made so far, so the caller should discard the
// table, as NIFFIOFileWriteCLT does.
RIFFIOSuccess NIFFIOCLTMakeDefaultEntries(NIFFIOChunkLengthTable pclt)
{
    for (const niffChklentabEntry &entry : _DefaultCLTEntries)
        if (!NIFFIOCLTMakeEntry(pclt, entry))
            return RIFFIO_FAIL;
    return RIFFIO_OK;
}

long NIFFIOCLTCount(NIFFIOChunkLengthTable pclt)
{
    return RIFFIOFCCTableCount(pclt);
}

// Checks that every default is present with its default length, for example "note" with 6.
// Additional entries in the table are not noticed.
RIFFIOSuccess NIFFIOCLTVerifyDefaults(NIFFIOChunkLengthTable pclt)
{
    // A result, not an assertion, so release builds check it as well.
    for (const niffChklentabEntry &entry : _DefaultCLTEntries) {
        niffChklentabEntry found{entry.chunkName, 0};
        if (!NIFFIOCLTLookup(pclt, &found) || found.offsetOfFirstTag != entry.offsetOfFirstTag)
            return RIFFIO_FAIL;
    }
    return RIFFIO_OK;
}

// Compares the characters and not the packed numbers, so the order does not depend on how a code
// is packed: "barl" comes before "beam" because 'a' is less than 'e'.
int NIFFIOCompareFOURCC(RIFFIOFOURCC a, RIFFIOFOURCC b)
{
    char ta[5], tb[5];
    RIFFIOFOURCCToString(a, ta);
    RIFFIOFOURCCToString(b, tb);
    return std::memcmp(ta, tb, 4); // memcmp compares as unsigned characters
}

bool NIFFIOCLTIsAtomic(NIFFIOChunkLengthTable pclt, RIFFIOFOURCC id)
{
    niffChklentabEntry entry{id, 0};
    // An id missing from the table gives false too, so false alone does not prove that the chunk
    // may have tags.
    return NIFFIOCLTLookup(pclt, &entry) && entry.offsetOfFirstTag == -1;
}

// Builds the new table aside and gives it to the file only after every entry was read and the
// chunk was left successfully. Each failure deletes the partial table.
RIFFIOSuccess NIFFIOFileReadCLT(NIFFIOFile *nf, const RIFFIOChunk *pchunk)
{
    assert(nf && pchunk);
    const char *module = "NIFFIOFileReadCLT";
    NIFFIOCLTDelete(nf->pclt);
    // The old table is gone already, so without this a failure below would leave a pointer to
    // freed memory.
    nf->pclt = nullptr;
    if (!NIFFIOChunkSeekData(nf, pchunk)) {
        RIFFIOError(module, "Failed to seek to first chunk length table entry");
        return RIFFIO_FAIL;
    }
    NIFFIOChunkLengthTable pclt = NIFFIOCLTNew();
    if (!pclt)
        return RIFFIO_FAIL;
    const int64_t end = RIFFIOChunkDataEndOffset(pchunk);
    // An entry takes 8 bytes, 4 for the name and 4 for the length. With data from 100 to 120,
    // entries are read at 100 and 108; the one at 116 would end at 124, so the whole read fails.
    for (int64_t at = NIFFIOTell(nf); at < end; at = NIFFIOTell(nf)) {
        niffChklentabEntry entry;
        // An entry cut short by the chunk's end would be read from the bytes
        // of whatever follows the chunk.
        if (at + 8 > end || !NIFFIOReadFOURCC(nf, &entry.chunkName) || !NIFFIOReadLONG(nf, &entry.offsetOfFirstTag)) {
            RIFFIOError(module, "Failed to read chunk length table entry");
            NIFFIOCLTDelete(pclt);
            return RIFFIO_FAIL;
        }
        if (!NIFFIOCLTMakeEntry(pclt, entry)) {
            RIFFIOError(module, "Failed to record chunk length table entry");
            NIFFIOCLTDelete(pclt);
            return RIFFIO_FAIL;
        }
    }
    if (!NIFFIOChunkAscend(nf, pchunk)) {
        NIFFIOCLTDelete(pclt);
        return RIFFIO_FAIL;
    }
    nf->pclt = pclt;
    return RIFFIO_OK;
}

// Writes only the entries: the caller must have started the chunk that holds them. The file's own
// table is not touched until all of them are written, so after a failure the caller still owns
// pclt.
RIFFIOSuccess NIFFIOFileAdoptCLT(NIFFIOFile *nf, NIFFIOChunkLengthTable pclt)
{
    assert(nf && pclt);
    RIFFIOFCCTableEntry *entries = RIFFIOFCCTableCreateArray(pclt);
    if (!entries)
        return RIFFIO_FAIL;
    long count = RIFFIOFCCTableCount(pclt);
    // Sorting the array copy gives the file a fixed order that does not depend on how the table
    // stores its entries.
    std::sort(entries, entries + count, [](const RIFFIOFCCTableEntry &a, const RIFFIOFCCTableEntry &b) {
        return NIFFIOCompareFOURCC(a.fccKey, b.fccKey) < 0;
    });
    for (long i = 0; i < count; ++i) {
        if (!NIFFIOWriteFOURCC(nf, entries[i].fccKey) || !NIFFIOWriteLONG(nf, LONG(entries[i].value))) {
            char text[RIFFIO_FOURCC_LABEL];
            RIFFIOFOURCCToLabel(entries[i].fccKey, text);
            RIFFIOError("NIFFIOFileAdoptCLT", "Failed to write chunk length table entry %s, size %lu", text,
                        (unsigned long)LONG(entries[i].value));
            std::free(entries);
            return RIFFIO_FAIL;
        }
    }
    std::free(entries);
    // Adopting the table that the file already has must not free it.
    if (nf->pclt != pclt)
        NIFFIOCLTDelete(nf->pclt);
    nf->pclt = pclt;
    return RIFFIO_OK;
}

// Adds the table's length to the start of the chunk's data. For a "note" chunk with data at 200
// and a length of 6, the result is 206; if the chunk held only 4 bytes, the caller would be placed
// at the data's end instead.
RIFFIOSuccess NIFFIOSeekChunkTags(NIFFIOFile *nf, const RIFFIOChunk *pchunk)
{
    assert(nf && nf->pclt && pchunk);
    const char *module = "NIFFIOSeekChunkTags";
    niffChklentabEntry entry{pchunk->fccId, 0};
    if (!NIFFIOCLTLookup(nf->pclt, &entry))
        return RIFFIO_FAIL;
    char text[RIFFIO_FOURCC_LABEL];
    RIFFIOFOURCCToLabel(pchunk->fccId, text);
    // Tested before the check for negative lengths below, which would otherwise treat an atomic
    // chunk as one that merely has no tags.
    if (entry.offsetOfFirstTag == -1) {
        RIFFIOError(module, "Chunk tags not permitted, id <%s>", text);
        return RIFFIO_FAIL;
    }
    // Added in 64 bits, so that a large offset and length cannot wrap round before the range
    // check.
    int64_t at = int64_t(pchunk->offsetData) + entry.offsetOfFirstTag;
    // A fixed part that the table says is longer than the chunk (or of a
    // negative length) leaves no room for tags: place the caller at the end
    // of the data so that it finds none.
    if (entry.offsetOfFirstTag < 0 || uint32_t(entry.offsetOfFirstTag) > pchunk->sizeData)
        at = RIFFIOChunkDataEndOffset(pchunk);
    if (at > INT32_MAX || !NIFFIOSeek(nf, uint32_t(at), RIFFIO_SEEK_SET)) {
        RIFFIOError(module, "Seek failed, id <%s>", text);
        return RIFFIO_FAIL;
    }
    return RIFFIO_OK;
}

// ---- primitives ----

RIFFIOSuccess NIFFIOReadBYTE(NIFFIOFile *nf, BYTE *value)
{
    return NIFFIORead8(nf, value);
}

namespace {

// Reads the unsigned pattern and gives it in the field's own type (two's
// complement for the signed ones); the value is stored only on success.
template <class Raw, class T> RIFFIOSuccess read_as(RIFFIOSuccess (*read)(NIFFIOFile *, Raw *), NIFFIOFile *nf, T *value)
{
    // Example: the bytes of 0xFFFE arrive here as 65534 and become -2 when the target is a SHORT.
    Raw raw;
    if (!read(nf, &raw))
        return RIFFIO_FAIL;
    *value = T(raw);
    return RIFFIO_OK;
}

} // namespace

RIFFIOSuccess NIFFIOReadCHAR(NIFFIOFile *nf, CHAR *value)
{
    return read_as(NIFFIORead8, nf, value);
}

RIFFIOSuccess NIFFIOReadSIGNEDBYTE(NIFFIOFile *nf, SIGNEDBYTE *value)
{
    return read_as(NIFFIORead8, nf, value);
}

RIFFIOSuccess NIFFIOReadSHORT(NIFFIOFile *nf, SHORT *value)
{
    return read_as(NIFFIORead16, nf, value);
}

RIFFIOSuccess NIFFIOReadLONG(NIFFIOFile *nf, LONG *value)
{
    return read_as(NIFFIORead32, nf, value);
}

// Reads the numerator, then the denominator, into a local, so the caller never sees half a value.
// The file position may still have moved by two bytes on failure.
RIFFIOSuccess NIFFIOReadRATIONAL(NIFFIOFile *nf, RATIONAL *value)
{
    RATIONAL r;
    if (!NIFFIOReadSHORT(nf, &r.numerator) || !NIFFIOReadSHORT(nf, &r.denominator))
        return RIFFIO_FAIL;
    *value = r;
    return RIFFIO_OK;
}

RIFFIOSuccess NIFFIOReadFONTIDX(NIFFIOFile *nf, FONTIDX *value)
{
    return NIFFIORead16(nf, value);
}

// Infers the width from the fixed part lengths in the file's own table. If "text" is listed with 2
// the answer is true; with 4, as in the defaults, it is false and the other names are not looked
// at. A table with none of the names means the long form.
bool NIFFIOUsesShortStroffset(NIFFIOFile *nf)
{
    assert(nf && nf->pclt);
    // The first of these names that the table holds decides.
    static const niffChklentabEntry short_forms[] = {
        {RIFFIOFOURCCOf("text"), 2}, {RIFFIOFOURCCOf("fntd"), 10}, {RIFFIOFOURCCOf("lyrc"), 4}};
    for (const niffChklentabEntry &form : short_forms) {
        niffChklentabEntry entry{form.chunkName, 0};
        if (NIFFIOCLTLookup(nf->pclt, &entry))
            return entry.offsetOfFirstTag == form.offsetOfFirstTag;
    }
    return false;
}

RIFFIOSuccess NIFFIOReadSTROFFSET(NIFFIOFile *nf, STROFFSET *value)
{
    // Without a table the width cannot be inferred, and the four-byte form is read.
    if (nf->pclt && NIFFIOUsesShortStroffset(nf)) {
        // Read as a signed value, so -1 in two bytes is still -1 once widened.
        SHORT s;
        if (!NIFFIOReadSHORT(nf, &s))
            return RIFFIO_FAIL;
        *value = s;
        return RIFFIO_OK;
    }
    return NIFFIOReadLONG(nf, value);
}

RIFFIOSuccess NIFFIOWriteBYTE(NIFFIOFile *nf, BYTE value)
{
    return NIFFIOWrite8(nf, value);
}

RIFFIOSuccess NIFFIOWriteSIGNEDBYTE(NIFFIOFile *nf, SIGNEDBYTE value)
{
    return NIFFIOWrite8(nf, uint8_t(value));
}

RIFFIOSuccess NIFFIOWriteSHORT(NIFFIOFile *nf, SHORT value)
{
    return NIFFIOWrite16(nf, uint16_t(value));
}

RIFFIOSuccess NIFFIOWriteLONG(NIFFIOFile *nf, LONG value)
{
    return NIFFIOWrite32(nf, uint32_t(value));
}

RIFFIOSuccess NIFFIOWriteRATIONAL(NIFFIOFile *nf, RATIONAL value)
{
    // The denominator is not attempted when the numerator fails.
    return NIFFIOWriteSHORT(nf, value.numerator) && NIFFIOWriteSHORT(nf, value.denominator) ? RIFFIO_OK
                                                                                           : RIFFIO_FAIL;
}

// Agrees with the default table, whose length of 4 for "text" makes NIFFIOReadSTROFFSET read four
// bytes.
RIFFIOSuccess NIFFIOWriteSTROFFSET(NIFFIOFile *nf, STROFFSET value)
{
    return NIFFIOWriteLONG(nf, value);
}

RIFFIOSuccess NIFFIOWriteFONTIDX(NIFFIOFile *nf, FONTIDX value)
{
    return NIFFIOWrite16(nf, value);
}

// ---- string table ----

RIFFIOSuccess NIFFIOSTBLStringWrite(NIFFIOFile *nf, const RIFFIOChunk *pchunkSTBL, const char *text,
                                    STROFFSET *stroffset)
{
    // The string table chunk must be created and not yet finalized, and the file must be
    // positioned where the string is to go.
    assert(nf && pchunkSTBL && pchunkSTBL->isDirty && text && stroffset);
    assert(pchunkSTBL->fccId == RIFFIOFOURCCOf("stbl"));
    // Taken before the write, which moves the position past the string.
    RIFFIOOffset at = NIFFIOTell(nf);
    assert(at >= RIFFIOChunkDataOffset(pchunkSTBL));
    // The terminating zero is written as well, since it is what separates the strings. With the
    // chunk's data at 100, "abc" written first gets offset 0 and takes 4 bytes, so the next string
    // gets offset 4.
    size_t length = std::strlen(text) + 1;
    // The length is checked before it is narrowed to 32 bits. A short write counts as a failure
    // and leaves *stroffset unchanged.
    if (length > size_t(INT32_MAX) || NIFFIOWrite(nf, text, int32_t(length)) != int32_t(length)) {
        RIFFIOError("NIFFIOSTBLStringWrite", "Failed to write string");
        return RIFFIO_FAIL;
    }
    *stroffset = STROFFSET(at - RIFFIOChunkDataOffset(pchunkSTBL));
    return RIFFIO_OK;
}
