// The conversions between clipboard formats and the engine's bitmap.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/dib.h"
#include "imaging/picture_io.h"
#include "platform/clipboard_data.h"

namespace {

using vel::platform::ClipboardFormat;

// Each byte is i x 37 + 11 mod 256, so neighbouring channels differ (byte 0 is 11, byte 1 is 48)
// and a swapped or shifted channel shows up in the compares.
std::vector<uint8_t> pattern(int w, int h) {
    std::vector<uint8_t> v(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 37 + 11);
    for (size_t i = 3; i < v.size(); i += 4) v[i] |= 1;  // no fully transparent pixels
    return v;
}

std::vector<uint8_t> dib_of(std::vector<uint8_t> rgba, int w, int h) {
    // The buffer is sized by dib_size for 32 bits per pixel; the source is w x h with 4 channels
    // and a row stride of w x 4, and a zero result means nothing was written.
    std::vector<uint8_t> dib(vel::imaging::dib_size(w, h, 32));
    EXPECT_GT(vel::imaging::rgba_to_dib({rgba.data(), w, h, 4, w * 4}, 32, dib.data(), dib.size()), 0u);
    return dib;
}

std::vector<uint8_t> rgba_of(const std::vector<uint8_t>& dib) {
    int w = 0, h = 0;
    // If reading the header fails, w and h stay 0 and the returned vector is empty, so later
    // compares fail too.
    EXPECT_TRUE(vel::imaging::dib_dimensions(dib.data(), dib.size(), &w, &h));
    std::vector<uint8_t> v(static_cast<size_t>(w) * h * 4);
    EXPECT_TRUE(vel::imaging::dib_to_rgba(dib.data(), dib.size(), {v.data(), w, h, 4, w * 4}));
    return v;
}

TEST(ClipboardData, OfferedFormatsReadBackAsTheSamePicture) {
    const std::vector<uint8_t> pic = pattern(7, 5);
    const std::vector<uint8_t> dib = dib_of(pic, 7, 5);

    std::vector<uint8_t> bmp, png, back;
    ASSERT_TRUE(vel::platform::bmp_file_from_dib(dib.data(), dib.size(), bmp));
    EXPECT_EQ(bmp[0], 'B');
    // A BMP file is the DIB behind a 14-byte file header whose signature starts with 'B'.
    EXPECT_EQ(bmp.size(), dib.size() + 14);
    ASSERT_TRUE(vel::platform::dib_from_clipboard_data(ClipboardFormat::Bmp, bmp.data(), bmp.size(), back));
    EXPECT_EQ(back, dib);

    ASSERT_TRUE(vel::platform::png_from_dib(dib.data(), dib.size(), png));
    vel::imaging::Picture decoded;
    // Decoding with 4 channels must give the original bytes, alpha included, since PNG is
    // lossless.
    ASSERT_TRUE(vel::imaging::read_picture_memory(png.data(), png.size(), decoded, 4));
    EXPECT_EQ(decoded.pixels, pic);
    ASSERT_TRUE(vel::platform::dib_from_clipboard_data(ClipboardFormat::Png, png.data(), png.size(), back));
    EXPECT_EQ(rgba_of(back), pic);
}

TEST(ClipboardData, BmpPixelOffsetIsHonoured) {
    // Another program's BMP with 6 bytes of padding between the header and the pixels.
    const std::vector<uint8_t> pic = pattern(3, 2);
    const std::vector<uint8_t> dib = dib_of(pic, 3, 2);
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(vel::platform::bmp_file_from_dib(dib.data(), dib.size(), bmp));
    // Bytes 10 and 11 are the low 16 bits, little-endian, of the file header's offset to the pixel
    // data.
    const size_t offset = bmp[10] | bmp[11] << 8;
    bmp.insert(bmp.begin() + static_cast<ptrdiff_t>(offset), 6, 0xEE);
    // Only the low byte is rewritten, which holds as long as offset + 6 stays below 256, as it
    // does for this small picture.
    bmp[10] = static_cast<uint8_t>(offset + 6);
    std::vector<uint8_t> back;
    ASSERT_TRUE(vel::platform::dib_from_clipboard_data(ClipboardFormat::Bmp, bmp.data(), bmp.size(), back));
    EXPECT_EQ(rgba_of(back), pic);
}

TEST(ClipboardData, UnreadableDataGivesNoBitmap) {
    const std::vector<uint8_t> dib = dib_of(pattern(4, 4), 4, 4);
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(vel::platform::bmp_file_from_dib(dib.data(), dib.size(), bmp));
    std::vector<uint8_t> bad_offset = bmp;
    // An offset of 0xFFFF points far past the end of this small file.
    bad_offset[10] = 0xFF;
    bad_offset[11] = 0xFF;
    const std::vector<uint8_t> truncated(bmp.begin(), bmp.end() - 5);
    const std::vector<uint8_t> junk(64, 0x5A);
    struct Case {
        ClipboardFormat format;
        const std::vector<uint8_t>* data;
    };
    for (const Case& c : {Case{ClipboardFormat::Bmp, &bad_offset}, Case{ClipboardFormat::Bmp, &truncated},
                          Case{ClipboardFormat::Png, &junk}, Case{ClipboardFormat::Jpeg, &junk},
                          Case{ClipboardFormat::Bmp, &junk}}) {
        // out starts non-empty so the test shows that a failed read clears it.
        std::vector<uint8_t> out{1, 2, 3};
        EXPECT_FALSE(vel::platform::dib_from_clipboard_data(c.format, c.data->data(), c.data->size(), out));
        EXPECT_TRUE(out.empty());
    }
    std::vector<uint8_t> out;
    EXPECT_FALSE(vel::platform::dib_from_clipboard_data(ClipboardFormat::Png, nullptr, 10, out));
    EXPECT_FALSE(vel::platform::bmp_file_from_dib(junk.data(), junk.size(), out));
    EXPECT_FALSE(vel::platform::png_from_dib(junk.data(), junk.size(), out));
}

TEST(ClipboardData, JpegArrivesOpaque) {
    // Alpha is 128 here too; JPEG stores no alpha, so every pixel must come back at 255.
    std::vector<uint8_t> grey(16 * 8 * 4, 128);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(vel::imaging::write_picture_memory(jpeg, vel::imaging::FileType::Jpeg,
                                                   {grey.data(), 16, 8, 4, 64}));
    std::vector<uint8_t> dib;
    ASSERT_TRUE(vel::platform::dib_from_clipboard_data(ClipboardFormat::Jpeg, jpeg.data(), jpeg.size(), dib));
    const std::vector<uint8_t> rgba = rgba_of(dib);
    ASSERT_EQ(rgba.size(), grey.size());
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // JPEG is lossy, so the grey may drift by up to 2.
        EXPECT_NEAR(rgba[i], 128, 2);
        EXPECT_EQ(rgba[i + 3], 255);
    }
}

}  // namespace
