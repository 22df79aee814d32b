// Free rotation by any angle, with nearest, bilinear or bicubic sampling.
#include "imaging/rotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "imaging/resample_internal.h"

namespace vel::imaging {
namespace {

// Sine and cosine, exact for whole quarter turns so that 90-degree rotations map pixel
// centres exactly onto pixel centres.
void sin_cos(double radians, double* s, double* c) {
    const double quarters = radians / (std::numbers::pi / 2.0);
    const double nearest = std::round(quarters);
    if (std::fabs(quarters - nearest) < 1e-12) {
        const int q = static_cast<int>(std::fmod(std::fmod(nearest, 4.0) + 4.0, 4.0));
        static constexpr double kSin[4] = {0, 1, 0, -1};
        static constexpr double kCos[4] = {1, 0, -1, 0};
        *s = kSin[q];
        *c = kCos[q];
        return;
    }
    *s = std::sin(radians);
    *c = std::cos(radians);
}

// Catmull-Rom weights for the four samples around a fraction t (0 <= t < 1).
void cubic_weights(double t, double w[4]) {
    const double t2 = t * t, t3 = t2 * t;
    w[0] = 0.5 * (-t3 + 2.0 * t2 - t);
    w[1] = 0.5 * (3.0 * t3 - 5.0 * t2 + 2.0);
    w[2] = 0.5 * (-3.0 * t3 + 4.0 * t2 + t);
    w[3] = 0.5 * (t3 - t2);
}

struct Sampler {
    const ImageView& src;
    uint8_t background[8];

    const uint8_t* pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= src.width || y >= src.height) return background;
        return src.row(y) + ptrdiff_t(x) * src.bpp;
    }
};

// Bilinear rotation for N-byte pixels. Source position of destination pixel x in row y is
// (bx + x ax, by + x ay); positions are rounded to 1/256 pixel and the four neighbours
// weighed in 1/65536, so the weights are integers summing exactly to one.
template <int N>
void rotate_bilinear(const Sampler& sampler, const ImageView& dst, double ax, double ay,
                     double row_x, double row_y, double step_x, double step_y) {
    const ImageView& src = sampler.src;
    const int w = src.width, h = src.height;
    for (int y = 0; y < dst.height; ++y) {
        uint8_t* d = dst.row(y);
        const double bx = row_x + y * step_x, by = row_y + y * step_y;
        for (int x = 0; x < dst.width; ++x, d += N) {
            const double sx = bx + x * ax, sy = by + x * ay;
            // Also false for NaN; keeps the integer conversion below in range.
            if (!(sx > -1.0 && sy > -1.0 && sx < w && sy < h)) {
                std::memcpy(d, sampler.background, N);
                continue;
            }
            // sx, sy > -1, so with 512 added the values are positive and truncation is
            // the floor: round to the nearest 1/256 without calling floor.
            const auto qx = static_cast<int64_t>(sx * 256.0 + 512.5) - 512;
            const auto qy = static_cast<int64_t>(sy * 256.0 + 512.5) - 512;
            const int x0 = static_cast<int>(qx >> 8), y0 = static_cast<int>(qy >> 8);
            const int wx = static_cast<int>(qx & 255), wy = static_cast<int>(qy & 255);
            const uint8_t *p00, *p10, *p01, *p11;
            if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h) {
                p00 = src.row(y0) + ptrdiff_t(x0) * N;
                p10 = p00 + N;
                p01 = p00 + src.stride;
                p11 = p01 + N;
            } else {
                p00 = sampler.pixel(x0, y0);
                p10 = sampler.pixel(x0 + 1, y0);
                p01 = sampler.pixel(x0, y0 + 1);
                p11 = sampler.pixel(x0 + 1, y0 + 1);
            }
            for (int c = 0; c < N; ++c) {
                const int top = p00[c] * (256 - wx) + p10[c] * wx;
                const int bottom = p01[c] * (256 - wx) + p11[c] * wx;
                d[c] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
            }
        }
    }
}

}  // namespace

bool rotated_size(int width, int height, double radians, int* out_width, int* out_height,
                  int max_side) {
    if (width <= 0 || height <= 0 || !out_width || !out_height || !std::isfinite(radians))
        return false;
    double s, c;
    sin_cos(radians, &s, &c);
    // A hair of tolerance so that rounding noise does not add a whole pixel.
    const double w = std::ceil(std::fabs(width * c) + std::fabs(height * s) - 1e-9);
    const double h = std::ceil(std::fabs(width * s) + std::fabs(height * c) - 1e-9);
    if (w < 1.0 || h < 1.0 || w > max_side || h > max_side) return false;
    *out_width = static_cast<int>(w);
    *out_height = static_cast<int>(h);
    return true;
}

bool rotate_image(const ImageView& src, const ImageView& dst, double radians, RotateQuality quality,
                  uint32_t background, double scale) {
    if (!src.valid() || !dst.valid() || src.bpp != dst.bpp) return false;
    if (detail::views_overlap(src, dst)) return false;
    if (!std::isfinite(radians) || !std::isfinite(scale) || !(scale > 0.0)) return false;
    if (quality != RotateQuality::Nearest && quality != RotateQuality::Bilinear &&
        quality != RotateQuality::Bicubic)
        return false;
    const int bpp = src.bpp;
    Sampler sampler{src, {}};
    for (int i = 0; i < 8; ++i) sampler.background[i] = uint8_t(background >> (8 * (i % 4)));

    double sn, cs;
    sin_cos(radians, &sn, &cs);
    // Destination offset (dx, dy) from its centre comes from the source offset
    //   (dx cos - dy sin, dx sin + dy cos) / scale
    // from the source centre: the inverse of a turn that is counter-clockwise on screen.
    const double inv = 1.0 / scale;
    const double scx = src.width / 2.0, scy = src.height / 2.0;
    const double dcx = dst.width / 2.0, dcy = dst.height / 2.0;
    if (quality == RotateQuality::Bilinear) {
        // The same mapping written as a start per row plus a step per column.
        const double ax = cs * inv, ay = sn * inv;
        const double row_x = (0.5 - dcx) * ax - (0.5 - dcy) * sn * inv + scx - 0.5;
        const double row_y = (0.5 - dcx) * ay + (0.5 - dcy) * cs * inv + scy - 0.5;
        const double step_x = -sn * inv, step_y = cs * inv;
        switch (bpp) {
            case 1:
                rotate_bilinear<1>(sampler, dst, ax, ay, row_x, row_y, step_x, step_y);
                break;
            case 3:
                rotate_bilinear<3>(sampler, dst, ax, ay, row_x, row_y, step_x, step_y);
                break;
            case 4:
                rotate_bilinear<4>(sampler, dst, ax, ay, row_x, row_y, step_x, step_y);
                break;
            default:
                rotate_bilinear<8>(sampler, dst, ax, ay, row_x, row_y, step_x, step_y);
                break;
        }
        return true;
    }
    for (int y = 0; y < dst.height; ++y) {
        uint8_t* d = dst.row(y);
        const double dy = y + 0.5 - dcy;
        for (int x = 0; x < dst.width; ++x, d += bpp) {
            const double dx = x + 0.5 - dcx;
            // Source position in pixel-index coordinates (pixel centres at integers).
            const double sx = (dx * cs - dy * sn) * inv + scx - 0.5;
            const double sy = (dx * sn + dy * cs) * inv + scy - 0.5;
            if (quality == RotateQuality::Nearest) {
                const double rx = std::floor(sx + 0.5), ry = std::floor(sy + 0.5);
                const bool inside = rx >= 0 && ry >= 0 && rx < src.width && ry < src.height;
                std::memcpy(d, inside ? sampler.pixel(int(rx), int(ry)) : sampler.background,
                            size_t(bpp));
                continue;
            }
            const double fx0 = std::floor(sx), fy0 = std::floor(sy);
            if (fx0 < -3.0 || fy0 < -3.0 || fx0 > src.width + 2.0 || fy0 > src.height + 2.0) {
                std::memcpy(d, sampler.background, size_t(bpp));
                continue;
            }
            const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
            const double tx = sx - fx0, ty = sy - fy0;
            double wxs[4], wys[4];
            cubic_weights(tx, wxs);
            cubic_weights(ty, wys);
            double acc[8] = {};
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const uint8_t* p = sampler.pixel(x0 - 1 + i, y0 - 1 + j);
                    const double w = wxs[i] * wys[j];
                    for (int c = 0; c < bpp; ++c) acc[c] += w * p[c];
                }
            for (int c = 0; c < bpp; ++c)
                d[c] = static_cast<uint8_t>(std::clamp(std::lround(acc[c]), 0L, 255L));
        }
    }
    return true;
}

}  // namespace vel::imaging
