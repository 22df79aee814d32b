// Fills of the current layer and of host buffers.
#include <algorithm>
#include <cstring>

#include "engine/texture_plane.h"
#include "engine/host_buffer.h"
#include "engine/page_ops.h"
#include "engine/pixel_rows.h"
#include "engine/strength.h"
#include "engine/transfer.h"
#include "engine/mask_plane.h"

namespace vel::engine {
namespace {

// 255 becomes 65280, not 65535.
uint16_t from_byte(int v) { return static_cast<uint16_t>(v << 8); }

}  // namespace

// Covers the whole current layer at its own size, ignoring any mask.
void clear(int r, int g, int b, int a) {
    LayerRecord* layer = host_current_layer();
    if (!layer) return;
    for (int row = 0; row < layer->height; ++row)
        row_fill_rgba64(layer->at(0, row), static_cast<size_t>(layer->width), from_byte(r),
                        from_byte(g), from_byte(b), from_byte(a));
}

// Without a mask in force, this falls back to a plain clear.
void clear_masked(int r, int g, int b, int a) {
    if (!mask_in_force()) return clear(r, g, b, a);
    LayerRecord* layer = host_page_current();
    if (!layer) return;
    const Page& pg = page();
    const uint8_t rgb[3] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                            static_cast<uint8_t>(b)};
    const uint16_t fill[4] = {from_byte(r), from_byte(g), from_byte(b), from_byte(a)};
    for (int row = 0; row < pg.height; ++row) {
        uint16_t* d = layer->at(0, row);
        const uint16_t* m = mask_row(row);
        for (int col = 0; col < pg.width; ++col, d += 4) {
            const uint32_t l = m[col];
            // Full mask writes the fill, including a. Zero leaves the pixel. A partial level
            // blends the colour bytes by strength and forces alpha opaque, ignoring a.
            if (l == 65535) {
                std::memcpy(d, fill, 8);
            } else if (l != 0) {
                for (int c = 0; c < 3; ++c) d[c] = strength_blend(rgb[c], d[c], l);
                d[3] = 65535;
            }
        }
    }
}

// Returns 0 when there is no current layer or the picture cannot be allocated, else 1. A disabled
// mask plane means a plain clear.
int clear_masked_alpha(int r, int g, int b, int a) {
    if (!host_current_layer()) return 0;
    if (!mask_plane().enabled) {
        clear(r, g, b, a);
        return 1;
    }
    const Page& pg = page();
    Plane<uint8_t> picture;
    if (!picture.allocate(pg.pixel_count() * 4)) return 0;
    clear_rgba32_buf(picture.data(), pg.width, pg.height, r, g, b, a);
    // The picture is page-sized: a current layer of another size is filled only where it
    // overlaps the page, so that no row is read past the picture.
    const LayerRecord* layer = current_layer();
    load_rgba32_layer(picture.data(), pg.width * 4, pg.current_number, 0, 0,
                      std::min(pg.width, layer->width), std::min(pg.height, layer->height), 1);
    return 1;
}

// Values are written as given, without the byte shift that clear applies. The int64 row offset
// keeps row x row_bytes from overflowing int.
void clear_rgba64(uint16_t* dst, int row_bytes, int r, int g, int b, int a) {
    if (!host_page_exists() || !host_rows16(dst, row_bytes, page().width)) return;
    const Page& pg = page();
    auto* base = reinterpret_cast<uint8_t*>(dst);
    for (int row = 0; row < pg.height; ++row)
        row_fill_rgba64(reinterpret_cast<uint16_t*>(base + int64_t{row} * row_bytes),
                        size_t(pg.width), static_cast<uint16_t>(r), static_cast<uint16_t>(g),
                        static_cast<uint16_t>(b), static_cast<uint16_t>(a));
}

namespace {
// Each value is narrowed to a byte, so 256 becomes 0.
void fill_rgba32_row(uint8_t* d, size_t count, int r, int g, int b, int a) {
    const uint8_t px[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                           static_cast<uint8_t>(b), static_cast<uint8_t>(a)};
    for (size_t i = 0; i < count; ++i) std::memcpy(d + i * 4, px, 4);
}
}  // namespace

// Each row writes page width x 4 bytes; any padding up to row_bytes is left untouched.
void clear_rgba32(uint8_t* dst, int row_bytes, int r, int g, int b, int a) {
    if (!host_page_exists() || !host_rows8(dst, row_bytes, page().width, 4)) return;
    const Page& pg = page();
    for (int row = 0; row < pg.height; ++row)
        fill_rgba32_row(dst + int64_t{row} * row_bytes, size_t(pg.width), r, g, b, a);
}

// Treats the buffer as width x height packed pixels in one run. A null pointer or a non-positive
// size does nothing.
void clear_rgba32_buf(uint8_t* dst, int width, int height, int r, int g, int b, int a) {
    if (!dst || width <= 0 || height <= 0) return;
    fill_rgba32_row(dst, size_t(width) * size_t(height), r, g, b, a);
}

}  // namespace vel::engine
