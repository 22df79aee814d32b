// PNG and JPEG encode and decode of a 4000 x 3000 RGBA picture, in megapixels per second.
// Part of the imaging_bench program, next to the resampling cases.
// The picture is photograph-like: smooth gradients with a little noise, so that neither
// codec meets an unrealistically easy or hard input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/picture_io.h"

namespace {

using namespace vel::imaging;

constexpr int kW = 4000, kH = 3000;
// Each iteration counts as 4000 x 3000 / 1e6 = 12 megapixels, whichever codec runs.
constexpr double kMegapixels = double(kW) * kH / 1e6;

Picture& picture() {
    // The picture is built once, on the first call, and every case after that shares the same
    // pixels.
    static Picture p = [] {
        Picture pic;
        pic.width = kW;
        pic.height = kH;
        pic.bpp = 4;
        pic.pixels.resize(size_t(kW) * kH * 4);
        uint32_t seed = 1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // A linear congruential step. Its top three bits (0..7) minus 4 give noise in
                // -4..3, the same for all three channels of a pixel.
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 29) - 4;
                uint8_t* d = &pic.pixels[(size_t(y) * kW + x) * 4];
                // Red ramps across the width: at x = 2000 it is 2000 * 255 / 4000 = 127, plus
                // noise, clamped to 0..255.
                d[0] = uint8_t(std::clamp(x * 255 / kW + noise, 0, 255));
                d[1] = uint8_t(std::clamp(y * 255 / kH + noise, 0, 255));
                // Blue is a sine wave along a diagonal, 128 +/- 90 (38..218) before noise.
                d[2] = uint8_t(
                    std::clamp(int(128 + 90 * std::sin((x + 2 * y) * 0.004)) + noise, 0, 255));
                d[3] = 255;
            }
        return pic;
    }();
    return p;
}

void report(benchmark::State& state, size_t encoded) {
    // kIsRate divides by elapsed time, so 12 MP times the iteration count becomes megapixels per
    // second.
    state.counters["MP/s"] =
        benchmark::Counter(kMegapixels * double(state.iterations()), benchmark::Counter::kIsRate);
    // This is the size of the last encoded file.
    state.counters["file_MB"] = double(encoded) / 1e6;
}

WriteOptions options() {
    WriteOptions opt;
    // The same options go to both encoders and to the one-off encode that decode needs.
    opt.jpeg_quality = 97;
    opt.jpeg_no_subsampling = true;
    return opt;
}

void encode(benchmark::State& state, FileType type) {
    // The output buffer is reused on every iteration.
    std::vector<uint8_t> out;
    for (auto _ : state) {
        if (!write_picture_memory(out, type, picture().view(), options()))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, out.size());
}

void decode(benchmark::State& state, FileType type) {
    std::vector<uint8_t> file;
    // The file is encoded once, outside the timed loop, so only decoding is measured. On failure
    // the case returns before any iteration runs.
    if (!write_picture_memory(file, type, picture().view(), options())) {
        state.SkipWithError("encode failed");
        return;
    }
    Picture back;
    for (auto _ : state) {
        if (!read_picture_memory(file.data(), file.size(), back, 4))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(back.pixels.data());
    }
    report(state, file.size());
}

void BM_PngEncode(benchmark::State& s) {
    encode(s, FileType::Png);
}
void BM_PngDecode(benchmark::State& s) {
    decode(s, FileType::Png);
}
void BM_JpegEncode(benchmark::State& s) {
    encode(s, FileType::Jpeg);
}
void BM_JpegDecode(benchmark::State& s) {
    decode(s, FileType::Jpeg);
}

// Each case runs for at least 2 seconds.
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegEncode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
