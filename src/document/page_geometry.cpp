// The layer rebuild shared by resize, canvas resize, crop and the quarter turns.
#include "document/page_geometry.h"

#include <cstring>
#include <utility>

#include "document/layer_memory.h"
#include "engine/error_detail.h"
#include "engine/page.h"
#include "engine/pixel_rows.h"
#include "imaging/geometry.h"
#include "imaging/resample.h"
#include "process/page_geometry.h"

namespace vel::document {
namespace {

using imaging::ImageView;

// A page with pixels: one made by VEL_CreateImage and not deleted, of a positive size.
bool page_there() {
    const Page& pg = page();
    if (!pg.exists) {
        frame::refuse("no page (VEL_CreateImage first)");
        return false;
    }
    if (pg.width <= 0 || pg.height <= 0) {
        frame::refuse("the page is %d x %d: it has no pixels to rebuild", pg.width, pg.height);
        return false;
    }
    return true;
}

bool side_accepted(int side) {
    return side >= 1 && side <= kMaxPageSide;
}

bool size_accepted(int width, int height) {
    if (side_accepted(width) && side_accepted(height)) return true;
    frame::refuse("new size %d x %d is outside 1..%d each way: nothing changed", width, height,
                  kMaxPageSide);
    return false;
}

ImageView packed_view(uint8_t* pixels, int width, int height) {
    return {pixels, width, height, 4, static_cast<ptrdiff_t>(width) * 4};
}

// Reads every page-sized layer from 1 up into the old-size scratch buffer (high bytes),
// lets `compute(old, fresh, n)` make the new picture, and swaps new pixels of
// new_width x new_height into the layer once they exist. Slots above the top layer number
// that hold pixels are rebuilt too, so that no layer is left at the old size because its
// options were never set.
template <class Compute>
void rebuild_layers(int new_width, int new_height, Compute&& compute) {
    const Page& pg = page();
    const int old_width = pg.width, old_height = pg.height;
    Plane<uint8_t> old_scratch, new_scratch;
    if (!old_scratch.allocate(pg.pixel_count() * 4) ||
        !new_scratch.allocate(static_cast<size_t>(new_width) * static_cast<size_t>(new_height) *
                              4)) {
        frame::refuse("no memory for the scratch buffers of a %d x %d page: nothing changed",
                      new_width, new_height);
        return;
    }
    const ImageView old_view = packed_view(old_scratch.data(), old_width, old_height);
    const ImageView new_view = packed_view(new_scratch.data(), new_width, new_height);
    const size_t new_values = static_cast<size_t>(new_width) * static_cast<size_t>(new_height) * 4;
    for (int n = 1; n < kLayerSlots; ++n) {
        LayerRecord* layer = layer_if_present(n);
        if (!layer) continue;
        if (layer->width != old_width || layer->height != old_height) {
            frame::refuse("layer %d is %d x %d, not the page's %d x %d: left as it is", n,
                          layer->width, layer->height, old_width, old_height);
            continue;
        }
        for (int row = 0; row < old_height; ++row)
            engine::row_rgba64_to_rgba32(old_view.row(row), layer->at(0, row),
                                         static_cast<size_t>(old_width));
        if (!compute(old_view, new_view, n)) {
            frame::refuse("layer %d could not be computed at %d x %d: left as it is", n, new_width,
                          new_height);
            continue;
        }
        // The old pixels are in the scratch buffer now, so a block of exactly the new size
        // (a quarter turn, a resize to the same size) is simply reused; any other size
        // gets a new block, and the old one goes only once that exists.
        if (layer->pixels.size() != new_values) {
            Plane<uint16_t> fresh;
            if (!allocate_layer_pixels(fresh, new_values)) {
                frame::refuse(
                    "not enough memory for layer %d at %d x %d: it keeps its old "
                    "size and pixels",
                    n, new_width, new_height);
                continue;
            }
            layer->pixels = std::move(fresh);
        }
        // The whole new picture, without mask or texture and regardless of the alpha lock
        // (which stays set on the layer for later loads).
        const size_t stride = static_cast<size_t>(new_width) * 4;
        for (int row = 0; row < new_height; ++row)
            engine::row_rgba32_to_rgba64(layer->px() + static_cast<size_t>(row) * stride,
                                         new_view.row(row), static_cast<size_t>(new_width));
        layer->width = new_width;
        layer->height = new_height;
        layer->stride = new_width * 4;
    }
}

}  // namespace

void resize_layers(int width, int height, const char* filter) {
    imaging::ResizeChoice choice;
    if (!imaging::resize_choice_from_name(filter, &choice)) {
        frame::refuse(
            "unknown resize filter \"%.60s\" (names are exact, case included): "
            "nothing changed",
            filter ? filter : "(null)");
        return;
    }
    if (!page_there() || !size_accepted(width, height)) return;
    rebuild_layers(width, height, [&](const ImageView& old_view, const ImageView& new_view, int) {
        return imaging::resize(old_view, new_view, choice);
    });
}

void resize_canvas(int width, int height, const char* anchor) {
    if (!page_there() || !size_accepted(width, height)) return;
    const Page& pg = page();
    const process::AnchorOffset at =
        process::anchor_offset(anchor, pg.width, pg.height, width, height);
    rebuild_layers(width, height, [&](const ImageView& old_view, const ImageView& new_view, int n) {
        // The background's new area is opaque white, every other layer's transparent black.
        std::memset(new_view.data, n == kBackgroundSlot ? 0xFF : 0x00,
                    static_cast<size_t>(new_view.stride) * static_cast<size_t>(new_view.height));
        return imaging::overlay(new_view, old_view, at.x, at.y, 1.0, imaging::OverlayMode::Copy);
    });
}

void crop_layers(int left, int top, int right, int bottom) {
    if (!page_there()) return;
    const Page& pg = page();
    if (left < 0 || top < 0 || right > pg.width || bottom > pg.height || right <= left ||
        bottom <= top) {
        frame::refuse(
            "crop rectangle (%d, %d)-(%d, %d) is not inside the %d x %d page with "
            "right > left and bottom > top: nothing changed",
            left, top, right, bottom, pg.width, pg.height);
        return;
    }
    rebuild_layers(right - left, bottom - top,
                   [&](const ImageView& old_view, const ImageView& new_view, int) {
                       return imaging::crop(old_view, left, top, right, bottom, new_view);
                   });
}

namespace {

// A quarter turn keeps the pixel count, so the turn goes straight from each layer's pixels
// into a block of the same size, which then becomes the layer's, and the layer's old block
// takes the next layer. The bytes are those of the rebuild through RGBA32 scratch. False
// (nothing changed) when the layers are not all packed at the page's size or the first
// block cannot be had.
bool turn_layers_in_place(bool clockwise) {
    const Page& pg = page();
    const size_t values = pg.pixel_count() * 4;
    for (int n = 1; n < kLayerSlots; ++n) {
        const LayerRecord* layer = layer_if_present(n);
        if (layer && (layer->width != pg.width || layer->height != pg.height ||
                      layer->stride != pg.width * 4 || layer->pixels.size() != values))
            return false;
    }
    Plane<uint16_t> spare;
    if (!allocate_layer_pixels(spare, values)) return false;
    for (int n = 1; n < kLayerSlots; ++n) {
        LayerRecord* layer = layer_if_present(n);
        if (!layer) continue;
        const ImageView from{reinterpret_cast<uint8_t*>(layer->px()), pg.width, pg.height, 8,
                             static_cast<ptrdiff_t>(pg.width) * 8};
        const ImageView to{reinterpret_cast<uint8_t*>(spare.data()), pg.height, pg.width, 8,
                           static_cast<ptrdiff_t>(pg.height) * 8};
        imaging::rotate_quarter_rgba64_8bit(from, to, clockwise);
        std::swap(layer->pixels, spare);
        layer->width = pg.height;
        layer->height = pg.width;
        layer->stride = pg.height * 4;
    }
    return true;
}

}  // namespace

void turn_layers(bool clockwise) {
    if (!page_there()) return;
    if (turn_layers_in_place(clockwise)) return;
    const Page& pg = page();
    const imaging::QuarterTurn turn =
        clockwise ? imaging::QuarterTurn::Clockwise : imaging::QuarterTurn::CounterClockwise;
    rebuild_layers(pg.height, pg.width,
                   [&](const ImageView& old_view, const ImageView& new_view, int) {
                       return imaging::rotate_quarter(old_view, new_view, turn);
                   });
}

}  // namespace vel::document
