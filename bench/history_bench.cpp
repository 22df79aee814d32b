// Undo saves, undo and redo on a large page; run-length row codecs; compressed layers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/page.h"
#include "engine/dirty_rect.h"
#include "velcore.h"

namespace {

constexpr int kPageW = 4000;
constexpr int kPageH = 3000;
constexpr int kRect = 512;

// One 4000 x 3000 page with a filled layer 1, shared by the benchmarks.
void ensure_page() {
    static bool made = false;
    if (made) return;
    made = true;
    VEL_CreateImage(nullptr, kPageW, kPageH, 64, 0);
    VEL_CreateLayer(1, kPageW, kPageH);
    vel::LayerRecord& layer = vel::page().layers[1];
    for (int y = 0; y < kPageH; ++y)
        for (int x = 0; x < kPageW; ++x)
            for (int c = 0; c < 4; ++c)
                layer.at(x, y)[c] = static_cast<uint16_t>((x * 7 + y * 3 + c * 1000) & 0xFFFF);
    VEL_SetLayer(1);
    VEL_SetUndoMB(2048);
}

void widen_rect() {
    vel::widen_dirty(1000, 800, 1000 + kRect - 1, 800 + kRect - 1);
}

void BM_SaveUndo512(benchmark::State& state) {
    ensure_page();
    VEL_SetUndoLevels(20);
    for (auto _ : state) {
        widen_rect();
        VEL_SaveUndoBuffer(1, 1);
    }
    state.SetItemsProcessed(state.iterations() * kRect * kRect);
}
BENCHMARK(BM_SaveUndo512)->Unit(benchmark::kMicrosecond);

// One iteration is an undo followed by its redo: two swaps of the 512 x 512 entry.
void BM_UndoRedo512(benchmark::State& state) {
    ensure_page();
    VEL_SetUndoLevels(20);
    widen_rect();
    VEL_SaveUndoBuffer(1, 1);
    for (auto _ : state) {
        VEL_Undo();
        VEL_Redo();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kRect * kRect);
}
BENCHMARK(BM_UndoRedo512)->Unit(benchmark::kMicrosecond);

void BM_SaveUndoWholePage(benchmark::State& state) {
    ensure_page();
    VEL_SetUndoLevels(2);
    for (auto _ : state) VEL_SaveUndoBuffer(1, 1);
    state.SetItemsProcessed(state.iterations() * int64_t{kPageW} * kPageH);
}
BENCHMARK(BM_SaveUndoWholePage)->Unit(benchmark::kMillisecond);

// Whole-layer saves in steady use: three levels, so that every save releases the oldest
// entry and stores a new one of the same size. Arg 0 saves the pixels only, arg 1 the
// pixels and the mask.
void BM_SaveUndoWholeLayerSteady(benchmark::State& state) {
    ensure_page();
    VEL_SetUndoLevels(3);
    const bool mask = state.range(0) != 0;
    for (int i = 0; i < 4; ++i) VEL_SaveUndoBuffer(1, mask);
    for (auto _ : state) VEL_SaveUndoBuffer(1, mask);
    state.SetItemsProcessed(state.iterations() * int64_t{kPageW} * kPageH);
}
BENCHMARK(BM_SaveUndoWholeLayerSteady)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The yardstick for the saves above: copying the bytes a save stores (8 bytes per pixel,
// 10 with the mask) into memory already in use.
void BM_CopyWholeLayerWarm(benchmark::State& state) {
    const size_t bytes = size_t{kPageW} * kPageH * (state.range(0) != 0 ? 10 : 8);
    std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kPageW} * kPageH);
}
BENCHMARK(BM_CopyWholeLayerWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 4000-pixel row: arg 0 has no two equal neighbours (the largest line), arg 1 has
// runs of 50 equal pixels.
std::vector<uint16_t> row_of(int64_t kind) {
    std::vector<uint16_t> row(kPageW * 4);
    for (int x = 0; x < kPageW; ++x) {
        const int v = kind == 0 ? x : x / 50;
        for (int c = 0; c < 4; ++c)
            row[static_cast<size_t>(x * 4 + c)] =
                static_cast<uint16_t>(((v * 37 + c) & 0xFF) << 8 | (x & 0xFF));
    }
    return row;
}

void BM_RLEEncodeRow(benchmark::State& state) {
    const std::vector<uint16_t> row = row_of(state.range(0));
    std::vector<uint8_t> out(kPageW * 5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(VEL_RLECompressRGBA64ToRGBA32(row.data(), out.data(), kPageW));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPageW);
}
BENCHMARK(BM_RLEEncodeRow)->Arg(0)->Arg(1);

void BM_RLEDecodeRow(benchmark::State& state) {
    const std::vector<uint16_t> row = row_of(state.range(0));
    std::vector<uint8_t> enc(kPageW * 5);
    VEL_RLECompressRGBA64ToRGBA32(row.data(), enc.data(), kPageW);
    std::vector<uint16_t> out(kPageW * 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(VEL_RLEUncompressRGBA32ToRGBA64(enc.data(), out.data(), kPageW));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPageW);
}
BENCHMARK(BM_RLEDecodeRow)->Arg(0)->Arg(1);

void BM_RLEMaskRow(benchmark::State& state) {
    std::vector<uint16_t> mask(kPageW);
    for (int x = 0; x < kPageW; ++x)
        mask[static_cast<size_t>(x)] =
            static_cast<uint16_t>((state.range(0) == 0 ? x : x / 50) << 8);
    std::vector<uint8_t> enc(kPageW * 2);
    std::vector<uint16_t> out(kPageW);
    for (auto _ : state) {
        VEL_RLECompressG16ToG8(mask.data(), enc.data(), kPageW);
        VEL_RLEUncompressG8ToG16(enc.data(), out.data(), kPageW);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPageW);
}
BENCHMARK(BM_RLEMaskRow)->Arg(0)->Arg(1);

void BM_LayerCompressed(benchmark::State& state) {
    ensure_page();
    std::vector<uint8_t> stream(size_t{kPageW} * kPageH * 4 + (1 << 20));
    int32_t size = 0;
    for (auto _ : state)
        size = VEL_GetRGBA32LayerCompressed(stream.data(), 0, static_cast<int32_t>(stream.size()),
                                            1, 6);
    state.counters["compressed_MB"] = size / 1e6;
    state.SetItemsProcessed(state.iterations() * int64_t{kPageW} * kPageH);
}
BENCHMARK(BM_LayerCompressed)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LayerDecompressed(benchmark::State& state) {
    ensure_page();
    std::vector<uint8_t> stream(size_t{kPageW} * kPageH * 4 + (1 << 20));
    const int32_t size =
        VEL_GetRGBA32LayerCompressed(stream.data(), 0, static_cast<int32_t>(stream.size()), 1, 6);
    for (auto _ : state) VEL_LoadRGBA32LayerCompressed(stream.data(), 0, size, 1);
    state.SetItemsProcessed(state.iterations() * int64_t{kPageW} * kPageH);
}
BENCHMARK(BM_LayerDecompressed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
