/*
 * Sets every byte of each covered pixel to one value, first clipping the shape to the picture.
 * Both functions fill a run of pixels per row with one memset. A shape wholly outside the picture
 * writes nothing and still returns true.
 */
#include "imaging/plane_shapes.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "imaging/ellipse_span.h"

namespace vel::imaging {

bool fill_rect(const ImageView& image, int64_t left, int64_t top, int64_t right, int64_t bottom,
               uint8_t value) {
    if (!image.valid()) return false;
    // Clipping: left = -5 and right = 3 on a picture 10 wide covers columns 0 to 2, which is 3 x
    // bpp bytes per row.
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, image.width);
    bottom = std::min<int64_t>(bottom, image.height);
    // An empty or inverted rectangle, or one lying wholly off the picture, ends here without
    // writing.
    if (right <= left || bottom <= top) return true;
    for (int64_t y = top; y < bottom; ++y)
        std::memset(image.row(static_cast<int>(y)) + left * image.bpp, value,
                    size_t(right - left) * size_t(image.bpp));
    return true;
}

bool fill_ellipse(const ImageView& image, int64_t cx, int64_t cy, int64_t rx, int64_t ry,
                  uint8_t value) {
    if (!image.valid()) return false;
    // Radii below 1 are raised to 1, so a zero or negative radius still fills its centre pixel.
    rx = std::clamp<int64_t>(rx, 1, INT32_MAX);
    ry = std::clamp<int64_t>(ry, 1, INT32_MAX);
    const int64_t top = std::max<int64_t>(0, cy - ry);
    // When cy is far off the picture, top ends up above bottom and the loop does not run.
    const int64_t bottom = std::min<int64_t>(image.height - 1, cy + ry);
    for (int64_t y = top; y <= bottom; ++y) {
        const int64_t reach = ellipse_half_width(rx, ry, y - cy);
        // A negative reach leaves this row with no pixels.
        if (reach < 0) continue;
        const int64_t l = std::max<int64_t>(0, cx - reach);
        // The span cx - reach to cx + reach is inclusive, which is why the byte count below adds
        // 1.
        const int64_t r = std::min<int64_t>(image.width - 1, cx + reach);
        if (r < l) continue;
        std::memset(image.row(static_cast<int>(y)) + l * image.bpp, value,
                    size_t(r - l + 1) * size_t(image.bpp));
    }
    return true;
}

}  // namespace vel::imaging
