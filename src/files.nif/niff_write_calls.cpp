// One writing call per list, chunk and tag of the NIFF vocabulary, on the
// current storage. A chunk or tag header is written with the record's width
// as its placeholder size, so a chunk without tags needs no patch.
#include "files.nif/niffio_writer.h"

#include <cassert>
#include <cstring>

namespace {

// Opens a chunk on the current storage; the caller writes the record's bytes next. The second
// member, which holds the type of a list, stays 0 for an ordinary chunk.
RIFFIOSuccess start_chunk(RIFFIOFOURCC id, RIFFIOSize width)
{
    RIFFIOChunk chunk{id, 0, width, 0, 0};
    return NIFFIOStorageChunkStart(&chunk);
}

// A tag belongs to the chunk being written, so a chunk call has to come first. The width is a
// BYTE, which limits a tag's data to 255 bytes.
RIFFIOSuccess start_tag(BYTE id, BYTE width)
{
    assert(NIFFIOStorageIsChunkPending());
    NIFFIOTag tag{id, width, 0, 0};
    return NIFFIOStorageTagStart(&tag);
}

// A character field is a fixed run of characters, not a C string: copy up to
// its width and leave the rest zero (the record was cleared).
void copy_chars(CHAR *to, const CHAR *from, int width)
{
    // The width is tested before the character is read, so a source of exactly width characters
    // needs no terminator. With width 4, "ab" gives a, b, 0, 0 and "abcdef" gives a, b, c, d. A
    // null source leaves the field all zero.
    for (int i = 0; i < width && from && from[i]; ++i)
        to[i] = from[i];
}

RIFFIOSuccess start_list(RIFFIOFOURCC type)
{
    // The starting size is 4 because a RIFF list counts its own four-character type as part of its
    // data; an empty list is thus already 4 bytes long.
    RIFFIOChunk list{RIFFIO_FOURCC_LIST, type, 4, 0, 0};
    return NIFFIOStorageListStart(&list);
}

} // namespace

// Start and end calls must nest: the list being closed has to be the innermost one still open,
// which the assertion compares by type.
#define NIFF_LIST(Name, code)                                                                                          \
    RIFFIOSuccess NIFFIOStart##Name()                                                                                  \
    {                                                                                                                  \
        return start_list(nifflist##Name);                                                                             \
    }                                                                                                                  \
    RIFFIOSuccess NIFFIOEnd##Name()                                                                                    \
    {                                                                                                                  \
        assert(NIFFIOStoragePendingList()->fccType == nifflist##Name);                                                 \
        return NIFFIOStorageListEnd();                                                                                 \
    }
// Rows of this kind expand to nothing, so no writing call is generated for them.
#define NIFF_CHUNK_SPECIAL(Name, code)
#define NIFF_CHUNK_ATOMIC(Name, code)                                                                                  \
    RIFFIOSuccess NIFFIOchunk##Name()                                                                                  \
    {                                                                                                                  \
        return start_chunk(niffckid##Name, 0);                                                                         \
    }
// The width starts at 0 because a raw chunk has no record to measure; its contents are up to the
// caller.
#define NIFF_CHUNK_RAW(Name, code)                                                                                     \
    RIFFIOSuccess NIFFIOchunk##Name()                                                                                  \
    {                                                                                                                  \
        return start_chunk(niffckid##Name, 0);                                                                         \
    }
#define NIFF_TAG_RAW(Name, id)                                                                                         \
    RIFFIOSuccess NIFFIOtag##Name()                                                                                    \
    {                                                                                                                  \
        return start_tag(nifftag##Name, 0);                                                                            \
    }
// The header goes out first, and the value follows only if that succeeded. A SHORT value, for
// example, is announced with width 2.
#define NIFF_TAG_VALUE(Name, id, T)                                                                                    \
    RIFFIOSuccess NIFFIOtag##Name(niff_type_##T value)                                                                 \
    {                                                                                                                  \
        if (!start_tag(nifftag##Name, niff_width_##T))                                                                 \
            return RIFFIO_FAIL;                                                                                        \
        return NIFFIOWriteTag##Name(NIFFIOStorageGetFile(), &value);                                                   \
    }
// Each record's fields are turned into a sequence (kind, a, b)(kind, a, b)...
// and walked three times: as parameters, to fill the record, for its width.
#define NIFF_F(T, name) (F, T, name)
// The leading letter is pasted onto NIFF_FILL_ or NIFF_WIDTH_ to pick the handler for that kind of
// field. The other two items swap roles: a name comes last for F but first for A.
#define NIFF_A(name, count) (A, name, count)

// Visits the fields by letting two macros call each other in turn, since a macro cannot expand
// itself. For (F, SHORT, a)(F, SHORT, b), NIFF_FILL_0 emits record.a = a; and leaves NIFF_FILL_1
// in front of the second group, which emits record.b = b; and leaves NIFF_FILL_0. That leftover
// name gets _END pasted on and vanishes.
#define NIFF_SEQ_FILL(seq) NIFF_CAT_END(NIFF_FILL_0 seq)
#define NIFF_FILL_0(k, x, y) NIFF_FILL_##k(x, y) NIFF_FILL_1
// Must keep the same body as NIFF_FILL_0 except for the name it leaves behind, or fields at odd
// and even places would be treated differently.
#define NIFF_FILL_1(k, x, y) NIFF_FILL_##k(x, y) NIFF_FILL_0
#define NIFF_FILL_0_END
#define NIFF_FILL_1_END
// Parameter and member have the same name, so a field must not be called record, which would hide
// the local variable.
#define NIFF_FILL_F(T, name) record.name = name;
#define NIFF_FILL_A(name, count) copy_chars(record.name, name, count);

// Walks the sequence as NIFF_SEQ_FILL does, but emits terms of a sum instead of statements.
#define NIFF_SEQ_WIDTH(seq) NIFF_CAT_END(NIFF_WIDTH_0 seq)
#define NIFF_WIDTH_0(k, x, y) NIFF_WIDTH_##k(x, y) NIFF_WIDTH_1
#define NIFF_WIDTH_1(k, x, y) NIFF_WIDTH_##k(x, y) NIFF_WIDTH_0
#define NIFF_WIDTH_0_END
#define NIFF_WIDTH_1_END
// The plus sign comes first so that the terms can follow the 0 written at the point of use: two
// SHORT fields give 0 +2 +2, which is 4.
#define NIFF_WIDTH_F(T, name) +niff_width_##T
// A CHAR takes one byte on disk, so the count is the width.
#define NIFF_WIDTH_A(name, count) +count

// The record is cleared first because copy_chars writes only the characters it finds, and the rest
// of the field goes to disk as well. The header must precede the fields. Its width and the bytes
// written come from the same field list, so they agree as long as the width constants do.
#define NIFF_CHUNK_COOKED(Name, code, length, fields)                                                                  \
    RIFFIOSuccess NIFFIOchunk##Name(NIFF_PARAM_LIST(fields))                                                           \
    {                                                                                                                  \
        niff##Name record;                                                                                             \
        std::memset(&record, 0, sizeof record);                                                                        \
        NIFF_SEQ_FILL(fields)                                                                                          \
        if (!start_chunk(niffckid##Name, 0 NIFF_SEQ_WIDTH(fields)))                                                    \
            return RIFFIO_FAIL;                                                                                        \
        return NIFFIOWriteniff##Name(NIFFIOStorageGetFile(), &record);                                                 \
    }
// Follows the same steps as a cooked chunk, but the sum is passed as a BYTE, so the field widths
// of a row may not add up to more than 255.
#define NIFF_TAG_RECORD(Name, id, fields)                                                                              \
    RIFFIOSuccess NIFFIOtag##Name(NIFF_PARAM_LIST(fields))                                                             \
    {                                                                                                                  \
        niff##Name record;                                                                                             \
        std::memset(&record, 0, sizeof record);                                                                        \
        NIFF_SEQ_FILL(fields)                                                                                          \
        if (!start_tag(nifftag##Name, 0 NIFF_SEQ_WIDTH(fields)))                                                       \
            return RIFFIO_FAIL;                                                                                        \
        return NIFFIOWriteTag##Name(NIFFIOStorageGetFile(), &record);                                                  \
    }
#include "files.nif/niff_records.def"
