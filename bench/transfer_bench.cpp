// Pixel transfer throughput on a 4000 x 3000 page, in megapixels per second, against the
// machine's memcpy bandwidth measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/mask_plane.h"
#include "velcore.h"

namespace {

constexpr int kW = 4000, kH = 3000;
constexpr int64_t kPixels = int64_t{kW} * kH;

struct Page {
    std::vector<uint8_t> picture;
    Page() : picture(size_t(kPixels) * 4) {
        VEL_CreateImage(nullptr, kW, kH, 64, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayer(2);
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 31 + (i >> 12));
        // Half-strength mask on every other row so that the masked paths do real work.
        uint16_t* m = vel::writable_mask();
        for (int y = 0; y < kH; y += 2)
            std::fill_n(m + size_t(y) * kW, kW, uint16_t{32768});
    }
    ~Page() { VEL_DeleteImage(); }
};

Page& page() {
    static Page p;
    return p;
}

void report(benchmark::State& state, int64_t bytes_per_pixel) {
    state.counters["MP/s"] = benchmark::Counter(double(kPixels) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
    state.SetBytesProcessed(kPixels * bytes_per_pixel * int64_t(state.iterations()));
}

void BM_MemcpyBaseline(benchmark::State& state) {
    // Moves as many bytes as an unmasked load (4 read + 8 written per pixel): a memcpy of
    // 6 bytes per pixel reads 6 and writes 6.
    std::vector<uint8_t> src(size_t(kPixels) * 6), dst(size_t(kPixels) * 6);
    std::memset(src.data(), 1, src.size());
    std::memset(dst.data(), 1, dst.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    }
    report(state, 12);
}

void BM_LoadUnmasked(benchmark::State& state) {
    Page& p = page();
    for (auto _ : state) VEL_LoadRGBA32Layer(p.picture.data(), kW * 4, 2, 0, 0, kW, kH, 0);
    report(state, 12);
}

void BM_LoadMasked(benchmark::State& state) {
    Page& p = page();
    for (auto _ : state) VEL_LoadRGBA32Layer(p.picture.data(), kW * 4, 2, 0, 0, kW, kH, 1);
    report(state, 12);
}

void BM_GetRGBA32Layer(benchmark::State& state) {
    page();
    std::vector<uint8_t> out(size_t(kPixels) * 4);
    for (auto _ : state) benchmark::DoNotOptimize(VEL_GetRGBA32Layer(out.data(), kW * 4, 2));
    report(state, 12);
}

void BM_ClearMasked(benchmark::State& state) {
    page();
    for (auto _ : state) VEL_ClearMasked(200, 100, 50, 255);
    report(state, 10);
}

}  // namespace

BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadUnmasked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadMasked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetRGBA32Layer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClearMasked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
