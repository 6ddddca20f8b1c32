// Field-by-field readers and writers of the NIFF chunk and tag records. The
// first field that fails ends the call; a reader leaves what it did not read
// untouched (every primitive read stores its value only on success).
#include "files.nif/niff_records.h"

#include <cstring>

namespace {

// Reads into a local buffer first so that a short read leaves out as it was. The count must not
// exceed 16, the size of that buffer.
RIFFIOSuccess read_chars(NIFFIOFile *nf, CHAR *out, int count)
{
    CHAR buffer[16];
    // A short read counts as failure: 3 characters received for a count of 4 fail the call and are
    // not copied.
    if (NIFFIORead(nf, buffer, count) != count)
        return RIFFIO_FAIL;
    // Copies exactly count characters and adds no terminator, so a field that is full is not a C
    // string.
    std::memcpy(out, buffer, size_t(count));
    return RIFFIO_OK;
}

// Writes the full width, zeros after the text included, so the field takes the same room on disk
// whatever its text. A partial write is reported as failure.
RIFFIOSuccess write_chars(NIFFIOFile *nf, const CHAR *in, int count)
{
    return NIFFIOWrite(nf, in, count) == count ? RIFFIO_OK : RIFFIO_FAIL;
}

} // namespace

// Expands to a statement inside the generated reader and relies on that function's parameters
// being called nf and p. The test depends on RIFFIO_FAIL counting as false.
#define NIFF_F(T, name)                                                                                                \
    if (!NIFFIORead##T(nf, &p->name))                                                                                  \
        return RIFFIO_FAIL;
#define NIFF_A(name, count)                                                                                            \
    if (!read_chars(nf, p->name, count))                                                                               \
        return RIFFIO_FAIL;
// The fields argument becomes one check per field, in table order, so the order of the row is the
// order on disk. With two SHORT fields, a failure on the second returns with the first already
// stored, so a caller must not treat the record as whole after RIFFIO_FAIL.
#define NIFF_CHUNK_COOKED(Name, code, length, fields)                                                                  \
    RIFFIOSuccess NIFFIOReadniff##Name(NIFFIOFile *nf, niff##Name *p)                                                  \
    {                                                                                                                  \
        fields return RIFFIO_OK;                                                                                       \
    }
#define NIFF_TAG_RECORD(Name, id, fields)                                                                              \
    RIFFIOSuccess NIFFIOReadTag##Name(NIFFIOFile *nf, niff##Name *p)                                                   \
    {                                                                                                                  \
        fields return RIFFIO_OK;                                                                                       \
    }
// The tag holds one primitive and has no struct around it, so p points straight at the value. This
// keeps the two-parameter shape that the registration templates expect of a reader.
#define NIFF_TAG_VALUE(Name, id, T)                                                                                    \
    RIFFIOSuccess NIFFIOReadTag##Name(NIFFIOFile *nf, niff_type_##T *p)                                                \
    {                                                                                                                  \
        return NIFFIORead##T(nf, p);                                                                                   \
    }
#include "files.nif/niff_records.def"
#undef NIFF_F
#undef NIFF_A

// The same table rows are expanded a second time, now into writers, which is why NIFF_F and NIFF_A
// are undefined above and given new bodies. Values are passed here where the readers pass
// addresses.
#define NIFF_F(T, name)                                                                                                \
    if (!NIFFIOWrite##T(nf, p->name))                                                                                  \
        return RIFFIO_FAIL;
#define NIFF_A(name, count)                                                                                            \
    if (!write_chars(nf, p->name, count))                                                                              \
        return RIFFIO_FAIL;
// Built from the same field list as the reader, so the two cannot disagree on order or widths by a
// change to a row. When a field fails, those before it have already been written.
#define NIFF_CHUNK_COOKED(Name, code, length, fields)                                                                  \
    RIFFIOSuccess NIFFIOWriteniff##Name(NIFFIOFile *nf, const niff##Name *p)                                           \
    {                                                                                                                  \
        fields return RIFFIO_OK;                                                                                       \
    }
#define NIFF_TAG_RECORD(Name, id, fields)                                                                              \
    RIFFIOSuccess NIFFIOWriteTag##Name(NIFFIOFile *nf, const niff##Name *p)                                            \
    {                                                                                                                  \
        fields return RIFFIO_OK;                                                                                       \
    }
// Takes a pointer, although one value would do, to match the record writers.
#define NIFF_TAG_VALUE(Name, id, T)                                                                                    \
    RIFFIOSuccess NIFFIOWriteTag##Name(NIFFIOFile *nf, const niff_type_##T *p)                                         \
    {                                                                                                                  \
        return NIFFIOWrite##T(nf, *p);                                                                                 \
    }
#include "files.nif/niff_records.def"
#undef NIFF_F
#undef NIFF_A

// Handles a single entry: a four-character name, then a LONG, 8 bytes in all by the width
// constants. If the offset fails, chunkName has already been replaced.
RIFFIOSuccess NIFFIOReadniffChklentabEntry(NIFFIOFile *nf, niffChklentabEntry *p)
{
    if (!NIFFIOReadFOURCC(nf, &p->chunkName))
        return RIFFIO_FAIL;
    return NIFFIOReadLONG(nf, &p->offsetOfFirstTag);
}

// Must keep the field order of NIFFIOReadniffChklentabEntry, since the two are written by hand and
// no table row holds them together.
RIFFIOSuccess NIFFIOWriteniffChklentabEntry(NIFFIOFile *nf, const niffChklentabEntry *p)
{
    if (!NIFFIOWriteFOURCC(nf, p->chunkName))
        return RIFFIO_FAIL;
    return NIFFIOWriteLONG(nf, p->offsetOfFirstTag);
}

// Looks the name up by position. The result points to a string literal, so the caller must neither
// change nor free it.
const char *NIFFIOTagName(unsigned tagid)
{
    // The position of a name is its tag id, so entries must not be sorted or inserted in the
    // middle. The 50 names cover ids 0 to 49: 17 gives "Height", 49 gives "UserDefined", and 50 or
    // 255 gives "BAD TAG". Because tagid is unsigned, a negative number converted to it is also
    // out of range.
    static const char *const names[] = {
        "UNDEFINED",        "AbsPlacement",     "AltEnding",          "AnchorOverride",       "ArticDirection",
        "BezierIncoming",   "BezierOutgoing",   "ChordSymbolsOffset", "CustomFontChar",       "CustomGraphicTag",
        "EndOfSystem",      "FannedBeam",       "FigBassOffset",      "FontID",               "GraceNote",
        "GuitarGridOffset", "GuitarTabTag",     "Height",             "ID",                   "Invisible",
        "LargeSize",        "LineQuality",      "LogicalPlacement",   "LyricVerseOffset",     "MidiPerformance",
        "MultiNodeEndOfSyst", "MultiNodeStartOfSyst", "NumberOfFlags", "NumberOfNodes",       "NumStaffLines",
        "Ossia",            "PartDescOverride", "PartID",             "RefPtOverride",        "RehearsalOffset",
        "RestNumeral",      "Silent",           "SlashedStem",        "SmallSize",            "SpacingByPart",
        "SplitStem",        "StaffName",        "StaffStep",          "Thickness",            "TieDirection",
        "TupletDesc",       "NumberStyle",      "VoiceID",            "Width",                "UserDefined",
    };
    // A user-defined tag written with id 255 is traced by its user id; ids
    // above 49 are not defined by the format.
    return tagid < sizeof names / sizeof names[0] ? names[tagid] : "BAD TAG";
}
