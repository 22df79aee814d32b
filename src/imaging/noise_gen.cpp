/*
 * Generates grey noise planes from a seed. GradientNoise shuffles a 256-entry permutation with the
 * seeded Rng and duplicates it to 512 entries, so two chained lookups never need wrapping. at()
 * blends the dot products at the four corners with the quintic fade. perlin_noise sums octaves of
 * GradientNoise and maps -1..1 to bytes. hugo_noise builds a lattice of random values, sums
 * octaves of value noise into a float buffer, and stretches the minimum..maximum it finds to
 * 0..255.
 */
#include "imaging/noise_gen.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "imaging/rng.h"

namespace vel::imaging {
namespace {

double clamp_param(double v, double lo, double hi, double nan_value) {
    // v == v is false only for NaN, which takes the given default instead of being clamped.
    if (!(v == v)) return nan_value;
    return std::clamp(v, lo, hi);
}

// 6t^5 - 15t^4 + 10t^3: flat at both ends, so the noise is smooth across cell borders.
double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
double lerp(double a, double b, double t) { return a + t * (b - a); }

uint8_t to_byte(double v) {  // v in -1..1
    // Maps -1 to 0, 0 to 127.5 and 1 to 255; the !(b > 0) test also turns NaN into 0.
    const double b = 127.5 * (1.0 + v);
    if (!(b > 0)) return 0;
    if (b >= 255) return 255;
    return static_cast<uint8_t>(b + 0.5);
}

}  // namespace

GradientNoise::GradientNoise(uint64_t seed) noexcept {
    Rng rng(seed);
    for (int i = 0; i < 256; ++i) perm_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // Fisher-Yates shuffle driven by the seeded generator, so the permutation depends only on the
    // seed.
    for (int i = 255; i > 0; --i)
        std::swap(perm_[static_cast<size_t>(i)], perm_[rng.below(static_cast<uint32_t>(i + 1))]);
    // The duplicate lets perm_[perm_[cx] + cy] use indices up to 255 + 256, and cx up to 256,
    // without masking.
    for (size_t i = 0; i < 256; ++i) perm_[i + 256] = perm_[i];
}

double GradientNoise::at(double x, double y) const noexcept {
    const double fx = std::floor(x), fy = std::floor(y);
    // Cell coordinates wrap every 256 cells; masking the int64 value also works for negatives,
    // e.g. -1 & 255 = 255.
    const int xi = static_cast<int>(static_cast<int64_t>(fx) & 255);
    const int yi = static_cast<int>(static_cast<int64_t>(fy) & 255);
    const double dx = x - fx, dy = y - fy;
    // Eight unit gradients, 45 degrees apart.
    static constexpr double kG = 0.7071067811865476;
    static constexpr double kGx[8] = {1, kG, 0, -kG, -1, -kG, 0, kG};
    static constexpr double kGy[8] = {0, kG, 1, kG, 0, -kG, -1, -kG};
    auto grad = [&](int cx, int cy, double px, double py) {
        // The low three bits of the hashed corner choose one of the eight gradients.
        const int g = perm_[static_cast<size_t>(perm_[static_cast<size_t>(cx)] + cy)] & 7;
        return kGx[g] * px + kGy[g] * py;
    };
    const double n00 = grad(xi, yi, dx, dy), n10 = grad(xi + 1, yi, dx - 1, dy);
    const double n01 = grad(xi, yi + 1, dx, dy - 1), n11 = grad(xi + 1, yi + 1, dx - 1, dy - 1);
    // The fade weights make the slope of the blend zero at cell borders.
    const double u = fade(dx), v = fade(dy);
    // A unit gradient's dot product with offsets inside the cell stays below sqrt(2)/2 x 2;
    // the factor brings the blend into -1..1.
    const double n = lerp(lerp(n00, n10, u), lerp(n01, n11, u), v) * 1.4142135623730951;
    return std::clamp(n, -1.0, 1.0);
}

bool perlin_noise(const ImageView& plane, double persistence, uint64_t seed) {
    if (!plane.valid() || plane.bpp != 1) return false;
    persistence = clamp_param(persistence, 0, 1, 0.5);
    const GradientNoise noise(seed);
    // Octave scales are set by the larger side, so a non-square plane does not stretch the noise.
    const int side = std::max(plane.width, plane.height);
    double cells = 4.0;
    std::vector<double> scale, amp;
    double a = 1.0, total = 0.0;
    // At most 12 octaves: finer ones are below a level's worth for any persistence < 1.
    do {
        scale.push_back(cells / side);
        amp.push_back(a);
        total += a;
        a *= persistence;
        cells *= 2;
    } while (side / cells >= 2.0 && scale.size() < 12 && a > 0);
    for (int y = 0; y < plane.height; ++y) {
        uint8_t* p = plane.row(y);
        for (int x = 0; x < plane.width; ++x) {
            double v = 0;
            for (size_t o = 0; o < scale.size(); ++o)
                v += amp[o] * noise.at((x + 0.5) * scale[o] + 17.0 * o, (y + 0.5) * scale[o] + 31.0 * o);
            // Dividing by the total of the amplitudes keeps the weighted sum within -1..1.
            p[x] = to_byte(v / total);
        }
    }
    return true;
}

bool hugo_noise(const ImageView& plane, int octaves, double frequency, double persistence,
                uint64_t seed) {
    if (!plane.valid() || plane.bpp != 1) return false;
    octaves = std::clamp(octaves, 1, 12);
    const int side = std::max(plane.width, plane.height);
    frequency = clamp_param(frequency, 1, side, 1);
    persistence = clamp_param(persistence, 0, 1, 0.5);
    // A 256 x 256 table of random levels, repeated; octaves are offset into it.
    std::vector<float> lattice(256 * 256);
    Rng rng(seed);
    for (float& v : lattice) v = static_cast<float>(rng.uniform() * 2.0 - 1.0);
    auto value = [&](double x, double y) {
        const double fx = std::floor(x), fy = std::floor(y);
        // Lattice indices wrap every 256 cells in both directions, so the pattern repeats.
        const size_t x0 = static_cast<size_t>(static_cast<int64_t>(fx) & 255), y0 = static_cast<size_t>(static_cast<int64_t>(fy) & 255);
        const size_t x1 = (x0 + 1) & 255, y1 = (y0 + 1) & 255;
        const double u = fade(x - fx), v = fade(y - fy);
        return lerp(lerp(lattice[y0 * 256 + x0], lattice[y0 * 256 + x1], u),
                    lerp(lattice[y1 * 256 + x0], lattice[y1 * 256 + x1], u), v);
    };
    try {
        std::vector<float> sum(static_cast<size_t>(plane.width) * plane.height);
        float lo = 1e30f, hi = -1e30f;
        for (int y = 0; y < plane.height; ++y)
            for (int x = 0; x < plane.width; ++x) {
                double v = 0, a = 1, f = frequency / side;
                // Each octave doubles the frequency and multiplies the weight by persistence; the
                // offsets 37 o and 59 o move each octave onto other lattice cells.
                for (int o = 0; o < octaves; ++o, a *= persistence, f *= 2)
                    v += a * value(x * f + 37.0 * o, y * f + 59.0 * o);
                const float s = static_cast<float>(v);
                sum[static_cast<size_t>(y) * plane.width + x] = s;
                lo = std::min(lo, s);
                hi = std::max(hi, s);
            }
        // The sum is stretched from its own minimum and maximum, so the darkest pixel becomes 0
        // and the brightest 255.
        const float range = hi - lo;
        for (int y = 0; y < plane.height; ++y) {
            uint8_t* p = plane.row(y);
            for (int x = 0; x < plane.width; ++x) {
                const float s = sum[static_cast<size_t>(y) * plane.width + x];
                // A flat plane, e.g. a single pixel, has no range and becomes mid grey 128.
                p[x] = range > 1e-6f ? static_cast<uint8_t>((s - lo) / range * 255.0f + 0.5f) : 128;
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace vel::imaging
