// The page data besides the layer table: the mask, texture and paint layer planes and the
// dirty rectangle.
#include <algorithm>
#include <array>

#include "engine/dirty_rect.h"
#include "engine/mask_plane.h"
#include "engine/page_ops.h"
#include "engine/paint_layer_plane.h"
#include "engine/texture_plane.h"

namespace vel {
namespace {
constinit MaskPlane g_mask;
// The row a mask that was never written reads as. A page is at most kMaxPageSide wide; a
// mask of a wider page is made resident at once (mask::allocate_plane).
constexpr std::array<uint16_t, kMaxPageSide> kOpenRow = [] {
    std::array<uint16_t, kMaxPageSide> row{};
    row.fill(kMaskOpen);
    return row;
}();
constinit Plane<uint8_t> g_texture;
constinit LayerRecord g_paint_layer;
constinit DirtyRect g_dirty;
}  // namespace

MaskPlane& mask_plane() noexcept {
    return g_mask;
}

bool mask_exists() noexcept {
    return g_mask.values != 0 && g_mask.values >= page().pixel_count();
}

const uint16_t* mask_row(int y) noexcept {
    const size_t width = static_cast<size_t>(page().width);
    if (g_mask.plane) return g_mask.plane.data() + static_cast<size_t>(y) * width;
    return kOpenRow.data();
}

uint16_t* writable_mask() noexcept {
    if (!mask_exists()) return nullptr;
    if (!g_mask.plane) {
        if (!g_mask.plane.allocate(g_mask.values)) return nullptr;
        std::fill_n(g_mask.plane.data(), g_mask.values, kMaskOpen);
    }
    return g_mask.plane.data();
}
Plane<uint8_t>& texture_storage() noexcept {
    return g_texture;
}

LayerRecord& paint_layer_record() noexcept {
    return g_paint_layer;
}

LayerRecord* paint_layer() noexcept {
    LayerRecord& layer = g_paint_layer;
    return layer.has_pixels() && covers_page(layer) ? &layer : nullptr;
}

DirtyRect& dirty_rect() noexcept {
    return g_dirty;
}

void widen_dirty(int32_t x0, int32_t y0, int32_t x1, int32_t y1) noexcept {
    DirtyRect& d = g_dirty;
    d.x0 = std::min(d.x0, x0);
    d.y0 = std::min(d.y0, y0);
    d.x1 = std::max(d.x1, x1);
    d.y1 = std::max(d.y1, y1);
}

void reset_dirty_rect() noexcept {
    const Page& pg = page();
    g_dirty = {pg.width - 1, pg.height - 1, 0, 0};
}

}  // namespace vel

namespace vel::engine {

void reset() noexcept {
    page() = Page{};
    mask_plane() = MaskPlane{};
    texture_storage().reset();
    paint_layer_record() = LayerRecord{};
    dirty_rect() = DirtyRect{};
}

}  // namespace vel::engine
