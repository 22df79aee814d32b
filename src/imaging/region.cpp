/*
 * Implements the region and shape operations over raw pixel rows. Colour similarity is a Similar
 * functor that holds the reference R, G, B and a clamped tolerance. walk_region uses it together
 * with a plane of taken bytes to visit a four-connected region as horizontal runs, handing each
 * run to a callback. flood_fill paints each run as it is found, over a plane from calloc, while
 * colour_match_mask uses the caller's flag plane itself as the taken plane and paints nothing. The
 * rectangle, ellipse, replace and alpha routines scan rows directly and write colour bytes in
 * place.
 */
#include "imaging/region.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/ellipse_span.h"

namespace vel::imaging {
namespace {

bool rgb_picture(const ImageView& image) {
    return image.valid() && (image.bpp == 3 || image.bpp == 4);
}

int32_t clamp_tolerance(int32_t tolerance) {
    return std::clamp(tolerance, 0, kMaxColourDistance);
}

// Whether a pixel is similar to the reference colour; a 1-byte pixel is a grey whose three
// channels are equal.
template <int kBpp>
struct Similar {
    // For a 1-byte picture, all three entries hold the grey value.
    uint8_t ref[3];
    int32_t tolerance;

    bool operator()(const uint8_t* p) const {
        if constexpr (kBpp == 1) {
            // A grey pixel compared with a grey reference has three equal channel differences, so
            // its RGB distance is 3 d^2; greys 100 and 110 give 300.
            const int32_t d = p[0] - ref[0];
            return 3 * d * d <= tolerance;
        } else {
            return colour_distance(p, ref) <= tolerance;
        }
    }
};

// A run of taken pixels on row y, edges included.
struct Span {
    int32_t y, left, right;
};

// The scanline region walk. `taken` (1 byte per pixel, row stride `taken_stride`) must be 0
// on every pixel not yet taken; each pixel of the region connected to (sx, sy) through its
// four edge neighbours is set to 1 exactly once, and every run of newly taken pixels is
// handed to `emit(y, left, right)`. The stack holds runs whose rows above and below are
// still to be looked at; each taken pixel enters it once, so it never exceeds the region.
template <int kBpp, class Emit>
void walk_region(const ImageView& image, uint8_t* taken, ptrdiff_t taken_stride, int sx,
                 int sy, const Similar<kBpp>& similar, Emit&& emit) {
    const int w = image.width, h = image.height;
    // A pixel is open when it is not yet taken and is similar to the reference; taken is checked
    // first, so the colour test is skipped on the region's own pixels.
    auto open = [&](const uint8_t* row, const uint8_t* trow, int x) {
        return trow[x] == 0 && similar(row + static_cast<ptrdiff_t>(x) * kBpp);
    };
    // Takes the run through (x, y), which is open, as far as it reaches on both sides.
    auto grow = [&](int y, int x) {
        const uint8_t* row = image.row(y);
        uint8_t* trow = taken + static_cast<ptrdiff_t>(y) * taken_stride;
        int left = x, right = x;
        while (left > 0 && open(row, trow, left - 1)) --left;
        while (right + 1 < w && open(row, trow, right + 1)) ++right;
        // Marking the whole run before it is pushed is what stops any pixel from being taken or
        // emitted twice.
        std::memset(trow + left, 1, static_cast<size_t>(right - left + 1));
        emit(y, left, right);
        return Span{y, left, right};
    };
    std::vector<Span> stack;
    stack.reserve(256);
    // The seed is open on entry: its taken byte is 0, and it is similar to its own colour because
    // the tolerance is never below 0.
    stack.push_back(grow(sy, sx));
    while (!stack.empty()) {
        const Span s = stack.back();
        stack.pop_back();
        // Only the rows directly above and below are scanned, and only under the span's own
        // columns; pixels beyond those columns join through a run found here, which grow then
        // extends sideways.
        for (int ny = s.y - 1; ny <= s.y + 1; ny += 2) {
            if (ny < 0 || ny >= h) continue;
            const uint8_t* row = image.row(ny);
            const uint8_t* trow = taken + static_cast<ptrdiff_t>(ny) * taken_stride;
            for (int x = s.left; x <= s.right;) {
                if (trow[x] != 0) {
                    // A run already taken (often the row the span grew from): skip to its
                    // end at once.
                    const void* free_byte =
                        std::memchr(trow + x, 0, static_cast<size_t>(s.right - x + 1));
                    // No untaken byte remains under the span on this row.
                    if (!free_byte) break;
                    x = static_cast<int>(static_cast<const uint8_t*>(free_byte) - trow);
                }
                if (!similar(row + static_cast<ptrdiff_t>(x) * kBpp)) {
                    ++x;
                    continue;
                }
                const Span n = grow(ny, x);
                stack.push_back(n);
                x = n.right + 2;  // n.right + 1 ended the run: it is taken or not similar
            }
        }
    }
}

template <int kBpp>
Similar<kBpp> similar_to_pixel(const ImageView& image, int x, int y, int32_t tolerance) {
    const uint8_t* p = image.row(y) + static_cast<ptrdiff_t>(x) * kBpp;
    // ref starts as three copies of the first byte, which is the grey reference for kBpp 1; colour
    // pictures then overwrite the green and blue entries.
    Similar<kBpp> s{{p[0], p[0], p[0]}, clamp_tolerance(tolerance)};
    if constexpr (kBpp != 1) {
        s.ref[1] = p[1];
        s.ref[2] = p[2];
    }
    return s;
}

template <int kBpp>
void paint_run(uint8_t* p, int count, const uint8_t rgb[3]) {
    // Writes only the first three bytes of each pixel, so a 4-byte pixel keeps its alpha.
    for (int i = 0; i < count; ++i, p += kBpp) {
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
    }
}

template <int kBpp>
void flood_fill_bpp(const ImageView& image, uint8_t* taken, int x, int y, uint32_t colour,
                    int32_t tolerance) {
    // The colour's low byte is red, then green, then blue; the top byte is not used.
    const uint8_t rgb[3] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour >> 16)};
    // The taken plane is packed, so its row stride is the picture width. Pixels are painted as
    // each run is taken, and the taken plane keeps painted pixels from being tested again.
    walk_region<kBpp>(image, taken, image.width, x, y,
                      similar_to_pixel<kBpp>(image, x, y, tolerance),
                      [&](int row, int left, int right) {
                          paint_run<kBpp>(image.row(row) + static_cast<ptrdiff_t>(left) * kBpp,
                                          right - left + 1, rgb);
                      });
}

// Frees the taken plane that calloc allocated.
struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};

bool seed_inside(const ImageView& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width && y < image.height;
}

template <int kBpp>
void replace_bpp(const ImageView& image, const uint8_t old_rgb[3], int32_t tolerance,
                 uint32_t new_colour, bool with_alpha) {
    // replace_colour has already clamped the tolerance.
    const Similar<kBpp> similar{{old_rgb[0], old_rgb[1], old_rgb[2]}, tolerance};
    const uint8_t rgb[3] = {static_cast<uint8_t>(new_colour),
                            static_cast<uint8_t>(new_colour >> 8),
                            static_cast<uint8_t>(new_colour >> 16)};
    const auto alpha = static_cast<uint8_t>(new_colour >> 24);
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += kBpp) {
            if (!similar(p)) continue;
            p[0] = rgb[0];
            p[1] = rgb[1];
            p[2] = rgb[2];
            if constexpr (kBpp == 4) {
                // Alpha is written only on 4-byte pictures and only when with_alpha is set; the
                // colour's top byte supplies it.
                if (with_alpha) p[3] = alpha;
            }
        }
    }
}

}  // namespace

bool replace_colour(const ImageView& image, uint32_t old_colour, uint32_t new_colour,
                    int32_t tolerance, bool with_alpha) {
    if (!rgb_picture(image)) return false;
    const uint8_t old_rgb[3] = {static_cast<uint8_t>(old_colour),
                                static_cast<uint8_t>(old_colour >> 8),
                                static_cast<uint8_t>(old_colour >> 16)};
    tolerance = clamp_tolerance(tolerance);
    if (image.bpp == 4) replace_bpp<4>(image, old_rgb, tolerance, new_colour, with_alpha);
    else replace_bpp<3>(image, old_rgb, tolerance, new_colour, with_alpha);
    return true;
}

bool flood_fill(const ImageView& image, int x, int y, uint32_t colour, int32_t tolerance) {
    if (!rgb_picture(image) || !seed_inside(image, x, y)) return false;
    // A zeroed plane with one byte per pixel meets walk_region's precondition that untaken pixels
    // read 0.
    const std::unique_ptr<uint8_t, FreeDeleter> taken(static_cast<uint8_t*>(
        std::calloc(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 1)));
    if (!taken) return false;
    // Growing the span stack may throw bad_alloc; runs painted before that stay painted.
    try {
        if (image.bpp == 4) flood_fill_bpp<4>(image, taken.get(), x, y, colour, tolerance);
        else flood_fill_bpp<3>(image, taken.get(), x, y, colour, tolerance);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool colour_match_mask(const ImageView& image, const ImageView& flags, int x, int y,
                       int32_t tolerance) {
    if (!image.valid() || image.bpp == 8 || !flags.valid() || flags.bpp != 1 ||
        flags.width != image.width || flags.height != image.height || !seed_inside(image, x, y))
        return false;
    // The flag plane is cleared first and then serves directly as the taken plane, so the pixels
    // that walk_region marks 1 are exactly the region.
    for (int row = 0; row < flags.height; ++row)
        std::memset(flags.row(row), 0, static_cast<size_t>(flags.width));
    // No painting is needed, because the marks in flags are the result.
    auto nothing = [](int, int, int) {};
    try {
        switch (image.bpp) {
            case 1:
                walk_region<1>(image, flags.data, flags.stride, x, y,
                               similar_to_pixel<1>(image, x, y, tolerance), nothing);
                break;
            case 3:
                walk_region<3>(image, flags.data, flags.stride, x, y,
                               similar_to_pixel<3>(image, x, y, tolerance), nothing);
                break;
            default:
                walk_region<4>(image, flags.data, flags.stride, x, y,
                               similar_to_pixel<4>(image, x, y, tolerance), nothing);
                break;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool paint_rect_rgb(const ImageView& image, int left, int top, int right, int bottom,
               uint32_t colour) {
    if (!rgb_picture(image)) return false;
    // Corners may come in either order and are clipped; left 5 and right -3 on a picture 4 wide
    // give columns 0 .. 3.
    const int x0 = std::max(std::min(left, right), 0);
    const int x1 = std::min(std::max(left, right), image.width - 1);
    const int y0 = std::max(std::min(top, bottom), 0);
    const int y1 = std::min(std::max(top, bottom), image.height - 1);
    // A rectangle wholly outside the picture clips to an empty range and succeeds without writing.
    if (x1 < x0 || y1 < y0) return true;
    const uint8_t rgb[3] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour >> 16)};
    for (int y = y0; y <= y1; ++y) {
        uint8_t* p = image.row(y) + static_cast<ptrdiff_t>(x0) * image.bpp;
        if (image.bpp == 4) paint_run<4>(p, x1 - x0 + 1, rgb);
        else paint_run<3>(p, x1 - x0 + 1, rgb);
    }
    return true;
}

bool paint_ellipse_rgb(const ImageView& image, int cx, int cy, int rx, int ry, uint32_t colour) {
    if (!rgb_picture(image) || rx < 1 || ry < 1) return false;
    const uint8_t rgb[3] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour >> 16)};
    // The row range is worked out in 64 bits so that cy - ry and cy + ry cannot overflow int; rows
    // outside the picture are skipped before any half width is requested.
    const int64_t y_first = std::max<int64_t>(int64_t{cy} - ry, 0);
    const int64_t y_last = std::min<int64_t>(int64_t{cy} + ry, image.height - 1);
    for (int64_t y = y_first; y <= y_last; ++y) {
        const int64_t d = ellipse_half_width(rx, ry, y - cy);
        // A negative half width leaves the row unpainted.
        if (d < 0) continue;
        // Each side is clipped on its own, which handles a centre lying left or right of the
        // picture; an empty clipped run is skipped.
        const int64_t x0 = std::max<int64_t>(cx - d, 0);
        const int64_t x1 = std::min<int64_t>(cx + d, image.width - 1);
        if (x1 < x0) continue;
        uint8_t* p = image.row(static_cast<int>(y)) + x0 * image.bpp;
        if (image.bpp == 4) paint_run<4>(p, static_cast<int>(x1 - x0 + 1), rgb);
        else paint_run<3>(p, static_cast<int>(x1 - x0 + 1), rgb);
    }
    return true;
}

bool set_alpha_of_colour(const ImageView& image, uint32_t colour, uint8_t alpha) {
    // Only 4-byte pictures have an alpha byte to set.
    if (!image.valid() || image.bpp != 4) return false;
    const auto r = static_cast<uint8_t>(colour), g = static_cast<uint8_t>(colour >> 8),
               b = static_cast<uint8_t>(colour >> 16);
    // The match on R, G and B is exact, with no tolerance, and the pixel's current alpha plays no
    // part.
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += 4)
            if (p[0] == r && p[1] == g && p[2] == b) p[3] = alpha;
    }
    return true;
}

}  // namespace vel::imaging
