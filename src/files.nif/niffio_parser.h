#pragma once
// The NIFF parser: the application registers callbacks for the form, list
// types, chunk ids and tag ids, and NIFFIOParseFile walks the file in order,
// calling them. "Cooked" registrations get the decoded fixed part or tag
// data; "raw" ones only the context.
#include "files.nif/niff_records.h"

typedef void *NIFFIOUserContext;

struct NIFFIOChunkContext {
    int nLevel; // 0 the form, 1 its lists, one more per nesting level
    NIFFIOFile *pnf;
    RIFFIOChunk *pchunk;
    NIFFIOUserContext ctxParent;
    NIFFIOUserContext ctxChunk; // set by the chunk's callbacks; ctxParent of its contents
};

struct NIFFIOTagContext {
    int nLevel;
    NIFFIOFile *pnf;
    NIFFIOTag *ptag;
    RIFFIOChunk *pchunkParent;
    NIFFIOUserContext ctxParent;
};

struct NIFFIOParser;
typedef NIFFIOParser *NIFFIOPParser;

typedef RIFFIOSuccess (*NIFFIOChunkCallback)(NIFFIOChunkContext *ctx);
typedef RIFFIOSuccess (*NIFFIOCookedChunkCallback)(NIFFIOChunkContext *ctx, void *record);
typedef RIFFIOSuccess (*NIFFIOTagCallback)(NIFFIOTagContext *ctx);
typedef RIFFIOSuccess (*NIFFIOCookedTagCallback)(NIFFIOTagContext *ctx, void *data);
typedef RIFFIOSuccess (*NIFFIOReader)(NIFFIOFile *nf, void *record);
typedef void (*NIFFIOParserTracer)(NIFFIOPParser parser, int level, const char *format, va_list args);

// A callback kept in the tables whatever its record type; the thunk stored
// beside it converts it back to its own type before the call.
typedef void (*NIFFIOAnyCallback)();
typedef RIFFIOSuccess (*NIFFIOChunkThunk)(NIFFIOAnyCallback fn, NIFFIOChunkContext *ctx, void *record);
typedef RIFFIOSuccess (*NIFFIOTagThunk)(NIFFIOAnyCallback fn, NIFFIOTagContext *ctx, void *data);

constexpr RIFFIOFOURCC NIFFIO_FOURCC_WILDCARD = RIFFIOFOURCCOf("****");
// Deeper list nesting than any NIFF file has (form, data, page, system,
// staff) by a wide margin; the limit keeps a hostile file off the stack.
constexpr int NIFFIO_MAX_LIST_DEPTH = 32;

struct NIFFIOTagEntry {
    RIFFIOFOURCC fccChunkFilter;
    NIFFIOReader reader; // null for raw
    NIFFIOAnyCallback callback;
    NIFFIOTagThunk call;
    NIFFIOTagEntry *next;
};

struct NIFFIOTCBTable {
    NIFFIOTagEntry *slots[256];
};
typedef NIFFIOTCBTable *NIFFIOPTCBTable;

struct NIFFIOParser {
    const char *name;
    int isTracing;
    NIFFIOParserTracer tracer;
    NIFFIOChunkCallback formStart, formEnd;
    RIFFIOPTable pfcctblLists;
    RIFFIOPTable pfcctblTaggedChunks;
    RIFFIOPTable pfcctblAtomicChunks;
    NIFFIOPTCBTable ptcbtblTags;
    NIFFIOChunkCallback defaultListStart, defaultListEnd;
    NIFFIOChunkCallback defaultTaggedChunkStart, defaultTaggedChunkEnd;
    NIFFIOChunkCallback defaultAtomicChunk;
    NIFFIOTagCallback defaultTag;
    // Decoded fixed part of the current tagged chunk and data of the current
    // tag; records are far smaller than these.
    alignas(8) unsigned char chunkBuffer[256];
    alignas(8) unsigned char tagBuffer[256];
};

NIFFIOPParser NIFFIOParserNew();
void NIFFIOParserDelete(NIFFIOPParser parser);
void NIFFIOParserSetTracing(NIFFIOPParser parser, int flag);
int NIFFIOParserGetTracing(NIFFIOPParser parser);

RIFFIOSuccess NIFFIORegisterForm(NIFFIOPParser parser, NIFFIOChunkCallback start, NIFFIOChunkCallback end);
RIFFIOSuccess NIFFIORegisterDefaultList(NIFFIOPParser parser, NIFFIOChunkCallback start, NIFFIOChunkCallback end);
RIFFIOSuccess NIFFIORegisterDefaultTaggedChunk(NIFFIOPParser parser, NIFFIOChunkCallback start,
                                               NIFFIOChunkCallback end);
RIFFIOSuccess NIFFIORegisterDefaultAtomicChunk(NIFFIOPParser parser, NIFFIOChunkCallback callback);
RIFFIOSuccess NIFFIORegisterDefaultTag(NIFFIOPParser parser, NIFFIOTagCallback callback);
RIFFIOSuccess NIFFIORegisterList(NIFFIOPParser parser, RIFFIOFOURCC type, NIFFIOChunkCallback start,
                                 NIFFIOChunkCallback end);
RIFFIOSuccess NIFFIORegisterAtomicChunk(NIFFIOPParser parser, RIFFIOFOURCC id, NIFFIOChunkCallback callback);
RIFFIOSuccess NIFFIOPRegisterTaggedCookedChunk(NIFFIOPParser parser, RIFFIOFOURCC id, NIFFIOReader reader,
                                               NIFFIOCookedChunkCallback start, NIFFIOCookedChunkCallback end);
RIFFIOSuccess NIFFIOPRegisterTaggedRawChunk(NIFFIOPParser parser, RIFFIOFOURCC id, NIFFIOChunkCallback start,
                                            NIFFIOChunkCallback end);
RIFFIOSuccess NIFFIOPRegisterCookedTag(NIFFIOPParser parser, BYTE tagid, RIFFIOFOURCC chunkFilter,
                                       NIFFIOReader reader, NIFFIOCookedTagCallback callback);
RIFFIOSuccess NIFFIOPRegisterRawTag(NIFFIOPParser parser, BYTE tagid, RIFFIOFOURCC chunkFilter,
                                    NIFFIOTagCallback callback);
// The common steps behind the registrations above and the typed wrappers.
RIFFIOSuccess NIFFIOPRegisterTaggedChunkWith(NIFFIOPParser parser, RIFFIOFOURCC id, NIFFIOReader reader,
                                             NIFFIOAnyCallback start, NIFFIOAnyCallback end, NIFFIOChunkThunk call,
                                             const char *module);
RIFFIOSuccess NIFFIOPRegisterTagWith(NIFFIOPParser parser, BYTE tagid, RIFFIOFOURCC chunkFilter,
                                     NIFFIOReader reader, NIFFIOAnyCallback callback, NIFFIOTagThunk call);

RIFFIOSuccess NIFFIOParseFile(NIFFIOPParser parser, NIFFIOFile *nf, NIFFIOUserContext ctxUser,
                              NIFFIOUserContext *pctxReturn);
RIFFIOSuccess NIFFIOParseForm(NIFFIOPParser parser, NIFFIOChunkContext *ctx);
RIFFIOSuccess NIFFIOParseList(NIFFIOPParser parser, NIFFIOChunkContext *ctx);
RIFFIOSuccess NIFFIOParseTaggedChunk(NIFFIOPParser parser, NIFFIOChunkContext *ctx);
RIFFIOSuccess NIFFIOParseAtomicChunk(NIFFIOPParser parser, NIFFIOChunkContext *ctx);
RIFFIOSuccess NIFFIOParseUserChunk(NIFFIOPParser parser, NIFFIOChunkContext *ctx);
RIFFIOSuccess NIFFIOParseTag(NIFFIOPParser parser, NIFFIOTagContext *ctx);
RIFFIOSuccess NIFFIOParseUserTag(NIFFIOPParser parser, NIFFIOTagContext *ctx);

// ---- typed registrations, one per list, chunk and tag ----
#define NIFF_LIST(Name, code)                                                                                          \
    RIFFIOSuccess NIFFIORegisterList##Name(NIFFIOPParser parser, NIFFIOChunkCallback start, NIFFIOChunkCallback end);
#define NIFF_CHUNK_ATOMIC(Name, code)                                                                                  \
    RIFFIOSuccess NIFFIORegisterChunk##Name(NIFFIOPParser parser, NIFFIOChunkCallback callback);
#define NIFF_CHUNK_RAW(Name, code)                                                                                     \
    RIFFIOSuccess NIFFIORegisterChunk##Name(NIFFIOPParser parser, NIFFIOChunkCallback start, NIFFIOChunkCallback end);
#define NIFF_CHUNK_COOKED(Name, code, length, fields)                                                                  \
    RIFFIOSuccess NIFFIORegisterChunk##Name(NIFFIOPParser parser,                                                      \
                                            RIFFIOSuccess (*start)(NIFFIOChunkContext *, niff##Name *),                \
                                            RIFFIOSuccess (*end)(NIFFIOChunkContext *, niff##Name *));
#define NIFF_TAG_RAW(Name, id)                                                                                         \
    RIFFIOSuccess NIFFIORegisterTag##Name(NIFFIOPParser parser, RIFFIOFOURCC chunkFilter, NIFFIOTagCallback callback);
#define NIFF_TAG_VALUE(Name, id, T)                                                                                    \
    RIFFIOSuccess NIFFIORegisterTag##Name(NIFFIOPParser parser, RIFFIOFOURCC chunkFilter,                              \
                                          RIFFIOSuccess (*callback)(NIFFIOTagContext *, niff_type_##T *));
#define NIFF_TAG_RECORD(Name, id, fields)                                                                              \
    RIFFIOSuccess NIFFIORegisterTag##Name(NIFFIOPParser parser, RIFFIOFOURCC chunkFilter,                              \
                                          RIFFIOSuccess (*callback)(NIFFIOTagContext *, niff##Name *));
#include "files.nif/niff_records.def"

// The application's trace line writer (the import subsystem provides it).
void niff_trace(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));
