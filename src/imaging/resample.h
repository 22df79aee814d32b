// Resampling: one separable resampler with precomputed fixed-point weights.
//
// Every operation takes a source and a destination view of the same bytes per pixel
// (1, 3, 4 or 8; every byte is treated as an independent 8-bit channel, so 8-byte
// pixels are eight one-byte channels) and fills the destination at its own size. The
// two views must not overlap. An operation returns false, and writes nothing, for an
// invalid view, different bytes per pixel, or overlapping views.
//
// The kernels, their support and the fixed-point scheme are described in
// docs/resampling.md.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// The named convolution filters. The numeric value is the filter's mode number.
enum class Filter : int32_t {
    Box = 0,
    Triangle = 1,
    Hamming = 2,
    Gaussian = 3,
    Bell = 4,
    BSpline = 5,
    Cubic1 = 6,
    Cubic2 = 7,
    Lanczos3 = 8,
    Mitchell = 9,
    Sinc = 10,
    Hermite = 11,
    Hanning = 12,
    Catrom = 13,
};
constexpr int kFilterCount = 14;

// The filter called `name`, compared exactly (case included) with the engine's names:
// "Box", "Triangle", "Hamming", "Gaussian", "Bell", "B-Spline", "Cubic 1", "Cubic 2",
// "Lanczos3", "Mitchell", "Sinc", "Hermite", "Hanning", "Catrom". False for anything else
// (including a null name); *out is then unchanged.
bool filter_from_name(const char* name, Filter* out);

// The engine's name of a filter ("B-Spline" for Filter::BSpline ...); "" for a value
// outside the table.
const char* filter_name(Filter f);

// The kernel's support radius at scale 1 (in source pixels), 0 for a value outside the table.
double filter_support(Filter f);

// The kernel's value at x (source pixels, scale 1); 0 for a value outside the table.
double filter_kernel(Filter f, double x);

// Convolution resize with a named filter. When reducing, the kernel is stretched by the
// reduction factor (so it averages, not aliases); when enlarging it interpolates. An axis
// whose size does not change is copied unchanged.
bool resize_filtered(const ImageView& src, const ImageView& dst, Filter f);

// Bilinear interpolation from the 2 x 2 nearest source pixels (no area averaging when
// reducing).
bool resize_bilinear(const ImageView& src, const ImageView& dst);

// Bicubic interpolation (cubic convolution, a = -0.5) from the 4 x 4 nearest source
// pixels (no area averaging when reducing).
bool resize_bicubic(const ImageView& src, const ImageView& dst);

// Nearest neighbour: every destination pixel is a copy of the source pixel under its centre.
bool resample_nearest(const ImageView& src, const ImageView& dst);

// Area average (decimation): every destination pixel is the mean of the source area it
// covers, partly covered source pixels counting by their covered fraction.
bool resize_decimate(const ImageView& src, const ImageView& dst);

// Every resize the engine names, as one choice.
enum class ResizeMethod : int32_t { AreaAverage, NearestNeighbor, Bilinear, Bicubic, Filtered };
struct ResizeChoice {
    ResizeMethod method = ResizeMethod::Filtered;
    Filter filter = Filter::Lanczos3;  // used when method is Filtered
};

// The resize called `name`, compared exactly: "Area Average", "Nearest Neighbor",
// "Bilinear", "Bicubic" or one of the filter names above. False for anything else.
bool resize_choice_from_name(const char* name, ResizeChoice* out);

// Runs the chosen resize.
bool resize(const ImageView& src, const ImageView& dst, const ResizeChoice& choice);

}  // namespace vel::imaging
