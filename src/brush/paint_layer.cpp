/*
 * Keeps the page's paint layer record: create_paint_layer allocates it page-sized and zeroed, the
 * clear functions reset its pixels and its paint rectangle, and blur_paint_layer_alpha softens its
 * alpha through an 8-bit copy. The paint rectangle is a running bounding box: set_rect_empty
 * inverts it and widen_paint_rect grows it by min and max, so clearing must come before widening.
 * The colour and alpha helpers work on the current layer or on host RGBA32 buffers.
 */
#include "brush/paint_layer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "brush/brush_planes.h"
#include "engine/page_ops.h"
#include "imaging/region.h"

namespace vel::brush {
namespace {

// An inverted box (x0 = page width, x1 = 0) makes the first widen_paint_rect take its rectangle as
// is: on an 800 x 600 page, widening by (10, 20)-(30, 40) gives exactly (10, 20)-(30, 40).
void set_rect_empty(LayerRecord& layer) {
    layer.paint_x0 = page().width;
    layer.paint_y0 = page().height;
    layer.paint_x1 = 0;
    layer.paint_y1 = 0;
}

// 3 x 3 box blur of an 8-bit plane, the border pixels averaging only their neighbours
// inside the plane.
void box_blur(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; ++y) {
        // Clamping the neighbour range to the plane gives n = 4 at a corner, 6 on an edge and 9
        // inside.
        const int32_t ya = std::max(y - 1, 0), yb = std::min(y + 1, h - 1);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t xa = std::max(x - 1, 0), xb = std::min(x + 1, w - 1);
            uint32_t sum = 0, n = 0;
            for (int32_t yy = ya; yy <= yb; ++yy)
                for (int32_t xx = xa; xx <= xb; ++xx, ++n)
                    sum += src[static_cast<size_t>(yy) * w + xx];
            // The mean truncates; the largest sum, 9 x 255, fits easily in 32 bits.
            dst[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(sum / n);
        }
    }
}

}  // namespace

void create_paint_layer(int32_t percent, const char* mode_name, int32_t mode) {
    LayerRecord& layer = paint_layer_record();
    const Page& pg = page();
    // A paint layer left from a page of another size is made again for this one.
    if (layer.has_pixels() && !covers_page(layer)) layer.pixels.reset();
    if (!layer.has_pixels()) {
        // The count is in 16-bit channels, four per pixel, so the byte count for memset multiplies
        // by sizeof(uint16_t).
        const size_t count = pg.pixel_count() * 4;
        if (!layer.pixels.allocate(count)) return;
        std::memset(layer.px(), 0, count * sizeof(uint16_t));
        layer.width = pg.width;
        layer.height = pg.height;
        layer.stride = pg.stride;
        set_rect_empty(layer);
    }
    // A missing name keeps the previous name and mode.
    if (mode_name && std::strlen(mode_name) < static_cast<size_t>(kModeNameSize)) {
        std::strcpy(layer.mode_name, mode_name);
    }
    layer.visible = 1;
    layer.alpha_lock = 0;
    layer.opacity = engine::opacity_from_percent(percent);
    if (mode_name) layer.mode = mode;
}

void clear_paint_layer() noexcept {
    LayerRecord& layer = paint_layer_record();
    if (!layer.has_pixels()) return;
    // Every channel becomes 0, so the whole layer is transparent black.
    std::memset(layer.px(), 0, layer.pixels.bytes());
    set_rect_empty(layer);
}

void clear_paint_layer_old() {
    LayerRecord& layer = paint_layer_record();
    if (!layer.has_pixels()) return;
    // Every channel becomes 0xffff, then only the paint rectangle, clamped to the layer, is zeroed
    // back; an empty rectangle (x1 <= x0 or y1 <= y0) zeroes nothing.
    std::memset(layer.px(), 0xff, layer.pixels.bytes());
    const int32_t x0 = std::max(layer.paint_x0, 0), y0 = std::max(layer.paint_y0, 0);
    const int32_t x1 = std::min(layer.paint_x1, layer.width);
    const int32_t y1 = std::min(layer.paint_y1, layer.height);
    for (int32_t y = y0; y < y1; ++y)
        if (x1 > x0)
            std::memset(layer.at(x0, y), 0, static_cast<size_t>(x1 - x0) * 4 * sizeof(uint16_t));
    set_rect_empty(layer);
}

void delete_paint_layer() noexcept {
    paint_layer_record().pixels.reset();
}

bool blur_paint_layer_alpha() {
    LayerRecord* layer = paint_layer();
    if (!layer) return false;
    // The alpha copies are sized from the page, so the layer is taken to be page-sized.
    const int32_t w = page().width, h = page().height;
    const size_t count = page().pixel_count();
    if (count == 0) return false;
    std::vector<uint8_t> alpha(count), blurred(count);
    for (int32_t y = 0; y < h; ++y) {
        const uint16_t* px = layer->at(0, y);
        uint8_t* out = alpha.data() + static_cast<size_t>(y) * w;
        // Only the high byte of each 16-bit alpha is blurred.
        for (int32_t x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(px[x * 4 + 3] >> 8);
    }
    box_blur(alpha.data(), blurred.data(), w, h);
    for (int32_t y = 0; y < h; ++y) {
        uint16_t* px = layer->at(0, y);
        const size_t row = static_cast<size_t>(y) * w;
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t a = alpha[row + x];
            // Pixels whose own alpha byte is 240 or more become fully opaque; the rest take the
            // blurred byte shifted up, so blurred 128 gives 0x8000 and at most 0xff00.
            px[x * 4 + 3] = a < 240 ? static_cast<uint16_t>(blurred[row + x] << 8) : 0xffff;
        }
    }
    return true;
}

void widen_paint_rect(LayerRecord& layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The bounds are only grown, never checked for order; an inverted input leaves the other side
    // unchanged.
    layer.paint_x0 = std::min(layer.paint_x0, x0);
    layer.paint_y0 = std::min(layer.paint_y0, y0);
    layer.paint_x1 = std::max(layer.paint_x1, x1);
    layer.paint_y1 = std::max(layer.paint_y1, y1);
}

void set_color_alpha(int32_t r, int32_t g, int32_t b) {
    LayerRecord* layer = engine::current_layer();
    if (!layer) return;
    // Multiplying by 257 maps an 8-bit value onto 16 bits: 255 gives 65535, 128 gives 32896.
    const uint16_t cr = static_cast<uint16_t>(r * 257), cg = static_cast<uint16_t>(g * 257),
                   cb = static_cast<uint16_t>(b * 257);
    for (int32_t y = 0; y < layer->height; ++y) {
        uint16_t* px = layer->at(0, y);
        for (int32_t x = 0; x < layer->width; ++x, px += 4) {
            // Alpha below 256 means a high byte of 0; only those pixels are recoloured and made
            // fully transparent.
            if (px[3] >= 256) continue;
            px[0] = cr;
            px[1] = cg;
            px[2] = cb;
            px[3] = 0;
        }
    }
}

void set_color_alpha_rgba(uint8_t* buffer, int32_t width, int32_t height, int32_t r, int32_t g,
                          int32_t b) {
    if (!buffer || width <= 0 || height <= 0) return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i, buffer += 4) {
        // Only fully transparent pixels change; their alpha stays 0 and each colour keeps just the
        // low byte of its argument.
        if (buffer[3] != 0) continue;
        buffer[0] = static_cast<uint8_t>(r);
        buffer[1] = static_cast<uint8_t>(g);
        buffer[2] = static_cast<uint8_t>(b);
    }
}

void set_alpha_from_color(uint8_t* buffer, int32_t r, int32_t g, int32_t b) {
    if (!buffer || !host_page_exists()) return;
    const Page& pg = page();
    // The colour is packed red in the low byte, then green, then blue: (255, 128, 0) gives
    // 0x0080ff.
    const uint32_t colour = (static_cast<uint32_t>(r) & 0xff) |
                            (static_cast<uint32_t>(g) & 0xff) << 8 |
                            (static_cast<uint32_t>(b) & 0xff) << 16;
    // The buffer is read as page width x page height pixels with packed rows of width x 4 bytes.
    imaging::set_alpha_of_colour({buffer, pg.width, pg.height, 4, ptrdiff_t{pg.width} * 4},
                                 colour, 0);
}

}  // namespace vel::brush
