// Picture files: saving a composed 4000 x 3000 page of 8 layers in every page format,
// reading the files back, a thumbnail of a 4000 x 3000 JPEG, and the PNG encoder
// settings the page saver chose among (docs/file-formats.md). Speed in megapixels per
// second (of CPU time; page saves by the wall clock); memory as the peak of heap bytes the operation held above what it
// started with (every operator new of the program is counted; the codec libraries' own
// malloc calls and the new RGBA buffer's block are not), and the process's peak resident
// size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "files/page_save.h"
#include "files/picture_files.h"
#include "imaging/picture_io.h"
#include "velcore.h"

// ---- Heap accounting: operator new of the whole program ------------------------------
namespace {
// Bytes currently held through the counted operator new, taken as malloc_usable_size of each
// block, so allocator rounding is included; g_peak is the high-water mark since a benchmark last
// reset it to the live count.
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

// Allocates with malloc and throws bad_alloc on a null result, as operator new must. fetch_add
// returns the count before the addition, so the usable size is added again to get the new total.
void* counted_alloc(size_t n) {
    void* p = std::malloc(n);
    if (!p) throw std::bad_alloc();
    const int64_t live = g_live.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                         static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = g_peak.load();
    // Raises the peak only while this total exceeds it; a failed compare_exchange_weak reloads
    // peak with the stored value. Example: peak 100 and live 150 stores 150, but if another thread
    // stored 200 first, the reload makes live > peak false and the loop ends.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}
// Null is ignored, as delete requires. The usable size must be read before free, and it matches
// what counted_alloc added for the same block.
void counted_free(void* p) {
    if (!p) return;
    g_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}
}  // namespace

// Replacing the global operators routes every new and delete in the program through the counters;
// the sized deletes ignore their size argument so that subtraction uses the same usable size as
// addition.
void* operator new(size_t n) { return counted_alloc(n); }
void* operator new[](size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, size_t) noexcept { counted_free(p); }
void operator delete[](void* p, size_t) noexcept { counted_free(p); }

namespace {

using vel::imaging::FileType;

constexpr int kW = 4000, kH = 3000, kLayers = 8;
// 4000 x 3000 / 1e6 = 12 megapixels per page.
constexpr double kMegapixels = double(kW) * kH / 1e6;

std::string temp_dir() {
    // Built once on the first call. mkdtemp rewrites the XXXXXX in tmpl in place; if it fails,
    // "/tmp" itself is used.
    static std::string dir = [] {
        char tmpl[] = "/tmp/velcore-files-bench-XXXXXX";
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    return dir;
}

// The page: a photograph-like background and seven layers of soft-edged strokes, the rest
// of each layer transparent; three blend modes and two opacities.
void make_page() {
    // The flag is set before building, so every later caller returns at once and all benchmarks
    // share the same page.
    static bool made = false;
    if (made) return;
    made = true;
    VEL_CreateImage(nullptr, kW, kH, 64, 0);
    // Four 16-bit channels per pixel; the buffer is reused for every layer.
    std::vector<uint16_t> px(size_t(kW) * kH * 4);
    uint32_t seed = 7;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Linear congruential step; seed >> 29 keeps the top three bits (0..7), so noise is
            // -4..3.
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 29) - 4;
            uint16_t* p = &px[(size_t(y) * kW + x) * 4];
            // Channels are 8-bit values moved into the high byte. Example: x = 2000 gives 2000 *
            // 255 / 4000 = 127, plus noise, so about 0x7F00. The clamp keeps the value in 0..255
            // so the shift fits in 16 bits.
            p[0] = uint16_t(std::clamp(x * 255 / kW + noise, 0, 255) << 8);
            p[1] = uint16_t(std::clamp(y * 255 / kH + noise, 0, 255) << 8);
            p[2] = uint16_t(std::clamp(int(128 + 90 * std::sin((x + 2 * y) * 0.004)) + noise, 0,
                                       255)
                            << 8);
            p[3] = 0xFF00;
        }
    VEL_CreateLayer(1, kW, kH);
    VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
    VEL_SetLayerData(px.data(), 1);
    // Seven modes for layers 2..8, indexed by n - 2 (0..6).
    const char* modes[] = {"Normal", "Multiply", "Normal", "Screen", "Normal", "Overlay", "Normal"};
    std::vector<float> centre(kW);
    for (int n = 2; n <= kLayers; ++n) {
        // Each stroke layer starts fully transparent.
        std::fill(px.begin(), px.end(), 0);
        // Five sine-shaped strokes per layer, with parameters derived from n and s so the page is
        // the same on every run. Example: n = 2, s = 0 gives base 1954, amplitude 150, frequency
        // 0.0014 and half-width 44.
        for (int s = 0; s < 5; ++s) {
            const float base = float((n * 977 + s * 613) % kH);
            const float amp = 150.0f + 40.0f * float(s);
            const float freq = 0.0007f * float(n + s);
            const float half = 20.0f + 12.0f * float((n + s) % 5);
            const uint16_t r = uint16_t(((n * 53 + s * 97) % 256) << 8);
            const uint16_t g = uint16_t(((n * 31 + s * 151) % 256) << 8);
            const uint16_t b = uint16_t(((n * 199 + s * 71) % 256) << 8);
            for (int x = 0; x < kW; ++x) centre[x] = base + amp * std::sin(float(x) * freq + float(s));
            for (int x = 0; x < kW; ++x) {
                // The vertical span of the stroke at this column, clamped to the page rows.
                const int y0 = std::max(0, int(centre[x] - half)), y1 = std::min(kH - 1, int(centre[x] + half));
                for (int y = y0; y <= y1; ++y) {
                    // d is the distance from the centre line in half-widths. Alpha is 1.5 - 1.5d
                    // clamped to 0..1: full within d <= 1/3, zero at d = 1. Example: d = 0.5 gives
                    // 0.75, which becomes 191.
                    const float d = std::fabs(float(y) - centre[x]) / half;
                    const int a = int(255.0f * std::clamp(1.5f - 1.5f * d, 0.0f, 1.0f));
                    uint16_t* p = &px[(size_t(y) * kW + x) * 4];
                    // Where strokes overlap, the more opaque one wins outright; the colours are
                    // not blended.
                    if (a << 8 > p[3]) {
                        p[0] = r;
                        p[1] = g;
                        p[2] = b;
                        p[3] = uint16_t(a << 8);
                    }
                }
            }
        }
        VEL_CreateLayer(n, kW, kH);
        // Layers 3 and 6 get opacity 80; the others get 100.
        VEL_SetLayerOptions(n, 1, 0, n % 3 == 0 ? 80 : 100, modes[n - 2]);
        VEL_SetLayerData(px.data(), n);
    }
    VEL_SetLayer(2);
}

// Returns 0 when the file cannot be opened. Callers treat 0 as "not written yet".
int64_t file_size(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const int64_t n = std::ftell(f);
    std::fclose(f);
    return n;
}

double maxrss_mb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes of 2^20 bytes.
    return double(ru.ru_maxrss) / 1024.0;
}

void report(benchmark::State& state, double megapixels, int64_t bytes, int64_t peak_above) {
    // Counts the page's pixels once per iteration. The MP/s rate counter is divided by the
    // measured time.
    state.SetItemsProcessed(int64_t(megapixels * 1e6) * state.iterations());
    state.counters["MP/s"] =
        benchmark::Counter(megapixels * double(state.iterations()), benchmark::Counter::kIsRate);
    // file_MB appears only when a size was given; the compose-only and encoder benchmarks pass 0
    // or an in-memory size.
    if (bytes) state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["heap_peak_MB"] = double(peak_above) / 1e6;
    state.counters["maxrss_MB"] = maxrss_mb();
}

// Values double as the digit in file names: page_file(".png", kRgba32) gives "<dir>/page1.png".
enum Depth { kRgb24, kRgba32, kRgba64 };

std::string page_file(const char* ext, int depth) {
    return temp_dir() + "/page" + std::to_string(depth) + ext;
}

// Page saves compose rows on a second thread while the calling thread encodes, so they are
// timed by the clock on the wall, not the calling thread's CPU time.
void BM_SavePage(benchmark::State& state, const char* ext, int depth) {
    make_page();
    const std::string path = page_file(ext, depth);
    int64_t peak_above = 0;
    for (auto _ : state) {
        // The peak is reset to the current live count at the start of each iteration, so peak
        // minus start is the extra heap held by this save alone. The worst iteration is kept.
        const int64_t start = g_live.load();
        g_peak.store(start);
        const bool ok = depth == kRgb24    ? vel::files::save_page_rgb24(path.c_str(), ext, 72)
                        : depth == kRgba32 ? vel::files::save_page_rgba32(path.c_str(), ext, 72)
                                           : vel::files::save_page_rgba64(path.c_str(), ext, 72);
        if (!ok) state.SkipWithError("save failed");
        peak_above = std::max(peak_above, g_peak.load() - start);
    }
    // The reported size is that of the file left by the last save.
    report(state, kMegapixels, file_size(path), peak_above);
}
BENCHMARK_CAPTURE(BM_SavePage, png_rgb24, ".png", kRgb24)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SavePage, jpg_rgb24, ".jpg", kRgb24)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SavePage, bmp_rgb24, ".bmp", kRgb24)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SavePage, png_rgba32, ".png", kRgba32)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SavePage, tif_rgba32, ".tif", kRgba32)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SavePage, tga_rgba32, ".tga", kRgba32)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SavePage, png_rgba64, ".png", kRgba64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SavePage, tif_rgba64, ".tif", kRgba64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Only the row-by-row merge the savers run, without a file.
void BM_ComposeRows(benchmark::State& state) {
    make_page();
    // One row of four 16-bit channels. The loop merges 3000 single-row rectangles, matching the
    // savers' row-by-row work.
    std::vector<uint16_t> row(size_t(kW) * 4);
    for (auto _ : state)
        for (int y = 0; y < kH; ++y) {
            VEL_MergeRect(row.data(), 0, y, kW, 1);
            benchmark::DoNotOptimize(row.data());
        }
    report(state, kMegapixels, 0, 0);
}
BENCHMARK(BM_ComposeRows)->Unit(benchmark::kMillisecond);

// The PNG encoder settings compared for the page saver, on the composed page in memory:
// zlib level, row filter (-1 adaptive, 1 Sub, 2 Up, 4 Paeth) and strategy (-1 default,
// 3 run-length).
void BM_PngSettings(benchmark::State& state) {
    make_page();
    // Static, so the composed page is turned into 8-bit RGB only once for all argument sets. The
    // high byte of each channel is kept and alpha is dropped.
    static std::vector<uint8_t> rgb = [] {
        std::vector<uint8_t> v(size_t(kW) * kH * 3);
        std::vector<uint16_t> row(size_t(kW) * 4);
        for (int y = 0; y < kH; ++y) {
            VEL_MergeRect(row.data(), 0, y, kW, 1);
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c) v[(size_t(y) * kW + x) * 3 + c] = uint8_t(row[4 * x + c] >> 8);
        }
        return v;
    }();
    vel::imaging::WriteOptions opt;
    // The three ranges come in the order of ArgNames: level, filter, strategy.
    opt.png_compression = int(state.range(0));
    opt.png_filter = int(state.range(1));
    opt.png_strategy = int(state.range(2));
    std::vector<uint8_t> out;
    // Three bytes per pixel, rows packed with a stride of kW * 3 bytes.
    const vel::imaging::ImageView view{rgb.data(), kW, kH, 3, ptrdiff_t(kW) * 3};
    for (auto _ : state) {
        if (!vel::imaging::write_picture_memory(out, FileType::Png, view, opt))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    // The size of the last encode is reported as file_MB.
    report(state, kMegapixels, int64_t(out.size()), 0);
}
BENCHMARK(BM_PngSettings)
    ->ArgNames({"level", "filter", "strategy"})
    ->Args({6, -1, -1})
    ->Args({1, -1, -1})
    ->Args({2, -1, -1})
    ->Args({3, -1, -1})
    ->Args({1, 4, -1})
    ->Args({2, 4, -1})
    ->Args({3, 4, -1})
    ->Args({1, 2, -1})
    ->Args({1, 1, -1})
    ->Args({1, 4, 3})
    ->Unit(benchmark::kMillisecond);

// The JPEG encoder alone at the page saver's quality 97 without chroma subsampling, by DCT
// (0 accurate integer, 1 fast integer, 2 floating point).
void BM_JpegEncoder(benchmark::State& state) {
    make_page();
    // The same one-time 8-bit RGB copy of the page as in BM_PngSettings, kept separately in this
    // function's own static.
    static std::vector<uint8_t> rgb = [] {
        std::vector<uint8_t> v(size_t(kW) * kH * 3);
        std::vector<uint16_t> row(size_t(kW) * 4);
        for (int y = 0; y < kH; ++y) {
            VEL_MergeRect(row.data(), 0, y, kW, 1);
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c) v[(size_t(y) * kW + x) * 3 + c] = uint8_t(row[4 * x + c] >> 8);
        }
        return v;
    }();
    vel::imaging::WriteOptions opt;
    opt.jpeg_quality = 97;
    opt.jpeg_no_subsampling = true;
    // DenseRange(0, 2) runs the three DCT choices.
    opt.jpeg_dct = int(state.range(0));
    std::vector<uint8_t> out;
    const vel::imaging::ImageView view{rgb.data(), kW, kH, 3, ptrdiff_t(kW) * 3};
    for (auto _ : state) {
        if (!vel::imaging::write_picture_memory(out, FileType::Jpeg, view, opt))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, kMegapixels, int64_t(out.size()), 0);
}
BENCHMARK(BM_JpegEncoder)->ArgName("dct")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Reads of the saved page files into the new RGBA buffer.
void BM_ReadFile(benchmark::State& state, const char* ext, int depth) {
    make_page();
    const std::string path = page_file(ext, depth);
    // If the file is missing, for example when the save benchmarks were filtered out, it is
    // written here first. Any depth other than kRgb24 is saved as RGBA32.
    if (file_size(path) == 0) {
        const bool ok = depth == kRgb24 ? vel::files::save_page_rgb24(path.c_str(), ext, 72)
                                        : vel::files::save_page_rgba32(path.c_str(), ext, 72);
        if (!ok) {
            state.SkipWithError("save failed");
            return;
        }
    }
    int64_t peak_above = 0;
    for (auto _ : state) {
        const int64_t start = g_live.load();
        g_peak.store(start);
        // A return value other than 1 counts as a failed read.
        if (VEL_ReadFromFile(path.c_str()) != 1) state.SkipWithError("read failed");
        peak_above = std::max(peak_above, g_peak.load() - start);
    }
    report(state, kMegapixels, file_size(path), peak_above);
}
BENCHMARK_CAPTURE(BM_ReadFile, png_rgb24, ".png", kRgb24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFile, jpg_rgb24, ".jpg", kRgb24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFile, bmp_rgb24, ".bmp", kRgb24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFile, tif_rgba32, ".tif", kRgba32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFile, tga_rgba32, ".tga", kRgba32)->Unit(benchmark::kMillisecond);

void BM_ReadWebp(benchmark::State& state, bool lossless) {
    make_page();
    // No save benchmark writes WebP, so both files are made here on first use: the lossless name
    // through the RGBA32 writer, the other through the RGB24 writer.
    const std::string path = temp_dir() + (lossless ? "/page-lossless.webp" : "/page.webp");
    if (file_size(path) == 0) {
        std::vector<uint8_t> rgba(size_t(kW) * kH * 4);
        std::vector<uint16_t> row(size_t(kW) * 4);
        for (int y = 0; y < kH; ++y) {
            VEL_MergeRect(row.data(), 0, y, kW, 1);
            // The high byte of each 16-bit channel, alpha included.
            for (int i = 0; i < kW * 4; ++i) rgba[size_t(y) * kW * 4 + i] = uint8_t(row[i] >> 8);
        }
        std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
        // RGB is taken from the 8-bit RGBA by dropping every fourth byte.
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
            for (int c = 0; c < 3; ++c) rgb[3 * i + c] = rgba[4 * i + c];
        const int ok = lossless
                           ? VEL_WriteToFileRGBA32(rgba.data(), kW, kH, path.c_str(), ".webp", 72)
                           : VEL_WriteToFileRGB24(rgb.data(), kW, kH, path.c_str(), ".webp", 72);
        if (!ok) {
            state.SkipWithError("write failed");
            return;
        }
    }
    for (auto _ : state)
        if (VEL_ReadFromFile(path.c_str()) != 1) state.SkipWithError("read failed");
    // Heap use is not tracked here, so heap_peak_MB is 0.
    report(state, kMegapixels, file_size(path), 0);
}
BENCHMARK_CAPTURE(BM_ReadWebp, lossy, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadWebp, lossless, true)->Unit(benchmark::kMillisecond);

// A thumbnail of the 4000 x 3000 JPEG of the page.
void BM_Thumbnail(benchmark::State& state) {
    make_page();
    const std::string jpg = page_file(".jpg", kRgb24);
    // The && saves the JPEG only when it does not exist yet.
    if (file_size(jpg) == 0 && !vel::files::save_page_rgb24(jpg.c_str(), ".jpg", 72)) {
        state.SkipWithError("save failed");
        return;
    }
    const std::string thumb = temp_dir() + "/thumb.bmp";
    int64_t peak_above = 0;
    for (auto _ : state) {
        const int64_t start = g_live.load();
        g_peak.store(start);
        VEL_MakeThumbnail(jpg.c_str(), thumb.c_str());
        peak_above = std::max(peak_above, g_peak.load() - start);
    }
    // Checked once after the loop, against the thumbnail file that the last call left.
    if (file_size(thumb) == 0) state.SkipWithError("no thumbnail");
    // Rates are counted in megapixels of the 12-megapixel source, not of the thumbnail.
    report(state, kMegapixels, file_size(thumb), peak_above);
}
BENCHMARK(BM_Thumbnail)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after all benchmarks and removes the directory with all the page, WebP and thumbnail
    // files.
    std::system(("rm -rf '" + temp_dir() + "'").c_str());
    return 0;
}
