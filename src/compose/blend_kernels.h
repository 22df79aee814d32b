// The lane kernels behind blend_batch.h, one set per kernel level: the baseline kernels
// and, in builds with the x86 kernels, the AVX2 ones. blend_batch.cpp picks the set of the
// current level (platform/cpu.h).
#pragma once

#include <cstdint>

#include "compose/blend_batch.h"
#include "platform/cpu.h"

namespace vel::compose::kernels {

// merge_row_lanes.cpp: the merge form of a batch, and the merge row of the colour modes.
void composite_batch_baseline(int32_t mode, FloatBatch& batch);
void merge_colour_row_baseline(const uint16_t* src, uint16_t* dst, int width, uint32_t opacity,
                               int32_t mode, bool alpha_lock);
// span_lanes.cpp: one display-list entry over a display span.
void display_entry_baseline(DisplaySpan& span, const uint16_t* src, const uint16_t* mask, int step,
                            uint32_t opacity, int32_t mode, bool background);

#if VEL_X86_KERNELS
void composite_batch_avx2(int32_t mode, FloatBatch& batch);
void merge_colour_row_avx2(const uint16_t* src, uint16_t* dst, int width, uint32_t opacity,
                           int32_t mode, bool alpha_lock);
void display_entry_avx2(DisplaySpan& span, const uint16_t* src, const uint16_t* mask, int step,
                        uint32_t opacity, int32_t mode, bool background);
#endif

}  // namespace vel::compose::kernels
