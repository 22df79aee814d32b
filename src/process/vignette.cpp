// "Vignette": a page-sized shape plane, blurred, weights the colour toward a fade colour
// and/or becomes the alpha.
#include <algorithm>
#include <cmath>

#include "engine/plane.h"
#include "imaging/blur.h"
#include "imaging/plane_shapes.h"
#include "process/filter_access.h"

namespace vel::process::filters {
namespace {

uint8_t byte_of(double v) {
    return static_cast<uint8_t>(std::clamp(std::trunc(v), 0.0, 255.0));
}

// max(2, trunc(v)) kept within the range the shape drawing takes.
int64_t half_size(double v) {
    return std::max<int64_t>(2, static_cast<int64_t>(std::clamp(std::trunc(v), 0.0, 1e9)));
}

}  // namespace

bool vignette(const Access& a, FilterParams& p) {
    const size_t count = size_t(a.w) * size_t(a.h);
    Plane<uint8_t> shape, blurred;
    if (!shape.allocate(count) || !blurred.allocate(count)) return false;
    const imaging::ImageView m{shape.data(), a.w, a.h, 1, a.w};
    const imaging::ImageView b{blurred.data(), a.w, a.h, 1, a.w};
    const uint8_t q3 = p.q[0], q4 = p.q[1], q5 = p.q[2], q6 = p.q[3];

    // 1. The background and the shape value.
    uint8_t value = 255;
    if (q5 != 0) {
        std::fill_n(shape.data(), count, uint8_t{0});
        if (q5 == 1) value = byte_of(p.p[5] * 255);
    } else {
        std::fill_n(shape.data(), count, byte_of(255 - p.p[5] * 255));
    }
    // 2, 3. The shape about the page centre.
    const int64_t e = half_size(a.w * p.p[4]), f = half_size(p.p[4] * a.h);
    const int64_t cx = a.w / 2, cy = a.h / 2;
    if (q6 != 0) imaging::fill_rect(m, cx - e, cy - f, cx + e, cy + f, value);
    else imaging::fill_ellipse(m, cx, cy, e, f, value);
    // 4. The soft edge. A radius of 0 still blurs, at 0.1 (which leaves the plane sharp).
    double radius = p.p[3] * 50;
    if (radius == 0) radius = 0.1;
    if (!imaging::gaussian_blur(m, b, radius)) return false;
    // 5.
    if (p.p[0] == 0) p.p[0] = 0.001;
    // 6. Weight every pixel.
    const double fr = p.p[0], fg = p.p[1], fb = p.p[2];
    for (int y = 0; y < a.h; ++y) {
        const uint8_t* weights = blurred.data() + size_t(y) * size_t(a.w);
        for (int x = 0; x < a.w; ++x) {
            double t = weights[x] / 255.0;
            if (q5 == 1) t = 1 - t;
            const uint8_t* px = a.at(x, y);
            double r = px[0] / 255.0, g = px[1] / 255.0, bl = px[2] / 255.0, al = px[3] / 255.0;
            if (q4 == 1) al = t;
            if (q3 == 1) {
                r = t * r + (1 - t) * fr;
                g = t * g + (1 - t) * fg;
                bl = t * bl + (1 - t) * fb;
            }
            a.write_doubles(x, y, r, g, bl, al);
        }
    }
    return true;
}

}  // namespace vel::process::filters
