// Colour quantiser: exact palette when the picture has few colours, otherwise median cut
// over a 5-bit-per-channel histogram (each cell keeps the mean of its real colours, so no
// precision is lost to the cells) refined by k-means passes, then every pixel mapped to
// its nearest palette colour. Distances weigh green most and blue least, roughly as the
// eye does.
#include "imaging/quantise.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace vel::imaging {

namespace {

// Channel weights for both the box variance and the palette distance. A difference of 10 in green
// costs 4 x 100 = 400, while the same difference in blue costs 200.
constexpr int kWeightR = 3;
constexpr int kWeightG = 4;
constexpr int kWeightB = 2;

// Before the division in build_palette, r, g and b hold channel sums; afterwards they hold the
// mean colour. count is the number of pixels in the cell.
struct Cell {
    double r = 0, g = 0, b = 0;  // mean colour
    double count = 0;
};

// A run [begin, end) of the cells vector. Splitting sorts only that run, so the ranges of other
// boxes stay valid.
struct Box {
    int begin = 0;
    int end = 0;
    double error = 0;  // weighted sum of squared distances to the mean
    int axis = 0;
};

double channel(const Cell& c, int axis) {
    return axis == 0 ? c.r : (axis == 1 ? c.g : c.b);
}

// Per channel, q - s^2 / n is the count-weighted sum of squared deviations. Example: cells with r
// = 0 and r = 10, one pixel each, give 100 - 100 / 2 = 50, times 3 = 150. The strict > sends ties
// to the lower axis.
void measure(const std::vector<Cell>& cells, Box& box) {
    double n = 0, s[3] = {0, 0, 0}, q[3] = {0, 0, 0};
    for (int i = box.begin; i < box.end; ++i) {
        const Cell& c = cells[i];
        for (int a = 0; a < 3; ++a) {
            const double v = channel(c, a);
            s[a] += v * c.count;
            q[a] += v * v * c.count;
        }
        n += c.count;
    }
    static constexpr double kW[3] = {kWeightR, kWeightG, kWeightB};
    box.error = 0;
    double best = -1;
    for (int a = 0; a < 3; ++a) {
        const double var = n > 0 ? (q[a] - s[a] * s[a] / n) * kW[a] : 0;
        box.error += var;
        if (var > best) {
            best = var;
            box.axis = a;
        }
    }
    // A box of one cell cannot be split, so its error is zeroed and it is never picked again.
    if (box.end - box.begin < 2) box.error = 0;
}

struct Colour {
    double r, g, b;
};

inline double distance(const Colour& p, double r, double g, double b) {
    const double dr = p.r - r, dg = p.g - g, db = p.b - b;
    return kWeightR * dr * dr + kWeightG * dg * dg + kWeightB * db * db;
}

// Linear scan in which ties keep the lower index. pal must hold at least one entry.
int nearest(const std::vector<Colour>& pal, double r, double g, double b) {
    int best = 0;
    double best_d = distance(pal[0], r, g, b);
    for (size_t i = 1; i < pal.size(); ++i) {
        const double d = distance(pal[i], r, g, b);
        if (d < best_d) {
            best_d = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Exact palette when the picture has at most `limit` colours; false otherwise.
bool exact_palette(const ImageView& src, int limit, std::vector<uint32_t>& colours,
                   std::unordered_map<uint32_t, uint8_t>& index) {
    // Colours are keyed R | G << 8 | B << 16, and alpha is ignored. The scan stops at the first
    // colour beyond limit. Positions fit a uint8_t because the caller keeps limit at 256 or below.
    for (int y = 0; y < src.height; ++y) {
        const uint8_t* row = src.row(y);
        for (int x = 0; x < src.width; ++x) {
            const uint8_t* p = row + static_cast<ptrdiff_t>(x) * src.bpp;
            const uint32_t c = p[0] | (p[1] << 8) | (p[2] << 16);
            if (index.count(c)) continue;
            if (static_cast<int>(colours.size()) >= limit) return false;
            index.emplace(c, static_cast<uint8_t>(colours.size()));
            colours.push_back(c);
        }
    }
    return true;
}

std::vector<Colour> build_palette(const ImageView& src, int max_colors, int passes) {
    // Histogram cells of 5 bits per channel holding colour sums.
    std::vector<Cell> grid(32768);
    for (int y = 0; y < src.height; ++y) {
        const uint8_t* row = src.row(y);
        for (int x = 0; x < src.width; ++x) {
            const uint8_t* p = row + static_cast<ptrdiff_t>(x) * src.bpp;
            // The cell index uses the top 5 bits of each channel, with red highest: (200, 100, 50)
            // gives (25 << 10) | (12 << 5) | 6 = 25990.
            Cell& c = grid[((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3)];
            c.r += p[0];
            c.g += p[1];
            c.b += p[2];
            c.count += 1;
        }
    }
    // Empty cells are dropped, so median cut and k-means cost depends on the number of occupied
    // cells (at most 32768), not on the number of pixels.
    std::vector<Cell> cells;
    for (Cell& c : grid)
        if (c.count > 0) {
            c.r /= c.count;
            c.g /= c.count;
            c.b /= c.count;
            cells.push_back(c);
        }
    // Median cut: split the box with the largest error at the weighted median of its
    // widest axis.
    std::vector<Box> boxes(1);
    boxes[0].end = static_cast<int>(cells.size());
    measure(cells, boxes[0]);
    // The loop also stops once no box has a positive error, for example when every box is a single
    // cell. The palette can then have fewer than max_colors entries.
    while (static_cast<int>(boxes.size()) < max_colors) {
        auto it = std::max_element(boxes.begin(), boxes.end(),
                                   [](const Box& a, const Box& b) { return a.error < b.error; });
        if (it->error <= 0) break;
        Box box = *it;
        const int axis = box.axis;
        std::sort(
            cells.begin() + box.begin, cells.begin() + box.end,
            [axis](const Cell& a, const Cell& b) { return channel(a, axis) < channel(b, axis); });
        double total = 0;
        for (int i = box.begin; i < box.end; ++i) total += cells[i].count;
        double acc = 0;
        // split starts at begin + 1 and the loop ends before end - 1, so each half keeps at least
        // one cell. Counts 1, 1, 6 never reach 4 before the last step, giving split = 2: lo holds
        // two cells and hi holds one.
        int split = box.begin + 1;
        for (int i = box.begin; i < box.end - 1; ++i) {
            acc += cells[i].count;
            split = i + 1;
            if (acc >= total / 2) break;
        }
        Box lo{box.begin, split, 0, 0}, hi{split, box.end, 0, 0};
        measure(cells, lo);
        measure(cells, hi);
        *it = lo;
        boxes.push_back(hi);
    }
    std::vector<Colour> pal;
    // Each entry is the pixel-weighted mean colour of its box.
    for (const Box& b : boxes) {
        double n = 0, r = 0, g = 0, bl = 0;
        for (int i = b.begin; i < b.end; ++i) {
            n += cells[i].count;
            r += cells[i].r * cells[i].count;
            g += cells[i].g * cells[i].count;
            bl += cells[i].b * cells[i].count;
        }
        if (n > 0) pal.push_back({r / n, g / n, bl / n});
    }
    // K-means refinement over the cells.
    for (int pass = 0; pass < passes; ++pass) {
        // One k-means pass: each cell goes to its nearest entry, weighted by pixel count, and each
        // entry moves to the mean of its cells. An entry that gets no cells stays where it was.
        std::vector<Cell> sums(pal.size());
        for (const Cell& c : cells) {
            Cell& s = sums[nearest(pal, c.r, c.g, c.b)];
            s.r += c.r * c.count;
            s.g += c.g * c.count;
            s.b += c.b * c.count;
            s.count += c.count;
        }
        for (size_t i = 0; i < pal.size(); ++i)
            if (sums[i].count > 0)
                pal[i] = {sums[i].r / sums[i].count, sums[i].g / sums[i].count,
                          sums[i].b / sums[i].count};
    }
    return pal;
}

// Rounds to nearest and clamps. Dithered targets can fall outside 0 to 255.
uint8_t clamp_byte(double v) {
    if (v <= 0) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(v + 0.5);
}

// Nearest palette entry of a colour, memoised in a direct-mapped table.
class NearestCache {
public:
    // The cache keeps a reference to pal, which must outlive it. A slot collision only overwrites
    // the slot, so answers stay exact and are simply recomputed.
    explicit NearestCache(const std::vector<Colour>& pal)
        : pal_(pal), keys_(kSize, 0), values_(kSize) {}
    uint8_t find(uint8_t r, uint8_t g, uint8_t b) {
        // Bit 24 makes every real key non-zero, so the zero-filled keys_ never match a colour
        // before that slot is written.
        const uint32_t key = (1u << 24) | (r << 16) | (g << 8) | b;
        // A multiplicative hash: the top kBits bits of the 32-bit product choose the slot.
        const uint32_t slot = (key * 2654435761u) >> (32 - kBits);
        if (keys_[slot] != key) {
            keys_[slot] = key;
            values_[slot] = static_cast<uint8_t>(nearest(pal_, r, g, b));
        }
        return values_[slot];
    }

private:
    static constexpr int kBits = 16;
    static constexpr uint32_t kSize = 1u << kBits;
    const std::vector<Colour>& pal_;
    std::vector<uint32_t> keys_;
    std::vector<uint8_t> values_;
};

}  // namespace

// Requirements: 3 or 4 bpp, index rows at least width bytes apart, and 2 to 256 colours. Otherwise
// it returns false without writing.
bool quantise_to_8bit(const ImageView& src, uint8_t* indices, ptrdiff_t index_stride,
                      uint32_t palette[256], int* used, const QuantiseOptions& opt) {
    if (!src.valid() || (src.bpp != 3 && src.bpp != 4) || !indices || !palette ||
        index_stride < src.width || opt.max_colors < 2 || opt.max_colors > 256)
        return false;
    // An allocation failure returns false. By then palette and used may already have been written.
    try {
        std::vector<uint32_t> colours;
        std::unordered_map<uint32_t, uint8_t> exact;
        // When the picture has few enough colours, each maps to its exact entry and no dithering
        // is done.
        if (exact_palette(src, opt.max_colors, colours, exact)) {
            for (size_t i = 0; i < colours.size(); ++i) palette[i] = colours[i];
            for (size_t i = colours.size(); i < 256; ++i) palette[i] = 0;
            if (used) *used = static_cast<int>(colours.size());
            for (int y = 0; y < src.height; ++y) {
                const uint8_t* row = src.row(y);
                for (int x = 0; x < src.width; ++x) {
                    const uint8_t* p = row + static_cast<ptrdiff_t>(x) * src.bpp;
                    indices[index_stride * y + x] = exact[p[0] | (p[1] << 8) | (p[2] << 16)];
                }
            }
            return true;
        }
        const std::vector<Colour> pal =
            build_palette(src, opt.max_colors, opt.refine_passes < 0 ? 0 : opt.refine_passes);
        // Entries are packed as 0x00BBGGRR, and the unused ones are zero.
        for (size_t i = 0; i < 256; ++i)
            palette[i] = i < pal.size() ? clamp_byte(pal[i].r) | (clamp_byte(pal[i].g) << 8) |
                                              (clamp_byte(pal[i].b) << 16)
                                        : 0;
        if (used) *used = static_cast<int>(pal.size());
        // Map against the palette as it is stored (rounded), so the error diffused is the
        // error actually made.
        std::vector<Colour> stored(pal.size());
        for (size_t i = 0; i < pal.size(); ++i)
            stored[i] = {double(palette[i] & 0xFF), double((palette[i] >> 8) & 0xFF),
                         double((palette[i] >> 16) & 0xFF)};
        NearestCache cache(stored);
        // Without dithering, each pixel is mapped through the cache to its nearest stored entry.
        if (!opt.dither) {
            for (int y = 0; y < src.height; ++y) {
                const uint8_t* row = src.row(y);
                for (int x = 0; x < src.width; ++x) {
                    const uint8_t* p = row + static_cast<ptrdiff_t>(x) * src.bpp;
                    indices[index_stride * y + x] = cache.find(p[0], p[1], p[2]);
                }
            }
            return true;
        }
        // Floyd-Steinberg: errors of this row and the next, with a guard pixel each side.
        const size_t w = static_cast<size_t>(src.width);
        // Slot x + 1 holds pixel x. The guard slots 0 and w + 1 absorb error pushed past either
        // edge.
        std::vector<double> cur((w + 2) * 3, 0.0), next((w + 2) * 3, 0.0);
        for (int y = 0; y < src.height; ++y) {
            // next is cleared before this row adds the errors for the row below.
            std::fill(next.begin(), next.end(), 0.0);
            const uint8_t* row = src.row(y);
            for (size_t x = 0; x < w; ++x) {
                const uint8_t* p = row + static_cast<ptrdiff_t>(x) * src.bpp;
                double want[3];
                uint8_t q[3];
                for (int c = 0; c < 3; ++c) {
                    // want adds the carried error to the pixel. q is clamped only for the lookup,
                    // while the error is measured from the unclamped want.
                    want[c] = p[c] + cur[(x + 1) * 3 + c];
                    q[c] = clamp_byte(want[c]);
                }
                const uint8_t idx = cache.find(q[0], q[1], q[2]);
                indices[index_stride * y + static_cast<ptrdiff_t>(x)] = idx;
                const double got[3] = {stored[idx].r, stored[idx].g, stored[idx].b};
                for (int c = 0; c < 3; ++c) {
                    const double e = want[c] - got[c];
                    // The weights are 7/16 to the right, then 3, 5 and 1 sixteenths below-left,
                    // below and below-right. Example: want 130, got 120 gives e = 10, shared as
                    // 4.375, 1.875, 3.125 and 0.625.
                    cur[(x + 2) * 3 + c] += e * 7 / 16;
                    next[x * 3 + c] += e * 3 / 16;
                    next[(x + 1) * 3 + c] += e * 5 / 16;
                    next[(x + 2) * 3 + c] += e * 1 / 16;
                }
            }
            // The swap makes the row below's errors current. The old buffer is cleared at the top
            // of the next pass.
            std::swap(cur, next);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace vel::imaging
