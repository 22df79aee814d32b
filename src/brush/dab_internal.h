// What the colour dab and the mask-making dab share: the dab rectangle, the per-dab
// values, the random-array walkers, coverage and the brush position.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "brush/grit.h"
#include "brush/random.h"
#include "brush/tool_settings.h"
#include "engine/page.h"

namespace vel::brush::dab_detail {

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

inline DabRect dab_rect(int32_t x, int32_t y, int32_t n) {
    const Page& pg = page();
    const int32_t h = n / 2;
    // In 64 bits: centres near the ends of the int range must not overflow. The column
    // and row skips only exceed n for a dab wholly outside the page.
    const int64_t ux = int64_t{x} - h, uy = int64_t{y} - h;
    DabRect r;
    r.x1 = static_cast<int32_t>(std::min<int64_t>(ux + n, pg.width));
    r.y1 = static_cast<int32_t>(std::min<int64_t>(uy + n, pg.height));
    r.x0 = static_cast<int32_t>(std::max<int64_t>(ux, 0));
    r.y0 = static_cast<int32_t>(std::max<int64_t>(uy, 0));
    r.cs = static_cast<int32_t>(std::clamp<int64_t>(-ux, 0, INT32_MAX));
    r.rs = static_cast<int32_t>(std::clamp<int64_t>(-uy, 0, INT32_MAX));
    return r;
}

// New grit placement when the countdown has run out.
inline void maybe_move_grit(const ToolSettings& s) {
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

}  // namespace vel::brush::dab_detail
