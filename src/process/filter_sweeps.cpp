// "Value Blur" and "Anti Alias": eight in-place sweeps over the destination buffer, so each
// step sees what the steps before it (in this sweep and the earlier ones) wrote.
#include "process/filter_access.h"

namespace vel::process::filters {
namespace {

// One sweep: x from x0 to x1 (exclusive) by dx inside y from y0 to y1 (exclusive) by dy, rows
// outermost. W = columns - 1, H = rows - 1.
struct Sweep {
    int x0, x1, dx, y0, y1, dy;
};

void sweeps(int w, int h, Sweep out[4]) {
    const int W = w - 1, H = h - 1;
    out[0] = {0, W, 1, 0, H, 1};
    out[1] = {W, 0, -1, H, 0, -1};
    out[2] = {W, 0, -1, 0, H, 1};
    out[3] = {0, W, 1, H, 0, -1};
}

// Pair blend: (qx, qy) becomes trunc((1 - w) x p + w x q) per channel, p the pixel at
// (px, py). Both read from the destination the sweeps work on.
void pair_blend(const Access& a, int px, int py, int qx, int qy, double w) {
    int out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = trunc_int((1 - w) * a.channel(px, py, c) + w * a.channel(qx, qy, c));
    a.write_rgba(qx, qy, out[0], out[1], out[2], out[3]);
}

// Runs the four horizontal sweeps and then the four vertical ones; `step` gets the
// sweep's pixel, its step (dx, dy) and whether the sweep is vertical.
template <class Step>
void eight_sweeps(const Access& a, Step step) {
    Sweep s[4];
    sweeps(a.w, a.h, s);
    for (int vertical = 0; vertical < 2; ++vertical)
        for (const Sweep& sw : s)
            for (int y = sw.y0; y != sw.y1; y += sw.dy)
                for (int x = sw.x0; x != sw.x1; x += sw.dx) step(x, y, sw.dx, sw.dy, vertical != 0);
}

// The sweeps read and write the destination: the filter works in place.
Access in_place(const Access& a, FilterParams& p) {
    p.chain = 1;
    return Access{a.out, a.out, a.w, a.h};
}

}  // namespace

void value_blur(const Access& given, FilterParams& p) {
    const Access a = in_place(given, p);
    const double w1 = p.p[0], w2 = p.p[1];
    eight_sweeps(a, [&](int x, int y, int dx, int dy, bool vertical) {
        const int qx = vertical ? x : x + dx, qy = vertical ? y + dy : y;
        const int va = a.lum(x, y), vb = a.lum(qx, qy);
        if (va - vb > 2) pair_blend(a, x, y, qx, qy, w1);
        else if (vb - va > 2) pair_blend(a, x, y, qx, qy, w2);
    });
}

void anti_alias(const Access& given, FilterParams& p) {
    const Access a = in_place(given, p);
    const double w1 = p.p[0], w2 = p.p[1];
    const double drop = (1 - p.p[2]) * 255, rise = (1 - p.p[3]) * 255;
    eight_sweeps(a, [&](int x, int y, int dx, int dy, bool vertical) {
        const int qx = vertical ? x : x + dx, qy = vertical ? y + dy : y;
        const int va = a.lum(x, y), vb = a.lum(qx, qy), vc = a.lum(x + dx, y + dy);
        if (va - vb > drop && va - vc <= 0) pair_blend(a, x, y, qx, qy, w1);
        else if (vb - va > rise && vc - va <= 0) pair_blend(a, x, y, qx, qy, w2);
    });
}

}  // namespace vel::process::filters
