// The warp pipeline's transforms, its sampling, and the four-corner warp.
#include "imaging/warp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/resample_internal.h"

namespace vel::imaging {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x, y;
};

// A hash of a lattice point, for the marble turbulence and the random transform.
inline uint32_t hash3(int64_t x, int64_t y, uint32_t seed) {
    // Mixes the lattice point and seed by multiplying each coordinate by its own odd constant and
    // xoring, then scrambles with xor-shifts and a multiply, keeping the upper 32 bits, so
    // neighbouring points get unrelated values.
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                 static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^ (uint64_t{seed} << 17);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<uint32_t>(h >> 32);
}
// Maps a 32-bit value into [0, 1); for example 2^31 gives 0.5, and no value reaches 1.
inline double unit(uint32_t v) { return v * (1.0 / 4294967296.0); }

// A coordinate brought into a range where its floor converts to an integer safely; such
// positions are far outside any picture either way.
inline double tame(double v) { return std::clamp(v, -1e15, 1e15); }

// Smooth value noise in 0..1 with a lattice of one unit.
double value_noise(double x, double y, uint32_t seed) {
    // The floor picks the lattice cell; callers pass tamed coordinates so the conversion to
    // int64_t stays in range.
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
    double tx = x - fx, ty = y - fy;
    // Smoothstep weights (tx 0.25 becomes 0.15625) flatten the blend at lattice points, so the
    // noise has no creases along cell borders.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double v00 = unit(hash3(ix, iy, seed)), v10 = unit(hash3(ix + 1, iy, seed));
    const double v01 = unit(hash3(ix, iy + 1, seed)), v11 = unit(hash3(ix + 1, iy + 1, seed));
    // Bilinear blend of the four corner values, which keeps the result inside 0..1.
    return (v00 + (v10 - v00) * tx) * (1 - ty) + (v01 + (v11 - v01) * tx) * ty;
}

// Turbulence: four octaves of value noise, 0..1.
double turbulence(double x, double y, uint32_t seed) {
    // Each octave doubles the frequency, halves the weight and shifts the seed; dividing by the
    // weight total (1.875 for four octaves) keeps the sum inside 0..1.
    double sum = 0, scale = 1, total = 0;
    for (int octave = 0; octave < 4; ++octave) {
        sum += value_noise(x * scale, y * scale, seed + octave) / scale;
        total += 1 / scale;
        scale *= 2;
    }
    return sum / total;
}

// Sawtooth folded into a triangle: f 0 gives -1, 0.25 gives 0, 0.5 gives 1 and 0.75 gives 0 again.
double triangle(double t) {  // period 1, -1 .. 1
    const double f = t - std::floor(t);
    return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
}

// Where destination position p takes its colour from under transform t on a w x h picture.
Point inverse(const Transform& t, Point p, int w, int h) {
    // Every centred transform measures its centre offset from the middle of the picture.
    const double cx = w / 2.0, cy = h / 2.0;
    switch (t.kind) {
        // Inside the ellipse, normalised distance q reads from distance 2 asin(q) / pi; q 0.5
        // reads from about 0.333, so the middle is magnified. The edge maps onto itself, and q 0
        // is returned as is to avoid dividing by zero.
        case TransformKind::Elliptical: {
            const double rx = t.a, ry = t.b;
            if (rx <= 0 || ry <= 0) return p;
            const double ox = cx + t.c, oy = cy + t.d;
            const double nx = (p.x - ox) / rx, ny = (p.y - oy) / ry;
            const double q = std::sqrt(nx * nx + ny * ny);
            if (q >= 1 || q == 0) return p;
            const double f = std::asin(q) / (q * kPi / 2);
            return {ox + nx * f * rx, oy + ny * f * ry};
        }
        // Source distance is r times f. At q 0.6, f is 0.2 / 0.36, about 0.556; at q 1, f is 1, so
        // the lens border joins the untouched outside. Below 1e-6 the limit 0.5 replaces the
        // formula, which cancels to 0 / 0.
        case TransformKind::Lens: {
            const double r0 = t.a;
            if (r0 <= 0) return p;
            const double ox = cx + t.b, oy = cy + t.c;
            const double dx = p.x - ox, dy = p.y - oy;
            const double q = std::sqrt(dx * dx + dy * dy) / r0;
            if (q >= 1) return p;
            const double f = q < 1e-6 ? 0.5 : (1 - std::sqrt(1 - q * q)) / (q * q);
            return {ox + dx * f, oy + dy * f};
        }
        // The period is 16 pixels times t.a, at least 0.16. Two turbulence fields with different
        // seeds bend the sine phases; t.b and t.c are the x and y amplitudes, and the phase also
        // advances one cycle every four periods.
        case TransformKind::Marble: {
            const double period = 16 * std::max(0.01, t.a);
            const double n1 = turbulence(tame(p.x / period), tame(p.y / period), 11);
            const double n2 = turbulence(tame(p.x / period), tame(p.y / period), 29);
            return {p.x + t.b * std::sin(2 * kPi * (p.y / (4 * period) + 2 * n1)),
                    p.y + t.c * std::sin(2 * kPi * (p.x / (4 * period) + 2 * n2))};
        }
        // t.b of plus or minus 100 gives an exponent of plus or minus 0.9; with 0.9 and r / r0
        // 0.5, f is about 1.87, so a pixel reads from farther out. f is 1 at r0, and r 0 is
        // skipped because the power would be infinite.
        case TransformKind::Pinch: {
            const double r0 = t.a;
            if (r0 <= 0) return p;
            const double amount = std::clamp(t.b, -100.0, 100.0) / 100.0 * 0.9;
            const double ox = cx + t.c, oy = cy + t.d;
            const double dx = p.x - ox, dy = p.y - oy;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r >= r0 || r == 0) return p;
            const double f = std::pow(r / r0, -amount);  // > 1 pinches, < 1 bulges
            return {ox + dx * f, oy + dy * f};
        }
        // The radial shift has amplitude t.c and fades linearly to nothing at r0; t.d and t.e
        // offset the centre.
        case TransformKind::Ripple: {
            const double r0 = t.a, wavelength = std::max(1.0, t.b);
            if (r0 <= 0) return p;
            const double ox = cx + t.d, oy = cy + t.e;
            const double dx = p.x - ox, dy = p.y - oy;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r >= r0 || r == 0) return p;
            const double shift = t.c * std::sin(2 * kPi * r / wavelength) * (1 - r / r0);
            const double f = (r + shift) / r;
            return {ox + dx * f, oy + dy * f};
        }
        // Spin fades t.b degrees by (1 - q)^2 toward r0. SpinWave instead uses sin(pi t.c q)(1 -
        // q), with t.c setting the half-waves across the radius, and takes its centre from t.d and
        // t.e rather than t.c and t.d.
        case TransformKind::Spin:
        case TransformKind::SpinWave: {
            const double r0 = t.a;
            if (r0 <= 0) return p;
            const bool wave = t.kind == TransformKind::SpinWave;
            const double ox = cx + (wave ? t.d : t.c), oy = cy + (wave ? t.e : t.d);
            const double dx = p.x - ox, dy = p.y - oy;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r >= r0) return p;
            const double q = r / r0;
            double turn = t.b * kPi / 180;
            turn *= wave ? std::sin(kPi * std::max(0.0, t.c) * q) * (1 - q) : (1 - q) * (1 - q);
            // The picture turns by `turn`, so the colour comes from the position turned back.
            const double c = std::cos(-turn), s = std::sin(-turn);
            return {ox + dx * c - dy * s, oy + dx * s + dy * c};
        }
        // Amplitude t.a, wavelength t.b (at least 1); x is displaced by a sine of y and y by a
        // sine of x.
        case TransformKind::Wave: {
            const double wavelength = std::max(1.0, t.b);
            return {p.x + t.a * std::sin(2 * kPi * p.y / wavelength),
                    p.y + t.a * std::sin(2 * kPi * p.x / wavelength)};
        }
        case TransformKind::ZigZag: {
            const double period = std::max(1.0, t.b);
            return {p.x + t.a * triangle(p.y / period), p.y + t.a * triangle(p.x / period)};
        }
        // Destination p shows source p - (a, b), so the picture moves by (a, b).
        case TransformKind::Offset:
            return {p.x - t.a, p.y - t.b};
        // Source distance r - a sin(pi r / half_diagonal) equals r at the centre and at the half
        // diagonal, so the edge stays continuous. For example, half_diagonal 100, a 10 and r 50
        // read from 40 (f 0.8); max keeps the source from crossing the centre.
        case TransformKind::Wow: {
            const double half_diagonal = std::sqrt(cx * cx + cy * cy);
            if (half_diagonal == 0) return p;
            const double dx = p.x - cx, dy = p.y - cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r == 0 || r >= half_diagonal) return p;
            const double source = r - t.a * std::sin(kPi * r / half_diagonal);
            const double f = std::max(0.0, source) / r;
            return {cx + dx * f, cy + dy * f};
        }
        // Each whole-pixel cell gets two hashed offsets rounded to whole pixels within plus or
        // minus reach. Swapped arguments and the complemented seed make the y offset differ from
        // the x offset.
        case TransformKind::Random: {
            const double reach = std::max(0.0, t.a);
            if (reach == 0) return p;
            const auto seed = static_cast<uint32_t>(static_cast<int64_t>(tame(t.b)));
            const auto ix = static_cast<int64_t>(std::floor(tame(p.x)));
            const auto iy = static_cast<int64_t>(std::floor(tame(p.y)));
            const uint32_t hx = hash3(ix, iy, seed), hy = hash3(iy, ix, ~seed);
            return {p.x + std::round((unit(hx) * 2 - 1) * reach),
                    p.y + std::round((unit(hy) * 2 - 1) * reach)};
        }
    }
    return p;
}

// The source index for position i along an axis of n pixels under the edge rule, or -1 for
// the background.
inline int64_t place(int64_t i, int n, WarpEdge edge) {
    // Wrap uses a double modulo so negatives wrap upward: i -1 with n 5 gives 4.
    if (i >= 0 && i < n) return i;
    switch (edge) {
        case WarpEdge::Wrap:
            return ((i % n) + n) % n;
        case WarpEdge::Clamp:
            return i < 0 ? 0 : n - 1;
        case WarpEdge::Background:
            break;
    }
    return -1;
}

// Reads source pixels through the edge rule. bg holds the background in 8 bytes so any pixel size
// up to 8 can be read from it. src is held by reference, so the view must outlive the sampler.
struct Sampler {
    const ImageView& src;
    WarpEdge edge;
    uint8_t bg[8];

    const uint8_t* pixel(int64_t x, int64_t y) const {
        const int64_t px = place(x, src.width, edge), py = place(y, src.height, edge);
        if (px < 0 || py < 0) return bg;
        return src.row(static_cast<int>(py)) + px * src.bpp;
    }

    void sample(Point p, WarpSampling mode, uint8_t* out) const {
        const int bpp = src.bpp;
        // Far outside every picture a position is simply outside; keep it in range.
        const double limit = 4.0 * (src.width + src.height) + 8;
        // A non-finite position reads a point far outside: background, the nearest corner under
        // Clamp, or the bottom-right pixel under Wrap, since -1 - 4w wraps to w - 1.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            std::memcpy(out, pixel(-1 - 4LL * src.width, -1 - 4LL * src.height), size_t(bpp));
            return;
        }
        p.x = std::clamp(p.x, -limit, limit);
        p.y = std::clamp(p.y, -limit, limit);
        // floor(x + 0.5) rounds halves upward, also for negative positions.
        if (mode == WarpSampling::Nearest) {
            std::memcpy(out,
                        pixel(static_cast<int64_t>(std::floor(p.x + 0.5)),
                              static_cast<int64_t>(std::floor(p.y + 0.5))),
                        size_t(bpp));
            return;
        }
        const double fx = std::floor(p.x), fy = std::floor(p.y);
        const auto ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
        const double tx = p.x - fx, ty = p.y - fy;
        // Weights are convex, so the blend stays within 0..255 and needs no clamp.
        if (mode == WarpSampling::Bilinear) {
            const uint8_t* p00 = pixel(ix, iy);
            const uint8_t* p10 = pixel(ix + 1, iy);
            const uint8_t* p01 = pixel(ix, iy + 1);
            const uint8_t* p11 = pixel(ix + 1, iy + 1);
            for (int c = 0; c < bpp; ++c) {
                const double top = p00[c] + (p10[c] - p00[c]) * tx;
                const double bottom = p01[c] + (p11[c] - p01[c]) * tx;
                out[c] = static_cast<uint8_t>(top + (bottom - top) * ty + 0.5);
            }
            return;
        }
        // Bicubic reads the 4 x 4 block from ix - 1 to ix + 2. The weights sum to 1 but can be
        // negative, so overshoot is clamped. The accumulators hold 8 channels, matching bg.
        double wx[4], wy[4];
        catmull_rom(tx, wx);
        catmull_rom(ty, wy);
        double acc[8] = {};
        for (int j = 0; j < 4; ++j) {
            double row[8] = {};
            for (int i = 0; i < 4; ++i) {
                const uint8_t* q = pixel(ix - 1 + i, iy - 1 + j);
                for (int c = 0; c < bpp; ++c) row[c] += q[c] * wx[i];
            }
            for (int c = 0; c < bpp; ++c) acc[c] += row[c] * wy[j];
        }
        for (int c = 0; c < bpp; ++c)
            out[c] = static_cast<uint8_t>(std::clamp(acc[c] + 0.5, 0.0, 255.0));
    }

    // At t 0 the weights are 0, 1, 0, 0, giving the pixel itself. At t 0.5 they are -0.0625,
    // 0.5625, 0.5625, -0.0625.
    static void catmull_rom(double t, double w[4]) {
        const double t2 = t * t, t3 = t2 * t;
        w[0] = -0.5 * t3 + t2 - 0.5 * t;
        w[1] = 1.5 * t3 - 2.5 * t2 + 1;
        w[2] = -1.5 * t3 + 2 * t2 + 0.5 * t;
        w[3] = 0.5 * t3 - 0.5 * t2;
    }
};

// Every parameter is checked, including those the kind does not read.
bool finite(const Transform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) &&
           std::isfinite(t.d) && std::isfinite(t.e);
}

// The 3 x 3 perspective matrix (m[8] = 1) taking the four points `a` to the four points `b`;
// false when the points make no quadrilateral.
bool perspective(const double a[8], const double b[8], double m[9]) {
    // Each point pair gives two rows of u = (m0 x + m1 y + m2) / (m6 x + m7 y + 1), rearranged
    // into one 8 x 9 augmented system for m0..m7.
    double rows[8][9];
    for (int i = 0; i < 4; ++i) {
        const double x = a[2 * i], y = a[2 * i + 1], u = b[2 * i], v = b[2 * i + 1];
        const double r0[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        const double r1[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
        std::memcpy(rows[2 * i], r0, sizeof r0);
        std::memcpy(rows[2 * i + 1], r1, sizeof r1);
    }
    // Gauss-Jordan with partial pivoting. A pivot under 1e-9 means the system is singular, as with
    // repeated corners or three corners on one line.
    for (int col = 0; col < 8; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 8; ++r)
            if (std::fabs(rows[r][col]) > std::fabs(rows[pivot][col])) pivot = r;
        if (std::fabs(rows[pivot][col]) < 1e-9) return false;
        if (pivot != col)
            for (int k = 0; k < 9; ++k) std::swap(rows[pivot][k], rows[col][k]);
        for (int r = 0; r < 8; ++r) {
            if (r == col) continue;
            const double f = rows[r][col] / rows[col][col];
            for (int k = col; k < 9; ++k) rows[r][k] -= f * rows[col][k];
        }
    }
    // After full elimination each row holds only its diagonal, so each unknown is the right-hand
    // side over it.
    for (int i = 0; i < 8; ++i) m[i] = rows[i][8] / rows[i][i];
    m[8] = 1;
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(m[i])) return false;
    return true;
}

}  // namespace

WarpSampling warp_sampling_from_mode(int32_t mode) noexcept {
    // Mode 1 and any unknown value give bilinear.
    if (mode == 0) return WarpSampling::Nearest;
    if (mode == 2) return WarpSampling::Bicubic;
    return WarpSampling::Bilinear;
}

void WarpPipeline::add(const Transform& t, WarpEdge edge) {
    // One edge rule serves the whole pipeline; the last add sets it.
    transforms_.push_back(t);
    edge_ = edge;
}

bool WarpPipeline::process(const ImageView& src, const ImageView& dst, WarpSampling sampling,
                           uint32_t background) const {
    if (!src.valid() || !dst.valid() || src.bpp != dst.bpp || src.width != dst.width ||
        src.height != dst.height || detail::views_overlap(src, dst) || transforms_.empty())
        return false;
    for (const Transform& t : transforms_)
        if (!finite(t)) return false;
    Sampler sampler{src, edge_, {}};
    // Byte i takes byte i mod 4 of background, lowest first, repeated to fill all eight.
    for (int i = 0; i < 8; ++i) sampler.bg[i] = static_cast<uint8_t>(background >> (8 * (i % 4)));
    const int w = src.width, h = src.height;
    for (int y = 0; y < h; ++y) {
        uint8_t* out = dst.row(y);
        for (int x = 0; x < w; ++x, out += dst.bpp) {
            Point p{double(x), double(y)};
            // Transforms run backwards from the last added, so for the list A, B the picture shows
            // A applied, then B. Each sees the full picture size for its centre.
            for (size_t k = transforms_.size(); k-- > 0;) p = inverse(transforms_[k], p, w, h);
            sampler.sample(p, sampling, out);
        }
    }
    return true;
}

bool polygon_warp(const ImageView& src, const ImageView& dst, const double from[8],
                  const double to[8]) {
    if (!src.valid() || !dst.valid() || src.bpp != dst.bpp || detail::views_overlap(src, dst))
        return false;
    for (int i = 0; i < 8; ++i)
        if (!std::isfinite(from[i]) || !std::isfinite(to[i])) return false;
    double m[9];
    // The matrix is solved from `to` to `from`, so each destination pixel finds its source
    // directly; pixels outside the quadrilateral are left as they were.
    if (!perspective(to, from, m)) return false;  // destination -> source
    // Rows of dst the quadrilateral touches, and per row the even-odd spans inside it.
    double top = to[1], bottom = to[1];
    for (int i = 1; i < 4; ++i) {
        top = std::min(top, to[2 * i + 1]);
        bottom = std::max(bottom, to[2 * i + 1]);
    }
    // Corners far outside dst are clamped before conversion, which changes no pixel.
    const auto to_row = [&](double v) {
        return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(dst.height)));
    };
    const auto to_col = [&](double v) {
        return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(dst.width)));
    };
    // Only rows whose integer y lies within the corners' vertical extent are visited.
    const int y0 = std::max(0, to_row(std::ceil(top)));
    const int y1 = std::min(dst.height - 1, to_row(std::floor(bottom)));
    Sampler sampler{src, WarpEdge::Clamp, {}};
    for (int y = y0; y <= y1; ++y) {
        // Rows through a corner or along a top or bottom edge are cut just inside, so that
        // the quadrilateral's own border rows are drawn.
        double yc = y;
        // For example, with top 3.0, row 3 is tested at 3.0000001, so the two edges leaving the
        // top corner both cross it.
        if (yc < top + 1e-7) yc = top + 1e-7;
        if (yc > bottom - 1e-7) yc = bottom - 1e-7;
        double xs[4];
        int n = 0;
        for (int i = 0; i < 4; ++i) {
            const double ax = to[2 * i], ay = to[2 * i + 1];
            const double bx = to[(2 * i + 2) % 8], by = to[(2 * i + 3) % 8];
            // The half-open test counts a shared corner once; horizontal edges never match. The
            // crossing x comes from interpolation along the edge.
            if ((ay <= yc && by > yc) || (by <= yc && ay > yc))
                xs[n++] = ax + (yc - ay) * (bx - ax) / (by - ay);
        }
        for (int i = 1; i < n; ++i)  // at most four crossings: insertion sort
            for (int k = i; k > 0 && xs[k - 1] > xs[k]; --k) std::swap(xs[k - 1], xs[k]);
        // Crossings pair up into even-odd spans; a concave or self-crossing quadrilateral can give
        // two spans on one row.
        for (int k = 0; k + 1 < n; k += 2) {
            const int xa = std::max(0, to_col(std::ceil(xs[k])));
            const int xb = std::min(dst.width - 1, to_col(std::floor(xs[k + 1])));
            uint8_t* out = dst.row(y) + ptrdiff_t(xa) * dst.bpp;
            for (int x = xa; x <= xb; ++x, out += dst.bpp) {
                const double z = m[6] * x + m[7] * y + m[8];
                // A zero denominator leaves the pixel unchanged.
                if (z == 0) continue;
                const Point p{(m[0] * x + m[1] * y + m[2]) / z, (m[3] * x + m[4] * y + m[5]) / z};
                sampler.sample(p, WarpSampling::Bilinear, out);
            }
        }
    }
    return true;
}

}  // namespace vel::imaging
