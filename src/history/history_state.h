// Undo history state: the entry table, the under layer and under mask, the dirty
// rectangle and the memory accounting (kilobytes).
#pragma once

#include <array>
#include <cstdint>

#include "engine/dirty_rect.h"
#include "engine/plane.h"
#include "history/under_plane.h"

namespace vel::history {

constexpr int kMaxLevels = 500;

struct Entry {
    Plane<uint16_t> pixels;                  // RGBA64 of the rectangle, packed rows
    Plane<uint16_t> mask;                    // mask values of the rectangle, packed rows
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive bounds
    int32_t layer = 0;
    uint8_t mask_flag = 0;

    bool empty() const { return !pixels && !mask; }
};

struct HistoryState {
    std::array<Entry, kMaxLevels> entries;
    int32_t levels = 0;
    int32_t redo = 0;
    UnderPlane under_layer;  // page-sized RGBA64, made when first needed
    UnderPlane under_mask;   // page-sized 16-bit, made when first needed
    bool paused = false;
    int32_t usage_kb = 0;
    int32_t budget_kb = 0;
    bool automatic = false;
};

HistoryState& state();

// Every entry and plane released, settings (levels, budget, pause) at load-time values.
void reset() noexcept;

// The memory accounting and the under layer, for the exports. The under layer is made
// resident for the reader (an empty plane when it is missing or cannot be made).
int32_t budget_kb() noexcept;
int32_t usage_kb() noexcept;
const Plane<uint16_t>& under_layer() noexcept;

// Kilobytes a block of `bytes` counts for.
inline int32_t kilobytes(size_t bytes) {
    return static_cast<int32_t>(bytes / 1024);
}

// The under planes' share of usage: page width x page height x 10 bytes.
int32_t under_planes_kb();

// Page life cycle: obtain or release the under layer and under mask. Obtaining allocates
// nothing yet: the under layer reads as transparent black and the under mask as open
// until a copy of something else has to be kept.
bool allocate_under_planes(int width, int height);
void release_under_planes() noexcept;

// Page creation and resizing: under planes of the new size, the history emptied, usage
// back to the under planes.
void start_page(int width, int height);
// Page resizing and deletion: every entry (reset with the given mask flag) and the under
// planes released, the history emptied, usage 0.
void release_all(uint8_t mask_flag);

// Releases both blocks of an entry (taking them off usage) and clears its rectangle.
void release_entry(Entry& entry) noexcept;

// Releases every entry and resets each to its empty state with the given mask flag.
void reset_all_entries(uint8_t mask_flag) noexcept;

// Empties the history: dirty rectangle, pause and redo count reset, every entry
// released, usage back to the under planes, under layer refreshed, budget recomputed.
void clear();

// Copies layer n and the mask plane into the under layer and under mask.
void save_back_buffer(int layer_number);

// Releases the oldest entries that hold pixels until at least `kb` kilobytes are freed.
void reduce(int32_t kb) noexcept;

// Recomputes the budget from the system's free memory when automatic.
void recompute_budget();

}  // namespace vel::history
