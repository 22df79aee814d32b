// Metafiles: the enhanced-metafile writer of a raster picture, and a reader that draws
// the bitmap records of enhanced and Windows metafiles onto a background.
#include "imaging/metafile.h"

#include <cmath>
#include <cstring>
#include <new>

#include "imaging/codec_internal.h"
#include "imaging/dib.h"

namespace vel::imaging {

using namespace detail;

namespace {

// Record types compared with each record's first word; the four blit types yield a Blit, and the
// end-of-file type stops the walk.
constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmrEof = 14;
constexpr uint32_t kEmrBitBlt = 76;
constexpr uint32_t kEmrStretchBlt = 77;
constexpr uint32_t kEmrSetDiBitsToDevice = 80;
constexpr uint32_t kEmrStretchDiBits = 81;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
// First word of a placeable Windows metafile, whose 22-byte header comes before the standard one.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// Upper bound of 2^20 on the records either parser visits; records past it are ignored and parsing
// still succeeds.
constexpr size_t kMaxRecords = 1u << 20;

// Logical rectangle that maps onto the whole output picture.
struct Space {
    double left = 0, top = 0, width = 1, height = 1;
};

// One bitmap drawn into a destination rectangle (logical units).
struct Blit {
    double dx, dy, dw, dh;  // destination
    double sx, sy, sw, sh;  // source, in bitmap pixels
    const uint8_t* dib;     // info header, palette, then (maybe elsewhere) bits
    size_t dib_len;
    size_t bits_offset;  // from dib
};

// Decodes the bitmap into a fresh RGB picture, then gives every output pixel whose centre lies in
// the destination its nearest source pixel; false, drawing nothing, when parsing, allocating or
// decoding fails.
bool draw_blit(const Blit& b, const Space& space, const ImageView& out, int max_side) {
    DibHeader h;
    if (!parse_dib_header(b.dib, b.dib_len, 0, h, max_side)) return false;
    Picture bmp;
    if (!allocate_picture(bmp, h.width, h.height, 3, max_side)) return false;
    if (!decode_dib_pixels(b.dib, b.dib_len, b.bits_offset, h, bmp.view())) return false;
    // Output pixels per logical unit: with space width 200 and output width 100, sx is 0.5, so
    // logical x 40 (left 0) maps to output x 20.
    const double sx = out.width / space.width, sy = out.height / space.height;
    // Output pixels whose centres fall inside the destination rectangle.
    const double x0 = (std::min(b.dx, b.dx + b.dw) - space.left) * sx;
    const double x1 = (std::max(b.dx, b.dx + b.dw) - space.left) * sx;
    const double y0 = (std::min(b.dy, b.dy + b.dh) - space.top) * sy;
    const double y1 = (std::max(b.dy, b.dy + b.dh) - space.top) * sy;
    // Ceil of edge minus 0.5 finds the first pixel whose centre is at or past the edge: x0 2.3 and
    // x1 5.5 give pixels 2 to 4.
    const int ox0 = std::max(0, static_cast<int>(std::ceil(x0 - 0.5)));
    const int ox1 = std::min(out.width, static_cast<int>(std::ceil(x1 - 0.5)));
    const int oy0 = std::max(0, static_cast<int>(std::ceil(y0 - 0.5)));
    const int oy1 = std::min(out.height, static_cast<int>(std::ceil(y1 - 0.5)));
    // A zero-size destination draws nothing but still succeeds; the check also keeps the divisions
    // by dw and dh below from dividing by zero.
    if (b.dw == 0 || b.dh == 0) return true;
    for (int oy = oy0; oy < oy1; ++oy) {
        const double ly = (oy + 0.5) / sy + space.top;
        const double fy = (ly - b.dy) / b.dh;  // 0..1 across the destination
        // The fraction fy from dy toward dy + dh picks source row sy + fy x sh, rounded down; a
        // negative dh runs it backwards and flips the bitmap.
        const int by = static_cast<int>(std::floor(b.sy + fy * b.sh));
        if (by < 0 || by >= bmp.height) continue;
        uint8_t* row = out.row(oy);
        for (int ox = ox0; ox < ox1; ++ox) {
            const double lx = (ox + 0.5) / sx + space.left;
            const double fx = (lx - b.dx) / b.dw;
            const int bx = static_cast<int>(std::floor(b.sx + fx * b.sw));
            if (bx < 0 || bx >= bmp.width) continue;
            const uint8_t* s = bmp.pixels.data() + (static_cast<size_t>(by) * bmp.width + bx) * 3;
            std::memcpy(row + static_cast<size_t>(ox) * 3, s, 3);
        }
    }
    return true;
}

struct Parsed {
    Space space;
    // Natural size: the bounds for an enhanced metafile, the placeable box at 96 dots per inch, or
    // the window extent for a plain Windows metafile.
    int width = 0;  // natural size in pixels
    int height = 0;
    std::vector<Blit> blits;
};

// A DIB given as offsets inside a record: the header at off_bmi, the bits at off_bits.
bool record_dib(const uint8_t* rec, size_t rec_len, uint32_t off_bmi, uint32_t cb_bmi,
                uint32_t off_bits, uint32_t cb_bits, Blit& b) {
    // The header must start past the 8-byte type and size, hold at least 12 bytes, fit the record
    // with the bits, and precede the bits, so the differences below cannot wrap.
    if (off_bmi < 8 || cb_bmi < 12 || off_bmi > rec_len || cb_bmi > rec_len - off_bmi ||
        off_bits > rec_len || cb_bits > rec_len - off_bits || off_bits < off_bmi)
        return false;
    b.dib = rec + off_bmi;
    // off_bmi 80, cb_bmi 40, off_bits 120 and cb_bits 3000 give dib_len 3040 and bits_offset 40;
    // dib_len is never below cb_bmi.
    b.dib_len = std::max<size_t>(static_cast<size_t>(off_bits - off_bmi) + cb_bits, cb_bmi);
    b.bits_offset = off_bits - off_bmi;
    return true;
}

bool parse_emf(const uint8_t* p, size_t n, Parsed& out) {
    if (n < 88 || load_le32(p) != kEmrHeader || load_le32(p + 40) != kEmfSignature)
        return fail("not an enhanced metafile");
    const int32_t l = static_cast<int32_t>(load_le32(p + 8)),
                  t = static_cast<int32_t>(load_le32(p + 12));
    const int32_t r = static_cast<int32_t>(load_le32(p + 16)),
                  b = static_cast<int32_t>(load_le32(p + 20));
    // Bounds are inclusive, so left 0 and right 99 give width 100; 64-bit arithmetic keeps extreme
    // bounds from overflowing before the check.
    const int64_t w = static_cast<int64_t>(r) - l + 1, h = static_cast<int64_t>(b) - t + 1;
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return fail("empty metafile bounds");
    out.space = {double(l), double(t), double(w), double(h)};
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    size_t pos = 0;
    // The walk starts at the header record itself and stops at end-of-file, when fewer than 8
    // bytes remain, or at kMaxRecords; any of these is success.
    for (size_t count = 0; pos + 8 <= n && count < kMaxRecords; ++count) {
        const uint32_t type = load_le32(p + pos);
        const uint32_t size = load_le32(p + pos + 4);
        // A bad size fails the whole parse, since no later record could be located.
        if (size < 8 || (size & 3) || size > n - pos) return fail("corrupt metafile record");
        const uint8_t* rec = p + pos;
        auto i32 = [&](size_t at) {
            return static_cast<double>(static_cast<int32_t>(load_le32(rec + at)));
        };
        auto u32 = [&](size_t at) { return load_le32(rec + at); };
        Blit blit{};
        bool is_blit = false;
        // Destination origin at 24, source rectangle at 32 to 44, bitmap offsets and sizes at 48
        // to 60, destination size at 72, as write_emf_memory writes them.
        if (type == kEmrStretchDiBits && size >= 80) {
            blit = {i32(24), i32(28), i32(72), i32(76), i32(32), i32(36),
                    i32(40), i32(44), nullptr, 0,       0};
            is_blit = record_dib(rec, size, u32(48), u32(52), u32(56), u32(60), blit);
        } else if (type == kEmrSetDiBitsToDevice && size >= 76) {
            // Source width and height at 40 and 44 also serve as the destination size, so this
            // record draws unstretched.
            blit = {i32(24), i32(28), i32(40), i32(44), i32(32), i32(36),
                    i32(40), i32(44), nullptr, 0,       0};
            is_blit = record_dib(rec, size, u32(48), u32(52), u32(56), u32(60), blit);
        } else if ((type == kEmrBitBlt && size >= 100) || (type == kEmrStretchBlt && size >= 108)) {
            const bool stretch = type == kEmrStretchBlt;
            // Destination rectangle at 24 to 36, source origin at 44; a plain BitBlt reuses the
            // destination size as source size.
            blit = {i32(24),
                    i32(28),
                    i32(32),
                    i32(36),
                    i32(44),
                    i32(48),
                    stretch ? i32(100) : i32(32),
                    stretch ? i32(104) : i32(36),
                    nullptr,
                    0,
                    0};
            // A record whose bitmap header size at 88 is zero carries no bitmap and is skipped.
            is_blit =
                u32(88) > 0 && record_dib(rec, size, u32(84), u32(88), u32(92), u32(96), blit);
        }
        if (is_blit) out.blits.push_back(blit);
        pos += size;
        if (type == kEmrEof) break;
    }
    return true;
}

bool parse_wmf(const uint8_t* p, size_t n, Parsed& out) {
    size_t pos = 0;
    bool placeable = false;
    // A 16-bit bounding box at bytes 6 to 13 and units per inch at 14 set the logical space and,
    // scaled to 96 dots per inch, the natural size.
    if (n >= 22 && load_le32(p) == kPlaceableKey) {
        placeable = true;
        const int16_t l = static_cast<int16_t>(load_le16(p + 6)),
                      t = static_cast<int16_t>(load_le16(p + 8));
        const int16_t r = static_cast<int16_t>(load_le16(p + 10)),
                      b = static_cast<int16_t>(load_le16(p + 12));
        const int inch = load_le16(p + 14);
        if (r <= l || b <= t || inch == 0) return fail("bad metafile bounds");
        out.space = {double(l), double(t), double(r - l), double(b - t)};
        // With 1440 units per inch, a box 2880 units wide gives 2880 x 96 / 1440 = 192 pixels.
        out.width = static_cast<int>(std::lround((r - l) * 96.0 / inch));
        out.height = static_cast<int>(std::lround((b - t) * 96.0 / inch));
        pos = 22;
    }
    // The standard header is 18 bytes, and its 16-bit word at byte 2 must be 9.
    if (n < pos + 18 || load_le16(p + pos + 2) != 9) return fail("not a Windows metafile");
    pos += 18;
    bool have_ext = false;
    double org_x = 0, org_y = 0;
    for (size_t count = 0; pos + 6 <= n && count < kMaxRecords; ++count) {
        // Sizes count 16-bit words, so a stored 3 means 6 bytes, the smallest record accepted.
        const uint64_t size = static_cast<uint64_t>(load_le32(p + pos)) * 2;
        const uint16_t fn = load_le16(p + pos + 4);
        if (size < 6 || size > n - pos) return fail("corrupt metafile record");
        const uint8_t* rec = p + pos;
        auto s16 = [&](size_t at) {
            return static_cast<double>(static_cast<int16_t>(load_le16(rec + at)));
        };
        if (fn == 0x0000) break;
        if (fn == 0x020B && size >= 10) {  // window origin: y, x
            org_y = s16(6);
            org_x = s16(8);
            // The origin is kept for a later extent and moves the space at once only when an
            // extent was already seen or no placeable box set the space.
            if (have_ext || !placeable) out.space.left = org_x, out.space.top = org_y;
        } else if (fn == 0x020C && size >= 10) {  // window extent: y, x
            const double ey = s16(6), ex = s16(8);
            if (ex != 0 && ey != 0) {
                have_ext = true;
                // The extent replaces the space and may be negative, flipping the mapping; a plain
                // metafile takes its magnitudes as natural size.
                out.space = {org_x, org_y, ex, ey};
                if (!placeable) {
                    out.width = static_cast<int>(std::fabs(ex));
                    out.height = static_cast<int>(std::fabs(ey));
                }
            }
        } else if ((fn == 0x0F43 && size > 28) || (fn == 0x0B41 && size > 26) ||
                   (fn == 0x0940 && size > 22)) {
            Blit b{};
            size_t dib_at;
            if (fn == 0x0F43) {  // rop(4), usage, sh, sw, sy, sx, dh, dw, dy, dx
                b = {s16(26), s16(24), s16(22), s16(20), s16(18), s16(16),
                     s16(14), s16(12), nullptr, 0,       0};
                dib_at = 28;
            } else if (fn == 0x0B41) {  // rop(4), sh, sw, sy, sx, dh, dw, dy, dx
                b = {s16(24), s16(22), s16(20), s16(18), s16(16), s16(14),
                     s16(12), s16(10), nullptr, 0,       0};
                dib_at = 26;
            } else {  // rop(4), sy, sx, h, w, dy, dx
                b = {s16(20), s16(18), s16(16), s16(14), s16(12), s16(10),
                     s16(16), s16(14), nullptr, 0,       0};
                dib_at = 22;
            }
            b.dib = rec + dib_at;
            b.dib_len = static_cast<size_t>(size) - dib_at;
            DibHeader h;
            // Only the header's structure is checked here, with no side limit; draw_blit parses it
            // again against the real max_side.
            if (parse_dib_header(b.dib, b.dib_len, 0, h, INT32_MAX)) {
                b.bits_offset = h.end_pos;
                out.blits.push_back(b);
            }
        }
        pos += static_cast<size_t>(size);
    }
    if (out.width <= 0 || out.height <= 0) return fail("metafile without a size");
    return true;
}

bool parse_metafile(const uint8_t* p, size_t n, Parsed& out) {
    if (!p || n < 18) return fail("not a metafile");
    // Anything without the enhanced header type and signature is tried as a Windows metafile,
    // which fails on its own header checks.
    if (n >= 44 && load_le32(p) == kEmrHeader && load_le32(p + 40) == kEmfSignature)
        return parse_emf(p, n, out);
    return parse_wmf(p, n, out);
}

}  // namespace

bool metafile_size(const uint8_t* bytes, size_t n, int* width, int* height) {
    Parsed parsed;
    if (!parse_metafile(bytes, n, parsed)) return false;
    if (width) *width = parsed.width;
    if (height) *height = parsed.height;
    return true;
}

bool read_metafile_memory(const uint8_t* bytes, size_t n, int width, int height,
                          uint32_t background, Picture& out, int max_side) {
    out = Picture{};
    if (width < 0 || height < 0) return fail("bad metafile size");
    try {
        Parsed parsed;
        if (!parse_metafile(bytes, n, parsed)) return false;
        // Either dimension being 0 replaces both, so a 0 x 300 request draws at the natural size.
        if (width == 0 || height == 0) {
            width = parsed.width;
            height = parsed.height;
        }
        if (!allocate_picture(out, width, height, 3, max_side)) return false;
        // background is 0x00BBGGRR, so its low byte goes first and pixels come out in R, G, B
        // order.
        for (size_t i = 0; i < out.pixels.size(); i += 3) {
            out.pixels[i] = static_cast<uint8_t>(background);
            out.pixels[i + 1] = static_cast<uint8_t>(background >> 8);
            out.pixels[i + 2] = static_cast<uint8_t>(background >> 16);
        }
        const ImageView view = out.view();
        // Blits draw in record order, later over earlier; one that fails to draw is dropped and
        // the picture is still returned.
        for (const Blit& b : parsed.blits) draw_blit(b, parsed.space, view, max_side);
        return true;
    } catch (const std::bad_alloc&) {
        out = Picture{};
        return fail("out of memory");
    }
}

bool read_metafile(const char* path, int width, int height, uint32_t background, Picture& out,
                   int max_side) {
    out = Picture{};
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(path, bytes)) return false;
    return read_metafile_memory(bytes.data(), bytes.size(), width, height, background, out,
                                max_side);
}

bool write_emf_memory(std::vector<uint8_t>& out, const ImageView& img) {
    out.clear();
    if (!img.valid() || (img.bpp != 3 && img.bpp != 4)) return fail("bad metafile operand");
    const size_t bits = dib_size(img.width, img.height, 24);
    // The DIB size includes its 40-byte info header and is kept small enough for the 32-bit size
    // fields.
    if (bits == 0 || bits > 0x7FFF0000u) return fail("picture too large for a metafile");
    const uint32_t w = static_cast<uint32_t>(img.width), h = static_cast<uint32_t>(img.height);
    // Reference device: 1920 x 1080 pixels at 96 dots per inch.
    constexpr uint32_t kDevW = 1920, kDevH = 1080, kMmW = 508, kMmH = 286;
    const uint32_t header_size = 108;
    const uint32_t blit_size = 80 + static_cast<uint32_t>(bits);
    const uint32_t eof_size = 20;
    const uint32_t total = header_size + blit_size + eof_size;
    out.reserve(total);
    // Header.
    put_le32(out, kEmrHeader);
    put_le32(out, header_size);
    // Inclusive bounds: a 100 x 50 picture is written as 0, 0, 99, 49, which parse_emf reads back
    // as 100 x 50.
    for (uint32_t v : {0u, 0u, w - 1, h - 1}) put_le32(out, v);  // bounds, device pixels
    // Frame in hundredths of a millimetre, inclusive.
    put_le32(out, 0);
    put_le32(out, 0);
    // At 2540 hundredths of a millimetre per inch, 96 pixels become 2540, stored as 2539 for the
    // inclusive edge.
    put_le32(out, static_cast<uint32_t>(std::lround(w * 2540.0 / 96.0)) - 1);
    put_le32(out, static_cast<uint32_t>(std::lround(h * 2540.0 / 96.0)) - 1);
    put_le32(out, kEmfSignature);
    put_le32(out, 0x10000);  // version
    put_le32(out, total);
    put_le32(out, 3);  // records
    put_le16(out, 1);  // handles (the reserved one)
    put_le16(out, 0);
    put_le32(out, 0);  // description length
    put_le32(out, 0);  // description offset
    put_le32(out, 0);  // palette entries
    put_le32(out, kDevW);
    put_le32(out, kDevH);
    put_le32(out, kMmW);
    put_le32(out, kMmH);
    put_le32(out, 0);  // pixel format size
    put_le32(out, 0);  // pixel format offset
    put_le32(out, 0);  // no OpenGL
    put_le32(out, kMmW * 1000);
    put_le32(out, kMmH * 1000);
    // The picture as one stretched bitmap.
    put_le32(out, kEmrStretchDiBits);
    put_le32(out, blit_size);
    for (uint32_t v : {0u, 0u, w - 1, h - 1}) put_le32(out, v);
    put_le32(out, 0);  // destination x, y
    put_le32(out, 0);
    put_le32(out, 0);  // source x, y
    put_le32(out, 0);
    put_le32(out, w);  // source size
    put_le32(out, h);
    put_le32(out, 80);  // info header offset and size
    put_le32(out, 40);
    put_le32(out, 120);  // bits offset and size
    put_le32(out, static_cast<uint32_t>(bits - 40));
    put_le32(out, 0);           // colours are RGB values
    put_le32(out, 0x00CC0020);  // plain copy
    put_le32(out, w);           // destination size
    put_le32(out, h);
    const size_t at = out.size();
    out.resize(at + bits);
    // rgba_to_dib must fill exactly the reserved DIB size; anything else empties out and fails.
    if (rgba_to_dib(img, 24, out.data() + at, bits) != bits) {
        out.clear();
        return fail("cannot convert the picture");
    }
    // End of file.
    put_le32(out, kEmrEof);
    put_le32(out, eof_size);
    put_le32(out, 0);
    put_le32(out, 16);
    put_le32(out, eof_size);
    return true;
}

bool write_emf(const char* path, const ImageView& img) {
    std::vector<uint8_t> bytes;
    if (!write_emf_memory(bytes, img)) return false;
    auto sink = open_file_sink(path);
    return sink && sink->write_bytes(bytes) && sink->commit();
}

}  // namespace vel::imaging
