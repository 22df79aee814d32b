// BMP files: a 14-byte file header in front of a DIB (dib.cpp decodes the bitmap). The
// writer makes 24-bit bottom-up files, one row at a time.
#include <cstring>

#include "imaging/codec_internal.h"

namespace vel::imaging::detail {

namespace {

constexpr size_t kFileHeader = 14;

bool read_bmp_header(const uint8_t* p, size_t n, DibHeader& h, size_t& bits_pos, int max_side) {
    // Room for a 12-byte DIB header after the file header is required before any header field is
    // read.
    if (n < kFileHeader + 12 || p[0] != 'B' || p[1] != 'M') return fail("not a BMP file");
    if (!parse_dib_header(p, n, kFileHeader, h, max_side)) return false;
    bits_pos = load_le32(p + 10);
    // Some writers leave the offset zero; the pixels then follow the palette.
    if (bits_pos == 0) bits_pos = h.end_pos;
    // Only the offset is checked here; bmp_decode checks that enough pixel data follows it.
    if (bits_pos >= n) return fail("truncated BMP file");
    return true;
}

class BmpLineWriter final : public LineWriter {
public:
    // row_ holds one output row padded to a multiple of four bytes: width 5 gives 15 bytes, stored
    // in 16, and the padding stays zero because write_row fills only the first 3 x width bytes.
    BmpLineWriter(std::unique_ptr<Sink> sink, int w, int h, int bpp)
        : sink_(std::move(sink)),
          width_(w),
          height_(h),
          bpp_(bpp),
          row_(((static_cast<size_t>(w) * 3 + 3) / 4) * 4, 0) {}

    bool start(const WriteOptions& opt) {
        // The file size field is 32 bits, so padded rows times height plus the 54 header bytes (14
        // file, 40 info) must fit in it.
        const uint64_t image = static_cast<uint64_t>(row_.size()) * static_cast<uint64_t>(height_);
        if (image + 54 > 0xFFFFFFFFull) return fail("picture too large for BMP");
        int32_t ppm_x = 0;
        int32_t ppm_y = 0;
        if (opt.has_resolution) {
            // Pixels per metre (a unit of 1 means per centimetre).
            const double scale = opt.resolution.unit == 1 ? 100.0 : 1.0;
            ppm_x = clamp_ppm(opt.resolution.x * scale);
            ppm_y = clamp_ppm(opt.resolution.y * scale);
        }
        std::vector<uint8_t> h;
        h.reserve(54);
        h.push_back('B');
        h.push_back('M');
        put_le32(h, static_cast<uint32_t>(image + 54));
        put_le32(h, 0);
        put_le32(h, 54);
        put_le32(h, 40);
        put_le32(h, static_cast<uint32_t>(width_));
        // A positive height marks the rows bottom-up, so the first row passed to write_row is the
        // picture's bottom row.
        put_le32(h, static_cast<uint32_t>(height_));
        put_le16(h, 1);
        put_le16(h, 24);
        put_le32(h, 0);
        put_le32(h, static_cast<uint32_t>(image));
        put_le32(h, static_cast<uint32_t>(ppm_x));
        put_le32(h, static_cast<uint32_t>(ppm_y));
        put_le32(h, 0);
        put_le32(h, 0);
        return sink_->write_bytes(h) || fail("cannot write BMP header");
    }

    bool write_row(const uint8_t* row) override {
        // A null row, a row past the height or any row after a failure marks the writer failed, so
        // finish refuses to commit.
        if (!row || failed_ || rows_ >= height_) return failed_ = true, false;
        for (int x = 0; x < width_; ++x) {
            const uint8_t* s = row + static_cast<ptrdiff_t>(x) * bpp_;
            // BMP stores blue, green, red; for 4-byte pixels the fourth byte is dropped.
            row_[3 * x] = s[2];
            row_[3 * x + 1] = s[1];
            row_[3 * x + 2] = s[0];
        }
        if (!sink_->write(row_.data(), row_.size()))
            return failed_ = true, fail("cannot write BMP row");
        ++rows_;
        return true;
    }

    bool finish() override {
        // Without commit the sink is destroyed uncommitted along with the writer; a file sink then
        // deletes its temporary file.
        if (failed_ || rows_ != height_) return fail("BMP rows missing");
        return sink_->commit() || fail("cannot complete BMP file");
    }

private:
    static int32_t clamp_ppm(double v) {
        // NaN and values of zero or less give 0, and fractions are cut: 72.5 per centimetre
        // becomes 7250 per metre.
        if (!(v > 0.0)) return 0;
        return v >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(v);
    }
    std::unique_ptr<Sink> sink_;
    int width_, height_, bpp_;
    std::vector<uint8_t> row_;
    int rows_ = 0;
    bool failed_ = false;
};

}  // namespace

bool bmp_info(const uint8_t* p, size_t n, PictureInfo& info) {
    DibHeader h;
    size_t bits_pos = 0;
    // INT32_MAX lifts the side limit passed to parse_dib_header, since only the headers are read
    // here.
    if (!read_bmp_header(p, n, h, bits_pos, INT32_MAX)) return false;
    info.type = FileType::Bmp;
    info.width = h.width;
    info.height = h.height;
    if (h.x_ppm > 0) {
        info.res.x = h.x_ppm;
        info.res.y = h.y_ppm;
        info.res.unit = 2;  // pixels per metre
    }
    return true;
}

bool bmp_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side) {
    DibHeader h;
    size_t bits_pos = 0;
    if (!read_bmp_header(p, n, h, bits_pos, max_side)) return false;
    // Uncompressed rows are padded to four bytes and all present. Run-length bitmaps may end
    // early (the rest is background), so only their end marker is required.
    const bool rle = h.compression == 1 || h.compression == 2;
    // Each row is padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, which take 3
    // words, 12 bytes.
    const uint64_t stride =
        (static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.bits) + 31) / 32 * 4;
    // This length check comes before allocation, so a short file cannot make the decoder obtain
    // memory for a picture it cannot fill.
    if (!data_can_hold(n - bits_pos, rle ? 2 : stride * static_cast<uint64_t>(h.height)))
        return false;
    if (!allocate_picture(out, h.width, h.height, want_bpp, max_side)) return false;
    return decode_dib_pixels(p, n, bits_pos, h, out.view());
}

std::unique_ptr<LineWriter> bmp_line_writer(std::unique_ptr<Sink> sink, int w, int h, int bpp,
                                            const WriteOptions& opt) {
    auto writer = std::make_unique<BmpLineWriter>(std::move(sink), w, h, bpp);
    // The header is written here; on failure the writer and its sink are dropped and nullptr is
    // returned.
    if (!writer->start(opt)) return nullptr;
    return writer;
}

}  // namespace vel::imaging::detail
