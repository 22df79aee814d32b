// The extended pastes: the clipboard's picture scaled, turned and merged into the current
// layer with the normal blend mode.
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "compose/alpha_weight.h"
#include "compose/merge.h"
#include "engine/page.h"
#include "files/clipboard.h"
#include "files/clipboard_place.h"
#include "files/new_rgba.h"
#include "imaging/geometry.h"
#include "imaging/premultiply.h"
#include "imaging/resample.h"
#include "imaging/rotate.h"
#include "process/ipl_buffers.h"
#include "process/write_back.h"

namespace vel::files {

namespace {

constexpr int kMaxSide = 10000;
constexpr float kRadiansPerDegree = 0.0174532925f;

// trunc(factor x side), at least 1; 0 when the result is not a number or beyond the
// largest picture side (such a paste does nothing).
int scaled_side(double product) {
    if (!(product < kMaxSide + 1.0)) return 0;
    const int side = static_cast<int>(product);
    return side < 1 ? 1 : side;
}

void filter(bool pre, uint8_t* pixels, int w, int h) {
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (pre)
        imaging::premultiply_rgba32(pixels, count);
    else
        imaging::unpremultiply_rgba32(pixels, count);
}

// The new RGBA buffer resampled to w x h: bicubic when smooth (premultiplied around it when
// `filtered`), else nearest neighbour. False when the block cannot be had.
bool resample_picture(int w, int h, bool smooth, bool filtered) {
    const NewRgba& old = new_rgba();
    if (smooth && filtered) filter(true, old.pixels, old.width, old.height);
    return replace_new_rgba(w, h, [&](uint8_t* block) {
        std::memset(block, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        const imaging::ImageView to{block, w, h, 4, static_cast<ptrdiff_t>(w) * 4};
        const bool done = smooth ? imaging::resize_bicubic(picture_view(), to)
                                 : imaging::resample_nearest(picture_view(), to);
        if (done && smooth && filtered) filter(false, block, w, h);
        return done;
    });
}

// The new RGBA buffer turned by `degrees` into its bounding box, the corners transparent
// black. A turn whose box the library cannot give (too large) is skipped; false when the
// block cannot be had.
bool rotate_picture(int degrees, bool smooth, bool filtered) {
    const float radians = static_cast<float>(degrees) * kRadiansPerDegree;
    const NewRgba& old = new_rgba();
    int w = 0, h = 0;
    if (!imaging::rotated_size(old.width, old.height, radians, &w, &h) || w <= 0 || h <= 0)
        return true;
    if (smooth && filtered) filter(true, old.pixels, old.width, old.height);
    const auto quality = smooth ? imaging::RotateQuality::Bicubic : imaging::RotateQuality::Nearest;
    return replace_new_rgba(w, h, [&](uint8_t* block) {
        std::memset(block, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        const imaging::ImageView to{block, w, h, 4, static_cast<ptrdiff_t>(w) * 4};
        const bool done = imaging::rotate_image(picture_view(), to, radians, quality, 0);
        if (done && smooth && filtered) filter(false, block, w, h);
        return done;
    });
}

const LayerRecord* page_sized_current_layer() {
    const Page& pg = page();
    const LayerRecord* layer = pg.current;
    if (!pg.exists || !layer || !layer->has_pixels() || layer->width != pg.width ||
        layer->height != pg.height)
        return nullptr;
    return layer;
}

// The clipped picture (w x h at page position x, y, all inside the page) weighted by the
// mask and texture, widened to 16 bits and merged into the current layer.
void merge_at(int x, int y, int w, int h) {
    const LayerRecord* layer = page_sized_current_layer();
    uint8_t* pixels = new_rgba().pixels;
    if (!layer || !pixels) return;
    compose::weight_rgba32_rect_by_mask_and_texture(pixels, x, y, w, h);
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    std::unique_ptr<uint16_t, decltype(&std::free)> wide(
        static_cast<uint16_t*>(std::malloc(count * sizeof(uint16_t))), &std::free);
    if (!wide) return;
    for (size_t i = 0; i < count; ++i) wide.get()[i] = static_cast<uint16_t>(pixels[i] << 8);
    compose::merge_pixels(wide.get(), 0, 0, w, h, w * 4, nullptr, layer->px(), x, y,
                          layer->stride, 0, 0, 255, layer->alpha_lock != 0);
}

}  // namespace

void from_clipboard_into_scaled(int x, int y, float scale, int angle, int centre, int smooth) {
    read_clipboard();
    if (!new_rgba().pixels) return;
    bool ok = true;
    if (scale != 1.0f) {
        const NewRgba& p = new_rgba();
        const int w = scaled_side(scale * static_cast<float>(p.width));
        const int h = scaled_side(scale * static_cast<float>(p.height));
        ok = w && h && resample_picture(w, h, smooth != 0, false);
    }
    if (ok && angle != 0) ok = rotate_picture(angle, smooth != 0, false);
    if (ok && process::alloc_dst32()) {
        const Page& pg = page();
        uint8_t* dst = process::dst32();
        std::memset(dst, 0, pg.pixel_count() * 4);
        if (centre == 1) centre_on(x, y);
        const imaging::ImageView to{dst, pg.width, pg.height, 4,
                                    static_cast<ptrdiff_t>(pg.width) * 4};
        if (imaging::overlay(to, picture_view(), x, y, 1.0, imaging::OverlayMode::AlphaOver))
            process::write_back_merge(dst, 0, 255, true);
    }
    process::free_dst32();
    delete_new_rgba();
}

void from_clipboard_into_sized(int x, int y, int size, int angle, int centre, int smooth) {
    read_clipboard();
    if (!new_rgba().pixels) return;
    bool ok = true;
    {
        const NewRgba& p = new_rgba();
        const double factor = static_cast<double>(size) / std::max(p.width, p.height);
        if (factor != 1.0) {
            const int w = scaled_side(factor * p.width);
            const int h = scaled_side(factor * p.height);
            ok = w && h && resample_picture(w, h, smooth != 0, true);
        }
    }
    if (ok && angle != 0 && angle != 360) ok = rotate_picture(angle, smooth != 0, true);
    if (ok) {
        if (centre == 1) centre_on(x, y);
        // Clip to the page, in 64 bits so that far-away positions cannot overflow.
        const Page& pg = page();
        int64_t px = x, py = y, w = new_rgba().width, h = new_rgba().height;
        int64_t sx = 0, sy = 0;
        bool clipped = false;
        if (px < 0) {
            w += px, sx = px, px = 0, clipped = true;
        }
        if (py < 0) {
            h += py, sy = py, py = 0, clipped = true;
        }
        if (px + w > pg.width) w = pg.width - px, clipped = true;
        if (py + h > pg.height) h = pg.height - py, clipped = true;
        if (w >= 1 && h >= 1) {
            const int cw = static_cast<int>(w), ch = static_cast<int>(h);
            if (clipped) {
                ok = replace_new_rgba(cw, ch, [&](uint8_t* block) {
                    std::memset(block, 0, static_cast<size_t>(cw) * static_cast<size_t>(ch) * 4);
                    const imaging::ImageView to{block, cw, ch, 4, static_cast<ptrdiff_t>(cw) * 4};
                    return imaging::overlay(to, picture_view(), static_cast<int>(sx),
                                            static_cast<int>(sy), 1.0,
                                            imaging::OverlayMode::AlphaOver);
                });
            }
            if (ok) merge_at(static_cast<int>(px), static_cast<int>(py), cw, ch);
        }
    }
    delete_new_rgba();
}

}  // namespace vel::files
