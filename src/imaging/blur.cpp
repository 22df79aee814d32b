#include "imaging/blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/gaussian_recursive.h"

namespace vel::imaging {
namespace {

// Intermediate planes hold levels x 256 (8.8 fixed point) in 16 bits.
using Level = uint16_t;

bool same_shape(const ImageView& a, const ImageView& b) {
    return a.valid() && b.valid() && a.width == b.width && a.height == b.height &&
           a.bpp == b.bpp && a.bpp != 8;
}

// Rounded division (n + d / 2) / d by one multiplication: m = floor(2^64 / d) + 1 gives
// floor(n / d) exactly while n x d < 2^64, which holds for every box sum (n <= 65536 d)
// while d < 2^24; wider boxes divide.
class BoxDivider {
public:
    explicit BoxDivider(int64_t d)
        : d_(uint64_t(d)), half_(uint64_t(d) / 2),
          m_(d < (int64_t{1} << 24) ? ~uint64_t{0} / uint64_t(d) + 1 : 0) {}
    Level operator()(int64_t sum) const {
        const uint64_t n = uint64_t(sum) + half_;
        if (m_ == 0 || d_ == 1) return static_cast<Level>(n / d_);
        return static_cast<Level>((static_cast<unsigned __int128>(n) * m_) >> 64);
    }

private:
    uint64_t d_, half_, m_;
};

// One box pass of radius r along a line of n samples `step` apart (edge samples extended):
// out[i] = round(sum of in[clamp(j)] for j in i - r .. i + r, over 2r + 1). Any radius costs
// O(n): the opening sum is counted in closed form where the box reaches past the ends.
void box_line(const Level* in, ptrdiff_t in_step, Level* out, ptrdiff_t out_step, int n,
              int64_t r) {
    const BoxDivider divide(2 * r + 1);
    auto at = [&](int64_t j) { return int64_t{in[std::clamp<int64_t>(j, 0, n - 1) * in_step]}; };
    int64_t sum = (r + 1) * at(0);
    const int64_t inside = std::min<int64_t>(r, n - 1);
    for (int64_t j = 1; j <= inside; ++j) sum += at(j);
    sum += (r - inside) * at(n - 1);
    // Positions r .. n - r - 2 add and drop samples inside the line; the others clamp.
    const int64_t plain_from = std::min<int64_t>(r, n), plain_to = std::max<int64_t>(plain_from, n - r - 1);
    int64_t i = 0;
    for (; i < plain_from; ++i) {
        out[i * out_step] = divide(sum);
        sum += at(i + r + 1) - at(i - r);
    }
    if (plain_from < plain_to) {
        const Level* add = in + (plain_from + r + 1) * in_step;
        const Level* drop = in + (plain_from - r) * in_step;
        for (; i < plain_to; ++i, add += in_step, drop += in_step) {
            out[i * out_step] = divide(sum);
            sum += int64_t{*add} - int64_t{*drop};
        }
    }
    for (; i < n; ++i) {
        out[i * out_step] = divide(sum);
        sum += at(i + r + 1) - at(i - r);
    }
}

// One box pass of radius r down the columns of a plane of h rows of `len` samples, a row at
// a time (one running sum per column), with the same rounding and edge rule as box_line.
void box_rows(const Level* in, Level* out, size_t len, int h, int64_t r, std::vector<int64_t>& sums) {
    const BoxDivider divide(2 * r + 1);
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
            o[i] = divide(sums[i]);
            sums[i] += int64_t{add[i]} - int64_t{sub[i]};
        }
    }
}

}  // namespace

bool gaussian_blur(const ImageView& src, const ImageView& dst, double sigma) {
    if (!same_shape(src, dst)) return false;
    if (!(sigma > 0)) sigma = 0.1;
    return gaussian_detail::recursive_gaussian(src, dst, sigma);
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
