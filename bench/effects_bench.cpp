// Every built effect of the catalogue on a 2000 x 1500 page at the default settings (all
// sliders 500, options 0, colour 0), in megapixels per second, so that slow effects stand
// out. The benchmarks are registered from the catalogue itself: an effect appears here as
// soon as its recipe is built. Before each run the layer and the processing source are
// restored, untimed, to the same picture.
//
//   build/bench/effects_bench [--benchmark_filter='Gaussian']
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "effects/catalogue.h"
#include "velcore.h"

namespace {

constexpr int kW = 2000, kH = 1500;

// A picture with smooth gradients, edges, fine detail and a translucent corner, so that no
// effect takes a shortcut a real picture would not allow.
const std::vector<uint16_t>& picture() {
    static const std::vector<uint16_t> pixels = [] {
        std::vector<uint16_t> p(size_t{kW} * kH * 4);
        uint32_t noise = 12345;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const size_t i = (size_t(y) * kW + x) * 4;
                const int grain = int(noise >> 28);
                const bool square = ((x / 125) + (y / 125)) % 2 == 0;
                p[i + 0] = uint16_t(((x * 255 / kW + grain) & 255) << 8);
                p[i + 1] = uint16_t(((y * 255 / kH + (square ? 60 : 0)) & 255) << 8);
                p[i + 2] = uint16_t(((square ? 200 : 40) + grain) << 8);
                p[i + 3] = uint16_t((x < kW / 4 && y < kH / 4 ? 128 : 255) << 8);
            }
        return p;
    }();
    return pixels;
}

void make_page() {
    VEL_CreateImage(nullptr, kW, kH, 16, 0);
    VEL_CreateLayer(1, kW, kH);
    VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
    VEL_SetLayer(1);
    VEL_IPLInit(0);
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
}

void restore() {
    VEL_SetRGBA64Layer(picture().data(), kW * 8, 1);
    VEL_IPLUpdateSrcBuffer32();
}

void run_effect(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        state.PauseTiming();
        restore();
        state.ResumeTiming();
        VEL_IPLImageProcess(0, name, 1, 500, 500, 500, 500, 500, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, nullptr);
    }
    state.counters["MP/s"] = benchmark::Counter(
        double(kW) * kH * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
    make_page();
    for (const vel::effects::CatalogueRow& row : vel::effects::catalogue()) {
        if (!row.recipe) continue;
        const std::string label = "Effect/" + std::string(row.name);
        benchmark::RegisterBenchmark(label.c_str(), run_effect, row.name)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VEL_DeleteImage();
    return 0;
}
