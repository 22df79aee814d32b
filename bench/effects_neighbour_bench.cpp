// The neighbourhood filters' imaging operations on a 4000 x 3000 RGBA picture, one thread:
// the Gaussian at the catalogue's smallest, default and largest standard deviations (0.6,
// 20.6, 40.6) and a few between, the median, minimum and means at radius 10 and 20, and the
// motion blurs at their default settings. Reported in megapixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "imaging/blur.h"
#include "imaging/mean_filters.h"
#include "imaging/motion_blur.h"
#include "imaging/rank_filters.h"

namespace {

constexpr int kW = 4000, kH = 3000;
// 4000 * 3000 = 12,000,000 pixels, so each pass counts as 12 MP.
constexpr int64_t kPixels = int64_t{kW} * kH;

// Separate source and destination of equal size. Each filter reads in and writes out, so the
// source stays the same picture for every run. Both views use 4 bytes per pixel with a row stride
// of 16000 bytes.
struct Pictures {
    std::vector<uint8_t> in, out;
    Pictures() : in(size_t(kPixels) * 4), out(in.size()) {
        uint8_t* p = in.data();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x, p += 4) {
                const bool block = ((x / 37) + (y / 29)) % 3 == 0;
                p[0] = uint8_t(block ? 230 : (x * 255) / kW);
                p[1] = uint8_t(block ? 40 : (y * 255) / kH);
                // The (x * y) % 11 term adds fine detail that varies from pixel to pixel on top of
                // the blocks and gradients.
                p[2] = uint8_t((x * 7 + y * 3 + (x * y) % 11) & 0xFF);
                // As with the blocks above, alpha is never 0. When (x * 13 + y) % 256 is 0, x + y
                // is a multiple of 4, so that pixel is opaque.
                p[3] = uint8_t((x + y) % 4 == 0 ? 255 : (x * 13 + y) % 256);
            }
    }
    vel::imaging::ImageView src() { return {in.data(), kW, kH, 4, kW * 4}; }
    vel::imaging::ImageView dst() { return {out.data(), kW, kH, 4, kW * 4}; }
};

// Filled on the first call and shared by every benchmark here, so the fill cost falls outside the
// timed loops.
Pictures& pictures() {
    static Pictures p;
    return p;
}

void report(benchmark::State& state) {
    state.counters["MP/s"] = benchmark::Counter(double(kPixels) * double(state.iterations()) / 1e6,
                                               benchmark::Counter::kIsRate);
}

void BM_Gaussian(benchmark::State& state) {
    Pictures& p = pictures();
    // The argument is tenths of a standard deviation: 6 gives 0.6, 206 gives 20.6 and 406 gives
    // 40.6, while 30 and 31 give 3.0 and 3.1.
    const double sigma = double(state.range(0)) / 10;
    for (auto _ : state) {
        vel::imaging::gaussian_blur(p.src(), p.dst(), sigma);
        // Keeps the write to the destination observable so the call is not dropped.
        benchmark::DoNotOptimize(p.out.data());
    }
    report(state);
}
BENCHMARK(BM_Gaussian)->Arg(6)->Arg(15)->Arg(30)->Arg(31)->Arg(80)->Arg(206)->Arg(406)
    ->Unit(benchmark::kMillisecond);

void BM_Rank(benchmark::State& state) {
    Pictures& p = pictures();
    // The first argument selects the rank kind through the enum cast and the second gives the
    // radius. Radius 1 stands beside 10 and 20 for the median.
    const auto kind = static_cast<vel::imaging::RankKind>(state.range(0));
    const int radius = int(state.range(1));
    for (auto _ : state) {
        vel::imaging::rank_filter(p.src(), p.dst(), radius, kind);
        benchmark::DoNotOptimize(p.out.data());
    }
    report(state);
}
BENCHMARK(BM_Rank)
    ->Args({int(vel::imaging::RankKind::Median), 1})
    ->Args({int(vel::imaging::RankKind::Median), 10})
    ->Args({int(vel::imaging::RankKind::Median), 20})
    ->Args({int(vel::imaging::RankKind::Minimum), 10})
    ->Args({int(vel::imaging::RankKind::Midpoint), 20})
    ->Unit(benchmark::kMillisecond);

void BM_Mean(benchmark::State& state) {
    Pictures& p = pictures();
    const auto kind = static_cast<vel::imaging::MeanKind>(state.range(0));
    for (auto _ : state) {
        // The radius comes from the second argument, 10 or 20 as registered.
        vel::imaging::mean_filter(p.src(), p.dst(), int(state.range(1)), kind);
        benchmark::DoNotOptimize(p.out.data());
    }
    report(state);
}
BENCHMARK(BM_Mean)
    ->Args({int(vel::imaging::MeanKind::Arithmetic), 10})
    ->Args({int(vel::imaging::MeanKind::Geometric), 10})
    ->Args({int(vel::imaging::MeanKind::Harmonic), 20})
    ->Unit(benchmark::kMillisecond);

void BM_MotionBlur(benchmark::State& state) {
    Pictures& p = pictures();
    const auto mode = static_cast<vel::imaging::MotionMode>(state.range(0));
    for (auto _ : state) {
        // The same numeric parameters for every registered mode, so only the mode changes between
        // the three runs.
        vel::imaging::motion_blur(p.src(), p.dst(), 30.0, 10.0, 50, mode);
        benchmark::DoNotOptimize(p.out.data());
    }
    report(state);
}
BENCHMARK(BM_MotionBlur)
    ->Arg(int(vel::imaging::MotionMode::Linear))
    ->Arg(int(vel::imaging::MotionMode::Radial))
    ->Arg(int(vel::imaging::MotionMode::Zoom))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
