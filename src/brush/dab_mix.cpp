#include "brush/dab_mix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vel::brush {

int64_t channel_mode_result(int32_t mode, int64_t d, int64_t s) {
    switch (mode) {
        case 34:  // Screen: 65535 - (((65535 - d)(65535 - s)) >> 16)
            return 65535 - (((65535 - d) * (65535 - s)) >> 16);
        case 35:  // Darken
            return d < s ? d : s;
        case 36:  // Lighten
            return d > s ? d : s;
        case 37:  // Difference: |d - s|
            return std::llabs(d - s);
        case 38:  // Negation: 65535 - |65535 - d - s|
            return 65535 - std::llabs(65535 - d - s);
        case 39:  // Exclusion: d + s - ((d s) >> 15)
            return d + s - ((d * s) >> 15);
        case 40:  // Overlay: by d, multiply below the middle, screen above
            return d < 0x7fff ? (d * s) >> 15 : 65535 - (((65535 - d) * (65535 - s)) >> 15);
        case 41:  // Hard Light: the same, tested on s
            return s < 0x7fff ? (d * s) >> 15 : 65535 - (((65535 - d) * (65535 - s)) >> 15);
        case 42: {  // Soft Light, in floating point
            const double fs = static_cast<double>(s) / 65535.0;
            const double fd = static_cast<double>(d) / 65535.0;
            const double r = fs < 0.5 ? fd * (2.0 * fs + (1.0 - 2.0 * fs) * fd)
                                      : 2.0 * fd * (1.0 - fs) + std::sqrt(fd) * (2.0 * fs - 1.0);
            return static_cast<int64_t>(r * 65535.0);
        }
        case 43:  // Dodge: min((d x 65536) / (65535 - s), 65535)
            return s >= 65535 ? 65535 : std::min<int64_t>((d * 65536) / (65535 - s), 65535);
        case 44:  // Burn: max(65535 - ((65535 - d) x 65536) / s, 0)
            return s == 0 ? 0 : std::max<int64_t>(65535 - ((65535 - d) * 65536) / s, 0);
        case 45:  // Reflect: min(d^2 / (65535 - s), 65535)
            return s >= 65535 ? 65535 : std::min<int64_t>((d * d) / (65535 - s), 65535);
        case 46:  // Glow: min(s^2 / (65535 - d), 65535)
            return d >= 65535 ? 65535 : std::min<int64_t>((s * s) / (65535 - d), 65535);
        case 47:  // Add
            return std::min<int64_t>(d + s, 65535);
        case 48:  // Subtract
            return std::max<int64_t>(d + s - 65535, 0);
        default:
            return s;
    }
}

}  // namespace vel::brush
