/*
 * Pixelates a picture in place: squares of cell x cell pixels from the top-left corner, cut short
 * at the right and bottom edges, each take per channel, alpha included, the rounded mean of their
 * own pixels.
 */
#include "imaging/mosaic.h"

#include <algorithm>
#include <cstdint>

namespace vel::imaging {

bool mosaic(const ImageView& image, int cell) {
    if (!image.valid() || image.bpp == 8) return false;
    const int w = image.width, h = image.height, bpp = image.bpp;
    if (cell <= 1) return true;
    for (int y0 = 0; y0 < h; y0 += cell) {
        const int y1 = int(std::min<int64_t>(int64_t(y0) + cell, h));
        for (int x0 = 0; x0 < w; x0 += cell) {
            const int x1 = int(std::min<int64_t>(int64_t(x0) + cell, w));
            uint64_t sum[4] = {};
            for (int y = y0; y < y1; ++y) {
                const uint8_t* p = image.row(y) + size_t(x0) * bpp;
                for (int x = x0; x < x1; ++x, p += bpp)
                    for (int c = 0; c < bpp; ++c) sum[c] += p[c];
            }
            const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
            uint8_t mean[4];
            // Rounded to nearest: a 2 x 1 edge square holding 10 and 11 sums to 21, and (21 + 1) /
            // 2 gives 11.
            for (int c = 0; c < bpp; ++c) mean[c] = uint8_t((sum[c] + n / 2) / n);
            for (int y = y0; y < y1; ++y) {
                uint8_t* p = image.row(y) + size_t(x0) * bpp;
                for (int x = x0; x < x1; ++x, p += bpp)
                    for (int c = 0; c < bpp; ++c) p[c] = mean[c];
            }
        }
    }
    return true;
}

}  // namespace vel::imaging
