// The mask-making dab: the colour dab's coverage stamped as one 16-bit value into the
// mask plane (65535 open, 0 protected).
#include "brush/brush_planes.h"
#include "brush/dab.h"
#include "brush/dab_internal.h"
#include "brush/texture.h"
#include "engine/dirty_rect.h"
#include "engine/mask_plane.h"

namespace vel::brush {

using namespace dab_detail;

void draw_dab_mask(int32_t x, int32_t y) {
    ToolSettings& s = settings();
    BrushPlanes& bp = planes();
    uint16_t* mask = writable_mask();
    // Nothing is painted and blend_suppressed is left set when there is no writable mask, no brush
    // shape or an empty page.
    if (!mask || !bp.shape || page().pixel_count() == 0) return;
    RandomGenerator& gen = random_state().generator;
    // Dark paint opens the mask, light paint protects it.
    const int64_t lum = (int64_t{s.color[0]} + s.color[1] + s.color[2]) / 3;
    // A source averaging below 256 opens fully. Otherwise, for example, mid grey with lum 32768
    // gives 65280 - 32768 = 32512.
    int64_t dv = lum < 256 ? 65535 : 0xff00 - lum;
    if (s.color_vary > 0)
        dv = clamp16(dv + (s.color_vary / 2 - gen.draw() % s.color_vary) * int64_t{256});
    // Erase overrides after the draw, so the random sequence is consumed the same way with or
    // without erase.
    if (s.erase_mode) dv = 65535;
    maybe_move_grit(s);

    Dab dab;
    dab.s = &s;
    dab.B = page().brush_size;
    dab.S = usable_size();
    dab.N = usable_dab_count();
    dab.p = s.primary_strength;
    const int64_t P = dab.p > 0 ? dab.p * dv : 0;
    dab.rect = dab_rect(x, y, dab.N);
    // The whole dab rectangle is marked dirty up front, including pixels whose coverage turns out
    // zero.
    widen_dirty(dab.rect.x0, dab.rect.y0, dab.rect.x1, dab.rect.y1);
    // A carried dab takes each pixel's value from the blend buffer instead of dv.
    dab.carried = s.blend_strength != 0 && !s.blend_suppressed && bp.blend_buffer.has_pixels();
    dab.rotate = s.rotate_mode == 1;
    dab.grit = s.grit_size != 0 && bp.grit_position != nullptr;
    dab.grit_pos = bp.grit_position;
    dab.shape = bp.shape.data();
    dab.texture = texture_plane();
    dab.page_w = static_cast<size_t>(page().width);
    RandomState& rs = random_state();
    dab.cv.enable(rs.pixel_color_vary, s.pixel_color_vary, dab.N, dab.B);
    dab.lv.enable(rs.pixel_lum_vary, s.pixel_lum_vary, dab.N, dab.B);
    const bool remix = dab.carried && s.blend_remix;
    uint16_t* cells = bp.blend_buffer.px();
    const size_t cell_stride = static_cast<size_t>(dab.B) * 4;
    const DabRect& r = dab.rect;
    const int32_t* table = s.scale_table.data();
    for (int32_t py = r.y0; py < r.y1; ++py) {
        const int32_t br_row = table[py - r.y0 + r.rs];
        const size_t page_index = static_cast<size_t>(py) * dab.page_w + r.x0;
        uint16_t* m = mask + page_index;
        const uint8_t* tex = dab.texture ? dab.texture + page_index : nullptr;
        // Both jitter streams restart every row before its pixels are read.
        dab.cv.start_row(gen, dab.N, dab.B);
        dab.lv.start_row(gen, dab.N, dab.B);
        for (int32_t px = r.x0; px < r.x1; ++px, ++m) {
            const int32_t j = px - r.x0;
            int32_t bc = table[j + r.cs], br = br_row;
            if (dab.rotate) brush_position(dab, bc, br);
            const int64_t v = coverage(dab, static_cast<size_t>(br) * dab.B + bc,
                                       tex ? tex + j : nullptr, nullptr, false) &
                              0xffff;
            // Zero-coverage pixels leave both the mask and the blend cell untouched.
            if (v == 0) continue;
            uint16_t* cell = cells + static_cast<size_t>(br) * cell_stride + bc;
            int64_t w = dab.carried ? *cell : dv;
            if (dab.cv.amount > 0) w = clamp16(w + color_delta(dab.cv.amount, dab.cv.next()));
            if (dab.lv.amount > 0) lum_jitter(dab.lv.amount, dab.lv.next(), &w, 1);
            // The primary strength pulls only carried values toward dv.
            if (dab.carried && dab.p != 0) w = clamp16(((256 - dab.p) * w + P) >> 8);
            const int64_t old = *m;
            if (remix) {
                const int64_t bs = s.blend_strength;
                *cell = static_cast<uint16_t>(clamp16((((256 - bs) * old + bs * w) >> 8) + 1));
            }
            *m = static_cast<uint16_t>(clamp16(((((65536 - v) * old) >> 8) + ((v * w) >> 8)) >> 8));
        }
    }
    // Clearing blend_suppressed here makes a suppression last for one painted dab only.
    s.blend_suppressed = 0;
}

}  // namespace vel::brush
