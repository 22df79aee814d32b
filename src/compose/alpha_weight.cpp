#include "compose/alpha_weight.h"

#include <algorithm>
#include <cstddef>

#include "engine/texture_plane.h"
#include "engine/page.h"
#include "engine/strength.h"
#include "engine/mask_plane.h"

namespace vel::compose {
namespace {

// Weights the alpha bytes of `cols` pixels of one buffer row that cover page row `row`
// from page column `col` on.
void weight_row(uint8_t* px, const uint8_t* texture, const uint16_t* mask, int row, int col,
                int cols) {
    const size_t first =
        static_cast<size_t>(row) * static_cast<size_t>(page().width) + static_cast<size_t>(col);
    for (int i = 0; i < cols; ++i, px += 4) {
        const uint32_t weight = engine::pixel_strength(texture, mask, first + size_t(i));
        if (weight == 65535) continue;  // weight 1 leaves the byte as it is
        px[3] = static_cast<uint8_t>(static_cast<int32_t>(weight / 65535.0 * px[3]));
    }
}

// Weights the part of a width x height buffer placed at page (x, y) that lies inside the
// page. False when there is nothing to weight by.
bool weight_rect(uint8_t* pixels, int x, int y, int width, int height) {
    const uint8_t* texture = texture_plane();
    // A mask never written is open everywhere: it weights nothing, but it is there.
    const uint16_t* mask = active_mask();
    if (!texture && !mask_in_force()) return false;
    const Page& pg = page();
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, pg.width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, pg.height);
    if (!pixels || right <= left || bottom <= top) return true;
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    for (int64_t row = top; row < bottom; ++row) {
        uint8_t* px =
            pixels + static_cast<size_t>(row - y) * row_bytes + static_cast<size_t>(left - x) * 4;
        weight_row(px, texture, mask, static_cast<int>(row), static_cast<int>(left),
                   static_cast<int>(right - left));
    }
    return true;
}

}  // namespace

void weight_rgba32_by_mask_and_texture(uint8_t* pixels, int width, int height) {
    if (!pixels) return;
    weight_rect(pixels, 0, 0, width, height);
}

int weight_rgba32_rect_by_mask_and_texture(uint8_t* pixels, int x, int y, int width, int height) {
    if (!pixels) return 0;
    return weight_rect(pixels, x, y, width, height) ? 1 : 0;
}

}  // namespace vel::compose
