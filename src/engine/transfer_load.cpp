// Loads of 8-bit host pictures into layers, through the mask and texture strength.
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

// The planes a masked load reads, indexed in page coordinates. Pixels outside the page
// (a layer larger than the page) have no mask or texture value and get full strength.
struct StrengthSource {
    // Read once when the struct is built, so a whole load sees the same planes. Either pointer may
    // be null, and pixel_strength then leaves that plane's factor at full.
    const uint8_t* texture = texture_plane();
    const uint16_t* mask = active_mask();
    int page_width = page().width;
    int page_height = page().height;

    // Example: a texture byte of 64 gives 64 * 131070 >> 8 = 32767, and a mask value of 32768 then
    // gives 32767 * 32768 >> 16 = 16383.
    uint32_t at(int x, int y) const {
        // Only the upper edges are tested, because every caller passes columns and rows already
        // clipped to zero or above.
        if (x >= page_width || y >= page_height) return 65535;
        return pixel_strength(texture, mask,
                              static_cast<size_t>(y) * static_cast<size_t>(page_width) +
                                  static_cast<size_t>(x));
    }

    // The strength planes of row y from column x on, and how many of `count` columns lie
    // inside the page; a row with no page row has no columns inside.
    struct Row {
        const uint8_t* texture;
        const uint16_t* mask;
        size_t inside;
    };
    // Serves the row loop of load_rgba32_layer: the returned pointers are already offset to column
    // x, so the loop indexes them by its position within the run.
    Row row(int x, int y, size_t count) const {
        if (y >= page_height || x >= page_width) return {nullptr, nullptr, 0};
        const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(page_width) +
                              static_cast<size_t>(x);
        // Example: page width 1000, x = 900 and count 300 give inside = 100, so the last 200
        // columns of a wider layer run at full strength.
        const size_t inside = std::min(count, static_cast<size_t>(page_width - x));
        return {texture ? texture + offset : nullptr, mask ? mask + offset : nullptr, inside};
    }
};

// A masked load applies when asked for and the mask is enabled or a texture exists.
bool masking_applies(int use_mask) {
    // When the mask is disabled and no texture exists, use_mask alone is ignored and the load
    // takes the unmasked row converters.
    return use_mask && (mask_plane().enabled || texture_plane() != nullptr);
}

// One pixel of the masked load with strength l.
inline void masked_pixel(uint16_t* d, const uint8_t* s, uint32_t l, bool lock) {
    // At zero strength the destination, alpha included, stays as it was.
    if (l == 0) return;
    if (l == 65535) {
        d[0] = static_cast<uint16_t>(s[0] << 8);
        d[1] = static_cast<uint16_t>(s[1] << 8);
        d[2] = static_cast<uint16_t>(s[2] << 8);
        if (!lock) d[3] = static_cast<uint16_t>(s[3] << 8);
    } else if (d[3] == 0) {
        // A transparent destination has no colour to keep, so colour is copied outright and only
        // alpha is scaled: s[3] = 255 at l = 32768 gives 255 * 256 * 32768 >> 16 = 32640.
        d[0] = static_cast<uint16_t>(s[0] << 8);
        d[1] = static_cast<uint16_t>(s[1] << 8);
        d[2] = static_cast<uint16_t>(s[2] << 8);
        if (!lock) d[3] = static_cast<uint16_t>((uint32_t{s[3]} * 256u * l) >> 16);
    } else if (s[3] == 0) {
        // A transparent source keeps the destination colour and thins its alpha by the strength.
        // With alpha locked, nothing changes.
        if (!lock) d[3] = static_cast<uint16_t>((uint32_t{d[3]} * (65535u - l)) >> 16);
    } else {
        // Every other case blends each channel, and alpha too unless it is locked, with
        // strength_blend.
        for (int c = 0; c < 3; ++c) d[c] = strength_blend(s[c], d[c], l);
        if (!lock) d[3] = strength_blend(s[3], d[3], l);
    }
}

}  // namespace

// Places the source at (x, y) of layer n, clipped to the layer. A negative x or y skips that many
// leading source columns or rows, so each source pixel still lands at its own offset.
void load_rgba32_layer(const uint8_t* src, int row_bytes, int n, int x, int y, int width,
                       int height, int use_mask) {
    LayerRecord* layer = host_layer(n);
    if (!layer || !host_rows8(src, row_bytes, width, 4)) return;
    const bool lock = layer->alpha_lock != 0;
    const bool masked = masking_applies(use_mask);
    // The sums are 64-bit so that x + width cannot overflow int. Example: x = -10 and width 50 on
    // a 30-wide layer give left 0 and right 30, with reading starting at source column 10.
    const int64_t right = std::min<int64_t>(int64_t{x} + width, layer->width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, layer->height);
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    if (right <= left || bottom <= top) return;
    const auto count = static_cast<size_t>(right - left);
    const uint8_t* first = src + (y < 0 ? -int64_t{y} * row_bytes : 0) + (x < 0 ? -int64_t{x} * 4 : 0);
    const StrengthSource strength;
    for (int row = top; row < bottom; ++row) {
        const uint8_t* s = first + int64_t{row - top} * row_bytes;
        uint16_t* d = layer->at(left, row);
        // Unmasked rows go whole to the row converters, and the alpha lock selects a separate
        // converter.
        if (!masked) {
            if (lock) row_rgba32_colors_to_rgba64(d, s, count);
            else row_rgba32_to_rgba64(d, s, count);
            continue;
        }
        const StrengthSource::Row planes = strength.row(left, row, count);
        size_t i = 0;
        for (; i < planes.inside; ++i, s += 4, d += 4)
            masked_pixel(d, s, pixel_strength(planes.texture, planes.mask, i), lock);
        // Columns past the page edge have no strength planes, so they are written at full
        // strength.
        for (; i < count; ++i, s += 4, d += 4) masked_pixel(d, s, 65535, lock);
    }
}

void load_rgba32(const uint8_t* src, int row_bytes, int use_mask) {
    const Page& pg = page();
    LayerRecord* layer = host_current_layer();
    if (!layer) return;
    load_rgba32_layer(src, row_bytes, pg.current_number, 0, 0, layer->width, layer->height,
                      use_mask);
}

// The source always starts at layer (0, 0), and each pixel's strength comes from at(), not from
// row pointers.
void load_rgba32_layer_good(const uint8_t* src, int row_bytes, int n, int width, int height,
                            int use_mask, bool transparent_destination_case) {
    LayerRecord* layer = host_layer(n);
    if (!layer || !host_rows8(src, row_bytes, width, 4)) return;
    const bool lock = layer->alpha_lock != 0;
    const bool masked = masking_applies(use_mask);
    const int w = std::min(width, layer->width);
    const int h = std::min(height, layer->height);
    if (w <= 0 || h <= 0) return;
    const StrengthSource strength;
    for (int row = 0; row < h; ++row) {
        const uint8_t* s = src + int64_t{row} * row_bytes;
        uint16_t* d = layer->at(0, row);
        if (!masked) {
            if (lock) row_rgba32_colors_to_rgba64(d, s, static_cast<size_t>(w));
            else row_rgba32_all_to_rgba64(d, s, static_cast<size_t>(w));
            continue;
        }
        for (int col = 0; col < w; ++col, s += 4, d += 4) {
            const uint32_t l = strength.at(col, row);
            // A transparent destination under partial strength takes alpha s[3] * l >> 8; for
            // example, 255 at l = 32768 gives 32640, the same value masked_pixel produces. Without
            // the flag, such pixels are blended against their old colour.
            if (transparent_destination_case && d[3] == 0 && l != 0 && l != 65535) {
                d[0] = static_cast<uint16_t>(s[0] << 8);
                d[1] = static_cast<uint16_t>(s[1] << 8);
                d[2] = static_cast<uint16_t>(s[2] << 8);
                if (!lock) d[3] = static_cast<uint16_t>((uint32_t{s[3]} * l) >> 8);
                continue;
            }
            // strength_blend already returns a plain copy at l = 65535 and d at l = 0, so those
            // strengths need no branch here.
            for (int c = 0; c < 3; ++c) d[c] = strength_blend(s[c], d[c], l);
            if (!lock) d[3] = strength_blend(s[3], d[3], l);
        }
    }
}

// Walks the page's size from page-wide RGB rows, and never writes alpha.
void load_rgb24(const uint8_t* src, int row_bytes, int use_mask) {
    LayerRecord* layer = host_page_current();
    if (!layer || !host_rows8(src, row_bytes, page().width, 3)) return;
    const Page& pg = page();
    const bool masked = masking_applies(use_mask);
    const StrengthSource strength;
    for (int row = 0; row < pg.height; ++row) {
        const uint8_t* s = src + int64_t{row} * row_bytes;
        uint16_t* d = layer->at(0, row);
        for (int col = 0; col < pg.width; ++col, s += 3, d += 4) {
            if (!masked) {
                d[0] = static_cast<uint16_t>(s[0] << 8);
                d[1] = static_cast<uint16_t>(s[1] << 8);
                d[2] = static_cast<uint16_t>(s[2] << 8);
                continue;
            }
            const uint32_t l = strength.at(col, row);
            // Even at zero strength this path calls the blend, which then returns d unchanged.
            for (int c = 0; c < 3; ++c) d[c] = strength_blend(s[c], d[c], l);
        }
    }
}

// The first byte of each source pixel becomes the new alpha, and fully transparent pixels stay
// transparent.
void load_rgb24_to_alpha(const uint8_t* src, int row_bytes, int use_mask) {
    LayerRecord* layer = host_page_current();
    if (!layer || !host_rows8(src, row_bytes, page().width, 3)) return;
    const Page& pg = page();
    const bool masked = masking_applies(use_mask);
    const StrengthSource strength;
    for (int row = 0; row < pg.height; ++row) {
        const uint8_t* s = src + int64_t{row} * row_bytes;
        uint16_t* d = layer->at(0, row);
        for (int col = 0; col < pg.width; ++col, s += 3, d += 4) {
            if (d[3] == 0) continue;
            d[3] = masked ? strength_blend(s[0], d[3], strength.at(col, row))
                          : static_cast<uint16_t>(s[0] << 8);
        }
    }
}

void load_bgr24(const uint8_t* src, int row_bytes, int width, int height) {
    LayerRecord* layer = host_current_layer();
    if (!layer) return;
    const Page& pg = page();
    // Clipped to the page as given, and to the layer so that a layer of another size is
    // never written outside; the pitch must hold the part of a row that is read.
    const int w = std::min({width, pg.width, layer->width});
    const int h = std::min({height, pg.height, layer->height});
    if (!host_rows8(src, row_bytes, w, 3)) return;
    for (int row = 0; row < h; ++row) {
        const uint8_t* s = src + int64_t{row} * row_bytes;
        uint16_t* d = layer->at(0, row);
        for (int col = 0; col < w; ++col, s += 3, d += 4) {
            d[0] = static_cast<uint16_t>(s[2] << 8);
            d[1] = static_cast<uint16_t>(s[1] << 8);
            d[2] = static_cast<uint16_t>(s[0] << 8);
            d[3] = 65535;
        }
    }
}

// Copies the page's rows raw, 8 bytes per pixel, honouring the source pitch.
int set_rgba64_layer(const uint16_t* src, int row_bytes, int n) {
    LayerRecord* layer = host_layer(n);
    if (!layer || !covers_page(*layer) || !host_rows16(src, row_bytes, page().width)) return 0;
    const Page& pg = page();
    const size_t bytes = static_cast<size_t>(pg.width) * 8;
    const auto* s = reinterpret_cast<const uint8_t*>(src);
    for (int row = 0; row < pg.height; ++row)
        std::memcpy(layer->at(0, row), s + int64_t{row} * row_bytes, bytes);
    return pg.height;
}

void set_layer_data(const uint16_t* src, int n) {
    LayerRecord* layer = host_layer(n);
    // The source has no pitch: it must hold pixel_count() packed pixels, which are copied as one
    // block.
    if (!layer || !src || !aligned16(src) || !covers_page(*layer)) return;
    std::memcpy(layer->px(), src, page().pixel_count() * 8);
}

void copy_layer_data(int from, int to) {
    const LayerRecord* a = host_page_layer(from);
    LayerRecord* b = host_page_layer(to);
    // Copying a layer onto itself is refused, so memcpy is never handed one buffer as both source
    // and destination.
    if (!a || !b || a == b || !covers_page(*a) || !covers_page(*b)) return;
    std::memcpy(b->px(), a->px(), page().pixel_count() * 8);
}

}  // namespace vel::engine
