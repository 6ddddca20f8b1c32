#pragma once
// The compression of what the print job writes (pdf_compression.cpp).

// While one lives, zlib streams begun at the default level on this thread
// use the fastest level instead: Qt's PDF writer compresses each page and
// each embedded font when the next page begins and when the job ends.
class FastPdfCompression {
public:
    FastPdfCompression();
    ~FastPdfCompression();
    FastPdfCompression(const FastPdfCompression &) = delete;
    FastPdfCompression &operator=(const FastPdfCompression &) = delete;

private:
    bool kept;
};
