#include "brush/dab.h"

#include <algorithm>
#include <cmath>

#include "brush/brush_planes.h"
#include "brush/dab_internal.h"
#include "brush/dab_mix.h"
#include "brush/dab_plain.h"
#include "brush/grit.h"
#include "brush/paint_layer.h"
#include "brush/random.h"
#include "brush/texture.h"
#include "brush/tool_settings.h"
#include "engine/dirty_rect.h"
#include "engine/mask_plane.h"
#include "engine/page_ops.h"
#include "platform/cpu.h"

namespace vel::brush {
namespace {

using namespace dab_detail;
using platform::KernelLevel;

// Direct rules (is_direct_mix). d is updated to what the pick-up step sees.
inline void direct_rule(const Dab& dab, int64_t v, const int64_t* src, int64_t* d, int64_t ad,
                        int64_t* out, int64_t& na) {
    const int64_t as = src[3];
    if (ad == 0) {
        out[0] = src[0];
        out[1] = src[1];
        out[2] = src[2];
        na = (v * as) >> 16;
        d[0] = d[1] = d[2] = 0;
        return;
    }
    if (dab.carried && dab.mode == kMixNormal) {
        // Straight blend by coverage: (((65536 - V) x d) >> 8 + (V x s) >> 8) >> 8
        na = ((((65536 - v) * ad) >> 8) + ((v * as) >> 8)) >> 8;
        for (int ch = 0; ch < 3; ++ch)
            out[ch] = as == 0 ? d[ch] : ((((65536 - v) * d[ch]) >> 8) + ((v * src[ch]) >> 8)) >> 8;
        return;
    }
    if (dab.erase) {
        na = ((65535 - v) * ad) >> 16;
        out[0] = d[0];
        out[1] = d[1];
        out[2] = d[2];
        return;
    }
    // Premultiplied "over" (kMixNormal) and multiply (every other mode); k is the source weight.
    // The premultiplied terms are carried exactly and divided once by nA, so that an
    // opaque dab (k = 65535) replaces the colour and a colour painted over itself stays
    // as it is at any coverage.
    const int64_t k = (v * as) / 65535;
    na = ((65535 - ad) * k) / 65535 + ad;
    for (int ch = 0; ch < 3; ++ch) {
        if (dab.mode == kMixNormal) {
            // The destination keeps the weight nA - k, the exact remainder of nA.
            out[ch] = (d[ch] * (na - k) + src[ch] * k) / na;
        } else {
            const int64_t dp = (d[ch] * ad) / 65535;
            const int64_t sp = (k * src[ch]) / 65535;
            out[ch] = ((65535 - k) * dp + (65535 - ad) * sp + dp * sp) / na;
        }
    }
}

// Mix rules (the modes past kMixMultiply), including the translucent-destination adjustment and the
// partial-coverage blend.
inline void mix_rules(const Dab& dab, int64_t v, const int64_t* src, int64_t* d, int64_t ad,
                      int64_t* out, int64_t& na) {
    const ToolSettings& s = *dab.s;
    if (ad == 0) {
        d[0] = src[0];
        d[1] = src[1];
        d[2] = src[2];
    } else if (ad < 65535) {
        const int64_t t = std::min<int64_t>((((65535 - ad) * v) >> 16) * 3, 65535);
        for (int ch = 0; ch < 3; ++ch)
            d[ch] = ((((65535 - t) * d[ch]) >> 8) + ((t * src[ch]) >> 8)) >> 8;
    }
    // Erasing mixes a transparent source; the pick-up still sees the source alpha.
    MixInput in{{src[0], src[1], src[2], dab.erase ? 0 : src[3]},
                {d[0], d[1], d[2]},
                ad,
                s.mix_amount,
                s.posterize_shift,
                s.bank_r,
                s.bank_g,
                s.bank_b};
    const MixOutput m = mix_rule(dab.mode, in, [] { random_state().generator.draw(); });
    out[0] = m.out[0];
    out[1] = m.out[1];
    out[2] = m.out[2];
    na = m.alpha;
    if (m.dest_grey) d[0] = d[1] = d[2] = 0x7fff;
    if (v < 65535) {
        for (int ch = 0; ch < 3; ++ch)
            out[ch] = std::min<int64_t>(
                ((((out[ch] * v) >> 8) + (((65536 - v) * d[ch]) >> 8)) >> 8) + 1, 65535);
        na = (((na * v) >> 8) + (((65536 - v) * ad) >> 8)) >> 8;
    }
}

// The carried colour picks up the destination: k = 256 - bs of the canvas survives.
inline void pick_up(const Dab& dab, uint16_t* cell, const int64_t* src, const int64_t* d,
                    int64_t ad) {
    const int64_t bs = dab.s->blend_strength, k = 256 - bs;
    const int64_t as = src[3];
    if (as == 0) {
        for (int ch = 0; ch < 3; ++ch) cell[ch] = static_cast<uint16_t>(clamp16(d[ch]));
        cell[3] = static_cast<uint16_t>(clamp16((k * ad) >> 8));
    } else if (ad == 0) {
        for (int ch = 0; ch < 3; ++ch) cell[ch] = static_cast<uint16_t>(clamp16(src[ch]));
        cell[3] = static_cast<uint16_t>(clamp16((bs * as) >> 8));
    } else {
        // The + 1 makes up for the truncation; white stays at the channel maximum.
        for (int ch = 0; ch < 3; ++ch)
            cell[ch] = static_cast<uint16_t>(clamp16(((k * d[ch] + bs * src[ch]) >> 8) + 1));
        cell[3] = static_cast<uint16_t>(clamp16((k * ad + bs * as) >> 8));
    }
}

// The write rules: colour unless locked, alpha where it may change.
inline void write_pixel(const Dab& dab, uint16_t* px, const int64_t* out, int64_t na, int64_t ad) {
    const ToolSettings& s = *dab.s;
    if (!dab.erase) {
        if (!s.color_locked) {
            px[0] = static_cast<uint16_t>(clamp16(out[0]));
            px[1] = static_cast<uint16_t>(clamp16(out[1]));
            px[2] = static_cast<uint16_t>(clamp16(out[2]));
        }
        if (dab.may_write_alpha && !(s.blob_locked && (ad <= 0x1fff || na <= 0x1fff)))
            px[3] = static_cast<uint16_t>(clamp16(s.alpha_level > 0 ? s.alpha_level : na));
        return;
    }
    if (!s.blob_locked)
        px[3] = static_cast<uint16_t>(clamp16(na));
    else if (ad > 0x1fff)
        px[3] = static_cast<uint16_t>(clamp16(std::max<int64_t>(na, 0x23ff)));
}

// The general pixel loop. kPlain: paint route, no per-pixel jitter, no rotation and a
// direct mix mode, so that the source colour is the same for every pixel.
template <bool kPlain>
void run_rows(Dab& dab) {
    const ToolSettings& s = *dab.s;
    RandomGenerator& gen = random_state().generator;
    const DabRect& r = dab.rect;
    const int32_t* table = s.scale_table.data();
    for (int32_t y = r.y0; y < r.y1; ++y) {
        const int32_t i = y - r.y0;
        uint16_t* px = dab.target + static_cast<size_t>(y) * dab.target_stride + size_t(r.x0) * 4;
        const int32_t br_row = table[i + r.rs];
        const size_t page_index = static_cast<size_t>(y) * dab.page_w + r.x0;
        const uint8_t* tex = dab.texture ? dab.texture + page_index : nullptr;
        const uint16_t* msk = dab.mask ? dab.mask + page_index : nullptr;
        if constexpr (!kPlain) {
            dab.cv.start_row(gen, dab.N, dab.B);
            dab.lv.start_row(gen, dab.N, dab.B);
        }
        for (int32_t x = r.x0; x < r.x1; ++x, px += 4) {
            const int32_t j = x - r.x0;
            const uint8_t* t = tex ? tex + j : nullptr;
            const uint16_t* m = msk ? msk + j : nullptr;
            int32_t bc = table[j + r.cs], br = br_row;
            if constexpr (!kPlain) {
                if (dab.rotate) brush_position(dab, bc, br);
            }
            const size_t bi = static_cast<size_t>(br) * dab.B + bc;
            int64_t v = coverage(dab, bi, t, m, true);
            if (v == 0) continue;
            int64_t src[4] = {dab.c0[0], dab.c0[1], dab.c0[2], dab.c0[3]};
            uint16_t* cell = nullptr;
            if constexpr (!kPlain) {
                if (dab.carried) {
                    cell = dab.blend + bi * 4;
                    for (int ch = 0; ch < 4; ++ch) src[ch] = cell[ch];
                    if (s.image_brush_mode && src[3] < 65535) {
                        v = (v * src[3]) >> 16;
                        src[3] = 65535;
                        if (v == 0) v = 1;
                    }
                    if (dab.cv.amount > 0) {
                        const int64_t delta = color_delta(dab.cv.amount, dab.cv.next());
                        for (int ch = 0; ch < 3; ++ch) src[ch] = clamp16(src[ch] + delta);
                    }
                    if (dab.lv.amount > 0) lum_jitter(dab.lv.amount, dab.lv.next(), src, 3);
                    if (dab.p != 0)
                        for (int ch = 0; ch < 4; ++ch)
                            src[ch] = clamp16(((256 - dab.p) * src[ch] + dab.P[ch]) >> 8);
                } else {
                    if (dab.cv.amount > 0) {
                        const int64_t delta = color_delta(dab.cv.amount, dab.cv.next());
                        for (int ch = 0; ch < 4; ++ch) src[ch] = clamp16(src[ch] + delta);
                    }
                    if (dab.lv.amount > 0) lum_jitter(dab.lv.amount, dab.lv.next(), src, 3);
                }
            }
            int64_t d[3] = {px[0], px[1], px[2]};
            const int64_t ad = px[3];
            int64_t out[3];
            int64_t na;
            if (kPlain || is_direct_mix(dab.mode))
                direct_rule(dab, v, src, d, ad, out, na);
            else
                mix_rules(dab, v, src, d, ad, out, na);
            if constexpr (!kPlain) {
                if (dab.pickup) pick_up(dab, cell, src, d, ad);
            }
            write_pixel(dab, px, out, na, ad);
        }
    }
}

PlainConstants plain_constants(const Dab& dab) {
    const ToolSettings& s = *dab.s;
    PlainConstants c;
    for (int ch = 0; ch < 4; ++ch) c.s[ch] = static_cast<uint32_t>(dab.c0[ch]);
    c.scale_alpha = s.alpha < 100;
    c.alpha_factor = static_cast<uint32_t>(s.alpha_factor);
    c.density = s.density;
    c.solid = s.solid_mode != 0;
    c.write_color = !s.color_locked;
    c.write_alpha = dab.may_write_alpha;
    c.blob = s.blob_locked != 0;
    c.level = s.alpha_level > 0;
    c.level_value = static_cast<uint16_t>(std::min(s.alpha_level, 65535));
    return c;
}

// The rows of a kernel dab, each handed to `run_row` with its brush row.
template <class RunRow>
void for_kernel_rows(const Dab& dab, bool consecutive, RunRow&& run_row) {
    const DabRect& r = dab.rect;
    const int32_t* table = dab.s->scale_table.data();
    for (int32_t y = r.y0; y < r.y1; ++y) {
        const int32_t brush_row = table[y - r.y0 + r.rs];
        const size_t brush_index = static_cast<size_t>(brush_row) * dab.B;
        const size_t page_index = static_cast<size_t>(y) * dab.page_w + r.x0;
        PlainRow row;
        row.px = dab.target + static_cast<size_t>(y) * dab.target_stride + size_t(r.x0) * 4;
        row.shape = dab.shape + brush_index;
        row.grit = dab.grit ? dab.grit_pos + brush_index : nullptr;
        row.tex = dab.texture ? dab.texture + page_index : nullptr;
        row.msk = dab.mask ? dab.mask + page_index : nullptr;
        row.cols = table + r.cs;
        row.n = r.x1 - r.x0;
        int32_t first_column = 0;
        if (consecutive) {
            row.shape += r.cs;
            if (row.grit) row.grit += r.cs;
            row.cols = nullptr;
            first_column = r.cs;
        }
        run_row(row, brush_row, first_column);
    }
}

// True when the table maps every dab column to the same brush column.
bool consecutive_columns(const Dab& dab) {
    const int32_t* table = dab.s->scale_table.data();
    for (int32_t i = 0; i < dab.N; ++i)
        if (table[i] != i) return false;
    return true;
}

// The plain dab through its kernel: the AVX2 row where the brush columns are consecutive
// and the level is AVX2, the baseline row elsewhere.
void run_plain(const Dab& dab, KernelLevel level) {
    const PlainConstants c = plain_constants(dab);
    const bool consecutive = consecutive_columns(dab);
    const bool avx2 = consecutive && level == KernelLevel::Avx2;
    for_kernel_rows(dab, consecutive, [&](const PlainRow& row, int32_t, int32_t) {
        if (!avx2 || !plain_row_avx2(c, row)) plain_row_baseline(c, row);
    });
}

// The carried dab in normal mode through its kernel.
void run_carried(const Dab& dab, KernelLevel level) {
    CarriedConstants c;
    c.plain = plain_constants(dab);
    c.primary = static_cast<uint32_t>(dab.p);
    for (int ch = 0; ch < 4; ++ch) c.primary_p[ch] = static_cast<uint32_t>(dab.P[ch]);
    c.image_brush = dab.s->image_brush_mode != 0;
    c.remix = dab.pickup;
    c.blend_strength = static_cast<uint32_t>(dab.s->blend_strength);
    const size_t cell_stride = static_cast<size_t>(dab.B) * 4;
    const bool consecutive = consecutive_columns(dab);
    const bool avx2 = consecutive && level == KernelLevel::Avx2;
    for_kernel_rows(
        dab, consecutive, [&](const PlainRow& row, int32_t brush_row, int32_t first_column) {
            uint16_t* cells =
                dab.blend + brush_row * cell_stride + static_cast<size_t>(first_column) * 4;
            if (!avx2 || !carried_row_avx2(c, row, cells)) carried_row_baseline(c, row, cells);
        });
}

// The target plane: the paint layer when it exists, else the current layer.
bool set_target(Dab& dab, LayerRecord* paint, LayerRecord* current) {
    LayerRecord* target = paint ? paint : current;
    if (!target || !covers_page(*target)) return false;
    dab.target = target->px();
    dab.target_stride = static_cast<size_t>(page().stride);
    return true;
}

void start_colour(const ToolSettings& s, int64_t* c0) {
    for (int ch = 0; ch < 4; ++ch) c0[ch] = s.color[ch];
    if (s.color_vary > 0) {
        const int64_t delta =
            (s.color_vary / 2 - random_state().generator.draw() % s.color_vary) * int64_t{256};
        for (int ch = 0; ch < 4; ++ch) c0[ch] = clamp16(c0[ch] + delta);
    }
}

void widen_rectangles(const DabRect& r, LayerRecord* paint) {
    widen_dirty(r.x0, r.y0, r.x1, r.y1);
    if (paint) widen_paint_rect(*paint, r.x0, r.y0, r.x1, r.y1);
}

// The dab of a stroke point at (x, y): target plane, colours, rectangle, the planes it
// reads and its per-pixel jitter. False, with nothing changed after the target check,
// when there is no layer or brush to paint with.
bool make_dab(Dab& dab, ToolSettings& s, int32_t x, int32_t y) {
    BrushPlanes& bp = planes();
    LayerRecord* current = engine::current_layer();
    LayerRecord* paint = paint_layer();
    if (!current || !bp.shape || !set_target(dab, paint, current)) return false;
    dab.s = &s;
    dab.B = page().brush_size;
    dab.S = usable_size();
    dab.N = usable_dab_count();
    dab.erase = s.erase_mode != 0;
    // Set-up: start colour, erase colour, grit placement, primary product, rectangle.
    start_colour(s, dab.c0);
    if (dab.erase) {
        dab.c0[0] = dab.c0[1] = dab.c0[2] = 65535;
        dab.c0[3] = 0;
    }
    maybe_move_grit(s);
    dab.p = s.primary_strength;
    if (dab.p != 0)
        for (int ch = 0; ch < 4; ++ch) dab.P[ch] = int64_t{dab.p} * dab.c0[ch];
    dab.rect = dab_rect(x, y, dab.N);
    widen_rectangles(dab.rect, paint);

    dab.carried = s.blend_strength != 0 && !s.blend_suppressed && bp.blend_buffer.has_pixels();
    dab.pickup = dab.carried && s.blend_remix;
    dab.rotate = s.rotate_mode == 1;
    dab.mode = s.mix_mode;
    dab.grit = s.grit_size != 0 && bp.grit_position != nullptr;
    dab.grit_pos = bp.grit_position;
    dab.shape = bp.shape.data();
    dab.blend = bp.blend_buffer.px();
    dab.texture = texture_plane();
    dab.mask = active_mask();
    dab.page_w = static_cast<size_t>(page().width);
    const Page& pg = page();
    dab.may_write_alpha =
        (!current->alpha_lock && !s.alpha_locked && pg.current_number > 1) || paint != nullptr;
    RandomState& rs = random_state();
    dab.cv.enable(rs.pixel_color_vary, s.pixel_color_vary, dab.N, dab.B);
    dab.lv.enable(rs.pixel_lum_vary, s.pixel_lum_vary, dab.N, dab.B);
    return true;
}

// The loops a dab can take.
enum class DabRoute {
    General,  // every feature, pixel by pixel
    Plain,    // the plain kernel: paint colour, normal mode
    Carried,  // the carried kernel: smudging and wet mixing in normal mode
    Direct,   // the general loop without jitter or rotation, for the other direct rules
};

// The route of a dab at a kernel level: the reference level takes the general loop for
// every dab; otherwise the kernels take the dabs they serve.
DabRoute choose_route(const Dab& dab, KernelLevel level) {
    const ToolSettings& s = *dab.s;
    if (level == KernelLevel::Reference) return DabRoute::General;
    const bool steady = dab.cv.amount == 0 && dab.lv.amount == 0 && !dab.rotate;
    const bool carried_kernel = dab.carried && steady && dab.mode == kMixNormal && !dab.erase &&
                                s.alpha_factor >= 0 && dab.p >= 0 && dab.p <= 256 &&
                                s.blend_strength >= 1 && s.blend_strength <= 256;
    if (carried_kernel) return DabRoute::Carried;
    if (dab.carried || !steady || !is_direct_mix(dab.mode)) return DabRoute::General;
    if (dab.mode == kMixNormal && !dab.erase && s.alpha_factor >= 0) return DabRoute::Plain;
    return DabRoute::Direct;
}

void run_dab(Dab& dab, DabRoute route, KernelLevel level) {
    switch (route) {
        case DabRoute::General:
            run_rows<false>(dab);
            break;
        case DabRoute::Plain:
            run_plain(dab, level);
            break;
        case DabRoute::Carried:
            run_carried(dab, level);
            break;
        case DabRoute::Direct:
            run_rows<true>(dab);
            break;
    }
}

}  // namespace

void draw_dab(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    ToolSettings& s = settings();
    s.color[0] = static_cast<uint16_t>(r & 0xff00);
    s.color[1] = static_cast<uint16_t>(g & 0xff00);
    s.color[2] = static_cast<uint16_t>(b & 0xff00);
    s.color[3] = 65535;
    if (s.mask_maker) {
        draw_dab_mask(x, y);
        return;
    }
    Dab dab;
    if (!make_dab(dab, s, x, y)) return;
    const KernelLevel level = platform::kernel_level();
    run_dab(dab, choose_route(dab, level), level);
    s.blend_suppressed = 0;
    s.mask_maker = 0;
    s.erase_mode = 0;
}

}  // namespace vel::brush
