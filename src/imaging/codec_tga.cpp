// TGA files: colour-mapped, true-colour and grey pictures, plain or run-length, any
// origin. The writer makes 32-bit uncompressed top-down files with 8 alpha bits and the
// version 2 footer, one row at a time.
#include <algorithm>
#include <cstring>

#include "imaging/codec_internal.h"

namespace vel::imaging::detail {

namespace {

constexpr char kFooter[] = "TRUEVISION-XFILE.";  // followed by a NUL: 18 bytes

struct TgaHeader {
    int id_len, map_type, type, map_first, map_len, map_bits, width, height, bits, desc;
};

// The caller must supply at least 18 bytes; tga_looks_valid checks n >= 18 before calling this.
// Bytes 8 to 11 (the picture origin) are not read.
TgaHeader read_header(const uint8_t* p) {
    return {p[0],
            p[1],
            p[2],
            load_le16(p + 3),
            load_le16(p + 5),
            p[7],
            load_le16(p + 12),
            load_le16(p + 14),
            p[16],
            p[17]};
}

// 44 is the 18-byte header plus the 26-byte footer (two 4-byte area offsets and the 18 signature
// bytes), so shorter data cannot hold both. The comparison takes the last 18 bytes of the data.
bool has_footer(const uint8_t* p, size_t n) {
    return n >= 44 && std::memcmp(p + n - 18, kFooter, 18) == 0;
}

// Clearing bit 3 turns the run-length types 9, 10 and 11 into their base types 1, 2 and 3. For
// example, type 10 gives base 2, run-length true colour.
bool header_valid(const TgaHeader& h) {
    const int base = h.type & ~8;
    if (h.map_type > 1 || (base != 1 && base != 2 && base != 3) || h.type > 11) return false;
    // Descriptor bits 6 and 7 are the interleaving field and must be zero. A zero width or height
    // is rejected here, so later divisions by the width are safe.
    if (h.width == 0 || h.height == 0 || (h.desc & 0xC0)) return false;
    if (h.map_type == 1 && h.map_bits != 15 && h.map_bits != 16 && h.map_bits != 24 &&
        h.map_bits != 32)
        return false;
    // A colour-mapped picture needs a map and 8-bit indices. The map entry size was already
    // checked above.
    if (base == 1) return h.map_type == 1 && h.bits == 8;
    if (base == 2) return h.bits == 15 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    // A grey picture is 8 bits, or 16 bits as a grey byte followed by an alpha byte (see
    // unpack_pixel).
    return h.bits == 8 || h.bits == 16;
}

// Decodes one stored pixel of `bytes` bytes into R, G, B, A.
void unpack_pixel(const uint8_t* s, int bits, bool grey, uint8_t out[4]) {
    // For 16-bit grey, the second byte is taken as alpha.
    if (grey) {
        out[0] = out[1] = out[2] = s[0];
        out[3] = bits == 16 ? s[1] : 255;
        return;
    }
    switch (bits) {
        case 15:
        case 16: {
            // The 15- and 16-bit pixels are little-endian with 5 bits each of R, G and B from bit
            // 10 down. Bit 15 is not read, so alpha is 255. Each channel is scaled to 8 bits
            // rounded: 31 gives (7905 + 15) / 31 = 255, and 16 gives (4080 + 15) / 31 = 132.
            const int v = s[0] | (s[1] << 8);
            out[0] = static_cast<uint8_t>((((v >> 10) & 31) * 255 + 15) / 31);
            out[1] = static_cast<uint8_t>((((v >> 5) & 31) * 255 + 15) / 31);
            out[2] = static_cast<uint8_t>(((v & 31) * 255 + 15) / 31);
            out[3] = 255;
            break;
        }
        // The file stores colour bytes as B, G, R, so the bytes are swapped into R, G, B.
        case 24:
            out[0] = s[2];
            out[1] = s[1];
            out[2] = s[0];
            out[3] = 255;
            break;
        // Reached for 32 bits: B, G, R, A.
        default:
            out[0] = s[2];
            out[1] = s[1];
            out[2] = s[0];
            out[3] = s[3];
            break;
    }
}

// The header is written by start, each row is converted to B, G, R, A, and the footer is added by
// finish. Exactly height_ rows must arrive between start and finish, or finish fails.
class TgaLineWriter final : public LineWriter {
public:
    // row_ holds one converted row of 4 bytes per pixel and is reused for every row.
    TgaLineWriter(std::unique_ptr<Sink> sink, int w, int h, int bpp)
        : sink_(std::move(sink)),
          width_(w),
          height_(h),
          bpp_(bpp),
          row_(static_cast<size_t>(w) * 4) {}

    // Called once by tga_line_writer before any row. The size fields hold 16 bits, so larger sides
    // are refused. All bytes left at zero mean no ID, no colour map and origin zero.
    bool start() {
        if (width_ > 65535 || height_ > 65535) return fail("picture too large for TGA");
        std::vector<uint8_t> h(18, 0);
        h[2] = 2;  // uncompressed true colour
        h[12] = static_cast<uint8_t>(width_);
        h[13] = static_cast<uint8_t>(width_ >> 8);
        h[14] = static_cast<uint8_t>(height_);
        h[15] = static_cast<uint8_t>(height_ >> 8);
        h[16] = 32;
        // 0x20 is the top-left origin bit and 8 is the alpha bit count.
        h[17] = 0x28;  // 8 alpha bits, top-left origin
        return sink_->write_bytes(h) || fail("cannot write TGA header");
    }

    // The input row has bpp_ bytes per pixel in R, G, B(, A) order; any bpp_ other than 4 gets
    // alpha 255. Once failed_ is set, every later call fails. A row past height_ also sets
    // failed_, so finish reports it.
    bool write_row(const uint8_t* row) override {
        if (!row || failed_ || rows_ >= height_) {
            failed_ = true;
            return fail("TGA line writer failed");
        }
        for (int x = 0; x < width_; ++x) {
            const uint8_t* s = row + static_cast<size_t>(x) * bpp_;
            row_[4 * x] = s[2];
            row_[4 * x + 1] = s[1];
            row_[4 * x + 2] = s[0];
            row_[4 * x + 3] = bpp_ == 4 ? s[3] : 255;
        }
        if (!sink_->write(row_.data(), row_.size())) {
            failed_ = true;
            return fail("cannot write TGA row");
        }
        ++rows_;
        return true;
    }

    // The eight zero bytes are the extension and developer area offsets. The sink is committed
    // only after the footer has been written.
    bool finish() override {
        if (failed_ || rows_ != height_) return fail("TGA rows missing");
        std::vector<uint8_t> footer(8, 0);  // no extension area, no developer area
        footer.insert(footer.end(), kFooter, kFooter + 18);
        return (sink_->write_bytes(footer) && sink_->commit()) || fail("cannot complete TGA file");
    }

private:
    std::unique_ptr<Sink> sink_;
    int width_, height_, bpp_;
    std::vector<uint8_t> row_;
    int rows_ = 0;
    bool failed_ = false;
};

}  // namespace

// The header check comes first. A footer proves the file type and skips the stricter checks below,
// which stand in for the magic number TGA lacks.
bool tga_looks_valid(const uint8_t* p, size_t n) {
    if (n < 18) return false;
    const TgaHeader h = read_header(p);
    if (!header_valid(h)) return false;
    if (has_footer(p, n)) return true;
    // Without the footer: the colour map fields must agree with the map type, and an
    // uncompressed picture must fit into the file.
    if (h.map_type == 0 && (h.map_len != 0 || h.map_first != 0)) return false;
    if (h.map_type == 0 && h.map_bits != 0) return false;
    // Map entries round up to whole bytes, so a 15-bit entry takes 2 bytes.
    const uint64_t map_bytes = static_cast<uint64_t>(h.map_len) * ((h.map_bits + 7) / 8);
    const uint64_t head = 18 + static_cast<uint64_t>(h.id_len) + map_bytes;
    if (!(h.type & 8)) {
        // For example, a 640 x 480 picture at 24 bits needs 921600 pixel bytes after the header,
        // ID and map.
        const uint64_t pixels = static_cast<uint64_t>(h.width) * h.height * ((h.bits + 7) / 8);
        return head + pixels <= n;
    }
    // Run-length data only needs at least one byte after the header; tga_decode checks each packet
    // as it reads it.
    return head < n;
}

bool tga_info(const uint8_t* p, size_t n, PictureInfo& info) {
    if (!tga_looks_valid(p, n)) return fail("not a TGA file");
    const TgaHeader h = read_header(p);
    info.type = FileType::Tga;
    info.width = h.width;
    info.height = h.height;
    return true;
}

// The steps are: validate, unpack the colour map to R, G, B, A, check the size limits, allocate,
// then decode the pixels in file order. Each pixel is placed by the origin bits, and a picture
// with alpha that is all zero is made opaque at the end.
bool tga_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side) {
    if (!tga_looks_valid(p, n)) return fail("not a TGA file");
    const TgaHeader h = read_header(p);
    const int base = h.type & ~8;
    const bool rle = (h.type & 8) != 0;
    const bool grey = base == 3;
    const int bytes = (h.bits + 7) / 8;
    size_t pos = 18 + static_cast<size_t>(h.id_len);
    // Colour map, as R, G, B, A.
    std::vector<uint8_t> map;
    if (h.map_type == 1) {
        const int entry = (h.map_bits + 7) / 8;
        const size_t len = static_cast<size_t>(h.map_len) * entry;
        // With a footer, the ID length was never checked, so pos may already be past n. Comparing
        // len with n - pos avoids overflowing pos + len.
        if (pos > n || len > n - pos) return fail("truncated TGA colour map");
        map.resize(static_cast<size_t>(h.map_len) * 4);
        // A 15-bit entry is decoded as 16 bits; both read only the low 15 bits.
        for (int i = 0; i < h.map_len; ++i)
            unpack_pixel(p + pos + static_cast<size_t>(i) * entry,
                         h.map_bits == 15 ? 16 : h.map_bits, false,
                         &map[static_cast<size_t>(i) * 4]);
        // Only 32-bit entries carry alpha; the others are opaque.
        if (h.map_bits <= 24)
            for (int i = 0; i < h.map_len; ++i) map[static_cast<size_t>(i) * 4 + 3] = 255;
        pos += len;
    }
    // Stored pixels take their bytes; a run-length packet covers at most 128 pixels and
    // takes a count byte and at least one pixel.
    const uint64_t pixels = static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height);
    // std::min keeps the count of remaining bytes at zero when pos is past n. Both limits are
    // checked before any memory is allocated.
    if (!check_size(h.width, h.height, max_side) ||
        !(rle ? data_can_hold(n - std::min(pos, n), pixels, true, 128, 1 + bytes)
              : data_can_hold(n - std::min(pos, n), pixels * bytes)))
        return false;
    if (!allocate_picture(out, h.width, h.height, want_bpp, max_side)) return false;
    // Descriptor bit 5 marks a top origin and bit 4 a right origin.
    const bool top = (h.desc & 0x20) != 0;
    const bool right = (h.desc & 0x10) != 0;
    // Alpha is kept only for stored formats that carry it: 32-bit colour, 16-bit grey, or a map
    // with 32-bit entries. Bit 15 of 16-bit colour is not used.
    const bool use_alpha =
        (h.bits == 32 && !grey) || (grey && h.bits == 16) || (base == 1 && h.map_bits == 32);
    bool any_alpha = false;
    const size_t total = static_cast<size_t>(h.width) * h.height;
    // The packet state lives outside the pixel loop, so a packet may run across row boundaries.
    size_t run_left = 0;
    bool run_repeat = false;
    const uint8_t* run_pixel = nullptr;
    for (size_t i = 0; i < total; ++i) {
        const uint8_t* s;
        if (!rle) {
            if (pos > n || static_cast<size_t>(bytes) > n - pos)
                return fail("truncated TGA pixels");
            s = p + pos;
            pos += bytes;
        } else {
            if (run_left == 0) {
                // The low 7 bits of the count byte plus one give 1 to 128 pixels. With the high
                // bit set, one stored pixel is repeated; otherwise that many pixels follow, each
                // read in turn.
                if (pos >= n) return fail("truncated TGA pixels");
                const uint8_t c = p[pos++];
                run_left = (c & 0x7F) + 1u;
                run_repeat = (c & 0x80) != 0;
                if (run_repeat) {
                    // pos is at most n here, because it was below n before the count byte was
                    // taken.
                    if (static_cast<size_t>(bytes) > n - pos) return fail("truncated TGA pixels");
                    run_pixel = p + pos;
                    pos += bytes;
                }
            }
            if (run_repeat) {
                s = run_pixel;
            } else {
                if (pos > n || static_cast<size_t>(bytes) > n - pos)
                    return fail("truncated TGA pixels");
                s = p + pos;
                pos += bytes;
            }
            --run_left;
        }
        uint8_t rgba[4];
        if (base == 1) {
            // An index below map_first or past the end of the map decodes as opaque black instead
            // of failing.
            const int idx = s[0] - h.map_first;
            if (idx >= 0 && idx < h.map_len) {
                std::memcpy(rgba, &map[static_cast<size_t>(idx) * 4], 4);
            } else {
                rgba[0] = rgba[1] = rgba[2] = 0;
                rgba[3] = 255;
            }
        } else {
            unpack_pixel(s, h.bits, grey, rgba);
        }
        if (!use_alpha) rgba[3] = 255;
        any_alpha |= rgba[3] != 0;
        // fx and fy are the position in file order, which is then mirrored by the origin. With the
        // default bottom-left origin and height 4, the first file row (fy 0) lands on y 3.
        const int fx = static_cast<int>(i % h.width);
        const int fy = static_cast<int>(i / h.width);
        const int x = right ? h.width - 1 - fx : fx;
        const int y = top ? fy : h.height - 1 - fy;
        // The output has want_bpp bytes per pixel; with 3, alpha is dropped.
        uint8_t* d = out.pixels.data() + (static_cast<size_t>(y) * h.width + x) * want_bpp;
        d[0] = rgba[0];
        d[1] = rgba[1];
        d[2] = rgba[2];
        if (want_bpp == 4) d[3] = rgba[3];
    }
    // Writers that do not fill the alpha bits leave them zero: such a picture is opaque.
    if (want_bpp == 4 && use_alpha && !any_alpha)
        for (size_t i = 0; i < total; ++i) out.pixels[i * 4 + 3] = 255;
    return true;
}

// Returns null when the header cannot be written, so a caller never gets a writer that has no
// header.
std::unique_ptr<LineWriter> tga_line_writer(std::unique_ptr<Sink> sink, int w, int h, int bpp,
                                            const WriteOptions&) {
    auto writer = std::make_unique<TgaLineWriter>(std::move(sink), w, h, bpp);
    if (!writer->start()) return nullptr;
    return writer;
}

}  // namespace vel::imaging::detail
