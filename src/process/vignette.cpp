// "Vignette": a page-sized shape plane, blurred, weights the colour toward a fade colour
// and/or becomes the alpha.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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
    // 6. Weight every pixel: each channel is read as a double, mixed and written back as
    // trunc(255 x value). A byte read and written unchanged comes back as itself, so only
    // the mixed channels change, and each depends on the blurred weight byte and at most its
    // own byte: tables of the same double expressions make every pixel a few lookups.
    if (q3 != 1 && q4 != 1) return true;
    auto weight = [&](int wb) {
        const double t = wb / 255.0;
        return q5 == 1 ? 1 - t : t;
    };
    uint8_t alpha_of[256];
    for (int wb = 0; wb < 256; ++wb) alpha_of[wb] = Access::unit_byte(weight(wb));
    std::vector<uint8_t> colour_of;  // [channel][weight byte][channel byte]
    if (q3 == 1) {
        colour_of.resize(size_t{3} * 256 * 256);
        const double fade[3] = {p.p[0], p.p[1], p.p[2]};
        for (int c = 0; c < 3; ++c)
            for (int wb = 0; wb < 256; ++wb) {
                const double t = weight(wb);
                uint8_t* row = colour_of.data() + (size_t(c) * 256 + size_t(wb)) * 256;
                for (int v = 0; v < 256; ++v) row[v] = Access::unit_byte(t * (v / 255.0) + (1 - t) * fade[c]);
            }
    }
    for (int y = 0; y < a.h; ++y) {
        const uint8_t* weights = blurred.data() + size_t(y) * size_t(a.w);
        const uint8_t* in = a.at(0, y);
        uint8_t* out = a.out_at(0, y);
        for (int x = 0; x < a.w; ++x, in += 4, out += 4) {
            const size_t wb = weights[x];
            uint8_t px[4] = {in[0], in[1], in[2], in[3]};
            if (q3 == 1)
                for (int c = 0; c < 3; ++c) px[c] = colour_of[(size_t(c) * 256 + wb) * 256 + px[c]];
            if (q4 == 1) px[3] = alpha_of[wb];
            std::memcpy(out, px, 4);
        }
    }
    return true;
}

}  // namespace vel::process::filters
