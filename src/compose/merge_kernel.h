// The row loop of the merge core, with a scalar reference and a vectorised path.
#pragma once

#include <cstdint>

#include "compose/blend.h"

namespace vel::compose {

// The reference: the blend function pixel by pixel. `mask` is null or a layer-mask row
// addressed like `src`; `mode` is a checked mode.
inline void merge_row_reference(const uint16_t* src, const uint16_t* mask, uint16_t* dst, int width,
                                uint32_t opacity, int32_t mode, bool alpha_lock) {
    for (int i = 0; i < width; ++i, src += 4, dst += 4) {
        PreparedSource s;
        if (!prepare_source(src, opacity, mode, mask ? mask + 4 * i : nullptr, s)) continue;
        blend_prepared(s, dst, alpha_lock);
    }
}

// The row loop the merge core uses: bit for bit the reference, faster where it can be.
void merge_row(const uint16_t* src, const uint16_t* mask, uint16_t* dst, int width,
               uint32_t opacity, int32_t mode, bool alpha_lock);

}  // namespace vel::compose
