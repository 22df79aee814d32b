/*
 * Holds the single history state and the operations on it: memory accounting in kilobytes, the
 * page-sized under layer and under mask, and the entry table. start_page and release_all set up or
 * drop the under planes and then call clear, which releases every entry's blocks, sets usage to
 * the under planes' share, refreshes the under planes from the current layer through
 * save_back_buffer and recomputes the budget. reduce frees entries from index levels - 1 downward
 * until enough kilobytes are freed. recompute_budget sets budget_kb from free system memory, and
 * only in automatic mode.
 */
#include "history/history_state.h"

#include <algorithm>
#include <cstring>

#include "engine/mask_plane.h"
#include "engine/page.h"
#include "platform/system.h"

namespace vel::history {
namespace {
constinit HistoryState g_history;
}

HistoryState& state() {
    return g_history;
}

void reset() noexcept {
    // Replaces everything at once, settings such as levels, budget and pause included, with a
    // default-constructed state.
    g_history = HistoryState{};
}

int32_t budget_kb() noexcept {
    return g_history.budget_kb;
}
int32_t usage_kb() noexcept {
    return g_history.usage_kb;
}
const Plane<uint16_t>& under_layer() noexcept {
    // Made with keep_values so that a plane still held only as a fill is allocated holding that
    // fill; if it cannot be made, plane() is empty.
    g_history.under_layer.make(/*keep_values=*/true);
    return g_history.under_layer.plane();
}

int32_t under_planes_kb() {
    const Page& pg = page();
    // 8 bytes per pixel for the RGBA64 layer plus 2 for the mask, computed in 64 bits; a 1000 x
    // 1000 page gives 10,000,000 / 1024 = 9765 KB.
    return static_cast<int32_t>(static_cast<int64_t>(pg.width) * pg.height * 10 / 1024);
}

bool allocate_under_planes(int width, int height) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    constexpr uint16_t kTransparent[4] = {0, 0, 0, 0};
    constexpr uint16_t kOpen[1] = {65535};
    g_history.under_layer.start(count, 4, kTransparent);
    g_history.under_mask.start(count, 1, kOpen);
    // false only for a page of zero pixels.
    return count != 0;
}

void release_under_planes() noexcept {
    g_history.under_layer.release();
    g_history.under_mask.release();
}

void release_entry(Entry& entry) noexcept {
    HistoryState& h = g_history;
    if (entry.pixels) h.usage_kb -= kilobytes(entry.pixels.bytes());
    if (entry.mask) h.usage_kb -= kilobytes(entry.mask.bytes());
    if (h.usage_kb < 0) h.usage_kb = 0;
    entry.pixels.reset();
    entry.mask.reset();
    entry.x0 = entry.y0 = entry.x1 = entry.y1 = 0;
}

void reset_all_entries(uint8_t mask_flag) noexcept {
    for (Entry& entry : g_history.entries) {
        entry.pixels.reset();
        entry.mask.reset();
        entry = Entry{};
        entry.mask_flag = mask_flag;
    }
}

void clear() {
    HistoryState& h = g_history;
    reset_dirty_rect();
    h.paused = false;
    h.redo = 0;
    for (Entry& entry : h.entries) {
        entry.pixels.reset();
        entry.mask.reset();
        entry.x0 = entry.y0 = entry.x1 = entry.y1 = 0;
    }
    // The under planes count in full even while they are held only as a fill.
    h.usage_kb = under_planes_kb();
    save_back_buffer(page().current_number);
    recompute_budget();
}

void start_page(int width, int height) {
    allocate_under_planes(width, height);
    clear();
    g_history.usage_kb = under_planes_kb();
}

void release_all(uint8_t mask_flag) {
    release_under_planes();
    reset_all_entries(mask_flag);
    clear();
    // Set after clear, because clear puts usage back to the under planes' share, which has just
    // been released.
    g_history.usage_kb = 0;
}

void save_back_buffer(int layer_number) {
    HistoryState& h = g_history;
    if (h.paused) return;
    const Page& pg = page();
    const size_t count = pg.pixel_count();
    if (LayerRecord* layer = layer_if_present(layer_number);
        layer && h.under_layer && covers_page(*layer) && h.under_layer.size() >= count * 4) {
        h.under_layer.copy_whole(layer->px());
    }
    if (mask_exists() && h.under_mask.size() >= count) {
        // A mask plane with no data was never written, so its first row is copied with a stride of
        // 0 into every page row.
        if (const uint16_t* live = mask_plane().plane.data())
            h.under_mask.copy_whole(live);
        else  // never written: every row is the open row
            h.under_mask.copy_in(mask_row(0), 0, 0, size_t(pg.width), size_t(pg.width),
                                 size_t(pg.height));
    }
}

// Each released entry gives back exactly what its blocks were counted at when obtained,
// so that usage keeps matching what the history holds (a pixel-only entry counts 8 bytes
// per pixel, not 10).
void reduce(int32_t kb) noexcept {
    HistoryState& h = g_history;
    int32_t freed = 0;
    for (int n = h.levels - 1; n >= 0; --n) {
        Entry& entry = h.entries[static_cast<size_t>(n)];
        if (!entry.pixels) continue;
        // Tested after the skip, so entries without pixels never end the loop; a kb of 0 or less
        // frees nothing.
        if (freed >= kb) break;
        // Counted before release_entry clears the blocks.
        freed += kilobytes(entry.pixels.bytes()) + kilobytes(entry.mask.bytes());
        release_entry(entry);
    }
}

void recompute_budget() {
    HistoryState& h = g_history;
    if (!h.automatic) return;
    // Free memory is what the system has and what the address-space limit still lets the
    // process map, whichever is smaller: a budget beyond the limit would only be met by
    // failing allocations.
    const platform::MemoryStatus status = platform::memory_status();
    const uint64_t free_kb =
        std::min({status.avail_phys, status.avail_commit, status.avail_virtual}) >> 10;
    // For example, 1,000,000 KB free and 10,000 KB in use give 860,000; a 2000 x 1000 page gives q
    // = 1953, so the budget is 860,000 - 39,060 = 820,940, never below 15 x 1953 = 29,295.
    const double x = 0.85 * static_cast<double>(free_kb) + static_cast<double>(h.usage_kb);
    const int32_t xi = x >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(x);
    const Page& pg = page();
    const int32_t q = static_cast<int32_t>(static_cast<int64_t>(pg.width) * pg.height / 1024);
    int32_t budget = xi - 20 * q;
    if (budget < 15 * q) budget = 15 * q;
    h.budget_kb = budget;
}

}  // namespace vel::history
