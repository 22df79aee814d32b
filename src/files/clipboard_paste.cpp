// Reading the clipboard and the screen into the new RGBA buffer, and the plain placement
// of that picture into the current layer.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/page.h"
#include "engine/transfer.h"
#include "files/clipboard.h"
#include "files/clipboard_place.h"
#include "files/new_rgba.h"
#include "imaging/dib.h"
#include "imaging/geometry.h"
#include "platform/clipboard.h"
#include "process/ipl_buffers.h"

namespace vel::files {

namespace {

constexpr int kMaxSide = 10000;

// Loads the processing source buffer (the current layer) with the new RGBA buffer drawn
// over it at (x, y), and writes it back into the current layer through the mask and the
// texture. 1 when written.
int32_t place_over_layer(int x, int y) {
    int32_t result = 0;
    const Page& pg = page();
    const NewRgba& picture = new_rgba();
    if (process::alloc_src32()) {
        const imaging::ImageView layer{process::src32(), pg.width, pg.height, 4,
                                       static_cast<ptrdiff_t>(pg.width) * 4};
        const LayerRecord* current = pg.current;
        if (current && current->has_pixels() && picture.pixels &&
            imaging::overlay(layer, picture_view(), x, y, 1.0, imaging::OverlayMode::AlphaOver)) {
            // The buffer is page-sized: a larger layer is loaded only where the page is.
            engine::load_rgba32_layer(process::src32(), pg.width * 4, pg.current_number, 0, 0,
                                      std::min(current->width, pg.width),
                                      std::min(current->height, pg.height), 1);
            result = 1;
        }
    }
    process::free_src32();
    return result;
}

}  // namespace

imaging::ImageView picture_view() {
    const NewRgba& picture = new_rgba();
    return {picture.pixels, picture.width, picture.height, 4,
            static_cast<ptrdiff_t>(picture.width) * 4};
}

void centre_on(int& x, int& y) {
    const NewRgba& picture = new_rgba();
    // Kept within the int range: a corner beyond it lies off the page all the same.
    x = static_cast<int>(std::max<int64_t>(int64_t{x} - picture.width / 2, INT32_MIN));
    y = static_cast<int>(std::max<int64_t>(int64_t{y} - picture.height / 2, INT32_MIN));
}

bool read_clipboard() {
    std::vector<uint8_t> dib;
    if (!platform::clipboard_get_dib(dib)) return false;
    int w = 0, h = 0;
    if (!imaging::dib_dimensions(dib.data(), dib.size(), &w, &h) || w > kMaxSide || h > kMaxSide)
        return false;
    return replace_new_rgba(w, h, [&](uint8_t* block) {
        return imaging::dib_to_rgba(dib.data(), dib.size(),
                                    imaging::ImageView{block, w, h, 4, static_cast<ptrdiff_t>(w) * 4});
    });
}

int32_t from_clipboard_into(int x, int y, int centre) {
    read_clipboard();
    if (centre == 1) centre_on(x, y);
    const int32_t result = place_over_layer(x, y);
    delete_new_rgba();
    return result;
}

bool screen_capture() {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!platform::capture_screen(rgba, &w, &h) || w <= 0 || h <= 0 || w > kMaxSide ||
        h > kMaxSide || rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
        return false;
    return replace_new_rgba(w, h, [&](uint8_t* block) {
        // The screen has no transparency.
        for (size_t i = 0; i < rgba.size(); i += 4) {
            block[i] = rgba[i];
            block[i + 1] = rgba[i + 1];
            block[i + 2] = rgba[i + 2];
            block[i + 3] = 255;
        }
        return true;
    });
}

int32_t screen_capture_into() {
    // Like the pastes: without a new capture, whatever the buffer held is placed.
    screen_capture();
    const int32_t result = place_over_layer(0, 0);
    delete_new_rgba();
    return result;
}

}  // namespace vel::files
