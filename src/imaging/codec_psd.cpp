// PSD files: the flattened composite image (the layers are skipped), 8 or 16 bits per
// channel, RGB, grey, indexed, bitmap, CMYK and duotone/multichannel as grey. The writer
// makes an 8-bit RGB (and alpha) composite without layers, PackBits compressed.
#include <cstring>

#include "imaging/codec_internal.h"

namespace vel::imaging::detail {

namespace {

// Colour mode numbers as stored in the PSD header; the other values are refused by psd_decode.
enum PsdMode {
    kBitmap = 0,
    kGrey = 1,
    kIndexed = 2,
    kRgb = 3,
    kCmyk = 4,
    kMulti = 7,
    kDuotone = 8
};

struct PsdHeader {
    int version = 1;
    int channels = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int mode = 0;
    // 256 red bytes, then 256 green, then 256 blue, as psd_decode indexes them.
    uint8_t palette[768] = {};
    Resolution res;
    // Points at the two-byte compression field that begins the image data section.
    size_t data_pos = 0;  // the image data section
};

bool parse_psd(const uint8_t* p, size_t n, PsdHeader& h) {
    ByteReader r(p, n);
    // 26 bytes is the fixed header: signature, version, 6 reserved bytes, channels, height, width,
    // depth and mode.
    if (n < 26 || std::memcmp(p, "8BPS", 4) != 0) return fail("not a PSD file");
    r.skip(4);
    h.version = r.be16();
    r.skip(6);
    h.channels = r.be16();
    const uint32_t height = r.be32();
    const uint32_t width = r.be32();
    h.depth = r.be16();
    h.mode = r.be16();
    if (!r.ok()) return fail("truncated PSD header");
    // Version 2 differs here only in its 8-byte layer-section length.
    if (h.version != 1 && h.version != 2) return fail("unknown PSD version");
    if (h.channels < 1 || h.channels > 56) return fail("bad PSD channel count");
    if (width == 0 || height == 0 || width > 300000 || height > 300000) return fail("bad PSD size");
    h.width = static_cast<int>(width);
    h.height = static_cast<int>(height);
    // Colour mode data (the palette of indexed files).
    const uint32_t mode_len = r.be32();
    const size_t mode_pos = r.pos();
    if (!r.skip(mode_len)) return fail("truncated PSD colour data");
    // Shorter colour data leaves the palette zeroed, so every index decodes as black.
    if (h.mode == kIndexed && mode_len >= 768) std::memcpy(h.palette, p + mode_pos, 768);
    // Image resources: only the resolution record is used.
    const uint32_t res_len = r.be32();
    const size_t res_end = r.pos() + res_len;
    if (!r.ok() || res_len > r.remaining()) return fail("truncated PSD resources");
    // Each record needs at least 12 bytes: signature, id, name length byte, a padding or name
    // byte, and a 4-byte size.
    while (r.pos() + 12 <= res_end) {
        r.skip(4);  // signature
        const uint16_t id = r.be16();
        const uint8_t name_len = r.u8();
        // The name and its length byte together fill an even count: length 0 skips 1 byte, and
        // length 3 skips 3.
        r.skip(static_cast<size_t>(name_len + ((name_len + 1) & 1)));
        const uint32_t size = r.be32();
        // A record whose size runs past the section ends the scan.
        if (!r.ok() || size > res_end - std::min(res_end, r.pos())) break;
        if (id == 0x03ED && size >= 16) {
            const uint8_t* d = r.here();
            // Resolutions are 16.16 fixed point, with the horizontal unit in the two bytes after
            // them. For example, 0x00480000 gives 72.0.
            const double hres = load_be32(d) / 65536.0;
            const double vres = load_be32(d + 8) / 65536.0;
            const int unit = (d[4] << 8) | d[5];
            h.res.x = hres;
            h.res.y = vres;
            h.res.unit = unit == 2 ? 3 : 2;  // per centimetre : per inch
        }
        // Record data is padded to an even length.
        r.skip(size + (size & 1));
    }
    // Seeking to res_end resynchronises even when the loop stopped early or misread.
    if (!r.seek(res_end)) return fail("truncated PSD resources");
    // Layer and mask information: skipped.
    uint64_t layer_len =
        h.version == 1 ? r.be32() : (static_cast<uint64_t>(r.be32()) << 32 | r.be32());
    if (!r.ok() || layer_len > r.remaining()) return fail("truncated PSD layer section");
    r.skip(static_cast<size_t>(layer_len));
    h.data_pos = r.pos();
    return true;
}

// Decodes one PackBits row of `out_len` bytes from src[0..src_len). False when the data
// runs out or overruns the row.
bool unpack_bits(const uint8_t* src, size_t src_len, uint8_t* out, size_t out_len) {
    // i walks the source and o the row. Every copy is bounded by what remains of both.
    size_t i = 0, o = 0;
    while (o < out_len) {
        if (i >= src_len) return false;
        const int8_t c = static_cast<int8_t>(src[i++]);
        // A byte c from 0 to 127 starts c + 1 literal bytes.
        if (c >= 0) {
            const size_t k = static_cast<size_t>(c) + 1;
            if (k > src_len - i || k > out_len - o) return false;
            std::memcpy(out + o, src + i, k);
            i += k;
            o += k;
        } else if (c != -128) {
            // A byte from -1 to -127 repeats the next byte 1 - c times: 0xFE (-2) gives 3 copies.
            const size_t k = static_cast<size_t>(1 - c);
            if (i >= src_len || k > out_len - o) return false;
            std::memset(out + o, src[i++], k);
            o += k;
        }
    }
    return true;
}

// Appends the PackBits form of src to out, using the packet forms unpack_bits reads. A -128 byte
// is never produced.
void pack_bits(const uint8_t* src, size_t n, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && src[i + run] == src[i]) ++run;
        // Two or more equal bytes become a repeat packet, up to 128 bytes.
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
            out.push_back(src[i]);
            i += run;
            continue;
        }
        size_t lit = 1;
        // Literal stretches stop before a pair of equal bytes, so the pair can start a repeat
        // packet. A stretch holds at most 128 bytes.
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && src[i + lit] == src[i + lit + 1]))
            ++lit;
        out.push_back(static_cast<uint8_t>(lit - 1));
        out.insert(out.end(), src + i, src + i + lit);
        i += lit;
    }
}

}  // namespace

bool psd_info(const uint8_t* p, size_t n, PictureInfo& info) {
    PsdHeader h;
    if (!parse_psd(p, n, h)) return false;
    info.type = FileType::Psd;
    info.width = h.width;
    info.height = h.height;
    info.res = h.res;
    return true;
}

bool psd_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side) {
    PsdHeader h;
    if (!parse_psd(p, n, h)) return false;
    // 1-bit data is accepted only in bitmap mode; 8 and 16 bits are accepted in any supported
    // mode.
    if (h.depth != 1 && h.depth != 8 && h.depth != 16) return fail("unsupported PSD depth");
    if (h.depth == 1 && h.mode != kBitmap) return fail("unsupported PSD depth");
    int needed = 1;
    switch (h.mode) {
        case kBitmap:
        case kGrey:
        case kIndexed:
        case kDuotone:
        case kMulti:
            needed = 1;
            break;
        case kRgb:
            needed = 3;
            break;
        case kCmyk:
            needed = 4;
            break;
        default:
            return fail("unsupported PSD colour mode");
    }
    if (h.channels < needed) return fail("too few PSD channels");
    const bool grey_like = h.mode == kGrey || h.mode == kDuotone || h.mode == kMulti;
    // One extra channel after the colour channels is taken as alpha for RGB, CMYK and grey.
    // Duotone, multichannel, indexed and bitmap files have none.
    const int alpha_channel = (h.mode == kRgb && h.channels > 3)    ? 3
                              : (h.mode == kCmyk && h.channels > 4) ? 4
                              : (h.mode == kGrey && h.channels > 1) ? 1
                                                                    : -1;
    // Raw channels hold every row; packed ones a table of row lengths (two bytes per row of
    // every channel) and rows of packets that each give at most 128 bytes for two or more.
    {
        const uint64_t row = h.depth == 1 ? (static_cast<uint64_t>(h.width) + 7) / 8
                                          : static_cast<uint64_t>(h.width) * (h.depth / 8);
        const uint64_t rows = static_cast<uint64_t>(h.height) * static_cast<uint64_t>(needed);
        // avail counts the bytes after the compression field.
        const uint64_t avail = n > h.data_pos + 2 ? n - h.data_pos - 2 : 0;
        const bool packed = h.data_pos + 2 <= n && p[h.data_pos] == 0 && p[h.data_pos + 1] == 1;
        const uint64_t table =
            2 * static_cast<uint64_t>(h.height) * static_cast<uint64_t>(h.channels);
        // With packed rows, each row of row bytes needs at least 2 source bytes per 128 output
        // bytes. For example, row 300 gives 3 packets, so 6 bytes.
        if (!check_size(h.width, h.height, max_side) ||
            !(packed ? data_can_hold(avail, table + rows * ((row + 127) / 128) * 2)
                     : data_can_hold(avail, row * rows)))
            return false;
    }
    if (!allocate_picture(out, h.width, h.height, want_bpp, max_side)) return false;
    std::vector<uint8_t> key;
    // CMYK keeps the key plane apart and applies it once all the channels are read.
    if (h.mode == kCmyk) key.resize(static_cast<size_t>(h.width) * h.height);

    ByteReader r(p, n);
    r.seek(h.data_pos);
    const int compression = r.be16();
    if (!r.ok()) return fail("truncated PSD image data");
    if (compression != 0 && compression != 1) return fail("unsupported PSD compression");
    const size_t row_len = h.depth == 1 ? (static_cast<size_t>(h.width) + 7) / 8
                                        : static_cast<size_t>(h.width) * (h.depth / 8);
    const size_t rows = static_cast<size_t>(h.channels) * h.height;
    const size_t count_size = h.version == 1 ? 2 : 4;
    size_t counts_pos = r.pos();
    size_t data = counts_pos;
    if (compression == 1) {
        // The row-length table holds one entry per row of every channel, including channels that
        // are never decoded. Each entry is 4 bytes in version 2.
        if (rows > r.remaining() / count_size) return fail("truncated PSD row table");
        data = counts_pos + rows * count_size;
    }
    std::vector<uint8_t> row(row_len);
    // Channels past the colour channels and alpha are not decoded. Raw rows are read in channel
    // order, so stopping early skips nothing needed.
    const int last_channel = std::max(needed, alpha_channel + 1);
    for (int c = 0; c < last_channel; ++c) {
        for (int y = 0; y < h.height; ++y) {
            const size_t index = static_cast<size_t>(c) * h.height + y;
            if (compression == 0) {
                if (data > n || row_len > n - data) return fail("truncated PSD image data");
                std::memcpy(row.data(), p + data, row_len);
                data += row_len;
            } else {
                // Packed rows are found through the table by channel-major index; the data itself
                // follows the table in the same order.
                const uint8_t* cp = p + counts_pos + index * count_size;
                const size_t len = count_size == 2 ? ((cp[0] << 8) | cp[1]) : load_be32(cp);
                if (data > n || len > n - data) return fail("truncated PSD image data");
                if (!unpack_bits(p + data, len, row.data(), row_len))
                    return fail("corrupt PSD run-length data");
                data += len;
            }
            uint8_t* dst = out.pixels.data() + static_cast<size_t>(y) * h.width * want_bpp;
            for (int x = 0; x < h.width; ++x) {
                uint8_t v;
                if (h.depth == 1) {
                    v = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;  // 1 is black
                } else {
                    // 16-bit samples are big-endian, so taking the first byte keeps the high 8
                    // bits.
                    v = row[static_cast<size_t>(x) * (h.depth / 8)];  // high byte
                }
                uint8_t* px = dst + static_cast<size_t>(x) * want_bpp;
                if (c == alpha_channel) {
                    if (want_bpp == 4) px[3] = v;
                } else if (h.mode == kRgb || (h.mode == kCmyk && c < 3)) {
                    px[c] = v;
                } else if (h.mode == kCmyk) {
                    key[static_cast<size_t>(y) * h.width + x] = v;
                } else if (h.mode == kIndexed) {
                    // Each palette plane has 256 entries, so v from 0 to 255 stays in range.
                    px[0] = h.palette[v];
                    px[1] = h.palette[256 + v];
                    px[2] = h.palette[512 + v];
                } else if (grey_like || h.mode == kBitmap) {
                    px[0] = px[1] = px[2] = v;
                }
                // Without an alpha channel, the first pass makes each pixel opaque.
                if (c == 0 && want_bpp == 4 && alpha_channel < 0) px[3] = 255;
            }
        }
    }
    if (h.mode == kCmyk) {  // stored inverted: 255 is no ink
        for (size_t i = 0; i < key.size(); ++i) {
            uint8_t* px = out.pixels.data() + i * want_bpp;
            // Multiplies by the key with rounding. For example, a stored 200 with key 128 gives
            // (25600 + 127) / 255 = 100.
            for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>((px[c] * key[i] + 127) / 255);
        }
    }
    return true;
}

bool psd_encode(Sink& sink, const ImageView& img, const WriteOptions& opt) {
    if (!img.valid() || (img.bpp != 3 && img.bpp != 4)) return fail("bad PSD operand");
    // The 30000 limit is tighter than the 300000 accepted on reading.
    if (img.width > 30000 || img.height > 30000) return fail("picture too large for PSD");
    // The output has one channel per input byte, so a 4-byte input gets an alpha channel.
    const int channels = img.bpp;
    std::vector<uint8_t> head;
    head.insert(head.end(), {'8', 'B', 'P', 'S'});
    put_be16(head, 1);
    for (int i = 0; i < 3; ++i) put_be16(head, 0);  // reserved
    put_be16(head, static_cast<uint32_t>(channels));
    put_be32(head, static_cast<uint32_t>(img.height));
    put_be32(head, static_cast<uint32_t>(img.width));
    put_be16(head, 8);
    put_be16(head, kRgb);
    put_be32(head, 0);  // colour mode data
    // A resources section of 28 bytes holds one resolution record: signature, id, empty name, size
    // and 16 bytes of data.
    if (opt.has_resolution && opt.resolution.x > 0.0 && opt.resolution.y > 0.0) {
        // Unit 3 is written as PSD unit 2 (per centimetre) and any other as 1 (per inch). The
        // reader maps PSD unit 2 back to 3.
        const bool cm = opt.resolution.unit == 3;
        auto fixed = [](double v) {
            // Converts to 16.16 fixed point, clamped at 32767.0.
            return v >= 32767.0 ? 0x7FFF0000u : static_cast<uint32_t>(v * 65536.0);
        };
        put_be32(head, 28);
        head.insert(head.end(), {'8', 'B', 'I', 'M'});
        put_be16(head, 0x03ED);
        put_be16(head, 0);  // empty name, padded
        put_be32(head, 16);
        put_be32(head, fixed(opt.resolution.x));
        // The resolution's unit field is followed by a second field given the same value; the
        // vertical resolution repeats the pattern.
        put_be16(head, cm ? 2 : 1);
        put_be16(head, cm ? 2 : 1);
        put_be32(head, fixed(opt.resolution.y));
        put_be16(head, cm ? 2 : 1);
        put_be16(head, cm ? 2 : 1);
    } else {
        put_be32(head, 0);
    }
    put_be32(head, 0);  // no layers
    put_be16(head, 1);  // PackBits
    // counts gets one two-byte packed length per row, channel by channel, and data gets the rows
    // themselves. Both are written after the header.
    std::vector<uint8_t> counts, data, plane(static_cast<size_t>(img.width));
    for (int c = 0; c < channels; ++c)
        for (int y = 0; y < img.height; ++y) {
            const uint8_t* s = img.row(y);
            // Gathers channel c of row y into one contiguous plane row for packing.
            for (int x = 0; x < img.width; ++x) plane[x] = s[static_cast<size_t>(x) * img.bpp + c];
            const size_t before = data.size();
            pack_bits(plane.data(), plane.size(), data);
            put_be16(counts, static_cast<uint32_t>(data.size() - before));
        }
    // Header, row table and row data are written in that order, each from memory.
    return (sink.write_bytes(head) && sink.write_bytes(counts) && sink.write_bytes(data)) ||
           fail("cannot write PSD file");
}

}  // namespace vel::imaging::detail
