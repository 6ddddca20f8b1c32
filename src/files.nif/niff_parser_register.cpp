// One typed registration per list, chunk and tag of the NIFF vocabulary.
// Each keeps the application's callback with its own record type and a
// thunk that calls it with that type again.
#include "files.nif/niffio_parser.h"

namespace {

// Turns the stored callback back into the exact function type it was registered with before
// calling it. Calling it through the common type would be undefined behaviour, so R here has to be
// the same record type that the registration macro used for the callback and the reader.
template <class R> RIFFIOSuccess call_typed_chunk(NIFFIOAnyCallback fn, NIFFIOChunkContext *ctx, void *record)
{
    return reinterpret_cast<RIFFIOSuccess (*)(NIFFIOChunkContext *, R *)>(fn)(ctx, static_cast<R *>(record));
}

// Works as call_typed_chunk does, but with a tag context. R is either a primitive such as
// niff_type_SHORT or a tag's record struct, depending on the macro that instantiates it.
template <class R> RIFFIOSuccess call_typed_tag(NIFFIOAnyCallback fn, NIFFIOTagContext *ctx, void *data)
{
    return reinterpret_cast<RIFFIOSuccess (*)(NIFFIOTagContext *, R *)>(fn)(ctx, static_cast<R *>(data));
}

// Shares the signature of the typed thunks, so raw tags go through the same registration call. The
// data pointer is dropped because these tags are registered with a null reader and their callback
// takes the context alone.
RIFFIOSuccess call_raw_tag(NIFFIOAnyCallback fn, NIFFIOTagContext *ctx, void *)
{
    return reinterpret_cast<NIFFIOTagCallback>(fn)(ctx);
}

// Read is a template argument rather than a parameter, so each instance is a plain function taking
// a void pointer and needs no state beside it. The caller must pass storage suitable for an R.
template <class R, RIFFIOSuccess (*Read)(NIFFIOFile *, R *)> RIFFIOSuccess read_typed(NIFFIOFile *nf, void *p)
{
    // Checked when a registration macro instantiates the reader, so a table row whose record
    // outgrows the buffer stops the build instead of overrunning memory at run time.
    static_assert(sizeof(R) <= sizeof(NIFFIOParser::chunkBuffer), "record larger than the parser's buffer");
    return Read(nf, static_cast<R *>(p));
}

// Function pointers survive a cast to another function pointer type and back, which is what lets
// one type hold them all. The result must not be called until a thunk has cast it back.
template <class F> NIFFIOAnyCallback any(F fn)
{
    return reinterpret_cast<NIFFIOAnyCallback>(fn);
}

} // namespace

// List callbacks take only the chunk context and already have the common type, so they are passed
// on without a thunk or a cast.
#define NIFF_LIST(Name, code)                                                                                          \
    RIFFIOSuccess NIFFIORegisterList##Name(NIFFIOPParser parser, NIFFIOChunkCallback start, NIFFIOChunkCallback end)   \
    {                                                                                                                  \
        return NIFFIORegisterList(parser, nifflist##Name, start, end);                                                 \
    }
// Takes a single callback where the other chunk kinds take a start and an end, and has no record
// to read.
#define NIFF_CHUNK_ATOMIC(Name, code)                                                                                  \
    RIFFIOSuccess NIFFIORegisterChunk##Name(NIFFIOPParser parser, NIFFIOChunkCallback callback)                        \
    {                                                                                                                  \
        return NIFFIORegisterAtomicChunk(parser, niffckid##Name, callback);                                            \
    }
#define NIFF_CHUNK_RAW(Name, code)                                                                                     \
    RIFFIOSuccess NIFFIORegisterChunk##Name(NIFFIOPParser parser, NIFFIOChunkCallback start, NIFFIOChunkCallback end)  \
    {                                                                                                                  \
        return NIFFIOPRegisterTaggedRawChunk(parser, niffckid##Name, start, end);                                      \
    }
// The reader, both callbacks and the thunk are all tied to niff##Name; changing one alone would
// make the thunk cast to the wrong type. One thunk serves start and end since their signatures
// match. The fields argument is not expanded here, so NIFF_F and NIFF_A need no definition in
// these macros.
#define NIFF_CHUNK_COOKED(Name, code, length, fields)                                                                  \
    RIFFIOSuccess NIFFIORegisterChunk##Name(NIFFIOPParser parser,                                                      \
                                            RIFFIOSuccess (*start)(NIFFIOChunkContext *, niff##Name *),                \
                                            RIFFIOSuccess (*end)(NIFFIOChunkContext *, niff##Name *))                  \
    {                                                                                                                  \
        return NIFFIOPRegisterTaggedChunkWith(parser, niffckid##Name, read_typed<niff##Name, NIFFIOReadniff##Name>,    \
                                              any(start), any(end), call_typed_chunk<niff##Name>,                      \
                                              "NIFFIOPRegisterTaggedCookedChunk");                                     \
    }
// The null reader goes together with call_raw_tag, which ignores the data pointer.
#define NIFF_TAG_RAW(Name, id)                                                                                         \
    RIFFIOSuccess NIFFIORegisterTag##Name(NIFFIOPParser parser, RIFFIOFOURCC chunkFilter, NIFFIOTagCallback callback)  \
    {                                                                                                                  \
        return NIFFIOPRegisterTagWith(parser, nifftag##Name, chunkFilter, nullptr, any(callback), call_raw_tag);      \
    }
// The callback receives a pointer to the value, not the value itself, so that it has the same
// shape as a record callback. A row of type SHORT, for example, gives a callback taking
// niff_type_SHORT *.
#define NIFF_TAG_VALUE(Name, id, T)                                                                                    \
    RIFFIOSuccess NIFFIORegisterTag##Name(NIFFIOPParser parser, RIFFIOFOURCC chunkFilter,                              \
                                          RIFFIOSuccess (*callback)(NIFFIOTagContext *, niff_type_##T *))              \
    {                                                                                                                  \
        return NIFFIOPRegisterTagWith(parser, nifftag##Name, chunkFilter,                                              \
                                      read_typed<niff_type_##T, NIFFIOReadTag##Name>, any(callback),                   \
                                      call_typed_tag<niff_type_##T>);                                                  \
    }
#define NIFF_TAG_RECORD(Name, id, fields)                                                                              \
    RIFFIOSuccess NIFFIORegisterTag##Name(NIFFIOPParser parser, RIFFIOFOURCC chunkFilter,                              \
                                          RIFFIOSuccess (*callback)(NIFFIOTagContext *, niff##Name *))                 \
    {                                                                                                                  \
        return NIFFIOPRegisterTagWith(parser, nifftag##Name, chunkFilter, read_typed<niff##Name, NIFFIOReadTag##Name>, \
                                      any(callback), call_typed_tag<niff##Name>);                                      \
    }
#include "files.nif/niff_records.def"
