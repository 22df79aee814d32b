/*
 * Composites RGBA64 layer planes (four 16-bit channels per pixel) onto one another and into caller
 * buffers. merge_pixels is the core: it walks a rectangle row by row through merge_row and spreads
 * rows over worker bands when the planes cannot interfere and the area is large. The layer
 * operations find page-sized layers with page_layer, clip caller rectangles to the page with
 * clip_to_page, and take a layer-mask plane from the slot above through layer_mask_for before
 * calling merge_pixels. merge_rect builds a full composite: it zeroes the destination, copies the
 * visible background, then merges each visible layer from slot 2 upward. Loading a picture weights
 * it, clears the layer through the mask, then merges the widened picture with merge_rgba32.
 */
#include "compose/merge.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "compose/alpha_weight.h"
#include "compose/blend.h"
#include "compose/merge_kernel.h"
#include "engine/host_buffer.h"
#include "engine/page_ops.h"
#include "engine/paint_layer_plane.h"
#include "engine/strength.h"
#include "engine/transfer.h"
#include "engine/mask_plane.h"
#include "engine/workers.h"

namespace vel::compose {
namespace {

// A page rectangle after clipping, with the offset of its first pixel inside the
// caller's rectangle.
struct Clipped {
    int x = 0, y = 0, width = 0, height = 0;
    int skip_x = 0, skip_y = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

Clipped clip_to_page(int x, int y, int width, int height) {
    const Page& pg = page();
    Clipped c;
    // 64-bit arithmetic keeps x + width from overflowing int. Example: x = -10, width = 30 on a
    // 100-wide page gives left 0, right 20, so width 20 and skip_x 10.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, pg.width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, pg.height);
    // The default Clipped has zero width and height, so empty() reports true for rectangles that
    // miss the page.
    if (right <= left || bottom <= top) return c;
    c.x = static_cast<int>(left);
    c.y = static_cast<int>(top);
    c.width = static_cast<int>(right - left);
    c.height = static_cast<int>(bottom - top);
    c.skip_x = static_cast<int>(left - x);
    c.skip_y = static_cast<int>(top - y);
    return c;
}

// A layer that page-sized operations may walk with the page stride, or nullptr.
LayerRecord* page_layer(int n) {
    LayerRecord* layer = layer_if_present(n);
    return (layer && covers_page(*layer)) ? layer : nullptr;
}

// Merges the clipped page rectangle of layer n into dst, a buffer of rows `dst_width`
// pixels long whose first pixel is the rectangle's (0, 0).
void merge_clipped(const LayerRecord& layer, int n, const Clipped& c, uint16_t* dst,
                   int dst_width) {
    const LayerRecord* mask = layer_mask_for(n);
    // The source is read at page coordinates (c.x, c.y) with the page stride, while the
    // destination starts at (skip_x, skip_y) with a stride of dst_width pixels of four channels
    // each.
    merge_pixels(layer.px(), c.x, c.y, c.width, c.height, page().stride,
                 mask ? mask->px() : nullptr, dst, c.skip_x, c.skip_y, dst_width * 4, layer.mode,
                 mask ? kLayerMask : 0, layer.opacity, false);
}

// The masked clear of a load: with the mask enabled, open pixels become (0, 0, 0, 0),
// partly open pixels fade their colour by the mask value and become opaque, protected
// pixels stay; without the mask every pixel becomes (0, 0, 0, 0).
void clear_layer_through_mask(LayerRecord& layer) {
    const Page& pg = page();
    const uint16_t* mask = active_mask();
    for (int row = 0; row < pg.height; ++row) {
        uint16_t* d = layer.at(0, row);
        if (!mask) {
            // Eight bytes per pixel: four 16-bit channels, all set to zero.
            std::memset(d, 0, static_cast<size_t>(pg.width) * 8);
            continue;
        }
        // The mask plane holds one 16-bit value per pixel, so its rows are page-width values long,
        // not four times that.
        const uint16_t* m = mask + static_cast<size_t>(row) * static_cast<size_t>(pg.width);
        for (int col = 0; col < pg.width; ++col, d += 4) {
            const uint32_t l = m[col];
            if (l == 65535) {
                std::memset(d, 0, 8);
            } else if (l != 0) {
                for (int ch = 0; ch < 3; ++ch) d[ch] = engine::strength_blend(0, d[ch], l);
                d[3] = 65535;
            }
        }
    }
}

// Merges below this many pixels run on the calling thread alone; bands hold at least
// kBandPixels pixels.
constexpr int64_t kParallelPixels = int64_t{1} << 16;
constexpr int kBandPixels = 1 << 14;

// True when every destination row of a merge can be written while other rows are being
// merged: the planes do not share memory, or they are one plane merged in place (each
// row then reads only the pixels it writes).
bool rows_independent(const uint16_t* src, int sx, int sy, int src_stride, const uint16_t* dst,
                      int dx, int dy, int dst_stride, int width, int height) {
    // For one plane, parallel rows are allowed only when source and destination map to the same
    // pixels; any other offset or stride could make a row read pixels that another band is
    // writing.
    if (src == dst) return sx == dx && sy == dy && src_stride == dst_stride;
    const auto span = [&](const uint16_t* base, int x, int y, int stride) {
        const uintptr_t first = reinterpret_cast<uintptr_t>(
            base + static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4);
        // last is one byte past the final pixel of the rectangle's last row, so each span is
        // half-open.
        const uintptr_t last =
            first + ((static_cast<size_t>(height) - 1) * static_cast<size_t>(stride) +
                     static_cast<size_t>(width) * 4) * sizeof(uint16_t);
        return std::pair<uintptr_t, uintptr_t>(first, last);
    };
    const auto a = span(src, sx, sy, src_stride), b = span(dst, dx, dy, dst_stride);
    // The spans are disjoint when either one ends at or before the other begins.
    return a.second <= b.first || b.second <= a.first;
}

}  // namespace

void merge_pixels(const uint16_t* src, int sx, int sy, int width, int height, int src_stride,
                  const uint16_t* mask, uint16_t* dst, int dx, int dy, int dst_stride, int32_t mode,
                  int32_t mask_mode, int32_t opacity, bool alpha_lock) {
    if (!src || !dst || width <= 0 || height <= 0) return;
    // The mask is dropped unless mask_mode is kLayerMask, so callers may pass a plane
    // unconditionally.
    if (mask_mode != kLayerMask) mask = nullptr;
    // Opacity is clamped to 0..65535 before it reaches merge_row.
    const uint32_t o = static_cast<uint32_t>(std::clamp(opacity, 0, 65535));
    const int32_t m = checked_mode(mode);
    auto rows = [&](int begin, int end) {
        for (int r = begin; r < end; ++r) {
            const size_t src_offset =
                static_cast<size_t>(sy + r) * static_cast<size_t>(src_stride) +
                static_cast<size_t>(sx) * 4;
            const uint16_t* s = src + src_offset;
            // The mask is indexed with the source offset, so it must share the source's stride and
            // layout.
            const uint16_t* k = mask ? mask + src_offset : nullptr;
            uint16_t* d = dst + static_cast<size_t>(dy + r) * static_cast<size_t>(dst_stride) +
                          static_cast<size_t>(dx) * 4;
            merge_row(s, k, d, width, o, m, alpha_lock);
        }
    };
    // Work runs on one thread when the rows could interfere or the area is small. Example: 256 x
    // 256 = 65536 reaches kParallelPixels and can go parallel; 255 x 256 does not.
    if (!rows_independent(src, sx, sy, src_stride, dst, dx, dy, dst_stride, width, height) ||
        int64_t{width} * height < kParallelPixels) {
        rows(0, height);
        return;
    }
    // Bands are at least kBandPixels / width rows. Width 4096 gives 4 rows; a width above 16384
    // gives 1.
    workers::for_bands(height, std::max(1, kBandPixels / width), rows);
}

bool merge_rgba32(const uint8_t* picture, LayerRecord& layer, int32_t mode, int32_t mask_mode,
                  int32_t opacity, bool alpha_lock) {
    if (!picture || !covers_page(layer)) return false;
    const Page& pg = page();
    // Widened a chunk of a row at a time: the same result as widening the whole picture
    // first, without a page-sized temporary that could fail.
    constexpr int kChunk = 512;
    auto rows = [&](int begin, int end) {
        // Each band has its own stack buffer, so workers never share widened pixels.
        uint16_t wide[kChunk * 4];
        for (int row = begin; row < end; ++row) {
            const uint8_t* p =
                picture + static_cast<size_t>(row) * static_cast<size_t>(pg.width) * 4;
            for (int col = 0; col < pg.width; col += kChunk) {
                const int n = std::min(kChunk, pg.width - col);
                const uint8_t* q = p + static_cast<size_t>(col) * 4;
                // Shifting left by 8 makes byte × 256: 255 becomes 65280, not 65535.
                for (int i = 0; i < n * 4; ++i) wide[i] = static_cast<uint16_t>(q[i] << 8);
                // One row chunk per call. Height 1 keeps merge_pixels on the calling thread, and
                // the null mask means no mask applies even when mask_mode is kLayerMask.
                merge_pixels(wide, 0, 0, n, 1, kChunk * 4, nullptr, layer.px(), col, row,
                             pg.stride, mode, mask_mode, opacity, alpha_lock);
            }
        }
    };
    if (pg.pixel_count() < static_cast<size_t>(kParallelPixels))
        rows(0, pg.height);
    else
        workers::for_bands(pg.height, std::max(1, kBandPixels / std::max(pg.width, 1)), rows);
    return true;
}

const LayerRecord* layer_mask_for(int n) {
    // n must be below top_layer so that slot n + 1 is a layer slot.
    if (n < 0 || n >= page().top_layer) return nullptr;
    const LayerRecord* above = page_layer(n + 1);
    if (!above || !above->visible || above->mode != kLayerMask) return nullptr;
    return above;
}

void merge_layer(int n, int m) {
    const LayerRecord* src = page_layer(n);
    LayerRecord* dst = page_layer(m);
    // When n equals m, source and destination are one plane at the same offsets, so
    // rows_independent still allows bands.
    if (!src || !dst) return;
    const Page& pg = page();
    const LayerRecord* mask = layer_mask_for(n);
    merge_pixels(src->px(), 0, 0, pg.width, pg.height, pg.stride, mask ? mask->px() : nullptr,
                 dst->px(), 0, 0, pg.stride, src->mode, mask ? kLayerMask : 0, src->opacity, false);
}

void merge_layer_into_rect(int n, uint16_t* dst, int x, int y, int width, int height) {
    const LayerRecord* layer = page_layer(n);
    // The destination must be 16-byte aligned; otherwise nothing is written.
    if (!layer || !dst || !engine::aligned16(dst)) return;
    const Clipped c = clip_to_page(x, y, width, height);
    if (c.empty()) return;
    // The caller's width is the destination row length, even when clipping narrowed the merged
    // area.
    merge_clipped(*layer, n, c, dst, width);
}

void merge_layer_into(int n, uint16_t* dst) {
    merge_layer_into_rect(n, dst, 0, 0, page().width, page().height);
}

void merge_rect(uint16_t* dst, int x, int y, int width, int height) {
    if (!dst || !engine::aligned16(dst) || width <= 0 || height <= 0) return;
    size_t count = 0, bytes = 0;
    // checked_size refuses width × height × 8 bytes that would overflow size_t; nothing is then
    // written.
    if (!checked_size(static_cast<size_t>(width), static_cast<size_t>(height), &count) ||
        !checked_size(count, 8, &bytes))
        return;
    // The whole rectangle is zeroed first, so parts outside the page stay (0, 0, 0, 0).
    std::memset(dst, 0, bytes);
    const Clipped c = clip_to_page(x, y, width, height);
    if (c.empty()) return;
    const LayerRecord* background = page_layer(kBackgroundSlot);
    // The background is copied, not blended, so it replaces the zeros of the clipped area
    // outright.
    if (background && background->visible == 1) {
        for (int r = 0; r < c.height; ++r)
            std::memcpy(dst + (static_cast<size_t>(c.skip_y + r) * static_cast<size_t>(width) +
                               static_cast<size_t>(c.skip_x)) *
                                  4,
                        background->at(c.x, c.y + r), static_cast<size_t>(c.width) * 8);
    }
    // Slots go upward from 2, so each layer composites over the ones below it.
    for (int n = 2; n < kLayerSlots; ++n) {
        const LayerRecord* layer = page_layer(n);
        if (layer && layer->visible) merge_clipped(*layer, n, c, dst, width);
    }
}

void merge(uint16_t* dst) {
    merge_rect(dst, 0, 0, page().width, page().height);
}

bool merge_paint_layer(int n) {
    const LayerRecord* paint_layer = vel::paint_layer();
    LayerRecord* dst = page_layer(n);
    if (!dst || !paint_layer) return false;
    const LayerRecord& paint = *paint_layer;
    // The paint layer's box runs from (paint_x0, paint_y0) to (paint_x1, paint_y1); clipping
    // handles parts off the page and an empty box.
    const Clipped c = clip_to_page(paint.paint_x0, paint.paint_y0, paint.paint_x1 - paint.paint_x0,
                                   paint.paint_y1 - paint.paint_y0);
    if (!c.empty()) {
        const Page& pg = page();
        const LayerRecord* mask = layer_mask_for(n);
        // Source and destination share the page stride and the same (c.x, c.y), so each paint
        // pixel lands on the same page pixel.
        merge_pixels(paint.px(), c.x, c.y, c.width, c.height, pg.stride,
                     mask ? mask->px() : nullptr, dst->px(), c.x, c.y, pg.stride, paint.mode,
                     mask ? kLayerMask : 0, paint.opacity, false);
    }
    // True even when the paint box held no page pixel.
    return true;
}

int color_at_merged(int x, int y) {
    const Page& pg = page();
    if (pg.width <= 0 || pg.height <= 0) return 0;
    uint16_t pixel[4] = {};
    // Coordinates outside the page are clamped to the nearest edge pixel, and a 1 × 1 merge_rect
    // composites just that pixel into the local buffer.
    merge_rect(pixel, std::clamp(x, 0, pg.width - 1), std::clamp(y, 0, pg.height - 1), 1, 1);
    return engine::color_at(0, 0, pixel);
}

void load_rgba32_layer_merged(uint8_t* src, int n, int width, int height, int use_mask) {
    LayerRecord* layer = page_layer(n);
    if (!layer || !src) return;
    // The source is page-sized: a width or height beyond the page would make the weighting
    // walk rows past its end.
    if (width > page().width || height > page().height) return;
    if (use_mask) weight_rgba32_by_mask_and_texture(src, width, height);
    // The clear must come before the merge; the picture is then composited over what the mask left
    // in place.
    clear_layer_through_mask(*layer);
    merge_rgba32(src, *layer, kNormal, 0, 255, layer->alpha_lock != 0);
}

}  // namespace vel::compose
