// TIFF through libtiff, on memory (reading) or on a seekable sink (writing). Messages go
// to per-handle handlers instead of standard error; the size limit is checked before the
// raster is obtained and libtiff's own allocations are bounded.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "imaging/codec_internal.h"
#include "imaging/color_lab.h"

namespace vel::imaging::detail {

namespace {

// The cap is 512 MiB. It is given to libtiff as the largest single allocation and also bounds the
// band and tile buffers in read_samples.
constexpr tmsize_t kMaxLibraryAlloc = tmsize_t{512} << 20;

// Only the first error is kept. The default text lets fail(msg.text) give a message even when the
// library reported nothing.
struct TiffMessage {
    char text[200] = "TIFF: corrupt file";
    bool set = false;
};

// Registered per handle through the open options, with user pointing at the handle's TiffMessage.
// The library text is cut to 159 characters and the whole message to 199.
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

// Warnings are discarded.
int tiff_warning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// A read-only view of the caller's buffer. pos may be moved past size by a seek; reads there
// return 0.
struct MemoryFile {
    const uint8_t* data;
    uint64_t size;
    uint64_t pos;
};

// Reads stop short at the end of the data; a non-positive request reads nothing.
tmsize_t mem_read(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    if (n <= 0 || f->pos >= f->size) return 0;
    const uint64_t got = std::min<uint64_t>(static_cast<uint64_t>(n), f->size - f->pos);
    std::memcpy(buf, f->data + f->pos, got);
    f->pos += got;
    return static_cast<tmsize_t>(got);
}
// The memory handle is only opened for reading, so any write is refused.
tmsize_t mem_write(thandle_t, void*, tmsize_t) {
    return -1;
}
// SEEK_SET uses base 0. Offsets are unsigned, so only wrap-around is rejected; seeking past the
// end is allowed.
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
// Hands libtiff the caller's buffer as a mapping, so it can read without copying. The const_cast
// is needed only because the interface takes a non-const pointer; this handle never writes.
int mem_map(thandle_t h, void** base, toff_t* size) {
    auto* f = static_cast<MemoryFile*>(h);
    *base = const_cast<uint8_t*>(f->data);
    *size = f->size;
    return 1;
}
void mem_unmap(thandle_t, void*, toff_t) {}

// Lets libtiff read back through the sink what it has written.
tmsize_t sink_read(thandle_t h, void* buf, tmsize_t n) {
    return n <= 0 ? 0
                  : static_cast<tmsize_t>(static_cast<Sink*>(h)->read(buf, static_cast<size_t>(n)));
}
tmsize_t sink_write(thandle_t h, void* buf, tmsize_t n) {
    if (n < 0) return -1;
    return static_cast<Sink*>(h)->write(buf, static_cast<size_t>(n)) ? n : -1;
}
// Returns the new position, or -1 when the sink cannot seek there.
toff_t sink_seek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<Sink*>(h);
    const uint64_t base = whence == SEEK_CUR ? s->tell() : (whence == SEEK_END ? s->size() : 0);
    return s->seek(base + off) ? s->tell() : static_cast<toff_t>(-1);
}
toff_t sink_size(thandle_t h) {
    return static_cast<Sink*>(h)->size();
}
// A sink cannot be mapped; returning 0 leaves libtiff on the read and seek callbacks.
int no_map(thandle_t, void**, toff_t*) {
    return 0;
}

// The error handler writes into msg, so msg must outlive the returned handle. Both variants close
// through mem_close, which does nothing, so closing the TIFF never closes the sink or the buffer.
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

// Sides above INT32_MAX are clamped rather than wrapped, so the size checks in tiff_read see them
// as huge. Resolution is recorded only when X is positive. A missing Y copies X, and the unit
// defaults to inch.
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

// The sample layouts read here sample by sample: grey, RGB and CIE L*a*b* pictures of 8 to
// 16 bits, 32-bit integers or 32/64-bit floating point, in one plane or separate planes,
// in strips or tiles, with an optional alpha sample. Every sample is taken to 16 bits
// (v x 65535 / (2^bits - 1) rounded; floating point clamped to 0..1), associated alpha is
// divided out there, and the result is rounded to 8 bits. Anything else (palette, CMYK,
// YCbCr, fewer than 8 bits, unusual orientations) goes through the library's RGBA reader.
struct SampleLayout {
    // The defaults apply only where the TIFFGetFieldDefaulted calls in sample_layout leave a field
    // unset.
    uint16_t photometric = 0, bits = 0, samples = 0, planar = PLANARCONFIG_CONTIG,
             format = SAMPLEFORMAT_UINT;
    int colour = 0;  // colour samples: 1 (grey) or 3 (RGB, Lab)
    int alpha = -1;  // index of the alpha sample, -1 for none
    bool associated = false;
    bool lab() const {
        return photometric == PHOTOMETRIC_CIELAB || photometric == PHOTOMETRIC_ICCLAB;
    }
};

// Returns false for any layout not handled below, which makes tiff_read use read_generic. A
// missing photometric tag also counts as such a layout.
bool sample_layout(TIFF* tif, SampleLayout& s) {
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &s.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &s.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &s.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &s.format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &s.photometric)) return false;
    switch (s.photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            s.colour = 1;
            break;
        case PHOTOMETRIC_RGB:
        case PHOTOMETRIC_CIELAB:
        case PHOTOMETRIC_ICCLAB:
            s.colour = 3;
            break;
        default:
            return false;
    }
    if (orientation != ORIENTATION_TOPLEFT || s.samples < s.colour) return false;
    if (s.planar != PLANARCONFIG_CONTIG && s.planar != PLANARCONFIG_SEPARATE) return false;
    if (s.lab()) {
        // a* and b* are signed in CIELAB whatever the sample format says.
        if (s.bits != 8 && s.bits != 16) return false;
    } else if (s.format == SAMPLEFORMAT_IEEEFP) {
        if (s.bits != 32 && s.bits != 64) return false;
    } else if (s.format == SAMPLEFORMAT_UINT) {
        // Unsigned integers are accepted at 8 to 16 bits, or 32 bits.
        if (s.bits < 8 || (s.bits > 16 && s.bits != 32)) return false;
    } else {
        return false;
    }
    // Only the first extra sample is used, and it is taken to follow the colour samples. Without
    // an EXTRASAMPLES tag, extra samples are ignored and alpha stays -1.
    if (s.samples > s.colour) {
        uint16_t count = 0;
        uint16_t* kinds = nullptr;
        if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count >= 1 && kinds) {
            // An unspecified extra sample is taken as plain (unassociated) alpha.
            s.alpha = s.colour;
            s.associated = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
        }
    }
    return true;
}

// One row's samples of one plane, as stored (16-, 32- and 64-bit samples already in
// machine order: the library swaps them).
class SampleRow {
public:
    // size_ is read only by the packed 9- to 15-bit path, so that the 3-byte window never reads
    // past the row.
    SampleRow(const uint8_t* data, size_t size, int bits) : data_(data), size_(size), bits_(bits) {}

    // The unsigned integer sample `i`.
    uint32_t uint(size_t i) const {
        switch (bits_) {
            case 8:
                return data_[i];
            case 16: {
                uint16_t v;
                std::memcpy(&v, data_ + 2 * i, 2);
                return v;
            }
            case 32: {
                uint32_t v;
                std::memcpy(&v, data_ + 4 * i, 4);
                return v;
            }
            default: {  // 9 to 15 bits, packed from the most significant bit
                // For example, a 12-bit sample with i 1: bit is 12, at is 1, and shift is 24 - 4 -
                // 12 = 8. Shifting the window of bytes 1 to 3 right by 8 and masking 0xFFF gives
                // the low nibble of byte 1 followed by byte 2.
                const size_t bit = i * static_cast<size_t>(bits_);
                const size_t at = bit >> 3;
                uint32_t window = 0;
                for (size_t k = 0; k < 3; ++k)
                    window = (window << 8) | (at + k < size_ ? data_[at + k] : 0);
                const int shift = 24 - static_cast<int>(bit & 7) - bits_;
                return (window >> shift) & ((1u << bits_) - 1);
            }
        }
    }
    // The floating-point sample `i`.
    double real(size_t i) const {
        // Otherwise the sample is 64-bit; sample_layout admits only these two float sizes.
        if (bits_ == 32) {
            float v;
            std::memcpy(&v, data_ + 4 * i, 4);
            return v;
        }
        double v;
        std::memcpy(&v, data_ + 8 * i, 8);
        return v;
    }

private:
    const uint8_t* data_;
    size_t size_;
    int bits_;
};

// Sample `i` of a row as a 16-bit level.
uint32_t level16(const SampleRow& row, size_t i, const SampleLayout& s) {
    // Floats below or at 0, and NaN, give 0. Floats at or above 1 give 65535, and others are
    // rounded.
    if (s.format == SAMPLEFORMAT_IEEEFP) {
        const double v = row.real(i);
        if (!(v > 0.0)) return 0;  // also NaN
        return v >= 1.0 ? 65535u : static_cast<uint32_t>(std::lround(v * 65535.0));
    }
    const uint32_t v = row.uint(i);
    switch (s.bits) {
        case 8:
            // Multiplying by 257 maps 255 exactly to 65535.
            return v * 257u;
        case 16:
            return v;
        case 32:
            // Rounded scaling in 64 bits; 0xFFFFFFFF gives 65535.
            return static_cast<uint32_t>((uint64_t{v} * 65535u + 0x7FFFFFFFu) / 0xFFFFFFFFu);
        default: {
            // For 12 bits, top is 4095: 4095 gives 65535, and 2048 gives (134215680 + 2047) / 4095
            // = 32776. v * 65535 fits in 32 bits for any sample of up to 16 bits.
            const uint32_t top = (1u << s.bits) - 1;
            return (v * 65535u + top / 2) / top;
        }
    }
}

// Rounds to 8 bits: 65535 gives 255 and 32768 gives 128.
uint8_t level_to_8(uint32_t v) {
    return static_cast<uint8_t>((v * 255u + 32767u) / 65535u);
}

// The Lab colour of a pixel: L* from 0 to 100; a* and b* signed (CIELAB) or offset by
// half the range (ICCLAB), in units of one.
void lab_of(const SampleRow* rows, const size_t* index, const SampleLayout& s, uint32_t out[3]) {
    // Sample 0 is L*, and samples 1 and 2 are a* and b*. An 8-bit L* of 255, or a 16-bit L* of
    // 65535, is 100. A 16-bit ICCLAB value of 32768 is 0, and an 8-bit CIELAB byte 0xFF is -1.
    const bool eight = s.bits == 8;
    const double L = rows[0].uint(index[0]) * 100.0 / (eight ? 255.0 : 65535.0);
    double ab[2];
    for (int k = 0; k < 2; ++k) {
        const uint32_t v = rows[k + 1].uint(index[k + 1]);
        if (s.photometric == PHOTOMETRIC_ICCLAB)
            ab[k] = eight ? v - 128.0 : v / 256.0 - 128.0;
        else
            ab[k] = eight ? static_cast<int8_t>(v) : static_cast<int16_t>(v) / 256.0;
    }
    double rgb[3];
    lab_d50_to_srgb(L, ab[0], ab[1], rgb);
    for (int c = 0; c < 3; ++c) out[c] = static_cast<uint32_t>(std::lround(rgb[c] * 65535.0));
}

// Reads the pixels of a picture of a sample layout, a band of rows at a time: one row for
// strips in one plane, a strip's or tile row's height otherwise. Fails with the library's
// message on a damaged or cut file.
bool read_samples(TIFF* tif, const SampleLayout& s, Picture& out, int want_bpp, TiffMessage& msg) {
    // The computed row size must match libtiff's own scanline size, so that the offsets used below
    // agree with how the library lays out the rows.
    const int w = out.width, h = out.height;
    const bool separate = s.planar == PLANARCONFIG_SEPARATE && s.samples > 1;
    const int planes = separate ? s.samples : 1;
    const int per_plane = separate ? 1 : s.samples;
    const uint64_t row_bytes = (static_cast<uint64_t>(w) * per_plane * s.bits + 7) / 8;
    if (static_cast<uint64_t>(TIFFScanlineSize64(tif)) != row_bytes)
        return fail("TIFF: unexpected row layout");
    const bool tiled = TIFFIsTiled(tif);
    uint32_t tile_w = 0, tile_h = 0, strip_rows = 0;
    uint32_t band = 1;
    // Tiles use bands of one tile height, and the tile width must be a multiple of 16.
    // Separate-plane strips use bands of one strip, capped at the picture height. One-plane strips
    // stay at one scanline per band.
    if (tiled) {
        if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tile_w) ||
            !TIFFGetField(tif, TIFFTAG_TILELENGTH, &tile_h) || tile_w == 0 || tile_h == 0 ||
            tile_w % 16 != 0)
            return fail("TIFF: bad tile size");
        band = tile_h;
    } else if (separate) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &strip_rows);
        band = strip_rows == 0 ? 1 : std::min<uint32_t>(strip_rows, static_cast<uint32_t>(h));
    }
    // The buffer holds band rows for each plane, plane after plane; plane_row gives row r of a
    // plane.
    const uint64_t band_bytes = row_bytes * band * planes;
    if (band_bytes > static_cast<uint64_t>(kMaxLibraryAlloc)) return fail("TIFF: strips too large");
    std::vector<uint8_t> buffer(static_cast<size_t>(band_bytes));
    std::vector<uint8_t> tile;
    if (tiled) {
        const uint64_t tile_bytes = static_cast<uint64_t>(TIFFTileSize64(tif));
        if (tile_bytes == 0 || tile_bytes > static_cast<uint64_t>(kMaxLibraryAlloc))
            return fail("TIFF: bad tile size");
        tile.resize(static_cast<size_t>(tile_bytes));
    }
    const uint64_t tile_row = tiled ? static_cast<uint64_t>(TIFFTileRowSize64(tif)) : 0;
    auto plane_row = [&](int plane, uint32_t r) {
        return buffer.data() + (static_cast<size_t>(plane) * band + r) * row_bytes;
    };
    for (uint32_t y0 = 0; y0 < static_cast<uint32_t>(h); y0 += band) {
        const uint32_t rows = std::min<uint32_t>(band, static_cast<uint32_t>(h) - y0);
        for (int plane = 0; plane < planes; ++plane) {
            const auto sample = static_cast<uint16_t>(plane);
            if (tiled) {
                for (uint32_t x0 = 0; x0 < static_cast<uint32_t>(w); x0 += tile_w) {
                    const tmsize_t got =
                        TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x0, y0, 0, sample),
                                            tile.data(), static_cast<tmsize_t>(tile.size()));
                    // A short or failed read fails with the library's first error, or with the
                    // default text.
                    if (got != static_cast<tmsize_t>(tile.size())) return fail(msg.text);
                    // at is the byte offset of this tile column within a picture row. The last
                    // column is cut to the bytes left in the row: with width 100, tiles 64 wide
                    // and 8-bit RGB, row_bytes is 300 and tile_row 192, so the second tile copies
                    // min(192, 108) = 108 bytes.
                    const uint64_t at = static_cast<uint64_t>(x0) * per_plane * s.bits / 8;
                    const size_t n = static_cast<size_t>(std::min(tile_row, row_bytes - at));
                    for (uint32_t r = 0; r < rows; ++r)
                        std::memcpy(plane_row(plane, r) + at, tile.data() + r * tile_row, n);
                }
            } else if (separate) {
                // Each band is exactly one strip of this plane, so the last strip asks only for
                // its remaining rows.
                const tmsize_t want = static_cast<tmsize_t>(rows * row_bytes);
                if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, sample),
                                         plane_row(plane, 0), want) != want)
                    return fail(msg.text);
            } else if (TIFFReadScanline(tif, plane_row(0, 0), y0, 0) < 0) {
                return fail(msg.text);
            }
        }
        for (uint32_t r = 0; r < rows; ++r) {
            SampleRow plane_rows[4] = {
                {nullptr, 0, 8}, {nullptr, 0, 8}, {nullptr, 0, 8}, {nullptr, 0, 8}};
            // At most 4 samples are used: up to 3 colour samples and alpha.
            const int used = s.colour + (s.alpha >= 0 ? 1 : 0);
            // The sample numbers this picture uses: colour samples, then alpha.
            int wanted[4];
            for (int k = 0; k < s.colour; ++k) wanted[k] = k;
            if (s.alpha >= 0) wanted[s.colour] = s.alpha;
            for (int k = 0; k < used; ++k)
                plane_rows[k] = SampleRow(plane_row(separate ? wanted[k] : 0, r),
                                          static_cast<size_t>(row_bytes), s.bits);
            uint8_t* d = out.pixels.data() + (static_cast<size_t>(y0) + r) * w * want_bpp;
            for (int x = 0; x < w; ++x, d += want_bpp) {
                size_t index[4];
                for (int k = 0; k < used; ++k)
                    index[k] = separate ? static_cast<size_t>(x)
                                        : static_cast<size_t>(x) * s.samples + wanted[k];
                uint32_t c[3] = {0, 0, 0};
                if (s.lab()) {
                    lab_of(plane_rows, index, s, c);
                } else {
                    for (int k = 0; k < s.colour; ++k) c[k] = level16(plane_rows[k], index[k], s);
                    // MinIsWhite is inverted after scaling, so 0 becomes white.
                    if (s.photometric == PHOTOMETRIC_MINISWHITE) c[0] = 65535 - c[0];
                    if (s.colour == 1) c[1] = c[2] = c[0];
                }
                uint32_t a = 65535;
                if (s.alpha >= 0) a = level16(plane_rows[s.colour], index[s.colour], s);
                // Associated alpha is divided out, rounded and capped: with a 32768 and v 16384,
                // (1073725440 + 16384) / 32768 = 32768. The intermediate stays below 2^32 for
                // 16-bit levels. Lab colours are left as they are, and zero alpha gives black.
                if (s.associated && !s.lab() && a < 65535)
                    for (uint32_t& v : c)
                        v = a == 0 ? 0 : std::min<uint32_t>(65535, (v * 65535u + a / 2) / a);
                for (int k = 0; k < 3; ++k) d[k] = level_to_8(c[k]);
                if (want_bpp == 4) d[3] = level_to_8(a);
            }
        }
    }
    return true;
}

// With want_bpp 4, out's buffer is used directly. Otherwise a temporary 4-byte picture is
// allocated without a side limit, since tiff_read has already checked the size, and then copied
// down.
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
    // The library premultiplies the colours of RGB with alpha of either kind (and passes
    // associated alpha through as stored): divide it out. Its other layouts keep colours
    // as they are.
    uint16_t count = 0, photometric = 0;
    uint16_t* kinds = nullptr;
    // Applies only to RGB whose first extra sample is alpha of either kind.
    const bool premultiplied =
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_RGB &&
        TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count >= 1 && kinds &&
        (kinds[0] == EXTRASAMPLE_UNASSALPHA || kinds[0] == EXTRASAMPLE_ASSOCALPHA);
    uint8_t* p = rgba.pixels.data();
    const size_t n = static_cast<size_t>(w) * h;
    if (premultiplied) {
        for (size_t i = 0; i < n; ++i, p += 4) {
            const int a = p[3];
            // Alpha 0 and 255 are left unchanged. For example, a 128 and colour 64 give (16320 +
            // 64) / 128 = 128.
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
        // Copies one pixel per call into the 3-byte output.
        for (size_t i = 0; i < n; ++i)
            copy_rgba_row(rgba.pixels.data() + 4 * i, out.pixels.data() + 3 * i, 1, 3);
    }
    return true;
}

// Shared by tiff_info and tiff_decode; a null out reads only the header. On any failure after
// opening, out is reset to an empty picture, and the handle is closed on every path once it is
// open.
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
        // Uncompressed samples must all be in the file.
        uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, samples = 1;
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
        // Only uncompressed data can be held against the file size: scanline bytes times height
        // times planes. Compressed data is bounded instead by the library's allocation cap.
        ok = check_size(info.width, info.height, max_side) &&
             (compression != COMPRESSION_NONE ||
              data_can_hold(n, static_cast<uint64_t>(TIFFScanlineSize64(tif)) *
                                   static_cast<uint64_t>(info.height) * planes)) &&
             allocate_picture(*out, info.width, info.height, want_bpp, max_side);
        if (ok) {
            SampleLayout layout;
            ok = sample_layout(tif, layout) ? read_samples(tif, layout, *out, want_bpp, msg)
                                            : read_generic(tif, *out, want_bpp, msg);
        }
        if (!ok) *out = Picture{};
    }
    TIFFClose(tif);
    return ok;
}

// start opens the handle over the sink and sets every tag; rows then go in order through the
// scanline interface. finish flushes, closes and commits, and the destructor closes a handle left
// open when finish was not reached. Output is always RGBA with unassociated alpha,
// deflate-compressed with the horizontal predictor.
class TiffLineWriter final : public LineWriter {
public:
    // row_ holds 4 samples per pixel, each 2 bytes when sixteen is set.
    TiffLineWriter(std::unique_ptr<Sink> sink, int w, int h, int bpp, bool sixteen)
        : sink_(std::move(sink)),
          width_(w),
          height_(h),
          bpp_(bpp),
          sixteen_(sixteen),
          row_(static_cast<size_t>(w) * 4 * (sixteen ? 2 : 1)) {}
    ~TiffLineWriter() override {
        if (tif_) TIFFClose(tif_);
    }

    bool start(const WriteOptions& opt) {
        tif_ = open_tiff("w", sink_.get(), msg_, false);
        if (!tif_) return fail(msg_.text);
        // Marks the fourth sample as unassociated alpha.
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        bool ok = TIFFSetField(tif_, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width_)) &&
                  TIFFSetField(tif_, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height_)) &&
                  TIFFSetField(tif_, TIFFTAG_BITSPERSAMPLE, sixteen_ ? 16 : 8) &&
                  TIFFSetField(tif_, TIFFTAG_SAMPLESPERPIXEL, 4) &&
                  TIFFSetField(tif_, TIFFTAG_EXTRASAMPLES, 1, extra) &&
                  TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
                  TIFFSetField(tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
                  TIFFSetField(tif_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
                  TIFFSetField(tif_, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
                  TIFFSetField(tif_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
                  TIFFSetField(tif_, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif_, 0));
        if (ok && opt.has_resolution && opt.resolution.x > 0.0 && opt.resolution.y > 0.0) {
            // Unit codes 3 and 1 mean centimetre and none; any other code is written as inch.
            const uint16_t unit = opt.resolution.unit == 3   ? RESUNIT_CENTIMETER
                                  : opt.resolution.unit == 1 ? RESUNIT_NONE
                                                             : RESUNIT_INCH;
            ok = TIFFSetField(tif_, TIFFTAG_XRESOLUTION, static_cast<float>(opt.resolution.x)) &&
                 TIFFSetField(tif_, TIFFTAG_YRESOLUTION, static_cast<float>(opt.resolution.y)) &&
                 TIFFSetField(tif_, TIFFTAG_RESOLUTIONUNIT, unit);
        }
        return ok || fail(msg_.text);
    }

    // Rows must arrive in order, and one past height_ fails the writer. Once failed_ is set, every
    // later row and finish fail.
    bool write_row(const uint8_t* row) override {
        if (!row || failed_ || rows_ >= height_) {
            failed_ = true;
            return fail("TIFF line writer failed");
        }
        const uint8_t* src = row;
        // A 16-bit input row has bpp_ samples of 2 bytes per pixel, in machine order.
        if (sixteen_) {
            // Native 16-bit samples; the library stores them in the file's byte order.
            auto* out = reinterpret_cast<uint16_t*>(row_.data());
            const auto* in = reinterpret_cast<const uint16_t*>(row);
            for (int x = 0; x < width_; ++x) {
                out[4 * x] = in[bpp_ * x];
                out[4 * x + 1] = in[bpp_ * x + 1];
                out[4 * x + 2] = in[bpp_ * x + 2];
                out[4 * x + 3] = bpp_ == 4 ? in[4 * x + 3] : 65535;
            }
            src = row_.data();
        } else if (bpp_ == 3) {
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
        // rows_ is the row number, which the scanline interface needs in increasing order.
        if (TIFFWriteScanline(tif_, const_cast<uint8_t*>(src), static_cast<uint32_t>(rows_), 0) <
            0) {
            failed_ = true;
            return fail(msg_.text);
        }
        ++rows_;
        return true;
    }

    // msg_.set catches errors reported while writing even when the flush succeeds. The sink is
    // committed only after the handle has been closed, so all data has reached it.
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
    bool sixteen_;
    std::vector<uint8_t> row_;
    TIFF* tif_ = nullptr;
    TiffMessage msg_;
    int rows_ = 0;
    bool failed_ = false;
};

}  // namespace

// Header only: no pixels are decoded and no side limit applies.
bool tiff_info(const uint8_t* p, size_t n, PictureInfo& info) {
    return tiff_read(p, n, nullptr, 4, INT32_MAX, &info);
}

bool tiff_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side) {
    return tiff_read(p, n, &out, want_bpp, max_side, nullptr);
}

// The sixteen_bit option selects 16-bit samples. Returns null when opening or setting any tag
// fails.
std::unique_ptr<LineWriter> tiff_line_writer(std::unique_ptr<Sink> sink, int w, int h, int bpp,
                                             const WriteOptions& opt) {
    auto writer = std::make_unique<TiffLineWriter>(std::move(sink), w, h, bpp, opt.sixteen_bit);
    if (!writer->start(opt)) return nullptr;
    return writer;
}

}  // namespace vel::imaging::detail
