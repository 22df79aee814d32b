// Moving pixels between host buffers and layers, format converters, fills and
// single-pixel colour queries.
#pragma once

#include <cstdint>

namespace vel::engine {

// Loads into layers (8-bit host data to RGBA64).
void load_rgba32_layer(const uint8_t* src, int row_bytes, int n, int x, int y, int width,
                       int height, int use_mask);
// Loads into the current layer over its whole size at the origin, and does nothing when there is
// no current layer.
void load_rgba32(const uint8_t* src, int row_bytes, int use_mask);
// Starts the source at layer pixel (0, 0) and clips to the layer. With
// transparent_destination_case, a fully transparent destination pixel under partial strength takes
// the source colour, and an alpha scaled by that strength, instead of being blended.
void load_rgba32_layer_good(const uint8_t* src, int row_bytes, int n, int width, int height,
                            int use_mask, bool transparent_destination_case);
void load_rgb24(const uint8_t* src, int row_bytes, int use_mask);
void load_rgb24_to_alpha(const uint8_t* src, int row_bytes, int use_mask);
// Reads blue, green and red source bytes, stores them as red, green and blue, and writes full
// alpha. It is clipped to the page and the layer and ignores the mask.
void load_bgr24(const uint8_t* src, int row_bytes, int width, int height);
// Returns the page height on success, and 0 when the layer is missing, fails covers_page or the
// rows are unusable.
int set_rgba64_layer(const uint16_t* src, int row_bytes, int n);
void set_layer_data(const uint16_t* src, int n);
void copy_layer_data(int from, int to);

// Reads out of layers.
int get_rgba32_layer(uint8_t* dst, int row_bytes, int n);
int get_rgba32(uint8_t* dst, int row_bytes);
void get_rgb24(uint8_t* dst, int row_bytes);
void get_rgb24_from_alpha(uint8_t* dst, int row_bytes);
void get_rgba64_layer(uint16_t* dst, int row_bytes, int n);
// Only the clipped part of the destination is written; the rest keeps what it held.
void get_rgba64_layer_rect(uint16_t* dst, int row_bytes, int n, int x, int y, int width,
                           int height);
void get_layer_data(uint16_t* dst, int n);

// Converters between host buffers.
void rgba64_to_rgba32_rect(uint8_t* dst, int dst_row_bytes, const uint16_t* src,
                           int src_row_bytes, int width, int height);
void rgba64_to_rgb24_rect(uint8_t* dst, int dst_row_bytes, const uint16_t* src,
                          int src_row_bytes, int width, int height);
// The destination is packed, width × height pixels with no row padding, and x + width must not
// exceed src_width.
void rgba64_cut_to_rgba32(const uint16_t* src, int x, int y, int width, int height,
                          int src_width, uint8_t* dst);
void rgba64_cut_to_rgb24(const uint16_t* src, int x, int y, int width, int height,
                         int src_width, uint8_t* dst);
// These four take packed buffers of width × height pixels and allow dst == src. rgb_to_rgba writes
// colour only, and rgb_to_rgba_alpha writes alpha only, as the mean of the three source bytes.
void rgb_to_rgba(uint8_t* dst, int width, int height, const uint8_t* src);
void rgba_to_rgb(uint8_t* dst, int width, int height, const uint8_t* src);
void rgba_alpha_to_rgb(uint8_t* dst, int width, int height, const uint8_t* src);
void rgb_to_rgba_alpha(uint8_t* dst, int width, int height, const uint8_t* src);

// Fills.
void clear(int r, int g, int b, int a);
void clear_masked(int r, int g, int b, int a);
int clear_masked_alpha(int r, int g, int b, int a);
void clear_rgba64(uint16_t* dst, int row_bytes, int r, int g, int b, int a);
void clear_rgba32(uint8_t* dst, int row_bytes, int r, int g, int b, int a);
void clear_rgba32_buf(uint8_t* dst, int width, int height, int r, int g, int b, int a);

// Colour queries.
int channel_at(int x, int y, int channel);
int mask_at(int x, int y);
int color_at(int x, int y, const uint16_t* plane);
int color_at_layer(int x, int y, int n);
int color_at_surface(int x, int y);
int color_at_trace(int x, int y);

void set_pixel_rgb24(uint8_t* buffer, int row_bytes, int x, int y, int red, int green,
                     int blue);

}  // namespace vel::engine
