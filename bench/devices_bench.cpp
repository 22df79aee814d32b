// Movie and scanner throughput: frames of a 640 x 480 movie written from bitmap files
// (BMP read, conversion, AVI write; uncompressed and Motion-JPEG), and scanner frames
// assembled into RGBA. Figures are megapixels per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "devices/movie.h"
#include "imaging/picture_io.h"
#include "platform/scan_frames.h"

namespace {

constexpr int kW = 640, kH = 480;

// mkdtemp replaces the trailing XXXXXX with a unique suffix and creates the directory in place.
// The std::string is built from d while tmpl is still alive. If creation fails, "/tmp" itself is
// used.
std::string temp_dir() {
    char tmpl[] = "/tmp/velcore-bench-movie-XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "/tmp";
}

// Writes one bitmap file untimed, then each iteration writes a frame from that file into the open
// movie. The timing therefore covers the BMP read, the conversion and the AVI write. The codec
// comes from the benchmark argument, 0 or 1 as registered.
void BM_MovieFrameFromBitmap(benchmark::State& state) {
    const std::string dir = temp_dir();
    vel::imaging::Picture p;
    p.width = kW;
    p.height = kH;
    p.bpp = 3;
    p.pixels.resize(size_t(kW) * kH * 3);
    // Gives a varied byte pattern rather than a flat one: i = 1 gives 31 >> 3 = 3, i = 8 gives 248
    // >> 3 = 31, and larger values wrap to 8 bits.
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = uint8_t(i * 31 >> 3);
    const std::string bmp = dir + "/frame.bmp", avi = dir + "/movie.avi";
    vel::imaging::write_picture(bmp.c_str(), vel::imaging::FileType::Bmp, p.view());
    vel::devices::set_movie_codec(int32_t(state.range(0)), 90);
    // The movie must be open before any frame is written and closed after the loop.
    vel::devices::create_movie(avi.c_str(), 40);
    for (auto _ : state) benchmark::DoNotOptimize(vel::devices::write_movie_frame(bmp.c_str()));
    vel::devices::close_movie();
    // Puts the codec back to 0 so that the next registered run starts from the same state whatever
    // the argument was.
    vel::devices::set_movie_codec(0, 90);
    state.counters["MP/s"] = benchmark::Counter(double(kW) * kH * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
    std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_MovieFrameFromBitmap)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"codec"})
    ->Unit(benchmark::kMillisecond);

// Assembles one RGB frame per iteration from raw scanner bytes fed in 32768-byte chunks. At depth
// 8 a line is 640 * 3 = 1920 bytes, so the frame is 921600 bytes: 28 full chunks plus a last one
// of 4096. At depth 16 every size doubles.
void BM_ScanAssembly(benchmark::State& state) {
    const int depth = int(state.range(0));
    vel::platform::ScanFrameParameters p;
    p.kind = int32_t(vel::platform::ScanFrameKind::Rgb);
    p.pixels_per_line = kW;
    p.lines = kH;
    p.depth = depth;
    p.bytes_per_line = kW * 3 * depth / 8;
    std::vector<uint8_t> bytes(size_t(p.bytes_per_line) * kH);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    for (auto _ : state) {
        // A fresh assembler for each frame, driven in the order begin_frame, feed, end_frame,
        // take.
        vel::platform::ScanAssembler a;
        a.begin_frame(p);
        for (size_t i = 0; i < bytes.size(); i += 32768)
            a.feed(bytes.data() + i, std::min<size_t>(32768, bytes.size() - i));
        a.end_frame();
        benchmark::DoNotOptimize(a.take());
    }
    state.counters["MP/s"] = benchmark::Counter(double(kW) * kH * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanAssembly)->Arg(8)->Arg(16)->ArgNames({"depth"});

}  // namespace

BENCHMARK_MAIN();
