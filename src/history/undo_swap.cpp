// Undo and redo: both swap a stored rectangle with the live planes, on different entries.
#include <cstddef>
#include <cstring>

#include "engine/mask_plane.h"
#include "engine/page_ops.h"
#include "engine/transfer.h"
#include "history/block_copy.h"
#include "history/history_ops.h"
#include "history/history_state.h"

namespace vel::history {
namespace {

// Per row: block -> live, under -> block, live -> under. Afterwards the live plane shows
// the saved values, the block holds what the live plane showed, and the under plane
// mirrors the live plane. The three areas never overlap.
template <class T>
void swap_rows(T* block, T* live, size_t live_stride, T* under, size_t under_stride,
               size_t row_elems, size_t rows) {
    for (size_t r = 0; r < rows; ++r) {
        copy_block(live, live_stride, block, row_elems, row_elems, 1);
        copy_block(block, row_elems, under, under_stride, row_elems, 1);
        copy_block(under, under_stride, live, live_stride, row_elems, 1);
        block += row_elems;
        live += live_stride;
        under += under_stride;
    }
}

// A rectangle that lies inside the page and matches its block's size.
bool rect_fits(const Entry& e, size_t area) {
    const Page& pg = page();
    if (e.x0 < 0 || e.y0 < 0 || e.x1 >= pg.width || e.y1 >= pg.height) return false;
    if (e.x1 < e.x0 || e.y1 < e.y0) return false;
    return size_t(e.x1 - e.x0 + 1) * size_t(e.y1 - e.y0 + 1) == area;
}

// The entry's layer made current, or nullptr when that layer has lost its pixels (or its
// page size): such an entry's pixels are skipped rather than swapped into another layer.
LayerRecord* entry_layer(const Entry& e, SelectLayer select_layer) {
    LayerRecord* target = layer_if_present(e.layer);
    if (!target || !covers_page(*target)) return nullptr;
    if (engine::current_layer() != target) select_layer(e.layer);
    return engine::current_layer() == target ? target : nullptr;
}

// True when the entry covers the whole page: its block is then laid out exactly like the
// under plane.
bool covers_whole_page(const Entry& e) {
    const Page& pg = page();
    return e.x0 == 0 && e.y0 == 0 && e.x1 == pg.width - 1 && e.y1 == pg.height - 1;
}

// The three copies of swap_rows for a whole-page entry whose live plane is laid out like
// the under plane: exchanging the block with the under plane leaves the block holding what
// the live plane showed and the under plane the saved values, which one copy then puts
// into the live plane.
void swap_whole(Plane<uint16_t>& block, UnderPlane& under, uint16_t* live) {
    block.swap(under.plane());
    std::memcpy(live, under.data(), under.size() * sizeof(uint16_t));
}

void swap_entry(Entry& e, SelectLayer select_layer) {
    HistoryState& h = state();
    const Page& pg = page();
    const size_t count = pg.pixel_count();
    const size_t page_w = static_cast<size_t>(pg.width);
    const size_t w = size_t(e.x1 - e.x0 + 1), rows = size_t(e.y1 - e.y0 + 1);
    const size_t first = size_t(e.y0) * page_w + size_t(e.x0);
    // The entry's layer becomes current first, whichever blocks the entry holds.
    LayerRecord* layer = entry_layer(e, select_layer);
    if (e.pixels && rect_fits(e, e.pixels.size() / 4)) {
        if (layer && h.under_layer.size() >= count * 4 && h.under_layer.make(true)) {
            if (covers_whole_page(e) && e.pixels.size() == h.under_layer.size() &&
                size_t(layer->stride) == page_w * 4)
                swap_whole(e.pixels, h.under_layer, layer->px());
            else
                swap_rows(e.pixels.data(), layer->at(e.x0, e.y0), size_t(layer->stride),
                          h.under_layer.data() + first * 4, page_w * 4, w * 4, rows);
        }
    }
    if (e.mask && rect_fits(e, e.mask.size()) && mask_exists() &&
        h.under_mask.size() >= count && h.under_mask.make(true)) {
        uint16_t* live = writable_mask();
        if (!live) return;
        if (covers_whole_page(e) && e.mask.size() == h.under_mask.size())
            swap_whole(e.mask, h.under_mask, live);
        else
            swap_rows(e.mask.data(), live + first, page_w, h.under_mask.data() + first, page_w,
                      w, rows);
    }
}

}  // namespace

void undo(SelectLayer select_layer) {
    HistoryState& h = state();
    if (h.paused || h.redo >= h.levels || h.redo < 0) return;
    Entry& e = h.entries[static_cast<size_t>(h.redo)];
    if (e.empty()) return;
    swap_entry(e, select_layer);
    ++h.redo;
}

void redo(SelectLayer select_layer) {
    HistoryState& h = state();
    if (h.paused || h.redo <= 0) return;
    --h.redo;
    swap_entry(h.entries[static_cast<size_t>(h.redo)], select_layer);
}

bool can_undo() {
    const HistoryState& h = state();
    return h.redo >= 0 && h.redo < h.levels && !h.entries[static_cast<size_t>(h.redo)].empty();
}

bool can_redo() {
    return state().redo != 0;
}

int32_t redo_count() {
    return state().redo;
}

int32_t undo_count() {
    int32_t count = 0;
    for (const Entry& e : state().entries) count += e.empty() ? 0 : 1;
    return count;
}

int32_t color_at_history(int32_t x, int32_t y) {
    const HistoryState& h = state();
    if (h.redo < 0 || h.redo >= h.levels || h.entries[static_cast<size_t>(h.redo)].empty())
        return 0;
    return color_at_under_layer(x, y);
}

int32_t color_at_under_layer(int32_t x, int32_t y) {
    const HistoryState& h = state();
    const Page& pg = page();
    if (!h.under_layer || h.under_layer.size() < pg.pixel_count() * 4) return 0;
    // A plane not yet made holds one value everywhere.
    if (!h.under_layer.made()) return engine::color_at(0, 0, h.under_layer.fill());
    return engine::color_at(x, y, h.under_layer.data());
}

}  // namespace vel::history
