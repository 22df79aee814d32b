/*
 * Keeps the single image brush record and rebuilds its pictures: loaders widen packed RGBA32
 * pictures into its 16-bit picture or strip, copy_from_strip copies one square frame into the
 * picture, and the fill, colour and blend-buffer copies remake the picture at side S. Outward, the
 * sized copy or the 8-bit rotation result is mixed into the shared blend buffer, which must exist
 * and be large enough or nothing is copied. copy_image_brush_to_blend sizes the brush itself, but
 * copy_rotated_to_blend needs a valid rotation built beforehand. create_blob_from_image rewrites a
 * page layer in place.
 */
#include "brush/image_brush.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/brush_planes.h"
#include "engine/error_detail.h"
#include "engine/page.h"
#include "engine/pixel_rows.h"

namespace vel::brush {
namespace {

// With constinit the record is set up at compile time, so it is empty before any static
// constructor runs.
constinit ImageBrush g_brush;

// Replaces `plane` with a packed RGBA32 picture widened to RGBA64 (every channel x 256,
// transparent pixels keep their colour). False, with an empty plane, when the memory
// cannot be had.
bool widen_into(Plane<uint16_t>& plane, const uint8_t* rgba, int32_t width, int32_t height) {
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!plane.allocate(pixels * 4)) return false;
    engine::row_rgba32_all_to_rgba64(plane.data(), rgba, pixels);
    return true;
}

bool allocate_square(Plane<uint16_t>& plane, int32_t side) {
    if (side <= 0) return false;
    const size_t s = static_cast<size_t>(side);
    return plane.allocate(s * s * 4);
}

}  // namespace

ImageBrush& image_brush() {
    return g_brush;
}

void release_image_brush() {
    ImageBrush& ib = g_brush;
    ib.picture.reset();
    ib.width = ib.height = 0;
    ib.sized.reset();
    ib.sized_side = 0;
    ib.unrotated.reset();
    ib.rotated.reset();
    ib.rotation_width = ib.rotation_height = 0;
    ib.rotation_valid = false;
    ib.strip.reset();
    ib.strip_width = ib.strip_height = ib.frame_count = 0;
}

bool load_image_brush_rgba32(const uint8_t* rgba, int32_t width, int32_t height, int32_t b) {
    if (!rgba || width <= 0 || height <= 0) return false;
    if (width > b || height > b) {
        frame::refuse("a picture of %d x %d is larger than the maximum brush size %d", width,
                      height, b);
        return false;
    }
    ImageBrush& ib = g_brush;
    // The new picture fits: the old one goes first, as the host expects; a failed
    // allocation after this point leaves no image brush.
    ib.picture.reset();
    ib.width = ib.height = 0;
    if (!widen_into(ib.picture, rgba, width, height)) return false;
    ib.width = width;
    ib.height = height;
    return true;
}

bool load_image_brush_strip_rgba32(const uint8_t* rgba, int32_t width, int32_t height, int32_t b) {
    if (!rgba || width <= 0 || height <= 0) return false;
    if (height > b) {
        frame::refuse("a strip %d pixels high is higher than the maximum brush size %d", height, b);
        return false;
    }
    ImageBrush& ib = g_brush;
    // The old strip and picture are freed before the new allocations, so a failed allocation
    // leaves no picture.
    ib.strip.reset();
    ib.strip_width = ib.strip_height = ib.frame_count = 0;
    ib.picture.reset();
    ib.width = ib.height = 0;
    if (!widen_into(ib.strip, rgba, width, height)) return false;
    ib.strip_width = width;
    ib.strip_height = height;
    // Frames are height-wide squares laid side by side, and integer division drops a partial
    // frame, so a 650 x 64 strip gives 10 frames.
    ib.frame_count = width / height;
    // The frame picture has no content until a frame is copied into it; clear it so a
    // dab before that paints nothing rather than stale memory.
    if (!allocate_square(ib.picture, height)) return false;
    std::memset(ib.picture.data(), 0, ib.picture.bytes());
    ib.width = ib.height = height;
    return true;
}

void copy_from_strip(float position) {
    ImageBrush& ib = g_brush;
    if (!ib.picture || !ib.strip || ib.frame_count <= 0) return;
    // The frame picture is strip height square; anything else was replaced since.
    if (ib.width != ib.strip_height || ib.height != ib.strip_height) return;
    // With 10 frames, position 0.35 picks frame 3, and 1.0 gives 10, which is clamped to 9. A
    // zero, negative or NaN position fails the test and keeps frame 0.
    int32_t k = 0;
    if (position > 0.0f) {
        const float f = static_cast<float>(ib.frame_count) * position;
        k = f >= static_cast<float>(ib.frame_count) ? ib.frame_count - 1 : static_cast<int32_t>(f);
    }
    const size_t side = static_cast<size_t>(ib.strip_height);
    const size_t strip_row = static_cast<size_t>(ib.strip_width) * 4;
    // Frame k starts k x side pixels into each strip row, and rows advance by the full strip
    // width.
    const uint16_t* src = ib.strip.data() + static_cast<size_t>(k) * side * 4;
    uint16_t* dst = ib.picture.data();
    for (size_t y = 0; y < side; ++y)
        std::memcpy(dst + y * side * 4, src + y * strip_row, side * 4 * sizeof(uint16_t));
}

void fill_image_brush(int32_t s, int32_t r, int32_t g, int32_t b) {
    ImageBrush& ib = g_brush;
    ib.picture.reset();
    ib.width = ib.height = 0;
    if (!allocate_square(ib.picture, s)) return;
    ib.width = ib.height = s;
    // Multiplying by 257 maps 0..255 exactly onto 0..65535, so 255 becomes 65535 and 128 becomes
    // 32896; every pixel is opaque.
    const uint16_t px[4] = {static_cast<uint16_t>((r & 255) * 257),
                            static_cast<uint16_t>((g & 255) * 257),
                            static_cast<uint16_t>((b & 255) * 257), 65535};
    uint16_t* p = ib.picture.data();
    const size_t count = ib.picture.size() / 4;
    for (size_t i = 0; i < count; ++i, p += 4) std::memcpy(p, px, sizeof px);
}

void color_image_brush(int32_t s, int32_t r, int32_t g, int32_t b) {
    ImageBrush& ib = g_brush;
    // Without a picture, an opaque white S x S one is made first. An existing picture keeps its
    // size and alpha, and only R, G and B change.
    if (!ib.picture) {
        if (!allocate_square(ib.picture, s)) return;
        ib.width = ib.height = s;
        std::fill_n(ib.picture.data(), ib.picture.size(), uint16_t{65535});
    }
    const uint16_t rr = static_cast<uint16_t>((r & 255) * 257);
    const uint16_t gg = static_cast<uint16_t>((g & 255) * 257);
    const uint16_t bb = static_cast<uint16_t>((b & 255) * 257);
    uint16_t* p = ib.picture.data();
    const size_t count = ib.picture.size() / 4;
    for (size_t i = 0; i < count; ++i, p += 4) {
        p[0] = rr;
        p[1] = gg;
        p[2] = bb;
    }
}

void copy_blend_buffer_to_image_brush(int32_t s) {
    ImageBrush& ib = g_brush;
    ib.picture.reset();
    ib.width = ib.height = 0;
    if (!allocate_square(ib.picture, s)) return;
    ib.width = ib.height = s;
    const LayerRecord& blend = planes().blend_buffer;
    const size_t side = static_cast<size_t>(s);
    // The copy needs a blend buffer at least S x S; otherwise the picture is cleared to
    // transparent black.
    if (blend.has_pixels() && s <= blend.width && s <= blend.height) {
        for (size_t y = 0; y < side; ++y)
            std::memcpy(ib.picture.data() + y * side * 4, blend.at(0, static_cast<int>(y)),
                        side * 4 * sizeof(uint16_t));
    } else {
        std::memset(ib.picture.data(), 0, ib.picture.bytes());
    }
}

int32_t copy_image_brush_to_blend(int32_t s, double percent) {
    if (!size_image_brush(s)) return 0;
    ImageBrush& ib = g_brush;
    LayerRecord& blend = planes().blend_buffer;
    // Sizing must have produced an S x S copy that fits inside the blend buffer.
    if (!blend.has_pixels() || ib.sized_side != s || s > blend.width || s > blend.height) return 0;
    // d is the old contents' weight out of 256, so 100 percent gives 255 and 50 gives 127. With d
    // = 127, dst = 65535 and src = 0, the result is 127 x 65535 >> 8 = 32511.
    const uint32_t d = static_cast<uint32_t>(std::trunc(percent * 2.55));
    const size_t side = static_cast<size_t>(s);
    for (size_t y = 0; y < side; ++y) {
        const uint16_t* src = ib.sized.data() + y * side * 4;
        uint16_t* dst = blend.at(0, static_cast<int>(y));
        if (d == 0) {
            std::memcpy(dst, src, side * 4 * sizeof(uint16_t));
            continue;
        }
        for (size_t i = 0; i < side * 4; ++i)
            dst[i] = static_cast<uint16_t>((d * dst[i] + uint32_t{src[i]} * (255 - d)) >> 8);
    }
    return s;
}

void copy_rotated_to_blend(double percent) {
    ImageBrush& ib = g_brush;
    LayerRecord& blend = planes().blend_buffer;
    if (!ib.rotated || !ib.rotation_valid || !blend.has_pixels()) return;
    // Only the overlap of the rotation picture and the blend buffer is written, and source rows
    // advance by rotation_width pixels.
    const int32_t w = std::min(ib.rotation_width, blend.width);
    const int32_t h = std::min(ib.rotation_height, blend.height);
    const uint32_t d = static_cast<uint32_t>(std::trunc(percent * 2.55));
    const uint32_t c = 255 - d;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = ib.rotated.data() + static_cast<size_t>(y) * ib.rotation_width * 4;
        uint16_t* v = blend.at(0, y);
        for (int32_t x = 0; x < w; ++x, s += 4, v += 4) {
            if (d == 0) {
                // Without mixing, each 8-bit channel goes into the high byte.
                for (int k = 0; k < 4; ++k) v[k] = static_cast<uint16_t>(s[k] << 8);
                continue;
            }
            // The four channels mix in slightly different orders; the results differ in
            // the lowest bits and are kept as the host has always seen them.
            v[0] = static_cast<uint16_t>(s[0] * c + ((d * v[0]) >> 8));
            v[1] = static_cast<uint16_t>(((d * v[1]) + c * s[1] * 256) >> 8);
            v[2] = static_cast<uint16_t>((s[2] * 256 * c + d * v[2]) >> 8);
            v[3] = static_cast<uint16_t>(c * s[3] + ((d * v[3]) >> 8));
        }
    }
}

bool create_blob_from_image(int32_t layer_number, int32_t mode) {
    LayerRecord* layer = layer_if_present(layer_number);
    if (!layer) return false;
    for (int32_t y = 0; y < layer->height; ++y) {
        uint16_t* p = layer->at(0, y);
        for (int32_t x = 0; x < layer->width; ++x, p += 4) {
            // The grey level l comes from the colours before they change, and the alpha rule below
            // uses it too.
            const int32_t l = (int32_t{p[0]} + p[1] + p[2]) / 3;
            // Mode 1 pulls each channel towards the middle by the distance of l from 0x7fff. White
            // has u = 32768 / 65534, so each channel becomes 65535 - 32768 = 32767, and black
            // moves half way up, also to 32767.
            if (mode == 1) {
                if (l >= 0x7fff) {
                    const double u = static_cast<double>(l - 0x7fff) / 65534.0;
                    for (int k = 0; k < 3; ++k)
                        p[k] = static_cast<uint16_t>(std::trunc(p[k] - p[k] * u));
                } else {
                    const double u = static_cast<double>(0x7fff - l) / 65534.0;
                    for (int k = 0; k < 3; ++k)
                        p[k] = static_cast<uint16_t>(std::trunc(u * (65535 - p[k]) + p[k]));
                }
            } else {
                // Any other mode sets the colours to a flat middle grey.
                p[0] = p[1] = p[2] = 0x7fff;
            }
            // Alpha above 8191 becomes trunc(l x 0.843 + 10239), which is 10239 for l = 0 and
            // 65485 for l = 65535; lower alphas stay as they are.
            if (p[3] > 8191) p[3] = static_cast<uint16_t>(std::trunc(l * 0.843 + 10239));
        }
    }
    return true;
}

}  // namespace vel::brush
