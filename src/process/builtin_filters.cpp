// The per-pixel and 3 x 3 built-in filters. Arithmetic follows the filter definitions
// exactly: integer lum and means, doubles for the strengths, truncation toward zero.
#include <cmath>
#include <cstring>

#include "engine/page.h"
#include "engine/workers.h"
#include "imaging/color_models.h"
#include "process/filter_access.h"
#include "process/ipl_buffers.h"
#include "process/write_back.h"

namespace vel::process::filters {
namespace {

// Sum of the nine lum values around (x, y) (an interior pixel).
int lum_sum9(const Access& a, int x, int y) {
    int sum = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) sum += a.lum(x + i, y + j);
    return sum;
}

// Lightness of a pixel's colour as the HSL conversion computes it.
double hsl_lightness(const uint8_t* px) {
    const double r = px[0] / 255.0, g = px[1] / 255.0, b = px[2] / 255.0;
    return (std::max({r, g, b}) + std::min({r, g, b})) / 2;
}

// Saturation and lightness of a pixel's colour, exactly as rgb_to_hsl gives them (the hue,
// most of that conversion's work, is left out).
void hsl_saturation_lightness(const uint8_t* px, double& s, double& l) {
    const double r = px[0] / 255.0, g = px[1] / 255.0, b = px[2] / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    l = (max + min) / 2;
    if (max == min) {
        s = 0;
        return;
    }
    const double d = max - min;
    s = l < 0.5 ? d / (max + min) : d / (2 - max - min);
}

void write_hsl(const Access& a, int x, int y, double h, double s, double l) {
    if (h > 359) h = 359;
    if (h < 0) h = 0;
    uint8_t rgb[3];
    imaging::hsl_to_rgb(h, s, l, rgb);
    a.write_rgb(x, y, rgb[0], rgb[1], rgb[2]);
}

}  // namespace

void grayscale(const Access& a, FilterParams&) {
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const int g = a.lum(x, y);
            a.write_rgb(x, y, g, g, g);
        }
}

void invert(const Access& a, FilterParams&) {
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const uint8_t* p = a.at(x, y);
            a.write_rgb(x, y, 255 - p[0], 255 - p[1], 255 - p[2]);
        }
}

void basic_threshold(const Access& a, FilterParams& p) {
    const double level = p.p[0] * 255;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const int v = level > a.lum(x, y) ? 0 : 255;
            a.write_rgb(x, y, v, v, v);
        }
}

void line_art_cleaner(const Access& a, FilterParams& p) {
    basic_threshold(a, p);
    // The thresholded picture becomes the layer and the new source.
    write_back_replace(a.out);
    if (uint8_t* src = src32()) std::memcpy(src, a.out, page().pixel_count() * 4);
    const double dark = p.p[0] * 255, lift = p.p[1] * 255;
    for (int y = 1; y <= a.h - 2; ++y)
        for (int x = 1; x <= a.w - 2; ++x) {
            const int l = a.lum(x, y);
            if (!(l < dark)) continue;
            const int mean = lum_sum9(a, x, y) / 9;
            if (mean > l + lift) a.write_rgb(x, y, 255, 255, 255);
        }
}

void detail_blur(const Access& a, FilterParams& p) {
    const double limit = p.p[0] * 255;
    for (int y = 1; y <= a.h - 2; ++y)
        for (int x = 1; x <= a.w - 2; ++x) {
            const int d = std::abs(a.lum(x, y) - lum_sum9(a, x, y) / 9);
            if (!(d > limit)) continue;
            int sum[4] = {};
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    for (int c = 0; c < 4; ++c) sum[c] += a.channel(x + i, y + j, c);
            a.write_rgba(x, y, trunc_int(sum[0] * (1.0 / 9)), trunc_int(sum[1] * (1.0 / 9)),
                         trunc_int(sum[2] * (1.0 / 9)), trunc_int(sum[3] * (1.0 / 9)));
        }
}

void adaptive_blur(const Access& a, FilterParams& p) {
    const double e = (1 - p.p[0]) * 255;
    static constexpr int kDx[4] = {-1, 1, 0, 0}, kDy[4] = {0, 0, -1, 1};  // left right up down
    for (int y = 1; y <= a.h - 2; ++y)
        for (int x = 1; x <= a.w - 2; ++x) {
            const int l = a.lum(x, y);
            int which = 0;
            for (int k = 0; k < 4 && !which; ++k) {
                const int n = a.lum(x + kDx[k], y + kDy[k]);
                if (l - n > e) which = 1;
                else if (n - l > e) which = 2;
            }
            if (!which) continue;
            const double w = which == 1 ? p.p[1] : p.p[2];
            int out[4];
            for (int c = 0; c < 4; ++c) {
                const int s = trunc_int((1 - w) * a.channel(x, y, c));
                const int t1 = trunc_int(s + w * a.channel(x - 1, y, c));
                const int t2 = trunc_int(s + (w * a.channel(x + 1, y, c) + t1));
                const int t3 = trunc_int(s + (w * a.channel(x, y - 1, c) + t2));
                out[c] = trunc_int(s + (w * a.channel(x, y + 1, c) + t3)) / 4;
            }
            a.write_rgba(x, y, out[0], out[1], out[2], out[3]);
        }
}

void adjust_lab(const Access& a, FilterParams& p) {
    const double dl = (p.p[0] - 0.5) * 200, da = (p.p[1] - 0.5) * 200, db = (p.p[2] - 0.5) * 200;
    // Each pixel reads and writes only itself: bands of rows run on the workers.
    workers::for_bands(a.h, 64, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < a.w; ++x) {
                const uint8_t* px = a.at(x, y);
                double X = 0, Y = 0, Z = 0, L = 0, A = 0, B = 0;
                imaging::rgb8_to_xyz(px[0], px[1], px[2], X, Y, Z);
                imaging::xyz_to_lab(X, Y, Z, L, A, B);
                uint8_t rgb[3];
                imaging::lab_to_rgb8(L + dl, A + da, B + db, rgb);
                a.write_rgb(x, y, rgb[0], rgb[1], rgb[2]);
            }
    });
}

void hyper_contrast(const Access& a, FilterParams& p) {
    const int k = std::max(1, trunc_int((1 - p.p[0]) * 255));
    // The two curves per byte value: dark = 255 - (v - 255)^2 / k, bright = v^2 / k.
    int dark[256], bright[256];
    for (int v = 0; v < 256; ++v) {
        dark[v] = 255 - (v - 255) * (v - 255) / k;
        bright[v] = v * v / k;
    }
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const uint8_t* px = a.at(x, y);
            const double l = hsl_lightness(px);
            int out[3];
            for (int c = 0; c < 3; ++c)
                out[c] = trunc_int(dark[px[c]] * (1 - l) + bright[px[c]] * l);
            a.write_rgb(x, y, out[0], out[1], out[2]);
        }
}

void bas_relief(const Access& a, FilterParams& p) {
    int dx = 0, dy = 0;
    switch (p.q1) {
        case 0: dx = -1; break;
        case 1: dy = -1; break;
        case 2: dx = -1; dy = -1; break;
        default: return;  // compared with itself: nothing changes
    }
    const double k = p.p[0];
    auto rows = [&](int y0, int y1) {
        // The compared pixel is often the one handled just before (or has the same bytes):
        // the saturation and lightness of the last pixel converted are kept with the bytes
        // they came from. Only saturation and lightness of the compared pixel are used.
        uint8_t cached[3] = {0, 0, 0};
        double cs = 0, cl = 0;
        bool have = false;
        for (int y = y0; y < y1; ++y)
            for (int x = 1; x <= a.w - 2; ++x) {
                const uint8_t* px = a.at(x, y);
                const uint8_t* other = a.at(x + dx, y + dy);
                double os = 0, ol = 0;
                if (have && std::memcmp(cached, other, 3) == 0) {
                    os = cs;
                    ol = cl;
                } else {
                    hsl_saturation_lightness(other, os, ol);
                }
                double h = 0, s = 0, l = 0;
                imaging::rgb_to_hsl(px[0] / 255.0, px[1] / 255.0, px[2] / 255.0, h, s, l);
                std::memcpy(cached, px, 3);
                cs = s;
                cl = l;
                have = true;
                if (l > ol) l = l + k * (1 - l);
                else if (l < ol) l = l - l * k;
                if (s > os) s = s + k * (1 - s);
                else if (s < os) s = s - s * k;
                write_hsl(a, x, y, h, std::clamp(s, 0.0, 1.0), std::clamp(l, 0.0, 1.0));
            }
    };
    // From a separate source every row reads only the source, so bands of rows run on the
    // workers; working in place, a row compared with the one above must see it rewritten.
    if (a.in != a.out || dy == 0) workers::for_bands(std::max(0, a.h - 2), 64, [&](int b, int e) {
        rows(b + 1, e + 1);
    });
    else rows(1, a.h - 1);
}

}  // namespace vel::process::filters
