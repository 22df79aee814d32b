// Grey conversion, channel planes, red/blue swap, alpha fill and the free-colour search.
#include "imaging/convert.h"

#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/resample_internal.h"

namespace vel::imaging {
namespace {

bool same_size(const ImageView& a, const ImageView& b) {
    return a.width == b.width && a.height == b.height;
}

// A plane given for channel work: either skipped (null data) or a valid 1-byte picture of
// the reference size that does not overlap the reference picture.
bool plane_ok(const ImageView& plane, const ImageView& image) {
    if (!plane.data) return true;
    return plane.valid() && plane.bpp == 1 && same_size(plane, image) &&
           !detail::views_overlap(plane, image);
}

}  // namespace

bool to_grey8(const ImageView& src, const ImageView& dst) {
    if (!src.valid() || !dst.valid() || dst.bpp != 1 || !same_size(src, dst)) return false;
    if (src.bpp != 1 && src.bpp != 3 && src.bpp != 4) return false;
    if (detail::views_overlap(src, dst)) return false;
    for (int y = 0; y < src.height; ++y) {
        const uint8_t* s = src.row(y);
        uint8_t* d = dst.row(y);
        if (src.bpp == 1) {
            std::memcpy(d, s, size_t(src.width));
            continue;
        }
        for (int x = 0; x < src.width; ++x, s += src.bpp)
            d[x] = static_cast<uint8_t>((77 * s[0] + 150 * s[1] + 29 * s[2] + 128) >> 8);
    }
    return true;
}

bool split_channels(const ImageView& src, std::span<const ImageView> planes) {
    if (!src.valid() || planes.size() > size_t(src.bpp)) return false;
    for (const ImageView& p : planes)
        if (!plane_ok(p, src)) return false;
    const int bpp = src.bpp;
    for (size_t c = 0; c < planes.size(); ++c) {
        if (!planes[c].data) continue;
        for (int y = 0; y < src.height; ++y) {
            const uint8_t* s = src.row(y) + c;
            uint8_t* d = planes[c].row(y);
            for (int x = 0; x < src.width; ++x) d[x] = s[ptrdiff_t(x) * bpp];
        }
    }
    return true;
}

bool combine_channels(const ImageView& dst, std::span<const ImageView> planes) {
    if (!dst.valid() || planes.size() > size_t(dst.bpp)) return false;
    for (const ImageView& p : planes)
        if (!plane_ok(p, dst)) return false;
    const int bpp = dst.bpp;
    for (size_t c = 0; c < planes.size(); ++c) {
        if (!planes[c].data) continue;
        for (int y = 0; y < dst.height; ++y) {
            const uint8_t* s = planes[c].row(y);
            uint8_t* d = dst.row(y) + c;
            for (int x = 0; x < dst.width; ++x) d[ptrdiff_t(x) * bpp] = s[x];
        }
    }
    return true;
}

bool swap_red_blue(const ImageView& image) {
    if (!image.valid() || (image.bpp != 3 && image.bpp != 4)) return false;
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp) std::swap(p[0], p[2]);
    }
    return true;
}

bool fill_alpha(const ImageView& image, uint8_t value) {
    if (!image.valid() || image.bpp != 4) return false;
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y) + 3;
        for (int x = 0; x < image.width; ++x) p[ptrdiff_t(x) * 4] = value;
    }
    return true;
}

int32_t find_free_colour(const ImageView& image) {
    if (!image.valid() || image.bpp != 4) return kNoFreeColour;
    // One bit per colour (2 MiB). The search order (byte 2 outer, byte 1 inner, lowest free
    // byte 0) is the order of the packed value byte0 | byte1 << 8 | byte2 << 16, so the
    // answer is the lowest packed value whose bit is clear; one pass over the pixels
    // replaces a pass per (byte 2, byte 1) pair.
    std::vector<uint64_t> seen;
    try {
        seen.assign(size_t{1} << 18, 0);
    } catch (const std::bad_alloc&) {
        return kNoFreeColour;
    }
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += 4) {
            const uint32_t c = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
            seen[c >> 6] |= uint64_t{1} << (c & 63);
        }
    }
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i] != ~uint64_t{0})
            return static_cast<int32_t>((i << 6) + size_t(std::countr_one(seen[i])));
    return kNoFreeColour;
}

}  // namespace vel::imaging
