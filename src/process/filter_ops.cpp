/*
 * Builds composite operations on the current layer from the process pixel buffers. photo_pop
 * sharpens the colour, runs the contrast filter and scales saturation. displacement_bump turns an
 * effect script's picture into a tiled bump map and displaces the source through it.
 * warp_point_to_point pushes pixels from one point towards another. blur_more_rgb24 blurs a
 * caller's RGB24 buffer in place. Except for blur_more_rgb24 and the RGB24 pair in photo_pop, the
 * operations use the RGBA32 buffers without allocating them, and end by replacing the layer with
 * their result.
 */
#include "process/filter_ops.h"

#include <cstring>

#include "engine/page.h"
#include "engine/plane.h"
#include "imaging/blur.h"
#include "imaging/convert.h"
#include "imaging/displace.h"
#include "imaging/effect_script.h"
#include "imaging/enhance.h"
#include "imaging/geometry.h"
#include "imaging/premultiply.h"
#include "process/filter_runner.h"
#include "process/ipl_buffers.h"
#include "process/write_back.h"

namespace vel::process {
namespace {

imaging::ImageView page_view(uint8_t* data, int bpp) {
    const Page& pg = page();
    return {data, pg.width, pg.height, bpp, static_cast<ptrdiff_t>(pg.width) * bpp};
}

// One "Hyper Contrast" run from the source, loaded into the layer, and the source refreshed.
void contrast_step(int32_t value) {
    // Only the first filter value carries the strength; the rest and the options are zero.
    const int32_t values[6] = {value, 0, 0, 0, 0, 0};
    const int32_t options[8] = {};
    run_filter("Hyper Contrast", 0, values, options);
    // The filter's output becomes the layer. The source is then refreshed, so a following step
    // reads this result rather than the old layer.
    write_back_replace(dst32());
    update_src32();
}

}  // namespace

int32_t photo_pop(int32_t contrast, double saturation, int32_t flag) {
    // 1. Sharpen the colour through the RGB24 pair, made and freed here.
    if (alloc_src24() && alloc_dst24()) {
        if (imaging::sharpen(page_view(src24(), 3), page_view(dst24(), 3), 5,
                             imaging::kChannelRed | imaging::kChannelGreen | imaging::kChannelBlue))
            write_back_replace_colour(dst24());
    }
    free_src24();
    free_dst24();
    // 2 .. 4. Contrast.
    update_src32();
    // A flag whose low byte is 1 adds a pass at strength 1 before the requested contrast.
    if ((flag & 0xFF) == 1) contrast_step(1);
    contrast_step(contrast);
    // 5. Saturation.
    uint8_t* src = src32();
    if (!src) return 0;
    // Reloads the layer, which now holds the contrast result, into the source.
    read_current_layer32(src);
    const double factor =
        saturation > 50 ? (saturation - 50) * 0.02 * 2 + 1 : saturation * 0.02 * 3 - 2;
    if (!imaging::scale_saturation(page_view(src, 4), factor)) return 0;
    return write_back_replace(src) ? 1 : 0;
}

void displacement_bump(const char* path, double amount, int32_t colour) {
    uint8_t* src = src32();
    uint8_t* dst = dst32();
    if (!src || !dst || !path) return;
    const Page& pg = page();
    Plane<uint8_t> texture, grey;
    if (!texture.allocate(pg.pixel_count() * 4)) return;
    // 1. The script's picture, tiled over the page, opaque.
    imaging::EffectScript script;
    // A script that fails to load or run ends the operation with the layer unchanged.
    if (!script.load_file(path)) return;
    imaging::Picture tile;
    if (!script.execute(tile)) return;
    const imaging::ImageView tile_view = tile.view();
    imaging::swap_red_blue(tile_view);
    const imaging::ImageView t = page_view(texture.data(), 4);
    // Cleared first so that any page area no tile reaches is zero.
    std::memset(texture.data(), 0, texture.bytes());
    for (int x = 0; x < pg.width; x += tile.width)
        for (int y = 0; y < pg.height; y += tile.height) imaging::overlay(t, tile_view, x, y, 1.0);
    // Alpha is forced to 255, so the grey conversion sees an opaque picture.
    imaging::fill_alpha(t, 255);
    // 2. Its grey is the bump map.
    if (!grey.allocate(pg.pixel_count())) return;
    const imaging::ImageView g = page_view(grey.data(), 1);
    if (!imaging::to_grey8(t, g)) return;
    // 3. Displace the source into the destination.
    const double single = static_cast<float>(amount);
    if (!imaging::bump_displacement(page_view(src, 4), page_view(dst, 4), g, single,
                                    static_cast<uint32_t>(colour), true))
        return;
    // The displaced result is unpremultiplied before it replaces the layer.
    imaging::unpremultiply_rgba32(dst, pg.pixel_count());
    write_back_replace(dst);
}

bool blur_more_rgb24(uint8_t* pixels, int32_t width, int32_t height, int32_t radius,
                     int32_t strength) {
    if (!pixels || width <= 0 || height <= 0) return false;
    const imaging::ImageView view{pixels, width, height, 3, static_cast<ptrdiff_t>(width) * 3};
    // The radius is divided by 5 in integers (12 gives 2), and the strength percent becomes a 0..1
    // factor. The same view is passed as source and destination.
    return imaging::box_blur(view, view, radius / 5, static_cast<float>(strength * 0.01));
}

void warp_point_to_point(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    uint8_t* src = src32();
    uint8_t* dst = dst32();
    if (!src || !dst) return;
    const size_t count = page().pixel_count();
    // The source buffer is premultiplied in place and stays that way after the call.
    imaging::premultiply_rgba32(src, count);
    if (!imaging::push_warp(page_view(src, 4), page_view(dst, 4), x1, y1, x2, y2)) return;
    imaging::unpremultiply_rgba32(dst, count);
    write_back_replace(dst);
}

}  // namespace vel::process
