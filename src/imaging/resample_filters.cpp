// The resampling kernels and the table of named resizes. The formulas are written above
// each kernel; docs/resampling.md gives the same table with the reasons for each choice.
#include <cmath>
#include <cstring>
#include <numbers>

#include "imaging/resample.h"
#include "imaging/resample_internal.h"

namespace vel::imaging {
namespace {

using std::numbers::pi;

double sinc(double x) {
    if (x == 0.0) return 1.0;
    const double a = pi * x;
    return std::sin(a) / a;
}

// Box: 1 on [-1/2, 1/2), half-open so that a pixel centre on the edge counts once.
double box(double x) {
    return (x >= -0.5 && x < 0.5) ? 1.0 : 0.0;
}

// Triangle (tent, linear B-spline): 1 - |x| on |x| < 1.
double triangle(double x) {
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

// Hamming-windowed sinc, window of half-width 1: sinc(x) (0.54 + 0.46 cos(pi x)) on |x| < 1.
// (The bare window does not vanish at its ends; the sinc factor makes the kernel continuous.)
double hamming(double x) {
    return std::fabs(x) < 1.0 ? sinc(x) * (0.54 + 0.46 * std::cos(pi * x)) : 0.0;
}

// Hann-windowed ("Hanning") sinc, half-width 1: sinc(x) (0.5 + 0.5 cos(pi x)) on |x| < 1.
double hanning(double x) {
    return std::fabs(x) < 1.0 ? sinc(x) * (0.5 + 0.5 * std::cos(pi * x)) : 0.0;
}

// Gaussian with sigma = 1/2: sqrt(2 / pi) exp(-2 x^2), cut at 2.5 sigma.
double gaussian(double x) {
    return std::fabs(x) < 1.25 ? std::sqrt(2.0 / pi) * std::exp(-2.0 * x * x) : 0.0;
}

// Bell (quadratic B-spline): 3/4 - x^2 on |x| < 1/2, (|x| - 3/2)^2 / 2 on 1/2 <= |x| < 3/2.
double bell(double x) {
    x = std::fabs(x);
    if (x < 0.5) return 0.75 - x * x;
    if (x < 1.5) {
        const double t = x - 1.5;
        return 0.5 * t * t;
    }
    return 0.0;
}

// The Mitchell-Netravali family of cubics with parameters B and C:
//   |x| < 1:      ((12 - 9B - 6C)|x|^3 + (-18 + 12B + 6C)|x|^2 + (6 - 2B)) / 6
//   1 <= |x| < 2: ((-B - 6C)|x|^3 + (6B + 30C)|x|^2 + (-12B - 48C)|x| + (8B + 24C)) / 6
// B = 0 gives Keys' cubic convolution with a = -C; B = 1, C = 0 the cubic B-spline.
template <int kB6, int kC6>  // B and C in sixths, so that 1/3 is exact
double bc_cubic(double x) {
    constexpr double B = kB6 / 6.0, C = kC6 / 6.0;
    x = std::fabs(x);
    if (x < 1.0)
        return ((12.0 - 9.0 * B - 6.0 * C) * x * x * x + (-18.0 + 12.0 * B + 6.0 * C) * x * x +
                (6.0 - 2.0 * B)) /
               6.0;
    if (x < 2.0)
        return ((-B - 6.0 * C) * x * x * x + (6.0 * B + 30.0 * C) * x * x +
                (-12.0 * B - 48.0 * C) * x + (8.0 * B + 24.0 * C)) /
               6.0;
    return 0.0;
}

// Cubic B-spline (B = 1, C = 0).
double bspline(double x) {
    return bc_cubic<6, 0>(x);
}
// "Cubic 1": cubic convolution with a = -1 (B = 0, C = 1).
double cubic1(double x) {
    return bc_cubic<0, 6>(x);
}
// "Cubic 2": cubic convolution with a = -3/4 (B = 0, C = 3/4).
double cubic2(double x) {
    // C = 3/4 is not a whole number of sixths; written out for B = 0:
    //   |x| < 1: (a + 2)|x|^3 - (a + 3)|x|^2 + 1,  1 <= |x| < 2: a|x|^3 - 5a|x|^2 + 8a|x| - 4a
    constexpr double a = -0.75;
    x = std::fabs(x);
    if (x < 1.0) return (a + 2.0) * x * x * x - (a + 3.0) * x * x + 1.0;
    if (x < 2.0) return a * x * x * x - 5.0 * a * x * x + 8.0 * a * x - 4.0 * a;
    return 0.0;
}
// Mitchell-Netravali's recommended B = C = 1/3.
double mitchell(double x) {
    return bc_cubic<2, 2>(x);
}
// Catmull-Rom (B = 0, C = 1/2; cubic convolution with a = -1/2).
double catrom(double x) {
    return bc_cubic<0, 3>(x);
}

// Lanczos, three lobes: sinc(x) sinc(x / 3) on |x| < 3.
double lanczos3(double x) {
    return std::fabs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
}

// Sinc without a window, cut at |x| = 4.
double sinc4(double x) {
    return std::fabs(x) < 4.0 ? sinc(x) : 0.0;
}

// Hermite: 2|x|^3 - 3|x|^2 + 1 on |x| < 1 (a smooth step between neighbours).
double hermite(double x) {
    x = std::fabs(x);
    return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0;
}

struct FilterEntry {
    const char* name;
    Filter filter;
    double support;
    double (*fn)(double);
};

// Indexed by the filter's mode number.
constexpr FilterEntry kFilters[kFilterCount] = {
    {"Box", Filter::Box, 0.5, box},
    {"Triangle", Filter::Triangle, 1.0, triangle},
    {"Hamming", Filter::Hamming, 1.0, hamming},
    {"Gaussian", Filter::Gaussian, 1.25, gaussian},
    {"Bell", Filter::Bell, 1.5, bell},
    {"B-Spline", Filter::BSpline, 2.0, bspline},
    {"Cubic 1", Filter::Cubic1, 2.0, cubic1},
    {"Cubic 2", Filter::Cubic2, 2.0, cubic2},
    {"Lanczos3", Filter::Lanczos3, 3.0, lanczos3},
    {"Mitchell", Filter::Mitchell, 2.0, mitchell},
    {"Sinc", Filter::Sinc, 4.0, sinc4},
    {"Hermite", Filter::Hermite, 1.0, hermite},
    {"Hanning", Filter::Hanning, 1.0, hanning},
    {"Catrom", Filter::Catrom, 2.0, catrom},
};

const FilterEntry* entry(Filter f) {
    const auto i = static_cast<int32_t>(f);
    return (i >= 0 && i < kFilterCount) ? &kFilters[i] : nullptr;
}

struct MethodEntry {
    const char* name;
    ResizeMethod method;
};

constexpr MethodEntry kMethods[] = {
    {"Area Average", ResizeMethod::AreaAverage},
    {"Nearest Neighbor", ResizeMethod::NearestNeighbor},
    {"Bilinear", ResizeMethod::Bilinear},
    {"Bicubic", ResizeMethod::Bicubic},
};

}  // namespace

bool filter_from_name(const char* name, Filter* out) {
    if (!name || !out) return false;
    for (const FilterEntry& e : kFilters) {
        if (std::strcmp(name, e.name) == 0) {
            *out = e.filter;
            return true;
        }
    }
    return false;
}

const char* filter_name(Filter f) {
    const FilterEntry* e = entry(f);
    return e ? e->name : "";
}

double filter_support(Filter f) {
    const FilterEntry* e = entry(f);
    return e ? e->support : 0.0;
}

double filter_kernel(Filter f, double x) {
    const FilterEntry* e = entry(f);
    return e ? e->fn(x) : 0.0;
}

bool resize_choice_from_name(const char* name, ResizeChoice* out) {
    if (!name || !out) return false;
    for (const MethodEntry& m : kMethods) {
        if (std::strcmp(name, m.name) == 0) {
            *out = ResizeChoice{m.method, Filter::Lanczos3};
            return true;
        }
    }
    Filter f;
    if (!filter_from_name(name, &f)) return false;
    *out = ResizeChoice{ResizeMethod::Filtered, f};
    return true;
}

namespace detail {

KernelSpec kernel_spec(Filter f) {
    const FilterEntry* e = entry(f);
    return e ? KernelSpec{e->fn, e->support} : KernelSpec{};
}

KernelSpec bilinear_kernel() {
    return {triangle, 1.0};
}
KernelSpec bicubic_kernel() {
    return {catrom, 2.0};
}

}  // namespace detail
}  // namespace vel::imaging
