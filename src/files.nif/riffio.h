#pragma once
// RIFF/RIFX chunk layer. The library never opens a file: every byte moves
// through the four callbacks of a RIFFIOFile, so the interchange code decides
// where the bytes live (a disk file, a memory block in tests).
#include <cstdarg>
#include <cstdint>
#include <cstdio>

enum RIFFIOSuccess { RIFFIO_FAIL = 0, RIFFIO_OK = 1 };
enum RIFFIOFormType { RIFFIO_FORM_UNKNOWN = 0, RIFFIO_FORM_RIFF = 1, RIFFIO_FORM_RIFX = 2 };
enum RIFFIOSeekOrigin { RIFFIO_SEEK_SET = 0, RIFFIO_SEEK_CUR = 1, RIFFIO_SEEK_END = 2 };

typedef int32_t RIFFIOOffset;
typedef uint32_t RIFFIOSize;
// The four bytes of a code, in memory order, are its four characters.
typedef uint32_t RIFFIOFOURCC;

constexpr RIFFIOFOURCC RIFFIOMAKEFOURCC(char a, char b, char c, char d)
{
    return RIFFIOFOURCC(uint8_t(a)) | RIFFIOFOURCC(uint8_t(b)) << 8 | RIFFIOFOURCC(uint8_t(c)) << 16 |
           RIFFIOFOURCC(uint8_t(d)) << 24;
}
// The code of a four-character literal such as "note".
constexpr RIFFIOFOURCC RIFFIOFOURCCOf(const char (&s)[5])
{
    return RIFFIOMAKEFOURCC(s[0], s[1], s[2], s[3]);
}

constexpr RIFFIOFOURCC RIFFIO_FOURCC_RIFF = RIFFIOFOURCCOf("RIFF");
constexpr RIFFIOFOURCC RIFFIO_FOURCC_RIFX = RIFFIOFOURCCOf("RIFX");
constexpr RIFFIOFOURCC RIFFIO_FOURCC_LIST = RIFFIOFOURCCOf("LIST");

typedef int32_t (*RIFFIOReader)(void *userFile, void *buffer, int32_t count);
typedef int32_t (*RIFFIOWriter)(void *userFile, const void *buffer, int32_t count);
typedef RIFFIOSuccess (*RIFFIOSeeker)(void *userFile, uint32_t offset, RIFFIOSeekOrigin origin);
typedef RIFFIOOffset (*RIFFIOTeller)(void *userFile);
typedef void (*RIFFIOErrorHandler)(const char *module, const char *format, va_list args);

struct RIFFIOFile {
    void *userFile;
    RIFFIOReader read;
    RIFFIOWriter write;
    RIFFIOSeeker seek;
    RIFFIOTeller tell;
    RIFFIOFormType formType;
};

struct RIFFIOChunk {
    RIFFIOFOURCC fccId;
    RIFFIOFOURCC fccType;   // lists only
    RIFFIOSize sizeData;    // as stored: includes a list's type, never the pad byte
    RIFFIOOffset offsetData; // just after the size field
    int isDirty;
};

// ---- file object and raw I/O ----
RIFFIOFile *RIFFIOFileNew();
RIFFIOSuccess RIFFIOFileInit(RIFFIOFile *file, void *userFile, RIFFIOReader reader, RIFFIOWriter writer,
                             RIFFIOSeeker seeker, RIFFIOTeller teller);
void RIFFIOFileDelete(RIFFIOFile *file);
RIFFIOFormType RIFFIOFileGetFormType(const RIFFIOFile *file);
int32_t RIFFIORead(RIFFIOFile *file, void *buffer, int32_t count);
int32_t RIFFIOWrite(RIFFIOFile *file, const void *buffer, int32_t count);
RIFFIOSuccess RIFFIOSeek(RIFFIOFile *file, uint32_t offset, RIFFIOSeekOrigin origin);
RIFFIOOffset RIFFIOTell(RIFFIOFile *file);

// ---- integers in the file's byte order ----
RIFFIOSuccess RIFFIORead8(RIFFIOFile *file, uint8_t *value);
RIFFIOSuccess RIFFIOWrite8(RIFFIOFile *file, uint8_t value);
RIFFIOSuccess RIFFIORead16(RIFFIOFile *file, uint16_t *value);
RIFFIOSuccess RIFFIOWrite16(RIFFIOFile *file, uint16_t value);
RIFFIOSuccess RIFFIORead32(RIFFIOFile *file, uint32_t *value);
RIFFIOSuccess RIFFIOWrite32(RIFFIOFile *file, uint32_t value);
RIFFIOSuccess RIFFIOReadFOURCC(RIFFIOFile *file, RIFFIOFOURCC *code);
RIFFIOSuccess RIFFIOWriteFOURCC(RIFFIOFile *file, RIFFIOFOURCC code);

// ---- four-character codes ----
void RIFFIOFOURCCToString(RIFFIOFOURCC code, char text[5]);
// A code as a message shows it: its four characters when all are
// printable, else its bytes in hexadecimal ("0x" and eight digits).
constexpr int RIFFIO_FOURCC_LABEL = 11;
void RIFFIOFOURCCToLabel(RIFFIOFOURCC code, char text[RIFFIO_FOURCC_LABEL]);
bool RIFFIOFOURCCIsValid(RIFFIOFOURCC code);

// ---- chunks ----
RIFFIOSuccess RIFFIOChunkCreate(RIFFIOFile *file, RIFFIOChunk *chunk);
RIFFIOSuccess RIFFIOChunkFinalize(RIFFIOFile *file, RIFFIOChunk *chunk);
RIFFIOSuccess RIFFIOChunkDescend(RIFFIOFile *file, RIFFIOChunk *chunk);
RIFFIOSuccess RIFFIOChunkAscend(RIFFIOFile *file, const RIFFIOChunk *chunk);
RIFFIOSuccess RIFFIOChunkSeekData(RIFFIOFile *file, const RIFFIOChunk *chunk);
int64_t RIFFIOChunkDataOffset(const RIFFIOChunk *chunk);
bool RIFFIOChunkIsList(const RIFFIOChunk *chunk);
bool RIFFIOChunkDataEnd(RIFFIOFile *file, const RIFFIOChunk *chunk);
bool RIFFIOChunkEnd(RIFFIOFile *file, const RIFFIOChunk *chunk);
// End of the chunk's data (offsetData + sizeData) in 64 bits, so that a
// hostile size cannot wrap back to an earlier position.
int64_t RIFFIOChunkDataEndOffset(const RIFFIOChunk *chunk);
// Chunks created and not yet finalized (the writer's balance check).
long RIFFIOChunksOpen();
// A created chunk that will never be finalized (its file's write failed)
// leaves the balance; a chunk not open is left as it is.
void RIFFIOChunkAbandon(RIFFIOChunk *chunk);

// ---- chunk stack ----
struct RIFFIOChunkStack {
    RIFFIOChunk *items;
    int capacity;
    int top; // -1 when empty
};
typedef RIFFIOChunkStack *RIFFIOPChunkStack;
RIFFIOPChunkStack RIFFIOChunkStackNew();
void RIFFIOChunkStackDelete(RIFFIOPChunkStack stack);
bool RIFFIOChunkStackIsEmpty(const RIFFIOChunkStack *stack);
RIFFIOChunk *RIFFIOChunkStackTop(RIFFIOPChunkStack stack);
void RIFFIOChunkStackPop(RIFFIOPChunkStack stack);
RIFFIOSuccess RIFFIOChunkStackPush(RIFFIOPChunkStack stack, const RIFFIOChunk *chunk);

// ---- FOURCC-keyed hash table ----
// The value is a number or an address, as the table's user decides.
struct RIFFIOFCCTableEntry {
    RIFFIOFOURCC fccKey;
    intptr_t value;
    RIFFIOFCCTableEntry *next;
};
constexpr int RIFFIO_FCC_TABLE_BUCKETS = 251;
struct RIFFIOFCCTable {
    RIFFIOFCCTableEntry *buckets[RIFFIO_FCC_TABLE_BUCKETS];
};
typedef RIFFIOFCCTable *RIFFIOPTable;
RIFFIOPTable RIFFIOFCCTableNew();
RIFFIOSuccess RIFFIOFCCTableMakeEntry(RIFFIOPTable table, RIFFIOFCCTableEntry entry);
RIFFIOSuccess RIFFIOFCCTableLookup(const RIFFIOFCCTable *table, RIFFIOFCCTableEntry *entry);
long RIFFIOFCCTableCount(const RIFFIOFCCTable *table);
void RIFFIOFCCTableForEachEntry(const RIFFIOFCCTable *table, void (*function)(RIFFIOFCCTableEntry *entry));
// A malloc'ed array of every entry (bucket order); the caller frees it.
RIFFIOFCCTableEntry *RIFFIOFCCTableCreateArray(const RIFFIOFCCTable *table);
// Frees every value as a malloc'ed block; the entries stay.
void RIFFIOFCCTableFreeEntries(RIFFIOPTable table);
void RIFFIOFCCTableDelete(RIFFIOPTable table);
void RIFFIOFCCTableDump(FILE *stream, const RIFFIOFCCTable *table);

// ---- errors ----
RIFFIOErrorHandler RIFFIOInstallErrorHandler(RIFFIOErrorHandler handler);
void RIFFIOError(const char *module, const char *format, ...) __attribute__((format(printf, 2, 3)));
