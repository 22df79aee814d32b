// Image processing throughput, in megapixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "velcore.h"

namespace {

// ---- Page geometry ---------------------------------------------------------------------
// A 4000 x 3000 page with 8 layers (the background and seven painted layers), each with
// its own picture. Megapixels count every layer's pixels of the old size, so one
// operation on the page counts 8 x 12 = 96 megapixels. The memcpy baseline moves the
// bytes a flip must at least move: each layer read (8 bytes per pixel) and written back.

namespace geometry {

constexpr int kW = 4000, kH = 3000, kLayers = 8;
constexpr int64_t kLayerPixels = int64_t{kW} * kH;

void make_page(int w, int h) {
    VEL_CreateImage(nullptr, w, h, 64, 0);
    std::vector<uint8_t> picture(static_cast<size_t>(w) * h * 4);
    for (int n = 1; n <= kLayers; ++n) {
        VEL_CreateLayer(n, w, h);
        VEL_SetLayerOptions(n, 1, 0, 100, "Normal");
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<uint8_t>(i * (31 + n) + (i >> 12));
        VEL_LoadRGBA32Layer(picture.data(), w * 4, n, 0, 0, w, h, 0);
    }
    VEL_SetLayer(kLayers);
}

void report(benchmark::State& state) {
    state.counters["MP/s"] =
        benchmark::Counter(double(kLayerPixels) * kLayers * double(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate);
    state.SetBytesProcessed(kLayerPixels * kLayers * 8 * 2 * int64_t(state.iterations()));
}

void BM_GeometryMemcpyBaseline(benchmark::State& state) {
    std::vector<uint16_t> a(static_cast<size_t>(kLayerPixels) * 4, 1), b(a.size(), 2);
    for (auto _ : state) {
        for (int n = 0; n < kLayers; ++n) std::memcpy(b.data(), a.data(), a.size() * 2);
        benchmark::DoNotOptimize(b.data());
    }
    report(state);
}

// The page resized by a quarter each way (4000 x 3000 to 3000 x 2250) with Lanczos3; the
// page is made again, untimed, before every resize.
void BM_PageResizeLanczos3(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        make_page(kW, kH);
        state.ResumeTiming();
        VEL_IPLResize(3 * kW / 4, 3 * kH / 4, "Lanczos3");
        state.PauseTiming();
        VEL_DeleteImage();
        state.ResumeTiming();
    }
    report(state);
}

void BM_PageFlipHorizontal(benchmark::State& state) {
    make_page(kW, kH);
    for (auto _ : state) VEL_IPLFlipHorizontal();
    VEL_DeleteImage();
    report(state);
}

void BM_PageFlipVertical(benchmark::State& state) {
    make_page(kW, kH);
    for (auto _ : state) VEL_IPLFlipVertical();
    VEL_DeleteImage();
    report(state);
}

// A right turn, timed; then the page takes the new size and turns back, untimed.
void BM_PageRotateRight(benchmark::State& state) {
    make_page(kW, kH);
    for (auto _ : state) {
        VEL_IPLRotateRight();
        state.PauseTiming();
        VEL_NewSize(nullptr, kH, kW, 64, 0);
        VEL_IPLRotateLeft();
        VEL_NewSize(nullptr, kW, kH, 64, 0);
        state.ResumeTiming();
    }
    VEL_DeleteImage();
    report(state);
}

BENCHMARK(BM_GeometryMemcpyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PageResizeLanczos3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PageFlipHorizontal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PageFlipVertical)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PageRotateRight)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace geometry

// ---- End of page geometry --------------------------------------------------------------

}  // namespace

BENCHMARK_MAIN();
