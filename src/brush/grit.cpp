/*
 * Fills the grit buffers with grain patterns, either procedurally from the random cell and value
 * arrays or from random windows of a grey picture. Both builders reset each buffer to 255, point
 * grit_position at its start, and finally reload the drawing countdown. take_new_grit_placement
 * then finds the buffer holding the current position and jumps to a different buffer, at a random
 * offset below kGritMargin in each direction.
 */
#include "brush/grit.h"

#include <algorithm>
#include <cstring>

#include "brush/brush_planes.h"
#include "brush/picture_source.h"
#include "brush/random.h"
#include "brush/tool_settings.h"
#include "engine/page.h"

namespace vel::brush {
namespace {

bool grit_buffers_present() {
    for (const auto& g : planes().grit)
        if (!g) return false;
    return true;
}

// Reads a random byte array from a start offset onwards. A band of large grit cells can
// need more bytes than remain after its random start, so reads wrap around to the start
// of the array instead of running past its end.
class WrappingReader {
public:
    // Any start, negative ones included, is brought into 0..length-1, so a start of -3 with length
    // 10 becomes 7.
    WrappingReader(const RandomByteArray& array, int64_t start)
        : bytes_(array.data.data()), length_(array.length) {
        pos_ = static_cast<uint32_t>(((start % length_) + length_) % length_);
    }
    uint8_t next() {
        const uint8_t v = bytes_[pos_];
        if (++pos_ == length_) pos_ = 0;
        return v;
    }

private:
    const uint8_t* bytes_;
    int64_t length_;
    uint32_t pos_ = 0;
};

// Resets side x side bytes to 255, where side = b + kGritMargin; procedural cells that are skipped
// keep this value.
void fill_buffer(uint8_t* buffer, int32_t b) {
    const size_t side = static_cast<size_t>(b) + kGritMargin;
    std::memset(buffer, 255, side * side);
}

}  // namespace

void build_procedural_grit() {
    ToolSettings& s = settings();
    RandomState& r = random_state();
    const int32_t g = s.grit_size;
    const int32_t b = page().brush_size;
    if (g <= 0 || b <= 0 || !grit_buffers_present()) return;
    if (!r.grit_cells.data || !r.grit_values.data) return;
    const int32_t extent = usable_size() + kGritMargin;
    const int64_t cell_step = (static_cast<int64_t>(kGritArrayLength) - 2 * int64_t{g}) / 32767;
    const int64_t value_step = (static_cast<int64_t>(kGritArrayLength) - int64_t{g}) / 32767;
    BrushPlanes& p = planes();
    for (int k = 0; k < kGritBuffers; ++k) {
        uint8_t* buffer = p.grit[k].data();
        fill_buffer(buffer, b);
        p.grit_position = buffer;
        for (int64_t row = 0; row < extent; row += g) {
            // Each band of g rows starts both readers at fresh random offsets. The cell reader
            // gives one byte to decide each cell and then one byte per pixel of a kept cell, so
            // the order of these reads fixes the pattern.
            WrappingReader cells(r.grit_cells, r.generator.draw() * cell_step);
            WrappingReader values(r.grit_values, r.generator.draw() * value_step);
            // Bands and cells at the far edge are clipped to the extent.
            const int64_t rows_in = std::min<int64_t>(g, extent - row);
            for (int64_t col = 0; col < extent; col += g) {
                // A cell byte at or above the cell threshold skips the whole cell. Otherwise one
                // value w is read, and each pixel takes w only when its own byte is below the
                // pixel threshold.
                if (cells.next() >= s.grit_cell_threshold) continue;
                const uint8_t w = values.next();
                const int64_t cols_in = std::min<int64_t>(g, extent - col);
                for (int64_t i = 0; i < rows_in; ++i) {
                    uint8_t* out = buffer + static_cast<size_t>(row + i) * b + col;
                    for (int64_t j = 0; j < cols_in; ++j)
                        if (cells.next() < s.grit_pixel_threshold) out[j] = w;
                }
            }
        }
    }
    s.drawing_countdown = s.drawing_length;
}

bool grit_from_grey(const uint8_t* grey, int32_t w, int32_t h) {
    ToolSettings& s = settings();
    RandomGenerator& gen = random_state().generator;
    const int32_t b = page().brush_size;
    const int32_t window = usable_size() + kGritMargin;
    if (!grey || b <= 0 || !grit_buffers_present()) return false;
    // The picture must be larger than the window in both directions, so that the modulus w -
    // window stays positive.
    if (w <= window || h <= window) return false;
    BrushPlanes& p = planes();
    for (int k = 0; k < kGritBuffers; ++k) {
        uint8_t* buffer = p.grit[k].data();
        fill_buffer(buffer, b);
        p.grit_position = buffer;
        const int32_t x = gen.draw() % (w - window);
        const int32_t y = gen.draw() % (h - window);
        for (int32_t row = 0; row < window; ++row)
            std::memcpy(buffer + static_cast<size_t>(row) * b,
                        grey + static_cast<size_t>(y + row) * w + x, static_cast<size_t>(window));
    }
    s.drawing_countdown = s.drawing_length;
    return true;
}

bool build_grit_from_file(const char* path) {
    GreyPicture grey;
    if (!grit_picture_from_file(path, grey)) return false;
    return grit_from_grey(grey.pixels.data(), grey.width, grey.height);
}

int32_t current_grit_buffer() {
    const BrushPlanes& p = planes();
    const uint8_t* pos = p.grit_position;
    for (int k = 0; k < kGritBuffers; ++k) {
        const uint8_t* start = p.grit[k].data();
        if (start && pos >= start && pos < start + p.grit[k].size()) return k;
    }
    return -1;
}

void take_new_grit_placement() {
    ToolSettings& s = settings();
    RandomGenerator& gen = random_state().generator;
    BrushPlanes& p = planes();
    const int32_t current = current_grit_buffer();
    // The current buffer is never chosen again, and when no buffer holds the position (-1) the
    // first draw stands.
    int32_t k = gen.draw() % kGritBuffers;
    while (k == current) k = gen.draw() % kGritBuffers;
    const int32_t b = page().brush_size;
    const int32_t row = gen.draw() % kGritMargin;
    const int32_t col = gen.draw() % kGritMargin;
    p.grit_position = p.grit[k].data() + static_cast<size_t>(row) * b + col;
    s.drawing_countdown = s.drawing_length;
}

}  // namespace vel::brush
