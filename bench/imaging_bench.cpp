// Resampling throughput: a 4000 x 3000 RGBA picture reduced to 1000 x 750 and enlarged to
// 8000 x 6000 with three filters of different reach, single-threaded. The figure to read is
// MP/s, megapixels of output per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "imaging/image.h"
#include "imaging/resample.h"

namespace {

using vel::imaging::Filter;
using vel::imaging::Picture;

constexpr int kSrcW = 4000, kSrcH = 3000;

Picture& source() {
    static Picture p = [] {
        Picture pic;
        pic.width = kSrcW;
        pic.height = kSrcH;
        pic.bpp = 4;
        pic.pixels.resize(size_t(kSrcW) * kSrcH * 4);
        // A smooth picture with some texture, so that the data is not trivially uniform.
        for (int y = 0; y < kSrcH; ++y)
            for (int x = 0; x < kSrcW; ++x) {
                uint8_t* p = &pic.pixels[(size_t(y) * kSrcW + x) * 4];
                p[0] = uint8_t(x * 255 / kSrcW);
                p[1] = uint8_t(y * 255 / kSrcH);
                p[2] = uint8_t((x ^ y) & 0xff);
                p[3] = uint8_t(255 - ((x + y) & 0x3f));
            }
        return pic;
    }();
    return p;
}

void resize_bench(benchmark::State& state, Filter f, int w, int h) {
    Picture& src = source();
    Picture dst;
    dst.width = w;
    dst.height = h;
    dst.bpp = 4;
    dst.pixels.resize(size_t(w) * h * 4);
    for (auto _ : state) {
        const bool ok = vel::imaging::resize_filtered(src.view(), dst.view(), f);
        if (!ok) state.SkipWithError("resize failed");
        benchmark::DoNotOptimize(dst.pixels.data());
    }
    state.counters["MP/s"] = benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void BM_Resize_Down_Lanczos3(benchmark::State& s) {
    resize_bench(s, Filter::Lanczos3, 1000, 750);
}
void BM_Resize_Down_Catrom(benchmark::State& s) {
    resize_bench(s, Filter::Catrom, 1000, 750);
}
void BM_Resize_Down_Box(benchmark::State& s) {
    resize_bench(s, Filter::Box, 1000, 750);
}
void BM_Resize_Up_Lanczos3(benchmark::State& s) {
    resize_bench(s, Filter::Lanczos3, 8000, 6000);
}
void BM_Resize_Up_Catrom(benchmark::State& s) {
    resize_bench(s, Filter::Catrom, 8000, 6000);
}
void BM_Resize_Up_Box(benchmark::State& s) {
    resize_bench(s, Filter::Box, 8000, 6000);
}

BENCHMARK(BM_Resize_Down_Lanczos3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize_Down_Catrom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize_Down_Box)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize_Up_Lanczos3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize_Up_Catrom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize_Up_Box)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
