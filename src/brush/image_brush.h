// Image brushes: a small picture the brush paints with instead of a single colour.
//
// The engine keeps the source picture (from a file, a host buffer, the blend buffer, a
// fill colour, or one frame of a strip), a copy sized to the brush size S, and a pair of
// 8-bit pictures for rotation. The sized copy is blended into the blend buffer, from
// where the dab renderer paints it. Every picture here is RGBA64 with channels R, G, B, A
// unless stated; 8-bit pictures take the high byte of each channel.
//
// The functions take the brush size S and the maximum brush size B explicitly, so that
// they do not depend on where the host keeps them; the exports pass the current values.
#pragma once

#include <cstdint>

#include "engine/plane.h"

namespace vel::brush {

struct ImageBrush {
    Plane<uint16_t> picture;  // the image brush, width x height
    int32_t width = 0, height = 0;

    Plane<uint16_t> sized;  // S x S, rebuilt when S changes
    int32_t sized_side = 0;

    Plane<uint8_t> unrotated;  // RGBA32 copy of the sized brush
    Plane<uint8_t> rotated;    // RGBA32 rotation result
    int32_t rotation_width = 0, rotation_height = 0;
    bool rotation_valid = false;

    Plane<uint16_t> strip;  // frames of side strip_height laid side by side
    int32_t strip_width = 0, strip_height = 0, frame_count = 0;
};

ImageBrush& image_brush();
// Whether an image brush picture is loaded.
inline bool has_image_brush() noexcept { return static_cast<bool>(image_brush().picture); }
// Frees every picture (page deletion, library unload).
void release_image_brush();

// Replaces the image brush with a packed RGBA32 picture when both sides are at most b.
// The old brush is freed only once the new one is known to fit. False when nothing
// changed for a reason other than a failed allocation.
bool load_image_brush_rgba32(const uint8_t* rgba, int32_t width, int32_t height, int32_t b);
// Replaces the strip with a packed RGBA32 picture when its height is at most b; the image
// brush becomes a cleared height x height picture for the frames.
bool load_image_brush_strip_rgba32(const uint8_t* rgba, int32_t width, int32_t height, int32_t b);
// The same from picture files (read as RGBA32 through the imaging layer). Unreadable
// files and pictures too large leave everything as it was.
bool load_image_brush_file(const char* path, int32_t b);
bool load_image_brush_strip_file(const char* path, int32_t b);
// Copies frame trunc(frame count x position) of the strip into the image brush.
// Positions at or past the end select the last frame, negative ones the first.
void copy_from_strip(float position);

void fill_image_brush(int32_t s, int32_t r, int32_t g, int32_t b);
void color_image_brush(int32_t s, int32_t r, int32_t g, int32_t b);
// The image brush becomes S x S; a copy of the blend buffer's S x S part when it exists.
void copy_blend_buffer_to_image_brush(int32_t s);

// Builds the sized brush (S x S); see the file comment.
bool size_image_brush(int32_t s);
// Sizes the brush, then blends it into the blend buffer keeping p percent of the old
// contents. Returns S, or 0 when nothing was copied.
int32_t copy_image_brush_to_blend(int32_t s, double percent);

// Builds the rotation pictures: the sized brush rotated by `degrees`, with its alpha
// rotated on its own.
bool rotate_image_brush(int32_t degrees);
void copy_rotated_to_blend(double percent);

// Writes the image brush as an 8-bit RGBA PNG at 72 dots per inch.
bool save_image_brush(const char* path);

// Prepares layer n for relief painting (mode 1 keeps tones, moved towards grey).
bool create_blob_from_image(int32_t layer_number, int32_t mode);

}  // namespace vel::brush
