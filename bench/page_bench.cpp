// Page-sized memory: creating layers on large pages and the resident memory a page with
// layers takes. The memory benchmark reports the peak resident size of the page's work
// against the layers' own 8 bytes per pixel (run it alone, e.g.
// --benchmark_filter=BM_PagePeakMemory, so that nothing else shares the peak).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/page.h"
#include "velcore.h"

namespace {

// A "Key:   value kB" figure of /proc/self/status in bytes, 0 when missing.
uint64_t status_bytes(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    unsigned long long kb = 0;
    const size_t key_len = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, key_len) == 0 && line[key_len] == ':') {
            std::sscanf(line + key_len + 1, "%llu", &kb);
            break;
        }
    }
    std::fclose(f);
    return uint64_t{kb} * 1024;
}

// Starts a new peak: the kernel sets the high-water mark back to the present size.
void reset_peak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Creating the background and 7 layers on a side x side page (the page itself is made
// outside the timing).
void BM_CreateLayers(benchmark::State& state) {
    const int side = int(state.range(0));
    constexpr int kLayers = 8;
    for (auto _ : state) {
        state.PauseTiming();
        VEL_CreateImage(nullptr, side, side, 64, 0);
        state.ResumeTiming();
        int made = 0;
        for (int n = 1; n <= kLayers; ++n) made += VEL_CreateLayer(n, side, side);
        state.PauseTiming();
        if (made != kLayers) state.SkipWithError("a layer could not be made");
        VEL_DeleteImage();
        state.ResumeTiming();
    }
    state.counters["MP"] = double(side) * side / 1e6;
}
BENCHMARK(BM_CreateLayers)->Arg(2000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A side x side page with the background and 7 layers, the second layer selected, no
// mask use: the peak resident memory of making it, against the layers' 8 bytes per pixel.
// Arg 1 = 0: the layers as created (transparent layers are not resident until painted);
// 1: every layer painted with a gradient first, so that all of them and the under layer's
// copy of the selected one are resident.
void BM_PagePeakMemory(benchmark::State& state) {
    const int side = int(state.range(0));
    const bool painted = state.range(1) != 0;
    constexpr int kLayers = 8;
    double ratio = 0, peak_mb = 0;
    for (auto _ : state) {
        reset_peak();
        const uint64_t before = status_bytes("VmRSS");
        VEL_CreateImage(nullptr, side, side, 64, 0);
        for (int n = 1; n <= kLayers; ++n) {
            VEL_CreateLayer(n, side, side);
            if (!painted) continue;
            vel::LayerRecord& layer = vel::page().layers[size_t(n)];
            for (int y = 0; y < side; ++y) {
                uint16_t* p = layer.at(0, y);
                for (int x = 0; x < side; ++x, p += 4) {
                    p[0] = uint16_t(x * 7 + n);
                    p[1] = uint16_t(y * 3);
                    p[2] = uint16_t(x + y);
                    p[3] = 65280;
                }
            }
        }
        VEL_SetLayer(2);
        VEL_SetUndoLevels(3);
        const uint64_t peak = status_bytes("VmHWM");
        VEL_DeleteImage();
        const double layers = double(side) * side * 8 * kLayers;
        peak_mb = double(peak - before) / 1e6;
        ratio = double(peak - before) / layers;
    }
    state.counters["peak_MB"] = peak_mb;
    state.counters["peak_over_layers"] = ratio;
}
BENCHMARK(BM_PagePeakMemory)
    ->Args({4000, 0})
    ->Args({4000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
