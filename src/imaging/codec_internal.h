// Shared plumbing of the picture codecs: bounds-checked byte reading, byte sinks (file or
// memory, seekable for the formats that patch their headers), the failure text and the
// size checks every decoder makes before it allocates. Not part of the imaging interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "imaging/line_writer.h"
#include "imaging/picture_io.h"

namespace vel::imaging::detail {

// Records why the current call fails and returns false, so decoders can `return fail(..)`.
bool fail(const char* why);
bool fail_str(const std::string& why);

// Little- and big-endian reads from a bounded buffer. Reading past the end yields zeros
// and clears ok(); callers test ok() once after a group of reads.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t size() const { return size_; }
    size_t pos() const { return pos_; }
    size_t remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
    bool ok() const { return ok_; }
    const uint8_t* data() const { return data_; }
    const uint8_t* here() const { return data_ + pos_; }

    bool seek(size_t p) {
        if (p > size_) return ok_ = false;
        pos_ = p;
        return true;
    }
    bool skip(size_t n) {
        if (n > remaining()) {
            pos_ = size_;
            return ok_ = false;
        }
        pos_ += n;
        return true;
    }
    bool has(size_t n) const { return n <= remaining(); }

    uint8_t u8() {
        if (!has(1)) return bad();
        return data_[pos_++];
    }
    uint16_t le16() {
        if (!has(2)) return bad();
        const uint8_t* p = data_ + pos_;
        pos_ += 2;
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint32_t le32() {
        if (!has(4)) return bad();
        const uint8_t* p = data_ + pos_;
        pos_ += 4;
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    uint16_t be16() {
        if (!has(2)) return bad();
        const uint8_t* p = data_ + pos_;
        pos_ += 2;
        return static_cast<uint16_t>((p[0] << 8) | p[1]);
    }
    uint32_t be32() {
        if (!has(4)) return bad();
        const uint8_t* p = data_ + pos_;
        pos_ += 4;
        return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
               (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
    }
    bool bytes(uint8_t* dst, size_t n) {
        if (!has(n)) return ok_ = false;
        for (size_t i = 0; i < n; ++i) dst[i] = data_[pos_ + i];
        pos_ += n;
        return true;
    }

private:
    uint8_t bad() {
        pos_ = size_;
        ok_ = false;
        return 0;
    }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

inline uint16_t load_le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t load_le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint32_t load_be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// Little-/big-endian appends for building headers.
inline void put_le16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void put_le32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
inline void put_be16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}
inline void put_be32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 3; i >= 0; --i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// Where encoded bytes go. Seek and read are needed by TIFF only.
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool write(const void* data, size_t n) = 0;
    virtual bool seek(uint64_t pos) = 0;
    virtual uint64_t tell() const = 0;
    virtual uint64_t size() const = 0;
    virtual size_t read(void* data, size_t n) = 0;
    // Flushes and reports whether everything written reached its place. A file sink
    // that is dropped without a successful commit() removes its file.
    virtual bool commit() = 0;
    bool write_bytes(const std::vector<uint8_t>& v) { return write(v.data(), v.size()); }
};

// A sink into a file at `path`; null when the file cannot be created.
std::unique_ptr<Sink> open_file_sink(const char* path);
// A sink appending to `out` (which is cleared first).
std::unique_ptr<Sink> open_memory_sink(std::vector<uint8_t>& out);

// Reads a whole file (at most 2 GiB), or with `limit` only its first `limit` bytes;
// `*file_size` (optional) receives the whole file's size. False when it cannot be read.
bool read_file_bytes(const char* path, std::vector<uint8_t>& out, size_t limit = SIZE_MAX,
                     uint64_t* file_size = nullptr);

// Checks a declared size against the limit and obtains width x height x bpp zeroed bytes.
// False (with the failure text) when the size is not positive, exceeds max_side or the
// memory cannot be had.
bool check_size(int64_t width, int64_t height, int max_side);
bool allocate_picture(Picture& out, int64_t width, int64_t height, int bpp, int max_side);
// The largest pixel block allocate_picture has obtained on this thread since the last
// reset: lets tests see that a refused file never got its declared picture.
uint64_t largest_picture_allocation();
void reset_largest_picture_allocation();

// Whether `available` bytes can hold `pixel_bytes` bytes of pixels: stored as they are
// (`run_length` false) or run-length coded with runs of at most `longest_run` bytes, each
// taking at least `run_cost` bytes. Fails with the failure text when they cannot.
bool data_can_hold(uint64_t available, uint64_t pixel_bytes, bool run_length = false,
                   uint64_t longest_run = 1, uint64_t run_cost = 1);

// Row-copy helpers from R, G, B, A sources to the wanted layout.
void copy_rgba_row(const uint8_t* rgba, uint8_t* dst, int width, int want_bpp);

// Header facts of one file.
struct PictureInfo {
    FileType type = FileType::Unknown;
    int width = 0;
    int height = 0;
    Resolution res;
};

// A parsed bitmap info header (core, info or later versions) of a DIB or BMP file.
struct DibHeader {
    int width = 0;
    int height = 0;  // positive
    bool top_down = false;
    int bits = 0;
    uint32_t compression = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // R, G, B, A for 16/32-bit pixels
    int x_ppm = 0;                     // pixels per metre, 0 when unknown
    int y_ppm = 0;
    size_t palette_pos = 0;  // absolute offset of the palette
    int palette_count = 0;
    int palette_entry = 4;  // 3 for core headers
    size_t end_pos = 0;     // first byte after header, masks and palette
};

// Parses the info header at `pos` of p[0..n). Checks the size against max_side.
bool parse_dib_header(const uint8_t* p, size_t n, size_t pos, DibHeader& h, int max_side);
// Decodes the pixels starting at `bits_pos` into dst (3 or 4 bpp, h.width x h.height).
bool decode_dib_pixels(const uint8_t* p, size_t n, size_t bits_pos, const DibHeader& h,
                       const ImageView& dst);

// Per-format entry points. Decoders take the whole file in memory; `want_bpp` is 3 or 4.
bool bmp_info(const uint8_t* p, size_t n, PictureInfo& info);
bool bmp_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side);
bool png_info(const uint8_t* p, size_t n, PictureInfo& info);
bool png_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side);
// A PNG of any colour type and depth as RGBA with 16-bit channels (native order, samples
// below 16 bits widened by x 257 as libpng does, alpha 65535 where the file has none).
// `*depth` receives the file's bit depth.
bool png_decode_rgba16(const uint8_t* p, size_t n, std::vector<uint16_t>& out, int* width,
                       int* height, int* depth, int max_side);
bool webp_info(const uint8_t* p, size_t n, PictureInfo& info);
bool webp_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side);
bool webp_encode(Sink& sink, const ImageView& img, const WriteOptions& opt);
bool jpeg_info(const uint8_t* p, size_t n, PictureInfo& info);
bool jpeg_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side);
bool tiff_info(const uint8_t* p, size_t n, PictureInfo& info);
bool tiff_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side);
bool gif_info(const uint8_t* p, size_t n, PictureInfo& info);
bool gif_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side);
bool psd_info(const uint8_t* p, size_t n, PictureInfo& info);
bool psd_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side);
bool tga_info(const uint8_t* p, size_t n, PictureInfo& info);
bool tga_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side);
bool pcx_info(const uint8_t* p, size_t n, PictureInfo& info);
bool pcx_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side);

// Plausibility checks used by type detection for formats without a strong magic number.
bool tga_looks_valid(const uint8_t* p, size_t n);
bool pcx_looks_valid(const uint8_t* p, size_t n);

// Whole-file encoders for the formats without a line writer.
bool gif_encode(Sink& sink, const ImageView& img, const WriteOptions& opt);
bool gif_encode_indexed(Sink& sink, const uint8_t* indices, ptrdiff_t stride, int width, int height,
                        const uint32_t* palette, int colors, int transparent);
bool psd_encode(Sink& sink, const ImageView& img, const WriteOptions& opt);
bool pcx_encode(Sink& sink, const ImageView& img, const WriteOptions& opt);

// Line writers on a sink (the sink is committed by finish()).
std::unique_ptr<LineWriter> bmp_line_writer(std::unique_ptr<Sink> sink, int w, int h, int bpp,
                                            const WriteOptions& opt);
std::unique_ptr<LineWriter> png_line_writer(std::unique_ptr<Sink> sink, int w, int h, int bpp,
                                            const WriteOptions& opt);
std::unique_ptr<LineWriter> jpeg_line_writer(std::unique_ptr<Sink> sink, int w, int h, int bpp,
                                             const WriteOptions& opt);
std::unique_ptr<LineWriter> tga_line_writer(std::unique_ptr<Sink> sink, int w, int h, int bpp,
                                            const WriteOptions& opt);
std::unique_ptr<LineWriter> tiff_line_writer(std::unique_ptr<Sink> sink, int w, int h, int bpp,
                                             const WriteOptions& opt);

// Opens the line writer of `type` on `sink`; null for types without one.
std::unique_ptr<LineWriter> line_writer_on(std::unique_ptr<Sink> sink, FileType type, int w, int h,
                                           int bpp, const WriteOptions& opt);

}  // namespace vel::imaging::detail
