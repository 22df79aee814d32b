// Internals of the separable resampler, shared by its source files and its tests.
//
// A resize runs as two one-dimensional passes. The horizontal pass turns each 8-bit source
// row into an intermediate row of 16-bit values carrying kMidBits fractional bits; the
// vertical pass combines intermediate rows into 8-bit destination rows. Intermediate rows
// live in a small ring (one slot per vertical tap), so a resize needs no full-size
// intermediate picture and each source row is filtered once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/image.h"
#include "imaging/resample.h"

namespace vel::imaging::detail {

// Fractional bits of the intermediate rows. Six bits keep the two passes together exact
// where the mathematics is exact (a box halving gives the rounded 2 x 2 mean) while the
// largest intermediate value, 255 << 6 = 16320, leaves the vertical pass's 32-bit sums
// room for kernels with negative lobes.
constexpr int kMidBits = 6;
constexpr int kMidMax = 255 << kMidBits;

// The fixed-point weights of one axis. Every output index o reads `taps` consecutive source
// indices from start[o] (start[o] + taps <= source size; weights outside the kernel are
// 0), with weights weights[o * taps + k] in units of 1 / 2^bits. The weights of each output
// sum to exactly 2^bits, so a constant line stays constant.
struct AxisWeights {
    int in_size = 0;
    int out_size = 0;
    int taps = 0;
    int bits = 0;
    std::vector<int32_t> start;
    std::vector<int16_t> weights;
};

// How the weights of an axis are made.
enum class WeightKind {
    Scaled,     // the kernel is stretched by the reduction factor when reducing
    Pointwise,  // the kernel keeps its width (pure interpolation)
    Area,       // each output is the mean of the source interval it covers
};

// The kernel used by the weight builder: a function and its support at scale 1.
struct KernelSpec {
    double (*fn)(double) = nullptr;
    double support = 0.0;
};
KernelSpec kernel_spec(Filter f);
KernelSpec bilinear_kernel();
KernelSpec bicubic_kernel();

// Builds the weights for one axis. `max_input` is the largest input value the pass will
// see (255 for 8-bit rows, kMidMax for intermediate rows): the precision is chosen so that
// no sum can leave 32 bits and every weight fits 16 bits. False only for bad sizes or
// when memory runs out.
bool build_weights(int in_size, int out_size, WeightKind kind, const KernelSpec& kernel,
                   int max_input, int min_bits, AxisWeights& out);

// One horizontal pass over a row: `channels` bytes per pixel, src holds in_size pixels.
// To intermediate values (kMidBits fractional bits, clamped to 0 .. kMidMax) ...
void horizontal_to_mid(const uint8_t* src, int16_t* dst, int channels, const AxisWeights& w);
// ... or straight to 8-bit values (when no vertical pass follows).
void horizontal_to_bytes(const uint8_t* src, uint8_t* dst, int channels, const AxisWeights& w);
// One vertical output row: `rows[k]` is the intermediate row of source index
// w.start[o] + k, `count` values per row.
void vertical_to_bytes(const int16_t* const* rows, const int16_t* weights, int taps, int bits,
                       uint8_t* dst, size_t count);

// The plain scalar versions of the passes, the reference the fast versions are tested
// against. The horizontal ones compute outputs `first` .. w.out_size - 1.
void horizontal_to_mid_reference(const uint8_t* src, int16_t* dst, int channels, const AxisWeights& w,
                              int first = 0);
void horizontal_to_bytes_reference(const uint8_t* src, uint8_t* dst, int channels,
                                const AxisWeights& w, int first = 0);
void vertical_to_bytes_reference(const int16_t* const* rows, const int16_t* weights, int taps,
                              int bits, uint8_t* dst, size_t count);

// Runs a two-pass resize with the given axis weights (either may be null: that axis is
// copied). Checks the operands.
bool resize_separable(const ImageView& src, const ImageView& dst, WeightKind kind,
                      const KernelSpec& kernel);

// True when the byte ranges of two valid views overlap.
bool views_overlap(const ImageView& a, const ImageView& b);

}  // namespace vel::imaging::detail
