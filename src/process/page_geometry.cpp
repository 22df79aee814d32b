// Canvas anchors, flips of every layer and the pan of the current layer.
#include "process/page_geometry.h"

#include <algorithm>
#include <cstring>

#include "compose/blend_modes.h"
#include "engine/error_detail.h"
#include "engine/page.h"
#include "engine/pixel_rows.h"
#include "imaging/geometry.h"
#include "imaging/warp_offset.h"
#include "process/ipl_buffers.h"
#include "process/write_back.h"

namespace vel::process {
namespace {

// The nine anchors. Each axis places the old picture at 0, at half the difference or at
// the whole difference of the sizes.
enum Place : uint8_t { kStart, kCentre, kEnd };
struct Anchor {
    const char* code;
    Place column;
    Place row;
};
constexpr Anchor kAnchors[] = {
    {"TL", kStart, kStart},  {"TC", kCentre, kStart},  {"TR", kEnd, kStart},
    {"ML", kStart, kCentre}, {"MC", kCentre, kCentre}, {"MR", kEnd, kCentre},
    {"BL", kStart, kEnd},    {"BC", kCentre, kEnd},    {"BR", kEnd, kEnd},
};

const Anchor* find_anchor(const char* code) {
    if (!code) return nullptr;
    for (const Anchor& a : kAnchors)
        if (std::strcmp(a.code, code) == 0) return &a;
    return nullptr;
}

int place_offset(Place p, int old_side, int new_side) {
    const int difference = new_side - old_side;  // sides are at most 10000: no overflow
    switch (p) {
        case kCentre:
            return difference / 2;  // C++ division truncates toward zero
        case kEnd:
            return difference;
        case kStart:
            break;
    }
    return 0;
}

imaging::ImageView page_view(uint8_t* pixels) {
    const Page& pg = page();
    return {pixels, pg.width, pg.height, 4, static_cast<ptrdiff_t>(pg.width) * 4};
}

}  // namespace

AnchorOffset anchor_offset(const char* anchor, int old_width, int old_height, int new_width,
                           int new_height) noexcept {
    const Anchor* a = find_anchor(anchor);
    if (!a) return {};
    return {place_offset(a->column, old_width, new_width),
            place_offset(a->row, old_height, new_height)};
}

bool flip_layers(bool horizontal) noexcept {
    // Two rows of scratch, as wide as the widest layer: the flip works row by row (a row
    // mirrored in place, or two rows exchanged), so every layer is read once and written
    // once while the scratch stays in cache.
    int widest = 0;
    for (int n = 1; n < kLayerSlots; ++n)
        if (const LayerRecord* layer = layer_if_present(n)) widest = std::max(widest, layer->width);
    if (widest == 0) return true;
    Plane<uint8_t> scratch;
    if (!scratch.allocate(static_cast<size_t>(widest) * 8)) {
        frame::refuse("no memory for the flip's scratch rows");
        return false;
    }
    uint8_t* const first = scratch.data();
    uint8_t* const second = first + static_cast<size_t>(widest) * 4;
    for (int n = 1; n < kLayerSlots; ++n) {
        LayerRecord* layer = layer_if_present(n);
        if (!layer) continue;
        const int w = layer->width, h = layer->height;
        const auto count = static_cast<size_t>(w);
        // Loaded back without mask; the layer's alpha lock keeps its alpha.
        const auto store =
            layer->alpha_lock ? engine::row_rgba32_colors_to_rgba64 : engine::row_rgba32_to_rgba64;
        if (horizontal) {
            const imaging::ImageView row{first, w, 1, 4, static_cast<ptrdiff_t>(w) * 4};
            for (int y = 0; y < h; ++y) {
                engine::row_rgba64_to_rgba32(first, layer->at(0, y), count);
                imaging::flip_horizontal(row);
                store(layer->at(0, y), first, count);
            }
            continue;
        }
        // Rows y and h - 1 - y exchanged; a middle row goes through 8 bits like the rest.
        for (int y = 0; y <= (h - 1) / 2; ++y) {
            const int mirror = h - 1 - y;
            engine::row_rgba64_to_rgba32(first, layer->at(0, y), count);
            engine::row_rgba64_to_rgba32(second, layer->at(0, mirror), count);
            store(layer->at(0, y), second, count);
            store(layer->at(0, mirror), first, count);
        }
    }
    return true;
}

bool pan(int32_t dx, int32_t dy, int32_t edge_mode, uint32_t colour, bool through_mask) noexcept {
    uint8_t* src = src32();
    uint8_t* dst = dst32();
    if (!src || !dst) {
        frame::refuse(
            "the pan needs both RGBA32 processing buffers (VEL_IPLAllocSrcBuffer32, "
            "VEL_IPLAllocDstBuffer32) made for the present page size");
        return false;
    }
    const imaging::ImageView from = page_view(src), to = page_view(dst);
    bool moved = false;
    if (edge_mode == kPanEdgeClear) {
        std::memset(dst, 0, page().pixel_count() * 4);
        moved = imaging::overlay(to, from, dx, dy, 1.0, imaging::OverlayMode::Copy);
    } else {
        imaging::WarpOptions options;
        options.edge = imaging::warp_edge_from_code(edge_mode);
        options.background = colour;
        moved = imaging::warp_offset(from, to, dx, dy, options);
    }
    if (!moved) return false;
    if (!write_back_merge(dst, compose::kNormal, 255, through_mask)) {
        frame::refuse("the pan needs a page-sized current layer to merge into");
        return false;
    }
    return true;
}

}  // namespace vel::process
