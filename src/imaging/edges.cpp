/*
 * Two effects built on a shared Sobel helper over float planes. emboss_shade copies the height
 * plane to floats, turns each pixel's gradient into a surface normal, and scales the source colour
 * by the light it receives. canny_edges smooths a float copy with a separable Gaussian, takes
 * Sobel magnitudes and quantised directions, keeps local maxima against thresholds relative to the
 * peak, grows strong edges through weak ones, and only then writes 255 or 0. Both work from their
 * own buffers and report allocation failure as false.
 */
#include "imaging/edges.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/blur.h"
#include "imaging/effect_params.h"

namespace vel::imaging {
namespace {

using params::clamp_param;
using params::clamp_byte;

// Sobel gradient of a packed plane at (x, y), edges extended.
void sobel(const float* p, int w, int h, int x, int y, float& gx, float& gy) {
    // Neighbour indices are clamped, so border pixels see repeated edge values. On a plane one
    // pixel wide, xm == xp and gx is 0.
    const int xm = std::max(x - 1, 0), xp = std::min(x + 1, w - 1);
    const int ym = std::max(y - 1, 0), yp = std::min(y + 1, h - 1);
    auto at = [&](int xx, int yy) { return p[static_cast<size_t>(yy) * w + xx]; };
    gx = (at(xp, ym) + 2 * at(xp, y) + at(xp, yp)) - (at(xm, ym) + 2 * at(xm, y) + at(xm, yp));
    gy = (at(xm, yp) + 2 * at(x, yp) + at(xp, yp)) - (at(xm, ym) + 2 * at(x, ym) + at(xp, ym));
}

}  // namespace

bool emboss_shade(const ImageView& height, double azimuth, double elevation, int depth,
                  const ImageView& src, const ImageView& dst) {
    if (!height.valid() || height.bpp != 1 || !src.valid() || !dst.valid() ||
        (src.bpp != 3 && src.bpp != 4) || src.bpp != dst.bpp || src.width != dst.width ||
        src.height != dst.height || height.width != src.width || height.height != src.height)
        return false;
    // A self-comparison is false only for NaN. NaN or an implausibly large azimuth falls back to
    // 0.
    if (!(azimuth == azimuth) || std::abs(azimuth) > 1e6) azimuth = 0;
    // The lower limit keeps lz above zero for the division below.
    elevation = clamp_param(elevation, 0.01, 1.5707963267948966);
    depth = std::clamp(depth, 0, 1000);
    const int w = src.width, h = src.height;
    try {
        std::vector<float> plane(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) plane[static_cast<size_t>(y) * w + x] = height.row(y)[x];
        const double lx = std::cos(elevation) * std::cos(azimuth);
        const double ly = std::cos(elevation) * std::sin(azimuth);
        const double lz = std::sin(elevation);
        // Example: depth 255 on a ramp rising one grey level per pixel gives gx = 8 and nx = -1, a
        // 45-degree slope.
        const double k = depth / 8.0 / 255.0;  // Sobel spans 4 x 255 per unit step x 2
        std::vector<uint8_t> row(static_cast<size_t>(w) * src.bpp);
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = src.row(y);
            for (int x = 0; x < w; ++x) {
                float gx = 0, gy = 0;
                sobel(plane.data(), w, h, x, y, gx, gy);
                // Surface normal of z = k x height with y pointing up (rows grow downward).
                const double nx = -gx * k, ny = gy * k, nz = 1.0;
                // The cosine between the unit light vector and the normalised normal.
                const double dot = (nx * lx + ny * ly + nz * lz) / std::sqrt(nx * nx + ny * ny + 1.0);
                // Dividing by lz makes a flat normal (0, 0, 1) give exactly 1. Slopes toward the
                // light exceed 1 (clamped by clamp_byte), and surfaces facing away give 0.
                const double factor = std::max(0.0, dot) / lz;
                const uint8_t* sp = s + static_cast<size_t>(x) * src.bpp;
                uint8_t* d = &row[static_cast<size_t>(x) * src.bpp];
                // Depth 0 copies the colour bytes unchanged.
                for (int c = 0; c < 3; ++c) d[c] = depth ? clamp_byte(sp[c] * factor) : sp[c];
                if (src.bpp == 4) d[3] = sp[3];
            }
            // Each row is assembled in a separate buffer and copied only once the whole row is
            // computed.
            std::memcpy(dst.row(y), row.data(), row.size());
        }
        // The relief is read from the float copy and each colour row before its own write,
        // so dst may be src.
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool canny_edges(const ImageView& src, const ImageView& dst, double sigma, double low_ratio,
                 double high) {
    if (!src.valid() || !dst.valid() || src.bpp != 1 || dst.bpp != 1 ||
        src.width != dst.width || src.height != dst.height)
        return false;
    // Out-of-range or NaN parameters are pulled into their limits rather than rejected.
    sigma = clamp_param(sigma, 0.1, 50);
    low_ratio = clamp_param(low_ratio, 0, 1);
    high = clamp_param(high, 0, 1);
    const int w = src.width, h = src.height;
    const size_t n = static_cast<size_t>(w) * h;
    try {
        // 1. Gaussian smoothing, in floating point so that weak gradients survive.
        std::vector<float> smooth(n), tmp(n);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) tmp[static_cast<size_t>(y) * w + x] = src.row(y)[x];
        // The kernel covers three standard deviations, at least one tap each side. Example: sigma
        // 1.4 gives rad 5 and 11 taps.
        const int rad = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
        std::vector<float> kernel(static_cast<size_t>(2 * rad + 1));
        double ksum = 0;
        for (int i = -rad; i <= rad; ++i)
            ksum += kernel[static_cast<size_t>(i + rad)] =
                static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma)));
        // The weights are normalised to sum 1, so a flat area keeps its level.
        for (float& k : kernel) k = static_cast<float>(k / ksum);
        // Horizontal pass from tmp into smooth, then vertical pass back into tmp, both clamping at
        // the borders. After the passes, tmp holds the smoothed plane.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float acc = 0;
                for (int i = -rad; i <= rad; ++i)
                    acc += kernel[static_cast<size_t>(i + rad)] *
                           tmp[static_cast<size_t>(y) * w + std::clamp(x + i, 0, w - 1)];
                smooth[static_cast<size_t>(y) * w + x] = acc;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float acc = 0;
                for (int i = -rad; i <= rad; ++i)
                    acc += kernel[static_cast<size_t>(i + rad)] *
                           smooth[static_cast<size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
                tmp[static_cast<size_t>(y) * w + x] = acc;
            }
        // 2. Sobel gradients: magnitude and direction quantised to 0, 45, 90, 135 degrees.
        std::vector<float> mag(n);
        std::vector<uint8_t> dir(n);
        float peak = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float gx = 0, gy = 0;
                sobel(tmp.data(), w, h, x, y, gx, gy);
                const size_t i = static_cast<size_t>(y) * w + x;
                mag[i] = std::hypot(gx, gy);
                peak = std::max(peak, mag[i]);
                // Opposite gradients mark the same edge, so the angle is folded into 0..180.
                // Adding 22.5 and dividing by 45 picks the nearest 45-degree bin, and % 4 maps 180
                // back to 0. Example: 100 gives bin 2 and 170 gives bin 0.
                double a = std::atan2(gy, gx) * 180.0 / 3.141592653589793;
                if (a < 0) a += 180.0;
                dir[i] = static_cast<uint8_t>(static_cast<int>((a + 22.5) / 45.0) % 4);
            }
        std::vector<uint8_t> mark(n, 0);  // 0 none, 1 weak, 2 strong
        std::vector<size_t> stack;
        // Gradients below this are rounding noise of the smoothing, not edges.
        constexpr float kNoise = 1e-3f;
        // A peak at or below kNoise means a flat plane; nothing is marked and the output is all 0.
        if (peak > kNoise) {
            // Example: peak 400, high 0.5 and low_ratio 0.4 give hi 200 and lo 80. With high 0, hi
            // sits at kNoise, so every local maximum above it is strong.
            const float hi = std::max(kNoise, static_cast<float>(high * peak));
            const float lo = std::max(kNoise, static_cast<float>(low_ratio * hi));
            // 3. Non-maximum suppression: a pixel survives when its magnitude is not below
            // its two neighbours along the gradient (the later one strictly, so a plateau of
            // two equal maxima keeps one pixel).
            static constexpr int kDx[4] = {1, 1, 0, -1}, kDy[4] = {0, 1, 1, 1};
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const size_t i = static_cast<size_t>(y) * w + x;
                    const float m = mag[i];
                    if (m < lo) continue;
                    const int d = dir[i];
                    const int ax = x + kDx[d], ay = y + kDy[d];
                    const int bx = x - kDx[d], by = y - kDy[d];
                    // Neighbours outside the plane count as magnitude 0.
                    const float ma = (ax >= 0 && ax < w && ay >= 0 && ay < h)
                                         ? mag[static_cast<size_t>(ay) * w + ax] : 0.f;
                    const float mb = (bx >= 0 && bx < w && by >= 0 && by < h)
                                         ? mag[static_cast<size_t>(by) * w + bx] : 0.f;
                    if (m < mb || m <= ma) continue;
                    mark[i] = m >= hi ? 2 : 1;
                    // Strong pixels seed the hysteresis stack.
                    if (mark[i] == 2) stack.push_back(i);
                }
            // 4. Hysteresis: weak pixels connected to strong ones become edges.
            while (!stack.empty()) {
                const size_t i = stack.back();
                stack.pop_back();
                const int x = static_cast<int>(i % static_cast<size_t>(w));
                const int y = static_cast<int>(i / static_cast<size_t>(w));
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                        const size_t j = static_cast<size_t>(yy) * w + xx;
                        if (mark[j] == 1) {
                            mark[j] = 2;
                            stack.push_back(j);
                        }
                    }
            }
        }
        for (int y = 0; y < h; ++y) {
            uint8_t* d = dst.row(y);
            // Only pixels marked strong after hysteresis become edges; weak pixels not reached
            // stay 0. All reads finish before this loop, so dst may share memory with src.
            for (int x = 0; x < w; ++x) d[x] = mark[static_cast<size_t>(y) * w + x] == 2 ? 255 : 0;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace vel::imaging
