// The clipboard round trip on a real X display: a copy (the owner process forked, the
// selection taken) and a paste of the same picture (PNG made by the owner, sent in
// increments, decoded). Needs DISPLAY to name a running server, e.g.
//   Xvfb :7 & DISPLAY=:7 build/bench/clipboard_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "velcore.h"

namespace {

// A smooth picture with some texture, nearer to a photograph than noise or a flat colour.
std::vector<uint8_t> picture(int w, int h) {
    std::vector<uint8_t> v(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &v[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = static_cast<uint8_t>((x * 7 + y * 3) & 31);
            p[3] = 255;
        }
    return v;
}

void BM_CopyPasteRoundTrip(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<uint8_t> pic = picture(w, h);
    for (auto _ : state) {
        VEL_RGBA32ToClipboard(pic.data(), w, h);
        if (VEL_FromClipboard() != 1) {
            state.SkipWithError("no X display or the paste failed (set DISPLAY)");
            break;
        }
    }
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(w) * h / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    VEL_DeleteNewRGBA();
}
BENCHMARK(BM_CopyPasteRoundTrip)->Args({4000, 3000})->Args({1000, 750})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
