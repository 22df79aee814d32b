#include "process/ipl_buffers.h"

#include <cstring>

#include "engine/page.h"
#include "imaging/convert.h"
#include "process/filter_runner.h"

namespace vel::process {
namespace {
constinit IplBuffers g_buffers;

size_t page_bytes(int bytes_per_pixel) {
    return page().pixel_count() * static_cast<size_t>(bytes_per_pixel);
}

uint8_t* page_sized(const Plane<uint8_t>& plane, int bytes_per_pixel) {
    if (!plane || !page().exists) return nullptr;
    return plane.size() == page_bytes(bytes_per_pixel) ? plane.data() : nullptr;
}

bool allocate_page_sized(Plane<uint8_t>& plane, int bytes_per_pixel) {
    plane.reset();
    const Page& pg = page();
    if (!pg.exists || pg.width <= 0 || pg.height <= 0) return false;
    if (!plane.allocate(page_bytes(bytes_per_pixel))) return false;
    std::memset(plane.data(), 0, plane.bytes());
    return true;
}

// The current layer when it covers the page; the buffers are page-sized.
const LayerRecord* current_page_layer() {
    const Page& pg = page();
    const LayerRecord* layer = layer_if_present(pg.current_number);
    return layer && covers_page(*layer) ? layer : nullptr;
}

template <int kBytes>
void read_current(uint8_t* dst) {
    const Page& pg = page();
    const LayerRecord* layer = current_page_layer();
    const size_t row_bytes = static_cast<size_t>(pg.width) * kBytes;
    if (!layer) {
        std::memset(dst, 0, row_bytes * static_cast<size_t>(pg.height));
        return;
    }
    const size_t layer_stride = static_cast<size_t>(layer->width) * 4;
    for (int y = 0; y < pg.height; ++y) {
        const uint16_t* s = layer->px() + static_cast<size_t>(y) * layer_stride;
        uint8_t* d = dst + static_cast<size_t>(y) * row_bytes;
        for (int x = 0; x < pg.width; ++x, s += 4, d += kBytes) {
            for (int c = 0; c < kBytes; ++c) d[c] = static_cast<uint8_t>(s[c] >> 8);
        }
    }
}
}  // namespace

IplBuffers& buffers() {
    return g_buffers;
}

uint8_t* src32() noexcept { return page_sized(g_buffers.src32, 4); }
uint8_t* dst32() noexcept { return page_sized(g_buffers.dst32, 4); }
uint8_t* src24() noexcept { return page_sized(g_buffers.src24, 3); }
uint8_t* dst24() noexcept { return page_sized(g_buffers.dst24, 3); }

void read_current_layer32(uint8_t* dst) noexcept { read_current<4>(dst); }
void read_current_layer24(uint8_t* dst) noexcept { read_current<3>(dst); }

bool alloc_src32() noexcept {
    if (!allocate_page_sized(g_buffers.src32, 4)) return false;
    read_current_layer32(g_buffers.src32.data());
    return true;
}

void update_src32() noexcept {
    if (uint8_t* p = src32()) read_current_layer32(p);
}

void set_src32(const uint8_t* pixels) noexcept {
    uint8_t* p = src32();
    if (!p || !pixels) return;
    std::memmove(p, pixels, page_bytes(4));
}

bool alloc_dst32() noexcept { return allocate_page_sized(g_buffers.dst32, 4); }

bool alloc_src24() noexcept {
    if (!allocate_page_sized(g_buffers.src24, 3)) return false;
    read_current_layer24(g_buffers.src24.data());
    return true;
}

bool alloc_dst24() noexcept { return allocate_page_sized(g_buffers.dst24, 3); }

void free_src32() noexcept { g_buffers.src32.reset(); }
void free_dst32() noexcept { g_buffers.dst32.reset(); }
void free_src24() noexcept { g_buffers.src24.reset(); }
void free_dst24() noexcept { g_buffers.dst24.reset(); }

int32_t page_free_colour(const uint8_t* rgba32) noexcept {
    const Page& pg = page();
    const imaging::ImageView view{const_cast<uint8_t*>(rgba32), pg.width, pg.height, 4,
                                  static_cast<ptrdiff_t>(pg.width) * 4};
    const int32_t colour = imaging::find_free_colour(view);
    return colour == imaging::kNoFreeColour ? 256 : colour;
}

void reset() noexcept {
    release_buffers();
    reset_filters();
}

void release_buffers() noexcept {
    g_buffers.src32.reset();
    g_buffers.dst32.reset();
    g_buffers.src24.reset();
    g_buffers.dst24.reset();
}

}  // namespace vel::process
