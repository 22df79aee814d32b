// Built-in filter, premultiply and colour adjuster throughput on a 2000 x 1500 page, in
// megapixels per second, with a memcpy of the same bytes for scale.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "imaging/blur.h"
#include "imaging/colour_adjust.h"
#include "imaging/premultiply.h"
#include "platform/cpu.h"
#include "process/filter_runner.h"
#include "process/ipl_buffers.h"
#include "velcore.h"

namespace {

constexpr int kW = 2000, kH = 1500;
// 2000 x 1500 = 3,000,000 pixels.
constexpr int64_t kPixels = int64_t{kW} * kH;

// A picture with smooth gradients, edges and a mix of alphas, so that threshold and edge
// tests take both branches.
void fill_picture(uint8_t* p, int alpha_mode) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x, p += 4) {
            // Cells of 37 x 29 pixels where the cell indices sum to a multiple of 3 get a flat
            // colour (230, 40). The rest are gradients, so cell borders form hard edges.
            const bool block = ((x / 37) + (y / 29)) % 3 == 0;
            p[0] = uint8_t(block ? 230 : (x * 255) / kW);
            p[1] = uint8_t(block ? 40 : (y * 255) / kH);
            p[2] = uint8_t((x * 7 + y * 3) & 0xFF);
            // In mode 1, pixels with (x + y) % 4 == 0 are opaque; the others get (x * 13 + y) %
            // 256. Example: x = 1, y = 0 gives 13.
            p[3] = alpha_mode == 0 ? 255 : uint8_t((x + y) % 4 == 0 ? 255 : (x * 13 + y) % 256);
        }
}

struct Page {
    // Creates the image and layer 1, allocates both 32-bit IPL buffers and fills the source buffer
    // with partial alphas. The destructor deletes the image at static destruction.
    Page() {
        VEL_CreateImage(nullptr, kW, kH, 64, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_SetLayer(1);
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
        fill_picture(vel::process::src32(), 1);
    }
    ~Page() { VEL_DeleteImage(); }
};

Page& page() {
    // Constructed on the first call only, so every filter benchmark runs on the same page and
    // buffers.
    static Page p;
    return p;
}

void report(benchmark::State& state) {
    state.counters["MP/s"] = benchmark::Counter(double(kPixels) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
    state.SetBytesProcessed(kPixels * 4 * int64_t(state.iterations()));
}

// Each filter from the source buffer (chain 0, so the run includes the source copy), with
// mid-range strengths, timed by the CPU time of every thread (filters that split rows over
// the workers count all of their work); "Vignette" with a radius of 5 (P4 = 0.1) and of 25
// (P4 = 0.5).
void BM_Filter(benchmark::State& state, const char* name, std::array<int32_t, 6> v,
               std::array<int32_t, 8> o) {
    page();
    for (auto _ : state) {
        // The arrays are passed as pointers; elements not given in BENCHMARK_CAPTURE are zero from
        // the {} initialisation.
        vel::process::run_filter(name, 0, v.data(), o.data());
        benchmark::DoNotOptimize(vel::process::dst32());
    }
    report(state);
}

BENCHMARK_CAPTURE(BM_Filter, Grayscale, "Grayscale", {}, {})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Filter, Invert, "Invert", {}, {})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Filter, BasicThreshold, "Basic Threshold", {500}, {})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Filter, DetailBlur, "Detail Blur", {50}, {})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Filter, AdaptiveBlur, "Adaptive Blur", {800, 500, 500}, {})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Filter, ValueBlur, "Value Blur", {500, 500}, {})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Filter, AntiAlias, "Anti Alias", {500, 500, 700, 700}, {})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Filter, AdjustLab, "Adjust Lab", {550, 500, 450}, {})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Filter, HyperContrast, "Hyper Contrast", {300}, {})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Filter, BasRelief, "Bas Relief", {300}, {0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Filter, VignetteR5, "Vignette", {0, 0, 0, 100, 300, 1000}, {0, 0, 1, 1, 0, 0})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Filter, VignetteR25, "Vignette", {0, 0, 0, 500, 300, 1000}, {0, 0, 1, 1, 0, 0})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Line Art Cleaner loads the layer on every run; measured apart so the others stay pure.
BENCHMARK_CAPTURE(BM_Filter, LineArtCleaner, "Line Art Cleaner", {500, 200}, {})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_MemcpyBaseline(benchmark::State& state) {
    std::vector<uint8_t> a(size_t(kPixels) * 4, 1), b(size_t(kPixels) * 4, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    report(state);
}
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond);

// alpha_mode 0: every pixel opaque (the skip path); 1: three in four pixels partial. The
// kernel level is forced for the run: reference (per-pixel formula), baseline (tables), AVX2.
void BM_Premultiply(benchmark::State& state, bool pre, vel::platform::KernelLevel level,
                    int alpha_mode) {
    // force_kernel_level returns the level actually in force, so a different result means the
    // requested one is not available. The best level is restored before skipping so later
    // benchmarks are not affected.
    if (vel::platform::force_kernel_level(level) != level) {
        state.SkipWithError("kernel level not available");
        vel::platform::force_kernel_level(vel::platform::best_kernel_level());
        return;
    }
    std::vector<uint8_t> px(size_t(kPixels) * 4);
    // Filled once, outside the loop; each iteration works in place on the buffer the previous one
    // left.
    fill_picture(px.data(), alpha_mode);
    for (auto _ : state) {
        if (pre) vel::imaging::premultiply_rgba32(px.data(), size_t(kPixels));
        else vel::imaging::unpremultiply_rgba32(px.data(), size_t(kPixels));
        benchmark::DoNotOptimize(px.data());
    }
    // Restores the best level after the timed loop for the same reason as the early return above.
    vel::platform::force_kernel_level(vel::platform::best_kernel_level());
    report(state);
}
using vel::platform::KernelLevel;
BENCHMARK_CAPTURE(BM_Premultiply, PreMixedReference, true, KernelLevel::Reference, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Premultiply, PreMixedBaseline, true, KernelLevel::Baseline, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Premultiply, PreMixedAvx2, true, KernelLevel::Avx2, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Premultiply, PreOpaqueAvx2, true, KernelLevel::Avx2, 0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Premultiply, PostMixedReference, false, KernelLevel::Reference, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Premultiply, PostMixedBaseline, false, KernelLevel::Baseline, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Premultiply, PostMixedAvx2, false, KernelLevel::Avx2, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Premultiply, PostOpaqueAvx2, false, KernelLevel::Avx2, 0)
    ->Unit(benchmark::kMillisecond);

void BM_Adjust(benchmark::State& state, bool hsl) {
    std::vector<uint8_t> px(size_t(kPixels) * 4);
    fill_picture(px.data(), 1);
    for (auto _ : state) {
        if (hsl) vel::imaging::hsl_adjust_rgba32(px.data(), size_t(kPixels), 10, 5, -5);
        else vel::imaging::hsv_adjust_rgba32(px.data(), size_t(kPixels), 10, 5, -5);
        benchmark::DoNotOptimize(px.data());
    }
    report(state);
}
BENCHMARK_CAPTURE(BM_Adjust, HSL, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Adjust, HSV, false)->Unit(benchmark::kMillisecond);

void BM_GaussianPlane(benchmark::State& state) {
    // The argument is tenths: 1 gives sigma 0.1, 250 gives 25.
    const double sigma = double(state.range(0)) / 10;
    std::vector<uint8_t> a(static_cast<size_t>(kPixels)), b(static_cast<size_t>(kPixels));
    // A single-byte plane with a varying pattern.
    for (size_t i = 0; i < a.size(); ++i) a[i] = uint8_t(i * 31 + (i >> 11));
    // One channel per pixel, with a stride of kW bytes.
    const vel::imaging::ImageView va{a.data(), kW, kH, 1, kW}, vb{b.data(), kW, kH, 1, kW};
    for (auto _ : state) {
        vel::imaging::gaussian_blur(va, vb, sigma);
        benchmark::DoNotOptimize(b.data());
    }
    report(state);
}
BENCHMARK(BM_GaussianPlane)->Arg(1)->Arg(20)->Arg(30)->Arg(50)->Arg(250)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
