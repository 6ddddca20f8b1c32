#pragma once
// Shared fixtures of the NIFF library tests: captured error messages and a
// writer bound to an in-memory file.
#include "files.nif/niffio_parser.h"
#include "files.nif/niffio_writer.h"
#include "files.nif/riffio.h"
#include "interchange/interchange_services.h"
#include "model/report_error.h"
#include "niff_memfile.h"
#include "support/internal_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Collects every report made while it lives, through the handler the
// program installs at start.
class ErrorCapture {
public:
    ErrorCapture()
    {
        messages().clear();
        old_handler_ = RIFFIOInstallErrorHandler(niff_library_error);
        old_ = report_error_sink;
        report_error_sink = [](int16_t, const char *message) {
            messages().push_back(message);
            return 2; // "Continue" (the first button of a level 4 alert quits)
        };
    }
    ~ErrorCapture()
    {
        report_error_sink = old_;
        RIFFIOInstallErrorHandler(old_handler_);
    }
    static std::vector<std::string> &messages()
    {
        static std::vector<std::string> m;
        return m;
    }
    // Whether a report holds this text; one found so counts as checked.
    bool saw(const std::string &part) const
    {
        internal_report_checked(part);
        for (const std::string &m : messages())
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string all() const
    {
        std::string s;
        for (const std::string &m : messages())
            s += m + "\n";
        return s;
    }

private:
    ReportSink old_;
    RIFFIOErrorHandler old_handler_;
};

// A NIFF file written into memory through the current storage.
struct MemWriter {
    NiffMemFile mem;
    NIFFIOFile *nf = nullptr;
    NIFFIOStorage *store = nullptr;
    MemWriter()
    {
        void *user = &mem;
        NIFFIOPrepareFile(&user, &nf, &store, niff_mem_read, niff_mem_write, niff_mem_seek, niff_mem_tell);
    }
    ~MemWriter()
    {
        NIFFIOStorageDelete(store);
        NIFFIOFileDelete(nf);
    }
    std::vector<uint8_t> &bytes() { return mem.bytes; }
};

inline std::vector<uint8_t> be32(uint32_t v)
{
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

inline void append(std::vector<uint8_t> &to, const std::vector<uint8_t> &more)
{
    to.insert(to.end(), more.begin(), more.end());
}

inline void append(std::vector<uint8_t> &to, const char *text)
{
    to.insert(to.end(), text, text + std::strlen(text));
}

inline uint32_t read_be32(const std::vector<uint8_t> &b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
