// Small helpers the effect operations share: operand checks, parameter limits and the
// conversion of a computed level to a byte.
#pragma once

#include <algorithm>
#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging::params {

// Two valid RGB24 or RGBA32 views of the same size and pixel size.
inline bool same_rgb(const ImageView& a, const ImageView& b) {
    return a.valid() && b.valid() && (a.bpp == 3 || a.bpp == 4) && a.bpp == b.bpp &&
           a.width == b.width && a.height == b.height;
}

// v limited to lo..hi; NaN gives lo.
inline double clamp_param(double v, double lo, double hi) {
    if (!(v == v)) return lo;
    return std::clamp(v, lo, hi);
}

// A level rounded to the nearest byte, limited to 0..255; NaN gives 0.
inline uint8_t clamp_byte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v + 0.5);
}

}  // namespace vel::imaging::params
