// The NIFF files the import benchmarks read, written by the library's own
// writer: pages of eight systems of four staves, four measures of eight
// eighth-note events each, closed by a bar line. What each measure start
// and each event carries is the caller's.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "../tests/files.nif/niff_memfile.h"
#include "files.nif/niffio_writer.h"

struct NiffBenchPlace {
    int page, system, staff;
    SHORT measure, event; // within the system; event -1 at a measure start
};

// Calls at(place) right after each time-slice chunk, before its placement.
template <typename At>
std::vector<uint8_t> niff_bench_file(int pages, bool staff_headers, At at)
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
    NIFFIOchunkNiffInfo("6b", progtypeEngraving, unitsPoints, 20, 16384);
    NIFFIOEndSetupSection();
    NIFFIOStartDataSection();
    SHORT measure = 0;
    for (int p = 0; p < pages; ++p) {
        NIFFIOStartPage();
        for (int s = 0; s < 8; ++s) {
            NIFFIOStartSystem();
            for (int st = 0; st < 4; ++st) {
                NIFFIOStartStaff();
                if (staff_headers) {
                    NIFFIOchunkStaffHeader();
                    NIFFIOtagHeight(1000);
                    NIFFIOtagWidth(10000);
                }
                for (SHORT m = 0; m < 4; ++m) {
                    NIFFIOchunkTimeSlice(tsMeasureStart, {SHORT(measure + m), 1});
                    at(NiffBenchPlace{p, s, st, m, -1});
                    NIFFIOtagAbsPlacement(SHORT(m * 2400), 0);
                    for (SHORT n = 0; n < 8; ++n) {
                        NIFFIOchunkTimeSlice(tsEvent, {n, 8});
                        NIFFIOtagAbsPlacement(SHORT(n * 300), 0);
                        at(NiffBenchPlace{p, s, st, m, n});
                    }
                }
                NIFFIOchunkTimeSlice(tsMeasureStart, {SHORT(measure + 4), 1});
                NIFFIOchunkBarline(bartypeThin, barextBetweenStaves, 1);
                NIFFIOEndStaff();
            }
            measure = SHORT(measure + 4);
            NIFFIOEndSystem();
        }
        NIFFIOEndPage();
    }
    NIFFIOEndDataSection();
    NIFFIOEndFormNiff();
    NIFFIOStorageDelete(store);
    NIFFIOFileDelete(nf);
    return std::move(mem.bytes);
}
