#include "compose/render.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "compose/blend.h"
#include "compose/blend_batch.h"
#include "compose/view_state.h"
#include "engine/error_detail.h"
#include "engine/host_buffer.h"
#include "engine/page_ops.h"
#include "engine/paint_layer_plane.h"
#include "engine/mask_plane.h"
#include "engine/workers.h"

namespace vel::compose {
namespace {

// The running composite of one pixel: integers while every contribution came through
// the integer steps, single-precision fractions (colour / 65280, alpha / 65535) once a
// real blend happened.
struct Accumulator {
    uint32_t r = 0, g = 0, b = 0, a = 0;
    float fr = 0, fg = 0, fb = 0, fa = 0;
    bool fractional = false;

    bool empty() const { return fractional ? !(fa != 0.0f) : a == 0; }
    void set_integers(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
        r = red;
        g = green;
        b = blue;
        a = alpha;
        fractional = false;
    }
};

// Stage 5 with the accumulator as destination; the result stays as fractions.
void blend_into(Accumulator& acc, const PreparedSource& s) {
    if (!acc.fractional) {
        acc.fr = static_cast<float>(acc.r) / 65280.0f;
        acc.fg = static_cast<float>(acc.g) / 65280.0f;
        acc.fb = static_cast<float>(acc.b) / 65280.0f;
        acc.fa = static_cast<float>(acc.a) / 65535.0f;
        acc.fractional = true;
    }
    const float as = LaneMath<float>::by_65535(static_cast<float>(s.u));
    const float ab = acc.fa;
    const Rgb<float> D{acc.fr * ab, acc.fg * ab, acc.fb * ab};
    const Composited<float> out =
        composite_stored(s.mode, source_colour(s), as, D, ab, source_lightness(s.r, s.g, s.b));
    acc.fa = out.alpha;
    acc.fr = out.colour.r;
    acc.fg = out.colour.g;
    acc.fb = out.colour.b;
}

// Per-call settings for turning a composited pixel into display bytes.
struct Finish {
    const uint16_t* trace = nullptr;  // trace layer when tracing is on
    const uint16_t* mask = nullptr;   // mask plane when the tint is shown
    bool half_strength = false;
    uint32_t tint_odd[3] = {}, tint_even[3] = {};  // R, G, B
};

Finish make_finish() {
    Finish f;
    const ViewState& v = view();
    if (v.tracing && valid_layer_number(v.trace_slot)) {
        const LayerRecord* trace = layer_if_present(v.trace_slot);
        if (trace && covers_page(*trace)) f.trace = trace->px();
    }
    const MaskPlane& m = mask_plane();
    // A mask that was never written is open everywhere and tints nothing; the tint then
    // reads no plane at all.
    if (m.displayed && m.enabled && mask_exists()) {
        f.mask = m.plane.data();
        f.half_strength = m.display_strength == 0;
        f.tint_odd[0] = static_cast<uint32_t>(m.display_red);
        f.tint_odd[1] = static_cast<uint32_t>(m.display_green);
        f.tint_odd[2] = static_cast<uint32_t>(m.display_blue);
        f.tint_even[0] = static_cast<uint32_t>(m.display_red2);
        f.tint_even[1] = static_cast<uint32_t>(m.display_green2);
        f.tint_even[2] = static_cast<uint32_t>(m.display_blue2);
    }
    return f;
}

// Tracing, checkerboard and tint of one composited pixel; writes blue, green, red.
// (cx, cy) are the checker coordinates, `pixel` the page pixel index.
inline void finish_pixel(const Finish& f, uint32_t c[4], int64_t cx, int64_t cy, size_t pixel,
                         uint8_t* out) {
    if (!f.trace && !f.mask && c[3] >= 65535) {  // opaque, nothing to add
        out[0] = static_cast<uint8_t>(c[2] >> 8);
        out[1] = static_cast<uint8_t>(c[1] >> 8);
        out[2] = static_cast<uint8_t>(c[0] >> 8);
        return;
    }
    if (f.trace) {
        const uint16_t* t = f.trace + pixel * 4;
        for (int i = 0; i < 3; ++i) c[i] = (t[i] + c[i]) >> 1;
    }
    const bool odd = (((cx >> kCheckerShift) + (cy >> kCheckerShift)) & 1) != 0;
    const uint32_t A = c[3];
    if (A < 65535) {
        const uint32_t k = odd ? kCheckerDark : kCheckerLight;
        for (int i = 0; i < 3; ++i) c[i] = (((A * c[i]) >> 8) + (((65535 - A) * k) >> 8)) >> 8;
    }
    if (f.mask && f.mask[pixel] < 65535) {
        uint32_t v = f.mask[pixel];
        if (f.half_strength) v = (v >> 1) + 0x7FFF;
        const uint32_t* T = odd ? f.tint_odd : f.tint_even;
        out[0] = static_cast<uint8_t>((((v * c[2]) >> 8) + (((65535 - v) * T[2]) >> 8)) >> 16);
        out[1] = static_cast<uint8_t>((((v * c[1]) >> 8) + (((65535 - v) * T[1]) >> 8)) >> 16);
        out[2] = static_cast<uint8_t>((((v * c[0]) >> 8) + (((65535 - v) * T[0]) >> 8)) >> 16);
        return;
    }
    out[0] = static_cast<uint8_t>(c[2] >> 8);
    out[1] = static_cast<uint8_t>(c[1] >> 8);
    out[2] = static_cast<uint8_t>(c[0] >> 8);
}

// The scale path of the current view state.
enum class Path { kOneToOne, kMagnified, kReduced };

}  // namespace

void build_display_list(DisplayList& list) {
    list.count = 0;
    list.background = false;
    const Page& pg = page();
    const LayerRecord* current = engine::current_layer();
    const LayerRecord* paint = vel::paint_layer();
    auto add = [&](const LayerRecord& layer) {
        list.entries[list.count++] = {layer.px(), layer.opacity, checked_mode(layer.mode), nullptr};
    };
    for (int k = 1; k < kLayerSlots; ++k) {
        const LayerRecord& layer = pg.layers[static_cast<size_t>(k)];
        if (covers_page(layer) && layer.visible && layer.mode != kTexturize3) {
            if (k == kBackgroundSlot) list.background = true;
            add(layer);
        }
        if (paint && current && layer.has_pixels() && layer.px() == current->px()) add(*paint);
    }
    // The layer-mask factor of an entry comes from the entry above it.
    for (int i = 0; i + 1 < list.count; ++i)
        if (list.entries[i + 1].mode == kLayerMask)
            list.entries[i].mask = list.entries[i + 1].pixels;
}

namespace {

// One display-list entry over one pixel's accumulator. `src` and `mask` point at the
// pixel in the entry's plane and in its layer-mask plane (or are null).
void apply_entry(Accumulator& acc, const DisplayEntry& e, const uint16_t* src, const uint16_t* mask,
                 bool background) {
    PreparedSource s;
    if (background) {
        // The background is opaque whatever its alpha holds; no mask factor.
        const uint16_t opaque[4] = {src[0], src[1], src[2], 65535};
        prepare_source(opaque, e.opacity, e.mode, nullptr, s);
    } else if (!prepare_source(src, e.opacity, e.mode, mask, s)) {
        return;
    }
    if (acc.empty()) {
        if (clears_empty_destination(s.mode))
            acc.set_integers(0, 0, 0, 0);
        else
            acc.set_integers(s.r, s.g, s.b, s.u);
    } else if (s.u >= 0xFF00 && s.mode == kNormal) {
        acc.set_integers(s.r, s.g, s.b, 65535);
    } else if (s.mode == kTexturize3) {
        // A "Texturize3" paint layer shows nothing of its own.
    } else {
        blend_into(acc, s);
    }
}

// The composited 16-bit pixel: from the fractions if the last change went through them.
void result_of(const Accumulator& acc, uint32_t out[4]) {
    if (acc.fractional) {
        out[0] = static_cast<uint32_t>(static_cast<int32_t>(acc.fr * 65280.0f));
        out[1] = static_cast<uint32_t>(static_cast<int32_t>(acc.fg * 65280.0f));
        out[2] = static_cast<uint32_t>(static_cast<int32_t>(acc.fb * 65280.0f));
        out[3] = static_cast<uint32_t>(static_cast<int32_t>(acc.fa * 65535.0f));
    } else {
        out[0] = acc.r & 0xFFFF;
        out[1] = acc.g & 0xFFFF;
        out[2] = acc.b & 0xFFFF;
        out[3] = acc.a & 0xFFFF;
    }
}

Accumulator load_accumulator(const DisplaySpan& span, int j) {
    Accumulator acc;
    acc.r = static_cast<uint32_t>(span.r[j]);
    acc.g = static_cast<uint32_t>(span.g[j]);
    acc.b = static_cast<uint32_t>(span.b[j]);
    acc.a = static_cast<uint32_t>(span.a[j]);
    acc.fr = span.fr[j];
    acc.fg = span.fg[j];
    acc.fb = span.fb[j];
    acc.fa = span.fa[j];
    acc.fractional = span.fractional[j] != 0;
    return acc;
}

void store_accumulator(DisplaySpan& span, int j, const Accumulator& acc) {
    span.r[j] = static_cast<int32_t>(acc.r);
    span.g[j] = static_cast<int32_t>(acc.g);
    span.b[j] = static_cast<int32_t>(acc.b);
    span.a[j] = static_cast<int32_t>(acc.a);
    span.fr[j] = acc.fr;
    span.fg[j] = acc.fg;
    span.fb[j] = acc.fb;
    span.fa[j] = acc.fa;
    span.fractional[j] = acc.fractional ? -1 : 0;
}

}  // namespace

void composite_display_pixel(const DisplayList& list, size_t pixel, uint32_t out[4]) {
    Accumulator acc;
    const size_t offset = pixel * 4;
    for (int i = 0; i < list.count; ++i) {
        const DisplayEntry& e = list.entries[i];
        apply_entry(acc, e, e.pixels + offset, e.mask ? e.mask + offset : nullptr,
                    i == 0 && list.background);
    }
    result_of(acc, out);
}

void composite_display_span(const DisplayList& list, size_t first, int step, int count,
                            uint32_t (*out)[4]) {
    DisplaySpan span;
    span.count = std::clamp(count, 0, DisplaySpan::kCapacity);
    // Empty accumulators: integers and fractions all zero.
    std::memset(span.r, 0, sizeof span.r);
    std::memset(span.g, 0, sizeof span.g);
    std::memset(span.b, 0, sizeof span.b);
    std::memset(span.a, 0, sizeof span.a);
    std::memset(span.fr, 0, sizeof span.fr);
    std::memset(span.fg, 0, sizeof span.fg);
    std::memset(span.fb, 0, sizeof span.fb);
    std::memset(span.fa, 0, sizeof span.fa);
    std::memset(span.fractional, 0, sizeof span.fractional);
    const size_t offset = first * 4;
    const size_t pixel_step = static_cast<size_t>(step) * 4;
    for (int i = 0; i < list.count; ++i) {
        const DisplayEntry& e = list.entries[i];
        const uint16_t* src = e.pixels + offset;
        const uint16_t* mask = e.mask ? e.mask + offset : nullptr;
        const bool background = i == 0 && list.background;
        if (span_kernel_handles(e.mode)) {
            composite_display_entry(span, src, mask, step, e.opacity, e.mode, background);
            continue;
        }
        for (int j = 0; j < span.count; ++j) {
            Accumulator acc = load_accumulator(span, j);
            const size_t at = static_cast<size_t>(j) * pixel_step;
            apply_entry(acc, e, src + at, mask ? mask + at : nullptr, background);
            store_accumulator(span, j, acc);
        }
    }
    for (int j = 0; j < span.count; ++j) {
        if (span.fractional[j]) {
            out[j][0] = static_cast<uint32_t>(static_cast<int32_t>(span.fr[j] * 65280.0f));
            out[j][1] = static_cast<uint32_t>(static_cast<int32_t>(span.fg[j] * 65280.0f));
            out[j][2] = static_cast<uint32_t>(static_cast<int32_t>(span.fb[j] * 65280.0f));
            out[j][3] = static_cast<uint32_t>(static_cast<int32_t>(span.fa[j] * 65535.0f));
        } else {
            out[j][0] = static_cast<uint32_t>(span.r[j]) & 0xFFFF;
            out[j][1] = static_cast<uint32_t>(span.g[j]) & 0xFFFF;
            out[j][2] = static_cast<uint32_t>(span.b[j]) & 0xFFFF;
            out[j][3] = static_cast<uint32_t>(span.a[j]) & 0xFFFF;
        }
    }
}

namespace {

// A render call's settings, shared read-only by every band.
struct RenderJob {
    DisplayList list;
    Finish finish;
    uint8_t* dst = nullptr;
    int row_bytes = 0;
    size_t page_width = 0;
    int64_t x0 = 0, y0 = 0, out_cols = 0, out_rows = 0;
    Path path = Path::kOneToOne;
    int64_t step = 1;  // a for the magnified path, b for the reduced one
};

// Work below this many layer-pixels is rendered on the calling thread alone; bands hold at
// least kBandPixels of it.
constexpr int64_t kParallelPixels = int64_t{1} << 16;
constexpr int64_t kBandPixels = int64_t{1} << 14;

// Output row r, composited from its page row.
void render_row(const RenderJob& job, int64_t r) {
    const int64_t step = job.step;
    int64_t py = job.y0 + r, checker_y = py;
    if (job.path == Path::kMagnified) {
        py = checker_y = job.y0 + r / step;
    } else if (job.path == Path::kReduced) {
        py = job.y0 + r * step;
        checker_y = job.y0 + (r + 1) * step;
    }
    uint8_t* out = job.dst + static_cast<ptrdiff_t>(r) * job.row_bytes;
    const size_t row_start = static_cast<size_t>(py) * job.page_width;
    // The distinct page pixels of this output row, composited a span at a time.
    const int64_t page_pixels =
        job.path == Path::kMagnified ? (job.out_cols + step - 1) / step : job.out_cols;
    const int page_step = job.path == Path::kReduced ? static_cast<int>(step) : 1;
    const int64_t repeat_cols = job.path == Path::kMagnified ? step : 1;
    const bool plain = !job.finish.trace && !job.finish.mask;
    int64_t c = 0;
    for (int64_t k0 = 0; k0 < page_pixels; k0 += DisplaySpan::kCapacity) {
        const int n = static_cast<int>(std::min<int64_t>(DisplaySpan::kCapacity, page_pixels - k0));
        const int64_t first_x = job.x0 + k0 * page_step;
        uint32_t rgba[DisplaySpan::kCapacity][4];
        composite_display_span(job.list, row_start + static_cast<size_t>(first_x), page_step, n,
                               rgba);
        if (repeat_cols == 1) {
            // One output column per page pixel: written in place, opaque pixels without
            // tracing or tint straight from their high bytes.
            uint8_t* o = out + c * 3;
            for (int k = 0; k < n; ++k, o += 3) {
                uint32_t* v = rgba[k];
                if (plain && v[3] >= 65535) {
                    o[0] = static_cast<uint8_t>(v[2] >> 8);
                    o[1] = static_cast<uint8_t>(v[1] >> 8);
                    o[2] = static_cast<uint8_t>(v[0] >> 8);
                    continue;
                }
                const int64_t px = first_x + int64_t{k} * page_step;
                finish_pixel(job.finish, v, px, checker_y, row_start + static_cast<size_t>(px), o);
            }
            c += n;
            continue;
        }
        for (int k = 0; k < n; ++k) {
            const int64_t px = first_x + int64_t{k} * page_step;
            uint8_t bgr[3];
            finish_pixel(job.finish, rgba[k], px, checker_y, row_start + static_cast<size_t>(px),
                         bgr);
            // The magnified path repeats each composited page pixel for its columns.
            const int64_t repeat = std::min<int64_t>(repeat_cols, job.out_cols - c);
            for (int64_t i = 0; i < repeat; ++i, ++c) {
                uint8_t* p = out + c * 3;
                p[0] = bgr[0];
                p[1] = bgr[1];
                p[2] = bgr[2];
            }
        }
    }
}

// Groups [begin, end) of output rows: one row each, or in the magnified path the `step`
// output rows of one page row, which show the same pixels and checker row, so the first is
// composited and copied into the others.
void render_groups(const RenderJob& job, int64_t begin, int64_t end) {
    const int64_t group = job.path == Path::kMagnified ? job.step : 1;
    const size_t row_bytes = static_cast<size_t>(job.out_cols) * 3;
    for (int64_t g = begin; g < end; ++g) {
        const int64_t first = g * group, last = std::min(job.out_rows, first + group);
        render_row(job, first);
        const uint8_t* shown = job.dst + static_cast<ptrdiff_t>(first) * job.row_bytes;
        for (int64_t r = first + 1; r < last; ++r)
            std::memcpy(job.dst + static_cast<ptrdiff_t>(r) * job.row_bytes, shown, row_bytes);
    }
}

}  // namespace

int render(uint8_t* dst, int row_bytes, int x, int y, int width, int height) {
    if (!engine::host_current_layer()) return 0;
    const Page& pg = page();
    const ViewState& v = view();
    // Refused (0): nowhere to draw, or no view size yet. Otherwise 1, also when the
    // rectangle holds no page pixel and nothing is written.
    if (!dst) {
        frame::refuse("the buffer is null");
        return 0;
    }
    if (v.view_width <= 0 || v.view_height <= 0) {
        frame::refuse("no view size yet (VEL_SetViewSize first)");
        return 0;
    }
    if (width <= 0 || height <= 0) return 1;
    // The rectangle's part inside the page; its first pixel goes to the buffer's first.
    const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int64_t w = std::min<int64_t>(int64_t{x} + width, pg.width) - x0;
    const int64_t h = std::min<int64_t>(int64_t{y} + height, pg.height) - y0;
    if (w <= 0 || h <= 0) return 1;

    Path path = Path::kOneToOne;
    int64_t step = 1;  // a for the magnified path, b for the reduced one
    if (v.scale_a > v.scale_b && v.scale_a > 1) {
        path = Path::kMagnified;
        step = v.scale_a;
    } else if (v.scale_a < v.scale_b && v.scale_b > 1) {
        path = Path::kReduced;
        step = v.scale_b;
    }
    int64_t out_cols = w, out_rows = h;
    if (path == Path::kMagnified) {
        out_cols = w * step;
        out_rows = h * step;
    } else if (path == Path::kReduced) {
        out_cols = w / step;
        out_rows = h / step;
    }
    out_cols = std::min<int64_t>(out_cols, v.view_width);
    out_rows = std::min<int64_t>(out_rows, v.view_height);
    // Every output row must fit the host's pitch.
    if (!engine::host_rows8(dst, row_bytes, out_cols, 3)) return 0;

    RenderJob job;
    build_display_list(job.list);
    job.finish = make_finish();
    job.dst = dst;
    job.row_bytes = row_bytes;
    job.page_width = static_cast<size_t>(pg.width);
    job.x0 = x0;
    job.y0 = y0;
    job.out_cols = out_cols;
    job.out_rows = out_rows;
    job.path = path;
    job.step = step;

    // Bands of page rows, spread over the workers when the call is large enough to pay for
    // waking them. The magnified path composites each page row once for its `step` output
    // rows, so its bands hold whole groups of output rows.
    const int64_t group = path == Path::kMagnified ? step : 1;
    const int64_t groups = (out_rows + group - 1) / group;
    const int64_t row_pixels =
        path == Path::kMagnified ? (out_cols + step - 1) / step : out_cols;
    const int64_t work = row_pixels * groups * (job.list.count + 1);
    const int min_band = static_cast<int>(std::clamp<int64_t>(
        kBandPixels / std::max<int64_t>(row_pixels * (job.list.count + 1), 1), 1, INT32_MAX));
    if (work < kParallelPixels || groups > INT32_MAX) {
        render_groups(job, 0, groups);
    } else {
        workers::for_bands(static_cast<int>(groups), min_band, [&job](int begin, int end) {
            render_groups(job, begin, end);
        });
    }
    return 1;
}

}  // namespace vel::compose
