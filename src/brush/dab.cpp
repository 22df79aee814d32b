#include "brush/dab.h"

#include <algorithm>
#include <cmath>

#include "brush/brush_planes.h"
#include "brush/dab_mix.h"
#include "brush/dab_plain.h"
#include "brush/grit.h"
#include "brush/paint_layer.h"
#include "brush/random.h"
#include "brush/texture.h"
#include "brush/tool_settings.h"
#include "engine/page_ops.h"
#include "history/history_ops.h"
#include "mask/mask_state.h"

namespace vel::brush {
namespace {

DabKernel g_kernel = DabKernel::Vector;

inline int64_t clamp16(int64_t v) {
    return v < 0 ? 0 : (v > 65535 ? 65535 : v);
}

// A pixel vary array walked along the rows of one dab. Each row continues where the
// previous one stopped and restarts at a random point of the first brush side when fewer
// than N bytes would remain. An array that is missing, or too short for the current
// brush side, gives no jitter.
struct VaryWalker {
    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    const uint8_t* pos = nullptr;
    int32_t amount = 0;

    void enable(const RandomByteArray& a, int32_t v, int32_t n, int32_t b) {
        amount = 0;
        if (v <= 0 || !a.data || b <= 0) return;
        if (static_cast<int64_t>(a.length) < int64_t{b} + n + 1) return;
        start = a.data.data();
        end = start + a.length;
        pos = nullptr;
        amount = v;
    }
    void start_row(RandomGenerator& gen, int32_t n, int32_t b) {
        if (amount > 0 && (!pos || pos + n >= end - 1)) pos = start + gen.draw() % b;
    }
    int32_t next() { return *pos++; }
};

// Per-pixel colour jitter: ((pcv with its lowest bit cleared) - 2 (b mod pcv)) x 128.
inline int64_t color_delta(int32_t pcv, int32_t byte) {
    return (int64_t{pcv & ~1} - 2 * int64_t{byte % pcv}) * 128;
}

// Per-pixel luminance jitter: v = (128 - plv/2 + (b mod plv)) / 256 lightens the
// channels towards white above one half and darkens them towards black below.
inline void lum_jitter(int32_t plv, int32_t byte, int64_t* c, int count) {
    const double v = (128 - (plv >> 1) + (byte % plv)) / 256.0;
    if (v > 0.5) {
        const double t = (v - 0.5) * 2.0;
        for (int i = 0; i < count; ++i)
            c[i] = clamp16(static_cast<int64_t>((65535.0 - c[i]) * t + c[i]));
    } else {
        const double t = (0.5 - v) * 2.0;
        for (int i = 0; i < count; ++i) c[i] = clamp16(static_cast<int64_t>(c[i] - c[i] * t));
    }
}

// The rectangle of one dab: clipped page bounds (x1, y1 exclusive) and the dab rows and
// columns skipped by the clip.
struct DabRect {
    int32_t x0, y0, x1, y1, cs, rs;
};

DabRect dab_rect(int32_t x, int32_t y, int32_t n) {
    const Page& pg = page();
    const int32_t h = n / 2;
    const int32_t ux = x - h, uy = y - h;
    DabRect r;
    r.x1 = std::min(ux + n, pg.width);
    r.y1 = std::min(uy + n, pg.height);
    r.x0 = std::max(ux, 0);
    r.y0 = std::max(uy, 0);
    r.cs = std::max(0, -ux);
    r.rs = std::max(0, -uy);
    return r;
}

// New grit placement when the countdown has run out.
void maybe_move_grit(const ToolSettings& s) {
    if (s.grit_size != 0 && s.drawing_countdown < 1) take_new_grit_placement();
}

// Everything a dab reads, gathered once before the rows.
struct Dab {
    const ToolSettings* s = nullptr;
    int32_t S = 0, N = 0, B = 0;
    int64_t c0[4] = {};
    int64_t P[4] = {};
    int32_t p = 0;  // primary colour strength
    bool carried = false, pickup = false, erase = false, rotate = false;
    bool grit = false, may_write_alpha = false;
    int32_t mode = 0;
    DabRect rect{};
    uint16_t* target = nullptr;
    size_t target_stride = 0;
    const uint8_t* texture = nullptr;
    const uint16_t* mask = nullptr;
    size_t page_w = 0;
    const uint16_t* shape = nullptr;
    const uint8_t* grit_pos = nullptr;
    uint16_t* blend = nullptr;
    VaryWalker cv, lv;
};

// Brush position of dab column bc and row br, through the rotation when it is on.
inline void brush_position(const Dab& d, int32_t& bc, int32_t& br) {
    const int32_t o = d.S / 2;
    const float dx = static_cast<float>(bc - o), dy = static_cast<float>(br - o);
    const float c = d.s->rotate_cos, sn = d.s->rotate_sin;
    const int32_t rx = static_cast<int32_t>(dx * c - dy * sn) + o;
    const int32_t ry = static_cast<int32_t>(dx * sn + dy * c) + o;
    if (rx >= 0 && rx < d.S && ry >= 0 && ry < d.S) {
        bc = rx;
        br = ry;
    }
}

// Coverage from grit, shape, opacity, texture and mask; 0 means the pixel is skipped.
inline int64_t coverage(const Dab& d, size_t brush_index, const uint8_t* tex, const uint16_t* msk,
                        bool use_mask) {
    const ToolSettings& s = *d.s;
    if (d.grit && d.grit_pos[brush_index] > s.density) return 0;
    int64_t v = d.shape[brush_index];
    if (s.alpha < 100) v = (v * s.alpha_factor) >> 7;
    if (tex && *tex < 255) v = (int64_t{*tex} * v) >> 8;
    if (use_mask && msk && *msk < 65535) v = (int64_t{*msk} * v) >> 16;
    if (v <= 0) return 0;
    if (s.solid_mode) v = 65535;
    return v;
}

// Direct rules (mix mode <= 33). d is updated to what the pick-up step sees.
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
    if (dab.carried && dab.mode == 32) {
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
    // Premultiplied "over" (32) and multiply (every other mode); k is the source weight.
    const int64_t k = (v * as) / 65535;
    na = ((65535 - ad) * k) / 65535 + ad;
    for (int ch = 0; ch < 3; ++ch) {
        const int64_t dp = (d[ch] * ad) >> 16;
        const int64_t sp = (k * src[ch]) >> 16;
        const int64_t sum =
            dab.mode == 32 ? (dp * (65535 - k)) / 65535 + sp
                           : (65535 - k) * dp / 65535 + (65535 - ad) * sp / 65535 + dp * sp / 65535;
        out[ch] = sum * 65535 / na;
    }
}

// Mix rules (mix mode >= 34), including the translucent-destination adjustment and the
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
            if (kPlain || dab.mode <= 33)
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

// The plain dab through its kernel: the vector row where the brush columns are
// consecutive and the processor allows, the scalar row elsewhere.
void run_plain(const Dab& dab) {
    const ToolSettings& s = *dab.s;
    const DabRect& r = dab.rect;
    const int32_t* table = s.scale_table.data();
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
    // Consecutive columns: the table maps every dab column to the same brush column.
    bool consecutive = true;
    for (int32_t i = 0; i < dab.N && consecutive; ++i) consecutive = table[i] == i;
    const bool vector = consecutive && g_kernel == DabKernel::Vector;
    for (int32_t y = r.y0; y < r.y1; ++y) {
        const size_t brush_row = static_cast<size_t>(table[y - r.y0 + r.rs]) * dab.B;
        const size_t page_index = static_cast<size_t>(y) * dab.page_w + r.x0;
        PlainRow row;
        row.px = dab.target + static_cast<size_t>(y) * dab.target_stride + size_t(r.x0) * 4;
        row.shape = dab.shape + brush_row;
        row.grit = dab.grit ? dab.grit_pos + brush_row : nullptr;
        row.tex = dab.texture ? dab.texture + page_index : nullptr;
        row.msk = dab.mask ? dab.mask + page_index : nullptr;
        row.cols = table + r.cs;
        row.n = r.x1 - r.x0;
        if (consecutive) {
            row.shape += r.cs;
            if (row.grit) row.grit += r.cs;
            row.cols = nullptr;
        }
        if (!vector || !plain_row_vector(c, row)) plain_row_scalar(c, row);
    }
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
    history::widen_dirty(r.x0, r.y0, r.x1, r.y1);
    if (paint) widen_paint_rect(*paint, r.x0, r.y0, r.x1, r.y1);
}

}  // namespace

void set_dab_kernel(DabKernel kernel) {
    g_kernel = kernel;
}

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
    BrushPlanes& bp = planes();
    LayerRecord* current = engine::current_layer();
    LayerRecord* paint = paint_layer();
    Dab dab;
    if (!current || !bp.shape || !set_target(dab, paint, current)) return;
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
    dab.mask = mask::active_plane();
    dab.page_w = static_cast<size_t>(page().width);
    const Page& pg = page();
    dab.may_write_alpha =
        (!current->alpha_lock && !s.alpha_locked && pg.current_number > 1) || paint != nullptr;
    RandomState& rs = random_state();
    dab.cv.enable(rs.pixel_color_vary, s.pixel_color_vary, dab.N, dab.B);
    dab.lv.enable(rs.pixel_lum_vary, s.pixel_lum_vary, dab.N, dab.B);

    const bool plain =
        !dab.carried && dab.cv.amount == 0 && dab.lv.amount == 0 && !dab.rotate && dab.mode <= 33;
    if (g_kernel == DabKernel::General || !plain)
        run_rows<false>(dab);
    else if (dab.mode == 32 && !dab.erase && s.alpha_factor >= 0)
        run_plain(dab);
    else
        run_rows<true>(dab);
    s.blend_suppressed = 0;
    s.mask_maker = 0;
    s.erase_mode = 0;
}

void draw_dab_mask(int32_t x, int32_t y) {
    ToolSettings& s = settings();
    BrushPlanes& bp = planes();
    uint16_t* mask = mask::state().plane.data();
    if (!mask || !bp.shape || page().pixel_count() == 0) return;
    RandomGenerator& gen = random_state().generator;
    // Dark paint opens the mask, light paint protects it.
    const int64_t lum = (int64_t{s.color[0]} + s.color[1] + s.color[2]) / 3;
    int64_t dv = lum < 256 ? 65535 : 0xff00 - lum;
    if (s.color_vary > 0)
        dv = clamp16(dv + (s.color_vary / 2 - gen.draw() % s.color_vary) * int64_t{256});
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
    history::widen_dirty(dab.rect.x0, dab.rect.y0, dab.rect.x1, dab.rect.y1);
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
        dab.cv.start_row(gen, dab.N, dab.B);
        dab.lv.start_row(gen, dab.N, dab.B);
        for (int32_t px = r.x0; px < r.x1; ++px, ++m) {
            const int32_t j = px - r.x0;
            int32_t bc = table[j + r.cs], br = br_row;
            if (dab.rotate) brush_position(dab, bc, br);
            const int64_t v = coverage(dab, static_cast<size_t>(br) * dab.B + bc,
                                       tex ? tex + j : nullptr, nullptr, false) &
                              0xffff;
            if (v == 0) continue;
            uint16_t* cell = cells + static_cast<size_t>(br) * cell_stride + bc;
            int64_t w = dab.carried ? *cell : dv;
            if (dab.cv.amount > 0) w = clamp16(w + color_delta(dab.cv.amount, dab.cv.next()));
            if (dab.lv.amount > 0) lum_jitter(dab.lv.amount, dab.lv.next(), &w, 1);
            if (dab.carried && dab.p != 0) w = clamp16(((256 - dab.p) * w + P) >> 8);
            const int64_t old = *m;
            if (remix) {
                const int64_t bs = s.blend_strength;
                *cell = static_cast<uint16_t>(clamp16((((256 - bs) * old + bs * w) >> 8) + 1));
            }
            *m = static_cast<uint16_t>(clamp16(((((65536 - v) * old) >> 8) + ((v * w) >> 8)) >> 8));
        }
    }
    s.blend_suppressed = 0;
}

}  // namespace vel::brush
