/*
 * Copies the source into a private buffer, blurs from that copy into a second buffer, and only
 * then copies the result to dst, so src and dst may share memory and a failed allocation writes
 * nothing. motion_blur checks the shapes, limits samples and amount, and picks a path by mode.
 * linear shifts whole rows by one offset per sample and sums them into a float row buffer.
 * around_centre maps each pixel through a rotation or scaling about the picture's centre for each
 * sample. Both average n bilinear samples per channel, with coordinates held inside the picture,
 * and round to nearest.
 */
#include "imaging/motion_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace vel::imaging {
namespace {

// Rejects bpp 8 even when both views agree, on top of validity and equal width, height and bpp.
bool same_shape(const ImageView& a, const ImageView& b) {
    return a.valid() && b.valid() && a.width == b.width && a.height == b.height &&
           a.bpp == b.bpp && a.bpp != 8;
}

// NaN and infinities become 0 so the later std::clamp calls get a finite number; std::clamp would
// pass NaN through unchanged.
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// The linear blur: every sample is the picture shifted by one fixed offset, so each is a
// bilinear blend of four shifted rows with the same weights everywhere.
void linear(const ImageView& src, const std::vector<uint8_t>& pic, double angle, double length,
            int n, float* acc, uint8_t* out) {
    const int w = src.width, h = src.height, bpp = src.bpp;
    const size_t row_len = size_t(w) * size_t(bpp);
    // Angle is in degrees; uy is negated because y grows downward, so 90 degrees points up the
    // picture.
    const double rad = angle * M_PI / 180.0;
    const double ux = std::cos(rad), uy = -std::sin(rad);
    for (int y = 0; y < h; ++y) {
        std::fill(acc, acc + row_len, 0.0f);
        for (int k = 0; k < n; ++k) {
            // Offsets run evenly from -length/2 to +length/2; e.g. n = 3 and length 10 give t =
            // -5, 0, 5. With one sample t is 0, which copies the picture.
            const double t = n == 1 ? 0.0 : (double(k) / (n - 1) - 0.5) * length;
            const double sx = t * ux, sy = y + t * uy;
            // floor, not truncation, so negative offsets pick the column or row to their left;
            // e.g. sx = -1.25 gives ix = -2 and fx = 0.75.
            const double fx0 = std::floor(sx), fy0 = std::floor(sy);
            const float fx = float(sx - fx0), fy = float(sy - fy0);
            const int ix = int(fx0);
            // Rows are clamped to the picture, which extends the top and bottom edges.
            const int ya = std::clamp(int(fy0), 0, h - 1), yb = std::clamp(int(fy0) + 1, 0, h - 1);
            const uint8_t* ra = pic.data() + size_t(ya) * row_len;
            const uint8_t* rb = pic.data() + size_t(yb) * row_len;
            const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy,
                        w11 = fx * fy;
            // Pixels whose two columns x + ix, x + ix + 1 are both inside.
            const int lo = std::clamp(-ix, 0, w), hi = std::clamp(w - 1 - ix, lo, w);
            // Slow path for border pixels: clamps both columns for each pixel so reads stay inside
            // the row, extending the left and right edges.
            auto edge = [&](int x) {
                const int xa = std::clamp(x + ix, 0, w - 1), xb = std::clamp(x + ix + 1, 0, w - 1);
                for (int c = 0; c < bpp; ++c)
                    acc[size_t(x) * bpp + c] +=
                        w00 * ra[size_t(xa) * bpp + c] + w10 * ra[size_t(xb) * bpp + c] +
                        w01 * rb[size_t(xa) * bpp + c] + w11 * rb[size_t(xb) * bpp + c];
            };
            for (int x = 0; x < lo; ++x) edge(x);
            const ptrdiff_t off = ptrdiff_t(ix) * bpp;
            // Fast path over the interior, indexed by byte: adding bpp reaches the next column, so
            // all channels share one loop without clamping.
            for (size_t i = size_t(lo) * bpp; i < size_t(hi) * bpp; ++i)
                acc[i] += w00 * ra[ptrdiff_t(i) + off] + w10 * ra[ptrdiff_t(i) + off + bpp] +
                          w01 * rb[ptrdiff_t(i) + off] + w11 * rb[ptrdiff_t(i) + off + bpp];
            for (int x = hi; x < w; ++x) edge(x);
        }
        uint8_t* o = out + size_t(y) * row_len;
        const float scale = 1.0f / float(n);
        // Rounds the mean to nearest with +0.5 and clamps to 0..255 before the cast.
        for (size_t i = 0; i < row_len; ++i)
            o[i] = uint8_t(std::clamp(acc[i] * scale + 0.5f, 0.0f, 255.0f));
    }
}

// Radial and zoom: sample k of pixel p is at c + M_k (p - c) for a rotation or a scaling
// M_k about the centre c.
void around_centre(const ImageView& src, const std::vector<uint8_t>& pic, double amount, int n,
                   bool zoom, uint8_t* out) {
    const int w = src.width, h = src.height, bpp = src.bpp;
    const size_t row_len = size_t(w) * size_t(bpp);
    // The centre lies between pixels for even sides; e.g. w = 4 gives cx = 1.5.
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    std::vector<float> m00(static_cast<size_t>(n)), m01(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double t = n == 1 ? 0.0 : double(k) / (n - 1);
        if (zoom) {
            // Zoom scales from 1 down to 1 - amount/100, so the samples lie on the segment toward
            // the centre; e.g. amount 50 and n = 3 give scales 1, 0.75, 0.5.
            m00[size_t(k)] = float(1.0 - t * amount / 100.0);
            m01[size_t(k)] = 0;
        } else {
            // Radial rotates by angles from -amount/2 to +amount/2 degrees, so the arc is centred
            // on the pixel.
            const double a = (t - 0.5) * amount * M_PI / 180.0;
            m00[size_t(k)] = float(std::cos(a));
            m01[size_t(k)] = float(std::sin(a));
        }
    }
    const float maxx = float(w - 1), maxy = float(h - 1);
    // Sized for at most four channels per pixel.
    float acc[4];
    for (int y = 0; y < h; ++y) {
        const float dy = float(y - cy);
        uint8_t* o = out + size_t(y) * row_len;
        for (int x = 0; x < w; ++x) {
            const float dx = float(x - cx);
            for (int c = 0; c < bpp; ++c) acc[c] = 0;
            for (int k = 0; k < n; ++k) {
                const float a = m00[size_t(k)], b = m01[size_t(k)];
                // Sample positions are clamped before interpolation, so points outside the picture
                // take the values of the edge pixels.
                const float sx = std::clamp(float(cx) + a * dx - b * dy, 0.0f, maxx);
                const float sy = std::clamp(float(cy) + b * dx + a * dy, 0.0f, maxy);
                // sx and sy are non-negative here, so int() truncation equals floor; x1 and y1 are
                // clamped so the last column and row blend with themselves.
                const int x0 = int(sx), y0 = int(sy);
                const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
                const float fx = sx - float(x0), fy = sy - float(y0);
                const uint8_t* p00 = pic.data() + size_t(y0) * row_len + size_t(x0) * bpp;
                const uint8_t* p10 = pic.data() + size_t(y0) * row_len + size_t(x1) * bpp;
                const uint8_t* p01 = pic.data() + size_t(y1) * row_len + size_t(x0) * bpp;
                const uint8_t* p11 = pic.data() + size_t(y1) * row_len + size_t(x1) * bpp;
                for (int c = 0; c < bpp; ++c) {
                    const float top = p00[c] + fx * float(p10[c] - p00[c]);
                    const float bottom = p01[c] + fx * float(p11[c] - p01[c]);
                    acc[c] += top + fy * (bottom - top);
                }
            }
            for (int c = 0; c < bpp; ++c)
                o[size_t(x) * bpp + c] = uint8_t(std::clamp(acc[c] / float(n) + 0.5f, 0.0f, 255.0f));
        }
    }
}

}  // namespace

bool motion_blur(const ImageView& src, const ImageView& dst, double angle, double amount,
                 int samples, MotionMode mode) {
    // Checked before any allocation, so a mismatch returns false without touching dst.
    if (!same_shape(src, dst)) return false;
    const int w = src.width, h = src.height, bpp = src.bpp;
    const size_t row_len = size_t(w) * size_t(bpp);
    // samples outside 1..256 are pinned; e.g. 0 becomes 1 (a plain copy) and 1000 becomes 256.
    const int n = std::clamp(samples, 1, 256);
    amount = finite_or_zero(amount);
    angle = finite_or_zero(angle);
    std::vector<uint8_t> pic, out;
    std::vector<float> acc;
    try {
        pic.resize(row_len * size_t(h));
        out.resize(row_len * size_t(h));
        // Only the linear path needs the float accumulator row.
        if (mode == MotionMode::Linear) acc.resize(row_len);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Copies rows into a tightly packed buffer, dropping any row padding, so all reads come from
    // this copy even when dst is src.
    for (int y = 0; y < h; ++y) std::memcpy(pic.data() + size_t(y) * row_len, src.row(y), row_len);
    switch (mode) {
        case MotionMode::Linear:
            // fmod keeps the sign, so -450 becomes -90, which cos and sin treat the same as 270.
            linear(src, pic, std::fmod(angle, 360.0),
                   std::clamp(amount, 0.0, 4.0 * std::max(w, h)), n, acc.data(), out.data());
            break;
        case MotionMode::Radial:
            around_centre(src, pic, std::clamp(amount, 0.0, 360.0), n, false, out.data());
            break;
        case MotionMode::Zoom:
            around_centre(src, pic, std::clamp(amount, 0.0, 100.0), n, true, out.data());
            break;
        // An out-of-range mode value returns false after allocation but before anything is written
        // to dst.
        default:
            return false;
    }
    // dst is written only after the whole blur has finished.
    for (int y = 0; y < h; ++y) std::memcpy(dst.row(y), out.data() + size_t(y) * row_len, row_len);
    return true;
}

}  // namespace vel::imaging
