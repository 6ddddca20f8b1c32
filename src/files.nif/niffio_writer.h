#pragma once
// The NIFF writer: a storage follows one file being written and keeps what is
// open (the lists, at most one chunk and one tag). The application writes by
// flat calls; starting the next item or ending a list finalizes whatever is
// still open and patches its size. The calls act on the current storage.
#include "files.nif/niff_records.h"

struct NIFFIOStorage {
    NIFFIOFile *pnf; // not owned
    int isChunkPending;
    int isTagPending;
    RIFFIOPChunkStack pstackLists; // innermost on top, the form at the bottom
    RIFFIOChunk chunkPending;
    NIFFIOTag tagPending;
};

// A string of the string table and the offset it was given.
struct NIFFIOSTBL {
    const char *str;
    STROFFSET offset;
};

RIFFIOSuccess NIFFIOPrepareFile(void **ppUserFile, NIFFIOFile **ppnf, NIFFIOStorage **ppstore, RIFFIOReader reader,
                                RIFFIOWriter writer, RIFFIOSeeker seeker, RIFFIOTeller teller);
NIFFIOStorage *NIFFIOStorageNew();
RIFFIOSuccess NIFFIOStorageInit(NIFFIOStorage *store, NIFFIOFile *nf);
void NIFFIOStorageDelete(NIFFIOStorage *store);
void NIFFIOStorageSetCurrent(NIFFIOStorage *store);
NIFFIOStorage *NIFFIOStorageGetCurrent();
NIFFIOFile *NIFFIOStorageGetFile();
bool NIFFIOStorageIsTagPending();
bool NIFFIOStorageIsChunkPending();
bool NIFFIOStorageIsListPending();
NIFFIOTag *NIFFIOStoragePendingTag();
RIFFIOChunk *NIFFIOStoragePendingChunk();
RIFFIOChunk *NIFFIOStoragePendingList();
RIFFIOSuccess NIFFIOStorageTagStart(NIFFIOTag *tag);
RIFFIOSuccess NIFFIOStorageChunkStart(RIFFIOChunk *chunk);
RIFFIOSuccess NIFFIOStorageListStart(RIFFIOChunk *list);
RIFFIOSuccess NIFFIOStorageTagEnd();
RIFFIOSuccess NIFFIOStorageChunkEnd();
RIFFIOSuccess NIFFIOStorageListEnd();

RIFFIOSuccess NIFFIOStoreFormNiff();
RIFFIOSuccess NIFFIOEndFormNiff();
RIFFIOSuccess NIFFIOStoreChunkChnkLenTable();
RIFFIOSuccess NIFFIOFileWriteCLT(NIFFIOChunkLengthTable *ppclt);
RIFFIOSuccess NIFFIOchunkStringTable(NIFFIOSTBL *pairs, SHORT count);

// Parameter lists of the per-record calls: the record's fields in order.
// With NIFF_F and NIFF_A defined as below a record's fields become a sequence
// (kind, a, b)(kind, a, b)... that NIFF_SEQ_PARAM walks.
#define NIFF_CAT_END(...) NIFF_CAT_END_(__VA_ARGS__)
#define NIFF_CAT_END_(...) __VA_ARGS__##_END
#define NIFF_PARAMS_DROP_FIRST(first, ...) __VA_ARGS__
#define NIFF_PARAMS_APPLY(macro, ...) macro(__VA_ARGS__)
#define NIFF_SEQ_PARAM(seq) NIFF_CAT_END(NIFF_PARAM_0 seq)
#define NIFF_PARAM_0(k, x, y) NIFF_PARAM_##k(x, y) NIFF_PARAM_1
#define NIFF_PARAM_1(k, x, y) NIFF_PARAM_##k(x, y) NIFF_PARAM_0
#define NIFF_PARAM_0_END
#define NIFF_PARAM_1_END
#define NIFF_PARAM_F(T, name) , niff_type_##T name
#define NIFF_PARAM_A(name, count) , const CHAR *name
#define NIFF_PARAM_LIST(fields) NIFF_PARAMS_APPLY(NIFF_PARAMS_DROP_FIRST, 0 NIFF_SEQ_PARAM(fields))

#define NIFF_F(T, name) (F, T, name)
#define NIFF_A(name, count) (A, name, count)
#define NIFF_LIST(Name, code)                                                                                          \
    RIFFIOSuccess NIFFIOStart##Name();                                                                                 \
    RIFFIOSuccess NIFFIOEnd##Name();
#define NIFF_CHUNK_SPECIAL(Name, code)
#define NIFF_CHUNK_ATOMIC(Name, code) RIFFIOSuccess NIFFIOchunk##Name();
#define NIFF_CHUNK_RAW(Name, code) RIFFIOSuccess NIFFIOchunk##Name();
#define NIFF_CHUNK_COOKED(Name, code, length, fields) RIFFIOSuccess NIFFIOchunk##Name(NIFF_PARAM_LIST(fields));
#define NIFF_TAG_RAW(Name, id) RIFFIOSuccess NIFFIOtag##Name();
#define NIFF_TAG_VALUE(Name, id, T) RIFFIOSuccess NIFFIOtag##Name(niff_type_##T value);
#define NIFF_TAG_RECORD(Name, id, fields) RIFFIOSuccess NIFFIOtag##Name(NIFF_PARAM_LIST(fields));
#include "files.nif/niff_records.def"
#undef NIFF_F
#undef NIFF_A

// The application's fatal error function (the import subsystem provides it);
// it does not return into the writer.
void niff_error(const char *message);
