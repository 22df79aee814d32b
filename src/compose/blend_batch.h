// Compositing in vector lanes, bit for bit the scalar reference (blend.h, render.cpp):
// batches of pixels that reach the floating-point stage, collected by the merge core after
// the integer stages; whole merge rows of the colour modes; and display-list entries over
// a display span. The formulas are those of blend_formulas.h, one pixel per lane.
//
// The lane types are in lanes.h and lanes_x8.h, the merge kernels in merge_row_lanes.cpp,
// the span kernel in span_lanes.cpp; blend_batch.cpp gives each call to the kernels of the
// current kernel level (platform/cpu.h), baseline or AVX2.
#pragma once

#include <cstdint>

#include "compose/blend_modes.h"
#include "platform/cpu.h"

namespace vel::compose {

struct FloatBatch {
    static constexpr int kCapacity = 64;
    int count = 0;
    // Source after the alpha stage: colour and effective alpha as integer values, and
    // R + G + B (for the texturize lightness).
    alignas(32) float sr[kCapacity], sg[kCapacity], sb[kCapacity], su[kCapacity], ssum[kCapacity];
    // Destination: integer channels.
    alignas(32) float dr[kCapacity], dg[kCapacity], db[kCapacity], da[kCapacity];
    // Integer results of the merge form.
    alignas(32) int32_t out_r[kCapacity], out_g[kCapacity], out_b[kCapacity], out_a[kCapacity];
    // The caller's position of each pixel.
    int32_t index[kCapacity];

    bool full() const { return count == kCapacity; }
    void add(uint32_t r, uint32_t g, uint32_t b, uint32_t u, float d0, float d1, float d2, float d3,
             int32_t at) {
        const int i = count++;
        sr[i] = static_cast<float>(r);
        sg[i] = static_cast<float>(g);
        sb[i] = static_cast<float>(b);
        su[i] = static_cast<float>(u);
        ssum[i] = static_cast<float>(r + g + b);
        dr[i] = d0;
        dg[i] = d1;
        db[i] = d2;
        da[i] = d3;
        index[i] = at;
    }
};

// Stages 5 and 6 over the batch: the destination is 16-bit integers (dr..da); the stored
// channels are left in out_r..out_a.
void composite_batch_to_integers(int32_t mode, FloatBatch& batch);

// A merge row for a mode the lane kernels serve (SpanKernel::Lanes) without a layer mask, wholly in
// vector lanes; bit for bit the scalar merge. `mode` is a checked mode.
void merge_colour_mode_row(const uint16_t* src, uint16_t* dst, int width, uint32_t opacity,
                           int32_t mode, bool alpha_lock);

// The running composites of a span of up to 64 display pixels: integers while every
// contribution came through the integer steps, fractions (colour / 65280, alpha / 65535)
// once a real blend happened.
struct DisplaySpan {
    static constexpr int kCapacity = 64;
    int count = 0;
    alignas(32) int32_t r[kCapacity], g[kCapacity], b[kCapacity], a[kCapacity];
    alignas(32) float fr[kCapacity], fg[kCapacity], fb[kCapacity], fa[kCapacity];
    alignas(32) int32_t fractional[kCapacity];  // -1: the fractions hold the composite
};

// The display-list entries the span kernel composites (the colour modes and "Layer Mask").
// At the reference kernel level the renderer composites every entry pixel by pixel.
inline bool span_kernel_handles(int32_t mode) {
    return blend_mode(mode).span != SpanKernel::Batched &&
           platform::kernel_level() != platform::KernelLevel::Reference;
}

// Composites one display-list entry over the span, in vector lanes, exactly as the
// per-pixel renderer does. Pixel j of the span reads src + 4 x step x j and, when given,
// the layer-mask pixel at mask + 4 x step x j. `mode` is a checked mode that
// span_kernel_handles. A background entry is drawn opaque and unmasked.
void composite_display_entry(DisplaySpan& span, const uint16_t* src, const uint16_t* mask, int step,
                             uint32_t opacity, int32_t mode, bool background);

}  // namespace vel::compose
