#include "imaging/blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace vel::imaging {
namespace {

// Intermediate planes hold levels x 256 (8.8 fixed point) in 16 bits.
using Level = uint16_t;

bool same_shape(const ImageView& a, const ImageView& b) {
    return a.valid() && b.valid() && a.width == b.width && a.height == b.height &&
           a.bpp == b.bpp && a.bpp != 8;
}

// One box pass of radius r along a line of n samples `step` apart (edge samples extended):
// out[i] = round(sum of in[clamp(j)] for j in i - r .. i + r, over 2r + 1). Any radius costs
// O(n): the opening sum is counted in closed form where the box reaches past the ends.
void box_line(const Level* in, ptrdiff_t in_step, Level* out, ptrdiff_t out_step, int n,
              int64_t r) {
    const int64_t d = 2 * r + 1;
    auto at = [&](int64_t j) { return int64_t{in[std::clamp<int64_t>(j, 0, n - 1) * in_step]}; };
    int64_t sum = (r + 1) * at(0);
    const int64_t inside = std::min<int64_t>(r, n - 1);
    for (int64_t j = 1; j <= inside; ++j) sum += at(j);
    sum += (r - inside) * at(n - 1);
    for (int i = 0; i < n; ++i) {
        out[i * out_step] = static_cast<Level>((sum + d / 2) / d);
        sum += at(i + r + 1) - at(i - r);
    }
}

// One box pass of radius r down the columns of a plane of h rows of `len` samples, a row at
// a time (one running sum per column), with the same rounding and edge rule as box_line.
void box_rows(const Level* in, Level* out, size_t len, int h, int64_t r, std::vector<int64_t>& sums) {
    const int64_t d = 2 * r + 1;
    auto row = [&](int64_t j) { return in + size_t(std::clamp<int64_t>(j, 0, h - 1)) * len; };
    const int64_t inside = std::min<int64_t>(r, h - 1);
    for (size_t i = 0; i < len; ++i) sums[i] = (r + 1) * int64_t{in[i]} + (r - inside) * int64_t{row(h - 1)[i]};
    for (int64_t j = 1; j <= inside; ++j) {
        const Level* s = row(j);
        for (size_t i = 0; i < len; ++i) sums[i] += s[i];
    }
    for (int y = 0; y < h; ++y) {
        Level* o = out + size_t(y) * len;
        const Level* add = row(y + r + 1);
        const Level* sub = row(y - r);
        for (size_t i = 0; i < len; ++i) {
            o[i] = static_cast<Level>((sums[i] + d / 2) / d);
            sums[i] += int64_t{add[i]} - int64_t{sub[i]};
        }
    }
}

// The three box widths (odd) whose summed variance (w^2 - 1) / 12 each is closest to
// sigma^2.
void box_radii(double sigma, int64_t radii[3]) {
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3 + 1);
    int64_t wl = static_cast<int64_t>(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    const int64_t wu = wl + 2;
    const double m_ideal = (12.0 * sigma * sigma - 3.0 * double(wl * wl) - 12.0 * double(wl) - 9.0) /
                           (-4.0 * double(wl) - 4.0);
    const int64_t m = std::llround(m_ideal);
    for (int k = 0; k < 3; ++k) radii[k] = ((k < m ? wl : wu) - 1) / 2;
}

// Samples of the Gaussian, in 16-bit fixed point summing to 65536.
std::vector<uint32_t> gaussian_weights(double sigma) {
    const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<double> w(static_cast<size_t>(radius) + 1);
    double total = 0;
    for (int k = 0; k <= radius; ++k) {
        w[size_t(k)] = std::exp(-double(k) * k / (2 * sigma * sigma));
        total += k ? 2 * w[size_t(k)] : w[0];
    }
    std::vector<uint32_t> fixed(w.size());
    uint32_t used = 0;
    for (int k = radius; k >= 1; --k) {
        fixed[size_t(k)] = static_cast<uint32_t>(std::lround(w[size_t(k)] / total * 65536));
        used += 2 * fixed[size_t(k)];
    }
    fixed[0] = 65536 - used;
    return fixed;
}

struct Planes {
    std::vector<Level> a, b;
};

}  // namespace

bool gaussian_blur(const ImageView& src, const ImageView& dst, double sigma) {
    if (!same_shape(src, dst)) return false;
    if (!(sigma > 0)) sigma = 0.1;
    const int w = src.width, h = src.height, bpp = src.bpp;
    const size_t row_len = size_t(w) * size_t(bpp);
    Planes p;
    try {
        p.a.resize(row_len * size_t(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (sigma <= kGaussianDirectSigma) {
        const std::vector<uint32_t> k = gaussian_weights(sigma);
        const int r = static_cast<int>(k.size()) - 1;
        // Horizontal: bytes to levels x 256.
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = src.row(y);
            Level* o = p.a.data() + size_t(y) * row_len;
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < bpp; ++c) {
                    uint32_t acc = k[0] * s[size_t(x) * bpp + c];
                    for (int t = 1; t <= r; ++t) {
                        const int xl = std::max(0, x - t), xr = std::min(w - 1, x + t);
                        acc += k[size_t(t)] * (s[size_t(xl) * bpp + c] + s[size_t(xr) * bpp + c]);
                    }
                    o[size_t(x) * bpp + c] = static_cast<Level>((acc + 128) >> 8);
                }
            }
        }
        // Vertical: whole rows at a time, levels x 256 back to bytes.
        std::vector<uint32_t> acc(row_len);
        for (int y = 0; y < h; ++y) {
            const Level* mid = p.a.data() + size_t(y) * row_len;
            for (size_t i = 0; i < row_len; ++i) acc[i] = k[0] * mid[i];
            for (int t = 1; t <= r; ++t) {
                const Level* up = p.a.data() + size_t(std::max(0, y - t)) * row_len;
                const Level* dn = p.a.data() + size_t(std::min(h - 1, y + t)) * row_len;
                for (size_t i = 0; i < row_len; ++i) acc[i] += k[size_t(t)] * (uint32_t{up[i]} + dn[i]);
            }
            uint8_t* o = dst.row(y);
            for (size_t i = 0; i < row_len; ++i)
                o[i] = static_cast<uint8_t>(std::min<uint32_t>(255, (acc[i] + (1u << 23)) >> 24));
        }
        return true;
    }
    try {
        p.b.resize(row_len * size_t(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    int64_t radii[3];
    box_radii(sigma, radii);
    // Horizontal: three boxes along each row of each channel, ping-ponging through the
    // two planes (the first reads the bytes widened to levels x 256).
    std::vector<Level> line(static_cast<size_t>(w)), tmp(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src.row(y);
        Level* o = p.a.data() + size_t(y) * row_len;
        for (int c = 0; c < bpp; ++c) {
            for (int x = 0; x < w; ++x) line[size_t(x)] = Level(s[size_t(x) * bpp + c] << 8);
            box_line(line.data(), 1, tmp.data(), 1, w, radii[0]);
            box_line(tmp.data(), 1, line.data(), 1, w, radii[1]);
            box_line(line.data(), 1, o + c, bpp, w, radii[2]);
        }
    }
    // Vertical: three boxes down the columns, a row at a time: a -> b -> a -> b -> bytes.
    std::vector<int64_t> sums;
    try {
        sums.resize(row_len);
    } catch (const std::bad_alloc&) {
        return false;
    }
    box_rows(p.a.data(), p.b.data(), row_len, h, radii[0], sums);
    box_rows(p.b.data(), p.a.data(), row_len, h, radii[1], sums);
    box_rows(p.a.data(), p.b.data(), row_len, h, radii[2], sums);
    for (int y = 0; y < h; ++y) {
        const Level* s = p.b.data() + size_t(y) * row_len;
        uint8_t* o = dst.row(y);
        for (size_t i = 0; i < row_len; ++i) o[i] = static_cast<uint8_t>(std::min(255, (s[i] + 128) >> 8));
    }
    return true;
}

bool box_blur(const ImageView& src, const ImageView& dst, int radius, float strength) {
    if (!same_shape(src, dst)) return false;
    const int64_t r = std::max(1, radius);
    const double k = std::isnan(strength) ? 0.0 : std::clamp(double(strength), 0.0, 1.0);
    const int w = src.width, h = src.height, bpp = src.bpp;
    const size_t row_len = size_t(w) * size_t(bpp);
    std::vector<Level> plane, blurred, line;
    std::vector<int64_t> sums;
    try {
        plane.resize(row_len * size_t(h));
        blurred.resize(row_len * size_t(h));
        line.resize(size_t(w));
        sums.resize(row_len);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src.row(y);
        for (int c = 0; c < bpp; ++c) {
            for (int x = 0; x < w; ++x) line[size_t(x)] = Level(s[size_t(x) * bpp + c] << 8);
            box_line(line.data(), 1, plane.data() + size_t(y) * row_len + c, bpp, w, r);
        }
    }
    box_rows(plane.data(), blurred.data(), row_len, h, r, sums);
    // Each byte of src is read before the same byte of dst is written, so dst may be src.
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src.row(y);
        const Level* b = blurred.data() + size_t(y) * row_len;
        uint8_t* o = dst.row(y);
        for (size_t i = 0; i < row_len; ++i) {
            const double orig = s[i];
            const double v = std::round(orig + k * (b[i] / 256.0 - orig));
            o[i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
        }
    }
    return true;
}

}  // namespace vel::imaging
