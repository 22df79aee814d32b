// Drawing throughput on a 4000 x 3000 page, single-threaded: the engine's rectangle,
// ellipse, linear and radial gradients and a paragraph of text (each draw, weight and merge
// into the current layer, or for text the refresh, draw and load back), and the imaging
// layer's drawing on a plain RGBA picture alone. The figure to read is MP/s: page megapixels
// per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "imaging/draw.h"
#include "imaging/text.h"
#include "velcore.h"

namespace {

constexpr int kW = 4000, kH = 3000;

const char* const kParagraph =
    "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs.\n"
    "Sphinx of black quartz, judge my vow; how vexingly quick daft zebras jump! The five "
    "boxing wizards jump quickly, and a wizard's job is to vex chumps quickly in fog.";

void rate(benchmark::State& state) {
    state.counters["MP/s"] = benchmark::Counter(double(kW) * kH * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

// One page with a background and a current painting layer for every engine case.
struct Page {
    Page() {
        VEL_CreateImage(nullptr, kW, kH, 64, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayer(2);
        VEL_SetFont("DejaVu Sans", -48, 400, 0, 1, 0);
    }
    ~Page() { VEL_DeleteImage(); }
};
Page& page() {
    static Page p;
    return p;
}

void BM_EngineRectangle(benchmark::State& state) {
    page();
    for (auto _ : state) VEL_IPLRectangle(200, 40, 10, 500, 400, 3500, 2600, 80);
    rate(state);
}
void BM_EngineEllipse(benchmark::State& state) {
    page();
    for (auto _ : state) VEL_IPLEllipse(10, 40, 200, 300, 200, 3700, 2800, 80);
    rate(state);
}
void BM_EngineGradientLinear(benchmark::State& state) {
    page();
    for (auto _ : state)
        VEL_IPLGradient(255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 4, 0, 0, 4000, 3000,
                        "Linear");
    rate(state);
}
void BM_EngineGradientRadial(benchmark::State& state) {
    page();
    for (auto _ : state)
        VEL_IPLGradient(255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 3, 2000, 1500, 4000,
                        3000, "Radial");
    rate(state);
}
void BM_EngineText(benchmark::State& state) {
    page();
    VEL_IPLAllocSrcBuffer32();
    for (auto _ : state)
        benchmark::DoNotOptimize(VEL_IPLText(20, 20, 20, 100, 100, 0, 0, 0, 0, kParagraph,
                                             static_cast<int32_t>(state.range(0))));
    VEL_IPLFreeSrcBuffer32();
    rate(state);
}

std::vector<uint8_t>& picture() {
    static std::vector<uint8_t> px(size_t(kW) * kH * 4, 0);
    return px;
}
vel::imaging::ImageView view() { return {picture().data(), kW, kH, 4, kW * 4}; }

void BM_ImagingEllipse(benchmark::State& state) {
    for (auto _ : state)
        vel::imaging::fill_ellipse(view(), 2000, 1500, 1700, 1300, 0xFF2040C0u, 0.8);
    rate(state);
}
void BM_ImagingGradient(benchmark::State& state) {
    const vel::imaging::GradientStop stops[] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0},
                                                {255, 255, 255, 0}};
    const double pos[] = {0, 33, 66, 99};
    const bool radial = state.range(0) != 0;
    for (auto _ : state) {
        if (radial)
            vel::imaging::gradient_radial(view(), 2500, 2000, 1500, stops, pos, 4);
        else
            vel::imaging::gradient_linear(view(), 0, 0, 4000, 3000, stops, pos, 4);
    }
    rate(state);
}
void BM_ImagingText(benchmark::State& state) {
    vel::imaging::LogicalFont font;
    font.height = -48;
    for (auto _ : state)
        vel::imaging::draw_text(view(), kParagraph, font, {100, 100, kW, kH}, 0xFF141414u,
                                vel::imaging::TextBlend::Straight);
    // Glyph work rather than page area: report characters per second as well.
    state.counters["chars/s"] = benchmark::Counter(
        double(std::char_traits<char>::length(kParagraph)) * double(state.iterations()),
        benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_EngineRectangle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineEllipse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineGradientLinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineGradientRadial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineText)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImagingEllipse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImagingGradient)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImagingText)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
