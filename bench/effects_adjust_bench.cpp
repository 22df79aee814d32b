// The layer adjustments and the built-in filters under their own names, each a whole
// catalogue call (layer in, operation, layer out) on a 2000 x 1500 page at default settings
// (every slider 500, options 0, colour 0).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "velcore.h"

namespace {

constexpr int kW = 2000, kH = 1500;

// Built once on the first run and shared by every effect; both processing buffers are allocated
// before the picture is loaded into layer 1.
struct Page {
    Page() {
        VEL_CreateImage(nullptr, kW, kH, 32, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_SetLayer(1);
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
        std::vector<uint8_t> pic(size_t(kW) * kH * 4);
        uint8_t* p = pic.data();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x, p += 4) {
                p[0] = uint8_t((x * 255) / kW);
                p[1] = uint8_t((y * 255) / kH);
                p[2] = uint8_t((x * 7 + y * 3) & 0xFF);
                // Alpha is never 0. Whenever (x * 13 + y) % 256 is 0, x * 13 + y is a multiple of
                // 4, and since 13 leaves 1 modulo 4, x + y is too. That pixel therefore takes the
                // opaque branch.
                p[3] = uint8_t((x + y) % 4 == 0 ? 255 : (x * 13 + y) % 256);
            }
        VEL_LoadRGBA32(pic.data(), kW * 4, 0);
    }
    ~Page() { VEL_DeleteImage(); }
};

void BM_Effect(benchmark::State& state, const char* name) {
    // The page is not restored between iterations, so each call works on the layer as the previous
    // call left it.
    static Page page;
    for (auto _ : state)
        benchmark::DoNotOptimize(VEL_IPLImageProcess(0, name, 1, 500, 500, 500, 500, 500, 500, 0,
                                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr));
}

const char* const kRows[] = {
    "Anti Alias", "Adaptive Blur", "Detail Blur", "Value Blur", "Hyper Contrast", "Adjust Lab",
    "Basic Threshold", "Line Art Cleaner", "Bas Relief", "Vignette",
    "Brightness and Contrast", "Brightness Histogram Equalize", "Brightness Histogram Stretch",
    "Brightness Histogram Stretch HSL", "Gamma", "Histogram Equalize", "Hyper Saturation",
    "Threshold", "Tint", "Duotone", "Adjust Color Balance", "Adjust HSL", "Adjust HSV",
    "Despeckle", "Deinterlace", "Horizontal Flip", "Vertical Flip", "Add Gaussian Noise",
    "Add Uniform Noise", "Add Negative Exponential Noise", "Add Rayleigh Noise",
};

// Runs during static initialisation, before main parses the flags. Every name in kRows is
// therefore already registered as its own benchmark, named as the effect, when filtering happens.
const bool kRegistered = [] {
    for (const char* name : kRows)
        benchmark::RegisterBenchmark(name, BM_Effect, name)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
