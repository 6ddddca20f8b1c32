/*
 * Adds the NIFF layer on top of a RIFF file: NIFFIOFile wraps the RIFF file object, and the inline
 * functions at the end forward to it. The chunk length table tells where the tags of each kind of
 * chunk begin, so it must be read or adopted before NIFFIOSeekChunkTags can be used. It also
 * decides how wide a string offset is when read. The file object owns its table, and replacing or
 * deleting either one makes pointers from NIFFIOFileGetCLT stale.
 */
#pragma once
// The NIFF file layer: a RIFF file plus its chunk length table, the tags that
// follow a chunk's fixed part, and the NIFF primitive types.
#include "files.nif/riffio.h"

// NIFF primitive types as held in memory; their widths on disk are those of
// the format (a STROFFSET may be 2 bytes on disk, see NIFFIOUsesShortStroffset).
typedef uint8_t BYTE;
typedef char CHAR;
typedef int8_t SIGNEDBYTE;
typedef int16_t SHORT;
typedef int32_t LONG;
typedef uint16_t FONTIDX;
// Counts bytes from the start of the string table chunk's data, not from the start of the file.
typedef int32_t STROFFSET;
struct RATIONAL {
    SHORT numerator;
    SHORT denominator;
};

// The same type as the general RIFF table keyed by four-character code, so the NIFFIOCLT functions
// are thin wrappers that store the length as the entry's value.
typedef RIFFIOPTable NIFFIOChunkLengthTable;

struct NIFFIOFile {
    RIFFIOFile rf;
    NIFFIOChunkLengthTable pclt; // owned by the file; null until "clt " is read or written
};

// Example: an entry of 6 puts the first tag 6 bytes into the chunk's data, and 0 means that tags
// start at once.
struct niffChklentabEntry {
    RIFFIOFOURCC chunkName;
    LONG offsetOfFirstTag; // fixed part length; -1 atomic (no tags)
};

struct NIFFIOTag {
    BYTE tagid;
    // One byte wide, so a tag can hold at most 255 bytes of data.
    BYTE size;
    RIFFIOOffset offsetData;
    int isDirty;
};

constexpr BYTE nifftagUserDefined = 255;
constexpr RIFFIOFOURCC niffckidUserDefined = RIFFIOFOURCCOf("user");
// Has to equal the number of rows in the table's definition. A larger value would leave
// zero-filled rows at its end, and a smaller one would not compile.
constexpr int NIFFIO_DEFAULT_CLT_ENTRIES = 62;
extern const niffChklentabEntry _DefaultCLTEntries[NIFFIO_DEFAULT_CLT_ENTRIES];

// ---- file ----
NIFFIOFile *NIFFIOFileNew();
// Sets the table pointer to null without freeing an old table, so call it on a new file object.
RIFFIOSuccess NIFFIOFileInit(NIFFIOFile *nf, void *userFile, RIFFIOReader reader, RIFFIOWriter writer,
                             RIFFIOSeeker seeker, RIFFIOTeller teller);
void NIFFIOFileDelete(NIFFIOFile *nf);
NIFFIOChunkLengthTable NIFFIOFileGetCLT(const NIFFIOFile *nf);
RIFFIOFormType NIFFIOFileGetFormType(const NIFFIOFile *nf);
// Replaces the file's table. After a failure the file has no table, not the earlier one.
RIFFIOSuccess NIFFIOFileReadCLT(NIFFIOFile *nf, const RIFFIOChunk *pchunk);
// Writes the table at the current position and, on success only, takes ownership of it.
RIFFIOSuccess NIFFIOFileAdoptCLT(NIFFIOFile *nf, NIFFIOChunkLengthTable pclt);
// Moves to where the chunk's tags begin. Fails for an id that the table lacks or marks as atomic.
RIFFIOSuccess NIFFIOSeekChunkTags(NIFFIOFile *nf, const RIFFIOChunk *pchunk);

// ---- chunk length table ----
NIFFIOChunkLengthTable NIFFIOCLTNew();
void NIFFIOCLTDelete(NIFFIOChunkLengthTable pclt);
RIFFIOSuccess NIFFIOCLTMakeEntry(NIFFIOChunkLengthTable pclt, niffChklentabEntry entry);
// The caller sets chunkName and gets offsetOfFirstTag, which is left alone when the name is not
// found.
RIFFIOSuccess NIFFIOCLTLookup(NIFFIOChunkLengthTable pclt, niffChklentabEntry *entry);
RIFFIOSuccess NIFFIOCLTMakeDefaultEntries(NIFFIOChunkLengthTable pclt);
long NIFFIOCLTCount(NIFFIOChunkLengthTable pclt);
RIFFIOSuccess NIFFIOCLTVerifyDefaults(NIFFIOChunkLengthTable pclt);
// Orders as memcmp does: only the sign of the result has meaning.
int NIFFIOCompareFOURCC(RIFFIOFOURCC a, RIFFIOFOURCC b);
// True when the table holds the id with length -1 (a chunk without tags).
bool NIFFIOCLTIsAtomic(NIFFIOChunkLengthTable pclt, RIFFIOFOURCC id);

// ---- tags ----
RIFFIOSuccess NIFFIOTagCreate(NIFFIOFile *nf, NIFFIOTag *ptag);
RIFFIOSuccess NIFFIOTagFinalize(NIFFIOFile *nf, NIFFIOTag *ptag);
RIFFIOSuccess NIFFIOTagDescend(NIFFIOFile *nf, NIFFIOTag *ptag);
RIFFIOSuccess NIFFIOTagAscend(NIFFIOFile *nf, const NIFFIOTag *ptag);
long NIFFIOTagsOpen();
// As RIFFIOChunkAbandon, for a tag.
void NIFFIOTagAbandon(NIFFIOTag *ptag);

// ---- primitives ----
RIFFIOSuccess NIFFIOReadBYTE(NIFFIOFile *nf, BYTE *value);
RIFFIOSuccess NIFFIOReadCHAR(NIFFIOFile *nf, CHAR *value);
RIFFIOSuccess NIFFIOReadSIGNEDBYTE(NIFFIOFile *nf, SIGNEDBYTE *value);
RIFFIOSuccess NIFFIOReadSHORT(NIFFIOFile *nf, SHORT *value);
RIFFIOSuccess NIFFIOReadLONG(NIFFIOFile *nf, LONG *value);
RIFFIOSuccess NIFFIOReadRATIONAL(NIFFIOFile *nf, RATIONAL *value);
RIFFIOSuccess NIFFIOReadSTROFFSET(NIFFIOFile *nf, STROFFSET *value);
RIFFIOSuccess NIFFIOReadFONTIDX(NIFFIOFile *nf, FONTIDX *value);
RIFFIOSuccess NIFFIOWriteBYTE(NIFFIOFile *nf, BYTE value);
RIFFIOSuccess NIFFIOWriteSIGNEDBYTE(NIFFIOFile *nf, SIGNEDBYTE value);
RIFFIOSuccess NIFFIOWriteSHORT(NIFFIOFile *nf, SHORT value);
RIFFIOSuccess NIFFIOWriteLONG(NIFFIOFile *nf, LONG value);
RIFFIOSuccess NIFFIOWriteRATIONAL(NIFFIOFile *nf, RATIONAL value);
// Writes four bytes whatever the table says; only reading has a short form.
RIFFIOSuccess NIFFIOWriteSTROFFSET(NIFFIOFile *nf, STROFFSET value);
RIFFIOSuccess NIFFIOWriteFONTIDX(NIFFIOFile *nf, FONTIDX value);
// Needs a table; NIFFIOReadSTROFFSET checks for one before it asks.
bool NIFFIOUsesShortStroffset(NIFFIOFile *nf);

// ---- string table ----
RIFFIOSuccess NIFFIOSTBLStringWrite(NIFFIOFile *nf, const RIFFIOChunk *pchunkSTBL, const char *text,
                                    STROFFSET *stroffset);

// ---- the RIFF operations on a NIFF file ----
inline int32_t NIFFIORead(NIFFIOFile *nf, void *buffer, int32_t count) { return RIFFIORead(&nf->rf, buffer, count); }
// Gives the number of bytes written, not a success code, so compare it with count.
inline int32_t NIFFIOWrite(NIFFIOFile *nf, const void *buffer, int32_t count) { return RIFFIOWrite(&nf->rf, buffer, count); }
inline RIFFIOSuccess NIFFIOSeek(NIFFIOFile *nf, uint32_t offset, RIFFIOSeekOrigin origin) { return RIFFIOSeek(&nf->rf, offset, origin); }
inline RIFFIOOffset NIFFIOTell(NIFFIOFile *nf) { return RIFFIOTell(&nf->rf); }
inline RIFFIOSuccess NIFFIOChunkCreate(NIFFIOFile *nf, RIFFIOChunk *c) { return RIFFIOChunkCreate(&nf->rf, c); }
inline RIFFIOSuccess NIFFIOChunkFinalize(NIFFIOFile *nf, RIFFIOChunk *c) { return RIFFIOChunkFinalize(&nf->rf, c); }
inline RIFFIOSuccess NIFFIOChunkAscend(NIFFIOFile *nf, const RIFFIOChunk *c) { return RIFFIOChunkAscend(&nf->rf, c); }
inline RIFFIOSuccess NIFFIOChunkDescend(NIFFIOFile *nf, RIFFIOChunk *c) { return RIFFIOChunkDescend(&nf->rf, c); }
inline RIFFIOSuccess NIFFIOChunkSeekData(NIFFIOFile *nf, const RIFFIOChunk *c) { return RIFFIOChunkSeekData(&nf->rf, c); }
inline bool NIFFIOChunkDataEnd(NIFFIOFile *nf, const RIFFIOChunk *c) { return RIFFIOChunkDataEnd(&nf->rf, c); }
inline bool NIFFIOChunkEnd(NIFFIOFile *nf, const RIFFIOChunk *c) { return RIFFIOChunkEnd(&nf->rf, c); }
inline RIFFIOSuccess NIFFIOWrite8(NIFFIOFile *nf, uint8_t v) { return RIFFIOWrite8(&nf->rf, v); }
inline RIFFIOSuccess NIFFIOWrite16(NIFFIOFile *nf, uint16_t v) { return RIFFIOWrite16(&nf->rf, v); }
inline RIFFIOSuccess NIFFIOWrite32(NIFFIOFile *nf, uint32_t v) { return RIFFIOWrite32(&nf->rf, v); }
inline RIFFIOSuccess NIFFIOWriteFOURCC(NIFFIOFile *nf, RIFFIOFOURCC v) { return RIFFIOWriteFOURCC(&nf->rf, v); }
inline RIFFIOSuccess NIFFIORead8(NIFFIOFile *nf, uint8_t *v) { return RIFFIORead8(&nf->rf, v); }
inline RIFFIOSuccess NIFFIORead16(NIFFIOFile *nf, uint16_t *v) { return RIFFIORead16(&nf->rf, v); }
inline RIFFIOSuccess NIFFIORead32(NIFFIOFile *nf, uint32_t *v) { return RIFFIORead32(&nf->rf, v); }
inline RIFFIOSuccess NIFFIOReadFOURCC(NIFFIOFile *nf, RIFFIOFOURCC *v) { return RIFFIOReadFOURCC(&nf->rf, v); }
