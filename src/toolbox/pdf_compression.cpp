// Qt's PDF writer deflates every page's drawing and every embedded font at
// zlib's default level, and it offers no setting for the level. At that
// level compression took about 40 % of a printed page's time; the fastest
// level costs a third of that, and a dense page's file grows by about a
// tenth. The writer begins its streams with deflateInit_, so the program
// answers that call itself: the executable's definition comes before
// libz's for every library that asks for it. Only the print job's own
// writing asks for the fastest level (FastPdfCompression); any other
// caller gets what it asked for.
#include "toolbox/pdf_compression.h"

#include <zlib.h>

namespace {
thread_local bool fast_pdf = false;
}

FastPdfCompression::FastPdfCompression() : kept(fast_pdf)
{
    fast_pdf = true;
}

FastPdfCompression::~FastPdfCompression()
{
    fast_pdf = kept;
}

extern "C" int deflateInit_(z_streamp stream, int level, const char *version, int stream_size)
{
    if (fast_pdf && level == Z_DEFAULT_COMPRESSION)
        level = Z_BEST_SPEED;
    // What libz's own deflateInit_ does with the level.
    constexpr int DEFAULT_MEMORY_LEVEL = 8;
    return deflateInit2_(stream, level, Z_DEFLATED, MAX_WBITS, DEFAULT_MEMORY_LEVEL, Z_DEFAULT_STRATEGY, version,
                         stream_size);
}
