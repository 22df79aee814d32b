/*
 * Helpers shared by the effect recipes: accessors for the 32-bit and 24-bit source and destination
 * buffers, views framing a buffer at the page size, premultiply steps, write-back into the current
 * layer, named filter and effect-script runs, and grey planes. With no page, views come out empty
 * and pixel counts zero, so the steps built on them fail or work on no pixels.
 */
#include "effects/blocks.h"

#include <new>

#include "engine/page.h"
#include "imaging/convert.h"
#include "imaging/effects.h"
#include "imaging/enhance.h"
#include "imaging/premultiply.h"
#include "process/filter_runner.h"
#include "process/ipl_buffers.h"
#include "process/write_back.h"

namespace vel::effects {
namespace {

imaging::ImageView page_view(uint8_t* data, int bpp) noexcept {
    const Page& pg = page();
    // A null buffer or a missing page gives an empty view, which script checks with valid().
    if (!data || !pg.exists) return {};
    return {data, pg.width, pg.height, bpp, static_cast<ptrdiff_t>(pg.width) * bpp};
}

// Zero without a page, so pre and post then pass a count of 0.
size_t page_pixels() noexcept { return page().exists ? page().pixel_count() : 0; }

}  // namespace

uint8_t* S() noexcept { return process::src32(); }
uint8_t* D() noexcept { return process::dst32(); }
uint8_t* S24() noexcept { return process::src24(); }
uint8_t* D24() noexcept { return process::dst24(); }

imaging::ImageView view32(uint8_t* pixels) noexcept { return page_view(pixels, 4); }
imaging::ImageView view24(uint8_t* pixels) noexcept { return page_view(pixels, 3); }
imaging::ImageView view8(uint8_t* pixels) noexcept { return page_view(pixels, 1); }

void refresh() noexcept { process::update_src32(); }

void take() noexcept {
    if (uint8_t* s = S()) process::read_current_layer32(s);
}

void pre(uint8_t* rgba32) noexcept {
    if (rgba32) imaging::premultiply_rgba32(rgba32, page_pixels());
}

void post(uint8_t* rgba32) noexcept {
    if (rgba32) imaging::unpremultiply_rgba32(rgba32, page_pixels());
}

bool load(const uint8_t* rgba32) noexcept {
    return rgba32 && process::write_back_replace(rgba32);
}

void load24(const uint8_t* rgb24) noexcept {
    if (rgb24) process::write_back_replace_colour(rgb24);
}

bool merge(uint8_t* rgba32, int32_t mode, int32_t opacity) noexcept {
    return rgba32 && process::write_back_merge(rgba32, mode, opacity, true);
}

bool own(const char* name, int32_t chain, int32_t a, int32_t b, int32_t o) noexcept {
    // Only the first two values and the first option are set; the other slots of the six values
    // and eight options are 0.
    const int32_t values[6] = {a, b, 0, 0, 0, 0};
    const int32_t options[8] = {o, 0, 0, 0, 0, 0, 0, 0};
    return process::run_filter(name, chain, values, options);
}

bool own_all(const char* name, const EffectCall& call) noexcept {
    return process::run_filter(name, 0, call.s, call.o);
}

bool pair24(bool source, bool destination) noexcept {
    bool ok = true;
    // Each call comes before the && so that both allocations are tried even after one fails; ok is
    // false if either failed.
    if (source) ok = process::alloc_src24() && ok;
    if (destination) ok = process::alloc_dst24() && ok;
    return ok;
}

void free_pair24() noexcept {
    process::free_src24();
    process::free_dst24();
}

// The () zero-fills the bytes; on failure nothrow gives a null pointer, which grey tests with
// !plane.
Plane8::Plane8(size_t bytes) noexcept : bytes_(new (std::nothrow) uint8_t[bytes]()) {}

Plane8 make_plane() noexcept {
    const size_t n = page_pixels();
    return n ? Plane8(n) : Plane8();
}

Plane8 grey(const uint8_t* pixels, int bpp) noexcept {
    // Only 3- or 4-byte pixels are read; anything else, a null source or a failed conversion gives
    // an empty plane.
    if (!pixels || (bpp != 3 && bpp != 4)) return {};
    Plane8 plane = make_plane();
    if (!plane) return plane;
    if (!imaging::to_grey8(page_view(const_cast<uint8_t*>(pixels), bpp), view8(plane.data())))
        return {};
    return plane;
}

bool plane3(const uint8_t* plane, uint8_t* rgb24) noexcept {
    if (!plane || !rgb24) return false;
    const imaging::ImageView p = view8(const_cast<uint8_t*>(plane));
    // One grey plane feeds all three channels, so each pixel gets R, G and B equal to its grey
    // value.
    const imaging::ImageView planes[3] = {p, p, p};
    return imaging::combine_channels(view24(rgb24), planes);
}

bool script(uint8_t* rgba32, int32_t number,
            std::initializer_list<std::pair<int, int32_t>> slots) noexcept {
    const imaging::ImageView image = view32(rgba32);
    if (!image.valid()) return false;
    try {
        imaging::EffectRunner runner;
        const int index = runner.add_effect(number, 1);
        // A negative index ends the run before any pixel is touched.
        if (index < 0) return false;
        for (const auto& [slot, value] : slots) runner.set_value(index, slot, value);
        // The runner reads B, G, R, A; the buffers hold R, G, B, A.
        imaging::swap_red_blue(image);
        const bool ok = runner.execute_on_image(image);
        // The second swap restores R, G, B, A order whether or not the run succeeded.
        imaging::swap_red_blue(image);
        return ok;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// 50 gives factor 1, 100 gives 3 and 0 gives -2; the factor rises by 0.04 per unit above 50 and by
// 0.06 below.
double saturation_factor(float f) noexcept {
    return f > 50 ? (f - 50) * 0.02 * 2 + 1 : f * 0.02 * 3 - 2;
}

bool saturation_step(uint8_t* rgba32, float f) noexcept {
    return imaging::scale_saturation(view32(rgba32), saturation_factor(f));
}

}  // namespace vel::effects
