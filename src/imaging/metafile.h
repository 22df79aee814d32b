// Metafiles. There is no general metafile renderer on this platform: the reader draws the
// raster records (stretched and device bitmaps) of an enhanced metafile, or of a placeable
// or plain Windows metafile, onto a background colour; vector records are skipped. That
// covers every metafile the writer here produces: one picture as a stretched bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace vel::imaging {

// The metafile's frame size in pixels (its bounds), or false when not a readable metafile.
bool metafile_size(const uint8_t* bytes, size_t n, int* width, int* height);

// Draws the metafile at width x height (both > 0; or the metafile's own size when either
// is 0) onto `background` (0x00BBGGRR) as a packed RGB24 picture. False when the file is
// not a readable metafile or the size exceeds max_side.
bool read_metafile(const char* path, int width, int height, uint32_t background, Picture& out,
                   int max_side = kDefaultMaxSide);
bool read_metafile_memory(const uint8_t* bytes, size_t n, int width, int height,
                          uint32_t background, Picture& out, int max_side = kDefaultMaxSide);

// Writes `img` (3 or 4 bpp; alpha dropped) as an enhanced metafile holding one stretched
// 24-bit bitmap at 96 dots per inch.
bool write_emf_memory(std::vector<uint8_t>& out, const ImageView& img);
bool write_emf(const char* path, const ImageView& img);

}  // namespace vel::imaging
