// PCX files: 1 bit in one to four planes (two to four take the header palette), 2 and 4
// bits in one plane, 8-bit palette or grey, and 24/32-bit (three or four 8-bit planes),
// run-length coded. The writer makes 24-bit
// files: three planes per row.
#include <cstring>

#include "imaging/codec_internal.h"

namespace vel::imaging::detail {

namespace {

// Header fields as the decoder uses them; width and height come from the inclusive bounds, so xmin
// 0 and xmax 639 give a width of 640.
struct PcxHeader {
    int version, encoding, bits, planes, bytes_per_line, width, height, hdpi, vdpi;
};

// Reads the fixed 128-byte header, little-endian except the single-byte fields. Callers first
// check the size with pcx_looks_valid, which requires at least 130 bytes, so offsets up to 67 are
// in range.
PcxHeader read_header(const uint8_t* p) {
    const int xmin = load_le16(p + 4), ymin = load_le16(p + 6);
    const int xmax = load_le16(p + 8), ymax = load_le16(p + 10);
    return {p[1],
            p[2],
            p[3],
            p[65],
            load_le16(p + 66),
            xmax - xmin + 1,
            ymax - ymin + 1,
            load_le16(p + 12),
            load_le16(p + 14)};
}

// Only these bit/plane combinations have a decoding path below; any other layout is refused before
// anything is allocated.
bool supported(const PcxHeader& h) {
    if (h.bits == 8) return h.planes == 1 || h.planes == 3 || h.planes == 4;
    if (h.bits == 1) return h.planes >= 1 && h.planes <= 4;
    if (h.bits == 4 || h.bits == 2) return h.planes == 1;
    return false;
}

// Run-length decoder whose runs may continue from one row into the next.
class PcxRuns {
public:
    // pos is where pixel data starts and n is where reading must stop. The decoder lowers n in
    // front of a trailing 256-colour palette so those bytes are never read as pixels.
    PcxRuns(const uint8_t* p, size_t n, size_t pos, bool rle)
        : p_(p), n_(n), pos_(pos), rle_(rle) {}
    // Yields one decoded byte, or false once the bytes up to n are used up. count_ and value_
    // persist between calls, so a run begun at the end of one row finishes at the start of the
    // next.
    bool next(uint8_t& v) {
        if (!rle_) {
            if (pos_ >= n_) return false;
            v = p_[pos_++];
            return true;
        }
        // Looping rather than testing once lets a count byte of exactly 0xC0 pass: it sets a run
        // of zero and the next byte is read.
        while (count_ == 0) {
            if (pos_ >= n_) return false;
            const uint8_t c = p_[pos_++];
            // Only bytes with both top bits set are counts; every other byte stands for itself.
            if ((c & 0xC0) != 0xC0) {
                v = c;
                return true;
            }
            if (pos_ >= n_) return false;
            count_ = c & 0x3F;
            value_ = p_[pos_++];
        }
        --count_;
        v = value_;
        return true;
    }

private:
    const uint8_t* p_;
    size_t n_;
    size_t pos_;
    bool rle_;
    int count_ = 0;
    uint8_t value_ = 0;
};

}  // namespace

// Requires the 0x0A marker, a version from 0 to 5 other than 1, and encoding 0 or 1. The last test
// makes each plane row wide enough for the pixels: width 10 at 1 bit needs 80 bits, so at least 10
// bytes per line.
bool pcx_looks_valid(const uint8_t* p, size_t n) {
    if (n < 130 || p[0] != 0x0A || p[1] > 5 || p[1] == 1 || p[2] > 1) return false;
    const PcxHeader h = read_header(p);
    if (h.width <= 0 || h.height <= 0 || !supported(h)) return false;
    return static_cast<int64_t>(h.bytes_per_line) * 8 >= static_cast<int64_t>(h.width) * h.bits;
}

// Resolution comes from the header's two DPI fields; unit 0 is stored regardless of their values.
bool pcx_info(const uint8_t* p, size_t n, PictureInfo& info) {
    if (!pcx_looks_valid(p, n)) return fail("not a PCX file");
    const PcxHeader h = read_header(p);
    info.type = FileType::Pcx;
    info.width = h.width;
    info.height = h.height;
    info.res.x = h.hdpi;
    info.res.y = h.vdpi;
    info.res.unit = 0;
    return true;
}

bool pcx_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side) {
    if (!pcx_looks_valid(p, n)) return fail("not a PCX file");
    const PcxHeader h = read_header(p);
    // Plain data holds every byte of every plane row; a run-length byte stands for at most
    // 63 of them (a count byte and its value give up to 63).
    const uint64_t data = static_cast<uint64_t>(h.bytes_per_line) *
                          static_cast<uint64_t>(h.planes) * static_cast<uint64_t>(h.height);
    // The limits are checked before the picture is allocated, so a small file cannot claim a huge
    // image. n - 128 cannot wrap because pcx_looks_valid ensured n >= 130.
    if (!check_size(h.width, h.height, max_side) ||
        !data_can_hold(n - 128, data, h.encoding == 1, 63, 1))
        return false;
    if (!allocate_picture(out, h.width, h.height, want_bpp, max_side)) return false;
    // Palette: 16 colours in the header, 256 after a 0x0C marker at the end.
    uint8_t pal[256][3] = {};
    for (int i = 0; i < 16; ++i) std::memcpy(pal[i], p + 16 + 3 * i, 3);
    // A 256-colour palette counts only for 8-bit single-plane files that are long enough and have
    // the 0x0C byte exactly 769 bytes from the end.
    const bool pal256 = h.bits == 8 && h.planes == 1 && n >= 128 + 769 && p[n - 769] == 0x0C;
    if (pal256) {
        for (int i = 0; i < 256; ++i) std::memcpy(pal[i], p + n - 768 + 3 * i, 3);
    } else if (h.bits == 8 && h.planes == 1) {
        // Version 5 files end with their palette: without it the file is cut.
        if (h.version == 5) return fail("PCX palette missing");
        // Without a trailing palette, files of other versions are treated as grey: index i becomes
        // (i, i, i).
        for (int i = 0; i < 256; ++i) pal[i][0] = pal[i][1] = pal[i][2] = static_cast<uint8_t>(i);
    } else if (h.bits == 1 && h.planes == 1) {
        // Single-plane 1-bit files ignore the header palette and use fixed black for 0 and white
        // for 1.
        pal[0][0] = pal[0][1] = pal[0][2] = 0;
        pal[1][0] = pal[1][1] = pal[1][2] = 255;
    }
    // One scanline holds all its planes back to back. For example, bytes_per_line 642 with 3
    // planes gives 1926 bytes, red first, then green, then blue.
    const size_t line = static_cast<size_t>(h.bytes_per_line) * h.planes;
    std::vector<uint8_t> row(line);
    // Data starts after the 128-byte header. Run-length decoding is used only when the encoding
    // byte is 1; otherwise bytes are copied as they are.
    PcxRuns runs(p, pal256 ? n - 769 : n, 128, h.encoding == 1);
    for (int y = 0; y < h.height; ++y) {
        // Every byte of the scanline is decoded, including padding past the width, so the run
        // stream stays aligned for the next row.
        for (size_t i = 0; i < line; ++i)
            if (!runs.next(row[i])) return fail("truncated PCX pixels");
        // Output rows are width * want_bpp bytes apart, with pixels written at want_bpp bytes
        // each.
        uint8_t* d = out.pixels.data() + static_cast<size_t>(y) * h.width * want_bpp;
        for (int x = 0; x < h.width; ++x, d += want_bpp) {
            // Three- and four-plane 8-bit files are direct colour. Sample x of plane c sits at c *
            // bytes_per_line + x, and a fourth plane becomes alpha when four bytes per pixel are
            // wanted.
            if (h.bits == 8 && h.planes >= 3) {
                for (int c = 0; c < 3; ++c)
                    d[c] = row[static_cast<size_t>(c) * h.bytes_per_line + x];
                if (want_bpp == 4)
                    d[3] = h.planes == 4 ? row[3 * static_cast<size_t>(h.bytes_per_line) + x] : 255;
                continue;
            }
            int idx = 0;
            if (h.bits == 8) {
                idx = row[x];
            } else if (h.bits == 1) {
                // Each plane gives one bit of the palette index, with plane 0 as the low bit. For
                // x = 10 the bit comes from byte 1 of each plane at bit 7 - 2 = 5.
                for (int plane = 0; plane < h.planes; ++plane)
                    idx |= ((row[static_cast<size_t>(plane) * h.bytes_per_line + (x >> 3)] >>
                             (7 - (x & 7))) &
                            1)
                           << plane;
            } else {
                // Pixels are packed from the high bits down. At 2 bits, per is 4, and x = 5 reads
                // byte 1 shifted right by 8 - 2 * 2 = 4, masked with 3.
                const int per = 8 / h.bits;
                idx = (row[x / per] >> (8 - h.bits * (x % per + 1))) & ((1 << h.bits) - 1);
            }
            // idx never exceeds 255, so it always indexes inside pal.
            std::memcpy(d, pal[idx], 3);
            if (want_bpp == 4) d[3] = 255;
        }
    }
    return true;
}

bool pcx_encode(Sink& sink, const ImageView& img, const WriteOptions& opt) {
    // Only 3- and 4-byte pixels are accepted. A fourth byte is dropped because only three planes
    // are written.
    if (!img.valid() || (img.bpp != 3 && img.bpp != 4)) return fail("bad PCX operand");
    if (img.width > 65535 || img.height > 65535) return fail("picture too large for PCX");
    // Bytes per plane line are rounded up to even: width 5 gives 6.
    const int bpl = (img.width + 1) & ~1;
    int dpi = 72;
    // The horizontal resolution, when in range, is used for both header DPI fields; otherwise both
    // fields are 72.
    if (opt.has_resolution && opt.resolution.x > 0 && opt.resolution.x < 65535)
        dpi = static_cast<int>(opt.resolution.x);
    // The header starts zeroed, so xmin, ymin, the 16-colour palette and the reserved bytes are
    // all 0.
    std::vector<uint8_t> out(128, 0);
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    // Stores v as two little-endian bytes at offset at.
    auto set16 = [&](size_t at, int v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    set16(8, img.width - 1);
    set16(10, img.height - 1);
    set16(12, dpi);
    set16(14, dpi);
    // Three planes of 8 bits each (byte 3 is set to 8 above) make the file 24-bit.
    out[65] = 3;
    set16(66, bpl);
    // The palette-info field is 1.
    set16(68, 1);
    std::vector<uint8_t> plane(static_cast<size_t>(bpl));
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* s = img.row(y);
        for (int c = 0; c < 3; ++c) {
            // Columns past the picture's width, up to the even bpl, are filled with 0.
            for (int x = 0; x < bpl; ++x)
                plane[x] = x < img.width ? s[static_cast<size_t>(x) * img.bpp + c] : 0;
            for (int x = 0; x < bpl;) {
                int run = 1;
                while (x + run < bpl && run < 63 && plane[x + run] == plane[x]) ++run;
                // A single byte of 0xC0 or above would be read as a count, so it gets an explicit
                // count of one (0xC1).
                if (run > 1 || plane[x] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
                out.push_back(plane[x]);
                x += run;
            }
        }
    }
    // The whole file is built in memory and written in one call.
    return (sink.write_bytes(out)) || fail("cannot write PCX file");
}

}  // namespace vel::imaging::detail
