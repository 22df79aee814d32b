/*
 * Per-channel results for the mix modes 34 to 48: channel_mode_result takes one destination
 * channel d and one source channel s, both 0..65535, and returns the blended channel. mix_rule
 * then weights that result against the source by the mix amount. Codes outside 34..48 fall through
 * to the source.
 */
#include "brush/dab_mix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vel::brush {

int64_t channel_mode_result(int32_t mode, int64_t d, int64_t s) {
    switch (mode) {
        case kMixScreen:  // 65535 - (((65535 - d)(65535 - s)) >> 16)
            return 65535 - (((65535 - d) * (65535 - s)) >> 16);
        case kMixDarken:
            return d < s ? d : s;
        case kMixLighten:
            return d > s ? d : s;
        case kMixDifference:  // |d - s|
            return std::llabs(d - s);
        case kMixNegation:  // 65535 - |65535 - d - s|
            return 65535 - std::llabs(65535 - d - s);
        case kMixExclusion:  // d + s - ((d s) >> 15)
            return d + s - ((d * s) >> 15);
        case kMixOverlay:  // by d, multiply below the middle, screen above
            // The >> 15 doubles the product, so the two halves meet near the middle. For example,
            // d = s = 0x4000 gives (16384 x 16384) >> 15 = 8192.
            return d < 0x7fff ? (d * s) >> 15 : 65535 - (((65535 - d) * (65535 - s)) >> 15);
        case kMixHardLight:  // the same, tested on s
            return s < 0x7fff ? (d * s) >> 15 : 65535 - (((65535 - d) * (65535 - s)) >> 15);
        case kMixSoftLight: {  // in floating point
            const double fs = static_cast<double>(s) / 65535.0;
            const double fd = static_cast<double>(d) / 65535.0;
            const double r = fs < 0.5 ? fd * (2.0 * fs + (1.0 - 2.0 * fs) * fd)
                                      : 2.0 * fd * (1.0 - fs) + std::sqrt(fd) * (2.0 * fs - 1.0);
            // The cast truncates toward zero, so a result just below a whole step drops to the
            // step below.
            return static_cast<int64_t>(r * 65535.0);
        }
        case kMixDodge:  // min((d x 65536) / (65535 - s), 65535)
            // The guard keeps 65535 - s away from zero. For example, d = 32768 and s = 32767 give
            // 32768 x 65536 / 32768 = 65536, which is capped to 65535.
            return s >= 65535 ? 65535 : std::min<int64_t>((d * 65536) / (65535 - s), 65535);
        case kMixBurn:  // max(65535 - ((65535 - d) x 65536) / s, 0)
            // A zero source returns black instead of dividing by zero.
            return s == 0 ? 0 : std::max<int64_t>(65535 - ((65535 - d) * 65536) / s, 0);
        case kMixReflect:  // min(d^2 / (65535 - s), 65535)
            return s >= 65535 ? 65535 : std::min<int64_t>((d * d) / (65535 - s), 65535);
        case kMixGlow:  // min(s^2 / (65535 - d), 65535)
            return d >= 65535 ? 65535 : std::min<int64_t>((s * s) / (65535 - d), 65535);
        case kMixAdd:
            return std::min<int64_t>(d + s, 65535);
        case kMixSubtract:
            // This is d + s - 65535 floored at 0, not d - s. For example, d = s = 30000 gives 0.
            return std::max<int64_t>(d + s - 65535, 0);
        default:
            // Any code outside 34..48 returns the source unchanged.
            return s;
    }
}

}  // namespace vel::brush
