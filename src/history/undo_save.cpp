// Saving an undo entry: drop the redo states, make room within the budget, store the
// dirty rectangle of the under planes, then bring the under planes up to date.
#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/error_detail.h"
#include "engine/mask_plane.h"
#include "engine/page_ops.h"
#include "history/history_ops.h"
#include "history/history_state.h"

namespace vel::history {
namespace {

struct Rect {
    int32_t x0, y0, x1, y1;
    size_t width() const { return static_cast<size_t>(x1 - x0 + 1); }
    size_t height() const { return static_cast<size_t>(y1 - y0 + 1); }
};

// The current layer when it can take part in a save: page-sized, with an under layer.
LayerRecord* saveable_layer() {
    LayerRecord* layer = engine::current_layer();
    const HistoryState& h = state();
    if (!layer || !covers_page(*layer) || h.under_layer.size() < page().pixel_count() * 4)
        return nullptr;
    return layer;
}

// True when the mask can take part in a save: the page has one, and an under mask.
bool saveable_mask() {
    return mask_exists() && state().under_mask.size() >= page().pixel_count();
}

void clamp_dirty_to_page() {
    DirtyRect& d = dirty_rect();
    const Page& pg = page();
    d.x0 = std::max(d.x0, 0);
    d.y0 = std::max(d.y0, 0);
    d.x1 = std::min(d.x1, pg.width - 1);
    d.y1 = std::min(d.y1, pg.height - 1);
}

// Releases the redo states (entries 0..R-1) and moves the undo states to the front.
void discard_redo_states() {
    HistoryState& h = state();
    if (h.redo <= 0) return;
    const int r = h.redo;
    for (int n = 0; n < r; ++n) release_entry(h.entries[static_cast<size_t>(n)]);
    for (int j = r; j < h.levels; ++j)
        h.entries[static_cast<size_t>(j - r)] = std::move(h.entries[static_cast<size_t>(j)]);
    for (int j = std::max(h.levels - r, 0); j < h.levels; ++j) {
        Entry& vacated = h.entries[static_cast<size_t>(j)];
        release_entry(vacated);
        vacated.layer = 0;
    }
    h.redo = 0;
}

// The blocks of a new entry, obtained by releasing the oldest entries until the entry
// fits the budget (or until every entry is gone, after which it is stored whatever its
// size). Allocation failures also move on to the next older entry.
struct Blocks {
    Plane<uint16_t> pixels;
    Plane<uint16_t> mask;
};

bool obtain_blocks(const Rect& r, bool want_pixels, bool want_mask, Blocks& out) {
    HistoryState& h = state();
    const size_t area = r.width() * r.height();
    const int64_t entry_kb = static_cast<int64_t>(area) * 10 / 1024;
    for (int n = h.levels - 1; n >= 0; --n) {
        release_entry(h.entries[static_cast<size_t>(n)]);
        if (int64_t{h.usage_kb} + entry_kb >= h.budget_kb && n != 0) continue;
        if (want_pixels && !out.pixels && out.pixels.allocate(area * 4))
            h.usage_kb += kilobytes(out.pixels.bytes());
        if (want_mask && !out.mask && out.mask.allocate(area))
            h.usage_kb += kilobytes(out.mask.bytes());
        if ((!want_pixels || out.pixels) && (!want_mask || out.mask)) return true;
    }
    return false;
}

void give_back(Plane<uint16_t>& block) {
    if (!block) return;
    HistoryState& h = state();
    h.usage_kb = std::max(0, h.usage_kb - kilobytes(block.bytes()));
    block.reset();
}

bool whole_page(const Rect& r) {
    const Page& pg = page();
    return r.x0 == 0 && r.y0 == 0 && r.x1 == pg.width - 1 && r.y1 == pg.height - 1;
}

// The entry's block := the under plane's rectangle. For the whole page the blocks are
// exchanged instead of copied: the under plane's block becomes the entry's, and the new
// block becomes the under plane, which the refresh overwrites completely next.
void store_block(Plane<uint16_t>& block, UnderPlane& under, const Rect& r, size_t channels) {
    const size_t page_w = static_cast<size_t>(page().width);
    if (whole_page(r) && under.made() && block.size() == under.size()) {
        block.swap(under.plane());
        return;
    }
    const size_t first = (static_cast<size_t>(r.y0) * page_w + static_cast<size_t>(r.x0)) * channels;
    under.copy_out(block.data(), first, page_w * channels, r.width() * channels, r.height());
}

// Entry 0 := the new entry, after moving the others one place older.
void push_entry(const Rect& r, Blocks& blocks, const LayerRecord* layer, bool mask) {
    HistoryState& h = state();
    for (int n = h.levels - 1; n >= 1; --n)
        h.entries[static_cast<size_t>(n)] = std::move(h.entries[static_cast<size_t>(n - 1)]);
    Entry& e = h.entries[0];
    e.pixels = std::move(blocks.pixels);
    e.mask = std::move(blocks.mask);
    e.x0 = r.x0;
    e.y0 = r.y0;
    e.x1 = r.x1;
    e.y1 = r.y1;
    e.layer = page().current_number;
    if (e.pixels && layer) store_block(e.pixels, h.under_layer, r, 4);
    if (e.mask && mask) store_block(e.mask, h.under_mask, r, 1);
}

// The under planes mirror the live ones again over the rectangle. A plane not yet made
// stays so while the live values still equal its uniform value.
void refresh_under_planes(const Rect& r, const LayerRecord* layer, bool mask) {
    HistoryState& h = state();
    const size_t page_w = static_cast<size_t>(page().width);
    const size_t first = static_cast<size_t>(r.y0) * page_w + static_cast<size_t>(r.x0);
    const bool whole = whole_page(r);
    if (layer) {
        if (whole && static_cast<size_t>(layer->stride) == page_w * 4)
            h.under_layer.copy_whole(layer->px());
        else
            h.under_layer.copy_in(layer->at(r.x0, r.y0), static_cast<size_t>(layer->stride),
                                  first * 4, page_w * 4, r.width() * 4, r.height());
    }
    if (mask) {
        const uint16_t* live = mask_plane().plane.data();
        if (!live)  // never written: every row is the open row
            h.under_mask.copy_in(mask_row(r.y0) + r.x0, 0, first, page_w, r.width(), r.height());
        else if (whole)
            h.under_mask.copy_whole(live);
        else
            h.under_mask.copy_in(live + first, page_w, first, page_w, r.width(), r.height());
    }
}

}  // namespace

void save(bool save_pixels, bool save_mask) {
    HistoryState& h = state();
    if (h.paused) return;
    if (h.levels <= 0)
        frame::refuse("undo keeps no steps: set levels and a budget (VEL_SetUndoLevels, VEL_SetUndoMB)");
    clamp_dirty_to_page();
    discard_redo_states();
    const Page& pg = page();
    const DirtyRect& dirty = dirty_rect();
    Rect r{dirty.x0, dirty.y0, dirty.x1, dirty.y1};
    if (r.x0 >= r.x1 || r.y0 >= r.y1) r = {0, 0, pg.width - 1, pg.height - 1};
    if (r.x1 < r.x0 || r.y1 < r.y0) return;
    recompute_budget();
    // A part that has nothing to copy from (no page-sized current layer, no mask, no
    // under plane) is not saved, so that no entry ever holds uninitialised pixels.
    const LayerRecord* layer = save_pixels ? saveable_layer() : nullptr;
    const bool mask = save_mask && saveable_mask();
    Blocks blocks;
    if (obtain_blocks(r, layer != nullptr, mask, blocks)) {
        push_entry(r, blocks, layer, mask);
    } else {
        give_back(blocks.pixels);
        give_back(blocks.mask);
    }
    refresh_under_planes(r, layer, mask);
    reset_dirty_rect();
}

}  // namespace vel::history
