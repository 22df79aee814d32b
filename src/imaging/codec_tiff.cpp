// TIFF through libtiff, on memory (reading) or on a seekable sink (writing). Messages go
// to per-handle handlers instead of standard error; the size limit is checked before the
// raster is obtained and libtiff's own allocations are bounded.
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "imaging/codec_internal.h"

namespace vel::imaging::detail {

namespace {

constexpr tmsize_t kMaxLibraryAlloc = tmsize_t{512} << 20;

struct TiffMessage {
    char text[200] = "TIFF: corrupt file";
    bool set = false;
};

int tiff_error(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* m = static_cast<TiffMessage*>(user);
    if (m && !m->set) {
        char body[160];
        std::vsnprintf(body, sizeof body, fmt, ap);
        std::snprintf(m->text, sizeof m->text, "TIFF: %s%s%s", module ? module : "",
                      module ? ": " : "", body);
        m->set = true;
    }
    return 1;
}

int tiff_warning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct MemoryFile {
    const uint8_t* data;
    uint64_t size;
    uint64_t pos;
};

tmsize_t mem_read(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    if (n <= 0 || f->pos >= f->size) return 0;
    const uint64_t got = std::min<uint64_t>(static_cast<uint64_t>(n), f->size - f->pos);
    std::memcpy(buf, f->data + f->pos, got);
    f->pos += got;
    return static_cast<tmsize_t>(got);
}
tmsize_t mem_write(thandle_t, void*, tmsize_t) {
    return -1;
}
toff_t mem_seek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    uint64_t base = whence == SEEK_CUR ? f->pos : (whence == SEEK_END ? f->size : 0);
    const uint64_t target = base + off;
    if (target < base) return static_cast<toff_t>(-1);
    f->pos = target;
    return f->pos;
}
int mem_close(thandle_t) {
    return 0;
}
toff_t mem_size(thandle_t h) {
    return static_cast<MemoryFile*>(h)->size;
}
int mem_map(thandle_t h, void** base, toff_t* size) {
    auto* f = static_cast<MemoryFile*>(h);
    *base = const_cast<uint8_t*>(f->data);
    *size = f->size;
    return 1;
}
void mem_unmap(thandle_t, void*, toff_t) {}

tmsize_t sink_read(thandle_t h, void* buf, tmsize_t n) {
    return n <= 0 ? 0
                  : static_cast<tmsize_t>(static_cast<Sink*>(h)->read(buf, static_cast<size_t>(n)));
}
tmsize_t sink_write(thandle_t h, void* buf, tmsize_t n) {
    if (n < 0) return -1;
    return static_cast<Sink*>(h)->write(buf, static_cast<size_t>(n)) ? n : -1;
}
toff_t sink_seek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<Sink*>(h);
    const uint64_t base = whence == SEEK_CUR ? s->tell() : (whence == SEEK_END ? s->size() : 0);
    return s->seek(base + off) ? s->tell() : static_cast<toff_t>(-1);
}
toff_t sink_size(thandle_t h) {
    return static_cast<Sink*>(h)->size();
}
int no_map(thandle_t, void**, toff_t*) {
    return 0;
}

TIFF* open_tiff(const char* mode, thandle_t handle, TiffMessage& msg, bool memory) {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxLibraryAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(opts, tiff_error, &msg);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, tiff_warning, nullptr);
    TIFF* tif = memory ? TIFFClientOpenExt("memory", mode, handle, mem_read, mem_write, mem_seek,
                                           mem_close, mem_size, mem_map, mem_unmap, opts)
                       : TIFFClientOpenExt("sink", mode, handle, sink_read, sink_write, sink_seek,
                                           mem_close, sink_size, no_map, mem_unmap, opts);
    TIFFOpenOptionsFree(opts);
    return tif;
}

bool read_header(TIFF* tif, PictureInfo& info) {
    uint32_t w = 0, h = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h))
        return fail("TIFF: no picture size");
    info.type = FileType::Tiff;
    info.width = w > 0x7fffffffU ? 0x7fffffff : static_cast<int>(w);
    info.height = h > 0x7fffffffU ? 0x7fffffff : static_cast<int>(h);
    float xr = 0.f, yr = 0.f;
    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr) && xr > 0.f) {
        if (!TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr)) yr = xr;
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        info.res.x = xr;
        info.res.y = yr;
        info.res.unit = unit;
    }
    return true;
}

// 8-bit contiguous RGB or RGBA strips in the usual orientation: read rows as stored,
// which keeps unassociated alpha exact (the generic path premultiplies it).
bool read_plain_rgb(TIFF* tif, Picture& out, int want_bpp, TiffMessage& msg) {
    uint16_t samples = 0, bits = 0, photometric = 0, planar = PLANARCONFIG_CONTIG,
             orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    if (TIFFIsTiled(tif) || bits != 8 || planar != PLANARCONFIG_CONTIG ||
        photometric != PHOTOMETRIC_RGB || (samples != 3 && samples != 4) ||
        orientation != ORIENTATION_TOPLEFT)
        return false;
    if (samples == 4) {
        uint16_t count = 0;
        uint16_t* kinds = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count != 1 ||
            kinds[0] == EXTRASAMPLE_ASSOCALPHA)
            return false;
    }
    const tmsize_t line = TIFFScanlineSize(tif);
    if (line != static_cast<tmsize_t>(out.width) * samples) return false;
    std::vector<uint8_t> row(static_cast<size_t>(line));
    for (int y = 0; y < out.height; ++y) {
        if (TIFFReadScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) {
            fail(msg.text);
            out = Picture{};
            return true;  // handled (failed): do not fall back
        }
        uint8_t* d = out.pixels.data() + static_cast<size_t>(y) * out.width * want_bpp;
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* s = row.data() + static_cast<size_t>(x) * samples;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            if (want_bpp == 4) d[3] = samples == 4 ? s[3] : 255;
            d += want_bpp;
        }
    }
    return true;
}

bool read_generic(TIFF* tif, Picture& out, int want_bpp, TiffMessage& msg) {
    const int w = out.width, h = out.height;
    Picture rgba;
    if (want_bpp == 4) {
        rgba = std::move(out);
    } else if (!allocate_picture(rgba, w, h, 4, INT32_MAX)) {
        return false;
    }
    // The raster's 32-bit words hold R in the low byte: on a little-endian machine the
    // bytes lie R, G, B, A.
    if (!TIFFReadRGBAImageOriented(tif, static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                                   reinterpret_cast<uint32_t*>(rgba.pixels.data()),
                                   ORIENTATION_TOPLEFT, 1))
        return fail(msg.text);
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    const bool unassociated = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) &&
                              count >= 1 && kinds[0] == EXTRASAMPLE_UNASSALPHA;
    uint8_t* p = rgba.pixels.data();
    const size_t n = static_cast<size_t>(w) * h;
    if (unassociated) {  // the library premultiplied it: undo that
        for (size_t i = 0; i < n; ++i, p += 4) {
            const int a = p[3];
            if (a == 0 || a == 255) continue;
            for (int c = 0; c < 3; ++c) {
                const int v = (p[c] * 255 + a / 2) / a;
                p[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
            }
        }
    }
    if (want_bpp == 4) {
        out = std::move(rgba);
    } else {
        for (size_t i = 0; i < n; ++i)
            copy_rgba_row(rgba.pixels.data() + 4 * i, out.pixels.data() + 3 * i, 1, 3);
    }
    return true;
}

bool tiff_read(const uint8_t* p, size_t n, Picture* out, int want_bpp, int max_side,
               PictureInfo* info_out) {
    if (n < 8) return fail("not a TIFF file");
    MemoryFile file{p, n, 0};
    TiffMessage msg;
    TIFF* tif = open_tiff("r", &file, msg, true);
    if (!tif) return fail(msg.text);
    PictureInfo info;
    bool ok = read_header(tif, info);
    if (ok && info_out) *info_out = info;
    if (ok && out) {
        ok = allocate_picture(*out, info.width, info.height, want_bpp, max_side);
        if (ok) {
            if (!read_plain_rgb(tif, *out, want_bpp, msg))
                ok = read_generic(tif, *out, want_bpp, msg);
            else
                ok = !out->empty();
        }
        if (!ok) *out = Picture{};
    }
    TIFFClose(tif);
    return ok;
}

class TiffLineWriter final : public LineWriter {
public:
    TiffLineWriter(std::unique_ptr<Sink> sink, int w, int h, int bpp)
        : sink_(std::move(sink)),
          width_(w),
          height_(h),
          bpp_(bpp),
          row_(static_cast<size_t>(w) * 4) {}
    ~TiffLineWriter() override {
        if (tif_) TIFFClose(tif_);
    }

    bool start(const WriteOptions& opt) {
        tif_ = open_tiff("w", sink_.get(), msg_, false);
        if (!tif_) return fail(msg_.text);
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        bool ok = TIFFSetField(tif_, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width_)) &&
                  TIFFSetField(tif_, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height_)) &&
                  TIFFSetField(tif_, TIFFTAG_BITSPERSAMPLE, 8) &&
                  TIFFSetField(tif_, TIFFTAG_SAMPLESPERPIXEL, 4) &&
                  TIFFSetField(tif_, TIFFTAG_EXTRASAMPLES, 1, extra) &&
                  TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
                  TIFFSetField(tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
                  TIFFSetField(tif_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
                  TIFFSetField(tif_, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
                  TIFFSetField(tif_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
                  TIFFSetField(tif_, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif_, 0));
        if (ok && opt.has_resolution && opt.resolution.x > 0.0 && opt.resolution.y > 0.0) {
            const uint16_t unit = opt.resolution.unit == 3   ? RESUNIT_CENTIMETER
                                  : opt.resolution.unit == 1 ? RESUNIT_NONE
                                                             : RESUNIT_INCH;
            ok = TIFFSetField(tif_, TIFFTAG_XRESOLUTION, static_cast<float>(opt.resolution.x)) &&
                 TIFFSetField(tif_, TIFFTAG_YRESOLUTION, static_cast<float>(opt.resolution.y)) &&
                 TIFFSetField(tif_, TIFFTAG_RESOLUTIONUNIT, unit);
        }
        return ok || fail(msg_.text);
    }

    bool write_row(const uint8_t* row) override {
        if (!row || failed_ || rows_ >= height_) {
            failed_ = true;
            return fail("TIFF line writer failed");
        }
        const uint8_t* src = row;
        if (bpp_ == 3) {
            for (int x = 0; x < width_; ++x) {
                row_[4 * x] = row[3 * x];
                row_[4 * x + 1] = row[3 * x + 1];
                row_[4 * x + 2] = row[3 * x + 2];
                row_[4 * x + 3] = 255;
            }
            src = row_.data();
        } else {
            std::memcpy(row_.data(), row, row_.size());  // the codec may alter its input
            src = row_.data();
        }
        if (TIFFWriteScanline(tif_, const_cast<uint8_t*>(src), static_cast<uint32_t>(rows_), 0) <
            0) {
            failed_ = true;
            return fail(msg_.text);
        }
        ++rows_;
        return true;
    }

    bool finish() override {
        if (failed_ || rows_ != height_) return fail("TIFF rows missing");
        const bool flushed = TIFFFlush(tif_) == 1;
        TIFFClose(tif_);
        tif_ = nullptr;
        if (!flushed || msg_.set) return fail(msg_.text);
        return sink_->commit() || fail("cannot complete TIFF file");
    }

private:
    std::unique_ptr<Sink> sink_;
    int width_, height_, bpp_;
    std::vector<uint8_t> row_;
    TIFF* tif_ = nullptr;
    TiffMessage msg_;
    int rows_ = 0;
    bool failed_ = false;
};

}  // namespace

bool tiff_info(const uint8_t* p, size_t n, PictureInfo& info) {
    return tiff_read(p, n, nullptr, 4, INT32_MAX, &info);
}

bool tiff_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side) {
    return tiff_read(p, n, &out, want_bpp, max_side, nullptr);
}

std::unique_ptr<LineWriter> tiff_line_writer(std::unique_ptr<Sink> sink, int w, int h, int bpp,
                                             const WriteOptions& opt) {
    auto writer = std::make_unique<TiffLineWriter>(std::move(sink), w, h, bpp);
    if (!writer->start(opt)) return nullptr;
    return writer;
}

}  // namespace vel::imaging::detail
