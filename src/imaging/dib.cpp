// Device-independent bitmaps: header parsing and pixel decoding shared with the BMP file
// reader, and the conversions both ways used by the clipboard.
#include "imaging/dib.h"

#include <cstring>

#include "imaging/codec_internal.h"

namespace vel::imaging {

using namespace detail;

namespace {

// These are the values of the header's compression field; the run-length forms belong to 8- and
// 4-bit bitmaps only, and the alpha bit-fields form carries a fourth mask for alpha.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

// One colour channel taken out of a packed pixel by its mask, scaled to 0..255.
struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    // shift counts the zero bits below the mask and max is the mask moved down to bit 0; for
    // example, mask 0x7C00 gives shift 10 and max 31.
    explicit MaskChannel(uint32_t m) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1u)) ++shift;
        max = m >> shift;
    }
    // Scales the field from 0..max to 0..255 with rounding, and a zero mask reads as 0; with max
    // 31, a field of 16 gives (4080 + 15) / 31 = 132. The 64-bit product keeps v * 255 from
    // overflowing for wide masks.
    uint8_t get(uint32_t px) const {
        if (!max) return 0;
        const uint64_t v = (px & mask) >> shift;
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

// Bits per row are rounded up to a whole 32-bit word; 3 pixels at 24 bits are 72 bits, which round
// up to 3 words, or 12 bytes.
size_t row_bytes(int width, int bits) {
    return ((static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32) * 4;
}

// Coordinates must lie inside dst; alpha is written only when dst has a fourth byte.
void put_pixel(const ImageView& dst, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* d = dst.row(y) + static_cast<ptrdiff_t>(x) * dst.bpp;
    d[0] = r;
    d[1] = g;
    d[2] = b;
    if (dst.bpp == 4) d[3] = a;
}

// Run-length encoded 4- and 8-bit bitmaps. Pixels the runs do not reach keep the
// first palette colour (dst is prefilled by the caller).
bool decode_rle(const uint8_t* p, size_t n, size_t pos, const DibHeader& h, const uint8_t (*pal)[4],
                const ImageView& dst) {
    // y counts from the bottom of the bitmap, so emit flips it unless the rows are top-down.
    // Pixels past the width or height are dropped, but x still advances. Palette entries are
    // stored B, G, R, so c[2] is red.
    const bool four = h.compression == kBiRle4;
    int x = 0;
    int y = 0;  // row counted from the bottom of the bitmap
    auto emit = [&](int index) {
        if (x < h.width && y < h.height) {
            const int dy = h.top_down ? y : h.height - 1 - y;
            const uint8_t* c = pal[index & 0xFF];
            put_pixel(dst, x, dy, c[2], c[1], c[0], 255);
        }
        ++x;
    };
    // Each record is two bytes. A nonzero count is a run of that many pixels. A zero count is an
    // escape: 0 ends the line, 1 ends the bitmap, 2 is a delta, and anything larger starts a
    // literal run of that many pixels.
    while (pos + 1 < n) {
        const uint8_t count = p[pos];
        const uint8_t value = p[pos + 1];
        pos += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                emit(four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
        } else if (value == 0) {
            x = 0;
            // Moving past the last row counts as a finished bitmap.
            if (++y >= h.height) return true;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            // A delta needs two more bytes: the first moves right and the second moves up by rows.
            if (pos + 1 >= n) return false;
            x += p[pos];
            y += p[pos + 1];
            pos += 2;
            if (y >= h.height) return true;
        } else {
            const int literal = value;
            // A 4-bit literal packs two pixels per byte, so 5 pixels take 3 bytes; the whole run
            // is checked against the remaining bytes before any is read.
            const size_t bytes = four ? (static_cast<size_t>(literal) + 1) / 2 : literal;
            if (bytes > n - pos) return false;
            for (int i = 0; i < literal; ++i) {
                const uint8_t b = p[pos + (four ? i / 2 : i)];
                emit(four ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            // Example: a 3-byte literal advances pos by 4.
            pos += (bytes + 1) & ~size_t{1};  // literal runs are padded to 16 bits
        }
        // Runs and deltas each add at most 255 to x, so checking after every record keeps x far
        // from int overflow on long input.
        if (x > 65535) return false;
    }
    return true;  // a missing end marker leaves the rest at the first colour
}

}  // namespace

namespace detail {

// Accepts the 12-byte core header, which has 16-bit sizes and 3-byte palette entries, or a 16-byte
// or 40..4096-byte info header. It then works out the masks, palette position and count, and
// end_pos, the offset where the pixels begin; each rejection goes through fail with a reason.
bool parse_dib_header(const uint8_t* p, size_t n, size_t pos, DibHeader& h, int max_side) {
    // Clears h so the fields a shorter header lacks keep their defaults.
    h = DibHeader{};
    ByteReader r(p, n);
    if (!r.seek(pos)) return fail("truncated bitmap header");
    const uint32_t size = r.le32();
    if (!r.ok()) return fail("truncated bitmap header");
    if (size == 12) {
        h.width = r.le16();
        h.height = r.le16();
        r.le16();
        h.bits = r.le16();
        h.palette_entry = 3;
    } else if (size >= 16 && size <= 4096) {
        // Below 40 bytes, only the 16-byte form passes.
        if (size < 40 && size != 16 && size != 64) return fail("bad bitmap header size");
        const int32_t w = static_cast<int32_t>(r.le32());
        const int32_t hh = static_cast<int32_t>(r.le32());
        r.le16();
        h.bits = r.le16();
        if (size >= 40) {
            h.compression = r.le32();
            r.le32();  // image size
            h.x_ppm = static_cast<int32_t>(r.le32());
            h.y_ppm = static_cast<int32_t>(r.le32());
            // A used count of 0 means a full 2^bits palette, and a count above that is refused.
            const uint32_t used = r.le32();
            r.le32();
            if (h.bits <= 8) {
                if (used > (1u << h.bits)) return fail("bad bitmap palette size");
                h.palette_count = used ? static_cast<int>(used) : (1 << h.bits);
            }
        } else if (h.bits <= 8) {
            h.palette_count = 1 << h.bits;
        }
        // INT32_MIN is refused because negating it would overflow; a negative height means rows
        // are stored top-down.
        if (w <= 0 || hh == 0 || hh == INT32_MIN) return fail("bad bitmap size");
        h.width = w;
        h.top_down = hh < 0;
        h.height = hh < 0 ? -hh : hh;
        if (size >= 52) {  // masks inside the header (version 2 and later)
            for (int i = 0; i < 3; ++i) h.masks[i] = r.le32();
            if (size >= 56) h.masks[3] = r.le32();
        }
    } else {
        return fail("bad bitmap header size");
    }
    // A single check after all the reads catches any read past n.
    if (!r.ok()) return fail("truncated bitmap header");
    if (h.x_ppm < 0) h.x_ppm = 0;
    if (h.y_ppm < 0) h.y_ppm = 0;
    // Only 1-, 4- and 8-bit bitmaps keep a palette, and a core header's zero count becomes 2^bits.
    // Deeper bitmaps drop any used count.
    switch (h.bits) {
        case 1:
        case 4:
        case 8:
            if (h.palette_count == 0) h.palette_count = 1 << h.bits;
            break;
        case 16:
        case 24:
        case 32:
            h.palette_count = 0;
            break;
        default:
            return fail("unsupported bitmap depth");
    }
    size_t after = pos + size;
    const bool fields = h.compression == kBiBitfields || h.compression == kBiAlphaBitfields;
    if (fields) {
        if (h.bits != 16 && h.bits != 32) return fail("bit fields need 16 or 32 bits");
        // Only a 40-byte header keeps its masks after the header, as 12 or 16 extra bytes that
        // push the palette back; larger headers have already read them.
        if (size == 40) {  // masks follow the header
            ByteReader m(p, n);
            m.seek(after);
            for (int i = 0; i < 3; ++i) h.masks[i] = m.le32();
            if (h.compression == kBiAlphaBitfields) h.masks[3] = m.le32();
            if (!m.ok()) return fail("truncated bitmap masks");
            after += h.compression == kBiAlphaBitfields ? 16 : 12;
        }
    } else if (h.compression == kBiRgb) {
        // Uncompressed defaults: 16 bits is 5-5-5 with no alpha, and 32 bits takes alpha from the
        // top byte, which decoding later discards if every alpha byte is zero.
        if (h.bits == 16) {
            h.masks[0] = 0x7C00;
            h.masks[1] = 0x03E0;
            h.masks[2] = 0x001F;
            h.masks[3] = 0;
        } else if (h.bits == 32) {
            h.masks[0] = 0x00FF0000;
            h.masks[1] = 0x0000FF00;
            h.masks[2] = 0x000000FF;
            h.masks[3] = 0xFF000000;
        }
    } else if (h.compression == kBiRle8) {
        if (h.bits != 8) return fail("bad run-length bitmap");
    } else if (h.compression == kBiRle4) {
        if (h.bits != 4) return fail("bad run-length bitmap");
    } else {
        return fail("unsupported bitmap compression");
    }
    // The palette follows the header and any masks, and the `after > n` test keeps every entry
    // inside the buffer for the copy in decode_dib_pixels.
    h.palette_pos = after;
    after += static_cast<size_t>(h.palette_count) * h.palette_entry;
    if (after > n) return fail("truncated bitmap palette");
    h.end_pos = after;
    return check_size(h.width, h.height, max_side);
}

// p, n and h must come from a successful parse_dib_header on the same buffer, because the palette
// is copied without another range check.
bool decode_dib_pixels(const uint8_t* p, size_t n, size_t bits_pos, const DibHeader& h,
                       const ImageView& dst) {
    if (!dst.valid() || (dst.bpp != 3 && dst.bpp != 4) || dst.width != h.width ||
        dst.height != h.height)
        return fail("bad bitmap destination");
    // Each entry goes into a 4-byte slot, so 3-byte core entries fit as well; entries the bitmap
    // does not list stay zero.
    uint8_t pal[256][4] = {};
    for (int i = 0; i < h.palette_count && i < 256; ++i)
        std::memcpy(pal[i], p + h.palette_pos + static_cast<size_t>(i) * h.palette_entry,
                    static_cast<size_t>(h.palette_entry));
    // This check comes before any n - bits_pos, which would otherwise wrap around.
    if (bits_pos > n) return fail("truncated bitmap");
    if (h.compression == kBiRle8 || h.compression == kBiRle4) {
        // Run-length data may skip pixels, so every pixel first gets palette entry 0.
        for (int y = 0; y < h.height; ++y)
            for (int x = 0; x < h.width; ++x)
                put_pixel(dst, x, y, pal[0][2], pal[0][1], pal[0][0], 255);
        if (!decode_rle(p, n, bits_pos, h, pal, dst)) return fail("corrupt run-length bitmap");
        return true;
    }
    const size_t stride = row_bytes(h.width, h.bits);
    // Dividing instead of multiplying keeps stride * height from overflowing; the height is at
    // least 1 after parsing.
    if (stride > (n - bits_pos) / static_cast<size_t>(h.height))
        return fail("truncated bitmap pixels");
    // Masks are used only for 16- and 32-bit pixels; for other depths these objects go unused.
    const MaskChannel mr(h.masks[0]), mg(h.masks[1]), mb(h.masks[2]), ma(h.masks[3]);
    // Alpha is decoded only when the bitmap has an alpha mask and dst has room for it.
    const bool alpha = h.masks[3] != 0 && dst.bpp == 4;
    bool any_alpha = false;
    for (int y = 0; y < h.height; ++y) {
        const uint8_t* s = p + bits_pos + stride * static_cast<size_t>(y);
        const int dy = h.top_down ? y : h.height - 1 - y;
        for (int x = 0; x < h.width; ++x) {
            switch (h.bits) {
                case 1:
                case 4:
                case 8: {
                    // The leftmost pixel sits in the highest bits. At 4 bits with x = 3, per is 2,
                    // shift is 8 - 4 * 2 = 0, so the pixel is the low nibble of s[1].
                    const int per = 8 / h.bits;
                    const int shift = 8 - h.bits * (x % per + 1);
                    const int idx = (s[x / per] >> shift) & ((1 << h.bits) - 1);
                    const uint8_t* c = pal[idx];
                    put_pixel(dst, x, dy, c[2], c[1], c[0], 255);
                    break;
                }
                case 24:
                    put_pixel(dst, x, dy, s[3 * x + 2], s[3 * x + 1], s[3 * x], 255);
                    break;
                default: {
                    // Packed pixels are little-endian, 2 bytes each at 16 bits and 4 bytes at 32.
                    const uint32_t px = h.bits == 16 ? load_le16(s + 2 * x) : load_le32(s + 4 * x);
                    const uint8_t a = alpha ? ma.get(px) : 255;
                    any_alpha |= a != 0;
                    put_pixel(dst, x, dy, mr.get(px), mg.get(px), mb.get(px), a);
                    break;
                }
            }
        }
    }
    // Many writers leave the fourth byte of 32-bit pixels zero: such a bitmap has no alpha.
    if (alpha && !any_alpha)
        for (int y = 0; y < dst.height; ++y)
            for (int x = 0; x < dst.width; ++x) dst.row(y)[4 * x + 3] = 255;
    return true;
}

}  // namespace detail

// Example: 3 x 2 pixels at 24 bits take 12 bytes per row, so 24 bytes of rows plus the 40-byte
// header make 64. Row data above 2^40 bytes is refused.
size_t dib_size(int width, int height, int bits) {
    if (width <= 0 || height <= 0 || (bits != 24 && bits != 32)) return 0;
    const uint64_t rows =
        static_cast<uint64_t>(row_bytes(width, bits)) * static_cast<uint64_t>(height);
    if (rows > (uint64_t{1} << 40)) return 0;
    return 40 + static_cast<size_t>(rows);
}

size_t rgba_to_dib(const ImageView& src, int bits, uint8_t* dib, size_t capacity) {
    if (!dib || !src.valid() || (src.bpp != 3 && src.bpp != 4)) return 0;
    const size_t need = dib_size(src.width, src.height, bits);
    if (need == 0 || need > capacity) return 0;
    const size_t stride = row_bytes(src.width, bits);
    std::vector<uint8_t> head;
    head.reserve(40);
    // The fields in order are: header size, width, a positive height (bottom-up rows), 1 plane,
    // bits, no compression, image bytes, two zero resolutions, and zero for the used and important
    // colour counts.
    put_le32(head, 40);
    put_le32(head, static_cast<uint32_t>(src.width));
    put_le32(head, static_cast<uint32_t>(src.height));
    put_le16(head, 1);
    put_le16(head, static_cast<uint32_t>(bits));
    put_le32(head, 0);  // uncompressed
    put_le32(head, static_cast<uint32_t>(need - 40));
    put_le32(head, 0);
    put_le32(head, 0);
    put_le32(head, 0);
    put_le32(head, 0);
    std::memcpy(dib, head.data(), 40);
    const int out_bpp = bits / 8;
    for (int y = 0; y < src.height; ++y) {
        // DIB row 0 is the bottom row, so it comes from the last source row.
        const uint8_t* s = src.row(src.height - 1 - y);
        uint8_t* d = dib + 40 + stride * static_cast<size_t>(y);
        for (int x = 0; x < src.width; ++x) {
            const uint8_t* sp = s + static_cast<ptrdiff_t>(x) * src.bpp;
            uint8_t* dp = d + static_cast<ptrdiff_t>(x) * out_bpp;
            // Channels are written as B, G, R; a 3-byte source gets alpha 255 at 32 bits.
            dp[0] = sp[2];
            dp[1] = sp[1];
            dp[2] = sp[0];
            if (out_bpp == 4) dp[3] = src.bpp == 4 ? sp[3] : 255;
        }
        // The padding bytes at the end of each row are zeroed.
        std::memset(d + static_cast<size_t>(src.width) * out_bpp, 0,
                    stride - static_cast<size_t>(src.width) * out_bpp);
    }
    return need;
}

bool dib_dimensions(const uint8_t* dib, size_t n, int* width, int* height) {
    DibHeader h;
    // INT32_MAX is passed as max_side here, so only the header's own checks limit the size.
    if (!dib || !parse_dib_header(dib, n, 0, h, INT32_MAX)) return false;
    // An uncompressed bitmap must hold all its rows: a header claiming more is refused
    // here, before a caller obtains memory for it.
    if (h.compression != kBiRle8 && h.compression != kBiRle4 &&
        row_bytes(h.width, h.bits) > (n - h.end_pos) / static_cast<size_t>(h.height))
        return fail("truncated bitmap pixels");
    // A null pointer for either size is skipped.
    if (width) *width = h.width;
    if (height) *height = h.height;
    return true;
}

size_t dib_pixel_offset(const uint8_t* dib, size_t n) {
    DibHeader h;
    // The DIB starts at byte 0 with no file header, so end_pos (header, masks and palette) is the
    // pixel offset.
    if (!dib || !parse_dib_header(dib, n, 0, h, INT32_MAX)) return 0;
    return h.end_pos <= n ? h.end_pos : 0;
}

bool dib_to_rgba(const uint8_t* dib, size_t n, const ImageView& dst, int max_side) {
    DibHeader h;
    // A packed DIB: the pixels follow the palette directly, at end_pos.
    if (!dib || !parse_dib_header(dib, n, 0, h, max_side)) return false;
    return decode_dib_pixels(dib, n, h.end_pos, h, dst);
}

}  // namespace vel::imaging
