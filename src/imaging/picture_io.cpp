// Picture files: type detection, dispatch to the format codecs, resolution in dots per inch.
#include "imaging/picture_io.h"

#include <strings.h>

#include <atomic>
#include <cstring>

#include "imaging/codec_internal.h"
#include "imaging/metafile.h"

namespace vel::imaging {

using namespace detail;

namespace {

// Name and up to three file extensions for one file type; unused extension slots are null.
struct FormatEntry {
    FileType type;
    const char* name;
    const char* extensions[3];
};

// Only the types listed here have a name or extensions; any other type reads as UNKNOWN.
constexpr FormatEntry kFormats[] = {
    {FileType::Bmp, "BMP", {"bmp", "dib", nullptr}},
    {FileType::Gif, "GIF", {"gif", nullptr, nullptr}},
    {FileType::Jpeg, "JPEG", {"jpg", "jpeg", "jpe"}},
    {FileType::Png, "PNG", {"png", nullptr, nullptr}},
    {FileType::Pcx, "PCX", {"pcx", nullptr, nullptr}},
    {FileType::Tiff, "TIFF", {"tif", "tiff", nullptr}},
    {FileType::Wmf, "WMF", {"wmf", nullptr, nullptr}},
    {FileType::Emf, "EMF", {"emf", nullptr, nullptr}},
    {FileType::Tga, "TGA", {"tga", nullptr, nullptr}},
    {FileType::Psd, "PSD", {"psd", nullptr, nullptr}},
    {FileType::Webp, "WEBP", {"webp", nullptr, nullptr}},
};

using InfoFn = bool (*)(const uint8_t*, size_t, PictureInfo&);
using DecodeFn = bool (*)(const uint8_t*, size_t, Picture&, int, int);

struct CodecEntry {
    FileType type;
    InfoFn info;
    DecodeFn decode;
};

// Types that can be queried and decoded through this table; EMF and WMF are absent, so
// metafile_size handles their size query and read_picture_memory refuses them.
constexpr CodecEntry kCodecs[] = {
    {FileType::Bmp, bmp_info, bmp_decode},    {FileType::Gif, gif_info, gif_decode},
    {FileType::Jpeg, jpeg_info, jpeg_decode}, {FileType::Png, png_info, png_decode},
    {FileType::Pcx, pcx_info, pcx_decode},    {FileType::Tiff, tiff_info, tiff_decode},
    {FileType::Tga, tga_info, tga_decode},    {FileType::Psd, psd_info, psd_decode},
    {FileType::Webp, webp_info, webp_decode},
};

// Linear search; returns null for a type without a codec.
const CodecEntry* codec_for(FileType type) {
    for (const auto& c : kCodecs)
        if (c.type == type) return &c;
    return nullptr;
}

// False when fewer than len bytes are available, so memcmp never reads past the buffer.
bool starts_with(const uint8_t* p, size_t n, const char* magic, size_t len) {
    return n >= len && std::memcmp(p, magic, len) == 0;
}

}  // namespace

const char* file_type_name(FileType type) {
    for (const auto& f : kFormats)
        if (f.type == type) return f.name;
    return "UNKNOWN";
}

FileType file_type_from_extension(const char* extension) {
    if (!extension) return FileType::Unknown;
    // A leading dot is skipped and strcasecmp ignores case, so ".JPG" and "jpg" both match.
    if (*extension == '.') ++extension;
    for (const auto& f : kFormats)
        for (const char* e : f.extensions)
            if (e && strcasecmp(e, extension) == 0) return f.type;
    return FileType::Unknown;
}

FileType detect_file_type_memory(const uint8_t* p, size_t n) {
    // Fewer than four bytes never identify a type.
    if (!p || n < 4) return FileType::Unknown;
    // Fixed byte signatures are tested first; the PCX and TGA checks run only after every other
    // test has failed.
    if (starts_with(p, n, "\x89PNG\r\n\x1a\n", 8)) return FileType::Png;
    if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return FileType::Jpeg;
    if (starts_with(p, n, "GIF87a", 6) || starts_with(p, n, "GIF89a", 6)) return FileType::Gif;
    if (starts_with(p, n, "II*\0", 4) || starts_with(p, n, "MM\0*", 4) ||
        starts_with(p, n, "II+\0", 4) || starts_with(p, n, "MM\0+", 4))
        return FileType::Tiff;
    if (starts_with(p, n, "8BPS", 4)) return FileType::Psd;
    // WEBP needs 16 bytes: the RIFF tag, then "WEBPVP8" at offset 8, with the byte after it left
    // unchecked.
    if (n >= 16 && starts_with(p, n, "RIFF", 4) && std::memcmp(p + 8, "WEBPVP8", 7) == 0)
        return FileType::Webp;
    // BMP is recognised by its two-letter tag when at least 18 bytes are present.
    if (n >= 18 && p[0] == 'B' && p[1] == 'M') return FileType::Bmp;
    // EMF: a first little-endian word of 1 and a specific 32-bit value at offset 40.
    if (n >= 44 && load_le32(p) == 1 && load_le32(p + 40) == 0x464D4520) return FileType::Emf;
    // Two WMF forms are accepted: one with a leading 32-bit marker, and one recognised by three
    // little-endian header words.
    if (load_le32(p) == 0x9AC6CDD7) return FileType::Wmf;
    if (n >= 18 && (load_le16(p) == 1 || load_le16(p) == 2) && load_le16(p + 2) == 9 &&
        (load_le16(p + 4) == 0x0100 || load_le16(p + 4) == 0x0300))
        return FileType::Wmf;
    if (pcx_looks_valid(p, n)) return FileType::Pcx;
    if (tga_looks_valid(p, n)) return FileType::Tga;
    return FileType::Unknown;
}

namespace {

// Header questions look at the first bytes of a file first and read it whole only when
// those do not answer (a TIFF directory at the end, a TGA footer, a long PSD section).
constexpr size_t kHeaderPrefix = 256 * 1024;

// Calls ask on up to kHeaderPrefix bytes. Only when that fails and the file is longer than what
// was read does it read the whole file and ask again, so ask may run twice and must give the same
// kind of answer both times.
template <typename Ask>
bool ask_header(const char* path, Ask ask) {
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    if (!read_file_bytes(path, bytes, kHeaderPrefix, &size)) return false;
    if (ask(bytes)) return true;
    // A file that fit in the prefix is not read a second time.
    if (size <= bytes.size()) return false;
    return read_file_bytes(path, bytes) && ask(bytes);
}

}  // namespace

FileType detect_file_type(const char* path) {
    FileType type = FileType::Unknown;
    // The result of ask_header is not used; type holds the last detection result, or Unknown when
    // reading fails.
    ask_header(path, [&](const std::vector<uint8_t>& b) {
        type = detect_file_type_memory(b.data(), b.size());
        return type != FileType::Unknown;
    });
    return type;
}

// Converts a stored resolution to dots per inch for each format, truncating. Unlisted unit codes,
// types without a case, and results outside the int range give 72. E.g. PNG with unit 1 and 3780
// gives 96.012, which truncates to 96.
int resolution_to_dpi(FileType type, uint32_t r, int32_t unit) {
    const double v = static_cast<double>(r);
    double d = -1.0;
    switch (type) {
        case FileType::Bmp:
            if (unit == 1) d = v * 2.5400000025908;
            if (unit == 2) d = v * 0.025400000025908;
            break;
        case FileType::Jpeg:
            if (unit == 1) d = v;
            if (unit == 2) d = v * 2.5400000025908;
            break;
        case FileType::Png:
            if (unit == 1) d = v * 0.025400000025908;
            break;
        case FileType::Tiff:
        case FileType::Psd:
            if (unit == 2) d = v;
            if (unit == 3) d = v * 2.5400000025908;
            break;
        default:
            break;
    }
    // The d < 0 test also catches the -1 default, which means no conversion applied.
    if (d < 0.0 || d > 2147483647.0) return 72;
    return static_cast<int>(d);
}

// Values within one of a standard density snap to it; anything else, including 72 itself, returns
// 72. E.g. 299 gives 300 and 120 gives 72.
int snap_dpi(int dpi) {
    static constexpr int kStandard[] = {96, 150, 200, 300, 450, 600};
    for (int s : kStandard)
        if (dpi >= s - 1 && dpi <= s + 1) return s;
    return 72;
}

// Builds the stored form of a density: pixels per metre for BMP and PNG (39.37 inches per metre),
// the value itself for JPEG and TIFF; other types keep a default Resolution.
Resolution resolution_for_dpi(FileType type, double dpi) {
    Resolution r;
    switch (type) {
        case FileType::Bmp:
        case FileType::Png:
            r.x = r.y = dpi * 39.3700787;
            r.unit = type == FileType::Bmp ? 0 : 1;
            break;
        case FileType::Jpeg:
            r.x = r.y = dpi;
            r.unit = 1;
            break;
        case FileType::Tiff:
            r.x = r.y = dpi;
            r.unit = 2;
            break;
        default:
            break;
    }
    return r;
}

// Detects the type, then asks the matching codec or the metafile size reader. On failure it resets
// to an empty PictureInfo before filling the outputs, so each non-null pointer is written either
// way.
bool picture_info_memory(const uint8_t* bytes, size_t n, FileType* type, int* w, int* h,
                         Resolution* res) {
    PictureInfo info;
    info.type = detect_file_type_memory(bytes, n);
    bool ok = false;
    if (const CodecEntry* c = codec_for(info.type)) {
        ok = c->info(bytes, n, info);
    } else if (info.type == FileType::Emf || info.type == FileType::Wmf) {
        ok = metafile_size(bytes, n, &info.width, &info.height);
    } else {
        fail("unknown file type");
    }
    if (!ok) info = PictureInfo{};
    if (type) *type = info.type;
    if (w) *w = info.width;
    if (h) *h = info.height;
    if (res) *res = info.res;
    return ok;
}

bool picture_info(const char* path, int* w, int* h, double* xres, double* yres, int* unit) {
    Resolution res;
    // Runs the memory query on the prefix first, and on the whole file when the prefix is not
    // enough.
    const bool ok = ask_header(path, [&](const std::vector<uint8_t>& b) {
        return picture_info_memory(b.data(), b.size(), nullptr, w, h, &res);
    });
    // Covers a file that could not be read at all, where the memory query never ran and nothing
    // was written.
    if (!ok) {
        if (w) *w = 0;
        if (h) *h = 0;
        res = Resolution{};
    }
    if (xres) *xres = res.x;
    if (yres) *yres = res.y;
    if (unit) *unit = res.unit;
    return ok;
}

int file_dpi(const char* path) {
    FileType type = FileType::Unknown;
    Resolution res;
    if (!ask_header(path, [&](const std::vector<uint8_t>& b) {
            return picture_info_memory(b.data(), b.size(), &type, nullptr, nullptr, &res);
        }))
        return 72;
    // Clamps to 0..4294967295 before the cast to uint32_t.
    const double r = res.x < 0.0 ? 0.0 : (res.x > 4294967295.0 ? 4294967295.0 : res.x);
    // The result is always one of the standard densities or 72.
    return snap_dpi(resolution_to_dpi(type, static_cast<uint32_t>(r), res.unit));
}

bool read_picture_memory(const uint8_t* bytes, size_t n, Picture& out, int want_bpp, int max_side) {
    // out is reset first, so every early failure leaves an empty Picture.
    out = Picture{};
    if (!bytes || n == 0) return fail("no file data");
    // Decoding produces only 3- or 4-byte pixels; max_side bounds the decoded size and must be
    // positive.
    if (want_bpp != 3 && want_bpp != 4) return fail("bytes per pixel must be 3 or 4");
    if (max_side <= 0) return fail("bad size limit");
    const FileType type = detect_file_type_memory(bytes, n);
    const CodecEntry* c = codec_for(type);
    if (!c) {
        if (type == FileType::Emf || type == FileType::Wmf)
            return fail("metafiles are drawn, not decoded");
        return fail("unknown file type");
    }
    bool ok = false;
    try {
        // An allocation failure inside a codec becomes a false return with a message instead of an
        // exception.
        ok = c->decode(bytes, n, out, want_bpp, max_side);
    } catch (const std::bad_alloc&) {
        ok = fail("out of memory");
    }
    // Drops any partly decoded picture.
    if (!ok) out = Picture{};
    return ok;
}

bool read_picture(const char* path, Picture& out, int want_bpp, int max_side) {
    out = Picture{};
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(path, bytes)) return false;
    return read_picture_memory(bytes.data(), bytes.size(), out, want_bpp, max_side);
}

bool read_png_rgba16_memory(const uint8_t* bytes, size_t n, std::vector<uint16_t>& out,
                            int* width, int* height, int* depth, int max_side) {
    int w = 0, h = 0, d = 0;
    // A non-positive limit fails before decoding; width, height and depth are written either way
    // and stay 0 unless the decoder sets them.
    const bool ok = max_side > 0 ? png_decode_rgba16(bytes, n, out, &w, &h, &d, max_side)
                                 : fail("bad size limit");
    if (width) *width = w;
    if (height) *height = h;
    if (depth) *depth = d;
    return ok;
}

// Uses the process-wide limit from max_picture_side.
bool read_picture(const char* path, Picture& out, int want_bpp) {
    return read_picture(path, out, want_bpp, max_picture_side());
}

bool read_picture_memory(const uint8_t* bytes, size_t n, Picture& out, int want_bpp) {
    return read_picture_memory(bytes, n, out, want_bpp, max_picture_side());
}

namespace {
// Process-wide decode size limit; relaxed ordering is enough because it is a single value that
// orders no other data.
std::atomic<int> g_max_side{kDefaultMaxSide};
}

void set_max_picture_side(int side) {
    // Zero or a negative value restores the default.
    g_max_side.store(side > 0 ? side : kDefaultMaxSide, std::memory_order_relaxed);
}

int max_picture_side() {
    return g_max_side.load(std::memory_order_relaxed);
}

namespace {

bool operand_ok(const ImageView& img) {
    return img.valid() && (img.bpp == 3 || img.bpp == 4);
}

// Streams the picture row by row; BMP gets its bottom row first, every other type gets its top row
// first.
bool write_with_line_writer(std::unique_ptr<Sink> sink, FileType type, const ImageView& img,
                            const WriteOptions& opt) {
    auto writer = line_writer_on(std::move(sink), type, img.width, img.height, img.bpp, opt);
    if (!writer) return false;
    const bool bottom_up = type == FileType::Bmp;
    for (int i = 0; i < img.height; ++i)
        if (!writer->write_row(img.row(bottom_up ? img.height - 1 - i : i))) return false;
    return writer->finish();
}

bool write_to_sink(std::unique_ptr<Sink> sink, FileType type, const ImageView& img,
                   const WriteOptions& opt) {
    if (!sink) return false;
    switch (type) {
        case FileType::Bmp:
        case FileType::Png:
        case FileType::Jpeg:
        case FileType::Tga:
        case FileType::Tiff:
            return write_with_line_writer(std::move(sink), type, img, opt);
        case FileType::Gif:
            // Whole-picture encoders write into the sink, and commit runs only when encoding
            // succeeded.
            return gif_encode(*sink, img, opt) && sink->commit();
        case FileType::Psd:
            return psd_encode(*sink, img, opt) && sink->commit();
        case FileType::Pcx:
            return pcx_encode(*sink, img, opt) && sink->commit();
        case FileType::Webp:
            return webp_encode(*sink, img, opt) && sink->commit();
        case FileType::Emf:
        // Both metafile types are encoded by write_emf_memory into a buffer, which is then handed
        // to the sink.
        case FileType::Wmf: {
            std::vector<uint8_t> emf;
            return write_emf_memory(emf, img) && sink->write_bytes(emf) && sink->commit();
        }
        default:
            return fail("no writer for this file type");
    }
}

}  // namespace

// The operand check runs before the file sink is opened.
bool write_picture(const char* path, FileType type, const ImageView& img, const WriteOptions& opt) {
    if (!operand_ok(img)) return fail("bad picture operand");
    try {
        return write_to_sink(open_file_sink(path), type, img, opt);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
}

bool write_gif_indexed(const char* path, const uint8_t* indices, ptrdiff_t stride, int width,
                       int height, const uint32_t* palette, int colors, int transparent) {
    try {
        auto sink = open_file_sink(path);
        // A null sink from open_file_sink returns false.
        return sink &&
               gif_encode_indexed(*sink, indices, stride, width, height, palette, colors,
                                  transparent) &&
               sink->commit();
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
}

bool write_picture_memory(std::vector<uint8_t>& out, FileType type, const ImageView& img,
                          const WriteOptions& opt) {
    // out is cleared first and again on failure, so it holds bytes only after a complete write.
    out.clear();
    if (!operand_ok(img)) return fail("bad picture operand");
    bool ok = false;
    try {
        ok = write_to_sink(open_memory_sink(out), type, img, opt);
    } catch (const std::bad_alloc&) {
        ok = fail("out of memory");
    }
    if (!ok) out.clear();
    return ok;
}

}  // namespace vel::imaging
