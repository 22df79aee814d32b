/*
 * Produces a pen-sketch version of an RGB24 or RGBA32 picture. The source is first copied into a
 * private buffer, and a brightness map is taken from it. Every pixel's first three bytes are then
 * faded toward white by strength percent. Seeded strokes are inked into the faded copy, each
 * centred on a random pixel and kept with a probability equal to that pixel's darkness. The result
 * is copied out row by row at the end.
 */
#include "imaging/scribble.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/rng.h"

namespace vel::imaging {

bool scribble(const ImageView& src, const ImageView& dst, int mode, int option, int strength,
              uint64_t seed) {
    if (!src.valid() || !dst.valid() || (src.bpp != 3 && src.bpp != 4) || src.bpp != dst.bpp ||
        src.width != dst.width || src.height != dst.height)
        return false;
    strength = std::clamp(strength, 0, 100);
    const int w = src.width, h = src.height, bpp = src.bpp;
    const size_t row = static_cast<size_t>(w) * bpp;
    try {
        // Every row is read before any write, which is what lets dst alias src; out starts equal
        // to in, so a fourth byte passes through unchanged.
        std::vector<uint8_t> in(row * h), out;
        for (int y = 0; y < h; ++y) std::memcpy(&in[y * row], src.row(y), row);
        out = in;
        const double fade = strength / 100.0;
        std::vector<uint8_t> light(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < light.size(); ++i) {
            const uint8_t* p = &in[i * bpp];
            // Weighted brightness whose weights sum to 256; adding 128 before the shift rounds.
            light[i] = static_cast<uint8_t>((77u * p[0] + 150u * p[1] + 29u * p[2] + 128u) >> 8);
            uint8_t* o = &out[i * bpp];
            // Adding 0.5 before truncation rounds: byte 100 at strength 50 becomes 100 + 77.5 +
            // 0.5 = 178.
            for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(p[c] + (255 - p[c]) * fade + 0.5);
        }
        if (strength > 0) {
            Rng rng(seed);
            // About one stroke candidate per six pixels at full strength; a stroke is drawn
            // with the probability of the darkness under it.
            const uint64_t candidates =
                static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * strength / 600 + 1;
            constexpr double kInk = 0.7;  // how much of the way to the ink a stroke goes
            // All five random draws happen before the darkness test, so each candidate uses the
            // same stretch of the sequence whether or not its stroke is drawn.
            for (uint64_t k = 0; k < candidates; ++k) {
                const int x0 = static_cast<int>(rng.below(static_cast<uint32_t>(w)));
                const int y0 = static_cast<int>(rng.below(static_cast<uint32_t>(h)));
                const size_t i0 = static_cast<size_t>(y0) * w + x0;
                const double dark = 1.0 - light[i0] / 255.0;
                const double pick = rng.uniform();
                const double turn = rng.uniform();
                const double len = 3.0 + 9.0 * rng.uniform();
                if (pick >= dark) continue;
                double angle;
                if (mode == kScribbleAlong) {
                    auto L = [&](int xx, int yy) {
                        return static_cast<double>(light[static_cast<size_t>(std::clamp(yy, 0, h - 1)) * w +
                                                         std::clamp(xx, 0, w - 1)]);
                    };
                    const double gx = L(x0 + 1, y0) - L(x0 - 1, y0);
                    const double gy = L(x0, y0 + 1) - L(x0, y0 - 1);
                    // The stroke runs at right angles to the brightness gradient; a flat spot gets
                    // a random angle in [0, pi).
                    angle = (gx == 0 && gy == 0) ? turn * 3.141592653589793
                                                 : std::atan2(gy, gx) + 1.5707963267948966;
                } else if (mode == kScribbleHatch) {
                    angle = turn < 0.5 ? 0.7853981633974483 : 2.356194490192345;
                } else {
                    angle = turn * 3.141592653589793;
                }
                const uint8_t* ink_src = &in[i0 * bpp];
                const double ink[3] = {option ? ink_src[0] * 0.6 : 0.0, option ? ink_src[1] * 0.6 : 0.0,
                                       option ? ink_src[2] * 0.6 : 0.0};
                const double dx = std::cos(angle), dy = std::sin(angle);
                const int steps = static_cast<int>(len);
                // len lies in [3, 12), so a stroke covers an odd number of points from 3 to 11;
                // steps 7 gives t from -3 to 3.
                for (int t = -steps / 2; t <= steps / 2; ++t) {
                    const int x = static_cast<int>(std::lround(x0 + dx * t));
                    const int y = static_cast<int>(std::lround(y0 + dy * t));
                    if (x < 0 || y < 0 || x >= w || y >= h) continue;
                    uint8_t* o = &out[(static_cast<size_t>(y) * w + x) * bpp];
                    for (int c = 0; c < 3; ++c)
                        o[c] = static_cast<uint8_t>(o[c] + (ink[c] - o[c]) * kInk + 0.5);
                }
            }
        }
        for (int y = 0; y < h; ++y) std::memcpy(dst.row(y), &out[y * row], row);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace vel::imaging
