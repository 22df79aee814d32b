#include "imaging/gaussian_recursive.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/cpu.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vel::imaging::gaussian_detail {
namespace {

// Lanes filtered together: 16 floats, two vectors of eight.
constexpr int kLanes = 16;
typedef float V8 __attribute__((vector_size(32)));

// Standard deviations past this (per axis, in pixels) count as this: the kernel is then far
// wider than any page and single-precision poles stay distinguishable from 1.
constexpr double kMaxSigma = 65536;

// The two complex poles z and weights a of one axis: h(m) = Re(sum a_k z_k^m), m >= 0,
// already divided by the sum of h over all samples (both sides). start_causal = 1/(1 - z)
// and start_anti = z/(1 - z) are the recursions' steady states for a unit edge value.
struct Poles {
    float zr[2], zi[2], ar[2], ai[2];
    float cr[2], ci[2], er[2], ei[2];
};

Poles make_poles(double sigma) {
    // Fitted weights (cosine a, sine b), decays and frequencies of the two terms.
    constexpr double kCos[2] = {1.680, -0.6803}, kSin[2] = {3.735, -0.2598};
    constexpr double kDecay[2] = {1.783, 1.723}, kFreq[2] = {0.6318, 1.997};
    Poles p{};
    std::complex<double> z[2], a[2];
    for (int k = 0; k < 2; ++k) {
        const std::complex<double> zk = std::exp(std::complex<double>(-kDecay[k], kFreq[k]) / sigma);
        p.zr[k] = float(zk.real());
        p.zi[k] = float(zk.imag());
        z[k] = {p.zr[k], p.zi[k]};
        // Re(a z^m) = Re(a) cos - Im(a) sin, times the decay.
        a[k] = {kCos[k], -kSin[k]};
    }
    // The sum over all samples of h(|m|): the causal sum 1/(1 - z) plus the anti-causal
    // z/(1 - z), from the single-precision poles actually used.
    double total = 0;
    for (int k = 0; k < 2; ++k) total += (a[k] * (1.0 + z[k]) / (1.0 - z[k])).real();
    for (int k = 0; k < 2; ++k) {
        a[k] /= total;
        p.ar[k] = float(a[k].real());
        p.ai[k] = float(a[k].imag());
        const std::complex<double> c = 1.0 / (1.0 - z[k]), e = z[k] / (1.0 - z[k]);
        p.cr[k] = float(c.real());
        p.ci[k] = float(c.imag());
        p.er[k] = float(e.real());
        p.ei[k] = float(e.imag());
    }
    return p;
}

// Filters kLanes independent lines of n samples stored lane-interleaved in x (x[i * kLanes
// + l]), in place; `causal` holds n * kLanes floats of scratch.
//   causal      y+[i] = sum over m >= 0 of x[i - m] h(m):  u = x[i] + z u
//   anti-causal y-[i] = sum over m >= 1 of x[i + m] h(m):  v = z (x[i + 1] + v)
// Samples before the first and after the last repeat the edge values.
__attribute__((always_inline)) inline void filter_lanes_body(float* x, float* causal, int n,
                                                             const Poles& p) {
    V8 ur[2][2], ui[2][2];
    for (int h = 0; h < 2; ++h) {
        V8 x0;
        std::memcpy(&x0, x + h * 8, sizeof x0);
        for (int k = 0; k < 2; ++k) {
            ur[k][h] = x0 * p.cr[k];
            ui[k][h] = x0 * p.ci[k];
        }
        V8 y = ur[0][h] * p.ar[0] - ui[0][h] * p.ai[0] + ur[1][h] * p.ar[1] - ui[1][h] * p.ai[1];
        std::memcpy(causal + h * 8, &y, sizeof y);
    }
    for (int i = 1; i < n; ++i) {
        const float* xi = x + size_t(i) * kLanes;
        float* ci = causal + size_t(i) * kLanes;
        for (int h = 0; h < 2; ++h) {
            V8 v;
            std::memcpy(&v, xi + h * 8, sizeof v);
            V8 y = {};
            for (int k = 0; k < 2; ++k) {
                const V8 r = v + ur[k][h] * p.zr[k] - ui[k][h] * p.zi[k];
                const V8 m = ui[k][h] * p.zr[k] + ur[k][h] * p.zi[k];
                ur[k][h] = r;
                ui[k][h] = m;
                y += r * p.ar[k] - m * p.ai[k];
            }
            std::memcpy(ci + h * 8, &y, sizeof y);
        }
    }
    V8 vr[2][2], vi[2][2], next[2];
    {
        float* xl = x + size_t(n - 1) * kLanes;
        const float* cl = causal + size_t(n - 1) * kLanes;
        for (int h = 0; h < 2; ++h) {
            std::memcpy(&next[h], xl + h * 8, sizeof next[h]);
            V8 y;
            std::memcpy(&y, cl + h * 8, sizeof y);
            for (int k = 0; k < 2; ++k) {
                vr[k][h] = next[h] * p.er[k];
                vi[k][h] = next[h] * p.ei[k];
                y += vr[k][h] * p.ar[k] - vi[k][h] * p.ai[k];
            }
            std::memcpy(xl + h * 8, &y, sizeof y);
        }
    }
    for (int i = n - 2; i >= 0; --i) {
        float* xi = x + size_t(i) * kLanes;
        const float* ci = causal + size_t(i) * kLanes;
        for (int h = 0; h < 2; ++h) {
            V8 here, y;
            std::memcpy(&here, xi + h * 8, sizeof here);
            std::memcpy(&y, ci + h * 8, sizeof y);
            for (int k = 0; k < 2; ++k) {
                const V8 t = next[h] + vr[k][h];
                const V8 r = t * p.zr[k] - vi[k][h] * p.zi[k];
                const V8 m = vi[k][h] * p.zr[k] + t * p.zi[k];
                vr[k][h] = r;
                vi[k][h] = m;
                y += r * p.ar[k] - m * p.ai[k];
            }
            next[h] = here;
            std::memcpy(xi + h * 8, &y, sizeof y);
        }
    }
}

void filter_lanes_plain(float* x, float* causal, int n, const Poles& p) {
    filter_lanes_body(x, causal, n, p);
}

#if VEL_X86_KERNELS
// The same operations in the same order on AVX2 registers (no fused multiply-add), so the
// results are the same bits.
__attribute__((target("avx2"), flatten)) void filter_lanes_avx2(float* x, float* causal, int n,
                                                                const Poles& p) {
    filter_lanes_body(x, causal, n, p);
}
#endif

// The page-sized intermediate plane: not zeroed (every sample is written before it is read),
// and on Linux in 2 MB pages where the system allows, so the first touch of a large plane
// costs a few faults instead of one per 4 KB.
class Plane16 {
public:
    explicit Plane16(size_t count) {
        constexpr size_t kHuge = size_t(2) << 20;
        const size_t bytes = (count * sizeof(uint16_t) + kHuge - 1) / kHuge * kHuge;
        data_ = static_cast<uint16_t*>(std::aligned_alloc(kHuge, bytes));
        if (!data_) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise(data_, bytes, MADV_HUGEPAGE);
#endif
    }
    ~Plane16() { std::free(data_); }
    Plane16(const Plane16&) = delete;
    Plane16& operator=(const Plane16&) = delete;
    uint16_t* data() const { return data_; }

private:
    uint16_t* data_ = nullptr;
};

using FilterLanes = void (*)(float*, float*, int, const Poles&);

FilterLanes pick_filter() {
#if VEL_X86_KERNELS
    if (platform::kernel_level() == platform::KernelLevel::Avx2) return filter_lanes_avx2;
#endif
    return filter_lanes_plain;
}

}  // namespace

bool recursive_gaussian(const ImageView& src, const ImageView& dst, double sigma) {
    const int w = src.width, h = src.height, bpp = src.bpp;
    const size_t row_len = size_t(w) * size_t(bpp);
    std::unique_ptr<Plane16> plane;  // after the horizontal pass, levels x 256
    std::vector<float> lines, scratch, strips;
    try {
        plane = std::make_unique<Plane16>(row_len * size_t(h));
        const size_t longest = size_t(std::max(w, h)) * kLanes;
        lines.resize(size_t(w) * kLanes);
        scratch.resize(longest);
        strips.resize(4 * size_t(h) * kLanes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const FilterLanes filter = pick_filter();
    // Horizontal: blocks of rows, each row's channels in lanes (4 rows of RGBA, 5 of RGB, 16
    // of grey; unused lanes repeat the block's last row).
    const Poles across = make_poles(std::min({sigma, 256.0 * w + 256, kMaxSigma}));
    const int rows_per_block = kLanes / bpp;
    for (int y0 = 0; y0 < h; y0 += rows_per_block) {
        const int rows = std::min(rows_per_block, h - y0);
        // Each lane's source bytes (lanes past the block's rows read the last row; lanes
        // past whole pixels read a zero).
        static const uint8_t kZero[1] = {0};
        const uint8_t* lane_src[kLanes];
        size_t lane_step[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            const bool used = l < rows_per_block * bpp;
            lane_src[l] = used ? src.row(y0 + std::min(l / bpp, rows - 1)) + l % bpp : kZero;
            lane_step[l] = used ? size_t(bpp) : 0;
        }
        for (int x = 0; x < w; ++x) {
            float* o = lines.data() + size_t(x) * kLanes;
            for (int l = 0; l < kLanes; ++l) o[l] = lane_src[l][size_t(x) * lane_step[l]];
        }
        filter(lines.data(), scratch.data(), w, across);
        for (int r = 0; r < rows; ++r) {
            uint16_t* o = plane->data() + size_t(y0 + r) * row_len;
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < bpp; ++c) {
                    const float v = lines[size_t(x) * kLanes + size_t(r * bpp + c)] * 256.0f + 0.5f;
                    o[size_t(x) * bpp + c] = static_cast<uint16_t>(std::clamp(v, 0.0f, 65535.0f));
                }
        }
    }
    // Vertical: blocks of 64 samples of every row (whole cache lines of the plane), read
    // into four 16-lane strips, each filtered, then written back together (the last block
    // padded with zeros).
    constexpr size_t kStrips = 4, kBlock = kStrips * kLanes;
    const Poles down = make_poles(std::min({sigma, 256.0 * h + 256, kMaxSigma}));
    for (size_t x0 = 0; x0 < row_len; x0 += kBlock) {
        const size_t used = std::min<size_t>(kBlock, row_len - x0);
        for (int y = 0; y < h; ++y) {
            const uint16_t* s = plane->data() + size_t(y) * row_len + x0;
            for (size_t k = 0; k < kStrips; ++k) {
                float* o = strips.data() + (k * size_t(h) + size_t(y)) * kLanes;
                for (size_t l = 0; l < size_t(kLanes); ++l) {
                    const size_t i = k * kLanes + l;
                    o[l] = i < used ? s[i] * (1.0f / 256) : 0.0f;
                }
            }
        }
        for (size_t k = 0; k < kStrips && k * kLanes < used; ++k)
            filter(strips.data() + k * size_t(h) * kLanes, scratch.data(), h, down);
        for (int y = 0; y < h; ++y) {
            uint8_t* o = dst.row(y) + x0;
            for (size_t i = 0; i < used; ++i) {
                const float v = strips[((i / kLanes) * size_t(h) + size_t(y)) * kLanes + i % kLanes];
                o[i] = static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
            }
        }
    }
    return true;
}

}  // namespace vel::imaging::gaussian_detail
