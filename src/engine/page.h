// The page: its size, the 64-slot layer table and the current layer. Every subsystem
// reads these; only the engine subsystem changes them.
#pragma once

#include <array>
#include <cstdint>

#include "engine/plane.h"

namespace vel {

constexpr int kLayerSlots = 64;
constexpr int kTraceSlot = 0;
constexpr int kBackgroundSlot = 1;
constexpr int kMaxPageSide = 10000;
constexpr int kModeNameSize = 50;

// One layer slot. The paint layer and the blend buffer use the same record.
struct LayerRecord {
    Plane<uint16_t> pixels;  // RGBA64, width x height, row 0 first; empty: no layer
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // width x 4, in 16-bit units
    uint8_t visible = 0;
    uint8_t alpha_lock = 0;
    uint16_t opacity = 0;  // 0..256
    char mode_name[kModeNameSize] = {};
    int32_t mode = 0;
    int32_t paint_x0 = 0, paint_y0 = 0, paint_x1 = 0, paint_y1 = 0;

    uint16_t* px() const { return pixels.data(); }
    bool has_pixels() const { return static_cast<bool>(pixels); }
    // Pixel (x, y); the caller guarantees it lies inside the layer.
    uint16_t* at(int x, int y) const {
        return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(stride) +
               static_cast<size_t>(x) * 4;
    }
};

struct Page {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // width x 4, in 16-bit units
    int32_t brush_size = 0;
    int32_t brush_stride = 0;
    int32_t reserved = 0;
    int32_t current_number = 0;
    LayerRecord* current = nullptr;
    int32_t top_layer = 0;
    bool exists = false;  // from VEL_CreateImage to VEL_DeleteImage; the size outlives it
    std::array<LayerRecord, kLayerSlots> layers;

    size_t pixel_count() const {
        return static_cast<size_t>(width) * static_cast<size_t>(height);
    }
};

Page& page();

inline bool valid_layer_number(int n) { return n >= 0 && n < kLayerSlots; }

// The layer in slot n when n is valid and the slot holds pixels; otherwise nullptr.
LayerRecord* layer_if_present(int n);

// True when the layer's pixel block is at least page-sized, so that page-sized
// operations can walk it with the page's width, height and stride.
bool covers_page(const LayerRecord& layer);

// layer_if_present for a layer number the host gave: a refusal says why there is none.
LayerRecord* host_layer(int n);
// For calls that walk a page-sized host buffer: whether a page exists, with a refusal that
// says so when none does (after VEL_DeleteImage the page keeps its size but no buffer of
// that size is expected any more).
bool host_page_exists();
// host_layer for page-sized operations: also refuses a layer whose size is not the page's.
LayerRecord* host_page_layer(int n);

}  // namespace vel
