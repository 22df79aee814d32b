// PNG through libpng. Errors leave libpng by longjmp; every function that calls into
// libpng sets its jump point itself and keeps no object that needs destruction or that
// it modifies after setjmp in its own frame, so nothing is left indeterminate.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "imaging/codec_internal.h"

namespace vel::imaging::detail {

namespace {

// Carries the input bytes and read position for png_read_memory, and the error text png_fail
// writes for the caller. Writers use it only for message.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
    char message[160];
};

// libpng's error callback writes the message into the record passed as error pointer, then
// longjmps to the jump point set by the function that called into libpng. It never returns.
void png_fail(png_structp png, png_const_charp msg) {
    if (auto* src = static_cast<PngSource*>(png_get_error_ptr(png)))
        std::snprintf(src->message, sizeof src->message, "PNG: %s", msg ? msg : "error");
    png_longjmp(png, 1);
}

// Warnings are ignored.
void png_quiet(png_structp, png_const_charp) {}

// The read callback copies from memory. Asking for more than remains raises a libpng error, which
// unwinds to the jump point.
void png_read_memory(png_structp png, png_bytep out, size_t len) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (len > src->size - src->pos) png_error(png, "truncated file");
    std::memcpy(out, src->data + src->pos, len);
    src->pos += len;
}

// Describes one read. out and info may each be null, for a header-only or a pixel read. A max_side
// of -1 after a failure means the message has already been set.
struct PngReadJob {
    Picture* out;
    int want_bpp;
    int max_side;
    bool header_only;
    PictureInfo* info;
    std::vector<png_bytep> rows;
    uint64_t idat_bytes = 0;  // the image data chunks' total length
};

// The total length of the IDAT chunks of p[0..n), walking the chunk list from the
// signature until IEND or the end of the bytes.
uint64_t idat_length(const uint8_t* p, size_t n) {
    // Each chunk takes 12 bytes plus its data: length, type, CRC. A chunk is examined only when
    // all 12 of those fit.
    uint64_t total = 0;
    for (size_t pos = 8; pos + 12 <= n;) {
        const uint64_t len = load_be32(p + pos);
        // A chunk cut short by the end of the file counts only the bytes present.
        if (std::memcmp(p + pos + 4, "IDAT", 4) == 0) total += std::min<uint64_t>(len, n - pos - 8);
        // Stops at IEND, or at a chunk that claims more data than remains, so pos never goes past
        // n.
        if (std::memcmp(p + pos + 4, "IEND", 4) == 0 || len > n - pos - 12) break;
        pos += 12 + static_cast<size_t>(len);
    }
    return total;
}

// Reads the header, and the pixels unless only the header is wanted. False after a
// libpng error (the message is in the source record) or a size beyond the limit.
bool run_png_read(png_structp png, png_infop info, PngReadJob& job) {
    // Control returns here with a nonzero value when any libpng call below raises an error.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &color, &interlace, nullptr, nullptr);
    // Header fields are filled for info requests even when pixels are also read. The resolution is
    // left untouched when the file has no pHYs chunk.
    if (job.info) {
        job.info->type = FileType::Png;
        job.info->width = static_cast<int>(w);
        job.info->height = static_cast<int>(h);
        png_uint_32 rx = 0, ry = 0;
        int unit = 0;
        if (png_get_pHYs(png, info, &rx, &ry, &unit)) {
            job.info->res.x = rx;
            job.info->res.y = ry;
            // PNG's metre unit is stored as 1; an unknown unit as 0.
            job.info->res.unit = unit == PNG_RESOLUTION_METER ? 1 : 0;
        }
    }
    if (job.header_only) return true;
    // The rows (a filter byte each) come from a deflate stream, which expands by at most
    // 1032 to 1: a file whose image data could never make them is refused before the
    // picture is obtained.
    const uint64_t raw = static_cast<uint64_t>(h) * (png_get_rowbytes(png, info) + 1);
    // Each failure in this chain has already set its message, unlike libpng errors, hence the
    // max_side marker.
    if (!check_size(w, h, job.max_side) ||
        (job.idat_bytes == 0 ? fail("PNG: no image data")
                             : !data_can_hold(job.idat_bytes, raw, true, 1032, 1)) ||
        !allocate_picture(*job.out, w, h, job.want_bpp, job.max_side)) {
        job.max_side = -1;  // tells the caller the failure text is already set
        return false;
    }
    // Transforms turn any input into 8-bit RGB or RGBA: palettes and low bit depths expand, tRNS
    // becomes alpha, and 16-bit samples are scaled to 8 bits.
    png_set_expand(png);
    png_set_scale_16(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    const bool has_alpha =
        (color & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // Alpha is added as opaque 0xFF when four bytes are wanted, or removed when three are.
    if (job.want_bpp == 4 && !has_alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (job.want_bpp == 3 && has_alpha) png_set_strip_alpha(png);
    // Makes png_read_image run every interlace pass, so the rows below receive the full image.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the transforms, each row must be exactly w * want_bpp bytes. Otherwise png_read_image
    // would write past the picture's rows.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * job.want_bpp)
        png_error(png, "unexpected row layout");
    // Row pointers point straight into the picture, so libpng decodes in place.
    job.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        job.rows[y] = job.out->pixels.data() + static_cast<size_t>(y) * w * job.want_bpp;
    png_read_image(png, job.rows.data());
    // Chunks after the image data are checked but not kept.
    png_read_end(png, nullptr);
    return true;
}

// A libpng reader over the bytes of `src`, with our limits: the picture size limit is ours
// (checked before allocation) and ancillary chunks are bounded. False, with the message
// recorded, when libpng cannot make one.
bool open_png_reader(PngSource& src, png_structp* png, png_infop* info) {
    *png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, png_fail, png_quiet);
    if (!*png) return fail("out of memory");
    *info = png_create_info_struct(*png);
    if (!*info) {
        png_destroy_read_struct(png, nullptr, nullptr);
        return fail("out of memory");
    }
    png_set_read_fn(*png, &src, png_read_memory);
    // Both dimension limits are set to 0x7fffffff, so libpng does not impose its own; check_size
    // applies max_side later.
    png_set_user_limits(*png, 0x7fffffffU, 0x7fffffffU);
    // Any single ancillary chunk is limited to 8 MiB, and at most 1000 ancillary chunks are
    // stored.
    png_set_chunk_malloc_max(*png, 8u << 20);
    png_set_chunk_cache_max(*png, 1000);
    return true;
}

bool png_read(const uint8_t* p, size_t n, PngReadJob& job) {
    if (n < 8 || png_sig_cmp(p, 0, 8) != 0) return fail("not a PNG file");
    // The default message remains only if libpng fails without passing through png_fail.
    PngSource src{p, n, 0, "PNG: corrupt file"};
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!open_png_reader(src, &png, &info)) return false;
    // The IDAT total is computed only when pixels are wanted; header-only reads leave it 0 and
    // never test it.
    if (!job.header_only) job.idat_bytes = idat_length(p, n);
    const bool ok = run_png_read(png, info, job);
    // The libpng structures are freed on both success and failure, after the jump point's function
    // has returned.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        // A failed read leaves an empty picture rather than a partly decoded one.
        if (job.out) *job.out = Picture{};
        return job.max_side < 0 ? false : fail(src.message);
    }
    return true;
}

// Write callback. A sink failure raises a libpng error, which returns through whichever of begin,
// put_row or end set the current jump point.
void png_write_sink(png_structp png, png_bytep data, size_t len) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (!sink->write(data, len)) png_error(png, "cannot write");
}

void png_flush_sink(png_structp) {}

// Writes a PNG one row at a time. start must succeed first, then exactly h rows are given to
// write_row, then finish. A failed row makes every later call fail.
class PngLineWriter final : public LineWriter {
public:
    PngLineWriter(std::unique_ptr<Sink> sink, int w, int h, int bpp, bool sixteen)
        : sink_(std::move(sink)), width_(w), height_(h), bpp_(bpp), sixteen_(sixteen) {}
    // Also frees structures left by a failed start; info_ may be null there.
    ~PngLineWriter() override {
        if (png_) png_destroy_write_struct(&png_, &info_);
    }

    bool start(const WriteOptions& opt) {
        // msg_ serves as the error pointer, so png_fail records libpng's message in msg_.message.
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &msg_, png_fail, png_quiet);
        if (!png_) return fail("out of memory");
        info_ = png_create_info_struct(png_);
        if (!info_) return fail("out of memory");
        if (!begin(opt)) return fail(msg_.message);
        return true;
    }

    bool write_row(const uint8_t* row) override {
        // A null row, an earlier failure, or a row past the last one fails and stops the writer.
        if (!row || failed_ || rows_ >= height_) return mark_failed();
        if (!put_row(row)) return mark_failed(msg_.message);
        ++rows_;
        return true;
    }

    bool finish() override {
        // finish succeeds only after exactly height rows. The output is committed to the sink only
        // after libpng has written its end.
        if (failed_ || rows_ != height_) return fail("PNG rows missing");
        if (!end()) return fail(msg_.message);
        return sink_->commit() || fail("cannot complete PNG file");
    }

private:
    bool mark_failed(const char* why = "PNG line writer failed") {
        failed_ = true;
        return fail(why);
    }
    bool begin(const WriteOptions& opt) {
        // Every libpng call in begin runs under this jump point, including errors raised from
        // png_write_sink during png_write_info.
        if (setjmp(png_jmpbuf(png_))) return false;
        png_set_write_fn(png_, sink_.get(), png_write_sink, png_flush_sink);
        png_set_IHDR(png_, info_, static_cast<png_uint_32>(width_),
                     static_cast<png_uint_32>(height_), sixteen_ ? 16 : 8,
                     bpp_ == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // A negative level selects 6, and levels above 9 are lowered to 9.
        png_set_compression_level(png_, opt.png_compression < 0
                                            ? 6
                                            : (opt.png_compression > 9 ? 9 : opt.png_compression));
        // Values 0 to 4 pick a single filter; any other value leaves libpng's default choice.
        if (opt.png_filter >= 0 && opt.png_filter <= 4) {
            static constexpr int kFilters[5] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP,
                                                PNG_FILTER_AVG, PNG_FILTER_PAETH};
            png_set_filter(png_, PNG_FILTER_TYPE_BASE, kFilters[opt.png_filter]);
        }
        // Strategy values 0 to 3 go to zlib unchanged; others leave the default.
        if (opt.png_strategy >= 0 && opt.png_strategy <= 3)
            png_set_compression_strategy(png_, opt.png_strategy);
        // Unit 1 is written as pixels per metre, and any other unit as unknown.
        if (opt.has_resolution && opt.resolution.x > 0.0 && opt.resolution.y > 0.0) {
            png_set_pHYs(png_, info_, to_u32(opt.resolution.x), to_u32(opt.resolution.y),
                         opt.resolution.unit == 1 ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
        }
        png_write_info(png_, info_);
        // 16-bit rows arrive in the machine's order; PNG stores them big-endian.
        if (sixteen_ && !big_endian()) png_set_swap(png_);
        return true;
    }
    bool put_row(const uint8_t* row) {
        // Each call into libpng sets its own jump point, because the jump buffer from begin is
        // stale once begin has returned.
        if (setjmp(png_jmpbuf(png_))) return false;
        png_write_row(png_, row);
        return true;
    }
    bool end() {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_write_end(png_, info_);
        return true;
    }
    static bool big_endian() {
        const uint16_t probe = 1;
        // True when the low byte of a uint16_t 1 is stored second.
        return *reinterpret_cast<const uint8_t*>(&probe) == 0;
    }
    static png_uint_32 to_u32(double v) {
        // Values at or above 2^31 - 1 are clamped there. Callers pass only positive values.
        return v >= 2147483647.0 ? 0x7fffffffU : static_cast<png_uint_32>(v);
    }

    std::unique_ptr<Sink> sink_;
    int width_, height_, bpp_;
    bool sixteen_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    PngSource msg_{nullptr, 0, 0, "PNG: write failed"};
    int rows_ = 0;
    bool failed_ = false;
};

}  // namespace

bool png_info(const uint8_t* p, size_t n, PictureInfo& info) {
    // Header only, with no size limit and no picture; want_bpp is not used.
    PngReadJob job{nullptr, 4, INT32_MAX, true, &info, {}};
    return png_read(p, n, job);
}

namespace {

// Target of a 16-bit read. text_set records that a failure message is already set.
struct Png16Job {
    std::vector<uint16_t>* out;
    int* width;
    int* height;
    int* depth;
    int max_side;
    uint64_t idat_bytes;
    std::vector<png_bytep> rows;
    bool text_set = false;
};

bool run_png16_read(png_structp png, png_infop info, Png16Job& job) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &color, &interlace, nullptr, nullptr);
    const uint64_t raw = static_cast<uint64_t>(h) * (png_get_rowbytes(png, info) + 1);
    if (!check_size(w, h, job.max_side) ||
        (job.idat_bytes == 0 ? fail("PNG: no image data")
                             : !data_can_hold(job.idat_bytes, raw, true, 1032, 1))) {
        job.text_set = true;
        return false;
    }
    png_set_expand(png);
    // Samples below 16 bits are widened to 16, so every output sample is 16-bit whatever the
    // file's depth.
    if (depth < 16) png_set_expand_16(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    const bool has_alpha =
        (color & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // Images without alpha get an opaque 0xFFFF fourth channel, so every pixel is four samples.
    if (!has_alpha) png_set_filler(png, 0xFFFF, PNG_FILLER_AFTER);
    {
        const uint16_t probe = 1;
        // libpng delivers 16-bit samples big-endian; on a little-endian machine they are swapped
        // so the uint16_t values read correctly.
        if (*reinterpret_cast<const uint8_t*>(&probe) == 1) png_set_swap(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Four channels of two bytes each: for example w = 100 must give 800 bytes per row.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 8)
        png_error(png, "unexpected row layout");
    // The buffer is sized from the checked dimensions; running out of memory throws
    // std::bad_alloc, which png_decode_rgba16 catches.
    job.out->assign(static_cast<size_t>(w) * h * 4, 0);
    job.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        job.rows[y] = reinterpret_cast<png_bytep>(job.out->data() + static_cast<size_t>(y) * w * 4);
    png_read_image(png, job.rows.data());
    png_read_end(png, nullptr);
    *job.width = static_cast<int>(w);
    *job.height = static_cast<int>(h);
    *job.depth = depth;
    return true;
}

}  // namespace

bool png_decode_rgba16(const uint8_t* p, size_t n, std::vector<uint16_t>& out, int* width,
                       int* height, int* depth, int max_side) {
    // Outputs are cleared first, so every failure path leaves them empty or zero.
    out.clear();
    *width = *height = *depth = 0;
    if (!p || n < 8 || png_sig_cmp(p, 0, 8) != 0) return fail("not a PNG file");
    PngSource src{p, n, 0, "PNG: corrupt file"};
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!open_png_reader(src, &png, &info)) return false;
    Png16Job job{&out, width, height, depth, max_side, idat_length(p, n), {}};
    bool ok = false;
    try {
        ok = run_png16_read(png, info, job);
    } catch (const std::bad_alloc&) {
        ok = false;
        // fail returns false, so text_set is set only by the check above; the message itself is
        // recorded.
        job.text_set = fail("out of memory");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        out.clear();
        *width = *height = 0;
        return job.text_set ? false : fail(src.message);
    }
    return true;
}

// Decodes to 8-bit pixels of want_bpp bytes through the same path as png_info.
bool png_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side) {
    PngReadJob job{&out, want_bpp, max_side, false, nullptr, {}};
    return png_read(p, n, job);
}

std::unique_ptr<LineWriter> png_line_writer(std::unique_ptr<Sink> sink, int w, int h, int bpp,
                                            const WriteOptions& opt) {
    // Refuses widths where w * 4 would exceed the int range.
    if (w > 0x7fffffff / 4) {
        fail("picture too wide");
        return nullptr;
    }
    auto writer = std::make_unique<PngLineWriter>(std::move(sink), w, h, bpp, opt.sixteen_bit);
    // On failure the writer is destroyed here, which frees any libpng structures start created.
    if (!writer->start(opt)) return nullptr;
    return writer;
}

}  // namespace vel::imaging::detail
