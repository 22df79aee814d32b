// Opening the line writers: one per format, each in its codec's file.
#include "imaging/line_writer.h"

#include "imaging/codec_internal.h"

namespace vel::imaging {

namespace detail {

// Shared by both openers once the sink exists: a null sink gives null with no message from here,
// then size, bit depth and the sixteen-bit restriction are checked before the format's writer is
// built on the sink.
std::unique_ptr<LineWriter> line_writer_on(std::unique_ptr<Sink> sink, FileType type, int w, int h,
                                           int bpp, const WriteOptions& opt) {
    if (!sink) return nullptr;
    if (w <= 0 || h <= 0 || (bpp != 3 && bpp != 4)) {
        fail("bad line writer size");
        return nullptr;
    }
    // Only this function checks the sixteen-bit flag, and both public openers reach it through
    // here.
    if (opt.sixteen_bit && type != FileType::Png && type != FileType::Tiff) {
        fail("16-bit rows are written as PNG or TIFF only");
        return nullptr;
    }
    switch (type) {
        case FileType::Bmp:
            return bmp_line_writer(std::move(sink), w, h, bpp, opt);
        case FileType::Png:
            return png_line_writer(std::move(sink), w, h, bpp, opt);
        case FileType::Jpeg:
            return jpeg_line_writer(std::move(sink), w, h, bpp, opt);
        case FileType::Tga:
            return tga_line_writer(std::move(sink), w, h, bpp, opt);
        case FileType::Tiff:
            return tiff_line_writer(std::move(sink), w, h, bpp, opt);
        default:
            fail("no line writer for this file type");
            return nullptr;
    }
}

}  // namespace detail

std::unique_ptr<LineWriter> open_line_writer(const char* path, FileType type, int width, int height,
                                             int bpp, const WriteOptions& opt) {
    using namespace detail;
    // Size and type are checked before open_file_sink is called, so a bad size or unknown type
    // returns before the path is opened.
    if (width <= 0 || height <= 0 || (bpp != 3 && bpp != 4)) {
        fail("bad line writer size");
        return nullptr;
    }
    switch (type) {
        case FileType::Bmp:
        case FileType::Png:
        case FileType::Jpeg:
        case FileType::Tga:
        case FileType::Tiff:
            break;
        default:
            fail("no line writer for this file type");
            return nullptr;
    }
    // An allocation failure while opening the sink or building the writer becomes a null result
    // with an out-of-memory message instead of an exception.
    try {
        return line_writer_on(open_file_sink(path), type, width, height, bpp, opt);
    } catch (const std::bad_alloc&) {
        fail("out of memory");
        return nullptr;
    }
}

std::unique_ptr<LineWriter> open_line_writer_memory(std::vector<uint8_t>& out, FileType type,
                                                    int width, int height, int bpp,
                                                    const WriteOptions& opt) {
    using namespace detail;
    // No checks come before open_memory_sink here, so every argument is checked by line_writer_on
    // after the memory sink is made.
    try {
        return line_writer_on(open_memory_sink(out), type, width, height, bpp, opt);
    } catch (const std::bad_alloc&) {
        fail("out of memory");
        return nullptr;
    }
}

}  // namespace vel::imaging
