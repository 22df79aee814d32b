/*
 * Two in-place clean-ups for pictures of 3- or 4-byte pixels. despeckle takes a 3 x 3 median per
 * selected channel. It reads only from a ring of three padded copies of original rows, so medians
 * already written into the picture never feed later ones, and that ring is its only allocation.
 * deinterlace needs no buffer: it writes rows of one parity and reads only rows of the other,
 * which it leaves unchanged.
 */
#include "imaging/cleanup.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/channels.h"

namespace vel::imaging {
namespace {

bool rgb_view(const ImageView& v) { return v.valid() && (v.bpp == 3 || v.bpp == 4); }

inline void order(uint8_t& a, uint8_t& b) {
    const uint8_t lo = std::min(a, b), hi = std::max(a, b);
    a = lo;
    b = hi;
}

// The median of nine values by a fixed exchange network (19 exchanges).
inline uint8_t median9(uint8_t p[9]) {
    // The network makes only p[4] certain to be the median and reorders p, so callers pass a
    // scratch array; for the values 1 to 9 in any order it returns 5.
    order(p[1], p[2]); order(p[4], p[5]); order(p[7], p[8]);
    order(p[0], p[1]); order(p[3], p[4]); order(p[6], p[7]);
    order(p[1], p[2]); order(p[4], p[5]); order(p[7], p[8]);
    order(p[0], p[3]); order(p[5], p[8]); order(p[4], p[7]);
    order(p[3], p[6]); order(p[1], p[4]); order(p[2], p[5]);
    order(p[4], p[7]); order(p[4], p[2]); order(p[6], p[4]);
    order(p[4], p[2]);
    return p[4];
}

// Copies row y into a buffer of width + 2 pixels with the end pixels repeated outward.
void copy_padded(const ImageView& image, int y, uint8_t* out) {
    const size_t bpp = static_cast<size_t>(image.bpp);
    const size_t len = static_cast<size_t>(image.width) * bpp;
    const uint8_t* row = image.row(y);
    // The first pixel is written twice, as left padding and at the row's start: width 2 at 3 bytes
    // gives 12 bytes holding pixel 0, pixel 0, pixel 1, pixel 1.
    std::memcpy(out, row, bpp);
    std::memcpy(out + bpp, row, len);
    std::memcpy(out + bpp + len, row + len - bpp, bpp);
}

}  // namespace

bool despeckle(const ImageView& image, int channels) {
    if (!rgb_view(image)) return false;
    channels = colour_if_none(channels);
    const int w = image.width, h = image.height, bpp = image.bpp;
    const size_t padded = (static_cast<size_t>(w) + 2) * static_cast<size_t>(bpp);
    std::vector<uint8_t> rows;
    try {
        rows.resize(padded * 3);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Three original rows around the current one: above, at, below.
    uint8_t* ring[3] = {rows.data(), rows.data() + padded, rows.data() + 2 * padded};
    // Row 0 also stands in as the row above itself, so the top edge repeats outward like the
    // sides.
    copy_padded(image, 0, ring[1]);
    std::memcpy(ring[0], ring[1], padded);
    bool sel[4] = {};
    for (int c = 0; c < 4; ++c) sel[c] = channel_selected(channels, c, bpp);
    for (int y = 0; y < h; ++y) {
        if (y + 1 < h)
            copy_padded(image, y + 1, ring[2]);
        else
            std::memcpy(ring[2], ring[1], padded);
        // Row y - 1 of the picture already holds medians; its original survives only in ring[0].
        uint8_t* out = image.row(y);
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < bpp; ++c) {
                if (!sel[c]) continue;
                uint8_t v[9];
                int k = 0;
                for (const uint8_t* r : ring)
                    for (int dx = 0; dx < 3; ++dx) v[k++] = r[static_cast<size_t>(x + dx) * bpp + c];
                out[static_cast<size_t>(x) * bpp + c] = median9(v);
            }
        }
        std::rotate(ring, ring + 1, ring + 3);
    }
    return true;
}

bool deinterlace(const ImageView& image, int mode) {
    if (!rgb_view(image)) return false;
    const int h = image.height;
    if (h < 2) return true;
    const size_t len = static_cast<size_t>(image.width) * static_cast<size_t>(image.bpp);
    const bool blend = (mode & 4) != 0;
    // Rows of the other parity are never written, so each rebuilt row reads original neighbours
    // whatever the order.
    for (int y = (mode & 2) ? 0 : 1; y < h; y += 2) {
        const uint8_t* above = y > 0 ? image.row(y - 1) : nullptr;
        const uint8_t* below = y + 1 < h ? image.row(y + 1) : nullptr;
        uint8_t* out = image.row(y);
        if (!above || !below || !blend) {
            std::memcpy(out, above ? above : below, len);
            continue;
        }
        for (size_t i = 0; i < len; ++i)
            out[i] = static_cast<uint8_t>((above[i] + below[i] + 1) >> 1);
    }
    return true;
}

}  // namespace vel::imaging
