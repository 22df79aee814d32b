// View rendering: the visible layers and the paint layer composited for display into a
// host BGR24 buffer, at 1:1, magnified or reduced scale.
#pragma once

#include <cstdint>

#include "engine/page.h"

namespace vel::compose {

constexpr int kCheckerShift = 5;  // 32 x 32 page-pixel squares
constexpr uint32_t kCheckerDark = 0x9FFF;
constexpr uint32_t kCheckerLight = 65535;

// One entry of the display list.
struct DisplayEntry {
    const uint16_t* pixels;  // page-sized RGBA64, page stride
    uint32_t opacity;
    int32_t mode;          // checked mode
    const uint16_t* mask;  // pixels of the next entry when it is a visible "Layer Mask"
};

struct DisplayList {
    DisplayEntry entries[kLayerSlots + 1];
    int count = 0;
    bool background = false;  // entry 0 is the background layer, drawn opaque
};

// Builds the list for the current state: visible page-sized layers from slot 1 up except
// "Texturize3" ones, with the paint layer directly above the current layer.
void build_display_list(DisplayList& list);

// Composites the display list at page pixel index `pixel` (y x page width + x) into
// 16-bit R, G, B, A (before tracing, checkerboard and tint).
void composite_display_pixel(const DisplayList& list, size_t pixel, uint32_t out[4]);

// The same for `count` (at most 64) page pixels from `first`, `step` pixels apart, in
// vector lanes where the entry allows; bit for bit composite_display_pixel.
void composite_display_span(const DisplayList& list, size_t first, int step, int count,
                            uint32_t (*out)[4]);

// Renders the page rectangle into dst (BGR24, rows row_bytes apart). Returns 0 when
// there is no current layer, 1 otherwise.
int render(uint8_t* dst, int row_bytes, int x, int y, int width, int height);

}  // namespace vel::compose
