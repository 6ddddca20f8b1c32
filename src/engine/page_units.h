#pragma once
// The one way the spacing and justification passes turn a computed x or
// length into a 16-bit page-unit field: truncate toward zero and saturate,
// so a long system or a degenerate divisor never wraps a position around.
#include <cmath>
#include <cstdint>

inline int16_t sat16(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 32767.0)
        return 32767;
    if (v <= -32768.0)
        return -32768;
    return int16_t(v);
}

inline int16_t sat16(int64_t v)
{
    return v > 32767 ? int16_t(32767) : v < -32768 ? int16_t(-32768) : int16_t(v);
}

// The same for the 32-bit running positions of the passes.
inline int32_t sat32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}
