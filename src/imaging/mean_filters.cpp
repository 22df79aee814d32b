#include "imaging/mean_filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace vel::imaging {
namespace {

constexpr int kMaxRadius = 65535;
constexpr double kOne = 16777216.0;  // fixed-point unit of the summed terms

bool same_shape(const ImageView& a, const ImageView& b) {
    return a.valid() && b.valid() && a.width == b.width && a.height == b.height &&
           a.bpp == b.bpp && a.bpp != 8;
}

// The term each value adds to the window sum: the value, its logarithm or its reciprocal
// in fixed point; zeros add nothing to it but are counted apart.
std::array<int64_t, 256> terms(MeanKind kind) {
    std::array<int64_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        switch (kind) {
            case MeanKind::Arithmetic: t[size_t(v)] = v; break;
            case MeanKind::Geometric: t[size_t(v)] = v ? std::llround(std::log(double(v)) * kOne) : 0; break;
            case MeanKind::Harmonic: t[size_t(v)] = v ? std::llround(kOne / v) : 0; break;
        }
    }
    return t;
}

// Window sums along one row (edge values extended): sums[i] of the terms and zeros[i] of
// the zero values of channel sample i over the row's 2r + 1 pixels around it.
void row_sums(const uint8_t* row, int w, int bpp, int64_t r, const std::array<int64_t, 256>& t,
              std::vector<int64_t>& prefix, std::vector<int64_t>& zprefix, int64_t* sums,
              int64_t* zeros) {
    for (int c = 0; c < bpp; ++c) {
        prefix[0] = zprefix[0] = 0;
        for (int x = 0; x < w; ++x) {
            const uint8_t v = row[size_t(x) * bpp + c];
            prefix[size_t(x) + 1] = prefix[size_t(x)] + t[v];
            zprefix[size_t(x) + 1] = zprefix[size_t(x)] + (v == 0);
        }
        const uint8_t first = row[c], last = row[size_t(w - 1) * bpp + c];
        for (int x = 0; x < w; ++x) {
            const int64_t lo = x - r, hi = x + r;
            const int64_t left = lo < 0 ? -lo : 0, right = hi > w - 1 ? hi - (w - 1) : 0;
            const size_t a = size_t(std::max<int64_t>(lo, 0)), b = size_t(std::min<int64_t>(hi, w - 1)) + 1;
            sums[size_t(x) * bpp + c] = prefix[b] - prefix[a] + left * t[first] + right * t[last];
            zeros[size_t(x) * bpp + c] =
                zprefix[b] - zprefix[a] + left * (first == 0) + right * (last == 0);
        }
    }
}

}  // namespace

bool mean_filter(const ImageView& src, const ImageView& dst, int radius, MeanKind kind) {
    if (!same_shape(src, dst)) return false;
    const int w = src.width, h = src.height, bpp = src.bpp;
    const size_t row_len = size_t(w) * size_t(bpp);
    if (radius <= 0) {
        for (int y = 0; y < h; ++y) std::memmove(dst.row(y), src.row(y), row_len);
        return true;
    }
    const int64_t r = std::min(radius, kMaxRadius);
    std::vector<int64_t> prefix, zprefix, sums, zeros, add, zadd, sub, zsub;
    std::vector<uint8_t> out;
    try {
        prefix.resize(size_t(w) + 1);
        zprefix.resize(size_t(w) + 1);
        for (auto* v : {&sums, &zeros, &add, &zadd, &sub, &zsub}) v->resize(row_len);
        out.resize(row_len * size_t(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::array<int64_t, 256> t = terms(kind);
    auto row_at = [&](int64_t y) { return src.row(int(std::clamp<int64_t>(y, 0, h - 1))); };
    // Column sums of the row sums over rows -r .. r (clamped), then slid down a row at a time.
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(zeros.begin(), zeros.end(), 0);
    // Row k stands for every j in -r .. r that clamps to it.
    for (int64_t k = 0; k <= std::min<int64_t>(r, h - 1); ++k) {
        const int64_t lo = k == 0 ? -r : k, hi = k == h - 1 ? r : k;
        const int64_t copies = std::min(hi, r) - std::max(lo, -r) + 1;
        row_sums(row_at(k), w, bpp, r, t, prefix, zprefix, add.data(), zadd.data());
        for (size_t i = 0; i < row_len; ++i) {
            sums[i] += copies * add[i];
            zeros[i] += copies * zadd[i];
        }
    }
    const double n = double(2 * r + 1) * double(2 * r + 1);
    const int64_t count = (2 * r + 1) * (2 * r + 1);
    for (int y = 0; y < h; ++y) {
        if (y > 0) {
            row_sums(row_at(y + r), w, bpp, r, t, prefix, zprefix, add.data(), zadd.data());
            row_sums(row_at(y - r - 1), w, bpp, r, t, prefix, zprefix, sub.data(), zsub.data());
            for (size_t i = 0; i < row_len; ++i) {
                sums[i] += add[i] - sub[i];
                zeros[i] += zadd[i] - zsub[i];
            }
        }
        uint8_t* o = out.data() + size_t(y) * row_len;
        for (size_t i = 0; i < row_len; ++i) {
            double v;
            switch (kind) {
                case MeanKind::Arithmetic:
                    o[i] = uint8_t((sums[i] + count / 2) / count);
                    continue;
                case MeanKind::Geometric:
                    v = zeros[i] ? 0.0 : std::exp(double(sums[i]) / kOne / n);
                    break;
                default:
                    v = zeros[i] ? 0.0 : n * kOne / double(sums[i]);
                    break;
            }
            o[i] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
        }
    }
    for (int y = 0; y < h; ++y) std::memcpy(dst.row(y), out.data() + size_t(y) * row_len, row_len);
    return true;
}

}  // namespace vel::imaging
