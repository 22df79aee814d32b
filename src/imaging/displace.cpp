/*
 * Warps one picture into another of the same size and bpp. push_warp first copies src into dst. It
 * then redraws only the pixels inside a disc around the end point, each sampled from src back
 * along the drag vector with a falloff that is strongest at the centre. bump_displacement moves
 * every pixel by the gradient of a one-byte map stretched over the picture. It samples either
 * bilinearly or from the nearest pixel, and uses a background colour outside. Both read src while
 * writing dst, so warp_pair refuses operands whose memory overlaps.
 */
#include "imaging/displace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vel::imaging {
namespace {

// Each picture is treated as one byte span, from the start of its first row to the end of its
// last, and the pair passes only when the spans are disjoint.
bool warp_pair(const ImageView& src, const ImageView& dst) {
    if (!src.valid() || !dst.valid() || src.width != dst.width || src.height != dst.height ||
        src.bpp != dst.bpp)
        return false;
    const size_t len = size_t(src.width) * size_t(src.bpp);
    const uint8_t* s0 = src.row(0);
    const uint8_t* s1 = src.row(src.height - 1) + len;
    const uint8_t* d0 = dst.row(0);
    const uint8_t* d1 = dst.row(dst.height - 1) + len;
    return !(s0 < d1 && d0 < s1);
}

// The bilinear sample of src at (fx, fy) into out; taps outside the picture give the
// pixel `outside` when it is set, else the nearest edge pixel.
void sample(const ImageView& src, double fx, double fy, const uint8_t* outside, uint8_t* out) {
    const int bpp = src.bpp;
    // Far outside (or not a number): settle at once, keeping the integer casts in range.
    if (!(fx > -2.0 && fx < src.width + 1.0 && fy > -2.0 && fy < src.height + 1.0)) {
        if (outside) {
            std::memcpy(out, outside, size_t(bpp));
            return;
        }
        // With no outside pixel, a far coordinate is pulled to just past the edge, where the taps
        // clamp to edge pixels; NaN becomes 0.
        fx = std::isnan(fx) ? 0 : std::clamp(fx, -1.0, double(src.width));
        fy = std::isnan(fy) ? 0 : std::clamp(fy, -1.0, double(src.height));
    }
    // Example: fx = 2.25 gives x0 = 2 and wx = 0.25, so the top value is a + 0.25 * (b - a).
    const double flx = std::floor(fx), fly = std::floor(fy);
    const int x0 = static_cast<int>(flx), y0 = static_cast<int>(fly);
    const double wx = fx - flx, wy = fy - fly;
    auto tap = [&](int x, int y) -> const uint8_t* {
        if (x < 0 || y < 0 || x >= src.width || y >= src.height) {
            if (outside) return outside;
            x = std::clamp(x, 0, src.width - 1);
            y = std::clamp(y, 0, src.height - 1);
        }
        return src.row(y) + size_t(x) * bpp;
    };
    const uint8_t* a = tap(x0, y0);
    const uint8_t* b = tap(x0 + 1, y0);
    const uint8_t* c = tap(x0, y0 + 1);
    const uint8_t* d = tap(x0 + 1, y0 + 1);
    for (int k = 0; k < bpp; ++k) {
        const double top = a[k] + wx * (b[k] - a[k]);
        const double bottom = c[k] + wx * (d[k] - c[k]);
        const double v = top + wy * (bottom - top);
        // The blend stays within the taps' range; rounding and clamping still keep the byte in
        // range.
        out[k] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    }
}

// Halves round up. This function is called only with an outside pixel set, and any position off
// the picture takes that pixel.
void nearest(const ImageView& src, double fx, double fy, const uint8_t* outside, uint8_t* out) {
    const double rx = std::floor(fx + 0.5), ry = std::floor(fy + 0.5);
    if (!(rx >= 0 && ry >= 0 && rx < src.width && ry < src.height)) {
        std::memcpy(out, outside, size_t(src.bpp));
        return;
    }
    std::memcpy(out, src.row(static_cast<int>(ry)) + size_t(rx) * src.bpp, size_t(src.bpp));
}

}  // namespace

bool push_warp(const ImageView& src, const ImageView& dst, double x1, double y1, double x2,
               double y2) {
    if (!warp_pair(src, dst)) return false;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return false;
    const size_t len = size_t(src.width) * size_t(src.bpp);
    for (int y = 0; y < src.height; ++y) std::memcpy(dst.row(y), src.row(y), len);
    const double vx = x2 - x1, vy = y2 - y1;
    const double length = std::hypot(vx, vy);
    // A zero-length drag leaves dst as an exact copy.
    if (length == 0) return true;
    // The disc's radius is twice the drag length, but at least 4; a drag of 3 gives radius 6.
    const double radius = std::max(4.0, 2 * length);
    // Only the disc around (x2, y2) moves.
    const int top = static_cast<int>(std::max(0.0, std::floor(y2 - radius)));
    const int bottom = static_cast<int>(std::min(double(src.height - 1), std::ceil(y2 + radius)));
    const int left = static_cast<int>(std::max(0.0, std::floor(x2 - radius)));
    const int right = static_cast<int>(std::min(double(src.width - 1), std::ceil(x2 + radius)));
    for (int y = top; y <= bottom; ++y) {
        uint8_t* o = dst.row(y);
        for (int x = left; x <= right; ++x) {
            const double dx = x - x2, dy = y - y2;
            const double t2 = (dx * dx + dy * dy) / (radius * radius);
            if (t2 >= 1) continue;
            // f falls from 1 at the centre to 0 at the rim, so the centre pixel samples src at
            // (x1, y1): the content under the start point appears at the end point.
            const double f = (1 - t2) * (1 - t2);
            sample(src, x - f * vx, y - f * vy, nullptr, o + size_t(x) * src.bpp);
        }
    }
    return true;
}

bool bump_displacement(const ImageView& src, const ImageView& dst, const ImageView& map,
                       double amount, uint32_t background, bool bilinear) {
    if (!warp_pair(src, dst) || !map.valid() || map.bpp != 1) return false;
    if (!std::isfinite(amount)) return false;
    uint8_t outside[8] = {};
    // background is unpacked low byte first as channel 0; only bpp bytes are ever read.
    for (int k = 0; k < 4; ++k) outside[k] = static_cast<uint8_t>(background >> (8 * k));
    const int w = src.width, h = src.height;
    // Map reads clamp to the nearest map pixel, so the gradient at the map's edges uses repeated
    // samples.
    auto g = [&](int mx, int my) -> int {
        mx = std::clamp(mx, 0, map.width - 1);
        my = std::clamp(my, 0, map.height - 1);
        return map.row(my)[mx];
    };
    // The central difference lies in -255..255, so each axis moves by at most amount pixels.
    const double k = amount / 255.0;
    for (int y = 0; y < h; ++y) {
        // Picture coordinates are scaled onto the map; with a 100-wide map and a 400-wide picture,
        // x = 250 reads map column 62.
        const int my = static_cast<int>(int64_t{y} * map.height / h);
        uint8_t* o = dst.row(y);
        for (int x = 0; x < w; ++x) {
            const int mx = static_cast<int>(int64_t{x} * map.width / w);
            const double fx = x + k * (g(mx + 1, my) - g(mx - 1, my));
            const double fy = y + k * (g(mx, my + 1) - g(mx, my - 1));
            uint8_t* px = o + size_t(x) * src.bpp;
            if (bilinear) sample(src, fx, fy, outside, px);
            else nearest(src, fx, fy, outside, px);
        }
    }
    return true;
}

}  // namespace vel::imaging
