// Dab throughput on a 4000 x 3000 page: dabs per second and megapixels of dab area per
// second (N x N pixels per dab) for brush sizes 5, 25, 100 and 400.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "brush/dab.h"
#include "platform/cpu.h"
#include "velcore.h"

namespace {

constexpr int kW = 4000, kH = 3000, kMaxBrush = 512;

struct Page {
    Page() {
        VEL_CreateImage(nullptr, kW, kH, kMaxBrush, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayer(2);
        VEL_SetRandomSeed(42);
    }
    ~Page() { VEL_DeleteImage(); }
};

Page& page() {
    static Page p;
    return p;
}

enum Kind { kSoftLayer, kSoftPaintLayer, kGrit, kSmudge };

void dab_bench(benchmark::State& state) {
    page();
    const int size = static_cast<int>(state.range(0));
    const bool hot = state.range(1) >= 4;
    vel::platform::force_kernel_level(state.range(1) == 5 ? vel::platform::KernelLevel::Baseline
                                                          : vel::platform::best_kernel_level());
    const Kind kind = hot ? kSoftLayer : static_cast<Kind>(state.range(1));
    VEL_SetSize(size);
    VEL_SetAlpha(100);
    VEL_SetMixMode(32, 0);
    const int grit = kind == kGrit ? 3 : 0;
    const int blend = kind == kSmudge ? 180 : 0;
    VEL_SetTool(1.0f, grit, 140, 200, 160, 0, 4, blend, 0, kind == kSmudge, 0, 0, 0, "", "", 0);
    VEL_SetDensity(200);
    if (kind == kSoftPaintLayer) VEL_CreatePaintLayer(100, "Normal");
    if (kind == kSmudge) VEL_CopyBlendBufferSurface(kW / 2, kH / 2, 0, 0);
    int i = 0;
    for (auto _ : state) {
        // Strokes across the page with dabs a quarter of the size apart, row after row.
        const int step = size / 4 > 0 ? size / 4 : 1;
        const int per_row = (kW - 2 * kMaxBrush) / step;
        const int x = hot ? 1000 : kMaxBrush + (i % per_row) * step;
        const int y = hot ? 1000 : kMaxBrush + ((i / per_row) * size) % (kH - 2 * kMaxBrush);
        VEL_DrawDabGrit(x, y, 0x8000 + (i & 0xff) * 64, 0x4000, 0x2000);
        VEL_DecDrawingLength();
        ++i;
    }
    VEL_DeletePaintLayer();
    state.counters["dabs/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MP/s"] = benchmark::Counter(double(size) * size * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int kind : {0, 1, 2, 3, 4, 5})
        for (int size : {5, 25, 100, 400}) b->Args({size, kind});
    b->ArgNames({"size", "kind"});
}

}  // namespace

// kind: 0 soft round into the layer, 1 soft round into a paint layer, 2 with grit,
// 3 smudge with remix; 4 and 5 stamp one spot over and over (cache-resident) at the best
// kernel level and at the baseline level, to compare the kernels themselves.
BENCHMARK(dab_bench)->Apply(sizes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
