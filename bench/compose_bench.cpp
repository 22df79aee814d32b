// Compositing throughput: view rendering of a 1920 x 1080 view (frames per second), one
// translucent layer merged on a 4000 x 3000 page and the per-pixel blend function alone
// per mode class (megapixels per second).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <random>
#include <vector>

#include "compose/blend.h"
#include "compose/merge_kernel.h"
#include "engine/page.h"
#include "velcore.h"

namespace {

constexpr int kViewW = 1920, kViewH = 1080;

// CPU time of the whole process (every thread) in milliseconds: with worker threads the
// benchmark's own CPU column counts only the calling thread.
double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}

// Fills layer n with colours that vary across the page; half of its pixels (64-pixel
// squares, shifted per layer) are transparent, the rest opaque as loaded from 8 bits.
void paint_layer(int n, uint32_t seed) {
    vel::LayerRecord& layer = vel::page().layers[size_t(n)];
    std::mt19937 rng(seed);
    const uint16_t base_r = uint16_t(rng() & 0xFF00), base_g = uint16_t(rng() & 0xFF00);
    for (int y = 0; y < layer.height; ++y) {
        uint16_t* p = layer.at(0, y);
        for (int x = 0; x < layer.width; ++x, p += 4) {
            const bool clear = (((x + 17 * n) >> 6) + ((y + 9 * n) >> 6)) & 1;
            p[0] = uint16_t(base_r ^ ((x * 97) & 0xFF00));
            p[1] = uint16_t(base_g ^ ((y * 131) & 0xFF00));
            p[2] = uint16_t(((x + y) * 61) & 0xFF00);
            p[3] = clear ? 0 : 65280;
        }
    }
}

struct RenderPage {
    std::vector<uint8_t> view = std::vector<uint8_t>(size_t(kViewW) * kViewH * 3);
    explicit RenderPage(int layers_over_background) {
        VEL_CreateImage(nullptr, kViewW, kViewH, 64, 0);
        VEL_SetViewSize(kViewW, kViewH);
        VEL_CreateLayer(1, kViewW, kViewH);
        VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
        struct LayerSetup {
            const char* mode;
            int percent;
        };
        const LayerSetup setups[] = {{"Normal", 100},    {"Normal", 50},   {"Multiply", 100},
                                     {"Screen", 100},    {"Overlay", 100}, {"Soft Light", 100},
                                     {"Layer Mask", 100}};
        for (int i = 0; i < layers_over_background; ++i) {
            const int n = 2 + i;
            VEL_CreateLayer(n, kViewW, kViewH);
            VEL_SetLayerOptions(n, 1, 0, setups[i].percent, setups[i].mode);
            paint_layer(n, uint32_t(n));
        }
        VEL_SetLayer(2);
    }
    ~RenderPage() {
        VEL_DeleteImage();
        for (int n = 0; n < 64; ++n) VEL_SetLayerOptions(n, 0, 0, 0, nullptr);
    }
};

void run_render(benchmark::State& state, int layers) {
    RenderPage page(layers);
    const double cpu0 = process_cpu_ms();
    for (auto _ : state) {
        VEL_Render(page.view.data(), kViewW * 3, 0, 0, kViewW, kViewH);
        benchmark::DoNotOptimize(page.view.data());
    }
    state.counters["all_threads_cpu_ms"] = (process_cpu_ms() - cpu0) / double(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MP/s"] = benchmark::Counter(
        double(kViewW) * kViewH * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Render8Layers(benchmark::State& state) {
    run_render(state, 7);
}
void BM_Render1Layer(benchmark::State& state) {
    run_render(state, 1);
}

// The 8-layer page magnified: a page rectangle drawn a x a times into the 1920 x 1080 view.
void BM_Render8LayersMagnified(benchmark::State& state) {
    const int a = int(state.range(0));
    RenderPage page(7);
    VEL_SetScale(a, 1);
    for (auto _ : state) {
        VEL_Render(page.view.data(), kViewW * 3, 100, 100, kViewW / a, kViewH / a);
        benchmark::DoNotOptimize(page.view.data());
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// One "Normal" layer at opacity 50 % with varied alpha merged into an opaque layer.
void BM_MergeTranslucentLayer(benchmark::State& state) {
    constexpr int kW = 4000, kH = 3000;
    VEL_CreateImage(nullptr, kW, kH, 64, 0);
    VEL_CreateLayer(1, kW, kH);
    VEL_CreateLayer(2, kW, kH);
    VEL_SetLayerOptions(2, 1, 0, 50, "Normal");
    vel::LayerRecord& layer = vel::page().layers[2];
    for (int y = 0; y < kH; ++y) {
        uint16_t* p = layer.at(0, y);
        for (int x = 0; x < kW; ++x, p += 4) {
            p[0] = uint16_t((x * 37) & 0xFF00);
            p[1] = uint16_t((y * 53) & 0xFF00);
            p[2] = uint16_t(((x ^ y) * 11) & 0xFF00);
            p[3] = uint16_t(0x4000 + ((x + y) & 0x7FFF));
        }
    }
    const double cpu0 = process_cpu_ms();
    for (auto _ : state) {
        VEL_MergeLayer(2, 1);
        benchmark::ClobberMemory();
    }
    state.counters["all_threads_cpu_ms"] = (process_cpu_ms() - cpu0) / double(state.iterations());
    state.counters["MP/s"] = benchmark::Counter(double(kW) * kH * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
    VEL_DeleteImage();
    VEL_SetLayerOptions(2, 0, 0, 0, nullptr);
}

constexpr int kCount = 1 << 16;

// Random translucent source pixels and destinations (alpha never 0), made once.
struct PixelPairs {
    std::vector<uint16_t> src, dst;
};
const PixelPairs& pixel_pairs() {
    static const PixelPairs pairs = [] {
        PixelPairs p{std::vector<uint16_t>(kCount * 4), std::vector<uint16_t>(kCount * 4)};
        std::mt19937 rng(11);
        for (int i = 0; i < kCount * 4; ++i) {
            p.src[size_t(i)] = uint16_t(rng());
            p.dst[size_t(i)] = uint16_t(rng());
        }
        for (int i = 0; i < kCount; ++i) {
            p.src[size_t(i) * 4 + 3] = uint16_t(1 + (rng() % 65535));
            p.dst[size_t(i) * 4 + 3] = uint16_t(1 + (rng() % 65535));
        }
        return p;
    }();
    return pairs;
}

// The blend function alone over random translucent pixels onto opaque and translucent
// destinations, for one representative mode of each class.
void BM_BlendPixel(benchmark::State& state) {
    const int32_t mode = int32_t(state.range(0));
    const PixelPairs& pairs = pixel_pairs();
    const std::vector<uint16_t>& src = pairs.src;
    std::vector<uint16_t> work(pairs.dst.size());
    for (auto _ : state) {
        state.PauseTiming();
        work = pairs.dst;
        state.ResumeTiming();
        for (int i = 0; i < kCount; ++i)
            vel::compose::blend_pixel(&src[size_t(i) * 4], 200, mode, nullptr, &work[size_t(i) * 4],
                                      false);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetLabel(vel::compose::blend_name_for_code(mode));
    state.counters["MP/s"] = benchmark::Counter(double(kCount) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

// The same pixels through the merge core's row kernel (vectorised, bit for bit the
// function above).
void BM_MergeRow(benchmark::State& state) {
    const int32_t mode = int32_t(state.range(0));
    const PixelPairs& pairs = pixel_pairs();
    const std::vector<uint16_t>& src = pairs.src;
    std::vector<uint16_t> work(pairs.dst.size());
    for (auto _ : state) {
        state.PauseTiming();
        work = pairs.dst;
        state.ResumeTiming();
        vel::compose::merge_row(src.data(), nullptr, work.data(), kCount, 200, mode, false);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetLabel(vel::compose::blend_name_for_code(mode));
    state.counters["MP/s"] = benchmark::Counter(double(kCount) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Render8Layers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render1Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render8LayersMagnified)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeTranslucentLayer)->Unit(benchmark::kMillisecond);
// Normal, Multiply (separable), Overlay (conditional), Soft Light (square root), Dodge
// (division), Texturize (channel mean), Alpha Shader Color (alpha stage), Alpha Smooth Lum
// (alpha stage with floating point).
BENCHMARK(BM_BlendPixel)->Arg(0)->Arg(1)->Arg(8)->Arg(10)->Arg(11)->Arg(17)->Arg(27)->Arg(31);
BENCHMARK(BM_MergeRow)->Arg(0)->Arg(1)->Arg(8)->Arg(10)->Arg(11)->Arg(17)->Arg(27)->Arg(31);

BENCHMARK_MAIN();
