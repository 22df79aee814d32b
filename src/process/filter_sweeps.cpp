// "Value Blur" and "Anti Alias": eight in-place sweeps over the destination buffer, so each
// step sees what the steps before it (in this sweep and the earlier ones) wrote.
//
// Every position a sweep visits, and every neighbour it reads, lies inside the page (the
// sweeps stop one short of the far edge), so the steps address pixels directly.
#include <vector>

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

inline int lum(const uint8_t* p) {
    return (p[0] + p[1] + p[2]) / 3;
}

// Pair blend of weight w: q becomes trunc((1 - w) x p + w x q) per channel, clamped to a
// byte. The result depends only on the two bytes, so each run tabulates it once per weight
// (64 KiB, computed with the same double expression) and a blend is four lookups.
class PairBlend {
public:
    explicit PairBlend(double w) : table_(size_t{256} * 256) {
        for (int pv = 0; pv < 256; ++pv)
            for (int qv = 0; qv < 256; ++qv)
                table_[size_t(pv) * 256 + size_t(qv)] =
                    Access::clamp_byte(trunc_int((1 - w) * pv + w * qv));
    }
    void operator()(const uint8_t* p, uint8_t* q) const {
        for (int c = 0; c < 4; ++c) q[c] = table_[size_t(p[c]) * 256 + q[c]];
    }

private:
    std::vector<uint8_t> table_;
};

// Runs the four horizontal sweeps and then the four vertical ones. `step(p, q, d)` gets the
// pixel, the pixel it may write (one step along the sweep's direction) and the diagonal
// pixel (x + dx, y + dy), and returns whether it wrote q.
template <class Step>
void eight_sweeps(uint8_t* px, int w, int h, Step step) {
    Sweep s[4];
    sweeps(w, h, s);
    const ptrdiff_t row = ptrdiff_t(w) * 4;
    for (int vertical = 0; vertical < 2; ++vertical)
        for (const Sweep& sw : s) {
            const ptrdiff_t along = vertical ? sw.dy * row : sw.dx * 4;
            const ptrdiff_t diagonal = sw.dx * 4 + sw.dy * row;
            for (int y = sw.y0; y != sw.y1; y += sw.dy) {
                uint8_t* p = px + ptrdiff_t(y) * row + ptrdiff_t(sw.x0) * 4;
                for (int x = sw.x0; x != sw.x1; x += sw.dx, p += sw.dx * 4)
                    step(p, p + along, p + diagonal);
            }
        }
}

}  // namespace

void value_blur(const Access& a, FilterParams& p) {
    p.chain = 1;  // in place: the sweeps read and write the destination
    const PairBlend blend1(p.p[0]), blend2(p.p[1]);
    eight_sweeps(a.out, a.w, a.h, [&](const uint8_t* pp, uint8_t* q, const uint8_t*) {
        const int va = lum(pp), vb = lum(q);
        if (va - vb > 2) blend1(pp, q);
        else if (vb - va > 2) blend2(pp, q);
    });
}

void anti_alias(const Access& a, FilterParams& p) {
    p.chain = 1;
    const PairBlend blend1(p.p[0]), blend2(p.p[1]);
    const double drop = (1 - p.p[2]) * 255, rise = (1 - p.p[3]) * 255;
    eight_sweeps(a.out, a.w, a.h, [&](const uint8_t* pp, uint8_t* q, const uint8_t* d) {
        const int va = lum(pp), vb = lum(q);
        // The diagonal is read only when a step could fire.
        if (va - vb > drop && va - lum(d) <= 0) blend1(pp, q);
        else if (vb - va > rise && lum(d) - va <= 0) blend2(pp, q);
    });
}

}  // namespace vel::process::filters
