#include "mask/selection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/dirty_rect.h"
#include "engine/error_detail.h"
#include "engine/page.h"
#include "engine/page_ops.h"
#include "engine/plane.h"
#include "engine/transfer.h"
#include "imaging/convert.h"
#include "imaging/region.h"
#include "mask/mask_build.h"
#include "process/ipl_buffers.h"
#include "process/write_back.h"

namespace vel::mask {
namespace {

constexpr int32_t kFullTolerance = 50000;  // 100 % in 1/500 percent

bool seed_on_page(int32_t x, int32_t y) {
    const Page& pg = page();
    return x >= 0 && y >= 0 && x < pg.width && y < pg.height;
}

// The processing source buffer for one call: made from the current layer on entry and
// freed when the call ends, however it ends.
class SourceBuffer {
public:
    SourceBuffer() noexcept : pixels_(process::alloc_src32() ? process::src32() : nullptr) {}
    ~SourceBuffer() { process::free_src32(); }
    SourceBuffer(const SourceBuffer&) = delete;
    SourceBuffer& operator=(const SourceBuffer&) = delete;

    uint8_t* pixels() const { return pixels_; }

private:
    uint8_t* pixels_;
};

imaging::ImageView page_view(uint8_t* pixels, int bpp) {
    const Page& pg = page();
    return {pixels, pg.width, pg.height, bpp, static_cast<ptrdiff_t>(pg.width) * bpp};
}

// The seed's colour from the colour query on the current layer, packed with red in the low
// byte; a transparent pixel reads as white.
uint32_t seed_colour(int32_t x, int32_t y) {
    const int c = engine::color_at_surface(x, y);
    if (c == -1) return 0xffffff;
    const auto rgb = static_cast<uint32_t>(c);
    return ((rgb >> 16) & 0xff) | (rgb & 0xff00) | ((rgb & 0xff) << 16);
}

// The 8-bit alpha at the seed.
int32_t seed_alpha(int32_t x, int32_t y) {
    return engine::channel_at(x, y, 3) >> 8;
}

// A colour no pixel of the buffer has. When every colour occurs there is none to mark a
// region with, and the call is refused rather than confusing the region with the pixels
// that already have the colour.
bool key_colour(uint8_t* pixels, uint32_t& key) {
    const int32_t found = imaging::find_free_colour(page_view(pixels, 4));
    if (found == imaging::kNoFreeColour) {
        frame::refuse("every colour occurs on the layer: no key colour is free to mark the region");
        return false;
    }
    key = static_cast<uint32_t>(found);
    return true;
}

void key_bytes(uint32_t key, int32_t& r, int32_t& g, int32_t& b) {
    r = static_cast<int32_t>(key & 0xff);
    g = static_cast<int32_t>((key >> 8) & 0xff);
    b = static_cast<int32_t>((key >> 16) & 0xff);
}

// The buffer back into the current layer through the mask and texture.
void load_back(const uint8_t* pixels) {
    const Page& pg = page();
    process::write_back_replace(pixels);
    widen_dirty(0, 0, pg.width - 1, pg.height - 1);
}

// The tools read and write the current layer as a page-sized picture: a layer of another
// size (after a page resize, before the layers are made again) is refused rather than
// filled from the blank copy that stands in for it.
bool tool_can_run(int32_t x, int32_t y) {
    return host_page_exists() && seed_on_page(x, y) && engine::host_page_current() != nullptr;
}

// The colour-match flag plane of the current layer's alpha from the seed: the alpha as a
// grey RGB24 picture, and 1 on the pixels of similar alpha connected to the seed. False when
// memory is short or the layer is not page-sized.
bool alpha_region(int32_t x, int32_t y, int32_t t, Plane<uint8_t>& flags) {
    const Page& pg = page();
    Plane<uint8_t> grey;
    if (!grey.allocate(pg.pixel_count() * 3) || !flags.allocate(pg.pixel_count())) {
        frame::refuse("no memory for the alpha region");
        return false;
    }
    std::memset(grey.data(), 0, grey.bytes());
    engine::get_rgb24_from_alpha(grey.data(), pg.width * 3);
    return imaging::colour_match_mask(page_view(grey.data(), 3), page_view(flags.data(), 1), x, y,
                                      t);
}

bool above_background() {
    return page().current_number > kBackgroundSlot;
}

// Marks the seed's connected region (with_connection) or every similar pixel in the key
// colour; false when no key colour is free or the region could not be found.
bool mark_with_key(uint8_t* pixels, int32_t x, int32_t y, int32_t t, bool connected,
                   uint32_t& key) {
    if (!key_colour(pixels, key)) return false;
    const imaging::ImageView view = page_view(pixels, 4);
    return connected ? imaging::flood_fill(view, x, y, key, t)
                     : imaging::replace_colour(view, seed_colour(x, y), key, t);
}

void paint_connected(uint8_t* pixels, int32_t x, int32_t y, int32_t t, uint32_t fill) {
    uint32_t key = 0;
    if (!mark_with_key(pixels, x, y, t, true, key)) return;
    if (imaging::replace_colour(page_view(pixels, 4), key, fill | 0xff000000u, 0, true))
        load_back(pixels);
}

void erase_with_key(uint8_t* pixels, int32_t x, int32_t y, int32_t t, bool connected) {
    uint32_t key = 0;
    if (!mark_with_key(pixels, x, y, t, connected, key)) return;
    imaging::set_alpha_of_colour(page_view(pixels, 4), key, 0);
    load_back(pixels);
}

void select_key(uint8_t* pixels, int32_t x, int32_t y, int32_t t, bool connected, int32_t a) {
    uint32_t key = 0;
    if (!mark_with_key(pixels, x, y, t, connected, key)) return;
    int32_t kr, kg, kb;
    key_bytes(key, kr, kg, kb);
    from_colour_rgba(pixels, kr, kg, kb, a);
}

// The mask's 8-bit picture with a shape drawn into it in grey e, loaded back.
template <class Draw>
void draw_into_mask(int32_t d, Draw&& draw) {
    if (!host_page_exists()) return;
    const Page& pg = page();
    Plane<uint8_t> picture;
    if (!picture.allocate(pg.pixel_count() * 3)) {
        frame::refuse("no memory for the mask picture");
        return;
    }
    const int32_t e = amount_from_percent(d);
    const auto grey = static_cast<uint32_t>(e) * 0x010101u;
    save(picture.data(), pg.width * 3);
    if (draw(page_view(picture.data(), 3), grey)) load(picture.data(), pg.width * 3, pg.width, pg.height);
}

}  // namespace

int32_t region_tolerance(int32_t f) noexcept {
    const int32_t limited = std::clamp(f, 0, kFullTolerance);
    return std::min(static_cast<int32_t>(limited * 0.00002 * 195075), imaging::kMaxColourDistance);
}

int32_t amount_from_percent(int32_t d) noexcept {
    return static_cast<int32_t>(std::clamp(d, 0, 100) * 2.559);
}

void flood_fill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t f,
                const char* mode) {
    if (!tool_can_run(x, y)) return;
    const SourceBuffer source;
    uint8_t* pixels = source.pixels();
    if (!pixels || !mode) return;
    const int32_t t = region_tolerance(f);
    const int32_t p = std::clamp(f, 0, kFullTolerance) / 500;
    const auto fr = static_cast<uint32_t>(r & 0xff), fg = static_cast<uint32_t>(g & 0xff),
               fb = static_cast<uint32_t>(b & 0xff);
    const uint32_t fill = fr | fg << 8 | fb << 16;
    const imaging::ImageView view = page_view(pixels, 4);
    const std::string_view name(mode);
    const bool background = page().current_number == kBackgroundSlot;
    if (name == "Paint Non-connected" || (name == "Erase Non-connected" && background)) {
        if (imaging::replace_colour(view, seed_colour(x, y), fill, t)) load_back(pixels);
    } else if (name == "Erase Non-connected") {
        erase_with_key(pixels, x, y, t, false);
    } else if (name == "Paint Connected" || (name == "Erase Connected" && background)) {
        paint_connected(pixels, x, y, t, fill);
    } else if (name == "Erase Connected") {
        erase_with_key(pixels, x, y, t, true);
    } else if (name == "Paint Alpha Connected") {
        if (!above_background()) return;
        Plane<uint8_t> flags;
        if (!alpha_region(x, y, t, flags)) return;
        colour_from_flag_plane(pixels, flags.data(), r & 0xff, g & 0xff, b & 0xff, 255);
        load_back(pixels);
    } else if (name == "Paint Alpha Non-Connected") {
        replace_alpha_range(pixels, seed_alpha(x, y), p, r & 0xff, g & 0xff, b & 0xff, 255);
        load_back(pixels);
    }
}

void wand(int32_t x, int32_t y, int32_t f, int32_t d, const char* mode) {
    if (!tool_can_run(x, y)) return;
    const SourceBuffer source;
    uint8_t* pixels = source.pixels();
    if (!pixels || !mode) return;
    const int32_t t = region_tolerance(f);
    const int32_t p = std::clamp(f, 0, kFullTolerance) / 500;
    const int32_t a = amount_from_percent(d);
    const uint32_t seed = seed_colour(x, y);
    const auto sr = static_cast<int32_t>(seed & 0xff), sg = static_cast<int32_t>((seed >> 8) & 0xff),
               sb = static_cast<int32_t>((seed >> 16) & 0xff);
    const std::string_view name(mode);
    if (name == "Non-connected") {
        select_key(pixels, x, y, t, false, a);
    } else if (name == "Color Range") {
        from_colour_range(pixels, sr, sg, sb, p, a);
    } else if (name == "Luminance Range") {
        from_luminance_range(pixels, sr, sg, sb, p, a);
    } else if (name == "Hue Range") {
        from_hue_range(pixels, sr, sg, sb, p, a);
    } else if (name == "Connected") {
        select_key(pixels, x, y, t, true, a);
    } else if (name == "Alpha Connected") {
        if (!above_background()) return;
        Plane<uint8_t> flags;
        if (alpha_region(x, y, t, flags)) from_flag_plane(flags.data(), a);
    } else if (name == "Alpha Non-connected") {
        from_alpha_range(pixels, seed_alpha(x, y), p, a);
    }
}

void rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d) {
    draw_into_mask(d, [&](const imaging::ImageView& view, uint32_t grey) {
        return imaging::paint_rect_rgb(view, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                  std::max(y1, y2), grey);
    });
}

void ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d) {
    const int64_t left = std::min(x1, x2), top = std::min(y1, y2);
    const int64_t rx = std::max<int64_t>((int64_t{std::max(x1, x2)} - left) / 2, 2);
    const int64_t ry = std::max<int64_t>((int64_t{std::max(y1, y2)} - top) / 2, 2);
    const int64_t cx = left + rx, cy = top + ry;
    // A centre beyond the int range lies far outside any page; nothing of the page changes.
    if (cx > INT32_MAX || cy > INT32_MAX) return;
    draw_into_mask(d, [&](const imaging::ImageView& view, uint32_t grey) {
        return imaging::paint_ellipse_rgb(view, static_cast<int>(cx), static_cast<int>(cy),
                                     static_cast<int>(rx), static_cast<int>(ry), grey);
    });
}

}  // namespace vel::mask
