// The brush-sized planes the page owns on behalf of the brush engine: the twenty grit
// buffers, the brush shape plane and the blend buffer.
#pragma once

#include <array>
#include <cstdint>

#include "engine/page.h"
#include "engine/plane.h"

namespace vel::brush {

constexpr int kGritBuffers = 20;
constexpr int kGritMargin = 25;
constexpr int kShapeNameSize = 1024;

struct BrushPlanes {
    std::array<Plane<uint8_t>, kGritBuffers> grit;  // (B + 25)^2 bytes each
    uint8_t* grit_position = nullptr;
    Plane<uint16_t> shape;         // B x B values
    LayerRecord blend_buffer;      // B x B RGBA64
    Plane<uint8_t> shape_picture;  // RGBA32 picture cached by the brush shape generator
    int32_t shape_picture_width = 0, shape_picture_height = 0;
    std::array<char, kShapeNameSize> shape_picture_name{};  // empty: nothing cached
    int32_t shape_picture_rotation = 0;  // degrees already applied to the cached picture
};

BrushPlanes& planes();

// Allocates the grit buffers, the shape plane and the blend buffer for maximum brush
// size b. With `zero_blend` the first b^2 x 2 bytes of the blend buffer are cleared.
// Returns false when any of them could not be had (the others stay allocated).
bool allocate_planes(int b, bool zero_blend);

// Frees the grit buffers, the shape plane, the blend buffer, the paint layer and the
// cached shape picture.
void release_planes();

}  // namespace vel::brush
