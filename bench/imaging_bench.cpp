// Resampling throughput: a 4000 x 3000 RGBA picture reduced to 1000 x 750 and enlarged to
// 8000 x 6000 with three filters of different reach, single-threaded. The figure to read is
// MP/s, megapixels of output per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "imaging/image.h"
#include "imaging/resample.h"
#include "imaging/rotate.h"

namespace {

using vel::imaging::Filter;
using vel::imaging::Picture;

constexpr int kSrcW = 4000, kSrcH = 3000;

// A smooth picture with some texture, so that the data is not trivially uniform.
Picture make_source(int bpp) {
    Picture pic;
    pic.width = kSrcW;
    pic.height = kSrcH;
    pic.bpp = bpp;
    pic.pixels.resize(size_t(kSrcW) * kSrcH * bpp);
    for (int y = 0; y < kSrcH; ++y)
        for (int x = 0; x < kSrcW; ++x) {
            uint8_t* p = &pic.pixels[(size_t(y) * kSrcW + x) * bpp];
            for (int c = 0; c < bpp; ++c)
                p[c] = uint8_t(c % 4 == 0   ? x * 255 / kSrcW
                               : c % 4 == 1 ? y * 255 / kSrcH
                               : c % 4 == 2 ? (x ^ y) & 0xff
                                            : 255 - ((x + y) & 0x3f));
        }
    return pic;
}

Picture& source(int bpp) {
    static Picture rgba = make_source(4);
    static Picture rgb = make_source(3);
    return bpp == 3 ? rgb : rgba;
}

void resize_bench(benchmark::State& state, Filter f, int w, int h, int bpp = 4) {
    Picture& src = source(bpp);
    Picture dst;
    dst.width = w;
    dst.height = h;
    dst.bpp = bpp;
    dst.pixels.resize(size_t(w) * h * bpp);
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

// The same reduction on 3-byte pixels, for comparison.
void BM_Resize_Down_Lanczos3_RGB(benchmark::State& s) {
    resize_bench(s, Filter::Lanczos3, 1000, 750, 3);
}

// Free rotation of the whole picture by 30 degrees into a same-sized picture, bilinear (the
// work of the rotation effect on a page).
void BM_Rotate_Bilinear(benchmark::State& state) {
    Picture& src = source(4);
    Picture dst = make_source(4);
    for (auto _ : state) {
        const bool ok = vel::imaging::rotate_image(src.view(), dst.view(), 0.5235987755982988,
                                                   vel::imaging::RotateQuality::Bilinear);
        if (!ok) state.SkipWithError("rotation failed");
        benchmark::DoNotOptimize(dst.pixels.data());
    }
    state.counters["MP/s"] = benchmark::Counter(
        double(kSrcW) * kSrcH * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Resize_Down_Lanczos3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize_Down_Catrom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize_Down_Box)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize_Up_Lanczos3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize_Up_Catrom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize_Up_Box)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize_Down_Lanczos3_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate_Bilinear)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
