// The dispatch of the lane kernels: the kernel set of the current level.
#include "compose/blend_batch.h"

#include "compose/blend_kernels.h"

namespace vel::compose {
namespace {

struct Kernels {
    void (*composite_batch)(int32_t, FloatBatch&);
    void (*merge_colour_row)(const uint16_t*, uint16_t*, int, uint32_t, int32_t, bool);
    void (*display_entry)(DisplaySpan&, const uint16_t*, const uint16_t*, int, uint32_t, int32_t,
                          bool);
};

// The reference level has no lane kernels of its own (its callers take the per-pixel
// route) and gets the baseline ones.
const Kernels& current_kernels() {
    static constexpr Kernels baseline = {kernels::composite_batch_baseline,
                                         kernels::merge_colour_row_baseline,
                                         kernels::display_entry_baseline};
#if VEL_X86_KERNELS
    static constexpr Kernels avx2 = {kernels::composite_batch_avx2, kernels::merge_colour_row_avx2,
                                     kernels::display_entry_avx2};
    if (platform::kernel_level() == platform::KernelLevel::Avx2) return avx2;
#endif
    return baseline;
}

}  // namespace

void composite_batch_to_integers(int32_t mode, FloatBatch& batch) {
    current_kernels().composite_batch(mode, batch);
}

void merge_colour_mode_row(const uint16_t* src, uint16_t* dst, int width, uint32_t opacity,
                           int32_t mode, bool alpha_lock) {
    current_kernels().merge_colour_row(src, dst, width, opacity, mode, alpha_lock);
}

void composite_display_entry(DisplaySpan& span, const uint16_t* src, const uint16_t* mask, int step,
                             uint32_t opacity, int32_t mode, bool background) {
    current_kernels().display_entry(span, src, mask, step, opacity, mode, background);
}

}  // namespace vel::compose
