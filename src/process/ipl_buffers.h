// The four processing buffers: page-sized 8-bit copies of the current layer that image
// processing works on (RGBA32 source and destination, RGB24 source and destination).
//
// A buffer is valid only for the page size in force when it was made. Every change of
// the page's size releases all four (the page life cycle calls release_buffers), and the
// accessors below also check the byte count against the page, so a user never walks a
// buffer of another size.
#pragma once

#include <cstdint>


namespace vel::process {

// The buffers' pixels when they exist and hold the page's size; nullptr otherwise.
uint8_t* src32() noexcept;
uint8_t* dst32() noexcept;
uint8_t* src24() noexcept;
uint8_t* dst24() noexcept;

// Frees any previous source buffer, allocates it and fills it with the high bytes of the
// current layer (transparent black where there is no page-sized current layer). False
// when there is no page or no memory; the buffer is then absent.
bool alloc_src32() noexcept;
// Refills the source buffer from the current layer; nothing when it is absent.
void update_src32() noexcept;
// Copies page width x height x 4 bytes from a packed host buffer; nothing when either is
// missing.
void set_src32(const uint8_t* pixels) noexcept;
bool alloc_dst32() noexcept;  // contents undefined (zeroed)
bool alloc_src24() noexcept;  // filled with R, G, B of the current layer
bool alloc_dst24() noexcept;  // contents undefined (zeroed)
void free_src32() noexcept;
void free_dst32() noexcept;
void free_src24() noexcept;
void free_dst24() noexcept;

// Fills `dst` (packed page-sized RGBA32) with the high bytes of the current layer.
void read_current_layer32(uint8_t* dst) noexcept;
// Fills `dst` (packed page-sized RGB24) with R, G, B of the current layer.
void read_current_layer24(uint8_t* dst) noexcept;

// The free-colour search over a page-sized RGBA32 buffer (imaging::find_free_colour): the
// lowest packed colour r | g << 8 | b << 16 that no pixel has; 256 when every colour
// occurs (or the search could not get its working memory).
int32_t page_free_colour(const uint8_t* rgba32) noexcept;

void release_buffers() noexcept;

// The buffers released: the load-time state.
void reset() noexcept;

}  // namespace vel::process
