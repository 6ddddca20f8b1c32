/*
 * Expands one table three times: into id and length constants, then into record structs, then into
 * the declarations of their readers and writers. The order matters, as the declarations name the
 * structs and the structs name the primitive typedefs. Row macros are defined afresh before each
 * pass without an #undef, which leaves dropping them to the table, while NIFF_F and NIFF_A are
 * undefined here.
 */
#pragma once
// The records of NIFF chunks and tags, their ids and the functions that read
// and write them field by field (all expanded from niff_records.def).
#include "files.nif/niff_constants.h"
#include "files.nif/niffio.h"

// The in-memory type and the on-disk width of each primitive, by its name in
// the record table.
typedef BYTE niff_type_BYTE;
typedef CHAR niff_type_CHAR;
typedef SIGNEDBYTE niff_type_SIGNEDBYTE;
typedef SHORT niff_type_SHORT;
typedef LONG niff_type_LONG;
typedef FONTIDX niff_type_FONTIDX;
typedef RATIONAL niff_type_RATIONAL;
typedef STROFFSET niff_type_STROFFSET;
// The table's word FOURCC differs from the name of the C++ type, so this alias is what lets token
// pasting reach it.
typedef RIFFIOFOURCC niff_type_FOURCC;
// These count bytes in the file, not sizeof. The write calls add them up for chunk and tag
// headers, so each must equal what the matching NIFFIOWrite function puts out.
constexpr int niff_width_BYTE = 1, niff_width_CHAR = 1, niff_width_SIGNEDBYTE = 1, niff_width_SHORT = 2,
              niff_width_LONG = 4, niff_width_FONTIDX = 2, niff_width_RATIONAL = 4, niff_width_STROFFSET = 4,
              niff_width_FOURCC = 4;

constexpr RIFFIOFOURCC niffformNiff = RIFFIOFOURCCOf("NIFF");

// ---- ids and fixed lengths ----
#define NIFF_LIST(Name, code) constexpr RIFFIOFOURCC nifflist##Name = RIFFIOFOURCCOf(code);
// Atomic chunks get length -1 and raw chunks 0, so the constants keep the two kinds apart although
// neither has a record.
#define NIFF_CHUNK_ATOMIC(Name, code)                                                                                  \
    constexpr RIFFIOFOURCC niffckid##Name = RIFFIOFOURCCOf(code);                                                      \
    constexpr LONG niffcklen##Name = -1;
#define NIFF_CHUNK_RAW(Name, code)                                                                                     \
    constexpr RIFFIOFOURCC niffckid##Name = RIFFIOFOURCCOf(code);                                                      \
    constexpr LONG niffcklen##Name = 0;
// The length is a column of its own, not computed from the fields; the write calls sum the field
// widths instead.
#define NIFF_CHUNK_COOKED(Name, code, length, fields)                                                                  \
    constexpr RIFFIOFOURCC niffckid##Name = RIFFIOFOURCCOf(code);                                                      \
    constexpr LONG niffcklen##Name = length;
#define NIFF_TAG_RAW(Name, id) constexpr BYTE nifftag##Name = id;
#define NIFF_TAG_VALUE(Name, id, Type) constexpr BYTE nifftag##Name = id;
#define NIFF_TAG_RECORD(Name, id, fields) constexpr BYTE nifftag##Name = id;
#include "files.nif/niff_records.def"

// ---- records ----
#define NIFF_F(T, name) niff_type_##T name;
// The array has no extra place for a terminating zero.
#define NIFF_A(name, count) CHAR name[count];
// Members follow the disk order, but the compiler may pad between them: a BYTE followed by a SHORT
// is 3 bytes on disk and commonly 4 in memory. Records therefore must go through the field-wise
// functions, not be copied as a block.
#define NIFF_CHUNK_COOKED(Name, code, length, fields)                                                                  \
    struct niff##Name {                                                                                                \
        fields                                                                                                         \
    };
// Tag structs share the niff prefix with chunk structs, so a tag row and a cooked chunk row must
// not have the same name.
#define NIFF_TAG_RECORD(Name, id, fields)                                                                              \
    struct niff##Name {                                                                                                \
        fields                                                                                                         \
    };
#include "files.nif/niff_records.def"
#undef NIFF_F
#undef NIFF_A

// ---- readers and writers ----
#define NIFF_CHUNK_COOKED(Name, code, length, fields)                                                                  \
    RIFFIOSuccess NIFFIOReadniff##Name(NIFFIOFile *nf, niff##Name *p);                                                 \
    RIFFIOSuccess NIFFIOWriteniff##Name(NIFFIOFile *nf, const niff##Name *p);
#define NIFF_TAG_VALUE(Name, id, T)                                                                                    \
    RIFFIOSuccess NIFFIOReadTag##Name(NIFFIOFile *nf, niff_type_##T *p);                                               \
    RIFFIOSuccess NIFFIOWriteTag##Name(NIFFIOFile *nf, const niff_type_##T *p);
#define NIFF_TAG_RECORD(Name, id, fields)                                                                              \
    RIFFIOSuccess NIFFIOReadTag##Name(NIFFIOFile *nf, niff##Name *p);                                                  \
    RIFFIOSuccess NIFFIOWriteTag##Name(NIFFIOFile *nf, const niff##Name *p);
#include "files.nif/niff_records.def"

RIFFIOSuccess NIFFIOReadniffChklentabEntry(NIFFIOFile *nf, niffChklentabEntry *p);
RIFFIOSuccess NIFFIOWriteniffChklentabEntry(NIFFIOFile *nf, const niffChklentabEntry *p);

// Trace name of a tag id ("BAD TAG" for ids the format does not define).
const char *NIFFIOTagName(unsigned tagid);
