// Line writers: a picture file written one row at a time, so that a large picture can be
// saved without holding a full 8-bit copy. The caller hands exactly `height` rows of
// width x bpp bytes. BMP rows are handed bottom row first (the file's own order); PNG,
// JPEG, TGA and TIFF rows top row first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/picture_io.h"

namespace vel::imaging {

class LineWriter {
public:
    virtual ~LineWriter() = default;
    // Writes the next row (width x bpp bytes, or uint16_t values for a 16-bit writer).
    // False once anything has failed.
    virtual bool write_row(const uint8_t* row) = 0;
    // Completes the file after the last row. False when rows are missing or writing
    // failed; the partial file is removed then. Destroying an unfinished writer also
    // removes the partial file.
    virtual bool finish() = 0;
};

// Opens a line writer of `type` (Bmp, Png, Jpeg, Tga or Tiff) for width x height pixels of
// `bpp` bytes (3 RGB or 4 RGBA; BMP and JPEG drop alpha, TGA and TIFF write 32-bit).
// With opt.sixteen_bit (PNG and TIFF only) every row is width x bpp uint16_t values.
// Null on a bad argument, an unsupported type or an unwritable path.
std::unique_ptr<LineWriter> open_line_writer(const char* path, FileType type, int width, int height,
                                             int bpp, const WriteOptions& opt = {});

// The same line writer into `out` (cleared first); the picture is complete in `out` after
// a successful finish().
std::unique_ptr<LineWriter> open_line_writer_memory(std::vector<uint8_t>& out, FileType type,
                                                    int width, int height, int bpp,
                                                    const WriteOptions& opt = {});

}  // namespace vel::imaging
