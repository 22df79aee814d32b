// Filter-script throughput on a 2000 x 2000 page, in megapixels per second: the per-pixel
// invert through get_rgb / set_rgb, the same through get_value / set_value, and a colour-
// model script through get_hsv / set_hsv. The interpreter is the one the build chose
// (VELCORE_LUAJIT); build both to compare them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/script_services.h"
#include "script/script_run.h"
#include "velcore.h"

namespace {

// Each script pass covers 2000 x 2000 = 4 megapixels.
constexpr int kW = 2000, kH = 2000;

// Sets up the state that run_filter works on: a page with layer 1 selected, 32-bit source and
// destination buffers, and message boxes sent to stderr instead of a window.
struct Page {
    Page() {
        VEL_CreateImage(nullptr, kW, kH, 64, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_SetLayer(1);
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
        vel::platform::set_message_box_handler(
            [](const char* text, const char* caption, void*) {
                std::fprintf(stderr, "%s: %s\n", caption, text);
            },
            nullptr);
    }
    ~Page() { VEL_DeleteImage(); }
};

void run_script(benchmark::State& state, const char* body) {
    // The page is built on the first call and shared by all three cases. It is deleted at program
    // exit.
    static Page page;
    // The process id keeps the file name apart from other runs at the same time.
    const std::string path = "/tmp/velcore_lua_bench_" + std::to_string(::getpid()) + ".lua";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputs(body, f);
        std::fclose(f);
    }
    vel::script::RunArguments args;
    args.path = path.c_str();
    // Each iteration interprets the whole script once over every pixel.
    for (auto _ : state) vel::script::run_filter(args);
    state.counters["MP/s"] = benchmark::Counter(double(kW) * kH * state.iterations() / 1e6,
                                               benchmark::Counter::kIsRate);
    // The script file is removed only after timing and the counter are done.
    std::remove(path.c_str());
}

void BM_InvertRgb(benchmark::State& state) {
    run_script(state,
               "for y = 0, height - 1 do for x = 0, width - 1 do\n"
               "  local r, g, b = get_rgb(x, y)\n"
               "  set_rgb(x, y, 1 - r, 1 - g, 1 - b)\n"
               "end end\n");
}
// Wall-clock time is used, so the MP/s rate reflects elapsed time.
BENCHMARK(BM_InvertRgb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InvertValue(benchmark::State& state) {
    run_script(state,
               "for y = 0, height - 1 do for x = 0, width - 1 do\n"
               "  set_value(x, y, 1 - get_value(x, y))\n"
               "end end\n");
}
BENCHMARK(BM_InvertValue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HsvShift(benchmark::State& state) {
    run_script(state,
               "for y = 0, height - 1 do for x = 0, width - 1 do\n"
               "  local h, s, v = get_hsv(x, y)\n"
               "  set_hsv(x, y, (h + 40) % 360, s, v)\n"
               "end end\n");
}
BENCHMARK(BM_HsvShift)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
