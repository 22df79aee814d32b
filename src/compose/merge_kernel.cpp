#include "compose/merge_kernel.h"

#include "compose/blend_batch.h"
#include "platform/cpu.h"

namespace vel::compose {
namespace {

// Composites the collected pixels and stores them into the destination row.
void flush(int32_t mode, FloatBatch& batch, uint16_t* dst, bool alpha_lock) {
    if (batch.count == 0) return;
    composite_batch_to_integers(mode, batch);
    for (int i = 0; i < batch.count; ++i) {
        uint16_t* d = dst + static_cast<size_t>(batch.index[i]) * 4;
        d[0] = static_cast<uint16_t>(batch.out_r[i]);
        d[1] = static_cast<uint16_t>(batch.out_g[i]);
        d[2] = static_cast<uint16_t>(batch.out_b[i]);
        if (!alpha_lock) d[3] = static_cast<uint16_t>(batch.out_a[i]);
    }
    batch.count = 0;
}

}  // namespace

void merge_row(const uint16_t* src, const uint16_t* mask, uint16_t* dst, int width,
               uint32_t opacity, int32_t mode, bool alpha_lock) {
    if (platform::kernel_level() == platform::KernelLevel::Reference) {
        merge_row_reference(src, mask, dst, width, opacity, mode, alpha_lock);
        return;
    }
    if (!mask && blend_mode(mode).span == SpanKernel::Lanes) {
        merge_colour_mode_row(src, dst, width, opacity, mode, alpha_lock);
        return;
    }
    // The integer stages run pixel by pixel; pixels that blend are collected, by their
    // blend-stage mode (the mode itself, or "Texturize2" for the two texture shaders),
    // and composited in batches. Each pixel is written once, so the order is free.
    FloatBatch same, texturize2;
    for (int i = 0; i < width; ++i) {
        PreparedSource s;
        if (!prepare_source(src + 4 * i, opacity, mode, mask ? mask + 4 * i : nullptr, s)) continue;
        uint16_t* d = dst + 4 * i;
        if (d[3] == 0) {
            blend_prepared(s, d, alpha_lock);
            continue;
        }
        FloatBatch& batch = s.mode == mode ? same : texturize2;
        batch.add(s.r, s.g, s.b, s.u, d[0], d[1], d[2], d[3], i);
        if (batch.full()) flush(s.mode, batch, dst, alpha_lock);
    }
    flush(mode, same, dst, alpha_lock);
    flush(kTexturize2, texturize2, dst, alpha_lock);
}

}  // namespace vel::compose
