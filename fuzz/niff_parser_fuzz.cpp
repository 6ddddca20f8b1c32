// Feeds arbitrary bytes to the NIFF parser with every kind of callback
// registered, as the import does: default callbacks that read what they are
// handed, cooked registrations that decode fixed parts and tag data.
#include "files.nif/niffio_parser.h"
#include "../tests/files.nif/niff_memfile.h"

#include <cstdint>

namespace {

void quiet(const char *, const char *, va_list) {}

RIFFIOSuccess read_some(NIFFIOChunkContext *ctx)
{
    uint8_t b;
    for (uint32_t i = 0; i < ctx->pchunk->sizeData && i < 256; ++i)
        if (!NIFFIORead8(ctx->pnf, &b))
            return RIFFIO_FAIL;
    return RIFFIO_OK;
}

RIFFIOSuccess note(NIFFIOChunkContext *, niffNotehead *) { return RIFFIO_OK; }
RIFFIOSuccess part(NIFFIOChunkContext *, niffPart *) { return RIFFIO_OK; }
RIFFIOSuccess placement(NIFFIOTagContext *, niffAbsPlacement *) { return RIFFIO_OK; }
RIFFIOSuccess performance(NIFFIOTagContext *, niffMidiPerformance *) { return RIFFIO_OK; }
RIFFIOSuccess any_tag(NIFFIOTagContext *) { return RIFFIO_OK; }
RIFFIOSuccess any_chunk(NIFFIOChunkContext *) { return RIFFIO_OK; }
void no_trace(NIFFIOPParser, int, const char *format, va_list args)
{
    char text[200];
    std::vsnprintf(text, sizeof text, format, args);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RIFFIOInstallErrorHandler(quiet);
    NiffMemFile mem;
    mem.view = data;
    mem.viewSize = size;
    NIFFIOFile *nf = niff_open_memory(&mem);
    NIFFIOPParser parser = NIFFIOParserNew();
    parser->tracer = no_trace; // formats every trace line without printing it
    NIFFIORegisterDefaultAtomicChunk(parser, read_some);
    NIFFIORegisterDefaultTaggedChunk(parser, any_chunk, any_chunk);
    NIFFIORegisterDefaultList(parser, any_chunk, any_chunk);
    NIFFIORegisterDefaultTag(parser, any_tag);
    NIFFIORegisterChunkNotehead(parser, note, note);
    NIFFIORegisterChunkPart(parser, part, nullptr);
    NIFFIORegisterTagAbsPlacement(parser, NIFFIO_FOURCC_WILDCARD, placement);
    NIFFIORegisterTagMidiPerformance(parser, niffckidNotehead, performance);
    NIFFIOParseFile(parser, nf, nullptr, nullptr);
    NIFFIOParserDelete(parser);
    NIFFIOFileDelete(nf);
    return 0;
}
