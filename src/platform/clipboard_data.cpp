/*
 * Converts picture data read from the clipboard (a BMP file, PNG or JPEG) into a DIB, and a DIB
 * into a BMP file or PNG to offer on the clipboard. dib_from_clipboard_data picks a path by
 * format. A BMP file keeps its info header, masks and palette and takes its pixels from the file's
 * pixel offset. PNG and JPEG are decoded to RGBA and rewritten as a 32-bit DIB. In the other
 * direction, a BMP file is the DIB with a 14-byte header in front, and a PNG is encoded from the
 * DIB's pixels as RGBA.
 */
#include "platform/clipboard_data.h"

#include <cstring>

#include "imaging/dib.h"
#include "imaging/picture_io.h"

namespace vel::platform {

namespace {

// The BMP file header holds 'BM', the file size, a reserved field and the pixel offset.
constexpr size_t kBmpFileHeader = 14;

uint32_t read_le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The BMP file's DIB: its info header, masks and palette, followed directly by the pixels
// found at the file header's pixel offset (which may leave a gap after the palette).
bool dib_from_bmp_file(const uint8_t* data, size_t n, std::vector<uint8_t>& dib) {
    if (n <= kBmpFileHeader || data[0] != 'B' || data[1] != 'M') return false;
    const uint8_t* info = data + kBmpFileHeader;
    const size_t info_n = n - kBmpFileHeader;
    const size_t header = imaging::dib_pixel_offset(info, info_n);
    // Bytes 10 to 13 of the file header give the pixels' offset from the start of the file.
    const size_t pixels = read_le32(data + 10);
    // The pixels must start after the file header and the info header, and no later than the end
    // of the data. With a 40-byte info header and no palette, the offset must be at least 54.
    if (header == 0 || pixels < kBmpFileHeader + header || pixels > n) return false;
    dib.assign(info, info + header);
    dib.insert(dib.end(), data + pixels, data + n);
    int w = 0, h = 0;
    // The size is checked only once the DIB has been assembled, because dib_dimensions reads the
    // rebuilt DIB rather than the file.
    if (!imaging::dib_dimensions(dib.data(), dib.size(), &w, &h) || w > imaging::kDefaultMaxSide ||
        h > imaging::kDefaultMaxSide) {
        dib.clear();
        return false;
    }
    return true;
}

bool dib_from_encoded(const uint8_t* data, size_t n, std::vector<uint8_t>& dib) {
    imaging::Picture picture;
    // The picture is requested at 4 bytes per pixel, and sides above the default limit are
    // refused.
    if (!imaging::read_picture_memory(data, n, picture, 4, imaging::kDefaultMaxSide))
        return false;
    const size_t size = imaging::dib_size(picture.width, picture.height, 32);
    // A zero size is treated as unrepresentable, so nothing is allocated.
    if (size == 0) return false;
    dib.assign(size, 0);
    if (imaging::rgba_to_dib(picture.view(), 32, dib.data(), dib.size()) == 0) {
        dib.clear();
        return false;
    }
    return true;
}

}  // namespace

const char* clipboard_format_type(ClipboardFormat format) {
    switch (format) {
        case ClipboardFormat::Png: return "image/png";
        case ClipboardFormat::Bmp: return "image/bmp";
        case ClipboardFormat::Jpeg: return "image/jpeg";
    }
    return "";
}

bool dib_from_clipboard_data(ClipboardFormat format, const uint8_t* data, size_t n,
                             std::vector<uint8_t>& dib) {
    dib.clear();
    if (!data || n == 0) return false;
    switch (format) {
        case ClipboardFormat::Bmp: return dib_from_bmp_file(data, n, dib);
        case ClipboardFormat::Png:
        case ClipboardFormat::Jpeg: return dib_from_encoded(data, n, dib);
    }
    return false;
}

bool bmp_file_from_dib(const uint8_t* dib, size_t n, std::vector<uint8_t>& bmp) {
    bmp.clear();
    int w = 0, h = 0;
    if (!imaging::dib_dimensions(dib, n, &w, &h)) return false;
    const size_t header = imaging::dib_pixel_offset(dib, n);
    // The file-size field is 32 bits wide, so the DIB plus the 14-byte header must fit within it.
    if (header == 0 || n > UINT32_MAX - kBmpFileHeader) return false;
    bmp.resize(kBmpFileHeader + n);
    uint8_t* f = bmp.data();
    f[0] = 'B';
    f[1] = 'M';
    put_le32(f + 2, static_cast<uint32_t>(bmp.size()));
    put_le32(f + 6, 0);
    // The pixels start after both headers, so a 40-byte header with no palette gives an offset of
    // 54.
    put_le32(f + 10, static_cast<uint32_t>(kBmpFileHeader + header));
    std::memcpy(f + kBmpFileHeader, dib, n);
    return true;
}

bool png_from_dib(const uint8_t* dib, size_t n, std::vector<uint8_t>& png) {
    png.clear();
    int w = 0, h = 0;
    if (!imaging::dib_dimensions(dib, n, &w, &h) || w > imaging::kDefaultMaxSide ||
        h > imaging::kDefaultMaxSide)
        return false;
    imaging::Picture picture;
    picture.width = w;
    picture.height = h;
    picture.bpp = 4;
    // The product is taken in size_t so that w*h*4 does not overflow int. At the 10000-pixel cap
    // it reaches 400,000,000 bytes.
    picture.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (!imaging::dib_to_rgba(dib, n, picture.view())) return false;
    // Fast settings: a paste wants the picture soon, not the smallest file.
    imaging::WriteOptions options;
    options.png_compression = 1;
    options.png_filter = 1;
    if (!imaging::write_picture_memory(png, imaging::FileType::Png, picture.view(), options)) {
        png.clear();
        return false;
    }
    return true;
}

}  // namespace vel::platform
