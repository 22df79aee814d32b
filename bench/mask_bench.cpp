// Selection speed on a 4000 x 3000 page, in megapixels per second of selected or filled
// area: the region finder alone (flood fill and colour-match plane, tolerance 0 and 10 %,
// and a one-pixel spiral that splits every row into hundreds of runs), the magic wand in
// every mode and the fill through the exports (copy to 8 bits, region, load back), and the
// range builders.
#include <benchmark/benchmark.h>

#include <vector>

#include "imaging/region.h"
#include "velcore.h"

namespace {

constexpr int kW = 4000, kH = 3000;
constexpr int64_t kPixels = int64_t{kW} * kH;

// A picture whose every pixel lies within 10 % of the seed's colour (each channel
// 100 + 0..39, squared distance at most 3 x 39^2 = 4563 <= 19507) but few are equal.
std::vector<uint8_t> noisy_picture() {
    std::vector<uint8_t> v(size_t(kPixels) * 4);
    uint32_t s = 12345;
    for (size_t i = 0; i < v.size(); i += 4) {
        s = s * 1664525u + 1013904223u;
        v[i] = uint8_t(100 + (s >> 24) % 40);
        v[i + 1] = uint8_t(100 + (s >> 16) % 40);
        v[i + 2] = uint8_t(100 + (s >> 8) % 40);
        v[i + 3] = 255;
    }
    return v;
}

// A one-pixel spiral path with one-pixel walls through the whole picture (white on black).
std::vector<uint8_t> spiral_picture(int64_t& path) {
    std::vector<uint8_t> v(size_t(kPixels) * 4, 0);
    path = 0;
    int x = 0, y = 0;
    auto mark = [&] {
        uint8_t* p = &v[(size_t(y) * kW + size_t(x)) * 4];
        if (p[0] == 0) ++path;
        p[0] = p[1] = p[2] = 255;
    };
    const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    auto walk = [&](int dir, int steps) {
        for (int i = 0; i < steps; ++i) {
            x += dx[dir];
            y += dy[dir];
            mark();
        }
    };
    mark();
    walk(0, kW - 1);
    walk(1, kH - 1);
    walk(2, kW - 1);
    for (int lw = kW - 3, lh = kH - 3; lw > 0 && lh > 0; lw -= 2, lh -= 2) {
        walk(3, lh);
        walk(0, lw);
        lw -= 2;
        lh -= 2;
        if (lw <= 0 || lh <= 0) break;
        walk(1, lh);
        walk(2, lw);
    }
    return v;
}

void report(benchmark::State& state, int64_t area) {
    state.counters["MP/s"] = benchmark::Counter(double(area) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

vel::imaging::ImageView view(std::vector<uint8_t>& v) {
    return {v.data(), kW, kH, 4, ptrdiff_t{kW} * 4};
}

// Flood fill of a one-colour page, alternating two fill colours so that every iteration
// fills the whole page at tolerance 0.
void BM_RegionFloodFillTolerance0(benchmark::State& state) {
    std::vector<uint8_t> pic(size_t(kPixels) * 4, 50);
    uint32_t colour = 0x323232;
    for (auto _ : state) {
        colour ^= 0x010101;
        benchmark::DoNotOptimize(vel::imaging::flood_fill(view(pic), kW / 2, kH / 2, colour, 0));
    }
    report(state, kPixels);
}

// The colour-match plane of a noisy page at 10 % (t = 19507): the whole page is the region.
void BM_RegionMatchTolerance10(benchmark::State& state) {
    std::vector<uint8_t> pic = noisy_picture();
    std::vector<uint8_t> flags(static_cast<size_t>(kPixels));
    const vel::imaging::ImageView f{flags.data(), kW, kH, 1, kW};
    for (auto _ : state)
        benchmark::DoNotOptimize(vel::imaging::colour_match_mask(view(pic), f, 0, 0, 19507));
    report(state, kPixels);
}

void BM_RegionMatchSpiral(benchmark::State& state) {
    int64_t path = 0;
    std::vector<uint8_t> pic = spiral_picture(path);
    std::vector<uint8_t> flags(static_cast<size_t>(kPixels));
    const vel::imaging::ImageView f{flags.data(), kW, kH, 1, kW};
    for (auto _ : state)
        benchmark::DoNotOptimize(vel::imaging::colour_match_mask(view(pic), f, 0, 0, 0));
    report(state, path);
}

struct Page {
    std::vector<uint8_t> picture = noisy_picture();
    Page() {
        VEL_CreateImage(nullptr, kW, kH, 64, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayer(2);
        VEL_LoadRGBA32(picture.data(), kW * 4, 0);
    }
    ~Page() { VEL_DeleteImage(); }
};

Page& page() {
    static Page p;
    return p;
}

// The wand through the export, 10 % (f = 5000): each mode selects the whole page.
void BM_Wand(benchmark::State& state, const char* mode) {
    page();
    for (auto _ : state) VEL_IPLMaskWand(0, 0, 5000, 100, mode);
    report(state, kPixels);
}

void BM_FloodFillPaintConnected(benchmark::State& state) {
    page();
    for (auto _ : state) {
        state.PauseTiming();
        VEL_LoadRGBA32(page().picture.data(), kW * 4, 0);
        state.ResumeTiming();
        VEL_IPLFloodFill(10, 250, 10, 0, 0, 5000, "Paint Connected");
    }
    report(state, kPixels);
}

void BM_RangeBuilder(benchmark::State& state, int which) {
    Page& p = page();
    for (auto _ : state) {
        switch (which) {
            case 0: VEL_CreateMaskFromRGBAImageColorRange(p.picture.data(), 120, 120, 120, 10, 255); break;
            case 1: VEL_CreateMaskFromRGBAImageLuminanceRange(p.picture.data(), 120, 120, 120, 10, 255); break;
            case 2: VEL_CreateMaskFromRGBAImageHueRange(p.picture.data(), 120, 100, 100, 10, 255); break;
            default: VEL_CreateMaskFromRGBAImageAlphaRange(p.picture.data(), 250, 10, 255); break;
        }
    }
    report(state, kPixels);
}

}  // namespace

BENCHMARK(BM_RegionFloodFillTolerance0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionMatchTolerance10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionMatchSpiral)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wand, Connected, "Connected")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wand, NonConnected, "Non-connected")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wand, ColorRange, "Color Range")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wand, LuminanceRange, "Luminance Range")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wand, HueRange, "Hue Range")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wand, AlphaConnected, "Alpha Connected")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wand, AlphaNonConnected, "Alpha Non-connected")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFillPaintConnected)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RangeBuilder, ColorRange, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RangeBuilder, LuminanceRange, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RangeBuilder, HueRange, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RangeBuilder, AlphaRange, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
