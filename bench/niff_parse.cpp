// Parsing speed of a large NIFF file written by the library's own writer:
// pages of systems of staves full of notes with tags, walked with cooked
// registrations for the common chunks and tags (as the import registers).
#include "files.nif/niffio_parser.h"
#include "files.nif/niffio_writer.h"
#include "../tests/files.nif/niff_memfile.h"

#include <benchmark/benchmark.h>

namespace {

// The chunk and tag calls name no file, so their order alone decides the nesting: every Start
// needs its End, and a tag must directly follow the chunk it belongs to. A page holds 8 × 4 × 64 =
// 2,048 notes.
std::vector<uint8_t> large_file(int pages)
{
    NiffMemFile mem;
    void *user = &mem;
    NIFFIOFile *nf = nullptr;
    NIFFIOStorage *store = nullptr;
    NIFFIOPrepareFile(&user, &nf, &store, niff_mem_read, niff_mem_write, niff_mem_seek, niff_mem_tell);
    NIFFIOChunkLengthTable clt;
    NIFFIOStoreFormNiff();
    NIFFIOStartSetupSection();
    NIFFIOFileWriteCLT(&clt);
    NIFFIOchunkNiffInfo("6b", progtypeEngraving, unitsPoints, 720, 480);
    NIFFIOEndSetupSection();
    NIFFIOStartDataSection();
    for (int p = 0; p < pages; ++p) {
        NIFFIOStartPage();
        NIFFIOchunkPageHeader();
        for (int s = 0; s < 8; ++s) {
            NIFFIOStartSystem();
            NIFFIOchunkSystemHeader();
            for (int st = 0; st < 4; ++st) {
                NIFFIOStartStaff();
                NIFFIOchunkStaffHeader();
                NIFFIOtagNumStaffLines(5);
                for (int n = 0; n < 64; ++n) {
                    NIFFIOchunkTimeSlice(tsEvent, {SHORT(n), 16});
                    // The staff step cycles through nine values, -4 to 4: note 0 gets -4, note 8
                    // gets 4 and note 9 is back at -4.
                    NIFFIOchunkNotehead(noteshapeFilled, SIGNEDBYTE(n % 9 - 4), {1, 4});
                    NIFFIOtagAbsPlacement(SHORT(n * 40), 0);
                    NIFFIOtagPartID(1);
                    NIFFIOtagMidiPerformance(n * 480, 480, 60, 80);
                    NIFFIOchunkStem();
                    // Written after the stem chunk, so this height belongs to the stem and not to
                    // the notehead; the parser below registers its height handler for stems
                    // accordingly.
                    NIFFIOtagHeight(350);
                }
                NIFFIOEndStaff();
            }
            NIFFIOEndSystem();
        }
        NIFFIOEndPage();
    }
    NIFFIOEndDataSection();
    NIFFIOEndFormNiff();
    NIFFIOStorageDelete(store);
    NIFFIOFileDelete(nf);
    // The storage and file objects are deleted first, as they work on mem. A member of a local is
    // not moved implicitly, so without std::move the whole buffer would be copied.
    return std::move(mem.bytes);
}

// Every handler adds to this sum so that its decoded value is really used. It is never reset and
// its value is not reported.
long seen;
RIFFIOSuccess on_note(NIFFIOChunkContext *, niffNotehead *n) { seen += n->staffStep; return RIFFIO_OK; }
RIFFIOSuccess on_slice(NIFFIOChunkContext *, niffTimeSlice *t) { seen += t->startTime.numerator; return RIFFIO_OK; }
RIFFIOSuccess on_place(NIFFIOTagContext *, niffAbsPlacement *a) { seen += a->horizontal; return RIFFIO_OK; }
RIFFIOSuccess on_midi(NIFFIOTagContext *, niffMidiPerformance *m) { seen += m->pitch; return RIFFIO_OK; }
RIFFIOSuccess on_short(NIFFIOTagContext *, SHORT *v) { seen += *v; return RIFFIO_OK; }
// This handler gets the context alone, without a decoded structure, so it can only count the
// chunk; it serves the stems.
RIFFIOSuccess on_raw(NIFFIOChunkContext *) { ++seen; return RIFFIO_OK; }

void BM_NiffParse(benchmark::State &state)
{
    std::vector<uint8_t> bytes = large_file(int(state.range(0)));
    NIFFIOPParser parser = NIFFIOParserNew();
    NIFFIOParserSetTracing(parser, 0);
    NIFFIORegisterChunkNotehead(parser, on_note, nullptr);
    NIFFIORegisterChunkTimeSlice(parser, on_slice, nullptr);
    NIFFIORegisterChunkStem(parser, on_raw, nullptr);
    // The wildcard takes the tag under whatever chunk it appears, here both time slices and
    // noteheads if they carry one, while the MIDI and height handlers are tied to one parent chunk
    // each.
    NIFFIORegisterTagAbsPlacement(parser, NIFFIO_FOURCC_WILDCARD, on_place);
    NIFFIORegisterTagMidiPerformance(parser, niffckidNotehead, on_midi);
    NIFFIORegisterTagPartID(parser, NIFFIO_FOURCC_WILDCARD, on_short);
    NIFFIORegisterTagHeight(parser, niffckidStem, on_short);
    for (auto _ : state) {
        // A new NiffMemFile for each pass starts reading at the beginning again. It only points at
        // bytes, which must outlive the loop; the parser and its registrations are reused, so
        // setting them up is not timed.
        NiffMemFile mem;
        mem.view = bytes.data();
        mem.viewSize = bytes.size();
        NIFFIOFile *nf = niff_open_memory(&mem);
        if (!NIFFIOParseFile(parser, nf, nullptr, nullptr))
            state.SkipWithError("parse failed");
        NIFFIOFileDelete(nf);
        benchmark::DoNotOptimize(seen);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["file_bytes"] = double(bytes.size());
    NIFFIOParserDelete(parser);
}
BENCHMARK(BM_NiffParse)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);

// Times all of large_file, including the growth of the memory buffer and the release of the
// result.
void BM_NiffWrite(benchmark::State &state)
{
    size_t size = 0;
    for (auto _ : state)
        size = large_file(int(state.range(0))).size();
    // The size kept from the last pass stands for all of them, because the same page count gives
    // the same file each time.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_NiffWrite)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace
