// JPEG through libjpeg(-turbo). Fatal errors leave the library by longjmp to a jump point
// set in a function that keeps nothing needing destruction in its own frame. A file that
// ends early is an error here (the library alone would pad it with grey); a progressive
// file is limited in its number of scans so that a hostile one cannot spin for minutes.
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstring>

#include "imaging/codec_internal.h"

namespace vel::imaging::detail {

namespace {

// A progressive file may read this many scans; jpeg_progress aborts when input_scan_number passes
// it, so scan 1000 is still decoded and scan 1001 fails.
constexpr int kMaxScans = 1000;

// pub comes first so that cinfo->err, which points at pub, can be cast back to JpegError. jump is
// where fatal errors land, and message holds the failure text with its "JPEG: " prefix.
struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 8];
};

// Installed as error_exit. It formats the library's message, stores it with the prefix and
// longjmps to whichever setjmp is active (run_jpeg_read, begin, put_row or end). It never returns.
void jpeg_fail(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    std::snprintf(err->message, sizeof err->message, "JPEG: %s", text);
    longjmp(err->jump, 1);
}

// Replaces the default printer, so trace messages (level 0 and up) and tolerated warnings are
// dropped silently.
void jpeg_message(j_common_ptr cinfo, int level) {
    // Running out of data is fatal; other corrupt-data warnings are tolerated as the
    // library repairs them.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpeg_fail(cinfo);
}

// The library calls this periodically while decoding. The compressor shares the hook type, so only
// decompressors are checked.
void jpeg_progress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > kMaxScans) {
            auto* err = reinterpret_cast<JpegError*>(cinfo->err);
            std::snprintf(err->message, sizeof err->message, "JPEG: too many scans");
            longjmp(err->jump, 1);
        }
    }
}

// The default text keeps message a terminated string before any failure writes its own.
void init_error(JpegError& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = jpeg_fail;
    err.pub.emit_message = jpeg_message;
    std::snprintf(err.message, sizeof err.message, "JPEG: corrupt file");
}

// One job serves both entry points: a non-null info stops after the header, and out receives the
// decoded pixels otherwise. cmyk_row lives here rather than in run_jpeg_read's frame, because a
// longjmp out of that frame would skip its destructor.
struct JpegReadJob {
    const uint8_t* data;
    size_t size;
    Picture* out;
    int want_bpp;
    int max_side;
    PictureInfo* info;
    bool size_failed = false;
    jpeg_progress_mgr* progress = nullptr;
    std::vector<uint8_t> cmyk_row;
};

// Rounded product scaled back to 0..255, e.g. 200 x 128: (25600 + 127) / 255 = 100.
uint8_t mul255(int a, int b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

// Holds the setjmp, so its own frame keeps only plain values. Every library error, including those
// raised by ERREXIT below, returns false here.
bool run_jpeg_read(jpeg_decompress_struct& cinfo, JpegError& err, JpegReadJob& job) {
    if (setjmp(err.jump)) return false;
    jpeg_create_decompress(&cinfo);
    cinfo.progress = job.progress;
    jpeg_mem_src(&cinfo, job.data, static_cast<unsigned long>(job.size));
    jpeg_read_header(&cinfo, TRUE);
    if (job.info) {
        job.info->type = FileType::Jpeg;
        job.info->width = static_cast<int>(cinfo.image_width);
        job.info->height = static_cast<int>(cinfo.image_height);
        // Density unit 0 gives only an aspect ratio, so the resolution is reported only for units
        // 1 and 2.
        if (cinfo.saw_JFIF_marker && cinfo.density_unit != 0) {
            job.info->res.x = cinfo.X_density;
            job.info->res.y = cinfo.Y_density;
            job.info->res.unit = cinfo.density_unit;
        }
        return true;
    }
    // Allocation happens before decompression starts, so a refused size never reaches the pixel
    // decoder. allocate_picture has already recorded the failure text.
    if (!allocate_picture(*job.out, cinfo.image_width, cinfo.image_height, job.want_bpp,
                          job.max_side)) {
        job.size_failed = true;
        return false;
    }
    // CMYK and YCCK come out as raw CMYK and are converted below. Every other colour space is
    // converted by the library straight into the wanted layout.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk) {
        cinfo.out_color_space = JCS_CMYK;
    } else {
        cinfo.out_color_space = job.want_bpp == 4 ? JCS_EXT_RGBA : JCS_EXT_RGB;
    }
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    const int w = static_cast<int>(cinfo.output_width);
    // No scaling is requested, so output_width equals the width the picture was allocated with.
    if (cmyk) job.cmyk_row.resize(static_cast<size_t>(w) * 4);
    // With an Adobe marker the stored values already mean 255 = no ink. Otherwise they are
    // inverted first. Example: C = 0, K = 0 without the marker become 255 and 255, giving white.
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        const size_t y = cinfo.output_scanline;
        uint8_t* dst = job.out->pixels.data() + y * static_cast<size_t>(w) * job.want_bpp;
        JSAMPROW row = cmyk ? job.cmyk_row.data() : dst;
        // Fewer than one row means the input ran dry. ERREXIT leaves through jpeg_fail.
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) ERREXIT(&cinfo, JERR_INPUT_EOF);
        if (!cmyk) continue;
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = job.cmyk_row.data() + 4 * x;
            int c = s[0], m = s[1], yy = s[2], k = s[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                yy = 255 - yy;
                k = 255 - k;
            }
            uint8_t* d = dst + static_cast<size_t>(x) * job.want_bpp;
            d[0] = mul255(c, k);
            d[1] = mul255(m, k);
            d[2] = mul255(yy, k);
            if (job.want_bpp == 4) d[3] = 255;
        }
    }
    // This can still fail, for instance on a truncated trailer, through the same jump.
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool jpeg_read(JpegReadJob& job) {
    // The SOI bytes are checked before the library is involved, so a non-JPEG fails with its own
    // text.
    if (job.size < 3 || job.data[0] != 0xFF || job.data[1] != 0xD8) return fail("not a JPEG file");
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegError err;
    init_error(err);
    cinfo.err = &err.pub;
    // The progress manager lives in this frame because the library keeps a pointer to it for the
    // whole decode.
    jpeg_progress_mgr progress{};
    progress.progress_monitor = jpeg_progress;
    job.progress = &progress;
    const bool ok = run_jpeg_read(cinfo, err, job);
    // Runs on both the success and the failure path, outside the frame the longjmp unwound.
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        if (job.out) *job.out = Picture{};
        // A size failure already set its text; any other failure reports the library's message.
        return job.size_failed ? false : fail(err.message);
    }
    return true;
}

// Destination manager writing through a Sink in 64 KiB blocks.
struct JpegSinkDest {
    // pub must be first so that cinfo->dest can be cast back to JpegSinkDest.
    jpeg_destination_mgr pub;
    Sink* sink;
    std::vector<uint8_t> buffer;
};

void dest_init(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<JpegSinkDest*>(cinfo->dest);
    d->pub.next_output_byte = d->buffer.data();
    d->pub.free_in_buffer = d->buffer.size();
}

// The library calls this when the buffer is full. The whole buffer is written regardless of
// free_in_buffer, and TRUE tells the library to continue.
boolean dest_empty(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<JpegSinkDest*>(cinfo->dest);
    if (!d->sink->write(d->buffer.data(), d->buffer.size())) ERREXIT(cinfo, JERR_FILE_WRITE);
    d->pub.next_output_byte = d->buffer.data();
    d->pub.free_in_buffer = d->buffer.size();
    return TRUE;
}

// Only the used part is flushed: with 1000 bytes free, 64536 bytes are written.
void dest_term(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<JpegSinkDest*>(cinfo->dest);
    const size_t used = d->buffer.size() - d->pub.free_in_buffer;
    if (used && !d->sink->write(d->buffer.data(), used)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Calls go in the order start (from jpeg_line_writer), write_row exactly height times, then
// finish. Each libjpeg call runs inside its own setjmp method.
class JpegLineWriter final : public LineWriter {
public:
    JpegLineWriter(std::unique_ptr<Sink> sink, int w, int h, int bpp)
        : sink_(std::move(sink)), width_(w), height_(h), bpp_(bpp) {
        std::memset(&cinfo_, 0, sizeof cinfo_);
        init_error(err_);
        cinfo_.err = &err_.pub;
        dest_.sink = sink_.get();
        dest_.buffer.resize(1 << 16);
        dest_.pub.init_destination = dest_init;
        dest_.pub.empty_output_buffer = dest_empty;
        dest_.pub.term_destination = dest_term;
    }
    // created_ ensures that only a compressor actually created is destroyed.
    ~JpegLineWriter() override {
        if (created_) jpeg_destroy_compress(&cinfo_);
    }

    bool start(const WriteOptions& opt) { return begin(opt) || fail(err_.message); }

    bool write_row(const uint8_t* row) override {
        // Once a row fails, every later row and finish are refused. Rows beyond height are refused
        // too.
        if (!row || failed_ || rows_ >= height_) {
            failed_ = true;
            return fail("JPEG line writer failed");
        }
        if (!put_row(row)) {
            failed_ = true;
            return fail(err_.message);
        }
        ++rows_;
        return true;
    }

    bool finish() override {
        // The sink is committed only after a successful finish_compress. A sink dropped
        // uncommitted removes its file.
        if (failed_ || rows_ != height_) return fail("JPEG rows missing");
        if (!end()) return fail(err_.message);
        return sink_->commit() || fail("cannot complete JPEG file");
    }

private:
    bool begin(const WriteOptions& opt) {
        if (setjmp(err_.jump)) return false;
        jpeg_create_compress(&cinfo_);
        // created_ is set right after creation, so a longjmp from any later step still leads the
        // destructor to destroy the compressor.
        created_ = true;
        cinfo_.dest = &dest_.pub;
        cinfo_.image_width = static_cast<JDIMENSION>(width_);
        cinfo_.image_height = static_cast<JDIMENSION>(height_);
        cinfo_.input_components = bpp_;
        // The fourth byte of 4-bpp rows is ignored. The colour space must be set before
        // jpeg_set_defaults, which depends on it.
        cinfo_.in_color_space = bpp_ == 4 ? JCS_EXT_RGBX : JCS_RGB;
        jpeg_set_defaults(&cinfo_);
        // Quality is clamped to 1..100, e.g. 0 becomes 1 and 150 becomes 100.
        const int q = opt.jpeg_quality < 1 ? 1 : (opt.jpeg_quality > 100 ? 100 : opt.jpeg_quality);
        jpeg_set_quality(&cinfo_, q, TRUE);
        cinfo_.dct_method = opt.jpeg_dct == 1   ? JDCT_IFAST
                            : opt.jpeg_dct == 2 ? JDCT_FLOAT
                                                : JDCT_ISLOW;
        // A factor of 1 on every component keeps full colour resolution.
        if (opt.jpeg_no_subsampling) {
            for (int c = 0; c < cinfo_.num_components; ++c) {
                cinfo_.comp_info[c].h_samp_factor = 1;
                cinfo_.comp_info[c].v_samp_factor = 1;
            }
        }
        cinfo_.write_JFIF_header = TRUE;
        if (opt.has_resolution && (opt.resolution.unit == 1 || opt.resolution.unit == 2)) {
            cinfo_.density_unit = static_cast<UINT8>(opt.resolution.unit);
            cinfo_.X_density = to_u16(opt.resolution.x);
            cinfo_.Y_density = to_u16(opt.resolution.y);
        }
        jpeg_start_compress(&cinfo_, TRUE);
        return true;
    }
    bool put_row(const uint8_t* row) {
        if (setjmp(err_.jump)) return false;
        JSAMPROW r = const_cast<JSAMPROW>(row);
        jpeg_write_scanlines(&cinfo_, &r, 1);
        return true;
    }
    bool end() {
        if (setjmp(err_.jump)) return false;
        jpeg_finish_compress(&cinfo_);
        return true;
    }
    // NaN and values below 1 become 1. Other values are truncated and capped: 72.9 becomes 72, and
    // 70000 becomes 65535.
    static UINT16 to_u16(double v) {
        if (!(v >= 1.0)) return 1;
        return v >= 65535.0 ? 65535 : static_cast<UINT16>(v);
    }

    std::unique_ptr<Sink> sink_;
    int width_, height_, bpp_;
    jpeg_compress_struct cinfo_;
    JpegError err_;
    JpegSinkDest dest_;
    bool created_ = false;
    int rows_ = 0;
    bool failed_ = false;
};

}  // namespace

bool jpeg_info(const uint8_t* p, size_t n, PictureInfo& info) {
    // The header path returns before allocation, so want_bpp and max_side are not used.
    JpegReadJob job{p, n, nullptr, 3, INT32_MAX, &info, false, nullptr, {}};
    return jpeg_read(job);
}

bool jpeg_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side) {
    JpegReadJob job{p, n, &out, want_bpp, max_side, nullptr, false, nullptr, {}};
    return jpeg_read(job);
}

std::unique_ptr<LineWriter> jpeg_line_writer(std::unique_ptr<Sink> sink, int w, int h, int bpp,
                                             const WriteOptions& opt) {
    // The library's own dimension limit is checked before any writer is built.
    if (w > JPEG_MAX_DIMENSION || h > JPEG_MAX_DIMENSION) {
        fail("picture too large for JPEG");
        return nullptr;
    }
    auto writer = std::make_unique<JpegLineWriter>(std::move(sink), w, h, bpp);
    if (!writer->start(opt)) return nullptr;
    return writer;
}

}  // namespace vel::imaging::detail
