/*
 * Builds the shadow as a one-byte alpha plane: the source alpha shifted by the angle's offset,
 * then blurred in place. Every output pixel is the shadow colour at that alpha, or, with
 * keep_image, the source pixel composited over it with straight alpha. out is reset at the start
 * and on each failure path, so a false return leaves it empty.
 */
#include "imaging/drop_shadow.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "imaging/blur.h"

namespace vel::imaging {

bool drop_shadow(const ImageView& src, int distance, int softness, uint32_t colour,
                 int transparency, int angle, bool keep_image, Picture& out) {
    out = Picture{};
    if (!src.valid() || src.bpp != 4) return false;
    const int w = src.width, h = src.height;
    const int dist = std::clamp(distance, 0, std::max(w, h));
    const int soft = std::clamp(softness, 0, 200);
    const double opacity = (100 - std::clamp(transparency, 0, 100)) / 100.0;
    // angle % 360 keeps the sign of angle, which cos and sin accept. Example: distance 10 at 90
    // degrees gives dx 0, dy 10.
    const double rad = double(angle % 360) * M_PI / 180.0;
    const int dx = int(std::lround(dist * std::cos(rad))), dy = int(std::lround(dist * std::sin(rad)));
    const double sigma = soft / 2.0;
    // The margin holds three standard deviations of blur spill. Example: softness 10 gives sigma 5
    // and a margin of 15.
    const int margin = soft > 0 ? int(std::ceil(3 * sigma)) : 0;
    // Only positive offsets widen the output. A negative offset moves alpha to coordinates below
    // 0, which the copy loop drops.
    const int ow = w + std::max(dx, 0) + margin, oh = h + std::max(dy, 0) + margin;
    std::vector<uint8_t> shadow;
    try {
        shadow.assign(size_t(ow) * size_t(oh), 0);
        out.pixels.assign(size_t(ow) * size_t(oh) * 4, 0);
    } catch (const std::bad_alloc&) {
        out = Picture{};
        return false;
    }
    out.width = ow;
    out.height = oh;
    out.bpp = 4;
    // The alpha, moved.
    for (int y = 0; y < h; ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= oh) continue;
        const uint8_t* s = src.row(y);
        for (int x = 0; x < w; ++x) {
            const int tx = x + dx;
            // Source alpha that lands outside the output plane is dropped.
            if (tx >= 0 && tx < ow) shadow[size_t(ty) * ow + size_t(tx)] = s[size_t(x) * 4 + 3];
        }
    }
    const ImageView plane{shadow.data(), ow, oh, 1, ow};
    // The blur runs with the same view as input and output.
    if (soft > 0 && !gaussian_blur(plane, plane, sigma)) {
        out = Picture{};
        return false;
    }
    const double cr = colour & 0xFF, cg = (colour >> 8) & 0xFF, cb = (colour >> 16) & 0xFF;
    for (int y = 0; y < oh; ++y) {
        uint8_t* o = out.pixels.data() + size_t(y) * ow * 4;
        for (int x = 0; x < ow; ++x, o += 4) {
            const double sa = shadow[size_t(y) * ow + size_t(x)] / 255.0 * opacity;
            double r = cr, g = cg, b = cb, a = sa;
            if (keep_image && x < w && y < h) {
                // The picture over the shadow (straight colours).
                const uint8_t* p = src.row(y) + size_t(x) * 4;
                const double pa = p[3] / 255.0;
                // Straight-alpha "over": the alpha is pa + sa(1 - pa), and each colour is the
                // alpha-weighted sum divided by it. When a is 0, the colour stays the shadow
                // colour at alpha 0.
                a = pa + sa * (1 - pa);
                if (a > 0) {
                    r = (p[0] * pa + cr * sa * (1 - pa)) / a;
                    g = (p[1] * pa + cg * sa * (1 - pa)) / a;
                    b = (p[2] * pa + cb * sa * (1 - pa)) / a;
                }
            }
            o[0] = uint8_t(std::lround(std::clamp(r, 0.0, 255.0)));
            o[1] = uint8_t(std::lround(std::clamp(g, 0.0, 255.0)));
            o[2] = uint8_t(std::lround(std::clamp(b, 0.0, 255.0)));
            o[3] = uint8_t(std::lround(std::clamp(a * 255, 0.0, 255.0)));
        }
    }
    return true;
}

}  // namespace vel::imaging
