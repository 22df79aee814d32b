// Reads of layers into host buffers, and converters between host buffer formats.
#include <algorithm>
#include <cstring>

#include "engine/error_detail.h"
#include "engine/host_buffer.h"
#include "engine/page_ops.h"
#include "engine/pixel_rows.h"
#include "engine/transfer.h"

namespace vel::engine {
namespace {

template <class RowFn, class Dst>
void for_page_rows(const LayerRecord& layer, Dst* dst, int row_bytes, RowFn row_fn) {
    const Page& pg = page();
    auto* base = reinterpret_cast<uint8_t*>(dst);
    for (int row = 0; row < pg.height; ++row)
        row_fn(reinterpret_cast<Dst*>(base + int64_t{row} * row_bytes), layer.at(0, row),
               static_cast<size_t>(pg.width));
}

}  // namespace

int get_rgba32_layer(uint8_t* dst, int row_bytes, int n) {
    LayerRecord* layer = host_page_layer(n);
    if (!layer || !host_rows8(dst, row_bytes, page().width, 4)) return 0;
    for_page_rows(*layer, dst, row_bytes, row_rgba64_to_rgba32);
    return page().height;
}

int get_rgba32(uint8_t* dst, int row_bytes) {
    if (!current_layer()) return 0;
    return get_rgba32_layer(dst, row_bytes, page().current_number);
}

void get_rgb24(uint8_t* dst, int row_bytes) {
    LayerRecord* layer = host_page_current();
    if (!layer || !host_rows8(dst, row_bytes, page().width, 3)) return;
    for_page_rows(*layer, dst, row_bytes, row_rgba64_to_rgb24);
}

void get_rgb24_from_alpha(uint8_t* dst, int row_bytes) {
    LayerRecord* layer = host_page_current();
    if (!layer || !host_rows8(dst, row_bytes, page().width, 3)) return;
    for_page_rows(*layer, dst, row_bytes, row_rgba64_alpha_to_rgb24);
}

void get_rgba64_layer(uint16_t* dst, int row_bytes, int n) {
    LayerRecord* layer = host_page_layer(n);
    if (!layer || !host_rows16(dst, row_bytes, page().width)) return;
    for_page_rows(*layer, dst, row_bytes, [](uint16_t* d, const uint16_t* s, size_t count) {
        std::memcpy(d, s, count * 8);
    });
}

// The rectangle is clipped to the page and the layer; dst pixel (c, r) always stands for
// layer pixel (x + c, y + r), so clipping never shifts what lands where.
void get_rgba64_layer_rect(uint16_t* dst, int row_bytes, int n, int x, int y, int width,
                           int height) {
    LayerRecord* layer = host_layer(n);
    if (!layer || width <= 0 || height <= 0 || !host_rows16(dst, row_bytes, width)) return;
    const Page& pg = page();
    const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int64_t x1 = std::min<int64_t>({int64_t{x} + width, pg.width, layer->width});
    const int64_t y1 = std::min<int64_t>({int64_t{y} + height, pg.height, layer->height});
    if (x1 <= x0 || y1 <= y0) return;
    auto* base = reinterpret_cast<uint8_t*>(dst);
    for (int64_t row = y0; row < y1; ++row) {
        uint8_t* d = base + (row - y) * row_bytes + (x0 - x) * 8;
        std::memcpy(d, layer->at(static_cast<int>(x0), static_cast<int>(row)),
                    static_cast<size_t>(x1 - x0) * 8);
    }
}

void get_layer_data(uint16_t* dst, int n) {
    LayerRecord* layer = host_page_layer(n);
    if (!layer || !dst || !aligned16(dst)) return;
    std::memcpy(dst, layer->px(), page().pixel_count() * 8);
}

// The 16-bit to 8-bit converters shrink every pixel, so a buffer converted onto itself
// (the same first byte) is walked forward: each row and pixel is read before anything
// written lands on it, provided the destination's pitch is no larger than the source's.
// Any other overlap of the two buffers cannot work and is refused.
namespace {
bool rect_converter_fits(const uint8_t* dst, int dst_row_bytes, int dst_bpp,
                         const uint16_t* src, int src_row_bytes, int width, int height) {
    if (width <= 0 || height <= 0 || !host_rows8(dst, dst_row_bytes, width, dst_bpp) ||
        !host_rows16(src, src_row_bytes, width))
        return false;
    if (static_cast<const void*>(dst) == static_cast<const void*>(src))
        return dst_row_bytes <= src_row_bytes;
    return !overlaps(dst, span_bytes(dst_row_bytes, width, dst_bpp, height), src,
                     span_bytes(src_row_bytes, width, 8, height));
}
}  // namespace

void rgba64_to_rgba32_rect(uint8_t* dst, int dst_row_bytes, const uint16_t* src,
                           int src_row_bytes, int width, int height) {
    if (!rect_converter_fits(dst, dst_row_bytes, 4, src, src_row_bytes, width, height)) return;
    const auto* s = reinterpret_cast<const uint8_t*>(src);
    for (int row = 0; row < height; ++row)
        row_rgba64_to_rgba32(dst + int64_t{row} * dst_row_bytes,
                             reinterpret_cast<const uint16_t*>(s + int64_t{row} * src_row_bytes),
                             static_cast<size_t>(width));
}

void rgba64_to_rgb24_rect(uint8_t* dst, int dst_row_bytes, const uint16_t* src,
                          int src_row_bytes, int width, int height) {
    if (!rect_converter_fits(dst, dst_row_bytes, 3, src, src_row_bytes, width, height)) return;
    const auto* s = reinterpret_cast<const uint8_t*>(src);
    for (int row = 0; row < height; ++row)
        row_rgba64_to_rgb24(dst + int64_t{row} * dst_row_bytes,
                            reinterpret_cast<const uint16_t*>(s + int64_t{row} * src_row_bytes),
                            static_cast<size_t>(width));
}

// The cut-outs refuse rectangles that do not lie inside the source's rows, and a packed
// destination that overlaps the source.
namespace {
bool cut_fits(const uint16_t* src, int x, int y, int width, int height, int src_width,
              const uint8_t* dst, int dst_bpp) {
    if (!src || !dst || !aligned16(src) || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        src_width <= 0 || int64_t{x} + width > src_width)
        return false;
    const size_t src_bytes = (size_t(y + int64_t{height} - 1) * size_t(src_width) +
                              size_t(x) + size_t(width)) * 8;
    return !overlaps(dst, size_t(width) * size_t(height) * size_t(dst_bpp), src, src_bytes);
}
}  // namespace

void rgba64_cut_to_rgba32(const uint16_t* src, int x, int y, int width, int height,
                          int src_width, uint8_t* dst) {
    if (!cut_fits(src, x, y, width, height, src_width, dst, 4)) return;
    for (int row = 0; row < height; ++row)
        row_rgba64_to_rgba32(dst + size_t(row) * size_t(width) * 4,
                             src + (size_t(y + row) * size_t(src_width) + size_t(x)) * 4,
                             static_cast<size_t>(width));
}

void rgba64_cut_to_rgb24(const uint16_t* src, int x, int y, int width, int height,
                         int src_width, uint8_t* dst) {
    if (!cut_fits(src, x, y, width, height, src_width, dst, 3)) return;
    for (int row = 0; row < height; ++row)
        row_rgba64_to_rgb24(dst + size_t(row) * size_t(width) * 3,
                            src + (size_t(y + row) * size_t(src_width) + size_t(x)) * 4,
                            static_cast<size_t>(width));
}

// The packed converters between RGB24 and RGBA32 also work on a single buffer converted
// in place (the same pointer for both): where the destination pixel is smaller they walk
// forward, where it is larger backward, so that no pixel is overwritten before it is read.
// Buffers that overlap in any other way are refused.
namespace {
size_t packed_count(int width, int height) {
    return (width > 0 && height > 0) ? size_t(width) * size_t(height) : 0;
}

bool packed_usable(const uint8_t* dst, size_t dst_bpp, const uint8_t* src, size_t src_bpp,
                   size_t count) {
    if (!dst || !src || count == 0) return false;
    return dst == src || !overlaps(dst, count * dst_bpp, src, count * src_bpp);
}
}  // namespace

void rgb_to_rgba(uint8_t* dst, int width, int height, const uint8_t* src) {
    const size_t count = packed_count(width, height);
    if (!packed_usable(dst, 4, src, 3, count)) return;
    for (size_t i = count; i-- > 0;) {
        const uint8_t r = src[i * 3], g = src[i * 3 + 1], b = src[i * 3 + 2];
        dst[i * 4] = r;
        dst[i * 4 + 1] = g;
        dst[i * 4 + 2] = b;
    }
}

void rgba_to_rgb(uint8_t* dst, int width, int height, const uint8_t* src) {
    const size_t count = packed_count(width, height);
    if (!packed_usable(dst, 3, src, 4, count)) return;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t r = src[i * 4], g = src[i * 4 + 1], b = src[i * 4 + 2];
        dst[i * 3] = r;
        dst[i * 3 + 1] = g;
        dst[i * 3 + 2] = b;
    }
}

void rgba_alpha_to_rgb(uint8_t* dst, int width, int height, const uint8_t* src) {
    const size_t count = packed_count(width, height);
    if (!packed_usable(dst, 3, src, 4, count)) return;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t a = src[i * 4 + 3];
        dst[i * 3] = dst[i * 3 + 1] = dst[i * 3 + 2] = a;
    }
}

void rgb_to_rgba_alpha(uint8_t* dst, int width, int height, const uint8_t* src) {
    const size_t count = packed_count(width, height);
    if (!packed_usable(dst, 4, src, 3, count)) return;
    for (size_t i = count; i-- > 0;) {
        const uint8_t* s = src + i * 3;
        dst[i * 4 + 3] = static_cast<uint8_t>((uint32_t{s[0]} + s[1] + s[2]) / 3);
    }
}

}  // namespace vel::engine
