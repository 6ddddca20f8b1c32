// Every list, chunk and tag of the vocabulary written by its writing call and
// parsed back through its typed registration, with every field compared.
#include "niff_test_support.h"

#include <cstring>

namespace {

// Filled by the handlers in the order the parser calls them, then compared as a whole with the
// list built while writing. It is shared by all handlers, so it has to be cleared right before a
// parse.
std::vector<std::string> events;

// A value for a field, chosen by the field's name so that the writing side
// and the checking side agree without sharing state.
uint32_t hash(const char *name)
{
    // Unsigned arithmetic wraps modulo 2^32, so long field names give a well-defined result that
    // is the same on both sides.
    uint32_t h = 2166136261u;
    for (; *name; ++name)
        h = (h ^ uint8_t(*name)) * 16777619u;
    return h;
}
// The general form has no definition: a field type that gets no specialization below fails at link
// time instead of receiving a meaningless value.
template <class T> T sample(const char *name);
// The range is 1 to 250, so a byte that was never stored and stayed zero cannot match.
template <> BYTE sample<BYTE>(const char *n) { return BYTE(hash(n) % 250 + 1); }
// Always negative, -1 to -120, so reading the byte as unsigned shows up as a mismatch.
template <> SIGNEDBYTE sample<SIGNEDBYTE>(const char *n) { return SIGNEDBYTE(-int(hash(n) % 120) - 1); }
template <> SHORT sample<SHORT>(const char *n) { return SHORT(-int(hash(n) % 30000) - 1); }
// The top bit is always set, so a value whose upper half was lost as zeros cannot match.
template <> LONG sample<LONG>(const char *n) { return LONG(hash(n) | 0x80000000u); }
// The range 300 to 60299 never fits in one byte but stays within an unsigned 16-bit value.
template <> FONTIDX sample<FONTIDX>(const char *n) { return FONTIDX(hash(n) % 60000 + 300); }
// The subtraction wraps as unsigned and the cast to SHORT brings it back, giving numerators from
// -50 to 46. Denominators run from 1 to 31 and are never zero.
template <> RATIONAL sample<RATIONAL>(const char *n) { return RATIONAL{SHORT(hash(n) % 97 - 50), SHORT(hash(n) % 31 + 1)}; }
template <> RIFFIOFOURCC sample<RIFFIOFOURCC>(const char *) { return RIFFIOFOURCCOf("ab12"); }
// STROFFSET is a LONG in memory; keep it apart from LONG samples.
STROFFSET sample_offset(const char *n) { return STROFFSET(hash(n) % 100000); }
// Used for character arrays of whatever length, so the check below has to allow for arrays both
// shorter and longer than three characters.
const char *const chars_sample = "v6b";

// Being a plain function, this overload is preferred to the template for RATIONAL, which is
// compared member by member.
bool same(const RATIONAL &a, const RATIONAL &b) { return a.numerator == b.numerator && a.denominator == b.denominator; }
template <class T> bool same(const T &a, const T &b) { return a == b; }

std::string code_text(RIFFIOFOURCC code)
{
    // Four code characters and the terminating zero.
    char text[5];
    RIFFIOFOURCCToString(code, text);
    return text;
}

// Both kinds of field become a triple, so that one walking macro can take either; the first
// element selects the F or the A handling.
#define NIFF_F(T, name) (F, T, name)
#define NIFF_A(name, count) (A, name, count)

// The call's arguments: a sample per field.
#define ARGS(seq) NIFF_PARAMS_APPLY(NIFF_PARAMS_DROP_FIRST, 0 NIFF_CAT_END(ARG_0 seq))
// A macro is not expanded again inside its own expansion, so two of them alternate along the field
// list. Each handles one triple and leaves the other's name in front of the next triple. For (F,
// SHORT, a)(A, b, 3) the result is ", sample<SHORT>("a") , chars_sample ARG_0", and the name left
// over becomes ARG_0_END, which is empty. The leading comma of the first argument is why ARGS
// starts with a 0.
#define ARG_0(k, x, y) ARG_##k(x, y) ARG_1
#define ARG_1(k, x, y) ARG_##k(x, y) ARG_0
#define ARG_0_END
#define ARG_1_END
// The type is pasted as a token, so a type used in a field list needs its own SAMPLE_ line below
// or the call does not compile.
#define ARG_F(T, name) , SAMPLE_##T(#name)
#define ARG_A(name, count) , chars_sample
#define SAMPLE_BYTE sample<BYTE>
#define SAMPLE_SIGNEDBYTE sample<SIGNEDBYTE>
#define SAMPLE_SHORT sample<SHORT>
#define SAMPLE_LONG sample<LONG>
#define SAMPLE_FONTIDX sample<FONTIDX>
#define SAMPLE_RATIONAL sample<RATIONAL>
#define SAMPLE_FOURCC sample<RIFFIOFOURCC>
// If STROFFSET is the same type as LONG, a second specialization would be a redefinition, hence
// the plain function. Its values lie between 0 and 99999.
#define SAMPLE_STROFFSET sample_offset

// The decoded record's fields against their samples.
#define CHECKS(seq) NIFF_CAT_END(CHECK_0 seq)
// The same alternating walk as for the arguments, but each field turns into a complete statement.
// The statements use the name r, so the enclosing handler must call its record pointer that.
#define CHECK_0(k, x, y) CHECK_##k(x, y) CHECK_1
#define CHECK_1(k, x, y) CHECK_##k(x, y) CHECK_0
#define CHECK_0_END
#define CHECK_1_END
// The cast gives the sample exactly the field's type; the template form of same() deduces a single
// T and rejects two different types.
#define CHECK_F(T, name) EXPECT_TRUE(same(r->name, niff_type_##T(SAMPLE_##T(#name)))) << #name;
// Reads exactly count characters, so the array needs no terminator. An array of 2 is compared with
// "v6"; in a longer one c_str() stops at the first zero, which leaves "v6b".
#define CHECK_A(name, count) EXPECT_EQ(std::string(r->name, count).c_str(), std::string(chars_sample).substr(0, count)) << #name;

RIFFIOSuccess record(const char *what, RIFFIOFOURCC code)
{
    events.push_back(what + code_text(code));
    return RIFFIO_OK;
}
// Lists are told apart by their type, because they share the chunk id LIST.
RIFFIOSuccess on_list(NIFFIOChunkContext *ctx) { return record("list:", ctx->pchunk->fccType); }
RIFFIOSuccess on_list_end(NIFFIOChunkContext *ctx) { return record("end:", ctx->pchunk->fccType); }
RIFFIOSuccess on_atomic(NIFFIOChunkContext *ctx) { return record("atomic:", ctx->pchunk->fccId); }
RIFFIOSuccess on_chunk(NIFFIOChunkContext *ctx) { return record("chunk:", ctx->pchunk->fccId); }
RIFFIOSuccess on_chunk_end(NIFFIOChunkContext *ctx) { return record("chunkend:", ctx->pchunk->fccId); }
RIFFIOSuccess on_tag(NIFFIOTagContext *ctx)
{
    // Uses the library's own name for the id, while the expected event is built from the macro's
    // Name, so the two spellings must agree as well.
    events.push_back(std::string("tag:") + NIFFIOTagName(ctx->ptag->tagid));
    return RIFFIO_OK;
}

// The test writes no tags into these chunks, so the data size must equal the fixed length alone.
// The start handler goes through on_chunk to log its event after the field checks.
#define NIFF_CHUNK_COOKED(Name, code, length, fields)                                                                  \
    RIFFIOSuccess on_##Name(NIFFIOChunkContext *ctx, niff##Name *r)                                                    \
    {                                                                                                                  \
        CHECKS(fields)                                                                                                 \
        EXPECT_EQ(LONG(ctx->pchunk->sizeData), niffcklen##Name) << "fixed part of " code;                             \
        return on_chunk(ctx);                                                                                          \
    }                                                                                                                  \
    RIFFIOSuccess on_##Name##_end(NIFFIOChunkContext *ctx, niff##Name *) { return on_chunk_end(ctx); }
// A tag with a single value has no field name, so the fixed word "value" picks the sample here and
// in the writing call. The parent has to be the stem chunk because the test puts its tags there.
#define NIFF_TAG_VALUE(Name, id, T)                                                                                    \
    RIFFIOSuccess on_tag_##Name(NIFFIOTagContext *ctx, niff_type_##T *v)                                               \
    {                                                                                                                  \
        EXPECT_TRUE(same(*v, niff_type_##T(SAMPLE_##T("value")))) << #Name;                                            \
        EXPECT_EQ(ctx->pchunkParent->fccId, niffckidStem);                                                             \
        return on_tag(ctx);                                                                                            \
    }
#define NIFF_TAG_RECORD(Name, id, fields)                                                                              \
    RIFFIOSuccess on_tag_##Name(NIFFIOTagContext *ctx, niff##Name *r)                                                  \
    {                                                                                                                  \
        CHECKS(fields)                                                                                                 \
        return on_tag(ctx);                                                                                            \
    }
#include "files.nif/niff_records.def"

// Gives the record macros new bodies and includes the definitions again, which yields one
// registration per entry. This relies on the include to leave the macros undefined afterwards,
// since the passes define the same names differently.
NIFFIOPParser register_everything()
{
    NIFFIOPParser parser = NIFFIOParserNew();
    NIFFIOParserSetTracing(parser, 0);
    // Needed for the setup section's chunks and for cooked chunks of length -1: both are expected
    // as "atomic:" events, which on_atomic alone produces.
    NIFFIORegisterDefaultAtomicChunk(parser, on_atomic);
#define NIFF_LIST(Name, code) EXPECT_TRUE(NIFFIORegisterList##Name(parser, on_list, on_list_end));
#define NIFF_CHUNK_ATOMIC(Name, code) EXPECT_TRUE(NIFFIORegisterChunk##Name(parser, on_atomic));
#define NIFF_CHUNK_RAW(Name, code) EXPECT_TRUE(NIFFIORegisterChunk##Name(parser, on_chunk, on_chunk_end));
#define NIFF_CHUNK_COOKED(Name, code, length, fields)                                                                  \
    EXPECT_TRUE(NIFFIORegisterChunk##Name(parser, on_##Name, on_##Name##_end));
#define NIFF_TAG_RAW(Name, id) EXPECT_TRUE(NIFFIORegisterTag##Name(parser, NIFFIO_FOURCC_WILDCARD, on_tag));
#define NIFF_TAG_VALUE(Name, id, T)                                                                                    \
    EXPECT_TRUE(NIFFIORegisterTag##Name(parser, NIFFIO_FOURCC_WILDCARD, on_tag_##Name));
#define NIFF_TAG_RECORD(Name, id, fields)                                                                              \
    EXPECT_TRUE(NIFFIORegisterTag##Name(parser, NIFFIO_FOURCC_WILDCARD, on_tag_##Name));
#include "files.nif/niff_records.def"
    return parser;
}

TEST(NiffRoundTrip, EveryListChunkAndTagComesBackThroughItsRegistration)
{
    // Lives through writing and parsing, so a report from either half fails the test at the end.
    ErrorCapture errors;
    // Grows in step with the writing calls, in the order the parser should meet the items.
    std::vector<std::string> expected;
    // Has to exist before the first writing call: those calls take no file and go to the current
    // storage, which this object sets up.
    MemWriter w;
    ASSERT_TRUE(NIFFIOStoreFormNiff());
    ASSERT_TRUE(NIFFIOStartSetupSection());
    NIFFIOChunkLengthTable clt = nullptr;
    ASSERT_TRUE(NIFFIOFileWriteCLT(&clt));
    ASSERT_TRUE(NIFFIOStorageChunkEnd());
    NIFFIOSTBL strings[] = {{"Flute", -1}, {"Fl.", -1}};
    ASSERT_TRUE(NIFFIOchunkStringTable(strings, 2));
    // "Flute" takes five bytes and its terminator one, so the second string starts at 6. The call
    // replaces the -1 given above.
    EXPECT_EQ(strings[1].offset, 6);
    ASSERT_TRUE(NIFFIOEndSetupSection());
    expected.insert(expected.end(), {"list:setp", "atomic:clt ", "atomic:stbl", "end:setp"});

    ASSERT_TRUE(NIFFIOStartDataSection());
    expected.push_back("list:data");
// The remaining lists are written empty inside the open data section. The data section itself is
// left out because it is already open, and its two events are added by hand.
#define NIFF_LIST(Name, code)                                                                                          \
    if (nifflist##Name != nifflistDataSection) {                                                                       \
        ASSERT_TRUE(NIFFIOStart##Name());                                                                              \
        ASSERT_TRUE(NIFFIOEnd##Name());                                                                                \
        expected.insert(expected.end(), {"list:" code, "end:" code});                                                  \
    }
// Puts four bytes straight into the file while the chunk is still open, so that it has some
// content of its own.
#define NIFF_CHUNK_ATOMIC(Name, code)                                                                                  \
    ASSERT_TRUE(NIFFIOchunk##Name());                                                                                  \
    ASSERT_EQ(NIFFIOWrite(w.nf, "free", 4), 4);                                                                        \
    expected.push_back("atomic:" code);
// Expands to nothing: chunks of this kind are not written in this pass and add no event.
#define NIFF_CHUNK_SPECIAL(Name, code)
#define NIFF_CHUNK_RAW(Name, code)                                                                                     \
    ASSERT_TRUE(NIFFIOchunk##Name());                                                                                  \
    expected.insert(expected.end(), {"chunk:" code, "chunkend:" code});
// A length of -1 marks a chunk without a fixed part and tags; the parser is expected to hand it to
// the atomic handler instead of the typed one.
#define NIFF_CHUNK_COOKED(Name, code, length, fields)                                                                  \
    ASSERT_TRUE(NIFFIOchunk##Name(ARGS(fields)));                                                                      \
    if (niffcklen##Name == -1)                                                                                         \
        expected.push_back("atomic:" code);                                                                            \
    else                                                                                                               \
        expected.insert(expected.end(), {"chunk:" code, "chunkend:" code});
#include "files.nif/niff_records.def"

    // A fresh stem chunk carries the tags. Its start event comes before theirs, and its end event
    // follows once the tag pass below is done.
    ASSERT_TRUE(NIFFIOchunkStem());
    expected.push_back("chunk:stem");
#define NIFF_TAG_NAME(Name, id) expected.push_back("tag:" #Name);
#define NIFF_TAG_RAW(Name, id)                                                                                         \
    ASSERT_TRUE(NIFFIOtag##Name());                                                                                    \
    NIFF_TAG_NAME(Name, id)
#define NIFF_TAG_VALUE(Name, id, T)                                                                                    \
    ASSERT_TRUE(NIFFIOtag##Name(SAMPLE_##T("value")));                                                                 \
    NIFF_TAG_NAME(Name, id)
#define NIFF_TAG_RECORD(Name, id, fields)                                                                              \
    ASSERT_TRUE(NIFFIOtag##Name(ARGS(fields)));                                                                        \
    NIFF_TAG_NAME(Name, id)
#include "files.nif/niff_records.def"
    // The stem is still open here and gets closed by the end of the data section, so its end event
    // precedes that of the section.
    expected.push_back("chunkend:stem");
    ASSERT_TRUE(NIFFIOEndDataSection());
    expected.push_back("end:data");
    ASSERT_TRUE(NIFFIOEndFormNiff());
    EXPECT_EQ(RIFFIOChunksOpen(), 0);
    EXPECT_EQ(NIFFIOTagsOpen(), 0);
    // The sum is 190. An entry lost from the definitions would vanish from both lists and leave
    // them equal, so the total is fixed here; adding a list, chunk or tag means updating it.
    EXPECT_EQ(expected.size(), 4u + 1 + 2 * 9 + 3 + 2 * 12 + 2 * 44 + 1 + 1 + 48 + 1 + 1);

    // A separate memory file with a copy of the bytes, so parsing starts at position 0 and shares
    // nothing with the writer.
    NiffMemFile in;
    in.bytes = w.bytes();
    NIFFIOFile *nf = niff_open_memory(&in);
    NIFFIOPParser parser = register_everything();
    events.clear();
    EXPECT_TRUE(NIFFIOParseFile(parser, nf, nullptr, nullptr));
    // The parse must consume the file to its last byte, pads included.
    EXPECT_EQ(in.pos, in.bytes.size());
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(errors.messages().empty()) << errors.all();
    NIFFIOParserDelete(parser);
    NIFFIOFileDelete(nf);
}

} // namespace
