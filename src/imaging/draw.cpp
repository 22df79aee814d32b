// Rectangles, anti-aliased ellipses and gradient fills on plain image operands.
#include "imaging/draw.h"

#include <algorithm>
#include <cmath>

#include "imaging/pixel_blend.h"

namespace vel::imaging {
namespace {

// Only valid views whose pixels are not 8 bytes wide are drawn on. put_pixel writes one grey byte
// for bpp 1, three colour bytes otherwise, and a fourth byte only when bpp is 4.
bool drawable(const ImageView& image) {
    return image.valid() && image.bpp != 8;
}

// A pixel index for a coordinate, clamped into [lo, hi] before the conversion so that
// any finite or infinite double is safe.
int clamp_index(double v, int lo, int hi) {
    // The double is converted only after it has been bounded, so an out-of-range value never
    // reaches the cast. Example: clamp_index(-3.7, 0, 9) gives 0, and clamp_index(5.9, 0, 9) gives
    // 5 by truncation, which is why callers floor or ceil first.
    if (!(v > lo)) return lo;  // also NaN
    if (v >= hi) return hi;
    return static_cast<int>(v);
}

using detail::blend_over;

// Pixels are replaced, not blended. On 3-byte pixels the alpha byte rgba[3] is ignored, and on
// 1-byte pixels only `grey` is used.
inline void put_pixel(uint8_t* p, int bpp, const uint8_t rgba[4], uint8_t grey) {
    if (bpp == 1) {
        p[0] = grey;
    } else {
        p[0] = rgba[0];
        p[1] = rgba[1];
        p[2] = rgba[2];
        if (bpp == 4) p[3] = rgba[3];
    }
}

// The colour at position p (percent) of a gradient: RGBA bytes.
void colour_at(double p, const GradientStop* stops, const double* pos, int count,
               uint8_t out[4]) {
    auto take = [&](const GradientStop& s) {
        out[0] = s.red;
        out[1] = s.green;
        out[2] = s.blue;
        out[3] = s.alpha;
    };
    // Positions at or before the first stop take it unchanged. With a single stop the loop never
    // runs and the final take gives the same stop.
    if (p <= pos[0]) {
        take(stops[0]);
        return;
    }
    for (int i = 0; i + 1 < count; ++i) {
        // The first stop whose position lies beyond p bounds the segment. If p is also at or
        // before that segment's left stop (positions out of order), that stop is taken flat, which
        // makes the hard edge.
        if (p < pos[i + 1]) {
            if (p <= pos[i]) {
                take(stops[i]);
                return;
            }
            // Here pos[i] < p < pos[i + 1], so the divisor is positive and f lies in (0, 1).
            // Example: stops at 0 and 100 with red 0 and 255, and p = 40, give f = 0.4 and red
            // 102.
            const double f = (p - pos[i]) / (pos[i + 1] - pos[i]);
            const GradientStop& a = stops[i];
            const GradientStop& b = stops[i + 1];
            // u + (v - u) f lies between u and v, so adding 0.5 and truncating rounds to
            // nearest.
            auto mix = [f](int u, int v) { return static_cast<uint8_t>(u + (v - u) * f + 0.5); };
            out[0] = mix(a.red, b.red);
            out[1] = mix(a.green, b.green);
            out[2] = mix(a.blue, b.blue);
            out[3] = mix(a.alpha, b.alpha);
            return;
        }
    }
    // p at or past the last position takes the last stop.
    take(stops[count - 1]);
}

bool gradient_arguments_ok(const ImageView& image, const GradientStop* stops,
                           const double* positions, int count) {
    // count >= 1 guarantees that stops[0] and stops[count - 1] exist. Finite positions keep every
    // comparison in colour_at ordered.
    if (!drawable(image) || !stops || !positions || count < 1) return false;
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(positions[i])) return false;
    return true;
}

// Fills every pixel from the percent position that `position(x, y)` gives.
template <class Position>
void fill_gradient(const ImageView& image, const GradientStop* stops, const double* positions,
                   int count, Position position) {
    uint8_t c[4];
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp) {
            // The clamp to 0..100 happens here, so colour_at only ever sees that range.
            const double at = std::clamp(position(x, y), 0.0, 100.0);
            colour_at(at, stops, positions, count, c);
            // 1-byte pictures get the grey level of the mixed colour; for other sizes the grey
            // argument is unused.
            put_pixel(p, image.bpp, c, image.bpp == 1 ? grey_of(c[0], c[1], c[2]) : 0);
        }
    }
}

}  // namespace

uint8_t grey_of(int red, int green, int blue) {
    // The integer weights sum to 1000 and +500 rounds to nearest, so the result never exceeds 255.
    // Example: pure red 255 gives (76245 + 500) / 1000 = 76.
    return static_cast<uint8_t>((red * 299 + green * 587 + blue * 114 + 500) / 1000);
}

bool fill_rect(const ImageView& image, int left, int top, int right, int bottom,
               uint32_t colour) {
    if (!drawable(image)) return false;
    // Clipping intersects the rectangle with the picture. An inverted, empty or off-picture
    // rectangle leaves x0 >= x1 or y0 >= y1, so the loops do nothing and the call still succeeds.
    const int x0 = std::max(left, 0), x1 = std::min(right, image.width);
    const int y0 = std::max(top, 0), y1 = std::min(bottom, image.height);
    const uint8_t rgba[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                             static_cast<uint8_t>(colour >> 16),
                             static_cast<uint8_t>(colour >> 24)};
    const uint8_t grey = grey_of(rgba[0], rgba[1], rgba[2]);
    for (int y = y0; y < y1; ++y) {
        // Widening to ptrdiff_t before multiplying keeps x0 * bpp from overflowing int on very
        // wide rows.
        uint8_t* p = image.row(y) + static_cast<ptrdiff_t>(x0) * image.bpp;
        for (int x = x0; x < x1; ++x, p += image.bpp) put_pixel(p, image.bpp, rgba, grey);
    }
    return true;
}

bool fill_ellipse(const ImageView& image, double cx, double cy, double rx, double ry,
                  uint32_t colour_bgra, double opacity) {
    if (!drawable(image) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) ||
        !std::isfinite(ry) || !(rx > 0) || !(ry > 0))
        return false;
    if (!(opacity > 0)) return true;  // also NaN: nothing to draw
    opacity = std::min(opacity, 1.0);
    const int blue = colour_bgra & 0xff, green = (colour_bgra >> 8) & 0xff;
    const int red = (colour_bgra >> 16) & 0xff, alpha = (colour_bgra >> 24) & 0xff;
    const uint8_t grey = grey_of(red, green, blue);
    // strength is on the 0..255 scale. Below 0.5, even a fully covered pixel would round to weight
    // 0. Example: alpha 200 at opacity 0.25 gives 50.
    const double strength = alpha * opacity;  // weight of a fully covered pixel
    if (strength < 0.5) return true;

    constexpr int kSub = 16;  // sub-rows per pixel row
    // Pixel y spans [y - 0.5, y + 0.5), so floor(v + 0.5) is the row containing v. Example: cy 10,
    // ry 3 gives rows 7..13. The lower bound -1 for y_last empties the loop when the ellipse lies
    // wholly above the picture.
    const int y_first = clamp_index(std::floor(cy - ry + 0.5), 0, image.height - 1);
    const int y_last = clamp_index(std::floor(cy + ry + 0.5), -1, image.height - 1);
    double a[kSub], b[kSub];
    for (int y = y_first; y <= y_last; ++y) {
        // The ellipse's span on each sub-row of this pixel row.
        double lo = HUGE_VAL, hi = -HUGE_VAL, inner_lo = -HUGE_VAL, inner_hi = HUGE_VAL;
        bool any = false, all = true;
        for (int s = 0; s < kSub; ++s) {
            // dy is the centre of sub-row s in normalised ellipse units; dy * dy >= 1 means the
            // sub-row misses the ellipse.
            const double dy = (y - 0.5 + (s + 0.5) / kSub - cy) / ry;
            if (dy * dy >= 1.0) {
                a[s] = 0;
                b[s] = 0;  // empty span
                all = false;
                continue;
            }
            const double hw = rx * std::sqrt(1.0 - dy * dy);
            a[s] = cx - hw;
            b[s] = cx + hw;
            lo = std::min(lo, a[s]);
            hi = std::max(hi, b[s]);
            // lo/hi are the union of all sub-row spans (the columns to visit), and
            // inner_lo/inner_hi their intersection.
            inner_lo = std::max(inner_lo, a[s]);
            inner_hi = std::min(inner_hi, b[s]);
            any = true;
        }
        if (!any) continue;
        // Columns whose pixel lies inside every sub-row's span are fully covered.
        int full_first = 1, full_last = 0;
        if (all) {
            // A pixel is fully covered when [x - 0.5, x + 0.5] lies inside the intersection, that
            // is inner_lo + 0.5 <= x <= inner_hi - 0.5. If any sub-row is empty, full_first 1 >
            // full_last 0 makes every column partial.
            full_first = clamp_index(std::ceil(inner_lo + 0.5), 0, image.width);
            full_last = clamp_index(std::floor(inner_hi - 0.5), -1, image.width - 1);
        }
        const int x_first = clamp_index(std::floor(lo + 0.5), 0, image.width - 1);
        const int x_last = clamp_index(std::floor(hi + 0.5), -1, image.width - 1);
        uint8_t* row = image.row(y);
        for (int x = x_first; x <= x_last; ++x) {
            double cover = 1.0;
            if (x < full_first || x > full_last) {
                double sum = 0;
                for (int s = 0; s < kSub; ++s) {
                    // The exact length of the sub-row span within the pixel's column. Summed over
                    // the 16 sub-rows and divided by 16, it gives the pixel's covered area share.
                    const double overlap = std::min(b[s], x + 0.5) - std::max(a[s], x - 0.5);
                    if (overlap > 0) sum += overlap;
                }
                cover = sum / kSub;
            } else if (full_last > x) {
                // The whole fully covered run at once.
                const int k = static_cast<int>(strength + 0.5);
                uint8_t* p = row + static_cast<ptrdiff_t>(x) * image.bpp;
                for (; x <= full_last; ++x, p += image.bpp)
                    blend_over(p, image.bpp, red, green, blue, grey, k);
                // x has stepped to full_last + 1; undoing one step lets the for loop's ++x
                // continue from there.
                --x;
                continue;
            }
            const int k = static_cast<int>(cover * strength + 0.5);
            // Pixels whose rounded weight is 0 are left untouched.
            if (k <= 0) continue;
            blend_over(row + static_cast<ptrdiff_t>(x) * image.bpp, image.bpp, red, green, blue,
                        grey, std::min(k, 255));
        }
    }
    return true;
}

bool gradient_linear(const ImageView& image, double x1, double y1, double x2, double y2,
                     const GradientStop* stops, const double* positions, int count) {
    if (!gradient_arguments_ok(image, stops, positions, count) || !std::isfinite(x1) ||
        !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return false;
    const double dx = x2 - x1, dy = y2 - y1;
    const double len2 = dx * dx + dy * dy;
    if (!(len2 > 0) || !std::isfinite(len2)) {
        // A zero-length or overflowing line gives every pixel position 100.
        fill_gradient(image, stops, positions, count, [](int, int) { return 100.0; });
        return true;
    }
    // Dividing by the squared length, not the length, turns the dot product into the projection as
    // a share of the line. Example: line (0,0) to (10,0) gives ux = 10, so pixel x = 4 sits at 40.
    const double ux = dx / len2 * 100.0, uy = dy / len2 * 100.0;
    fill_gradient(image, stops, positions, count,
                  [=](int x, int y) { return (x - x1) * ux + (y - y1) * uy; });
    return true;
}

bool gradient_radial(const ImageView& image, double radius, double cx, double cy,
                     const GradientStop* stops, const double* positions, int count) {
    if (!gradient_arguments_ok(image, stops, positions, count) || !std::isfinite(radius) ||
        !std::isfinite(cx) || !std::isfinite(cy))
        return false;
    if (!(radius > 0)) {
        fill_gradient(image, stops, positions, count, [](int, int) { return 100.0; });
        return true;
    }
    // Example: radius 50 puts a pixel 25 pixels from the centre at position 50.
    const double scale = 100.0 / radius;
    fill_gradient(image, stops, positions, count, [=](int x, int y) {
        const double ex = x - cx, ey = y - cy;
        return std::sqrt(ex * ex + ey * ey) * scale;
    });
    return true;
}

}  // namespace vel::imaging
