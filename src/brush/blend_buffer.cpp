/*
 * Builds and edits the brush-sized blend buffer from the canvas or mask around a stroke point.
 * pickup_area clips the brush square to the page and gives the buffer position of its first
 * covered pixel. copy_blend_buffer mixes each covered RGBA64 pixel with the paint colour, and the
 * wrappers only choose which page-sized plane feeds it. copy_blend_buffer_mask does the same for
 * one-value mask cells. When the square is clipped, the whole S x S region is prefilled first, so
 * uncovered cells hold a defined value before the covered part is overwritten.
 */
#include "brush/blend_buffer.h"

#include <algorithm>
#include <cstring>

#include "brush/brush_planes.h"
#include "brush/tool_settings.h"
#include "engine/host_buffer.h"
#include "engine/mask_plane.h"
#include "engine/page_ops.h"

namespace vel::brush {
namespace {

// The pick-up area around a stroke point, clipped to the page, with the buffer position
// of its first pixel. x1 and y1 are inclusive.
struct PickupArea {
    int32_t x0, y0, x1, y1;
    int32_t col_offset = 0, row_offset = 0;
    bool clipped = false;
};

// The square's top-left is (x - side/2, y - side/2). For example, x=3, side=8 and page width 5
// give x0=-1 and x1=6, which become col_offset 1, x0=0 and x1=4, so buffer columns 1..5 take page
// columns 0..4.
PickupArea pickup_area(int32_t x, int32_t y, int32_t side) {
    const Page& pg = page();
    // In 64 bits: stroke points near the ends of the int range must not overflow. An
    // offset past the buffer side only happens for an area wholly outside the page.
    int64_t x0 = int64_t{x} - side / 2, y0 = int64_t{y} - side / 2;
    int64_t x1 = x0 + side - 1, y1 = y0 + side - 1;
    PickupArea a{0, 0, 0, 0};
    if (x0 < 0) {
        a.col_offset = static_cast<int32_t>(std::min<int64_t>(-x0, side));
        x0 = 0;
        a.clipped = true;
    }
    if (y0 < 0) {
        a.row_offset = static_cast<int32_t>(std::min<int64_t>(-y0, side));
        y0 = 0;
        a.clipped = true;
    }
    if (x1 > pg.width - 1) {
        x1 = pg.width - 1;
        a.clipped = true;
    }
    if (y1 > pg.height - 1) {
        y1 = pg.height - 1;
        a.clipped = true;
    }
    // These clamps keep an area lying wholly off the page empty (x0 > x1 or y0 > y1), so the
    // callers' loops never run for it.
    a.x0 = static_cast<int32_t>(std::min<int64_t>(x0, INT32_MAX));
    a.y0 = static_cast<int32_t>(std::min<int64_t>(y0, INT32_MAX));
    a.x1 = static_cast<int32_t>(std::max<int64_t>(x1, -1));
    a.y1 = static_cast<int32_t>(std::max<int64_t>(y1, -1));
    return a;
}

// A null result tells every caller that no buffer is allocated, and they return early.
uint16_t* blend_pixels() {
    LayerRecord& b = planes().blend_buffer;
    return b.has_pixels() ? b.px() : nullptr;
}

}  // namespace

void copy_blend_buffer(int32_t x, int32_t y, const uint16_t* plane, int32_t c, int32_t flag) {
    const ToolSettings& s = settings();
    uint16_t* buffer = blend_pixels();
    // The plane must be non-null and 16-byte aligned, and is read as page-sized RGBA64, four
    // 16-bit values per pixel.
    if (s.blend_strength == 0 || !plane || !engine::aligned16(plane) || !buffer) return;
    const int32_t side = usable_size();
    // Rows are brush_size pixels apart, while only the first `side` pixels of each row are
    // written.
    const size_t bstride = static_cast<size_t>(page().brush_size) * 4;
    const uint16_t* paint = s.color;
    const PickupArea a = pickup_area(x, y, side);
    const uint16_t transparent_alpha =
        static_cast<uint16_t>((flag ? (256 - int64_t{c}) % 256 : c % 256) * 256);
    if (a.clipped) {
        for (int32_t r = 0; r < side; ++r) {
            uint16_t* px = buffer + r * bstride;
            for (int32_t col = 0; col < side; ++col, px += 4) {
                if (flag) {
                    px[3] = 0xffff;
                } else {
                    px[0] = paint[0];
                    px[1] = paint[1];
                    px[2] = paint[2];
                    px[3] = static_cast<uint16_t>((c % 256) * 256);
                }
            }
        }
    }
    const uint16_t* mask = active_mask();
    const int32_t page_w = page().width;
    const int64_t k = 256 - int64_t{c};
    for (int32_t py = a.y0; py <= a.y1; ++py) {
        // The buffer row and column are offset by the part of the square clipped off the top and
        // left.
        uint16_t* out = buffer + (a.row_offset + py - a.y0) * bstride + a.col_offset * 4;
        const size_t first = static_cast<size_t>(py) * page_w + a.x0;
        const uint16_t* src = plane + first * 4;
        for (int32_t px = a.x0; px <= a.x1; ++px, src += 4, out += 4) {
            uint32_t alpha = src[3];
            if (mask) {
                const uint32_t m = mask[first + (px - a.x0)];
                // Mask values other than full are scaled by 65535/65536, so m=32768 gives 32767.
                const uint32_t mm = m == 65535 ? 65535 : (m * 65535u) >> 16;
                alpha = static_cast<uint32_t>(uint64_t{alpha} * mm / 65535);
            }
            // Source pixels whose alpha ends up 0 take the plain paint colour instead of a mix.
            if (alpha == 0) {
                out[0] = paint[0];
                out[1] = paint[1];
                out[2] = paint[2];
                out[3] = transparent_alpha;
                continue;
            }
            for (int ch = 0; ch < 3; ++ch) {
                // The canvas gets share k = 256-c and the paint gets share c. For example, src
                // 0x8000, paint 0 and c=128 give 0x4000+1 = 0x4001, and the result is capped at
                // 0xff00.
                const int64_t v = ((src[ch] * k + paint[ch] * int64_t{c}) >> 8) + 1;
                out[ch] = static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 0xff00));
            }
            // Alpha uses the same shares but with no +1 and no clamp.
            out[3] = static_cast<uint16_t>((alpha * k + paint[3] * int64_t{c}) >> 8);
        }
    }
}

void copy_blend_buffer_surface(int32_t x, int32_t y, int32_t c, int32_t flag) {
    const LayerRecord* layer = engine::current_layer();
    // The layer must cover the page, since copy_blend_buffer indexes it as page-sized.
    if (layer && covers_page(*layer)) copy_blend_buffer(x, y, layer->px(), c, flag);
}

void copy_blend_buffer_layer(int32_t n, int32_t x, int32_t y, int32_t c) {
    const LayerRecord* layer = layer_if_present(n);
    if (layer && covers_page(*layer)) copy_blend_buffer(x, y, layer->px(), c, 0);
}

void copy_blend_buffer_under_layer(int32_t x, int32_t y, int32_t c, const Plane<uint16_t>& under) {
    // The size is counted in 16-bit values, four per pixel.
    if (under.size() >= page().pixel_count() * 4) copy_blend_buffer(x, y, under.data(), c, 0);
}

void copy_blend_buffer_trace(int32_t x, int32_t y, int32_t c) {
    copy_blend_buffer_layer(kTraceSlot, x, y, c);
}

void copy_blend_buffer_mask(int32_t x, int32_t y, int32_t c) {
    const ToolSettings& s = settings();
    uint16_t* cells = blend_pixels();
    if (s.blend_strength == 0 || !cells || !mask_exists()) return;
    const int32_t side = usable_size();
    const size_t cstride = static_cast<size_t>(page().brush_size) * 4;
    const int32_t lum = (s.color[0] + s.color[1] + s.color[2]) / 3;
    // The average of the colour channels sets the fill value, so a colour averaging 0x8000 gives
    // 0x7f00, and an average below 256 gives 0xffff.
    const uint16_t v = lum < 256 ? 0xffff : static_cast<uint16_t>(0xff00 - lum);
    // The same area as the colour pick-up: limits are taken before the top-left clip.
    const PickupArea a = pickup_area(x, y, side);
    if (a.clipped) {
        for (int32_t r = 0; r < side; ++r) std::fill_n(cells + r * cstride, side, v);
    }
    for (int32_t py = a.y0; py <= a.y1; ++py) {
        // Cells are one value each, so col_offset is not multiplied by 4, although rows keep the
        // colour buffer's stride.
        uint16_t* out = cells + (a.row_offset + py - a.y0) * cstride + a.col_offset;
        const uint16_t* m = mask_row(py) + a.x0;
        for (int32_t px = a.x0; px <= a.x1; ++px) {
            // The value v gets share c and the mask gets share 256-c. With c=256 and v=0xffff,
            // w=0xffff00 reaches 0xff0000, and the cell becomes 0xff00.
            const int64_t w = int64_t{c} * v + int64_t{*m++} * (256 - int64_t{c});
            *out++ = w < 0xff0000 ? static_cast<uint16_t>((w >> 8) + 1) : 0xff00;
        }
    }
}

void clear_blend_buffer() {
    LayerRecord& b = planes().blend_buffer;
    if (!b.has_pixels()) return;
    const size_t side = static_cast<size_t>(page().brush_size);
    // Zeroes brush_size squared 16-bit values, never more than the pixel storage holds.
    std::memset(b.px(), 0, std::min(side * side, b.pixels.size()) * sizeof(uint16_t));
}

void filter_blend_buffer(int32_t kind, int32_t percent) {
    uint16_t* buffer = blend_pixels();
    if (!buffer) return;
    // Maps percent onto the 16-bit range, so 50 gives 32767.
    const int32_t t = static_cast<int32_t>(percent * 655.35);
    const int32_t side = usable_size();
    const size_t bstride = static_cast<size_t>(page().brush_size) * 4;
    for (int32_t r = 0; r < side; ++r) {
        uint16_t* px = buffer + r * bstride;
        for (int32_t c = 0; c < side; ++c, px += 4) {
            // Alpha is never touched. An unknown kind returns at the first pixel, leaving the
            // buffer unchanged.
            switch (kind) {
                case 289: {
                    const uint16_t g = static_cast<uint16_t>((px[0] + px[1] + px[2]) / 3);
                    px[0] = px[1] = px[2] = g;
                    break;
                }
                case 290:
                    for (int ch = 0; ch < 3; ++ch) px[ch] = static_cast<uint16_t>(0xffff - px[ch]);
                    break;
                case 291:
                    for (int ch = 0; ch < 3; ++ch)
                        if (px[ch] < t) px[ch] = 0;
                    break;
                case 292:
                    for (int ch = 0; ch < 3; ++ch)
                        if (px[ch] > t) px[ch] = 0xff00;
                    break;
                default:
                    return;
            }
        }
    }
}

}  // namespace vel::brush
