#include "mask/mask_build.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/dirty_rect.h"
#include "engine/error_detail.h"
#include "engine/host_buffer.h"
#include "engine/mask_plane.h"
#include "engine/page_ops.h"
#include "process/ipl_buffers.h"

namespace vel::mask {
namespace {

// Pages from this many pixels keep a table of hue answers per colour.
constexpr size_t kHueTableFrom = size_t{1} << 20;

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};

// True when the page has a mask; a refusal otherwise.
bool page_has_mask() {
    if (!host_page_exists()) return false;
    if (!mask_exists()) {
        frame::refuse("the page has no mask plane");
        return false;
    }
    return true;
}

// The mask values for writing, made resident on first use; nullptr (with a refusal) when
// there is no page or mask, or no memory for the values.
uint16_t* page_mask() {
    if (!page_has_mask()) return nullptr;
    uint16_t* m = writable_mask();
    if (!m) frame::refuse("no memory for the mask plane");
    return m;
}

// The next undo step covers the whole page: every operation here may change any value.
void mask_changed() {
    const Page& pg = page();
    widen_dirty(0, 0, pg.width - 1, pg.height - 1);
}

// A packed page-sized host picture of `bpp` bytes per pixel.
bool page_picture(const void* p, int bpp) {
    return engine::host_rows8(p, int64_t{page().width} * bpp, page().width, bpp);
}

// Writes `value` into every mask value whose picture pixel `pick` selects.
template <int kBpp, class Pick>
void select(const uint8_t* picture, uint16_t value, Pick&& pick) {
    if (!page_has_mask() || !page_picture(picture, kBpp)) return;
    uint16_t* m = page_mask();
    if (!m) return;
    const size_t count = page().pixel_count();
    for (size_t i = 0; i < count; ++i, picture += kBpp)
        if (pick(picture)) m[i] = value;
    mask_changed();
}

// The current layer when it covers the page and the page has a mask; a refusal otherwise.
LayerRecord* page_layer_with_mask() {
    if (!page_has_mask()) return nullptr;
    return engine::host_page_current();
}

// Walks the page's pixels of a page-sized layer with the matching mask value, read only.
template <class F>
void for_layer_pixels(LayerRecord& layer, F&& f) {
    const Page& pg = page();
    for (int y = 0; y < pg.height; ++y) {
        uint16_t* px = layer.at(0, y);
        const uint16_t* mv = mask_row(y);
        for (int x = 0; x < pg.width; ++x, px += 4) f(px, mv[x]);
    }
}

// The same with the mask values writable (m: the resident values).
template <class F>
void for_layer_pixels(LayerRecord& layer, uint16_t* m, F&& f) {
    const Page& pg = page();
    for (int y = 0; y < pg.height; ++y) {
        uint16_t* px = layer.at(0, y);
        uint16_t* mv = m + static_cast<size_t>(y) * static_cast<size_t>(pg.width);
        for (int x = 0; x < pg.width; ++x, px += 4) f(px, mv[x]);
    }
}

int64_t difference(int64_t a, int64_t b) {
    return a > b ? a - b : b - a;
}

// Byte v as the colour models see it: v / 255.0.
struct UnitBytes {
    double unit[256];
    UnitBytes() {
        for (int v = 0; v < 256; ++v) unit[v] = v / 255.0;
    }
};

}  // namespace

void clear(int32_t r, int32_t g, int32_t b) noexcept {
    if (!page_has_mask()) return;
    const int64_t mean = (int64_t{r} + g + b) / 3;
    const uint16_t value =
        mean < 256 ? uint16_t{65535} : static_cast<uint16_t>(0xff00 - std::min<int64_t>(mean, 0xff00));
    // Opening a mask that was never written leaves it as it is: every value is open.
    if (value != kMaskOpen || mask_resident()) {
        uint16_t* m = page_mask();
        if (!m) return;
        std::fill_n(m, page().pixel_count(), value);
    }
    mask_changed();
}

void invert() noexcept {
    uint16_t* m = page_mask();
    if (!m) return;
    const size_t count = page().pixel_count();
    for (size_t i = 0; i < count; ++i) m[i] = static_cast<uint16_t>(65535 - m[i]);
    mask_changed();
}

void save(uint8_t* rgb24, int32_t row_bytes) noexcept {
    const Page& pg = page();
    if (!page_has_mask() || !engine::host_rows8(rgb24, row_bytes, pg.width, 3)) return;
    for (int y = 0; y < pg.height; ++y) {
        uint8_t* d = rgb24 + int64_t{y} * row_bytes;
        const uint16_t* s = mask_row(y);
        for (int x = 0; x < pg.width; ++x, d += 3) {
            const auto v = static_cast<uint8_t>(255 - (s[x] >> 8));
            d[0] = d[1] = d[2] = v;
        }
    }
}

void load(const uint8_t* rgb24, int32_t row_bytes, int32_t width, int32_t height) noexcept {
    const Page& pg = page();
    if (!page_has_mask()) return;
    // The copy is cut to the page: a picture wider or taller than the page has no place in
    // the mask beyond it.
    const int w = std::min(width, pg.width), h = std::min(height, pg.height);
    if (w <= 0 || h <= 0) return;
    if (!engine::host_rows8(rgb24, row_bytes, w, 3)) return;
    uint16_t* m = page_mask();
    if (!m) return;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = rgb24 + int64_t{y} * row_bytes;
        uint16_t* d = m + static_cast<size_t>(y) * static_cast<size_t>(pg.width);
        for (int x = 0; x < w; ++x, s += 3) {
            const int g = (s[0] + s[1] + s[2]) / 3;
            d[x] = g == 0 ? uint16_t{65535} : static_cast<uint16_t>(0xff00 - g * 256);
        }
    }
    mask_changed();
}

void image_from_mask() noexcept {
    LayerRecord* layer = page_layer_with_mask();
    if (!layer) return;
    for_layer_pixels(*layer, [](uint16_t* px, uint16_t mv) {
        const auto v = static_cast<uint16_t>(std::min(65535 - mv, 0xff00));
        px[0] = px[1] = px[2] = v;
        px[3] = 65535;
    });
    mask_changed();
}

void alpha_from_mask() noexcept {
    LayerRecord* layer = page_layer_with_mask();
    if (!layer) return;
    for_layer_pixels(*layer, [](uint16_t* px, uint16_t mv) { px[3] = mv; });
    mask_changed();
}

void mask_from_image() noexcept {
    LayerRecord* layer = page_layer_with_mask();
    uint16_t* m = layer ? page_mask() : nullptr;
    if (!m) return;
    for_layer_pixels(*layer, m, [](uint16_t* px, uint16_t& mv) {
        const int32_t l = (px[0] + px[1] + px[2]) / 3;
        mv = l >= 65281 ? uint16_t{0} : l < 256 ? uint16_t{65535} : static_cast<uint16_t>(0xff00 - l);
    });
    mask_changed();
}

void mask_from_alpha() noexcept {
    LayerRecord* layer = page_layer_with_mask();
    uint16_t* m = layer ? page_mask() : nullptr;
    if (!m) return;
    for_layer_pixels(*layer, m, [](uint16_t* px, uint16_t& mv) { mv = px[3]; });
    mask_changed();
}

void from_difference(const uint8_t* a, const uint8_t* b, int32_t value) noexcept {
    if (!page_has_mask() || !page_picture(a, 4) || !page_picture(b, 4)) return;
    uint16_t* m = page_mask();
    if (!m) return;
    const auto v = static_cast<uint16_t>(value);
    const size_t count = page().pixel_count();
    for (size_t i = 0; i < count; ++i, a += 4, b += 4)
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || a[3] != b[3]) m[i] = v;
    mask_changed();
}

void from_colour_rgba(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b,
                      int32_t amount) noexcept {
    select<4>(rgba32, amount_value(amount),
              [=](const uint8_t* p) { return p[0] == r && p[1] == g && p[2] == b; });
}

void from_colour_rgb24(const uint8_t* rgb24, int32_t r, int32_t g, int32_t b,
                       int32_t amount) noexcept {
    select<3>(rgb24, amount_value(amount),
              [=](const uint8_t* p) { return p[0] == r && p[1] == g && p[2] == b; });
}

void from_flag_plane(const uint8_t* flags, int32_t amount) noexcept {
    select<1>(flags, amount_value(amount), [](const uint8_t* p) { return *p == 1; });
}

void from_colour_range(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b, int32_t tolerance,
                       int32_t amount) noexcept {
    const int64_t t = range_limit(tolerance);
    select<4>(rgba32, amount_value(amount), [=](const uint8_t* p) {
        return difference(p[0], r) <= t && difference(p[1], g) <= t && difference(p[2], b) <= t;
    });
}

void from_luminance_range(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b,
                          int32_t tolerance, int32_t amount) noexcept {
    const int64_t t = range_limit(tolerance);
    const int64_t reference = (int64_t{r} + g + b) / 3;
    select<4>(rgba32, amount_value(amount), [=](const uint8_t* p) {
        return difference((p[0] + p[1] + p[2]) / 3, reference) <= t;
    });
}

// The HSV hue of 8-bit R, G, B (degrees, -1 for grey), the same doubles as
// imaging::rgb_to_hsv gives for r / 255.0, g / 255.0, b / 255.0: the same operations in the
// same order, with the divisions by 255 looked up and the saturation left out, since the hue
// range test runs once per pixel.
double hue_of(uint8_t r8, uint8_t g8, uint8_t b8) noexcept {
    static const UnitBytes bytes;
    const double r = bytes.unit[r8], g = bytes.unit[g8], b = bytes.unit[b8];
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    if (max == min) return -1;
    const double d = max - min;
    double h;
    if (r == max) h = (g - b) / d;
    else if (g == max) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h *= 60;
    if (h < 0) h += 360;
    return h;
}

bool hue_within(double h, double reference, int64_t t) noexcept {
    const auto near = [t](double d) {
        const double whole = std::trunc(d);
        return whole >= static_cast<double>(-t) && whole <= static_cast<double>(t);
    };
    return near(h - reference) || near(h - (reference - 360)) || near(h - 360 - reference);
}

void from_hue_range(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b, int32_t tolerance,
                    int32_t amount) noexcept {
    const int64_t t = hue_limit(tolerance);
    const double reference = hue_of(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                    static_cast<uint8_t>(b));
    auto near = [=](const uint8_t* p) { return hue_within(hue_of(p[0], p[1], p[2]), reference, t); };
    // On large pages each colour's answer is kept (0 not yet known, 1 outside, 2 inside), so
    // the hue is worked out once per colour rather than once per pixel. The table's pages
    // are zeroed lazily by the system, so only the colours that occur cost memory.
    const std::unique_ptr<uint8_t, FreeDeleter> known(
        page().pixel_count() >= kHueTableFrom ? static_cast<uint8_t*>(std::calloc(1u << 24, 1))
                                              : nullptr);
    if (!known) {
        select<4>(rgba32, amount_value(amount), near);
        return;
    }
    uint8_t* answers = known.get();
    select<4>(rgba32, amount_value(amount), [=](const uint8_t* p) {
        uint8_t& a = answers[p[0] | p[1] << 8 | p[2] << 16];
        if (a == 0) a = near(p) ? 2 : 1;
        return a == 2;
    });
}

void from_alpha_range(const uint8_t* rgba32, int32_t alpha, int32_t tolerance,
                      int32_t amount) noexcept {
    const int64_t t = range_limit(tolerance);
    select<4>(rgba32, amount_value(amount),
              [=](const uint8_t* p) { return difference(p[3], alpha) <= t; });
}

void apply_to_alpha(uint8_t* rgba32) noexcept {
    if (!page_has_mask() || !page_picture(rgba32, 4)) return;
    const Page& pg = page();
    for (int y = 0; y < pg.height; ++y) {
        const uint16_t* m = mask_row(y);
        for (int x = 0; x < pg.width; ++x, rgba32 += 4)
            rgba32[3] = static_cast<uint8_t>(((m[x] >> 8) * rgba32[3]) >> 8);
    }
}

void apply_to_processing_source() noexcept {
    uint8_t* source = process::src32();
    if (source && mask_enabled()) apply_to_alpha(source);
}

void replace_alpha_range(uint8_t* rgba32, int32_t alpha, int32_t tolerance, int32_t r,
                         int32_t g, int32_t b, int32_t a) noexcept {
    if (!host_page_exists() || !page_picture(rgba32, 4)) return;
    const int64_t t = range_limit(tolerance);
    const size_t count = page().pixel_count();
    for (size_t i = 0; i < count; ++i, rgba32 += 4) {
        if (difference(rgba32[3], alpha) > t) continue;
        rgba32[0] = static_cast<uint8_t>(r);
        rgba32[1] = static_cast<uint8_t>(g);
        rgba32[2] = static_cast<uint8_t>(b);
        rgba32[3] = static_cast<uint8_t>(a);
    }
}

void colour_from_flag_plane(uint8_t* rgba32, const uint8_t* flags, int32_t r, int32_t g,
                            int32_t b, int32_t a) noexcept {
    if (!host_page_exists() || !page_picture(rgba32, 4) || !page_picture(flags, 1)) return;
    const size_t count = page().pixel_count();
    for (size_t i = 0; i < count; ++i, rgba32 += 4) {
        if (flags[i] != 1) continue;
        rgba32[0] = static_cast<uint8_t>(r);
        rgba32[1] = static_cast<uint8_t>(g);
        rgba32[2] = static_cast<uint8_t>(b);
        rgba32[3] = static_cast<uint8_t>(a);
    }
}

}  // namespace vel::mask
