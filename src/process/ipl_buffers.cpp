/*
 * Keeps the four processing buffers as process-wide planes and hands them out only while their
 * byte count matches the current page. A buffer made for an earlier page size therefore yields
 * nullptr instead of being walked. Allocation always frees the old plane first and zeroes the new
 * one. The source allocators then fill it from the current layer through the engine's row
 * converters. reset releases all four buffers and clears the filter parameter block, restoring the
 * load-time state.
 */
#include "process/ipl_buffers.h"

#include <cstring>

#include "engine/page.h"
#include "engine/pixel_rows.h"
#include "engine/plane.h"
#include "imaging/convert.h"
#include "process/filter_runner.h"

namespace vel::process {
namespace {
struct IplBuffers {
    Plane<uint8_t> src32, dst32, src24, dst24;
};
constinit IplBuffers g_buffers;

// Pixel count times bytes per pixel; for example, a 100 x 50 page at 4 bytes is 20000.
size_t page_bytes(int bytes_per_pixel) {
    return page().pixel_count() * static_cast<size_t>(bytes_per_pixel);
}

// Returns nullptr with no page, or when the plane's size differs from the page's bytes at this
// pixel size.
uint8_t* page_sized(const Plane<uint8_t>& plane, int bytes_per_pixel) {
    if (!plane || !page().exists) return nullptr;
    return plane.size() == page_bytes(bytes_per_pixel) ? plane.data() : nullptr;
}

bool allocate_page_sized(Plane<uint8_t>& plane, int bytes_per_pixel) {
    // Released first, so any failure below leaves the buffer absent instead of stale.
    plane.reset();
    const Page& pg = page();
    // Rejects empty or non-positive sizes before the byte count is computed.
    if (!pg.exists || pg.width <= 0 || pg.height <= 0) return false;
    if (!plane.allocate(page_bytes(bytes_per_pixel))) return false;
    std::memset(plane.data(), 0, plane.bytes());
    return true;
}

// The current layer when it covers the page; the buffers are page-sized.
const LayerRecord* current_page_layer() {
    const Page& pg = page();
    const LayerRecord* layer = layer_if_present(pg.current_number);
    // Only a layer covering the page can supply rows of the page's width through at(0, y).
    return layer && covers_page(*layer) ? layer : nullptr;
}

// Fills a packed page-sized buffer with the current layer's high bytes through the engine's
// row converter (RGBA32 or RGB24); transparent black without a page-sized current layer.
void read_current(uint8_t* dst, int bytes_per_pixel,
                  void (*convert)(uint8_t*, const uint16_t*, size_t)) {
    const Page& pg = page();
    const size_t row_bytes = static_cast<size_t>(pg.width) * static_cast<size_t>(bytes_per_pixel);
    const LayerRecord* layer = current_page_layer();
    // With no suitable layer, the whole buffer becomes transparent black instead of keeping old
    // contents.
    if (!layer) {
        std::memset(dst, 0, row_bytes * static_cast<size_t>(pg.height));
        return;
    }
    // Converts one layer row at a time into the packed destination, whose rows are exactly width x
    // bytes per pixel apart.
    for (int y = 0; y < pg.height; ++y)
        convert(dst + static_cast<size_t>(y) * row_bytes, layer->at(0, y),
                static_cast<size_t>(pg.width));
}
}  // namespace

uint8_t* src32() noexcept { return page_sized(g_buffers.src32, 4); }
uint8_t* dst32() noexcept { return page_sized(g_buffers.dst32, 4); }
uint8_t* src24() noexcept { return page_sized(g_buffers.src24, 3); }
uint8_t* dst24() noexcept { return page_sized(g_buffers.dst24, 3); }

void read_current_layer32(uint8_t* dst) noexcept {
    read_current(dst, 4, engine::row_rgba64_to_rgba32);
}
void read_current_layer24(uint8_t* dst) noexcept {
    read_current(dst, 3, engine::row_rgba64_to_rgb24);
}

bool alloc_src32() noexcept {
    if (!allocate_page_sized(g_buffers.src32, 4)) return false;
    // Fills the new plane directly, because it already has the page size that the accessor would
    // check.
    read_current_layer32(g_buffers.src32.data());
    return true;
}

void update_src32() noexcept {
    if (uint8_t* p = src32()) read_current_layer32(p);
}

void set_src32(const uint8_t* pixels) noexcept {
    uint8_t* p = src32();
    if (!p || !pixels) return;
    // memmove tolerates a host buffer that overlaps the source buffer itself.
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
    // Uses the page's size, so rgba32 must hold width x height pixels packed at width x 4 bytes
    // per row.
    const imaging::ImageView view{const_cast<uint8_t*>(rgba32), pg.width, pg.height, 4,
                                  static_cast<ptrdiff_t>(pg.width) * 4};
    const int32_t colour = imaging::find_free_colour(view);
    return colour == imaging::kNoFreeColour ? 256 : colour;
}

void reset() noexcept {
    // Frees the buffers and then zeroes the parameter block.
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
