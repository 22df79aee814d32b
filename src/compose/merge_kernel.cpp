#include "compose/merge_kernel.h"

namespace vel::compose {

void merge_row(const uint16_t* src, const uint16_t* mask, uint16_t* dst, int width,
               uint32_t opacity, int32_t mode, bool alpha_lock) {
    merge_row_reference(src, mask, dst, width, opacity, mode, alpha_lock);
}

}  // namespace vel::compose
