// The colour-only catalogue effects on a 2000 x 1500 page at sliders 500, through the
// catalogue's entry point, in megapixels per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "process/ipl_buffers.h"
#include "velcore.h"

namespace {

constexpr int kW = 2000, kH = 1500;
// 2000 * 1500 = 3,000,000 pixels, so one call is 3 MP.
constexpr int64_t kPixels = int64_t{kW} * kH;

struct Page {
    Page() {
        VEL_CreateImage(nullptr, kW, kH, 32, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_SetLayer(1);
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
        std::vector<uint8_t> px(size_t(kPixels) * 4);
        uint8_t* p = px.data();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x, p += 4) {
                // Cells of 37 x 29 pixels; every third diagonal band of cells is a flat colour
                // (230, 40). For example, the cell at x 0..36, y 0..28 has index 0 and is flat,
                // giving hard edges against the gradients.
                const bool block = ((x / 37) + (y / 29)) % 3 == 0;
                p[0] = uint8_t(block ? 230 : (x * 255) / kW);
                p[1] = uint8_t(block ? 40 : (y * 255) / kH);
                p[2] = uint8_t((x * 7 + y * 3) & 0xFF);
                p[3] = 255;
            }
        VEL_LoadRGBA32(px.data(), kW * 4, 0);
        // Refreshes the processing source from the loaded layer so the effects read this picture.
        VEL_IPLUpdateSrcBuffer32();
    }
    ~Page() { VEL_DeleteImage(); }
};

void BM_Colour24(benchmark::State& state, const char* name) {
    // Built on the first registered run and shared by all the rows, with no restore between them.
    static Page page;
    for (auto _ : state)
        VEL_IPLImageProcess(0, name, 1, 500, 500, 500, 500, 500, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, nullptr);
    state.counters["MP/s"] = benchmark::Counter(double(kPixels) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

const char* const kRows[] = {
    "Oil Paint", "Watercolor Tint", "Stipple", "Dust and Scratches", "Sharpen", "Sharpen More",
    "Unsharp Mask", "Crackle", "Gausy", "Scribble", "Emboss", "Edge2", "Negative",
    "Posterize", "Solarize", "Histogram Stretch", "Halftone", "Color Noise", "Bevel",
    "Grayscale", "Fingerprint", "Hugo Noise", "Perlin Noise"};

const bool kRegistered = [] {
    // Each name is registered under a "Colour24/" prefix. Iterations(1) runs each effect exactly
    // once, so MP/s is 3 divided by that single call's seconds.
    for (const char* name : kRows)
        benchmark::RegisterBenchmark((std::string("Colour24/") + name).c_str(), BM_Colour24, name)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return true;
}();

}  // namespace
BENCHMARK_MAIN();
